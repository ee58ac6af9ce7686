/*
 * Turns the numeric progress codes of a run into labels, bars and figures in the task rows.
 * ProgressEvent lets the base class act first, then updates the counters and calls Refresh, which
 * does nearly all the drawing. Two sets of counters are kept: those of the current step, and the
 * FRun ones, which AddToRunTotals feeds before ResetCounters clears the first set. Counter updates
 * go through a throttled Refresh, while changes of state force one. Esc and the title bar's close
 * are routed to bStopClick rather than straight to the dialog's own closing.
 */
#include "ImportProgressF.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "TextFunx.h"

namespace {

QLabel* Caption(const char* text, QWidget* parent) {
  return new QLabel(text, parent);
}

// The minimum width leaves room for two nine-digit counts, so a growing "inserted / updated" pair
// does not shift the columns.
QLabel* Value(const char* name, QWidget* parent) {
  auto* label = new QLabel("0", parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance("000000000 / 000000000"));
  return label;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// The steady clock ignores changes of the system time. Cut to 32 bits, the tick wraps after about
// 49.7 days, so ticks should be compared by unsigned difference.
uint32_t TfmImportProgress::TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A start of 0 means "not started". The unsigned subtraction stays right across one wrap of the
// tick. For 3723000 ms the divisions give 1 hour, 62 % 60 = 2 minutes and 3723 % 60 = 3 seconds:
// "01:02:03".
std::string TfmImportProgress::ElapsedTime(uint32_t start, uint32_t end) {
  if (start == 0) return "00:00:00";
  const uint32_t d = end - start;
  char text[32];
  std::snprintf(text, sizeof text, "%2.2u:%2.2u:%2.2u", d / 3600000u, d / 60000u % 60u, d / 1000u % 60u);
  return text;
}

TfmImportProgress::TfmImportProgress(QWidget* parent) : TfmDetailProgress(parent) {
  setObjectName("fmImportProgress");
  setWindowTitle("Import Progress");
  // The progress panel is laid out anew: the task and operation lines, the two boxes of
  // figures, the records and tables bars, then the buttons.
  auto* inner = static_cast<QVBoxLayout*>(paProgress->layout());
  // Taking the two inherited widgets out of the layout does not delete them: they remain children
  // of paProgress and are placed again in the grid below.
  inner->removeWidget(laStatus);
  inner->removeWidget(ProgressBar);
  laStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  laStatus->setMinimumHeight(0);
  laStatus->setWordWrap(false);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  laStatusCaption = Caption("Task:", paProgress);
  laOperationCaption = Caption("Operation:", paProgress);
  laOperation = new QLabel(paProgress);
  laOperation->setObjectName("laOperation");
  laOperation->setWordWrap(true);
  grid->addWidget(laStatusCaption, 0, 0);
  grid->addWidget(laStatus, 0, 1, 1, 3);
  grid->addWidget(laOperationCaption, 1, 0);
  grid->addWidget(laOperation, 1, 1, 1, 3);

  gbRecords = new QGroupBox(paProgress);
  gbRecords->setObjectName("gbRecords");
  auto* records = new QGridLayout(gbRecords);
  laRecordsProcessedCaption = Caption("Records processed", gbRecords);
  laRecordsProcessed = Value("laRecordsProcessed", gbRecords);
  laRecordsImportedCaption = Caption("Records inserted/updated", gbRecords);
  laRecordsImportedCaption->setObjectName("laRecordsImportedCaption");
  laRecordsImported = Value("laRecordsImported", gbRecords);
  laRecordsFailCaption = Caption("Records failed", gbRecords);
  laRecordsFail = Value("laRecordsFail", gbRecords);
  records->addWidget(laRecordsProcessedCaption, 0, 0);
  records->addWidget(laRecordsProcessed, 0, 1);
  records->addWidget(laRecordsImportedCaption, 1, 0);
  records->addWidget(laRecordsImported, 1, 1);
  records->addWidget(laRecordsFailCaption, 2, 0);
  records->addWidget(laRecordsFail, 2, 1);
  gbTime = new QGroupBox(paProgress);
  gbTime->setObjectName("gbTime");
  auto* time = new QGridLayout(gbTime);
  laTimeCaption = Caption("Time", gbTime);
  laTime = Value("laTime", gbTime);
  laTime->setText("00:00:00");
  laSpeedCaption = Caption("Transfer speed (rec/s)", gbTime);
  laSpeed = Value("laSpeed", gbTime);
  laTotalErrorsCaption = Caption("Total errors", gbTime);
  laTotalErrors = Value("laTotalErrors", gbTime);
  time->addWidget(laTimeCaption, 0, 0);
  time->addWidget(laTime, 0, 1);
  time->addWidget(laSpeedCaption, 1, 0);
  time->addWidget(laSpeed, 1, 1);
  time->addWidget(laTotalErrorsCaption, 2, 0);
  time->addWidget(laTotalErrors, 2, 1);
  grid->addWidget(gbRecords, 2, 0, 1, 2);
  grid->addWidget(gbTime, 2, 2, 1, 2);

  laRecordsProgressCaption = Caption("Records processed:", paProgress);
  laRecordsProgress = new QLabel("0 of 0", paProgress);
  laRecordsProgress->setObjectName("laRecordsProgress");
  pbRecords = new QProgressBar(paProgress);
  pbRecords->setObjectName("pbRecords");
  pbRecords->setTextVisible(false);
  // A range of 0 to 1 at value 0 draws an empty bar; 0 to 0 would make Qt show its moving busy
  // indicator.
  pbRecords->setRange(0, 1);
  pbRecords->setValue(0);
  laTablesProgressCaption = Caption("Tables processed:", paProgress);
  laTablesProgress = new QLabel("0 of 0", paProgress);
  laTablesProgress->setObjectName("laTablesProgress");
  grid->addWidget(laRecordsProgressCaption, 3, 0);
  grid->addWidget(laRecordsProgress, 3, 1);
  grid->addWidget(pbRecords, 4, 0, 1, 4);
  grid->addWidget(laTablesProgressCaption, 5, 0);
  grid->addWidget(laTablesProgress, 5, 1);
  grid->addWidget(ProgressBar, 6, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  inner->insertLayout(0, grid);
  ProgressBar->setRange(0, 1);
  ProgressBar->setValue(0);

  tlTasks->setHeaderLabels({"Task", "Task Name", "Status", "Processed", "Updated", "Inserted", "Failed", "Execution"});
  tlTasks->header()->setStretchLastSection(false);
  tlTasks->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
  // A long task name keeps both table names in sight where it must be cut at all.
  tlTasks->setTextElideMode(Qt::ElideMiddle);
  for (int c = colProcessed; c <= colExecution; ++c)
    tlTasks->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  SetShowUpdated(false);
  // Esc is the Stop button.
  bStop->setDefault(false);
  // The window keeps its size whatever it shows: a long task name is shortened inside it.
  laStatus->setSizePolicy(QSizePolicy::Ignored, laStatus->sizePolicy().verticalPolicy());
  // Keeps a table name that looks like markup from being rendered as rich text.
  laStatus->setTextFormat(Qt::PlainText);
  SetShowDetails(true);
}

// Widths come from the texts a column may have to show, not from its present cells, so columns do
// not jump as states and figures change during the run.
void TfmImportProgress::FitTaskColumns() {
  const QFontMetrics metrics(tlTasks->font());
  // Room for the cell's margins and, in the status column, the state picture.
  const int margin = 2 * tlTasks->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tlTasks) + 12;
  const int picture = tlTasks->iconSize().isValid() ? tlTasks->iconSize().width()
                                                    : tlTasks->style()->pixelMetric(QStyle::PM_SmallIconSize);
  const QTreeWidgetItem* header = tlTasks->headerItem();
  auto textWidth = [&](const QString& text) { return metrics.horizontalAdvance(text) + margin; };
  int status = textWidth(header->text(colStatus));
  for (int state = 0; state <= 5; ++state) status = std::max(status, textWidth(Q(TaskStateText(state))) + picture + 4);
  // RunRolledBack writes this text itself, outside the numbered states, so the loop above does not
  // measure it.
  status = std::max(status, textWidth(Q(RolledBackText())) + picture + 4);
  tlTasks->setColumnWidth(colStatus, status);
  tlTasks->setColumnWidth(colNumber, std::max(textWidth(header->text(colNumber)), textWidth("0000")));
  // The figure columns as narrow as their captions and figures let them, so that the names
  // get what the window's width leaves.
  const int figureMargin = 2 * tlTasks->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, tlTasks) + 4;
  // Room is reserved for seven digits, or for a time of "00:00:00" in the last column; a wider
  // translated caption takes precedence.
  for (int c = colProcessed; c <= colExecution; ++c)
    tlTasks->setColumnWidth(
        c, figureMargin + std::max(metrics.horizontalAdvance(header->text(c)),
                                   metrics.horizontalAdvance(c == colExecution ? "00:00:00" : "0000000")));
  // The name column takes the rest of the window's fixed width; a name longer than that is
  // shortened in its middle, so that both table names keep their ends, and its tip tells it
  // whole.
}

// Font, style and label width may differ from those at construction, so both fittings are repeated
// once the window appears.
void TfmImportProgress::showEvent(QShowEvent* event) {
  TfmDetailProgress::showEvent(event);
  FitTaskColumns();
  ElideStatus();
}

// Also selects the "inserted / updated" form of the figure in laRecordsImported, which changes
// only with the next Refresh.
void TfmImportProgress::SetShowUpdated(bool show) {
  FShowUpdated = show;
  tlTasks->setColumnHidden(colUpdated, !show);
  laRecordsImportedCaption->setText(show ? Q(NamedText("sRecordsInsertedUpdated", "Records inserted/updated"))
                                         : Q(NamedText("sRecordsInserted", "Records inserted")));
}

void TfmImportProgress::SetOperation(const std::string& text) {
  laOperation->setText(Q(text));
}

// Like the three setters after it, stores the value before asking for an unforced refresh. A value
// arriving too early for the screen is therefore not lost: the next refresh that passes shows it.
void TfmImportProgress::SetRecordsProcessed(int64_t value) {
  FRecordsProcessed = value;
  Refresh(false);
}
void TfmImportProgress::SetRecordsInserted(int64_t value) {
  FRecordsInserted = value;
  Refresh(false);
}
void TfmImportProgress::SetRecordsFailed(int64_t value) {
  FRecordsFailed = value;
  Refresh(false);
}
void TfmImportProgress::SetRecordsUpdated(int64_t value) {
  FRecordsUpdated = value;
  Refresh(false);
}

void TfmImportProgress::AdjustHeight() {
  paDetails->setVisible(FShowDetails);
  setFixedSize(kClientWidth, FShowDetails ? kClientHeight : kClientHeightWithoutDetails);
}

std::string TfmImportProgress::RolledBackText() {
  return NamedText("sRolledBack", "Rolled back");
}

// The whole text is kept apart from the label, because a shortened label could not be lengthened
// again when the line gets wider.
void TfmImportProgress::ShowStatus(const QString& text) {
  FStatusText = text;
  ElideStatus();
}

QString TfmImportProgress::StatusText() const {
  return FStatusText;
}

void TfmImportProgress::ElideStatus() {
  // The status line names the running task: shortened in its middle to the line's width.
  const int room = laStatus->contentsRect().width();
  const QString shown = room > 0 ? laStatus->fontMetrics().elidedText(FStatusText, Qt::ElideMiddle, room) : FStatusText;
  laStatus->setText(shown);
  laStatus->setToolTip(shown == FStatusText ? QString() : FStatusText);
}

void TfmImportProgress::resizeEvent(QResizeEvent* event) {
  TfmDetailProgress::resizeEvent(event);
  ElideStatus();
}

// QDialog calls this on Esc. The base version is not called, as it would hide the window in the
// middle of the run; with bStop disabled the key does nothing.
void TfmImportProgress::reject() {
  if (bStop->isEnabled()) bStopClick();
}

// FCanClose is tested again after bStopClick, so a change made during that call counts for this
// same event. Ignoring the event is what keeps the window open.
void TfmImportProgress::closeEvent(QCloseEvent* event) {
  // During the work the window stays and the question is the Stop button's; a window that
  // is stopping already waits for the run's end.
  if (!FCanClose && bStop->isEnabled()) bStopClick();
  if (FCanClose)
    TfmDetailProgress::closeEvent(event);
  else
    event->ignore();
}

// The row cells are the only record of each finished table's figures, so they are read back and
// rewritten. This relies on Refresh writing plain digits, without group separators. The current
// task's row is left out: its counters are still live and join the totals later, through
// AddToRunTotals.
void TfmImportProgress::RunRolledBack() {
  for (int i = 0; i < tlTasks->topLevelItemCount() && i < FCurrentTask; ++i) {
    QTreeWidgetItem* row = tlTasks->topLevelItem(i);
    // Skips steps that copy no table and rows that never received figures.
    if (row->data(0, Qt::UserRole).toInt() == 0 || row->text(colInserted).isEmpty()) continue;
    // With 288 inserted, 10 updated and 2 failed, taken is 298: failed becomes 300 and the other
    // two 0. The hidden Updated column is filled too, so its rows count in any run.
    const int64_t taken = row->text(colInserted).toLongLong() + row->text(colUpdated).toLongLong();
    row->setText(colFailed, QString::number(row->text(colFailed).toLongLong() + taken));
    row->setText(colInserted, "0");
    row->setText(colUpdated, "0");
    // The table's rows are gone again: its row says so, not "Completed".
    if (taken > 0) {
      row->setText(colStatus, Q(RolledBackText()));
      row->setIcon(colStatus, TaskStateIcon(3));
    }
  }
  // The same move for the run's totals; the sum must be taken before the two are zeroed.
  FRunFailed += FRunInserted + FRunUpdated;
  FRunInserted = FRunUpdated = 0;
  Refresh(true);
}

// A last tick of 0 tells Refresh that there is no earlier figure to measure speed from.
// FRecordsKnown and FRecordsTotal are not touched; callers set them according to the event.
void TfmImportProgress::ResetCounters() {
  FLastRefreshTick = 0;
  FRecordsProcessed = FRecordsFailed = FRecordsInserted = FRecordsUpdated = FLastRecordsProcessed = 0;
}

// Call before FRecordsKnown is cleared and before ResetCounters, or the step's rows and its total
// are lost. Once those have run, a further call adds nothing, so code 7 straight after code 15
// does not count a table twice.
void TfmImportProgress::AddToRunTotals() {
  FRunProcessed += FRecordsProcessed;
  FRunInserted += FRecordsInserted;
  FRunUpdated += FRecordsUpdated;
  FRunFailed += FRecordsFailed;
  if (FRecordsKnown && FRecordsTotal > 0) FRunTotal += FRecordsTotal;
}

// The base class may move FCurrentTask, so its old value is saved first; code 15 compares the two.
void TfmImportProgress::ProgressEvent(const TProgressEventRecord& r) {
  const int taskBefore = FCurrentTask;
  TfmDetailProgress::ProgressEvent(r);
  switch (r.Code) {
    case 1:
      FRecordsKnown = false;
      // One reading of the clock serves both ticks, so the run and its first task start at the
      // same moment.
      FStartTick = FTaskStartTick = FClock();
      FRecordsTotal = 0;
      FRunProcessed = FRunInserted = FRunUpdated = FRunFailed = FRunTotal = 0;
      FRunEnded = false;
      pbRecords->setRange(0, 1);
      ResetCounters();
      Refresh(true);
      // The tasks are known now.
      FitTaskColumns();
      break;
    // These codes change no counter here; the forced refresh brings the latest stored values to
    // the screen without waiting out the second.
    case 2:
    case 12:
    case 14:
    case 106:
    case 107:
      Refresh(true);
      break;
    case 7:
      // The step that was running when the run stopped still holds its counters.
      AddToRunTotals();
      FRecordsKnown = false;
      FRecordsTotal = 0;
      ResetCounters();
      // Set before the refresh, which then draws the run's totals and leaves the record figures in
      // the rows alone.
      FRunEnded = true;
      Refresh(true);
      break;
    case 15:
      AddToRunTotals();
      FRecordsKnown = false;
      FTaskStartTick = FClock();
      ResetCounters();
      // Where the task did not advance, a refresh would write the counters just cleared over the
      // figures of the finished row.
      if (FCurrentTask > taskBefore) Refresh(true);
      break;
    case 100:
      FRecordsKnown = true;
      FRecordsTotal = r.Value;
      // QProgressBar works with int, so the count is capped at INT32_MAX; the lower limit of 1
      // keeps an empty table from producing the busy range 0 to 0. FRecordsTotal holds the
      // uncapped count.
      pbRecords->setRange(0, static_cast<int>(std::clamp<int64_t>(r.Value, 1, INT32_MAX)));
      ResetCounters();
      Refresh(true);
      break;
    case 101:
      SetRecordsProcessed(r.Value);
      break;
    case 102:
      SetRecordsInserted(r.Value);
      break;
    case 103:
      SetRecordsFailed(r.Value);
      break;
    case 104:
      SetRecordsUpdated(r.Value);
      break;
    case 105:
      // An event without text clears the operation line.
      SetOperation(r.HasText ? r.Text : std::string());
      break;
    case 108:
      RunRolledBack();
      break;
    default:
      break;
  }
}

// Draws one of three views: the run's totals after its end, the current table's counters once its
// row count is known, or dashes before that. Times, tables, errors, the current row and the
// records bar follow in each case.
void TfmImportProgress::Refresh(bool force) {
  const uint32_t now = FClock();
  // After a refresh at tick 1000, a call at 1990 returns here and one at 2000 passes. The unsigned
  // difference also holds when the tick wraps.
  if (!force && now - FLastRefreshTick <= 999) return;
  if (FRunEnded) {
    // The whole run: its totals, and its speed over the time from its start.
    laRecordsProcessed->setText(QString::number(FRunProcessed));
    laRecordsImported->setText(FShowUpdated ? QString("%1 / %2").arg(FRunInserted).arg(FRunUpdated)
                                            : QString::number(FRunInserted));
    laRecordsFail->setText(QString::number(FRunFailed));
    const uint32_t elapsed = FStartTick == 0 ? 0 : now - FStartTick;
    // Average over the run: 800 rows in 4000 ms give 200. The minimum of 1 ms prevents a division
    // by zero.
    laSpeed->setText(QString::number(FRunProcessed * 1000 / std::max<uint32_t>(elapsed, 1)));
    laRecordsProgress->setText(Q(NamedTextFmt("sProgressCapt", "%d of %d", FRunProcessed, FRunTotal)));
  } else if (FRecordsKnown) {
    laRecordsProcessed->setText(QString::number(FRecordsProcessed));
    laRecordsImported->setText(FShowUpdated ? QString("%1 / %2").arg(FRecordsInserted).arg(FRecordsUpdated)
                                            : QString::number(FRecordsInserted));
    laRecordsFail->setText(QString::number(FRecordsFailed));
    // A first refresh after a reset has no earlier figure to measure the speed against.
    if (FRecordsProcessed != FLastRecordsProcessed && now != FLastRefreshTick && FLastRefreshTick != 0) {
      const int64_t span = now > FLastRefreshTick ? now - FLastRefreshTick : FLastRefreshTick - now;
      // Multiplying first keeps the precision of the integer division: 2000 rows in 1250 ms give
      // 1600.
      laSpeed->setText(QString::number((FRecordsProcessed - FLastRecordsProcessed) * 1000 / span));
    }
    laRecordsProgress->setText(Q(NamedTextFmt("sProgressCapt", "%d of %d", FRecordsProcessed, FRecordsTotal)));
  } else {
    for (QLabel* label : {laRecordsProcessed, laRecordsImported, laRecordsFail, laSpeed, laRecordsProgress})
      label->setText("-");
  }
  laTime->setText(Q(ElapsedTime(FStartTick, now)));
  laTablesProgress->setText(Q(
      NamedTextFmt("sProgressCapt", "%d of %d", static_cast<int64_t>(GetPosition()), static_cast<int64_t>(GetMax()))));
  laTotalErrors->setText(QString::number(FErrorCount + FErrorRowCount));
  // topLevelItem returns null for an index outside the list, so with no current task no row is
  // written.
  if (QTreeWidgetItem* row = tlTasks->topLevelItem(FCurrentTask)) {
    // Record figures belong to the rows that copy a table; the other rows keep empty cells.
    // Once the run has ended the counters hold its totals: the rows keep their own figures.
    if (row->data(0, Qt::UserRole).toInt() != 0 && !FRunEnded) {
      row->setText(colProcessed, QString::number(FRecordsProcessed));
      row->setText(colInserted, QString::number(FRecordsInserted));
      row->setText(colUpdated, QString::number(FRecordsUpdated));
      row->setText(colFailed, QString::number(FRecordsFailed));
      for (int c = colProcessed; c <= colFailed; ++c) row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Unlike the record figures, the execution time is shown for steps that copy no table as well.
    row->setText(colExecution, Q(ElapsedTime(FTaskStartTick, now)));
    row->setTextAlignment(colExecution, Qt::AlignRight | Qt::AlignVCenter);
  }
  if (FRunEnded) {
    // The bar agrees with the run's "n of m".
    pbRecords->setRange(0, static_cast<int>(std::clamp<int64_t>(FRunTotal, 1, INT32_MAX)));
    pbRecords->setValue(static_cast<int>(std::clamp<int64_t>(FRunProcessed, 0, pbRecords->maximum())));
  } else {
    pbRecords->setValue(static_cast<int>(std::clamp<int64_t>(FRecordsProcessed, 0, pbRecords->maximum())));
  }
  // Reached only when something was drawn, so both values describe what is on screen: the tick
  // drives the throttle, and the pair is the base for the next speed.
  FLastRefreshTick = now;
  FLastRecordsProcessed = FRecordsProcessed;
}
