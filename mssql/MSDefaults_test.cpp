/*
 * Tests how defaults and rules are read, scripted and traced to the columns and types they are
 * bound to, without a server. Answers are registered on a test connection under the full text of
 * the expected query, so a changed query needs a changed test. The database version given to the
 * test database selects the catalogue form, and the cases cover both the one before SQL Server
 * 2005 and the later one.
 */
#include "MSDefaults.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;

TEST(MSDefaultText, ValueAfterTheFirstAs) {
  // The AS that counts is the first one outside a block comment, a line comment and brackets; an
  // 'AS' inside the value stays part of it. The last case has no AS and gives an empty value.
  const struct {
    std::string definition, value;
  } cases[] = {
      {"CREATE DEFAULT dbo.DefZero AS 0", "0"},
      {"CREATE RULE r_pos\r\nAS\r\n  @v > 0\r\n\r\n", "@v > 0"},
      {"/* stored AS a default */ CREATE DEFAULT d AS 'AS' + ''", "'AS' + ''"},
      {"-- AS\r\nCREATE DEFAULT [AS] AS 1", "1"},
      {"CREATE DEFAULT d", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractDefinitionValue(c.definition), c.value) << c.definition;
  EXPECT_EQ(BuildCreateDefaultDDL("DefZero", "dbo", "0"), "CREATE DEFAULT [dbo].[DefZero] AS 0\r\nGO");
  // An empty schema must leave no owner prefix and no stray dot.
  EXPECT_EQ(BuildCreateRuleDDL("r_pos", "", "@v > 0"), "CREATE RULE [r_pos]\r\nAS\r\n@v > 0\r\nGO");
}

TEST(MSDefaultRead, DefaultsAndRules2005) {
  TTestDatabase t("9.00.1399");
  // Both queries share this text up to the WHERE clause, where the object type is chosen.
  const std::string select =
      "SELECT o.object_id AS id, o.name, c.definition AS text, u.name AS owner, pr.name AS principal, CAST(p.[value] "
      "AS nvarchar(max)) AS cmt FROM sys.objects o INNER JOIN sys.sql_modules c ON c.object_id = o.object_id INNER "
      "JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id "
      "= o.principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND p.name = "
      "'MS_Description'";
  const Variant n = Variant::Null();
  // Default constraints (whose parent is a table) are not among the defaults.
  t.Conn->Answer(select + " WHERE o.type = 'D' AND o.parent_object_id = 0 ORDER BY o.name, u.name OPTION (ROBUST PLAN)",
                 Text({"id", "name", "text", "owner", "principal", "cmt"},
                      {{"1", "DefZero", "CREATE DEFAULT dbo.DefZero AS 0", "dbo", n, "zero"},
                       {"2", "Odd", "CREATE DEFAULT Odd", "dbo", n, n}}));
  t.Conn->Answer(select + " WHERE o.type = 'R' ORDER BY o.name, u.name OPTION (ROBUST PLAN)",
                 Text({"id", "name", "text", "owner", "principal", "cmt"},
                      {{"3", "r_pos", "CREATE RULE r_pos AS @v > 0", "sales", n, n}}));
  // Casting to a reference throws if the collection has another class, so the test stops here and
  // not at a later call.
  auto& defaults = dynamic_cast<TMSDefaults&>(t->Collection(TMSCollectionKind::Defaults));
  auto& rules = dynamic_cast<TMSRules&>(t->Collection(TMSCollectionKind::Rules));
  defaults.Refresh();
  rules.Refresh();
  // ASSERT ends the test on a wrong count, before GetItem is called for an item that is not there.
  ASSERT_EQ(defaults.Count(), 2);
  EXPECT_EQ(defaults.GetItem(0)->Value(), "0");
  // The statement is rebuilt from name, schema and value, and the comment "zero" adds the extended
  // property after it.
  EXPECT_EQ(defaults.GetItem(0)->GetCreateSQL(),
            "CREATE DEFAULT [dbo].[DefZero] AS 0\r\nGO\r\n\r\n"
            "EXEC sp_addextendedproperty 'MS_Description', N'zero', 'schema', N'dbo', 'default', N'DefZero'\r\nGO");
  // Without AS the definition is written as read.
  EXPECT_EQ(defaults.GetItem(1)->GetCreateSQL(), "CREATE DEFAULT Odd");
  EXPECT_EQ(defaults.GetItem(0)->GetDropSQL("DefZero"), "DROP DEFAULT [dbo].[DefZero]\r\nGO");
  ASSERT_EQ(rules.Count(), 1);
  // The stored text was a single line without a schema; the script takes [sales] from the owner
  // column and sets AS on its own line.
  EXPECT_EQ(rules.GetItem(0)->GetCreateSQL(), "CREATE RULE [sales].[r_pos]\r\nAS\r\n@v > 0\r\nGO");
  EXPECT_EQ(rules.GetItem(0)->GetDropSQL("r_pos"), "DROP RULE [sales].[r_pos]\r\nGO");
  EXPECT_EQ(rules.GetItem(0)->GetExtPropArgs("r_pos"), "'schema', N'sales', 'rule', N'r_pos'");

  // A comment is the only change a default has.
  defaults.GetItem(0)->SetComment("");
  // The comment was loaded as "zero", so emptying it has to drop the property, not update it to an
  // empty text.
  EXPECT_EQ(defaults.GetItem(0)->GetChangesSQL(),
            "EXEC sp_dropextendedproperty 'MS_Description', 'schema', N'dbo', 'default', N'DefZero'\r\nGO");
}

TEST(MSDefaultRead, LongDefinitionsBefore2005) {
  TTestDatabase t("8.00.2039");
  // The opening text has 21 characters, so 21 + 3978 + 1 blank makes 4000. The blank is the last
  // character of the first piece on purpose: trimming the piece before joining would lose it.
  const std::string a = "CREATE DEFAULT d AS '" + std::string(3978, 'a') + " ", b = "b'";
  ASSERT_EQ(a.size(), 4000u);
  // This query sorts by colid last, so the two rows of the default arrive next to each other and
  // in sequence.
  t.Conn->Answer(
      "SELECT o.id, o.name, c.text, c.colid, u.name AS owner, CAST(p.[value] AS nvarchar(4000)) AS cmt FROM sysobjects "
      "o INNER JOIN syscomments c ON c.id = o.id INNER JOIN sysusers u ON u.uid = o.uid LEFT OUTER JOIN sysproperties "
      "p ON p.id = o.id AND p.name = 'MS_Description' WHERE o.type = 'D' AND o.parent_obj = 0 ORDER BY o.name, "
      "u.name, c.colid OPTION (ROBUST PLAN)",
      Text({"id", "name", "text", "colid", "owner", "cmt"},
           {{"1", "d", a, "1", "dbo", Variant::Null()}, {"1", "d", b, "2", "dbo", Variant::Null()}}));
  auto& defaults = dynamic_cast<TMSDefaults&>(t->Collection(TMSCollectionKind::Defaults));
  defaults.Refresh();
  // Two rows with the same name and owner must make one item.
  ASSERT_EQ(defaults.Count(), 1);
  // The blank before b' shows that the pieces were joined untrimmed.
  EXPECT_EQ(defaults.GetItem(0)->Value(), "'" + std::string(3978, 'a') + " b'");
}

TEST(MSDefaultRead, WhatADefaultIsBoundTo) {
  // The same two bindings are expected from both catalogue forms; only the query text differs.
  for (const char* version : {"9.00.1399", "8.00.2039"}) {
    const bool sql2005 = version[0] == '9';
    TTestDatabase t(version);
    auto& defaults = dynamic_cast<TMSDefaults&>(t->Collection(TMSCollectionKind::Defaults));
    // The item is added by hand and never read from the server, so its name and schema are set for
    // the WHERE clause.
    TMSDefault* d = defaults.Add();
    d->SetName("DefZero");
    d->SetSchema("dbo");
    // The general query then returns no rows, so whatever the lists hold comes from the binding
    // query.
    t.Conn->UnknownQueriesEmpty = true;  // the general dependency query
    const std::string cond = " WHERE u.name = N'dbo' AND o.name = N'DefZero'";
    // From SQL Server 2005 on a type is reported with its own schema; before that the query gives
    // a fixed dbo.
    const std::string sql =
        sql2005 ? "SELECT do.name, do.type, du.name AS usrname, c.name AS colname, CAST(1 AS bit) AS onobj FROM "
                  "syscolumns c INNER JOIN sys.objects o ON o.object_id = c.cdefault INNER JOIN sys.schemas u ON "
                  "u.schema_id = o.schema_id INNER JOIN sys.objects do ON do.object_id = c.id INNER JOIN sys.schemas "
                  "du ON du.schema_id = do.schema_id" +
                      cond +
                      " UNION SELECT t.name, CAST('T' AS char(2)) AS type, tu.name AS usrname, CAST('' AS sysname) AS "
                      "colname, CAST(1 AS bit) AS onobj FROM sys.types t INNER JOIN sys.schemas tu ON t.schema_id = "
                      "tu.schema_id INNER JOIN sys.objects o ON o.object_id = t.default_object_id INNER JOIN "
                      "sys.schemas u ON u.schema_id = o.schema_id" +
                      cond
                : "SELECT do.name, do.type, du.name AS usrname, c.name AS colname, CAST(1 AS bit) AS onobj FROM "
                  "syscolumns c INNER JOIN sysobjects o ON o.id = c.cdefault INNER JOIN sysusers u ON u.uid = o.uid "
                  "INNER JOIN sysobjects do ON do.id = c.id INNER JOIN sysusers du ON du.uid = do.uid" +
                      cond +
                      " UNION SELECT t.name, CAST('T' AS char(2)) AS type, CAST('dbo' AS sysname) AS usrname, "
                      "CAST('' AS sysname) AS colname, CAST(1 AS bit) AS onobj FROM systypes t INNER JOIN sysobjects o "
                      "ON o.id = t.tdefault INNER JOIN sysusers u ON u.uid = o.uid" +
                      cond;
    // One row is a bound column and one a bound type, whose column name is empty.
    t.Conn->Answer(sql, Text({"name", "type", "usrname", "colname", "onobj"},
                             {{"orders", "U", "dbo", "qty", "1"}, {"MyType", "T", "dbo", "", "1"}}));
    TMSDependencyList usedBy, uses;
    d->GetDependencies(usedBy, uses);
    ASSERT_EQ(usedBy.size(), 2u) << version;
    EXPECT_EQ(usedBy[0]->ObjectType, "U");
    EXPECT_EQ(usedBy[0]->ColumnName, "qty");
    EXPECT_EQ(usedBy[1]->ObjectType, "T");
    // Both rows carry onobj 1, which sends them to the used-by list, so nothing may appear here.
    EXPECT_TRUE(uses.empty());
  }
}

}  // namespace
