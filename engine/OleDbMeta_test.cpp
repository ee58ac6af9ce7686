/*
 * Tests the OLE DB layer from the connection string up to the catalogue and rows. The first tests
 * need no data source: they check parsing, the choice of backend and the ODBC strings built from
 * provider strings. The others connect to Access files, to a SQLite file made for each test, or to
 * a PostgreSQL server, and refresh a collection before looking into it. Where a source goes
 * through MSDASQL, the expected result is what the ODBC route gives.
 */
#include "OleDbMeta.h"

#include <gtest/gtest.h>

#include <set>

#include "ADOXMeta.h"
#include "MdbAccess.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"

namespace {

// Covers the quoting forms: double quotes, single quotes and braces each protect what is inside,
// and a doubled quote stands for one, so "a;b""c" reads as a;b"c. Keys are found whatever their
// case.
TEST(OleDbProvider, ParsesConnectionStrings) {
  TConnectionString cs(
      "Provider=MSDASQL.1; Password=\"a;b\"\"c\";User ID='x''y';Extended Properties={DSN=d;UID=u};Empty=;");
  EXPECT_EQ(cs.Value("provider"), "MSDASQL.1");
  EXPECT_EQ(cs.Value("PASSWORD"), "a;b\"c");
  EXPECT_EQ(cs.Value("User ID"), "x'y");
  EXPECT_EQ(cs.Value("Extended Properties"), "DSN=d;UID=u");
  EXPECT_EQ(cs.Get("Empty"), std::string());
  EXPECT_FALSE(cs.Get("Missing"));
  // A quote that is never closed and a part without an equals sign are both refused rather than
  // read in part.
  EXPECT_THROW(TConnectionString("Password=\"open"), EOleDbError);
  EXPECT_THROW(TConnectionString("novalue"), EOleDbError);
}

// The match has to allow for version suffixes and letter case, as in SQLNCLI11 and the
// all-lowercase ACE name.
TEST(OleDbProvider, MapsProvidersToBackends) {
  struct Case {
    const char* provider;
    TOleDbBackend backend;
  } cases[] = {{"", TOleDbBackend::Odbc},
               {"MSDASQL.1", TOleDbBackend::Odbc},
               {"Microsoft.Jet.OLEDB.4.0", TOleDbBackend::Access},
               {"microsoft.ace.oledb.16.0", TOleDbBackend::Access},
               {"SQLOLEDB.1", TOleDbBackend::SqlServer},
               {"SQLNCLI11", TOleDbBackend::SqlServer},
               {"MSOLEDBSQL19", TOleDbBackend::SqlServer}};
  for (const Case& c : cases) EXPECT_EQ(BackendOfProvider(c.provider), c.backend) << c.provider;
  // A provider outside the known families must fail at Create, before Open, with a message that
  // repeats the name so the user sees which word was not understood.
  try {
    TOleDbConnection::Create("Provider=MSDAORA.1;Data Source=orcl");
    FAIL();
  } catch (const EOleDbError& e) {
    EXPECT_NE(std::string(e.what()).find("Unknown OLE DB provider 'MSDAORA.1'"), std::string::npos) << e.what();
  }
}

TEST(OleDbProvider, OdbcStringsForMsdasqlAndSqlServer) {
  // Data Source, User ID and Password become their ODBC keywords, while a key the mapping does not
  // know, here x=1, passes through unchanged.
  EXPECT_EQ(OdbcStringForProvider(TConnectionString("Provider=MSDASQL;Data Source=Sales;User ID=u;Password=p;x"
                                                    "=1"),
                                  TOleDbBackend::Odbc),
            "DSN=Sales;UID=u;PWD=p;x=1;");
  // The server address is split at the comma into Server and Port. The password holds a semicolon,
  // so it must come out in braces, or the ODBC string would end the value after "p".
  EXPECT_EQ(
      OdbcStringForProvider(TConnectionString("Provider=SQLOLEDB;Data Source=db.local,1444;Initial Catalog=nw;"
                                              "User ID=sa;Password=\"p;w\""),
                            TOleDbBackend::SqlServer),
      "Driver=FreeTDS;Server=db.local;Port=1444;Database=nw;UID=sa;PWD={p;w};TDS_Version=7.4;ClientCharset=UTF-8;");
  // Integrated security has no counterpart in the string built here, so it must raise instead of
  // being left out silently.
  EXPECT_THROW(OdbcStringForProvider(TConnectionString("Provider=SQLOLEDB;Data Source=x;Integrated Security=SSPI"),
                                     TOleDbBackend::SqlServer),
               EOleDbError);
}

// Each case fails to connect for a different reason, and the message must contain the file, driver
// or cause that explains it.
TEST(OleDbProvider, ErrorsNameWhatIsMissing) {
  TV_REQUIRE_SHARED_DATA();
  odbctest::IniDir();
  struct Case {
    std::string cs, expected;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/no/where/x.mdb", "/no/where/x.mdb"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" +
           testenv::SharedFile("access/formats/V2010_with-password.accdb") + ";Jet OLEDB:Database Password=secret",
       "is encrypted and cannot be read"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + testenv::SharedFile("access/formats/V2003_with-password.mdb") +
           ";Jet OLEDB:Database Password=secret",
       "is protected by a database password: the password given is not the file's"},
      {"Provider=MSDASQL;Driver=Not Installed Driver;Database=x", "Not Installed Driver"},
      {"Provider=MSDASQL;Driver=Broken Driver", "no-such-driver.so"},
  };
  for (const Case& c : cases) {
    TOleDbDatabase db;
    db.SetName(c.cs);
    try {
      db.Connect();
      FAIL() << c.cs;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // The password given in the two protected-file cases must not show up in the message.
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
  }
}

// Takes the route without ODBC, so tables, fields, indexes and keys here come from the schema
// rowsets.
TEST(OleDbMeta, JetProviderReadsNorthwindFromTheSchemaRowsets) {
  TV_REQUIRE_SHARED_DATA();
  TOleDbDatabase db;
  db.SetName("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + testenv::SharedFile("access/nwind.mdb"));
  ASSERT_TRUE(db.Connect());
  EXPECT_EQ(db.ServerKind, 2);
  db.Tables().Refresh();
  EXPECT_EQ(db.Tables().Count(), 9);
  TCoreTable* orders = db.Tables().Find("Orders");
  ASSERT_NE(orders, nullptr);
  orders->Fields().Refresh();
  ASSERT_EQ(orders->Fields().Count(), 14);
  EXPECT_EQ(orders->Fields()[0]->Name, "OrderID");
  // Fields are indexed from zero in ordinal order, so [7] is the eighth column; a wrong sort would
  // show up here.
  EXPECT_EQ(orders->Fields()[7]->FieldType, TSQLFieldType::sqlftCurrency);
  EXPECT_EQ(orders->Fields()[1]->FieldType, TSQLFieldType::sqlftWVarchar);
  // For a character column, Size is the maximum length in characters.
  EXPECT_EQ(orders->Fields()[1]->Size, 5);
  orders->Indexes().Refresh();
  const TCoreIndex* pk = orders->Indexes().Find("PrimaryKey");
  // The test asserts the pointer before using it, as Find gives null for a name that is not there.
  ASSERT_NE(pk, nullptr);
  EXPECT_TRUE(pk->Primary);
  EXPECT_TRUE(pk->Unique);
  orders->ForeignKeys().Refresh();
  EXPECT_EQ(orders->ForeignKeys().Count(), 3);
  TCoreTable* details = db.Tables().Find("Order Details");
  details->ForeignKeys().Refresh();
  ASSERT_EQ(details->ForeignKeys().Count(), 2);
  // The returned query is already open on its first row and belongs to db, so the test reads it at
  // once and does not delete it.
  TDataSet* q = db.OpenQuery("SELECT COUNT(*) FROM [Customers]", QueryOption::ForwardOnly);
  EXPECT_EQ(q->Fields(0).AsInteger(), 91);
}

// Gives each test a SQLite file of its own with one table, one index, one row and one view, and an
// MSDASQL string that leads to it.
class MsdasqlSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    file = testenv::MakeTempDir("oledb") + "/o.db";
    // This connection is local to SetUp, so it is gone before the test body connects through the
    // provider.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("CREATE TABLE parent (id INTEGER PRIMARY KEY, name VARCHAR(20) NOT NULL, price NUMERIC(10,2))");
    c.Exec("CREATE INDEX parent_name ON parent (name)");
    // The accented name lets a test see whether text outside ASCII survives the way through the
    // driver.
    c.Exec("INSERT INTO parent VALUES (1, 'één', 1.25)");
    c.Exec("CREATE VIEW pv AS SELECT name FROM parent");
    // The inner ODBC string is quoted because it has a semicolon of its own; without the quotes,
    // Database would be read as a key of the outer string.
    connectionString = "Provider=MSDASQL.1;Extended Properties=\"Driver=SQLite3;Database=" + file + "\"";
  }
  std::string file, connectionString;
};

TEST_F(MsdasqlSqlite, CatalogueAndRowsThroughOdbc) {
  TOleDbDatabase db;
  db.SetName(connectionString);
  ASSERT_TRUE(db.Connect());
  EXPECT_EQ(db.ServerKind, 0);
  db.Tables().Refresh();
  TCoreTable* parent = db.Tables().Find("parent");
  ASSERT_NE(parent, nullptr);
  db.Views().Refresh();
  EXPECT_NE(db.Views().Find("pv"), nullptr);
  parent->Fields().Refresh();
  ASSERT_EQ(parent->Fields().Count(), 3);
  // Column 1 is name, declared NOT NULL in SetUp.
  EXPECT_TRUE(parent->Fields()[1]->NotNull);
  parent->Indexes().Refresh();
  bool primary = false;
  // The name of the primary index is left to the driver, so the test looks for the flag instead of
  // a name.
  for (int i = 0; i < parent->Indexes().Count(); ++i) primary = primary || parent->Indexes()[i]->Primary;
  EXPECT_TRUE(primary);
  auto q = db.CreateQuery("SELECT name FROM parent", QueryOption::ForwardOnly);
  q->Open();
  EXPECT_EQ(q->Fields(0).AsString(), "één");
}

// The same connection string opened as an ADOX source, to check that the primary key is merged
// into the index list and not added beside it.
TEST_F(MsdasqlSqlite, AdoxCatalogueFromTheRowsets) {
  TADOXDatabase db;
  db.SetName(connectionString);
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  TCoreTable* parent = db.Tables().Find("parent");
  ASSERT_NE(parent, nullptr);
  parent->Fields().Refresh();
  ASSERT_EQ(parent->Fields().Count(), 3);
  EXPECT_EQ(parent->Fields()[0]->Name, "id");
  parent->Indexes().Refresh();
  int primaries = 0;
  // Adds up the Boolean flags, which counts the primary indexes: a key listed twice would give 2.
  for (int i = 0; i < parent->Indexes().Count(); ++i) primaries += parent->Indexes()[i]->Primary;
  EXPECT_EQ(primaries, 1);
  // The key came after the driver's unique index on the same column: one index is left, and it is primary.
  EXPECT_EQ(parent->Indexes().Count(), 2);
}

// SQLite keys have no names: two single-column keys of one table stay two keys, and every
// key gets a name of its own, as on the ODBC route.
TEST_F(MsdasqlSqlite, UnnamedForeignKeysStayApartWithUniqueNames) {
  {
    // The block ends this connection before the source under test connects.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("CREATE TABLE other (code INTEGER PRIMARY KEY)");
    c.Exec(
        "CREATE TABLE child (id INTEGER PRIMARY KEY, p INTEGER REFERENCES parent(id), o INTEGER REFERENCES "
        "other(code))");
    // A second table with an unnamed key shows that the number starts again for each table while
    // the table name keeps the results apart.
    c.Exec("CREATE TABLE child2 (id INTEGER PRIMARY KEY, p INTEGER REFERENCES parent(id))");
  }
  TOleDbDatabase db;
  db.SetName(connectionString);
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  // Declared outside the loop, so a name used by both tables is caught as a duplicate too.
  std::set<std::string> names;
  for (const char* t : {"child", "child2"}) {
    TCoreTable* table = db.Tables().Find(t);
    ASSERT_NE(table, nullptr) << t;
    table->ForeignKeys().Refresh();
    for (int i = 0; i < table->ForeignKeys().Count(); ++i) {
      const TCoreForeignKey* k = table->ForeignKeys()[i];
      // Had the two keys of child been joined, there would be one key with two columns.
      EXPECT_EQ(k->KeyColumns.Count(), 1) << t << " " << k->Name;
      EXPECT_EQ(k->ForeignKeyColumns.Count(), 1) << t << " " << k->Name;
      EXPECT_TRUE(names.insert(k->Name).second) << "duplicate name " << k->Name;
    }
  }
  EXPECT_EQ(names, (std::set<std::string>{"child_ibfk_1", "child_ibfk_2", "child2_ibfk_1"}));
  TCoreTable* child = db.Tables().Find("child");
  // Compared as a set, since the order in which the driver lists the keys is not part of the
  // promise.
  std::set<std::string> referenced;
  for (int i = 0; i < child->ForeignKeys().Count(); ++i)
    referenced.insert(child->ForeignKeys()[i]->ForeignTableName + "." + child->ForeignKeys()[i]->ForeignKeyColumns[0]);
  EXPECT_EQ(referenced, (std::set<std::string>{"parent.id", "other.code"}));
}

// PostgreSQL's driver lists the current schema only unless asked for all: the provider
// route shows the tables of every schema, as the ODBC route does.
TEST(OleDbMetaServers, MsdasqlToPostgresListsEverySchema) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn admin(*odbctest::PostgresConnStr());
  // Clears what a broken-off run may have left. The schema goes first: its table refers to
  // oledb_pub, and PostgreSQL refuses to drop a table that a foreign key still points to.
  admin.Exec("DROP SCHEMA IF EXISTS oledb_other CASCADE");
  admin.Exec("DROP TABLE IF EXISTS oledb_pub");
  admin.Exec("CREATE SCHEMA oledb_other");
  admin.Exec("CREATE TABLE oledb_pub (id INT PRIMARY KEY)");
  admin.Exec("CREATE TABLE oledb_other.oledb_away (id INT PRIMARY KEY, p INT REFERENCES oledb_pub(id))");
  auto pg = *odbctest::Postgres();
  TOleDbDatabase db;
  db.SetName("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=" + pg.Host + ";Port=" + pg.Port +
             ";Database=" + pg.Database + ";User ID=" + pg.User + ";Password=" + pg.Password);
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  // Looked up with the schema, so a table of the same name elsewhere would not satisfy the check.
  ASSERT_NE(db.Tables().Find("oledb_pub", "public"), nullptr);
  TCoreTable* away = db.Tables().Find("oledb_away", "oledb_other");
  ASSERT_NE(away, nullptr);
  // Listing every schema must not bring in the system catalogue.
  for (int i = 0; i < db.Tables().Count(); ++i)
    EXPECT_NE(db.Tables()[i]->NameSpace, "pg_catalog") << db.Tables()[i]->Name;
  // The key crosses schemas: the table is in oledb_other and the one it refers to is in public.
  away->ForeignKeys().Refresh();
  ASSERT_EQ(away->ForeignKeys().Count(), 1);
  EXPECT_EQ(away->ForeignKeys()[0]->ForeignTableName, "oledb_pub");
  // Same order as at the start, for the same reason: the referring table has to be gone before
  // oledb_pub.
  admin.Exec("DROP SCHEMA oledb_other CASCADE");
  admin.Exec("DROP TABLE oledb_pub");
}

// PostgreSQL's driver lists a partial index as if it held every row: both routes read its
// condition from the server, so that no one makes it a whole UNIQUE index that refuses rows.
TEST(OleDbMetaServers, PartialIndexesOfPostgresKeepTheirConditionOnBothRoutes) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn admin(*odbctest::PostgresConnStr());
  admin.Exec("DROP TABLE IF EXISTS tv_partial");
  admin.Exec("CREATE TABLE tv_partial (id INT PRIMARY KEY, domain_id INT, kind INT)");
  // Unique only among rows with kind 6. Without its condition it would refuse two rows that share
  // a domain_id with other kinds, which this table allows.
  admin.Exec("CREATE UNIQUE INDEX tv_partial_soa ON tv_partial (domain_id) WHERE kind = 6");
  admin.Exec("CREATE INDEX tv_partial_kind ON tv_partial (kind)");
  auto pg = *odbctest::Postgres();
  TODBCDatabase odbc;
  odbc.DriverConnectString = *odbctest::PostgresConnStr();
  TOleDbDatabase oledb;
  oledb.SetName("Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=" + pg.Host + ";Port=" + pg.Port +
                ";Database=" + pg.Database + ";User ID=" + pg.User + ";Password=" + pg.Password);
  // The same checks run on the plain ODBC source and on the provider source, and the trace names
  // the one that failed.
  for (TCoreDatabase* db : {static_cast<TCoreDatabase*>(&odbc), static_cast<TCoreDatabase*>(&oledb)}) {
    SCOPED_TRACE(db->ClassName());
    ASSERT_TRUE(db->Connect());
    db->Tables().Refresh();
    TCoreTable* table = db->Tables().Find("tv_partial", "public");
    ASSERT_NE(table, nullptr);
    table->Indexes().Refresh();
    // Name and condition are joined by a bar, so one lookup checks both: "tv_partial_kind|" is
    // found only if the ordinary index has no condition.
    std::set<std::string> indexes;
    for (int i = 0; i < table->Indexes().Count(); ++i)
      indexes.insert(table->Indexes()[i]->Name + "|" + table->Indexes()[i]->FilterCondition);
    // PostgreSQL gives the condition back in its own form, with parentheses around it.
    EXPECT_EQ(indexes.count("tv_partial_soa|(kind = 6)"), 1u) << ::testing::PrintToString(indexes);
    EXPECT_EQ(indexes.count("tv_partial_kind|"), 1u) << ::testing::PrintToString(indexes);
    // Each source disconnects in its own turn, so neither is still connected when the table is
    // dropped.
    db->Disconnect();
  }
  admin.Exec("DROP TABLE tv_partial");
}

TEST(OleDbMetaServers, MsdasqlToPostgresKnowsTheServerAndRejectsAWrongPassword) {
  TV_REQUIRE_SERVICE("postgres");
  auto pg = *odbctest::Postgres();
  const std::string base = "Provider=MSDASQL;Driver=PostgreSQL Unicode;Servername=" + pg.Host + ";Port=" + pg.Port +
                           ";Database=" + pg.Database + ";User ID=" + pg.User + ";";
  TOleDbDatabase ok;
  ok.SetName(base + "Password=" + pg.Password);
  ASSERT_TRUE(ok.Connect());
  // MSDASQL names no product, so this kind can only come from the driver behind the connection.
  EXPECT_EQ(ok.ServerKind, 6);
  TOleDbDatabase bad;
  bad.SetName(base + "Password=wrong-secret-123");
  try {
    bad.Connect();
    FAIL();
  } catch (const EODBCError& e) {
    EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("wrong-secret-123"), std::string::npos) << e.what();
  }
}

}  // namespace
