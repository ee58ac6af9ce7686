#include "VersionInfo.h"

#include <mutex>

namespace {
struct VersionState {
  std::mutex Lock;
  std::map<std::string, std::string> Declared;
  std::map<std::string, std::string> Loaded;
  bool IsLoaded = false;
};
VersionState& State() {
  static VersionState s;
  return s;
}
}  // namespace

void SetVersionResource(const std::map<std::string, std::string>& strings) {
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Declared = strings;
  s.IsLoaded = false;
}

void LoadVersionInfo() {
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.IsLoaded) return;
  s.Loaded = s.Declared;
  s.IsLoaded = true;
}

void FreeVersionInfo() {
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Loaded.clear();
  s.IsLoaded = false;
}

std::string GetVersionString(const std::string& name) {
  LoadVersionInfo();
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  auto it = s.Loaded.find(name);
  return it == s.Loaded.end() ? std::string() : it->second;
}

std::string GetFileVersion() {
  return GetVersionString("FileVersion");
}
