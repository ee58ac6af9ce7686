// The automation object in this process on a private bus, called from other connections:
// the caller check, the members before and after Start, failures reported to the caller,
// the list and record texts, the pause property, and events that go only to the client
// that connected to them. Products are scripted here; the real product runs in the
// program's tests.
#include "SchedulerCOMServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QObject>
#include <condition_variable>
#include <fstream>

#include "InterprocTask.h"
#include "SchedulerAppConsts.h"
#include "SchedulerEngine.h"
#include "SchedulerTestSupport.h"
#include "TestEnv.h"

using namespace schedtest;

namespace {

// A product that writes one message and succeeds at once.
class TQuickWrapper : public TAppComExecWrapper {
 public:
  // The written line becomes the log of the run: for the project /p/quick.xml the events test
  // reads "copied /p/quick.xml" back from both the activity and the history. The returned 0 is
  // what ends as trSuccess there.
  int Execute(const std::string& projectFile, const std::string&, std::string& resultMsg) override {
    DoWriteMsg("copied " + projectFile);
    resultMsg = "done";
    return 0;
  }
  // Nothing to interrupt: Execute returns at once without waiting for anything.
  void Abort() override {}
};

// What one client hears of the object's signals.
class TEventRecorder : public QObject {
  Q_OBJECT
 public:
  // Subscribing alone brings no events, because the server addresses its signals to the client
  // that called ConnectEvents. A recorder that stays empty therefore shows that nothing was sent
  // to its connection. The slots are matched by their text at run time, so a changed slot
  // signature must be changed in the SLOT texts too.
  TEventRecorder(QDBusConnection c) : FConnection(c) {
    c.connect(cvservice::kServiceName, cvservice::kObjectPath, cvservice::kInterface, "OnTaskStatusChanged", this,
              SLOT(StatusChanged(QString)));
    c.connect(cvservice::kServiceName, cvservice::kObjectPath, cvservice::kInterface, "OnSchedulerMessage", this,
              SLOT(Message(QString, int, int)));
  }
  // Both lists are filled by the slots while the test lets Qt process events, so a test has to
  // wait (WaitFor, or a call followed by sendPostedEvents) before it judges them.
  std::vector<std::string> Statuses;
  std::vector<std::string> Messages;

 public slots:
  void StatusChanged(const QString& name) { Statuses.push_back(name.toStdString()); }
  void Message(const QString& msg, int type, int) {
    // The type goes in front as its number, so an expected line reads "0 Task 'quick' is added.";
    // the third argument of the signal is not kept.
    Messages.push_back(std::to_string(type) + " " + msg.toStdString());
  }

 private:
  // A further handle on the named connection. The connection closes only once its name is dropped
  // and no such handle is left, so a recorder must be destroyed before its client can leave the
  // bus.
  QDBusConnection FConnection;
};

// The record with the text of one of its elements replaced.
std::string WithElement(const std::string& xml, const std::string& element, const std::string& text) {
  // Keeps everything up to the end of the opening tag and everything from the closing tag on. In
  // "<a><b>1</b></a>" with element b and text 2, from is 3 + 3 = 6, which gives "<a><b>" + "2" +
  // "</b></a>". The element must be present with both tags, as the search results are used
  // unchecked; only its first occurrence is changed.
  const std::string open = "<" + element + ">", close = "</" + element + ">";
  const size_t from = xml.find(open) + open.size();
  return xml.substr(0, from) + text + xml.substr(xml.find(close, from));
}

// The qualified name is needed: inside this namespace the plain name would find only this
// one-argument function. The project path is built from the name, which is why a run of "quick"
// reports /p/quick.xml.
std::string TaskXml(const std::string& name) {
  return schedtest::TaskXml(name, 1, "/p/" + name + ".xml", Now() + 365);
}

// A weekly task, on Mondays.
std::string Weekly(const std::string& name) {
  // Leaves WeekDays as TaskXml wrote it; the cases below wrap this in a further WithElement to set
  // the days they try.
  return WithElement(WithElement(TaskXml(name), "TaskType", "ttRecurring"), "RepeatPeriod", "rpWeek");
}

// Reads in binary, so the "\r\n" line ends of the log and the bytes of the database come back
// unchanged. A file that cannot be opened gives an empty text.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Compares whole lines, so a logged line with any extra text at its end is not a match.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Gives each test a server, a client and a log of its own on a private bus, all in one process and
// with the server and its clients on separate connections. The order of the members matters: Dir
// is needed by Bus, and Bus by ServerSide and Client. Log is declared before Server, which keeps a
// reference to it. Client already exists when SetUp registers the server.
class SchedulerCOMServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before SchedulerDataDir is asked below, so that anything looked up through this
    // variable lies in the test's temporary folder and not in the user's own settings.
    Env.Set("XDG_CONFIG_HOME", Dir + "/config");
    RegisterServiceProducts();
    // Added before the server is made, so that its very first lines are caught. Lines may come
    // from the engine's workers, hence the lock. The prefix keeps the type for comparing: "E " for
    // errors, "W " for warnings, "I " for the rest.
    Log.AddListener([this](const std::string& msg, TMsgType type, TMsgSignificance) {
      std::lock_guard<std::mutex> g(LinesLock);
      Lines.push_back((type == TMsgType::mtError ? "E " : type == TMsgType::mtWarning ? "W " : "I ") + msg);
    });
    // The owner is the user who runs the test. The clients live in this same process, so the bus
    // names that user for them and they are accepted until a test replaces the caller check.
    Server = std::make_unique<TCorvaneSchedulerCOMServer>(
        ServerSide, Log,
        [](int32_t toolId) -> std::unique_ptr<TAppComExecWrapper> {
          // Tool 1 is the only one known here; a task for another tool fails when its wrapper is
          // asked for.
          if (toolId != 1) throw Exception(kUnknownApplication);
          return std::make_unique<TQuickWrapper>();
        },
        SchedulerDataDir(), ::getuid());
    Server->RegisterActiveServer();
  }
  // The server's destructor stops the engine and revokes the registration, so it runs here while
  // the log, the list of lines and the bus all still exist.
  void TearDown() override { Server.reset(); }

  bool Logged(const std::string& line) {
    // The list may grow on another thread while it is searched, so it is read under the same lock
    // as the listener takes.
    std::lock_guard<std::mutex> g(LinesLock);
    return Has(Lines, line);
  }
  // The name becomes Qt's name of the connection, under which QDBusConnection(name) finds it
  // again.
  TSchedulerClient NewClient(const QString& name) { return TSchedulerClient(Bus.Connect(name)); }

  std::string Dir = testenv::MakeTempDir("comserver");
  testenv::EnvOverride Env;
  TEventLog Log;
  std::mutex LinesLock;
  std::vector<std::string> Lines;
  TPrivateBus Bus{Dir};
  QDBusConnection ServerSide = Bus.Connect("server");
  std::unique_ptr<TCorvaneSchedulerCOMServer> Server;
  TSchedulerClient Client = NewClient("client");
};

}  // namespace

TEST_F(SchedulerCOMServerTest, CallsOfAnotherUserAreRefused) {
  EXPECT_TRUE(Client.Ok("CheckConnection")) << Client.LastError;
  // The bus says the caller is another user.
  Server->SetCallerUid([](const QDBusMessage&) { return std::optional<uid_t>(::getuid() + 1000); });
  // Start is among them because a refusal must come before the member does any work: the check of
  // IsStarted below would find an engine if the order were the other way round.
  for (const char* member : {"CheckConnection", "GetTasks", "Start"}) {
    SCOPED_TRACE(member);
    EXPECT_FALSE(Client.Ok(member));
    EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_NE(Client.LastError.find("the caller is user " + std::to_string(::getuid() + 1000)), std::string::npos)
        << Client.LastError;
  }
  // The server itself answers only 0 or 1 here; -1 is the client's sign that the read failed.
  EXPECT_EQ(Client.Paused(), -1) << "properties are checked too";
  EXPECT_FALSE(Server->IsStarted());
  // Only the first refused call of this user is looked for in the log, since those that follow
  // within the minute are counted and not written.
  EXPECT_TRUE(
      Logged("W COM Server: The call CheckConnection of user " + std::to_string(::getuid() + 1000) + " is refused."));
  // A caller the bus cannot tell is refused as well.
  Server->SetCallerUid([](const QDBusMessage&) { return std::optional<uid_t>(); });
  // No user id is treated like a foreign one: an unknown caller must never pass as the owner.
  EXPECT_FALSE(Client.Ok("CheckConnection"));
  EXPECT_NE(Client.LastError.find("the caller is user unknown"), std::string::npos) << Client.LastError;
}

TEST_F(SchedulerCOMServerTest, BeforeStartReadsAreEmptyAndChangesFail) {
  // Without an engine the scheduler counts as paused, so a client needs Started to tell "not
  // started" from "paused".
  EXPECT_EQ(Client.Paused(), 1);
  EXPECT_EQ(Client.Property("Started"), QVariant(false));
  EXPECT_EQ(Client.Text("GetTasks"), "");
  // For the reads with arguments only success is asked: a task or history id that does not exist
  // is no error at this point.
  EXPECT_TRUE(Client.Ok("GetTaskActivity", {"x"}));
  EXPECT_TRUE(Client.Ok("GetTaskHistory", {"x", 10}));
  EXPECT_TRUE(Client.Ok("GetHistoryLog", {1}));
  // Stopping with no engine does nothing and is not a failure.
  EXPECT_TRUE(Client.Ok("Stop"));
  struct Case {
    const char* member;
    QList<QVariant> args;
    const char* error;
  };
  const Case cases[] = {
      {"AddTask", {QString::fromStdString(TaskXml("a"))}, "Unable to add task: The scheduler is not started."},
      {"DeleteTask", {"a"}, "Unable to delete task: The scheduler is not started."},
      {"RunTask", {"a"}, "Unable to run task: The scheduler is not started."},
      {"ClearTaskHistory", {"a"}, "Unable to clear task history: The scheduler is not started."},
  };
  // The text must be the same in both places: the D-Bus error the caller gets and, behind "E ",
  // the error line in the event log.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Client.Ok(c.member, c.args));
    EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.Failed");
    EXPECT_EQ(Client.LastError, c.error);
    EXPECT_TRUE(Logged(std::string("E ") + c.error));
  }
  // Writing the property goes through the same condition as the changing members, with its own
  // text in front.
  EXPECT_FALSE(Client.SetPaused(0));
  EXPECT_EQ(Client.LastError, "Unable to set pause: The scheduler is not started.");
  // Wrong arguments and unknown members are named.
  EXPECT_FALSE(Client.Ok("RunTask", {1}));
  // The signatures are D-Bus ones: the literal 1 travels as a 32-bit integer (i), while the member
  // takes a string (s).
  EXPECT_EQ(Client.LastError, "RunTask takes the arguments (s), not (i)");
  EXPECT_FALSE(Client.Ok("Launch"));
  EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.UnknownMethod");
}

TEST_F(SchedulerCOMServerTest, MembersAfterStart) {
  // The steps of this test build on one another: "first" and "second" must exist before the table
  // of failures, and only "first" is left for the restart at the end.
  ASSERT_TRUE(Client.Ok("Start")) << Client.LastError;
  EXPECT_TRUE(Logged("I COM Server: Started."));
  EXPECT_EQ(Client.Paused(), 0);
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("first"))})) << Client.LastError;
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("second"))}));
  EXPECT_TRUE(Client.Ok("AddTask", {QString()})) << "an empty text adds nothing";

  const std::string list = Client.Text("GetTasks");
  const std::vector<std::string> records = SplitXmlRecords(list);
  ASSERT_EQ(records.size(), 2u);
  // The separator also follows the last record, and the records come in the order in which the
  // tasks were added.
  EXPECT_EQ(list, records[0] + kXmlRecordSeparator + records[1] + kXmlRecordSeparator);
  EXPECT_EQ(TaskFromXml(records[1])->Name(), "second");

  // Failures reach the caller with the member's text, and the log.
  struct Case {
    const char* member;
    QList<QVariant> args;
    const char* error;
  };
  // The names choose the failure: "first" exists and so clashes when added, "none" is in no list,
  // and "third" is refused each time, so it never appears among the tasks.
  const Case cases[] = {
      {"AddTask",
       {QString::fromStdString(TaskXml("first"))},
       "Unable to add task: Task 'first' is already exist. Please rename the task."},
      {"UpdateTask",
       {QString::fromStdString(TaskXml("none"))},
       "Unable to update task: UpdateTask: none task not found!"},
      {"DeleteTask", {"none"}, "Unable to delete task: DeleteTask: 'none' task not found."},
      {"RunTask", {"none"}, "Unable to run task: RunTask: none task not found!"},
      {"AbortTask", {"first"}, "Unable to abort task: StopTask: first task not found!"},
      // A value that cannot be read is refused, not stored as the default.
      {"AddTask",
       {QString::fromStdString(WithElement(TaskXml("third"), "StartDate", "abc"))},
       "Unable to add task: The task's StartDate cannot be read: \"abc\""},
      {"UpdateTask",
       {QString::fromStdString(WithElement(TaskXml("first"), "RepeatPeriod", "rpYear"))},
       "Unable to update task: The task's RepeatPeriod cannot be read: \"rpYear\""},
      // A set of week days with bits beyond Sunday, or a negative one, names days that do
      // not exist: refused, not cut down to the days it does name.
      {"AddTask",
       {QString::fromStdString(WithElement(Weekly("third"), "WeekDays", "128"))},
       "Unable to add task: The task's WeekDays cannot be read: \"128\" is not a sum of the values of wdMonday "
       "(1) to wdSunday (64)"},
      {"AddTask",
       {QString::fromStdString(WithElement(Weekly("third"), "WeekDays", "255"))},
       "Unable to add task: The task's WeekDays cannot be read: \"255\" is not a sum of the values of wdMonday "
       "(1) to wdSunday (64)"},
      {"UpdateTask",
       {QString::fromStdString(WithElement(Weekly("first"), "WeekDays", "-1"))},
       "Unable to update task: The task's WeekDays cannot be read: \"-1\" is not a sum of the values of wdMonday "
       "(1) to wdSunday (64)"},
      // A weekly task without a day would never run.
      {"AddTask",
       {QString::fromStdString(WithElement(Weekly("third"), "WeekDays", "0"))},
       "Unable to add task: Task 'third': a weekly task needs at least one day of the week; without one it never "
       "runs."},
      {"UpdateTask",
       {QString::fromStdString(WithElement(Weekly("first"), "WeekDays", "0"))},
       "Unable to update task: Task 'first': a weekly task needs at least one day of the week; without one it never "
       "runs."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Client.Ok(c.member, c.args));
    EXPECT_EQ(Client.LastError, c.error);
    EXPECT_TRUE(Logged(std::string("E ") + c.error));
  }
  // Compares the full texts of the records, so a refused update that had altered only one field of
  // "first" would show up as well.
  EXPECT_EQ(SplitXmlRecords(Client.Text("GetTasks")), records) << "a refused call changed the tasks";
  // Any set of the seven days is taken as sent.
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(WithElement(Weekly("weekly"), "WeekDays", "127"))}))
      << Client.LastError;
  const std::vector<std::string> withWeekly = SplitXmlRecords(Client.Text("GetTasks"));
  ASSERT_EQ(withWeekly.size(), 3u);
  // All seven days together: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127, the largest sum that is accepted.
  EXPECT_EQ(TaskFromXml(withWeekly[2])->Schedule->WeekDays.Mask(), 127u);
  ASSERT_TRUE(Client.Ok("DeleteTask", {"weekly"}));
  EXPECT_FALSE(Client.Ok("AddTask", {"<Root><Schedule>"}));
  // Finding the text at position 0 means "starts with". The rest is the detail of the broken XML
  // and is left open here.
  EXPECT_EQ(Client.LastError.rfind("Unable to add task: ", 0), 0u) << Client.LastError;

  // Once started, an unknown task still gives an empty activity and no error, unlike the members
  // that change or run a task.
  EXPECT_EQ(Client.Text("GetTaskActivity", {"none"}), "");
  TInterprocTaskActivity activity;
  LoadFromXml(Client.Text("GetTaskActivity", {"first"}), activity);
  EXPECT_FALSE(activity.Activity.Started);
  EXPECT_GT(activity.Activity.NextRunDate, Now());

  // Paused: 1 pauses, anything else resumes; resuming a running loop only logs again.
  ASSERT_TRUE(Client.SetPaused(1));
  EXPECT_EQ(Client.Paused(), 1);
  EXPECT_TRUE(Logged("I Scheduler engine: Unactived."));
  ASSERT_TRUE(Client.SetPaused(7));
  EXPECT_EQ(Client.Paused(), 0);
  ASSERT_TRUE(Client.SetPaused(0));
  EXPECT_EQ(Client.Paused(), 0);
  // A second Start resumes a paused scheduler and makes no second engine.
  TSchedulerEngine* engine = Server->Engine();
  // Paused first, so that the Start below has something to resume; the engine pointer taken above
  // then shows that the engine was kept and not made anew.
  ASSERT_TRUE(Client.SetPaused(1));
  EXPECT_TRUE(Client.Started()) << "paused, yet started: a client tells the two apart";
  EXPECT_FALSE(Client.SetProperty("Started", false));
  EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.PropertyReadOnly");
  ASSERT_TRUE(Client.Ok("Start"));
  EXPECT_EQ(Server->Engine(), engine);
  EXPECT_EQ(Client.Paused(), 0);

  // Leaves "first" alone in the database, which gives the single record expected after the
  // restart.
  ASSERT_TRUE(Client.Ok("DeleteTask", {"second"}));
  ASSERT_TRUE(Client.Ok("Stop"));
  EXPECT_EQ(Client.Paused(), 1);
  EXPECT_FALSE(Client.Started());
  // Stop frees the engine, so reads are empty again although the tasks are still stored.
  EXPECT_EQ(Client.Text("GetTasks"), "");
  ASSERT_TRUE(Client.Ok("Start"));
  EXPECT_EQ(SplitXmlRecords(Client.Text("GetTasks")).size(), 1u) << "kept in the database";
}

TEST_F(SchedulerCOMServerTest, EventsGoToTheConnectedClientOnly) {
  TEventRecorder first(Bus.Connect("first"));
  auto second = std::make_unique<TEventRecorder>(Bus.Connect("second"));
  // Takes the connection already opened for the recorder by its name. Recorder and client must
  // share it, because the events are addressed to the connection that called ConnectEvents.
  TSchedulerClient firstClient(QDBusConnection("first"));
  auto secondClient = std::make_unique<TSchedulerClient>(QDBusConnection("second"));
  ASSERT_TRUE(firstClient.Ok("ConnectEvents"));
  ASSERT_TRUE(secondClient->Ok("ConnectEvents"));  // the most recent one gets them
  EXPECT_TRUE(Logged("I Agent is connected."));
  ASSERT_TRUE(Client.Ok("Start"));
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("quick"))}));
  ASSERT_TRUE(Client.Ok("RunTask", {"quick"}));
  // One run adds two entries to the list of statuses, so 2 means this run is over and 4 will mean
  // the same for the next one.
  ASSERT_TRUE(WaitFor([&] { return second->Statuses.size() == 2; })) << second->Statuses.size();
  EXPECT_EQ(second->Statuses, (std::vector<std::string>{"quick", "quick"}));
  EXPECT_TRUE(Has(second->Messages, "0 Task 'quick' is added."));
  EXPECT_TRUE(first.Statuses.empty());
  EXPECT_TRUE(first.Messages.empty());

  TInterprocTaskActivity activity;
  LoadFromXml(Client.Text("GetTaskActivity", {"quick"}), activity);
  EXPECT_EQ(activity.Activity.LastRunResult, TTaskResult::trSuccess);
  EXPECT_EQ(activity.Activity.LastRunLog, "copied /p/quick.xml");
  const std::vector<std::string> history = SplitXmlRecords(Client.Text("GetTaskHistory", {"quick", 0}));
  ASSERT_EQ(history.size(), 1u);
  TInterprocTaskHistory record;
  LoadFromXml(history[0], record);
  // The activity and the newest history record must describe the same run; the record's ID is then
  // the key to its log.
  EXPECT_EQ(record.History.StartTime, activity.Activity.LastRun);
  EXPECT_EQ(Client.Text("GetHistoryLog", {record.History.ID}), "copied /p/quick.xml");
  ASSERT_TRUE(Client.Ok("ClearTaskHistory", {"quick"}));
  EXPECT_EQ(Client.Text("GetTaskHistory", {"quick", 0}), "");

  // The first client's leaving does not end the second one's events; the second one's does.
  ASSERT_TRUE(firstClient.Ok("DisconnectEvents"));
  ASSERT_TRUE(Client.Ok("RunTask", {"quick"}));
  ASSERT_TRUE(WaitFor([&] { return second->Statuses.size() == 4; }));
  ASSERT_TRUE(secondClient->Ok("DisconnectEvents"));
  EXPECT_TRUE(Logged("I Agent is disconnected."));
  // Taken after the disconnection and before the next run, so any message sent in spite of it
  // would make the list longer.
  const size_t heard = second->Messages.size();
  ASSERT_TRUE(Client.Ok("RunTask", {"quick"}));
  // With no client connected there is no event to wait for, so the engine itself is asked whether
  // the run is over.
  ASSERT_TRUE(WaitFor([&] { return Server->Engine()->RunningCount() == 0; }));
  // The run's end has been handled and its events sent: any sent to the second client
  // arrives before the answer to a call of its own, delivered with the events posted first.
  EXPECT_NE(secondClient->Text("GetTasks"), "");
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(second->Messages.size(), heard);
  EXPECT_EQ(second->Statuses.size(), 4u);

  // A client that leaves the bus is disconnected.
  ASSERT_TRUE(secondClient->Ok("ConnectEvents"));
  // Recorder and client both hold the connection, so both must go before disconnectFromBus can
  // really close it and the bus can report the client as gone.
  second.reset();
  secondClient.reset();
  QDBusConnection::disconnectFromBus("second");
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(LinesLock);
    // The same line was already logged at the explicit DisconnectEvents above, so the one for
    // leaving the bus is the second.
    return std::count(Lines.begin(), Lines.end(), "I Agent is disconnected.") == 2;
  }));
}

// Another user's refused calls reach the owner's log file once a minute per user, with the
// number of calls left out; every call is still answered, and the owner's are served.
TEST_F(SchedulerCOMServerTest, RefusedCallsAreLoggedOncePerCallerAndMinute) {
  const std::string file = Dir + "/log/schedulerlog.txt";
  // From here on the lines are also read back from a file, where warnings start with "Warning: "
  // and lines end with "\r\n".
  Log.SetFileName(file);
  auto now = std::chrono::steady_clock::now();
  // The clock reads the local variable, so adding to it moves the server's time without any
  // waiting.
  Server->SetClock([&now] { return now; });
  uid_t caller = ::getuid() + 1000;
  // Also bound to the variable: assigning caller changes who the next call seems to come from.
  Server->SetCallerUid([&caller](const QDBusMessage&) { return std::optional<uid_t>(caller); });
  const std::string other = std::to_string(::getuid() + 1000), third = std::to_string(::getuid() + 2000);
  const auto refused = [&](const char* member) {
    EXPECT_FALSE(Client.Ok(member));
    EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.AccessDenied");
  };
  constexpr int kCalls = 300;
  // The count starts at 0, so the first call, and the only one logged, is DeleteTask. Alternating
  // the members shows that the limit holds per user and not per member. The other 299 calls are
  // counted as left out.
  for (int i = 0; i < kCalls; ++i) refused(i % 2 ? "GetTasks" : "DeleteTask");
  EXPECT_EQ(Count(FileText(file), "is refused."), 1u);
  EXPECT_NE(FileText(file).find("Warning: COM Server: The call DeleteTask of user " + other + " is refused.\r\n"),
            std::string::npos)
      << FileText(file);
  // Each caller has a line of its own.
  caller = ::getuid() + 2000;
  refused("Start");
  EXPECT_NE(FileText(file).find("The call Start of user " + third + " is refused.\r\n"), std::string::npos);
  caller = ::getuid() + 1000;
  // 59 seconds after this user's line the call is still left out, which raises the count from 299
  // to 300.
  now += std::chrono::seconds(59);
  refused("GetTasks");
  EXPECT_EQ(Count(FileText(file), "is refused."), 2u) << "the minute is not over";
  // Now 61 seconds have passed since the line was logged, so this call is written and reports the
  // 300 left out, which happens to equal kCalls.
  now += std::chrono::seconds(2);
  refused("RunTask");
  EXPECT_NE(FileText(file).find("The call RunTask of user " + other + " is refused. " + std::to_string(kCalls) +
                                " more calls of this user were refused since the line before, and not logged.\r\n"),
            std::string::npos)
      << FileText(file);
  // No call was refused in between, so the count starts from 0 again and the line ends right after
  // "refused." The earlier RunTask line cannot match here, as more text follows on it.
  now += std::chrono::seconds(61);
  refused("RunTask");
  EXPECT_NE(FileText(file).find("The call RunTask of user " + other + " is refused.\r\n"), std::string::npos)
      << "nothing left out this time";
  // The four lines are DeleteTask, Start, RunTask with the count and RunTask without it, from 304
  // refused calls in all.
  EXPECT_EQ(Count(FileText(file), "is refused."), 4u);
  EXPECT_LT(FileText(file).size(), 2000u);

  // The owner is served at once, however many calls of others were refused, and adds no line.
  caller = ::getuid();
  EXPECT_TRUE(Client.Ok("CheckConnection")) << Client.LastError;
  EXPECT_EQ(Count(FileText(file), "is refused."), 4u);
}

// A task database that cannot be read is never shown as an empty one: while it is closed,
// every member on the tasks answers its error; once mended, the next Start opens it.
TEST_F(SchedulerCOMServerTest, ADamagedTaskDatabaseAnswersItsErrorToEveryMember) {
  ASSERT_TRUE(Client.Ok("Start")) << Client.LastError;
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("kept"))})) << Client.LastError;
  // Stopped before the file is copied, so that the copy is taken while no engine has the database
  // open.
  ASSERT_TRUE(Client.Ok("Stop"));
  const std::string db = SchedulerDataDir() + "/SchedulerDB.db";
  const std::string good = FileText(db);
  ASSERT_FALSE(good.empty()) << db;
  // The temporary stream is closed at the end of the statement, so the text is fully on disk
  // before Start opens the file.
  std::ofstream(db, std::ios::binary | std::ios::trunc) << "this is a text file, not a database, and it is long enough";

  EXPECT_FALSE(Client.Ok("Start"));
  const std::string started = "COM Server: Unable to start: ";
  ASSERT_EQ(Client.LastError.rfind(started, 0), 0u) << Client.LastError;
  // What is left after the prefix is the database's own error; every member below must repeat
  // exactly this text behind its own prefix.
  const std::string error = Client.LastError.substr(started.size());
  EXPECT_EQ(error, "Unable to open the scheduler database '" + db + "'.\r\nfile is not a database");
  // Started only says that an engine exists, and it does although its opening failed. Together
  // with Paused at 1 this is how a client sees the state.
  EXPECT_TRUE(Client.Started());
  EXPECT_EQ(Client.Paused(), 1);
  struct Case {
    const char* member;
    QList<QVariant> args;
    const char* text;
  };
  const Case cases[] = {
      {"GetTasks", {}, "Unable to get tasks: "},
      {"AddTask", {QString::fromStdString(TaskXml("new"))}, "Unable to add task: "},
      {"UpdateTask", {QString::fromStdString(TaskXml("kept"))}, "Unable to update task: "},
      {"DeleteTask", {"kept"}, "Unable to delete task: "},
      {"RunTask", {"kept"}, "Unable to run task: "},
      {"AbortTask", {"kept"}, "Unable to abort task: "},
      {"GetTaskActivity", {"kept"}, "Unable to get task activity: "},
      {"GetTaskHistory", {"kept", 0}, "Unable to get task history: "},
      {"ClearTaskHistory", {"kept"}, "Unable to clear task history: "},
      {"GetHistoryLog", {1}, ""},
  };
  // GetHistoryLog has an empty prefix in the table: it passes on the database's error alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    EXPECT_FALSE(Client.Ok(c.member, c.args));
    EXPECT_EQ(Client.LastErrorName, "org.freedesktop.DBus.Error.Failed");
    EXPECT_EQ(Client.LastError, c.text + error);
  }
  EXPECT_FALSE(Client.SetPaused(0));
  EXPECT_EQ(Client.LastError, "Unable to set pause: " + error);
  EXPECT_EQ(Client.Paused(), 1) << "a scheduler without its tasks is not resumed";

  // Puts the old bytes back without a Stop, so the next Start has to open the database in the
  // engine that already exists.
  std::ofstream(db, std::ios::binary | std::ios::trunc) << good;
  ASSERT_TRUE(Client.Ok("Start")) << Client.LastError;
  const std::vector<std::string> tasks = SplitXmlRecords(Client.Text("GetTasks"));
  ASSERT_EQ(tasks.size(), 1u) << Client.LastError;
  EXPECT_EQ(TaskFromXml(tasks[0])->Name(), "kept");
  EXPECT_EQ(Client.Paused(), 0);
}

// The event loop the object and its bus connections need.
int main(int argc, char** argv) {
  // Must exist before any test runs, since calls, signals and queued engine messages are all
  // delivered through its event handling.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "SchedulerCOMServer_test.moc"
