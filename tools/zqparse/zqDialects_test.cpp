// Every dialect built, over what the shared scanner, tree building and printing promise:
// parsing, printing and copying the same statements round after round stays flat (after the
// first rounds the parser's pools make no more way points or lists, every one taken is given
// back, and the heap in use stays where it was); empty names are refused; names and calls
// print so that they read back; each provider's extender answers are its own.
#include "zqDialects.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTClass.h"
#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"
#include "zqWayPoints.h"

namespace {
// Shapes of the SQL-92 family (joins, sub-queries, lists, nested brackets, CASE, CAST, set
// operations) and texts that fail part-way; in a dialect that reads some of them otherwise
// they fail, which takes and gives back way points too.
std::vector<std::string> Statements() {
  std::vector<std::string> v = {
      "SELECT a.id, b.name FROM orders a INNER JOIN customers b ON a.customer_id = b.id "
      "LEFT OUTER JOIN invoices c ON c.order_id = a.id WHERE a.status = 'open' AND c.total > 10 ORDER BY a.id DESC",
      "SELECT p.name FROM products p WHERE p.price > (SELECT avg(q.price) FROM products q WHERE q.category = "
      "p.category) AND EXISTS (SELECT 1 FROM stock s WHERE s.product_id = p.id)",
      "SELECT region, count(*) AS n, sum(total) FROM invoices GROUP BY region HAVING count(*) > 5 ORDER BY 2",
      "SELECT CASE WHEN qty > 10 THEN 'many' ELSE 'none' END AS lvl, CAST(price AS DECIMAL(10, 2)) FROM stock",
      "SELECT id FROM orders WHERE status = 'new' UNION ALL SELECT id FROM invoices WHERE total < 0",
      "SELECT \"Order Id\", count(DISTINCT a, b), max(a, b + 1), ~ 5 FROM t WHERE x IN (1, 2, 3) AND y LIKE 'a%'",
      "SELECT f(f(f(f(f(f(f(f(a)))))))) FROM t WHERE ((((((a = 1))))))",
      "SELECT a FROM t WHERE",
      "SELECT a, (((((((((SELECT a, (((((((((SELECT a",
      "SELECT a FROM \"\"",
      "SELECT a '' FROM t",
      "SELECT 'unterminated FROM t",
  };
  std::string in = "SELECT * FROM c WHERE id IN (";
  for (int i = 0; i < 300; ++i) in += (i ? ", " : "") + std::to_string(1000 + i);
  v.push_back(in + ")");
  std::string chain = "SELECT a";
  for (int i = 0; i < 2000; ++i) chain += " + a";
  v.push_back(chain + " FROM t");
  return v;
}

void Round(TzqBaseSQLContext& ctx, const std::vector<std::string>& statements) {
  TSQLBuilderFast fast;
  TSQLBuilder full;
  for (const std::string& s : statements) {
    for (int entry = 0; entry < 3; ++entry) {
      try {
        std::unique_ptr<TastNode> tree;
        if (entry == 0)
          tree = ctx.ParseSelectStatement(s);
        else if (entry == 1)
          tree = ctx.ParseCondition(s.substr(7), false, false);
        else
          tree = ctx.ParseExpression(s.substr(7));
        if (!tree) continue;
        TastNode::BuildSQLText(tree.get(), fast);
        TastNode::BuildSQLText(tree.get(), full);
        tree->Clone();
      } catch (const Exception&) {
        // Refused inputs are part of the mix; only a crash or a sanitizer report fails here.
      }
    }
  }
}
}  // namespace

TEST(Dialects, RepeatedParsingAndPrintingStaysFlat) {
  const std::vector<std::string> statements = Statements();
  for (const TzqDialect& d : zqDialects()) {
    SCOPED_TRACE(d.Name);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    const int64_t points = TzqQBWayPointsCache::LiveCount(), lists = TzqQBWayPointListsCache::LiveCount();
    // The parser keeps buffers between parses whose capacities settle over the first rounds
    // (up to ten, by the dialect), and the pools shared by all dialects may still take a step
    // after a few flat rounds: the heap must level off, six rounds in a row leaving it as it
    // was, within 60 rounds; a leak never does.
    size_t before = 0;
    for (int i = 0, level = 0; i < 60 && level < 6; ++i) {
      Round(ctx, statements);
      const size_t now = mallinfo2().uordblks;
      level = now == before ? level + 1 : 0;
      before = now;
    }
    const size_t madePoints = TzqQBWayPointsCache::MadeCount(), madeLists = TzqQBWayPointListsCache::MadeCount();
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 10; ++i) Round(ctx, statements);
    EXPECT_EQ(TzqQBWayPointsCache::LiveCount(), points);
    EXPECT_EQ(TzqQBWayPointListsCache::LiveCount(), lists);
    EXPECT_EQ(TzqQBWayPointsCache::MadeCount(), madePoints);
    EXPECT_EQ(TzqQBWayPointListsCache::MadeCount(), madeLists);
    // A leak of a few bytes per statement shows as kilobytes over ten rounds.
    const long grown = static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heap);
    EXPECT_LT(grown, 2048) << "heap in use grew by " << grown << " bytes over ten rounds";
    ctx.SetSyntaxProvider(nullptr);
  }
}

// In every dialect: a delimited name with nothing between its quotes names nothing and is
// refused at its token; a name whose text looks like a name delimited in some quote style
// prints so that it reads back as that same text.
TEST(Dialects, EmptyNamesAreRefusedAndQuotedLookingNamesReadBack) {
  for (const TzqDialect& d : zqDialects()) {
    SCOPED_TRACE(d.Name);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    const std::string empty = provider->GetQuoteBegin() + provider->GetQuoteEnd();
    const struct {
      std::string Text, Token;
      int Column;
    } refused[] = {{"SELECT a FROM " + empty, empty, 15}, {"SELECT a,\n " + empty + " FROM t", empty, 2}};
    for (const auto& r : refused) {
      try {
        ctx.ParseSelectStatement(r.Text);
        ADD_FAILURE() << r.Text << " parsed";
      } catch (const EzqSQLError& e) {
        EXPECT_EQ(e.TokenText, r.Token) << r.Text;
        EXPECT_EQ(e.Column, r.Column) << r.Text;
      }
    }
    TSQLBuilderFast fast;
    for (const char* text : {"\"a\"", "\"\"\"\"", "[a]", "`a`",
                             "a\xdf"
                             "b",
                             "[a\xdf"
                             "b]"}) {
      auto id = NewNode<TastTokenIdentifier>(&ctx, text, true);
      const std::string printed = TastNode::BuildSQLText(id.get(), fast);
      std::unique_ptr<TastTokenIdentifier> back = ctx.ParseIdentifier(printed);
      ASSERT_TRUE(back) << text << " printed as " << printed;
      EXPECT_EQ(back->Text(), text) << "printed as " << printed;
    }
    ctx.SetSyntaxProvider(nullptr);
  }
}

// Words the servers of today reserve or read as a value of their own (special registers,
// built-ins without brackets): a name of such a word prints in quotes, and reads back as the
// same name; other names print bare.
TEST(Dialects, ServerWordsPrintInQuotes) {
  const struct {
    const char* Dialect;
    std::vector<const char*> Quoted;
  } kCases[] = {
      {"postgresql",
       {"user", "current_role", "current_catalog", "session_user", "system_user", "localtime", "default", "lateral",
        "returning", "window", "variadic"}},
      {"mysql",
       {"current_date", "current_role", "localtime", "utc_timestamp", "over", "window", "lateral", "qualify",
        "row_number", "json_table"}},
      {"firebird",
       {"over", "current_role", "current_connection", "row_count", "localtime", "window", "lateral", "boolean",
        "int128", "decfloat"}},
      {"interbase", {"rows", "ties", "percent", "boolean", "current_user", "user"}},
      {"db2", {"current_date", "current_schema", "user", "session_user", "current_server", "current_timezone"}},
      {"oracle", {"sysdate", "systimestamp", "rownum", "level", "uid", "user", "dbtimezone", "localtimestamp"}},
      {"mssql", {"current_user", "session_user", "system_user", "pivot", "merge", "tablesample", "over", "within"}},
      {"access", {"date", "time", "text", "level", "value", "yes"}},
      {"sql92", {"current_role", "localtime", "current_catalog", "over", "lateral"}},
      {"universal", {"current_user", "user", "current_date", "current_timestamp"}},
  };
  TSQLBuilderFast fast;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Dialect);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = zqMakeDialect(c.Dialect);
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    const std::string qb = provider->GetQuoteBegin(), qe = provider->GetQuoteEnd();
    auto print = [&](const char* word) {
      auto id = NewNode<TastTokenIdentifier>(&ctx, word, false);
      return TastNode::BuildSQLText(id.get(), fast);
    };
    for (const char* word : c.Quoted) {
      const std::string printed = print(word);
      EXPECT_TRUE(SameText(printed, qb + word + qe)) << word << " printed as " << printed;
      std::unique_ptr<TastTokenIdentifier> back = ctx.ParseIdentifier(printed);
      ASSERT_TRUE(back) << printed;
      EXPECT_TRUE(SameText(back->Text(), word)) << printed;
    }
    for (const char* word : {"amount", "customer_name"}) {
      if (std::string(c.Dialect) == "access" && std::string(word).find('_') != std::string::npos) continue;
      EXPECT_EQ(print(word), word);
    }
    ctx.SetSyntaxProvider(nullptr);
  }
}

// An aggregate without an argument is COUNT(*): max() and count() with nothing in their
// brackets print as written, in every dialect that reads them.
TEST(Dialects, AggregateNamesWithEmptyBracketsStayCalls) {
  for (const TzqDialect& d : zqDialects()) {
    SCOPED_TRACE(d.Name);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    std::unique_ptr<TSQLSelectStatement> st;
    try {
      st = ctx.ParseSelectStatement("SELECT max(), count(), count(*) FROM t");
    } catch (const EzqSQLError&) {
      continue;  // the dialect's grammar has no empty argument lists
    }
    TSQLBuilderFast fast;
    const std::string printed = TastNode::BuildSQLText(st.get(), fast);
    EXPECT_EQ(Utf8Upper(printed), "SELECT MAX(), COUNT(), COUNT(*) FROM T") << printed;
    ctx.SetSyntaxProvider(nullptr);
  }
}

// Providers keep their extender answers per thread. A provider made after another was freed,
// often at the freed one's address, and providers of one dialect with extenders of their own
// each get the answers of their own registrations, never another provider's.
TEST(Dialects, ExtenderAnswersAreEachProvidersOwn) {
  const TastClassRef asked[] = {&TSQLSelectStatement::StaticClass(),
                                &TSQLSubSelectStatement::StaticClass(),
                                &TSQLSubQuerySelectExpression::StaticClass(),
                                &TSQLFromSource::StaticClass(),
                                &TSQLFromObject::StaticClass(),
                                &TSQLFromQuery::StaticClass(),
                                &TSQLFromBuiltInFunction::StaticClass(),
                                &TSQLFromClause::StaticClass(),
                                &TSQLGroupByList::StaticClass(),
                                &TSQLExpressionColumn::StaticClass(),
                                &TSQLExpressionCast::StaticClass(),
                                &TastTokenString::StaticClass(),
                                &TSQLExpressionBetween::StaticClass(),
                                &TSQLJoinKindInner::StaticClass()};
  // Classes no dialect extends, each given an extender by one of the two providers.
  const TastClassRef ownOfFirst = &TSQLExpressionBetween::StaticClass();
  const TastClassRef ownOfSecond = &TSQLJoinKindInner::StaticClass();
  const TastClassRef marker = &TSQLJoinKindCross::StaticClass();
  // Printing asks with ancestors; every answer is asked for both ways, the last time as
  // printing asks. The wrong answers, one a line.
  auto wrong = [&](const TzqBaseSyntaxProvider& p) {
    std::string out;
    for (bool ancestors : {true, false, true})
      for (TastClassRef c : asked)
        if (p.GetNodeExtenderClass(c, ancestors) != p.TastDialect::GetNodeExtenderClass(c, ancestors))
          out += std::string(c->Name) + (ancestors ? " with ancestors\n" : "\n");
    return out;
  };
  int reused = 0;
  for (const TzqDialect& first : zqDialects())
    for (const TzqDialect& second : zqDialects())
      for (bool ownExtenders : {false, true}) {
        SCOPED_TRACE(first.Name + " freed, then " + second.Name + (ownExtenders ? ", each with one of its own" : ""));
        const void* freed;
        {
          std::unique_ptr<TzqBaseSyntaxProvider> a = first.Make();
          if (ownExtenders) a->RegisterExtender(ownOfFirst, marker);
          EXPECT_EQ(wrong(*a), "");
          freed = a.get();
        }
        std::unique_ptr<TzqBaseSyntaxProvider> b = second.Make();
        reused += b.get() == freed;
        if (ownExtenders) b->RegisterExtender(ownOfSecond, marker);
        EXPECT_EQ(wrong(*b), "");
        // A live provider of the same dialect without them keeps its own answers too.
        std::unique_ptr<TzqBaseSyntaxProvider> plain = second.Make();
        EXPECT_EQ(wrong(*plain), "");
        EXPECT_EQ(wrong(*b), "");
      }
  RecordProperty("AddressesReused", reused);
}

// In every dialect: the nesting the servers take (200 brackets, 100 nested sub-queries in the
// select list and in IN) parses and prints back whole; text nested far deeper fails naming
// the limit, never the stack.
// A long chain takes many more way points than the pool keeps in reserve (several per term
// where an operand may also end before a sign); they go back to the system once the chain is
// recognised, before its tree is built, and a second parse, on blocks mapped anew, reads it the
// same.
TEST(Dialects, ALargeStatementsWayPointsGoBackAfterItsRecognition) {
  std::string chain = "SELECT a";
  for (int i = 0; i < 50000; ++i) chain += "+a";
  chain += " FROM t";
  const size_t reserve = TzqQBWayPointsCache::kReserveBlocks * TzqQBWayPointsCache::kBlockWayPoints;
  for (const TzqDialect& d : zqDialects()) {
    SCOPED_TRACE(d.Name);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    std::string printed[2];
    for (std::string& p : printed) {
      std::unique_ptr<TastNode> tree = ctx.ParseSelectStatement(chain);
      EXPECT_LE(TzqQBWayPointsCache::MadeCount(), reserve);
      p = TastNode::BuildSQLText(tree.get(), ctx.SQLBuilder());
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(std::count(printed[0].begin(), printed[0].end(), 'a'), 50001) << printed[0].substr(0, 80);
    ctx.SetSyntaxProvider(nullptr);
  }
}

TEST(Dialects, NestingTheServersTakeParsesAndFarDeeperFailsNamingTheLimit) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string accepted[] = {
      "SELECT " + repeat("(", 200) + "a" + repeat(")", 200) + " FROM t",
      "SELECT a FROM t WHERE " + repeat("(", 200) + "a = 1" + repeat(")", 200),
      "SELECT " + repeat("(SELECT ", 100) + "a" + repeat(" FROM t)", 100) + " FROM t",
      "SELECT a FROM t WHERE a IN " + repeat("(SELECT a FROM t WHERE a IN ", 100) + "(1)" + repeat(")", 100),
  };
  const std::string refused[] = {
      "SELECT " + repeat("(", 20000) + "a" + repeat(")", 20000) + " FROM t",
      "SELECT a FROM t WHERE a IN " + repeat("(SELECT a FROM t WHERE a IN ", 5000) + "(1)" + repeat(")", 5000),
  };
  for (const TzqDialect& d : zqDialects()) {
    SCOPED_TRACE(d.Name);
    std::unique_ptr<TzqBaseSyntaxProvider> provider = d.Make();
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(provider.get());
    for (const std::string& s : accepted) {
      try {
        auto tree = ctx.ParseSelectStatement(s);
        const std::string printed = TastNode::BuildSQLText(tree.get(), ctx.SQLBuilder());
        auto again = ctx.ParseSelectStatement(printed);
        EXPECT_EQ(TastNode::BuildSQLText(again.get(), ctx.SQLBuilder()), printed);
      } catch (const std::exception& e) {
        ADD_FAILURE() << s.substr(0, 60) << ": " << std::string(e.what()).substr(0, 200);
      }
    }
    for (const std::string& s : refused) {
      try {
        ctx.ParseSelectStatement(s);
        ADD_FAILURE() << s.substr(0, 60) << ": read";
      } catch (const EzqSQLError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid SELECT statement.\r\n Text nested too deeply", 0), 0u)
            << e.what();
      }
    }
    ctx.SetSyntaxProvider(nullptr);
  }
}
