#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "Exception.h"
#include "MyAppConsts.h"
#include "TestEnv.h"

TEST(AppConsts, TarvoskAnswers) {
  const TMyAppConsts& c = TMyAppConsts::Instance();
  EXPECT_EQ(c.GetShortProductName(), "Tarvosk");
  EXPECT_EQ(c.GetProductTitle(), "Tarvosk");
  EXPECT_EQ(c.GetProductName(), "Tarvosk");
  EXPECT_EQ(c.GetConsoleAppFileName(), "Tarvosk_capp");
  EXPECT_EQ(c.GetTargetDBMSName(), "MySQL");
  EXPECT_EQ(c.GetProductCode(), 1);
  EXPECT_EQ(c.GetProductVersion(), "");
  EXPECT_TRUE(c.SupportsProjects());
  EXPECT_EQ(c.GetCompanyClass().GetCompanyName(), "Orlanek");
  EXPECT_EQ(c.GetRegistryKey(), "\\Software\\Orlanek\\Tarvosk");

  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  const std::string cfg = testenv::MakeTempDir("appconsts") + "/cfg";
  setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
  EXPECT_EQ(c.GetDataDir(), cfg + "/Orlanek/Tarvosk");
  EXPECT_EQ(c.GetConfigFileName(), cfg + "/Orlanek/Tarvosk/config.xml");
  if (saved)
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");

  bool listed = false;
  for (int i = 0; i < TAppEnumerator::Count(); ++i) listed |= TAppEnumerator::Items(i) == &c;
  EXPECT_TRUE(listed) << "registered at start-up";
  const int count = TAppEnumerator::Count();
  TAppEnumerator::RegisterAppConsts(&c);
  EXPECT_EQ(TAppEnumerator::Count(), count);
  EXPECT_THROW(TAppEnumerator::Items(count), Exception);
}

TEST(AppConsts, ConsoleCommandLine) {
  struct Case {
    const char* name;
    std::string project;
    bool useLog;
    std::string log;
    bool openLog;
    std::vector<std::string> args;
    std::string text;
  };
  const Case cases[] = {
      {"project only", "/p/a b.xml", false, "", false, {"/p/a b.xml"}, "\"/p/a b.xml\""},
      {"open-log without log is ignored", "/p/a.xml", false, "/l/x.txt", true, {"/p/a.xml"}, "\"/p/a.xml\""},
      {"with log",
       "/p/a.xml",
       true,
       "/l/x y.txt",
       false,
       {"/p/a.xml", "-log=/l/x y.txt"},
       "\"/p/a.xml\" -log=\"/l/x y.txt\""},
      {"with log and open",
       "/p/a.xml",
       true,
       "/l/x.txt",
       true,
       {"/p/a.xml", "-log=/l/x.txt", "/O"},
       "\"/p/a.xml\" -log=\"/l/x.txt\" /O"},
      {"inner quotes doubled",
       "/p/say \"hi\".xml",
       true,
       "/l/\"q\".txt",
       false,
       {"/p/say \"hi\".xml", "-log=/l/\"q\".txt"},
       "\"/p/say \"\"hi\"\".xml\" -log=\"/l/\"\"q\"\".txt\""},
      {"shell characters stay one argument",
       "/p/$(rm -rf x);`y`.xml",
       false,
       "",
       false,
       {"/p/$(rm -rf x);`y`.xml"},
       "\"/p/$(rm -rf x);`y`.xml\""},
  };
  const TMyAppConsts& c = TMyAppConsts::Instance();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(c.BuildConsoleArguments(k.project, k.useLog, k.log, k.openLog), k.args);
    EXPECT_EQ(c.BuildConsoleCommandLine(k.project, k.useLog, k.log, k.openLog), k.text);
  }
}

TEST(AppConsts, CurrentClass) {
  const TBaseAppConsts* old = GetAppConstsClass();
  SetAppConstsClass(nullptr);
  EXPECT_EQ(GetAppConstsClass(), nullptr);
  EXPECT_THROW(AppConsts(), Exception);
  SetAppConstsClass(&TMyAppConsts::Instance());
  EXPECT_EQ(&AppConsts(), &TMyAppConsts::Instance());
  SetAppConstsClass(old);
}
