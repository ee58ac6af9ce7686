// The SQL Server query properties: the model over a query of the designer's model (loading,
// enabled states, validation, saving and the SQL that results), and the dialog run as a
// user runs it from the designer.
#include "zqQueryPropsMS.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "zqMSSQLNodes.h"
#include "zqMSSQLSynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
struct TMSSQLModel : TModel {
  TMSSQLModel() : TModel(std::make_unique<TzqMSSQLSyntaxProvider>()) {}
  TzqMSSQLSyntaxProvider& MSSQL() const { return static_cast<TzqMSSQLSyntaxProvider&>(*Provider); }
  std::unique_ptr<TzqQueryPropsMSModel> Props() { return std::make_unique<TzqQueryPropsMSModel>(Member(), Ctx()); }
  TSQLSubQueryTopPart* Top() const { return MSSQLExtender(*Member().SelectNode()).TopPart(); }
  // Saves the properties and prints the query again.
  std::string SaveAndPrint(TzqQueryPropsMSModel& props) {
    props.Save();
    Member().Changed();  // as the designer does after the dialog
    return Sql();
  }
};
}  // namespace

TEST(MSSQLQueryProps, ABlockWithoutPartsOpensEmptyWithTopDisabled) {
  TMSSQLModel m;
  m.Set("select a from t");
  auto p = m.Props();
  EXPECT_TRUE(p->rbNone.Checked);
  EXPECT_FALSE(p->cbTop.Checked);
  EXPECT_EQ(p->eTop.Text, "0");
  for (auto* c : {&p->eTop, &p->cbTopPercent, &p->cbTopWithTies}) EXPECT_FALSE(c->Enabled);
  EXPECT_TRUE(p->IntoShown);
  EXPECT_FALSE(p->eInto.Enabled);
  EXPECT_EQ(p->GroupByWithIndex, 0);
  p->cbTop.Checked = true;
  p->cbTopClick();
  for (auto* c : {&p->eTop, &p->cbTopPercent, &p->cbTopWithTies}) EXPECT_TRUE(c->Enabled);
  p->cbInto.Checked = true;
  p->cbIntoClick();
  EXPECT_TRUE(p->eInto.Enabled);
}

TEST(MSSQLQueryProps, LoadsTheMembersPartsAndSavesThemUnchanged) {
  TMSSQLModel m;
  m.Set("select distinct top 10 percent with ties a, count(*) into dbo.[x y] from t group by all a with rollup");
  TSQLSubQueryTopPart* top = m.Top();
  auto p = m.Props();
  EXPECT_TRUE(p->rbDistinct.Checked);
  EXPECT_FALSE(p->rbNone.Checked);
  EXPECT_TRUE(p->cbTop.Checked);
  EXPECT_TRUE(p->cbTopPercent.Checked);
  EXPECT_TRUE(p->cbTopWithTies.Checked);
  EXPECT_EQ(p->eTop.Text, "10");
  EXPECT_TRUE(p->cbInto.Checked);
  EXPECT_EQ(p->eInto.Text, "dbo.[x y]");
  EXPECT_TRUE(p->cbGroupByAll.Checked);
  EXPECT_EQ(p->GroupByWithIndex, 2);
  const std::string sql = m.Sql();
  EXPECT_EQ(m.SaveAndPrint(*p), sql);
  EXPECT_EQ(m.Top(), top) << "a TOP of the same kind stays the same node";
  EXPECT_EQ(sql,
            "Select Distinct Top 10 Percent With Ties a, count(*) Into dbo.[x y] From t Group By All a With Rollup");
}

TEST(MSSQLQueryProps, EditsModeTopIntoAndGroupBy) {
  TMSSQLModel m;
  m.Set("select top 10 percent a into b from t group by a with cube");
  auto p = m.Props();
  EXPECT_EQ(p->GroupByWithIndex, 1);
  // PERCENT off: the TOP node is replaced by one of the other kind.
  TSQLSubQueryTopPart* old = m.Top();
  p->cbTopPercent.Checked = false;
  p->eTop.Text = "(select max(n) from u) + 1";
  p->SelectMode(2);
  p->cbGroupByAll.Checked = true;
  p->GroupByWithIndex = 0;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select All Top ((Select Max(n) From u) + 1) a Into b From t Group By All a");
  EXPECT_NE(m.Top(), old);
  EXPECT_TRUE(m.Top()->Is<TSQLSubQueryTopRows>() && !m.Top()->Is<TSQLSubQueryTopPercent>());
  // INTO off, TOP off, default mode.
  p = m.Props();
  EXPECT_TRUE(p->rbAll.Checked);
  p->cbInto.Checked = false;
  p->cbTop.Checked = false;
  p->SelectMode(0);
  p->GroupByWithIndex = 2;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Group By All a With Rollup");
  // A name that does not parse as written is read inside brackets, a bracket in it doubled;
  // one that does not parse even so leaves no INTO.
  const std::pair<const char*, const char*> names[] = {
      {"my table", "Select a Into [my table] From t Group By All a With Rollup"},
      {"a]b", "Select a Into [a]]b] From t Group By All a With Rollup"},
      {"", "Select a From t Group By All a With Rollup"},
  };
  for (const auto& [name, printed] : names) {
    p = m.Props();
    p->cbInto.Checked = true;
    p->eInto.Text = name;
    EXPECT_EQ(m.SaveAndPrint(*p), printed) << name;
  }
}

TEST(MSSQLQueryProps, ABadTopValueIsRefusedBeforeAnythingIsSaved) {
  TMSSQLModel m;
  m.Set("select top 5 a from t");
  for (const char* bad : {"", "1 +", "select"}) {
    auto p = m.Props();
    p->eTop.Text = bad;
    p->SelectMode(1);
    EXPECT_THROW(p->Validate(), EzqSQLError) << bad;
    EXPECT_THROW(p->Save(), EzqSQLError) << bad;
    EXPECT_EQ(m.Sql(), "Select Top 5 a From t") << bad;
  }
  auto p = m.Props();
  p->cbTop.Checked = false;
  p->eTop.Text = "not used";
  EXPECT_NO_THROW(p->Validate());
}

TEST(MSSQLQueryProps, DeniedIntoHidesThePanelAndDropsTheTarget) {
  TMSSQLModel m;
  m.Set("select a into b from t");
  m.MSSQL().DenyIntoClause = true;
  auto p = m.Props();
  EXPECT_FALSE(p->IntoShown);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t");
}

TEST(MSSQLQueryProps, NeedsTheSQLServerProvider) {
  TModel m;  // SQL-92
  m.Set("select a from t");
  EXPECT_THROW(TzqQueryPropsMSModel(m.Member(), m.Ctx()), Exception);
}

// With INTO denied the INTO panel is hidden and the dialog is the lower by it.
TEST(MSSQLQueryPropsDialog, DeniedIntoHidesItsPanel) {
  TMSSQLModel m;
  m.Set("select a from t");
  TzqQueryPropsMSForm shown(m.Member(), m.Ctx());
  m.MSSQL().DenyIntoClause = true;
  TzqQueryPropsMSForm hidden(m.Member(), m.Ctx());
  EXPECT_FALSE(shown.pInto->isHidden());
  EXPECT_TRUE(hidden.pInto->isHidden());
  EXPECT_LT(hidden.height(), shown.height());
  EXPECT_EQ(hidden.cbGroupByWith->count(), 3);
  EXPECT_EQ(hidden.cbGroupByWith->itemText(2), "WITH ROLLUP");
}

// The dialog from the designer's "Properties..." command: a bad TOP value keeps it open with
// the parser's message; OK then saves.
TEST(MSSQLQueryPropsDialog, RunsFromTheDesigner) {
  UseMSSQLQueryProperties();
  TMSSQLModel m;
  m.Set("select a from t group by a");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto& f = dynamic_cast<TzqQueryPropsMSForm&>(d);
        EXPECT_EQ(f.windowTitle(), "Query Properties");
        EXPECT_FALSE(f.pInto->isHidden());
        EXPECT_FALSE(f.Edit("eTop")->isEnabled());
        guitest::ClickButton(f.Button("cbTop"));
        EXPECT_TRUE(f.Edit("eTop")->isEnabled());
        EXPECT_TRUE(f.Button("cbTopWithTies")->isEnabled());
        f.Edit("eTop")->setText("1 +");
        guitest::ClickButton(f.Button("rbDistinct"));
        f.cbGroupByWith->setCurrentIndex(1);
        f.bOk->click();  // refused: the message (the next answer) shows and the dialog stays open
        EXPECT_TRUE(f.isVisible());
        f.Edit("eTop")->setText("3");
        f.bOk->click();
      })
      .Then([](QDialog& d) {
        EXPECT_NE(guitest::TScriptedDialogs::Describe(d).find("Bad expression"), std::string::npos)
            << guitest::TScriptedDialogs::Describe(d);
        d.accept();
      });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Distinct Top 3 a From t Group By a With Cube");
  UnregisterPropertiesForm("TzqMSSQLSyntaxProvider");
}
