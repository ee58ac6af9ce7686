#include "zqQBTreeBuild.h"

#include "zqQBDesignerParts.h"
#include "zqQBOptions.h"
#include "zqQBSelectList.h"
#include "zqQBStandardParts.h"
#include "zqQBTrees.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;

namespace {

// The tree as indented text, one node per line ("+" expanded, "-" collapsed).
void Dump(const std::vector<TzqTreeNodeSpec>& nodes, int depth, std::string& out) {
  for (const auto& n : nodes) {
    out += std::string(depth * 2, ' ') + (n.Children.empty() ? " " : n.Expanded ? "+" : "-") + n.Text + "\n";
    Dump(n.Children, depth + 1, out);
  }
}
std::string Dump(const std::vector<TzqTreeNodeSpec>& nodes) {
  std::string out;
  Dump(nodes, 0, out);
  return out;
}

// The metadata of a catalogue with objects of two kinds in two schemas.
std::unique_ptr<TBuilder> Catalogue() {
  auto b = std::make_unique<TBuilder>(false);
  auto add = [&](TzqObjectKind kind, const char* schema, const char* name, bool system = false) {
    auto o = NewMetadataObject(kind, b->QB().MetadataContainer(), &b->Ctx());
    auto id = NewNode<TastTokenIdentifier>(&b->Ctx(), name, false);
    auto s = NewNode<TastTokenIdentifier>(&b->Ctx(), schema, false);
    o->SetName(id.get());
    o->SetSchema(s.get());
    o->System = system;
    b->QB().MetadataContainer()->AddObject(std::move(o));
  };
  add(TzqObjectKind::View, "sales", "recent");
  add(TzqObjectKind::Table, "sales", "orders");
  add(TzqObjectKind::Table, "hr", "staff");
  add(TzqObjectKind::Table, "sys", "columns", true);
  return b;
}

}  // namespace

TEST(QueryStructureTree, OneMemberAndUnions) {
  TBuilder b;
  b.Set("select c.name, c.city from customers c");
  const TzqTreeOptions& o = b.QB().TreeOptions();
  EXPECT_EQ(Dump(BuildQueryStructureTree(*b.QB().Query(), o)),
            "+Main\n"
            "  +FIELDS\n"
            "     c.name\n"
            "     c.city\n"
            "  +FROM\n"
            "     customers c\n");
  // A second member in a bracket group: UNIONS, the members' text, "()".
  b.Set("select id from customers union (select id from orders union select id from products)");
  EXPECT_EQ(Dump(BuildQueryStructureTree(*b.QB().Query(), o)),
            "+Main\n"
            "  +UNIONS\n"
            "    +Select customers.id From customers\n"
            "      +FIELDS\n"
            "         customers.id\n"
            "      +FROM\n"
            "         customers\n"
            "    +()\n"
            "      +Select orders.id From orders\n"
            "        +FIELDS\n"
            "           orders.id\n"
            "        +FROM\n"
            "           orders\n"
            "      +Select products.id From products\n"
            "        +FIELDS\n"
            "           products.id\n"
            "        +FROM\n"
            "           products\n");
  // Without fields nodes; rows that are not output are never listed.
  b.QB().TreeOptions().SetShowFields(false);
  b.Set("select name from customers where city = 'Oslo'");
  EXPECT_EQ(Dump(BuildQueryStructureTree(*b.QB().Query(), o)), "+Main\n  +FROM\n     customers\n");
}

TEST(QueryStructureTree, RebuildKeepsCollapsedUnionsNode) {
  TBuilder b;
  b.Set("select id from customers union select id from orders");
  TzqTreeViewQueryStructure& tree = *b.W->StructureTree();
  QTreeWidgetItem* unions = tree.topLevelItem(0)->child(0);
  ASSERT_EQ(unions->text(0), "UNIONS");
  unions->setExpanded(false);
  // A change of the model rebuilds the tree: the UNIONS node stays collapsed, although the
  // Main node above it carries the same model object.
  b.Member(1).AddObject("products");
  QApplication::processEvents();
  unions = tree.topLevelItem(0)->child(0);
  EXPECT_EQ(unions->text(0), "UNIONS");
  EXPECT_FALSE(unions->isExpanded());
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  // Choosing a member's node shows that member.
  tree.setCurrentItem(unions->child(1));
  EXPECT_EQ(b.QB().Query()->ActiveUnionSubQuery(), &b.Member(1));
  EXPECT_TRUE(b.Page(1).isVisible());
  EXPECT_FALSE(b.Page(0).isVisible());
}

TEST(MetadataTree, GroupingSortingAndLevels) {
  auto b = Catalogue();
  TzqMetadataTreeOptions o;
  TzqMetadataContainer& c = *b->QB().MetadataContainer();
  // One database: no database level; a node per schema; system objects hidden.
  EXPECT_EQ(Dump(BuildMetadataTree(c, b->Ctx(), o)),
            "+hr\n"
            "   staff\n"
            "+sales\n"
            "   orders\n"
            "   recent\n");
  o.SetHideSingleDatabaseNode(false);
  o.SetShowSystem(0, true);
  o.SetDefaultExpandLevel(1);
  EXPECT_EQ(Dump(BuildMetadataTree(c, b->Ctx(), o)),
            "+(current database)\n"
            "  -hr\n"
            "     staff\n"
            "  -sales\n"
            "     orders\n"
            "     recent\n"
            "  -sys\n"
            "     columns\n");
  // By kind, sorted by schema and name: the kinds come in the order of their first objects.
  o.SetGroupingType(TzqQBObjectsGroupingType::ogtType);
  o.SetShowSystem(0, false);
  o.SetDefaultExpandLevel(0);
  EXPECT_EQ(Dump(BuildMetadataTree(c, b->Ctx(), o)),
            "-Tables\n"
            "   hr.staff\n"
            "   sales.orders\n"
            "-Views\n"
            "   sales.recent\n");
  // The application's filter hides objects by their printed name.
  b->QB().OnFilterTable = [](const std::string& name, bool& visible) { visible = name != "hr.staff"; };
  EXPECT_EQ(Dump(BuildMetadataTree(c, b->Ctx(), o)), "-Tables\n   sales.orders\n-Views\n   sales.recent\n");
  b->QB().OnFilterTable = nullptr;
  o.SetSortingType(TzqQBObjectsSortingType::ostTypeName);
  o.SetGroupingType(TzqQBObjectsGroupingType::ogtNone);
  o.SetShowUser(1, false);
  EXPECT_EQ(Dump(BuildMetadataTree(c, b->Ctx(), o)), " hr.staff\n sales.orders\n");
}

TEST(MetadataTree, DoubleClickAndDropAddObjects) {
  TBuilder b;
  TzqTreeViewMetadata& tree = *b.W->MetadataTree();
  QTreeWidgetItem* customers = nullptr;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(0) == "customers") customers = *it;
  ASSERT_NE(customers, nullptr);
  TzqDatasource* ds = tree.AddNodeObjectAt(customers, QPoint(120, 80));
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(b.Sql(), "Select * From customers");
  EXPECT_EQ(b.Window("customers")->WindowRect().topLeft(), QPoint(120, 80));
  // A group node adds nothing.
  EXPECT_EQ(tree.AddNodeObjectAt(nullptr, QPoint()), nullptr);
}

// A column's node of the structure tree moves the member's columns grid to its row.
TEST(QueryStructureTree, FieldNodeSelectsTheGridRow) {
  const TzqDesignerParts saved = DesignerParts();
  UseStandardDesignerParts();
  {
    TBuilder b;
    b.Set("select c.name, c.city from customers c");
    IzqSelectListControl* grid = b.Member().SelectList()->GetGridControl();
    ASSERT_NE(grid, nullptr);
    QTreeWidgetItem* fields = b.W->StructureTree()->topLevelItem(0)->child(0);
    ASSERT_EQ(fields->text(0), "FIELDS");
    b.W->StructureTree()->setCurrentItem(fields->child(1));
    EXPECT_EQ(grid->GetCurrentRow(), 1);
    b.W->StructureTree()->setCurrentItem(fields->child(0));
    EXPECT_EQ(grid->GetCurrentRow(), 0);
  }
  DesignerParts() = saved;
}
