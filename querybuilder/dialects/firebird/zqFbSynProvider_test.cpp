/*
 * Tests the Firebird provider on its own and through a whole dialect object. The first tests set
 * versions and check the flags, texts and change signals that follow from them. The later ones
 * parse statements, look up the registered classes and compare printed text exactly, line breaks
 * included.
 */
#include "zqFbSynProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exception.h"
#include "IBTestTrees.h"
#include "zqFbNodes.h"
#include "zqIBSynProvider.h"
#include "zqSQLBuilder.h"

namespace {
// Reads just the first part of each name and takes it for a token without a check, which suits the
// one-word names of the provider's lists.
std::vector<std::string> Names(const TSQLQualifiedNamesList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(static_cast<TastToken*>(list.GetItem(i)->Part(0))->Text());
  return out;
}

// The designer flags that follow the server version.
TEST(FBProvider, VersionFlags) {
  const struct {
    TzqFirebirdVersion Version;
    bool Derived, Nulls;
  } cases[] = {{svFirebird1, false, false},
               {svFirebird1_5, false, true},
               {svFirebird2, true, true},
               {svFirebird2_5, true, true}};
  for (const auto& c : cases) {
    TzqFirebirdSyntaxProvider p;
    p.SetServerVersion(c.Version);
    EXPECT_EQ(p.SupportsDerivedTables(), c.Derived) << c.Version;
    EXPECT_EQ(p.SupportsDerivedTablesInSubQueries(), c.Derived) << c.Version;
    EXPECT_EQ(p.SupportsNullsOrdering(), c.Nulls) << c.Version;
  }
  // A new provider, to check the default version and the answers that are expected without setting
  // one.
  TzqFirebirdSyntaxProvider p;
  EXPECT_EQ(p.ServerVersion(), svFirebird2);
  EXPECT_FALSE(p.SupportsCrossJoin() || p.SupportsUnionBrackets() || p.SupportsUnionBracketsInSubQueries() ||
               p.SupportsDatabases() || p.SupportsSchemas() || p.RequiresFunctionBrackets() ||
               p.RequiresInnerKeyword());
  EXPECT_TRUE(p.SupportsUnionsInSubQueries());
  EXPECT_EQ(p.GetDescription(), "Firebird");
  EXPECT_EQ(p.GetEmptyResultSQL("", "T"), "select first 1 * from T a where 0<>0");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "T"), "select first 1 a, b from T a where 0<>0");
  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(ops.CommaText(), "=,<,>,<=,>=,!<,!>,<>,!=");
}

TEST(FBProvider, VersionTextsAndChangeSignals) {
  TzqFirebirdSyntaxProvider p;
  int changes = 0;
  p.OnChangeNotification.Add(&changes, [&changes](void*) { ++changes; });
  // Version 2 is the default, so setting it changes nothing and the counter stays at 0.
  p.SetServerVersion(svFirebird2);
  EXPECT_EQ(changes, 0);
  p.SetServerVersion(svFirebird1_5);
  EXPECT_EQ(changes, 1);
  // Each text differs in version from the one before it, and the list ends with "2.0". That leaves
  // svFirebird2 as the value which the rejected "3" below must not disturb.
  for (const auto& [text, v] : std::vector<std::pair<std::string, TzqFirebirdVersion>>{
           {"1", svFirebird1}, {"2.5", svFirebird2_5}, {"svFirebird1_5", svFirebird1_5}, {"2.0", svFirebird2}}) {
    p.SetServerVersionText(text);
    EXPECT_EQ(p.ServerVersion(), v) << text;
  }
  try {
    p.SetServerVersionText("3");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "\"3\" is no Firebird server version (one of 1, 1.5, 2, 2.5 or svFirebird1 to svFirebird2_5)");
  }
  EXPECT_EQ(p.ServerVersion(), svFirebird2);
  // The listener refers to a local that is destroyed before p, so it is taken off while both still
  // exist.
  p.OnChangeNotification.Remove(&changes);
}

TEST(FBProvider, AssignCopiesTheVersionOnlyFromFirebird) {
  TzqFirebirdSyntaxProvider p, source;
  source.SetServerVersion(svFirebird1);
  TzqIBSyntaxProvider ib;
  // The InterBase source comes first, while p still has its default: the version must stay
  // svFirebird2 here and become svFirebird1 only with the second source.
  p.Assign(ib);
  EXPECT_EQ(p.ServerVersion(), svFirebird2);
  p.Assign(source);
  EXPECT_EQ(p.ServerVersion(), svFirebird1);
}

// Every built-in function the provider offers parses as a call, with its reserved-word names
// too, and prints in the provider's spelling or as written.
TEST(FBProvider, BuiltinFunctionsParse) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  TSQLQualifiedNamesList names(&d.Ctx);
  d.Provider.GetBuiltinFunctionNames(names);
  const std::vector<std::string> all = Names(names);
  // Stops the test on a wrong count, so front() and back() are not called on an empty vector.
  ASSERT_EQ(all.size(), 54u);
  EXPECT_EQ(all.front(), "Abs");
  EXPECT_EQ(all.back(), "Trunc");
  for (const std::string& f : all) {
    // Two arguments are passed whatever the function takes, as in "select Pi(a, 1) from t": only
    // the parse is tested, not the number of arguments. An empty error text means success.
    const std::string text = "select " + f + "(a, 1) from t";
    EXPECT_EQ(d.StatementError(text), "") << f;
  }
  // The list still holds the 54 function names. Six names are expected afterwards, so the call has
  // to replace the contents and not add to them.
  d.Provider.GetAggregateNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"Avg", "Count", "Max", "Min", "Sum", "List"}));
}

TEST(FBProvider, RegistrationAndExtenders) {
  bool registered = false;
  auto& all = TzqSyntaxProvidersList::Instance();
  // Looks the provider up by its class name, the same string that was given at registration.
  for (int i = 0; i < all.Count(); ++i) registered = registered || all.ClassNameAt(i) == "TzqFirebirdSyntaxProvider";
  EXPECT_TRUE(registered);
  TzqFirebirdSyntaxProvider p;
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLSelectStatement::StaticClass(), true),
            &TFirebirdSQLSelectStatementExtender::StaticClass());
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLSubQuerySelectExpression::StaticClass(), true),
            &TFirebirdSQLSubQuerySelectExpressionExtender::StaticClass());
}

// WITH first, FOR UPDATE last in its own letter case, PLAN below or after its keyword.
TEST(FBProvider, Printing) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  auto st = d.Ctx.ParseSelectStatement(
      "with q as (select a from t) select a from q union select b from u order by 1 for update of a, b");
  TSQLBuilder b;
  b.SetKeywordFormat(zkfUpperCase);
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), b),
            "WITH q AS (SELECT a\r\n    FROM t)\r\nSELECT a\r\nFROM q\r\nUNION\r\nSELECT b\r\nFROM u\r\nORDER BY 1\r\n"
            "FOR UPDATE OF a, b");
  // The same tree on one line: the separator before FOR UPDATE becomes a space, and its words
  // follow the keyword case of the builder, unlike the upper case above.
  EXPECT_EQ(d.Print(st.get()),
            "With q As (Select a From t) Select a From q Union Select b From u Order By 1 For Update Of a, b");
  auto plan = d.Ctx.ParseSelectStatement("select a from t plan join (t natural, u index (i1))");
  TSQLBuilder nl;
  // Makes the plan printer take its line break branch, so the token list stands indented on the
  // line below "Plan".
  nl.MainQueryFormat().SetNewLineAfterPartKeywords(true);
  EXPECT_EQ(TastNode::BuildSQLText(plan.get(), nl),
            "Select\r\n  a\r\nFrom\r\n  t\r\nPlan\r\n  Join (t Natural, u Index (i1))");
}
}  // namespace
