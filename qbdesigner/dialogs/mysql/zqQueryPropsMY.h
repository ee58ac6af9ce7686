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

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsMYModel.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsMYForm : public QDialog {
  Q_OBJECT
 public:
  TzqQueryPropsMYForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsMYForm() override;
  TzqQueryPropsMYModel& Model() const { return *FModel; }
  // OK: the model takes the widgets' states and must validate.
  void accept() override;

  QTabWidget* pcMain;
  QWidget *tsOptions, *tsSelectInto, *tsLock, *pButtons;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;
  // The controls, by the names of the model's states ("cbLimit", "eLimit", ...).
  QAbstractButton* Button(const char* name) const { return FButtons.at(name); }
  QLineEdit* Edit(const char* name) const { return FEdits.at(name); }

 private:
  // Widgets to model and back.
  void Take();
  void Show();
  QAbstractButton* AddButton(QWidget* parent, const char* name, const char* caption, TzqControlState& state,
                             bool radio = false, void (TzqQueryPropsMYModel::*handler)() = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, TzqControlState& state);
  std::unique_ptr<TzqQueryPropsMYModel> FModel;
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::map<std::string, TzqControlState*> FStates;
};

class TzqQueryPropsMYDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

// Registers the dialog for union members under the MySQL provider (programs with forms call
// it at start-up; links and data sources keep the common dialogs).
void UseMySQLQueryProperties();
