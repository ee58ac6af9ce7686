/*
 * Runs TEventLog against real files in temporary folders and compares the bytes read back, line
 * ends included. Each test builds its own log, so listeners and the pending separator don't carry
 * over from one test to the next. The cases cover the line format, the move at the size limit, a
 * lost line, the listener order and logging from several threads.
 */
#include "EventLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "TestEnv.h"

namespace {
// Binary mode leaves CR LF as written. A file that can't be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kDashes = std::string(55, '-') + "\r\n";

// Holds a copy of the message, since the listener gets a mere reference.
struct TReceived {
  std::string msg;
  TMsgType type;
  TMsgSignificance significance;
};
}  // namespace

TEST(EventLog, LinesSeparatorAndListeners) {
  // Neither "new" nor "folder" exists yet, so SetFileName has to create both levels.
  const std::string dir = testenv::MakeTempDir("eventlog") + "/new/folder";
  const std::string file = dir + "/schedulerlog.txt";
  TEventLog log;
  std::vector<TReceived> got;
  log.AddListener([&](const std::string& m, TMsgType t, TMsgSignificance s) { got.push_back({m, t, s}); });

  log.LogInfo("before a file is set");  // listeners only
  log.SetFileName(file);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  log.LogInfo("Scheduler engine: Opened.");
  log.LogMsg("disk almost full", TMsgType::mtWarning, TMsgSignificance::msMedium);
  log.LogError("Unable to run task: RunTask: a task is already started!");

  const std::string text = ReadFile(file);
  // The time stamps are matched by shape, as they depend on the clock. The match must span the
  // whole text, so the message logged before the file was set would make it fail.
  const std::regex lines(
      kDashes + kDashes + kDashes +
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d    Info:    Scheduler engine: Opened\\.\r\n"
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d    Warning: disk almost full\r\n"
      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d    Error:   Unable to run task: RunTask: a task is already "
      "started!\r\n");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask strips the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Four messages were heard, though three lines are in the file.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].msg, "before a file is set");
  EXPECT_EQ(got[1].msg, "Scheduler engine: Opened.") << "listeners get the bare message";
  EXPECT_EQ(got[1].type, TMsgType::mtInfo);
  EXPECT_EQ(got[1].significance, TMsgSignificance::msLow);
  EXPECT_EQ(got[2].type, TMsgType::mtWarning);
  EXPECT_EQ(got[2].significance, TMsgSignificance::msMedium);
  EXPECT_EQ(got[3].type, TMsgType::mtError);
  EXPECT_EQ(got[3].significance, TMsgSignificance::msHigh);

  // Setting the name again arms the separator again: a new program run.
  log.SetFileName(file);
  log.LogInfo("second run");
  // The log appends, so cutting off the earlier length leaves just what the second run wrote.
  const std::string again = ReadFile(file).substr(text.size());
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // "starts with" test.
  EXPECT_EQ(again.rfind(kDashes + kDashes + kDashes, 0), 0u) << again;
}

// The two sizes lie on either side of the default limit: 10240 KB times 1024 is 10485760 bytes.
TEST(EventLog, FileAtTheSizeLimitIsMovedAside) {
  const std::string dir = testenv::MakeTempDir("eventlog");
  const std::string file = dir + "/schedulerlog.txt";
  const std::string old = dir + "/schedulerlog.old";
  struct Case {
    off_t size;
    bool moved;
  } cases[] = {{10485759, false}, {10485760, true}};
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    // Written anew for both cases, so that its text shows whether the backup was replaced. The
    // temporary stream closes at the end of the statement, before the log touches the folder.
    std::ofstream(old) << "an older backup";
    std::ofstream(file) << "x";
    // Extends the one-byte file to the wanted size without writing ten megabytes.
    std::filesystem::resize_file(file, uintmax_t(c.size));
    TEventLog log;
    log.SetFileName(file);
    log.LogInfo("next line");
    if (c.moved) {
      EXPECT_EQ(std::filesystem::file_size(old), uintmax_t(c.size)) << "the older backup is replaced";
      // The new file holds three dash lines of 57 bytes and one line of 43, 214 bytes in all, far
      // below this bound.
      EXPECT_LT(std::filesystem::file_size(file), 400u) << "a new file is begun";
    } else {
      EXPECT_EQ(ReadFile(old), "an older backup");
      EXPECT_GT(std::filesystem::file_size(file), uintmax_t(c.size));
    }
  }
}

TEST(EventLog, UnwritableFileLosesTheLineButNotTheListeners) {
  const std::string dir = testenv::MakeTempDir("eventlog") + "/gone";
  TEventLog log;
  log.SetFileName(dir + "/schedulerlog.txt");
  // The folder goes after SetFileName has made it. Opening the log can create a file but not its
  // folder, so the write fails.
  std::filesystem::remove_all(dir);
  int heard = 0;
  log.AddListener([&](const std::string&, TMsgType, TMsgSignificance) { ++heard; });
  EXPECT_NO_THROW(log.LogError("lost line"));
  EXPECT_EQ(heard, 1);
  // Logging must not bring the folder back; that is left to SetFileName.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(EventLog, ListenerListGrowsAndRemovalMovesTheLast) {
  TEventLog log;
  std::string order;
  std::vector<TEventLog::TListenerId> ids;
  for (char c : std::string("abcd"))
    ids.push_back(log.AddListener([&order, c](const std::string&, TMsgType, TMsgSignificance) { order += c; }));
  // Removes "b" from a, b, c, d; "d" moves into its slot, which gives a, d, c.
  log.RemoveListener(ids[1]);
  log.RemoveListener(12345);  // unknown: ignored
  log.LogInfo("x");
  EXPECT_EQ(order, "adc") << "the last listener takes the place of the removed one";

  int calls = 0;
  // The three listeners left from above stay registered, hence 253 in the count below while calls
  // reaches 250.
  for (int i = 0; i < 250; ++i) log.AddListener([&](const std::string&, TMsgType, TMsgSignificance) { ++calls; });
  log.LogInfo("y");
  EXPECT_EQ(calls, 250);
  EXPECT_EQ(log.ListenerCount(), 253);
}

// Six threads log 200 lines each while the main thread adds and removes empty listeners. All 1200
// lines must arrive unbroken, in whatever order.
TEST(EventLog, LinesFromManyThreadsStayWhole) {
  const std::string file = testenv::MakeTempDir("eventlog") + "/schedulerlog.txt";
  TEventLog log;
  log.SetFileName(file);
  std::atomic<int> heard{0};
  const auto id = log.AddListener([&](const std::string&, TMsgType, TMsgSignificance) { ++heard; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  // Listeners come and go meanwhile.
  for (int i = 0; i < 100; ++i) log.RemoveListener(log.AddListener(nullptr));
  // The totals are final once all threads have ended, so nothing is compared before this.
  for (auto& th : threads) th.join();
  log.RemoveListener(id);

  EXPECT_EQ(heard, 1200);
  std::istringstream in(ReadFile(file));
  std::string line;
  int count = 0;
  // getline removes LF but leaves CR, so the pattern ends with it. One digit is enough for threads
  // 0 to 5.
  const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d    Info:    thread \d line \d+\r)");
  // Skips the three dash lines, which the pattern would reject.
  for (int i = 0; i < 3; ++i) std::getline(in, line);
  while (std::getline(in, line)) {
    EXPECT_TRUE(std::regex_match(line, whole)) << line;
    ++count;
  }
  EXPECT_EQ(count, 1200);
}
