/*
 * Turns D-Bus method calls into calls on a tvcom::ITarvoskCOM object and sends that object's
 * events back as signals addressed to single clients. handleMessage is the entry: it checks the
 * caller's user id, then chooses the answer by interface and member, handing property calls to
 * Properties and runs to Execute. Two threads take part: one handles the calls, while FWorker runs
 * the project, emits its signals and sends the delayed answer. They share FRunning, which admits
 * one run at a time, and FSinks, guarded by FSinkLock. The worker must be joined before the object
 * goes away.
 */
#include "TarvoskCOMDBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

using namespace tvcom;

namespace {

const char* const kPropertiesInterface = "org.freedesktop.DBus.Properties";
const char* const kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";

// The standard interfaces this object answers itself, before its own.
const char* const kStandardIntrospection =
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\">\n"
    "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "    <method name=\"Get\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetAll\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"values\" type=\"a{sv}\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Set\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
    "    </method>\n"
    "  </interface>\n";

// Describes the interface to clients; the dispatch does not read it. A new method, property or
// signal has to be entered here as well as in handleMessage, Properties or the constructor, with
// matching types: Execute's three arguments here are the "ssb" that Execute checks.
const char* const kIntrospection =
    "  <interface name=\"Tarvosk_com.ITarvoskCOM\">\n"
    "    <method name=\"Execute\">\n"
    "      <arg name=\"ProjectFile\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"LogFile\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"AppendLogFile\" type=\"b\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"SignalAborted\"/>\n"
    "    <method name=\"ConnectEvents\"/>\n"
    "    <method name=\"DisconnectEvents\"/>\n"
    "    <method name=\"GetRecentProjects\">\n"
    "      <arg name=\"List\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <property name=\"ResultCode\" type=\"i\" access=\"read\"/>\n"
    "    <property name=\"ResultMsg\" type=\"s\" access=\"read\"/>\n"
    "    <signal name=\"OnWriteMsg\">\n"
    "      <arg name=\"Msg\" type=\"s\"/>\n"
    "    </signal>\n"
    "    <signal name=\"OnStartImport\">\n"
    "      <arg name=\"TableCount\" type=\"i\"/>\n"
    "    </signal>\n"
    "    <signal name=\"OnTableFinish\"/>\n"
    "  </interface>\n";

// The length is passed along, so the text does not end at an embedded null character.
QString Text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// The three callbacks are set before Advise, so the sink is complete when the first event can
// arrive. They capture this, which is why the destructor has to end the run and withdraw the sink.
// FCookie identifies the connection for Unadvise.
TTarvoskCOMDBusObject::TTarvoskCOMDBusObject(const QDBusConnection& connection, TComPtr<ITarvoskCOM> object,
                                             uid_t ownerUid)
    : FConnection(connection), FObject(std::move(object)), FSink(TEventSink::Create()), FOwnerUid(ownerUid) {
  // Called on the thread of the run; QDBusConnection sends from any thread, in order.
  FSink->WriteMsg = [this](const std::string& msg) { EmitSignal("OnWriteMsg", Text(msg)); };
  FSink->StartImport = [this](int32_t count) { EmitSignal("OnStartImport", count); };
  FSink->TableFinish = [this] { EmitSignal("OnTableFinish"); };
  Check(*FObject, FObject->Advise(FSink.Get(), &FCookie));
}

TTarvoskCOMDBusObject::~TTarvoskCOMDBusObject() {
  // Comes first: the worker uses FObject, FSinks and FConnection, and destroying a std::thread
  // that is still joinable would terminate the process.
  Shutdown();
  FObject->Unadvise(FCookie);
  FConnection.unregisterObject(kObjectPath);
}

// SingleNode registers this path alone, not the paths below it.
bool TTarvoskCOMDBusObject::Register() {
  return FConnection.registerVirtualObject(kObjectPath, this, QDBusConnection::SingleNode);
}

void TTarvoskCOMDBusObject::Shutdown() {
  // The join does not depend on FRunning: the worker clears the flag before it sends its answer,
  // so a thread may still be sending when the flag is already false.
  if (FRunning) FObject->SignalAborted();
  if (FWorker.joinable()) FWorker.join();
}

QString TTarvoskCOMDBusObject::introspect(const QString&) const {
  return kIntrospection;
}

// An invalid argument, the default, means a signal without arguments, as OnTableFinish has. The
// lock is held over the whole loop, so once DisconnectEvents has removed a client no further
// signal is sent to it.
void TTarvoskCOMDBusObject::EmitSignal(const char* name, const QVariant& argument) {
  // Only to the clients that asked for the events (their calls passed the user check): a run's
  // lines name its project and may hold logins, and a broadcast reaches every connection.
  std::lock_guard<std::mutex> g(FSinkLock);
  for (const QString& sink : FSinks) {
    QDBusMessage signal = QDBusMessage::createTargetedSignal(sink, kObjectPath, kInterface, name);
    if (argument.isValid()) signal << argument;
    FConnection.send(signal);  // a client that has gone away loses it; nothing else happens
  }
}

void TTarvoskCOMDBusObject::ConnectEvents(const QString& client) {
  {
    std::lock_guard<std::mutex> g(FSinkLock);
    // A client that asks twice is listed once and so gets each signal once; a single
    // DisconnectEvents then ends its events.
    if (!FSinks.contains(client)) FSinks.append(client);
  }
  // Created at the first request and reused afterwards; as a child of this object it is deleted
  // with it. A client that leaves the bus without calling DisconnectEvents is removed through the
  // same method.
  if (!FSinkWatcher) {
    FSinkWatcher = new QDBusServiceWatcher(this);
    FSinkWatcher->setConnection(FConnection);
    FSinkWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(FSinkWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
                     [this](const QString& name) { DisconnectEvents(name); });
  }
  FSinkWatcher->addWatchedService(client);
}

// Reached both from the client's own call and from the watcher. A name that is not in the list
// changes nothing.
void TTarvoskCOMDBusObject::DisconnectEvents(const QString& client) {
  {
    std::lock_guard<std::mutex> g(FSinkLock);
    FSinks.removeAll(client);
  }
  if (FSinkWatcher) FSinkWatcher->removeWatchedService(client);
}

bool TTarvoskCOMDBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // False tells Qt that the message was not handled here. From here on each path returns true,
  // having sent an answer or, for an accepted Execute, left it to the worker.
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // The caller's user id, as the bus knows it: every call is checked, properties too.
  const QDBusReply<uint> uid = connection.interface()->serviceUid(message.service());
  // A failed lookup refuses the call too, with "unknown" in the text. With owner 1000, a caller
  // with id 1001 reads "serves user 1000 only; the caller is user 1001".
  if (!uid.isValid() || uid.value() != FOwnerUid) {
    const QString who = uid.isValid() ? QString::number(uid.value()) : QStringLiteral("unknown");
    connection.send(message.createErrorReply(
        QDBusError::AccessDenied,
        QStringLiteral("The Tarvosk automation object serves user %1 only; the caller is user %2")
            .arg(FOwnerUid)
            .arg(who)));
    return true;
  }

  const QString iface = message.interface();
  const QString member = message.member();
  if (iface == kPropertiesInterface) {
    Properties(message, connection);
    return true;
  }
  // Another member of this interface falls through to the UnknownInterface answer below.
  if (iface == kIntrospectableInterface && member == "Introspect") {
    connection.send(message.createReply(
        QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
        kStandardIntrospection + kIntrospection + "</node>\n"));
    return true;
  }
  // D-Bus lets a caller leave the interface out; such a call is taken as one for kInterface.
  if (!iface.isEmpty() && iface != kInterface) {
    connection.send(message.createErrorReply(QDBusError::UnknownInterface,
                                             QStringLiteral("No interface %1 at %2").arg(iface, kObjectPath)));
    return true;
  }
  // Passed on without a signature check, since Execute makes its own and names the expected
  // arguments in the error.
  if (member == "Execute") {
    Execute(message, connection);
  } else if (member == "SignalAborted" && message.signature().isEmpty()) {
    // Called on this thread while the worker may be inside FObject->Execute. The answer confirms
    // the request, not the end of the run, and the call is passed on even when nothing runs.
    FObject->SignalAborted();
    connection.send(message.createReply());
  } else if (member == "ConnectEvents" && message.signature().isEmpty()) {
    // On a received message, service() is the sender's bus name, so a client subscribes or
    // unsubscribes itself and no other.
    ConnectEvents(message.service());
    connection.send(message.createReply());
  } else if (member == "DisconnectEvents" && message.signature().isEmpty()) {
    DisconnectEvents(message.service());
    connection.send(message.createReply());
  } else if (member == "GetRecentProjects" && message.signature().isEmpty()) {
    ITvText* list = nullptr;
    const HRESULT hr = FObject->GetRecentProjects(&list);
    if (Succeeded(hr))
      connection.send(message.createReply(Text(TakeText(list))));
    else
      connection.send(message.createErrorReply(QDBusError::Failed, Text(ErrorText(*FObject, hr))));
  } else if (member == "Execute" || member == "SignalAborted" || member == "GetRecentProjects" ||
             member == "ConnectEvents" || member == "DisconnectEvents") {
    // A known name whose branch was skipped because arguments came with it: SignalAborted called
    // with one string has the signature "s" and gets "Wrong arguments (s) for SignalAborted".
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs, QStringLiteral("Wrong arguments (%1) for %2").arg(message.signature(), member)));
  } else {
    connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                             QStringLiteral("No method %1 in %2").arg(member, kInterface)));
  }
  return true;
}

void TTarvoskCOMDBusObject::Execute(const QDBusMessage& message, const QDBusConnection& connection) {
  // Also guarantees the three arguments that are read by index further down.
  if (message.signature() != "ssb") {
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("Execute takes ProjectFile (s), LogFile (s) and AppendLogFile (b), not (%1)")
            .arg(message.signature())));
    return;
  }
  if (FRunning) {
    connection.send(message.createErrorReply(QDBusError::Failed,
                                             QStringLiteral("A project is already running on this automation object")));
    return;
  }
  // Assigning a new thread to FWorker while it is joinable would terminate the process, so the
  // ended one is joined first; at most its answer is still being sent.
  if (FWorker.joinable()) FWorker.join();  // the last run has ended: its thread is done
  const QList<QVariant> args = message.arguments();
  const std::string project = args[0].toString().toStdString();
  const std::string log = args[1].toString().toStdString();
  const bool append = args[2].toBool();
  // The worker needs the message after this method has returned, so it gets a copy; the delayed
  // reply mark tells Qt that the answer comes later.
  QDBusMessage call = message;
  call.setDelayedReply(true);
  // Set before the thread starts: a very short run could otherwise store its false first, and the
  // late true would make every later Execute be refused.
  FRunning = true;
  FWorker = std::thread([this, call, project, log, append] {
    const HRESULT hr = FObject->Execute(project.c_str(), log.c_str(), append);
    // Built while FRunning is still true, so ErrorText reads FObject before another run can start
    // on it. Success here concerns the call; how the run went is read from ResultCode and
    // ResultMsg.
    const QDBusMessage reply =
        Succeeded(hr) ? call.createReply() : call.createErrorReply(QDBusError::Failed, Text(ErrorText(*FObject, hr)));
    FRunning = false;  // before the answer: a client may start the next run at once
    // After every signal of the run, on the same connection: the client sees them first.
    FConnection.send(reply);
  });
}

void TTarvoskCOMDBusObject::Properties(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString member = message.member();
  const QList<QVariant> args = message.arguments();
  // Fills out and returns true for a known name; for another it returns false and leaves out
  // untouched. A new property needs a branch here and its name in the GetAll list.
  auto value = [this](const QString& name, QVariant& out) {
    if (name == "ResultCode") {
      int32_t code = 0;
      FObject->GetResultCode(&code);
      out = code;
      return true;
    }
    if (name == "ResultMsg") {
      ITvText* msg = nullptr;
      FObject->GetResultMsg(&msg);
      out = Text(TakeText(msg));
      return true;
    }
    return false;
  };
  // Evaluated before any signature is checked, so a call without arguments must be caught before
  // args[0] is read.
  const bool ours = !args.isEmpty() && args[0].toString() == kInterface;
  if (member == "Get" && message.signature() == "ss") {
    QVariant v;
    // The value is wrapped in QDBusVariant because Get returns type "v", not a bare "i" or "s". A
    // foreign interface name gets the same UnknownProperty error as an unknown property.
    if (ours && value(args[1].toString(), v))
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(v))));
    else
      connection.send(
          message.createErrorReply(QDBusError::UnknownProperty,
                                   QStringLiteral("No property %1 in %2").arg(args[1].toString(), args[0].toString())));
  } else if (member == "GetAll" && message.signature() == "s") {
    QVariantMap all;
    // For a foreign interface the answer is an empty map, not an error.
    if (ours)
      for (const char* name : {"ResultCode", "ResultMsg"}) value(name, all[name]);
    connection.send(message.createReply(all));
  } else if (member == "Set") {
    connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                             QStringLiteral("The properties of %1 are read-only").arg(kInterface)));
  } else {
    // Takes unknown members as well as Get and GetAll with other signatures: Get with one string
    // gives "Wrong call Get (s)".
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("Wrong call %1 (%2) of %3").arg(member, message.signature(), kPropertiesInterface)));
  }
}
