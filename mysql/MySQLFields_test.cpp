/*
 * Checks that a MySQL column keeps its meaning on the way from the catalogue's text into the model
 * and back out as SQL. The first tests need no server: Model takes an assumed server version,
 * turns a hand-made SHOW FULL COLUMNS row into a column through ReadFieldRow, and the expected
 * CREATE or ALTER text is compared literally. The server tests create a scratch database, let the
 * server parse the generated definitions, read the columns back and compare them with the source.
 * They skip or fail when the service is absent, and each uses a database name of its own.
 */
#include "MySQLFields.h"

#include <gtest/gtest.h>

#include "MySQLExtractByVer.h"
#include "MySQLTables.h"
#include "TestEnv.h"
#include "TextUtils.h"
#include "uTokenizer.h"

namespace {

// One catalogue row with named text columns (nullptr: NULL).
struct Row : TDataSet {
  // Null and empty stay apart here, and the expected texts depend on it: on a nullable VARCHAR a
  // nullptr default ends as DEFAULT NULL, while "" ends as DEFAULT ''.
  Row(std::initializer_list<std::pair<const char*, const char*>> cols) {
    for (const auto& [n, v] : cols) {
      TFieldDef d;
      d.Name = n;
      TField& f = AddField(d);
      if (v)
        f.SetValue(Variant(std::string(v)));
      else
        f.SetNull();
    }
  }
  // The row is open and current from the start, and Eof stays false, so it suits a reader that
  // takes one row, as ReadFieldRow does. A loop that runs until Eof would not end.
  void Open() override {}
  void Close() override {}
  bool Active() const override { return true; }
  void First() override {}
  void Next() override {}
  bool Eof() const override { return false; }
};

// A table of a database that answers for the given server version.
struct Model {
  // No connection is made: the assumed version alone decides which syntax the columns write.
  // Refreshing is on while the table is added and named, as in a read from the server, and must go
  // off again so that later edits count as edits.
  explicit Model(const char* version) {
    Db.AssumeServerVersion(version);
    Db.MyTables().Refreshing = true;
    Table = Db.MyTables().Add();
    Table->SetName("t");
    Db.MyTables().Refreshing = false;
  }
  // A column read from a SHOW FULL COLUMNS row.
  TMyField* Read(const char* name, const char* type, const char* null = "YES", const char* key = "",
                 const char* extra = "", const char* def = nullptr, const char* collation = nullptr,
                 const char* comment = "") {
    TMyFields& fields = Table->MyFields();
    // Add and SetName have to run under Refreshing as well as the row itself. A column added
    // outside it counts as new, and its GetAlterSQL gives ADD COLUMN instead of MODIFY or CHANGE.
    fields.Refreshing = true;
    TMyField* f = fields.Add();
    f->SetName(name);
    Row row{{"Field", name}, {"Type", type},   {"Collation", collation}, {"Null", null},
            {"Key", key},    {"Default", def}, {"Extra", extra},         {"Comment", comment}};
    fields.ReadFieldRow(*f, row);
    fields.Refreshing = false;
    return f;
  }
  TMyDatabase Db;
  // Points into the collection held by Db, so it is not deleted here and is usable only as long as
  // Db lives.
  TMyTable* Table;
};

}  // namespace

TEST(MySQLFieldTypes, Recognition) {
  // Several names begin with or contain another (datetime and date, timestamp and time, varbinary
  // and binary), so a loose match would pick the wrong type. Case and whatever follows in
  // parentheses do not matter, and tinyint(1) stays TINYINT rather than BOOLEAN. Words outside the
  // closed list, such as real, give myftUnknown.
  const std::pair<const char*, TMyFieldType> cases[] = {
      {"int(11)", TMyFieldType::myftInteger},
      {"INTEGER", TMyFieldType::myftInteger},
      {"tinyint(1)", TMyFieldType::myftTinyInt},
      {"datetime", TMyFieldType::myftDateTime},
      {"date", TMyFieldType::myftDate},
      {"timestamp(6)", TMyFieldType::myftTimestamp},
      {"time", TMyFieldType::myftTime},
      {"numeric(5,2)", TMyFieldType::myftDecimal},
      {"varbinary(4)", TMyFieldType::myftVarBinary},
      {"binary(4)", TMyFieldType::myftBinary},
      {"boolean", TMyFieldType::myftBoolean},
      {"set('a')", TMyFieldType::myftSet},
      {"real", TMyFieldType::myftUnknown},
      {"serial", TMyFieldType::myftUnknown},
  };
  for (const auto& [text, type] : cases) EXPECT_EQ(StrToMyFieldType(text), type) << text;
}

TEST(MySQLFieldTypes, DimensionValuesAndSupport) {
  // Left unset on purpose of the calls below: ParseMyTypeDimension has to write all three results
  // each time. After the enum has set p to true, "date" must bring it back to false.
  int s, d;
  bool p;
  ParseMyTypeDimension("decimal(10,2) unsigned", s, d, p);
  EXPECT_EQ(std::make_tuple(s, d, p), std::make_tuple(10, 2, true));
  // The parenthesis flag tells only that one is there. An enum has it but holds values, not
  // numbers, so size and decimals are 0.
  ParseMyTypeDimension("enum('a','b')", s, d, p);
  EXPECT_EQ(std::make_tuple(s, d, p), std::make_tuple(0, 0, true));
  ParseMyTypeDimension("date", s, d, p);
  EXPECT_EQ(std::make_tuple(s, d, p), std::make_tuple(0, 0, false));
  EXPECT_EQ(ExtractMyTypeValues("enum('a','b')"), "('a','b')");
  EXPECT_EQ(ExtractMyTypeValues("varchar(3)"), "");
  // The bytes are read with the highest first: 0x01, 0x00 is 1 * 256 + 0 = 256. The explicit
  // length 2 is needed, since a plain C string would end at the zero byte.
  EXPECT_EQ(MyBitValueToInt(std::string("\x01\x00", 2)), 256);
  EXPECT_EQ(FormatMyFieldType(nullptr, TMyFieldType::myftDecimal, 10, 2, ""), "DECIMAL(10,2)");
  // The formatter adds the parentheses around bare values, and drops a size that the type does not
  // take: TEXT with size 10 is still TEXT.
  EXPECT_EQ(FormatMyFieldType(nullptr, TMyFieldType::myftEnum, 0, 0, "'x','y'"), "ENUM('x','y')");
  EXPECT_EQ(FormatMyFieldType(nullptr, TMyFieldType::myftText, 10, 0, ""), "TEXT");
  // Versions are numbers of the form major * 10000 + minor * 100 + patch, so these two lines stand
  // on either side of 5.0.3, where BIT starts to be supported.
  EXPECT_FALSE(MyFieldTypeSupported(TMyFieldType::myftBit, 50002));
  EXPECT_TRUE(MyFieldTypeSupported(TMyFieldType::myftBit, 50003));
  EXPECT_FALSE(MyFieldTypeSupported(TMyFieldType::myftVarBinary, 40101));
  TMyDatabase old;
  old.AssumeServerVersion("5.0.2");
  EXPECT_FALSE(MyFieldTypeHasSize(TMyFieldType::myftBit, &old));
  // Without a database no version limit applies to these type functions. A TMyField without a
  // database is stricter: it refuses UNSIGNED on FLOAT, as a later test shows.
  EXPECT_TRUE(MyFieldTypeHasSize(TMyFieldType::myftBit, nullptr));
  EXPECT_TRUE(MyFieldTypeAllowsUnsigned(TMyFieldType::myftDouble, nullptr));
  old.AssumeServerVersion("4.0.1");
  EXPECT_FALSE(MyFieldTypeAllowsUnsigned(TMyFieldType::myftDouble, &old));
}

TEST(MySQLFields, TypeTextsReadAndWriteBack) {
  struct Case {
    const char* Type;
    const char* Null;
    const char* Default;
    const char* Collation;
    const char* Text;
  };
  // Each row pins a rule of the default: a nullable column without one writes DEFAULT NULL, but
  // TEXT writes none; current_timestamp stays unquoted as an expression; b'101' becomes the number
  // 4 + 1 = 5. In a quoted default both the quote and the backslash are doubled, so O'Re\il
  // becomes 'O''Re\\il'.
  const Case cases[] = {
      {"int(11) unsigned zerofill", "YES", nullptr, nullptr, "`c` INTEGER(11) UNSIGNED ZEROFILL DEFAULT NULL"},
      {"decimal(10,2)", "NO", "0.00", nullptr, "`c` DECIMAL(10,2) NOT NULL DEFAULT '0.00'"},
      {"double", "YES", nullptr, nullptr, "`c` DOUBLE DEFAULT NULL"},
      {"float(7,3) unsigned", "NO", nullptr, nullptr, "`c` FLOAT(7,3) UNSIGNED NOT NULL"},
      {"enum('a','b,c','it''s')", "YES", "a", "utf8mb4_general_ci", "`c` ENUM('a','b,c','it''s') DEFAULT 'a'"},
      {"set('x','y')", "NO", "", nullptr, "`c` SET('x','y') NOT NULL"},
      {"varchar(20)", "YES", "", "latin1_bin", "`c` VARCHAR(20) COLLATE latin1_bin DEFAULT ''"},
      {"char(0)", "NO", nullptr, nullptr, "`c` CHAR(0) NOT NULL"},
      {"text", "YES", nullptr, "utf8mb4_unicode_ci", "`c` TEXT COLLATE utf8mb4_unicode_ci"},
      {"longblob", "NO", nullptr, nullptr, "`c` LONGBLOB NOT NULL"},
      {"timestamp", "NO", "current_timestamp()", nullptr, "`c` TIMESTAMP NOT NULL DEFAULT current_timestamp()"},
      {"datetime", "YES", "2000-01-01 00:00:00", nullptr, "`c` DATETIME DEFAULT '2000-01-01 00:00:00'"},
      {"datetime(3)", "NO", "current_timestamp(3)", nullptr, "`c` DATETIME(3) NOT NULL DEFAULT current_timestamp(3)"},
      {"time(6)", "YES", nullptr, nullptr, "`c` TIME(6) DEFAULT NULL"},
      {"bit(8)", "YES", "b'101'", nullptr, "`c` BIT(8) DEFAULT 5"},
      {"varchar(5)", "YES", "O'Re\\il", nullptr, "`c` VARCHAR(5) DEFAULT 'O''Re\\\\il'"},
      {"year(4)", "YES", nullptr, nullptr, "`c` YEAR(4) DEFAULT NULL"},
      {"varbinary(16)", "YES", nullptr, nullptr, "`c` VARBINARY(16) DEFAULT NULL"},
  };
  for (const Case& c : cases) {
    // A fresh model for each case keeps the columns, which are all named c, from meeting in one
    // table.
    Model m("10.11.6-MariaDB");
    TMyField* f = m.Read("c", c.Type, c.Null, "", "", c.Default, c.Collation);
    EXPECT_EQ(f->GetCreateSQL(), c.Text) << c.Type;
    // The native type is the server's text kept as it came, whereas GetCreateSQL builds its text
    // anew from the parsed parts: int(11) here, INTEGER(11) there.
    EXPECT_EQ(f->GetNativeType(), c.Type);
    EXPECT_FALSE(f->GetModified()) << "a read leaves no change: " << c.Type;
  }
}

TEST(MySQLFields, FlagsKeysAndComments) {
  Model m("10.11.6");
  TMyField* id = m.Read("id", "bigint(20)", "NO", "PRI", "auto_increment", nullptr, nullptr, "the key's");
  EXPECT_TRUE(id->Flags().Has(TMyFieldFlag::myffAutoIncrement));
  // The order of the clauses is fixed: nullability, AUTO_INCREMENT, key, comment. A NOT NULL
  // column without a default writes no DEFAULT at all.
  EXPECT_EQ(id->GetCreateSQL(), "`id` BIGINT(20) NOT NULL AUTO_INCREMENT PRIMARY KEY COMMENT 'the key''s'");
  TMyField* u = m.Read("u", "varchar(10)", "YES", "UNI");
  EXPECT_EQ(u->GetCreateSQL(), "`u` VARCHAR(10) DEFAULT NULL UNIQUE");
  TMyField* e = m.Read("e", "enum('a','b')");
  EXPECT_EQ(e->Values(), "('a','b')");
  // Values keeps the parentheses and quotes and can go back into SQL. GetPureValues is for reading
  // only: it joins with bare commas, so the two values 'a,b' and 'it''s' give a,b,it's, which
  // looks like three.
  EXPECT_EQ(e->GetPureValues(), "a,b");
  EXPECT_EQ(e->Size(), 0);
  TMyField* q = m.Read("q", "set('a,b','it''s')");
  EXPECT_EQ(q->GetPureValues(), "a,b,it's");

  Model v40("4.0.20");
  TMyField* b = v40.Read("b", "varchar(20) binary", "YES", "", "", nullptr, "latin1_bin", "c");
  // The collation and comment were in the row but are held back for this version, while BINARY is
  // written. For 5.0 below it is the other way round for BINARY: the flag is read, yet the text
  // leaves it out.
  EXPECT_EQ(b->GetCreateSQL(), "`b` VARCHAR(20) BINARY DEFAULT NULL") << "no COLLATE, COMMENT before 4.1";
  TMyField* d = v40.Read("d", "double", "NO");
  // With returns a changed copy and leaves the column alone, so its result has to go through
  // SetFlags.
  d->SetFlags(d->Flags().With(TMyFieldFlag::myffAutoIncrement));
  EXPECT_EQ(d->GetCreateSQL(), "`d` DOUBLE NOT NULL AUTO_INCREMENT");
  Model v50("5.0.45");
  TMyField* b5 = v50.Read("b", "varchar(20) binary");
  EXPECT_TRUE(b5->Flags().Has(TMyFieldFlag::myffBinary));
  EXPECT_EQ(b5->GetCreateSQL(), "`b` VARCHAR(20) DEFAULT NULL");
  Model v401("4.0.1");
  TMyField* d2 = v401.Read("d", "double", "NO");
  d2->SetFlags(d2->Flags().With(TMyFieldFlag::myffAutoIncrement));
  // The same flag on the same type as for 4.0.20 above, but at 4.0.1 AUTO_INCREMENT on DOUBLE does
  // not reach the text.
  EXPECT_EQ(d2->GetCreateSQL(), "`d` DOUBLE NOT NULL");

  TMyField loose;
  loose.SetFieldType(TMyFieldType::myftFloat);
  loose.SetName("f");
  loose.UseDimension = true;
  // A column outside any table has no database to ask, so its name is written without quotes.
  // UseDimension with a size of 0 gives no parentheses on FLOAT.
  EXPECT_EQ(loose.GetCreateSQL(), "f FLOAT DEFAULT NULL");
  EXPECT_FALSE(loose.IsFlagAllowed(TMyFieldFlag::myffUnsigned)) << "no database: no UNSIGNED on FLOAT";
}

TEST(MySQLFields, AlterStatements) {
  Model m("10.11.6");
  m.Read("a", "int(11)");
  m.Read("b", "int(11)");
  TMyFields& fields = m.Table->MyFields();
  // Inserted with Refreshing off, so the column is new and gets ADD COLUMN. Its place in the
  // collection becomes the position clause: index 0 gives FIRST.
  TMyField* first = static_cast<TMyField*>(fields.Insert(0));
  first->SetName("z");
  first->SetFieldType(TMyFieldType::myftInteger);
  EXPECT_EQ(first->GetAlterSQL(), "ALTER TABLE `t` ADD COLUMN `z` INTEGER DEFAULT NULL FIRST;");
  // The order is now z, a, b, so index 2 lies between a and b and gives AFTER `a`. No type is set,
  // which leaves the initial TINYINT.
  TMyField* mid = static_cast<TMyField*>(fields.Insert(2));
  mid->SetName("m");
  EXPECT_EQ(mid->GetAlterSQL(), "ALTER TABLE `t` ADD COLUMN `m` TINYINT DEFAULT NULL AFTER `a`;");
  // A new column at the end needs no position clause, since the server appends by itself.
  TMyField* last = fields.Add();
  last->SetName("l");
  EXPECT_EQ(last->GetAlterSQL(), "ALTER TABLE `t` ADD COLUMN `l` TINYINT DEFAULT NULL;");
  TMyField* b = fields.FindByName("b");
  // The column remembers the name it was read with, as CHANGE COLUMN needs the old and the new
  // one. Where the name is unchanged, as for a below, the statement is MODIFY COLUMN. GetAlterSQL
  // only builds text, so nothing is applied in between.
  b->SetName("b 2");
  b->SetFlags(b->Flags().With(TMyFieldFlag::myffNotNull));
  EXPECT_EQ(b->GetAlterSQL(), "ALTER TABLE `t` CHANGE COLUMN `b` `b 2` INTEGER(11) NOT NULL;");
  TMyField* a = fields.FindByName("a");
  a->SetComment("x");
  EXPECT_EQ(a->GetAlterSQL(), "ALTER TABLE `t` MODIFY COLUMN `a` INTEGER(11) DEFAULT NULL COMMENT 'x';");
}

// ---------------------------------------------------------------------------------------
// Against the test server

TEST(MySQLFieldsServer, ColumnsReadFromTheServerRecreateAnEqualTable) {
  auto m = testenv::MariaDb();
  if (!m) {
    // A run that demands its services fails here, so that a missing server cannot pass for a
    // success; otherwise the test is skipped.
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  const std::string dbName = "tv_mycat_fields";
  TMyDatabase db;
  db.SetHost(m->Host);
  db.SetPort(std::to_string(m->Port));
  db.SetLogin(m->User);
  db.SetPassword(m->Password);
  // The first connection names no database, because the scratch one does not exist yet. It is
  // created, then the name is set and a second connection opens it.
  ASSERT_TRUE(db.Connect());
  // Also clears what an earlier run left behind when an ASSERT ended it before the DROP at its
  // end.
  db.ExecSQL("DROP DATABASE IF EXISTS `" + dbName + "`");
  db.ExecSQL("CREATE DATABASE `" + dbName + "` CHARACTER SET utf8mb4");
  db.Disconnect();
  db.SetName(dbName);
  ASSERT_TRUE(db.Connect());
  // The table's name is src `x` select, with each inner backquote doubled in SQL. The default of v
  // passes through two levels of escaping, C++ and SQL, and ends as q\z.
  db.ExecSQL(
      "CREATE TABLE `src ``x`` select` (\n"
      " id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY COMMENT 'key ''c''',\n"
      " z SMALLINT(5) UNSIGNED ZEROFILL, d DECIMAL(12,4) NOT NULL DEFAULT 1.5, f DOUBLE,\n"
      " e ENUM('a','b,c','it''s') DEFAULT 'b,c', s SET('x','y') NOT NULL DEFAULT '',\n"
      " v VARCHAR(30) COLLATE latin1_bin DEFAULT 'q\\\\z', c CHAR(3) NOT NULL DEFAULT '',\n"
      " t TEXT COLLATE utf8mb4_unicode_ci, b BLOB, ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
      " dt DATETIME DEFAULT '2000-01-01 00:00:00', dn DATETIME(3) DEFAULT CURRENT_TIMESTAMP(3), tm TIME(6), bt BIT(8) "
      "DEFAULT b'101', y YEAR, vb VARBINARY(8),\n"
      " `select` INT UNIQUE)");
  TMyTables& tables = db.MyTables();
  tables.Refresh();
  TMyTable* src = tables.FindByName("src `x` select");
  ASSERT_NE(src, nullptr);
  TMyFields& fields = src->MyFields();
  ASSERT_EQ(fields.Count(), 18);
  EXPECT_EQ(fields.GetItem(0)->Name(), "id");
  EXPECT_EQ(fields.GetItem(0)->GetComment(), "key 'c'");
  EXPECT_EQ(fields.FindByName("e")->DefaultValue(), "b,c");
  EXPECT_EQ(fields.FindByName("v")->DefaultValue(), "q\\z");
  // The empty default of this NOT NULL column arrives as two quote characters, which keeps it
  // apart from an empty text, while the default of v arrives without its quotes.
  EXPECT_EQ(fields.FindByName("c")->DefaultValue(), "''");
  EXPECT_EQ(fields.FindByName("bt")->DefaultValue(), "5");
  EXPECT_EQ(fields.FindByName("v")->Collation(), "latin1_bin");

  // The column texts build a second table with the same columns.
  std::vector<std::string> defs;
  for (int i = 0; i < fields.Count(); ++i) {
    std::string d = fields.GetItem(i)->GetCreateSQL();
    defs.push_back(d);
  }
  // Keys are part of the column texts (PRIMARY KEY, UNIQUE), so the joined definitions suffice.
  // Without the key the server would reject the AUTO_INCREMENT column.
  db.ExecSQL("CREATE TABLE copy (" + JoinStrings(defs, ", ") + ")");
  // src and fields were taken before this refresh and are used again after it, so a refresh has to
  // keep the objects of tables that still exist.
  tables.Refresh();
  TMyTable* copy = tables.FindByName("copy");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->MyFields().Count(), fields.Count());
  for (int i = 0; i < fields.Count(); ++i) {
    EXPECT_EQ(copy->MyFields().GetItem(i)->GetCreateSQL(), fields.GetItem(i)->GetCreateSQL());
    // The native type is compared too, since a detail that GetCreateSQL drops would be missing
    // from both texts and go unnoticed.
    EXPECT_EQ(copy->MyFields().GetItem(i)->GetNativeType(), fields.GetItem(i)->GetNativeType());
  }

  // One column refreshed alone; a missing one raises.
  TMyField* v = src->MyFields().FindByName("v");
  v->Refresh();
  EXPECT_EQ(v->Size(), 30);
  TMyField* ghost = src->MyFields().Add();
  // The column exists only in the model, so its refresh finds nothing to read. The '_' in the name
  // stands for any one character in a LIKE pattern unless it is escaped.
  ghost->SetName("g_ost");
  EXPECT_THROW(ghost->Refresh(), EMySQLMetaRefreshFail);

  // A pending column change goes to the server.
  TMyField* added = src->MyFields().FindByName("g_ost");
  added->SetFieldType(TMyFieldType::myftVarChar);
  added->SetSize(12);
  added->ApplyChanges();
  // Reads the columns again so that the native type checked below is the server's own answer.
  src->MyFields().Refresh();
  ASSERT_NE(src->MyFields().FindByName("g_ost"), nullptr);
  EXPECT_EQ(src->MyFields().FindByName("g_ost")->GetNativeType(), "varchar(12)");
  // A name with a path separator and a database with quoting off still read their columns.
  db.ExecSQL("CREATE TABLE `a/b` (x INT)");
  // With quoting off, a name such as a/b still needs its quotes, or the statement that reads its
  // columns would not parse. Quoting is turned on again afterwards.
  db.UseQuotes = false;
  tables.Refresh();
  ASSERT_NE(tables.FindByName("a/b"), nullptr);
  EXPECT_EQ(tables.FindByName("a/b")->MyFields().Count(), 1);
  db.UseQuotes = true;
  db.ExecSQL("DROP DATABASE `" + dbName + "`");
}

namespace {

// The test server's database of that name, made anew and connected.
bool ConnectFreshDatabase(TMyDatabase& db, const testenv::MariaDbSettings& m, const std::string& name) {
  db.SetHost(m.Host);
  db.SetPort(std::to_string(m.Port));
  db.SetLogin(m.User);
  db.SetPassword(m.Password);
  // Nothing is dropped unless this connection succeeds. After it, any existing database of the
  // given name is lost, so callers pass scratch names only.
  if (!db.Connect()) return false;
  db.ExecSQL("DROP DATABASE IF EXISTS `" + name + "`");
  db.ExecSQL("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4");
  db.Disconnect();
  db.SetName(name);
  return db.Connect();
}

}  // namespace

// The database script's column text (for the server's version) makes a table on the server,
// and the catalogue's own text of each column read back from it is the same text: one column
// definition for every route, fractions of a second, ON UPDATE, zero-length strings, collations
// and comments included.
TEST(MySQLFieldsServer, TheScriptAndTheCatalogueWriteOneColumnText) {
  auto m = testenv::MariaDb();
  if (!m) {
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  const std::string dbName = "tv_mycat_coltext";
  TMyDatabase db;
  ASSERT_TRUE(ConnectFreshDatabase(db, *m, dbName));
  const int32_t v = db.ServerVersion();

  using T = TMyFieldType;
  using F = TMyFieldFlag;
  struct Case {
    const char* Name;
    T Type;
    // Size is the length, the digits of a DECIMAL or, for time types, the digits of a second's
    // fraction; Precision is the number of decimals, so 10 and 2 give DECIMAL(10,2).
    int Size, Precision;
    TMyFieldFlags Flags;
    const char* Default;
    const char* Collation;
    const char* OnUpdate;
    const char* Comment;
  };
  const Case cases[] = {
      {"dt", T::myftDateTime, 6, 0, {F::myffNotNull}, "CURRENT_TIMESTAMP(6)", "", "CURRENT_TIMESTAMP(6)", ""},
      {"ts", T::myftTimestamp, 3, 0, {}, "", "", "", "fraction"},
      {"tm", T::myftTime, 3, 0, {}, "12:00:00.125", "", "", ""},
      {"empty_v", T::myftVarChar, 0, 0, {}, "", "utf8mb4_general_ci", "", ""},
      {"empty_c", T::myftChar, 0, 0, {F::myffNotNull}, "", "utf8mb4_general_ci", "", ""},
      {"amount", T::myftDecimal, 10, 2, {F::myffUnsigned}, "1.50", "", "", "it's"},
      {"word", T::myftVarChar, 12, 0, {}, "O'Re\\il", "utf8mb4_bin", "", ""},
      {"note", T::myftText, 0, 0, {}, "", "latin1_bin", "", ""},
      {"bits", T::myftBit, 5, 0, {}, "5", "", "", ""},
      {"n", T::myftInteger, 11, 0, {F::myffNotNull}, "7", "", "", ""},
  };
  TMyDatabase script;
  // This second model is never connected. It takes the server's version as text, so that it writes
  // for the same server that will run the script.
  script.AssumeServerVersion(db.ServerVersionText());
  script.UseQuotes = true;
  TMyTable* table = script.MyTables().Add();
  table->SetName("coltext");
  for (const Case& c : cases) {
    TMyField* f = table->MyFields().Add();
    f->SetName(c.Name);
    f->SetFieldType(c.Type);
    f->SetSize(c.Size);
    f->SetPrecision(c.Precision);
    // Set on every column, TEXT too, which writes no size anyway. For VARCHAR and CHAR a size of 0
    // is a real length, which the two empty columns test.
    f->UseDimension = true;
    f->SetFlags(c.Flags);
    f->SetDefaultValue(c.Default);
    f->SetCollation(c.Collation);
    f->OnUpdate = c.OnUpdate;
    f->SetComment(c.Comment);
  }
  const std::string create = MyTableCreateSQL(*table, v);
  db.ExecSQL(create);
  db.MyTables().Refresh();
  TMyTable* read = db.MyTables().FindByName("coltext");
  ASSERT_NE(read, nullptr);
  // The loop below pairs columns by position, so a different count has to stop the test first.
  ASSERT_EQ(read->MyFields().Count(), int(std::size(cases)));
  // Both sides are put in upper case because the server may spell a function its own way, such as
  // current_timestamp(6) for CURRENT_TIMESTAMP(6). Differences in case alone are therefore not
  // reported.
  for (int i = 0; i < read->MyFields().Count(); ++i)
    EXPECT_EQ(UpperCase(read->MyFields().GetItem(i)->GetCreateSQL()),
              UpperCase(MyColumnDefinition(*table->MyFields().GetItem(i), v)))
        << create;
  db.ExecSQL("DROP DATABASE `" + dbName + "`");
}

// MySQL's words are one table for every route: the names the script writes bare where it
// quotes only what needs it, and the keywords of the tokenizer that reads the server's
// definitions. The words of today's servers (RANK, WINDOW, LATERAL, OVER, RECURSIVE) are
// quoted, so that the server takes the table; an older server's word (BDB) is quoted too,
// which every server takes; another name stays bare.
TEST(MySQLFieldsServer, ReservedWordsAreOneTableForTheScriptAndTheTokenizer) {
  auto m = testenv::MariaDb();
  if (!m) {
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  struct Case {
    const char* Name;
    // Quoted and Keyword are separate because they can differ: abs is quoted in the script, yet
    // the tokenizer does not take it for a keyword.
    bool Quoted, Keyword;
  };
  const Case cases[] = {{"rank", true, true},   {"Window", true, true},    {"LATERAL", true, true},
                        {"over", true, true},   {"recursive", true, true}, {"bdb", true, true},
                        {"select", true, true}, {"abs", true, false},      {"customer", false, false}};
  TMyDatabase db;
  ASSERT_TRUE(ConnectFreshDatabase(db, *m, "tv_mycat_words"));
  const int32_t v = db.ServerVersion();
  TMyDatabase script;
  script.AssumeServerVersion(db.ServerVersionText());
  // With quoting on, every name would be quoted and the script would show nothing about the word
  // table.
  script.UseQuotes = false;
  TMyTable* table = script.MyTables().Add();
  table->SetName("words");
  for (const Case& c : cases) {
    // Any change to the name counts as quoting, so a bare name has to come back exactly as given,
    // its case included.
    EXPECT_EQ(QuoteMyIdentifier(c.Name, v, false, false) != c.Name, c.Quoted) << c.Name;
    TMySQLTokenizer tz;
    tz.SetText(c.Name);
    EXPECT_EQ(tz.Token().Is(tkKeyword), c.Keyword) << c.Name;
    TMyField* f = table->MyFields().Add();
    f->SetName(c.Name);
    f->SetFieldType(TMyFieldType::myftInteger);
  }
  const std::string create = MyTableCreateSQL(*table, v);
  // Here the server is the judge: a reserved word left bare as a column name would make the whole
  // statement a syntax error.
  db.ExecSQL(create);
  db.MyTables().Refresh();
  ASSERT_NE(db.MyTables().FindByName("words"), nullptr) << create;
  EXPECT_EQ(db.MyTables().FindByName("words")->MyFields().Count(), int(std::size(cases))) << create;
  db.ExecSQL("DROP DATABASE `tv_mycat_words`");
}
