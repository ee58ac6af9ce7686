/*
 * Finds the folders and service settings that tests depend on, and tracks the scratch folders they
 * create. Paths come from environment variables first, with a compiled-in default or a place
 * relative to the source or build tree as fallback. MakeTempDir records its folders in a
 * mutex-guarded list that RemoveTempDirs empties. Its first call also registers a GoogleTest
 * listener, which decides at the end of the program whether they go.
 */
#include "TestEnv.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

namespace fs = std::filesystem;

namespace testenv {

// An unset variable and one set to nothing both give an empty string, so callers use their
// fallback in either case.
static std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string SourceDir() {
  std::string s = Env("TV_SOURCE_DIR");
  return s.empty() ? std::string(TV_SOURCE_DIR_DEFAULT) : s;
}

std::string BuildDir() {
  std::string s = Env("TV_BUILD_DIR");
  return s.empty() ? std::string(TV_BUILD_DIR_DEFAULT) : s;
}

std::string SharedTestDataDir() {
  std::string shared = Env("TV_SHARED_DIR");
  if (shared.empty()) shared = SourceDir() + "/../shared";
  fs::path p = fs::path(shared) / "testdata";
  std::error_code ec;
  if (!fs::is_directory(p, ec)) return std::string();
  return fs::canonical(p, ec).string();
}

std::string SharedFile(const std::string& relative) {
  const std::string dir = SharedTestDataDir();
  return dir.empty() ? std::string() : dir + "/" + relative;
}

bool RequireAll() {
  const std::string v = Env("TV_REQUIRE_SHARED");
  // Unset, empty and "0" mean no; other text, even "no", means yes.
  return !v.empty() && v != "0";
}

std::optional<std::map<std::string, std::string>> Service(const std::string& name) {
  std::string dir = Env("TV_SERVICES_DIR");
  if (dir.empty()) dir = BuildDir() + "/testservices";
  std::ifstream f(dir + "/" + name + "/" + name + ".env");
  if (!f) return std::nullopt;
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(f, line)) {
    const auto eq = line.find('=');
    // Splits at the first '=', so "A=b=c" stores "b=c" under A. Lines without one are skipped, and
    // a repeated key keeps its last value.
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

std::optional<MariaDbSettings> MariaDb() {
  auto s = Service("mariadb");
  if (!s) return std::nullopt;
  MariaDbSettings m;
  // A key missing from the file gives an empty string, and port 0.
  m.Host = (*s)["TV_MARIADB_HOST"];
  m.Port = std::atoi((*s)["TV_MARIADB_PORT"].c_str());
  m.User = (*s)["TV_MARIADB_USER"];
  m.Password = (*s)["TV_MARIADB_PASSWORD"];
  m.Socket = (*s)["TV_MARIADB_SOCKET"];
  return m;
}

namespace {

// The folders MakeTempDir made in this process.
std::mutex gTempMutex;
std::vector<fs::path> gTempDirs;

// Removes the process's test folders when every test of the program passed and keeps them,
// naming the first, when one failed (a crashed program never gets here and keeps them too).
class TTempDirCleaner : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (unit.Passed()) {
      RemoveTempDirs();
      return;
    }
    // Locked only after the passed branch, because RemoveTempDirs takes the same non-recursive
    // mutex.
    std::lock_guard<std::mutex> lock(gTempMutex);
    if (!gTempDirs.empty())
      std::cerr << "test folders kept for the failed tests: " << gTempDirs.front().string() << " and "
                << gTempDirs.size() - 1 << " more\n";
  }
};

}  // namespace

std::string MakeTempDir(const std::string& prefix) {
  static std::atomic<int> counter{0};
  static std::once_flag listening;
  std::call_once(listening, [] { ::testing::UnitTest::GetInstance()->listeners().Append(new TTempDirCleaner); });
  fs::path base = fs::path(BuildDir()) / "testtmp";
  fs::create_directories(base);
  for (;;) {
    fs::path p = base / (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // An existing folder, perhaps left by an earlier process with the same id, gives false without
    // an error, and the loop tries the next number.
    if (fs::create_directory(p, ec)) {
      std::lock_guard<std::mutex> lock(gTempMutex);
      gTempDirs.push_back(p);
      return p.string();
    }
    if (ec) throw std::runtime_error("cannot create temp folder " + p.string() + ": " + ec.message());
  }
}

void RemoveTempDirs() {
  std::lock_guard<std::mutex> lock(gTempMutex);
  for (const fs::path& p : gTempDirs) {
    std::error_code ec;
    fs::remove_all(p, ec);
    if (ec) std::cerr << "cannot remove test folder " << p.string() << ": " << ec.message() << "\n";
  }
  gTempDirs.clear();
}

void EnvOverride::Set(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  // The old value is copied before setenv, which may invalidate the pointer. Setting an unset name
  // to "1" and then "2" saves nothing and then "1"; Restore goes backwards, so the name ends up
  // unset again.
  FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

void EnvOverride::Restore() {
  for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
  FSaved.clear();
}

}  // namespace testenv
