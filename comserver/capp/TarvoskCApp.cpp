// Tarvosk_capp: runs one saved Tarvosk project from the command line
// (projectfile [-log=logfile [/A]] [/P] [/O]) and ends with the run's result code.
#include <cstdio>
#include <exception>

#include "MyEngine.h"
#include "OdbcApi.h"
#include "TarvoskConsoleProgram.h"
#include "VersionInfo.h"

int main() {
  odbc::SqliteConnectionsOfOneThread();  // one thread reads every source connection
  SetVersionResource({{"FileVersion", TV_PROGRAM_VERSION}, {"ProductName", "Tarvosk"}});
  int result = 1;
  try {
    TTarvoskConsoleProgram program;
    result = program.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    result = 1;
  }
  DoneMyEngine();
  return result;
}
