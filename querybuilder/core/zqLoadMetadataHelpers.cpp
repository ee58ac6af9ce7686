/*
 * Common ground for the per-server catalogue loaders. A loader passes SQL text and a table of
 * column names to LoadObjects or LoadRelations, which build a fetcher, let Describe fill it in and
 * let RunObjects or RunRelations execute the query and fetch the rows into the container. A query
 * that fails is logged and reported as false or null, so the caller can try another source. The
 * smaller routines print names and literals for the SQL and compare a requested database with the
 * current one. No state is kept between calls.
 */
#include "zqLoadMetadataHelpers.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

// The text a'b\c becomes 'a''b\c', or 'a''b\\c' with backslashEscapes. Without that flag, on a
// server that reads backslash escapes, a text ending in a backslash would swallow the closing
// quote.
std::string CatalogueLiteral(const std::string& text, bool backslashEscapes) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "''";
    else if (c == '\\' && backslashEscapes)
      out += "\\\\";
    else
      out += c;
  }
  return out + "'";
}

// The choice goes by the declared type, not the value, so the field returned may hold NULL. It
// belongs to ds and must not outlive it.
TField* FirstTextField(TDataSet& ds) {
  for (int i = 0; i < ds.FieldCount(); ++i) {
    switch (ds.Fields(i).DataType()) {
      case TFieldType::ftString:
      case TFieldType::ftMemo:
      case TFieldType::ftFmtMemo:
      case TFieldType::ftFixedChar:
      case TFieldType::ftWideString:
      case TFieldType::ftFixedWideChar:
      case TFieldType::ftWideMemo:
        return &ds.Fields(i);
      default:
        break;
    }
  }
  return nullptr;
}

namespace zqcatalogue {

TzqVariantValues V(const std::vector<const char*>& texts) {
  TzqVariantValues out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

// Schema names are added to whatever the fetcher already holds, while the other settings are
// overwritten. Call it on a fresh fetcher.
void Describe(TzqMetadataObjectFetcherFromQuery& f, const TzqObjectColumns& d) {
  f.SchemaFieldName = d.Schema;
  f.NameFieldName = d.Name;
  f.TypeFieldName = d.Type;
  f.DescriptionFieldName = d.Description;
  f.RefDatabaseFieldName = d.RefDatabase;
  f.RefSchemaFieldName = d.RefSchema;
  f.RefNameFieldName = d.RefName;
  f.RefFullNameFieldName = d.RefFullName;
  f.SystemFlagFieldName = d.SystemFlag;
  f.DefaultObjectClass = d.Kind;
  f.TableTypeValue = V(d.Tables);
  f.SystemTableTypeValue = V(d.SystemTables);
  f.ViewTypeValue = V(d.Views);
  f.SystemViewTypeValue = V(d.SystemViews);
  f.ProcedureTypeValue = V(d.Procedures);
  f.SystemProcedureTypeValue = V(d.SystemProcedures);
  f.SynonymTypeValue = V(d.Synonyms);
  f.SystemSynonymTypeValue = V(d.SystemSynonyms);
  // The flags are appended one by one below, so earlier values have to go first.
  f.SystemFlagValue.clear();
  for (int v : d.SystemFlags) f.SystemFlagValue.emplace_back(v);
  for (const char* s : d.SystemSchemas) f.AddSystemSchema(s);
  f.TrimValues = d.Trim;
}

void Describe(TzqMetadataRelationsFetcherFromQuery& f, const TzqRelationColumns& d) {
  f.MasterDatabaseFieldName = d.MasterDatabase;
  f.MasterSchemaFieldName = d.MasterSchema;
  f.MasterNameFieldName = d.MasterName;
  f.KeyFieldsFieldName = d.KeyFields;
  f.ChildDatabaseFieldName = d.ChildDatabase;
  f.ChildSchemaFieldName = d.ChildSchema;
  f.ChildNameFieldName = d.ChildName;
  f.ChildFieldsFieldName = d.ChildFields;
  f.OrdinalFieldName = d.Ordinal;
  f.RelationIdFieldName = d.RelationId;
  f.FieldListSeparator = d.ListSeparator;
  f.TrimValues = d.Trim;
}

// A missing column, a NULL and an empty string all come back as "", so callers cannot tell them
// apart.
std::string FieldText(TField* f) {
  return f && !f->IsNull() ? f->AsString() : "";
}
bool CanExec(TzqSQLContext& ctx) {
  return ctx.MetadataProvider() && ctx.MetadataProvider()->CanExecuteSQL();
}
bool CanExec(TzqBaseMetadataProvider* m) {
  return m && m->CanExecuteSQL();
}
// A null pointer and a name without parts both mean that no database was asked for.
bool Empty(const TSQLQualifiedName* n) {
  return !n || n->PartCount() == 0;
}
// Without a syntax provider the answer is false, which treats identifiers as case-insensitive.
bool CaseFlag(TzqSQLContext& ctx) {
  return ctx.SyntaxProvider() && ctx.SyntaxProvider()->GetIdentCaseSens() != icsNonSensitive;
}

// The provider is dereferenced unchecked, so test it with CanExec first. Null means the query
// failed; a query without rows still returns a data set.
std::unique_ptr<TDataSet> TryOpen(TzqBaseMetadataProvider* m, const std::string& sql) {
  try {
    return m->OpenQuery(sql);
  } catch (const std::exception& e) {
    LogSwallowed("Catalogue query", e.what());
    return nullptr;
  }
}

// The order of the tests matters: the first field is touched once the set is known to be open, on
// a row and to have a field. On false, out keeps its old value; an empty string counts as a value.
bool FirstValue(TDataSet* ds, std::string& out) {
  if (!ds || !ds->Active() || ds->Eof() || ds->FieldCount() == 0 || ds->Fields(0).IsNull()) return false;
  out = ds->Fields(0).AsString();
  return true;
}

std::unique_ptr<TSQLQualifiedName> OnePart(TzqSQLContext& ctx, const std::string& text, bool cs) {
  auto n = NewNode<TSQLQualifiedName>(&ctx);
  n->AppendIdentifier(text, cs);
  return n;
}

// Null covers three cases alike: SQL cannot be run, the query failed, or it gave no usable first
// value.
std::unique_ptr<TSQLQualifiedName> DefaultDbByQuery(TzqSQLContext& ctx, const std::string& sql, bool cs) {
  if (!CanExec(ctx)) return nullptr;
  auto ds = TryOpen(ctx.MetadataProvider(), sql);
  std::string v;
  if (!FirstValue(ds.get(), v)) return nullptr;
  return OnePart(ctx, v, cs);
}

// This and RealNameSql are plain functions so that either can be passed to Prefix as its print
// argument.
std::string Sql(TSQLQualifiedName* n) {
  return n->GetSQL();
}
std::string RealNameSql(TSQLQualifiedName* n) {
  return n->GetRealNameSQL();
}

// With current main and db shop the result is "shop."; the dot is included, so it goes straight
// before a catalogue table name. When the current database is unknown no prefix is given, the same
// as when both names match.
std::string Prefix(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current,
                   std::string (*print)(TSQLQualifiedName*)) {
  if (Empty(db) || !current || ctx.SameQualifiedNames(db, current)) return "";
  return print(db) + ".";
}

bool SameAsCurrent(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current) {
  return Empty(db) || !current || ctx.SameQualifiedNames(db, current);
}

// The filter is set before the query runs because the prepared SQL is built from it, and is passed
// again to Fetch to check the rows. False means the query itself failed, before the container was
// handed to the fetcher; an exception from Fetch goes on to the caller.
bool RunObjects(TzqMetadataObjectFetcherFromQuery& f, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                const TSQLQualifiedName* db) {
  f.Filter = filter;
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Catalogue objects query " + f.PreparedSQL(), e.what());
    return false;
  }
  f.Fetch(c, filter, db);
  return true;
}

// Unlike RunObjects, the filter is not stored in the fetcher here; it reaches Fetch alone and
// leaves the SQL as it is.
bool RunRelations(TzqMetadataRelationsFetcherFromQuery& f, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                  const TSQLQualifiedName* db) {
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Catalogue relations query " + f.SQL, e.what());
    return false;
  }
  f.Fetch(c, filter, db);
  return true;
}

bool LoadObjects(TzqSQLContext& ctx, const std::string& sql, const TzqObjectColumns& columns, TzqMetadataContainer& c,
                 TzqMetadataFilter* filter, const TSQLQualifiedName* db) {
  TzqMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = sql;
  Describe(f, columns);
  return RunObjects(f, c, filter, db);
}

bool LoadRelations(TzqSQLContext& ctx, const std::string& sql, const TzqRelationColumns& columns,
                   TzqMetadataContainer& c, TzqMetadataFilter* filter, const TSQLQualifiedName* db) {
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = sql;
  Describe(f, columns);
  return RunRelations(f, c, filter, db);
}

// The rows are thrown away, since it matters only that the statement opens. The caller picks the
// success code because the same statement may prove its server or rule it out.
int ProbeRuns(TzqBaseMetadataProvider* m, const std::string& sql, int onSuccess) {
  if (!CanExec(m)) return 3;
  try {
    m->OpenQuery(sql);
    return onSuccess;
  } catch (const Exception&) {
    // A server that refuses the probe's statement is not the one probed for.
    return 0;
  }
}

// The SQL is fixed and has no place for a database name, so a request for a named database is
// refused.
bool SchemasByQuery(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db, const char* sql,
                    const char* column) {
  if (!CanExec(ctx) || !Empty(db)) return false;
  TzqMetadataSchemasFetcherFromQuery f(ctx);
  f.SQL = sql;
  f.NameFieldName = column;
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Schemas list", e.what());
    return false;
  }
  f.Fetch(list);
  return true;
}

namespace {
// Here ff is the foreign key column and pf the referenced key column. Matching ORDINAL_POSITION
// pairs them: a key (a, b) referenced by (x, y) gives two rows, a with x and b with y, where
// without that condition there would be four.
const char* const kSQL92Relations =
    "select  cast(pf.TABLE_CATALOG as varchar(255)) as PK_TABLE_DATABASE, cast(pf.TABLE_SCHEMA as varchar(255)) as "
    "PK_SCHEMA_NAME, cast(pf.TABLE_NAME as varchar(255)) as PK_TABLE_NAME, cast(pf.COLUMN_NAME as varchar(255)) as "
    "PK_FIELD_NAME, cast(ff.TABLE_CATALOG as varchar(255)) as FK_TABLE_DATABASE, cast(ff.TABLE_SCHEMA as "
    "varchar(255)) as FK_SCHEMA_NAME, cast(ff.TABLE_NAME as varchar(255)) as FK_TABLE_NAME, cast(ff.COLUMN_NAME as "
    "varchar(255)) as FK_FIELD_NAME, pf.ORDINAL_POSITION as ORDINAL from "
    "%0:sINFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS "
    "rc, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE ff, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE pf where "
    "(rc.CONSTRAINT_NAME=ff.CONSTRAINT_NAME)and (rc.CONSTRAINT_SCHEMA=ff.CONSTRAINT_SCHEMA)and "
    "(rc.CONSTRAINT_CATALOG=ff.CONSTRAINT_CATALOG)and (rc.UNIQUE_CONSTRAINT_NAME=pf.CONSTRAINT_NAME)and "
    "(rc.UNIQUE_CONSTRAINT_SCHEMA=pf.CONSTRAINT_SCHEMA)and (rc.UNIQUE_CONSTRAINT_CATALOG=pf.CONSTRAINT_CATALOG)and "
    "(ff.ORDINAL_POSITION=pf.ORDINAL_POSITION) order by pf.TABLE_SCHEMA, pf.TABLE_NAME, ff.TABLE_SCHEMA, "
    "ff.TABLE_NAME, pf.ORDINAL_POSITION";
}  // namespace

// The prefix must carry its own dot, as Prefix returns it: "shop." gives
// shop.INFORMATION_SCHEMA.KEY_COLUMN_USAGE, and "" reads the current database. The ordinal
// argument names the result column that holds the key position.
bool LoadTemplateRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                           TSQLQualifiedName* db, const std::string& prefix, const char* ordinal) {
  TzqRelationColumns columns{.MasterDatabase = "PK_TABLE_DATABASE",
                             .MasterSchema = "PK_SCHEMA_NAME",
                             .MasterName = "PK_TABLE_NAME",
                             .KeyFields = "PK_FIELD_NAME",
                             .ChildDatabase = "FK_TABLE_DATABASE",
                             .ChildSchema = "FK_SCHEMA_NAME",
                             .ChildName = "FK_TABLE_NAME",
                             .ChildFields = "FK_FIELD_NAME"};
  columns.Ordinal = ordinal;
  return LoadRelations(ctx, StringReplace(kSQL92Relations, "%0:s", prefix), columns, c, filter, db);
}

}  // namespace zqcatalogue
