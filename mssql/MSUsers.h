#pragma once
// The security side of the SQL Server model: the principals of one database (Windows users
// and groups, SQL Server users, aliases, database roles, application roles, users mapped to
// a certificate or an asymmetric key) with their role memberships, database-level
// statement permissions and object permissions, and from SQL Server 2005 on the schemas.
// Each writes the T-SQL that creates, drops, renames or alters it. Both collections belong
// to the database; same thread rules as the database.
//
// No password is kept: an application role's password is asked for when a script that
// needs it runs (MSScriptSecrets.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DateTime.h"
#include "MSBase.h"
#include "MSDatabase.h"
#include "MSGrants.h"

// The statement permissions: 0 CREATE DATABASE, 1 CREATE DEFAULT, 2 CREATE FUNCTION,
// 3 CREATE PROCEDURE, 4 CREATE RULE, 5 CREATE TABLE, 6 CREATE VIEW, 7 BACKUP DATABASE,
// 8 BACKUP LOG.
constexpr int kMSStatementPermissionCount = 9;
const char* StatementPermissionText(int index);
// The index of a sysprotects action; -1 when none.
int StatementPermissionByAction(int action);
// The texts of the set bits in index order, joined by ", ".
std::string StatementPermissionsText(uint16_t set);
// "dbo", "public", the fixed database roles, "sys", "guest", "INFORMATION_SCHEMA" (exact case).
bool IsSystemPrincipalName(const std::string& name);

// A name in a membership list with its change: 0 unchanged, 1 added, 2 removed.
struct TMSMembership {
  std::string Name;
  int Marker = 0;
  bool operator==(const TMSMembership& o) const { return Name == o.Name && Marker == o.Marker; }
};

class TMSUser : public TMSItemWOTran, public IMSPrincipal {
 public:
  TMSUser();
  ~TMSUser() override;
  std::string ClassName() const override { return "TMSUser"; }
  const TPropTable* Published() const override;

  // Change aspects: 0 comment, 1 login, kind or password, 2 role membership, 3 statement
  // permissions, 4 object permissions, 5 default schema.
  const std::string& Login() const { return FLogin; }
  void SetLogin(const std::string& value);
  TMSUserType UserKind() const { return FUserKind; }
  void SetUserKind(TMSUserType value);
  std::string DefaultSchema() const override { return FDefaultSchema; }
  void SetDefaultSchema(const std::string& value);
  bool IsRole() const { return FUserKind == TMSUserType::msutSqlRole || FUserKind == TMSUserType::msutAppRole; }
  bool HasDBAccess() const { return FHasDBAccess; }
  TDateTime Created() const { return FCreated; }
  TDateTime Modified() const { return FModified; }

  // An application role's new password is given when the script runs, not here: this
  // only marks that the script sets one.
  void ChangePassword();
  bool PasswordChanged() const { return FPasswordChanged; }

  // The members of a role, and the roles the principal belongs to.
  const std::vector<TMSMembership>& Members() const { return FMembers; }
  const std::vector<TMSMembership>& Roles() const { return FRoles; }
  void AddMember(const std::string& name);
  void RemoveMember(const std::string& name);
  void AddToRole(const std::string& role);
  void RemoveFromRole(const std::string& role);

  // The states of the statement permissions (0 none, 1 denied, 2 granted, 3 with grant
  // option) and the pending changes; a pending change marks aspect 3.
  uint8_t StatementPermissionState(int index) const;
  uint16_t ToGrant() const { return FToGrant; }
  uint16_t ToDeny() const { return FToDeny; }
  uint16_t ToRevoke() const { return FToRevoke; }
  void GrantStatementPermission(int index);
  void DenyStatementPermission(int index);
  void RevokeStatementPermission(int index);

  TMSGrants& Grants() const { return *FGrants; }
  void RefreshStatementPermissions();
  void RefreshGrants() { FGrants->Refresh(); }

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // Before SQL Server 2005 a principal has no rename statement: renaming one that exists
  // on the server raises.
  void SetName(const std::string& value) override;
  bool HasDependencies() const override { return false; }
  // Logins, role membership and new principals are not changed inside a transaction.
  bool UsesTransaction() const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void AcceptApplied() override;
  void CancelChanges() override;
  void Assign(const TPersistent& source) override;

 private:
  friend class TMSUsers;
  void ReadMembershipRow(TDataSet& row);
  void ReadPermissionRow(TDataSet& row);
  void Mark(std::vector<TMSMembership>& list, const std::string& name, bool add);
  std::string PermissionStatements(const char* verb, const char* preposition, uint16_t set,
                                   const std::string& name) const;

  std::string FLogin, FDefaultSchema;
  TMSUserType FUserKind = TMSUserType::msutSSUser;
  bool FHasDBAccess = false;
  bool FPasswordChanged = false;
  TDateTime FCreated = 0, FModified = 0;
  std::vector<TMSMembership> FMembers, FRoles;
  std::array<uint8_t, kMSStatementPermissionCount> FStates{};
  uint16_t FToGrant = 0, FToRevoke = 0, FToDeny = 0;
  std::unique_ptr<TMSGrants> FGrants;
};

class TMSUsers : public TMSBaseCollection {
 public:
  explicit TMSUsers(TMSDatabase* database);
  std::string ClassName() const override { return "TMSUsers"; }
  TMSUser* GetItem(int index) const { return static_cast<TMSUser*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // Role membership of one principal (with the members of a database role); of all with
  // an empty name.
  std::string GetMembershipSQL(const std::string& name, bool isRole) const;
  // Statement permissions of one principal by its id; of all when id is negative.
  std::string GetStatementPermissionsSQL(int32_t id) const;
  TMSBaseObject* LoadItemFromDataSet(TDataSet& row, bool namesOnly) override;

 protected:
  void DoRefresh() override;
};

class TMSSchema : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSSchema"; }
  // The owner is the principal name of the item.
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // A schema has no rename statement: renaming one that exists on the server raises.
  void SetName(const std::string& value) override;
  std::string GetRenameSQL(const std::string& oldName) const override;
  // The objects and types of the schema.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
};

class TMSSchemas : public TMSBaseObjCollection {
 public:
  explicit TMSSchemas(TMSDatabase* database);
  std::string ClassName() const override { return "TMSSchemas"; }
  TMSSchema* GetItem(int index) const { return static_cast<TMSSchema*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
};
