#pragma once
// The ODBC installer helpers of the connection page: the data source administrator and
// the new-data-source dialog of the driver manager's installer library (libodbcinst),
// which is loaded only while a call runs and counted, so that nested calls share one load.
// Callable from the user interface thread.
#include <string>

#include "Exception.h"

// The installer library or one of its functions could not be loaded.
class TODBCException : public Exception {
 public:
  using Exception::Exception;
};

// Shows the data source administrator; true when the installer reports success.
bool ManageDataSources(void* parentWindow);
// Starts the new-data-source dialog for the driver (the driver choice when driverName is empty).
bool CreateDataSource(void* parentWindow, const std::string& driverName);

namespace odbcfunc {
// The installer library's file name; tests point it elsewhere.
void SetInstallerLibraryName(const std::string& name);
const std::string& InstallerLibraryName();
// Use count of the loaded installer library (0 when not loaded).
int InstallerUseCount();

// Holds the installer library for its lifetime: loads it on the first hold, frees it after the last.
class TInstallerLibrary {
 public:
  TInstallerLibrary();
  ~TInstallerLibrary();
  TInstallerLibrary(const TInstallerLibrary&) = delete;
  TInstallerLibrary& operator=(const TInstallerLibrary&) = delete;
  // Raises TODBCException "Can't load function %s" when it is missing.
  void* Function(const char* name) const;
};
}  // namespace odbcfunc
