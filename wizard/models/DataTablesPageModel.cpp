/*
 * Decides Next in a fixed order: the window's edits are stored, the tables checked, the outcome
 * shown, then a refusal or question, and last the step-changed work.
 */
#include "DataTablesPageModel.h"

TDataTablesPageModel::TDataTablesPageModel() : TMigrationPageModel(kDataTablesPage, "Tables to Copy Data") {}

bool TDataTablesPageModel::ProcessPage() {
  if (Leaving) Leaving();
  const TDataTablesCheck check = FTables.Validate(ServerName ? ServerName() : std::string());
  if (ShowCheck) ShowCheck(check);
  bool result = true;
  if (!check.Ok) {
    if (Warn) Warn(check.Warning);
    result = false;
  } else if (!check.Question.empty()) {
    // With no Confirm handler set, a question counts as No.
    result = Confirm && Confirm(check.Question);
  }
  // Does not look at result, so it runs on a refusal as well.
  if (Wizard() && Wizard()->IsStepChanged() && StepChangedWork) StepChangedWork();
  return result;
}
