/*
 * Finds, starts and calls the partner programs on the session bus. EnsureBusName is the main path:
 * it takes a name that is already owned, else lets the bus activate it, else starts the program
 * detached and polls until the name appears, the process dies or time runs out. Failures are
 * raised as EOleException with a D-Bus error name, so local and remote ones look alike to callers.
 * Everything blocks the calling thread. EnsureBusName does not check who owns the name; that is a
 * separate call to RequireOwnUser.
 */
#include "BusPeer.h"

#include <signal.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <fstream>

#include "Folders.h"
#include "Process.h"

namespace {
std::string S(const QString& q) {
  return q.toStdString();
}
}  // namespace

QDBusMessage CallPeer(const QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                      const QString& member, const QList<QVariant>& args, int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, iface, member);
  call.setArguments(args);
  // Waits without running the event loop, so a peer served by this same thread could not answer
  // before the timeout.
  const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) throw EOleException(S(reply.errorName()), S(reply.errorMessage()));
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw EOleException("org.freedesktop.DBus.Error.Failed", S(member) + ": no answer from " + S(service));
  return reply;
}

bool BusNameOwned(const QDBusConnection& bus, const QString& name) {
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
  // False also covers a bus that gave no valid answer, so it does not prove that the name is free.
  return owned.isValid() && owned.value();
}

std::optional<uid_t> BusNameOwnerUid(const QDBusConnection& bus, const QString& name) {
  if (!bus.isConnected() || !bus.interface()) return std::nullopt;
  const QDBusReply<uint> uid = bus.interface()->serviceUid(name);
  // An unknown owner stays empty and is not turned into 0, which would be root's uid.
  if (!uid.isValid()) return std::nullopt;
  return uid_t(uid.value());
}

void RequireOwnUser(const QDBusConnection& bus, const QString& name, const std::string& what) {
  const std::optional<uid_t> uid = BusNameOwnerUid(bus, name);
  // An owner that cannot be determined is refused just like a foreign one.
  if (uid && *uid == ::getuid()) return;
  throw EOleException("org.freedesktop.DBus.Error.AccessDenied",
                      what + " on the bus (" + S(name) + ") belongs to user " +
                          (uid ? std::to_string(*uid) : std::string("unknown")) + ", not to user " +
                          std::to_string(::getuid()) + "; it is not used.");
}

std::string FindCompanionProgram(const std::string& name) {
  const std::string self = ProgramFile();
  if (!self.empty()) {
    const std::string beside = ExtractFileDir(self) + "/" + name;
    // A copy beside this program wins over the PATH; one that is not executable is passed over and
    // the PATH is searched.
    if (FileExists(beside) && ::access(beside.c_str(), X_OK) == 0) return beside;
  }
  return FindProgram(name);
}

void EnsureBusName(const QDBusConnection& bus, const QString& name, const std::string& program, const QStringList& args,
                   int timeoutMs, const std::string& what) {
  if (!bus.isConnected())
    throw EOleException(
        "org.freedesktop.DBus.Error.Disconnected",
        "Cannot reach " + what + ": the D-Bus session bus is not connected (" + S(bus.lastError().message()) + ").");
  if (BusNameOwned(bus, name)) return;
  const QDBusReply<void> activated = bus.interface()->startService(name);
  if (activated.isValid() && BusNameOwned(bus, name)) return;
  // Kept for the error below, so that the message also tells why the bus could not activate the
  // name.
  const QString why = activated.isValid() ? QString() : activated.error().message();
  // No activation file (or it failed): the program itself.
  const std::string file = FindCompanionProgram(program);
  if (file.empty())
    throw EOleException("org.freedesktop.DBus.Error.ServiceUnknown",
                        "Cannot start " + what + ": the program " + program +
                            " is neither beside this program nor on the PATH" +
                            (why.isEmpty() ? std::string(".") : " (the bus: " + S(why) + ")."));
  const qint64 pid = StartCompanionProgram(file, args, what);
  QElapsedTimer timer;
  timer.start();
  while (!BusNameOwned(bus, name)) {
    if (!ProcessAlive(pid)) {
      // The name may have been taken between the loop's test and the process check, so it is
      // looked up once more before the ended process counts as a failure.
      if (BusNameOwned(bus, name)) return;
      throw EOleException(
          "org.freedesktop.DBus.Error.SpawnChildExited",
          "Cannot start " + what + ": " + file + " ended before it appeared on the bus as " + S(name) + ".");
    }
    if (timer.elapsed() > timeoutMs)
      throw EOleException("org.freedesktop.DBus.Error.TimedOut",
                          "Cannot start " + what + ": " + file + " was started but did not appear on the bus as " +
                              S(name) + " within " + std::to_string(timeoutMs / 1000) + " seconds.");
    QThread::msleep(50);
  }
}

qint64 StartCompanionProgram(const std::string& file, const QStringList& args, const std::string& what) {
  qint64 pid = 0;
  // A detached program outlives this one and leaves no QProcess to ask, so the pid is the only
  // means of following it.
  if (!QProcess::startDetached(QString::fromStdString(file), args, QString(), &pid))
    throw EOleException("org.freedesktop.DBus.Error.SpawnExecFailed",
                        "Cannot start " + what + ": " + file + " could not be run.");
  return pid;
}

bool ProcessAlive(qint64 pid) {
  // Signal 0 delivers nothing and only tests for the process; EPERM means it exists under another
  // user. Zero and negative values would address process groups and are ruled out first.
  if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
  // An ended process nobody has reaped yet (its parent is the system's) is not alive.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The program name stands in parentheses and may contain some itself, so the last one counts: in
  // "42 (a) b) Z 1" the state is the Z two characters after it. If the line cannot be read, the
  // answer from kill stands.
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return true;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X';
}
