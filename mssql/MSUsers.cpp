#include "MSUsers.h"

#include <algorithm>

#include "DataSet.h"
#include "MSItemText.h"
#include "MSSQLMeta.h"
#include "MSScriptSecrets.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

struct TStatementPermission {
  const char* Text;
  int Action;
};
const TStatementPermission kStatementPermissions[kMSStatementPermissionCount] = {
    {"CREATE DATABASE", 203},  {"CREATE DEFAULT", 233},  {"CREATE FUNCTION", 178},
    {"CREATE PROCEDURE", 222}, {"CREATE RULE", 236},     {"CREATE TABLE", 198},
    {"CREATE VIEW", 207},      {"BACKUP DATABASE", 228}, {"BACKUP LOG", 235}};

const char* const kSystemPrincipals[] = {"dbo",
                                         "public",
                                         "db_owner",
                                         "db_accessadmin",
                                         "db_securityadmin",
                                         "db_ddladmin",
                                         "db_backupoperator",
                                         "db_datareader",
                                         "db_datawriter",
                                         "db_denydatareader",
                                         "db_denydatawriter",
                                         "sys",
                                         "guest",
                                         "INFORMATION_SCHEMA"};

TDateTime RowDate(TDataSet& row, const std::string& name) {
  const TField* f = row.FindField(name);
  return f && !f->IsNull() ? f->AsDateTime() : TDateTime(0);
}

// The kind of a principal of the catalogue before SQL Server 2005: the first flag set.
TMSUserType KindFromFlags(TDataSet& row) {
  const std::pair<const char*, TMSUserType> flags[] = {
      {"issqlrole", TMSUserType::msutSqlRole}, {"isapprole", TMSUserType::msutAppRole},
      {"isntgroup", TMSUserType::msutNTGroup}, {"isntuser", TMSUserType::msutNTUser},
      {"issqluser", TMSUserType::msutSSUser},  {"isaliased", TMSUserType::msutAlias}};
  for (const auto& [field, kind] : flags)
    if (RowInt(row, field) == 1) return kind;
  return TMSUserType::msutSSUser;
}

std::string MemberStatement(const char* procedure, const std::string& role, const std::string& member) {
  return std::string("EXEC ") + procedure + " " + NQuoted(role) + ", " + NQuoted(member) + "\r\nGO";
}

}  // namespace

const char* StatementPermissionText(int index) {
  return index >= 0 && index < kMSStatementPermissionCount ? kStatementPermissions[index].Text : "";
}

int StatementPermissionByAction(int action) {
  for (int i = 0; i < kMSStatementPermissionCount; ++i)
    if (kStatementPermissions[i].Action == action) return i;
  return -1;
}

std::string StatementPermissionsText(uint16_t set) {
  std::string s;
  for (int i = 0; i < kMSStatementPermissionCount; ++i)
    if ((set >> i) & 1) s += (s.empty() ? "" : ", ") + std::string(kStatementPermissions[i].Text);
  return s;
}

bool IsSystemPrincipalName(const std::string& name) {
  return std::any_of(std::begin(kSystemPrincipals), std::end(kSystemPrincipals),
                     [&](const char* n) { return name == n; });
}

// ---------------------------------------------------------------------------------------
// Principals

TMSUser::TMSUser() : FGrants(std::make_unique<TMSGrants>(this)) {}
TMSUser::~TMSUser() = default;

const TPropTable* TMSUser::Published() const {
  using U = TMSUser;
  static const TPropTable table(
      TMSItemWOTran::Published(),
      {
          Prop::String<U>(
              "Login", [](const U& u) { return u.Login(); }, [](U& u, const std::string& v) { u.SetLogin(v); }),
          Prop::Enum<U>(
              "UserKind",
              {"msutNTUser", "msutNTGroup", "msutSSUser", "msutAlias", "msutSqlRole", "msutAppRole", "msutCertificate",
               "msutAssymKey"},
              [](const U& u) { return static_cast<int64_t>(u.UserKind()); },
              [](U& u, int64_t v) { u.SetUserKind(static_cast<TMSUserType>(v)); }),
          Prop::String<U>(
              "DefaultSchema", [](const U& u) { return u.DefaultSchema(); },
              [](U& u, const std::string& v) { u.SetDefaultSchema(v); }),
      });
  return &table;
}

void TMSUser::SetLogin(const std::string& value) {
  if (value == FLogin) return;
  FLogin = value;
  SetChanged(1);
}

void TMSUser::SetUserKind(TMSUserType value) {
  if (value == FUserKind) return;
  FUserKind = value;
  SetChanged(1);
}

void TMSUser::SetDefaultSchema(const std::string& value) {
  if (value == FDefaultSchema) return;
  FDefaultSchema = value;
  SetChanged(5);
}

void TMSUser::ChangePassword() {
  FPasswordChanged = true;
  SetChanged(1);
}

void TMSUser::Mark(std::vector<TMSMembership>& list, const std::string& name, bool add) {
  auto it =
      std::find_if(list.begin(), list.end(), [&](const TMSMembership& m) { return SameNameNoCase(m.Name, name); });
  if (add) {
    if (it == list.end())
      list.push_back({name, 1});
    else if (it->Marker == 2)
      it->Marker = 0;  // removed and added again: as loaded
    else
      return;
  } else {
    if (it == list.end() || it->Marker == 2) return;
    if (it->Marker == 1)
      list.erase(it);  // never reached the server
    else
      it->Marker = 2;
  }
  SetChanged(2);
}

void TMSUser::AddMember(const std::string& name) {
  Mark(FMembers, name, true);
}
void TMSUser::RemoveMember(const std::string& name) {
  Mark(FMembers, name, false);
}
void TMSUser::AddToRole(const std::string& role) {
  Mark(FRoles, role, true);
}
void TMSUser::RemoveFromRole(const std::string& role) {
  Mark(FRoles, role, false);
}

uint8_t TMSUser::StatementPermissionState(int index) const {
  return index >= 0 && index < kMSStatementPermissionCount ? FStates[static_cast<size_t>(index)] : 0;
}

namespace {
uint16_t Bit(int index) {
  if (index < 0 || index >= kMSStatementPermissionCount)
    throw Exception("No statement permission " + std::to_string(index));
  return static_cast<uint16_t>(1u << index);
}
}  // namespace

void TMSUser::GrantStatementPermission(int index) {
  const uint16_t b = Bit(index);
  FToGrant |= b;
  FToDeny &= static_cast<uint16_t>(~b);
  FToRevoke &= static_cast<uint16_t>(~b);
  SetChanged(3);
}
void TMSUser::DenyStatementPermission(int index) {
  const uint16_t b = Bit(index);
  FToDeny |= b;
  FToGrant &= static_cast<uint16_t>(~b);
  FToRevoke &= static_cast<uint16_t>(~b);
  SetChanged(3);
}
void TMSUser::RevokeStatementPermission(int index) {
  const uint16_t b = Bit(index);
  FToRevoke |= b;
  FToGrant &= static_cast<uint16_t>(~b);
  FToDeny &= static_cast<uint16_t>(~b);
  SetChanged(3);
}

std::string TMSUser::GetCreateSQL() const {
  const int v = ServerVersion();
  const std::string name = GetName();
  std::string text;
  if (!IsRole()) {
    if (FUserKind == TMSUserType::msutAlias) {
      text = "EXEC sp_addalias " + NQuoted(FLogin) + ", " + NQuoted(name) + "\r\nGO";
    } else if (IsSQL2005OrLater(v)) {
      std::string suffix;
      if (!FLogin.empty()) {
        const char* word = FUserKind == TMSUserType::msutCertificate ? "CERTIFICATE"
                           : FUserKind == TMSUserType::msutAssymKey  ? "ASYMMETRIC KEY"
                                                                     : "LOGIN";
        suffix += std::string("\r\n  FOR ") + word + " " + BracketName(FLogin);
      }
      if (!FDefaultSchema.empty()) suffix += "\r\n  WITH DEFAULT_SCHEMA = " + BracketName(FDefaultSchema);
      text = "CREATE USER " + BracketName(name) + suffix + "\r\nGO";
    } else {
      text = "EXEC sp_grantdbaccess " + NQuoted(FLogin) + ", " + NQuoted(name) + "\r\nGO";
    }
    if (IsSQL2000OrLater(v) && !GetComment().empty()) AppendStatement(text, GetCommentSQL(name, true));
    return text;
  }
  if (FUserKind == TMSUserType::msutAppRole)
    text = "EXEC sp_addapprole " + NQuoted(name) + ", " + AppRolePasswordParameter(name) + "\r\nGO";
  else if (IsSQL2005OrLater(v))
    text = "CREATE ROLE " + BracketName(name) + "\r\nGO";
  else
    text = "EXEC sp_addrole " + NQuoted(name) + "\r\nGO";
  for (const auto& m : FMembers)
    if (m.Marker != 2) AppendStatement(text, MemberStatement("sp_addrolemember", name, m.Name));
  return text;
}

std::string TMSUser::GetDropSQL(const std::string& name) const {
  const std::string n = name.empty() ? GetName() : name;
  switch (FUserKind) {
    case TMSUserType::msutAlias:
      return "EXEC sp_dropalias " + NQuoted(FLogin) + "\r\nGO";
    case TMSUserType::msutSqlRole: {
      std::string text;
      // Members added since the last apply are not on the server yet.
      for (const auto& m : FMembers)
        if (m.Marker != 1) text += MemberStatement("sp_droprolemember", n, m.Name) + "\r\n\r\n";
      return text + "EXEC sp_droprole " + NQuoted(n) + "\r\nGO";
    }
    case TMSUserType::msutAppRole:
      return "EXEC sp_dropapprole " + NQuoted(n) + "\r\nGO";
    default:
      if (IsSQL2005OrLater(ServerVersion())) return "DROP USER " + BracketName(n) + "\r\nGO";
      return "EXEC sp_revokedbaccess " + NQuoted(n) + "\r\nGO";
  }
}

void TMSUser::SetName(const std::string& value) {
  if (!Name().empty() && Trim(value) != Name() && !IsLoading() && !ChangeList().HasKind(mk::Created) &&
      !IsSQL2005OrLater(ServerVersion()))
    throw Exception("The principal " + Name() + " cannot be renamed before SQL Server 2005");
  TMSItemWOTran::SetName(value);
}

std::string TMSUser::GetRenameSQL(const std::string& oldName) const {
  if (!IsSQL2005OrLater(ServerVersion())) return {};
  const std::string to = " WITH NAME = " + BracketName(GetName()) + "\r\nGO";
  switch (FUserKind) {
    case TMSUserType::msutSqlRole:
      return "ALTER ROLE " + BracketName(oldName) + to;
    case TMSUserType::msutAppRole:
      return "ALTER APPLICATION ROLE " + BracketName(oldName) + to;
    default:
      return "ALTER USER " + BracketName(oldName) + "\r\n  WITH NAME = " + BracketName(GetName()) + "\r\nGO";
  }
}

std::string TMSUser::PermissionStatements(const char* verb, const char* preposition, uint16_t set,
                                          const std::string& name) const {
  if (set == 0) return {};
  return std::string(verb) + " " + StatementPermissionsText(set) + " " + preposition + " " + BracketName(name) +
         "\r\nGO";
}

std::string TMSUser::GetAlterSQL(const std::string& name) const {
  const int v = ServerVersion();
  std::string text;
  if (AspectChanged(1)) {
    if (!IsRole())
      AppendStatement(text,
                      "EXEC sp_change_users_login 'Update_One', " + NQuoted(name) + ", " + NQuoted(FLogin) + "\r\nGO");
    else if (FUserKind == TMSUserType::msutAppRole && FPasswordChanged)
      AppendStatement(text,
                      "EXEC sp_approlepassword " + NQuoted(name) + ", " + AppRolePasswordParameter(name) + "\r\nGO");
  }
  if (AspectChanged(5) && !IsRole() && !FDefaultSchema.empty())
    AppendStatement(text, "ALTER USER " + BracketName(name) +
                              "\r\n  WITH DEFAULT_SCHEMA = " + BracketName(FDefaultSchema) + "\r\nGO");
  if (AspectChanged(0) && IsSQL2000OrLater(v) && !IsRole()) AppendStatement(text, GetCommentSQL(name, false));
  if (AspectChanged(2)) {
    for (const auto& m : FMembers) {
      if (m.Marker == 1) AppendStatement(text, MemberStatement("sp_addrolemember", name, m.Name));
      if (m.Marker == 2) AppendStatement(text, MemberStatement("sp_droprolemember", name, m.Name));
    }
    for (const auto& r : FRoles) {
      if (r.Marker == 1) AppendStatement(text, MemberStatement("sp_addrolemember", r.Name, name));
      if (r.Marker == 2) AppendStatement(text, MemberStatement("sp_droprolemember", r.Name, name));
    }
  }
  if (AspectChanged(3)) {
    AppendStatement(text, PermissionStatements("GRANT", "TO", FToGrant, name));
    AppendStatement(text, PermissionStatements("DENY", "TO", FToDeny, name));
    AppendStatement(text, PermissionStatements("REVOKE", "FROM", FToRevoke, name));
  }
  if (AspectChanged(4)) AppendStatement(text, FGrants->GetSQL());
  return text;
}

std::string TMSUser::GetExtPropArgs(const std::string& name) const {
  return IsRole() ? std::string() : ExtPropArgs("user", name);
}

bool TMSUser::UsesTransaction() const {
  const TModifyList& changes = ChangeList();
  if (changes.HasKind(mk::Created) || changes.HasKind(mk::Dropped) || changes.HasKind(mk::PendingStatement))
    return false;
  if (changes.HasKind(mk::Altered) && (AspectChanged(1) || AspectChanged(2))) return false;
  return true;
}

void TMSUser::ReadMembershipRow(TDataSet& row) {
  const std::string member = RowText(row, "member"), role = RowText(row, "role");
  if (SameNameNoCase(member, GetName()))
    FRoles.push_back({role, 0});
  else
    FMembers.push_back({member, 0});
}

void TMSUser::ReadPermissionRow(TDataSet& row) {
  const int index = StatementPermissionByAction(static_cast<int>(RowInt(row, "action")));
  if (index >= 0)
    FStates[static_cast<size_t>(index)] = PermissionStateByProtectType(static_cast<int>(RowInt(row, "protecttype")));
}

void TMSUser::RefreshStatementPermissions() {
  FStates.fill(0);
  auto* coll = dynamic_cast<TMSUsers*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) return;
  db->RunQuery(coll->GetStatementPermissionsSQL(ObjectId), [this](TDataSet& row) { ReadPermissionRow(row); });
}

void TMSUser::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) LoadComment(RowText(row, "cmt"));
  SetIsSystem(IsSystemPrincipalName(GetName()));
  FCreated = RowDate(row, "createdate");
  FModified = RowDate(row, "updatedate");
  FUserKind = TMSUserType::msutSSUser;
  FDefaultSchema.clear();
  if (IsSQL2005OrLater(v)) {
    FHasDBAccess = true;
    FUserKind = UserTypeByCode(RowText(row, "type"));
    FDefaultSchema = RowText(row, "default_schema_name");
  } else {
    FHasDBAccess = RowInt(row, "hasdbaccess") == 1;
    FUserKind = KindFromFlags(row);
  }
  FLogin = IsRole() ? std::string() : RowText(row, "loginname");
  FToGrant = FToRevoke = FToDeny = 0;
  FStates.fill(0);
  FMembers.clear();
  FRoles.clear();
  FPasswordChanged = false;
  if (IsBulkLoading()) return;
  auto* coll = dynamic_cast<TMSUsers*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) return;
  db->RunQuery(coll->GetMembershipSQL(GetName(), FUserKind == TMSUserType::msutSqlRole),
               [this](TDataSet& r) { ReadMembershipRow(r); });
  RefreshStatementPermissions();
}

void TMSUser::AcceptApplied() {
  TMSItemWOTran::AcceptApplied();
  for (auto* list : {&FMembers, &FRoles}) {
    list->erase(std::remove_if(list->begin(), list->end(), [](const TMSMembership& m) { return m.Marker == 2; }),
                list->end());
    for (auto& m : *list) m.Marker = 0;
  }
  for (int i = 0; i < kMSStatementPermissionCount; ++i) {
    const uint16_t b = static_cast<uint16_t>(1u << i);
    if (FToGrant & b) FStates[static_cast<size_t>(i)] = 2;
    if (FToDeny & b) FStates[static_cast<size_t>(i)] = 1;
    if (FToRevoke & b) FStates[static_cast<size_t>(i)] = 0;
  }
  FToGrant = FToRevoke = FToDeny = 0;
  FPasswordChanged = false;
  FGrants->AcceptChanges();
}

void TMSUser::CancelChanges() {
  TMSItemWOTran::CancelChanges();
  FGrants->Refresh();
}

void TMSUser::Assign(const TPersistent& source) {
  TMSItemWOTran::Assign(source);
  auto* src = dynamic_cast<const TMSUser*>(&source);
  if (!src) return;
  FLogin = src->FLogin;
  FDefaultSchema = src->FDefaultSchema;
  FUserKind = src->FUserKind;
  FHasDBAccess = src->FHasDBAccess;
  FPasswordChanged = src->FPasswordChanged;
  FCreated = src->FCreated;
  FModified = src->FModified;
  FMembers = src->FMembers;
  FRoles = src->FRoles;
  FStates = src->FStates;
  FToGrant = src->FToGrant;
  FToRevoke = src->FToRevoke;
  FToDeny = src->FToDeny;
  FGrants->Assign(*src->FGrants);
}

TMSUsers::TMSUsers(TMSDatabase* database) : TMSBaseCollection(database, TMetaItemClass::Of<TMSUser>()) {}

std::string TMSUsers::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  if (IsSQL2005OrLater(v)) {
    const std::string sql =
        "SELECT u.principal_id AS id, u.name, u.create_date AS createdate, u.modify_date AS "
        "updatedate, u.type, u.default_schema_name, lo.name AS loginname, " +
        CommentValueText(v) +
        " AS cmt FROM sys.database_principals u LEFT OUTER JOIN sys.server_principals lo ON u.sid "
        "= lo.sid LEFT OUTER JOIN sys.extended_properties p ON p.major_id = u.principal_id AND "
        "p.class = 4 AND p.name = 'MS_Description' ";
    return sql + (name.empty() ? "ORDER BY u.name" : "WHERE u.name = " + NQuoted(name));
  }
  std::string sql =
      "SELECT u.uid AS id, u.name, u.createdate, u.updatedate, u.hasdbaccess, u.isntgroup, u.isntuser, u.issqluser, "
      "u.isaliased, u.issqlrole, u.isapprole,  lo.loginname";
  if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
  sql += " FROM sysusers u LEFT OUTER JOIN master..syslogins lo ON u.sid = lo.sid";
  sql += CommentJoinText(v, "0", "u.uid", 7);
  sql += " WHERE (u.islogin = 0 or u.hasdbaccess = 1)";
  sql += name.empty() ? " ORDER BY u.name" : " AND u.name = " + NQuoted(name);
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUsers::GetMembershipSQL(const std::string& name, bool isRole) const {
  std::string sql =
      "SELECT u.name AS member, r.name AS role FROM sysmembers m INNER JOIN sysusers u ON u.uid = m.memberuid INNER "
      "JOIN sysusers r ON r.uid = m.groupuid";
  if (name.empty())
    sql += " ORDER BY u.name";
  else
    sql += " WHERE u.name = " + NQuoted(name) + (isRole ? " OR r.name = " + NQuoted(name) : std::string());
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUsers::GetStatementPermissionsSQL(int32_t id) const {
  std::string sql = "SELECT p.action, p.protecttype";
  if (id < 0) sql += ", u.name";
  sql += " FROM sysprotects p";
  if (id < 0) sql += " INNER JOIN sysusers u ON u.uid = p.uid";
  sql += " WHERE p.id = 0";
  sql += id < 0 ? " ORDER BY u.name" : " AND p.uid = " + std::to_string(id);
  return sql + " OPTION (ROBUST PLAN)";
}

TMSBaseObject* TMSUsers::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  auto* user = static_cast<TMSUser*>(TMSBaseCollection::LoadItemFromDataSet(row, namesOnly));
  user->SetIsSystem(IsSystemPrincipalName(user->GetName()));
  if (IsSQL2005OrLater(ServerVersion())) {
    user->FUserKind = UserTypeByCode(RowText(row, "type"));
    user->ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  } else {
    user->FUserKind = KindFromFlags(row);
  }
  return user;
}

void TMSUsers::DoRefresh() {
  TMSBaseCollection::DoRefresh();
  if (Count() > 0) {
    TMSDatabase* db = Database();
    int hint = 0;
    db->RunQuery(GetMembershipSQL("", false), [&](TDataSet& row) {
      const int i = IndexOfMetaItemNear(*this, RowText(row, "member"), "", hint);
      if (i >= 0) {
        hint = i;
        GetItem(i)->ReadMembershipRow(row);
      }
      // The role lists the member too.
      if (auto* role = dynamic_cast<TMSUser*>(FindByName(RowText(row, "role")))) role->ReadMembershipRow(row);
    });
    int permissionHint = 0;
    db->RunQuery(GetStatementPermissionsSQL(-1), [&](TDataSet& row) {
      const int i = IndexOfMetaItemNear(*this, RowText(row, "name"), "", permissionHint);
      if (i < 0) return;
      permissionHint = i;
      GetItem(i)->ReadPermissionRow(row);
    });
  }
  SetModified(false);
}

// ---------------------------------------------------------------------------------------
// Schemas

std::string TMSSchema::GetCreateSQL() const {
  const std::string owner = GetPrincipal().empty() ? "" : "\r\n  AUTHORIZATION " + BracketName(GetPrincipal());
  std::string text = "CREATE SCHEMA " + BracketName(GetName()) + owner + "\r\nGO";
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSSchema::GetDropSQL(const std::string& name) const {
  return "DROP SCHEMA " + BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

std::string TMSSchema::GetAlterSQL(const std::string& name) const {
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) return GetCommentSQL(name, false);
  return {};
}

std::string TMSSchema::GetExtPropArgs(const std::string& name) const {
  return ExtPropArgs("schema", name);
}

void TMSSchema::SetName(const std::string& value) {
  if (!Name().empty() && Trim(value) != Name() && !IsLoading() && !ChangeList().HasKind(mk::Created))
    throw Exception("The schema " + Name() + " cannot be renamed: SQL Server has no statement for it");
  TMSBaseItem::SetName(value);
}

std::string TMSSchema::GetRenameSQL(const std::string&) const {
  return {};
}

void TMSSchema::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  usedBy.clear();
  uses.clear();
  if (!HasDependencies()) return;
  const std::string n = NQuoted(GetName());
  CollectDependencyRows(
      "SELECT o.name, o.type, s.name AS usrname, '' AS colname, CAST(1 AS bit) AS onobj FROM sys.schemas s INNER "
      "JOIN sys.objects o ON o.schema_id = s.schema_id WHERE s.name = " +
          n +
          " AND o.parent_object_id = 0 UNION ALL SELECT t.name, 'T', s.name AS usrname, '' AS colname, CAST(1 AS bit) "
          "AS onobj FROM sys.schemas s INNER JOIN sys.types t ON t.schema_id = s.schema_id WHERE t.user_type_id <> "
          "t.system_type_id AND s.name = " +
          n,
      usedBy, uses);
}

void TMSSchema::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(ServerVersion())) LoadComment(RowText(row, "cmt"));
  SetPrincipal(RowText(row, "principal"));
  SetIsSystem(GetName() != "dbo" && IsSystemPrincipalName(GetName()));
}

TMSSchemas::TMSSchemas(TMSDatabase* database) : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSSchema>()) {}

std::string TMSSchemas::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  if (!IsSQL2005OrLater(v)) return {};
  const std::string sql = "SELECT s.schema_id AS id, s.name, pr.name AS principal, " + CommentValueText(v) +
                          " AS cmt FROM sys.schemas s LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id "
                          "= s.principal_id LEFT OUTER JOIN sys.extended_properties p ON p.class = 3 AND p.major_id = "
                          "s.schema_id AND p.name = 'MS_Description'";
  return sql + (name.empty() ? " ORDER BY s.name" : " WHERE s.name = " + NQuoted(name));
}
