/*
 * Reads the permissions of one database principal and writes the GRANT, REVOKE and DENY statements
 * for those that were changed. Each securable, and each column with permissions of its own, has
 * two arrays of states: Loaded as last read or accepted, and Current as wanted. A state is 0 for
 * none, 1 for denied, 2 for granted and 3 for granted with grant option. Refresh fills both arrays
 * alike, SetState changes Current alone, and GetSQL writes the differences. AcceptChanges has to
 * follow once the statements have run, or they would be written again.
 */
#include "MSGrants.h"

#include <algorithm>

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSUsers.h"
#include "MSVersion.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// The position is the class code, so the order must not change: SecurableClassByCode returns
// positions in this list, such as 11 for OBJECT and 15 for SCHEMA. The empty entry 0 stands for an
// unknown class.
const char* const kKeywords[] = {"",
                                 "APPLICATION ROLE",
                                 "ASSEMBLY",
                                 "ASYMMETRIC KEY",
                                 "CERTIFICATE",
                                 "CONTRACT",
                                 "DATABASE",
                                 "ENDPOINT",
                                 "FULLTEXT CATALOG",
                                 "LOGIN",
                                 "MESSAGE TYPE",
                                 "OBJECT",
                                 "REMOTE SERVICE BINDING",
                                 "ROLE",
                                 "ROUTE",
                                 "SCHEMA",
                                 "SERVER",
                                 "SERVICE",
                                 "SYMMETRIC KEY",
                                 "TYPE",
                                 "USER",
                                 "XML SCHEMA COLLECTION"};

// The statements of one wanted state v: the permissions that reach v, grouped by grantor
// (in grantor order), one statement per group.
std::string StateStatements(const char* format, uint8_t v, const TMSPermissionStates& current,
                            const TMSPermissionStates& loaded, const TMSPermissionGrantors& grantors,
                            const std::string& securable, const std::string& grantee) {
  // Takes only the permissions that arrive at v. One that was loaded with v already is skipped, so
  // unchanged permissions give no statement.
  std::vector<int> collected;
  for (int i = 0; i < kMSObjectPermissionCount; ++i)
    if (current[static_cast<size_t>(i)] == v && loaded[static_cast<size_t>(i)] != v) collected.push_back(i);
  // The groups below are runs of neighbours, so entries with the same grantor must be brought
  // together first. A stable sort keeps the permissions of one grantor in ascending order.
  std::stable_sort(collected.begin(), collected.end(), [&](int a, int b) {
    return LowerCase(grantors[static_cast<size_t>(a)]) < LowerCase(grantors[static_cast<size_t>(b)]);
  });
  std::string text;
  size_t i = 0;
  while (i < collected.size()) {
    const std::string& grantor = grantors[static_cast<size_t>(collected[i])];
    TMSPermissionSet set = 0;
    // Moves the index of the outer loop and takes at least one entry, so the outer loop ends.
    // Permissions 0 and 3 of one grantor become the set 1 | 8 = 9 and share a statement.
    for (; i < collected.size() && grantors[static_cast<size_t>(collected[i])] == grantor; ++i)
      set = static_cast<TMSPermissionSet>(set | (1u << collected[i]));
    const std::string suffix = grantor.empty() ? "" : " AS " + BracketName(grantor);
    text += FormatText(format, {ObjectPermissionsText(set), securable, BracketName(grantee), suffix}) + "\r\n\r\n";
  }
  return text;
}

// All four formats take the permissions, the securable, the grantee and the AS suffix, in this
// order. The suffix brings its own leading blank, hence no space before the last %s. REVOKE and
// DENY carry CASCADE because the server refuses them without it when the grantee holds the
// permission with grant option.
const char* const kGrant = "GRANT %s\r\nON %s\r\nTO %s%s\r\nGO";
const char* const kGrantOption = "GRANT %s\r\nON %s\r\nTO %s WITH GRANT OPTION%s\r\nGO";
const char* const kRevoke = "REVOKE %s\r\nON %s\r\nFROM %s CASCADE%s\r\nGO";
const char* const kDeny = "DENY %s\r\nON %s\r\nTO %s CASCADE%s\r\nGO";

// Handles one securable, or one column of it. A permission loaded as 2 and now 0 gives a REVOKE,
// one loaded as 0 and now 1 gives a DENY, and one with equal states gives nothing.
std::string PartText(const TMSPermissionStates& current, const TMSPermissionStates& loaded,
                     const TMSPermissionGrantors& grantors, const std::string& securable, const std::string& grantee) {
  std::string text = StateStatements(kGrant, 2, current, loaded, grantors, securable, grantee);
  // A single permission going from 2 to 3 is enough to write the REVOKE, which then covers all
  // permissions that newly reach 3. For one that was at 0 the REVOKE has no effect.
  bool raised = false;
  for (int i = 0; i < kMSObjectPermissionCount; ++i)
    if (loaded[static_cast<size_t>(i)] == 2 && current[static_cast<size_t>(i)] == 3) raised = true;
  // Granted before, now with grant option: the plain grant goes first.
  if (raised) text += StateStatements(kRevoke, 3, current, loaded, grantors, securable, grantee);
  text += StateStatements(kGrantOption, 3, current, loaded, grantors, securable, grantee);
  text += StateStatements(kRevoke, 0, current, loaded, grantors, securable, grantee);
  text += StateStatements(kDeny, 1, current, loaded, grantors, securable, grantee);
  return text;
}

// Each statement ends in a blank line, as does the last one. Cutting the breaks off the end lets
// the caller place its own separator between grants.
std::string StripTrailingBreaks(std::string s) {
  while (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace

// A code past the end of the list gives an empty keyword, the same as the unknown class 0.
std::string SecurableClassKeyword(uint8_t code) {
  return code < std::size(kKeywords) ? kKeywords[code] : "";
}

// Turns the class number of sys.database_permissions into a position in kKeywords; class 6, a
// type, becomes 19, for example. A number without a case becomes 0.
uint8_t SecurableClassByCode(int permissionClass, const std::string& principalType) {
  switch (permissionClass) {
    case 0:
      return 6;
    case 1:
      return 11;
    case 3:
      return 15;
    // Class 4 covers every kind of database principal, so the type letter has to decide: A is an
    // application role, R a role, and the rest, an empty type included, count as users.
    case 4: {
      const std::string t = UpperCase(Trim(principalType));
      if (t == "A") return 1;
      if (t == "R") return 13;
      return 20;
    }
    case 5:
      return 2;
    case 6:
      return 19;
    case 10:
      return 21;
    case 15:
      return 10;
    case 16:
      return 5;
    case 17:
      return 17;
    case 18:
      return 12;
    case 19:
      return 14;
    case 23:
      return 8;
    case 24:
      return 18;
    case 25:
      return 4;
    case 26:
      return 3;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// One grant

int TMSGrant::IndexOfColumn(const std::string& name) const {
  // An exact match wins at once; otherwise the last name that matches without regard to case is
  // taken. Among "ID", "id" and "Id", a search for "id" gives 1 and a search for "iD" gives 2. The
  // result is -1 if nothing matches.
  int last = -1;
  for (size_t i = 0; i < Columns.size(); ++i) {
    if (Columns[i].Column == name) return static_cast<int>(i);
    if (SameNameNoCase(Columns[i].Column, name)) last = static_cast<int>(i);
  }
  return last;
}

// Does not look for duplicates, so callers ask IndexOfColumn first. It returns an index because
// growing the vector may move the entries and invalidate references to them.
int TMSGrant::AddColumn(const std::string& name) {
  TMSColPermissionInfo c;
  c.Column = name;
  Columns.push_back(std::move(c));
  return static_cast<int>(Columns.size()) - 1;
}

// Makes the wanted states the new baseline for the object and its columns, after which GetSQL
// finds no differences.
void TMSGrant::AcceptChanges() {
  Loaded = Current;
  for (auto& c : Columns) c.Loaded = c.Current;
  Modified = false;
}

std::string TMSGrant::SecurableText() const {
  const std::string keyword = SecurableClassKeyword(ClassCode);
  // An object needs no class prefix in the ON part: [dbo].[T]. Types and XML schema collections
  // also live in a schema but do need it, as in TYPE::[dbo].[T]. The other classes have no schema
  // part, and an unknown class gives the bare name.
  if (ClassCode == kSecurableObject) return BracketName(SchemaName) + "." + BracketName(ObjectName);
  if (ClassCode == 19 || ClassCode == 21)
    return keyword + "::" + BracketName(SchemaName) + "." + BracketName(ObjectName);
  if (!keyword.empty()) return keyword + "::" + BracketName(ObjectName);
  return BracketName(ObjectName);
}

std::string TMSGrant::GetSQL(const std::string& grantee) const {
  const std::string securable = SecurableText();
  std::string text = PartText(Current, Loaded, Grantors, securable, grantee);
  // Columns go through the same code as the object, with the column added to the securable, as in
  // [dbo].[T] ([a]). Their statements follow those for the object as a whole.
  for (const auto& c : Columns)
    text += PartText(c.Current, c.Loaded, c.Grantors, securable + " (" + BracketName(c.Column) + ")", grantee);
  return StripTrailingBreaks(text);
}

// ---------------------------------------------------------------------------------------
// The collection

TMSGrant& TMSGrants::Add() {
  // Each grant is allocated on its own, so a reference returned here stays valid when the vector
  // grows. Refresh and Assign destroy the grants and end such references.
  FGrants.push_back(std::make_unique<TMSGrant>());
  return *FGrants.back();
}

void TMSGrants::Assign(const TMSGrants& source) {
  // Without this test, clear would empty the source before it is copied.
  if (&source == this) return;
  FGrants.clear();
  // Copies whole grants, pending changes included. The owner of this collection is not replaced.
  for (const auto& g : source.FGrants) FGrants.push_back(std::make_unique<TMSGrant>(*g));
}

// The join with syscolumns serves only to find the highest column id, by which ReadRow2000 cuts
// the column bitmap; the grouping folds the joined rows together again. The sort keeps rows of one
// object together, which ReadRow2000 relies on.
std::string TMSGrants::RefreshSQL2000(const std::string& userName) {
  return "SELECT o.id, o.name, ou.name AS owner, o.type, p.action, p.protecttype, p.columns, p.grantor, MAX(c.colid) "
         "AS colnum FROM sysprotects p INNER JOIN sysobjects o ON o.id = p.id INNER JOIN sysusers ou ON ou.uid = "
         "o.uid INNER JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = o.id WHERE u.name = " +
         NQuoted(userName) +
         " GROUP BY o.id, o.name, ou.name, o.type, p.action, p.protecttype, p.columns, p.grantor ORDER BY o.name, "
         "ou.name OPTION (ROBUST PLAN)";
}

// Each class of securable takes its name from a different catalog view, so there is one SELECT per
// class, joined by UNION. Where a class has no type, schema or column, NULL fills the place so
// that the columns of all parts line up.
std::string TMSGrants::RefreshSQL2005(int32_t userId) {
  struct TPart {
    int Class;
    const char *Name, *Type, *SchemaId, *SchemaName, *Column, *Joins;
  };
  static const TPart parts[] = {
      {1, "o.name", "o.type", "o.schema_id", "s.name", "c.name",
       " LEFT JOIN sys.objects AS o ON p.major_id = o.object_id LEFT JOIN sys.schemas AS s ON o.schema_id = "
       "s.schema_id LEFT JOIN sys.columns AS c ON p.minor_id <> 0 AND p.major_id = c.object_id AND p.minor_id = "
       "c.column_id"},
      {3, "o.name", "NULL", "NULL", "NULL", "NULL", " LEFT JOIN sys.schemas AS o ON p.major_id = o.schema_id"},
      {4, "o.name", "o.type", "NULL", "NULL", "NULL",
       " LEFT JOIN sys.database_principals AS o ON p.major_id = o.principal_id"},
      {6, "o.name", "NULL", "o.schema_id", "s.name", "NULL",
       " LEFT JOIN sys.types AS o ON p.major_id = o.user_type_id LEFT JOIN sys.schemas AS s ON o.schema_id = "
       "s.schema_id"},
      {10, "o.name", "NULL", "o.schema_id", "s.name", "NULL",
       " LEFT JOIN sys.xml_schema_collections AS o ON p.major_id = o.xml_collection_id LEFT JOIN sys.schemas AS s ON "
       "o.schema_id = s.schema_id"},
  };
  std::string sql;
  for (const TPart& p : parts) {
    if (!sql.empty()) sql += "\r\nUNION\r\n";
    sql +=
        std::string("SELECT p.class AS objclass, p.major_id, p.minor_id, p.grantor_principal_id, p.type, p.state, ") +
        p.Name + " AS objname, " + p.Type + " AS objtype, " + p.SchemaId + " AS schid, " + p.SchemaName +
        " AS schname, " + p.Column + " AS colname FROM sys.database_permissions AS p" + p.Joins +
        " WHERE p.class = " + std::to_string(p.Class) + " AND p.grantee_principal_id = " + std::to_string(userId);
  }
  // The ORDER BY applies to the whole union. It keeps rows of one securable together, which
  // ReadRow2005 needs because it compares a row only with the last grant.
  return sql + "\r\n ORDER BY objclass, major_id, minor_id";
}

void TMSGrants::ReadRow2000(TDataSet& row, int& position) {
  const std::string name = RowText(row, "name"), owner = RowText(row, "owner");
  const int permission = ObjectPermissionByAction(static_cast<int>(RowInt(row, "action")));
  // Actions that are not object permissions are skipped before a grant is made for them, so they
  // leave no empty grant behind.
  if (permission < 0) return;
  TMSGrant* grant = nullptr;
  // The position is that of the grant used by the previous row. If the row names the same object
  // its permission is added there, otherwise a new grant is started.
  if (position >= 0 && position < Count()) {
    TMSGrant& g = (*this)[position];
    if (g.ObjectName == name && g.SchemaName == owner && g.ClassCode == kSecurableObject) grant = &g;
  }
  if (!grant) {
    grant = &Add();
    grant->ObjectName = name;
    grant->SchemaName = owner;
    grant->ObjectId = static_cast<int32_t>(RowInt(row, "id"));
    grant->ClassCode = kSecurableObject;
    position = Count() - 1;
  }
  const uint8_t state = PermissionStateByProtectType(static_cast<int>(RowInt(row, "protecttype")));
  const size_t p = static_cast<size_t>(permission);
  const TField* columns = row.FindField("columns");
  // Without a bitmap the permission applies to the object as a whole.
  if (!columns || columns->IsNull()) {
    grant->Current[p] = grant->Loaded[p] = state;
    return;
  }
  std::vector<uint8_t> bitmap = columns->AsBytes();
  // Bit n of the bitmap stands for column id n, so the highest id decides how many bytes matter.
  // With a highest id of 10 that is 10 / 8 + 1 = 2 bytes, which cover the ids 0 to 15; the rest is
  // cut off.
  const size_t used = static_cast<size_t>(std::max<int64_t>(0, RowInt(row, "colnum"))) / 8 + 1;
  if (bitmap.size() > used) bitmap.resize(used);
  if (bitmap.empty()) return;
  // Bit 0 belongs to no column; it means the whole object, and the other bits are then not looked
  // at.
  if (bitmap[0] & 1) {
    grant->Current[p] = grant->Loaded[p] = state;
    return;
  }
  for (size_t b = 0; b < bitmap.size(); ++b)
    for (int bit = 0; bit < 8; ++bit) {
      if (!((bitmap[b] >> bit) & 1)) continue;
      // Bit 2 of byte 1 is column id 1 * 8 + 2 = 10. The name is not known yet, so the text "10"
      // is stored in its place until ResolveColumnNames replaces it.
      const std::string key = std::to_string(b * 8 + static_cast<size_t>(bit));
      int c = grant->IndexOfColumn(key);
      if (c < 0) c = grant->AddColumn(key);
      grant->Columns[static_cast<size_t>(c)].Current[p] = grant->Columns[static_cast<size_t>(c)].Loaded[p] = state;
    }
}

void TMSGrants::ResolveColumnNames() {
  // Has to run after all rows are read, because ReadRow2000 finds the columns by their id text and
  // would add them again once they had names.
  TMSDatabase* db = FOwner ? FOwner->Database() : nullptr;
  if (!db) return;
  std::vector<int> withColumns;
  for (int i = 0; i < Count(); ++i)
    if (!(*this)[i].Columns.empty()) withColumns.push_back(i);
  // Asks for at most 20 objects at a time to keep the IN list short: 45 grants with columns take
  // three queries, for 20, 20 and 5.
  for (size_t from = 0; from < withColumns.size(); from += 20) {
    const size_t to = std::min(withColumns.size(), from + 20);
    std::string ids;
    for (size_t k = from; k < to; ++k)
      ids += (ids.empty() ? "" : ", ") + std::to_string((*this)[withColumns[k]].ObjectId);
    db->RunQuery("SELECT id, colid, name FROM syscolumns WHERE id in (" + ids + ")", [&](TDataSet& row) {
      const int32_t id = static_cast<int32_t>(RowInt(row, "id"));
      const std::string colid = RowText(row, "colid");
      for (size_t k = from; k < to; ++k) {
        TMSGrant& g = (*this)[withColumns[k]];
        if (g.ObjectId != id) continue;
        // A column whose id does not come back from the query keeps the number as its name.
        for (auto& c : g.Columns)
          if (c.Column == colid) c.Column = RowText(row, "name");
      }
    });
  }
}

void TMSGrants::ReadRow2005(TDataSet& row) {
  const int permission = ObjectPermissionByCode(RowText(row, "type"));
  const int state = PermissionStateByLetter(RowText(row, "state"));
  // Rows with a permission code or state letter that is not known are passed over before any grant
  // is added.
  if (permission < 0 || state < 0) return;
  const uint8_t code = SecurableClassByCode(static_cast<int>(RowInt(row, "objclass")), RowText(row, "objtype"));
  const int32_t major = static_cast<int32_t>(RowInt(row, "major_id"));
  // Only the last grant is compared, by class and id together, since ids of different classes can
  // be equal.
  TMSGrant* grant = Count() > 0 ? &(*this)[Count() - 1] : nullptr;
  if (!grant || grant->ClassCode != code || grant->ObjectId != major) {
    grant = &Add();
    grant->SchemaName = RowText(row, "schname");
    grant->ObjectId = major;
    grant->ClassCode = code;
    grant->ObjectName = RowText(row, "objname");
  }
  const size_t p = static_cast<size_t>(permission);
  const uint8_t s = static_cast<uint8_t>(state);
  // A minor_id other than 0 names a column of the object; 0 means the securable as a whole.
  if (RowInt(row, "minor_id") != 0) {
    const TField* col = row.FindField("colname");
    const std::string name = col && !col->IsNull() ? col->AsString() : std::string();
    int c = grant->IndexOfColumn(name);
    if (c < 0) c = grant->AddColumn(name);
    grant->Columns[static_cast<size_t>(c)].Current[p] = grant->Columns[static_cast<size_t>(c)].Loaded[p] = s;
  } else {
    grant->Current[p] = grant->Loaded[p] = s;
  }
}

void TMSGrants::Refresh() {
  // Cleared before the test for a database, so without one the collection ends up empty. Changes
  // not yet written are lost as well.
  FGrants.clear();
  TMSDatabase* db = FOwner ? FOwner->Database() : nullptr;
  if (!db) return;
  // The newer query finds the principal by id, the older one by name.
  if (IsSQL2005OrLater(db->GetServerVersion())) {
    db->RunQuery(RefreshSQL2005(FOwner->ObjectId), [this](TDataSet& row) { ReadRow2005(row); });
  } else {
    // The list is still empty, so position 0 fails the range test in ReadRow2000 and the first
    // usable row starts a new grant.
    int position = 0;
    db->RunQuery(RefreshSQL2000(FOwner->GetName()), [&](TDataSet& row) { ReadRow2000(row, position); });
    ResolveColumnNames();
  }
  // Sorting has to wait until reading is done, as both readers count on the grants being in the
  // order of the rows. The result is ordered by name, then class, then schema.
  std::stable_sort(FGrants.begin(), FGrants.end(), [](const auto& a, const auto& b) {
    if (a->ObjectName != b->ObjectName) return a->ObjectName < b->ObjectName;
    if (a->ClassCode != b->ClassCode) return a->ClassCode < b->ClassCode;
    return a->SchemaName < b->SchemaName;
  });
}

// To be called once the statements of GetSQL have run; until then GetSQL returns the same text
// again.
void TMSGrants::AcceptChanges() {
  for (auto& g : FGrants) g->AcceptChanges();
}

std::string TMSGrants::GetSQL() const {
  const std::string grantee = FOwner ? FOwner->GetName() : std::string();
  std::string text;
  for (const auto& g : FGrants) {
    if (!g->Modified) continue;
    const std::string part = g->GetSQL(grantee);
    // A grant can be marked as modified and still give no text, for instance when a state went
    // from 2 to 0 and back to 2. Skipping it avoids a stray separator.
    if (part.empty()) continue;
    if (!text.empty()) text += "\r\n\r\n";
    text += part;
  }
  return text;
}

void TMSGrants::SetState(TMSGrant& grant, int permission, uint8_t state, const std::string& column) {
  // Checked before anything is touched, so a bad call leaves the grant unchanged. The permission
  // must lie between 0 and kMSObjectPermissionCount - 1 and the state between 0 and 3.
  if (permission < 0 || permission >= kMSObjectPermissionCount || state > 3)
    throw Exception("No object permission " + std::to_string(permission) + " with state " + std::to_string(state));
  const size_t p = static_cast<size_t>(permission);
  // An empty column name means the object as a whole. Loaded is left alone in both branches, since
  // GetSQL needs it to see the difference.
  if (column.empty()) {
    grant.Current[p] = state;
  } else {
    int c = grant.IndexOfColumn(column);
    if (c < 0) c = grant.AddColumn(column);
    grant.Columns[static_cast<size_t>(c)].Current[p] = state;
  }
  // Set without comparing the old and new state; GetSQL sorts out later whether anything really
  // differs.
  grant.Modified = true;
  if (FOwner) FOwner->SetChanged(4);
}
