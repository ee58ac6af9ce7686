// The catalogue of Informix: SYSTABLES, and the foreign keys of its constraint tables.
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// No value lists are given for TABLE_TYPE, because the Informix fetcher decodes that column itself
// in GetObjectClass. The names must match the aliases in the query of InformixLoadMetadataObjects.
const TzqObjectColumns kObjects{
    .Schema = "TABLE_OWNER", .Name = "TABLE_NAME", .Type = "TABLE_TYPE", .SystemSchemas = {"INFORMIX"}, .Trim = true};
const TzqRelationColumns kRelations{.MasterSchema = "PK_SCHEMA_NAME",
                                    .MasterName = "PK_TABLE_NAME",
                                    .KeyFields = "PK_FIELD_NAME",
                                    .ChildSchema = "FK_SCHEMA_NAME",
                                    .ChildName = "FK_TABLE_NAME",
                                    .ChildFields = "FK_FIELD_NAME",
                                    .Ordinal = "ORDINAL",
                                    .Trim = true};
}  // namespace

int InformixIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select * from systables", 1);
}

// The code is trimmed first, so a padded "T " still equals "T". Both "V" and "S" count as views;
// other codes go to the base class.
TzqObjectKind TzqIfxSQLMetadataObjectFetcherFromQuery::GetObjectClass() {
  const std::string t = Trim(FieldText(FType));
  if (t == "T") return TzqObjectKind::Table;
  if (t == "V" || t == "S") return TzqObjectKind::View;
  return TzqMetadataObjectFetcherFromQuery::GetObjectClass();
}

// The query reads systables without a database prefix, so a request that names a database is
// turned down. It builds its own fetcher instead of calling LoadObjects, so that the
// GetObjectClass override above decides the kind of each row.
bool InformixLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                 TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("systables")) return false;
  TzqIfxSQLMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "select tabname as TABLE_NAME, owner as TABLE_OWNER, tabtype as TABLE_TYPE from systables";
  Describe(f, kObjects);
  return RunObjects(f, c, filter, db);
}

bool InformixLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db)) return false;
  // One join reads all five tables, so a single unreadable one would make the whole query fail.
  for (const char* t : {"syscolumns", "systables", "sysconstraints", "sysreferences", "sysindexes"})
    if (!ctx.CanSelectFrom(t)) return false;
  // systables is joined twice: t is the table that holds the constraint and n the one that
  // r.ptabid points to. The 'R' test keeps only referential constraints.
  return LoadRelations(
      ctx,
      "select  n.owner as PK_SCHEMA_NAME,  n.tabname as PK_TABLE_NAME,  p.colname as PK_FIELD_NAME,  t.owner as "
      "FK_SCHEMA_NAME,  t.tabname as FK_TABLE_NAME,  c.colname as FK_FIELD_NAME,  p.colno as ORDINAL from "
      "syscolumns c,  systables t,  sysconstraints s,  sysreferences r,  systables n,  sysindexes i,  syscolumns p "
      "where t.tabid = c.tabid  AND t.tabid = s.tabid  AND s.constrtype = 'R'  AND i.idxname = s.idxname  AND "
      "i.part1 = c.colno  AND r.constrid = s.constrid  AND p.tabid = r.ptabid  AND p.colno = 1  AND n.tabid = "
      "r.ptabid ORDER BY t.tabname",
      kRelations, c, filter, db);
}
