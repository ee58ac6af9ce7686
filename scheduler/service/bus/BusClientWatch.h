#pragma once
// TBusClientWatch: the lifetime rule of a program that the bus starts on demand. It keeps
// the unique bus names of the clients that called the program and tells once the last of
// them has left the bus. Lives on the thread of its connection (the program's main thread).
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QString>
#include <functional>
#include <set>

class TBusClientWatch {
 public:
  // lastLeft runs each time the list of callers becomes empty because a caller left.
  TBusClientWatch(const QDBusConnection& bus, std::function<void()> lastLeft);
  TBusClientWatch(const TBusClientWatch&) = delete;
  TBusClientWatch& operator=(const TBusClientWatch&) = delete;

  // A call came from the client (its unique bus name); a known client is ignored.
  void Called(const QString& client);
  bool Empty() const { return FClients.empty(); }

 private:
  void Left(const QString& client);

  QDBusConnection FBus;
  QDBusServiceWatcher FWatcher;
  std::set<QString> FClients;
  std::function<void()> FLastLeft;
};
