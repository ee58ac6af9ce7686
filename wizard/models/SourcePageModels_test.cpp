// The rules of the source database page and of the page of the source objects to transfer,
// without widgets: what Next needs, when a connected source stays, when the provider must be
// confirmed, and the ticks that reach the convertor.
#include "SourcePageModels.h"

#include <gtest/gtest.h>

#include "AccessMeta.h"
#include "MySQLDBConvertor.h"
#include "ProfileClasses.h"
#include "StringList.h"
#include "TestEnv.h"

namespace {

// Each case sets a type and a text and checks three answers: the frame index, whether Next is
// allowed, and whether the provider must be confirmed. An empty text blocks Next for ODBC and OLE
// DB alike.
TEST(SourceDatabasePage, TheChosenTypesFrameAndItsTextDecideNextAndTheProviderQuestion) {
  struct Case {
    TSourceConnectionType Type;
    std::string Text;
    int Frame;
    bool Next, Confirm;
  };
  // The OLE DB rows mark the limits of the provider match: letter case is ignored and a suffix
  // such as ".1" is accepted, but a leading space prevents the match. Another provider raises no
  // question.
  const Case cases[] = {
      {TSourceConnectionType::ODBC, "", 0, false, false},
      {TSourceConnectionType::ODBC, "orders", 0, true, false},
      // Only an OLE DB string names a provider.
      {TSourceConnectionType::ODBC, "Provider=MSDASQL;DSN=orders", 0, true, false},
      {TSourceConnectionType::OLEDB, "Provider=MSDASQL;DSN=orders", 1, true, true},
      {TSourceConnectionType::OLEDB, "provider=msdasql.1;DSN=orders", 1, true, true},
      {TSourceConnectionType::OLEDB, " Provider=MSDASQL", 1, true, false},
      {TSourceConnectionType::OLEDB, "Provider=SQLOLEDB;Data Source=srv", 1, true, false},
      {TSourceConnectionType::OLEDB, "", 1, false, false},
      {TSourceConnectionType::Access, "/data/nwind.mdb", 2, true, false},
  };
  // One page serves all cases. It keeps a reference to the type model, so changing type.Type below
  // changes the page's answers at once; the type is declared first so that it outlives the page.
  TConnectionTypePageModel type;
  TSourceDatabasePageModel page(type);
  EXPECT_EQ(page.Name(), "tsSourceDatabase");
  EXPECT_EQ(page.Caption, "Source Database");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    SCOPED_TRACE(c.Text);
    type.Type = c.Type;
    page.Values.DBName = c.Text;
    EXPECT_EQ(page.FrameIndex(), c.Frame) << "the page shows the frame of the type chosen before";
    EXPECT_EQ(page.CanGoNext(), c.Next);
    EXPECT_EQ(page.AsksToConfirmProvider(), c.Confirm);
  }
  EXPECT_NE(TSourceDatabasePageModel::ProviderWarningText().find("OLE DB Provider for ODBC Drivers"),
            std::string::npos);
  EXPECT_EQ(TSourceDatabasePageModel::TestFailedText("no such file"), "Connection Failed:\r\nno such file");
}

// The steps change one condition at a time, so each refusal has a single cause. The one true
// answer needs a project, its applied state, a schema name and an unset mark together.
TEST(SourceDatabasePage, ALoadedProjectsSchemaIsAppliedOnceAndOnlyWhenItNamesOne) {
  TProjectInfo project;
  EXPECT_FALSE(TSourceDatabasePageModel::AppliesProjectSchema(nullptr, true));
  EXPECT_FALSE(TSourceDatabasePageModel::AppliesProjectSchema(&project, true)) << "no schema named";
  project.SourceDatabase().SchemaMask = "sales";
  EXPECT_FALSE(TSourceDatabasePageModel::AppliesProjectSchema(&project, false)) << "the project is not applied";
  EXPECT_TRUE(TSourceDatabasePageModel::AppliesProjectSchema(&project, true));
  project.SourceDatabase().SchemaSettingsApplied = true;
  EXPECT_FALSE(TSourceDatabasePageModel::AppliesProjectSchema(&project, true)) << "applied once already";
}

// Covers both lookups, their fallback to the first entry, and the case where no list is offered
// and the indexes must stay as they were.
TEST(SourceDatabasePage, AProjectsSchemaAndIsolationLevelAreChosenWhereTheListsOfferThem) {
  struct Case {
    const char* Name;
    bool ExtractAll;
    std::string Schema;
    std::vector<std::string> Levels;
    int SchemaIndex, IsolationIndex;
  };
  const std::string uncommitted = IsolationLevelToText(TTransactionIsolationLevel::tilUncommited);
  const std::string committed = IsolationLevelToText(TTransactionIsolationLevel::tilReadCommitted);
  const std::string serializable = IsolationLevelToText(TTransactionIsolationLevel::tilSerializable);
  // "sales" is the second schema added below but is expected at index 2, so the page's list has
  // one entry ahead of the source's names. "hr" is missing and falls back to 0. In the third case
  // read committed is not among the levels, so the isolation index falls back to 0 while the
  // schema is still found.
  const Case cases[] = {
      {"both found", false, "sales", {uncommitted, committed}, 2, 1},
      {"unknown schema", false, "hr", {uncommitted, committed}, 0, 1},
      {"the level is not offered", false, "sales", {uncommitted, serializable}, 2, 0},
      {"no schema list while extracting all, no levels", true, "sales", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProjectInfo project;
    project.SourceDatabase().SchemaMask = c.Schema;
    project.DataOptions().SourceDBIsolationLevel = TTransactionIsolationLevel::tilReadCommitted;
    TExtractPageModel extract;
    extract.ExtractAll = c.ExtractAll;
    extract.OnlySchema = true;
    TStringList schemas;
    schemas.Add("public");
    schemas.Add("sales");
    extract.SetSourceSchemas(schemas);
    // Set after the list is filled, -1 marks an untouched index: a fallback would show as 0, a
    // skipped assignment leaves -1.
    extract.SchemaIndex = -1;
    TDataOptionsPageModel options;
    options.SourceConnected(c.Levels);
    // The same marker for the isolation level, again set after SourceConnected has taken the
    // levels.
    options.IsolationIndex = -1;
    TSourceDatabasePageModel::ApplyProjectSchema(project, extract, options);
    EXPECT_EQ(extract.SchemaIndex, c.SchemaIndex);
    EXPECT_EQ(options.IsolationIndex, c.IsolationIndex);
    // This must hold in the last case too, where neither index was changed.
    EXPECT_FALSE(TSourceDatabasePageModel::AppliesProjectSchema(&project, true)) << "applied once";
  }
}

// nwind.mdb as the source: connected, with its tables and what they hold.
class SourcePages : public ::testing::Test {
 protected:
  // The source takes the file path as its name, because KeepsSource compares that name with the
  // connection text.
  void SetUp() override {
    TV_REQUIRE_SHARED_DATA();
    File = testenv::SharedFile("access/nwind.mdb");
    Source.SetName(File);
  }
  // A test may end before it connects, so the connection is checked before it is closed.
  void TearDown() override {
    if (Source.GetConnected()) Source.Disconnect();
  }
  // The table names have to be read first, since the loop runs over them to load fields and
  // indexes. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
  void Refresh() {
    ASSERT_TRUE(Source.Connect());
    Source.Tables().RefreshNames();
    for (int i = 0; i < Source.Tables().Count(); ++i) {
      Source.Tables()[i]->Fields().Refresh();
      Source.Tables()[i]->Indexes().Refresh();
    }
  }
  std::string File;
  TAccessDatabase Source;
};

// Goes through the conditions of KeepsSource one after another: no database, not connected,
// connected without tables, and finally all met. Only then is the text changed, so that the last
// refusal can come from nothing else.
TEST_F(SourcePages, NextKeepsOnlyAConnectedSourceOfTheSameTextThatHasTables) {
  TConnectionTypePageModel type;
  type.Type = TSourceConnectionType::Access;
  TSourceDatabasePageModel page(type);
  page.Values.DBName = File;
  EXPECT_FALSE(page.KeepsSource(nullptr));
  EXPECT_FALSE(page.KeepsSource(&Source)) << "not connected";
  ASSERT_TRUE(Source.Connect());
  EXPECT_FALSE(page.KeepsSource(&Source)) << "connected, but no table read yet";
  Source.Tables().RefreshNames();
  // If the file gave no tables, the next check would fail for a reason that has nothing to do with
  // the text.
  ASSERT_GT(Source.Tables().Count(), 0);
  EXPECT_TRUE(page.KeepsSource(&Source));
  page.Values.DBName = File + " ";
  EXPECT_FALSE(page.KeepsSource(&Source)) << "the text is compared exactly";
}

// Follows the ticks from the loaded catalogue to the convertor. Before loading, the selection is
// empty and the warning shows; right after Load it is gone, so loading alone leaves at least one
// table ticked.
TEST_F(SourcePages, NextOnTheObjectsPageNeedsATickedTableAndTheConvertorGetsTheTicks) {
  TObjectsToTransferPageModel page;
  EXPECT_EQ(page.Name(), "tsSourceDBObjectsToTransfer");
  EXPECT_EQ(page.LeaveWarning(), "You should select source tables to import") << "nothing loaded";
  Refresh();
  page.Selection.Load(&Source);
  EXPECT_EQ(page.LeaveWarning(), "");

  // Untick one table and one field of another: only the ticked objects are converted.
  TSelectionNode* orders = nullptr;
  TSelectionNode* customers = nullptr;
  for (const auto& root : page.Selection.Roots()) {
    if (root->Caption == "Orders") orders = root.get();
    if (root->Caption == "Customers") customers = root.get();
  }
  // Both pointers stay null if the captions are not found, and the lines below dereference them,
  // so the test has to stop here in that case.
  ASSERT_TRUE(orders && customers);
  page.Selection.Click(*orders);
  // This takes the last entry of the first group under Customers. The checks below use only its
  // id, so they do not depend on its caption.
  TSelectionNode& fax = *customers->Children[0]->Children.back();
  page.Selection.Click(fax);
  auto convertor = TCoreDBConvertor::Create<TMyDBConvertor>();
  convertor->SetObjectSelected(true, orders->Id);  // a stale tick from an earlier page visit
  page.ApplyTo(*convertor);
  EXPECT_FALSE(convertor->IsObjectSelected(orders->Id));
  EXPECT_FALSE(convertor->IsObjectSelected(fax.Id));
  // Unticking one entry below Customers must not take the table itself out of the transfer.
  EXPECT_TRUE(convertor->IsObjectSelected(customers->Id));
  int selected = 0;
  // Compares the convertor with the selection object by object, ticked or not. Each true adds 1 to
  // selected, and the check after the loop makes sure that the comparison met at least one ticked
  // object.
  page.Selection.ForEachObject([&](bool checked, TCoreItemId id) {
    EXPECT_EQ(convertor->IsObjectSelected(id), checked);
    selected += checked;
  });
  EXPECT_GT(selected, 0);
  // One unticked table is no reason to stay on the page as long as others are ticked.
  EXPECT_EQ(page.LeaveWarning(), "");

  // Unselect All on the tables leaves nothing to transfer.
  page.Selection.SetLevel(*orders, false, false);
  // Orders was unticked before and only names the level here, so the count reaches 0 only if the
  // other tables lose their ticks as well.
  EXPECT_EQ(page.Selection.CheckedTableCount(), 0);
  EXPECT_EQ(page.LeaveWarning(), "You should select source tables to import");
}

}  // namespace
