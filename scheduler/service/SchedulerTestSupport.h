#pragma once
// Test helpers (header only) for programs that talk to the scheduler over D-Bus: a private
// session bus (a real dbus-daemon in a scratch folder, stopped again by the destructor), a
// client of the scheduler's automation object on a connection of its own, and waiting
// with the event loop running. Needs a QCoreApplication.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "InterprocTask.h"
#include "SchedulerDBusNames.h"

namespace schedtest {

// Runs the event loop until the condition holds; false after the timeout.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// The XML of a run-once task of the product that runs the project at the moment due.
inline std::string TaskXml(const std::string& name, int toolId, const std::string& project, TDateTime due) {
  TTaskAction a;
  a.ToolID = toolId;
  a.ProjectFile = project;
  TSchedulerTask s;
  s.SetDefaults(Now());
  s.Name = name;
  s.TaskType = TSchedulerTaskType::ttRunOnce;
  s.RunOnceDate = due;
  TInterprocTask record(s, a);
  return StorageToXml(record);
}

// A program the test starts ends with the test's process, also when that one crashes.
inline void EndWithParent(QProcess& p) {
  p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// A dbus-daemon of its own on a socket in the folder.
class TPrivateBus {
 public:
  // extraEnv: "NAME=value" entries for the daemon (XDG_DATA_HOME for activation files).
  explicit TPrivateBus(const std::string& folder, const QStringList& extraEnv = {})
      : Address("unix:path=" + folder + "/bus") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : extraEnv) env.insert(e.section('=', 0, 0), e.section('=', 1));
    FDaemon.setProcessEnvironment(env);
    FDaemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    EndWithParent(FDaemon);
    FDaemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address",
                                  QString::fromStdString("--address=" + Address)});
    if (!FDaemon.waitForStarted(10000) || !FDaemon.waitForReadyRead(10000))
      ADD_FAILURE() << "dbus-daemon did not start: " << FDaemon.errorString().toStdString();
  }
  TPrivateBus(const TPrivateBus&) = delete;
  TPrivateBus& operator=(const TPrivateBus&) = delete;
  ~TPrivateBus() {
    for (const QString& name : FConnections) QDBusConnection::disconnectFromBus(name);
    FDaemon.terminate();
    if (!FDaemon.waitForFinished(5000)) FDaemon.kill();
    FDaemon.waitForFinished(5000);
  }

  // A new connection of this process to the bus, under its own name.
  QDBusConnection Connect(const QString& name) {
    FConnections.push_back(name);
    QDBusConnection c = QDBusConnection::connectToBus(QString::fromStdString(Address), name);
    EXPECT_TRUE(c.isConnected()) << c.lastError().message().toStdString();
    return c;
  }
  bool NameOwned(QDBusConnection& c, const char* name) const {
    return c.interface()->isServiceRegistered(QString::fromLatin1(name)).value();
  }
  // The process id of the name's owner; -1 while the name has none.
  qint64 OwnerPid(QDBusConnection& c, const char* name) const {
    const QDBusReply<uint> pid = c.interface()->servicePid(QString::fromLatin1(name));
    return pid.isValid() ? qint64(pid.value()) : -1;
  }

  const std::string Address;

 private:
  QProcess FDaemon;
  QStringList FConnections;
};

// The scheduler's automation object as a client calls it. Every call waits for its answer
// with the event loop running; an error answer is kept in LastError.
class TSchedulerClient {
 public:
  explicit TSchedulerClient(QDBusConnection connection) : FConnection(std::move(connection)) {}

  QDBusMessage Call(const QString& member, const QList<QVariant>& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(cvservice::kServiceName, cvservice::kObjectPath, cvservice::kInterface, member);
    m.setArguments(args);
    return Answer(m);
  }
  // The first out argument as text; empty after an error.
  std::string Text(const QString& member, const QList<QVariant>& args = {}) {
    const QDBusMessage r = Call(member, args);
    return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty()
               ? r.arguments()[0].toString().toStdString()
               : std::string();
  }
  // True when the call was answered without an error.
  bool Ok(const QString& member, const QList<QVariant>& args = {}) {
    return Call(member, args).type() == QDBusMessage::ReplyMessage;
  }
  // A property's value; invalid after an error.
  QVariant Property(const QString& name) {
    QDBusMessage m = QDBusMessage::createMethodCall(cvservice::kServiceName, cvservice::kObjectPath,
                                                    "org.freedesktop.DBus.Properties", "Get");
    m << QString(cvservice::kInterface) << name;
    const QDBusMessage r = Answer(m);
    if (r.type() != QDBusMessage::ReplyMessage) return QVariant();
    return r.arguments()[0].value<QDBusVariant>().variant();
  }
  bool SetProperty(const QString& name, const QVariant& value) {
    QDBusMessage m = QDBusMessage::createMethodCall(cvservice::kServiceName, cvservice::kObjectPath,
                                                    "org.freedesktop.DBus.Properties", "Set");
    m << QString(cvservice::kInterface) << name << QVariant::fromValue(QDBusVariant(value));
    return Answer(m).type() == QDBusMessage::ReplyMessage;
  }
  // The Paused property; -1 after an error.
  int Paused() {
    const QVariant v = Property("Paused");
    return v.isValid() ? v.toInt() : -1;
  }
  bool SetPaused(int value) { return SetProperty("Paused", value); }
  // The Started property; false after an error too.
  bool Started() { return Property("Started").toBool(); }

  QString LastErrorName;
  std::string LastError;

 private:
  // The answer is awaited here, with a deadline of our own, and not in the nested event
  // loop of a blocking call: a call that gets no answer then fails with a message naming
  // it (and a waiting loop asks again) instead of holding the test for ever.
  QDBusMessage Answer(const QDBusMessage& m) {
    constexpr int kAnswerMs = 60000;
    const QDBusPendingCall pending = FConnection.asyncCall(m, kAnswerMs);
    QElapsedTimer timer;
    timer.start();
    while (!pending.isFinished() && timer.elapsed() < kAnswerMs + 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (!pending.isFinished()) QThread::msleep(1);
    }
    const QDBusMessage r =
        pending.isFinished()
            ? pending.reply()
            : m.createErrorReply(QDBusError::NoReply,
                                 QStringLiteral("no answer to %1 within %2 s").arg(m.member()).arg(kAnswerMs / 1000));
    if (r.type() == QDBusMessage::ErrorMessage) {
      LastErrorName = r.errorName();
      LastError = r.errorMessage().toStdString();
    } else {
      LastErrorName.clear();
      LastError.clear();
    }
    return r;
  }
  QDBusConnection FConnection;
};

}  // namespace schedtest
