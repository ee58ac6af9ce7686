#pragma once
// The MySQL client layer under the catalogue model: a connection (direct TCP, compressed,
// or to a local tunnel port), read-only queries with field metadata as TDataSet, single
// statements, scripts and transactions, over MariaDB Connector/C.
//
// Every session is set up so that string literals mean what the escaping routines assume:
// NO_BACKSLASH_ESCAPES is removed from the session's sql_mode, and the character set is
// utf8mb4 (utf8 on servers without it) unless a client character set is given.
// Errors name the server as host:port and the login, never the password.
// A connection and its queries are used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Exception.h"

struct st_mysql;
struct st_mysql_res;

// A failure reported by the client library or the server; Code is the MySQL error number
// (0 for failures of this layer).
class EMySQLError : public Exception {
 public:
  EMySQLError(const std::string& msg, unsigned code) : Exception(msg), Code(code) {}
  unsigned Code;
};

// The error numbers that mean the connection is gone (lost, killed, server shut down).
bool IsLostConnectionError(unsigned code);

// How errors name a server reached through an SSH tunnel: the host and port the user gave
// and the SSH server ("db.example:3306 through SSH server gate.example").
std::string TunnelledServerName(const std::string& host, const std::string& port, const std::string& sshHost);

// Unique query component names, "ZMySQL_OpenQuery_<n>", shared by every catalogue query.
std::string NextMyQueryName();

class TMyConnection {
 public:
  TMyConnection();
  ~TMyConnection();
  TMyConnection(const TMyConnection&) = delete;
  TMyConnection& operator=(const TMyConnection&) = delete;

  std::string Server = "localhost";
  int Port = 3306;
  std::string Username;
  std::string Password;
  std::string Database;
  std::string Charset;      // empty: utf8mb4 where the server has it
  bool Compress = false;    // compressed client/server protocol
  bool Pooling = false;     // kept; the client library keeps no pool
  bool Direct = true;       // always TCP, never a local socket
  int ConnectTimeout = 15;  // seconds

  // Raises EMySQLError naming host:port and the login.
  void Connect();
  void Disconnect();
  bool Connected() const { return FHandle != nullptr; }
  // True when the server answered; never raises.
  bool Ping() noexcept;

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return FInTransaction; }

  // Runs one statement and discards any result. Texts in secrets (passwords inside the
  // statement) are masked in the error message.
  void ExecSQL(const std::string& sql, const std::vector<std::string>& secrets = {});
  // Splits the script at its statement ends (DELIMITER understood) and runs each statement.
  void ExecuteScript(const std::string& script);

  std::string ServerVersionText() const;
  // The server's max_allowed_packet, read at connect: no statement may be longer (0 before).
  int64_t MaxAllowedPacket() const { return FMaxAllowedPacket; }
  // The server as the user named it, when the connection goes elsewhere (the local end of
  // an SSH tunnel); empty: Server and Port name it.
  std::string ShownServer;
  // "host:port" as the errors name it: ShownServer when set.
  std::string Where() const;
  st_mysql* Handle() const { return FHandle; }
  // Raises the error of the last call of the client library.
  [[noreturn]] void RaiseLastError(const std::string& sql, const std::vector<std::string>& secrets = {}) const;

 private:
  void SetupSession();
  st_mysql* FHandle = nullptr;
  bool FInTransaction = false;
  int64_t FMaxAllowedPacket = 0;
};

// A read-only query: runs its SQL text and keeps the whole result; rows are walked with
// First/Next/Eof and read through the TDataSet fields (binary values as bytes, every other
// value as text, NULL as null).
class TMyQuery : public TDataSet {
 public:
  explicit TMyQuery(TMyConnection& connection, std::string sql = {});
  ~TMyQuery() override;

  std::string Name;
  std::string SQL;
  bool ReadOnly = true;

  void Open() override;
  void Close() override;
  bool Active() const override { return FActive; }
  void First() override;
  void Next() override;
  bool Eof() const override;
  int RecordCount() const { return static_cast<int>(FRows.size()); }
  // Runs the SQL text as a statement without a result.
  void Execute();
  TMyConnection& Connection() const { return FConnection; }

 private:
  void Load();
  TMyConnection& FConnection;
  bool FActive = false;
  size_t FRow = 0;
  std::vector<std::vector<Variant>> FRows;
};
