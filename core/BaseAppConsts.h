#pragma once
// What depends on the product is asked of an application constants class instead of being
// written into the shared code: names, registry key, data folder, console program, product
// code. Each program derives a class from TBaseAppConsts, registers its one instance with
// TAppEnumerator and makes it the current one with SetAppConstsClass before anything else
// runs. Instances are immutable singletons; any thread may ask them.
#include <string>
#include <vector>

// The maker of the products.
class TCompany {
 public:
  virtual ~TCompany() = default;
  virtual std::string GetCompanyName() const = 0;  // as used in registry keys and the about box
  virtual std::string GetHomePage() const = 0;
  virtual std::string GetHelpdeskPage() const = 0;
  virtual std::string GetShortName() const = 0;  // used as a folder name
};

class TOrlanekCompany : public TCompany {
 public:
  static const TOrlanekCompany& Instance();
  std::string GetCompanyName() const override { return "Orlanek"; }
  std::string GetHomePage() const override;
  std::string GetHelpdeskPage() const override;
  std::string GetShortName() const override { return "Orlanek"; }
};

class TBaseAppConsts {
 public:
  virtual ~TBaseAppConsts() = default;

  virtual std::string GetShortProductName() const = 0;                     // part of the registry key
  virtual std::string GetProductTitle() const = 0;                         // application title, folder name
  virtual std::string GetProductName() const = 0;                          // project-file captions and filters
  virtual std::string GetProductVersion() const { return std::string(); }  // replaces the file version when set
  virtual std::string GetConsoleAppFileName() const = 0;
  virtual std::string GetUniqueMutexName() const = 0;
  virtual std::string GetHomePage() const = 0;
  virtual std::string GetSupportAddress() const = 0;
  virtual std::string GetSupportRequestPage() const;  // the maker's request page
  virtual std::string GetTargetDBMSName() const = 0;
  virtual int GetProductCode() const = 0;
  // The product may be the application of a scheduled task.
  virtual bool IsSchedulable() const { return true; }
  // The console program's arguments that run a saved project (never joined into one
  // shell string to run it).
  virtual std::vector<std::string> BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                         const std::string& logFile, bool openLog) const = 0;
  // The same command line as display text.
  virtual std::string BuildConsoleCommandLine(const std::string& projectFile, bool useLog, const std::string& logFile,
                                              bool openLog) const = 0;
  virtual bool SupportsProjects() const = 0;
  virtual const TCompany& GetCompanyClass() const { return TOrlanekCompany::Instance(); }

  // "\Software\" + company name + "\" + short product name, under HKEY_CURRENT_USER.
  std::string GetRegistryKey() const;
  // The programs' settings folder, then the company's short name, then the product title;
  // no trailing "/".
  std::string GetDataDir() const;
  // GetDataDir + "/config.xml".
  std::string GetConfigFileName() const;
};

// The program's current application constants class; null before SetAppConstsClass.
const TBaseAppConsts* GetAppConstsClass();
void SetAppConstsClass(const TBaseAppConsts* consts);
// The current class; raises Exception when none has been set.
const TBaseAppConsts& AppConsts();

// The process-wide list of the application constants classes of the products a program
// serves. Registering is done during start-up; reading afterwards from any thread.
class TAppEnumerator {
 public:
  // Appends the class (a class already listed is not added twice).
  static void RegisterAppConsts(const TBaseAppConsts* consts);
  static int Count();
  static const TBaseAppConsts* Items(int index);
};
