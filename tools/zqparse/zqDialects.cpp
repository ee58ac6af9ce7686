/*
 * Turns a dialect's short name into a new syntax provider. zqMakeDialect searches the built
 * dialects first and then the fixed product list, which lets its error tell an unbuilt dialect
 * from an unknown name.
 */
#include "zqDialects.h"

#include "Exception.h"
#include "TextUtils.h"
#include "tv_dialects.inc"
#include "zqBaseSyntaxProvider.h"

namespace {
// The dialects of the product, built or not, as the tools name them.
const char* const kProductDialects[] = {"sql92",  "universal",  "mssql",     "access",   "mysql",
                                        "oracle", "postgresql", "interbase", "firebird", "db2"};
}  // namespace

const std::vector<TzqDialect>& zqDialects() {
#define TV_DIALECT_ENTRY(name, cls) {#name, [] { return std::unique_ptr<TzqBaseSyntaxProvider>(new cls()); }},
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<TzqDialect> dialects = {TV_DIALECTS(TV_DIALECT_ENTRY)};
#undef TV_DIALECT_ENTRY
  return dialects;
}

std::unique_ptr<TzqBaseSyntaxProvider> zqMakeDialect(const std::string& name, const std::string& version) {
  for (const TzqDialect& d : zqDialects()) {
    // The match is exact: "MySQL" is not "mysql" and ends as an unknown dialect.
    if (d.Name != name) continue;
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    // If the version is refused with an exception, the unique_ptr frees the provider.
    if (!version.empty()) provider->SetServerVersionText(version);
    return provider;
  }
  for (const char* known : kProductDialects)
    if (name == known) throw Exception(Format("the %s dialect is not built yet", name));
  std::string names;
  for (const char* known : kProductDialects) names += std::string(names.empty() ? "" : " ") + known;
  throw Exception(Format("unknown dialect \"%s\" (one of: %s)", name, names));
}
