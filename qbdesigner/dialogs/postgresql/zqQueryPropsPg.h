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

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsPgModel.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsPgForm : public QDialog {
  Q_OBJECT
 public:
  TzqQueryPropsPgForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsPgForm() override;
  TzqQueryPropsPgModel& Model() const { return *FModel; }
  // OK: the model takes the widgets' states and must validate.
  void accept() override;

  QWidget *pSelectType, *pTop, *pInto, *pButtons;
  QLabel* lblTable;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;
  // The controls, by the names of the model's states ("cbLimit", "eLimit", ...).
  QAbstractButton* Button(const char* name) const { return FButtons.at(name); }
  QLineEdit* Edit(const char* name) const { return FEdits.at(name); }

 private:
  void Take();
  void Show();
  QAbstractButton* AddButton(QWidget* parent, const char* name, const char* caption, TzqPgControlState& state,
                             bool radio = false, void (TzqQueryPropsPgModel::*handler)() = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, TzqPgControlState& state);
  std::unique_ptr<TzqQueryPropsPgModel> FModel;
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::map<std::string, TzqPgControlState*> FStates;
};

class TzqQueryPropsPgDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

// Registers the dialog for union members under the PostgreSQL provider (programs with forms
// call it at start-up; links and data sources keep the common dialogs).
void UsePostgreSQLQueryProperties();
