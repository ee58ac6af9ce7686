/*
 * Checks which parts of a text the masking hides and which it must leave alone, then how the log
 * file is created, shared by threads and reopened. The masking tests are tables of input and exact
 * expected output, so a change that hides too much fails just as one that hides too little. The
 * log keeps one open file and one name for the whole process, so the file test sets its own path
 * before the first write and puts the default back at the end.
 */
#include "LogFunx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>

#include "Exception.h"
#include "Folders.h"
#include "TestEnv.h"

namespace {
// Binary mode keeps each CR LF as written. A file that cannot be opened reads as empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(LogFunx, MaskPasswords) {
  struct Case {
    const char* name;
    const char* text;
    const char* masked;
  };
  // An unquoted value runs to the next ";" or line end, which is why the command option takes
  // "--user=u" with it. An empty value has nothing to mask and stays. "SET PASSWORD = =" is read
  // as a setting, so everything from the second "=" to the ";" becomes one "***"; with FOR, the
  // statement path steps over the extra "=" and masks only the literal. An introducer right after
  // a setting's "=" is masked along with its literal, whose inner ";" does not end it.
  const Case cases[] = {
      {"ODBC connection string", "DSN=x;UID=sa;PWD=s3cret;DATABASE=db", "DSN=x;UID=sa;PWD=***;DATABASE=db"},
      {"braced ODBC value", "Driver={X};Pwd={a;b}}c};Server=h", "Driver={X};Pwd={***};Server=h"},
      {"OLE DB password with blanks", "Provider=SQLOLEDB;Password = my pass;User ID=u",
       "Provider=SQLOLEDB;Password = ***;User ID=u"},
      {"Jet database password", "Data Source=a.mdb;Jet OLEDB:Database Password=pw",
       "Data Source=a.mdb;Jet OLEDB:Database Password=***"},
      {"quoted value", "Password=\"a;b\"\";c\";X=1", "Password=\"***\";X=1"},
      {"command option", "mysql --password=pw --user=u", "mysql --password=***"},
      {"CREATE USER", "CREATE USER 'u'@'%' IDENTIFIED BY 'p''w\\'d';", "CREATE USER 'u'@'%' IDENTIFIED BY '***';"},
      {"IDENTIFIED WITH plugin", "ALTER USER u IDENTIFIED WITH mysql_native_password BY \"x\"",
       "ALTER USER u IDENTIFIED WITH mysql_native_password BY \"***\""},
      {"IDENTIFIED BY PASSWORD hash", "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '*ABC'",
       "GRANT ALL ON *.* TO u IDENTIFIED BY PASSWORD '***'"},
      {"PASSWORD() function", "SET PASSWORD FOR 'u'@'h' = PASSWORD('pw')",
       "SET PASSWORD FOR 'u'@'h' = PASSWORD('***')"},
      {"SET PASSWORD literal", "set password for 'u=x'@'h' = 'pw'", "set password for 'u=x'@'h' = '***'"},
      {"replication", "CHANGE MASTER TO MASTER_PASSWORD='pw', MASTER_USER='u'",
       "CHANGE MASTER TO MASTER_PASSWORD='***', MASTER_USER='u'"},
      {"no secret", "SELECT name FROM users WHERE id = 1", "SELECT name FROM users WHERE id = 1"},
      {"word without value", "Password is wrong", "Password is wrong"},
      {"empty value", "PWD=;UID=u", "PWD=;UID=u"},
      {"two secrets", "PWD=a;X=1\r\nPassword=b", "PWD=***;X=1\r\nPassword=***"},
      // A statement is read whole: its password after a line end, a comment or an introducer.
      {"IDENTIFIED BY on two lines", "CREATE USER u IDENTIFIED BY\r\n  's3cr3t';",
       "CREATE USER u IDENTIFIED BY\r\n  '***';"},
      {"IDENTIFIED BY, a comment", "CREATE USER u IDENTIFIED BY /*c*/ 's3cr3t'",
       "CREATE USER u IDENTIFIED BY /*c*/ '***'"},
      {"IDENTIFIED BY, line comments", "ALTER USER u IDENTIFIED BY -- next\n# and\n's3cr3t'",
       "ALTER USER u IDENTIFIED BY -- next\n# and\n'***'"},
      {"character set introducer", "CREATE USER u IDENTIFIED BY _utf8mb4's3cr3t'",
       "CREATE USER u IDENTIFIED BY _utf8mb4'***'"},
      {"national literal", "ALTER USER u IDENTIFIED BY N's3cr3t'", "ALTER USER u IDENTIFIED BY N'***'"},
      {"executable comment", "CREATE USER u IDENTIFIED BY /*!80000 's3cr3t' */",
       "CREATE USER u IDENTIFIED BY /*!80000 '***' */"},
      {"PASSWORD() on the next line", "SET PASSWORD FOR u = PASSWORD(\n's3cr3t')",
       "SET PASSWORD FOR u = PASSWORD(\n'***')"},
      {"SET PASSWORD FOR, introducer", "SET PASSWORD FOR 'u'@'h' =\r\n_latin1's3cr3t'",
       "SET PASSWORD FOR 'u'@'h' =\r\n_latin1'***'"},
      {"SET PASSWORD FOR, doubled =", "SET PASSWORD FOR u = = 's3cr3t'", "SET PASSWORD FOR u = = '***'"},
      {"SET PASSWORD =, the value on the next line", "SET PASSWORD =\n's3cr3t';", "SET PASSWORD =\n'***';"},
      {"SET PASSWORD =, a comment", "SET PASSWORD = /* new */ 's3cr3t';", "SET PASSWORD = /* new */ '***';"},
      {"SET PASSWORD = =", "SET PASSWORD = = 's3cr3tP4ss';", "SET PASSWORD = ***;"},
      {"SET PASSWORD =, introducer", "SET PASSWORD = _utf8mb4's3;cr3t';", "SET PASSWORD = ***;"},
      {"a setting's value that looks like an introducer", "UID=u;PWD=N'x;y", "UID=u;PWD=***"},
      {"a quote in a comment", "CREATE USER u IDENTIFIED BY /* it's */ 's3cr3t'",
       "CREATE USER u IDENTIFIED BY /* it's */ '***'"},
  };
  // The name identifies the row in a failure message, since the rows share this one check.
  for (const auto& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.name;
}

// A server's error is masked by the statement it answers: the server echoes the statement's
// text without the key word, and may cut it short.
TEST(LogFunx, MaskStatementError) {
  struct Case {
    const char* name;
    // Decides how strictly the error is masked: only a statement with a password form makes the
    // error's quoted texts disappear.
    const char* statement;
    const char* error;
    const char* masked;
  };
  const std::string syntax =
      "You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server version for "
      "the right syntax to use near ";
  // An echo cut inside the password has no closing quote of its own, so it is masked up to the
  // quote that ends the echo. An unquoted password in the error is found only by searching for the
  // values taken from the statement, and only from four characters on; the two-character one is
  // masked because it is quoted. In the server's own words a quote followed by a letter does not
  // close a text, so 'o\'brien' goes as one, while in 'a\' the backslash does not keep the quote
  // from closing.
  const Case cases[] = {
      {"echo of SET PASSWORD = =", "SET PASSWORD = = 's3cr3tP4ss'", "near '= 's3cr3tP4ss'' at line 1",
       "near '= '***'' at line 1"},
      {"echo cut short inside the password", "CREATE USER u IDENTIFIED BY 'a long s3cr3t value' WITH x",
       "near 'IDENTIFIED BY 'a long s3cr' at line 1", "near 'IDENTIFIED BY '***' at line 1"},
      {"echo on two lines", "CREATE USER u IDENTIFIED BY\n'p4ssw0rd' junk 'x'", "near 'junk 'x'' at line 2",
       "near 'junk '***'' at line 2"},
      {"the password elsewhere in the error", "ALTER USER u IDENTIFIED BY 'p4ssw0rd'", "Operation failed for p4ssw0rd",
       "Operation failed for ***"},
      {"quoted names of the error", "CREATE USER 'u'@'h' IDENTIFIED BY 'p4ssw0rd'",
       "Operation CREATE USER failed for 'u'@'h'", "Operation CREATE USER failed for '***'@'***'"},
      {"no password form: the error stays", "INSERT INTO t VALUES ('s3cr3tP4ss' 1)", "near '1)' at line 1",
       "near '1)' at line 1"},
      {"a column named password is no form", "INSERT INTO users (id, password) VALUES (1, 'x', 2)",
       "Column count doesn't match value count at row 1", "Column count doesn't match value count at row 1"},
      {"a password compared", "DELETE FROM users WHERE pwd = 'x' 1", "near ''x' 1' at line 1",
       "near ''***' 1' at line 1"},
      {"no password form, the error's own secret", "SELECT 1", "connect failed: PWD=x;UID=u",
       "connect failed: PWD=***;UID=u"},
      // The server's own words keep their apostrophes; its quoted names and values go.
      {"an apostrophe of the server's words", "SET PASSWORD FOR 'nosuch'@'localhost' = PASSWORD('s3cr3tP4ss')",
       "Can't find any matching row in the user table", "Can't find any matching row in the user table"},
      {"a quoted name, then an apostrophe", "GRANT SELECT ON d.t TO u IDENTIFIED BY 'p4ssw0rd'",
       "Table 'd.t' doesn't exist", "Table '***' doesn't exist"},
      {"names with an escaped apostrophe and backslash", "ALTER USER 'o''brien'@'h' IDENTIFIED BY 'p4ssw0rd'",
       "Operation ALTER USER failed for 'o\\'brien'@'h','nobody\\\\'@'h'",
       "Operation ALTER USER failed for '***'@'***','***'@'***'"},
      {"a backslash as the server's last character", "SET PASSWORD = PASSWORD('p4ssw0rd')",
       "Unknown column 'a\\' in 'SET'", "Unknown column '***' in '***'"},
      {"words of another language", "SET PASSWORD = PASSWORD('p4ssw0rd')",
       "Accès refusé pour l'utilisateur: 'u'@'h' (mot de passe: OUI)",
       "Accès refusé pour l'utilisateur: '***'@'***' (mot de passe: OUI)"},
      {"a double-quoted value of the words", "SET PASSWORD = PASSWORD(\"ab\")", "Unknown column \"ab\" in 'SET'",
       "Unknown column \"***\" in '***'"},
  };
  for (const auto& c : cases) {
    // True only when the row's error begins with "near ". Such rows get the lead-in on both sides
    // of the comparison, so it has to come through unchanged.
    const bool echo = std::string(c.error).rfind("near ", 0) == 0;
    EXPECT_EQ(MaskStatementError((echo ? syntax : "") + c.error, c.statement), (echo ? syntax : "") + c.masked)
        << c.name;
  }
}

TEST(LogFunx, WritesMaskedLinesFromManyThreads) {
  const std::string dir = testenv::MakeTempDir("log");
  const std::string file = dir + "/core_tests.txt";
  // The temporary stream is closed at the end of this statement, before the rights change. An
  // existing file with wider rights matters because the mode given to open applies only to a file
  // it creates; the log has to set 0600 itself.
  std::ofstream(file) << "left over from an earlier run\n";
  chmod(file.c_str(), 0644);
  TLog::SetFileName(file);
  TLog::Write("Connecting with DSN=x;PWD=topsecret");
  TLog::WriteFmt("%d rows in %s", 5, "t1");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) TLog::Write("line from a thread");
    });
  // The threads must be done before Close: a later Write would open the same file again and empty
  // it.
  for (auto& th : threads) th.join();
  TLog::Close();

  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("left over"), std::string::npos) << "created anew";
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  // getline removes the LF, so the CR is still at the end of each line. The text part allows no
  // other CR, and the whole line must match.
  const std::regex line(R"([0-9a-f]+ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d: [^\r\n]*\r)");
  std::istringstream in(text);
  std::string l;
  int count = 0;
  while (std::getline(in, l)) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    ++count;
  }
  // Two lines from this thread and 4 * 50 = 200 from the others.
  EXPECT_EQ(count, 202);
  EXPECT_NE(text.find(": Connecting with DSN=x;PWD=***\r\n"), std::string::npos);
  EXPECT_NE(text.find(": 5 rows in t1\r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Setting the name touches no file, so the error comes with the first Write: opening can create
  // a file but not its missing folders.
  TLog::SetFileName(dir + "/missing/folder/x.txt");
  EXPECT_THROW(TLog::Write("x"), Exception);
  // An empty name means the default, which is built from the running program's name; the expected
  // text therefore depends on what the test program is called.
  TLog::SetFileName("");
  EXPECT_EQ(ExtractFileName(TLog::FileName()), "core_tests.txt");
}
