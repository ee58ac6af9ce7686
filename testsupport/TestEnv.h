#pragma once
// What tests need of their surroundings: the shared test data folder and the
// services started by the CTest fixtures (their settings in TV_SERVICES_DIR/<name>.env).
// A missing folder or service skips the test with a message naming it; with
// TV_REQUIRE_SHARED=1 (set by CI) it fails instead.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// Absolute path of ../shared/testdata, or empty when it is not there.
std::string SharedTestDataDir();
// Path of a file under the shared test data folder; empty when the folder is missing.
std::string SharedFile(const std::string& relative);
// True when a missing dependency must fail the test instead of skipping it.
bool RequireAll();
// Key=value settings of a started service ("mariadb", "sshd", "postgres"); nullopt when not running.
std::optional<std::map<std::string, std::string>> Service(const std::string& name);
// Source tree root and build tree root.
std::string SourceDir();
std::string BuildDir();
// A fresh empty folder under the build tree's test scratch space (build/testtmp). A GoogleTest
// program removes its folders at its end when every test passed and keeps them when one failed;
// other programs (the benchmarks) call RemoveTempDirs once they succeeded.
std::string MakeTempDir(const std::string& prefix);
// Removes every folder MakeTempDir made in this process.
void RemoveTempDirs();

struct MariaDbSettings {
  std::string Host, User, Password, Socket;
  int Port = 0;
};
std::optional<MariaDbSettings> MariaDb();

// Environment variables set for one test: Restore (or the destructor) puts the old values
// back, or unsets the names that had none, newest first.
class EnvOverride {
 public:
  EnvOverride() = default;
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;
  ~EnvOverride() { Restore(); }
  void Set(const char* name, const std::string& value);
  void Restore();

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

}  // namespace testenv

// In a TEST body: stops the test (skip or fail) when the shared data folder is missing.
#define TV_REQUIRE_SHARED_DATA()                                                                  \
  do {                                                                                            \
    if (::testenv::SharedTestDataDir().empty()) {                                                 \
      if (::testenv::RequireAll()) FAIL() << "missing folder ../shared/testdata (TV_SHARED_DIR)"; \
      GTEST_SKIP() << "missing folder ../shared/testdata (TV_SHARED_DIR): test skipped";          \
    }                                                                                             \
  } while (0)

// In a TEST body: stops the test when the named service is not running.
#define TV_REQUIRE_SERVICE(name)                                                                      \
  do {                                                                                                \
    if (!::testenv::Service(name)) {                                                                  \
      if (::testenv::RequireAll()) FAIL() << "service " name " is not running (start it with ctest)"; \
      GTEST_SKIP() << "service " name " is not running: test skipped (run through ctest)";            \
    }                                                                                                 \
  } while (0)
