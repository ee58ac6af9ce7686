// Finish without a window: the controller runs the real engine on its worker thread, an
// SQLite file read through its ODBC driver copied into the MariaDB test server, while the
// test's thread turns a plain loop as the window's would; the recorded view hears the
// progress window's rows, codes and counters, the run log and the questions. Stop is
// pressed from the window's own handling of a report, on that thread, as a user presses it.
#include "ImportRunner.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "Folders.h"
#include "Process.h"
#include "TextUtils.h"
#include "WizardControllerTestSupport.h"

namespace {

using namespace wizardtest;

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the first event that starts with prefix is, or -1.
int IndexOf(const std::vector<std::string>& events, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(events.size()); ++i)
    if (events[i].rfind(prefix, 0) == 0) return i;
  return -1;
}

class FinishRun : public SqliteToMariaDb {
 protected:
  void SetUp() override {
    SqliteToMariaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Pages.emplace(W, Destination);
    W.Model.SetPages(&*Pages);
    W.Model.Options().AskSaveProject = false;
    auto& options = dynamic_cast<TMigrateOptions&>(W.Model.Options());
    options.EnableAutoLogSaving = false;
    // Every report reaches the window on the thread that turns the loop: this one.
    W.View.OnImportEvent = [this](TRecordedView::TImportWindow& window, const std::string& event) {
      if (std::this_thread::get_id() != TestThread) ++ForeignThreadEvents;
      if (OnEvent) OnEvent(window, event);
    };
  }
  void TearDown() override {
    W.Model.SetPages(nullptr);
    SqliteToMariaDb::TearDown();
  }
  // The source's items become ids 1 to count, named "row" past the fixture's three.
  void SourceRows(int count) {
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    c.Exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO items SELECT i, 'row' FROM n");
  }
  int64_t TargetCount() { return std::stoll(mytest::Rows(*Server, "SELECT COUNT(*) FROM items").at(0)); }
  TRecordedView::TImportWindow& Window() { return W.View.ImportWindows.at(0); }

  std::optional<TRunPages> Pages;
  std::thread::id TestThread = std::this_thread::get_id();
  int ForeignThreadEvents = 0;
  std::function<void(TRecordedView::TImportWindow&, const std::string&)> OnEvent;
};

// A whole run: the rows arrive, and the window is told its rows, then the codes and the
// counters in the engine's order with the run's totals, before the result, its Close and
// the window's end.
TEST_F(FinishRun, TheRowsArriveAndTheWindowHearsTheRunInOrder) {
  W.View.RunLog = {"left from an earlier run"};
  W.Controller->RunWizard();
  EXPECT_EQ(mytest::Rows(*Server, "SELECT id, name FROM items ORDER BY id"),
            (std::vector<std::string>{"1|one", "2|two", "3|three", "9|old"}));
  EXPECT_EQ(ForeignThreadEvents, 0) << "reports reach the window only on the loop's thread";
  EXPECT_GE(W.View.Loop.Runs, 1);
  EXPECT_GE(W.View.Loop.Wakes, 1);
  EXPECT_FALSE(W.Controller->ImportRunning());
  EXPECT_EQ(W.Controller->ImportProgress(), nullptr);

  ASSERT_EQ(W.View.ImportWindows.size(), 1u);
  const TRecordedView::TImportWindow& window = Window();
  EXPECT_TRUE(window.Freed);
  EXPECT_TRUE(window.ShowUpdated) << "a data-only run";
  const std::vector<std::string>& e = window.Events;
  ASSERT_GE(e.size(), 6u) << ::testing::PrintToString(e);
  EXPECT_EQ(std::vector<std::string>(e.begin(), e.begin() + 4),
            (std::vector<std::string>{"task Preparing...", "task Copying data from items to items...",
                                      "task Completion...", "show"}));
  EXPECT_EQ(std::vector<std::string>(e.end() - 2, e.end()), (std::vector<std::string>{"tasks", "close"}))
      << "the task list comes to front, then the window waits for its Close";
  const int start = IndexOf(e, "1=1");
  const int title = IndexOf(e, "3:Copying data from items to items...");
  const int firstCounter = IndexOf(e, "101=");
  const int finished = IndexOf(e, "7:");
  ASSERT_GE(start, 0) << ::testing::PrintToString(e);
  EXPECT_LT(start, title);
  EXPECT_LT(title, firstCounter);
  ASSERT_LT(firstCounter, finished) << ::testing::PrintToString(e);
  EXPECT_EQ(e[finished], "7:Process completed successfully!");
  // The counters waiting when the table ended came before the codes that followed.
  const int tableDone = IndexOf(e, "107=0");
  ASSERT_GT(tableDone, firstCounter);
  int64_t processed = -1, inserted = -1;
  for (int i = 0; i < tableDone; ++i) {
    if (e[i].rfind("101=", 0) == 0) processed = std::stoll(e[i].substr(4));
    if (e[i].rfind("102=", 0) == 0) inserted = std::stoll(e[i].substr(4));
  }
  EXPECT_EQ(processed, 3);
  EXPECT_EQ(inserted, 3);
  const std::vector<int64_t> read = window.Values(101);
  EXPECT_TRUE(std::is_sorted(read.begin(), read.end())) << ::testing::PrintToString(read);

  EXPECT_EQ(W.Controller->ResultText().rfind("Data copying process is completed successfully!", 0), 0u)
      << W.Controller->ResultText();
  ASSERT_EQ(W.View.Messages.size(), 1u);
  EXPECT_EQ(W.View.Messages[0], "Information: " + W.Controller->ResultText());
  ASSERT_FALSE(W.View.RunLog.empty());
  EXPECT_NE(W.View.RunLog.front(), "left from an earlier run") << "Finish empties the run log";
  EXPECT_EQ(W.View.RunLog.back(), W.Controller->ResultText()) << "the engine's summary closes the run log";
}

// Stop during the copy: the worker waits while the user is asked; No lets the run go on
// to the last row, Yes stops it at its next row and the result says so.
TEST_F(FinishRun, StopAsksAndOnlyYesStopsTheRun) {
  constexpr int kRows = 20000;
  SourceRows(kRows);
  W.DataOptions->RecordsInBlock = 100;
  struct TCase {
    const char* Name;
    bool Answer;
  } const cases[] = {{"No lets the run go on", false}, {"Yes stops it half-way", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Server->Connection().ExecSQL("DELETE FROM items");
    W.View.ImportWindows.clear();
    W.View.Messages.clear();
    W.View.Answers = {c.Answer};
    int64_t stoppedAt = -1;
    bool pressed = false;
    OnEvent = [&](TRecordedView::TImportWindow& window, const std::string& event) {
      if (pressed || event.rfind("101=", 0) != 0) return;
      const int64_t processed = std::stoll(event.substr(4));
      if (processed <= 0 || processed >= kRows) return;
      pressed = true;
      stoppedAt = processed;
      EXPECT_EQ(window.PressStop(), c.Answer);
    };
    W.Controller->RunWizard();
    OnEvent = nullptr;
    ASSERT_TRUE(pressed) << "no counter came before the end of the copy";
    EXPECT_EQ(std::count(W.View.Messages.begin(), W.View.Messages.end(),
                         "Confirm: Do you really want to abort the import process?"),
              1);
    EXPECT_TRUE(W.View.Answers.empty());
    const int64_t copied = TargetCount();
    const std::vector<std::string>& e = Window().Events;
    if (c.Answer) {
      EXPECT_LT(copied, kRows) << "the run stopped at a row";
      EXPECT_GE(copied + 100, stoppedAt) << "what was read before Stop went in";
      EXPECT_EQ(W.Controller->ResultText(), "Interrupted by user!");
      EXPECT_NE(IndexOf(e, "7:Interrupted by user!"), -1) << ::testing::PrintToString(e);
      EXPECT_NE(std::find(W.View.Messages.begin(), W.View.Messages.end(), "Information: Interrupted by user!"),
                W.View.Messages.end());
    } else {
      EXPECT_EQ(copied, kRows) << "all rows";
      EXPECT_EQ(W.Controller->ResultText().rfind("Data copying process is completed successfully!", 0), 0u)
          << W.Controller->ResultText();
      const std::vector<int64_t> read = Window().Values(101);
      EXPECT_EQ(read.back(), kRows);
      // The engine reports every row read; the window hears the counters now and then.
      EXPECT_LT(read.size(), static_cast<size_t>(kRows / 10)) << "the counters are not held back";
    }
    EXPECT_EQ(e.back(), "close");
    EXPECT_EQ(ForeignThreadEvents, 0);
  }
}

// A row the target refuses reaches the run's error question on the loop's thread; its
// answer goes back to the engine on the worker, which ignores the row or stops there.
TEST_F(FinishRun, AFailedRowAsksAndTheAnswerIsDone) {
  W.DataOptions->RecordsInBlock = 1;
  struct TCase {
    const char* Name;
    bool Rollback;
    int Answer;  // the button: 100 Abort or Rollback, 101 Ignore, 102 Ignore All
    const char* Buttons;
    const char* Rows;  // the target's rows afterwards
    const char* Result;
  } const cases[] = {
      {"ignore goes on past the row", false, 101, "[Abort][Ignore][Ignore All]", "1|one,3|three",
       "Data copying process is completed with error(s)!"},
      {"abort stops at the row", false, 100, "[Abort][Ignore][Ignore All]", "1|one", "Interrupted by user!"},
      {"rollback undoes the table", true, 100, "[Rollback][Ignore][Ignore All]", "", "Interrupted by user!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Server->Connection().ExecSQL("DROP TABLE IF EXISTS items");
    Server->Connection().ExecSQL(
        "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(10) CHECK (name <> 'two')) ENGINE=InnoDB");
    W.DataOptions->RollbackOnError = c.Rollback;
    W.View.ImportWindows.clear();
    W.View.Messages.clear();
    W.View.RunErrorAnswer = c.Answer;
    W.Controller->RunWizard();
    EXPECT_EQ(mytest::Rows(*Server, "SELECT COALESCE(GROUP_CONCAT(id, '|', name ORDER BY id), '') FROM items"),
              (std::vector<std::string>{c.Rows}));
    ASSERT_EQ(W.View.Messages.size(), 2u) << ::testing::PrintToString(W.View.Messages);
    EXPECT_EQ(
        W.View.Messages[0].rfind(std::string("Run error ") + c.Buttons + ": Error occurs on script execution:\r\n", 0),
        0u)
        << W.View.Messages[0];
    EXPECT_EQ(W.View.Messages[1].rfind(std::string("Information: ") + c.Result, 0), 0u) << W.View.Messages[1];
    EXPECT_EQ(W.Controller->ResultText().rfind(c.Result, 0), 0u);
    EXPECT_EQ(Window().Events.back(), "close");
  }
  EXPECT_EQ(ForeignThreadEvents, 0);
}

// Every answer to a refused block in every transaction setting, then the saved project in
// the console runner: the counters the window hears last and the run log's counts are what
// the target holds (COUNT(*) on the server), of the rows that went there. Rows 6 and 16 are
// refused, in the blocks 6-10 and 16-20 of five. "Insert All" sends a refused block's rows
// again so that only the refused rows fail; "Insert New" moves the rows through the temporary
// table, whose move into the target fails whole.
TEST_F(FinishRun, TheCountsOfEveryAnswerInEveryTransactionSettingAreWhatTheTargetHolds) {
  SourceRows(20);
  {
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    c.Exec("UPDATE items SET name = 'bad' WHERE id IN (6, 16)");
  }
  W.DataOptions->RecordsInBlock = 5;
  W.DataOptions->CommitBlockCount = 2;
  struct TSetting {
    const char* Name;
    bool Rollback, CommitBlock;
  } const settings[] = {{"blocks alone", false, false},
                        {"groups of two blocks", false, true},
                        {"one transaction for the run", true, false}};
  struct TAnswer {
    const char* Name;
    std::deque<int> Answers;  // 100 Abort or Rollback, 101 Ignore, 102 Ignore All
    int64_t Kept[2][3];       // the rows the target holds afterwards, by mode and setting
  } const answers[] = {
      {"abort or rollback at the first", {100}, {{5, 0, 0}, {5, 0, 0}}},
      {"ignore", {101, 101}, {{18, 18, 18}, {10, 0, 10}}},
      {"ignore all", {102}, {{18, 18, 18}, {10, 0, 10}}},
      {"ignore, then abort or rollback", {101, 100}, {{14, 9, 0}, {10, 0, 0}}},
  };
  const TDataImportMode modes[] = {TDataImportMode::dimInsertAll, TDataImportMode::dimInsertNew};
  const int64_t consoleKept[2][3] = {{18, 18, 18}, {10, 0, 10}};
  const auto lastOf = [this](int code) {
    const std::vector<int64_t> values = Window().Values(code);
    return values.empty() ? int64_t(0) : values.back();
  };
  const auto logged = [](const std::vector<std::string>& log, const std::string& prefix) {
    int64_t value = -1;
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) value = std::stoll(line.substr(prefix.size()));
    return value;
  };
  for (size_t m = 0; m < std::size(modes); ++m)
    for (size_t s = 0; s < std::size(settings); ++s)
      for (const TAnswer& a : answers) {
        const TSetting& setting = settings[s];
        Pages->Mode = modes[m];
        SCOPED_TRACE(DataImportModeName(modes[m]) + ", " + setting.Name + ", " + a.Name);
        Server->Connection().ExecSQL("DROP TABLE IF EXISTS items");
        Server->Connection().ExecSQL(
            "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(10) CHECK (name <> 'bad')) ENGINE=InnoDB");
        W.DataOptions->RollbackOnError = setting.Rollback;
        W.DataOptions->CommitBlock = setting.CommitBlock;
        W.View.ImportWindows.clear();
        W.View.Messages.clear();
        W.View.RunErrorAnswers = a.Answers;
        W.Controller->RunWizard();
        EXPECT_TRUE(W.View.RunErrorAnswers.empty()) << "fewer questions than answers";
        const int64_t count = TargetCount();
        EXPECT_EQ(count, a.Kept[m][s]);
        const int64_t inserted = lastOf(102), failed = lastOf(103), processed = lastOf(101);
        EXPECT_EQ(inserted, count) << ::testing::PrintToString(Window().Events);
        EXPECT_EQ(processed, inserted + failed) << "processed: the rows that went to the target";
        EXPECT_EQ(logged(W.View.RunLog, "Records inserted: "), count) << ::testing::PrintToString(W.View.RunLog);
        EXPECT_EQ(logged(W.View.RunLog, "Records processed: "), processed);
        EXPECT_EQ(IndexOf(Window().Events, "108=") >= 0, setting.Rollback && a.Answers.back() == 100)
            << "the window hears of the run's rollback";
      }

  // The console runner asks nothing: it goes on past every refused block.
  const std::string dir = testenv::MakeTempDir("wizard-runner-counts");
  ForceDirectories(dir + "/home");
  TProcessOptions run;
  run.ExtraEnv = {"HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config"};
  for (size_t m = 0; m < std::size(modes); ++m)
    for (size_t s = 0; s < std::size(settings); ++s) {
      const TSetting& setting = settings[s];
      Pages->Mode = modes[m];
      SCOPED_TRACE("console, " + DataImportModeName(modes[m]) + ", " + setting.Name);
      Server->Connection().ExecSQL("DROP TABLE IF EXISTS items");
      Server->Connection().ExecSQL(
          "CREATE TABLE items (id INT PRIMARY KEY, name VARCHAR(10) CHECK (name <> 'bad')) ENGINE=InnoDB");
      W.DataOptions->RollbackOnError = setting.Rollback;
      W.DataOptions->CommitBlock = setting.CommitBlock;
      const std::string project = dir + "/project.xml";
      ASSERT_TRUE(W.Model.SaveProject(project));
      const TProcessResult console = RunProcess(testenv::BuildDir() + "/comserver/capp/Tarvosk_capp", {project}, run);
      EXPECT_EQ(console.ExitCode, 2) << console.Output << console.Errors;
      std::vector<std::string> lines;
      for (const std::string& line : SplitString(console.Output, '\n')) lines.push_back(TrimRight(line));
      EXPECT_EQ(TargetCount(), consoleKept[m][s]);
      EXPECT_EQ(logged(lines, "Records inserted: "), TargetCount()) << console.Output;
      EXPECT_EQ(logged(lines, "Records failed: "), 20 - TargetCount()) << console.Output;
      EXPECT_EQ(logged(lines, "Records processed: "), 20) << console.Output;
    }
}

// A report's handler that fails stops the run at its next row; the failure is raised
// once the worker has ended, after the window was freed, and nothing else is shown.
TEST_F(FinishRun, AFailingHandlerStopsTheRunAndIsRaisedAfterTheWorkerEnded) {
  constexpr int kRows = 20000;
  SourceRows(kRows);
  W.DataOptions->RecordsInBlock = 100;
  Server->Connection().ExecSQL("DELETE FROM items");
  int eventsAfterFailure = -1;
  OnEvent = [&](TRecordedView::TImportWindow&, const std::string& event) {
    if (eventsAfterFailure >= 0) {
      ++eventsAfterFailure;
      return;
    }
    if (event.rfind("101=", 0) != 0 || std::stoll(event.substr(4)) >= kRows) return;
    eventsAfterFailure = 0;
    throw Exception("the window could not show the counter");
  };
  try {
    W.Controller->RunWizard();
    ADD_FAILURE() << "the handler's failure was not raised";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "the window could not show the counter");
  }
  ASSERT_GE(eventsAfterFailure, 0) << "no counter came before the end of the copy";
  EXPECT_FALSE(W.Controller->ImportRunning());
  EXPECT_EQ(W.Controller->ImportProgress(), nullptr);
  ASSERT_EQ(W.View.ImportWindows.size(), 1u);
  EXPECT_TRUE(Window().Freed) << "the window is freed also when the run raises";
  EXPECT_EQ(IndexOf(Window().Events, "close"), -1);
  EXPECT_TRUE(W.View.Messages.empty()) << ::testing::PrintToString(W.View.Messages);
  EXPECT_NE(IndexOf(Window().Events, "7:Interrupted by user!"), -1) << "the engine stopped at a row";
  EXPECT_LT(TargetCount(), kRows);
  // The engine is gone: the target's session can be used by the next run.
  W.Controller->RunWizard();
  EXPECT_EQ(TargetCount(), kRows);
}

// The options' automatic detailed log: written after the run with the run log and the
// product, its line added to the run log after a blank line; none when the folder is missing.
TEST_F(FinishRun, TheAutomaticDetailedLogIsWrittenWhenTheOptionsAsk) {
  const std::string folder = testenv::MakeTempDir("wizard-auto-log");
  auto& options = dynamic_cast<TMigrateOptions&>(W.Model.Options());
  options.EnableAutoLogSaving = true;
  options.AutoLogDir = folder;
  W.Controller->RunWizard();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename().string().rfind("log", 0), 0u) << files[0];
  const std::vector<std::string>& log = W.View.RunLog;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "");
  EXPECT_EQ(log.back(), "\r\nDetailed log has been successfully saved to '" + files[0] + "'");
  const std::string text = ReadText(files[0]);
  EXPECT_NE(text.find("Data copying process is completed successfully!"), std::string::npos) << "the run log";
  EXPECT_NE(text.find("Tarvosk headless"), std::string::npos) << "the product";
  EXPECT_EQ(text.find("Detailed log has been successfully saved"), std::string::npos)
      << "the log's own line comes after it was written";

  options.AutoLogDir = folder + "/missing";
  W.Controller->RunWizard();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(W.View.RunLog.back().find("Detailed log"), std::string::npos) << "nothing is said";
}

}  // namespace
