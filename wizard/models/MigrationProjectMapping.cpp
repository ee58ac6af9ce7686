/*
 * Copies the wizard's page models into a project record and back, and moves the SQL log and script
 * folder settings between the pages and the options file. Saving goes through SaveSource and
 * SaveDataOptions, which turn list positions into names or enum values; loading looks these up
 * again in the lists the page holds at that time. A load therefore needs the character sets, and
 * preferably the source's isolation levels, in place beforehand. It also sets each choice before
 * the rule that depends on it, so the order of its assignments matters.
 */
#include "MigrationProjectMapping.h"

#include <algorithm>

#include "CoreMeta.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "ProfileClasses.h"
#include "StringList.h"
#include "TextUtils.h"
#include "WizardLogic.h"

namespace {

// Returns null for a position outside the list, including the -1 of "nothing chosen". The pointer
// goes into the vector and is valid only until the vector changes.
const std::string* ItemAt(const std::vector<std::string>& items, int index) {
  return index >= 0 && index < static_cast<int>(items.size()) ? &items[index] : nullptr;
}

// Reads DataOnly from the migration type page and not from the transfer page's own copy, so the
// answer does not depend on that copy being up to date.
bool IsScriptMode(const TMigrationPageModels& pages) {
  return !pages.MigrationType.DataOnly && !pages.TransferType.Direct;
}

// Writes the fields that the chosen type uses and leaves the others in the record as they were: an
// OLE DB save does not touch SpecAuth, an Access save does not touch the timeouts.
void SaveSource(const TMigrationPageModels& pages, const TSourceConnectionValues& values,
                TSourceConnectionInfo& source) {
  source.DBName = values.DBName;
  switch (pages.ConnectionType.Type) {
    case TSourceConnectionType::OLEDB:
      source.SetConnectionKind(TSourceConnectionKind::sckOLEDB);
      source.ConnectTimeout = values.ConnectTimeout;
      source.CommandTimeout = values.CommandTimeout;
      break;
    case TSourceConnectionType::ODBC:
      // One page type covers two stored kinds; the file DSN flag picks between them, and
      // LoadSource derives the flag from the kind again.
      source.SetConnectionKind(values.UseFileDSN ? TSourceConnectionKind::sckODBCFileDSN
                                                 : TSourceConnectionKind::sckODBC);
      source.ConnectTimeout = values.ConnectTimeout;
      source.SpecAuth = values.SpecAuth;
      break;
    case TSourceConnectionType::Access:
      source.SetConnectionKind(TSourceConnectionKind::sckMSAccess);
      source.SpecAuth = values.SpecAuth;
      break;
  }
  // The type is tested as well because the switch writes SpecAuth only for ODBC and Access. For
  // OLE DB it would be whatever the record held before.
  if (pages.ConnectionType.Type != TSourceConnectionType::OLEDB && source.SpecAuth) {
    source.AccessUser = values.Login;
    source.AccessPwd = values.Password;
  }

  const TExtractPageModel& extract = pages.Extract;
  source.CustomExtract = !extract.ExtractAll;
  source.UseSchemaMask = extract.OnlySchema;
  source.SchemaMask = extract.ChosenSchema();
  source.UseTableMask = extract.TablesLike;
  source.TableMask = extract.Mask;
  source.SkipIndices = extract.SkipIndices;
  source.SkipKeys = extract.SkipKeys;
  source.SkipForeingKeys = extract.SkipForeignKeys;
}

void SaveDataOptions(const TDataOptionsPageModel& page, TImportDataOptions& options) {
  options.SourceDBUseTransaction = page.UseTransactions;
  // Positions 0 and -1 both store tilDefault without looking at the text. With "Default", "Read
  // Committed", "Serializable", position 2 stores tilSerializable.
  const std::string* level = page.IsolationIndex > 0 ? ItemAt(page.IsolationLevels, page.IsolationIndex) : nullptr;
  options.SourceDBIsolationLevel = level ? TextToIsolationLevel(*level) : TTransactionIsolationLevel::tilDefault;
  // "Unknown" at position 0 is stored as an empty name, which LoadDataOptions turns back into
  // position 0.
  const std::string* charset = page.EncodingIndex > 0 ? ItemAt(page.Encodings, page.EncodingIndex) : nullptr;
  options.SourceDBCharset = charset ? *charset : std::string();
  options.RaiseErrorOnInvalidChars = page.RaiseErrorOnInvalidCharacters;
  options.RecordsInBlock = page.RecordsInBlock;
  options.CommitBlock = page.CommitBlock;
  options.CommitBlockCount = page.CommitBlockCount;
  options.RollbackOnError = page.RollbackOnError;
  options.SourceDBForwardCursor = page.UseForwardOnlyCursors;
  options.TrimTrailingSpaces = page.TrimChars;
  options.ExtractPicturesFromOleObjects = page.ExtractPictures;
  options.UseSQLLogFile = page.EnableSQLLog;
  // The page asks for all statements and the record for failed ones only, so the flag is inverted
  // here and again on loading.
  options.SQLLogFailedOnly = !page.LogAllStatements;
  options.SQLLogFileName = page.SQLLogFile;
  options.CommentBlocks = page.InsertComments;
}

// The struct is const but its members are references, so the page models are written through it.
// Values that a kind does not use keep the defaults of TSourceConnectionValues.
TSourceConnectionValues LoadSource(const TMigrationPageModels& pages, const TSourceConnectionInfo& source) {
  TSourceConnectionValues values;
  values.DBName = source.DBName;
  switch (source.GetConnectionKind()) {
    case TSourceConnectionKind::sckOLEDB:
      pages.ConnectionType.Type = TSourceConnectionType::OLEDB;
      values.ConnectTimeout = source.ConnectTimeout;
      values.CommandTimeout = source.CommandTimeout;
      break;
    case TSourceConnectionKind::sckMSAccess:
      pages.ConnectionType.Type = TSourceConnectionType::Access;
      // A project that names a user ticks the frame's own login.
      values.SpecAuth = source.SpecAuth || !source.AccessUser.empty();
      break;
    case TSourceConnectionKind::sckODBC:
    case TSourceConnectionKind::sckODBCFileDSN:
      pages.ConnectionType.Type = TSourceConnectionType::ODBC;
      values.UseFileDSN = source.GetConnectionKind() == TSourceConnectionKind::sckODBCFileDSN;
      values.ConnectTimeout = source.ConnectTimeout;
      values.SpecAuth = source.SpecAuth;
      break;
  }
  // A stored user or password is handed on only when the login is ticked; otherwise both stay
  // empty, as for an ODBC project with a user but SpecAuth off.
  if (values.SpecAuth) {
    values.Login = source.AccessUser;
    values.Password = source.AccessPwd;
  }

  TExtractPageModel& extract = pages.Extract;
  extract.ExtractAll = !source.CustomExtract;
  extract.OnlySchema = source.UseSchemaMask;
  extract.TablesLike = source.UseTableMask;
  extract.Mask = source.TableMask;
  extract.SkipIndices = source.SkipIndices;
  extract.SkipKeys = source.SkipKeys;
  extract.SkipForeignKeys = source.SkipForeingKeys;
  return values;
}

// Gives the position of the first match, or -1 when there is none.
int IndexOfText(const std::vector<std::string>& items, const std::string& text, bool ignoreCase) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const std::string& item) {
    return ignoreCase ? SameText(item, text) : item == text;
  });
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

void LoadDataOptions(TDataOptionsPageModel& page, const TImportDataOptions& options) {
  page.UseTransactions = options.SourceDBUseTransaction;
  // A level the connected source does not list is offered as the project has it.
  const std::string level = IsolationLevelToText(options.SourceDBIsolationLevel);
  // The text is compared exactly and searched for again after a possible append. With three levels
  // listed, an unlisted "Repeatable Read" is added and chosen at position 3.
  if (IndexOfText(page.IsolationLevels, level, false) < 0) page.IsolationLevels.push_back(level);
  page.IsolationIndex = IndexOfText(page.IsolationLevels, level, false);
  // The name is matched in any letter case, so "UTF-8" finds "utf-8". A name not in the list gives
  // -1, which max raises to 0, "Unknown".
  page.EncodingIndex =
      options.SourceDBCharset.empty() ? 0 : std::max(0, IndexOfText(page.Encodings, options.SourceDBCharset, true));
  // Must run after the position is set and before the next line, whose Enables() has to answer for
  // the loaded character set and not for the previous one.
  page.EncodingChanged();
  page.RaiseErrorOnInvalidCharacters = page.Enables().RaiseErrorOnInvalidCharacters && options.RaiseErrorOnInvalidChars;
  // Keeps the number in the range the page takes: 0 becomes 1 and 5000000 becomes 1000000.
  page.RecordsInBlock = std::clamp(options.RecordsInBlock, 1, TDataOptionsPageModel::kMaxCount);
  page.RollbackOnError = options.RollbackOnError;
  // Runs between the two assignments: with rollback loaded, block commits are no longer enabled,
  // so the next line leaves CommitBlock off even if the project has it on.
  page.RollbackChanged();
  page.CommitBlock = page.Enables().CommitBlock && options.CommitBlock;
  page.CommitBlockCount = std::clamp(options.CommitBlockCount, 1, TDataOptionsPageModel::kMaxCount);
  page.UseForwardOnlyCursors = options.SourceDBForwardCursor;
  page.TrimChars = options.TrimTrailingSpaces;
  page.ExtractPictures = options.ExtractPicturesFromOleObjects;
  page.EnableSQLLog = options.UseSQLLogFile;
  page.SQLLogFile = options.SQLLogFileName;
  page.LogAllStatements = !options.SQLLogFailedOnly;
}

}  // namespace

void SavePagesToProject(const TMigrationPageModels& pages, const TSourceConnectionValues& source,
                        const std::function<TStringList()>& databaseScript, TProjectInfo& project) {
  SaveSource(pages, source, project.SourceDatabase());

  const TTransferTypePageModel& transfer = pages.TransferType;
  TDestSQLScriptInfo& script = project.DestSQLScript();
  script.FileName = transfer.FileName;
  script.AddCreateDatabase = transfer.AddCreateDatabase;
  script.AddUseDatabase = transfer.AddUseDatabase;
  script.DatabaseName = transfer.DatabaseName;
  project.ScriptMode = IsScriptMode(pages);
  // The callback may be empty, and it is called only in script mode. In other cases the project's
  // database script stays as it was.
  if (project.ScriptMode && databaseScript) project.DatabaseScript().Assign(databaseScript());

  project.UserScripts().Assign(pages.Scripts.Scripts);
  SaveDataOptions(pages.DataOptions, project.DataOptions());
}

TSourceConnectionValues LoadPagesFromProject(const TMigrationPageModels& pages, const TProjectInfo& project) {
  TSourceConnectionValues values = LoadSource(pages, project.SourceDatabase());
  // A loaded project runs as a data-only migration into a live server.
  pages.MigrationType.DataOnly = true;
  // The transfer page holds its own copy of the mode, so both are set. Normalize comes last
  // because it applies the rules to these values, unticking CREATE DATABASE.
  pages.TransferType.DataOnly = true;
  pages.TransferType.Direct = true;
  pages.TransferType.Normalize();
  pages.Scripts.Scripts.Assign(project.UserScripts());
  LoadDataOptions(pages.DataOptions, project.DataOptions());
  return values;
}

void LoadPageOptions(TDataOptionsPageModel& page, const TMigrateOptions& options, const std::string& userDataDir) {
  page.EnableSQLLog = options.EnableSQLLog;
  page.LogAllStatements = !options.SQLLogFailedOnly;
  page.SQLLogFile = options.SQLLogFileName.empty() ? DefaultFailedSQLLogFile(options.AutoLogDir, userDataDir)
                                                   : options.SQLLogFileName;
}

void SavePageOptions(const TMigrationPageModels& pages, TMigrateOptions& options, bool fromProject) {
  // "/tmp/out/new_db.sql" keeps "/tmp/out"; a direct or data-only run leaves the remembered folder
  // alone.
  if (IsScriptMode(pages)) options.ScriptDirectory = ExtractFileDir(pages.TransferType.FileName);
  const TDataOptionsPageModel& data = pages.DataOptions;
  // Enables() tells whether the log is offered, not whether it is ticked. An unticked box is thus
  // saved as off in an online run, while in script mode, where the rule unticked it, the user's
  // setting survives.
  if (data.Enables().EnableSQLLog && !fromProject) {
    options.EnableSQLLog = data.EnableSQLLog;
    options.SQLLogFailedOnly = !data.LogAllStatements;
    options.SQLLogFileName = data.SQLLogFile;
  }
}
