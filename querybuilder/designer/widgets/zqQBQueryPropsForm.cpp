/*
 * Binds named buttons and edits to the control states of a dialect's model and runs the resulting
 * dialog for one union member. Data goes from widgets to states on a click or OK, and back to the
 * widgets after the rule. The member is written only by Save, after the dialog was accepted.
 */
#include "zqQBQueryPropsForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "DialogService.h"
#include "zqQBDialogHelpers.h"
#include "zqQBQuery.h"

QAbstractButton* TzqQueryPropsFormBase::AddButton(QWidget* parent, const char* name, const char* caption,
                                                  TzqControlState& state, bool radio, std::function<void()> rule) {
  QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new QRadioButton(caption, parent))
                             : static_cast<QAbstractButton*>(new QCheckBox(caption, parent));
  b->setObjectName(name);
  FButtons[name] = b;
  // Buttons and edits share this map, so a name must be unique across both. The state is held by
  // pointer and must outlive its use by the form.
  FStates[name] = &state;
  // clicked comes from a click and not from setChecked, so ShowStates cannot start a rule again.
  // All widgets are taken first, so the rule also sees text typed since the last click.
  connect(b, &QAbstractButton::clicked, this, [this, rule = std::move(rule)] {
    TakeStates();
    if (rule) rule();
    ShowStates();
  });
  return b;
}

QLineEdit* TzqQueryPropsFormBase::AddEdit(QWidget* parent, const char* name, TzqControlState& state) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  FEdits[name] = e;
  FStates[name] = &state;
  return e;
}

void TzqQueryPropsFormBase::TakeStates() {
  for (auto& [name, b] : FButtons) FStates.at(name)->Checked = b->isChecked();
  for (auto& [name, e] : FEdits) FStates.at(name)->Text = e->text().toStdString();
  TakeOthers();
}

void TzqQueryPropsFormBase::ShowStates() {
  for (auto& [name, b] : FButtons) {
    const QSignalBlocker quiet(b);
    b->setChecked(FStates.at(name)->Checked);
    b->setEnabled(FStates.at(name)->Enabled);
  }
  for (auto& [name, e] : FEdits) {
    e->setText(QString::fromStdString(FStates.at(name)->Text));
    e->setEnabled(FStates.at(name)->Enabled);
  }
  ShowOthers();
}

void TzqQueryPropsFormBase::accept() {
  TakeStates();
  // When Validate throws, QDialog::accept is skipped and the dialog stays open.
  if (RunShowingErrors([this] { Validate(); })) QDialog::accept();
}

bool TzqQueryPropsDialog::Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) {
  auto* member = dynamic_cast<TzqUnionSubQuery*>(&object);
  if (!member) return false;
  std::unique_ptr<TzqQueryPropsFormBase> form;
  // The factory reads the member, so an error there is shown and ends the call before any dialog
  // opens.
  if (!RunShowingErrors([&] { form = FMake(*member, context, DialogParentOf(member->QueryBuilder())); })) return false;
  if (DialogService().Exec(*form) != QDialog::Accepted) return false;
  return RunShowingErrors([&] { form->Save(); });
}

void RegisterQueryPropsForm(const std::string& providerClassName, TzqQueryPropsFormFactory factory) {
  RegisterPropertiesForm(
      providerClassName,
      [factory = std::move(factory)](TzqBaseSyntaxProvider&,
                                     TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        // Copies the factory, since the registered function is called again for later dialogs.
        if (dynamic_cast<TzqUnionSubQuery*>(&object)) return std::make_unique<TzqQueryPropsDialog>(factory);
        return nullptr;
      });
}
