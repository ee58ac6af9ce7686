/*
 * Checks the MySQL splitter at three levels. Small tables pin statement texts, positions, lines,
 * kinds and object names; a fixed dump is then compared piece by piece with a hand-written list;
 * and two tests send split scripts to a MariaDB server, where a wrong cut shows up as a syntax
 * error or as different data. The server tests pass the parser's output through ServerStatements
 * to RunOnServer, which feeds it to the command line client. They use fixed database names, so two
 * runs against one server at the same time would disturb each other.
 */
#include "MySQLParser.h"

#include <gtest/gtest.h>

#include "Process.h"
#include "SplitterTestSupport.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

std::vector<SplitStatement> Split(const std::string& script) {
  return SplitWith<TMyParser>(script);
}

TEST(TMyParser, SplitsScripts) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<SplitStatement> statements;
  };
  // Each expected piece holds the text, first position, last position and line. Positions start at
  // 1, count bytes of the script as given and include the terminator: "SELECT 1,\r\n  2;" ends at
  // 15 although its text has lost the CR, and the UTF-8 case ends at 35 although it has 31
  // characters. Without a terminator the end is the last character, as in 11 to 18 for "SELECT 2".
  const Case cases[] = {
      {"empty script", "", {}},
      {"only comments and blank pieces", "-- x\n;\n  ;\n# y\n", {}},
      {"dollar delimiter around a procedure",
       "DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\n",
       {{"DELIMITER $$", 1, 12, 1},
        {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", 14, 65, 2},
        {"DELIMITER ;", 67, 77, 3}}},
      {"default delimiter: a body semicolon does not cut",
       "CREATE PROCEDURE p() BEGIN SELECT 1; END; SELECT 2;",
       {{"CREATE PROCEDURE p() BEGIN SELECT 1; END", 1, 41, 1}, {"SELECT 2", 43, 51, 1}}},
      {"CR LF line ends become LF",
       "SELECT 1,\r\n  2;\r\n\r\nSELECT 3;\r\n",
       {{"SELECT 1,\n  2", 1, 15, 1}, {"SELECT 3", 20, 28, 4}}},
      {"strings and comments holding semicolons",
       "SELECT ';', \"a;b\", `c;d` -- e;f\n, 'g\\';h' /* i;j */;",
       {{"SELECT ';', \"a;b\", `c;d` \n, 'g\\';h' ", 1, 52, 1}}},
      {"a dropped comment still separates tokens",
       "SELECT a/* x */FROM t;SELECT 1# c\nFROM dual;",
       {{"SELECT a FROM t", 1, 22, 1}, {"SELECT 1\nFROM dual", 23, 44, 1}}},
      {"minus minus without a blank is no comment",
       "UPDATE t SET a = a--1 WHERE id = 2;",
       {{"UPDATE t SET a = a--1 WHERE id = 2", 1, 35, 1}}},
      {"a script without a final terminator", "SELECT 1;\nSELECT 2", {{"SELECT 1", 1, 9, 1}, {"SELECT 2", 11, 18, 2}}},
      {"UTF-8 text passes byte for byte",
       "SELECT 'caf\xc3\xa9;', `na\xc3\xafve` FROM \xe2\x82\xac;",
       {{"SELECT 'caf\xc3\xa9;', `na\xc3\xafve` FROM \xe2\x82\xac", 1, 35, 1}}},
      {"statement start behind leading comments", "-- head\n  /* c */ SELECT 1;", {{"SELECT 1", 19, 27, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.script), c.statements) << c.name;
}

// Kinds are plain numbers shared with the Classifies table: 59 is a DELIMITER command and 43 a
// CREATE PROCEDURE. The blank lines after the last semicolon must not add a fifth statement.
TEST(TMyParser, DelimiterCommandsAreMarked) {
  TMyParser p;
  p.ParseText("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\nSELECT 1;\n\n");
  // Asserted rather than expected, because the lines below dereference the statements by index.
  ASSERT_EQ(p.GetStatementCount(), 4);
  EXPECT_TRUE(p.GetStatement(0)->IsDelimiter());
  EXPECT_EQ(p.GetStatement(0)->Kind(), 59);
  EXPECT_FALSE(p.GetStatement(1)->IsDelimiter());
  EXPECT_EQ(p.GetStatement(1)->Kind(), 43);
  EXPECT_EQ(p.GetStatement(1)->ObjectNames.ToVector(), std::vector<std::string>{"p"});
  EXPECT_TRUE(p.GetStatement(2)->IsDelimiter());
  EXPECT_FALSE(p.GetStatement(3)->IsEmpty());
  // An index outside 0 to count - 1 gives a null pointer, not an exception.
  EXPECT_EQ(p.GetStatement(-1), nullptr);
  EXPECT_EQ(p.GetStatement(4), nullptr);
  // A second parse replaces the statements of the first.
  p.ParseText("SELECT 2;");
  EXPECT_EQ(p.GetStatementCount(), 1);
}

// The stop is requested before the parse begins, so not even the first statement may be stored.
TEST(TMyParser, StopRequestEndsTheSplit) {
  std::stop_source stop;
  stop.request_stop();
  TMyParser p;
  p.ParseText("SELECT 1; SELECT 2;", stop.get_token());
  EXPECT_EQ(p.GetStatementCount(), 0);
}

TEST(TMyParser, ParseLinesUsesTheListText) {
  TMyParser p;
  p.ParseLines(TStringList{"SELECT 1;", "SELECT 2;"});
  ASSERT_EQ(p.GetStatementCount(), 2);
  // "SELECT 1;" takes positions 1 to 9 and the list text puts a two-character line break after it,
  // so the second statement starts at 9 + 2 + 1 = 12.
  EXPECT_EQ(p.GetStatement(1)->StartPos, 12);
  EXPECT_EQ(p.GetStatement(1)->Line, 2);
}

TEST(TMyStatement, Classifies) {
  struct Case {
    std::string text;
    int kind;
    std::vector<std::string> names;
    TMetaClassRef cls;
    bool query;
  };
  // The object class and the names are independent: "SELECT 1" has the table class but no names,
  // and "SHOW TABLES" has a kind but no class. Kind 0 means unclassified, as for an INSERT without
  // INTO. Names come out unquoted, so `my``t` becomes my`t. The query flag can depend on more than
  // the first word: HANDLER t READ is a query, HANDLER t OPEN is not.
  const Case cases[] = {
      {"insert into `t` values (1)", 7, {"t"}, &TMyTableClass, false},
      {"INSERT t VALUES (1)", 0, {}, nullptr, false},
      {"  ((SELECT a FROM t1, t2 WHERE x = 1", 9, {"t1", "t2"}, &TMyTableClass, true},
      {"SELECT 1", 9, {}, &TMyTableClass, true},
      {"CREATE TABLE IF NOT EXISTS `my``t` (a int)", 4, {"my`t"}, &TMyTableClass, false},
      {"drop table a, b", 6, {"a", "b"}, &TMyTableClass, false},
      {"LOCK TABLES a READ, b WRITE", 18, {"a", "b"}, &TMyTableClass, false},
      {"CREATE\n\tDATABASE  shop", 1, {"shop"}, &TMyDatabaseClass, false},
      {"CREATE ALGORITHM=MERGE VIEW v AS SELECT 1", 40, {"v"}, &TMyViewClass, false},
      {"CREATE DEFINER=x PROCEDURE p() SELECT 1", 0, {}, nullptr, false},
      {"HANDLER t READ FIRST", 51, {"t"}, &TMyTableClass, true},
      {"HANDLER t OPEN", 50, {"t"}, &TMyTableClass, false},
      {"SHOW TABLES", 33, {}, nullptr, true},
      {"SET NAMES utf8", 39, {}, nullptr, false},
      {"CALL p(1)", 46, {"p"}, &TMyProcedureClass, true},
      {"CREATE EVENT e ON SCHEDULE EVERY 1 DAY DO SELECT 1", 54, {"e"}, &TMyEventClass, false},
      {"DROP TRIGGER tr", 53, {"tr"}, &TMyTriggerClass, false},
      {"CREATE UNIQUE INDEX ix ON t (a)", 20, {"ix"}, &TMyIndexClass, false},
      {"DELIMITER //", 59, {}, nullptr, false},
  };
  TMyParser parser;
  for (const auto& c : cases) {
    TMyStatement s(&parser);
    // SetText alone has to bring kind, names and class up to date; nothing here calls Analyze.
    s.SetText(c.text);
    EXPECT_EQ(s.Kind(), c.kind) << c.text;
    EXPECT_EQ(s.ObjectNames.ToVector(), c.names) << c.text;
    EXPECT_EQ(s.ObjectClass(), c.cls) << c.text;
    EXPECT_EQ(s.IsQuery(), c.query) << c.text;
  }
}

// A dump as mysqldump writes it, with a hand-written part after it.
const char* const kDump = R"SQL(-- MySQL dump 10.19  Distrib 10.11.6-MariaDB, for debian-linux-gnu (x86_64)
--
-- Host: localhost    Database: shop
-- ------------------------------------------------------
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8mb4 */;
/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;

--
-- Table structure for table `item`
--

DROP TABLE IF EXISTS `item`;
CREATE TABLE `item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(100) NOT NULL, -- a comment; with a semicolon
  `note` text, # another; one
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

LOCK TABLES `item` WRITE;
/*!40000 ALTER TABLE `item` DISABLE KEYS */;
INSERT INTO `item` VALUES (1,'semi;colon','it\'s -- not a comment'),(2,'GO','# neither; \\'),(3,'a''b','/* nor */ this');
/*!40000 ALTER TABLE `item` ENABLE KEYS */;
UNLOCK TABLES;

DELIMITER ;;
CREATE PROCEDURE `add_item`(IN p_name VARCHAR(100))
BEGIN
  DECLARE n INT DEFAULT 0;
  SELECT COUNT(*) INTO n FROM item;
  IF n < 100 THEN
    INSERT INTO item (name, note) VALUES (p_name, CONCAT('count;', n));
  END IF;
END ;;
/*!50003 CREATE*/ /*!50003 TRIGGER `item_bi` BEFORE INSERT ON `item` FOR EACH ROW BEGIN
  IF NEW.note IS NULL THEN SET NEW.note = 'none;'; END IF;
END */;;
DELIMITER ;

CREATE FUNCTION item_count() RETURNS INT READS SQL DATA
BEGIN
  -- inside a body comments stay
  RETURN (SELECT CASE WHEN COUNT(*) > 0 THEN COUNT(*) ELSE 0 END FROM item);
END;
CALL add_item('four;4');
SELECT item_count()
)SQL";

// The line is where the statement's own text begins in kDump, counted from 1, after any comments
// in front of it.
struct DumpStatement {
  int line, kind;
  bool delimiter;
  std::string text;
};

const std::vector<DumpStatement>& DumpStatements() {
  static const std::vector<DumpStatement> kStatements = {
      {5, 0, false, "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */"},
      {6, 0, false, "/*!40101 SET NAMES utf8mb4 */"},
      {7, 0, false, "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */"},
      {13, 6, false, "DROP TABLE IF EXISTS `item`"},
      {14, 4, false,
       "CREATE TABLE `item` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n  `name` varchar(100) NOT NULL, \n"
       "`note` text, \nPRIMARY KEY (`id`)\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"},
      {21, 18, false, "LOCK TABLES `item` WRITE"},
      {22, 0, false, "/*!40000 ALTER TABLE `item` DISABLE KEYS */"},
      {23, 7, false,
       "INSERT INTO `item` VALUES (1,'semi;colon','it\\'s -- not a comment'),(2,'GO','# neither; \\\\'),"
       "(3,'a''b','/* nor */ this')"},
      {24, 0, false, "/*!40000 ALTER TABLE `item` ENABLE KEYS */"},
      {25, 19, false, "UNLOCK TABLES"},
      {27, 59, true, "DELIMITER ;;"},
      {28, 43, false,
       "CREATE PROCEDURE `add_item`(IN p_name VARCHAR(100))\nBEGIN\n  DECLARE n INT DEFAULT 0;\n"
       "  SELECT COUNT(*) INTO n FROM item;\n  IF n < 100 THEN\n"
       "    INSERT INTO item (name, note) VALUES (p_name, CONCAT('count;', n));\n  END IF;\nEND "},
      {36, 0, false,
       "/*!50003 CREATE*/ /*!50003 TRIGGER `item_bi` BEFORE INSERT ON `item` FOR EACH ROW BEGIN\n"
       "  IF NEW.note IS NULL THEN SET NEW.note = 'none;'; END IF;\nEND */"},
      {39, 59, true, "DELIMITER ;"},
      {41, 47, false,
       "CREATE FUNCTION item_count() RETURNS INT READS SQL DATA\nBEGIN\n  -- inside a body comments stay\n"
       "  RETURN (SELECT CASE WHEN COUNT(*) > 0 THEN COUNT(*) ELSE 0 END FROM item);\nEND"},
      {46, 46, false, "CALL add_item('four;4')"},
      {47, 9, false, "SELECT item_count()\n"},
  };
  return kStatements;
}

TEST(TMyParser, SplitsADump) {
  const std::string dump = kDump;
  TMyParser p;
  p.ParseText(dump);
  const auto& expected = DumpStatements();
  // Both lists must have the same length before the loop indexes them in step.
  ASSERT_EQ(p.GetStatementCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const TBaseStatement& s = *p.GetStatement(static_cast<int>(i));
    const DumpStatement& e = expected[i];
    EXPECT_EQ(s.GetText(), e.text) << i;
    EXPECT_EQ(s.Line, e.line) << i;
    EXPECT_EQ(s.Kind(), e.kind) << i;
    EXPECT_EQ(s.IsDelimiter(), e.delimiter) << i;
    // The start is the statement's first character; the end its terminator's last.
    const size_t head = std::min<size_t>(12, e.text.size());
    // Only the first 12 characters are compared, since dropped comments make a longer text differ
    // from the dump. "DELIMITER ;" has just 11, hence the minimum.
    EXPECT_EQ(dump.compare(static_cast<size_t>(s.StartPos - 1), head, e.text, 0, head), 0) << i;
    if (i + 1 < expected.size() && !e.delimiter) {
      const char* terminator = e.line >= 28 && e.line < 39 ? ";;" : ";";
      // EndPos counts from 1 and includes the terminator, so it equals the zero-based offset just
      // past it: an end of 65 with a two-character terminator means the offset 63.
      EXPECT_EQ(dump.substr(static_cast<size_t>(s.EndPos) - strlen(terminator), strlen(terminator)), terminator) << i;
    }
  }
}

// Runs statements in one session of the mariadb client, each exactly as given:
// the client's own delimiter is a text that no statement holds. The client
// stops at the first failing statement and names it.
TProcessResult RunOnServer(const testenv::MariaDbSettings& db, const std::string& database,
                           const std::vector<std::string>& statements) {
  const std::string program = FindProgram("mariadb");
  // The client accepts --no-defaults only as the first argument; it keeps option files of the
  // machine out of the test. TCP is forced because the client would use a socket for "localhost".
  // Raw output without column names leaves backslashes unescaped, so results can be compared as
  // plain text, and --comments sends comments on to the server.
  std::vector<std::string> args = {"--no-defaults",
                                   "--protocol=tcp",
                                   "-h",
                                   db.Host,
                                   "-P",
                                   std::to_string(db.Port),
                                   "-u",
                                   db.User,
                                   "--batch",
                                   "--raw",
                                   "--skip-column-names",
                                   "--comments",
                                   "--delimiter=#~tv~#"};
  // Creating and dropping databases happens with no database selected, since the one named may not
  // exist yet.
  if (!database.empty()) args.push_back("--database=" + database);
  TProcessOptions o;
  // Input has to hold a string before the loop appends through it.
  o.Input.emplace();
  // The delimiter stands on its own line, so a line comment at the end of a statement can't
  // swallow it.
  for (const std::string& sql : statements) *o.Input += sql + "\n#~tv~#\n";
  o.ExtraEnv = {"MYSQL_PWD=" + db.Password};
  return RunProcess(program, args, o);
}

TProcessResult RunOnServer(const testenv::MariaDbSettings& db, const std::string& database, const std::string& sql) {
  return RunOnServer(db, database, std::vector<std::string>{sql});
}

// The statements a script sends to the server: DELIMITER commands and empty pieces left out.
std::vector<std::string> ServerStatements(const TBaseParser& p) {
  std::vector<std::string> out;
  for (int i = 0; i < p.GetStatementCount(); ++i) {
    const TBaseStatement& s = *p.GetStatement(i);
    // The order of the script is kept, as later statements depend on tables and routines made by
    // earlier ones.
    if (!s.IsDelimiter() && !s.IsEmpty()) out.push_back(s.GetText());
  }
  return out;
}

TEST(TMyParser, DumpRunsOnTheServerStatementByStatement) {
  TV_REQUIRE_SERVICE("mariadb");
  const auto db = testenv::MariaDb();
  ASSERT_TRUE(db);
  ASSERT_FALSE(FindProgram("mariadb").empty()) << "the mariadb client is not installed";
  const std::string database = "tv_script_split";
  // Dropping first clears what an earlier run left behind when an assertion ended it before its
  // cleanup.
  ASSERT_EQ(RunOnServer(*db, "", "DROP DATABASE IF EXISTS " + database).ExitCode, 0);
  ASSERT_EQ(RunOnServer(*db, "", "CREATE DATABASE " + database).ExitCode, 0);

  TMyParser p;
  p.ParseText(kDump);
  const std::vector<std::string> statements = ServerStatements(p);
  // The dump has 17 pieces, two of them DELIMITER commands.
  EXPECT_EQ(statements.size(), 15u);
  const TProcessResult run = RunOnServer(*db, database, statements);
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  const std::string lastOutput = run.Output;
  // The last SELECT is the one statement that prints: three rows from the INSERT and one from
  // add_item make 4.
  EXPECT_EQ(Trim(lastOutput), "4");
  // The procedure counts the rows before it inserts its own, so row 4 says "count;3". The other
  // rows show that quotes, backslashes and comment marks within strings reached the server
  // unchanged.
  const TProcessResult rows = RunOnServer(*db, database, "SELECT CONCAT_WS('|', id, name, note) FROM item ORDER BY id");
  EXPECT_EQ(rows.Output,
            "1|semi;colon|it's -- not a comment\n2|GO|# neither; \\\n3|a'b|/* nor */ this\n4|four;4|count;3\n");
  RunOnServer(*db, "", "DROP DATABASE IF EXISTS " + database);
}

// A dump that mariadb-dump itself writes (routines, triggers, events, views) is
// split and replayed into an empty database, which then holds the same objects.
TEST(TMyParser, RealDumpReplaysIntoAnEmptyDatabase) {
  TV_REQUIRE_SERVICE("mariadb");
  const auto db = testenv::MariaDb();
  ASSERT_TRUE(db);
  const std::string dumpProgram = FindProgram("mariadb-dump");
  ASSERT_FALSE(dumpProgram.empty()) << "mariadb-dump is not installed";
  const std::string source = "tv_dump_source", target = "tv_dump_target";
  for (const std::string& d : {source, target}) {
    ASSERT_EQ(RunOnServer(*db, "", "DROP DATABASE IF EXISTS " + d).ExitCode, 0);
    ASSERT_EQ(RunOnServer(*db, "", "CREATE DATABASE " + d).ExitCode, 0);
  }
  // The data holds what could mislead a splitter: semicolons, a DELIMITER command, comment marks
  // and a backslash, all inside strings. The four backslashes in C++ are two in SQL and one in the
  // stored value. The trigger comes after the INSERT, so row 2 keeps its NULL.
  const char* const objects[] = {
      "CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(50), n TEXT)",
      "INSERT INTO t VALUES (1, 'a;b', 'it''s\\\\ -- x'), (2, 'DELIMITER ;;', NULL), (3, '/* c */', '#')",
      "CREATE VIEW v AS SELECT id, s FROM t WHERE id > 1",
      "CREATE PROCEDURE p(IN x INT) BEGIN DECLARE y INT; SET y = CASE WHEN x > 0 THEN 1 ELSE 2 END; "
      "IF y = 1 THEN SELECT 'one;'; END IF; END",
      "CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC BEGIN RETURN x * 2; END",
      "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN IF NEW.n IS NULL THEN SET NEW.n = 'none;'; END IF; END",
  };
  for (const char* sql : objects) {
    const TProcessResult r = RunOnServer(*db, source, sql);
    ASSERT_EQ(r.ExitCode, 0) << r.Errors << "\n" << sql;
  }
  TProcessOptions o;
  o.ExtraEnv = {"MYSQL_PWD=" + db->Password};
  // Routines are dumped only on request. The database is named without --databases, so the dump
  // holds no CREATE DATABASE or USE and can be replayed into another one.
  const TProcessResult dump =
      RunProcess(dumpProgram,
                 {"--no-defaults", "--protocol=tcp", "-h", db->Host, "-P", std::to_string(db->Port), "-u", db->User,
                  "--routines", "--triggers", "--skip-dump-date", source},
                 o);
  ASSERT_EQ(dump.ExitCode, 0) << dump.Errors;

  TMyParser p;
  p.ParseText(dump.Output);
  int delimiters = 0;
  for (int i = 0; i < p.GetStatementCount(); ++i) delimiters += p.GetStatement(i)->IsDelimiter();
  const TProcessResult replay = RunOnServer(*db, target, ServerStatements(p));
  ASSERT_EQ(replay.ExitCode, 0) << replay.Errors;
  // A lower bound, because how often the delimiter changes is up to the dump program. It makes
  // sure that the dump did exercise DELIMITER commands.
  EXPECT_GE(delimiters, 4);
  // The new row leaves out n, so its value 'none;' proves that the trigger exists and fires in
  // both databases.
  for (const std::string& d : {source, target})
    ASSERT_EQ(RunOnServer(*db, d, "INSERT INTO t (id, s) VALUES (4, 'x')").ExitCode, 0);
  // CONCAT_WS skips NULLs, so row 2 shows as "2,DELIMITER ;;" with no third part.
  const std::string check =
      "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', id, s, n) ORDER BY id SEPARATOR '/') FROM t), "
      "(SELECT COUNT(*) FROM v), f(21), (SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = "
      "DATABASE()), (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()))";
  const TProcessResult a = RunOnServer(*db, source, check), b = RunOnServer(*db, target, check);
  ASSERT_EQ(b.ExitCode, 0) << b.Errors;
  EXPECT_EQ(Trim(b.Output), Trim(a.Output));
  // The fixed text keeps two equally wrong results from passing. After the four rows come 3 rows
  // in the view (ids 2 to 4), f(21) = 42, two routines and one trigger.
  EXPECT_EQ(Trim(b.Output), "1,a;b,it's\\ -- x/2,DELIMITER ;;/3,/* c */,#/4,x,none;|3|42|2|1");
  for (const std::string& d : {source, target}) RunOnServer(*db, "", "DROP DATABASE IF EXISTS " + d);
}

}  // namespace
