#pragma once
// The "Query Properties" dialogs of an InterBase or Firebird SELECT block: its select mode
// (Default, DISTINCT, ALL) and FIRST with an optional SKIP, the widgets over a
// TzqQueryPropsIbModel. The two forms differ only in the caption of the select mode group
// ("SELECT" and "SELECT Type"). OK takes the controls into the model and validates them; a
// refused text keeps the dialog open with the parser's error shown. The properties dialogs
// the query model opens for a union member under the InterBase and the Firebird provider are
// made known by RegisterIbQueryPropsDialogs (it runs at start-up too when this unit is
// linked: a program with forms calls it, or links the library whole). UI thread only.
#include <memory>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsIbModel.h"

class QPushButton;
class TzqQBLocalizerForm;

class TzqQueryPropsIbForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsIbForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr,
                      const char* selectCaption = "SELECT");
  ~TzqQueryPropsIbForm() override;
  TzqQueryPropsIbModel& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QWidget *pSelectType, *pTop, *pButtons;
  QGroupBox *gbSelectType, *GroupBox1;
  QRadioButton *rbNone, *rbDistinct, *rbAll;
  // FIRST's value and SKIP can be edited when FIRST is checked; SKIP's value when both are.
  QCheckBox *cbFirst, *cbSkip;
  QLineEdit *eFirst, *eSkip;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  std::unique_ptr<TzqQueryPropsIbModel> FModel;
};

class TzqQueryPropsFbForm : public TzqQueryPropsIbForm {
  Q_OBJECT
 public:
  TzqQueryPropsFbForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
};

// The properties form the query model opens for a union member; firebird picks the form.
class TzqQueryPropsIbDialog : public TzqQueryPropsDialog {
 public:
  explicit TzqQueryPropsIbDialog(bool firebird);
};

void RegisterIbQueryPropsDialogs();
