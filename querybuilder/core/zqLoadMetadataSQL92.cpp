// The catalogue of a SQL-92 server: INFORMATION_SCHEMA.
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// Servers differ in what they call an ordinary table, so both spellings are listed. VIEW is absent
// because views are read by the second query, through kViews.
const TzqObjectColumns kTables{.Schema = "TABLE_SCHEMA",
                               .Name = "TABLE_NAME",
                               .Type = "TABLE_TYPE",
                               .Tables = {"TABLE", "BASE TABLE"},
                               .SystemTables = {"SYSTEM TABLE"}};
// The query for views returns no type column, so Kind alone makes each row a view.
const TzqObjectColumns kViews{.Schema = "TABLE_SCHEMA", .Name = "TABLE_NAME", .Kind = TzqObjectKind::View};
}  // namespace

// Each row of the view repeats its catalogue name, hence the distinct. The result is null when the
// view cannot be read.
std::unique_ptr<TSQLQualifiedName> SQL92GetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.tables")) return nullptr;
  return DefaultDbByQuery(
      ctx, "select distinct cast(table_catalog as varchar(255)) as CATALOG_NAME from information_schema.tables", false);
}

bool SQL92LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.tables")) return false;
  auto current = SQL92GetDefaultDatabaseName(ctx);
  std::string p, w;
  // For another database, such as sales, p becomes "sales." and w restricts TABLE_CATALOG to that
  // name; otherwise both stay empty. db is dereferenced here, so this relies on SameAsCurrent
  // being true for a null db.
  if (!SameAsCurrent(ctx, db, current.get())) {
    p = db->GetSQL() + ".";
    w = " where TABLE_CATALOG = " + CatalogueLiteral(db->GetUnquotedSQL());
  }
  if (!LoadObjects(ctx,
                   "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as "
                   "TABLE_NAME, cast(table_type as varchar(255)) as TABLE_TYPE from " +
                       p + "information_schema.tables" + w,
                   kTables, c, filter, db))
    return false;
  // Views are an addition: when they cannot be read, the tables already loaded stay and the result
  // is still true.
  if (ctx.CanSelectFrom(p + "information_schema.views"))
    LoadObjects(ctx,
                "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as "
                "TABLE_NAME from " +
                    p + "information_schema.views" + w,
                kViews, c, filter, db);
  return true;
}

bool SQL92LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.referential_constraints") ||
      !ctx.CanSelectFrom("information_schema.key_column_usage"))
    return false;
  auto current = SQL92GetDefaultDatabaseName(ctx);
  // The prefix is empty for the current database. "Ordinal" names the column that gives the
  // position of a field pair within its key.
  return LoadTemplateRelations(ctx, c, filter, db, Prefix(ctx, db, current.get()), "Ordinal");
}
