// The catalogue of MySQL and MariaDB: information_schema from 5.0 on, SHOW TABLES before;
// database names are compared as values, never pasted into the SQL.
#include "Exception.h"
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
const TzqObjectColumns kTables{.Name = "table_name",
                               .Type = "table_type",
                               .Tables = {"BASE TABLE"},
                               .SystemTables = {"SYSTEM TABLE"},
                               .Views = {"VIEW"},
                               .SystemViews = {"SYSTEM VIEW"}};
// No name column is given because SHOW TABLES puts the database name into its column heading. The
// fetcher's Prepare binds the name by position instead.
const TzqObjectColumns kShowTables{.Kind = TzqObjectKind::Table};
// The sides reversed: the referencing table is read as the master, the table it references
// as the child.
const TzqRelationColumns kRelations{.MasterDatabase = "PK_TABLE_DATABASE",
                                    .MasterName = "PK_TABLE_NAME",
                                    .KeyFields = "PK_FIELD_NAME",
                                    .ChildDatabase = "FK_TABLE_DATABASE",
                                    .ChildName = "FK_TABLE_NAME",
                                    .ChildFields = "FK_FIELD_NAME",
                                    .Ordinal = "Ordinal"};
}  // namespace

int MySQLIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  return ProbeRuns(m, "select DATABASE(), VERSION(), SCHEMA()", 2);
}

// Reads the first three runs of digits and ignores all other text. A one-digit minor counts in
// thousands and a one-digit patch in tens: "5.7.30" gives 50000 + 7000 + 30 = 57030, and "5.0.3"
// gives 50030. In "5.5.5-10.4.8-MariaDB" only 5.5.5 is read, giving 55050. Missing minor or patch
// runs add nothing; a text without digits throws.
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

// Returns 0 when no query can be run and 30000 when the server gives no text. Both lie below
// 50000, so the object load then uses SHOW TABLES.
int MySQLGetServerVersion(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 0;
  auto ds = m->OpenQuery("select version()");
  std::string v;
  if (!FirstValue(ds.get(), v) || v.empty()) return 30000;
  try {
    return MySQLParseServerVersion(v);
  } catch (const Exception&) {
    // A version text that is not a MySQL version is read as the oldest server known (3.0).
    return 30000;
  }
}

std::unique_ptr<TSQLQualifiedName> MySQLGetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (!ctx.MetadataProvider()) return nullptr;
  return DefaultDbByQuery(ctx, "select DATABASE()", false);
}

// False means that the query was refused. Errors raised while reading the rows are not caught
// here.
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

// Settles which database to read, then reads it. An empty name becomes the default database, or
// every listed database if there is no default, and the method calls itself with each name. Those
// calls carry a name that is not empty, so the recursion is one level deep.
bool MySQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                              TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  // The default is set before anything is loaded, because the branches below and the isDefault
  // test compare against it.
  if (c.DefaultDatabase().PartCount() == 0) {
    auto def = MySQLGetDefaultDatabaseName(ctx);
    c.SetDefaultDatabase(def.get());
  }
  if (Empty(db)) {
    if (c.DefaultDatabase().PartCount() == 0) {
      TSQLQualifiedNamesList dbs(&ctx);
      MySQLGetDatabasesList(ctx, dbs);
      bool any = false;
      // The call stands to the left of "|| any" so that it runs for every database. With the
      // operands swapped, the first success would cut off the remaining ones.
      for (int i = 0; i < dbs.Count(); ++i)
        if (!Empty(dbs.GetItem(i))) any = MySQLLoadMetadataObjects(ctx, c, filter, dbs.GetItem(i)) || any;
      return any;
    }
    auto def = c.DefaultDatabase().Clone(&ctx);
    return MySQLLoadMetadataObjects(ctx, c, filter, def.get());
  }
  const int version = MySQLGetServerVersion(ctx.MetadataProvider());
  // 49999 is the last number before 5.0.0, which parses to 50000; information_schema exists from
  // that release on.
  if (version > 49999 && ctx.CanSelectFrom("information_schema.tables")) {
    // The database name is compared as a value: "_" and "%" in it are ordinary characters.
    const bool isDefault = ctx.SameQualifiedNames(db, &c.DefaultDatabase());
    // Objects of the default database are loaded under an empty name, so they carry no database
    // qualifier; those of other databases keep theirs.
    auto none = NewNode<TSQLQualifiedName>(&ctx);
    return LoadObjects(ctx,
                       "select table_name,table_type from information_schema.tables where table_schema = " +
                           CatalogueLiteral(db->GetUnquotedSQL(), true),
                       kTables, c, filter, isDefault ? none.get() : db);
  }
  TzqMySQLMetadataObjectFetcherFromQuery f(ctx);
  f.SQL = "show tables from " + db->GetSQL();
  Describe(f, kShowTables);
  return RunObjects(f, c, filter, db);
}

// Overrides the name field after the base class has bound its fields; the base call must come
// first. The first column of SHOW TABLES is the table name whatever its heading.
void TzqMySQLMetadataObjectFetcherFromQuery::Prepare() {
  TzqMetadataObjectFetcherFromQuery::Prepare();
  if (DataSet && DataSet->FieldCount() > 0) FName = &DataSet->Fields(0);
}

bool MySQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("information_schema.key_column_usage")) return false;
  // The condition limits the database that holds the foreign key, not the one it refers to, so
  // keys pointing into another database are included. A named database comes first, then the
  // current one; with neither, like '%' lets every database through.
  std::string condition;
  if (!Empty(db)) {
    condition = "= " + CatalogueLiteral(db->GetUnquotedSQL(), true);
  } else if (auto current = MySQLGetDefaultDatabaseName(ctx)) {
    condition = "= " + CatalogueLiteral(current->GetUnquotedSQL(), true);
  } else {
    condition = "like '%'";
  }
  // The key side is the referenced table, the child side the table holding the foreign key;
  // the columns pair in the key's own order.
  return LoadRelations(
      ctx,
      "select  cast(kcu.REFERENCED_TABLE_SCHEMA as char(255)) as PK_TABLE_DATABASE,  "
      "cast(kcu.REFERENCED_TABLE_NAME as char(255)) as PK_TABLE_NAME,  cast(kcu.REFERENCED_COLUMN_NAME as "
      "char(255)) as PK_FIELD_NAME,  cast(kcu.TABLE_SCHEMA as char(255)) as FK_TABLE_DATABASE,  "
      "cast(kcu.TABLE_NAME as char(255)) as FK_TABLE_NAME,  cast(kcu.COLUMN_NAME as char(255)) as FK_FIELD_NAME,  "
      "kcu.ORDINAL_POSITION as ORDINAL from  INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu where  "
      "kcu.REFERENCED_TABLE_NAME is not null and kcu.TABLE_SCHEMA " +
          condition + " order by   PK_TABLE_DATABASE,   PK_TABLE_NAME,   FK_TABLE_DATABASE,   FK_TABLE_NAME,   ORDINAL",
      kRelations, c, filter, db);
}
