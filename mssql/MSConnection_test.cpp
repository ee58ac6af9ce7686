/*
 * Exercises the version rules, connection string helpers, provider fallback, statement trace and
 * the real ODBC connection. Most tests need no server: a recorded connection logs its opens and
 * closes and fails on request, and a replaced lister decides which providers count as installed.
 * The last test goes through the real driver to a port where nothing listens, so it expects errors
 * only.
 */
#include "MSConnection.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "MSSQLTestSupport.h"
#include "MSVersion.h"

namespace {

using mstest::TRecordedConnection;

TEST(MSVersion, GenerationsAndUnknown) {
  // An unknown version, 0, is treated like the newest servers. Schemas follow the SQL Server 2005
  // column and extended properties the SQL Server 2000 one, so version 8 has extended properties
  // but no schemas.
  const struct {
    int version;
    bool sql2005, sql2000;
  } cases[] = {{0, true, true}, {7, false, false}, {8, false, true}, {9, true, true}, {10, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsSQL2005OrLater(c.version), c.sql2005) << c.version;
    EXPECT_EQ(IsSQL2000OrLater(c.version), c.sql2000) << c.version;
    EXPECT_EQ(SupportsSchemas(c.version), c.sql2005) << c.version;
    EXPECT_EQ(SupportsExtendedProperties(c.version), c.sql2000) << c.version;
  }
}

TEST(MSConnectionString, Build) {
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"windows authentication ignores login and password", BuildConnectionString(true, "srv", "db", "pw", "sa"),
       "Data Source=srv;Initial Catalog=db;Integrated Security=SSPI"},
      {"login without password", BuildConnectionString(false, "srv", "db", "", "sa"),
       "Data Source=srv;Initial Catalog=db;User ID=sa"},
      {"login and password", BuildConnectionString(false, "srv", "db", "pw", "sa"),
       "Data Source=srv;Initial Catalog=db;User ID=sa;Password=pw"},
      {"no credentials", BuildConnectionString(false, "srv", "db", "pw", ""), "Data Source=srv;Initial Catalog=db"},
      {"values that need quotes", BuildConnectionString(false, "srv", "a;b", "x\"y'z", " sa"),
       "Data Source=srv;Initial Catalog=\"a;b\";User ID=\" sa\";Password=\"x\"\"y'z\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(MSConnectionString, ParametersByKey) {
  std::string s = "Data Source=srv;Integrated Security=SSPI;Initial Catalog=db";
  // The pair is cut from the middle together with its separator, so no double ";" is left, and the
  // key matches although its letter case differs.
  SetConnectionStringParam(s, "integrated security", "");
  EXPECT_EQ(s, "Data Source=srv;Initial Catalog=db");
  SetConnectionStringParam(s, "User ID", "sa");
  EXPECT_EQ(s, "Data Source=srv;Initial Catalog=db;User ID=sa");
  // Replacing is a removal followed by an append, hence the new place at the end.
  SetConnectionStringParam(s, "Initial Catalog", "other");
  EXPECT_EQ(s, "Data Source=srv;User ID=sa;Initial Catalog=other");

  // A name inside a quoted value is no parameter: it is neither read nor removed.
  s = BuildConnectionString(false, "srv", "db", "x;Data Source=evil", "sa");
  EXPECT_EQ(GetConnectionStringParam(s, "Data Source"), "srv");
  EXPECT_EQ(GetConnectionStringParam(s, "Password"), "x;Data Source=evil");
  // With the real pair gone, a plain text search would now hit the one inside the password; the
  // parser must report the key as absent.
  SetConnectionStringParam(s, "Data Source", "");
  EXPECT_EQ(GetConnectionStringParam(s, "Data Source"), "");
  EXPECT_EQ(GetConnectionStringParam(s, "Password"), "x;Data Source=evil");
  // Blanks around both the key and an unquoted value are dropped.
  EXPECT_EQ(GetConnectionStringParam("A = 1 ;B=2", "a"), "1");
  EXPECT_EQ(GetConnectionStringParam("A=1", "C"), "");
}

TEST(MSProviders, FallbackToSQLOLEDB) {
  // Only the native client: a failing open passes its error on.
  SetOLEDBProviderLister([] { return std::vector<std::string>{"SQLNCLI"}; });
  EXPECT_EQ(GetOLEDBProviderName(), "SQLNCLI");
  TRecordedConnection only;
  only.Provider = "SQLNCLI";
  only.FailOpen("Login failed", 1);
  // SQLOLEDB isn't in the list, so there is nothing to fall back to and the log shows a single
  // open.
  EXPECT_THROW(OpenConnectionWithFallback(only), std::runtime_error);
  EXPECT_EQ(only.Log, std::vector<std::string>({"open"}));

  // Both: retried once with SQLOLEDB and without a login prompt; the prompt flag comes back.
  mstest::TBothProviders both;
  TRecordedConnection c;
  c.Provider = "SQLNCLI";
  c.LoginPrompt = true;
  // Only the first open fails, which lets the retry succeed.
  c.FailOpen("Provider cannot be found", 1);
  EXPECT_TRUE(OpenConnectionWithFallback(c));
  EXPECT_EQ(c.Provider, "SQLOLEDB");
  EXPECT_TRUE(c.LoginPrompt);
  // The log notes the prompt flag at each open, which proves it was off for the retry even though
  // it is on again afterwards.
  EXPECT_EQ(c.Log, std::vector<std::string>({"open with prompt", "open"}));

  // A server older than SQL Server 2005 reached through the native client is reopened with SQLOLEDB.
  TRecordedConnection old;
  old.Provider = "SQLNCLI";
  old.Open();
  AdjustProviderToVersion(old, 8);
  EXPECT_EQ(old.Provider, "SQLOLEDB");
  EXPECT_EQ(old.Log, std::vector<std::string>({"open", "close", "open"}));
  // This connection is never opened, so an empty log shows that versions 9 and 0 cause neither a
  // close nor an open.
  TRecordedConnection current;
  current.Provider = "SQLNCLI";
  AdjustProviderToVersion(current, 9);
  AdjustProviderToVersion(current, 0);
  EXPECT_EQ(current.Provider, "SQLNCLI");
  EXPECT_TRUE(current.Log.empty());
}

TEST(MSTrace, SeesStatementsAndErrors) {
  struct Seen {
    std::string sql, error;
    int records;
    bool before;
  };
  std::vector<Seen> seen;
  // The hook captures the local list by reference, so it must be removed before the test ends.
  SetOnSQLTrace([&](const TMSConnection*, const std::string& sql, int records, bool before, const std::string& error) {
    seen.push_back({sql, error, records, before});
  });
  TRecordedConnection c;
  c.Open();
  c.Execute("UPDATE t SET a = 1", 30);
  c.Fail("SELECT bad", "Invalid object name 'bad'.");
  EXPECT_THROW(c.OpenQuery("SELECT bad", false, 30), std::runtime_error);
  // Reports a failure without a message directly, to see the text that takes its place.
  TraceExecuteComplete(&c, 0, true, "");
  SetOnSQLTrace(nullptr);
  c.Execute("SELECT 1", 30);
  // The update and the failed query give two events each and the direct call one; the last
  // statement runs after the hook is removed and adds none.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].sql, "UPDATE t SET a = 1");
  EXPECT_TRUE(seen[0].before);
  EXPECT_FALSE(seen[1].before);
  // The completion event carries the affected count that Execute returns.
  EXPECT_EQ(seen[1].records, 1);
  EXPECT_EQ(seen[1].error, "");
  EXPECT_EQ(seen[3].error, "Invalid object name 'bad'.");
  EXPECT_EQ(seen[4].error, "Unknown error.");
}

// A loopback port nobody listens on.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port stays 0 from the zeroed structure, which makes the system choose a free one at bind;
  // getsockname then tells which.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  // Once the socket is closed the number is free again, so a connect to it should be refused at
  // once.
  close(s);
  return ntohs(a.sin_port);
}

TEST(MSFreeTDSConnection, RealDriverReportsWhatFailed) {
  auto c = CreateMSConnection();
  c->Provider = "SQLOLEDB";
  // SQL Server data sources take the port after a comma, not a colon.
  c->ConnectionString = BuildConnectionString(false, "127.0.0.1," + std::to_string(ClosedPort()), "db", "pw", "sa");
  try {
    c->Open();
    FAIL() << "connected to a closed port";
  } catch (const std::exception& e) {
    // The driver's name in the message shows that the attempt got as far as FreeTDS.
    EXPECT_NE(std::string(e.what()).find("FreeTDS"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(c->Connected());

  c->ConnectionString = BuildConnectionString(true, "127.0.0.1", "db", "", "");
  try {
    c->Open();
    FAIL() << "Windows authentication cannot be used here";
  } catch (const std::exception& e) {
    // The message must name the parameter at fault, so that a user can tell a refused login method
    // from a server that can't be reached.
    EXPECT_NE(std::string(e.what()).find("Integrated Security"), std::string::npos) << e.what();
  }

  c->Provider = "MSDASQL";
  EXPECT_THROW(c->Open(), std::exception);
  // No open has succeeded, so the command is stopped by the check for an open connection.
  EXPECT_THROW(c->Execute("SELECT 1", 30), std::exception);
}

}  // namespace
