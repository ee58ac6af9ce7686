#include "MigrateConsoleProgram.h"

#include <functional>

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseImportEngine.h"
#include "BaseMeta.h"
#include "BaseMetaDatabase.h"
#include "CoreMeta.h"
#include "DateTime.h"
#include "LogFunx.h"
#include "ProfileClasses.h"
#include "SSHTunnels.h"
#include "SourceDatabases.h"
#include "TextFunx.h"

namespace {

// Runs body, then cleanup. When body fails, a failing cleanup is reported through report
// and the body's error goes on.
template <class Body>
void WithCleanup(const Body& body, const std::function<void()>& cleanup,
                 const std::function<void(const std::string&)>& report) {
  try {
    body();
  } catch (...) {
    try {
      cleanup();
    } catch (const std::exception& e) {
      report(e.what());
    }
    throw;
  }
  cleanup();
}

// Names the project's tables given without their schema as the run's queries must name them:
// with the schema of the one source table of that name, also one off the source's search path.
// A name that several schemas hold is refused before anything is copied; a name the source
// lacks stays as it is, and the run reports that table's failure.
void QualifySourceTables(TCoreDatabase& source, TImportTableList& tables) {
  if (!source.HasSchemas()) return;
  source.Tables().RefreshNames();
  const TCoreTableIndex index(source);
  for (int i = 0; i < tables.Count(); ++i) {
    TImportTable& table = *tables.GetItem(i);
    if (!table.Imported || !ExtractSchemaPart(table.SourceTable).empty()) continue;
    if (const TCoreTable* found = index.Find(table.SourceTable)) table.SourceTable = found->GetQualifiedName(false);
  }
}

}  // namespace

std::mutex& TargetEngineLock() {
  static std::mutex lock;
  return lock;
}

TMigrateConsoleProgram::TMigrateConsoleProgram() = default;

TMigrateConsoleProgram::~TMigrateConsoleProgram() = default;

void TMigrateConsoleProgram::Abort() {
  // Only a flag: the engine of the run may be freed by its thread at any moment, so the
  // run's own thread hands the request to it at the next progress report.
  if (FRunning) FAbortRequested = true;
}

void TMigrateConsoleProgram::ShowUsage() {
  const TBaseAppConsts* consts = GetAppConstsClass();
  WriteConsole(NamedTextFmt("sUsage",
                            "Usage:\r\n%s projectfile [-log=logfile [/A]] [/P]\r\n"
                            "  projectfile - %s Project File\r\n"
                            "  logfile     - log file name\r\n"
                            "  /A          - append existing log file\r\n"
                            "  /P          - pause on completion",
                            ProgramFileNameOnly(), consts ? consts->GetProductName() : std::string()));
}

void TMigrateConsoleProgram::ParseCommandLine() {
  TBaseConsoleProgram::ParseCommandLine();
  const auto& params = Parameters();
  if (!params.empty()) FProjectFile = params[0];
}

void TMigrateConsoleProgram::WriteConsole(const std::string& text) {
  // A line of dots still open is ended first, so that no text is glued to it.
  if (FLineOpen && !text.empty()) TBaseConsoleProgram::WriteConsole("");
  TBaseConsoleProgram::WriteConsole(text);
  FLineOpen = false;
}

void TMigrateConsoleProgram::WriteConsoleText(const std::string& text) {
  TBaseConsoleProgram::WriteConsoleText(text);
  FLineOpen = true;
}

std::unique_ptr<TCoreDatabase> TMigrateConsoleProgram::CreateSourceDatabase(const TSourceConnectionInfo& info) {
  return ::CreateSourceDatabase(info);
}

void TMigrateConsoleProgram::AssignDestination(TMetaDatabase& dest, const TDestConnectionInfo& info) {
  dest.SetName(info.DBName);
  dest.SetHost(info.Host);
  dest.SetPort(info.Port);
  dest.SetLogin(info.Login);
  dest.SetPassword(info.Password);
}

int TMigrateConsoleProgram::Execute() {
  FAbortRequested = false;
  FRunning = true;
  struct TRunningFlag {
    std::atomic<bool>& Flag;
    ~TRunningFlag() { Flag = false; }
  } running{FRunning};
  WriteMsg("");
  WriteMsg(NamedTextFmt("sImportStarted", "%s: Import started", DateTimeToISO(Now(), false)));
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) RaiseConsoleError("No target engine is linked into this program");
  const auto report = [this](const std::string& text) { WriteMsg(MaskPasswords(text)); };
  // No one is asked about an SSH server seen for the first time: its key goes into the log.
  const TSSHKeyNoticeScope sshKeys([this](const std::string& line) { WriteMsg(line); });

  std::unique_ptr<TProjectInfo> project = engine->CreateProjectInfo();
  WriteMsg(NamedTextFmt("sLoadingProject", "Loading project '%s'...", FProjectFile));
  project->LoadFromFile(FProjectFile);
  if (!project->IsValid()) {
    const TBaseAppConsts* consts = GetAppConstsClass();
    RaiseConsoleError(NamedTextFmt("sBrokenProject",
                                   "Can't load the \"%s\" file.\r\nIt's broken or isn't a correct %s Project File.",
                                   FProjectFile, consts ? consts->GetProductName() : std::string()));
  }
  WriteMsg(NamedText("sOK", "OK"));

  int result = 1;
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project->SourceDatabase());
  WithCleanup(
      [&] {
        WriteMsg(NamedText("sConnectingToSourceDB", "Connecting to the source database..."));
        if (!source->Connect()) RaiseConsoleError(NamedText("sConnectionAborted", "Connection aborted!"));
        QualifySourceTables(*source, project->ImportTableList());
        WriteMsg(NamedText("sOK", "OK"));

        TMetaDatabase* dest = nullptr;
        {
          std::lock_guard<std::mutex> guard(TargetEngineLock());
          dest = engine->NewDatabase();
        }
        WithCleanup(
            [&] {
              AssignDestination(*dest, project->DestinationDatabase());
              WriteMsg(NamedText("sConnectingToDestDB", "Connecting to the destination database..."));
              if (!dest->Connect()) RaiseConsoleError(NamedText("sConnectionAborted", "Connection aborted!"));
              // The names only: a table's details are read when the run uses it, so that the
              // other tables of a large destination cost nothing.
              engine->GetTables(*dest).RefreshNames();
              WriteMsg(NamedText("sOK", "OK"));

              std::unique_ptr<TBaseImportEngine> importEngine = engine->CreateImportEngine();
              FImportEngine = importEngine.get();
              WithCleanup(
                  [&] {
                    importEngine->SourceDatabase = source.get();
                    importEngine->DestDatabase = dest;
                    importEngine->ProjectInfo = project.get();
                    importEngine->ImportDataOnly = true;
                    importEngine->OnProgress = [this](TBaseImportEngine& sender, int code, int64_t value,
                                                      const std::string&) {
                      DoProgress(sender, code, value);
                      if (FAbortRequested) sender.AbortRequested = true;
                    };
                    importEngine->OnLog = [this](TBaseImportEngine& sender, const std::string& text,
                                                 bool blankLineBefore, bool isError, bool bold) {
                      DoEngineLog(sender, text, blankLineBefore, isError, bold);
                    };
                    importEngine->Execute();
                    switch (importEngine->ResultState) {
                      case TImportState::isCompleted:
                        result = 0;
                        break;
                      case TImportState::isAborted:
                        result = 1;
                        break;
                      case TImportState::isInterrupted:
                        result = 3;
                        break;
                      case TImportState::isCompletedWithErrors:
                        result = 2;
                        break;
                      default:
                        result = 1;
                        break;
                    }
                    FResultMessage = MaskPasswords(importEngine->ResultText);
                  },
                  [&] {
                    FImportEngine = nullptr;
                    importEngine.reset();
                  },
                  report);
            },
            [&] {
              // The engine owns the database it made: closed and freed by it.
              std::lock_guard<std::mutex> guard(TargetEngineLock());
              engine->ReleaseDatabase(dest);
            },
            report);
      },
      [&] {
        std::unique_ptr<TCoreDatabase> s = std::move(source);
        if (s->GetConnected()) s->Disconnect();
      },
      report);
  return result;
}

void TMigrateConsoleProgram::DoProgress(TBaseImportEngine&, int code, int64_t value) {
  switch (code) {
    case ImportProgress::RowsInTable:
      FProgressStep = value / 20;
      FLastDotValue = 0;
      break;
    case ImportProgress::RowsRead:
      // The engine may report a count again (at each block): one dot per count only.
      if (FProgressStep != 0 && value > FLastDotValue && value % FProgressStep == 0) {
        FLastDotValue = value;
        WriteConsoleText(".");
      }
      break;
    case ImportProgress::TableDone:
      if (FProgressStep != 0) WriteConsole("");
      break;
    default:
      break;
  }
}

void TMigrateConsoleProgram::DoEngineLog(TBaseImportEngine&, const std::string& text, bool blankLineBefore, bool,
                                         bool) {
  if (blankLineBefore) {
    if (FLineOpen) WriteConsole("");
    WriteConsole("");
  }
  WriteMsg(MaskPasswords(text));
}
