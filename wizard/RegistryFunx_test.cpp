#include "RegistryFunx.h"

#include "StringList.h"
#include "WizardTestSupport.h"

namespace {

const std::string kKey = "\\Software\\Orlanek\\Tarvosk\\Test\\Hosts";

// The key's values as "name=text" in the store's order.
std::vector<std::string> KeyValues(const std::string& key) {
  TRegistry reg;
  std::vector<std::string> out;
  if (!reg.OpenKeyReadOnly(key)) return out;
  for (const std::string& name : reg.GetValueNames()) out.push_back(name + "=" + reg.ReadString(name));
  return out;
}

void WriteValues(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
  TRegistry reg;
  reg.DeleteKey(key);
  ASSERT_TRUE(reg.OpenKey(key, true));
  for (const auto& [name, text] : values) reg.WriteString(name, text);
}

class RegistryLists : public wizardtest::ScratchHome {};

TEST_F(RegistryLists, RecentListsKeepTheNewestFirstAndAtMostTheirMaximum) {
  const std::vector<std::string> ten = {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9"};
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string newItem;
    int max;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"new item on top", {"a", "b"}, "c", 10, {"c", "a", "b"}},
      {"known item moves up", {"a", "b", "c"}, "c", 10, {"c", "a", "b"}},
      {"known item in capitals keeps its stored letters", {"db", "localhost"}, "LOCALHOST", 10, {"localhost", "db"}},
      {"first item stays", {"a", "b"}, "A", 10, {"a", "b"}},
      {"empty item rewrites the list unchanged", {"b", "a"}, "", 10, {"b", "a"}},
      {"ten plus a new one drops the oldest",
       ten,
       "new",
       10,
       {"new", "h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8"}},
      {"a longer list is cut to the maximum", {"a", "b", "c", "d"}, "", 2, {"a", "b"}},
      {"no maximum keeps all", {"a", "b", "c"}, "d", 0, {"d", "a", "b", "c"}},
      {"empty list", {}, "", 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value the list never had: saving leaves only the list's entries.
    WriteValues(kKey, {{"Z", "stale"}, {"Other", "x"}});
    TStringList list;
    for (const std::string& s : c.before) list.Add(s);
    RegSaveMRUList(&list, c.newItem, kKey, c.max);
    EXPECT_EQ(list.ToVector(), c.after) << "the list in memory changes with the key";
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.after.size(); ++i) expected.push_back(std::string(1, char('A' + i)) + "=" + c.after[i]);
    EXPECT_EQ(KeyValues(kKey), expected);
    TStringList loaded;
    loaded.Add("left over");
    RegLoadMRUList(&loaded, kKey);
    EXPECT_EQ(loaded.ToVector(), c.after);
  }
}

TEST_F(RegistryLists, LoadingReadsTheEntriesInTheOrderOfTheirNames) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> list;
  };
  const std::vector<Case> cases = {
      {"written out of order", {{"B", "second"}, {"A", "first"}, {"C", "third"}}, {"first", "second", "third"}},
      {"letter case of names ignored", {{"b", "2"}, {"A", "1"}}, {"1", "2"}},
      {"key without values", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteValues(kKey, c.values);
    TStringList list;
    RegLoadMRUList(&list, kKey);
    EXPECT_EQ(list.ToVector(), c.list);
  }
  TStringList list;
  list.Add("kept?");
  RegLoadMRUList(&list, kKey + "\\Missing");
  EXPECT_EQ(list.Count(), 0) << "a missing key gives an empty list";
  RegLoadMRUList(nullptr, kKey);
  RegSaveMRUList(nullptr, "x", kKey, 10);
  list.Add("x");
  RegSaveMRUList(&list, "y", "", 10);
  EXPECT_EQ(list.ToVector(), std::vector<std::string>{"x"}) << "no key: nothing happens";
}

TEST_F(RegistryLists, SingleValuesAreTypedAndMissingOnesAreNoError) {
  const std::string key = "\\Software\\Orlanek\\Tarvosk\\Test";
  std::string text = "unchanged";
  int number = -1;
  bool flag = true;
  EXPECT_FALSE(RegReadString(key, "Host", text));
  EXPECT_FALSE(RegReadInteger(key, "Port", number));
  EXPECT_FALSE(RegReadBool(key, "SpecAuth", flag));
  EXPECT_FALSE(RegReadString("", "Host", text));
  EXPECT_EQ(text, "unchanged");
  RegWriteString(key, "Host", "db.example.lan");
  RegWriteInteger(key, "ConnectionTimeout", 45);
  RegWriteBool(key, "SpecAuth", false);
  RegWriteString("", "Host", "nowhere");
  RegWriteString(key, "", "nameless");
  ASSERT_TRUE(RegReadString(key, "host", text));
  EXPECT_EQ(text, "db.example.lan");
  ASSERT_TRUE(RegReadInteger(key, "ConnectionTimeout", number));
  EXPECT_EQ(number, 45);
  ASSERT_TRUE(RegReadBool(key, "SpecAuth", flag));
  EXPECT_FALSE(flag);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.GetValueNames().size(), 3u);
    EXPECT_EQ(reg.ReadInteger("SpecAuth"), 0) << "a Boolean is stored as the integer 0 or 1";
  }
  EXPECT_THROW(RegReadInteger(key, "Host", number), ERegistryException) << "a string is no integer";
  EXPECT_THROW(RegReadString(key, "ConnectionTimeout", text), ERegistryException);
}

}  // namespace
