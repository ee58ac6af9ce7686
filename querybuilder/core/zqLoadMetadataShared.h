#pragma once
// What the catalogue units of the servers (zqLoadMetadata<Server>.cpp) share: the checks
// and queries each routine starts with, and the fetchers described as data. A server's
// objects or foreign-key query is its SQL text and a table of the columns and values its
// rows are read by. Internal to those units; no state; the caller's thread.
#include <memory>
#include <string>
#include <vector>

#include "zqLoadMetadataHelpers.h"

namespace zqcatalogue {

// How an objects fetcher reads its rows: the column of each part, the type values of each
// kind, the kind of a row that names none, the system schemas. An empty text or list keeps
// the fetcher's default (no such column, no such values).
struct TzqObjectColumns {
  const char* Schema = "";
  const char* Name = "";
  const char* Type = "";
  const char* Description = "";
  const char* RefDatabase = "";
  const char* RefSchema = "";
  const char* RefName = "";
  const char* RefFullName = "";
  const char* SystemFlag = "";
  TzqObjectKind Kind = TzqObjectKind::Object;
  std::vector<const char*> Tables{}, SystemTables{}, Views{}, SystemViews{}, Procedures{}, SystemProcedures{},
      Synonyms{}, SystemSynonyms{};
  std::vector<int> SystemFlags{};
  std::vector<const char*> SystemSchemas{};
  bool Trim = false;
};

// The columns a foreign-key fetcher reads: the master (key) side, the child side, the
// ordinal of a pair, the id of a key; a separator where each row holds a whole key with its
// fields listed in one column.
struct TzqRelationColumns {
  const char* MasterDatabase = "";
  const char* MasterSchema = "";
  const char* MasterName = "";
  const char* KeyFields = "";
  const char* ChildDatabase = "";
  const char* ChildSchema = "";
  const char* ChildName = "";
  const char* ChildFields = "";
  const char* Ordinal = "";
  const char* RelationId = "";
  const char* ListSeparator = "";
  bool Trim = false;
};

void Describe(TzqMetadataObjectFetcherFromQuery& f, const TzqObjectColumns& columns);
void Describe(TzqMetadataRelationsFetcherFromQuery& f, const TzqRelationColumns& columns);

std::string FieldText(TField* f);
bool CanExec(TzqSQLContext& ctx);
bool CanExec(TzqBaseMetadataProvider* m);
bool Empty(const TSQLQualifiedName* n);
// Whether the dialect's identifiers are case-sensitive.
bool CaseFlag(TzqSQLContext& ctx);

// The dataset, or null when the query fails (the reason goes to the debug log).
std::unique_ptr<TDataSet> TryOpen(TzqBaseMetadataProvider* m, const std::string& sql);
// First field of the first row as text; false when there is no row, no field or NULL.
bool FirstValue(TDataSet* ds, std::string& out);
std::unique_ptr<TSQLQualifiedName> OnePart(TzqSQLContext& ctx, const std::string& text, bool cs);
// The first value of the query as a one-part name; null when it fails or gives nothing.
std::unique_ptr<TSQLQualifiedName> DefaultDbByQuery(TzqSQLContext& ctx, const std::string& sql, bool cs);

std::string Sql(TSQLQualifiedName* n);
std::string RealNameSql(TSQLQualifiedName* n);
// "<database>." before catalogue tables; empty when no database is asked for, the current
// one is unknown, or both are the same.
std::string Prefix(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current,
                   std::string (*print)(TSQLQualifiedName*) = Sql);
bool SameAsCurrent(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current);

// Runs the fetcher's query; false when it fails to open (the reason goes to the debug log).
// The rows then go into the container.
bool RunObjects(TzqMetadataObjectFetcherFromQuery& f, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                const TSQLQualifiedName* db);
bool RunRelations(TzqMetadataRelationsFetcherFromQuery& f, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                  const TSQLQualifiedName* db);
// A fetcher of the plain kind over this SQL and these columns, run.
bool LoadObjects(TzqSQLContext& ctx, const std::string& sql, const TzqObjectColumns& columns, TzqMetadataContainer& c,
                 TzqMetadataFilter* filter, const TSQLQualifiedName* db);
bool LoadRelations(TzqSQLContext& ctx, const std::string& sql, const TzqRelationColumns& columns,
                   TzqMetadataContainer& c, TzqMetadataFilter* filter, const TSQLQualifiedName* db);

TzqVariantValues V(const std::vector<const char*>& texts);
// 3 when the provider cannot run SQL, onSuccess when the query runs, 0 when it fails.
int ProbeRuns(TzqBaseMetadataProvider* m, const std::string& sql, int onSuccess);
// The schema names of one column of a query; false for a database other than the current
// one, or when the query fails.
bool SchemasByQuery(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db, const char* sql,
                    const char* column);

// The INFORMATION_SCHEMA foreign keys of SQL-92, with "<database>." before its views.
bool LoadTemplateRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                           TSQLQualifiedName* db, const std::string& prefix, const char* ordinal);

}  // namespace zqcatalogue
