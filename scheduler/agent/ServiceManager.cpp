/*
 * Finds out once, in Open, whether systemd or a plain program runs the scheduler, and answers
 * later calls by that choice. The systemd way turns the output of systemctl into states; the other
 * way judges by the bus name and by the process it started. Open has to come before the existence,
 * state and start calls, which raise otherwise. Starting polls the same state query that callers
 * use.
 */
#include "ServiceManager.h"

#include <QThread>

#include "BusPeer.h"
#include "Process.h"
#include "SchedulerAppConsts.h"
#include "SchedulerDBusNames.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {
// The program that is the scheduler's service where systemd does not run it.
const char* const kServiceProgram = "CvService";
const char* const kServiceWhat = "The Corvane Task Scheduler service";
}  // namespace

TServiceState ServiceStateFromSystemd(const std::string& state) {
  if (state == "active" || state == "reloading") return TServiceState::ssRunning;
  if (state == "activating") return TServiceState::ssStartPending;
  if (state == "deactivating") return TServiceState::ssStopPending;
  if (state == "inactive" || state == "failed") return TServiceState::ssStopped;
  throw Exception(NamedTextFmt("sUnknownServiceState", "Unknown state value %s", state));
}

TServiceManager::TServiceManager(const QDBusConnection& bus) : FBus(bus) {}

// Returns a reference to the one shared string, so assigning to it changes the choice for managers
// opened afterwards.
std::string& TServiceManager::SystemctlProgram() {
  static std::string program = "systemctl";
  return program;
}

void TServiceManager::Open() {
  FSystemd = false;
  FSystemctl.clear();
  if (!SystemctlProgram().empty()) {
    const std::string systemctl = FindProgram(SystemctlProgram());
    if (!systemctl.empty()) {
      TProcessOptions o;
      try {
        // Finding systemctl is not enough: the user's instance may not be running. Only exit code
        // 0 selects systemd; a failure to launch counts as no.
        FSystemd = RunProcess(systemctl, {"--user", "show-environment"}, o).ExitCode == 0;
      } catch (const EOSError&) {
        FSystemd = false;
      }
      if (FSystemd) FSystemctl = systemctl;
    }
  }
  FOpen = true;
}

void TServiceManager::Close() {
  FOpen = false;
}

void TServiceManager::CheckOpen() const {
  if (!FOpen) throw Exception("The service manager is not open.");
}

bool TServiceManager::KnownService(const std::string& name) const {
  return name == TSchedulerAppConsts::Instance().GetServiceName();
}

std::string TServiceManager::Systemctl(const std::vector<std::string>& args) const {
  std::vector<std::string> all{"--user"};
  all.insert(all.end(), args.begin(), args.end());
  TProcessOptions o;
  const TProcessResult r = RunProcess(FSystemctl, all, o);
  // The error output is preferred for the message, with normal output as the fallback when it is
  // empty.
  if (r.ExitCode != 0)
    throw Exception(FormatCommandLine("systemctl", all) + " failed: " + Trim(r.Errors.empty() ? r.Output : r.Errors));
  return r.Output;
}

std::string TServiceManager::SystemdProperty(const std::string& name, const std::string& property) const {
  return Trim(Systemctl({"show", "--property=" + property, "--value", name + ".service"}));
}

bool TServiceManager::ServiceExists(const std::string& name) {
  CheckOpen();
  if (FSystemd) return SystemdProperty(name, "LoadState") == "loaded";
  return KnownService(name) && !FindCompanionProgram(kServiceProgram).empty();
}

TServiceState TServiceManager::GetServiceState(const std::string& name) {
  CheckOpen();
  if (FSystemd) return ServiceStateFromSystemd(SystemdProperty(name, "ActiveState"));
  if (!KnownService(name)) throw Exception("The service " + name + " does not exist.");
  // The bus name is tested before the process, because a process that is alive may not own the
  // name yet and is then still starting.
  if (BusNameOwned(FBus, cvservice::kServiceName)) return TServiceState::ssRunning;
  return ProcessAlive(FStartedPid) ? TServiceState::ssStartPending : TServiceState::ssStopped;
}

bool TServiceManager::StartService(const std::string& name, int timeoutSeconds) {
  CheckOpen();
  if (FSystemd) {
    Systemctl({"start", "--no-block", name + ".service"});
  } else {
    if (!KnownService(name)) throw Exception("The service " + name + " does not exist.");
    const std::string program = FindCompanionProgram(kServiceProgram);
    if (program.empty())
      throw Exception(std::string(kServiceWhat) + " cannot be started: the program " + kServiceProgram +
                      " is neither beside the agent nor on the PATH.");
    FStartedPid = StartCompanionProgram(program, {}, kServiceWhat);
  }
  // The program's process counts as starting only while this start waits for it.
  struct TForget {
    // Clears the pid on every way out, exceptions and the immediate return for -1 included, so a
    // later state query cannot report start-pending from an old pid.
    qint64& Pid;
    ~TForget() { Pid = 0; }
  } forget{FStartedPid};
  if (timeoutSeconds == -1) return true;
  // A timeout of 2 gives 2 * 1000 / 50 = 40 polls after the first. Zero becomes -1, which is never
  // counted down, so there is no limit. The cast comes before the multiplication to avoid int
  // overflow.
  long long polls = timeoutSeconds == 0 ? -1 : (long long)timeoutSeconds * 1000 / 50;
  for (;;) {
    const TServiceState state = GetServiceState(name);
    if (state == TServiceState::ssRunning) return true;
    if (state != TServiceState::ssStartPending) return false;
    if (polls == 0) return false;
    if (polls > 0) --polls;
    QThread::msleep(50);
  }
}
