#include "MySQLTriggers.h"

#include "ADOBatchSql.h"
#include "MySQLDatabase.h"
#include "MySQLRoutines.h"
#include "MySQLTables.h"
#include "TextUtils.h"

namespace {

const char* const kUnits[] = {"",           "YEAR",        "QUARTER",     "MONTH",        "DAY",      "HOUR",
                              "MINUTE",     "WEEK",        "SECOND",      "YEAR_MONTH",   "DAY_HOUR", "DAY_MINUTE",
                              "DAY_SECOND", "HOUR_MINUTE", "HOUR_SECOND", "MINUTE_SECOND"};

std::string WithoutLeadingLineBreaks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) ++i;
  return s.substr(i);
}

std::string LiteralOrEmpty(const TField& f) {
  return f.IsNull() ? std::string() : FieldToMySQLLiteral(&f);
}

TMyDatabase* MyDatabaseOf(const TCollection* c) {
  return GetCollectionMyDatabase(c);
}

}  // namespace

std::string MyTriggerTimingToStr(TMyTriggerTiming t) {
  return t == TMyTriggerTiming::mytgAfter ? "AFTER" : "BEFORE";
}

TMyTriggerTiming StrToMyTriggerTiming(const std::string& s) {
  return SameText(s, "AFTER") ? TMyTriggerTiming::mytgAfter : TMyTriggerTiming::mytgBefore;
}

std::string MyTriggerEventToStr(TMyTriggerEvent e) {
  switch (e) {
    case TMyTriggerEvent::mytgUpdate:
      return "UPDATE";
    case TMyTriggerEvent::mytgDelete:
      return "DELETE";
    default:
      return "INSERT";
  }
}

TMyTriggerEvent StrToMyTriggerEvent(const std::string& s) {
  if (SameText(s, "UPDATE")) return TMyTriggerEvent::mytgUpdate;
  if (SameText(s, "DELETE")) return TMyTriggerEvent::mytgDelete;
  return TMyTriggerEvent::mytgInsert;
}

std::string MyIntervalUnitToStr(TMyIntervalUnit u) {
  return u < 16 ? kUnits[u] : "";
}

TMyIntervalUnit StrToMyIntervalUnit(const std::string& s) {
  for (uint8_t u = 1; u < 16; ++u)
    if (SameText(s, kUnits[u])) return u;
  return 0;
}

std::string QuoteEventTime(const std::string& text) {
  if (text.empty()) return text;
  if (UpperCase(text).find("CURRENT_TIMESTAMP") != std::string::npos || text.find('+') != std::string::npos ||
      text.find('(') != std::string::npos)
    return text;
  if (text[0] >= '0' && text[0] <= '9') return "'" + text + "'";
  return text;
}

// ---- triggers ----

TMyTriggers::TMyTriggers(TPersistent* database, std::string tableName)
    : TMySubItems(database, TMetaItemClass::Of<TMyTrigger>()), FTableName(std::move(tableName)) {}

TMyTrigger* TMyTriggers::Add() {
  return static_cast<TMyTrigger*>(AddNew());
}
TMyTrigger* TMyTriggers::GetItem(int index) const {
  return static_cast<TMyTrigger*>(TCollection::GetItem(index));
}
TMyTrigger* TMyTriggers::FindByName(const std::string& name) const {
  return dynamic_cast<TMyTrigger*>(TMetaItemsCollection::FindByName(name));
}

void TMyTriggers::RefreshTriggers(bool namesOnly) {
  TMyDatabase* db = MyDatabaseOf(this);
  if (!db || db->ServerVersion() <= 50009 || FTableName.empty()) return;
  const std::string cond =
      " from information_schema.triggers t where t.event_object_schema=" + QuoteSQLString(db->GetName()) +
      " and t.event_object_table=" + QuoteSQLString(FTableName);
  const std::string sql = namesOnly ? "select t.trigger_schema, t.trigger_name" + cond
                                    : "select t.trigger_schema, t.trigger_name, t.event_manipulation, t.action_order, "
                                      "t.action_condition, t.action_statement, t.action_orientation, t.action_timing" +
                                          cond;
  RefreshMyCollection(db, *this, sql, namesOnly, 1, nullptr, [](TMetaObject* item, TMyQuery& q) {
    if (auto* t = dynamic_cast<TMyTrigger*>(item)) t->ReadRow(q);
  });
}

std::string TriggerTableName(const TMyTrigger& trigger) {
  auto* c = dynamic_cast<const TMyTriggers*>(trigger.GetCollection());
  return c ? c->TableName() : std::string();
}

void TMyTrigger::ReadRow(TMyQuery& q) {
  SetName(q.Fields(1).AsString());
  FManipulation = StrToMyTriggerEvent(q.Fields(2).AsString());
  FTiming = StrToMyTriggerTiming(q.Fields(7).AsString());
  FBody = WithoutLeadingLineBreaks(q.Fields(5).AsString());
}

void TMyTrigger::RecordDefinitionChange() {
  if (!IsLoading()) ChangeList().Add(mk::DefinitionChanged, GetCreateSQL());
}

void TMyTrigger::SetBody(const std::string& value) {
  if (value == FBody) return;
  RecordDefinitionChange();
  FBody = value;
}

void TMyTrigger::SetManipulation(TMyTriggerEvent value) {
  if (value == FManipulation) return;
  RecordDefinitionChange();
  FManipulation = value;
}

void TMyTrigger::SetTiming(TMyTriggerTiming value) {
  if (value == FTiming) return;
  RecordDefinitionChange();
  FTiming = value;
}

void TMyTrigger::SetName(const std::string& value) {
  if (value == FName) return;
  RecordDefinitionChange();
  TMySubItem::SetName(value);
}

void TMyTrigger::Assign(const TPersistent& source) {
  if (const auto* t = dynamic_cast<const TMyTrigger*>(&source)) {
    FBody = t->FBody;
    FManipulation = t->FManipulation;
    FTiming = t->FTiming;
  }
  TMySubItem::Assign(source);
}

std::string TMyTrigger::GetCreateSQL() const {
  TMyDatabase* db = GetMyDatabase();
  const std::string name = db ? QuoteWithFormat(db->GetQuoteFormat(), FName) : FName;
  return Format("CREATE TRIGGER %s %s ON %s\r\n  FOR EACH ROW\r\n%s;", name,
                MyTriggerTimingToStr(FTiming) + " " + MyTriggerEventToStr(FManipulation),
                QuoteMyName(TriggerTableName(*this), db), FBody);
}

std::string TMyTrigger::GetDropSQL(const std::string& name) const {
  return "DROP TRIGGER " + QuoteMyName(name.empty() ? FName : name, GetMyDatabase()) + ";";
}

std::string TMyTrigger::GetAlterSQL() const {
  TModifyList& list = ChangeList();
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i]->Kind == mk::RestoreStatement) list.Delete(i);
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  if (TModifyItem* first = list.Find(mk::DefinitionChanged, "")) {
    list.Add(mk::RestoreStatement, first->Text);
    return GetDropSQL(GetOldName()) + "\r\n" + GetCreateSQL();
  }
  return {};
}

void TMyTrigger::DoRefresh() {
  TMySubItem::DoRefresh();
  TMyDatabase* db = GetMyDatabase();
  if (!db) return;
  const std::string sql =
      "select t.event_manipulation, t.action_order, t.action_condition, t.action_statement, t.action_orientation, "
      "t.action_timing from information_schema.triggers t where t.event_object_schema=" +
      QuoteSQLString(db->GetName()) + " and t.event_object_table=" + QuoteSQLString(TriggerTableName(*this)) +
      " and t.trigger_schema=" + QuoteSQLString(db->GetName()) + " and t.trigger_name=" + QuoteSQLString(FName);
  RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) {
    FManipulation = StrToMyTriggerEvent(q.Fields(0).AsString());
    FTiming = StrToMyTriggerTiming(q.Fields(5).AsString());
    FBody = WithoutLeadingLineBreaks(q.Fields(3).AsString());
  });
}

void TMyTrigger::GetDependencies(TMyDepList&, TMyDepList& uses, bool) {
  TMyDatabase* db = GetMyDatabase();
  if (db) GetDefinitionDependencies(&uses, this, db, 1);
}

// ---- lists ----

TMyDatabase* TMyListItem::Database() const {
  auto* list = dynamic_cast<TMyList*>(Collection());
  return list ? list->Database() : nullptr;
}

void TMyListItem::Assign(const TPersistent& source) {
  if (const auto* t = dynamic_cast<const TMyListItem*>(&source)) {
    TableName = t->TableName;
    FSystem = t->FSystem;
    Comment = t->Comment;
  }
  TMetaNamedItem::Assign(source);
}

TMyList::TMyList(TMyDatabase* database, TMetaItemClass itemClass)
    : TRefreshableMetaCollection(std::move(itemClass)), FDatabase(database) {}

void TMyList::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TMyList*>(&source);
  if (!other) {
    TRefreshableMetaCollection::Assign(source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < other->Count(); ++i) Add()->Assign(*other->GetItem(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TMetaItem* TMyList::FindItem(const std::string& name, const std::string& tableName, bool caseSensitive) {
  RefreshIfNeeded();
  auto same = [&](const std::string& a, const std::string& b) { return caseSensitive ? a == b : SameText(a, b); };
  for (int i = 0; i < Count(); ++i) {
    const TMyListItem* item = GetItem(i);
    if (same(item->Name(), name) && (tableName.empty() || same(item->TableName, tableName))) return item->GetObject();
  }
  return nullptr;
}

void TMyList::Read() {
  BeginUpdate();
  try {
    Clear();
    const std::string sql = GetRefreshSQL();
    if (!sql.empty()) RunMyQuery(FDatabase, sql, 0, [&](TMyQuery& q, int) { AddRowItem(q); });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TMetaItem* TMyTriggerItem::GetObject() const {
  auto* db = dynamic_cast<TMyCatalogDatabase*>(Database());
  if (!db) return nullptr;
  TMyTriggers* triggers = db->GetTableTriggers(TableName, false);
  if (!triggers) return nullptr;
  if (TMyTrigger* t = triggers->FindByName(Name())) return t;
  triggers->RefreshIfExpired();
  return triggers->FindByName(Name());
}

TMyTriggerList::TMyTriggerList(TMyDatabase* database) : TMyList(database, TMetaItemClass::Of<TMyTriggerItem>()) {}

std::string TMyTriggerList::GetRefreshSQL() const {
  if (!Database() || Database()->ServerVersion() <= 50009) return {};
  return "select tr.TRIGGER_SCHEMA as trigschema, tr.TRIGGER_NAME as trigname, tr.EVENT_OBJECT_TABLE as objname "
         "from information_schema.triggers as tr where tr.EVENT_OBJECT_SCHEMA=" +
         QuoteSQLString(Database()->GetName());
}

void TMyTriggerList::AddRowItem(TMyQuery& q) {
  TMyListItem* item = Add();
  item->SetNameText(q.FieldByName("trigname").AsString());
  item->TableName = q.FieldByName("objname").AsString();
}

// ---- events ----

template <class T>
void TMyEvent::Change(T& field, const T& value) {
  if (field == value) return;
  AddModification(mk::Altered);
  field = value;
}

void TMyEvent::SetBody(const std::string& v) {
  Change(FBody, v);
}
void TMyEvent::SetPreserve(bool v) {
  Change(FPreserve, v);
}
void TMyEvent::SetEnabled(bool v) {
  Change(FEnabled, v);
}
void TMyEvent::SetIntervalValue(const std::string& v) {
  Change(FIntervalValue, v);
}
void TMyEvent::SetExecuteAt(const std::string& v) {
  Change(FExecuteAt, v);
}
void TMyEvent::SetStarts(const std::string& v) {
  Change(FStarts, v);
}
void TMyEvent::SetEnds(const std::string& v) {
  Change(FEnds, v);
}
void TMyEvent::SetLastExecuted(TDateTime v) {
  Change(FLastExecuted, v);
}
void TMyEvent::SetIntervalUnit(TMyIntervalUnit v) {
  Change(FIntervalUnit, v);
}
void TMyEvent::SetEventType(TMyEventType v) {
  Change(FEventType, v);
}

void TMyEvent::SetComment(const std::string& value) {
  if (value == FComment) return;
  AddModification(mk::CommentChanged);
  FComment = value;
}

void TMyEvent::Assign(const TPersistent& source) {
  if (const auto* e = dynamic_cast<const TMyEvent*>(&source)) {
    FBody = e->FBody;
    FPreserve = e->FPreserve;
    FEnabled = e->FEnabled;
    FIntervalValue = e->FIntervalValue;
    FExecuteAt = e->FExecuteAt;
    FStarts = e->FStarts;
    FEnds = e->FEnds;
    FLastExecuted = e->FLastExecuted;
    FIntervalUnit = e->FIntervalUnit;
    FEventType = e->FEventType;
  }
  TMyMetaItem::Assign(source);
}

std::string TMyEvent::GetScheduleText(const std::string& newName, bool renameOnly) const {
  const std::string rename = newName.empty() ? std::string() : "  RENAME TO " + QuoteMyName(newName, GetMyDatabase());
  if (!rename.empty() && renameOnly) return rename;
  const std::string interval =
      FIntervalUnit != 0 ? FIntervalValue + " " + MyIntervalUnitToStr(FIntervalUnit) : std::string();
  std::string out = "  ON SCHEDULE";
  if (FEventType == TMyEventType::myetOneTime) {
    out += " AT " + QuoteEventTime(FExecuteAt);
    if (!interval.empty()) out += " + INTERVAL " + interval;
  } else if (FEventType == TMyEventType::myetRecurring) {
    out += " EVERY " + interval;
    if (!FStarts.empty()) out += " STARTS " + QuoteEventTime(FStarts);
    if (!FEnds.empty()) out += " ENDS " + QuoteEventTime(FEnds);
  }
  out += FPreserve ? "\r\n  ON COMPLETION PRESERVE" : "\r\n  ON COMPLETION NOT PRESERVE";
  if (!rename.empty()) out += "\r\n" + rename;
  out += FEnabled ? "\r\n  ENABLE" : "\r\n  DISABLE";
  out += "\r\n  COMMENT '" + EscapeMySQLValue(FComment, TFieldType::ftString, false) + "'  DO\r\n" + FBody;
  return out;
}

std::string TMyEvent::GetCreateSQL() const {
  return Format("CREATE EVENT %s\r\n%s;", QuoteMyName(FName, GetMyDatabase()), GetScheduleText("", false));
}

std::string TMyEvent::GetDropSQL(const std::string& name) const {
  return "DROP EVENT " + QuoteMyName(name.empty() ? FName : name, GetMyDatabase()) + ";";
}

std::string TMyEvent::GetDropIfExistsSQL(const std::string& name) const {
  return "DROP EVENT IF EXISTS " + QuoteMyName(name.empty() ? FName : name, GetMyDatabase()) + ";";
}

std::string TMyEvent::GetAlterSQL() const {
  const TModifyList& list = ChangeList();
  TMyDatabase* db = GetMyDatabase();
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  const bool altered = list.HasKind(mk::Altered);
  if (altered || list.HasKind(mk::Rename)) {
    if (list.HasKind(mk::Rename) && GetOldName() != FName)
      return Format("ALTER EVENT %s\r\n%s;", QuoteMyName(GetOldName(), db), GetScheduleText(FName, !altered));
    return Format("ALTER EVENT %s\r\n%s;", QuoteMyName(FName, db), GetScheduleText("", false));
  }
  if (list.HasKind(mk::CommentChanged))
    return Format("ALTER EVENT %s\r\n  COMMENT '%s';", QuoteMyName(FName, db),
                  EscapeMySQLValue(FComment, TFieldType::ftString, false));
  return {};
}

std::string TMyEvents::EventsQuery(const TMyDatabase& db, const std::string& extra) {
  // The DO statement is event_definition; event_body only names its language.
  return "select e.event_catalog, e.event_schema, e.event_name, e.definer, e.event_definition, e.event_type, "
         "e.execute_at, e.interval_value, e.interval_field, e.sql_mode, e.starts, e.ends, e.status, "
         "e.on_completion, e.created, e.last_altered, e.last_executed, e.event_comment "
         "from information_schema.events e where e.event_schema=" +
         MySQLStringLiteral(db.GetName()) + extra;
}

void TMyEvent::ReadRow(TMyQuery& q) {
  SetName(q.Fields(2).AsString());
  FDefiner = q.Fields(3).AsString();
  FBody = q.Fields(4).AsString();
  const std::string type = q.Fields(5).AsString();
  FEventType = SameText(type, "ONE TIME")    ? TMyEventType::myetOneTime
               : SameText(type, "RECURRING") ? TMyEventType::myetRecurring
                                             : TMyEventType::myetNone;
  FExecuteAt = LiteralOrEmpty(q.Fields(6));
  FIntervalValue = q.Fields(7).AsString();
  std::string unit = UpperCase(q.Fields(8).AsString());
  if (StartsStr("INTERVAL_", unit)) unit = unit.substr(9);
  FIntervalUnit = unit.empty() ? 0 : StrToMyIntervalUnit(unit);
  FStarts = LiteralOrEmpty(q.Fields(10));
  FEnds = LiteralOrEmpty(q.Fields(11));
  FEnabled = SameText(q.Fields(12).AsString(), "ENABLED");
  FPreserve = SameText(q.Fields(13).AsString(), "PRESERVE");
  FLastExecuted = q.Fields(16).IsNull() ? TDateTime(0) : q.Fields(16).AsDateTime();
  SetComment(q.Fields(17).AsString());
}

void TMyEvent::DoRefresh() {
  TMyMetaItem::DoRefresh();
  TMyDatabase* db = GetMyDatabase();
  if (!db || !db->GetConnected() || !db->SupportsEvents()) return;
  const int rows = RunMyQuery(db, TMyEvents::EventsQuery(*db, " and e.event_name=" + MySQLStringLiteral(FName)), 0,
                              [&](TMyQuery& q, int) { ReadRow(q); });
  if (rows == 0) throw EMySQLMetaRefreshFail(FName, db->GetName());
}

void TMyEvents::Read(bool namesOnly) {
  TMyDatabase* db = MyDatabaseOf(this);
  if (!db || !db->GetConnected() || db->ServerVersion() <= 50105) return;
  if (namesOnly) {
    RefreshMyCollection(db, *this,
                        "select e.event_schema, e.event_name from information_schema.events e where e.event_schema=" +
                            MySQLStringLiteral(db->GetName()),
                        true, 1, nullptr, nullptr);
    return;
  }
  RefreshMyCollection(db, *this, EventsQuery(*db, ""), false, 2, nullptr, [](TMetaObject* item, TMyQuery& q) {
    if (auto* e = dynamic_cast<TMyEvent*>(item)) e->ReadRow(q);
  });
}
