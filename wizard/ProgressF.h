#pragma once
// TfmProgress: the window of a long operation that runs in the user interface thread: a
// status line, a progress bar and the Stop button, which becomes Close when the work has
// finished. It is driven by progress events (the engine's progress codes, see
// ProgressEvent); it never starts or stops the work itself: a stop request goes to OnStop,
// and the work asks Stopping() between its steps. The window cannot be closed before the
// work has finished. TfmDetailProgress (DetailedProgressF.h) adds task rows and an error
// list. UI thread only.
#include <QDialog>
#include <QEvent>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// Window message 0x600 and its record: the code, a number and, for text codes, the text.
inline constexpr int WM_PROGRESS_EVENT = 0x600;
struct TProgressEventRecord {
  int Code = 0;
  int64_t Value = 0;
  std::string Text;
  bool HasText = false;
};

class TProgressEvent : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit TProgressEvent(TProgressEventRecord record) : QEvent(EventType()), Record(std::move(record)) {}
  TProgressEventRecord Record;
};

class TfmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfmProgress(QWidget* parent = nullptr);
  ~TfmProgress() override;

  QWidget* paProgress;
  QLabel* laStatus;
  QProgressBar* ProgressBar;
  QPushButton* bStop;

  // Called when the user presses Stop during the work; CanStop false refuses it.
  std::function<void(TfmProgress* sender, bool& canStop)> OnStop;

  // One event, handled at once (codes that a window does not know are ignored).
  void Progress(int code, int64_t value = 0);
  void ProgressText(int code, const std::string& text);
  void ProgressNoText(int code);  // a text code without text (nil)
  // The same event posted to the window, handled when the messages are processed.
  void PostProgress(int code, int64_t value = 0);

  bool Stopping() const { return FState == 1; }
  bool Finished() const { return FState == 3; }
  int ErrorCount() const { return FErrorCount; }
  double GetMax() const;
  double GetPosition() const;
  void SetMax(double value);
  void SetMin(double value);
  virtual void SetPosition(double value);
  // Lets the user close the finished window: the window is run modally (through the dialog
  // service) until its Close button, or returns at once when it was closed already.
  void WaitForClose();

 protected:
  virtual void ProgressEvent(const TProgressEventRecord& record);
  // The status line: the first line of the text (SetStatusText), or a text as it stands.
  void SetStatusText(const std::string& text);
  virtual void ShowStatus(const QString& text);
  // Over the middle of the owner's window (of the screen without one), unless the user has
  // moved the window; again after the window changed its size.
  void CentreOnOwner();
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void bStopClick();

  QVBoxLayout* FLayout;
  QWidget* FButtonRow;
  bool FCanClose = false;
  // Where CentreOnOwner put the window; a window found elsewhere was moved by the user.
  std::optional<QPoint> FPlacedAt;
  int FErrorCount = 0;
  uint8_t FState = 3;  // 0 running, 1 stopping, 3 finished
};
