/*
 * Runs the provider against real databases: a temporary SQLite file, and MariaDB and PostgreSQL
 * servers where they are available. Each test creates its objects over a raw connection, then lets
 * the provider read them over its own connection and checks what reached the container or the
 * parsed query. The first group covers listing objects, field types and foreign key relations. The
 * second, SourcesWithoutMetadata, covers queries on sources that are missing from the container.
 * The context holds a plain pointer to the provider, so it is reset to null before the provider
 * goes.
 */
#include "zqOdbcMetadataProvider.h"

#include <gtest/gtest.h>

#include <tuple>

#include "OdbcTestSupport.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadataTestSupport.h"
#include "zqQueryFixup.h"

namespace {
// Sorted, so the expected lists do not depend on the order in which a catalogue returns its rows.
// The names are unquoted and qualified as the container holds them, for example "qbm_my_db.child".
std::vector<std::string> Names(TMetaFixture& fx) {
  std::vector<std::string> out;
  for (int i = 0; i < fx.Container->GetCount(); ++i)
    out.push_back(TastNode::BuildSQLText(&fx.Container->GetItem(i)->FullName(), fx.Ctx.SQLBuilderUnquoted()));
  std::sort(out.begin(), out.end());
  return out;
}

// Each dialect's answer to the same connection. The tests expect 2 from the dialect that matches
// the server and anything but 2 from the others.
struct ProbeAnswers {
  int SQLite, MySQL, PostgreSQL;
};
ProbeAnswers Probe(TzqBaseMetadataProvider& m) {
  return {SQLiteIsSupportConnectedServer(&m), MySQLIsSupportConnectedServer(&m),
          PostgreSQLIsSupportConnectedServer(&m)};
}
}  // namespace

TEST(OdbcMetadataProvider, SQLiteCatalogueAndFields) {
  const std::string file = testenv::MakeTempDir("qbmeta") + "/cat.db";
  {
    // The raw connection lives only in this block, so the setup is complete before the provider
    // opens the file.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    // The four columns take different paths through AddCatalogueTypes: no length, one declared
    // number, two declared numbers, and a text type without a length.
    c.Exec("create table items (id integer not null primary key, name varchar(40), price decimal(10,2), note text)");
    c.Exec("create view cheap as select id from items");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(odbctest::SqliteConnStr(file));
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.SQLite, 2);
  EXPECT_NE(p.MySQL, 2);
  EXPECT_NE(p.PostgreSQL, 2);
  // A name without parts: no database is asked for, and the objects come back unqualified.
  auto noDb = NewNode<TSQLQualifiedName>(&fx.Ctx);
  ASSERT_TRUE(SQLiteLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, noDb.get()));
  EXPECT_EQ(Names(fx), (std::vector<std::string>{"cheap", "items"}));
  TzqMetadataObject* items = fx.Container->FindObject(*fx.Name("items"));
  ASSERT_NE(items, nullptr);
  // Listing the objects and loading their fields are separate steps; this one goes through the
  // provider, which adds the catalogue types.
  items->EnsureFieldsLoaded();
  ASSERT_EQ(items->GetFields().GetCount(), 4);
  EXPECT_EQ(items->GetFields().GetField(1)->GetNameStrNotQuoted(), "name");
  // Each field's type as the catalogue names it, with its length, precision and scale.
  using TType = std::tuple<std::string, int, int, int>;  // name, size, precision, scale
  std::vector<TType> types;
  for (int i = 0; i < items->GetFields().GetCount(); ++i) {
    const TzqMetadataField* f = items->GetFields().GetField(i);
    // Lower case, because a driver may spell the type names in either case.
    types.emplace_back(Utf8Lower(f->FieldTypeName()), f->Size(), f->Precision(), f->Scale());
  }
  // For varchar(40) the number is the size and the precision stays 0; for decimal(10,2) the size
  // stays 0 and the numbers become precision 10 and scale 2.
  EXPECT_EQ(types, (std::vector<TType>{
                       {"integer", 0, 0, 0}, {"varchar", 40, 0, 0}, {"decimal", 0, 10, 2}, {"text", 0, 0, 0}}));
  // The container document keeps what was read.
  TzqMetadataContainer copy(nullptr, &fx.Ctx);
  copy.SetXML(fx.Container->GetXML());
  // Both the table and the view survive the round trip through XML.
  EXPECT_EQ(copy.GetCount(), 2);
  // The provider is declared after the fixture and so is destroyed first; the context must not
  // keep a pointer to it.
  fx.Ctx.SetMetadataProvider(nullptr);
}

TEST(OdbcMetadataProvider, FailingQueryNamesTheStatement) {
  const std::string file = testenv::MakeTempDir("qbmeta") + "/empty.db";
  TzqOdbcMetadataProvider m(odbctest::SqliteConnStr(file));
  try {
    // There is no explicit connect: opening the query makes the provider connect. The table does
    // not exist, so the failure comes from the statement and not from the connection.
    m.OpenQuery("select * from no_such_table");
    FAIL();
  } catch (const EzqQueryBuilderError& e) {
    // rfind with position 0 tests for a prefix only. The text after "Message:" is the driver's own
    // and is left out of the comparison.
    EXPECT_EQ(std::string(e.what()).rfind("Error executing query:\rselect * from no_such_table\rMessage:\r", 0), 0u)
        << e.what();
  }
}

TEST(OdbcMetadataProvider, MariaDbDatabaseNamesAreValues) {
  TV_REQUIRE_SERVICE("mariadb");
  auto conn = odbctest::MariaDbConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    // Names chosen to break careless SQL. Underscore is a wildcard in LIKE, so qbm_my_db used as a
    // pattern would also match qbmXmy_db; the quote and the backslash in the third end or alter a
    // string literal unless they are escaped.
    for (const char* db : {"qbm_my_db", "qbmXmy_db", "qbm_o'q\\b"}) {
      const std::string q = std::string("`") + db + "`";
      // The databases outlive the test on the server, so those left by an earlier run are dropped
      // before they are created again.
      c.Exec("drop database if exists " + q);
      c.Exec("create database " + q);
    }
    // InnoDB is named because it keeps foreign keys, which the relations below are read from; an
    // engine such as MyISAM accepts the clause and ignores it.
    c.Exec("create table qbm_my_db.parent (id int primary key) engine=InnoDB");
    c.Exec(
        "create table qbm_my_db.child (id int primary key, parent_id int, "
        "foreign key (parent_id) references parent(id)) engine=InnoDB");
    c.Exec("create table qbmXmy_db.stranger (id int)");
    c.Exec("create table `qbm_o'q\\b`.odd (id int)");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(*conn);
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.MySQL, 2);
  EXPECT_NE(p.SQLite, 2);
  EXPECT_NE(p.PostgreSQL, 2);
  EXPECT_GE(MySQLGetServerVersion(&m), 50000);

  auto db = NewNode<TSQLQualifiedName>(&fx.Ctx);
  db->AppendIdentifier("qbm_my_db", true);
  ASSERT_TRUE(MySQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, db.get()));
  // The exact list shows that the underscore was taken literally: as a wildcard it would have let
  // qbmXmy_db.stranger in as well.
  EXPECT_EQ(Names(fx), (std::vector<std::string>{"qbm_my_db.child", "qbm_my_db.parent"}));
  ASSERT_TRUE(MySQLLoadMetadataRelations(fx.Ctx, *fx.Container, nullptr, db.get()));
  // The referenced table holds the relation; the table with the foreign key is its child.
  TzqMetadataObject* child = fx.Container->FindObjectByParts(*fx.Id("child", true), nullptr, db.get());
  TzqMetadataObject* parent = fx.Container->FindObjectByParts(*fx.Id("parent", true), nullptr, db.get());
  ASSERT_TRUE(child && parent);
  EXPECT_EQ(child->GetRelations().GetCount(), 0);
  ASSERT_EQ(parent->GetRelations().GetCount(), 1);
  auto* r = parent->GetRelations().GetRelation(0);
  EXPECT_EQ(r->ChildName().Text(), "child");
  // Key and child fields pair by index: parent.id at 0 goes with child.parent_id at 0.
  ASSERT_EQ(r->KeyFields().GetCount(), 1);
  EXPECT_EQ(fx.Text(r->KeyFields().GetItem(0)), "id");
  EXPECT_EQ(fx.Text(r->ChildFields().GetItem(0)), "parent_id");

  // Emptied, so that the count of one below can only come from the oddly named database.
  fx.Container->Clear();
  auto odd = NewNode<TSQLQualifiedName>(&fx.Ctx);
  odd->AppendIdentifier("qbm_o'q\\b", true);
  ASSERT_TRUE(MySQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, odd.get()));
  ASSERT_EQ(fx.Container->GetCount(), 1);
  EXPECT_EQ(fx.Container->GetItem(0)->GetObjectName(), "odd");
  fx.Ctx.SetMetadataProvider(nullptr);
}

TEST(OdbcMetadataProvider, PostgreSQLCatalogue) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    c.Exec("drop schema if exists qbm cascade");
    c.Exec("create schema qbm");
    // PostgreSQL accepts a foreign key only onto columns that are unique together. The primary key
    // covers id alone, so the two-column key below needs this constraint.
    c.Exec("create table qbm.parent (id int primary key, code int, unique (id, code))");
    // The key lists its columns in another order than the tables hold them.
    c.Exec(
        "create table qbm.child (id int primary key, pid int, pcode int, "
        "foreign key (pcode, pid) references qbm.parent(code, id))");
    c.Exec("create view qbm.v as select id from qbm.child");
  }
  TMetaFixture fx;
  TzqOdbcMetadataProvider m(*conn);
  fx.Ctx.SetMetadataProvider(&m);
  const ProbeAnswers p = Probe(m);
  EXPECT_EQ(p.PostgreSQL, 2);
  EXPECT_NE(p.SQLite, 2);
  EXPECT_NE(p.MySQL, 2);
  // As the PostgreSQL dialect answers it: objects and keys carry the current database.
  fx.Container->SetDefaultDatabase(PostgreSQLGetDefaultDatabaseName(fx.Ctx).get());
  // The lookups below pass the default database as part of the name, so it has to hold something
  // before the objects are loaded.
  ASSERT_GT(fx.Container->DefaultDatabase().PartCount(), 0);
  // No database or schema is given, so the user's schema qbm and the system schema pg_catalog are
  // both listed.
  ASSERT_TRUE(PostgreSQLLoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, nullptr));
  auto qbm = fx.Id("qbm", true);
  auto table = fx.Id("child", true);
  TzqMetadataObject* child = fx.Container->FindObjectByParts(*table, qbm.get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->System);
  TzqMetadataObject* view =
      fx.Container->FindObjectByParts(*fx.Id("v", true), qbm.get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Kind(), TzqObjectKind::View);
  TzqMetadataObject* pgClass = fx.Container->FindObjectByParts(
      *fx.Id("pg_class", true), fx.Id("pg_catalog", true).get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(pgClass, nullptr);
  // The same load must tell the server's own tables from the user's: pg_class is marked as system,
  // qbm.child is not.
  EXPECT_TRUE(pgClass->System);
  // The referenced table holds the relation as its key side (one), the referencing table is
  // the child (many); each key column pairs with the column that references it.
  ASSERT_TRUE(PostgreSQLLoadMetadataRelations(fx.Ctx, *fx.Container, nullptr, nullptr));
  TzqMetadataObject* parent =
      fx.Container->FindObjectByParts(*fx.Id("parent", true), qbm.get(), &fx.Container->DefaultDatabase());
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(child->GetRelations().GetCount(), 0);
  ASSERT_EQ(parent->GetRelations().GetCount(), 1);
  TzqMetadataRelation* r = parent->GetRelations().GetRelation(0);
  EXPECT_EQ(r->ChildName().Text(), "child");
  ASSERT_EQ(r->KeyFields().GetCount(), 2);
  ASSERT_EQ(r->ChildFields().GetCount(), 2);
  // The pairs follow the order of the foreign key: code with pcode, then id with pid. Sorting by
  // position in the tables would put id and pid first.
  EXPECT_EQ(fx.Text(r->KeyFields().GetItem(0)), "code");
  EXPECT_EQ(fx.Text(r->ChildFields().GetItem(0)), "pcode");
  EXPECT_EQ(fx.Text(r->KeyFields().GetItem(1)), "id");
  EXPECT_EQ(fx.Text(r->ChildFields().GetItem(1)), "pid");
  fx.Ctx.SetMetadataProvider(nullptr);
}

// Sources the container knows nothing of: their columns come from the server's answer to
// the empty result of the source as written.
namespace {
struct TServerCase {
  std::string Server;
  std::optional<std::string> Conn;  // empty: the server is not running here
  std::vector<std::string> Setup;
  std::string Table;  // the items table as a query names it
  bool Described;     // the driver describes result columns fully (sizes, precision, NOT NULL)
};

// Builds the same three-column table for each server, so that one test body can run on all of
// them. Servers that are not running keep an empty Conn, and the caller decides what that means.
std::vector<TServerCase> ItemsOnEveryServer() {
  const std::string file = testenv::MakeTempDir("qbsrc") + "/items.db";
  std::optional<std::string> maria;
  if (auto root = odbctest::MariaDbConnStr()) {
    // The database must exist before a connection string can name it, so it is created over a
    // connection without one. The temporary connection ends with the statement.
    odbctest::Conn(*root).Exec("create database if not exists qbs_fields");
    maria = odbctest::MariaDbConnStr("qbs_fields");
  }
  const char* create = "create table %s (id integer not null primary key, name varchar(40), price decimal(9,2))";
  auto createIn = [&](const std::string& table) {
    // The text takes 85 characters besides the table name, which leaves over a hundred for the
    // name; snprintf would cut a longer one, not overrun the buffer.
    char buf[200];
    std::snprintf(buf, sizeof buf, create, table.c_str());
    return std::string(buf);
  };
  // MariaDB and PostgreSQL keep their tables between runs and so drop them first; SQLite works on
  // a file in a temporary directory and only creates.
  return {
      {"SQLite", odbctest::SqliteConnStr(file), {createIn("items")}, "items", false},
      {"MariaDB", maria, {"drop table if exists items", createIn("items")}, "items", true},
      {"PostgreSQL",
       odbctest::PostgresConnStr(),
       {"drop schema if exists qbs cascade", "create schema qbs", createIn("qbs.items")},
       "qbs.items",
       true},
  };
}

// Owns the provider along with the context. M is destroyed before the base class's context, so the
// destructor first takes the provider out of the context. Building the fixture opens no
// connection.
struct TServerFixture : TMetaFixture {
  std::unique_ptr<TzqOdbcMetadataProvider> M;
  explicit TServerFixture(const std::string& conn) : M(std::make_unique<TzqOdbcMetadataProvider>(conn)) {
    Ctx.SetMetadataProvider(M.get());
  }
  ~TServerFixture() { Ctx.SetMetadataProvider(nullptr); }
  // Parses and then binds the statement. Binding is the step in which a source unknown to the
  // container gets its columns from the server, so the tests inspect sources only after it.
  std::unique_ptr<TSQLSelectStatement> Bound(const std::string& sql) {
    auto st = Ctx.ParseSelectStatement(sql);
    PrepareAndFixup(st.get());
    return st;
  }
  // Null when the statement's first member is not a plain select block.
  static TSQLSubQuerySelectExpression* Block(TSQLSelectStatement& st) {
    return dynamic_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0));
  }
  static std::vector<std::string> Names(const TzqMetadataFieldsList& fields) {
    std::vector<std::string> out;
    for (int i = 0; i < fields.GetCount(); ++i) out.push_back(LowerCase(fields.GetField(i)->GetNameStrNotQuoted()));
    return out;
  }
};
}  // namespace

TEST(SourcesWithoutMetadata, ColumnsComeFromTheServer) {
  for (const TServerCase& c : ItemsOnEveryServer()) {
    SCOPED_TRACE(c.Server);
    if (!c.Conn) {
      // A missing server fails the test only where all servers are required. ADD_FAILURE does not
      // leave the function, so the loop still goes on to the next server.
      if (testenv::RequireAll()) ADD_FAILURE() << c.Server << " test server is not running";
      continue;
    }
    {
      odbctest::Conn conn(*c.Conn);
      for (const std::string& s : c.Setup) conn.Exec(s);
    }
    TServerFixture fx(*c.Conn);
    // With an empty container, the columns checked below can come only from the server.
    ASSERT_EQ(fx.Container->GetCount(), 0);

    auto st = fx.Bound("select * from " + c.Table);
    TSQLSubQuerySelectExpression* b = fx.Block(*st);
    ASSERT_NE(b, nullptr);
    TSQLFromSource* src = b->FromClause()->GetItem(0);
    EXPECT_EQ(src->GetMetadataObject(), nullptr);
    const std::vector<std::string> cols{"id", "name", "price"};
    EXPECT_EQ(fx.Names(src->Fields()), cols);
    EXPECT_EQ(fx.Names(b->ResultFields()), cols);  // the star expands to what the server said
    const TzqMetadataFieldsList& f = src->Fields();
    ASSERT_EQ(f.GetCount(), 3);
    EXPECT_TRUE(f.GetField(1)->Nullable());
    // SQLite is marked as not fully described, so NOT NULL, size and precision are checked only
    // for MariaDB and PostgreSQL.
    if (c.Described) {
      EXPECT_FALSE(f.GetField(0)->Nullable());
      EXPECT_EQ(f.GetField(1)->Size(), 40);
      EXPECT_EQ(f.GetField(2)->Precision(), 9);
    }
    // Each column counts the source by its name, with no metadata object behind it.
    ASSERT_EQ(f.GetField(1)->UsedColumns().GetCount(), 1);
    EXPECT_EQ(f.GetField(1)->UsedColumns().GetItem(0)->MetadataObject, nullptr);
    ASSERT_EQ(f.GetField(1)->UsedObjects().GetCount(), 1);
    // The source's name is kept as the query wrote it, schema included: "qbs.items" on PostgreSQL,
    // "items" on the others.
    EXPECT_EQ(fx.Text(&f.GetField(1)->UsedObjects().GetItem(0)->ObjectName()), c.Table);

    // A column of an aliased source binds to the field the server described.
    st = fx.Bound("select i.name from " + c.Table + " i where i.price > 1");
    b = fx.Block(*st);
    auto* item = dynamic_cast<TSQLSelectItemExpression*>(b->SelectItems()->GetItem(0));
    auto* col = item ? dynamic_cast<TSQLExpressionColumn*>(item->Expression()) : nullptr;
    ASSERT_NE(col, nullptr);
    // The column i.name is bound through the alias to the only source in the FROM clause.
    EXPECT_EQ(col->Column()->BoundSource, b->FromClause()->GetItem(0));
    ASSERT_NE(col->Column()->MetadataField(), nullptr);
    EXPECT_EQ(LowerCase(col->Column()->MetadataField()->GetNameStrNotQuoted()), "name");
  }
}

TEST(SourcesWithoutMetadata, UnknownToTheServerOrOfflineGiveNoColumns) {
  const std::string file = testenv::MakeTempDir("qbsrc") + "/one.db";
  odbctest::Conn(odbctest::SqliteConnStr(file)).Exec("create table known (a int)");
  TServerFixture fx(odbctest::SqliteConnStr(file));
  // The server refuses the probe: the query still binds, the source has no columns.
  auto st = fx.Bound("select x.* from no_such_table x");
  EXPECT_EQ(fx.Block(*st)->FromClause()->GetItem(0)->Fields().GetCount(), 0);
  st = fx.Bound("select * from known");
  // The same fixture now finds the one column of an existing table, so the refused probe did not
  // spoil the connection for later ones.
  EXPECT_EQ(fx.Block(*st)->FromClause()->GetItem(0)->Fields().GetCount(), 1);
  // Offline nothing is asked: the connection is never opened.
  TServerFixture offline(odbctest::SqliteConnStr(file));
  // Must be set before Bound, because binding is what would otherwise ask the server.
  offline.Container->SetWorkOffline(true);
  auto unasked = offline.Bound("select * from known");
  EXPECT_EQ(offline.Block(*unasked)->FromClause()->GetItem(0)->Fields().GetCount(), 0);
  // GetConnected turns true only after a successful DoConnect, so false here shows that no
  // connection is held.
  EXPECT_FALSE(offline.M->GetConnected());
}

TEST(SourcesWithoutMetadata, TableFunctionsAreCalledWithNulls) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    c.Exec("drop schema if exists qbf cascade");
    c.Exec("create schema qbf");
    // The result columns x and y are part of the function's declaration, so the server can
    // describe them without a row being returned.
    c.Exec(
        "create function qbf.pairs(a int, b int) returns table(x int, y text) "
        "as $$ select a, b::text $$ language sql");
  }
  TServerFixture fx(*conn);
  auto st = fx.Bound("select * from qbf.pairs(1, 2) p");
  auto* fn = dynamic_cast<TSQLFromFunction*>(fx.Block(*st)->FromClause()->GetItem(0));
  ASSERT_NE(fn, nullptr);
  fn->LoadFields();
  // No metadata object is attached yet, so these names are the server's description of the call's
  // result.
  EXPECT_EQ(fx.Names(fn->Fields()), (std::vector<std::string>{"x", "y"}));
  ASSERT_EQ(fn->Fields().GetField(0)->UsedObjects().GetCount(), 1);
  EXPECT_EQ(fx.Text(&fn->Fields().GetField(0)->UsedObjects().GetItem(0)->ObjectName()), "qbf.pairs");

  // A procedure of the container whose fields the catalogue did not give learns them, and
  // one parameter per argument of the call.
  TzqMetadataObject* proc = fx.Add("", "qbf", "pairs", TzqObjectKind::Procedure);
  fn->SetMetadataObject(proc);
  fn->LoadFields();
  EXPECT_EQ(fx.Names(proc->GetFields()), (std::vector<std::string>{"x", "y"}));
  // The cast relies on fx.Add having made a procedure object for the kind Procedure.
  auto& params = static_cast<TzqMetadataProcedure*>(proc)->Parameters();
  EXPECT_TRUE(params.Loaded);
  // The call pairs(1, 2) has two arguments and so gives two parameters.
  EXPECT_EQ(params.GetCount(), 2);
  // With the object attached, the reloaded fields point to it, where a source without metadata
  // leaves this null.
  EXPECT_EQ(fn->Fields().GetField(1)->UsedObjects().GetItem(0)->MetadataObject, proc);

  // A function the server does not have leaves the source without columns.
  st = fx.Bound("select * from qbf.missing(1)");
  EXPECT_EQ(fx.Block(*st)->FromClause()->GetItem(0)->Fields().GetCount(), 0);
}
