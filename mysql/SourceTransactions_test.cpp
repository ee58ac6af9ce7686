// The source transaction of a run ("Use transactions" on the source) runs in the isolation
// level the project names, on a source connected before the run in its default level, as the
// wizard and the console runner connect it: the server says so from inside the transaction.
// Two tables copied while another client commits a change to both arrive as one snapshot
// holds them (MariaDB and PostgreSQL at REPEATABLE READ and SERIALIZABLE), and a MariaDB table
// is still read in pages of its key inside such a transaction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <thread>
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
#include "OleDbMeta.h"
#include "OleDbProvider.h"
#include "QuickMemoryStream.h"
#include "StringList.h"
#include "TextUtils.h"

namespace {

enum class TServer { MariaDb, Postgres };

struct TLevelCase {
  const char* Name;
  TServer Server;
  TTransactionIsolationLevel Level;
  const char* ServerSays;  // the level as the server names the transaction's own
  // MariaDB's SERIALIZABLE reads with shared locks: the writer waits for the copy instead
  // of committing during it.
  bool WriterWaits;
  // The source is a provider string on an ODBC data source (Provider=MSDASQL).
  bool Provider = false;
};

const TLevelCase kLevelCases[] = {
    {"MariaDbRepeatableRead", TServer::MariaDb, TTransactionIsolationLevel::tilRepeatableRead, "REPEATABLE READ",
     false},
    {"MariaDbSerializable", TServer::MariaDb, TTransactionIsolationLevel::tilSerializable, "SERIALIZABLE", true},
    {"PostgresRepeatableRead", TServer::Postgres, TTransactionIsolationLevel::tilRepeatableRead, "repeatable read",
     false},
    {"PostgresSerializable", TServer::Postgres, TTransactionIsolationLevel::tilSerializable, "serializable", false},
    {"MariaDbRepeatableReadByProvider", TServer::MariaDb, TTransactionIsolationLevel::tilRepeatableRead,
     "REPEATABLE READ", false, true},
    {"PostgresSerializableByProvider", TServer::Postgres, TTransactionIsolationLevel::tilSerializable, "serializable",
     false, true},
};

void PrintTo(const TLevelCase& c, std::ostream* os) {
  *os << c.Name;
}

class SourceTransaction : public ::testing::TestWithParam<TLevelCase> {
 protected:
  void SetUp() override {
    const bool postgres = GetParam().Server == TServer::Postgres;
    if (!testenv::MariaDb() || (postgres && !odbctest::Postgres())) {
      if (testenv::RequireAll()) FAIL() << "the test servers are not running";
      GTEST_SKIP() << "the test servers are not running: test skipped (run through ctest)";
    }
    InitMyEngine();
    const std::string suffix = std::to_string(::getpid()) + "_" + GetParam().Name;
    Target = "tv_srctx_tgt_" + suffix;
    Admin = mytest::FreshTestDatabase(Target);
    if (postgres) {
      SourceConn = *odbctest::PostgresConnStr();
      TableA = LowerCase("tv_srctx_a_" + suffix);
      TableB = LowerCase("tv_srctx_b_" + suffix);
    } else {
      SourceDb = "tv_srctx_src_" + suffix;
      mytest::FreshTestDatabase(SourceDb);
      SourceConn = *odbctest::MariaDbConnStr(SourceDb);
      TableA = "a";
      TableB = "b";
    }
    std::string values;
    for (int i = 1; i <= 150; ++i) values += (i > 1 ? "," : "") + Format("(%d, 1)", i);
    odbctest::Conn c(SourceConn);
    for (const std::string& t : {TableA, TableB}) {
      c.Exec("DROP TABLE IF EXISTS " + t);
      c.Exec("CREATE TABLE " + t + " (id INT PRIMARY KEY, gen INT NOT NULL)");
      c.Exec("INSERT INTO " + t + " VALUES " + values);
      Admin->Connection().ExecSQL("CREATE TABLE " + t + " (id INT PRIMARY KEY, gen INT NOT NULL)");
    }
  }
  void TearDown() override {
    if (!Admin) return;
    Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + Target);
    if (!SourceDb.empty()) Admin->Connection().ExecSQL("DROP DATABASE IF EXISTS " + SourceDb);
    if (GetParam().Server == TServer::Postgres) {
      odbctest::Conn c(SourceConn);
      for (const std::string& t : {TableA, TableB}) c.Exec("DROP TABLE IF EXISTS " + t);
    }
  }

  // The source as the wizard and the console runner make it: connected in its default level;
  // an ODBC data source, or a provider string on one.
  std::unique_ptr<TCoreDatabase> Source() {
    std::unique_ptr<TCoreDatabase> source;
    if (GetParam().Provider) {
      static int counter = 0;
      const std::string dsn = "tv_srctx_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
      source = std::make_unique<TOleDbDatabase>();
      source->SetName(odbctest::ProviderStringOverDsn(dsn, SourceConn));
    } else {
      auto odbc = std::make_unique<TODBCDatabase>();
      odbc->DriverConnectString = SourceConn;
      odbc->SetName("source");
      source = std::move(odbc);
    }
    EXPECT_TRUE(source->Connect());
    return source;
  }

  // The isolation level of the source's open transaction, as its server names it. MariaDB
  // refreshes its list of transactions at most every 100 ms: a list made before the
  // transaction began lacks it, so it is read again until it holds it.
  std::string LevelOnTheServer(TCoreDatabase& source) {
    std::string level;
    for (int i = 0; i < 1000; ++i) {
      std::unique_ptr<TDataSet> q = source.CreateQuery(
          GetParam().Server == TServer::Postgres
              ? "SELECT current_setting('transaction_isolation')"
              : "SELECT trx_isolation_level FROM information_schema.INNODB_TRX WHERE trx_mysql_thread_id = "
                "CONNECTION_ID()",
          0);
      q->Open();
      level = q->Eof() ? std::string("(no transaction)") : q->Fields(0).AsString();
      q->Close();
      if (level != "(no transaction)") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return level;
  }

  std::vector<std::string> TargetGenerations(const std::string& table) {
    return mytest::Rows(*Admin, "SELECT gen, COUNT(*) FROM " + Target + "." + table + " GROUP BY gen ORDER BY gen");
  }

  std::unique_ptr<TMyDatabase> Admin;
  std::string Target, SourceDb, SourceConn, TableA, TableB;
};

TEST_P(SourceTransaction, RunsInTheChosenLevelAndCopiesBothTablesFromOneSnapshot) {
  const TLevelCase& c = GetParam();
  auto source = Source();
  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  project.DataOptions().RecordsInBlock = 10;
  project.DataOptions().SourceDBForwardCursor = true;
  project.DataOptions().SourceDBUseTransaction = true;
  project.DataOptions().SourceDBIsolationLevel = c.Level;
  for (const std::string& name : {TableA, TableB}) {
    TImportTable* t = project.ImportTableList().Add();
    t->SourceTable = t->DestTable = name;
    t->DataImportMode = TDataImportMode::dimInsertAll;
    for (const char* column : {"id", "gen"}) {
      TImportField* field = t->Fields.Add();
      field->SourceField = field->DestField = column;
    }
  }
  std::string log, level, writerError;
  bool written = false;
  const TImportState state = mytest::CopyIntoTestDatabase(*source, Target, project, log, [&](int code, int64_t value) {
    // Once the first table's first rows are read: another client changes both tables.
    if (code != 101 || value != 1 || written) return;
    written = true;
    level = LevelOnTheServer(*source);
    odbctest::Conn writer(SourceConn);
    if (c.WriterWaits) writer.Exec("SET SESSION innodb_lock_wait_timeout = 1");
    try {
      writer.Exec(c.Server == TServer::Postgres ? "BEGIN" : "START TRANSACTION");
      writer.Exec("UPDATE " + TableA + " SET gen = 2");
      writer.Exec("UPDATE " + TableB + " SET gen = 2");
      writer.Exec("COMMIT");
    } catch (const std::exception& e) {
      writerError = e.what();
    }
  });
  EXPECT_TRUE(written);
  EXPECT_EQ(state, TImportState::isCompleted) << log;
  EXPECT_EQ(level, c.ServerSays);
  if (c.WriterWaits)
    EXPECT_NE(writerError.find("Lock wait timeout"), std::string::npos) << writerError;
  else
    EXPECT_EQ(writerError, "");
  // Both tables as they stood before the change, every row.
  EXPECT_EQ(TargetGenerations(TableA), (std::vector<std::string>{"1|150"}));
  EXPECT_EQ(TargetGenerations(TableB), (std::vector<std::string>{"1|150"}));
  EXPECT_FALSE(source->InTransaction()) << "the run closes its source transaction";
}

INSTANTIATE_TEST_SUITE_P(Levels, SourceTransaction, ::testing::ValuesIn(kLevelCases),
                         [](const auto& p) { return std::string(p.param.Name); });

// Inside a source transaction of REPEATABLE READ or SERIALIZABLE, started on a connection made
// in the default level, a MariaDB table is read in pages of its key; in READ COMMITTED, whose
// statements each see their own snapshot, and in the default level, which is READ COMMITTED,
// in one statement. One connection takes each level in turn, as runs one after another do.
TEST(MariaDbSourceTransaction, PagesInsideATransactionThatReadsOneSnapshot) {
  if (!testenv::MariaDb()) {
    if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
    GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
  }
  const std::string db = "tv_srctx_pages_" + std::to_string(::getpid());
  auto admin = mytest::FreshTestDatabase(db);
  admin->Connection().ExecSQL("CREATE TABLE t (id INT PRIMARY KEY, v INT) ENGINE=InnoDB");
  admin->Connection().ExecSQL("INSERT INTO t VALUES (1, 1), (2, 2), (3, 3)");
  struct TCase {
    TTransactionIsolationLevel Level;
    bool Paged;
  };
  TODBCDatabase source;
  source.DriverConnectString = *odbctest::MariaDbConnStr(db);
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  for (const TCase& c : {TCase{TTransactionIsolationLevel::tilRepeatableRead, true},
                         TCase{TTransactionIsolationLevel::tilReadCommitted, false},
                         TCase{TTransactionIsolationLevel::tilSerializable, true},
                         TCase{TTransactionIsolationLevel::tilDefault, false}}) {
    SCOPED_TRACE(IsolationLevelToText(c.Level));
    source.UseTransaction = true;
    source.IsolationLevel = c.Level;
    source.StartTransaction();
    EXPECT_EQ(importtest::ReadsInPages(source, "t"), c.Paged);
    source.Commit();
  }
  admin->Connection().ExecSQL("DROP DATABASE " + db);
}

}  // namespace
