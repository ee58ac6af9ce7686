// The wizard's run against the console runner on the same saved project: a generated
// SQLite table behind a data source of a private odbc.ini, copied into MariaDB once by
// Tarvosk_capp (a process) and once by the wizard's Finish (the import engine on its
// worker thread, the progress window fed through queued events). See README.md.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BaseAppConsts.h"
#include "BaseOptions.h"
#include "DialogService.h"
#include "Folders.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "Process.h"
#include "ProgressF.h"
#include "TestEnv.h"
#include "WizardF.h"
#include "WizardRun.h"

namespace {

// Wall time, not processor time: the waiting for the server and for the worker thread is part of
// what is compared.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Five columns: key, integer, float, text with quotes and non-ASCII letters, date.
void Generate(const std::string& file, long rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw Exception("cannot create " + file);
  // The BEGIN at the end opens the transaction that holds all the inserts, up to the COMMIT after
  // the loop. Without it SQLite would commit each row by itself.
  sqlite3_exec(db,
               "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE src (id INTEGER PRIMARY KEY, "
               "n INTEGER, x REAL, t VARCHAR(60), d DATE); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO src VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
  // The values follow from i alone, so each run copies the same data. Row 1 has n = 31 and the
  // date 2001-02-02, and row 322 has n = 9982 % 9973 = 9. Days stop at 28, so the date exists in
  // any month.
  for (long i = 1; i <= rows; ++i) {
    const std::string text = "Zoë's row " + std::to_string(i);
    char date[16];
    std::snprintf(date, sizeof date, "20%02ld-%02ld-%02ld", i % 25, 1 + i % 12, 1 + i % 28);
    sqlite3_bind_int64(insert, 1, i);
    sqlite3_bind_int64(insert, 2, i * 31 % 9973);
    sqlite3_bind_double(insert, 3, double(i) / 7.0);
    sqlite3_bind_text(insert, 4, text.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, date, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) throw Exception(std::string("insert: ") + sqlite3_errmsg(db));
    // A statement that has been stepped must be reset before it can take new values.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Runs the statements in a client process of their own and returns what it prints, with -N and -B
// as bare values. --no-defaults has to be the first option; it keeps the user's option files from
// changing the connection.
std::string Sql(const testenv::MariaDbSettings& s, const std::string& statements) {
  TProcessOptions options;
  options.ExtraEnv = {"MYSQL_PWD=" + s.Password};
  const TProcessResult r = RunProcess(
      "mariadb",
      {"--no-defaults", "-N", "-B", "-h", s.Host, "-P", std::to_string(s.Port), "-u", s.User, "-e", statements},
      options);
  if (r.ExitCode != 0) throw Exception("mariadb: " + r.Errors);
  return r.Output;
}

// Called before each of the two runs. Both copy the same ids, so the second would hit duplicate
// primary keys if the rows of the first were still there.
void ResetTarget(const testenv::MariaDbSettings& s) {
  Sql(s,
      "DROP DATABASE IF EXISTS tv_bench_gui; CREATE DATABASE tv_bench_gui; CREATE TABLE tv_bench_gui.dest (id INT "
      "PRIMARY KEY, n INT, x DOUBLE, t VARCHAR(60) CHARACTER SET utf8mb4, d DATE) ENGINE=InnoDB");
}

long TargetRows(const testenv::MariaDbSettings& s) {
  return std::atol(Sql(s, "SELECT COUNT(*) FROM tv_bench_gui.dest").c_str());
}

// Answers every dialog at once: the progress window with its Close button, the others
// with their cancel result (the go-to-page question after the load among them).
class TBenchDialogs : public TDialogService {
 public:
  int Exec(QDialog& dialog) override {
    // Clicking needs a finished run. A progress window that has not finished is rejected like the
    // other dialogs. No branch starts an event loop, so nothing waits for a user.
    if (auto* progress = dynamic_cast<TfmProgress*>(&dialog); progress && progress->Finished()) {
      progress->bStop->click();
      return QDialog::Accepted;
    }
    dialog.done(QDialog::Rejected);
    return QDialog::Rejected;
  }
  std::optional<QString> OpenFileName(QWidget*, const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> SaveFileName(QWidget*, const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> ExistingDirectory(QWidget*, const QString&, const QString&) override { return std::nullopt; }
  bool OpenUrl(const QString&) override { return true; }
};

}  // namespace

// Generates the source, saves one project and runs it twice, first in a child process and then in
// the wizard inside this process. Both runs start from a fresh table and have their row count
// checked, so the two times stand for the same work.
int main(int argc, char** argv) {
  try {
    long rows = 1000000;
    for (int i = 1; i + 1 < argc; i += 2) {
      if (std::string(argv[i]) == "--rows")
        rows = std::atol(argv[i + 1]);
      else
        throw Exception(std::string("unknown argument ") + argv[i] + " (bench_guirun [--rows N])");
    }
    const auto server = testenv::MariaDb();
    if (!server) throw Exception("no MariaDB server: start testsupport/services/mariadb.sh (see bench/README.md)");
    const char* benchDir = std::getenv("TV_BENCH_DIR");
    const std::string dir = benchDir ? std::string(benchDir) + "/guirun" : testenv::MakeTempDir("bench-guirun");
    ForceDirectories(dir + "/home/.config");
    const std::string source = dir + "/source.db";
    std::remove(source.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    Generate(source, rows);
    std::printf("generated %ld rows of 5 columns in %.2f s (not timed below)\n", rows, Seconds(t0));
    // The section name [SQLite3] is what Driver= in the next file refers to, and [TvBenchGui] is
    // the name the project gives as its source. The unnamed streams close at the end of their
    // statements, so both files are complete before they are used.
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "[TvBenchGui]\nDriver=SQLite3\nDatabase=" << source << "\n";
    // putenv keeps the pointer it is given and does not copy the text. Each string is therefore
    // duplicated and never freed, because e ends with its loop pass.
    for (const std::string& e :
         {"ODBCSYSINI=" + dir, std::string("ODBCINSTINI=odbcinst.ini"), "ODBCINI=" + dir + "/odbc.ini",
          "HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config"})
      putenv(strdup(e.c_str()));
    // Qt reads this when QApplication is constructed, so it has to be set before that. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // The saved project, as the wizard writes it for a data-only run into the table.
    SetAppConstsClass(&TMyAppConsts::Instance());
    InitMyEngine();
    const std::string projectFile = dir + "/project.xml";
    {
      TMyProjectInfo p;
      p.SourceDatabase().ConnectionType = "ODBC";
      p.SourceDatabase().DBName = "TvBenchGui";
      TMyDestConnectionInfo& d = p.GetMyDestinationDatabase();
      d.Host = server->Host;
      d.Port = std::to_string(server->Port);
      d.Login = server->User;
      d.Password = server->Password;
      d.DBName = "tv_bench_gui";
      // The block size is part of the project, so both runs send the same blocks, and the summary
      // line below prints it as fixed text. Changing it here means changing it there.
      p.DataOptions().RecordsInBlock = 1000;
      p.DataOptions().SourceDBForwardCursor = true;
      TImportTable* t = p.ImportTableList().Add();
      t->Imported = true;
      t->SourceTable = "src";
      t->DestTable = "dest";
      t->DataImportMode = TDataImportMode::dimInsertAll;
      // The names are the columns of both src and dest, so Generate, ResetTarget and this list
      // have to change together.
      for (const char* f : {"id", "n", "x", "t", "d"}) {
        TImportField* field = t->Fields.Add();
        field->SourceField = f;
        field->DestField = f;
      }
      p.SaveToFile(projectFile);
    }

    ResetTarget(*server);
    // Started after the reset, so the time covers the whole life of the process: starting, loading
    // the project, connecting and copying.
    auto t1 = std::chrono::steady_clock::now();
    const TProcessResult capp = RunProcess(TV_CAPP_PATH, {projectFile}, {});
    const double cappSeconds = Seconds(t1);
    if (capp.ExitCode != 0) throw Exception("Tarvosk_capp failed:\n" + capp.Output + capp.Errors);
    if (TargetRows(*server) != rows) throw Exception("Tarvosk_capp: the row count differs");

    ResetTarget(*server);
    QApplication app(argc, argv);
    TBenchDialogs dialogs;
    // Installed before the wizard is created, so that dialogs opened while the project loads are
    // answered too. The service lives on this stack and is taken out again below, after the form
    // is gone.
    SetDialogService(&dialogs);
    double guiSeconds = 0;
    {
      std::unique_ptr<TfmMyWizard> form = TfmMyWizard::Create();
      form->Model().Options().AskSaveProject = false;
      form->show();
      form->Model().LoadProject(projectFile);
      // The pages as the user passes them: the source and the target connect.
      form->Model().SetActiveIndex(form->IndexOfPage("tsConnectionType"));
      // Goes forward page by page until the summary. The limit of 15 steps keeps a wizard that
      // never gets there from looping forever, and the check after the loop reports that case.
      for (int step = 0; step < 15 && !form->Model().IsActive(kSummaryPage); ++step)
        if (!form->Model().GoNext())
          throw Exception("the wizard stopped on page " + form->Model().ActivePage()->Name());
      if (!form->Model().IsActive(kSummaryPage)) throw Exception("the wizard did not reach its summary page");
      // Loading the project and passing the pages, with their connections, are already done and
      // not timed here, while the time of Tarvosk_capp includes its start and its connections.
      auto t2 = std::chrono::steady_clock::now();
      form->Model().Finish();
      guiSeconds = Seconds(t2);
      // Success is read from the text of the result, so this check depends on the wording
      // "completed successfully".
      if (form->Run().ResultText().find("completed successfully") == std::string::npos)
        throw Exception("the wizard's run: " + form->Run().ResultText());
    }
    SetDialogService(nullptr);
    if (TargetRows(*server) != rows) throw Exception("the wizard's run: the row count differs");
    std::printf("rows %ld, block 1000 rows\n", rows);
    std::printf("Tarvosk_capp (process, whole run)  %7.2f s %10.0f rows/s\n", cappSeconds, double(rows) / cappSeconds);
    std::printf("wizard Finish (progress window)    %7.2f s %10.0f rows/s\n", guiSeconds, double(rows) / guiSeconds);
    // 12 s against 10 s prints 1.20. The aim is only printed: a higher ratio does not change the
    // exit code.
    std::printf("ratio wizard / capp  %.2f (aim: at most 1.20)\n", guiSeconds / cappSeconds);
    Sql(*server, "DROP DATABASE tv_bench_gui");
    testenv::RemoveTempDirs();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_guirun: %s\n", e.what());
    return 1;
  }
}
