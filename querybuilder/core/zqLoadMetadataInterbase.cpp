// The catalogue of InterBase and Firebird: RDB$RELATIONS (tables and views told apart by
// their BLR), RDB$PROCEDURES, and the foreign keys of RDB$INDICES. Both read it alike; the
// probe tells InterBase (2) from a server that only may be Firebird (1).
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// The kind is fixed here because the query has already split tables from views, and a system flag
// of 1 marks a system object. Trim is needed since RDB$ names are fixed-width and come back padded
// with spaces.
const TzqObjectColumns kTables{
    .Name = "TABLE_NAME", .SystemFlag = "TABLE_SYSTEM", .Kind = TzqObjectKind::Table, .SystemFlags = {1}, .Trim = true};
const TzqObjectColumns kViews{
    .Name = "TABLE_NAME", .SystemFlag = "TABLE_SYSTEM", .Kind = TzqObjectKind::View, .SystemFlags = {1}, .Trim = true};
// The procedures query selects only the name, under the alias TABLE_NAME, so there is no system
// flag to read.
const TzqObjectColumns kProcedures{.Name = "TABLE_NAME", .Kind = TzqObjectKind::Procedure, .Trim = true};
const TzqRelationColumns kRelations{.MasterName = "PK_TABLE_NAME",
                                    .KeyFields = "PK_FIELD_NAME",
                                    .ChildName = "FK_TABLE_NAME",
                                    .ChildFields = "FK_FIELD_NAME",
                                    .Ordinal = "ORDINAL",
                                    .Trim = true};
}  // namespace

// Firebird answers this query as well, so success alone can't separate the two servers; only the
// number handed to the probe differs.
int InterbaseIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select * from rdb$relations", 2);
}
int FirebirdIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select * from rdb$relations", 1);
}

// Runs up to three queries in order: tables, views, procedures. Only a failure on tables makes the
// load fail. If views fail, the method still returns true, keeps the tables and leaves procedures
// out; the result of the procedures query is ignored.
bool InterbaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                  TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("rdb$relations")) return false;
  // A null rdb$view_blr means the relation has no view definition, so it is a table; the next
  // query takes the complement, and no relation is read twice.
  if (!LoadObjects(ctx,
                   "select rdb$relation_name table_name,rdb$system_flag table_system from rdb$relations where "
                   "rdb$view_blr is null",
                   kTables, c, filter, db))
    return false;
  if (!LoadObjects(ctx,
                   "select rdb$relation_name table_name,rdb$system_flag table_system from rdb$relations where "
                   "rdb$view_blr is not null",
                   kViews, c, filter, db))
    return true;
  if (ctx.CanSelectFrom("RDB$PROCEDURES"))
    LoadObjects(ctx, "select RDB$PROCEDURE_NAME as TABLE_NAME from RDB$PROCEDURES", kProcedures, c, filter, db);
  return true;
}

// Firebird shares the system tables read here, so a change to the InterBase queries changes both
// servers.
bool FirebirdLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db) {
  return InterbaseLoadMetadataObjects(ctx, c, f, db);
}

bool InterbaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                    TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("rdb$indices") || !ctx.CanSelectFrom("rdb$index_segments"))
    return false;
  // RDB$FOREIGN_KEY of the child index names the index of the referenced key, which joins ct to
  // pt. Segments are then paired by position: a two-column key gives two rows, at positions 0 and
  // 1. Without that last condition the same key would give four rows, crossing its columns.
  return LoadRelations(
      ctx,
      "select pt.RDB$RELATION_NAME as PK_TABLE_NAME, pc.RDB$FIELD_NAME as PK_FIELD_NAME, ct.RDB$RELATION_NAME as "
      "FK_TABLE_NAME, cc.RDB$FIELD_NAME as FK_FIELD_NAME, cc.RDB$FIELD_POSITION as ORDINAL from rdb$indices pt, "
      "rdb$index_segments pc, rdb$indices ct, rdb$index_segments cc where pt.RDB$INDEX_NAME=ct.RDB$FOREIGN_KEY and "
      "pc.RDB$INDEX_NAME=pt.RDB$INDEX_NAME and cc.RDB$INDEX_NAME=ct.RDB$INDEX_NAME and "
      "pc.RDB$FIELD_POSITION=cc.RDB$FIELD_POSITION",
      kRelations, c, filter, db);
}

bool FirebirdLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                   TSQLQualifiedName* db) {
  return InterbaseLoadMetadataRelations(ctx, c, f, db);
}
