// libTarvosk_com.so loaded with dlopen, as its clients load it: the sample project into the
// MariaDB test server with its events in order and equal to the console's lines, failing
// runs, the factory and results without a run, event sinks that fail or go away during a
// run, an abort from another thread, and two objects running in two threads at once.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "ConsoleTestSupport.h"
#include "TarvoskComClient.h"

using namespace capptest;
using namespace tvcom;

namespace {

// One scratch folder for the whole program: home and ODBC registry of this process (set
// before the library first touches ODBC) with the sample's SQLite source as "TarvoskSample".
const TRunFolder& Folder() {
  static const TRunFolder* folder = [] {
    auto* f = new TRunFolder;
    f->AddDsn("TarvoskSample",
              f->MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql") + NumbersSourceSql()));
    for (const std::string& e : f->Env()) {
      const auto eq = e.find('=');
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    return f;
  }();
  return *folder;
}

const TTarvoskComLibrary& Library() {
  Folder();
  static const TTarvoskComLibrary library(testenv::BuildDir() + "/comserver/com/" + kLibraryFileName);
  return library;
}

// What a sink saw: "msg:<text>", "start:<n>" and "finish", in order, with their threads.
struct TEvents {
  std::mutex Lock;
  std::vector<std::string> Seen;
  std::vector<std::thread::id> Threads;

  void Add(const std::string& e) {
    std::lock_guard<std::mutex> g(Lock);
    Seen.push_back(e);
    Threads.push_back(std::this_thread::get_id());
  }
  // The texts of the messages joined as the console prints them (its lines end in LF,
  // also inside a text of several lines).
  std::string Text() {
    std::lock_guard<std::mutex> g(Lock);
    std::string text;
    for (const std::string& e : Seen)
      if (e.rfind("msg:", 0) == 0) text += e.substr(4) + "\n";
    return Replace(text, "\r\n", "\n");
  }
};

TComPtr<TEventSink> RecordingSink(TEvents& events) {
  TComPtr<TEventSink> sink = TEventSink::Create();
  sink->WriteMsg = [&events](const std::string& m) { events.Add("msg:" + m); };
  sink->StartImport = [&events](int32_t n) { events.Add("start:" + std::to_string(n)); };
  sink->TableFinish = [&events] { events.Add("finish"); };
  return sink;
}

struct TOutcome {
  int32_t Code = -1;
  std::string Msg;
};

TOutcome Outcome(ITarvoskCOM& com) {
  TOutcome o;
  EXPECT_EQ(com.GetResultCode(&o.Code), kS_OK);
  ITvText* msg = nullptr;
  EXPECT_EQ(com.GetResultMsg(&msg), kS_OK);
  o.Msg = TakeText(msg);
  return o;
}

// A run through a new object with a recording sink connected.
TOutcome RunProject(const std::string& project, const std::string& log, bool append, TEvents& events) {
  TComPtr<ITarvoskCOM> com = Library().CreateObject();
  TComPtr<TEventSink> sink = RecordingSink(events);
  uint32_t cookie = 0;
  EXPECT_EQ(com->Advise(sink.Get(), &cookie), kS_OK);
  EXPECT_EQ(com->Execute(project.c_str(), log.c_str(), append), kS_OK);
  EXPECT_EQ(com->Unadvise(cookie), kS_OK);
  return Outcome(*com);
}

const char* const kNoPortProject =
    "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <SourceDatabase>\r\n    "
    "<ConnectionType>ODBC</ConnectionType>\r\n    <DBName>TarvoskSample</DBName>\r\n  </SourceDatabase>\r\n  "
    "<DestinationDatabase>\r\n    <Host>127.0.0.1</Host>\r\n    <Port></Port>\r\n    "
    "<DBName>tarvosk_sample</DBName>\r\n  </DestinationDatabase>\r\n</Root>\r\n";

// ---- without a server ----

TEST(TarvoskComLibrary, FactoryAndAnObjectWithoutARun) {
  const std::string file = testenv::BuildDir() + "/comserver/com/" + kLibraryFileName;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  auto create = reinterpret_cast<TTarvoskCOMCreateObject>(::dlsym(handle, kFactoryName));
  ASSERT_NE(create, nullptr);
  // Nothing but the factory is exported.
  EXPECT_EQ(::dlsym(handle, "_ZN11TTarvoskCOM7ExecuteEPKcS1_b"), nullptr);
  EXPECT_EQ(::dlsym(handle, "InitMyEngine"), nullptr);

  ITarvoskCOM* raw = nullptr;
  EXPECT_EQ(create("00000000-0000-0000-0000-000000000000", &raw), kE_NOINTERFACE);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(create(kIID_ITarvoskCOM, nullptr), kE_POINTER);
  ASSERT_EQ(create("{fbe46bfb-ce17-44f1-a4a5-51bf38e4d942}", &raw), kS_OK);
  TComPtr<ITarvoskCOM> com = TComPtr<ITarvoskCOM>::Attach(raw);

  Folder();
  const TOutcome before = Outcome(*com);
  EXPECT_EQ(before.Code, 0);
  EXPECT_EQ(before.Msg, "");
  EXPECT_EQ(com->SignalAborted(), kS_OK);  // no run: nothing happens
  ITvText* list = nullptr;
  ASSERT_EQ(com->GetRecentProjects(&list), kS_OK);  // no options file
  EXPECT_EQ(TakeText(list), "");

  EXPECT_EQ(com->Advise(nullptr, nullptr), kE_POINTER);
  EXPECT_EQ(com->Unadvise(4711), kCONNECT_E_NOCONNECTION);
  EXPECT_EQ(ErrorText(*com, kCONNECT_E_NOCONNECTION), "No event sink is connected with cookie 4711");
  ::dlclose(handle);
}

TEST(TarvoskComLibrary, SinksThatFailOrGoAwayAreNotCalledAgain) {
  const TRunFolder& f = Folder();
  TComPtr<ITarvoskCOM> com = Library().CreateObject();
  TEvents all, leaving, failing;
  std::vector<HRESULT> nested;
  uint32_t leavingCookie = 0, cookie = 0;

  // Sees every event, and tries a second run from inside the first one.
  TComPtr<TEventSink> full = RecordingSink(all);
  full->StartImport = nullptr;
  full->WriteMsg = [&](const std::string& m) {
    all.Add("msg:" + m);
    if (nested.empty()) nested.push_back(com->Execute("other.xml", "", false));
  };
  // Disconnects itself during its third message.
  TComPtr<TEventSink> leaver = RecordingSink(leaving);
  leaver->WriteMsg = [&](const std::string& m) {
    leaving.Add("msg:" + m);
    if (leaving.Seen.size() == 3) {
      EXPECT_EQ(com->Unadvise(leavingCookie), kS_OK);
    }
  };
  // Throws at its second message: disconnected, the run goes on.
  TComPtr<TEventSink> thrower = RecordingSink(failing);
  thrower->WriteMsg = [&](const std::string& m) {
    failing.Add("msg:" + m);
    if (failing.Seen.size() == 2) throw std::runtime_error("sink broke");
  };
  ASSERT_EQ(com->Advise(leaver.Get(), &leavingCookie), kS_OK);
  ASSERT_EQ(com->Advise(thrower.Get(), &cookie), kS_OK);
  ASSERT_EQ(com->Advise(full.Get(), &cookie), kS_OK);

  const std::string missing = f.Path("missing.xml");
  ASSERT_EQ(com->Execute(missing.c_str(), "", false), kS_OK);
  const TOutcome o = Outcome(*com);
  EXPECT_EQ(o.Code, 1);
  EXPECT_NE(o.Msg.find("Cannot open file \"" + missing + "\""), std::string::npos) << o.Msg;
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0], kE_ILLEGAL_METHOD_CALL);

  // Banner, its empty line, an empty line, the start line, the loading line, the failure.
  ASSERT_EQ(all.Seen.size(), 7u) << all.Text();
  EXPECT_EQ(all.Seen[2], "msg:");
  EXPECT_EQ(all.Seen[3], "msg:");
  EXPECT_TRUE(std::regex_match(all.Seen[4], std::regex(R"(msg:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d: Import started)")))
      << all.Seen[4];
  EXPECT_EQ(all.Seen[5], "msg:Loading project '" + missing + "'...");
  EXPECT_EQ(all.Seen.back(), "msg:" + o.Msg);
  EXPECT_EQ(leaving.Seen, std::vector<std::string>(all.Seen.begin(), all.Seen.begin() + 3));
  EXPECT_EQ(failing.Seen, std::vector<std::string>(all.Seen.begin(), all.Seen.begin() + 2));
}

namespace {

// Whether the thread of this process is asleep (blocked on a lock, for one).
bool Sleeping(long thread) {
  std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t state = stat.rfind(") ");
  return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == 'S';
}

}  // namespace

TEST(TarvoskComLibrary, UnadviseWaitsForACallInProgressOnAnotherThread) {
  const TRunFolder& f = Folder();
  TComPtr<ITarvoskCOM> com = Library().CreateObject();
  std::mutex lock;
  std::condition_variable changed;
  int calls = 0, callsAfterUnadvise = 0;
  bool inside = false, callEnded = false, unadvised = false;
  long unadviseThread = 0;  // the thread that calls Unadvise, once it is about to
  TComPtr<TEventSink> slow = TEventSink::Create();
  slow->WriteMsg = [&](const std::string&) {
    std::unique_lock<std::mutex> g(lock);
    if (unadvised) ++callsAfterUnadvise;
    if (++calls != 2) return;
    inside = true;
    changed.notify_all();
    // The call goes on until the other thread sleeps in Unadvise, waiting for it, or until
    // Unadvise has come back without waiting.
    while (!unadvised && !(unadviseThread != 0 && Sleeping(unadviseThread)))
      changed.wait_for(g, std::chrono::milliseconds(1));
    callEnded = true;
  };
  uint32_t cookie = 0;
  ASSERT_EQ(com->Advise(slow.Get(), &cookie), kS_OK);
  bool endedWhenUnadviseReturned = false;
  std::thread other([&] {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return inside; });
    unadviseThread = ::syscall(SYS_gettid);
    g.unlock();
    EXPECT_EQ(com->Unadvise(cookie), kS_OK);
    g.lock();
    endedWhenUnadviseReturned = callEnded;
    unadvised = true;
  });
  const std::string missing = f.Path("missing.xml");
  EXPECT_EQ(com->Execute(missing.c_str(), "", false), kS_OK);
  other.join();
  EXPECT_TRUE(endedWhenUnadviseReturned);
  EXPECT_EQ(callsAfterUnadvise, 0);
  EXPECT_EQ(Outcome(*com).Code, 1);
}

TEST(TarvoskComLibrary, ReleasedDuringItsRunTheObjectFinishesAndFreesItsSinks) {
  const TRunFolder& f = Folder();
  TComPtr<ITarvoskCOM> holder = Library().CreateObject();
  ITarvoskCOM* com = holder.Get();
  com->AddRef();
  holder.Reset();  // the one reference left is the client's raw one
  TEvents events;
  TComPtr<TEventSink> sink = RecordingSink(events);
  sink->WriteMsg = [&](const std::string& m) {
    events.Add("msg:" + m);
    if (events.Seen.size() == 1) com->Release();  // the client lets go during the run
  };
  uint32_t cookie = 0;
  ASSERT_EQ(com->Advise(sink.Get(), &cookie), kS_OK);
  EXPECT_EQ(sink->AddRef(), 3u);  // ours, the object's, this one
  EXPECT_EQ(sink->Release(), 2u);
  const std::string missing = f.Path("missing.xml");
  EXPECT_EQ(com->Execute(missing.c_str(), "", false), kS_OK);
  EXPECT_EQ(events.Seen.size(), 7u);
  // The object went with the run's end and released the sink.
  EXPECT_EQ(sink->AddRef(), 2u);
  sink->Release();
}

struct TFailCase {
  const char* Name;
  std::string Project;  // file name in the folder, written from Xml when set
  std::string Xml;
  std::string Log;
  bool Append;
  int32_t Code;
  std::string MsgPart;
  bool LogWritten;
};

TEST(TarvoskComLibrary, FailingRunsSayWhyInResultAndLastMessage) {
  const TRunFolder& f = Folder();
  const int closed = ClosedPort();
  const TFailCase cases[] = {
      {"missing project file", "missing.xml", "", "run1.log", false, 1, "missing.xml\". No such file or directory",
       true},
      {"broken project", "noport.xml", kNoPortProject, "run2.log", false, 1,
       "Can't load the \"" + f.Path("noport.xml") + "\" file.\r\nIt's broken or isn't a correct Tarvosk Project File.",
       true},
      {"append to a log that does not exist", "missing.xml", "", "none.log", true, 1,
       "none.log\". No such file or directory", false},
      {"destination server down", "down.xml",
       SampleProject("127.0.0.1", closed, "tarvosk", "pw-never-shown-7", "db", "TarvoskSample"), "run3.log", false, 1,
       "Cannot connect to MySQL server 127.0.0.1:" + std::to_string(closed), true},
      {"no log file", "missing.xml", "", "", false, 1, "No such file or directory", false},
  };
  for (const TFailCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Xml.empty()) WriteFile(f.Path(c.Project), c.Xml);
    TEvents events;
    const std::string log = c.Log.empty() ? "" : f.Path(c.Log);
    const TOutcome o = RunProject(f.Path(c.Project), log, c.Append, events);
    EXPECT_EQ(o.Code, c.Code);
    EXPECT_NE(o.Msg.find(c.MsgPart), std::string::npos) << o.Msg;
    EXPECT_EQ(o.Msg.find("pw-never-shown"), std::string::npos);
    ASSERT_FALSE(events.Seen.empty());
    EXPECT_EQ(events.Seen.back(), "msg:" + o.Msg);
    if (!log.empty()) {
      EXPECT_EQ(FileExists(log), c.LogWritten);
      if (c.LogWritten) {
        EXPECT_NE(ReadFile(log).find(o.Msg + "\r\n"), std::string::npos);
      }
    }
  }
}

// A log that cannot be written (a full disk): the failure is one event, the run goes on
// without its log, and the result names the run's end and the log's failure.
TEST(TarvoskComLibrary, ALogOnAFullDiskIsOneEvent) {
  TEvents events;
  const std::string project = Folder().Path("missing.xml");
  const TOutcome o = RunProject(project, "/dev/full", true, events);
  EXPECT_EQ(o.Code, 1);
  const std::string full = "Stream write error \"/dev/full\". No space left on device";
  EXPECT_EQ(o.Msg, "Cannot open file \"" + project + "\". No such file or directory\r\n" + full);
  EXPECT_EQ(std::count(events.Seen.begin(), events.Seen.end(), "msg:" + full), 1) << events.Seen.size();
}

// ---- runs into the MariaDB test server ----

class SampleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    Db = *testenv::MariaDb();
    Folder();
  }
  void TearDown() override {
    for (const std::string& d : Databases) MariaDbQuery(Db, "DROP DATABASE IF EXISTS " + d + ";");
  }
  // A fresh target database with the sample's tables and the numbers table; its project.
  std::string NewTarget(const std::string& tag) {
    const std::string database = "tv_com_" + std::to_string(::getpid()) + "_" + tag;
    Databases.push_back(database);
    const std::string project = Folder().Path(database + ".xml");
    MakeSampleTarget(Db, database, project);
    return project;
  }
  std::string Counts(const std::string& database) {
    return MariaDbQuery(Db,
                        "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;"
                        "SELECT COUNT(*) FROM order_lines; SELECT COUNT(*) FROM numbers;",
                        database);
  }
  static std::string DatabaseOf(const std::string& project) {
    const std::string name = ExtractFileName(project);
    return name.substr(0, name.rfind('.'));
  }

  testenv::MariaDbSettings Db;
  std::vector<std::string> Databases;
};

const char* const kAllRows = "7\n5\n5\n9\n40\n";

TEST_F(SampleRun, EventsInOrderAreTheConsoleLines) {
  const TRunFolder& f = Folder();
  const std::string consoleProject = NewTarget("console");
  const TProcessResult console = f.Run({consoleProject, "-log=" + f.Path("console.log")});
  ASSERT_EQ(console.ExitCode, 0) << console.Output << console.Errors;

  const std::string project = NewTarget("events");
  const std::string log = f.Path("events.log");
  TEvents events;
  const TOutcome o = RunProject(project, log, false, events);
  EXPECT_EQ(o.Code, 0) << events.Text();
  EXPECT_EQ(NormalRunText(o.Msg),
            "Data copying process is completed successfully!\r\n5 of 5 object(s) has been copied successfully.\r\n"
            "Total time: <t>");
  EXPECT_EQ(Counts(DatabaseOf(project)), kAllRows);

  // Every console line but the dots is a message, in the same order.
  EXPECT_EQ(NormalRunText(events.Text()), NormalRunText(WithoutDots(Replace(console.Output, consoleProject, project))));
  EXPECT_EQ(NormalRunText(ReadFile(log)),
            NormalRunText(Replace(ReadFile(f.Path("console.log")), consoleProject, project)));

  // The table loop starts once with the number of tables, after the connections; each
  // table ends after its copy lines and before the next table.
  const std::vector<std::string>& seen = events.Seen;
  std::vector<size_t> starts, finishes, copies;
  size_t destinationOk = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == "start:5") starts.push_back(i);
    if (seen[i] == "finish") finishes.push_back(i);
    if (seen[i].rfind("msg:Copying data from ", 0) == 0) copies.push_back(i);
    if (seen[i] == "msg:Connecting to the destination database...") destinationOk = i + 1;
  }
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(copies.size(), 5u);
  ASSERT_EQ(finishes.size(), 5u);
  EXPECT_EQ(seen[destinationOk], "msg:OK");
  EXPECT_GT(starts[0], destinationOk);
  EXPECT_LT(starts[0], copies[0]);
  for (size_t t = 0; t < 5; ++t) {
    EXPECT_GT(finishes[t], copies[t]);
    if (t + 1 < 5) {
      EXPECT_LT(finishes[t], copies[t + 1]);
    }
  }
  // The end of the numbers table (40 rows, a line of dots on the console) ends that line
  // with an empty message, as the console does.
  EXPECT_EQ(seen[finishes[4] - 1], "msg:");
}

TEST_F(SampleRun, TwoObjectsRunInTwoThreadsAtOnce) {
  const std::string projects[2] = {NewTarget("thread_a"), NewTarget("thread_b")};
  TEvents events[2];
  TOutcome outcomes[2];
  std::thread::id threads[2];
  // Both runs wait in their table start for the other one, so that the engine runs for
  // both at the same time.
  std::mutex lock;
  std::condition_variable changed;
  int started = 0;
  bool together = false;
  auto run = [&](int i) {
    threads[i] = std::this_thread::get_id();
    TComPtr<ITarvoskCOM> com = Library().CreateObject();
    TComPtr<TEventSink> sink = RecordingSink(events[i]);
    sink->StartImport = [&, i](int32_t n) {
      events[i].Add("start:" + std::to_string(n));
      std::unique_lock<std::mutex> g(lock);
      ++started;
      changed.notify_all();
      if (changed.wait_for(g, std::chrono::seconds(20), [&] { return started == 2; })) together = true;
    };
    uint32_t cookie = 0;
    EXPECT_EQ(com->Advise(sink.Get(), &cookie), kS_OK);
    EXPECT_EQ(com->Execute(projects[i].c_str(), Folder().Path("thread" + std::to_string(i) + ".log").c_str(), false),
              kS_OK);
    outcomes[i] = Outcome(*com);
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  EXPECT_TRUE(together);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outcomes[i].Code, 0) << events[i].Text();
    EXPECT_EQ(Counts(DatabaseOf(projects[i])), kAllRows);
    for (const std::thread::id& t : events[i].Threads) EXPECT_EQ(t, threads[i]);
  }
  EXPECT_EQ(NormalRunText(Replace(events[0].Text(), projects[0], "<project>")),
            NormalRunText(Replace(events[1].Text(), projects[1], "<project>")));
}

TEST_F(SampleRun, SignalAbortedFromAnotherThreadInterruptsTheRun) {
  const std::string project = NewTarget("abort");
  TComPtr<ITarvoskCOM> com = Library().CreateObject();
  TEvents events;
  TComPtr<TEventSink> sink = RecordingSink(events);
  // At the table start another thread asks to stop; the run goes on until the engine's
  // next row.
  sink->StartImport = [&](int32_t n) {
    events.Add("start:" + std::to_string(n));
    std::thread([&] { EXPECT_EQ(com->SignalAborted(), kS_OK); }).join();
  };
  uint32_t cookie = 0;
  ASSERT_EQ(com->Advise(sink.Get(), &cookie), kS_OK);
  ASSERT_EQ(com->Execute(project.c_str(), "", false), kS_OK);
  const TOutcome o = Outcome(*com);
  EXPECT_EQ(o.Code, 3) << events.Text();
  EXPECT_EQ(o.Msg, "Interrupted by user!");
  EXPECT_NE(events.Text().find("\nInterrupted by user!\n"), std::string::npos) << events.Text();
  EXPECT_EQ(MariaDbQuery(Db, "SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM numbers;", DatabaseOf(project)),
            "0\n0\n");
  // A second run of the same object starts afresh and completes.
  sink->StartImport = nullptr;
  MariaDbQuery(Db, "DELETE FROM customers;", DatabaseOf(project));
  ASSERT_EQ(com->Execute(project.c_str(), "", false), kS_OK);
  EXPECT_EQ(Outcome(*com).Code, 0);
  EXPECT_EQ(Counts(DatabaseOf(project)), kAllRows);
}

}  // namespace
