/*
 * Checks the lookups against a temporary home folder, so that expected paths can be built from its
 * name. The fixture sets the environment before each test and restores it afterwards; the
 * file-name test needs no environment and runs without it. Several tests write registry values or
 * files first and then read them back through the routines under test, so the order of their steps
 * matters.
 */
#include "SystemFunx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "Folders.h"
#include "TestEnv.h"

namespace {

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and ODBCSYSINI pointed at a fresh folder.
class SystemFunxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the values set below are built from this path.
    Home = testenv::MakeTempDir("systemfunx");
    Env.Set("HOME", Home);
    Env.Set("XDG_CONFIG_HOME", Home + "/cfg");
    Env.Set("XDG_DATA_HOME", Home + "/data");
    Env.Set("ODBCSYSINI", Home + "/odbc");
  }
  void TearDown() override { Env.Restore(); }
  std::string Home;
  testenv::EnvOverride Env;
};

}  // namespace

TEST(SystemFunx, BuildFileName) {
  struct Case {
    const char *folder, *name, *ext, *expected;
  };
  // Covers a folder with and without its slash, the root alone, and an empty folder, which must
  // not make the name absolute.
  const Case cases[] = {
      {"/dir", "config", ".xml", "/dir/config.xml"},
      {"/dir/", "a", "", "/dir/a"},
      {"", "a", ".b", "a.b"},
      {"", "a", "", "a"},
      {"/", "etc", "", "/etc"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildFileName(c.folder, c.name, c.ext), c.expected) << c.folder << c.name;
}

TEST_F(SystemFunxTest, ReadRegistryValueByType) {
  {
    // The block closes this writer before ReadRegistryValue opens the key with a TRegistry of its
    // own.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
    reg.WriteString("S", "text");
    reg.WriteExpandString("E", "%PATH%");
    reg.WriteInteger("N", 42);
    reg.WriteBinaryData("B", {1, 0, 2});
    reg.WriteMultiString("M", {"a", "b"});
    reg.WriteInt64("Q", 1);
  }
  struct Case {
    const char* name;
    bool found;
    Variant expected;
  };
  // "M" and "Q" exist, but their types are not supported, so they must look just like the absent
  // name.
  const Case cases[] = {
      {"S", true, Variant("text")}, {"E", true, Variant("%PATH%")},
      {"N", true, Variant(42)},     {"B", true, Variant::FromBytes({1, 0, 2})},
      {"M", false, Variant()},      {"Q", false, Variant()},
      {"Absent", false, Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts filled, so the failing cases also prove that the value is cleared.
    Variant v("stale");
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, "\\Software\\Test", c.name, v), c.found);
    EXPECT_EQ(v, c.expected);
  }
  Variant v;
  EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, "\\Software\\Missing", "S", v));
  // The key was written under the other root and must not show up here.
  EXPECT_FALSE(ReadRegistryValue(HKEY_LOCAL_MACHINE, "\\Software\\Test", "S", v));
}

TEST_F(SystemFunxTest, Folders) {
  const std::string app = GetApplicationDir();
  EXPECT_EQ(app.back(), '/');
  // Expects the test program, named core_tests, to lie in the folder found.
  EXPECT_TRUE(FileExists(app + "core_tests"));

  EXPECT_EQ(GetCommonAppDataDir(), Home + "/cfg");
  EXPECT_TRUE(DirectoryExists(Home + "/cfg")) << "created when missing";
  struct stat st {};
  ASSERT_EQ(stat((Home + "/cfg").c_str(), &st), 0);
  // The mask 077 keeps the group and other bits; a mode of 0700 leaves 0.
  EXPECT_EQ(st.st_mode & 077, 0u) << "owner-only";
  EXPECT_EQ(GetSpecialFolder(specialfolder::LocalAppData), Home + "/data");
  EXPECT_EQ(GetSpecialFolder(0x7777), "");
  EXPECT_EQ(GetMyDocumentsDir(), Home);
  EXPECT_EQ(GetQuickLaunchDir(), Home + "/data/applications");
  EXPECT_EQ(GetWindowsVersion(), 0);
}

TEST_F(SystemFunxTest, FileDsnFolder) {
  EXPECT_EQ(GetCommonFilesDir(), "");
  EXPECT_EQ(GetFileDSNDir(), "/etc/ODBCDataSources") << "unixODBC's default";
  ASSERT_TRUE(ForceDirectories(Home + "/odbc"));
  // The wrong path comes first and under another section, so a reader that ignored sections would
  // return it.
  std::ofstream(Home + "/odbc/odbcinst.ini")
      << "[SQLite3]\nFileDSNPath=/wrong\n[ODBC]\nTrace = No\nFileDSNPath = /srv/dsn\n";
  EXPECT_EQ(GetFileDSNDir(), "/srv/dsn");
  {
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion", true));
    reg.WriteString("CommonFilesDir", "/opt/common");
  }
  EXPECT_EQ(GetCommonFilesDir(), "/opt/common");
  // The registry value now wins, although odbcinst.ini still names /srv/dsn.
  EXPECT_EQ(GetFileDSNDir(), "/opt/common/ODBC/Data Sources");
}
