// The Access provider: its defaults and copies, the Jet version it hands every parser, its
// name rules and lists, the SQL it writes, the printing of TOP and INTO, and the probe of a
// connected server over recorded answers.
#include "zqACCESSSynProvider.h"

#include <gtest/gtest.h>

#include <string>

#include "ACCESSPars.h"
#include "ACCESSScan.h"
#include "zqBaseSQLContext.h"
#include "zqMYSQLSynProvider.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqScriptedProvider.h"

namespace {

TEST(AccessProvider, DefaultsVersionAndCopies) {
  TzqMSAccessSyntaxProvider p;
  EXPECT_EQ(p.ServerVersion(), svMSJET4);
  EXPECT_FALSE(p.LoadQueriesWithParameters);
  EXPECT_TRUE(p.LoadLinkedTables);
  EXPECT_FALSE(p.DenyIntoClause);
  EXPECT_TRUE(p.SupportsDerivedTables());
  EXPECT_EQ(p.GetDescription(), "MS Access");

  // Every parser it sets up gets the version code of its Jet version.
  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  ACCESSScanner scanner;
  for (auto [version, code] : {std::pair{svMSJET4, 4}, std::pair{svMSJET3, 3}}) {
    p.SetServerVersion(version);
    auto parser = p.CreateParser(&scanner, &ctx);
    EXPECT_EQ(parser->ServerVersion, code);
  }
  EXPECT_FALSE(p.SupportsDerivedTables());
  ctx.SetSyntaxProvider(nullptr);

  // A change is signalled also when the version stays.
  int changes = 0;
  p.OnChangeNotification.Add(&changes, [&changes](void*) { ++changes; });
  p.SetServerVersion(svMSJET3);
  EXPECT_EQ(changes, 1);
  p.OnChangeNotification.Remove(&changes);

  for (auto [text, version] : {std::pair{"svMSJET4", svMSJET4}, std::pair{"3", svMSJET3},
                               std::pair{" svmsjet3 ", svMSJET3}, std::pair{"4", svMSJET4}}) {
    p.SetServerVersionText(text);
    EXPECT_EQ(p.ServerVersion(), version) << text;
  }
  try {
    p.SetServerVersionText("5");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "\"5\" is not an Access server version (svMSJET3 or 3, svMSJET4 or 4)");
  }

  TzqMSAccessSyntaxProvider other;
  other.SetServerVersion(svMSJET3);
  other.LoadLinkedTables = false;
  other.LoadQueriesWithParameters = true;
  other.DenyIntoClause = true;
  TzqMSAccessSyntaxProvider copy;
  copy.Assign(other);
  EXPECT_EQ(copy.ServerVersion(), svMSJET3);
  EXPECT_FALSE(copy.LoadLinkedTables);
  EXPECT_TRUE(copy.LoadQueriesWithParameters);
  EXPECT_TRUE(copy.DenyIntoClause);

  // From another dialect only the base settings come over.
  TzqMYSQLSyntaxProvider mysql;
  mysql.DenyIntoClause = true;
  TzqMSAccessSyntaxProvider fromMySql;
  fromMySql.SetServerVersion(svMSJET3);
  fromMySql.Assign(mysql);
  EXPECT_TRUE(fromMySql.DenyIntoClause);
  EXPECT_EQ(fromMySql.ServerVersion(), svMSJET3);
  EXPECT_TRUE(fromMySql.LoadLinkedTables);
}

TEST(AccessProvider, NamesListsAndSql) {
  TzqMSAccessSyntaxProvider p;
  p.SetIdentCaseSens(icsSensitiveLowerCase);
  EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
  EXPECT_EQ(p.GetQuoteBegin(), "[");
  EXPECT_EQ(p.GetQuoteEnd(), "]");
  EXPECT_FALSE(p.IsValidIdentifier("Order_Details"));
  EXPECT_TRUE(p.IsValidIdentifier("[Order_Details]"));
  EXPECT_TRUE(p.IsValidIdentifier("OrderDetails"));
  EXPECT_EQ(p.GetEmptyResultSQL("", "t"), "select top 1 * from t a where 0<>0");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "[Order Details]"), "select top 1 a, b from [Order Details] a where 0<>0");
  EXPECT_EQ(p.GetUpperFunctionName(), "UCase");
  EXPECT_TRUE(p.RequiresJoinBrackets());
  EXPECT_FALSE(p.SupportsCrossJoin());
  EXPECT_TRUE(p.SupportsBooleanExpressions());
  EXPECT_FALSE(p.SupportsDatabases());
  EXPECT_FALSE(p.SupportsSchemas());
  EXPECT_TRUE(p.RequiresAsForExpressionAlias());

  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TSQLQualifiedNamesList names(&ctx);
  p.GetAggregateNamesWithoutDistinct(names);
  std::string all;
  for (int i = 0; i < names.Count(); ++i) all += TastNode::BuildSQLText(names.GetItem(i), ctx.SQLBuilder()) + " ";
  EXPECT_EQ(all, "Count Avg Max Min Sum ");
  p.GetAggregateNames(names);
  EXPECT_EQ(names.Count(), 0);
  p.GetCountFunctionNames(names);
  EXPECT_EQ(names.Count(), 1);
  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(ops.Text(), "=\r\n<>\r\n>\r\n>=\r\n<\r\n<=\r\n");

  // A name with an underscore prints in brackets; StDev is no aggregate here.
  auto e = ctx.ParseExpression("Order_Details.x + stdev(y) + count(z)");
  EXPECT_EQ(TastNode::BuildSQLText(e.get(), ctx.SQLBuilder()), "[Order_Details].x + stdev(y) + Count(z)");
  ctx.SetSyntaxProvider(nullptr);
}

// An aggregate is one of the provider's names or one the catalogue holds; StDev is none.
TEST(AccessProvider, AggregatesOfTheProviderAndTheCatalogue) {
  TzqMSAccessSyntaxProvider p;
  TzqSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TzqMetadataContainer container(nullptr, &ctx);
  ctx.SetMetadataContainer(&container);
  auto name = NewNode<TSQLQualifiedName>(&ctx);
  name->AppendIdentifier("MyAgg", false);
  container.CustomAggregateFunctions().Add(*name);
  for (auto [text, cls] :
       {std::pair{"myagg(a)", "TSQLExpressionAggregate"}, std::pair{"max(a)", "TSQLExpressionAggregate"},
        std::pair{"stdev(a)", "TSQLExpressionFunction"}, std::pair{"f(a)", "TSQLExpressionFunction"}}) {
    auto e = ctx.ParseExpression(text);
    EXPECT_STREQ(e->ClassName(), cls) << text;
  }
  ctx.SetMetadataContainer(nullptr);
  ctx.SetSyntaxProvider(nullptr);
}

// TOP and INTO print in their places, with the line layout of the builder's format.
TEST(AccessProvider, SelectBlocksPrintTopAndInto) {
  TzqMSAccessSyntaxProvider p;
  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  auto st = ctx.ParseSelectStatement("select top 5 percent a into newtab from t where a > 1");
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), ctx.SQLBuilder()),
            "Select Top 5 Percent a Into newtab From t Where a > 1");
  TSQLBuilder lines;
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), lines), "Select Top 5 Percent a\r\nInto newtab\r\nFrom t\r\nWhere a > 1");

  // A block made under another provider has no Access extender; asking for it says so.
  TzqMYSQLSyntaxProvider mysql;
  ctx.SetSyntaxProvider(&mysql);
  auto other = ctx.ParseSelectStatement("select a from t");
  auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(other->GetMember(0));
  ASSERT_TRUE(block);
  EXPECT_THROW(AccessExtender(*block), Exception);
  ctx.SetSyntaxProvider(nullptr);
}

TEST(AccessProvider, ConnectedServerProbe) {
  TzqMSAccessSyntaxProvider p;
  TzqSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TScriptedProvider m;
  ctx.SetMetadataProvider(&m);
  const std::string probe = "select #01/01/01# as AccessDate";
  m.Answer(probe, {"AccessDate"}, {{Variant("2001-01-01")}});
  EXPECT_EQ(p.IsSupportConnectedServer(ctx), 2);
  EXPECT_TRUE(m.WasSent(probe));
  m.Answer(probe, {"AccessDate"}, {});
  EXPECT_EQ(p.IsSupportConnectedServer(ctx), 1);
  m.Answer(probe, {"Other"}, {{Variant("x")}});
  EXPECT_EQ(p.IsSupportConnectedServer(ctx), 0);
  m.Results.clear();
  EXPECT_EQ(p.IsSupportConnectedServer(ctx), 0);
  // Offline the probe cannot tell, nor can the base answer.
  m.ExecuteSQL = false;
  m.Sent.clear();
  EXPECT_EQ(p.IsSupportConnectedServer(ctx), 3);
  EXPECT_TRUE(m.Sent.empty());
  ctx.SetMetadataProvider(nullptr);
  ctx.SetSyntaxProvider(nullptr);
}

}  // namespace
