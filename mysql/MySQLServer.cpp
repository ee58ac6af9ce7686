/*
 * Connects to a MySQL server, directly or through a tunnel, and reads and writes its variables,
 * processes, accounts and grants. Reads and statements go through a host query, which opens a
 * transaction when none is running and commits only one it opened itself. Privileges travel as a
 * bit mask: the row readers fill it from the mysql.* tables, and the grant code turns it back into
 * GRANT and REVOKE text. The server version decides which tables, columns, privilege names and
 * clauses are used. Applying an account sends its own statement first and its grants afterwards,
 * because the grants name the account under its new name.
 */
#include "MySQLServer.h"

#include "ADOBatchSql.h"
#include "TextUtils.h"

namespace {

struct TPrivInfo {
  int Bit;
  const char* Name;     // statement name; null for the grant option
  const char* UserCol;  // mysql.user column
  const char* DbCol;    // mysql.db column; null when none
  const char* Word;     // Table_priv / Column_priv word; null when none
  int32_t From;         // oldest server version that reads the bit
};

// The row index must equal Bit, because PrivilegesToText looks names up with kPrivs[b]. A new
// privilege therefore goes at the end with the next number, and also needs a place in the order
// list of that function.
const TPrivInfo kPrivs[] = {
    {0, "SELECT", "Select_priv", "Select_priv", "Select", 0},
    {1, "INSERT", "Insert_priv", "Insert_priv", "Insert", 0},
    {2, "UPDATE", "Update_priv", "Update_priv", "Update", 0},
    {3, "DELETE", "Delete_priv", "Delete_priv", "Delete", 0},
    {4, "CREATE", "Create_priv", "Create_priv", "Create", 0},
    {5, "DROP", "Drop_priv", "Drop_priv", "Drop", 0},
    {6, "RELOAD", "Reload_priv", nullptr, nullptr, 0},
    {7, "SHUTDOWN", "Shutdown_priv", nullptr, nullptr, 0},
    {8, "PROCESS", "Process_priv", nullptr, nullptr, 0},
    {9, "FILE", "File_priv", nullptr, nullptr, 0},
    {10, nullptr, "Grant_priv", "Grant_priv", "Grant", 0},
    {11, "REFERENCES", "References_priv", "References_priv", "References", 0},
    {12, "INDEX", "Index_priv", "Index_priv", "Index", 0},
    {13, "ALTER", "Alter_priv", "Alter_priv", "Alter", 0},
    {14, "SHOW DATABASES", "Show_db_priv", nullptr, nullptr, 40008},
    {15, "SUPER", "Super_priv", nullptr, nullptr, 40008},
    {16, "CREATE TEMPORARY TABLES", "Create_tmp_table_priv", "Create_tmp_table_priv", nullptr, 40008},
    {17, "LOCK TABLES", "Lock_tables_priv", "Lock_tables_priv", nullptr, 40008},
    {18, "EXECUTE", "Execute_priv", "Execute_priv", nullptr, 40008},
    {19, "REPLICATION SLAVE", "Repl_slave_priv", nullptr, nullptr, 40008},
    {20, "REPLICATION CLIENT", "Repl_client_priv", nullptr, nullptr, 40008},
    {21, "SHOW VIEW", "Show_view_priv", "Show_view_priv", nullptr, 50001},
    {22, "CREATE VIEW", "Create_view_priv", "Create_view_priv", nullptr, 50001},
    {23, "CREATE ROUTINE", "Create_routine_priv", "Create_routine_priv", nullptr, 50003},
    {24, "ALTER ROUTINE", "Alter_routine_priv", "Alter_routine_priv", nullptr, 50003},
    {25, "CREATE USER", "Create_user_priv", nullptr, nullptr, 50003},
    {26, "EVENT", "Event_priv", "Event_priv", nullptr, 50106},
};

constexpr uint32_t Bit(int n) {
  return uint32_t(1) << n;
}

// A column that the row lacks reads the same as a null one, as empty text. The readers rely on
// this to run against grant tables whose columns differ between server versions.
std::string FieldText(TDataSet& row, const std::string& name) {
  TField* f = row.FindField(name);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

// Adds to the mask and never clears it, so the caller's earlier bits stay. The words are compared
// exactly after trimming, and unknown ones are passed over: "Select, Insert" sets bits 0 and 1,
// which adds 3.
void ReadWords(const std::string& list, uint32_t& privileges) {
  for (const std::string& raw : SplitString(list, ',')) {
    const std::string w = Trim(raw);
    for (const TPrivInfo& p : kPrivs)
      if (p.Word && w == p.Word) privileges |= Bit(p.Bit);
  }
}

// A name part back-quoted; without a known server version (0) it is quoted as well, so a
// name is never pasted into a statement raw.
std::string BackQuote(const std::string& name, int32_t version) {
  if (version == 0) return QuoteMySQLName(name, Variant());
  return QuoteMySQLName(name, Variant(static_cast<int64_t>(version)));
}

std::string QuoteParts(const std::string& objectName, int32_t version) {
  std::vector<std::string> parts = SplitString(objectName, '.');
  // A lone star is a wildcard and must stay bare; in back-quotes it would name an object called *.
  // So the second part of "shop.*" is left as it is while "shop" goes through BackQuote.
  for (std::string& p : parts)
    if (p != "*") p = BackQuote(p, version);
  return JoinStrings(parts, ".");
}

}  // namespace

// The grant option is left out because GRANT writes it as a WITH clause, not in the privilege
// list. PrivilegesToText compares against this set after stripping the same bit, so both must
// leave it out.
uint32_t mypriv::FullSet(int32_t v) {
  uint32_t set = 0;
  for (const TPrivInfo& p : kPrivs)
    if (p.Bit != GrantOption && v >= p.From) set |= Bit(p.Bit);
  return set;
}

// Escapes the content only; the caller adds the surrounding quotes. The text is handled byte by
// byte, so O'Brien becomes O\'Brien, and a backslash is doubled so that it can't swallow the
// character after it.
std::string EscapeMyLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Gives the privilege list for GRANT or REVOKE. The grant option never appears in it, so a mask
// holding just that bit gives USAGE, and callers must write the option themselves. With bits 0 and
// 1 and columns "`id`" the result is "SELECT (`id`), INSERT (`id`)".
std::string PrivilegesToText(uint32_t privileges, int32_t v, const std::string& columns) {
  const uint32_t withoutGrant = privileges & ~Bit(mypriv::GrantOption);
  if (withoutGrant == 0) return "USAGE";
  if (withoutGrant == mypriv::FullSet(v)) return "ALL PRIVILEGES";
  // Bit 10 is missing on purpose: its Name is null and can't be appended to a string. The version
  // steps below repeat the From limits of kPrivs and have to change together with them.
  std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13};
  if (v >= 40008)
    for (int b = 14; b <= 20; ++b) order.push_back(b);
  if (v >= 50001) {
    order.push_back(22);
    order.push_back(21);
  }
  if (v >= 50003)
    for (int b = 23; b <= 25; ++b) order.push_back(b);
  if (v >= 50106) order.push_back(26);
  std::string out;
  for (int b : order) {
    if (!(privileges & Bit(b))) continue;
    out += kPrivs[b].Name;
    // The column list is repeated after each privilege because GRANT syntax ties columns to the
    // single privilege, not to the whole list.
    if (b <= 20 && !columns.empty())
      out += " (" + columns + "), ";
    else
      out += ", ";
  }
  // Each entry ends in ", ", so the last two characters are cut. The size check keeps an empty
  // result from wrapping the unsigned length.
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

// Splits a quoted object name into what follows ON and the column for the privilege list.
// "`shop`.`orders`.`id`" gives target "`shop`.`orders`" and columns "`id`"; with one or two parts
// columns stays empty.
void MyGrantTarget(const std::string& objectName, int32_t v, std::string& target, std::string& columns) {
  columns.clear();
  // Cut at the dots that stand outside back-quotes.
  std::vector<std::string> parts;
  std::string cur;
  bool inQuote = false;
  for (char c : objectName) {
    // The quote character is kept in the part. A doubled back-quote inside a quoted name flips the
    // flag twice, so the state after it is unchanged.
    if (c == '`') inQuote = !inQuote;
    if (c == '.' && !inQuote) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part has no dot after it and is stored here. This also leaves one empty part for an
  // empty name, so parts[0] below exists in every case.
  parts.push_back(cur);
  auto keep = [&](const std::string& p) { return p.find(' ') != std::string::npos ? BackQuote(p, v) : p; };
  if (parts.size() >= 3) {
    target = keep(parts[0]) + "." + keep(parts[1]);
    for (size_t i = 2; i < parts.size(); ++i) columns += (i > 2 ? "." : "") + parts[i];
  } else if (parts.size() == 2) {
    target = keep(parts[0]) + "." + keep(parts[1]);
  } else {
    target = parts[0];
  }
}

// ---------------------------------------------------------------------------------------
// Variables and processes

void TMyVariable::Assign(const TPersistent& source) {
  TVariable::Assign(source);
  // The flag is copied only from another TMyVariable; from other sources it keeps its present
  // value.
  if (auto* src = dynamic_cast<const TMyVariable*>(&source)) IsStatus = src->IsStatus;
}

// Compares the name exactly, including case, and gives the first match in index order, or null
// when there is none.
TMyVariable* TMyVariables::FindByName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Name() == name) return GetItem(i);
  return nullptr;
}

void TMyVariables::Refresh() {
  auto* host = dynamic_cast<TMyHost*>(Host());
  // The return comes before Clear, so without a connection the previous list stays as it was.
  if (!host || !host->GetConnected()) return;
  Clear();
  // Empty SQL gives a query object that isn't opened yet, so both statements can run one after the
  // other on it, inside one host query. The loop index doubles as the IsStatus flag.
  WithHostQuery(host, "", [&](THostQueryRecord& rec) {
    const char* statements[] = {"SHOW VARIABLES;", "SHOW STATUS;"};
    for (uint8_t status = 0; status < 2; ++status) {
      rec.Query->SQL = statements[status];
      rec.Query->Open();
      for (rec.Query->First(); !rec.Query->Eof(); rec.Query->Next()) {
        TMyVariable* v = Add();
        v->SetName(FieldText(*rec.Query, "Variable_name"));
        v->SetValue(FieldText(*rec.Query, "Value"));
        v->IsStatus = status;
      }
      rec.Query->Close();
    }
  });
}

void TMyProcess::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMyProcess*>(&source);
  // Only a source of another type goes to the base method; between two TMyProcess objects the
  // fields below are copied here without it.
  if (!src) return TProcess::Assign(source);
  Time = src->Time;
  Id = src->Id;
  Db = src->Db;
  User = src->User;
  Host = src->Host;
  State = src->State;
  Command = src->Command;
  Info = src->Info;
}

namespace {
// Fails with the column name in the message, so a malformed process row can be traced to its
// field.
int32_t ToInt(const std::string& text, const std::string& column) {
  int64_t v = 0;
  if (!TryStrToInt64(Trim(text), v))
    throw EConvertError("'" + text + "' is not a valid integer value (" + column + ")");
  return static_cast<int32_t>(v);
}
}  // namespace

void TMyProcesses::Refresh() {
  auto* host = dynamic_cast<TMyHost*>(Host());
  if (!host || !host->GetConnected()) return;
  Clear();
  // Without FULL the server cuts the Info text after 100 characters; servers below 32307 are sent
  // the plain form.
  const std::string sql = host->GetServerVersion() < 32307 ? "SHOW PROCESSLIST;" : "SHOW FULL PROCESSLIST;";
  WithHostQuery(host, sql, [&](THostQueryRecord& rec) {
    // The query was opened by WithHostQuery and already stands on its first row, so the loop needs
    // no First call.
    for (TMyQuery& q = *rec.Query; !q.Eof(); q.Next()) {
      auto* p = static_cast<TMyProcess*>(Add());
      p->Id = ToInt(FieldText(q, "Id"), "Id");
      p->Time = ToInt(FieldText(q, "Time"), "Time");
      p->User = FieldText(q, "User");
      p->Host = FieldText(q, "Host");
      p->Db = FieldText(q, "Db");
      p->Command = FieldText(q, "Command");
      p->State = FieldText(q, "State");
      // Line feeds become spaces so that a statement written over several lines reads as one;
      // carriage returns are left in.
      p->Info = StringReplace(FieldText(q, "Info"), "\n", " ");
    }
  });
}

// ---------------------------------------------------------------------------------------
// Host queries

namespace {
void CheckHost(const TMyHost* host) {
  if (!host || !host->GetConnected())
    throw Exception(Format("Host '%s' is not assigned or not opened.", host ? host->GetHostName() : ""));
}
}  // namespace

// Prepares record for the matching CloseHostQuery and returns whether a first row exists. With
// empty SQL it returns false and leaves Query created but unopened, for a caller that sets its own
// SQL. Throws when the host is null or not connected.
bool OpenHostQuery(TMyHost* host, const std::string& sql, THostQueryRecord& record) {
  CheckHost(host);
  // Must be read before StartTransaction: it tells CloseHostQuery whether the transaction belongs
  // to an outer caller, who then does the commit. Nested host queries thus share the outermost
  // transaction.
  record.WasInTransaction = host->Connection().InTransaction();
  if (!record.WasInTransaction && host->UseTransactions && host->SupportsTransactions())
    host->Connection().StartTransaction();
  record.Query = std::make_unique<TMyQuery>(host->Connection(), sql);
  record.Query->Name = NextMyQueryName();
  if (sql.empty()) return false;
  record.Query->Open();
  return !record.Query->Eof();
}

// Runs body between OpenHostQuery and CloseHostQuery. The close also runs when body throws, so
// statements that succeeded before the error are still committed if the transaction was opened
// here.
void WithHostQuery(TMyHost* host, const std::string& sql, const std::function<void(THostQueryRecord&)>& body) {
  THostQueryRecord rec;
  OpenHostQuery(host, sql, rec);
  try {
    body(rec);
  } catch (...) {
    // The body's error is the one to report; a failing close must not hide it.
    try {
      CloseHostQuery(host, rec);
    } catch (const std::exception&) {
      // See above: the body's error passes on.
    }
    throw;
  }
  CloseHostQuery(host, rec);
}

void CloseHostQuery(TMyHost* host, THostQueryRecord& record) {
  CheckHost(host);
  // The query is destroyed before the commit, so its result set is gone by the time the connection
  // is used again.
  record.Query.reset();
  // InTransaction is asked again because body may have ended the transaction itself; then there is
  // nothing left to commit.
  if (!record.WasInTransaction && host->UseTransactions && host->SupportsTransactions() &&
      host->Connection().InTransaction())
    host->Connection().Commit();
}

// ---------------------------------------------------------------------------------------
// TMyHost

TMyHost::TMyHost() : FConnection(std::make_unique<TMyConnection>()) {
  FVariables = CreateVariables();
  FProcesses = CreateProcesses();
}

TMyHost::~TMyHost() {
  FProcesses.reset();
  FVariables.reset();
  try {
    // A destructor must not throw, so a failed commit is swallowed here, whereas Disconnect
    // reports it.
    if (FConnection->Connected() && FConnection->InTransaction()) FConnection->Commit();
  } catch (const std::exception&) {
    // The host goes regardless; the server ends the session when it disconnects.
  }
  // Has to be read before Disconnect, which changes the answer. It ties the release of the tunnel
  // to a connection that was really open.
  const bool wasConnected = FConnection->Connected();
  FConnection->Disconnect();
  if (wasConnected && DBConnectionType == TDBConnectionType::dbctSSH && LocalPort != 0) ReleaseTunnel(LocalPort);
}

std::string TMyHost::GetUserName() const {
  return FConnection->Username;
}
std::string TMyHost::GetPassword() const {
  return FConnection->Password;
}

template <class F>
void TMyHost::ReconnectAround(F&& change) {
  const bool was = GetConnected();
  if (was) Disconnect();
  try {
    change();
  } catch (...) {
    if (was) Connect();
    throw;
  }
  if (was) Connect();
}

void TMyHost::SetUserName(const std::string& value) {
  THost::SetUserName(value);
  if (FConnection->Username != value) ReconnectAround([&] { FConnection->Username = value; });
}

void TMyHost::SetHostName(const std::string& value) {
  // The base setter runs first because Connect takes the server from GetHostName(); the reconnect
  // below has to find the new name there.
  THost::SetHostName(value);
  if (FConnection->Server != value) ReconnectAround([&] { FConnection->Server = value; });
}

void TMyHost::SetPassword(const std::string& value) {
  THost::SetPassword(value);
  if (FConnection->Password != value) ReconnectAround([&] { FConnection->Password = value; });
}

// The port is kept as text and not checked here. On a direct connection a bad value shows up only
// in Connect, as an EConvertError.
void TMyHost::SetPort(const std::string& value) {
  if (value == FPort) return;
  FPort = value;
  if (GetConnected()) {
    Disconnect();
    Connect();
  }
}

void TMyHost::SetConnected(bool value) {
  if (value == GetConnected()) return;
  if (value)
    Connect();
  else
    Disconnect();
}

void TMyHost::SetSSHEnabled(bool v) {
  if (v)
    DBConnectionType = TDBConnectionType::dbctSSH;
  else if (DBConnectionType == TDBConnectionType::dbctSSH)
    DBConnectionType = TDBConnectionType::dbctDirect;
}

void TMyHost::SetHttpEnabled(bool v) {
  if (v)
    DBConnectionType = TDBConnectionType::dbctHTTP;
  else if (DBConnectionType == TDBConnectionType::dbctHTTP)
    DBConnectionType = TDBConnectionType::dbctDirect;
}

void* TMyHost::GetInterfaceEntry(const std::string& iid) {
  // The cast to the interface must come before the conversion to void*, because with several base
  // classes the interface can lie at another address than the object. The caller has to cast the
  // result back to exactly this interface type.
  if (SameText(iid, kISSHTunnelSettingsIID)) return static_cast<ISSHTunnelSettings*>(this);
  if (SameText(iid, kIHttpTunnelSettingsIID)) return static_cast<IHttpTunnelSettings*>(this);
  return THost::GetInterfaceEntry(iid);
}

int32_t TMyHost::GetServerVersion() const {
  return MySQLVersionToInt(FConnection->ServerVersionText());
}

// False over HTTP whatever the server version. Host queries ask this before they start or commit a
// transaction.
bool TMyHost::SupportsTransactions() const {
  return DBConnectionType != TDBConnectionType::dbctHTTP && GetServerVersion() > 32314;
}

// Drops an open connection first, then connects directly or through a tunnel. Returns false only
// when the base class declines; later failures are thrown, with the connection closed and the
// tunnel released.
bool TMyHost::Connect() {
  if (GetConnected()) Disconnect();
  if (!THost::Connect()) return false;
  FConnection->Charset = ClientCharset;
  FConnection->Compress = Compress;
  const bool ssh = DBConnectionType == TDBConnectionType::dbctSSH;
  if (ssh) {
    // OpenTunnel must come before LocalPort is read. The connection then goes to the local end of
    // the tunnel, while ShownServer keeps a name built from the real host and port.
    OpenTunnel(*this, GetHostName(), FPort);
    FConnection->Server = "127.0.0.1";
    FConnection->Port = LocalPort;
    FConnection->ShownServer = TunnelledServerName(GetHostName(), FPort, SSHHost);
  } else {
    FConnection->ShownServer.clear();
    FConnection->Server = GetHostName();
    int64_t port = 0;
    // Text that isn't a number and values outside 0 to 65535 are refused, so "70000" throws. This
    // happens before the try block, where on the direct path there is no connection or tunnel to
    // undo yet.
    if (!TryStrToInt64(Trim(FPort), port) || port < 0 || port > 65535)
      throw EConvertError("'" + FPort + "' is not a valid port number");
    FConnection->Port = static_cast<int>(port);
  }
  try {
    FConnection->Connect();
    if (!FConnection->InTransaction() && UseTransactions) FConnection->StartTransaction();
  } catch (...) {
    FConnection->Disconnect();
    if (ssh) {
      // The tunnel has to be released here: no connection is left open, so a later Disconnect
      // would see wasConnected as false and skip it.
      ReleaseTunnel(LocalPort);
    }
    throw;
  }
  return true;
}

void TMyHost::Disconnect() {
  Users().Clear();
  FVariables->Clear();
  FProcesses->Clear();
  // A commit error is held back until the connection is closed and the tunnel released, and is
  // thrown only then. Thrown at once, it would leave both open.
  std::exception_ptr failure;
  try {
    if (FConnection->Connected() && FConnection->InTransaction()) FConnection->Commit();
  } catch (...) {
    failure = std::current_exception();
  }
  const bool wasConnected = FConnection->Connected();
  FConnection->Disconnect();
  // The wasConnected test keeps a second call in a row from releasing the same tunnel twice.
  if (wasConnected && DBConnectionType == TDBConnectionType::dbctSSH) ReleaseTunnel(LocalPort);
  if (failure) std::rethrow_exception(failure);
}

void TMyHost::Refresh() {
  THost::Refresh();
  FVariables->Refresh();
  FProcesses->Refresh();
}

// Does nothing, without an error, when the host isn't connected. The host query is opened with
// empty SQL only for its transaction handling; the text itself runs directly on the connection,
// together with the secrets.
void TMyHost::ExecuteSQL(const std::string& text, const std::vector<std::string>& secrets) {
  if (!GetConnected()) return;
  WithHostQuery(this, "", [&](THostQueryRecord&) { FConnection->ExecSQL(text, secrets); });
}

void TMyHost::CreateDatabase(const std::string& name, const std::string& charset, const std::string& collation) {
  // True when this call has to open the connection itself, and so must close it again on both ways
  // out. A connection that was already open is left open.
  const bool connected = !GetConnected();
  if (connected) Connect();
  try {
    std::string sql = "create database " + QuoteWithFormat("`%s`", name);
    // The collation is nested on purpose: it is written only together with a character set, and
    // neither is sent to servers up to 40100.
    if (!charset.empty() && GetServerVersion() > 40100) {
      sql += "\r\n    CHARACTER SET '" + EscapeMyLiteral(charset) + "'";
      if (!collation.empty()) sql += "\r\n    COLLATE '" + EscapeMyLiteral(collation) + "'";
    }
    ExecuteSQL(sql);
  } catch (...) {
    if (connected) Disconnect();
    throw;
  }
  if (connected) Disconnect();
}

void TMyHost::GetDatabaseNames(TStringList& list) {
  list.Clear();
  const bool connected = !GetConnected();
  if (connected) Connect();
  try {
    WithHostQuery(this, "SHOW DATABASES;", [&](THostQueryRecord& rec) {
      // The name is read by position, so the loop doesn't depend on the title the server gives the
      // column.
      for (TMyQuery& q = *rec.Query; !q.Eof(); q.Next()) list.Add(q.Fields(0).AsString());
    });
  } catch (...) {
    if (connected) Disconnect();
    throw;
  }
  if (connected) Disconnect();
}

// ---------------------------------------------------------------------------------------
// Accounts

TMyUser::TMyUser() = default;

// Null when the user isn't in a TMyUsers collection or that collection has no TMyHost; callers
// have to check.
TMyHost* TMyUser::GetHostObject() const {
  auto* users = dynamic_cast<TMyUsers*>(Collection());
  return users ? dynamic_cast<TMyHost*>(users->Host()) : nullptr;
}

void TMyUser::SetHost(const std::string& value) {
  if (value == FHost) return;
  // Only the first change stores the old value, since that is the one the server still knows.
  // Going from a to b to c keeps a as FOldHost, and one RENAME leads from a to c. SetName works
  // the same way.
  if (!IsLoading() && !FHostChanged) {
    FOldHost = FHost;
    FHostChanged = true;
  }
  FHost = value;
  if (!IsLoading()) Modified = true;
}

void TMyUser::SetName(const std::string& value) {
  if (value == GetName()) return;
  if (!IsLoading() && !FNameChanged) {
    FOldName = GetName();
    FNameChanged = true;
  }
  TMetaUser::SetName(value);
}

// Gives the statement for the account itself, or empty text when none is needed. Servers up to
// 50002 get none; there the GRANT statements of DoApply have to carry the account. A new user is
// created under its present name, even if that name was edited before.
std::string TMyUser::GetUserSQL() const {
  if (TMyHost* host = GetHostObject(); host && host->GetServerVersion() <= 50002) return {};
  if (FNew)
    return "CREATE USER '" + EscapeMyLiteral(GetName()) + "'@'" + EscapeMyLiteral(FHost) + "' IDENTIFIED BY '" +
           EscapeMyLiteral(Password) + "';";
  if (FNameChanged || FHostChanged)
    return "RENAME USER '" + EscapeMyLiteral(FNameChanged ? FOldName : GetName()) + "'@'" +
           EscapeMyLiteral(FHostChanged ? FOldHost : FHost) + "' to '" + EscapeMyLiteral(GetName()) + "'@'" +
           EscapeMyLiteral(FHost) + "';";
  return {};
}

void TMyUser::Apply() {
  const std::string sql = GetUserSQL();
  if (TMyHost* host = GetHostObject(); host && !sql.empty())
    host->ExecuteSQL(sql, {Password, EscapeMyLiteral(Password)});
  Grants().Apply();
  // The flags are cleared only after both steps have gone through; if one throws, they still
  // describe the pending change.
  FNew = false;
  FNameChanged = FHostChanged = false;
}

// An account is identified by name and host together, compared exactly: 'bob'@'localhost' and
// 'bob'@'%' are two entries.
int TMyUsers::IndexOf(const std::string& name, const std::string& host) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->GetName() == name && GetItem(i)->Host() == host) return i;
  return -1;
}

TMyUser* TMyUsers::Find(const std::string& name, const std::string& host) const {
  const int i = IndexOf(name, host);
  return i >= 0 ? GetItem(i) : nullptr;
}

// Reads the accounts of the whole server with one query per grant table instead of several per
// user. Each row is matched to its user and handed to that user's reader, so the grants are filled
// without calling TMyGrants::Load.
void TMyUsers::Load() {
  Clear();
  auto* host = dynamic_cast<TMyHost*>(Host());
  if (!host || !host->GetConnected()) return;
  const int32_t v = host->GetServerVersion();
  struct Step {
    const char* Table;
    const char* Order;
    void (TMyGrants::*Reader)(TDataSet&, int32_t);
  };
  std::vector<Step> steps = {
      {"mysql.user", "User, Host", &TMyGrants::ReadGlobalRow},
      {"mysql.db", "User, Host", &TMyGrants::ReadDatabaseRow},
      {"mysql.tables_priv", "User, Host, Db, Table_name", &TMyGrants::ReadTableRow},
      {"mysql.columns_priv", "User, Host, Db, Table_name, Column_name", &TMyGrants::ReadColumnRow},
  };
  if (v > 50002) steps.push_back({"mysql.procs_priv", "User, Host, Db, Routine_name", &TMyGrants::ReadRoutineRow});
  WithHostQuery(host, "", [&](THostQueryRecord& rec) {
    for (const Step& s : steps) {
      rec.Query->SQL = Format("SELECT * FROM %s %s;", s.Table, std::string("ORDER BY ") + s.Order);
      rec.Query->Open();
      for (TMyQuery& q = *rec.Query; !q.Eof(); q.Next()) {
        const std::string name = FieldText(q, "User"), h = FieldText(q, "Host");
        TMyUser* user = Find(name, h);
        // An account can appear in several tables, or in a later one without a row in mysql.user,
        // so any step may have to add it. SetNew(false) marks it as existing, which keeps
        // GetUserSQL from creating it again.
        if (!user) {
          user = Add();
          user->SetNew(false);
          user->SetName(name);
          user->SetHost(h);
        }
        (user->Grants().*s.Reader)(q, v);
      }
      rec.Query->Close();
    }
  });
}

// ---------------------------------------------------------------------------------------
// Grants

void TMyGrant::Assign(const TPersistent& source) {
  TMetaGrant::Assign(source);
  if (auto* src = dynamic_cast<const TMyGrant*>(&source)) {
    Privileges = src->Privileges;
    ObjectKind = src->ObjectKind;
  }
}

// Builds a display statement from the full Privileges mask, while DoApply sends only the
// differences. For "*.*" with bits 0 and 10 and MaxQueriesPerHour 100 it gives GRANT SELECT ON *.*
// TO 'bob'@'%' WITH GRANT OPTION MAX_QUERIES_PER_HOUR 100;
std::string TMyGrant::GetSQL() const {
  auto* grants = dynamic_cast<TMyGrants*>(Collection());
  TMyHost* host = grants ? grants->GetHost() : nullptr;
  const int32_t v = host ? host->GetServerVersion() : 0;
  std::string target, columns;
  if (ObjectName() == "*.*" || ObjectName() == "*")
    target = ObjectName();
  else
    MyGrantTarget(QuoteParts(ObjectName(), v), v, target, columns);
  std::string limits;
  if (grants) {
    std::vector<std::string> parts;
    // Zero means no limit to MySQL, so only positive values are written.
    if (grants->MaxQueriesPerHour > 0) parts.push_back(Format("MAX_QUERIES_PER_HOUR %d", grants->MaxQueriesPerHour));
    if (grants->MaxUpdatesPerHour > 0) parts.push_back(Format("MAX_UPDATES_PER_HOUR %d", grants->MaxUpdatesPerHour));
    if (grants->MaxConnectionsPerHour > 0)
      parts.push_back(Format("MAX_CONNECTIONS_PER_HOUR %d", grants->MaxConnectionsPerHour));
    limits = JoinStrings(parts, " ");
  }
  std::string with;
  if (Privileges & Bit(mypriv::GrantOption)) {
    with = " WITH GRANT OPTION";
    if (!limits.empty()) with += " " + limits;
  } else if (!limits.empty()) {
    with = " WITH " + limits;
  }
  const std::string account = grants ? grants->AccountText() : "''@''";
  return Format("GRANT %s ON %s TO %s;", PrivilegesToText(Privileges, v, columns), target, account + with);
}

TMyHost* TMyGrants::GetHost() const {
  auto* user = dynamic_cast<TMyUser*>(User());
  return user ? user->GetHostObject() : nullptr;
}

std::string TMyGrants::AccountText() const {
  auto* user = dynamic_cast<TMyUser*>(User());
  if (!user) return "''@''";
  return "'" + EscapeMyLiteral(user->GetName()) + "'@'" + EscapeMyLiteral(user->Host()) + "'";
}

int TMyGrants::IndexOf(const std::string& objectName, uint8_t objectKind) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->ObjectName() == objectName && GetItem(i)->ObjectKind == objectKind) return i;
  return -1;
}

// Name and kind together form the key, so a table and a procedure both called shop.report keep
// separate grants. The readers use kind 0 for global, 1 for database, 2 for table, 3 for
// procedure, 4 for function and 9 for column.
TMyGrant* TMyGrants::FindOrAdd(const std::string& objectName, uint8_t objectKind) {
  const int i = IndexOf(objectName, objectKind);
  if (i >= 0) return GetItem(i);
  TMyGrant* g = Add();
  g->SetObjectName(objectName);
  g->ObjectKind = objectKind;
  return g;
}

std::string TMyGrants::GetSQL() const {
  std::vector<std::string> texts;
  for (int i = 0; i < Count(); ++i) {
    std::string t = GetItem(i)->GetSQL();
    if (!t.empty()) texts.push_back(t);
  }
  std::string out = JoinStrings(texts, "\r\n");
  // An account without grants is still shown, as USAGE on *.*, which stands for no privileges.
  if (out.empty()) out = Format("GRANT %s ON %s TO %s;", "USAGE", "*.*", AccountText());
  return out;
}

void TMyGrants::ReadGlobalRow(TDataSet& row, int32_t v) {
  TMyGrant* g = FindOrAdd("*.*", 0);
  for (const TPrivInfo& p : kPrivs)
    if (v >= p.From && UpperCase(FieldText(row, p.UserCol)) == "Y") g->Privileges |= Bit(p.Bit);
  if (v >= 40008) {
    MaxQueriesPerHour = StrToIntDef(Trim(FieldText(row, "max_questions")), 0);
    MaxUpdatesPerHour = StrToIntDef(Trim(FieldText(row, "max_updates")), 0);
    MaxConnectionsPerHour = StrToIntDef(Trim(FieldText(row, "max_connections")), 0);
  }
}

void TMyGrants::ReadDatabaseRow(TDataSet& row, int32_t v) {
  TMyGrant* g = FindOrAdd(FieldText(row, "Db") + ".*", 1);
  for (const TPrivInfo& p : kPrivs) {
    if (!p.DbCol || v < p.From) continue;
    // EXECUTE is read from mysql.user from 40008 on, but from mysql.db only from 50003, so the
    // From value in kPrivs isn't enough for this bit.
    if (p.Bit == 18 && v < 50003) continue;
    if (UpperCase(FieldText(row, p.DbCol)) == "Y") g->Privileges |= Bit(p.Bit);
  }
}

// The version parameter is unused but required, since all readers are called through the same
// member pointer type. ReadColumnRow has it for the same reason.
void TMyGrants::ReadTableRow(TDataSet& row, int32_t) {
  TMyGrant* g = FindOrAdd(FieldText(row, "Db") + "." + FieldText(row, "Table_name"), 2);
  ReadWords(FieldText(row, "Table_priv"), g->Privileges);
}

void TMyGrants::ReadColumnRow(TDataSet& row, int32_t) {
  TMyGrant* g =
      FindOrAdd(FieldText(row, "Db") + "." + FieldText(row, "Table_name") + "." + FieldText(row, "Column_name"), 9);
  ReadWords(FieldText(row, "Column_priv"), g->Privileges);
}

void TMyGrants::ReadRoutineRow(TDataSet& row, int32_t v) {
  uint8_t kind = 3;
  // Up to 50005 the Routine_type column isn't consulted, and every routine counts as a procedure.
  if (v > 50005 && UpperCase(Trim(FieldText(row, "Routine_type"))) == "FUNCTION") kind = 4;
  TMyGrant* g = FindOrAdd(FieldText(row, "Db") + "." + FieldText(row, "Routine_name"), kind);
  // The words are matched by hand because kPrivs has no Word for bits 18 and 24, so ReadWords
  // would miss them.
  for (const std::string& raw : SplitString(FieldText(row, "Proc_priv"), ',')) {
    const std::string w = Trim(raw);
    if (w == "Alter Routine")
      g->Privileges |= Bit(24);
    else if (w == "Execute")
      g->Privileges |= Bit(18);
    else if (w == "Grant")
      g->Privileges |= Bit(10);
  }
}

// Reloads the grants of this one user. The list is cleared before the checks, so it ends up empty
// when there is no connected host.
void TMyGrants::Load() {
  Clear();
  TMyHost* host = GetHost();
  auto* user = dynamic_cast<TMyUser*>(User());
  if (!host || !user || !host->GetConnected()) return;
  const int32_t v = host->GetServerVersion();
  const std::string n = EscapeMyLiteral(user->GetName()), h = EscapeMyLiteral(user->Host());
  struct Step {
    std::string Sql;
    void (TMyGrants::*Reader)(TDataSet&, int32_t);
  };
  std::vector<Step> steps = {
      {Format("select * from mysql.user u1 where u1.User='%s' and u1.Host='%s'", n, h), &TMyGrants::ReadGlobalRow},
      {Format("select * from mysql.db db1 where db1.User='%s' and db1.Host='%s' order by db1.Db", n, h),
       &TMyGrants::ReadDatabaseRow},
      {Format("select * from mysql.tables_priv tp1 where tp1.User='%s' and tp1.Host='%s' order by tp1.Db, "
              "tp1.Table_name",
              n, h),
       &TMyGrants::ReadTableRow},
      {Format("select * from mysql.columns_priv cp1 where cp1.User='%s' and cp1.Host='%s' order by cp1.Db, "
              "cp1.Table_name, cp1.Column_name",
              n, h),
       &TMyGrants::ReadColumnRow},
  };
  if (v > 50002)
    steps.push_back({Format("select * from mysql.procs_priv pp1 where pp1.User='%s' and pp1.Host='%s' order by "
                            "pp1.Db, pp1.Routine_name",
                            n, h),
                     &TMyGrants::ReadRoutineRow});
  WithHostQuery(host, "", [&](THostQueryRecord& rec) {
    for (const Step& s : steps) {
      rec.Query->SQL = s.Sql;
      rec.Query->Open();
      for (TMyQuery& q = *rec.Query; !q.Eof(); q.Next()) (this->*s.Reader)(q, v);
      rec.Query->Close();
    }
  });
}

// Sends the pending changes object by object, REVOKE before GRANT, and ends with FLUSH PRIVILEGES.
// Each mask is cleared only after its statements have run, so an error leaves the rest pending.
void TMyGrants::DoApply() {
  TMyHost* host = GetHost();
  auto* user = dynamic_cast<TMyUser*>(User());
  if (!host || !user || !host->GetConnected()) return;
  const int32_t v = host->GetServerVersion();
  const std::string account = AccountText();
  const std::string identified =
      user->Password.empty() ? std::string() : " IDENTIFIED BY '" + EscapeMyLiteral(user->Password) + "'";
  const std::vector<std::string> secrets = {user->Password, EscapeMyLiteral(user->Password)};
  auto run = [&](const std::string& sql) { host->ExecuteSQL(sql, secrets); };
  if (Count() == 0) {
    run(Format("GRANT %s ON %s TO %s;", "USAGE", "*.*", account + identified));
  } else {
    for (int i = 0; i < Count(); ++i) {
      TMyGrant* g = GetItem(i);
      std::string target, columns;
      if (g->ObjectName() == "*.*" || g->ObjectName() == "*") {
        target = g->ObjectName();
        // With no global privilege to grant, nothing below need carry the new password. USAGE
        // grants nothing and serves only to bring the IDENTIFIED BY clause along.
        if (user->PasswordChanged && g->ToGrant == 0)
          run(Format("GRANT %s ON %s TO %s;", "USAGE", "*.*", account + identified));
      } else {
        MyGrantTarget(QuoteParts(g->ObjectName(), v), v, target, columns);
        if (v > 50005 && g->ObjectKind == 3)
          target = "PROCEDURE " + target;
        else if (v > 50005 && g->ObjectKind == 4)
          target = "FUNCTION " + target;
      }
      if (g->ToRevoke != 0) {
        // The grant option needs a statement of its own because PrivilegesToText leaves it out.
        // With ToRevoke holding bits 0 and 10, SELECT is revoked first and GRANT OPTION second;
        // with bit 10 alone, this test avoids a REVOKE USAGE.
        if (g->ToRevoke & ~Bit(mypriv::GrantOption))
          run(Format("REVOKE %s ON %s FROM %s", PrivilegesToText(g->ToRevoke, v, columns), target, account));
        if (g->ToRevoke & Bit(mypriv::GrantOption))
          run(Format("REVOKE %s ON %s FROM %s",
                     std::string("GRANT OPTION") + (columns.empty() ? "" : " (" + columns + ") "), target, account));
        g->ToRevoke = 0;
      }
      // Changed limits let a grant through even with nothing to grant; PrivilegesToText(0) then
      // gives USAGE, so the statement changes no privilege.
      if (g->ToGrant == 0 && !LimitsChanged) continue;
      std::string limits;
      if (LimitsChanged)
        limits = Format("MAX_QUERIES_PER_HOUR %d MAX_UPDATES_PER_HOUR %d MAX_CONNECTIONS_PER_HOUR %d",
                        MaxQueriesPerHour, MaxUpdatesPerHour, MaxConnectionsPerHour);
      std::string with;
      if (g->ToGrant & Bit(mypriv::GrantOption))
        with = "WITH GRANT OPTION" + (limits.empty() ? "" : " " + limits);
      else if (!limits.empty())
        with = "WITH " + limits;
      if (!with.empty()) with = " " + with;
      // GRANT syntax wants IDENTIFIED BY directly after the account and WITH behind it, so the
      // order of this join matters.
      with = identified + with;
      run(Format("GRANT %s ON %s TO %s;", PrivilegesToText(g->ToGrant, v, columns), target, account + with));
      g->ToGrant = 0;
      // The limits belong to the account, not to one object, so the first GRANT that carries them
      // is enough and later ones leave them out.
      LimitsChanged = false;
    }
  }
  run("FLUSH PRIVILEGES;");
}
