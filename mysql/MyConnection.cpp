/*
 * Opens MySQL sessions through the client library's C interface, runs statements on them and
 * copies query results into memory. Connect stores the handle and then calls SetupSession, which
 * already uses TMyQuery and ExecSQL on it. Both ways of running a statement read the pending
 * results to their end, because the protocol takes no new statement while results are waiting.
 * RaiseLastError reads the error kept in the handle, so it has to run before any other library
 * call on that handle. A query holds a reference to its connection, which must outlive it.
 */
#include "MyConnection.h"

#include <errmsg.h>
#include <mysql.h>

#include <atomic>

#include "LogFunx.h"
#include "MySQLParser.h"
#include "TextUtils.h"

namespace {

// Atomic, so that names stay unique across threads. The counter is raised before use: the first
// name ends in 2.
std::atomic<int> gQueryNameCounter{1};

// Empty secrets are skipped because Connect passes the password even when none is set.
std::string Mask(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& s : secrets)
    if (!s.empty()) text = StringReplace(text, s, "***");
  return text;
}

// TEXT and BLOB columns share type codes, as do CHAR and BINARY; character set 63, "binary", tells
// them apart.
TFieldType MapType(const MYSQL_FIELD& f) {
  const bool binary = f.charsetnr == 63;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
      return TFieldType::ftSmallint;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
      return TFieldType::ftInteger;
    case MYSQL_TYPE_LONGLONG:
      return TFieldType::ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      return TFieldType::ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return TFieldType::ftFMTBcd;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return TFieldType::ftDate;
    case MYSQL_TYPE_TIME:
      return TFieldType::ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return TFieldType::ftDateTime;
    case MYSQL_TYPE_YEAR:
      return TFieldType::ftSmallint;
    case MYSQL_TYPE_BIT:
      // The server sends a BIT value as raw bytes, not as digits.
      return TFieldType::ftBytes;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return binary ? TFieldType::ftBlob : TFieldType::ftMemo;
    case MYSQL_TYPE_STRING:
      return binary ? TFieldType::ftBytes : TFieldType::ftString;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      return binary ? TFieldType::ftVarBytes : TFieldType::ftString;
    // Types without a case of their own, such as JSON, are read as text.
    default:
      return TFieldType::ftString;
  }
}

// Must cover the types MapType gives to raw bytes. Open uses it to choose between a byte value and
// a string.
bool IsBinaryValue(TFieldType t) {
  return t == TFieldType::ftBytes || t == TFieldType::ftVarBytes || t == TFieldType::ftBlob;
}

}  // namespace

bool IsLostConnectionError(unsigned code) {
  // 1053 the server shuts down, 1927 the connection was killed.
  return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
         code == CR_CONN_HOST_ERROR || code == 2055 || code == 1053 || code == 1927;
}

// An empty host with port " 3306 " and SSH server "gate.example" gives "localhost:3306 through SSH
// server gate.example".
std::string TunnelledServerName(const std::string& host, const std::string& port, const std::string& sshHost) {
  const std::string shownHost = host.empty() ? std::string("localhost") : host;
  return shownHost + ":" + Trim(port) + " through SSH server " + sshHost;
}

std::string NextMyQueryName() {
  return "ZMySQL_OpenQuery_" + std::to_string(++gQueryNameCounter);
}

// ---------------------------------------------------------------------------------------
// TMyConnection

TMyConnection::TMyConnection() = default;

TMyConnection::~TMyConnection() {
  Disconnect();
}

std::string TMyConnection::Where() const {
  if (!ShownServer.empty()) return ShownServer;
  return Server + ":" + std::to_string(Port);
}

// The statement serves only to mask the server's text and is not itself added to the message.
// Without a handle the code is 0, which is no lost-connection code, so the second wording is used.
void TMyConnection::RaiseLastError(const std::string& sql, const std::vector<std::string>& secrets) const {
  const unsigned code = FHandle ? mysql_errno(FHandle) : 0;
  std::string text = FHandle ? mysql_error(FHandle) : "not connected";
  // The server may echo the statement's password in its error.
  text = MaskStatementError(Mask(text, secrets), sql);
  std::string msg;
  if (IsLostConnectionError(code))
    msg = "Lost connection to MySQL server " + Where() + " (login '" + Username + "'): " + text;
  else
    msg = "MySQL server " + Where() + " error " + std::to_string(code) + ": " + text;
  throw EMySQLError(msg, code);
}

// Does nothing while a handle exists, so changed settings take effect only after Disconnect.
void TMyConnection::Connect() {
  if (FHandle) return;
  MYSQL* h = mysql_init(nullptr);
  if (!h) throw EMySQLError("Out of memory while connecting to MySQL server " + Where(), 0);
  unsigned proto = MYSQL_PROTOCOL_TCP;
  mysql_optionsv(h, MYSQL_OPT_PROTOCOL, &proto);
  unsigned timeout = static_cast<unsigned>(ConnectTimeout);
  mysql_optionsv(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  if (Compress) mysql_optionsv(h, MYSQL_OPT_COMPRESS, nullptr);
  if (!Charset.empty()) mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, Charset.c_str());
  // "localhost" would mean the local socket to the client library.
  const std::string server = (Server.empty() || SameText(Server, "localhost")) ? "127.0.0.1" : Server;
  // CLIENT_FOUND_ROWS makes the server count matched rows: an UPDATE that sets one row to the
  // value it already has reports 1, not 0.
  if (!mysql_real_connect(h, server.c_str(), Username.c_str(), Password.c_str(),
                          Database.empty() ? nullptr : Database.c_str(), static_cast<unsigned>(Port), nullptr,
                          CLIENT_FOUND_ROWS)) {
    // Number and text are copied before mysql_close frees the handle that holds them.
    // RaiseLastError can't be used here, as FHandle isn't set yet.
    const unsigned code = mysql_errno(h);
    std::string text = Mask(mysql_error(h), {Password});
    mysql_close(h);
    throw EMySQLError("Cannot connect to MySQL server " + Where() + " as '" + Username + "': " + text, code);
  }
  // Set before SetupSession, whose statements run through FHandle.
  FHandle = h;
  FInTransaction = false;
  try {
    SetupSession();
  } catch (...) {
    // A session that could not be set up is dropped, so Connected() is false after any failure
    // here.
    Disconnect();
    throw;
  }
}

void TMyConnection::SetupSession() {
  // utf8 is tried only when the server refuses utf8mb4. The library call, unlike a plain SET
  // NAMES, also tells the client the character set that mysql_real_escape_string goes by.
  if (Charset.empty() && mysql_set_character_set(FHandle, "utf8mb4") != 0 &&
      mysql_set_character_set(FHandle, "utf8") != 0)
    RaiseLastError("SET NAMES");
  // String literals are written with backslash escapes: make sure the session reads them so.
  // The largest statement the server takes comes with it.
  TMyQuery q(*this, "SELECT @@SESSION.sql_mode, @@SESSION.max_allowed_packet");
  q.Open();
  if (q.Eof()) return;
  FMaxAllowedPacket = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger();
  const std::string mode = q.Fields(0).AsString();
  std::vector<std::string> parts = SplitString(mode, ',');
  std::vector<std::string> kept;
  for (const std::string& p : parts)
    if (!p.empty() && !SameText(Trim(p), "NO_BACKSLASH_ESCAPES")) kept.push_back(p);
  // Equal counts mean nothing was removed and the session can stay as it is.
  // "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES" keeps one part of two, so the mode is set to
  // "STRICT_TRANS_TABLES".
  if (kept.size() == parts.size()) return;
  std::string value = JoinStrings(kept, ",");
  // The library asks for twice the length plus one: every byte may need a backslash, and a zero
  // byte ends the text. The returned length then cuts the buffer to size.
  std::string escaped(value.size() * 2 + 1, '\0');
  escaped.resize(mysql_real_escape_string(FHandle, escaped.data(), value.data(), value.size()));
  ExecSQL("SET SESSION sql_mode = '" + escaped + "'");
}

// May be called repeatedly. The server rolls back a transaction still open when its connection
// closes.
void TMyConnection::Disconnect() {
  if (!FHandle) return;
  mysql_close(FHandle);
  FHandle = nullptr;
  FInTransaction = false;
}

// A failed ping leaves the handle in place, so Connected() stays true until Disconnect.
bool TMyConnection::Ping() noexcept {
  return FHandle && mysql_ping(FHandle) == 0;
}

void TMyConnection::StartTransaction() {
  ExecSQL("START TRANSACTION");
  // Set only once the server has accepted the statement.
  FInTransaction = true;
}

void TMyConnection::Commit() {
  if (!FHandle) throw EMySQLError("Not connected to MySQL server " + Where(), 0);
  // Cleared before the call, so InTransaction() is false even when the commit fails.
  FInTransaction = false;
  if (mysql_commit(FHandle) != 0) RaiseLastError("COMMIT");
}

void TMyConnection::Rollback() {
  if (!FHandle) throw EMySQLError("Not connected to MySQL server " + Where(), 0);
  FInTransaction = false;
  if (mysql_rollback(FHandle) != 0) RaiseLastError("ROLLBACK");
}

void TMyConnection::ExecSQL(const std::string& sql, const std::vector<std::string>& secrets) {
  if (!FHandle) throw EMySQLError("Not connected to MySQL server " + Where(), 0);
  if (mysql_real_query(FHandle, sql.data(), sql.size()) != 0) RaiseLastError(sql, secrets);
  // Discard every result the statement produced.
  for (;;) {
    // No result is normal for a statement without columns. With a column count above 0 it means
    // that reading the result failed.
    if (MYSQL_RES* r = mysql_store_result(FHandle))
      mysql_free_result(r);
    else if (mysql_field_count(FHandle) != 0)
      RaiseLastError(sql, secrets);
    // 0 announces another result, -1 the end, and a positive value an error in a later result, for
    // example inside a called procedure.
    const int next = mysql_next_result(FHandle);
    if (next > 0) RaiseLastError(sql, secrets);
    if (next != 0) break;
  }
}

// The first failing statement raises and ends the script; those before it have already run.
void TMyConnection::ExecuteScript(const std::string& script) {
  TMyParser parser;
  parser.ParseText(script);
  for (const auto& st : parser.Statements) {
    // DELIMITER is a client command that the server would reject, so it only guides the splitting.
    if (st->IsDelimiter() || st->IsEmpty()) continue;
    ExecSQL(st->GetText());
  }
}

std::string TMyConnection::ServerVersionText() const {
  if (!FHandle) return {};
  const char* v = mysql_get_server_info(FHandle);
  return v ? v : "";
}

// ---------------------------------------------------------------------------------------
// TMyQuery

TMyQuery::TMyQuery(TMyConnection& connection, std::string sql) : SQL(std::move(sql)), FConnection(connection) {}

TMyQuery::~TMyQuery() = default;

// The whole result is copied and freed before returning, so other statements can run on the
// connection while the rows are walked.
void TMyQuery::Open() {
  Close();
  MYSQL* h = FConnection.Handle();
  if (!h) throw EMySQLError("Not connected to MySQL server " + FConnection.Where(), 0);
  if (mysql_real_query(h, SQL.data(), SQL.size()) != 0) FConnection.RaiseLastError(SQL);
  MYSQL_RES* res = mysql_store_result(h);
  if (!res) {
    if (mysql_field_count(h) != 0) FConnection.RaiseLastError(SQL);
    while (mysql_next_result(h) == 0) {
      if (MYSQL_RES* r = mysql_store_result(h)) mysql_free_result(r);
    }
    // A statement without a result leaves the query active with no fields and no rows, and Eof()
    // is true at once.
    FActive = true;
    return;
  }
  const unsigned n = mysql_num_fields(res);
  MYSQL_FIELD* defs = mysql_fetch_fields(res);
  for (unsigned i = 0; i < n; ++i) {
    TFieldDef d;
    d.Name = defs[i].name ? defs[i].name : "";
    d.DataType = MapType(defs[i]);
    d.Size = static_cast<int>(defs[i].length);
    d.Scale = static_cast<int>(defs[i].decimals);
    d.Required = (defs[i].flags & NOT_NULL_FLAG) != 0;
    d.FieldNo = static_cast<int>(i) + 1;
    AddField(d);
  }
  while (MYSQL_ROW row = mysql_fetch_row(res)) {
    // The lengths belong to the current row only. They are needed because a value may contain zero
    // bytes.
    unsigned long* lengths = mysql_fetch_lengths(res);
    std::vector<Variant> values;
    values.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      // A null pointer is SQL NULL; an empty string has a pointer and length 0.
      if (!row[i]) {
        values.push_back(Variant::Null());
      } else if (IsBinaryValue(FFields[i]->DataType())) {
        values.push_back(Variant::FromBytes(std::vector<uint8_t>(row[i], row[i] + lengths[i])));
      } else {
        values.emplace_back(std::string(row[i], lengths[i]));
      }
    }
    FRows.push_back(std::move(values));
  }
  mysql_free_result(res);
  // A CALL sends a closing status after its rows. Left unread, it would make the next statement
  // fail as out of sync.
  while (mysql_next_result(h) == 0) {
    if (MYSQL_RES* r = mysql_store_result(h)) mysql_free_result(r);
  }
  FActive = true;
  First();
}

void TMyQuery::Close() {
  FActive = false;
  FRows.clear();
  FRow = 0;
  ClearFields();
}

// Past the last row nothing is loaded, so the fields keep the values of the row before.
void TMyQuery::Load() {
  if (FRow >= FRows.size()) return;
  for (size_t i = 0; i < FFields.size(); ++i) FFields[i]->SetValue(FRows[FRow][i]);
}

void TMyQuery::First() {
  FRow = 0;
  Load();
}

void TMyQuery::Next() {
  // The position stops at the row count: with two rows it goes 0, 1, 2 and stays there.
  if (FRow < FRows.size()) ++FRow;
  Load();
}

bool TMyQuery::Eof() const {
  // Also true for a closed query, whose position and row count are both 0.
  return FRow >= FRows.size();
}

// Leaves the rows and fields of an earlier Open untouched.
void TMyQuery::Execute() {
  FConnection.ExecSQL(SQL);
}
