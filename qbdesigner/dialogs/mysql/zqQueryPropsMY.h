#pragma once
// TzqQueryPropsMYForm: the MySQL "Query Properties" dialog of a union member, the widgets
// over a TzqQueryPropsMYModel (pages "General", "INTO Clause" and "LIMIT & LOCK"). OK is
// taken only when the model validates (else its message shows and the dialog stays open);
// TzqQueryPropsMYDialog is the properties form that then saves. UseMySQLQueryProperties
// makes the designer open it for the members of a query under the MySQL provider. UI thread
// only.
#include <QDialog>
#include <map>
#include <memory>

#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsMYModel.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsMYForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  TzqQueryPropsMYForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsMYForm() override;
  TzqQueryPropsMYModel& Model() const { return *FModel; }
  void Validate() override { FModel->Validate(); }
  void Save() override { FModel->Save(); }

  QTabWidget* pcMain;
  QWidget *tsOptions, *tsSelectInto, *tsLock, *pButtons;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  std::unique_ptr<TzqQueryPropsMYModel> FModel;
};

class TzqQueryPropsMYDialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsMYDialog();
};

// Registers the dialog for union members under the MySQL provider (programs with forms call
// it at start-up; links and data sources keep the common dialogs).
void UseMySQLQueryProperties();
