#pragma once
// TfmDetailProgress: the progress window with a row per task of the operation (its state
// picture and status text), and the Errors page that lists the error and message texts the
// work reports, behind the Details button. The wizard's catalogue refresh drives one.
// UI thread only.
#include "ProgressF.h"

class QMenu;
class QTabWidget;
class QTreeWidget;

class TfmDetailProgress : public TfmProgress {
  Q_OBJECT
 public:
  explicit TfmDetailProgress(QWidget* parent = nullptr);

  QPushButton* bDetails;
  QWidget* paDetails;
  QTabWidget* pcDetails;
  QWidget *tsTasks, *tsErrors;
  QTreeWidget *tlTasks, *tlErrors;
  QMenu* pmErrors;
  QAction *bCopyAllErrors, *bCopySelectedErrors;

  // Appends a task row ("Not run"); all rows come before code 1.
  void AddTask(const std::string& name, int tag);
  // The Errors page (true) or the Tasks page (false) in front.
  void ShowPage(bool errors);
  void SetShowDetails(bool show);
  bool ShowDetails() const { return FShowDetails; }
  int CurrentTask() const { return FCurrentTask; }
  int ErrorRowCount() const { return FErrorRowCount; }
  int MessageRowCount() const { return FMessageRowCount; }
  // The status text of a task state.
  static std::string TaskStateText(int state);

 protected:
  void ProgressEvent(const TProgressEventRecord& record) override;
  virtual void AdjustHeight();
  void SetCurrentTask(int index);
  void SetTaskState(int state);
  void AddErrorRow(const std::string& text, int image);

  int FCurrentTask = 0;
  int FTaskState = 0;
  bool FShowDetails = false;
  int FErrorRowCount = 0;
  int FMessageRowCount = 0;
};

// The pictures of the task states and the error rows (0 not run ... 6 message).
const QIcon& TaskStateIcon(int index);
