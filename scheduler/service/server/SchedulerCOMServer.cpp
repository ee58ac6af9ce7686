/*
 * Answers D-Bus calls on behalf of the scheduler engine and sends the engine's news back as
 * signals. A call enters through handleMessage, which checks the caller's user id, reports the
 * caller to OnCaller and then hands the message to Properties or Call or answers the introspection
 * itself. FEngine is made by Start and released by Stop; while it is missing, members that change
 * tasks refuse and those that read answer with nothing. Wake-ups from the engine are queued to
 * this object's thread through TWaker. Log lines and status changes go to the one client named in
 * FSink, which FSinkLock guards because events may come from other threads.
 */
#include "SchedulerCOMServer.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaObject>
#include <QVariantMap>

#include "InterprocTask.h"
#include "SchedulerAppConsts.h"
#include "SchedulerDBusNames.h"
#include "SchedulerEngine.h"

using namespace cvservice;

namespace {

const char* const kPropertiesInterface = "org.freedesktop.DBus.Properties";
const char* const kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";

// Holds the interface elements alone, without a node around them: introspect hands them out as
// they are, while handleMessage adds the document type and the node. Names and signatures here
// have to be kept in step with the table in Call and with Properties by hand, as nothing compares
// them.
const char* const kIntrospection =
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
    "  </interface>\n"
    "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "    <method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"out\"/>"
    "</method>\n"
    "    <method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
    "    <method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"in\"/>"
    "</method>\n"
    "  </interface>\n"
    "  <interface name=\"CvService.ICorvaneSchedulerCOMServer\">\n"
    "    <method name=\"GetTasks\"><arg name=\"TasksXml\" type=\"s\" direction=\"out\"/></method>\n"
    "    <method name=\"AddTask\"><arg name=\"TaskXml\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"UpdateTask\"><arg name=\"TaskXml\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"DeleteTask\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"RunTask\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"AbortTask\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"GetTaskActivity\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"TaskActivityXml\" type=\"s\" direction=\"out\"/></method>\n"
    "    <method name=\"Start\"/>\n"
    "    <method name=\"Stop\"/>\n"
    "    <method name=\"GetTaskHistory\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"MaxItemCount\" type=\"i\" direction=\"in\"/><arg name=\"HistoryXml\" type=\"s\" direction=\"out\"/>"
    "</method>\n"
    "    <method name=\"ClearTaskHistory\"><arg name=\"TaskName\" type=\"s\" direction=\"in\"/></method>\n"
    "    <method name=\"GetHistoryLog\"><arg name=\"LogId\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"Log\" type=\"s\" direction=\"out\"/></method>\n"
    "    <method name=\"CheckConnection\"/>\n"
    "    <method name=\"ConnectEvents\"/>\n"
    "    <method name=\"DisconnectEvents\"/>\n"
    "    <property name=\"Paused\" type=\"i\" access=\"readwrite\"/>\n"
    "    <property name=\"Started\" type=\"b\" access=\"read\"/>\n"
    "    <signal name=\"OnTaskStatusChanged\"><arg name=\"TaskName\" type=\"s\"/></signal>\n"
    "    <signal name=\"OnSchedulerMessage\"><arg name=\"Msg\" type=\"s\"/><arg name=\"MsgType\" type=\"i\"/>"
    "<arg name=\"MsgSignificance\" type=\"i\"/></signal>\n"
    "  </interface>\n";

// The length is passed along, so a text with a zero byte inside is not cut off there.
QString Text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Std(const QVariant& v) {
  return v.toString().toStdString();
}

// A failure of a member: its text for the log and the caller.
struct TCallFailure {
  std::string Text;
  QString ErrorName;
};

}  // namespace

// The engine's wake-up: queues ProcessEngineMessages on the object's thread, from any
// thread, until the object goes.
struct TCorvaneSchedulerCOMServer::TWaker {
  std::mutex Lock;
  TCorvaneSchedulerCOMServer* Target = nullptr;

  // The lock is held while the call is queued, so Detach cannot clear Target halfway through.
  // Target is also the context of the queued call: Qt drops calls still waiting when that object
  // is destroyed.
  void Wake() {
    std::lock_guard<std::mutex> g(Lock);
    if (Target)
      QMetaObject::invokeMethod(
          Target, [t = Target] { t->ProcessEngineMessages(); }, Qt::QueuedConnection);
  }
  void Detach() {
    std::lock_guard<std::mutex> g(Lock);
    Target = nullptr;
  }
};

TCorvaneSchedulerCOMServer::TCorvaneSchedulerCOMServer(const QDBusConnection& connection, TEventLog& log,
                                                       TExecWrapperFactory factory, std::string dataFolder,
                                                       uid_t ownerUid)
    : FConnection(connection),
      FLog(log),
      FFactory(std::move(factory)),
      FDataFolder(std::move(dataFolder)),
      FOwnerUid(ownerUid),
      FWaker(std::make_shared<TWaker>()) {
  FLog.LogInfo("COM Server: Initializing...");
  FWaker->Target = this;
  // Asks the bus for the user id behind the caller's unique name, a blocking round trip for each
  // call. An invalid answer, as for a caller that has already left, becomes nullopt, which
  // handleMessage refuses.
  FCallerUid = [this](const QDBusMessage& call) -> std::optional<uid_t> {
    const QDBusReply<uint> uid = FConnection.interface()->serviceUid(call.service());
    if (!uid.isValid()) return std::nullopt;
    return uid_t(uid.value());
  };
  SetAppConstsClass(&TSchedulerAppConsts::Instance());
  FLog.LogInfo("COM Server: Initialized.");
}

// The order matters: the engine is stopped while the waker and the listener can still reach a
// whole object, then the waker is detached so that nothing more is queued here, and the bus name
// is given up after that.
TCorvaneSchedulerCOMServer::~TCorvaneSchedulerCOMServer() {
  if (FEngine) Stop();
  FWaker->Detach();
  // Stop has normally removed the listener. One is left when Start added it but could not make the
  // engine, and it must go because it captures this.
  if (FListener) FLog.RemoveListener(*FListener);
  RevokeActiveServer();
  FLog.LogInfo("COM Server: Destroyed.");
}

// The object is registered before the name, so whoever finds the name also finds the object behind
// it. When the name is taken, the object is withdrawn and FRegistered stays false, so
// RevokeActiveServer later leaves the bus alone.
void TCorvaneSchedulerCOMServer::RegisterActiveServer() {
  FLog.LogInfo("COM Server: Registering active server...");
  if (!FConnection.isConnected())
    throw Exception("COM Server: The D-Bus connection is not open: " + FConnection.lastError().message().toStdString());
  if (!FConnection.registerVirtualObject(kObjectPath, this, QDBusConnection::SingleNode))
    throw Exception(std::string("COM Server: The object path ") + kObjectPath +
                    " is already taken on this connection.");
  if (!FConnection.registerService(kServiceName)) {
    FConnection.unregisterObject(kObjectPath);
    const std::string why = FConnection.lastError().message().toStdString();
    throw Exception(std::string("COM Server: The bus name ") + kServiceName +
                    " is already owned: another scheduler is running for this user" +
                    (why.empty() ? std::string() : " (" + why + ")"));
  }
  FRegistered = true;
  FLog.LogInfo("COM Server: Active server is registered.");
}

// May be called repeatedly, as only a completed registration is undone. The name goes before the
// object, the reverse of registering, so that the name does not lead to a missing object.
void TCorvaneSchedulerCOMServer::RevokeActiveServer() {
  if (!FRegistered) return;
  FConnection.unregisterService(kServiceName);
  FConnection.unregisterObject(kObjectPath);
  FRegistered = false;
}

// With an engine present, one that is not open is opened, an open but paused one is set active and
// a running one is left as it is. Without one, the listener, the engine and its callbacks are set
// up before it is opened. A failure is logged here and thrown on, so callers need not log it
// again.
void TCorvaneSchedulerCOMServer::Start() {
  try {
    if (FEngine) {
      if (!FEngine->IsOpen())
        FEngine->Open();
      else if (!FEngine->IsActive())
        FEngine->SetActive(true);
      return;
    }
    FLog.LogInfo("COM Server: Starting...");
    // Added before the engine is made, so that what is logged during opening already reaches a
    // connected client. The check prevents a second listener, and thus doubled messages, after an
    // attempt that failed before an engine existed.
    if (!FListener)
      FListener = FLog.AddListener([this](const std::string& msg, TMsgType type, TMsgSignificance significance) {
        DoSchedulerMessage(msg, type, significance);
      });
    // The callback holds a share of the waker instead of this: a wake-up from another thread after
    // Detach then finds a null Target, not a destroyed server.
    FEngine = std::make_unique<TSchedulerEngine>(
        FLog, FFactory, [waker = FWaker] { waker->Wake(); }, FDataFolder);
    // Set before Open, so a status change during opening is passed on too.
    FEngine->OnStatusChanged = [this](const std::string& name) { DoTaskStatusChanged(name); };
    // A failure leaves the engine made but not opened: a later Start tries again.
    FEngine->Open();
    FLog.LogInfo("COM Server: Started.");
  } catch (const std::exception& e) {
    FLog.LogError(std::string("COM Server: Unable to start: ") + e.what());
    throw;
  }
}

void TCorvaneSchedulerCOMServer::Stop() {
  try {
    FLog.LogInfo("COM Server: Stopping...");
    // With the listener gone first, the client gets none of the lines logged while closing. FSink
    // is kept, so after a later Start the same client receives events again without a new
    // ConnectEvents.
    if (FListener) {
      FLog.RemoveListener(*FListener);
      FListener.reset();
    }
    if (FEngine) {
      // Moved out before Close, so FEngine is already null while the engine closes, and anything
      // that looks at it meanwhile sees a stopped scheduler. If Close throws, the engine is still
      // destroyed and the next Start makes a new one.
      std::unique_ptr<TSchedulerEngine> engine = std::move(FEngine);
      engine->Close();
    }
    FLog.LogInfo("COM Server: Stopped.");
  } catch (const std::exception& e) {
    FLog.LogError(std::string("COM Server: Unable to stop: ") + e.what());
    throw;
  }
}

void TCorvaneSchedulerCOMServer::ProcessEngineMessages() {
  // A wake-up queued before Stop can arrive after it; it then finds no engine and is dropped.
  if (FEngine) FEngine->ProcessMessages();
}

// Another user's calls must not fill the owner's log (it rolls over at its size limit and
// would lose the owner's own lines): one line per caller and minute, which counts the
// calls left out since the caller's line before.
void TCorvaneSchedulerCOMServer::LogRefusal(const std::string& member, const std::string& caller) {
  constexpr auto kSpacing = std::chrono::minutes(1);
  const auto now = FClock ? FClock() : std::chrono::steady_clock::now();
  const auto known = FRefusals.find(caller);
  // For refusals of one caller at 0, 10, 20 and 70 seconds, the first is logged, the next two only
  // raise LeftOut to 2, and the fourth is logged with "2 more calls of this user were refused",
  // since 70 seconds have passed since the logged one.
  if (known != FRefusals.end() && now - known->second.Logged < kSpacing) {
    ++known->second.LeftOut;
    return;
  }
  // Copied out before the loop below, which may erase this caller's own entry and so make the
  // iterator known invalid.
  const int64_t leftOut = known != FRefusals.end() ? known->second.LeftOut : 0;
  // Callers quiet for a minute with nothing left out are forgotten.
  for (auto it = FRefusals.begin(); it != FRefusals.end();)
    it = now - it->second.Logged >= kSpacing && it->second.LeftOut == 0 ? FRefusals.erase(it) : std::next(it);
  // Written after the sweep, which starts a new minute with a count of zero. Another caller's
  // entry with calls left out stays until that caller is refused again, because only then is its
  // count reported.
  FRefusals[caller] = {now, 0};
  std::string line = "COM Server: The call " + member + " of user " + caller + " is refused.";
  if (leftOut > 0)
    line += " " + std::to_string(leftOut) +
            (leftOut == 1 ? " more call of this user was" : " more calls of this user were") +
            " refused since the line before, and not logged.";
  FLog.LogMsg(line, TMsgType::mtWarning, TMsgSignificance::msMedium);
}

// Tests only that an engine exists. After a failed Start it may exist without being open, which is
// why SetPaused calls RequireOpen as well.
void TCorvaneSchedulerCOMServer::RequireStarted() const {
  if (!FEngine) throw Exception("The scheduler is not started.");
}

QString TCorvaneSchedulerCOMServer::introspect(const QString&) const {
  return kIntrospection;
}

// Returning true tells Qt that the message has been dealt with here, so past the type check each
// path has to send a reply itself; otherwise the caller would wait until its timeout.
bool TCorvaneSchedulerCOMServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  // The caller's user id, as the bus knows it: every call is checked, properties too.
  const std::optional<uid_t> uid = FCallerUid ? FCallerUid(message) : std::nullopt;
  // An id that cannot be found is treated like a foreign one. There is no exception for root: user
  // 0 is refused unless it is the owner.
  if (!uid || *uid != FOwnerUid) {
    // Refusals are counted by user id and not by bus name, so reconnecting does not earn a caller
    // a fresh log line. Callers without an id share the entry "unknown".
    const std::string who = uid ? std::to_string(*uid) : std::string("unknown");
    LogRefusal(message.member().toStdString(), who);
    connection.send(message.createErrorReply(
        QDBusError::AccessDenied, QStringLiteral("The Corvane Task Scheduler of user %1 serves that user only; the "
                                                 "caller is user %2")
                                      .arg(FOwnerUid)
                                      .arg(Text(who))));
    return true;
  }
  // Runs after the check, so a refused caller is not reported, and before the call is carried out.
  if (OnCaller) OnCaller(message.service());

  const QString iface = message.interface();
  QDBusMessage reply;
  if (iface == kPropertiesInterface) {
    reply = Properties(message);
  } else if (iface == kIntrospectableInterface && message.member() == "Introspect") {
    reply = message.createReply(
        QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
        kIntrospection + "</node>\n");
  } else if (!iface.isEmpty() && iface != kInterface) {
    reply = message.createErrorReply(QDBusError::UnknownInterface,
                                     QStringLiteral("No interface %1 at %2").arg(iface, kObjectPath));
  } else {
    // D-Bus lets a call leave out its interface; such a call is taken as meant for the scheduler's
    // own interface. Introspect or Get without an interface therefore ends as an unknown method.
    reply = Call(message);
  }
  connection.send(reply);
  return true;
}

// Looks the member up by name in a table made for this call, whose functions refer to message and
// args directly and so must not outlive it. An exception from a function becomes a Failed error
// with the member's failure text in front, and does not get through to Qt.
QDBusMessage TCorvaneSchedulerCOMServer::Call(const QDBusMessage& message) {
  const QString member = message.member();
  const QString signature = message.signature();
  const QList<QVariant> args = message.arguments();

  // name, signature of the arguments, failure text, and what it does when started.
  struct TMember {
    const char* Name;
    const char* Signature;
    const char* FailureText;
    std::function<QList<QVariant>()> Run;
  };
  const TMember members[] = {
      {"GetTasks", "", "Unable to get tasks: ",
       [&]() -> QList<QVariant> {
         std::vector<std::string> records;
         // Without an engine the list stays empty and the call succeeds; an engine that exists has
         // to pass RequireOpen first.
         if (FEngine) {
           FEngine->RequireOpen();
           for (int i = 0; i < FEngine->TaskCount(); ++i) {
             const TTask& t = FEngine->Tasks(i);
             TInterprocTask record(*t.Schedule, t.Action);
             records.push_back(StorageToXml(record));
           }
         }
         return {Text(JoinXmlRecords(records))};
       }},
      {"AddTask", "s", "Unable to add task: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         if (auto task = TaskFromXml(Std(args[0]), true)) FEngine->AddTask(std::move(task));
         return {};
       }},
      {"UpdateTask", "s", "Unable to update task: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         if (auto task = TaskFromXml(Std(args[0]), true)) {
           // The name is copied now because the task is moved away in the next step, while the
           // failure text still needs it.
           const std::string name = task->Name();
           if (!FEngine->UpdateTask(std::move(task))) throw Exception("UpdateTask: " + name + " task not found!");
         }
         return {};
       }},
      {"DeleteTask", "s", "Unable to delete task: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         if (!FEngine->DeleteTask(Std(args[0]))) throw Exception("DeleteTask: '" + Std(args[0]) + "' task not found.");
         return {};
       }},
      {"RunTask", "s", "Unable to run task: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         if (!FEngine->RunTask(Std(args[0]))) throw Exception("RunTask: " + Std(args[0]) + " task not found!");
         return {};
       }},
      {"AbortTask", "s", "Unable to abort task: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         if (!FEngine->AbortTask(Std(args[0]))) throw Exception("StopTask: " + Std(args[0]) + " task not found!");
         return {};
       }},
      {"GetTaskActivity", "s", "Unable to get task activity: ",
       [&]() -> QList<QVariant> {
         const TTaskActivity* a = FEngine ? FEngine->GetTaskActivity(Std(args[0])) : nullptr;
         // A missing engine and a missing activity are answered alike, with an empty text and no
         // error, so a client that polls must be ready for an empty answer.
         if (!a) return {QString()};
         TInterprocTaskActivity record(*a);
         return {Text(StorageToXml(record))};
       }},
      {"Start", "", "COM Server: Unable to start: ",
       [&]() -> QList<QVariant> {
         Start();
         return {};
       }},
      {"Stop", "", "COM Server: Unable to stop: ",
       [&]() -> QList<QVariant> {
         // Ends the engine only: the bus name and the object stay registered, so a client can call
         // Start again the same way.
         Stop();
         return {};
       }},
      {"GetTaskHistory", "si", "Unable to get task history: ",
       [&]() -> QList<QVariant> {
         if (!FEngine) return {QString()};
         TTaskHistoryCollection list;
         FEngine->GetTaskHistory(Std(args[0]), args[1].toInt(), list);
         std::vector<std::string> records;
         for (int i = 0; i < list.Count(); ++i) {
           TInterprocTaskHistory record(list.Items(i));
           records.push_back(StorageToXml(record));
         }
         return {Text(JoinXmlRecords(records))};
       }},
      {"ClearTaskHistory", "s", "Unable to clear task history: ",
       [&]() -> QList<QVariant> {
         RequireStarted();
         FEngine->ClearTaskHistory(Std(args[0]));
         return {};
       }},
      {"GetHistoryLog", "i", "",
       [&]() -> QList<QVariant> { return {FEngine ? Text(FEngine->GetHistoryLog(args[0].toInt())) : QString()}; }},
      {"CheckConnection", "", "", [&]() -> QList<QVariant> { return {}; }},
      {"ConnectEvents", "", "",
       [&]() -> QList<QVariant> {
         // The name comes from the message and not from an argument, so a client can connect only
         // itself.
         ConnectEvents(message.service());
         return {};
       }},
      {"DisconnectEvents", "", "",
       [&]() -> QList<QVariant> {
         DisconnectEvents(message.service(), false);
         return {};
       }},
  };

  for (const TMember& m : members) {
    if (member != QLatin1String(m.Name)) continue;
    // The match is exact and is what lets the functions above index args without testing its size.
    // GetTaskHistory wants "si", for example: a count sent as a 64-bit integer arrives as "sx" and
    // is answered with InvalidArgs.
    if (signature != QLatin1String(m.Signature))
      return message.createErrorReply(
          QDBusError::InvalidArgs,
          QStringLiteral("%1 takes the arguments (%2), not (%3)").arg(member, m.Signature, signature));
    std::string failure;
    try {
      QDBusMessage reply = message.createReply();
      // Each value in the list becomes one output argument, so an empty list gives a reply without
      // arguments, which still tells the caller that the call succeeded.
      for (const QVariant& out : m.Run()) reply << out;
      return reply;
    } catch (const std::exception& e) {
      failure = std::string(m.FailureText) + e.what();
    } catch (...) {
      failure = std::string(m.FailureText) + "unknown error";
    }
    // Start and Stop have logged their failure already.
    if (member != "Start" && member != "Stop") FLog.LogError(failure, TMsgSignificance::msHigh);
    return message.createErrorReply(QDBusError::Failed, Text(failure));
  }
  return message.createErrorReply(QDBusError::UnknownMethod,
                                  QStringLiteral("No method %1 in %2").arg(member, kInterface));
}

// Gives 0 only for an engine that is made, open and active; a scheduler that was never started
// reads as paused and not as an error.
int32_t TCorvaneSchedulerCOMServer::Paused() const {
  return FEngine && FEngine->IsOpen() && FEngine->IsActive() ? 0 : 1;
}

// Only 1 pauses: 0, 2 and -1 all set the engine active. Unlike reading, setting fails while there
// is no engine.
void TCorvaneSchedulerCOMServer::SetPaused(int32_t value) {
  RequireStarted();
  FEngine->RequireOpen();
  FEngine->SetActive(value != 1);
}

QDBusMessage TCorvaneSchedulerCOMServer::Properties(const QDBusMessage& message) {
  const QString member = message.member();
  const QList<QVariant> args = message.arguments();
  // The size is tested first because arguments may be missing here; the signature is compared only
  // in the branches below.
  const bool ours = !args.isEmpty() && args[0].toString() == kInterface;
  if (member == "Get" && message.signature() == "ss") {
    // Get is declared to answer a variant (v), hence the QDBusVariant; a bare int would go out as
    // type i.
    if (ours && args[1].toString() == "Paused") return message.createReply(QVariant::fromValue(QDBusVariant(Paused())));
    if (ours && args[1].toString() == "Started")
      return message.createReply(QVariant::fromValue(QDBusVariant(IsStarted())));
    return message.createErrorReply(QDBusError::UnknownProperty,
                                    QStringLiteral("No property %1 in %2").arg(args[1].toString(), args[0].toString()));
  }
  if (member == "GetAll" && message.signature() == "s") {
    QVariantMap all;
    // A foreign interface name gives an empty map and no error. The map goes out as a{sv}, so its
    // values need no QDBusVariant around them.
    if (ours) {
      all.insert("Paused", Paused());
      all.insert("Started", IsStarted());
    }
    return message.createReply(all);
  }
  if (member == "Set" && message.signature() == "ssv") {
    // Tested before the general check below, which would otherwise report Started as unknown
    // instead of read-only.
    if (ours && args[1].toString() == "Started")
      return message.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("Started is read-only"));
    if (!ours || args[1].toString() != "Paused")
      return message.createErrorReply(
          QDBusError::UnknownProperty,
          QStringLiteral("No property %1 in %2").arg(args[1].toString(), args[0].toString()));
    const QVariant value = args[2].value<QDBusVariant>().variant();
    // The type is compared because toInt would convert other types as well: a boolean true would
    // become 1 and pause the scheduler.
    if (value.metaType().id() != QMetaType::Int)
      return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Paused is an int32 (i)"));
    try {
      SetPaused(value.toInt());
      return message.createReply();
    } catch (const std::exception& e) {
      const std::string failure = std::string("Unable to set pause: ") + e.what();
      FLog.LogError(failure, TMsgSignificance::msHigh);
      return message.createErrorReply(QDBusError::Failed, Text(failure));
    }
  }
  return message.createErrorReply(
      QDBusError::UnknownMethod,
      QStringLiteral("No method %1 (%2) in %3").arg(member, message.signature(), QLatin1String(kPropertiesInterface)));
}

// There is one receiver at a time: a new client takes the place of the one before, which is not
// told.
void TCorvaneSchedulerCOMServer::ConnectEvents(const QString& client) {
  {
    // The lock covers the assignment alone and must be free before LogInfo below: the log's
    // listener ends in SendEvent, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> g(FSinkLock);
    FSink = client;
  }
  if (!FSinkWatcher) {
    // Made on first use and owned by this object as its Qt parent, so it needs no delete.
    FSinkWatcher = new QDBusServiceWatcher(this);
    FSinkWatcher->setConnection(FConnection);
    FSinkWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(FSinkWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
                     [this](const QString& name) { DisconnectEvents(name, true); });
  }
  // Replaces the whole list, so the departure of an earlier client is no longer watched.
  FSinkWatcher->setWatchedServices({client});
  FLog.LogInfo("Agent is connected.");
}

// Comes from the client's own call (left is false) or from the watcher (left is true). If B has
// taken A's place, a late call from A finds B in FSink and changes nothing.
void TCorvaneSchedulerCOMServer::DisconnectEvents(const QString& client, bool left) {
  {
    std::lock_guard<std::mutex> g(FSinkLock);
    // Only the connected client's own leaving ends the events.
    if (FSink.isEmpty() || FSink != client) return;
    FSink.clear();
  }
  // After a departure the old name stays in the watch list until the next ConnectEvents replaces
  // it. The bus does not give a unique name out again, so the entry cannot match a later client.
  if (FSinkWatcher && !left) FSinkWatcher->setWatchedServices({});
  FLog.LogInfo("Agent is disconnected.");
}

void TCorvaneSchedulerCOMServer::SendEvent(const char* name, const QList<QVariant>& arguments) {
  // Called with the event log's lock held (scheduler messages): only queues the signal.
  std::lock_guard<std::mutex> g(FSinkLock);
  // The test and the sending share one lock, so the client cannot be cleared or replaced in
  // between.
  if (FSink.isEmpty()) return;
  // A targeted signal is delivered to this client instead of being broadcast on the bus.
  QDBusMessage signal = QDBusMessage::createTargetedSignal(FSink, kObjectPath, kInterface, name);
  signal.setArguments(arguments);
  FConnection.send(signal);  // a client that has gone away loses it; nothing else happens
}

void TCorvaneSchedulerCOMServer::DoSchedulerMessage(const std::string& msg, TMsgType type,
                                                    TMsgSignificance significance) {
  // The enums travel as int because the signal is declared as (s, i, i); changing their numeric
  // values would change what clients receive.
  SendEvent("OnSchedulerMessage", {Text(msg), int(type), int(significance)});
}

void TCorvaneSchedulerCOMServer::DoTaskStatusChanged(const std::string& name) {
  // Carries the name alone; the new state can be read through GetTaskActivity.
  SendEvent("OnTaskStatusChanged", {Text(name)});
}
