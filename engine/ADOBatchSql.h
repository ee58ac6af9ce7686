#pragma once
// TZADOBatchSql runs a SQL Server script over a connection: it splits the script
// into GO batches with the SQL Server scanner, drops a generated "-- Definition
// for" comment header from each batch, executes the batches one by one and adds
// up the rows affected; events let the owner watch, skip and forgive statements.
// It can read a long script from a stream in pieces. One thread at a time.
//
// Beside it, the routines that turn values into SQL text: a stream as a hex
// literal, a field as a T-SQL literal or as MySQL value text, and the
// back-quoting of a MySQL name by server version.
#include <functional>
#include <string>

#include "Exception.h"
#include "StringList.h"
#include "Variant.h"

class TField;
class TStream;

// A failure of the database layer.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};
// A failure reported by an OLE DB-style provider.
class EOleException : public Exception {
 public:
  using Exception::Exception;
};

// What the batch executor needs of a connection: the provider name of its
// connection string, opening it, and running a command without a result set.
class IBatchConnection {
 public:
  virtual ~IBatchConnection() = default;
  virtual std::string ProviderName() const = 0;
  virtual void Open() = 0;
  // Runs the text; returns the number of records affected. Raises on failure.
  virtual int Execute(const std::string& sql) = 0;
};

class TZADOBatchSql;
using TNotifyEvent = std::function<void(TZADOBatchSql* sender)>;
using TOnBeforeStatementExec = std::function<void(TZADOBatchSql* sender, const std::string& sql, bool& skip, int& res)>;
using TOnAfterStatementExec = std::function<void(TZADOBatchSql* sender, const std::string& sql, int& res)>;
using TOnStatementError = std::function<void(TZADOBatchSql* sender, const std::exception& e, bool& stop)>;

class TZADOBatchSql {
 public:
  TZADOBatchSql() = default;

  // Runs the whole script; the rows affected go to RowsAffected. Raises
  // EDatabaseError without a connection or for a provider other than SQLOLEDB
  // or SQLNCLI; a statement error leaves the run unless OnStatementError
  // forgives it.
  void ExecSQL();

  IBatchConnection* Connection() const { return FConnection; }
  void SetConnection(IBatchConnection* connection) { FConnection = connection; }  // not owned
  TStringList& Sql() { return FSql; }
  void SetSql(const TStringList& sql) {
    if (&sql != &FSql) FSql.Assign(sql);
  }
  // Optional source of the rest of a long script, read in pieces; not owned.
  TStream* SqlStream = nullptr;
  int RowsAffected() const { return FRowsAffected; }

  TNotifyEvent OnBeforeExecute, OnAfterExecute;
  TOnBeforeStatementExec OnBeforeStatementExec;
  TOnAfterStatementExec OnAfterStatementExec;
  TOnStatementError OnStatementError;

 private:
  int RunStatements();
  IBatchConnection* FConnection = nullptr;
  TStringList FSql;
  int FRowsAffected = 0;
};

// The batch text without a leading "-- Definition for" comment header.
std::string RemoveDefinitionHeader(const std::string& text);

// "0x" and two upper-case hex digits per byte of the stream, read from its start.
std::string StreamToHexLiteral(TStream& stream);
// A field's value as a T-SQL literal; "NULL" for a null value.
std::string FieldToMSSQLLiteral(const TField& field);
// A field's value as MySQL value text: numbers and dates unquoted, everything
// else an escaped string literal; "NULL" for a null value, empty for no field.
std::string FieldToMySQLLiteral(const TField* field);
// The name between back-quotes (inner back-quotes doubled) for servers from
// 3.23.6 on (version 32306); a name already back-quoted stays as it is.
std::string QuoteMySQLName(const std::string& name, const Variant& serverVersion);
