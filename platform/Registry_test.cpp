#include "Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Folders.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test and restores them after.
class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = testenv::MakeTempDir("registry");
    Save("HOME");
    Save("XDG_CONFIG_HOME");
    setenv("HOME", Dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Dir + "/config").c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : Saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Save(const char* name) {
    const char* v = std::getenv(name);
    Saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

using RegistryTest = ScratchHome;

}  // namespace

TEST_F(RegistryTest, TypedValuesSurviveTheFile) {
  struct Case {
    const char* name;
    TRegValue value;
  };
  const Case cases[] = {
      {"plain string", TRegValue::String("Tarvosk")},
      {"empty string", TRegValue::String("")},
      {"quotes, backslashes, line breaks, controls", TRegValue::String("a\"b\\c\r\nd\te\x01\x7f")},
      {"utf-8 text", TRegValue::String("Größe Ω 名前")},
      {"expandable string", TRegValue::String("%HOME%/x", true)},
      {"negative dword", TRegValue::Integer(-5)},
      {"largest dword", TRegValue::Integer(INT32_MAX)},
      {"qword", TRegValue::Int64(-1234567890123LL)},
      {"binary with zero bytes", TRegValue::Binary({0, 1, 0xff, 0x22, 0x5c})},
      {"empty binary", TRegValue::Binary({})},
      {"multi-string", TRegValue::MultiString({"one", "", "thr\"ee"})},
      {"empty multi-string", TRegValue::MultiString({})},
  };
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Tarvosk", true));
    for (const auto& c : cases) reg.WriteValue(c.name, c.value);
    reg.WriteFloat("float", 2.5);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Orlanek\\Tarvosk"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = reg.ReadValue(c.name);
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(*v == c.value);
  }
  EXPECT_DOUBLE_EQ(reg.ReadFloat("float"), 2.5);
  EXPECT_EQ(reg.ReadString("expandable string"), "%HOME%/x");
  EXPECT_EQ(reg.GetDataType("negative dword"), TRegDataType::rdInteger);
  EXPECT_EQ(reg.GetDataType("absent"), TRegDataType::rdUnknown);
}

TEST_F(RegistryTest, StoreFileIsPrivateAndReplacedWholesale) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Orlanek\\Tarvosk", true));
  reg.WriteString("Login", "admin");
  const std::string file = TRegistry::StoreFile(HKEY_CURRENT_USER);
  EXPECT_EQ(file, Dir + "/config/Tarvosk-registry/HKEY_CURRENT_USER.reg");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(ExtractFileDir(file).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  reg.WriteString("Login", "other");
  for (const auto& e : fs::directory_iterator(ExtractFileDir(file)))
    EXPECT_EQ(e.path().filename().string().find(".HKEY_CURRENT_USER.reg."), std::string::npos)
        << "temporary file left behind: " << e.path();
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Other roots live in files of their own.
  TRegistry machine(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists("Software\\Orlanek"));
}

TEST_F(RegistryTest, KeyPathsAndListing) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Orlanek");
  ASSERT_TRUE(reg.OpenKey("Tarvosk\\Coll", true));  // relative to the current key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Orlanek\\Tarvosk\\Coll");
  for (const char* k : {"Item2", "Item10", "Other", "Item0", "Item1"}) ASSERT_TRUE(reg.CreateKey(k));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Item0", "Item1", "Item10", "Item2", "Other"}));
  reg.WriteInteger("Zeta", 1);
  reg.WriteInteger("alpha", 2);
  reg.WriteInteger("ZETA", 3);  // same value: names ignore case
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Zeta", "alpha"}));
  EXPECT_EQ(reg.ReadInteger("zeta"), 3);

  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\orlanek\\TARVOSK", false));  // absolute, case ignored
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_TRUE(reg.KeyExists("coll\\item10"));
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Orlanek\\Tarvosk") << "a failed open keeps the current key";
  EXPECT_TRUE(reg.DeleteKey("Coll"));
  EXPECT_FALSE(reg.KeyExists("Coll\\Item0"));
  EXPECT_FALSE(reg.DeleteKey("Coll"));
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Nobody"));
}

TEST_F(RegistryTest, WrongReadsAndReadOnlyWritesRaise) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Orlanek\\Tarvosk", true));
    reg.WriteString("Name", "x");
    reg.WriteInteger("Count", 7);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Orlanek\\Tarvosk"));
  EXPECT_EQ(reg.ReadString("Missing"), "");
  try {
    reg.ReadInteger("Name");
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for value \"Name\" of HKEY_CURRENT_USER\\Software\\Orlanek\\Tarvosk");
  }
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Count"), ERegistryException);
  EXPECT_THROW(reg.ReadFloat("Count"), ERegistryException);
  EXPECT_THROW(reg.WriteString("Name", "y"), ERegistryException);
  EXPECT_THROW(reg.DeleteValue("Name"), ERegistryException);
  EXPECT_EQ(reg.ReadString("Name"), "x");
}

TEST_F(RegistryTest, ChangesOfOtherWritersAreKept) {
  TRegistry a, b;
  ASSERT_TRUE(a.OpenKey("Software\\Shared", true));
  ASSERT_TRUE(b.OpenKey("Software\\Shared", false));
  EXPECT_FALSE(b.ValueExists("A"));  // b has read the store now
  a.WriteString("A", "1");
  b.WriteString("B", "2");  // b's cached copy is stale; A must survive
  EXPECT_EQ(b.ReadString("A"), "1");
  EXPECT_EQ(a.ReadString("B"), "2");

  // Threads with registry objects of their own, writing at the same time.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      TRegistry reg;
      reg.OpenKey("Software\\Shared\\T", true);
      for (int i = 0; i < 25; ++i) reg.WriteInteger("v" + std::to_string(t) + "_" + std::to_string(i), i);
    });
  for (auto& th : threads) th.join();
  TRegistry check;
  ASSERT_TRUE(check.OpenKeyReadOnly("Software\\Shared\\T"));
  EXPECT_EQ(check.GetValueNames().size(), 100u);
}

TEST_F(RegistryTest, BatchedChangesAreWrittenAtEndUpdate) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Batch", true));
  const std::string file = TRegistry::StoreFile(HKEY_CURRENT_USER);
  const std::string before = ReadFile(file);
  reg.BeginUpdate();
  reg.WriteInteger("One", 1);
  reg.CreateKey("Sub");
  EXPECT_EQ(reg.ReadInteger("One"), 1) << "the own pending change is visible";
  EXPECT_EQ(ReadFile(file), before);
  reg.EndUpdate();
  TRegistry other;
  ASSERT_TRUE(other.OpenKeyReadOnly("Software\\Batch"));
  EXPECT_EQ(other.ReadInteger("One"), 1);
  EXPECT_TRUE(other.KeyExists("Sub"));

  reg.BeginUpdate();
  reg.WriteInteger("Two", 2);
  reg.CancelUpdate();
  EXPECT_FALSE(reg.ValueExists("Two")) << "a cancelled change is dropped";
  reg.WriteInteger("Three", 3);  // written at once again
  EXPECT_EQ(other.ReadInteger("Three"), 3);
}

TEST_F(RegistryTest, DamagedStoreIsReportedAndNotOverwritten) {
  const std::string file = TRegistry::StoreFile(HKEY_CURRENT_USER);
  ASSERT_TRUE(ForceDirectories(ExtractFileDir(file)));
  const std::string damaged = "tarvosk-registry 1\nkey \"Software\"\nvalue \"A\" dword notanumber\n";
  std::ofstream(file) << damaged;
  TRegistry reg;
  try {
    reg.OpenKey("Software", true);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_NE(std::string(e.what()).find(file + " is damaged at line 3"), std::string::npos) << e.what();
  }
  EXPECT_THROW(reg.WriteString("B", "x"), ERegistryException);
  EXPECT_EQ(ReadFile(file), damaged);
}
