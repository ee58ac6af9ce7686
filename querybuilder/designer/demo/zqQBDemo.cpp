// zqqbdemo: the visual query builder on its own.
//   zqqbdemo [--database FILE.db] [--sql TEXT] [--screenshots DIR]
// Without --database it makes a sample order book in a temporary folder. --screenshots
// writes pictures of the builder with a three-table query and with a union into DIR and
// ends (it runs offscreen or under xvfb-run as well).
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <iostream>

#include "Screenshots.h"
#include "zqQBDemoWindow.h"
#include "zqQBQuery.h"
#include "zqQBStandardParts.h"
#include "zqQBWidget.h"
#include "zqQueryBuilder.h"

namespace {

// Two chained joins give three sources and two links, one inner and one left outer, besides a
// condition and a sort.
const char* const kThreeTables =
    "select c.name, c.city, o.id, o.ordered_on, l.quantity from customers c inner join orders o on o.customer_id = "
    "c.id left outer join order_lines l on l.order_id = o.id where o.ordered_on >= '2024-01-01' order by o.ordered_on";
// The null fills the place of c.city, since both members of a union must have the same number of
// columns.
const char* const kUnion =
    "select c.name, c.city from customers c where c.city = 'Oslo' union all select p.title, null from products p";

// A query that does not load throws the window's own message, which ends the run through main's
// handler instead of saving a picture of the wrong state.
QStringList WriteScreenshots(TzqQBDemoWindow& window, const QString& dir) {
  TScreenshotSession session(dir);
  window.show();
  if (!window.LoadSQL(kThreeTables)) throw std::runtime_error(window.Message().toStdString());
  session.Save(window, "builder-three-tables");
  if (!window.LoadSQL(kUnion)) throw std::runtime_error(window.Message().toStdString());
  TzqQuery& query = *window.Builder().Builder().Query();
  // Index 1 is the second member, the one over products; the count is checked first so that the
  // index exists.
  if (query.GetUnionSubQueryCount() > 1) query.SetActiveUnionSubQuery(query.GetUnionSubQuery(1));
  session.Save(window, "builder-union");
  return session.Written();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("zqqbdemo");
  UseStandardDesignerParts();
  QStringList args = QApplication::arguments();
  try {
    // Runs before the parser, which does not know --screenshots: process() ends the program on an
    // unknown option.
    const std::optional<QString> screenshots = TScreenshotSession::TakeDirectoryArgument(args);
    QCommandLineParser parser;
    parser.setApplicationDescription("The visual query builder over an SQLite database.");
    parser.addHelpOption();
    parser.addOption({"database", "The SQLite database whose catalogue the builder shows.", "file"});
    parser.addOption({"sql", "A query to load at start.", "text"});
    parser.process(args);
    // Declared before the window, so it is destroyed after it: the folder with orders.db is
    // removed only once the window is gone.
    QTemporaryDir temp;
    QString database = parser.value("database");
    if (database.isEmpty()) {
      if (!temp.isValid()) throw std::runtime_error("Cannot make a temporary folder for the sample database");
      database = temp.filePath("orders.db");
      CreateSampleDatabase(database);
    } else if (!QFileInfo::exists(database)) {
      throw std::runtime_error("No such database: " + database.toStdString());
    }
    TzqQBDemoWindow window(database);
    // Picture mode prints the written files and returns without entering the event loop; --sql is
    // not read here.
    if (screenshots) {
      for (const QString& file : WriteScreenshots(window, *screenshots)) std::cout << file.toStdString() << "\n";
      return 0;
    }
    // A text that does not parse does not stop the start: the window still opens and shows the
    // message.
    if (parser.isSet("sql")) window.LoadSQL(parser.value("sql"));
    window.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::cerr << "zqqbdemo: " << e.what() << "\n";
    return 1;
  }
}
