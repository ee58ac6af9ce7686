#pragma once
// The base of the dialects' "Query Properties" dialogs of a union member. The check boxes,
// radio buttons and edits are bound by name to the control states of the dialect's
// widget-free model; a click hands the widgets' states to the model, runs the model's rule
// for that control and shows the model's states again; OK is taken only when the model
// validates (else its message shows and the dialog stays open). ExecuteQueryPropsForm runs a
// form for a union member and saves it; RegisterQueryPropsForm makes the designer open a
// dialect's form for the members of a query under that dialect's provider (links and data
// sources keep the common dialogs). UI thread only.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zqQBControlState.h"
#include "zqQBPropertiesForms.h"

class QAbstractButton;
class QLineEdit;
class TzqUnionSubQuery;

class TzqQueryPropsFormBase : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  // The controls, by the names of the model's states ("cbTop", "eTop", ...).
  QAbstractButton* Button(const std::string& name) const { return FButtons.at(name); }
  QLineEdit* Edit(const std::string& name) const { return FEdits.at(name); }
  // OK: the model takes the widgets' states and must validate.
  void accept() override;
  // The model's check before OK (raises with the message) and its writing into the member.
  virtual void Validate() = 0;
  virtual void Save() = 0;

 protected:
  QAbstractButton* AddButton(QWidget* parent, const char* name, const char* caption, TzqControlState& state,
                             bool radio = false, std::function<void()> rule = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, TzqControlState& state);
  // Widgets to model, and model to widgets; a form with other widgets than the bound ones
  // takes and shows those in TakeOthers and ShowOthers, which run after.
  void TakeStates();
  void ShowStates();
  virtual void TakeOthers() {}
  virtual void ShowOthers() {}

 private:
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::map<std::string, TzqControlState*> FStates;
};

using TzqQueryPropsFormFactory =
    std::function<std::unique_ptr<TzqQueryPropsFormBase>(TzqUnionSubQuery&, TzqSQLContext&, QWidget* parent)>;

// The properties form of a dialect's query dialog: makes the form for a union member (an
// error while reading the member shows and ends it), runs it and, when accepted, saves;
// false for other objects, a cancel or an error.
class TzqQueryPropsDialog : public TzqQBPropertiesForm {
 public:
  explicit TzqQueryPropsDialog(TzqQueryPropsFormFactory make) : FMake(std::move(make)) {}
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;

 private:
  TzqQueryPropsFormFactory FMake;
};

void RegisterQueryPropsForm(const std::string& providerClassName, TzqQueryPropsFormFactory factory);
