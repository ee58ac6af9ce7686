// The process runner: output in whole lines while the program runs, the rest at its end,
// standard error, exit codes, the working folder, silence and the stop flag.
#include "RunAppClasses.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "Folders.h"
#include "Process.h"
#include "Stream.h"
#include "TestEnv.h"

namespace {

void Shell(TExecProcess& p, const std::string& script) {
  p.Program = "sh";
  p.Arguments = {"-c", script};
}

TEST(ExecProcess, DeliversWholeLinesWhileRunningAndTheRestAtTheEnd) {
  // The program writes its first piece, then waits on a FIFO until the test has seen that
  // piece's lines, and only then writes the rest: the split does not depend on timing.
  const std::string fifo = testenv::MakeTempDir("execprocess") + "/go";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  struct {
    const char* Name;
    const char* Script;
    std::vector<std::string> Lines;
  } const cases[] = {
      {"a line, then a letter without a break", "printf 'a\\n'; read go < \"$1\"; printf b", {"a", "b"}},
      {"CR LF is taken off", "printf 'x\\r\\n'; read go < \"$1\"; printf ''", {"x"}},
      {"lines of one piece stay joined",
       "printf 'one\\ntwo\\nthr'; read go < \"$1\"; printf 'ee\\n'",
       {"one\ntwo", "three"}},
      {"the last line break goes whether the last piece comes before or after the end",
       "printf 'one\\n'; read go < \"$1\"; printf 'two\\r\\n'",
       {"one", "two"}},
  };
  for (const auto& c : cases) {
    TExecProcess p;
    p.Program = "sh";
    p.Arguments = {"-c", c.Script, "sh", fifo};
    p.TimeoutMs = 60000;  // only a broken runner waits this long
    p.CaptureOutput = true;
    TStringStream all("");
    p.OutputStream = &all;
    std::vector<std::string> lines;
    p.OnOutputLine = [&](const std::string& line) {
      lines.push_back(line);
      if (lines.size() != 1) return;
      // The first piece has arrived: let the program go on.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0) << std::strerror(errno);
      EXPECT_EQ(::write(fd, "\n", 1), 1);
      ::close(fd);
    };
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
  // Stopped once the program runs, as the file it makes first shows.
  const std::string running = testenv::MakeTempDir("exec-stop") + "/running";
  TExecProcess stopped;
  Shell(stopped, "touch '" + running + "'; sleep 5");
  std::thread stopper([&] {
    for (int i = 0; i < 2000 && !FileExists(running); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stopped.Terminated = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(stopped.Execute());
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
