#pragma once
// The permission tables of the SQL Server model: the object permissions with their
// catalogue codes (sys.database_permissions) and action numbers (sysprotects), the
// permission states and the texts of permission sets. Pure lookups; any thread.
#include <cstdint>
#include <string>

constexpr int kMSObjectPermissionCount = 14;
// Index 0 SELECT, 1 INSERT, 2 DELETE, 3 REFERENCES, 4 UPDATE, 5 EXECUTE, 6 CONTROL,
// 7 TAKE OWNERSHIP, 8 ALTER, 9 VIEW DEFINITION, 10 RECEIVE, 11 IMPERSONATE, 12 CONNECT, 13 SEND.
const char* ObjectPermissionText(int index);
// The index of a sys.database_permissions type code (trailing blanks cut, any case); -1 when none.
int ObjectPermissionByCode(const std::string& code);
// The index of a sysprotects action; -1 when none.
int ObjectPermissionByAction(int action);

// Permission states: 0 none (revoked), 1 denied, 2 granted, 3 granted with grant option.
// From sysprotects.protecttype: 206 denied, 205 granted, 204 with grant option, else none.
uint8_t PermissionStateByProtectType(int protectType);
// From sys.database_permissions.state: R, D, G, W (any case); -1 for anything else.
int PermissionStateByLetter(const std::string& letter);

// A permission set: bit i for object permission i.
using TMSPermissionSet = uint16_t;
// The texts of the set bits in index order, joined by ", ".
std::string ObjectPermissionsText(TMSPermissionSet set);
