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

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsMSModel.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsMSForm : public QDialog {
  Q_OBJECT
 public:
  TzqQueryPropsMSForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsMSForm() override;
  TzqQueryPropsMSModel& Model() const { return *FModel; }
  // OK: the model takes the widgets' states and must validate.
  void accept() override;

  QWidget *pSelectType, *pTop, *pGrpoupBy, *pInto, *pButtons;
  QComboBox* cbGroupByWith;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;
  // The check boxes, radio buttons and edits, by the names of the model's states.
  QAbstractButton* Button(const char* name) const { return FButtons.at(name); }
  QLineEdit* Edit(const char* name) const { return FEdits.at(name); }

 private:
  // Widgets to model and back.
  void Take();
  void Show();
  QAbstractButton* AddButton(QWidget* parent, const char* name, const char* caption, TzqMSControlState& state,
                             bool radio = false, void (TzqQueryPropsMSModel::*handler)() = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, TzqMSControlState& state);
  std::unique_ptr<TzqQueryPropsMSModel> FModel;
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::map<std::string, TzqMSControlState*> FStates;
};

class TzqQueryPropsMSDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

// Registers the dialog for union members under the SQL Server provider (programs with forms
// call it at start-up; links and data sources keep the common dialogs).
void UseMSSQLQueryProperties();
