// The InterBase and Firebird query properties dialogs: the model over a query of either
// dialect (no widgets), and the dialogs as the query model opens them, answered through their
// controls.
#include "zqQueryPropsIb.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "Exception.h"
#include "GuiTestSupport.h"
#include "zqFbSynProvider.h"
#include "zqIBSynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
using TMode = TzqQueryPropsIbModel::TSelectMode;

template <class TProvider>
struct TDialectModel : TModel {
  TDialectModel() : TModel(std::make_unique<TProvider>()) {}
  // Runs the model's Save as the designer runs a dialog that answered OK.
  void Save(TzqQueryPropsIbModel& model) {
    zqOwnerUpdate(Member(), [&] {
      model.Save();
      Member().Changed();
    });
  }
};
using TIBModel = TDialectModel<TzqIBSyntaxProvider>;
using TFBModel = TDialectModel<TzqFirebirdSyntaxProvider>;

TEST(IbQueryProps, LoadsTheBlock) {
  const struct {
    const char* Sql;
    TMode Mode;
    bool First, Skip;
    const char *FirstText, *SkipText;
  } cases[] = {
      {"select a from t", TMode::Default, false, false, "0", "0"},
      {"select first 10 skip 5 distinct a from t", TMode::Distinct, true, true, "10", "5"},
      {"select first 3 all a from t", TMode::All, true, false, "3", "0"},
      {"select first (1 + 2) skip ? a from t", TMode::Default, true, true, "(1 + 2)", "?"},
  };
  TFBModel m;
  for (const auto& c : cases) {
    m.Set(c.Sql);
    TzqQueryPropsIbModel model(m.Member(), m.Ctx());
    EXPECT_EQ(model.SelectMode, c.Mode) << c.Sql;
    EXPECT_EQ(model.First, c.First) << c.Sql;
    EXPECT_EQ(model.Skip, c.Skip) << c.Sql;
    EXPECT_EQ(model.FirstText, c.FirstText) << c.Sql;
    EXPECT_EQ(model.SkipText, c.SkipText) << c.Sql;
  }
}

TEST(IbQueryProps, SavesModeAndLimit) {
  TIBModel m;
  m.Set("select first 10 skip 5 distinct a from t order by a");
  const struct {
    TMode Mode;
    bool First, Skip;
    const char *FirstText, *SkipText, *Sql;
  } steps[] = {
      {TMode::Default, true, false, " 7 ", "x y", "Select First 7 a From t Order By a"},
      {TMode::All, true, true, "(1+2)", "-2", "Select First (1 + 2) Skip ( -2) All a From t Order By a"},
      // A value FIRST cannot read as it stands is kept in brackets.
      {TMode::Distinct, true, true, "a + 1", "?", "Select First (a + 1) Skip ? Distinct a From t Order By a"},
      // Without FIRST the SKIP part is ignored and the clause goes.
      {TMode::Default, false, true, "1", "2", "Select a From t Order By a"},
  };
  for (const auto& s : steps) {
    TzqQueryPropsIbModel model(m.Member(), m.Ctx());
    model.SelectMode = s.Mode;
    model.First = s.First;
    model.Skip = s.Skip;
    model.FirstText = s.FirstText;
    model.SkipText = s.SkipText;
    m.Save(model);
    EXPECT_EQ(m.Sql(), s.Sql);
    // What was saved reads back.
    EXPECT_EQ(m.Set(m.Sql()), s.Sql);
  }
}

// A checked text that is neither a whole number nor an expression is refused with the
// parser's error, and nothing is written; an unchecked one is not looked at.
TEST(IbQueryProps, RefusesTextsThatDoNotParse) {
  TFBModel m;
  m.Set("select first 3 a from t");
  const struct {
    const char *First, *Skip, *Message;
  } cases[] = {
      {"10,", "0", "Bad expression\r\n Unexpected token \"EOF\" at line 1, pos 4"},
      {"", "0", "Bad expression\r\n Unexpected token \"EOF\" at line 1, pos 1"},
      {"1", "2) a from t; drop table t --", "Bad expression\r\n Unexpected token \")\" at line 1, pos 2"},
      {"99999999999 a", "0", "Bad expression\r\n Unexpected token \"a\" at line 1, pos 13"},
  };
  for (const auto& c : cases) {
    TzqQueryPropsIbModel model(m.Member(), m.Ctx());
    model.Skip = true;
    model.FirstText = c.First;
    model.SkipText = c.Skip;
    try {
      model.Validate();
      ADD_FAILURE() << c.First << " / " << c.Skip;
    } catch (const EzqSQLError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_THROW(m.Save(model), EzqSQLError);
    EXPECT_EQ(m.Sql(), "Select First 3 a From t");
    model.First = false;
    EXPECT_NO_THROW(model.Validate());
  }
}

// The dialogs as the designer opens them: the controls show the block and follow the check
// boxes; a refused text keeps the dialog open with the error and what was typed; OK saves;
// Cancel changes nothing. The Firebird form differs in its group caption.
TEST(IbQueryProps, DialogThroughItsControls) {
  TFBModel m;
  m.Set("select first 5 distinct a from t");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto* f = qobject_cast<TzqQueryPropsFbForm*>(&d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Query Properties");
        EXPECT_EQ(f->gbSelectType->title(), "SELECT Type");
        EXPECT_TRUE(f->rbDistinct->isChecked());
        EXPECT_TRUE(f->cbFirst->isChecked());
        EXPECT_EQ(f->eFirst->text(), "5");
        EXPECT_TRUE(f->cbSkip->isEnabled());
        EXPECT_FALSE(f->cbSkip->isChecked());
        EXPECT_FALSE(f->eSkip->isEnabled());
        EXPECT_EQ(f->eSkip->text(), "0");
        guitest::ClickButton(f->cbSkip);
        EXPECT_TRUE(f->eSkip->isEnabled());
        f->eSkip->setText("2,");
        guitest::Click(d, "OK");
        EXPECT_TRUE(f->isVisible()) << "still open after the refused text";
        EXPECT_EQ(f->eSkip->text(), "2,");
        f->eSkip->setText("2");
        guitest::ClickButton(f->rbNone);
        guitest::Click(d, "OK");
      })
      .ThenClick("OK");  // the error message
  m.Member().ShowPropertiesDialog();
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_EQ(dialogs.Seen[1], "Error: Bad expression\n Unexpected token \"EOF\" at line 1, pos 3");
  EXPECT_EQ(m.Sql(), "Select First 5 Skip 2 a From t");

  dialogs.Then([](QDialog& d) {
    auto* f = qobject_cast<TzqQueryPropsFbForm*>(&d);
    ASSERT_TRUE(f);
    guitest::ClickButton(f->cbFirst);
    EXPECT_FALSE(f->eFirst->isEnabled() || f->cbSkip->isEnabled() || f->eSkip->isEnabled());
    guitest::ClickButton(f->rbAll);
    guitest::Click(d, "Cancel");
  });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select First 5 Skip 2 a From t");

  dialogs.Then([](QDialog& d) {
    auto* f = qobject_cast<TzqQueryPropsFbForm*>(&d);
    ASSERT_TRUE(f);
    guitest::ClickButton(f->cbFirst);
    guitest::ClickButton(f->rbAll);
    guitest::Click(d, "OK");
  });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select All a From t");

  TIBModel ib;
  ib.Set("select a from t");
  dialogs.Then([](QDialog& d) {
    auto* f = qobject_cast<TzqQueryPropsIbForm*>(&d);
    ASSERT_TRUE(f);
    EXPECT_FALSE(qobject_cast<TzqQueryPropsFbForm*>(&d));
    EXPECT_EQ(f->gbSelectType->title(), "SELECT");
    EXPECT_TRUE(f->rbNone->isChecked());
    EXPECT_FALSE(f->cbFirst->isChecked() || f->eFirst->isEnabled() || f->cbSkip->isEnabled());
    EXPECT_EQ(f->eFirst->text(), "0");
    guitest::ClickButton(f->cbFirst);
    f->eFirst->setText("(1+2)");
    guitest::Click(d, "OK");
  });
  ib.Member().ShowPropertiesDialog();
  EXPECT_EQ(ib.Sql(), "Select First (1 + 2) a From t");
}
}  // namespace
