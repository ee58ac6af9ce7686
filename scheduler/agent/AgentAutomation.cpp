/*
 * Serves one object on a D-Bus connection and passes its single method on to a target that opens
 * the task editor. Register claims the object path and then the bus name, and Revoke gives both
 * back. In between, QtDBus hands the calls for the path to handleMessage, which checks the
 * caller's user id first, then picks the answer by interface, member and signature. The target is
 * held by reference and must outlive the server.
 */
#include "AgentAutomation.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "AgentDBusNames.h"
#include "Exception.h"

using namespace cvagent;

namespace {
// A fragment without the enclosing node element, which handleMessage adds for its own answer. The
// argument types i and s must stay in step with the signature "is" tested there.
const char* const kIntrospection =
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
    "  </interface>\n"
    "  <interface name=\"CvAgent.ICorvaneTaskSchedulerAgent\">\n"
    "    <method name=\"NewTaskDialog\"><arg name=\"ProgramID\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"ProjectFile\" type=\"s\" direction=\"in\"/></method>\n"
    "  </interface>\n";
}  // namespace

TAgentAutomationServer::TAgentAutomationServer(const QDBusConnection& bus, ICorvaneTaskSchedulerAgent& target,
                                               uid_t ownerUid)
    : FBus(bus), FTarget(target), FOwnerUid(ownerUid) {
  // Asks the bus for the uid behind the sender's bus name, so nothing the caller writes into the
  // message counts. An invalid reply gives no uid, which handleMessage refuses.
  FCallerUid = [this](const QDBusMessage& call) -> std::optional<uid_t> {
    const QDBusReply<uint> uid = FBus.interface()->serviceUid(call.service());
    if (!uid.isValid()) return std::nullopt;
    return uid_t(uid.value());
  };
}

TAgentAutomationServer::~TAgentAutomationServer() {
  Revoke();
}

void TAgentAutomationServer::Register() {
  if (!FBus.isConnected())
    throw Exception("The D-Bus session bus is not connected: " + FBus.lastError().message().toStdString());
  // The object goes up before the name, so a client that sees the name appear already finds the
  // object there.
  if (!FBus.registerVirtualObject(kAgentObjectPath, this, QDBusConnection::SingleNode))
    throw Exception(std::string("The object path ") + kAgentObjectPath + " is already taken on this connection.");
  if (!FBus.registerService(kAgentServiceName)) {
    // Revoke does nothing while FRegistered is false, so the path has to be given back here.
    FBus.unregisterObject(kAgentObjectPath);
    throw Exception(std::string("The bus name ") + kAgentServiceName +
                    " is already owned: another Corvane Task Scheduler Agent is running for this user.");
  }
  FRegistered = true;
}

void TAgentAutomationServer::Revoke() {
  // The destructor also comes here after an explicit Revoke or a Register that raised; then there
  // is nothing to give back.
  if (!FRegistered) return;
  FBus.unregisterService(kAgentServiceName);
  FBus.unregisterObject(kAgentObjectPath);
  FRegistered = false;
}

QString TAgentAutomationServer::introspect(const QString&) const {
  return kIntrospection;
}

bool TAgentAutomationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  const std::optional<uid_t> uid = FCallerUid ? FCallerUid(message) : std::nullopt;
  if (!uid || *uid != FOwnerUid) {
    const std::string who = uid ? std::to_string(*uid) : std::string("unknown");
    if (OnRefused) OnRefused("Agent: The call " + message.member().toStdString() + " of user " + who + " is refused.");
    connection.send(message.createErrorReply(
        QDBusError::AccessDenied,
        QStringLiteral("The Corvane Task Scheduler Agent of user %1 serves that user only; the caller is user %2")
            .arg(FOwnerUid)
            .arg(QString::fromStdString(who))));
    return true;
  }
  if (OnCaller) OnCaller(message.service());
  const QString iface = message.interface();
  QDBusMessage reply;
  if (iface == "org.freedesktop.DBus.Introspectable" && message.member() == "Introspect") {
    reply = message.createReply(
        QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
        kIntrospection + "</node>\n");
  } else if (!iface.isEmpty() && iface != kAgentInterface) {
    // D-Bus lets a call leave out its interface; such a call passes this test and is judged by its
    // member alone.
    reply = message.createErrorReply(QDBusError::UnknownInterface,
                                     QStringLiteral("No interface %1 at %2").arg(iface, kAgentObjectPath));
  } else if (message.member() != "NewTaskDialog") {
    reply = message.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("No method %1 in %2").arg(message.member(), kAgentInterface));
  } else if (message.signature() != "is") {
    reply = message.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("NewTaskDialog takes the arguments (is), not (%1)").arg(message.signature()));
  } else {
    // The signature "is" guarantees one int32 and one string, so both indexes below exist.
    const QList<QVariant> args = message.arguments();
    try {
      // Returns once the editor is closed, so the reply is built only then. Exceptions become
      // error replies because they must not escape into Qt's message dispatch.
      FTarget.NewTaskDialog(args[0].toInt(), args[1].toString().toStdString());
      reply = message.createReply();
    } catch (const std::exception& e) {
      reply = message.createErrorReply(QDBusError::Failed, QString::fromStdString(e.what()));
    } catch (...) {
      reply = message.createErrorReply(QDBusError::Failed, QStringLiteral("unknown error"));
    }
  }
  connection.send(reply);
  return true;
}
