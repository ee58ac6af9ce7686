/*
 * Each caller is remembered and watched in one step; a departure, whether the watcher reports it
 * or Called finds it, goes through Left.
 */
#include "BusClientWatch.h"

#include <QDBusConnectionInterface>

TBusClientWatch::TBusClientWatch(const QDBusConnection& bus, std::function<void()> lastLeft)
    : FBus(bus), FLastLeft(std::move(lastLeft)) {
  FWatcher.setConnection(bus);
  FWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&FWatcher, &QDBusServiceWatcher::serviceUnregistered, [this](const QString& name) { Left(name); });
}

void TBusClientWatch::Called(const QString& client) {
  if (!FClients.insert(client).second) return;
  FWatcher.addWatchedService(client);
  // It may have left before the watch was set.
  if (!FBus.interface()->isServiceRegistered(client).value()) Left(client);
}

void TBusClientWatch::Left(const QString& client) {
  FWatcher.removeWatchedService(client);
  // erase answers 0 for a name already gone, so a departure noticed twice is reported once.
  if (FClients.erase(client) && FClients.empty() && FLastLeft) FLastLeft();
}
