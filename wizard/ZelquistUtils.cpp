#include "ZelquistUtils.h"

#include "Exception.h"
#include "tv_dialects.inc"
#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"
#include "zqUniversalSynProvider.h"

namespace {

// Every dialect of the build is linked in, so that each registers its provider class.
#define TV_LINK_DIALECT(name, cls) [](void*) { return std::unique_ptr<TzqBaseSyntaxProvider>(new cls()); },
[[maybe_unused]] const std::vector<TzqSyntaxProviderFactory> kBuiltDialects = {TV_DIALECTS(TV_LINK_DIALECT)};
#undef TV_LINK_DIALECT

std::unique_ptr<TzqBaseSyntaxProvider> CreateByName(const std::string& className) {
  const TzqSyntaxProvidersList& list = TzqSyntaxProvidersList::Instance();
  for (int i = 0; i < list.Count(); ++i)
    if (list.ClassNameAt(i) == className) return list.Create(i);
  return nullptr;
}

// The universal dialect's server of a kind that has a dialect of its own; false for the rest.
bool UniversalServerOf(TServerKind serverKind, TzqUniversalSyntaxServerType& type) {
  using ST = TzqUniversalSyntaxServerType;
  switch (serverKind) {
    case ServerKind::MSSQL:
      type = ST::ustMSSQL;
      return true;
    case ServerKind::Access:
      type = ST::ustMSAccess;
      return true;
    case ServerKind::Oracle:
      type = ST::ustOracle;
      return true;
    case ServerKind::InterBase:
      type = ST::ustInterbase;
      return true;
    case ServerKind::MySQL:
      type = ST::ustMySQL;
      return true;
    case ServerKind::PostgreSQL:
      type = ST::ustPostgreSQL;
      return true;
    case ServerKind::DB2:
      type = ST::ustDB2;
      return true;
    case ServerKind::Firebird:
      type = ST::ustFirebird;
      return true;
    default:
      return false;
  }
}

// The universal dialect fixed to one server: it reads the server's quoted names and prints
// names with its quotes, and never probes a connection for another server.
std::unique_ptr<TzqBaseSyntaxProvider> CreateUniversalFor(TzqUniversalSyntaxServerType type) {
  std::unique_ptr<TzqBaseSyntaxProvider> provider = CreateByName("TzqUniversalSyntaxProvider");
  auto* universal = dynamic_cast<TzqUniversalSyntaxProvider*>(provider.get());
  if (!universal) return nullptr;
  universal->AutoDetectServer = false;
  universal->SetPreferredServer(type);
  // Without a catalogue connection the preferred server becomes the current one.
  TzqSQLContext offline;
  universal->DetectServer(offline);
  return provider;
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
  TzqUniversalSyntaxServerType server;
  if (UniversalServerOf(serverKind, server))
    if (auto provider = CreateUniversalFor(server)) return provider;
  if (auto provider = CreateByName("TzqSQL92SyntaxProvider")) return provider;
  throw Exception("The SQL-92 dialect of the query builder is not built into this program");
}
