/*
 * Checks how CLR aggregates are read from the catalogue and scripted back as T-SQL. The test
 * connection answers an exact query text with a prepared row set, Refresh turns those rows into
 * items, and the items' scripts are compared as whole strings. Order matters: an answer is
 * registered before the call that asks for it, and later edits in a test build on the earlier
 * ones.
 */
#include "MSAggregates.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The cast is to a reference, so a collection of another class throws std::bad_cast here instead
// of handing a null pointer to the test.
TMSAggregates& Aggregates(TTestDatabase& t) {
  return dynamic_cast<TMSAggregates&>(t->Collection(K::Aggregates));
}

TEST(MSAggregates, ReadAndScripted) {
  TTestDatabase t("9.00.3042");
  const std::string all = Aggregates(t).GetRefreshSQL("", "");
  // The parameter and the return value both come from sys.parameters, told apart by is_output, and
  // the two joins put them on one row. The filter arguments are empty, which asks for the
  // aggregates of the whole database.
  EXPECT_EQ(all,
            "SELECT o.object_id AS id, o.name, u.name AS owner, CAST(c.[value] AS nvarchar(max)) AS cmt, a.name AS "
            "assembly, am.assembly_class, p.name AS param, pt.name AS ptype, ps.name AS ptypesch, p.max_length AS "
            "plength, p.precision AS pprec, p.scale AS pscale, rt.name AS rtype, rs.name AS rtypesch, r.max_length AS "
            "rlength, r.precision AS rprec, r.scale AS rscale FROM sys.objects o INNER JOIN sys.schemas u ON "
            "u.schema_id = o.schema_id INNER JOIN sys.parameters p ON p.object_id = o.object_id AND p.is_output = 0 "
            "INNER JOIN sys.types pt ON p.user_type_id = pt.user_type_id INNER JOIN sys.schemas ps ON ps.schema_id = "
            "pt.schema_id INNER JOIN sys.parameters r ON r.object_id = o.object_id AND r.is_output = 1 INNER JOIN "
            "sys.types rt ON r.user_type_id = rt.user_type_id INNER JOIN sys.schemas rs ON rs.schema_id = "
            "rt.schema_id INNER JOIN sys.assembly_modules am ON am.object_id = o.object_id INNER JOIN sys.assemblies "
            "a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN sys.extended_properties c ON c.major_id = "
            "o.object_id AND c.class = 1 AND c.minor_id = 0 AND c.name = 'MS_Description' WHERE o.type = 'AF' ORDER "
            "BY o.name, u.name");
  // The answer is keyed by the text obtained above, so Refresh gets these rows only if it sends
  // the very same query.
  t.Conn->Answer(all, Text({"id", "name", "owner", "cmt", "assembly", "assembly_class", "param", "ptype", "ptypesch",
                            "plength", "pprec", "pscale", "rtype", "rtypesch", "rlength", "rprec", "rscale"},
                           {{"9", "Concat", "dbo", "joins texts", "StrAgg", "Concatenate", "@value", "nvarchar", "sys",
                             "8000", "0", "0", "nvarchar", "sys", "-1", "0", "0"},
                            {"10", "Total", "sales", "", "Money", "[Ns.Sum]", "@v", "Amount", "sales", "9", "18", "2",
                             "MyType", "dbo", "9", "18", "2"}}));
  Aggregates(t).Refresh();
  TMSAggregate& concat = *Aggregates(t).GetItem(0);
  // The catalogue gives nvarchar lengths in bytes at two a character: 8000 becomes 4000.
  EXPECT_EQ(concat.Param().Size, 4000);
  // -1 means max and has to survive the halving, since -1 / 2 would be 0 in C++.
  EXPECT_EQ(concat.Return().Size, -1);
  // The stored name carries its schema even for a built-in type, while the script below prints
  // plain [nvarchar].
  EXPECT_EQ(concat.Param().UserType, "sys.nvarchar");
  EXPECT_EQ(concat.GetCreateSQL(),
            "CREATE AGGREGATE [dbo].[Concat] (@value [nvarchar](4000))\r\nRETURNS [nvarchar](max)\r\nEXTERNAL NAME "
            "[StrAgg].[Concatenate]\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'joins texts', "
            "'schema', N'dbo', 'aggregate', N'Concat'\r\nGO");
  // User types keep their schema unless it is dbo; a bracketed class is not bracketed twice.
  TMSAggregate& total = *Aggregates(t).GetItem(1);
  // Amount comes from the schema sales, not sys, so it counts as a user type and the script prints
  // none of its length 9, precision 18 or scale 2.
  EXPECT_EQ(total.Param().Type, TMSFieldType::msftUserDefined);
  EXPECT_EQ(total.GetCreateSQL(),
            "CREATE AGGREGATE [sales].[Total] (@v [sales].[Amount])\r\nRETURNS [MyType]\r\nEXTERNAL NAME "
            "[Money].[Ns.Sum]\r\nGO");

  // A comment change alone is the comment statement; a new return type re-creates it.
  concat.SetComment("glues texts");
  // The comment was loaded as "joins texts", so the property already exists and is updated, not
  // added.
  EXPECT_EQ(concat.GetChangesSQL(),
            "EXEC sp_updateextendedproperty 'MS_Description', N'glues texts', 'schema', N'dbo', 'aggregate', "
            "N'Concat'\r\nGO");
  // The return type is edited in a copy; the item learns of the new size only through SetReturn.
  TMSAggregateType ret = concat.Return();
  ret.Size = 4000;
  concat.SetReturn(ret);
  // Dropping the aggregate also drops its extended property, so the new comment is now added where
  // the previous script updated it.
  EXPECT_EQ(concat.GetChangesSQL(),
            "DROP AGGREGATE [dbo].[Concat]\r\nGO\r\n\r\nCREATE AGGREGATE [dbo].[Concat] (@value "
            "[nvarchar](4000))\r\nRETURNS [nvarchar](4000)\r\nEXTERNAL NAME [StrAgg].[Concatenate]\r\nGO\r\n\r\nEXEC "
            "sp_addextendedproperty 'MS_Description', N'glues texts', 'schema', N'dbo', 'aggregate', N'Concat'\r\nGO");

  // Version 8 is SQL Server 2000, which has no CLR aggregates, so the query text is empty.
  TTestDatabase old("8.00.2039");
  EXPECT_EQ(Aggregates(old).GetRefreshSQL("", ""), "");
}

TEST(MSAggregates, UserTypesOfItsParameterAreDependencies) {
  TTestDatabase t("9.00.3042");
  t.Conn->UnknownQueriesEmpty = true;  // the general dependency query finds nothing
  auto* agg = static_cast<TMSAggregate*>(Aggregates(t).Add());
  agg->SetName("Total");
  agg->SetSchema("sales");
  // For built-in types such as int, system_type_id equals user_type_id, so the inequality leaves
  // the user-defined types.
  t.Conn->Answer(
      "SELECT pt.name, CAST('T' AS char(2)) AS type, pts.name AS usrname, '' AS depcolname, CAST(0 AS bit) AS onobj, "
      "'' AS parname, '' AS colname FROM sys.types pt INNER JOIN sys.schemas pts ON pt.schema_id = pts.schema_id "
      "INNER JOIN sys.parameters p ON p.user_type_id = pt.user_type_id INNER JOIN sys.objects o ON p.object_id = "
      "o.object_id INNER JOIN sys.schemas u ON o.schema_id = u.schema_id WHERE o.type = 'AF' AND p.system_type_id <> "
      "p.user_type_id AND u.name = N'sales' AND o.name = N'Total'",
      Text({"name", "type", "usrname", "depcolname", "onobj", "parname", "colname"},
           {{"Amount", "T", "sales", "", "0", "", ""}}));
  TMSDependencyList usedBy, uses;
  agg->GetDependencies(usedBy, uses);
  // An assertion that ends the test, because the next lines index uses[0].
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->ObjectName, "Amount");
  EXPECT_EQ(uses[0]->ObjectType, "T");
  EXPECT_EQ(uses[0]->Owner, "sales");
  EXPECT_TRUE(usedBy.empty());
}

}  // namespace
