#pragma once
// The demo program's window: the visual query builder over the catalogue of an SQLite
// database (read through the SQLite ODBC driver, with the foreign keys as relations) or of
// the server an ODBC connection string reaches (read and written in that server's dialect:
// PostgreSQL, MySQL and MariaDB, SQL Server, Oracle, Firebird, InterBase, DB2 or Access, else
// the universal one; with their own catalogue and foreign keys), and below it the SQL text
// the builder makes, which the user may also edit and load. Also the sample order book the
// demo makes when it is given no database. UI thread only.
#include <QMainWindow>
#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class TzqQueryBuilderWidget;
class TzqBaseSyntaxProvider;
class TzqCatalogueDialect;
class TzqOdbcMetadataProvider;

// Creates the sample database (customers, orders, order lines, products) in the file;
// raises std::runtime_error naming the file when it cannot.
void CreateSampleDatabase(const QString& file);

// The dialect of the server product an ODBC driver names (its SQL_DBMS_NAME); the universal
// dialect for a product that has none of its own (SQLite) or that is not known.
std::unique_ptr<TzqBaseSyntaxProvider> DialectOfServer(const std::string& dbmsName);

// Raises std::runtime_error naming the file when it is no SQLite database that can be read.
void CheckSQLiteDatabase(const QString& file);

// The connection string with the values of its password keys (PWD, Password) replaced by
// "***", for the window's title and messages.
QString MaskedConnectionString(const QString& text);

class TzqQBDemoWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Connects to the SQLite database; raises when the catalogue cannot be read.
  explicit TzqQBDemoWindow(const QString& databaseFile);
  // Connects through the ODBC connection string; raises when the connection fails or the
  // catalogue cannot be read.
  struct TOdbcSource {
    QString ConnectionString;
  };
  explicit TzqQBDemoWindow(const TOdbcSource& source);
  ~TzqQBDemoWindow() override;
  TzqQueryBuilderWidget& Builder() const { return *FBuilder; }
  // Loads the text into the builder; a text that does not parse is reported below it and
  // changes nothing.
  bool LoadSQL(const QString& text);
  QPlainTextEdit& SQLText() const { return *FSQLText; }
  QString Message() const;

 private:
  TzqQBDemoWindow(const std::string& connectionString, const QString& caption, bool sqlite);
  void LoadCatalogue();
  void LoadSQLiteRelations();
  void ShowSQL();
  std::unique_ptr<TzqBaseSyntaxProvider> FSyntax;
  TzqCatalogueDialect* FCatalogue = nullptr;  // FSyntax's catalogue reading
  std::unique_ptr<TzqOdbcMetadataProvider> FMetadata;
  TzqQueryBuilderWidget* FBuilder;
  QPlainTextEdit* FSQLText;
  QLabel* FMessage;
  bool FSQLite;
};
