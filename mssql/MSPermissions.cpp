/*
 * Translates between the permission codes of the SQL Server catalogues and the model's own
 * indexes, states and display texts, using one constant table for both the old action numbers and
 * the newer letter codes.
 */
#include "MSPermissions.h"

#include "TextUtils.h"

namespace {

struct TPermission {
  const char* Text;
  const char* Code;
  int Action;
};

// The position in this table is also the bit number in a permission set, so reordering rows
// changes the meaning of sets. Action -1 marks a permission without a sysprotects number.
const TPermission kPermissions[kMSObjectPermissionCount] = {
    {"SELECT", "SL", 193},         {"INSERT", "IN", 195},        {"DELETE", "DL", 196},
    {"REFERENCES", "RF", 26},      {"UPDATE", "UP", 197},        {"EXECUTE", "EX", 224},
    {"CONTROL", "CL", -1},         {"TAKE OWNERSHIP", "TO", -1}, {"ALTER", "AL", -1},
    {"VIEW DEFINITION", "VW", -1}, {"RECEIVE", "RC", -1},        {"IMPERSONATE", "IM", -1},
    {"CONNECT", "CO", -1},         {"SEND", "SN", -1},
};

}  // namespace

const char* ObjectPermissionText(int index) {
  return index >= 0 && index < kMSObjectPermissionCount ? kPermissions[index].Text : "";
}

int ObjectPermissionByCode(const std::string& code) {
  // The catalogue column is a fixed-width char(4), so SELECT arrives as SL followed by two blanks.
  const std::string c = TrimRight(code);
  for (int i = 0; i < kMSObjectPermissionCount; ++i)
    if (SameText(c, kPermissions[i].Code)) return i;
  return -1;
}

int ObjectPermissionByAction(int action) {
  // Without the test for a negative action, a search for -1 would return CONTROL.
  for (int i = 0; i < kMSObjectPermissionCount; ++i)
    if (kPermissions[i].Action >= 0 && kPermissions[i].Action == action) return i;
  return -1;
}

uint8_t PermissionStateByProtectType(int protectType) {
  switch (protectType) {
    case 206:
      return 1;
    case 205:
      return 2;
    case 204:
      return 3;
    default:
      return 0;
  }
}

int PermissionStateByLetter(const std::string& letter) {
  if (letter.size() != 1) return -1;
  switch (letter[0]) {
    case 'R':
    case 'r':
      return 0;
    case 'D':
    case 'd':
      return 1;
    case 'G':
    case 'g':
      return 2;
    case 'W':
    case 'w':
      return 3;
    default:
      return -1;
  }
}

std::string ObjectPermissionsText(TMSPermissionSet set) {
  std::string text;
  // Bits 0 and 4, the value 17, give "SELECT, UPDATE".
  for (int i = 0; i < kMSObjectPermissionCount; ++i) {
    if (!((set >> i) & 1)) continue;
    if (!text.empty()) text += ", ";
    text += kPermissions[i].Text;
  }
  return text;
}
