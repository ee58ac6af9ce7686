/*
 * Carries tasks, run states and history records as XML documents and packs several documents into
 * one list text. Each record class copies the model objects into its own fields and publishes them
 * through a static property table that the inherited storage works from. TaskFromXml loads a
 * TInterprocTask first and copies its two parts into a new TTask only when the load has succeeded.
 * Its Strict flag must be set before loading, because LoadProperty consults it for each property
 * it is given.
 */
#include "InterprocTask.h"

#include <cstdint>
#include <cstring>

#include "Stream.h"
#include "TextUtils.h"

namespace {
// The target supplies only the type to cast to and the class name for the message. A class derived
// from T passes as well.
template <class T>
const T& SameClass(const TPersistent& source, const T& target) {
  const auto* s = dynamic_cast<const T*>(&source);
  if (!s) throw Exception("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
  return *s;
}
}  // namespace

TInterprocTask::TInterprocTask() {
  // Loading overwrites only what the document holds, so these values remain for missing elements.
  Schedule.SetDefaults(Now());
}

TInterprocTask::TInterprocTask(const TSchedulerTask& schedule, const TTaskAction& action) {
  Action.Assign(action);
  Schedule.Assign(schedule);
}

const TPropTable& TInterprocTask::Props() {
  using T = TInterprocTask;
  // Built once, on first use, and shared by all records, since it holds member pointers and not
  // addresses. Action precedes Schedule in the document as it does here.
  static const TPropTable t(nullptr, {
                                         Prop::Object<T>("Action", &T::Action),
                                         Prop::Object<T>("Schedule", &T::Schedule),
                                     });
  return t;
}

const TPropTable* TInterprocTask::Published() const {
  return &Props();
}

void TInterprocTask::LoadProperty(TPersistent& obj, const TPropInfo& prop) {
  // This step only checks the text; the inherited reader at the end does the storing. readable
  // starts as true, so a property for which ReadString gives no text passes and keeps its value.
  if (Strict && StoredKinds.count(prop.Kind)) {
    std::string text;
    bool readable = true;
    switch (prop.Kind) {
      case TPropKind::Enumeration:
        if (ReadString(prop.Name, text)) {
          readable = false;
          // One matching member name is enough: "rpYear" matches none of RepeatPeriod's and is
          // refused.
          for (const std::string& member : prop.Members) readable = readable || SameText(member, text);
        }
        break;
      case TPropKind::Float:
        if (ReadString(prop.Name, text)) {
          double v = 0;
          readable = XMLStrToFloat(text, v);
        }
        break;
      case TPropKind::Integer:
        if (ReadString(prop.Name, text)) {
          int64_t v = 0;
          // Parsing in 64 bits lets the range be tested instead of wrapping: 2147483648 parses but
          // is refused, while "2x" does not parse at all.
          readable = TryStrToInt64(text, v) && v >= INT32_MIN && v <= INT32_MAX;
        }
        break;
      case TPropKind::Set:
        // A set is the sum of one bit per member: a number with other bits, or a negative
        // one, names members that do not exist.
        if (ReadString(prop.Name, text)) {
          int64_t v = 0;
          // With seven members this is 128 - 1 = 127, so 0 to 127 pass, 128 and -1 do not, and the
          // last member's own value is (127 + 1) / 2 = 64.
          const int64_t all = (int64_t(1) << prop.Members.size()) - 1;
          readable = TryStrToInt64(text, v) && v >= 0 && v <= all;
          // Parsing again separates a number out of range, which gets the message about the sum,
          // from text such as "Monday", which gets the general one below.
          if (!readable && TryStrToInt64(text, v) && !prop.Members.empty())
            throw Exception("The task's " + prop.Name + " cannot be read: \"" + text +
                            "\" is not a sum of the values of " + prop.Members.front() + " (1) to " +
                            prop.Members.back() + " (" + std::to_string((all + 1) / 2) + ")");
        }
        break;
      default:
        break;
    }
    if (!readable) throw Exception("The task's " + prop.Name + " cannot be read: \"" + text + "\"");
  }
  TXMLStorage::LoadProperty(obj, prop);
}

void TInterprocTask::Assign(const TPersistent& source) {
  // The class is checked before anything is copied, so a refused source leaves both parts as they
  // were. Strict is not taken over.
  const auto& s = SameClass(source, *this);
  Action.Assign(s.Action);
  Schedule.Assign(s.Schedule);
}

TInterprocTaskHistory::TInterprocTaskHistory(const TTaskHistory& history) {
  History.Assign(history);
}

const TPropTable& TInterprocTaskHistory::Props() {
  using T = TInterprocTaskHistory;
  static const TPropTable t(nullptr, {Prop::Object<T>("History", &T::History)});
  return t;
}

const TPropTable* TInterprocTaskHistory::Published() const {
  return &Props();
}

void TInterprocTaskHistory::Assign(const TPersistent& source) {
  History.Assign(SameClass(source, *this).History);
}

TInterprocTaskActivity::TInterprocTaskActivity(const TTaskActivity& activity) {
  Activity.Assign(activity);
}

const TPropTable& TInterprocTaskActivity::Props() {
  using T = TInterprocTaskActivity;
  static const TPropTable t(nullptr, {Prop::Object<T>("Activity", &T::Activity)});
  return t;
}

const TPropTable* TInterprocTaskActivity::Published() const {
  return &Props();
}

void TInterprocTaskActivity::Assign(const TPersistent& source) {
  Activity.Assign(SameClass(source, *this).Activity);
}

std::string StorageToXml(TXMLStorage& record) {
  TMemoryStream stream;
  record.SaveToStream(stream);
  return stream.DataString();
}

void LoadFromXml(const std::string& xml, TXMLStorage& record) {
  TStringStream stream(xml);
  record.LoadFromStream(stream);
}

std::unique_ptr<TTask> TaskFromXml(const std::string& xml, bool strict) {
  // An empty text means no task and gives null; other text that is no document raises from the
  // load.
  if (xml.empty()) return nullptr;
  TInterprocTask record;
  record.Strict = strict;
  LoadFromXml(xml, record);
  // Only action and timetable are copied in, so the run state stays that of a new task.
  auto task = std::make_unique<TTask>();
  task->Action.Assign(record.Action);
  task->Schedule->Assign(record.Schedule);
  return task;
}

std::string JoinXmlRecords(const std::vector<std::string>& records) {
  std::string list;
  // The last record gets its separator too, since SplitXmlRecords returns only what stands before
  // one. A single empty record thus differs from an empty list.
  for (const std::string& r : records) list += r + kXmlRecordSeparator;
  return list;
}

std::vector<std::string> SplitXmlRecords(const std::string& list) {
  std::vector<std::string> records;
  const size_t sepLen = std::strlen(kXmlRecordSeparator);
  size_t from = 0;
  // For "<a/>", a separator and "<b/>", the first hit is at 4 and the search resumes at 7; nothing
  // more is found, so "<b/>" is dropped.
  for (size_t at = list.find(kXmlRecordSeparator); at != std::string::npos; at = list.find(kXmlRecordSeparator, from)) {
    records.push_back(list.substr(from, at - from));
    from = at + sepLen;
  }
  return records;
}
