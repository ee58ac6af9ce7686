// The real Tarvosk_capp as a child process: command lines, banner, usage, log file and
// exit codes; the sample project into the MariaDB test server; server failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>

#include "ConsoleTestSupport.h"

using namespace capptest;

namespace {

const std::string kUsage =
    "Usage:\nTarvosk_capp projectfile [-log=logfile [/A]] [/P]\n"
    "  projectfile - Tarvosk Project File\n"
    "  logfile     - log file name\n"
    "  /A          - append existing log file\n"
    "  /P          - pause on completion\n";

const std::regex kBanner(
    "^Tarvosk \\d+\\.\\d+  \\(build \\d+ from \\d{4}-\\d\\d-\\d\\d\\)\nCopyright \\(c\\) Orlanek\\. All "
    "rights reserved\\.\n\n");

// Stdout without the banner; fails the test when the banner is not in front.
std::string AfterBanner(const std::string& out) {
  std::smatch m;
  if (!std::regex_search(out, m, kBanner)) {
    ADD_FAILURE() << "no banner in:\n" << out;
    return out;
  }
  return m.suffix();
}

// The text lines of the output, without empty lines and lines of dots.
std::string TextLines(const std::string& text) {
  std::string result, line;
  for (const char c : Replace(text, "\r\n", "\n")) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.empty() && line.find_first_not_of('.') != std::string::npos) result += line + "\n";
    line.clear();
  }
  return result + line;
}

// The log has the console's text lines (CR LF ends; the console's end in LF), without banner and dots.
void ExpectLogMatchesConsole(const std::string& out, const std::string& log) {
  EXPECT_EQ(out.find('\r'), std::string::npos) << out;
  EXPECT_EQ(TextLines(log), TextLines(AfterBanner(out)));
  EXPECT_EQ(log.find("Copyright"), std::string::npos);
  EXPECT_EQ(log.find("\r\n\r\n\r\n"), std::string::npos);
  EXPECT_EQ(log.find("\n.."), std::string::npos);  // no line of dots
  for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && log[at - 1] == '\r') << "a line without CR LF at " << at;
}

const std::regex kStarted("^\r\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: Import started\r\n");

const char* const kNoPortProject =
    "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <SourceDatabase>\r\n    "
    "<ConnectionType>ODBC</ConnectionType>\r\n    <DBName>TarvoskSample</DBName>\r\n  </SourceDatabase>\r\n  "
    "<DestinationDatabase>\r\n    <Host>127.0.0.1</Host>\r\n    <Port></Port>\r\n    "
    "<DBName>tarvosk_sample</DBName>\r\n  </DestinationDatabase>\r\n</Root>\r\n";

struct TCommandCase {
  const char* Name;
  std::vector<std::string> Args;
  int ExitCode;
  std::vector<std::string> Shows;  // parts of stdout after the banner
  const char* LogFile;             // nullptr: the folder gets no log file
  std::vector<std::string> Logged;
  bool Banner = true;  // false: the run fails before the banner
};

class CommandLine : public ::testing::TestWithParam<TCommandCase> {};

TEST_P(CommandLine, ExitCodeConsoleAndLog) {
  const TCommandCase& c = GetParam();
  TRunFolder run;
  WriteFile(run.Path("broken.xml"), "<?xml version=\"1.0\"?>\r\n<Root>\r\n  <SourceDatabase>\r\n");
  WriteFile(run.Path("noport.xml"), kNoPortProject);
  WriteFile(run.Path("old.log"), "previous run\r\n");

  const TProcessResult r = run.Run(c.Args);
  EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Output << r.Errors;
  const std::string shown = c.Banner ? AfterBanner(r.Output) : r.Output;
  for (const std::string& s : c.Shows) EXPECT_NE(shown.find(s), std::string::npos) << "missing: " << s << "\n" << shown;
  EXPECT_EQ(r.Output.find('\r'), std::string::npos) << "the console's lines end in LF only:\n" << r.Output;

  std::vector<std::string> files;
  for (const char* f : {"run.log", "none.log", "x.log"})
    if (FileExists(run.Path(f))) files.push_back(f);
  if (!c.LogFile) {
    EXPECT_TRUE(files.empty()) << files.front();
    return;
  }
  const std::string log = ReadFile(run.Path(c.LogFile));
  for (const std::string& s : c.Logged) EXPECT_NE(log.find(s), std::string::npos) << "missing: " << s << "\n" << log;
  if (std::string(c.LogFile) != "old.log") {
    EXPECT_TRUE(std::regex_search(log, kStarted)) << log;
    ExpectLogMatchesConsole(r.Output, log);
  }
}

const std::string kMissing = "Loading project 'missing.xml'...\nCannot open file \"";
const std::string kBrokenLines[] = {"Can't load the \"noport.xml\" file.",
                                    "It's broken or isn't a correct Tarvosk Project File."};
const std::string kBrokenText = kBrokenLines[0] + "\n" + kBrokenLines[1];
const std::string kBrokenLogText = kBrokenLines[0] + "\r\n" + kBrokenLines[1];

INSTANTIATE_TEST_SUITE_P(
    Tarvosk_capp, CommandLine,
    ::testing::Values(
        TCommandCase{"BackslashQuestionMark", {"\\?"}, 3, {"\n" + kUsage}, nullptr, {}},
        TCommandCase{"BackslashH", {"\\h"}, 3, {"\n" + kUsage}, nullptr, {}},
        TCommandCase{"DashH", {"-h", "/P"}, 3, {"\n" + kUsage, "Press any key to continue . . ."}, nullptr, {}},
        TCommandCase{
            "DashCapitalHIsAProjectFile", {"-H"}, 1, {"Loading project '-H'...\nCannot open file"}, nullptr, {}},
        TCommandCase{"MissingProjectFile",
                     {"missing.xml", "-log=run.log"},
                     1,
                     {"Import started\n" + kMissing, "missing.xml\". No such file or directory\n"},
                     "run.log",
                     {"Loading project 'missing.xml'...\r\nCannot open file \""}},
        TCommandCase{"MalformedProjectFile",
                     {"broken.xml", "-log=run.log"},
                     1,
                     {"Loading project 'broken.xml'...\n"},
                     "run.log",
                     {"Loading project 'broken.xml'...\r\n"}},
        TCommandCase{"ProjectWithoutPort",
                     {"noport.xml", "-log=run.log"},
                     1,
                     {"Loading project 'noport.xml'...\n" + kBrokenText + "\n"},
                     "run.log",
                     {kBrokenLogText + "\r\n"}},
        TCommandCase{"AppendToMissingLog",
                     {"missing.xml", "-log=none.log", "/A"},
                     1,
                     {"Cannot open file \"", "none.log\". No such file or directory\n"},
                     nullptr,
                     {},
                     false},
        TCommandCase{"AppendToExistingLog",
                     {"missing.xml", "/a", "-log=old.log"},
                     1,
                     {kMissing},
                     "old.log",
                     {"previous run\r\n\r\n", "Import started\r\nLoading project 'missing.xml'...\r\n"}},
        TCommandCase{"LaterLogSwitchWins",
                     {"missing.xml", "-log=none.log", "-log=run.log"},
                     1,
                     {kMissing},
                     "run.log",
                     {"Loading project"}},
        TCommandCase{"EmptyLogSwitchMeansNoLog", {"missing.xml", "-log="}, 1, {kMissing}, nullptr, {}},
        TCommandCase{"UpperCaseLogSwitchIsIgnored", {"missing.xml", "-LOG=x.log"}, 1, {kMissing}, nullptr, {}},
        TCommandCase{"LowerCasePausePauses",
                     {"missing.xml", "/p"},
                     1,
                     {"No such file or directory\n\nPress any key to continue . . .\n"},
                     nullptr,
                     {}}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST(Tarvosk_capp, NoArgumentsShowsBannerAndUsageOnly) {
  TRunFolder run;
  const TProcessResult r = run.Run({});
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(AfterBanner(r.Output), "\n" + kUsage);
  EXPECT_EQ(r.Errors, "");
  EXPECT_FALSE(FileExists(run.Path("run.log")));
}

TEST(Tarvosk_capp, LogFileNameWithBlanks) {
  TRunFolder run;
  ForceDirectories(run.Path("log folder"));
  const TProcessResult r = run.Run({"missing.xml", "-log=" + run.Path("log folder/my run.log")});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(ReadFile(run.Path("log folder/my run.log")).find("Cannot open file"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(run.Path("log folder/my run.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the run log is created owner-only, like the other logs";
}

// A log that cannot be written (a full disk) fails the run with one line on the console.
TEST(Tarvosk_capp, ALogOnAFullDiskIsReportedOnce) {
  TRunFolder run;
  const TProcessResult r = run.Run({"missing.xml", "-log=/dev/full", "/A"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string line = "Stream write error \"/dev/full\". No space left on device";
  const size_t at = r.Output.find(line);
  ASSERT_NE(at, std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find(line, at + 1), std::string::npos) << r.Output;
  EXPECT_EQ(r.Errors, "");
}

TEST(Tarvosk_capp, LogFileInUseIsRefusedAndKept) {
  TRunFolder run;
  WriteFile(run.Path("busy.log"), "another run\r\n");
  const int fd = ::open(run.Path("busy.log").c_str(), O_RDWR);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  for (const char* append : {"/A", "/P"}) {
    const TProcessResult r = run.Run({"missing.xml", "-log=busy.log", append});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Output.find("busy.log\" is in use by another program."), std::string::npos) << r.Output;
  }
  ::close(fd);
  EXPECT_EQ(ReadFile(run.Path("busy.log")), "another run\r\n");
}

// A log that is no file (a pipe, which would stop the run for good once full, a link to
// one, a folder) is refused at the start with its name, before the project is read; the
// pipe gets nothing.
TEST(Tarvosk_capp, ALogThatIsNoFileIsRefusedAtTheStart) {
  TRunFolder run;
  ASSERT_EQ(::mkfifo(run.Path("pipe.log").c_str(), 0600), 0) << std::strerror(errno);
  ASSERT_EQ(::symlink(run.Path("pipe.log").c_str(), run.Path("link.log").c_str()), 0) << std::strerror(errno);
  ForceDirectories(run.Path("folder.log"));
  // A reader that never reads: without it a pipe opened for writing only would block the open.
  const int reader = ::open(run.Path("pipe.log").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  for (const char* log : {"pipe.log", "link.log", "folder.log"})
    for (const char* append : {"/A", "/P"}) {
      SCOPED_TRACE(std::string(log) + " " + append);
      const TProcessResult r = run.Run({"missing.xml", std::string("-log=") + log, append});
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_NE(r.Output.find("The log file \"" + run.Path(log) + "\" is not a regular file."), std::string::npos)
          << r.Output;
      EXPECT_EQ(r.Output.find("missing.xml"), std::string::npos) << "the project is not read: " << r.Output;
    }
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the pipe was written";
  ::close(reader);
}

TEST(Tarvosk_capp, OpenSwitchHandsTheLogFileToTheDesktop) {
  TRunFolder run;
  ForceDirectories(run.Path("bin"));
  WriteFile(run.Path("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + run.Path("opened.tmp") + "\"\nmv \"" +
                                          run.Path("opened.tmp") + "\" \"" + run.Path("opened") + "\"\n");
  ::chmod(run.Path("bin/xdg-open").c_str(), 0755);
  const std::string path = "PATH=" + run.Path("bin") + ":/usr/bin:/bin";

  // Without a log file there is nothing to open.
  EXPECT_EQ(run.Run({"missing.xml", "/O"}, {path}).ExitCode, 1);
  EXPECT_EQ(run.Run({"-h", "-log=run.log", "/o"}, {path}).ExitCode, 3);
  for (int i = 0; i < 200 && !FileExists(run.Path("opened")); ++i) ::usleep(10000);
  EXPECT_EQ(ReadFile(run.Path("opened")), "run.log\n");

  // No desktop opener: the run's result stands and the console says why.
  const TProcessResult r = run.Run({"-h", "-log=run.log", "/O"}, {"PATH=" + run.Path("none")});
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_NE(r.Output.find("xdg-open is not installed"), std::string::npos) << r.Output;
}

TEST(Tarvosk_capp, SourceConnectionFailureNamesTheDataSource) {
  TRunFolder run;
  WriteFile(run.Path("p.xml"),
            SampleProject("127.0.0.1", ClosedPort(), "tarvosk", "pw-never-shown-1", "db", "NoSuchDataSource"));
  const TProcessResult r = run.Run({"p.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("OK\nConnecting to the source database...\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("NoSuchDataSource"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Connecting to the destination"), std::string::npos) << shown;
  ExpectLogMatchesConsole(r.Output, ReadFile(run.Path("run.log")));
}

// ---- runs into the MariaDB test server ----

class SampleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    Db = *testenv::MariaDb();
    if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    Database =
        "tv_capp_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string ddl =
        Replace(ReadFile(testenv::SourceDir() + "/sample/sample-target.sql"), "tarvosk_sample", Database);
    MariaDbQuery(Db, ddl);
    Source = Run.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql"));
    Run.AddDsn("TarvoskSample", Source);
  }
  void TearDown() override {
    if (!Database.empty()) MariaDbQuery(Db, "DROP DATABASE IF EXISTS " + Database + ";");
  }
  std::string Project(const std::string& password, int port = 0) const {
    return SampleProject(Db.Host, port ? port : Db.Port, Db.User, password, Database, "TarvoskSample");
  }
  std::string Query(const std::string& sql) const { return MariaDbQuery(Db, sql, Database); }

  testenv::MariaDbSettings Db;
  TRunFolder Run;
  std::string Database;
  std::string Source;
};

TEST_F(SampleRun, CopiesEveryRowIntact) {
  // One more table: 40 rows print 20 dots; a character outside the BMP arrives intact.
  Run.MakeSqlite("sample.db", NumbersSourceSql());
  Query(NumbersTargetSql());
  const std::string xml = WithNumbersTable(Project(Db.Password));
  WriteFile(Run.Path("sample.xml"), xml);

  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  ASSERT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("5 of 5 object(s) has been copied successfully."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Copying data from numbers to numbers...\n" + std::string(20, '.') + "\nCompleted\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Copying data from order_lines to order_lines...\nCompleted\n"), std::string::npos) << shown;
  const std::string log = ReadFile(Run.Path("run.log"));
  ExpectLogMatchesConsole(r.Output, log);
  EXPECT_EQ(r.Output.find(Db.Password), std::string::npos);
  EXPECT_EQ(log.find(Db.Password), std::string::npos);

  EXPECT_EQ(Query("SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;"
                  "SELECT COUNT(*) FROM order_lines; SELECT COUNT(*) FROM numbers;"),
            "7\n5\n5\n9\n40\n");
  EXPECT_EQ(Query("SELECT name, city, credit_limit FROM customers WHERE customer_id IN (4, 6, 7) ORDER BY 1;"),
            "Back\\slash; Semi;colon Ltd\tNULL\t-150.75\n"
            "Łódź Ceramika S.A.\tŁódź\t99999999.99\n"
            "東京商事\t東京\t500000.00\n");
  EXPECT_EQ(Query("SELECT product_id, HEX(picture), picture IS NULL FROM products ORDER BY 1;"),
            "1\t89504E470D0A1A0A0000\t0\n2\tNULL\t1\n3\t00FF00FF\t0\n4\t\t0\n5\tNULL\t1\n");
  EXPECT_EQ(Query("SELECT order_date, shipped_at, HEX(note) FROM orders WHERE order_id = 10250;"),
            "2024-07-08\t2024-07-12 08:30:15\t"
            "4D756C74692D6C696E65206E6F74653A0A7365636F6E64206C696E65207769746820746162096"
            "16E64202271756F74657322\n");
  EXPECT_EQ(Query("SELECT HEX(word) FROM numbers WHERE n = 7;"), "736576656E20F09F8EB2\n");
  EXPECT_EQ(Query("SELECT SUM(quantity), SUM(price) FROM order_lines;"), "143\t170.11\n");

  // A second run appends the same rows again: the primary keys refuse them, the run says so.
  const TProcessResult again = Run.Run({"sample.xml", "-log=run.log", "/A"});
  EXPECT_EQ(again.ExitCode, 2) << again.Output;
  EXPECT_NE(ReadFile(Run.Path("run.log")).find("Duplicate entry"), std::string::npos);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM customers;"), "7\n");
}

// A destination script statement fails and the server's error echoes its password: the
// console, the run log, the SQL log and the debug log show the error with its quoted texts
// masked.
TEST_F(SampleRun, AnEchoedPasswordIsMaskedEverywhere) {
  // And a statement the server refuses in words of its own, which stay readable.
  std::vector<std::string> script = EchoedPasswordScript();
  script.push_back("SET PASSWORD FOR 'tv_nosuch'@'localhost' = PASSWORD('" + std::string(kEchoedPassword) + "');");
  std::string xml = WithDestinationScript(Project(Db.Password), script);
  xml = Replace(xml, "<UseSQLLogFile>False</UseSQLLogFile>", "<UseSQLLogFile>True</UseSQLLogFile>");
  xml = Replace(xml, "<SQLLogFailedOnly>True</SQLLogFailedOnly>", "<SQLLogFailedOnly>False</SQLLogFailedOnly>");
  xml =
      Replace(xml, "<SQLLogFileName></SQLLogFileName>", "<SQLLogFileName>" + Run.Path("sql.log") + "</SQLLogFileName>");
  WriteFile(Run.Path("sample.xml"), xml);
  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  EXPECT_TRUE(FileExists(Run.Path("sql.log")));
  EXPECT_EQ(r.ExitCode, 2) << r.Output << r.Errors;
  const std::string log = ReadFile(Run.Path("run.log"));
  ExpectLogMatchesConsole(r.Output, log);
  for (const char* line : {"Statement 1. ", "Statement 2. ", "Statement 3. "})
    EXPECT_NE(r.Output.find(line), std::string::npos) << line << "\n" << r.Output;
  EXPECT_NE(r.Output.find("near '= '***'' at line 1"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("near '= _utf8mb4'***'' at line 2"), std::string::npos) << r.Output;
  EXPECT_NE(r.Output.find("error 1133: Can't find any matching row in the user table\n"), std::string::npos)
      << r.Output;
  EXPECT_NE(r.Output.find("4 of 4 object(s) has been copied successfully."), std::string::npos) << r.Output;
  for (const std::string& text : {r.Output, r.Errors}) EXPECT_EQ(text.find(kEchoedPassword), std::string::npos) << text;
  // No file the run wrote holds it (the run log, the debug log, the options), only the project.
  std::string wide;  // the SQL log is UTF-16LE
  for (const char* c = kEchoedPassword; *c; ++c) wide += std::string{*c, '\0'};
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Run.Dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "sample.xml") continue;
    ++files;
    const std::string bytes = ReadFile(entry.path().string());
    EXPECT_EQ(bytes.find(kEchoedPassword), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path() << " (UTF-16)";
  }
  EXPECT_GT(files, 1);
}

// Through an SSH server seen for the first time: nobody is asked, and the run's log names the
// server and the key it stored; a later run knows it and says nothing of it.
TEST_F(SampleRun, AnSshServerSeenFirstIsNamedInTheRunLog) {
  TV_REQUIRE_SERVICE("sshd");
  auto ssh = *testenv::Service("sshd");
  std::string xml = Project(Db.Password);
  xml = Replace(xml, "<SSHEnable>False</SSHEnable>", "<SSHEnable>True</SSHEnable>");
  xml = Replace(xml, "<SSHHost></SSHHost>", "<SSHHost>" + ssh["TV_SSHD_HOST"] + "</SSHHost>");
  xml = Replace(xml, "<SSHPort></SSHPort>", "<SSHPort>" + ssh["TV_SSHD_PORT"] + "</SSHPort>");
  xml = Replace(xml, "<SSHLogin></SSHLogin>", "<SSHLogin>" + ssh["TV_SSHD_KEY_USER"] + "</SSHLogin>");
  xml = Replace(xml, "<SSHPrivateKey></SSHPrivateKey>",
                "<SSHPrivateKey>" + ssh["TV_SSHD_CLIENT_KEY"] + "</SSHPrivateKey>");
  xml = Replace(xml, "<SSHKeyAuth>False</SSHKeyAuth>", "<SSHKeyAuth>True</SSHKeyAuth>");
  WriteFile(Run.Path("ssh.xml"), xml);
  const std::string told = "The SSH server " + ssh["TV_SSHD_HOST"] + ":" + ssh["TV_SSHD_PORT"] +
                           " was not known: its key is stored and trusted from now on (ssh-ed25519 SHA256:";
  const TProcessResult first = Run.Run({"ssh.xml", "-log=first.log"});
  ASSERT_EQ(first.ExitCode, 0) << first.Output << first.Errors;
  EXPECT_NE(ReadFile(Run.Path("first.log")).find(told), std::string::npos) << ReadFile(Run.Path("first.log"));
  // The rows are there already: the second run copies with errors; its log has no key line.
  Run.Run({"ssh.xml", "-log=again.log"});
  const std::string again = ReadFile(Run.Path("again.log"));
  EXPECT_NE(again.find("Connecting to the destination database...\r\nOK"), std::string::npos) << again;
  EXPECT_EQ(again.find("The SSH server"), std::string::npos) << again;
}

// /dev/null as the log takes the run, with /A or without, also while another run writes to
// it: a character device is neither emptied nor held for one run.
TEST_F(SampleRun, ACharacterDeviceAsTheLogTakesTheRun) {
  WriteFile(Run.Path("sample.xml"), Project(Db.Password));
  const int other = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(other, 0) << std::strerror(errno);
  ASSERT_EQ(::flock(other, LOCK_SH), 0) << std::strerror(errno);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sample.xml", "-log=/dev/null"}, {"sample.xml", "-log=/dev/null", "/A"}}) {
    SCOPED_TRACE(args.back());
    Query("DELETE FROM order_lines; DELETE FROM orders; DELETE FROM products; DELETE FROM customers;");
    const TProcessResult r = Run.Run(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
    EXPECT_NE(r.Output.find("4 of 4 object(s) has been copied successfully."), std::string::npos) << r.Output;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;"
                    "SELECT COUNT(*) FROM order_lines;"),
              "7\n5\n5\n9\n");
  }
  ::close(other);
}

// A log on a disk that fills in the middle of the copy: the failure is printed once, the
// run goes on to every table's counts on the console and ends as failed; the rows copied
// are in the server, and the log keeps what fitted.
TEST_F(SampleRun, ALogOnADiskThatFillsDuringTheRunIsReportedOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting the small file system for the log needs root";
  WriteFile(Run.Path("sample.xml"), Project(Db.Password));
  // A first run, its log on a roomy disk, shows where the log stands after the first table.
  const TProcessResult first = Run.Run({"sample.xml", "-log=first.log"});
  ASSERT_EQ(first.ExitCode, 0) << first.Output << first.Errors;
  const std::string firstLog = ReadFile(Run.Path("first.log"));
  const size_t firstTable = firstLog.find("\r\n", firstLog.find("Records updated: ")) + 2;
  ASSERT_NE(firstLog.find("Copying data from", firstTable), std::string::npos) << firstLog;
  Query("DELETE FROM order_lines; DELETE FROM orders; DELETE FROM products; DELETE FROM customers;");

  // One page of the small disk for the log, which holds the lines before it already (/A)
  // but for the first table's and a few bytes; the rest of the disk is full.
  const std::string disk = Run.Path("small disk");
  ForceDirectories(disk);
  if (::mount("tarvosk-test", disk.c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  struct TUnmount {
    std::string Dir;
    ~TUnmount() { ::umount2(Dir.c_str(), MNT_DETACH); }
  } unmount{disk};
  constexpr size_t kPage = 4096;
  const size_t room = firstTable + 10;
  ASSERT_LT(room, kPage);
  const std::string before(kPage - room, 'x');
  WriteFile(disk + "/run.log", before);
  {
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(kPage, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }

  const TProcessResult r = Run.Run({"sample.xml", "-log=" + disk + "/run.log", "/A"});
  EXPECT_EQ(r.ExitCode, 1) << r.Output;
  const std::string failure = "Stream write error \"" + disk + "/run.log\". No space left on device\n";
  const size_t at = r.Output.find(failure);
  ASSERT_NE(at, std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find(failure, at + 1), std::string::npos) << "reported once:\n" << r.Output;
  EXPECT_EQ(r.Errors, "");
  // The failure came after the first table, and the console goes on to the end of the run.
  const std::string after = r.Output.substr(at);
  EXPECT_NE(r.Output.substr(0, at).find("Records inserted: 7\n"), std::string::npos) << r.Output;
  EXPECT_NE(after.find("Copying data from order_lines to order_lines...\nCompleted\nRecords processed: 9\nRecords "
                       "inserted: 9\n"),
            std::string::npos)
      << after;
  EXPECT_NE(after.find("4 of 4 object(s) has been copied successfully."), std::string::npos) << after;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;"
                  "SELECT COUNT(*) FROM order_lines;"),
            "7\n5\n5\n9\n");
  // The log has what fitted: what it held, then the run's lines up to the full page.
  const std::string log = ReadFile(disk + "/run.log");
  EXPECT_EQ(log.size(), kPage);
  EXPECT_EQ(log.substr(0, before.size()), before);
  EXPECT_NE(log.find("Records inserted: 7\r\n", before.size()), std::string::npos) << log.substr(before.size());
}

// A value too long for its column (row 7 of the numbers table): the console goes on past the
// refused block and sends its rows again one at a time, so that only row 7 fails, named on the
// console and in the log, and the other 39 rows arrive.
TEST_F(SampleRun, ARefusedRowFailsAloneAndItsBlocksOtherRowsArrive) {
  Run.MakeSqlite("sample.db", NumbersSourceSql());
  Query("CREATE TABLE numbers (n INT PRIMARY KEY, word VARCHAR(4)) CHARACTER SET utf8mb4;");
  WriteFile(Run.Path("sample.xml"), WithNumbersTable(Project(Db.Password)));
  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 2) << r.Output;
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("Error: Table numbers, row 7: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("Data too long for column 'word'"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Records processed: 40\nRecords inserted: 39\nRecords updated: 0\nRecords failed: 1\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("4 of 5 object(s) has been copied successfully."), std::string::npos) << shown;
  EXPECT_EQ(Query("SELECT COUNT(*), SUM(n) FROM numbers;"), "39\t813\n");
  ExpectLogMatchesConsole(r.Output, ReadFile(Run.Path("run.log")));
}

// nwind.mdb with one page of a photo zeroed: that row fails, naming the file as damaged,
// the table, the row and the column; the run ends with errors; every other row arrives as
// from the sound file.
TEST_F(SampleRun, ADamagedAccessLongValueFailsItsRow) {
  TV_REQUIRE_SHARED_DATA();
  std::string bytes = ReadFile(testenv::SharedFile("access/nwind.mdb"));
  const std::string damaged = Run.Path("nwind damaged.mdb");
  WriteFile(Run.Path("nwind.mdb"), bytes);
  bytes.replace(122 * 2048, 2048, std::string(2048, '\0'));
  WriteFile(damaged, bytes);
  std::string xml = Project(Db.Password);
  xml = Replace(xml, "<ConnectionType>ODBC</ConnectionType>", "<ConnectionType>MSAccess</ConnectionType>");
  xml = Replace(xml, "<RollbackOnError>True</RollbackOnError>", "<RollbackOnError>False</RollbackOnError>");
  const auto table = [](const std::string& name, const std::vector<std::string>& fields, int item) {
    std::string t = "    <item" + std::to_string(item) + ">\r\n      <Imported>True</Imported>\r\n      <SourceTable>" +
                    name + "</SourceTable>\r\n      <DestTable>" + name +
                    "</DestTable>\r\n      <DataImportMode>dimInsertAll</DataImportMode>\r\n      <Fields>\r\n";
    for (size_t i = 0; i < fields.size(); ++i)
      t += "        <item" + std::to_string(i) + ">\r\n          <SourceField>" + fields[i] +
           "</SourceField>\r\n          <DestField>" + fields[i] + "</DestField>\r\n        </item" +
           std::to_string(i) + ">\r\n";
    return t + "      </Fields>\r\n    </item" + std::to_string(item) + ">\r\n";
  };
  xml =
      std::regex_replace(xml, std::regex("<ImportTableList>[\\s\\S]*</ImportTableList>"),
                         "<ImportTableList>\r\n" + table("Employees", {"EmployeeID", "LastName", "Notes", "Photo"}, 0) +
                             table("Shippers", {"ShipperID", "CompanyName"}, 1) + "  </ImportTableList>");
  const std::string tables =
      "CREATE TABLE Employees (EmployeeID INT PRIMARY KEY, LastName VARCHAR(20), Notes LONGTEXT, Photo LONGBLOB);"
      "CREATE TABLE Shippers (ShipperID INT PRIMARY KEY, CompanyName VARCHAR(40));";
  const std::string rows =
      "SELECT EmployeeID, LastName, MD5(Notes), LENGTH(Photo), MD5(Photo) FROM Employees ORDER BY 1;"
      "SELECT ShipperID, CompanyName FROM Shippers ORDER BY 1;";

  // The sound file gives the rows to compare with.
  Query(tables);
  WriteFile(Run.Path("sound.xml"),
            Replace(xml, "<DBName>TarvoskSample</DBName>", "<DBName>" + Run.Path("nwind.mdb") + "</DBName>"));
  const TProcessResult sound = Run.Run({"sound.xml"});
  ASSERT_EQ(sound.ExitCode, 0) << sound.Output;
  const std::string whole = Query(rows);
  ASSERT_NE(whole.find("\n3\tLeverling\t"), std::string::npos) << whole;
  ASSERT_NE(whole.find("\t21722\t"), std::string::npos) << whole;
  Query("DELETE FROM Employees; DELETE FROM Shippers;");

  WriteFile(Run.Path("damaged.xml"),
            Replace(xml, "<DBName>TarvoskSample</DBName>", "<DBName>" + damaged + "</DBName>"));
  const TProcessResult r = Run.Run({"damaged.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 2) << r.Output;
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("\nError: Table Employees, row 3, column Photo: The Access file " + damaged +
                       " is damaged: the long value's pointer leads to page 122, which is not a data page of long "
                       "values or of the table\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("Records processed: 9\nRecords inserted: 8\nRecords updated: 0\nRecords failed: 1\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("1 of 2 object(s) has been copied successfully."), std::string::npos) << shown;
  ExpectLogMatchesConsole(r.Output, ReadFile(Run.Path("run.log")));
  std::string expected = whole;
  const size_t row3 = expected.find("\n3\t") + 1;
  expected.erase(row3, expected.find('\n', row3) + 1 - row3);
  EXPECT_EQ(Query(rows), expected);
}

TEST_F(SampleRun, MissingTargetTableCompletesWithErrors) {
  Query("DROP TABLE order_lines;");
  WriteFile(Run.Path("sample.xml"), Project(Db.Password));
  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 2) << r.Output;
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("order_lines' doesn't exist"), std::string::npos) << shown;
  EXPECT_NE(shown.find("3 of 4 object(s) has been copied successfully."), std::string::npos) << shown;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM orders;"), "7\n5\n");
  ExpectLogMatchesConsole(r.Output, ReadFile(Run.Path("run.log")));
}

TEST_F(SampleRun, ServerDownFailsNamingTheServer) {
  const int port = ClosedPort();
  const std::string password = "secret-Pw-0815";
  WriteFile(Run.Path("sample.xml"), Project(password, port));
  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string shown = AfterBanner(r.Output);
  EXPECT_NE(shown.find("Connecting to the destination database...\nCannot connect to MySQL server " + Db.Host + ":" +
                       std::to_string(port)),
            std::string::npos)
      << shown;
  const std::string log = ReadFile(Run.Path("run.log"));
  ExpectLogMatchesConsole(r.Output, log);
  EXPECT_EQ(r.Output.find(password), std::string::npos);
  EXPECT_EQ(log.find(password), std::string::npos);
}

TEST_F(SampleRun, WrongPasswordIsRefusedAndNeverShown) {
  const std::string password = "wrong-Pw-4711";
  WriteFile(Run.Path("sample.xml"), Project(password));
  const TProcessResult r = Run.Run({"sample.xml", "-log=run.log"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Output.find("Access denied"), std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find(password), std::string::npos);
  EXPECT_EQ(ReadFile(Run.Path("run.log")).find(password), std::string::npos);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM customers;"), "0\n");
}

}  // namespace
