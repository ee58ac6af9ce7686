#pragma once
// The product catalogue of the scheduler programs: the application constants of the
// maker's products that a task may name by its product identifier (TTaskAction::ToolID),
// and the scheduler's own constants. Tarvosk's class (TMyAppConsts) lives with the
// migration program; the others are here. Each class has one immutable instance; any
// thread may ask them once RegisterServiceProducts has run at program start.
//
// Two export entries answer product code 40; nothing looks a product up by 40 and neither
// can be scheduled. The console command lines are kept for the products' own use: the
// scheduler runs products only through their automation libraries.
#include "MigrateAppConsts.h"

// Export products: the console command line is built as the migration programs build it.
class TBaseExportAppConsts : public TBaseAppConsts {
 public:
  std::vector<std::string> BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                 const std::string& logFile, bool openLog) const override;
  std::string BuildConsoleCommandLine(const std::string& projectFile, bool useLog, const std::string& logFile,
                                      bool openLog) const override;
  bool SupportsProjects() const override { return true; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetUniqueMutexName() const override { return GetShortProductName() + "_SingleInstance"; }
  std::string GetProductName() const override { return "Brevik"; }
};

// Selvane, the SQL Server migration product (code 2).
class TMsAppConsts : public TMigrateAppConsts {
 public:
  static const TMsAppConsts& Instance();
  std::string GetShortProductName() const override { return "Selvane"; }
  std::string GetProductTitle() const override { return "Selvane"; }
  std::string GetProductName() const override { return "Selvane"; }
  std::string GetConsoleAppFileName() const override { return "Selvane_capp"; }
  std::string GetUniqueMutexName() const override { return "Selvane_SingleInstance"; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetTargetDBMSName() const override { return "SQL Server"; }
  int GetProductCode() const override { return 2; }
};

// The task scheduler itself (code 3): names its data folder, its service and its options;
// it cannot be scheduled and has no console program.
class TSchedulerAppConsts : public TBaseAppConsts {
 public:
  static const TSchedulerAppConsts& Instance();
  std::string GetShortProductName() const override { return "Task Scheduler"; }
  std::string GetProductTitle() const override { return "Corvane Task Scheduler"; }
  std::string GetProductName() const override { return "Corvane Task Scheduler"; }
  // Raises: the scheduler has no console program.
  std::string GetConsoleAppFileName() const override;
  std::string GetUniqueMutexName() const override { return "CorvaneTaskSchedulerUniqueMutex"; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetTargetDBMSName() const override { return std::string(); }
  int GetProductCode() const override { return 3; }
  bool IsSchedulable() const override { return false; }
  bool SupportsProjects() const override { return false; }
  // Raise: the scheduler runs no saved projects of its own.
  std::vector<std::string> BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                 const std::string& logFile, bool openLog) const override;
  std::string BuildConsoleCommandLine(const std::string& projectFile, bool useLog, const std::string& logFile,
                                      bool openLog) const override;
  // The name of the service: its systemd unit is "<name>.service".
  std::string GetServiceName() const { return "CorvaneScheduler"; }
};

// Brevik, the export product (code 4).
class TUniExportAppConsts : public TBaseExportAppConsts {
 public:
  static const TUniExportAppConsts& Instance();
  std::string GetShortProductName() const override { return "Brevik"; }
  std::string GetProductTitle() const override { return "Brevik"; }
  std::string GetConsoleAppFileName() const override { return "Brevik_capp"; }
  std::string GetTargetDBMSName() const override { return std::string(); }
  int GetProductCode() const override { return 4; }
};

// The database-specific export entries; none can be scheduled.
class TMsExportAppConsts : public TBaseExportAppConsts {
 public:
  static const TMsExportAppConsts& Instance();
  std::string GetShortProductName() const override { return "Brevik for SQL Server"; }
  std::string GetProductTitle() const override { return "Brevik for SQL Server"; }
  std::string GetConsoleAppFileName() const override { return "msBrevik_capp"; }
  std::string GetTargetDBMSName() const override { return "SQL Server"; }
  int GetProductCode() const override { return 40; }
  bool IsSchedulable() const override { return false; }
};

class TOraExportAppConsts : public TBaseExportAppConsts {
 public:
  static const TOraExportAppConsts& Instance();
  std::string GetShortProductName() const override { return "Brevik for Oracle"; }
  std::string GetProductTitle() const override { return "Brevik for Oracle"; }
  std::string GetConsoleAppFileName() const override { return "oraBrevik_capp"; }
  std::string GetTargetDBMSName() const override { return "Oracle"; }
  int GetProductCode() const override { return 100; }
  bool IsSchedulable() const override { return false; }
};

class TMyExportAppConsts : public TBaseExportAppConsts {
 public:
  static const TMyExportAppConsts& Instance();
  std::string GetShortProductName() const override { return "Brevik for MySQL"; }
  std::string GetProductTitle() const override { return "Brevik for MySQL"; }
  std::string GetConsoleAppFileName() const override { return "myBrevik_capp"; }
  std::string GetTargetDBMSName() const override { return "MySQL"; }
  int GetProductCode() const override { return 40; }
  bool IsSchedulable() const override { return false; }
};

// Registers the service's seven catalogue classes with TAppEnumerator, in catalogue order
// (Tarvosk, Selvane, the scheduler, Brevik and the three export entries). Called once at
// program start; a second call adds nothing.
void RegisterServiceProducts();

// The first registered class with that product code, or none.
const TBaseAppConsts* FindProductByCode(int productCode);
// Its product title; empty when no class has the code.
std::string GetProductTitleByCode(int productCode);
