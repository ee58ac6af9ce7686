#pragma once
// TzqQueryPropsDb2Form: the "Query Properties" dialog of a DB2 SELECT block: its select mode
// (Default, DISTINCT, ALL) and FETCH FIRST with its row count, the widgets over a
// TzqQueryPropsDb2Model. OK takes the controls into the model and validates them; a refused
// count keeps the dialog open with the error shown. TzqQueryPropsDb2Dialog is the properties
// form the query model opens for a union member under the DB2 provider;
// RegisterDB2QueryPropsDialog makes it known to the query model (it runs at start-up too when
// this unit is linked: a program with forms calls it, or links the library whole). UI thread
// only.
#include <memory>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsDb2Model.h"

class QPushButton;
class TzqQBLocalizerForm;

class TzqQueryPropsDb2Form : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsDb2Form(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsDb2Form() override;
  TzqQueryPropsDb2Model& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QWidget *pSelectType, *pTop, *pButtons;
  QGroupBox *gbSelectType, *GroupBox1;
  QRadioButton *rbNone, *rbDistinct, *rbAll;
  QCheckBox* cbFirst;
  // Can be edited exactly when FETCH FIRST is checked.
  QLineEdit* eFirst;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  std::unique_ptr<TzqQueryPropsDb2Model> FModel;
};

class TzqQueryPropsDb2Dialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsDb2Dialog();
};

void RegisterDB2QueryPropsDialog();
