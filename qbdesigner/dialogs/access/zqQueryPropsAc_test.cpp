// The Access query properties: the model over a query of the designer's model (loading,
// enabled states, validation, all-or-nothing saving, a denied INTO and the SQL that
// results), and the dialog run as a user runs it from the designer.
#include "zqQueryPropsAc.h"

#include <QLineEdit>
#include <QPushButton>

#include "GuiTestSupport.h"
#include "zqACCESSSynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
struct TAccessModel : TModel {
  TAccessModel() : TModel(std::make_unique<TzqMSAccessSyntaxProvider>()) {}
  TzqMSAccessSyntaxProvider& Access() const { return static_cast<TzqMSAccessSyntaxProvider&>(*Provider); }
  std::unique_ptr<TzqQueryPropsAcModel> Props() { return std::make_unique<TzqQueryPropsAcModel>(Member(), Ctx()); }
  TSQLSubQueryTopRows* Top() const { return AccessExtender(*Member().SelectNode()).TopPart(); }
  std::string SaveAndPrint(TzqQueryPropsAcModel& props) {
    props.Save();
    Member().Changed();  // as the designer does after the dialog
    return Sql();
  }
};
}  // namespace

TEST(AccessQueryProps, ABlockWithoutPartsOpensWithTopDisabled) {
  TAccessModel m;
  m.Set("select a from t");
  auto p = m.Props();
  EXPECT_TRUE(p->rbNone.Checked);
  EXPECT_FALSE(p->rbDistinct.Checked || p->rbDistinctRow.Checked || p->rbAll.Checked);
  EXPECT_FALSE(p->cbTop.Checked);
  EXPECT_EQ(p->eTop.Text, "0");
  EXPECT_FALSE(p->eTop.Enabled);
  EXPECT_FALSE(p->cbTopPercent.Enabled);
  EXPECT_TRUE(p->IntoShown);
  EXPECT_FALSE(p->eInto.Enabled);
  EXPECT_EQ(p->ClientHeight(), 129 + 64 + 64 + 34);
  p->cbTop.Checked = true;
  p->cbTopClick();
  EXPECT_TRUE(p->eTop.Enabled && p->cbTopPercent.Enabled);
  p->cbInto.Checked = true;
  p->cbIntoClick();
  EXPECT_TRUE(p->eInto.Enabled);
}

TEST(AccessQueryProps, LoadsEachModeAndSavesTheBlockUnchanged) {
  const struct {
    const char* Sql;
    int Mode;  // 0 default, 1 DISTINCT, 2 DISTINCTROW, 3 ALL
  } cases[] = {
      {"Select Top 10 Percent a Into [new tab] From t", 0},
      {"Select Distinct a From t", 1},
      {"Select DistinctRow Top 5 a, b Into db.x From t Where a > 1", 2},
      {"Select All a From t", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    TAccessModel m;
    ASSERT_EQ(m.Set(c.Sql), c.Sql);
    TSQLSubQueryTopRows* top = m.Top();
    auto p = m.Props();
    const bool modes[] = {p->rbNone.Checked, p->rbDistinct.Checked, p->rbDistinctRow.Checked, p->rbAll.Checked};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(modes[i], i == c.Mode) << i;
    EXPECT_EQ(p->cbTop.Checked, top != nullptr);
    EXPECT_EQ(m.SaveAndPrint(*p), c.Sql);
    EXPECT_EQ(m.Top(), top) << "a TOP of the same kind stays the same node";
  }
  TAccessModel m;
  m.Set("Select Top 10 Percent a Into [new tab] From t");
  auto p = m.Props();
  EXPECT_TRUE(p->cbTopPercent.Checked);
  EXPECT_EQ(p->eTop.Text, "10");
  EXPECT_TRUE(p->cbInto.Checked);
  EXPECT_EQ(p->eInto.Text, "[new tab]");
}

TEST(AccessQueryProps, EditsModeTopAndInto) {
  TAccessModel m;
  m.Set("select top 10 percent a into b from t");
  auto p = m.Props();
  // PERCENT off: the TOP node is replaced by one of the other kind.
  TSQLSubQueryTopRows* old = m.Top();
  p->cbTopPercent.Checked = false;
  p->eTop.Text = "2 * 3";
  p->SelectMode(2);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select DistinctRow Top (2 * 3) a Into b From t");
  EXPECT_NE(m.Top(), old);
  EXPECT_EQ(m.Top()->ClassType(), &TSQLSubQueryTopRows::StaticClass());

  p = m.Props();
  p->cbTop.Checked = false;
  p->cbInto.Checked = false;
  p->SelectMode(0);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t");

  // A name that is no name as written is taken in brackets, a closing bracket doubled.
  for (auto [name, printed] :
       {std::pair{"my table", "Select a Into [my table] From t"}, std::pair{"db.tab", "Select a Into db.tab From t"},
        std::pair{"a]b", "Select a Into [a]]b] From t"}}) {
    p = m.Props();
    p->cbInto.Checked = true;
    p->eInto.Text = name;
    EXPECT_EQ(m.SaveAndPrint(*p), printed) << name;
  }
}

// Nothing is saved unless everything is: a bad TOP count or INTO name leaves the block as it
// was, the select mode included.
TEST(AccessQueryProps, ARefusedValueLeavesTheQueryUnchanged) {
  TAccessModel m;
  const std::string sql = m.Set("select top 5 a into b from t");
  const struct {
    const char* Top;
    const char* Into;
    const char* Message;  // the start of it
  } bad[] = {{"", "b", "Bad expression"},
             {"1 +", "b", "Bad expression"},
             {"a b", "b", "Bad expression"},
             {"5", "", "INTO needs the name of the table the rows go to; \"\" is no such name"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::string(b.Top) + " / " + b.Into);
    auto p = m.Props();
    p->eTop.Text = b.Top;
    p->eInto.Text = b.Into;
    p->SelectMode(1);
    p->cbTopPercent.Checked = true;
    for (bool save : {false, true}) {
      try {
        if (save)
          p->Save();
        else
          p->Validate();
        ADD_FAILURE();
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind(b.Message, 0), 0u) << e.what();
      }
    }
    m.Member().Changed();
    EXPECT_EQ(m.Sql(), sql);
  }
  auto p = m.Props();
  p->cbTop.Checked = false;
  p->eTop.Text = "not used";
  p->cbInto.Checked = false;
  p->eInto.Text = "not used either";
  EXPECT_NO_THROW(p->Validate());
}

// With INTO denied the panel is hidden; a block that holds INTO is refused with a message
// rather than losing its target.
TEST(AccessQueryProps, DeniedIntoHidesThePanelAndRefusesABlockWithInto) {
  TAccessModel m;
  m.Set("select a into b from t");
  m.Access().DenyIntoClause = true;
  auto p = m.Props();
  EXPECT_FALSE(p->IntoShown);
  EXPECT_EQ(p->ClientHeight(), 129 + 64 + 34);
  p->SelectMode(1);
  try {
    p->Save();
    ADD_FAILURE();
  } catch (const EzqSQLError&) {
    ADD_FAILURE() << "not a parse error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "The query writes its rows INTO b, which the syntax provider does not allow (DenyIntoClause): remove "
                 "INTO from the query text or allow INTO clauses");
  }
  m.Member().Changed();
  EXPECT_EQ(m.Sql(), "Select a Into b From t");

  m.Set("select a from t");
  p = m.Props();
  p->SelectMode(1);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select Distinct a From t");
}

TEST(AccessQueryProps, NeedsTheAccessProvider) {
  TModel m;  // SQL-92
  m.Set("select a from t");
  EXPECT_THROW(TzqQueryPropsAcModel(m.Member(), m.Ctx()), Exception);
}

// The dialog from the designer's "Properties..." command: a bad TOP count keeps it open with
// the parser's message; OK then saves.
TEST(AccessQueryPropsDialog, RunsFromTheDesigner) {
  UseAccessQueryProperties();
  TAccessModel m;
  m.Set("select a from t");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto& f = dynamic_cast<TzqQueryPropsAccessForm&>(d);
        EXPECT_EQ(f.windowTitle(), "Query Properties");
        EXPECT_FALSE(f.pInto->isHidden());
        EXPECT_EQ(f.height(), 129 + 64 + 64 + 34);
        EXPECT_FALSE(f.Edit("eTop")->isEnabled());
        guitest::ClickButton(f.Button("cbTop"));
        EXPECT_TRUE(f.Edit("eTop")->isEnabled());
        EXPECT_TRUE(f.Button("cbTopPercent")->isEnabled());
        f.Edit("eTop")->setText("1 +");
        guitest::ClickButton(f.Button("rbDistinctRow"));
        f.bOk->click();  // refused: the message (the next answer) shows and the dialog stays open
        EXPECT_TRUE(f.isVisible());
        f.Edit("eTop")->setText("3");
        guitest::ClickButton(f.Button("cbTopPercent"));
        f.bOk->click();
      })
      .Then([](QDialog& d) {
        EXPECT_NE(guitest::TScriptedDialogs::Describe(d).find("Bad expression"), std::string::npos)
            << guitest::TScriptedDialogs::Describe(d);
        d.accept();
      });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select DistinctRow Top 3 Percent a From t");

  // With INTO denied the dialog is shorter by the INTO panel.
  m.Access().DenyIntoClause = true;
  dialogs.Then([](QDialog& d) {
    auto& f = dynamic_cast<TzqQueryPropsAccessForm&>(d);
    EXPECT_TRUE(f.pInto->isHidden());
    EXPECT_EQ(f.height(), 129 + 64 + 34);
    d.reject();
  });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select DistinctRow Top 3 Percent a From t");
  UnregisterPropertiesForm("TzqMSAccessSyntaxProvider");
}
