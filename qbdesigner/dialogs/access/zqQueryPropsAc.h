#pragma once
// TzqQueryPropsAccessForm: the Access "Query Properties" dialog of a union member, the
// widgets over a TzqQueryPropsAcModel (panels SELECT, TOP and INTO, the last one hidden while
// the provider denies INTO). OK is taken only when the model validates (else the message
// shows and the dialog stays open); TzqQueryPropsAccessDialog is the properties form that
// then saves. UseAccessQueryProperties makes the designer open it for the members of a query
// under the Access provider. UI thread only.
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsAcModel.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsAccessForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsAccessForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsAccessForm() override;
  TzqQueryPropsAcModel& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QWidget *pSelectType, *pTop, *pInto, *pButtons;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  std::unique_ptr<TzqQueryPropsAcModel> FModel;
};

class TzqQueryPropsAccessDialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsAccessDialog();
};

// Registers the dialog for union members under the Access provider (programs with forms call
// it at start-up; links and data sources keep the common dialogs).
void UseAccessQueryProperties();
