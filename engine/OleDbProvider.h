#pragma once
// Our OLE DB-style provider layer, standing in for ADO connections: it parses an OLE DB
// connection string and maps its Provider= to a backend: MSDASQL (the default) to an ODBC
// connection through unixODBC, Microsoft.Jet.OLEDB / Microsoft.ACE.OLEDB to an Access
// file read through libmdb, the SQL Server providers (SQLOLEDB, SQLNCLI, MSOLEDBSQL) to
// the FreeTDS ODBC driver. Schema rowsets (tables, columns, indexes, primary keys,
// foreign keys, table constraints) are answered from the backend's catalogue with the
// OLE DB column names and type codes. An unknown provider is an error naming it.
// A connection is owned by its source database; one thread at a time.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CoreMeta.h"
#include "DataSet.h"
#include "Exception.h"

class TMdbFile;
class TODBCDatabase;

class EOleDbError : public Exception {
 public:
  using Exception::Exception;
};

// key=value pairs separated by ";"; a value may be quoted with "..." or '...' (the quote
// doubled inside) or braced {...}; keys are compared without letter case.
class TConnectionString {
 public:
  explicit TConnectionString(const std::string& text);
  std::optional<std::string> Get(const std::string& key) const;
  std::string Value(const std::string& key) const { return Get(key).value_or(std::string()); }
  const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

 private:
  std::vector<std::pair<std::string, std::string>> FItems;
};

enum class TOleDbBackend { Odbc, Access, SqlServer };
// The backend of a provider name (version suffixes allowed); raises EOleDbError for an unknown one.
TOleDbBackend BackendOfProvider(const std::string& provider);

// The ODBC connection string a MSDASQL or SQL Server provider string maps to.
std::string OdbcStringForProvider(const TConnectionString& cs, TOleDbBackend backend);

namespace SchemaRowset {
constexpr int Columns = 4, TableConstraints = 10, Indexes = 12, Tables = 20, ForeignKeys = 27, PrimaryKeys = 28;
}

// OLE DB type codes and column flags used in the COLUMNS rowset.
namespace DBType {
constexpr int I2 = 2, I4 = 3, R4 = 4, R8 = 5, CY = 6, Date = 7, Bool = 11, Decimal = 14, UI1 = 17, I1 = 16, I8 = 20,
              UI2 = 18, UI4 = 19, UI8 = 21, Guid = 72, Bytes = 128, Str = 129, WStr = 130, Numeric = 131, DBDate = 133,
              DBTime = 134, DBTimestamp = 135;
constexpr int FlagFixed = 0x10, FlagLong = 0x80, FlagRowVer = 0x200;
}  // namespace DBType

class TOleDbConnection {
 public:
  virtual ~TOleDbConnection() = default;
  // Parses the string and picks the backend; the connection is not opened.
  static std::unique_ptr<TOleDbConnection> Create(const std::string& connectionString);

  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  // The connection string as given (it may hold a password: never log it).
  const std::string& ConnectionString() const { return FConnectionString; }
  const std::string& Provider() const { return FProvider; }
  // The server kind the backend knows from its driver (0 when it does not know one).
  virtual TServerKind BackendServerKind() const { return 0; }

  // Starts a transaction that runs in the isolation level given (the connection's own for
  // tilDefault); a backend without isolation levels ignores it.
  virtual void BeginTrans(TTransactionIsolationLevel level) = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  int TransactionLevel() const { return FTransactionLevel; }

  // A schema rowset; an empty restriction is not given.
  virtual std::unique_ptr<TDataSet> OpenSchema(int schema, const std::vector<std::string>& restrictions) = 0;
  // A new, unopened query; bit 1 of options asks for a forward-only cursor, 32 for trimming.
  virtual std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) = 0;
  virtual void Execute(const std::string& sql) = 0;

  // The Access file of a Jet/ACE connection (null for the others).
  virtual const TMdbFile* AccessFile() const { return nullptr; }
  // The ODBC connection of an MSDASQL connection (null for the others): a source on it
  // reads its catalogue with the ODBC route's providers, so that both routes see the same
  // tables, keys and foreign keys.
  virtual TODBCDatabase* OdbcDatabase() { return nullptr; }

 protected:
  std::string FConnectionString;
  std::string FProvider;
  int FTransactionLevel = 0;
};
