/*
 * Feeds SQL texts to ParseMySQLStatement and compares the names, categories, qualifiers and error
 * spans it reports with tables of expected values. Found turns a result into a list of short
 * strings, so a case states its whole outcome in one literal and a missing, extra or misplaced
 * name shows up as a difference. One table holds texts that must parse, another holds texts that
 * must fail at a given place, and three smaller tests cover definer clauses, lower-casing and
 * nesting depth. The parses share no state, so cases can be added or reordered freely.
 */
#include "uMyParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "category:qualifier.name" per entry, in list order.
std::vector<std::string> Found(const TSqlParserCtx& ctx) {
  // The list's own order is kept and nothing is sorted here, so comparing the outcome also checks
  // that the parser returns its names sorted.
  std::vector<std::string> out;
  for (int i = 0; i < ctx.Names.Count(); ++i) {
    // For CALL db1.proc1(1, 'a') the category is 3, the qualifier db1 and the name proc1, which
    // gives "3:db1.proc1". Without a qualifier the dot is left out too, so CALL p() gives "3:p".
    std::string s = std::to_string(ctx.NameCategory(i)) + ":";
    if (!ctx.Qualifiers[i].empty()) s += ctx.Qualifiers[i] + ".";
    out.push_back(s + ctx.Names[i]);
  }
  return out;
}

// One text that must parse without error, with the full list of names it must yield. Name only
// labels the failure messages, which is needed because many cases run inside a single test.
struct ParseCase {
  const char* Name;
  std::string Text;
  // The order follows the bare name and ignores the qualifier: db2.t2 stands between t1 and v. An
  // entry with the same name but another category is a separate entry, as with "1:t" and "2:t".
  std::vector<std::string> Expected;  // sorted by name, letter case ignored
};

// The category depends on how a name is used, not on what exists in a database. A view or table
// gives 1 whether it is created, dropped or read. A function gives 4 where it is created or
// dropped but 2 where it is called, and a procedure gives 3 in both uses. The names of triggers
// and events are not reported, so CREATE TRIGGER trg ... ON orders yields orders but not trg.
TEST(MyParser, ReportsWhatADefinitionUses) {
  // Rules the cases pin down: a table read twice is listed once; built-in functions such as COUNT
  // or CONCAT are left out; aliases, cursors, variables and window names are no tables. The name
  // of a WITH query hides an unqualified table name only, so in "WITH c AS (...) SELECT * FROM c
  // JOIN db.c ON 1" c is dropped while db.c stays. Parsing ends at the first semicolon outside a
  // routine body, so "SELECT * FROM a; SELECT * FROM b" yields just a.
  const std::vector<ParseCase> cases = {
      {"select with joins",
       "SELECT a FROM db.t JOIN t2 ON t.x = t2.x LEFT JOIN t3 USING (y)",
       {"1:db.t", "1:t2", "1:t3"}},
      {"call qualified", "CALL db1.proc1(1, 'a')", {"3:db1.proc1"}},
      {"user function in select list",
       "SELECT f(1), db.g(x), COUNT(*), CONCAT(a, b), NOW() FROM t",
       {"2:f", "2:db.g", "1:t"}},
      {"view with subquery",
       "CREATE VIEW v AS SELECT a FROM t1 WHERE a IN (SELECT b FROM db2.t2)",
       {"1:t1", "1:db2.t2", "1:v"}},
      {"function returning a subquery",
       "CREATE FUNCTION f(p INT) RETURNS INT RETURN (SELECT COUNT(*) FROM t WHERE id = p)",
       {"4:f", "1:t"}},
      {"drop procedure qualified", "DROP PROCEDURE IF EXISTS db.p", {"3:db.p"}},
      {"trigger body calls a function",
       "CREATE DEFINER=`root`@`localhost` TRIGGER trg BEFORE INSERT ON orders FOR EACH ROW "
       "SET NEW.total = calc_total(NEW.id)",
       {"2:calc_total", "1:orders"}},
      {"event calls a procedure",
       "CREATE EVENT ev ON SCHEDULE EVERY 1 DAY STARTS '2020-01-01 00:00:00' DO CALL p()",
       {"3:p"}},
      {"only the first statement", "SELECT * FROM a; SELECT * FROM b", {"1:a"}},
      {"derived table", "SELECT d.x FROM (SELECT x FROM inner_t) AS d", {"1:inner_t"}},
      {"table twice, and as a function", "SELECT t(1) FROM t a1, t a2", {"1:t", "2:t"}},
      {"doubled back-quote", "SELECT * FROM `we``ird`", {"1:we`ird"}},
      {"letter case kept for tables, not routines", "SELECT MyFunc(1) FROM MyTable", {"2:myfunc", "1:MyTable"}},
      {"server's view text",
       "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v2` AS "
       "select `v1`.`a` AS `a`,`db`.`f`(`v1`.`b`) AS `fb` from (`v1` join `db`.`t3` on(`v1`.`a` = `t3`.`a`)) "
       "where `v1`.`c` = _utf8mb4'x' collate utf8mb4_general_ci WITH CASCADED CHECK OPTION",
       {"2:db.f", "1:db.t3", "1:v1", "1:v2"}},
      {"routine calling routines",
       "CREATE PROCEDURE `p2`(IN a INT, OUT b VARCHAR(20) CHARSET utf8mb4)\r\n"
       "    NOT DETERMINISTIC\r\n    SQL SECURITY DEFINER\r\n    COMMENT ''\r\n"
       "BEGIN\n"
       "  DECLARE done INT DEFAULT 0;\n"
       "  DECLARE v INT;\n"
       "  DECLARE cur CURSOR FOR SELECT id FROM items WHERE kind = a;\n"
       "  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = 1;\n"
       "  OPEN cur;\n"
       "  read_loop: LOOP\n"
       "    FETCH cur INTO v;\n"
       "    IF done THEN LEAVE read_loop; END IF;\n"
       "    CALL p1(v);\n"
       "    INSERT INTO log (x) VALUES (f1(v));\n"
       "  END LOOP read_loop;\n"
       "  CLOSE cur;\n"
       "  WHILE a > 0 DO SET a = a - 1; END WHILE;\n"
       "  REPEAT SET a = a + 1; UNTIL a > 10 END REPEAT;\n"
       "  CASE a WHEN 1 THEN UPDATE stats SET n = n + 1; ELSE DELETE FROM old_rows WHERE id = a; END CASE;\n"
       "  SELECT COUNT(*) INTO b FROM other.t;\n"
       "END;",
       {"2:f1", "1:items", "1:log", "1:old_rows", "3:p1", "3:p2", "1:stats", "1:other.t"}},
      {"trigger touching other tables",
       "CREATE TRIGGER tr AFTER UPDATE ON db.a FOR EACH ROW BEGIN\n"
       "  IF NEW.x <> OLD.x THEN\n"
       "    INSERT INTO audit (id, v) SELECT NEW.id, x FROM b WHERE b.id = NEW.id;\n"
       "  ELSEIF NEW.x IS NULL THEN\n"
       "    UPDATE c SET y = 0 WHERE id = NEW.id;\n"
       "  END IF;\n"
       "END",
       {"1:db.a", "1:audit", "1:b", "1:c"}},
      {"union, group by, order, limit",
       "SELECT a, SUM(b) FROM t1 GROUP BY a HAVING SUM(b) > 1 UNION ALL SELECT a, 0 FROM t2 ORDER BY 1 LIMIT 10",
       {"1:t1", "1:t2"}},
      {"expressions",
       "SELECT CASE WHEN a BETWEEN 1 AND 2 THEN 'x' ELSE CAST(b AS CHAR(10)) END, "
       "DATE_ADD(d, INTERVAL 1 DAY), d - INTERVAL 2 HOUR, SUBSTRING(s FROM 2 FOR 3), "
       "TRIM(LEADING 'x' FROM s), EXTRACT(YEAR FROM d), IF(a, b, c), COALESCE(a, b), "
       "GROUP_CONCAT(DISTINCT s ORDER BY s SEPARATOR ','), @v := 1, @@session.sql_mode, "
       "NOT EXISTS (SELECT 1 FROM e), a LIKE 'x%' ESCAPE '!', -a * 2 DIV 3 "
       "FROM t WHERE a IS NOT NULL AND (b, c) = (1, 2) OR c REGEXP '^x'",
       {"1:e", "1:t"}},
      {"insert, replace, update, delete forms",
       "INSERT INTO db.t (a, b) SELECT a, b FROM s ON DUPLICATE KEY UPDATE a = VALUES(a)",
       {"1:s", "1:db.t"}},
      {"replace", "REPLACE INTO t SET a = 1", {"1:t"}},
      {"multi-table update", "UPDATE t1, t2 SET t1.a = t2.a WHERE t1.id = t2.id", {"1:t1", "1:t2"}},
      {"multi-table delete", "DELETE t1 FROM t1 JOIN t2 ON t1.id = t2.id", {"1:t1", "1:t2"}},
      {"create table with references and like",
       "CREATE TABLE IF NOT EXISTS c (id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
       "p INT, name VARCHAR(50) NOT NULL DEFAULT '', created TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
       "KEY ix (p), CONSTRAINT fk FOREIGN KEY (p) REFERENCES parent (id) ON DELETE CASCADE) "
       "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4",
       {"1:c", "1:parent"}},
      {"create table like", "CREATE TABLE c2 LIKE c", {"1:c", "1:c2"}},
      {"rename table", "RENAME TABLE a TO b, db.c TO d", {"1:a", "1:b", "1:db.c", "1:d"}},
      {"alter table",
       "ALTER TABLE t ADD COLUMN x INT AFTER y, ADD CONSTRAINT f FOREIGN KEY (x) REFERENCES u (id)",
       {"1:t", "1:u"}},
      {"drop view and function", "DROP VIEW IF EXISTS v1, v2", {"1:v1", "1:v2"}},
      {"drop function", "DROP FUNCTION db.f", {"4:db.f"}},
      {"signal and resignal in a handler",
       "CREATE PROCEDURE chk(IN q INT) BEGIN\n"
       "  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;\n"
       "  START TRANSACTION;\n"
       "  IF q < 0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'negative', MYSQL_ERRNO = 1001; END IF;\n"
       "  IF NOT EXISTS (SELECT 1 FROM stock WHERE qty >= q) THEN SIGNAL no_stock; END IF;\n"
       "  CREATE TEMPORARY TABLE tmp AS SELECT * FROM stock;\n"
       "  DROP TEMPORARY TABLE IF EXISTS tmp;\n"
       "  COMMIT;\n"
       "END",
       {"3:chk", "1:stock", "1:tmp"}},
      {"server's view text with functions and casts",
       "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY INVOKER VIEW `v` AS select "
       "cast(`t`.`a` as char charset utf8mb4) AS `c`,current_timestamp() AS `now`,if(`t`.`b` is null,0,1) AS `f`,"
       "convert(`t`.`s` using latin1) AS `s`,timestampdiff(DAY,`t`.`d`,curdate()) AS `age`,"
       "count(distinct `t`.`a`) AS `n`,substr(`t`.`s`,1,2) AS `p` "
       "from (`t` left join `u` on(`u`.`id` = `t`.`a`)) where `t`.`d` > curdate() - interval 1 day "
       "group by `t`.`a` order by `t`.`a` desc limit 10",
       {"1:t", "1:u", "1:v"}},
      {"keyword names as columns", "SELECT status, name, comment, date, type, `key` FROM data", {"1:data"}},
      {"with query: its name is no table",
       "WITH c AS (SELECT id FROM orders) SELECT * FROM c JOIN db.c ON 1",
       {"1:db.c", "1:orders"}},
      {"recursive with query",
       "WITH RECURSIVE tree (id, parent) AS (SELECT id, parent FROM nodes WHERE parent IS NULL "
       "UNION ALL SELECT n.id, n.parent FROM nodes n JOIN tree ON n.parent = tree.id) SELECT * FROM tree",
       {"1:nodes"}},
      {"view with two with queries, one using the other",
       "CREATE VIEW v AS WITH a AS (SELECT x FROM t1), `b` AS (SELECT x FROM a JOIN t2 USING (x)) "
       "SELECT f(x) FROM b",
       {"2:f", "1:t1", "1:t2", "1:v"}},
      {"with query in a subquery and a derived table",
       "SELECT * FROM (WITH d AS (SELECT 1 AS x FROM t1) SELECT x FROM d) AS q "
       "WHERE q.x IN (WITH e AS (SELECT x FROM t2) SELECT x FROM e)",
       {"1:t1", "1:t2"}},
      {"window functions",
       "SELECT ROW_NUMBER() OVER (PARTITION BY a, b ORDER BY c DESC), "
       "SUM(x) OVER (ORDER BY d ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), "
       "LAG(x, 1) OVER (ORDER BY d RANGE BETWEEN INTERVAL 1 DAY PRECEDING AND 2 FOLLOWING), "
       "COUNT(*) OVER w, RANK() OVER (), AVG(x) OVER (ROWS 3 PRECEDING), g(x) FROM t",
       {"2:g", "1:t"}},
      {"routine with a with query and a window",
       "CREATE PROCEDURE p() BEGIN\n"
       "  INSERT INTO ranked SELECT id, DENSE_RANK() OVER (ORDER BY score) FROM scores;\n"
       "  SELECT * FROM (WITH top AS (SELECT id FROM ranked) SELECT id FROM top) AS x;\n"
       "END",
       {"3:p", "1:ranked", "1:scores"}},
      {"frame words as column names", "SELECT current, preceding, following, unbounded FROM frames", {"1:frames"}},
      {"named windows, one built on the other",
       "SELECT ROW_NUMBER() OVER w, SUM(x) OVER (w2 ORDER BY d), AVG(x) OVER (`w` ROWS 1 PRECEDING) FROM t "
       "WHERE a > 0 GROUP BY a HAVING COUNT(*) > 1 WINDOW w AS (PARTITION BY a), w2 AS (w ROWS 2 PRECEDING) "
       "ORDER BY a",
       {"1:t"}},
      {"with query before update",
       "WITH old AS (SELECT id FROM orders WHERE d < 1) "
       "UPDATE items JOIN old ON items.o = old.id SET items.flag = 1",
       {"1:items", "1:orders"}},
      {"recursive with query before delete",
       "WITH RECURSIVE d AS (SELECT id FROM nodes WHERE p IS NULL UNION ALL SELECT n.id FROM nodes n JOIN d ON "
       "n.p = d.id) DELETE FROM nodes WHERE id IN (SELECT id FROM d)",
       {"1:nodes"}},
      {"with query before insert", "WITH c AS (SELECT a FROM src) INSERT INTO dst SELECT a FROM c", {"1:dst", "1:src"}},
      {"with query before delete in a routine",
       "CREATE PROCEDURE p() BEGIN\n  WITH x AS (SELECT id FROM a) DELETE FROM b WHERE id IN (SELECT id FROM x);\nEND",
       {"1:a", "1:b", "3:p"}},
  };
  for (const auto& c : cases) {
    // With false, table names keep their letter case, while routine names come back in lower case
    // all the same: MyFunc is expected as myfunc next to MyTable.
    const auto ctx = ParseMySQLStatement(c.Text, false);
    // The message quotes up to 30 characters from the failing token on. ErrorPos counts from 1,
    // hence the minus 1, and it is 0 when no error was recorded, which must not be decremented. An
    // error at the end of the text has a position one past the last character; after the
    // subtraction that equals the length, which substr accepts and answers with an empty string.
    EXPECT_EQ(ctx->ErrorText, "") << c.Name << " at " << ctx->ErrorPos << ": "
                                  << c.Text.substr(ctx->ErrorPos ? ctx->ErrorPos - 1 : 0, 30);
    EXPECT_EQ(Found(*ctx), c.Expected) << c.Name;
    // Found loops over Names only, so surplus entries in Qualifiers would go unnoticed without
    // this comparison of the two parallel lists.
    EXPECT_EQ(ctx->Names.Count(), ctx->Qualifiers.Count()) << c.Name;
  }
}

// One text that must be refused, with the span of the token at fault and the names collected up to
// that point.
struct ErrorCase {
  const char* Name;
  std::string Text;
  // Counted from 1, like ErrorPos. When the text ends too early it is the length of the text plus
  // 1.
  int Pos;
  // Zero when the text ends too early, since there is no token to cover.
  int Length;
  // Names found before the failure are still reported: "CALL db.p" fails for want of brackets, yet
  // yields "3:db.p".
  std::vector<std::string> Expected;
};

// A failed parse must still return a result object with the error fields filled in, so the loop
// reads it without a null check or an exception handler.
TEST(MyParser, SyntaxErrorsNameThePlace) {
  // The position is that of the first token the grammar can't accept, not of the clause it belongs
  // to. In "SELECT a FROM t WHERE a = = 1" the first equals sign at 25 is fine and the second at
  // 27 is the error, with length 1. "CALL db.p" has 9 characters, so its error is at 10 with
  // length 0. An unclosed string is one token up to the end of the text: in "SELECT 'abc FROM t"
  // it starts at 8 and is 11 long. Trailing comments and line ends count towards the end position,
  // which gives 23 for the text of comments only.
  const std::vector<ErrorCase> cases = {
      {"call without brackets is incomplete", "CALL db.p", 10, 0, {"3:db.p"}},
      {"select ending after where", "SELECT a FROM t WHERE", 22, 0, {"1:t"}},
      {"definer before procedure", "CREATE DEFINER=root@localhost PROCEDURE p() SELECT 1", 31, 9, {}},
      {"definer before function", "CREATE DEFINER=`a`@`b` FUNCTION f() RETURNS INT RETURN 1", 24, 8, {}},
      {"definer before event", "CREATE DEFINER=CURRENT_USER EVENT e ON SCHEDULE AT NOW() DO SELECT 1", 29, 5, {}},
      {"empty text", "", 1, 0, {}},
      {"only comments", "/* nothing */ -- here\n", 23, 0, {}},
      {"invalid token", "SELECT 'abc FROM t", 8, 11, {}},
      {"garbage", "SELECT a FROM t WHERE a = = 1", 27, 1, {"1:t"}},
      {"with query without its body", "WITH c AS SELECT 1", 11, 6, {}},
      {"window frame without a bound", "SELECT SUM(a) OVER (ROWS) FROM t", 25, 1, {}},
      {"window clause without a definition", "SELECT a FROM t WINDOW", 23, 0, {"1:t"}},
      {"with query before a statement that takes none", "WITH c AS (SELECT 1) CALL p()", 22, 4, {}},
  };
  for (const auto& c : cases) {
    const auto ctx = ParseMySQLStatement(c.Text, false);
    // The exact wording matters, because nesting that is too deep is reported with a different
    // text.
    EXPECT_EQ(ctx->ErrorText, "Syntax error") << c.Name;
    EXPECT_EQ(ctx->ErrorPos, c.Pos) << c.Name;
    EXPECT_EQ(ctx->ErrorLength, c.Length) << c.Name;
    EXPECT_EQ(Found(*ctx), c.Expected) << c.Name;
  }
}

TEST(MyParser, AcceptsDefinerBeforeViewAndTrigger) {
  // The counterpart of the three definer cases above: the clause is refused before PROCEDURE,
  // FUNCTION and EVENT but accepted before VIEW and TRIGGER. The two texts cover an unquoted and a
  // quoted account. The names found are not compared here.
  for (const char* text : {"CREATE DEFINER=root@localhost VIEW v AS SELECT 1",
                           "CREATE DEFINER='root'@'%' TRIGGER t BEFORE DELETE ON x FOR EACH ROW SET @a = 1"})
    EXPECT_EQ(ParseMySQLStatement(text, false)->ErrorText, "") << text;
}

TEST(MyParser, LowerCaseNamesLowersTablesAndQualifiers) {
  // The flag turns MyDb.MyTable into mydb.mytable and the function's qualifier Db into db. MyFunc
  // would be lowered without the flag as well.
  const auto ctx = ParseMySQLStatement("SELECT Db.MyFunc(1) FROM MyDb.MyTable", true);
  EXPECT_EQ(Found(*ctx), (std::vector<std::string>{"2:db.myfunc", "1:mydb.mytable"}));
}

TEST(MyParser, DeepNestingIsAnErrorNotACrash) {
  // Builds "SELECT " followed by 20000 opening brackets and a 1, which makes 20008 characters. The
  // brackets are never closed, so a parser without a depth limit would reach the end of the text
  // and report a syntax error there.
  std::string text = "SELECT ";
  for (int i = 0; i < 20000; ++i) text += "(";
  text += "1";
  const auto ctx = ParseMySQLStatement(text, false);
  // Getting this text instead of "Syntax error" proves that the depth limit stopped the parse
  // before the end of the text was reached.
  EXPECT_EQ(ctx->ErrorText, "Statement nested too deeply");
}

}  // namespace
