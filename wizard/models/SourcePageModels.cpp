/*
 * Holds the decisions around connecting the source and choosing its objects: whether a connected
 * database can stay, whether the provider needs confirming, and how a loaded project's schema and
 * isolation level reach the later pages. The source page reads the connection type through a
 * reference to the page before it, so that model must outlive it. AppliesProjectSchema is the
 * question to ask before ApplyProjectSchema, which sets the mark that turns the answer to false.
 * The objects page works from its own ticks and copies them into a convertor on request.
 */
#include "SourcePageModels.h"

#include <algorithm>

#include "CoreMetaConvertor.h"
#include "ProfileClasses.h"
#include "TextFunx.h"
#include "WizardLogic.h"

// ---- source database ----

TSourceDatabasePageModel::TSourceDatabasePageModel(const TConnectionTypePageModel& connectionType)
    : TMigrationPageModel(kSourceDatabasePage, "Source Database"), FConnectionType(connectionType) {}

// The null test must come first, as the rest reads the database. Names are compared exactly, so
// even an added trailing space means a new connection. A connected database with an empty table
// list is not kept either.
bool TSourceDatabasePageModel::KeepsSource(const TCoreDatabase* current) const {
  return current && current->GetConnected() && current->GetName() == ConnectionText() && current->Tables().Count() > 0;
}

// The type is checked as well as the text: a string naming that provider raises no question when
// ODBC is chosen.
bool TSourceDatabasePageModel::AsksToConfirmProvider() const {
  return Type() == TSourceConnectionType::OLEDB && IsOleDbForOdbc(ConnectionText());
}

std::string TSourceDatabasePageModel::ProviderWarningText() {
  return NamedText(
      "sNotAdvisableOleDBProvider",
      "You choose OLE DB Provider for ODBC Drivers to connect to your ODBC database. Some database objects such as "
      "indices and foreign keys will not be refreshed in this case. We recommend you to use ODBC driver to "
      "connect to the database directly. To specify this connection type you can return on the Step 1 and choose "
      "the 'Use ODBC Driver' option.\r\n\r\nDo you want to leave the selected connection type and continue?");
}

bool TSourceDatabasePageModel::AppliesProjectSchema(const TProjectInfo* project, bool projectApplied) {
  return project && projectApplied && !project->SourceDatabase().SchemaSettingsApplied &&
         !project->SourceDatabase().SchemaMask.empty();
}

namespace {

// The position of the text in the list, else 0.
int PositionOrFirst(const std::vector<std::string>& items, const std::string& text) {
  // Only an exact match counts, and the first of equal entries wins: "sales" in {"public",
  // "sales"} gives 1, "hr" gives 0. An empty list gives 0 as well, which is why the isolation
  // levels are tested for emptiness before the call.
  const auto found = std::find(items.begin(), items.end(), text);
  return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

}  // namespace

void TSourceDatabasePageModel::ApplyProjectSchema(TProjectInfo& project, TExtractPageModel& extract,
                                                  TDataOptionsPageModel& options) {
  if (extract.Enables().Schema)
    extract.SchemaIndex = PositionOrFirst(extract.Schemas, project.SourceDatabase().SchemaMask);
  if (!options.IsolationLevels.empty())
    options.IsolationIndex =
        PositionOrFirst(options.IsolationLevels, IsolationLevelToText(project.DataOptions().SourceDBIsolationLevel));
  // The mark is set even when neither list was offered and no index changed, so
  // AppliesProjectSchema answers false from here on.
  project.SourceDatabase().SchemaSettingsApplied = true;
}

std::string TSourceDatabasePageModel::ConnectFailedText(const std::string& name) {
  return "Cannot connect to the source database " + name;
}

std::string TSourceDatabasePageModel::NoTablesText() {
  return NamedText("sDatabaseWithoutTables", "The database does not have tables.");
}

std::string TSourceDatabasePageModel::TestSucceededText() {
  return NamedText("sConnected", "Test connection succeeded!");
}

std::string TSourceDatabasePageModel::TestFailedText(const std::string& message) {
  return NamedTextFmt("sConnectionFailedFmt", "Connection Failed:\r\n%s", message);
}

// ---- objects to transfer ----

TObjectsToTransferPageModel::TObjectsToTransferPageModel()
    : TMigrationPageModel(kObjectsToTransferPage, "Source Objects to Transfer") {}

// Only ticked tables count; with none ticked the warning stands, whatever else is ticked.
std::string TObjectsToTransferPageModel::LeaveWarning() const {
  if (Selection.CheckedTableCount() > 0) return {};
  return NamedText("sPleaseSelectTables", "You should select source tables to import");
}

// The selection reports only the objects it holds now. Clearing first drops ticks for other ids
// that an earlier call may have left in the convertor.
void TObjectsToTransferPageModel::ApplyTo(TCoreDBConvertor& convertor) const {
  convertor.ClearSelection();
  Selection.ForEachObject([&convertor](bool checked, TCoreItemId id) { convertor.SetObjectSelected(checked, id); });
}
