/*
 * Saves and loads a sample component through a registry store placed in a temporary home
 * directory. The small classes at the top publish properties of the different kinds, and TSettings
 * gathers them under one fixed key, so a second TSettings reads what the first one saved. Some
 * tests read or write that key directly with TRegistry, which checks the stored form itself and
 * not just that a save and a load agree. The last test blocks and then damages the store file to
 * see failures reported through LastError.
 */
#include "StoringClasses.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "Collection.h"
#include "Folders.h"
#include "StringList.h"
#include "TestEnv.h"

namespace {

class TStoredItem : public TCollectionItem {
 public:
  const TPropTable* Published() const override {
    using T = TStoredItem;
    // Built on the first call and shared by all instances, so the returned pointer stays valid for
    // the rest of the run.
    static const TPropTable t(nullptr, {Prop::String<T>("Name", &T::Name), Prop::Integer<T>("Value", &T::Value)});
    return &t;
  }
  std::string Name;
  int32_t Value = 0;
};

// A collection with a property of its own, which shows that Tag and the item subkeys can share one
// key.
class TStoredItems : public TOwnedCollection<TStoredItem> {
 public:
  const TPropTable* Published() const override {
    using T = TStoredItems;
    static const TPropTable t(nullptr, {Prop::Integer<T>("Tag", &T::Tag)});
    return &t;
  }
  int32_t Tag = 0;
};

class TNested : public TPersistent {
 public:
  const TPropTable* Published() const override {
    using T = TNested;
    static const TPropTable t(nullptr, {Prop::Boolean<T>("Flag", &T::Flag)});
    return &t;
  }
  bool Flag = false;
};

enum class TKind { tkA, tkB, tkC };

// A component with one published property of every stored kind.
class TSettings : public TRegStoringComponent {
 public:
  TSettings() { SetKeyPath("\\Software\\Orlanek\\Test"); }
  const TPropTable* Published() const override {
    using T = TSettings;
    static const TPropTable t(nullptr,
                              {
                                  Prop::String<T>("Name", &T::Name),
                                  Prop::Integer<T>("Count", &T::Count),
                                  Prop::Boolean<T>("Enabled", &T::Enabled),
                                  Prop::Float<T>("Ratio", &T::Ratio),
                                  Prop::Enum<T>("Kind", {"tkA", "tkB", "tkC"}, &T::Kind),
                                  Prop::SetOf<T>("Options", {"soOne", "soTwo", "soThree", "soFour"}, &T::Options),
                                  Prop::Object<T>("Lines", &T::Lines),
                                  Prop::Object<T>("Items", &T::Items),
                                  Prop::Object<T>("Nested", &T::Nested),
                                  Prop::Int64<T>("Big", &T::Big),
                                  Prop::Boolean<T>("Last", &T::Last),
                              });
    return &t;
  }
  std::string Name;
  int32_t Count = 0;
  bool Enabled = false;
  double Ratio = 0;
  TKind Kind = TKind::tkA;
  uint32_t Options = 0;
  TStringList Lines;
  TStoredItems Items;
  TNested Nested;
  int64_t Big = 0;
  bool Last = false;
};

class StoringTest : public ::testing::Test {
 protected:
  // The environment is redirected before a test body touches the registry, and TearDown puts it
  // back.
  void SetUp() override {
    Home = testenv::MakeTempDir("storing");
    Env.Set("HOME", Home);
    Env.Set("XDG_CONFIG_HOME", Home + "/cfg");
  }
  void TearDown() override { Env.Restore(); }
  // Replaces the items with n new ones whose names and values follow from their position: item 1
  // is "n1" with value 10.
  static void AddItems(TSettings& s, int n) {
    s.Items.Clear();
    for (int i = 0; i < n; ++i) {
      TStoredItem* it = s.Items.Add();
      it->Name = "n" + std::to_string(i);
      it->Value = i * 10;
    }
  }
  // Reads in binary mode so that two states of the store can be compared byte for byte; a file
  // that cannot be opened gives an empty string.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Home;
  testenv::EnvOverride Env;
};

}  // namespace

TEST_F(StoringTest, EveryKindInItsRegistryForm) {
  TSettings s;
  s.Name = "Main \"db\"";
  s.Count = -3;
  s.Enabled = true;
  s.Ratio = 0.25;
  s.Kind = TKind::tkC;
  // Bits 0 and 2, that is soOne and soThree.
  s.Options = 0b0101;
  s.Lines.SetText("a b\nc");
  AddItems(s, 2);
  s.Items.Tag = 9;
  s.Nested.Flag = true;
  // Not 0, so that the checks below can tell a value that was skipped from one that was stored.
  s.Big = 1234567890123;
  ASSERT_TRUE(s.Save()) << s.LastError;

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orlanek\\Test"));
  EXPECT_EQ(reg.ReadString("Name"), "Main \"db\"");
  EXPECT_EQ(reg.ReadInteger("Count"), -3);
  EXPECT_EQ(reg.ReadString("Enabled"), "True");
  EXPECT_EQ(reg.GetDataType("Ratio"), TRegDataType::rdBinary);
  EXPECT_DOUBLE_EQ(reg.ReadFloat("Ratio"), 0.25);
  EXPECT_EQ(reg.ReadString("Kind"), "tkC");
  // The first line holds a blank and is quoted in the comma text; the second needs no quotes.
  EXPECT_EQ(reg.ReadString("Lines"), "\"a b\",c");
  EXPECT_FALSE(reg.ValueExists("Big")) << "Int64 is not stored";
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Items", "Nested", "Options"}));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Options"));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"soOne", "soTwo", "soThree", "soFour"}));
  // Weights the four stored flags by their bit values: 1 + 0 + 4 + 0 = 5, the mask that was saved.
  EXPECT_EQ(reg.ReadInteger("soOne") + 2 * reg.ReadInteger("soTwo") + 4 * reg.ReadInteger("soThree") +
                8 * reg.ReadInteger("soFour"),
            5);
  // An absolute path, because the current key is now Options; the plain "Item1" further down is
  // relative to Items.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orlanek\\Test\\Items"));
  EXPECT_EQ(reg.ReadInteger("Tag"), 9);
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Item0", "Item1"}));
  ASSERT_TRUE(reg.OpenKeyReadOnly("Item1"));
  EXPECT_EQ(reg.ReadString("Name"), "n1");

  // A fresh object starts from the defaults, so the values expected below must have come from the
  // store.
  TSettings back;
  ASSERT_TRUE(back.Load()) << back.LastError;
  EXPECT_EQ(back.Name, s.Name);
  EXPECT_EQ(back.Count, -3);
  EXPECT_TRUE(back.Enabled);
  EXPECT_DOUBLE_EQ(back.Ratio, 0.25);
  EXPECT_EQ(back.Kind, TKind::tkC);
  EXPECT_EQ(back.Options, 0b0101u);
  EXPECT_EQ(back.Lines.ToVector(), (std::vector<std::string>{"a b", "c"}));
  ASSERT_EQ(back.Items.Count(), 2);
  EXPECT_EQ(back.Items[1]->Name, "n1");
  EXPECT_EQ(back.Items[1]->Value, 10);
  EXPECT_EQ(back.Items.Tag, 9);
  EXPECT_TRUE(back.Nested.Flag);
  // Still the default, since the kind is skipped on loading as well.
  EXPECT_EQ(back.Big, 0);
}

TEST_F(StoringTest, CollectionsLeaveNoStaleItems) {
  TSettings s;
  AddItems(s, 3);
  ASSERT_TRUE(s.Save());
  // Shrinks the collection from three items to two; the Item2 of the first save has to disappear.
  AddItems(s, 2);
  ASSERT_TRUE(s.Save());
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Orlanek\\Test\\Items"));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"Item0", "Item1"}));
}

TEST_F(StoringTest, CollectionItemsLoadByTheirNumbers) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> loaded;  // the Name values, in collection order
  };
  // With a gap, Item2 arrives when one item is present; its index 2 is past the end, so it lands
  // at position 1. ItemX has no number and is appended, while Item0 and Item1 are inserted at
  // their own positions ahead of it. "item0" fails the case-sensitive prefix test and is ignored.
  const Case cases[] = {
      {"gap and a stranger", {"Item0", "Item2", "Other"}, {"Item0", "Item2"}},
      {"numeric order from alphabetical listing",
       {"Item2", "Item10", "Item1", "Item0"},
       {"Item0", "Item1", "Item2", "Item10"}},
      {"not a number goes last", {"ItemX", "Item0", "Item1"}, {"Item0", "Item1", "ItemX"}},
      {"letter case of Item counts", {"item0", "Item1"}, {"Item1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TRegistry reg;
      // Removes the keys of the previous case, which would otherwise be loaded along with the new
      // ones.
      reg.DeleteKey("\\Software\\Orlanek\\Test");
      ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Test\\Items", true));
      for (const auto& k : c.keys) {
        ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Test\\Items\\" + k, true));
        // Each item is named after its key, so the loaded names show the order in which the keys
        // were placed.
        reg.WriteString("Name", k);
      }
    }
    TSettings s;
    // Five items are present beforehand to show that Load replaces the contents instead of adding
    // to them.
    AddItems(s, 5);
    ASSERT_TRUE(s.Load()) << s.LastError;
    std::vector<std::string> names;
    for (int i = 0; i < s.Items.Count(); ++i) names.push_back(s.Items[i]->Name);
    EXPECT_EQ(names, c.loaded);
  }
}

TEST_F(StoringTest, TolerantReadingOfOtherValueForms) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Orlanek\\Test", true));
    // A number other than 0 stands for true, so 5 switches Enabled on.
    reg.WriteInteger("Enabled", 5);
    reg.WriteString("Ratio", "0.5");  // a float kept as text: left alone
    // Differs from the member tkB in letter case and must still match it.
    reg.WriteString("Kind", "TKB");
    reg.WriteString("Count", "12");  // an integer kept as text: left alone
    reg.WriteString("Last", "true");
    reg.WriteInteger("Name", 4);  // a string kept as a number: left alone
  }
  TSettings s;
  // Values unlike both the defaults and the stored data, so a property left alone can be told from
  // one that was reset or converted.
  s.Ratio = 7;
  s.Count = 2;
  s.Name = "keep";
  ASSERT_TRUE(s.Load()) << s.LastError;
  EXPECT_TRUE(s.Enabled);
  EXPECT_DOUBLE_EQ(s.Ratio, 7);
  EXPECT_EQ(s.Kind, TKind::tkB);
  EXPECT_EQ(s.Count, 2);
  EXPECT_EQ(s.Name, "keep");
  EXPECT_TRUE(s.Last) << "properties after a bad one still load";
}

TEST_F(StoringTest, EventsFilterAndChangeValues) {
  TSettings s;
  s.Name = "plain";
  s.Count = 4;
  // Refuses Count alone; the handler sets accept for each property it is asked about.
  s.OnSaveProperty() = [](TPersistent&, const std::string& name, bool& accept) { accept = name != "Count"; };
  s.OnSaveString() = [](TPersistent&, const std::string&, std::string& v) { v = "enc:" + v; };
  ASSERT_TRUE(s.Save());
  TSettings back;
  back.OnLoadString() = [](TPersistent&, const std::string&, std::string& v) {
    if (v.rfind("enc:", 0) == 0) v = v.substr(4);
  };
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.Name, "plain");
  // Count was never written, so the new object keeps its default 0 and not the 4 of the saved one.
  EXPECT_EQ(back.Count, 0);
}

TEST_F(StoringTest, FailuresAnswerFalseAndKeepTheStore) {
  TSettings fresh;
  fresh.Count = 8;
  EXPECT_TRUE(fresh.Load()) << "a missing key is no error";
  EXPECT_EQ(fresh.Count, 8);

  ASSERT_TRUE(fresh.Save());
  const std::string file = TRegistry::StoreFile(HKEY_CURRENT_USER);
  const std::string before = ReadFile(file);
  // The store cannot be locked for writing: the save fails as a whole.
  const std::string lock = ExtractFileDir(file) + "/.HKEY_CURRENT_USER.lock";
  unlink(lock.c_str());
  // A directory under the lock file's name cannot be opened for writing, whatever rights the test
  // runs with.
  ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
  // Both properties change, so any part of the failed save that reached the file would show in the
  // byte comparison.
  fresh.Count = 9;
  fresh.Name = "new";
  EXPECT_FALSE(fresh.Save());
  EXPECT_NE(fresh.LastError.find("Cannot open registry lock file"), std::string::npos) << fresh.LastError;
  EXPECT_EQ(ReadFile(file), before);
  rmdir(lock.c_str());

  // The temporary stream is closed at the end of this statement, so the extra line is in the file
  // before the next load.
  std::ofstream(file, std::ios::app) << "garbage line\n";
  TSettings damaged;
  EXPECT_FALSE(damaged.Load());
  EXPECT_NE(damaged.LastError.find("is damaged"), std::string::npos) << damaged.LastError;
  EXPECT_FALSE(damaged.Save());
  // This object has loaded and saved successfully before, yet it must notice the damage too.
  EXPECT_TRUE(fresh.Load() == false);
  EXPECT_TRUE(damaged.Load() == false && !damaged.LastError.empty());
}
