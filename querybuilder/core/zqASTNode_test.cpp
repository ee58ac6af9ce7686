#include "zqASTNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Exception.h"
#include "zqASTTestTrees.h"

namespace {

struct IdentCase {
  const char* name;
  TzqIdentCaseSensitivity caseSens;
  const char* quoteBegin;
  const char* quoteEnd;
  const char* text;
  bool caseSensitive;
  TzqIdentQuotation mode;
  const char* expected;
  TzqNameWriting writing = TzqNameWriting::nwMade;
  bool serverValue = false;  // the dialect reads the text bare as a value of its own
};

TEST(AstIdentifier, PrintsByQuoteModeAndCaseRule) {
  const IdentCase cases[] = {
      {"plain_ifneed", icsSensitiveUpperCase, "\"", "\"", "abc", false, icIfNeed, "abc"},
      {"case_sensitive_lower_ifneed", icsSensitiveUpperCase, "\"", "\"", "abc", true, icIfNeed, "\"abc\""},
      {"case_sensitive_upper_ifneed", icsSensitiveUpperCase, "\"", "\"", "ABC", true, icIfNeed, "ABC"},
      {"all_folds_plain", icsSensitiveUpperCase, "\"", "\"", "abc", false, icAll, "\"ABC\""},
      {"all_lower_dialect", icsSensitiveLowerCase, "\"", "\"", "AbC", false, icAll, "\"abc\""},
      {"all_nonsensitive_keeps", icsNonSensitive, "\"", "\"", "AbC", false, icAll, "\"AbC\""},
      {"blank_brackets_ifneed", icsSensitiveUpperCase, "[", "]", "two words", true, icIfNeed, "[two words]"},
      {"blank_brackets_none", icsSensitiveUpperCase, "[", "]", "two words", true, icNone, "two words"},
      {"closing_quote_doubled", icsSensitiveUpperCase, "[", "]", "a]b", true, icAll, "[a]]b]"},
      {"quote_breakout_doubled", icsSensitiveUpperCase, "\"", "\"", "x\" or \"1\"=\"1", true, icIfNeed,
       "\"x\"\" or \"\"1\"\"=\"\"1\""},
      {"nonsensitive_case_sensitive_ifneed", icsNonSensitive, "\"", "\"", "abc", true, icIfNeed, "abc"},
      {"unknown_mode_is_none", icsSensitiveUpperCase, "\"", "\"", "a b", true, static_cast<TzqIdentQuotation>(7),
       "a b"},
      // A name read from the user's text prints as written: a bare word the server reads as
      // its own value stays bare (made, it is quoted), quoted stays quoted; a bare word that
      // is no plain name otherwise is quoted as a made one is; icAll and icNone still rule.
      {"written_bare_server_value_stays_bare", icsSensitiveUpperCase, "\"", "\"", "a-b", false, icIfNeed, "a-b",
       TzqNameWriting::nwBare, true},
      {"made_server_value_quoted", icsSensitiveUpperCase, "\"", "\"", "a-b", false, icIfNeed, "\"A-B\"",
       TzqNameWriting::nwMade, true},
      {"written_bare_not_plain_quoted", icsSensitiveUpperCase, "\"", "\"", "a-b", false, icIfNeed, "\"A-B\"",
       TzqNameWriting::nwBare},
      {"written_bare_all", icsSensitiveUpperCase, "\"", "\"", "abc", false, icAll, "\"ABC\"", TzqNameWriting::nwBare,
       true},
      {"written_quoted_plain_stays_quoted", icsSensitiveUpperCase, "\"", "\"", "ABC", true, icIfNeed, "\"ABC\"",
       TzqNameWriting::nwQuoted},
      {"written_quoted_nonsensitive", icsNonSensitive, "`", "`", "abc", true, icIfNeed, "`abc`",
       TzqNameWriting::nwQuoted},
      {"written_quoted_none", icsSensitiveUpperCase, "\"", "\"", "abc", true, icNone, "abc", TzqNameWriting::nwQuoted},
  };
  for (auto& c : cases) {
    TTestDialect d;
    d.SetCaseSens(c.caseSens);
    d.QuoteBegin = c.quoteBegin;
    d.QuoteEnd = c.quoteEnd;
    if (c.serverValue) d.ServerValues = {c.text};
    TastStandaloneContext ctx(&d);
    auto id = NewNode<TastTokenIdentifier>(&ctx, c.text, c.caseSensitive);
    id->SetWriting(c.writing);
    TSQLBuilderFast b;
    b.SetQuoteIdentifiers(c.mode);
    EXPECT_EQ(tt::Sql(id.get(), b), c.expected) << c.name;
  }
}

TEST(AstIdentifier, WithoutDialectPrintsUnchanged) {
  TastStandaloneContext ctx;
  auto id = NewNode<TastTokenIdentifier>(&ctx, "a \"b", true);
  EXPECT_FALSE(id->ValidUnquoted());
  TSQLBuilderFast b;
  b.SetQuoteIdentifiers(icAll);
  EXPECT_EQ(tt::Sql(id.get(), b), "a \"b");
}

TEST(AstIdentifier, CreateParsed) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto plain = TastTokenIdentifier::CreateParsed(&ctx, "abc");
  EXPECT_EQ(plain->Text(), "abc");
  EXPECT_FALSE(plain->CaseSensitive());
  auto quoted = TastTokenIdentifier::CreateParsed(&ctx, "\"My \"\"Table\"\"\"");
  EXPECT_EQ(quoted->Text(), "My \"Table\"");
  EXPECT_TRUE(quoted->CaseSensitive());
  auto spaced = TastTokenIdentifier::CreateParsed(&ctx, "my table");
  EXPECT_EQ(spaced->Text(), "my table");
  EXPECT_TRUE(spaced->CaseSensitive());
  EXPECT_TRUE(TastTokenIdentifier::CreateParsed(&ctx, "")->Text().empty());
  try {
    TastTokenIdentifier::CreateParsed(&ctx, "bad\"name");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TastTokenIdentifier");
  }
}

TEST(AstIdentifier, UnquoteIdentifier) {
  EXPECT_EQ(UnquoteIdentifier("[a]]b]", "[", "]"), "a]b");
  EXPECT_EQ(UnquoteIdentifier("abc", "[", "]"), "abc");
  EXPECT_EQ(UnquoteIdentifier("\"x\"\"y\"", "\"", "\""), "x\"y");
  EXPECT_EQ(UnquoteIdentifier("[ab", "[", "]"), "a");  // the last character goes whatever it is
  EXPECT_EQ(UnquoteIdentifier("`\xc3\xa4``b`", "`", "`"), "\xc3\xa4`b");
  // A byte that is no UTF-8 stays as read, as it does in an unquoted name or a string.
  EXPECT_EQ(UnquoteIdentifier("[a\xdf"
                              "b]",
                              "[", "]"),
            "a\xdf"
            "b");
}

// Extender that prints its node in brackets and may hold an extra part.
class TBracketExtender : public TastExtender {
  TAST_CLASS_DECL(TBracketExtender)
  TAST_CHILD(TastNode, Extra)
 public:
  explicit TBracketExtender(TastContext* ctx) : TastExtender(ctx) { FExtraIdx = AddField(&StaticClass()); }
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override {
    b.WriteSymbol("<");
    node->DoBuildSQL(b, f);
    if (Extra()) Extra()->BuildSQL(b, f);
    b.WriteSymbol(">");
  }
};
TAST_CLASS_IMPL(TBracketExtender, TastExtender)

TEST(AstNode, ExtenderFollowsTheDialect) {
  TTestDialect plain, bracketing;
  bracketing.RegisterExtender(&TastToken::StaticClass(), &TBracketExtender::StaticClass());
  EXPECT_THROW(bracketing.RegisterExtender(&TastToken::StaticClass(), &TBracketExtender::StaticClass()), Exception);

  TastStandaloneContext ctx(&bracketing);
  auto kw = NewNode<TastTokenKeyword>(&ctx, "Select");  // mapped through its ancestor TastToken
  auto space = NewNode<TastNodeSpace>(&ctx);
  ASSERT_NE(kw->Extender(), nullptr);
  EXPECT_EQ(space->Extender(), nullptr);
  TSQLBuilderFast b;
  EXPECT_EQ(tt::Sql(kw.get(), b), "<Select>");

  ctx.SetSyntaxProvider(&plain);
  EXPECT_EQ(kw->Extender(), nullptr);
  EXPECT_EQ(tt::Sql(kw.get(), b), "Select");

  // Inside an open update the change reaches the nodes at its end.
  ctx.BeginUpdate();
  ctx.SetSyntaxProvider(&bracketing);
  EXPECT_EQ(kw->Extender(), nullptr);
  ctx.EndUpdate();
  EXPECT_NE(kw->Extender(), nullptr);
}

// The answers a map keeps for the thread follow its later registrations and its clearing,
// and are never another map's.
TEST(AstNode, ExtenderAnswersFollowTheirMap) {
  TastClassMap a, b;
  const TastClassRef keyword = &TastTokenKeyword::StaticClass(), token = &TastToken::StaticClass();
  const TastClassRef bracket = &TBracketExtender::StaticClass();
  EXPECT_EQ(a.Find(keyword, true), nullptr);
  a.Register(token, bracket);
  EXPECT_EQ(a.Find(keyword, true), bracket);  // through the ancestor, asked before the registration
  EXPECT_EQ(a.Find(keyword, false), nullptr);
  EXPECT_EQ(b.Find(keyword, true), nullptr);
  TastClassMap copy = a;
  a.Clear();
  EXPECT_EQ(a.Find(keyword, true), nullptr);
  EXPECT_EQ(copy.Find(keyword, true), bracket);

  // A dialect that registers after its nodes were made gives the new extender to the nodes
  // made from then on, and to the others at its next change.
  TTestDialect late;
  TastStandaloneContext ctx(&late);
  auto before = NewNode<TastTokenKeyword>(&ctx, "Where");
  late.RegisterExtender(&TastToken::StaticClass(), bracket);
  auto after = NewNode<TastTokenKeyword>(&ctx, "Where");
  EXPECT_EQ(before->Extender(), nullptr);
  EXPECT_NE(after->Extender(), nullptr);
  ctx.DialectChanged();
  EXPECT_NE(before->Extender(), nullptr);
}

TEST(AstNode, CloneCopiesExtenderAndSharesNothing) {
  TTestDialect bracketing, plain;
  bracketing.RegisterExtender(&TastToken::StaticClass(), &TBracketExtender::StaticClass());
  TastStandaloneContext ctx(&bracketing), other(&plain);
  auto kw = NewNode<TastTokenKeyword>(&ctx, "From");
  static_cast<TBracketExtender*>(kw->Extender())->SetExtra(NewNode<TSQLOperator>(&ctx, "!"));

  auto copy = kw->CloneAs<TastTokenKeyword>(&other);
  ASSERT_NE(copy->Extender(), nullptr);  // kept until the other context signals a change
  EXPECT_NE(copy->Extender(), kw->Extender());
  auto* extraCopy = static_cast<TBracketExtender*>(copy->Extender())->Extra();
  ASSERT_NE(extraCopy, nullptr);
  EXPECT_NE(extraCopy, static_cast<TBracketExtender*>(kw->Extender())->Extra());
  EXPECT_EQ(extraCopy->SQLContext(), &other);
  TSQLBuilderFast b;
  kw.reset();
  EXPECT_EQ(tt::Sql(copy.get(), b), "<From!>");
  other.DialectChanged();
  EXPECT_EQ(copy->Extender(), nullptr);
  EXPECT_EQ(tt::Sql(copy.get(), b), "From");
}

// An extender the dialect makes on demand: a node gets it only where it is asked for; one
// that holds a part stays through a change of the dialect and in a copy, and goes with a
// dialect that gives none, as any extender.
TEST(AstNode, ExtenderOnDemandIsMadeWhereAsked) {
  TTestDialect onDemand, plain;
  onDemand.RegisterExtender(&TastToken::StaticClass(), &TBracketExtender::StaticClass());
  onDemand.MakeExtenderOnDemand(&TBracketExtender::StaticClass());
  TastStandaloneContext ctx(&onDemand);
  auto kw = NewNode<TastTokenKeyword>(&ctx, "Select");
  auto asked = NewNode<TastTokenKeyword>(&ctx, "From");
  EXPECT_EQ(kw->Extender(), nullptr);
  auto* ext = dynamic_cast<TBracketExtender*>(asked->EnsureExtender());
  ASSERT_NE(ext, nullptr);
  ext->SetExtra(NewNode<TSQLOperator>(&ctx, "!"));
  EXPECT_EQ(asked->EnsureExtender(), ext);
  TSQLBuilderFast b;
  EXPECT_EQ(tt::Sql(kw.get(), b), "Select");
  EXPECT_EQ(tt::Sql(asked.get(), b), "<From!>");

  ctx.DialectChanged();
  EXPECT_EQ(kw->Extender(), nullptr);
  EXPECT_EQ(asked->Extender(), ext);
  auto copy = asked->CloneAs<TastTokenKeyword>();
  EXPECT_EQ(tt::Sql(copy.get(), b), "<From!>");
  EXPECT_EQ(kw->CloneAs<TastTokenKeyword>()->Extender(), nullptr);

  ctx.SetSyntaxProvider(&plain);
  EXPECT_EQ(asked->Extender(), nullptr);
  EXPECT_EQ(asked->EnsureExtender(), nullptr);
  EXPECT_EQ(tt::Sql(asked.get(), b), "From");
  ctx.SetSyntaxProvider(&onDemand);
  EXPECT_EQ(asked->Extender(), nullptr);
  EXPECT_EQ(tt::Sql(asked.get(), b), "From");
}

TEST(AstNode, AssignFreesFieldsTheSourceLacks) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto between = NewNode<TSQLExpressionBetween>(&ctx);
  between->SetExpression(tt::Col(&ctx, "a"));
  between->SetLowerBound(tt::Num(&ctx, "1"));
  between->SetUpperBound(tt::Num(&ctx, "2"));
  auto notNode = tt::Not(&ctx, tt::Col(&ctx, "b"));
  // The fields' registering classes: the extender's is the node base's, the bounds' the
  // class's own; the operand's is shared with NOT.
  ASSERT_EQ(between->FieldCount(), 4);
  EXPECT_EQ(between->FieldDeclaringClass(0), &TastNode::StaticClass());
  EXPECT_EQ(between->FieldDeclaringClass(1), &TSQLExpressionExpressionItem::StaticClass());
  EXPECT_EQ(notNode->FieldDeclaringClass(1), &TSQLExpressionExpressionItem::StaticClass());
  EXPECT_EQ(between->FieldDeclaringClass(2), &TSQLExpressionBetween::StaticClass());
  EXPECT_EQ(between->FieldDeclaringClass(3), &TSQLExpressionBetween::StaticClass());
  between->Assign(notNode.get());  // shares TSQLExpressionExpressionItem.Expression only
  EXPECT_EQ(between->LowerBound(), nullptr);
  EXPECT_EQ(between->UpperBound(), nullptr);
  TSQLBuilderFast b;
  EXPECT_EQ(tt::Sql(between->Expression(), b), "b");
  EXPECT_THROW(between->Assign(nullptr), EConvertError);

  // A null child clones as null.
  auto empty = NewNode<TSQLExpressionBrackets>(&ctx);
  EXPECT_EQ(empty->Clone()->FieldNode(1), nullptr);
}

TEST(AstNode, AssignFromOwnSubtreeOrAncestor) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  TSQLBuilderFast b;
  // A node takes the contents of its own child: (a = 1) becomes a = 1.
  auto br = tt::Br(&ctx, tt::Cmp(&ctx, "a", "=", "1"));
  auto* inner = static_cast<TSQLExpressionBrackets*>(br.get())->Expression();
  auto bin = tt::Cmp(&ctx, "x", "<", "2");
  bin->Assign(static_cast<TSQLExpressionOperatorBinary*>(bin.get())->RightOperand());
  EXPECT_EQ(tt::Sql(bin.get(), b), "");  // a constant assigned into a binary node shares no field
  auto list = tt::And(&ctx, tt::L(tt::Col(&ctx, "p"), tt::Col(&ctx, "q")));
  auto* chain = static_cast<TSQLExpressionAnd*>(list.get());
  chain->Assign(chain->GetItem(0));
  EXPECT_EQ(tt::Sql(list.get(), b), "p And q");  // items are replaced only from another list
  br->Assign(inner);
  EXPECT_EQ(tt::Sql(br.get(), b), "(a)");  // the shared field, Expression, holds the left operand

  // A child takes the contents of its ancestor.
  auto outer = tt::Not(&ctx, tt::Not(&ctx, tt::Col(&ctx, "c")));
  auto* innerNot = static_cast<TSQLExpressionNot*>(outer.get())->Expression();
  innerNot->Assign(outer.get());
  EXPECT_EQ(tt::Sql(outer.get(), b), "Not Not Not c");
}

TEST(AstNode, ListsAndSeparators) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto list = NewNode<TastNodeWithList>(&ctx);
  auto sep = NewNode<TastNodeWithList>(&ctx);
  sep->AddSymbol(",");
  sep->AddSpace(2);
  list->AddIdentifier("a");
  TSQLBuilderFast b;
  b.BeginBuild();
  list->BuildSeparatedSQL(b, b.MainQueryFormat(), sep.get());
  EXPECT_EQ(b.Text(), "a");
  list->AddKeyword("Not", true);
  list->InsertIdentifier(0, "z", true);
  EXPECT_EQ(list->GetCount(), 5);  // space z a space Not
  b.BeginBuild();
  list->BuildSeparatedSQL(b, b.MainQueryFormat(), nullptr);
  EXPECT_EQ(b.Text(), " za Not");
  EXPECT_THROW(list->GetItem(5), Exception);
  EXPECT_THROW(list->Insert(7, nullptr), Exception);
  auto taken = list->ExtractAt(1);
  EXPECT_EQ(static_cast<TastToken*>(taken.get())->Text(), "z");
  EXPECT_EQ(list->GetCount(), 4);
}

TEST(AstNode, CollectionItemClass) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  TastNodeWithCollection coll(&ctx, &TastTokenIdentifier::StaticClass());
  coll.AfterConstruction();
  coll.AddIdentifier("Sch");
  coll.AddIdentifier("\"Other\"");
  TastNode* first = coll.GetItem(0);
  coll.SetItemClass(&TastTokenIdentifier::StaticClass());
  EXPECT_EQ(coll.GetItem(0), first);  // same class: nothing changes
  EXPECT_TRUE(coll.ContainsIdentifierText("SCH"));
  EXPECT_FALSE(coll.ContainsIdentifierText("other"));
  EXPECT_TRUE(coll.ContainsIdentifierText("\"Other\""));

  coll.SetItemClass(&TastToken::StaticClass());
  EXPECT_NE(coll.GetItem(0), first);
  EXPECT_EQ(coll.GetItem(0)->ClassType(), &TastToken::StaticClass());
  EXPECT_EQ(static_cast<TastToken*>(coll.GetItem(1))->Text(), "Other");
}

class TRecordingVisitor : public TastNodeVisitor {
 public:
  std::vector<std::string> Log;

 protected:
  std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase* n, TastNodeBase*, TastVisitParam*) override {
    Log.push_back(std::string("+") + n->ClassName());
    if (n->Is<TastTokenNumber>()) throw Exception("stop");
    return nullptr;
  }
  void LeaveNode(TastNodeBase* n, TastVisitParam*, TastNodeBase*, TastVisitParam*) override {
    Log.push_back(std::string("-") + n->ClassName());
  }
};

TEST(AstNode, WalksVisitChildrenInOrder) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  auto e = tt::Bin(&ctx, tt::Col(&ctx, "a"), "=", tt::Num(&ctx, "1"));
  TastNodeList all;
  GetChildrenRecursive(e.get(), all);
  ASSERT_EQ(all.size(), 6u);  // column expr, operator, constant; then the name, its part, the number
  EXPECT_EQ(all[0]->ClassType(), &TSQLExpressionColumn::StaticClass());
  EXPECT_EQ(all[2]->ClassType(), &TSQLExpressionConstant::StaticClass());
  EXPECT_EQ(all[3]->ClassType(), &TSQLObjectColumn::StaticClass());

  TRecordingVisitor v;
  EXPECT_THROW(v.Visit(e.get(), nullptr), Exception);
  // Every node whose entry succeeded is left, also while the error passes.
  int enters = 0, leaves = 0;
  for (auto& s : v.Log) (s[0] == '+' ? enters : leaves)++;
  EXPECT_EQ(enters, leaves + 1);
  EXPECT_EQ(v.Log.back(), "-TSQLExpressionOperatorBinary");
}

TEST(AstNode, FreedNodesLeaveTheContext) {
  TTestDialect d;
  TastStandaloneContext ctx(&d);
  {
    auto e = tt::And(&ctx, tt::L(tt::Cmp(&ctx, "a", "=", "1"), tt::Cmp(&ctx, "b", "<", "2")));
    EXPECT_GT(ctx.NodeSubscriberCount(), 10);
  }
  EXPECT_EQ(ctx.NodeSubscriberCount(), 0);
}

// Many nodes leave (their context packs its list as they go): a change of the dialect still
// reaches every node left and every node made after; a node that outlives its context is
// freed without reaching it.
TEST(AstNode, DialectChangeReachesTheNodesLeftAfterManyLeft) {
  TTestDialect plain, bracketing;
  bracketing.RegisterExtender(&TastToken::StaticClass(), &TBracketExtender::StaticClass());
  std::unique_ptr<TastTokenKeyword> outlives;
  {
    TastStandaloneContext ctx(&plain);
    std::vector<std::unique_ptr<TastTokenKeyword>> kept, freed;
    for (int i = 0; i < 20000; ++i)
      (i % 10 == 3 ? kept : freed).push_back(NewNode<TastTokenKeyword>(&ctx, "k" + std::to_string(i)));
    EXPECT_EQ(ctx.NodeSubscriberCount(), 20000);
    freed.clear();
    EXPECT_EQ(ctx.NodeSubscriberCount(), 2000);
    auto late = NewNode<TastTokenKeyword>(&ctx, "late");
    ctx.SetSyntaxProvider(&bracketing);
    TSQLBuilderFast b;
    for (const auto& k : kept) ASSERT_NE(k->Extender(), nullptr) << k->Text();
    EXPECT_EQ(tt::Sql(late.get(), b), "<late>");
    kept.erase(kept.begin() + 1, kept.end());
    ctx.SetSyntaxProvider(&plain);
    EXPECT_EQ(kept[0]->Extender(), nullptr);
    EXPECT_EQ(late->Extender(), nullptr);
    EXPECT_EQ(ctx.NodeSubscriberCount(), 2);
    outlives = std::move(kept[0]);
  }
  outlives.reset();
}

// A node that notes its text when it hears of a change of the dialect, and then does what its
// test asks of it (free another node, make one).
class TChangeNoter : public TastToken {
  TAST_CLASS_DECL(TChangeNoter)
 public:
  explicit TChangeNoter(TastContext* ctx) : TastToken(ctx) {}
  std::vector<std::string>* Log = nullptr;
  std::function<void()> OnChange;
  void SyntaxProviderChanged(TzqUpdatablePersistent* sender) override {
    TastToken::SyntaxProviderChanged(sender);
    if (Log) Log->push_back(std::string(Text()));
    if (OnChange) OnChange();
  }
};
TAST_CLASS_IMPL(TChangeNoter, TastToken)

// The nodes hear of a change in the order they were made, also after many nodes before them
// left; a node freed by another's change before its turn is passed over, and a node made
// during the change hears of it too.
TEST(AstNode, DialectChangeReachesNodesInTheOrderMade) {
  TTestDialect plain, other;
  TastStandaloneContext ctx(&plain);
  std::vector<std::string> log;
  std::vector<std::unique_ptr<TChangeNoter>> nodes;
  std::vector<std::unique_ptr<TastTokenKeyword>> padding;
  auto make = [&](const std::string& text) {
    auto n = NewNode<TChangeNoter>(&ctx);
    n->SetText(text);
    n->Log = &log;
    return n;
  };
  for (int i = 0; i < 5000; ++i) {
    padding.push_back(NewNode<TastTokenKeyword>(&ctx, "p"));
    if (i % 1000 == 0) nodes.push_back(make("n" + std::to_string(i / 1000)));
  }
  padding.clear();
  // The list grows past its empty slots: the context packs it, and the order stays.
  for (int i = 0; i < 4000; ++i) padding.push_back(NewNode<TastTokenKeyword>(&ctx, "q"));
  padding.clear();
  std::unique_ptr<TChangeNoter> late;
  nodes[1]->OnChange = [&] { nodes[3].reset(); };
  nodes[2]->OnChange = [&] {
    if (!late) late = make("late");
  };
  ctx.SetSyntaxProvider(&other);
  EXPECT_EQ(log, (std::vector<std::string>{"n0", "n1", "n2", "n4", "late"}));
  EXPECT_EQ(ctx.NodeSubscriberCount(), 5);
  log.clear();
  nodes[1]->OnChange = nullptr;
  nodes[2]->OnChange = nullptr;
  ctx.SetSyntaxProvider(&plain);
  EXPECT_EQ(log, (std::vector<std::string>{"n0", "n1", "n2", "n4", "late"}));
}

// Node classes of this file's own, whose first nodes are made here: one with many registered
// fields, one derived from it that registers another, and an extender with fields.
constexpr int kWideFields = 12;
class TWideNode : public TastNode {
  TAST_CLASS_DECL(TWideNode)
  TAST_CHILD(TastNode, First)
 public:
  explicit TWideNode(TastContext* ctx) : TastNode(ctx) {
    FFirstIdx = AddField(&StaticClass());
    for (int i = 1; i < kWideFields; ++i) AddField(&StaticClass());
  }
  // Field i of the class's own (1 is First).
  void Put(int i, std::unique_ptr<TastNode> node) { SetChild(i, std::move(node)); }
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override {
    for (int i = 1; i < FieldCount(); ++i) BuildChildSQL(FieldNode(i), b, f, true);
  }
};
TAST_CLASS_IMPL(TWideNode, TastNode)

class TWiderNode : public TWideNode {
  TAST_CLASS_DECL(TWiderNode)
  TAST_CHILD(TastNode, Last)
 public:
  explicit TWiderNode(TastContext* ctx) : TWideNode(ctx) { FLastIdx = AddField(&StaticClass()); }
};
TAST_CLASS_IMPL(TWiderNode, TWideNode)

class TFieldsExtender : public TastExtender {
  TAST_CLASS_DECL(TFieldsExtender)
  TAST_CHILD(TastNode, Before)
  TAST_CHILD(TastNode, After)
 public:
  explicit TFieldsExtender(TastContext* ctx) : TastExtender(ctx) {
    FBeforeIdx = AddField(&StaticClass());
    FAfterIdx = AddField(&StaticClass());
  }
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override {
    if (Before()) Before()->BuildSQL(b, f);
    b.RequestSpace(3);
    node->DoBuildSQL(b, f);
    if (After()) After()->BuildSQL(b, f);
  }
};
TAST_CLASS_IMPL(TFieldsExtender, TastExtender)

// Fills every field of the node and of its extender with a name: "b f1 ... f12 [f13] a".
void FillWide(TWideNode& node, TastContext* ctx) {
  for (int i = 1; i < node.FieldCount(); ++i)
    node.Put(i, NewNode<TastTokenIdentifier>(ctx, "f" + std::to_string(i), false));
  auto* ext = static_cast<TFieldsExtender*>(node.Extender());
  ext->SetBefore(NewNode<TastTokenIdentifier>(ctx, "b", false));
  ext->SetAfter(NewNode<TastTokenIdentifier>(ctx, "a", false));
}

// What FillWide's node prints: "b f1 ... f12 a", with f13 for a TWiderNode.
std::string WideText(bool wider) {
  std::string text = "b";
  for (int i = 1; i <= kWideFields + (wider ? 1 : 0); ++i) text += " f" + std::to_string(i);
  return text + " a";
}

// However a node is made (its class's first node, whose fields outgrow its block; a later one,
// whose block holds them; by its class record, as a copy is; by a plain new; on the stack),
// its fields and its extender's are the same ones, copy and free alike, and every node leaves.
TEST(AstNode, FieldsHoldHoweverTheNodeIsMade) {
  TTestDialect d;
  d.RegisterExtender(&TWideNode::StaticClass(), &TFieldsExtender::StaticClass());
  TastStandaloneContext ctx(&d);
  const std::string wide = WideText(false), wider = WideText(true);
  struct Maker {
    const char* name;
    std::function<std::unique_ptr<TWideNode>()> make;
    const std::string& text;
  };
  const Maker makers[] = {
      {"new_node", [&] { return NewNode<TWideNode>(&ctx); }, wide},
      {"derived_registers_more", [&] { return std::unique_ptr<TWideNode>(NewNode<TWiderNode>(&ctx)); }, wider},
      {"class_record",
       [&] {
         auto n = std::unique_ptr<TWideNode>(static_cast<TWideNode*>(TWideNode::StaticClass().Factory(&ctx)));
         n->AfterConstruction();
         return n;
       },
       wide},
      {"plain_new",
       [&] {
         auto n = std::make_unique<TWideNode>(&ctx);
         n->AfterConstruction();
         return n;
       },
       wide},
      {"derived_plain_new",
       [&] {
         auto n = std::unique_ptr<TWideNode>(new TWiderNode(&ctx));
         n->AfterConstruction();
         return n;
       },
       wider},
  };
  TSQLBuilderFast b;
  for (int round = 0; round < 2; ++round) {  // the first round makes each class's first node
    for (const Maker& m : makers) {
      SCOPED_TRACE(std::string(m.name) + " round " + std::to_string(round));
      auto node = m.make();
      const int count = node->FieldCount();
      ASSERT_EQ(count, node->Is<TWiderNode>() ? kWideFields + 2 : kWideFields + 1);
      EXPECT_EQ(node->FieldDeclaringClass(0), &TastNode::StaticClass());
      EXPECT_EQ(node->FieldDeclaringClass(kWideFields), &TWideNode::StaticClass());
      if (count > kWideFields + 1) {
        EXPECT_EQ(node->FieldDeclaringClass(kWideFields + 1), &TWiderNode::StaticClass());
      }
      FillWide(*node, &ctx);
      EXPECT_EQ(node->First(), node->FieldNode(1));
      if (auto* derived = dynamic_cast<TWiderNode*>(node.get())) {
        EXPECT_EQ(derived->Last(), node->FieldNode(count - 1));
      }
      EXPECT_EQ(tt::Sql(node.get(), b), m.text);
      // Extras made after the fields were set (a node's, its extender's) keep the fields.
      int marker = 0;
      node->SetModelDatasource(&marker);
      node->ResetStats();
      node->Extender()->SetModelDatasource(&marker);
      EXPECT_EQ(node->ModelDatasource(), &marker);
      ASSERT_NE(node->UsedObjects(), nullptr);
      EXPECT_EQ(node->First(), node->FieldNode(1));
      EXPECT_EQ(tt::Sql(node.get(), b), m.text);

      auto copy = node->CloneAs<TWideNode>();
      EXPECT_EQ(copy->ModelDatasource(), &marker);
      ASSERT_EQ(copy->FieldCount(), count);
      for (int i = 0; i < count; ++i) EXPECT_NE(copy->FieldNode(i), node->FieldNode(i)) << i;
      auto* ext = static_cast<TFieldsExtender*>(copy->Extender());
      EXPECT_NE(ext->Before(), static_cast<TFieldsExtender*>(node->Extender())->Before());
      node.reset();
      EXPECT_EQ(tt::Sql(copy.get(), b), m.text);
      // A copy into a node of the stack, whose fields are never in a block of its own.
      TWideNode local(&ctx);
      local.Assign(copy.get());
      EXPECT_EQ(local.ModelDatasource(), &marker);
      EXPECT_EQ(local.First()->SQLContext(), &ctx);
      ASSERT_NE(local.FieldNode(kWideFields), nullptr);
      EXPECT_EQ(static_cast<TastTokenIdentifier*>(local.FieldNode(kWideFields))->Text(),
                "f" + std::to_string(kWideFields));
    }
    EXPECT_EQ(ctx.NodeCount(), 0);
  }
}

// Nodes freed on another thread go into that thread's cache (or back, once it ended), whose
// blocks then make that thread's nodes; the first thread's nodes are made as before.
TEST(AstNode, NodesFreedOnAnotherThread) {
  TTestDialect d;
  d.RegisterExtender(&TWideNode::StaticClass(), &TFieldsExtender::StaticClass());
  TastStandaloneContext ctx(&d);
  TSQLBuilderFast b;
  std::vector<std::unique_ptr<TWideNode>> nodes;
  for (int i = 0; i < 50; ++i) {
    nodes.push_back(i % 2 ? NewNode<TWideNode>(&ctx) : std::unique_ptr<TWideNode>(NewNode<TWiderNode>(&ctx)));
    FillWide(*nodes.back(), &ctx);
    if (i % 3 == 0) nodes.back()->ResetStats();  // with extras
  }
  std::string madeThere;
  std::thread other([&] {
    nodes.clear();
    TastStandaloneContext own(&d);
    auto n = NewNode<TWiderNode>(&own);
    FillWide(*n, &own);
    TSQLBuilderFast ob;
    madeThere = tt::Sql(n.get(), ob);
  });
  other.join();
  EXPECT_EQ(ctx.NodeCount(), 0);
  EXPECT_EQ(madeThere, WideText(true));
  auto again = NewNode<TWiderNode>(&ctx);
  FillWide(*again, &ctx);
  EXPECT_EQ(tt::Sql(again.get(), b), madeThere);
}

// A constructor that registers a field at another index than the class's other nodes did
// stops the program rather than let the field's accessors read another field.
class TShiftingBase : public TastNode {
  TAST_CLASS_DECL(TShiftingBase)
 public:
  TShiftingBase(TastContext* ctx, bool extra) : TastNode(ctx) {
    if (extra) AddField(&StaticClass());
  }
};
TAST_CLASS_IMPL_ABSTRACT(TShiftingBase, TastNode)
class TShifted : public TShiftingBase {
  TAST_CLASS_DECL(TShifted)
  TAST_CHILD(TastNode, Part)
 public:
  TShifted(TastContext* ctx, bool extra) : TShiftingBase(ctx, extra) { FPartIdx = AddField(&StaticClass()); }
};
TAST_CLASS_IMPL_ABSTRACT(TShifted, TShiftingBase)

TEST(AstNodeDeathTest, FieldAtAnotherIndexStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TShifted a(nullptr, false);
        TShifted b(nullptr, true);
      },
      "class TShifted registers a child field at index 2, other nodes at 1");
}

}  // namespace
