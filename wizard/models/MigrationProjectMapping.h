#pragma once
// The migration wizard's pages as a project and back, and their settings kept in the
// options file, between the page models and the records, free of widgets. The source
// connection is the source database page's TSourceConnectionValues, which the window binds
// to the active frame; a load gives the values the window writes into the frame of the
// loaded type. The data tables page's list and the target's
// connection are mapped by the window. UI thread only.
#include <functional>
#include <string>

#include "MigrationPageModels.h"
#include "ScriptsPageModel.h"
#include "SourcePageModels.h"

class TMigrateOptions;
class TProjectInfo;
class TStringList;

// The page models a project maps to.
struct TMigrationPageModels {
  TConnectionTypePageModel& ConnectionType;
  TExtractPageModel& Extract;
  TMigrationTypePageModel& MigrationType;
  TTransferTypePageModel& TransferType;
  TScriptsPageModel& Scripts;
  TDataOptionsPageModel& DataOptions;
};

// The pages into the project: the source connection of the chosen type, the extract
// filters, the script file settings, the script mode with (in it) the database script,
// the user scripts and the data options. The table list is left as it is.
void SavePagesToProject(const TMigrationPageModels& pages, const TSourceConnectionValues& source,
                        const std::function<TStringList()>& databaseScript, TProjectInfo& project);

// The project into the pages, as a data-only migration into a live server; the result is
// what the frame of the project's connection type (ConnectionType.Type) shows. The data
// options' rules run as the user's choices would, so that what a choice disables is
// unticked.
TSourceConnectionValues LoadPagesFromProject(const TMigrationPageModels& pages, const TProjectInfo& project);

// The SQL log settings of the options file into the data options page; without a file
// name the log goes to the default file (DefaultFailedSQLLogFile beside the options' detailed
// logs).
void LoadPageOptions(TDataOptionsPageModel& page, const TMigrateOptions& options, const std::string& userDataDir);
// The script folder (in script mode) and, where the SQL log can be written, its settings
// into the options file. The settings of pages that a loaded project filled are that
// project's: they stay out of the options, so that a new migration starts from the user's own.
void SavePageOptions(const TMigrationPageModels& pages, TMigrateOptions& options, bool fromProject = false);
