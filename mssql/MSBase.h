#pragma once
// The bases of every object and collection of the SQL Server model, on the managed model
// of core/BaseMeta.h: how a collection reads its items from the catalogue and merges them
// by name, how one object is read again, how items are found by name and owner, how an
// object's pending changes become a T-SQL change script and are applied, how comments are
// kept as MS_Description extended properties, and the text builders that the catalogue
// queries share (comment, schema and object joins). The object kinds themselves (tables,
// views, routines, principals, ...) derive from these.
//
// Threads: an object belongs to the thread of the database that holds it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseMeta.h"

class TDataSet;
class TMSDatabase;
class TMSBaseCollection;
class TMSBaseSubObjCollection;

// The kinds of database principal.
enum class TMSUserType : uint8_t {
  msutNTUser,
  msutNTGroup,
  msutSSUser,
  msutAlias,
  msutSqlRole,
  msutAppRole,
  msutCertificate,
  msutAssymKey
};
// By the first letter of a catalogue type code: U, G, R, A, C, K; anything else a SQL user.
TMSUserType UserTypeByCode(const std::string& code);

// The collections a table or view owns, as the database asks for them.
enum class TMSSubObjectKind : uint8_t { Fields, Indices, Checks, Triggers, ForeignKeys };

// One object on the other side of a dependency.
struct TMSDependencyInfo {
  int ProcNumber = 0;  // number within a numbered procedure group (type "P", before SQL Server 2005)
  std::string Owner;
  std::string ColumnName;  // the column of that object involved
  std::string ObjectName;
  std::string OwnColumnName;  // the column of this object involved
  uint8_t Flags = 0;          // kDependencySelectAll | kDependencyUpdates | kDependencyReads
  std::string ObjectType;     // "U", "V", "P", "TR", "FN", "T" (type), "XC" (XML schema collection), ...
  std::string ParentName;
  std::string ParentType;
};
constexpr uint8_t kDependencySelectAll = 1, kDependencyUpdates = 2, kDependencyReads = 4;
using TMSDependencyList = std::vector<std::unique_ptr<TMSDependencyInfo>>;

// Sets every field (texts right-trimmed); the number only for type "P".
void FillDependencyInfo(TMSDependencyInfo& info, const std::string& objectName, const std::string& parentName,
                        bool read, bool updated, bool selectAll, int number, const std::string& parentType,
                        const std::string& objectType, const std::string& ownColumnName, const std::string& owner,
                        const std::string& columnName);

// Base of every object of the model: the owner principal, the one-object reload, the
// apply of the change script.
class TMSBaseObject : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMSBaseObject"; }

  // The SQL Server database of the object's collection; null outside one.
  TMSDatabase* Database() const;
  // The server's major version (0 while unknown or outside a database).
  int ServerVersion() const;
  const std::string& GetSchema() const { return Schema(); }
  virtual std::string GetPrincipal() const { return FPrincipal; }
  virtual void SetPrincipal(const std::string& value) { FPrincipal = value; }
  // The comment as the catalogue has it; no change is recorded.
  void LoadComment(const std::string& text) { FComment = text; }

  // Fills the object from one catalogue row of its collection's query.
  virtual void LoadFromDataSet(TDataSet& row, bool namesOnly) = 0;
  // Whether the change script runs in a confirmed transaction.
  virtual bool UsesTransaction() const { return true; }
  std::string GetDropSQL(const std::string& name = "") const override = 0;
  // Ends every load: the change marks are cleared.
  void ResetChangeFlags() override {}
  // The change script of the pending changes.
  virtual std::string GetChangesSQL() const { return {}; }
  // The change script, as the managed model asks for it.
  std::string GetAlterSQL() const final { return GetChangesSQL(); }
  // After the change script ran (here or as part of the database's script): the applied
  // change is recorded and the change marks cleared.
  virtual void AcceptApplied() { TMetaObject::ApplyChanges(); }

  // Reads the object again with its collection's query; "Item '%s' is not found in
  // collection." (ENoItem) when the catalogue has no row for it.
  void DoRefresh() override;
  // Runs the change script (in a confirmed transaction when UsesTransaction), then
  // records the applied change; a failure leaves the changes pending.
  void ApplyChanges() override;
  void Assign(const TPersistent& source) override;

 protected:
  TMSBaseCollection* MSCollection() const;
  std::string FPrincipal;
};

// An object with dependencies in the server's dependency catalogue.
class TMSBaseDpndObject : public TMSBaseObject {
 public:
  std::string ClassName() const override { return "TMSBaseDpndObject"; }
  virtual bool HasDependencies() const { return true; }
  // Empties both lists, then fills them with what the catalogue records: usedBy the
  // objects that depend on this one, uses those it depends on. Kinds add their own
  // queries behind this one. On failure both lists are empty and the error passes on.
  virtual void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses);

 protected:
  // The two extra conditions of the general query (none here).
  virtual void GetDependencyConditions(std::string& e1, std::string& e2) const;
  // Of a table or view: the dependencies of objects whose parent it is count too.
  void ParentDependencyConditions(std::string& e1, std::string& e2) const;
  // Of a numbered procedure before SQL Server 2005: only its own number.
  void NumberDependencyConditions(int number, std::string& e1, std::string& e2) const;
  // Runs one more dependency query whose rows carry "onobj", "usrname", "type" and "name"
  // (and maybe "parname", "colname", "depcolname", "partype"); call only inside
  // GetDependencies. On failure both lists are emptied and the error passes on.
  void RunDependencyQuery(const std::string& sql);
  void ReadDependencyRow(TDataSet& row);
  // Runs a query of that kind into two lists of the caller's, outside GetDependencies.
  void CollectDependencyRows(const std::string& sql, TMSDependencyList& usedBy, TMSDependencyList& uses);

 private:
  void ReadDependencyQueryRow(TDataSet& row);
  TMSDependencyList* FUsedBy = nullptr;
  TMSDependencyList* FUses = nullptr;
};

// An item of the model: comments as extended properties, changed aspects, change script.
class TMSBaseItem : public TMSBaseDpndObject {
 public:
  std::string ClassName() const override { return "TMSBaseItem"; }

  bool HadComment() const { return FHadComment; }
  uint8_t ChangedAspects() const { return FChangedAspects; }
  bool AspectChanged(int aspect) const { return aspect >= 0 && aspect < 8 && (FChangedAspects >> aspect) & 1; }
  // Records an altered change and marks the aspect (0 comment, 1 definition, the others
  // the kind's own); aspects above 7 are only recorded.
  void SetChanged(int aspect);
  // The MS_Description statement for the comment: add, update or drop as the item had
  // one when it was loaded (add with forceAdd); empty before SQL Server 2000.
  std::string GetCommentSQL(const std::string& name, bool forceAdd) const;
  // True while the item's collection or its parent is being read as a whole.
  bool IsBulkLoading() const;
  // The position in the change list of the change GetChangesSQL is scripting.
  int ScriptedChangeIndex() const { return FScriptedChangeIndex; }

  // The level arguments of the extended-property procedures (empty here).
  virtual std::string GetExtPropArgs(const std::string& name) const;
  using TMSBaseObject::GetAlterSQL;
  // The alteration statements for the pending altered change of that name.
  virtual std::string GetAlterSQL(const std::string& oldName) const = 0;
  // "EXEC sp_rename N'[schema].[old]', N'new', 'OBJECT'".
  virtual std::string GetRenameSQL(const std::string& oldName) const;
  // The collection of the sub-objects of that kind (tables and views); none here.
  virtual TMSBaseSubObjCollection* SubCollection(TMSSubObjectKind kind) const;

  // The pending changes in their order, joined by blank lines.
  std::string GetChangesSQL() const override;
  void AcceptApplied() override;
  void ResetChangeFlags() override;
  // A blank value counts as empty; a different value marks aspect 0.
  void SetComment(const std::string& value) override;
  void Assign(const TPersistent& source) override;

 protected:
  bool FHadComment = false;
  uint8_t FChangedAspects = 0;
  mutable int FScriptedChangeIndex = -1;
};

// An item of a table or view.
class TMSBaseSubItem : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSBaseSubItem"; }
  // The table or view the item belongs to; null outside one.
  TMSBaseItem* Parent() const;
  // Statements to run after the parent's CREATE statement (none here).
  virtual std::string GetAfterCreateSQL() const { return {}; }
  // A sub-item is a system object when its parent is.
  bool GetIsSystem() const override;
};

// An item whose change script runs without a transaction.
class TMSItemWOTran : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSItemWOTran"; }
  bool UsesTransaction() const override { return false; }
};

// An item held as its definition text (CREATE statement), as the server stores it.
class TMSItemWDef : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSItemWDef"; }
  const TPropTable* Published() const override;
  const std::string& Def() const { return FDef; }
  virtual void SetDef(const std::string& value) { FDef = value; }
  // The definition as an ALTER statement.
  std::string GetAlterText(const std::string& def) const;
  // A new name also replaces the first whole-word occurrence of the old name in the
  // definition (outside strings and comments).
  void SetName(const std::string& value) override;
  void Assign(const TPersistent& source) override;

 protected:
  std::string FDef;
};

// One column or type a default or rule is bound to.
struct TMSBinding {
  std::string Target;  // "[owner].[table].[column]" or "[type]"
  int Marker = 0;      // 0 a column, 4 a type, -1 a column that has it through its type
};

// An item bound to columns and types (defaults and rules): its changes are made by
// unbinding, dropping, creating and binding again.
class TMSItemWithBinds : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSItemWithBinds"; }
  const std::vector<TMSBinding>& Bindings() const { return FBindings; }
  // Loaded less than two whole seconds ago.
  bool IsBindingsFresh() const;
  void LoadBindings();
  // Unbind statements, DROP, CREATE, bind statements; bindFormat takes the item's name
  // and the target, unbindFormat the target.
  std::string GetRecreateSQL(const std::string& name, const std::string& bindFormat, const std::string& unbindFormat);
  // Empty while a definition change recreates the item; else the base statement.
  std::string GetRenameSQL(const std::string& oldName) const override;

 private:
  std::vector<TMSBinding> FBindings;
  uint32_t FBindingsTick = 0;  // 0 never loaded
};

// Base of every collection of the model: reading and merging catalogue rows.
class TMSBaseCollection : public TMetaItemsCollection {
 public:
  TMSBaseCollection(TPersistent* owner, TMetaItemClass itemClass) : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMSBaseCollection"; }

  TMSDatabase* Database() const;
  int ServerVersion() const;
  TMSBaseObject* GetItem(int index) const { return static_cast<TMSBaseObject*>(TCollection::GetItem(index)); }
  TMSBaseObject* Find(const std::string& name, const std::string& schema = "") const {
    return static_cast<TMSBaseObject*>(FindItem(name, schema, false));
  }

  int LoadPosition = 0;                 // where the next catalogue row is merged
  TMSBaseObject* LastMerged = nullptr;  // the item of the last row merged

  // Names compared exactly (or without case with ignoreCase): the first exact name match
  // with the schema when one is given, without one the first exact match owned by "dbo";
  // else the last match; null when none.
  TMetaNamedItem* FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const override;
  // Merges one catalogue row at the load position ("Name", "owner", "cmt", "principal")
  // and, unless namesOnly, lets the item read the rest. The item merged.
  virtual TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly);
  // The catalogue query of the collection; empty name and schema ask for all items.
  virtual std::string GetRefreshSQL(const std::string& name, const std::string& schema) const = 0;

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override;
};

// A collection owned by the database or by an item.
class TMSBaseOwnedCollection : public TMSBaseCollection {
 public:
  using TMSBaseCollection::TMSBaseCollection;
  std::string ClassName() const override { return "TMSBaseOwnedCollection"; }
};

// The collections of database-level objects; a negative "status" marks a system object.
class TMSBaseObjCollection : public TMSBaseOwnedCollection {
 public:
  using TMSBaseOwnedCollection::TMSBaseOwnedCollection;
  std::string ClassName() const override { return "TMSBaseObjCollection"; }
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
};

// Defaults and rules: the queries of what an item is bound to.
class TMSItemsWithBindsCollection : public TMSBaseObjCollection {
 public:
  using TMSBaseObjCollection::TMSBaseObjCollection;
  std::string ClassName() const override { return "TMSItemsWithBindsCollection"; }
  // Columns and types the item is bound to (rows for the dependency row reader).
  virtual std::string GetDependentsSQL(const std::string& name, const std::string& schema) const = 0;
  // Columns that have the binding through their type ("usrname", "name", "colname").
  virtual std::string GetBoundColumnsSQL(const std::string& name, const std::string& schema) const = 0;
};

// The items of one table or view.
class TMSBaseSubObjCollection : public TMSBaseOwnedCollection {
 public:
  using TMSBaseOwnedCollection::TMSBaseOwnedCollection;
  std::string ClassName() const override { return "TMSBaseSubObjCollection"; }
  // The table or view that owns the collection; null when none.
  TMSBaseItem* ParentItem() const;
  // True while the list that holds the owner (the tables, the views) reads all its objects
  // with their sub-objects: the catalogue queries then take the rows of every owner at once.
  bool IsOwnerListRefreshing() const;
  // A new item, with the parent's schema.
  TMSBaseObject* Add();
  // Schema ignored: the first exact name match, else the last match.
  TMetaNamedItem* FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const override;
  // In a names-only read an item without schema takes the parent's.
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;
};

// The item named by a text: "owner.name" in a collection with schemas, "name (owner)"
// too in the others; null when none.
TMetaNamedItem* FindItemByText(const TMSBaseCollection& collection, const std::string& text);
// "name (owner)" split into its parts; any other text is a name owned by "dbo".
void SplitNameAndOwner(const std::string& text, std::string& name, std::string& owner);

// Kinds of CommentJoinText: 0 any object, 1 object, 2 column of a table or view,
// 3 column or parameter of a function, 4 parameter of a procedure, 5 index, 6 user data
// type, 7 database user or role.
// The join of the MS_Description property as alias p; empty before SQL Server 2000.
std::string CommentJoinText(int version, const std::string& idExpr, const std::string& minorIdExpr, int kind);
// " JOIN sys.schemas a ON a.schema_id = o.schema_id", before SQL Server 2005 sysusers by uid.
std::string SchemaJoinText(int version, const std::string& alias, const std::string& objectAlias);
// " JOIN sys.objects a ON a.object_id = id", before SQL Server 2005 sysobjects by id.
std::string ObjectJoinText(int version, const std::string& alias, const std::string& idExpr);
// The comment column of the catalogue queries: the MS_Description value of alias p read
// whole and in Unicode (nvarchar(max) from SQL Server 2005 on; nvarchar(4000), the most a
// property holds, before), where a cast to varchar(8000) would cut it and lose characters
// outside the server's code page.
std::string CommentValueText(int version, const std::string& alias = "p");
// [a], [a].[b] or [a].[b].[c] (empty later parts left out).
std::string BracketPath(const std::string& a, const std::string& b, const std::string& c);
// The part before the first "." that stands before any "(".
std::string ExtractOwnerPart(const std::string& text);

// Right-trimmed text of a row's field; empty when the row has no such field or it is null.
std::string RowText(const TDataSet& row, const std::string& field);
bool RowHasField(const TDataSet& row, const std::string& field);
int64_t RowInt(const TDataSet& row, const std::string& field, int64_t def = 0);
bool RowBool(const TDataSet& row, const std::string& field);
