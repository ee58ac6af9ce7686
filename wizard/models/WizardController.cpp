/*
 * Drives the migration wizard from choosing the source to running the import, behind an
 * IWizardView that does the drawing and the asking. The constructors hang methods on the pages'
 * hooks, and the pages, the model and FView are the state that all steps share. Most steps ask
 * IsStepChanged to see whether earlier results still hold and call MarkStepChanged when they
 * replace something. The data runs from the source catalogue through the convertor into the target
 * model, from there into a script or a live connection, and at last into an import engine.
 * TMyWizardController overrides the points where MySQL needs its own settings, liveness check,
 * script or rename.
 */
#include "WizardController.h"

#include <algorithm>

#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseImportEngine.h"
#include "BaseMetaDatabase.h"
#include "BaseOptions.h"
#include "BaseProject.h"
#include "BaseSqlParser.h"
#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "DataTablesPageModel.h"
#include "DateTime.h"
#include "DestinationSettings.h"
#include "DetailedLog.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "MigrationPageModels.h"
#include "MigrationProjectMapping.h"
#include "MyProfileClasses.h"
#include "MyProjectMapping.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLImportEngine.h"
#include "MyWizardTexts.h"
#include "ProfileClasses.h"
#include "SSHTunnels.h"
#include "SchemaPageModels.h"
#include "ScriptsPageModel.h"
#include "SourcePageModels.h"
#include "Stream.h"
#include "SystemFunx.h"
#include "TargetStructureModel.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardLogic.h"
#include "WizardModel.h"

// The hooks capture this, so the controller must live as long as the pages may call them. Virtual
// methods are reached only when a hook fires, after construction, so the derived versions run.
TWizardController::TWizardController(TWizardModel& model, TWizardControllerPages pages, IWizardView& view)
    : FModel(model), FPages(pages), FView(view) {
  FPages.ConnectionType.Work = [this] { return ProcessConnectionType(); };
  FPages.SourceDatabase.Work = [this] { return ProcessSourceDatabase([this] { return FView.MakeSource(); }); };
  FPages.Extract.Work = [this] { return ProcessExtract(); };
  FPages.MigrationType.Work = [this] { return ProcessMigrationType(); };
  FPages.ObjectsToTransfer.Work = [this] { return ProcessObjectsToTransfer(); };
  FPages.TransferType.Work = [this] { return ProcessTransferType(); };
  FPages.ScriptOptions.Work = [this] { return ProcessAdvancedOptions(); };
  FPages.TargetStructure.GenerateScript = [this] { GenerateDatabaseScript(); };
  // A plain default without product-specific values; a derived constructor may replace it.
  FPages.TargetStructure.DestPropertyValue = [](const TMetaItem* item, int kind, int) {
    return TTargetStructurePageModel::BaseDestPropertyValue(item, kind);
  };
  FPages.DatabaseScript.Work = [this] { return ProcessDatabaseScript(); };
  FPages.DatabaseScript.Shown = [this] { DatabaseScriptShown(); };
  FPages.DataOptions.Shown = [this] { DataOptionsShown(); };
  TDataTablesPageModel& tables = FPages.DataTables;
  tables.ServerName = [this] { return FModel.Engine().GetServerName(); };
  tables.Leaving = [this] { DataTablesLeaving(); };
  tables.ShowCheck = [this](const TDataTablesCheck& check) { FView.ShowDataTablesCheck(check); };
  tables.Warn = [this](const std::string& text) { FView.ShowWarning(text); };
  tables.Confirm = [this](const std::string& text) { return FView.ConfirmWarning(text); };
}

// Moving data only always means a live connection, even when the transfer page is not set to
// Direct: DataOnly true with Direct false still gives false.
bool TWizardController::IsScriptMode() const {
  return !FPages.MigrationType.DataOnly && !FPages.TransferType.Direct;
}

// True during either kind of long run, that of the database script or that of the import.
bool TWizardController::PagesBusy() const {
  return FPages.DatabaseScript.Executing || ImportRunning();
}

bool TWizardController::ProcessConnectionType() {
  // A wizard without this page gives a negative index, and then there is no comment to set.
  const int index = FModel.IndexOfPage(kSourceDatabasePage);
  if (index >= 0) FModel.Page(index).Comment = FPages.ConnectionType.SourcePageComment();
  FView.SourceTypeChosen();
  return true;
}

// ---- the source ----

bool TWizardController::ProcessSourceDatabase(const std::function<std::unique_ptr<TCoreDatabase>()>& makeSource) {
  // When the page finds that its values still fit the connected source, nothing is touched and no
  // step is marked, so later pages keep their results.
  const TSourceDatabasePageModel& page = FPages.SourceDatabase;
  if (page.KeepsSource(FModel.SourceDatabase())) return true;
  // The old source goes before the question is asked, so a refusal or a failed connection leaves
  // the wizard without one, and a source that no longer matches the page cannot be used further
  // on.
  FModel.MarkStepChanged();
  FModel.SetSourceDatabase(nullptr);
  FPages.DatabaseScript.ScriptPending = true;
  if (page.AsksToConfirmProvider() && !FView.ConfirmWarning(TSourceDatabasePageModel::ProviderWarningText()))
    return false;
  // The view makes the object because it knows the values entered; null means that it could not
  // and ends the step.
  std::unique_ptr<TCoreDatabase> source = makeSource ? makeSource() : nullptr;
  if (!source) return false;
  FModel.SetSourceDatabase(std::move(source));
  const bool result = ConnectSource();
  // A loaded project's schema settings are put in only after the connection has worked, because
  // connecting fills the schema list and the isolation levels these settings choose from.
  auto* project = dynamic_cast<TProjectInfo*>(FModel.LoadedProject());
  if (result && TSourceDatabasePageModel::AppliesProjectSchema(project, FModel.LoadedProjectApplied())) {
    TSourceDatabasePageModel::ApplyProjectSchema(*project, FPages.Extract, FPages.DataOptions);
    FView.ProjectSchemaApplied();
  }
  return result;
}

// Needs a source already set in the model. Connects, reads the table names and passes what the
// source can do to the later pages, all under a progress window.
bool TWizardController::ConnectSource() {
  TCoreDatabase& source = *FModel.SourceDatabase();
  std::unique_ptr<IWizardProgress> window = FView.OpenProgress();
  IWizardProgress& progress = *window;
  progress.AddTask(NamedText("sConnectingToDatabase", "Connecting to the database..."), 0);
  progress.AddTask(NamedText("sRetrievingSchemaInformation", "Retrieving schema information..."), 0);
  progress.Progress(1, 2);
  progress.Show();
  FView.ProcessMessages();
  bool result = RunInProgress(progress, [&] {
    // A plain false from Connect is turned into an exception, so that both ways of failing reach
    // the error display in RunInProgress.
    if (!source.Connect()) throw Exception(TSourceDatabasePageModel::ConnectFailedText(source.GetName()));
    // A stop is noticed only between the steps, here and after the names are read; a call that is
    // already running is not cut off.
    if (progress.Stopping()) throw EAbort();
    progress.Progress(15, 1);
    progress.Progress(2, -1);
    FView.ProcessMessages();
    source.Tables().RefreshNames();
    if (progress.Stopping()) throw EAbort();
    progress.Progress(15, 1);
    progress.Progress(2, -1);
    progress.ProgressText(7, NamedText("sCompletedSuccessfully", "Process completed successfully!"));
    FView.ProcessMessages();

    // The pages take over what the widgets show before the source's answers are written into them.
    FView.ReadPages();
    FPages.Extract.SetSourceSchemas(source.UsedSchemaNames);
    TDataOptionsPageModel& options = FPages.DataOptions;
    std::vector<std::string> levels;
    // Offers only the levels this source supports, in rising order.
    for (int level = 0; level <= 4; ++level)
      if (source.SupportsIsolationLevel(static_cast<TTransactionIsolationLevel>(level)))
        levels.push_back(IsolationLevelToText(static_cast<TTransactionIsolationLevel>(level)));
    options.SourceConnected(levels);
    options.UseForwardOnlyCursors = source.PrefersForwardOnlyCursor();
    // The script file is named after a file source.
    std::string folder;
    // The configured folder counts only if it is set and exists; otherwise the script goes to the
    // application's own folder.
    if (auto* settings = dynamic_cast<TMigrateOptions*>(&FModel.Options());
        settings && !settings->ScriptDirectory.empty() && DirectoryExists(settings->ScriptDirectory))
      folder = settings->ScriptDirectory;
    else
      folder = GetApplicationDir();
    FPages.TransferType.SetScriptDefaults(
        FPages.ConnectionType.Type == TSourceConnectionType::Access ? source.GetName() : std::string(), folder);
    FView.SourceConnected();
  });
  // After a failure the window stays open until the user closes it, so that the message can be
  // read.
  if (!result) progress.WaitForClose();
  window.reset();
  // A database without tables counts as a failure although it connected. It is disconnected again
  // and the user stays on the page.
  if (result && source.Tables().Count() == 0) {
    FView.ShowInfo(TSourceDatabasePageModel::NoTablesText());
    source.Disconnect();
    result = false;
  }
  return result;
}

// Does not throw for ordinary failures: a false from Connect becomes an exception, and the handler
// turns that into the result text. Connected is set only after the disconnect has worked too.
TSourceConnectionTest TWizardController::TestSourceConnection(TCoreDatabase& database) {
  TSourceConnectionTest test;
  try {
    if (!database.Connect()) throw Exception("Cannot connect to " + database.GetName());
    database.Disconnect();
  } catch (const std::exception& e) {
    test.Text = TSourceDatabasePageModel::TestFailedText(e.what());
    return test;
  }
  test.Connected = true;
  test.Text = TSourceDatabasePageModel::TestSucceededText();
  return test;
}

// Tests an object of its own, made for this call and dropped after it, so the source held by the
// model is not touched.
bool TWizardController::TestSourceConnection(const std::function<std::unique_ptr<TCoreDatabase>()>& makeSource) {
  std::unique_ptr<TCoreDatabase> database = makeSource ? makeSource() : nullptr;
  if (!database) return false;
  TSourceConnectionTest test;
  WhileBusy([&] { test = TestSourceConnection(*database); });
  if (test.Connected)
    FView.ShowInfo(test.Text);
  else
    FView.ShowError(test.Text);
  return test.Connected;
}

bool TWizardController::TestSourceConnection() {
  return TestSourceConnection([this] { return FView.MakeSource(); });
}

// Runs the work and turns its exceptions into a result. EAbort means that the user stopped: the
// window is told without a message and no error is shown. Any other std::exception puts its text
// into the window. Both give false.
bool TWizardController::RunInProgress(IWizardProgress& progress, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const EAbort&) {
    progress.ProgressNoText(7);
  } catch (const std::exception& e) {
    progress.ProgressText(12, e.what());
    progress.Progress(9);
    FView.ProcessMessages();
  }
  return false;
}

// The busy state is taken back in a destructor, so it ends also when the work throws; the
// exception itself travels on to the caller.
void TWizardController::WhileBusy(const std::function<void()>& work) {
  struct TBusy {
    IWizardView& View;
    explicit TBusy(IWizardView& view) : View(view) { View.SetBusy(true); }
    ~TBusy() { View.SetBusy(false); }
  } busy(FView);
  work();
}

// ---- the catalogue ----

TExtractFilter TWizardController::ExtractFilter() const {
  return FPages.Extract.Filter();
}

// Tells in advance how many tables RefreshTableDetails will keep, as both use the same filter.
// Without a source the answer is 0.
int TWizardController::CountTablesToExtract() const {
  const TCoreDatabase* source = FModel.SourceDatabase();
  if (!source) return 0;
  const TCoreTables& tables = source->Tables();
  if (FPages.Extract.ExtractAll) return tables.Count();
  const TExtractFilter filter = ExtractFilter();
  int count = 0;
  for (int i = 0; i < tables.Count(); ++i)
    if (MatchesExtractFilter(filter, tables[i]->Name, tables[i]->NameSpace)) ++count;
  return count;
}

bool TWizardController::ProcessExtract() {
  // An unchanged step keeps the catalogue already read, and with it the objects ticked on the next
  // page.
  if (!FModel.IsStepChanged()) return true;
  TCoreDatabase* source = FModel.SourceDatabase();
  if (!source) return false;
  // An earlier pass deleted the tables its filter left out, so the names are read again before a
  // wider filter is applied.
  source->Tables().RefreshNames();
  try {
    // A trial match against empty names, made for its exception alone: a malformed pattern is
    // reported here, before any progress window opens. The result is not used.
    MatchesExtractFilter(ExtractFilter(), "", "");
  } catch (const EBadLikeExpression& e) {
    FView.ShowError(e.what());
    return false;
  }
  return RefreshSourceObjects();
}

bool TWizardController::RefreshSourceObjects() {
  TCoreDatabase& source = *FModel.SourceDatabase();
  // Counted before the window opens, because the number sets the length of the progress bar and 0
  // ends the step at once.
  const int count = CountTablesToExtract();
  const TExtractPageModel& extract = FPages.Extract;
  if (count == 0) {
    const std::string text = extract.NoTablesText();
    if (!text.empty())
      FView.ShowInfo(NamedTextFmt("sCouldNotFindTablesFmt", "Could not find tables in the database %s.", text));
    return false;
  }
  const bool indices = extract.ReadsIndices();
  const bool keys = extract.ReadsKeys();
  const bool foreignKeys = extract.ReadsForeignKeys();
  std::unique_ptr<IWizardProgress> window = FView.OpenProgress();
  IWizardProgress& progress = *window;
  progress.AddTask(NamedText("sRefreshingTables", "Refreshing tables..."), 0);
  if (indices) progress.AddTask(NamedText("sRefreshingIndices", "Refreshing indices..."), 0);
  if (keys) progress.AddTask(NamedText("sRefreshingKeys", "Refreshing primary and unique keys..."), 0);
  if (foreignKeys) progress.AddTask(NamedText("sRefreshingForeignKeys", "Refreshing foreign keys..."), 0);
  progress.AddTask(NamedText("sVisualizing", "Visualizing..."), 0);
  const int stages = 1 + (indices ? 1 : 0) + (keys ? 1 : 0) + (foreignKeys ? 1 : 0);
  // The total matches the Progress(2, -1) calls to come, one for each table kept in each stage
  // plus one for the last task. With 10 tables and all four stages that is 4 * 10 + 1 = 41.
  progress.Progress(1, stages * count + 1);
  progress.Show();
  FView.ProcessMessages();
  const bool result = RunInProgress(progress, [&] {
    TCoreTables& tables = source.Tables();
    // Empties what an earlier reading left, since a stage that is switched off now would otherwise
    // leave its old indexes or keys in place.
    for (int i = 0; i < tables.Count(); ++i) {
      tables[i]->Fields().Clear();
      tables[i]->ForeignKeys().Clear();
      tables[i]->Indexes().Clear();
    }
    // Fields come first: this stage also deletes the tables outside the filter and raises when no
    // table has any fields. Keys come after indices because stage 2 relies on what stage 1 has
    // read.
    RefreshTableDetails(progress, 0);
    if (indices) RefreshTableDetails(progress, 1);
    if (keys) RefreshTableDetails(progress, 2);
    if (foreignKeys) RefreshTableDetails(progress, 3);
    source.RemoveDuplicateIndexes();
    // The selection is loaded once the duplicates are gone, so that it does not hold objects that
    // were just removed.
    FPages.ObjectsToTransfer.Selection.Load(&source);
    FView.SourceObjectsRead(source);
    progress.Progress(2, -1);
    progress.Progress(15, 1);
    progress.ProgressNoText(7);
    FView.ProcessMessages();
  });
  // Errors reported along the way keep the window open too, even when the work as a whole came to
  // its end.
  if (!result || progress.ErrorCount() > 0 || progress.ErrorRowCount() > 0) progress.WaitForClose();
  return result;
}

// Runs one stage over all tables: 0 fields, 1 indexes, 2 primary and unique keys, 3 foreign keys.
// An error in stage 0 ends the whole reading; in a later stage it is written to the window and
// ends that stage only.
void TWizardController::RefreshTableDetails(IWizardProgress& progress, int stage) {
  TCoreDatabase& source = *FModel.SourceDatabase();
  TCoreTables& tables = source.Tables();
  const bool indicesRead = FPages.Extract.ReadsIndices();
  const bool keysWanted = FPages.Extract.ReadsKeys();
  const TExtractFilter filter = ExtractFilter();
  int status = 1;
  int withFields = 0;
  // The index moves on only at the end of the body. When table 3 is deleted, the old table 4
  // becomes number 3 and is looked at next; a step in the loop head would jump over it.
  for (int i = 0; i < tables.Count();) {
    TCoreTable& table = *tables[i];
    if (!MatchesExtractFilter(filter, table.Name, table.NameSpace)) {
      tables.Delete(i);
      continue;
    }
    try {
      // Warnings collect in the source, so they are cleared for each table, or those of the last
      // one would be reported again under this pass.
      source.ClearWarnings();
      switch (stage) {
        case 0:
          table.Fields().Refresh();
          if (table.Fields().Count() > 0) ++withFields;
          break;
        case 1:
          table.Indexes().Refresh();
          break;
        case 2:
          // The keys are indexes with the primary or unique flag: read them when the indices
          // were not, and drop the other indexes then.
          if (!indicesRead) {
            // Deletes from the end, so that the positions still to be visited do not shift. With
            // the indices already read, this stage has nothing to do, as the keys came with them.
            table.Indexes().Refresh();
            for (int k = table.Indexes().Count() - 1; k >= 0; --k)
              if (!table.Indexes()[k]->Primary && !table.Indexes()[k]->Unique) table.Indexes().Delete(k);
          }
          break;
        case 3:
          // A source without foreign keys still goes through the stage, so the progress count
          // stays right.
          if (source.SupportsForeignKeys()) table.ForeignKeys().Refresh();
          break;
        default:
          break;
      }
      // Indices without the keys: the primary and unique ones go.
      if (stage == 1 && !keysWanted)
        for (int k = table.Indexes().Count() - 1; k >= 0; --k)
          if (table.Indexes()[k]->Primary || table.Indexes()[k]->Unique) table.Indexes().Delete(k);
    } catch (const std::exception& e) {
      status = 2;
      if (stage == 0) throw;
      progress.ProgressText(12, e.what());
    }
    // Warnings change the status only from 1, so they cannot cover the 2 set by an error. Once
    // set, 5 lasts for the rest of the stage.
    if (status == 1 && source.GetWarningCount() > 0) status = 5;
    for (int w = 0; w < source.GetWarningCount(); ++w) {
      const TCoreWarningMessage& warning = *source.GetWarning(w);
      const std::string name =
          warning.SchemaName.empty() ? warning.ObjectName : warning.SchemaName + "." + warning.ObjectName;
      std::string text;
      if (warning.Code == TCoreWarningMessage::UnknownDataType)
        text =
            NamedTextFmt("sUnknownFieldType", "Table %s: Unknown data type for field %s", name, warning.SubObjectName);
      else if (warning.Code == TCoreWarningMessage::NoFields)
        text = NamedTextFmt("sFieldListEmpty", "Table %s: Can't retrieve fields", name);
      else
        text = NamedTextFmt("sUnknownError", "Table %s: Unknown error", name);
      progress.ProgressText(16, text);
    }
    progress.Progress(2, -1);
    FView.ProcessMessages();
    if (progress.Stopping()) throw EAbort();
    // Leaves only after the warnings were written and the progress moved on, so the failed table
    // is still counted.
    if (status == 2) break;
    ++i;
  }
  // Some tables without fields are tolerated; if not one has any, the catalogue is of no use and
  // the reading fails.
  if (stage == 0 && withFields == 0)
    throw Exception(NamedText("sCouldNotRetrieveStructure", "Could not retrieve structure of the database."));
  progress.Progress(15, status);
  FView.ProcessMessages();
}

// ---- projects and options ----

TMigrationPageModels TWizardController::ProjectPages() const {
  return {FPages.ConnectionType, FPages.Extract, FPages.MigrationType,
          FPages.TransferType,   FPages.Scripts, FPages.DataOptions};
}

void TWizardController::SaveToProject(TProjectInfo& project) {
  // The script lines are passed as a function, so the view is asked for them only if the saving
  // needs them.
  SavePagesToProject(
      ProjectPages(), FPages.SourceDatabase.Values, [this] { return FView.ScriptLines(); }, project);
  SaveTablesToProject(project);
}

void TWizardController::LoadFromProject(const TProjectInfo& project) {
  // The source's values come back as the result, because they belong to a page that is not in the
  // bundle.
  FPages.SourceDatabase.Values = LoadPagesFromProject(ProjectPages(), project);
}

void TWizardController::SaveTablesToProject(TProjectInfo& project) {
  const TDataTablesModel& tables = FPages.DataTables.Tables();
  // After a project was applied but before its tables were loaded into the page, the page's list
  // says nothing yet. The project's list is then left as it stands instead of being overwritten
  // from an empty page.
  if (tables.Loaded() || !FModel.LoadedProjectApplied()) tables.SaveToImportTables(project.ImportTableList());
}

void TWizardController::ProjectLoaded() {
  // Drops the table list of the previous work, so that FillDataTables builds it again from the new
  // project.
  FPages.DataTables.Tables().Reset();
  // On the welcome page the user stays put; from any other page the wizard goes back to the
  // connection type, the first step the project's values affect.
  if (!FModel.IsActive(kWelcomePage)) FModel.SetActiveIndex(FModel.IndexOfPage(kConnectionTypePage));
  FModel.MarkStepChanged();
}

bool TWizardController::LoadPageOptions() {
  // Answers false when the options object is of another class, which leaves the page's values as
  // they were.
  const auto* options = dynamic_cast<const TMigrateOptions*>(&FModel.Options());
  if (!options) return false;
  ::LoadPageOptions(FPages.DataOptions, *options, AppConsts().GetDataDir());
  return true;
}

void TWizardController::SavePageOptions() {
  auto* options = dynamic_cast<TMigrateOptions*>(&FModel.Options());
  if (!options) return;
  ::SavePageOptions(ProjectPages(), *options, FModel.LoadedProjectApplied());
}

// ---- migration type and objects ----

bool TWizardController::ProcessMigrationType() {
  FView.ReadPages();
  // A data-only migration hides the pages that deal with structure, and switching back shows them
  // again.
  const TMigrationTypePageModel& type = FPages.MigrationType;
  for (const std::string& page : TMigrationTypePageModel::StructurePages())
    FModel.Page(FModel.IndexOfPage(page)).TabVisible = !type.DataOnly;
  // The flag is handed over before Normalize, which brings the page's other choices in line with
  // it.
  FPages.TransferType.DataOnly = type.DataOnly;
  FPages.TransferType.Normalize();
  const std::string target = AppConsts().GetTargetDBMSName();
  FPages.TransferType.Caption = type.TransferPageCaption(target);
  FPages.TransferType.Comment = type.TransferPageComment(target);
  FView.MigrationTypeChosen();
  return true;
}

bool TWizardController::ProcessObjectsToTransfer() {
  // The text decides: an empty warning lets the user go on, any other is shown and keeps the page.
  const std::string warning = FPages.ObjectsToTransfer.LeaveWarning();
  if (warning.empty()) return true;
  FView.ShowWarning(warning);
  return false;
}

// ---- the conversion ----

bool TWizardController::ProcessAdvancedOptions() {
  // Converting empties the target tables, so going through unchanged keeps the converted model and
  // with it the edits made on the structure page.
  if (!FModel.IsStepChanged()) return true;
  WhileBusy([this] {
    ConvertToTarget();
    // The tree copies names and ids, so it must be filled again after each conversion. If the
    // conversion throws, this is not reached and the exception leaves the method.
    FPages.TargetStructure.Fill(FModel.Engine(), FModel.TargetModel());
  });
  FView.TargetConverted();
  return true;
}

void TWizardController::ConvertToTarget() {
  TCoreDBConvertor& convertor = FModel.Convertor();
  // The general options go in first, and the callback lets the product add its own through the
  // virtual ApplyConvertorOptions.
  FPages.ScriptOptions.ApplyTo(convertor.Options(), [this, &convertor] { ApplyConvertorOptions(convertor); });
  FPages.ObjectsToTransfer.ApplyTo(convertor);
  TBaseEngine& engine = FModel.Engine();
  // The target model is kept between conversions, so its tables are removed or the new ones would
  // come on top of the old.
  engine.GetTables(FModel.TargetModel()).Clear();
  convertor.Convert(*FModel.SourceDatabase(), FModel.TargetModel());
  // The server refuses a table without columns: say which one instead.
  TMetaTables& tables = engine.GetTables(FModel.TargetModel());
  for (int i = 0; i < tables.Count(); ++i)
    if (engine.GetFields(*tables.GetItem(i)).Count() == 0)
      throw Exception("The table " + tables.GetItem(i)->GetName() +
                      " has no column to create: tick at least one of its fields on the page of the source objects");
}

std::vector<TTypeMappingRow> TWizardController::TypeMappingRows() const {
  // One row per rule, in the order of the convertor's list, so that a row number can be passed to
  // EditTypeMapping as it is. A rule without a type name of its own shows the name of its field
  // type.
  const TCoreFieldMaps& maps = FModel.Convertor().FieldMaps();
  std::vector<TTypeMappingRow> rows;
  for (int i = 0; i < maps.Count(); ++i) {
    const TCoreFieldMap& rule = *maps.GetItem(i);
    rows.push_back({rule.SourceTypeName.empty() ? FieldTypeToSQLName(rule.SourceFieldType) : rule.SourceTypeName,
                    TypeMapText(rule)});
  }
  return rows;
}

bool TWizardController::EditTypeMapping(int index, const std::function<bool(TCoreFieldMap&)>& edit) {
  TCoreFieldMaps& maps = FModel.Convertor().FieldMaps();
  // An index outside the list, such as -1 for no selected row, answers false without opening the
  // editor.
  if (index < 0 || index >= maps.Count()) return false;
  if (!edit(*maps.GetItem(index))) return false;
  // The mark makes ProcessAdvancedOptions convert again; without it the changed rule would have no
  // effect on a model already converted.
  FModel.MarkStepChanged();
  return true;
}

// ---- the target ----

bool TWizardController::TargetSettingsDiffer() {
  return DestinationDiffers(FView.DestinationValues(), FModel.TargetModel());
}

// Applies the settings of the transfer page and, in direct mode, connects. In script mode the main
// block runs each time, as its condition asks for a live direct connection.
bool TWizardController::ProcessTransferType() {
  TMetaDatabase& target = FModel.TargetModel();
  const bool settingsDiffer = TargetSettingsDiffer();
  const bool direct = !IsScriptMode();
  const bool dataOnly = FPages.MigrationType.DataOnly;
  // Going on over a connection the server dropped connects again.
  if (direct && target.GetConnected() && !settingsDiffer && !TargetConnectionAlive(target)) {
    try {
      ReconnectLostTarget(target);
    } catch (const std::exception& e) {
      FView.ShowError(e.what());
      return false;
    }
  }
  // Skipped only when all four hold: direct, connected, same settings, no changed step. Changing
  // just the password, for example, makes settingsDiffer true, and everything is applied again.
  if (!(direct && target.GetConnected() && !settingsDiffer && !FModel.IsStepChanged())) {
    FModel.MarkStepChanged();
    // A script that ran on another server says nothing about this one, so it counts as still to be
    // executed.
    if (settingsDiffer) FPages.DatabaseScript.ScriptPending = true;
    // The settings are applied to a closed connection and take effect with the Connect below.
    if (target.GetConnected()) target.Disconnect();
    ApplyTargetSettings(target);
    if (direct) {
      try {
        WhileBusy([&target] { target.Connect(); });
      } catch (const std::exception& e) {
        FView.ShowError(e.what());
        return false;
      }
    }
    // Structure pages are hidden for data only, so the table list is filled here; otherwise
    // ProcessDatabaseScript does it.
    if (dataOnly) FillDataTables();
  }
  FPages.Scripts.SetDataOnly(dataOnly);
  FView.TransferTypeApplied();
  return true;
}

bool TWizardController::ProcessDatabaseScript() {
  // Script mode is passed along because MayGoOn judges by it as well. A refusal is explained to
  // the user and keeps the page.
  if (FPages.DatabaseScript.MayGoOn(IsScriptMode())) {
    // Executed statements mark the step, so the table list is read again after them and kept when
    // nothing has changed.
    if (FModel.IsStepChanged()) FillDataTables();
    return true;
  }
  FView.ShowInfo(TDatabaseScriptPageModel::ExecuteFirstText(AppConsts().GetTargetDBMSName()));
  return false;
}

void TWizardController::DatabaseScriptShown() {
  FPages.DatabaseScript.Comment =
      TDatabaseScriptPageModel::PageComment(IsScriptMode(), AppConsts().GetTargetDBMSName());
  FView.ScriptExecutionChanged();
}

TTargetDetails TWizardController::TargetDetails(const TTargetRowRef& ref) const {
  const TTargetStructurePageModel& page = FPages.TargetStructure;
  const TCoreDatabase* source = FModel.SourceDatabase();
  // Checks the row and the source first, since Details takes the source by reference and cannot do
  // without one.
  if (!page.Row(ref) || !source) return {};
  return page.Details(ref, FModel.Engine(), FModel.TargetModel(), *source);
}

bool TWizardController::EditTargetObject(const TTargetRowRef& ref) {
  return FPages.TargetStructure.Edit(ref, FModel.Engine(), FModel.TargetModel());
}

void TWizardController::DataTablesLeaving() {
  // The grid's edits are stored first and the widgets read next, so that the script mode passed to
  // the options page rests on current values.
  FView.StoreDataTablesEdits();
  FView.ReadPages();
  FPages.DataOptions.SetScriptMode(IsScriptMode());
  FView.DataOptionsChanged();
}

void TWizardController::DataOptionsShown() {
  FView.ReadPages();
  const TCoreDatabase* source = FModel.SourceDatabase();
  FPages.DataOptions.PageShown(source && source->ServerKind == ServerKind::Access);
  FView.DataOptionsChanged();
}

void TWizardController::FillDataTables() {
  // A loaded project restores its table list only once it was applied to the pages.
  auto* project = FModel.LoadedProjectApplied() ? dynamic_cast<TProjectInfo*>(FModel.LoadedProject()) : nullptr;
  TDataTablesModel& tables = FPages.DataTables.Tables();
  WhileBusy([&] {
    // A null project means there is no saved list to restore, and the tables are then laid out
    // from the models alone.
    tables.LoadTables(FModel.Engine(), FModel.SourceDatabase(), FModel.TargetModel(), IsScriptMode(),
                      FPages.MigrationType.DataOnly, project, &FModel.TargetConnection());
  });
  FView.FillDataTables(tables);
}

void TWizardController::ApplyTargetSettings(TMetaDatabase& database) {
  // Script mode passes empty values, as ApplyTarget then takes just the database name from the
  // page. The view is not asked.
  ApplyTarget(database, IsScriptMode() ? TMyDestinationValues() : FView.DestinationValues());
}

void TWizardController::ApplyTarget(TMetaDatabase& database, const TMyDestinationValues& destination) {
  if (IsScriptMode()) {
    database.SetName(FPages.TransferType.TargetDatabaseName());
    return;
  }
  ApplyDestination(destination, database);
}

// Without knowledge of the product this can tell only what the object itself believes; a derived
// class may ask the server.
bool TWizardController::TargetConnectionAlive(TMetaDatabase& database) {
  return database.GetConnected();
}

void TWizardController::ReopenTargetConnection(TMetaDatabase& database) {
  try {
    // Closing a dead connection may fail, and that must not stop the new one from being opened. An
    // error from Connect below does go to the caller.
    if (database.GetConnected()) database.Disconnect();
  } catch (const std::exception&) {
    // The old connection is gone either way.
  }
  database.Connect();
}

// Answers true only when a connection was opened anew, which the user is then told. Script mode
// has no connection to lose and answers false at once. A failed attempt throws, so a caller that
// wants to stay on its page has to catch it.
bool TWizardController::ReconnectLostTarget(TMetaDatabase& database) {
  if (IsScriptMode() || TargetConnectionAlive(database)) return false;
  WhileBusy([this, &database] { ReopenTargetConnection(database); });
  FView.ShowWarning(NamedTextFmt("sTargetReconnected",
                                 "The connection to the %s server was lost (the server may have been restarted). "
                                 "It has been connected again.",
                                 AppConsts().GetTargetDBMSName()));
  return true;
}

// ---- the database script ----

void TWizardController::GenerateDatabaseScript() {
  TStringList lines;
  // The lines are built in full before the view gets them, so an error leaves the script on screen
  // as it was.
  WhileBusy([&] { lines = BuildDatabaseScript(); });
  FView.ShowDatabaseScript(lines);
  if (!IsScriptMode()) FView.SetExecutionPoint(1);
  FView.ClearScriptLog();
}

TStringList TWizardController::BuildDatabaseScript() {
  TBaseEngine& engine = FModel.Engine();
  const bool script = IsScriptMode();
  TStringList lines;
  // A file is written for the version chosen, a live run for the version the server reports.
  const int32_t version = script ? TargetServerVersion() : engine.GetServerVersion(FModel.TargetModel());
  // Creating the database is left to the script file, and only if the option is on. The
  // use-database statement goes into a live script always, into a file only on request.
  engine.BuildDDLScript(FModel.TargetModel(), lines, script && FPages.TransferType.AddCreateDatabase,
                        !script || FPages.TransferType.AddUseDatabase, FPages.ScriptOptions.GenerateDropTables, true,
                        version);
  return lines;
}

void TWizardController::ExecuteDatabaseScript() {
  TDatabaseScriptPageModel& page = FPages.DatabaseScript;
  // The same command starts and stops: a call that arrives through ProcessMessages during a run
  // only leaves a request, which the loop sees before its next statement.
  if (page.Executing) {
    page.StopRequested = true;
    FView.ScriptExecutionChanged();
    return;
  }
  // Run again after the server dropped the connection, the script goes to a new one.
  ReconnectLostTarget(FModel.TargetModel());
  page.ScriptPending = false;
  page.StopRequested = false;
  int processed = 0, errors = 0;
  bool ignoreAll = false, interrupted = false;
  page.Executing = true;
  FView.ClearScriptLog();
  FView.ScriptExecutionChanged();
  struct TExecutingScope {
    TDatabaseScriptPageModel& Page;
    IWizardView& View;
    // Clears the flag on each way out, also when the parser or the view throws; otherwise the page
    // would count as busy for good.
    ~TExecutingScope() {
      Page.Executing = false;
      View.ScriptExecutionChanged();
    }
  } scope{page, FView};
  std::unique_ptr<TBaseParser> parser = FModel.Engine().CreateScriptParser();
  const int first = std::max(1, FView.ExecutionPoint());
  // The script is split once before the loop, so text changed during the run takes effect only
  // with the next one.
  const std::vector<TScriptStatement> statements = SplitScriptFrom(FView.ScriptLines(), first, *parser);
  for (const TScriptStatement& statement : statements) {
    FView.SetExecutionPoint(statement.Line);
    FView.ProcessMessages();
    if (page.StopRequested) {
      interrupted = true;
      break;
    }
    // Counted once it runs: a stop before a statement leaves it out of the summary.
    ++processed;
    try {
      ExecuteStatement(statement.Text);
      FView.AddScriptLogRow(ScriptLogState::Succeeded, statement.Line, statement.Start, NamedText("sOK", "OK"),
                            statement.Length);
      // Marked per statement, since the server has changed even if a later statement fails or the
      // user stops.
      FModel.MarkStepChanged();
    } catch (const std::exception& e) {
      ++errors;
      FView.AddScriptLogRow(ScriptLogState::Failed, statement.Line, statement.Start, e.what(), statement.Length);
      // After Ignore All, errors are still logged and counted, but no longer asked about.
      if (ignoreAll) continue;
      const int answer = FView.AskStatementFailed(
          NamedTextFmt("sStatementExecutionErrorFmt",
                       "Error on execution statement at line %d:\r\r%s\r\r\rYou can abort the script execution, "
                       "correct the statement, then continue by pressing the 'Execute Database Script' button.",
                       statement.Line, std::string(e.what())));
      // An abort leaves the execution point on the failed line, so a corrected statement is the
      // first to run next time. An answer other than 100 and 300 skips just this statement.
      if (answer == 100) {
        interrupted = true;
        break;
      }
      if (answer == 300) ignoreAll = true;
    }
  }
  const std::string summary = NamedTextFmt("sStatementsProcessedFmt", "Statements processed: %d", processed) + "\r\n" +
                              NamedTextFmt("sErrorsOccuredFmt", "Errors occurred: %d", errors);
  std::string text;
  if (interrupted) {
    text = NamedText("sScriptInterrupted", "Interrupted by user!") + "\r\n" + summary;
    FView.AddScriptLogRow(ScriptLogState::Interrupted, -1, 0, text, 0);
  } else {
    FView.SetExecutionPoint(0);
    text = NamedText("sExecutionCompleted", "Execution completed.") + "\r\n" + summary;
    FView.AddScriptLogRow(ScriptLogState::Completed, -1, 0, text, 0);
  }
  FView.ShowInfo(text);
}

// ---- the run ----

TProjectInfo& TRunPlan::ProjectInfo() const {
  // Casting to a reference throws std::bad_cast for another class; PrepareRun checks the class
  // before it calls this.
  return dynamic_cast<TProjectInfo&>(*Project);
}

// Lists the rows of the progress window in the order of the run. Copy rows carry the tag 1, the
// others 0. With two tables, data only and just a source script before the import, that is five
// rows: preparing, script, two copies and completion. Without data only the user scripts get no
// rows.
std::vector<std::pair<std::string, int>> TWizardController::RunTasks(const TProjectInfo& project, bool dataOnly) {
  std::vector<std::pair<std::string, int>> tasks;
  const TUserScripts& scripts = project.UserScripts();
  const std::string sourceScript =
      NamedText("sExecutingSourceDBUserScript", "Executing user SQL script on source database...");
  const std::string destScript =
      NamedText("sExecutingDestDBUserScript", "Executing user SQL script on destination database...");
  tasks.emplace_back(NamedText("sPreparing", "Preparing..."), 0);
  if (dataOnly && StringsHasText(scripts.SourceDB.BeforeImport)) tasks.emplace_back(sourceScript, 0);
  if (dataOnly && StringsHasText(scripts.DestDB.BeforeImport)) tasks.emplace_back(destScript, 0);
  for (int i = 0; i < project.ImportTableList().Count(); ++i) {
    const TImportTable& table = *project.ImportTableList().GetItem(i);
    tasks.emplace_back(
        NamedTextFmt("sCopyDataFmt", "Copying data from %s to %s...", table.SourceTable, table.DestTable), 1);
  }
  if (dataOnly && StringsHasText(scripts.SourceDB.AfterImport)) tasks.emplace_back(sourceScript, 0);
  if (dataOnly && StringsHasText(scripts.DestDB.AfterImport)) tasks.emplace_back(destScript, 0);
  tasks.emplace_back(NamedText("sCompletion", "Completion..."), 0);
  return tasks;
}

TRunPlan TWizardController::PrepareRun() {
  TCoreDatabase* source = FModel.SourceDatabase();
  const bool script = IsScriptMode();
  TRunPlan plan;
  plan.DataOnly = FPages.MigrationType.DataOnly;
  // Script mode goes on with the converted model itself; a live run uses the model's separate
  // connection object.
  TMetaDatabase& dest = script ? FModel.TargetModel() : FModel.TargetConnection();
  // A run that cannot start leaves the user on the summary page, where Finish tries again.
  const auto backToSummary = [this] {
    const int summary = FModel.IndexOfPage(kSummaryPage);
    if (summary >= 0) FModel.SetActiveIndex(summary);
  };
  // Checked before anything is built, because a wizard that is taken up again may have lost its
  // source in the meantime.
  if (!source || !source->GetConnected()) {
    backToSummary();
    throw Exception(NamedText("sNoSourceConnection",
                              "The source database is not connected: go back to the "
                              "Source Database page and connect it."));
  }
  plan.Project = FModel.CreateProjectObject();
  // The check must come before ProjectInfo, so that a wrong class gives a readable error instead
  // of a bad cast.
  if (!dynamic_cast<TProjectInfo*>(plan.Project.get())) throw Exception("The class factory made no migration project");
  TProjectInfo& project = plan.ProjectInfo();
  // The project takes a copy of the pages now, and both the tasks and the engine work from that
  // copy.
  FModel.SaveToProject(project);
  plan.Tasks = RunTasks(project, plan.DataOnly);
  try {
    if (!script && !dest.GetConnected()) {
      FView.SetBusy(true);
      try {
        ApplyTargetSettings(dest);
        dest.Connect();
      } catch (...) {
        // The busy state ends before the error reaches the outer handler, which goes back to the
        // summary page and raises the longer text.
        FView.SetBusy(false);
        throw;
      }
      FView.SetBusy(false);
    } else {
      ReconnectLostTarget(dest);
    }
  } catch (const std::exception& e) {
    backToSummary();
    throw Exception(NamedTextFmt("sTargetUnreachableFmt",
                                 "%s\r\n\r\nThe %s server must be reachable to run the migration. Start it (or "
                                 "correct the connection on the page of the transfer type) and press Finish again.",
                                 std::string(e.what()), AppConsts().GetTargetDBMSName()));
  }
  plan.Engine = FModel.Engine().CreateImportEngine();
  // The engine gets plain pointers. The source and the destination belong to the model and the
  // project to the plan, so the plan has to be kept until the engine is done.
  plan.Engine->SourceDatabase = source;
  plan.Engine->DestDatabase = &dest;
  plan.Engine->ProjectInfo = &project;
  plan.Engine->ImportDataOnly = plan.DataOnly;
  return plan;
}

// Puts the question and turns the button into a decision. The first button means rollback or
// abort, depending on the option, and its caption follows suit. An answer outside 100 to 102
// aborts.
TImportErrorDecision TWizardController::RunErrorDecision(const std::string& message, bool rollbackOnError) {
  const std::string text =
      rollbackOnError
          ? NamedTextFmt("sScriptExecutionErrorRollback",
                         "Error occurs on script execution:\r\n%s\r\n\r\nDo you want to rollback all changes or "
                         "to ignore the error and continue?",
                         message)
          : NamedTextFmt("sScriptExecutionErrorAbort",
                         "Error occurs on script execution:\r\n%s\r\n\r\nDo you want to abort the import process?",
                         message);
  const std::vector<std::string> captions = {
      rollbackOnError ? NamedText("sRollback", "Rollback") : NamedText("sAbort", "Abort"),
      NamedText("sIgnore", "Ignore"), NamedText("sIgnoreAll", "Ignore All")};
  switch (FView.AskRunError(text, captions)) {
    case 100:
      return rollbackOnError ? TImportErrorDecision::iedRollback : TImportErrorDecision::iedAbort;
    case 101:
      return TImportErrorDecision::iedIgnore;
    case 102:
      return TImportErrorDecision::iedIgnoreAll;
    default:
      return TImportErrorDecision::iedAbort;
  }
}

void TWizardController::RunWizard() {
  FView.ClearRunLog();
  RunImport();
}

void TWizardController::RunImport() {
  FResultText.clear();
  // The project, the task rows, the connected target and the engine; a run that cannot
  // start raises here and leaves the user on the summary page.
  TRunPlan plan = PrepareRun();
  std::unique_ptr<IImportProgress> progress = FView.OpenImportProgress();
  // The window and the run's project are let go also when the run raises.
  struct TRunGuard {
    // Declared after the plan and the window, so it is destroyed before them: the two raw pointers
    // are cleared while what they point to still exists.
    TWizardController& Controller;
    ~TRunGuard() {
      Controller.FImportProgress = nullptr;
      Controller.FRunProject = nullptr;
    }
  } guard{*this};
  FImportProgress = progress.get();
  // The handler must be in place before the window is shown, as the user can press Stop from then
  // on.
  progress->SetStopHandler([this] { return ConfirmStopImport(); });
  for (const auto& [name, tag] : plan.Tasks) progress->AddTask(name, tag);
  FRunProject = &plan.ProjectInfo();
  progress->SetShowUpdated(plan.DataOnly);
  progress->Show();
  FRunner.OnProgress = [this](int code, int64_t value, const std::string& text, bool hasText) {
    EngineProgress(code, value, text, hasText);
  };
  // The runner and EngineLog take the flags in different orders: blank line, error, bold here
  // against bold, error, blank line there.
  FRunner.OnLog = [this](const std::string& text, bool blankLineBefore, bool isError, bool bold) {
    EngineLog(text, bold, isError, blankLineBefore);
  };
  FRunner.OnError = [this](const std::string& message) { return EngineError(message); };
  FRunner.Run(*plan.Engine, FView.RunLoop());
  // The text is copied out because the engine is released two lines further on.
  FResultText = plan.Engine->ResultText;
  FRunProject = nullptr;
  // The engine goes before the project, to which it holds a plain pointer.
  plan.Engine.reset();
  plan.Project.reset();
  // Runs while the window is still open, but after the run's project is gone; the log makes a
  // project of its own.
  AutoSaveDetailedLog();
  if (!FResultText.empty()) FView.ShowInfo(FResultText);
  progress->ShowTasks();
  progress->WaitForClose();
  // Cleared before the window is destroyed, so that a late EngineProgress finds null and returns.
  FImportProgress = nullptr;
  progress.reset();
  if (FModel.Options().AskSaveProject) FModel.OfferSaveProject();
}

void TWizardController::AutoSaveDetailedLog() {
  const std::string file = AutoDetailedLogFile();
  // An empty name means that automatic saving is off or has no folder to write to.
  if (file.empty()) return;
  try {
    SaveRunDetailedLog(file);
  } catch (const std::exception& e) {
    // The import is over by now, so a log that cannot be written becomes an error line in the run
    // log and does not raise.
    EngineLog(NamedTextFmt("sDetailedLogFailed", "The detailed log could not be saved to '%s': %s", file, e.what()),
              false, true, true);
    return;
  }
  EngineLog("\r\n" + NamedTextFmt("sDetailedLogSaved", "Detailed log has been successfully saved to '%s'", file), false,
            false, true);
}

void TWizardController::EngineProgress(int code, int64_t value, const std::string& text, bool hasText) {
  // Reports may arrive with no window open; they are dropped then.
  if (!FImportProgress) return;
  IImportProgress& window = *FImportProgress;
  // Four codes set a counter each from the value. All others are passed on by what they carry:
  // text if there is some, the code alone for an empty text, and the code with its number when
  // there is no text at all.
  switch (code) {
    case 101:
      window.SetRecordsProcessed(value);
      break;
    case 102:
      window.SetRecordsInserted(value);
      break;
    case 104:
      window.SetRecordsUpdated(value);
      break;
    case 103:
      window.SetRecordsFailed(value);
      break;
    default:
      // A text code whose text is empty is one without text (nil).
      if (hasText && !text.empty())
        window.ProgressText(code, text);
      else if (hasText)
        window.ProgressNoText(code);
      else
        window.Progress(code, value);
      break;
  }
}

void TWizardController::EngineLog(const std::string& text, bool bold, bool error, bool blankLine) {
  FView.AddRunLogLine(text, bold, error, blankLine);
}

TImportErrorDecision TWizardController::EngineError(const std::string& message) {
  // The window shows the counters of the failed row before the question covers it (code
  // 106: a refresh however recent the last one was).
  if (FImportProgress) FImportProgress->Progress(106);
  // Without a run project the rollback option counts as off, and the question offers Abort.
  return RunErrorDecision(message, FRunProject && FRunProject->DataOptions().RollbackOnError);
}

bool TWizardController::ConfirmStopImport() {
  // The engine waits at its next report while the user decides.
  FRunner.Hold(true);
  // A false answer is the default, and the hold is lifted also when the question throws; a hold
  // left behind would keep the engine waiting.
  bool answer = false;
  try {
    answer = FView.Confirm(NamedText("sStopImportQuestion", "Do you really want to abort the import process?"));
  } catch (...) {
    FRunner.Hold(false);
    throw;
  }
  // The abort is requested before the hold is lifted, so the engine meets it as soon as it goes
  // on. The run may have ended before the answer, hence the check.
  if (answer && FRunner.Running()) FRunner.RequestAbort();
  FRunner.Hold(false);
  return answer;
}

void TWizardController::SaveRunDetailedLog(const std::string& fileName) {
  SaveDetailedLog(fileName, FView.ProductName(), FView.ScriptLines(), FView.RunLogLines());
}

// Builds a project from the pages as they are now, not from the one the run used, and writes it
// with the script and the run log.
void TWizardController::SaveDetailedLog(const std::string& fileName, const std::string& productName,
                                        const TStringList& script, const TStringList& runLog) {
  TDetailedLog log;
  // The log below keeps plain pointers to this project, the script and the run log, so all of them
  // must stay until SaveToFile is done.
  std::unique_ptr<TBaseProject> base = FModel.CreateProjectObject();
  auto* project = dynamic_cast<TProjectInfo*>(base.get());
  if (!project) throw Exception("The class factory made no migration project");
  FModel.SaveToProject(*project);
  // Empties the fields in this temporary project only; the pages and the connection keep theirs.
  project->DestinationDatabase().Login.clear();
  project->DestinationDatabase().Password.clear();
  log.Project = project;
  log.SourceDatabase = FModel.SourceDatabase();
  log.ProductName = productName;
  // A data-only migration has no database script, so the log gets none, whatever the view still
  // shows.
  if (!FPages.MigrationType.DataOnly) log.SQLScript = &script;
  const TDataOptionsPageModel& options = FPages.DataOptions;
  const std::string failedLog = Trim(options.SQLLogFile);
  // The file of failed statements is named only if its option is enabled, the name is not blank
  // and the file exists. A run without failures may leave none.
  if (options.Enables().SQLLogControls && !failedLog.empty() && FileExists(failedLog)) log.SQLErrorsLogFile = failedLog;
  log.TransferLog = &runLog;
  log.Indent = false;
  log.WriteEmptyValues = false;
  log.SaveToFile(fileName);
}

std::string TWizardController::AutoDetailedLogFile() const {
  const auto* options = dynamic_cast<const TMigrateOptions*>(&FModel.Options());
  // Each condition alone switches the saving off: other options class, option off, no folder
  // given, or a folder that does not exist.
  if (!options || !options->EnableAutoLogSaving || options->AutoLogDir.empty() || !DirectoryExists(options->AutoLogDir))
    return std::string();
  // The time in the name goes down to the second, so runs that end at different seconds get files
  // of their own.
  return IncludeTrailingPathDelimiter(options->AutoLogDir) + "log" + FormatDateTime("yyyy-mm-dd hhnnss", Now()) +
         ".xml";
}

// ---- the MySQL program ----

TMyWizardController::TMyWizardController(TWizardModel& model, TWizardControllerPages pages, IWizardView& view)
    : TWizardController(model, pages, view) {
  const TMyPageLists lists = MyPageLists();
  TTransferTypePageModel& transfer = FPages.TransferType;
  transfer.FileCharsets = lists.FileCharsets;
  // The default is taken only if the index lies within the list; -1 or an empty list leaves the
  // page's own value.
  if (lists.FileCharsetIndex >= 0 && lists.FileCharsetIndex < static_cast<int>(lists.FileCharsets.size()))
    transfer.FileCharset = lists.FileCharsets[lists.FileCharsetIndex];
  if (lists.EngineIndex >= 0 && lists.EngineIndex < static_cast<int>(lists.Engines.size()))
    FPages.ScriptOptions.TableEngine = lists.Engines[lists.EngineIndex];
  FPages.ScriptOptions.TableCharset.clear();
  FPages.DataOptions.RecordsInBlock = 500;
  FPages.DataOptions.DisableForeignKeyChecks = true;
  // The pages may differ from the list of comments: a name without a page in this wizard is passed
  // over.
  for (const auto& [page, comment] : MyPageComments())
    if (const int index = FModel.IndexOfPage(page); index >= 0) FModel.Page(index).Comment = comment;
  FPages.TargetStructure.ObjectDescription = [](const TMetaItem* item) { return MyObjectDescription(item); };
  // Replaces the hook set by the base constructor. The MySQL lookup runs when the base value is
  // empty, which covers the kinds the base does not know and an empty comment or schema alike.
  FPages.TargetStructure.DestPropertyValue = [](const TMetaItem* item, int kind, int index) {
    std::string value = TTargetStructurePageModel::BaseDestPropertyValue(item, kind);
    return value.empty() ? MyDestPropertyValue(item, kind, index) : value;
  };
}

std::string TMyWizardController::TypeMapText(const TCoreFieldMap& rule) const {
  return MyTypeMapText(rule, TargetServerVersion());
}

// Throws for a model of another class, so callers can use the reference without a check.
TMyDatabase& TMyWizardController::MyTarget() const {
  auto* target = dynamic_cast<TMyDatabase*>(&FModel.TargetModel());
  if (!target) throw Exception("The target model is no MySQL database");
  return *target;
}

void TMyWizardController::SaveToProject(TProjectInfo& project) {
  // The common part goes first, the MySQL part on top. A project of another class gets the common
  // part alone.
  TWizardController::SaveToProject(project);
  if (auto* my = dynamic_cast<TMyProjectInfo*>(&project))
    SaveMyPagesToProject(ProjectPages(), FView.DestinationValues(), *my);
}

void TMyWizardController::LoadFromProject(const TProjectInfo& project) {
  TWizardController::LoadFromProject(project);
  if (const auto* my = dynamic_cast<const TMyProjectInfo*>(&project))
    FView.ShowDestination(LoadMyPagesFromProject(ProjectPages(), *my));
}

bool TMyWizardController::TargetConnectionAlive(TMetaDatabase& database) {
  // The object may still count as connected after the server has dropped the session, so the
  // server itself is asked. Ping is reached only if GetConnected is true.
  auto* my = dynamic_cast<TMyDatabase*>(&database);
  if (!my) return TWizardController::TargetConnectionAlive(database);
  return my->GetConnected() && my->Ping();
}

void TMyWizardController::ReopenTargetConnection(TMetaDatabase& database) {
  auto* my = dynamic_cast<TMyDatabase*>(&database);
  if (!my) return TWizardController::ReopenTargetConnection(database);
  // Only the session, with the settings it was opened with: connecting the database object
  // again would read the server's catalogue into it, over the converted schema it holds.
  if (my->Connection().Connected()) my->Connection().Disconnect();
  my->Connection().Connect();
}

void TMyWizardController::ApplyTarget(TMetaDatabase& database, const TMyDestinationValues& destination) {
  TWizardController::ApplyTarget(database, destination);
  // The base method has already set the name or the destination; what follows adds the MySQL
  // settings and is skipped for another class.
  auto* my = dynamic_cast<TMyDatabase*>(&database);
  if (!my) return;
  if (!IsScriptMode()) {
    // Empty: the session speaks utf8mb4 (utf8 on a server older than 5.5.3), so that
    // characters beyond the Basic Multilingual Plane arrive as the console runner sends them.
    my->ClientCharset.clear();
  } else {
    // The script is written for the version chosen on the page.
    const int32_t version = TargetServerVersion();
    // Takes the packed number apart: 50744 gives 50744 / 10000 = 5, 507 % 100 = 7 and 50744 % 100
    // = 44, so the text is "5.7.44".
    my->AssumeServerVersion(std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
                            std::to_string(version % 100));
  }
  my->UseQuotes = true;
  my->UseTransactions = false;
}

void TMyWizardController::ApplyConvertorOptions(TCoreDBConvertor& convertor) {
  auto* my = dynamic_cast<TMyDBConvertor*>(&convertor);
  if (!my) return;
  const TScriptOptionsPageModel& page = FPages.ScriptOptions;
  // Engine and charset are copied on each conversion, so a choice changed on the page takes effect
  // the next time ConvertToTarget runs.
  my->MyOptions().TableType = StrToMyTableType(page.TableEngine);
  my->MyOptions().Charset = page.TableCharset;
}

TStringList TMyWizardController::BuildDatabaseScript() {
  TMyDatabase& target = MyTarget();
  // Quoting is a setting of the shared target model, so the page's choice holds just while the
  // script is built. The old value comes back both on success and on an error, or other statements
  // made from the model would be quoted differently.
  const bool quoting = target.UseQuotes;
  target.UseQuotes = FPages.ScriptOptions.QuoteIdentifiers;
  TStringList lines;
  try {
    lines = TWizardController::BuildDatabaseScript();
  } catch (...) {
    target.UseQuotes = quoting;
    throw;
  }
  target.UseQuotes = quoting;
  return lines;
}

int32_t TMyWizardController::TargetServerVersion() const {
  // Script mode goes by the version on the page and needs no server. Otherwise the server's number
  // counts, and 5.7 stands in while none is known, that is, while it is 0 or less.
  if (IsScriptMode()) return MyScriptServerVersion(FPages.TransferType.ServerVersion);
  const int32_t version = FModel.Engine().GetServerVersion(FModel.TargetModel());
  return version > 0 ? version : MyScriptServerVersion("5.7");
}

void TMyWizardController::ColumnRenamed(const std::string& tableName, const std::string& oldName,
                                        const std::string& newName) {
  // Equal names would set the name back and forth for nothing.
  if (newName == oldName) return;
  TMyDatabase& target = MyTarget();
  TMyTable* table = nullptr;
  // Compares the table name exactly and stops at the first match.
  for (int i = 0; i < target.MyTables().Count() && !table; ++i)
    if (target.MyTables().GetItem(i)->GetName() == tableName) table = target.MyTables().GetItem(i);
  // Searched under the new name, since that is what the field is already called. If nothing is
  // found, the model stays as it is.
  TMyField* field = table ? table->MyFields().FindByName(newName) : nullptr;
  if (!table || !field) return;
  // The editor wrote the new name: the rename starts from the old one, so that what names
  // the column is found.
  field->SetName(oldName);
  // For ShipVia changed to Shipper the field is called ShipVia again for a moment, and this call
  // then renames it together with the keys and indexes that still say ShipVia.
  RenameMyColumn(target, *table, *field, newName);
}

void TMyWizardController::TableRenamed(const std::string& oldName, const std::string& newName) {
  if (newName == oldName) return;
  TMyDatabase& target = MyTarget();
  // Works like ColumnRenamed: found under the new name, set back to the old one, then renamed
  // through the model, so that foreign keys naming the table follow.
  if (TMyTable* table = target.MyTables().FindByName(newName)) {
    table->SetName(oldName);
    RenameMyTable(target, *table, newName);
  }
}

int64_t TMyWizardController::ExecuteStatement(const std::string& text) {
  // An empty statement counts as done and does not reach the server.
  if (text.empty()) return 0;
  TStringStream stream(text);
  // Errors are not caught here: ExecuteDatabaseScript logs them for the statement and asks the
  // user how to go on.
  return ExecuteMySQLScript(MyTarget(), stream);
}
