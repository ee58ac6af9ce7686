// The row filter dialog over an SQLite table read through ODBC: conditions shown as the
// criteria tree and written back as the same condition, the dialect chosen by server
// kind, the page changes, and the row count on the source.
#include "DataFilterBuilderF.h"

#include <unistd.h>

#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <set>

#include "AccessMeta.h"
#include "ConnectTestSupport.h"
#include "FilterControl.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "WizardTestSupport.h"
#include "ZelquistUtils.h"
#include "zqASTSelect.h"
#include "zqBaseSyntaxProvider.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

using guitest::Click;
using guitest::TScriptedDialogs;

// The comma expression calls IniDir for its effect during static initialisation, before main
// starts a test; the constant itself is just true.
const bool kPrivateOdbcIni = (odbctest::IniDir(), true);

// The criteria in a short form: lists as AND(...), OR(...), NOT(...), items as
// "field op value", items without a field as {condition}.
std::string Describe(const TFilterCriteriaNode& node) {
  // A tree for (A = 1 OR B = 2) AND C <> 3 comes out as "AND(OR(A = 1, B = 2), C <> 3)". The field
  // name is printed without quotes, so the expected texts do not depend on a dialect.
  if (!node.IsList) {
    if (node.Field.empty()) return "{" + node.Value + "}";
    return node.Field + " " + FilterOperatorText(node.Operator) + " " + node.Value;
  }
  // Indexed by the enum's numeric value, so the order of the words must follow the order of
  // TFilterBoolOperator; an operator added there needs a word here.
  static const char* const words[] = {"AND", "OR", "NOT"};
  std::string text = std::string(words[static_cast<int>(node.BoolOperator)]) + "(";
  for (size_t i = 0; i < node.Children.size(); ++i) text += (i ? ", " : "") + Describe(*node.Children[i]);
  return text + ")";
}

// Gives each test its own SQLite file with a small items table, reached through a freshly
// registered ODBC data source. Source stays connected for the test's duration, and Table is the
// entry found in its table list.
class FilterDialog : public wizardtest::ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    const std::string file = testenv::MakeTempDir("filter") + "/items.db";
    {
      odbctest::Conn c(odbctest::SqliteConnStr(file));
      c.Exec(
          "CREATE TABLE items (A INTEGER, B INTEGER, C INTEGER, Price REAL, \"Unit Price\" REAL, \"Order\" INTEGER)");
      // The counts expected further down follow from these three rows: 1 = 1 or an empty filter
      // selects 3, and A = 2 selects the last one alone.
      c.Exec("INSERT INTO items VALUES (1, 2, 3, 5, 1, 1), (1, 5, 3, 12, 2, 2), (2, 2, 4, 30, 3, 2)");
    }
    static int counter = 0;
    // The counter gives every fixture in this process a new name (tv_filter_1, tv_filter_2 and so
    // on), so a test does not reuse the data source of an earlier one, whose file is different.
    const std::string dsn = "tv_filter_" + std::to_string(++counter);
    odbctest::AddDsn(dsn, {{"Driver", "SQLite3"}, {"Database", file}});
    Source.SetName(dsn);
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown.
    ASSERT_TRUE(Source.Connect());
    // The names have to be loaded before Find can look the table up, and the fields before the
    // dialog is given the table.
    Source.Tables().RefreshNames();
    Table = Source.Tables().Find("items");
    ASSERT_NE(Table, nullptr);
    Table->Fields().Refresh();
  }
  void TearDown() override {
    Source.Disconnect();
    ScratchHome::TearDown();
  }
  // The dialog set up as Execute sets it up, without showing it.
  void Prepare(TfmDataFilterBuilder& dialog) {
    // EditFilter does reach its modal step; the queued script answers it with Escape, so it
    // returns without accepting. The script has to be queued first, since the call blocks until
    // the dialog closes.
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    std::string filter;
    dialog.EditFilter(Source, Table, filter);
  }
  TODBCDatabase Source;
  // Points into the table list of Source; the fixture does not delete it.
  TCoreTable* Table = nullptr;
};

TEST_F(FilterDialog, ConditionsBecomeCriteriaAndTheirTextReadsBackTheSame) {
  struct TCase {
    const char* Filter;
    const char* Criteria;
  };
  // The root is a list even for a single comparison. A comparison with the field on the right is
  // turned round, so 10 < Price becomes Price > 10. A top-level OR takes over the root instead of
  // nesting in an AND, while NOT becomes a list inside it. The IS NULL test appears in braces
  // because its node has no field.
  const TCase cases[] = {
      {"Price > 10", "AND(Price > 10)"},
      {"10 < Price", "AND(Price > 10)"},
      {"10 >= Price", "AND(Price <= 10)"},
      {"(A = 1 OR B = 2) AND C <> 3", "AND(OR(A = 1, B = 2), C <> 3)"},
      {"A = 1 OR B = 2", "OR(A = 1, B = 2)"},
      {"NOT (A = 1)", "AND(NOT(A = 1))"},
      {"NOT (A = 1 AND B = 2) AND C = 3", "AND(NOT(A = 1, B = 2), C = 3)"},
      {"A = B", "AND(A = B)"},
      {"A LIKE '1%'", "AND(A LIKE '1%')"},
      {"\"Unit Price\" >= 2", "AND(Unit Price >= 2)"},
      {"\"Order\" = 2", "AND(Order = 2)"},  // a key word as a field's name
      {"A IS NULL", "AND({A Is Null})"},
  };
  TfmDataFilterBuilder dialog;
  Prepare(dialog);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    ASSERT_NO_THROW(dialog.ShowFilter(c.Filter));
    const std::string shown = Describe(dialog.FilterControl->Criteria());
    EXPECT_EQ(shown, c.Criteria);
    const std::string text = dialog.FilterControl->FilterText();
    // The trees are compared, not the texts, because the written filter may differ from the input:
    // "10 >= Price" is shown as Price <= 10. Reading the written text again must give the same
    // tree.
    ASSERT_NO_THROW(dialog.ShowFilter(text)) << text;
    EXPECT_EQ(Describe(dialog.FilterControl->Criteria()), shown) << "read back from " << text;
  }
  // What the designer cannot show.
  try {
    // This parses but compares two constants, so there is no field to build a condition on. It
    // fails with a different message from the syntax error tried next.
    dialog.ShowFilter("1 = 1");
    // Reached only if ShowFilter did not throw; the same pattern guards the next case.
    ADD_FAILURE() << "no field in the comparison";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Perhaps it's too complex or is incorrect."), std::string::npos);
  }
  try {
    dialog.ShowFilter("A = = 1");
    ADD_FAILURE() << "no condition";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Designer can't visualize the filter condition.\r\nParser error: "),
              std::string::npos)
        << e.what();
  }
}

// Follows the fallback in EditFilter: the filter opens as text, the attempt to move to the design
// view is refused, and the untouched text is still counted and accepted.
TEST_F(FilterDialog, AFilterTheDesignerCannotShowOpensInTheSQLViewAndStaysThere) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& dialog = dynamic_cast<TfmDataFilterBuilder&>(d);
    EXPECT_TRUE(dialog.SqlViewActive()) << "opened without a message on the SQL view";
    EXPECT_EQ(dialog.SQLEditFrame->seSQLEdit->text().toStdString(), "1 = 1");
    // Changing the tab bar fires the same signal as a user's click. ChangePage fails, its message
    // is answered by the next queued step, and the handler returns to the SQL page before this
    // call comes back.
    dialog.pcPages->tabBar()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.SqlViewActive()) << "the design view refused it";
    Click(d, "Check Filter");
    Click(d, "&OK");
  });
  dialogs.ThenClick("OK");  // the design view's message
  dialogs.ThenClick("OK");  // the count
  std::string filter = "1 = 1";
  EXPECT_TRUE(TfmDataFilterBuilder::Execute(Source, Table, filter));
  // Seen holds the dialogs in the order they opened: the filter dialog itself, the refusal, then
  // the count.
  ASSERT_EQ(dialogs.Seen.size(), 3u);
  EXPECT_NE(dialogs.Seen[1].find("Error: Designer can't visualize the filter condition."), std::string::npos)
      << dialogs.Seen[1];
  // The condition is true for each row, so the whole table of 3 is counted.
  EXPECT_EQ(dialogs.Seen[2], "Information: The filter has been successfully applied: 3 records filtered.");
  EXPECT_EQ(filter, "1 = 1");
}

// Check Filter and OK must both stop at the incomplete condition, and both must pass once a value
// is typed.
TEST_F(FilterDialog, AConditionWithoutAValueIsNamedAndNotTaken) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& dialog = dynamic_cast<TfmDataFilterBuilder&>(d);
    // The new condition lands on field A, as the messages expected below show, and has no value
    // yet.
    Click(d, "Add &Condition");
    Click(d, "Check Filter");
    Click(d, "&OK");
    EXPECT_TRUE(d.isVisible()) << "a condition without a value is not taken";
    QTreeWidget& criteria = *dialog.FilterControl->tlCriteria;
    // Column 2 of the first condition under the root holds the value editor.
    connecttest::TypeInto(criteria.itemWidget(criteria.topLevelItem(0)->child(0), 2), "2");
    Click(d, "Check Filter");
    Click(d, "&OK");
  });
  // Three answers are queued: the error from Check Filter, the same error from OK, and the final
  // count. The last OK closes the dialog without a message.
  dialogs.ThenClick("OK");
  dialogs.ThenClick("OK");
  dialogs.ThenClick("OK");
  std::string filter;
  EXPECT_TRUE(TfmDataFilterBuilder::Execute(Source, Table, filter));
  ASSERT_EQ(dialogs.Seen.size(), 4u);
  EXPECT_EQ(dialogs.Seen[1], "Error: The condition on the field 'A' has no value.");
  EXPECT_EQ(dialogs.Seen[2], "Error: The condition on the field 'A' has no value.");
  // Only the row (2, 2, 4, ...) has A = 2.
  EXPECT_EQ(dialogs.Seen[3], "Information: The filter has been successfully applied: 1 records filtered.");
  EXPECT_EQ(filter, "A = 2");
}

TEST_F(FilterDialog, UnsafeTextIsRefusedBeforeItRunsAndClearEmptiesBothViews) {
  struct TCase {
    const char* Filter;
    // A fragment the refusal must contain, so a case cannot pass by being refused for another
    // reason.
    const char* Why;
  };
  const TCase cases[] = {{"A = 1; DROP TABLE items", "\";\""},
                         {"A = 1 -- the rest", "comment"},
                         {"A = 1 /* open", "comment"},
                         {"B = 'open", "quote"},
                         {"(A = 1", "parenthesis"},
                         {"A = 1)", "parenthesis"}};
  // Each round checks the bad text, clears it, checks again and leaves with Escape. That gives
  // exactly two messages after the dialog itself: the refusal and a count over the whole table.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& dialog = dynamic_cast<TfmDataFilterBuilder&>(d);
      Click(d, "Check Filter");
      Click(d, "Clear Filter");
      EXPECT_EQ(dialog.GetFilterText(), "");
      Click(d, "Check Filter");
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    dialogs.ThenClick("OK");
    dialogs.ThenClick("OK");
    std::string filter = c.Filter;
    // Escape ends the dialog without OK, so Execute answers false although the second check
    // succeeded.
    EXPECT_FALSE(TfmDataFilterBuilder::Execute(Source, Table, filter));
    ASSERT_EQ(dialogs.Seen.size(), 3u);
    EXPECT_NE(dialogs.Seen[1].find("Error: "), std::string::npos) << dialogs.Seen[1] << "\n" << dialogs.Seen[0];
    EXPECT_NE(dialogs.Seen[1].find(c.Why), std::string::npos) << dialogs.Seen[1];
    EXPECT_EQ(dialogs.Seen[2], "Information: The filter has been successfully applied: 3 records filtered.")
        << "a cleared filter counts every row";
  }
  // The table can still be read and has its 3 rows, so the DROP TABLE in the first case was not
  // executed.
  TDataSet* rows = Source.OpenQuery("select count(*) from items", 0);
  EXPECT_EQ(rows->Fields(0).AsInteger(), 3) << "nothing ran";
  rows->Close();
}

// An Access file, whose names are quoted in brackets: a field with a blank goes from the
// design view to the SQL view and back, and the count runs on the file.
TEST_F(FilterDialog, AnAccessFieldWithABlankGoesThroughBothViewsAndIsCounted) {
  TV_REQUIRE_SHARED_DATA();
  TAccessDatabase access;
  access.SetName(testenv::SharedFile("access/ASampleDatabase.accdb"));
  ASSERT_TRUE(access.Connect());
  access.Tables().RefreshNames();
  TCoreTable* assets = access.Tables().Find("Asset Items");
  ASSERT_NE(assets, nullptr);
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& dialog = dynamic_cast<TfmDataFilterBuilder&>(d);
    EXPECT_FALSE(dialog.SqlViewActive()) << "the design view shows the filter";
    // The tree holds the bare field name; the brackets come back when the condition is written out
    // for the SQL view.
    EXPECT_EQ(Describe(dialog.FilterControl->Criteria()), "AND(Asset Category = 'Office Furniture')");
    dialog.pcPages->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(dialog.SQLEditFrame->seSQLEdit->text().toStdString(), "[Asset Category] = 'Office Furniture'");
    // The typed text is turned into criteria by the tab change that follows, and its OR becomes
    // the root of the tree.
    connecttest::TypeInto(dialog.SQLEditFrame->seSQLEdit,
                          "[Asset Category] = 'Office Furniture' OR [Asset Category] LIKE 'Computer S%'");
    dialog.pcPages->tabBar()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.SqlViewActive());
    EXPECT_EQ(Describe(dialog.FilterControl->Criteria()),
              "OR(Asset Category = 'Office Furniture', Asset Category LIKE 'Computer S%')");
    Click(d, "Check Filter");
    Click(d, "&OK");
  });
  dialogs.ThenClick("OK");
  std::string filter = "[Asset Category] = 'Office Furniture'";
  EXPECT_TRUE(TfmDataFilterBuilder::Execute(access, assets, filter));
  // Two entries, the dialog and the count, show that neither page change raised a message.
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_EQ(dialogs.Seen[1], "Information: The filter has been successfully applied: 30 records filtered.");
  // OK was pressed on the design view, so this text was written from the tree and not copied from
  // the editor.
  EXPECT_EQ(filter, "[Asset Category] = 'Office Furniture' OR [Asset Category] LIKE 'Computer S%'");
  access.Disconnect();
}

// The dialog opened on a table with a filter, Check Filter pressed, closed: the messages
// the check showed.
std::vector<std::string> CheckedInDialog(TCoreDatabase& db, ICoreFieldsOwner* table, const std::string& filter) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    Click(d, "Check Filter");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // A single answer is queued because the check is expected to show one message, be it a count or
  // an error.
  dialogs.ThenClick("OK");
  // Execute takes the filter by non-const reference, so it works on a copy of the constant
  // argument.
  std::string text = filter;
  TfmDataFilterBuilder::Execute(db, table, text);
  // The first entry is the filter dialog itself and is dropped. The test for an empty list keeps
  // the start from passing the end when no dialog was seen.
  return std::vector<std::string>(dialogs.Seen.begin() + (dialogs.Seen.empty() ? 0 : 1), dialogs.Seen.end());
}

// A server that can make a transaction read-only counts in one: a function that writes
// where a rollback does not reach (a sequence, a table without transactions) is refused.
TEST_F(FilterDialog, ServersReadTheNamesTheyQuoteAndCountReadOnlyWhereARollbackWouldNotUndoAWrite) {
  TV_REQUIRE_SERVICE("mariadb");
  TV_REQUIRE_SERVICE("postgres");
  // The process id keeps test processes running at the same time on one host from sharing
  // databases, tables or sequences on the servers.
  const std::string suffix = std::to_string(getpid());
  // MariaDB: a function that notes each call in a table without transactions.
  const std::string database = "tv_filter_ro_" + suffix;
  {
    // This connection names no database, because the one to be used does not exist yet; the next
    // connection can select it only after this block.
    odbctest::Conn admin(*odbctest::MariaDbConnStr());
    admin.Exec("DROP DATABASE IF EXISTS " + database);
    admin.Exec("CREATE DATABASE " + database);
  }
  odbctest::Conn my(*odbctest::MariaDbConnStr(database));
  my.Exec("CREATE TABLE items (id INT PRIMARY KEY, UnitPrice DECIMAL(8,2)) ENGINE=InnoDB");
  my.Exec("INSERT INTO items VALUES (1, 5), (2, 12), (3, 30)");
  // MyISAM has no transactions, so a row written here would outlast a rollback and give the call
  // away.
  my.Exec("CREATE TABLE calls (n INT) ENGINE=MyISAM");
  // It returns 1, so the filter noted() = 1 is a valid condition whose evaluation would leave a
  // trace.
  my.Exec("CREATE FUNCTION noted() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO calls VALUES (1); RETURN 1; END");
  // PostgreSQL: a sequence, which no rollback resets.
  odbctest::Conn pg(*odbctest::PostgresConnStr());
  const std::string pgTable = "tv_filter_items_" + suffix, sequence = "tv_filter_seq_" + suffix;
  pg.Exec("DROP TABLE IF EXISTS " + pgTable);
  pg.Exec("DROP SEQUENCE IF EXISTS " + sequence);
  // The quotes preserve the mixed case; PostgreSQL would fold the bare name to unitprice.
  pg.Exec("CREATE TABLE " + pgTable + " (id INT PRIMARY KEY, \"UnitPrice\" NUMERIC(8,2))");
  pg.Exec("INSERT INTO " + pgTable + " VALUES (1, 5), (2, 12), (3, 30)");
  pg.Exec("CREATE SEQUENCE " + sequence);
  // Cleans up on the servers even when an ASSERT leaves the test early. It is declared after pg
  // and is therefore destroyed first, while the connection it refers to is still open.
  struct TDrop {
    odbctest::Conn& Pg;
    std::string Database, Table, Sequence;
    ~TDrop() {
      odbctest::Conn(*odbctest::MariaDbConnStr()).Exec("DROP DATABASE " + Database);
      Pg.Exec("DROP TABLE " + Table);
      Pg.Exec("DROP SEQUENCE " + Sequence);
    }
  } drop{pg, database, pgTable, sequence};

  struct TCase {
    // Refusal is a fragment of the server's own error, and Noted is a query that gives 0 as long
    // as the function in Filter has had no effect.
    std::string ConnStr, Schema, Table, Filter, Refusal, Noted;
  };
  // For the sequence, is_called stays false until nextval runs for the first time, so the CASE
  // yields 0 for an untouched sequence.
  const std::vector<TCase> cases = {
      {*odbctest::MariaDbConnStr(database), "", "items", "noted() = 1", "READ ONLY transaction",
       "SELECT COUNT(*) FROM calls"},
      {*odbctest::PostgresConnStr(), "public", pgTable, "nextval('" + sequence + "') > 0", "read-only transaction",
       "SELECT CASE WHEN is_called THEN 1 ELSE 0 END FROM " + sequence},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    TODBCDatabase db;
    db.DriverConnectString = c.ConnStr;
    ASSERT_TRUE(db.Connect());
    db.Tables().RefreshNames();
    TCoreTable* table = db.Tables().Find(c.Table, c.Schema);
    ASSERT_NE(table, nullptr);
    // A field in mixed letter case, quoted as the server quotes it, is read by the server's
    // dialect and counted by the design view's condition (which keeps the quotes where the
    // server would fold the name).
    const std::string quoted = std::string(1, db.GetOpenQuoteChar()) + "UnitPrice" + db.GetCloseQuoteChar();
    // Of the prices 5, 12 and 30, two are above 10.
    EXPECT_EQ(CheckedInDialog(db, table, quoted + " > 10"),
              std::vector<std::string>{"Information: The filter has been successfully applied: 2 records filtered."});
    // The text passes the dialog's own checks and reaches the server, whose read-only transaction
    // then rejects the write.
    const std::vector<std::string> refused = CheckedInDialog(db, table, c.Filter);
    ASSERT_EQ(refused.size(), 1u);
    // A position of 0 requires the message to begin with the error prefix, not merely to contain
    // it.
    EXPECT_EQ(refused[0].find("Error: "), 0u) << refused[0];
    EXPECT_NE(refused[0].find(c.Refusal), std::string::npos) << refused[0];
    TDataSet* noted = db.OpenQuery(c.Noted, 0);
    // A count undone by a rollback would still show a value here, since neither the MyISAM table
    // nor the sequence is reset by one.
    EXPECT_EQ(noted->Fields(0).AsInteger(), 0) << "the function wrote nothing";
    noted->Close();
    db.Disconnect();
  }
}

// Checks the mapping in both directions, then has each dialect parse a field it quoted itself and
// write the same condition back.
TEST(FilterDialect, EachServerKindReadsTheNamesItQuotesWithItsOwnDialect) {
  // The last three kinds share the SQL92 provider, so the mapping is not one to one.
  const std::pair<TServerKind, const char*> cases[] = {
      {ServerKind::MSSQL, "TzqMSSQLSyntaxProvider"},   {ServerKind::Access, "TzqMSAccessSyntaxProvider"},
      {ServerKind::Oracle, "TzqOracleSyntaxProvider"}, {ServerKind::InterBase, "TzqIBSyntaxProvider"},
      {ServerKind::MySQL, "TzqMYSQLSyntaxProvider"},   {ServerKind::PostgreSQL, "TzqPGSQLSyntaxProvider"},
      {ServerKind::DB2, "TzqDB2SyntaxProvider"},       {ServerKind::Firebird, "TzqFirebirdSyntaxProvider"},
      {ServerKind::Unknown, "TzqSQL92SyntaxProvider"}, {ServerKind::Informix, "TzqSQL92SyntaxProvider"},
      {ServerKind::Paradox, "TzqSQL92SyntaxProvider"},
  };
  // Collects the class names registered in the running program, so a provider that is added but
  // not mapped makes the first loop fail.
  std::set<std::string> built;
  const TzqSyntaxProvidersList& list = TzqSyntaxProvidersList::Instance();
  for (int i = 0; i < list.Count(); ++i) built.insert(list.ClassNameAt(i));
  // Every dialect of the build but the universal one (which no server kind asks for) is
  // reached by its server kind.
  for (const std::string& name : built) {
    if (name == "TzqUniversalSyntaxProvider") continue;
    bool reached = false;
    // Asks the mapping for each kind in the table above; one match is enough. A new dialect
    // therefore needs both a server kind and a row in cases.
    for (const auto& [kind, provider] : cases) reached = reached || ZelqHelper::SyntaxProviderClassName(kind) == name;
    EXPECT_TRUE(reached) << name << " is built but no server kind reaches it";
  }
  for (const auto& [kind, name] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ZelqHelper::SyntaxProviderClassName(kind), name);
    EXPECT_TRUE(built.count(name)) << "the dialect is not linked into the program";
    const std::unique_ptr<TzqBaseSyntaxProvider> provider = ZelqHelper::CreateSyntaxProvider(kind);
    ASSERT_STREQ(provider->ClassName(), name);
    // A field with a blank, quoted as the dialect quotes it, is found again among the
    // fields, and the criteria write the same condition back.
    TFilterFields fields;
    fields.Names = {"A", "Unit Price"};
    // TFilterFields takes one character for each quote, so the first character of the provider's
    // quote string is used.
    fields.OpenQuote = provider->GetQuoteBegin().at(0);
    fields.CloseQuote = provider->GetQuoteEnd().at(0);
    const std::string text = fields.WriteField("Unit Price") + " >= 2 AND A = 1";
    TzqQueryBuilder builder;
    // No database stands behind this builder; the parsing has to work from the syntax provider
    // alone.
    builder.SetWorkOffline(true);
    builder.SetSyntaxProvider(provider.get());
    std::unique_ptr<TSQLSelectStatement> statement;
    // The FROM list is left empty because only the condition matters here, and the field names
    // come from the TFilterFields value.
    ASSERT_NO_THROW(statement = builder.ParseSQL("select * from where " + text)) << text;
    auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(statement->GetMember(0));
    ASSERT_NE(block, nullptr);
    auto root = TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboAnd);
    // The condition's own AND must merge into the AND root: two items directly under it are
    // expected, not an AND nested inside another.
    ASSERT_NO_THROW(AddConditionToCriteria(block->Where(), *root, true, fields, builder.SQLContext()->SQLBuilder()))
        << text;
    EXPECT_EQ(Describe(*root), "AND(Unit Price >= 2, A = 1)") << text;
    // Here the text itself must match, which also proves that the quotes are those of the dialect.
    EXPECT_EQ(CriteriaFilterText(*root, fields), text);
    // The builder was given a raw pointer, so it is detached before provider deletes the object at
    // the end of the round.
    builder.SetSyntaxProvider(nullptr);
  }
}

}  // namespace
