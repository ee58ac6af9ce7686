#include "ODBCInsertExtractor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "ImportTestSupport.h"
#include "LogFunx.h"
#include "QuickMemoryStream.h"
#include "StringList.h"

namespace {

using importtest::TTestFormatter;

struct Block {
  int64_t from, to;
  bool isLast;
  std::string text;
  bool operator==(const Block& o) const { return from == o.from && to == o.to && isLast == o.isLast && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Block& b) {
  return os << b.from << "-" << b.to << (b.isLast ? " last " : " ") << b.text;
}

// Runs an extractor over the source and records every callback.
class ExtractorRun : public ::testing::Test {
 protected:
  void Use(const std::vector<std::string>& setup) { db = importtest::SqliteSource("extractor", setup); }

  void Extract(const std::string& table, const TStringList* fields, const std::string& filter = {}) {
    x.Database = db.get();
    x.OnStart = [this](TCoreInsertExtractor&) { events.push_back("start"); };
    x.OnEnd = [this](TCoreInsertExtractor&) { events.push_back("end"); };
    x.OnBlockStart = [this](TCoreInsertExtractor&, int64_t rows) { events.push_back("block " + std::to_string(rows)); };
    x.OnLoadRecord = [this](TCoreInsertExtractor&, int64_t recNo, bool& stop) {
      lastRecNo = recNo;
      if (recNo == stopAt) stop = true;
      if (recNo == throwAt) throw Exception("stop here");
    };
    x.OnSaveBlock = [this](TCoreInsertExtractor&, int64_t from, int64_t to, const std::string&, bool isLast) {
      blocks.push_back({from, to, isLast, std::string(stream.Memory(), static_cast<size_t>(stream.Size()))});
      stream.SetSize(0);  // as the import engine empties it once the block is executed
      stream.SetPosition(0);
    };
    f.InsertHeader = "INSERT INTO t VALUES\r\n";
    f.StatementTerminator = ";\r\n";
    x.ExtractInserts(table, fields, stream, f, filter);
  }

  std::unique_ptr<TODBCDatabase> db;
  TODBCInsertExtractor x;
  TTestFormatter f;
  TQuickMemoryStream stream;
  std::vector<std::string> events;
  std::vector<Block> blocks;
  int64_t lastRecNo = 0, stopAt = -1, throwAt = -1;
};

TEST_F(ExtractorRun, TenRowsInBlocksOfFour) {
  Use(importtest::TenRowTable());
  x.RecordsInBlock = 4;
  TStringList fields{"id", "name"};
  Extract("src", &fields);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "block 0", "block 4", "block 8", "end"}));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0],
            (Block{1, 4, false, "INSERT INTO t VALUES\r\n(1,'r1'),\r\n(2,'r2'),\r\n(3,'r3'),\r\n(4,'r4');\r\n"}));
  EXPECT_EQ(blocks[1].from, 5);
  EXPECT_EQ(blocks[1].to, 8);
  EXPECT_FALSE(blocks[1].isLast);
  EXPECT_EQ(blocks[2], (Block{9, 10, true, "INSERT INTO t VALUES\r\n(9,'r9'),\r\n(10,'r10');\r\n"}));
  EXPECT_EQ(x.Formatter, nullptr);
}

TEST_F(ExtractorRun, ZeroRecordsInBlockMakesEveryRowABlock) {
  Use(importtest::TenRowTable());
  x.RecordsInBlock = 0;
  TStringList fields{"id"};
  Extract("src", &fields);
  ASSERT_EQ(blocks.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(blocks[i].from, i + 1);
    EXPECT_EQ(blocks[i].to, i + 1);
    EXPECT_EQ(blocks[i].isLast, i == 9);
  }
  EXPECT_EQ(blocks[6].text, "INSERT INTO t VALUES\r\n(7);\r\n");
}

TEST_F(ExtractorRun, WithoutMultiRowSupportEveryRowIsAStatement) {
  Use(importtest::TenRowTable());
  f.MultiRow = false;
  x.RecordsInBlock = 3;
  TStringList fields{"id"};
  Extract("src", &fields, "id <= 4");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].text,
            "INSERT INTO t VALUES\r\n(1);\r\nINSERT INTO t VALUES\r\n(2);\r\nINSERT INTO t VALUES\r\n(3);\r\n");
  EXPECT_EQ(blocks[1], (Block{4, 4, true, "INSERT INTO t VALUES\r\n(4);\r\n"}));
}

TEST_F(ExtractorRun, EmptyTableGivesStartAndEndOnly) {
  Use({"CREATE TABLE empty_t (id INTEGER)"});
  x.RecordsInBlock = 4;
  Extract("empty_t", nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(stream.Size(), 0);
}

TEST_F(ExtractorRun, EmptyFieldListSelectsAllColumnsInSourceOrder) {
  Use(importtest::TenRowTable());
  x.Database = db.get();
  TStringList none;
  EXPECT_EQ(x.BuildSelectSQL("src", &none, {}), "SELECT * FROM \"src\"");
  TStringList fields{"id", "na\"me"};
  EXPECT_EQ(x.BuildSelectSQL("src", &fields, "id > 2"), "SELECT \"id\", \"na\"\"me\" FROM \"src\" WHERE id > 2");
  x.RecordsInBlock = 100;
  Extract("src", &none, "id = 3");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].text, "INSERT INTO t VALUES\r\n(3,'r3',4.5);\r\n");
}

TEST_F(ExtractorRun, StopFromTheRowCallbackEndsQuietly) {
  Use(importtest::TenRowTable());
  x.RecordsInBlock = 2;
  stopAt = 5;
  TStringList fields{"id"};
  Extract("src", &fields);
  EXPECT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks.back().to, 4);
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 1);
}

TEST_F(ExtractorRun, AnErrorInTheLoopEndsTheRunAndReleasesTheQuery) {
  Use(importtest::TenRowTable());
  db->UseTransaction = true;
  ASSERT_FALSE(db->InTransaction());
  x.RecordsInBlock = 2;
  throwAt = 3;
  TStringList fields{"id"};
  EXPECT_THROW(Extract("src", &fields), Exception);
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(x.StartedTransaction);  // committed on the way out
  EXPECT_EQ(x.Formatter, nullptr);
}

TEST_F(ExtractorRun, AnOpenSourceTransactionIsLeftToItsOwner) {
  Use(importtest::TenRowTable());
  db->UseTransaction = true;
  db->StartTransaction();
  x.RecordsInBlock = 20;
  Extract("src", nullptr);
  EXPECT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(x.StartedTransaction);
  EXPECT_TRUE(db->InTransaction());
  db->Commit();
}

TEST_F(ExtractorRun, RefusedFilterAndMissingTableFailBeforeAnyRow) {
  Use(importtest::TenRowTable());
  try {
    Extract("src", nullptr, "1=1; DROP TABLE src");
    FAIL() << "the filter was run";
  } catch (const ERowFilterError& e) {
    EXPECT_NE(std::string(e.what()).find("table src"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(events.empty());
  const std::string logFile = testenv::MakeTempDir("extractorlog") + "/debug.txt";
  TLog::SetFileName(logFile);
  EXPECT_THROW(Extract("no_such_table", nullptr), Exception);
  EXPECT_TRUE(events.empty());
  TLog::Close();
  std::ifstream logIn(logFile);
  const std::string logText((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find("OpenQuery: Sql=SELECT * FROM \"no_such_table\", Error="), std::string::npos) << logText;
  // The table is still there.
  TDataSet* q = db->OpenQuery("SELECT COUNT(*) FROM src", 0);
  EXPECT_EQ(q->Fields(0).AsInteger(), 10);
  q->Close();
}

// Rows 2, 6 and 7 hold values that do not read as their columns' types: they fail on
// their own, named by table, row and column, and the blocks hold the other rows.
TEST_F(ExtractorRun, RowsThatCannotBeReadFailAloneAndTheBlocksGoOn) {
  std::vector<std::string> setup = {"CREATE TABLE src (id INTEGER, d DATE)"};
  for (int i = 1; i <= 10; ++i) {
    const std::string d = i == 2               ? "'2021-02-30'"
                          : (i == 6 || i == 7) ? "'soon'"
                                               : "'2021-01-0" + std::to_string(i % 10) + "'";
    setup.push_back("INSERT INTO src VALUES (" + std::to_string(i) + ", " + (i == 10 ? "'2021-01-10'" : d) + ")");
  }
  setup.push_back("UPDATE src SET id = 'x9' WHERE id = 9");
  Use(setup);
  x.RecordsInBlock = 4;
  std::vector<std::string> failed;
  x.OnRowFailed = [&](TCoreInsertExtractor&, int64_t recNo, const ERowError& e) {
    failed.push_back(std::to_string(recNo) + ": " + e.what());
  };
  Extract("src", nullptr);
  EXPECT_EQ(failed, (std::vector<std::string>{
                        "2: Table src, row 2, column d: '2021-02-30' is not a valid date",
                        "6: Table src, row 6, column d: 'soon' is not a valid date",
                        "7: Table src, row 7, column d: 'soon' is not a valid date",
                        "9: Table src, row 9, column id: 'x9' is not an integer",
                    }));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0],
            (Block{1, 4, false, "INSERT INTO t VALUES\r\n(1,2021-01-01),\r\n(3,2021-01-03),\r\n(4,2021-01-04);\r\n"}));
  EXPECT_EQ(blocks[1], (Block{5, 8, false, "INSERT INTO t VALUES\r\n(5,2021-01-05),\r\n(8,2021-01-08);\r\n"}));
  EXPECT_EQ(blocks[2], (Block{9, 10, true, "INSERT INTO t VALUES\r\n(10,2021-01-10);\r\n"}));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "block 0", "block 4", "block 8", "end"}));

  // Without a handler the first such row ends the table.
  ExtractorRun::TearDown();
  TODBCInsertExtractor plain;
  plain.Database = db.get();
  TQuickMemoryStream out;
  EXPECT_THROW(plain.ExtractInserts("src", nullptr, out, f, {}), ERowError);
}

// The SQLite driver hands out text up to its first NUL: a table with such a text is read
// through its bytes, and the NUL arrives.
TEST_F(ExtractorRun, SqliteTextWithANulCharacterIsNotCut) {
  Use({"CREATE TABLE src (id INTEGER, s TEXT, v VARCHAR(5))", "INSERT INTO src VALUES (1, 'a' || char(0) || 'b', 'x')",
       "INSERT INTO src VALUES (2, 'plain', NULL)"});
  x.RecordsInBlock = 10;
  // Searched first, or told by the first row, and read column by column.
  for (const bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed" : "column by column");
    x.PackSqliteRows = pack;
    blocks.clear();
    Extract("src", nullptr);
    EXPECT_TRUE(x.ReadTextAsBytes());
    EXPECT_FALSE(x.ReadPackedRows());
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text, "INSERT INTO t VALUES\r\n(1,'a\\0b','x'),\r\n(2,'plain',NULL);\r\n");
    blocks.clear();
    TStringList fields{"id", "s"};
    Extract("src", &fields, "id = 2");
    EXPECT_FALSE(x.ReadTextAsBytes()) << "rows without a NUL are read as text";
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].text, "INSERT INTO t VALUES\r\n(2,'plain');\r\n");
  }
}

// A large table is searched for a NUL in ranges of its rowids at once: a NUL anywhere among
// the rows the filter keeps is found, in a text or in binary bytes of a text column, at either
// end of the rowids and between ranges, with this program's own SQL function and with
// SQLite's instr; a table whose "rowid" is a column of its own, and a view, are searched as a
// whole; a table of more text columns than a function takes arguments is searched in each.
TEST_F(ExtractorRun, NulSearchOfALargeTableInRangesMissesNoRow) {
  std::string wide = "CREATE TABLE wide (k INTEGER PRIMARY KEY", wideRow = "INSERT INTO wide VALUES (1";
  for (int i = 0; i < 130; ++i) {
    wide += ", t" + std::to_string(i) + " TEXT";
    wideRow += i == 120 ? ", 'w' || char(0)" : ", 'w'";
  }
  std::vector<std::string> setup = {"CREATE TABLE src (k INTEGER PRIMARY KEY, s TEXT)",
                                    "CREATE TABLE own (RowId TEXT, s TEXT)",
                                    "CREATE VIEW v AS SELECT k, s FROM src",
                                    "INSERT INTO own VALUES ('x', 'a'), (NULL, 'b' || char(0)), ('7', 'c')",
                                    wide + ")",
                                    wideRow + ")"};
  // Rowids from -50 to 10^12, with gaps.
  for (const char* k : {"-50", "-3", "0", "1", "2", "7", "1000", "1001", "500000", "1000000000000"})
    setup.push_back(std::string("INSERT INTO src VALUES (") + k + ", 'r')");
  std::string file;
  db = importtest::SqliteSource("extractor", setup, &file);
  odbctest::Conn c(odbctest::SqliteConnStr(file));
  const bool split = std::thread::hardware_concurrency() >= 4;
  struct Case {
    std::string table, at, value, filter;  // value: the text of src row at, as SQL
    bool found, inRanges;
  };
  const std::string nul = "'n' || char(0) || k";
  for (const bool own : {true, false}) {
    for (const Case& t : std::vector<Case>{{"src", "", "", "", false, true},
                                           {"src", "-50", nul, "", true, true},
                                           {"src", "1000000000000", nul, "", true, true},
                                           {"src", "1001", nul, "", true, true},
                                           {"src", "2", "x'410042'", "", true, true},
                                           {"src", "2", "x'4142'", "", false, true},
                                           {"src", "500000", nul, "k <> 500000", false, true},
                                           {"v", "7", nul, "", true, false},
                                           {"own", "", "", "", true, false},
                                           {"wide", "", "", "", true, true}}) {
      SCOPED_TRACE(std::string(own ? "own function: " : "instr: ") + t.table + " row " + t.at + " " + t.value +
                   " filter " + t.filter);
      c.Exec("UPDATE src SET s = 'r' || k");
      if (!t.at.empty()) c.Exec("UPDATE src SET s = " + t.value + " WHERE k = " + t.at);
      x.OwnSqliteFunctions = own;
      x.PackSqliteRows = false;  // packed rows need no search
      x.SplitCountRows = t.table == "wide" ? 0 : 1;
      x.RecordsInBlock = 100;
      blocks.clear();
      TStringList fields{t.table == "own" ? "RowId" : "k", "s"};
      Extract(t.table, t.table == "wide" ? nullptr : &fields, t.filter);  // every column of wide
      EXPECT_EQ(x.UsedOwnSqliteFunctions(), own);
      EXPECT_EQ(x.ReadTextAsBytes(), t.found);
      EXPECT_EQ(x.CountParts() > 1, split && t.inRanges && t.table != "wide");
      ASSERT_EQ(blocks.size(), 1u);
      if (t.value == nul && t.found) {
        EXPECT_NE(blocks[0].text.find("'n\\0" + t.at + "'"), std::string::npos) << blocks[0].text;
      }
    }
  }
}

// Names that are not ASCII, in the statements the extractor builds around text and REAL
// columns (a NUL in the text makes it cast them), with the columns listed and with "*".
TEST_F(ExtractorRun, ColumnsNamedOutsideAsciiAreReadAsAnyOther) {
  Use({"CREATE TABLE \"tåbel\" (\"straße\" TEXT, \"名前\" TEXT, \"größe\" REAL, \"ñ\" INTEGER)",
       "INSERT INTO \"tåbel\" VALUES ('a' || char(0) || 'b', '東京', 1.5, 1)",
       "INSERT INTO \"tåbel\" VALUES ('x', 'y', 2.25, 2)"});
  x.RecordsInBlock = 10;
  const std::string rows = "INSERT INTO t VALUES\r\n('a\\0b','東京',1.5,1),\r\n('x','y',2.25,2);\r\n";
  TStringList listed{"straße", "名前", "größe", "ñ"};
  for (const TStringList* fields :
       {static_cast<const TStringList*>(nullptr), static_cast<const TStringList*>(&listed)}) {
    for (const bool pack : {false, true}) {
      SCOPED_TRACE(std::string(fields ? "listed" : "all columns") + (pack ? ", packed" : ""));
      x.PackSqliteRows = pack;
      blocks.clear();
      Extract("tåbel", fields);
      EXPECT_TRUE(x.ReadTextAsBytes());
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_EQ(blocks[0].text, rows);
    }
  }
}

// Every double an SQLite REAL column holds is read as that double, whatever its exponent
// (SQLite's printf is least exact for the largest and smallest ones): random bit patterns,
// stored through the SQLite library itself so that no text stands between.
TEST(SqliteReals, EveryStoredDoubleIsReadWithItsBits) {
  const std::string file = testenv::MakeTempDir("reals") + "/r.db";
  std::vector<uint64_t> stored;
  std::mt19937_64 rng(2026);
  while (stored.size() < 30000) {
    uint64_t bits = rng();
    // A third of them among the largest and the subnormal exponents.
    if (stored.size() % 3 == 0) bits = (bits & 0x800FFFFFFFFFFFFFULL) | (stored.size() % 2 ? 0x7FE0000000000000ULL : 0);
    double d;
    std::memcpy(&d, &bits, 8);
    if (std::isfinite(d)) stored.push_back(bits);
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE r (id INTEGER PRIMARY KEY, d REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?)", -1, &st, nullptr);
    for (size_t i = 0; i < stored.size(); ++i) {
      double d;
      std::memcpy(&d, &stored[i], 8);
      sqlite3_bind_int64(st, 1, int64_t(i));
      sqlite3_bind_double(st, 2, d);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  TODBCDatabase db;
  db.DriverConnectString = odbctest::SqliteConnStr(file);
  db.SetName("source");
  ASSERT_TRUE(db.Connect());
  // Through the packed row's bits, this program's own text of a REAL and SQLite's text.
  for (const auto& [own, pack] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
    SCOPED_TRACE(pack ? "packed bits" : own ? "own text" : "SQLite's text");
    TODBCInsertExtractor x;
    x.Database = &db;
    x.OwnSqliteFunctions = own;
    x.PackSqliteRows = pack;
    TStringList fields{"id", "d"};
    std::unique_ptr<TDataSet> q = x.OpenSourceQuery("r", &fields, "");
    EXPECT_EQ(x.UsedOwnSqliteFunctions(), own);
    EXPECT_EQ(x.ReadPackedRows(), pack);
    size_t rows = 0, differ = 0;
    for (; !q->Eof(); q->Next(), ++rows) {
      const size_t id = size_t(q->Fields(0).AsInteger());
      ASSERT_LT(id, stored.size());
      ASSERT_FALSE(q->Fields(1).HasError()) << q->Fields(1).Error();
      const double d = q->Fields(1).AsFloat();
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      if (bits != stored[id] && ++differ <= 5) ADD_FAILURE() << "row " << id << ": read " << d;
    }
    q->Close();
    EXPECT_EQ(rows, stored.size());
    EXPECT_EQ(differ, 0u);
  }
}

// The values at the edges of a REAL column, and the other values SQLite lets it hold, make
// the same statements and the same row errors through either text of a REAL.
TEST_F(ExtractorRun, RealEdgesAndOtherValuesReadAlikeThroughEitherText) {
  Use({"CREATE TABLE r (id INTEGER PRIMARY KEY, d REAL)",
       "INSERT INTO r VALUES (1, 0.0), (2, -0.0), (3, 9e999), (4, -9e999), (5, 4.9406564584124654e-324), "
       "(6, 1.7976931348623157e308), (7, 0.1), (8, 0.30000000000000004), (9, 5), (10, '2.5'), (11, -1e-300), "
       "(12, 123456789012345678), (13, NULL), (14, 'abc'), (15, x'00'), (16, '')"});
  std::vector<std::string> failed;
  x.OnRowFailed = [&](TCoreInsertExtractor&, int64_t recNo, const ERowError& e) {
    failed.push_back(std::to_string(recNo) + ": " + e.what());
  };
  x.RecordsInBlock = 100;
  TStringList fields{"id", "d"};
  Extract("r", &fields);
  EXPECT_TRUE(x.UsedOwnSqliteFunctions());
  const std::vector<Block> own = blocks;
  const std::vector<std::string> ownFailed = failed;
  blocks.clear();
  failed.clear();
  x.OwnSqliteFunctions = false;
  Extract("r", &fields);
  EXPECT_FALSE(x.UsedOwnSqliteFunctions());
  EXPECT_EQ(own, blocks);
  EXPECT_EQ(ownFailed, failed);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].text,
            "INSERT INTO t VALUES\r\n(1,0),\r\n(2,0),\r\n(5,5e-324),\r\n(6,1.7976931348623157e+308),\r\n(7,0.1),\r\n"
            "(8,0.30000000000000004),\r\n(9,5),\r\n(10,2.5),\r\n(11,-1e-300),\r\n(12,123456789012345680),\r\n"
            "(13,NULL);\r\n");
  EXPECT_EQ(failed, (std::vector<std::string>{
                        "3: Table r, row 3, column d: Field 'd' (ftFloat): the value 'INF' is not a number",
                        "4: Table r, row 4, column d: Field 'd' (ftFloat): the value '-INF' is not a number",
                        "14: Table r, row 14, column d: 'abc' is not a number",
                        "15: Table r, row 15, column d: 'X'00'' is not a number",
                        "16: Table r, row 16, column d: '' is not a number",
                    }));
}

// A block ends before the row that would make its statement too long; a row too long on
// its own fails, naming its widest column and the limit.
TEST_F(ExtractorRun, StatementSizeLimitCutsBlocksAndRefusesARowBeyondIt) {
  Use({"CREATE TABLE src (id INTEGER, s TEXT)", "INSERT INTO src VALUES (1, 'aaaaaaaaaa')",
       "INSERT INTO src VALUES (2, 'bbbbbbbbbb')", "INSERT INTO src VALUES (3, 'cccccccccc')",
       "INSERT INTO src VALUES (4, printf('%.200c', 'x'))", "INSERT INTO src VALUES (5, 'dddddddddd')"});
  x.RecordsInBlock = 100;
  x.MaxStatementBytes = 70;  // header 22, terminator 3, a row 16, a separator 3
  x.LimitText = "the test limit of 70 bytes";
  std::vector<std::string> failed;
  x.OnRowFailed = [&](TCoreInsertExtractor&, int64_t, const ERowError& e) { failed.push_back(e.what()); };
  Extract("src", nullptr);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0],
            "Table src, row 4, column s: the row needs 231 bytes as an INSERT statement, more than the test "
            "limit of 70 bytes allows; its largest value takes 202 bytes");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], (Block{1, 2, false, "INSERT INTO t VALUES\r\n(1,'aaaaaaaaaa'),\r\n(2,'bbbbbbbbbb');\r\n"}));
  EXPECT_EQ(blocks[1], (Block{3, 5, true, "INSERT INTO t VALUES\r\n(3,'cccccccccc'),\r\n(5,'dddddddddd');\r\n"}));
  for (const Block& b : blocks) EXPECT_LE(int64_t(b.text.size()), x.MaxStatementBytes);
}

// Values of 100,000 characters, two rows to a statement, with a formatter that formats only
// and one that tells a value's size first (then a row is placed before it is written): the
// same statements. A row that would not fit any more starts the next block; a failing row
// leaves nothing of itself behind, also when it would have started a block (row 7, refused
// in its last column), so that the small row after it still joins the block before; a row
// beyond the limit on its own fails with its size, and the next row joins the block too.
TEST_F(ExtractorRun, LargeValuesMakeTheSameBlocks) {
  Use({"CREATE TABLE src (id INTEGER, s TEXT, t TEXT)", "INSERT INTO src VALUES (1, printf('%.100000c', 'a'), 'k')",
       "INSERT INTO src VALUES (2, printf('%.100000c', 'b'), 'k')",
       "INSERT INTO src VALUES (3, printf('%.100000c', 'c'), 'k')",
       "INSERT INTO src VALUES ('x', printf('%.100000c', 'e'), 'k')",
       "INSERT INTO src VALUES (5, printf('%.100000c', 'd'), 'k')",
       "INSERT INTO src VALUES (6, printf('%.99999c', 'f') || '''', 'k')",
       "INSERT INTO src VALUES (7, printf('%.100000c', 'g'), 'refused')", "INSERT INTO src VALUES (8, 'small', 'k')",
       "INSERT INTO src VALUES (9, printf('%.300000c', 'h'), 'k')",
       "INSERT INTO src VALUES (10, printf('%.100000c', 'i'), 'k')"});
  x.RecordsInBlock = 100;
  x.MaxStatementBytes = 250000;
  x.LimitText = "the limit";
  f.RefusedValue = "refused";
  auto row = [](int id, const std::string& s) { return "(" + std::to_string(id) + ",'" + s + "','k')"; };
  const std::string head = "INSERT INTO t VALUES\r\n";
  const std::vector<Block> expected = {
      {1, 2, false, head + row(1, std::string(100000, 'a')) + ",\r\n" + row(2, std::string(100000, 'b')) + ";\r\n"},
      {3, 5, false, head + row(3, std::string(100000, 'c')) + ",\r\n" + row(5, std::string(100000, 'd')) + ";\r\n"},
      {6, 10, true,
       head + row(6, std::string(99999, 'f') + "''") + ",\r\n" + row(8, "small") + ",\r\n" +
           row(10, std::string(100000, 'i')) + ";\r\n"},
  };
  for (const bool measures : {false, true}) {
    SCOPED_TRACE(measures ? "measured first" : "formatted first");
    f.Measures = measures;
    blocks.clear();
    std::vector<std::string> failed;
    x.OnRowFailed = [&](TCoreInsertExtractor&, int64_t, const ERowError& e) { failed.push_back(e.what()); };
    Extract("src", nullptr);
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_NE(failed[0].find("row 4, column id"), std::string::npos) << failed[0];
    EXPECT_EQ(failed[1], "Table src, row 7, column t: the value cannot be written");
    EXPECT_EQ(failed[2],
              "Table src, row 9, column s: the row needs 300035 bytes as an INSERT statement, more than the limit "
              "allows; its largest value takes 300002 bytes");
    ASSERT_EQ(blocks.size(), expected.size());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i], expected[i]) << i;
    EXPECT_EQ(stream.Size(), 0);
  }
}

TEST(TCoreInsertExtractor, NoDatabase) {
  TODBCInsertExtractor x;
  TTestFormatter f;
  TQuickMemoryStream s;
  try {
    x.ExtractInserts("t", nullptr, s, f, {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Database to is not specified!");
  }
}

}  // namespace

namespace {

// Every field of the current row as the dataset gives it: definition, value and error.
void AddRow(TDataSet& q, int row, std::vector<std::string>& out) {
  for (int i = 0; i < q.FieldCount(); ++i) {
    const TField& field = q.Fields(i);
    const TFieldDef& d = field.Def();
    const Variant& v = field.Value();
    std::string value = v.IsNull() ? "NULL" : v.AsString();
    if (v.GetKind() == Variant::Kind::Float) {
      const double f = v.AsFloat();
      uint64_t bits;
      std::memcpy(&bits, &f, 8);
      value += " bits " + std::to_string(bits);
    }
    out.push_back(std::to_string(row) + " " + d.Name + " type " + std::to_string(int(d.DataType)) + " size " +
                  std::to_string(d.Size) + "." + std::to_string(d.Precision) + "." + std::to_string(d.Scale) +
                  (d.Required ? " required" : "") + " kind " + std::to_string(int(v.GetKind())) + " " + value +
                  (field.HasError() ? " error " + field.Error() : ""));
  }
}

// Every field of every row as the dataset gives it.
std::vector<std::string> ReadAll(TODBCInsertExtractor& x, const std::string& table, const std::string& filter) {
  std::vector<std::string> out;
  std::unique_ptr<TDataSet> q = x.OpenSourceQuery(table, nullptr, filter);
  for (int row = 1; !q->Eof(); q->Next(), ++row) AddRow(*q, row, out);
  q->Close();
  return out;
}

}  // namespace

// Rows read packed into one value each give the fields that reading their columns gives:
// every declared type with values of its own and of other kinds SQLite lets it hold, a column
// without a type (described by its first row), text with trailing blanks trimmed and kept; a row with a binary value, a
// text with a NUL or a large text makes the table be read column by column, unless the filter leaves it out.
TEST_F(ExtractorRun, PackedRowsReadAsTheirColumns) {
  std::string file;
  db = importtest::SqliteSource(
      "extractor",
      {"CREATE TABLE m (i INTEGER NOT NULL, r REAL NOT NULL DEFAULT 0, n NUMERIC(12,2), b BIGINT, d DATE, t TIME, ts "
       "DATETIME, "
       "bo BOOLEAN, c CHAR(5), v VARCHAR(10), tx TEXT, u, sm SMALLINT)",
       "INSERT INTO m VALUES (1, 1.5, '12.50', 9007199254740993, '2021-01-02', '10:11:12', "
       "'2021-01-02 03:04:05.123', 1, 'ab   ', 'x', 'ü€ O''Neil \\ ;', 7, 3)",
       "INSERT INTO m VALUES (2, 'abc', 'x', '12', '2021-02-30', '25:00', '2021-01-02T03:04:05Z', 'yes', NULL, 12, "
       "3.25, 'text', 70000)",
       "INSERT INTO m VALUES (3, 1e300, 1e20, -5, 2459000.5, NULL, '2021-01-02', 0, 'a', '', '', 1.0, 'z')",
       "INSERT INTO m VALUES (4, -0.0, 12, 1.5, '0000-01-01', '1:2', 20210102, 2, 'abcde', 'v  ', 'x  ', -0.0, NULL)",
       "INSERT INTO m VALUES (5, 9e999, -9e999, 123456789012345678901234567890, '', ' 2021-01-01', '', '', ' ', "
       "NULL, NULL, 1e-300, NULL)",
       "INSERT INTO m VALUES (6, 0.1, 0.30000000000000004, -9223372036854775808, '2024-02-29', '23:59:59.999999', "
       "'2021-01-02 03:04', '1', 'ab', 'ß', 'ünïcödé', 123456.78901, 32767)",
       "INSERT INTO m (i) VALUES (7)"},
      &file);
  odbctest::Conn c(odbctest::SqliteConnStr(file));
  struct Case {
    std::string extra, filter;  // a row added for the case, the filter
    bool packed;
  };
  const std::vector<Case> cases = {{"", "", true},
                                   {"", "i >= 2", true},
                                   {"INSERT INTO m (i, u) VALUES (8, x'4100')", "", false},
                                   {"INSERT INTO m (i, u) VALUES (8, x'4100')", "i <> 8", true},
                                   {"INSERT INTO m (i, tx) VALUES (8, 'a' || char(0) || 'b')", "", false},
                                   {"INSERT INTO m (i, n) VALUES (8, printf('%.*c', 70000, 'x'))", "", false}};
  for (const Case& t : cases)
    for (const bool trim : {false, true}) {
      SCOPED_TRACE(t.extra + " filter " + t.filter + (trim ? " trimmed" : ""));
      c.Exec("DELETE FROM m WHERE i = 8");
      if (!t.extra.empty()) c.Exec(t.extra);
      x.Database = db.get();
      x.TrimTrailingSpaces = trim;
      x.PackSqliteRows = true;
      const std::vector<std::string> packed = ReadAll(x, "m", t.filter);
      EXPECT_EQ(x.ReadPackedRows(), t.packed);
      x.PackSqliteRows = false;
      const std::vector<std::string> columns = ReadAll(x, "m", t.filter);
      EXPECT_FALSE(x.ReadPackedRows());
      EXPECT_EQ(packed, columns);
      EXPECT_GE(columns.size(), 6u * 13);
    }
}

// Rows read in one pass: a row the packing function cannot pack (a binary value, a text with a
// NUL, a large text), in the middle, last or in a run, and the rows after it come from
// the statement that reads the columns one by one, each row once and in order, as the search
// and a read column by column give them (fields, values, errors), also with a filter; where
// trailing blanks are trimmed (the statements describe the texts apart) or the filter may
// order the rows, the table is searched first as before; a first row that cannot be packed
// has the table read column by column.
TEST_F(ExtractorRun, RowsThatCannotBePackedComeOnceInOrderInOnePass) {
  std::string file;
  db = importtest::SqliteSource(
      "extractor", {"CREATE TABLE p (k INTEGER PRIMARY KEY, s TEXT, r REAL, v VARCHAR(8), n INTEGER)"}, &file);
  odbctest::Conn c(odbctest::SqliteConnStr(file));
  for (int k = 1; k <= 40; ++k)
    c.Exec("INSERT INTO p VALUES (" + std::to_string(k) + ", 'row " + std::to_string(k) + "  ', " + std::to_string(k) +
           " / 7.0, 'v" + std::to_string(k % 3) + " ', " + (k % 5 ? std::to_string(k) : "'x'") + ")");
  const std::string blob = "x'00FF41'", nul = "'a' || char(0) || 'b'", large = "printf('%.*c', 70000, 'y')";
  struct Case {
    std::vector<std::pair<int, std::string>> odd;  // rows whose s becomes a value that cannot be packed
    std::string filter;
    bool trim, onePass;
  };
  const std::vector<Case> cases = {
      {{}, "", false, true},
      {{{1, nul}}, "", false, true},
      {{{2, large}}, "", false, true},
      {{{20, blob}}, "", false, true},
      {{{40, large}}, "", false, true},
      {{{7, nul}, {8, blob}, {9, large}, {30, nul}}, "", false, true},
      {{{3, blob}, {25, nul}}, "k % 2 = 1", false, true},
      {{{4, blob}}, "k % 2 = 1", false, true},
      {{{15, nul}}, "", true, false},
      {{{15, nul}}, "v <> 'limit'", false, false},
  };
  // Scanned in the order of the rowids, and in that of an index that holds every column.
  // With a forward-only cursor and with a scrollable one.
  for (const bool forward : {false, true})
    for (const bool index : {false, true})
      for (const Case& t : cases) {
        c.Exec(index ? "CREATE INDEX IF NOT EXISTS covering ON p (v DESC, s, r, n, k)"
                     : "DROP INDEX IF EXISTS covering");
        // Under the index a range of it, which SQLite reads in its order.
        const std::string filter = !index ? t.filter : t.filter.empty() ? "v >= ''" : t.filter + " AND v >= ''";
        std::string trace = filter + (t.trim ? " trimmed" : "") + (index ? " index" : "") + (forward ? " forward" : "");
        c.Exec("UPDATE p SET s = 'row ' || k || '  '");
        for (const auto& [k, value] : t.odd) {
          c.Exec("UPDATE p SET s = " + value + ", r = 0.1 * k, v = 3.25 WHERE k = " + std::to_string(k));
          trace += " " + std::to_string(k) + ":" + value;
        }
        SCOPED_TRACE(trace);
        x.Database = db.get();
        x.TrimTrailingSpaces = t.trim;
        x.ForwardOnly = forward;
        x.PackSqliteRows = true;
        const std::vector<std::string> packed = ReadAll(x, "p", filter);
        // Row 1 is the first in the order of the rowids: the table is read column by column.
        const bool first = !index && !t.odd.empty() && t.odd[0].first == 1;
        EXPECT_EQ(x.ReadPackedRows(), (t.onePass && !first) || t.odd.empty());
        x.PackSqliteRows = false;
        const std::vector<std::string> columns = ReadAll(x, "p", filter);
        EXPECT_EQ(packed, columns);
        EXPECT_EQ(columns.size(), 5u * (t.filter.find('%') == std::string::npos ? 40 : 20));
        if (index) {
          ASSERT_FALSE(columns.empty());
          EXPECT_NE(columns[0], "1 k type 3 size 0.0.0 kind 3 1") << "not in the index's order";
        }
      }
}

// A table of more columns than one SQLite function takes is packed in parts: every value as
// reading the columns gives it (REAL columns in every part, NULLs, texts), also when a row in
// the middle holds a value of a later part that cannot be packed.
TEST_F(ExtractorRun, RowsOfManyColumnsArePackedInParts) {
  for (const int count : {101, 200, 257}) {
    SCOPED_TRACE(std::to_string(count) + " columns");
    std::string create = "CREATE TABLE w (k INTEGER PRIMARY KEY", file;
    for (int i = 1; i < count; ++i)
      create += ", c" + std::to_string(i) + (i % 3 == 0 ? " REAL" : i % 3 == 1 ? " TEXT" : " INTEGER");
    db = importtest::SqliteSource("extractor", {create + ")"}, &file);
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    for (int k = 1; k <= 12; ++k) {
      std::string row = "INSERT INTO w VALUES (" + std::to_string(k);
      for (int i = 1; i < count; ++i) {
        const int v = k * 31 + i;
        row += v % 11 == 0  ? ", NULL"
               : i % 3 == 0 ? ", " + std::to_string(v) + " / 7.0"
               : i % 3 == 1 ? ", 'v" + std::to_string(v) + " ''ü'"
                            : ", " + std::to_string(v - 1000);
      }
      c.Exec(row + ")");
    }
    for (const bool odd : {false, true}) {
      SCOPED_TRACE(odd ? "a blob in row 6" : "");
      if (odd) c.Exec("UPDATE w SET c" + std::to_string(count - 2) + " = x'00FF' WHERE k = 6");
      x.Database = db.get();
      x.PackSqliteRows = true;
      const std::vector<std::string> packed = ReadAll(x, "w", "");
      EXPECT_TRUE(x.ReadPackedRows());
      x.PackSqliteRows = false;
      const std::vector<std::string> columns = ReadAll(x, "w", "");
      EXPECT_EQ(packed, columns);
      EXPECT_EQ(columns.size(), 12u * size_t(count));
    }
  }
}

// Two statements of one connection read packed rows in turn, the second run before the first
// fetches its first row, each row from its own statement: every field as reading the columns
// gives it.
TEST_F(ExtractorRun, PackedRowsOfTwoStatementsReadInTurn) {
  std::string file;
  db = importtest::SqliteSource("extractor", {"CREATE TABLE p (k INTEGER PRIMARY KEY, s TEXT, r REAL, d DATE)"}, &file);
  odbctest::Conn c(odbctest::SqliteConnStr(file));
  for (int k = 1; k <= 30; ++k)
    c.Exec("INSERT INTO p VALUES (" + std::to_string(k) + ", 'row " + std::to_string(k) + " ü''', " +
           std::to_string(k) + " / 7.0, '2021-01-" + std::to_string(10 + k % 19) + "')");
  x.Database = db.get();
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "scrollable");
    x.ForwardOnly = forward;
    x.PackSqliteRows = false;
    const std::vector<std::string> low = ReadAll(x, "p", "k <= 15"), high = ReadAll(x, "p", "k > 15");
    x.PackSqliteRows = true;
    std::unique_ptr<TDataSet> a = x.OpenSourceQuery("p", nullptr, "k <= 15");
    EXPECT_TRUE(x.ReadPackedRows());
    std::unique_ptr<TDataSet> b = x.OpenSourceQuery("p", nullptr, "k > 15");
    EXPECT_TRUE(x.ReadPackedRows());
    std::vector<std::string> readLow, readHigh;
    for (int row = 1; !a->Eof() || !b->Eof(); ++row) {
      if (!a->Eof()) AddRow(*a, row, readLow), a->Next();
      if (!b->Eof()) AddRow(*b, row, readHigh), b->Next();
    }
    a->Close();
    b->Close();
    EXPECT_EQ(readLow, low);
    EXPECT_EQ(readHigh, high);
    EXPECT_EQ(low.size(), 4u * 15);
  }
}

// A statement that fails at a row: the rows before it, read packed in blocks of rows, then the
// statement's error, as reading one row at a time gives them.
TEST_F(ExtractorRun, PackedRowsBeforeAFailingRowComeThenItsError) {
  std::string file;
  db = importtest::SqliteSource("extractor", {"CREATE TABLE p (k INTEGER PRIMARY KEY, s TEXT)"}, &file);
  odbctest::Conn c(odbctest::SqliteConnStr(file));
  for (int k = 1; k <= 100; ++k)
    c.Exec("INSERT INTO p VALUES (" + std::to_string(k) + ", 'row " + std::to_string(k) + "')");
  // abs() of the smallest integer fails the statement at row 70.
  const std::string filter = "CASE WHEN k < 70 THEN 1 ELSE abs(-9223372036854775807 - 1) END";
  x.Database = db.get();
  for (const bool forward : {true, false})
    for (const bool pack : {true, false}) {
      SCOPED_TRACE(std::string(forward ? "forward" : "scrollable") + (pack ? " packed" : ""));
      x.ForwardOnly = forward;
      x.PackSqliteRows = pack;
      std::vector<std::string> rows;
      std::string error;
      try {
        std::unique_ptr<TDataSet> q = x.OpenSourceQuery("p", nullptr, filter);
        EXPECT_EQ(x.ReadPackedRows(), pack);
        for (int row = 1; !q->Eof(); q->Next(), ++row) AddRow(*q, row, rows);
      } catch (const std::exception& e) {
        error = e.what();
      }
      EXPECT_NE(error.find("integer overflow"), std::string::npos) << error;
      // Packed rows on a forward-only cursor are read as the statement steps: the rows before
      // the failing one come first. Otherwise the driver, or the search for values that are
      // read apart, runs into the failing row before any row comes.
      if (forward && pack) {
        ASSERT_EQ(rows.size(), 2u * 69);
        EXPECT_EQ(rows[0], "1 k type 3 size 0.0.0 kind 3 1");
        EXPECT_EQ(rows[rows.size() - 1], "69 s type 16 size 0.0.0 kind 8 row 69");
      } else {
        EXPECT_TRUE(rows.empty());
      }
    }
}

// Large texts and binary values of a table read column by column come past the driver: the
// fields are those the driver's reading gives, byte for byte, for texts of every size about the
// limit with quotes, semicolons, backslashes and multi-byte UTF-8, binary values of every byte
// value, with values of other kinds in the same columns (a text in the BLOB column, a binary
// value in the TEXT column), beside a VARCHAR column with trailing blanks (trimmed and kept) and
// a column without a type, whose first row decides how they are read (both read by the driver),
// in a table that a filter reads in part, and over a row whose value fails. Where the driver
// reads every row at once (StepAPI=0) the values are read through it.
TEST_F(ExtractorRun, LargeValuesPastTheDriverReadAsThroughIt) {
  auto text = [](size_t n, char seed) {
    const std::string piece = std::string("a'b;c\\d \xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E ") + seed;
    std::string s;
    while (s.size() < n) s += piece;
    s.resize(n - 1);
    while (s.back() & 0x80) s.pop_back();  // whole characters
    return s + seed;
  };
  const std::string big = text(300000, '1');
  std::string file;
  db = importtest::SqliteSource("extractor",
                                {"CREATE TABLE w (id INTEGER, t TEXT, c VARCHAR(10), u, b BLOB, n INTEGER)"}, &file);
  {
    // Values as they are, bound: kinds and sizes as given.
    sqlite3* lite = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &lite), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(lite, "INSERT INTO w VALUES (?, ?, ?, ?, ?, ?)", -1, &st, nullptr), SQLITE_OK);
    std::string blob(300000, '\0');
    std::string noNul(70000, '\0');  // a binary value in a text column: one with a NUL would be cast
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = char(i * 7);
    for (size_t i = 0; i < noNul.size(); ++i) noNul[i] = char(i % 255 + 1);
    struct Value {
      char kind;  // T text, B binary, I integer, R real, N NULL
      std::string text;
    };
    const std::vector<std::vector<Value>> rows = {
        {{'I', "1"}, {'T', big}, {'T', text(100000, '2') + "   "}, {'T', text(70000, '3')}, {'B', blob}, {'I', "1"}},
        {{'I', "2"}, {'T', "small"}, {'T', "ab  "}, {'I', "5"}, {'B', std::string(1, '\0')}, {'I', "2"}},
        {{'I', "3"}, {'N', ""}, {'T', text(65536, '4')}, {'B', "A\xFF"}, {'T', text(80000, '7')}, {'I', "3"}},
        {{'I', "4"},
         {'R', "1.5"},
         {'B', noNul.substr(0, 66000)},
         {'T', text(65535, '5')},
         {'B', blob.substr(1, 65536)},
         {'T', "x"}},
        {{'I', "5"}, {'B', noNul}, {'N', ""}, {'N', ""}, {'B', blob.substr(3, 65535)}, {'I', "5"}},
        {{'I', "6"}, {'T', text(65537, '6')}, {'N', ""}, {'N', ""}, {'N', ""}, {'I', "6"}},
    };
    for (const auto& row : rows) {
      for (int i = 0; i < int(row.size()); ++i) {
        const Value& v = row[size_t(i)];
        if (v.kind == 'T') sqlite3_bind_text(st, i + 1, v.text.data(), int(v.text.size()), SQLITE_STATIC);
        if (v.kind == 'B') sqlite3_bind_blob(st, i + 1, v.text.data(), int(v.text.size()), SQLITE_STATIC);
        if (v.kind == 'I') sqlite3_bind_int64(st, i + 1, std::stoll(v.text));
        if (v.kind == 'R') sqlite3_bind_double(st, i + 1, std::stod(v.text));
        if (v.kind == 'N') sqlite3_bind_null(st, i + 1);
      }
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The same rows with a number first in the column without a type.
    ASSERT_EQ(sqlite3_exec(lite,
                           "CREATE TABLE w2 (id INTEGER, t TEXT, c VARCHAR(10), u, b BLOB, n INTEGER); "
                           "INSERT INTO w2 SELECT id, t, c, CASE id WHEN 1 THEN 7 ELSE u END, b, n FROM w; "
                           "CREATE TABLE w3 (id INTEGER PRIMARY KEY, t TEXT, c VARCHAR(10), u, b BLOB, n INTEGER) "
                           "WITHOUT ROWID; INSERT INTO w3 SELECT * FROM w",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(lite);
  }
  auto whole = std::make_unique<TODBCDatabase>();
  whole->DriverConnectString = odbctest::SqliteConnStr(file) + "StepAPI=0;";
  ASSERT_TRUE(whole->Connect());
  for (TODBCDatabase* source : {db.get(), whole.get()})
    for (const char* table : {"w", "w2", "w3"})
      for (const char* filter : {"", "id >= 3"})
        for (const bool trim : {false, true})
          for (const bool fromTable : {false, true}) {
            SCOPED_TRACE(std::string(table) + " filter " + filter + (trim ? " trimmed" : "") +
                         (source == whole.get() ? " rows read at once" : "") + (fromTable ? " from the table" : ""));
            x.Database = source;
            x.TrimTrailingSpaces = trim;
            x.ForwardOnly = true;  // as the copy reads
            x.TakeLargeSqliteValues = false;
            const std::vector<std::string> plain = ReadAll(x, table, filter);
            EXPECT_FALSE(x.TakesLargeValues());
            x.TakeLargeSqliteValues = true;
            x.TakeFromTable = fromTable;
            const std::vector<std::string> taken = ReadAll(x, table, filter);
            EXPECT_EQ(x.TakesLargeValues(), source == db.get());
            // A table WITHOUT ROWID is read through SQLite's copy.
            EXPECT_EQ(x.TakesFromTable(), fromTable && source == db.get() && std::string(table) != "w3");
            // The large texts lie in rows 1, 3, 4 and 6, some of which the filter keeps.
            EXPECT_EQ(x.TakesTextsFromTable(), x.TakesFromTable());
            EXPECT_FALSE(x.ReadPackedRows());
            ASSERT_EQ(taken.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(taken[i] == plain[i]) << "field " << i;
            if (*filter == '\0') {
              EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [&](const std::string& field) {
                return field.compare(0, 4, "1 t ") == 0 && field.size() > big.size() &&
                       field.compare(field.size() - big.size() - 1, std::string::npos, " " + big) == 0;
              }));
            }
          }
}

namespace {

// Large binary values read in pieces from the table as they are written give the statements
// that the same values read whole through the driver give: each row's text where it was
// measured, in blocks and alone, and through the row buffer; where the formatter does not
// write them in hexadecimal they are read whole.
TEST_F(ExtractorRun, BinaryValuesReadInPiecesMakeTheSameStatements) {
  std::string file;
  db = importtest::SqliteSource("extractor", {"CREATE TABLE b (id INTEGER PRIMARY KEY, v BLOB, w BLOB)"}, &file);
  {
    sqlite3* lite = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &lite), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(lite, "INSERT INTO b VALUES (?, ?, ?)", -1, &st, nullptr), SQLITE_OK);
    std::mt19937 random(7);
    auto bytes = [&](size_t n) {
      std::string v(n, '\0');
      for (char& c : v) c = char(random() & 0xFF);
      return v;
    };
    // Sizes around the one from which values are taken and around the pieces (256 KiB).
    const std::vector<std::pair<int, int>> sizes = {{70000, 0},    {-1, 65536},  {262144, 262145}, {65535, 3 << 20},
                                                    {1 << 20, -1}, {10, 786431}, {0, 2 << 20},     {(3 << 20) + 1, 5}};
    int id = 0;
    for (const auto& [v, w] : sizes) {
      sqlite3_bind_int(st, 1, ++id);
      const std::string a = bytes(size_t(std::max(v, 0))), b = bytes(size_t(std::max(w, 0)));
      if (v < 0)
        sqlite3_bind_null(st, 2);
      else
        sqlite3_bind_blob(st, 2, a.data(), int(a.size()), SQLITE_TRANSIENT);
      if (w < 0)
        sqlite3_bind_null(st, 3);
      else
        sqlite3_bind_blob(st, 3, b.data(), int(b.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(lite);
  }
  x.ForwardOnly = true;  // as the copy reads
  x.RecordsInBlock = 3;
  for (const bool hex : {true, false})
    for (const bool multiRow : {true, false})
      for (const bool measures : {false, true})
        for (const int64_t limit : {int64_t(0), int64_t(64) << 20}) {
          SCOPED_TRACE(std::string(hex ? "hexadecimal" : "as text") + (multiRow ? ", rows in blocks" : ", rows alone") +
                       (measures ? ", measured" : "") + (limit ? ", under a limit" : ""));
          f.HexPrefix = hex ? std::optional<std::string>("0x") : std::nullopt;
          f.MultiRow = multiRow;
          f.Measures = measures;
          x.MaxStatementBytes = limit;
          x.TakeLargeSqliteValues = false;
          blocks.clear();
          Extract("b", nullptr);
          EXPECT_FALSE(x.TakesLargeValues());
          const std::vector<Block> whole = blocks;
          x.TakeLargeSqliteValues = true;
          blocks.clear();
          Extract("b", nullptr);
          EXPECT_TRUE(x.TakesFromTable());
          ASSERT_EQ(blocks.size(), whole.size());
          for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(blocks[i] == whole[i]) << "block " << i;
        }
  f.HexPrefix.reset();
}

// Under a statement limit far above them, rows of large values still come a few to a block: a
// block ends before a row that would take it past 16 MB, and every value arrives whole.
TEST_F(ExtractorRun, BlocksOfLargeValuesEndBeforeSixteenMegabytes) {
  Use({"CREATE TABLE big (id INTEGER, v TEXT)", "INSERT INTO big VALUES (1, printf('%.7000000c', 'a'))",
       "INSERT INTO big VALUES (2, printf('%.7000000c', 'b'))", "INSERT INTO big VALUES (3, printf('%.7000000c', 'c'))",
       "INSERT INTO big VALUES (4, 'small')", "INSERT INTO big VALUES (5, printf('%.10000000c', 'd'))"});
  x.RecordsInBlock = 100;
  x.MaxStatementBytes = 64 << 20;
  for (const bool measures : {false, true}) {
    SCOPED_TRACE(measures ? "measured first" : "formatted first");
    f.Measures = measures;
    blocks.clear();
    Extract("big", nullptr);
    ASSERT_EQ(blocks.size(), 3u);
    const std::vector<std::pair<int64_t, int64_t>> ranges = {{1, 2}, {3, 4}, {5, 5}};
    const std::string head = "INSERT INTO t VALUES\r\n";
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].from, ranges[i].first);
      EXPECT_EQ(blocks[i].to, ranges[i].second);
      EXPECT_LE(blocks[i].text.size(), size_t(16) << 20);
    }
    EXPECT_EQ(blocks[0].text,
              head + "(1,'" + std::string(7000000, 'a') + "'),\r\n(2,'" + std::string(7000000, 'b') + "');\r\n");
    EXPECT_EQ(blocks[1].text, head + "(3,'" + std::string(7000000, 'c') + "'),\r\n(4,'small');\r\n");
    EXPECT_EQ(blocks[2].text, head + "(5,'" + std::string(10000000, 'd') + "');\r\n");
  }
}

}  // namespace
