// Tarvosk_comhost: serves one automation object of libTarvosk_com.so on the user's D-Bus
// session bus as Tarvosk_com.TarvoskCOM, object /TarvoskCOM, for the user's own programs.
// Runs until SIGTERM or SIGINT; a run in progress is then asked to stop and waited for.
// Exit codes: 0 after a stop signal, 1 when there is no bus or the name is taken, 3 for
// wrong arguments.
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <exception>

#include "TarvoskCOMDBus.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

int Fail(const QString& text) {
  std::fprintf(stderr, "Tarvosk_comhost: %s\n", text.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) {
    std::fprintf(stderr,
                 "Usage: %s\n  serves the Tarvosk automation object as %s on the D-Bus session bus "
                 "(DBUS_SESSION_BUS_ADDRESS) until SIGTERM or SIGINT\n",
                 argv[0], TTarvoskCOMDBusObject::kServiceName);
    return 3;
  }
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return Fail("no signal pipe");
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  QSocketNotifier stop(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Fail("no D-Bus session bus: " + bus.lastError().message());
  try {
    tvcom::TComPtr<tvcom::ITarvoskCOM> com;
    const tvcom::HRESULT hr = TarvoskCOM_CreateObject(tvcom::kIID_ITarvoskCOM, com.Put());
    if (tvcom::Failed(hr))
      return Fail(QString("the automation object was not made (%1)").arg(tvcom::HResultText(hr).c_str()));
    TTarvoskCOMDBusObject object(bus, com, ::getuid());
    if (!object.Register())
      return Fail(QString("the object path %1 is taken on this bus").arg(TTarvoskCOMDBusObject::kObjectPath));
    if (!bus.registerService(TTarvoskCOMDBusObject::kServiceName))
      return Fail(
          QString("the automation object %1 already runs on this bus").arg(TTarvoskCOMDBusObject::kServiceName));
    const int result = app.exec();
    bus.unregisterService(TTarvoskCOMDBusObject::kServiceName);
    object.Shutdown();
    return result;
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
