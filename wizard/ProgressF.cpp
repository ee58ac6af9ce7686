/*
 * Turns numbered progress events into the state of a small window: bar, status line and a button
 * that serves as Stop and later as Close. Direct calls and posted events both end in
 * ProgressEvent, which alone changes FState, so the window follows the work rather than leading
 * it. A press of Stop asks OnStop, posts code 6 and lets it be handled; the work then sees
 * Stopping(). FCanClose guards closing and is set when the finished window is dismissed or code 8
 * arrives.
 */
#include "ProgressF.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogService.h"
#include "TextFunx.h"

// Registered once, at the first call, and the same number is used from then on. The hint is 1000 +
// 0x600 = 2536; Qt gives another free number if that one is taken.
QEvent::Type TProgressEvent::EventType() {
  static const QEvent::Type type =
      static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_PROGRESS_EVENT));
  return type;
}

TfmProgress::TfmProgress(QWidget* parent) : QDialog(parent) {
  setObjectName("fmProgress");
  setWindowTitle("Progress");
  // Only the title bar is asked for, without a close button in it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  paProgress = new QWidget(this);
  paProgress->setObjectName("paProgress");
  auto* inner = new QVBoxLayout(paProgress);
  inner->setContentsMargins(12, 8, 12, 8);
  laStatus = new QLabel(paProgress);
  laStatus->setObjectName("laStatus");
  laStatus->setAlignment(Qt::AlignCenter);
  laStatus->setWordWrap(true);
  // Room for two lines from the start, so that a status text that wraps once does not move the bar
  // and the button.
  laStatus->setMinimumHeight(2 * laStatus->fontMetrics().height());
  ProgressBar = new QProgressBar(paProgress);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setTextVisible(false);
  FButtonRow = new QWidget(paProgress);
  auto* buttons = new QHBoxLayout(FButtonRow);
  buttons->setContentsMargins(0, 4, 0, 0);
  bStop = new QPushButton("&Stop", FButtonRow);
  bStop->setObjectName("bStop");
  buttons->addStretch(1);
  buttons->addWidget(bStop);
  inner->addWidget(laStatus);
  inner->addWidget(ProgressBar);
  inner->addWidget(FButtonRow);
  FLayout->addWidget(paProgress);
  connect(bStop, &QPushButton::clicked, this, &TfmProgress::bStopClick);
  resize(500, 110);
}

TfmProgress::~TfmProgress() {
  FCanClose = true;
}

double TfmProgress::GetMax() const {
  return ProgressBar->maximum();
}
double TfmProgress::GetPosition() const {
  return ProgressBar->value();
}
void TfmProgress::SetMax(double value) {
  ProgressBar->setMaximum(static_cast<int>(value));
}
void TfmProgress::SetMin(double value) {
  ProgressBar->setMinimum(static_cast<int>(value));
}
// The fraction is cut off: 2.9 becomes 2. QProgressBar ignores a value outside its range, so the
// maximum has to be set first.
void TfmProgress::SetPosition(double value) {
  ProgressBar->setValue(static_cast<int>(value));
}

void TfmProgress::Progress(int code, int64_t value) {
  TProgressEventRecord record;
  record.Code = code;
  record.Value = value;
  ProgressEvent(record);
}

// HasText is set even for an empty text, which therefore clears the status line, while an event
// without text leaves it as it is.
void TfmProgress::ProgressText(int code, const std::string& text) {
  TProgressEventRecord record;
  record.Code = code;
  record.Text = text;
  record.HasText = true;
  ProgressEvent(record);
}

void TfmProgress::ProgressNoText(int code) {
  Progress(code, 0);
}

void TfmProgress::PostProgress(int code, int64_t value) {
  TProgressEventRecord record;
  record.Code = code;
  record.Value = value;
  // The event queue takes ownership of the event and deletes it after delivery, so it has to be
  // created with new.
  QCoreApplication::postEvent(this, new TProgressEvent(record));
}

void TfmProgress::SetStatusText(const std::string& text) {
  // Only the pair CR LF ends the first line: "Failed\r\nDetails" shows "Failed", but a lone line
  // feed does not cut the text.
  const size_t end = text.find("\r\n");
  const std::string first = end == std::string::npos ? text : text.substr(0, end);
  ShowStatus(QString::fromStdString(first));
}

void TfmProgress::ShowStatus(const QString& text) {
  laStatus->setText(text);
}

void TfmProgress::CentreOnOwner() {
  if (!isVisible() || isMaximized() || isFullScreen()) return;
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QRect area;
  if (owner && owner->isVisible() && !owner->isMinimized())
    area = owner->frameGeometry();
  else if (const QScreen* shown = screen())
    area = shown->availableGeometry();
  else
    return;
  // The frame's size where the window system tells it, else the client's.
  const QRect frame = frameGeometry();
  // For an owner at 0,0 of 1000 x 800 the centre is 499,399, and a frame of 500 x 110 goes to
  // 249,344.
  QPoint at = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
  if (const QScreen* shown = screen()) {
    // Whole on the screen, title bar first.
    const QRect screenArea = shown->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: on a screen 1920 wide a frame of 500
    // gets at most 1919 - 500 + 1 = 1420. The inner max keeps the upper bound from falling below
    // the lower one, which std::clamp does not allow; a frame wider than the screen then starts at
    // its left edge.
    at.setX(std::clamp(at.x(), screenArea.left(), std::max(screenArea.left(), screenArea.right() - frame.width() + 1)));
    at.setY(std::clamp(at.y(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() - frame.height() + 1)));
  }
  move(at);
  // The position is read back after the move, because resizeEvent compares it with pos() to see
  // whether the user has moved the window.
  FPlacedAt = pos();
  // Placed by the program, not by the user.
  setAttribute(Qt::WA_Moved, false);
}

void TfmProgress::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example on restoring a minimized window,
  // and must not move it. A show by the program forgets the old place and centres again.
  if (!e->spontaneous()) {
    FPlacedAt.reset();
    CentreOnOwner();
  }
}

void TfmProgress::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (FPlacedAt && *FPlacedAt == pos()) CentreOnOwner();
}

// Code 1 starts a run and 7 or 9 finishes it; the others report in between, except 8, which closes
// the window.
void TfmProgress::ProgressEvent(const TProgressEventRecord& r) {
  switch (r.Code) {
    case 1:
      SetMin(0);
      // A value of 0 makes the range 0 to 0, which QProgressBar shows as a busy indicator.
      SetMax(static_cast<double>(r.Value));
      SetPosition(0);
      ShowStatus(QString());
      FState = 0;
      FErrorCount = 0;
      bStop->setText("&Stop");
      bStop->setEnabled(true);
      if (!isVisible()) show();
      break;
    case 2:
      // A negative value means one step further: at position 4, a value of -1 gives 5.
      SetPosition(r.Value < 0 ? GetPosition() + 1 : static_cast<double>(r.Value));
      break;
    case 3:
    case 13:
      if (r.HasText) SetStatusText(r.Text);
      break;
    case 6:
      bStop->setText(QString::fromStdString(NamedText("sStopping", "Stopping...")));
      bStop->setEnabled(false);
      // From here Stopping() is true. The button stays disabled until a finishing event or a new
      // start enables it.
      FState = 1;
      break;
    case 7: {
      bStop->setText(QString::fromStdString(NamedText("sClose", "Close")));
      std::string text;
      if (r.HasText)
        text = r.Text;
      else if (FState != 1)
        text = FErrorCount > 0 ? NamedTextFmt("sCompletedWithErrorsFmt", "Completed with %d error(s)", FErrorCount)
                               : NamedText("sCompletedSuccessfully", "Process completed successfully!");
      else
        text = FErrorCount > 0 ? NamedTextFmt("sInterruptedWithErrorFmt",
                                              "Interrupted. %d error(s) occurred during the process!", FErrorCount)
                               : NamedText("sInterrupted", "Interrupted by the user!");
      ShowStatus(QString::fromStdString(text));
      bStop->setEnabled(true);
      FState = 3;
      break;
    }
    case 8:
      FCanClose = true;
      done(QDialog::Accepted);
      break;
    case 9:
      bStop->setEnabled(true);
      bStop->setText(QString::fromStdString(NamedText("sClose", "Close")));
      ShowStatus(QString::fromStdString(NamedText("sErrorOccurredInProcess", "Error occurred during the process!")));
      FState = 3;
      break;
    case 11:
      SetMax(static_cast<double>(r.Value));
      break;
    case 12:
      if (r.HasText) SetStatusText(r.Text);
      // Counted even when the event brings no text.
      ++FErrorCount;
      break;
    default:
      break;
  }
}

bool TfmProgress::event(QEvent* e) {
  if (e->type() == TProgressEvent::EventType()) {
    // The cast relies on the registered type number being used for TProgressEvent only.
    ProgressEvent(static_cast<TProgressEvent*>(e)->Record);
    return true;
  }
  return QDialog::event(e);
}

void TfmProgress::bStopClick() {
  if (FState == 3) {
    FCanClose = true;
    done(QDialog::Accepted);
    return;
  }
  // Without a handler the stop is allowed.
  bool canStop = true;
  if (OnStop) OnStop(this, canStop);
  // The work may have finished while the handler asked the user.
  if (canStop && FState != 3) {
    // Code 6 goes through the queue, and processEvents has it handled before the click returns.
    // Other waiting events run here too, so the work's callers must cope with re-entry.
    PostProgress(6);
    QApplication::processEvents();
  }
}

void TfmProgress::closeEvent(QCloseEvent* e) {
  if (FCanClose)
    e->accept();
  else
    e->ignore();
}

// QDialog::reject is not called, so Esc during the work has no effect, and on a finished window
// the result is Accepted.
void TfmProgress::reject() {
  // Esc closes only the finished window, as its Close button does.
  if (FState == 3) bStopClick();
}

// To be called once the work has finished. FCanClose already true means the window was dismissed
// earlier, and running it again would bring it back.
void TfmProgress::WaitForClose() {
  if (FCanClose) return;
  DialogService().Exec(*this);
}
