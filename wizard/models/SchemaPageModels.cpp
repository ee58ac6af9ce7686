/*
 * Translates the choices of the script options page into convertor options, and answers what the
 * database script page shows and whether Next may leave it. The options go into an object the
 * caller owns, in a fixed order with the product's own settings in the middle. The script page's
 * answers follow from its public flags and the script mode passed in, and the Next check is the
 * one step here that changes a flag.
 */
#include "SchemaPageModels.h"

#include <algorithm>
#include <cstdint>

#include "CoreMetaConvertor.h"
#include "TextFunx.h"

// ---- database script options ----

TScriptOptionsPageModel::TScriptOptionsPageModel()
    : TMigrationPageModel(kAdvancedOptionsPage, "Database Script Options") {}

const std::vector<std::string>& TScriptOptionsPageModel::NameStandards() {
  static const std::vector<std::string> standards = {"As Is", "MySQL", "ANSI SQL92", "ANSI SQL99"};
  return standards;
}

const std::vector<std::string>& TScriptOptionsPageModel::NameCases() {
  static const std::vector<std::string> cases = {"As is", "Upper", "Lower"};
  return cases;
}

// The order matters: productOptions may set NameRules itself, so the ANSI choices are written
// after it and win. For standards 0 and 1 NameRules keeps what the product or the caller put
// there. An empty function is skipped.
void TScriptOptionsPageModel::ApplyTo(TCoreDBConvertorOptions& options,
                                      const std::function<void()>& productOptions) const {
  options.ConvertDefaults = ConvertDefaults;
  options.ConvertNames = NamesStandard != 0;
  options.UseTargetNameRules = NamesStandard == 1;
  if (productOptions) productOptions();
  if (NamesStandard == 2) options.NameRules = 0;
  if (NamesStandard == 3) options.NameRules = 1;
  // The list reads As is, Upper, Lower; the convertor counts as is, lower, upper.
  static const uint8_t kCases[] = {0, 2, 1};
  // Upper is list index 1 and becomes 2. The clamp keeps the lookup inside the table: -1 reads as
  // 0, as is, and 5 reads as 2, lower.
  options.NamesCase = kCases[std::clamp(NamesCase, 0, 2)];
}

// ---- the database script ----

TDatabaseScriptPageModel::TDatabaseScriptPageModel()
    : TMigrationPageModel(kDatabaseScriptPage, "Database SQL Script") {}

// The call itself uses up the refusal, so ask once per press of Next. Script mode returns first
// and leaves ScriptPending set for a later call outside it.
bool TDatabaseScriptPageModel::MayGoOn(bool scriptMode) {
  if (scriptMode || !ScriptPending) return true;
  ScriptPending = false;
  return false;
}

std::string TDatabaseScriptPageModel::ExecuteFirstText(const std::string& target) {
  return NamedTextFmt("sPleaseExecuteDatabaseScript",
                      "Please press the '%s' button to create the destination %s database.",
                      NamedText("sExecuteScript", "Execute Database Script"), target);
}

std::string TDatabaseScriptPageModel::PageComment(bool scriptMode, const std::string& target) {
  std::string comment =
      NamedText("sEditSQLScriptComment", "This step allows you to edit the destination database script.");
  if (!scriptMode)
    comment += " " + NamedTextFmt("sExecSQLScriptComment", "Press '%s' button to create the %s database.",
                                  NamedText("sExecuteScript", "Execute Database Script"), target);
  return comment;
}

// StopRequested counts only while Executing is set, so a leftover stop flag does not change the
// idle caption.
std::string TDatabaseScriptPageModel::ExecuteButtonCaption() const {
  if (!Executing) return NamedText("sExecuteScript", "Execute Database Script");
  return StopRequested ? NamedText("sStopping", "Stopping...") : NamedText("sStopExecution", "Stop Execution");
}
