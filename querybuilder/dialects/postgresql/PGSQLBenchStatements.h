#pragma once
// Statements in PostgreSQL's own forms (LIMIT and OFFSET, "::" casts, dollar quotes, escape
// strings, positional parameters, ILIKE and SIMILAR TO, array subscripts, OPERATOR(), NULLS
// ordering, SELECT INTO), valid in this dialect and in the server: timed by bench/qbparse
// beside libpg_query, and read by both in this folder's tests.
#include <string>
#include <vector>

inline std::vector<std::string> PGSQLBenchStatements() {
  std::vector<std::string> c;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    c.push_back(
        "SELECT o.id, o.total::numeric(12, 2) AS total, c.name FROM orders o LEFT JOIN customers c ON c.id = "
        "o.customer_id WHERE o.created >= $1 AND o.status ILIKE 'open%' ORDER BY o.created DESC NULLS LAST LIMIT 50 "
        "OFFSET " +
        n);
    c.push_back("SELECT $$it's " + n +
                "$$ AS q, E'tab\\there' AS e, tags[1] AS first_tag, tags[2:3] AS rest FROM articles WHERE tags[1] IS "
                "NOT NULL AND id <> $2");
    c.push_back(
        "SELECT count(DISTINCT author_id) AS authors, string_agg(DISTINCT title, ', ') AS titles FROM posts WHERE "
        "published NOTNULL AND title SIMILAR TO '(A|B)%' GROUP BY blog_id HAVING count(*) > " +
        n);
    c.push_back(
        "SELECT id, extract(year FROM created) AS y, CASE status WHEN 1 THEN 'new' WHEN 2 THEN 'done' ELSE 'other' "
        "END AS s FROM jobs WHERE (start_at, end_at) OVERLAPS (start_b, end_b) OR name !~~* 'x%'");
    c.push_back(
        "SELECT a.x OPERATOR(pg_catalog.||) b.y AS xy, CAST(a.t AS timestamp WITH time zone) AS t FROM a INNER JOIN b "
        "ON b.id = a.b_id WHERE a.v IN (SELECT v FROM w ORDER BY v LIMIT 5) AND a.k > ALL (SELECT k FROM z) UNION ALL "
        "SELECT NULL, NULL ORDER BY 1 LIMIT " +
        std::to_string(i + 1));
    c.push_back("SELECT * INTO TEMPORARY TABLE recent_" + n + " FROM events WHERE at > now() - interval '1' day");
  }
  return c;
}
