// Times the SQL-92 parser on a fixed, generated corpus of realistic SELECT statements
// (joins, sub-queries, long IN lists, nested brackets) and, in the same run, PostgreSQL's
// own parser (libpg_query) on the same statements, which are valid PostgreSQL too.
// Timed: scan, recognise and build of every statement, the tree freed after each. Not timed:
// making the corpus and the warm-up round. Memory: resident size and way points held
// outside the pools, after the warm-up and after the timed rounds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqSQL92SynProvider.h"
#include "zqWayPoints.h"

#ifdef TV_HAVE_PG_QUERY
#include <pg_query.h>
#endif

namespace {
std::vector<std::string> MakeCorpus() {
  std::vector<std::string> c;
  const char* tables[] = {"orders", "customers", "invoices", "products", "stock", "regions"};
  for (int i = 0; i < 40; ++i) {
    std::string t = tables[i % 6];
    c.push_back("SELECT id, name, created_at FROM " + t + " WHERE id = " + std::to_string(i) +
                " AND name LIKE 'A%' ORDER BY name");
    c.push_back("SELECT a.id, b.name, c.total FROM orders a INNER JOIN customers b ON a.customer_id = b.id "
                "LEFT OUTER JOIN invoices c ON c.order_id = a.id WHERE a.status = 'open' AND c.total > " +
                std::to_string(i * 10) + " ORDER BY a.id DESC");
    c.push_back("SELECT p.name, p.price FROM products p WHERE p.price > (SELECT avg(q.price) FROM products q "
                "WHERE q.category = p.category) AND EXISTS (SELECT 1 FROM stock s WHERE s.product_id = p.id "
                "AND s.qty >= " + std::to_string(i) + ")");
    c.push_back("SELECT region, count(*) AS n, sum(total) AS amount FROM invoices i JOIN regions r ON r.id = "
                "i.region_id WHERE i.paid IS NOT NULL GROUP BY region HAVING count(*) > 5 ORDER BY 2 DESC");
    c.push_back("SELECT CASE WHEN qty > 10 THEN 'many' WHEN qty > 0 THEN 'few' ELSE 'none' END AS lvl, "
                "CAST(price AS DECIMAL(10, 2)) AS price FROM stock WHERE (qty + reserved) * 2 - 1 < " +
                std::to_string(i + 3));
    c.push_back("SELECT id FROM orders WHERE status = 'new' UNION ALL SELECT id FROM invoices WHERE total < 0");
  }
  for (int n : {50, 200, 1000}) {
    std::string s = "SELECT * FROM customers WHERE id IN (";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(1000 + i * 7);
    c.push_back(s + ") AND region_id NOT IN (1, 2, 3)");
  }
  for (int depth : {5, 10, 20}) {
    std::string cond = "a = 1";
    for (int d = 0; d < depth; ++d)
      cond = "(" + cond + (d % 2 ? " AND " : " OR ") + "c" + std::to_string(d) + " <> " + std::to_string(d) + ")";
    std::string expr = "x";
    for (int d = 0; d < depth; ++d) expr = "(" + expr + " + " + std::to_string(d) + ") * 2";
    c.push_back("SELECT " + expr + " AS v FROM t WHERE " + cond);
  }
  return c;
}

long ResidentKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4;
}

template <class F>
double TimeRound(const std::vector<std::string>& corpus, F parse) {
  auto t0 = std::chrono::steady_clock::now();
  for (const auto& s : corpus) parse(s);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (rounds < 1) rounds = 1;
  std::vector<std::string> corpus = MakeCorpus();
  size_t bytes = 0;
  for (const auto& s : corpus) bytes += s.size();
  std::printf("workload sql92_select_corpus_v1: %zu statements, %zu bytes, %d rounds\n", corpus.size(), bytes,
              rounds);

  TzqSQL92SyntaxProvider provider;
  TzqBaseSQLContext context;
  context.SetSyntaxProvider(&provider);
  auto ours = [&context](const std::string& s) {
    try {
      context.ParseSelectStatement(s);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "SQL-92 parser rejected: %s: %s\n", s.c_str(), e.what());
      std::exit(1);
    }
  };
#ifdef TV_HAVE_PG_QUERY
  auto pg = [](const std::string& s) {
    PgQueryParseResult r = pg_query_parse(s.c_str());
    if (r.error) {
      std::fprintf(stderr, "libpg_query rejected: %s: %s\n", s.c_str(), r.error->message);
      std::exit(1);
    }
    pg_query_free_parse_result(r);
  };
#endif
  // Rounds alternate between the two parsers so that both see the same machine load; the
  // best round of each is reported beside the totals.
  TimeRound(corpus, ours);
  long rssWarm = ResidentKb();
  double tOurs = 0, bestOurs = 1e30, tPg = 0, bestPg = 1e30;
  for (int r = 0; r < rounds; ++r) {
    double a = TimeRound(corpus, ours);
    tOurs += a;
    if (a < bestOurs) bestOurs = a;
#ifdef TV_HAVE_PG_QUERY
    double b = TimeRound(corpus, pg);
    tPg += b;
    if (b < bestPg) bestPg = b;
#endif
  }
  // Memory of the SQL-92 parser alone: resident size before and after further rounds.
  long rssBefore = ResidentKb();
  for (int r = 0; r < rounds; ++r) TimeRound(corpus, ours);
  long rssAfter = ResidentKb();
  double n = static_cast<double>(corpus.size()) * rounds;
  double per = static_cast<double>(corpus.size());
  std::printf("sql92:    %10.0f statements/s  %8.2f us/statement (best round %8.2f us)\n", n / tOurs, tOurs / n * 1e6,
              bestOurs / per * 1e6);
  std::printf("memory:   resident %ld KB after the warm-up, %ld KB before and %ld KB after %d more SQL-92 rounds; "
              "way points outside the pools %lld\n",
              rssWarm, rssBefore, rssAfter, rounds, static_cast<long long>(TzqQBWayPointsCache::LiveCount()));
#ifdef TV_HAVE_PG_QUERY
  std::printf("pg_query: %10.0f statements/s  %8.2f us/statement (best round %8.2f us)\n", n / tPg, tPg / n * 1e6,
              bestPg / per * 1e6);
  std::printf("ratio:    sql92 time / pg_query time = %.2f (best rounds %.2f)\n", tOurs / tPg, bestOurs / bestPg);
#else
  std::printf("pg_query: not available at build time\n");
#endif
  return 0;
}
