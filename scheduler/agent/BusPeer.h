#pragma once
// What the agent and Plannock need of a peer on the D-Bus session bus: calls that answer
// or raise, the user id of a bus name's owner, and reaching a program that may not run yet
// (the bus starts it through its activation file, else the program is started here). A
// peer that belongs to another user is refused: the calls carry the user's tasks and
// projects. UI thread of the program; every call blocks until answered.
#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <string>

#include "Exception.h"

// A call over the bus failed: the error's name (a D-Bus error name) and its message (the
// peer's own text for a failure it reports).
class EOleException : public Exception {
 public:
  EOleException(std::string errorName, const std::string& msg) : Exception(msg), ErrorName(std::move(errorName)) {}
  std::string ErrorName;
};

// Calls the member and waits at most timeoutMs for the answer; an error answer raises
// EOleException with the peer's message.
QDBusMessage CallPeer(const QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                      const QString& member, const QList<QVariant>& args, int timeoutMs);

bool BusNameOwned(const QDBusConnection& bus, const QString& name);
// The user id of the process that owns the name; none when the bus cannot tell.
std::optional<uid_t> BusNameOwnerUid(const QDBusConnection& bus, const QString& name);
// Raises EOleException (AccessDenied) unless the name's owner is this process's user.
// what names the peer in the message ("The Corvane Task Scheduler").
void RequireOwnUser(const QDBusConnection& bus, const QString& name, const std::string& what);

// The program beside the running program, else on the PATH; empty when neither has it.
std::string FindCompanionProgram(const std::string& name);

// Makes sure the name is owned: when nobody owns it, the bus is asked to start its owner
// (activation file); when the bus has none, the program (found by FindCompanionProgram)
// is started with the arguments, and the name is waited for at most timeoutMs. Raises
// EOleException naming what could not be started and why.
void EnsureBusName(const QDBusConnection& bus, const QString& name, const std::string& program, const QStringList& args,
                   int timeoutMs, const std::string& what);

// Starts the program in a session of its own (it outlives this one) and answers its
// process id. Raises EOleException when it cannot be run.
qint64 StartCompanionProgram(const std::string& file, const QStringList& args, const std::string& what);
// True while the process of that id runs.
bool ProcessAlive(qint64 pid);
