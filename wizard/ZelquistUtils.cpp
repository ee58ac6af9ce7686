/*
 * Turns a server kind into the class name of a query builder dialect and creates the provider by
 * looking that name up among the registered ones. A kind without a case of its own gets the SQL-92
 * name, and a name that is not registered falls back to SQL-92 too, so creation throws only when
 * that dialect is missing as well.
 */
#include "ZelquistUtils.h"

#include "Exception.h"
#include "tv_dialects.inc"
#include "zqBaseSyntaxProvider.h"

namespace {

// Every dialect of the build is linked in, so that each registers its provider class.
#define TV_LINK_DIALECT(name, cls) [](void*) { return std::unique_ptr<TzqBaseSyntaxProvider>(new cls()); },
// The factories in this list are never called here; the references to the classes are what
// matters.
[[maybe_unused]] const std::vector<TzqSyntaxProviderFactory> kBuiltDialects = {TV_DIALECTS(TV_LINK_DIALECT)};
#undef TV_LINK_DIALECT

std::unique_ptr<TzqBaseSyntaxProvider> CreateByName(const std::string& className) {
  const TzqSyntaxProvidersList& list = TzqSyntaxProvidersList::Instance();
  // Exact comparison; null tells the caller to try another name.
  for (int i = 0; i < list.Count(); ++i)
    if (list.ClassNameAt(i) == className) return list.Create(i);
  return nullptr;
}

}  // namespace

std::string ZelqHelper::SyntaxProviderClassName(TServerKind serverKind) {
  switch (serverKind) {
    case ServerKind::MSSQL:
      return "TzqMSSQLSyntaxProvider";
    case ServerKind::Access:
      return "TzqMSAccessSyntaxProvider";
    case ServerKind::Oracle:
      return "TzqOracleSyntaxProvider";
    case ServerKind::InterBase:
      return "TzqIBSyntaxProvider";
    case ServerKind::MySQL:
      return "TzqMYSQLSyntaxProvider";
    case ServerKind::PostgreSQL:
      return "TzqPGSQLSyntaxProvider";
    case ServerKind::DB2:
      return "TzqDB2SyntaxProvider";
    case ServerKind::Firebird:
      return "TzqFirebirdSyntaxProvider";
    default:
      return "TzqSQL92SyntaxProvider";
  }
}

std::unique_ptr<TzqBaseSyntaxProvider> ZelqHelper::CreateSyntaxProvider(TServerKind serverKind) {
  if (auto provider = CreateByName(SyntaxProviderClassName(serverKind))) return provider;
  if (auto provider = CreateByName("TzqSQL92SyntaxProvider")) return provider;
  throw Exception("The SQL-92 dialect of the query builder is not built into this program");
}
