// The object selection page over the catalogue of nwind.mdb: the tree, the three-state
// ticks as clicks and the selection commands set them, what the convertor is handed, the
// details of the focused object and the description texts.
#include "SelectSourceObjectsFm.h"

#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "AccessMeta.h"
#include "BaseEngine.h"
#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "MySQLTables.h"
#include "ODBCMeta.h"
#include "ObjDescription.h"
#include "OdbcTestSupport.h"
#include "WizardTestSupport.h"

namespace {

// Looks only at direct children and compares the caption in column 0; null when none matches. A
// field is therefore reached in two steps, Child(Child(table, "Fields"), name), because the group
// rows stand between a table and its objects.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text) {
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0) == text) return parent->child(i);
  return nullptr;
}

// Reads the state the row itself holds, so a partly ticked group shows as PartiallyChecked here,
// while ForEachObject reports just true or false.
Qt::CheckState Tick(QTreeWidgetItem* item) {
  return item->checkState(TSelectSourceObjectsFrame::colImport);
}

// Loads the whole Access catalogue into a shown frame for each test, so every test starts with
// freshly ticked rows and may change them freely.
class ObjectSelection : public wizardtest::ScratchHome {
 protected:
  // The order matters: the table names come first, then the parts of each table, and the frame
  // last. LoadDatabase makes rows only for tables that have fields, so fields read after it would
  // come too late for the tree.
  void SetUp() override {
    ScratchHome::SetUp();
    TV_REQUIRE_SHARED_DATA();
    Source.SetName(testenv::SharedFile("access/nwind.mdb"));
    ASSERT_TRUE(Source.Connect());
    Source.Tables().RefreshNames();
    for (int i = 0; i < Source.Tables().Count(); ++i) {
      Source.Tables()[i]->Fields().Refresh();
      Source.Tables()[i]->Indexes().Refresh();
      Source.Tables()[i]->ForeignKeys().Refresh();
    }
    // The tests click at pixel positions, so the frame needs a size and must be shown for its rows
    // to have a place on screen.
    Frame.resize(700, 500);
    Frame.show();
    Frame.LoadDatabase(&Source);
  }
  void TearDown() override {
    Source.Disconnect();
    ScratchHome::TearDown();
  }
  // Searches top-level rows only, which is enough here because the Access tables stand at the top
  // of the tree without a schema row above them.
  QTreeWidgetItem* Table(const char* name) {
    for (int i = 0; i < Frame.tlSourceDB->topLevelItemCount(); ++i)
      if (Frame.tlSourceDB->topLevelItem(i)->text(0) == name) return Frame.tlSourceDB->topLevelItem(i);
    return nullptr;
  }
  // Clicks the way a user does, through the viewport. A row under a collapsed parent has no
  // rectangle, so the ancestors are expanded first; the rectangle is in viewport coordinates, so
  // it is taken after scrolling.
  void ClickImport(QTreeWidgetItem* item) {
    QTreeWidget& tree = *Frame.tlSourceDB;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    tree.scrollToItem(item);
    const QRect cell = tree.visualRect(tree.indexFromItem(item, TSelectSourceObjectsFrame::colImport));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Counts tables, fields, indexes and foreign keys together. Group rows such as "Fields" are not
  // reported by ForEachObject and so do not enter the number.
  int Ticked() {
    int n = 0;
    Frame.ForEachObject([&n](bool checked, TCoreItemId) { n += checked ? 1 : 0; });
    return n;
  }
  // Declared before the frame and so destroyed after it: the frame holds a plain pointer to this
  // database from LoadDatabase on.
  TAccessDatabase Source;
  TSelectSourceObjectsFrame Frame;
};

TEST_F(ObjectSelection, TicksFollowTheClicksAndTheConvertorGetsEachObjectsTick) {
  QTreeWidgetItem* customers = Table("Customers");
  ASSERT_NE(customers, nullptr);
  EXPECT_TRUE(customers->isExpanded() || Frame.tlSourceDB->topLevelItem(0)->isExpanded());
  QTreeWidgetItem* fields = Child(customers, "Fields");
  QTreeWidgetItem* keys = Child(customers, "Foreign Keys");
  ASSERT_NE(fields, nullptr);
  ASSERT_EQ(keys->childCount(), 0);
  EXPECT_EQ(Tick(keys), Qt::Unchecked) << "a group without items starts unticked";
  // The starting count is the baseline, so the checks below depend on differences and not on how
  // many objects the file holds.
  const int all = Ticked();

  // One field of a group off: the group is indeterminate, and the field is not converted.
  QTreeWidgetItem* fax = Child(fields, "Fax");
  ClickImport(fax);
  EXPECT_EQ(Tick(fax), Qt::Unchecked);
  EXPECT_EQ(Tick(fields), Qt::PartiallyChecked);
  // Exactly one less: the indeterminate group is not an object, and the table keeps its own tick
  // although one of its fields lost one.
  EXPECT_EQ(Ticked(), all - 1);
  TCoreItemId faxId = 0;
  // Keeps the last unticked id it meets. That identifies the field because a single object is
  // unticked at this point.
  Frame.ForEachObject([&](bool checked, TCoreItemId id) {
    if (!checked) faxId = id;
  });
  EXPECT_EQ(Source.FindItemById(faxId)->Name, "Fax");
  // A click on the indeterminate group ticks it and all its fields.
  ClickImport(fields);
  EXPECT_EQ(Tick(fields), Qt::Checked);
  EXPECT_EQ(Tick(fax), Qt::Checked);
  // Every field off leaves the group unticked.
  for (int i = 0; i < fields->childCount(); ++i) ClickImport(fields->child(i));
  // The clicks clear one field at a time, so the group passes through the indeterminate state and
  // becomes unticked with the last one.
  EXPECT_EQ(Tick(fields), Qt::Unchecked);
  // Invert on the group's children inverts each, and the group follows.
  Frame.tlSourceDB->setCurrentItem(fields);
  // The focused row is a group, so the command works on its children. All of them are unticked at
  // this point, so inverting ticks them all.
  Frame.aInvertSelection->trigger();
  EXPECT_EQ(Tick(fields), Qt::Checked);
  EXPECT_EQ(Tick(fax), Qt::Checked);

  // A table row, and the space bar on the focused row.
  EXPECT_EQ(Frame.CheckedTableCount(), 9);
  ClickImport(customers);
  EXPECT_EQ(Frame.CheckedTableCount(), 8);
  Frame.tlSourceDB->setCurrentItem(customers);
  Frame.tlSourceDB->setFocus();
  // The key goes to the tree's current row, so the row is made current and the tree focused before
  // the key is sent; the space bar then restores the tick the click removed, 8 to 9.
  QTest::keyClick(Frame.tlSourceDB, Qt::Key_Space);
  EXPECT_EQ(Frame.CheckedTableCount(), 9);
  // Unselect All on a table row works on the table rows.
  Frame.UpdateSelectCaptions();
  EXPECT_EQ(Frame.aUnselectAll->text().toStdString(), "Unselect All Tables");
  // A focused table is no group, so the command covers the row and its siblings. Here these are
  // all nine tables, and the count drops to 0.
  Frame.aUnselectAll->trigger();
  EXPECT_EQ(Frame.CheckedTableCount(), 0);
}

TEST_F(ObjectSelection, TheDetailsDescribeTheFocusedObject) {
  QTreeWidgetItem* orders = Table("Orders");
  QTreeWidgetItem* field = Child(Child(orders, "Fields"), "EmployeeID");
  ASSERT_NE(field, nullptr);
  Frame.tlSourceDB->setCurrentItem(field);
  QTreeWidget& details = *Frame.tlSourceDetails;
  // Each row is flattened to "caption=value", so one comparison checks the captions, the values,
  // their order and that no further row is present.
  std::vector<std::string> rows;
  for (int i = 0; i < details.topLevelItemCount(); ++i)
    rows.push_back(details.topLevelItem(i)->text(0).toStdString() + "=" +
                   details.topLevelItem(i)->text(1).toStdString());
  EXPECT_EQ(rows, (std::vector<std::string>{"Name=EmployeeID", "Data Type=INTEGER", "Not Null=No", "Autoinc=No",
                                            "Default=", "Comment=Same entry as in Employees table."}))
      << "an integer field that is not auto-increment has no Increment and Seed rows";
  EXPECT_EQ(Frame.laSourceDetailsHint->text().toStdString(), " Details for field 'EmployeeID'");

  QTreeWidgetItem* keys = Child(orders, "Foreign Keys");
  ASSERT_GT(keys->childCount(), 0);
  // Moving the focus fills the same details tree anew, so the reference taken above stays usable
  // and now shows the key's rows.
  Frame.tlSourceDB->setCurrentItem(keys->child(0));
  EXPECT_EQ(details.topLevelItem(0)->text(0).toStdString(), "Name");
  EXPECT_NE(Frame.laSourceDetailsHint->text().toStdString().find("Details for foreign key"), std::string::npos);
  EXPECT_NE(keys->child(0)->text(1).toStdString().find(") ref on "), std::string::npos);
}

// A source with schemas (PostgreSQL): every schema is a row holding its tables, and a click
// on a schema's Import cell unticks or ticks its tables together.
class ObjectSelectionSchemas : public wizardtest::ScratchHome {};

TEST_F(ObjectSelectionSchemas, TablesStandUnderTheirSchemaAndTheSchemaTicksThemTogether) {
  TV_REQUIRE_SERVICE("postgres");
  // The process id keeps the schemas of test runs sharing one server apart.
  const std::string a = "tv_sel_a_" + std::to_string(getpid()), b = "tv_sel_b_" + std::to_string(getpid());
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  for (const std::string& schema : {a, b}) {
    // Process ids come round again, so a schema left behind by an earlier run is removed before
    // the new one is created.
    pg.Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    pg.Exec("CREATE SCHEMA " + schema);
  }
  // Drops the schemas in its destructor, so they also go when a failed ASSERT leaves the test
  // early. It is declared after the connection it refers to and is therefore destroyed while that
  // is still open.
  struct TDrop {
    odbctest::Conn& Pg;
    std::string A, B;
    ~TDrop() {
      for (const std::string& schema : {A, B}) Pg.Exec("DROP SCHEMA " + schema + " CASCADE");
    }
  } drop{pg, a, b};
  pg.Exec("CREATE TABLE " + a + ".orders (id INT PRIMARY KEY, total NUMERIC(10,2))");
  pg.Exec("CREATE TABLE " + a + ".lines (id INT PRIMARY KEY, order_id INT REFERENCES " + a + ".orders(id))");
  pg.Exec("CREATE TABLE " + b + ".orders (id INT)");
  TODBCDatabase source;
  source.DriverConnectString = *odbctest::PostgresConnStr();
  ASSERT_TRUE(source.Connect());
  source.Tables().RefreshNames();
  for (int i = 0; i < source.Tables().Count(); ++i) {
    source.Tables()[i]->Fields().Refresh();
    source.Tables()[i]->ForeignKeys().Refresh();
  }
  {
    // The inner scope destroys the frame before the source it points to is disconnected.
    TSelectSourceObjectsFrame frame;
    frame.resize(700, 500);
    frame.show();
    frame.LoadDatabase(&source);
    QTreeWidget& tree = *frame.tlSourceDB;
    QTreeWidgetItem *rowA = nullptr, *rowB = nullptr;
    // The rows are found by name, since the database may list further schemas and their position
    // is not known.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = tree.topLevelItem(i);
      if (row->text(0).toStdString() == a) rowA = row;
      if (row->text(0).toStdString() == b) rowB = row;
    }
    ASSERT_NE(rowA, nullptr) << "every schema of the database is listed, not only the current one";
    ASSERT_NE(rowB, nullptr);
    ASSERT_EQ(rowA->childCount(), 2);
    ASSERT_EQ(rowB->childCount(), 1);
    QTreeWidgetItem* lines = Child(rowA, "lines");
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(Child(lines, "Foreign Keys"), nullptr);
    EXPECT_EQ(Child(lines, "Foreign Keys")->childCount(), 1);
    // Other schemas may hold tables too, so the count is again a baseline: unticking the first
    // schema takes away its two tables, orders and lines.
    const int all = frame.CheckedTableCount();
    tree.scrollToItem(rowA);
    const QRect cell = tree.visualRect(tree.indexFromItem(rowA, TSelectSourceObjectsFrame::colImport));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Tick(rowA), Qt::Unchecked);
    EXPECT_EQ(Tick(lines), Qt::Unchecked);
    EXPECT_EQ(Tick(rowB->child(0)), Qt::Checked) << "the other schema's table of the same name";
    EXPECT_EQ(frame.CheckedTableCount(), all - 2);
    // The first click changes ticks but not the layout, so the same cell is clicked again to tick
    // the schema and both its tables.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(frame.CheckedTableCount(), all);
  }
  source.Disconnect();
}

// Builds the objects by hand, without a database, to check the texts alone: which parts appear, in
// which order, and what an unsuitable kind or a null object gives.
TEST(ObjectTexts, DescriptionsOfFieldsIndexesAndKeys) {
  TCoreField field;
  field.TypeName = "VARCHAR";
  field.FieldType = TSQLFieldType::sqlftVarchar;
  field.Size = 30;
  field.NotNull = true;
  field.Collation = "latin1_bin";
  field.DefaultValue = "'x'";
  EXPECT_EQ(FieldDescriptionText(field), "VARCHAR(30) NOT NULL COLLATE latin1_bin DEFAULT 'x'");
  EXPECT_EQ(DescriptionValue(&field, DescKind::Collation), "latin1_bin");
  TCoreField number;
  number.FieldType = TSQLFieldType::sqlftInteger;
  EXPECT_EQ(DescriptionValue(&number, DescKind::Charset), "") << "no charset rows for numbers";
  EXPECT_EQ(DescriptionValue(&number, DescKind::Primary), "") << "an index kind on a field";
  EXPECT_EQ(DescriptionValue(nullptr, DescKind::Name), "");

  TCoreIndex index;
  index.Primary = true;
  index.IndexType = TSQLIndexType::sqlitClustered;
  index.FilterCondition = "a > 1";
  EXPECT_EQ(IndexDescriptionText(index), "CLUSTERED PRIMARY (a > 1)") << "no parts: the filter condition";
  EXPECT_EQ(DescriptionValue(&index, DescKind::IndexType), "Clustered");

  TCoreForeignKey key;
  key.KeyColumns.Add("order id");
  key.KeyColumns.Add("line");
  key.ForeignKeyColumns.Add("say \"hi\"");
  key.ForeignTableName = "Orders";
  key.ForeignTableSchema = "dbo";
  key.ForeignTableCatalog = "Shop";
  // Only names that need it are quoted: order id has a blank, line stays bare, and the quotes
  // inside say "hi" are doubled within the outer pair.
  EXPECT_EQ(ForeignKeyDescriptionText(key), "(\"order id\",line) ref on Shop.dbo.Orders (\"say \"\"hi\"\"\")");
  key.DeleteAction = TForeignKeyAction::fkaCascade;
  EXPECT_EQ(DescriptionValue(&key, DescKind::OnDelete), "CASCADE");
  // The position counts from 0 and the caption from 1, so position 1 reads "No 2".
  EXPECT_EQ(DescriptionCaption(DescKind::KeyColumn, 1), "No 2");
}

// Tables of the MySQL model with foreign keys to the named tables.
class DependencyOrder : public ::testing::Test {
 protected:
  // Order() dereferences the global engine, so it has to exist before any test body runs.
  void SetUp() override { InitMyEngine(); }
  // Appends to the collection, so the order of the calls is the collection order that the expected
  // results rely on.
  void Table(const std::string& name, const std::vector<std::string>& references) {
    TMyTable* table = Database.MyTables().Add();
    table->SetName(name);
    for (const std::string& r : references) table->ForeignKeys().Add()->SetForeignTableName(r);
  }
  // The sort gives positions in the collection, not tables; they are turned into names to make the
  // expectations readable.
  std::vector<std::string> Order() {
    std::vector<std::string> names;
    for (int i : SortTablesByDependencies(*GetGlobalEngine(), Database.MyTables()))
      names.push_back(Database.MyTables().GetItem(i)->GetName());
    return names;
  }
  TMyCatalogDatabase Database;
};

// products and customers refer to nothing and come first, in collection order. orders can follow
// once customers is placed, and lines waits for both orders and products.
TEST_F(DependencyOrder, ReferencedTablesComeFirstAndCyclesLast) {
  Table("lines", {"orders", "products"});
  Table("orders", {"customers", "orders"});  // a reference to itself is ignored
  Table("products", {});
  Table("customers", {});
  EXPECT_EQ(Order(), (std::vector<std::string>{"products", "customers", "orders", "lines"}));
}

// a and b refer to each other and c needs a, so only free can be placed by its references. The
// other three are appended as they stand in the collection: a, c, b.
TEST_F(DependencyOrder, TablesInACycleAndTheirDependentsFollowInCollectionOrder) {
  Table("a", {"b"});
  Table("free", {});
  Table("c", {"a"});
  Table("b", {"a"});
  EXPECT_EQ(Order(), (std::vector<std::string>{"free", "a", "c", "b"}));
}

}  // namespace
