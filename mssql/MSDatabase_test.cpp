/*
 * Drives the SQL Server database object through connect, disconnect, refresh, script, create and
 * cancel against a recorded connection that replays prepared answers instead of talking to a
 * server. An answer is found by the text of the statement, so the SQL constants here are both the
 * lookup keys and the expected output, and a change in the wording of a query has to be made here
 * as well. A typical test prepares answers, performs one operation, then compares the recorded
 * statements and the state left in the database object. The reported server version is the main
 * input, since it decides which queries, script clauses and collections are used.
 */
#include "MSDatabase.h"

#include <gtest/gtest.h>

#include "MSLists.h"
#include "MSSQLTestSupport.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// A repository of SQL Server databases that answers the refresh-on-connect question.
class TMSRepository : public TMetaRepository {
 protected:
  // The list made here decides what AddDatabase creates. The static_casts to TMSDatabase in the
  // tests below depend on it, because they do no runtime check.
  std::unique_ptr<TMetaDatabases> CreateDatabases() override { return std::make_unique<TMSDatabases>(this); }
};

// Also compared in the slow connection test to pick the moment when the clock jumps, so the text
// must match the sent statement exactly.
const char* const kFacts2005 =
    "SELECT USER AS usr, SYSTEM_USER AS lgn, SERVERPROPERTY('MachineName') AS host, SERVERPROPERTY('InstanceName') "
    "AS instance";
// Six properties are asked for on 2005, while 7.0 and 2000 get only the first three. The result is
// read without column names, so the order of the properties matters.
const char* const kOptions2005 =
    "SELECT DATABASEPROPERTY(N'Shop', 'IsAutoCreateStatistics'), DATABASEPROPERTY(N'Shop', 'IsAutoUpdateStatistics'), "
    "DATABASEPROPERTY(N'Shop', 'IsAutoShrink'), DATABASEPROPERTYEX(N'Shop', 'IsAnsiPaddingEnabled'), "
    "DATABASEPROPERTYEX(N'Shop', 'IsArithmeticAbortEnabled'), DATABASEPROPERTYEX(N'Shop', "
    "'IsNumericRoundAbortEnabled')";
// Kept apart from the tail so that a test can put "master." between the two and get the second
// form of the query without repeating the column list.
const std::string kRow2005Columns =
    "SELECT d.status, d.status2, d.category, d.crdate, d.cmptlevel, d.filename, DATABASEPROPERTYEX(N'Shop', "
    "'Collation') as cln, DATABASEPROPERTYEX(N'Shop', 'Status') as dbstatus, d2.is_trustworthy_on, "
    "d2.is_db_chaining_on, d2.is_auto_update_stats_async_on, d2.page_verify_option, d2.snapshot_isolation_state, "
    "d2.is_read_committed_snapshot_on, d2.is_supplemental_logging_enabled, d2.is_broker_enabled, "
    "d2.is_date_correlation_on, d2.is_parameterization_forced FROM ";
const std::string kRow2005Tail =
    "dbo.sysdatabases d INNER JOIN sys.databases d2 ON d.dbid = d2.database_id WHERE d.name = N'Shop'";

// A database in a repository, ready to connect with a SQL Server login, with a counter for the
// refresh question. The event handler captures this, so an object of this type must stay where it
// was built and not be copied or moved.
struct TConnectSetup {
  TMSRepository repo;
  TMSDatabase* db;
  TRecordedConnection* conn;
  int asked = 0;

  explicit TConnectSetup(const std::string& version) {
    db = static_cast<TMSDatabase*>(repo.AddDatabase());
    auto c = std::make_unique<TRecordedConnection>();
    // The raw pointer is taken before the connection is moved into the database, which owns it
    // from then on. It is valid only as long as the database keeps this connection.
    conn = c.get();
    db->SetConnection(std::move(c));
    db->SetName("Shop");
    db->SetHost("srv");
    db->WinAuth = false;
    db->SetLogin("sa");
    db->SetPassword("pw");
    // The handler leaves its bool argument untouched and merely counts, so asked tells how often
    // the question came up during Connect.
    repo.OnAskRefreshOnConnect = [this](TMetaDatabase*, bool&) { ++asked; };
    // The major part of this version, such as 9 from 9.00.1399, selects the statements that
    // follow, so the answer has to be in place before Connect.
    conn->Answer("EXEC master..xp_msver", MsVer(version));
  }
};

TEST(MSDatabaseConnect, SQL2005ReadsFactsPropertiesAndCollations) {
  TBothProviders providers;
  TConnectSetup s("9.00.1399");
  s.conn->Answer(kFacts2005, Text({"usr", "lgn", "host", "instance"}, {{"dbo", "sa", "SRV", "SQLEXPRESS"}}));
  // The three values of 1 supply the 52 in the option bits checked below. The zeros and the null
  // add nothing, so a property the server answers with null counts as off.
  s.conn->Answer(kOptions2005, Text({"a", "b", "c", "d", "e", "f"}, {{"1", "1", "0", "1", Variant::Null(), "0"}}));
  // The first form of the query is refused on purpose. Connect must not give up here but repeat
  // the query with the "master." prefix, which is answered below.
  s.conn->Fail(kRow2005Columns + kRow2005Tail, "The SELECT permission was denied");
  mstest::TRows row;
  row.Columns = {{"status", TFieldType::ftInteger},
                 {"status2", TFieldType::ftInteger},
                 {"category", TFieldType::ftInteger},
                 {"crdate", TFieldType::ftDateTime},
                 {"cmptlevel", TFieldType::ftInteger},
                 {"filename", TFieldType::ftWideString},
                 {"cln", TFieldType::ftWideString},
                 {"dbstatus", TFieldType::ftWideString},
                 {"is_trustworthy_on", TFieldType::ftBoolean},
                 {"is_db_chaining_on", TFieldType::ftBoolean},
                 {"is_auto_update_stats_async_on", TFieldType::ftBoolean},
                 {"page_verify_option", TFieldType::ftInteger},
                 {"snapshot_isolation_state", TFieldType::ftInteger},
                 {"is_read_committed_snapshot_on", TFieldType::ftBoolean},
                 {"is_supplemental_logging_enabled", TFieldType::ftBoolean},
                 {"is_broker_enabled", TFieldType::ftBoolean},
                 {"is_date_correlation_on", TFieldType::ftBoolean},
                 {"is_parameterization_forced", TFieldType::ftBoolean}};
  // The values pair with the columns above by position. The file name and the collation carry
  // trailing blanks to show that they are trimmed on reading.
  row.Values = {{int64_t(1), int64_t(65536), int64_t(0), 39448.5, int64_t(90), "C:\\data\\shop.mdf ",
                 "Latin1_General_CI_AS  ", "ONLINE", true, false, false, int64_t(2), int64_t(1), false, false, true,
                 false, false}};
  s.conn->Answer(kRow2005Columns + "master." + kRow2005Tail, row);
  s.conn->Answer("SELECT COUNT(*) FROM sysobjects", Text({""}, {{"10000"}}));
  s.conn->Answer("SELECT * FROM ::fn_helpcollations()", Text({"name"}, {{"Latin1_General_CI_AS"}}));

  ASSERT_TRUE(s.db->Connect());
  EXPECT_EQ(s.conn->ConnectionString, "Data Source=srv;Initial Catalog=Shop;User ID=sa;Password=pw");
  EXPECT_EQ(s.conn->Provider, "SQLNCLI");
  // The refused statement is part of the expected list too, which proves that the unprefixed form
  // is tried first and the prefixed one only after it.
  EXPECT_EQ(s.conn->Statements(),
            std::vector<std::string>({"EXEC master..xp_msver", kFacts2005, kOptions2005, kRow2005Columns + kRow2005Tail,
                                      kRow2005Columns + "master." + kRow2005Tail, "SELECT COUNT(*) FROM sysobjects",
                                      "SELECT * FROM ::fn_helpcollations()"}));
  EXPECT_EQ(s.db->GetServerVersion(), 9);
  // The machine and instance names from the facts query are joined with a backslash. The host
  // typed by the user, srv, is not used for this.
  EXPECT_EQ(s.db->FullServerName(), "SRV\\SQLEXPRESS");
  EXPECT_EQ(s.db->Collation(), "Latin1_General_CI_AS");
  EXPECT_EQ(s.db->PrimaryFileName(), "C:\\data\\shop.mdf");
  EXPECT_EQ(s.db->CompatibilityLevel(), 90);
  // The index counts down from the newest level: 90 is 0 here, and later tests get 1 and 2 for
  // servers 8.00 and 7.00 and 3 for level 65.
  EXPECT_EQ(s.db->GetCompatibilityLevelIndex(), 0);
  // 32 + 16 + 4 from the properties; 128 trustworthy, 1024 checksum, 2048 snapshot isolation, 16384 broker.
  EXPECT_EQ(s.db->OptionBits(), 52 | 128 | 1024 | 2048 | 16384);
  EXPECT_TRUE(s.db->Options().Has(dbopt::ChecksumPageVerify));
  EXPECT_TRUE(s.db->Options().Has(dbopt::AutoClose));
  EXPECT_EQ(s.db->Options().BrokerState, 0);
  // The interval depends on what Connect finds: 1800 with 10000 objects here, 4500 on a slow
  // connection, and 900 for the 7.0 server below, whose count query gets an empty answer.
  EXPECT_EQ(s.db->GetRefreshInterval(), 1800);
  EXPECT_FALSE(s.db->SlowConnection());
  EXPECT_EQ(s.asked, 1);  // more than 9999 objects
  EXPECT_EQ(s.db->CollationNames().Count(), 1);
  EXPECT_EQ(s.db->GetOwnerWord(), "schema");
}

// A slow connection is reason enough to ask about refreshing, so the object count is not queried.
// If the user was asked before, the question is not repeated, but the connection still counts as
// slow.
TEST(MSDatabaseConnect, SlowConnectionAndTheQuestion) {
  TBothProviders providers;
  for (bool askedBefore : {false, true}) {
    TConnectSetup s("9.00.1399");
    s.conn->UnknownQueriesEmpty = true;
    uint32_t tick = 5000;
    SetMetaTickSource([&tick] { return tick; });
    // The fake clock goes from 5000 to 7000 while the facts query runs and stands still otherwise,
    // so the 2000 ticks measured come from that one statement.
    s.conn->OnStatement = [&tick](const std::string& sql) {
      if (sql == kFacts2005) tick += 2000;
    };
    s.db->AskedNotToRefreshOnConnect = askedBefore;
    ASSERT_TRUE(s.db->Connect());
    // The tick source refers to the local variable tick, so it is taken out before the loop body
    // ends and the variable disappears.
    SetMetaTickSource(nullptr);
    EXPECT_TRUE(s.db->SlowConnection());
    EXPECT_EQ(s.db->GetRefreshInterval(), 4500);
    EXPECT_EQ(s.asked, askedBefore ? 0 : 1);
    for (const auto& q : s.conn->Statements()) EXPECT_NE(q, "SELECT COUNT(*) FROM sysobjects");
  }
}

// Older servers get shorter queries: 7.0 has no SERVERPROPERTY, no collation column and no
// collation list, while 2000 has the collations but not the sys.databases columns.
TEST(MSDatabaseConnect, SQL70AndSQL2000Texts) {
  TBothProviders providers;
  TConnectSetup s7("7.00.623");
  s7.conn->UnknownQueriesEmpty = true;
  ASSERT_TRUE(s7.db->Connect());
  EXPECT_EQ(s7.db->GetServerVersion(), 7);
  EXPECT_EQ(s7.db->GetRefreshInterval(), 900);
  // The native client is not used for servers before SQL Server 2005.
  EXPECT_EQ(s7.conn->Provider, "SQLOLEDB");
  EXPECT_EQ(s7.conn->Statements(),
            std::vector<std::string>(
                {"EXEC master..xp_msver", "SELECT USER AS usr, SYSTEM_USER AS lgn, HOST_NAME() AS host",
                 "SELECT DATABASEPROPERTY(N'Shop', 'IsAutoCreateStatistics'), DATABASEPROPERTY(N'Shop', "
                 "'IsAutoUpdateStatistics'), DATABASEPROPERTY(N'Shop', 'IsAutoShrink')",
                 "SELECT d.status, d.status2, d.category, d.crdate, d.cmptlevel, d.filename FROM dbo.sysdatabases d "
                 "WHERE d.name = N'Shop'",
                 "SELECT COUNT(*) FROM sysobjects"}));
  // No row was returned, so no level was read, and the index falls back to the entry belonging to
  // the server version. The 2000 server below gets 1 in the same way.
  EXPECT_EQ(s7.db->GetCompatibilityLevelIndex(), 2);

  TConnectSetup s8("8.00.2039");
  s8.conn->UnknownQueriesEmpty = true;
  // Replaces the name given by the setup. The quote must be doubled inside each N'...' literal,
  // giving N'O''Hara', or the literal would end after the O.
  s8.db->SetName("O'Hara");
  s8.conn->Answer(
      "SELECT DATABASEPROPERTY(N'O''Hara', 'IsAutoCreateStatistics'), DATABASEPROPERTY(N'O''Hara', "
      "'IsAutoUpdateStatistics'), DATABASEPROPERTY(N'O''Hara', 'IsAutoShrink')",
      Text({"a", "b", "c"}, {{"1", "0", "1"}}));
  ASSERT_TRUE(s8.db->Connect());
  const auto q = s8.conn->Statements();
  // Stops the test here if too few statements were sent, since q[3] below would otherwise read
  // past the end. Index 3 is the database row, after the version, the facts and the properties.
  ASSERT_GE(q.size(), 4u);
  EXPECT_EQ(q[3],
            "SELECT d.status, d.status2, d.category, d.crdate, d.cmptlevel, d.filename, "
            "DATABASEPROPERTYEX(N'O''Hara', 'Collation') as cln FROM dbo.sysdatabases d WHERE d.name = N'O''Hara'");
  EXPECT_EQ(q.back(), "SELECT * FROM ::fn_helpcollations()");
  EXPECT_EQ(s8.db->GetCompatibilityLevelIndex(), 1);
}

// With ClearOnDisconnect the items, the refreshed state and the server version go; without it they
// stay for work while disconnected. Pending statements are dropped and the refresh interval
// returns to 900 in both cases.
TEST(MSDatabaseConnect, DisconnectEmptiesTheCollections) {
  for (bool clear : {true, false}) {
    TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
    t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                   ThingRows({{"1", "a", "dbo", "v", "", "0"}}));
    auto& tables = static_cast<TThings&>(t->Collection(K::Tables));
    tables.Refresh();
    // Leaves an unsaved change in the change list, so that the last check shows Disconnect
    // discarding it even when the item itself is kept.
    tables.Get(0)->SetValue("pending");
    t->ClearOnDisconnect = clear;
    EXPECT_TRUE(t->Disconnect());
    EXPECT_FALSE(t->IsConnected());
    EXPECT_EQ(t->GetRefreshInterval(), 900);
    EXPECT_EQ(tables.Count(), clear ? 0 : 1);
    EXPECT_EQ(tables.IsRefreshed(), !clear);
    EXPECT_EQ(t->GetServerVersion(), clear ? 0 : 9);
    EXPECT_FALSE(t->ChangeList().HasKind(mk::PendingStatement));
  }
}

// Reduces each recorded statement to a short word and compares the sequence. Statements that match
// none of the prefixes are ignored, so the test fixes the order of the recognized ones only.
TEST(MSDatabaseRefresh, CollectionsInOrder) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  t.Conn->UnknownQueriesEmpty = true;
  t->Refresh();
  std::vector<std::string> firstWords;
  for (const auto& q : t.Conn->Statements()) {
    // The prefix is 46 characters long, so substr(46) leaves the source name, for example
    // "tables". If the column list changes, that number has to change with it.
    if (q.rfind("SELECT id, name, owner, val, cmt, status FROM ", 0) == 0)
      firstWords.push_back(q.substr(46));
    else if (q.rfind("SELECT o.id, o.name, t.name AS tblname", 0) == 0)
      firstWords.push_back("trigger list");
    else if (q.rfind("SELECT i.name, i.index_id AS id", 0) == 0)
      firstWords.push_back("index list");
    else if (q.rfind("SELECT DATABASEPROPERTY", 0) == 0)
      firstWords.push_back("properties");
  }
  EXPECT_EQ(firstWords,
            std::vector<std::string>({"index list", "tables", "trigger list", "users", "views", "properties"}));
}

// Checks the order of the script: the rename comes first under the old name, and every later
// statement addresses the database by the new one. Options, collation and object changes follow in
// that order.
TEST(MSDatabaseScript, RenameThenAlterationsThenObjects) {
  TTestDatabase t("8.00.2039", std::make_unique<TThingDatabase>());
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables", ThingRows({{"1", "a", "dbo", "v", "", "0"}}));
  auto& tables = static_cast<TThings&>(t->Collection(K::Tables));
  tables.Refresh();
  // The closing bracket tests quoting. As an identifier the name becomes [New]]] with the bracket
  // doubled, while in the string literal N'New]' it stays single.
  t->SetName("New]");
  t->SetCollation("Latin1_General_BIN");
  t->Options().Set(dbopt::ReadOnly, true);
  t->SetDatabaseChanged(0);
  tables.Get(0)->SetValue("w");
  EXPECT_TRUE(t->GetModified());
  EXPECT_EQ(t->GetChangesSQL(),
            "ALTER DATABASE [Shop]\r\nMODIFY NAME = [New]]]\r\nGO\r\n\r\n"
            "EXEC sp_dboption N'New]', 'read only', 'on'\r\nGO\r\n\r\n"
            "ALTER DATABASE [New]]]\r\nCOLLATE Latin1_General_BIN\r\nGO\r\n\r\n"
            "ALTER THING [dbo].[a] AS w\r\nGO");
  // The collation goes into the script without quotes, as in COLLATE Latin1_General_BIN, so a
  // value that is not a plain name must be refused when it is set.
  EXPECT_THROW(t->SetCollation("x; DROP DATABASE y"), Exception);

  // Applied: the database and the objects scripted take the server's state.
  t->OnConfirm = [](const std::string&) { return true; };
  // After a successful run the new values become the loaded ones, so a second script is empty.
  // Without that step the same statements would be produced again.
  t->ApplyChanges();
  EXPECT_EQ(t.Conn->Log.back(), "commit");
  EXPECT_FALSE(t->GetModified());
  EXPECT_FALSE(tables.Get(0)->GetModified());
  EXPECT_EQ(t->GetChangesSQL(), "");
  EXPECT_FALSE(t->DatabaseChanged(0));
  EXPECT_TRUE(t->Options().Loaded().test(dbopt::ReadOnly));

  // On 7.0 the changed collation is left out of the script and only the compatibility level is
  // written.
  TTestDatabase seven("7.00.623");
  seven->SetCompatibilityLevel(65);
  seven->SetCollation("Latin1_General_BIN");
  EXPECT_EQ(seven->GetChangesSQL(), "EXEC sp_dbcmptlevel N'Shop', 65\r\nGO");
  EXPECT_EQ(seven->GetCompatibilityLevelIndex(), 3);
  // Level 100 gives index 2 again, the same entry that a 7.0 server gets when no level was read.
  seven->SetCompatibilityLevel(100);
  EXPECT_EQ(seven->GetCompatibilityLevelIndex(), 2);
}

// File groups that answer the parts of CREATE DATABASE.
class TStorage : public TMSBaseCollection, public IMSDatabaseStorage {
 public:
  explicit TStorage(TPersistent* owner) : TMSBaseCollection(owner, TMetaItemClass::Of<TThing>()) {}
  std::string GetRefreshSQL(const std::string&, const std::string&) const override { return {}; }
  // Fills two outputs because not everything fits into one statement: onText continues the ON
  // clause of CREATE DATABASE, and statements holds complete batches that can run only once the
  // database exists.
  void GetCreateDatabaseParts(std::string& onText, std::string& statements) const override {
    onText = "PRIMARY\r\n  ( NAME = [d], FILENAME = 'd.mdf' ),\r\nFILEGROUP [FG1]\r\n  ( FILENAME = 'f.ndf' )";
    statements = "ALTER DATABASE [New]\r\nADD FILEGROUP [FG2]\r\nGO";
  }
  // Comes from the same object as the file groups, so a single collection supplies both the ON and
  // the LOG ON parts.
  std::string GetLogFileSpecs() const override { return "  ( NAME = [l], FILENAME = 'l.ldf' )"; }
};

// Swaps in the prepared storage for the file groups alone and leaves the other kinds to the base
// class, so the creation script can be checked without reading files from a server.
class TStorageDatabase : public TMSDatabase {
 protected:
  std::unique_ptr<TRefreshableMetaCollection> CreateCollection(TMSCollectionKind kind) override {
    if (kind == K::FileGroups) return std::make_unique<TStorage>(this);
    return TMSDatabase::CreateCollection(kind);
  }
};

TEST(MSDatabaseScript, CreateOnTheServer) {
  TBothProviders providers;
  TTestDatabase t("", std::make_unique<TStorageDatabase>());
  TMSDatabase& db = *t;
  // The creation mark is what turns the script from ALTER statements into CREATE DATABASE, so the
  // list is emptied first and then holds just that mark.
  db.ChangeList().Clear();
  db.ChangeList().Add(mk::Created, "");
  db.SetName("New");
  db.SetHost("srv");
  db.SetCollation("Latin1_General_BIN");
  const std::string create =
      "CREATE DATABASE [New]\r\nON PRIMARY\r\n  ( NAME = [d], FILENAME = 'd.mdf' ),\r\nFILEGROUP [FG1]\r\n"
      "  ( FILENAME = 'f.ndf' )\r\nLOG ON\r\n  ( NAME = [l], FILENAME = 'l.ldf' )";
  // With no version known yet the collation is included. It has to follow the log files, and the
  // first GO separates CREATE DATABASE from the statement that adds the second file group.
  EXPECT_EQ(db.GetChangesSQL(),
            create + "\r\nCOLLATE Latin1_General_BIN\r\nGO\r\n\r\nALTER DATABASE [New]\r\nADD FILEGROUP [FG2]\r\nGO");

  // On SQL Server 7.0 the collation is left out; both statements run one by one from master.
  t.Conn->UnknownQueriesEmpty = true;
  t.Conn->Answer("EXEC master..xp_msver", MsVer("7.00.623"));
  std::vector<std::string> catalogs;
  // The catalog is read at the moment a statement runs, because the connection string changes when
  // the database reconnects later.
  t.Conn->OnStatement = [&](const std::string& sql) {
    if (sql.find("DATABASE [New]") != std::string::npos)
      catalogs.push_back(GetConnectionStringParam(t.Conn->ConnectionString, "Initial Catalog"));
  };
  db.ApplyChanges();
  std::vector<std::string> execs;
  // The expected texts have no GO: it only separates batches and is not sent. Trim ignores the
  // blank space left around the pieces.
  for (const auto& e : t.Conn->Statements("exec: ")) execs.push_back(Trim(e));
  EXPECT_EQ(execs, std::vector<std::string>({create, "ALTER DATABASE [New]\r\nADD FILEGROUP [FG2]"}));
  // Both statements must run from master, since the new database cannot be the initial catalog
  // before it has been created.
  EXPECT_EQ(catalogs, std::vector<std::string>({"master", "master"}));
  EXPECT_FALSE(db.ChangeList().HasKind(mk::Created));
  EXPECT_FALSE(db.IsConnected());  // connected once to read it, then left disconnected
  EXPECT_EQ(db.GetName(), "New");

  // Neither the chosen database nor master opens.
  TTestDatabase f("");
  f->ChangeList().Add(mk::Created, "");
  f->SetHost("srv");
  f.Conn->FailOpen("Login failed for user 'sa'.");
  try {
    f->ApplyChanges();
    FAIL() << "the creation did not report the failed connection";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot connect to server 'srv' by using database 'master'.\r\nLogin failed for user 'sa'.");
  }
  // The mark survives a failure, so the database still counts as not created and the creation
  // stays pending.
  EXPECT_TRUE(f->ChangeList().HasKind(mk::Created));

  // The version that chooses the script cannot be read: nothing is created.
  TTestDatabase v("");
  v->ChangeList().Add(mk::Created, "");
  v->SetName("New");
  v->SetHost("srv");
  v->SetCollation("Latin1_General_BIN");
  v.Conn->UnknownQueriesEmpty = true;
  // The major part is x, which cannot be converted to a number. The conversion error is appended
  // to the message, and no statement is executed because the version decides whether COLLATE may
  // be used.
  v.Conn->Answer("EXEC master..xp_msver", MsVer("x.00.1"));
  try {
    v->ApplyChanges();
    FAIL() << "the creation ran without the server version";
  } catch (const Exception& e) {
    EXPECT_STREQ(
        e.what(),
        "Cannot read the version of server 'srv' to create database 'New'.\r\n'x' is not a valid integer value");
  }
  EXPECT_TRUE(v.Conn->Statements("exec: ").empty());
  EXPECT_TRUE(v->ChangeList().HasKind(mk::Created));
}

// Looks in the registered databases for one on the same host with the same login, whose name can
// be used for connecting, and falls back to master if there is none.
TEST(MSDatabaseScript, DefaultDatabaseForTheCreation) {
  TMSRepository repo;
  auto add = [&](const char* host, const char* name, bool winAuth, const char* login) {
    auto* db = static_cast<TMSDatabase*>(repo.AddDatabase());
    db->SetHost(host);
    db->SetName(name);
    db->WinAuth = winAuth;
    db->SetLogin(login);
  };
  add("other", "A", true, "");
  // Matches the host but has no name, so the search must pass over it and reach C.
  add("SRV", "", true, "");
  add("SRV", "B", false, "bob");
  add("srv", "C", true, "");
  add("srv", "D", false, "sa");
  const TMetaDatabases& list = repo.Databases();
  EXPECT_EQ(TMSDatabase::FindDefaultDatabaseName(list, "srv", ""), "C");
  EXPECT_EQ(TMSDatabase::FindDefaultDatabaseName(list, "srv", "sa"), "D");
  // B is registered under SRV and is found for srv, so this search ignores the case of the host.
  EXPECT_EQ(TMSDatabase::FindDefaultDatabaseName(list, "srv", "bob"), "B");
  EXPECT_EQ(TMSDatabase::FindDefaultDatabaseName(list, "srv", "eve"), "master");
  EXPECT_EQ(TMSDatabase::FindDefaultDatabaseName(list, "none", ""), "master");
}

// The position of a collection depends on the server version, so code must not keep an index
// across versions. The trigger list is at 3 in the three versions tested, but the user-defined
// functions move from 6 to 9.
TEST(MSDatabaseCollections, ByIndexAndSchemas) {
  const struct {
    const char* version;
    int count;
    // A value of -1 marks a version without user-defined functions, and the loop then skips that
    // check.
    int usersAt, udfsAt;
  } cases[] = {{"9.00.1399", 18, 8, 6}, {"8.00.2039", 10, 6, 9}, {"7.00.623", 9, 6, -1}};
  for (const auto& c : cases) {
    TTestDatabase t(c.version);
    EXPECT_EQ(t->GetObjectCollectionCount(), c.count) << c.version;
    EXPECT_EQ(t->GetCollection(c.usersAt), &t->Collection(K::Users)) << c.version;
    if (c.udfsAt >= 0) {
      EXPECT_EQ(t->GetCollection(c.udfsAt), &t->Collection(K::UDFs)) << c.version;
    }
    EXPECT_EQ(t->GetCollection(3), &t->TriggerList()) << c.version;
    // The count itself is one past the last valid index and yields null instead of failing.
    EXPECT_EQ(t->GetCollection(c.count), nullptr) << c.version;
    EXPECT_EQ(t->GetObjectCollection(3), nullptr) << c.version;  // the lists are no item collections
  }
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  // 17 is the last position of the 18 collections on 2005.
  EXPECT_EQ(t->GetCollection(17), &t->Collection(K::XMLSchemaColls));
  EXPECT_TRUE(t->ObjectCollection(K::Tables)->UsesSchemas());
  EXPECT_FALSE(t->ObjectCollection(K::Users)->UsesSchemas());
  EXPECT_FALSE(t->ObjectCollection(K::Files)->UsesSchemas());
  auto* table = static_cast<TThing*>(static_cast<TThings&>(t->Collection(K::Tables)).Add());
  // The table belongs to a schema, but its indices are named within the table and so use none of
  // their own.
  EXPECT_FALSE(table->SubCollection(TMSSubObjectKind::Indices)->UsesSchemas());
}

// Cancel restores changed objects by reading them again. With three changed tables each is read by
// name and owner; with four, one query for the whole collection replaces the single ones.
TEST(MSDatabaseCancel, FourModifiedReadAllThreeReadEach) {
  for (int modified : {3, 4}) {
    TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
    t.Conn->UnknownQueriesEmpty = true;
    std::vector<std::vector<Variant>> rows;
    // Five rows are loaded and at most four are changed, so the full read is chosen although not
    // every table was modified.
    for (const char* n : {"a", "b", "c", "d", "e"}) rows.push_back({"1", n, "dbo", "v", "", "0"});
    t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables", ThingRows(rows));
    for (const char* n : {"a", "b", "c", "d"})
      t.Conn->Answer(std::string("SELECT id, name, owner, val, cmt, status FROM tables WHERE name = N'") + n +
                         "' AND owner = N'dbo'",
                     ThingRows({{"1", n, "dbo", "v", "", "0"}}));
    auto& tables = static_cast<TThings&>(t->Collection(K::Tables));
    tables.Refresh();
    for (int i = 0; i < modified; ++i) tables.Get(i)->SetValue("changed");
    t->SetName("Renamed");
    // Drops the statement of the first Refresh, which would otherwise be counted as a whole read.
    t.Conn->Log.clear();
    t->CancelChanges();
    int whole = 0, single = 0;
    for (const auto& q : t.Conn->Statements()) {
      // The comparison is exact here and by prefix below, so a single read with its WHERE clause
      // is not counted as a whole one.
      if (q == "SELECT id, name, owner, val, cmt, status FROM tables") ++whole;
      if (q.rfind("SELECT id, name, owner, val, cmt, status FROM tables WHERE", 0) == 0) ++single;
    }
    EXPECT_EQ(whole, modified == 4 ? 1 : 0);
    EXPECT_EQ(single, modified == 4 ? 0 : 3);
    EXPECT_FALSE(t->GetModified());
    EXPECT_EQ(tables.Get(0)->Value, "v");
    EXPECT_EQ(t->GetName(), "Shop");
  }
}

TEST(MSDatabaseSettings, PublishedNamesAndCopies) {
  TMSDatabase db;
  const TPropTable* props = db.Published();
  // The password is deliberately checked to be absent from the published properties, while the
  // login is among them.
  EXPECT_EQ(props->Find("Password"), nullptr);
  for (const char* name :
       {"Alias", "Cached", "Host", "LoginPrompt", "Login", "Port", "Name", "WinAuth", "ReportDir", "ToDoItems",
        "TransactIsolationLevel", "DBFontCharSet", "TreeHiddenObjs", "RefreshOnConnect", "OnBeforeDisconnect"})
    EXPECT_NE(props->Find(name), nullptr) << name;
  EXPECT_EQ(props->Find("WinAuth")->GetOrd(db), 1);
  EXPECT_EQ(props->Find("TransactIsolationLevel")->GetOrd(db), static_cast<int>(TIsolationLevel::ilReadCommitted));
  props->Find("TransactIsolationLevel")->SetOrd(db, static_cast<int>(TIsolationLevel::ilSerializable));
  // The level was chosen before there was a connection, so SetConnection has to hand it on to the
  // new one.
  db.SetConnection(std::make_unique<TRecordedConnection>());
  EXPECT_EQ(db.Connection().IsolationLevel, TIsolationLevel::ilSerializable);
  props->Find("Port")->SetStr(db, "1433");
  // Port can be set by its published name, but the value read back stays empty.
  EXPECT_EQ(db.GetPort(), "");
  EXPECT_EQ(db.GetQuoteFormat(), "[%s]");

  const struct {
    const char* name;
    bool isSystem;
  } names[] = {{"MASTER", true}, {"TempDB", true}, {"model", true}, {"msdb", true}, {"masterx", false}};
  // System names are compared as a whole and without regard to case: MASTER counts, masterx does
  // not.
  for (const auto& n : names) {
    db.SetName(n.name);
    EXPECT_EQ(db.IsSystemDatabase(), n.isSystem) << n.name;
  }

  TMSDatabase a, b;
  auto set = [](TMSDatabase& d, const char* host, bool win, const char* login, const char* pw) {
    d.SetHost(host);
    d.WinAuth = win;
    d.SetLogin(login);
    d.SetPassword(pw);
  };
  const struct {
    const char* name;
    bool winA, winB;
    const char *hostB, *loginB, *pwB;
    bool same;
  } logins[] = {
      {"both Windows, other logins", true, true, "srv", "x", "", true},
      {"one Windows", true, false, "srv", "sa", "pw", false},
      {"same login, other password", false, false, "srv", "sa", "other", false},
      {"same login and password", false, false, "srv", "sa", "pw", true},
      {"host differs in case", false, false, "SRV", "sa", "pw", false},
  };
  for (const auto& l : logins) {
    set(a, "srv", l.winA, "sa", "pw");
    set(b, l.hostB, l.winB, l.loginB, l.pwB);
    EXPECT_EQ(SameServerLogin(a, b), l.same) << l.name;
  }
}

}  // namespace
