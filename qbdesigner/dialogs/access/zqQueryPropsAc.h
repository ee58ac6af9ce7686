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

#include "zqQBPropertiesForms.h"
#include "zqQueryPropsAcModel.h"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsAccessForm : public QDialog {
  Q_OBJECT
 public:
  TzqQueryPropsAccessForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsAccessForm() override;
  TzqQueryPropsAcModel& Model() const { return *FModel; }
  // OK: the model takes the widgets' states and must validate.
  void accept() override;

  QWidget *pSelectType, *pTop, *pInto, *pButtons;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;
  // The check boxes, radio buttons and edits, by the names of the model's states.
  QAbstractButton* Button(const std::string& name) const { return FButtons.at(name); }
  QLineEdit* Edit(const std::string& name) const { return FEdits.at(name); }

 private:
  void ToModel();
  void FromModel();
  QAbstractButton* NewButton(QWidget* parent, const char* name, const char* caption, TzqAcControlState& state,
                             bool radio, void (TzqQueryPropsAcModel::*click)() = nullptr);
  QLineEdit* NewEdit(QWidget* parent, const char* name, TzqAcControlState& state);
  std::unique_ptr<TzqQueryPropsAcModel> FModel;
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::map<std::string, TzqAcControlState*> FStates;
};

class TzqQueryPropsAccessDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

// Registers the dialog for union members under the Access provider (programs with forms call
// it at start-up; links and data sources keep the common dialogs).
void UseAccessQueryProperties();
