/*
 * Reads SQL Server catalogue rows into collections of model objects and turns edits of those
 * objects into T-SQL scripts. A collection runs its refresh query and merges the rows at
 * LoadPosition, while a single object reloads itself through the same query, narrowed to its name
 * and schema. Edits are kept in the change list and the aspect bits; GetChangesSQL scripts them in
 * order, and ApplyChanges runs the script before AcceptApplied clears the marks. FHadComment and
 * the aspect bits are relative to the state last loaded or applied, so full reads, reloads and
 * applies end by setting them anew.
 */
#include "MSBase.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// Turns a null database into an exception, so that callers can use the reference without a test of
// their own. The text in what opens the message.
TMSDatabase& RequireDatabase(TMSDatabase* db, const std::string& what) {
  if (!db) throw Exception(what + " belongs to no SQL Server database");
  return *db;
}

// A format of the bind statements filled with values that go into string literals.
std::string FillLiteralFormat(const std::string& format, const std::vector<std::string>& values) {
  // Values are escaped one by one before formatting, because the quotes that belong to the format
  // itself must stay single: [O'Neil] goes in as [O''Neil].
  std::vector<TFormatArg> args;
  for (const std::string& v : values) args.emplace_back(EscapeSQLQuotes(v));
  return FormatText(format, args);
}

}  // namespace

TMSUserType UserTypeByCode(const std::string& code) {
  // Only the first letter counts, so padded codes work too. An empty code becomes '\0' and falls
  // to the default, a SQL user.
  switch (code.empty() ? '\0' : code[0]) {
    case 'U':
      return TMSUserType::msutNTUser;
    case 'G':
      return TMSUserType::msutNTGroup;
    case 'R':
      return TMSUserType::msutSqlRole;
    case 'A':
      return TMSUserType::msutAppRole;
    case 'C':
      return TMSUserType::msutCertificate;
    case 'K':
      return TMSUserType::msutAssymKey;
    default:
      return TMSUserType::msutSSUser;
  }
}

void FillDependencyInfo(TMSDependencyInfo& info, const std::string& objectName, const std::string& parentName,
                        bool read, bool updated, bool selectAll, int number, const std::string& parentType,
                        const std::string& objectType, const std::string& ownColumnName, const std::string& owner,
                        const std::string& columnName) {
  info.ObjectName = TrimRight(objectName);
  info.ParentName = TrimRight(parentName);
  info.ObjectType = TrimRight(objectType);
  info.ParentType = TrimRight(parentType);
  info.OwnColumnName = TrimRight(ownColumnName);
  info.Owner = TrimRight(owner);
  info.ColumnName = TrimRight(columnName);
  // The bits combine: a row that selects all and reads gives 1 | 4 = 5.
  info.Flags = static_cast<uint8_t>((selectAll ? kDependencySelectAll : 0) | (updated ? kDependencyUpdates : 0) |
                                    (read ? kDependencyReads : 0));
  // Compares the trimmed type, since a fixed-width catalogue column delivers "P " with a blank.
  // Other types get 0 whatever number was passed.
  info.ProcNumber = info.ObjectType == "P" ? number : 0;
}

// ---------------------------------------------------------------------------------------
// TMSBaseObject

TMSDatabase* TMSBaseObject::Database() const {
  // Null both without a database and with one of another class, so callers have to test the result
  // or go through RequireDatabase.
  return dynamic_cast<TMSDatabase*>(GetDatabase());
}

int TMSBaseObject::ServerVersion() const {
  TMSDatabase* db = Database();
  return db ? db->GetServerVersion() : 0;
}

TMSBaseCollection* TMSBaseObject::MSCollection() const {
  return dynamic_cast<TMSBaseCollection*>(GetCollection());
}

void TMSBaseObject::DoRefresh() {
  TMetaItem::DoRefresh();
  TMSBaseCollection* coll = MSCollection();
  if (!coll) throw Exception("The object " + GetName() + " belongs to no SQL Server collection");
  TMSDatabase& db = RequireDatabase(Database(), "The object " + GetName());
  // Rows go straight to LoadFromDataSet and not through the collection's LoadItemFromDataSet. An
  // override must therefore take over by itself whatever a single reload should update, comment
  // and principal included.
  const int rows =
      db.RunQuery(coll->GetRefreshSQL(GetName(), Schema()), [this](TDataSet& row) { LoadFromDataSet(row, false); });
  // Thrown before the flags are reset, so an object missing from the catalogue keeps its change
  // marks.
  if (rows == 0) throw ENoItem(Format("Item '%s' is not found in collection.", GetName()));
  ResetChangeFlags();
}

void TMSBaseObject::ApplyChanges() {
  TMSDatabase& db = RequireDatabase(Database(), "The object " + GetName());
  // AcceptApplied has to come second: when the script throws, it is skipped and the changes stay
  // pending for another attempt.
  db.ExecuteBatchScript(GetChangesSQL(), UsesTransaction());
  AcceptApplied();
}

void TMSBaseObject::Assign(const TPersistent& source) {
  TMetaItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSBaseObject*>(&source)) FPrincipal = src->GetPrincipal();
}

// ---------------------------------------------------------------------------------------
// TMSBaseItem

void TMSBaseItem::SetChanged(int aspect) {
  AddModification(mk::Altered);
  // One bit for each aspect from 0 to 7: aspect 3 sets 1 << 3 = 8. A larger number would not fit
  // the eight bits, so only the Altered entry above records it.
  if (aspect >= 0 && aspect < 8) FChangedAspects = static_cast<uint8_t>(FChangedAspects | (1u << aspect));
}

std::string TMSBaseItem::GetCommentSQL(const std::string& name, bool forceAdd) const {
  const int version = ServerVersion();
  if (!IsSQL2000OrLater(version)) return {};
  // A new item (and a new parent) without schema is written in the current user's one.
  auto fillSchema = [&](TMSBaseObject* obj) {
    // Touches only objects that are still to be created and have no schema; one that was loaded
    // keeps what the catalogue said.
    if (!obj || !obj->Schema().empty() || !obj->ChangeList().HasKind(mk::Created)) return;
    TMSDatabase* db = Database();
    if (!db) return;
    obj->SetSchema(IsSQL2005OrLater(version) ? db->GetDefaultSchema() : db->CurrentUser());
  };
  // Writes to the item although the method is const. This must happen before GetExtPropArgs, whose
  // result may contain the schema of the item or of its parent.
  fillSchema(const_cast<TMSBaseItem*>(this));
  fillSchema(dynamic_cast<TMSBaseObject*>(GetParentObject()));

  const std::string target = GetExtPropArgs(name);
  const std::string comment = EscapeSQLQuotes(GetComment());
  // FHadComment tells what the server holds. Without an old comment a new text is added and an
  // empty one writes nothing; with an old one, empty drops the property and other text updates it.
  // forceAdd takes the first path even if a comment was loaded, as for an object being created
  // again.
  if (!FHadComment || forceAdd) {
    if (GetComment().empty()) return {};
    return "EXEC sp_addextendedproperty 'MS_Description', N'" + comment + "', " + target + "\r\nGO";
  }
  if (GetComment().empty()) return "EXEC sp_dropextendedproperty 'MS_Description', " + target + "\r\nGO";
  return "EXEC sp_updateextendedproperty 'MS_Description', N'" + comment + "', " + target + "\r\nGO";
}

bool TMSBaseItem::IsBulkLoading() const {
  // The parent is looked at as well, since sub-items can be filled while the list of their tables
  // or views is read, when their own collection is not marked as refreshing.
  if (auto* coll = dynamic_cast<TRefreshableMetaCollection*>(GetCollection()); coll && coll->Refreshing) return true;
  TMetaObject* parent = GetParentObject();
  if (!parent) return false;
  if (parent->IsLoading()) return true;
  auto* parentColl = dynamic_cast<TRefreshableMetaCollection*>(parent->GetCollection());
  return parentColl && parentColl->Refreshing;
}

std::string TMSBaseItem::GetExtPropArgs(const std::string&) const {
  return {};
}

std::string TMSBaseItem::GetRenameSQL(const std::string& oldName) const {
  // The old name is qualified and bracketed, but the new one is passed bare: sp_rename takes it
  // literally, and brackets would become part of the name.
  return "EXEC sp_rename " + NQuoted(OwnerQualifiedName(oldName, Schema(), false)) + ", " + NQuoted(GetName()) +
         ", 'OBJECT'\r\nGO";
}

TMSBaseSubObjCollection* TMSBaseItem::SubCollection(TMSSubObjectKind) const {
  return nullptr;
}

std::string TMSBaseItem::GetChangesSQL() const {
  std::string text;
  const TModifyList& changes = ChangeList();
  for (int i = 0; i < changes.Count(); ++i) {
    // Published through ScriptedChangeIndex, so that an overridden script method can tell which
    // entry of the list it is writing. It returns to -1 after the loop.
    FScriptedChangeIndex = i;
    const TModifyItem* change = changes[i];
    std::string part;
    switch (change->Kind) {
      case mk::Created:
        part = GetCreateSQL();
        break;
      case mk::Dropped:
        part = GetDropSQL(change->Text);
        break;
      case mk::Rename:
        part = GetRenameSQL(change->Text);
        break;
      case mk::Altered:
        part = GetAlterSQL(change->Text);
        break;
      case mk::PendingStatement:
        part = change->Text;
        break;
      default:
        break;
    }
    // Kinds may return an empty text for a change they cover elsewhere. Skipping it here, before
    // the separator is added, keeps stray blank lines out of the script.
    if (part.empty()) continue;
    if (!text.empty()) text += "\r\n\r\n";
    text += part;
  }
  FScriptedChangeIndex = -1;
  return text;
}

void TMSBaseItem::AcceptApplied() {
  TMSBaseObject::AcceptApplied();
  FChangedAspects = 0;
  // The comment just applied becomes the baseline: if it is not empty, the next edit scripts an
  // update or a drop instead of an add.
  FHadComment = !GetComment().empty();
}

void TMSBaseItem::ResetChangeFlags() {
  FChangedAspects = 0;
  FHadComment = !GetComment().empty();
}

void TMSBaseItem::SetComment(const std::string& value) {
  // Blanks alone are stored as empty, while other text keeps its outer blanks. Setting "  " on an
  // item without comment is therefore no change.
  const std::string v = Trim(value).empty() ? std::string() : value;
  if (v == FComment) return;
  FComment = v;
  SetChanged(0);
}

void TMSBaseItem::Assign(const TPersistent& source) {
  TMSBaseObject::Assign(source);
  if (auto* src = dynamic_cast<const TMSBaseItem*>(&source)) {
    // Fields are copied directly, as SetComment would record an alteration. The copied flags let
    // the target script its comment as the source would.
    FComment = src->GetComment();
    FHadComment = src->FHadComment;
    FChangedAspects = src->FChangedAspects;
    SetIsSystem(src->GetIsSystem());
  }
}

// ---------------------------------------------------------------------------------------
// Sub-items, definitions, bindings

TMSBaseItem* TMSBaseSubItem::Parent() const {
  return dynamic_cast<TMSBaseItem*>(GetParentObject());
}

bool TMSBaseSubItem::GetIsSystem() const {
  TMSBaseItem* parent = Parent();
  // The item's own flag counts only while it has no parent.
  return parent ? parent->GetIsSystem() : FIsSystem;
}

const TPropTable* TMSItemWDef::Published() const {
  static const TPropTable table(TMSBaseItem::Published(),
                                {
                                    Prop::String<TMSItemWDef>(
                                        "Def", [](const TMSItemWDef& o) { return o.Def(); },
                                        [](TMSItemWDef& o, const std::string& v) { o.SetDef(v); }),
                                });
  return &table;
}

std::string TMSItemWDef::GetAlterText(const std::string& def) const {
  return CreateToAlter(def);
}

void TMSItemWDef::SetName(const std::string& value) {
  if (value == FName) return;
  const std::string old = FName;
  TMSBaseItem::SetName(value);
  // The definition is touched only if there was an old name to look for and the base call really
  // changed it.
  if (old.empty() || old == FName) return;
  // The position is 1-based, with 0 for no match. Renaming v1 to v2 in "CREATE VIEW v1 AS ..."
  // gives p = 13 and at = 12, so 12 characters are kept, v2 is put in and the rest follows from
  // offset 14.
  const int p = FindSQLKeyword(FDef, old);
  if (p > 0) {
    const size_t at = static_cast<size_t>(p - 1);
    // Goes through the virtual SetDef, so a kind that overrides it sees the new text.
    SetDef(FDef.substr(0, at) + FName + FDef.substr(at + old.size()));
  }
}

void TMSItemWDef::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSItemWDef*>(&source)) FDef = src->FDef;
}

bool TMSItemWithBinds::IsBindingsFresh() const {
  // Whole seconds are compared: an age of 1999 ms divides to 1 and is fresh, 2000 ms gives 2 and
  // is not.
  return FBindingsTick != 0 && (MetaTickCount() - FBindingsTick) / 1000 < 2;
}

void TMSItemWithBinds::LoadBindings() {
  FBindings.clear();
  // Cleared first and set again only after both queries succeed, so a failed load leaves an empty
  // list that counts as never loaded.
  FBindingsTick = 0;
  std::string name = GetName();
  // After a rename the server still knows the object by its old name, which the first pending
  // change carries in Text. Asking with the new name would find no bindings.
  if (ChangeList().Count() > 0 && !ChangeList()[0]->Text.empty()) name = ChangeList()[0]->Text;
  auto* coll = dynamic_cast<TMSItemsWithBindsCollection*>(GetCollection());
  if (!coll) throw Exception("The object " + GetName() + " belongs to no collection of bound objects");
  TMSDatabase& db = RequireDatabase(Database(), "The object " + GetName());

  std::vector<TMSBinding> bindings;
  {
    TMSDependencyList usedBy, uses;
    CollectDependencyRows(coll->GetDependentsSQL(name, Schema()), usedBy, uses);
    for (const TMSDependencyList* list : {&usedBy, &uses})
      for (const auto& d : *list) {
        // Columns go to the front and types to the back, and the query below appends its columns
        // last. GetRecreateSQL writes its statements in this list order.
        if (d->ObjectType == "U")
          bindings.insert(bindings.begin(), {BracketPath(d->Owner, d->ObjectName, d->ColumnName), 0});
        else if (d->ObjectType == "T")
          bindings.push_back({BracketName(d->ObjectName), 4});
      }
  }
  db.RunQuery(coll->GetBoundColumnsSQL(name, Schema()), [&](TDataSet& row) {
    bindings.push_back({BracketPath(RowText(row, "usrname"), RowText(row, "name"), RowText(row, "colname")), -1});
  });
  FBindings = std::move(bindings);
  FBindingsTick = MetaTickCount();
}

std::string TMSItemWithBinds::GetRecreateSQL(const std::string& name, const std::string& bindFormat,
                                             const std::string& unbindFormat) {
  // The bindings must be known before the script is built, because the server refuses to drop a
  // default or rule that is still bound.
  if (!IsBindingsFresh()) LoadBindings();
  std::string dropName = name;
  // DROP needs the name the server has now, while CREATE and the bind statements use the current
  // one.
  if (ChangeList().Count() > 0 && !ChangeList()[0]->Text.empty()) dropName = ChangeList()[0]->Text;
  std::string unbind, rebind;
  for (const TMSBinding& b : FBindings) {
    if (b.Marker == -1) {
      rebind += FillLiteralFormat(unbindFormat, {b.Target}) + "\r\n\r\n";
    } else {
      unbind += FillLiteralFormat(unbindFormat, {b.Target}) + "\r\n\r\n";
      rebind += FillLiteralFormat(bindFormat, {GetName(), b.Target}) + "\r\n\r\n";
    }
  }
  std::string text = unbind + GetDropSQL(dropName) + "\r\n\r\n" + GetCreateSQL() + "\r\n\r\n" + rebind;
  // Cuts the last "\r\n\r\n", four characters. The text ends with it even when nothing is bound,
  // since one always follows the CREATE part.
  text.resize(text.size() - 4);
  return text;
}

std::string TMSItemWithBinds::GetRenameSQL(const std::string& oldName) const {
  // The recreate script already drops the old name and creates the new one, so a later sp_rename
  // would find nothing to rename.
  if (AspectChanged(1) && ChangeList().HasKind(mk::Altered)) return {};
  return TMSBaseItem::GetRenameSQL(oldName);
}

// ---------------------------------------------------------------------------------------
// Collections

TMSDatabase* TMSBaseCollection::Database() const {
  return dynamic_cast<TMSDatabase*>(GetDatabase());
}

int TMSBaseCollection::ServerVersion() const {
  TMSDatabase* db = Database();
  return db ? db->GetServerVersion() : 0;
}

TMetaNamedItem* TMSBaseCollection::FindItem(const std::string& name, const std::string& schema, bool ignoreCase) const {
  // ignoreCase can only loosen the comparison; in a collection that is not case-sensitive it makes
  // no difference.
  const bool exact = IsCaseSensitive() && !ignoreCase;
  auto same = [exact](const std::string& a, const std::string& b) { return exact ? a == b : SameNameNoCase(a, b); };
  TMetaNamedItem* candidate = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TMetaNamedItem* item = TMetaNamedItemCollection::GetItem(i);
    if (!same(item->Name(), name)) continue;
    if (!schema.empty() && !same(item->Schema(), schema)) continue;
    candidate = item;
    // Stops at the best match only. Searching "t" without a schema among bob's t and dbo's t gives
    // dbo's in either order; if only bob and ann own one, the later of the two is returned.
    if (item->Name() == name && (!schema.empty() || item->Schema() == "dbo")) break;
  }
  return candidate;
}

TMSBaseObject* TMSBaseCollection::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  const std::string owner = RowText(row, "owner");
  const std::string name = RowText(row, "Name");
  auto* item = static_cast<TMSBaseObject*>(MergeItemAt(LoadPosition, name, owner));
  ++LoadPosition;
  LastMerged = item;
  // A query without the cmt column leaves the comment alone, whereas a null in that column clears
  // it.
  if (RowHasField(row, "cmt")) item->LoadComment(RowText(row, "cmt"));
  if (!namesOnly) item->LoadFromDataSet(row, false);
  // Set after the item has read its row, so this value wins. A row without the column leaves the
  // principal empty.
  item->SetPrincipal(RowText(row, "principal"));
  return item;
}

void TMSBaseCollection::DoRefresh() {
  TMSDatabase& db = RequireDatabase(Database(), "The collection " + ClassName());
  LoadPosition = 0;
  LastMerged = nullptr;
  BeginUpdate();
  try {
    // The old items are gone before the query runs, so a failure does not bring them back.
    // EndUpdate is called on both paths to balance BeginUpdate.
    Clear();
    db.RunQuery(GetRefreshSQL("", ""), [this](TDataSet& row) { LoadItemFromDataSet(row, false); });
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // Waits until the rows are in, so that FHadComment is taken from the loaded comments and marks
  // set while loading are cleared.
  for (int i = 0; i < Count(); ++i) GetItem(i)->ResetChangeFlags();
}

void TMSBaseCollection::DoRefreshNames() {
  TMSDatabase& db = RequireDatabase(Database(), "The collection " + ClassName());
  LoadPosition = 0;
  LastMerged = nullptr;
  BeginUpdate();
  try {
    // Nothing is cleared here, so that items can be merged by name and kept. Rows fill the
    // positions from 0 up, and what lies beyond them is no longer in the catalogue: with 5 items
    // and 3 rows the last two are deleted.
    const int rows = db.RunQuery(GetRefreshSQL("", ""), [this](TDataSet& row) { LoadItemFromDataSet(row, true); });
    while (Count() > rows) Delete(Count() - 1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TMSBaseObject* TMSBaseObjCollection::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  TMSBaseObject* item = TMSBaseOwnedCollection::LoadItemFromDataSet(row, namesOnly);
  // Without a status column the flag stays as it was.
  if (RowHasField(row, "status")) item->SetIsSystem(RowInt(row, "status") < 0);
  return item;
}

TMSBaseItem* TMSBaseSubObjCollection::ParentItem() const {
  return dynamic_cast<TMSBaseItem*>(Owner());
}

bool TMSBaseSubObjCollection::IsOwnerListRefreshing() const {
  TMSBaseItem* parent = ParentItem();
  auto* list = parent ? dynamic_cast<TRefreshableMetaCollection*>(parent->GetCollection()) : nullptr;
  // A names-only read of the owners does not count, because their sub-objects are not read along
  // with it.
  return list && list->Refreshing && !list->RefreshingNames;
}

TMSBaseObject* TMSBaseSubObjCollection::Add() {
  auto* item = static_cast<TMSBaseObject*>(AddNew());
  if (TMSBaseItem* parent = ParentItem()) item->SetSchema(parent->Schema());
  return item;
}

TMetaNamedItem* TMSBaseSubObjCollection::FindItem(const std::string& name, const std::string&, bool ignoreCase) const {
  const bool exact = IsCaseSensitive() && !ignoreCase;
  TMetaNamedItem* last = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TMetaNamedItem* item = TMetaNamedItemCollection::GetItem(i);
    // An exact match ends the search even where case is ignored, so with "ID" and "id" present
    // each is found by its own spelling.
    if (item->Name() == name) return item;
    if (!exact && SameNameNoCase(item->Name(), name)) last = item;
  }
  return last;
}

TMSBaseObject* TMSBaseSubObjCollection::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  TMSBaseObject* item = TMSBaseOwnedCollection::LoadItemFromDataSet(row, namesOnly);
  if (namesOnly && item->Schema().empty())
    if (TMSBaseItem* parent = ParentItem()) item->SetSchema(parent->Schema());
  return item;
}

// ---------------------------------------------------------------------------------------
// Finding by text

void SplitNameAndOwner(const std::string& text, std::string& name, std::string& owner) {
  // These defaults stand for any text that does not end in "name (owner)" form.
  name = text;
  owner = "dbo";
  if (text.empty() || text.back() != ')') return;
  const size_t p = LastPos(" (", text);  // 1-based position of the blank
  // For "Tools (bob)" p is 6: the name is the first 5 characters and the owner the 3 from offset 7
  // up to the bracket. A blank in first place would leave no name, so the text is then kept whole.
  if (p < 2 || p + 1 >= text.size()) return;
  name = text.substr(0, p - 1);
  owner = text.substr(p + 1, text.size() - 1 - (p + 1));
}

TMetaNamedItem* FindItemByText(const TMSBaseCollection& collection, const std::string& text) {
  const bool schemas = collection.UsesSchemas();
  std::string schema, name = text;
  if (schemas) {
    schema = ExtractOwnerPart(text);
    name = ExtractNamePart(text, ".");
  }
  if (TMetaNamedItem* found = collection.FindItem(name, schema, false)) return found;
  const bool sub = dynamic_cast<const TMSBaseSubObjCollection*>(&collection) != nullptr;
  if (schema.empty() && !sub) {
    std::string n, o;
    SplitNameAndOwner(text, n, o);
    // The split brought nothing new, so a second search for the same name is spared.
    if ((o == "dbo" || o.empty()) && n == name) return nullptr;
    return collection.FindItem(n, o, false);
  }
  if (schemas) {
    // The schema may itself contain a dot. For "a.b.c" the first search took schema a and name
    // b.c; this one tries schema a.b and name c.
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
      return collection.FindItem(name.substr(dot + 1), schema + "." + name.substr(0, dot), false);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Catalogue text builders

std::string CommentJoinText(int version, const std::string& idExpr, const std::string& minorIdExpr, int kind) {
  if (!IsSQL2000OrLater(version)) return {};
  // Both tables are indexed by kind, with slot 0 as filler. An index, kind 5, is class 7 in
  // sys.extended_properties but type 6 in sysproperties.
  static const int kClass[] = {-1, 1, 1, 2, 2, 7, 6, 4};
  static const int kType[] = {-1, 0, 4, 5, 5, 6, 1, 2};
  // Kind 0 or one out of range adds no class condition. Ids are unique only within a class, so
  // without it a property of something else with the same id could join.
  const bool hasKind = kind >= 1 && kind <= 7;
  std::string s;
  if (IsSQL2005OrLater(version)) {
    s = " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = " + idExpr;
    if (!minorIdExpr.empty()) s += " AND p.minor_id = " + minorIdExpr;
    if (hasKind) s += " AND p.class = " + std::to_string(kClass[kind]);
  } else {
    s = " LEFT OUTER JOIN sysproperties p ON p.id = " + idExpr;
    if (!minorIdExpr.empty()) s += " AND p.smallid = " + minorIdExpr;
    if (hasKind) s += " AND p.type = " + std::to_string(kType[kind]);
  }
  return s + " AND p.name = 'MS_Description'";
}

std::string SchemaJoinText(int version, const std::string& alias, const std::string& objectAlias) {
  if (IsSQL2005OrLater(version))
    return " JOIN sys.schemas " + alias + " ON " + alias + ".schema_id = " + objectAlias + ".schema_id";
  return " JOIN sysusers " + alias + " ON " + alias + ".uid = " + objectAlias + ".uid";
}

std::string ObjectJoinText(int version, const std::string& alias, const std::string& idExpr) {
  if (IsSQL2005OrLater(version)) return " JOIN sys.objects " + alias + " ON " + alias + ".object_id = " + idExpr;
  return " JOIN sysobjects " + alias + " ON " + alias + ".id = " + idExpr;
}

std::string CommentValueText(int version, const std::string& alias) {
  return "CAST(" + alias + ".[value] AS " + (IsSQL2005OrLater(version) ? "nvarchar(max)" : "nvarchar(4000)") + ")";
}

std::string BracketPath(const std::string& a, const std::string& b, const std::string& c) {
  std::string s = BracketName(a);
  // The third part is looked at only when there is a second, so a column can never follow directly
  // after the first part.
  if (!b.empty()) {
    s += "." + BracketName(b);
    if (!c.empty()) s += "." + BracketName(c);
  }
  return s;
}

std::string ExtractOwnerPart(const std::string& text) {
  return ExtractPrefixPart(text, ".");
}

// ---------------------------------------------------------------------------------------
// Rows

bool RowHasField(const TDataSet& row, const std::string& field) {
  return row.FindField(field) != nullptr;
}

std::string RowText(const TDataSet& row, const std::string& field) {
  const TField* f = row.FindField(field);
  // A missing field and a null both give an empty text; callers that must tell them apart ask
  // RowHasField first.
  return f && !f->IsNull() ? TrimRight(f->AsString()) : std::string();
}

int64_t RowInt(const TDataSet& row, const std::string& field, int64_t def) {
  const TField* f = row.FindField(field);
  // The default stands in for a missing field as well as for a null, so a stored 0 is told apart
  // only with another default.
  return f && !f->IsNull() ? f->AsInteger() : def;
}

bool RowBool(const TDataSet& row, const std::string& field) {
  const TField* f = row.FindField(field);
  return f && !f->IsNull() && f->AsBoolean();
}
