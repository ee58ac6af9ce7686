/*
 * Drives the real wizard, its dialogs and some stand-alone widgets over sample data and saves a
 * picture at each stop. WriteWizardScreenshots installs a TScreenshotDialogs as the dialog service
 * for its whole run, then hands one form and one session from step to step. The walk through the
 * pages comes first and feeds the wizard from a small SQLite source; the example project is loaded
 * only after it. A dialog's picture name is announced with dialogs.Next ahead of the step that
 * opens the dialog. A standard exception during the walk ends that walk alone, while one from the
 * later steps reaches the caller.
 */
#include "WizardScreenshots.h"

#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>
#include <set>

#include "AboutF.h"
#include "BarFunx.h"
#include "BaseEngine.h"
#include "BaseOptions.h"
#include "BaseSqlParser.h"
#include "ConnectFmScreenshots.h"
#include "CoreMetaConvertor.h"
#include "DataFilterBuilderF.h"
#include "DataTablesFm.h"
#include "DetailedProgressF.h"
#include "DialogService.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "MyDBConnectFm.h"
#include "MyEditColumnF.h"
#include "MyEditTableF.h"
#include "MyProfileClasses.h"
#include "MySQLDBConvertor.h"
#include "MySQLMeta.h"
#include "ODBCConnectFm.h"
#include "OptionsF.h"
#include "SQLEditFm.h"
#include "SQLMemo.h"
#include "SaveProjectDialogF.h"
#include "Screenshots.h"
#include "SelectProjectF.h"
#include "SelectSourceObjectsFm.h"
#include "WizardF.h"
#include "WizardLogic.h"
#include "WizardModel.h"
#include "WizardRunScreenshots.h"

namespace {

// Restores the previous dialog service when the tour ends, also on an error.
class TServiceScope {
 public:
  // SetDialogService returns the service it replaces, so one call installs the new one and
  // remembers the old one.
  explicit TServiceScope(TDialogService* service) : FPrevious(SetDialogService(service)) {}
  ~TServiceScope() { SetDialogService(FPrevious); }

 private:
  TDialogService* FPrevious;
};

}  // namespace

// Builds a project in memory and saves it under the given name. The host, login and paths are
// sample values; nothing here connects to them.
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
    // A null key means that the table gets no field entries. Just Orders, which is imported with
    // insert-or-update, has one: OrderID, mapped to the same name and marked as key.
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

namespace {

// The sample source of the tour: a small order book in an SQLite file, reached through a
// file data source of the SQLite ODBC driver.
std::string MakeSampleSource(const QString& folder) {
  // Creates the database file and a DSN file beside it in the given folder, and returns the path
  // of the DSN file, not of the database. Errors are thrown, which ends the walk in WalkThePages.
  const std::string database = (folder + "/orderbook.db").toStdString();
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed. Closing
    // a null handle does nothing.
    sqlite3_close(db);
    throw std::runtime_error("cannot create the sample database " + database);
  }
  // Tables come before those that refer to them, and their rows follow in the same order. The
  // orders table has four columns with total as the last, which the walk uses when it selects the
  // field at index 3.
  const char* const script =
      "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, city VARCHAR(30), "
      "country VARCHAR(30) DEFAULT 'Germany');"
      "CREATE TABLE products (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, price NUMERIC(10,2));"
      "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), "
      "ordered DATE, total NUMERIC(12,2));"
      "CREATE INDEX orders_ordered ON orders(ordered);"
      "CREATE TABLE order_lines (order_id INTEGER REFERENCES orders(id), product_id INTEGER REFERENCES "
      "products(id), qty INTEGER NOT NULL, PRIMARY KEY (order_id, product_id));"
      "INSERT INTO customers VALUES (1, 'Alfreds Futterkiste', 'Berlin', 'Germany'), (2, 'Bon app', "
      "'Marseille', 'France'), (3, 'Ernst Handel', 'Graz', 'Austria');"
      "INSERT INTO products VALUES (1, 'Chai', 18), (2, 'Chang', 19), (3, 'Aniseed Syrup', 10);"
      "INSERT INTO orders VALUES (10248, 1, '1996-07-04', 440), (10249, 2, '1996-07-05', 1863.4);"
      "INSERT INTO order_lines VALUES (10248, 1, 12), (10248, 3, 10), (10249, 2, 9);";
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, script, nullptr, nullptr, &error) == SQLITE_OK;
  // The text is copied before sqlite3_free releases it, and the database is closed before a
  // failure is thrown, so neither is left open on the error path. On success the pointer stays
  // null.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (!ok) throw std::runtime_error("cannot fill the sample database: " + message);
  const std::string dsn = (folder + "/orderbook.dsn").toStdString();
  // The stream is a temporary that is closed at the end of this statement, so the file is fully
  // written when its path is returned.
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << database << "\n";
  return dsn;
}

// Looks for an exact text in the first column, among the top rows or the direct children of the
// given parent. It does not search deeper and returns null when nothing matches, which callers
// check.
QTreeWidgetItem* Row(QTreeWidget& tree, const QString& text, QTreeWidgetItem* parent = nullptr) {
  const int n = parent ? parent->childCount() : tree.topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : tree.topLevelItem(i);
    if (item->text(0) == text) return item;
  }
  return nullptr;
}

// Walks the pages over the sample source, writing each page as it is reached: a
// structure-and-data migration into a script file (no server needed), then the additional
// scripts page of data-only runs. The dialogs of the pages follow. A page that cannot go
// on (no SQLite driver, say) ends the walk; the remaining pages are written as they are.
void WalkThePages(TfmMyWizard& form, TScreenshotSession& session, TScreenshotDialogs& dialogs, const QString& folder) {
  TBaseWizardModel& model = form.Model();
  const auto shot = [&](const QString& suffix = QString()) {
    form.UpdateActions();
    const int index = model.ActiveIndex();
    // The page number counts from 1 and is padded to two digits, so index 4 gives "wizard-05-"
    // followed by the page name. The suffix keeps several pictures of one page apart.
    session.Save(form, QString("wizard-%1-%2%3")
                           .arg(index + 1, 2, 10, QChar('0'))
                           .arg(QString::fromStdString(model.Page(index).Name()))
                           .arg(suffix));
  };
  // Throws when the wizard refuses to go on and also when it lands on a page other than the
  // expected one. Later steps can thus count on the right page being active.
  const auto next = [&](const char* page) {
    if (!model.GoNext() || !model.IsActive(page))
      throw std::runtime_error(std::string("the walk stopped before ") + page);
  };
  // Stays empty until the walk has reached the summary page. If the walk stops sooner, the loop at
  // the end goes through every page but the finish page; if just a dialog fails afterwards, the
  // pages already count as written.
  std::set<std::string> written;
  try {
    const std::string dsn = MakeSampleSource(folder);
    model.SetActiveIndex(form.IndexOfPage(kWelcomePage));
    shot();
    next("tsConnectionType");
    form.rbODBC->setChecked(true);
    shot();
    // The name set next is the path of a .dsn file, so the frame is switched to file data sources
    // first.
    form.ODBCConnectFrame->SetUseFileDSN(true);
    form.ODBCConnectFrame->SetDBName(dsn);
    next("tsSourceDatabase");
    shot();
    next("tsSourceObjectsToExtract");
    shot();
    next("tsMigrationType");
    shot();
    next("tsSourceDBObjectsToTransfer");
    QTreeWidget& objects = *form.SelectSourceObjectsFrame->tlSourceDB;
    if (QTreeWidgetItem* orders = Row(objects, "orders")) {
      orders->setExpanded(true);
      if (QTreeWidgetItem* fields = Row(objects, "Fields", orders)) {
        fields->setExpanded(true);
        // Index 3 is the fourth field, total, after id, customer_id and ordered. With fewer fields
        // the selection is left alone.
        if (fields->childCount() > 3) objects.setCurrentItem(fields->child(3));
      }
    }
    shot();
    next("tsTransferType");
    form.MyDBConnectFrame->SetHost("db.example.lan");
    form.MyDBConnectFrame->SetLogin("migrate");
    form.MyDBConnectFrame->SetDBName("orderbook");
    // The connection values are only typed in for this picture. Switching to a script file
    // afterwards lets the walk go on without a server, and the page is then taken a second time.
    shot("-direct");
    form.rbGenerateScript->setChecked(true);
    form.cbAddCreateDatabase->setChecked(true);
    form.cbAddUseDatabase->setChecked(true);
    form.edSingleFilename->setText(folder + "/orderbook.sql");
    form.edCreateDBName->setText("orderbook");
    shot();
    // The script file's character sets, the list open.
    form.cbDestSQLFileEncoding->showPopup();
    // No event loop is running here, so the events that lay out and paint the open list are
    // handled by hand before the picture is taken. The list is a window of its own, which is why
    // its window is saved and not the form.
    QApplication::processEvents();
    session.Save(*form.cbDestSQLFileEncoding->view()->window(), "wizard-transfer-type-file-charsets");
    form.cbDestSQLFileEncoding->hidePopup();
    next("tsAdvancedOptions");
    shot();
    next("tsTargetDBStructure");
    QTreeWidget& target = *form.tlTargetDB;
    if (QTreeWidgetItem* orders = Row(target, "orders")) {
      orders->setExpanded(true);
      if (QTreeWidgetItem* fields = Row(target, "Fields", orders)) {
        fields->setExpanded(true);
        if (fields->childCount() > 3) target.setCurrentItem(fields->child(3));
      }
    }
    shot();
    next("tsDatabaseScript");
    shot();
    {
      // How an execution on a server looks: the first statements ran, one failed.
      std::unique_ptr<TBaseParser> parser = GetGlobalEngine()->CreateScriptParser();
      const std::vector<TScriptStatement> statements = SplitScriptFrom(form.DatabaseScriptLines(), 1, *parser);
      form.paExecute->setVisible(true);
      // Takes at most seven statements: indexes 0 to 5 are logged as succeeded, and index 6 as
      // failed with the execution point on its line. That agrees with the count of 7 in the
      // closing message. Nothing is executed.
      for (size_t i = 0; i < statements.size() && i < 7; ++i) {
        const TScriptStatement& st = statements[i];
        if (i < 6) {
          form.AddScriptLogRow(ScriptLogState::Succeeded, st.Line, st.Start, "OK", st.Length);
        } else {
          form.AddScriptLogRow(ScriptLogState::Failed, st.Line, st.Start, "Table 'customers' already exists",
                               st.Length);
          form.SetExecutionPoint(st.Line, true);
        }
      }
      // The line -1 leaves the line cell empty, so this row offers no statement to go to.
      form.AddScriptLogRow(ScriptLogState::Interrupted, -1, 0,
                           "Interrupted by user!\r\nStatements processed: 7\r\nErrors occurred: 1", 0);
      shot("-execution");
      form.tlSQLScriptLog->clear();
      form.SetExecutionPoint(0, false);
      form.paExecute->setVisible(false);
    }
    next("tsDataTables");
    // The customers' rows filtered through the page's own Filter button, in both views.
    TDataTablesFrame& tables = *form.DataTablesFrame;
    for (int i = 0; i < tables.RowCount(); ++i)
      if (tables.Row(i).DestTable == "customers") tables.FocusRow(i);
    // The callback receives the dialog and enters the filter for the picture. The cast leaves a
    // dialog of another type unchanged. It must be registered before the next call opens the
    // dialog on the focused row.
    dialogs.Next("fmDataFilterBuilder", 1, [](QDialog& d) {
      if (auto* f = dynamic_cast<TfmDataFilterBuilder*>(&d))
        f->ShowFilter("country = 'Germany' AND (city = 'Berlin' OR id > 100)");
    });
    tables.EditFilterOfFocusedRow();
    dialogs.Next("fmDataFilterBuilder-sql", 0, [](QDialog& d) {
      if (auto* f = dynamic_cast<TfmDataFilterBuilder*>(&d)) f->ChangePage(true);
    });
    tables.EditFilterOfFocusedRow();
    shot();
    next("tsDataOptions");
    shot();
    // This page is reached by its index, because it belongs to data-only runs and the walk set up
    // a different one. Its pictures need no more than its own widgets filled.
    model.SetActiveIndex(form.IndexOfPage("tsScripts"));
    TStringList lines;
    lines.SetText("DELETE FROM order_lines;\r\nDELETE FROM orders WHERE ordered < '1996-01-01';\r\n");
    form.DestDBBeforeImportSQLEditFrame->SetLines(lines);
    if (QTreeWidgetItem* dest = form.tlScriptType->topLevelItem(1)) form.tlScriptType->setCurrentItem(dest->child(0));
    shot();
    // Goes back to the page where the walk left off, so that the next step leads to the summary.
    model.SetActiveIndex(form.IndexOfPage("tsDataOptions"));
    next(kSummaryPage);
    shot();
    for (const char* page :
         {"tsConnectionType", "tsSourceDatabase", "tsSourceObjectsToExtract", "tsMigrationType",
          "tsSourceDBObjectsToTransfer", "tsTransferType", "tsAdvancedOptions", "tsTargetDBStructure",
          "tsDatabaseScript", "tsDataTables", "tsScripts", "tsDataOptions", kSummaryPage, kWelcomePage})
      written.insert(page);

    // The dialogs of the pages, over what the walk made.
    auto& rule =
        *form.WizardModel().Convertor().FieldMaps().GetItem(form.tlDataTypeMappings->topLevelItemCount() > 8 ? 8 : 0);
    // The dialog edits a copy, so whatever it does leaves the convertor's own rule as it was. The
    // rule is the ninth one, or the first when the list has eight rows or fewer.
    TMyFieldMap copy;
    copy.Assign(rule);
    dialogs.Next("fmMyEditDataTypeMap");
    TfmEditDataTypeMap::Execute(form.GetTypeMapEditorClass(), copy, &form.WizardModel().TargetModel(), &form);
    // A cast to a reference throws std::bad_cast when the model is of another type. The handler
    // below catches that too, and the remaining dialogs are then left out.
    auto& targetModel = dynamic_cast<TMyDatabase&>(form.WizardModel().TargetModel());
    std::string column = "total";
    dialogs.Next("fmEditColumn");
    ShowEditColumnDialog("orders", column, targetModel, form.GetTargetServerVersion(), &form);
    std::string table = "orders";
    dialogs.Next("fmEditTable");
    ShowEditTableDialog(table, targetModel, form.GetTargetServerVersion(), &form);
    dialogs.Next("message-script-error");
    ShowMessageDlgButtons(
        "Error on execution statement at line 12:\r\rYou have an error in your SQL syntax; check the "
        "manual that corresponds to your MariaDB server version for the right syntax to use near "
        "'TABLEX `orders`(' at line 1\r\r\rYou can abort the script execution, correct the "
        "statement, then continue by pressing the 'Execute Database Script' button.",
        TDialogKind::dkError, {"Abort", "Ignore", "Ignore All"}, {100, 200, 300}, 0, 1);
  } catch (const std::exception& e) {
    // The failure is reported but not passed on, so the caller still gets the remaining pictures.
    std::fprintf(stderr, "Tarvosk: the picture tour shows the pages without a source: %s\n", e.what());
  }
  for (int i = 0; i < model.PageCount(); ++i)
    if (!written.count(model.Page(i).Name()) && model.Page(i).Name() != kFinishPage) {
      model.SetActiveIndex(i);
      shot();
    }
}

// Feeds the window a fixed sequence of progress messages, so it looks busy while no task is
// running. It is saved twice, once in each setting of ShowPage.
void WriteProgressScreenshot(TScreenshotSession& session) {
  TfmDetailProgress window;
  window.setWindowTitle("Progress");
  for (const char* task : {"Refreshing tables...", "Refreshing indices...", "Refreshing primary and unique keys...",
                           "Refreshing foreign keys...", "Visualizing..."})
    window.AddTask(task, 0);
  window.Progress(1, 10);
  for (int i = 0; i < 5; ++i) window.Progress(2, -1);
  window.Progress(15, 1);
  window.ProgressText(16, "Table orders: Unknown data type for field ordered_at");
  window.Progress(15, 5);
  window.SetShowDetails(true);
  window.ShowPage(false);
  session.Save(window, "fmDetailProgress");
  window.ShowPage(true);
  session.Save(window, "fmDetailProgress-errors");
}

}  // namespace

QStringList WriteWizardScreenshots(const QString& dir) {
  TScreenshotSession session(dir);
  TScreenshotDialogs dialogs(session);
  // Declared after dialogs and therefore destroyed before it, so the earlier service is back in
  // place by the time dialogs is gone.
  TServiceScope scope(&dialogs);
  // The folder and its files are deleted when this object goes. The form is created later and so
  // destroyed sooner, which means the files outlive the wizard that uses them.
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
  // Drawn at the size the wizard opens at, which every page must fit.
  form->show();
  WalkThePages(*form, session, dialogs, scratch.path());
  WriteRunScreenshots(*form, session, scratch.path());
  WriteProgressScreenshot(session);
  // The project is loaded after the page pictures, which show the sample source and not the
  // example project.
  dialogs.Next("fmGotoWizardPage");
  model.LoadProject(example);
  model.SetActiveIndex(0);
  // popup returns at once, unlike exec, so the open menu can be saved and then hidden.
  form->pmMainMenu->popup(form->bOptions->mapToGlobal(QPoint(0, 0)));
  session.Save(*form->pmMainMenu, "wizard-options-menu");
  form->pmMainMenu->hide();

  dialogs.Next("fmAbout");
  ShowAboutBox(form.get());
  if (auto* migrate = dynamic_cast<TMigrateOptions*>(&options)) {
    TfmOptions preferences(form.get());
    dialogs.Next("fmOptions");
    // The options dialog works on a copy, so the model keeps its own options. If they are of
    // another type, this picture is left out.
    TMigrateOptions copy = *migrate;
    preferences.Execute(copy);
  }
  TStringList recent;
  recent.Add(example);
  // This file is never created, so the list holds one project that exists and one that does not.
  // The callback below selects the missing one, at index 1.
  recent.Add((scratch.path() + "/Moved away.xml").toStdString());
  std::string file;
  bool dontShow = false, browse = false;
  dialogs.Next("fmSelectProject", 0, [](QDialog& d) {
    if (auto* list = d.findChild<QTreeWidget*>("tlRecentProjects")) list->setCurrentItem(list->topLevelItem(1));
  });
  ShowSelectProjectDialog(model.ClassFactory(), recent, file, dontShow, browse, form.get());
  std::string saveName = example;
  dialogs.Next("fmSaveProjectDialog");
  // The callback answers true for any name. The chosen name ends up in saveName and is not used
  // again.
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
  // The sample mixes both comment styles, backquoted and plain names, single and double quotes,
  // numbers and a letter outside ASCII, so one picture shows how the editor draws them.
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
  // The plain editor has been saved by now. The manager is set and the actions are updated before
  // the popup menu is opened for its own picture.
  editor->SetBarManager(&manager);
  editor->UpdateActions();
  editor->PopupMenu()->popup(QPoint(0, 0));
  session.Save(*editor->PopupMenu(), "sql-edit-frame-menu");
  editor->PopupMenu()->hide();
  form->hide();
  WriteConnectionFrameScreenshots(session, dialogs);
  return session.Written();
}
