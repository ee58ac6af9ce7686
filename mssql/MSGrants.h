#pragma once
// The object permissions of one database principal: what it is granted, denied or
// granted with grant option on tables, views, routines and their columns, schemas,
// principals, types and XML schema collections. Read from sysprotects before SQL Server
// 2005 and from sys.database_permissions from 2005 on; each grant keeps, per permission,
// the state as loaded and the state wanted, and writes the difference as GRANT, DENY and
// REVOKE statements. Owned by its principal (TMSUser); same thread rules as the database.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MSPermissions.h"

class TMSUser;
class TDataSet;

// Securable classes: 1 APPLICATION ROLE, 2 ASSEMBLY, 3 ASYMMETRIC KEY, 4 CERTIFICATE,
// 5 CONTRACT, 6 DATABASE, 7 ENDPOINT, 8 FULLTEXT CATALOG, 9 LOGIN, 10 MESSAGE TYPE,
// 11 OBJECT, 12 REMOTE SERVICE BINDING, 13 ROLE, 14 ROUTE, 15 SCHEMA, 16 SERVER,
// 17 SERVICE, 18 SYMMETRIC KEY, 19 TYPE, 20 USER, 21 XML SCHEMA COLLECTION; 0 none.
constexpr uint8_t kSecurableObject = 11;
// The keyword of a class; empty for 0 and unknown codes.
std::string SecurableClassKeyword(uint8_t code);
// The class of a sys.database_permissions class value; principals (class 4) by their type
// letter: A an application role, R a role, any other a user (Windows groups are users of
// the database). 0 for classes this model has no keyword for.
uint8_t SecurableClassByCode(int permissionClass, const std::string& principalType);

using TMSPermissionStates = std::array<uint8_t, kMSObjectPermissionCount>;
using TMSPermissionGrantors = std::array<std::string, kMSObjectPermissionCount>;

// The permissions of one column of a securable.
struct TMSColPermissionInfo {
  std::string Column;  // the column's name (its column id until the name is known)
  TMSPermissionStates Current{}, Loaded{};
  TMSPermissionGrantors Grantors;
};

// The permissions of the principal on one securable.
class TMSGrant {
 public:
  std::string ObjectName, SchemaName;
  uint8_t ClassCode = kSecurableObject;
  int32_t ObjectId = 0;
  TMSPermissionStates Current{}, Loaded{};  // wanted, and as loaded or last applied
  TMSPermissionGrantors Grantors;           // written in an AS clause when not empty
  std::vector<TMSColPermissionInfo> Columns;
  // Only a modified grant writes statements.
  bool Modified = false;

  // The first column entry of exactly that name, else the last one of that name in any
  // letter case; -1 when none.
  int IndexOfColumn(const std::string& name) const;
  // A new column entry with every state 0; its index.
  int AddColumn(const std::string& name);
  void AcceptChanges();
  // GRANT, GRANT WITH GRANT OPTION, REVOKE and DENY statements from the loaded to the
  // wanted states, for the object and then for each column. Permissions are always named:
  // ALL means another set of permissions for every kind of securable.
  std::string GetSQL(const std::string& grantee) const;
  // "[schema].[name]", "TYPE::[schema].[name]", "SCHEMA::[name]", ...
  std::string SecurableText() const;
};

class TMSGrants {
 public:
  explicit TMSGrants(TMSUser* owner) : FOwner(owner) {}
  TMSUser* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FGrants.size()); }
  TMSGrant& operator[](int i) const { return *FGrants[static_cast<size_t>(i)]; }
  TMSGrant& Add();
  void Clear() { FGrants.clear(); }
  // Copies every grant of another collection, in its order.
  void Assign(const TMSGrants& source);

  // Reads the owner's permissions again, sorted by object name, class and schema.
  void Refresh();
  void AcceptChanges();
  // The statements of every modified grant, separated by blank lines.
  std::string GetSQL() const;
  // Changes the wanted state of a permission of the grant (of a column when column is
  // not empty), marks the grant modified and the owner's object permissions changed.
  void SetState(TMSGrant& grant, int permission, uint8_t state, const std::string& column = "");

  // The queries of a principal.
  static std::string RefreshSQL2000(const std::string& userName);
  static std::string RefreshSQL2005(int32_t userId);

 private:
  void ReadRow2000(TDataSet& row, int& position);
  void ReadRow2005(TDataSet& row);
  void ResolveColumnNames();
  TMSUser* FOwner;
  std::vector<std::unique_ptr<TMSGrant>> FGrants;
};
