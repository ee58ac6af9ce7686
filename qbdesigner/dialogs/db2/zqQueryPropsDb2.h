#pragma once
// TzqQueryPropsDb2Form: the "Query Properties" dialog of a DB2 SELECT block: its select mode
// (Default, DISTINCT, ALL) and FETCH FIRST with its row count, over a TzqQueryPropsDb2Model.
// OK takes the controls into the model and validates them; a refused count keeps the dialog
// open with the error shown. TzqQueryPropsDb2Dialog is the properties form the query model
// opens for a union member under the DB2 provider; RegisterDB2QueryPropsDialog makes it known
// to the query model (it runs at start-up too when this unit is linked: a program with forms
// calls it, or links the library whole). UI thread only.
#include <QDialog>

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsDb2Model.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TzqQBLocalizerForm;

class TzqQueryPropsDb2Form : public QDialog {
  Q_OBJECT
 public:
  explicit TzqQueryPropsDb2Form(TzqQueryPropsDb2Model& model, QWidget* parent = nullptr);
  TzqQueryPropsDb2Model& Model() const { return FModel; }
  void accept() override;

  QWidget *pSelectType, *pTop, *pButtons;
  QGroupBox *gbSelectType, *GroupBox1;
  QRadioButton *rbNone, *rbDistinct, *rbAll;
  QCheckBox* cbFirst;
  QLineEdit* eFirst;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 public slots:
  // The count can be edited exactly when FETCH FIRST is checked.
  void cbFirstClick();

 private:
  TzqQueryPropsDb2Model& FModel;
};

class TzqQueryPropsDb2Dialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

void RegisterDB2QueryPropsDialog();
