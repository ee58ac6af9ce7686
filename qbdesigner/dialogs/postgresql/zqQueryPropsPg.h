#pragma once
// TzqQueryPropsPgForm: the PostgreSQL "Query Properties" dialog of a union member, the
// widgets over a TzqQueryPropsPgModel (panels pSelectType, pTop with LIMIT and OFFSET, pInto,
// pButtons). OK is taken only when the model validates (else its message shows and the
// dialog stays open); TzqQueryPropsPgDialog is the properties form that then saves.
// UsePostgreSQLQueryProperties makes the designer open it for the members of a query under
// the PostgreSQL provider. UI thread only.
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsPgModel.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsPgForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsPgForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsPgForm() override;
  TzqQueryPropsPgModel& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QWidget *pSelectType, *pTop, *pInto, *pButtons;
  QLabel* lblTable;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  void ShowOthers() override;
  std::unique_ptr<TzqQueryPropsPgModel> FModel;
};

class TzqQueryPropsPgDialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsPgDialog();
};

// Registers the dialog for union members under the PostgreSQL provider (programs with forms
// call it at start-up; links and data sources keep the common dialogs).
void UsePostgreSQLQueryProperties();
