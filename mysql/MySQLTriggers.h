#pragma once
// MySQL table triggers (TMyTrigger in TMyTriggers), the database-wide trigger
// list (TMyTriggerList) and scheduled events (TMyEvent in TMyEvents): catalogue
// reads, CREATE, ALTER and DROP texts. One thread at a time, like the database.
#include <cstdint>
#include <string>

#include "DateTime.h"
#include "MySQLViews.h"

enum class TMyTriggerTiming : uint8_t { mytgAfter, mytgBefore };
enum class TMyTriggerEvent : uint8_t { mytgInsert, mytgUpdate, mytgDelete };
enum class TMyEventType : uint8_t { myetNone, myetOneTime, myetRecurring };
using TMyIntervalUnit = uint8_t;  // 0 none, 1 YEAR ... 15 MINUTE_SECOND

std::string MyTriggerTimingToStr(TMyTriggerTiming t);
TMyTriggerTiming StrToMyTriggerTiming(const std::string& s);
std::string MyTriggerEventToStr(TMyTriggerEvent e);
TMyTriggerEvent StrToMyTriggerEvent(const std::string& s);
std::string MyIntervalUnitToStr(TMyIntervalUnit u);
TMyIntervalUnit StrToMyIntervalUnit(const std::string& s);
// A time of an event as an SQL expression: a bare date-time text is quoted.
std::string QuoteEventTime(const std::string& text);

class TMyTrigger;

// The triggers of one table. Owned by the database's catalogue side; it names
// its table, so that it never outlives a table object it points to.
class TMyTriggers : public TMySubItems {
 public:
  TMyTriggers(TPersistent* database, std::string tableName);
  std::string ClassName() const override { return "TMyTriggers"; }
  uint8_t GetObjectKind() const override { return 1; }
  const std::string& TableName() const { return FTableName; }
  TMyTrigger* Add();
  TMyTrigger* GetItem(int index) const;
  TMyTrigger* FindByName(const std::string& name) const;
  void RefreshTriggers(bool namesOnly);

 protected:
  void DoRefresh() override { RefreshTriggers(false); }
  void DoRefreshNames() override { RefreshTriggers(true); }

 private:
  std::string FTableName;
};

class TMyTrigger : public TMySubItem {
 public:
  std::string ClassName() const override { return "TMyTrigger"; }
  const std::string& Body() const { return FBody; }
  TMyTriggerEvent Manipulation() const { return FManipulation; }
  TMyTriggerTiming Timing() const { return FTiming; }
  void SetBody(const std::string& value);
  void SetManipulation(TMyTriggerEvent value);
  void SetTiming(TMyTriggerTiming value);
  void SetName(const std::string& value) override;

  void Assign(const TPersistent& source) override;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  void DoRefresh() override;
  void GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) override;
  void ReadRow(TMyQuery& query);

 private:
  friend class TMyTriggers;
  void RecordDefinitionChange();
  std::string FBody;
  TMyTriggerEvent FManipulation = TMyTriggerEvent::mytgInsert;
  TMyTriggerTiming FTiming = TMyTriggerTiming::mytgBefore;
};

// The table name of the trigger's collection; empty when it has none.
std::string TriggerTableName(const TMyTrigger& trigger);

class TMyQuery;

// One entry of a query-filled list of a database (TMyList): the name of an object, the
// table it belongs to, a comment and whether the server owns it. GetObject answers the
// metadata object the entry stands for.
class TMyListItem : public TMetaNamedItem {
 public:
  std::string ClassName() const override { return "TMyListItem"; }
  // The database of the list; null when the entry is in no list.
  TMyDatabase* Database() const;
  std::string TableName;
  std::string Comment;
  bool System() const { return FSystem; }
  void SetNameText(const std::string& name) { FName = name; }
  // Copies the name and schema, TableName, System and Comment.
  void Assign(const TPersistent& source) override;
  // The object of the entry; null when the database has none for it.
  virtual TMetaItem* GetObject() const = 0;

 protected:
  bool FSystem = false;
};

// A list of entries of one item class for one database, filled by one query: a descendant
// gives the query and turns each row into an entry. Owned by its database.
class TMyList : public TRefreshableMetaCollection {
 public:
  TMyList(TMyDatabase* database, TMetaItemClass itemClass);
  std::string ClassName() const override { return "TMyList"; }
  TMyDatabase* Database() const { return FDatabase; }
  TMyListItem* Add() { return static_cast<TMyListItem*>(AddNew()); }
  TMyListItem* GetItem(int index) const { return static_cast<TMyListItem*>(TCollection::GetItem(index)); }
  // From another TMyList: the entries copied one by one; anything else as a collection.
  void Assign(const TPersistent& source) override;
  // The object of the first entry of that name and, when a table name is given, of that
  // table (letter case compared when asked); the list is read first when it never was.
  TMetaItem* FindItem(const std::string& name, const std::string& tableName, bool caseSensitive);
  // The query that fills the list; empty when the server has nothing to list.
  virtual std::string GetRefreshSQL() const = 0;
  // Turns one result row into an entry.
  virtual void AddRowItem(TMyQuery& query) = 0;

 protected:
  void DoRefresh() override { Read(); }
  void DoRefreshNames() override { Read(); }

 private:
  void Read();
  TMyDatabase* FDatabase;
};

// One entry of the database-wide trigger list.
class TMyTriggerItem : public TMyListItem {
 public:
  std::string ClassName() const override { return "TMyTriggerItem"; }
  // The trigger of the entry's name among the triggers of its table; those are read again
  // when the trigger is not there and their reading has expired.
  TMetaItem* GetObject() const override;
};

// The triggers of a whole database (name and table), filled by one query.
class TMyTriggerList : public TMyList {
 public:
  explicit TMyTriggerList(TMyDatabase* database);
  std::string ClassName() const override { return "TMyTriggerList"; }
  TMyTriggerItem* GetItem(int index) const { return static_cast<TMyTriggerItem*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL() const override;
  void AddRowItem(TMyQuery& query) override;
};

class TMyEvent : public TMyMetaItem {
 public:
  std::string ClassName() const override { return "TMyEvent"; }
  const std::string& Body() const { return FBody; }
  bool Preserve() const { return FPreserve; }
  bool Enabled() const { return FEnabled; }
  const std::string& IntervalValue() const { return FIntervalValue; }
  const std::string& ExecuteAt() const { return FExecuteAt; }
  const std::string& Starts() const { return FStarts; }
  const std::string& Ends() const { return FEnds; }
  TDateTime LastExecuted() const { return FLastExecuted; }
  TMyIntervalUnit IntervalUnit() const { return FIntervalUnit; }
  TMyEventType EventType() const { return FEventType; }
  void SetBody(const std::string& v);
  void SetPreserve(bool v);
  void SetEnabled(bool v);
  void SetIntervalValue(const std::string& v);
  void SetExecuteAt(const std::string& v);
  void SetStarts(const std::string& v);
  void SetEnds(const std::string& v);
  void SetLastExecuted(TDateTime v);
  void SetIntervalUnit(TMyIntervalUnit v);
  void SetEventType(TMyEventType v);
  void SetComment(const std::string& value) override;

  void Assign(const TPersistent& source) override;
  std::string GetScheduleText(const std::string& newName, bool renameOnly) const;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetDropIfExistsSQL(const std::string& name = "") const override;
  void DoRefresh() override;
  void ReadRow(TMyQuery& query);

 private:
  template <class T>
  void Change(T& field, const T& value);
  std::string FBody;  // the DO statement
  bool FPreserve = false;
  bool FEnabled = true;
  std::string FIntervalValue, FExecuteAt, FStarts, FEnds;
  TDateTime FLastExecuted = 0;
  TMyIntervalUnit FIntervalUnit = 0;
  TMyEventType FEventType = TMyEventType::myetNone;
};

class TMyEvents : public TMyMetaItemsCollection {
 public:
  explicit TMyEvents(TPersistent* owner) : TMyMetaItemsCollection(owner, TMetaItemClass::Of<TMyEvent>()) {}
  std::string ClassName() const override { return "TMyEvents"; }
  TMyEvent* Add() { return static_cast<TMyEvent*>(AddNew()); }
  TMyEvent* GetItem(int index) const { return static_cast<TMyEvent*>(TCollection::GetItem(index)); }
  TMyEvent* FindByName(const std::string& name) const {
    return dynamic_cast<TMyEvent*>(TMetaItemsCollection::FindByName(name));
  }
  // The catalogue query; extra is appended to its condition.
  static std::string EventsQuery(const TMyDatabase& db, const std::string& extra);

 protected:
  void DoRefresh() override { Read(false); }
  void DoRefreshNames() override { Read(true); }

 private:
  void Read(bool namesOnly);
};
