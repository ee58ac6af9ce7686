#pragma once
// Three smaller pieces of the SQL Server database beside its object collections: the
// flat lists of all triggers and all indexes (each entry naming its table, leading to the
// full object on demand), the grant script of a table, view, procedure or function read
// from sysprotects, and the reports of a database (kept in its table [dbo].[msmreports]
// or as files of its report folder). Same thread rules as the database.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BaseMeta.h"
#include "BaseMetaServer.h"
#include "Exception.h"
#include "MSBase.h"

class TDataSet;
class TMSDatabase;

// An entry of the trigger or index list.
class TMSListItem : public TMetaNamedItem {
 public:
  std::string ClassName() const override { return "TMSListItem"; }
  const TPropTable* Published() const override;

  int32_t Oid = 0;        // the trigger's catalogue id, or the index id
  std::string TableName;  // the table or view it belongs to
  std::string Comment;

  TMSDatabase* Database() const;
  virtual bool GetSystem() const { return FSystem; }
  // The full object of the entry; null when its table or view or the object is not found.
  virtual TMSBaseSubItem* GetObject() const = 0;
  // Name, schema, Oid, TableName and System (not the comment).
  void Assign(const TPersistent& source) override;

 protected:
  friend class TMSList;
  // The trigger or index collection of the entry's table or view.
  virtual TMSBaseSubObjCollection* ObjectCollection() const = 0;
  TMSBaseSubItem* FindObject() const;
  bool FSystem = false;
};

class TMSTriggerItem : public TMSListItem {
 public:
  std::string ClassName() const override { return "TMSTriggerItem"; }
  TMSBaseSubItem* GetObject() const override { return FindObject(); }

 protected:
  TMSBaseSubObjCollection* ObjectCollection() const override;
};

class TMSIndexItem : public TMSListItem {
 public:
  std::string ClassName() const override { return "TMSIndexItem"; }
  TMSBaseSubItem* GetObject() const override { return FindObject(); }

 protected:
  TMSBaseSubObjCollection* ObjectCollection() const override;
};

// A list of the database read with one query.
class TMSList : public TRefreshableMetaCollection {
 public:
  TMSList(TMSDatabase* database, TMetaItemClass itemClass);
  std::string ClassName() const override { return "TMSList"; }
  TPersistent* GetOwner() const override;
  TMSDatabase* Database() const { return FDatabase; }
  TMSListItem* GetItem(int index) const { return static_cast<TMSListItem*>(TCollection::GetItem(index)); }
  bool UsesSchemas() const override { return true; }
  std::string GetNameFormat() const override { return "[%s]"; }

  using TRefreshableMetaCollection::FindItem;
  // The entry of "table.name" (or "name" of any table) with that schema when one is
  // given; the list is read first when it never was. Null when none.
  TMSListItem* FindItem(const std::string& text, const std::string& schema);
  // Another TMSList: cleared and every entry copied inside one update.
  void Assign(const TPersistent& source) override;
  virtual std::string GetRefreshSQL() const = 0;
  // Adds the entry of one row ("name", "id", "tblname", "owner", "cmt", "type", "status").
  virtual TMSListItem* LoadItemFromDataSet(TDataSet& row);

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override { DoRefresh(); }

 private:
  TMSDatabase* FDatabase;
};

class TMSTriggerList : public TMSList {
 public:
  explicit TMSTriggerList(TMSDatabase* database);
  std::string ClassName() const override { return "TMSTriggerList"; }
  std::string GetRefreshSQL() const override;
};

class TMSIndexList : public TMSList {
 public:
  explicit TMSIndexList(TMSDatabase* database);
  std::string ClassName() const override { return "TMSIndexList"; }
  std::string GetRefreshSQL() const override;
  // Without a comment of its own an index takes the one of the constraint of its name.
  TMSListItem* LoadItemFromDataSet(TDataSet& row) override;
};

// The grants interface of tables, views, procedures and functions.
inline constexpr const char* kIID_MSGrants = "{1D201F91-0B2F-47CD-8915-09F0AC54148A}";
class IMSGrants {
 public:
  virtual ~IMSGrants() = default;
  virtual void GetGrantsSQL(std::string& text) = 0;
};

// One permission row of an object: the object permission index, the state (1 deny,
// 2 grant, 3 grant with grant option), the 0-based column (-1 the whole object).
struct TMSPermissionRect {
  uint8_t Action = 0;
  uint8_t ProtectType = 0;
  int Column = -1;
  std::string Grantee;
};

// The grant script of one object, read from sysprotects.
class TMSItemWithGrants : public TUnknownBase, public IMSGrants {
 public:
  explicit TMSItemWithGrants(TMSBaseItem* item) : FItem(item) {}
  // GRANT and DENY statements of the object's permissions, whole object first, then by
  // column; empty when it has none.
  void GetGrantsSQL(std::string& text) override;
  // The name of the column at a 0-based index; empty here.
  virtual std::string GetColumnName(int index) const;
  const std::vector<TMSPermissionRect>& Rows() const { return FRows; }

 protected:
  void* GetInterfaceEntry(const std::string& iid) override;
  TMSBaseItem* FItem;

 private:
  void ReadRows();
  std::vector<TMSPermissionRect> FRows;
};

// Of a table: column names from its columns collection.
class TMSTableWithGrants : public TMSItemWithGrants {
 public:
  using TMSItemWithGrants::TMSItemWithGrants;
  std::string GetColumnName(int index) const override;
};

// A report: kept in the database's table (kind kReportNoFile) or as a file.
class TMSReport : public TMetaReport {
 public:
  std::string ClassName() const override { return "TMSReport"; }
  // The statements on [dbo].[msmreports] of a stored report's changes.
  std::string GetAlterSQL() const override;
  void DoRefresh() override;
  void ApplyChanges() override;
};

class TMSReports : public TMetaReports {
 public:
  explicit TMSReports(TMSDatabase* database);
  std::string ClassName() const override { return "TMSReports"; }
  TMSReport* GetItem(int index) const { return static_cast<TMSReport*>(TCollection::GetItem(index)); }
  TMSDatabase* Database() const;
  // Stored reports first (when the table is there), then the report files of the report
  // folder; only for a connected database.
  void LoadReports(bool namesOnly);
  // The table msmreports is among the database's tables and can be read.
  bool HasReportsTable();

 protected:
  void DoRefresh() override { LoadReports(false); }
  void DoRefreshNames() override { LoadReports(true); }
};

// A stored report that is not found.
class EMSSQLMetaRefreshFail : public Exception {
 public:
  EMSSQLMetaRefreshFail(const std::string& objectName, const std::string& databaseName);
};

// Merges the rows of a query into a collection in their order by the name in column
// nameColumn (0-based), each row passed to filter first when given; rowProc fills an
// item unless namesOnly (or, for a cached database, when the item was never read). Items
// left behind are deleted, except reports of another kind than the stored ones. Raises
// "Database '%s' is not opened." for a closed connection. A transaction begun here is
// committed at the end.
void RefreshCollectionFromQuery(TMSDatabase& database, TMetaItemsCollection& collection, const std::string& sql,
                                bool namesOnly, int nameColumn, const std::function<bool(TDataSet& row)>& filter,
                                const std::function<void(TMetaItem& item, TDataSet& row)>& rowProc);
