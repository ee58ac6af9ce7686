/*
 * Tests the batch runner against a connection that only records what it is sent, and the literal
 * functions against tables of values and expected texts. The runner tests fill the script list or
 * the stream, hook the events they need, run ExecSQL and then compare the recorded statements and
 * the row total. The literal tests build single fields with the Field helper. The last test sends
 * literals and a quoted name to a real MariaDB server through its command-line client and compares
 * what comes back in hex.
 */
#include "ADOBatchSql.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DataSet.h"
#include "DateTime.h"
#include "Process.h"
#include "Stream.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// Records every statement and answers a fixed row count; a statement holding
// FailOn raises the error that Fail makes.
class RecordingConnection : public IBatchConnection {
 public:
  std::string Provider = "SQLOLEDB.1";
  std::vector<std::string> Sent;
  bool Opened = false;
  int Rows = 2;
  std::string FailOn;
  // A function instead of an exception object, so each test can throw its own exception type
  // unchanged.
  std::function<void()> Fail = [] { throw EDatabaseError("Invalid object name 'x'."); };

  std::string ProviderName() const override { return Provider; }
  void Open() override { Opened = true; }
  int Execute(const std::string& sql) override {
    // Fails before recording, so a statement that raised an error does not show up in Sent.
    if (!FailOn.empty() && sql.find(FailOn) != std::string::npos) Fail();
    Sent.push_back(sql);
    return Rows;
  }
};

// The script holds four separators but only three batches with SQL: the one with just a comment is
// dropped, and the GO inside a string or a comment does not split. The row total is therefore 3
// times 2.
TEST(TZADOBatchSql, RunsEachBatchWithoutItsGo) {
  RecordingConnection c;
  TZADOBatchSql b;
  b.SetConnection(&c);
  b.Sql().SetText(
      "CREATE TABLE t (a int)\nGO\n-- only a comment\nGO\n--\n-- Definition for view v :\n--\n\nCREATE VIEW v AS "
      "SELECT 'GO' AS a -- GO\nGO\nINSERT INTO t VALUES (1)");
  std::vector<std::string> shown;
  b.OnBeforeStatementExec = [&](TZADOBatchSql*, const std::string& sql, bool&, int&) { shown.push_back(sql); };
  b.ExecSQL();
  EXPECT_TRUE(c.Opened);
  // Line feeds have become CR LF on the way through the string list. The last statement starts
  // with the line break that followed the GO before it, while the view lost its leading break
  // together with its header.
  EXPECT_EQ(c.Sent,
            (std::vector<std::string>{"CREATE TABLE t (a int)\r\n", "CREATE VIEW v AS SELECT 'GO' AS a -- GO\r\n",
                                      "\r\nINSERT INTO t VALUES (1)"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"CREATE TABLE t (a int)", "CREATE VIEW v AS SELECT 'GO' AS a -- GO",
                                             "INSERT INTO t VALUES (1)"}));
  EXPECT_EQ(b.RowsAffected(), 6);
}

// Semicolons do not split a script; both updates go to the connection in a single call.
TEST(TZADOBatchSql, ScriptWithoutGoIsOneStatement) {
  RecordingConnection c;
  TZADOBatchSql b;
  b.SetConnection(&c);
  b.Sql().SetText("UPDATE t SET a = 1;\nUPDATE t SET b = 2;");
  b.ExecSQL();
  EXPECT_EQ(c.Sent, (std::vector<std::string>{"UPDATE t SET a = 1;\r\nUPDATE t SET b = 2;"}));
}

TEST(TZADOBatchSql, ConnectionAndProviderChecks) {
  TZADOBatchSql b;
  bool before = false;
  b.OnBeforeExecute = [&](TZADOBatchSql*) { before = true; };
  try {
    b.ExecSQL();
    FAIL() << "no error without a connection";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection component not defined.");
  }
  // The missing connection is noticed before the event fires.
  EXPECT_FALSE(before);

  const std::pair<const char*, bool> providers[] = {{"SQLNCLI10", true},
                                                    {"sqloledb.1", true},
                                                    {"SQLOLEDB", true},
                                                    {"SQLNCLI", true},
                                                    {"Microsoft.Jet.OLEDB.4.0", false},
                                                    {"MSDASQL", false},
                                                    {"", false}};
  for (const auto& [name, accepted] : providers) {
    RecordingConnection c;
    c.Provider = name;
    b.SetConnection(&c);
    b.Sql().SetText("SELECT 1");
    // The same batch object serves all rows, so the flag has to be cleared before each run.
    before = false;
    if (accepted) {
      b.ExecSQL();
      EXPECT_EQ(c.Sent.size(), 1u) << name;
    } else {
      try {
        b.ExecSQL();
        ADD_FAILURE() << name << " accepted";
      } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Unknown OLE DB Provider name.") << name;
      }
      // A refused provider is noticed only after the event and the opening, but before a statement
      // is sent.
      EXPECT_TRUE(before && c.Opened && c.Sent.empty()) << name;
    }
  }
}

TEST(TZADOBatchSql, SkippedStatementAddsTheCountLeftByTheEvent) {
  RecordingConnection c;
  c.Rows = 5;
  TZADOBatchSql b;
  b.SetConnection(&c);
  b.Sql().SetText("a\nGO\nskip me\nGO\nb");
  std::vector<std::pair<std::string, int>> after;
  // Leaves the count alone, so the skipped statement still carries the 5 of the statement before
  // it.
  b.OnBeforeStatementExec = [](TZADOBatchSql*, const std::string& sql, bool& skip, int&) { skip = sql == "skip me"; };
  b.OnAfterStatementExec = [&](TZADOBatchSql*, const std::string& sql, int& res) { after.emplace_back(sql, res); };
  b.ExecSQL();
  EXPECT_EQ(c.Sent.size(), 2u);
  EXPECT_EQ(after, (std::vector<std::pair<std::string, int>>{{"a", 5}, {"skip me", 5}, {"b", 5}}));
  // Two statements were sent, but the skipped one adds its inherited 5 as well: 5 + 5 + 5.
  EXPECT_EQ(b.RowsAffected(), 15);
}

TEST(TZADOBatchSql, StatementErrors) {
  // Forgiven: the run goes on and the total leaves the statement out.
  {
    RecordingConnection c;
    c.FailOn = "bad";
    TZADOBatchSql b;
    b.SetConnection(&c);
    b.Sql().SetText("a\nGO\nbad\nGO\nb");
    std::string seen;
    b.OnStatementError = [&](TZADOBatchSql*, const std::exception& e, bool& stop) {
      seen = e.what();
      // Turns off the default of stopping, so the run goes on with the batch after the failed one.
      stop = false;
    };
    b.ExecSQL();
    EXPECT_EQ(seen, "Invalid object name 'x'.");
    EXPECT_EQ(c.Sent.size(), 2u);
    // The error jumps past the addition, so only a and b count, 2 rows each.
    EXPECT_EQ(b.RowsAffected(), 4);
  }
  // Not forgiven: raised again, the previous total stays, no after-run event.
  {
    RecordingConnection c;
    TZADOBatchSql b;
    b.SetConnection(&c);
    b.Sql().SetText("a");
    b.ExecSQL();
    // Sets up the earlier total that the failed run below has to leave in place.
    ASSERT_EQ(b.RowsAffected(), 2);
    c.FailOn = "bad";
    b.Sql().SetText("a\nGO\nbad\nGO\nb");
    bool afterRun = false;
    b.OnAfterExecute = [&](TZADOBatchSql*) { afterRun = true; };
    EXPECT_THROW(b.ExecSQL(), EDatabaseError);
    EXPECT_EQ(b.RowsAffected(), 2);
    EXPECT_FALSE(afterRun);
  }
  // Forgivable classes: database, OLE, operating-system errors and "BLOB file error.".
  const std::pair<std::function<void()>, bool> errors[] = {
      {[] { throw EOleException("provider failure"); }, true}, {[] { throw EOSError(5, "I/O error"); }, true},
      {[] { throw Exception("BLOB file error."); }, true},     {[] { throw Exception("blob file error."); }, false},
      {[] { throw std::runtime_error("other"); }, false},
  };
  // An error outside the forgivable classes must leave the run without the handler being asked,
  // even though the handler would forgive it.
  for (const auto& [fail, forgivable] : errors) {
    RecordingConnection c;
    c.FailOn = "bad";
    c.Fail = fail;
    TZADOBatchSql b;
    b.SetConnection(&c);
    b.Sql().SetText("bad\nGO\nb");
    bool asked = false;
    b.OnStatementError = [&](TZADOBatchSql*, const std::exception&, bool& stop) {
      asked = true;
      stop = false;
    };
    if (forgivable) {
      EXPECT_NO_THROW(b.ExecSQL());
      // The failed batch is not recorded; the next one keeps the line break left over from the GO
      // line.
      EXPECT_EQ(c.Sent, std::vector<std::string>{"\r\nb"});
    } else {
      EXPECT_ANY_THROW(b.ExecSQL());
      // The failing batch is the first one, so nothing was sent before the run ended.
      EXPECT_TRUE(c.Sent.empty());
    }
    EXPECT_EQ(asked, forgivable);
  }
}

// The script is 25000 characters long, more than two pieces of 10000, so the runner has to load
// again in the middle of statements.
TEST(TZADOBatchSql, ReadsALongScriptFromAStreamInPieces) {
  std::string script;
  std::vector<std::string> expected;
  for (int i = 0; script.size() < 25000; ++i) {
    const std::string stmt =
        Format("INSERT INTO t VALUES (%d, '%s')", i, std::string(static_cast<size_t>(i % 97), 'x'));
    expected.push_back(stmt);
    script += stmt + "\r\nGO\r\n";
  }
  // The cut may fall inside a statement, so the tail is removed back to the last complete GO line.
  script.resize(25000);
  while (!EndsText("GO\r\n", script)) script.pop_back();
  // The statements contain no capital G of their own, so counting that letter counts the GO lines
  // that are left.
  expected.resize(static_cast<size_t>(std::count(script.begin(), script.end(), 'G')));
  // Fills up with blanks to the full length; this blank tail must not be sent as a statement.
  script.resize(25000, ' ');
  TStringStream stream(script);
  RecordingConnection c;
  TZADOBatchSql b;
  b.SetConnection(&c);
  // The script list stays empty, so all the text comes from the stream, beginning with the first
  // statement.
  b.SqlStream = &stream;
  b.ExecSQL();
  ASSERT_EQ(c.Sent.size(), expected.size());
  // Trimmed because the line breaks around each GO stay with the statements.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Trim(c.Sent[i]), expected[i]) << i;
}

// In the third case the first header and its bare "--" line go, then a second pass removes "--
// other" together with the second header. In the last two cases nothing is removed: one header
// follows real SQL, and the other comment is no header.
TEST(RemoveDefinitionHeader, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"--\r\n-- Definition for table t :\r\n--\r\nCREATE TABLE t (a int)", "CREATE TABLE t (a int)"},
      {"-- Definition for view v\n\n--\nCREATE VIEW v\nAS SELECT 1\n", "CREATE VIEW v\nAS SELECT 1\n"},
      {"-- Definition for a\r\n--\r\n-- other\r\n-- Definition for b\r\nSELECT 1", "SELECT 1"},
      {"SELECT 1\r\n-- Definition for x\r\n", "SELECT 1\r\n-- Definition for x\r\n"},
      {"-- note\r\nSELECT 1", "-- note\r\nSELECT 1"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RemoveDefinitionHeader(in), out) << in;
}

// Makes a field from a definition alone, without a data set. Taking a Variant lets the tables
// write plain numbers, booleans and strings as values.
TField Field(TFieldType type, Variant value) {
  TFieldDef d;
  d.Name = "f";
  d.DataType = type;
  TField f(d);
  f.SetValue(std::move(value));
  return f;
}

TEST(SqlLiterals, QuoteMySQLName) {
  EXPECT_EQ(QuoteMySQLName("t", 50000), "`t`");
  // The two versions on either side of the limit: 32305 leaves the name bare, 32306 quotes it.
  EXPECT_EQ(QuoteMySQLName("t", 32305), "t");
  EXPECT_EQ(QuoteMySQLName("t", 32306), "`t`");
  EXPECT_EQ(QuoteMySQLName("a`b", 50000), "`a``b`");
  EXPECT_EQ(QuoteMySQLName("", 50000), "");
  EXPECT_EQ(QuoteMySQLName("`t`", 50000), "`t`");
  EXPECT_EQ(QuoteMySQLName("`a``b`", 50000), "`a``b`");
  // Back-quotes at both ends do not make a name quoted when an inner one is single.
  EXPECT_EQ(QuoteMySQLName("`a`; DROP TABLE x; `", 50000), "```a``; DROP TABLE x; ```");
}

// Whole floats lose their fraction and decimals their trailing zeros, while a currency value is
// given in ten-thousandths: 125000 is 12.5. The string with a zero byte is built with its length
// of 11, since a plain literal would end at that byte.
TEST(SqlLiterals, FieldToMySQLLiteral) {
  struct Case {
    TFieldType type;
    Variant value;
    std::string literal;
  };
  const Case cases[] = {
      {TFieldType::ftDateTime, Variant::FromDate(EncodeDate(2020, 1, 2)), "2020-01-02"},
      {TFieldType::ftDateTime, Variant::FromDate(0.5), "12:00:00"},
      {TFieldType::ftDateTime, Variant::FromDate(-1), "0000-00-00"},
      {TFieldType::ftDateTime, Variant::FromDate(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0)),
       "2020-01-02 03:04:05"},
      {TFieldType::ftFloat, 12.0, "12"},
      {TFieldType::ftFloat, 1.5, "1.5"},
      {TFieldType::ftFloat, 1e300, "1e+300"},
      {TFieldType::ftBCD, Variant::FromDecimal("-12.5000"), "-12.5"},
      {TFieldType::ftBCD, Variant::FromDecimal("7.000"), "7"},
      {TFieldType::ftCurrency, Variant::FromCurrency(125000), "12.5"},
      {TFieldType::ftInteger, 42, "42"},
      {TFieldType::ftLargeint, int64_t(-9000000000), "-9000000000"},
      {TFieldType::ftBoolean, true, "True"},
      {TFieldType::ftString, "It's", "'It''s'"},
      {TFieldType::ftString, std::string("a\\b\0c\n\r\t\x1a\"\b", 11), "'a\\\\b\\0c\\n\\r\\t\\Z\\\"\\b'"},
      {TFieldType::ftInteger, Variant::Null(), "NULL"},
  };
  for (const auto& c : cases) {
    // A named field is needed because the function takes a pointer.
    const TField f = Field(c.type, c.value);
    EXPECT_EQ(FieldToMySQLLiteral(&f), c.literal) << c.literal;
  }
  EXPECT_EQ(FieldToMySQLLiteral(nullptr), "");
  // A number field whose value is no number never reaches the SQL text.
  const TField bad = Field(TFieldType::ftInteger, "1; DROP TABLE t");
  EXPECT_THROW(FieldToMySQLLiteral(&bad), EConvertError);
  // Float fields go through a different check from integer fields, so both are tried.
  const TField badFloat = Field(TFieldType::ftFloat, "1) OR (1=1");
  EXPECT_THROW(FieldToMySQLLiteral(&badFloat), EConvertError);
}

// Variant fields take their form from the value held: 7 is written as a number, 0.25 as a time and
// text in quotes. An empty value differs by type, with nothing for bytes and "0x" for a blob.
TEST(SqlLiterals, FieldToMSSQLLiteral) {
  struct Case {
    TFieldType type;
    Variant value;
    std::string literal;
  };
  const Case cases[] = {
      {TFieldType::ftString, "O'Brien  ", "'O''Brien'"},
      {TFieldType::ftBoolean, true, "1"},
      {TFieldType::ftBytes, Variant::FromBytes({}), ""},
      {TFieldType::ftVarBytes, Variant::FromBytes({0x0a, 0xff, 0x20}), "0x0AFF20"},
      {TFieldType::ftBlob, Variant::FromBytes({}), "0x"},
      {TFieldType::ftDate, Variant::FromDate(EncodeDate(2021, 3, 4)), "'20210304'"},
      {TFieldType::ftTime, Variant::FromDate(EncodeTime(1, 2, 3, 4)), "'01:02:03.004'"},
      {TFieldType::ftDateTime, Variant::FromDate(EncodeDate(2021, 3, 4)), "'20210304'"},
      {TFieldType::ftDateTime, Variant::FromDate(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 0)),
       "'20210304 05:06:07'"},
      {TFieldType::ftDateTime, Variant::FromDate(EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 7, 80)),
       "'20210304 05:06:07.080'"},
      {TFieldType::ftFloat, 2.25, "2.25"},
      {TFieldType::ftCurrency, Variant::FromCurrency(-10000), "-1"},
      {TFieldType::ftVariant, int64_t(7), "7"},
      {TFieldType::ftVariant, Variant::FromDate(0.25), "'06:00:00.000'"},
      {TFieldType::ftVariant, "x'y", "'x''y'"},
      {TFieldType::ftString, Variant::Null(), "NULL"},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldToMSSQLLiteral(Field(c.type, c.value)), c.literal) << c.literal;
  EXPECT_THROW(FieldToMSSQLLiteral(Field(TFieldType::ftInteger, "0 OR 1=1")), EConvertError);
}

TEST(SqlLiterals, StreamToHexLiteral) {
  // Two blocks of 1024 bytes and one byte more, so both full reads and a short last read take
  // place.
  std::string bytes(2049, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  TStringStream s(bytes);
  // Moves away from the start to prove that the literal still covers the stream from its first
  // byte.
  s.SetPosition(100);
  const std::string hex = StreamToHexLiteral(s);
  ASSERT_EQ(hex.size(), 2 + 2 * bytes.size());
  EXPECT_EQ(hex.substr(0, 10), "0x00010203");
  // The bytes repeat from 00 to FF, so index 2047 holds FF and index 2048 holds 00.
  EXPECT_EQ(hex.substr(hex.size() - 4), "FF00");
  TStringStream empty;
  EXPECT_EQ(StreamToHexLiteral(empty), "0x");
}

// Runs the text through the command-line client. The client splits at the special delimiter
// instead of at semicolons, so semicolons inside values or names do not cut the text before it
// reaches the server.
TProcessResult RunOnServer(const testenv::MariaDbSettings& db, const std::string& sql) {
  TProcessOptions o;
  o.Input = sql + "\n#~tv~#\n";
  // The client reads the password from this variable, so it needs neither an argument nor a
  // prompt.
  o.ExtraEnv = {"MYSQL_PWD=" + db.Password};
  // Option files are ignored, and the output is bare values without column names or escaping,
  // ready to be compared.
  return RunProcess(FindProgram("mariadb"),
                    {"--no-defaults", "--protocol=tcp", "-h", db.Host, "-P", std::to_string(db.Port), "-u", db.User,
                     "--batch", "--raw", "--skip-column-names", "--delimiter=#~tv~#"},
                    o);
}

std::string Hex(const std::string& s) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a byte from 0x80 up could otherwise be negative and index outside the digit
  // table.
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Every value comes back from the server byte for byte: nothing breaks out of
// its quotes, and names with back-quotes name the table they should.
TEST(SqlLiterals, ValuesAndNamesRoundTripThroughTheServer) {
  TV_REQUIRE_SERVICE("mariadb");
  const auto db = testenv::MariaDb();
  ASSERT_TRUE(db);
  // The values hold quotes, backslashes, control characters, a zero byte, text beyond ASCII and a
  // trailing blank. The one with the zero byte states its length of 8 so that it is not cut short.
  const std::string values[] = {"It's",
                                "\\'; DROP DATABASE mysql; -- ",
                                std::string("nul\0byte", 8),
                                "back\\slash\\",
                                "tab\tcr\rlf\nctrlz\x1a bs\b",
                                "\"double\" and ''two''",
                                "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                                "trailing blank "};
  // All values come back in one row, joined by commas. As hex digits contain no comma, blank or
  // line break, neither the joining nor the trimming of the output can hide a difference.
  std::string sql = "SELECT CONCAT_WS(',', ";
  std::string expected;
  for (size_t i = 0; i < std::size(values); ++i) {
    const TField f = Field(TFieldType::ftString, values[i]);
    sql += (i ? ", HEX(" : "HEX(") + FieldToMySQLLiteral(&f) + ")";
    expected += (i ? "," : "") + Hex(values[i]);
  }
  sql += ")";
  const TProcessResult r = RunOnServer(*db, sql);
  ASSERT_EQ(r.ExitCode, 0) << r.Errors << "\n" << sql;
  EXPECT_EQ(Trim(r.Output), expected);

  // Holds back-quotes inside and at the end as well as a semicolon; if one back-quote were left
  // single, the quoted name would end early.
  const std::string name = "a`b; DROP TABLE x; `";
  const std::string qualified = "tv_literals." + QuoteMySQLName(name, 100000);
  // The database is dropped first, so that one left by an interrupted run does not make the
  // creation fail, and dropped again at the end.
  const TProcessResult t = RunOnServer(
      *db, "DROP DATABASE IF EXISTS tv_literals; CREATE DATABASE tv_literals; CREATE TABLE " + qualified +
               " (v int); SELECT HEX(table_name) FROM information_schema.tables WHERE table_schema = 'tv_literals'; "
               "DROP DATABASE tv_literals");
  ASSERT_EQ(t.ExitCode, 0) << t.Errors;
  // The catalog query lists the tables of the database, so equality also shows that exactly one
  // was created, under the full name.
  EXPECT_EQ(Trim(t.Output), Hex(name));
}

}  // namespace
