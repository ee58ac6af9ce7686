/*
 * Runs the options class against a scratch home folder and checks the files, modes and registry
 * values it leaves behind. The fixture redirects the environment and sets the product constants
 * before any options object exists, because the constructor already derives and creates folders
 * from them. Most tests save with one object and load with another, so that the values have to
 * pass through the files. The program folder is a scratch folder as well, which lets a test place
 * a config file there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "Folders.h"
#include "MigrateOptions.h"
#include "MyAppConsts.h"
#include "Registry.h"
#include "TestEnv.h"
#include "VersionInfo.h"
#include "XMLWriter.h"

namespace {

// Opened in binary mode so that the "\r\n" line ends can be checked as written; a file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps just the permission bits. A missing file gives 0, which fails the comparison with 0600 or
// 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The options with the "program folder" moved to a scratch folder.
class TestOptions : public TMigrateOptions {
 public:
  explicit TestOptions(std::string programDir) : FProgramDir(std::move(programDir)) {}

 protected:
  // Reached through ConfigFileName once the object is complete. A call from a base constructor
  // would not get here, and FProgramDir would not exist yet.
  std::string ProgramConfigDir() const override { return FProgramDir; }

 private:
  std::string FProgramDir;
};

// A scratch home (HOME, XDG_CONFIG_HOME) with Tarvosk as the current product.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Home = testenv::MakeTempDir("options");
    ProgramDir = Home + "/opt";
    ASSERT_TRUE(ForceDirectories(ProgramDir));
    Env.Set("HOME", Home);
    Env.Set("XDG_CONFIG_HOME", Home + "/cfg");
    OldConsts = GetAppConstsClass();
    SetAppConstsClass(&TMyAppConsts::Instance());
    DataFile = Home + "/cfg/Orlanek/Tarvosk/config.xml";
  }
  // The constants, the version strings and the environment belong to the whole process, so they
  // are put back for the tests that follow.
  void TearDown() override {
    SetAppConstsClass(OldConsts);
    SetVersionResource({});
    Env.Restore();
  }
  static std::string RegistryAppId() {
    TRegistry reg;
    // A distinct text for a missing key, since an empty string can also be a stored value.
    if (!reg.OpenKeyReadOnly("\\Software\\Orlanek\\Tarvosk")) return "<no key>";
    return reg.ReadString("APPID");
  }

  std::string Home, ProgramDir, DataFile;
  const TBaseAppConsts* OldConsts = nullptr;
  testenv::EnvOverride Env;
};

}  // namespace

TEST_F(OptionsTest, FreshInstallationKeepsDefaultsAndFirstSaveCreatesThePrivateFile) {
  TestOptions o(ProgramDir);
  EXPECT_EQ(o.WorkDirectory, Home + "/Tarvosk/") << "no Documents folder: the home folder stands in";
  EXPECT_EQ(o.ProjectDirectory, Home + "/Tarvosk/Projects/");
  EXPECT_EQ(o.LogDirectory, Home + "/Tarvosk/Logs/");
  EXPECT_EQ(o.ScriptDirectory, Home + "/Tarvosk/");
  EXPECT_EQ(o.AutoLogDir, Home + "/Tarvosk/Logs/");
  EXPECT_TRUE(DirectoryExists(o.ProjectDirectory));
  EXPECT_TRUE(DirectoryExists(o.AutoLogDir));
  EXPECT_EQ(o.ProjectCounter, 1);
  EXPECT_TRUE(o.ConfirmExit && o.LoadProjectMessage && o.AskSaveProject && o.AskLoadProject);
  EXPECT_TRUE(o.SQLLogFailedOnly && o.EnableAutoLogSaving);
  EXPECT_FALSE(o.EnableSQLLog);

  // There is no file yet, so Load reports false and the defaults stay, but the path that Save will
  // use is already settled.
  EXPECT_FALSE(o.Load());
  EXPECT_EQ(o.ConfigFileName(), DataFile);
  o.AppId = "id-1";
  o.Login = "admin";
  o.Save();
  ASSERT_TRUE(FileExists(DataFile));
  EXPECT_EQ(ModeOf(DataFile), 0600u);
  EXPECT_EQ(ModeOf(ExtractFileDir(DataFile)), 0700u);
  EXPECT_EQ(RegistryAppId(), "id-1");
  EXPECT_EQ(ModeOf(TRegistry::StoreFile(HKEY_CURRENT_USER)), 0600u);
}

TEST_F(OptionsTest, DocumentFollowsThePropertyOrder) {
  TestOptions o(ProgramDir);
  o.RecentProjects().Add("/p/one.xml");
  o.Save();
  const std::string text = ReadFile(DataFile);
  ASSERT_EQ(text.rfind("<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <RegKey></RegKey>\r\n", 0), 0u)
      << text;
  const char* order[] = {"RegKey",
                         "AppId",
                         "RecentProjects",
                         "WorkDirectory",
                         "ProjectDirectory",
                         "LogDirectory",
                         "ProjectCounter",
                         "ConfirmExit",
                         "LoadProjectMessage",
                         "AskSaveProject",
                         "AskLoadProject",
                         "ConnectionStringMRUList",
                         "AccessFileMRUList",
                         "FileDSNMRUList",
                         "HostMRUList",
                         "Host",
                         "Port",
                         "Login",
                         "ScriptDirectory",
                         "EnableSQLLog",
                         "SQLLogFailedOnly",
                         "SQLLogFileName",
                         "EnableAutoLogSaving",
                         "AutoLogDir",
                         "AppVersion"};
  size_t pos = 0;
  for (const char* name : order) {
    // The line break and the two blanks limit the match to direct children of Root, and the ">"
    // keeps "Host" from matching "HostMRUList". Searching on from the previous hit is what turns
    // this into a check of the order.
    const size_t at = text.find(std::string("\r\n  <") + name + ">", pos);
    ASSERT_NE(at, std::string::npos) << name << " missing or out of order";
    pos = at;
  }
  EXPECT_NE(text.find("<RecentProjects>\r\n    <item0>/p/one.xml</item0>\r\n  </RecentProjects>"), std::string::npos);
  EXPECT_NE(text.find("<ConfirmExit>True</ConfirmExit>"), std::string::npos);
  EXPECT_EQ(text.find("Password"), std::string::npos);
}

TEST_F(OptionsTest, ValuesSurviveSaveAndLoad) {
  {
    // The inner block ends this object before the second one is made, so the values below can only
    // come from storage.
    TestOptions o(ProgramDir);
    // Markup characters have to be escaped and read back unchanged, and the empty entry after it
    // must keep its place in the list.
    o.RecentProjects().Add("/p/a & <b>.xml");
    o.RecentProjects().Add("");
    o.HostMRUList().Add("db1");
    o.ConnectionStringMRUList().Add("Provider=MSDASQL;DSN=x");
    o.ProjectCounter = 17;
    o.ConfirmExit = false;
    o.Host = "db1";
    o.Port = "3307";
    o.EnableSQLLog = true;
    o.SQLLogFileName = "/tmp/sql.log";
    o.Save();
  }
  TestOptions o(ProgramDir);
  EXPECT_TRUE(o.Load());
  EXPECT_EQ(o.RecentProjects().ToVector(), (std::vector<std::string>{"/p/a & <b>.xml", ""}));
  EXPECT_EQ(o.HostMRUList().ToVector(), std::vector<std::string>{"db1"});
  EXPECT_EQ(o.ConnectionStringMRUList()[0], "Provider=MSDASQL;DSN=x");
  EXPECT_EQ(o.ProjectCounter, 17);
  EXPECT_FALSE(o.ConfirmExit);
  EXPECT_EQ(o.Port, "3307");
  EXPECT_TRUE(o.EnableSQLLog);
  EXPECT_EQ(o.SQLLogFileName, "/tmp/sql.log");

  TStringList given{"x", "y"};
  o.SetRecentProjects(given);
  given.Add("z");
  EXPECT_EQ(o.RecentProjects().Count(), 2) << "the setter copies the list";
}

// The local file holds a single property, so 5 can come from nowhere else. Saving then has to go
// to that same file and leave the one in the data folder alone.
TEST_F(OptionsTest, ProgramFolderFileWinsWhileItExists) {
  TestOptions first(ProgramDir);
  first.Save();  // creates the data folder's file
  const std::string local = ProgramDir + "/config.xml";
  std::ofstream(local)
      << "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <ProjectCounter>5</ProjectCounter>\r\n</Root>\r\n";
  TestOptions o(ProgramDir);
  EXPECT_EQ(o.ConfigFileName(), local);
  EXPECT_TRUE(o.Load());
  EXPECT_EQ(o.ProjectCounter, 5);
  o.ProjectCounter = 6;
  o.Save();
  EXPECT_NE(ReadFile(local).find("<ProjectCounter>6</ProjectCounter>"), std::string::npos);
  EXPECT_EQ(ReadFile(DataFile).find("<ProjectCounter>6</ProjectCounter>"), std::string::npos);

  // The same object goes on: the path is looked up at each save, so 7 lands in the data folder and
  // the local file is not created again.
  unlink(local.c_str());
  o.ProjectCounter = 7;
  o.Save();
  EXPECT_FALSE(FileExists(local));
  EXPECT_NE(ReadFile(DataFile).find("<ProjectCounter>7</ProjectCounter>"), std::string::npos);
}

TEST_F(OptionsTest, AppIdComesFromTheRegistryWhenTheFileHasNone) {
  {
    TestOptions o(ProgramDir);
    // Has to precede the registry write below, because Save also writes its empty AppId to "APPID"
    // and would overwrite the value.
    o.Save();  // AppId empty
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Tarvosk", true));
    reg.WriteString("APPID", "from-registry");
  }
  TestOptions o(ProgramDir);
  EXPECT_TRUE(o.Load());
  EXPECT_EQ(o.AppId, "from-registry");
  // Saving carries the adopted id into the file, where the next Load finds it first.
  o.Save();
  EXPECT_NE(ReadFile(DataFile).find("<AppId>from-registry</AppId>"), std::string::npos);
  EXPECT_EQ(RegistryAppId(), "from-registry");

  // A value in the file is kept over the registry's.
  TestOptions p(ProgramDir);
  // Save puts "own" in both places; the registry is then changed to "other", so the two sources
  // disagree and the result shows which one counts.
  p.AppId = "own";
  p.Save();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Tarvosk", false));
  reg.WriteString("APPID", "other");
  TestOptions q(ProgramDir);
  q.Load();
  EXPECT_EQ(q.AppId, "own");
}

TEST_F(OptionsTest, MalformedFileRaisesAndKeepsValues) {
  // No Save has run, so the data folder has to be made by hand.
  ASSERT_TRUE(ForceDirectories(ExtractFileDir(DataFile)));
  // The loose text "x" ahead of the child element makes the reader raise before the 9 is taken
  // over, so ProjectCounter keeps its default 1.
  std::ofstream(DataFile) << "<Root>x<ProjectCounter>9</ProjectCounter></Root>";
  TestOptions o(ProgramDir);
  EXPECT_THROW(o.Load(), EXMLReaderException);
  EXPECT_EQ(o.ProjectCounter, 1);
}

// Save sets AppVersion itself, so whatever the field held before is lost: "stale" becomes an empty
// string while there is no version resource.
TEST_F(OptionsTest, AppVersionIsTheFileVersion) {
  TestOptions o(ProgramDir);
  o.AppVersion = "stale";
  o.Save();
  EXPECT_EQ(o.AppVersion, "") << "no version resource";
  SetVersionResource({{"FileVersion", "1.2.3.4"}, {"ProductName", "Tarvosk"}});
  o.Save();
  EXPECT_EQ(o.AppVersion, "1.2.3.4");
  EXPECT_NE(ReadFile(DataFile).find("<AppVersion>1.2.3.4</AppVersion>"), std::string::npos);
  EXPECT_EQ(GetVersionString("ProductName"), "Tarvosk");
  EXPECT_EQ(GetVersionString("Missing"), "");
}

// The exception comes from the constructor, which needs the constants for its folder names, so no
// object comes into being. TearDown sets the former constants again.
TEST_F(OptionsTest, NoProductNoOptions) {
  SetAppConstsClass(nullptr);
  EXPECT_THROW(TestOptions o(ProgramDir), Exception);
}
