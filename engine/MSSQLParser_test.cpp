#include "MSSQLParser.h"

#include <gtest/gtest.h>

#include "SplitterTestSupport.h"

namespace {

std::vector<SplitStatement> Split(const std::string& script) {
  return SplitWith<TMSParser>(script);
}

TEST(TMSParser, SplitsBatches) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<SplitStatement> batches;
  };
  const Case cases[] = {
      {"empty script", "", {}},
      {"two batches; the line end after the last GO gives none",
       "SELECT 1\r\nGO\r\nSELECT 2\r\nGO\r\n",
       {{"SELECT 1\r\n", 1, 13, 1}, {"\r\nSELECT 2\r\n", 13, 27, 3}}},
      {"no GO: one batch to the end", "SELECT 1;\r\nSELECT 2", {{"SELECT 1;\r\nSELECT 2", 1, 20, 1}}},
      {"GO inside strings and comments does not cut",
       "PRINT 'GO'\r\n-- GO\r\n/* GO\r\n*/ SELECT \"GO\"\r\ngo\r\n",
       {{"PRINT 'GO'\r\n-- GO\r\n/* GO\r\n*/ SELECT \"GO\"\r\n", 1, 45, 1}}},
      {"a batch of comments only gives nothing", "-- a\r\nGO\r\n/* b */\r\nGO\r\nx", {{"\r\nx", 22, 25, 5}}},
      {"blank lines move the line on", "a\r\nGO\r\n\r\n\r\nb\r\n", {{"a\r\n", 1, 6, 1}, {"\r\n\r\n\r\nb", 6, 15, 5}}},
      {"LF line ends", "SELECT 1\nGO\nSELECT 2\n", {{"SELECT 1\n", 1, 12, 1}, {"\nSELECT 2", 12, 22, 3}}},
      {"a name GO ends the batch", "SELECT go FROM t", {{"SELECT ", 1, 10, 1}, {"FROM t", 11, 17, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.script), c.batches) << c.name;
}

TEST(TMSParser, ParseLinesUsesTheListText) {
  TMSParser p;
  p.ParseLines(TStringList{"SELECT 1", "GO", "", "SELECT 2"});
  ASSERT_EQ(p.GetStatementCount(), 2);
  EXPECT_EQ(p.GetStatement(0)->GetText(), "SELECT 1\r\n");
  EXPECT_EQ(p.GetStatement(1)->GetText(), "\r\n\r\nSELECT 2");
  EXPECT_EQ(p.GetStatement(1)->Line, 4);
}

TEST(CutBatchTerminator, Table) {
  EXPECT_EQ(CutBatchTerminator("SELECT 1\r\nGO\r\n"), "SELECT 1\r\n");
  EXPECT_EQ(CutBatchTerminator("go"), "");
  EXPECT_EQ(CutBatchTerminator("SELECT Tango  "), "SELECT Tango");
  EXPECT_EQ(CutBatchTerminator("x\tGo"), "x\t");
}

TEST(TMSStatement, Classifies) {
  struct Case {
    std::string text;
    int kind;
    std::vector<std::string> names;
    TMetaClassRef cls;
  };
  const Case cases[] = {
      {"CREATE UNIQUE CLUSTERED INDEX ix ON dbo.t (a)", 17, {"dbo.t.ix"}, &TMSIndexClass},
      {"CREATE TRIGGER tr ON DATABASE FOR CREATE_TABLE AS PRINT 1", 78, {"tr"}, &TMSDDLTriggerClass},
      {"CREATE TRIGGER tr ON ALL SERVER FOR LOGON AS PRINT 1", 78, {"tr"}, &TMSDDLTriggerClass},
      {"CREATE TRIGGER [tr] ON [dbo].[t] FOR INSERT AS PRINT 1", 30, {"dbo.t.tr"}, &TMSTriggerClass},
      {"CREATE TRIGGER tr -- ON DATABASE\nON dbo.t FOR INSERT AS PRINT 1", 30, {"dbo.t.tr"}, &TMSTriggerClass},
      {"CREATE PROCEDURE dbo.p ;2 AS SELECT 1", 24, {"dbo.p;2"}, &TMSProcedureClass},
      {"create proc p as select 1", 24, {"p"}, &TMSProcedureClass},
      {"EXECUTE sp_addrole 'r'", 54, {"r"}, &TMSUserClass},
      {"EXEC sp_addrolemember '[db].[r]', 'u'", 56, {"r"}, &TMSUserClass},
      {"exec sp_grantdbaccess 'login', 'user'", 50, {"user"}, &TMSUserClass},
      {"EXECUTE dbo.p 1", 65, {"dbo.p"}, &TMSProcedureClass},
      {"GRANT SELECT ON t TO a, b", 45, {"a", "b"}, nullptr},
      {"DROP TABLE a.b.c, [x y]", 11, {"b.c", "x y"}, &TMSTableClass},
      {"DROP INDEX dbo.t.ix", 18, {"ix on dbo.t"}, &TMSIndexClass},
      {"DROP TRIGGER dbo.tr", 32, {"tr"}, &TMSTriggerClass},
      {"INSERT t VALUES (1)", 35, {"t"}, &TMSTableClass},
      {"SELECT a INTO n FROM t", 33, {"t"}, &TMSTableClass},
      {"/* head */ SELECT a FROM dbo.t1 JOIN t2 ON 1 = 1, (SELECT 1) x WHERE 1 = 1",
       34,
       {"dbo.t1", "t2"},
       &TMSTableClass},
      {"CREATE SCHEMA AUTHORIZATION bob", 43, {"bob"}, &TMSSchemaClass},
      {"CREATE DATABASE [my db]", 1, {"my db"}, &TMetaDatabaseClass},
      {"BEGIN TRAN", 66, {}, nullptr},
      {"-- only\r\nWAITFOR DELAY '00:00:01'", 0, {}, nullptr},
  };
  TMSParser parser;
  for (const auto& c : cases) {
    TMSStatement s(&parser);
    s.SetText(c.text);
    EXPECT_EQ(s.Kind(), c.kind) << c.text;
    EXPECT_EQ(s.ObjectNames.ToVector(), c.names) << c.text;
    EXPECT_EQ(s.ObjectClass(), c.cls) << c.text;
  }
  TMSStatement q(&parser);
  q.SetText("SELECT 1");
  EXPECT_TRUE(q.IsQuery());
  q.SetText("UPDATE t SET a = 1");
  EXPECT_FALSE(q.IsQuery());
}

}  // namespace
