// The migration wizard driven through its pages as a user drives them, against real
// sources (nwind.mdb, an SQLite file through ODBC) and the MariaDB test server; the saved
// projects run with the real Tarvosk_capp.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <filesystem>
#include <set>

#include "CoreMeta.h"
#include "DataFilterBuilderF.h"
#include "DataTablesFm.h"
#include "DetailedProgressF.h"
#include "FilterControl.h"
#include "MyEditColumnF.h"
#include "MyEditDataTypeMapF.h"
#include "MyEditTableF.h"
#include "MyProfileClasses.h"
#include "ODBCConnectFm.h"
#include "OdbcTestSupport.h"
#include "OleDBConnectFm.h"
#include "Process.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SelectSourceObjectsFm.h"
#include "SourceDatabases.h"
#include "WizardPagesTestSupport.h"

namespace {

using namespace pagestest;

// The driver manager settles where the system data sources are on its first use.
const bool kPrivateOdbcIni = (odbctest::IniDir(), true);

// The runner is taken from the build tree, so a test that calls RunCapp needs it built beforehand.
std::string CappPath() {
  return testenv::BuildDir() + "/comserver/capp/Tarvosk_capp";
}

// Runs the saved project with the console runner; fails the test on a failed run.
void RunCapp(const std::string& project) {
  TProcessOptions options;
  options.MergeErrors = true;
  const TProcessResult result = RunProcess(CappPath(), {project}, options);
  // EXPECT and not ASSERT: a failed run is reported with the runner's output, and the caller still
  // goes on to compare the rows, which shows how far the copy came.
  EXPECT_EQ(result.ExitCode, 0) << result.Output;
}

// Searches one level: the children of the parent, or the top level rows without one. The text of
// column 0 must match exactly, and the first match wins. The result is null when nothing matches,
// so callers that use the row directly rely on it being there.
QTreeWidgetItem* FindRow(QTreeWidget& tree, const QString& text, QTreeWidgetItem* parent = nullptr) {
  const int n = parent ? parent->childCount() : tree.topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
    if (item->text(0) == text) return item;
  }
  return nullptr;
}

// A click on the cell as a user makes it.
void ClickCell(QTreeWidget& tree, QTreeWidgetItem* item, int column, bool doubleClick = false) {
  // A fatal assertion leaves this helper and not the test that called it; the test then goes on
  // without the click having been made.
  ASSERT_NE(item, nullptr);
  tree.scrollToItem(item);
  // The rectangle is in viewport coordinates and is empty for a row that is not laid out in view.
  // That is why the tree scrolls to the item first and why the clicks go to the viewport and not
  // to the tree.
  const QRect cell = tree.visualRect(tree.indexFromItem(item, column));
  // A double click is a press and release followed by the second press (the view wants the
  // first one on the same cell).
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
  if (doubleClick) QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
  QApplication::processEvents();
}

// Order and duplicates are lost here, so a comparison of two such sets tells which rows exist, not
// how often. Where the number of rows matters, the tests count them separately.
std::set<std::string> AsSet(const std::vector<std::string>& rows) {
  return {rows.begin(), rows.end()};
}

// ---- nwind.mdb, structure and data ----

class NorthwindMigration : public PagesTest {};

// One pass through the whole life of a migration: connect, leave objects out, change a type rule,
// rename a table and a column, run the script, compare the server with the model, save the
// project, copy the rows with the console runner and load the project again. The steps build on
// each other: the renames made on the structure page are expected in the script, on the server, in
// the table mapping and in the summary.
TEST_F(NorthwindMigration, StructureAndDataThroughThePagesAndTheSavedProjectCopiesTheSameRows) {
  TV_REQUIRE_SHARED_DATA();
  auto form = Open();
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsConnectionType");
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 1. Connection Type");
  ClickButton(form->rbAccessDB);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSourceDatabase");
  EXPECT_FALSE(form->bNext->isEnabled()) << "no file named yet";
  connecttest::TypeInto(form->AccessConnectFrame->cbAccessDB, QString::fromStdString(Northwind()));
  EXPECT_EQ(form->SourceDatabasePage().ConnectionText(), Northwind()) << "the frame's file is the page's";
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSourceObjectsToExtract");
  // The pointer is kept to compare addresses later: the same object after Back and Next means that
  // the source page did not make a new connection.
  TCoreDatabase* source = form->WizardModel().SourceDatabase();
  ASSERT_NE(source, nullptr);
  // Back and Next again without a change reconnects nothing.
  Click(*form, "< &Back");
  Next(*form);
  EXPECT_EQ(form->WizardModel().SourceDatabase(), source);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsMigrationType");
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSourceDBObjectsToTransfer");

  // Leave out a table and a field: only ticked objects are converted.
  TSelectSourceObjectsFrame& objects = *form->SelectSourceObjectsFrame;
  QTreeWidget& tree = *objects.tlSourceDB;
  // The sample database offers nine tables. The later counts follow from this one: one table is
  // unticked, so 8 are converted, created and listed for copying.
  EXPECT_EQ(objects.CheckedTableCount(), 9);
  // Without a ticked table the page stays, and says why.
  tree.setCurrentItem(tree.topLevelItem(0));
  objects.aUnselectAll->trigger();
  {
    TScriptedDialogs dialogs;
    // The answer is queued before Next is clicked, because the dialog opens and has to be answered
    // while that click is still being handled. Seen then holds the text of each dialog in the
    // order of their opening.
    dialogs.ThenClick("OK");
    Next(*form);
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("You should select source tables to import"), std::string::npos) << dialogs.Seen[0];
  }
  ASSERT_EQ(PageOf(*form), "tsSourceDBObjectsToTransfer");
  objects.aSelectAll->trigger();
  EXPECT_EQ(objects.CheckedTableCount(), 9);
  QTreeWidgetItem* umsaetze = FindRow(tree, "Umsätze");
  ClickCell(tree, umsaetze, TSelectSourceObjectsFrame::colImport);
  EXPECT_EQ(objects.CheckedTableCount(), 8);
  // The frame's own count was checked just before; this one asks the page model, which is what the
  // later steps work from.
  EXPECT_EQ(form->ObjectsToTransferPage().Selection.CheckedTableCount(), 8) << "the tree shows the page's ticks";
  QTreeWidgetItem* customers = FindRow(tree, "Customers");
  customers->setExpanded(true);
  QTreeWidgetItem* fields = FindRow(tree, "Fields", customers);
  fields->setExpanded(true);
  ClickCell(tree, FindRow(tree, "Fax", fields), TSelectSourceObjectsFrame::colImport);
  // Fax is off while the other fields stay ticked, so their common parent shows the state in
  // between.
  EXPECT_EQ(fields->checkState(TSelectSourceObjectsFrame::colImport), Qt::PartiallyChecked);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsTransferType");
  // On a structure and data run this page is step 6. A data-only run leaves out the page of
  // objects to transfer and shows the same page as step 5.
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 6. Transfer type.");
  // SetUp has just created this database for the test, so the tables found in it later can only
  // come from the script run below.
  TypeServer(*form, Database);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsAdvancedOptions");

  // The money rule becomes DECIMAL(12,2) in the rule dialog.
  QTreeWidgetItem* money = FindRow(*form->tlDataTypeMappings, "MONEY");
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(S(money->text(1)), "DECIMAL(19,4)");
  {
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) {
      // The cast is to a reference: if another dialog opens here, it throws std::bad_cast instead
      // of going on with a wrong pointer.
      auto& dialog = dynamic_cast<TfmMyEditDataTypeMap&>(d);
      EXPECT_EQ(S(dialog.edSourceType->text()), "MONEY");
      EXPECT_TRUE(dialog.cbUseSize->isChecked());
      dialog.seSize->setFocus();
      connecttest::TypeInto(dialog.seSize, "12");
      connecttest::TypeInto(dialog.seScale, "2");
      Click(d, "&OK");
    });
    // The double click returns after the dialog is closed, so the lambda above has run by the next
    // line.
    ClickCell(*form->tlDataTypeMappings, money, 1, true);
  }
  // The row found before the dialog is read again through the same pointer, so the mapping list
  // has to keep its items when a rule changes. A list that is rebuilt would need a new search
  // here.
  EXPECT_EQ(S(money->text(1)), "DECIMAL(12,2)");
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsTargetDBStructure");
  QTreeWidget& target = *form->tlTargetDB;
  // Nine source tables less the unticked one.
  EXPECT_EQ(target.topLevelItemCount(), 8);
  EXPECT_EQ(FindRow(target, "Umsätze"), nullptr);

  // The table and column editors: Shippers becomes shippers_list, Orders.ShipVia Shipper.
  {
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) {
      auto& dialog = dynamic_cast<TfmEditTable&>(d);
      connecttest::TypeInto(dialog.EditTableFrame->edTableName, "shippers_list");
      Click(d, "&OK");
    });
    ClickCell(target, FindRow(target, "Shippers"), 0, true);
  }
  ASSERT_NE(FindRow(target, "shippers_list"), nullptr);
  // The rows are looked up after the table was renamed, but orders and orderFields are used again
  // after the column edit below. That edit therefore has to change the texts of the tree's items
  // and not replace the items.
  QTreeWidgetItem* orders = FindRow(target, "Orders");
  orders->setExpanded(true);
  QTreeWidgetItem* orderFields = FindRow(target, "Fields", orders);
  orderFields->setExpanded(true);
  {
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) {
      auto& dialog = dynamic_cast<TfmEditColumn&>(d);
      EXPECT_EQ(S(dialog.EditColumnFrame->edFieldName->text()), "ShipVia");
      // The name of another column, in another letter case, is refused.
      connecttest::TypeInto(dialog.EditColumnFrame->edFieldName, "employeeid");
      // This OK opens the message about the name already in use, on top of the editor. The second
      // queued answer closes it before Click returns, and the editor must still be open after
      // that.
      Click(d, "&OK");
      EXPECT_TRUE(d.isVisible());
      // The blank at the end is typed on purpose: the tree is expected to show the name without
      // it.
      connecttest::TypeInto(dialog.EditColumnFrame->edFieldName, "Shipper ");
      Click(d, "&OK");
    });
    dialogs.ThenClick("OK");
    ClickCell(target, FindRow(target, "ShipVia", orderFields), 0, true);
    // Two dialogs were opened, one inside the other: the column editor comes first in Seen and its
    // refusal second.
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_EQ(dialogs.Seen[1], "Information: Field 'employeeid' already exists in the table.");
  }
  EXPECT_NE(FindRow(target, "Shipper", orderFields), nullptr);
  QTreeWidgetItem* orderKeys = FindRow(target, "Foreign Keys", orders);
  // The keys are searched by their text, so the test does not depend on the order in which the
  // table's foreign keys are listed. The text must hold the new column name and the new table name
  // together.
  bool keyFollowed = false;
  for (int i = 0; i < orderKeys->childCount(); ++i)
    if (S(orderKeys->child(i)->text(1)) == "(Shipper) ref table shippers_list (ShipperID)") keyFollowed = true;
  EXPECT_TRUE(keyFollowed) << "the foreign key follows both renames";
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDatabaseScript");
  const std::string script = S(form->seSQLScript->text());
  // Freight is a money column of the source, so its type in the script shows that the rule edited
  // two pages earlier was used for the conversion.
  EXPECT_NE(script.find("`Freight` DECIMAL(12,2)"), std::string::npos) << script;
  EXPECT_NE(script.find("CREATE TABLE `shippers_list`"), std::string::npos);
  EXPECT_NE(script.find("REFERENCES `shippers_list`"), std::string::npos);
  const size_t customersAt = script.find("CREATE TABLE `Customers`");
  ASSERT_NE(customersAt, std::string::npos);
  // The search is cut to the text between this CREATE TABLE and its closing ")ENGINE", so that a
  // `Fax` column of another table does not count. If ")ENGINE" were not found, the piece would run
  // to the end of the script.
  EXPECT_EQ(script.substr(customersAt, script.find(")ENGINE", customersAt) - customersAt).find("`Fax`"),
            std::string::npos)
      << "the unticked field is not converted";
  // Execution points are line numbers counted from 1. A value of 0 means that there is no mark, as
  // after the completed run further down.
  EXPECT_EQ(form->GetExecutionPoint(), 1);
  {
    // Going on without executing asks for the execution once.
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Next(*form);
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("Please press the 'Execute Database Script' button to create the destination MySQL "
                                   "database."),
              std::string::npos);
    EXPECT_EQ(PageOf(*form), "tsDatabaseScript");
  }
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    // With one answer queued and one dialog expected, a question about a failing statement would
    // show up as a difference here, before the error count is looked at.
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("Execution completed.\nStatements processed: "), std::string::npos)
        << dialogs.Seen[0];
    EXPECT_NE(dialogs.Seen[0].find("Errors occurred: 0"), std::string::npos);
  }
  EXPECT_EQ(form->GetExecutionPoint(), 0) << "a completed run removes the mark";

  // What the server holds is what the model says.
  TMetaTables& model = GetGlobalEngine()->GetTables(form->WizardModel().TargetModel());
  // Both sides are reduced to strings of the same form, "table.column" and "table->referenced
  // table". Two foreign keys from one table to the same other table would fall together into one
  // entry, on both sides alike.
  std::set<std::string> modelColumns, modelKeys;
  for (int i = 0; i < model.Count(); ++i) {
    auto& table = dynamic_cast<TMyTable&>(*model.GetItem(i));
    for (int k = 0; k < table.MyFields().Count(); ++k)
      modelColumns.insert(table.GetName() + "." + table.MyFields().GetItem(k)->GetName());
    for (int k = 0; k < table.ForeignKeys().Count(); ++k)
      modelKeys.insert(table.GetName() + "->" + table.ForeignKeys().GetItem(k)->ForeignTableName());
  }
  // Shared condition for the queries below. The name needs no escaping, as SetUp builds it from a
  // fixed prefix, the process id and a counter.
  const std::string in = "TABLE_SCHEMA='" + Database + "'";
  EXPECT_EQ(AsSet(Rows("SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS WHERE " + in)),
            modelColumns);
  EXPECT_EQ(AsSet(Rows("SELECT CONCAT(TABLE_NAME, '->', REFERENCED_TABLE_NAME) FROM "
                       "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA='" +
                       Database + "'")),
            modelKeys);
  EXPECT_TRUE(modelKeys.count("Orders->shippers_list"));
  // The server reports column types in small letters, hence "decimal" here and "DECIMAL" in the
  // script.
  EXPECT_EQ(One("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE " + in +
                " AND TABLE_NAME='Orders' AND COLUMN_NAME='Freight'"),
            "decimal(12,2)");
  // The columns are joined in key order, so the comparison checks the order of the two-column
  // primary key as well as its members.
  EXPECT_EQ(One("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION) FROM information_schema.KEY_COLUMN_USAGE "
                "WHERE " +
                in + " AND TABLE_NAME='Order Details' AND CONSTRAINT_NAME='PRIMARY'"),
            "OrderID,ProductID");

  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataTables");
  TDataTablesFrame& tables = *form->DataTablesFrame;
  ASSERT_EQ(tables.RowCount(), 8) << "the server's tables made from the source";
  std::vector<std::string> order;
  for (int i = 0; i < tables.RowCount(); ++i) order.push_back(tables.Row(i).DestTable);
  // Gives the position of a table in the list. A name that is not listed gets the position behind
  // the last row, which is 8 here.
  const auto at = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(at("Orders"), at("Order Details")) << "referenced tables first";
  EXPECT_LT(at("shippers_list"), at("Orders"));
  const TDataTableRow& ordersRow = tables.Row(static_cast<int>(at("Orders")));
  EXPECT_EQ(ordersRow.SourceTable, "Orders");
  // TargetFields and SourceFields run in parallel: the index of a field in one is the index of its
  // counterpart in the other. The lookup goes through the new name and must lead to the source's
  // old one, ShipVia.
  const int shipper = ordersRow.Info.TargetFields.IndexOf("Shipper");
  ASSERT_GE(shipper, 0);
  EXPECT_EQ(ordersRow.Info.SourceFields[shipper], "ShipVia") << "mapped through the field it was made from";
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataOptions") << "the scripts page belongs to data-only runs";
  EXPECT_TRUE(form->cbExtractPicturesFromAccessBlobs->isEnabled()) << "an Access source";
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSummary");
  EXPECT_NE(S(form->wipHeader->Comment()).find("click the Finish button"), std::string::npos);
  const std::string summary = S(form->reSummary->toPlainText());
  EXPECT_NE(summary.find("shippers_list <- Shippers (Insert New"), std::string::npos) << summary;

  const std::string projectFile = Home + "/northwind.xml";
  {
    TScriptedDialogs dialogs;
    // The file name is handed to the save dialog that the next click opens.
    dialogs.ThenSaveFile(QString::fromStdString(projectFile));
    Click(*form, "Save Data Import Project...");
  }
  ASSERT_TRUE(std::filesystem::exists(projectFile));
  // An empty password would be found at position 0 of whatever the file holds, so the search makes
  // sense only when the test server has one.
  if (!M.Password.empty()) {
    EXPECT_EQ(wizardtest::ReadFile(projectFile).find(M.Password), std::string::npos) << "no password in the clear";
  }

  // The console runner copies the rows of the project into the tables the pages made.
  RunCapp(projectFile);
  // The project is read back for two uses: it names the table pairs whose rows are counted now,
  // and it is the reference for the reloaded window at the end.
  TMyProjectInfo saved;
  saved.LoadFromFile(projectFile);
  // The rows are read through a connection of the test's own, made from the saved settings, so the
  // wizard's connection plays no part in the comparison.
  std::unique_ptr<TCoreDatabase> reader = CreateSourceDatabase(saved.SourceDatabase());
  ASSERT_TRUE(reader->Connect());
  for (int i = 0; i < saved.ImportTableList().Count(); ++i) {
    const TImportTable& t = *saved.ImportTableList().GetItem(i);
    // The names hold blanks, as in Order Details, so they are quoted: with brackets for Access and
    // with backquotes for MySQL.
    TDataSet* count = reader->OpenQuery("SELECT COUNT(*) FROM [" + t.SourceTable + "]", 0);
    // One returns text, so the source's count is turned into text too. A query without a result
    // gives "<no row>", which differs from any number.
    EXPECT_EQ(One("SELECT COUNT(*) FROM `" + Database + "`.`" + t.DestTable + "`"),
              std::to_string(count->Fields(0).AsInteger()))
        << t.DestTable;
    count->Close();
  }
  std::vector<std::string> sourceCustomers;
  TDataSet* query = reader->OpenQuery("SELECT CustomerID, CompanyName, City FROM [Customers]", 0);
  for (; !query->Eof(); query->Next())
    sourceCustomers.push_back(query->Fields(0).AsString() + "|" + query->Fields(1).AsString() + "|" +
                              query->Fields(2).AsString());
  query->Close();
  reader->Disconnect();
  EXPECT_EQ(AsSet(Rows("SELECT CustomerID, CompanyName, City FROM `" + Database + "`.Customers")),
            AsSet(sourceCustomers));
  // The sum over all orders is a check on the values: equal row counts would not show amounts that
  // were cut or shifted on their way into DECIMAL(12,2).
  EXPECT_EQ(One("SELECT ROUND(SUM(Freight), 2) FROM `" + Database + "`.Orders"), "64942.69");

  // The project loaded again fills the pages the same: a data-only run into the tables.
  form.reset();
  auto again = Open();
  {
    TScriptedDialogs dialogs;
    dialogs.ThenKey(Qt::Key_Escape);  // the go-to dialog
    again->Model().LoadProject(projectFile);
  }
  EXPECT_TRUE(again->rbAccessDB->isChecked());
  EXPECT_EQ(again->AccessConnectFrame->GetDBName(), Northwind());
  EXPECT_TRUE(again->rbImportDataOnly->isChecked());
  EXPECT_EQ(again->MyDBConnectFrame->GetDBName(), Database);
  // The file holds no readable password, yet the frame must show the right one again, so it was
  // stored in a form that can be turned back.
  EXPECT_EQ(again->MyDBConnectFrame->GetPassword(), M.Password);
  EXPECT_EQ(again->edRecsInBlock->value(), 500);
  EXPECT_TRUE(again->cbDisableForeignKeyChecks->isChecked());
  // The limit of 6 keeps the test from looping for ever on a page that refuses Next; the assertion
  // after the loop then names the page where it stopped.
  for (int step = 0; step < 6 && PageOf(*again) != "tsDataTables"; ++step) Next(*again);
  ASSERT_EQ(PageOf(*again), "tsDataTables");
  // The data-only run has no pages for objects, type rules, structure and script. Connection type,
  // source, objects to extract, migration type and target come before this one, which makes it
  // step 6.
  EXPECT_EQ(S(again->wipHeader->Caption()), "Step 6. Tables to Copy Data");
  auto reloaded = std::make_unique<TMyProjectInfo>();
  // The pages are written into a second project without a file between, and this project is
  // compared with the one that was loaded. A value that a page shows but does not give back would
  // be missing here.
  again->WizardModel().SaveToProject(*reloaded);
  ASSERT_EQ(reloaded->ImportTableList().Count(), saved.ImportTableList().Count());
  for (int i = 0; i < saved.ImportTableList().Count(); ++i) {
    const TImportTable& a = *saved.ImportTableList().GetItem(i);
    // Tables are matched by their target name, so the order of the two lists does not matter. The
    // fields of a table, in contrast, are compared by position and have to keep their order.
    const TImportTable* b = reloaded->ImportTableList().FindByDestTable(a.DestTable);
    ASSERT_NE(b, nullptr) << a.DestTable;
    EXPECT_EQ(b->SourceTable, a.SourceTable);
    EXPECT_EQ(b->DataImportMode, a.DataImportMode);
    ASSERT_EQ(b->Fields.Count(), a.Fields.Count()) << a.DestTable;
    for (int f = 0; f < a.Fields.Count(); ++f)
      EXPECT_EQ(b->Fields.GetItem(f)->SourceField, a.Fields.GetItem(f)->SourceField) << a.DestTable;
  }
}

// ---- an SQLite source through ODBC ----

class SqliteMigration : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // A skip or a fatal failure in the base class ends only its own SetUp. Without this check the
    // data source would still be made for a test that is not going to run.
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string dir = testenv::MakeTempDir("wizard-sqlite");
    File = dir + "/orders.db";
    static int counter = 0;
    // Process id and counter keep the names apart between test programs running at the same time
    // and between the tests of one program.
    Dsn = "tv_wizard_pages_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    odbctest::AddDsn(Dsn, {{"Driver", "SQLite3"}, {"Database", File}});
  }
  void Source(const std::vector<std::string>& statements) {
    // The connection ends with this function, so the statements are done and the file is free
    // before the wizard opens it. Source must be called before the wizard reads the catalogue.
    odbctest::Conn c(odbctest::SqliteConnStr(File));
    for (const std::string& sql : statements) c.Exec(sql);
  }
  // Welcome page to the objects of the source: the data source chosen, the catalogue read.
  void ToMigrationType(TfmMyWizard& form) {
    // The first Next leaves the welcome page, the second passes the connection type page with its
    // preset choice, which leads to the ODBC frame.
    Next(form);
    Next(form);
    ASSERT_EQ(PageOf(form), "tsSourceDatabase");
    connecttest::ChooseFromDropDown(*form.ODBCConnectFrame->cbUserODBCDSN, QString::fromStdString(Dsn));
    Next(form);
    ASSERT_EQ(PageOf(form), "tsSourceObjectsToExtract");
    Next(form);
    ASSERT_EQ(PageOf(form), "tsMigrationType");
  }
  // On to the database script of a structure-and-data migration into the private server.
  void ToDatabaseScript(TfmMyWizard& form) {
    ToMigrationType(form);
    // Assertions inside ToMigrationType return to this point and no further, so the failure has to
    // be asked for. The tests do the same after ToDatabaseScript.
    if (HasFatalFailure()) return;
    // These two lead over the objects page, where the preset selection is taken as it is.
    Next(form);
    Next(form);
    ASSERT_EQ(PageOf(form), "tsTransferType");
    TypeServer(form, Database);
    // Passes the type rules and the structure page. The script is then shown but not yet executed,
    // so the target database is still empty when this helper returns.
    Next(form);
    Next(form);
    Next(form);
    ASSERT_EQ(PageOf(form), "tsDatabaseScript");
  }
  std::string File, Dsn;
};

// The parent's statement runs and the child's fails. The test then follows the failed line through
// the question, the mark, the log and the selection, repairs it and checks that the second run
// does not repeat what the first one did.
TEST_F(SqliteMigration, AFailingStatementStopsWithTheServersMessageAndGoesOnFromThereOnceFixed) {
  Source({"CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT)",
          "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id), qty INTEGER)"});
  auto form = Open();
  ToDatabaseScript(*form);
  if (HasFatalFailure()) return;

  // The user breaks the child's statement in the editor.
  TSQLMemo& memo = *form->seSQLScript;
  // This index counts from 0, as the editor does. The error text, the execution point and the log
  // count lines from 1, so they are compared with line + 1.
  int line = -1;
  for (int i = 0; i < memo.lines() && line < 0; ++i)
    if (memo.text(i).startsWith("CREATE TABLE `child`")) line = i;
  ASSERT_GE(line, 0) << S(memo.text());
  memo.setFocus();
  // "CREATE TABLE" is 12 characters long, so the X typed at column 12 lands right behind it and
  // gives "CREATE TABLEX".
  memo.setCursorPosition(line, 12);
  QTest::keyClicks(&memo, "X");
  ASSERT_TRUE(memo.text(line).startsWith("CREATE TABLEX `child`"));
  {
    TScriptedDialogs dialogs;
    // Two dialogs follow one another: the question about the failing statement, answered with
    // Abort, and the closing report of the run.
    dialogs.ThenClick("Abort");
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_NE(dialogs.Seen[0].find("Error on execution statement at line " + std::to_string(line + 1) + ":"),
              std::string::npos)
        << dialogs.Seen[0];
    EXPECT_NE(dialogs.Seen[0].find("You have an error in your SQL syntax"), std::string::npos) << dialogs.Seen[0];
    EXPECT_NE(dialogs.Seen[1].find("Interrupted by user!"), std::string::npos) << dialogs.Seen[1];
  }
  EXPECT_EQ(form->GetExecutionPoint(), line + 1) << "the mark stays on the failed statement";
  QTreeWidget& log = *form->tlSQLScriptLog;
  ASSERT_GE(log.topLevelItemCount(), 2);
  // The last row of the log is the closing line of the run, so the failed statement stands in the
  // row before it.
  QTreeWidgetItem* failed = log.topLevelItem(log.topLevelItemCount() - 2);
  EXPECT_EQ(S(failed->text(1)), std::to_string(line + 1));
  EXPECT_NE(S(failed->text(2)).find("TABLEX"), std::string::npos) << "the server names what it refused";
  // The table created before the failure stays; stopping does not undo the statements that have
  // run.
  EXPECT_EQ(One("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Database + "'"), "1");
  // Show Statement selects the failed statement in the script.
  log.setCurrentItem(failed);
  form->aGotoStatement->trigger();
  EXPECT_TRUE(memo.selectedText().startsWith("CREATE TABLEX `child`")) << S(memo.selectedText());

  // Fixed, the next run starts at the mark.
  memo.setCursorPosition(line, 13);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("Errors occurred: 0"), std::string::npos) << dialogs.Seen[0];
  }
  // The first row of the log now carries the failed line's number: the log was started anew and
  // the statements before the mark were left out. Running them again would have tried to create
  // the parent table twice.
  EXPECT_EQ(S(log.topLevelItem(0)->text(1)), std::to_string(line + 1));
  EXPECT_EQ(AsSet(Rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Database + "'")),
            (std::set<std::string>{"child", "parent"}));
  EXPECT_EQ(One("SELECT REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                "CONSTRAINT_SCHEMA='" +
                Database + "'"),
            "parent");
  Next(*form);
  EXPECT_EQ(PageOf(*form), "tsDataTables");
  EXPECT_EQ(form->DataTablesFrame->RowCount(), 2);
  // The source declares child's reference to parent, so the parent is listed first for copying.
  EXPECT_EQ(form->DataTablesFrame->Row(0).DestTable, "parent");
}

// The server drops the wizard's sessions (as a restart does): Execute Database Script and
// Next connect again, say so, and go on.
TEST_F(SqliteMigration, ALostTargetConnectionIsMadeAgainWhenTheUserGoesOn) {
  Source({"CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO parent VALUES (1, 'one')"});
  auto form = Open();
  ToDatabaseScript(*form);
  if (HasFatalFailure()) return;
  // Ends the sessions that use the test's database, except the one asking, which is the test's
  // own. The ids are collected completely before the first KILL. The returned count lets the test
  // make sure that the wizard had a session to lose.
  const auto killWizardSessions = [&] {
    int killed = 0;
    for (const std::string& id :
         Rows("SELECT ID FROM information_schema.PROCESSLIST WHERE DB='" + Database + "' AND ID <> CONNECTION_ID()")) {
      Server->Connection().ExecSQL("KILL " + id);
      ++killed;
    }
    return killed;
  };
  const std::string lost =
      "Warning: The connection to the MySQL server was lost (the server may have been restarted). It has been "
      "connected again.";
  ASSERT_GE(killWizardSessions(), 1);
  {
    TScriptedDialogs dialogs;
    // One answer for the notice about the lost connection and one for the report of the run, which
    // goes on by itself after connecting again.
    dialogs.ThenClick("OK");
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_EQ(dialogs.Seen[0], lost);
    // The statement that met the dead connection must not be counted as an error.
    EXPECT_NE(dialogs.Seen[1].find("Errors occurred: 0"), std::string::npos) << dialogs.Seen[1];
  }
  EXPECT_EQ(One("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Database + "'"), "1");
  {
    TScriptedDialogs none;  // an unexpected question fails the test
    // The connection was renewed during the script run, so Next has nothing to report.
    Next(*form);
    ASSERT_EQ(PageOf(*form), "tsDataTables");
    ASSERT_EQ(form->DataTablesFrame->RowCount(), 1);
    EXPECT_TRUE(form->DataTablesFrame->Row(0).Selected) << form->DataTablesFrame->Row(0).DestTable;
    for (int step = 0; step < 4 && PageOf(*form) != "tsSummary"; ++step) Next(*form);
  }
  ASSERT_EQ(PageOf(*form), "tsSummary");
  // Set so that Finish does not stop for the question about saving the project, which has no
  // answer in the list below.
  form->Model().Options().AskSaveProject = false;
  // At least one session must be found again, which also shows that the wizard had really
  // connected anew.
  ASSERT_GE(killWizardSessions(), 1);
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    dialogs.ThenClick("OK");
    // Close is meant for the progress window, which stays open after the import until the user
    // closes it.
    dialogs.ThenClick("Close");
    Click(*form, "&Finish");
    // The number of dialogs is left open here; what matters is that the first one is the notice
    // and that the row has arrived, as the query below shows.
    ASSERT_GE(dialogs.Seen.size(), 1u);
    EXPECT_EQ(dialogs.Seen[0], lost);
  }
  EXPECT_EQ(Rows("SELECT id, name FROM parent"), (std::vector<std::string>{"1|one"}));
}

// Finish while the target server cannot be reached: the user is told that it must be, and
// stays on the summary page, where Finish runs the migration once the server is back.
TEST_F(SqliteMigration, FinishWithTheTargetGoneStaysOnTheSummaryAndRunsOnceItIsBack) {
  Source({"CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO parent VALUES (1, 'one')"});
  auto form = Open();
  ToDatabaseScript(*form);
  if (HasFatalFailure()) return;
  {
    // No text is checked in this block: running the script is preparation here and is tested
    // elsewhere. The table must exist before the summary page can lead to a copy.
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
  }
  for (int step = 0; step < 6 && PageOf(*form) != "tsSummary"; ++step) Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSummary");
  form->Model().Options().AskSaveProject = false;
  // The server goes away: the wizard's session ends and nothing answers at its address.
  form->WizardModel().TargetConnection().Disconnect();
  connecttest::TypeInto(form->MyDBConnectFrame->edPort, "1");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*form, "&Finish");
    // A single dialog means that the run was refused before its progress window opened.
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("The MySQL server must be reachable to run the migration."), std::string::npos)
        << dialogs.Seen[0];
    EXPECT_NE(dialogs.Seen[0].find("press Finish again"), std::string::npos) << dialogs.Seen[0];
  }
  EXPECT_EQ(PageOf(*form), "tsSummary");
  EXPECT_EQ(S(form->bNext->text()), "&Finish");
  // Both buttons must work again after the refusal, or the user could neither retry nor go back to
  // correct the connection.
  EXPECT_TRUE(form->bNext->isEnabled());
  EXPECT_TRUE(form->bBack->isEnabled());
  // The table is there but holds no row, so the refused Finish has copied nothing.
  EXPECT_EQ(One("SELECT COUNT(*) FROM parent"), "0");

  // The server is back: Finish runs the migration.
  connecttest::TypeInto(form->MyDBConnectFrame->edPort, QString::number(M.Port));
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    dialogs.ThenClick("Close");
    Click(*form, "&Finish");
  }
  EXPECT_EQ(PageOf(*form), "tsFinish");
  EXPECT_EQ(Rows("SELECT id, name FROM parent"), (std::vector<std::string>{"1|one"}));
}

TEST_F(SqliteMigration, IgnoreAllLogsLaterFailuresWithoutAskingAndStopEndsTheRunBeforeTheNextStatement) {
  // The source is there to reach the script page; the statements under test are written into the
  // editor by the test itself.
  Source({"CREATE TABLE t (id INTEGER PRIMARY KEY)"});
  auto form = Open();
  ToDatabaseScript(*form);
  if (HasFatalFailure()) return;
  TSQLMemo& memo = *form->seSQLScript;
  const auto script = [&](const char* text) {
    memo.setText(text);
    form->SetExecutionPoint(1, true);
  };
  const auto tables = [&] {
    return AsSet(Rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + Database + "'"));
  };
  script(
      "CREATE TABLE a1 (id INT);\nCREATE TABLEX a2 (id INT);\nCREATE TABLEX a3 (id INT);\nCREATE TABLE a4 (id INT);\n");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("Ignore All");
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 2u) << "one question for both failures";
    EXPECT_NE(dialogs.Seen[0].find("at line 2:"), std::string::npos) << dialogs.Seen[0];
    // A failed statement counts as processed: four statements, of which two failed.
    EXPECT_NE(dialogs.Seen[1].find("Execution completed.\nStatements processed: 4\nErrors occurred: 2"),
              std::string::npos)
        << dialogs.Seen[1];
  }
  QTreeWidget& log = *form->tlSQLScriptLog;
  ASSERT_EQ(log.topLevelItemCount(), 5);
  EXPECT_EQ(S(log.topLevelItem(2)->text(1)), "3") << "the second failure is logged";
  // The statements around the two failures have taken effect, including a4, which comes after both
  // of them.
  EXPECT_EQ(tables(), (std::set<std::string>{"a1", "a4"}));
  EXPECT_EQ(form->GetExecutionPoint(), 0);

  // Pressed during the run, the button asks to stop; the run ends before the next statement.
  script("CREATE TABLEX b1 (id INT);\nCREATE TABLE b2 (id INT);\n");
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      EXPECT_EQ(S(form->buExecuteScript->text()), "Stop Execution");
      // The click is made while the question about the first statement is open, that is, in the
      // middle of the run. The button then shows that the stop is noted but not yet carried out.
      ClickButton(form->buExecuteScript);
      EXPECT_EQ(S(form->buExecuteScript->text()), "Stopping...");
      // Ignore would let the run go on, so the end of it can be put down to the button alone.
      Click(d, "Ignore");
    });
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_NE(dialogs.Seen[1].find("Interrupted by user!\nStatements processed: 1\nErrors occurred: 1"),
              std::string::npos)
        << dialogs.Seen[1];
  }
  EXPECT_EQ(S(form->buExecuteScript->text()), "Execute Database Script");
  EXPECT_EQ(form->GetExecutionPoint(), 2) << "the next run starts at the statement not run";
  EXPECT_EQ(tables().count("b2"), 0u);
}

// A table changed on the server after the script ran stays linked to its source table while
// at most a third of the model's columns are missing there.
TEST_F(SqliteMigration, AServerTableMissingAThirdOfItsColumnsStaysLinkedAndOneMissingMoreIsNotListed) {
  // Nine columns make the limit easy to hit: three missing are exactly a third and still allowed,
  // four missing are more than a third. The tables are named after the number of columns they
  // lose.
  const std::string columns =
      "id INTEGER PRIMARY KEY, c1 INTEGER, c2 INTEGER, c3 INTEGER, c4 INTEGER, c5 INTEGER, "
      "c6 INTEGER, c7 INTEGER, c8 INTEGER";
  Source({"CREATE TABLE three (" + columns + ")", "CREATE TABLE four (" + columns + ")"});
  auto form = Open();
  ToDatabaseScript(*form);
  if (HasFatalFailure()) return;
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*form, "Execute Database Script");
  }
  // The changes are made behind the wizard's back, after its script has run and before the next
  // page reads the tables from the server.
  Server->Connection().ExecSQL("ALTER TABLE `" + Database + "`.three DROP c1, DROP c2, DROP c3");
  Server->Connection().ExecSQL("ALTER TABLE `" + Database + "`.four DROP c1, DROP c2, DROP c3, DROP c4");
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataTables");
  TDataTablesFrame& tables = *form->DataTablesFrame;
  ASSERT_EQ(tables.RowCount(), 1);
  EXPECT_EQ(tables.Row(0).DestTable, "three");
  EXPECT_EQ(tables.Row(0).SourceTable, "three");
  // Nine columns less the three dropped: the row lists the fields the server has now, not those of
  // the model.
  EXPECT_EQ(tables.Row(0).Info.TargetFields.Count(), 6);
}

// A data-only run from choice to copy and back. The rows are chosen so that the result shows the
// update of an existing row, the insert of a new one, the filter and the script at once.
TEST_F(SqliteMigration, DataOnlyIntoExistingTablesWithAKeyAFilterAndAScript) {
  Source({"CREATE TABLE Customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT)",
          "INSERT INTO Customers VALUES (1, 'Anna', 'Berlin'), (2, 'Bert', 'Berlin'), (3, 'Cleo', 'Paris'), "
          "(4, 'Dora', 'Wien')"});
  // The table is made by the test, as a data-only run expects its target to exist. Its name
  // differs from the source's in letter case, and the column note has no counterpart in the
  // source.
  Server->Connection().ExecSQL(
      "CREATE TABLE customers (id INT PRIMARY KEY, name VARCHAR(40), city VARCHAR(30), note VARCHAR(10))");
  // The row with key 1 is there before the run. Its name has to be replaced, while 'keep' has to
  // survive, since no source field feeds that column.
  Server->Connection().ExecSQL("INSERT INTO customers VALUES (1, 'Old', 'Berlin', 'keep')");
  auto form = Open();
  ToMigrationType(*form);
  ClickButton(form->rbImportDataOnly);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsTransferType") << "data-only runs skip the schema pages";
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 5. Target MySQL database.");
  EXPECT_FALSE(form->gbSQLScriptFile->isVisible());
  TypeServer(*form, Database);
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataTables");
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 6. Tables to Copy Data");
  TDataTablesFrame& tables = *form->DataTablesFrame;
  ASSERT_EQ(tables.RowCount(), 1);
  const TDataTableRow& row = tables.Row(0);
  EXPECT_EQ(row.DestTable, "customers");
  EXPECT_EQ(row.SourceTable, "Customers") << "found without regard to letter case";
  EXPECT_TRUE(row.Selected);
  // Index 0 is the first field of the table, id.
  EXPECT_TRUE(row.Info.GetKeyFlag(0)) << "the primary key is the update key";
  connecttest::ChooseFromDropDown(*tables.ImportModeEditor(0), "Insert or Update");
  EXPECT_EQ(tables.Row(0).ImportMode, "Insert or Update");

  // The row filter: built as a condition, shown as SQL, counted, refused when unsafe.
  {
    TScriptedDialogs dialogs;
    // Runs inside the filter dialog and opens three messages from there: the count for the good
    // filter, the refusal by Check Filter and the refusal by OK. They are answered by the three OK
    // entries queued below, which is why Seen holds four texts with the dialog itself first.
    dialogs.Then([&](QDialog& d) {
      auto& dialog = dynamic_cast<TfmDataFilterBuilder&>(d);
      EXPECT_FALSE(dialog.SqlViewActive());
      Click(d, "Add &Condition");
      QTreeWidget& criteria = *dialog.FilterControl->tlCriteria;
      QTreeWidgetItem* item = criteria.topLevelItem(0)->child(0);
      ASSERT_NE(item, nullptr);
      auto* field = qobject_cast<QComboBox*>(criteria.itemWidget(item, 0));
      connecttest::ChooseFromDropDown(*field, "city");
      // The quotes are typed with the value; the SQL view below shows the text as it was entered.
      connecttest::TypeInto(criteria.itemWidget(item, 2), "'Berlin'");
      // Going to the second tab turns the condition into SQL, so the text checked next was made by
      // the dialog.
      dialog.pcPages->tabBar()->setCurrentIndex(1);
      EXPECT_TRUE(dialog.SqlViewActive());
      EXPECT_EQ(S(dialog.SQLEditFrame->seSQLEdit->text()), "city = 'Berlin'");
      Click(d, "Check Filter");
      connecttest::TypeInto(dialog.SQLEditFrame->seSQLEdit, "city = 'Berlin'; DELETE FROM Customers");
      Click(d, "Check Filter");
      Click(d, "&OK");
      EXPECT_TRUE(d.isVisible()) << "an unsafe filter is not taken";
      // The good filter is typed again with blanks and two line breaks behind it, to see that they
      // are dropped when it is stored.
      connecttest::TypeInto(dialog.SQLEditFrame->seSQLEdit, "city = 'Berlin'  ");
      QTest::keyClick(dialog.SQLEditFrame->seSQLEdit, Qt::Key_Return);
      QTest::keyClick(dialog.SQLEditFrame->seSQLEdit, Qt::Key_Return);
      Click(d, "&OK");
    });
    dialogs.ThenClick("OK");
    dialogs.ThenClick("OK");
    dialogs.ThenClick("OK");
    QTreeWidgetItem* first = tables.tlImportedTables->topLevelItem(0);
    auto* button = tables.tlImportedTables->itemWidget(first, TDataTablesFrame::colFilter)->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    ClickButton(button);
    ASSERT_EQ(dialogs.Seen.size(), 4u);
    // Anna and Bert live in Berlin, so the filter finds two of the four rows.
    EXPECT_EQ(dialogs.Seen[1], "Information: The filter has been successfully applied: 2 records filtered.");
    EXPECT_NE(dialogs.Seen[2].find("Error: "), std::string::npos) << dialogs.Seen[2];
    // The message names the semicolon, the character that separates the second statement from the
    // condition.
    EXPECT_NE(dialogs.Seen[2].find("\";\""), std::string::npos) << dialogs.Seen[2];
    EXPECT_NE(dialogs.Seen[3].find("Error: "), std::string::npos) << dialogs.Seen[3];
  }
  EXPECT_EQ(tables.Row(0).Info.Filter, "city = 'Berlin'") << "stored without the trailing line breaks";
  // The source still has its four rows, so neither the check nor OK has sent the DELETE to it.
  TDataSet* count = form->WizardModel().SourceDatabase()->OpenQuery("select count(*) from Customers", 0);
  EXPECT_EQ(count->Fields(0).AsInteger(), 4) << "the refused filter ran nothing";
  count->Close();
  {
    TScriptedDialogs dialogs;
    // The warning is about the column note, which has no source field. Yes goes on with that field
    // left out.
    dialogs.ThenClick("&Yes");
    Next(*form);
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("Corresponding source fields are not defined for some fields of MySQL table(s) "
                                   "'customers'"),
              std::string::npos)
        << dialogs.Seen[0];
  }
  ASSERT_EQ(PageOf(*form), "tsScripts");
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 7. Additional SQL Scripts");
  QTreeWidget& scripts = *form->tlScriptType;
  // The second top level row stands for the target database; "After import" is searched below it,
  // as the source has a row of the same name.
  ClickCell(scripts, FindRow(scripts, "After import", scripts.topLevelItem(1)), 0);
  EXPECT_EQ(form->pcDBScripts->currentWidget(), form->tsDestDBAfterImport);
  EXPECT_TRUE(form->DestDBAfterImportSQLEditFrame->isEnabled());
  // Editors of scripts that are not shown are disabled, so typed text can go only into the one the
  // tree points to.
  EXPECT_FALSE(form->SourceDBBeforeSQLEditFrame->isEnabled());
  connecttest::TypeInto(form->DestDBAfterImportSQLEditFrame->seSQLEdit,
                        "UPDATE customers SET note = 'done' WHERE id = 2");
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsDataOptions");
  EXPECT_FALSE(form->cbExtractPicturesFromAccessBlobs->isEnabled());
  Next(*form);
  ASSERT_EQ(PageOf(*form), "tsSummary");
  // Three pages follow the tables on a data-only run: scripts, options and the summary, which
  // makes step 9.
  EXPECT_EQ(S(form->wipHeader->Caption()), "Step 9. Summary");
  EXPECT_NE(S(form->reSummary->toPlainText()).find("customers <- Customers (Insert or Update, Key fields: id)"),
            std::string::npos)
      << S(form->reSummary->toPlainText());

  const std::string projectFile = Home + "/customers.xml";
  {
    TScriptedDialogs dialogs;
    dialogs.ThenSaveFile(QString::fromStdString(projectFile));
    Click(*form, "Save Data Import Project...");
  }
  RunCapp(projectFile);
  // Row 1 is updated and keeps its note, row 2 is inserted and then gets 'done' from the script,
  // which therefore ran after the copy. Rows 3 and 4 are held back by the filter.
  EXPECT_EQ(Rows("SELECT id, name, city, IFNULL(note, '-') FROM customers ORDER BY id"),
            (std::vector<std::string>{"1|Anna|Berlin|keep", "2|Bert|Berlin|done"}));

  // Loaded again, the page shows the saved choices, not the automatic ones.
  form.reset();
  auto again = Open();
  {
    TScriptedDialogs dialogs;
    // Escape closes the go-to question without choosing a step, so the test walks to the page with
    // Next.
    dialogs.ThenKey(Qt::Key_Escape);
    again->Model().LoadProject(projectFile);
  }
  // Position 0 means that the script begins with this text.
  EXPECT_EQ(S(again->DestDBAfterImportSQLEditFrame->seSQLEdit->text()).find("UPDATE customers"), 0u);
  for (int step = 0; step < 6 && PageOf(*again) != "tsDataTables"; ++step) Next(*again);
  ASSERT_EQ(PageOf(*again), "tsDataTables");
  ASSERT_EQ(again->DataTablesFrame->RowCount(), 1);
  // The details pane shows the focused table's fields without a click, on arrival and
  // after Back from the next page.
  const auto detailsShown = [&](const char* when) {
    SCOPED_TRACE(when);
    const TDataTablesFrame& frame = *again->DataTablesFrame;
    EXPECT_EQ(S(frame.laCopyTableDataFields->text()), " Details for table 'customers'");
    ASSERT_EQ(frame.tlCopyTableDataFields->topLevelItemCount(), 4);
    EXPECT_EQ(S(frame.tlCopyTableDataFields->topLevelItem(0)->text(TDataTablesFrame::colDestField)), "id");
  };
  detailsShown("after the project was loaded");
  {
    TScriptedDialogs dialogs;
    // No keeps the page. The details must not be emptied by the refused attempt to leave it.
    dialogs.ThenClick("&No");
    Next(*again);
    ASSERT_EQ(dialogs.Seen.size(), 1u);
  }
  ASSERT_EQ(PageOf(*again), "tsDataTables");
  detailsShown("after the warning kept the page");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("&Yes");
    Next(*again);
  }
  ASSERT_EQ(PageOf(*again), "tsScripts");
  Click(*again, "< &Back");
  ASSERT_EQ(PageOf(*again), "tsDataTables");
  detailsShown("after Back");
  {
    // Loaded again with the go-to question answered by the data tables step.
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) {
      QRadioButton* step = nullptr;
      // The step is found by its title and not by its number or place, as both depend on the kind
      // of run.
      for (QRadioButton* r : d.findChildren<QRadioButton*>())
        if (r->text().contains("Tables to Copy Data")) step = r;
      ASSERT_NE(step, nullptr);
      ClickButton(step);
      Click(d, "OK");
    });
    // The project is loaded into a window that already shows it, and the data tables page is
    // reached by the jump and not through the pages before it.
    again->Model().LoadProject(projectFile);
  }
  ASSERT_EQ(PageOf(*again), "tsDataTables");
  detailsShown("after the go-to question");
  const TDataTableRow& restored = again->DataTablesFrame->Row(0);
  EXPECT_EQ(restored.ImportMode, "Insert or Update");
  EXPECT_EQ(restored.Info.Filter, "city = 'Berlin'");
  EXPECT_TRUE(restored.Info.GetKeyFlag(0));
  // A data-only page shows what the user maps: the import mode and the key fields.
  EXPECT_FALSE(again->DataTablesFrame->tlImportedTables->isColumnHidden(TDataTablesFrame::colCopyMode));
  EXPECT_FALSE(again->DataTablesFrame->tlCopyTableDataFields->isColumnHidden(TDataTablesFrame::colKeyField));
  auto* filterLabel =
      again->DataTablesFrame->tlImportedTables
          ->itemWidget(again->DataTablesFrame->tlImportedTables->topLevelItem(0), TDataTablesFrame::colFilter)
          ->findChild<QLabel*>("laFilter");
  // The cell shows that a filter is set, not its text.
  EXPECT_EQ(S(filterLabel->text()), "Yes");
}

}  // namespace

namespace {

using namespace pagestest;

// Derives from ScratchHome directly and not from PagesTest, so these tests run without the
// database server.
class OfflinePages : public wizardtest::ScratchHome {};

// What of a page the user cannot read at the window's size: texts of labels and buttons cut
// short or squeezed, column captions cut, and horizontal scroll bars. With `whole`, also
// every control that a scroll area's edge cuts or hides (the page must show whole without
// scrolling).
std::vector<std::string> CutTexts(QWidget& page, bool whole) {
  std::vector<std::string> cut;
  const auto name = [](const QWidget* w, const QString& text) {
    return S(w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()) + " \"" + S(text) +
           "\"";
  };
  for (QWidget* w : page.findChildren<QWidget*>()) {
    // Visibility is asked in relation to the page, so widgets in hidden parts of it are left out
    // whatever the state of the window around it.
    if (!w->isVisibleTo(&page) || w->width() <= 0) continue;
    // A widget whose parent hides or clips it (a collapsed group, a header's own widget) is
    // measured through its parent.
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      if (area->horizontalScrollBar()->isVisible()) cut.push_back("horizontal scroll bar: " + name(w, ""));
      if (whole && area->widget()) {
        const QRect shown = area->viewport()->rect();
        for (QWidget* control : area->widget()->findChildren<QWidget*>()) {
          // Group boxes and plain containers are passed over: they may reach beyond the edge while
          // the controls in them are readable. What counts is the kinds of control listed here.
          if (!control->isVisibleTo(area->widget()) || control->width() <= 0 || control->inherits("QGroupBox") ||
              !(control->inherits("QAbstractButton") || control->inherits("QLabel") || control->inherits("QLineEdit") ||
                control->inherits("QComboBox") || control->inherits("QAbstractSpinBox")))
            continue;
          // The control's rectangle is moved into viewport coordinates. It must lie inside
          // completely; a control that is half visible is reported too.
          const QRect at(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
          if (!shown.contains(at)) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            const auto* label = qobject_cast<QLabel*>(control);
            cut.push_back("cut by the edge of " + name(w, "") + ": " +
                          name(control, button  ? button->text()
                                        : label ? label->text()
                                                : QString()));
          }
        }
      }
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // Labels placed directly in a scroll area or an item view belong to cells, whose size the
      // view decides, so they are not measured.
      if (label->text().isEmpty() || qobject_cast<QAbstractScrollArea*>(label->parentWidget()) ||
          label->parentWidget()->inherits("QAbstractItemView"))
        continue;
      // A wrapped label is measured by the height its text needs at the present width. One without
      // wrapping needs the width and the height of its size hint.
      if (label->wordWrap()
              ? label->height() < label->heightForWidth(label->width())
              : label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height())
        cut.push_back(name(w, label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (button->text().isEmpty() || button->inherits("QToolButton")) continue;
      if (button->width() < button->sizeHint().width() || button->height() < button->sizeHint().height())
        cut.push_back(name(w, button->text()));
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      if (header->orientation() != Qt::Horizontal || !header->model()) continue;
      const QFontMetrics metrics(header->font());
      for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
        // Eight pixels are allowed for the margins of the caption: a text 60 pixels wide needs a
        // column of at least 68.
        if (!text.isEmpty() && header->sectionSize(i) < metrics.horizontalAdvance(text) + 8)
          cut.push_back("column " + name(w, text));
      }
    }
  }
  return cut;
}

// Every page can be read at the size the wizard opens at and at its smallest size.
TEST_F(OfflinePages, EveryPageFitsAtTheOpeningAndTheSmallestSize) {
  for (const bool dataOnly : {false, true}) {
    auto form = TfmMyWizard::Create();
    // The kind of run is chosen before the window is shown, so its opening size is taken with that
    // choice in place.
    ClickButton(dataOnly ? form->rbImportDataOnly : form->rbImportStructureAndData);
    form->show();
    QApplication::processEvents();
    const QSize opening = form->size();
    EXPECT_GE(opening.width(), form->minimumWidth());
    for (const QSize size : {opening, form->minimumSize()}) {
      form->resize(size);
      for (int i = 0; i < form->pcWizard->count(); ++i) {
        // Shown as the wizard shows it: with the page's header above it.
        form->Model().SetActiveIndex(i);
        QApplication::processEvents();
        QWidget& page = *form->pcWizard->widget(i);
        // At the opening size the page must be whole without scrolling. At the smallest size a
        // vertical scroll bar is accepted, but cut texts and horizontal scroll bars are not.
        const std::vector<std::string> cut = CutTexts(page, size == opening);
        EXPECT_TRUE(cut.empty()) << (dataOnly ? "data only, " : "") << size.width() << "x" << size.height() << " "
                                 << S(page.objectName()) << ": " << ::testing::PrintToString(cut);
      }
    }
  }
}

// The script file's character sets are read whole at the opening size, in the list and in
// the box, each as "name (description)".
TEST_F(OfflinePages, TheFileCharsetListShowsEveryEntryWhole) {
  auto form = TfmMyWizard::Create();
  form->show();
  form->Model().SetActiveIndex(form->IndexOfPage("tsTransferType"));
  // The character set box belongs to the script file settings, which apply when a script is
  // generated.
  ClickButton(form->rbGenerateScript);
  QApplication::processEvents();
  QComboBox& box = *form->cbDestSQLFileEncoding;
  ASSERT_GT(box.count(), 20);
  EXPECT_NE(box.findText("tis620 (TIS620 Thai)"), -1);
  EXPECT_EQ(S(box.currentText()), "utf8mb4 (UTF-8 Unicode)");
  // The list is opened so that its view is laid out; its width is read after the events have been
  // handled.
  box.showPopup();
  QApplication::processEvents();
  const QFontMetrics metrics(box.view()->font());
  const int room = box.view()->viewport()->width();
  std::vector<std::string> cut;
  int widest = 0;
  for (int i = 0; i < box.count(); ++i) {
    const int width = metrics.horizontalAdvance(box.itemText(i));
    widest = std::max(widest, width);
    // The same allowance of 8 pixels as for column captions: an entry 200 pixels wide needs 208
    // pixels of room.
    if (width + 8 > room) cut.push_back(S(box.itemText(i)));
  }
  box.hidePopup();
  EXPECT_TRUE(cut.empty()) << room << " px: " << ::testing::PrintToString(cut);
  // The closed box is held to the widest entry and not to the chosen one, so it does not cut the
  // text after another choice.
  EXPECT_GE(box.width(), widest + 8) << "the box shows any chosen entry whole";
}

TEST_F(OfflinePages, ASourceThatCannotBeOpenedIsShownInTheProgressWindowAndThePageStays) {
  auto form = TfmMyWizard::Create();
  form->show();
  Click(*form, "&Next >");
  ClickButton(form->rbAccessDB);
  Click(*form, "&Next >");
  EXPECT_NE(S(form->wipHeader->Comment()).find("Select an MS Access database you want to migrate from."),
            std::string::npos);
  // The path lies in the test's scratch home, where no such file was made, so connecting fails
  // without a server or a driver set up for it.
  connecttest::TypeInto(form->AccessConnectFrame->cbAccessDB, QString::fromStdString(Home + "/missing.mdb"));
  // Brings the buttons up to date with the typed file name; the click on Next below needs an
  // enabled button.
  form->UpdateActions();
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& window = dynamic_cast<TfmDetailProgress&>(d);
    EXPECT_EQ(S(window.laStatus->text()), "Error occurred during the process!");
    ASSERT_EQ(window.tlErrors->topLevelItemCount(), 1);
    // The error has to name the file, so that the user can see which path was tried.
    EXPECT_NE(S(window.tlErrors->topLevelItem(0)->text(1)).find("missing.mdb"), std::string::npos)
        << S(window.tlErrors->topLevelItem(0)->text(1));
    Click(d, "Close");
  });
  Click(*form, "&Next >");
  EXPECT_EQ(PageOf(*form), "tsSourceDatabase");
}

// The scripts page's editors, abort boxes and rows follow its model, and a project shows them again.
TEST_F(OfflinePages, TheAdditionalScriptsPageKeepsItsScriptsInItsModel) {
  auto form = TfmMyWizard::Create();
  TScriptsPageModel& page = form->ScriptsPage();
  // The first row below the target database is the script that runs before the import. Selecting
  // it is enough to switch the page; the window is not shown in this test.
  form->tlScriptType->setCurrentItem(form->tlScriptType->topLevelItem(1)->child(0));
  EXPECT_EQ(page.Shown, TUserScriptKind::DestBefore);
  EXPECT_TRUE(form->DestDBBeforeImportSQLEditFrame->isEnabled());
  EXPECT_FALSE(form->SourceDBBeforeSQLEditFrame->isEnabled());
  // Nothing is saved or left between this line and the checks: the model has to follow the editor
  // at once.
  form->DestDBBeforeImportSQLEditFrame->seSQLEdit->setText("DELETE FROM orders");
  ASSERT_EQ(page.Lines(TUserScriptKind::DestBefore).Count(), 1);
  EXPECT_EQ(page.Lines(TUserScriptKind::DestBefore)[0], "DELETE FROM orders");
  EXPECT_TRUE(page.HasText(TUserScriptKind::DestBefore));
  ClickButton(form->cbAbortOnDestDBScriptError);
  EXPECT_TRUE(page.AbortOnError(TUserScriptKind::DestBefore));

  TMyProjectInfo project;
  form->SaveToProject(project);
  auto again = TfmMyWizard::Create();
  // The scripts travel through a project in memory to a second window, where the editor, the box
  // and the model are checked one by one.
  again->LoadFromProject(project);
  EXPECT_EQ(S(again->DestDBBeforeImportSQLEditFrame->seSQLEdit->text()), "DELETE FROM orders");
  EXPECT_TRUE(again->cbAbortOnDestDBScriptError->isChecked());
  // The two abort boxes are separate settings; ticking one must not come back as both.
  EXPECT_FALSE(again->cbAbortOnSourceDBScriptError->isChecked());
  EXPECT_TRUE(again->ScriptsPage().HasText(TUserScriptKind::DestBefore));
}

// A new window shows the MySQL defaults its controller gave the page models, and the
// models keep them once the window has read its widgets.
TEST_F(OfflinePages, ANewWindowShowsTheTargetsDefaultsOfItsPageModels) {
  auto form = TfmMyWizard::Create();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->edRecsInBlock->value(), 500);
  // The widget and the model are checked in pairs from here on. A default that reached only one of
  // them would be lost or overwritten when the window reads its widgets.
  EXPECT_EQ(form->DataOptionsPage().RecordsInBlock, 500);
  EXPECT_TRUE(form->cbDisableForeignKeyChecks->isChecked());
  EXPECT_TRUE(form->DataOptionsPage().DisableForeignKeyChecks);
  EXPECT_EQ(S(form->cbMySQLDefaultEngine->currentText()), "InnoDB");
  EXPECT_EQ(form->ScriptOptionsPage().TableEngine, "InnoDB");
  EXPECT_EQ(form->cbMySQLDefaultCharset->currentIndex(), 0) << "the server's character set";
  EXPECT_EQ(form->ScriptOptionsPage().TableCharset, "");
  EXPECT_EQ(S(form->cbDestSQLFileEncoding->currentText()), form->TransferTypePage().FileCharset);
  // The list is filled from the model, one entry for each character set it offers.
  EXPECT_EQ(form->cbDestSQLFileEncoding->count(), static_cast<int>(form->TransferTypePage().FileCharsets.size()));
  // The header shows the page's comment line.
  form->Model().SetActiveIndex(form->Model().IndexOfPage(kDataTablesPage));
  QApplication::processEvents();
  EXPECT_EQ(S(form->wipHeader->Comment()), "Specify tables you want to copy data.");
}

TEST_F(OfflinePages, AConnectionStringOverTheProviderForOdbcDriversIsConnectedOnlyWhenTheUserGoesOn) {
  auto form = TfmMyWizard::Create();
  form->show();
  Click(*form, "&Next >");
  ClickButton(form->rbOLEDB);
  Click(*form, "&Next >");
  ASSERT_EQ(PageOf(*form), "tsSourceDatabase");
  // The string names the provider for ODBC drivers, which makes the page ask before it connects.
  form->OleDBConnectFrame->SetDBName("Provider=MSDASQL;DSN=orders");
  // The value was set by code, so the state of Next is brought up to date by hand.
  form->UpdateActions();
  ASSERT_TRUE(form->bNext->isEnabled());
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("&No");
    Click(*form, "&Next >");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_NE(dialogs.Seen[0].find("OLE DB Provider for ODBC Drivers"), std::string::npos) << dialogs.Seen[0];
  }
  EXPECT_EQ(PageOf(*form), "tsSourceDatabase");
  // Declining leaves no source object behind, so the question comes before the connection is made.
  EXPECT_EQ(form->WizardModel().SourceDatabase(), nullptr) << "nothing is connected";
}

TEST_F(OfflinePages, AConnectionStringPasswordIsStoredEncodedAndComesBack) {
  const std::string connection = "Provider=MSDASQL;DSN=orders;Password=s3cret-value";
  std::string file = Home + "/oledb.xml";
  {
    auto form = TfmMyWizard::Create();
    ClickButton(form->rbOLEDB);
    form->OleDBConnectFrame->SetDBName(connection);
    ASSERT_TRUE(form->Model().SaveProject(file));
  }
  // The whole file is searched for the password, not just the element of the connection string, so
  // a copy of it elsewhere would be found too.
  EXPECT_EQ(wizardtest::ReadFile(file).find("s3cret-value"), std::string::npos) << wizardtest::ReadFile(file);
  auto again = TfmMyWizard::Create();
  TMyProjectInfo project;
  project.LoadFromFile(file);
  // Loading gives back the full string, password included: the encoding is undone in the project
  // and the frame receives plain text.
  EXPECT_EQ(project.SourceDatabase().DBName, connection);
  again->LoadFromProject(project);
  EXPECT_TRUE(again->rbOLEDB->isChecked());
  EXPECT_EQ(again->OleDBConnectFrame->GetDBName(), connection);
  EXPECT_EQ(again->SourceDatabasePage().ConnectionText(), connection);
  // The loaded string has the same effect as a typed one, down to the question about its provider.
  EXPECT_TRUE(again->SourceDatabasePage().AsksToConfirmProvider());
}

}  // namespace
