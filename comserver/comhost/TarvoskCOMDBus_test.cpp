// The automation object over D-Bus: Tarvosk_comhost on a private bus of its own, called
// from this process: the sample project into the MariaDB test server with its signals
// equal to the console's lines, read-only properties, calls answered during a run and an
// abort over the bus; and an object serving another user that refuses every call.
#include "TarvoskCOMDBus.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "ConsoleTestSupport.h"

using namespace capptest;

namespace {

const QString kService = TTarvoskCOMDBusObject::kServiceName;
const QString kPath = TTarvoskCOMDBusObject::kObjectPath;
const QString kIface = TTarvoskCOMDBusObject::kInterface;

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Keeps the event loop turning until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A call whose answer is waited for with the event loop turning (so that an object of this
// process can answer it, and signals are delivered meanwhile).
QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& iface, const QString& member,
                  const QList<QVariant>& args = {}, const QString& path = kPath) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, member);
  m.setArguments(args);
  QDBusPendingCallWatcher watcher(bus.asyncCall(m, 120000));
  EXPECT_TRUE(WaitFor([&] { return watcher.isFinished(); }, 130000)) << member.toStdString();
  return watcher.reply();
}

QVariant Property(const QDBusConnection& bus, const QString& service, const QString& name) {
  const QDBusMessage r = Call(bus, service, "org.freedesktop.DBus.Properties", "Get", {kIface, name});
  EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
  return r.arguments().isEmpty() ? QVariant() : r.arguments()[0].value<QDBusVariant>().variant();
}

// A dbus-daemon of its own in a scratch folder, stopped at the end.
class TPrivateBus {
 public:
  TPrivateBus() : Dir(testenv::MakeTempDir("dbus")) {
    Address = "unix:path=" + Dir + "/bus";
    // The daemon prints its address once it listens; its socket file is there before that.
    Daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address", Q("--address=" + Address)});
    Started = Daemon.waitForStarted(5000) && Daemon.waitForReadyRead(60000);
    if (Started) Bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Q(Address), "tv-client"));
  }
  ~TPrivateBus() {
    Bus.reset();
    QDBusConnection::disconnectFromBus("tv-client");
    Daemon.terminate();
    Daemon.waitForFinished(5000);
  }
  std::string Dir, Address;
  QProcess Daemon;
  bool Started = false;
  std::unique_ptr<QDBusConnection> Bus;
};

// What the signals of the object said: "msg:<text>", "start:<n>", "finish".
class TSignalRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> Seen;
  // The texts of the messages joined as the console prints them.
  std::string Text() const {
    std::string text;
    for (const std::string& e : Seen)
      if (e.rfind("msg:", 0) == 0) text += e.substr(4) + "\n";
    return Replace(text, "\r\n", "\n");
  }
 public slots:
  void WriteMsg(const QString& msg) { Seen.push_back("msg:" + msg.toStdString()); }
  void StartImport(int count) { Seen.push_back("start:" + std::to_string(count)); }
  void TableFinish() { Seen.push_back("finish"); }
};

class HostOnAPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    if (SqliteDriver().empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    ASSERT_TRUE(Bus.Started) << "dbus-daemon did not start";
    ASSERT_TRUE(Bus.Bus->isConnected()) << Bus.Bus->lastError().message().toStdString();
    Db = *testenv::MariaDb();
    Run.AddDsn("TarvoskSample",
               Run.MakeSqlite("sample.db", ReadFile(testenv::SourceDir() + "/sample/sample.sql") + NumbersSourceSql()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", Q(Bus.Address));
    for (const std::string& e : Run.Env()) env.insert(Q(e.substr(0, e.find('='))), Q(e.substr(e.find('=') + 1)));
    Host.setProcessEnvironment(env);
    Host.setProcessChannelMode(QProcess::MergedChannels);
    Host.start(Q(testenv::BuildDir() + "/comserver/comhost/Tarvosk_comhost"), {});
    ASSERT_TRUE(Host.waitForStarted(5000));
    ASSERT_TRUE(WaitFor(
        [&] {
          return Bus.Bus->interface()->isServiceRegistered(kService).value() || Host.state() != QProcess::Running;
        },
        60000))
        << Host.readAll().toStdString();
    ASSERT_EQ(Host.state(), QProcess::Running) << Host.readAll().toStdString();
    // Both connections listen; only the first asks for the events.
    Other = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(Q(Bus.Address), "tv-other"));
    ASSERT_TRUE(Other->isConnected());
    for (const char* name : {"OnWriteMsg", "OnStartImport", "OnTableFinish"}) {
      const char* slot = name == std::string("OnWriteMsg")      ? SLOT(WriteMsg(QString))
                         : name == std::string("OnStartImport") ? SLOT(StartImport(int))
                                                                : SLOT(TableFinish());
      ASSERT_TRUE(Bus.Bus->connect(kService, kPath, kIface, name, &Signals, slot)) << name;
      ASSERT_TRUE(Other->connect(kService, kPath, kIface, name, &OtherSignals, slot)) << name;
    }
    ASSERT_EQ(Method("ConnectEvents").type(), QDBusMessage::ReplyMessage);
  }
  void TearDown() override {
    if (Host.state() == QProcess::Running) {
      Host.terminate();
      EXPECT_TRUE(Host.waitForFinished(20000));
      EXPECT_EQ(Host.exitCode(), 0) << Host.readAll().toStdString();
    }
    for (const std::string& d : Databases) MariaDbQuery(Db, "DROP DATABASE IF EXISTS " + d + ";");
    Other.reset();
    QDBusConnection::disconnectFromBus("tv-other");
  }
  std::string NewTarget(const std::string& tag) {
    const std::string database = "tv_dbus_" + std::to_string(::getpid()) + "_" + tag;
    Databases.push_back(database);
    const std::string project = Run.Path(database + ".xml");
    MakeSampleTarget(Db, database, project);
    return project;
  }
  QDBusMessage Method(const QString& member, const QList<QVariant>& args = {}) {
    return Call(*Bus.Bus, kService, kIface, member, args);
  }

  TPrivateBus Bus;
  TRunFolder Run;
  QProcess Host;
  TSignalRecorder Signals;
  std::unique_ptr<QDBusConnection> Other;  // a second client of the same user
  TSignalRecorder OtherSignals;
  testenv::MariaDbSettings Db;
  std::vector<std::string> Databases;
};

TEST_F(HostOnAPrivateBus, RunsTheSampleWithItsSignalsAndProperties) {
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 0);
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultMsg").toString(), "");
  EXPECT_EQ(Method("GetRecentProjects").arguments().value(0).toString(), "");
  EXPECT_EQ(Method("SignalAborted").type(), QDBusMessage::ReplyMessage);  // no run: nothing happens

  const std::string consoleProject = NewTarget("console");
  const TProcessResult console = Run.Run({consoleProject});
  ASSERT_EQ(console.ExitCode, 0) << console.Output;

  const std::string project = NewTarget("bus");
  const QDBusMessage reply = Method("Execute", {Q(project), Q(Run.Path("bus.log")), false});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 0);
  EXPECT_EQ(NormalRunText(Property(*Bus.Bus, kService, "ResultMsg").toString().toStdString()),
            "Data copying process is completed successfully!\r\n5 of 5 object(s) has been copied successfully.\r\n"
            "Total time: <t>");
  EXPECT_EQ(MariaDbQuery(Db,
                         "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM order_lines;"
                         "SELECT HEX(word) FROM numbers WHERE n = 7;",
                         Databases[1]),
            "7\n9\n736576656E20F09F8EB2\n");

  // The signals came before the answer, in the run's order: the console's lines, one
  // table start and five table ends.
  EXPECT_EQ(NormalRunText(Signals.Text()),
            NormalRunText(WithoutDots(Replace(console.Output, consoleProject, project))));
  EXPECT_EQ(std::count(Signals.Seen.begin(), Signals.Seen.end(), "start:5"), 1);
  EXPECT_EQ(std::count(Signals.Seen.begin(), Signals.Seen.end(), "finish"), 5);
  EXPECT_NE(ReadFile(Run.Path("bus.log")).find("5 of 5 object(s) has been copied successfully."), std::string::npos);
  EXPECT_TRUE(OtherSignals.Seen.empty()) << "a client that did not ask for the events read the run";

  // Introspection, GetAll, and what the interface refuses.
  const QDBusMessage xml = Call(*Bus.Bus, kService, "org.freedesktop.DBus.Introspectable", "Introspect");
  EXPECT_NE(xml.arguments().value(0).toString().indexOf("<signal name=\"OnTableFinish\"/>"), -1)
      << xml.errorMessage().toStdString();
  const QDBusMessage all = Call(*Bus.Bus, kService, "org.freedesktop.DBus.Properties", "GetAll", {kIface});
  ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(qdbus_cast<QVariantMap>(all.arguments()[0]).value("ResultCode").toInt(), 0);
  struct TRefused {
    QString Iface, Member;
    QList<QVariant> Args;
    QString Error;
  };
  const TRefused refused[] = {
      {"org.freedesktop.DBus.Properties",
       "Set",
       {kIface, "ResultCode", QVariant::fromValue(QDBusVariant(3))},
       "org.freedesktop.DBus.Error.PropertyReadOnly"},
      {"org.freedesktop.DBus.Properties", "Get", {kIface, "Password"}, "org.freedesktop.DBus.Error.UnknownProperty"},
      {kIface, "Execute", {Q(project)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {kIface, "DropDatabase", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"org.example.Other", "Execute", {}, "org.freedesktop.DBus.Error.UnknownInterface"},
  };
  for (const TRefused& r : refused) {
    const QDBusMessage m = Call(*Bus.Bus, kService, r.Iface, r.Member, r.Args);
    EXPECT_EQ(m.type(), QDBusMessage::ErrorMessage) << r.Member.toStdString();
    EXPECT_EQ(m.errorName(), r.Error) << r.Member.toStdString() << ": " << m.errorMessage().toStdString();
  }

  // The events follow the clients' asking: the second asks, the first gives them up.
  ASSERT_EQ(Call(*Other, kService, kIface, "ConnectEvents").type(), QDBusMessage::ReplyMessage);
  ASSERT_EQ(Method("DisconnectEvents").type(), QDBusMessage::ReplyMessage);
  Signals.Seen.clear();
  ASSERT_EQ(Method("Execute", {Q(Run.Path("none.xml")), QString(), false}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 1);
  EXPECT_TRUE(Signals.Seen.empty()) << Signals.Text();
  // They come on the other connection: no order with this one's answer.
  EXPECT_TRUE(WaitFor([&] { return OtherSignals.Text().find("none.xml") != std::string::npos; }, 60000))
      << OtherSignals.Text();
}

TEST_F(HostOnAPrivateBus, CallsAreAnsweredDuringARunAndSignalAbortedStopsIt) {
  const std::string project = NewTarget("abort");
  // A session of the test holds the first target table: the run waits at its first insert.
  QProcess locker;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("MYSQL_PWD", Q(Db.Password));
  locker.setProcessEnvironment(env);
  locker.start("mariadb", {"--no-defaults", "--unbuffered", "--protocol=tcp", "-h", Q(Db.Host), "-P",
                           QString::number(Db.Port), "-u", Q(Db.User), Q(Databases[0])});
  ASSERT_TRUE(locker.waitForStarted(5000));
  locker.write("LOCK TABLES customers WRITE; SELECT 'locked';\n");
  ASSERT_TRUE(WaitFor([&] { return locker.readAllStandardOutput().contains("locked"); }, 60000));

  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kIface, "Execute");
  m.setArguments({Q(project), QString(), false});
  QDBusPendingCallWatcher run(Bus.Bus->asyncCall(m, 120000));
  ASSERT_TRUE(WaitFor(
      [&] {
        return std::find(Signals.Seen.begin(), Signals.Seen.end(), "msg:Copying data from customers to customers...") !=
               Signals.Seen.end();
      },
      20000))
      << Signals.Text();
  // The run waits for the table; the object answers meanwhile.
  EXPECT_FALSE(run.isFinished());
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 0);
  const QDBusMessage second = Method("Execute", {Q(project), QString(), false});
  EXPECT_EQ(second.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(second.errorMessage(), "A project is already running on this automation object");
  EXPECT_EQ(Method("SignalAborted").type(), QDBusMessage::ReplyMessage);

  locker.write("UNLOCK TABLES;\n");
  locker.closeWriteChannel();
  ASSERT_TRUE(WaitFor([&] { return run.isFinished(); }, 60000));
  EXPECT_EQ(run.reply().type(), QDBusMessage::ReplyMessage) << run.reply().errorMessage().toStdString();
  locker.waitForFinished(5000);
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 3) << Signals.Text();
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultMsg").toString(), "Interrupted by user!");
  EXPECT_EQ(MariaDbQuery(Db, "SELECT COUNT(*) FROM products; SELECT COUNT(*) FROM numbers;", Databases[0]), "0\n0\n");
}

// A pipe as the log: Execute answers with the error at once, nothing is copied, and the next
// run of the object is not refused as one already running.
TEST_F(HostOnAPrivateBus, ALogThatIsAPipeIsRefusedAndTheObjectRunsAgain) {
  const std::string project = NewTarget("pipe");
  const std::string pipe = Run.Path("pipe.log");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // one that never reads
  ASSERT_GE(reader, 0) << std::strerror(errno);
  QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kIface, "Execute");
  m.setArguments({Q(project), Q(pipe), false});
  QDBusPendingCallWatcher run(Bus.Bus->asyncCall(m, 30000));
  ASSERT_TRUE(WaitFor([&] { return run.isFinished(); }, 40000));
  const QDBusMessage refused = run.reply();
  ASSERT_EQ(refused.type(), QDBusMessage::ReplyMessage) << refused.errorMessage().toStdString();
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 1);
  const std::string message = "The log file \"" + pipe + "\" is not a regular file.";
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultMsg").toString().toStdString(), message);
  EXPECT_NE(Signals.Text().find(message), std::string::npos) << Signals.Text();
  EXPECT_EQ(MariaDbQuery(Db, "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM numbers;", Databases[0]), "0\n0\n");
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "the pipe was written";
  ::close(reader);

  const QDBusMessage again = Method("Execute", {Q(project), Q(Run.Path("again.log")), false});
  ASSERT_EQ(again.type(), QDBusMessage::ReplyMessage) << again.errorMessage().toStdString();
  EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 0) << Signals.Text();
  EXPECT_EQ(MariaDbQuery(Db, "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM numbers;", Databases[0]), "7\n40\n");
}

// /dev/null as the log: the run copies, with AppendLogFile or without.
TEST_F(HostOnAPrivateBus, ACharacterDeviceAsTheLogTakesTheRun) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append);
    const std::string project = NewTarget(append ? "null_append" : "null");
    const QDBusMessage reply = Method("Execute", {Q(project), QString("/dev/null"), append});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(Property(*Bus.Bus, kService, "ResultCode").toInt(), 0)
        << Property(*Bus.Bus, kService, "ResultMsg").toString().toStdString();
    EXPECT_EQ(MariaDbQuery(Db, "SELECT COUNT(*) FROM customers; SELECT COUNT(*) FROM numbers;", Databases.back()),
              "7\n40\n");
  }
}

TEST(TarvoskCOMDBusObject, CallersOfAnotherUserAreRefused) {
  TPrivateBus bus;
  ASSERT_TRUE(bus.Started) << "dbus-daemon did not start";
  tvcom::TTarvoskComLibrary library(testenv::BuildDir() + "/comserver/com/" + tvcom::kLibraryFileName);
  tvcom::TComPtr<tvcom::ITarvoskCOM> com = library.CreateObject();
  QDBusConnection server = QDBusConnection::connectToBus(Q(bus.Address), "tv-server");
  ASSERT_TRUE(server.isConnected());
  {
    // This object serves one other user only: this process's calls come from the wrong one.
    TTarvoskCOMDBusObject object(server, com, ::getuid() + 1);
    ASSERT_TRUE(object.Register());
    const QString name = server.baseService();
    const std::string expected = "The Tarvosk automation object serves user " + std::to_string(::getuid() + 1) +
                                 " only; the caller is user " + std::to_string(::getuid());
    struct TCallCase {
      QString Iface, Member;
      QList<QVariant> Args;
    };
    const TCallCase calls[] = {
        {kIface, "Execute", {QString("/tmp/p.xml"), QString(), false}},
        {kIface, "SignalAborted", {}},
        {kIface, "GetRecentProjects", {}},
        {kIface, "ConnectEvents", {}},
        {"org.freedesktop.DBus.Properties", "Get", {kIface, "ResultMsg"}},
        {"org.freedesktop.DBus.Properties", "GetAll", {kIface}},
    };
    for (const TCallCase& c : calls) {
      const QDBusMessage r = Call(*bus.Bus, name, c.Iface, c.Member, c.Args);
      EXPECT_EQ(r.errorName(), "org.freedesktop.DBus.Error.AccessDenied") << c.Member.toStdString();
      EXPECT_EQ(r.errorMessage().toStdString(), expected);
    }
    int32_t code = -1;
    ASSERT_EQ(com->GetResultCode(&code), tvcom::kS_OK);
    EXPECT_EQ(code, 0);  // nothing ran

    // A run of the owner's sends the refused client nothing, though it listens.
    TSignalRecorder seen;
    ASSERT_TRUE(bus.Bus->connect(name, kPath, kIface, "OnWriteMsg", &seen, SLOT(WriteMsg(QString))));
    ASSERT_EQ(com->Execute((testenv::MakeTempDir("refused") + "/none.xml").c_str(), "", false), tvcom::kS_OK);
    ASSERT_EQ(com->GetResultCode(&code), tvcom::kS_OK);
    EXPECT_EQ(code, 1);
    // A signal still on its way arrives before the answer to this call, and is delivered with
    // the events posted before it.
    Call(*bus.Bus, name, kIface, "SignalAborted");
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(seen.Seen.empty()) << seen.Text();
  }
  QDBusConnection::disconnectFromBus("tv-server");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
  // Qt's D-Bus thread is stopped among the exit handlers, racing the leak check that runs
  // there (false leaks, or the checker itself crashing): check now, while it waits idle.
  __lsan_do_leak_check();
#endif
  return rc;
}

#include "TarvoskCOMDBus_test.moc"
