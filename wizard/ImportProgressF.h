#pragma once
// TfmImportProgress: the progress window of the migration run. Over the task rows of its
// base it shows the record counters of the table being copied (processed, inserted or
// inserted/updated, failed), the run's elapsed time, the transfer speed, the total of
// errors, the records and tables bars, and per task row its record figures and execution
// time. The counters are stored at once but reach the screen at most once a second
// (forced refreshes excepted). When the run has ended (code 7) the counters show the
// run's totals over every table and its average speed. Code 108 (the run's destination
// transaction was rolled back) counts the inserted and updated rows of the tables done as
// failed, and their rows say "Rolled back". The window keeps its size; long task names are
// shortened inside it. The title bar's close asks during the work as Stop does, and closes the finished
// window as Close does. UI thread only.
#include <cstdint>
#include <functional>
#include <utility>

#include "DetailedProgressF.h"

class QGroupBox;

class TfmImportProgress : public TfmDetailProgress {
  Q_OBJECT
 public:
  explicit TfmImportProgress(QWidget* parent = nullptr);

  QLabel *laStatusCaption, *laOperationCaption, *laOperation;
  QGroupBox *gbRecords, *gbTime;
  QLabel *laRecordsProcessedCaption, *laRecordsProcessed, *laRecordsImportedCaption, *laRecordsImported,
      *laRecordsFailCaption, *laRecordsFail;
  QLabel *laTimeCaption, *laTime, *laSpeedCaption, *laSpeed, *laTotalErrorsCaption, *laTotalErrors;
  QLabel *laRecordsProgressCaption, *laRecordsProgress, *laTablesProgressCaption, *laTablesProgress;
  QProgressBar* pbRecords;

  // Columns of the task list.
  enum { colNumber, colName, colStatus, colProcessed, colUpdated, colInserted, colFailed, colExecution };

  // The Updated column and the "Records inserted/updated" caption (data-only runs).
  void SetShowUpdated(bool show);
  void SetOperation(const std::string& text);
  void SetRecordsProcessed(int64_t value);
  void SetRecordsInserted(int64_t value);
  void SetRecordsFailed(int64_t value);
  void SetRecordsUpdated(int64_t value);
  // The stored counters (the labels show them at most once a second).
  int64_t RecordsProcessed() const { return FRecordsProcessed; }
  int64_t RecordsTotal() const { return FRecordsTotal; }

  // The millisecond tick the window measures times and speeds with; TickCount unless a
  // caller hands it another (tests hand it one they move themselves).
  using TClock = std::function<uint32_t()>;
  void SetClock(TClock clock) { FClock = clock ? std::move(clock) : TClock(&TickCount); }

  // The window's size, with and without the details: fixed, whatever it shows.
  static constexpr int kClientWidth = 680, kClientHeight = 561, kClientHeightWithoutDetails = 319;
  // The task list's columns fitted to what they show: the status and figure columns as wide
  // as their texts, the name column the rest (a longer name is shortened in its middle).
  // Runs when the run starts and when the window is shown.
  void FitTaskColumns();
  // The status line's whole text (the line shows it shortened where it is longer).
  QString StatusText() const;
  // The status of a table's row whose rows a rollback of the run took back.
  static std::string RolledBackText();

  // "hh:mm:ss" of the milliseconds from start to end; "00:00:00" when start is 0.
  static std::string ElapsedTime(uint32_t start, uint32_t end);
  // The millisecond tick the window counts with (never 0 in practice).
  static uint32_t TickCount();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void ShowStatus(const QString& text) override;
  void ElideStatus();
  void ProgressEvent(const TProgressEventRecord& record) override;
  void AdjustHeight() override;
  // Esc is the Stop button: during the work it asks to stop, afterwards it closes.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  // The rows of the tables done and the run's totals after a rollback of the whole run.
  void RunRolledBack();
  // The counters to the screen; unless forced, at most once per 1000 ms.
  void Refresh(bool force);
  void ResetCounters();
  // The counters of the table just done join the run's totals.
  void AddToRunTotals();

  TClock FClock = &TickCount;
  bool FRecordsKnown = false;
  uint32_t FLastRefreshTick = 0, FStartTick = 0, FTaskStartTick = 0;
  int64_t FRecordsProcessed = 0, FRecordsFailed = 0, FRecordsInserted = 0, FRecordsUpdated = 0, FRecordsTotal = 0,
          FLastRecordsProcessed = 0;
  bool FShowUpdated = false;
  // The run's totals over the tables done so far, and whether the run has ended.
  int64_t FRunProcessed = 0, FRunInserted = 0, FRunUpdated = 0, FRunFailed = 0, FRunTotal = 0;
  bool FRunEnded = false;
  QString FStatusText;
};
