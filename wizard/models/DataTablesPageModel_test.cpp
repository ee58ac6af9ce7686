// Next on the data tables page without widgets: the check of nwind.mdb's tables against
// target tables in memory (data-only mode), what refuses, what asks, and what the window
// is asked to do.
#include "DataTablesPageModel.h"

#include <gtest/gtest.h>

#include "AccessMeta.h"
#include "BaseOptions.h"
#include "MigrateClassFactory.h"
#include "ModelTestSupport.h"
#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "TestEnv.h"

using namespace modeltest;

namespace {

class DataTablesPageNext : public TNwindToMySQLTest {
 protected:
  void SetUp() override {
    TNwindToMySQLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // shippers has no key and a field the source lacks; Categories is keyed and mapped.
    AddTable(Target, "shippers", {"ShipperID", "CompanyName", "Fax"});
    AddPrimaryKey(*AddTable(Target, "Categories", {"CategoryID", "CategoryName"}), "CategoryID");
    auto owned = std::make_unique<TDataTablesPageModel>();
    Page = owned.get();
    Wizard.AddPage(std::move(owned));
    Wizard.SetActiveIndex(0);
    TMetaTables& tables = Engine->GetTables(Target);
    Page->Tables().Load(*Engine, &Source, tables, {0, 1}, false, true, nullptr);
    Page->ServerName = [] { return std::string("MySQL"); };
    Page->ShowCheck = [this](const TDataTablesCheck& check) { Shown.push_back(check.FocusRow); };
    Page->Warn = [this](const std::string& text) { Warnings.push_back(text); };
    Page->Confirm = [this](const std::string& text) {
      Questions.push_back(text);
      return Answer;
    };
    Page->StepChangedWork = [this] { ++Work; };
  }
  TTestWizard Wizard;
  TDataTablesPageModel* Page = nullptr;
  std::vector<int> Shown;
  std::vector<std::string> Warnings, Questions;
  bool Answer = false;
  int Work = 0;
};

TEST_F(DataTablesPageNext, RefusesWarnsOrAsksAfterTheWindowsEdits) {
  ASSERT_EQ(Page->Tables().RowCount(), 2);
  ASSERT_EQ(Page->Tables().Row(0).DestTable, "shippers");
  struct TCase {
    const char* Name;
    std::function<void(TDataTablesModel&)> Edits;  // what the window stores before the check
    bool Answer;
    bool Result;
    const char* Warning;   // the start of the warning shown, or null
    const char* Question;  // the start of the question asked, or null
    int Focus;
  };
  const TCase cases[] = {
      {"a table to update without a key refuses", [](TDataTablesModel&) {}, true, false,
       "The table 'shippers' is selected for updating, but key fields are not defined.", nullptr, 0},
      {"inserting all needs no key; the unmapped field asks, No stays",
       [](TDataTablesModel& m) { m.SetImportMode(0, "Insert All"); }, false, false, nullptr,
       "Corresponding source fields are not defined for some fields of MySQL table(s) 'shippers'.", 0},
      {"... and Yes goes on", [](TDataTablesModel& m) { m.SetImportMode(0, "Insert All"); }, true, true, nullptr,
       "Corresponding source fields", 0},
      {"the keyed and mapped table alone goes on", [](TDataTablesModel& m) { m.SetTableSelected(0, false); }, false,
       true, nullptr, nullptr, -1},
      {"no table ticked refuses", [](TDataTablesModel& m) { m.SelectAllTables(false); }, true, false,
       "Tables to import data are not defined.", nullptr, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Page->Tables().SelectAllTables(true);
    Page->Tables().SetImportMode(0, "Insert New");
    Shown.clear();
    Warnings.clear();
    Questions.clear();
    Answer = c.Answer;
    Page->Leaving = [&] { c.Edits(Page->Tables()); };
    EXPECT_EQ(Page->ProcessPage(), c.Result);
    ASSERT_EQ(Warnings.size(), c.Warning ? 1u : 0u);
    if (c.Warning) {
      EXPECT_EQ(Warnings[0].rfind(c.Warning, 0), 0u) << Warnings[0];
    }
    ASSERT_EQ(Questions.size(), c.Question ? 1u : 0u);
    if (c.Question) {
      EXPECT_EQ(Questions[0].rfind(c.Question, 0), 0u) << Questions[0];
    }
    EXPECT_EQ(Shown, std::vector<int>{c.Focus}) << "the rows are shown again after every check";
  }
}

TEST_F(DataTablesPageNext, TheWorkAfterTheCheckWaitsForAChange) {
  EXPECT_EQ(Page->Name(), "tsDataTables");
  EXPECT_EQ(Page->Caption, "Tables to Copy Data");
  // Changed from the first page on: the work runs, also when the check refuses.
  EXPECT_FALSE(Page->ProcessPage());
  EXPECT_EQ(Work, 1);
  Wizard.AddPage(std::make_unique<TDataTablesPageModel>());
  Wizard.SetActiveIndex(1);
  Wizard.MarkStepChanged();
  Wizard.SetActiveIndex(0);
  EXPECT_FALSE(Page->ProcessPage());
  EXPECT_EQ(Work, 1) << "a change on a later page does not reach this one";
}

}  // namespace
