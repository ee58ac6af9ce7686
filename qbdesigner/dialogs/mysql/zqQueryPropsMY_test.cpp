// The MySQL query properties: the model over a query of the designer's model (loading,
// enabled states, validation, saving and the SQL that results), and the dialog run as a
// user runs it from the designer.
#include "zqQueryPropsMY.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "GuiTestSupport.h"
#include "zqMYSQLSynProvider.h"
#include "zqQBModelTestSupport.h"

namespace {
struct TMySQLModel : TModel {
  TMySQLModel() : TModel(std::make_unique<TzqMYSQLSyntaxProvider>()) {}
  TzqMYSQLSyntaxProvider& MySQL() const { return static_cast<TzqMYSQLSyntaxProvider&>(*Provider); }
  std::unique_ptr<TzqQueryPropsMYModel> Props() { return std::make_unique<TzqQueryPropsMYModel>(Member(), Ctx()); }
  // Saves the properties and prints the query again.
  std::string SaveAndPrint(TzqQueryPropsMYModel& props) {
    props.Save();
    Member().Changed();  // as the designer does after the dialog
    return Sql();
  }
};
}  // namespace

TEST(MySQLQueryProps, LoadsTheMembersParts) {
  TMySQLModel m;
  m.Set(
      "select sql_no_cache straight_join a into dumpfile '/tmp/x' from t group by a with rollup limit 5, 10 "
      "for update");
  auto p = m.Props();
  EXPECT_TRUE(p->cbStraightJoin.Checked);
  EXPECT_FALSE(p->cbHighPriority.Checked);
  EXPECT_TRUE(p->cbCacheOp.Checked);
  EXPECT_FALSE(p->rbCache.Checked);
  EXPECT_TRUE(p->rbNoCache.Checked);
  EXPECT_TRUE(p->rbNoCache.Enabled);
  EXPECT_TRUE(p->cbInto.Checked);
  EXPECT_TRUE(p->rbDumpFile.Checked);
  EXPECT_EQ(p->eFileName.Text, "/tmp/x");
  for (auto* c : {&p->cbFTerminated, &p->cbFEnclosed, &p->cbFEscaped, &p->cbRStarting, &p->cbRTerminated})
    EXPECT_FALSE(c->Enabled);  // FIELDS and LINES belong to OUTFILE
  EXPECT_TRUE(p->cbGroupByWithRollup.Checked);
  EXPECT_TRUE(p->cbLimit.Checked);
  EXPECT_TRUE(p->cbOffset.Checked);
  EXPECT_EQ(p->eLimit.Text, "10");
  EXPECT_EQ(p->eOffset.Text, "5");
  EXPECT_TRUE(p->cbLock.Checked);
  EXPECT_TRUE(p->rbLockForUpdate.Checked);
  // Saved without a change, the query stays as it was.
  EXPECT_EQ(m.SaveAndPrint(*p),
            "Select Straight_Join SQL_No_Cache a Into Dumpfile '/tmp/x' From t Group By a With Rollup Limit 5, 10 "
            "For Update");
}

TEST(MySQLQueryProps, OutfileValuesShowWithoutTheirQuotesAndAreQuotedWhenSaved) {
  TMySQLModel m;
  m.Set(
      "select a into outfile \"f\"\"x\" fields terminated by ',' optionally enclosed by '\\'' lines terminated by "
      "'\\r\\n' from t");
  auto p = m.Props();
  EXPECT_TRUE(p->rbOutFile.Checked);
  EXPECT_EQ(p->eFileName.Text, "f\"x");
  EXPECT_EQ(p->eFTerm.Text, ",");
  EXPECT_EQ(p->eFEnc.Text, "\\'");
  EXPECT_TRUE(p->cbFEnclosedOpt.Checked);
  EXPECT_TRUE(p->cbFEnclosedOpt.Enabled);
  EXPECT_FALSE(p->cbFEscaped.Checked);
  EXPECT_EQ(p->eFEsc.Text, "\\\\");  // the default of an absent ESCAPED BY
  EXPECT_FALSE(p->eFEsc.Enabled);
  EXPECT_EQ(p->eRTerm.Text, "\\r\\n");
  // A quote typed into a value is doubled; escapes stay as they were typed.
  p->eFileName.Text = "it's.txt";
  p->cbFEscaped.Checked = true;
  p->cbFEscapedClick();
  EXPECT_TRUE(p->eFEsc.Enabled);
  p->eFEnc.Text = "'";
  EXPECT_EQ(m.SaveAndPrint(*p),
            "Select a Into Outfile 'it''s.txt' Fields Terminated By ',' Optionally Enclosed By '''' Escaped By '\\\\' "
            "Lines Terminated By '\\r\\n' From t");
  EXPECT_EQ(TzqQueryPropsMYModel::Quote("c:\\"), "'c:\\\\'");  // a backslash at the end stands for itself
  EXPECT_EQ(TzqQueryPropsMYModel::Unquote("'a''b\\'c'"), "a'b\\'c");
}

TEST(MySQLQueryProps, EnabledStatesFollowTheBoxes) {
  TMySQLModel m;
  m.Set("select a from t");
  auto p = m.Props();
  EXPECT_FALSE(p->cbCacheOp.Checked);
  EXPECT_FALSE(p->rbCache.Enabled);
  EXPECT_FALSE(p->eFileName.Enabled);
  EXPECT_FALSE(p->rbOutFile.Enabled);
  EXPECT_FALSE(p->cbFTerminated.Enabled);
  EXPECT_FALSE(p->eLimit.Enabled);
  EXPECT_FALSE(p->cbOffset.Enabled);
  EXPECT_FALSE(p->rbLockForUpdate.Enabled);
  EXPECT_EQ(p->eFileName.Text, "filename.dat");
  EXPECT_EQ(p->eFTerm.Text, "\\t");

  p->cbInto.Checked = true;
  p->cbIntoClick();
  EXPECT_TRUE(p->eFileName.Enabled);
  EXPECT_TRUE(p->cbFTerminated.Enabled);
  EXPECT_FALSE(p->eFTerm.Enabled);  // until its box is checked
  p->cbFEnclosed.Checked = true;
  p->cbFEnclosedClick();
  EXPECT_TRUE(p->eFEnc.Enabled);
  EXPECT_TRUE(p->cbFEnclosedOpt.Enabled);
  p->SelectDumpFile(true);
  EXPECT_FALSE(p->cbFEnclosed.Enabled);
  EXPECT_FALSE(p->eFEnc.Enabled);

  p->cbLimit.Checked = true;
  p->cbLimitClick();
  EXPECT_TRUE(p->cbOffset.Enabled);
  EXPECT_FALSE(p->eOffset.Enabled);
  p->cbOffset.Checked = true;
  p->cbOffsetClick();
  EXPECT_TRUE(p->eOffset.Enabled);
  p->cbLimit.Checked = false;
  p->cbLimitClick();
  EXPECT_FALSE(p->eOffset.Enabled);  // an OFFSET box checked but disabled
}

TEST(MySQLQueryProps, LimitKeepsItsFormAndBadCountsAreRefusedBeforeAnythingIsSaved) {
  TMySQLModel m;
  m.Set("select a from t limit 5, 10");
  auto p = m.Props();
  p->eLimit.Text = "20";
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Limit 5, 20");  // a TSQLOffsetLimit stays one
  p = m.Props();
  p->cbOffset.Checked = false;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Limit 20");
  p = m.Props();
  p->cbOffset.Checked = true;
  p->eOffset.Text = "3";
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t Limit 20 Offset 3");  // a new one takes the OFFSET form

  for (const char* bad : {"x", "", "-1", "2147483648", "1.5"}) {
    p = m.Props();
    p->eOffset.Text = bad;
    p->cbHighPriority.Checked = true;
    EXPECT_THROW(p->Validate(), EConvertError) << bad;
    EXPECT_THROW(p->Save(), EConvertError) << bad;
    EXPECT_EQ(m.Sql(), "Select a From t Limit 20 Offset 3") << bad;  // nothing of the failed save
  }
  p = m.Props();
  p->cbLimit.Checked = false;
  p->eLimit.Text = "not used";
  EXPECT_NO_THROW(p->Validate());
  EXPECT_EQ(m.SaveAndPrint(*p), "Select a From t");
}

TEST(MySQLQueryProps, OptionsCacheLockAndRollup) {
  TMySQLModel m;
  m.Set("select a, count(*) from t group by a");
  auto p = m.Props();
  p->cbHighPriority.Checked = true;
  p->cbBigResult.Checked = true;
  p->cbCacheOp.Checked = true;
  p->SelectCache(true);
  p->cbGroupByWithRollup.Checked = true;
  p->cbLock.Checked = true;
  p->SelectShareMode(true);
  EXPECT_EQ(m.SaveAndPrint(*p),
            "Select High_Priority SQL_Big_Result SQL_No_Cache a, count(*) From t Group By a With Rollup Lock In Share "
            "Mode");
  p = m.Props();
  EXPECT_TRUE(p->rbNoCache.Checked);
  EXPECT_TRUE(p->rbLockInShareMode.Checked);
  p->cbCacheOp.Checked = false;  // both cache bits go
  p->cbLock.Checked = false;
  p->cbGroupByWithRollup.Checked = false;
  EXPECT_EQ(m.SaveAndPrint(*p), "Select High_Priority SQL_Big_Result a, count(*) From t Group By a");
}

TEST(MySQLQueryProps, VersionAndDeniedIntoClause) {
  TMySQLModel m;
  m.MySQL().SetServerVersion("4.0");
  m.Set("select sql_calc_found_rows a into outfile 'f' from t");
  auto p = m.Props();
  EXPECT_FALSE(p->cbCalcFoundRows.Enabled);
  EXPECT_TRUE(p->cbCalcFoundRows.Checked);  // kept and saved back
  m.MySQL().DenyIntoClause = true;
  p = m.Props();
  EXPECT_FALSE(p->IntoPageShown);
  EXPECT_EQ(m.SaveAndPrint(*p), "Select SQL_Calc_Found_Rows a From t");  // no INTO can stay
  m.MySQL().SetServerVersion("4.1");
  EXPECT_TRUE(m.Props()->cbCalcFoundRows.Enabled);
}

TEST(MySQLQueryProps, NeedsTheMySQLProvider) {
  TModel m;  // SQL-92
  m.Set("select a from t");
  EXPECT_THROW(TzqQueryPropsMYModel(m.Member(), m.Ctx()), Exception);
}

// The dialog from the designer's "Properties..." command: a bad count keeps it open with
// the message; OK then saves.
TEST(MySQLQueryPropsDialog, RunsFromTheDesigner) {
  UseMySQLQueryProperties();
  TMySQLModel m;
  m.Set("select a from t");
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        auto& f = dynamic_cast<TzqQueryPropsMYForm&>(d);
        EXPECT_EQ(f.windowTitle(), "Query Properties");
        EXPECT_EQ(f.pcMain->count(), 3);
        EXPECT_EQ(f.pcMain->tabText(1), "INTO Clause");
        EXPECT_FALSE(f.Edit("eLimit")->isEnabled());
        f.pcMain->setCurrentWidget(f.tsLock);
        QApplication::processEvents();
        guitest::ClickButton(f.Button("cbLimit"));
        EXPECT_TRUE(f.Edit("eLimit")->isEnabled());
        f.Edit("eLimit")->setText("ten");
        f.pcMain->setCurrentWidget(f.tsOptions);
        QApplication::processEvents();
        guitest::ClickButton(f.Button("cbStraightJoin"));
        guitest::ClickButton(f.Button("cbCacheOp"));
        EXPECT_TRUE(f.Button("rbCache")->isEnabled());
        f.bOk->click();  // refused: the message (the next answer) shows and the dialog stays open
        EXPECT_TRUE(f.isVisible());
        f.Edit("eLimit")->setText("10");
        f.bOk->click();
      })
      .Then([](QDialog& d) {
        EXPECT_NE(guitest::TScriptedDialogs::Describe(d).find("'ten' is not a valid row count"), std::string::npos)
            << guitest::TScriptedDialogs::Describe(d);
        d.accept();
      });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Straight_Join SQL_Cache a From t Limit 10");
  UnregisterPropertiesForm("TzqMYSQLSyntaxProvider");
}
