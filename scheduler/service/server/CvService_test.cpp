// The program CvService as a user runs it, on a private bus with a private data folder and
// ODBC registry: in console mode a task added over D-Bus runs the shipped sample project
// into the MariaDB test server two seconds later, once; its history, activity and log are
// read back; tasks and history outlive a restart; failing tasks (a product that is not
// installed, a run that cannot reach its server) record their failure; and the installed
// program starts on demand through its D-Bus activation file and ends with its client.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>

#include "ConsoleTestSupport.h"
#include "InterprocTask.h"
#include "SchedulerTestSupport.h"

using namespace capptest;
using namespace schedtest;

namespace {

constexpr TDateTime kSecond = 1.0 / 86400.0;

std::string ProgramFile() {
  return testenv::BuildDir() + "/scheduler/service/server/CvService";
}

// The program running in the background; its standard output collected.
class TServiceProcess {
 public:
  void Start(const QProcessEnvironment& env, const QStringList& args) {
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    EndWithParent(FProcess);
    FProcess.start(QString::fromStdString(ProgramFile()), args);
    ASSERT_TRUE(FProcess.waitForStarted(10000)) << FProcess.errorString().toStdString();
  }
  // SIGTERM, as systemd stops it; the exit code.
  int Stop() {
    if (FProcess.state() != QProcess::NotRunning) FProcess.terminate();
    return WaitExit();
  }
  // The exit code once it has ended by itself; -1 for one that crashed or did not end.
  int WaitExit() {
    if (FProcess.state() != QProcess::NotRunning) {
      EXPECT_TRUE(FProcess.waitForFinished(30000)) << "the program did not end:\n" << Output();
    }
    if (FProcess.state() != QProcess::NotRunning) return -1;
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }
  qint64 Pid() const { return FProcess.processId(); }
  std::string Output() {
    FOutput += FProcess.readAll().toStdString();
    return FOutput;
  }
  ~TServiceProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

 private:
  QProcess FProcess;
  std::string FOutput;
};

class CvServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    Odbc.AddDsn("TarvoskSample", Odbc.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql") +
                                                                  NumbersSourceSql()));
  }
  void TearDown() override {
    if (Db)
      for (const std::string& d : Databases) MariaDbQuery(*Db, "DROP DATABASE IF EXISTS " + d + ";");
  }

  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const std::string& e : Odbc.Env()) {
      const auto eq = e.find('=');
      env.insert(QString::fromStdString(e.substr(0, eq)), QString::fromStdString(e.substr(eq + 1)));
    }
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(Bus.Address));
    return env;
  }
  std::string DataFolder() const { return Odbc.Dir + "/home/.config/Orlanek/Corvane Task Scheduler"; }

  // The program in console mode, once it owns its bus name: this process, not one before
  // it that is still on the bus (calls to the name would go to that one).
  void StartConsole(TServiceProcess& p) { StartOwner(p, {"-c"}); }
  void StartOwner(TServiceProcess& p, const QStringList& args) {
    p.Start(Env(), args);
    ASSERT_TRUE(WaitFor([&] { return Bus.OwnerPid(Connection, cvservice::kServiceName) == p.Pid(); }))
        << "the bus name's owner is process " << Bus.OwnerPid(Connection, cvservice::kServiceName) << ", not "
        << p.Pid() << "\n"
        << p.Output();
  }

  // A fresh target database with the sample's tables; the project file that fills it.
  std::string SampleTarget(const std::string& tag) {
    const std::string database = "tv_sched_" + std::to_string(::getpid()) + "_" + tag;
    Databases.push_back(database);
    const std::string project = Odbc.Path(database + ".xml");
    MakeSampleTarget(*Db, database, project);
    return project;
  }

  // Waits until the task has a finished run and answers its activity.
  TTaskActivity WaitForRun(const std::string& name, int timeoutMs = 60000) {
    TInterprocTaskActivity a;
    WaitFor(
        [&] {
          const std::string xml = Client.Text("GetTaskActivity", {QString::fromStdString(name)});
          if (xml.empty()) return false;
          LoadFromXml(xml, a);
          return !a.Activity.Started && a.Activity.LastRunResult != TTaskResult::trNone;
        },
        timeoutMs);
    return a.Activity;
  }
  std::vector<TTaskHistory> History(const std::string& name) {
    std::vector<TTaskHistory> rows;
    for (const std::string& r : SplitXmlRecords(Client.Text("GetTaskHistory", {QString::fromStdString(name), 0}))) {
      TInterprocTaskHistory h;
      LoadFromXml(r, h);
      rows.push_back(h.History);
    }
    return rows;
  }

  TRunFolder Odbc;
  TPrivateBus Bus{Odbc.Dir};
  QDBusConnection Connection = Bus.Connect("client");
  TSchedulerClient Client{Connection};
  std::optional<testenv::MariaDbSettings> Db = testenv::MariaDb();
  std::vector<std::string> Databases;
};

}  // namespace

TEST_F(CvServiceTest, SampleTaskRunsOnceAndOutlivesARestart) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string project = SampleTarget("sample");
  {
    TServiceProcess service;
    StartConsole(service);
    EXPECT_EQ(Client.Paused(), 0) << "the console mode starts the scheduler at once";
    const TDateTime added = Now();
    ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("sample", 1, project, added + 2 * kSecond))}))
        << Client.LastError;
    const TTaskActivity a = WaitForRun("sample");
    ASSERT_EQ(a.LastRunResult, TTaskResult::trSuccess) << a.LastRunMsg << "\n" << a.LastRunLog;
    EXPECT_GE(a.LastRun, added + 1.9 * kSecond) << "not before its time";
    EXPECT_LE(a.LastRun, added + 10 * kSecond);
    EXPECT_EQ(a.NextRunDate, kNeverAgain);
    EXPECT_NE(a.LastRunMsg.find("5 of 5 object(s) has been copied successfully."), std::string::npos) << a.LastRunMsg;
    EXPECT_NE(a.LastRunLog.find("\r\n"), std::string::npos) << "the product's lines, in order";
    EXPECT_EQ(MariaDbQuery(*Db,
                           "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM orders;"
                           "SELECT COUNT(*) FROM order_lines; SELECT COUNT(*) FROM numbers;",
                           Databases[0]),
              "7\n5\n5\n9\n40\n");

    // The run-once task is not run again: the scheduler goes on to run a task due later
    // (one of a product that is not installed, which fails at once), and not this one.
    ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("later", 2, "/p/x.xml", Now() + 2 * kSecond))}));
    EXPECT_EQ(WaitForRun("later").LastRunResult, TTaskResult::trFailure);
    ASSERT_TRUE(Client.Ok("DeleteTask", {"later"}));
    const std::vector<TTaskHistory> history = History("sample");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].StartTime, a.LastRun);
    EXPECT_EQ(history[0].ExecResult, TTaskResult::trSuccess);
    EXPECT_EQ(Client.Text("GetHistoryLog", {history[0].ID}), a.LastRunLog);

    EXPECT_EQ(service.Stop(), 0) << service.Output();
    const std::string out = service.Output();
    for (const char* line :
         {"Scheduler: starting as console...OK", "Task 'sample' is added.", "Scheduler engine: sample task is started.",
          "COM Server: Stopped.", "Scheduler: unregistering COM Server...OK"})
      EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << out;
  }
  // The data folder and its files are the user's only.
  struct stat st {};
  ASSERT_EQ(::stat(DataFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* file : {"schedulerlog.txt", "SchedulerDB.db", "config.xml"}) {
    ASSERT_EQ(::stat((DataFolder() + "/" + file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }

  // Started again: the task and its history are there.
  TServiceProcess again;
  StartConsole(again);
  const std::vector<std::string> tasks = SplitXmlRecords(Client.Text("GetTasks"));
  ASSERT_EQ(tasks.size(), 1u) << Client.LastError << "\n" << again.Output();
  EXPECT_EQ(TaskFromXml(tasks[0])->Action.ProjectFile, project);
  EXPECT_EQ(History("sample").size(), 1u) << Client.LastError;
  EXPECT_EQ(again.Stop(), 0) << again.Output();
}

TEST_F(CvServiceTest, AStopAskedForAsTheRunBeginsStopsIt) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string project = SampleTarget("abort");
  // A session of the test holds the first target table: the run cannot end before it is let go.
  QProcess locker;
  QProcessEnvironment lockerEnv = QProcessEnvironment::systemEnvironment();
  lockerEnv.insert("MYSQL_PWD", QString::fromStdString(Db->Password));
  locker.setProcessEnvironment(lockerEnv);
  locker.start("mariadb", {"--no-defaults", "--unbuffered", "--protocol=tcp", "-h", QString::fromStdString(Db->Host),
                           "-P", QString::number(Db->Port), "-u", QString::fromStdString(Db->User),
                           QString::fromStdString(Databases[0])});
  ASSERT_TRUE(locker.waitForStarted(5000));
  locker.write("LOCK TABLES customers WRITE; SELECT 'locked';\n");
  ASSERT_TRUE(WaitFor([&] { return locker.readAllStandardOutput().contains("locked"); }, 10000));

  TServiceProcess service;
  StartConsole(service);
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("sample", 1, project, Now() + 365))}));
  // The stop comes while the product's library is still being loaded for the run.
  ASSERT_TRUE(Client.Ok("RunTask", {"sample"})) << Client.LastError;
  ASSERT_TRUE(Client.Ok("AbortTask", {"sample"})) << Client.LastError;
  locker.write("UNLOCK TABLES;\n");
  locker.closeWriteChannel();
  const TTaskActivity a = WaitForRun("sample");
  locker.waitForFinished(5000);
  EXPECT_EQ(a.LastRunResult, TTaskResult::trAbort) << a.LastRunMsg << "\n" << a.LastRunLog;
  EXPECT_EQ(a.LastRunMsg, "Interrupted by user!");
  EXPECT_EQ(MariaDbQuery(*Db, "SELECT COUNT(*) FROM numbers;", Databases[0]), "0\n");
  EXPECT_EQ(service.Stop(), 0);
}

// A task whose destination script fails with a server error that echoes a password: the
// activity read over D-Bus, the history and its log from the task store, the store's file
// and the service's log hold the error with the password masked.
TEST_F(CvServiceTest, AnEchoedPasswordIsMaskedInTheActivityAndTheStore) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string project = SampleTarget("echo");
  WriteFile(project, WithDestinationScript(ReadFile(project), EchoedPasswordScript()));
  TServiceProcess service;
  StartConsole(service);
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("echo", 1, project, Now() + 365))}));
  ASSERT_TRUE(Client.Ok("RunTask", {"echo"})) << Client.LastError;
  const TTaskActivity a = WaitForRun("echo");
  EXPECT_EQ(a.LastRunResult, TTaskResult::trErrors) << a.LastRunMsg << "\n" << a.LastRunLog;
  EXPECT_NE(a.LastRunLog.find("Statement 1. "), std::string::npos) << a.LastRunLog;
  EXPECT_NE(a.LastRunLog.find("near '= '***'' at line 1"), std::string::npos) << a.LastRunLog;
  const std::vector<TTaskHistory> history = History("echo");
  ASSERT_EQ(history.size(), 1u);
  const std::string storedLog = Client.Text("GetHistoryLog", {history[0].ID});
  EXPECT_EQ(storedLog, a.LastRunLog);
  EXPECT_EQ(service.Stop(), 0) << service.Output();
  for (const std::string& text :
       {a.LastRunMsg, a.LastRunLog, history[0].ResultMsg, storedLog, service.Output(),
        ReadFile(DataFolder() + "/SchedulerDB.db"), ReadFile(DataFolder() + "/schedulerlog.txt")})
    EXPECT_EQ(text.find(kEchoedPassword), std::string::npos) << text;
}

// A task whose log file is /dev/null copies its rows.
TEST_F(CvServiceTest, ATaskLoggingToACharacterDeviceCopies) {
  TV_REQUIRE_SERVICE("mariadb");
  const std::string project = SampleTarget("devnull");
  TServiceProcess service;
  StartConsole(service);
  const std::string task = TaskXml("devnull", 1, project, Now() + 365);
  ASSERT_NE(task.find("<LogFile></LogFile>"), std::string::npos) << task;
  ASSERT_TRUE(Client.Ok("AddTask",
                        {QString::fromStdString(Replace(task, "<LogFile></LogFile>", "<LogFile>/dev/null</LogFile>"))}))
      << Client.LastError;
  ASSERT_TRUE(Client.Ok("RunTask", {"devnull"})) << Client.LastError;
  const TTaskActivity a = WaitForRun("devnull");
  EXPECT_EQ(a.LastRunResult, TTaskResult::trSuccess) << a.LastRunMsg << "\n" << a.LastRunLog;
  EXPECT_EQ(MariaDbQuery(*Db, "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM numbers;", Databases[0]),
            "7\n40\n");
  EXPECT_EQ(service.Stop(), 0) << service.Output();
}

TEST_F(CvServiceTest, FailingTasksRecordTheFailure) {
  TServiceProcess service;
  StartConsole(service);
  // Selvane is not installed; the Tarvosk project names a server that does not listen.
  const std::string unreachable = Odbc.Path("unreachable.xml");
  WriteFile(unreachable, SampleProject("127.0.0.1", ClosedPort(), "nobody", "x", "nowhere", "TarvoskSample"));
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("selvane", 2, "/p/x.xml", Now() + 365))}));
  ASSERT_TRUE(Client.Ok("AddTask", {QString::fromStdString(TaskXml("unreachable", 1, unreachable, Now() + 365))}));
  ASSERT_TRUE(Client.Ok("RunTask", {"selvane"})) << Client.LastError;
  ASSERT_TRUE(Client.Ok("RunTask", {"unreachable"})) << Client.LastError;

  const TTaskActivity selvane = WaitForRun("selvane");
  EXPECT_EQ(selvane.LastRunResult, TTaskResult::trFailure);
  EXPECT_EQ(selvane.LastRunMsg.rfind("Unable to start Selvane: its automation library libSelvane_com.so cannot be "
                                     "loaded (",
                                     0),
            0u)
      << selvane.LastRunMsg;
  const TTaskActivity unreached = WaitForRun("unreachable");
  EXPECT_EQ(unreached.LastRunResult, TTaskResult::trFailure);
  EXPECT_NE(unreached.LastRunMsg, "");
  for (const char* name : {"selvane", "unreachable"}) {
    const std::vector<TTaskHistory> h = History(name);
    ASSERT_EQ(h.size(), 1u) << name;
    EXPECT_EQ(h[0].ExecResult, TTaskResult::trFailure) << name;
    EXPECT_EQ(h[0].ResultMsg, std::string(name) == "selvane" ? selvane.LastRunMsg : unreached.LastRunMsg);
  }
  EXPECT_EQ(service.Stop(), 0) << service.Output();
}

TEST_F(CvServiceTest, ModesAndASecondInstance) {
  TServiceProcess first;
  StartConsole(first);
  // A second scheduler of the user finds the bus name taken and ends at once.
  TServiceProcess second;
  second.Start(Env(), {"-c"});
  EXPECT_EQ(second.WaitExit(), 1);
  EXPECT_NE(second.Output().find("CvService: COM Server: The bus name CvService.CorvaneSchedulerCOMServer is already "
                                 "owned: another scheduler is running for this user\n"),
            std::string::npos)
      << second.Output();
  EXPECT_EQ(first.Stop(), 0);

  // Without arguments the program runs as the service: the same scheduler, nothing printed.
  {
    TServiceProcess service;
    StartOwner(service, {});
    ASSERT_TRUE(WaitFor([&] { return Client.Paused() == 0; }));
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_EQ(service.Output(), "");
  }
  // Any other call neither enters the console mode nor starts a silent service: it names
  // what was wrong, shows the usage and ends without taking the bus name.
  const struct {
    QStringList Args;
    int ExitCode;
    const char* Says;
  } calls[] = {
      {{"-C"}, 2, "CvService: unknown argument \"-C\""},
      {{"-c", "x"}, 2, "CvService: unknown argument \"x\""},
      {{"--automation", "-c"}, 2, "CvService: unknown argument \"-c\""},
      {{"--help"}, 0, "Usage: CvService [-c | --automation]"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.Args.join(' ').toStdString());
    TServiceProcess p;
    p.Start(Env(), call.Args);
    EXPECT_EQ(p.WaitExit(), call.ExitCode);
    EXPECT_NE(p.Output().find(call.Says), std::string::npos) << p.Output();
    EXPECT_NE(p.Output().find("  -c            the scheduler in this terminal"), std::string::npos) << p.Output();
    EXPECT_FALSE(Bus.NameOwned(Connection, cvservice::kServiceName));
  }
  const std::string log = ReadFile(DataFolder() + "/schedulerlog.txt");
  EXPECT_NE(log.find(std::string(55, '-') + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("Info:    Service: Started.\r\n"), std::string::npos) << log;
}

TEST_F(CvServiceTest, InstalledProgramStartsOnDemandAndEndsWithItsClient) {
  // The build's install step into a scratch prefix holding a blank: program, library, unit
  // and activation file, each naming the program as its format wants it.
  const std::string prefix = Odbc.Path("install prefix");
  TProcessOptions o;
  const TProcessResult install =
      RunProcess("cmake", {"--install", testenv::BuildDir(), "--prefix", prefix, "--component", "scheduler"}, o);
  ASSERT_EQ(install.ExitCode, 0) << install.Output << install.Errors;
  const std::string unitFile = prefix + "/share/systemd/user/CorvaneScheduler.service";
  const std::string unit = ReadFile(unitFile);
  EXPECT_NE(unit.find("ExecStart=\"" + prefix + "/bin/CvService\"\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("BusName=CvService.CorvaneSchedulerCOMServer\n"), std::string::npos) << unit;
  const std::string activation =
      ReadFile(prefix + "/share/dbus-1/services/CvService.CorvaneSchedulerCOMServer.service");
  EXPECT_NE(activation.find("Exec='" + prefix + "/bin/CvService' --automation\n"), std::string::npos) << activation;
  const std::string agent = ReadFile(prefix + "/share/dbus-1/services/CvAgent.CorvaneTaskSchedulerAgent.service");
  EXPECT_NE(agent.find("Exec='" + prefix + "/bin/CvAgent' --automation\n"), std::string::npos) << agent;
  ASSERT_TRUE(FileExists(prefix + "/lib/libTarvosk_com.so"));
  // systemd reads the unit as meant: its command is the installed program.
  {
    const std::string runtime = Odbc.Path("runtime");
    ForceDirectories(runtime);
    ::chmod(runtime.c_str(), 0700);
    TProcessOptions verify;
    verify.ExtraEnv = {"XDG_RUNTIME_DIR=" + runtime};
    const TProcessResult r = RunProcess("systemd-analyze", {"verify", "--user", unitFile}, verify);
    EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
    EXPECT_EQ(r.Output + r.Errors, "");
  }

  // A bus that finds the activation file; the program it starts runs the sample's project
  // through the installed library.
  const std::string folder = Odbc.Path("ondemand");
  ForceDirectories(folder);
  QProcessEnvironment env = Env();
  env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + folder + "/bus"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(prefix + "/share"));
  QStringList daemonEnv;
  for (const QString& k : env.keys()) daemonEnv << k + "=" + env.value(k);
  TPrivateBus bus(folder, daemonEnv);
  {
    QDBusConnection c = bus.Connect("ondemand");
    TSchedulerClient client(c);
    EXPECT_EQ(client.Paused(), 1) << client.LastError << " (activated, not started)";
    ASSERT_TRUE(client.Ok("Start")) << client.LastError;
    EXPECT_EQ(client.Paused(), 0);
    ASSERT_TRUE(client.Ok("AddTask", {QString::fromStdString(TaskXml("missing", 1, "/p/missing.xml", Now() + 365))}));
    ASSERT_TRUE(client.Ok("RunTask", {"missing"}));
    TInterprocTaskActivity a;
    ASSERT_TRUE(WaitFor([&] {
      LoadFromXml(client.Text("GetTaskActivity", {"missing"}), a);
      return a.Activity.LastRunResult != TTaskResult::trNone;
    }));
    EXPECT_EQ(a.Activity.LastRunResult, TTaskResult::trFailure);
    EXPECT_NE(a.Activity.LastRunMsg.find("/p/missing.xml"), std::string::npos) << a.Activity.LastRunMsg;
  }
  QDBusConnection::disconnectFromBus("ondemand");
  // The client has left: the program stops its scheduler and ends.
  QDBusConnection watcher = bus.Connect("watcher");
  EXPECT_TRUE(WaitFor([&] { return !bus.NameOwned(watcher, cvservice::kServiceName); }, 20000));
  const std::string log = ReadFile(DataFolder() + "/schedulerlog.txt");
  EXPECT_NE(log.find("Scheduler: starting as automation...OK"), std::string::npos) << log;
  EXPECT_NE(log.find("Scheduler: the last client has left."), std::string::npos) << log;
  EXPECT_NE(log.find("COM Server: Stopped."), std::string::npos) << log;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
