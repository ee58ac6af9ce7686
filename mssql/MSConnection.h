#pragma once
// The SQL Server model's link to its server: the connection (standing in for the ADO
// connection the model was written for) with its connection string, provider, login
// prompt flag, isolation level, transactions, queries and commands; the connection
// string helpers; the process-wide detection of the SQL Server providers and the open
// with the provider fallback. The real connection reaches the server through the FreeTDS
// ODBC driver (both provider names map to it). A connection belongs to one database and
// is used from one thread at a time; the provider detection runs once per process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Exception.h"

class TDataSet;

// The isolation levels of the connection, in the order the stored value counts them.
enum class TIsolationLevel : uint8_t {
  ilUnspecified,
  ilChaos,
  ilReadUncommitted,
  ilBrowse,
  ilCursorStability,
  ilReadCommitted,
  ilRepeatableRead,
  ilSerializable,
  ilIsolated
};
const std::vector<std::string>& MSIsolationLevelNames();

class TMSConnection {
 public:
  TMSConnection() = default;
  TMSConnection(const TMSConnection&) = delete;
  TMSConnection& operator=(const TMSConnection&) = delete;
  virtual ~TMSConnection() = default;

  // "Data Source=...;Initial Catalog=...;..." without the provider (it may hold a password:
  // never log it).
  std::string ConnectionString;
  std::string Provider;
  // The connection never asks for a login itself; the database's login step does.
  bool LoginPrompt = false;
  int CommandTimeout = 30;  // seconds
  TIsolationLevel IsolationLevel = TIsolationLevel::ilReadCommitted;

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  virtual bool InTransaction() const = 0;
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;

  // Runs a statement that returns rows; the result is open on its first row. A client
  // cursor can go back to the first row and tells its row count. The trace hook sees
  // the statement before and after.
  std::unique_ptr<TDataSet> OpenQuery(const std::string& sql, bool clientCursor, int timeoutSeconds);
  // Runs a command without rows; the records affected. Traced as OpenQuery.
  int Execute(const std::string& sql, int timeoutSeconds);

 protected:
  virtual std::unique_ptr<TDataSet> DoOpenQuery(const std::string& sql, bool clientCursor, int timeoutSeconds) = 0;
  virtual int DoExecute(const std::string& sql, int timeoutSeconds) = 0;
};

// The real connection: the provider's connection string mapped to the FreeTDS ODBC driver.
// It reads every result whole before handing it out, so that a query may run while the
// rows of another are being handled (the driver keeps one active result per connection).
std::unique_ptr<TMSConnection> CreateMSConnection();

// "Data Source=host;Initial Catalog=db", then ";Integrated Security=SSPI" with winAuth,
// else ";User ID=login" and ";Password=password" when given. A value holding a ";", a
// quote or blanks at an end is written in double quotes, double quotes inside doubled.
std::string BuildConnectionString(bool winAuth, const std::string& host, const std::string& database,
                                  const std::string& password, const std::string& login);
// Removes the parameter of that name (letter case ignored) and, for a value that is not
// empty, appends it. Names are matched as keys only, never inside another value.
void SetConnectionStringParam(std::string& connectionString, const std::string& name, const std::string& value);
void SetConnectionStringParam(TMSConnection& connection, const std::string& name, const std::string& value);
// The value of the parameter (quotes removed, blanks trimmed); empty when absent.
std::string GetConnectionStringParam(const std::string& connectionString, const std::string& name);
std::string GetConnectionStringParam(const TMSConnection& connection, const std::string& name);

// The names of the installed SQL Server providers; the default lister offers "SQLOLEDB"
// and "SQLNCLI" when the FreeTDS ODBC driver is registered, none otherwise.
using TOLEDBProviderLister = std::function<std::vector<std::string>()>;
// Replaces the lister (an empty one restores the default) and forgets the detection, so
// that the next question lists again. For tests and hosts with their own providers.
void SetOLEDBProviderLister(TOLEDBProviderLister lister);
bool IsSQLNCLIInstalled();
bool IsSQLOLEDBInstalled();
// "SQLNCLI" when it is installed, else "SQLOLEDB".
std::string GetOLEDBProviderName();
// Opens the connection; when that fails with the SQL Native Client provider and SQLOLEDB
// is installed, tries once more with SQLOLEDB and without a login prompt. The login prompt
// flag is restored in every case; the answer is whether the connection is open.
bool OpenConnectionWithFallback(TMSConnection& connection);
// For servers before SQL Server 2005 (version 1 to 8) reached through SQL Native Client,
// reopens the connection with SQLOLEDB when that is installed.
void AdjustProviderToVersion(TMSConnection& connection, int version);
