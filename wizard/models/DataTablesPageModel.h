#pragma once
// The wizard page "Tables to Copy Data" as a page of the migration wizard: it owns the
// page's rows and rules (TDataTablesModel) and decides Next: the check of the ticked
// tables, a blocking warning that keeps the user on the page, the question about fields
// without a source field, and the work the window does once the page is left. The window
// hands in what needs it (showing the checked rows, message boxes, the source script
// editors). UI thread only.
#include <functional>
#include <string>

#include "DataTablesModel.h"
#include "MigrationPageModels.h"

class TDataTablesPageModel : public TMigrationPageModel {
 public:
  TDataTablesPageModel();

  TDataTablesModel& Tables() { return FTables; }
  const TDataTablesModel& Tables() const { return FTables; }

  // The target's product name the question names ("MySQL").
  std::function<std::string()> ServerName;
  // Before the check: the edits still shown go into the rows, and the pages the run reads
  // next learn the transfer type.
  std::function<void()> Leaving;
  // After the check: the rows show their warnings, the row the check names is focused.
  std::function<void(const TDataTablesCheck&)> ShowCheck;
  std::function<void(const std::string&)> Warn;
  std::function<bool(const std::string&)> Confirm;
  // When this or an earlier step changed: the work that depends on the tables (the source
  // script editors).
  std::function<void()> StepChangedWork;

  // Next: a blocking warning refuses, the question decides; otherwise the user goes on.
  bool ProcessPage() override;

 private:
  TDataTablesModel FTables;
};
