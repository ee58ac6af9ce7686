// The ticks of the object selection page without widgets: clicks and the select commands
// over a small catalogue.
#include "ObjectSelectionModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "AccessMeta.h"
#include "TestEnv.h"

namespace {

// The catalogue of nwind.mdb: its tables with their fields, indexes and foreign keys.
class ObjectSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SHARED_DATA();
    Source.SetName(testenv::SharedFile("access/nwind.mdb"));
    ASSERT_TRUE(Source.Connect());
    Source.Tables().RefreshNames();
    for (int i = 0; i < Source.Tables().Count(); ++i) {
      Source.Tables()[i]->Fields().Refresh();
      Source.Tables()[i]->Indexes().Refresh();
      Source.Tables()[i]->ForeignKeys().Refresh();
    }
    Model.Load(&Source);
  }
  void TearDown() override { Source.Disconnect(); }
  TSelectionNode& Table(const std::string& name) {
    for (const auto& root : Model.Roots())
      if (root->Caption == name) return *root;
    throw std::runtime_error("no table " + name);
  }
  TAccessDatabase Source;
  TObjectSelectionModel Model;
};

TEST_F(ObjectSelection, EverythingStartsTickedButEmptyGroups) {
  const int tables = static_cast<int>(Model.Roots().size());
  EXPECT_EQ(Model.CheckedTableCount(), tables);
  TSelectionNode& categories = Table("Categories");
  ASSERT_EQ(categories.Children.size(), 3u);
  TSelectionNode& keys = *categories.Children[2];
  EXPECT_EQ(keys.Caption, "Foreign Keys");
  EXPECT_EQ(keys.State, TSelectionState::Unchecked) << "Categories references no table";
  EXPECT_FALSE(TObjectSelectionModel::SelectCommandsApply(keys));
  int ticked = 0, objects = 0;
  Model.ForEachObject([&](bool checked, TCoreItemId) {
    ticked += checked;
    ++objects;
  });
  EXPECT_EQ(ticked, objects);
  EXPECT_GT(objects, tables);
}

TEST_F(ObjectSelection, ClicksAndCommandsKeepTheParentsTrue) {
  TSelectionNode& fields = *Table("Orders").Children[0];
  ASSERT_GE(fields.Children.size(), 2u);
  Model.Click(*fields.Children[0]);
  EXPECT_EQ(fields.State, TSelectionState::Partial);
  EXPECT_EQ(TObjectSelectionModel::KindText(*fields.Children[0]), "Fields");
  Model.SetLevel(*fields.Children[1], true, false);  // invert the fields
  EXPECT_EQ(fields.Children[0]->State, TSelectionState::Checked);
  EXPECT_EQ(fields.Children[1]->State, TSelectionState::Unchecked);
  Model.Click(fields);  // a group row sets its children to the opposite of its tick
  EXPECT_EQ(fields.State, TSelectionState::Checked);
  EXPECT_EQ(fields.Children[1]->State, TSelectionState::Checked);
  // The table commands reach every table; a partly ticked row stays when inverted.
  Model.SetLevel(Table("Orders"), false, false);
  EXPECT_EQ(Model.CheckedTableCount(), 0);
  Model.Click(Table("Orders"));
  EXPECT_EQ(Model.CheckedTableCount(), 1);
  EXPECT_EQ(TObjectSelectionModel::KindText(Table("Orders")), "Tables");
}

}  // namespace
