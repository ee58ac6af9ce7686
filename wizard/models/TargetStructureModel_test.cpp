// The rules of the database structure page without widgets: nwind.mdb's Shippers and
// Orders converted into a MySQL model in memory, its tree rows, the details of each kind
// of row, the editors' effect on the rows, and Next.
#include "TargetStructureModel.h"

#include <gtest/gtest.h>

#include "AccessMeta.h"
#include "BaseEngine.h"
#include "BaseOptions.h"
#include "CoreMetaConvertor.h"
#include "MigrateClassFactory.h"
#include "ModelTestSupport.h"
#include "MyEngine.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "MyWizardTexts.h"
#include "TestEnv.h"

using namespace modeltest;

namespace {

// Reduces rows to their captions, so that a test can compare presence and order in a single
// assertion. Sub-rows are not included.
std::vector<std::string> Properties(const std::vector<TTargetDetailRow>& rows) {
  std::vector<std::string> names;
  for (const TTargetDetailRow& row : rows) names.push_back(row.Property);
  return names;
}

// Searches the top level only and returns the first match. The pointer aims into the details
// passed in, so these must be a named variable that outlives it, not a temporary.
const TTargetDetailRow* FindDetail(const TTargetDetails& details, const std::string& property) {
  for (const TTargetDetailRow& row : details.Rows)
    if (row.Property == property) return &row;
  return nullptr;
}

// Converts two real tables once per test and fills the page from the result. GoogleTest makes a
// new fixture object for each test, so the renames one test does to Target do not reach another.
class TargetStructurePage : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SHARED_DATA();
    Engine = &InitMyEngine();
    Source.SetName(testenv::SharedFile("access/nwind.mdb"));
    ASSERT_TRUE(Source.Connect());
    Source.Tables().Refresh();
    // Only what is selected by id is converted, so each table and then its fields, indexes and
    // foreign keys are ticked one by one. The collections must be refreshed before that, or their
    // loops would have nothing to tick.
    auto convertor = Engine->CreateDBConvertor();
    for (const char* name : {"Shippers", "Orders"}) {
      TCoreTable* t = Source.Tables().Find(name);
      ASSERT_NE(t, nullptr) << name;
      t->Fields().Refresh();
      t->Indexes().Refresh();
      t->ForeignKeys().Refresh();
      convertor->SetObjectSelected(true, t->Id);
      for (int k = 0; k < t->Fields().Count(); ++k) convertor->SetObjectSelected(true, t->Fields()[k]->Id);
      for (int k = 0; k < t->Indexes().Count(); ++k) convertor->SetObjectSelected(true, t->Indexes()[k]->Id);
      for (int k = 0; k < t->ForeignKeys().Count(); ++k) convertor->SetObjectSelected(true, t->ForeignKeys()[k]->Id);
    }
    // Gives the in-memory model a server version to convert for, without any connection to a
    // server.
    Target.AssumeServerVersion("10.11.6-MariaDB");
    convertor->Convert(Source, Target);
    Page.ObjectDescription = [](const TMetaItem* item) { return MyObjectDescription(item); };
    // The same rule as in the MySQL controller: the base value first, and the MySQL lookup only
    // when that is empty.
    Page.DestPropertyValue = [](const TMetaItem* item, int kind, int index) {
      std::string value = TTargetStructurePageModel::BaseDestPropertyValue(item, kind);
      return value.empty() ? MyDestPropertyValue(item, kind, index) : value;
    };
    // Has to come last: the rows copy names and descriptions, so both the conversion and the
    // description hook must be in place.
    Page.Fill(*Engine, Target);
  }
  void TearDown() override { Source.Disconnect(); }

  // Tests look positions up by name rather than assume the order of the tables; -1 means the table
  // has no row.
  int TableRow(const std::string& name) const {
    for (size_t i = 0; i < Page.Rows().size(); ++i)
      if (Page.Rows()[i].Name == name) return static_cast<int>(i);
    return -1;
  }
  // The row of an item under a table's group (0 fields, 1 indexes, 2 foreign keys).
  TTargetRowRef ItemRow(const std::string& table, int group, const std::string& name) const {
    // An unknown table or item gives the default reference {-1, -1, -1}, for which Page.Row
    // returns null, so a wrong name shows up as a failed assertion. Children.at throws on a bad
    // group number instead of reading past the end.
    const int t = TableRow(table);
    if (t < 0) return {};
    const std::vector<TTargetTreeRow>& items = Page.Rows()[t].Children.at(group).Children;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].Name == name) return {t, group, static_cast<int>(i)};
    return {};
  }
  TTargetDetails Details(const TTargetRowRef& ref) { return Page.Details(ref, *Engine, Target, Source); }

  TBaseEngine* Engine = nullptr;
  TAccessDatabase Source;
  TMyDatabase Target;
  TTargetStructurePageModel Page;
};

// Walks the whole tree and checks it against the source: kinds, captions, ids and the fixed order
// of the three groups.
TEST_F(TargetStructurePage, TreeRowsFollowTheConvertedModel) {
  ASSERT_EQ(Page.Rows().size(), 2u);
  for (const TTargetTreeRow& table : Page.Rows()) {
    EXPECT_EQ(table.Kind, TargetRowKind::Table);
    // The id alone must lead back to the source table, since Details relies on the same link.
    const TCoreNamedItem* source = Source.FindItemById(table.Id);
    ASSERT_NE(source, nullptr) << table.Name;
    EXPECT_EQ(source->Name, table.Name);
    // Asserted rather than expected, because the loop below indexes the three groups without a
    // check.
    ASSERT_EQ(table.Children.size(), 3u);
    const std::pair<const char*, int> groups[] = {{"Fields", TargetRowKind::FieldsGroup},
                                                  {"Indexes", TargetRowKind::IndexesGroup},
                                                  {"Foreign Keys", TargetRowKind::ForeignKeysGroup}};
    const int itemKinds[] = {TargetRowKind::Field, TargetRowKind::Index, TargetRowKind::ForeignKey};
    for (int g = 0; g < 3; ++g) {
      const TTargetTreeRow& group = table.Children[g];
      EXPECT_EQ(group.Name, groups[g].first);
      EXPECT_EQ(group.Kind, groups[g].second);
      EXPECT_EQ(group.Id, -1);
      for (const TTargetTreeRow& item : group.Children) {
        EXPECT_EQ(item.Kind, itemKinds[g]) << item.Name;
        // Each field row names the source field it was made from (the converter adds
        // indexes of its own for the foreign keys).
        if (g == 0) {
          ASSERT_NE(Source.FindItemById(item.Id), nullptr) << item.Name;
        }
        EXPECT_FALSE(item.Description.empty()) << item.Name;
      }
    }
  }
  const TTargetRowRef shipVia = ItemRow("Orders", 0, "ShipVia");
  ASSERT_NE(Page.Row(shipVia), nullptr);
  EXPECT_EQ(Source.FindItemById(Page.Row(shipVia)->Id)->Name, "ShipVia");
  // Only the key to the converted Shippers is left of the Orders' keys.
  const std::vector<TTargetTreeRow>& keys = Page.Rows()[TableRow("Orders")].Children[2].Children;
  // Orders has other keys in the source, but their tables were not selected, so exactly one key
  // row may be left.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].Description, "(ShipVia) ref table Shippers (ShipperID)");
  // Two out-of-range cases: only two tables exist, so table 5 is past the end, and item 999 is
  // past the end of the first table's fields.
  EXPECT_EQ(Page.Row({5, -1, -1}), nullptr);
  EXPECT_EQ(Page.Row({0, 0, 999}), nullptr);
}

// One case per kind of row fixes which properties are listed and in which order; the second half
// checks how the numbered sub-rows pair up.
TEST_F(TargetStructurePage, DetailsOfEachKindOfRow) {
  const int shippers = TableRow("Shippers");
  const int orders = TableRow("Orders");
  ASSERT_GE(shippers, 0);
  ASSERT_GE(orders, 0);
  // A null Label means the text is not compared, as for the foreign key, whose name the test does
  // not fix. Word is the last part of both captions.
  struct TCase {
    const char* Name;
    TTargetRowRef Ref;
    std::vector<std::string> Properties;
    const char* Label;
    const char* Word;
  };
  // The two field cases differ on purpose: the integer one has Autoinc and no Charset or
  // Collation, the text one the reverse. No case lists a Schema row, as neither side of this pair
  // has schemas.
  const TCase cases[] = {
      {"table", {shippers, -1, -1}, {"Name", "Comment"}, " Details for table 'Shippers'", "table"},
      {"fields group", {shippers, 0, -1}, {"Name", "Comment", "Fields"}, " Details for table 'Shippers'", "table"},
      {"integer field",
       ItemRow("Shippers", 0, "ShipperID"),
       {"Name", "Data Type", "Not Null", "Autoinc", "Default", "Comment"},
       " Details for field 'ShipperID'",
       "field"},
      {"text field",
       ItemRow("Shippers", 0, "CompanyName"),
       {"Name", "Data Type", "Not Null", "Default", "Charset", "Collation", "Comment"},
       " Details for field 'CompanyName'",
       "field"},
      {"index",
       ItemRow("Shippers", 1, "PRIMARY"),
       {"Name", "Primary", "Unique", "Fields", "Comment"},
       " Details for index 'PRIMARY'",
       "index"},
      {"foreign key",
       {orders, 2, 0},
       {"Name", "Fields", "Foreign Table", "Foreign Fields", "On Delete", "On Update", "Comment"},
       nullptr,
       "foreign key"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Stops at a reference that names no row, so that a misspelt item does not show up as a
    // confusing list of missing properties.
    ASSERT_NE(Page.Row(c.Ref), nullptr);
    const TTargetDetails details = Details(c.Ref);
    EXPECT_EQ(Properties(details.Rows), c.Properties);
    if (c.Label) {
      EXPECT_EQ(details.Label, c.Label);
    }
    EXPECT_EQ(details.SourceCaption, std::string("Source ") + c.Word);
    EXPECT_EQ(details.TargetCaption, std::string("MySQL ") + c.Word);
  }

  // The numbered rows pair the source's items with the target's.
  const TTargetDetails fields = Details({shippers, 0, -1});
  const TTargetDetailRow* pairs = FindDetail(fields, "Fields");
  ASSERT_NE(pairs, nullptr);
  // All fields of Shippers were selected, so the count is that of the field rows and no side cuts
  // the pairing short.
  ASSERT_EQ(pairs->Children.size(), Page.Rows()[shippers].Children[0].Children.size());
  EXPECT_EQ(pairs->Children[0].Property, "No 1");
  EXPECT_EQ(pairs->Children[0].SourceValue, "ShipperID");
  EXPECT_EQ(pairs->Children[0].TargetValue, "ShipperID");
  const TTargetDetails key = Details({orders, 2, 0});
  const TTargetDetailRow* keyFields = FindDetail(key, "Fields");
  const TTargetDetailRow* referenced = FindDetail(key, "Foreign Fields");
  ASSERT_TRUE(keyFields && referenced);
  // The key has a single column: ShipVia in Orders refers to ShipperID in Shippers, one pair in
  // each of the two sub-lists.
  ASSERT_EQ(keyFields->Children.size(), 1u);
  EXPECT_EQ(keyFields->Children[0].SourceValue, "ShipVia");
  EXPECT_EQ(keyFields->Children[0].TargetValue, "ShipVia");
  ASSERT_EQ(referenced->Children.size(), 1u);
  EXPECT_EQ(referenced->Children[0].TargetValue, "ShipperID");
  const TTargetDetails shipperName = Details(ItemRow("Shippers", 0, "CompanyName"));
  const TTargetDetailRow* name = FindDetail(shipperName, "Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->SourceValue, "CompanyName");
  EXPECT_EQ(name->TargetValue, "CompanyName");

  // No row: nothing, and no captions.
  const TTargetDetails none = Details({});
  EXPECT_TRUE(none.Rows.empty());
  EXPECT_TRUE(none.Label.empty() && none.SourceCaption.empty() && none.TargetCaption.empty());
}

// Runs on one wizard and one model throughout, so the order matters: the column part expects the
// table name that the rename before it left behind.
TEST_F(TargetStructurePage, EditorsTakeTablesAndColumnsAndTheRowsFollowARename) {
  const int shippers = TableRow("Shippers");
  const int orders = TableRow("Orders");
  // Tables and fields answer true; a group, an index, a key and the empty reference answer false.
  const std::pair<TTargetRowRef, bool> editable[] = {
      {{shippers, -1, -1}, true}, {ItemRow("Orders", 0, "ShipVia"), true},
      {{shippers, 0, -1}, false}, {ItemRow("Shippers", 1, "PRIMARY"), false},
      {{orders, 2, 0}, false},    {{}, false}};
  for (const auto& [ref, can] : editable) EXPECT_EQ(Page.CanEdit(ref), can) << ref.Table << ref.Group << ref.Item;

  TTestWizard wizard;
  // The wizard takes ownership of the page below, so the test keeps a plain reference to go on
  // using it. The object itself does not move.
  auto owned = std::make_unique<TTargetStructurePageModel>();
  TTargetStructurePageModel& page = *owned;
  page.ObjectDescription = Page.ObjectDescription;
  // An extra page in front puts the tested one at index 1. A marked step then reads 1 and can be
  // told from the 0 that the refused edit must leave.
  wizard.AddPage(std::make_unique<TTargetStructurePageModel>());
  wizard.AddPage(std::move(owned));
  wizard.SetActiveIndex(1);
  page.Fill(*Engine, Target);

  // A refused dialog changes nothing.
  std::vector<std::string> asked;
  // Records what it was asked and answers false, like a dialog closed with Cancel.
  page.EditTable = [&](std::string& table) {
    asked.push_back(table);
    return false;
  };
  EXPECT_FALSE(page.Edit({shippers, -1, -1}, *Engine, Target));
  EXPECT_EQ(asked, std::vector<std::string>{"Shippers"});
  EXPECT_EQ(wizard.ChangedStep(), 0);

  // A renamed table: its row and the key that refers to it show the new name.
  page.EditTable = [&](std::string& table) {
    // Renames inside the model, so that the key in Orders follows, and then hands the new name
    // back through the parameter, as the EditTable hook requires.
    TMyTable* t = Target.MyTables().FindByName(table);
    RenameMyTable(Target, *t, "shippers_list");
    table = "shippers_list";
    return true;
  };
  ASSERT_TRUE(page.Edit({shippers, -1, -1}, *Engine, Target));
  EXPECT_EQ(page.Rows()[shippers].Name, "shippers_list");
  EXPECT_EQ(wizard.ChangedStep(), 1);
  // The key row belongs to another table than the one edited, so this text can only come from the
  // pass over all rows at the end of Edit.
  EXPECT_EQ(page.Rows()[orders].Children[2].Children[0].Description, "(ShipVia) ref table shippers_list (ShipperID)");

  // A renamed column: the column's row of the table two levels up, and the key again.
  page.EditColumn = [&](const std::string& table, std::string& column) {
    asked.push_back(table + "." + column);
    TMyTable* t = Target.MyTables().FindByName(table);
    RenameMyColumn(Target, *t, *t->MyFields().FindByName(column), "Shipper");
    column = "Shipper";
    return true;
  };
  // Searches the local page, not the fixture's: ItemRow would look in Page, whose rows are
  // separate.
  const TTargetRowRef shipVia = [&] {
    const std::vector<TTargetTreeRow>& fields = page.Rows()[orders].Children[0].Children;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].Name == "ShipVia") return TTargetRowRef{orders, 0, static_cast<int>(i)};
    return TTargetRowRef{};
  }();
  ASSERT_TRUE(page.Edit(shipVia, *Engine, Target));
  EXPECT_EQ(asked.back(), "Orders.ShipVia");
  // The reference still fits after the rename, because Edit changes the text of rows and not their
  // positions.
  EXPECT_EQ(page.Row(shipVia)->Name, "Shipper");
  EXPECT_FALSE(page.Row(shipVia)->Description.empty());
  // Both renames show in one description: the column from this edit and the table from the one
  // before.
  EXPECT_EQ(page.Rows()[orders].Children[2].Children[0].Description, "(Shipper) ref table shippers_list (ShipperID)");
}

// The tested page stands first and an empty one second, so that a change can be marked on either
// side of it.
TEST_F(TargetStructurePage, NextWritesTheScriptOnlyAfterAChange) {
  TTestWizard wizard;
  auto owned = std::make_unique<TTargetStructurePageModel>();
  TTargetStructurePageModel& page = *owned;
  EXPECT_EQ(page.Name(), "tsTargetDBStructure");
  EXPECT_EQ(page.Caption, "Database Structure");
  int written = 0;
  page.GenerateScript = [&] { ++written; };
  wizard.AddPage(std::move(owned));
  wizard.AddPage(std::make_unique<TTargetStructurePageModel>());
  // A change on a later page leaves the script as it is.
  wizard.SetActiveIndex(1);
  // Marks step 1, which lies after the tested page at index 0. Next on page 0 must not take that
  // for a change of its own.
  wizard.MarkStepChanged();
  wizard.SetActiveIndex(0);
  EXPECT_TRUE(page.ProcessPage());
  EXPECT_EQ(written, 0);
  // Now the active page is 0 itself, so its step counts as changed and the hook runs exactly once.
  wizard.MarkStepChanged();
  EXPECT_TRUE(page.ProcessPage());
  EXPECT_EQ(written, 1);
}

}  // namespace
