/*
 * Checks the printer by feeding it tokens directly, without a syntax tree, and comparing the
 * resulting text or layout state. The first tests cover separators, indentation, token joining and
 * keyword case; the later ones cover change notification, Assign and the defaults. A builder is
 * reused within a test by calling BeginBuild again, which drops the earlier text and indents.
 */
#include "zqSQLBuilder.h"

#include <gtest/gtest.h>

#include "Exception.h"

namespace {

TEST(SQLBuilder, SeparatorsLineBreaksAndIndentation) {
  TSQLBuilder b;
  b.BeginBuild();
  b.EndBuild();
  EXPECT_EQ(b.Text(), "");

  // The strongest of several requested separators wins; one blank is written.
  b.BeginBuild();
  // Kind 1 replaces 3, and the weaker 2 that follows is ignored.
  b.RequestSpace(3);
  b.RequestSpace(1);
  b.RequestSpace(2);
  EXPECT_EQ(b.PendingKind(), 1);
  b.WriteSymbol(")");
  EXPECT_EQ(b.Text(), " )");

  // A new line at the start writes nothing; indentation applies at the next line start.
  b.BeginBuild();
  b.NewLine();
  b.WriteKeyword("Select");
  b.IncIndent(2);
  b.NewLine();
  // The first call already reached a line start, so this one must not produce an empty line.
  b.NewLine();
  b.WriteIdentifier("a");
  // Comes before the NewLine because the indent of "b" is written along with that break.
  b.DecIndent();
  b.NewLine();
  b.WriteIdentifier("b");
  EXPECT_EQ(b.Text(), "Select\r\n  a\r\nb");

  // Indentation is cumulative.
  b.BeginBuild();
  b.WriteIdentifier("x");
  b.IncIndent(2);
  // The total is now 5, hence the five blanks before "y".
  b.IncIndent(3);
  b.NewLine();
  b.WriteIdentifier("y");
  EXPECT_EQ(b.Text(), "x\r\n     y");
}

// A break does not cancel a blank requested before it. The normal builder leaves that blank at the
// end of the line, while the fast one writes it and then its one-blank break, giving two.
TEST(SQLBuilder, PendingBlankBeforeLineBreak) {
  TSQLBuilder slow;
  slow.BeginBuild();
  slow.WriteIdentifier("a");
  slow.RequestSpace(3);
  slow.NewLine();
  slow.WriteIdentifier("b");
  EXPECT_EQ(slow.Text(), "a \r\nb");

  TSQLBuilderFast fast;
  fast.BeginBuild();
  fast.WriteIdentifier("a");
  fast.RequestSpace(3);
  // Has no effect on the fast builder, whose PushIndent does nothing, so the indent read at the
  // end is 0.
  fast.IncIndent(4);
  fast.NewLine();
  fast.WriteIdentifier("b");
  EXPECT_EQ(fast.Text(), "a  b");
  EXPECT_EQ(fast.GetCurrentIndent(), 0);
}

// After KeepApartFromNext a blank goes in only where the next token would join the last one.
TEST(SQLBuilder, KeptApartWhereTheTokensWouldJoin) {
  // The DEL strings are split in two because "a" is a hex digit and would otherwise be taken into
  // the escape.
  struct Case {
    const char* Last;
    const char* Next;
    const char* Text;
  } cases[] = {
      {"~", "5", "~ 5"},
      {"~", "a", "~ a"},
      {"~",
       "\x7f"
       "a",
       "~ \x7f"
       "a"},
      {"~", "\xC3\xA4", "~ \xC3\xA4"},
      {"-", "-", "- -"},
      {"-", "~", "- ~"},
      {"<", ">", "< >"},
      {"/", "*", "/ *"},
      {"-", "5", "-5"},
      {"~", "(", "~("},
      {"-", "'x'", "-'x'"},
      {"~", "\"a\"", "~\"a\""},
      {".", "6", ". 6"},
      {".", "a", ".a"},
  };
  for (const auto& c : cases) {
    TSQLBuilder b;
    b.BeginBuild();
    b.WriteSymbol(c.Last);
    b.KeepApartFromNext();
    // Every second token goes through WriteIdentifier, even "(" and "-", because the decision
    // rests on its first character and not on the writer used.
    b.WriteIdentifier(c.Next);
    EXPECT_EQ(b.Text(), c.Text) << c.Last << " " << c.Next;
  }
  // It holds for the next token only, and a pending blank serves as well.
  TSQLBuilder b;
  b.BeginBuild();
  b.WriteSymbol("~");
  b.KeepApartFromNext();
  b.RequestSpace(3);
  // The pending blank is written first and uses up the keep-apart request, so one blank appears
  // and not two.
  b.WriteNumber("5");
  b.WriteSymbol("~");
  // No new request was made after the second "~", so "~5" prints joined.
  b.WriteNumber("5");
  EXPECT_EQ(b.Text(), "~ 5~5");
}

// Only WriteKeyword applies the case setting, so the builtin "Name" and the quoted name keep their
// spelling in all three rows. The first row shows the keywords passing through unchanged.
TEST(SQLBuilder, KeywordCaseTouchesKeywordsOnly) {
  struct Case {
    TzqKeywordFormat format;
    const char* expected;
  } cases[] = {{zkfFirstUpper, "Order By Name(\"Mixed\")"},
               {zkfUpperCase, "ORDER BY Name(\"Mixed\")"},
               {zkfLowerCase, "order by Name(\"Mixed\")"}};
  for (auto& c : cases) {
    TSQLBuilder b;
    b.SetKeywordFormat(c.format);
    b.BeginBuild();
    b.WriteKeyword("Order");
    b.RequestSpace(3);
    b.WriteKeyword("By");
    b.RequestSpace(3);
    b.WriteBuiltin("Name");
    b.WriteSymbol("(");
    b.WriteIdentifier("\"Mixed\"");
    b.WriteSymbol(")");
    EXPECT_EQ(b.Text(), c.expected) << c.format;
  }
}

TEST(SQLBuilder, RightMarginDoesNotBreakLines) {
  std::string texts[4];
  int margins[] = {80, 0, -5, 10};
  for (int i = 0; i < 4; ++i) {
    TSQLBuilder b;
    b.SetRightMargin(margins[i]);
    b.BeginBuild();
    // The twenty names and the blanks between them make 329 characters, far past each margin
    // tried. The last requested blank is not written, as no token follows it.
    for (int k = 0; k < 20; ++k) {
      b.WriteIdentifier("column_number_" + std::to_string(k));
      b.RequestSpace(2);
    }
    texts[i] = b.Text();
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0], texts[2]);
  EXPECT_EQ(texts[0], texts[3]);
}

TEST(SQLBuilder, TextWidthCountsUtf16Units) {
  TSQLBuilder b;
  EXPECT_EQ(b.TextWidth("abc"), 3);
  EXPECT_EQ(b.TextWidth("\xc3\xa4\xc3\xb6"), 2);  // two letters of two bytes
  EXPECT_EQ(b.TextWidth("\xf0\x9f\x98\x80"), 2);  // one character outside the BMP
}

// Stands in as the builder's owner and counts the changes that reach it, still handing each one to
// the base class.
class OwnerProbe : public TzqUpdatablePersistent {
 public:
  int Changes = 0;

 protected:
  void Changed() override {
    ++Changes;
    TzqUpdatablePersistent::Changed();
  }
};

TEST(SQLBuilder, ChangesAreBatchedAndReachTheOwner) {
  OwnerProbe owner;
  TSQLBuilder b(&owner);
  int heard = 0;
  b.AddChangeListener([&](TzqUpdatablePersistent*) { ++heard; });

  // 80 is the default, so the setter returns before signalling.
  b.SetRightMargin(80);  // unchanged value: nothing
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(owner.Changes, 0);

  b.BeginUpdate();
  b.SetRightMargin(100);
  b.SetUseAltNames(false);
  b.SetKeywordFormat(zkfUpperCase);
  EXPECT_EQ(heard, 0);
  b.EndUpdate();
  // Three settings changed inside the bracket, but listener and owner each hear once.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(owner.Changes, 1);

  // A nested format three levels down signals the builder and its owner.
  b.MainQueryFormat().FromClauseFormat().JoinConditionFormat().SetIndentNestedConditions(4);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(owner.Changes, 2);
}

TEST(SQLBuilder, ChangeSignalledWhileChangedRunsIsAbsorbed) {
  TSQLBuilder b;
  int heard = 0;
  b.AddChangeListener([&](TzqUpdatablePersistent* s) {
    ++heard;
    // Changes 60 to 50 while the notification is running. The value must stick, but a second
    // notification would call this listener again.
    static_cast<TSQLBuilder*>(s)->SetRightMargin(50);  // inside EndUpdate's Changed
  });
  b.SetRightMargin(60);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(b.RightMargin(), 50);
  // The count rises by one only: the absorbed signal is not delivered late, and the listener's 50
  // now equals the stored value.
  b.SetUseAltNames(false);
  EXPECT_EQ(heard, 2);
}

TEST(SQLBuilder, AssignCopiesTwelveSettings) {
  TSQLBuilder src, dst;
  src.SetRightMargin(120);
  src.SetInnerKeywordInLinks(skPrintAlways);
  src.SetAsKeywordInObjectAlias(skSkipIfPossible);
  src.SetQuoteIdentifiers(icAll);
  src.MainQueryFormat().SetIndentInPart(6);
  src.MainQueryFormat().WhereFormat().SetNewLineAfter(nlAllLogical);
  // Set only to show that it does not travel: the target must still have the default 2 after
  // Assign.
  src.ExpressionsSubQueryFormat().FromClauseFormat().JoinConditionFormat().SetIndentNestedConditions(9);
  int heard = 0;
  dst.AddChangeListener([&](TzqUpdatablePersistent*) { ++heard; });
  dst.Assign(src);
  // Settings at several depths changed, yet the update scope of Assign reports them together.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(dst.RightMargin(), 120);
  EXPECT_EQ(dst.QuoteIdentifiers(), icAll);
  EXPECT_EQ(dst.InnerKeywordInLinks(), skDontCare);
  EXPECT_EQ(dst.AsKeywordInObjectAlias(), skDontCare);
  EXPECT_EQ(dst.MainQueryFormat().IndentInPart(), 6);
  EXPECT_EQ(dst.MainQueryFormat().WhereFormat().NewLineAfter(), nlAllLogical);
  // The FROM clause format keeps its own join condition format.
  EXPECT_EQ(dst.ExpressionsSubQueryFormat().FromClauseFormat().JoinConditionFormat().IndentNestedConditions(), 2);

  // Shares the persistent base but is no TSQLBuilder, so the cast in Assign fails.
  TSQLBuilderItemsListFormat other;
  EXPECT_THROW(dst.Assign(other), EConvertError);
}

TEST(SQLBuilder, Defaults) {
  TSQLBuilder b;
  EXPECT_TRUE(b.MainQueryFormat().MainPartsFromNewLine());
  // The constructor turns these off for subqueries in expressions only; FROM subqueries keep the
  // class defaults.
  EXPECT_FALSE(b.ExpressionsSubQueryFormat().MainPartsFromNewLine());
  EXPECT_FALSE(b.ExpressionsSubQueryFormat().FromClauseFormat().NewLineAfterJoin());
  EXPECT_TRUE(b.FromSubQueryFormat().FromClauseFormat().NewLineAfterJoin());
  EXPECT_EQ(b.QuoteIdentifiers(), icIfNeed);
  EXPECT_TRUE(b.ParenthesizeANDGroups());
  EXPECT_FALSE(b.ParenthesizeSingleCriterion());
  EXPECT_EQ(b.LineBreakText(), "\r\n");
  EXPECT_EQ(TSQLBuilderFast().LineBreakText(), " ");
}

}  // namespace
