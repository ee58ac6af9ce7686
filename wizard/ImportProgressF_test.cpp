// The import progress window driven by the engine's progress codes: counters, their
// throttled refresh, the per-task figures and the result texts.
#include "ImportProgressF.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "WizardTestSupport.h"

namespace {

std::string S(const QLabel* label) {
  return label->text().toStdString();
}
std::string Cell(const TfmImportProgress& w, int row, int column) {
  return w.tlTasks->topLevelItem(row)->text(column).toStdString();
}

// A clock the test moves by hand, so that no figure depends on how busy the machine is.
struct TManualClock {
  uint32_t Now = 1000;
  void Attach(TfmImportProgress& w) {
    w.SetClock([this] { return Now; });
  }
};

TfmImportProgress& Started(TfmImportProgress& w, int tables) {
  w.AddTask("Preparing...", 0);
  for (int i = 0; i < tables; ++i) w.AddTask("Copying data from t" + std::to_string(i) + " to t...", 1);
  w.AddTask("Completion...", 0);
  w.Progress(1, tables);
  return w;
}

TEST(ImportProgress, CountersReachTheScreenAtMostOnceASecondAndOnTheTablesRowOnly) {
  TfmImportProgress w;
  TManualClock clock;
  clock.Attach(w);
  Started(w, 2);
  EXPECT_EQ(S(w.laRecordsProcessed), "-") << "no row count yet";
  w.Progress(15, 1);  // Preparing done
  w.Progress(100, 10);
  EXPECT_EQ(S(w.laRecordsProgress), "0 of 10");
  for (int i = 1; i <= 10; ++i) {
    clock.Now += 99;
    w.SetRecordsProcessed(i);
  }
  w.SetRecordsInserted(10);
  EXPECT_EQ(S(w.laRecordsProcessed), "0") << "within the second after the forced refresh";
  clock.Now += 10;
  w.SetRecordsProcessed(10);
  EXPECT_EQ(S(w.laRecordsProcessed), "10") << "a second after the forced refresh";
  w.Progress(106);
  EXPECT_EQ(S(w.laRecordsProcessed), "10");
  EXPECT_EQ(S(w.laRecordsImported), "10");
  EXPECT_EQ(S(w.laRecordsProgress), "10 of 10");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colProcessed), "10");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colInserted), "10");
  EXPECT_EQ(Cell(w, 0, TfmImportProgress::colProcessed), "") << "a step that copies no table has no figures";
  w.Progress(107);
  w.Progress(15, 1);
  w.Progress(2, -1);
  EXPECT_EQ(S(w.laTablesProgress), "1 of 2");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colProcessed), "10") << "the finished row keeps its figures";
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colStatus), "Completed");
  EXPECT_EQ(Cell(w, 2, TfmImportProgress::colStatus), "Executing");
  EXPECT_EQ(S(w.laRecordsProcessed), "-") << "the next table has no row count yet";
}

TEST(ImportProgress, UpdatedFiguresOnlyInDataOnlyRunsAndErrorsAreCounted) {
  TfmImportProgress w;
  w.SetShowUpdated(true);
  Started(w, 1);
  EXPECT_EQ(S(w.laRecordsImportedCaption), "Records inserted/updated");
  EXPECT_FALSE(w.tlTasks->isColumnHidden(TfmImportProgress::colUpdated));
  w.Progress(15, 1);
  w.Progress(100, 5);
  w.SetRecordsInserted(3);
  w.SetRecordsUpdated(2);
  w.ProgressText(16, "Row 4: Duplicate entry");
  w.ProgressText(12, "Error: connection lost\r\nsecond line");
  w.Progress(106);
  EXPECT_EQ(S(w.laRecordsImported), "3 / 2");
  EXPECT_EQ(S(w.laTotalErrors), "2");
  EXPECT_EQ(S(w.laStatus), "Error: connection lost");
  w.SetShowUpdated(false);
  EXPECT_EQ(S(w.laRecordsImportedCaption), "Records inserted");
  EXPECT_TRUE(w.tlTasks->isColumnHidden(TfmImportProgress::colUpdated));
  w.ProgressText(7, "Completed with error(s)");
  EXPECT_EQ(S(w.laStatus), "Completed with error(s)");
  EXPECT_EQ(w.bStop->text().toStdString(), "Close");
}

TEST(ImportProgress, SpeedIsMeasuredBetweenTwoRefreshes) {
  TfmImportProgress w;
  TManualClock clock;
  clock.Attach(w);
  Started(w, 1);
  w.Progress(15, 1);
  w.Progress(100, 100000);
  clock.Now += 1000;
  w.SetRecordsProcessed(1);
  EXPECT_EQ(S(w.laSpeed), "1") << "1 row in the second since the row count came";
  clock.Now += 1250;
  w.SetRecordsProcessed(2001);
  EXPECT_EQ(S(w.laSpeed), "1600") << "2000 rows in 1.25 s";
  clock.Now += 500;
  w.SetRecordsProcessed(2501);
  EXPECT_EQ(S(w.laSpeed), "1600") << "within the second the label keeps its figure";
  clock.Now += 500;
  w.SetRecordsProcessed(4001);
  EXPECT_EQ(S(w.laSpeed), "2000") << "2000 rows since the last refresh, 1 s ago";
  EXPECT_EQ(S(w.laTime), "00:00:03");
}

// When the run ends the counters show the whole run, not the last step's "-": the rows of
// every table, the run's average speed, and a stopped table's rows too.
TEST(ImportProgress, TheEndShowsTheRunsTotalsAndSpeed) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped in the second table" : "completed");
    TfmImportProgress w;
    TManualClock clock;
    clock.Attach(w);
    w.SetShowUpdated(true);
    Started(w, 2);
    w.Progress(15, 1);
    // First table: 300 rows, 290 inserted, 10 updated, 0 failed.
    w.Progress(100, 300);
    clock.Now += 1500;
    w.SetRecordsProcessed(300);
    w.SetRecordsInserted(290);
    w.SetRecordsUpdated(10);
    w.Progress(107);
    w.Progress(15, 1);
    w.Progress(2, -1);
    // Second table: 200 of 500 rows when it is stopped, else all 500 with 2 failed.
    w.Progress(100, 500);
    clock.Now += 2500;
    w.SetRecordsProcessed(stopped ? 200 : 500);
    w.SetRecordsInserted(stopped ? 200 : 498);
    w.SetRecordsFailed(stopped ? 0 : 2);
    if (stopped) {
      w.Progress(14, 4);
      w.ProgressText(7, "Interrupted by user!");
    } else {
      w.Progress(107);
      w.Progress(15, 5);
      w.Progress(2, -1);
      w.Progress(15, 1);  // Completion...
      w.ProgressText(7, "Completed with error(s)");
    }
    const int64_t processed = stopped ? 500 : 800;
    EXPECT_EQ(S(w.laRecordsProcessed), std::to_string(processed));
    EXPECT_EQ(S(w.laRecordsImported), stopped ? "490 / 10" : "788 / 10");
    EXPECT_EQ(S(w.laRecordsFail), stopped ? "0" : "2");
    EXPECT_EQ(S(w.laSpeed), std::to_string(processed * 1000 / 4000)) << "over the 4 s of the run";
    EXPECT_EQ(S(w.laRecordsProgress), std::to_string(processed) + " of 800");
    EXPECT_EQ(w.pbRecords->value() * 800 / w.pbRecords->maximum(), processed) << "the bar says the same";
    EXPECT_EQ(S(w.laTime), "00:00:04");
    EXPECT_EQ(Cell(w, 1, TfmImportProgress::colProcessed), "300") << "the rows keep their own figures";
    EXPECT_EQ(Cell(w, 2, TfmImportProgress::colProcessed), stopped ? "200" : "500");
    // A new run starts from nothing.
    w.Progress(1, 1);
    EXPECT_EQ(S(w.laRecordsProcessed), "-");
  }
}

// A rollback of the whole run (code 108) leaves nothing of the run in the destination: the
// tables done count their inserted and updated rows as failed, in their rows and in the
// run's totals; the stopped table's counters come from the engine as they are.
TEST(ImportProgress, ARollbackOfTheRunCountsTheRowsOfTheTablesDoneAsFailed) {
  TfmImportProgress w;
  w.SetShowUpdated(true);
  Started(w, 2);
  w.Progress(15, 1);
  w.Progress(100, 300);
  w.SetRecordsProcessed(300);
  w.SetRecordsInserted(288);
  w.SetRecordsUpdated(10);
  w.SetRecordsFailed(2);
  w.Progress(107);
  w.Progress(15, 5);
  w.Progress(2, -1);
  w.Progress(100, 500);
  w.SetRecordsProcessed(200);
  w.SetRecordsInserted(0);  // the engine's counters of the stopped table, taken back
  w.SetRecordsFailed(200);
  w.Progress(108, 498);
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colStatus), "Rolled back") << "not Completed";
  EXPECT_EQ(w.tlTasks->topLevelItem(1)->icon(TfmImportProgress::colStatus).cacheKey(), TaskStateIcon(3).cacheKey());
  EXPECT_EQ(Cell(w, 0, TfmImportProgress::colStatus), "Completed") << "a step that copies no table";
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colInserted), "0");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colUpdated), "0");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colFailed), "300");
  EXPECT_EQ(Cell(w, 1, TfmImportProgress::colProcessed), "300");
  w.Progress(14, 4);
  w.ProgressText(7, "Interrupted by user!");
  EXPECT_EQ(S(w.laRecordsProcessed), "500");
  EXPECT_EQ(S(w.laRecordsImported), "0 / 0");
  EXPECT_EQ(S(w.laRecordsFail), "500");
  EXPECT_EQ(Cell(w, 2, TfmImportProgress::colInserted), "0");
  EXPECT_EQ(Cell(w, 2, TfmImportProgress::colFailed), "200");
}

// The title bar's close during the work asks as Stop does and stops only on Yes; the window
// stays until the run has ended, and then closes as its Close button does.
TEST(ImportProgress, TheTitleBarsCloseAsksAsStopDoes) {
  TfmImportProgress w;
  std::vector<bool> answers = {false, true};
  int asked = 0;
  w.OnStop = [&](TfmProgress*, bool& canStop) { canStop = answers.at(asked++); };
  Started(w, 1);
  w.show();
  w.close();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w.Stopping()) << "No goes on";
  EXPECT_TRUE(w.isVisible());
  w.close();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(w.Stopping()) << "Yes stops";
  EXPECT_TRUE(w.isVisible()) << "the window stays for the run's end";
  w.close();
  EXPECT_EQ(asked, 2) << "a run that is stopping is not asked about again";
  EXPECT_TRUE(w.isVisible());
  w.ProgressText(7, "Interrupted by user!");
  w.close();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(w.isVisible()) << "the finished window closes";
}

// The window keeps its size however long a table's name is: the names are shortened inside
// it (their tips and the status line's tip tell them whole), every column stays in sight, and
// the status column is as wide as its longest text.
TEST(ImportProgress, LongTaskNamesAreShortenedInsideTheFixedSize) {
  const std::string table(60, 'n');
  const QString copying = QString::fromStdString("Copying data from " + table + " to " + table + "...");
  for (const bool dataOnly : {false, true}) {
    SCOPED_TRACE(dataOnly ? "data only" : "structure and data");
    TfmImportProgress w;
    w.SetShowUpdated(dataOnly);
    for (const QString& name : {QString("Preparing..."), copying, QString("Completion...")})
      w.AddTask(name.toStdString(), name == copying ? 1 : 0);
    w.show();
    QApplication::processEvents();
    w.Progress(1, 1);
    w.Progress(15, 1);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(680, 561));
    EXPECT_EQ(w.StatusText(), copying) << "the status line names the task";
    EXPECT_NE(w.laStatus->text(), copying) << "and shows it shortened";
    EXPECT_TRUE(w.laStatus->text().contains(QChar(0x2026)));
    EXPECT_LE(w.laStatus->fontMetrics().horizontalAdvance(w.laStatus->text()), w.laStatus->contentsRect().width());
    EXPECT_EQ(w.laStatus->toolTip(), copying);
    EXPECT_EQ(w.tlTasks->topLevelItem(1)->toolTip(TfmImportProgress::colName), copying);
    int total = 0;
    for (int c = 0; c < w.tlTasks->columnCount(); ++c)
      if (!w.tlTasks->isColumnHidden(c)) total += w.tlTasks->columnWidth(c);
    EXPECT_LE(total, w.tlTasks->viewport()->width()) << "no horizontal scroll bar";
    const QFontMetrics metrics(w.tlTasks->font());
    EXPECT_GE(w.tlTasks->columnWidth(TfmImportProgress::colName), metrics.horizontalAdvance("Copying data from"));
    const int status = w.tlTasks->columnWidth(TfmImportProgress::colStatus);
    EXPECT_GE(status, metrics.horizontalAdvance("Error occurred") + 16);
    EXPECT_LT(status, metrics.horizontalAdvance("Error occurred") + 60) << "no room left unused";
    // A short status line is shown whole, without a tip.
    w.ProgressText(3, "Completed");
    EXPECT_EQ(S(w.laStatus), "Completed");
    EXPECT_TRUE(w.laStatus->toolTip().isEmpty());
    w.SetShowDetails(false);
    EXPECT_EQ(w.size(), QSize(680, 319));
    w.SetShowDetails(true);
    EXPECT_EQ(w.size(), QSize(680, 561));
  }
}

TEST(ImportProgress, ElapsedTime) {
  struct {
    uint32_t Start, End;
    const char* Text;
  } const cases[] = {
      {0, 5000, "00:00:00"},                          // no start
      {1000, 1000 + 3723000, "01:02:03"},             // h, m, s
      {1, 1 + 90000000u, "25:00:00"},                 // hours past a day
      {0xFFFFF000u, 0xFFFFF000u + 61000, "00:01:01"}  // the tick count wrapped
  };
  for (const auto& c : cases) EXPECT_EQ(TfmImportProgress::ElapsedTime(c.Start, c.End), c.Text) << c.Text;
}

}  // namespace
