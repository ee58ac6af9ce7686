#pragma once
// The base of the dialects' "Query Properties" dialogs of a union member. The check boxes,
// radio buttons and edits are bound by name to the dialect's widget-free model: to its
// control states, or to its plain fields (a check box to a flag, a radio button to one value
// of a choice, an edit to a text, each with the model's rule for when it may be used); a
// click hands the widgets' states to the model, runs the model's rule for that control and
// shows the model's states again; OK is taken only when the model
// validates (else its message shows and the dialog stays open). ExecuteQueryPropsForm runs a
// form for a union member and saves it; RegisterQueryPropsForm makes the designer open a
// dialect's form for the members of a query under that dialect's provider (links and data
// sources keep the common dialogs). UI thread only.
#include <QDialog>
#include <QMargins>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "zqQBControlState.h"
#include "zqQBPropertiesForms.h"
#include "zqQBSelectMode.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TzqUnionSubQuery;

class TzqQueryPropsFormBase : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  // The controls, by the names of the model's states ("cbTop", "eTop", ...).
  QAbstractButton* Button(const std::string& name) const { return FButtons.at(name); }
  QLineEdit* Edit(const std::string& name) const { return FEdits.at(name); }
  QRadioButton* Radio(const std::string& name) const;
  // OK: the model takes the widgets' states and must validate.
  void accept() override;
  // The model's check before OK (raises with the message) and its writing into the member.
  virtual void Validate() = 0;
  virtual void Save() = 0;

 protected:
  QAbstractButton* AddButton(QWidget* parent, const char* name, const char* caption, TzqControlState& state,
                             bool radio = false, std::function<void()> rule = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, TzqControlState& state);
  // Bound to plain fields of the model; enabled, when given, says whether the control may be
  // used (else it always may).
  using TEnabled = std::function<bool()>;
  QCheckBox* AddCheck(QWidget* parent, const char* name, const char* caption, bool& field, TEnabled enabled = nullptr);
  QLineEdit* AddEdit(QWidget* parent, const char* name, std::string& field, TEnabled enabled = nullptr);
  template <class E>
  QRadioButton* AddChoice(QWidget* parent, const char* name, const char* caption, E& field, E value) {
    return AddRadio(
        parent, name, caption, [&field, value] { return field == value; }, [&field, value] { field = value; });
  }
  // A panel holding a group box of one radio button a choice, top to bottom: (name, caption,
  // value) each; the box is returned, the panel is its parent.
  template <class E>
  QGroupBox* AddChoiceGroup(const char* panelName, const char* boxName, const char* caption, E& field,
                            std::initializer_list<std::tuple<const char*, const char*, E>> choices) {
    QGroupBox* box = AddGroupPanel(panelName, boxName, caption, false, {8, 8, 8, 4});
    for (const auto& [name, text, value] : choices) AddToGroup(box, AddChoice(box, name, text, field, value));
    return box;
  }
  // The panel pSelectType with the group gbSelectType of rbNone ("Default"), rbDistinct and
  // rbAll.
  QGroupBox* AddSelectModeGroup(const char* caption, TzqSelectMode& mode);
  // A panel with the margins given holding a group box (the caption may be empty) whose
  // controls run top to bottom, or in a row; AddToGroup appends one.
  QGroupBox* AddGroupPanel(const char* panelName, const char* boxName, const char* caption, bool row, QMargins margins);
  static void AddToGroup(QGroupBox* box, QWidget* control);
  // Widgets to model, and model to widgets; a form with other widgets than the bound ones
  // takes and shows those in TakeOthers and ShowOthers, which run after.
  void TakeStates();
  void ShowStates();
  virtual void TakeOthers() {}
  virtual void ShowOthers() {}

 private:
  QRadioButton* AddRadio(QWidget* parent, const char* name, const char* caption, std::function<bool()> chosen,
                         std::function<void()> choose);
  void Register(QAbstractButton* button, const char* name, std::function<void()> rule);
  // What reads one widget into the model and what shows the model in it.
  struct TBinding {
    std::function<void()> Take, Show;
  };
  std::map<std::string, QAbstractButton*> FButtons;
  std::map<std::string, QLineEdit*> FEdits;
  std::vector<TBinding> FBindings;
};

using TzqQueryPropsFormFactory =
    std::function<std::unique_ptr<TzqQueryPropsFormBase>(TzqUnionSubQuery&, TzqSQLContext&, QWidget* parent)>;

// The properties form of a dialect's query dialog: makes the form for a union member (an
// error while reading the member shows and ends it; a factory answers null for a member it
// has no form for), runs it and, when accepted, saves; false for other objects, no form, a
// cancel or an error.
class TzqQueryPropsDialog : public TzqQBPropertiesForm {
 public:
  explicit TzqQueryPropsDialog(TzqQueryPropsFormFactory make) : FMake(std::move(make)) {}
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;

 private:
  TzqQueryPropsFormFactory FMake;
};

void RegisterQueryPropsForm(const std::string& providerClassName, TzqQueryPropsFormFactory factory);
