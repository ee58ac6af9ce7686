#pragma once
// The demo program's window: the visual query builder over the catalogue of an SQLite
// database (read through the SQLite ODBC driver, with the foreign keys as relations), and
// below it the SQL text the builder makes, which the user may also edit and load. Also the
// sample order book the demo makes when it is given no database. UI thread only.
#include <QMainWindow>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TzqQueryBuilderWidget;
class TzqUniversalSyntaxProvider;
class TzqOdbcMetadataProvider;

// Creates the sample database (customers, orders, order lines, products) in the file;
// raises std::runtime_error naming the file when it cannot.
void CreateSampleDatabase(const QString& file);

class TzqQBDemoWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Connects to the database; raises std::runtime_error when the catalogue cannot be read.
  explicit TzqQBDemoWindow(const QString& databaseFile);
  ~TzqQBDemoWindow() override;
  TzqQueryBuilderWidget& Builder() const { return *FBuilder; }
  // Loads the text into the builder; a text that does not parse is reported below it and
  // changes nothing.
  bool LoadSQL(const QString& text);
  QPlainTextEdit& SQLText() const { return *FSQLText; }
  QString Message() const;

 private:
  void LoadCatalogue();
  void ShowSQL();
  std::unique_ptr<TzqUniversalSyntaxProvider> FSyntax;
  std::unique_ptr<TzqOdbcMetadataProvider> FMetadata;
  TzqQueryBuilderWidget* FBuilder;
  QPlainTextEdit* FSQLText;
  QLabel* FMessage;
};
