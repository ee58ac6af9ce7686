#pragma once
// The rest of the task model around the timetable: the action a task runs (which product
// runs which saved project), its run state, the history record of a finished run, and TTask,
// which binds action, timetable and run state inside the service. The agent shares every
// class here but TTask and TTaskCollection. Value objects, one thread at a time; a TTask's
// timetable is shared with the scheduler, whose lock guards it once it is scheduled.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Persistent.h"
#include "SchedulerTask.h"

// Which product runs which saved project. AppParams is stored and transferred, not used.
class TTaskAction : public TPersistent {
 public:
  std::string ClassName() const override { return "TTaskAction"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  void Assign(const TPersistent& source) override;

  int32_t ToolID = 0;  // product identifier
  std::string ProjectFile;
  std::string LogFile;
  std::string AppParams;
};

// The run state of a task: a run in progress, and the outcome of the last finished one.
class TTaskActivity : public TPersistent {
 public:
  std::string ClassName() const override { return "TTaskActivity"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  void Assign(const TPersistent& source) override;

  bool Started = false;
  TDateTime RunDate = kEmptyDate;      // start of the current or last run
  TDateTime NextRunDate = kEmptyDate;  // copy of the timetable's, refreshed when asked for
  TDateTime LastRun = kEmptyDate;      // start of the last finished run
  TTaskResult LastRunResult = TTaskResult::trNone;
  std::string LastRunMsg;
  std::string LastRunLog;
};

// One finished run as the history table keeps it.
class TTaskHistory : public TPersistent {
 public:
  std::string ClassName() const override { return "TTaskHistory"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  // Copies all five fields; any other class raises.
  void Assign(const TPersistent& source) override;

  int32_t ID = 0;  // row id in the history table
  TDateTime StartTime = 0;
  TDateTime FinishTime = 0;
  TTaskResult ExecResult = TTaskResult::trNone;
  std::string ResultMsg;
};

// A task of the service: its action, its timetable and its run state, all made with their
// defaults. The timetable is shared with the scheduler while the task is scheduled.
class TTask {
 public:
  TTask();
  TTask(const TTask&) = delete;
  TTask& operator=(const TTask&) = delete;

  const std::string& Name() const { return Schedule->Name; }

  TTaskAction Action;
  std::shared_ptr<TSchedulerTask> Schedule;
  TTaskActivity Activity;
};

// The tasks in order; the collection owns them. Names are compared exactly.
class TTaskCollection {
 public:
  TTask& Add(std::unique_ptr<TTask> task);
  // Takes the task out of the list and hands it back; none when it is not in the list.
  std::unique_ptr<TTask> Remove(const TTask& task);
  // Puts the task at the index and hands back the one that was there.
  std::unique_ptr<TTask> SetItem(int index, std::unique_ptr<TTask> task);
  TTask* FindByName(const std::string& name) const;
  int IndexOfName(const std::string& name) const;
  int Count() const { return int(FItems.size()); }
  TTask& Items(int index) const { return *FItems.at(size_t(index)); }

 private:
  std::vector<std::unique_ptr<TTask>> FItems;
};

// History records in order; the collection owns them.
class TTaskHistoryCollection {
 public:
  TTaskHistory& Add();
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  const TTaskHistory& Items(int index) const { return FItems.at(size_t(index)); }
  TTaskHistory& Items(int index) { return FItems.at(size_t(index)); }
  void Swap(TTaskHistoryCollection& other) noexcept { FItems.swap(other.FItems); }

 private:
  std::vector<TTaskHistory> FItems;
};
