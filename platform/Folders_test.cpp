/*
 * Checks the base folder lookups and path helpers against fixed expectations. The folder tests
 * redirect HOME and the XDG variables through a guard that puts the old values back at scope end,
 * so one test's settings do not leak into the next. Tests that need real folders work below a
 * temporary one.
 */
#include "Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "TestEnv.h"

namespace {

// Sets environment variables for one test and restores them after.
class EnvGuard {
 public:
  // A null value unsets the variable. The old value is copied before the change, because the
  // pointer from getenv may not survive setenv.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    // Undone in reverse, so a name set twice ends with its oldest value.
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

}  // namespace

TEST(Folders, XdgBaseFolders) {
  struct Case {
    const char* name;
    const char* xdgValue;
    std::string expectedBelowHome;
  };
  const Case cases[] = {
      {"unset falls back below home", nullptr, "/h/.config"},
      {"absolute value is taken", "/elsewhere/cfg/", "/elsewhere/cfg"},
      {"relative value is ignored", "rel/cfg", "/h/.config"},
      {"empty value is ignored", "", "/h/.config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round, so one case's values are restored before the next begins.
    EnvGuard env;
    env.Set("HOME", "/h");
    env.Set("XDG_CONFIG_HOME", c.xdgValue);
    EXPECT_EQ(XdgConfigHome(), c.expectedBelowHome);
  }
  EnvGuard env;
  env.Set("HOME", "/h");
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(XdgDataHome(), "/h/.local/share");
  EXPECT_EQ(XdgRuntimeDir(), "");
}

TEST(Folders, DocumentsFolder) {
  const std::string home = testenv::MakeTempDir("folders");
  EnvGuard env;
  env.Set("HOME", home.c_str());
  env.Set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(UserDocumentsDir(), home) << "no Documents folder: the home folder";
  ASSERT_TRUE(ForceDirectories(home + "/Documents"));
  EXPECT_EQ(UserDocumentsDir(), home + "/Documents");
  ASSERT_TRUE(ForceDirectories(home + "/.config"));
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // lookups below read it.
  std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  // Dokumente was not created, so the configured name wins over the existing Documents folder
  // without having to exist.
  EXPECT_EQ(UserDocumentsDir(), home + "/Dokumente");
  EXPECT_EQ(UserDesktopDir(), home + "/Schreibtisch");
}

TEST(Folders, ProgramAndModuleFiles) {
  const std::string exe = ProgramFile();
  EXPECT_EQ(ExtractFileName(exe), "platform_tests");
  EXPECT_EQ(exe[0], '/');
  EXPECT_EQ(ModuleFile(), exe) << "statically linked code runs in the program";
}

TEST(Folders, PathHelpers) {
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileDir("/a/b.txt"), "/a");
  EXPECT_EQ(ExtractFileDir("/b.txt"), "/");
  EXPECT_EQ(ExtractFileDir("b.txt"), "");
  // The dot belongs to the folder a.d, not to the name b, so there is no extension.
  EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
  EXPECT_EQ(ExtractFileExt("/a/b.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("/opt/x/Tarvosk", ".txt"), "/opt/x/Tarvosk.txt");
  EXPECT_EQ(ChangeFileExt("/opt/x/a.exe", ".txt"), "/opt/x/a.txt");

  const std::string base = testenv::MakeTempDir("force");
  EXPECT_TRUE(ForceDirectories(base + "/x/y/z/", 0700));
  EXPECT_TRUE(DirectoryExists(base + "/x/y/z"));
  struct stat st {};
  // Looks at y, a parent made on the way to z, to show that the mode reaches intermediate folders
  // too.
  ASSERT_EQ(stat((base + "/x/y").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream(base + "/file") << "x";
  EXPECT_FALSE(ForceDirectories(base + "/file/sub")) << "a file in the way";
  EXPECT_TRUE(FileExists(base + "/file"));
  EXPECT_FALSE(FileExists(base + "/x"));
}
