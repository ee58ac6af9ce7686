// TfmMyWizard: the MySQL wizard's window: the target's texts, lists and dialogs, and the
// MySQL connection frame (the MySQL controller does the target's work).
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "BaseEngine.h"
#include "ConnectEditors.h"
#include "CoreMetaConvertor.h"
#include "MyDBConnectFm.h"
#include "MyEditColumnF.h"
#include "MyEditDataTypeMapF.h"
#include "MyEditTableF.h"
#include "MyEngine.h"
#include "MyProfileClasses.h"
#include "MyProjectMapping.h"
#include "MySQLCommon.h"
#include "MySQLDBConvertor.h"
#include "MySQLImportEngine.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "MyWizardTexts.h"
#include "ProfileClasses.h"
#include "SSHConnectFm.h"
#include "Stream.h"
#include "StringList.h"
#include "TextFunx.h"
#include "WizardF.h"
#include "WizardPageTools.h"

using namespace wizardpage;

TfmMyWizard::TfmMyWizard(QWidget* parent) : TfmWizard(std::make_unique<TMyWizardModel>(), parent) {
  setObjectName("fmMyWizard");
}

// Runs in two steps after construction: the arguments are stored first, then FormCreate runs. By
// then the object is a complete TfmMyWizard, so virtual calls made from there reach the overrides
// in this class, which calls from a base constructor would not. The caller owns the returned
// window.
std::unique_ptr<TfmMyWizard> TfmMyWizard::Create(const std::vector<std::string>& arguments) {
  auto form = std::make_unique<TfmMyWizard>();
  form->SetArguments(arguments);
  form->FormCreate();
  return form;
}

// The frame is made on the first call and the same one is returned afterwards; the window is its
// Qt parent and deletes it. ReadDestination and ShowDestination use MyDBConnectFrame without
// making it, so this must have been called before either of them.
TBaseConnectFrame* TfmMyWizard::GetDestConnectFrame() {
  if (!MyDBConnectFrame) MyDBConnectFrame = new TMyDBConnectFrame(this);
  return MyDBConnectFrame;
}

// The base version goes first, so the MySQL texts set here are the ones that stay. The combo boxes
// are then filled before the pages are shown.
void TfmMyWizard::InitPages() {
  TfmWizard::InitPages();
  SetPageCaption("tsTargetDBStructure", "MySQL Database Structure");
  SetPageCaption("tsDatabaseScript", "MySQL Database SQL Script");
  laExtractSpecifiedHint->setText(
      "Specify required database objects and table attributes to extract their definition from the source database. "
      "Use this mode to extract not the whole database structure, but only specific information from a large "
      "database. This can save your time to analyze source database.");
  laDirectMigrationHint->setText("Use this way if you can connect to your destination MySQL database directly.");
  laGenerateScriptHint->setText("You don't need to connect to the destination MySQL database now this way.");
  cbConvertDefaults->setText("Generate DEFAULT values for columns");
  cbGenerateDropTables->setText("Generate DROP IF EXISTS statements for tables");
  laRecsInBlockHint->setText(
      "Increasing of this parameter makes speed up but it can cause a 'MySQL server has gone away' error when value "
      "of max_allowed_packed variable of MySQL server is small.");
  cbDisableForeignKeyChecks->setVisible(true);
  cbRollbackOnError->setText(
      "Rollback on error (This option is useful for transaction-safe tables only such as InnoDB or Falcon)");
  laIsolationLevel->setText("isolation level");

  // The script file's character sets, the storage engines and the table character sets, with
  // the choices the MySQL controller gave the page models.
  const TMyPageLists lists = MyPageLists();
  {
    // clear and the first addItem both change the current index. The blocker keeps those passing
    // values from anything connected to the combo box until the end of this block.
    const QSignalBlocker block(cbDestSQLFileEncoding);
    cbDestSQLFileEncoding->clear();
    for (const std::string& charset : TransferTypePage().FileCharsets) cbDestSQLFileEncoding->addItem(Q(charset));
    // As wide as its longest entry, shut and open, so that no set's description is cut.
    cbDestSQLFileEncoding->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The hint depends on the entries under the AdjustToContents policy, so it is measured only
    // after the list is filled. The drop-down view has a width of its own and is given the same
    // minimum.
    cbDestSQLFileEncoding->setMinimumWidth(cbDestSQLFileEncoding->sizeHint().width());
    cbDestSQLFileEncoding->view()->setMinimumWidth(cbDestSQLFileEncoding->sizeHint().width());
  }
  {
    const QSignalBlocker block(cbMySQLDefaultEngine);
    cbMySQLDefaultEngine->clear();
    for (const std::string& engine : lists.Engines) cbMySQLDefaultEngine->addItem(Q(engine));
    // An engine that is not in the list makes findText return -1, which leaves the combo box with
    // nothing selected. The character set below falls back to its first entry instead.
    cbMySQLDefaultEngine->setCurrentIndex(cbMySQLDefaultEngine->findText(Q(ScriptOptionsPage().TableEngine)));
  }
  {
    const QSignalBlocker block(cbMySQLDefaultCharset);
    cbMySQLDefaultCharset->clear();
    for (const std::string& charset : lists.TableCharsets) cbMySQLDefaultCharset->addItem(Q(charset));
    const int chosen = cbMySQLDefaultCharset->findText(Q(ScriptOptionsPage().TableCharset));
    // Turns "not found" into the first entry: -1 becomes 0, while a match at 3 stays 3.
    cbMySQLDefaultCharset->setCurrentIndex(chosen > 0 ? chosen : 0);
  }
  // These calls come after the lists are filled, because a combo box can only select an entry it
  // already has.
  ShowTransferTypePage();
  ShowDataOptionsPage();
  FillTypeMappings();
}

// Hands out a way to make the editor rather than an editor: each call of the returned function
// builds a new dialog, owned by whoever called it.
TfmEditDataTypeMap::TFactory TfmMyWizard::GetTypeMapEditorClass() const {
  return [](QWidget* parent) { return std::make_unique<TfmMyEditDataTypeMap>(parent); };
}

// columnName goes in as the old name and comes out as the new one, so the old name is copied
// before the dialog can overwrite it. The controller needs both to follow the rename. It is also
// called when OK leaves the name as it was; when the dialog returns false it is not told anything.
bool TfmMyWizard::EditColumn(const std::string& tableName, std::string& columnName) {
  const std::string oldName = columnName;
  if (!ShowEditColumnDialog(tableName, columnName, MyController().MyTarget(), GetTargetServerVersion(), this))
    return false;
  MyController().ColumnRenamed(tableName, oldName, columnName);
  return true;
}

// Works like EditColumn, with tableName overwritten by the dialog. False covers a cancelled dialog
// and also a table that the target database does not have, and in both cases no rename is passed
// on.
bool TfmMyWizard::EditTable(std::string& tableName) {
  const std::string oldName = tableName;
  if (!ShowEditTableDialog(tableName, MyController().MyTarget(), GetTargetServerVersion(), this)) return false;
  MyController().TableRenamed(oldName, tableName);
  return true;
}

// The reference cast throws std::bad_cast if the controller is of another class. It therefore
// depends on MakeController below creating a TMyWizardController.
TMyWizardController& TfmMyWizard::MyController() const {
  return dynamic_cast<TMyWizardController&>(Controller());
}

std::unique_ptr<TWizardController> TfmMyWizard::MakeController(TWizardControllerPages pages, IWizardView& view) {
  return std::make_unique<TMyWizardController>(WizardModel(), pages, view);
}

namespace {

// The SSH values reach the frame only when it has an SSH part; without one they are dropped and
// the other values are still shown.
void ShowMyDestination(TMyDBConnectFrame& frame, const TMyDestinationValues& values) {
  frame.SetHost(values.Host);
  frame.SetPort(values.Port);
  frame.SetLogin(values.Login);
  frame.SetPassword(values.Password);
  frame.SetDBName(values.DBName);
  frame.SetCompressedProtocol(values.CompressData);
  frame.SetUseSSHTunnel(values.SSHEnable);
  if (ISSHConnectFrame* ssh = frame.GetSSHFrame()) {
    ssh->SetHost(values.SSHHost);
    ssh->SetPort(values.SSHPort);
    ssh->SetLogin(values.SSHLogin);
    ssh->SetPassword(values.SSHPassword);
    ssh->SetPrivateKey(values.SSHPrivateKey);
    ssh->SetKeyAuth(values.SSHKeyAuth);
  }
}

}  // namespace

// Needs the frame that GetDestConnectFrame creates; there is no null check here.
TMyDestinationValues TfmMyWizard::ReadDestination() {
  return MyDBConnectFrame->ConnectionValues();
}

void TfmMyWizard::ShowDestination(const TMyDestinationValues& values) {
  ShowMyDestination(*MyDBConnectFrame, values);
}
