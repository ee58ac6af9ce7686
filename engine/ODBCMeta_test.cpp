/*
 * Exercises TODBCDatabase in widening steps: first the static mappings and connection strings that
 * need no driver, then a real SQLite file read through the driver manager, then failing
 * connections, and last MariaDB, PostgreSQL and an Access file, each behind a TV_REQUIRE macro.
 * The tests prepare schemas through a separate raw connection, odbctest::Conn, and read them back
 * through the catalogue, so a wrong result cannot be hidden by shared state. Reading follows one
 * path: connect, refresh Tables or Views, find an item by name, refresh its Fields, Indexes or
 * ForeignKeys, then compare. The collections hold what their last Refresh gave, so a schema change
 * needs a new Refresh before it can be seen.
 */
#include "ODBCMeta.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ODBCFunc.h"
#include "OdbcTestSupport.h"
#include "TextUtils.h"

namespace {

// The driver manager reads its ini files at its first call and keeps them: the private ones
// must be in place before any test of the program calls it (a data source name looked up
// in the system's files would leave every later test without the test drivers).
class PrivateOdbcIni : public ::testing::Environment {
 public:
  // GoogleTest runs this once, before the first test's own SetUp; the call is made for its effect
  // alone.
  void SetUp() override { odbctest::IniDir(); }
};
::testing::Environment* const kPrivateOdbcIni = ::testing::AddGlobalTestEnvironment(new PrivateOdbcIni);

TEST(ODBCMeta, ServerKindFromTheDriversDBMSName) {
  // A name may hold more than one known word, and then the search order decides: "ORACLE on MYSQL"
  // must give 3, the kind of Oracle, and not 5. The entries with a version behind the name show
  // that the word is searched for within the text, not compared with the whole of it.
  struct Case {
    const char* dbms;
    TServerKind kind;
  } cases[] = {
      {"Microsoft SQL Server", 1}, {"PostgreSQL 15.5", 6}, {"MariaDB", 5},   {"MySQL", 5},    {"SQLite", 0},
      {"ORACLE on MYSQL", 3},      {"IBM DB2", 9},         {"Informix", 12}, {"MDBTOOLS", 2}, {"ACCESS", 2},
      {"Firebird 3.0", 10},        {"GENESIS SQL", 11},
  };
  for (const Case& c : cases) EXPECT_EQ(TODBCDatabase::ServerKindFromDBMSName(c.dbms), c.kind) << c.dbms;
}

TEST(ODBCMeta, ConnectionStringHoldsOnlyWhatIsSetAndCannotBeInjected) {
  // With Login and Password left empty, neither UID nor PWD may appear, not even as an empty
  // attribute.
  TODBCDatabase db;
  db.SetName("Sales");
  EXPECT_EQ(db.BuildConnectionString(), "DSN=Sales;");
  // The flag changes only the key, from DSN to FileDSN; the same name property then carries a
  // path.
  db.UseFileDSN = true;
  db.SetName("/home/u/sales.dsn");
  db.Login = "sa";
  // Unbraced, the semicolon would end the password at "pw" and the rest would be read as a second
  // DSN attribute. In braces the whole text stays one value.
  db.Password = "pw;DSN=other";
  EXPECT_EQ(db.BuildConnectionString(), "FileDSN=/home/u/sales.dsn;UID=sa;PWD={pw;DSN=other};");
  // A closing brace inside a braced value has to be doubled, or it would end the value early: a}b
  // becomes {a}}b}. The helper also appends the semicolon, so attributes can simply be strung
  // together.
  db.Password = "a}b";
  EXPECT_EQ(OdbcConnectionAttribute("PWD", db.Password), "PWD={a}}b};");
}

TEST(ODBCMeta, TypeCodesMapToPortableTypes) {
  using F = TSQLFieldType;
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(-152, 0, 0, 0), F::sqlftXml);
  // The same code, -98, is a blob for server kind 9 and unknown for kind 1: codes outside the
  // standard mean something only together with the server that reports them, so the kind must be
  // known before columns are mapped.
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(-98, 0, 0, 9), F::sqlftBlob);
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(-98, 0, 0, 1), F::sqlftUnknown);
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(-114, 0, 0, 12), F::sqlftBigint);
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(11, 9, 3, 0), F::sqlftTimestamp);  // ODBC 2 timestamp
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(9, 9, 1, 0), F::sqlftDate);
  // The code 77 alone maps to nothing, as the next check shows; here the verbose type 10 and the
  // subcode 13 decide. A driver's odd concise code therefore does not lose the type as long as the
  // other two are given.
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(77, 10, 13, 0), F::sqlftIntervalMinuteToSecond);
  EXPECT_EQ(TODBCDatabase::ODBCTypeToFieldType(77, 0, 0, 0), F::sqlftUnknown);
}

// Gives each test a new SQLite file, its own data source name and a TODBCDatabase that has the
// name set but is not connected. Tests connect by themselves, so they can still change the schema
// or check the unconnected state first.
class SqliteSource : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter keeps names apart within the process and the process id keeps them apart between
    // test programs running at once, so no test can reach the file of another through a reused
    // name.
    static int n = 0;
    file = testenv::MakeTempDir("odbcmeta") + "/s.db";
    dsn = "TvSqlite" + std::to_string(++n) + "_" + std::to_string(getpid());
    odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    // The underscore in A_B is a one-character wildcard in catalogue patterns, so an unescaped
    // search for A_B also matches AXB, created next. The 300-character default is there to overrun
    // a short read buffer.
    c.Exec(
        "CREATE TABLE \"A_B\" (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL DEFAULT 'x', note TEXT "
        "DEFAULT '" +
        std::string(300, 'd') + "')");
    c.Exec("CREATE TABLE AXB (other INTEGER)");
    c.Exec(
        "CREATE TABLE child (cid INTEGER NOT NULL, ab INTEGER REFERENCES \"A_B\"(id) ON DELETE CASCADE, "
        "label VARCHAR(10), PRIMARY KEY (cid))");
    c.Exec("CREATE UNIQUE INDEX child_label ON child (label DESC)");
    c.Exec("CREATE VIEW v_child AS SELECT cid, label FROM child");
    // The name holds characters outside ASCII, so reading it back also checks the text encoding on
    // the way through the driver.
    c.Exec("INSERT INTO \"A_B\" (id, name) VALUES (1, 'Größe')");
    db.SetName(dsn);
  }
  std::string file, dsn;
  TODBCDatabase db;
};

TEST_F(SqliteSource, ConnectsAndReadsTheDriverFacts) {
  // Asked before Connect, so the answer has to come from the data source's configured driver and
  // not from a live connection.
  EXPECT_TRUE(db.UsesSqliteDriver());
  // StepAPI=1 is added only because the source uses the SQLite driver; the plain "Sales" source
  // above gets no such attribute.
  EXPECT_EQ(db.BuildConnectionString(), "DSN=" + dsn + ";StepAPI=1;");
  ASSERT_TRUE(db.Connect());
  EXPECT_TRUE(db.GetConnected());
  EXPECT_EQ(db.DatasourceDef().DBMSName, "SQLite");
  EXPECT_EQ(db.ServerKind, 0);
  EXPECT_GT(db.DatasourceDef().TypeDefs.Count(), 0);
  // The lower-case spelling checks that the lookup ignores letter case.
  EXPECT_NE(db.DatasourceDef().TypeDefs.FindTypeDef("integer"), nullptr);
  EXPECT_EQ(db.GetServerVersion(), 0);
  EXPECT_TRUE(db.SupportsIsolationLevel(TTransactionIsolationLevel::tilDefault));
  TStringList names;
  TODBCDatabase::GetDataSourceNames(names);
  EXPECT_GE(names.IndexOf(dsn), 0);
  db.Disconnect();
  EXPECT_FALSE(db.GetConnected());
}

// SQLite's driver offers SERIALIZABLE alone: a transaction of any chosen level runs in it, the
// weakest level it offers that holds what the chosen one promises.
TEST_F(SqliteSource, ATransactionRunsInTheChosenLevelOrTheNextStrongerOne) {
  ASSERT_TRUE(db.Connect());
  // The mask holds one bit per level, and the comparison is exact: a further bit would mean the
  // driver offers more than SERIALIZABLE, and the loop below would then prove nothing about
  // falling back to a stronger level.
  ASSERT_EQ(db.DatasourceDef().IsolationLevels, 1u << int(TTransactionIsolationLevel::tilSerializable));
  for (const auto level : {TTransactionIsolationLevel::tilUncommited, TTransactionIsolationLevel::tilRepeatableRead,
                           TTransactionIsolationLevel::tilSerializable}) {
    SCOPED_TRACE(IsolationLevelToText(level));
    db.IsolationLevel = level;
    db.StartTransaction();
    SQLULEN applied = 0;
    // Asks the connection itself for its level, since db.IsolationLevel would only give back the
    // value chosen above.
    ASSERT_TRUE(odbc::Succeeded(SQLGetConnectAttr(db.Hdbc(), SQL_ATTR_TXN_ISOLATION, &applied, 0, nullptr)));
    EXPECT_EQ(applied, SQLULEN(SQL_TXN_SERIALIZABLE));
    EXPECT_TRUE(db.InTransaction());
    // The level can be set only while no transaction is open, so each round has to end its own
    // before the next one chooses another level.
    db.Commit();
  }
}

TEST_F(SqliteSource, ReadsTablesFieldsIndexesAndForeignKeys) {
  db.Connect();
  db.Tables().Refresh();
  ASSERT_NE(db.Tables().Find("A_B"), nullptr);
  ASSERT_NE(db.Tables().Find("child"), nullptr);
  db.Views().Refresh();
  ASSERT_NE(db.Views().Find("v_child"), nullptr);

  TCoreTable* ab = db.Tables().Find("A_B");
  ab->Fields().Refresh();
  ASSERT_EQ(ab->Fields().Count(), 3);  // the columns of AXB do not leak in through "_"
  EXPECT_EQ(ab->Fields()[1]->Name, "name");
  EXPECT_TRUE(ab->Fields()[1]->NotNull);
  EXPECT_GE(ab->Fields()[2]->DefaultValue.size(), 300u) << "a long default is read whole";

  TCoreTable* child = db.Tables().Find("child");
  child->Indexes().Refresh();
  // The primary key is found by its flag because the name the driver gives its index is not fixed
  // by the CREATE statement.
  const TCoreIndex* primary = nullptr;
  for (int i = 0; i < child->Indexes().Count(); ++i)
    if (child->Indexes()[i]->Primary) primary = child->Indexes()[i];
  ASSERT_NE(primary, nullptr);
  ASSERT_EQ(primary->Parts.Count(), 1);
  EXPECT_EQ(primary->Parts[0]->FieldName, "cid");
  const TCoreIndex* label = child->Indexes().Find("child_label");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->Unique);

  // SQLite names no foreign key (FK_NAME is NULL): the key is read and named as MySQL would.
  child->ForeignKeys().Refresh();
  ASSERT_EQ(child->ForeignKeys().Count(), 1);
  EXPECT_EQ(child->ForeignKeys()[0]->Name, "child_ibfk_1");
  EXPECT_EQ(child->ForeignKeys()[0]->ForeignTableName, "A_B");
  EXPECT_EQ(child->ForeignKeys()[0]->DeleteAction, TForeignKeyAction::fkaCascade);
}

// SQLite's driver passes the declaration on as TYPE_NAME but misreads it; the declared type
// decides precision, scale, UNSIGNED and AUTOINCREMENT.
TEST_F(SqliteSource, DeclaredTypesKeepPrecisionScaleUnsignedAndAutoIncrement) {
  {
    // The block closes the scope of the raw connection before db connects, so the schema is
    // complete when it is first read.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec(
        "CREATE TABLE typed (id INTEGER PRIMARY KEY AUTOINCREMENT, price DECIMAL(5,2), total NUMERIC(10,2), "
        "whole DECIMAL(12), qty INTEGER UNSIGNED, big BIGINT UNSIGNED, huge unsigned big int, "
        "small smallint unsigned, d DOUBLE, label VARCHAR(50) DEFAULT 'AUTOINCREMENT', y YEAR, e ENUM, u)");
    c.Exec("CREATE TABLE \"plain key\" (\"the id\" INTEGER PRIMARY KEY /* AUTOINCREMENT */, n INT)");
    c.Exec("CREATE TABLE [quoted] ([my id] INTEGER PRIMARY KEY AUTOINCREMENT, n INT)");
  }
  using S = TSQLFieldType;
  // One entry per column of "typed", in the order of its declaration, because the loop pairs them
  // by index. Size is the length or the total digits and Precision the digits after the point:
  // DECIMAL(5,2) gives 5 and 2, DECIMAL(12) gives 12 and 0. The default text of "label" contains
  // AUTOINCREMENT and must not set the flag.
  struct Case {
    const char* name;
    S type;
    int64_t size, precision;
    bool isUnsigned, autoIncrement;
  } cases[] = {
      // SQLite's integers are 64-bit whatever the declaration says, unless it names a smaller type.
      {"id", S::sqlftBigint, 9, 0, false, true},       {"price", S::sqlftDecimal, 5, 2, false, false},
      {"total", S::sqlftNumeric, 10, 2, false, false}, {"whole", S::sqlftDecimal, 12, 0, false, false},
      {"qty", S::sqlftBigint, 9, 0, true, false},      {"big", S::sqlftBigint, 19, 0, true, false},
      {"huge", S::sqlftBigint, 0, 0, true, false},     {"small", S::sqlftSmallint, 5, 0, true, false},
      {"d", S::sqlftDouble, 0, 0, false, false},       {"label", S::sqlftVarchar, 50, 0, false, false},
      {"y", S::sqlftVarchar, 0, 0, false, false},  // a text of unknown length
      {"e", S::sqlftVarchar, 0, 0, false, false},      {"u", S::sqlftVarchar, 0, 0, false, false},
  };
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  TCoreTable* t = db.Tables().Find("typed");
  ASSERT_NE(t, nullptr);
  t->Fields().Refresh();
  // Has to stop the test on a mismatch: the loop below indexes cases by field number and would run
  // past its end if more fields were read.
  ASSERT_EQ(t->Fields().Count(), int(std::size(cases)));
  for (int i = 0; i < t->Fields().Count(); ++i) {
    const TCoreField* f = t->Fields()[i];
    const Case& c = cases[i];
    ASSERT_EQ(f->Name, c.name);
    EXPECT_EQ(f->FieldType, c.type) << c.name << " " << f->TypeName;
    EXPECT_EQ(f->Size, c.size) << c.name;
    EXPECT_EQ(f->Precision, c.precision) << c.name;
    EXPECT_EQ(f->Unsigned, c.isUnsigned) << c.name;
    EXPECT_EQ(f->AutoIncrement, c.autoIncrement) << c.name;
  }
  // A word in a comment or a string is no AUTOINCREMENT; quoted names are found.
  TCoreTable* plain = db.Tables().Find("plain key");
  ASSERT_NE(plain, nullptr);
  plain->Fields().Refresh();
  EXPECT_FALSE(plain->Fields()[0]->AutoIncrement);
  TCoreTable* quoted = db.Tables().Find("quoted");
  ASSERT_NE(quoted, nullptr);
  quoted->Fields().Refresh();
  EXPECT_TRUE(quoted->Fields()[0]->AutoIncrement);
  EXPECT_FALSE(quoted->Fields()[1]->AutoIncrement);

  // The tables' texts are read once and kept while the schema stays as it was: changed by
  // another connection, they are read again.
  {
    // db stays connected during these changes, so it is told nothing of them; only the schema
    // version it reads can show that its kept CREATE texts are out of date.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("DROP TABLE \"plain key\"");
    c.Exec("CREATE TABLE \"plain key\" (\"the id\" INTEGER PRIMARY KEY AUTOINCREMENT, n INT)");
    c.Exec("CREATE TABLE later (k INTEGER PRIMARY KEY AUTOINCREMENT)");
  }
  db.Tables().Refresh();
  // Three situations after the change: a table recreated with a different key, a table that did
  // not exist at the first reading, and one left as it was, whose text must survive the rereading.
  for (const char* name : {"plain key", "later", "quoted"}) {
    TCoreTable* table = db.Tables().Find(name);
    ASSERT_NE(table, nullptr) << name;
    table->Fields().Refresh();
    EXPECT_TRUE(table->Fields()[0]->AutoIncrement) << name;
  }
}

// After the first tables, the columns of all tables are read in one call; each table's
// fields must be those it has read alone, also where a name is a LIKE pattern of another
// ("A_B", "AXB"), and a schema that the one call fails on is read table by table.
TEST_F(SqliteSource, ColumnsOfAllTablesAtOnceAreThoseOfEachAlone) {
  // Table i takes the types from position i onwards, wrapping at 12. As a table has at most five
  // columns, it meets the AUTOINCREMENT entry at most once and so never gets two primary keys.
  const char* columnTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT",
                               "DECIMAL(5,2) NOT NULL DEFAULT 1.5",
                               "VARCHAR(20)",
                               "TEXT DEFAULT 'a''b'",
                               "BLOB",
                               "DATETIME",
                               "REAL NOT NULL",
                               "",
                               "BIGINT UNSIGNED",
                               "CHAR(3) DEFAULT 'abc'",
                               "DATE",
                               "NUMERIC(10,2)"};
  std::vector<std::string> tables;
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    // Makes 45 tables of one to five columns, every seventh with a blank and mixed case in its
    // name. Table 7 is "t7 Mixed_Case" with 7 % 5 + 1 = 3 columns: an empty type, BIGINT UNSIGNED
    // and CHAR(3). Column c0 exists in every table, which the view v_all relies on.
    for (int i = 0; i < 45; ++i) {
      std::string name = "t" + std::to_string(i) + (i % 7 == 0 ? " Mixed_Case" : "");
      std::string sql = "CREATE TABLE \"" + name + "\" (";
      for (int k = 0; k < 1 + i % 5; ++k)
        sql +=
            std::string(k ? ", " : "") + "c" + std::to_string(k) + " " + columnTypes[(i + k) % std::size(columnTypes)];
      c.Exec(sql + ")");
      tables.push_back(name);
    }
    c.Exec("CREATE VIEW v_all AS SELECT c0 FROM t1");
  }
  // The tables of the fixture last: they are read from what the one call gave.
  for (const char* name : {"A_B", "AXB", "child", "v_child", "v_all"}) tables.push_back(name);
  // Puts every compared property of the fields into one text, a line per field, so a single string
  // comparison covers their number, order and content and a failure prints both sides.
  auto describe = [](TCoreFields& fields) {
    std::string out;
    for (int i = 0; i < fields.Count(); ++i) {
      const TCoreField* f = fields[i];
      out += f->Name + "|" + std::to_string(int(f->FieldType)) + "|" + f->TypeName + "|" + std::to_string(f->Size) +
             "|" + std::to_string(f->Precision) + "|" + (f->NotNull ? "nn" : "") + "|" + f->Comment + "|" +
             f->DefaultValue + "|" + (f->Unsigned ? "u" : "") + (f->AutoIncrement ? "ai" : "") + "\n";
    }
    return out;
  };
  // The fields of `name`, or the error reading them gave.
  auto fieldsOf = [&](TODBCDatabase& on, const std::string& name) -> std::string {
    // An exception becomes part of the result, so a table that fails alone can be expected to fail
    // with the same message in the full run, and one failing view does not end the comparison of
    // the others.
    try {
      if (TCoreTable* t = on.Tables().Find(name)) {
        t->Fields().Refresh();
        return describe(t->Fields());
      }
      if (TCoreView* v = on.Views().Find(name)) {
        v->Fields().Refresh();
        return describe(v->Fields());
      }
      return "(not found)";
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  // Uses a new object for each name, so nothing kept from an earlier table can take part: this is
  // the reading for one table alone that the bulk result is measured against.
  auto alone = [&](const std::string& name) {
    TODBCDatabase single;
    single.SetName(dsn);
    EXPECT_TRUE(single.Connect());
    single.Tables().Refresh();
    single.Views().Refresh();
    return fieldsOf(single, name);
  };
  // An ASSERT in here leaves only the lambda, not the test that called it; the failure is still
  // recorded.
  auto compareAll = [&](TODBCDatabase& all, const char* what) {
    all.SetName(dsn);
    ASSERT_TRUE(all.Connect());
    all.Tables().Refresh();
    all.Views().Refresh();
    for (const std::string& name : tables) {
      const std::string expected = alone(name);
      // rfind with position 0 tests for a prefix. Without this check a table missing from both
      // readings would compare equal, "(not found)" with "(not found)", and pass.
      EXPECT_NE(expected.rfind("(not found)", 0), 0u) << name;
      EXPECT_EQ(fieldsOf(all, name), expected) << what << ": " << name;
    }
  };
  {
    TODBCDatabase all;
    compareAll(all, "whole schema");
    // A column added by another connection is seen at the next reading.
    {
      // The object "all" is still connected and already holds the columns of all tables. Its table
      // list is not refreshed before the next reading, so the new column can only show up if the
      // kept columns are dropped when the schema version changes.
      odbctest::Conn c(odbctest::SqliteConnStr(file));
      c.Exec("ALTER TABLE AXB ADD COLUMN added VARCHAR(7)");
    }
    const std::string after = fieldsOf(all, "AXB");
    EXPECT_NE(after.find("added|"), std::string::npos) << after;
    EXPECT_EQ(after, alone("AXB"));
  }
  // A view over a dropped table fails the call for all tables and its own reading.
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("CREATE TABLE gone (g INTEGER)");
    c.Exec("CREATE VIEW v_gone AS SELECT g FROM gone");
    // SQLite lets a table go although a view still selects from it; the view stays in the schema
    // and fails when its columns are asked for.
    c.Exec("DROP TABLE gone");
  }
  tables.push_back("v_gone");
  // Makes sure the view really fails by itself; otherwise the comparison below would not exercise
  // the table-by-table way.
  EXPECT_EQ(alone("v_gone").rfind("error: ", 0), 0u) << alone("v_gone");
  // A new object, so the schema with the broken view is read from the start and every other table
  // must still give the same fields as alone.
  TODBCDatabase all;
  compareAll(all, "a broken view");
}

TEST_F(SqliteSource, UnnamedForeignKeysAreToldApartAndNamed) {
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    // The UNIQUE pair is what makes (a, b) a valid target for the two-column key below.
    c.Exec("CREATE TABLE p (id INTEGER PRIMARY KEY, a INT, b INT, UNIQUE (a, b))");
    // The reference on x names no column, so it means the primary key of p and has to be reported
    // as p(id), just like the explicit one on w.
    c.Exec(
        "CREATE TABLE c (x INT REFERENCES p, y INT, z INT, w INT REFERENCES p(id) ON UPDATE CASCADE, "
        "FOREIGN KEY (y, z) REFERENCES p(a, b) ON DELETE SET NULL)");
  }
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  TCoreTable* c = db.Tables().Find("c");
  ASSERT_NE(c, nullptr);
  c->ForeignKeys().Refresh();
  // Three keys to the same table, one of them over two columns, one naming no column.
  std::vector<std::string> got;
  for (int i = 0; i < c->ForeignKeys().Count(); ++i) {
    const TCoreForeignKey* k = c->ForeignKeys()[i];
    // Builds texts such as "c_ibfk_1:w->p(id)": the name, a colon, then the columns on both sides.
    // The colon is where the checks below split them.
    got.push_back(k->Name + ":" + k->KeyColumns.CommaText() + "->" + k->ForeignTableName + "(" +
                  k->ForeignKeyColumns.CommaText() + ")");
  }
  // Sorts by the part from the colon on, because the order in which the driver reports the keys is
  // not fixed; w, x and y,z then stand at 0, 1 and 2 whatever their names are.
  std::sort(got.begin(), got.end(),
            [](const std::string& a, const std::string& b) { return a.substr(a.find(':')) < b.substr(b.find(':')); });
  ASSERT_EQ(got.size(), 3u) << JoinStrings(got, " ");
  EXPECT_EQ(got[0].substr(got[0].find(':')), ":w->p(id)");
  EXPECT_EQ(got[1].substr(got[1].find(':')), ":x->p(id)") << "the referenced table's primary key";
  EXPECT_EQ(got[2].substr(got[2].find(':')), ":y,z->p(a,b)");
  // The names are checked as a set: they must be distinct and numbered 1 to 3, but which key gets
  // which number is left open.
  std::vector<std::string> names;
  for (const std::string& g : got) names.push_back(g.substr(0, g.find(':')));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c_ibfk_1", "c_ibfk_2", "c_ibfk_3"}));
}

TEST_F(SqliteSource, SqliteBookkeepingTablesAreSystemObjects) {
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    // AUTOINCREMENT makes SQLite create sqlite_sequence, and ANALYZE below creates sqlite_stat1,
    // so both bookkeeping tables are present in the file.
    c.Exec("CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    c.Exec("INSERT INTO counted DEFAULT VALUES");
    c.Exec("ANALYZE");
  }
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  EXPECT_NE(db.Tables().Find("counted"), nullptr);
  EXPECT_EQ(db.Tables().Find("sqlite_sequence"), nullptr);
  EXPECT_EQ(db.Tables().Find("sqlite_stat1"), nullptr);
  // The switch acts when the list is next read, hence the second Refresh. The tables then appear
  // with System set, while ordinary ones keep it clear.
  db.ShowSystemObjects = true;
  db.Tables().Refresh();
  ASSERT_NE(db.Tables().Find("sqlite_sequence"), nullptr);
  EXPECT_TRUE(db.Tables().Find("sqlite_sequence")->System);
  EXPECT_FALSE(db.Tables().Find("counted")->System);
}

TEST_F(SqliteSource, QueriesAndExecuteOnly) {
  // No Connect comes before this: OpenQuery has to connect by itself. The dataset it returns
  // belongs to db, so it is not deleted here and is not used again after the next OpenQuery.
  TDataSet* q = db.OpenQuery("SELECT name FROM \"A_B\"", QueryOption::ForwardOnly);
  ASSERT_TRUE(q->Active());
  EXPECT_EQ(q->Fields(0).AsString(), "Größe");
  // No row has id 99, so the statement runs without changing the data. An execute-only statement
  // has no rows to read, and its dataset stays inactive.
  TDataSet* e = db.OpenQuery("UPDATE \"A_B\" SET name = 'y' WHERE id = 99", QueryOption::ExecuteOnly);
  EXPECT_FALSE(e->Active());
  // Unlike OpenQuery, this hands the caller a dataset of its own, not yet opened, which stays
  // usable while db runs other statements.
  auto own = db.CreateQuery("SELECT COUNT(*) FROM \"A_B\"", QueryOption::ForwardOnly);
  EXPECT_FALSE(own->Active());
  own->Open();
  EXPECT_EQ(own->Fields(0).AsInteger(), 1);
  db.StartTransaction();
  EXPECT_TRUE(db.InTransaction());
  db.OpenQuery("DELETE FROM \"A_B\"", QueryOption::ExecuteOnly);
  db.Rollback();
  EXPECT_FALSE(db.InTransaction());
  // Closing and opening runs the statement again; without that, the count of 1 would still be the
  // one read before the DELETE and would say nothing about the rollback.
  own->Close();
  own->Open();
  EXPECT_EQ(own->Fields(0).AsInteger(), 1);
}

TEST(ODBCMetaErrors, SayWhatFailed) {
  odbctest::IniDir();
  {
    TODBCDatabase db;
    db.SetName("NoSuchDsnAnywhere");
    try {
      db.Connect();
      FAIL();
    } catch (const EODBCError& e) {
      EXPECT_NE(std::string(e.what()).find("NoSuchDsnAnywhere"), std::string::npos) << e.what();
    }
  }
  {
    TODBCDatabase db;
    // The library name expected below is nowhere in this string, so the error has to pass on what
    // the driver manager reports and not just repeat the input.
    db.DriverConnectString = "Driver=Broken Driver;";
    try {
      db.Connect();
      FAIL();
    } catch (const EODBCError& e) {
      EXPECT_NE(std::string(e.what()).find("no-such-driver.so"), std::string::npos) << e.what();
    }
  }
}

// The driver manager takes data source names of at most 32 characters (a longer one, even one
// its ini holds, fails as a "DRIVER keyword syntax error"): a longer name is refused by its
// length, whether given as the name or in the connection string; 32 characters reach the
// driver manager.
TEST(ODBCMetaErrors, DataSourceNamesLongerThanOdbcTakesAreRefusedByTheirLength) {
  // The 33rd character takes two bytes in UTF-8, so the name is 34 bytes long; the expected
  // message says 33, which shows that characters are counted and not bytes.
  const std::string name32(32, 'n'), name33 = std::string(32, 'n') + "ø";
  // The long name is registered with a working driver, so its refusal can only come from the
  // length. The 32-character name is left unregistered on purpose: "not found" proves that the
  // lookup took place.
  odbctest::AddDsn(name33, {{"Driver", "SQLite3"}, {"Database", testenv::MakeTempDir("longdsn") + "/s.db"}});
  struct TCase {
    std::string Name, ConnectionString, Message;
  } cases[] = {
      {name32, "",
       "Cannot connect to ODBC data source " + name32 + ": [unixODBC][Driver Manager]Data source name not found"},
      {name33, "",
       "Cannot connect to ODBC data source " + name33 +
           ": the data source name has 33 characters; an ODBC data source name has at most 32"},
      {"", "DSN=" + name33 + ";",
       "Cannot connect to ODBC data source " + name33 +
           ": the data source name has 33 characters; an ODBC data source name has at most 32"},
  };
  for (const TCase& c : cases) {
    TODBCDatabase db;
    if (!c.Name.empty()) db.SetName(c.Name);
    db.DriverConnectString = c.ConnectionString;
    try {
      db.Connect();
      ADD_FAILURE() << c.Name << c.ConnectionString << " connected";
    } catch (const EODBCError& e) {
      // Only the beginning is compared, since the driver manager may add further text behind its
      // message.
      EXPECT_TRUE(StartsStr(c.Message, e.what())) << e.what();
    }
    EXPECT_FALSE(db.GetConnected());
  }
}

TEST(ODBCMetaServers, MariaDbIsMySqlKind) {
  TV_REQUIRE_SERVICE("mariadb");
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("DROP DATABASE IF EXISTS tv_meta");
  admin.Exec("CREATE DATABASE tv_meta CHARACTER SET utf8mb4");
  // The 400-character comment checks that long remarks are not cut, and UNSIGNED with
  // AUTO_INCREMENT gives the flags tested below.
  admin.Exec(
      "CREATE TABLE tv_meta.parent (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
      "n VARCHAR(20) COMMENT '" +
      std::string(400, 'c') + "')");
  // This key has a name of its own, which must be kept as it is; names of the form "_ibfk_1" are
  // made up only where the driver gives none.
  admin.Exec(
      "CREATE TABLE tv_meta.kid (k INT NOT NULL, p INT UNSIGNED, PRIMARY KEY (k), "
      "CONSTRAINT fk_parent FOREIGN KEY (p) REFERENCES tv_meta.parent(id) ON UPDATE CASCADE)");
  admin.Exec("DROP DATABASE IF EXISTS tv_meta_other");
  admin.Exec("CREATE DATABASE tv_meta_other");
  // Has the same table name as in tv_meta, so a listing not limited to the connected database
  // would show "parent" twice.
  admin.Exec("CREATE TABLE tv_meta_other.parent (x INT)");
  TODBCDatabase db;
  db.DriverConnectString = *odbctest::MariaDbConnStr("tv_meta");
  db.Connect();
  EXPECT_EQ(db.ServerKind, 5) << db.DatasourceDef().DBMSName;
  EXPECT_EQ(db.GetOpenQuoteChar(), '`');
  EXPECT_EQ(db.GetCatalogName(), "tv_meta");
  db.Tables().Refresh();
  // The driver lists every database's tables: the source holds the connected database's only.
  std::vector<std::string> names;
  for (int i = 0; i < db.Tables().Count(); ++i) names.push_back(db.Tables()[i]->Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kid", "parent"}));
  admin.Exec("DROP DATABASE tv_meta_other");
  TCoreTable* parent = db.Tables().Find("parent");
  ASSERT_NE(parent, nullptr);
  parent->Fields().Refresh();
  ASSERT_EQ(parent->Fields().Count(), 2);
  EXPECT_EQ(parent->Fields()[0]->FieldType, TSQLFieldType::sqlftInteger);
  EXPECT_EQ(parent->Fields()[1]->FieldType, TSQLFieldType::sqlftVarchar);
  EXPECT_EQ(parent->Fields()[1]->Size, 20);
  EXPECT_EQ(parent->Fields()[1]->Comment.size(), 400u) << "a long comment is read whole";
  parent->Indexes().Refresh();
  ASSERT_EQ(parent->Indexes().Count(), 1);
  EXPECT_TRUE(parent->Indexes()[0]->Primary);
  // The driver's type list flags every integer type auto-unique: only the server's own
  // column extras tell the auto-increment column.
  EXPECT_TRUE(parent->Fields()[0]->AutoIncrement);
  EXPECT_TRUE(parent->Fields()[0]->Unsigned);
  TCoreTable* kid = db.Tables().Find("kid");
  ASSERT_NE(kid, nullptr);
  kid->Fields().Refresh();
  ASSERT_EQ(kid->Fields().Count(), 2);
  EXPECT_FALSE(kid->Fields()[0]->AutoIncrement);
  EXPECT_FALSE(kid->Fields()[1]->AutoIncrement);
  kid->ForeignKeys().Refresh();
  ASSERT_EQ(kid->ForeignKeys().Count(), 1);
  EXPECT_EQ(kid->ForeignKeys()[0]->Name, "fk_parent");
  EXPECT_EQ(kid->ForeignKeys()[0]->ForeignTableCatalog, "");  // the current database
  EXPECT_EQ(kid->ForeignKeys()[0]->UpdateAction, TForeignKeyAction::fkaCascade);
}

TEST(ODBCMetaServers, PostgresSchemasSequencesAndWrongPassword) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn admin(*odbctest::PostgresConnStr());
  // Both tables go in one statement, as the parent alone could not be dropped while the other
  // still refers to it.
  admin.Exec("DROP TABLE IF EXISTS meta_kid, meta_parent");
  admin.Exec("CREATE TABLE meta_parent (id SERIAL PRIMARY KEY, n VARCHAR(20))");
  admin.Exec("CREATE TABLE meta_kid (k INT PRIMARY KEY, p INT REFERENCES meta_parent(id) ON DELETE SET NULL)");
  auto pg = *odbctest::Postgres();
  TODBCDatabase db;
  // The user and password are left out here and set as properties, so this also checks that they
  // are added to a complete driver string.
  db.DriverConnectString =
      "Driver=PostgreSQL Unicode;Servername=" + pg.Host + ";Port=" + pg.Port + ";Database=" + pg.Database + ";";
  db.Login = pg.User;
  db.Password = pg.Password;
  db.Connect();
  EXPECT_EQ(db.ServerKind, 6) << db.DatasourceDef().DBMSName;
  db.Tables().Refresh();
  TCoreTable* parent = db.Tables().Find("meta_parent", "public");
  ASSERT_NE(parent, nullptr);
  parent->Fields().Refresh();
  ASSERT_EQ(parent->Fields().Count(), 2);
  // PostgreSQL stores SERIAL as an integer whose default draws from a sequence, which is why a
  // failure prints the default value.
  EXPECT_TRUE(parent->Fields()[0]->AutoIncrement) << parent->Fields()[0]->DefaultValue;
  TCoreTable* kid = db.Tables().Find("meta_kid", "public");
  ASSERT_NE(kid, nullptr);
  kid->ForeignKeys().Refresh();
  ASSERT_EQ(kid->ForeignKeys().Count(), 1);
  EXPECT_EQ(kid->ForeignKeys()[0]->DeleteAction, TForeignKeyAction::fkaSetNull);

  // Differs from the working connection in the password alone, so the server is reached and does
  // the refusing. The error must pass on its reason, but the password from the connection string
  // must not appear in it.
  TODBCDatabase bad;
  bad.DriverConnectString = db.DriverConnectString;
  bad.Login = pg.User;
  bad.Password = "definitely-wrong-secret";
  try {
    bad.Connect();
    FAIL();
  } catch (const EODBCError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("password"), std::string::npos) << m;
    EXPECT_EQ(m.find("definitely-wrong-secret"), std::string::npos) << m;
  }
}

TEST(ODBCMetaServers, MdbToolsDriverOnNorthwind) {
  TV_REQUIRE_SHARED_DATA();
  TODBCDatabase db;
  db.DriverConnectString = "Driver=MDBTools;DBQ=" + testenv::SharedFile("access/nwind.mdb") + ";";
  odbctest::IniDir();
  db.Connect();
  EXPECT_EQ(db.ServerKind, 2) << db.DatasourceDef().DBMSName;
  // The driver itself reports a double quote, as checked below, yet the bracket is used: for this
  // server kind the quote character does not follow the driver's answer.
  EXPECT_EQ(db.GetOpenQuoteChar(), '[');
  // The driver answers the quote character without a terminator: one character, no more.
  EXPECT_EQ(db.DatasourceDef().QuoteChar1, '"');
  EXPECT_EQ(db.DatasourceDef().QuoteChar2, '\0');
}

}  // namespace
