// The PostgreSQL query properties: the model over a query of the designer's model (loading,
// enabled states, validation, saving and the SQL that results), and the dialog run as a
// user runs it from the designer.
#include "zqQueryPropsPg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "GuiTestSupport.h"
#include "zqPGSQLSynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
struct TPgModel : TModel {
  TPgModel() : TModel(std::make_unique<TzqPGSQLSyntaxProvider>()) {}
  TzqPGSQLSyntaxProvider& Pg() const { return static_cast<TzqPGSQLSyntaxProvider&>(*Provider); }
  std::unique_ptr<TzqQueryPropsPgModel> Props(int member = 0) {
    return std::make_unique<TzqQueryPropsPgModel>(Member(member), Ctx());
  }
  // Saves the properties and prints the query again.
  std::string SaveAndPrint(TzqQueryPropsPgModel& props, int member = 0) {
    props.Save();
    Member(member).Changed();  // as the designer does after the dialog
    return Sql();
  }
};
}  // namespace

TEST(PgQueryProps, LoadsTheMembersParts) {
  TPgModel m;
  m.Set("select distinct a into temp table s.x from t order by a limit 5 offset 20");
  auto p = m.Props();
  EXPECT_TRUE(p->rbDistinct.Checked);
  EXPECT_FALSE(p->rbNone.Checked || p->rbAll.Checked);
  EXPECT_TRUE(p->cbLimit.Checked);
  EXPECT_EQ(p->eLimit.Text, "5");
  EXPECT_TRUE(p->eLimit.Enabled);
  EXPECT_TRUE(p->cbOffset.Checked);
  EXPECT_EQ(p->eOffset.Text, "20");
  EXPECT_TRUE(p->IntoPanelShown);
  EXPECT_TRUE(p->checkIntoClause.Checked);
  EXPECT_TRUE(p->checkTemporary.Checked);
  EXPECT_EQ(p->editTableName.Text, "s.x");
  EXPECT_TRUE(p->editTableName.Enabled && p->lblTable.Enabled);
  EXPECT_EQ(p->ClientHeight(), 286);
  // Saved without a change, the query stays as it was.
  EXPECT_EQ(m.SaveAndPrint(*p), "Select Distinct a Into Temporary Table s.x From t Order By a Limit 5 Offset 20");
}

TEST(PgQueryProps, EnabledStatesFollowTheBoxes) {
  TPgModel m;
  m.Set("select a from t");
  auto p = m.Props();
  EXPECT_TRUE(p->rbNone.Checked);
  EXPECT_FALSE(p->cbLimit.Checked);
  EXPECT_FALSE(p->eLimit.Enabled);
  EXPECT_EQ(p->eLimit.Text, "0");
  EXPECT_FALSE(p->eOffset.Enabled);
  EXPECT_FALSE(p->checkIntoClause.Checked);
  EXPECT_FALSE(p->checkTemporary.Enabled || p->lblTable.Enabled || p->editTableName.Enabled);
  p->cbLimit.Checked = true;
  p->cbLimitClick();
  EXPECT_TRUE(p->eLimit.Enabled);
  p->checkIntoClause.Checked = true;
  p->checkIntoClauseClick();
  EXPECT_TRUE(p->checkTemporary.Enabled && p->lblTable.Enabled && p->editTableName.Enabled);
  // OK with the design text 0 stores LIMIT 0.
  p->checkIntoClause.Checked = false;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Limit 0");
}

TEST(PgQueryProps, SavesModesCountsAndInto) {
  TPgModel m;
  m.Set("select distinct a from t limit 3 offset 20");
  auto p = m.Props();
  p->SelectType(&TzqQueryPropsPgModel::rbAll);
  p->cbOffset.Checked = false;
  p->eLimit.Text = "7";
  p->checkIntoClause.Checked = true;
  p->editTableName.Text = "Order Items";  // quoted where it must be
  EXPECT_EQ(m.SaveAndPrint(*p), "Select All a Into Table \"Order Items\" From t Limit 7");
  p = m.Props();
  EXPECT_FALSE(p->checkTemporary.Checked);
  EXPECT_EQ(p->editTableName.Text, "\"Order Items\"");
  p->SelectType(&TzqQueryPropsPgModel::rbNone);
  p->checkTemporary.Checked = true;
  p->cbOffset.Checked = true;
  p->eOffset.Text = "2";
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a Into Temporary Table \"Order Items\" From t Limit 7 Offset 2");
  p = m.Props();
  p->checkIntoClause.Checked = false;
  p->cbLimit.Checked = false;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Offset 2");
}

TEST(PgQueryProps, BadInputIsRefusedBeforeAnythingIsSaved) {
  TPgModel m;
  m.Set("select a from t limit 3");
  for (const char* bad : {"x", "", "-1", "2147483648", "1.5"}) {
    auto p = m.Props();
    p->eLimit.Text = bad;
    p->SelectType(&TzqQueryPropsPgModel::rbDistinct);
    EXPECT_THROW(p->Validate(), EConvertError) << bad;
    EXPECT_THROW(p->Save(), EConvertError) << bad;
    EXPECT_EQ(m.Sql(), "Select a From t Limit 3") << bad;
  }
  for (const char* bad : {"", "x\"y", "a.\"b"}) {
    auto p = m.Props();
    p->checkIntoClause.Checked = true;
    p->editTableName.Text = bad;
    try {
      p->Save();
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "INTO TABLE: Invalid object name") << bad;
    }
    EXPECT_EQ(m.Sql(), "Select a From t Limit 3") << bad;
  }
  // A text that is no plain name becomes one quoted name, never more SQL.
  auto p = m.Props();
  p->checkIntoClause.Checked = true;
  p->editTableName.Text = "x; drop table t";
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a Into Table \"x; drop table t\" From t Limit 3");
  // An unchecked box's text is not read.
  p = m.Props();
  p->checkIntoClause.Checked = false;
  p->cbLimit.Checked = false;
  p->eLimit.Text = "not used";
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t");
}

// LIMIT and OFFSET belong to the statement: every member shows and edits the same ones.
TEST(PgQueryProps, UnionMembersShareTheStatementsLimit) {
  TPgModel m;
  m.Set("select a from t union select b from u order by 1 limit 4");
  auto second = m.Props(1);
  EXPECT_TRUE(second->cbLimit.Checked);
  EXPECT_EQ(second->eLimit.Text, "4");
  second->eLimit.Text = "9";
  second->SelectType(&TzqQueryPropsPgModel::rbDistinct);
  EXPECT_EQ(m.SaveAndPrint(*second, 1), "Select a From t Union Select Distinct b From u Order By 1 Limit 9");
  EXPECT_EQ(m.Props(0)->eLimit.Text, "9");
}

// With INTO denied the panel is hidden, and an INTO the block has stays.
TEST(PgQueryProps, DeniedIntoHidesThePanelAndKeepsTheClause) {
  TPgModel m;
  m.Set("select a into x from t");
  m.Pg().DenyIntoClause = true;
  auto p = m.Props();
  EXPECT_FALSE(p->IntoPanelShown);
  EXPECT_EQ(p->ClientHeight(), 211);
  p->SelectType(&TzqQueryPropsPgModel::rbDistinct);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select Distinct a Into Table x From t");
}

TEST(PgQueryProps, NeedsThePostgreSQLProvider) {
  TModel m;  // SQL-92
  m.Set("select a from t");
  EXPECT_THROW(TzqQueryPropsPgModel(m.Member(), m.Ctx()), Exception);
}

// The dialog from the designer's "Properties..." command: a bad count keeps it open with
// the message; OK then saves.
TEST(PgQueryPropsDialog, RunsFromTheDesigner) {
  UsePostgreSQLQueryProperties();
  TPgModel m;
  m.Set("select a from t");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto& f = dynamic_cast<TzqQueryPropsPgForm&>(d);
        EXPECT_EQ(f.windowTitle(), "Query Properties");
        EXPECT_TRUE(f.Button("rbNone")->isChecked());
        EXPECT_FALSE(f.Edit("eLimit")->isEnabled());
        EXPECT_FALSE(f.Edit("editTableName")->isEnabled());
        guitest::ClickButton(f.Button("cbLimit"));
        EXPECT_TRUE(f.Edit("eLimit")->isEnabled());
        f.Edit("eLimit")->setText("-5");
        guitest::ClickButton(f.Button("rbDistinct"));
        guitest::ClickButton(f.Button("checkIntoClause"));
        EXPECT_TRUE(f.Edit("editTableName")->isEnabled());
        EXPECT_TRUE(f.lblTable->isEnabled());
        f.Edit("editTableName")->setText("recent");
        f.bOk->click();  // refused: the message (the next answer) shows and the dialog stays open
        EXPECT_TRUE(f.isVisible());
        f.Edit("eLimit")->setText("10");
        f.bOk->click();
      })
      .Then([](QDialog& d) {
        EXPECT_NE(guitest::TScriptedDialogs::Describe(d).find("'-5' is not a valid row count"), std::string::npos)
            << guitest::TScriptedDialogs::Describe(d);
        d.accept();
      });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Distinct a Into Table recent From t Limit 10");
  UnregisterPropertiesForm("TzqPGSQLSyntaxProvider");
}
