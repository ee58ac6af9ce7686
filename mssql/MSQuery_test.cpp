/*
 * Runs the database object against a recorded connection that replays prepared answers and
 * failures and logs what reaches it. Answers are found by the SQL text, so a change to a query's
 * wording in the model must be repeated here. Most checks compare the log, which shows the order
 * of open, close, begin, commit and rollback as well as the statements. Tests clear the log
 * between steps so that each comparison covers one call.
 */
#include <gtest/gtest.h>

#include "ADOBatchSql.h"
#include "MSSQLTestSupport.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

using namespace mstest;

TEST(MSQueries, RowsNestedQueriesAndValues) {
  TTestDatabase t("9.00.1399");
  // Empty SQL must return before a query is acquired, so neither the row handler nor the
  // connection is reached.
  EXPECT_EQ(t->RunQuery("", [](TDataSet&) { FAIL(); }), 0);
  EXPECT_TRUE(t.Conn->Log.empty());

  t.Conn->Answer("SELECT name FROM a", Text({"name"}, {{"x  "}, {"y"}}));
  t.Conn->Answer("SELECT v FROM b", Text({"v"}, {{"1"}}));
  std::vector<std::string> seen;
  // A query run while the rows of another are handled gets a query of its own.
  const int rows = t->RunQuery("SELECT name FROM a", [&](TDataSet& row) {
    seen.push_back(RowText(row, "name"));
    t->RunQuery("SELECT v FROM b", [&](TDataSet& inner) { seen.push_back(RowText(inner, "v")); });
  });
  EXPECT_EQ(rows, 2);
  // The alternating order shows that the outer rows survive each inner query. "x  " arrives as "x"
  // because RowText drops the trailing blanks.
  EXPECT_EQ(seen, std::vector<std::string>({"x", "1", "y", "1"}));
  EXPECT_FALSE(t->SharedQuery().Active());

  std::vector<std::string> values;
  std::vector<bool> nulls;
  t.Conn->Answer("SELECT 1, NULL", Text({"a", "b"}, {{"1 ", Variant::Null()}}));
  EXPECT_EQ(t->RunQueryRow("SELECT 1, NULL", values, nulls), 1);
  EXPECT_EQ(values, std::vector<std::string>({"1", ""}));
  EXPECT_EQ(nulls, std::vector<bool>({false, true}));
  // Both vectors still hold the row read before, so this also checks that an empty result clears
  // them.
  t.Conn->Answer("SELECT nothing", Text({"a"}, {}));
  EXPECT_EQ(t->RunQueryRow("SELECT nothing", values, nulls), 0);
  EXPECT_TRUE(values.empty());
}

TEST(MSQueries, LostConnectionIsRepairedOnce) {
  TTestDatabase t("9.00.1399");
  t.Conn->Answer("SELECT 1", Text({"a"}, {{"1"}}));
  // The last argument is how many times the failure occurs: the first attempt fails and the
  // repeated one gets the answer prepared above.
  t.Conn->Fail("SELECT 1", "[FreeTDS][SQL Server]Connection failure on read", 1);
  EXPECT_EQ(t->RunQuery("SELECT 1", nullptr), 1);
  EXPECT_EQ(t.Conn->Log, std::vector<std::string>({"query: SELECT 1", "close", "open", "query: SELECT 1"}));

  // Two failures use up the first attempt and the single repair, so the error holds both messages,
  // joined by a line break.
  t.Conn->Fail("SELECT 1", "Connection failure", 2);
  try {
    t->RunQuery("SELECT 1", nullptr);
    FAIL() << "the second failure was not reported";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection failure\r\nConnection failure");
  }

  t.Conn->Log.clear();
  // This message names no lost connection, so the log must show one query and neither a close nor
  // a reopening.
  t.Conn->Fail("SELECT 1", "Invalid column name 'x'.", 1);
  EXPECT_THROW(t->RunQuery("SELECT 1", nullptr), std::runtime_error);
  EXPECT_EQ(t.Conn->Log, std::vector<std::string>({"query: SELECT 1"}));

  // A closed connection is opened for a query.
  t.Conn->Close();
  // Cleared after the Close, so that the comparison begins with the reopening.
  t.Conn->Log.clear();
  EXPECT_EQ(t->RunQuery("SELECT 1", nullptr), 1);
  EXPECT_EQ(t.Conn->Log, std::vector<std::string>({"open", "query: SELECT 1"}));
}

TEST(MSStatements, OneStatementKeepsItsLineBreaks) {
  TTestDatabase t("9.00.1399");
  // The line break ends the "--" comment. If it were lost, the WHERE clause would become part of
  // the comment and the update would hit all rows.
  t->ExecuteSQL("UPDATE t SET a = 1 -- the first\r\nWHERE b = 2");
  EXPECT_EQ(t.Conn->Statements("exec: "), std::vector<std::string>({"UPDATE t SET a = 1 -- the first\r\nWHERE b = 2"}));
}

// The log with the statements trimmed (the batch runner keeps each batch's layout).
std::vector<std::string> Trimmed(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  // The prefix "exec: " is 6 characters long and is split off first, since trimming the whole
  // entry would leave the line break that follows it.
  for (const auto& l : log) out.push_back(l.rfind("exec: ", 0) == 0 ? "exec: " + Trim(l.substr(6)) : Trim(l));
  return out;
}

TEST(MSStatements, ScriptInAConfirmedTransaction) {
  const std::string script = "INSERT INTO t VALUES (1)\r\nGO\r\nINSERT INTO t VALUES (2)\r\nGO";
  TTestDatabase t("9.00.1399");
  std::string asked;
  t->OnConfirm = [&](const std::string& q) {
    asked = q;
    return false;
  };
  EXPECT_THROW(t->ExecuteScript(script), ETransactionRollback);
  // The question must carry the script exactly as passed in, GO lines included, although the
  // batches are sent without them.
  EXPECT_EQ(asked, "Commit transaction?\r\n\r\n" + script);
  EXPECT_EQ(Trimmed(t.Conn->Log), std::vector<std::string>({"begin", "exec: INSERT INTO t VALUES (1)",
                                                            "exec: INSERT INTO t VALUES (2)", "rollback"}));

  t.Conn->Log.clear();
  t->OnConfirm = [](const std::string&) { return true; };
  t->ExecuteScript(script);
  EXPECT_EQ(t.Conn->Log.back(), "commit");

  t.Conn->Log.clear();
  // The key includes the line breaks around the second batch, because the runner sends the batch
  // with its layout. The first batch succeeds, so there is work to roll back.
  t.Conn->Fail("\r\nINSERT INTO t VALUES (2)\r\n", "Violation of PRIMARY KEY constraint");
  EXPECT_THROW(t->ExecuteScript(script), std::runtime_error);
  EXPECT_EQ(t.Conn->Log.back(), "rollback");

  // Nobody to ask: nothing is committed.
  t.Conn->Log.clear();
  t->OnConfirm = nullptr;
  EXPECT_THROW(t->ExecuteScript("SELECT 1"), ETransactionRollback);
  EXPECT_EQ(t.Conn->Log.back(), "rollback");

  // A transaction of the caller's is never committed here.
  t->OnConfirm = [](const std::string&) { return true; };
  t.Conn->BeginTrans();
  // Emptied after BeginTrans, so an empty log proves that neither refused call sent a statement, a
  // commit or a rollback.
  t.Conn->Log.clear();
  EXPECT_THROW(t->ExecuteScript(script), EDatabaseError);
  EXPECT_THROW(t->ExecuteBatchScript(script, false), EDatabaseError);
  EXPECT_TRUE(t.Conn->Log.empty());
  EXPECT_TRUE(t.Conn->InTransaction());

  // The caller's transaction is still open here; a blank script returns before that is checked.
  EXPECT_NO_THROW(t->ExecuteScript(" \r\n "));
}

TEST(MSStatements, FailureOutsideATransactionNamesWhatRan) {
  TTestDatabase t("9.00.1399");
  // The third of four batches fails, so the message must start with it, list the two before it and
  // leave out the fourth, which is not sent.
  t.Conn->Fail("\r\nDROP TABLE c\r\n", "Cannot drop the table 'c'");
  try {
    t->ExecuteBatchScript("DROP TABLE a\r\nGO\r\nDROP TABLE b\r\nGO\r\nDROP TABLE c\r\nGO\r\nDROP TABLE d\r\nGO",
                          false);
    FAIL() << "the failing statement was not reported";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(),
                 "DROP TABLE c\r\n\r\nCannot drop the table 'c'\r\n\r\n"
                 "The following SQL statements have been executed and cannot be canceled:\r\n\r\n"
                 "DROP TABLE a\r\n\r\nDROP TABLE b");
  }
  EXPECT_EQ(Trimmed(t.Conn->Statements("exec: ")),
            std::vector<std::string>({"DROP TABLE a", "DROP TABLE b", "DROP TABLE c"}));
  EXPECT_FALSE(t.Conn->InTransaction());
}

// Each case cuts off one more source of the version: first the expected column name, then
// xp_msver, then SERVERPROPERTY, and at last a usable @@VERSION text. The expected number is the
// part before the first dot, so "10.50.1600.1" gives 10.
TEST(MSServerInfo, VersionFromEverySource) {
  // The column header varies while the rows stay the same, so the three xp_msver cases differ only
  // in how the name column is found.
  const auto twoColumns = [](const char* nameColumn) {
    return Text({"Index", nameColumn, "Internal_Value", "Character_value"},
                {{"1", "ProductName", Variant::Null(), "Microsoft SQL Server"},
                 {"2", "ProductVersion", Variant::Null(), "8.00.2039"}});
  };
  struct Case {
    const char* name;
    std::function<void(TRecordedConnection&)> setUp;
    std::string productVersion;
    int version;
  };
  const Case cases[] = {
      {"xp_msver", [&](TRecordedConnection& c) { c.Answer("EXEC master..xp_msver", twoColumns("Name")); }, "8.00.2039",
       8},
      {"French column names", [&](TRecordedConnection& c) { c.Answer("EXEC master..xp_msver", twoColumns("Nom")); },
       "8.00.2039", 8},
      {"unknown name column found by its ProductName value",
       [&](TRecordedConnection& c) { c.Answer("EXEC master..xp_msver", twoColumns("Nombre")); }, "8.00.2039", 8},
      {"SERVERPROPERTY",
       [](TRecordedConnection& c) {
         c.Fail("EXEC master..xp_msver", "EXECUTE permission denied");
         c.Answer("SELECT @@VERSION", Text({""}, {{"Microsoft SQL Server 2008 R2 (RTM) - 10.50.1600.1 (X64)"}}));
         c.Answer("SELECT SERVERPROPERTY('ProductVersion')", Text({""}, {{"10.50.1600.1"}}));
       },
       "10.50.1600.1", 10},
      {"@@VERSION text",
       [](TRecordedConnection& c) {
         c.Fail("EXEC master..xp_msver", "Could not find stored procedure");
         // "7.00" also stands before the dash; the result has to be the longer number behind it.
         c.Answer("SELECT @@VERSION", Text({""}, {{"Microsoft SQL Server  7.00 - 7.00.623 (Intel X86)"}}));
         c.Fail("SELECT SERVERPROPERTY('ProductVersion')", "'SERVERPROPERTY' is not a recognized function name.");
       },
       "7.00.623", 7},
      {"nothing to go by",
       [](TRecordedConnection& c) {
         c.Fail("EXEC master..xp_msver", "no");
         // With neither a dash nor a dot there is no version to cut out, which leaves the default
         // "7.00.000".
         c.Answer("SELECT @@VERSION", Text({""}, {{"Some server"}}));
         c.Fail("SELECT SERVERPROPERTY('ProductVersion')", "no");
       },
       "7.00.000", 7},
  };
  for (const auto& c : cases) {
    // A new database for each case keeps the answers and failures of one from reaching the next.
    TTestDatabase t("");
    t.Conn->Open();
    c.setUp(*t.Conn);
    t->ReadServerVersion();
    EXPECT_EQ(t->ServerInfo().Values("ProductVersion"), c.productVersion) << c.name;
    EXPECT_EQ(t->GetServerVersion(), c.version) << c.name;
  }

  TTestDatabase t("");
  t.Conn->Open();
  // "x" stands before the dot and is no number, so the conversion must fail instead of yielding
  // version 0.
  t.Conn->Answer("EXEC master..xp_msver", MsVer("x.1"));
  EXPECT_THROW(t->ReadServerVersion(), EConvertError);
  // The new answer replaces the one for the same SQL, and the same object recovers from the failed
  // reading.
  t.Conn->Answer("EXEC master..xp_msver", MsVer("9.00.1399.06"));
  t->ReadServerVersion();
  EXPECT_EQ(t->GetServerProductText(), "Microsoft SQL Server  9.00.1399.06");
}

TEST(MSServerInfo, FactsAndCollations) {
  TTestDatabase t2005("9.00.1399");
  t2005.Conn->Answer(
      "SELECT USER AS usr, SYSTEM_USER AS lgn, SERVERPROPERTY('MachineName') AS host, SERVERPROPERTY('InstanceName') "
      "AS instance",
      Text({"usr", "lgn", "host", "instance"}, {{"dbo", "sa ", "SRV", "SQLEXPRESS"}}));
  // Version 9 selects the SERVERPROPERTY form of the query, the one answered above. "sa " must
  // come out without its blank.
  t2005->ReadServerFacts();
  EXPECT_EQ(t2005->CurrentUser(), "dbo");
  EXPECT_EQ(t2005->ServerLogin(), "sa");
  EXPECT_EQ(t2005->ServerMachine(), "SRV");
  EXPECT_EQ(t2005->ServerInstance(), "SQLEXPRESS");
  t2005.Conn->Answer("SELECT * FROM ::fn_helpcollations()",
                     Text({"name", "description"}, {{"Latin1_General_CI_AS", "x"}, {"Cyrillic_General_CS_AS", "y"}}));
  t2005->LoadCollations();
  EXPECT_EQ(t2005->CollationNames().ToVector(),
            std::vector<std::string>({"Latin1_General_CI_AS", "Cyrillic_General_CS_AS"}));

  // Before SQL Server 2000 the host name of the settings stands for the machine, unless it is the local one.
  for (const char* host : {"dbhost", "(LOCAL)"}) {
    // "(LOCAL)" in capitals checks that the local names are compared without regard to case; the
    // machine then stays "CLIENT", as HOST_NAME() reported it.
    TTestDatabase t7("7.00.623");
    t7->SetHost(host);
    t7.Conn->Answer("SELECT USER AS usr, SYSTEM_USER AS lgn, HOST_NAME() AS host",
                    Text({"usr", "lgn", "host"}, {{"dbo", "sa", "CLIENT"}}));
    t7->ReadServerFacts();
    EXPECT_EQ(t7->ServerMachine(), std::string(host) == "dbhost" ? "dbhost" : "CLIENT");
    EXPECT_EQ(t7->ServerInstance(), "");
  }
}

}  // namespace
