#include "zqLoadMetadataHelpers.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

std::string CatalogueLiteral(const std::string& text, bool backslashEscapes) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "''";
    else if (c == '\\' && backslashEscapes) out += "\\\\";
    else out += c;
  }
  return out + "'";
}

TField* FirstTextField(TDataSet& ds) {
  for (int i = 0; i < ds.FieldCount(); ++i) {
    switch (ds.Fields(i).DataType()) {
      case TFieldType::ftString: case TFieldType::ftMemo: case TFieldType::ftFmtMemo: case TFieldType::ftFixedChar:
      case TFieldType::ftWideString: case TFieldType::ftFixedWideChar: case TFieldType::ftWideMemo:
        return &ds.Fields(i);
      default: break;
    }
  }
  return nullptr;
}

namespace {
std::string FieldText(TField* f) { return f && !f->IsNull() ? f->AsString() : ""; }
bool CanExec(TzqSQLContext& ctx) { return ctx.MetadataProvider() && ctx.MetadataProvider()->CanExecuteSQL(); }
bool CanExec(TzqBaseMetadataProvider* m) { return m && m->CanExecuteSQL(); }
bool Empty(const TSQLQualifiedName* n) { return !n || n->PartCount() == 0; }
bool CaseFlag(TzqSQLContext& ctx) { return ctx.SyntaxProvider() && ctx.SyntaxProvider()->GetIdentCaseSens() != icsNonSensitive; }

// The dataset, or null when the query fails (the reason goes to the debug log).
std::unique_ptr<TDataSet> TryOpen(TzqBaseMetadataProvider* m, const std::string& sql) {
  try {
    return m->OpenQuery(sql);
  } catch (const std::exception& e) {
    LogSwallowed("Catalogue query", e.what());
    return nullptr;
  }
}

// First field of the first row as text; false when there is no row, no field or NULL.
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

std::unique_ptr<TSQLQualifiedName> DefaultDbByQuery(TzqSQLContext& ctx, const std::string& sql, bool cs) {
  if (!CanExec(ctx)) return nullptr;
  auto ds = TryOpen(ctx.MetadataProvider(), sql);
  std::string v;
  if (!FirstValue(ds.get(), v)) return nullptr;
  return OnePart(ctx, v, cs);
}

std::string Sql(TSQLQualifiedName* n) { return n->GetSQL(); }

// Empty when no database is asked for, the current one is unknown, or both are the same.
std::string Prefix(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current,
                   std::string (*print)(TSQLQualifiedName*) = Sql) {
  if (Empty(db) || !current || ctx.SameQualifiedNames(db, current)) return "";
  return print(db) + ".";
}

bool SameAsCurrent(TzqSQLContext& ctx, TSQLQualifiedName* db, const TSQLQualifiedName* current) {
  return Empty(db) || !current || ctx.SameQualifiedNames(db, current);
}

// Runs the fetcher's query; false when it fails to open. Rows then go into the container.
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

void SetColumns(TzqMetadataRelationsFetcherFromQuery& f, const char* mdb, const char* ms, const char* mn,
                const char* kf, const char* cdb, const char* cs, const char* cn, const char* cf, const char* ord,
                const char* id = "") {
  f.MasterDatabaseFieldName = mdb;
  f.MasterSchemaFieldName = ms;
  f.MasterNameFieldName = mn;
  f.KeyFieldsFieldName = kf;
  f.ChildDatabaseFieldName = cdb;
  f.ChildSchemaFieldName = cs;
  f.ChildNameFieldName = cn;
  f.ChildFieldsFieldName = cf;
  f.OrdinalFieldName = ord;
  f.RelationIdFieldName = id;
}

TzqVariantValues V(std::initializer_list<const char*> texts) {
  TzqVariantValues out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

void TableViewTypes(TzqMetadataObjectFetcherFromQuery& f, TzqVariantValues table, const char* sysTable,
                    const char* view, const char* sysView) {
  f.TableTypeValue = std::move(table);
  f.SystemTableTypeValue = V({sysTable});
  f.ViewTypeValue = V({view});
  f.SystemViewTypeValue = V({sysView});
}

int ProbeRuns(TzqBaseMetadataProvider* m, const std::string& sql, int onSuccess) {
  if (!CanExec(m)) return 3;
  try {
    m->OpenQuery(sql);
    return onSuccess;
  } catch (const std::exception&) {
    return 0;
  }
}

const std::string kSQL92Relations =
    "select  cast(pf.TABLE_CATALOG as varchar(255)) as PK_TABLE_DATABASE, cast(pf.TABLE_SCHEMA as varchar(255)) as "
    "PK_SCHEMA_NAME, cast(pf.TABLE_NAME as varchar(255)) as PK_TABLE_NAME, cast(pf.COLUMN_NAME as varchar(255)) as "
    "PK_FIELD_NAME, cast(ff.TABLE_CATALOG as varchar(255)) as FK_TABLE_DATABASE, cast(ff.TABLE_SCHEMA as "
    "varchar(255)) as FK_SCHEMA_NAME, cast(ff.TABLE_NAME as varchar(255)) as FK_TABLE_NAME, cast(ff.COLUMN_NAME as "
    "varchar(255)) as FK_FIELD_NAME, pf.ORDINAL_POSITION as ORDINAL from %0:sINFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS "
    "rc, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE ff, %0:sINFORMATION_SCHEMA.KEY_COLUMN_USAGE pf where "
    "(rc.CONSTRAINT_NAME=ff.CONSTRAINT_NAME)and (rc.CONSTRAINT_SCHEMA=ff.CONSTRAINT_SCHEMA)and "
    "(rc.CONSTRAINT_CATALOG=ff.CONSTRAINT_CATALOG)and (rc.UNIQUE_CONSTRAINT_NAME=pf.CONSTRAINT_NAME)and "
    "(rc.UNIQUE_CONSTRAINT_SCHEMA=pf.CONSTRAINT_SCHEMA)and (rc.UNIQUE_CONSTRAINT_CATALOG=pf.CONSTRAINT_CATALOG)and "
    "(ff.ORDINAL_POSITION=pf.ORDINAL_POSITION) order by pf.TABLE_SCHEMA, pf.TABLE_NAME, ff.TABLE_SCHEMA, "
    "ff.TABLE_NAME, pf.ORDINAL_POSITION";

bool LoadTemplateRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                           TSQLQualifiedName* db, const std::string& prefix, const char* ordinal) {
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = StringReplace(kSQL92Relations, "%0:s", prefix);
  SetColumns(f, "PK_TABLE_DATABASE", "PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_TABLE_DATABASE",
             "FK_SCHEMA_NAME", "FK_TABLE_NAME", "FK_FIELD_NAME", ordinal);
  return RunRelations(f, c, filter, db);
}
}  // namespace

// --- SQL-92 ---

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
  if (!SameAsCurrent(ctx, db, current.get())) {
    p = db->GetSQL() + ".";
    w = " where TABLE_CATALOG = " + CatalogueLiteral(db->GetUnquotedSQL());
  }
  TzqMetadataObjectFetcherFromQuery tables(ctx);
  tables.SQL = "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as "
               "TABLE_NAME, cast(table_type as varchar(255)) as TABLE_TYPE from " +
               p + "information_schema.tables" + w;
  tables.SchemaFieldName = "TABLE_SCHEMA";
  tables.NameFieldName = "TABLE_NAME";
  tables.TypeFieldName = "TABLE_TYPE";
  tables.TableTypeValue = V({"TABLE", "BASE TABLE"});
  tables.SystemTableTypeValue = V({"SYSTEM TABLE"});
  if (!RunObjects(tables, c, filter, db)) return false;
  if (ctx.CanSelectFrom(p + "information_schema.views")) {
    TzqMetadataObjectFetcherFromQuery views(ctx);
    views.SQL = "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as "
                "TABLE_NAME from " +
                p + "information_schema.views" + w;
    views.SchemaFieldName = "TABLE_SCHEMA";
    views.NameFieldName = "TABLE_NAME";
    views.DefaultObjectClass = TzqObjectKind::View;
    RunObjects(views, c, filter, db);
  }
  return true;
}

bool SQL92LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.referential_constraints") ||
      !ctx.CanSelectFrom("information_schema.key_column_usage"))
    return false;
  auto current = SQL92GetDefaultDatabaseName(ctx);
  return LoadTemplateRelations(ctx, c, filter, db, Prefix(ctx, db, current.get()), "Ordinal");
}

// --- MS SQL Server ---

int MSSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("exec sp_server_info 1");
    TField* f = ds->FindField("attribute_value");
    if (!f) return 0;
    return SameText(Trim(f->AsString()), "Microsoft SQL Server") ? 2 : 1;
  } catch (const std::exception&) {
    return 0;
  }
}

int MSSQLGetServerVersion(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 9;
  try {
    auto ds = m->OpenQuery("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]");
    if (ds->Eof() || ds->FieldCount() == 0) return 9;
    const int64_t v = ds->Fields(0).AsInteger();
    if (v >= 7 && v <= 10) return int(v);
    return v > 10 ? 10 : 7;
  } catch (const std::exception&) {
    return 9;
  }
}

std::unique_ptr<TSQLQualifiedName> MSSQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("INFORMATION_SCHEMA.TABLES")) return nullptr;
  auto ds = TryOpen(ctx.MetadataProvider(),
                    "select distinct cast(TABLE_CATALOG as varchar(255)) as CATALOG_NAME from INFORMATION_SCHEMA.TABLES");
  if (!ds || ds->Eof()) return nullptr;
  TField* f = ds->FieldCount() == 1 && !ds->Fields(0).IsNull() ? &ds->Fields(0) : ds->FindField("CATALOG_NAME");
  if (!f || f->IsNull()) return nullptr;
  return OnePart(ctx, f->AsString(), CaseFlag(ctx));
}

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
  if (!list.ContainsIdentifierText("dbo")) list.AddIdentifier("dbo");
  return true;
}

bool MSSQLGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
  std::vector<std::string> attempts;
  if (version >= 9) attempts.push_back("SELECT dtb.name AS DATABASE_NAME FROM master.sys.databases AS dtb ORDER BY DATABASE_NAME ASC");
  if (version >= 7) attempts.push_back("SELECT dtb.name AS DATABASE_NAME FROM master.dbo.sysdatabases AS dtb ORDER BY DATABASE_NAME ASC");
  attempts.push_back("EXEC sp_databases");
  for (const std::string& sql : attempts) {
    if (!CanExec(ctx)) return false;
    try {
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

bool MSSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
  if (!CanExec(ctx)) return false;
  const std::string p = Empty(db) ? "" : db->GetRealNameSQL() + ".";
  TzqMetadataSchemasFetcherFromQuery f(ctx);
  f.SQL = version < 9 ? "select NAME from " + p + "SYSUSERS where ISSQLROLE=0 and ISAPPROLE=0 order by NAME"
                      : "select NAME from " + p + "SYS.SCHEMAS order by NAME";
  f.NameFieldName = "NAME";
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Schemas list", e.what());
    return false;
  }
  f.Fetch(list);
  return true;
}

bool MSSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  auto current = MSSQLGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get(), [](TSQLQualifiedName* n) { return n->GetRealNameSQL(); });
  auto configure = [&](TzqMetadataObjectFetcherFromQuery& f, const char* schema, const char* name, const char* type) {
    f.SchemaFieldName = schema;
    f.NameFieldName = name;
    f.TypeFieldName = type;
    f.AddSystemSchema("[sys]");
    f.AddSystemSchema("[INFORMATION_SCHEMA]");
  };
  for (const std::string& sql : {"exec " + p + "dbo.sp_tables", p + "dbo.sp_tables"}) {
    TzqMetadataObjectFetcherFromQuery f(ctx);
    f.SQL = sql;
    configure(f, "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE");
    TableViewTypes(f, V({"TABLE"}), "SYSTEM TABLE", "VIEW", "SYSTEM VIEW");
    f.Filter = filter;
    try {
      f.ExecuteQuery();
    } catch (const std::exception& e) {
      LogSwallowed("Catalogue objects query " + sql, e.what());
      continue;
    }
    if (!f.DataSet->FindField("TABLE_NAME")) continue;
    f.Fetch(c, filter, db);
    const int version = MSSQLGetServerVersion(ctx.MetadataProvider());
    std::string functions;
    if (version >= 9 && ctx.CanSelectFrom(p + "sys.all_objects"))
      functions = "SELECT SCHEMA_NAME(udf.schema_id) AS PROCEDURE_SCHEMA, udf.name AS PROCEDURE_NAME, CASE "
                  "udf.is_ms_shipped WHEN 0 THEN N'PROCEDURE' WHEN 1 THEN N'SYSTEM PROCEDURE' END AS PROCEDURE_TYPE "
                  "FROM " + p + "sys.all_objects AS udf" + " WHERE (udf.type in ('TF', 'FN', 'IF', 'FS', 'FT'))and" +
                  "  (('IF' = udf.type)or('TF' = udf.type)or('FT' = udf.type))" + " ORDER BY PROCEDURE_SCHEMA,PROCEDURE_NAME";
    else if (version == 8 && ctx.CanSelectFrom(p + "dbo.sysobjects") && ctx.CanSelectFrom(p + "dbo.sysusers"))
      functions = "SELECT sudf.name AS PROCEDURE_SCHEMA, udf.name AS PROCEDURE_NAME, CASE WHEN "
                  "(OBJECTPROPERTY(udf.id, N'IsMSShipped')=1)or(1=OBJECTPROPERTY(udf.id, N'IsSystemTable')) THEN "
                  "N'SYSTEM PROCEDURE' ELSE N'PROCEDURE' END as PROCEDURE_TYPE FROM " + p +
                  "dbo.sysobjects AS udf INNER JOIN " + p + "dbo.sysusers AS sudf ON sudf.uid = udf.uid" +
                  " WHERE (udf.xtype in ( 'TF', 'FN', 'IF') and udf.name not like N'#%%')and" +
                  "(((case when 1 = OBJECTPROPERTY(udf.id, N'IsScalarFunction') then 1 when 1 = "
                  "OBJECTPROPERTY(udf.id, N'IsInlineFunction') then 3 when 1 = OBJECTPROPERTY(udf.id, "
                  "N'IsTableFunction') then 2 else 0 end) in (3,2))and" +
                  " CAST(CASE WHEN (OBJECTPROPERTY(udf.id, N'IsMSShipped')=1) THEN 1 WHEN 1 = "
                  "OBJECTPROPERTY(udf.id, N'IsSystemTable') THEN 1 ELSE 0 END AS bit)=0)" +
                  " ORDER BY PROCEDURE_SCHEMA,PROCEDURE_NAME";
    if (!functions.empty()) {
      TzqMetadataObjectFetcherFromQuery fn(ctx);
      fn.SQL = functions;
      configure(fn, "PROCEDURE_SCHEMA", "PROCEDURE_NAME", "PROCEDURE_TYPE");
      fn.ProcedureTypeValue = V({"PROCEDURE"});
      fn.SystemProcedureTypeValue = V({"SYSTEM PROCEDURE"});
      RunObjects(fn, c, filter, db);
    }
    if (version >= 9 && ctx.CanSelectFrom(p + "sys.all_objects")) {
      TzqMetadataObjectFetcherFromQuery syn(ctx);
      syn.SQL = "SELECT SCHEMA_NAME(syn.schema_id) AS SYNONYM_SCHEMA, syn.name AS SYNONYM_NAME, CASE "
                "syn.is_ms_shipped WHEN 0 THEN N'SYNONYM' WHEN 1 THEN N'SYSTEM SYNONYM' END AS SYNONYM_TYPE,  "
                "syn.base_object_name as REFERENCED_OBJECT_NAME FROM " + p + "sys.synonyms AS syn" +
                " ORDER BY SYNONYM_SCHEMA,SYNONYM_NAME";
      configure(syn, "SYNONYM_SCHEMA", "SYNONYM_NAME", "SYNONYM_TYPE");
      syn.SynonymTypeValue = V({"SYNONYM"});
      syn.SystemSynonymTypeValue = V({"SYSTEM SYNONYM"});
      syn.RefFullNameFieldName = "REFERENCED_OBJECT_NAME";
      RunObjects(syn, c, filter, db);
    }
    return true;
  }
  if (!ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.TABLES")) return false;
  TzqMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "select cast(TABLE_SCHEMA as varchar(255)) as TABLE_SCHEMA,cast(TABLE_NAME as varchar(255)) as "
          "TABLE_NAME,cast(TABLE_TYPE as varchar(255)) as TABLE_TYPE from " + p + "INFORMATION_SCHEMA.TABLES";
  configure(f, "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE");
  TableViewTypes(f, V({"BASE TABLE"}), "SYSTEM TABLE", "VIEW", "SYSTEM VIEW");
  return RunObjects(f, c, filter, db);
}

bool MSSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  auto current = MSSQLGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get(), [](TSQLQualifiedName* n) { return n->GetRealNameSQL(); });
  if (!ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS") ||
      !ctx.CanSelectFrom(p + "INFORMATION_SCHEMA.KEY_COLUMN_USAGE"))
    return false;
  return LoadTemplateRelations(ctx, c, filter, db, p, "ORDINAL");
}

// --- MS Access ---

int MSAccessIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("select #01/01/01# as AccessDate");
    TField* f = ds->FindField("AccessDate");
    if (!f) return 0;
    return ds->Eof() || f->IsNull() ? 1 : 2;
  } catch (const std::exception&) {
    return 0;
  }
}

// --- MySQL ---

int MySQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select DATABASE(), VERSION(), SCHEMA()", 2);
}

int MySQLParseServerVersion(const std::string& text) {
  size_t i = 0;
  auto next = [&]() {
    while (i < text.size() && !isdigit(uint8_t(text[i]))) ++i;
    std::string run;
    while (i < text.size() && isdigit(uint8_t(text[i]))) run += text[i++];
    return run;
  };
  const std::string a = next(), b = next(), c = next();
  if (a.empty()) throw Exception(text + " is invalid version value");
  auto num = [](const std::string& s) { return int(StrToInt64Def(s.substr(0, 9), 0)); };
  int v = num(a) * 10000;
  if (!b.empty()) v += b.size() == 1 ? num(b) * 1000 : num(b) * 100;
  if (!c.empty()) v += c.size() == 1 ? num(c) * 10 : num(c);
  return v;
}

int MySQLGetServerVersion(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 0;
  auto ds = m->OpenQuery("select version()");
  std::string v;
  if (!FirstValue(ds.get(), v) || v.empty()) return 30000;
  try {
    return MySQLParseServerVersion(v);
  } catch (const Exception&) {
    return 30000;
  }
}

std::unique_ptr<TSQLQualifiedName> MySQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!ctx.MetadataProvider()) return nullptr;
  return DefaultDbByQuery(ctx, "select DATABASE()", false);
}

bool MySQLGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  if (!CanExec(ctx)) return false;
  TzqMetadataDatabasesFetcherFromQuery f(ctx);
  f.SQL = "show databases";
  f.NameFieldName = "DATABASE";
  try {
    f.ExecuteQuery();
  } catch (const std::exception& e) {
    LogSwallowed("Databases list", e.what());
    return false;
  }
  f.Fetch(list);
  return true;
}

bool MySQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  if (c.DefaultDatabase().PartCount() == 0) {
    auto def = MySQLGetDefaultDatabaseName(ctx);
    c.SetDefaultDatabase(def.get());
  }
  if (Empty(db)) {
    if (c.DefaultDatabase().PartCount() == 0) {
      TSQLQualifiedNamesList dbs(&ctx);
      MySQLGetDatabasesList(ctx, dbs);
      bool any = false;
      for (int i = 0; i < dbs.Count(); ++i)
        if (!Empty(dbs.GetItem(i))) any = MySQLLoadMetadataObjects(ctx, c, filter, dbs.GetItem(i)) || any;
      return any;
    }
    auto def = c.DefaultDatabase().Clone(&ctx);
    return MySQLLoadMetadataObjects(ctx, c, filter, def.get());
  }
  const int version = MySQLGetServerVersion(ctx.MetadataProvider());
  if (version > 49999 && ctx.CanSelectFrom("information_schema.tables")) {
    TzqMetadataObjectFetcherFromQuery f(ctx);
    // The database name is compared as a value: "_" and "%" in it are ordinary characters.
    f.SQL = "select table_name,table_type from information_schema.tables where table_schema = " +
            CatalogueLiteral(db->GetUnquotedSQL(), true);
    f.NameFieldName = "table_name";
    f.TypeFieldName = "table_type";
    TableViewTypes(f, V({"BASE TABLE"}), "SYSTEM TABLE", "VIEW", "SYSTEM VIEW");
    const bool isDefault = ctx.SameQualifiedNames(db, &c.DefaultDatabase());
    auto none = NewNode<TSQLQualifiedName>(&ctx);
    return RunObjects(f, c, filter, isDefault ? none.get() : db);
  }
  TzqMySQLMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "show tables from " + db->GetSQL();
  f.DefaultObjectClass = TzqObjectKind::Table;
  return RunObjects(f, c, filter, db);
}

void TzqMySQLMetadataObjectFetcherFromQuery::Prepare() {
  TzqMetadataObjectFetcherFromQuery::Prepare();
  if (DataSet && DataSet->FieldCount() > 0) FName = &DataSet->Fields(0);
}

bool MySQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.key_column_usage")) return false;
  std::string condition;
  if (!Empty(db)) {
    condition = "= " + CatalogueLiteral(db->GetUnquotedSQL(), true);
  } else if (auto current = MySQLGetDefaultDatabaseName(ctx)) {
    condition = "= " + CatalogueLiteral(current->GetUnquotedSQL(), true);
  } else {
    condition = "like '%'";
  }
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = "select  cast(kcu.TABLE_SCHEMA as char(255)) as PK_TABLE_DATABASE,  cast(kcu.TABLE_NAME as char(255)) as "
          "PK_TABLE_NAME,  cast(kcu.COLUMN_NAME as char(255)) as PK_FIELD_NAME,  cast(kcu.REFERENCED_TABLE_SCHEMA as "
          "char(255)) as FK_TABLE_DATABASE,  cast(kcu.REFERENCED_TABLE_NAME as char(255)) as FK_TABLE_NAME,  "
          "cast(kcu.REFERENCED_COLUMN_NAME as char(255)) as FK_FIELD_NAME,  kcu.ORDINAL_POSITION as ORDINAL from  "
          "INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu where  kcu.TABLE_SCHEMA " + condition +
          " order by   PK_TABLE_DATABASE,   PK_TABLE_NAME,   FK_TABLE_DATABASE,   FK_TABLE_NAME,   ORDINAL";
  SetColumns(f, "PK_TABLE_DATABASE", "", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_TABLE_DATABASE", "", "FK_TABLE_NAME",
             "FK_FIELD_NAME", "Ordinal");
  return RunRelations(f, c, filter, db);
}

// --- Sybase ---

namespace {
bool FirstFieldContains(TzqBaseMetadataProvider* m, const std::string& sql, std::initializer_list<const char*> words) {
  try {
    auto ds = m->OpenQuery(sql);
    std::string v;
    if (!FirstValue(ds.get(), v)) return false;
    for (const char* w : words)
      if (v.find(w) != std::string::npos) return true;
  } catch (const std::exception&) {
  }
  return false;
}
bool SybaseIsAnywhere(TzqBaseMetadataProvider* m) {
  return FirstFieldContains(m, "select xp_msver('CompanyName')", {"Sybase", "iAnywhere"});
}
bool SybaseIsASE(TzqBaseMetadataProvider* m) {
  return FirstFieldContains(m, "select @@version", {"Adaptive Server Enterprise"});
}
}  // namespace

int SybaseIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  return SybaseIsAnywhere(m) || SybaseIsASE(m) ? 2 : 0;
}

std::unique_ptr<TSQLQualifiedName> SybaseGetDefaultDatabaseName(TzqSQLContext& ctx) {
  return DefaultDbByQuery(ctx, "select cast(DB_NAME(DB_ID()) as varchar(255))", false);
}

bool SybaseGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  bool added = false;
  if (!CanExec(ctx)) return false;
  try {
    auto ds = ctx.MetadataProvider()->OpenQuery("select cast(user_name() as varchar(255))");
    std::string v;
    if (FirstValue(ds.get(), v)) {
      list.AddIdentifier(v);
      added = true;
    }
    if (!list.ContainsIdentifierText("dbo")) {
      list.AddIdentifier("dbo");
      added = true;
    }
  } catch (const std::exception& e) {
    LogSwallowed("Default schemas", e.what());
  }
  return added;
}

bool SybaseGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  if (!CanExec(ctx)) return false;
  try {
    if (!ctx.MetadataProvider()->GetConnected()) ctx.MetadataProvider()->Connect();
    TzqMetadataDatabasesFetcherFromQuery f(ctx);
    f.SQL = "exec sp_databases";
    f.NameFieldName = "DATABASE_NAME";
    f.Fetch(list);
    return true;
  } catch (const std::exception& e) {
    LogSwallowed("Databases list", e.what());
    return false;
  }
}

bool SybaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  TzqMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = Empty(db) ? "exec dbo.sp_tables" : "exec " + db->GetSQL() + ".dbo.sp_tables";
  f.SchemaFieldName = "TABLE_OWNER";
  f.NameFieldName = "TABLE_NAME";
  f.TypeFieldName = "TABLE_TYPE";
  TableViewTypes(f, V({"TABLE"}), "SYSTEM TABLE", "VIEW", "SYSTEM VIEW");
  f.AddSystemSchema("sys");
  f.AddSystemSchema("rs_systabgroup");
  return RunObjects(f, c, filter, db);
}

bool SybaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                 TSQLQualifiedName* db) {
  TzqBaseMetadataProvider* m = ctx.MetadataProvider();
  if (!CanExec(ctx)) return false;
  const bool anywhere = SybaseIsAnywhere(m);
  if (!anywhere && !SybaseIsASE(m)) return false;
  auto current = SybaseGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get());
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  if (anywhere) {
    f.SQL = StringReplace(
        "select   pktbluser.user_name as PK_SCHEMA_NAME, pktbl.table_name as PK_TABLE_NAME, pkcol.column_name as "
        "PK_FIELD_NAME,   fktbluser.user_name as FK_SCHEMA_NAME, fktbl.table_name as FK_TABLE_NAME, "
        "fkcol.column_name as FK_FIELD_NAME,   fkcols.foreign_key_id as FOREIGN_KEY_ID from SYSFOREIGNKEY fk   inner "
        "join %0:sSYS.SYSFKCOL fkcols on fk.foreign_table_id=fkcols.foreign_table_id and "
        "fk.foreign_key_id=fkcols.foreign_key_id   inner join %0:sSYS.SYSCOLUMN pkcol on "
        "fk.primary_table_id=pkcol.table_id and fkcols.primary_column_id=pkcol.column_id   inner join "
        "%0:sSYS.SYSCOLUMN fkcol on fk.foreign_table_id=fkcol.table_id and fkcols.foreign_column_id =fkcol.column_id   "
        "inner join %0:sSYS.SYSTABLE pktbl on fk.primary_table_id=pktbl.table_id   inner join %0:sSYS.SYSUSERPERM "
        "pktbluser on pktbluser.user_id=pktbl.creator   inner join %0:sSYS.SYSTABLE fktbl on "
        "fk.foreign_table_id=fktbl.table_id   inner join %0:sSYS.SYSUSERPERM fktbluser on "
        "fktbluser.user_id=fktbl.creator order by fk.foreign_table_id, fk.foreign_key_id",
        "%0:s", p);
    SetColumns(f, "", "PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "", "FK_SCHEMA_NAME", "FK_TABLE_NAME",
               "FK_FIELD_NAME", "", "FOREIGN_KEY_ID");
  } else {
    const std::string dbLiteral = CatalogueLiteral(p.empty() || Empty(db) ? "" : db->GetSQL());
    std::string pairs;
    for (int k = 1; k <= 4; ++k) {
      const std::string n = IntToStr(k);
      if (k > 1) pairs += " union all ";
      pairs += "select pk_database_id = pmrydbid, pk_table_id = reftabid, pk_field_id = refkey" + n +
               ", fk_database_id = frgndbid, fk_table_id = tableid, fk_field_id = fokey" + n +
               ", foreign_key_id=constrid from " + p + "dbo.sysreferences where fokey" + n + "!=0";
    }
    f.SQL = "select r.pk_table_id, pk_database_name = isnull(db_name(r.pk_database_id), " + dbLiteral +
            "), pk_schema_name = user_name(pko.uid), pk_table_name = object_name(r.pk_table_id, r.pk_database_id), "
            "pk_field_name = col_name(r.pk_table_id,r.pk_field_id,r.pk_database_id), r.fk_table_id, "
            "fk_database_name = isnull(db_name(r.fk_database_id), " + dbLiteral +
            "), fk_schema_name = user_name(fko.uid), fk_table_name = object_name(r.fk_table_id, r.fk_database_id), "
            "fk_field_name = col_name(r.fk_table_id,r.fk_field_id,r.fk_database_id), r.foreign_key_id from (" +
            pairs + ") r, " + p + "dbo.sysobjects pko, " + p +
            "dbo.sysobjects fko where (r.pk_table_id=pko.id) and (r.fk_table_id=fko.id) order by pk_table_id, "
            "fk_table_id, foreign_key_id";
    SetColumns(f, "PK_DATABASE_NAME", "PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_DATABASE_NAME",
               "FK_SCHEMA_NAME", "FK_TABLE_NAME", "FK_FIELD_NAME", "", "FOREIGN_KEY_ID");
  }
  return RunRelations(f, c, filter, db);
}

// --- Oracle ---

namespace {
const char* kOracleOwners[] = {"SYS", "SYSTEM", "OUTLN", "WMSYS", "CTXSYS", "ORDSYS", "XDB", "MDSYS", "TSMSYS", "LBACSYS"};

void OracleSystemOwners(TzqMetadataObjectFetcherFromQuery& f, bool withLowerCase) {
  for (const char* o : kOracleOwners) f.AddSystemSchema(o);
  if (!withLowerCase) return;
  for (const char* o : kOracleOwners) f.AddSystemSchema("\"" + LowerCase(o) + "\"");
  f.AddSystemSchema("information_schema");
}

std::unique_ptr<TastTokenIdentifier> QuotedId(TzqSQLContext& ctx, const std::string& text) {
  return NewNode<TastTokenIdentifier>(&ctx, text, true);
}
}  // namespace

int OracleIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("select * from sys.V_$VERSION at where RowNum<2");
    if (ds->FieldCount() == 0) return 1;
    std::string v;
    return FirstValue(ds.get(), v) && v.find("Oracle") != std::string::npos ? 2 : 1;
  } catch (const std::exception&) {
    return 0;
  }
}

bool OracleGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx)) return false;
  auto ds = TryOpen(ctx.MetadataProvider(), "select sys_context('userenv','current_schema') from dual");
  std::string v;
  if (!FirstValue(ds.get(), v)) return false;
  list.AddIdentifier(v);
  return true;
}

namespace {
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
}  // namespace

bool OracleGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  return SchemasByQuery(ctx, list, db, "select USERNAME from ALL_USERS order by USERNAME", "USERNAME");
}

bool OracleLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("all_tables") || !ctx.CanSelectFrom("all_views")) return false;
  const std::string tm = MetadataFilterMarker(mfTables), vm = MetadataFilterMarker(mfViews),
                    sm = MetadataFilterMarker(mfSynonyms);
  if (Empty(db) && !(db && db->DatabaseLink())) {
    TzqMetadataObjectFetcherFromQuery tables(ctx);
    tables.SQL = "select * from (select t.owner as owner, t.table_name as table_name, c.comments as comments from "
                 "all_tables t, all_tab_comments c where (t.owner=c.owner(+))and(t.table_name=c.table_name(+))) tables "
                 "where (" + tm + ")";
    tables.SchemaFieldName = "OWNER";
    tables.NameFieldName = "TABLE_NAME";
    tables.DescriptionFieldName = "COMMENTS";
    tables.DefaultObjectClass = TzqObjectKind::Table;
    OracleSystemOwners(tables, false);
    if (!RunObjects(tables, c, filter, db)) return false;
    TzqMetadataObjectFetcherFromQuery views(ctx);
    views.SQL = "select * from (select t.owner as owner, t.view_name as view_name, c.comments as comments from "
                "all_views t, all_tab_comments c where (t.owner=c.owner(+))and(t.view_name=c.table_name(+))) views "
                "where (" + vm + ")";
    views.SchemaFieldName = "OWNER";
    views.NameFieldName = "VIEW_NAME";
    views.DescriptionFieldName = "COMMENTS";
    views.DefaultObjectClass = TzqObjectKind::View;
    OracleSystemOwners(views, false);
    if (!RunObjects(views, c, filter, db)) return true;
    TzqMetadataObjectFetcherFromQuery syn(ctx);
    syn.SQL = "select * from (select s.owner, s.synonym_name, s.table_owner, s.table_name, s.db_link from "
              "all_synonyms s, all_objects o where s.table_owner=o.owner and s.table_name=o.object_name and "
              "o.object_type in ('TABLE','VIEW','SYNONYM')) where (" + sm + ")";
    syn.SchemaFieldName = "OWNER";
    syn.NameFieldName = "SYNONYM_NAME";
    syn.RefDatabaseFieldName = "DB_LINK";
    syn.RefSchemaFieldName = "TABLE_OWNER";
    syn.RefNameFieldName = "TABLE_NAME";
    syn.DefaultObjectClass = TzqObjectKind::Synonym;
    OracleSystemOwners(syn, false);
    RunObjects(syn, c, filter, db);
    return true;
  }
  std::unique_ptr<TSQLQualifiedName> link;
  if (db->PartCount() == 0 && db->DatabaseLink() && !db->DatabaseLink()->IsEmpty()) {
    link = db->Clone(&ctx);
  } else if (db->PartCount() == 1 && !db->DatabaseLink() && db->Part(0)->Is<TastTokenIdentifier>()) {
    link = NewNode<TSQLQualifiedName>(&ctx);
    link->SetDatabaseLink(db->Part(0)->CloneAs<TastToken>(&ctx));
  } else {
    return false;
  }
  const std::string l = TastNode::BuildSQLText(link->DatabaseLink(), ctx.SQLBuilder());
  TzqMetadataObjectFetcherFromQuery tables(ctx);
  tables.SQL = "select * from all_tables@" + l + " where " + tm;
  tables.SchemaFieldName = "OWNER";
  tables.NameFieldName = "TABLE_NAME";
  tables.DefaultObjectClass = TzqObjectKind::Table;
  OracleSystemOwners(tables, true);
  if (!RunObjects(tables, c, filter, link.get())) return false;
  TzqMetadataObjectFetcherFromQuery views(ctx);
  views.SQL = "select * from all_views@" + l + " where " + vm;
  views.SchemaFieldName = "OWNER";
  views.NameFieldName = "VIEW_NAME";
  views.DefaultObjectClass = TzqObjectKind::View;
  OracleSystemOwners(views, true);
  RunObjects(views, c, filter, link.get());
  return true;
}

TzqConstraint* OracleFindConstraint(TzqSQLContext& ctx, const TzqConstraintsList& list,
                                    const TastTokenIdentifier* owner, const TastTokenIdentifier* name) {
  for (const auto& c : list)
    if (ctx.SameIdentifiers(c->ConstraintName.get(), name) && ctx.SameIdentifiers(c->Owner.get(), owner))
      return c.get();
  return nullptr;
}

void OracleBuildRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, const TzqConstraintsList& list) {
  for (const auto& c : list) {
    if (c->ConstraintType != "R") continue;
    if (!c->RefOwner || c->RefOwner->IsEmpty() || !c->RefConstraintName || c->RefConstraintName->IsEmpty()) continue;
    TzqConstraint* r = OracleFindConstraint(ctx, list, c->RefOwner.get(), c->RefConstraintName.get());
    if (!r || c->Columns.empty() || r->Columns.size() != c->Columns.size()) continue;
    TzqMetadataObject* o =
        container.FindObjectByParts(*r->Columns[0]->TableName, r->Columns[0]->Owner.get(), nullptr);
    if (!o) continue;
    TzqMetadataRelationsList& rels = o->GetRelations();
    TzqMetadataRelation* rel = rels.Add();
    rel->SetChildName(c->Columns[0]->TableName.get());
    rel->SetChildSchema(c->Columns[0]->Owner.get());
    for (size_t i = 0; i < c->Columns.size(); ++i) {
      rel->KeyFields().AddIdentifier(*r->Columns[i]->ColumnName);
      rel->ChildFields().AddIdentifier(*c->Columns[i]->ColumnName);
    }
    const int same = rels.IndexOfRelation(rel->KeyFields(), rel->ChildDatabase(), rel->ChildSchema(),
                                          rel->ChildName(), rel->ChildFields());
    if (same >= 0 && same < rels.IndexOf(rel)) rels.Remove(rel);
  }
}

bool OracleLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter*,
                                 TSQLQualifiedName*) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("all_constraints") || !ctx.CanSelectFrom("all_cons_columns")) return false;
  TzqConstraintsList list;
  try {
    TzqBaseMetadataProvider* m = ctx.MetadataProvider();
    auto ds = m->OpenQuery(
        "select owner,constraint_name,constraint_type,r_owner,r_constraint_name from all_constraints where "
        "(constraint_type in ('R','P','U'))");
    if (!ds->Eof()) {
      TField &owner = ds->FieldByName("Owner"), &name = ds->FieldByName("constraint_name"),
             &type = ds->FieldByName("constraint_type"), &rOwner = ds->FieldByName("r_owner"),
             &rName = ds->FieldByName("r_constraint_name");
      for (; !ds->Eof(); ds->Next()) {
        const std::string t = type.AsString();
        if (t != "R" && t != "P" && t != "U") continue;
        auto c = std::make_unique<TzqConstraint>();
        c->Owner = QuotedId(ctx, owner.AsString());
        c->ConstraintName = QuotedId(ctx, name.AsString());
        c->ConstraintType = t;
        c->RefOwner = QuotedId(ctx, rOwner.AsString());
        c->RefConstraintName = QuotedId(ctx, rName.AsString());
        list.push_back(std::move(c));
      }
    }
    auto cols = m->OpenQuery(
        "select owner,constraint_name,table_name,column_name,position from all_cons_columns order by "
        "owner,constraint_name,table_name,position");
    if (!cols->Eof()) {
      TField &owner = cols->FieldByName("owner"), &name = cols->FieldByName("constraint_name"),
             &table = cols->FieldByName("table_name"), &column = cols->FieldByName("column_name"),
             &position = cols->FieldByName("position");
      for (; !cols->Eof(); cols->Next()) {
        if (position.IsNull()) continue;
        auto o = QuotedId(ctx, owner.AsString()), n = QuotedId(ctx, name.AsString());
        TzqConstraint* c = OracleFindConstraint(ctx, list, o.get(), n.get());
        if (!c) continue;
        auto col = std::make_unique<TzqConstraintColumn>();
        col->Owner = std::move(o);
        col->ConstraintName = std::move(n);
        col->TableName = QuotedId(ctx, table.AsString());
        col->ColumnName = QuotedId(ctx, column.AsString());
        col->Position = int(position.AsInteger());
        c->Columns.push_back(std::move(col));
      }
    }
    OracleBuildRelations(ctx, container, list);
  } catch (const std::exception& e) {
    LogSwallowed("Oracle foreign keys", e.what());
    return false;
  }
  return true;
}

// --- PostgreSQL ---

int PostgreSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    // "limit 1": a scalar sub-query over all of pg_class fails on any real catalogue.
    auto ds = m->OpenQuery("select cast(version() as char(10)), (select 1 from pg_catalog.pg_class limit 1) as t");
    if (ds->Eof()) return 1;
    std::string v;
    return FirstValue(ds.get(), v) && v == "PostgreSQL" ? 2 : 1;
  } catch (const std::exception&) {
    return 0;
  }
}

std::unique_ptr<TSQLQualifiedName> PostgreSQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  return DefaultDbByQuery(ctx, "select cast(current_database() as varchar(255))", true);
}

bool PostgreSQLGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx)) return false;
  auto ds = TryOpen(ctx.MetadataProvider(), "select cast(array_to_string(current_schemas(true),';') as varchar(255))");
  std::string v;
  if (!FirstValue(ds.get(), v)) return false;
  for (const std::string& piece : SplitString(v, ';'))
    if (!Trim(piece).empty()) list.AddIdentifier(Trim(piece));
  return true;
}

bool PostgreSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  return SchemasByQuery(ctx, list, db, "select nspname as name from pg_catalog.pg_namespace order by name", "name");
}

bool TzqPgSQLMetadataObjectFetcherFromQuery::IsSystemObject() {
  return FName && FieldText(FName).compare(0, 3, "pg_") == 0;
}

bool PostgreSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("pg_catalog.pg_class")) return false;
  TzqPgSQLMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = std::string("select ns.nspname as SCHEMANAME, c.relname as TABLENAME, c.relkind as TABLETYPE from "
                      "pg_catalog.pg_class c   inner join pg_catalog.pg_namespace ns on c.relnamespace=ns.oid where "
                      "(c.relkind='v' and ") +
          MetadataFilterMarker(mfViews) + ")or" + "   (c.relkind='r' and " + MetadataFilterMarker(mfTables) + ")";
  f.SchemaFieldName = "SCHEMANAME";
  f.NameFieldName = "TABLENAME";
  f.TypeFieldName = "TABLETYPE";
  f.ViewTypeValue = V({"v"});
  f.TableTypeValue = V({"r"});
  f.DefaultObjectClass = TzqObjectKind::Table;
  f.AddSystemSchema("pg_catalog");
  f.AddSystemSchema("information_schema");
  return RunObjects(f, c, filter, db);
}

bool PostgreSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                     TSQLQualifiedName* db) {
  auto current = PostgreSQLGetDefaultDatabaseName(ctx);
  if (!Empty(db) && current && !ctx.SameQualifiedNames(db, current.get())) return false;
  if (!CanExec(ctx) || !ctx.CanSelectFrom("INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS") ||
      !ctx.CanSelectFrom("INFORMATION_SCHEMA.KEY_COLUMN_USAGE"))
    return false;
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = "select   current_database() as PK_TABLE_DATABASE,   kn.nspname as PK_TABLE_SCHEMA,  kt.relname as "
          "PK_TABLE_NAME,   array_to_string(ARRAY(select attname from pg_catalog.pg_attribute where attrelid=kt.oid "
          "and ARRAY[attnum] <@ c.conkey),';') as pk_field_name,   current_database() as FK_TABLE_DATABASE,   "
          "fn.nspname as FK_TABLE_SCHEMA,   ft.relname as FK_TABLE_NAME,   array_to_string(ARRAY(select attname from "
          "pg_catalog.pg_attribute where attrelid=ft.oid and ARRAY[attnum] <@ c.confkey),';') as fk_field_name from "
          "pg_catalog.pg_constraint c   inner join pg_catalog.pg_class kt on c.conrelid=kt.oid   inner join "
          "pg_catalog.pg_namespace kn on kt.relnamespace=kn.oid   inner join pg_catalog.pg_class ft on "
          "c.confrelid=ft.oid   inner join pg_catalog.pg_namespace fn on ft.relnamespace=fn.oid where c.contype='f'";
  SetColumns(f, "PK_TABLE_DATABASE", "PK_TABLE_SCHEMA", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_TABLE_DATABASE",
             "FK_TABLE_SCHEMA", "FK_TABLE_NAME", "FK_FIELD_NAME", "");
  f.FieldListSeparator = ";";
  return RunRelations(f, c, filter, db);
}

// --- InterBase and Firebird ---

int InterbaseIsSupportConnectedServer(TzqBaseMetadataProvider* m) { return ProbeRuns(m, "select * from rdb$relations", 2); }
int FirebirdIsSupportConnectedServer(TzqBaseMetadataProvider* m) { return ProbeRuns(m, "select * from rdb$relations", 1); }

bool InterbaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                  TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("rdb$relations")) return false;
  auto configure = [](TzqMetadataObjectFetcherFromQuery& f, TzqObjectKind kind) {
    f.NameFieldName = "TABLE_NAME";
    f.SystemFlagFieldName = "TABLE_SYSTEM";
    f.SystemFlagValue = {Variant(1)};
    f.DefaultObjectClass = kind;
    f.TrimValues = true;
  };
  TzqMetadataObjectFetcherFromQuery tables(ctx);
  tables.SQL = "select rdb$relation_name table_name,rdb$system_flag table_system from rdb$relations where rdb$view_blr is null";
  configure(tables, TzqObjectKind::Table);
  if (!RunObjects(tables, c, filter, db)) return false;
  TzqMetadataObjectFetcherFromQuery views(ctx);
  views.SQL = "select rdb$relation_name table_name,rdb$system_flag table_system from rdb$relations where rdb$view_blr is not null";
  configure(views, TzqObjectKind::View);
  if (!RunObjects(views, c, filter, db)) return true;
  if (ctx.CanSelectFrom("RDB$PROCEDURES")) {
    TzqMetadataObjectFetcherFromQuery procs(ctx);
    procs.SQL = "select RDB$PROCEDURE_NAME as TABLE_NAME from RDB$PROCEDURES";
    procs.NameFieldName = "TABLE_NAME";
    procs.DefaultObjectClass = TzqObjectKind::Procedure;
    procs.TrimValues = true;
    RunObjects(procs, c, filter, db);
  }
  return true;
}

bool FirebirdLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db) {
  return InterbaseLoadMetadataObjects(ctx, c, f, db);
}

bool InterbaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                    TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("rdb$indices") || !ctx.CanSelectFrom("rdb$index_segments"))
    return false;
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = "select pt.RDB$RELATION_NAME as PK_TABLE_NAME, pc.RDB$FIELD_NAME as PK_FIELD_NAME, ct.RDB$RELATION_NAME as "
          "FK_TABLE_NAME, cc.RDB$FIELD_NAME as FK_FIELD_NAME, cc.RDB$FIELD_POSITION as ORDINAL from rdb$indices pt, "
          "rdb$index_segments pc, rdb$indices ct, rdb$index_segments cc where pt.RDB$INDEX_NAME=ct.RDB$FOREIGN_KEY and "
          "pc.RDB$INDEX_NAME=pt.RDB$INDEX_NAME and cc.RDB$INDEX_NAME=ct.RDB$INDEX_NAME and "
          "pc.RDB$FIELD_POSITION=cc.RDB$FIELD_POSITION";
  SetColumns(f, "", "", "PK_TABLE_NAME", "PK_FIELD_NAME", "", "", "FK_TABLE_NAME", "FK_FIELD_NAME", "ORDINAL");
  f.TrimValues = true;
  return RunRelations(f, c, filter, db);
}

bool FirebirdLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                   TSQLQualifiedName* db) {
  return InterbaseLoadMetadataRelations(ctx, c, f, db);
}

// --- DB2 ---

namespace {
const char* kDB2SystemSchemas[] = {"syscat", "sysfun", "sysibm", "sysstat", "sysproc", "systools", "sysibmadm"};
}

int DB2IsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select USER as USER_NAME from SYSIBM.SYSDUMMY1", 2);
}

std::unique_ptr<TSQLQualifiedName> DB2GetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("SYSIBM.SYSDUMMY1")) return nullptr;
  return DefaultDbByQuery(ctx, "select CURRENT_SERVER as CATALOG_NAME from SYSIBM.SYSDUMMY1", false);
}

bool DB2GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("SYSIBM.SYSDUMMY1")) return false;
  auto ds = ctx.MetadataProvider()->OpenQuery("select CURRENT SCHEMA as DEF_SCHEMA from SYSIBM.SYSDUMMY1");
  std::string v;
  if (FirstValue(ds.get(), v)) {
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
  TzqMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = std::string("select * from   (select     cast(creator as varchar(254)) as TABLE_SCHEMA,     cast(name as "
                      "varchar(254)) as TABLE_NAME,     cast(type as char(1)) as TABLE_TYPE,     cast(base_schema as "
                      "varchar(254)) as REF_TABLE_SCHEMA,     cast(base_name as varchar(254)) as REF_TABLE_NAME    "
                      "from ") +
          p + "sysibm.systables) as q " + "where (TABLE_TYPE in ('H','L','P','T','U'))and(" +
          MetadataFilterMarker(mfTables) + ") or" + " (TABLE_TYPE in ('V','W','M','S'))and(" +
          MetadataFilterMarker(mfViews) + ") or" + " (TABLE_TYPE in ('A','N'))and(" + MetadataFilterMarker(mfSynonyms) +
          ") " + "for fetch only";
  f.SchemaFieldName = "TABLE_SCHEMA";
  f.NameFieldName = "TABLE_NAME";
  f.TypeFieldName = "TABLE_TYPE";
  f.RefSchemaFieldName = "REF_TABLE_SCHEMA";
  f.RefNameFieldName = "REF_TABLE_NAME";
  f.TableTypeValue = V({"H", "L", "P", "N", "S", "T", "U"});
  f.ViewTypeValue = V({"V", "W", "M"});
  f.SynonymTypeValue = V({"A"});
  for (const char* s : kDB2SystemSchemas) f.AddSystemSchema(s);
  f.TrimValues = true;
  if (!RunObjects(f, c, filter, db)) return false;
  if (ctx.CanSelectFrom("sysibm.sysroutines")) {
    TzqMetadataObjectFetcherFromQuery fn(ctx);
    fn.SQL = std::string("select * from sysibm.sysroutines where routinetype = 'F' and function_type = 'T' and (") +
             MetadataFilterMarker(mfProcedures) + ") " + "FOR FETCH ONLY";
    fn.SchemaFieldName = "ROUTINESCHEMA";
    fn.NameFieldName = "ROUTINENAME";
    fn.DefaultObjectClass = TzqObjectKind::Procedure;
    for (const char* s : kDB2SystemSchemas) fn.AddSystemSchema(s);
    fn.TrimValues = true;
    RunObjects(fn, c, filter, db);
  }
  return true;
}

bool DB2LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("sysibm.sqlforeignkeys")) return false;
  auto current = DB2GetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get());
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = "select * from " + p + "sysibm.sqlforeignkeys " +
          "where pktable_schem<>fktable_schem or pktable_name<>fktable_name or pkcolumn_name<>fkcolumn_name " +
          "order by pktable_schem, pktable_name, fktable_schem, fktable_name, key_seq " + "for fetch only";
  SetColumns(f, "", "PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME", "", "FKTABLE_SCHEM", "FKTABLE_NAME",
             "FKCOLUMN_NAME", "KEY_SEQ");
  return RunRelations(f, c, filter, db);
}

// --- Informix ---

int InformixIsSupportConnectedServer(TzqBaseMetadataProvider* m) { return ProbeRuns(m, "select * from systables", 1); }

TzqObjectKind TzqIfxSQLMetadataObjectFetcherFromQuery::GetObjectClass() {
  const std::string t = Trim(FieldText(FType));
  if (t == "T") return TzqObjectKind::Table;
  if (t == "V" || t == "S") return TzqObjectKind::View;
  return TzqMetadataObjectFetcherFromQuery::GetObjectClass();
}

bool InformixLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                 TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db) || !ctx.CanSelectFrom("systables")) return false;
  TzqIfxSQLMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "select tabname as TABLE_NAME, owner as TABLE_OWNER, tabtype as TABLE_TYPE from systables";
  f.SchemaFieldName = "TABLE_OWNER";
  f.NameFieldName = "TABLE_NAME";
  f.TypeFieldName = "TABLE_TYPE";
  f.AddSystemSchema("INFORMIX");
  f.TrimValues = true;
  return RunObjects(f, c, filter, db);
}

bool InformixLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                   TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !Empty(db)) return false;
  for (const char* t : {"syscolumns", "systables", "sysconstraints", "sysreferences", "sysindexes"})
    if (!ctx.CanSelectFrom(t)) return false;
  TzqMetadataRelationsFetcherFromQuery f(ctx);
  f.SQL = "select  n.owner as PK_SCHEMA_NAME,  n.tabname as PK_TABLE_NAME,  p.colname as PK_FIELD_NAME,  t.owner as "
          "FK_SCHEMA_NAME,  t.tabname as FK_TABLE_NAME,  c.colname as FK_FIELD_NAME,  p.colno as ORDINAL from "
          "syscolumns c,  systables t,  sysconstraints s,  sysreferences r,  systables n,  sysindexes i,  syscolumns p "
          "where t.tabid = c.tabid  AND t.tabid = s.tabid  AND s.constrtype = 'R'  AND i.idxname = s.idxname  AND "
          "i.part1 = c.colno  AND r.constrid = s.constrid  AND p.tabid = r.ptabid  AND p.colno = 1  AND n.tabid = "
          "r.ptabid ORDER BY t.tabname";
  SetColumns(f, "", "PK_SCHEMA_NAME", "PK_TABLE_NAME", "PK_FIELD_NAME", "", "FK_SCHEMA_NAME", "FK_TABLE_NAME",
             "FK_FIELD_NAME", "ORDINAL");
  f.TrimValues = true;
  return RunRelations(f, c, filter, db);
}

// --- SQLite ---

int SQLiteIsSupportConnectedServer(TzqBaseMetadataProvider* m) { return ProbeRuns(m, "select NAME from sqlite_master", 2); }

bool SQLiteLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  std::string d = "main";
  if (!Empty(db)) {
    d = db->GetRealNameSQL();
    if (SameText(d, "main")) d = "main";
  }
  TzqMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "select * from " + d + ".sqlite_master";
  f.NameFieldName = "NAME";
  f.TypeFieldName = "TYPE";
  f.TableTypeValue = V({"table"});
  f.ViewTypeValue = V({"view"});
  return RunObjects(f, c, filter, db);
}
