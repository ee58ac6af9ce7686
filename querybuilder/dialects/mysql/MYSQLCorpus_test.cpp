// The dialect against statements written by others, with the server as the judge: the
// SELECT statements of the MariaDB test suite (package mariadb-test-data), each run on the
// private MariaDB as written and as the dialect prints it, over the tables its own script
// made; the rows must agree, or the dialect must refuse the statement.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <mysql.h>

#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"
#include "zqMYSQLSynProvider.h"
#include "zqOdbcTestSupport.h"

namespace {

// Besides the folder check in SetUp, this name goes into the rule that RunScripts gives its run. A
// reported failure starts with the rule's name, as "some-package: /a/file.test:7: ..." does in a
// test below.
const char* const kPackage = "mariadb-test-data";
// SetUp checks this folder before it touches the server, and RunScripts lists the scripts in it.
const char* const kFolder = "/usr/share/mysql/mysql-test/main";

// The words of mysqltest's own commands (a statement starting with one is not SQL).
bool IsMysqltestCommand(const std::string& word) {
  // The lookup is exact and the words are stored in lower case, so the caller has to pass the word
  // in lower case. MysqltestStatements handles "if", "while", "delimiter", "perl", "write_file"
  // and "append_file" before it asks here, because those change how the following text is cut; the
  // other words merely cause their own statement to be dropped.
  static const std::set<std::string> kCommands = {"let",
                                                  "eval",
                                                  "echo",
                                                  "source",
                                                  "connect",
                                                  "connection",
                                                  "disconnect",
                                                  "error",
                                                  "sleep",
                                                  "real_sleep",
                                                  "exit",
                                                  "die",
                                                  "skip",
                                                  "query_vertical",
                                                  "query_horizontal",
                                                  "send",
                                                  "reap",
                                                  "send_eval",
                                                  "exec",
                                                  "exec_in_background",
                                                  "system",
                                                  "cat_file",
                                                  "remove_file",
                                                  "remove_files_wildcard",
                                                  "copy_file",
                                                  "copy_files_wildcard",
                                                  "move_file",
                                                  "file_exists",
                                                  "mkdir",
                                                  "rmdir",
                                                  "list_files",
                                                  "list_files_write_file",
                                                  "list_files_append_file",
                                                  "chmod",
                                                  "diff_files",
                                                  "shutdown_server",
                                                  "sync_slave_with_master",
                                                  "sync_with_master",
                                                  "save_master_pos",
                                                  "inc",
                                                  "dec",
                                                  "change_user",
                                                  "character_set",
                                                  "result_format",
                                                  "lowercase_result",
                                                  "replace_result",
                                                  "replace_column",
                                                  "replace_regex",
                                                  "sorted_result",
                                                  "partially_sorted_result",
                                                  "vertical_results",
                                                  "horizontal_results",
                                                  "ping",
                                                  "dirty_close",
                                                  "start_timer",
                                                  "end_timer",
                                                  "require",
                                                  "output",
                                                  "send_quit",
                                                  "send_shutdown",
                                                  "end",
                                                  "result",
                                                  "query",
                                                  "query_get_value",
                                                  "perl",
                                                  "write_file",
                                                  "append_file",
                                                  "delimiter",
                                                  "if",
                                                  "while",
                                                  "assert",
                                                  "expr",
                                                  "reset_connection"};
  // rfind(prefix, 0) can match only at position 0, so each of these is a "starts with" test. It
  // takes whole families of commands, "disable_warnings" for one, without listing them.
  return kCommands.count(word) || word.rfind("enable_", 0) == 0 || word.rfind("disable_", 0) == 0 ||
         word.rfind("wait_for_", 0) == 0;
}

// Left out: a statement that waits on purpose (sleep, benchmark: it only slows the run), and
// one whose rows hold its own text, which the print changes (the running statements of the
// process list; PROCEDURE ANALYSE, which names the columns as the statement wrote them).
bool LeftOut(const std::string& text) {
  // The searched words are in lower case, so the text is lowered first and "SELECT SLEEP(1)" is
  // found too. The search covers the whole text, literals and comments included: a statement that
  // merely quotes one of these words is left out as well.
  const std::string l = corpus::Lower(text);
  for (const char* w : {"sleep(", "benchmark(", "processlist", "procedure analyse"})
    if (l.find(w) != std::string::npos) return true;
  return false;
}

// The SQL statements of a mysqltest script in their order: mysqltest's commands ("--"
// lines, "let", "if (...)", blocks of perl and of written files) left out, the delimiter
// followed as "delimiter" changes it. A statement using a mysqltest variable ($name) cannot
// be run without mysqltest and is left out too.
std::vector<corpus::TStatement> MysqltestStatements(const std::string& t) {
  // A single position i walks through the script. In each pass the text at i is a blank or brace,
  // a "#" line, a "--" line, the head of an "if" or "while", or a statement that runs to the
  // current delimiter, and i moves past it. The order of the tests matters: the forms that end
  // with their line must be recognised before StatementEnd looks for a delimiter, or they would
  // swallow the statement after them.
  corpus::TSplitRules rules;
  // With this rule a delimiter inside a "#" comment in the middle of a statement does not end it:
  // "from t1 # x;" followed by " where a = 1;" stays one statement.
  rules.HashComments = true;
  // With this rule a backslash keeps the quote after it from closing the string, so the semicolon
  // in "c\";" belongs to the literal and does not end the statement.
  rules.BackslashEscapes = true;
  std::vector<corpus::TStatement> out;
  // The delimiter in force at position i. Both spellings of the command, "--delimiter" and
  // "delimiter", write to it, and the cutting of later statements depends on it.
  std::string delimiter = ";";
  size_t i = 0;
  // Gives the position of the newline itself, not the one after it, or the size of the text on a
  // last line without a newline. The main loop then passes over the newline as a blank.
  auto lineEnd = [&](size_t from) {
    const size_t e = t.find('\n', from);
    return e == std::string::npos ? t.size() : e;
  };
  // Here from may be any position on the command's own line. The result is the newline that ends
  // the terminator line, or the end of the text when no terminator follows, so an unclosed block
  // takes the rest of the script.
  auto skipBlock = [&](size_t from, const std::string& terminator) {  // perl, write_file: up to the EOF line
    // From here on p stands on a newline or at the end of the text, so p + 1 is where the next
    // line starts. If the newline is the last character, that next line is empty and the loop ends
    // after it.
    size_t p = lineEnd(from);
    while (p < t.size()) {
      const size_t e = lineEnd(p + 1);
      // Blanks at the end are removed before the comparison, so "EOF" followed by a space or a
      // carriage return still closes the block. Blanks in front are kept, so an indented "EOF" is
      // content.
      std::string l = t.substr(p + 1, e - p - 1);
      while (!l.empty() && std::isspace(static_cast<unsigned char>(l.back()))) l.pop_back();
      // Moved on before the comparison, so that on a match p already stands behind the terminator
      // line and the caller does not read "EOF" as the start of a statement.
      p = e;
      if (l == terminator) break;
    }
    return p;
  };
  while (i < t.size()) {
    const char c = t[i];
    // Braces at the start of a statement belong to the blocks of "if" and "while". Passing over
    // them alone lets the statements inside a block be read like the others: the body is taken
    // once, whatever the condition says.
    if (std::isspace(static_cast<unsigned char>(c)) || c == '{' || c == '}') {
      ++i;
      continue;
    }
    // Reached only between statements, where the whole line is dropped, so a semicolon in such a
    // comment cuts nothing. A "#" inside a statement is left to StatementEnd and its rules.
    if (c == '#') {
      i = lineEnd(i);
      continue;
    }
    // This form needs no delimiter, it ends with its line. The statement on the next line is still
    // read: after "--error ER_NO_SUCH_TABLE" comes "select * from t9", which is kept, and the
    // server decides whether it runs.
    if (t.compare(i, 2, "--") == 0) {  // a command of one line
      std::string cmd = t.substr(i + 2, lineEnd(i) - i - 2);
      const std::string word = corpus::LeadingWords(cmd, 1);
      if (word == "delimiter") {
        // 9 is the length of "delimiter", counted from the first character that is not a blank.
        // For "-- delimiter //" cmd is " delimiter //", the word starts at 1, and the stream gets
        // what follows from 10 on, " //".
        std::istringstream s(cmd.substr(cmd.find_first_not_of(" \t") + 9));
        // Reading with >> passes over blanks in front and stops at the next blank, so the
        // delimiter is a single word such as "//".
        s >> delimiter;
      }
      // These three commands carry lines of foreign text that may hold quotes and semicolons. The
      // block is passed over up to its "EOF" line; for other commands the position goes to the end
      // of the line.
      i = (word == "perl" || word == "write_file" || word == "append_file") ? skipBlock(i, "EOF") : lineEnd(i);
      continue;
    }
    // Only the first word is wanted, so a short piece is copied instead of the whole rest of the
    // script at each statement. The piece is longer than the longest command in the list.
    const std::string word = corpus::LeadingWords(t.substr(i, 40), 1);
    // Only the head is dropped. It has no delimiter of its own, so without this test "if ($n)",
    // the brace and the first statement of the block would be cut as one text starting with "if",
    // and that first statement would be lost.
    if (word == "if" || word == "while") {
      i = lineEnd(i);
      continue;
    }
    // e is where the delimiter stands, so text does not contain it. StatementEnd gets the rules
    // set above, which keep it from stopping at a delimiter in a comment or after an escaped
    // quote.
    const size_t e = corpus::StatementEnd(t, i, delimiter, rules);
    const std::string text = t.substr(i, e - i);
    // Taken at the first character of the statement, counting from 1. It travels with the text so
    // that a failure can name the place in the script.
    const int line = corpus::LineAt(t, i);
    // The step uses the delimiter that ended this statement, so it has to come before the branch
    // that changes it. For "delimiter //;" the text is "delimiter //" and i moves over the one
    // ";"; with the new delimiter it would move two characters. The minimum keeps i inside the
    // text when the last statement ends with the script.
    i = std::min(t.size(), e + delimiter.size());
    if (word == "delimiter") {
      // The same reading as for the "--" form, but the old delimiter has already been cut off:
      // "delimiter |;" arrives here as "delimiter |" and gives "|", and later "delimiter ;|"
      // arrives as "delimiter ;" and gives ";" back.
      std::istringstream s(text.substr(text.find_first_not_of(" \t") + 9));
      s >> delimiter;
    } else if (word == "perl" || word == "write_file" || word == "append_file") {
      // i already stands behind the delimiter. One back is still on the line of the command, so
      // skipBlock finds the newline of that line and the first line of the block is the one after
      // it. For "perl;" that is the position of the semicolon.
      i = skipBlock(i - 1, "EOF");
    } else if (!IsMysqltestCommand(word) && text.find('$') == std::string::npos && !LeftOut(text)) {
      // What gets here is no command, has no "$" anywhere, not even in a literal, and is not on
      // the left-out list. It need not be a SELECT: the table-making statements are in the list
      // too, in script order, since later queries depend on them.
      out.push_back({line, text});
    }
  }
  return out;
}

// The statements of a script that prepare its tables run on the corpus's own database as
// its own user; left out are those that would change the connection's character set (the
// reading of the rows relies on it), lift the user's time limit or change its password.
bool SetupAllowed(const std::string& text) {
  // Entries of one word allow all statements that start with it; entries of two words narrow it
  // down. "alter" alone is not in the set, so "alter table t ..." passes by its first two words
  // while "alter user ..." and "alter database ..." do not.
  static const std::set<std::string> kFirst = {"create",  "insert", "drop",     "update",      "delete",
                                               "replace", "set",    "truncate", "alter table", "alter view"};
  // The one-word form is kept because the check of SET below needs it as well.
  const std::string first = corpus::LeadingWords(text, 1);
  if (!kFirst.count(first) && !kFirst.count(corpus::LeadingWords(text, 2))) return false;
  // The words are looked for anywhere in a SET statement, so "set names utf8", "SET
  // character_set_client = ..." and "set @@max_statement_time = 0" are all refused. Other
  // statements are not searched: an insert into a table called "names" is allowed.
  const std::string l = corpus::Lower(text);
  if (first == "set")
    for (const char* w : {"names", "character", "collation_connection", "max_statement_time", "password"})
      if (l.find(w) != std::string::npos) return false;
  // Permission to run is all that is given here. Whether the statement works is for the server to
  // say, and TMariaDbCorpusServer::Setup passes no error on.
  return true;
}

// The result has 26 characters, "Zq" and 24 drawn ones, all letters and digits. SetUp puts it
// between quotes in the CREATE USER statement without escaping, so a quote or a backslash must not
// be added to the alphabet.
std::string RandomPassword() {
  std::random_device r;
  std::string s = "Zq";
  // 36 is the length of the alphabet, 26 letters and 10 digits, so the index runs from 0 to 35.
  // The two have to be changed together.
  for (int i = 0; i < 24; ++i) s += "abcdefghijklmnopqrstuvwxyz0123456789"[r() % 36];
  return s;
}

// The corpus's server over MariaDB Connector/C: values as the server sends them, byte for
// byte.
class TMariaDbCorpusServer : public corpus::TCorpusServer {
 public:
  // Opens the connection at once and raises std::runtime_error with the server's message when that
  // fails, so an object that exists is connected. The database must already exist, because the
  // connection names it.
  TMariaDbCorpusServer(int port, const std::string& user, const std::string& password, const std::string& db) {
    FMy = mysql_init(nullptr);
    // Has to stand between mysql_init and the connect, since the character set is agreed on while
    // connecting. SetupAllowed then keeps the scripts from changing it.
    mysql_options(FMy, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The host is given as a number and not as "localhost", for which the client library takes a
    // Unix socket. The account made in SetUp is bound to that same host, so the two must agree.
    if (!mysql_real_connect(FMy, "127.0.0.1", user.c_str(), password.c_str(), db.c_str(), unsigned(port), nullptr, 0))
      throw std::runtime_error(std::string("connect: ") + mysql_error(FMy));
  }
  // Closing the connection also ends its session, so temporary tables and session variables of one
  // script do not reach the next one.
  ~TMariaDbCorpusServer() override { mysql_close(FMy); }
  // The object owns the connection handle; a copy would close it a second time.
  TMariaDbCorpusServer(const TMariaDbCorpusServer&) = delete;
  TMariaDbCorpusServer& operator=(const TMariaDbCorpusServer&) = delete;

  // The result is dropped together with its Error, so a preparing statement that fails goes
  // unnoticed here, and the statements that needed it fail later on the server. Do not use it
  // where the success has to be known; call Rows and look at Error.
  void Setup(const std::string& sql) override { Rows(sql); }
  // Runs one statement and gathers the rows of all its results in one list. Failures are not
  // raised but written to Error, because a statement the server does not accept is an ordinary
  // case for the corpus.
  corpus::TRows Rows(const std::string& sql) override {
    corpus::TRows out;
    // The length is passed along, so a statement with a zero byte in it is sent whole.
    if (mysql_real_query(FMy, sql.data(), (unsigned long)sql.size())) {
      out.Error = mysql_error(FMy);
      return out;
    }
    // A statement such as CALL can give several results, and the client library takes no new query
    // on the connection before all of them are fetched. So the loop goes on even past results
    // without rows.
    do {
      // Brings the complete result to the client before the first row is looked at. The row limit
      // further down therefore does not shorten the transfer.
      MYSQL_RES* res = mysql_store_result(FMy);
      if (!res) {
        // A null result has two meanings. With a field count of zero the statement simply returns
        // no rows, as an INSERT does; with columns announced, the reading of the rows failed.
        if (mysql_field_count(FMy)) out.Error = mysql_error(FMy);
        // In a do loop "continue" jumps to the condition, so mysql_next_result is still called and
        // the following result is not lost.
        continue;
      }
      const unsigned n = mysql_num_fields(res);
      while (MYSQL_ROW row = mysql_fetch_row(res)) {
        // The lengths belong to the row just fetched and must be asked for again for each row.
        // They are needed because a value may contain zero bytes, at which a plain C string would
        // end.
        const unsigned long* len = mysql_fetch_lengths(res);
        // SQL NULL arrives as a null pointer and becomes an empty optional, while an empty string
        // becomes an optional holding "". The comparison of rows can so tell the two apart.
        std::vector<std::optional<std::string>> values;
        for (unsigned k = 0; k < n; ++k)
          values.push_back(row[k] ? std::optional<std::string>(std::string(row[k], len[k])) : std::nullopt);
        out.Rows.push_back(std::move(values));
        // The first row beyond the limit sets the error. The loop does not stop there, and the
        // rows read so far stay in the list, so a caller has to look at Error before it uses Rows.
        if (out.Rows.size() > corpus::kRowLimit) out.Error = corpus::kTooManyRows;
      }
      // Releases the rows stored by mysql_store_result; their values were copied into out before.
      mysql_free_result(res);
    } while (mysql_next_result(FMy) == 0);
    return out;
  }

 private:
  MYSQL* FMy = nullptr;
};

// The corpus runs as a user of its own that may use only its own database, with a time
// limit on every statement: the scripts' statements cannot reach the other tests' data or
// the server's settings.
// The statements of the suite that the server runs and the dialect refuses, each with the
// syntax the dialect's grammar does not have. Any other refusal fails the run.
const std::vector<corpus::TKnownRefusal> kKnownRefusals = {
    {"alter_table_online.test", R"(select @@global.delay_key_write)", "a system variable (@@name)"},
    {"alter_user.test", R"(select @@global.read_only)", "a system variable (@@name)"},
    {"analyze_format_json.test", R"(select database())", "DATABASE(), a keyword of the grammar as a function name"},
    {"ansi.test", R"(select @@sql_mode)", "a system variable (@@name)"},
    {"bootstrap.test", R"(SELECT 'bug' as '' FROM INFORMATION_SCHEMA.ENGINES WHERE engine='innodb' and SUPPORT='YES')",
     "an empty string as an alias"},
    {"cast.test", R"(select CAST(1-2 AS UNSIGNED))", "CAST or CONVERT to UNSIGNED"},
    {"cast.test", R"(select CAST(CAST(1-2 AS UNSIGNED) AS SIGNED INTEGER))", "CAST or CONVERT to UNSIGNED"},
    {"change_user.test", R"(select concat('<', user(), '>'), concat('<', current_user(), '>'), database())",
     "DATABASE(), a keyword of the grammar as a function name"},
    {"commit.test", R"(SELECT @@tx_isolation)", "a system variable (@@name)"},
    {"connect-no-db.test", R"(SELECT database())", "DATABASE(), a keyword of the grammar as a function name"},
    {"create_utf8.test", R"(select database())", "DATABASE(), a keyword of the grammar as a function name"},
    {"cte_cycle.test", R"(WITH RECURSIVE cte AS ( SELECT 1 AS a, 2 as b) CYCLE b RESTRICT SELECT * FROM cte)",
     "a WITH query"},
    {"cte_cycle.test",
     R"(WITH RECURSIVE cte AS ( SELECT 1 AS a, 2 as b UNION ALL SELECT 2, 2 FROM cte WHERE a IS NOT NULL) CYCLE b RESTRICT SELECT * FROM cte)",
     "a WITH query"},
    {"cte_grant.test", R"(with cte as (select * from t1 where i < 4) select * from cte)", "a WITH query"},
    {"cte_grant.test", R"(with cte as (select * from t1 where i < 4 group by i) select * from cte)", "a WITH query"},
    {"cte_nonrecursive.test", R"(with t as (select a from t1 where b >= 'c') select * from t2,t where t2.c=t.a)",
     "a WITH query"},
    {"cte_nonrecursive_not_embedded.test",
     R"(WITH cte1 AS (SELECT a FROM t1), cte2 AS (SELECT cte1.a FROM t1,cte1 WHERE cte1.a = t1.a), cte3 AS (SELECT cte2.a FROM t1,cte1,cte2 WHERE cte1.a = t1.a AND t1.a = cte2.a), cte4 AS (SELECT cte2.a FROM t1,cte2 WHERE cte2.a = t1.a) SELECT * FROM cte4 as r)",
     "a WITH query"},
    {"cte_nonrecursive_not_embedded.test",
     R"(WITH cte1 AS (SELECT a FROM t2), cte2 AS (SELECT cte1.a FROM t2,cte1 WHERE cte1.a = t2.a), cte3 AS (SELECT cte2.a FROM t2,cte1,cte2 WHERE cte1.a = t2.a AND t2.a = cte2.a), cte4 AS (SELECT cte2.a FROM t2,cte2 WHERE cte2.a = t2.a) SELECT * FROM cte4 as r)",
     "a WITH query"},
    {"cte_recursive.test",
     R"(with recursive s(a) as (select t.a + 10 from t), t(a) as (select t1.a from t1) select * from s)",
     "a WITH query"},
    {"cte_recursive.test",
     R"(with t1 as ( select a from t2 where t2.a=3 union select t2.a from t1,t2 where t1.a+1=t2.a ) select * from t1)",
     "a WITH query"},
    {"ctype_binary.test", R"(SELECT _binary 0x7E, _binary X'7E', _binary B'01111110')",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_collate.test", R"(SELECT latin1_f FROM t1 ORDER BY latin1_f COLLATE latin1_swedish_ci)", "COLLATE"},
    {"ctype_cp850.test", R"(SELECT '' LIKE '' ESCAPE _cp850 0xFF)",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_cp866.test", R"(SELECT _cp866'' LIKE _cp866'' ESCAPE _cp866 0xFF)",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_cp932_binlog_stm.test", R"(SELECT hex(a), hex(lower(a)), hex(upper(a)) FROM t1 ORDER BY binary(a))",
     "the BINARY operator or CONVERT ... USING BINARY"},
    {"ctype_euckr.test", R"(select hex(s1), hex(convert(s1 using utf8)) from t1 order by binary s1)",
     "the BINARY operator or CONVERT ... USING BINARY"},
    {"ctype_filename.test", R"(select convert(convert(',' using filename) using binary))",
     "the BINARY operator or CONVERT ... USING BINARY"},
    {"ctype_filename.test",
     R"(SELECT @a:=CONVERT('aя' USING filename) AS `@a`, BINARY @a, REVERSE(@a), HEX(@a), HEX(REVERSE(@a)))",
     "an assignment to a user variable (:=)"},
    {"ctype_gbk.test", R"(select hex(convert(_gbk 0xA14041 using ucs2)))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_latin1.test",
     R"(SELECT hex(a), hex(@u:=convert(a using utf8)), hex(@l:=convert(@u using latin1)), a=@l FROM t1)",
     "an assignment to a user variable (:=)"},
    {"ctype_latin1.test", R"(select hex(cast(_ascii 0x7f as char(1) character set latin1)))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_latin1_de.test", R"(select @@collation_connection)", "a system variable (@@name)"},
    {"ctype_latin2.test",
     R"(SELECT group_concat(a collate latin2_croatian_ci order by binary a) from t1 group by a collate latin2_croatian_ci)",
     "COLLATE"},
    {"ctype_latin2_ch.test", R"(select * from t1 ignore index (primary) where tt like 'Aa%')", "an index hint"},
    {"ctype_ldml.test", R"(SELECT a, HEX(WEIGHT_STRING(a)) FROM t1 ORDER BY a, LENGTH(a), BINARY a)",
     "the BINARY operator or CONVERT ... USING BINARY"},
    {"ctype_tis620.test", R"(SELECT hex(@u0:=convert(@pl0 using utf8)))", "an assignment to a user variable (:=)"},
    {"ctype_tis620.test", R"(SELECT hex(@u1:=convert(@pl1 using utf8)))", "an assignment to a user variable (:=)"},
    {"ctype_uca_partitions.test", R"(SELECT * FROM t1 PARTITION (p0) ORDER BY c1)", "PARTITION selection"},
    {"ctype_uca_partitions.test", R"(SELECT * FROM t1 PARTITION (p1) ORDER BY c1)", "PARTITION selection"},
    {"ctype_ucs.test", R"(select hex(a) from t1 ignore key(a) where a like 'A_' order by a)", "an index hint"},
    {"ctype_utf16.test", R"(select hex(_utf16 0x44))", "a character set introducer before a hexadecimal literal"},
    {"ctype_utf16le.test", R"(SELECT HEX(_utf16le 0x44))", "a character set introducer before a hexadecimal literal"},
    {"ctype_utf32.test", R"(select hex(_utf32 0x44))", "a character set introducer before a hexadecimal literal"},
    {"ctype_utf8.test", R"(select left(_utf8 0xD0B0D0B1D0B2,1))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_utf8.test", R"(select right(_utf8 0xD0B0D0B2D0B2,1))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_utf8_def_upgrade.test", R"(SELECT @@character_set_database)", "a system variable (@@name)"},
    {"ctype_utf8_def_upgrade.test", R"(SELECT @@character_set_database, 'taken from defaults' AS comment)",
     "a system variable (@@name)"},
    {"ctype_utf8mb4.test", R"(select left(_utf8mb4 0xD0B0D0B1D0B2,1))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_utf8mb4.test", R"(select right(_utf8mb4 0xD0B0D0B2D0B2,1))",
     "a character set introducer before a hexadecimal literal"},
    {"ctype_utf8mb4_uca.test",
     R"(SELECT GROUP_CONCAT(c1 ORDER BY c1 SEPARATOR '') FROM t1 GROUP BY c1 COLLATE utf8mb4_unicode_ci)", "COLLATE"},
    {"ctype_utf8mb4_uca.test",
     R"(SELECT GROUP_CONCAT(c1 ORDER BY c1 SEPARATOR '') FROM t1 GROUP BY c1 COLLATE utf8mb4_icelandic_ci)", "COLLATE"},
    {"ctype_utf8mb4_unicode_ci_def.test",
     R"(SELECT @@character_set_connection, @@collation_connection, @@character_set_results)",
     "a system variable (@@name)"},
    {"custom_aggregates_i_s.test",
     R"(with agg_sum as ( select f1(sal) from t1 where t1.id >=1 group by t1.id ) select * from agg_sum)",
     "a WITH query"},
    {"default_debug.test", R"(select a,b,default(b) from t1)", "DEFAULT(column)"},
    {"default_innodb.test", R"(SELECT DISTINCT v2 , v1 , DEFAULT ( v2 ) FROM v0)", "DEFAULT(column)"},
    {"default_innodb.test", R"(SELECT DISTINCT DEFAULT(v2) FROM t1)", "DEFAULT(column)"},
    {"default_session.test", R"(select default(n),default(u),default(cu),default(cr), default(d) from t1 limit 1)",
     "DEFAULT(column)"},
    {"delayed.test",
     R"(select @@global.default_storage_engine in ("memory","myisam","archive","blackhole") and @@session.default_storage_engine in ("memory","myisam","archive","blackhole") as `TRUE`)",
     "a system variable (@@name)"},
    {"delete.test", R"(select * from t1 where misc > 5 and bool is null)",
     "a column named BOOL, a keyword of the grammar"},
    {"derived.test", R"(select * from (select 2 from DUAL) b)", "FROM DUAL"},
    {"derived_split_innodb.test", R"(SELECT * FROM t1 t1a JOIN t1 t1b)", "JOIN without ON"},
    {"desc_index_range.test", R"(select * from t1 force index(a) where a in (2, 4, 6))", "an index hint"},
    {"desc_index_range.test", R"(select * from t1 force index(ab) where a>=8 and b<=50)", "an index hint"},
    {"func_bit.test", R"(SELECT CAST(CAST(18446744073709551615 AS UNSIGNED) AS DECIMAL(32))<<0 AS c1)",
     "CAST or CONVERT to UNSIGNED"},
    {"func_bit.test", R"(SELECT CAST(CAST(18446744073709551615 AS UNSIGNED) AS DOUBLE)<<0 AS c1)",
     "CAST or CONVERT to UNSIGNED"},
    {"func_bit.test", R"(SELECT COALESCE(CAST(CAST(0xFFFFFFFFFFFFFFFF AS UNSIGNED) AS DECIMAL(32))) << 0 AS c1)",
     "CAST or CONVERT to UNSIGNED"},
    {"func_bit.test", R"(SELECT COALESCE(CAST(CAST(0xFFFFFFFFFFFFFFFF AS UNSIGNED) AS DOUBLE)) << 0 AS c1)",
     "CAST or CONVERT to UNSIGNED"},
    {"func_compress.test",
     R"(select @test_compress_string:='string for test compress function aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa ')",
     "an assignment to a user variable (:=)"},
    {"func_default.test", R"(select default(str), default(strnull), default(intg), default(rel) from t1)",
     "DEFAULT(column)"},
    {"func_default.test", R"(select * from t1 where str <> default(str))", "DEFAULT(column)"},
    {"func_default.test", R"(select default(a),default(b),default(c),default(d),default(e),default(f) from t1)",
     "DEFAULT(column)"},
    {"func_encrypt_ucs2.test", R"(SELECT CHAR_LENGTH(DES_ENCRYPT(0, CHAR('1' USING ucs2))))",
     "CHAR(... USING character set)"},
    {"func_encrypt_ucs2.test", R"(SELECT CONVERT(DES_ENCRYPT(0, CHAR('1' USING ucs2)),UNSIGNED))",
     "CHAR(... USING character set)"},
    {"func_encrypt_ucs2.test", R"(SELECT CHAR_LENGTH(DES_DECRYPT(0xFF0DC9FC9537CA75F4, CHAR('1' USING ucs2))) as a)",
     "CHAR(... USING character set)"},
    {"func_encrypt_ucs2.test",
     R"(SELECT CONVERT(DES_DECRYPT(0xFF0DC9FC9537CA75F4, CHAR('1' using ucs2)), UNSIGNED) as a)",
     "CHAR(... USING character set)"},
    {"func_extract.test",
     R"(SELECT a, b, EXTRACT(DAY_HOUR FROM a), EXTRACT(DAY_HOUR FROM b) FROM t1 WHERE NOT (EXTRACT(DAY_HOUR FROM a)<=>EXTRACT(DAY_HOUR FROM b)))",
     "a compound unit in EXTRACT"},
    {"func_if.test",
     R"(select IF(0,"ERROR","this"),IF(1,"is","ERROR"),IF(NULL,"ERROR","a"),IF(1,2,3)|0,IF(1,2.0,3.0)+0)",
     "the bit operators (|, &, ^, <<, >>)"},
    {"func_if.test", R"(select if(u=1,binary st,st) s from t1 order by s)",
     "the BINARY operator or CONVERT ... USING BINARY"},
    {"func_op.test", R"(select 1+1,1-1,1+1*2,8/5,8%5,mod(8,5),mod(8,5)|0,-(1+1)*-2)",
     "the bit operators (|, &, ^, <<, >>)"},
    {"func_op.test", R"(select 1 | (1+1),5 & 3,bit_count(7))", "the bit operators (|, &, ^, <<, >>)"},
    {"func_op.test", R"(select 1 << 32,1 << 63, 1 << 64, 4 >> 2, 4 >> 63, 1<< 63 >> 60)",
     "the bit operators (|, &, ^, <<, >>)"},
    {"func_op.test", R"(select -1 | 0, -1 ^ 0, -1 & 0)", "the bit operators (|, &, ^, <<, >>)"},
    {"func_sapdb.test", R"(select extract(DAY_MICROSECOND FROM "1999-01-02 10:11:12.000123"))",
     "a compound unit in EXTRACT"},
    {"func_sapdb.test", R"(select extract(HOUR_MICROSECOND FROM "1999-01-02 10:11:12.000123"))",
     "a compound unit in EXTRACT"},
    {"func_sapdb.test", R"(select extract(MINUTE_MICROSECOND FROM "1999-01-02 10:11:12.000123"))",
     "a compound unit in EXTRACT"},
    {"func_sapdb.test", R"(select extract(SECOND_MICROSECOND FROM "1999-01-02 10:11:12.000123"))",
     "a compound unit in EXTRACT"},
    {"func_set.test",
     R"(select interval(55,10,20,30,40,50,60,70,80,90,100),interval(3,1,1+1,1+1+1+1),field("IBM","NCA","ICL","SUN","IBM","DIGITAL"),field("A","B","C"),elt(2,"ONE","TWO","THREE"),interval(0,1,2,3,4),elt(1,1,2,3)|0,elt(1,1.1,1.2,1.3)+0)",
     "the INTERVAL() function"},
    {"func_set.test", R"(SELECT INTERVAL(13, 7, 14, 21, 28, 35, 42, 49, 56))", "the INTERVAL() function"},
    {"func_set.test", R"(SELECT INTERVAL(13, 7, 14, 21, 28, 35, 42, 49, 56, 77))", "the INTERVAL() function"},
    {"func_system.test", R"(select database())", "DATABASE(), a keyword of the grammar as a function name"},
    {"func_system.test", R"(select charset(database()))", "DATABASE(), a keyword of the grammar as a function name"},
    {"func_system.test", R"(select database() = "test")", "DATABASE(), a keyword of the grammar as a function name"},
    {"func_system.test", R"(select database() = _utf8"test")",
     "DATABASE(), a keyword of the grammar as a function name"},
    {"func_time_hires.test",
     R"(select now(), curtime(0), utc_timestamp(1), utc_time(2), current_time(3), current_timestamp(4), localtime(5), localtimestamp(6), time_to_sec('12:34:56'), time_to_sec('12:34:56.789'))",
     "UTC_TIMESTAMP() with a precision"},
    {"func_weight_string.test", R"(select hex(weight_string('aa' as char(3))))", "WEIGHT_STRING(... AS type)"},
    {"func_weight_string.test", R"(select hex(weight_string('a' as char(1))))", "WEIGHT_STRING(... AS type)"},
    {"func_weight_string.test", R"(select hex(weight_string('ab' as char(1))))", "WEIGHT_STRING(... AS type)"},
    {"type_char.test", R"(SELECT a, CAST(a AS UNSIGNED) FROM t1 ORDER BY a)", "CAST or CONVERT to UNSIGNED"},
    {"type_int.test", R"(SELECT @a := 1 FROM t1 ORDER BY STRCMP(STDDEV_SAMP(a), 'bar'))",
     "an assignment to a user variable (:=)"},
    {"type_int.test", R"(SELECT COALESCE(@a:=1) FROM t1 ORDER BY STRCMP(STDDEV_SAMP(a), 'bar'))",
     "an assignment to a user variable (:=)"},
    {"type_interval.test",
     R"(SELECT EXTRACT(DAY FROM a) AS d, EXTRACT(HOUR FROM a) AS h, a, CAST(a AS INTERVAL DAY_SECOND(6)) AS cast_itds FROM t1)",
     "CAST to TIME(n) or INTERVAL"},
    {"type_temporal_innodb.test", R"(SELECT * FROM t1 IGNORE KEY (b) WHERE b='')", "an index hint"},
    {"type_time_6065.test",
     R"(SELECT * FROM t2 STRAIGHT_JOIN t1 IGNORE INDEX(col_time_key) WHERE col_time_key = col_datetime_key)",
     "STRAIGHT_JOIN"},
    {"type_time_6065.test",
     R"(SELECT * FROM t2 STRAIGHT_JOIN t1 FORCE INDEX (col_time_key) WHERE col_time_key = col_datetime_key)",
     "STRAIGHT_JOIN"},
    {"type_time_hires.test", R"(select cast(1e-6 as time(6)))", "CAST to TIME(n) or INTERVAL"},
    {"type_varbinary.test", R"(SELECT c1 FROM t1 IGNORE KEY(c1) WHERE 'a' BETWEEN 0 AND (c1))", "an index hint"},
    {"type_varbinary.test", R"(SELECT c1 FROM t1 IGNORE KEY(c1) WHERE '#' BETWEEN c1 AND 0)", "an index hint"},
    {"type_varchar.test", R"(select binary v='a' from t1)", "the BINARY operator or CONVERT ... USING BINARY"},
    {"type_varchar.test", R"(select binary v='a ' from t1)", "the BINARY operator or CONVERT ... USING BINARY"},
};

// SetUp leaves an account and its rights but no database: a test creates "qbcorpus" itself through
// Admin before it opens a TMariaDbCorpusServer. The names are fixed, so two runs against the same
// server at the same time would drop each other's data.
class MySQLCorpus : public ::testing::Test {
 public:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    TV_REQUIRE_PACKAGE_FOLDER(kFolder, kPackage);
    // Gives something that may be empty, hence the assertion before it is dereferenced.
    auto admin = odbctest::MariaDbConnStr();
    ASSERT_TRUE(admin);
    Admin = std::make_unique<odbctest::Conn>(*admin);
    // Drawn anew for each test, as the account is made anew too.
    const std::string password = RandomPassword();
    // The order counts. The drops come before the creation so that remains of an interrupted run
    // do no harm, and the account must exist before it gets rights. The grant names a database
    // that is not there yet; MariaDB keeps such rights apart from the database, so they also
    // outlast the dropping and creating between scripts. The time limit belongs to the account, so
    // it holds for new connections without being set again.
    for (const std::string& sql :
         {std::string("drop user if exists 'qbcorpus'@'127.0.0.1'"),
          "create user 'qbcorpus'@'127.0.0.1' identified by '" + password + "' with max_statement_time 5",
          std::string("drop database if exists qbcorpus"),
          std::string("grant all on qbcorpus.* to 'qbcorpus'@'127.0.0.1'")})
      Admin->Exec(sql);
    Port = testenv::MariaDb()->Port;
    Password = password;
  }
  // googletest calls this also when SetUp stopped early. Admin is then possibly still null, and
  // there is nothing to remove.
  void TearDown() override {
    if (!Admin) return;
    Admin->Exec("drop database if exists qbcorpus");
    Admin->Exec("drop user if exists 'qbcorpus'@'127.0.0.1'");
  }
  // The connection with the rights to create and drop databases and users. The scripts' own
  // statements never go through it; they run on a TMariaDbCorpusServer as the restricted user.
  std::unique_ptr<odbctest::Conn> Admin;
  int Port = 0;
  std::string Password;
};

// The scripts the suite does not mark as big (…_big, …-big), in sorted name order, that
// keep(name) takes; from each at most perFile statements the server accepts, total in all.
// Each script starts on an empty database and a new connection.
corpus::TCorpusCounts RunScripts(const MySQLCorpus& f, const std::function<bool(const std::string&)>& keep,
                                 size_t perFile, size_t total) {
  // One context serves all scripts, so the server version set on its provider for the first script
  // holds for the later ones.
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  // The run lives across the loop as well: its counts and the total limit go over all scripts,
  // while perFile starts again with each.
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{kPackage, perFile, total}, kKnownRefusals);
  const std::vector<std::string> files = corpus::PackageFiles(kFolder, [&](const std::string& n) {
    return corpus::EndsWith(n, ".test") && n.find("_big") == std::string::npos && n.find("-big") == std::string::npos &&
           keep(n);
  });
  // Without this check a wrong folder would look like a run with nothing to complain about. EXPECT
  // is used because googletest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(files.empty()) << kFolder;
  bool versionSet = false;
  for (const std::string& file : files) {
    // Dropping first removes the tables of the previous script. Both statements must come before
    // the connection below, which names the database and would be refused without it.
    f.Admin->Exec("drop database if exists qbcorpus");
    f.Admin->Exec("create database qbcorpus");
    // Declared inside the loop, so the connection closes at the end of each pass and session
    // settings made by one script are gone for the next.
    TMariaDbCorpusServer server(f.Port, "qbcorpus", f.Password, "qbcorpus");
    // The suite's own runner starts its servers with MyISAM as the default engine.
    server.Setup("set session default_storage_engine = MyISAM");
    // Asked once, on the first connection, since the server stays the same throughout the run.
    if (!versionSet) {
      const corpus::TRows v = server.Rows("select version()");
      EXPECT_EQ(v.Error, "");
      // Rows, columns and the value itself are checked before use. If the server gives no version,
      // the provider keeps the one it has, and the flag is set all the same, so the question is
      // not repeated.
      if (!v.Rows.empty() && !v.Rows[0].empty() && v.Rows[0][0]) d.Provider.SetServerVersion(*v.Rows[0][0]);
      versionSet = true;
    }
    // The script is cut into statements first, and the run gets SetupAllowed as the filter for the
    // preparing ones.
    run.RunFile(server, file, MysqltestStatements(corpus::ReadPackageFile(file)), SetupAllowed);
    // Leaves before the next script gets its database, so a limited run does not pay for the
    // scripts it will not use.
    if (run.Full()) break;
  }
  // Printed on success too, so that the log shows how much was compared and not just that nothing
  // failed.
  std::cout << kPackage << ": " << run.Counts << "\n";
  return run.Counts;
}

// Every script: the first two statements the server accepts from each, three hundred in all.
TEST_F(MySQLCorpus, StatementsOfTheTestSuitePrintWithTheirMeaning) {
  // At two statements per script, three hundred need at least 150 scripts that yield something,
  // which spreads the sample over the suite instead of filling it from the first few.
  const corpus::TCorpusCounts c = RunScripts(
      *this, [](const std::string&) { return true; }, 2, 300);
  // The total is also the upper limit, so equality means that the limit was reached.
  EXPECT_EQ(c.Accepted, 300u) << "the package gave fewer statements than the rule takes";
}

// The suite's tests of functions and types (func_*, type_*), whose statements are mostly the
// literals and expressions a print can misread: the first four the server accepts from each.
TEST_F(MySQLCorpus, StatementsOfTheFunctionAndTypeTestsPrintWithTheirMeaning) {
  // The total is far out of reach: at four per script it would take 25000 scripts. So the limit
  // per script alone decides how many are taken, and the check below is a lower bound instead of
  // an exact number.
  const corpus::TCorpusCounts c = RunScripts(
      *this, [](const std::string& n) { return n.rfind("func_", 0) == 0 || n.rfind("type_", 0) == 0; }, 4, 100000);
  // The package holds about three hundred of them that the server runs here.
  EXPECT_GE(c.Accepted, 250u) << "the reader found fewer statements in the package than it holds";
}

// The nesting the server takes: the dialect reads it, and the print returns the same rows.
// MariaDB refuses 100 nested sub-queries ("Too high level of nesting for select"); 61 it takes.
TEST_F(MySQLCorpus, NestingTheServerTakesPrintsWithItsMeaning) {
  // Needed here because SetUp only removes the database; it must precede the connection.
  Admin->Exec("create database qbcorpus");
  TMariaDbCorpusServer server(Port, "qbcorpus", Password, "qbcorpus");
  server.Setup("create table t (a int)");
  server.Setup("insert into t values (1)");
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  // Both limits, 10, lie above the four statements expected below, so none is cut off by the rule.
  // No list of known refusals is given, so a refusal would fail the run.
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"nesting", 10, 10});
  run.RunFile(server, "deep", corpus::DeepStatements("t", "a", 61));
  // Guards against a run that passes because the server took none of the statements.
  EXPECT_EQ(run.Counts.Accepted, 4u) << run.Counts;
  EXPECT_EQ(run.Counts.Refused, 0u) << run.Counts;
}

// The run itself tells a print with another meaning, naming the package, file and line:
// other rows, rows in another order under ORDER BY, a print the server refuses. Rows in
// another order without ORDER BY are the same rows.
TEST_F(MySQLCorpus, ARunTellsAPrintWithAnotherMeaning) {
  Admin->Exec("create database qbcorpus");
  TMariaDbCorpusServer server(Port, "qbcorpus", Password, "qbcorpus");
  server.Setup("create table t (a int)");
  // Three rows are enough to tell the cases apart: "a > 1" leaves 2 and 3, and the ascending and
  // descending orders differ.
  server.Setup("insert into t values (1), (2), (3)");
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  // Printed stands in for what the dialect would print. Case one gives 2, 3 against 1, 2, 3; case
  // two gives 3, 2, 1 against 1, 2, 3 under ORDER BY; case three gives the same two rows in
  // another order where none was asked for; case four is no valid SQL; case five is the same text.
  struct TCase {
    const char* Original;
    const char* Printed;
    bool Fails;
  } cases[] = {
      {"select a from t where a > 1", "select a from t", true},
      {"select a from t order by a desc", "select a from t order by a", true},
      {"select a from t where a > 1", "select a from t where a > 1 order by a desc", false},
      {"select a from t", "select a from t where", true},
      {"select a from t", "select a from t", false},
  };
  for (const TCase& c : cases) {
    // A new run for each case, so the counts checked at the end belong to this case alone.
    corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"some-package", 10, 10});
    // Replaces the printing step and ignores the statement that was read, which makes a wrong
    // print possible on demand.
    run.Printer = [&](TSQLSelectStatement&, const std::string&) { return std::string(c.Printed); };
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      // The run reports by failing the current test, so the reporter catches these failures in the
      // array. The inner braces matter: they end the catching before the checks below, whose own
      // failures would otherwise land in the array unseen. The 7 is the script line that the
      // message must repeat.
      run.RunFile(server, "/a/file.test", {{7, c.Original}});
    }
    // ASSERT and not EXPECT, because the message at index 0 is read next and must exist.
    ASSERT_EQ(failures.size(), c.Fails ? 1 : 0) << c.Original << " / " << c.Printed;
    if (c.Fails) {
      EXPECT_THAT(failures.GetTestPartResult(0).message(),
                  ::testing::HasSubstr("some-package: /a/file.test:7: the print reads otherwise"));
    }
    // Accepted speaks of the server and the original text, so it is 1 even where the print was
    // found wrong.
    EXPECT_EQ(run.Counts.Accepted, 1u) << c.Original;
  }
}

// A statement that the server runs and the dialect refuses fails the run unless the corpus's
// list names it (file and text, blanks made one); a listed one that the dialect reads is
// counted and told.
TEST_F(MySQLCorpus, ARunFailsOnARefusalThatIsNotListed) {
  Admin->Exec("create database qbcorpus");
  TMariaDbCorpusServer server(Port, "qbcorpus", Password, "qbcorpus");
  // The table stays empty: what counts here is whether the dialect reads the statement, not what
  // the rows are.
  server.Setup("create table t (a int)");
  TzqDialectTestContext<TzqMYSQLSyntaxProvider> d;
  // One entry for each way a listing can turn out: it matches and excuses the refusal, it names a
  // statement that is read by now, or it has the right text under another file. The entries carry
  // the bare file name, although the run is given "/a/file.test".
  const std::vector<corpus::TKnownRefusal> known = {
      {"file.test", "select @@sql_mode", "a system variable"},
      {"file.test", "select a from t where a > 1", "once refused"},
      {"other.test", "select @@version", "listed for another file"},
  };
  // The first text has two blanks and the third a line break, yet both match their entries. The
  // second is listed under "other.test" only, so it fails. The fourth is neither listed nor
  // refused and leaves both counters at 0.
  struct TCase {
    const char* Text;
    bool Fails;
    size_t Refused, NowRead;
  } cases[] = {
      {"select  @@sql_mode", false, 1, 0},
      {"select @@version", true, 1, 0},
      {"select a\n  from t where a > 1", false, 0, 1},
      {"select a from t", false, 0, 0},
  };
  for (const TCase& c : cases) {
    corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"some-package", 10, 10}, known);
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      run.RunFile(server, "/a/file.test", {{3, c.Text}});
    }
    // A listed statement that the dialect now reads gives no failure; it shows in NowRead alone.
    ASSERT_EQ(failures.size(), c.Fails ? 1 : 0) << c.Text;
    if (c.Fails) {
      EXPECT_THAT(
          failures.GetTestPartResult(0).message(),
          ::testing::HasSubstr("some-package: /a/file.test:3: the dialect refuses a statement the server runs"));
      // The message also contains a ready entry for kKnownRefusals, with the reason left as "..."
      // to be filled in. The text can be fixed here because just one of the cases fails.
      EXPECT_THAT(failures.GetTestPartResult(0).message(),
                  ::testing::HasSubstr("{\"file.test\", R\"(select @@version)\", \"...\"},"));
    }
    // A refused statement was still run by the server, so it counts as accepted and as refused.
    EXPECT_EQ(run.Counts.Accepted, 1u) << c.Text;
    EXPECT_EQ(run.Counts.Refused, c.Refused) << c.Text;
    EXPECT_EQ(run.Counts.NowRead, c.NowRead) << c.Text;
  }
}

// How the script reader cuts a mysqltest script: commands, blocks, variables and the
// delimiter.
TEST(MySQLCorpusReader, CutsTheSQLOfAMysqltestScript) {
  // The pieces are ordered so that a mistake in one shows in the next. If the "perl" block were
  // not passed over to its "EOF", the semicolon in "x;" would cut it, and if the second
  // "delimiter" were missed, the last SELECT would not end at its semicolon.
  const std::string script =
      "--disable_warnings\n"
      "DROP TABLE IF EXISTS t1;\n"
      "# a note; with a semicolon\n"
      "let $n= 3;\n"
      "--error ER_NO_SUCH_TABLE\n"
      "select * from t9;\n"
      "eval select $n;\n"
      "perl;\n  print \"x;\";\nEOF\n"
      "if ($n)\n{\n  select 'in if';\n}\n"
      "delimiter |;\n"
      "create procedure p() begin select 1; end|\n"
      "delimiter ;|\n"
      "select 'a;b', \"c\\\";\" from t1 # x;\n where a = 1;\n";
  std::vector<std::string> got;
  std::vector<int> lines;
  for (const auto& s : MysqltestStatements(script)) {
    got.push_back(s.Text);
    lines.push_back(s.Line);
  }
  // Of the whole script five statements remain. The body of the "if" is among them without its
  // braces, the procedure keeps its inner semicolon because "|" was the delimiter, and the last
  // one keeps its comment and line break.
  EXPECT_EQ(got, (std::vector<std::string>{"DROP TABLE IF EXISTS t1", "select * from t9", "select 'in if'",
                                           "create procedure p() begin select 1; end",
                                           "select 'a;b', \"c\\\";\" from t1 # x;\n where a = 1"}));
  // The lines are counted over the whole script, dropped parts included: the "perl" block takes 8
  // to 10 and the "if" head and brace 11 and 12, so the SELECT inside stands on 13.
  EXPECT_EQ(lines, (std::vector<int>{2, 6, 13, 16, 18}));
}

}  // namespace
