// How the SQL Server model runs its catalogue queries and change scripts, and how it
// learns the server's version and facts (the TMSDatabase operations of that part).
#include "ADOBatchSql.h"
#include "DataSet.h"
#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MemDataSet.h"
#include "MetaFunx.h"
#include "TextUtils.h"

// ---------------------------------------------------------------------------------------
// Queries

void TMSQuery::Open() {
  // Closing first lets one object be opened repeatedly with new SQL, as ReadServerInfo does, and
  // once more by OpenQueryReconnecting after a failed attempt.
  Close();
  FRows = FDatabase.Connection().OpenQuery(SQL, ClientCursor, CommandTimeout);
}

TDataSet& TMSQuery::Rows() const {
  if (!FRows) throw EDatabaseError("The query is not open");
  return *FRows;
}

// The count is known only for a client cursor whose rows are a TMemDataSet. Otherwise, a closed
// query included, the result is -1, so callers must tell -1 (unknown) from 0 (no rows).
int TMSQuery::RecordCount() const {
  if (!ClientCursor || !FRows) return -1;
  auto* mem = dynamic_cast<const TMemDataSet*>(FRows.get());
  return mem ? mem->RowCount() : -1;
}

// The decision rests on the message text alone. The message is lowered before the search, so a
// text added to the list must be in lower case or it will not match.
bool IsConnectionLostError(const std::string& message) {
  const std::string m = LowerCase(message);
  for (const char* text : {"connection failure", "no connection to the server",
                           "server closed the connection unexpectedly", "could not connect to server"})
    if (m.find(text) != std::string::npos) return true;
  return false;
}

// Repairs a lost connection at most once; other errors pass through unchanged. With
// connectIfClosed a closed connection is opened first, and a failure on that path goes straight to
// the caller without a second attempt.
void OpenQueryReconnecting(TMSQuery& query, bool connectIfClosed) {
  TMSConnection& c = query.Database().Connection();
  if (connectIfClosed && !c.Connected()) {
    c.Open();
    query.Open();
    return;
  }
  try {
    query.Open();
  } catch (const std::exception& e) {
    if (!IsConnectionLostError(e.what())) throw;
    const std::string first = e.what();
    try {
      c.Close();
      c.Open();
      query.Open();
    } catch (const std::exception& again) {
      // Both messages are kept, so a failed repair does not hide the error that started it.
      throw EDatabaseError(first + "\r\n" + again.what());
    }
  }
}

// Counts by stepping from the current row to the end, so it needs no client cursor. An empty
// rowProc just counts; a rowProc must not advance the rows itself, or some would be skipped.
int ForEachRow(TMSQuery& query, const TMSRowProc& rowProc) {
  TDataSet& rows = query.Rows();
  int n = 0;
  for (; !rows.Eof(); rows.Next()) {
    if (rowProc) rowProc(rows);
    ++n;
  }
  return n;
}

// Both vectors get one entry per field of the current row. A NULL becomes an empty string, so only
// nulls tells it from an empty text: fields "1 " and NULL give {"1", ""} and {false, true}.
int FetchRowValues(TMSQuery& query, std::vector<std::string>& values, std::vector<bool>& nulls) {
  values.clear();
  nulls.clear();
  TDataSet& rows = query.Rows();
  if (rows.Eof()) return 0;
  for (int i = 0; i < rows.FieldCount(); ++i) {
    const TField& f = rows.Fields(i);
    nulls.push_back(f.IsNull());
    values.push_back(f.IsNull() ? std::string() : TrimRight(f.AsString()));
  }
  return query.ClientCursor ? query.RecordCount() : 1;
}

// A query counts as busy while it is active, so a caller must open the one it got before the next
// is acquired, or both share it. Extra queries belong to FExtraQueries; callers hold a plain
// pointer and give it back through ReleaseQuery.
TMSQuery* TMSDatabase::AcquireQuery() {
  if (!FQuery->Active()) return FQuery.get();
  auto q = std::make_unique<TMSQuery>(*this);
  q->CommandTimeout = FQuery->CommandTimeout;
  FExtraQueries.push_back(std::move(q));
  return FExtraQueries.back().get();
}

void TMSDatabase::ReleaseQuery(TMSQuery* query) {
  if (!query) return;
  // Closing makes the shared query inactive, so AcquireQuery can hand it out again. An extra query
  // is destroyed below, and its pointer must not be used after this call.
  query->Close();
  if (query == FQuery.get()) return;
  for (auto it = FExtraQueries.begin(); it != FExtraQueries.end(); ++it)
    if (it->get() == query) {
      FExtraQueries.erase(it);
      return;
    }
}

namespace {

// Acquires a query of the database and releases it however the work ends.
class TQueryLease {
 public:
  explicit TQueryLease(TMSDatabase& db) : FDb(db), FQuery(db.AcquireQuery()) {}
  // Runs on exceptions too; otherwise a failed row handler would leave the shared query active and
  // later calls would pile up extra ones.
  ~TQueryLease() { FDb.ReleaseQuery(FQuery); }
  TQueryLease(const TQueryLease&) = delete;
  TQueryLease& operator=(const TQueryLease&) = delete;
  TMSQuery& operator*() const { return *FQuery; }
  TMSQuery* operator->() const { return FQuery; }

 private:
  TMSDatabase& FDb;
  TMSQuery* FQuery;
};

}  // namespace

namespace {

// Acquires a query, opens sql on it (the connection too when closed) and hands it to work.
template <class F>
int WithOpenQuery(TMSDatabase& db, const std::string& sql, F work) {
  // The connection keeps this timeout after the query ends, and ExecSQL passes it on with its
  // statement.
  db.Connection().CommandTimeout = 30;
  TQueryLease q(db);
  q->CommandTimeout = 30;
  q->SQL = sql;
  OpenQueryReconnecting(*q, true);
  // The result is computed before the lease closes the query, so work may read the rows but must
  // not keep references to them.
  return work(*q);
}

}  // namespace

int TMSDatabase::RunQuery(const std::string& sql, const TMSRowProc& rowProc) {
  if (sql.empty()) return 0;
  return WithOpenQuery(*this, sql, [&](TMSQuery& q) { return ForEachRow(q, rowProc); });
}

int TMSDatabase::RunQueryRow(const std::string& sql, std::vector<std::string>& values, std::vector<bool>& nulls) {
  // Cleared before anything can fail, so that empty SQL or an error leaves no values of an earlier
  // call.
  values.clear();
  nulls.clear();
  if (sql.empty()) return 0;
  return WithOpenQuery(*this, sql, [&](TMSQuery& q) { return FetchRowValues(q, values, nulls); });
}

// ---------------------------------------------------------------------------------------
// Statements and scripts

void TMSDatabase::ExecSQL(const std::string& statement) {
  TMSConnection& c = Connection();
  if (!c.Connected()) c.Open();
  c.Execute(statement, c.CommandTimeout);
}

void TMSDatabase::ExecuteScript(const std::string& script) {
  ExecuteBatchScript(script, true);
}

void TMSDatabase::ExecuteBatchScript(const std::string& script, bool inTransaction) {
  // This test comes before the check for an open transaction, so a blank script is accepted even
  // while one is open.
  if (Trim(script).empty()) return;
  // A secret the script asks for goes into the text sent to the server only: the question
  // shows the script as it is, and no message repeats the secret.
  std::vector<std::string> secrets;
  const std::string text = ResolveScriptSecrets(script, OnSecret, secrets);
  // Without secrets the exceptions keep their own type; on the path below, failures other than a
  // rollback reach the caller as EDatabaseError.
  if (secrets.empty()) return RunBatchScript(script, script, inTransaction);
  try {
    RunBatchScript(text, script, inTransaction);
  } catch (const ETransactionRollback&) {
    throw;
  } catch (const std::exception& e) {
    // Outside a transaction the error text quotes pending and executed statements, which hold the
    // filled-in secrets, so the whole message is masked.
    throw EDatabaseError(MaskScriptSecrets(e.what(), secrets));
  }
}

void TMSDatabase::RunBatchScript(const std::string& script, const std::string& shown, bool inTransaction) {
  TMSConnection& c = Connection();
  // Refused in both modes: a commit or rollback here would also decide over the work the caller
  // has begun.
  if (c.InTransaction())
    throw EDatabaseError("A transaction is open on the connection to database '" + GetName() +
                         "': commit or roll it back first. The script was not run.");
  TZADOBatchSql& runner = BatchRunner();
  runner.Sql().SetText(script);
  if (inTransaction) {
    if (!c.Connected()) c.Open();
    c.BeginTrans();
    try {
      runner.ExecSQL();
    } catch (...) {
      try {
        c.RollbackTrans();
      } catch (const std::exception&) {
        // The script's own error is the one to report; the rollback's would hide it.
      }
      // Standing outside the inner handler, this passes on the script's error even when the
      // rollback failed as well.
      throw;
    }
    bool commit = false;
    try {
      // With no OnConfirm set, commit stays false and the work is rolled back. The question is
      // asked while the transaction is open, so its locks are held until the answer comes.
      commit = OnConfirm && OnConfirm("Commit transaction?\r\n\r\n" + shown);
    } catch (...) {
      // A question that fails must not leave the transaction open, as the check at the top would
      // then refuse the next script.
      c.RollbackTrans();
      throw;
    }
    if (!commit) {
      c.RollbackTrans();
      throw ETransactionRollback(OnConfirm ? "The changes were rolled back: the commit was not confirmed."
                                           : "The changes were rolled back: nobody was asked to confirm the commit.");
    }
    c.CommitTrans();
    return;
  }
  // The handler below refers to this local object, so it is taken off the runner both after a
  // failure and after success.
  TBatchEventer eventer;
  runner.OnBeforeStatementExec = [&eventer](TZADOBatchSql* sender, const std::string& sql, bool& skip, int& res) {
    eventer.DoBeforeStatementExec(sender, sql, skip, res);
  };
  try {
    runner.ExecSQL();
  } catch (const std::exception& e) {
    runner.OnBeforeStatementExec = nullptr;
    eventer.TrimTexts();
    const std::string message = e.what();
    // With no message or no pending statement there is nothing to add, and the original exception
    // goes on with its type.
    if (message.empty() || eventer.PendingText().empty()) throw;
    std::string text = eventer.PendingText() + "\r\n\r\n" + message;
    if (!eventer.ExecutedText().empty())
      text += "\r\n\r\nThe following SQL statements have been executed and cannot be canceled:\r\n\r\n" +
              eventer.ExecutedText();
    throw EDatabaseError(text);
  }
  runner.OnBeforeStatementExec = nullptr;
}

// ---------------------------------------------------------------------------------------
// Server facts

void TMSDatabase::ApplyConnectionSettings(const std::string* databaseName) {
  // A null databaseName means the object's own name, while a pointer to an empty string is passed
  // on as empty. The connection is not opened here.
  TMSConnection& c = Connection();
  c.ConnectionString =
      BuildConnectionString(WinAuth, GetHost(), databaseName ? *databaseName : GetName(), GetPassword(), GetLogin());
  c.Provider = GetOLEDBProviderName();
}

namespace {

bool IsStringField(const TField& f) {
  switch (f.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
      return true;
    default:
      return false;
  }
}

int FieldIndex(const TDataSet& rows, const std::string& name) {
  for (int i = 0; i < rows.FieldCount(); ++i)
    if (SameText(rows.Fields(i).FieldName(), name)) return i;
  return -1;
}

// The version number of an @@VERSION text: behind the first "-", else the word that
// holds the first ".".
std::string VersionFromText(const std::string& text) {
  // "Microsoft SQL Server  7.00 - 7.00.623 (Intel X86)" is cut behind the dash to "7.00.623 (Intel
  // X86)", then at the first blank to "7.00.623".
  std::string v;
  if (const size_t dash = text.find('-'); dash != std::string::npos) {
    v = Trim(text.substr(dash + 1));
  } else if (const size_t dot = text.find('.'); dot != std::string::npos) {
    // Keeps dot - 1 from wrapping around when the text starts with the dot.
    if (dot == 0) {
      v = text;
    } else {
      const size_t blank = text.rfind(' ', dot - 1);
      v = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    }
  }
  if (const size_t blank = v.find(' '); blank != std::string::npos) v = v.substr(0, blank);
  return v;
}

}  // namespace

// Tries xp_msver, then SERVERPROPERTY, then the @@VERSION text, and last a fixed default, so a
// normal return leaves a ProductVersion in info. A failure of the @@VERSION query itself reaches
// the caller.
void TMSDatabase::ReadServerInfo(TMSQuery& query, TStringList& info) {
  info.Clear();
  bool opened = false;
  query.SQL = "EXEC master..xp_msver";
  try {
    OpenQueryReconnecting(query, true);
    opened = true;
  } catch (const std::exception&) {
    // xp_msver may be refused to the login: the version then comes from @@VERSION below.
  }
  if (opened) {
    TDataSet& rows = query.Rows();
    int nameCol = FieldIndex(rows, "Name");
    if (nameCol < 0) nameCol = FieldIndex(rows, "Nom");
    if (nameCol < 0) {
      for (; !rows.Eof() && nameCol < 0; rows.Next())
        for (int i = 0; i < rows.FieldCount() && nameCol < 0; ++i)
          if (!rows.Fields(i).IsNull() && SameText(Trim(rows.Fields(i).AsString()), "ProductName")) nameCol = i;
      // The search has already stepped past the row it matched; without going back, ProductName in
      // the first row would be lost from info.
      rows.First();
    }
    if (nameCol < 0 && rows.FieldCount() >= 2) nameCol = 1;
    int valueCol = FieldIndex(rows, "Character_value");
    // Goes from the right, because the name is text too and stands left of the value in the result
    // of xp_msver.
    for (int i = rows.FieldCount() - 1; i >= 0 && valueCol < 0; --i)
      if (IsStringField(rows.Fields(i))) valueCol = i;
    if (nameCol >= 0 && valueCol >= 0)
      for (; !rows.Eof(); rows.Next()) {
        const TField& n = rows.Fields(nameCol);
        const TField& v = rows.Fields(valueCol);
        const std::string name = n.IsNull() ? std::string() : TrimRight(n.AsString());
        if (!name.empty()) info.SetValue(name, v.IsNull() ? std::string() : TrimRight(v.AsString()));
      }
    query.Close();
    if (!info.Values("ProductVersion").empty()) return;
  }
  query.SQL = "SELECT @@VERSION";
  OpenQueryReconnecting(query, true);
  const std::string full = query.Rows().Eof() || query.Rows().FieldCount() == 0
                               ? std::string()
                               : TrimRight(query.Rows().Fields(0).AsString());
  query.Close();
  info.SetValue("FullVersionInfo", full);
  try {
    query.SQL = "SELECT SERVERPROPERTY('ProductVersion')";
    OpenQueryReconnecting(query, true);
    const TDataSet& rows = query.Rows();
    info.SetValue("ProductVersion", rows.Eof() || rows.FieldCount() == 0 || rows.Fields(0).IsNull()
                                        ? std::string()
                                        : TrimRight(rows.Fields(0).AsString()));
    query.Close();
  } catch (const std::exception&) {
    // The query is closed here as well. Servers before SQL Server 2000 do not know SERVERPROPERTY,
    // so for them the version is taken from the text.
    query.Close();
    const std::string v = VersionFromText(full);
    if (!v.empty()) info.SetValue("ProductVersion", v);
  }
  if (info.Values("ProductVersion").empty()) info.SetValue("ProductVersion", "7.00.000");
}

void TMSDatabase::ReadServerVersion() {
  {
    TQueryLease q(*this);
    const bool cursor = q->ClientCursor;
    // ReadServerInfo may have to go back to the first row. The old setting is restored on both
    // ways out, since the shared query serves other callers.
    q->ClientCursor = true;
    try {
      ReadServerInfo(*q, FServerInfo);
    } catch (...) {
      q->ClientCursor = cursor;
      throw;
    }
    q->ClientCursor = cursor;
  }
  const std::string pv = FServerInfo.Values("ProductVersion");
  if (pv.empty()) {
    FServerVersion = 0;
    return;
  }
  // "10.50.1600.1" gives "10" and so 10; without a dot the whole text is taken. A text such as
  // "x.1" throws and leaves FServerVersion as it was, although FServerInfo is already new.
  const std::string major = pv.substr(0, pv.find('.'));
  int64_t v = 0;
  if (!TryStrToInt64(major, v)) throw EConvertError("'" + major + "' is not a valid integer value");
  FServerVersion = static_cast<int>(v);
}

std::string TMSDatabase::GetServerProductText() const {
  return Trim(FServerInfo.Values("ProductName") + "  " + FServerInfo.Values("ProductVersion"));
}

// The version picks the SQL, because SERVERPROPERTY exists only from SQL Server 2000 on. If no row
// comes back, the output arguments keep their values.
void TMSDatabase::QueryServerFacts(TMSQuery& query, std::string& login, std::string& user, int version,
                                   std::string& instance, std::string& host) {
  query.SQL = "SELECT USER AS usr, SYSTEM_USER AS lgn";
  if (IsSQL2000OrLater(version))
    query.SQL += ", SERVERPROPERTY('MachineName') AS host, SERVERPROPERTY('InstanceName') AS instance";
  else
    query.SQL += ", HOST_NAME() AS host";
  OpenQueryReconnecting(query, true);
  const TDataSet& rows = query.Rows();
  if (!rows.Eof()) {
    login = RowText(rows, "lgn");
    user = RowText(rows, "usr");
    host = RowText(rows, "host");
    instance = IsSQL2000OrLater(version) ? RowText(rows, "instance") : std::string();
  }
  query.Close();
}

// Needs FServerVersion, so ReadServerVersion has to run first.
void TMSDatabase::ReadServerFacts() {
  {
    TQueryLease q(*this);
    QueryServerFacts(*q, FServerLogin, FUser, FServerVersion, FServerInstance, FServerMachine);
  }
  // HOST_NAME() names the client's machine, which is the server's too only when the host is local;
  // otherwise the configured host replaces it.
  if (!IsSQL2000OrLater(FServerVersion) && !SameText(GetHost(), "localhost") && !SameText(GetHost(), "(local)"))
    FServerMachine = GetHost();
}

void TMSDatabase::LoadCollations() {
  FCollations.Clear();
  RunQuery("SELECT * FROM ::fn_helpcollations()", [this](TDataSet& row) { FCollations.Add(RowText(row, "name")); });
}
