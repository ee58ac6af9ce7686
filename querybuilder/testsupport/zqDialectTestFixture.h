#pragma once
// The parse context of a dialect's tests: a context with the dialect's own provider, a
// statement parsed, a tree printed with the context's SQL builder, the blocks of a
// statement, the message a refused text gives. TzqDialectTestContext is a member or a base
// of a test's own helper; TzqDialectParseTest is the same as a gtest fixture;
// TzqDialectCatalogueContext adds a metadata provider and container for catalogue tests. One
// test, one thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"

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
