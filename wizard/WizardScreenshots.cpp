#include "WizardScreenshots.h"

#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AboutF.h"
#include "BarFunx.h"
#include "BaseOptions.h"
#include "ConnectFmScreenshots.h"
#include "DialogService.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "MyProfileClasses.h"
#include "OptionsF.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SaveProjectDialogF.h"
#include "Screenshots.h"
#include "SelectProjectF.h"
#include "WizardF.h"

namespace {

// Restores the previous dialog service when the tour ends, also on an error.
class TServiceScope {
 public:
  explicit TServiceScope(TDialogService* service) : FPrevious(SetDialogService(service)) {}
  ~TServiceScope() { SetDialogService(FPrevious); }

 private:
  TDialogService* FPrevious;
};

}  // namespace

void WriteExampleProject(const std::string& fileName) {
  TMyProjectInfo project;
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  project.SourceDatabase().DBName = "/home/anna/data/nwind.mdb";
  TMyDestConnectionInfo& dest = project.GetMyDestinationDatabase();
  dest.Host = "db.example.lan";
  dest.Port = "3306";
  dest.Login = "migrate";
  dest.DBName = "northwind";
  struct Table {
    const char *Source, *Dest;
    TDataImportMode Mode;
    const char* Key;
  };
  const Table tables[] = {{"Customers", "customers", TDataImportMode::dimInsertAll, nullptr},
                          {"Orders", "orders", TDataImportMode::dimInsertUpdate, "OrderID"},
                          {"Order Details", "order_details", TDataImportMode::dimUpdate, nullptr}};
  for (const Table& t : tables) {
    TImportTable* table = project.ImportTableList().Add();
    table->Imported = true;
    table->SourceTable = t.Source;
    table->DestTable = t.Dest;
    table->DataImportMode = t.Mode;
    if (t.Key) {
      TImportField* field = table->Fields.Add();
      field->SourceField = t.Key;
      field->DestField = t.Key;
      field->KeyField = true;
    }
  }
  project.DataOptions().UseSQLLogFile = true;
  project.DataOptions().SQLLogFileName = "/home/anna/logs/errors.txt";
  project.SaveToFile(fileName);
}

QStringList WriteWizardScreenshots(const QString& dir) {
  TScreenshotSession session(dir);
  TScreenshotDialogs dialogs(session);
  TServiceScope scope(&dialogs);
  QTemporaryDir scratch;
  if (!scratch.isValid()) throw std::runtime_error("cannot create a temporary folder for the example project");
  const std::string example = (scratch.path() + "/Northwind to MySQL.xml").toStdString();
  WriteExampleProject(example);

  std::unique_ptr<TfmMyWizard> form = TfmMyWizard::Create();
  TBaseWizardModel& model = form->Model();
  TBaseOptions& options = model.Options();
  // In memory only: the tour never saves the options.
  options.AskLoadProject = false;
  options.LoadProjectMessage = true;
  options.RecentProjects().Clear();
  form->show();
  for (int i = 0; i < model.PageCount(); ++i) {
    if (model.Page(i).Name() == kSummaryPage) {
      dialogs.Next("fmGotoWizardPage");
      model.LoadProject(example);
    }
    model.SetActiveIndex(i);
    session.Save(
        *form, QString("wizard-%1-%2").arg(i + 1, 2, 10, QChar('0')).arg(QString::fromStdString(model.Page(i).Name())));
  }
  model.SetActiveIndex(0);
  form->pmMainMenu->popup(form->bOptions->mapToGlobal(QPoint(0, 0)));
  session.Save(*form->pmMainMenu, "wizard-options-menu");
  form->pmMainMenu->hide();

  dialogs.Next("fmAbout");
  ShowAboutBox(form.get());
  if (auto* migrate = dynamic_cast<TMigrateOptions*>(&options)) {
    TfmOptions preferences(form.get());
    dialogs.Next("fmOptions");
    TMigrateOptions copy = *migrate;
    preferences.Execute(copy);
  }
  TStringList recent;
  recent.Add(example);
  recent.Add((scratch.path() + "/Moved away.xml").toStdString());
  std::string file;
  bool dontShow = false, browse = false;
  dialogs.Next("fmSelectProject", 0, [](QDialog& d) {
    if (auto* list = d.findChild<QTreeWidget*>("tlRecentProjects")) list->setCurrentItem(list->topLevelItem(1));
  });
  ShowSelectProjectDialog(model.ClassFactory(), recent, file, dontShow, browse, form.get());
  std::string saveName = example;
  dialogs.Next("fmSaveProjectDialog");
  ShowSaveProjectDialog(
      saveName, options, [](const std::string&) { return true; }, DefaultSaveProjectLinks(), form.get());

  dialogs.Next("message-information");
  ShowInfoMessage("Test connection succeeded!");
  dialogs.Next("message-warning");
  ShowWarningMessage("Can't load the \"Orders.xml\" file.\r\nIt's broken or isn't a correct Tarvosk Project File.");
  dialogs.Next("message-error");
  ShowErrorMessage("Connection Failed:\r\nAccess denied for user 'migrate'@'db.example.lan' (using password: YES)");
  dialogs.Next("message-confirm-quit");
  bool checked = false;
  ShowMessageCheckDlg("Are you sure you wish to quit Tarvosk?", TDialogKind::dkConfirmation, mbYesNo,
                      "Quit without confirmation", checked);
  dialogs.Next("message-input");
  QString value = "northwind";
  InputQueryDlg("New Database", "Name of the new database:", value);

  QWidget window;
  window.setWindowTitle("SQL Editor");
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* editor = new TSQLEditFrame(&window);
  layout->addWidget(editor);
  editor->SetSQLDialect(TSQLDialect::sqlMySQL);
  TStringList script;
  script.SetText(
      "-- Clear the target before the copy\r\n"
      "/* order lines first,\r\n   then the orders */\r\n"
      "DELETE FROM `order_details` WHERE `OrderID` > 10248;\r\n"
      "DELETE FROM orders WHERE ShipCountry = 'Deutschland' AND Freight >= 12.5;\r\n"
      "UPDATE customers SET City = \"Zürich\" WHERE CustomerID = 'CHOPS';\r\n"
      "SELECT COUNT(*), MAX(OrderDate) FROM orders GROUP BY EmployeeID;\r\n");
  editor->SetLines(script);
  editor->seSQLEdit->SetErrorLine(5);
  window.resize(640, 240);
  session.Save(window, "sql-edit-frame");
  TBarManager manager;
  editor->SetBarManager(&manager);
  editor->UpdateActions();
  editor->PopupMenu()->popup(QPoint(0, 0));
  session.Save(*editor->PopupMenu(), "sql-edit-frame-menu");
  editor->PopupMenu()->hide();
  form->hide();
  WriteConnectionFrameScreenshots(session, dialogs);
  return session.Written();
}
