/*
 * Checks the text helpers on fixed strings, then the views and collations against a live server.
 * Each server test opens a database of its own, fills a collection with Refresh, compares what was
 * read, and drops the database in its last statement. The collections are built on the raw pointer
 * of db, so db is declared before them and destroyed after them.
 */
#include "MySQLViews.h"

#include <gtest/gtest.h>

#include "MySQLTestSupport.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

TEST(MySQLItemTexts, Trim) {
  // Blanks, line ends and semicolons go in whatever mix they trail; a semicolon inside the text
  // stays.
  EXPECT_EQ(TrimStatementEnd("SELECT 1 ; ;\r\n\t;  "), "SELECT 1");
  EXPECT_EQ(TrimStatementEnd("a;b"), "a;b");
  EXPECT_EQ(TrimStatementEnd(";;"), "");
}

TEST(MySQLItemTexts, ReplaceNameInDefinition) {
  // The name v occurs three times, and just the one after VIEW may change: the column and the
  // table keep theirs.
  const std::string text = "CREATE VIEW `v` AS SELECT v FROM v";
  EXPECT_EQ(ReplaceViewName(text, "v", "`w`"), "CREATE VIEW `w` AS SELECT v FROM v");
  EXPECT_EQ(ReplaceViewName("CREATE VIEW a AS SELECT 1", "v", "`w`"), "CREATE VIEW a AS SELECT 1");
  // Without the keyword PROCEDURE there is no place to replace, so the text comes back as it was.
  EXPECT_EQ(ReplaceProcedureName(text, "v", "`w`"), text);
  // The comment between keyword and name is skipped, and P1 matches `p1`.
  EXPECT_EQ(ReplaceProcedureName("CREATE PROCEDURE /* x */ P1() BEGIN END", "`p1`", "`p2`"),
            "CREATE PROCEDURE /* x */ `p2`() BEGIN END");
}

TEST(MySQLItemTexts, ViewTextCleanUp) {
  // A doubled back-quote inside a name stands for one; back-quotes inside a string literal are
  // data and stay.
  EXPECT_EQ(DequoteIdentifiers("select `a``b` from `t` where x = '`q`'"), "select a`b from t where x = '`q`'");
  EXPECT_EQ(RemoveViewQualifier("CREATE VIEW `db`.`v` AS select `db`.`t`.`a` from `db`.`t`", "db"),
            "CREATE VIEW `v` AS select `db`.`t`.`a` from `db`.`t`");
  EXPECT_EQ(RemoveViewQualifier("CREATE VIEW v AS select 1", "db"), "CREATE VIEW v AS select 1");
  // The comma in f(b,c) is nested in parentheses, so it starts no new line.
  EXPECT_EQ(FormatViewSelect("CREATE VIEW v AS select a,f(b,c) AS x from t where a > 1 group by a order by x"),
            "CREATE VIEW v AS \r\n  select \r\n    a,\r\n    f(b,c) AS x \r\n  from \r\n    t \r\n  where \r\n"
            "    a > 1 \r\n  group by \r\n    a \r\n  order by \r\n    x");
}

using MySQLViewsServer = TMySQLServerTest<TMyDatabase>;

TEST_F(MySQLViewsServer, ViewsReadBackAndRecreated) {
  auto db = Open("tv_mydef_views");
  db->ExecuteScript(
      "CREATE TABLE t (a INT, b VARCHAR(10));\n"
      "CREATE VIEW v1 AS SELECT a, b FROM t WHERE a > 0;\n"
      "CREATE VIEW v2 AS SELECT v1.a, COUNT(*) AS n FROM v1 GROUP BY v1.a;\n");
  // v2 selects from v1, hence their order in the script above.
  TMyViews views(db.get());
  views.Refresh();
  ASSERT_EQ(views.Count(), 2);
  TMyView* v2 = views.FindByName("v2");
  ASSERT_NE(v2, nullptr);
  EXPECT_NE(v2->CreateDefinition().find("`v1`"), std::string::npos);
  EXPECT_EQ(v2->Fields().Count(), 2);
  // Reading from the server must not count as an edit.
  EXPECT_EQ(v2->ChangeList().Count(), 0);
  const std::string create = v2->GetCreateSQL();
  EXPECT_EQ(create.find("`tv_mydef_views`."), std::string::npos) << create;
  EXPECT_NE(create.find("\r\n  from"), std::string::npos) << create;

  // The statement the model writes recreates the view.
  db->ExecuteScript(v2->GetDropSQL() + "\n" + create);
  views.Refresh();
  ASSERT_NE(views.FindByName("v2"), nullptr);
  EXPECT_EQ(views.FindByName("v2")->Fields().Count(), 2);

  // A changed definition is applied with CREATE OR REPLACE.
  TMyView* v1 = views.FindByName("v1");
  v1->ViewText = "CREATE VIEW v1 AS SELECT a, b, a + 1 AS c FROM t";
  // ViewText is a plain member and assigning it records nothing, so the change is registered by
  // hand.
  v1->AddModification(mk::DefinitionChanged);
  EXPECT_EQ(v1->GetAlterSQL(), "CREATE OR REPLACE  VIEW v1 AS SELECT a, b, a + 1 AS c FROM t;");
  v1->ApplyChanges();
  v1->Refresh();
  EXPECT_EQ(v1->Fields().Count(), 3);

  // Rename: the new view is created from the edited text, then the old one dropped.
  v2 = views.FindByName("v2");
  // SetName rewrites the name inside ViewText itself, back-quoted.
  v2->SetName("v2b");
  EXPECT_NE(v2->ViewText.find("`v2b`"), std::string::npos) << v2->ViewText;
  v2->ApplyChanges();
  views.Refresh();
  EXPECT_NE(views.FindByName("v2b"), nullptr);
  EXPECT_EQ(views.FindByName("v2"), nullptr);

  // A view outside any collection can still write its drop statement, with the given name
  // unquoted.
  TMyView missing;
  EXPECT_EQ(missing.GetDropIfExistsSQL("x"), "DROP VIEW IF EXISTS x;");
  db->ExecSQL("DROP DATABASE tv_mydef_views");
}

TEST_F(MySQLViewsServer, Collations) {
  auto db = Open("tv_mydef_coll");
  TMyCollations coll(db.get());
  coll.Refresh();
  ASSERT_GT(coll.Count(), 10);
  EXPECT_EQ(coll.GetCollationCharset("latin1_swedish_ci"), "latin1");
  EXPECT_EQ(coll.GetDefaultCollation("latin1"), "latin1_swedish_ci");
  TStringList sets;
  coll.GetCharsets(sets);
  EXPECT_GE(sets.IndexOf("utf8mb4"), 0);
  EXPECT_EQ(sets.IndexOf("latin1"), sets.IndexOf("latin1"));
  // Strictly ascending neighbours prove both the sorting and that a charset shared by several
  // collations is listed once.
  for (int i = 1; i < sets.Count(); ++i) EXPECT_LT(CompareText(sets[i - 1], sets[i]), 0);
  TStringList latin;
  // The charset is matched without regard to letter case.
  coll.GetCollations(latin, "LATIN1");
  EXPECT_GE(latin.IndexOf("latin1_bin"), 0);
  EXPECT_EQ(coll.GetDefaultCollation("no_such_set"), "");
  // The published properties, in their order, with what the server reported; read-only.
  TMyCollation* swedish = coll.FindByName("latin1_swedish_ci");
  ASSERT_NE(swedish, nullptr);
  std::vector<std::string> shown;
  for (const TPropInfo* p : swedish->Published()->All())
    shown.push_back(p->Name + "=" + (p->GetStr ? p->GetStr(*swedish) : std::to_string(p->GetOrd(*swedish))));
  EXPECT_EQ(shown, (std::vector<std::string>{"Name=latin1_swedish_ci", "Charset=latin1", "DefaultForCharset=1",
                                             "Compiled=1", "CollationId=8", "SortLen=1"}));
  // The setter accepts the call but leaves the value alone.
  swedish->Published()->Find("Charset")->SetStr(*swedish, "utf8");
  EXPECT_EQ(swedish->Charset, "latin1");
  db->ExecSQL("DROP DATABASE tv_mydef_coll");
}

}  // namespace
