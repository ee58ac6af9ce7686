/*
 * Lets one SQL dialect adapt to several database servers by routing quoting, case rules,
 * capability flags and catalogue reads through a current server descriptor. The constructor builds
 * a table of descriptors from flags and function pointers, and ChooseServer picks one by probing
 * the connection or takes the preferred one. Listing databases or loading objects makes that
 * choice first; relations, default names and word checks use whatever descriptor is current at the
 * time. A catalogue routine that is absent, or answers false or null, hands the request to
 * TzqCatalogueDialect.
 */
#include "zqUniversalSynProvider.h"

#include "Exception.h"
#include "UNIVERSALPars.h"
#include "UNIVERSALScan.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadataProvider.h"
#include "zqSQL92SynProvider.h"
#include "zqServerWords.h"

using ST = TzqUniversalSyntaxServerType;

// The always-false condition gives a result that has the columns but no rows. Empty columns become
// *, so object T yields "select * from T a where 0<>0"; the columns may be qualified with the
// alias a.
std::string TzqServerDescriptor::GetEmptyResultSQL(const std::string& columns, const std::string& object) const {
  return "select " + (columns.empty() ? std::string("*") : columns) + " from " + object + " a where 0<>0";
}

namespace {
using TObjects = bool (*)(TzqSQLContext&, TzqMetadataContainer&, TzqMetadataFilter*, TSQLQualifiedName*);
using TDefaultDb = std::unique_ptr<TSQLQualifiedName> (*)(TzqSQLContext&);
using TSchemas = bool (*)(TzqSQLContext&, TSQLIdentifiersCollection&);
using TDatabases = bool (*)(TzqSQLContext&, TSQLQualifiedNamesList&);
using TProbe = int (*)(TzqBaseMetadataProvider*);

// Filled by position in the constructor's table, so inserting or reordering a field shifts the
// values of the entries there. Trailing values left out keep these defaults, which is how Oracle
// gets double quotes.
struct TFlags {
  TzqIdentCaseSensitivity CaseRule = icsNonSensitive;
  bool JoinBrackets = false, CrossJoin = true, BooleanExpressions = false, Databases = true, Schemas = true;
  const char* QuoteBegin = "\"";
  const char* QuoteEnd = "\"";
};

// Also filled by position, hence the nullptr placeholders in the table. A null routine makes the
// descriptor answer false or null, and the provider then falls back.
struct TRoutines {
  TProbe Probe = nullptr;
  TDefaultDb DefaultDb = nullptr;
  TSchemas Schemas = nullptr;
  TDatabases Databases = nullptr;
  TObjects Objects = nullptr;
  TObjects Relations = nullptr;
};

// One server kind: its flags and its catalogue routines.
class TTableDescriptor : public TzqServerDescriptor {
 public:
  TTableDescriptor(ST type, TFlags flags, TRoutines routines) : FType(type), FFlags(flags), FR(routines) {}
  TzqIdentCaseSensitivity GetIdentCaseSens() const override { return FFlags.CaseRule; }
  bool RequiresJoinBrackets() const override { return FFlags.JoinBrackets; }
  bool SupportsCrossJoin() const override { return FFlags.CrossJoin; }
  bool SupportsBooleanExpressions() const override { return FFlags.BooleanExpressions; }
  bool SupportsDatabases() const override { return FFlags.Databases; }
  bool SupportsSchemas() const override { return FFlags.Schemas; }
  std::string GetQuoteBegin() const override { return FFlags.QuoteBegin; }
  std::string GetQuoteEnd() const override { return FFlags.QuoteEnd; }
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& object) const override {
    std::string s = TzqServerDescriptor::GetEmptyResultSQL(columns, object);
    // Drops the seven characters of "select " and puts the row limit in front: "select * from T a
    // where 0<>0" becomes "select top 0 * from T a where 0<>0".
    return FType == ST::ustMSSQL ? "select top 0 " + s.substr(7) : s;
  }
  ST ServerType() const override { return FType; }
  // Detection accepts only the answer 2, so a descriptor without a probe, answering 3, never
  // passes as a match.
  int IsSupportConnectedServer(TzqBaseMetadataProvider* m) const override { return FR.Probe ? FR.Probe(m) : 3; }
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) const override {
    return FR.DefaultDb ? FR.DefaultDb(ctx) : nullptr;
  }
  bool GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) const override {
    return FR.Schemas && FR.Schemas(ctx, list);
  }
  bool GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) const override {
    return FR.Databases && FR.Databases(ctx, list);
  }
  bool LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                           TSQLQualifiedName* db) const override {
    return FR.Objects && FR.Objects(ctx, c, f, db);
  }
  bool LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                             TSQLQualifiedName* db) const override {
    return FR.Relations && FR.Relations(ctx, c, f, db);
  }

 private:
  ST FType;
  TFlags FFlags;
  TRoutines FR;
};

std::unique_ptr<TzqServerDescriptor> D(ST type, TFlags flags, TRoutines routines) {
  return std::make_unique<TTableDescriptor>(type, flags, routines);
}

// Runs during static initialization, so the factory is put in the list under the class name
// without an explicit call. The lambda returns true just to give the constant a value.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqUniversalSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqUniversalSyntaxProvider(owner));
  });
  return true;
}();
}  // namespace

TzqUniversalSyntaxProvider::TzqUniversalSyntaxProvider(void* owner)
    : TzqBaseSyntaxProvider(owner),
      BuiltinFunctionNames{"Position",     "Char_Length",       "Character_Length", "Octet_Length",
                           "Bit_Length",   "Extract",           "SubString",        "Upper",
                           "Lower",        "Convert",           "Translate",        "Trim",
                           "Current_Time", "Current_Timestamp", "NullIf",           "Coalesce"} {
  const auto up = icsSensitiveUpperCase;
  // Order counts: the first entry becomes the preferred server by default, and detection probes
  // the others in this sequence. The flags read case rule, join brackets, cross join, boolean
  // expressions, databases, schemas, then the two quotes.
  FDescriptors.push_back(D(ST::ustMSSQL, {icsNonSensitive, false, true, false, true, true, "[", "]"},
                           {MSSQLIsSupportConnectedServer, MSSQLGetDefaultDatabaseName, MSSQLGetDefaultSchemaNames,
                            MSSQLGetDatabasesList, MSSQLLoadMetadataObjects, MSSQLLoadMetadataRelations}));
  // Access has a probe but no catalogue routines, so its databases, objects and relations come
  // from the fallback. It is also the one entry that requires brackets around joins.
  FDescriptors.push_back(D(ST::ustMSAccess, {icsNonSensitive, true, false, true, false, false, "[", "]"},
                           {MSAccessIsSupportConnectedServer}));
  // MySQL and MariaDB keep unquoted names as written and compare them without regard to case:
  // a name read from the catalogue is a plain name, as the MySQL dialect takes it.
  FDescriptors.push_back(D(ST::ustMySQL, {icsNonSensitive, false, true, true, true, false, "`", "`"},
                           {MySQLIsSupportConnectedServer, MySQLGetDefaultDatabaseName, nullptr, MySQLGetDatabasesList,
                            MySQLLoadMetadataObjects, MySQLLoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustOracle, {up, false, true, false, false, true},
                           {OracleIsSupportConnectedServer, nullptr, OracleGetDefaultSchemaNames, nullptr,
                            OracleLoadMetadataObjects, OracleLoadMetadataRelations}));
  FDescriptors.push_back(
      D(ST::ustPostgreSQL, {icsSensitiveLowerCase, false, true, true, true, true},
        {PostgreSQLIsSupportConnectedServer, PostgreSQLGetDefaultDatabaseName, PostgreSQLGetDefaultSchemaNames, nullptr,
         PostgreSQLLoadMetadataObjects, PostgreSQLLoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustFirebird, {up, false, false, false, false, false},
                           {FirebirdIsSupportConnectedServer, nullptr, nullptr, nullptr, FirebirdLoadMetadataObjects,
                            FirebirdLoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustInterbase, {up, false, false, false, false, false},
                           {InterbaseIsSupportConnectedServer, nullptr, nullptr, nullptr, InterbaseLoadMetadataObjects,
                            InterbaseLoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustDB2, {up, false, true, false, true, true},
                           {DB2IsSupportConnectedServer, DB2GetDefaultDatabaseName, DB2GetDefaultSchemaNames, nullptr,
                            DB2LoadMetadataObjects, DB2LoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustSybase, {icsNonSensitive, false, true, false, true, true, "[", "]"},
                           {SybaseIsSupportConnectedServer, SybaseGetDefaultDatabaseName, SybaseGetDefaultSchemaNames,
                            SybaseGetDatabasesList, SybaseLoadMetadataObjects, SybaseLoadMetadataRelations}));
  FDescriptors.push_back(D(ST::ustInformix, {up, false, true, false, true, true},
                           {InformixIsSupportConnectedServer, nullptr, nullptr, nullptr, InformixLoadMetadataObjects,
                            InformixLoadMetadataRelations}));
  // SQLite keeps every name as written, quoted or not, and compares names without regard to
  // case: a name of its catalogue that must be quoted keeps the catalogue's case ("order"),
  // which a server that compares quoted names exactly would also read as that name.
  FDescriptors.push_back(D(ST::ustSQLite, {icsNonSensitive, false, true, false, false, false},
                           {SQLiteIsSupportConnectedServer, nullptr, nullptr, nullptr, SQLiteLoadMetadataObjects}));
  // Kept outside FDescriptors so that the detection loop does not probe it. Empty braces give it
  // the default flags and no routines, which leaves all catalogue work to the fallback.
  FUnknown = D(ST::ustUnknown, {}, {});
  // Both pointers refer to objects the unique_ptrs own, so a descriptor must not be removed or
  // replaced while either can point to it.
  FPreferred = FDescriptors.front().get();
  FCurrent = FPreferred;
}

TzqUniversalSyntaxProvider::~TzqUniversalSyntaxProvider() = default;

TzqUniversalSyntaxServerType TzqUniversalSyntaxProvider::PreferredServer() const {
  return FPreferred->ServerType();
}

void TzqUniversalSyntaxProvider::SetPreferredServer(TzqUniversalSyntaxServerType type) {
  // The lookup throws for an unlisted type before the assignment, so a failed call leaves the
  // preference as it was. No change is signalled, because the current descriptor is untouched.
  if (type != PreferredServer()) FPreferred = &FindServerDescriptorByServerType(type);
}

TzqServerDescriptor& TzqUniversalSyntaxProvider::FindServerDescriptorByServerType(
    TzqUniversalSyntaxServerType type) const {
  if (type == FUnknown->ServerType()) return *FUnknown;
  for (const auto& d : FDescriptors)
    if (d->ServerType() == type) return *d;
  throw Exception("TzqUniversalSyntaxProvider.FindServerDescriptorByServerType: unknown server type");
}

void TzqUniversalSyntaxProvider::SetIdentCaseSens(TzqIdentCaseSensitivity value) {
  if (value == GetIdentCaseSens()) return;
  FIdentCaseSens = value;
  SignalChange();
}

void TzqUniversalSyntaxProvider::SetCurrent(TzqServerDescriptor* d) {
  // Object loads and database listings come here through ChooseServer; returning early for the
  // same descriptor spares the contexts' caches on each of those calls.
  if (d == FCurrent) return;
  FCurrent = d;
  // Quotes and case rules changed: the contexts drop what they cached.
  SignalChange();
}

// Asks the preferred descriptor, then the current one, then the others in table order. With MSSQL
// preferred, Oracle current and only PostgreSQL answering 2, the probes run MSSQL, Oracle,
// MSAccess, MySQL, PostgreSQL.
void TzqUniversalSyntaxProvider::DetectServer(TzqSQLContext& ctx) {
  TzqBaseMetadataProvider* m = ctx.MetadataProvider();
  // Without a metadata provider that can execute SQL there is nothing to probe, so the preference
  // decides.
  if (!m || !m->CanExecuteSQL()) {
    SetCurrent(FPreferred);
    return;
  }
  if (FPreferred->IsSupportConnectedServer(m) == 2) {
    SetCurrent(FPreferred);
    return;
  }
  // Keeps an earlier detection while it still fits, which then costs two probes instead of a full
  // search. After a detection that matched nothing, the current descriptor is the unknown one,
  // which answers 3, so the search runs again.
  if (FCurrent != FPreferred && FCurrent->IsSupportConnectedServer(m) == 2) return;
  for (const auto& d : FDescriptors) {
    if (d.get() == FPreferred || d.get() == FCurrent) continue;
    if (d->IsSupportConnectedServer(m) == 2) {
      SetCurrent(d.get());
      return;
    }
  }
  SetCurrent(FUnknown.get());
}

void TzqUniversalSyntaxProvider::ChooseServer(TzqSQLContext& ctx) {
  if (AutoDetectServer)
    DetectServer(ctx);
  else
    SetCurrent(FPreferred);
}

void TzqUniversalSyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  TzqBaseSyntaxProvider::GetBuiltinFunctionNames(list);
  for (const std::string& name : BuiltinFunctionNames) list.AddBuiltinName(name);
}

void TzqUniversalSyntaxProvider::GetUnionOperators(TStringList& list) const {
  TzqBaseSyntaxProvider::GetUnionOperators(list);
  list.Add("Except");
  list.Add("Intersect");
}

bool TzqUniversalSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  // Built once, on the first call, and shared by all instances; the SQL-92 rules answer whatever
  // the current server is.
  static const TzqSQL92SyntaxProvider sql92;
  return sql92.IsTypeWithoutLength(typeName);
}

void TzqUniversalSyntaxProvider::GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  ChooseServer(ctx);
  if (!FCurrent->GetDatabasesList(ctx, list)) TzqCatalogueDialect::GetDatabasesList(ctx, list);
}

void TzqUniversalSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                     TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  ChooseServer(ctx);
  // False covers both a missing routine and one that declined, so either way the request goes on
  // to TzqCatalogueDialect.
  if (!FCurrent->LoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

// Does not choose a server itself: it relies on the descriptor left by an earlier detection or
// object load, or on the default set in the constructor. Load the objects first when the server
// has not been detected yet.
void TzqUniversalSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                       TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!FCurrent->LoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

std::unique_ptr<TSQLQualifiedName> TzqUniversalSyntaxProvider::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (auto name = FCurrent->GetDefaultDatabaseName(ctx)) return name;
  return TzqCatalogueDialect::GetDefaultDatabaseName(ctx);
}

void TzqUniversalSyntaxProvider::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!FCurrent->GetDefaultSchemaNames(ctx, list)) TzqCatalogueDialect::GetDefaultSchemaNames(ctx, list);
}

std::unique_ptr<TzqBaseScanner> TzqUniversalSyntaxProvider::NewScanner() const {
  return std::make_unique<UNIVERSALScanner>();
}

std::unique_ptr<TzqBaseParser> TzqUniversalSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                     TzqBaseSQLContext* context) const {
  return std::make_unique<UNIVERSALParser>(scanner, context);
}

namespace {
// The words of the current server kind's family.
TzqServerWords FamilyOf(TzqUniversalSyntaxServerType type) {
  // Informix, SQLite and the unknown server have no case below and keep this general family;
  // Sybase shares the MSSQL words.
  TzqServerWords family = TzqServerWords::swSQL;
  switch (type) {
    case TzqUniversalSyntaxServerType::ustMSSQL:
    case TzqUniversalSyntaxServerType::ustSybase:
      family = TzqServerWords::swMSSQL;
      break;
    case TzqUniversalSyntaxServerType::ustMSAccess:
      family = TzqServerWords::swAccess;
      break;
    case TzqUniversalSyntaxServerType::ustMySQL:
      family = TzqServerWords::swMySQL;
      break;
    case TzqUniversalSyntaxServerType::ustOracle:
      family = TzqServerWords::swOracle;
      break;
    case TzqUniversalSyntaxServerType::ustPostgreSQL:
      family = TzqServerWords::swPostgreSQL;
      break;
    case TzqUniversalSyntaxServerType::ustFirebird:
      family = TzqServerWords::swFirebird;
      break;
    case TzqUniversalSyntaxServerType::ustInterbase:
      family = TzqServerWords::swInterBase;
      break;
    case TzqUniversalSyntaxServerType::ustDB2:
      family = TzqServerWords::swDB2;
      break;
    default:
      break;
  }
  return family;
}
}  // namespace

bool TzqUniversalSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  // Looks up the word in the current family's list and does not itself examine the characters of
  // the text. The answer depends on FCurrent, so it can change when another descriptor becomes
  // current.
  return !zqIsServerWord(FamilyOf(FCurrent->ServerType()), text);
}

bool TzqUniversalSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(FamilyOf(FCurrent->ServerType()), word);
}
