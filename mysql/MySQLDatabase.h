#pragma once
// The catalogue side of a MySQL database: a TMyDatabase that owns the server
// objects defined by statement texts (procedures, functions, views, events,
// the table triggers and the trigger list) and the collations, reads them in
// order, and builds and applies the database's own statements. Owned by its
// creator or its collection; one thread at a time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MySQLMeta.h"
#include "MySQLRoutines.h"
#include "MySQLTables.h"
#include "MySQLTriggers.h"
#include "MySQLUDFs.h"
#include "MySQLViews.h"

// A table of a catalogue database: its triggers are the database's triggers of
// its name, re-read with the table and written behind its CREATE TABLE text.
class TMyCatalogTable : public TMyTable {
 public:
  std::string ClassName() const override { return "TMyCatalogTable"; }
  TMyTriggers* GetTriggers() const override;
  void RefreshTriggers() override;
  bool TriggersModified() const override;
  void SetTriggersModified(bool value) override;
  // The database's triggers of the table's name become copies of the given ones.
  void AssignTriggers(const TMyTriggers& source) override;
  std::string GetTriggersAlterSQL() const override;
  std::vector<std::string> GetTriggersCreateSQL() const override;
};

class TMyCatalogDatabase : public TMyDatabase, public IMyObjectCatalog {
 public:
  TMyCatalogDatabase();
  ~TMyCatalogDatabase() override;
  std::string ClassName() const override { return "TMyCatalogDatabase"; }

  TMyUDFs& UDFs() { return *FUDFs; }
  TMyProcedures& Procedures() override { return *FProcedures; }
  TMyFunctions& Functions() override { return *FFunctions; }
  TMyViews& Views() override { return *FViews; }
  TMyEvents& Events() { return *FEvents; }
  TMyTriggerList& TriggerList() { return *FTriggerList; }
  TMyCollations& Collations() { return *FCollations; }
  // The triggers of the named table; read in full first when refresh is set.
  // Null when the database has no such table.
  TMyTriggers* GetTableTriggers(const std::string& tableName, bool refresh);
  // The trigger collection kept for the table name, made when missing; no lookup.
  TMyTriggers& TriggersOf(const std::string& tableName);
  // The collection kept for the table name; null when none was made.
  TMyTriggers* FindTriggersOf(const std::string& tableName) const;

  bool GetModified() const override;
  void SetModified(bool value) override;
  void DoRefresh() override;
  void CancelChanges() override;
  std::string GetCreateSQL() const override;
  // The database's own pieces, then the ALTER texts of modified tables.
  std::string GetAlterSQL() const override;
  void ApplyChanges() override;
  void CreateDatabaseOnServer();

 protected:
  std::unique_ptr<TMetaTables> CreateTables() override;
  void ReadCollationList() override;
  void ClearServerObjectCollections() override;

 private:
  static void RefreshModifiedItems(TMetaCollection& collection);
  std::unique_ptr<TMyUDFs> FUDFs;
  std::unique_ptr<TMyProcedures> FProcedures;
  std::unique_ptr<TMyFunctions> FFunctions;
  std::unique_ptr<TMyViews> FViews;
  std::unique_ptr<TMyEvents> FEvents;
  std::unique_ptr<TMyTriggerList> FTriggerList;
  std::unique_ptr<TMyCollations> FCollations;
  std::map<std::string, std::unique_ptr<TMyTriggers>> FTriggers;  // by table name
};

// The databases of the repository, made as catalogue databases.
class TMyDatabases : public TManagerDatabases {
 public:
  explicit TMyDatabases(TPersistent* owner) : TManagerDatabases(owner, TMetaItemClass::Of<TMyCatalogDatabase>()) {}
  std::string ClassName() const override { return "TMyDatabases"; }
  TMyCatalogDatabase* Add() { return static_cast<TMyCatalogDatabase*>(AddNew()); }
  TMyCatalogDatabase* GetItem(int index) const { return static_cast<TMyCatalogDatabase*>(TCollection::GetItem(index)); }
  // "host" or "host:port" per database, each once, the port as the entry's object.
  void GetHostList(TStringList& strings, bool alwaysWithPort) const override;
};

// The MySQL repository: holds the MySQL databases of the program.
class TMyRepository : public TMetaRepository {
 public:
  std::string ClassName() const override { return "TMyRepository"; }
  TMyDatabases& MyDatabases() { return static_cast<TMyDatabases&>(Databases()); }

 protected:
  std::unique_ptr<TMetaDatabases> CreateDatabases() override { return std::make_unique<TMyDatabases>(this); }
};
