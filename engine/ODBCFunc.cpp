/*
 * Runs dialogs of the ODBC installer library, which is opened with dlopen on demand. Each call
 * keeps a TInstallerLibrary on its stack, looks its function up by name and calls it before the
 * destructor gives the library back. The lock covers loading, lookup and release but not the
 * dialog itself, so an open dialog doesn't block other holders.
 */
#include "ODBCFunc.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "TextUtils.h"

namespace odbcfunc {
namespace {
std::mutex gLock;
std::string gLibraryName = "libodbcinst.so.2";
void* gHandle = nullptr;
int gUseCount = 0;
}  // namespace

void SetInstallerLibraryName(const std::string& name) {
  std::lock_guard<std::mutex> lock(gLock);
  // A library already loaded stays in use; the new name counts from the next load.
  gLibraryName = name;
}

const std::string& InstallerLibraryName() {
  return gLibraryName;
}

int InstallerUseCount() {
  std::lock_guard<std::mutex> lock(gLock);
  return gUseCount;
}

TInstallerLibrary::TInstallerLibrary() {
  std::lock_guard<std::mutex> lock(gLock);
  if (!gHandle) {
    gHandle = dlopen(gLibraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Thrown before the count is raised, so a failed load leaves nothing to release.
    if (!gHandle) throw TODBCException("Can't load library '" + gLibraryName + "'");
  }
  ++gUseCount;
}

TInstallerLibrary::~TInstallerLibrary() {
  std::lock_guard<std::mutex> lock(gLock);
  if (--gUseCount <= 0) {
    if (gHandle) dlclose(gHandle);
    gHandle = nullptr;
    gUseCount = 0;
  }
}

void* TInstallerLibrary::Function(const char* name) const {
  std::lock_guard<std::mutex> lock(gLock);
  void* f = gHandle ? dlsym(gHandle, name) : nullptr;
  if (!f) throw TODBCException(Format("Can't load function %s", name));
  return f;
}

}  // namespace odbcfunc

bool ManageDataSources(void* parentWindow) {
  odbcfunc::TInstallerLibrary lib;
  using Fn = int (*)(void*);
  auto fn = reinterpret_cast<Fn>(lib.Function("SQLManageDataSources"));
  return fn(parentWindow) != 0;
}

bool CreateDataSource(void* parentWindow, const std::string& driverName) {
  odbcfunc::TInstallerLibrary lib;
  using Fn = int (*)(void*, const char*);
  auto fn = reinterpret_cast<Fn>(lib.Function("SQLCreateDataSource"));
  std::vector<char> driver(driverName.begin(), driverName.end());
  // An empty driver name is passed as an empty string, not as a null pointer.
  driver.push_back('\0');
  return fn(parentWindow, driver.data()) != 0;
}
