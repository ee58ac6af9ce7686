/*
 * Checks the MySQL metadata layer in two stages: version, quoting and settings logic that needs no
 * server, then behaviour against a live MariaDB server, directly and through an SSH tunnel. The
 * offline tests give a TMyDatabase its version with AssumeServerVersion, so predicates and quoting
 * run without a connection. The live tests take host, port and login from testenv, build their
 * databases with NewDb and read results back through Column. When a service is not running the
 * fixtures skip, or fail if testenv requires all services. The tunnel fixture builds on the server
 * fixture and installs a global SSH key store, which its TearDown removes again.
 */
#include "MySQLMeta.h"

#include <gtest/gtest.h>

#include <map>

#include "MySQLTables.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// Holds host keys in memory, so a test that installs a new store starts with no accepted key. Keys
// is public because one test counts the entries and overwrites them to imitate a server whose key
// has changed.
struct MemKeyStore : ISSHKeyStore {
  std::map<std::string, std::string> Keys;
  std::optional<std::string> Get(const std::string& hp) override {
    auto it = Keys.find(hp);
    // The explicit optional gives both branches of the conditional a common type; std::nullopt and
    // std::string have none. An unknown host yields nullopt, which stays distinct from any stored
    // text.
    return it == Keys.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void Put(const std::string& hp, const std::string& key) override { Keys[hp] = key; }
};

// A database set up for the test server, not yet connected.
std::unique_ptr<TMyDatabase> NewDb(const testenv::MariaDbSettings& m, const std::string& name = "") {
  auto db = std::make_unique<TMyDatabase>();
  db->SetHost(m.Host);
  // The port is held as text in TMyDatabase, which lets a later test set one that is not a number.
  db->SetPort(std::to_string(m.Port));
  db->SetLogin(m.User);
  db->SetPassword(m.Password);
  db->SetName(name);
  return db;
}

// Runs sql and returns the first field of each row in the order the rows arrive. A NULL field
// becomes the text NULL, so results can be compared with plain string vectors. Further fields are
// ignored.
std::vector<std::string> Column(TMyDatabase& db, const std::string& sql) {
  std::vector<std::string> out;
  RunMyQuery(&db, sql, 0,
             [&](TMyQuery& q, int) { out.push_back(q.Fields(0).IsNull() ? "NULL" : q.Fields(0).AsString()); });
  return out;
}

}  // namespace

// A version becomes major * 10000 + minor * 100 + patch, so 5.0.45 gives 50045 and a missing patch
// counts as 0, as in 5.1 to 50100. MariaDB may put 5.5.5- before its real version: then the second
// version counts, giving 101106, while 5.5.5 alone stays 50505.
TEST(MySQLVersion, TextToNumber) {
  const std::pair<const char*, int32_t> cases[] = {
      {"4.1.2", 40102},
      {"5.0.45-community-nt", 50045},
      {"4.1.22", 40122},
      {"5.1.30-log", 50130},
      {"5.1", 50100},
      {"no digits", 0},
      {"", 0},
      {"10.11.6-MariaDB-0+deb12u1", 101106},
      {"5.5.5-10.11.6-MariaDB-log", 101106},
      {"5.5.5", 50505},
      {"8.0.36", 80036},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(MySQLVersionToInt(text), number) << text;
}

TEST(MySQLVersion, PredicatesSwitchAtTheirThresholds) {
  using P = bool (TMyDatabase::*)() const;
  // Each row holds a label for failure messages, the predicate, and the lowest version number at
  // which it must return true.
  const std::vector<std::tuple<const char*, P, int32_t>> cases = {
      {"MinMaxRows", &TMyDatabase::SupportsMinMaxRows, 32200},
      {"MyISAM", &TMyDatabase::SupportsMyISAM, 32300},
      {"DelayKeyWrite", &TMyDatabase::SupportsDelayKeyWrite, 32303},
      {"Backquotes", &TMyDatabase::SupportsBackquotes, 32306},
      {"BDB", &TMyDatabase::SupportsBDB, 32315},
      {"ShowCreateTable", &TMyDatabase::SupportsShowCreateTable, 32320},
      {"Merge", &TMyDatabase::SupportsMerge, 32325},
      {"InnoDB", &TMyDatabase::SupportsInnoDB, 32334},
      {"ForeignKeys", &TMyDatabase::SupportsForeignKeys, 32344},
      {"ForeignKeyDelete", &TMyDatabase::SupportsForeignKeyDelete, 32350},
      {"UnsignedFloat", &TMyDatabase::SupportsUnsignedFloat, 40002},
      {"ForeignKeyUpdate", &TMyDatabase::SupportsForeignKeyUpdate, 40008},
      {"Collations", &TMyDatabase::SupportsCollations, 40100},
      {"CollationList", &TMyDatabase::SupportsCollationList, 40101},
      {"ShowEngines", &TMyDatabase::SupportsShowEngines, 40102},
      {"Archive", &TMyDatabase::SupportsArchive, 40103},
      {"CSV", &TMyDatabase::SupportsCSV, 40104},
      {"StoredProcedures", &TMyDatabase::SupportsStoredProcedures, 50000},
      {"Views", &TMyDatabase::SupportsViews, 50001},
      {"FullTables", &TMyDatabase::SupportsFullTables, 50002},
      {"Federated", &TMyDatabase::SupportsFederated, 50003},
      {"Triggers", &TMyDatabase::SupportsTriggers, 50010},
      {"Events", &TMyDatabase::SupportsEvents, 50106},
  };
  // Turns a number back into version text: 32344 becomes 3.23.44. It also works one below a round
  // threshold, since 50000 - 1 gives 4.99.99, which reads back as 49999.
  auto text = [](int32_t v) { return Format("%d.%d.%d", v / 10000, v / 100 % 100, v % 100); };
  for (const auto& [name, pred, n] : cases) {
    // A new object per row, so that no version from the row before is left over and the first
    // check really sees a database without one.
    TMyDatabase db;
    EXPECT_FALSE((db.*pred)()) << name << " before any connect";
    db.AssumeServerVersion(text(n - 1));
    EXPECT_FALSE((db.*pred)()) << name << " below " << n;
    db.AssumeServerVersion(text(n));
    EXPECT_TRUE((db.*pred)()) << name << " at " << n;
  }
  TMyDatabase db;
  db.AssumeServerVersion("5.0.45-community-nt");
  // This predicate does not follow the plain threshold pattern of the table: 5.0.45 has it and
  // 5.0.0 does not, so it is checked on its own.
  EXPECT_TRUE(db.SupportsEngineKeyword());
  EXPECT_FALSE(db.SupportsColumnBinary());
  db.AssumeServerVersion("5.0.0");
  EXPECT_FALSE(db.SupportsEngineKeyword()) << "exactly 5.0.0 writes TYPE=";
  // Support has an upper end here: it is there at 3.23.35 and gone at 3.23.40, so one threshold
  // could not describe it.
  db.AssumeServerVersion("3.23.35");
  EXPECT_TRUE(db.SupportsGemini());
  db.AssumeServerVersion("3.23.40");
  EXPECT_FALSE(db.SupportsGemini());
  // The version stays at 4.1.0 for both checks; only the connection type changes, which shows that
  // HTTP overrules what the version allows.
  db.AssumeServerVersion("4.1.0");
  EXPECT_TRUE(db.SupportsTransactions());
  db.DBConnectionType = TDBConnectionType::dbctHTTP;
  EXPECT_FALSE(db.SupportsTransactions()) << "HTTP never uses transactions";
}

TEST(MySQLVersion, ServerFactsFromVariables) {
  EXPECT_TRUE(MyLowerCaseNamesValue("1"));
  EXPECT_TRUE(MyLowerCaseNamesValue("on"));
  // In MySQL the value 2 keeps names as they were given and only compares them in lower case, so
  // it must not count as lower-case storage.
  EXPECT_FALSE(MyLowerCaseNamesValue("2"));
  EXPECT_FALSE(MyLowerCaseNamesValue("0"));
  const std::string win = "Win32", linux = "debian-linux-gnu", osx = "osx10.8";
  // The result is a code: 2 for Windows, 1 for Linux, 0 for neither. The variable decides whenever
  // there is one, even if the version text points elsewhere.
  EXPECT_EQ(MyServerOSOf(&win, "5.0.45"), 2);
  EXPECT_EQ(MyServerOSOf(&linux, "5.0.45-nt-log"), 1) << "the variable wins over the version text";
  EXPECT_EQ(MyServerOSOf(&osx, "5.0.45"), 0);
  // Without the variable the version text is searched. The nt must follow a hyphen, so 5.0.45-int
  // in the last check gives 0 although it contains nt.
  EXPECT_EQ(MyServerOSOf(nullptr, "5.0.45-community-nt-log"), 2);
  EXPECT_EQ(MyServerOSOf(nullptr, "4.1.22-standard-linux"), 1);
  EXPECT_EQ(MyServerOSOf(nullptr, "5.0.45-community-nt"), 2);
  EXPECT_EQ(MyServerOSOf(nullptr, "5.0.45-int"), 0);
}

TEST(MySQLTableTypes, NamesAndSupport) {
  // Names are matched without regard to case, and several names can lead to one type: memory to
  // the heap type, Aria to MyISAM.
  EXPECT_EQ(TableTypeFromName("memory"), TMyTableType::myttHeap);
  EXPECT_EQ(TableTypeFromName("InnoBase"), TMyTableType::myttInnoDB);
  EXPECT_EQ(TableTypeFromName("Aria"), TMyTableType::myttMyISAM);
  EXPECT_FALSE(IsTableTypeSupported(TMyTableType::myttExample, nullptr));
  // With a null database there is no version to check, so the type alone decides.
  EXPECT_TRUE(IsTableTypeSupported(TMyTableType::myttCSV, nullptr));
  TMyDatabase db;
  // 4.1.3 lies one below the CSV threshold of 40104, so CSV is refused while the black hole type
  // is already accepted.
  db.AssumeServerVersion("4.1.3");
  EXPECT_FALSE(IsTableTypeSupported(TMyTableType::myttCSV, &db));
  EXPECT_TRUE(IsTableTypeSupported(TMyTableType::myttBlackHole, &db));
}

TEST(MySQLQuoting, NamesFollowUseQuotesAndVersion) {
  TMyDatabase db;
  db.AssumeServerVersion("5.0.45");
  EXPECT_EQ(QuoteMyName("my table", &db), "`my table`");
  // A backquote inside the name is doubled, so it cannot end the quoted name early.
  EXPECT_EQ(QuoteMyName("a`b", &db), "`a``b`");
  // Quoting a quoted name changes nothing. Callers depend on this when they pass on a name that
  // already went through QuoteMyName.
  EXPECT_EQ(QuoteMyName("`done`", &db), "`done`");
  EXPECT_EQ(QuoteMyName("", &db), "");
  EXPECT_EQ(QuoteMyName("t", nullptr), "t");
  // 3.23.49 is 32349: above 32306, where backquotes start, but one below 32350, where they start
  // for foreign key names. One version therefore shows both rules.
  db.AssumeServerVersion("3.23.49");
  EXPECT_EQ(QuoteMyName("t", &db), "`t`");
  EXPECT_EQ(QuoteMyFKName("t", &db), "t") << "foreign key names from 3.23.50 on";
  // 3.23.5 is 32305, one below the first version with backquotes.
  db.AssumeServerVersion("3.23.5");
  EXPECT_EQ(QuoteMyName("t", &db), "t");
  db.AssumeServerVersion("5.0.45");
  db.UseQuotes = false;
  EXPECT_EQ(QuoteMyName("t", &db), "t");
  EXPECT_EQ(db.GetQuoteFormat(), "%s");
  db.UseQuotes = true;
  EXPECT_EQ(db.GetQuoteFormat(), "`%s`");
}

TEST(MySQLQuoting, StringsAndValues) {
  EXPECT_EQ(QuoteSQLString(""), "");
  // QuoteSQLString doubles a single quote, while EscapeMySQLValue below puts a backslash before
  // it. Both forms read back as the same text.
  EXPECT_EQ(QuoteSQLString("O'Brien"), "'O''Brien'");
  // The final backslash must be doubled, or it would escape the closing quote and the literal
  // would run on into the statement.
  EXPECT_EQ(QuoteSQLString("ends\\"), "'ends\\\\'");
  EXPECT_EQ(MySQLStringLiteral(""), "''");
  EXPECT_EQ(EscapeMySQLValue("a\nb'c", TFieldType::ftString, true), "'a\\nb\\'c'");
  // A numeric field type gets no quotes even when quoting is requested.
  EXPECT_EQ(EscapeMySQLValue("1.5", TFieldType::ftFloat, true), "1.5");
  // The explicit length of 5 keeps the zero byte and what follows it; a string built from the bare
  // literal would end after the x.
  EXPECT_EQ(EscapeMySQLValue(std::string("x\0\x1a\"\\", 5), TFieldType::ftMemo, false), "x\\0\\Z\\\"\\\\");
  // Control characters without a MySQL escape of their own pass through unchanged.
  EXPECT_EQ(EscapeMySQLValue("\x01", TFieldType::ftString, false), "\x01");
  EXPECT_EQ(EscapeMySQLChar('\t'), "\\t");
  EXPECT_EQ(EscapeMySQLChar('a'), "a");
}

TEST(MySQLQuoting, CatalogueNamesAndServerOS) {
  TMyDatabase db;
  EXPECT_EQ(EscapeMyNameForOS("`a/b`", &db), "`a/b`");
  db.AssumeServerVersion("10.11.6");
  db.UseQuotes = false;
  EXPECT_EQ(QuoteMyCatalogName("a b", &db), "`a b`") << "catalogue statements quote whatever UseQuotes says";
  EXPECT_EQ(QuoteMyCatalogName("a`b", nullptr), "`a``b`");
  // UseQuotes does not matter for catalogue names, but the version still does: a server before
  // 3.23.6 does not know backquotes.
  db.AssumeServerVersion("3.23.5");
  EXPECT_EQ(QuoteMyCatalogName("t", &db), "t");
}

TEST(MySQLSettings, TunnelFlagsAndSameSettings) {
  TMyDatabase a, b;
  a.DBConnectionType = TDBConnectionType::dbctHTTP;
  // HTTP and SSH share the one DBConnectionType field. Switching off the kind that is not active
  // must leave the active one alone, here and in the mirrored HTTP case below.
  a.SetSSHEnabled(false);
  EXPECT_EQ(a.DBConnectionType, TDBConnectionType::dbctHTTP);
  a.SetSSHEnabled(true);
  EXPECT_TRUE(a.GetSSHEnabled());
  a.SetHttpEnabled(false);
  EXPECT_EQ(a.DBConnectionType, TDBConnectionType::dbctSSH);
  void* p = nullptr;
  EXPECT_EQ(a.QueryInterface(kISSHTunnelSettingsIID, &p), kS_OK);
  // The expected pointer is converted to the interface first, because with several base classes
  // its address may differ from that of the object.
  EXPECT_EQ(p, static_cast<ISSHTunnelSettings*>(&a));
  b.SetSSHEnabled(true);
  // Both objects are on SSH now, and their other settings have not been touched, so they compare
  // equal until one login changes.
  EXPECT_TRUE(SameConnectionSettings(&a, &b));
  b.SSHLogin = "other";
  EXPECT_FALSE(SameConnectionSettings(&a, &b));
  EXPECT_FALSE(SameConnectionSettings(&a, nullptr));
}

TEST(MySQLSettings, PublishedWithoutPasswords) {
  TMyDatabase db;
  const TPropTable* props = db.Published();
  // These two are ASSERT because the test uses entries of the same table further down, and a null
  // entry there would crash instead of failing.
  ASSERT_NE(props->Find("SSHPort"), nullptr);
  ASSERT_NE(props->Find("DBConnectionType"), nullptr);
  EXPECT_EQ(props->Find("Password"), nullptr);
  EXPECT_EQ(props->Find("SSHPassword"), nullptr);
  // Writing through the property table must have the same effect as the setters: the text reaches
  // GetPort, and ordinal 1 of DBConnectionType selects SSH.
  props->Find("Port")->SetStr(db, "3307");
  EXPECT_EQ(db.GetPort(), "3307");
  props->Find("DBConnectionType")->SetOrd(db, 1);
  EXPECT_TRUE(db.GetSSHEnabled());
}

TEST(MySQLCatalogue, NotConnectedIsAnError) {
  TMyDatabase db;
  db.SetName("shop");
  try {
    RunMyQuery(&db, "SELECT 1", 0, nullptr);
    // FAIL reports and returns from the test. Without it a call that throws nothing would let the
    // test pass.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Database 'shop' is not assigned or not opened.");
  }
  EXPECT_THROW(RunMyQuery(nullptr, "SELECT 1", 0, nullptr), Exception);
}

// ---------------------------------------------------------------------------------------
// Against the test server

class MySQLServerTest : public ::testing::Test {
 protected:
  // Fills M only when the service is running. Both FAIL and GTEST_SKIP return at once and keep the
  // test body from running, so the bodies can use M without checking it.
  void SetUp() override {
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
  }
  testenv::MariaDbSettings M;
};

TEST_F(MySQLServerTest, ConnectReadsServerFacts) {
  auto db = NewDb(M);
  ASSERT_TRUE(db->Connect());
  EXPECT_TRUE(db->GetConnected());
  EXPECT_GE(db->ServerVersion(), 100000) << db->ServerVersionText();
  // 1 is the code for Linux, so the test server is expected to run there.
  EXPECT_EQ(db->ServerOS(), 1);
  EXPECT_TRUE(db->UseQuotes);
  EXPECT_TRUE(db->InTransaction()) << "a transaction runs while connected";
  EXPECT_GT(db->Engines().Count(), 0);
  EXPECT_EQ(db->DefaultTableType(), TMyTableType::myttInnoDB);
  EXPECT_TRUE(db->IsTableTypeAvailable(TMyTableType::myttInnoDB));
  EXPECT_FALSE(db->IsTableTypeAvailable(TMyTableType::myttExample));
  EXPECT_FALSE(db->DatabaseCharset().empty());
  EXPECT_EQ(db->GetCharsetClause(),
            "    CHARACTER SET '" + db->DatabaseCharset() + "'\r\n    COLLATE '" + db->DatabaseCollation() + "'");
  EXPECT_EQ(Column(*db, "SELECT @@character_set_connection"), std::vector<std::string>{"utf8mb4"});
  EXPECT_EQ(Column(*db, "SELECT @@session.sql_mode LIKE '%NO_BACKSLASH_ESCAPES%'"), std::vector<std::string>{"0"});
  db->Disconnect();
  EXPECT_FALSE(db->GetConnected());
  // Disconnect resets the version to 0, which makes the version predicates false again until the
  // next connect.
  EXPECT_EQ(db->ServerVersion(), 0);
  EXPECT_FALSE(db->SupportsViews());
}

TEST_F(MySQLServerTest, CompressedProtocol) {
  auto db = NewDb(M);
  db->SetCompress(true);
  ASSERT_TRUE(db->Connect());
  std::vector<std::string> status;
  // A SHOW STATUS row holds the variable name in field 0 and its value in field 1, so Column,
  // which reads field 0, does not fit here.
  RunMyQuery(db.get(), "SHOW SESSION STATUS LIKE 'Compression'", 0,
             [&](TMyQuery& q, int) { status.push_back(q.Fields(1).AsString()); });
  EXPECT_EQ(status, std::vector<std::string>{"ON"});
  // Three bytes repeated 100000 times must arrive as exactly 300000, which shows that a long,
  // highly compressible result is unpacked in full.
  const char* sql = "SELECT REPEAT('abc', 100000)";
  EXPECT_EQ(Column(*db, sql).at(0).size(), 300000u);
}

TEST_F(MySQLServerTest, TextAndEscapesArriveUnchanged) {
  auto db = NewDb(M);
  ASSERT_TRUE(db->Connect());
  const std::string dbName = "tv_mycat_text";
  db->ExecSQL("DROP DATABASE IF EXISTS " + QuoteMyName(dbName, db.get()));
  db->ExecSQL("CREATE DATABASE " + QuoteMyName(dbName, db.get()) + " CHARACTER SET utf8mb4");
  // Database and table are quoted separately and joined by a dot. The table name has blanks,
  // backquotes and a keyword, and becomes `t ``x`` select`.
  const std::string table = QuoteMyName(dbName, db.get()) + "." + QuoteMyName("t `x` select", db.get());
  db->ExecSQL("CREATE TABLE " + table + " (v TEXT)");
  // The literal is split after \x9F because the e that follows would otherwise be read as one more
  // hex digit. The value mixes two-byte and four-byte UTF-8, both quotes, a backslash, line ends
  // and byte 0x1A.
  const std::string value =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x98\x80 'q' \"d\" back\\slash\nline\r\t\x1a end";
  db->ExecSQL("INSERT INTO " + table + " VALUES (" + EscapeMySQLValue(value, TFieldType::ftString, true) + ")");
  db->ExecSQL("INSERT INTO " + table + " VALUES (" + QuoteSQLString("it's \\ here") + ")");
  EXPECT_EQ(Column(*db, "SELECT v FROM " + table), (std::vector<std::string>{value, "it's \\ here"}));
  db->ExecSQL("DROP DATABASE " + QuoteMyName(dbName, db.get()));
}

TEST_F(MySQLServerTest, BackslashEscapesHoldEvenWhenTheServerDefaultDisablesThem) {
  auto probe = NewDb(M);
  ASSERT_TRUE(probe->Connect());
  // Only the session of this connection, so other tests are not touched.
  probe->Connection().ExecSQL("SET SESSION sql_mode = CONCAT(@@session.sql_mode, ',NO_BACKSLASH_ESCAPES')");
  // After C++ unescaping the server sees two backslashes. With escapes off both come back; with
  // escapes on, as after the reconnect below, they stand for one.
  EXPECT_EQ(Column(*probe, "SELECT 'a\\\\b'"), std::vector<std::string>{"a\\\\b"}) << "escapes off in that session";
  // A fresh connection sets the mode itself.
  probe->Disconnect();
  ASSERT_TRUE(probe->Connect());
  EXPECT_EQ(Column(*probe, "SELECT 'a\\\\b'"), std::vector<std::string>{"a\\b"});
}

TEST_F(MySQLServerTest, RefreshMergesRowsByNameInServerOrder) {
  auto db = NewDb(M);
  ASSERT_TRUE(db->Connect());
  TMyTables& coll = db->MyTables();
  // Refreshing is set while the old items are added, as during a read, so that the check for
  // unmodified items further down starts from a clean list.
  coll.Refreshing = true;
  for (const char* n : {"a", "gone", "c"}) coll.Add()->SetName(n);
  coll.Refreshing = false;
  // Kept as a pointer to check later that the refresh reused this very object and did not build an
  // equal one.
  TMetaObject* keptA = coll.GetItem(0);
  std::vector<std::string> read;
  const std::string sql =
      "SELECT 'a' UNION ALL SELECT 'b' UNION ALL SELECT 'b' UNION ALL SELECT 'c' UNION ALL SELECT 'skip'";
  // The list goes from a, gone, c to a, b, c: gone has no row and is removed, b has two rows but
  // gets one item, and the filter rejects skip. The 0 is the index of the field that holds the
  // name.
  RefreshMyCollection(
      db.get(), coll, sql, false, 0, [](TMyDatabase&, TMyQuery& q) { return q.Fields(0).AsString() != "skip"; },
      [&](TMetaObject* item, TMyQuery&) { read.push_back(item->Name()); });
  ASSERT_EQ(coll.Count(), 3);
  EXPECT_EQ(coll.GetItem(0)->Name(), "a");
  EXPECT_EQ(coll.GetItem(1)->Name(), "b");
  EXPECT_EQ(coll.GetItem(2)->Name(), "c");
  EXPECT_EQ(read, (std::vector<std::string>{"a", "b", "b", "c"})) << "both rows of b fill one item";
  EXPECT_EQ(coll.GetItem(0), keptA) << "an item that keeps its place keeps its identity";
  for (int i = 0; i < coll.Count(); ++i) EXPECT_FALSE(coll.GetItem(i)->GetModified()) << "a read leaves no change";
  EXPECT_FALSE(db->ChangeList().HasKind(mk::PendingStatement)) << "removed items are not dropped on the server";

  // Server order differs from the current order: items move into it.
  RefreshMyCollection(db.get(), coll, "SELECT 'c' UNION ALL SELECT 'a'", false, 0, nullptr, nullptr);
  ASSERT_EQ(coll.Count(), 2);
  EXPECT_EQ(coll.GetItem(0)->Name(), "c");
  EXPECT_EQ(coll.GetItem(1)->Name(), "a");

  read.clear();
  // With names only and no filter the rows yield a, b, c and skip, hence 4 items, and the row
  // callback must not run.
  RefreshMyCollection(db.get(), coll, sql, true, 0, nullptr,
                      [&](TMetaObject* item, TMyQuery&) { read.push_back(item->Name()); });
  EXPECT_TRUE(read.empty()) << "a names-only read of an uncached database reads no details";
  EXPECT_EQ(coll.Count(), 4) << "without a filter every row is an item";
}

TEST_F(MySQLServerTest, ScriptsAndStatementsRunInTheirOwnBracket) {
  auto db = NewDb(M);
  ASSERT_TRUE(db->Connect());
  const std::string dbName = "tv_mycat_script";
  // The script has semicolons inside string values and inside a procedure body. Splitting at each
  // semicolon would break both; quotes and the DELIMITER lines must be respected.
  db->ExecuteScript("DROP DATABASE IF EXISTS `" + dbName + "`;\nCREATE DATABASE `" + dbName + "`;\nCREATE TABLE `" +
                    dbName +
                    "`.t (a INT, s VARCHAR(10));\n"
                    "INSERT INTO `" +
                    dbName +
                    "`.t VALUES (1, 'x;y'), (2, ';');\n"
                    "DELIMITER $$\nCREATE PROCEDURE `" +
                    dbName + "`.p() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\n");
  EXPECT_EQ(Column(*db, "SELECT s FROM `" + dbName + "`.t ORDER BY a"), (std::vector<std::string>{"x;y", ";"}));
  EXPECT_EQ(Column(*db, "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " +
                            MySQLStringLiteral(dbName)),
            std::vector<std::string>{"1"});
  try {
    db->ExecSQL("SELECT * FROM `" + dbName + "`.missing");
    FAIL();
  } catch (const EMySQLError& e) {
    EXPECT_NE(std::string(e.what()).find(M.Host + ":" + std::to_string(M.Port)), std::string::npos) << e.what();
    // 1146 is the MySQL error for a table that does not exist.
    EXPECT_EQ(e.Code, 1146u);
  }
  db->ExecSQL("DROP DATABASE `" + dbName + "`");
}

TEST_F(MySQLServerTest, FailuresNameServerAndLoginButNeverThePassword) {
  auto db = NewDb(M);
  db->SetPassword("wrong-Secret-123");
  try {
    db->Connect();
    FAIL();
  } catch (const Exception& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(M.Host + ":" + std::to_string(M.Port)), std::string::npos) << msg;
    EXPECT_NE(msg.find(M.User), std::string::npos) << msg;
    EXPECT_EQ(msg.find("wrong-Secret-123"), std::string::npos) << msg;
  }
  EXPECT_FALSE(db->GetConnected());

  auto closed = NewDb(M);
  // No server is expected to listen on port 1, so the connect fails before any login.
  closed->SetPort("1");
  try {
    closed->Connect();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(M.Host + ":1"), std::string::npos) << e.what();
  }
  auto badPort = NewDb(M);
  // The port text contains a letter, so converting it to a number fails with its own exception
  // type.
  badPort->SetPort("33o6");
  EXPECT_THROW(badPort->Connect(), EConvertError);
}

TEST_F(MySQLServerTest, LostConnectionIsNamed) {
  auto db = NewDb(M);
  auto killer = NewDb(M);
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(killer->Connect());
  // The server's number for this connection is read while it is alive, so that the second
  // connection can kill exactly this one.
  const std::string id = Column(*db, "SELECT CONNECTION_ID()").at(0);
  killer->ExecSQL("KILL " + id);
  // KeepAlive is switched off before the next statement, because the test wants to see the lost
  // connection reported.
  db->KeepAlive = false;
  try {
    db->Connection().ExecSQL("SELECT 1");
    FAIL();
  } catch (const EMySQLError& e) {
    EXPECT_NE(std::string(e.what()).find("Lost connection to MySQL server " + M.Host), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------------------------------
// Through the SSH tunnel

class MySQLTunnelTest : public MySQLServerTest {
 protected:
  void SetUp() override {
    MySQLServerTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    auto s = testenv::Service("sshd");
    if (!s) {
      if (testenv::RequireAll()) FAIL() << "service sshd is not running";
      GTEST_SKIP() << "service sshd is not running: test skipped (run through ctest)";
    }
    Ssh = *s;
    auto store = std::make_unique<MemKeyStore>();
    SetSSHKeyStore(std::move(store));
  }
  // Removes the global store, so keys accepted in one test do not reach the next.
  void TearDown() override { SetSSHKeyStore(nullptr); }
  // Builds a database for the same server as NewDb, but reached through SSH with a key file login.
  // It needs Ssh filled by SetUp.
  std::unique_ptr<TMyDatabase> SshDb() {
    auto db = NewDb(M);
    db->SetSSHEnabled(true);
    db->SSHHost = Ssh["TV_SSHD_HOST"];
    db->SSHPort = std::stoi(Ssh["TV_SSHD_PORT"]);
    db->SSHLogin = Ssh["TV_SSHD_KEY_USER"];
    db->SSHUseKeyFile = true;
    db->SSHKeyFile = Ssh["TV_SSHD_CLIENT_KEY"];
    return db;
  }
  std::map<std::string, std::string> Ssh;
};

TEST_F(MySQLTunnelTest, QueryThroughTheTunnelEqualsADirectOne) {
  // Tunnels are compared with this starting count rather than with zero, so one left open
  // elsewhere does not disturb the test.
  const int before = TunnelCount();
  // Yields 500 rows of differing length, from 0 to 30 two-byte characters after the number, so
  // lost or shifted bytes would show in the comparison.
  const char* sql =
      "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
      "SELECT CONCAT(n, ':', REPEAT('\xC3\xA4', n % 31)) FROM s";
  auto direct = NewDb(M);
  ASSERT_TRUE(direct->Connect());
  auto a = SshDb(), b = SshDb();
  ASSERT_TRUE(a->Connect());
  ASSERT_GT(a->LocalPort(), 0);
  EXPECT_EQ(a->Connection().Server, "127.0.0.1");
  ASSERT_TRUE(b->Connect());
  EXPECT_EQ(a->LocalPort(), b->LocalPort()) << "same SSH settings and destination share one tunnel";
  EXPECT_EQ(TunnelRefCount(a->LocalPort()), 2);
  EXPECT_EQ(Column(*a, sql), Column(*direct, sql));
  EXPECT_EQ(a->ServerVersion(), direct->ServerVersion());
  // The port is saved because Disconnect sets LocalPort to 0. One user of the tunnel then remains,
  // and destroying b releases the last one.
  const int port = a->LocalPort();
  a->Disconnect();
  EXPECT_EQ(a->LocalPort(), 0);
  EXPECT_EQ(TunnelRefCount(port), 1);
  b.reset();
  EXPECT_EQ(TunnelCount(), before);
}

TEST_F(MySQLTunnelTest, ErrorsNameTheServerTheUserGaveNotTheTunnel) {
  const std::string shown = M.Host + ":" + std::to_string(M.Port) + " through SSH server " + Ssh["TV_SSHD_HOST"];
  auto db = SshDb();
  auto killer = NewDb(M);
  ASSERT_TRUE(db->Connect());
  ASSERT_TRUE(killer->Connect());
  // Read while connected, since there is no local port after a disconnect. This address must not
  // appear in the message.
  const std::string local = "127.0.0.1:" + std::to_string(db->LocalPort());
  const std::string id = Column(*db, "SELECT CONNECTION_ID()").at(0);
  killer->ExecSQL("KILL " + id);
  db->KeepAlive = false;
  try {
    db->Connection().ExecSQL("SELECT 1");
    FAIL();
  } catch (const EMySQLError& e) {
    EXPECT_NE(std::string(e.what()).find("Lost connection to MySQL server " + shown + " (login"), std::string::npos)
        << e.what();
    EXPECT_EQ(std::string(e.what()).find(local), std::string::npos) << e.what();
  }

  auto refused = SshDb();
  refused->SetPassword("not-the-password");
  try {
    refused->Connect();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot connect to MySQL server " + shown + " as"), std::string::npos)
        << e.what();
  }
  // The same object connected directly afterwards names the server alone again.
  refused->SetSSHEnabled(false);
  refused->SetPort("1");
  try {
    refused->Connect();
    FAIL();
  } catch (const Exception& e) {
    // The word as must follow the port directly, which proves that the SSH part is gone from the
    // message.
    EXPECT_NE(std::string(e.what()).find(M.Host + ":1 as"), std::string::npos) << e.what();
  }
}

TEST_F(MySQLTunnelTest, FailedConnectLeavesNoTunnelBehind) {
  const int before = TunnelCount();
  auto db = SshDb();
  db->SetPassword("not-the-password");
  try {
    db->Connect();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
  }
  EXPECT_EQ(db->LocalPort(), 0);
  EXPECT_EQ(TunnelCount(), before);

  // A server key that differs from the one accepted before is refused.
  auto store = std::make_unique<MemKeyStore>();
  // The raw pointer is taken before ownership moves to the global store; it stays valid while that
  // store is installed.
  MemKeyStore* keys = store.get();
  SetSSHKeyStore(std::move(store));
  auto first = SshDb();
  // The first connect meets an unknown host, accepts its key and stores it, which gives the test
  // an entry to falsify.
  ASSERT_TRUE(first->Connect());
  first->Disconnect();
  ASSERT_EQ(keys->Keys.size(), 1u);
  for (auto& [hostPort, key] : keys->Keys) key = "not the key of this server";
  auto refused = SshDb();
  try {
    refused->Connect();
    FAIL() << "a changed host key must be refused";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(refused->SSHHost), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
  }
  EXPECT_EQ(TunnelCount(), before);

  auto badSsh = SshDb();
  // Here the SSH server itself cannot be reached, so the message must name the SSH host.
  badSsh->SSHPort = 1;
  try {
    badSsh->Connect();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(badSsh->SSHHost), std::string::npos) << e.what();
  }
  EXPECT_EQ(TunnelCount(), before);
}
