#pragma once
// The parse context of a dialect's tests: a context with the dialect's own provider, a
// statement parsed, a tree printed with the context's SQL builder, the blocks of a
// statement, the message a refused text gives, and the runners of a dialect's tables of
// cases (printed statements, refused statements, the print-parse round trip, criteria
// cells). TzqDialectTestContext is a member or a base of a test's own helper;
// TzqDialectParseTest is the same as a gtest fixture; TzqDialectCatalogueContext adds a
// metadata provider and container for catalogue tests. One test, one thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseParser.h"
#include "zqBaseSQLContext.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqWayPoints.h"

// The dialects' tests build every tree as a large text's is built, giving back what the tree
// building has read as it goes (TzqBaseParser::ReleaseReadsFrom): a rule that reads a
// production instance twice then fails them, as it would fail on a large text.
inline const bool kZqTestsReleaseReads = (TzqBaseParser::ReleaseReadsFrom = 0, true);

template <class TProvider, class TContext = TzqBaseSQLContext>
struct TzqDialectTestContext {
  TProvider Provider;
  TContext Ctx;

  TzqDialectTestContext() { Ctx.SetSyntaxProvider(&Provider); }
  // setup(Provider) runs before the context takes the provider (a server version, say).
  template <class F>
  explicit TzqDialectTestContext(F setup) {
    setup(Provider);
    Ctx.SetSyntaxProvider(&Provider);
  }
  ~TzqDialectTestContext() { Ctx.SetSyntaxProvider(nullptr); }
  TzqDialectTestContext(const TzqDialectTestContext&) = delete;
  TzqDialectTestContext& operator=(const TzqDialectTestContext&) = delete;

  std::string Print(TastNode* n) { return TastNode::BuildSQLText(n, Ctx.SQLBuilder()); }
  // A statement that must parse.
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) {
    auto st = Ctx.ParseSelectStatement(text);
    EXPECT_TRUE(st) << text;
    return st;
  }
  // The i-th member of a statement or subquery, when it is a SELECT block.
  static TSQLSubQuerySelectExpression* Block(TSQLSubQueryExpressions& st, int i = 0) {
    return dynamic_cast<TSQLSubQuerySelectExpression*>(st.GetMember(i));
  }
  // The message of the error text gives as a statement, or parsed when it parses.
  std::string StatementError(const std::string& text, const std::string& parsed = "") {
    try {
      Ctx.ParseSelectStatement(text);
    } catch (const EzqSQLError& e) {
      return e.what();
    }
    return parsed;
  }

  // The runners of a dialect's tables. A row of statements has Text and Printed, a row of
  // refused statements Text and Message, a criteria cell Text and Class.

  // Every statement parses and prints as the one-line builder writes it.
  template <class TRows>
  void ExpectPrints(const TRows& rows) {
    for (const auto& s : rows) {
      SCOPED_TRACE(s.Text);
      EXPECT_EQ(Print(Parse(s.Text).get()), s.Printed);
    }
  }
  // Every refused statement gives its exact message.
  template <class TRows>
  void ExpectRefused(const TRows& rows) {
    for (const auto& r : rows) EXPECT_EQ(StatementError(r.Text, "(read without an error)"), r.Message) << r.Text;
  }
  // Every statement printed, parsed again and printed again: the texts and the trees'
  // meanings agree (the printer may add brackets that the first tree had as precedence).
  template <class TRows>
  void ExpectRoundTrips(const TRows& rows) {
    for (const auto& s : rows) {
      SCOPED_TRACE(s.Text);
      auto first = Parse(s.Text);
      const std::string printed = Print(first.get());
      std::unique_ptr<TSQLSelectStatement> second;
      try {
        second = Ctx.ParseSelectStatement(printed);
      } catch (const EzqSQLError& e) {
        ADD_FAILURE() << printed << ": " << e.what();
        continue;
      }
      ASSERT_TRUE(second) << printed;
      EXPECT_EQ(Print(second.get()), printed);
      EXPECT_EQ(tt::Meaning(second.get()), tt::Meaning(first.get())) << printed;
    }
  }
  // Trees built in code (tt::PrecedenceCases) print with the brackets and blanks their
  // meaning needs: each print that the dialect reads (skip(printed) false) reads back as a
  // condition of the same meaning.
  template <class F>
  void ExpectPrecedenceRoundTrips(F skip) {
    for (auto& c : tt::PrecedenceCases(&Ctx)) {
      const std::string printed = Print(c.tree.get());
      if (!c.parses || skip(printed)) continue;
      SCOPED_TRACE(c.name);
      auto again = Ctx.ParseCondition(printed);
      ASSERT_TRUE(again) << printed;
      EXPECT_EQ(tt::Meaning(again.get()), tt::Meaning(c.tree.get())) << printed;
    }
  }
  // Criteria cells without a left operand: each reads, as a cell, as a node of its class
  // with no left operand, and is no full condition.
  template <class TRows>
  void ExpectConditionCells(const TRows& cells) {
    for (const auto& cell : cells) {
      auto n = Ctx.ParseCondition(cell.Text, false);
      ASSERT_TRUE(n) << cell.Text;
      EXPECT_STREQ(n->ClassName(), cell.Class) << cell.Text;
      EXPECT_EQ(static_cast<TSQLExpressionExpressionItem*>(n.get())->Expression(), nullptr) << cell.Text;
      EXPECT_EQ(Ctx.ParseCondition(cell.Text, true), nullptr) << cell.Text;
    }
  }
  // A statement nested deeper than the parser goes is refused, naming the limit.
  void ExpectNestedTooDeeply(const std::string& text) {
    const std::string e = StatementError(text, "(read without an error)");
    EXPECT_EQ(e.rfind("Invalid SELECT statement.\r\n Text nested too deeply", 0), 0u)
        << text.substr(0, 20) << ": " << e.substr(0, 200);
  }
  // The parses of parse() (read and refused alike) give back every way point they took.
  template <class F>
  void ExpectWayPointsReturned(F parse) {
    const int64_t points = TzqQBWayPointsCache::LiveCount(), lists = TzqQBWayPointListsCache::LiveCount();
    parse();
    EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), points);
    EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), lists);
  }
};

template <class TProvider, class TContext = TzqBaseSQLContext>
class TzqDialectParseTest : public ::testing::Test, public TzqDialectTestContext<TProvider, TContext> {};

// A dialect's context with a metadata provider (m, which may be null) and a container of
// its own in the context, as the catalogue tests need them.
template <class TProvider>
struct TzqDialectCatalogueContext : TzqDialectTestContext<TProvider, TzqSQLContext> {
  std::unique_ptr<TzqMetadataContainer> Container;

  explicit TzqDialectCatalogueContext(TzqBaseMetadataProvider* m = nullptr) { Attach(m); }
  template <class F>
  TzqDialectCatalogueContext(TzqBaseMetadataProvider* m, F setup)
      : TzqDialectTestContext<TProvider, TzqSQLContext>(setup) {
    Attach(m);
  }
  ~TzqDialectCatalogueContext() {
    this->Ctx.SetMetadataContainer(nullptr);
    Container.reset();
    this->Ctx.SetMetadataProvider(nullptr);
  }

 private:
  void Attach(TzqBaseMetadataProvider* m) {
    this->Ctx.SetMetadataProvider(m);
    Container = std::make_unique<TzqMetadataContainer>(nullptr, &this->Ctx);
    this->Ctx.SetMetadataContainer(Container.get());
  }
};
