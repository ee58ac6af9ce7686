/*
 * Binds the widgets of a dialog to a model through pairs of closures: one reads a widget into the
 * model, the other shows the model in the widget. A click on a registered button reads the bound
 * widgets, runs that button's rule and shows the model again, so a rule may change other controls'
 * states and see them on screen. OK reads the widgets once more and validates before the dialog
 * closes, and only then does the properties form save. The closures hold references to the model's
 * fields, so the model must live as long as the form uses its controls.
 */
#include "zqQBQueryPropsForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBQuery.h"

QRadioButton* TzqQueryPropsFormBase::Radio(const std::string& name) const {
  // Null when the name belongs to a check box; a name that was not registered throws from Button.
  return qobject_cast<QRadioButton*>(Button(name));
}

QGroupBox* TzqQueryPropsFormBase::AddSelectModeGroup(const char* caption, TzqSelectMode& mode) {
  using M = TzqSelectMode;
  return AddChoiceGroup(
      "pSelectType", "gbSelectType", caption, mode,
      {{"rbNone", "Default", M::Default}, {"rbDistinct", "DISTINCT", M::Distinct}, {"rbAll", "ALL", M::All}});
}

void TzqQueryPropsFormBase::Register(QAbstractButton* button, const char* name, std::function<void()> rule) {
  button->setObjectName(name);
  FButtons[name] = button;
  // The clicked signal comes from the user's action and not from setChecked, so showing the states
  // does not start this chain again.
  connect(button, &QAbstractButton::clicked, this, [this, rule = std::move(rule)] {
    TakeStates();
    if (rule) rule();
    ShowStates();
  });
}

QAbstractButton* TzqQueryPropsFormBase::AddButton(QWidget* parent, const char* name, const char* caption,
                                                  TzqControlState& state, bool radio, std::function<void()> rule) {
  QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(caption, parent))
                             : static_cast<QAbstractButton*>(new QCheckBox(caption, parent));
  Register(b, name, std::move(rule));
  // A radio button that loses its check to another in the group sends no click of its own; its
  // cleared state reaches the model because a click takes the bindings of every control.
  FBindings.push_back({[b, &state] { state.Checked = b->isChecked(); },
                       [b, &state] {
                         // Keeps signals such as toggled silent, since filling in the model's
                         // value is not an edit.
                         const QSignalBlocker quiet(b);
                         b->setChecked(state.Checked);
                         b->setEnabled(state.Enabled);
                       }});
  return b;
}

QLineEdit* TzqQueryPropsFormBase::AddEdit(QWidget* parent, const char* name, TzqControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  // An edit has no rule and starts no round itself: its text waits in the widget until a
  // registered button is clicked or OK is pressed.
  FBindings.push_back({[e, &state] { state.Text = e->text().toStdString(); },
                       [e, &state] {
                         e->setText(QString::fromStdString(state.Text));
                         e->setEnabled(state.Enabled);
                       }});
  return e;
}

QCheckBox* TzqQueryPropsFormBase::AddCheck(QWidget* parent, const char* name, const char* caption, bool& field,
                                           TEnabled enabled) {
  auto* b = new QCheckBox(caption, parent);
  Register(b, name, nullptr);
  // The enabled rule is asked at each show, after the widgets have been taken, so it sees the
  // values of the same click. An empty rule counts as enabled.
  FBindings.push_back({[b, &field] { field = b->isChecked(); },
                       [b, &field, enabled = std::move(enabled)] {
                         const QSignalBlocker quiet(b);
                         b->setChecked(field);
                         b->setEnabled(!enabled || enabled());
                       }});
  return b;
}

QLineEdit* TzqQueryPropsFormBase::AddEdit(QWidget* parent, const char* name, std::string& field, TEnabled enabled) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FBindings.push_back({[e, &field] { field = e->text().toStdString(); },
                       [e, &field, enabled = std::move(enabled)] {
                         e->setText(QString::fromStdString(field));
                         e->setEnabled(!enabled || enabled());
                       }});
  return e;
}

QRadioButton* TzqQueryPropsFormBase::AddRadio(QWidget* parent, const char* name, const char* caption,
                                              std::function<bool()> chosen, std::function<void()> choose) {
  auto* b = new QRadioButton(caption, parent);
  Register(b, name, nullptr);
  // Only the checked button of the group writes the choice; showing checks the chosen one,
  // which clears the others.
  FBindings.push_back({[b, choose = std::move(choose)] {
                         if (b->isChecked()) choose();
                       },
                       [b, chosen = std::move(chosen)] {
                         const QSignalBlocker quiet(b);
                         // If the field holds a value that no button of the group stands for,
                         // nothing is checked here and the group keeps what it showed.
                         if (chosen()) b->setChecked(true);
                       }});
  return b;
}

QGroupBox* TzqQueryPropsFormBase::AddGroupPanel(const char* panelName, const char* boxName, const char* caption,
                                                bool row, QMargins margins) {
  auto* panel = new QWidget(this);
  panel->setObjectName(panelName);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(margins);
  auto* box = new QGroupBox(caption, panel);
  box->setObjectName(boxName);
  if (row)
    new QHBoxLayout(box);
  else
    new QVBoxLayout(box);
  layout->addWidget(box);
  return box;
}

void TzqQueryPropsFormBase::AddToGroup(QGroupBox* box, QWidget* control) {
  // The cast holds for boxes made by AddGroupPanel, whose layout is a QHBoxLayout or a
  // QVBoxLayout; a box with another kind of layout must not be passed.
  static_cast<QBoxLayout*>(box->layout())->addWidget(control);
}

void TzqQueryPropsFormBase::TakeStates() {
  for (TBinding& b : FBindings) b.Take();
  TakeOthers();
}

void TzqQueryPropsFormBase::ShowStates() {
  for (TBinding& b : FBindings) b.Show();
  ShowOthers();
}

void TzqQueryPropsFormBase::accept() {
  // The model already has the new values when Validate raises, so a refused OK leaves them there
  // and the user goes on from them.
  TakeStates();
  if (RunShowingErrors([this] { Validate(); })) QDialog::accept();
}

bool TzqQueryPropsDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsFormBase> form;
  if (!RunShowingErrors([&] { form = FMake(*member, context, DialogParentOf(member->QueryBuilder())); })) return false;
  if (!form) return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  // The dialog has closed by now: an error in Save is shown, and the caller gets false just as for
  // a cancel.
  return RunShowingErrors([&] { form->Save(); });
}

void RegisterQueryPropsForm(const std::string& providerClassName, TzqQueryPropsFormFactory factory) {
  RegisterPropertiesForm(
      providerClassName,
      [factory = std::move(factory)](TzqBaseSyntaxProvider&,
                                     TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        // The factory is copied, not moved, because this registration can be asked for a form
        // again.
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsDialog>(factory);
        return nullptr;
      });
}
