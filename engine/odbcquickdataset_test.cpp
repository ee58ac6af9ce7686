/*
 * Runs TOdbcQuickQuery against real databases and compares what its fields give with values known
 * beforehand or worked out by the server. A typical test connects, fills a table, hands the
 * connection to a query, sets its options, opens it and steps with Next to Eof. The SQLite tests
 * share a fixture with a temporary file; the MariaDB and PostgreSQL tests need a running server,
 * where their tables stay, hence the DROP TABLE before a CREATE. The column mapping and the fixed
 * diagnostic texts are checked without a database. A query only borrows its connection, so the
 * connection has to outlive it.
 */
#include "odbcquickdataset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "OdbcTestSupport.h"
#include "TextUtils.h"

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees the tables of another and
// the name t can be used again.
class SqliteDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    file = testenv::MakeTempDir("qq") + "/t.db";
    conn = std::make_unique<odbctest::Conn>(odbctest::SqliteConnStr(file));
  }
  // Gives back a query that is not open yet, so that a test can still set options such as
  // TrimTrailingSpaces. The query uses the fixture's connection handle; as a local of the test
  // body it is destroyed before the fixture closes that connection.
  std::unique_ptr<TOdbcQuickQuery> Query(const std::string& sql,
                                         TOdbcCursorType cursor = TOdbcCursorType::dbctForwardOnly) {
    auto q = std::make_unique<TOdbcQuickQuery>();
    q->SetConnection(conn->Dbc);
    q->Sql = sql;
    q->CursorType = cursor;
    return q;
  }
  std::string file;
  std::unique_ptr<odbctest::Conn> conn;
};

TEST(OdbcQuickQueryTypeMap, MapsDescribedColumns) {
  // The kind is the number DatasetServerKind gives, since the same ODBC type maps differently by
  // server. The sizes lie on both sides of a limit: nine digits (999999999) fit a 32-bit integer,
  // ten may not, so NUMERIC(10,0) becomes exact text. A described size of 0 counts as unknown
  // length and makes the column long.
  struct Case {
    const char* name;
    int kind;
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
    bool isUnsigned;
    TFieldType field;
    bool isLong;
  } cases[] = {
      {"numeric(9,0) is an integer", 0, SQL_NUMERIC, 9, 0, false, TFieldType::ftInteger, false},
      {"numeric(10,0) is exact text", 0, SQL_NUMERIC, 10, 0, false, TFieldType::ftFMTBcd, false},
      {"decimal(5,2) is exact text", 0, SQL_DECIMAL, 5, 2, false, TFieldType::ftFMTBcd, false},
      {"varchar(70000) is long", 0, SQL_VARCHAR, 70000, 0, false, TFieldType::ftMemo, true},
      {"varchar(0) is long", 0, SQL_VARCHAR, 0, 0, false, TFieldType::ftMemo, true},
      {"wvarchar(100000) is a wide memo", 0, SQL_WVARCHAR, 100000, 0, false, TFieldType::ftWideMemo, true},
      {"unsigned int widens", 0, SQL_INTEGER, 10, 0, true, TFieldType::ftLargeint, false},
      {"unsigned bigint is exact text", 0, SQL_BIGINT, 20, 0, true, TFieldType::ftFMTBcd, false},
      {"varbinary(0) is a blob", 0, SQL_VARBINARY, 0, 0, false, TFieldType::ftBlob, true},
      {"PostgreSQL bytea stays binary", 1, SQL_VARBINARY, 255, 0, false, TFieldType::ftBlob, true},
      {"SQL Server -155 is bytes", 5, -155, 10, 0, false, TFieldType::ftBytes, false},
      {"Informix -114 is a large integer", 4, -114, 8, 0, false, TFieldType::ftLargeint, false},
      {"unknown type is text", 0, 1234, 20, 0, false, TFieldType::ftFixedChar, false},
  };
  for (const Case& c : cases) {
    TFieldRec r = TOdbcQuickQuery::MapColumn(c.kind, c.type, c.size, c.digits, c.isUnsigned);
    EXPECT_EQ(r.FieldType, c.field) << c.name;
    EXPECT_EQ(r.IsLong, c.isLong) << c.name;
    // A long column has no buffer of its own size because its values are read in pieces. For the
    // other columns the size is not checked here.
    if (c.isLong) {
      EXPECT_EQ(r.BufferSize, 0) << c.name;
    }
  }
}

TEST_F(SqliteDataSet, ReadsEveryKindOfValueExactly) {
  conn->Exec(
      "CREATE TABLE t (i INTEGER, n NUMERIC(12,4), d DOUBLE, s VARCHAR(20), c CHAR(6), "
      "ts TIMESTAMP, dt DATE, b BIT, bl BLOB)");
  conn->Exec(
      "INSERT INTO t VALUES (-7, 12345678.1234, 0.5, 'Umsätze €', 'ab    ', '2024-02-29 13:14:15.125', "
      "'1899-12-29', 1, X'00FF10')");
  conn->Exec("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  // SQLite sorts NULL below any number, so the descending order puts the row of -7 first and the
  // row of NULLs last.
  auto q = Query("SELECT i, n, d, s, c, ts, dt, b, bl FROM t ORDER BY i DESC");
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldByName("i").AsInteger(), -7);
  EXPECT_EQ(q->FieldByName("n").AsString(), "12345678.1234");
  EXPECT_DOUBLE_EQ(q->FieldByName("d").AsFloat(), 0.5);
  EXPECT_EQ(q->FieldByName("s").AsString(), "Umsätze €");
  // TrimTrailingSpaces is off by default, so the four blanks after "ab" have to survive.
  EXPECT_EQ(q->FieldByName("c").AsString(), "ab    ");
  EXPECT_EQ(DateTimeToISO(q->FieldByName("ts").AsDateTime()), "2024-02-29 13:14:15.125");
  // Day 0 of a date-time value is 1899-12-30, so the day before it is -1. A date before day 0
  // shows that the sign is kept.
  EXPECT_EQ(q->FieldByName("dt").AsDateTime(), -1.0);
  EXPECT_TRUE(q->FieldByName("b").AsBoolean());
  EXPECT_EQ(q->FieldByName("bl").AsBytes(), (std::vector<uint8_t>{0x00, 0xFF, 0x10}));
  q->Next();
  ASSERT_FALSE(q->Eof());
  // The second row follows one in which no column was NULL, so a value left over from that row
  // would show up here.
  for (int i = 0; i < q->FieldCount(); ++i) EXPECT_TRUE(q->Fields(i).IsNull()) << q->Fields(i).FieldName();
  q->Next();
  EXPECT_TRUE(q->Eof());
  q->Close();
  EXPECT_FALSE(q->Active());
}

// SQLite keeps any value in any column; its driver would cut, round or blank out what does
// not fit the declared type. Each value either reads exactly or its field names why not.
TEST_F(SqliteDataSet, ValuesReadExactlyOrTheFieldSaysWhy) {
  // The declared types matter twice: SQLite converts a stored value by the column's affinity where
  // it can, and the dataset checks what it reads against the same declared type. The first column,
  // n, only numbers the rows.
  conn->Exec(
      "CREATE TABLE t (n INTEGER, i INTEGER, r REAL, d DATE, ts TIMESTAMP, tm TIME, s TEXT, nu NUMERIC(12,2), "
      "b BIT)");
  // Text longer than the buffer of a number or date column, shown in the message.
  const std::string long70 = "'" + std::string(70, 'x') + "'", long300 = "'" + std::string(300, 'y') + "'",
                    padded = "'2021-02-28" + std::string(80, ' ') + "'";
  // SQLite's affinity explains some of the expected texts: '99999999999999999999' does not fit an
  // INTEGER column as an integer and is stored as a floating-point number, so the message shows
  // 1.0e+20, and '12.50' in the NUMERIC column becomes 12.5. The text with byte FF is not valid
  // UTF-8 and still comes back as stored. Its expected literal is split in two because a "b"
  // straight after \xFF would be taken as a further hex digit. The pointers from c_str() rely on
  // the strings declared above staying alive and unchanged.
  const struct {
    const char* column;
    const char* value;  // SQL literal stored in the column
    const char* read;   // AsString of the value, or nullptr
    const char* error;  // part of the field's error, or nullptr
  } cases[] = {
      {"nu", long70.c_str(), nullptr, "xxx...' is not a number"},
      {"i", long70.c_str(), nullptr, "xxx...' is not an integer"},
      {"r", long300.c_str(), nullptr, "yyy...' is not a number"},
      {"d", padded.c_str(), nullptr, "...' is not a valid date"},
      {"i", "5000000000", "5000000000", nullptr},
      {"i", "-9223372036854775808", "-9223372036854775808", nullptr},
      {"i", "'abc'", nullptr, "'abc' is not an integer"},
      {"i", "1.5", nullptr, "'1.5' is not an integer"},
      {"i", "'99999999999999999999'", nullptr, "'1.0e+20' is not an integer"},
      {"r", "'abc'", nullptr, "'abc' is not a number"},
      {"r", "0.5", "0.5", nullptr},
      {"d", "'2021-02-28'", "2021-02-28 00:00:00", nullptr},
      {"d", "'2021-02-30'", nullptr, "'2021-02-30' is not a valid date"},
      {"d", "'not a date'", nullptr, "'not a date' is not a valid date"},
      {"d", "'2021-13-01'", nullptr, "'2021-13-01' is not a valid date"},
      {"d", "2459000.5", nullptr, "is not a valid date"},
      {"ts", "'2021-01-05T10:11:12.5Z'", "2021-01-05 10:11:12.500", nullptr},
      {"ts", "'2021-01-05 25:00:00'", nullptr, "is not a valid date and time"},
      {"tm", "'10:11:12'", "1899-12-30 10:11:12", nullptr},
      {"s", "CAST(X'61FF62' AS TEXT)",
       "a\xFF"
       "b",
       nullptr},
      {"nu", "'12.50'", "12.5", nullptr},
      {"nu", "'abc'", nullptr, "'abc' is not a number"},
      {"b", "'yes'", nullptr, "is not a bit value"},
  };
  int n = 0;
  // Case k goes into row k, counted from 1, with just its own column filled; the others stay NULL.
  for (const auto& c : cases)
    conn->Exec("INSERT INTO t (n, " + std::string(c.column) + ") VALUES (" + std::to_string(++n) + ", " + c.value +
               ")");
  // The loop below matches rows to cases by position alone, so the order by n is essential.
  auto q = Query("SELECT * FROM t ORDER BY n");
  q->Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    ASSERT_FALSE(q->Eof());
    const TField& f = q->FieldByName(c.column);
    if (c.error) {
      EXPECT_TRUE(f.HasError());
      EXPECT_NE(f.Error().find(c.error), std::string::npos) << f.Error();
      // A value that could not be read is NULL as well as marked, so IsNull alone does not tell it
      // from a stored NULL; a reader has to ask HasError too.
      EXPECT_TRUE(f.IsNull());
    } else {
      EXPECT_FALSE(f.HasError()) << f.Error();
      // Date and time fields are compared through AsDateTime, which fills in the missing half: the
      // date '2021-02-28' gives midnight, and the time '10:11:12' gives day 0, 1899-12-30. The
      // other fields are compared as text.
      const std::string read = f.DataType() == TFieldType::ftDate || f.DataType() == TFieldType::ftDateTime ||
                                       f.DataType() == TFieldType::ftTime
                                   ? DateTimeToISO(f.AsDateTime())
                                   : f.AsString();
      EXPECT_EQ(read, c.read);
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
      // An error has to stay with its own column and its own row. Since the failing column changes
      // from case to case, a mark left over from the row before is caught here as well.
      if (q->Fields(i).FieldName() != c.column) {
        EXPECT_FALSE(q->Fields(i).HasError()) << q->Fields(i).FieldName();
      }
    }
    q->Next();
  }
  EXPECT_TRUE(q->Eof());
}

TEST_F(SqliteDataSet, TrimsTrailingBlanksOnlyWhenAsked) {
  conn->Exec("CREATE TABLE t (c CHAR(8))");
  conn->Exec("INSERT INTO t VALUES ('ab   ')");
  // SQLite does not pad CHAR(8), so the stored value has exactly the three blanks inserted. Both
  // settings read the same row, each with a new query.
  for (bool trim : {false, true}) {
    auto q = Query("SELECT c FROM t");
    q->TrimTrailingSpaces = trim;
    q->Open();
    EXPECT_EQ(q->Fields(0).AsString(), trim ? "ab" : "ab   ");
  }
}

TEST_F(SqliteDataSet, LongValuesComeOutWholeInPieces) {
  conn->Exec("CREATE TABLE t (id INTEGER, memo TEXT, wide TEXT, data BLOB, ts TIMESTAMP)");
  std::string big;
  // The running alphabet makes a lost, repeated or swapped piece visible, which a text of one
  // repeated letter would show only by its length.
  for (int i = 0; i < 200000; ++i) big += char('a' + i % 26);
  std::string wide;
  // One-byte and two-byte characters take turns, giving 150000 bytes for 100000 characters, so a
  // cut between two pieces can fall inside a character.
  for (int i = 0; i < 100000; ++i) wide += (i % 2) ? "ä" : "z";
  // A date-time with more fraction digits than the buffer of a date column holds.
  const std::string stamp = "2021-01-05 10:11:12." + std::string(80, '3') + "7";
  // zeroblob gives 150000 zero bytes, a binary value that would come out empty if a zero byte
  // ended it.
  conn->Exec("INSERT INTO t VALUES (1, '" + big + "', '" + wide + "', zeroblob(150000), '" + stamp + "')");
  auto q = Query("SELECT id, memo, wide, data, ts FROM t");
  q->Open();
  // Without a long column the values would not go through the reading in pieces that this test is
  // about, so it stops here in that case.
  ASSERT_TRUE(q->HasLongColumns());
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("memo").AsString(), big);
  EXPECT_EQ(q->FieldByName("wide").AsString(), wide);
  EXPECT_EQ(q->FieldByName("data").AsBytes(), std::vector<uint8_t>(150000, 0));
  // The field's own text is compared, because a date-time number could not carry 81 fraction
  // digits. The closing 7 after eighty 3s shows that the end was not cut off.
  EXPECT_EQ(*q->FieldByName("ts").Value().TextPtr(), stamp);
}

TEST_F(SqliteDataSet, ForwardOnlyCursorRefusesToGoBack) {
  conn->Exec("CREATE TABLE t (i INTEGER)");
  conn->Exec("INSERT INTO t VALUES (1)");
  conn->Exec("INSERT INTO t VALUES (2)");
  auto q = Query("SELECT i FROM t ORDER BY i");
  // Open has already fetched the first row, so First has nothing to do and may be called; only
  // after Next would it have to go back.
  q->Open();
  q->First();  // still on the first row: allowed
  EXPECT_THROW(q->Prior(true), Exception);
  // Without the check the refusal is a plain false, and the query stays usable: the Next that
  // follows goes on to the second row.
  EXPECT_FALSE(q->Prior(false));
  q->Next();
  try {
    q->First();
    // By default FAIL records the failure and returns from the test without throwing, so the
    // handler below sees only an exception from First.
    FAIL() << "First after Next on a forward-only cursor";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Forward only cursor!");
  }
}

TEST_F(SqliteDataSet, ErrorsCarryTheDriverDiagnostics) {
  auto q = Query("SELECT * FROM no_such_table");
  try {
    q->Open();
    FAIL() << "open of a missing table";
  } catch (const EODBCError& e) {
    // The message needs both parts: the driver's own words, which name the table, and the
    // SQLSTATE.
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SQLSTATE: "), std::string::npos) << e.what();
  }
  EXPECT_FALSE(q->Active());
}

TEST(OdbcDiagnostics, FixedTextsForOtherReturnCodes) {
  // With a null handle there is no diagnostic record to read, so the text has to come from the
  // return code alone.
  EXPECT_EQ(odbc::DiagnosticText(SQL_HANDLE_STMT, SQL_NULL_HSTMT, SQL_NO_DATA), "SQL_NO_DATA");
  EXPECT_EQ(odbc::DiagnosticText(SQL_HANDLE_STMT, SQL_NULL_HSTMT, SQL_NEED_DATA), "SQL_NEED_DATA");
  // An unlisted code is shown in hexadecimal: 77 is 4 * 16 + 13, hence 4D.
  EXPECT_EQ(odbc::DiagnosticText(SQL_HANDLE_STMT, SQL_NULL_HSTMT, 77), "Unknown ODBC error. SQL return code: 4D.");
}

TEST(OdbcQuickQueryServers, MariaDbExactNumbersAndUnicode) {
  TV_REQUIRE_SERVICE("mariadb");
  // The first connection names no database, since tv_qq may not exist yet; the second can open in
  // it only after the CREATE DATABASE.
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("CREATE DATABASE IF NOT EXISTS tv_qq CHARACTER SET utf8mb4");
  odbctest::Conn conn(*odbctest::MariaDbConnStr("tv_qq"));
  conn.Exec("DROP TABLE IF EXISTS t");
  // The values inserted next lie past the handy types: the DECIMAL has 30 digits where a double
  // keeps about 17, the BIGINT UNSIGNED is 2^64 - 1, beyond a signed 64-bit integer, and the INT
  // UNSIGNED is 2^32 - 1, beyond a signed 32-bit one.
  conn.Exec(
      "CREATE TABLE t (n DECIMAL(30,10), u BIGINT UNSIGNED, i INT UNSIGNED, s VARCHAR(10), "
      "ts DATETIME(6), `Größe` INT) CHARACTER SET utf8mb4");
  conn.Exec(
      "INSERT INTO t VALUES (12345678901234567890.0123456789, 18446744073709551615, 4294967295, "
      "'😀ß漢字', '2001-02-03 04:05:06.789012', 3)");
  TOdbcQuickQuery q;
  q.SetConnection(conn.Dbc);
  q.Sql = "SELECT * FROM t";
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), "12345678901234567890.0123456789");
  EXPECT_EQ(q.Fields(1).AsString(), "18446744073709551615");
  EXPECT_EQ(q.Fields(2).AsInteger(), 4294967295LL);
  EXPECT_EQ(q.Fields(3).AsString(), "😀ß漢字");
  EXPECT_EQ(q.Fields(4).AsString(), "2001-02-03 04:05:06.789012");
  // The text of the field keeps six fraction digits, while the ISO form of its date-time value
  // shows milliseconds: .789012 becomes .789.
  EXPECT_EQ(DateTimeToISO(q.Fields(4).AsDateTime()), "2001-02-03 04:05:06.789");
  EXPECT_EQ(q.Fields(5).FieldName(), "Größe");
  // The same object runs a second statement, so the first result is closed before Sql is replaced.
  q.Close();
  // A statement whose text holds characters beyond the Basic Multilingual Plane: the driver
  // reads a text of a given length one code unit further for each of them.
  q.Sql =
      "SELECT s, '🐘🐘🐘 😀' AS e, 'Ærlig\\0Åse Øvrebø' AS f, 'Ærlig\\0Åse 😀' AS g FROM t WHERE s <> '🐘🐘' AND "
      "s = '😀ß漢字'";
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), "😀ß漢字");
  EXPECT_EQ(q.Fields(1).AsString(), "🐘🐘🐘 😀");
  EXPECT_EQ(q.Fields(1).FieldName(), "e");
  // The expected text is put together around '\0' because a string built from one plain literal
  // would end at the NUL character. The value must go on past it.
  EXPECT_EQ(q.Fields(3).AsString(), std::string("Ærlig") + '\0' + "Åse 😀");
}

// Dates and times read as the text MySQL writes them: every digit of a fraction of a second
// (the driver's time structure has none, its catalogue no digits), TIME beyond a day and
// below zero, zero dates as the server holds them.
TEST(OdbcQuickQueryServers, MariaDbDatesAndTimesKeepEveryDigit) {
  TV_REQUIRE_SERVICE("mariadb");
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("CREATE DATABASE IF NOT EXISTS tv_qq CHARACTER SET utf8mb4");
  odbctest::Conn conn(*odbctest::MariaDbConnStr("tv_qq"));
  conn.Exec("DROP TABLE IF EXISTS dt");
  conn.Exec("CREATE TABLE dt (n INT, ts3 TIMESTAMP(3) NULL, dt6 DATETIME(6), t6 TIME(6), t TIME, d DATE)");
  // The SQL mode decides whether the server takes the zero dates of the second row. It belongs to
  // the session, so it is set on the same connection and before the INSERT.
  conn.Exec("SET SESSION sql_mode = ''");
  conn.Exec(
      "INSERT INTO dt VALUES (1, '2021-01-02 05:06:07.123', '1001-02-03 04:05:06.000001', '05:06:07.123456', "
      "'-838:59:59', '9999-12-31'), (2, NULL, '0000-00-00 00:00:00', '-00:00:00.5', '123:04:05', '0000-00-00')");
  TOdbcQuickQuery q;
  q.SetConnection(conn.Dbc);
  q.Sql = "SELECT ts3, dt6, t6, t, d FROM dt ORDER BY n";
  q.Open();
  const std::vector<std::vector<std::string>> expected = {
      {"2021-01-02 05:06:07.123", "1001-02-03 04:05:06.000001", "05:06:07.123456", "-838:59:59", "9999-12-31"},
      {"NULL", "0000-00-00 00:00:00", "-00:00:00.5", "123:04:05", "0000-00-00"}};
  // The fraction loses its trailing zeros but not its sign: '-00:00:00.5' in a TIME(6) column
  // reads as "-00:00:00.5", although its hours, which normally carry the minus, are zero.
  for (const auto& row : expected) {
    ASSERT_FALSE(q.Eof());
    for (int i = 0; i < q.FieldCount(); ++i) {
      EXPECT_FALSE(q.Fields(i).HasError()) << q.Fields(i).Error();
      EXPECT_EQ(q.Fields(i).IsNull() ? "NULL" : q.Fields(i).AsString(), row[size_t(i)]) << q.Fields(i).FieldName();
    }
    q.Next();
  }
  // Field types belong to the result and not to a row, so they can still be asked for after the
  // last row, until Close.
  EXPECT_EQ(q.FieldByName("t6").DataType(), TFieldType::ftTime);
  EXPECT_EQ(q.FieldByName("dt6").DataType(), TFieldType::ftDateTime);
  EXPECT_TRUE(q.Eof());
}

TEST(OdbcQuickQueryServers, PostgresNumericAndBytea) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn conn(*odbctest::PostgresConnStr());
  conn.Exec("DROP TABLE IF EXISTS qq_t");
  conn.Exec("CREATE TABLE qq_t (n NUMERIC(40,20), b BYTEA, t TEXT)");
  // The number is the smallest step that NUMERIC(40,20) holds; by way of a double it would tend to
  // come out as -1e-20. The bytea starts with a zero byte, so it cannot be handled as text ended
  // by NUL.
  conn.Exec("INSERT INTO qq_t VALUES (-0.00000000000000000001, '\\x00ff', 'Ünïcödé')");
  TOdbcQuickQuery q;
  q.SetConnection(conn.Dbc);
  q.Sql = "SELECT n, b, t FROM qq_t";
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), "-0.00000000000000000001");
  EXPECT_EQ(q.Fields(1).AsBytes(), (std::vector<uint8_t>{0x00, 0xFF}));
  EXPECT_EQ(q.Fields(2).AsString(), "Ünïcödé");
}

// PostgreSQL's dates and times, read as the server's text as the row extractor asks for
// them, keep every digit of their fraction; a time zone offset goes, what MySQL cannot hold
// ("infinity", a year BC or past 9999) fails its field. Values longer than the size the
// driver describes (255 for a VARCHAR without a length, JSON and arrays too; 28 digits for a
// NUMERIC without a precision) are read whole.
TEST(OdbcQuickQueryServers, PostgresTimesAndValuesLongerThanDescribed) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn conn(*odbctest::PostgresConnStr());
  conn.Exec("DROP TABLE IF EXISTS qq_long");
  conn.Exec(
      "CREATE TABLE qq_long (n INT, t TIME, ts TIMESTAMP, d DATE, v VARCHAR, j JSON, a INT[], num NUMERIC, "
      "tz TIMESTAMPTZ)");
  // 3001 characters in 3002 bytes, far past the 255 described; the two-byte character at the very
  // end shows that the last piece arrives whole.
  const std::string longText = std::string(3000, 'x') + "ü";
  const std::string digits = std::string(120, '7') + "." + std::string(40, '3');
  conn.Exec("INSERT INTO qq_long VALUES (1, '05:06:07.123456', '1950-03-04 05:06:07.000001', '0001-01-01', '" +
            longText + "', '[" + std::string(1500, '1') + "]', ARRAY(SELECT generate_series(1, 400)), " + digits +
            ", '2021-01-02 05:06:07.25+00')");
  conn.Exec("INSERT INTO qq_long (n, t, ts, d) VALUES (2, '24:00:00', 'infinity', '0044-03-15 BC')");
  conn.Exec("INSERT INTO qq_long (n, ts, d) VALUES (3, '10000-01-01 00:00:00', '-infinity')");
  TOdbcQuickQuery q;
  q.SetConnection(conn.Dbc);
  q.Sql =
      "SELECT CAST(t AS TEXT), CAST(ts AS TEXT), CAST(d AS TEXT), v, j, a, num, CAST(tz AS TEXT) FROM qq_long "
      "ORDER BY n";
  // Must be set before Open, which describes the columns. The numbers are positions in the select
  // list, so 7 is the cast of tz; columns 3 to 6 are not listed and are read as the driver
  // describes them.
  q.TextReadAs = {{0, TValueRead::TimeText},
                  {1, TValueRead::TimestampText},
                  {2, TValueRead::DateText},
                  {7, TValueRead::TimestampText}};
  // The server writes a TIMESTAMPTZ in the session's time zone and the dataset then drops the
  // offset, so the session has to be in UTC before the query runs. In a session two hours ahead,
  // 05:06:07.25+00 would read as 07:06:07.25.
  conn.Exec("SET TIME ZONE 'UTC'");
  q.Open();
  EXPECT_EQ(q.Fields(7).DataType(), TFieldType::ftDateTime);
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(0).AsString(), "05:06:07.123456");
  EXPECT_EQ(q.Fields(1).AsString(), "1950-03-04 05:06:07.000001");
  EXPECT_EQ(q.Fields(2).AsString(), "0001-01-01");
  EXPECT_EQ(q.Fields(3).AsString(), longText);
  // 1500 digits and the two brackets.
  EXPECT_EQ(q.Fields(4).AsString().size(), 1502u);
  // PostgreSQL writes an array as {1,2,...,400}; that is 1493 characters, again more than the 255
  // described.
  std::string array = "{";
  for (int i = 1; i <= 400; ++i) array += (i > 1 ? "," : "") + std::to_string(i);
  EXPECT_EQ(q.Fields(5).AsString(), array + "}");
  EXPECT_EQ(q.Fields(6).AsString(), digits);
  EXPECT_EQ(q.Fields(7).AsString(), "2021-01-02 05:06:07.25");
  for (int i = 0; i < q.FieldCount(); ++i) EXPECT_FALSE(q.Fields(i).HasError()) << q.Fields(i).Error();
  q.Next();
  ASSERT_FALSE(q.Eof());
  // PostgreSQL accepts 24:00:00 as the end of a day, and it comes through unchanged, not as
  // 00:00:00.
  EXPECT_EQ(q.Fields(0).AsString(), "24:00:00");
  EXPECT_EQ(q.Fields(1).Error(), "'infinity' is not a valid date and time");
  EXPECT_EQ(q.Fields(2).Error(), "'0044-03-15 BC' is not a valid date");
  q.Next();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.Fields(1).Error(), "'10000-01-01 00:00:00' is not a valid date and time");
  EXPECT_EQ(q.Fields(2).Error(), "'-infinity' is not a valid date");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// Rows fetched in blocks arrive as they do one at a time: NULLs, empty texts, texts that fill
// their buffer to the last byte, characters outside ASCII, a value longer than the driver
// describes (read again from its row of the block) and a value that fails its field, in
// every position of a block.
TEST(OdbcQuickQueryServers, PostgresBlocksOfRowsReadEveryValueAsSingleRows) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn conn(*odbctest::PostgresConnStr());
  conn.Exec("DROP TABLE IF EXISTS qq_block");
  // VARCHAR(5) counts characters, not bytes: five emoji fill it with 20 bytes of UTF-8, or 10
  // UTF-16 units, which the column's buffer has to hold.
  conn.Exec("CREATE TABLE qq_block (n INT, v VARCHAR(5), u VARCHAR, ts TIMESTAMP, d NUMERIC(6,2))");
  const std::string longText = std::string(2999, 'y') + "€";
  struct Row {
    const char* v;  // nullptr: NULL
    std::string u;
    const char* ts;
    const char* expectedTs;  // the field's value, or its error
    const char* d;
  };
  // The place of a row matters. With blocks of three, the texts longer than described stand in
  // rows 3, 5 and 7, which are the last, the middle and the first row of their blocks, so reading
  // a value again is tried at each position.
  const std::vector<Row> rows = {
      {nullptr, "", "2001-02-03 04:05:06", "2001-02-03 04:05:06", nullptr},
      {"", "a", "infinity", "'infinity' is not a valid date and time", "0.00"},
      {"abcde", longText, "1999-12-31 23:59:59.999999", "1999-12-31 23:59:59.999999", "-9999.99"},
      {"😀😀😀😀😀", "ü", nullptr, nullptr, "1234.50"},
      {"ßü漢字€", longText + "x", "-infinity", "'-infinity' is not a valid date and time", "1.00"},
      {"e    ", "", "2020-02-29 00:00:00", "2020-02-29 00:00:00", nullptr},
      {"😀", longText, "infinity", "'infinity' is not a valid date and time", "9999.99"},
      {"x", "last", "0001-01-01 00:00:00", "0001-01-01 00:00:00", "0.01"},
  };
  // Puts quotes around the text without escaping, so the texts above must not contain a single
  // quote.
  auto literal = [](const char* s) { return s ? "'" + std::string(s) + "'" : std::string("NULL"); };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    conn.Exec("INSERT INTO qq_block VALUES (" + std::to_string(i) + ", " + literal(r.v) + ", '" + r.u + "', " +
              literal(r.ts) + ", " + literal(r.d) + ")");
  }
  // Reads the whole table with a new query and flattens it into one list, row by row. An
  // expectedArray of 0 means that the dataset chooses the block size itself.
  auto read = [&](int arraySize, SQLULEN expectedArray) {
    TOdbcQuickQuery q;
    q.SetConnection(conn.Dbc);
    q.RowArraySize = arraySize;
    q.Sql = "SELECT v, u, CAST(ts AS TEXT), d FROM qq_block ORDER BY n";
    q.TextReadAs = {{2, TValueRead::TimestampText}};
    q.Open();
    if (expectedArray > 0)
      EXPECT_EQ(q.RowsPerFetch(), expectedArray);
    else
      EXPECT_GT(q.RowsPerFetch(), 8u);  // chosen by the row's size
    std::vector<std::string> values;
    // HasError is asked before IsNull, since a failed field may be NULL too and would otherwise be
    // listed as "NULL".
    for (; !q.Eof(); q.Next())
      for (int i = 0; i < q.FieldCount(); ++i)
        values.push_back(q.Fields(i).HasError() ? "error " + q.Fields(i).Error()
                         : q.Fields(i).IsNull() ? "NULL"
                                                : q.Fields(i).AsString());
    // Eight rows and the fetch that finds the end make 9. The number is the same for blocks of 1,
    // 3 and 8, so it counts steps from row to row and not calls to the driver.
    EXPECT_EQ(q.FetchCount(), int64_t(rows.size()) + 1);
    return values;
  };
  std::vector<std::string> expected;
  for (const Row& r : rows) {
    expected.push_back(r.v ? r.v : "NULL");
    expected.push_back(r.u);
    expected.push_back(!r.expectedTs             ? "NULL"
                       : r.expectedTs[0] == '\'' ? std::string("error ") + r.expectedTs
                                                 : r.expectedTs);
    expected.push_back(r.d ? r.d : "NULL");
  }
  // One row at a time is the plain case that the block sizes are measured against: 3 leaves a last
  // block of two rows, 8 is filled exactly so that the end comes with a further fetch, and the
  // chosen size is larger than the whole result.
  EXPECT_EQ(read(1, 1), expected);
  EXPECT_EQ(read(3, 3), expected);
  EXPECT_EQ(read(8, 8), expected);
  EXPECT_EQ(read(0, 0), expected);
}

// MariaDB's driver cannot read a value again from a later row of a block: its results are
// fetched in blocks only when no value can be longer than its buffer.
TEST(OdbcQuickQueryServers, MariaDbBlocksOfRowsOnlyForFixedSizeValues) {
  TV_REQUIRE_SERVICE("mariadb");
  odbctest::Conn admin(*odbctest::MariaDbConnStr());
  admin.Exec("CREATE DATABASE IF NOT EXISTS tv_qq CHARACTER SET utf8mb4");
  odbctest::Conn conn(*odbctest::MariaDbConnStr("tv_qq"));
  conn.Exec("DROP TABLE IF EXISTS blk");
  conn.Exec("CREATE TABLE blk (n INT, i INT, b BIGINT, f DOUBLE, s VARCHAR(3))");
  conn.Exec(
      "INSERT INTO blk VALUES (1, -2147483648, 9223372036854775807, 0.1, 'a'), (2, NULL, NULL, NULL, NULL), "
      "(3, 2147483647, -9223372036854775807, -1e308, ''), (4, 0, 0, 2.5e-300, 'ßü€'), (5, 7, 8, 9.5, 'x')");
  TOdbcQuickQuery q;
  q.SetConnection(conn.Dbc);
  // Five rows in blocks of two leave one row for the last block. The setting also stays for the
  // second statement below.
  q.RowArraySize = 2;
  q.Sql = "SELECT i, b, f FROM blk ORDER BY n";
  q.Open();
  EXPECT_EQ(q.RowsPerFetch(), 2u);
  std::vector<std::string> values;
  // Doubles are printed with 17 significant digits, enough to tell any two apart, so 0.1 is
  // expected as 0.10000000000000001.
  for (; !q.Eof(); q.Next())
    for (int i = 0; i < q.FieldCount(); ++i)
      values.push_back(q.Fields(i).IsNull() ? "NULL"
                       : i == 2             ? Format("%.17g", q.Fields(i).AsFloat())
                                            : q.Fields(i).AsString());
  EXPECT_EQ(values, (std::vector<std::string>{"-2147483648", "9223372036854775807", "0.10000000000000001", "NULL",
                                              "NULL", "NULL", "2147483647", "-9223372036854775807", "-1e+308", "0", "0",
                                              "2.5e-300", "7", "8", "9.5"}));
  q.Close();
  q.Sql = "SELECT i, s FROM blk ORDER BY n";
  q.Open();
  // RowArraySize is still 2, but the VARCHAR column alone brings the fetch down to single rows:
  // the setting is an upper limit, not a demand.
  EXPECT_EQ(q.RowsPerFetch(), 1u);
  q.Next();
  q.Next();
  // Row 3 holds an empty text and comes right after a row of NULLs.
  EXPECT_EQ(q.Fields(1).AsString(), "");
  q.Next();
  EXPECT_EQ(q.Fields(1).AsString(), "ßü€");
}

// Every open reads text in the result character set the connection has then (a setting made on
// the open connection, which the driver does not see, included), as the server's own UTF-8 of
// it: each text is compared with the server's HEX of it in utf8mb4, short and long. Without a
// result character set the open is refused; a byte that is no character of the set fails its
// value.
TEST(OdbcQuickQueryServers, MariaDbTextFollowsTheResultCharacterSetOfEachOpen) {
  TV_REQUIRE_SERVICE("mariadb");
  odbctest::Conn conn(*odbctest::MariaDbConnStr());
  // Builds one literal of the bytes 00 to FF and has the server take them as text of the character
  // set. This suits only single-byte sets in which each byte is a character.
  const auto everyByte = [](const char* charset) {
    std::string hex = "0x";
    for (int b = 0; b < 256; ++b) hex += Format("%02X", b);
    return "CONVERT(" + hex + " USING " + charset + ")";
  };
  // A text of UTF-8 bytes in another character set.
  const auto in = [](const char* utf8Hex, const char* charset) {
    // The inner CONVERT takes the bytes as UTF-8 and the outer one recodes the characters, so
    // D8B9, the letter U+0639, reaches the client as its one byte in cp1256.
    return std::string("CONVERT(CONVERT(") + utf8Hex + " USING utf8mb4) USING " + charset + ")";
  };
  // A case ends in one of three ways: Refused makes Open itself fail, FieldError lets it succeed
  // but fails the value, and with neither the text has to match the server's hexadecimal form.
  struct TCase {
    const char* Charset;  // of the connection's results
    std::string Text;     // the value, as SQL
    const char* Refused = nullptr;
    const char* FieldError = nullptr;
  };
  // In the cp1251 case the message counts bytes from 1: 41 is byte 1 and 98 is byte 2.
  const TCase cases[] = {
      {"utf8mb4", "CONVERT(0xC38600C3B8F09F9880 USING utf8mb4)"},
      // The euro sign at 0x80, U+0081 at 0x81.
      {"latin1", everyByte("latin1")},
      {"koi8r", everyByte("koi8r")},
      {"macroman", everyByte("macroman")},
      {"cp1256", in("0xD8B900D9BED9B9", "cp1256")},
      {"gbk", in("0xE4B8ADE696870041E6BCA2E5AD97", "gbk")},
      {"euckr", in("0xED959CEAB5AD00EAB082", "euckr")},
      {"ujis", in("0xE697A5E69CAC00EFBCBC41", "ujis")},
      // Two-byte sets as the server reads them where iconv reads them otherwise: big5's 0xA145
      // and 0xC6A1, Shift JIS's 0x5C, 0x7E and 0x815F; 0x5C also as a second byte (0x955C).
      {"big5", "CONVERT(0xA14500C6A1A4A4 USING big5)"},
      {"sjis", "CONVERT(0x5C7E815F00955C8341B1 USING sjis)"},
      {"NULL", "'x'", "The connection gives text in the character set of each column (character_set_results is NULL)"},
      {"utf8mb3", "CONVERT(0xC38600 USING utf8mb3)"},
      {"cp1251", "CONVERT(0x41984200 USING cp1251)", nullptr,
       "its byte 2 (0x98) is not a character of cp1251, the connection's result character set"},
  };
  // Writes two upper-case digits per byte, as the server's HEX does. The unsigned char keeps bytes
  // from 80 up from turning negative and printing as more digits.
  const auto hex = [](const std::string& s) {
    std::string out;
    for (unsigned char ch : s) out += Format("%02X", ch);
    return out;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Charset);
    // The cases share one connection, on which the setting stays, so it has to be made anew before
    // each Open.
    conn.Exec(std::string("SET character_set_results = ") + c.Charset);
    TOdbcQuickQuery q;
    q.SetConnection(conn.Dbc);
    // x is the short text and y the same text 300 times over, to take the path of long values. HEX
    // is worked out on the server and consists of plain ASCII characters, so the expected side
    // does not depend on the conversion being tested.
    q.Sql = "SELECT x, HEX(CONVERT(x USING utf8mb4)), y, HEX(CONVERT(y USING utf8mb4)) FROM (SELECT " + c.Text +
            " AS x, REPEAT(" + c.Text + ", 300) AS y) s";
    if (c.Refused) {
      try {
        q.Open();
        // ADD_FAILURE lets the loop go on, so one case that opens by mistake does not hide the
        // cases after it.
        ADD_FAILURE() << "opened";
      } catch (const EODBCError& e) {
        EXPECT_TRUE(StartsStr(c.Refused, e.what())) << e.what();
        EXPECT_NE(std::string(e.what()).find("(column x)"), std::string::npos) << e.what();
      }
      EXPECT_FALSE(q.Active());
      continue;
    }
    q.Open();
    ASSERT_FALSE(q.Eof());
    if (c.FieldError) {
      EXPECT_EQ(q.Fields(0).Error(), c.FieldError);
      continue;
    }
    // Makes sure that y really is read as a long value; otherwise both comparisons below would
    // test the same path.
    EXPECT_TRUE(q.FieldRecs()[2].IsLong);
    // Fields 0 and 2 are the texts, and the field after each holds its expected hexadecimal form.
    for (int f : {0, 2}) {
      EXPECT_EQ(q.Fields(f).Error(), "");
      EXPECT_EQ(hex(q.Fields(f).AsString()), q.Fields(f + 1).AsString()) << f;
    }
  }
}

}  // namespace
