#pragma once
// The product entries the agent knows: the scheduler's catalogue (the scheduler, Brevik,
// Tarvosk, Selvane and the export entries), the agent's own entry (code 305) and another
// firm's migration product (code 1000, Zidoradoza of Hestrand), which tasks may name but
// the editor never offers and the scheduler cannot run. Immutable singletons; any thread.
#include "MigrateAppConsts.h"

class TSchedulerAgentAppConsts : public TBaseAppConsts {
 public:
  static const TSchedulerAgentAppConsts& Instance();
  std::string GetShortProductName() const override { return "Task Scheduler"; }
  std::string GetProductTitle() const override { return "Corvane Task Scheduler Agent"; }
  std::string GetProductName() const override { return "Corvane Task Scheduler Agent"; }
  // Raises: the agent has no console program.
  std::string GetConsoleAppFileName() const override;
  std::string GetUniqueMutexName() const override { return "CorvaneTaskSchedulerAqentUniqueMutex"; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetTargetDBMSName() const override { return std::string(); }
  int GetProductCode() const override { return 305; }
  bool IsSchedulable() const override { return false; }
  bool SupportsProjects() const override { return false; }
  // Raise: the agent runs no saved projects.
  std::vector<std::string> BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                 const std::string& logFile, bool openLog) const override;
  std::string BuildConsoleCommandLine(const std::string& projectFile, bool useLog, const std::string& logFile,
                                      bool openLog) const override;
};

// The other firm: "Hestrand" as its name in registry keys and as its folder name.
class TQorCompany : public TCompany {
 public:
  static const TQorCompany& Instance();
  std::string GetCompanyName() const override { return "Hestrand"; }
  std::string GetHomePage() const override;
  std::string GetHelpdeskPage() const override;
  std::string GetShortName() const override { return "Hestrand"; }
};

class TQorAppConsts : public TMigrateAppConsts {
 public:
  static const TQorAppConsts& Instance();
  std::string GetShortProductName() const override { return "Zidoradoza"; }
  std::string GetProductTitle() const override { return "Zidoradoza"; }
  std::string GetProductName() const override { return "Zidoradoza"; }
  std::string GetConsoleAppFileName() const override { return "Zidoradoza_capp"; }
  std::string GetUniqueMutexName() const override { return "Zidoradoza_SingleInstance"; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetTargetDBMSName() const override { return "SQL Server"; }
  int GetProductCode() const override { return 1000; }
  const TCompany& GetCompanyClass() const override { return TQorCompany::Instance(); }
};

// The agent's entries in the agent's order: the scheduler, Brevik, Tarvosk, Selvane, the
// agent, the export entries (40, 100, 40), Zidoradoza.
const std::vector<const TBaseAppConsts*>& AgentProducts();
// Registers the agent's entries with TAppEnumerator (a program that links Tarvosk's
// constants has that one registered first). Called once at start; a second call adds
// nothing.
void RegisterAgentProducts();
