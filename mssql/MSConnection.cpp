/*
 * Carries the model's statements to SQL Server over ODBC and manages the text and provider choice
 * that a connection is opened with. OpenQuery and Execute wrap the virtual Do methods in trace
 * calls, and the ODBC connection implements those by copying results into memory or running a
 * statement directly. The connection string helpers share one parser that records where each pair
 * lies, so that edits cut exact spans. Provider detection is kept in one locked, process-wide
 * state, which the fallback open and the version adjustment consult before they switch providers.
 */
#include "MSConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <mutex>

#include "DataSet.h"
#include "MSVersion.h"
#include "MemDataSet.h"
#include "ODBCMeta.h"
#include "OdbcApi.h"
#include "OleDbProvider.h"
#include "TextUtils.h"

// ---------------------------------------------------------------------------------------
// Isolation levels

const std::vector<std::string>& MSIsolationLevelNames() {
  // The position of a name is the numeric value of its TIsolationLevel, so both lists must keep
  // the same order.
  static const std::vector<std::string> names = {"ilUnspecified",    "ilChaos",           "ilReadUncommitted",
                                                 "ilBrowse",         "ilCursorStability", "ilReadCommitted",
                                                 "ilRepeatableRead", "ilSerializable",    "ilIsolated"};
  return names;
}

// ---------------------------------------------------------------------------------------
// TMSConnection

std::unique_ptr<TDataSet> TMSConnection::OpenQuery(const std::string& sql, bool clientCursor, int timeoutSeconds) {
  TraceWillExecute(this, sql);
  std::unique_ptr<TDataSet> result;
  try {
    result = DoOpenQuery(sql, clientCursor, timeoutSeconds);
  } catch (const std::exception& e) {
    // The trace gets the message before the exception goes on unchanged, so the caller still sees
    // the original error type.
    TraceExecuteComplete(this, 0, true, e.what());
    throw;
  }
  TraceExecuteComplete(this, 0, false, {});
  return result;
}

int TMSConnection::Execute(const std::string& sql, int timeoutSeconds) {
  TraceWillExecute(this, sql);
  int affected = 0;
  try {
    affected = DoExecute(sql, timeoutSeconds);
  } catch (const std::exception& e) {
    TraceExecuteComplete(this, 0, true, e.what());
    throw;
  }
  TraceExecuteComplete(this, affected, false, {});
  return affected;
}

// ---------------------------------------------------------------------------------------
// The FreeTDS connection

namespace {

// Folds the nine levels into four ODBC ones. Browse, cursor stability and isolated are ADO's other
// names for read uncommitted, read committed and serializable; ilUnspecified and ilChaos fall
// through to the default level.
TTransactionIsolationLevel OdbcLevel(TIsolationLevel level) {
  using L = TIsolationLevel;
  using O = TTransactionIsolationLevel;
  switch (level) {
    case L::ilReadUncommitted:
    case L::ilBrowse:
      return O::tilUncommited;
    case L::ilCursorStability:
    case L::ilReadCommitted:
      return O::tilReadCommitted;
    case L::ilRepeatableRead:
      return O::tilRepeatableRead;
    case L::ilSerializable:
    case L::ilIsolated:
      return O::tilSerializable;
    default:
      return O::tilDefault;
  }
}

// All rows of an open dataset copied into memory; the source is closed afterwards.
std::unique_ptr<TMemDataSet> ReadWhole(TDataSet& source) {
  auto rows = std::make_unique<TMemDataSet>();
  for (const TFieldDef& def : source.FieldDefs()) rows->AddColumn(def.Name, def.DataType, def.Size);
  for (; !source.Eof(); source.Next()) {
    std::vector<Variant> row;
    row.reserve(static_cast<size_t>(source.FieldCount()));
    for (int i = 0; i < source.FieldCount(); ++i) row.push_back(source.Fields(i).Value());
    rows->AppendRow(std::move(row));
  }
  // Closing the source ends the active result, which lets the caller run another statement on the
  // same connection while it works through the copy.
  source.Close();
  rows->Open();
  return rows;
}

// FDb is set only after a successful connect and is dropped by Close. Provider, ConnectionString
// and IsolationLevel are read in Open alone, so changing them on an open connection has no effect
// until it is closed and opened again.
class TMSOdbcConnection : public TMSConnection {
 public:
  void Open() override {
    if (Connected()) return;
    if (BackendOfProvider(Provider) != TOleDbBackend::SqlServer)
      throw EOleDbError("The SQL Server connection needs a SQL Server provider, not '" + Provider + "'");
    // The database is built in a local pointer, so when Connect throws, the half-made object is
    // destroyed and Connected() stays false.
    auto db = std::make_unique<TODBCDatabase>();
    db->DriverConnectString = OdbcStringForProvider(TConnectionString(ConnectionString), TOleDbBackend::SqlServer);
    db->IsolationLevel = OdbcLevel(IsolationLevel);
    db->ConnectionTimeout = 15;
    db->Connect();
    FDb = std::move(db);
  }
  void Close() override { FDb.reset(); }
  bool Connected() const override { return FDb && FDb->GetConnected(); }
  bool InTransaction() const override { return Connected() && FDb->InTransaction(); }
  void BeginTrans() override { Db().StartTransaction(); }
  void CommitTrans() override { Db().Commit(); }
  void RollbackTrans() override { Db().Rollback(); }

 protected:
  // The memory copy serves both cursor kinds, so the client cursor choice needs no branch here.
  std::unique_ptr<TDataSet> DoOpenQuery(const std::string& sql, bool, int) override {
    auto q = Db().CreateQuery(sql, QueryOption::ForwardOnly);
    q->Open();
    return ReadWhole(*q);
  }

  int DoExecute(const std::string& sql, int timeoutSeconds) override {
    SQLHDBC dbc = Db().Hdbc();
    SQLHSTMT st = SQL_NULL_HSTMT;
    odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc);
    // Frees the statement handle on every way out, including when Check throws.
    struct Free {
      SQLHSTMT h;
      ~Free() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    } freeStatement{st};
    if (timeoutSeconds > 0)
      SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0);
    auto w = odbc::ToW(sql);
    const SQLRETURN rc = SQLExecDirectW(st, w.data(), SQLINTEGER(w.size()));
    // ODBC answers SQL_NO_DATA when a searched UPDATE or DELETE touches no row. It is taken out
    // before Check, so that it counts as 0 records and not as an error.
    if (rc == SQL_NO_DATA) return 0;
    odbc::Check(rc, SQL_HANDLE_STMT, st);
    SQLLEN count = 0;
    // Drivers report -1 when a statement has no row count, as for DDL; that and a failed count
    // both become 0, since the statement itself has succeeded.
    if (!odbc::Succeeded(SQLRowCount(st, &count)) || count < 0) count = 0;
    return static_cast<int>(count);
  }

 private:
  // Transactions, queries and commands go through here, so using a closed connection gives a clear
  // error instead of a null pointer.
  TODBCDatabase& Db() {
    if (!Connected()) throw EOleDbError("The SQL Server connection is not open");
    return *FDb;
  }
  std::unique_ptr<TODBCDatabase> FDb;
};

}  // namespace

std::unique_ptr<TMSConnection> CreateMSConnection() {
  return std::make_unique<TMSOdbcConnection>();
}

// ---------------------------------------------------------------------------------------
// Connection strings

namespace {

// One key=value pair of a connection string: its span (the pair with its ";"), the key
// and the value without its quotes.
struct TParamSpan {
  // The span is half open: in "A=1;B=2" the first pair is 0 to 4 with its separator and the second
  // 4 to 7.
  size_t Start = 0, End = 0;
  std::string Key, Value;
};

// Reads pairs from left to right without ever failing: a key with no "=" gets an empty value, and
// an unclosed quote runs to the end of the text. The pairs keep their order and repeated keys are
// all returned.
std::vector<TParamSpan> ParseParams(const std::string& s) {
  std::vector<TParamSpan> out;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    TParamSpan p;
    p.Start = i;
    while (i < n && s[i] != '=' && s[i] != ';') ++i;
    p.Key = Trim(std::string_view(s).substr(p.Start, i - p.Start));
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        const char q = s[i++];
        std::string v;
        while (i < n) {
          if (s[i] == q) {
            // A doubled quote stands for one quote inside the value, so "x""y'z" reads as x"y'z; a
            // single one ends the value.
            if (i + 1 < n && s[i + 1] == q) {
              v += q;
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          v += s[i++];
        }
        // A quoted value keeps its outer blanks, and whatever stands between the closing quote and
        // the next separator is skipped but still lies within the span.
        p.Value = v;
        while (i < n && s[i] != ';') ++i;
      } else {
        const size_t from = i;
        while (i < n && s[i] != ';') ++i;
        p.Value = Trim(std::string_view(s).substr(from, i - from));
      }
    }
    if (i < n) ++i;  // the ";"
    p.End = i;
    // Stray separators, as in ";;", give an empty key and no entry.
    if (!p.Key.empty()) out.push_back(std::move(p));
  }
  return out;
}

// Writes what ParseParams can read back: x"y'z becomes "x""y'z", where the single quote needs no
// doubling because the outer quotes are double.
std::string ParamValue(const std::string& value) {
  const bool quote = value.find_first_of(";'\"") != std::string::npos ||
                     (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  return quote ? "\"" + StringReplace(value, "\"", "\"\"") + "\"" : value;
}

}  // namespace

std::string BuildConnectionString(bool winAuth, const std::string& host, const std::string& database,
                                  const std::string& password, const std::string& login) {
  std::string s = "Data Source=" + ParamValue(host) + ";Initial Catalog=" + ParamValue(database);
  if (winAuth) {
    s += ";Integrated Security=SSPI";
  } else if (!login.empty()) {
    s += ";User ID=" + ParamValue(login);
    // The password is written only together with a login; without one, both are left out.
    if (!password.empty()) s += ";Password=" + ParamValue(password);
  }
  return s;
}

void SetConnectionStringParam(std::string& connectionString, const std::string& name, const std::string& value) {
  const std::vector<TParamSpan> params = ParseParams(connectionString);
  // Going from the last pair to the first keeps the earlier offsets valid while text is cut out.
  // All pairs of that name go, and a new value is then appended, so a replaced parameter moves to
  // the end.
  for (auto it = params.rbegin(); it != params.rend(); ++it)
    if (SameText(it->Key, name)) connectionString.erase(it->Start, it->End - it->Start);
  if (!value.empty()) {
    if (!connectionString.empty() && connectionString.back() != ';') connectionString += ';';
    connectionString += name + "=" + ParamValue(value);
  }
}

void SetConnectionStringParam(TMSConnection& connection, const std::string& name, const std::string& value) {
  SetConnectionStringParam(connection.ConnectionString, name, value);
}

std::string GetConnectionStringParam(const std::string& connectionString, const std::string& name) {
  // When a key is repeated, the first pair wins.
  for (const TParamSpan& p : ParseParams(connectionString))
    if (SameText(p.Key, name)) return Trim(p.Value);
  return {};
}

std::string GetConnectionStringParam(const TMSConnection& connection, const std::string& name) {
  return GetConnectionStringParam(connection.ConnectionString, name);
}

// ---------------------------------------------------------------------------------------
// Providers

namespace {

// Walks the ODBC driver list until the call stops succeeding. Both provider names depend on the
// same driver, so they are offered together or not at all.
std::vector<std::string> ListRegisteredProviders() {
  SQLHENV env = odbc::Environment();
  SQLWCHAR desc[512];
  SQLWCHAR attrs[2048];
  SQLSMALLINT descLen = 0, attrLen = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  bool freeTds = false;
  while (odbc::Succeeded(SQLDriversW(env, direction, desc, SQLSMALLINT(std::size(desc)), &descLen, attrs,
                                     SQLSMALLINT(std::size(attrs)), &attrLen))) {
    direction = SQL_FETCH_NEXT;
    if (SameText(odbc::FromW(desc, static_cast<size_t>(descLen)), "FreeTDS")) freeTds = true;
  }
  if (!freeTds) return {};
  return {"SQLOLEDB", "SQLNCLI"};
}

// Lock guards all the other fields. An empty Lister means the ODBC driver list is used.
struct TProviderState {
  std::mutex Lock;
  TOLEDBProviderLister Lister;
  bool Detected = false;
  bool SQLNCLI = false;
  bool SQLOLEDB = false;
};

TProviderState& Providers() {
  static TProviderState state;
  return state;
}

// The caller must hold the lock. Detected is set before listing, so a lister that throws isn't
// called again and counts as nothing installed until the lister is replaced.
void DetectOLEDBProviders(TProviderState& s) {
  if (s.Detected) return;
  s.Detected = true;
  s.SQLNCLI = s.SQLOLEDB = false;
  try {
    // The lister runs while the lock is held, so it must not call the IsInstalled functions or
    // SetOLEDBProviderLister, as the mutex can't be locked twice by one thread.
    const std::vector<std::string> names = s.Lister ? s.Lister() : ListRegisteredProviders();
    for (const std::string& n : names) {
      if (n == "SQLNCLI") s.SQLNCLI = true;
      if (n == "SQLOLEDB") s.SQLOLEDB = true;
    }
  } catch (...) {
    s.SQLNCLI = s.SQLOLEDB = false;
  }
}

// Matches by prefix, so a versioned name such as SQLNCLI11 also counts as the native client,
// whereas detection compares whole names.
bool IsNativeClient(const std::string& provider) {
  return StartsText("SQLNCLI", provider);
}

}  // namespace

void SetOLEDBProviderLister(TOLEDBProviderLister lister) {
  TProviderState& s = Providers();
  std::lock_guard<std::mutex> g(s.Lock);
  s.Lister = std::move(lister);
  s.Detected = false;
}

bool IsSQLNCLIInstalled() {
  TProviderState& s = Providers();
  std::lock_guard<std::mutex> g(s.Lock);
  DetectOLEDBProviders(s);
  return s.SQLNCLI;
}

bool IsSQLOLEDBInstalled() {
  TProviderState& s = Providers();
  std::lock_guard<std::mutex> g(s.Lock);
  DetectOLEDBProviders(s);
  return s.SQLOLEDB;
}

std::string GetOLEDBProviderName() {
  // SQLOLEDB is the answer even when neither provider was detected.
  return IsSQLNCLIInstalled() ? "SQLNCLI" : "SQLOLEDB";
}

bool OpenConnectionWithFallback(TMSConnection& connection) {
  const bool nativeClient = IsNativeClient(connection.Provider);
  const bool prompt = connection.LoginPrompt;
  try {
    try {
      connection.Open();
    } catch (...) {
      // The first error is swallowed only when a different provider is left to try; otherwise it
      // reaches the caller.
      if (!nativeClient || !IsSQLOLEDBInstalled()) throw;
    }
    if (!connection.Connected()) {
      // The new provider stays on the connection after the retry, whether or not that succeeds;
      // only the prompt flag is put back.
      if (nativeClient) connection.Provider = "SQLOLEDB";
      connection.LoginPrompt = false;
      connection.Open();
    }
  } catch (...) {
    connection.LoginPrompt = prompt;
    throw;
  }
  connection.LoginPrompt = prompt;
  return connection.Connected();
}

void AdjustProviderToVersion(TMSConnection& connection, int version) {
  // Version 0 means the server is unknown and, like 9 and above, leaves the connection alone.
  if (!IsNativeClient(connection.Provider) || version < 1 || version > 8 || !IsSQLOLEDBInstalled()) return;
  // Open returns at once on a connected object, so the switch takes effect only after Close. If
  // the second Open throws, the connection stays closed.
  connection.Close();
  connection.Provider = "SQLOLEDB";
  connection.Open();
}
