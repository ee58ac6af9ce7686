/*
 * Checks the routine, view, trigger and event model against parsed strings and against a live
 * server. The first two tests need no connection and pass a null database. Most of the server
 * tests create objects by script, call Refresh so the model reads them back, and compare what it
 * holds. From there they follow the model's own output: dependency lists decide a creation order,
 * GetCreateSQL texts are run again after a drop, and ApplyChanges is confirmed by another refresh.
 * Steps within a test share one database, so later expectations rest on what earlier steps left on
 * the server.
 */
#include "MySQLRoutines.h"

#include <gtest/gtest.h>

#include "MySQLDatabase.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// One list covers a two-part size, a quoted name, a character set, an enumeration and each
// direction word, including none at all.
TEST(MySQLRoutineTexts, ParametersParsedAndExtracted) {
  TMyParameters params(nullptr);
  ASSERT_TRUE(
      ParseMyParameters("IN a DECIMAL(10,2), OUT `b` VARCHAR(20) CHARSET utf8mb4, c ENUM('x','y'), "
                        "INOUT d INT",
                        params, nullptr));
  ASSERT_EQ(params.Count(), 4);
  // The two numbers of DECIMAL(10,2) are split: 10 goes to DataSize and 2 to DataPrec.
  EXPECT_EQ(params.GetItem(0)->DataSize, 10);
  EXPECT_EQ(params.GetItem(0)->DataPrec, 2);
  // The name keeps its backquotes, so the written list can repeat it as it stood.
  EXPECT_EQ(params.GetItem(1)->Name(), "`b`");
  EXPECT_EQ(params.GetItem(1)->ParamType, TMyParamType::myptOut);
  EXPECT_EQ(params.GetItem(1)->DataSize, 20);
  // c has no direction word and so counts as IN.
  EXPECT_EQ(params.GetItem(2)->ParamType, TMyParamType::myptIn);
  EXPECT_EQ(params.GetItem(2)->DataEnum, "'x','y'");
  EXPECT_EQ(params.GetItem(3)->ParamType, TMyParamType::myptInOut);
  // The written list is a normal form, not a copy: IN is left out as the default, the CHARSET
  // clause is gone and INT is spelled INTEGER.
  EXPECT_EQ(params.GetParametersText(), "a DECIMAL(10,2), OUT `b` VARCHAR(20), c ENUM('x','y'), INOUT d INTEGER");
  // An empty text is a valid list of no parameters, and parsing it removes the four left from the
  // previous call.
  EXPECT_TRUE(ParseMyParameters("", params, nullptr));
  EXPECT_EQ(params.Count(), 0);
  // DATE takes no size here, so the bracket after it makes the parse fail.
  EXPECT_FALSE(ParseMyParameters("a DATE(3)", params, nullptr));

  // The result starts after the opening bracket and each token gets one blank before it, so
  // CHAR(2) becomes " CHAR ( 2 )". The inner bracket pair must not end the list early, and the
  // comment after INT leaves no trace.
  EXPECT_EQ(
      ExtractRoutineParameters("CREATE DEFINER=`r`@`%` PROCEDURE `db`.`p`(IN a INT /* n */, b CHAR(2)) BEGIN END"),
      " IN a INT , b CHAR ( 2 )");
  // The bracket is never closed here, and the next text has none at all; both give an empty
  // string.
  EXPECT_EQ(ExtractRoutineParameters("CREATE FUNCTION f(a INT"), "");
  EXPECT_EQ(ExtractRoutineParameters("CREATE PROCEDURE p BEGIN END"), "");
}

TEST(MySQLRoutineTexts, AccessDenied) {
  EXPECT_TRUE(IsAccessDeniedError(nullptr, "SELECT command denied to user 'u'@'h' for table 'proc'", "proc"));
  EXPECT_TRUE(IsAccessDeniedError(nullptr, "Access denied for user", "proc"));
  // A missing table is a different failure from a refused one, even though the message names the
  // same table.
  EXPECT_FALSE(IsAccessDeniedError(nullptr, "Table 'mysql.proc' doesn't exist", "proc"));
}

using MySQLRoutinesServer = TMySQLServerTest<TMyCatalogDatabase>;

// Renders each record as "kind:database.object" in list order, so comparisons check the order as
// well as the content. The kinds seen in these tests are 0 for tables, 3 for procedures, 5 for
// functions and 6 for views.
std::vector<std::string> Names(const TMyDepList& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(std::to_string(d->Kind) + ":" + d->DatabaseName + "." + d->ObjectName);
  return out;
}

// The script builds a small graph: v_top reads v_items, v_items reads items and calls price_of,
// price_of reads items, and report calls both price_of and note. The dependency and ordering
// checks below follow from it.
TEST_F(MySQLRoutinesServer, RoutinesReadBackRecreatedAndOrdered) {
  auto db = Open("tv_mydef_routines");
  db->ExecuteScript(
      "CREATE TABLE items (id INT PRIMARY KEY, price DECIMAL(10,2));\n"
      "CREATE TABLE log (msg VARCHAR(100));\n"
      "CREATE FUNCTION price_of(p_id INT) RETURNS DECIMAL(10,2) DETERMINISTIC COMMENT 'it''s'\n"
      "  RETURN (SELECT price FROM items WHERE id = p_id);\n"
      "CREATE PROCEDURE note(IN m VARCHAR(100)) SQL SECURITY INVOKER\n"
      "BEGIN INSERT INTO log (msg) VALUES (m); END;\n"
      "CREATE PROCEDURE report(IN p_id INT, OUT total DECIMAL(10,2))\n"
      "BEGIN\n  SET total = price_of(p_id);\n  CALL note(CONCAT('report ', p_id));\nEND;\n"
      "CREATE VIEW v_items AS SELECT id, price_of(id) AS p FROM items;\n"
      "CREATE VIEW v_top AS SELECT * FROM v_items WHERE p > 10;\n");
  db->Refresh();
  ASSERT_EQ(db->Procedures().Count(), 2);
  ASSERT_EQ(db->Functions().Count(), 1);
  TMyFunction* f = db->Functions().FindByName("price_of");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Deterministic());
  // The doubled quote in the script is SQL escaping, so the stored comment holds a single one.
  EXPECT_EQ(f->GetComment(), "it's");
  // Upper-cased first so that the letter case the server reports the type in doesn't matter.
  EXPECT_EQ(UpperCase(f->Returns()), "DECIMAL(10,2)");
  ASSERT_EQ(f->Parameters().Count(), 1);
  EXPECT_EQ(f->Parameters().GetItem(0)->Name(), "p_id");
  TMyProcedure* note = db->Procedures().FindByName("note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->SQLSecurity(), TMyProcSQLSecurity::mypssInvoker);
  TMyProcedure* report = db->Procedures().FindByName("report");
  ASSERT_EQ(report->Parameters().Count(), 2);
  EXPECT_EQ(report->Parameters().GetItem(1)->ParamType, TMyParamType::myptOut);
  EXPECT_FALSE(report->IsGetDefinitionAccessDenied());
  // Filling an object from the server must not record changes, or a freshly read routine would
  // look edited.
  EXPECT_EQ(report->ChangeList().Count(), 0);

  // What the routines use.
  TMyDepList usedBy, uses;
  report->GetDependencies(usedBy, uses, false);
  // The list isn't in order of mention: report's body calls price_of before note, yet note comes
  // first.
  EXPECT_EQ(Names(uses), (std::vector<std::string>{"3:tv_mydef_routines.note", "5:tv_mydef_routines.price_of"}));
  TMyDepList viewUses;
  GetDefinitionDependencies(&viewUses, db->Views().FindByName("v_top"), db.get(), 9);
  // Only direct uses are listed. v_top reaches items and price_of through v_items, and neither
  // appears.
  EXPECT_EQ(Names(viewUses), (std::vector<std::string>{"6:tv_mydef_routines.v_items"}));
  TMyDepList itemsUsedBy, itemsUses;
  db->Views().FindByName("v_items")->GetDependencies(itemsUsedBy, itemsUses, false);
  EXPECT_EQ(Names(itemsUsedBy), (std::vector<std::string>{"6:tv_mydef_routines.v_top"}));
  EXPECT_EQ(Names(itemsUses), (std::vector<std::string>{"0:tv_mydef_routines.items", "5:tv_mydef_routines.price_of"}));
  TMyDepList fnUsedBy, fnUses;
  db->Functions().FindByName("price_of")->GetDependencies(fnUsedBy, fnUses, false);
  EXPECT_EQ(Names(fnUsedBy), (std::vector<std::string>{"3:tv_mydef_routines.report"}));
  EXPECT_EQ(Names(fnUses), (std::vector<std::string>{"0:tv_mydef_routines.items"}));

  // An order in which they can be created, and the texts recreate them.
  std::vector<TMyMetaItem*> all = {db->Views().FindByName("v_top"), db->Views().FindByName("v_items"), report, note, f};
  // The input puts the users ahead of what they use, so returning it unchanged would fail the
  // checks below.
  const auto order = OrderByDefinitionDependencies(all, db.get());
  auto pos = [&](const TMyMetaItem* item) { return std::find(order.begin(), order.end(), item) - order.begin(); };
  // Only pairs linked by a use are compared, because unrelated items such as note and price_of may
  // come in either order.
  EXPECT_LT(pos(f), pos(report));
  EXPECT_LT(pos(note), pos(report));
  EXPECT_LT(pos(f), pos(db->Views().FindByName("v_items")));
  EXPECT_LT(pos(db->Views().FindByName("v_items")), pos(db->Views().FindByName("v_top")));
  std::string script;
  // Running the texts in this order is the real proof: the server has to accept each CREATE after
  // everything was dropped.
  for (auto* item : order) script += item->GetCreateSQL() + "\n";
  const std::string drops =
      "DROP VIEW v_top;\nDROP VIEW v_items;\nDROP PROCEDURE report;\nDROP PROCEDURE note;\n"
      "DROP FUNCTION price_of;\n";
  db->ExecuteScript(drops);
  db->ExecuteScript(script);
  db->Refresh();
  EXPECT_EQ(db->Procedures().Count(), 2);
  EXPECT_EQ(db->Views().Count(), 2);
  // The quote in the comment has to be escaped again when the CREATE text is written, or it would
  // not survive the round trip.
  EXPECT_EQ(db->Functions().FindByName("price_of")->GetComment(), "it's");

  // A changed body is replaced through a test copy; a failing one leaves the old routine.
  note = db->Procedures().FindByName("note");
  note->SetBody("BEGIN INSERT INTO log (msg) VALUES (UPPER(m)); END");
  const std::string alter = note->GetAlterSQL();
  EXPECT_NE(alter.find("_compile"), std::string::npos);
  note->ApplyChanges();
  // Re-reading makes the next check look at the server's body instead of the text just set in the
  // model.
  db->Procedures().Refresh();
  EXPECT_NE(db->Procedures().FindByName("note")->Body().find("UPPER"), std::string::npos);
  note = db->Procedures().FindByName("note");
  note->SetBody("BEGIN INSERT INTO nowhere VALUES (; END");
  EXPECT_THROW(note->ApplyChanges(), Exception);
  // The failed change stays pending, so the edit isn't lost.
  EXPECT_TRUE(note->GetModified());
  db->Procedures().Refresh();
  ASSERT_NE(db->Procedures().FindByName("note"), nullptr);

  // Comment only: one ALTER statement.
  TMyFunction* fn = db->Functions().FindByName("price_of");
  fn->SetComment("new");
  // The security clause is written along with the comment although only the comment was set.
  EXPECT_EQ(fn->GetAlterSQL(), "ALTER FUNCTION `price_of`\r\n    SQL SECURITY DEFINER\r\n    COMMENT 'new';");
  fn->ApplyChanges();
  fn->Refresh();
  EXPECT_EQ(fn->GetComment(), "new");
  db->ExecSQL("DROP DATABASE tv_mydef_routines");
}

// The procedure exists only in the model, since ApplyChanges is never called; the parser works on
// the CREATE text built from its name and body.
TEST_F(MySQLRoutinesServer, UnreadableDefinitionIsAnErrorWithItsPosition) {
  auto db = Open("tv_mydef_badparse");
  auto* p = static_cast<TMyProcedure*>(db->Procedures().Add());
  p->SetName("p");
  p->SetBody("BEGIN SELECT 1 FROM t WHERE; END");
  TMyDepList list;
  try {
    GetDefinitionDependencies(&list, p, db.get(), 9);
    FAIL() << "no error";
  } catch (const EMyDefinitionParseError& e) {
    EXPECT_GT(e.Position, 0);
    EXPECT_NE(std::string(e.what()).find("Syntax error"), std::string::npos);
  }
  // Table t is named before the point of the error, yet nothing is added: a failed parse leaves no
  // partial list.
  EXPECT_TRUE(list.empty());
  db->ExecSQL("DROP DATABASE tv_mydef_badparse");
}

TEST_F(MySQLRoutinesServer, TriggersAndEventsReadBackAndRecreated) {
  auto db = Open("tv_mydef_trgev");
  db->ExecuteScript(
      "CREATE TABLE orders (id INT PRIMARY KEY, total INT);\n"
      "CREATE TABLE audit (id INT, note VARCHAR(50));\n"
      "CREATE TRIGGER orders_ai AFTER INSERT ON orders FOR EACH ROW\n"
      "  INSERT INTO audit (id, note) VALUES (NEW.id, 'added');\n"
      "CREATE EVENT purge_audit ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' ON COMPLETION PRESERVE "
      "DISABLE COMMENT 'nightly' DO DELETE FROM audit WHERE id < 0;\n");
  db->Refresh();
  ASSERT_EQ(db->TriggerList().Count(), 1);
  EXPECT_EQ(db->TriggerList().GetItem(0)->TableName, "orders");

  TMyTriggers* triggers = db->GetTableTriggers("orders", true);
  ASSERT_NE(triggers, nullptr);
  ASSERT_EQ(triggers->Count(), 1);
  TMyTrigger* tr = triggers->GetItem(0);
  // The database's trigger list leads to the trigger object, by name and table.
  EXPECT_EQ(db->TriggerList().FindItem("ORDERS_AI", "", false), tr);
  EXPECT_EQ(db->TriggerList().FindItem("orders_ai", "orders", true), tr);
  // The last argument asks for an exact match of letter case: the upper-case name is found with
  // false and not with true. An empty table name matches whichever table the trigger is on.
  EXPECT_EQ(db->TriggerList().FindItem("ORDERS_AI", "", true), nullptr);
  EXPECT_EQ(db->TriggerList().FindItem("orders_ai", "audit", false), nullptr);
  TMyTriggerList copy(db.get());
  copy.Assign(db->TriggerList());
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItem(0)->TableName, "orders");
  EXPECT_EQ(copy.GetItem(0)->Database(), db.get());
  EXPECT_EQ(tr->Timing(), TMyTriggerTiming::mytgAfter);
  EXPECT_EQ(tr->Manipulation(), TMyTriggerEvent::mytgInsert);
  const std::string trCreate = tr->GetCreateSQL();
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(trCreate.rfind("CREATE TRIGGER `orders_ai` AFTER INSERT ON `orders`\r\n  FOR EACH ROW\r\n", 0), 0u);
  TMyDepList usedBy, uses;
  tr->GetDependencies(usedBy, uses, false);
  // A trigger uses the table it is attached to as well as those in its body: orders comes from the
  // ON clause, audit from the INSERT.
  EXPECT_EQ(Names(uses), (std::vector<std::string>{"0:tv_mydef_trgev.audit", "0:tv_mydef_trgev.orders"}));

  ASSERT_EQ(db->Events().Count(), 1);
  TMyEvent* ev = db->Events().GetItem(0);
  // The body starts after the DO keyword.
  EXPECT_EQ(ev->Body(), "DELETE FROM audit WHERE id < 0");
  EXPECT_EQ(ev->EventType(), TMyEventType::myetRecurring);
  EXPECT_EQ(ev->IntervalUnit(), StrToMyIntervalUnit("DAY"));
  EXPECT_TRUE(ev->Preserve());
  EXPECT_FALSE(ev->Enabled());
  EXPECT_EQ(ev->GetComment(), "nightly");
  EXPECT_EQ(ev->ChangeList().Count(), 0);
  const std::string evCreate = ev->GetCreateSQL();

  // The texts the model writes recreate both.
  db->ExecuteScript("DROP TRIGGER orders_ai;\nDROP EVENT purge_audit;\n" + trCreate + "\n" + evCreate);
  db->Refresh();
  ASSERT_EQ(db->Events().Count(), 1);
  // Writing, running and reading back must give the identical text, which shows that no clause is
  // lost or altered on the way.
  EXPECT_EQ(db->Events().GetItem(0)->GetCreateSQL(), evCreate);
  ASSERT_EQ(db->GetTableTriggers("orders", true)->Count(), 1);
  EXPECT_EQ(db->GetTableTriggers("orders", false)->GetItem(0)->GetCreateSQL(), trCreate);

  // A changed trigger is dropped and created, with the old text kept for restoring.
  tr = db->GetTableTriggers("orders", false)->GetItem(0);
  tr->SetBody("INSERT INTO audit (id, note) VALUES (NEW.id, 'new')");
  tr->ApplyChanges();
  EXPECT_EQ(db->GetTableTriggers("orders", true)->GetItem(0)->Body(),
            "INSERT INTO audit (id, note) VALUES (NEW.id, 'new')");

  // Event changes: rename only, then a comment.
  ev = db->Events().GetItem(0);
  ev->SetName("purge2");
  // The statement addresses the event by its old name, which is what the server still knows, and
  // leaves out the unchanged schedule, status and comment.
  EXPECT_EQ(ev->GetAlterSQL(), "ALTER EVENT `purge_audit`\r\n  RENAME TO `purge2`;");
  ev->ApplyChanges();
  db->Events().Refresh();
  ASSERT_NE(db->Events().FindByName("purge2"), nullptr);
  db->ExecSQL("DROP DATABASE tv_mydef_trgev");
}

TEST_F(MySQLRoutinesServer, DatabaseChangesStopAtAFailingStatement) {
  auto db = Open("tv_mydef_apply");
  db->ChangeList().Add(mk::PendingStatement, "CREATE TABLE a (x INT);");
  // The second statement creates the same table again, so the server refuses it with a message
  // that it already exists.
  db->ChangeList().Add(mk::PendingStatement, "CREATE TABLE a (y INT);");
  try {
    db->ApplyChanges();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("exists"), std::string::npos) << e.what();
  }
  // MySQL does not roll back the first CREATE TABLE, but its entry stays in the list too.
  EXPECT_EQ(db->ChangeList().Count(), 2);  // nothing recorded as applied
  db->ExecSQL("DROP DATABASE tv_mydef_apply");

  TMyCatalogDatabase fresh;
  fresh.SetName("new db");
  // A Created entry turns the alter text into a CREATE DATABASE statement. The blank in the name
  // shows that it gets quoted.
  fresh.ChangeList().Add(mk::Created, "new db");
  EXPECT_EQ(fresh.GetAlterSQL(), "CREATE DATABASE `new db`;");
}

// The server's own text of a view with a WITH query and a window function: its tables and
// views are used, the WITH query's name is not.
TEST_F(MySQLRoutinesServer, WithQueriesAndWindowsInTheServersViewText) {
  auto db = Open("tv_mydef_cte");
  db->ExecuteScript(
      "CREATE TABLE scores (id INT, grp INT, score INT);\n"
      "CREATE VIEW v_base AS SELECT id, grp, score FROM scores;\n"
      "CREATE VIEW v_ranked AS WITH RECURSIVE best (grp, top) AS (SELECT grp, MAX(score) FROM v_base GROUP BY grp)\n"
      "  SELECT s.id, RANK() OVER (PARTITION BY s.grp ORDER BY s.score DESC) AS r, SUM(s.score) OVER (ORDER BY s.id "
      "ROWS BETWEEN UNBOUNDED PRECEDING AND "
      "CURRENT ROW) AS t, b.top FROM scores s JOIN best b ON b.grp = s.grp;\n"
      "CREATE VIEW v_windowed AS SELECT id, SUM(score) OVER w AS s, AVG(score) OVER (w ROWS 1 PRECEDING) AS a\n"
      "  FROM v_base WINDOW w AS (PARTITION BY grp ORDER BY id);\n");
  db->Refresh();
  TMyView* windowed = db->Views().FindByName("v_windowed");
  ASSERT_NE(windowed, nullptr);
  TMyDepList windowUsedBy, windowUses;
  windowed->GetDependencies(windowUsedBy, windowUses, false);
  // The window name w, used both alone and as the base of a longer window, must not be taken for
  // an object.
  EXPECT_EQ(Names(windowUses), (std::vector<std::string>{"6:tv_mydef_cte.v_base"}));
  TMyView* ranked = db->Views().FindByName("v_ranked");
  ASSERT_NE(ranked, nullptr);
  TMyDepList usedBy, uses;
  ranked->GetDependencies(usedBy, uses, false);
  // v_base is used only inside the WITH query, so the analysis has to look into its body as well
  // as the main SELECT.
  EXPECT_EQ(Names(uses), (std::vector<std::string>{"0:tv_mydef_cte.scores", "6:tv_mydef_cte.v_base"}));
  db->ExecSQL("DROP DATABASE tv_mydef_cte");
}

}  // namespace
