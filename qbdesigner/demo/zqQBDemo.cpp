// zqqbdemo: the visual query builder on its own.
//   zqqbdemo [--database FILE.db | --connect ODBC-CONNECTION-STRING] [--sql TEXT] [--screenshots DIR]
// Without --database or --connect it makes a sample order book in a temporary folder.
// --screenshots writes pictures of the builder with a three-table query and with a union
// (over another catalogue: one picture of the builder with the --sql query) into DIR and
// ends (it runs offscreen or under xvfb-run as well).
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <optional>

#include "DialogService.h"
#include "Screenshots.h"
#include "zqAddObject.h"
#include "zqProcParams.h"
#include "zqQBDatasource.h"
#include "zqQBDemoWindow.h"
#include "zqQBLink.h"
#include "zqQBQuery.h"
#include "zqQBSelectList.h"
#include "zqQBSelectListControl.h"
#include "zqQBStandardParts.h"
#include "zqQBWidget.h"
#include "zqQueryBuilder.h"

namespace {

// The tables and columns are those CreateSampleDatabase makes, so a change there has to be
// followed here. The two joins give the screenshot code links to look for.
const char* const kThreeTables =
    "select c.name, c.city, o.id, o.ordered_on, l.quantity from customers c inner join orders o on o.customer_id = "
    "c.id left outer join order_lines l on l.order_id = o.id where o.ordered_on >= '2024-01-01' order by o.ordered_on";
// The second member selects null beside the title because both sides of a union need the same
// number of columns, here two.
const char* const kUnion =
    "select c.name, c.city from customers c where c.city = 'Oslo' union all select p.title, null from products p";

// The designer's dialogs, each photographed by the screenshot dialog service and closed.
void WriteDialogScreenshots(TzqQBDemoWindow& window, TScreenshotSession& session) {
  // Each picture takes two steps: Next gives the name for the dialog to come, then a call opens
  // that dialog. The order of the pairs matters, since a call without its Next would have no name
  // of its own.
  TScreenshotDialogs dialogs(session);
  TDialogService* previous = SetDialogService(&dialogs);
  TzqQueryBuilder& qb = window.Builder().Builder();
  TzqUnionSubQuery& member = *qb.Query()->GetUnionSubQuery(0);
  std::vector<TzqDatasource*> sources = member.GetDatasources();
  TzqDatasourceGroup* root = member.RootGroup();
  // Only the direct children of the root group are searched, and the first link found is enough. A
  // query without a root group or a link gives no link picture.
  for (int i = 0; root && i < root->GetChildCount(); ++i)
    if (auto* link = dynamic_cast<TzqLink*>(root->GetChild(i))) {
      dialogs.Next("dialog-link-properties");
      link->ShowPropertiesDialog();
      break;
    }
  if (!sources.empty()) {
    dialogs.Next("dialog-datasource-properties");
    sources.front()->ShowPropertiesDialog();
  }
  // The callback prepares the dialog before its picture: with a table in the list the first one is
  // selected, and an empty list is left as it is.
  dialogs.Next("dialog-add-object", 0, [](QDialog& d) {
    if (auto* form = qobject_cast<TzqAddObjectForm*>(&d)) {
      QListWidget* tables = form->List(TzqAddObjectModel::pgTables);
      if (tables->count() > 0) tables->item(0)->setSelected(true);
    }
  });
  qb.ShowAddObjectForm();
  dialogs.Next("dialog-procedure-parameters", 0, [](QDialog& d) {
    if (auto* form = qobject_cast<TzqProcedureParams*>(&d)) form->eParams->setText("2024, 'EU'");
  });
  member.AddProcedure("order_totals", "t");
  // The local service dies at the end of this function, so the previous one has to be back in
  // place before that.
  SetDialogService(previous);
}

// The columns grid with the toolbar column and a sort type being typed.
void WriteGridScreenshot(TzqQBDemoWindow& window, TScreenshotSession& session) {
  TzqQueryBuilder& qb = window.Builder().Builder();
  TzqSelectList& list = *qb.Query()->GetUnionSubQuery(0)->SelectList();
  auto* grid = list.GetControlAs<TzqQueryBuilderSelectListControl>(0);
  if (!grid) return;
  // The toolbar column is switched on before ColumnOf is asked, so the column number belongs to
  // the layout in the picture. It is switched off again at the end, because the same builder
  // serves the later pictures.
  qb.SelectListOptions().SetShowToolbarColumn(true);
  grid->setFocus();
  grid->SetCurrentCell(grid->GridModel().ColumnOf(slcSortType), 2);
  grid->ShowEditor();
  if (TzqQueryBuilderSelectListInplaceEdit* e = grid->Editor()) {
    // As after typing "d": the completion from the pick list, its tail selected.
    e->setFocus();
    e->setText("Descending");
    // Descending has 10 letters: a selection from position 1 over 9 letters leaves only the D
    // unselected.
    e->setSelection(1, 9);
  }
  session.Save(window, "builder-columns-grid");
  if (TzqQueryBuilderSelectListInplaceEdit* e = grid->Editor()) e->UpdateContents();
  qb.SelectListOptions().SetShowToolbarColumn(false);
}

// The order counts. The grid is photographed before the dialogs, because WriteDialogScreenshots
// adds a procedure to the query; loading the union afterwards replaces that altered query. A query
// that fails to load ends the run through the exception main reports.
QStringList WriteScreenshots(TzqQBDemoWindow& window, const QString& dir) {
  TScreenshotSession session(dir);
  window.show();
  if (!window.LoadSQL(kThreeTables)) throw std::runtime_error(window.Message().toStdString());
  session.Save(window, "builder-three-tables");
  WriteGridScreenshot(window, session);
  WriteDialogScreenshots(window, session);
  if (!window.LoadSQL(kUnion)) throw std::runtime_error(window.Message().toStdString());
  TzqQuery& query = *window.Builder().Builder().Query();
  // Shows the second member, the one over products; the count is checked first because index 1
  // exists only in a union.
  if (query.GetUnionSubQueryCount() > 1) query.SetActiveUnionSubQuery(query.GetUnionSubQuery(1));
  session.Save(window, "builder-union");
  return session.Written();
}

// Over a catalogue of the user's: the builder with the query given, if any.
QStringList WriteQueryScreenshot(TzqQBDemoWindow& window, const QString& dir, const std::optional<QString>& sql) {
  TScreenshotSession session(dir);
  window.show();
  if (sql && !window.LoadSQL(*sql)) throw std::runtime_error(window.Message().toStdString());
  session.Save(window, "builder");
  return session.Written();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("zqqbdemo");
  UseStandardDesignerParts();
  QStringList args = QApplication::arguments();
  try {
    // The screenshot argument is taken out of args before parsing: the parser below does not know
    // that option, and process ends the program on an unknown one.
    const std::optional<QString> screenshots = TScreenshotSession::TakeDirectoryArgument(args);
    QCommandLineParser parser;
    parser.setApplicationDescription("The visual query builder over an SQLite database or an ODBC data source.");
    parser.addHelpOption();
    parser.addOption({"database", "The SQLite database whose catalogue the builder shows.", "file"});
    parser.addOption({"connect",
                      "The ODBC connection string of the server whose catalogue the builder shows "
                      "(\"DSN=name;UID=user;PWD=password\" or \"Driver=...;Server=...;Database=...\").",
                      "text"});
    parser.addOption({"sql", "A query to load at start.", "text"});
    parser.process(args);
    if (parser.isSet("database") && parser.isSet("connect"))
      throw std::runtime_error("--database and --connect name two catalogues: give one of them");
    // An optional keeps a missing --sql apart from an empty one: only the missing one skips
    // LoadSQL.
    const std::optional<QString> sql = parser.isSet("sql") ? std::optional<QString>(parser.value("sql")) : std::nullopt;
    // Declared before the window so that it is destroyed after it: the window lets go of the
    // database first, then the folder is removed.
    QTemporaryDir temp;
    std::unique_ptr<TzqQBDemoWindow> window;
    bool sample = false;
    if (parser.isSet("connect")) {
      const QString text = parser.value("connect");
      if (text.trimmed().isEmpty()) throw std::runtime_error("--connect needs an ODBC connection string");
      try {
        window = std::make_unique<TzqQBDemoWindow>(TzqQBDemoWindow::TOdbcSource{text});
      } catch (const std::exception& e) {
        // The catalogue is named by its masked string, so the values of the password keys do not
        // appear in that part of the message.
        throw std::runtime_error("Cannot read the catalogue of " + MaskedConnectionString(text).toStdString() + ": " +
                                 e.what());
      }
    } else {
      QString database = parser.value("database");
      // An empty --database value counts as none and leads to the sample as well.
      if (database.isEmpty()) {
        if (!temp.isValid()) throw std::runtime_error("Cannot make a temporary folder for the sample database");
        database = temp.filePath("orders.db");
        CreateSampleDatabase(database);
        sample = true;
      } else if (!QFileInfo::exists(database)) {
        throw std::runtime_error("No such database: " + database.toStdString());
      } else {
        CheckSQLiteDatabase(database);
      }
      window = std::make_unique<TzqQBDemoWindow>(database);
    }
    if (screenshots) {
      // The built-in queries name the sample's tables, so they run only over the sample and only
      // without --sql. With --sql the sample too gets the single picture.
      const QStringList files =
          sample && !sql ? WriteScreenshots(*window, *screenshots) : WriteQueryScreenshot(*window, *screenshots, sql);
      for (const QString& file : files) std::cout << file.toStdString() << "\n";
      return 0;
    }
    // Without screenshots a query that does not load is no reason to stop: the message goes to the
    // error stream and the window opens for the user to correct the text.
    if (sql && !window->LoadSQL(*sql)) std::cerr << "zqqbdemo: " << window->Message().toStdString() << "\n";
    window->show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "zqqbdemo: " << e.what() << "\n";
    return 1;
  }
}
