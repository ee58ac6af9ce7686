// The process runner: output in whole lines while the program runs, the rest at its end,
// standard error, exit codes, the working folder, silence and the stop flag.
#include "RunAppClasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Process.h"
#include "Stream.h"

namespace {

void Shell(TExecProcess& p, const std::string& script) {
  p.Program = "sh";
  p.Arguments = {"-c", script};
}

TEST(ExecProcess, DeliversWholeLinesWhileRunningAndTheRestAtTheEnd) {
  struct {
    const char* Name;
    const char* Script;
    std::vector<std::string> Lines;
  } const cases[] = {
      {"a line, then a letter without a break", "printf 'a\\n'; sleep 0.5; printf b", {"a", "b"}},
      {"CR LF is taken off", "printf 'x\\r\\n'; sleep 0.5; printf ''", {"x"}},
      {"lines of one piece stay joined", "printf 'one\\ntwo\\nthr'; sleep 0.5; printf 'ee\\n'", {"one\ntwo", "three"}},
  };
  for (const auto& c : cases) {
    TExecProcess p;
    Shell(p, c.Script);
    p.CaptureOutput = true;
    TStringStream all("");
    p.OutputStream = &all;
    std::vector<std::string> lines;
    p.OnOutputLine = [&](const std::string& line) { lines.push_back(line); };
    EXPECT_TRUE(p.Execute()) << c.Name;
    EXPECT_EQ(lines, c.Lines) << c.Name;
    EXPECT_EQ(p.ProcessHandle, 0);
  }
}

TEST(ExecProcess, ExitCodesErrorsFoldersAndArgumentsAsGiven) {
  TExecProcess fail;
  Shell(fail, "echo oops >&2; exit 3");
  std::string errors;
  fail.OnErrorOutput = [&](const std::string& text) { errors += text; };
  EXPECT_FALSE(fail.Execute());
  EXPECT_EQ(fail.ExitCode, 3u);
  EXPECT_EQ(errors, "oops\n");

  // No shell reads the arguments: quotes and semicolons arrive as they are.
  TExecProcess echo;
  echo.Program = "printf";
  echo.Arguments = {"%s|", "a b", "'c';d", "$HOME"};
  echo.CaptureOutput = true;
  echo.CurrentDirectory = "/tmp";
  std::string out;
  echo.OnOutputLine = [&](const std::string& line) { out += line; };
  EXPECT_TRUE(echo.Execute());
  EXPECT_EQ(out, "a b|'c';d|$HOME|");
  TExecProcess where;
  Shell(where, "pwd");
  where.CaptureOutput = true;
  where.CurrentDirectory = "/tmp";
  std::string folder;
  where.OnOutputLine = [&](const std::string& line) { folder += line; };
  where.Execute();
  EXPECT_EQ(folder, "/tmp");

  TExecProcess missing;
  missing.Program = "no-such-program-tv";
  EXPECT_THROW(missing.Execute(), EOSError);
}

TEST(ExecProcess, SilenceRaisesTheTimeoutAndTheStopFlagEndsTheWait) {
  TExecProcess silent;
  Shell(silent, "sleep 5");
  silent.TimeoutMs = 300;
  try {
    silent.Execute();
    ADD_FAILURE() << "no timeout";
  } catch (const ETimeoutError& e) {
    EXPECT_STREQ(e.what(), "Timeout error!");
  }
  TExecProcess stopped;
  Shell(stopped, "sleep 5");
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped.Terminated = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(stopped.Execute());
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
