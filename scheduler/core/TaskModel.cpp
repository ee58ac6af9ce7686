/*
 * Gives the task model's records their property tables and copying, and implements the lists that
 * hold tasks and history entries. Each record class publishes one shared table that binds property
 * names to its fields, and its Assign copies from another object after a class check. The task
 * list owns its tasks: Add and SetItem take ownership, Remove and SetItem hand it back, and the
 * lookups only lend a pointer.
 */
#include "TaskModel.h"

namespace {
// Throws before the caller's assignment begins, so a mismatched source leaves the target
// unchanged. An object derived from T passes too.
template <class T>
const T& SameClass(const TPersistent& source, const T& target) {
  const auto* s = dynamic_cast<const T*>(&source);
  if (!s) throw Exception("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
  return *s;
}
}  // namespace

const TPropTable& TTaskAction::Props() {
  using T = TTaskAction;
  // Built on the first call and then shared by all instances, so the pointer Published returns
  // stays valid after the object is gone.
  static const TPropTable t(nullptr, {
                                         Prop::Integer<T>("ToolID", &T::ToolID),
                                         Prop::String<T>("ProjectFile", &T::ProjectFile),
                                         Prop::String<T>("LogFile", &T::LogFile),
                                         Prop::String<T>("AppParams", &T::AppParams),
                                     });
  return t;
}
const TPropTable* TTaskAction::Published() const {
  return &Props();
}
void TTaskAction::Assign(const TPersistent& source) {
  *this = SameClass(source, *this);
}

const TPropTable& TTaskActivity::Props() {
  using T = TTaskActivity;
  static const TPropTable t(nullptr, {
                                         Prop::Boolean<T>("Started", &T::Started),
                                         Prop::Float<T>("RunDate", &T::RunDate),
                                         Prop::Float<T>("NextRunDate", &T::NextRunDate),
                                         Prop::Float<T>("LastRun", &T::LastRun),
                                         Prop::Enum<T>("LastRunResult", TaskResultNames(), &T::LastRunResult),
                                         Prop::String<T>("LastRunMsg", &T::LastRunMsg),
                                         Prop::String<T>("LastRunLog", &T::LastRunLog),
                                     });
  return t;
}
const TPropTable* TTaskActivity::Published() const {
  return &Props();
}
void TTaskActivity::Assign(const TPersistent& source) {
  *this = SameClass(source, *this);
}

const TPropTable& TTaskHistory::Props() {
  using T = TTaskHistory;
  static const TPropTable t(nullptr, {
                                         Prop::Integer<T>("ID", &T::ID),
                                         Prop::Float<T>("StartTime", &T::StartTime),
                                         Prop::Float<T>("FinishTime", &T::FinishTime),
                                         Prop::Enum<T>("ExecResult", TaskResultNames(), &T::ExecResult),
                                         Prop::String<T>("ResultMsg", &T::ResultMsg),
                                     });
  return t;
}
const TPropTable* TTaskHistory::Published() const {
  return &Props();
}
void TTaskHistory::Assign(const TPersistent& source) {
  *this = SameClass(source, *this);
}

// The schedule is shared so that a scheduler holding it can outlive this task.
TTask::TTask() : Schedule(std::make_shared<TSchedulerTask>()) {}

// Names are not checked for duplicates. The reference is to the task itself, so it survives growth
// of the list.
TTask& TTaskCollection::Add(std::unique_ptr<TTask> task) {
  if (!task) throw Exception("TTaskCollection.Add: no task");
  FItems.push_back(std::move(task));
  return *FItems.back();
}

// Matches by address, not by name: an equal copy is not found and yields null. Later tasks move
// down one index, and dropping the result destroys the task.
std::unique_ptr<TTask> TTaskCollection::Remove(const TTask& task) {
  for (auto it = FItems.begin(); it != FItems.end(); ++it)
    if (it->get() == &task) {
      auto out = std::move(*it);
      FItems.erase(it);
      return out;
    }
  return nullptr;
}

// Returns the task that was replaced. A negative index turns into a huge size_t, so at() throws
// for it as for one past the end.
std::unique_ptr<TTask> TTaskCollection::SetItem(int index, std::unique_ptr<TTask> task) {
  if (!task) throw Exception("TTaskCollection.SetItem: no task");
  auto& slot = FItems.at(size_t(index));
  std::swap(slot, task);
  return task;
}

TTask* TTaskCollection::FindByName(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : FItems[size_t(i)].get();
}

// Compares exactly, case included; among equal names the lowest index wins.
int TTaskCollection::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name() == name) return int(i);
  return -1;
}

TTaskHistory& TTaskHistoryCollection::Add() {
  return FItems.emplace_back();
}
