#pragma once
// The "Query Properties" dialogs of an InterBase or Firebird SELECT block: its select mode
// (Default, DISTINCT, ALL) and FIRST with an optional SKIP, over a TzqQueryPropsIbModel. The
// two forms differ only in the caption of the select mode group ("SELECT" and "SELECT Type").
// OK takes the controls into the model and validates them; a refused text keeps the dialog
// open with the parser's error shown. The properties dialogs the query model opens for a
// union member under the InterBase and the Firebird provider are made known by
// RegisterIbQueryPropsDialogs (it runs at start-up too when this unit is linked: a program
// with forms calls it, or links the library whole). UI thread only.
#include <QDialog>

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsIbModel.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TzqQBLocalizerForm;

class TzqQueryPropsIbForm : public QDialog {
  Q_OBJECT
 public:
  explicit TzqQueryPropsIbForm(TzqQueryPropsIbModel& model, QWidget* parent = nullptr,
                               const char* selectCaption = "SELECT");
  TzqQueryPropsIbModel& Model() const { return FModel; }
  void accept() override;

  QWidget *pSelectType, *pTop, *pButtons;
  QGroupBox *gbSelectType, *GroupBox1;
  QRadioButton *rbNone, *rbDistinct, *rbAll;
  QCheckBox *cbFirst, *cbSkip;
  QLineEdit *eFirst, *eSkip;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 public slots:
  // FIRST's value and SKIP can be edited when FIRST is checked; SKIP's value when both are.
  void cbFirstClick();

 private:
  TzqQueryPropsIbModel& FModel;
};

class TzqQueryPropsFbForm : public TzqQueryPropsIbForm {
  Q_OBJECT
 public:
  explicit TzqQueryPropsFbForm(TzqQueryPropsIbModel& model, QWidget* parent = nullptr);
};

// The properties form the query model opens for a union member; firebird picks the form.
class TzqQueryPropsIbDialog : public TzqQBPropertiesForm {
 public:
  explicit TzqQueryPropsIbDialog(bool firebird) : FFirebird(firebird) {}
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;

 private:
  bool FFirebird;
};

void RegisterIbQueryPropsDialogs();
