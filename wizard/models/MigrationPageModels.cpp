#include "MigrationPageModels.h"

#include "EncodingFunx.h"
#include "Folders.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

// ---- connection type and source ----

TConnectionTypePageModel::TConnectionTypePageModel() : TMigrationPageModel(kConnectionTypePage, "Connection Type") {}

std::string TConnectionTypePageModel::SourcePageComment() const {
  switch (Type) {
    case TSourceConnectionType::OLEDB:
      return NamedText("sOleDBSourceHint",
                       "Select an OLE DB connection string from the list of already used or create a new one.");
    case TSourceConnectionType::Access:
      return NamedText("sAccessSourceHint",
                       "Select an MS Access database you want to migrate from. Also you can specify user name and "
                       "password for this database if it is necessary.");
    case TSourceConnectionType::ODBC:
    default:
      return NamedText("sODBCSourceHint",
                       "Select an existing ODBC data source from the list of available in your system or use ODBC "
                       "Administrator to add a new one.");
  }
}

// ---- objects to extract ----

TExtractPageModel::TExtractPageModel() : TMigrationPageModel(kExtractPage, "Source Objects to Extract") {}

TExtractPageEnables TExtractPageModel::Enables() const {
  TExtractPageEnables on;
  const bool specific = !ExtractAll;
  on.OnlySchema = specific && !Schemas.empty();
  on.TablesLike = specific;
  on.SkipBoxes = specific;
  on.Schema = on.OnlySchema && OnlySchema;
  on.Mask = on.TablesLike && TablesLike;
  return on;
}

bool TExtractPageModel::CanGoNext() const {
  return !(!ExtractAll && OnlySchema && SchemaIndex <= 0);
}

void TExtractPageModel::SetSourceSchemas(const TStringList& used) {
  Schemas.clear();
  SchemaIndex = -1;
  if (used.Count() == 0) {
    OnlySchema = false;
    return;
  }
  Schemas.push_back(NamedText("sSelectSchema", "(Select the schema)"));
  for (int i = 0; i < used.Count(); ++i) Schemas.push_back(used[i]);
  SchemaIndex = 0;
}

std::string TExtractPageModel::ChosenSchema() const {
  return SchemaIndex >= 0 && SchemaIndex < static_cast<int>(Schemas.size()) ? Schemas[SchemaIndex] : std::string();
}

TExtractFilter TExtractPageModel::Filter() const {
  TExtractFilter filter;
  filter.ExtractAll = ExtractAll;
  filter.OnlySchema = OnlySchema;
  filter.Schema = ChosenSchema();
  filter.TablesLike = TablesLike;
  filter.Mask = Mask;
  return filter;
}

std::string TExtractPageModel::NoTablesText() const {
  std::string text;
  if (OnlySchema) text = NamedTextFmt("sTablesFromSchemaFmt", "from the schema '%s'", ChosenSchema());
  if (TablesLike) text = AppendWithSeparator(text, NamedTextFmt("sTablesLikeAsFmt", "like as '%s'", Mask), " ");
  return text;
}

// ---- migration type ----

TMigrationTypePageModel::TMigrationTypePageModel() : TMigrationPageModel(kMigrationTypePage, "Migration Type") {}

const std::vector<std::string>& TMigrationTypePageModel::StructurePages() {
  static const std::vector<std::string> pages = {kObjectsToTransferPage, kAdvancedOptionsPage, kTargetStructurePage,
                                                 kDatabaseScriptPage};
  return pages;
}

std::string TMigrationTypePageModel::TransferPageCaption(const std::string& target) const {
  return DataOnly ? NamedTextFmt("sDestDBConnectionCapt", "Target %s database.", target)
                  : NamedText("sMigrationTypeCapt", "Transfer type.");
}

std::string TMigrationTypePageModel::TransferPageComment(const std::string& target) const {
  return DataOnly
             ? NamedTextFmt("sDestDBConnectionComment", "Specify target %s database connection information.", target)
             : NamedText("sMigrationTypeComment", "Select transfer type.");
}

// ---- transfer type ----

TTransferTypePageModel::TTransferTypePageModel() : TMigrationPageModel(kTransferTypePage, "Transfer Type") {}

TTransferTypePageEnables TTransferTypePageModel::Enables() const {
  TTransferTypePageEnables on;
  on.TransferChoice = !DataOnly;
  on.DestinationPanel = Direct;
  on.ScriptGroup = !Direct;
  // A data-only run writes no database, so it has no CREATE DATABASE to offer.
  on.AddCreateDatabase = on.ScriptGroup && !DataOnly;
  on.DatabaseName = on.ScriptGroup && (AddCreateDatabase || AddUseDatabase);
  return on;
}

void TTransferTypePageModel::Normalize() {
  if (DataOnly) Direct = true;
  if (!Enables().AddCreateDatabase) AddCreateDatabase = false;
}

bool TTransferTypePageModel::CanGoNext() const {
  if (!IsScriptMode()) return DestinationSettingsOk && DestinationSettingsOk();
  if (Trim(FileName).empty()) return false;
  return !AddCreateDatabase || !Trim(DatabaseName).empty();
}

void TTransferTypePageModel::SetScriptDefaults(const std::string& sourceFileName, const std::string& folder) {
  const std::string name = ScriptBaseName(sourceFileName);
  FileName = IncludeTrailingPathDelimiter(folder) + name + ".sql";
  DatabaseName = name;
}

std::string TTransferTypePageModel::TargetDatabaseName() const {
  return Trim(DatabaseName);
}

// ---- data copy options ----

TDataOptionsPageModel::TDataOptionsPageModel() : TMigrationPageModel(kDataOptionsPage, "Data Copy Options") {
  TStringList encodings;
  GetEncodingNames(encodings);
  Encodings = {NamedText("sUnknown", "Unknown")};
  for (int i = 0; i < encodings.Count(); ++i) Encodings.push_back(encodings[i]);
}

TDataOptionsPageEnables TDataOptionsPageModel::Enables() const {
  TDataOptionsPageEnables on;
  on.ExtractPictures = FSourceIsAccess;
  on.RollbackOnError = !FScriptMode;
  on.CommitBlock = !RollbackOnError;
  on.CommitBlockCount = on.CommitBlock && CommitBlock;
  on.InsertCommentsVisible = FScriptMode;
  on.EnableSQLLog = !FScriptMode;
  on.SQLLogControls = EnableSQLLog;
  on.UseTransactions = FTransactionsOffered;
  on.IsolationLevel = UseTransactions;
  on.RaiseErrorOnInvalidCharacters = EncodingIndex > 0;
  return on;
}

void TDataOptionsPageModel::SourceConnected(std::vector<std::string> levels) {
  IsolationLevels = std::move(levels);
  IsolationIndex = IsolationLevels.empty() ? -1 : 0;
  FTransactionsOffered = !IsolationLevels.empty();
  if (!FTransactionsOffered) UseTransactions = false;
}

void TDataOptionsPageModel::PageShown(bool sourceIsAccess) {
  FSourceIsAccess = sourceIsAccess;
  if (!sourceIsAccess) ExtractPictures = false;
}

void TDataOptionsPageModel::SetScriptMode(bool script) {
  FScriptMode = script;
  if (script) {
    EnableSQLLog = false;
    RollbackOnError = false;
  } else {
    InsertComments = false;
  }
}

void TDataOptionsPageModel::RollbackChanged() {
  if (RollbackOnError) CommitBlock = false;
}

void TDataOptionsPageModel::EncodingChanged() {
  if (EncodingIndex <= 0) RaiseErrorOnInvalidCharacters = false;
}
