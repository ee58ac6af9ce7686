#include "Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Folders.h"
#include "TestEnv.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// Waits for a file that a detached program writes, until its text is whole: the fake
// programs end what they write with "|".
std::string WaitForFile(const std::string& path) {
  std::string text;
  for (int i = 0; i < 2000 && (text.empty() || text.back() != '|'); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = ReadFile(path);
  }
  return text;
}

// Puts a folder of fake programs first in PATH for one test.
class FakePath : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testenv::MakeTempDir("process");
    const char* p = std::getenv("PATH");
    OldPath = p ? p : "";
    setenv("PATH", (Dir + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override { setenv("PATH", OldPath.c_str(), 1); }
  std::string Dir, OldPath;
};

using ProcessTest = FakePath;

}  // namespace

TEST_F(ProcessTest, ArgumentsReachTheProgramUnchanged) {
  const std::vector<std::string> args = {"plain", "two words", "$(touch " + Dir + "/pwned)", "a;b|c&", "'\"", ""};
  std::vector<std::string> all{"[%s]\\n"};
  all.insert(all.end(), args.begin(), args.end());
  auto r = RunProcess("printf", all);
  EXPECT_EQ(r.ExitCode, 0);
  std::string expected;
  for (const auto& a : args) expected += "[" + a + "]\n";
  EXPECT_EQ(r.Output, expected);
  EXPECT_FALSE(FileExists(Dir + "/pwned"));
}

TEST_F(ProcessTest, ExitCodesStreamsInputAndFolder) {
  WriteScript(Dir + "/tool", "echo out; echo err >&2; pwd; cat; exit 3\n");
  TProcessOptions o;
  o.Input = std::string("fed in\n");
  o.WorkingDir = "/tmp";
  auto r = RunProcess("tool", {}, o);
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Output, "out\n/tmp\nfed in\n");
  EXPECT_EQ(r.Errors, "err\n");

  TProcessOptions merged;
  merged.MergeErrors = true;
  r = RunProcess(Dir + "/tool", {}, merged);
  EXPECT_EQ(r.Output.substr(0, 8), "out\nerr\n");

  WriteScript(Dir + "/killer", "kill -9 $$\n");
  r = RunProcess("killer", {});
  EXPECT_EQ(r.ExitCode, -1);
  EXPECT_EQ(r.Signal, 9);

  // A large output and an input the program never reads: no dead lock, no SIGPIPE.
  TProcessOptions big;
  big.Input = std::string(1 << 20, 'x');
  r = RunProcess("head", {"-c", "3000000", "/dev/zero"}, big);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output.size(), 3000000u);
}

TEST_F(ProcessTest, MissingProgramsRaise) {
  try {
    RunProcess("no-such-program-tarvosk", {});
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, ENOENT);
    EXPECT_NE(std::string(e.what()).find("Cannot start no-such-program-tarvosk"), std::string::npos);
  }
  std::ofstream(Dir + "/notexec") << "x";
  EXPECT_THROW(RunProcess(Dir + "/notexec", {}), EOSError);
  EXPECT_THROW(StartDetached("no-such-program-tarvosk", {}), EOSError);
}

TEST_F(ProcessTest, DetachedStartAndAssociatedProgram) {
  WriteScript(Dir + "/xdg-open", "printf '%s|' \"$@\" > \"" + Dir + "/opened\"\n");
  OpenWithAssociatedProgram("/tmp/report file.xml");
  EXPECT_EQ(WaitForFile(Dir + "/opened"), "/tmp/report file.xml|");
  unlink((Dir + "/opened").c_str());
  OpenWithAssociatedProgram("--help");
  EXPECT_EQ(WaitForFile(Dir + "/opened"), "./--help|") << "a leading dash is not taken for an option";

  setenv("PATH", "/nonexistent", 1);
  try {
    OpenWithAssociatedProgram("/tmp/x");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_STREQ(e.what(), "Cannot open /tmp/x: xdg-open is not installed");
  }
}

TEST_F(ProcessTest, ElevatedStartGoesThroughPkexec) {
  WriteScript(Dir + "/target", "exit 0\n");
  setenv("PATH", Dir.c_str(), 1);  // no pkexec anywhere
  try {
    StartElevated("target", {"a b"});
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot start target with administrator rights: pkexec is not installed");
  }
  WriteScript(Dir + "/pkexec", "printf '%s|' \"$@\" > \"" + Dir + "/elevated\"\n");
  StartElevated("target", {"a b", "-x"});
  EXPECT_EQ(WaitForFile(Dir + "/elevated"), Dir + "/target|a b|-x|") << "pkexec gets the absolute path";
  EXPECT_THROW(StartElevated("missing-target", {}), EOSError);
}

TEST(Process, DisplayQuoting) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain-name_1.xml", "plain-name_1.xml"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"-log=/tmp/a.txt", "-log=/tmp/a.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteShellArgument(c.arg), c.quoted) << c.arg;
  EXPECT_EQ(FormatCommandLine("/opt/Tarvosk_capp", {"my project.xml", "/O"}), "/opt/Tarvosk_capp 'my project.xml' /O");
}
