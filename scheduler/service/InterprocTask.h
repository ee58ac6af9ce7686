#pragma once
// The transfer records of the scheduler's automation interface: a task (action and
// timetable), a task's run state and one history record, each as one complete XML document
// of the property storage ("Root" holding the record's property element). Lists are the
// records' texts, each followed by the separator of the characters 1, 2 and 3. The texts
// are UTF-8 throughout. Shared by the service and the agent; plain objects, one thread at a
// time.
#include <memory>
#include <string>
#include <vector>

#include "TaskModel.h"
#include "XMLStorage.h"

// The separator behind every record of a list text.
inline constexpr const char* kXmlRecordSeparator = "\x01\x02\x03";

class TInterprocTask : public TXMLStorage {
 public:
  // A new action and timetable with their defaults (the timetable's taken from now).
  TInterprocTask();
  // Copies of both.
  TInterprocTask(const TSchedulerTask& schedule, const TTaskAction& action);
  std::string ClassName() const override { return "TInterprocTask"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  // Copies action and timetable of another TInterprocTask.
  void Assign(const TPersistent& source) override;

  TTaskAction Action;
  TSchedulerTask Schedule;

  // Set: a number, date, choice or switch whose text cannot be read raises an Exception
  // naming its element, instead of keeping the property's value.
  bool Strict = false;

 protected:
  void LoadProperty(TPersistent& obj, const TPropInfo& prop) override;
};

class TInterprocTaskHistory : public TXMLStorage {
 public:
  TInterprocTaskHistory() = default;
  explicit TInterprocTaskHistory(const TTaskHistory& history);
  std::string ClassName() const override { return "TInterprocTaskHistory"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  void Assign(const TPersistent& source) override;

  TTaskHistory History;
};

class TInterprocTaskActivity : public TXMLStorage {
 public:
  TInterprocTaskActivity() = default;
  explicit TInterprocTaskActivity(const TTaskActivity& activity);
  std::string ClassName() const override { return "TInterprocTaskActivity"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();
  void Assign(const TPersistent& source) override;

  TTaskActivity Activity;
};

// The record's XML document.
std::string StorageToXml(TXMLStorage& record);
// Fills the record from an XML document; elements that are missing keep their values.
// Raises the reader's exception for text that is not such a document.
void LoadFromXml(const std::string& xml, TXMLStorage& record);
// A new task (with a default run state) made from a task record; none for an empty text.
// Strict (a task sent by a client): a value that cannot be read raises an Exception naming
// its element; otherwise (stored records) such a value keeps its default.
std::unique_ptr<TTask> TaskFromXml(const std::string& xml, bool strict = false);

// The records' texts, each followed by the separator; empty for none.
std::string JoinXmlRecords(const std::vector<std::string>& records);
// The texts before each separator, in order; text after the last separator is ignored.
std::vector<std::string> SplitXmlRecords(const std::string& list);
