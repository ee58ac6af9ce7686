// The migration wizard's source frames (read into the source page's model and shown from
// it, the frame of the chosen type, the database object it makes), the window as the
// controller's view, and the source script editors that follow the catalogue.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>
#include <QTreeWidget>
#include <filesystem>

#include "AccessConnectFm.h"
#include "BaseAppConsts.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "ConnectEditors.h"
#include "DataTablesFm.h"
#include "DetailedProgressF.h"
#include "Folders.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "ProfileClasses.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SQLSyn.h"
#include "SelectSourceObjectsFm.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardF.h"
#include "WizardPageTools.h"
#include "WizardRun.h"

using namespace wizardpage;

// ---- the connection type and the source ----

TBaseConnectFrame* TfmWizard::ActiveSourceFrame() const {
  // Null as long as the source page model does not exist; the other methods here rely on that as
  // the sign that there is no source yet.
  if (!FSourceDatabasePage) return nullptr;
  // The order must follow FrameIndex(): 0 is ODBC, 1 is OLE DB, 2 is Access. ShowSourceFrame keeps
  // its holders in the same order, so a change here has to be made there too, or the visible frame
  // and the one that is read would differ.
  TBaseConnectFrame* frames[] = {ODBCConnectFrame, OleDBConnectFrame, AccessConnectFrame};
  return frames[FSourceDatabasePage->FrameIndex()];
}

std::string TfmWizard::GetSourceConnectionText() const {
  return FSourceDatabasePage ? FSourceDatabasePage->ConnectionText() : std::string();
}

std::unique_ptr<TCoreDatabase> TfmWizard::CreateSourceDatabase() const {
  // The caller owns the result, which carries no settings from ApplyToCoreDatabase yet;
  // CreateConfiguredSource adds those.
  const TBaseConnectFrame* frame = ActiveSourceFrame();
  return frame ? frame->CreateDatabaseObject() : nullptr;
}

void TfmWizard::ReadSourceDatabasePage() {
  // While FShowingModels is set the widgets are being filled from the models, and reading them
  // back would store half-filled frames. The second test also guarantees that ActiveSourceFrame()
  // below is not null.
  if (FShowingModels || !FSourceDatabasePage) return;
  // Starts from a new object, so a setting the current type does not have keeps its initial value:
  // for Access, the timeouts and UseFileDSN are not taken from any frame.
  TSourceConnectionValues values;
  values.DBName = ActiveSourceFrame()->GetDBName();
  switch (FSourceDatabasePage->Type()) {
    case TSourceConnectionType::OLEDB:
      values.ConnectTimeout = OleDBConnectFrame->GetConnectionTimeout();
      values.CommandTimeout = OleDBConnectFrame->GetCommandTimeout();
      break;
    case TSourceConnectionType::ODBC:
      values.UseFileDSN = ODBCConnectFrame->GetUseFileDSN();
      values.ConnectTimeout = ODBCConnectFrame->GetConnectionTimeout();
      values.SpecAuth = ODBCConnectFrame->GetSpecAuth();
      values.Login = ODBCConnectFrame->GetLogin();
      values.Password = ODBCConnectFrame->GetPassword();
      break;
    case TSourceConnectionType::Access:
      values.SpecAuth = AccessConnectFrame->GetSpecAuth();
      values.Login = AccessConnectFrame->GetLogin();
      values.Password = AccessConnectFrame->GetPassword();
      break;
  }
  // Replaces the model's values as a whole, so nothing entered for a previously chosen type stays
  // behind.
  FSourceDatabasePage->Values = std::move(values);
}

// Fills the frame of the current type only, then reads it back. The copy of the values has to be a
// real copy: with a reference, the report that follows SetDBName would run ReadSourceDatabasePage,
// which replaces the model's values with the frame's old timeouts, and the next lines would then
// set those instead of the stored ones.
void TfmWizard::ShowSourceDatabasePage() {
  // The frames report each value as it is set: the model's values are kept aside meanwhile.
  const TSourceConnectionValues values = SourceDatabasePage().Values;
  switch (SourceDatabasePage().Type()) {
    case TSourceConnectionType::OLEDB:
      OleDBConnectFrame->SetDBName(values.DBName);
      OleDBConnectFrame->SetConnectionTimeout(values.ConnectTimeout);
      OleDBConnectFrame->SetCommandTimeout(values.CommandTimeout);
      break;
    case TSourceConnectionType::Access:
      AccessConnectFrame->SetDBName(values.DBName);
      // Setting the login ticks the frame's own authentication.
      if (values.SpecAuth) {
        AccessConnectFrame->SetLogin(values.Login);
        AccessConnectFrame->SetPassword(values.Password);
      }
      break;
    case TSourceConnectionType::ODBC:
      ODBCConnectFrame->SetUseFileDSN(values.UseFileDSN);
      ODBCConnectFrame->SetDBName(values.DBName);
      ODBCConnectFrame->SetConnectionTimeout(values.ConnectTimeout);
      // Unlike the Access frame, this one gets its authentication switch set directly, both on and
      // off, before the login and password are filled in.
      ODBCConnectFrame->SetSpecAuth(values.SpecAuth);
      if (values.SpecAuth) {
        ODBCConnectFrame->SetLogin(values.Login);
        ODBCConnectFrame->SetPassword(values.Password);
      }
      break;
  }
  // The model holds what the frame took.
  ReadSourceDatabasePage();
}

void TfmWizard::ShowSourceFrame() {
  // Parallel to the frames in ActiveSourceFrame: the same index picks the holder here and the
  // frame there.
  QWidget* holders[] = {tsODBC, tsOLEDB, tsAccess};
  pcSourceDBConnect->setCurrentWidget(holders[SourceDatabasePage().FrameIndex()]);
}

// ---- the window side of the controller ----

namespace {

// The catalogue refresh's progress window for the controller.
class TDetailProgressView : public IWizardProgress {
 public:
  // The progress window is a member, so it lives exactly as long as this object; whoever holds the
  // pointer from OpenProgress removes the window by releasing it.
  explicit TDetailProgressView(QWidget* parent) : FWindow(parent) {}
  void AddTask(const std::string& name, int tag) override { FWindow.AddTask(name, tag); }
  void Progress(int code, int64_t value) override { FWindow.Progress(code, value); }
  void ProgressText(int code, const std::string& text) override { FWindow.ProgressText(code, text); }
  void ProgressNoText(int code) override { FWindow.ProgressNoText(code); }
  void Show() override { FWindow.show(); }
  bool Stopping() const override { return FWindow.Stopping(); }
  int ErrorCount() const override { return FWindow.ErrorCount(); }
  int ErrorRowCount() const override { return FWindow.ErrorRowCount(); }
  void WaitForClose() override { FWindow.WaitForClose(); }

 private:
  TfmDetailProgress FWindow;
};

}  // namespace

// The wizard window as the controller's view: its progress windows and messages, and the
// page models shown in the widgets once the work changed them.
class TWizardWindowView : public IWizardView {
 public:
  // Keeps a reference to the form, which makes this view in CreateController and has to outlive
  // it.
  explicit TWizardWindowView(TfmWizard& form) : FForm(form) {}
  std::unique_ptr<IWizardProgress> OpenProgress() override { return std::make_unique<TDetailProgressView>(&FForm); }
  bool ConfirmWarning(const std::string& text) override { return ConfirmWarningMessage(Q(text)); }
  void ShowInfo(const std::string& text) override { ShowInfoMessage(Q(text)); }
  void ShowWarning(const std::string& text) override { ShowWarningMessage(Q(text)); }
  void ShowError(const std::string& text) override { ShowErrorMessage(Q(text)); }
  void ProcessMessages() override { FForm.ProcessMessages(); }
  // May be null, namely when the form has no source page model or the frame makes no object.
  std::unique_ptr<TCoreDatabase> MakeSource() override { return FForm.CreateConfiguredSource(); }
  void SourceTypeChosen() override { FForm.ShowSourceFrame(); }
  // Brings four page models up to date from their widgets. The source page is not among them;
  // ReadSourceDatabasePage handles that one.
  void ReadPages() override {
    FForm.ReadMigrationTypePage();
    FForm.ReadExtractPage();
    FForm.ReadDataOptionsPage();
    FForm.ReadTransferTypePage();
  }
  void SourceConnected() override {
    const TExtractPageModel& extract = FForm.ExtractPage();
    {
      // Qt reports an index change when clear() empties the box and again when the first item is
      // added. Since extract refers to the live model, a slot that stored such an index would
      // overwrite SchemaIndex before it is used below. The block ends with the braces, before
      // ShowExtractPage runs.
      const QSignalBlocker block(FForm.cbSchemaToExtract);
      FForm.cbSchemaToExtract->clear();
      for (const std::string& schema : extract.Schemas) FForm.cbSchemaToExtract->addItem(Q(schema));
      // An index of -1 leaves the box with no selection.
      FForm.cbSchemaToExtract->setCurrentIndex(extract.SchemaIndex);
    }
    FForm.ShowExtractPage();
    const TDataOptionsPageModel& options = FForm.DataOptionsPage();
    {
      // Blocked for the same reason as the schema box: IsolationIndex is read from the live model
      // only after the list has been rebuilt.
      const QSignalBlocker block(FForm.cbSourceDBIsolationlevel);
      FForm.cbSourceDBIsolationlevel->clear();
      for (const std::string& level : options.IsolationLevels) FForm.cbSourceDBIsolationlevel->addItem(Q(level));
      FForm.cbSourceDBIsolationlevel->setCurrentIndex(options.IsolationIndex);
    }
    FForm.ShowDataOptionsPage();
    FForm.cbUseForwardOnlyCursors->setChecked(options.UseForwardOnlyCursors);
    FForm.ShowTransferTypePage();
  }
  // Shows the pages again without rebuilding the schema and isolation level lists, which
  // SourceConnected has to have filled before.
  void ProjectSchemaApplied() override {
    FForm.ShowExtractPage();
    FForm.ShowDataOptionsPage();
  }
  void SourceObjectsRead(TCoreDatabase& source) override { FForm.SelectSourceObjectsFrame->LoadDatabase(&source); }
  void TargetConverted() override { FForm.ShowTargetTree(); }
  void DataOptionsChanged() override { FForm.ShowDataOptionsPage(); }
  TMyDestinationValues DestinationValues() override { return FForm.ReadDestination(); }
  void ShowDestination(const TMyDestinationValues& values) override { FForm.ShowDestination(values); }
  // The model passed in is not used; ShowTables takes no argument and works with what the frame
  // already has.
  void FillDataTables(const TDataTablesModel&) override { FForm.DataTablesFrame->ShowTables(); }
  void StoreDataTablesEdits() override { FForm.DataTablesFrame->StoreEdits(); }
  void ShowDataTablesCheck(const TDataTablesCheck& check) override { FForm.DataTablesFrame->ShowCheck(check); }
  // The execute panel is hidden in script mode and shown otherwise.
  void TransferTypeApplied() override { FForm.paExecute->setVisible(!FForm.IsScriptMode()); }
  // The choice of migration type also changes the transfer page's texts, so its caption and
  // comment are copied from the model again along with its widgets.
  void MigrationTypeChosen() override {
    FForm.ShowTransferTypePage();
    const TTransferTypePageModel& page = FForm.TransferTypePage();
    FForm.SetPageCaption(kTransferTypePage, Q(page.Caption));
    FForm.SetPageComment(kTransferTypePage, page.Comment);
  }
  int AskRunError(const std::string& text, const std::vector<std::string>& captions) override {
    QStringList buttons;
    for (const std::string& caption : captions) buttons << Q(caption);
    // The captions come from the caller but the list of codes is fixed at three, so a fourth
    // caption would have no code of its own.
    return ShowMessageDlgButtons(Q(text), TDialogKind::dkError, buttons, {100, 101, 102}, 0, 1);
  }
  void SetBusy(bool busy) override {
    if (busy)
      FWait = std::make_unique<THourglass>();
    else
      FWait.reset();
  }

  TStringList ScriptLines() override { return FForm.DatabaseScriptLines(); }
  int ExecutionPoint() override { return FForm.GetExecutionPoint(); }
  void SetExecutionPoint(int line) override { FForm.SetExecutionPoint(line, true); }
  void ShowDatabaseScript(const TStringList& lines) override { FForm.ShowDatabaseScript(lines); }
  void ClearScriptLog() override { FForm.tlSQLScriptLog->clear(); }
  void AddScriptLogRow(int state, int line, int start, const std::string& message, int length) override {
    FForm.AddScriptLogRow(state, line, start, message, length);
  }
  void ScriptExecutionChanged() override {
    FForm.UpdateExecuteButton();
    FForm.StateChanged();
  }
  int AskStatementFailed(const std::string& text) override {
    return ShowMessageDlgButtons(
        Q(text), TDialogKind::dkError,
        {Q(NamedText("sAbort", "Abort")), Q(NamedText("sIgnore", "Ignore")), Q(NamedText("sIgnoreAll", "Ignore All"))},
        {100, 200, 300}, 0, 1);
  }
  std::unique_ptr<IImportProgress> OpenImportProgress() override { return FForm.Run().OpenImportProgress(); }
  IRunLoop& RunLoop() override { return FForm.Run().RunLoop(); }
  bool Confirm(const std::string& text) override { return ConfirmMessage(Q(text)); }
  void ClearRunLog() override { FForm.Run().ClearRunLog(); }
  void AddRunLogLine(const std::string& text, bool bold, bool error, bool blankLineBefore) override {
    FForm.Run().AddRunLogLine(text, bold, error, blankLineBefore);
  }
  TStringList RunLogLines() override { return FForm.Run().RunLogLines(); }
  // Taken from the window title, so it changes whenever the title does.
  std::string ProductName() override { return FForm.windowTitle().toStdString(); }

 private:
  TfmWizard& FForm;
  // Set only between SetBusy(true) and SetBusy(false).
  std::unique_ptr<THourglass> FWait;
};

std::unique_ptr<TWizardController> TfmWizard::MakeController(TWizardControllerPages pages, IWizardView& view) {
  return std::make_unique<TWizardController>(WizardModel(), pages, view);
}

void TfmWizard::CreateController() {
  // The view has to exist before the controller, which receives it by reference. The page models
  // must exist too, because the accessors below hand them over, matched to the fields of
  // TWizardControllerPages by position.
  FView = std::make_unique<TWizardWindowView>(*this);
  FController = MakeController(
      TWizardControllerPages{ConnectionTypePage(), SourceDatabasePage(), ExtractPage(), TransferTypePage(),
                             DataOptionsPage(), DatabaseScriptPage(), MigrationTypePage(), ObjectsToTransferPage(),
                             ScriptOptionsPage(), TargetStructurePage(), ScriptsPage(), DataTablesPage()},
      *FView);
}

std::unique_ptr<TCoreDatabase> TfmWizard::CreateConfiguredSource() const {
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase();
  // No null test is needed for the frame: CreateSourceDatabase returns an object only when there
  // is an active frame.
  if (source) ActiveSourceFrame()->ApplyToCoreDatabase(source.get());
  return source;
}

void TfmWizard::TestSourceConnection() {
  Controller().TestSourceConnection();
}

// ---- data tables and scripts ----

void TfmWizard::SetupSourceScriptEditors() {
  // Dialect and table names are worked out once from the current source database and then given to
  // both editors, the one for the script before and the one for the script after. Call this again
  // when the source changes, as the editors get copies of the lists.
  const TScriptsPageModel::TSourceEditing editing = TScriptsPageModel::SourceEditing(WizardModel().SourceDatabase());
  QStringList tables;
  for (const std::string& table : editing.Tables) tables << Q(table);
  for (TSQLEditFrame* editor : {SourceDBBeforeSQLEditFrame, SourceDBAfterSQLEditFrame}) {
    // The dialect is set first, and only then are the syntax object and its keywords fetched from
    // the lexer, so that the completion list is built from the state after the change.
    editor->SetSQLDialect(editing.Dialect);
    TSQLSyn& syn = editor->seSQLEdit->Lexer().Syn();
    syn.TableNames = editing.Tables;
    QStringList words;
    for (const std::string& word : syn.KeyWords()) words << Q(word);
    // The sum is a new list with the keywords before the tables; the shared table list stays
    // unchanged for the second editor.
    editor->SetAutoCompleteItems(words + tables);
  }
}
