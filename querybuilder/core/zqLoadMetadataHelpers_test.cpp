/*
 * Tests of the catalogue loaders, probes and query fetchers against a scripted provider instead of
 * a server. A typical test scripts the answer to an exact SQL text, calls a loader or fetcher,
 * then checks the objects or relations in the container and often the statements that were sent.
 * Because answers are tied to the statement text, a change in a loader's SQL, even of blanks, has
 * to be repeated here. The later tests drive the fetchers directly with made-up column names.
 */
#include "zqLoadMetadataHelpers.h"

#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"
#include "zqScriptedProvider.h"

// Joins the metadata fixture, which supplies Ctx and Container, with a scripted provider for each
// test.
class Catalogue : public ::testing::Test, public TMetaFixture {
 protected:
  TScriptedProvider M;
  void SetUp() override { Ctx.SetMetadataProvider(&M); }
  // The provider is a member of this class and is destroyed before the base that holds Ctx, so the
  // context must let go of it first.
  void TearDown() override { Ctx.SetMetadataProvider(nullptr); }
  // Names come in container order, so comparing the whole vector also checks the order of loading.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < Container->GetCount(); ++i) out.push_back(Text(&Container->GetItem(i)->FullName()));
    return out;
  }
  // A database name of one identifier with exactly this text.
  std::unique_ptr<TSQLQualifiedName> Db(const std::string& text) {
    auto n = NewNode<TSQLQualifiedName>(&Ctx);
    n->AppendIdentifier(text, true);
    return n;
  }
};

// The current database is shop, so o'hara counts as another one. Its name then appears twice in
// the SQL, as an identifier in the prefix and as a literal with the quote doubled in the
// condition.
TEST_F(Catalogue, SQL92ObjectsOfAnotherDatabaseQuoteTheName) {
  M.Readable = {"information_schema.tables"};
  M.Answer("select distinct cast(table_catalog as varchar(255)) as CATALOG_NAME from information_schema.tables",
           {"CATALOG_NAME"}, {{Variant("shop")}});
  auto db = Db("o'hara");
  // The prefix is taken from GetSQL rather than spelled out, which keeps the test independent of
  // how the dialect quotes identifiers.
  const std::string p = db->GetSQL() + ".";
  M.Readable.push_back(p + "information_schema.views");
  const std::string tables =
      "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as TABLE_NAME, "
      "cast(table_type as varchar(255)) as TABLE_TYPE from " +
      p + "information_schema.tables where TABLE_CATALOG = 'o''hara'";
  M.Answer(tables, {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
           {{Variant("s"), Variant("t"), Variant("BASE TABLE")}, {Variant("s"), Variant("x"), Variant("VIEW")}});
  const std::string views =
      "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as "
      "varchar(255)) as TABLE_NAME from " +
      p + "information_schema.views where TABLE_CATALOG = 'o''hara'";
  M.Answer(views, {"TABLE_SCHEMA", "TABLE_NAME"}, {{Variant("s"), Variant("v")}});
  ASSERT_TRUE(SQL92LoadMetadataObjects(Ctx, *Container, nullptr, db.get()));
  EXPECT_TRUE(M.WasSent(tables));
  // The VIEW row of the tables query matches no type and has no default kind: skipped.
  ASSERT_EQ(Container->GetCount(), 2);
  EXPECT_EQ(Container->GetItem(0)->Kind(), TzqObjectKind::Table);
  EXPECT_EQ(Container->GetItem(1)->Kind(), TzqObjectKind::View);
  // Neither answer has a database column, so the single database part comes from the name passed
  // to the loader.
  EXPECT_EQ(Container->GetItem(1)->Database().PartCount(), 1);
}

// The server reports SHOP and the caller asks for shop. They compare as the same database, so the
// expected SQL has neither a prefix nor a TABLE_CATALOG condition, while the loaded name keeps the
// caller's spelling.
TEST_F(Catalogue, SQL92ObjectsOfTheCurrentDatabaseHaveNoPrefix) {
  M.Readable = {"information_schema.tables"};
  M.Answer("select distinct cast(table_catalog as varchar(255)) as CATALOG_NAME from information_schema.tables",
           {"CATALOG_NAME"}, {{Variant("SHOP")}});
  const std::string tables =
      "select cast(table_schema as varchar(255)) as TABLE_SCHEMA, cast(table_name as varchar(255)) as TABLE_NAME, "
      "cast(table_type as varchar(255)) as TABLE_TYPE from information_schema.tables";
  M.Answer(tables, {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}, {{Variant("s"), Variant("t"), Variant("TABLE")}});
  ASSERT_TRUE(SQL92LoadMetadataObjects(Ctx, *Container, nullptr, Name("shop").get()));
  EXPECT_EQ(Names(), std::vector<std::string>{"shop.s.t"});
  // With no readable catalogue table left the loader must answer false, which tells the caller to
  // fall back.
  M.Readable.clear();
  EXPECT_FALSE(SQL92LoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
}

// The requested database goes into the condition as a string value, not as a prefix. The version
// text with a MariaDB suffix must still lead to the information_schema query.
TEST_F(Catalogue, MySQLComparesTheDatabaseByValue) {
  M.Readable = {"information_schema.tables"};
  M.Answer("select DATABASE()", {"DATABASE()"}, {{Variant("main_db")}});
  M.Answer("select version()", {"version()"}, {{Variant("10.11.6-MariaDB")}});
  const std::string sql = "select table_name,table_type from information_schema.tables where table_schema = 'my_db'";
  M.Answer(sql, {"table_name", "table_type"}, {{Variant("t1"), Variant("BASE TABLE")}});
  ASSERT_TRUE(MySQLLoadMetadataObjects(Ctx, *Container, nullptr, Db("my_db").get()));
  EXPECT_TRUE(M.WasSent(sql));
  EXPECT_EQ(Names(), std::vector<std::string>{"my_db.t1"});
  // Quotes and backslashes stay inside the literal.
  const std::string evil = "x\\' or 1=1 -- '";
  // No answer is scripted for this name, so just the statement is checked. The backslash is
  // doubled, both quotes are doubled, and the three quotes at the end are the doubled one followed
  // by the closing one.
  MySQLLoadMetadataObjects(Ctx, *Container, nullptr, Db(evil).get());
  EXPECT_TRUE(
      M.WasSent("select table_name,table_type from information_schema.tables where table_schema = "
                "'x\\\\'' or 1=1 -- '''"));
}

// A null database means the one reported by select DATABASE(), which is then put into the
// condition as a literal.
TEST_F(Catalogue, MySQLDefaultDatabaseObjectsCarryNoDatabase) {
  M.Readable = {"information_schema.tables"};
  M.Answer("select DATABASE()", {"DATABASE()"}, {{Variant("main_db")}});
  M.Answer("select version()", {"version()"}, {{Variant("8.0.30")}});
  M.Answer("select table_name,table_type from information_schema.tables where table_schema = 'main_db'",
           {"table_name", "table_type"}, {{Variant("a"), Variant("VIEW")}});
  ASSERT_TRUE(MySQLLoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  // The fetcher completes an object without database from the container's default.
  EXPECT_EQ(Names(), std::vector<std::string>{"main_db.a"});
  EXPECT_EQ(Container->GetItem(0)->Kind(), TzqObjectKind::View);
}

// MySQL 4.1 has no information_schema, so the loader has to use show tables. The result column is
// named after the database, here Tables_in_d, and there is no type column, yet the table must
// still be loaded.
TEST_F(Catalogue, MySQLOldServersShowTables) {
  M.Answer("select DATABASE()", {"DATABASE()"}, {{Variant("d")}});
  M.Answer("select version()", {"version()"}, {{Variant("4.1.7")}});
  M.Answer("show tables from d", {"Tables_in_d"}, {{Variant("t")}});
  ASSERT_TRUE(MySQLLoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  EXPECT_EQ(Names(), std::vector<std::string>{"d.t"});
}

// The referenced table holds the relation, with its key columns; the table holding the
// foreign key is the child. Rows of keys that reference nothing are not asked for.
TEST_F(Catalogue, MySQLRelationsLiveOnTheReferencedTable) {
  M.Readable = {"information_schema.key_column_usage"};
  M.Answer("select DATABASE()", {"DATABASE()"}, {{Variant("d")}});
  // The referenced table has to be in the container beforehand, since the relation is attached to
  // it. The child table orders is never added, and the relation names it all the same.
  Add("d", "", "customers");
  const std::string sql =
      "select  cast(kcu.REFERENCED_TABLE_SCHEMA as char(255)) as PK_TABLE_DATABASE,  "
      "cast(kcu.REFERENCED_TABLE_NAME as char(255)) as PK_TABLE_NAME,  cast(kcu.REFERENCED_COLUMN_NAME as "
      "char(255)) as PK_FIELD_NAME,  cast(kcu.TABLE_SCHEMA as char(255)) as FK_TABLE_DATABASE,  "
      "cast(kcu.TABLE_NAME as char(255)) as FK_TABLE_NAME,  cast(kcu.COLUMN_NAME as char(255)) as FK_FIELD_NAME,  "
      "kcu.ORDINAL_POSITION as ORDINAL from  INFORMATION_SCHEMA.KEY_COLUMN_USAGE kcu where  "
      "kcu.REFERENCED_TABLE_NAME is not null and kcu.TABLE_SCHEMA = 'd' order by   PK_TABLE_DATABASE,   "
      "PK_TABLE_NAME,   FK_TABLE_DATABASE,   FK_TABLE_NAME,   ORDINAL";
  M.Answer(sql,
           {"PK_TABLE_DATABASE", "PK_TABLE_NAME", "PK_FIELD_NAME", "FK_TABLE_DATABASE", "FK_TABLE_NAME",
            "FK_FIELD_NAME", "ORDINAL"},
           {{Variant("d"), Variant("customers"), Variant("id"), Variant("d"), Variant("orders"), Variant("cust"),
             Variant(1)}});
  // The position column is given an integer type, as a key position has on a real server.
  M.Results[sql].Types["ORDINAL"] = TFieldType::ftInteger;
  ASSERT_TRUE(MySQLLoadMetadataRelations(Ctx, *Container, nullptr, nullptr));
  TzqMetadataRelationsList& rels = Container->GetItem(0)->GetRelations();
  ASSERT_EQ(rels.GetCount(), 1);
  EXPECT_EQ(Text(&rels.GetRelation(0)->ChildFullName()), "d.orders");
  EXPECT_EQ(Text(rels.GetRelation(0)->KeyFields().GetItem(0)), "id");
  EXPECT_EQ(Text(rels.GetRelation(0)->ChildFields().GetItem(0)), "cust");
}

TEST(CatalogueVersions, MySQLParseServerVersion) {
  struct {
    const char* text;
    int expected;
  } cases[] = {{"4.0.18", 40018},           {"4.1.7", 41070}, {"5.0.45-log", 50045}, {"5.1.30", 51030},
               {"5.1.30-community", 51030}, {"8", 80000}};
  for (const auto& c : cases) EXPECT_EQ(MySQLParseServerVersion(c.text), c.expected) << c.text;
  // FAIL catches the case where nothing is thrown. The handler compares the complete message,
  // which must begin with the rejected text.
  try {
    MySQLParseServerVersion("beta");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "beta is invalid version value");
  }
}

// Expected probe results use the codes 0 no decision, 1 another server, 2 this server and 3 cannot
// run SQL. Answers scripted earlier stay in place for the later probes.
TEST_F(Catalogue, ServerVersionsAndProbes) {
  // Without a provider the version is 0 for MySQL but 9 for MS SQL Server below, so each has its
  // own default.
  EXPECT_EQ(MySQLGetServerVersion(nullptr), 0);
  // This answer has a column but no rows; the version then falls to 30000.
  M.Answer("select version()", {"v"});
  EXPECT_EQ(MySQLGetServerVersion(&M), 30000);
  EXPECT_EQ(MSSQLGetServerVersion(nullptr), 9);
  // Dividing by 0x1000000 drops the low 24 bits and the mask keeps one byte, which is the major
  // version.
  const std::string v = "SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]";
  // The result stays between 7 and 10: a major version of 6 is raised to 7, 8 passes unchanged,
  // and 11 and 15 are lowered to 10.
  for (auto [major, expected] : std::vector<std::pair<int, int>>{{6, 7}, {8, 8}, {11, 10}, {15, 10}}) {
    M.Answer(v, {"VersionMajor"}, {{Variant(major)}});
    EXPECT_EQ(MSSQLGetServerVersion(&M), expected) << major;
  }
  // The statement runs but yields NULL instead of a date, and the probe must take that for another
  // server.
  M.Answer("select #01/01/01# as AccessDate", {"AccessDate"}, {{Variant::Null()}});
  EXPECT_EQ(MSAccessIsSupportConnectedServer(&M), 1);
  M.Answer("select * from rdb$relations", {"x"});
  // InterBase and Firebird read the same scripted table here and come to opposite answers, so one
  // successful query must not make both claim the server.
  EXPECT_EQ(InterbaseIsSupportConnectedServer(&M), 2);
  EXPECT_EQ(FirebirdIsSupportConnectedServer(&M), 1);
  M.Answer("select * from systables", {"x"});
  EXPECT_EQ(InformixIsSupportConnectedServer(&M), 1);
  EXPECT_EQ(OracleIsSupportConnectedServer(&M), 0);
  // The product name stands in the third column and is in lower case on purpose: the probe must
  // recognise it whatever the case.
  M.Answer("exec sp_server_info 1", {"attribute_id", "attribute_name", "attribute_value"},
           {{Variant(1), Variant("DBMS_NAME"), Variant("microsoft sql server")}});
  EXPECT_EQ(MSSQLIsSupportConnectedServer(&M), 2);
  // The scripted answers are still there, but a provider that cannot run SQL gives 3 before they
  // could count.
  M.ExecuteSQL = false;
  EXPECT_EQ(MSSQLIsSupportConnectedServer(&M), 3);
  EXPECT_EQ(SybaseIsSupportConnectedServer(&M), 3);
}

// SQL Server 2000, major version 8, has no sys.databases view, so the list must come from
// sp_databases.
TEST_F(Catalogue, MSSQLVersion8NeverAsksMasterSysDatabases) {
  M.Answer("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]", {"VersionMajor"}, {{Variant(8)}});
  M.Answer("EXEC sp_databases", {"DATABASE_NAME"}, {{Variant("a")}, {Variant("b")}});
  TSQLQualifiedNamesList list(&Ctx);
  ASSERT_TRUE(MSSQLGetDatabasesList(Ctx, list));
  EXPECT_EQ(list.Count(), 2);
  // The search covers the sent statements and not just the result, so even a failed attempt at the
  // newer view would break the test.
  for (const auto& s : M.Sent) EXPECT_EQ(s.find("master.sys.databases"), std::string::npos);
}

// No function naming the current database is scripted, so its name is read from TABLE_CATALOG. The
// sys.all_objects name is listed as readable, yet the objects are expected from
// INFORMATION_SCHEMA.TABLES.
TEST_F(Catalogue, MSSQLFallsBackToInformationSchemaWithoutFunctions) {
  M.Readable = {"INFORMATION_SCHEMA.TABLES", "sys.all_objects"};
  M.Answer("select distinct cast(TABLE_CATALOG as varchar(255)) as CATALOG_NAME from INFORMATION_SCHEMA.TABLES",
           {"CATALOG_NAME"}, {{Variant("db")}});
  M.Answer(
      "select cast(TABLE_SCHEMA as varchar(255)) as TABLE_SCHEMA,cast(TABLE_NAME as varchar(255)) as "
      "TABLE_NAME,cast(TABLE_TYPE as varchar(255)) as TABLE_TYPE from INFORMATION_SCHEMA.TABLES",
      {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
      {{Variant("dbo"), Variant("t"), Variant("BASE TABLE")}, {Variant("sys"), Variant("v"), Variant("VIEW")}});
  ASSERT_TRUE(MSSQLLoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  ASSERT_EQ(Container->GetCount(), 2);
  // The fallback must not go on to ask for procedures.
  for (const auto& s : M.Queries()) EXPECT_EQ(s.find("PROCEDURE_NAME"), std::string::npos) << s;
}

// A PostgreSQL connection sees the catalogue of its own database only. The one query allowed is
// the question for the current database; after it the loader must stop and answer false, although
// both catalogue tables are listed as readable.
TEST_F(Catalogue, PostgreSQLRelationsOfAnotherDatabaseLoadNothing) {
  M.Readable = {"INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS", "INFORMATION_SCHEMA.KEY_COLUMN_USAGE"};
  M.Answer("select cast(current_database() as varchar(255))", {"db"}, {{Variant("shop")}});
  EXPECT_FALSE(PostgreSQLLoadMetadataRelations(Ctx, *Container, nullptr, Db("other").get()));
  EXPECT_EQ(M.Queries().size(), 1u);
}

// For Oracle the database name is a link and follows the table name as @remote, instead of
// standing before it as a prefix. With no filter the condition is the neutral (0=0).
TEST_F(Catalogue, OracleDatabaseLinks) {
  M.Readable = {"all_tables", "all_views"};
  const std::string tables = std::string("select * from all_tables@remote where ") + "(0=0)";
  M.Answer(tables, {"OWNER", "TABLE_NAME"}, {{Variant("SYS"), Variant("T")}, {Variant("scott"), Variant("EMP")}});
  // The views query succeeds without rows, which must not turn the whole load into a failure.
  M.Answer("select * from all_views@remote where (0=0)", {"OWNER", "VIEW_NAME"});
  ASSERT_TRUE(OracleLoadMetadataObjects(Ctx, *Container, nullptr, Name("remote").get()));
  ASSERT_EQ(Container->GetCount(), 2);
  // SYS is a system schema, scott is not, so the flag here follows the owner.
  EXPECT_TRUE(Container->GetItem(0)->System);
  EXPECT_FALSE(Container->GetItem(1)->System);
  // A link name must have one part, so a.b is refused.
  EXPECT_FALSE(OracleLoadMetadataObjects(Ctx, *Container, nullptr, Name("a.b").get()));
}

TEST_F(Catalogue, OracleRelationsNeedMatchingColumnCounts) {
  // The parent table must exist before the relations are built; the child EMP is left out of the
  // container.
  Add("", "S", "DEPT");
  auto id = [&](const char* t) { return NewNode<TastTokenIdentifier>(&Ctx, t, true); };
  auto constraint = [&](const char* name, const char* type, const char* refName, const char* table,
                        std::vector<const char*> cols) {
    auto c = std::make_unique<TzqConstraint>();
    c->Owner = id("S");
    c->ConstraintName = id(name);
    c->ConstraintType = type;
    // A constraint that references nothing gets empty identifiers rather than null pointers.
    c->RefOwner = id(refName ? "S" : "");
    c->RefConstraintName = id(refName ? refName : "");
    for (const char* col : cols) {
      auto cc = std::make_unique<TzqConstraintColumn>();
      cc->Owner = id("S");
      cc->ConstraintName = id(name);
      cc->TableName = id(table);
      cc->ColumnName = id(col);
      c->Columns.push_back(std::move(cc));
    }
    return c;
  };
  TzqConstraintsList list;
  // One relation is expected from three foreign keys. FK1 and FK2 join the same tables through the
  // same columns and collapse into one, and FK3 has two columns against the single key column ID,
  // so it is skipped.
  list.push_back(constraint("PK_DEPT", "P", nullptr, "DEPT", {"ID"}));
  list.push_back(constraint("FK1", "R", "PK_DEPT", "EMP", {"DEPT_ID"}));
  list.push_back(constraint("FK2", "R", "PK_DEPT", "EMP", {"DEPT_ID"}));
  list.push_back(constraint("FK3", "R", "PK_DEPT", "EMP", {"A", "B"}));
  OracleBuildRelations(Ctx, *Container, list);
  TzqMetadataRelationsList& rels = Container->GetItem(0)->GetRelations();
  ASSERT_EQ(rels.GetCount(), 1);
  EXPECT_EQ(Text(&rels.GetRelation(0)->ChildFullName()), "S.EMP");
}

TEST_F(Catalogue, RelationPairsEndAtOrdinalRestartAndDuplicatesCollapse) {
  Add("", "s", "m");
  TzqMetadataRelationsFetcherFromQuery f(Ctx);
  f.SQL = "rels";
  // Seven rows make four groups, a new one starting when the ordinal returns to 1: m to c, m to d,
  // a master that is not in the container, and m to c again. The unknown master is skipped and the
  // repeated relation must not be stored twice.
  M.Answer("rels", {"MN", "KF", "CN", "CF", "ORD"},
           {{Variant("m"), Variant("a"), Variant("c"), Variant("x"), Variant(1)},
            {Variant("m"), Variant("b"), Variant("c"), Variant("y"), Variant(2)},
            {Variant("m"), Variant("a"), Variant("d"), Variant("x"), Variant(1)},
            {Variant("m"), Variant("b"), Variant("d"), Variant("y"), Variant(2)},
            {Variant("nope"), Variant("a"), Variant("d"), Variant("x"), Variant(1)},
            {Variant("m"), Variant("a"), Variant("c"), Variant("x"), Variant(1)},
            {Variant("m"), Variant("b"), Variant("c"), Variant("y"), Variant(2)}});
  M.Results["rels"].Types["ORD"] = TFieldType::ftInteger;
  f.MasterNameFieldName = "MN";
  f.KeyFieldsFieldName = "KF";
  f.ChildNameFieldName = "CN";
  f.ChildFieldsFieldName = "CF";
  f.OrdinalFieldName = "ORD";
  Container->DefaultSchemas().AddIdentifier("s");
  f.MasterSchemaFieldName = "";
  // Objects are found by parts: the master has schema s, the rows name none, so use a schemaless one.
  Add("", "", "m");
  f.Fetch(*Container, nullptr, nullptr);
  // Item 0 is s.m, added first; the relations belong to item 1, the table without a schema.
  TzqMetadataRelationsList& rels = Container->GetItem(1)->GetRelations();
  ASSERT_EQ(rels.GetCount(), 2);
  // After the repeat, d stands first and c second, so the surviving c takes the place of the later
  // group.
  EXPECT_EQ(rels.GetRelation(0)->ChildName().Text(), "d");
  EXPECT_EQ(rels.GetRelation(1)->ChildName().Text(), "c");
  // Two key columns, not four: the repeated rows do not add to the fields of the earlier relation.
  EXPECT_EQ(rels.GetRelation(1)->KeyFields().GetCount(), 2);
}

TEST_F(Catalogue, ObjectsFetcherMarkersAndRows) {
  TzqMetadataObjectFetcherFromQuery f(Ctx);
  // The table marker occurs twice so that replacing just the first one would be noticed.
  f.SQL = std::string("q where ") + MetadataFilterMarker(mfTables) + " and " + MetadataFilterMarker(mfTables) +
          " and " + MetadataFilterMarker(mfViews);
  EXPECT_EQ(f.PreparedSQL(), "q where (0=0) and (0=0) and (0=0)");
  TzqMetadataFilter filter;
  filter.Add()->ObjectMask = "t%";
  f.Filter = &filter;
  f.SchemaFieldName = "S";
  f.NameFieldName = "N";
  // Now that a filter and a name column are set, the mask becomes a condition on that column in
  // place of (0=0), for tables and views alike.
  EXPECT_EQ(f.PreparedSQL(), "q where (N like 't%') and (N like 't%') and (N like 't%')");
  // This SQL has no markers, so the filter can work only on the fetched rows.
  f.SQL = "objs";
  f.TypeFieldName = "T";
  // The same value is listed for tables and for views; the check at the end shows that the table
  // list wins.
  f.TableTypeValue = {Variant("X")};
  f.ViewTypeValue = {Variant("X")};
  // One row of four survives. The first has an empty name, t2 has a type in neither list and there
  // is no default kind, and zz does not fit the mask t%.
  M.Answer("objs", {"S", "N", "T"},
           {{Variant("s"), Variant(""), Variant("X")},
            {Variant("s"), Variant("t1"), Variant("X")},
            {Variant("s"), Variant("t2"), Variant("other")},
            {Variant("s"), Variant("zz"), Variant("X")}});
  f.Fetch(*Container, &filter, nullptr);
  EXPECT_EQ(Names(), std::vector<std::string>{"s.t1"});
  EXPECT_EQ(Container->GetItem(0)->Kind(), TzqObjectKind::Table);
}

TEST_F(Catalogue, FieldsFetcherTypesFlagsAndUpdates) {
  TzqMetadataObject* t = Add("", "", "t");
  // Field a exists before the fetch and has a description, so its row must update it rather than
  // add a second a.
  t->GetFields().AddFieldByText("a")->SetShortDescription("kept");
  // Row a gives varchar(50), whose length is split off from the type name, and NO, which is the
  // listed value for not nullable. Row b has a boolean true in the same column; it matches no
  // false value, so b stays nullable.
  M.Answer("cols", {"Field", "Type", "Null", "Key", "Descr"},
           {{Variant("a"), Variant("varchar(50)"), Variant("NO"), Variant("PRI"), Variant("new")},
            {Variant("b"), Variant("int"), Variant(true), Variant(""), Variant("")}});
  TzqMetadataFieldsFetcherFromQuery f(Ctx);
  f.SQL = "cols";
  f.NameFieldName = "Field";
  f.TypeNameFieldName = "Type";
  f.NullableFieldName = "Null";
  f.NullableFalseValue = {Variant("NO")};
  f.PrimaryKeyFieldName = "Key";
  f.PrimaryKeyTrueValue = {Variant("PRI")};
  f.DescriptionFieldName = "Descr";
  f.Fetch(t->GetFields());
  ASSERT_EQ(t->GetFields().GetCount(), 2);
  TzqMetadataField* a = t->GetFields().GetField(0);
  EXPECT_EQ(a->FieldTypeName(), "varchar");
  EXPECT_FALSE(a->Nullable());
  EXPECT_TRUE(a->PrimaryKey());
  // A description already present is not replaced by the catalogue's text.
  EXPECT_EQ(a->ShortDescription(), "kept");
  EXPECT_TRUE(t->GetFields().GetField(1)->Nullable());
}

// The index row is neither table nor view and is dropped. MAIN matches the database main in the
// scripted query, while the loaded objects keep the spelling of the request.
TEST_F(Catalogue, SQLiteObjects) {
  M.Answer("select * from main.sqlite_master", {"type", "name"},
           {{Variant("table"), Variant("t")}, {Variant("index"), Variant("i")}, {Variant("view"), Variant("v")}});
  ASSERT_TRUE(SQLiteLoadMetadataObjects(Ctx, *Container, nullptr, Name("MAIN").get()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"MAIN.t", "MAIN.v"}));
  EXPECT_EQ(Container->GetItem(1)->Kind(), TzqObjectKind::View);
}

TEST_F(Catalogue, LiteralsAndFallbackWithoutSQL) {
  EXPECT_EQ(CatalogueLiteral("a'b\\c"), "'a''b\\c'");
  EXPECT_EQ(CatalogueLiteral("a'b\\c", true), "'a''b\\\\c'");
  M.ExecuteSQL = false;
  EXPECT_FALSE(SQL92LoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  EXPECT_FALSE(MySQLLoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  EXPECT_FALSE(PostgreSQLLoadMetadataObjects(Ctx, *Container, nullptr, nullptr));
  // Answering false is not enough: with SQL switched off none of the three loaders may send a
  // statement.
  EXPECT_TRUE(M.Sent.empty());
}

namespace {
// A dialect whose public objects carry no schema, as Oracle's.
class TPublicSchemaDialect : public TzqSQL92SyntaxProvider, public TzqCatalogueDialect {
 public:
  // The name is made without case sensitivity, so public and PUBLIC in the rows below both stand
  // for it.
  std::unique_ptr<TastTokenIdentifier> GetPublicSchemaName(TzqSQLContext& ctx) override {
    return NewNode<TastTokenIdentifier>(&ctx, "PUBLIC", false);
  }
  // No default database or schema is offered, so these defaults cannot fill in the parts left
  // empty in the rows.
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext&) override { return nullptr; }
  void GetDefaultSchemaNames(TzqSQLContext&, TSQLIdentifiersCollection&) override {}
};
}  // namespace

// Uses its own context instead of the fixture because it needs a special dialect.
TEST(CatalogueFetcher, PublicSchemaAndUserFlag) {
  TPublicSchemaDialect dialect;
  TzqSQLContext ctx;
  ctx.SetSyntaxProvider(&dialect);
  TScriptedProvider m;
  ctx.SetMetadataProvider(&m);
  {
    // The inner block destroys the container while the context still has its providers.
    TzqMetadataContainer c(nullptr, &ctx);
    // The first and third rows belong to the public schema in different case and must end up
    // without a schema; HR is kept. The third also refers to an object in the public schema.
    m.Answer("objs", {"S", "N", "U", "RS", "RN"},
             {{Variant("public"), Variant("a"), Variant::Null(), Variant(""), Variant("")},
              {Variant("HR"), Variant("b"), Variant("x"), Variant(""), Variant("")},
              {Variant("PUBLIC"), Variant("syn"), Variant::Null(), Variant("PUBLIC"), Variant("a")}});
    TzqMetadataObjectFetcherFromQuery f(ctx);
    f.SQL = "objs";
    f.SchemaFieldName = "S";
    f.NameFieldName = "N";
    f.UserFlagFieldName = "U";
    f.RefSchemaFieldName = "RS";
    f.RefNameFieldName = "RN";
    f.DefaultObjectClass = TzqObjectKind::Table;
    f.Fetch(c, nullptr, nullptr);
    ASSERT_EQ(c.GetCount(), 3);
    EXPECT_TRUE(c.GetItem(0)->Schema().IsEmpty());
    EXPECT_EQ(c.GetItem(1)->Schema().Text(), "HR");
    EXPECT_TRUE(c.GetItem(2)->Schema().IsEmpty());
    // A user flag column without a user flag value: every non-empty flag marks a system object.
    EXPECT_TRUE(c.GetItem(0)->System);  // NULL is a value, not an empty variant
    EXPECT_TRUE(c.GetItem(1)->System);
  }
  // The provider was declared after the context and is destroyed before it, so it has to be
  // detached here.
  ctx.SetMetadataProvider(nullptr);
  ctx.SetSyntaxProvider(nullptr);
}
