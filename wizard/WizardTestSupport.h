#pragma once
// What the wizard's tests share (test files only): a scratch home folder per test, so
// that options, the registry store and the debug log never touch the user's, the product
// constants and the global engine the forms need, and small file helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BaseAppConsts.h"
#include "GuiTestSupport.h"
#include "LogFunx.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "TestEnv.h"

namespace wizardtest {

class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = testenv::MakeTempDir("wizard-home");
    Env.Set("HOME", Home);
    Env.Set("XDG_CONFIG_HOME", Home + "/config");
    Env.Set("XDG_DATA_HOME", Home + "/data");
    Env.Set("XDG_DOCUMENTS_DIR", Home + "/Documents");
    TLog::SetFileName(Home + "/debug-log.txt");
    SetAppConstsClass(&TMyAppConsts::Instance());
    InitMyEngine();
  }
  void TearDown() override { TLog::Close(); }

  std::string Home;
  testenv::EnvOverride Env;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace wizardtest
