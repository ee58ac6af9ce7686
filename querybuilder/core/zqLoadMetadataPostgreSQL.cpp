// The catalogue of PostgreSQL: pg_class and pg_namespace for the objects of the current
// database, pg_constraint for its foreign keys (one row per key, the fields listed).
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// The names are the column aliases of the query in PostgreSQLLoadMetadataObjects, so an alias and
// its entry here have to change together. TABLETYPE carries relkind: "r" makes a table and "v" a
// view.
const TzqObjectColumns kObjects{.Schema = "SCHEMANAME",
                                .Name = "TABLENAME",
                                .Type = "TABLETYPE",
                                .Kind = TzqObjectKind::Table,
                                .Tables = {"r"},
                                .Views = {"v"},
                                .SystemSchemas = {"pg_catalog", "information_schema"}};
// One row holds a whole foreign key, so neither an ordinal nor a relation id is named.
// ListSeparator has to be the text that array_to_string puts between the fields: a key over a and
// b arrives as "a;b" and is split again at ";".
const TzqRelationColumns kRelations{.MasterDatabase = "PK_TABLE_DATABASE",
                                    .MasterSchema = "PK_TABLE_SCHEMA",
                                    .MasterName = "PK_TABLE_NAME",
                                    .KeyFields = "PK_FIELD_NAME",
                                    .ChildDatabase = "FK_TABLE_DATABASE",
                                    .ChildSchema = "FK_TABLE_SCHEMA",
                                    .ChildName = "FK_TABLE_NAME",
                                    .ChildFields = "FK_FIELD_NAME",
                                    .ListSeparator = ";"};
}  // namespace

// Gives 3 when SQL cannot be run, 2 when the server is recognised, 1 when the probe runs but
// returns no row or another text, and 0 when it throws.
int PostgreSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    // "limit 1": a scalar sub-query over all of pg_class fails on any real catalogue.
    auto ds = m->OpenQuery("select cast(version() as char(10)), (select 1 from pg_catalog.pg_class limit 1) as t");
    if (ds->Eof()) return 1;
    std::string v;
    // The cast to char(10) cuts the version text to its first ten characters, which is exactly the
    // length of "PostgreSQL", so a plain comparison works whatever version number follows.
    return FirstValue(ds.get(), v) && v == "PostgreSQL" ? 2 : 1;
  } catch (const Exception&) {
    // A server without version() and pg_class is not PostgreSQL.
    return 0;
  }
}

// Null means that the name could not be read. PostgreSQLLoadMetadataRelations then skips its
// comparison of databases and goes on.
std::unique_ptr<TSQLQualifiedName> PostgreSQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  return DefaultDbByQuery(ctx, "select cast(current_database() as varchar(255))", true);
}

// The argument true makes current_schemas include the implicitly searched schemas, such as
// pg_catalog. The array is joined into one text because FirstValue reads a single field.
bool PostgreSQLGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx)) return false;
  auto ds = TryOpen(ctx.MetadataProvider(), "select cast(array_to_string(current_schemas(true),';') as varchar(255))");
  std::string v;
  if (!FirstValue(ds.get(), v)) return false;
  // "pg_catalog;public" gives two identifiers in search order. Blank pieces are dropped so that no
  // empty identifier gets into the list.
  for (const std::string& piece : SplitString(v, ';'))
    if (!Trim(piece).empty()) list.AddIdentifier(Trim(piece));
  return true;
}

// pg_namespace describes the connected database only, which fits SchemasByQuery refusing any other
// one.
bool PostgreSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  return SchemasByQuery(ctx, list, db, "select nspname as name from pg_catalog.pg_namespace order by name", "name");
}

// Judges by the object name: "pg_class" is a system object, "pgbench" is not, because the
// underscore is compared too. Without a name field the answer is false.
bool TzqPgSQLMetadataObjectFetcherFromQuery::IsSystemObject() {
  return FName && FieldText(FName).compare(0, 3, "pg_") == 0;
}

// Any named database gives false, even the current one, since pg_class lists just the objects of
// the connected database.
bool PostgreSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("pg_catalog.pg_class")) return false;
  TzqPgSQLMetadataObjectFetcherFromQuery f(ctx);
  // Only ordinary tables and views are selected; pg_class also holds indexes and sequences. Each
  // filter marker stands in the bracket of its own relkind, which keeps the conditions for tables
  // off the view rows.
  f.SQL = std::string(
              "select ns.nspname as SCHEMANAME, c.relname as TABLENAME, c.relkind as TABLETYPE from "
              "pg_catalog.pg_class c   inner join pg_catalog.pg_namespace ns on c.relnamespace=ns.oid where "
              "(c.relkind='v' and ") +
          MetadataFilterMarker(mfViews) + ")or" + "   (c.relkind='r' and " + MetadataFilterMarker(mfTables) + ")";
  // Describe and RunObjects are called directly because LoadObjects would build a plain fetcher,
  // without the IsSystemObject of this one.
  Describe(f, kObjects);
  return RunObjects(f, c, filter, db);
}

bool PostgreSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                     TSQLQualifiedName* db) {
  auto current = PostgreSQLGetDefaultDatabaseName(ctx);
  // Unlike the loading of objects, a named database is accepted here when it is the current one.
  if (!Empty(db) && current && !ctx.SameQualifiedNames(db, current.get())) return false;
  if (!CanExec(ctx) || !ctx.CanSelectFrom("INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS") ||
      !ctx.CanSelectFrom("INFORMATION_SCHEMA.KEY_COLUMN_USAGE"))
    return false;
  // The key side is the referenced table (confrelid, confkey), the child side the table
  // holding the foreign key (conrelid, conkey); both column lists follow the key's own
  // order, so that the n-th key column pairs with the n-th child column.
  return LoadRelations(
      ctx,
      "select   current_database() as PK_TABLE_DATABASE,   kn.nspname as PK_TABLE_SCHEMA,  kt.relname as "
      "PK_TABLE_NAME,   array_to_string(ARRAY(select a.attname from pg_catalog.pg_attribute a, "
      "generate_subscripts(c.confkey, 1) s where a.attrelid=kt.oid and a.attnum=c.confkey[s] order by s),';') as "
      "pk_field_name,   current_database() as FK_TABLE_DATABASE,   fn.nspname as FK_TABLE_SCHEMA,   ft.relname as "
      "FK_TABLE_NAME,   array_to_string(ARRAY(select a.attname from pg_catalog.pg_attribute a, "
      "generate_subscripts(c.conkey, 1) s where a.attrelid=ft.oid and a.attnum=c.conkey[s] order by s),';') as "
      "fk_field_name from pg_catalog.pg_constraint c   inner join pg_catalog.pg_class kt on c.confrelid=kt.oid   "
      "inner join pg_catalog.pg_namespace kn on kt.relnamespace=kn.oid   inner join pg_catalog.pg_class ft on "
      "c.conrelid=ft.oid   inner join pg_catalog.pg_namespace fn on ft.relnamespace=fn.oid where c.contype='f'",
      kRelations, c, filter, db);
}
