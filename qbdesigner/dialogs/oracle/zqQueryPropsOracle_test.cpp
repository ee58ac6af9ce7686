// The dialog as a user runs it: opened from the query model for a union member of an Oracle
// query, answered through its radio buttons and buttons, and translated by a language file.
#include "zqQueryPropsOracle.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "GuiTestSupport.h"
#include "zqOracleSynProvider.h"
#include "zqQBLocalizerForm.h"
#include "zqQBModelTestSupport.h"

namespace {

// Throws instead of returning null, so a step that meets some other dialog reports its object name
// and does not go on with a null pointer.
TzqQueryPropsOracleForm& Form(QDialog& d) {
  auto* f = qobject_cast<TzqQueryPropsOracleForm*>(&d);
  if (!f) throw std::runtime_error("unexpected dialog " + d.objectName().toStdString());
  return *f;
}

// The three answers are queued up front and used in order, one for each ShowPropertiesDialog call:
// UNIQUE becomes DISTINCT, Default is picked but cancelled, then Default is picked and saved.
TEST(QueryPropsOracleForm, ShowsAndSetsTheSelectMode) {
  TModel m(std::make_unique<TzqOracleSyntaxProvider>());
  m.Set("select unique a from t");
  ASSERT_TRUE(HasPropertiesForm(*m.Provider, m.Member()));
  guitest::TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        TzqQueryPropsOracleForm& f = Form(d);
        EXPECT_EQ(f.windowTitle(), "Query Properties");
        EXPECT_EQ(f.gbSelectType->title(), "SELECT");
        EXPECT_TRUE(f.rbUnique->isChecked());
        EXPECT_EQ(f.height(), 159);
        EXPECT_FALSE(f.grab().isNull());
        guitest::Click(d, "DISTINCT");
        guitest::Click(d, "OK");
      })
      .Then([](QDialog& d) {
        // The form is built anew from the block at each opening, so DISTINCT here shows that the
        // first OK reached the query.
        EXPECT_TRUE(Form(d).rbDistinct->isChecked());
        guitest::Click(d, "Default");
        guitest::Click(d, "Cancel");
      })
      .Then([](QDialog& d) {
        guitest::Click(d, "Default");
        guitest::Click(d, "OK");
      });
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Distinct a From t");
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select Distinct a From t") << "Cancel changes nothing";
  m.Member().ShowPropertiesDialog();
  EXPECT_EQ(m.Sql(), "Select a From t");
}

TEST(QueryPropsOracleForm, OnlyUnionMembersOfOracleQueriesHaveIt) {
  TModel oracle(std::make_unique<TzqOracleSyntaxProvider>());
  oracle.Set("select a from t");
  TzqQueryPropsOracleDialog dialog;
  // A data source is not a union member, so Execute answers false; no scripted answer is queued
  // because no dialog should open.
  EXPECT_FALSE(dialog.Execute(*oracle.Sources()[0], oracle.Ctx()));
  // A TModel made without a provider uses SQL-92, for which the Oracle registration must not
  // count.
  TModel sql92;
  sql92.Set("select a from t");
  EXPECT_FALSE(HasPropertiesForm(*sql92.Provider, sql92.Member()));
}

TEST(QueryPropsOracleForm, TranslatesItsListedTexts) {
  // A manager local to the test keeps the added language out of the shared one that forms use by
  // default.
  TzqQBLanguageManager manager;
  auto source = std::make_unique<TzqQBLanguageSourceIniFile>();
  source->Name = "Deutsch";
  source->Ini().LoadFromText(
      "[General Settings]\r\nCharSet=ANSI_CHARSET\r\n[TzqQueryPropsOracleForm]\r\nCaption=Abfrage\r\n"
      "pButtons.bOk.Caption=Gut\r\npButtons.bCancel.Caption=Abbrechen\r\n"
      "pSelectType.gbSelectType.rbNone.Caption=Vorgabe\r\npSelectType.gbSelectType.rbAll.Caption=not listed\r\n");
  // Has to run before the move below, after which source is null.
  source->ReadGeneralSettings();
  manager.AddLanguage(std::move(source), false);
  // The form exists before a language is chosen, so the checks that follow prove that a switch
  // reaches a form already made.
  TzqQueryPropsOracleForm form(nullptr, manager);
  EXPECT_EQ(form.Localizer->GetSectionName(), "TzqQueryPropsOracleForm");
  manager.SetCurrentIndex(0);
  EXPECT_EQ(form.windowTitle(), "Abfrage");
  EXPECT_EQ(form.bOk->text(), "Gut");
  EXPECT_EQ(form.bCancel->text(), "Abbrechen");
  EXPECT_EQ(form.rbNone->text(), "Vorgabe");
  // The language file does offer a text for rbAll, but the form does not list that property, so
  // the designed caption stays.
  EXPECT_EQ(form.rbAll->text(), "ALL");
  // Index -1 means no language and brings the designed texts back.
  manager.SetCurrentIndex(-1);
  EXPECT_EQ(form.rbNone->text(), "Default");
}
}  // namespace
