/*
 * Checks the exact T-SQL that types write and the queries they send, on a test connection that is
 * given a query text and the rows to answer with. The version string passed to the test database
 * selects the branch: 9 for schema-qualified types, 8 for bare names. Query texts are written out
 * in full, so a change to the SQL in the domain code has to be repeated here.
 */
#include "MSDomains.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;

// The cast to a reference throws if the collection is of another class, so a wrong registration
// stops the test at once.
TMSDomains& Domains(TMSDatabase& db) {
  return dynamic_cast<TMSDomains&>(db.Collection(TMSCollectionKind::Domains));
}

// One spec is altered step by step and carried from one expectation to the next, so the order of
// the assignments matters. It needs no database, as the text depends on the version and the spec
// alone.
TEST(MSDomainText, CreateByVersion) {
  TMSDomainSpec s;
  s.Name = "MyType";
  s.Schema = "dbo";
  s.BaseType = TMSFieldType::msftVarChar;
  s.Size = 20;
  s.NotNull = true;
  s.DefObject = "dbo.DefZero";
  EXPECT_EQ(BuildCreateTypeDDL(9, s),
            "CREATE TYPE [dbo].[MyType]\r\nFROM varchar(20) NOT NULL\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'[dbo].[DefZero]', N'[dbo].[MyType]'\r\nGO");
  // Without a schema sp_addtype gets three arguments. DefObject is still set from above, so both
  // bindings are expected, the default before the rule, and the rule without an owner stays a
  // one-part name.
  s.Schema.clear();
  s.RuleObject = "Positive";
  EXPECT_EQ(BuildCreateTypeDDL(8, s),
            "EXEC sp_addtype N'MyType', 'varchar(20)', 'NOT NULL'\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'[dbo].[DefZero]', N'[MyType]'\r\nGO\r\n\r\n"
            "EXEC sp_bindrule N'[Positive]', N'[MyType]'\r\nGO");
  s.BaseType = TMSFieldType::msftDecimal;
  s.Size = 9;
  s.Scale = 2;
  s.NotNull = false;
  // Clearing both bindings leaves sp_addtype as the only statement, which isolates the decimal
  // text and the owner argument. The quote in the owner has to come out doubled.
  s.DefObject = s.RuleObject = "";
  s.Schema = "o'wner";
  EXPECT_EQ(BuildCreateTypeDDL(7, s), "EXEC sp_addtype N'MyType', 'decimal(9, 2)', 'NULL', N'o''wner'\r\nGO");

  TMSDomainSpec clr;
  clr.Name = "Point";
  clr.Schema = "dbo";
  clr.AssemblyName = "Geo";
  clr.AssemblyClass = "Point";
  // Set although no sp_bindefault is expected: the assembly branch returns before the bindings are
  // written.
  clr.DefObject = "dbo.DefZero";
  EXPECT_EQ(BuildCreateTypeDDL(9, clr), "CREATE TYPE [dbo].[Point]\r\nEXTERNAL NAME [Geo].[Point]\r\nGO");
}

TEST(MSDomainRead, Types2005) {
  TTestDatabase t("9.00.1399");
  // The full query for the whole list: no name is given, so it ends with the id comparison and the
  // sort order.
  const std::string all =
      "SELECT t.user_type_id AS xusertype, t.name, bt.name AS basename, t.max_length AS length, t.precision AS prec, "
      "t.scale, u.name AS owner, t.is_nullable AS allownulls, d.name AS defname, du.name AS down, r.name AS rulename, "
      "ru.name AS rown, CAST(p.[value] AS nvarchar(max)) AS cmt, t.collation_name AS collation, a.name AS assembly, "
      "am.assembly_class, am.is_binary_ordered FROM sys.types t INNER JOIN sys.schemas u ON u.schema_id = "
      "t.schema_id LEFT OUTER JOIN sys.types bt ON t.system_type_id = bt.user_type_id LEFT OUTER JOIN "
      "sys.assembly_types am ON t.is_assembly_type = 1 AND t.user_type_id = am.user_type_id LEFT OUTER JOIN "
      "sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN sys.objects d ON d.object_id = "
      "t.default_object_id LEFT OUTER JOIN sys.schemas du ON du.schema_id = d.schema_id LEFT OUTER JOIN sys.objects "
      "r ON r.object_id = t.rule_object_id LEFT OUTER JOIN sys.schemas ru ON ru.schema_id = r.schema_id LEFT OUTER "
      "JOIN sys.extended_properties p ON p.major_id = t.user_type_id AND p.class = 6 AND p.name = 'MS_Description' "
      "WHERE t.user_type_id <> t.system_type_id ORDER BY t.name, u.name OPTION (ROBUST PLAN)";
  // Stands for SQL NULL, which the outer joins return for a type without a default, rule, comment
  // or assembly.
  const Variant n = Variant::Null();
  // Three kinds of type: an alias with both bindings and a comment, a CLR type with length -1, and
  // sysname. The answer omits the collation and binary-order columns, which the domain does not
  // read.
  t.Conn->Answer(all, Text({"xusertype", "name", "basename", "length", "prec", "scale", "owner", "allownulls",
                            "defname", "down", "rulename", "rown", "cmt", "assembly", "assembly_class"},
                           {{"257", "Name", "nvarchar", "40", "0", "0", "sales", "0", "DefZero", "dbo", "Positive",
                             "dbo", "A name", n, n},
                            {"258", "Point", "varbinary", "-1", "0", "0", "dbo", "1", n, n, n, n, n, "Geo", "Point"},
                            {"259", "sysname", "nvarchar", "256", "0", "0", "sys", "0", n, n, n, n, n, n, n}}));
  TMSDomains& types = Domains(*t);
  types.Refresh();
  ASSERT_EQ(types.Count(), 3);
  TMSDomain* name = types.GetItem(0);
  // The precision in the row is 0, so the size is derived from the byte length: 40 / 2 = 20 for
  // nvarchar.
  EXPECT_EQ(name->Size, 20);
  EXPECT_TRUE(name->NotNull);
  EXPECT_EQ(name->DefObject(), "dbo.DefZero");
  // Fixes the order of the whole script: type, default, rule, comment. The comment's arguments
  // come from GetExtPropArgs, with the schema as the outer level.
  EXPECT_EQ(name->GetCreateSQL(),
            "CREATE TYPE [sales].[Name]\r\nFROM nvarchar(20) NOT NULL\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'[dbo].[DefZero]', N'[sales].[Name]'\r\nGO\r\n\r\n"
            "EXEC sp_bindrule N'[dbo].[Positive]', N'[sales].[Name]'\r\nGO\r\n\r\n"
            "EXEC sp_addextendedproperty 'MS_Description', N'A name', 'schema', N'sales', 'type', N'Name'\r\nGO");
  // The varbinary base type and the length in the row leave no trace in the text, because a CLR
  // type is written from its assembly and class names.
  EXPECT_EQ(types.GetItem(1)->GetCreateSQL(), "CREATE TYPE [dbo].[Point]\r\nEXTERNAL NAME [Geo].[Point]\r\nGO");
  EXPECT_TRUE(types.GetItem(2)->GetIsSystem());
  EXPECT_FALSE(name->GetIsSystem());

  // Bindings changed: bound and unbound against the type in its schema; drop and rename too.
  name->SetRuleObject("");
  // The two flags are independent: only the rule statement below carries 'futureonly', the default
  // is bound without it.
  name->RuleFutureOnly = true;
  name->SetDefObject("dbo.DefOne");
  EXPECT_EQ(name->GetChangesSQL(),
            "EXEC sp_bindefault N'[dbo].[DefOne]', N'[sales].[Name]'\r\nGO\r\n\r\n"
            "EXEC sp_unbindrule N'[sales].[Name]', 'futureonly'\r\nGO");
  EXPECT_EQ(name->GetDropSQL("Name"), "DROP TYPE [sales].[Name]\r\nGO");
  // Makes the new bindings the baseline. Without this step the rename check below would get the
  // binding statements as well.
  name->AcceptApplied();
  EXPECT_EQ(name->GetChangesSQL(), "");
  name->SetName("Name2");
  // The old name is addressed within its schema, while the new one is passed bare, as sp_rename
  // expects.
  EXPECT_EQ(name->GetChangesSQL(), "EXEC sp_rename N'[sales].[Name]', N'Name2', 'USERDATATYPE'\r\nGO");

  // A names refresh reads the names only.
  t.Conn->Answer(
      "SELECT t.name, u.name AS owner FROM sys.types t INNER JOIN sys.schemas u ON u.schema_id = t.schema_id WHERE "
      "t.user_type_id <> t.system_type_id ORDER BY t.name, u.name OPTION (ROBUST PLAN)",
      Text({"name", "owner"}, {{"Point", "dbo"}}));
  types.RefreshNames();
  // Point is found again among the loaded items, and the two types missing from the answer are
  // gone from the list.
  ASSERT_EQ(types.Count(), 1);
  EXPECT_EQ(types.GetItem(0)->AssemblyName, "Geo");  // the same object, kept
}

// Covers the older catalog from reading to dropping. The answered query joins the comment from
// sysproperties, and the expected statements name the type without a schema.
TEST(MSDomainRead, TypesHaveNoSchemaBefore2005) {
  TTestDatabase t("8.00.2039");
  t.Conn->Answer(
      "SELECT t.xusertype, t.name, bt.name AS basename, t.length, t.prec, t.scale, u.name AS owner, t.allownulls, "
      "d.name AS defname, du.name AS down, r.name AS rulename, ru.name AS rown, CAST(p.[value] AS nvarchar(4000)) AS "
      "cmt, t.collation FROM systypes t INNER JOIN systypes bt ON t.xtype = bt.xusertype LEFT OUTER JOIN sysobjects d "
      "ON d.id = t.tdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid LEFT OUTER JOIN sysobjects r ON r.id = "
      "t.domain LEFT OUTER JOIN sysusers ru ON ru.uid = r.uid INNER JOIN sysusers u ON u.uid = t.uid LEFT OUTER JOIN "
      "sysproperties p ON p.id = 0 AND p.smallid = t.xusertype AND p.type = 1 AND p.name = 'MS_Description' WHERE "
      "t.xtype <> t.xusertype ORDER BY t.name OPTION (ROBUST PLAN)",
      Text({"xusertype", "name", "basename", "length", "prec", "scale", "owner", "allownulls", "rulename", "rown"},
           {{"257", "MyType", "varchar", "20", "20", "0", "dbo", "0", "Positive", "dbo"}}));
  TMSDomains& types = Domains(*t);
  types.Refresh();
  ASSERT_EQ(types.Count(), 1);
  TMSDomain* type = types.GetItem(0);
  // The row does name dbo as the owner, yet it must not reach the type, or later statements could
  // be qualified with it.
  EXPECT_EQ(type->Schema(), "");
  // Here the size comes straight from prec, with no conversion from bytes. The row has no default
  // or comment fields, so neither statement appears.
  EXPECT_EQ(type->GetCreateSQL(),
            "EXEC sp_addtype N'MyType', 'varchar(20)', 'NOT NULL'\r\nGO\r\n\r\n"
            "EXEC sp_bindrule N'[dbo].[Positive]', N'[MyType]'\r\nGO");
  // Setting the flag before the rule is as good as after it, since the text is built only when
  // GetChangesSQL is called.
  type->RuleFutureOnly = true;
  type->SetRuleObject("");
  EXPECT_EQ(type->GetChangesSQL(), "EXEC sp_unbindrule N'[MyType]', 'futureonly'\r\nGO");
  EXPECT_EQ(type->GetDropSQL("MyType"), "EXEC sp_droptype N'MyType'\r\nGO");
  EXPECT_EQ(type->GetExtPropArgs("MyType"), "'type', N'MyType'");
}

// The type is added by hand instead of being read, as the dependency query needs nothing but its
// name on this version.
TEST(MSDomainRead, ObjectsThatUseTheType) {
  TTestDatabase t("8.00.2039");
  TMSDomain* type = Domains(*t).Add();
  type->SetName("MyType");
  t.Conn->UnknownQueriesEmpty = true;  // the general dependency query
  // The same condition closes each of the three branches. There is no schema test, and no branch
  // for parameters, before SQL Server 2005.
  const std::string cond = " WHERE t.name = N'MyType'";
  t.Conn->Answer(
      "SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS colname FROM "
      "systypes t INNER JOIN sysobjects do ON do.id = t.tdefault INNER JOIN sysusers du ON du.uid = do.uid" +
          cond +
          " UNION SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS "
          "colname FROM systypes t INNER JOIN sysobjects do ON do.id = t.domain INNER JOIN sysusers du ON du.uid = "
          "do.uid" +
          cond +
          " UNION SELECT do.name, do.type, du.name AS usrname, CAST(0 AS bit) AS onobj, c.name AS colname FROM "
          "systypes t INNER JOIN syscolumns c ON t.xusertype = c.xusertype INNER JOIN sysobjects do ON do.id = c.id "
          "INNER JOIN sysusers du ON du.uid = do.uid" +
          cond,
      Text({"name", "type", "usrname", "onobj", "colname"},
           {{"DefZero", "D", "dbo", "1", ""}, {"orders", "U", "dbo", "0", "qty"}}));
  TMSDependencyList usedBy, uses;
  type->GetDependencies(usedBy, uses);
  // The two rows part ways: the default, with onobj 1, ends up in usedBy, and the table column,
  // with onobj 0, in uses along with its column name.
  ASSERT_EQ(usedBy.size(), 1u);
  EXPECT_EQ(usedBy[0]->ObjectName, "DefZero");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->ColumnName, "qty");
}

}  // namespace
