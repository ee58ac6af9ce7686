// The migration run of Finish through the real forms: nwind.mdb with structure and data
// into MariaDB, compared table by table with mdb-export, and its detailed log; runs of an
// SQLite source stopped half-way and meeting rows the target refuses, with each answer of
// the error dialog; the save dialog's desktop shortcut started as the desktop starts it.
#include "WizardRun.h"

#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "ConnectEditors.h"
#include "ConsoleOptionsFm.h"
#include "CreateShortcutOnDesktopF.h"
#include "CryptFunx.h"
#include "DataTablesFm.h"
#include "Folders.h"
#include "ImportProgressF.h"
#include "MigrateOptions.h"
#include "MySQLCommon.h"
#include "ODBCConnectFm.h"
#include "OdbcTestSupport.h"
#include "Process.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SaveProjectDialogF.h"
#include "Stream.h"
#include "StringList.h"
#include "SystemFunx.h"
#include "TextUtils.h"
#include "WizardPagesTestSupport.h"

namespace {

using namespace pagestest;

const bool kPrivateOdbcIni = (odbctest::IniDir(), true);

// What the progress window showed when the run asked for its Close.
struct TFinalWindow {
  std::string Status;
  std::vector<std::string> RowStates;
  std::vector<std::string> RowProcessed, RowInserted, RowFailed;
  std::string TotalErrors;
  std::string Processed, Inserted, Failed;  // the run's totals
};

// Answers the progress window's wait for Close, noting what it shows.
void ThenCloseProgress(TScriptedDialogs& dialogs, TFinalWindow& seen) {
  dialogs.Then([&seen](QDialog& d) {
    auto& w = dynamic_cast<TfmImportProgress&>(d);
    seen.Status = S(w.laStatus->text());
    for (int i = 0; i < w.tlTasks->topLevelItemCount(); ++i) {
      seen.RowStates.push_back(S(w.tlTasks->topLevelItem(i)->text(TfmImportProgress::colStatus)));
      seen.RowProcessed.push_back(S(w.tlTasks->topLevelItem(i)->text(TfmImportProgress::colProcessed)));
      seen.RowInserted.push_back(S(w.tlTasks->topLevelItem(i)->text(TfmImportProgress::colInserted)));
      seen.RowFailed.push_back(S(w.tlTasks->topLevelItem(i)->text(TfmImportProgress::colFailed)));
    }
    seen.TotalErrors = S(w.laTotalErrors->text());
    seen.Processed = S(w.laRecordsProcessed->text());
    seen.Inserted = S(w.laRecordsImported->text());
    seen.Failed = S(w.laRecordsFail->text());
    Click(d, "Close");
  });
}

// ---- mdb-export against the target ----

// One CSV line of mdb-export with -e (escaped line breaks), NULL written as \N.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.push_back(field);
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// Numbers compare by their value at single precision (Access SINGLE against MySQL FLOAT),
// everything else as text.
std::string Normal(const std::string& value) {
  if (value.empty() || value == "\\N") return value;
  char* end = nullptr;
  const double d = std::strtod(value.c_str(), &end);
  if (end && *end == 0 && std::isfinite(d) && value.find_first_not_of("+-.0123456789eE") == std::string::npos) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", d);
    return text;
  }
  return value;
}

std::string EscapeLikeMdbExport(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct TExport {
  std::vector<std::string> Columns;
  std::vector<std::string> Rows;  // normalised fields joined by a unit separator, sorted
};

TExport MdbExport(const std::string& file, const std::string& table) {
  const TProcessResult r = RunProcess(
      "mdb-export", {"-e", "-0", "\\N", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", "-D", "%Y-%m-%d", file, table});
  EXPECT_EQ(r.ExitCode, 0) << r.Errors;
  TExport out;
  size_t at = 0;
  bool header = true;
  while (at < r.Output.size()) {
    size_t eol = r.Output.find('\n', at);
    if (eol == std::string::npos) eol = r.Output.size();
    const std::string line = r.Output.substr(at, eol - at);
    at = eol + 1;
    if (line.empty()) continue;
    std::vector<std::string> fields = SplitCsv(line);
    if (header) {
      out.Columns = fields;
      header = false;
      continue;
    }
    std::string row;
    for (const std::string& f : fields) row += Normal(f) + "\x1f";
    out.Rows.push_back(row);
  }
  std::sort(out.Rows.begin(), out.Rows.end());
  return out;
}

std::vector<std::string> TargetRows(TMyDatabase& server, const std::string& database, const std::string& table,
                                    const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) {
    const std::string type = mytest::Rows(server,
                                          "SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA='" +
                                              database + "' AND TABLE_NAME='" + table + "' AND COLUMN_NAME='" + c + "'")
                                 .at(0);
    const std::string q = "`" + c + "`";
    std::string expr = q;
    if (type.find("blob") != std::string::npos || type.find("binary") != std::string::npos) expr = "HEX(" + q + ")";
    if (type == "datetime" || type == "timestamp") expr = "DATE_FORMAT(" + q + ", '%Y-%m-%d %H:%i:%s')";
    if (type == "bit") expr = q + " + 0";
    list += (list.empty() ? "" : ", ") + expr;
  }
  TMyQuery q(server.Connection(), "SELECT " + list + " FROM `" + database + "`.`" + table + "`");
  q.Open();
  std::vector<std::string> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string row;
    for (int k = 0; k < q.FieldCount(); ++k)
      row += Normal(q.Fields(k).IsNull() ? std::string("\\N") : EscapeLikeMdbExport(q.Fields(k).AsString())) + "\x1f";
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The digest line closes the file: CR LF and the MD5 of everything before it.
void ExpectDigest(const std::string& text) {
  ASSERT_GT(text.size(), 34u);
  const std::string body = text.substr(0, text.size() - 34);
  EXPECT_EQ(text.substr(text.size() - 34, 2), "\r\n");
  TStringStream stream(body);
  EXPECT_EQ(text.substr(text.size() - 32), GetStreamMD5(stream));
}

class RunTest : public PagesTest {
 protected:
  TMigrateOptions& Options(TfmMyWizard& form) { return dynamic_cast<TMigrateOptions&>(form.Model().Options()); }
  void ToSummary(TfmMyWizard& form) {
    for (int step = 0; step < 8 && PageOf(form) != kSummaryPage; ++step) Next(form);
    ASSERT_EQ(PageOf(form), kSummaryPage);
  }
};

// ---- nwind.mdb, structure and data, from Finish to the detailed log ----

TEST_F(RunTest, NorthwindStructureAndDataArriveWholeAndTheDetailedLogKeepsNoPassword) {
  TV_REQUIRE_SHARED_DATA();
  ASSERT_FALSE(FindProgram("mdb-export").empty()) << "mdb-export is missing (package mdbtools)";
  auto form = Open();
  const std::string logDir = Home + "/run logs";
  std::filesystem::create_directories(logDir);
  Options(*form).AutoLogDir = logDir;
  form->Model().Options().AskSaveProject = false;
  Next(*form);
  ClickButton(form->rbAccessDB);
  Next(*form);
  connecttest::TypeInto(form->AccessConnectFrame->cbAccessDB, QString::fromStdString(Northwind()));
  for (int step = 0; step < 4 && PageOf(*form) != "tsTransferType"; ++step) Next(*form);
  ASSERT_EQ(PageOf(*form), "tsTransferType");
  TypeServer(*form, Database);
  Next(*form);
  Next(*form);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDatabaseScript");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
  }
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataTables");
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataOptions");
  // The pictures are copied as they are stored, so that they compare with mdb-export's bytes.
  form->cbExtractPicturesFromAccessBlobs->setChecked(false);
  // User scripts belong to data-only runs: this one neither shows nor runs it.
  TStringList script;
  script.Add("DROP TABLE `Orders`");
  form->DestDBBeforeImportSQLEditFrame->SetLines(script);
  Next(*form);
  ASSERT_EQ(PageOf(*form), kSummaryPage);

  TFinalWindow window;
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");  // the summary
    ThenCloseProgress(dialogs, window);
    Click(*form, "&Finish");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_NE(dialogs.Seen[0].find("9 of 9 object(s) has been copied successfully."), std::string::npos)
        << dialogs.Seen[0];
  }
  EXPECT_EQ(PageOf(*form), kFinishPage);
  EXPECT_EQ(window.Status, "Process completed successfully!");
  ASSERT_EQ(window.RowStates.size(), 11u) << "Preparing, nine tables, Completion";
  for (const std::string& state : window.RowStates) EXPECT_EQ(state, "Completed");
  EXPECT_EQ(window.RowProcessed.front(), "") << "no record figures on a row that copies no table";
  EXPECT_EQ(window.TotalErrors, "0");
  EXPECT_EQ(form->Run().ImportProgress(), nullptr) << "the window is gone after the run";
  const std::string log = S(form->meTransferDataLog->toPlainText());
  EXPECT_NE(log.find("Data copying process is completed successfully!"), std::string::npos) << log;

  // Every table holds what mdb-export reads from the file.
  for (const char* table : {"Categories", "Customers", "Employees", "Order Details", "Orders", "Products", "Shippers",
                            "Suppliers", "Umsätze"}) {
    SCOPED_TRACE(table);
    const TExport source = MdbExport(Northwind(), table);
    ASSERT_FALSE(source.Rows.empty());
    const std::vector<std::string> target = TargetRows(*Server, Database, table, source.Columns);
    ASSERT_EQ(target.size(), source.Rows.size());
    for (size_t i = 0; i < target.size(); ++i) ASSERT_EQ(target[i], source.Rows[i]) << "row " << i;
  }

  // The automatic detailed log, and the one saved with the button.
  std::vector<std::string> autoLogs;
  for (const auto& entry : std::filesystem::directory_iterator(logDir)) autoLogs.push_back(entry.path().string());
  ASSERT_EQ(autoLogs.size(), 1u);
  EXPECT_EQ(ExtractFileName(autoLogs[0]).rfind("log", 0), 0u);
  EXPECT_NE(log.find("Detailed log has been successfully saved to '" + autoLogs[0] + "'"), std::string::npos);
  const std::string saved = Home + "/saved log.xml";
  {
    TScriptedDialogs dialogs;
    dialogs.ThenSaveFile(QString::fromStdString(saved)).ThenClick("OK");
    Click(*form, "Save Detailed Log");
    EXPECT_NE(std::find(dialogs.Seen.begin(), dialogs.Seen.end(),
                        "Information: Detailed log has been successfully saved to '" + saved + "'"),
              dialogs.Seen.end())
        << "the user is told where the file went";
  }
  for (const std::string& file : {autoLogs[0], saved}) {
    SCOPED_TRACE(file);
    const std::string text = wizardtest::ReadFile(file);
    ExpectDigest(text);
    EXPECT_EQ(text.find(M.Password), std::string::npos) << "no password in the log";
    EXPECT_EQ(text.find("<Login>" + M.User + "</Login>"), std::string::npos) << "nor the destination's login";
    EXPECT_EQ(text.find("<Password>"), std::string::npos);
    EXPECT_NE(text.find("<Description>Detailed log file. Please do not modify this file.</Description>"),
              std::string::npos);
    EXPECT_NE(text.find("<!-- SQL Script\r\n"), std::string::npos);
    EXPECT_NE(text.find("CREATE TABLE `Order Details`"), std::string::npos);
    EXPECT_NE(text.find("<!-- Transfer data log\r\n"), std::string::npos);
    EXPECT_NE(text.find("<Name>Order Details</Name>"), std::string::npos) << "the source catalogue";
  }
}

// ---- an SQLite source, data only ----

class SqliteRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    File = testenv::MakeTempDir("wizard-run") + "/source.db";
    static int counter = 0;
    Dsn = "tv_wizard_run_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    odbctest::AddDsn(Dsn, {{"Driver", "SQLite3"}, {"Database", File}});
  }
  void Source(const std::vector<std::string>& statements) {
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    for (const std::string& sql : statements) c.Exec(sql);
  }
  // The wizard on the source page with the source's data source chosen.
  std::unique_ptr<TfmMyWizard> OnTheSource() {
    auto form = Open();
    form->Model().Options().AskSaveProject = false;
    Options(*form).AutoLogDir.clear();
    Next(*form);
    Next(*form);
    connecttest::ChooseFromDropDown(*form->ODBCConnectFrame->cbUserODBCDSN, QString::fromStdString(Dsn));
    return form;
  }
  // The pages of a data-only run up to the data options.
  std::unique_ptr<TfmMyWizard> ToDataOptions() {
    auto form = OnTheSource();
    Next(*form);
    Next(*form);
    EXPECT_EQ(PageOf(*form), "tsMigrationType");
    ClickButton(form->rbImportDataOnly);
    Next(*form);
    TypeServer(*form, Database);
    Next(*form);
    EXPECT_EQ(PageOf(*form), "tsDataTables");
    Next(*form);
    Next(*form);
    EXPECT_EQ(PageOf(*form), "tsDataOptions");
    return form;
  }
  // The pages of a structure-and-data run up to the transfer type.
  std::unique_ptr<TfmMyWizard> ToTransferType() {
    auto form = OnTheSource();
    for (int step = 0; step < 4 && PageOf(*form) != "tsTransferType"; ++step) Next(*form);
    EXPECT_EQ(PageOf(*form), "tsTransferType");
    return form;
  }
  // From the page after the database script to Finish, which is asked no question but the
  // summary's: what the progress window showed at its end.
  TFinalWindow Finish(TfmMyWizard& form) {
    {
      TScriptedDialogs none;  // an unexpected question fails the test
      ToSummary(form);
    }
    TFinalWindow window;
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    ThenCloseProgress(dialogs, window);
    Click(form, "&Finish");
    return window;
  }
  std::string File, Dsn;
};

TEST_F(SqliteRun, StopHalfWayAsksFirstAndTheResultSaysTheRunWasInterrupted) {
  std::vector<std::string> sql = {"CREATE TABLE big (id INTEGER PRIMARY KEY, v TEXT)", "BEGIN"};
  for (int i = 1; i <= 60000; ++i) sql.push_back("INSERT INTO big VALUES (" + std::to_string(i) + ", 'row')");
  sql.push_back("COMMIT");
  Source(sql);
  Server->Connection().ExecSQL("CREATE TABLE big (id INT PRIMARY KEY, v VARCHAR(10)) ENGINE=InnoDB");
  // The progress window's Stop, its title bar's close, and the main window's Exit while the
  // copy runs: each asks the same question and stops the same way, with the counts of what
  // arrived; Exit leaves the wizard open.
  const struct {
    const char* Name;
    std::function<void(TfmMyWizard&, TfmImportProgress&)> Ask;
  } ways[] = {
      {"Stop", [](TfmMyWizard&, TfmImportProgress& w) { ClickButton(w.bStop); }},
      {"the title bar's close", [](TfmMyWizard&, TfmImportProgress& w) { w.close(); }},
      {"Exit", [](TfmMyWizard& f, TfmImportProgress&) { f.aExit->trigger(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    auto form = ToDataOptions();
    form->edRecsInBlock->setValue(100);
    // A destination script before the copy is a step of its own.
    TStringList before;
    before.Add("DELETE FROM big");
    form->DestDBBeforeImportSQLEditFrame->SetLines(before);
    Next(*form);
    ASSERT_EQ(PageOf(*form), kSummaryPage);

    // Stop once rows arrive: the first question is refused, the second one, 2000 rows
    // later, taken.
    int asked = 0;
    bool asking = false;
    int64_t processedAfterNo = -1;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      TfmImportProgress* w = form->Run().ImportProgress();
      if (asking || !w || !w->bStop->isEnabled() || w->Finished() || asked >= 2) return;
      if (w->RecordsProcessed() == 0 || (asked == 1 && w->RecordsProcessed() < processedAfterNo + 2000)) return;
      ++asked;
      asking = true;
      way.Ask(*form, *w);
      asking = false;
    });
    timer.start();
    TFinalWindow window;
    {
      TScriptedDialogs dialogs;
      dialogs.Then([&](QDialog& d) {
        processedAfterNo = form->Run().ImportProgress()->RecordsProcessed();
        Click(d, "&No");
      });
      dialogs.ThenClick("&Yes");
      dialogs.ThenClick("OK");
      ThenCloseProgress(dialogs, window);
      Click(*form, "&Finish");
      ASSERT_EQ(dialogs.Seen.size(), 4u);
      EXPECT_EQ(dialogs.Seen[0], "Confirm: Do you really want to abort the import process?");
      EXPECT_EQ(dialogs.Seen[1], "Confirm: Do you really want to abort the import process?");
      EXPECT_EQ(dialogs.Seen[2], "Information: Interrupted by user!");
    }
    timer.stop();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(form->isVisible()) << "the wizard stays open";
    EXPECT_EQ(window.Status, "Interrupted by user!");
    ASSERT_EQ(window.RowStates.size(), 4u) << "Preparing, the destination script, the table, Completion";
    EXPECT_EQ(window.RowStates[1], "Completed");
    EXPECT_EQ(window.RowStates[2], "Aborted");
    EXPECT_EQ(window.RowStates[3], "Not run");
    EXPECT_EQ(form->Run().ResultText(), "Interrupted by user!");
    const int64_t copied = std::stoll(One("SELECT COUNT(*) FROM big"));
    EXPECT_GE(copied, processedAfterNo + 2000 - 100) << "No let the run go on";
    EXPECT_LT(copied, 60000) << "the run stopped half-way";
    // The data-only run's "inserted / updated".
    EXPECT_EQ(window.RowInserted[2], std::to_string(copied));
    EXPECT_EQ(window.RowProcessed[2], std::to_string(copied)) << "rows read after the last block are not processed";
    EXPECT_EQ(window.RowFailed[2], "0");
    EXPECT_EQ(window.Processed, std::to_string(copied));
    EXPECT_EQ(window.Inserted, std::to_string(copied) + " / 0");
    EXPECT_NE(S(form->meTransferDataLog->toPlainText()).find("Interrupted by user!"), std::string::npos);
  }
}

// A character beyond the Basic Multilingual Plane arrives whole, copied live and written
// into the script file that the server's own client then loads: with no character set
// chosen, the database script makes the table, and the database it creates, utf8mb4, with the
// binary collation that compares as SQLite does (NO PAD on the MariaDB server, PAD SPACE for 5.7).
TEST_F(SqliteRun, TextBeyondTheBasicPlaneArrivesLiveAndThroughTheScriptFile) {
  const std::string text = "smile \xF0\x9F\x98\x80, \xF0\x9D\x84\x9E and \xE5\x90\x8D\xE5\x89\x8D";
  std::string hex;
  for (const unsigned char c : text) hex += Format("%02X", c);
  Source({"CREATE TABLE notes (id INTEGER PRIMARY KEY, t TEXT)",
          "INSERT INTO notes VALUES (1, CAST(X'" + hex + "' AS TEXT))", "INSERT INTO notes VALUES (2, 'plain')"});
  const std::string scriptFile = Home + "/notes.sql";
  const std::string made = Database + "_made";
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script file" : "live");
    const std::string collation = script ? "utf8mb4_bin" : "utf8mb4_nopad_bin";
    Server->Connection().ExecSQL("DROP TABLE IF EXISTS notes");
    auto form = ToTransferType();
    ASSERT_EQ(PageOf(*form), "tsTransferType");
    if (script) {
      ClickButton(form->rbGenerateScript);
      connecttest::TypeInto(form->edSingleFilename, QString::fromStdString(scriptFile));
      EXPECT_EQ(S(form->cbDestSQLFileEncoding->currentText()), "utf8mb4 (UTF-8 Unicode)")
          << "the default for Unicode text";
      // A server older than 5.5.3 has no character set for such characters.
      form->cbServerVersion->setCurrentIndex(form->cbServerVersion->findText("5.7"));
      // The script creates a database of its own beside the one the client loads it into.
      ClickButton(form->cbAddCreateDatabase);
      connecttest::TypeInto(form->edCreateDBName, QString::fromStdString(made));
    } else {
      TypeServer(*form, Database);
    }
    Next(*form);
    Next(*form);
    Next(*form);
    ASSERT_EQ(PageOf(*form), "tsDatabaseScript");
    const std::string ddl = S(form->seSQLScript->text());
    EXPECT_EQ(ddl.find("CREATE DATABASE `" + made + "` CHARACTER SET utf8mb4 COLLATE " + collation + ";") == 0, script)
        << ddl;
    EXPECT_NE(ddl.find(")ENGINE=InnoDB CHARACTER SET 'utf8mb4'\nCOLLATE '" + collation + "';"), std::string::npos)
        << ddl;
    if (!script) {
      TScriptedDialogs dialogs;
      dialogs.ThenClick("OK");
      Click(*form, "Execute Database Script");
    }
    EXPECT_EQ(Finish(*form).Status, "Process completed successfully!");
    if (script) {
      const std::string file = wizardtest::ReadFile(scriptFile);
      EXPECT_NE(file.find("/*!50503 SET NAMES utf8mb4 */;"), std::string::npos) << file.substr(0, 600);
      TProcessOptions options;
      options.Input = file;
      const TProcessResult loaded =
          RunProcess(FindProgram("mariadb"),
                     {"--host=" + M.Host, "--port=" + std::to_string(M.Port), "--user=" + M.User,
                      "--password=" + M.Password, "--database=" + Database},
                     options);
      ASSERT_EQ(loaded.ExitCode, 0) << loaded.Errors;
      EXPECT_EQ(
          Rows("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + made + "'"),
          (std::vector<std::string>{"utf8mb4"}));
      Server->Connection().ExecSQL("DROP DATABASE IF EXISTS `" + made + "`");
    }
    EXPECT_EQ(Rows("SELECT id, t FROM notes ORDER BY id"), (std::vector<std::string>{"1|" + text, "2|plain"}));
    EXPECT_EQ(Rows("SELECT TABLE_COLLATION FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + Database +
                   "' AND TABLE_NAME = 'notes'"),
              (std::vector<std::string>{collation}));
  }
}

// A script file in latin1, chosen on the transfer type page, is written as the server's
// latin1 (Windows-1252) and loaded by the server's own client with --default-character-set=latin1:
// the characters of bytes 0x80 to 0x9F (the euro sign, typographic quotes, Œ, Ÿ ...), the C1
// controls the server reads the unassigned bytes as, and the rest of the upper half arrive.
TEST_F(SqliteRun, ALatin1ScriptFileLoadsEveryCharacterOfTheServersLatin1) {
  std::string text;
  for (const char16_t c : std::u16string(u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160"
                                         u"\u2039\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013"
                                         u"\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178 \u00A0\u00E9\u00FF"))
    text += Utf16ToUtf8(std::u16string(1, c));
  std::string hex;
  for (const unsigned char c : text) hex += Format("%02X", c);
  Source({"CREATE TABLE notes (id INTEGER PRIMARY KEY, t TEXT)",
          "INSERT INTO notes VALUES (1, CAST(X'" + hex + "' AS TEXT))", "INSERT INTO notes VALUES (2, 'it''s \\')"});
  const std::string scriptFile = Home + "/latin1.sql";
  Server->Connection().ExecSQL("DROP TABLE IF EXISTS notes");
  auto form = ToTransferType();
  ASSERT_EQ(PageOf(*form), "tsTransferType");
  ClickButton(form->rbGenerateScript);
  connecttest::TypeInto(form->edSingleFilename, QString::fromStdString(scriptFile));
  const int latin1 = form->cbDestSQLFileEncoding->findText(QString::fromStdString(GetMyCharsetDisplayName("latin1")));
  ASSERT_GE(latin1, 0);
  form->cbDestSQLFileEncoding->setCurrentIndex(latin1);
  EXPECT_EQ(form->cbDestSQLFileEncoding->findText(QString::fromStdString(GetMyCharsetDisplayName("ucs2"))), -1)
      << "no client loads a ucs2 file";
  Next(*form);
  Next(*form);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDatabaseScript");
  EXPECT_EQ(Finish(*form).Status, "Process completed successfully!");
  const std::string file = wizardtest::ReadFile(scriptFile);
  EXPECT_NE(file.find("/*!40101 SET NAMES latin1 */;"), std::string::npos) << file.substr(0, 600);
  EXPECT_NE(file.find("\x80\x81\x82\x83"), std::string::npos) << "the server's latin1 bytes";
  TProcessOptions options;
  options.Input = file;
  const TProcessResult loaded = RunProcess(
      FindProgram("mariadb"),
      {"--no-defaults", "--default-character-set=latin1", "--host=" + M.Host, "--port=" + std::to_string(M.Port),
       "--user=" + M.User, "--password=" + M.Password, "--database=" + Database},
      options);
  ASSERT_EQ(loaded.ExitCode, 0) << loaded.Errors;
  EXPECT_EQ(Rows("SELECT id, HEX(CONVERT(t USING utf8mb4)) FROM notes ORDER BY id"),
            (std::vector<std::string>{"1|" + hex, "2|" + std::string("6974277320") + "5C"}));
}

// Each answer of the error dialog, over a table whose target refuses rows 2, 4 and 6.
TEST_F(SqliteRun, EachAnswerOfTheErrorDialogDoesWhatItSays) {
  Source({"CREATE TABLE items (id INTEGER PRIMARY KEY, qty INTEGER)",
          "INSERT INTO items VALUES (1, 1), (2, -1), (3, 3), (4, -1), (5, 5), (6, -1)"});
  struct TCase {
    const char* Name;
    bool Rollback;       // "Rollback on error" checked
    const char* Answer;  // the button pressed (or "Esc") at every question
    int Questions;       // how often the dialog comes
    const char* Rows;    // the ids the target holds afterwards (NULL: none)
    const char* Result;  // the first line of the summary
  };
  const TCase cases[] = {
      {"ignore asks at every failed row", false, "Ignore", 3, "1,3,5",
       "Data copying process is completed with error(s)!"},
      {"ignore all asks once", false, "Ignore All", 1, "1,3,5", "Data copying process is completed with error(s)!"},
      {"abort stops at the first failed row", false, "Abort", 1, "1", "Interrupted by user!"},
      {"rollback undoes the table", true, "Rollback", 1, "NULL", "Interrupted by user!"},
      {"Esc means ignore", true, "Esc", 3, "1,3,5", "Data copying process is completed with error(s)!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Server->Connection().ExecSQL("DROP TABLE IF EXISTS items");
    Server->Connection().ExecSQL("CREATE TABLE items (id INT PRIMARY KEY, qty INT CHECK (qty >= 0)) ENGINE=InnoDB");
    auto form = ToDataOptions();
    form->edRecsInBlock->setValue(1);
    if (form->cbRollbackOnError->isChecked() != c.Rollback) ClickButton(form->cbRollbackOnError);
    Next(*form);
    ASSERT_EQ(PageOf(*form), kSummaryPage);
    TFinalWindow window;
    {
      TScriptedDialogs dialogs;
      for (int i = 0; i < c.Questions; ++i) {
        if (std::string(c.Answer) == "Esc")
          dialogs.ThenKey(Qt::Key_Escape);
        else
          dialogs.ThenClick(c.Answer);
      }
      dialogs.ThenClick("OK");
      ThenCloseProgress(dialogs, window);
      Click(*form, "&Finish");
      ASSERT_EQ(dialogs.Seen.size(), static_cast<size_t>(c.Questions) + 2);
      EXPECT_NE(dialogs.Seen[0].find("Error occurs on script execution:"), std::string::npos) << dialogs.Seen[0];
      EXPECT_NE(dialogs.Seen[0].find(c.Rollback ? "rollback all changes" : "abort the import process"),
                std::string::npos);
      EXPECT_EQ(dialogs.Seen[c.Questions].find(std::string("Information: ") + c.Result), 0u)
          << dialogs.Seen[c.Questions];
      if (std::string(c.Result).find("error(s)") != std::string::npos) {
        EXPECT_NE(dialogs.Seen[c.Questions].find("0 of 1 object(s) has been copied successfully."), std::string::npos)
            << "a table with failed rows is no success";
      }
    }
    EXPECT_EQ(One("SELECT GROUP_CONCAT(id ORDER BY id) FROM items"), c.Rows);
    EXPECT_NE(window.Status, "Process completed successfully!");
    // The window's counts are what the table holds, of the rows that went there.
    const std::string count = One("SELECT COUNT(*) FROM items");
    EXPECT_EQ(window.Inserted, count + " / 0");
    EXPECT_EQ(std::stoll(window.Processed), std::stoll(count) + std::stoll(window.Failed)) << window.Processed;
  }
}

// The error question comes over a window that already shows the failed row's counters, and
// after Rollback the table copied before says that its rows were taken back.
TEST_F(SqliteRun, TheErrorQuestionFollowsTheCountersAndARollbackShowsInTheRows) {
  Source({"CREATE TABLE alpha (id INTEGER PRIMARY KEY, qty INTEGER)", "INSERT INTO alpha VALUES (1, 1), (2, 2), (3, 3)",
          "CREATE TABLE beta (id INTEGER PRIMARY KEY, qty INTEGER)",
          "INSERT INTO beta VALUES (1, 1), (2, 2), (3, -1), (4, 4)"});
  for (const char* table : {"alpha", "beta"}) {
    Server->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + table);
    Server->Connection().ExecSQL(std::string("CREATE TABLE ") + table +
                                 " (id INT PRIMARY KEY, qty INT CHECK (qty >= 0)) ENGINE=InnoDB");
  }
  auto form = ToDataOptions();
  form->edRecsInBlock->setValue(1);
  if (!form->cbRollbackOnError->isChecked()) ClickButton(form->cbRollbackOnError);
  Next(*form);
  ASSERT_EQ(PageOf(*form), kSummaryPage);
  struct {
    std::string Processed, Progress, TotalErrors;
    int64_t Stored = -1, Total = -1;
    int ErrorRows = 0;
  } asked;
  TFinalWindow window;
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      const TfmImportProgress* w = form->Run().ImportProgress();
      if (w) {
        asked.Processed = S(w->laRecordsProcessed->text());
        asked.Progress = S(w->laRecordsProgress->text());
        asked.TotalErrors = S(w->laTotalErrors->text());
        asked.Stored = w->RecordsProcessed();
        asked.Total = w->RecordsTotal();
        asked.ErrorRows = w->tlErrors->topLevelItemCount();
      }
      Click(d, "Rollback");
    });
    dialogs.ThenClick("OK");
    ThenCloseProgress(dialogs, window);
    Click(*form, "&Finish");
    EXPECT_NE(dialogs.Seen.at(0).find("rollback all changes"), std::string::npos) << dialogs.Seen[0];
  }
  EXPECT_GE(asked.Stored, 3) << "the failed row was read";
  EXPECT_EQ(asked.Total, 4);
  EXPECT_EQ(asked.Processed, std::to_string(asked.Stored)) << "the counters were refreshed before the question";
  EXPECT_EQ(asked.Progress, std::to_string(asked.Stored) + " of 4");
  EXPECT_GE(asked.ErrorRows, 1);
  EXPECT_EQ(asked.TotalErrors, std::to_string(asked.ErrorRows));
  EXPECT_EQ(One("SELECT COUNT(*) FROM alpha"), "0") << "the run was rolled back";
  ASSERT_EQ(window.RowStates.size(), 4u);
  EXPECT_EQ(window.RowStates[1], "Rolled back") << "alpha's rows were taken back";
  EXPECT_EQ(window.RowInserted[1], "0");
  EXPECT_EQ(window.RowFailed[1], "3");
  EXPECT_NE(window.RowStates[2], "Completed");
}

// ---- the desktop shortcut of the save dialog ----

TEST_F(SqliteRun, TheSavedProjectsDesktopShortcutValidatesAndStartsTheProject) {
  ASSERT_FALSE(FindProgram("desktop-file-validate").empty()) << "package desktop-file-utils";
  ASSERT_FALSE(FindProgram("gio").empty()) << "package libglib2.0-bin";
  Source({"CREATE TABLE notes (id INTEGER PRIMARY KEY, txt TEXT)", "INSERT INTO notes VALUES (1, 'a'), (2, 'b')"});
  Server->Connection().ExecSQL("CREATE TABLE notes (id INT PRIMARY KEY, txt VARCHAR(10))");
  // The console program is found on the PATH; the desktop's terminal, whichever one the
  // launcher looks for, is a stand-in that runs the command it is given.
  const std::string bin = testenv::MakeTempDir("wizard-run-bin");
  for (const char* terminal : {"xdg-terminal-exec", "kgx", "gnome-terminal", "mate-terminal", "xfce4-terminal", "tilix",
                               "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm"}) {
    const std::string file = bin + "/" + terminal;
    wizardtest::WriteFile(file, "#!/bin/sh\ncase \"$1\" in -e|-x|--) shift;; esac\nexec \"$@\"\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  Env.Set("PATH", bin + ":" + testenv::BuildDir() + "/comserver/capp:" + std::getenv("PATH"));
  auto form = ToDataOptions();
  Next(*form);
  ASSERT_EQ(PageOf(*form), kSummaryPage);

  const std::string folder = Home + "/it's a \"quoted\" folder $HOME";
  std::filesystem::create_directories(folder);
  const std::string project = folder + "/notes project.xml";
  const std::string runLog = folder + "/run log.txt";
  std::string linkFile;
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& save = dynamic_cast<TfmSaveProjectDialog&>(d);
      connecttest::TypeInto(save.edProjectFile, QString::fromStdString(project));
      ClickButton(save.cbCreateShortcut);
      Click(d, "&Save");
    });
    dialogs.Then([&](QDialog& d) {
      auto& shortcut = dynamic_cast<TfmCreateDesktopShortcut&>(d);
      EXPECT_EQ(shortcut.GetShortcutName(), "notes project (Tarvosk)");
      EXPECT_EQ(shortcut.ConsoleOptionsFrame->GetProjectFile(), project);
      connecttest::TypeInto(shortcut.ConsoleOptionsFrame->edLogFile, QString::fromStdString(runLog));
      ClickButton(shortcut.ConsoleOptionsFrame->cbOpenLogFile);
      Click(d, "&OK");
      linkFile = shortcut.LinkFile();
    });
    dialogs.ThenClick("OK");
    form->Model().OfferSaveProject();
    ASSERT_FALSE(linkFile.empty());
    ASSERT_EQ(dialogs.Seen.size(), 3u);
    EXPECT_EQ(dialogs.Seen[2], "Information: The shortcut has been written to '" + linkFile + "'.");
  }
  EXPECT_EQ(ExtractFileName(linkFile), "notes project (Tarvosk).desktop");
  EXPECT_EQ(ExtractFileDir(linkFile), Home + "/Desktop");
  const TProcessResult valid = RunProcess("desktop-file-validate", {linkFile}, {});
  EXPECT_EQ(valid.ExitCode, 0) << valid.Output << valid.Errors;
  EXPECT_EQ(valid.Output + valid.Errors, "") << "not even a hint";

  // Launched as the desktop launches it, the shortcut runs the project into the target.
  const TProcessResult launched = RunProcess("gio", {"launch", linkFile}, {});
  ASSERT_EQ(launched.ExitCode, 0) << launched.Output << launched.Errors;
  for (int i = 0; i < 300 && One("SELECT COUNT(*) FROM notes") != "2"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(One("SELECT GROUP_CONCAT(txt ORDER BY id) FROM notes"), "a,b");
  for (int i = 0; i < 100 && wizardtest::ReadFile(runLog).find("Total time") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(wizardtest::ReadFile(runLog).find("copied successfully"), std::string::npos) << "the log named in it";
}

}  // namespace

namespace {

class ScheduleTask : public wizardtest::ScratchHome {};

// The save dialog's "schedule a task" hands the saved project to Plannock when it is there.
TEST_F(ScheduleTask, TheSaveDialogStartsPlannockWithTheProductAndTheProject) {
  const std::string bin = testenv::MakeTempDir("wizard-plannock");
  const std::string seen = bin + "/arguments";
  wizardtest::WriteFile(bin + "/Plannock", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + seen + ".tmp\"\nmv \"" + seen +
                                               ".tmp\" \"" + seen + "\"\n");
  std::filesystem::permissions(bin + "/Plannock", std::filesystem::perms::owner_all);
  Env.Set("PATH", bin + ":" + std::getenv("PATH"));
  auto form = TfmMyWizard::Create();
  const std::string project = Home + "/a \"nightly\" run.xml";
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& save = dynamic_cast<TfmSaveProjectDialog&>(d);
      connecttest::TypeInto(save.edProjectFile, QString::fromStdString(project));
      ClickButton(save.cbScheduleTask);
      Click(d, "&Save");
    });
    form->Model().OfferSaveProject();
  }
  EXPECT_TRUE(FileExists(project));
  for (int i = 0; i < 100 && !FileExists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(wizardtest::ReadFile(seen), "1\n" + project + "\n");
}

}  // namespace
