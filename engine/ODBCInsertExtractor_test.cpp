#include "ODBCInsertExtractor.h"

#include <gtest/gtest.h>

#include <fstream>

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

// Runs an extractor over the source and records every callback.
class ExtractorRun : public ::testing::Test {
protected:
  void Use(const std::vector<std::string>& setup) { db = importtest::SqliteSource("extractor", setup); }

  void Extract(const std::string& table, const TStringList* fields, const std::string& filter = {}) {
    x.Database = db.get();
    x.OnStart = [this](TCoreInsertExtractor&) { events.push_back("start"); };
    x.OnEnd = [this](TCoreInsertExtractor&) { events.push_back("end"); };
    x.OnBlockStart = [this](TCoreInsertExtractor&, int64_t rows) {
      events.push_back("block " + std::to_string(rows));
      stream.SetSize(0);
    };
    x.OnLoadRecord = [this](TCoreInsertExtractor&, int64_t recNo, bool& stop) {
      lastRecNo = recNo;
      if (recNo == stopAt) stop = true;
      if (recNo == throwAt) throw Exception("stop here");
    };
    x.OnSaveBlock = [this](TCoreInsertExtractor&, int64_t from, int64_t to, const std::string&, bool isLast) {
      blocks.push_back({from, to, isLast, std::string(stream.Memory(), static_cast<size_t>(stream.Size()))});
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
  EXPECT_EQ(blocks[0], (Block{1, 4, false, "INSERT INTO t VALUES\r\n(1,'r1'),\r\n(2,'r2'),\r\n(3,'r3'),\r\n(4,'r4');\r\n"}));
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
