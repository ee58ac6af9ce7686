// The MySQL parts of the tree as they print, copy and follow the provider.
#include "zqMYSQLNodes.h"

#include <gtest/gtest.h>

#include <string>

#include "zqBaseSQLContext.h"
#include "zqDialectTestFixture.h"
#include "zqMYSQLSynProvider.h"
#include "zqSQL92SynProvider.h"

namespace {
// Every node in these tests is made in a context that uses the MySQL provider, which is why
// freshly made nodes already carry extenders.
class MySQLNodes : public TzqDialectParseTest<TzqMYSQLSyntaxProvider> {
 protected:
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) { return Ctx.ParseSelectStatement(text); }
  TSQLSubQuerySelectExpression& Block(TSQLSelectStatement& st) {
    // The cast is unchecked, so this suits statements whose first member is a plain SELECT block.
    return *static_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0));
  }
  // The text is the whole token, quotes included, and prints just as given.
  std::unique_ptr<TastTokenString> Str(const std::string& text) { return NewNode<TastTokenString>(&Ctx, text); }
};

// Sets the parts through the extender instead of parsing them, so the expected order can only come
// from the printing code.
TEST_F(MySQLNodes, ABlockPrintsItsPartsInMySQLOrder) {
  auto st = Parse("SELECT a FROM t");
  auto& ext = MySQLExtender(Block(*st));
  Block(*st).SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinctRow>(&Ctx));
  ext.SelectOptions = msoStraightJoin | msoCalcFoundRows;
  auto into = NewNode<TMYSQLSelectIntoOutfile>(&Ctx);
  into->SetFileName(Str("'f'"));
  // In C++ source this is a four-character token: quote, backslash, n, quote. It holds no real
  // line break, so the output shows the same escape.
  into->SetLinesTerminatedBy(Str("'\\n'"));
  ext.SetIntoClause(std::move(into));
  auto limit = NewNode<TSQLLimit>(&Ctx);
  limit->Count = 1;
  ext.SetLimitClause(std::move(limit));
  ext.LockMode = mlmForUpdate;
  EXPECT_EQ(Print(st.get()),
            "Select DistinctRow Straight_Join SQL_Calc_Found_Rows a Into Outfile 'f' Lines Terminated By '\\n' From t "
            "Limit 1 For Update");
  TSQLBuilderFast upper;
  // Only keywords change case; the names a and t and the string 'f' keep theirs.
  upper.SetKeywordFormat(zkfUpperCase);
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), upper),
            "SELECT DISTINCTROW STRAIGHT_JOIN SQL_CALC_FOUND_ROWS a INTO OUTFILE 'f' LINES TERMINATED BY '\\n' FROM t "
            "LIMIT 1 FOR UPDATE");

  // Each part begins a line of its own in the multi-line builder.
  TSQLBuilder lines;
  // The mode, options and items stay on the Select line, and the Lines option stays on the INTO
  // line, since only main parts ask for a new line.
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), lines),
            "Select DistinctRow Straight_Join SQL_Calc_Found_Rows a\r\nInto Outfile 'f' Lines Terminated By '\\n'\r\n"
            "From t\r\nLimit 1\r\nFor Update");
}

TEST_F(MySQLNodes, OutfileOptionsPrintOnlyWhenSet) {
  auto st = Parse("SELECT a INTO OUTFILE 'f' FIELDS ENCLOSED BY '\"' FROM t");
  // The cast relies on the text parsed above, which names OUTFILE and not DUMPFILE.
  auto* out = static_cast<TMYSQLSelectIntoOutfile*>(MySQLExtender(Block(*st)).IntoClause());
  // OPTIONALLY belongs to ENCLOSED BY: without a value neither it nor FIELDS prints.
  out->Optionally = true;
  out->SetFieldsEnclosedBy(nullptr);
  EXPECT_EQ(Print(st.get()), "Select a Into Outfile 'f' From t");
  out->SetFieldsEscapedBy(Str("'\\\\'"));
  EXPECT_EQ(Print(st.get()), "Select a Into Outfile 'f' Fields Escaped By '\\\\' From t");
  // Set after Escaped By yet printed before it: the order comes from DoBuildSQL, not from the
  // order of the setters. Optionally, set earlier, shows up now that it has a value to go with.
  out->SetFieldsEnclosedBy(Str("'\"'"));
  EXPECT_EQ(Print(st.get()), "Select a Into Outfile 'f' Fields Optionally Enclosed By '\"' Escaped By '\\\\' From t");
  out->SetFileName(nullptr);  // a clause without a file name prints the rest
  EXPECT_EQ(Print(st.get()), "Select a Into Outfile Fields Optionally Enclosed By '\"' Escaped By '\\\\' From t");
}

TEST_F(MySQLNodes, RollupAndStringParts) {
  auto st = Parse("SELECT a FROM t GROUP BY a");
  MySQLExtender(*Block(*st).GroupBy()).WithRollup = true;
  EXPECT_EQ(Print(st.get()), "Select a From t Group By a With Rollup");

  // A string made on its own, outside any statement, has its extender too.
  auto s = Str("'x'");
  MySQLExtender(*s).SetCharacterSet(NewNode<TastTokenIdentifier>(&Ctx, "_latin1", false));
  MySQLExtender(*s).SetCollation(NewNode<TastTokenIdentifier>(&Ctx, "latin1_bin", false));
  EXPECT_EQ(Print(s.get()), "_latin1'x' Collate latin1_bin");
}

TEST_F(MySQLNodes, CopiesKeepEveryMySQLPart) {
  auto st = Parse(
      "SELECT DISTINCTROW HIGH_PRIORITY SQL_NO_CACHE a INTO OUTFILE 'f' FIELDS OPTIONALLY ENCLOSED BY '~' FROM t "
      "GROUP BY a WITH ROLLUP LIMIT 2, 3 PROCEDURE ANALYSE(1) LOCK IN SHARE MODE");
  // Taken before the source is destroyed, so the copy is compared with what the original really
  // printed.
  const std::string printed = Print(st.get());
  auto copy = st->Clone();
  st.reset();  // the copy shares nothing with its source
  EXPECT_EQ(Print(copy.get()), printed);
  auto& ext = MySQLExtender(*static_cast<TSQLSubQuerySelectExpression*>(copy->GetMember(0)));
  // The expected value is 1 + 64 = 65. Options, lock mode and Optionally are plain members, so
  // these checks fail if a DoAssign stops copying them.
  EXPECT_EQ(ext.SelectOptions, msoHighPriority | msoNoCache);
  EXPECT_EQ(ext.LockMode, mlmLockInShareMode);
  EXPECT_TRUE(static_cast<TMYSQLSelectIntoOutfile*>(ext.IntoClause())->Optionally);
  // In LIMIT 2, 3 the first number is the offset and the second the count.
  EXPECT_EQ(static_cast<TSQLOffsetLimit*>(ext.LimitClause())->Offset, 2);
  ASSERT_TRUE(ext.ProcedureCall());
}

// The MySQL parts live in the extenders the MySQL provider gives; under another dialect the
// nodes print their own way.
TEST_F(MySQLNodes, ExtendersFollowTheProvider) {
  auto st = Parse("SELECT a FROM t GROUP BY a WITH ROLLUP LIMIT 1");
  TzqSQL92SyntaxProvider sql92;
  Ctx.SetSyntaxProvider(&sql92);
  EXPECT_EQ(Block(*st).Extender(), nullptr);
  EXPECT_THROW(MySQLExtender(Block(*st)), Exception);
  // Rollup and LIMIT vanish from the output, because both were held by extenders that the switch
  // took away.
  EXPECT_EQ(Print(st.get()), "Select a From t Group By a");
  // Switching back gives new, empty extenders, so the parsed LIMIT does not return. It also takes
  // the context off the local sql92 before that object is destroyed.
  Ctx.SetSyntaxProvider(&Provider);
  ASSERT_NE(Block(*st).Extender(), nullptr);
  EXPECT_EQ(MySQLExtender(Block(*st)).LimitClause(), nullptr);
}
}  // namespace
