// The wizard's work without a window: the migration model with its pages, the controller,
// and a view that records what a window would show and answers its questions. The source is
// a real SQLite file and a real MariaDB database, both through their ODBC drivers.
#include "WizardController.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <iterator>

#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "DataTablesModel.h"
#include "DataTablesPageModel.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "MigrationPageModels.h"
#include "MigrationProjectMapping.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MyProjectMapping.h"
#include "MySQLCommon.h"
#include "MySQLImportEngine.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "MyWizardTexts.h"
#include "ODBCMeta.h"
#include "ObjectSelectionModel.h"
#include "OdbcTestSupport.h"
#include "OleDbMeta.h"
#include "Process.h"
#include "ProfileClasses.h"
#include "SchemaPageModels.h"
#include "ScriptsPageModel.h"
#include "SourcePageModels.h"
#include "Stream.h"
#include "TargetStructureModel.h"
#include "TestEnv.h"
#include "TextUtils.h"
#include "WizardControllerTestSupport.h"
#include "WizardModel.h"

namespace {

using namespace wizardtest;

// The MySQL wizard's model makes the program's engine when nothing made it before, as a
// test run that starts with this suite finds it.
TEST(HeadlessWizard, BuildsWhenNoEngineWasMadeBefore) {
  DoneMyEngine();
  ASSERT_EQ(GetGlobalEngine(), nullptr);
  THeadlessWizard w;
  EXPECT_NE(GetGlobalEngine(), nullptr);
  EXPECT_EQ(&w.Model.Engine(), GetGlobalEngine());
}
TEST_F(SqliteSource, NextConnectsTheSourceAndReadsItsCatalogueInTwoProgressWindows) {
  Source(kOrderBook);
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  EXPECT_EQ(w.Page(), kExtractPage);
  ASSERT_EQ(w.View.Windows.size(), 1u);
  const TProgressLog& connect = w.View.Windows[0];
  EXPECT_EQ(connect.Tasks,
            (std::vector<std::string>{"Connecting to the database...", "Retrieving schema information..."}));
  EXPECT_TRUE(connect.Shown);
  EXPECT_EQ(connect.Values(1), (std::vector<int64_t>{2}));
  EXPECT_EQ(connect.Values(15), (std::vector<int64_t>{1, 1}));
  EXPECT_EQ(connect.TextsOf(7), (std::vector<std::string>{"Process completed successfully!"}));
  EXPECT_FALSE(connect.Waited) << "a window that went well closes by itself";
  EXPECT_EQ(w.View.Connected, 1);
  EXPECT_EQ(w.View.PagesRead, 1) << "the widgets' values are read before the work changes the models";
  ASSERT_TRUE(w.Catalogue().GetConnected());
  EXPECT_EQ(w.Catalogue().Tables().Count(), 3);
  EXPECT_FALSE(w.DataOptions->IsolationLevels.empty()) << "the levels the source offers";
  EXPECT_EQ(w.DataOptions->UseForwardOnlyCursors, w.Catalogue().PrefersForwardOnlyCursor());
  EXPECT_TRUE(w.DatabaseScript->ScriptPending);

  // The extract page reads every table's details.
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  EXPECT_EQ(w.Page(), kMigrationTypePage);
  ASSERT_EQ(w.View.Windows.size(), 2u);
  const TProgressLog& refresh = w.View.Windows[1];
  EXPECT_EQ(refresh.Tasks, (std::vector<std::string>{"Refreshing tables...", "Refreshing indices...",
                                                     "Refreshing primary and unique keys...",
                                                     "Refreshing foreign keys...", "Visualizing..."}));
  EXPECT_EQ(refresh.Values(1), (std::vector<int64_t>{4 * 3 + 1})) << "a step per table and stage, and the last";
  EXPECT_EQ(refresh.Values(2).size(), 4u * 3 + 1);
  EXPECT_FALSE(refresh.Waited);
  EXPECT_EQ(w.View.ObjectsRead, &w.Catalogue());
  const TCoreTable* orders = w.Table("orders");
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->Fields().Count(), 3);
  ASSERT_EQ(orders->ForeignKeys().Count(), 1);
  bool placedIndex = false;
  for (int i = 0; i < orders->Indexes().Count(); ++i) placedIndex |= orders->Indexes()[i]->Name == "orders_placed";
  EXPECT_TRUE(placedIndex);

  // Back on the source page with the same data source, Next keeps what was read.
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next());
  EXPECT_EQ(w.View.Windows.size(), 2u) << "no new connection";
  EXPECT_EQ(w.Page(), kExtractPage);
}

// The extract page's filter decides which tables and which of their parts are read.
// The source scripts' editors of a read SQLite source draw and complete its tables.
TEST_F(SqliteSource, TheSourceScriptEditorsGetTheCataloguesTables) {
  Source(kOrderBook);
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  TScriptsPageModel::TSourceEditing editing = TScriptsPageModel::SourceEditing(&w.Catalogue());
  std::sort(editing.Tables.begin(), editing.Tables.end());
  EXPECT_EQ(editing.Tables, (std::vector<std::string>{"customers", "orders", "parts"}));
  EXPECT_EQ(editing.Dialect, TScriptsPageModel::SourceDialect(w.Catalogue().ServerKind));
}

// An edited rule of the data type map is converted on the next Next of the script options
// page; an edit the user cancelled, or a row outside the map, leaves the conversion as it is.
TEST_F(SqliteSource, AnEditedTypeMappingIsConvertedAgain) {
  Source(kOrderBook);
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next());
  ASSERT_TRUE(w.Next());
  const int advanced = w.Model.IndexOfPage(kAdvancedOptionsPage);
  w.Model.SetActiveIndex(advanced);
  ASSERT_TRUE(w.Next());
  ASSERT_EQ(w.View.Conversions, 1);
  const auto nextAgain = [&] {
    w.Model.SetActiveIndex(advanced);
    EXPECT_TRUE(w.Next());
    return w.View.Conversions;
  };
  // The conversion is up to date: only a later page has changed since.
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kTargetStructurePage));
  w.Model.MarkStepChanged();
  ASSERT_EQ(nextAgain(), 1) << "nothing changed, nothing converted";

  TCoreFieldMaps& maps = w.Model.Convertor().FieldMaps();
  ASSERT_GT(maps.Count(), 0);
  int edits = 0;
  const auto keep = [&](bool kept) {
    return [&edits, kept](TCoreFieldMap& rule) {
      ++edits;
      rule.Size = 77;
      return kept;
    };
  };
  for (const int outside : {-1, maps.Count()}) {
    w.Model.SetActiveIndex(advanced);
    EXPECT_FALSE(w.Controller->EditTypeMapping(outside, keep(true))) << outside;
  }
  EXPECT_EQ(edits, 0) << "no rule outside the map is edited";
  w.Model.SetActiveIndex(advanced);
  EXPECT_FALSE(w.Controller->EditTypeMapping(0, keep(false)));
  EXPECT_EQ(nextAgain(), 1) << "a cancelled edit";
  w.Model.SetActiveIndex(advanced);
  EXPECT_TRUE(w.Controller->EditTypeMapping(maps.Count() - 1, keep(true)));
  EXPECT_EQ(maps.GetItem(maps.Count() - 1)->Size, 77);
  EXPECT_EQ(nextAgain(), 2) << "a kept edit is converted";

  // The list's rows: a row a map rule, its target text following an edit of the rule.
  std::vector<TTypeMappingRow> rows = w.Controller->TypeMappingRows();
  ASSERT_EQ(static_cast<int>(rows.size()), maps.Count());
  int sized = -1;
  for (int i = 0; i < maps.Count() && sized < 0; ++i)
    if (rows[i].TargetType.find('(') != std::string::npos && rows[i].TargetType.find(',') == std::string::npos)
      sized = i;
  ASSERT_GE(sized, 0) << "a type with a length";
  EXPECT_FALSE(rows[sized].SourceType.empty());
  w.Model.SetActiveIndex(advanced);
  ASSERT_TRUE(w.Controller->EditTypeMapping(sized, [](TCoreFieldMap& rule) {
    rule.Size = 77;
    return true;
  }));
  rows = w.Controller->TypeMappingRows();
  EXPECT_NE(rows[sized].TargetType.find("(77"), std::string::npos) << rows[sized].TargetType;
}

TEST_F(SqliteSource, TheExtractFilterChoosesTheTablesAndStages) {
  Source(kOrderBook);
  struct {
    const char* Name;
    bool TablesLike;
    const char* Mask;
    bool Skip;
    std::vector<std::string> Tasks;
    std::vector<std::string> Tables;
  } const cases[] = {
      {"tables like ord* without indices and keys",
       true,
       "ord*",
       true,
       {"Refreshing tables...", "Visualizing..."},
       {"orders"}},
      {"tables like *s, every stage",
       true,
       "*s",
       false,
       {"Refreshing tables...", "Refreshing indices...", "Refreshing primary and unique keys...",
        "Refreshing foreign keys...", "Visualizing..."},
       {"customers", "orders", "parts"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeadlessWizard w;
    w.ChooseSource(Dsn);
    ASSERT_TRUE(w.Next());
    w.Extract->ExtractAll = false;
    w.Extract->TablesLike = c.TablesLike;
    w.Extract->Mask = c.Mask;
    w.Extract->SkipIndices = w.Extract->SkipKeys = w.Extract->SkipForeignKeys = c.Skip;
    ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
    ASSERT_EQ(w.View.Windows.size(), 2u);
    EXPECT_EQ(w.View.Windows[1].Tasks, c.Tasks);
    std::vector<std::string> tables;
    for (int i = 0; i < w.Catalogue().Tables().Count(); ++i) tables.push_back(w.Catalogue().Tables()[i]->Name);
    EXPECT_EQ(tables, c.Tables) << ::testing::PrintToString(w.View.Windows[1].Texts);
    if (c.Skip) {
      EXPECT_EQ(w.Table("orders")->Indexes().Count(), 0);
      EXPECT_EQ(w.Table("orders")->ForeignKeys().Count(), 0);
    }
  }

  // A mask that is no expression, and one that matches nothing, keep the page.
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next());
  w.Extract->ExtractAll = false;
  w.Extract->TablesLike = true;
  w.Extract->Mask = "ab[c";
  EXPECT_FALSE(w.Next());
  w.Extract->Mask = "zz*";
  EXPECT_FALSE(w.Next());
  EXPECT_EQ(w.Page(), kExtractPage);
  EXPECT_EQ(w.View.Messages,
            (std::vector<std::string>{"Error: Syntax error in 'like as' expression at position 4",
                                      "Information: Could not find tables in the database like as 'zz*'."}));
  EXPECT_EQ(w.View.Windows.size(), 1u) << "no refresh window";
}

// What goes wrong is shown in the progress window, which stays until the user closes it,
// and the page stays.
TEST_F(SqliteSource, AFailedOrStoppedConnectStaysInTheWindowAndOnThePage) {
  {
    SCOPED_TRACE("no such data source");
    THeadlessWizard w;
    w.ChooseSource(MissingDsn);
    EXPECT_FALSE(w.Next());
    EXPECT_EQ(w.Page(), kSourceDatabasePage);
    ASSERT_EQ(w.View.Windows.size(), 1u);
    const TProgressLog& window = w.View.Windows[0];
    ASSERT_EQ(window.TextsOf(12).size(), 1u);
    EXPECT_EQ(window.TextsOf(12)[0].rfind("Cannot connect to ODBC data source " + MissingDsn + ": ", 0), 0u)
        << window.TextsOf(12)[0];
    EXPECT_EQ(window.Values(9).size(), 1u) << "the window ends as failed";
    EXPECT_TRUE(window.Waited);
    EXPECT_EQ(w.View.Connected, 0);
  }
  {
    SCOPED_TRACE("stopped after the connect");
    Source(kOrderBook);
    THeadlessWizard w;
    w.View.StopAfter = 1;
    w.ChooseSource(Dsn);
    EXPECT_FALSE(w.Next());
    ASSERT_EQ(w.View.Windows.size(), 1u);
    EXPECT_EQ(w.View.Windows[0].TextsOf(7), (std::vector<std::string>{"<none>"})) << "finished, no error";
    EXPECT_TRUE(w.View.Windows[0].Waited);
    EXPECT_EQ(w.View.Connected, 0);
  }
}

TEST_F(SqliteSource, ASourceWithoutTablesIsSaidAndLetGo) {
  Source({"CREATE VIEW just_one AS SELECT 1 AS one"});
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  EXPECT_FALSE(w.Next());
  EXPECT_EQ(w.View.Messages, (std::vector<std::string>{"Information: The database does not have tables."}));
  EXPECT_FALSE(w.Catalogue().GetConnected());
}

// A connection string over the provider for ODBC drivers reads no keys: the user is asked
// first, and No connects nothing.
TEST_F(SqliteSource, TheProviderForOdbcDriversIsConnectedOnlyWhenTheUserAgrees) {
  Source(kOrderBook);
  THeadlessWizard w;
  w.ConnectionType->Type = TSourceConnectionType::OLEDB;
  w.ChooseSource("Provider=MSDASQL;DSN=" + Dsn);
  w.View.Answers = {false};
  EXPECT_FALSE(w.Next());
  ASSERT_EQ(w.View.Messages.size(), 1u);
  EXPECT_NE(w.View.Messages[0].find("OLE DB Provider for ODBC Drivers"), std::string::npos);
  EXPECT_EQ(w.Model.SourceDatabase(), nullptr);
  EXPECT_TRUE(w.View.Windows.empty());
  w.View.Answers = {true};
  EXPECT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  EXPECT_EQ(w.Catalogue().Tables().Count(), 3);
}

TEST_F(SqliteSource, TheConnectionTestSaysHowItWent) {
  Source(kOrderBook);
  TODBCDatabase good;
  good.SetName(Dsn);
  const TSourceConnectionTest passed = TWizardController::TestSourceConnection(good);
  EXPECT_TRUE(passed.Connected);
  EXPECT_EQ(passed.Text, "Test connection succeeded!");
  EXPECT_FALSE(good.GetConnected());
  TODBCDatabase bad;
  bad.SetName(MissingDsn);
  const TSourceConnectionTest failed = TWizardController::TestSourceConnection(bad);
  EXPECT_FALSE(failed.Connected);
  EXPECT_NE(failed.Text.find("Cannot connect to ODBC data source " + MissingDsn + ": "), std::string::npos)
      << failed.Text;
  EXPECT_NE(failed.Text.find("Data source name not found"), std::string::npos) << "the driver manager's own answer";

  // The page's button: the source as the page makes it, under the hourglass, and the text
  // as information or as an error; no source made, nothing shown.
  THeadlessWizard w;
  const auto source = [](const std::string& name) {
    return [name]() -> std::unique_ptr<TCoreDatabase> {
      auto database = std::make_unique<TODBCDatabase>();
      database->SetName(name);
      return database;
    };
  };
  EXPECT_TRUE(w.Controller->TestSourceConnection(source(Dsn)));
  EXPECT_FALSE(w.Controller->TestSourceConnection(source(MissingDsn)));
  EXPECT_FALSE(w.Controller->TestSourceConnection([] { return std::unique_ptr<TCoreDatabase>(); }));
  ASSERT_EQ(w.View.Messages.size(), 2u);
  EXPECT_EQ(w.View.Messages[0], "Information: Test connection succeeded!");
  EXPECT_EQ(w.View.Messages[1], "Error: " + failed.Text);
  EXPECT_EQ(w.View.Busy, 2);
  EXPECT_EQ(w.Model.SourceDatabase(), nullptr) << "a test keeps no source";
}

// The database script of the source the wizard read, as a script file for MySQL 5.7 that creates
// and uses the database: the transfer type page's settings, then the conversion.
std::string ScriptFileFor57(THeadlessWizard& w, const std::string& database) {
  w.MigrationType->DataOnly = false;
  EXPECT_TRUE(w.Controller->ProcessMigrationType());
  w.TransferType->Direct = false;
  w.TransferType->DatabaseName = database;
  w.TransferType->ServerVersion = "5.7";
  w.TransferType->AddCreateDatabase = true;
  w.TransferType->AddUseDatabase = true;
  w.Controller->ApplyTargetSettings(w.Model.TargetModel());
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kAdvancedOptionsPage));
  EXPECT_TRUE(w.Next());
  return w.Controller->BuildDatabaseScript().Text();
}

// Next on the script options page converts the ticked objects with the page's options
// into the MySQL target model, and its structure page gets the rows; a table left without
// a column is refused by name.
// A script file written for "5.7", a server not connected, from an SQLite source whose keys
// tell apart texts that differ only by trailing blanks: on the MariaDB test server every
// such row goes in under its PRIMARY and UNIQUE keys.
TEST_F(SqliteSource, AScriptFileKeepsKeysApartThatDifferOnlyByTrailingBlanks) {
  TV_REQUIRE_SERVICE("mariadb");
  Source({"CREATE TABLE codes (k VARCHAR(10) PRIMARY KEY, u TEXT UNIQUE, n INTEGER)"});
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next());
  ASSERT_TRUE(w.Next());
  const std::string database = "tv_wizblank_" + std::to_string(getpid());
  const std::string script = ScriptFileFor57(w, database);
  EXPECT_NE(script.find("/*M!100202 COLLATE utf8mb4_nopad_bin */"), std::string::npos) << script;
  EXPECT_NE(script.find("these keys refuse the second of two such values there: "), std::string::npos) << script;
  auto server = mytest::ConnectTestServer();
  server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + database);
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*server, stream)) << script;
  server->Connection().ExecSQL("INSERT INTO " + database +
                               ".codes VALUES ('a', 'x', 1), ('a ', 'x ', 2), ('', ' ', 3), (' ', '', 4)");
  EXPECT_EQ(mytest::Rows(*server, "SELECT HEX(k), HEX(u) FROM " + database + ".codes ORDER BY n"),
            (std::vector<std::string>{"61|78", "6120|7820", "|20", "20|"}));
  server->Connection().ExecSQL("DROP DATABASE " + database);
}

TEST_F(SqliteSource, NextOnTheScriptOptionsConvertsTheTickedObjectsWithThePagesOptions) {
  Source(kOrderBook);
  THeadlessWizard w;
  w.ChooseSource(Dsn);
  ASSERT_TRUE(w.Next());
  ASSERT_TRUE(w.Next());
  const auto node = [&](const std::string& caption) -> TSelectionNode* {
    TSelectionNode* found = nullptr;
    w.Objects->Selection.ForEachNode([&](TSelectionNode& n) {
      if (!found && n.Kind == TSelectionNode::TKind::Table && n.Caption == caption) found = &n;
    });
    return found;
  };
  ASSERT_NE(node("parts"), nullptr) << "the objects page's ticks hold the catalogue read";
  // The migration type: data only skips the structure pages, and the transfer type page
  // says what it is for.
  for (const bool dataOnly : {true, false}) {
    w.MigrationType->DataOnly = dataOnly;
    ASSERT_TRUE(w.Controller->ProcessMigrationType());
    for (const std::string& page : TMigrationTypePageModel::StructurePages())
      EXPECT_EQ(w.Model.Page(w.Model.IndexOfPage(page)).TabVisible, !dataOnly) << page;
    EXPECT_EQ(w.TransferType->Caption, w.MigrationType->TransferPageCaption("MySQL"));
  }
  EXPECT_EQ(w.View.TypesChosen, 2);
  // Nothing ticked keeps the objects page.
  for (const auto& root : w.Objects->Selection.Roots()) w.Objects->Selection.SetLevel(*root, false, false);
  EXPECT_FALSE(w.Controller->ProcessObjectsToTransfer());
  ASSERT_FALSE(w.View.Messages.empty());
  EXPECT_EQ(w.View.Messages.back().rfind("Warning: ", 0), 0u);
  for (const auto& root : w.Objects->Selection.Roots()) w.Objects->Selection.SetLevel(*root, false, true);
  EXPECT_TRUE(w.Controller->ProcessObjectsToTransfer());
  w.Objects->Selection.Click(*node("parts"));
  w.ScriptOptions->TableEngine = "MyISAM";
  w.ScriptOptions->NamesCase = 1;  // upper case
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kAdvancedOptionsPage));
  ASSERT_TRUE(w.Next());
  EXPECT_EQ(w.Page(), kTargetStructurePage);
  EXPECT_EQ(w.View.Conversions, 1);
  auto& target = dynamic_cast<TMyDatabase&>(w.Model.TargetModel());
  std::vector<std::string> tables;
  std::vector<std::string> engines;
  for (int i = 0; i < target.MyTables().Count(); ++i) {
    tables.push_back(target.MyTables().GetItem(i)->GetName());
    engines.push_back(MyTableTypeToStr(target.MyTables().GetItem(i)->TableType()));
  }
  EXPECT_EQ(tables, (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
  EXPECT_EQ(engines, (std::vector<std::string>{"MyISAM", "InnoDB"})) << "a table with a foreign key stays InnoDB";
  ASSERT_EQ(w.Structure->Rows().size(), 2u);
  EXPECT_EQ(w.Structure->Rows()[1].Name, "ORDERS");
  // The structure page's texts are the MySQL target's: a column's type and flags, and the
  // details grid of a table beside its source.
  const TTargetTreeRow& customersRow = w.Structure->Rows()[0];
  ASSERT_FALSE(customersRow.Children.empty());
  std::string nameColumn;
  for (const TTargetTreeRow& field : customersRow.Children[0].Children)
    if (field.Name == "NAME") nameColumn = field.Description;
  EXPECT_NE(nameColumn.find(" NOT NULL"), std::string::npos) << nameColumn;
  const TTargetDetails details = w.Controller->TargetDetails({0, -1, -1});
  EXPECT_EQ(details.Label, " Details for table 'CUSTOMERS'");
  EXPECT_EQ(details.TargetCaption, "MySQL table");
  bool named = false;
  for (const TTargetDetailRow& row : details.Rows)
    named |= row.SourceValue == "customers" && row.TargetValue == "CUSTOMERS";
  EXPECT_TRUE(named) << "the name row pairs the source's and the target's";
  EXPECT_TRUE(w.Controller->TargetDetails({7, -1, -1}).Rows.empty()) << "no such row";

  // Every field of a table unticked: the conversion names the table.
  TSelectionNode* customers = node("customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_FALSE(customers->Children.empty());
  w.Objects->Selection.Click(*customers->Children[0]);  // the fields group
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kAdvancedOptionsPage));
  try {
    w.Next();
    ADD_FAILURE() << "a table without a column was converted";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "The table CUSTOMERS has no column to create: tick at least one of its fields on the page of the source "
              "objects");
  }
  EXPECT_EQ(w.Page(), kAdvancedOptionsPage);
  EXPECT_EQ(w.View.Busy, w.View.Conversions + 1) << "the hourglass also on the failed conversion";
}

// A MariaDB database read through its ODBC driver: its tables, keys and foreign keys.
using MariaDbSource = TMySQLServerTest<TMyDatabase>;

TEST_F(MariaDbSource, TheCatalogueOfAServerDatabaseIsReadWithItsKeys) {
  static std::atomic<int> counter{0};
  const std::string database = "tv_wizctl_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  std::unique_ptr<TMyDatabase> server = mytest::FreshTestDatabase(database);
  struct TDrop {
    TMyDatabase& Server;
    std::string Name;
    ~TDrop() {
      try {
        Server.Connection().ExecSQL("DROP DATABASE IF EXISTS " + Name);
      } catch (const std::exception&) {
        // each run names its own database
      }
    }
  } drop{*server, database};
  for (const char* sql : {"CREATE TABLE authors (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL, UNIQUE KEY (name))",
                          "CREATE TABLE books (id INT PRIMARY KEY, author_id INT, title VARCHAR(80), KEY (title), "
                          "FOREIGN KEY (author_id) REFERENCES authors (id))"})
    server->Connection().ExecSQL(sql);

  THeadlessWizard w;
  w.ChooseSource("mariadb " + database, *odbctest::MariaDbConnStr(database));
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  ASSERT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  ASSERT_EQ(w.View.Windows.size(), 2u);
  EXPECT_EQ(w.View.Windows[1].ErrorRows, 0) << ::testing::PrintToString(w.View.Windows[1].Texts);
  const TCoreTable* books = w.Table("books");
  const TCoreTable* authors = w.Table("authors");
  ASSERT_NE(books, nullptr);
  ASSERT_NE(authors, nullptr);
  EXPECT_EQ(books->Fields().Count(), 3);
  ASSERT_EQ(books->ForeignKeys().Count(), 1);
  bool primary = false, unique = false;
  for (int i = 0; i < authors->Indexes().Count(); ++i) {
    primary |= authors->Indexes()[i]->Primary;
    unique |= authors->Indexes()[i]->Unique && !authors->Indexes()[i]->Primary;
  }
  EXPECT_TRUE(primary);
  EXPECT_TRUE(unique);
}

// A PostgreSQL database of its own on the test server, made anew and dropped at the end, and
// the connection string that reaches it.
struct TPostgresDatabase {
  explicit TPostgresDatabase(const std::string& name) : Name(name) {
    odbctest::Conn admin(*odbctest::PostgresConnStr());
    admin.Exec("DROP DATABASE IF EXISTS " + Name);
    admin.Exec("CREATE DATABASE " + Name);
    ConnStr = StringReplace(*odbctest::PostgresConnStr(), ";Database=" + odbctest::Postgres()->Database + ";",
                            ";Database=" + Name + ";");
  }
  ~TPostgresDatabase() {
    try {
      odbctest::Conn(*odbctest::PostgresConnStr()).Exec("DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)");
    } catch (const std::exception&) {
      // each run names its own database
    }
  }
  std::string Name, ConnStr;
};

// The wizard's script file for "5.7" of the PostgreSQL database, read through the source pages.
std::string PostgresScriptFor57(const TPostgresDatabase& pg, const std::string& database) {
  THeadlessWizard w;
  w.ChooseSource("postgres " + pg.Name, pg.ConnStr);
  EXPECT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  EXPECT_TRUE(w.Next()) << ::testing::PrintToString(w.View.Messages);
  return ScriptFileFor57(w, database);
}

// A PostgreSQL database read by the wizard: the database script for the connected server's
// version gives each constant date and time default as the value a row holding it arrives as (a
// time stamp with time zone in UTC), and names what it leaves out (a default no MySQL date
// holds, a sequence off the key, a CHECK constraint); the server takes the script, and a row
// it fills with its defaults holds those values.
TEST_F(MariaDbSource, APostgresSourcesDateDefaultsAndLeftOutsInTheScript) {
  TV_REQUIRE_SERVICE("postgres");
  const TPostgresDatabase pg("tv_wizpg_" + std::to_string(getpid()));
  {
    odbctest::Conn source(pg.ConnStr);
    source.Exec("SET TIME ZONE 'Asia/Tokyo'");
    source.Exec(
        "CREATE TABLE stamps (id serial PRIMARY KEY, tz timestamptz DEFAULT '2000-01-01 00:00:00+02', ts "
        "timestamp(3) DEFAULT '2000-01-01 10:00:00.5', d date DEFAULT '2024-05-17', never timestamp DEFAULT "
        "'-infinity', n integer DEFAULT nextval('stamps_id_seq'), price numeric(6,2) CONSTRAINT positive CHECK "
        "(price > 0))");
  }
  const std::string database = "tv_wizpgdef_" + std::to_string(getpid());
  const std::string script = PostgresScriptFor57(pg, database);
  if (HasFailure()) return;
  auto server = mytest::ConnectTestServer();
  for (const char* named : {"`never` ('-infinity'): no MySQL date or time holds it", "`n` (nextval(",
                            "`positive` CHECK ((price > (0)::numeric))"})
    EXPECT_NE(script.find(named), std::string::npos) << named << "\n" << script;
  server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + database);
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*server, stream)) << script;
  server->Connection().ExecSQL("INSERT INTO " + database + ".stamps (id, price) VALUES (1, 2.5)");
  EXPECT_EQ(
      mytest::Rows(*server, "SELECT tz, ts, d, never, n FROM " + database + ".stamps"),
      (std::vector<std::string>{"1999-12-31 22:00:00.000000|2000-01-01 10:00:00.500|2024-05-17 00:00:00|NULL|NULL"}))
      << script;
  server->Connection().ExecSQL("DROP DATABASE " + database);
}

// A PostgreSQL database's keys through the wizard's script: they stay as the source has them,
// a nullable sequence column keeps its NULLs and repeated values, a composite key holding a
// serial keeps rows that share it, an identity column is numbered, and a key's text holds a
// value longer than 255 characters; the server refuses a duplicate key as the source does.
TEST_F(MariaDbSource, APostgresSourcesKeysTakeEveryRowTheSourceHolds) {
  TV_REQUIRE_SERVICE("postgres");
  const TPostgresDatabase pg("tv_wizkeys_" + std::to_string(getpid()));
  const std::string longKey(700, 'k');
  {
    odbctest::Conn source(pg.ConnStr);
    for (const std::string& sql :
         {std::string("CREATE SEQUENCE plain_seq"),
          std::string("CREATE TABLE plain_t (id int PRIMARY KEY, v int DEFAULT nextval('plain_seq'), note text)"),
          std::string("CREATE TABLE comp_t (id serial, sub int, PRIMARY KEY (id, sub))"),
          std::string("CREATE TABLE ident_t (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n int)"),
          "CREATE TABLE text_t (k text PRIMARY KEY); INSERT INTO text_t VALUES ('" + longKey + "')"})
      source.Exec(sql);
  }
  const std::string database = "tv_wizkeys_" + std::to_string(getpid());
  const std::string script = PostgresScriptFor57(pg, database);
  if (HasFailure()) return;
  auto server = mytest::ConnectTestServer();
  EXPECT_EQ(script.find("PRIMARY_old"), std::string::npos) << script;
  server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + database);
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*server, stream)) << script;
  const std::string db = database + ".";
  for (const std::string& sql :
       {"INSERT INTO " + db +
            "plain_t VALUES (1, 1, 'a'), (2, 2, 'b'), (3, NULL, 'c'), "
            "(4, 1, 'd')",
        "INSERT INTO " + db + "comp_t VALUES (1, 1), (1, 2), (2, 1)", "INSERT INTO " + db + "ident_t (n) VALUES (5)",
        "INSERT INTO " + db + "text_t VALUES ('" + longKey + "')"})
    EXPECT_NO_THROW(server->Connection().ExecSQL(sql)) << sql << "\n" << script;
  EXPECT_EQ(mytest::Rows(*server, "SELECT id, IFNULL(v, 'N') FROM " + db + "plain_t ORDER BY id"),
            (std::vector<std::string>{"1|1", "2|2", "3|N", "4|1"}));
  EXPECT_EQ(mytest::Rows(*server, "SELECT id, n FROM " + db + "ident_t"), (std::vector<std::string>{"1|5"}));
  for (const std::string& sql :
       {"INSERT INTO " + db + "plain_t VALUES (4, 7, 'x')", "INSERT INTO " + db + "comp_t VALUES (1, 2)",
        "INSERT INTO " + db + "text_t VALUES ('" + longKey + "')"})
    EXPECT_THROW(server->Connection().ExecSQL(sql), std::exception) << sql;
  server->Connection().ExecSQL("DROP DATABASE " + database);
}

// ---- the database script on the MariaDB test server ----

// A failing statement stops the run with the server's message where the user aborts; the
// mark stays on it, and once it is corrected the next run goes on from there.
TEST_F(MariaDbTarget, AFailedStatementStopsAtItAndTheNextRunStartsThere) {
  W.View.Script = {"CREATE TABLE parent (id INT PRIMARY KEY);", "CREATE TABLEX child (id INT);",
                   "CREATE TABLE other (id INT);"};
  W.View.Point = 1;
  W.DatabaseScript->ScriptPending = true;
  W.View.Decisions = {100};
  W.Controller->ExecuteDatabaseScript();
  ASSERT_EQ(W.View.Log.size(), 3u) << ::testing::PrintToString(W.View.Log);
  EXPECT_EQ(W.View.Log[0], "0|1|OK");
  EXPECT_EQ(W.View.Log[1].rfind("1|2|", 0), 0u);
  EXPECT_NE(W.View.Log[1].find("You have an error in your SQL syntax"), std::string::npos) << W.View.Log[1];
  EXPECT_EQ(W.View.Log[2], "2|-1|Interrupted by user!\r\nStatements processed: 2\r\nErrors occurred: 1");
  ASSERT_EQ(W.View.Messages.size(), 2u);
  EXPECT_EQ(W.View.Messages[0].rfind("Question: Error on execution statement at line 2:", 0), 0u) << W.View.Messages[0];
  EXPECT_EQ(W.View.Messages[1], "Information: " + W.View.Log[2].substr(5));
  EXPECT_EQ(W.View.Point, 2) << "the mark stays on the failed statement";
  EXPECT_FALSE(W.DatabaseScript->ScriptPending);
  EXPECT_FALSE(W.DatabaseScript->Executing);
  EXPECT_EQ(Tables(), (std::vector<std::string>{"parent"}));

  W.View.Script[1] = "CREATE TABLE child (id INT);";
  W.View.Messages.clear();
  W.Controller->ExecuteDatabaseScript();
  EXPECT_EQ(W.View.Log, (std::vector<std::string>{"0|2|OK", "0|3|OK",
                                                  "3|-1|Execution completed.\r\nStatements processed: 2\r\nErrors "
                                                  "occurred: 0"}));
  EXPECT_EQ(W.View.Point, 0) << "a completed run removes the mark";
  EXPECT_EQ(Tables(), (std::vector<std::string>{"child", "other", "parent"}));
}

// Ignore goes on after a failure, Ignore All asks no more; Stop ends the run before the next
// statement, which the next run starts with.
TEST_F(MariaDbTarget, IgnoreIgnoreAllAndStop) {
  struct {
    const char* Name;
    std::deque<int> Decisions;
    int StopAtLine;
    size_t Questions;
    const char* Summary;
    std::vector<std::string> Tables;
    int Point;
  } const cases[] = {
      {"ignore each",
       {200, 200},
       0,
       2,
       "3|-1|Execution completed.\r\nStatements processed: 4\r\nErrors occurred: 2",
       {"a1", "a4"},
       0},
      {"ignore all",
       {300},
       0,
       1,
       "3|-1|Execution completed.\r\nStatements processed: 4\r\nErrors occurred: 2",
       {"a1", "a4"},
       0},
      {"stop before the fourth",
       {200, 200},
       4,
       2,
       "2|-1|Interrupted by user!\r\nStatements processed: 3\r\nErrors occurred: 2",
       {"a1"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const std::string& table : Tables()) Server->Connection().ExecSQL("DROP TABLE " + table);
    W.View.Script = {"CREATE TABLE a1 (id INT);", "CREATE TABLEX a2 (id INT);", "CREATE TABLEX a3 (id INT);",
                     "CREATE TABLE a4 (id INT);"};
    W.View.Point = 1;
    W.View.Messages.clear();
    W.View.Decisions = c.Decisions;
    W.View.StopAtLine = c.StopAtLine;
    W.Controller->ExecuteDatabaseScript();
    ASSERT_FALSE(W.View.Log.empty());
    EXPECT_EQ(W.View.Log.back(), c.Summary);
    EXPECT_EQ(W.View.Messages.size(), c.Questions + 1) << ::testing::PrintToString(W.View.Messages);
    EXPECT_EQ(W.View.Log[2].rfind("1|3|", 0), 0u) << "the later failure is logged too";
    EXPECT_EQ(Tables(), c.Tables);
    EXPECT_EQ(W.View.Point, c.Point);
    EXPECT_FALSE(W.DatabaseScript->Executing);
  }
}

// The server dropped the wizard's session: the next script run connects again, says so,
// and runs on the new session; a script-file transfer has no connection to look after.
TEST_F(MariaDbTarget, ALostTargetIsConnectedAgainBeforeTheScriptRuns) {
  ASSERT_GE(KillWizardSessions(), 1);
  EXPECT_FALSE(W.Controller->TargetConnectionAlive(W.Model.TargetModel()));
  W.View.Script = {"CREATE TABLE t (id INT);"};
  W.View.Point = 1;
  W.Controller->ExecuteDatabaseScript();
  ASSERT_EQ(W.View.Messages.size(), 2u);
  EXPECT_EQ(W.View.Messages[0],
            "Warning: The connection to the MySQL server was lost (the server may have been restarted). It has been "
            "connected again.");
  EXPECT_EQ(W.View.Busy, 1) << "the hourglass while it connects";
  EXPECT_EQ(W.View.Log.front(), "0|1|OK");
  EXPECT_EQ(Tables(), (std::vector<std::string>{"t"}));
  EXPECT_FALSE(W.Controller->ReconnectLostTarget(W.Model.TargetModel())) << "alive again";

  W.TransferType->Direct = false;
  ASSERT_GE(KillWizardSessions(), 1);
  EXPECT_FALSE(W.Controller->ReconnectLostTarget(W.Model.TargetModel())) << "a script file needs no server";
}

// Next on the transfer type page connects the target with the page's settings, connects a
// dropped one again, and keeps the page when the server cannot be reached; Next on the
// script page wants the script run first, once.
TEST_F(MariaDbTarget, TheTransferTypeConnectsTheTargetAndTheScriptPageWantsTheScriptRun) {
  const testenv::MariaDbSettings m = *testenv::MariaDb();
  W.View.Destination.Host = m.Host;
  W.View.Destination.Port = std::to_string(m.Port);
  W.View.Destination.Login = m.User;
  W.View.Destination.Password = m.Password;
  W.View.Destination.DBName = Database;
  TMetaDatabase& target = W.Model.TargetModel();
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kTransferTypePage));
  ASSERT_GE(KillWizardSessions(), 1);
  EXPECT_FALSE(W.Controller->TargetSettingsDiffer()) << "the page names the connection the target has";
  EXPECT_TRUE(W.Controller->ProcessTransferType());
  ASSERT_FALSE(W.View.Messages.empty());
  EXPECT_EQ(W.View.Messages[0].rfind("Warning: The connection to the MySQL server was lost", 0), 0u);
  EXPECT_TRUE(W.Controller->TargetConnectionAlive(target));
  W.View.Destination.DBName = UpperCase(Database);
  EXPECT_TRUE(W.Controller->TargetSettingsDiffer()) << "database names differ in letter case";
  W.View.Destination.DBName = Database;

  W.View.Destination.Port = "1";
  W.View.Messages.clear();
  EXPECT_FALSE(W.Controller->ProcessTransferType());
  ASSERT_EQ(W.View.Messages.size(), 1u);
  EXPECT_EQ(W.View.Messages[0].rfind("Error: ", 0), 0u) << W.View.Messages[0];
  EXPECT_FALSE(target.GetConnected());
  EXPECT_TRUE(W.DatabaseScript->ScriptPending) << "new settings want the script run again";
  EXPECT_EQ(W.View.TablesFilled, 0);

  W.View.Destination.Port = std::to_string(m.Port);
  W.MigrationType->DataOnly = true;
  EXPECT_TRUE(W.Controller->ProcessTransferType());
  EXPECT_TRUE(W.Controller->TargetConnectionAlive(target));
  EXPECT_EQ(W.View.TablesFilled, 1) << "a data-only run goes on to its tables";
  EXPECT_TRUE(W.Scripts->TabVisible) << "and shows the user scripts";

  W.MigrationType->DataOnly = false;
  W.View.Messages.clear();
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kDatabaseScriptPage));
  EXPECT_FALSE(W.Controller->ProcessDatabaseScript());
  EXPECT_EQ(W.View.Messages.size(), 1u);
  EXPECT_TRUE(W.Controller->ProcessDatabaseScript()) << "the second Next goes on without the script";
  EXPECT_EQ(W.View.TablesFilled, 2);
}

// The transfer type page's settings as the target gets them: a script file's database name
// and chosen server version without asking the frame; a live server's connection from the
// frame, its tunnel only when it is on, the session's own character set and compression.
TEST(TargetSettings, TheTargetGetsThePagesSettingsForAScriptOrALiveServer) {
  THeadlessWizard w;
  auto& target = dynamic_cast<TMyDatabase&>(w.Model.TargetModel());
  w.TransferType->Direct = false;
  w.TransferType->DatabaseName = "  shop  ";
  w.TransferType->ServerVersion = "5.0";
  target.UseQuotes = false;
  target.UseTransactions = true;
  w.Controller->ApplyTargetSettings(target);
  EXPECT_EQ(target.GetName(), "shop");
  EXPECT_EQ(target.ServerVersion(), MyScriptServerVersion("5.0"));
  EXPECT_EQ(w.View.DestinationReads, 0) << "a script file reads no connection";
  EXPECT_TRUE(target.UseQuotes);
  EXPECT_FALSE(target.UseTransactions);

  w.TransferType->Direct = true;
  target.ClientCharset = "latin1";
  w.View.Destination = {"db.example.lan",   "3307",   "migrate", "pw'1",   "orderbook", true, true,
                        "gate.example.lan", " 2222 ", "tunnel",  "secret", "/keys/id",  true};
  w.Controller->ApplyTargetSettings(target);
  EXPECT_EQ(std::vector<std::string>({target.GetHost(), target.GetPort(), target.GetLogin(), target.GetPassword(),
                                      target.GetName(), target.ClientCharset}),
            std::vector<std::string>({"db.example.lan", "3307", "migrate", "pw'1", "orderbook", ""}));
  EXPECT_TRUE(target.Compress());
  EXPECT_TRUE(target.GetSSHEnabled());
  EXPECT_EQ(std::vector<std::string>({target.GetSSHHost(), std::to_string(target.GetSSHPort()), target.GetSSHLogin(),
                                      target.GetSSHPassword(), target.GetSSHKeyFile()}),
            std::vector<std::string>({"gate.example.lan", "2222", "tunnel", "secret", "/keys/id"}));
  EXPECT_TRUE(target.GetSSHUseKeyFile());

  // A tunnel that is off takes none of its fields, whatever they hold; one that is on names
  // a port that is no number.
  w.View.Destination.SSHEnable = false;
  w.View.Destination.SSHPort = "ssh";
  w.View.Destination.SSHHost = "elsewhere";
  w.View.Destination.CompressData = false;
  w.Controller->ApplyTargetSettings(target);
  EXPECT_FALSE(target.GetSSHEnabled());
  EXPECT_EQ(target.GetSSHHost(), "gate.example.lan");
  EXPECT_FALSE(target.Compress());
  w.View.Destination.SSHEnable = true;
  try {
    w.Controller->ApplyTargetSettings(target);
    ADD_FAILURE() << "a tunnel port that is no number was taken";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("'ssh' is not a valid SSH port"), std::string::npos) << e.what();
  }
}

// The table character sets the script options page offers are ones the server takes.
TEST_F(MariaDbTarget, TheTableCharacterSetsAreOnesTheServerTakes) {
  const TMyPageLists lists = MyPageLists();
  for (size_t i = 1; i < lists.TableCharsets.size(); ++i) {
    const std::string& charset = lists.TableCharsets[i];
    EXPECT_NO_THROW(mytest::Rows(*Server, "SELECT CONVERT('a' USING " + charset + ")")) << charset;
  }
}

// The data tables page of a data-only run reads the live server's tables over the wizard's
// second connection, each with its key, a referenced table before the one that references it.
TEST_F(MariaDbTarget, TheDataTablesPageReadsTheServersTablesInTheOrderOfTheirKeys) {
  Server->Connection().ExecSQL("CREATE TABLE b_customers (id INT PRIMARY KEY, name VARCHAR(20)) ENGINE=InnoDB");
  Server->Connection().ExecSQL(
      "CREATE TABLE a_orders (no INT PRIMARY KEY, customer INT, FOREIGN KEY (customer) REFERENCES b_customers (id)) "
      "ENGINE=InnoDB");
  TDataTablesModel tables;
  TMetaDatabase& connection = W.Model.TargetConnection();
  tables.LoadTables(W.Model.Engine(), nullptr, W.Model.TargetModel(), false, true, nullptr, &connection);
  EXPECT_TRUE(connection.GetConnected());
  std::vector<std::string> rows;
  for (int i = 0; i < tables.RowCount(); ++i) {
    const TDataTableRow& row = tables.Row(i);
    rows.push_back(row.Info.TargetName + "|" + row.Info.KeyFieldNames.CommaText());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"b_customers|id", "a_orders|no"}));
  EXPECT_TRUE(tables.DataOnly());
  EXPECT_FALSE(tables.FromModel());
}

// A project of a data-only run of the wizard's pages into the destination whose table list
// updates items from the source of that name, with a row filter; the file's name.
std::string SaveItemsProject(THeadlessWizard& w, const TMyDestinationValues& destination, const std::string& dsn) {
  TMyProjectInfo saved;
  SaveMyPagesToProject(TMigrationPageModels{*w.ConnectionType, *w.Extract, *w.MigrationType, *w.TransferType,
                                            *w.Scripts, *w.DataOptions},
                       destination, saved);
  saved.SourceDatabase().DBName = dsn;
  TImportTable& table = *saved.ImportTableList().Add();
  table.SourceTable = table.DestTable = "items";
  table.Imported = true;
  table.DataImportMode = TDataImportMode::dimUpdate;
  table.SourceWhereFilter = "id > 1";
  for (const char* name : {"id", "name"}) {
    TImportField& field = *table.Fields.Add();
    field.SourceField = field.DestField = name;
    field.KeyField = std::string(name) == "id";
  }
  const std::string file = testenv::MakeTempDir("wizard-controller-project") + "/project.xml";
  saved.SaveToFile(file);
  return file;
}

// The controller fills the data tables page as the run will use it: a data-only run from the
// server's tables over the second connection (a loaded project's list once, when it was
// applied to the pages), a script file from the converted model without the server.
TEST_F(SqliteToMariaDb, TheDataTablesPageIsFilledFromWhatTheRunUses) {
  TMetaDatabase& connection = W.Model.TargetConnection();
  TDataTablesModel& tables = W.DataTables->Tables();
  const auto rows = [&tables] {
    std::vector<std::string> out;
    for (int i = 0; i < tables.RowCount(); ++i) {
      const TDataTableRow& row = tables.Row(i);
      out.push_back(row.DestTable + "<" + row.SourceTable + "|" + row.ImportMode + "|" + row.Info.Filter);
    }
    return out;
  };
  W.Controller->FillDataTables();
  EXPECT_EQ(W.View.FilledTables, &tables) << "the view shows the page's model";
  EXPECT_EQ(W.View.Busy, 1);
  EXPECT_TRUE(connection.GetConnected());
  EXPECT_TRUE(tables.DataOnly());
  EXPECT_FALSE(tables.FromModel());
  EXPECT_EQ(rows(), (std::vector<std::string>{"items<items|Insert New|"}));

  // A loaded project's table list.
  const std::string file = SaveItemsProject(W, Destination, Dsn);
  W.Model.LoadProject(file);
  ASSERT_TRUE(W.Model.LoadedProjectApplied());
  W.MigrationType->DataOnly = true;
  W.Controller->FillDataTables();
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"items<items|" + DataImportModeCaption(TDataImportMode::dimUpdate) + "|id > 1"}));
  W.Controller->FillDataTables();
  EXPECT_EQ(rows(), (std::vector<std::string>{"items<items|Insert New|"})) << "the list is restored once";

  // A script file: the converted model's tables, the server left alone.
  W.MigrationType->DataOnly = false;
  W.TransferType->Direct = false;
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kAdvancedOptionsPage));
  W.Model.MarkStepChanged();
  ASSERT_TRUE(W.Next());
  W.Controller->FillDataTables();
  EXPECT_TRUE(tables.FromModel());
  EXPECT_FALSE(tables.DataOnly());
  EXPECT_FALSE(connection.GetConnected());
  EXPECT_EQ(rows(), (std::vector<std::string>{"items<items|Insert New|"}));
  EXPECT_EQ(W.View.TablesFilled, 4);
}

// A loaded project: the data tables page is emptied and the user starts again from the
// connection type (a wizard on its welcome page stays there); the project's table list
// stands in what is saved until the page was filled, then the page's ticked rows do.
TEST_F(SqliteToMariaDb, ALoadedProjectsTablesStandUntilThePageIsFilled) {
  TDataTablesModel& tables = W.DataTables->Tables();
  W.Controller->FillDataTables();
  ASSERT_EQ(tables.RowCount(), 1);
  W.Model.LoadProject(SaveItemsProject(W, Destination, Dsn));
  ASSERT_TRUE(W.Model.LoadedProjectApplied());
  W.Controller->ProjectLoaded();
  EXPECT_EQ(W.Page(), kConnectionTypePage);
  EXPECT_TRUE(W.Model.IsStepChanged());
  EXPECT_EQ(tables.RowCount(), 0);
  EXPECT_FALSE(tables.Loaded());

  const auto saved = [this] {
    TMyProjectInfo project;
    project.Assign(*W.Model.LoadedProject());
    W.Controller->SaveTablesToProject(project);
    std::vector<std::string> out;
    for (int i = 0; i < project.ImportTableList().Count(); ++i) {
      const TImportTable& table = *project.ImportTableList().GetItem(i);
      out.push_back(table.DestTable + "<" + table.SourceTable + "|" + table.SourceWhereFilter);
    }
    return out;
  };
  EXPECT_EQ(saved(), (std::vector<std::string>{"items<items|id > 1"})) << "the project's list stands";
  W.MigrationType->DataOnly = true;
  W.Controller->FillDataTables();
  tables.SetFilter(0, "id > 2");
  EXPECT_EQ(saved(), (std::vector<std::string>{"items<items|id > 2"})) << "the page's rows, once it was filled";
  tables.SetTableSelected(0, false);
  EXPECT_EQ(saved(), std::vector<std::string>{}) << "an unticked table is not copied";

  W.Model.SetActiveIndex(W.Model.IndexOfPage(kWelcomePage));
  W.Controller->ProjectLoaded();
  EXPECT_EQ(W.Page(), kWelcomePage);
}

// A column and a table renamed in the structure page's editors: the foreign key that names
// them follows, and the script the server runs creates the key under the new names.
TEST_F(MariaDbTarget, RenamedColumnsAndTablesCarryTheirForeignKeysIntoTheScript) {
  const std::string file = testenv::MakeTempDir("wizard-controller-rename") + "/orders.db";
  static int counter = 0;
  const std::string dsn = "tv_wizard_rename_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    for (const std::string& sql : kOrderBook) c.Exec(sql);
  }
  W.ChooseSource(dsn);
  ASSERT_TRUE(W.Next()) << ::testing::PrintToString(W.View.Messages);
  ASSERT_TRUE(W.Next()) << ::testing::PrintToString(W.View.Messages);
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kAdvancedOptionsPage));
  ASSERT_TRUE(W.Next());
  auto& target = dynamic_cast<TMyDatabase&>(W.Model.TargetModel());
  auto& controller = dynamic_cast<TMyWizardController&>(*W.Controller);
  // As the editors leave them: the new name is in the object.
  TMyTable* customers = target.MyTables().FindByName("customers");
  TMyTable* orders = target.MyTables().FindByName("orders");
  ASSERT_TRUE(customers && orders);
  TMyField* id = customers->MyFields().FindByName("id");
  TMyField* customerId = orders->MyFields().FindByName("customer_id");
  ASSERT_TRUE(id && customerId);
  customerId->SetName("client_id");
  controller.ColumnRenamed("orders", "customer_id", "client_id");
  id->SetName("cid");
  controller.ColumnRenamed("customers", "id", "cid");
  customers->SetName("clients");
  controller.TableRenamed("customers", "clients");
  // No rename, and names the target does not hold, change nothing.
  controller.ColumnRenamed("orders", "placed", "placed");
  controller.ColumnRenamed("nowhere", "a", "b");
  controller.TableRenamed("nowhere", "elsewhere");

  const TStringList script = W.Controller->BuildDatabaseScript();
  for (int i = 0; i < script.Count(); ++i) W.View.Script.push_back(script[i]);
  W.View.Point = 1;
  W.Controller->ExecuteDatabaseScript();
  ASSERT_FALSE(W.View.Log.empty());
  EXPECT_NE(W.View.Log.back().find("Errors occurred: 0"), std::string::npos) << ::testing::PrintToString(W.View.Log);
  EXPECT_EQ(mytest::Rows(*Server,
                         "SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM "
                         "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA='" +
                             Database + "' AND REFERENCED_TABLE_NAME IS NOT NULL"),
            (std::vector<std::string>{"orders|client_id|clients|cid"}));
  EXPECT_EQ(mytest::Rows(*Server,
                         "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                         "TABLE_SCHEMA='" +
                             Database + "' AND CONSTRAINT_NAME='PRIMARY' ORDER BY TABLE_NAME"),
            (std::vector<std::string>{"clients|cid", "orders|id", "parts|code"}));
}

// ---- Finish: an SQLite table copied into the MariaDB test server ----

// A data-only run with a destination "before" script: its rows are the engine's steps, and
// the engine the plan wires copies the rows into the server.
TEST_F(SqliteToMariaDb, FinishPlansTheRunsRowsConnectsTheTargetAndTheEngineCopies) {
  W.Scripts->Lines(TUserScriptKind::DestBefore).Add("DELETE FROM items");
  TRunPages pages(W, Destination);
  W.Model.SetPages(&pages);
  W.Model.TargetConnection().Disconnect();
  TRunPlan plan = W.Controller->PrepareRun();
  W.Model.SetPages(nullptr);
  EXPECT_EQ(plan.Tasks,
            (std::vector<std::pair<std::string, int>>{{"Preparing...", 0},
                                                      {"Executing user SQL script on destination database...", 0},
                                                      {"Copying data from items to items...", 1},
                                                      {"Completion...", 0}}));
  EXPECT_TRUE(W.Model.TargetConnection().GetConnected()) << "Finish connects the destination";
  ASSERT_NE(plan.Engine, nullptr);
  EXPECT_TRUE(plan.Engine->ImportDataOnly);
  std::string log;
  plan.Engine->OnLog = [&log](TBaseImportEngine&, const std::string& text, bool, bool, bool) { log += text + "\n"; };
  plan.Engine->Execute();
  EXPECT_NE(plan.Engine->ResultText.find("1 of 1 object(s) has been copied successfully."), std::string::npos) << log;
  EXPECT_EQ(mytest::Rows(*Server, "SELECT id, name FROM items ORDER BY id"),
            (std::vector<std::string>{"1|one", "2|two", "3|three"}));

  // A structure-and-data run has no script rows, whatever the editors hold.
  W.MigrationType->DataOnly = false;
  TMyProjectInfo project;
  TRunPages(W, Destination).PagesToProject(project);
  EXPECT_EQ(TWizardController::RunTasks(project, false).size(), 3u);
}

// A structure-and-data migration without a window: the catalogue converted, the script
// written for the live server (with its quoting choice) and executed there, statement by
// statement, replacing the table the server had.
TEST_F(SqliteToMariaDb, TheConvertedSchemaIsWrittenAsAScriptThatTheServerRuns) {
  W.MigrationType->DataOnly = false;
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kAdvancedOptionsPage));
  ASSERT_TRUE(W.Next());
  ASSERT_EQ(W.Page(), kTargetStructurePage);
  W.ScriptOptions->QuoteIdentifiers = false;
  const TStringList plain = W.Controller->BuildDatabaseScript();
  W.ScriptOptions->QuoteIdentifiers = true;
  const TStringList quoted = W.Controller->BuildDatabaseScript();
  const auto text = [](const TStringList& lines) {
    std::string all;
    for (int i = 0; i < lines.Count(); ++i) all += lines[i] + "\n";
    return all;
  };
  EXPECT_NE(text(plain).find("CREATE TABLE items"), std::string::npos) << text(plain);
  EXPECT_NE(text(quoted).find("CREATE TABLE `items`"), std::string::npos) << text(quoted);
  EXPECT_NE(text(quoted).find("USE `" + Database + "`"), std::string::npos) << "a live server gets USE";
  EXPECT_EQ(text(quoted).find("CREATE DATABASE"), std::string::npos);
  EXPECT_GT(W.Controller->TargetServerVersion(), 50500) << "the connected server's";

  for (int i = 0; i < quoted.Count(); ++i) W.View.Script.push_back(quoted[i]);
  W.View.Point = 1;
  W.Controller->ExecuteDatabaseScript();
  ASSERT_FALSE(W.View.Log.empty());
  EXPECT_NE(W.View.Log.back().find("Errors occurred: 0"), std::string::npos) << ::testing::PrintToString(W.View.Log);
  EXPECT_EQ(mytest::Rows(*Server, "SELECT COUNT(*) FROM items"), (std::vector<std::string>{"0"}))
      << "the table was made anew";
  EXPECT_EQ(mytest::Rows(*Server,
                         "SELECT COLUMN_NAME, COLUMN_KEY FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA='" +
                             Database + "' AND TABLE_NAME='items' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|PRI", "name|"}));

  // A script file is written for the version chosen on the page, with CREATE DATABASE.
  W.TransferType->Direct = false;
  W.TransferType->ServerVersion = "5.1";
  W.TransferType->AddCreateDatabase = true;
  EXPECT_LT(W.Controller->TargetServerVersion(), 50200) << "the page's, not the server's";
  EXPECT_NE(text(W.Controller->BuildDatabaseScript()).find("CREATE DATABASE"), std::string::npos);
}

// The detailed log of the pages and the run: the run's lines, no destination login or
// password, and no script block in a data-only run; the automatic one goes into the log
// folder when the options ask for it and the folder exists.
TEST_F(SqliteToMariaDb, TheDetailedLogKeepsTheRunAndNoDestinationLogin) {
  TRunPages pages(W, Destination);
  W.Model.SetPages(&pages);
  const std::string folder = testenv::MakeTempDir("wizard-detailed-log");
  TStringList script, runLog;
  script.Add("CREATE TABLE never_shown (id INT);");
  runLog.Add("Copying data from items to items...");
  runLog.Add("Completed");
  W.Controller->SaveDetailedLog(folder + "/log.xml", "Tarvosk test", script, runLog);
  W.Model.SetPages(nullptr);
  std::ifstream in(folder + "/log.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Copying data from items to items..."), std::string::npos) << text;
  EXPECT_NE(text.find("Tarvosk test"), std::string::npos);
  EXPECT_EQ(text.find("never_shown"), std::string::npos) << "a data-only run has no database script";
  EXPECT_EQ(text.find(">" + Destination.Login + "<"), std::string::npos) << "no destination login";
  if (!Destination.Password.empty()) {
    EXPECT_EQ(text.find(Destination.Password), std::string::npos);
  }

  auto& options = dynamic_cast<TMigrateOptions&>(W.Model.Options());
  options.EnableAutoLogSaving = true;
  options.AutoLogDir = folder;
  const std::string file = W.Controller->AutoDetailedLogFile();
  EXPECT_EQ(file.rfind(folder + "/log", 0), 0u) << file;
  EXPECT_EQ(file.size(), (folder + "/log2026-01-01 000000.xml").size()) << file;
  options.AutoLogDir = folder + "/missing";
  EXPECT_EQ(W.Controller->AutoDetailedLogFile(), "");
  options.AutoLogDir = folder;
  options.EnableAutoLogSaving = false;
  EXPECT_EQ(W.Controller->AutoDetailedLogFile(), "");
}

// The destination gone at Finish: the user is told that it must be reachable and is back on
// the summary page; the run's error question offers what the data options allow.
TEST_F(SqliteToMariaDb, ATargetThatCannotBeReachedKeepsTheSummaryPage) {
  TRunPages pages(W, Destination);
  W.Model.SetPages(&pages);
  W.Model.TargetConnection().Disconnect();
  Destination.Port = "1";
  W.View.Destination.Port = "1";
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kFinishPage));  // Finish shows the run's page first
  try {
    W.Controller->PrepareRun();
    ADD_FAILURE() << "a run started without its destination";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("The MySQL server must be reachable to run the migration."), std::string::npos)
        << e.what();
  }
  W.Model.SetPages(nullptr);
  EXPECT_EQ(W.Page(), kSummaryPage) << "where Finish tries again";
  EXPECT_FALSE(W.Model.TargetConnection().GetConnected());

  struct {
    bool Rollback;
    int Answer;
    TImportErrorDecision Decision;
    const char* Buttons;
  } const cases[] = {
      {false, 100, TImportErrorDecision::iedAbort, "[Abort][Ignore][Ignore All]"},
      {true, 100, TImportErrorDecision::iedRollback, "[Rollback][Ignore][Ignore All]"},
      {true, 101, TImportErrorDecision::iedIgnore, "[Rollback][Ignore][Ignore All]"},
      {false, 102, TImportErrorDecision::iedIgnoreAll, "[Abort][Ignore][Ignore All]"},
  };
  for (const auto& c : cases) {
    W.View.Messages.clear();
    W.View.RunErrorAnswer = c.Answer;
    EXPECT_EQ(W.Controller->RunErrorDecision("Duplicate entry '1'", c.Rollback), c.Decision) << c.Buttons;
    ASSERT_EQ(W.View.Messages.size(), 1u);
    EXPECT_EQ(
        W.View.Messages[0].rfind(
            std::string("Run error ") + c.Buttons + ": Error occurs on script execution:\r\nDuplicate entry '1'", 0),
        0u)
        << W.View.Messages[0];
  }
}

// Next on every page, with the work the controller gives the pages, from the connection type
// to the summary of a structure-and-data migration into the live server: the source is read,
// the target connected, the objects converted, the script written on the structure page is
// wanted run before the user goes on and creates the tables, the data tables page is filled
// from them and tells the data options the transfer type, and Finish copies the source's
// rows. The pages' project then comes back into the pages.
TEST_F(MariaDbTarget, EveryPagesNextDoesItsWorkAndFinishCopiesTheRows) {
  const std::string file = testenv::MakeTempDir("wizard-controller-walk") + "/shop.db";
  static int counter = 0;
  const std::string dsn = "tv_wizard_walk_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    for (const std::string& sql : kOrderBook) c.Exec(sql);
    for (const char* sql :
         {"INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bo')", "INSERT INTO orders VALUES (10, 2, '2024-01-02')",
          "INSERT INTO parts VALUES ('p1', 'Bolt')"})
      c.Exec(sql);
  }
  W.View.Destination.Host = M.Host;
  W.View.Destination.Port = std::to_string(M.Port);
  W.View.Destination.Login = M.User;
  W.View.Destination.Password = M.Password;
  W.View.Destination.DBName = Database;
  W.Model.TargetModel().Disconnect();
  W.Model.Options().AskSaveProject = false;
  dynamic_cast<TMigrateOptions&>(W.Model.Options()).EnableAutoLogSaving = false;
  TControllerPages pages(W);
  const auto messages = [this] { return ::testing::PrintToString(W.View.Messages); };

  W.Model.SetActiveIndex(W.Model.IndexOfPage(kConnectionTypePage));
  ASSERT_TRUE(W.Next());
  ASSERT_EQ(W.Page(), kSourceDatabasePage);
  EXPECT_EQ(W.View.SourceTypesChosen, 1) << "the frame of the chosen type is shown";
  EXPECT_EQ(W.Source->Comment, W.ConnectionType->SourcePageComment());
  W.Source->Values.DBName = dsn;
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kMigrationTypePage);
  ASSERT_TRUE(W.Next());
  EXPECT_EQ(W.View.TypesChosen, 1);
  ASSERT_EQ(W.Page(), kObjectsToTransferPage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kTransferTypePage);
  ASSERT_TRUE(W.Next()) << messages();
  EXPECT_TRUE(W.Model.TargetModel().GetConnected()) << "the transfer type connects the destination";
  EXPECT_EQ(W.View.TransferTypesApplied, 1);
  ASSERT_EQ(W.Page(), kAdvancedOptionsPage);
  ASSERT_TRUE(W.Next()) << messages();
  EXPECT_EQ(W.View.Conversions, 1);
  ASSERT_EQ(W.Page(), kTargetStructurePage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kDatabaseScriptPage);
  EXPECT_EQ(W.View.ScriptsShown, 1) << "the structure page writes the script";
  EXPECT_EQ(W.View.Point, 1) << "a live server's script runs from its first line";
  std::string script;
  for (const std::string& line : W.View.Script) script += line + "\n";
  EXPECT_NE(script.find("CREATE TABLE `orders`"), std::string::npos) << script;
  EXPECT_EQ(W.DatabaseScript->Comment, TDatabaseScriptPageModel::PageComment(false, "MySQL"));

  W.View.Messages.clear();
  EXPECT_FALSE(W.Next()) << "the script has to run first";
  ASSERT_EQ(W.View.Messages.size(), 1u);
  EXPECT_EQ(W.View.Messages[0], "Information: " + TDatabaseScriptPageModel::ExecuteFirstText("MySQL"));
  W.Controller->ExecuteDatabaseScript();
  EXPECT_EQ(Tables(), (std::vector<std::string>{"customers", "orders", "parts"}));
  W.View.Messages.clear();
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kDataTablesPage);
  ASSERT_EQ(W.DataTables->Tables().RowCount(), 3);

  W.DataOptions->EnableSQLLog = true;
  W.DataOptions->SQLLogFile = testenv::MakeTempDir("wizard-controller-walk-log") + "/failed.sql";
  ASSERT_TRUE(W.Next()) << messages();
  EXPECT_EQ(W.View.TableEditsStored, 1) << "the page's edits go into its rows before its check";
  EXPECT_EQ(W.View.CheckFocus.size(), 1u) << "the rows show the check";
  EXPECT_TRUE(W.DataOptions->Enables().EnableSQLLog) << "a live server's run may log its statements";
  EXPECT_TRUE(W.DataOptions->EnableSQLLog);
  EXPECT_FALSE(W.Scripts->TabVisible) << "the user scripts are a data-only run's";
  ASSERT_EQ(W.Page(), kDataOptionsPage);
  EXPECT_FALSE(W.DataOptions->Enables().ExtractPictures) << "pictures come from Access sources only";
  EXPECT_FALSE(W.DataOptions->ExtractPictures);
  ASSERT_TRUE(W.Next());
  ASSERT_EQ(W.Page(), kSummaryPage);

  W.Model.RunWizard();
  EXPECT_NE(W.Controller->ResultText().find("3 of 3 object(s) has been copied successfully."), std::string::npos)
      << W.Controller->ResultText() << ::testing::PrintToString(W.View.RunLog);
  EXPECT_EQ(mytest::Rows(*Server, "SELECT id, name FROM " + Database + ".customers ORDER BY id"),
            (std::vector<std::string>{"1|Ann", "2|Bo"}));
  EXPECT_EQ(mytest::Rows(*Server, "SELECT id, customer_id, placed FROM " + Database + ".orders"),
            (std::vector<std::string>{"10|2|2024-01-02"}));
  EXPECT_EQ(mytest::Rows(*Server, "SELECT code, label FROM " + Database + ".parts"),
            (std::vector<std::string>{"p1|Bolt"}));

  W.DataOptions->ExtractPictures = true;
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kDataOptionsPage));
  EXPECT_FALSE(W.DataOptions->ExtractPictures) << "unticked once the page is shown again";

  // The pages into a project and back.
  TMyProjectInfo project;
  W.Controller->SaveToProject(project);
  EXPECT_EQ(project.SourceDatabase().DBName, dsn);
  EXPECT_EQ(project.GetMyDestinationDatabase().DBName, Database);
  EXPECT_EQ(project.GetMyDestinationDatabase().Host, M.Host);
  EXPECT_EQ(project.ImportTableList().Count(), 3) << "the data tables page's ticked rows";
  W.Source->Values.DBName = "elsewhere";
  W.View.Destination = TMyDestinationValues();
  W.DataOptions->EnableSQLLog = false;
  W.Controller->LoadFromProject(project);
  EXPECT_EQ(W.Source->Values.DBName, dsn);
  EXPECT_EQ(W.View.Destination.DBName, Database) << "the destination frame shows the project's";
  EXPECT_EQ(W.View.Destination.Login, M.User);
  EXPECT_TRUE(W.DataOptions->EnableSQLLog);
}

// A MariaDB source whose table has an INVISIBLE column, through every page of the wizard: the
// script keeps each date-time's fraction of a second and its ON UPDATE and names the column
// made visible, and Finish copies every row (the hidden column's values too) in a source
// transaction of the level chosen on the data options page; the values compared on the server.
TEST_F(MariaDbTarget, AnInvisibleColumnsTableArrivesWholeThroughThePages) {
  const std::string source = Database + "_src";
  Server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + source);
  Server->Connection().ExecSQL("CREATE DATABASE " + source + " CHARACTER SET utf8mb4");
  struct TDrop {
    TMyDatabase& Server;
    std::string Name;
    ~TDrop() {
      try {
        Server.Connection().ExecSQL("DROP DATABASE IF EXISTS " + Name);
      } catch (const std::exception&) {
        // each run names its own database
      }
    }
  } drop{*Server, source};
  for (const std::string& sql :
       {"CREATE TABLE " + source +
            ".stamps (id INT PRIMARY KEY, secret VARCHAR(10) INVISIBLE, upd TIMESTAMP(3) NOT NULL DEFAULT "
            "CURRENT_TIMESTAMP(3) ON UPDATE CURRENT_TIMESTAMP(3), at DATETIME(6)) ENGINE=InnoDB",
        "INSERT INTO " + source +
            ".stamps (id, secret, upd, at) VALUES (1, 'a', '2020-01-01 00:00:00.125', '2020-01-01 "
            "00:00:00.000001'), (2, NULL, '2020-01-01 00:00:00.000', NULL), (3, 'c', '2021-02-03 04:05:06.789', "
            "'2021-02-03 04:05:06.5')"})
    Server->Connection().ExecSQL(sql);
  W.Model.Options().AskSaveProject = false;
  dynamic_cast<TMigrateOptions&>(W.Model.Options()).EnableAutoLogSaving = false;
  W.View.Destination.Host = M.Host;
  W.View.Destination.Port = std::to_string(M.Port);
  W.View.Destination.Login = M.User;
  W.View.Destination.Password = M.Password;
  W.View.Destination.DBName = Database;
  W.Model.TargetModel().Disconnect();
  TControllerPages pages(W);
  const auto messages = [this] { return ::testing::PrintToString(W.View.Messages); };
  W.ChooseSource("mariadb " + source, *odbctest::MariaDbConnStr(source));
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kMigrationTypePage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kTransferTypePage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kAdvancedOptionsPage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kDatabaseScriptPage);
  std::string script;
  for (const std::string& line : W.View.Script) script += line + "\n";
  EXPECT_NE(script.find("-- These columns are INVISIBLE in the source and visible here (a SELECT * shows them): "
                        "`secret`"),
            std::string::npos)
      << script;
  W.Controller->ExecuteDatabaseScript();
  EXPECT_EQ(mytest::Rows(*Server,
                         "SELECT COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = '" +
                             Database + "' AND TABLE_NAME = 'stamps' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"id|int(11)|", "secret|varchar(10)|",
                                      "upd|datetime(3)|on update current_timestamp(3)", "at|datetime(6)|"}));
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kDataTablesPage);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kDataOptionsPage);
  ASSERT_TRUE(W.DataOptions->Enables().UseTransactions) << "a MariaDB source has transactions";
  W.DataOptions->UseTransactions = true;
  const auto& levels = W.DataOptions->IsolationLevels;
  W.DataOptions->IsolationIndex = int(std::find(levels.begin(), levels.end(), "Repeatable Read") - levels.begin());
  ASSERT_LT(size_t(W.DataOptions->IsolationIndex), levels.size()) << ::testing::PrintToString(levels);
  ASSERT_TRUE(W.Next()) << messages();
  ASSERT_EQ(W.Page(), kSummaryPage);
  W.Model.RunWizard();
  EXPECT_NE(W.Controller->ResultText().find("1 of 1 object(s) has been copied successfully."), std::string::npos)
      << W.Controller->ResultText() << ::testing::PrintToString(W.View.RunLog);
  const auto rows = [](const std::string& database) {
    return "SELECT id, IFNULL(secret, 'N'), upd, IFNULL(at, 'N') FROM " + database + ".stamps ORDER BY id";
  };
  EXPECT_EQ(mytest::Rows(*Server, rows(Database)), mytest::Rows(*Server, rows(source)));
  EXPECT_EQ(mytest::Rows(*Server, "SELECT COUNT(*) FROM " + Database + ".stamps"), (std::vector<std::string>{"3"}));
}

// A structure-and-data migration saved as a project and run again after its tables hold
// rows: the wizard's second Finish and the console runner on the saved project both insert
// only the rows whose key is not in the destination yet ("Insert New"), with no error.
TEST_F(MariaDbTarget, ASecondRunInsertsOnlyNewRowsInTheWizardAndTheConsole) {
  const std::string dir = testenv::MakeTempDir("wizard-controller-again");
  const std::string file = dir + "/items.db";
  static int counter = 0;
  const std::string dsn = "tv_wizard_again_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
  odbctest::Conn source(odbctest::SqliteConnStr(file));
  for (const char* sql : {"CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(10))",
                          "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three')"})
    source.Exec(sql);
  W.View.Destination.Host = M.Host;
  W.View.Destination.Port = std::to_string(M.Port);
  W.View.Destination.Login = M.User;
  W.View.Destination.Password = M.Password;
  W.View.Destination.DBName = Database;
  W.Model.TargetModel().Disconnect();
  W.Model.Options().AskSaveProject = false;
  dynamic_cast<TMigrateOptions&>(W.Model.Options()).EnableAutoLogSaving = false;
  TControllerPages pages(W);
  const auto messages = [this] { return ::testing::PrintToString(W.View.Messages); };
  const auto asked = [this] {
    return std::count_if(W.View.Messages.begin(), W.View.Messages.end(),
                         [](const std::string& m) { return StartsStr("Run error", m); });
  };
  W.Model.SetActiveIndex(W.Model.IndexOfPage(kConnectionTypePage));
  ASSERT_TRUE(W.Next());
  W.Source->Values.DBName = dsn;
  while (W.Page() != kDatabaseScriptPage) ASSERT_TRUE(W.Next()) << W.Page() << messages();
  W.Controller->ExecuteDatabaseScript();
  while (W.Page() != kSummaryPage) ASSERT_TRUE(W.Next()) << W.Page() << messages();
  ASSERT_FALSE(W.MigrationType->DataOnly);

  const auto items = [this] {
    return mytest::Rows(*Server, "SELECT id, name FROM " + Database + ".items ORDER BY id");
  };
  const std::vector<std::string> four = {"1|one", "2|two", "3|three", "4|four"};
  W.Model.RunWizard();
  EXPECT_NE(W.Controller->ResultText().find("1 of 1 object(s) has been copied successfully."), std::string::npos)
      << ::testing::PrintToString(W.View.RunLog);
  EXPECT_EQ(items(), (std::vector<std::string>{"1|one", "2|two", "3|three"}));
  const std::string project = dir + "/project.xml";
  ASSERT_TRUE(W.Model.SaveProject(project));

  // Finish again, with one new source row: the rows that are there stay as they are.
  source.Exec("INSERT INTO items VALUES (4, 'four')");
  Server->Connection().ExecSQL("UPDATE " + Database + ".items SET name = 'kept' WHERE id = 2");
  W.View.Messages.clear();
  W.Model.RunWizard();
  EXPECT_EQ(asked(), 0) << messages();
  EXPECT_NE(W.Controller->ResultText().find("1 of 1 object(s) has been copied successfully."), std::string::npos)
      << W.Controller->ResultText() << ::testing::PrintToString(W.View.RunLog);
  EXPECT_NE(std::find(W.View.RunLog.begin(), W.View.RunLog.end(), "Records inserted: 1"), W.View.RunLog.end())
      << ::testing::PrintToString(W.View.RunLog);
  EXPECT_EQ(items(), (std::vector<std::string>{"1|one", "2|kept", "3|three", "4|four"}));

  // The console runner on the saved project: nothing new, nothing failed.
  source.Exec("INSERT INTO items VALUES (5, 'five')");
  TProcessOptions run;
  ForceDirectories(dir + "/home");
  run.ExtraEnv = {"HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config"};
  const TProcessResult console = RunProcess(testenv::BuildDir() + "/comserver/capp/Tarvosk_capp", {project}, run);
  EXPECT_EQ(console.ExitCode, 0) << console.Output << console.Errors;
  EXPECT_NE(console.Output.find("Records inserted: 1"), std::string::npos) << console.Output;
  EXPECT_EQ(console.Output.find("Records failed"), std::string::npos) << console.Output;
  EXPECT_EQ(items(), (std::vector<std::string>{"1|one", "2|kept", "3|three", "4|four", "5|five"}));

  // And the wizard once more after the console, with nothing new.
  W.Model.RunWizard();
  EXPECT_EQ(asked(), 0) << messages();
  EXPECT_NE(std::find(W.View.RunLog.begin(), W.View.RunLog.end(), "Records inserted: 0"), W.View.RunLog.end())
      << ::testing::PrintToString(W.View.RunLog);
  EXPECT_EQ(items(), (std::vector<std::string>{"1|one", "2|kept", "3|three", "4|four", "5|five"}));
}

// The same pages for a script file: nothing connects the destination, the script has no
// execution point and need not run, the data tables come from the converted model, and the
// data options lose what a script file has not (the SQL log, the rollback).
TEST_F(SqliteSource, AScriptFilesPagesGoOnWithoutAServer) {
  Source(kOrderBook);
  THeadlessWizard w;
  const auto messages = [&w] { return ::testing::PrintToString(w.View.Messages); };
  w.ChooseSource(Dsn);
  for (const char* page : {kSourceDatabasePage, kExtractPage, kMigrationTypePage, kObjectsToTransferPage}) {
    ASSERT_EQ(w.Page(), page);
    ASSERT_TRUE(w.Next()) << page << messages();
  }
  ASSERT_EQ(w.Page(), kTransferTypePage);
  w.TransferType->Direct = false;
  ASSERT_FALSE(w.TransferType->FileName.empty()) << "the connected source named the file";
  ASSERT_TRUE(w.Next()) << messages();
  EXPECT_EQ(w.View.TransferTypesApplied, 1);
  EXPECT_FALSE(w.Model.TargetModel().GetConnected());
  ASSERT_TRUE(w.Next()) << messages();
  ASSERT_TRUE(w.Next()) << messages();
  ASSERT_EQ(w.Page(), kDatabaseScriptPage);
  EXPECT_EQ(w.View.ScriptsShown, 1);
  EXPECT_EQ(w.View.Point, 0) << "a script file is not executed here";
  ASSERT_FALSE(w.View.Script.empty());
  EXPECT_EQ(w.DatabaseScript->Comment, TDatabaseScriptPageModel::PageComment(true, "MySQL"));
  ASSERT_TRUE(w.Next()) << "a script file goes on without running" << messages();
  ASSERT_EQ(w.Page(), kDataTablesPage);
  EXPECT_TRUE(w.DataTables->Tables().FromModel());
  EXPECT_EQ(w.DataTables->Tables().RowCount(), 3);
  w.DataOptions->EnableSQLLog = true;
  w.DataOptions->RollbackOnError = true;
  ASSERT_TRUE(w.Next()) << messages();
  const TDataOptionsPageEnables on = w.DataOptions->Enables();
  EXPECT_FALSE(on.EnableSQLLog);
  EXPECT_FALSE(on.RollbackOnError);
  EXPECT_TRUE(on.InsertCommentsVisible);
  EXPECT_FALSE(w.DataOptions->EnableSQLLog);
  EXPECT_FALSE(w.DataOptions->RollbackOnError);
  EXPECT_GE(w.View.DataOptionsShown, 1);
}

// The MySQL controller gives the pages the target's lists and defaults before the user
// chooses anything: the script file's character sets with utf8mb4 chosen, InnoDB tables of
// the server's character set, blocks of 500 records and the foreign key checks off.
TEST(MyPages, TheMySQLPagesStartWithTheTargetsListsAndDefaults) {
  THeadlessWizard w;
  const TMyPageLists lists = MyPageLists();
  EXPECT_EQ(w.TransferType->FileCharsets, lists.FileCharsets);
  ASSERT_FALSE(lists.FileCharsets.empty());
  EXPECT_EQ(w.TransferType->FileCharset, GetMyCharsetDisplayName("utf8mb4"));
  EXPECT_EQ(w.ScriptOptions->TableEngine, "InnoDB");
  EXPECT_EQ(w.ScriptOptions->TableCharset, "");
  EXPECT_EQ(w.DataOptions->RecordsInBlock, 500);
  EXPECT_TRUE(w.DataOptions->DisableForeignKeyChecks);
  EXPECT_EQ(w.DataTables->Comment, "Specify tables you want to copy data.");
  EXPECT_EQ(w.Model.Page(w.Model.IndexOfPage(kFinishPage)).Comment, "Transfer Data Log");
  // The project of untouched pages carries them.
  TMyProjectInfo project;
  w.Controller->SaveToProject(project);
  EXPECT_EQ(project.GetMyDestSQLScript().FileCharset, "utf8mb4");
  EXPECT_TRUE(project.GetMyDataOptions().DisableForeignKeyChecks);
  EXPECT_EQ(project.DataOptions().RecordsInBlock, 500);

  // The source's character sets are offered, "Unknown" first; a project's comes back.
  const std::vector<std::string>& encodings = w.DataOptions->Encodings;
  ASSERT_GT(encodings.size(), 2u);
  EXPECT_EQ(encodings.front(), "Unknown");
  EXPECT_NE(std::find(encodings.begin(), encodings.end(), "cp1251"), encodings.end());
  project.DataOptions().SourceDBCharset = "cp1251";
  w.Controller->LoadFromProject(project);
  ASSERT_GT(w.DataOptions->EncodingIndex, 0);
  EXPECT_EQ(encodings[w.DataOptions->EncodingIndex], "cp1251");
  TMyProjectInfo again;
  w.Controller->SaveToProject(again);
  EXPECT_EQ(again.DataOptions().SourceDBCharset, "cp1251");
}

// Next on the migration type page: a data-only run skips the structure pages and transfers
// online, whatever the transfer type page held; structure and data shows them again.
TEST(MigrationType, ADataOnlyRunTransfersOnline) {
  THeadlessWizard w;
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kMigrationTypePage));
  w.TransferType->Direct = false;
  w.TransferType->AddCreateDatabase = true;
  w.MigrationType->DataOnly = true;
  ASSERT_TRUE(w.Next());
  EXPECT_TRUE(w.TransferType->DataOnly);
  EXPECT_TRUE(w.TransferType->Direct);
  EXPECT_FALSE(w.TransferType->AddCreateDatabase);
  EXPECT_FALSE(w.Controller->IsScriptMode());
  EXPECT_FALSE(w.TransferType->Enables().TransferChoice);
  EXPECT_EQ(w.Page(), kTransferTypePage) << "the objects page is a structure page";
  w.Model.SetActiveIndex(w.Model.IndexOfPage(kMigrationTypePage));
  w.MigrationType->DataOnly = false;
  ASSERT_TRUE(w.Next());
  EXPECT_FALSE(w.TransferType->DataOnly);
  EXPECT_TRUE(w.TransferType->Enables().TransferChoice);
  EXPECT_EQ(w.Page(), kObjectsToTransferPage);
}

}  // namespace
