// The catalogue of DB2: SYSIBM.SYSTABLES (tables, views and aliases by their type letter),
// the table functions of SYSIBM.SYSROUTINES, and SYSIBM.SQLFOREIGNKEYS.
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// Must stay above kTables and kFunctions: objects of one file are initialised in order of
// definition, and both read this list.
const std::vector<const char*> kSystemSchemas = {"syscat",  "sysfun",   "sysibm",   "sysstat",
                                                 "sysproc", "systools", "sysibmadm"};
// These column names are the aliases given in the inner select of DB2LoadMetadataObjects; rename
// them in both places or the columns are not found.
const TzqObjectColumns kTables{.Schema = "TABLE_SCHEMA",
                               .Name = "TABLE_NAME",
                               .Type = "TABLE_TYPE",
                               .RefSchema = "REF_TABLE_SCHEMA",
                               .RefName = "REF_TABLE_NAME",
                               .Tables = {"H", "L", "P", "N", "S", "T", "U"},
                               .Views = {"V", "W", "M"},
                               .Synonyms = {"A"},
                               .SystemSchemas = kSystemSchemas,
                               .Trim = true};
// Names no type column: the query already picks table functions only, so one fixed kind serves for
// every row. The names are SYSROUTINES' own, as that query selects *.
const TzqObjectColumns kFunctions{.Schema = "ROUTINESCHEMA",
                                  .Name = "ROUTINENAME",
                                  .Kind = TzqObjectKind::Procedure,
                                  .SystemSchemas = kSystemSchemas,
                                  .Trim = true};
// The PK columns describe the referenced table, the FK columns the referencing one. A key over
// several columns comes as one row per column, numbered by KEY_SEQ.
const TzqRelationColumns kRelations{.MasterSchema = "PKTABLE_SCHEM",
                                    .MasterName = "PKTABLE_NAME",
                                    .KeyFields = "PKCOLUMN_NAME",
                                    .ChildSchema = "FKTABLE_SCHEM",
                                    .ChildName = "FKTABLE_NAME",
                                    .ChildFields = "FKCOLUMN_NAME",
                                    .Ordinal = "KEY_SEQ"};
}  // namespace

int DB2IsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  // SYSDUMMY1 is DB2's own one-row table, so the probe depends on no user table.
  return ProbeRuns(m, "select USER as USER_NAME from SYSIBM.SYSDUMMY1", 2);
}

std::unique_ptr<TSQLQualifiedName> DB2GetDefaultDatabaseName(TzqSQLContext& ctx) {
  // Null means that no current database is known; the loaders below pass that null on to Prefix.
  if (!CanExec(ctx) || !ctx.CanSelectFrom("SYSIBM.SYSDUMMY1")) return nullptr;
  return DefaultDbByQuery(ctx, "select CURRENT_SERVER as CATALOG_NAME from SYSIBM.SYSDUMMY1", false);
}

bool DB2GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("SYSIBM.SYSDUMMY1")) return false;
  auto ds = ctx.MetadataProvider()->OpenQuery("select CURRENT SCHEMA as DEF_SCHEMA from SYSIBM.SYSDUMMY1");
  std::string v;
  // Without a value the list stays as it was and the result is still true: it tells that the query
  // ran, not that a schema was found.
  if (FirstValue(ds.get(), v)) {
    // The cast is unchecked and relies on the collection creating TastTokenIdentifier items.
    auto* id = static_cast<TastTokenIdentifier*>(list.AddNew());
    id->SetText(v);
    id->SetCaseSensitive(CaseFlag(ctx));
  }
  return true;
}

bool DB2GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  return SchemasByQuery(ctx, list, db, "select SCHEMANAME as NAME from SYSCAT.SCHEMATA order by NAME", "NAME");
}

bool DB2LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                            TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("sysibm.systables")) return false;
  auto current = DB2GetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get());
  // The inner select gives the aliases, and the outer one exists because a where clause cannot use
  // aliases of its own select list. Each group of type letters is joined with its own filter
  // marker, in brackets so that an "or" inside a filter stays within its group. The pieces are
  // joined without separators, so their spaces matter.
  const std::string tables =
      std::string(
          "select * from   (select     cast(creator as varchar(254)) as TABLE_SCHEMA,     cast(name as "
          "varchar(254)) as TABLE_NAME,     cast(type as char(1)) as TABLE_TYPE,     cast(base_schema as "
          "varchar(254)) as REF_TABLE_SCHEMA,     cast(base_name as varchar(254)) as REF_TABLE_NAME    "
          "from ") +
      p + "sysibm.systables) as q " + "where (TABLE_TYPE in ('H','L','P','T','U'))and(" +
      MetadataFilterMarker(mfTables) + ") or" + " (TABLE_TYPE in ('V','W','M','S'))and(" +
      MetadataFilterMarker(mfViews) + ") or" + " (TABLE_TYPE in ('A','N'))and(" + MetadataFilterMarker(mfSynonyms) +
      ") " + "for fetch only";
  // The tables query decides the result. The functions are an extra: when sysroutines cannot be
  // read, or loading from it reports false, the objects already loaded stand and the result is
  // still true.
  if (!LoadObjects(ctx, tables, kTables, c, filter, db)) return false;
  if (ctx.CanSelectFrom("sysibm.sysroutines"))
    LoadObjects(ctx,
                std::string("select * from sysibm.sysroutines where routinetype = 'F' and function_type = 'T' and (") +
                    MetadataFilterMarker(mfProcedures) + ") " + "FOR FETCH ONLY",
                kFunctions, c, filter, db);
  return true;
}

bool DB2LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("sysibm.sqlforeignkeys")) return false;
  auto current = DB2GetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get());
  // The where clause drops rows in which a column refers to itself: EMP.ID to EMP.ID goes, while
  // EMP.MGR to EMP.ID stays because the column names differ. The order keeps rows of the same pair
  // of tables together, sorted by key_seq.
  return LoadRelations(ctx,
                       "select * from " + p + "sysibm.sqlforeignkeys " +
                           "where pktable_schem<>fktable_schem or pktable_name<>fktable_name or "
                           "pkcolumn_name<>fkcolumn_name " +
                           "order by pktable_schem, pktable_name, fktable_schem, fktable_name, key_seq " +
                           "for fetch only",
                       kRelations, c, filter, db);
}
