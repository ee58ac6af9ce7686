// A MariaDB table read through the MariaDB ODBC driver, which holds a whole result, comes in
// pages of its key and arrives in a MariaDB target as it stood: every row once, every value
// equal (compared on the server as hexadecimal text), for keys of integers, exact numbers,
// composite keys, texts whose collation ties letters that differ in bytes ('a', 'A', 'a ')
// and binary strings; a table whose key does not serve (none, a NULL-able unique key, an
// engine without transactions) is read in one statement and arrives as well. Rows changed on
// the source while its pages are read do not reach the target: the pages read one snapshot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "ImportTestSupport.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MySQLImportEngine.h"
#include "MySQLTestSupport.h"
#include "ODBCInsertExtractor.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "QuickMemoryStream.h"
#include "StringList.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

namespace {

const char* const kSource = "tv_pages_src";
const char* const kTarget = "tv_pages_tgt";

// Small pages, so that a few rows take many of them.
class PageRows {
 public:
  explicit PageRows(int64_t rows) : FSaved(TOdbcQuickQuery::MaxPageRows) { TOdbcQuickQuery::MaxPageRows = rows; }
  ~PageRows() { TOdbcQuickQuery::MaxPageRows = FSaved; }

 private:
  int64_t FSaved;
};

class MySqlSourcePages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testenv::MariaDb()) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    InitMyEngine();
    Admin = mytest::ConnectTestServer();
    for (const char* db : {kSource, kTarget}) {
      Admin->Connection().ExecSQL(std::string("DROP DATABASE IF EXISTS ") + db);
      Admin->Connection().ExecSQL(std::string("CREATE DATABASE ") + db + " CHARACTER SET utf8mb4");
    }
  }
  void TearDown() override {
    if (!Admin) return;
    for (const char* db : {kSource, kTarget}) Admin->Connection().ExecSQL(std::string("DROP DATABASE IF EXISTS ") + db);
  }

  // The same table in the source and the target, the rows in the source.
  void Make(const std::string& definition, const std::vector<std::string>& inserts) {
    for (const char* db : {kSource, kTarget})
      Admin->Connection().ExecSQL("CREATE TABLE " + std::string(db) + "." + definition);
    for (const std::string& values : inserts)
      Admin->Connection().ExecSQL(std::string("INSERT INTO ") + kSource + ".t VALUES " + values);
  }

  std::unique_ptr<TODBCDatabase> Source() {
    auto source = std::make_unique<TODBCDatabase>();
    source->DriverConnectString = *odbctest::MariaDbConnStr(kSource);
    source->SetName("source");
    EXPECT_TRUE(source->Connect());
    return source;
  }

  // Whether the extractor reads the table in pages.
  bool ReadsInPages(TODBCDatabase& source) { return importtest::ReadsInPages(source, "t"); }

  // Copies t from the source into the target with the MySQL import engine; onRow runs at each
  // row read.
  TImportState Copy(TODBCDatabase& source, const std::vector<std::string>& columns,
                    const std::function<void(int64_t)>& onRow = {}) {
    TMyProjectInfo project;
    project.SourceDatabase().ConnectionType = "ODBC";
    project.DataOptions().RecordsInBlock = 4;
    project.DataOptions().SourceDBForwardCursor = true;
    project.DataOptions().SourceDBUseTransaction = UseTransaction;
    project.DataOptions().SourceDBIsolationLevel = Isolation;
    TImportTable* t = project.ImportTableList().Add();
    t->SourceTable = t->DestTable = "t";
    t->DataImportMode = TDataImportMode::dimInsertAll;
    for (const std::string& c : columns) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = c;
    }
    return mytest::CopyIntoTestDatabase(source, kTarget, project, Log, [&](int code, int64_t value) {
      if (code == 101 && onRow) onRow(value);
    });
  }

  // Every row of t in a database as the hexadecimal text of its values, in order.
  std::vector<std::string> HexRows(const std::string& db, const std::vector<std::string>& columns,
                                   const std::string& table = "t") {
    std::string row;
    for (const std::string& c : columns) row += (row.empty() ? "" : ", '|', ") + ("IFNULL(HEX(`" + c + "`), 'N')");
    return mytest::Rows(*Admin, "SELECT CONCAT(" + row + ") AS r FROM " + db + "." + table + " ORDER BY r");
  }

  std::unique_ptr<TMyDatabase> Admin;
  bool UseTransaction = false;
  TTransactionIsolationLevel Isolation = TTransactionIsolationLevel::tilDefault;
  std::string Log;
};

struct TKeyCase {
  const char* Name;
  std::string Definition;
  std::vector<std::string> Inserts;
  std::vector<std::string> Columns;
  bool Paged;
};

TEST_F(MySqlSourcePages, EveryRowArrivesOnceWhateverTheKey) {
  const std::string many = [] {
    std::string v;
    for (int i = 1; i <= 40; ++i)
      v += (i > 1 ? "," : "") + Format("(%d, %s, REPEAT('x', %d), %s)", i * 3 - 60, i % 5 ? "'v'" : "NULL", i * 7,
                                       i % 4 ? "UNHEX('00FF10')" : "NULL");
    return v;
  }();
  const TKeyCase cases[] = {
      {"integer primary key, values and NULLs of every column kind",
       "t (id INT PRIMARY KEY, s VARCHAR(10), txt TEXT, b BLOB) ENGINE=InnoDB",
       {many},
       {"id", "s", "txt", "b"},
       true},
      {"composite key with ties in its first column",
       "t (a INT NOT NULL, b VARCHAR(10) NOT NULL, v INT, PRIMARY KEY (a, b)) ENGINE=InnoDB",
       {"(1,'x',1),(1,'y',2),(1,'z',3),(2,'a',4),(2,'B',5),(3,'',6),(0,'q',7),(-1,'q',8),(1,'xx',9)"},
       {"a", "b", "v"},
       true},
      {"text key of a case- and accent-blind collation that pads with spaces",
       "t (k VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci PRIMARY KEY, v INT) ENGINE=InnoDB",
       {"('a',1),('B',2),('c',3),('D',4),('e ',5),('F',6),('zz',7),('',8),('Ω',9),('😀',10),('ß',11),(' x',12)"},
       {"k", "v"},
       true},
      {"text key of a binary collation that does not pad",
       "t (k VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin PRIMARY KEY, v INT) ENGINE=InnoDB",
       {"('a',1),('a ',2),('a  ',3),('A',4),('',5),(' ',6),('b',7),('a\\t',8),('Ä',9)"},
       {"k", "v"},
       true},
      {"latin1 text key of the Swedish collation",
       "t (k CHAR(4) CHARACTER SET latin1 COLLATE latin1_swedish_ci PRIMARY KEY, v INT) ENGINE=InnoDB",
       {"('å',1),('ä',2),('ö',3),('z',4),('a',5),('Y',6),('b ',7)"},
       {"k", "v"},
       true},
      {"binary key with zero bytes",
       "t (k VARBINARY(8) PRIMARY KEY, v INT) ENGINE=InnoDB",
       {"(X'00',1),(X'0000',2),(X'FF',3),(X'',4),(X'7F00',5),(X'80',6),(X'01',7)"},
       {"k", "v"},
       true},
      {"exact numbers at their limits",
       "t (d DECIMAL(20,4) NOT NULL, u BIGINT UNSIGNED NOT NULL, v INT, PRIMARY KEY (d, u)) ENGINE=InnoDB",
       {"(-9999999999999999.9999,0,1),(0,18446744073709551615,2),(0,1,3),(0.0001,5,4),(-0.0001,5,5),(12.5,7,6)"},
       {"d", "u", "v"},
       true},
      {"unique key on NOT NULL columns without a primary key",
       "t (k VARCHAR(10) NOT NULL, v INT, UNIQUE KEY uk (k)) ENGINE=InnoDB",
       {"('q',1),('Q2',2),('r',3),('s ',4),('t',5),('u',6)"},
       {"k", "v"},
       true},
      {"no key: rows that repeat",
       "t (a INT, b VARCHAR(5)) ENGINE=InnoDB",
       {"(1,'a'),(1,'a'),(1,'A'),(NULL,NULL),(NULL,NULL),(2,'a ')"},
       {"a", "b"},
       false},
      {"unique key that allows NULL",
       "t (k INT NULL, v INT, UNIQUE KEY uk (k)) ENGINE=InnoDB",
       {"(NULL,1),(NULL,2),(1,3),(2,4),(3,5),(4,6)"},
       {"k", "v"},
       false},
      {"engine without transactions",
       "t (id INT PRIMARY KEY, v INT) ENGINE=MyISAM",
       {"(1,1),(2,2),(3,3),(4,4),(5,5),(6,6)"},
       {"id", "v"},
       false},
  };
  for (int64_t rows : {1, 3}) {
    const PageRows pages(rows);
    for (const TKeyCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", pages of " + std::to_string(rows));
      for (const char* db : {kSource, kTarget})
        Admin->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + db + ".t");
      Make(c.Definition, c.Inserts);
      auto source = Source();
      EXPECT_EQ(ReadsInPages(*source), c.Paged);
      EXPECT_EQ(Copy(*source, c.Columns), TImportState::isCompleted) << Log;
      const std::vector<std::string> expected = HexRows(kSource, c.Columns);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(HexRows(kTarget, c.Columns), expected);
    }
  }
}

// Rows inserted, deleted, changed and moved to another key on the source while the pages are
// read: the target gets the table as it stood when the read began, each row once.
TEST_F(MySqlSourcePages, ChangesDuringTheReadDoNotReachTheCopy) {
  std::string values;
  for (int i = 1; i <= 120; ++i) values += (i > 1 ? "," : "") + Format("(%d, 'row %d', %d)", i * 2, i, i);
  struct TMode {
    const char* Name;
    bool UseTransaction;
    TTransactionIsolationLevel Isolation;
    bool Paged;
  };
  const TMode modes[] = {
      {"no transaction of the source", false, TTransactionIsolationLevel::tilDefault, true},
      {"a source transaction of REPEATABLE READ", true, TTransactionIsolationLevel::tilRepeatableRead, true},
      {"a source transaction of READ COMMITTED", true, TTransactionIsolationLevel::tilReadCommitted, false},
  };
  const PageRows pages(5);
  for (const TMode& m : modes) {
    SCOPED_TRACE(m.Name);
    for (const char* db : {kSource, kTarget}) {
      Admin->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + db + ".t");
      Admin->Connection().ExecSQL(std::string("DROP TABLE IF EXISTS ") + db + ".before_read");
    }
    Make("t (id INT PRIMARY KEY, s VARCHAR(20), v INT) ENGINE=InnoDB", {values});
    Admin->Connection().ExecSQL(std::string("CREATE TABLE ") + kSource + ".before_read AS SELECT * FROM " + kSource +
                                ".t");
    auto source = Source();
    source->UseTransaction = m.UseTransaction;
    source->IsolationLevel = m.Isolation;
    if (m.UseTransaction) {
      // The isolation level of the project applies from the next connect.
      source->Disconnect();
      ASSERT_TRUE(source->Connect());
    }
    UseTransaction = m.UseTransaction;
    Isolation = m.Isolation;
    odbctest::Conn writer(*odbctest::MariaDbConnStr(kSource));
    bool changed = false;
    const TImportState state = Copy(*source, {"id", "s", "v"}, [&](int64_t row) {
      if (row != 23 || changed) return;
      changed = true;
      writer.Exec("UPDATE t SET v = v + 1000, s = 'changed'");
      writer.Exec("DELETE FROM t WHERE id IN (100, 200)");
      writer.Exec("INSERT INTO t VALUES (1, 'new first', 0), (101, 'new middle', 0), (999, 'new last', 0)");
      writer.Exec("UPDATE t SET id = 3 WHERE id = 180");  // from a page not read yet to one read
      writer.Exec("UPDATE t SET id = 239 WHERE id = 4");  // from a page read to one not read yet
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(state, TImportState::isCompleted) << Log;
    EXPECT_EQ(HexRows(kTarget, {"id", "s", "v"}), HexRows(kSource, {"id", "s", "v"}, "before_read"));
    EXPECT_NE(HexRows(kSource, {"id", "s", "v"}), HexRows(kSource, {"id", "s", "v"}, "before_read"));
    Admin->Connection().ExecSQL(std::string("DELETE FROM ") + kSource + ".t");
    Admin->Connection().ExecSQL(std::string("INSERT INTO ") + kSource + ".t SELECT * FROM " + kSource + ".before_read");
    // Inside the source's transaction where the run has one.
    if (m.UseTransaction) source->StartTransaction();
    EXPECT_EQ(ReadsInPages(*source), m.Paged);
    if (m.UseTransaction) source->Commit();
  }
}

// A row filter and a chosen list of columns without the key: the pages still follow the key.
TEST_F(MySqlSourcePages, FilterAndColumnsWithoutTheKey) {
  std::string values;
  for (int i = 1; i <= 30; ++i) values += (i > 1 ? "," : "") + Format("('k%02d', %d, 'n%d')", i, i, i % 3);
  Make("t (k VARCHAR(5) PRIMARY KEY, v INT, n VARCHAR(5)) ENGINE=InnoDB", {values});
  // The target keeps only what the filter and columns give.
  Admin->Connection().ExecSQL(std::string("DROP TABLE ") + kTarget + ".t");
  Admin->Connection().ExecSQL(std::string("CREATE TABLE ") + kTarget + ".t (v INT, n VARCHAR(5))");
  const PageRows pages(4);
  auto source = Source();
  TODBCInsertExtractor x;
  x.Database = source.get();
  importtest::TTestFormatter f;
  f.InsertHeader = std::string("INSERT INTO ") + kTarget + ".t (v, n) VALUES\r\n";
  f.StatementTerminator = ";\r\n";
  TQuickMemoryStream stream;
  x.OnSaveBlock = [&](TCoreInsertExtractor&, int64_t, int64_t, const std::string&, bool) {
    Admin->Connection().ExecSQL(std::string(stream.Memory(), size_t(stream.Size())));
    stream.SetSize(0);
    stream.SetPosition(0);
  };
  x.RecordsInBlock = 3;
  TStringList fields;
  fields.Add("v");
  fields.Add("n");
  x.ExtractInserts("t", &fields, stream, f, "n <> 'n0' AND v > 2");
  EXPECT_TRUE(x.ReadInPages());
  EXPECT_EQ(
      mytest::Rows(*Admin, std::string("SELECT v, n FROM ") + kTarget + ".t ORDER BY v"),
      mytest::Rows(*Admin, std::string("SELECT v, n FROM ") + kSource + ".t WHERE n <> 'n0' AND v > 2 ORDER BY v"));
}

}  // namespace
