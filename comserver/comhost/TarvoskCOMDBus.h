#pragma once
// TTarvoskCOMDBusObject: an automation object of libTarvosk_com.so served on a D-Bus
// connection, for clients in other processes. Its methods are the object's (Execute,
// SignalAborted, GetRecentProjects), its events are signals (OnWriteMsg, OnStartImport,
// OnTableFinish) and ResultCode and ResultMsg are read-only properties, all on interface
// Tarvosk_com.ITarvoskCOM at /TarvoskCOM. Every call is checked first: only callers whose
// user id (asked of the bus) is the owner's are served; any other gets AccessDenied.
// The signals go to the clients that called ConnectEvents only, each by its bus name,
// until it calls DisconnectEvents or leaves the bus.
//
// Execute runs on a worker thread of its own and is answered when the run has ended (a
// client needs a call timeout longer than its longest run); the signals of a run go out
// in order before that answer. Meanwhile the other calls are answered at once. Lives in
// the thread of its connection's event loop (the host's main thread).
#include <sys/types.h>

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "TarvoskComClient.h"

class QDBusServiceWatcher;

class TTarvoskCOMDBusObject : public QDBusVirtualObject {
 public:
  static constexpr const char* kObjectPath = "/TarvoskCOM";
  static constexpr const char* kInterface = "Tarvosk_com.ITarvoskCOM";
  // The bus name of the host: the ProgID.
  static constexpr const char* kServiceName = tvcom::kProgID;

  // Connects to the object's events; serves callers of ownerUid only.
  TTarvoskCOMDBusObject(const QDBusConnection& connection, tvcom::TComPtr<tvcom::ITarvoskCOM> object, uid_t ownerUid);
  // Stops a run in progress (as SignalAborted) and waits for it.
  ~TTarvoskCOMDBusObject() override;

  // Registers the object at kObjectPath on its connection; false when the path is taken.
  bool Register();
  // Asks a run in progress to stop and waits for its end (its answer is sent).
  void Shutdown();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  void Execute(const QDBusMessage& message, const QDBusConnection& connection);
  void Properties(const QDBusMessage& message, const QDBusConnection& connection);
  void EmitSignal(const char* name, const QVariant& argument = {});
  void ConnectEvents(const QString& client);
  void DisconnectEvents(const QString& client);

  QDBusConnection FConnection;
  tvcom::TComPtr<tvcom::ITarvoskCOM> FObject;
  tvcom::TComPtr<tvcom::TEventSink> FSink;
  uint32_t FCookie = 0;
  uid_t FOwnerUid;
  std::thread FWorker;  // the Execute in progress, or the last one, not yet joined
  std::atomic<bool> FRunning{false};
  std::mutex FSinkLock;  // the run's thread sends the signals
  QStringList FSinks;    // unique bus names of the clients that asked for the events
  QDBusServiceWatcher* FSinkWatcher = nullptr;
};
