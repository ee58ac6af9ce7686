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
  };
  for (const auto& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.name;
}

TEST(LogFunx, WritesMaskedLinesFromManyThreads) {
  const std::string dir = testenv::MakeTempDir("log");
  const std::string file = dir + "/core_tests.txt";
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
  for (auto& th : threads) th.join();
  TLog::Close();

  const std::string text = ReadFile(file);
  EXPECT_EQ(text.find("left over"), std::string::npos) << "created anew";
  EXPECT_EQ(text.find("topsecret"), std::string::npos);
  const std::regex line(R"([0-9a-f]+ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d: [^\r\n]*\r)");
  std::istringstream in(text);
  std::string l;
  int count = 0;
  while (std::getline(in, l)) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    ++count;
  }
  EXPECT_EQ(count, 202);
  EXPECT_NE(text.find(": Connecting with DSN=x;PWD=***\r\n"), std::string::npos);
  EXPECT_NE(text.find(": 5 rows in t1\r\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TLog::SetFileName(dir + "/missing/folder/x.txt");
  EXPECT_THROW(TLog::Write("x"), Exception);
  TLog::SetFileName("");
  EXPECT_EQ(ExtractFileName(TLog::FileName()), "core_tests.txt");
}
