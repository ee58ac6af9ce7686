#pragma once
// The state and rules of the migration wizard's own pages, free of widgets: the connection
// type, the objects to extract, the migration type, the transfer type and the data copy
// options. Each page model holds what the user chose, says which controls the choices
// enable (and what a disabled box no longer holds), what Next checks, and the texts the
// page shows; TfmWizard binds its widgets to them, and the project mapping and the page
// work read them. UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "BaseWizardModel.h"
#include "WizardLogic.h"

class TStringList;

// Page names of the migration wizard.
inline constexpr const char* kConnectionTypePage = "tsConnectionType";
inline constexpr const char* kSourceDatabasePage = "tsSourceDatabase";
inline constexpr const char* kExtractPage = "tsSourceObjectsToExtract";
inline constexpr const char* kMigrationTypePage = "tsMigrationType";
inline constexpr const char* kObjectsToTransferPage = "tsSourceDBObjectsToTransfer";
inline constexpr const char* kTransferTypePage = "tsTransferType";
inline constexpr const char* kAdvancedOptionsPage = "tsAdvancedOptions";
inline constexpr const char* kTargetStructurePage = "tsTargetDBStructure";
inline constexpr const char* kDatabaseScriptPage = "tsDatabaseScript";
inline constexpr const char* kDataTablesPage = "tsDataTables";
inline constexpr const char* kScriptsPage = "tsScripts";
inline constexpr const char* kDataOptionsPage = "tsDataOptions";

// A page whose work needs windows (connecting with a progress window, message boxes): the
// window hands it in; the checks and rules stay in the model.
class TMigrationPageModel : public TWizardPageModel {
 public:
  using TWizardPageModel::TWizardPageModel;
  std::function<bool()> Work;
  // The window's part of showing the page.
  std::function<void()> Shown;
  bool ProcessPage() override { return Work ? Work() : true; }
  void Activated() override {
    if (Shown) Shown();
  }
};

enum class TSourceConnectionType { ODBC, OLEDB, Access };

class TConnectionTypePageModel : public TMigrationPageModel {
 public:
  TConnectionTypePageModel();
  TSourceConnectionType Type = TSourceConnectionType::ODBC;
  // The comment line of the source database page for the chosen type.
  std::string SourcePageComment() const;
};

// Which controls of the extract page the choices enable.
struct TExtractPageEnables {
  bool OnlySchema = false, Schema = false, TablesLike = false, Mask = false, SkipBoxes = false;
};

class TExtractPageModel : public TMigrationPageModel {
 public:
  TExtractPageModel();
  bool ExtractAll = true;
  bool OnlySchema = false;
  // The schema list as shown: "(Select the schema)" first when the source has schemas.
  std::vector<std::string> Schemas;
  int SchemaIndex = -1;
  bool TablesLike = false;
  std::string Mask = "*";
  bool SkipIndices = false, SkipKeys = false, SkipForeignKeys = false;

  TExtractPageEnables Enables() const;
  // With specific objects and the schema filter ticked a real schema must be chosen.
  bool CanGoNext() const override;
  // The schemas of a connected source; without any the schema filter is unticked.
  void SetSourceSchemas(const TStringList& used);
  std::string ChosenSchema() const;
  TExtractFilter Filter() const;
  // Which stages the catalogue refresh reads.
  bool ReadsIndices() const { return ExtractAll || !SkipIndices; }
  bool ReadsKeys() const { return ExtractAll || !SkipKeys; }
  bool ReadsForeignKeys() const { return ExtractAll || !SkipForeignKeys; }
  // The filters' description when no table passes them ("from the schema 'x' like as 'a*'";
  // empty without filters).
  std::string NoTablesText() const;
};

class TMigrationTypePageModel : public TMigrationPageModel {
 public:
  TMigrationTypePageModel();
  bool DataOnly = false;
  // The pages a data-only run skips.
  static const std::vector<std::string>& StructurePages();
  // The caption and comment of the transfer type page for the mode; target is the
  // destination's product name ("MySQL").
  std::string TransferPageCaption(const std::string& target) const;
  std::string TransferPageComment(const std::string& target) const;
};

struct TTransferTypePageEnables {
  bool DestinationPanel = false, ScriptGroup = false, AddCreateDatabase = false, DatabaseName = false;
  // The choice of online transfer or script file is shown outside data-only runs.
  bool TransferChoice = false;
};

class TTransferTypePageModel : public TMigrationPageModel {
 public:
  TTransferTypePageModel();
  bool Direct = true;
  std::string FileName;
  bool AddCreateDatabase = false, AddUseDatabase = false;
  std::string DatabaseName = "new_db";
  // The target server version the script is written for, and the script file's character
  // set: the list's entries (the target's display names) and the chosen one.
  std::string ServerVersion = "5.1";
  std::vector<std::string> FileCharsets;
  std::string FileCharset;
  // Set from the migration type page.
  bool DataOnly = false;
  // Whether the destination connection frame's settings pass its check (direct mode).
  std::function<bool()> DestinationSettingsOk;

  TTransferTypePageEnables Enables() const;
  // A data-only run always transfers online; CREATE DATABASE is unticked where it is not
  // offered (online, or a data-only run).
  void Normalize();
  bool IsScriptMode() const { return !DataOnly && !Direct; }
  // Direct: the destination's check; script: a file name and, with CREATE DATABASE, a name.
  bool CanGoNext() const override;
  // The script file named after a file source (or "new_database") in the folder.
  void SetScriptDefaults(const std::string& sourceFileName, const std::string& folder);
  std::string TargetDatabaseName() const;
};

struct TDataOptionsPageEnables {
  bool ExtractPictures = false;
  bool CommitBlock = false, CommitBlockCount = false;
  bool RollbackOnError = false;
  bool InsertCommentsVisible = false;
  bool EnableSQLLog = false, SQLLogControls = false;
  bool UseTransactions = false, IsolationLevel = false;
  bool RaiseErrorOnInvalidCharacters = false;
};

// The data copy options. Each rule unticks what it disables at the moment the page's own
// code applies it (a choice, the source connected, the page shown), never while a project
// is loaded into the pages, so that a loaded option waits for the source that allows it.
class TDataOptionsPageModel : public TMigrationPageModel {
 public:
  TDataOptionsPageModel();
  // The largest block size and commit count the page takes.
  static constexpr int kMaxCount = 1000000;
  bool UseForwardOnlyCursors = false, TrimChars = false, ExtractPictures = false;
  int RecordsInBlock = 100;
  bool CommitBlock = false;
  int CommitBlockCount = 1;
  bool RollbackOnError = false, InsertComments = false;
  bool EnableSQLLog = false, LogAllStatements = false;
  std::string SQLLogFile;
  bool UseTransactions = false;
  // The isolation levels the source offers (texts) and the chosen one.
  std::vector<std::string> IsolationLevels;
  int IsolationIndex = -1;
  // The character sets offered (the ones the program converts), "Unknown" first; 0 is
  // "Unknown": the source's text is taken as it is.
  std::vector<std::string> Encodings;
  int EncodingIndex = 0;
  bool RaiseErrorOnInvalidCharacters = false;
  // The target's foreign key checks are off while the rows are copied (where the target
  // offers it).
  bool DisableForeignKeyChecks = false;

  TDataOptionsPageEnables Enables() const;
  // The source is connected: its isolation levels (the first chosen; transactions are
  // offered only when there is one).
  void SourceConnected(std::vector<std::string> levels);
  // The page is shown: pictures are extracted from Access sources only.
  void PageShown(bool sourceIsAccess);
  // The transfer type is known (Next on the data tables page): a script file has no SQL log,
  // no rollback, and comments for each block of records.
  void SetScriptMode(bool script);
  // "Rollback on error" ticked: the run commits nothing before its end.
  void RollbackChanged();
  // Without a known character set there are no invalid characters to raise errors on.
  void EncodingChanged();

 private:
  bool FScriptMode = false;
  bool FSourceIsAccess = true;       // until the page is shown
  bool FTransactionsOffered = true;  // until a source is connected
};
