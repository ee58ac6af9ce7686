// The rules of the data tables page without widgets: target tables in memory against the
// tables of nwind.mdb, in script, direct and data-only mode.
#include "DataTablesModel.h"

#include <gtest/gtest.h>

#include "AccessMeta.h"
#include "ModelTestSupport.h"
#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "OdbcTestSupport.h"
#include "ProfileClasses.h"
#include "SourceDatabases.h"
#include "TestEnv.h"

using namespace modeltest;

namespace {

// The tables' own order instead of the dependency order, so row numbers follow the order in which
// a test added its tables.
std::vector<int> InOrder(const TMetaTables& tables) {
  std::vector<int> order;
  for (int i = 0; i < tables.Count(); ++i) order.push_back(i);
  return order;
}

// Gives -1 for a table without a row; Row then throws, because it reads through at().
int RowOf(TDataTablesModel& model, const std::string& destTable) {
  for (int i = 0; i < model.RowCount(); ++i)
    if (model.Row(i).DestTable == destTable) return i;
  return -1;
}

class DataTablesPage : public TNwindToMySQLTest {
 protected:
  void SetUp() override {
    TNwindToMySQLTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before the tables are added.
    if (IsSkipped() || HasFatalFailure()) return;
    // A table whose name differs from the source's only in case, one with a field of
    // another name, one the source does not have.
    Shippers = AddTable(Target, "shippers", {"ShipperID", "CompanyName", "Fax"});
    Categories = AddTable(Target, "Categories", {"CategoryID", "CategoryName"});
    // The only primary key among the three tables: "shippers" and "nowhere" have no key fields,
    // which the tests on keys and import modes rely on.
    AddPrimaryKey(*Categories, "CategoryID");
    AddTable(Target, "nowhere", {"x"});
  }
  // Calls Load directly, without LoadTables, so no target server is read and nothing is linked. A
  // second call replaces the rows of the first.
  void Load(bool fromModel, bool dataOnly, TProjectInfo* project = nullptr) {
    TMetaTables& tables = Engine->GetTables(Target);
    Model.Load(*Engine, &Source, tables, InOrder(tables), fromModel, dataOnly, project);
  }
  TMyTable* Shippers = nullptr;
  TMyTable* Categories = nullptr;
  TDataTablesModel Model;
};

TEST_F(DataTablesPage, ScriptModeFindsTheTablesAndFieldsTheyWereMadeFrom) {
  // The converted model knows which source table and field each target one came from.
  TCoreTable* source = Source.Tables().Find("Shippers");
  ASSERT_NE(source, nullptr);
  Shippers->ObjectId = source->Id;
  // Only this field gets a source id here. ShipperID and CompanyName are found by name, so the
  // expected mapping below covers both ways of AutoMapFields.
  Shippers->MyFields().GetItem(2)->ObjectId = source->Fields().Find("Phone")->Id;  // Fax from Phone
  Load(true, false);
  ASSERT_EQ(Model.RowCount(), 3) << "script mode lists every table";
  const TDataTableRow& row = Model.Row(RowOf(Model, "shippers"));
  EXPECT_TRUE(row.Selected);
  EXPECT_EQ(row.SourceTable, "Shippers");
  EXPECT_EQ(row.ImportMode, "Insert New");
  EXPECT_EQ(row.Info.SourceFields.ToVector(), (std::vector<std::string>{"ShipperID", "CompanyName", "Phone"}));
  // The name alone must not match here: outside data-only mode the source table is looked up by
  // id.
  EXPECT_FALSE(Model.Row(RowOf(Model, "Categories")).Selected) << "made from no source table";
  EXPECT_FALSE(Model.Enables().EditSources) << "script mode shows the mapping it made";
  EXPECT_TRUE(Model.Enables().EqualColumn);
  EXPECT_FALSE(Model.Enables().ImportModeColumn || Model.Enables().KeyFieldColumn);
  EXPECT_EQ(Model.SourceFieldItems(RowOf(Model, "shippers")).front(), "");
  // Without a source table even the blank first entry is absent.
  EXPECT_TRUE(Model.SourceFieldItems(RowOf(Model, "nowhere")).empty());

  TImportTableList list;
  Model.SaveToImportTables(list);
  // Of the three rows only "shippers" is ticked, and only ticked rows are saved.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItem(0)->DestTable, "shippers");
  EXPECT_TRUE(list.GetItem(0)->UpdateByPrimaryKey);
  EXPECT_FALSE(list.GetItem(0)->Fields.GetItem(0)->KeyField) << "keys only in data-only mode";
}

TEST_F(DataTablesPage, TicksSourceTablesAndCommandsInDataOnlyMode) {
  // With both modes in play, data-only decides: the tables have no source ids, yet none is left
  // out.
  Load(false, true);
  const int shippers = RowOf(Model, "shippers"), categories = RowOf(Model, "Categories"),
            nowhere = RowOf(Model, "nowhere");
  const TDataTablesEnables enables = Model.Enables();
  EXPECT_TRUE(enables.EditSources && enables.ImportModeColumn && enables.KeyFieldColumn && enables.SetForAllCommands);
  EXPECT_FALSE(enables.EqualColumn);
  EXPECT_EQ(Model.Row(shippers).SourceTable, "Shippers") << "a name in another case is found";
  // Fax stays empty because the source table has no field of that name and field ids are not used
  // in this mode.
  EXPECT_EQ(Model.Row(shippers).Info.SourceFields.ToVector(),
            (std::vector<std::string>{"ShipperID", "CompanyName", ""}));
  EXPECT_EQ(Model.Row(categories).Info.KeyFieldNames.ToVector(), std::vector<std::string>{"CategoryID"});
  EXPECT_TRUE(Model.Row(categories).Info.GetKeyFlag(0)) << "a mapped key field is a key";
  EXPECT_TRUE(Model.ShowsKeyImage(categories, 0));
  EXPECT_FALSE(Model.Row(nowhere).Selected);

  // Unticking keeps the mapping; ticking a row without a source table looks for one.
  Model.SetTableSelected(shippers, false);
  EXPECT_EQ(Model.Row(shippers).SourceTable, "Shippers");
  EXPECT_EQ(Model.Row(shippers).Info.SourceFields[0], "ShipperID");
  // An empty source table unticks the row and clears its mapping, which gives the tick below
  // something to find again.
  Model.SetSourceTable(categories, "");
  EXPECT_FALSE(Model.Row(categories).Selected) << "no source table, no tick";
  EXPECT_EQ(Model.Row(categories).Info.SourceFields[0], "");
  Model.SetTableSelected(categories, true);
  EXPECT_EQ(Model.Row(categories).SourceTable, "Categories");
  EXPECT_EQ(Model.Row(categories).Info.SourceFields[1], "CategoryName");

  // The commands for all tables: a row without a mode keeps none.
  Model.SetAllImportModes(2);
  // The mode is still there to be replaced, as clearing the source table did not clear it.
  EXPECT_EQ(Model.Row(categories).ImportMode, "Insert All");
  EXPECT_EQ(Model.Row(nowhere).ImportMode, "");
  Model.SelectAllTables(false);
  for (int i = 0; i < Model.RowCount(); ++i) EXPECT_FALSE(Model.Row(i).Selected);
  EXPECT_EQ(TDataTablesModel::SetAllModeCaption(1), "Import Mode to \"Insert or Update\"");

  // The filter loses its trailing blanks and line breaks; an empty one clears "Yes".
  Model.SetFilter(shippers, "ShipperID > 1 \r\n\t ");
  EXPECT_EQ(Model.Row(shippers).Info.Filter, "ShipperID > 1");
  EXPECT_EQ(Model.FilterCellText(shippers), "Yes");
  // Nothing but blanks and line breaks trims down to an empty filter.
  Model.SetFilter(shippers, " \r\n");
  EXPECT_EQ(Model.FilterCellText(shippers), "");
}

TEST_F(DataTablesPage, TheCheckBeforeNextBlocksWarnsOrAsks) {
  Load(false, true);
  const int shippers = RowOf(Model, "shippers"), categories = RowOf(Model, "Categories"),
            nowhere = RowOf(Model, "nowhere");
  // The load has ticked the tables it matched; the check for "nothing ticked" needs all of them
  // off.
  Model.SelectAllTables(false);
  TDataTablesCheck check = Model.Validate("MySQL");
  EXPECT_FALSE(check.Ok);
  EXPECT_EQ(check.Warning, "Tables to import data are not defined.");

  // Categories alone, fully mapped with its key: fine in every mode.
  Model.SetTableSelected(categories, true);
  check = Model.Validate("MySQL");
  EXPECT_TRUE(check.Ok);
  EXPECT_TRUE(check.Question.empty());

  // Without a key: "Insert All" passes, "Insert or Update" is refused.
  Model.SetKeyField(categories, 0, false);
  // "Insert All" is the one mode that the check lets pass without a key field.
  Model.SetImportMode(categories, "Insert All");
  EXPECT_TRUE(Model.Validate("MySQL").Ok);
  Model.SetImportMode(categories, "Insert or Update");
  check = Model.Validate("MySQL");
  EXPECT_FALSE(check.Ok);
  EXPECT_EQ(check.Warning,
            "The table 'Categories' is selected for updating, but key fields are not defined.\r\nPlease unselect the "
            "table or define the key fields.");
  EXPECT_EQ(check.FocusRow, categories);
  Model.SetKeyField(categories, 0, true);

  // Shippers has a field without a source: the question names it.
  Model.SetTableSelected(shippers, true);
  // "shippers" has no primary key, so in its automatic mode "Insert New" the missing key would
  // block before the question about Fax is reached.
  Model.SetImportMode(shippers, "Insert All");
  check = Model.Validate("MySQL");
  EXPECT_TRUE(check.Ok);
  EXPECT_EQ(check.Question,
            "Corresponding source fields are not defined for some fields of MySQL table(s) 'shippers'.\r\nDo you "
            "wish to continue?");
  // The row is shown although the check passes: without a blocking row the first one with open
  // fields takes the focus.
  EXPECT_EQ(check.FocusRow, shippers);
  EXPECT_EQ(Model.Row(shippers).Warning, "Corresponding source fields are not defined for some fields of the table.");

  // A ticked table without a source table blocks, before the question.
  Model.SetSourceTable(nowhere, "");
  // Sets the tick directly, since SetSourceTable with an empty text has just removed it.
  Model.Row(nowhere).Selected = true;
  check = Model.Validate("MySQL");
  EXPECT_FALSE(check.Ok);
  // "shippers" still has its open field and stands earlier in the list, but the blocking row goes
  // first.
  EXPECT_EQ(check.FocusRow, nowhere);
  EXPECT_NE(check.Warning.find("a corresponding source table is not defined"), std::string::npos);
  // A source table whose fields feed none: the fields message.
  Model.SetSourceTable(nowhere, "Shippers");
  check = Model.Validate("MySQL");
  // The source table is now set, so the check gets past the first message and finds that "x" has
  // no counterpart in Shippers.
  EXPECT_NE(check.Warning.find("but corresponding fields are not defined"), std::string::npos);
}

TEST_F(DataTablesPage, AProjectIsRestoredOnceInDataOnlyMode) {
  TProjectInfo project;
  TImportTable* saved = project.ImportTableList().Add();
  saved->DestTable = "shippers";
  saved->SourceTable = "SHIPPERS";  // an entry of the drop-down in another case
  saved->Imported = true;
  saved->DataImportMode = TDataImportMode::dimUpdate;
  saved->SourceWhereFilter = "ShipperID < 3";
  saved->UpdateByPrimaryKey = false;
  // Only Fax is saved, so the other two fields have to come back empty and not be mapped by name.
  TImportField* field = saved->Fields.Add();
  field->DestField = "Fax";
  field->SourceField = "Phone";
  field->KeyField = true;
  Load(false, true, &project);
  const int shippers = RowOf(Model, "shippers");
  EXPECT_TRUE(Model.Row(shippers).Selected);
  EXPECT_EQ(Model.Row(shippers).ImportMode, "Update Existing");
  EXPECT_EQ(Model.FilterCellText(shippers), "Yes");
  EXPECT_EQ(Model.Row(shippers).Info.SourceFields.ToVector(), (std::vector<std::string>{"", "", "Phone"}));
  // Fax is the third target field. With UpdateByPrimaryKey off, the flag comes from the saved
  // field.
  EXPECT_TRUE(Model.Row(shippers).Info.GetKeyFlag(2));
  // The source does have a table of that name, but while a project is restored there is no search
  // by name.
  EXPECT_FALSE(Model.Row(RowOf(Model, "Categories")).Selected) << "not in the project";
  EXPECT_TRUE(project.ImportTableList().TablesApplied);

  TImportTableList list;
  Model.SaveToImportTables(list);
  ASSERT_EQ(list.Count(), 1);
  // One field is flagged while the table has no key fields at all, so the counts 1 and 0 differ.
  EXPECT_FALSE(list.GetItem(0)->UpdateByPrimaryKey) << "the key is no key field of the table";

  // The first load has marked the project's list as applied, so this one goes the automatic way
  // and drops the restored mode and filter.
  Load(false, true, &project);
  EXPECT_EQ(Model.Row(shippers).ImportMode, "Insert New") << "a second load maps automatically";
  EXPECT_EQ(Model.Row(shippers).Info.Filter, "");
}

TEST(DataTablesLink, DirectModeLinksATableThatLostAtMostAThirdOfItsFields) {
  InitMyEngine();
  struct Case {
    int Missing;
    bool Linked;
  };
  // The model table has 9 fields and 9 / 3 = 3, so 3 missing fields are the last case that links
  // and 4 the first that doesn't.
  for (const Case c : {Case{3, true}, Case{4, false}}) {
    SCOPED_TRACE(c.Missing);
    TMyDatabase model, server;
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) names.push_back("f" + std::to_string(i));
    TMyTable* made = AddTable(model, "t", names);
    made->ObjectId = 42;
    // Ids 100 to 108, one per field, so a field linked to the wrong partner would show.
    for (int i = 0; i < 9; ++i) made->MyFields().GetItem(i)->ObjectId = 100 + i;
    // Cuts names off the end, which leaves f0 to f5 or f0 to f4; f1, checked below, is there in
    // both cases.
    names.resize(9 - c.Missing);
    TMyTable* read = AddTable(server, "t", names);
    // Starts with an id of its own to show that linking resets it to 0 when the model has no such
    // table.
    AddTable(server, "other", {"x"})->ObjectId = 7;
    TDataTablesModel::LinkServerTables(server.MyTables(), model.MyTables());
    EXPECT_EQ(read->ObjectId, c.Linked ? 42 : 0);
    EXPECT_EQ(read->MyFields().GetItem(1)->ObjectId, 101) << "fields link either way";
    EXPECT_EQ(server.MyTables().GetItem(1)->ObjectId, 0) << "no model table of its name";
  }
}

}  // namespace

namespace {

// A saved project's table named without its schema is the one PostgreSQL table of that name,
// also one off the search path, as the run takes it; one that two schemas hold stays unchosen
// and its row names both schemas.
TEST(DataTablesPostgres, ASavedTableWithoutItsSchemaIsTheOneOfThatName) {
  TV_REQUIRE_SERVICE("postgres");
  TBaseEngine& engine = InitMyEngine();
  // Names of this test's own: no other program uses them.
  const std::string a = "tv_dtm_a", b = "tv_dtm_b";
  // A connection apart from the source under test; it creates the schemas and removes them again.
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  // Also what a failed run left behind.
  const std::string drop =
      "DO $$DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'tv\\_dtm\\_%' LOOP "
      "EXECUTE 'DROP SCHEMA ' || quote_ident(s) || ' CASCADE'; END LOOP; END$$";
  pg.Exec(drop);
  pg.Exec("CREATE SCHEMA " + a + "; CREATE SCHEMA " + b + "; CREATE TABLE " + a + ".only_here (id INT); CREATE TABLE " +
          a + ".twice (id INT); CREATE TABLE " + b + ".twice (id INT);");
  TProjectInfo project;
  odbctest::UsePostgresSource(project.SourceDatabase(), "TvDtmPg" + std::to_string(getpid()));
  TMyDatabase target;
  target.AssumeServerVersion("10.11.6-MariaDB");
  for (const char* name : {"only_here", "twice"}) {
    AddTable(target, name, {"id"});
    TImportTable* saved = project.ImportTableList().Add();
    // Source and target name are both saved without a schema, while the source's entries carry
    // theirs. That is what sends the row to the search by bare name.
    saved->SourceTable = saved->DestTable = name;
    saved->Imported = true;
    TImportField* field = saved->Fields.Add();
    field->SourceField = field->DestField = "id";
  }
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  ASSERT_TRUE(source->Connect());
  // Names first, then fields for this test's schemas only: a source table without loaded fields
  // doesn't become an entry to choose.
  source->Tables().RefreshNames();
  for (int i = 0; i < source->Tables().Count(); ++i)
    if (source->Tables()[i]->NameSpace.rfind("tv_dtm_", 0) == 0) source->Tables()[i]->Fields().Refresh();
  TDataTablesModel model;
  TMetaTables& tables = engine.GetTables(target);
  // A script run with data only: the saved list is restored because of the data-only mode, whether
  // or not the tables come from the model.
  model.Load(engine, source.get(), tables, InOrder(tables), true, true, &project);
  const TDataTableRow& only = model.Row(RowOf(model, "only_here"));
  EXPECT_TRUE(only.Selected) << only.Warning;
  // The row takes the full name with its schema, not the text that was saved.
  EXPECT_EQ(only.SourceTable, a + ".only_here");
  EXPECT_EQ(only.Info.SourceFields.ToVector(), (std::vector<std::string>{"id"}));
  const TDataTableRow& twice = model.Row(RowOf(model, "twice"));
  EXPECT_FALSE(twice.Selected);
  EXPECT_EQ(twice.SourceTable, "");
  // The text of the exception from the index is kept as the row's warning; Validate, which would
  // clear it, has not run.
  EXPECT_NE(twice.Warning.find("'twice' in several schemas"), std::string::npos) << twice.Warning;
  EXPECT_NE(twice.Warning.find(a), std::string::npos) << twice.Warning;
  EXPECT_NE(twice.Warning.find(b), std::string::npos) << twice.Warning;
  // The source lets go of its connection before the schemas it has read are dropped.
  source->Disconnect();
  pg.Exec(drop);
}

}  // namespace
