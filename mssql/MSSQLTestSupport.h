#pragma once
// For the tests of the SQL Server model only: no SQL Server runs here, so a recorded-rows
// connection stands in for the server. It answers each query by its exact text with the
// catalogue rows recorded for it, logs every statement and transaction step in order, and
// fails the statements it is told to fail. A query it has no answer for fails with its
// text, so a test sees every statement the model sends.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MSConnection.h"
#include "MemDataSet.h"

namespace mstest {

struct TRows {
  std::vector<std::pair<std::string, TFieldType>> Columns;
  std::vector<std::vector<Variant>> Values;
};

// Rows of text columns.
inline TRows Text(std::vector<std::string> columns, std::vector<std::vector<Variant>> values) {
  TRows r;
  for (auto& c : columns) r.Columns.emplace_back(std::move(c), TFieldType::ftWideString);
  r.Values = std::move(values);
  return r;
}

class TRecordedConnection : public TMSConnection {
 public:
  std::vector<std::string>
      Log;  // "open" ("open with prompt"), "close", "begin", "commit", "rollback", "query: ...", "exec: ..."
  bool UnknownQueriesEmpty = false;                         // answer unknown queries with no rows instead of failing
  std::function<void(const std::string& sql)> OnStatement;  // called before each query and command

  void Answer(const std::string& sql, TRows rows) { FAnswers[sql] = std::move(rows); }
  // The query or command fails with the message (the first times times; -1 always).
  void Fail(const std::string& sql, const std::string& message, int times = -1) { FFailures[sql] = {message, times}; }
  void FailOpen(const std::string& message, int times = -1) { FOpenFailure = {message, times}; }

  void Open() override {
    Log.push_back(LoginPrompt ? "open with prompt" : "open");
    if (Take(FOpenFailure)) throw std::runtime_error(FOpenFailure.first);
    FConnected = true;
  }
  void Close() override {
    if (FConnected) Log.push_back("close");
    FConnected = false;
    FTransaction = false;
  }
  bool Connected() const override { return FConnected; }
  bool InTransaction() const override { return FTransaction; }
  void BeginTrans() override {
    Log.push_back("begin");
    FTransaction = true;
  }
  void CommitTrans() override {
    Log.push_back("commit");
    FTransaction = false;
  }
  void RollbackTrans() override {
    Log.push_back("rollback");
    FTransaction = false;
  }

  // The logged statements of one kind ("query: " or "exec: ") without the prefix.
  std::vector<std::string> Statements(const std::string& prefix = "query: ") const {
    std::vector<std::string> out;
    for (const auto& l : Log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }

 protected:
  std::unique_ptr<TDataSet> DoOpenQuery(const std::string& sql, bool, int) override {
    Log.push_back("query: " + sql);
    Before(sql);
    if (!FConnected) throw std::runtime_error("The connection is closed");
    auto ds = std::make_unique<TMemDataSet>();
    auto it = FAnswers.find(sql);
    if (it == FAnswers.end()) {
      if (!UnknownQueriesEmpty) throw std::runtime_error("No recorded rows for: " + sql);
    } else {
      for (const auto& [name, type] : it->second.Columns) ds->AddColumn(name, type);
      for (const auto& row : it->second.Values) ds->AppendRow(row);
    }
    ds->Open();
    return ds;
  }
  int DoExecute(const std::string& sql, int) override {
    Log.push_back("exec: " + sql);
    Before(sql);
    if (!FConnected) throw std::runtime_error("The connection is closed");
    return 1;
  }

 private:
  using TFailure = std::pair<std::string, int>;
  static bool Take(TFailure& f) {
    if (f.second == 0 || f.first.empty()) return false;
    if (f.second > 0) --f.second;
    return true;
  }
  void Before(const std::string& sql) {
    if (OnStatement) OnStatement(sql);
    auto it = FFailures.find(sql);
    if (it != FFailures.end() && Take(it->second)) throw std::runtime_error(it->second.first);
  }
  bool FConnected = false;
  bool FTransaction = false;
  std::map<std::string, TRows> FAnswers;
  std::map<std::string, TFailure> FFailures;
  TFailure FOpenFailure;
};

// Both SQL Server provider names installed, for the duration of a test.
struct TBothProviders {
  TBothProviders() {
    SetOLEDBProviderLister([] { return std::vector<std::string>{"SQLOLEDB", "SQLNCLI"}; });
  }
  ~TBothProviders() { SetOLEDBProviderLister(nullptr); }
};

}  // namespace mstest

#include "MSDatabase.h"

namespace mstest {

// xp_msver's rows for a product version.
inline TRows MsVer(const std::string& productVersion) {
  return Text({"Index", "Name", "Internal_Value", "Character_value"},
              {{"1", "ProductName", Variant::Null(), "Microsoft SQL Server"},
               {"2", "ProductVersion", Variant::Null(), productVersion}});
}

// An existing database on a recorded connection, opened, with its server version read
// (none for an empty version).
struct TTestDatabase {
  explicit TTestDatabase(const std::string& productVersion, std::unique_ptr<TMSDatabase> db = nullptr)
      : Db(db ? std::move(db) : std::make_unique<TMSDatabase>()) {
    auto conn = std::make_unique<TRecordedConnection>();
    Conn = conn.get();
    Db->SetConnection(std::move(conn));
    Db->Connection().Provider = "SQLOLEDB";
    Db->SetName("Shop");
    Db->ChangeList().Clear();  // a database that exists on the server
    if (!productVersion.empty()) {
      Conn->Answer("EXEC master..xp_msver", MsVer(productVersion));
      Conn->Open();
      Db->ReadServerVersion();
      Conn->Log.clear();
    }
  }
  TMSDatabase& operator*() const { return *Db; }
  TMSDatabase* operator->() const { return Db.get(); }
  std::unique_ptr<TMSDatabase> Db;
  TRecordedConnection* Conn;
};

}  // namespace mstest

#include "MSSQLMeta.h"

namespace mstest {

class TSubThings;

// A small object kind for the tests of the bases: a value read from column "val", the
// CREATE, DROP and ALTER texts of a made-up "THING" statement, and (as tables and views
// have) collections of columns, indexes and triggers made on first use.
class TThing : public TMSBaseItem {
 public:
  ~TThing() override;
  std::string ClassName() const override { return "TThing"; }
  std::string Value;
  void SetValue(const std::string& v) {
    if (v == Value) return;
    Value = v;
    SetChanged(1);
  }
  void LoadFromDataSet(TDataSet& row, bool) override {
    Value = RowText(row, "val");
    ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  }
  std::string GetCreateSQL() const override {
    return "CREATE THING " + OwnerQualifiedName(GetName(), Schema(), false) + " AS " + Value + "\r\nGO";
  }
  std::string GetDropSQL(const std::string& name = "") const override {
    return "DROP THING " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) + "\r\nGO";
  }
  std::string GetExtPropArgs(const std::string&) const override {
    return "'schema', " + NQuoted(Schema()) + ", 'thing', " + NQuoted(GetName());
  }
  std::string GetAlterSQL(const std::string& oldName) const override {
    std::string text;
    if (AspectChanged(1))
      text = "ALTER THING " + OwnerQualifiedName(oldName, Schema(), false) + " AS " + Value + "\r\nGO";
    if (AspectChanged(0)) {
      const std::string comment = GetCommentSQL(oldName, false);
      if (!comment.empty()) text += (text.empty() ? "" : "\r\n\r\n") + comment;
    }
    return text;
  }
  TMSBaseSubObjCollection* SubCollection(TMSSubObjectKind kind) const override;

 private:
  mutable std::unique_ptr<TSubThings> FFields, FIndices, FTriggers;
};

// Things read from a made-up catalogue view (source).
class TThings : public TMSBaseObjCollection {
 public:
  explicit TThings(TPersistent* owner, std::string source = "tables",
                   TMetaItemClass itemClass = TMetaItemClass::Of<TThing>())
      : TMSBaseObjCollection(owner, std::move(itemClass)), Source(std::move(source)) {}
  std::string ClassName() const override { return "TThings"; }
  std::string Source;
  TThing* Get(int i) const { return static_cast<TThing*>(GetItem(i)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override {
    std::string sql = "SELECT id, name, owner, val, cmt, status FROM " + Source;
    if (!name.empty()) sql += " WHERE name = " + NQuoted(name) + " AND owner = " + NQuoted(schema);
    return sql;
  }
};

// A column, index or trigger of a thing.
class TSubThing : public TMSBaseSubItem {
 public:
  std::string ClassName() const override { return "TSubThing"; }
  void LoadFromDataSet(TDataSet& row, bool) override { ObjectId = static_cast<int32_t>(RowInt(row, "id")); }
  std::string GetDropSQL(const std::string& = "") const override { return {}; }
  std::string GetAlterSQL(const std::string&) const override { return {}; }
};

// The columns, indexes or triggers of a thing.
class TSubThings : public TMSBaseSubObjCollection {
 public:
  TSubThings(TThing* owner, std::string source)
      : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TSubThing>()), Source(std::move(source)) {}
  std::string Source;
  std::string GetRefreshSQL(const std::string&, const std::string&) const override {
    auto* parent = static_cast<TThing*>(Owner());
    return "SELECT id, name, owner, val, cmt, status FROM " + Source + " WHERE tbl = " + NQuoted(parent->GetName());
  }
};

inline TMSBaseSubObjCollection* TThing::SubCollection(TMSSubObjectKind kind) const {
  auto* self = const_cast<TThing*>(this);
  if (kind == TMSSubObjectKind::Fields) {
    if (!FFields) FFields = std::make_unique<TSubThings>(self, "columns");
    return FFields.get();
  }
  if (kind == TMSSubObjectKind::Indices) {
    if (!FIndices) FIndices = std::make_unique<TSubThings>(self, "indexes");
    return FIndices.get();
  }
  if (kind == TMSSubObjectKind::Triggers) {
    if (!FTriggers) FTriggers = std::make_unique<TSubThings>(self, "triggers");
    return FTriggers.get();
  }
  return nullptr;
}

inline TThing::~TThing() {
  FDestroying = true;
  FTriggers.reset();
  FIndices.reset();
  FFields.reset();
}

// A database whose tables, views and users (without schemas) are things.
class TThingDatabase : public TMSDatabase {
 protected:
  std::unique_ptr<TRefreshableMetaCollection> CreateCollection(TMSCollectionKind kind) override {
    switch (kind) {
      case TMSCollectionKind::Tables:
        return std::make_unique<TThings>(this, "tables");
      case TMSCollectionKind::Views:
        return std::make_unique<TThings>(this, "views");
      case TMSCollectionKind::Users:
        return std::make_unique<TThings>(this, "users");
      default:
        return TMSDatabase::CreateCollection(kind);
    }
  }
};

inline TRows ThingRows(std::vector<std::vector<Variant>> values) {
  return Text({"id", "name", "owner", "val", "cmt", "status"}, std::move(values));
}

}  // namespace mstest
