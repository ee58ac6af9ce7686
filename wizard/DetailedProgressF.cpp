/*
 * Extends the progress window with a details pane that folds away and holds a task list and a list
 * of errors and messages. Tasks are added first; from then on ProgressEvent drives everything,
 * passing each event to the base class and then turning its code into a task state, a list row or
 * a move to the next task. FCurrentTask is the zero-based row that state changes apply to, and its
 * number plus one labels the error rows. Task states and icon indexes are two different
 * numberings, joined by StateImage.
 */
#include "DetailedProgressF.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "TextFunx.h"

namespace {

// Draws a 16 x 16 icon: a disc with a darker rim, centred on (8, 8), and on request a white cross
// around the same centre.
QIcon Dot(const QColor& colour, bool cross = false) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(140));
  p.setBrush(colour);
  p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  if (cross) {
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  }
  return QIcon(pixmap);
}

}  // namespace

// The icons are made on the first call, not at program start, because a QPixmap needs the running
// application object. An index outside the list gives an empty icon, which callers use to clear
// one.
const QIcon& TaskStateIcon(int index) {
  static const std::vector<QIcon> icons = {
      Dot(QColor(0xc8, 0xc8, 0xc8)),        // 0 not run
      Dot(QColor(0x35, 0x7e, 0xb8)),        // 1 executing
      Dot(QColor(0x3c, 0xa0, 0x3c)),        // 2 completed
      Dot(QColor(0xc0, 0x30, 0x30), true),  // 3 failed, stopping, aborted
      Dot(QColor(0xe0, 0x90, 0x20)),        // 4 error occurred
      Dot(QColor(0xc0, 0x30, 0x30), true),  // 5 error row
      Dot(QColor(0x40, 0x80, 0xc0)),        // 6 message row
  };
  static const QIcon none;
  return index >= 0 && index < static_cast<int>(icons.size()) ? icons[index] : none;
}

// A row not yet run has no state number; AddTask writes its text directly. Unknown states give an
// empty text.
std::string TfmDetailProgress::TaskStateText(int state) {
  switch (state) {
    case 0:
      return NamedText("sExecuting", "Executing");
    case 1:
      return NamedText("sCompleted", "Completed");
    case 2:
      return NamedText("sFailed", "Failed");
    case 3:
      return NamedText("sStopping", "Stopping...");
    case 4:
      return NamedText("sAborted", "Aborted");
    case 5:
      return NamedText("sErrorOccurred", "Error occurred");
    default:
      return {};
  }
}

namespace {
// Translates a state into an icon index. Failed, stopping and aborted (2, 3, 4) share icon 3, and
// state 5 maps to 4. Any other state gives -1, which TaskStateIcon answers with the empty icon.
int StateImage(int state) {
  static const int images[] = {1, 2, 3, 3, 3, 4};
  return state >= 0 && state <= 5 ? images[state] : -1;
}
}  // namespace

TfmDetailProgress::TfmDetailProgress(QWidget* parent) : TfmProgress(parent) {
  setObjectName("fmDetailProgress");
  bDetails = new QPushButton("&Details >>", FButtonRow);
  bDetails->setObjectName("bDetails");
  // Relies on the base constructor having built the button row with a QHBoxLayout; the cast is not
  // checked. Index 1 makes this the row's second entry.
  static_cast<QHBoxLayout*>(FButtonRow->layout())->insertWidget(1, bDetails);
  paDetails = new QWidget(this);
  paDetails->setObjectName("paDetails");
  auto* details = new QVBoxLayout(paDetails);
  details->setContentsMargins(8, 0, 8, 8);
  pcDetails = new QTabWidget(paDetails);
  pcDetails->setObjectName("pcDetails");
  tsTasks = new QWidget;
  tsErrors = new QWidget;
  auto* tasks = new QVBoxLayout(tsTasks);
  tasks->setContentsMargins(0, 0, 0, 0);
  tlTasks = new QTreeWidget(tsTasks);
  tlTasks->setObjectName("tlTasks");
  tlTasks->setHeaderLabels({"Task", "Task Name", "Status"});
  tlTasks->setRootIsDecorated(false);
  tlTasks->setColumnWidth(0, 48);
  tlTasks->setColumnWidth(1, 300);
  tlTasks->header()->setStretchLastSection(true);
  tasks->addWidget(tlTasks);
  auto* errors = new QVBoxLayout(tsErrors);
  errors->setContentsMargins(0, 0, 0, 0);
  tlErrors = new QTreeWidget(tsErrors);
  tlErrors->setObjectName("tlErrors");
  tlErrors->setHeaderLabels({"Task", "Error Message"});
  tlErrors->setRootIsDecorated(false);
  tlErrors->setColumnWidth(0, 48);
  tlErrors->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlErrors->setWordWrap(true);
  // Without this policy the list would not emit customContextMenuRequested and the menu below
  // would never open.
  tlErrors->setContextMenuPolicy(Qt::CustomContextMenu);
  errors->addWidget(tlErrors);
  pcDetails->addTab(tsTasks, "Tasks");
  pcDetails->addTab(tsErrors, "Errors");
  details->addWidget(pcDetails);
  FLayout->addWidget(paDetails);

  pmErrors = new QMenu(this);
  pmErrors->setObjectName("pmErrors");
  bCopyAllErrors = pmErrors->addAction("Copy All Messages to Clipboard");
  bCopySelectedErrors = pmErrors->addAction("Copy Selected Message(s) to Clipboard");
  // Copies rows as task number, tab and message, one row per line in list order. The lambda is
  // local, so the two connections below take it by value; it holds only the window's pointer.
  auto copy = [this](bool all) {
    QStringList lines;
    for (int i = 0; i < tlErrors->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = tlErrors->topLevelItem(i);
      if (all || row->isSelected()) lines << row->text(0) + "\t" + row->text(1);
    }
    QApplication::clipboard()->setText(lines.join("\n"));
  };
  connect(bCopyAllErrors, &QAction::triggered, this, [copy] { copy(true); });
  connect(bCopySelectedErrors, &QAction::triggered, this, [copy] { copy(false); });
  // Refreshed on each opening, since rows and selection change between two uses of the menu.
  connect(pmErrors, &QMenu::aboutToShow, this, [this] {
    bCopyAllErrors->setEnabled(tlErrors->topLevelItemCount() > 0);
    bCopySelectedErrors->setEnabled(!tlErrors->selectedItems().isEmpty());
  });
  connect(tlErrors, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmErrors->popup(tlErrors->viewport()->mapToGlobal(at)); });
  connect(bDetails, &QPushButton::clicked, this, [this] { SetShowDetails(!FShowDetails); });
  // Comes after the widgets are built, because it touches the pane and the button and sets the
  // window's height.
  SetShowDetails(false);
  pcDetails->setCurrentIndex(0);
}

void TfmDetailProgress::AddTask(const std::string& name, int tag) {
  auto* row = new QTreeWidgetItem(tlTasks);
  // Creating the item with the tree as parent has already added it, so the count includes this row
  // and numbering starts at 1.
  row->setText(0, QString::number(tlTasks->topLevelItemCount()));
  row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  row->setText(1, QString::fromStdString(name));
  row->setToolTip(1, QString::fromStdString(name));
  row->setText(2, QString::fromStdString(NamedText("sNotRun", "Not run")));
  row->setTextAlignment(2, Qt::AlignCenter);
  row->setIcon(2, TaskStateIcon(0));
  row->setData(0, Qt::UserRole, tag);
}

void TfmDetailProgress::ShowPage(bool errors) {
  pcDetails->setCurrentIndex(errors ? 1 : 0);
}

void TfmDetailProgress::SetShowDetails(bool show) {
  FShowDetails = show;
  paDetails->setVisible(show);
  bDetails->setText(show ? QString::fromStdString(NamedText("sDetailsOff", "<< &Details"))
                         : QString::fromStdString(NamedText("sDetailsOn", "&Details >>")));
  AdjustHeight();
}

// Only the height changes. With a base of 120 the window becomes 370 high with details and 117
// without.
void TfmDetailProgress::AdjustHeight() {
  const int base = paProgress->sizeHint().height();
  resize(width(), FShowDetails ? base + 250 : base - 3);
}

void TfmDetailProgress::SetCurrentTask(int index) {
  // Past the last row nothing changes: after the final task FCurrentTask stays on it, and later
  // errors are still listed under its number.
  if (index >= tlTasks->topLevelItemCount()) return;
  FCurrentTask = index;
  tlTasks->setCurrentItem(tlTasks->topLevelItem(index));
  SetTaskState(0);
}

void TfmDetailProgress::SetTaskState(int state) {
  FTaskState = state;
  QTreeWidgetItem* row = tlTasks->topLevelItem(FCurrentTask);
  // Without a current row, as when no task was added, the state is still remembered but nothing is
  // shown.
  if (!row) return;
  row->setIcon(2, TaskStateIcon(StateImage(state)));
  row->setText(2, QString::fromStdString(TaskStateText(state)));
  // The starting task's name replaces the "Completed" of the one before; after the last task
  // "Completed" stays.
  if (state == 0) ProgressText(3, row->text(1).toStdString());
  if (state == 1) ProgressText(3, "Completed");
}

void TfmDetailProgress::AddErrorRow(const std::string& text, int image) {
  auto* row = new QTreeWidgetItem(tlErrors);
  row->setText(0, QString::number(FCurrentTask + 1));
  row->setText(1, QString::fromStdString(text));
  row->setIcon(0, TaskStateIcon(image));
  tlErrors->scrollToItem(row);
  // A new row opens a closed pane, even one the user has just folded away.
  if (!FShowDetails) SetShowDetails(true);
}

void TfmDetailProgress::ProgressEvent(const TProgressEventRecord& r) {
  // The window was stopping before the base handler finishes it (code 7).
  const bool wasStopping = Stopping();
  // The base class goes first, so FErrorCount is read below only after it has seen the event.
  TfmProgress::ProgressEvent(r);
  switch (r.Code) {
    case 1:
      FErrorRowCount = 0;
      FMessageRowCount = 0;
      SetCurrentTask(0);
      break;
    case 6:
      SetTaskState(3);
      break;
    case 7:
      // The same code also ends a run that was not being stopped; then the task keeps the state it
      // had.
      if (wasStopping) SetTaskState(4);
      break;
    case 12:
      SetTaskState(2);
      AddErrorRow(r.Text, 5);
      // Switches to the errors only at the first one, so a user who goes back to the tasks is not
      // pulled away by each further error.
      if (FErrorCount == 1) ShowPage(true);
      break;
    case 14:
      // Value 6 has no text or icon, so it blanks the row through SetTaskState and is remembered
      // as the state. Larger values blank the row but leave FTaskState alone.
      if (r.Value <= 6) {
        SetTaskState(static_cast<int>(r.Value));
      } else if (QTreeWidgetItem* row = tlTasks->topLevelItem(FCurrentTask)) {
        row->setIcon(2, QIcon());
        row->setText(2, QString());
      }
      break;
    case 15:
      // The state must be set before moving on, as it applies to the current row. Value 1 on the
      // first task marks row 0 completed and then row 1 executing. From 7 up the finished row
      // keeps what it shows.
      if (r.Value < 7) SetTaskState(static_cast<int>(r.Value));
      SetCurrentTask(FCurrentTask + 1);
      break;
    case 16:
      ++FErrorRowCount;
      SetTaskState(5);
      AddErrorRow(r.Text, 5);
      if (FErrorRowCount == 1) ShowPage(true);
      break;
    case 17:
      // A message leaves the task's state alone. It has its own counter, so the first message
      // brings up the page even when errors came before it.
      ++FMessageRowCount;
      AddErrorRow(r.Text, 6);
      if (FMessageRowCount == 1) ShowPage(true);
      break;
    default:
      break;
  }
}
