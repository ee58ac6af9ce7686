// The target schema pages' rules without widgets: the convertor options the script options
// page gives, and when the database script page lets the user go on.
#include "SchemaPageModels.h"

#include <gtest/gtest.h>

#include "CoreMetaConvertor.h"

namespace {

TEST(ScriptOptionsPage, NameStandardsAndCasesReachTheConvertor) {
  struct Case {
    int Standard, NamesCase;
    bool ConvertNames, TargetRules;
    int NameRules;  // -1: the product's own
    uint8_t ConvertorCase;
  };
  const Case cases[] = {
      {0, 0, false, false, -1, 0},  // as is
      {1, 1, true, true, -1, 2},    // the target's rules, upper case
      {2, 2, true, false, 0, 1},    // SQL92, lower case
      {3, 0, true, false, 1, 0},    // SQL99
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Standard);
    TScriptOptionsPageModel page;
    page.NamesStandard = c.Standard;
    page.NamesCase = c.NamesCase;
    page.ConvertDefaults = false;
    TCoreDBConvertorOptions options;
    options.NameRules = 7;
    bool productCalled = false;
    page.ApplyTo(options, [&] { productCalled = true; });
    EXPECT_TRUE(productCalled);
    EXPECT_FALSE(options.ConvertDefaults);
    EXPECT_EQ(options.ConvertNames, c.ConvertNames);
    EXPECT_EQ(options.UseTargetNameRules, c.TargetRules);
    EXPECT_EQ(options.NameRules, c.NameRules < 0 ? 7 : c.NameRules);
    EXPECT_EQ(options.NamesCase, c.ConvertorCase);
  }
}

TEST(DatabaseScriptPage, APendingScriptStopsNextOnceAndNeverInScriptMode) {
  TDatabaseScriptPageModel page;
  page.ScriptPending = true;
  EXPECT_TRUE(page.MayGoOn(true)) << "a script file is not executed here";
  EXPECT_FALSE(page.MayGoOn(false));
  EXPECT_TRUE(page.MayGoOn(false)) << "the second Next goes on";
  EXPECT_EQ(TDatabaseScriptPageModel::ExecuteFirstText("MySQL"),
            "Please press the 'Execute Database Script' button to create the destination MySQL database.");
  EXPECT_EQ(page.ExecuteButtonCaption(), "Execute Database Script");
  page.Executing = true;
  EXPECT_FALSE(page.CanGoNext());
  EXPECT_EQ(page.ExecuteButtonCaption(), "Stop Execution");
  page.StopRequested = true;
  EXPECT_EQ(page.ExecuteButtonCaption(), "Stopping...");
  EXPECT_EQ(TDatabaseScriptPageModel::PageComment(true, "MySQL"),
            "This step allows you to edit the destination database script.");
}

}  // namespace
