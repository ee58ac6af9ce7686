// The DB2 query properties dialog: its model over a query of the DB2 dialect (no widgets),
// and the dialog as the query model opens it, answered through its controls.
#include "zqQueryPropsDb2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "GuiTestSupport.h"
#include "zqDB2SynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
using TMode = TzqQueryPropsDb2Model::TSelectMode;

struct TDB2Model : TModel {
  TDB2Model() : TModel(std::make_unique<TzqDB2SyntaxProvider>()) {}
  // Runs the model's Save as the designer runs a dialog that answered OK.
  void Save(TzqQueryPropsDb2Model& model) {
    zqOwnerUpdate(Member(), [&] {
      model.Save();
      Member().Changed();
    });
  }
};

TEST(DB2QueryProps, LoadsTheBlock) {
  TDB2Model m;
  m.Set("select distinct a from t fetch first 5 rows only");
  TzqQueryPropsDb2Model model(m.Member(), m.Ctx());
  EXPECT_EQ(model.SelectMode, TMode::Distinct);
  EXPECT_TRUE(model.FetchFirst);
  EXPECT_EQ(model.FetchFirstCount, "5");

  m.Set("select all a from t fetch first row only");
  TzqQueryPropsDb2Model one(m.Member(), m.Ctx());
  EXPECT_EQ(one.SelectMode, TMode::All);
  EXPECT_TRUE(one.FetchFirst);
  EXPECT_EQ(one.FetchFirstCount, "1");  // no count is one row

  m.Set("select a from t");
  TzqQueryPropsDb2Model none(m.Member(), m.Ctx());
  EXPECT_EQ(none.SelectMode, TMode::Default);
  EXPECT_FALSE(none.FetchFirst);
}

TEST(DB2QueryProps, SavesModeAndClause) {
  TDB2Model m;
  m.Set("select distinct a from t order by a fetch first 5 rows only");
  TzqQueryPropsDb2Model model(m.Member(), m.Ctx());
  model.FetchFirst = false;
  model.SelectMode = TMode::Default;
  m.Save(model);
  EXPECT_EQ(m.Sql(), "Select a From t Order By a");

  TzqQueryPropsDb2Model again(m.Member(), m.Ctx());
  again.FetchFirst = true;
  again.FetchFirstCount = " 1 ";
  again.SelectMode = TMode::All;
  m.Save(again);
  EXPECT_EQ(m.Sql(), "Select All a From t Order By a Fetch First 1 Row Only");
}

// A count that is not a whole number of at least 1 is refused, naming the text; nothing is
// written. An unchecked FETCH FIRST takes no count.
TEST(DB2QueryProps, RefusesCountsBelowOneAndOtherText) {
  TDB2Model m;
  m.Set("select a from t fetch first 3 rows only");
  const struct {
    const char* Count;
    const char* Message;
  } cases[] = {{"", "'' is not a valid integer value"},
               {"abc", "'abc' is not a valid integer value"},
               {"0", "FETCH FIRST needs at least 1 row, not 0"},
               {"-1", "'-1' is not a valid integer value"},
               {"5 rows only; drop table t", "'5 rows only; drop table t' is not a valid integer value"},
               {"1234567890123456789", "'1234567890123456789' is not a valid integer value"}};
  for (const auto& c : cases) {
    TzqQueryPropsDb2Model model(m.Member(), m.Ctx());
    model.FetchFirstCount = c.Count;
    try {
      model.Validate();
      ADD_FAILURE() << c.Count;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_THROW(m.Save(model), Exception);
    EXPECT_EQ(m.Sql(), "Select a From t Fetch First 3 Rows Only") << c.Count;
    model.FetchFirst = false;
    EXPECT_NO_THROW(model.Validate());
  }
}

// The dialog as the designer opens it: the controls show the block; a refused count keeps it
// open with the error and what was typed; OK saves; Cancel changes nothing.
TEST(DB2QueryProps, DialogThroughItsControls) {
  TDB2Model m;
  m.Set("select a from t fetch first 5 rows only");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto* f = qobject_cast<TzqQueryPropsDb2Form*>(&d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), "Query Properties");
        EXPECT_TRUE(f->rbNone->isChecked());
        EXPECT_TRUE(f->cbFirst->isChecked());
        EXPECT_TRUE(f->eFirst->isEnabled());
        EXPECT_EQ(f->eFirst->text(), "5");
        f->eFirst->setText("0");
        guitest::Click(d, "OK");
        EXPECT_TRUE(f->isVisible()) << "still open after the refused count";
        EXPECT_EQ(f->eFirst->text(), "0");
        guitest::ClickButton(f->rbDistinct);
        f->eFirst->setText("1");
        guitest::Click(d, "OK");
      })
      .ThenClick("OK");  // the error message
  m.Member().ShowPropertiesDialog();
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_EQ(dialogs.Seen[1], "Error: FETCH FIRST needs at least 1 row, not 0");
  EXPECT_EQ(m.Sql(), "Select Distinct a From t Fetch First 1 Row Only");

  dialogs.Then([](QDialog& d) {
    auto* f = qobject_cast<TzqQueryPropsDb2Form*>(&d);
    ASSERT_TRUE(f);
    guitest::ClickButton(f->cbFirst);
    EXPECT_FALSE(f->eFirst->isEnabled());
    guitest::ClickButton(f->rbNone);
    guitest::Click(d, "Cancel");
  });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Distinct a From t Fetch First 1 Row Only");

  dialogs.Then([](QDialog& d) {
    auto* f = qobject_cast<TzqQueryPropsDb2Form*>(&d);
    ASSERT_TRUE(f);
    guitest::ClickButton(f->cbFirst);
    guitest::ClickButton(f->rbNone);
    guitest::Click(d, "OK");
  });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select a From t");
}
}  // namespace
