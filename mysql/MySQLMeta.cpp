#include "MySQLMeta.h"

#include <cctype>

#include "ADOBatchSql.h"
#include "MySQLServer.h"
#include "MySQLTables.h"
#include "TextUtils.h"

const char* const kISSHTunnelSettingsIID = "{FD7B13BC-BC36-40B2-9261-97AE23110007}";
const char* const kIHttpTunnelSettingsIID = "{99C34EBB-171B-4269-89EA-555070E608BE}";

// ---------------------------------------------------------------------------------------
// Version numbers

int32_t MySQLVersionToInt(const std::string& text) {
  std::string s = text;
  // Replication-compatible prefix of MariaDB 10 and later: "5.5.5-10.11.6-MariaDB".
  if (StartsStr("5.5.5-", s) && s.size() > 6 && std::isdigit(static_cast<unsigned char>(s[6]))) s = s.substr(6);
  int32_t result = 0;
  size_t i = 0;
  for (int pass = 0; pass < 3; ++pass) {
    while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    int32_t run = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      run = run * 10 + (s[i] - '0');
      if (run > 99999) run = 99999;
      ++i;
    }
    result = result * 100 + run;
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// TMyPerformanceOptions

void TMyPerformanceOptions::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMyPerformanceOptions*>(&source);
  if (!src) return TPersistent::Assign(source);
  SelectAll = src->SelectAll;
  LimitRecords = src->LimitRecords;
  LoadAllRowsMode = src->LoadAllRowsMode;
  SharedConnection = src->SharedConnection;
  SQLSort = src->SQLSort;
  SQLFilter = src->SQLFilter;
}

// ---------------------------------------------------------------------------------------
// TMyDatabase

TMyDatabase::TMyDatabase() : FConnection(std::make_unique<TMyConnection>()) {
  FConnection->Direct = true;
  FHost = "localhost";
  FConnection->Username = "root";
  UseTransactions = true;
  RefreshOnConnect = true;
}

TMyDatabase::~TMyDatabase() {
  // The object goes whatever fails here: a destructor cannot report it, and the server
  // ends the session (and rolls back what the commit did not reach) when it disconnects.
  try {
    FreeCollections();
  } catch (const std::exception&) {
    // See above.
  }
  try {
    if (FConnection->Connected() && FConnection->InTransaction() && UseTransactions) FConnection->Commit();
  } catch (const std::exception&) {
    // See above.
  }
  FConnection->Disconnect();
  if (DBConnectionType == TDBConnectionType::dbctSSH) ReleaseOwnTunnel();
}

const TPropTable* TMyDatabase::Published() const {
  using D = TMyDatabase;
  static const TPropTable table(
      TManagerDatabase::Published(),
      {
          Prop::Boolean<D>("AutoCommit", &D::AutoCommit),
          Prop::Boolean<D>("UseQuotes", &D::UseQuotes),
          Prop::Boolean<D>("KeepAlive", &D::KeepAlive),
          Prop::String<D>(
              "Port", [](const D& d) { return d.GetPort(); }, [](D& d, const std::string& v) { d.SetPort(v); }),
          Prop::String<D>("SSHHost", &D::SSHHost),
          Prop::Integer<D, int32_t>("SSHPort", &D::SSHPort),
          Prop::String<D>("SSHLogin", &D::SSHLogin),
          Prop::String<D>("SSHKeyFile", &D::SSHKeyFile),
          Prop::Boolean<D>("SSHUseKeyFile", &D::SSHUseKeyFile),
          Prop::String<D>("HttpProxy", &D::HttpProxy),
          Prop::String<D>("ClientCharset", &D::ClientCharset),
          Prop::Enum<D>("DBConnectionType", {"dbctDirect", "dbctSSH", "dbctHTTP"}, &D::DBConnectionType),
          Prop::Boolean<D>("MetaLogSuccessOnly", &D::MetaLogSuccessOnly),
          Prop::String<D>(
              "Host", [](const D& d) { return d.GetHost(); }, [](D& d, const std::string& v) { d.SetHost(v); }),
          Prop::String<D>(
              "Login", [](const D& d) { return d.GetLogin(); }, [](D& d, const std::string& v) { d.SetLogin(v); }),
          Prop::String<D>(
              "Name", [](const D& d) { return d.GetName(); }, [](D& d, const std::string& v) { d.SetName(v); }),
          Prop::Boolean<D>(
              "LoginPrompt", [](const D& d) { return d.GetLoginPrompt(); }, [](D& d, bool v) { d.SetLoginPrompt(v); }),
          Prop::String<D>(
              "Alias", [](const D& d) { return d.Alias(); }, [](D& d, const std::string& v) { d.SetAlias(v); }),
          Prop::Boolean<D>("Cached", &D::Cached),
          Prop::Boolean<D>("UseTransactions", &D::UseTransactions),
          Prop::Boolean<D>(
              "SSL", [](const D& d) { return d.SSL(); }, [](D& d, bool v) { d.SetSSL(v); }),
          Prop::Boolean<D>(
              "Compress", [](const D& d) { return d.Compress(); }, [](D& d, bool v) { d.SetCompress(v); }),
          Prop::Boolean<D>(
              "Interactive", [](const D& d) { return d.Interactive(); }, [](D& d, bool v) { d.SetInteractive(v); }),
      });
  return &table;
}

TMyTables& TMyDatabase::MyTables() const {
  return static_cast<TMyTables&>(Tables());
}

std::unique_ptr<TMetaTables> TMyDatabase::CreateTables() {
  return std::make_unique<TMyTables>(this);
}

bool TMyDatabase::Compress() const {
  return FConnection->Compress;
}
void TMyDatabase::SetCompress(bool value) {
  if (FConnection->Compress != value) FConnection->Compress = value;
}
bool TMyDatabase::Interactive() const {
  return FConnection->Pooling;
}
void TMyDatabase::SetInteractive(bool value) {
  if (FConnection->Pooling != value) FConnection->Pooling = value;
}

void TMyDatabase::AssumeServerVersion(const std::string& versionText) {
  FServerVersionText = versionText;
  FServerVersion = MySQLVersionToInt(versionText);
}

std::string TMyDatabase::GetName() const {
  return FConnection->Database;
}

void TMyDatabase::SetName(const std::string& value) {
  TManagerDatabase::SetName(value);
  if (FConnection->Database != FName) FConnection->Database = FName;
}

std::string TMyDatabase::GetLogin() const {
  return FConnection->Username;
}
std::string TMyDatabase::GetPassword() const {
  return FConnection->Password;
}

void TMyDatabase::SetLogin(const std::string& value) {
  TManagerDatabase::SetLogin(value);
  if (FConnection->Username != value) FConnection->Username = value;
}

void TMyDatabase::SetPassword(const std::string& value) {
  TManagerDatabase::SetPassword(value);
  if (FConnection->Password != value) FConnection->Password = value;
}

bool TMyDatabase::GetConnected() const {
  return FConnection->Connected();
}

void TMyDatabase::SetSSHEnabled(bool v) {
  if (v)
    DBConnectionType = TDBConnectionType::dbctSSH;
  else if (DBConnectionType == TDBConnectionType::dbctSSH)
    DBConnectionType = TDBConnectionType::dbctDirect;
}

void TMyDatabase::SetHttpEnabled(bool v) {
  if (v)
    DBConnectionType = TDBConnectionType::dbctHTTP;
  else if (DBConnectionType == TDBConnectionType::dbctHTTP)
    DBConnectionType = TDBConnectionType::dbctDirect;
}

void* TMyDatabase::GetInterfaceEntry(const std::string& iid) {
  if (SameText(iid, kISSHTunnelSettingsIID)) return static_cast<ISSHTunnelSettings*>(this);
  if (SameText(iid, kIHttpTunnelSettingsIID)) return static_cast<IHttpTunnelSettings*>(this);
  return TManagerDatabase::GetInterfaceEntry(iid);
}

bool TMyDatabase::SupportsTransactions() const {
  return DBConnectionType != TDBConnectionType::dbctHTTP && (SupportsBDB() || SupportsInnoDB() || SupportsGemini());
}

void TMyDatabase::ReleaseOwnTunnel() noexcept {
  if (FLocalPort != 0) {
    try {
      ReleaseTunnel(FLocalPort);
    } catch (const std::exception&) {
      // Called from the destructor and the disconnect: a tunnel that fails to close goes
      // with its last user all the same.
    }
  }
  FLocalPort = 0;
}

bool MyLowerCaseNamesValue(const std::string& value) {
  return value == "1" || UpperCase(value) == "ON";
}

uint8_t MyServerOSOf(const std::string* compileOS, const std::string& versionText) {
  const std::string text = LowerCase(compileOS ? *compileOS : versionText);
  if (compileOS ? text.find("win32") != std::string::npos
                : text.find("-nt-") != std::string::npos || EndsText("-nt", text))
    return 2;
  return text.find("linux") != std::string::npos ? 1 : 0;
}

void TMyDatabase::ReadServerFacts() {
  TMyHost host;
  ApplyToHost(&host);
  host.Compress = Compress();
  if (!host.Connect()) throw Exception("Login to MySQL server " + GetHost() + ":" + FPort + " was cancelled");
  try {
    host.Variables().Refresh();
    const TMyVariable* lower = nullptr;
    const TMyVariable* os = nullptr;
    for (int i = 0; i < host.Variables().Count(); ++i) {
      const TMyVariable* v = host.Variables().GetItem(i);
      const std::string name = LowerCase(Trim(v->Name()));
      if (name == "lower_case_table_names" && !lower)
        lower = v;
      else if (name == "version_compile_os" && !os)
        os = v;
    }
    FLowerCaseTableNames = lower && MyLowerCaseNamesValue(lower->Value());
    MyTables().LowerCaseNames = FLowerCaseTableNames;
    FServerVersionText = host.GetServerVersionText();
    FServerVersion = host.GetServerVersion();
    FServerOS = MyServerOSOf(os ? &os->Value() : nullptr, FServerVersionText);
  } catch (...) {
    host.Disconnect();
    throw;
  }
  host.Disconnect();
}

bool TMyDatabase::DoConnect() {
  if (!TManagerDatabase::DoConnect()) return false;
  const bool ssh = DBConnectionType == TDBConnectionType::dbctSSH;
  if (ssh) {
    ReleaseOwnTunnel();
    OpenTunnel(*this, GetHost(), FPort);
  }
  try {
    ReadServerFacts();
    ProcTableDenied = false;
    if (FConnection->Connected()) FConnection->Disconnect();
    ApplyConnectionParams();
    FConnection->Connect();
    UseQuotes = UseQuotes && SupportsBackquotes();
    if (UseTransactions && SupportsTransactions()) FConnection->StartTransaction();
    if (SupportsCollationList()) ReadCollationList();
    AfterConnect();
    return true;
  } catch (...) {
    FConnection->Disconnect();
    if (ssh) ReleaseOwnTunnel();
    throw;
  }
}

void TMyDatabase::ApplyConnectionParams() {
  FConnection->Charset = ClientCharset;
  if (DBConnectionType == TDBConnectionType::dbctSSH) {
    FConnection->Server = "127.0.0.1";
    FConnection->Port = FLocalPort;
    FConnection->ShownServer = TunnelledServerName(GetHost(), FPort, SSHHost);
  } else {
    FConnection->ShownServer.clear();
    FConnection->Server = GetHost();
    int64_t port = 0;
    if (!TryStrToInt64(Trim(FPort), port) || port < 0 || port > 65535)
      throw EConvertError("'" + FPort + "' is not a valid port number");
    FConnection->Port = static_cast<int>(port);
  }
}

void TMyDatabase::AfterConnect() {
  FCurrentDatabase = GetName();
  FDatabaseCharset.clear();
  FDatabaseCollation.clear();
  RunMyQuery(this, "SHOW VARIABLES;", 0, [this](TMyQuery& q, int) {
    const std::string name = q.Fields(0).AsString();
    if (SameText(name, "character_set_database"))
      FDatabaseCharset = q.Fields(1).AsString();
    else if (SameText(name, "collation_database"))
      FDatabaseCollation = q.Fields(1).AsString();
  });
  FEngines.Clear();
  if (SupportsShowEngines()) {
    RunMyQuery(this, "SHOW ENGINES;", 0, [this](TMyQuery& q, int) {
      const std::string support = q.Fields(1).AsString();
      if (SameText(support, "YES") || SameText(support, "DEFAULT")) FEngines.Add(q.Fields(0).AsString());
      if (SameText(support, "DEFAULT")) FDefaultTableType = TableTypeFromName(q.Fields(0).AsString());
    });
  }
  if (SupportsStoredProcedures() || SupportsStoredFunctions()) {
    RunMyQuery(this, "select database();", 0, [this](TMyQuery& q, int) {
      const std::string name = q.Fields(0).AsString();
      if (!q.Fields(0).IsNull() && !name.empty()) FCurrentDatabase = name;
    });
  }
}

bool TMyDatabase::DoDisconnect() {
  std::exception_ptr failure;
  try {
    if (FConnection->Connected() && FConnection->InTransaction() && UseTransactions && SupportsTransactions())
      FConnection->Commit();
  } catch (...) {
    failure = std::current_exception();
  }
  FConnection->Disconnect();
  if (DBConnectionType == TDBConnectionType::dbctSSH) ReleaseOwnTunnel();
  ClearServerObjectCollections();
  FEngines.Clear();
  FDefaultTableType = TMyTableType::myttMyISAM;
  FServerVersion = 0;
  ProcTableDenied = false;
  const bool result = TManagerDatabase::DoDisconnect();
  if (failure) std::rethrow_exception(failure);
  return result;
}

bool TMyDatabase::Ping() {
  return FConnection->Ping();
}

void TMyDatabase::KeepAlivePing() noexcept {
  try {
    FConnection->Ping();
  } catch (const std::exception&) {
    // The ping only wakes a connection up; one that is gone fails with the statement behind it.
  }
}

bool TMyDatabase::InTransaction() const {
  return FConnection->Connected() && FConnection->InTransaction();
}

void TMyDatabase::SetInTransaction(bool start) {
  if (start) {
    if (!InTransaction()) FConnection->StartTransaction();
  } else if (InTransaction()) {
    FConnection->Commit();
  }
}

void TMyDatabase::ExecSQL(const std::string& sql) {
  if (!FConnection->Connected()) CheckMyDatabase(this);
  if (KeepAlive) KeepAlivePing();
  const bool started = !InTransaction() && UseTransactions && SupportsTransactions();
  if (started) FConnection->StartTransaction();
  try {
    TMyQuery q(*FConnection, sql);
    q.Execute();
  } catch (...) {
    if (started) {
      try {
        FConnection->Commit();
      } catch (const std::exception&) {
        // The statement's error is the one to report.
      }
    }
    throw;
  }
  if (started) FConnection->Commit();
}

void TMyDatabase::ExecuteScript(const std::string& sql) {
  const bool wasConnected = FConnection->Connected();
  if (!wasConnected) {
    if (DBConnectionType != TDBConnectionType::dbctSSH) ApplyConnectionParams();
    FConnection->Connect();
  }
  bool started = false;
  try {
    started = !InTransaction() && UseTransactions && SupportsTransactions();
    if (started) FConnection->StartTransaction();
    if (KeepAlive) KeepAlivePing();
    FConnection->ExecuteScript(sql);
  } catch (...) {
    try {
      if (started && FConnection->Connected()) FConnection->Commit();
    } catch (const std::exception&) {
      // The script's error is the one to report.
    }
    if (!wasConnected) FConnection->Disconnect();
    throw;
  }
  if (started) FConnection->Commit();
  if (!wasConnected) FConnection->Disconnect();
}

std::string TMyDatabase::GetQuoteFormat() const {
  if (!UseQuotes || (GetConnected() && FServerVersion < 32306)) return "%s";
  return "`%s`";
}

void TMyDatabase::InitHost(THost* host) {
  TManagerDatabase::InitHost(host);
  auto* my = dynamic_cast<TMyHost*>(host);
  if (!my) return;
  my->SetPort(FPort);
  my->DBConnectionType = DBConnectionType;
  my->SSHHost = SSHHost;
  my->SSHPort = SSHPort;
  my->SSHLogin = SSHLogin;
  my->SSHPassword = SSHPassword;
  my->SSHKeyFile = SSHKeyFile;
  my->SSHUseKeyFile = SSHUseKeyFile;
  my->LocalPort = FLocalPort;
  my->HttpProxy = HttpProxy;
  my->ClientCharset = ClientCharset;
  my->UseTransactions = UseTransactions && SupportsTransactions();
}

std::string TMyDatabase::GetCharsetClause() const {
  if (FDatabaseCharset.empty()) return {};
  std::string out = "    CHARACTER SET " + MySQLStringLiteral(FDatabaseCharset);
  if (!FDatabaseCollation.empty()) out += "\r\n    COLLATE " + MySQLStringLiteral(FDatabaseCollation);
  return out;
}

bool TMyDatabase::IsTableTypeAvailable(TMyTableType tableType) const {
  if (!IsTableTypeSupported(tableType, this)) return false;
  if (GetConnected() && SupportsShowEngines() && FEngines.Count() > 0) {
    for (int i = 0; i < FEngines.Count(); ++i)
      if (TableTypeFromName(FEngines[i]) == tableType) return true;
    return false;
  }
  return true;
}

namespace {

// Copies the connection settings shared by Assign and AssignSettings.
void CopyMySettings(TMyDatabase& d, const TMyDatabase& s) {
  d.ClientCharset = s.ClientCharset;
  d.SetCompress(s.Compress());
  d.SetInteractive(s.Interactive());
  d.AutoCommit = s.AutoCommit;
  d.UseQuotes = s.UseQuotes;
  d.KeepAlive = s.KeepAlive;
  d.DBConnectionType = s.DBConnectionType;
  d.HttpProxy = s.HttpProxy;
  d.SSHHost = s.SSHHost;
  d.SSHPort = s.SSHPort;
  d.SSHLogin = s.SSHLogin;
  d.SSHPassword = s.SSHPassword;
  d.SSHKeyFile = s.SSHKeyFile;
  d.SSHUseKeyFile = s.SSHUseKeyFile;
  d.MetaLogSuccessOnly = s.MetaLogSuccessOnly;
  d.NameCaseMode = s.NameCaseMode;
}

// Runs the copy with the database disconnected when the settings differ, and reconnects
// it afterwards, also when the copy fails.
template <class F>
void WithReconnect(TMyDatabase& self, const TMyDatabase* src, F&& copy) {
  const bool reconnect = self.GetConnected() && !SameConnectionSettings(&self, src);
  if (reconnect) self.Disconnect();
  try {
    copy();
  } catch (...) {
    if (reconnect) self.Connect();
    throw;
  }
  if (reconnect) self.Connect();
}

}  // namespace

void TMyDatabase::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TMyDatabase*>(&source);
  if (!src) return TManagerDatabase::Assign(source);
  WithReconnect(*this, src, [&] {
    TManagerDatabase::Assign(source);
    FPerformanceOptions.Assign(src->FPerformanceOptions);
    SetHost(src->GetHost());
    FPort = src->FPort;
    FConnection->Database = src->GetName();
    FName = src->GetName();
    FConnection->Username = src->GetLogin();
    FConnection->Password = src->GetPassword();
    FDatabaseCharset = src->FDatabaseCharset;
    FDatabaseCollation = src->FDatabaseCollation;
    SetLoginPrompt(src->GetLoginPrompt());
    CopyMySettings(*this, *src);
  });
}

void TMyDatabase::AssignSettings(const TMetaDatabase& source) {
  auto* src = dynamic_cast<const TMyDatabase*>(&source);
  if (!src) return TManagerDatabase::AssignSettings(source);
  WithReconnect(*this, src, [&] {
    TManagerDatabase::AssignSettings(source);
    SetAlias(src->Alias());
    SetHost(src->GetHost());
    SetPort(src->GetPort());
    SetName(src->GetName());
    SetLogin(src->GetLogin());
    SetPassword(src->GetPassword());
    SetLoginPrompt(src->GetLoginPrompt());
    UseTransactions = src->UseTransactions;
    CopyMySettings(*this, *src);
    FDatabaseCharset = src->FDatabaseCharset;
    FDatabaseCollation = src->FDatabaseCollation;
    FPerformanceOptions.Assign(src->FPerformanceOptions);
  });
}

TMyTableType TableTypeFromName(const std::string& text) {
  const std::string u = UpperCase(text);
  if (u == "ISAM") return TMyTableType::myttISAM;
  if (u == "HEAP" || u == "MEMORY") return TMyTableType::myttHeap;
  if (u == "MRG_MYISAM") return TMyTableType::myttMerge;
  if (u == "BDB" || u == "BERKELEYDB") return TMyTableType::myttBDB;
  if (u == "INNODB" || u == "INNOBASE") return TMyTableType::myttInnoDB;
  if (u == "GEMINI") return TMyTableType::myttGemini;
  if (u == "EXAMPLE") return TMyTableType::myttExample;
  if (u == "FEDERATED") return TMyTableType::myttFederated;
  if (u == "ARCHIVE") return TMyTableType::myttArchive;
  if (u == "CSV") return TMyTableType::myttCSV;
  if (u == "NDBCLUSTER") return TMyTableType::myttNDBCluster;
  if (u == "BLACKHOLE") return TMyTableType::myttBlackHole;
  return TMyTableType::myttMyISAM;
}

bool IsTableTypeSupported(TMyTableType t, const TMyDatabase* db) {
  if (t == TMyTableType::myttExample) return false;
  if (!db) return true;
  switch (t) {
    case TMyTableType::myttMerge:
      return db->SupportsMerge();
    case TMyTableType::myttMyISAM:
      return db->SupportsMyISAM();
    case TMyTableType::myttBDB:
      return db->SupportsBDB();
    case TMyTableType::myttInnoDB:
      return db->SupportsInnoDB();
    case TMyTableType::myttGemini:
      return db->SupportsGemini();
    case TMyTableType::myttFederated:
      return db->SupportsFederated();
    case TMyTableType::myttArchive:
      return db->SupportsArchive();
    case TMyTableType::myttCSV:
      return db->SupportsCSV();
    default:
      return true;
  }
}

bool SameConnectionSettings(const TMyDatabase* a, const TMyDatabase* b) {
  if (!a || !b) return false;
  if (a->GetHost() != b->GetHost() || a->GetPort() != b->GetPort() || a->GetName() != b->GetName() ||
      a->GetLogin() != b->GetLogin() || a->GetPassword() != b->GetPassword() || a->SSL() != b->SSL() ||
      a->Interactive() != b->Interactive() || a->Compress() != b->Compress() ||
      a->UseTransactions != b->UseTransactions || a->DBConnectionType != b->DBConnectionType ||
      a->ClientCharset != b->ClientCharset)
    return false;
  switch (a->DBConnectionType) {
    case TDBConnectionType::dbctDirect:
      return true;
    case TDBConnectionType::dbctSSH:
      return a->SSHHost == b->SSHHost && a->SSHPort == b->SSHPort && a->SSHLogin == b->SSHLogin &&
             a->SSHPassword == b->SSHPassword && a->SSHKeyFile == b->SSHKeyFile &&
             a->SSHUseKeyFile == b->SSHUseKeyFile &&
             (a->LocalPort() == b->LocalPort() || a->LocalPort() == 0 || b->LocalPort() == 0);
    case TDBConnectionType::dbctHTTP:
      return a->HttpProxy == b->HttpProxy;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Catalogue queries

void CheckMyDatabase(const TMyDatabase* database) {
  if (!database || !database->GetConnected())
    throw Exception(Format("Database '%s' is not assigned or not opened.", database ? database->GetName() : ""));
}

namespace {

// Connection checks and the transaction bracket of a catalogue read: Commit ends a read that
// succeeded (and reports a failed commit); a read left by an error is committed on the way out.
class TReadBracket {
 public:
  explicit TReadBracket(TMyDatabase* db) : FDb(db) {
    CheckMyDatabase(db);
    if (db->KeepAlive) db->KeepAlivePing();
    WasInTransaction = db->InTransaction();
    if (!WasInTransaction && db->UseTransactions && db->SupportsTransactions()) {
      db->Connection().StartTransaction();
      FStarted = true;
    }
  }
  TReadBracket(const TReadBracket&) = delete;
  TReadBracket& operator=(const TReadBracket&) = delete;
  ~TReadBracket() {
    if (FStarted && FDb->Connection().Connected()) {
      try {
        FDb->Connection().Commit();
      } catch (const std::exception&) {
        // Only reached when the read failed: its error is the one to report.
      }
    }
  }
  void Commit() {
    if (!FStarted) return;
    FStarted = false;
    if (FDb->Connection().Connected()) FDb->Connection().Commit();
  }
  bool WasInTransaction = false;

 private:
  TMyDatabase* FDb;
  bool FStarted = false;
};

}  // namespace

int RunMyQuery(TMyDatabase* database, const std::string& sql, int tag, const TMyRowProc& rowProc) {
  TReadBracket bracket(database);
  int count = 0;
  {
    TMyQuery q(database->Connection(), sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      if (rowProc) rowProc(q, tag);
      ++count;
    }
  }
  bracket.Commit();
  return count;
}

bool OpenMyQuery(TMyDatabase* database, const std::string& sql, TMyQueryRecord& record) {
  record.Query.reset();
  CheckMyDatabase(database);
  if (database->KeepAlive) database->KeepAlivePing();
  record.WasInTransaction = database->InTransaction();
  if (!record.WasInTransaction && database->UseTransactions && database->SupportsTransactions())
    database->Connection().StartTransaction();
  auto q = std::make_unique<TMyQuery>(database->Connection(), sql);
  q->Name = NextMyQueryName();
  try {
    q->Open();
  } catch (...) {
    if (!record.WasInTransaction && database->UseTransactions && database->SupportsTransactions() &&
        database->Connection().Connected()) {
      try {
        database->Connection().Commit();
      } catch (const std::exception&) {
        // The query's error is the one to report.
      }
    }
    throw;
  }
  record.Query = std::move(q);
  return !record.Query->Eof();
}

void CloseMyQuery(TMyDatabase* database, TMyQueryRecord& record) {
  CheckMyDatabase(database);
  record.Query.reset();
  if (!record.WasInTransaction && database->UseTransactions && database->SupportsTransactions() &&
      database->InTransaction())
    database->Connection().Commit();
}

namespace {
void ReadMyCollection(TMyDatabase* database, TMetaCollection& collection, const std::string& sql, bool namesOnly,
                      int nameColumn, const TMyRowFilter& filter, const TMyRowReader& reader);
}  // namespace

void RefreshMyCollection(TMyDatabase* database, TMetaCollection& collection, const std::string& sql, bool namesOnly,
                         int nameColumn, const TMyRowFilter& filter, const TMyRowReader& reader) {
  TReadBracket bracket(database);
  ReadMyCollection(database, collection, sql, namesOnly, nameColumn, filter, reader);
  bracket.Commit();
}

namespace {
// The rows of a refresh merged into the collection, inside the caller's read bracket.
void ReadMyCollection(TMyDatabase* database, TMetaCollection& collection, const std::string& sql, bool namesOnly,
                      int nameColumn, const TMyRowFilter& filter, const TMyRowReader& reader) {
  TMyQuery q(database->Connection(), sql);
  q.Open();
  // Items made, moved or removed by the merge record no change.
  const bool wasRefreshing = collection.Refreshing;
  collection.Refreshing = true;
  struct Restore {
    TMetaCollection& C;
    bool V;
    ~Restore() { C.Refreshing = V; }
  } restore{collection, wasRefreshing};

  if (collection.OnRefreshBegin) collection.OnRefreshBegin(&collection, q.RecordCount());
  int i = 0;
  std::string previous;
  int rowNo = 0;
  for (q.First(); !q.Eof(); q.Next(), ++rowNo) {
    if (filter && !filter(*database, q)) continue;
    const std::string name = q.Fields(nameColumn).AsString();
    const int k = collection.IndexOfName(name);
    TMetaObject* item;
    if (k < 0) {
      item = collection.Insert(std::min(i, collection.Count()));
      item->SetName(name);
    } else if (k == i) {
      item = collection.GetItem(i);
    } else if (k == i - 1 && name == previous) {
      item = collection.GetItem(k);  // further rows of the same item (SHOW INDEX)
    } else {
      const int at = std::min(i, collection.Count());
      item = collection.Insert(at);
      const int from = k >= at ? k + 1 : k;
      item->Assign(*collection.GetItem(from));
      collection.Delete(from);
      item = collection.GetItem(from < at ? at - 1 : at);
    }
    if (reader && (!namesOnly || (database->Cached && item->RefreshTick == 0))) reader(item, q);
    bool stop = false;
    if (collection.OnRefreshItem) collection.OnRefreshItem(item, rowNo, stop);
    if (name != previous) ++i;
    previous = name;
    if (stop) {
      collection.RefreshStopped = true;
      break;
    }
  }
  if (collection.OnRefreshEnd) collection.OnRefreshEnd(&collection);
  for (int j = collection.Count() - 1; j >= i; --j) collection.Delete(j);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Quoting

std::string QuoteMyName(const std::string& name, const TPersistent* object) {
  auto* db = dynamic_cast<const TMyDatabase*>(object);
  if (db && db->UseQuotes) return QuoteMySQLName(name, Variant(static_cast<int64_t>(db->ServerVersion())));
  return name;
}

std::string QuoteMyFKName(const std::string& name, const TPersistent* object) {
  auto* db = dynamic_cast<const TMyDatabase*>(object);
  if (db && db->UseQuotes && db->ServerVersion() > 32349)
    return QuoteMySQLName(name, Variant(static_cast<int64_t>(db->ServerVersion())));
  return name;
}

std::string QuoteMyCatalogName(const std::string& name, const TMyDatabase* database) {
  if (database && database->ServerVersion() != 0 && database->ServerVersion() < 32306) return name;
  return QuoteMySQLName(name, Variant());
}

std::string EscapeMyNameForOS(const std::string& name, const TMyDatabase* database) {
  // Only the 5.1 series wanted path separators doubled; later servers take the name as it is.
  if (!database || name.empty() || database->ServerVersion() <= 50104 || database->ServerVersion() >= 50500)
    return name;
  if (database->ServerOS() == 2) return StringReplace(name, "\\", "\\\\");
  if (database->ServerOS() == 1) return StringReplace(name, "/", "//");
  return name;
}

std::string QuoteSQLString(const std::string& text) {
  if (text.empty()) return {};
  return MySQLStringLiteral(text);
}

std::string MySQLStringLiteral(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "''";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a')
      out += EscapeMySQLChar(c);  // so that the text stays on its line of a script or comment
    else
      out += c;
  }
  out += '\'';
  return out;
}

std::string EscapeMySQLChar(char c) {
  switch (c) {
    case '\0':
      return "\\0";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\x1a':
      return "\\Z";
    case '"':
      return "\\\"";
    case '\'':
      return "\\'";
    case '\\':
      return "\\\\";
    default:
      return std::string(1, c);
  }
}

std::string EscapeMySQLValue(const std::string& text, TFieldType dataKind, bool quote) {
  switch (dataKind) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
      return text;
    default:
      break;
  }
  std::string out;
  out.reserve(text.size() + 2);
  if (quote) out += '\'';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || c == '"' || c == '\'' || c == '\\')
      out += EscapeMySQLChar(c);
    else
      out += c;
  }
  if (quote) out += '\'';
  return out;
}

// ---------------------------------------------------------------------------------------
// Dependents

namespace {
TMyDependencyFinder& DependencyFinder() {
  static TMyDependencyFinder finder;
  return finder;
}
}  // namespace

void SetMyDependencyFinder(TMyDependencyFinder finder) {
  DependencyFinder() = std::move(finder);
}

void FindMyDependents(std::vector<std::unique_ptr<TMyDepInfo>>& result, TMetaCollection& collection,
                      TMyDatabase* database, uint8_t itemKind, uint8_t kindFilter, const std::string& objectName,
                      uint8_t objectKind) {
  if (!DependencyFinder()) throw Exception("No dependency finder of MySQL definitions is installed");
  for (int i = 0; i < collection.Count(); ++i) {
    TMetaObject* item = collection.GetItem(i);
    if (itemKind == 3 || itemKind == 5 || itemKind == 6) item->Refresh();
    std::vector<std::unique_ptr<TMyDepInfo>> used;
    DependencyFinder()(item, database, kindFilter, used);
    for (const auto& u : used) {
      if (u->Kind != objectKind || !SameText(u->ObjectName, objectName)) continue;
      auto dep = std::make_unique<TMyDepInfo>();
      dep->Kind = itemKind;
      dep->ObjectName = item->Name();
      dep->DatabaseName = database ? database->GetName() : "";
      result.push_back(std::move(dep));
    }
  }
}
