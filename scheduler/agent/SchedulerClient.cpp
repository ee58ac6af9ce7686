#include "SchedulerClient.h"

#include <QDBusVariant>

#include "SchedulerDBusNames.h"

using namespace cvservice;

namespace {
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kWhat = "The Corvane Task Scheduler";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string Text(const QDBusMessage& reply) {
  return reply.arguments().isEmpty() ? std::string() : reply.arguments()[0].toString().toStdString();
}
}  // namespace

TCorvaneSchedulerCOMServerClient::TCorvaneSchedulerCOMServerClient(const QDBusConnection& bus) : FBus(bus) {}

TCorvaneSchedulerCOMServerClient::~TCorvaneSchedulerCOMServerClient() {
  Disconnect();
}

void TCorvaneSchedulerCOMServerClient::Connect() {
  if (FConnected) return;
  if (ConnectKind == TConnectKind::ckRunningInstance) {
    if (!BusNameOwned(FBus, kServiceName))
      throw EOleException("org.freedesktop.DBus.Error.ServiceUnknown",
                          std::string(kWhat) + " is not running: nobody owns " + kServiceName + " on the session bus.");
  } else {
    EnsureBusName(FBus, kServiceName, "CvService", {"--automation"}, kStartTimeoutMs, kWhat);
  }
  RequireOwnUser(FBus, kServiceName, kWhat);
  ConnectSignals(true);
  try {
    CallPeer(FBus, kServiceName, kObjectPath, kInterface, "ConnectEvents", {}, kCallTimeoutMs);
  } catch (...) {
    ConnectSignals(false);
    throw;
  }
  FConnected = true;
}

void TCorvaneSchedulerCOMServerClient::Disconnect() {
  if (!FConnected) return;
  FConnected = false;
  try {
    CallPeer(FBus, kServiceName, kObjectPath, kInterface, "DisconnectEvents", {}, kCallTimeoutMs);
  } catch (const std::exception&) {
    // The scheduler may have gone; its events have gone with it.
  }
  ConnectSignals(false);
}

void TCorvaneSchedulerCOMServerClient::ConnectSignals(bool on) {
  if (on) {
    FBus.connect(kServiceName, kObjectPath, kInterface, "OnTaskStatusChanged", this,
                 SLOT(TaskStatusChangedSignal(QString)));
    FBus.connect(kServiceName, kObjectPath, kInterface, "OnSchedulerMessage", this,
                 SLOT(SchedulerMessageSignal(QString, int, int)));
  } else {
    FBus.disconnect(kServiceName, kObjectPath, kInterface, "OnTaskStatusChanged", this,
                    SLOT(TaskStatusChangedSignal(QString)));
    FBus.disconnect(kServiceName, kObjectPath, kInterface, "OnSchedulerMessage", this,
                    SLOT(SchedulerMessageSignal(QString, int, int)));
  }
}

void TCorvaneSchedulerCOMServerClient::TaskStatusChangedSignal(const QString& taskName) {
  if (OnTaskStatusChanged) OnTaskStatusChanged(taskName.toStdString());
}

void TCorvaneSchedulerCOMServerClient::SchedulerMessageSignal(const QString& msg, int type, int significance) {
  if (OnSchedulerMessage) OnSchedulerMessage(msg.toStdString(), TMsgType(type), TMsgSignificance(significance));
}

QDBusMessage TCorvaneSchedulerCOMServerClient::Call(const char* member, const QList<QVariant>& args) {
  Connect();
  return CallPeer(FBus, kServiceName, kObjectPath, kInterface, member, args, kCallTimeoutMs);
}

QVariant TCorvaneSchedulerCOMServerClient::Property(const char* name) {
  Connect();
  const QDBusMessage reply = CallPeer(FBus, kServiceName, kObjectPath, kProperties, "Get",
                                      {QString(kInterface), QString(name)}, kCallTimeoutMs);
  return reply.arguments().isEmpty() ? QVariant() : reply.arguments()[0].value<QDBusVariant>().variant();
}

std::string TCorvaneSchedulerCOMServerClient::GetTasks() {
  return Text(Call("GetTasks"));
}
void TCorvaneSchedulerCOMServerClient::AddTask(const std::string& taskXml) {
  Call("AddTask", {Q(taskXml)});
}
void TCorvaneSchedulerCOMServerClient::UpdateTask(const std::string& taskXml) {
  Call("UpdateTask", {Q(taskXml)});
}
void TCorvaneSchedulerCOMServerClient::DeleteTask(const std::string& taskName) {
  Call("DeleteTask", {Q(taskName)});
}
void TCorvaneSchedulerCOMServerClient::RunTask(const std::string& taskName) {
  Call("RunTask", {Q(taskName)});
}
void TCorvaneSchedulerCOMServerClient::AbortTask(const std::string& taskName) {
  Call("AbortTask", {Q(taskName)});
}
std::string TCorvaneSchedulerCOMServerClient::GetTaskActivity(const std::string& taskName) {
  return Text(Call("GetTaskActivity", {Q(taskName)}));
}
void TCorvaneSchedulerCOMServerClient::Start() {
  Call("Start");
}
void TCorvaneSchedulerCOMServerClient::Stop() {
  Call("Stop");
}
std::string TCorvaneSchedulerCOMServerClient::GetTaskHistory(const std::string& taskName, int32_t maxItemCount) {
  return Text(Call("GetTaskHistory", {Q(taskName), maxItemCount}));
}
void TCorvaneSchedulerCOMServerClient::ClearTaskHistory(const std::string& taskName) {
  Call("ClearTaskHistory", {Q(taskName)});
}
std::string TCorvaneSchedulerCOMServerClient::GetHistoryLog(int32_t logId) {
  return Text(Call("GetHistoryLog", {logId}));
}
void TCorvaneSchedulerCOMServerClient::CheckConnection() {
  Call("CheckConnection");
}
int32_t TCorvaneSchedulerCOMServerClient::GetPaused() {
  return Property("Paused").toInt();
}
void TCorvaneSchedulerCOMServerClient::SetPaused(int32_t value) {
  Connect();
  CallPeer(FBus, kServiceName, kObjectPath, kProperties, "Set",
           {QString(kInterface), QString("Paused"), QVariant::fromValue(QDBusVariant(value))}, kCallTimeoutMs);
}
bool TCorvaneSchedulerCOMServerClient::GetStarted() {
  return Property("Started").toBool();
}
