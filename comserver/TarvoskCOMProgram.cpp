/*
 * Turns the inherited runner's console lines and progress codes into calls on the extender, whose
 * handlers Execute sets before Run.
 */
#include "TarvoskCOMProgram.h"

#include <limits>

#include "BaseImportEngine.h"

TTarvoskCOMProgram::TTarvoskCOMProgram() : FExtender(std::make_unique<TMigrateCOMExtender>(*this)) {
  FConsoleOutput = false;
}

TTarvoskCOMProgram::~TTarvoskCOMProgram() {
  FExtender.reset();
}

void TTarvoskCOMProgram::SetRun(const std::string& projectFile, const std::string& logFile, bool appendLog) {
  FProjectFile = projectFile;
  FLogFileName = logFile;
  FAppendLog = appendLog;
}

void TTarvoskCOMProgram::WriteConsole(const std::string& text) {
  FExtender->WriteMsg(text);
  FLineOpen = false;
}

void TTarvoskCOMProgram::DoProgress(TBaseImportEngine& sender, int code, int64_t value) {
  TMigrateConsoleProgram::DoProgress(sender, code, value);
  if (code == ImportProgress::TableDone) {
    FExtender->TableFinish();
  } else if (code == ImportProgress::Start) {
    // Limited while still 64 bits wide, because a bare cast could give an unrelated count: -1
    // becomes 0, and 3000000000 becomes 2147483647.
    const int64_t top = std::numeric_limits<int32_t>::max();
    FExtender->StartImport(static_cast<int32_t>(value < 0 ? 0 : value > top ? top : value));
  }
}
