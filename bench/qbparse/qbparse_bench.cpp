// Times the query builder's parsers on fixed statements and, in the same run, PostgreSQL's
// own parser (libpg_query) on the same statements, which are valid PostgreSQL too.
//
// Workloads:
//   select_corpus_v1       generated SELECT statements (joins, sub-queries, long IN lists,
//                          nested brackets), SQL-92 and universal
//   outside_statements_v1  statements written as reports and tools write them (decision
//                          support queries with quoted names, CASE, CAST, correlated and
//                          nested sub-queries), SQL-92 and universal
//   postgresql_statements_v1  statements in PostgreSQL's own forms, PostgreSQL only
//   function_calls_v1      one SELECT of 1,000 function calls (built-in and others)
//   long_chains_v1         one SELECT each of a chain of 100,000 operands (--chain-terms) joined
//                          by "+", by "*" and by "-": the time must grow with the length, and the
//                          readings followed at once stay far below the parser's limit
//                          (ours only: libpg_query's output of such a tree recurses past
//                          the stack)
//   long_condition_chains_v1  one SELECT each of a WHERE clause of 100,000 (--chain-terms)
//                          comparisons joined by OR and by AND, and of operands joined by "||",
//                          "->>", "~" and "#" (ours only, as above; PostgreSQL must read them all)
//   large_statement_v1     one SELECT of about 1 MB (--large-bytes) "a+a+...": the time and the
//                          peak resident size of its parse above the resident size before it,
//                          per byte of text (in a child process for each dialect); a text
//                          beyond the parse size limit (1,500,000 bytes) is reported refused
//   nested_readings_v1     constructs read two ways at every level (a function's argument,
//                          brackets that open a value or a sub-query) at growing depths: the
//                          time per statement must grow with the depth, not double per level
// Timed: scan, recognise and build of every statement, the tree freed after each; then, on a
// line of its own ("print"), printing the trees of the workload with the context's builder
// (line breaks and indents, as the designer shows them), the trees made before. Not timed:
// making the statements and a warm-up round. Rounds of the parsers alternate so that both
// see the same machine load; totals and best rounds are reported. Memory: resident size and
// way points held outside the pools after further rounds.
//
// A dialect is added with its name in kDialects below; statements of the shared workloads
// that it does not read are left out of its runs (and counted), so add a workload of its own
// where too many are.
//
// Usage: bench_qbparse [rounds] [--dialect NAME]... [--workload NAME]... [--chain-terms N]
//        [--large-bytes N] [--in-process]
// --in-process measures the large statement in this process rather than in a child of its own,
// for a heap profiler that follows no child:
//   heaptrack bench_qbparse 1 --workload large_statement_v1 --dialect sql92 --in-process
// Without --dialect every dialect runs, without --workload every workload (the nested readings
// and the memory figures too). --chain-terms shortens the long chains for the brief run, which
// a sanitizer build would otherwise spend minutes on. Instruction counts of one dialect against libpg_query on one
// workload, free of the machine's load:
//   valgrind --tool=callgrind --callgrind-out-file=cg.out
//     bench_qbparse 5 --dialect postgresql --workload select_corpus_v1
//   python3 bench/qbparse/callgrind_calls.py cg.out
// which prints the instructions per call of both parsers' timed work (QbParseOurs, QbParsePg:
// the parse and the freeing of its result), and of their parse entry points alone.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../querybuilder/dialects/postgresql/PGSQLBenchStatements.h"
#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"
#include "zqDialects.h"
#include "zqWayPoints.h"

#ifdef TV_HAVE_PG_QUERY
#include <pg_query.h>
#endif

// The timed work of each parser on one statement: the parse and the freeing of what it
// made. Kept out of line so that callgrind_calls.py finds them by name.
[[gnu::noinline]] void QbParseOurs(TzqBaseSQLContext& context, const std::string& s, const char* dialect) {
  try {
    context.ParseSelectStatement(s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s parser rejected: %s: %s\n", dialect, s.c_str(), e.what());
    std::exit(1);
  }
}

#ifdef TV_HAVE_PG_QUERY
[[gnu::noinline]] void QbParsePg(const std::string& s) {
  PgQueryParseResult r = pg_query_parse(s.c_str());
  if (r.error) {
    std::fprintf(stderr, "libpg_query rejected: %s: %s\n", s.c_str(), r.error->message);
    std::exit(1);
  }
  pg_query_free_parse_result(r);
}
#endif

namespace {
const char* const kDialects[] = {"sql92",      "universal", "oracle",   "db2",    "mysql",
                                 "postgresql", "interbase", "firebird", "access", "mssql"};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::string> SelectCorpus() {
  std::vector<std::string> c;
  const char* tables[] = {"orders", "customers", "invoices", "products", "stock", "regions"};
  for (int i = 0; i < 40; ++i) {
    std::string t = tables[i % 6];
    c.push_back("SELECT id, name, created_at FROM " + t + " WHERE id = " + std::to_string(i) +
                " AND name LIKE 'A%' ORDER BY name");
    c.push_back(
        "SELECT a.id, b.name, c.total FROM orders a INNER JOIN customers b ON a.customer_id = b.id "
        "LEFT OUTER JOIN invoices c ON c.order_id = a.id WHERE a.status = 'open' AND c.total > " +
        std::to_string(i * 10) + " ORDER BY a.id DESC");
    c.push_back(
        "SELECT p.name, p.price FROM products p WHERE p.price > (SELECT avg(q.price) FROM products q "
        "WHERE q.category = p.category) AND EXISTS (SELECT 1 FROM stock s WHERE s.product_id = p.id "
        "AND s.qty >= " +
        std::to_string(i) + ")");
    c.push_back(
        "SELECT region, count(*) AS n, sum(total) AS amount FROM invoices i JOIN regions r ON r.id = "
        "i.region_id WHERE i.paid IS NOT NULL GROUP BY region HAVING count(*) > 5 ORDER BY 2 DESC");
    c.push_back(
        "SELECT CASE WHEN qty > 10 THEN 'many' WHEN qty > 0 THEN 'few' ELSE 'none' END AS lvl, "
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

std::vector<std::string> OutsideStatements() {
  const char* const statements[] = {
      "SELECT l_returnflag, l_linestatus, sum(l_quantity) AS sum_qty, sum(l_extendedprice) AS sum_base_price, "
      "sum(l_extendedprice * (1 - l_discount)) AS sum_disc_price, sum(l_extendedprice * (1 - l_discount) * "
      "(1 + l_tax)) AS sum_charge, avg(l_quantity) AS avg_qty, avg(l_discount) AS avg_disc, count(*) AS "
      "count_order FROM lineitem WHERE l_shipdate <= '1998-09-02' GROUP BY l_returnflag, l_linestatus ORDER BY "
      "l_returnflag, l_linestatus",
      "SELECT s_acctbal, s_name, n_name, p_partkey, p_mfgr, s_address, s_phone, s_comment FROM part, supplier, "
      "partsupp, nation, region WHERE p_partkey = ps_partkey AND s_suppkey = ps_suppkey AND p_size = 15 AND "
      "p_type LIKE '%BRASS' AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND r_name = 'EUROPE' "
      "AND ps_supplycost = (SELECT min(ps_supplycost) FROM partsupp, supplier, nation, region WHERE p_partkey = "
      "ps_partkey AND s_suppkey = ps_suppkey AND s_nationkey = n_nationkey AND n_regionkey = r_regionkey AND "
      "r_name = 'EUROPE') ORDER BY s_acctbal DESC, n_name, s_name, p_partkey",
      "SELECT o_orderpriority, count(*) AS order_count FROM orders WHERE o_orderdate >= '1993-07-01' AND "
      "o_orderdate < '1993-10-01' AND EXISTS (SELECT * FROM lineitem WHERE l_orderkey = o_orderkey AND "
      "l_commitdate < l_receiptdate) GROUP BY o_orderpriority ORDER BY o_orderpriority",
      "SELECT nation, o_year, sum(amount) AS sum_profit FROM (SELECT n_name AS nation, o_orderdate AS o_year, "
      "l_extendedprice * (1 - l_discount) - ps_supplycost * l_quantity AS amount FROM part, supplier, lineitem, "
      "partsupp, orders, nation WHERE s_suppkey = l_suppkey AND ps_suppkey = l_suppkey AND ps_partkey = "
      "l_partkey AND p_partkey = l_partkey AND o_orderkey = l_orderkey AND s_nationkey = n_nationkey AND p_name "
      "LIKE '%green%') profit GROUP BY nation, o_year ORDER BY nation, o_year DESC",
      "SELECT c_custkey, c_name, sum(l_extendedprice * (1 - l_discount)) AS revenue, c_acctbal, n_name, "
      "c_address, c_phone, c_comment FROM customer, orders, lineitem, nation WHERE c_custkey = o_custkey AND "
      "l_orderkey = o_orderkey AND o_orderdate >= '1993-10-01' AND l_returnflag = 'R' AND c_nationkey = "
      "n_nationkey GROUP BY c_custkey, c_name, c_acctbal, c_phone, n_name, c_address, c_comment ORDER BY "
      "revenue DESC",
      "SELECT l_shipmode, sum(CASE WHEN o_orderpriority = '1-URGENT' OR o_orderpriority = '2-HIGH' THEN 1 ELSE 0 "
      "END) AS high_line_count, sum(CASE WHEN o_orderpriority <> '1-URGENT' AND o_orderpriority <> '2-HIGH' "
      "THEN 1 ELSE 0 END) AS low_line_count FROM orders, lineitem WHERE o_orderkey = l_orderkey AND l_shipmode "
      "IN ('MAIL', 'SHIP') AND l_commitdate < l_receiptdate AND l_shipdate < l_commitdate GROUP BY l_shipmode "
      "ORDER BY l_shipmode",
      "SELECT p_brand, p_type, p_size, count(DISTINCT ps_suppkey) AS supplier_cnt FROM partsupp, part WHERE "
      "p_partkey = ps_partkey AND p_brand <> 'Brand#45' AND p_type NOT LIKE 'MEDIUM POLISHED%' AND p_size IN "
      "(49, 14, 23, 45, 19, 3, 36, 9) AND ps_suppkey NOT IN (SELECT s_suppkey FROM supplier WHERE s_comment "
      "LIKE '%Customer%Complaints%') GROUP BY p_brand, p_type, p_size ORDER BY supplier_cnt DESC, p_brand",
      "SELECT sum(l_extendedprice) / 7.0 AS avg_yearly FROM lineitem, part WHERE p_partkey = l_partkey AND "
      "p_brand = 'Brand#23' AND p_container = 'MED BOX' AND l_quantity < (SELECT 0.2 * avg(l_quantity) FROM "
      "lineitem WHERE l_partkey = p_partkey)",
      "SELECT \"Order Id\", \"Customer\".\"Name\", CAST(\"Total\" AS NUMERIC(12, 2)) AS \"Total\", "
      "coalesce(\"Discount\", 0) AS \"Discount\" FROM \"Orders\" o LEFT JOIN \"Customer\" ON "
      "\"Customer\".\"Id\" = o.\"Customer Id\" WHERE o.\"Status\" IN ('open', 'held') AND o.\"Placed\" "
      "BETWEEN '2024-01-01' AND '2024-12-31' ORDER BY \"Total\" DESC",
      "SELECT t.id, t.name, (SELECT count(*) FROM events e WHERE e.ticket_id = t.id AND e.kind = 'comment') AS "
      "comments, (SELECT max(e.created) FROM events e WHERE e.ticket_id = t.id) AS last_event FROM tickets t "
      "WHERE t.closed IS NULL AND (t.priority > 2 OR t.assignee IS NULL) AND NOT EXISTS (SELECT 1 FROM "
      "blocks b WHERE b.ticket_id = t.id) ORDER BY t.priority DESC, t.id",
  };
  return std::vector<std::string>(std::begin(statements), std::end(statements));
}

// One statement of 1,000 calls: built-in functions of most dialects and functions of no
// list, which printing looks up in the dialect's lists all the same.
std::vector<std::string> FunctionCalls() {
  std::string s = "SELECT ";
  for (int i = 0; i < 1000; ++i) {
    const std::string c = "c" + std::to_string(i % 50);
    if (i) s += ", ";
    switch (i % 4) {
      case 0:
        s += "upper(" + c + ")";
        break;
      case 1:
        s += "abs(" + c + " + 1)";
        break;
      case 2:
        s += "f" + std::to_string(i) + "(" + c + ", 2)";
        break;
      default:
        s += "round(" + c + ", 2)";
        break;
    }
  }
  return {s + " FROM t"};
}

// Long chains of one operator: a grammar whose chain also leaves at every operator (for an
// operator around it to continue) keeps a reading per operand and refuses such a text.
std::vector<std::string> LongChains(int terms) {
  std::vector<std::string> c;
  for (const char* op : {" + ", " * ", " - "}) {
    std::string s = "SELECT a";
    for (int i = 1; i < terms; ++i) s += op + std::string(i % 2 ? "b" : "a");
    c.push_back(s + " FROM t");
  }
  return c;
}

// Long chains of the condition operators and of PostgreSQL's own operators, as programs write
// WHERE clauses of many thousand terms: OR and AND of comparisons, "||", "->>", "~" and "#".
std::vector<std::string> LongConditionChains(int terms) {
  std::vector<std::string> c;
  for (const char* op : {" OR ", " AND "}) {
    std::string s = "SELECT a FROM t WHERE";
    for (int i = 0; i < terms; ++i) s += (i ? op : " ") + std::string(i % 2 ? "a <> " : "a = ") + std::to_string(i);
    c.push_back(s);
  }
  for (const char* op : {" || ", " ->> ", " ~ ", " # "}) {
    std::string s = "SELECT a FROM t WHERE a";
    for (int i = 1; i < terms; ++i) s += op + std::string(i % 2 ? "b" : "'x'");
    c.push_back(s + " IS NULL");
  }
  return c;
}

// The two shapes at depths where a reading per way used to double per level.
std::vector<std::string> NestedReadings() {
  std::vector<std::string> c;
  for (int depth : {10, 25, 50, 100}) {
    c.push_back("SELECT " + Repeat("f(", depth) + "a" + Repeat(")", depth) + " FROM t");
    c.push_back("SELECT a" + Repeat(", " + Repeat("(", depth / 4) + "SELECT a", 5));
  }
  return c;
}

// A value of "/proc/self/status" in KB (VmHWM: the peak resident size, VmRSS: the resident size).
long StatusKb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(f, line))
    if (line.compare(0, k.size(), k) == 0) return std::atol(line.c_str() + k.size());
  return -1;
}

// The peak resident size of one parse of one large statement above the resident size before
// it, per byte of the statement (the peak is reset first through /proc/self/clear_refs).
// Measured in a child process of its own, so that what earlier dialects' parses left in the
// memory caches (the way-point pool, the node blocks) neither hides nor adds to the figure.
void LargeStatementMemoryHere(TzqBaseSQLContext& context, const char* dialect, size_t bytes);
void LargeStatementMemory(TzqBaseSQLContext& context, const char* dialect, size_t bytes, bool inProcess) {
  std::fflush(stdout);
  const pid_t child = inProcess ? -1 : fork();
  if (child == 0) {
    LargeStatementMemoryHere(context, dialect, bytes);
    std::fflush(stdout);
    _exit(0);
  }
  if (child < 0) {
    LargeStatementMemoryHere(context, dialect, bytes);
    return;
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("workload large_statement_v1, dialect %s: the measuring process failed (status %d)\n", dialect, status);
}

void LargeStatementMemoryHere(TzqBaseSQLContext& context, const char* dialect, size_t bytes) {
  std::string s = "SELECT a";
  s.reserve(bytes + 16);
  while (s.size() + 7 < bytes) s += "+a";
  s += " FROM t";
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const long before = StatusKb("VmRSS");
  auto t0 = std::chrono::steady_clock::now();
  std::string outcome = "read";
  try {
    context.ParseSelectStatement(s);
  } catch (const EzqSQLError& e) {
    outcome = std::string("refused: ") + e.what();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long peak = StatusKb("VmHWM");
  std::printf(
      "workload large_statement_v1, dialect %s: %zu bytes, %.2f s, peak %ld KB above %ld KB resident (%.0f bytes "
      "per byte of text); %s\n",
      dialect, s.size(), secs, peak - before, before, (peak - before) * 1024.0 / static_cast<double>(s.size()),
      outcome.substr(0, 160).c_str());
}

long ResidentKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4;
}

double TimeRound(const std::vector<std::string>& corpus, const std::function<void(const std::string&)>& parse) {
  auto t0 = std::chrono::steady_clock::now();
  for (const auto& s : corpus) parse(s);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Figures {
  double Total = 0, Best = 1e30;
  void Add(double t) {
    Total += t;
    if (t < Best) Best = t;
  }
};

size_t Bytes(const std::vector<std::string>& c) {
  size_t b = 0;
  for (const auto& s : c) b += s.size();
  return b;
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = 20, chainTerms = 100000;
  size_t largeBytes = 1000000;
  bool inProcess = false;
  std::vector<std::string> onlyDialects, onlyWorkloads;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--dialect" || a == "--workload") && i + 1 < argc) {
      (a == "--dialect" ? onlyDialects : onlyWorkloads).push_back(argv[++i]);
    } else if (a == "--chain-terms" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      chainTerms = std::atoi(argv[++i]);
    } else if (a == "--large-bytes" && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
      largeBytes = static_cast<size_t>(std::atol(argv[++i]));
    } else if (a == "--in-process") {
      inProcess = true;
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
      rounds = std::atoi(a.c_str());
    } else {
      std::fprintf(stderr,
                   "usage: %s [rounds] [--dialect NAME]... [--workload NAME]... [--chain-terms N] [--large-bytes N] "
                   "[--in-process]\n",
                   argv[0]);
      return 2;
    }
  }
  if (rounds < 1) rounds = 1;
  auto chosen = [](const std::vector<std::string>& only, const char* name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };
  const struct {
    const char* Name;
    std::vector<std::string> Statements;
    bool PgQuery = true;          // libpg_query is timed beside ours
    const char* Reads = nullptr;  // a dialect that must read every statement (the run fails otherwise)
  } workloads[] = {{"select_corpus_v1", SelectCorpus()},
                   {"outside_statements_v1", OutsideStatements()},
                   {"postgresql_statements_v1", PGSQLBenchStatements()},
                   {"function_calls_v1", FunctionCalls()},
                   {"long_chains_v1", LongChains(chainTerms), false},
                   {"long_condition_chains_v1", LongConditionChains(chainTerms), false, "postgresql"}};

#ifdef TV_HAVE_PG_QUERY
  auto pg = [](const std::string& s) { QbParsePg(s); };
#endif
  for (const char* dialect : kDialects) {
    if (!chosen(onlyDialects, dialect)) continue;
    std::unique_ptr<TzqBaseSyntaxProvider> provider = zqMakeDialect(dialect);
    TzqBaseSQLContext context;
    context.SetSyntaxProvider(provider.get());
    auto ours = [&context, dialect](const std::string& s) { QbParseOurs(context, s, dialect); };
    // In a process of its own (see LargeStatementMemory), as a fresh process would parse it.
    if (chosen(onlyWorkloads, "large_statement_v1")) LargeStatementMemory(context, dialect, largeBytes, inProcess);
    std::vector<std::string> firstKept;  // the first timed workload's statements that the dialect reads
    for (const auto& workload : workloads) {
      if (!chosen(onlyWorkloads, workload.Name)) continue;
      // A statement the dialect does not read (other identifier quotes) is left out for both parsers.
      auto w = workload;
      const size_t all = w.Statements.size();
      const bool mustRead = w.Reads && std::string(w.Reads) == dialect;
      std::erase_if(w.Statements, [&context, mustRead, dialect](const std::string& s) {
        try {
          context.ParseSelectStatement(s);
          return false;
        } catch (const EzqSQLError& e) {
          // A statement the dialect refuses counts as refused.
          if (mustRead) {
            std::fprintf(stderr, "%s parser rejected: %.100s...: %s\n", dialect, s.c_str(), e.what());
            std::exit(1);
          }
          return true;
        }
      });
      if (firstKept.empty()) firstKept = w.Statements;
      if (w.Statements.empty()) continue;  // a workload of another dialect
      const double per = static_cast<double>(w.Statements.size());
      std::printf("workload %s, dialect %s: %zu statements (%zu not in the dialect left out), %zu bytes, %d rounds\n",
                  w.Name, dialect, w.Statements.size(), all - w.Statements.size(), Bytes(w.Statements), rounds);
      TimeRound(w.Statements, ours);
      Figures mine, theirs;
      for (int r = 0; r < rounds; ++r) {
        mine.Add(TimeRound(w.Statements, ours));
#ifdef TV_HAVE_PG_QUERY
        if (w.PgQuery) theirs.Add(TimeRound(w.Statements, pg));
#endif
      }
      const double n = per * rounds;
      std::printf("  %-9s %10.0f statements/s  %8.2f us/statement (best round %8.2f us)\n", dialect, n / mine.Total,
                  mine.Total / n * 1e6, mine.Best / per * 1e6);
#ifdef TV_HAVE_PG_QUERY
      if (!w.PgQuery) {
        std::printf("  pg_query  not run on this workload\n");
      } else {
        std::printf("  pg_query  %10.0f statements/s  %8.2f us/statement (best round %8.2f us)\n", n / theirs.Total,
                    theirs.Total / n * 1e6, theirs.Best / per * 1e6);
        std::printf("  ratio     %s time / pg_query time = %.2f (best rounds %.2f)\n", dialect,
                    mine.Total / theirs.Total, mine.Best / theirs.Best);
      }
#else
      std::printf("  pg_query  not available at build time\n");
#endif
      // Printing the same statements, against this dialect's own parse time.
      std::vector<std::unique_ptr<TSQLSelectStatement>> trees;
      for (const auto& s : w.Statements) trees.push_back(context.ParseSelectStatement(s));
      auto print = [&trees, &context] {
        auto t0 = std::chrono::steady_clock::now();
        for (const auto& t : trees) TastNode::BuildSQLText(t.get(), context.SQLBuilder());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      };
      print();
      Figures printed;
      for (int r = 0; r < rounds; ++r) printed.Add(print());
      std::printf(
          "  print     %10.0f statements/s  %8.2f us/statement (best round %8.2f us); print time / parse "
          "time = %.2f\n",
          n / printed.Total, printed.Total / n * 1e6, printed.Best / per * 1e6, printed.Total / mine.Total);
    }
    if (!onlyWorkloads.empty() && !chosen(onlyWorkloads, "nested_readings_v1")) {
      context.SetSyntaxProvider(nullptr);
      continue;
    }
    // Nested readings: parse or fail, timed one statement at a time.
    std::printf("workload nested_readings_v1, dialect %s\n", dialect);
    for (const auto& s : NestedReadings()) {
      Figures f;
      for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        try {
          context.ParseSelectStatement(s);
        } catch (const EzqSQLError&) {
          // Refused statements are timed too; their error is expected.
        }
        f.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
      std::printf("  %4zu bytes: best %8.1f us\n", s.size(), f.Best * 1e6);
    }
    // Memory: resident size before and after further rounds of the first workload.
    long before = ResidentKb();
    for (int r = 0; r < rounds; ++r) TimeRound(firstKept, ours);
    std::printf(
        "memory (%s): resident %ld KB before and %ld KB after %d more rounds; way points outside the "
        "pools %lld\n",
        dialect, before, ResidentKb(), rounds, static_cast<long long>(TzqQBWayPointsCache::LiveCount()));
    context.SetSyntaxProvider(nullptr);
  }
  return 0;
}
