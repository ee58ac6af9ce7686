#pragma once
// TzqQueryPropsMSForm: the SQL Server "Query Properties" dialog of a union member, the
// widgets over a TzqQueryPropsMSModel (panels SELECT, TOP, GROUP BY and INTO, the last one
// hidden while the provider denies INTO). OK is taken only when the model validates (else
// the parser's message shows and the dialog stays open); TzqQueryPropsMSDialog is the
// properties form that then saves. UseMSSQLQueryProperties makes the designer open it for
// the members of a query under the SQL Server provider. UI thread only.
#include <QDialog>
#include <map>
#include <memory>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsMSModel.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsMSForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsMSForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsMSForm() override;
  TzqQueryPropsMSModel& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QWidget *pSelectType, *pTop, *pGrpoupBy, *pInto, *pButtons;
  QComboBox* cbGroupByWith;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  void TakeOthers() override;
  void ShowOthers() override;
  std::unique_ptr<TzqQueryPropsMSModel> FModel;
};

class TzqQueryPropsMSDialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsMSDialog();
};

// Registers the dialog for union members under the SQL Server provider (programs with forms
// call it at start-up; links and data sources keep the common dialogs).
void UseMSSQLQueryProperties();
