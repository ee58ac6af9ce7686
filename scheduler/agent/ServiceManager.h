#pragma once
// TServiceManager: the few service-control steps the agent needs for the scheduler's
// service "CorvaneScheduler": is it installed, its state, start it and wait. Where the
// user's systemd instance answers (systemctl --user), the service is its user unit
// "CorvaneScheduler.service"; elsewhere the service is the program CvService (beside the
// agent, else on the PATH), running while it owns the scheduler's bus name and started
// here in its service mode. UI thread only; every step blocks until answered.
#include <QDBusConnection>
#include <QtGlobal>
#include <string>

#include "Exception.h"

enum class TServiceState {
  ssStopped,
  ssStartPending,
  ssStopPending,
  ssRunning,
  ssContinuePending,
  ssPausePending,
  ssPaused
};

// The state of a systemd unit's ActiveState; raises Exception "Unknown state value %s" for
// a state without counterpart.
TServiceState ServiceStateFromSystemd(const std::string& activeState);

class TServiceManager {
 public:
  // The bus on which the program form of the service appears.
  explicit TServiceManager(const QDBusConnection& bus);

  // The program that answers for the user's systemd instance; empty: never ask systemd
  // (the program form is used). Process-wide; tests choose the program form.
  static std::string& SystemctlProgram();

  // Decides how the service is run here: systemd when "systemctl --user" answers, else the
  // program. Raises nothing: without either, no service exists.
  void Open();
  void Close();
  bool IsOpen() const { return FOpen; }
  // True when the service is run by the user's systemd instance.
  bool UsesSystemd() const { return FSystemd; }

  // systemd: the unit is known to systemd; program form: the program is found.
  bool ServiceExists(const std::string& name);
  // systemd: the unit's state; program form: running while the scheduler's bus name is
  // owned, start-pending while StartService waits for the process it started, else
  // stopped. Raises Exception "Unknown state value %s" for a state systemd reports that has
  // no counterpart, and the failure of systemctl otherwise.
  TServiceState GetServiceState(const std::string& name);
  // Starts the service, then with timeout -1 answers true at once; otherwise polls every
  // 50 ms, at most timeout x 1000 / 50 further times (0: without limit): running answers
  // true, any state but start-pending false, and so do polls used up.
  bool StartService(const std::string& name, int timeoutSeconds);

 private:
  void CheckOpen() const;
  // systemctl --user with the arguments; raises with its message when it fails.
  std::string Systemctl(const std::vector<std::string>& args) const;
  std::string SystemdProperty(const std::string& name, const std::string& property) const;
  bool KnownService(const std::string& name) const;

  QDBusConnection FBus;
  bool FOpen = false;
  bool FSystemd = false;
  std::string FSystemctl;
  qint64 FStartedPid = 0;  // the program form's process while StartService waits for it
};
