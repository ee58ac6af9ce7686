// The catalogue of Microsoft SQL Server: sp_tables, the functions and synonyms of
// sys.all_objects (dbo.sysobjects before 2005), INFORMATION_SCHEMA where sp_tables fails.
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// Must stay above the descriptions below, which copy it. Constants of one source file are
// initialised in order of definition, so a later position would have them copy a vector not yet
// built.
const std::vector<const char*> kSystemSchemas = {"[sys]", "[INFORMATION_SCHEMA]"};
const TzqObjectColumns kSpTables{.Schema = "TABLE_OWNER",
                                 .Name = "TABLE_NAME",
                                 .Type = "TABLE_TYPE",
                                 .Tables = {"TABLE"},
                                 .SystemTables = {"SYSTEM TABLE"},
                                 .Views = {"VIEW"},
                                 .SystemViews = {"SYSTEM VIEW"},
                                 .SystemSchemas = kSystemSchemas};
// The two type values are not native to the server; the queries in FunctionsSQL produce them with
// a CASE. Change the texts in both places together.
const TzqObjectColumns kFunctions{.Schema = "PROCEDURE_SCHEMA",
                                  .Name = "PROCEDURE_NAME",
                                  .Type = "PROCEDURE_TYPE",
                                  .Procedures = {"PROCEDURE"},
                                  .SystemProcedures = {"SYSTEM PROCEDURE"},
                                  .SystemSchemas = kSystemSchemas};
// The target of a synonym arrives as one text, possibly with several parts, so it goes into
// RefFullName and not into separate schema and name columns.
const TzqObjectColumns kSynonyms{.Schema = "SYNONYM_SCHEMA",
                                 .Name = "SYNONYM_NAME",
                                 .Type = "SYNONYM_TYPE",
                                 .RefFullName = "REFERENCED_OBJECT_NAME",
                                 .Synonyms = {"SYNONYM"},
                                 .SystemSynonyms = {"SYSTEM SYNONYM"},
                                 .SystemSchemas = kSystemSchemas};
// INFORMATION_SCHEMA calls an ordinary table "BASE TABLE" where sp_tables says "TABLE", hence a
// description of its own.
const TzqObjectColumns kInformationSchemaTables{.Schema = "TABLE_SCHEMA",
                                                .Name = "TABLE_NAME",
                                                .Type = "TABLE_TYPE",
                                                .Tables = {"BASE TABLE"},
                                                .SystemTables = {"SYSTEM TABLE"},
                                                .Views = {"VIEW"},
                                                .SystemViews = {"SYSTEM VIEW"},
                                                .SystemSchemas = kSystemSchemas};

// The table-valued functions of the database (prefix p: "<database>." or empty); empty
// where the server keeps no catalogue of them that can be read.
std::string FunctionsSQL(TzqSQLContext& ctx, int version, const std::string& p) {
  // The first type list also admits the scalar kinds FN and FS, but the second condition leaves
  // only IF, TF and FT, the functions that can stand in a FROM clause.
  if (version >= 9 && ctx.CanSelectFrom(p + "sys.all_objects"))
    return "SELECT SCHEMA_NAME(udf.schema_id) AS PROCEDURE_SCHEMA, udf.name AS PROCEDURE_NAME, CASE "
           "udf.is_ms_shipped WHEN 0 THEN N'PROCEDURE' WHEN 1 THEN N'SYSTEM PROCEDURE' END AS PROCEDURE_TYPE "
           "FROM " +
           p + "sys.all_objects AS udf" + " WHERE (udf.type in ('TF', 'FN', 'IF', 'FS', 'FT'))and" +
           "  (('IF' = udf.type)or('TF' = udf.type)or('FT' = udf.type))" + " ORDER BY PROCEDURE_SCHEMA,PROCEDURE_NAME";
  // Before 2005 an object belongs to a user, not a schema, so the owner's name is joined from
  // sysusers and used as the schema; both tables must be readable. The CASE gives 1 for scalar, 3
  // for inline and 2 for table functions, and only 3 and 2 are kept.
  if (version == 8 && ctx.CanSelectFrom(p + "dbo.sysobjects") && ctx.CanSelectFrom(p + "dbo.sysusers"))
    return "SELECT sudf.name AS PROCEDURE_SCHEMA, udf.name AS PROCEDURE_NAME, CASE WHEN "
           "(OBJECTPROPERTY(udf.id, N'IsMSShipped')=1)or(1=OBJECTPROPERTY(udf.id, N'IsSystemTable')) THEN "
           "N'SYSTEM PROCEDURE' ELSE N'PROCEDURE' END as PROCEDURE_TYPE FROM " +
           p + "dbo.sysobjects AS udf INNER JOIN " + p + "dbo.sysusers AS sudf ON sudf.uid = udf.uid" +
           " WHERE (udf.xtype in ( 'TF', 'FN', 'IF') and udf.name not like N'#%%')and" +
           "(((case when 1 = OBJECTPROPERTY(udf.id, N'IsScalarFunction') then 1 when 1 = "
           "OBJECTPROPERTY(udf.id, N'IsInlineFunction') then 3 when 1 = OBJECTPROPERTY(udf.id, "
           "N'IsTableFunction') then 2 else 0 end) in (3,2))and" +
           " CAST(CASE WHEN (OBJECTPROPERTY(udf.id, N'IsMSShipped')=1) THEN 1 WHEN 1 = "
           "OBJECTPROPERTY(udf.id, N'IsSystemTable') THEN 1 ELSE 0 END AS bit)=0)" +
           " ORDER BY PROCEDURE_SCHEMA,PROCEDURE_NAME";
  // The caller takes an empty text as a sign to skip functions. Version 7 ends here.
  return "";
}
}  // namespace

// Answers 3 when no query can be run, 2 when the server names itself Microsoft SQL Server, 1 when
// it answers with another name, and 0 when it refuses the call or returns no attribute_value
// column.
int MSSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("exec sp_server_info 1");
    TField* f = ds->FindField("attribute_value");
    if (!f) return 0;
    return SameText(Trim(f->AsString()), "Microsoft SQL Server") ? 2 : 1;
  } catch (const Exception&) {
    // A server that refuses sp_server_info is not SQL Server. Other failures (out of memory,
    // a fault of ours) are not answers of the server and pass on.
    return 0;
  }
}

// The result is always from 7 to 10, so callers need to test no other values. The major version is
// the top byte of @@microsoftversion: 0x0A000640 gives 10, while a server reporting 15 is cut to
// 10 and one below 7 is raised to 7. With no connection or no row the answer is 9.
int MSSQLGetServerVersion(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 9;
  try {
    auto ds = m->OpenQuery("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]");
    if (ds->Eof() || ds->FieldCount() == 0) return 9;
    const int64_t v = ds->Fields(0).AsInteger();
    if (v >= 7 && v <= 10) return int(v);
    return v > 10 ? 10 : 7;
  } catch (const Exception&) {
    // A server that refuses @@microsoftversion (an older server, a restricted login) is
    // taken for SQL Server 2005, whose catalogue queries the later versions still answer.
    return 9;
  }
}

// INFORMATION_SCHEMA.TABLES covers the current database only, so the distinct catalogue name is at
// most one row. A database with no visible tables gives no row, and the result is then null.
std::unique_ptr<TSQLQualifiedName> MSSQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("INFORMATION_SCHEMA.TABLES")) return nullptr;
  auto ds =
      TryOpen(ctx.MetadataProvider(),
              "select distinct cast(TABLE_CATALOG as varchar(255)) as CATALOG_NAME from INFORMATION_SCHEMA.TABLES");
  if (!ds || ds->Eof()) return nullptr;
  // A single column is taken whatever it is called; the lookup by name serves drivers that return
  // a different number of columns.
  TField* f = ds->FieldCount() == 1 && !ds->Fields(0).IsNull() ? &ds->Fields(0) : ds->FindField("CATALOG_NAME");
  if (!f || f->IsNull()) return nullptr;
  return OnePart(ctx, f->AsString(), CaseFlag(ctx));
}

// The user's own name goes in before dbo. If the query throws, the method returns false without
// adding dbo.
bool MSSQLGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx)) return false;
  try {
    auto ds = ctx.MetadataProvider()->OpenQuery("select cast(USER_NAME() as varchar(255)) as user_name");
    if (!ds->Eof())
      if (TField* f = FirstTextField(*ds); f && !f->IsNull()) list.AddIdentifier(f->AsString());
  } catch (const std::exception& e) {
    LogSwallowed("Default schemas", e.what());
    return false;
  }
  // USER_NAME() is itself "dbo" for a database owner, and the check keeps it from being listed
  // twice.
  if (!list.ContainsIdentifierText("dbo")) list.AddIdentifier("dbo");
  return true;
}

// Tries the catalogue queries from newest to oldest. Version 9 or 10 has three attempts and 7 or 8
// has two, with sp_databases last in both cases. The first that runs through ends the search;
// false means that every attempt failed.
bool MSSQLGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
  std::vector<std::string> attempts;
  if (version >= 9)
    attempts.push_back("SELECT dtb.name AS DATABASE_NAME FROM master.sys.databases AS dtb ORDER BY DATABASE_NAME ASC");
  if (version >= 7)
    attempts.push_back(
        "SELECT dtb.name AS DATABASE_NAME FROM master.dbo.sysdatabases AS dtb ORDER BY DATABASE_NAME ASC");
  attempts.push_back("EXEC sp_databases");
  for (const std::string& sql : attempts) {
    if (!CanExec(ctx)) return false;
    try {
      // A new fetcher is made for each attempt, so no state of a failed query carries over to the
      // next.
      TzqMetadataDatabasesFetcherFromQuery f(ctx);
      f.SQL = sql;
      f.NameFieldName = "DATABASE_NAME";
      f.Fetch(list);
      return true;
    } catch (const std::exception& e) {
      LogSwallowed("Databases list " + sql, e.what());
    }
  }
  return false;
}

// Version 9 brought schemas separate from users. Earlier servers list their users instead, with
// database roles and application roles filtered out.
bool MSSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
  if (!CanExec(ctx)) return false;
  const std::string p = Empty(db) ? "" : db->GetRealNameSQL() + ".";
  TzqMetadataSchemasFetcherFromQuery f(ctx);
  f.SQL = version < 9 ? "select NAME from " + p + "SYSUSERS where ISSQLROLE=0 and ISAPPROLE=0 order by NAME"
                      : "select NAME from " + p + "SYS.SCHEMAS order by NAME";
  f.NameFieldName = "NAME";
  // Only the execution is guarded: a refused query is logged and gives false, whereas an error
  // while the rows are read passes to the caller.
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Schemas list", e.what());
    return false;
  }
  f.Fetch(list);
  return true;
}

// sp_tables is the main source, and functions and synonyms are added only after it has worked.
// INFORMATION_SCHEMA.TABLES is the fallback when neither form of the call gives a usable result,
// and that path loads tables and views only.
bool MSSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  auto current = MSSQLGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get(), RealNameSql);
  // The procedure is called with "exec" first and then by its bare name, in case the provider
  // accepts only one of the forms.
  for (const std::string& sql : {"exec " + p + "dbo.sp_tables", p + "dbo.sp_tables"}) {
    TzqMetadataObjectFetcherFromQuery f(ctx);
    f.SQL = sql;
    Describe(f, kSpTables);
    f.Filter = filter;
    try {
      f.ExecuteQuery();
    } catch (const std::exception& e) {
      LogSwallowed("Catalogue objects query " + sql, e.what());
      continue;
    }
    // A call can succeed and still return something other than the table list; without a
    // TABLE_NAME column it is treated like a failed one.
    if (!f.DataSet->FindField("TABLE_NAME")) continue;
    f.Fetch(c, filter, db);
    const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
    const std::string functions = FunctionsSQL(ctx, version, p);
    // Results of the function and synonym queries are ignored, so trouble there does not discard
    // the tables already loaded.
    if (!functions.empty()) LoadObjects(ctx, functions, kFunctions, c, filter, db);
    // Synonyms appeared in SQL Server 2005, which is version 9, so older servers are not asked for
    // them.
    if (version >= 9 && ctx.CanSelectFrom(p + "sys.all_objects"))
      LoadObjects(ctx,
                  "SELECT SCHEMA_NAME(syn.schema_id) AS SYNONYM_SCHEMA, syn.name AS SYNONYM_NAME, CASE "
                  "syn.is_ms_shipped WHEN 0 THEN N'SYNONYM' WHEN 1 THEN N'SYSTEM SYNONYM' END AS SYNONYM_TYPE,  "
                  "syn.base_object_name as REFERENCED_OBJECT_NAME FROM " +
                      p + "sys.synonyms AS syn" + " ORDER BY SYNONYM_SCHEMA,SYNONYM_NAME",
                  kSynonyms, c, filter, db);
    return true;
  }
  if (!ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.TABLES")) return false;
  return LoadObjects(ctx,
                     "select cast(TABLE_SCHEMA as varchar(255)) as TABLE_SCHEMA,cast(TABLE_NAME as varchar(255)) as "
                     "TABLE_NAME,cast(TABLE_TYPE as varchar(255)) as TABLE_TYPE from " +
                         p + "INFORMATION_SCHEMA.TABLES",
                     kInformationSchemaTables, c, filter, db);
}

// Uses the same database prefix as the object load. Both INFORMATION_SCHEMA views must be readable
// through it, otherwise nothing is loaded.
bool MSSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  auto current = MSSQLGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get(), RealNameSql);
  if (!ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS") ||
      !ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.KEY_COLUMN_USAGE"))
    return false;
  return LoadTemplateRelations(ctx, c, filter, db, p, "ORDINAL");
}
