// SQL-92 parsing through the SQL context: the trees built, the errors raised, the data
// filter road, criteria cells and the parse-print-parse round trip.
#include "SQL92Pars.h"

#include <gtest/gtest.h>

#include <string>

#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqASTUtils.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqSQL92SynProvider.h"
#include "zqWayPoints.h"

namespace {
// Parses SQL-92 texts through the SQL context and checks the trees by class, by member values and
// by their printed form. Two helpers turn a tree into a string, so that whole trees can be
// compared: one from its nodes, one from its meaning. The round-trip tests print a tree, parse the
// print and compare the two trees. Others pin exact error messages, the nesting limit, and the
// way-point counts before and after a series of parses.
class SQL92Parse : public TzqDialectParseTest<TzqSQL92SyntaxProvider> {
 protected:
  // ParseCondition reports a bad text by returning null, not by throwing. The failure is recorded
  // here with the text, and the null is still passed on to the caller.
  std::unique_ptr<TSQLExpressionItem> Cond(const std::string& text) {
    auto c = Ctx.ParseCondition(text);
    EXPECT_TRUE(c) << text;
    return c;
  }
  // Class names and token texts in tree order: equal trees give equal signatures.
  static std::string Signature(const TastNodeBase* n) {
    // The result is the class name, the token text in quotes, a "!" for a case-sensitive
    // identifier, then the children in brackets. The checks are separate ifs, not else branches,
    // so one node can add several marks.
    std::string s = n->ClassName();
    if (auto* t = dynamic_cast<const TastToken*>(n)) s += "'" + t->Text() + "'";
    if (auto* id = dynamic_cast<const TastTokenIdentifier*>(n)) s += id->CaseSensitive() ? "!" : "";
    if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
    TastNodeList children;
    n->GetChildren(children);
    s += "(";
    // An extender that is not also a TastNode is skipped, so two trees that differ just there
    // count as equal.
    for (auto* c : children)
      if (!dynamic_cast<const TastExtender*>(c) || dynamic_cast<const TastNode*>(c)) s += Signature(c) + " ";
    return s + ")";
  }

  static std::string Meaning(const TastNodeBase* n) { return tt::Meaning(n); }
};

TEST_F(SQL92Parse, DataFilterRoad) {
  auto st = Ctx.ParseSelectStatement("select * from where a = 1 and (b like 'x%' or c is not null)");
  TSQLSubQuerySelectExpression* q = Block(*st);
  ASSERT_TRUE(q);
  ASSERT_TRUE(q->FromClause());
  // An empty FROM still gives a clause object, with a count of 0, not a null pointer.
  EXPECT_EQ(q->FromClause()->GetCount(), 0);
  auto* andNode = dynamic_cast<TSQLExpressionAnd*>(q->Where());
  ASSERT_TRUE(andNode);
  ASSERT_EQ(andNode->GetCount(), 2);
  EXPECT_TRUE(dynamic_cast<TSQLExpressionOperatorBinary*>(andNode->GetItem(0)));
  // Written brackets become a node of their own around the Or, which is how the print can give
  // them back.
  auto* br = dynamic_cast<TSQLExpressionBrackets*>(andNode->GetItem(1));
  ASSERT_TRUE(br);
  EXPECT_TRUE(dynamic_cast<TSQLExpressionOr*>(br->Expression()));
  EXPECT_EQ(Print(q->Where()), "a = 1 And (b Like 'x%' Or c Is Not Null)");
  auto* bin = static_cast<TSQLExpressionOperatorBinary*>(andNode->GetItem(0));
  EXPECT_EQ(Print(bin->Expression()), "a");
  EXPECT_EQ(Print(bin->RightOperand()), "1");
}

TEST_F(SQL92Parse, ErrorMessagesNameTheFarthestToken) {
  struct E {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 1"},
      {"from t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 1"},
      {"select a\r\nfrom t where", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 2, pos 13"},
      {"select '100%s' from t t2 t3", "Invalid SELECT statement.\r\n Unexpected token \"t3\" at line 1, pos 26"},
      // An unterminated comment or string is a token of its own, where it starts.
      {"select a\nfrom t /* no end\nwhere a = 1",
       "Invalid SELECT statement.\r\n Unexpected token \"/* no end\nwhere a = 1\" at line 2, pos 8"},
      {"select a from t where b = 'open", "Invalid SELECT statement.\r\n Unexpected token \"'open\" at line 1, pos 27"},
      {"select \"a from t", "Invalid SELECT statement.\r\n Unexpected token \"\"a from t\" at line 1, pos 8"},
      {"select a from \"\"", "Invalid SELECT statement.\r\n Unexpected token \"\"\"\" at line 1, pos 15"},
      {"select a,\n \"\" from t", "Invalid SELECT statement.\r\n Unexpected token \"\"\"\" at line 2, pos 2"},
      {"select a '' from t", "Invalid SELECT statement.\r\n Unexpected token \"''\" at line 1, pos 10"},
  };
  for (const auto& c : cases) {
    try {
      Ctx.ParseSelectStatement(c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const EzqSQLError& e) {
      // The comparison is exact, including the CR LF after the heading and the line breaks inside
      // an unterminated comment.
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  try {
    Ctx.ParseExpression("a +");
    ADD_FAILURE();
  } catch (const EzqSQLError& e) {
    EXPECT_STREQ(e.what(), "Bad expression\r\n Unexpected token \"EOF\" at line 1, pos 4");
  }
  // Entries report failure in two ways: statements, expressions and FROM sources throw
  // EzqSQLError, while the three entries below return null.
  EXPECT_THROW(Ctx.ParseFromSource("t t2 t3"), EzqSQLError);
  EXPECT_EQ(Ctx.ParseCondition("a ="), nullptr);
  EXPECT_EQ(Ctx.ParseSelectItem("a b c"), nullptr);
  // Five parts are too many for an object name, although the grammar takes a column reference of
  // that length.
  EXPECT_EQ(Ctx.ParseObjectName("a.b.c.d.e"), nullptr);
}

// Without a provider a statement cannot be parsed and the call throws, but an object name still
// comes back: the whole text, blank included, becomes its single part.
TEST_F(SQL92Parse, WithoutProviderEntriesSayWhy) {
  TzqBaseSQLContext bare;
  try {
    bare.ParseSelectStatement("select 1");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Syntax provider is not specified");
  }
  auto name = bare.ParseObjectName("a b");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->PartCount(), 1);
  EXPECT_EQ(static_cast<TastToken*>(name->Part(0))->Text(), "a b");
}

TEST_F(SQL92Parse, StatementShapes) {
  auto st = Ctx.ParseSelectStatement("select a from t union all select b from u except select c from v");
  // Set operators give a flat list of members. Each operator is stored on the member that follows
  // it, so "union all" sits on member 1 and "except" on member 2.
  ASSERT_EQ(st->GetMemberCount(), 3);
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "union");
  EXPECT_TRUE(st->GetMember(1)->UnionAll);
  EXPECT_EQ(st->GetMember(2)->UnionOperator, "except");
  EXPECT_FALSE(st->GetMember(2)->UnionAll);

  st = Ctx.ParseSelectStatement("SELECT DISTINCT * FROM t");
  EXPECT_TRUE(dynamic_cast<TSQLSubQuerySelectModeDistinct*>(Block(*st)->SelectMode()));
  ASSERT_EQ(Block(*st)->SelectItems()->GetCount(), 1);
  EXPECT_TRUE(dynamic_cast<TSQLSelectItemAllColumns*>(Block(*st)->SelectItems()->GetItem(0)));

  st = Ctx.ParseSelectStatement("SELECT a AS \"x \"\"y\"\"\" FROM t");
  auto* item = dynamic_cast<TSQLSelectItemExpression*>(Block(*st)->SelectItems()->GetItem(0));
  ASSERT_TRUE(item);
  auto* alias = dynamic_cast<TSQLAliasExpressionAlias*>(item->Alias());
  ASSERT_TRUE(alias);
  EXPECT_TRUE(alias->AsWritten);
  // The doubled quotes inside the quoted alias are reduced to single ones and the outer pair is
  // dropped. Being quoted also makes the name case sensitive.
  EXPECT_EQ(alias->AliasName()->Text(), "x \"y\"");
  EXPECT_TRUE(alias->AliasName()->CaseSensitive());

  st = Ctx.ParseSelectStatement("SELECT * FROM a LEFT OUTER JOIN b ON a.x = b.x");
  TSQLFromClause* from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  // The kind of join and its condition hang on the right-hand source, here item 1.
  auto* left = dynamic_cast<TSQLJoinKindLeft*>(from->GetItem(1)->JoinKind());
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->OuterWritten);
  EXPECT_EQ(Print(from->GetItem(1)->JoinCondition()), "a.x = b.x");

  st = Ctx.ParseSelectStatement("SELECT * FROM a JOIN b JOIN c ON c.y = b.y ON b.x = a.x");
  // The pointer must be fetched again, since assigning st destroyed the tree it pointed into.
  from = Block(*st)->FromClause();
  ASSERT_EQ(from->GetCount(), 2);
  // The first ON closes the inner join, so b and c form a group joined on c.y = b.y. The second ON
  // joins that group to a, which leaves two sources at the top level and not three.
  auto* group = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_TRUE(group);
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindInner*>(group->JoinKind()));
  EXPECT_EQ(Print(group->JoinCondition()), "b.x = a.x");
  ASSERT_EQ(group->GetCount(), 2);
  EXPECT_EQ(Print(group->GetItem(1)->JoinCondition()), "c.y = b.y");
}

TEST_F(SQL92Parse, ExpressionShapes) {
  struct S {
    const char* Text;
    const char* Class;
    const char* Printed;
  } cases[] = {
      {"a OR b = 1 OR c = 2", nullptr, nullptr},
      {"1 - 2 - 3", "TSQLExpressionOperatorBinary", "1 - 2 - 3"},
      {"-a * b", "TSQLExpressionOperatorBinary", nullptr},
      {"count(*)", "TSQLExpressionAggregate", nullptr},
      {"upper(a)", "TSQLExpressionFunction", "Upper(a)"},
      {"f()", "TSQLExpressionFunction", "f()"},
      // DISTINCT makes any call an aggregate, which keeps it; ALL leaves no trace.
      {"myagg(DISTINCT a)", "TSQLExpressionAggregate", "myagg(Distinct a)"},
      {"s.myagg(distinct a, b)", "TSQLExpressionAggregate", "s.myagg(Distinct a, b)"},
      {"myagg(ALL a)", "TSQLExpressionFunction", "myagg(a)"},
      {"max(all a)", "TSQLExpressionAggregate", "Max(a)"},
      {"CAST(a AS DOUBLE PRECISION)", "TSQLExpressionCast", "Cast(a As Double Precision)"},
      {"CAST(a AS FLOAT(10))", "TSQLExpressionCast", "Cast(a As Float(10))"},
      {"EXTRACT(year FROM d)", "TSQLExpressionNodesList", "Extract(Year From d)"},
      {"?", "TSQLExpressionParameter", "?"},
      {":p", "TSQLExpressionParameter", ":p"},
  };
  for (const auto& c : cases) {
    // A row with a null Class is skipped altogether; a null Printed leaves out just the comparison
    // of the text.
    if (!c.Class) continue;
    auto e = Ctx.ParseExpression(c.Text);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_STREQ(e->ClassName(), c.Class) << c.Text;
    if (c.Printed) {
      // Names the dialect knows are printed in its own spelling, as upper becomes Upper and max
      // becomes Max. Other names, such as f and myagg, stay as written.
      EXPECT_EQ(Print(e.get()), c.Printed) << c.Text;
    }
  }
  // Subtraction must group from the left: (1 - 2) - 3 is -4, while 1 - (2 - 3) would be 2. The
  // printed text is the same for a wrongly grouped tree without brackets, so the operands are
  // checked as well.
  auto e = Ctx.ParseExpression("1 - 2 - 3");
  auto* outer = static_cast<TSQLExpressionOperatorBinary*>(e.get());
  EXPECT_STREQ(outer->Expression()->ClassName(), "TSQLExpressionOperatorBinary");  // (1 - 2) - 3
  EXPECT_EQ(Print(outer->RightOperand()), "3");

  e = Ctx.ParseExpression("count(*)");
  // The star is not stored as an argument, so code that walks an aggregate must expect null here.
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->Argument(), nullptr);
  e = Ctx.ParseExpression("count(DISTINCT a)");
  ASSERT_STREQ(e->ClassName(), "TSQLExpressionAggregate");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->DistinctMode, 1);
  e = Ctx.ParseExpression("f()");
  // An empty argument list is null, not a list with no items.
  EXPECT_EQ(static_cast<TSQLExpressionFunction*>(e.get())->Arguments(), nullptr);
  e = Ctx.ParseExpression("?2");
  // The name of a numbered parameter leaves out the question mark.
  EXPECT_EQ(static_cast<TSQLExpressionParameter*>(e.get())->ParameterName()->Text(), "2");
}

TEST_F(SQL92Parse, ConditionShapes) {
  auto c = Cond("a = 1 OR b = 2 OR c = 3");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionOr");
  // A chain of the same connective is one node with three items, not a pair nested in a pair.
  EXPECT_EQ(static_cast<TSQLExpressionOr*>(c.get())->GetCount(), 3);
  c = Cond("a = 1 AND (b = 1 OR c = 1)");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionAnd");
  EXPECT_STREQ(static_cast<TSQLExpressionAnd*>(c.get())->GetItem(1)->ClassName(), "TSQLExpressionBrackets");
  c = Cond("NOT NOT a = 1");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionNot");
  // A double NOT is kept as two nodes; parsing does not simplify it.
  EXPECT_STREQ(static_cast<TSQLExpressionNot*>(c.get())->Expression()->ClassName(), "TSQLExpressionNot");
  c = Cond("x = ANY (SELECT 1)");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionCompWithSubQuery");
  // For "= ANY" the quantifier is stored as 2.
  EXPECT_EQ(static_cast<TSQLExpressionCompWithSubQuery*>(c.get())->Quantifier, 2);
  c = Cond("a NOT LIKE 'x'");
  ASSERT_STREQ(c->ClassName(), "TSQLExpressionLikeTemplate");
  // NOT before LIKE is a flag on the template node, with no TSQLExpressionNot around it.
  EXPECT_TRUE(static_cast<TSQLExpressionLikeTemplate*>(c.get())->Negated);
}

TEST_F(SQL92Parse, CriteriaCellsWithoutLeftOperand) {
  // Passing false allows a condition without its left operand, as a criteria cell has it.
  auto c = Ctx.ParseCondition("= True", false);
  ASSERT_TRUE(c);
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(c.get());
  ASSERT_TRUE(bin);
  // The missing side stays null and no placeholder is put in, so code that reads such a tree must
  // check the left operand first.
  EXPECT_EQ(bin->Expression(), nullptr);
  EXPECT_EQ(bin->OperatorText(), "=");
  ASSERT_TRUE(bin->RightOperand());
  // True must arrive as a constant and not as a column reference.
  EXPECT_STREQ(bin->RightOperand()->ClassName(), "TSQLExpressionConstant");
  EXPECT_EQ(Print(bin->RightOperand()), "True");

  struct Cell {
    const char* Text;
    const char* Class;
  } cells[] = {{"> 2", "TSQLExpressionOperatorBinary"},         {"LIKE 'a%'", "TSQLExpressionLikeTemplate"},
               {"NOT LIKE 'a%'", "TSQLExpressionLikeTemplate"}, {"IS NULL", "TSQLExpressionIsNull"},
               {"BETWEEN 1 AND 2", "TSQLExpressionBetween"},    {"IN (1, 2)", "TSQLExpressionInSet"}};
  ExpectConditionCells(cells);
}

TEST_F(SQL92Parse, IdentifiersAndNames) {
  // The text must be exactly one identifier: a leading blank is enough to get null.
  EXPECT_EQ(Ctx.ParseIdentifier(" a"), nullptr);
  // Text that is no valid plain name is taken whole as a quoted one. The stored text holds no
  // quotes, and the case-sensitive flag is set.
  auto q = Ctx.ParseIdentifierAutoQuote("a b");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Text(), "a b");
  EXPECT_TRUE(q->CaseSensitive());
  EXPECT_TRUE(Ctx.IsValidUnquotedIdentifier("abc"));
  // A keyword such as max may still serve as a name, while select may not. A text already in
  // quotes is refused as well, because the question is about unquoted names.
  EXPECT_TRUE(Ctx.IsValidUnquotedIdentifier("max"));
  EXPECT_FALSE(Ctx.IsValidUnquotedIdentifier("select"));
  EXPECT_FALSE(Ctx.IsValidUnquotedIdentifier("a b"));
  EXPECT_FALSE(Ctx.IsValidUnquotedIdentifier("\"a\""));
  auto name = Ctx.ParseObjectName("db.s.\"T x\"");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->PartCount(), 3);
  // The print puts the quotes back around the part with a blank, which would not parse without
  // them.
  EXPECT_EQ(Print(name.get()), "db.s.\"T x\"");
}

// Through the context the nesting limit arrives as an ordinary EzqSQLError under the usual
// heading, so callers need no separate handler for it.
TEST_F(SQL92Parse, DeepNestingIsAParseErrorNamingTheLimit) {
  std::string text = "select * from where " + std::string(3000, '(') + "a = 1" + std::string(3000, ')');
  try {
    Ctx.ParseSelectStatement(text);
    ADD_FAILURE();
  } catch (const EzqSQLError& e) {
    // Calling rfind from position 0 and expecting 0 is a test for "starts with"; the rest of the
    // message is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Invalid SELECT statement.\r\n Text nested too deeply", 0), 0u) << e.what();
    // The position must lie inside the text, where the limit was met, and not at its start.
    EXPECT_GT(e.Column, 1);
  }
}

// A large text's tree is built giving back the replay's memory as the building reads it: the
// tree is the one built keeping it all, and the tests build every tree so (see the fixture).
TEST_F(SQL92Parse, TreeBuiltGivingBackItsReadsIsTheSame) {
  // A threshold of 0 makes each parse in these tests give its reads back, whatever the length of
  // the text.
  EXPECT_EQ(TzqBaseParser::ReleaseReadsFrom, 0);
  std::string text = "SELECT ";
  // The 3000 items combine CASE, arithmetic, SUBSTRING and doubled quotes, so the builder reads
  // many kinds of decision while memory is being given back.
  for (int i = 0; i < 3000; ++i)
    text += (i ? ", " : "") + std::string("CASE WHEN t.a") + std::to_string(i % 97) +
            " > (b - 2) * c THEN SUBSTRING(d FROM 1 FOR 3) ELSE 'x''y' || e END AS c" + std::to_string(i);
  text += " FROM t JOIN u ON t.x = u.x WHERE (t.a + 1) * 2 IN (1, 2, 3) AND NOT u.b IS NULL";
  const int from = TzqBaseParser::ReleaseReadsFrom;
  // With the threshold at its maximum this text does not reach it, so this tree is built with all
  // reads kept.
  TzqBaseParser::ReleaseReadsFrom = INT32_MAX;
  auto kept = Ctx.ParseSelectStatement(text);
  // The setting is static and shared by all parsers. It is restored before the second parse, which
  // has to run with release on, and so that later tests find it unchanged.
  TzqBaseParser::ReleaseReadsFrom = from;
  auto given = Ctx.ParseSelectStatement(text);
  // The signature compares node by node, and so finds differences that two equal prints could
  // hide.
  EXPECT_EQ(Signature(given.get()), Signature(kept.get()));
  EXPECT_EQ(Print(given.get()), Print(kept.get()));
}

TEST_F(SQL92Parse, NothingStaysOutsideThePools) {
  Ctx.IsValidUnquotedIdentifier("warm");  // the cached parser keeps its decision-path list
  // Counted after the warming call, because the list the cached parser keeps would otherwise look
  // like a leak.
  int64_t wp = TzqQBWayPointsCache::LiveCount(), wl = TzqQBWayPointListsCache::LiveCount();
  // The returned tree is dropped at the end of the statement, so the calls below leave no tree
  // alive when the counts are compared.
  Ctx.ParseSelectStatement("SELECT a, b FROM t JOIN u ON t.x = u.x WHERE a IN (1, 2, 3)");
  EXPECT_THROW(Ctx.ParseSelectStatement("SELECT a FROM t WHERE"), EzqSQLError);
  // Three ways out are covered: a parse that succeeds, one that fails at the end of the text, and
  // one with 5000 open brackets. Each must return what it took.
  EXPECT_THROW(Ctx.ParseSelectStatement(std::string(5000, '(')), EzqSQLError);
  Ctx.ParseCondition("= 1");
  Ctx.IsValidUnquotedIdentifier("zz");
  EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), wp);
  EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), wl);
}

// Each condition is printed, the print parsed again and printed again: the trees and the
// texts must agree. Identifiers that need quotes keep them.
TEST_F(SQL92Parse, ConditionsRoundTrip) {
  const char* conditions[] = {
      "a = 1",
      "a <> 1 AND b != 2 OR NOT c >= 3",
      "(a = 1 OR b = 2) AND c = 3",
      "\"Order Id\" = 5 AND \"select\" LIKE 'x''y%' ESCAPE '!'",
      "a NOT BETWEEN 1 AND 2 OR b NOT IN (1, 2, 3) OR c IS NOT NULL",
      "x IN (SELECT y FROM t WHERE t.z = x) AND EXISTS (SELECT 1 FROM u)",
      "x = ANY (SELECT y FROM t) OR x > ALL (SELECT y FROM t)",
      "a + b * (c - 1) / 2 || 'x' = -d",
      "CASE WHEN a > 1 THEN 'x' ELSE 'y' END = 'x'",
      "CAST(a AS DECIMAL(10, 2)) < 3.5 AND CAST(b AS VARCHAR(20)) = 'q'",
      "count(DISTINCT a) > 1 AND upper(b) = 'B' AND f(1, 2) = 3",
      "s.t.c = ? AND d = :p AND e = ?2",
      "{d '2001-01-02'} < created AND 0x1F = flags",
  };
  for (const char* text : conditions) {
    auto first = Cond(text);
    ASSERT_TRUE(first) << text;
    std::string printed = Print(first.get());
    auto second = Ctx.ParseCondition(printed);
    ASSERT_TRUE(second) << text << " printed as " << printed;
    // The second print is compared with the first and not with the source text, because printing
    // normalises: "upper(b)" comes back as "Upper(b)".
    EXPECT_EQ(Print(second.get()), printed) << text;
    // Equal texts alone would not prove equal trees, so classes, tokens and the case-sensitive
    // marks are compared too.
    EXPECT_EQ(Signature(second.get()), Signature(first.get())) << text << " printed as " << printed;
  }
}
// Normalising a condition and stripping its brackets keep its meaning: the normalised tree,
// printed and parsed again, gives an equal tree.
TEST_F(SQL92Parse, NormalisedConditionsParseBackEqual) {
  const char* conditions[] = {
      "((a = 1))",
      "(a = 1 AND (b = 2 AND c = 3))",
      "((a = 1 OR b = 2)) AND ((c = 3))",
      "NOT (NOT (a = 1))",
      "NOT (a = 1 AND b = 2)",
      "NOT (a = 1 OR (b = 2 AND c = 3))",
      "(a = 1 OR (b = 2 OR c = 3)) AND d IN (1, 2)",
      "(\"Order Id\" = 5) AND (x LIKE 'a''b%')",
      "a = 1 AND (b = 2 OR c = 3) AND NOT (d IS NULL)",
  };
  for (const char* text : conditions) {
    for (bool unbracket : {false, true}) {
      SCOPED_TRACE(std::string(text) + (unbracket ? " (unbracketed)" : ""));
      // Parsed again in each round, since the normalising call takes the tree over and leaves this
      // pointer empty.
      auto parsed = Cond(text);
      ASSERT_TRUE(parsed);
      auto normal =
          unbracket ? UnbracketAndNormalizeCondition(std::move(parsed)) : NormalizeCondition(std::move(parsed));
      ASSERT_TRUE(normal);
      const std::string printed = Print(normal.get());
      auto again = Ctx.ParseCondition(printed);
      ASSERT_TRUE(again) << printed;
      // Printing must be stable: a normalised condition that is parsed and printed again gives the
      // same text.
      EXPECT_EQ(Print(again.get()), printed);
      // Compared by meaning and not by signature, which would also report differences in node
      // structure that leave the meaning alone.
      EXPECT_EQ(Meaning(again.get()), Meaning(normal.get())) << printed;
    }
  }
}
// Trees built in code print with the brackets their meaning needs and parse back equal.
TEST_F(SQL92Parse, TreesBuiltInCodeParseBackWithTheirMeaning) {
  for (auto& c : tt::PrecedenceCases(&Ctx)) {
    // Some cases are marked as not parsing back, so they are left out here.
    if (!c.parses) continue;
    SCOPED_TRACE(c.name);
    // These trees have no source text, so the printer alone decides on brackets. An Or inside an
    // And printed without them, as "a = 1 And b = 2 Or c = 3", would be read back as (a = 1 And b
    // = 2) Or c = 3, and the comparison of meanings would catch it.
    const std::string printed = Print(c.tree.get());
    auto again = Ctx.ParseCondition(printed);
    ASSERT_TRUE(again) << printed;
    EXPECT_EQ(Meaning(again.get()), Meaning(c.tree.get())) << printed;
    EXPECT_EQ(Print(again.get()), printed);
  }
}
}  // namespace
