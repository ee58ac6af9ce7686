/*
 * Turns a file name, login and password into a provider connection string and marks the connected
 * source as Access.
 */
#include "AccessMeta.h"

#include <filesystem>

#include "TextUtils.h"

namespace {
// A connection string value, quoted when it would otherwise end or change the string.
std::string Quoted(const std::string& v) {
  // Spaces at either end also force quotes. The value s;x becomes "s;x", and inner double quotes
  // are doubled.
  if (v.find_first_of(";\"'{}") == std::string::npos && v == Trim(v)) return v;
  return "\"" + StringReplace(v, "\"", "\"\"") + "\"";
}
}  // namespace

std::string TAccessDatabase::GetConnectionString() const {
  const std::string file = GetName();
  std::string s = EndsText(".accdb", file) ? "Provider=Microsoft.ACE.OLEDB.12.0" : "Provider=Microsoft.Jet.OLEDB.4.0";
  // The login is tested first: with one, Password is sent as that user's password and not as the
  // database password.
  if (!Login.empty())
    s += ";Data Source=" + Quoted(file) + ";Persist Security Info=True;User ID=" + Quoted(Login) +
         ";Password=" + Quoted(Password) + ";";
  else if (!Password.empty())
    s += ";Data Source=" + Quoted(file) + ";Jet OLEDB:Database Password=" + Quoted(Password);
  else
    s += ";Data Source=" + Quoted(file) + ";Persist Security Info=False";
  return s;
}

std::string TAccessDatabase::GetCatalogName() const {
  return std::filesystem::path(GetName()).stem().string();
}

bool TAccessDatabase::DoConnect() {
  const bool ok = TADOXDatabase::DoConnect();
  ServerKind = ::ServerKind::Access;
  return ok;
}
