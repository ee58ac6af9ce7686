#pragma once
// The MySQL database of the managed model (TMyDatabase): its connection settings, the
// connect sequence (direct, compressed, or through a shared SSH tunnel; server facts read
// through a temporary TMyHost first), statements and scripts inside transactions, and the
// version predicates every MySQL catalogue and DDL class asks. Also the catalogue query
// routines shared by the MySQL model: read-only queries, merging rows into collections by
// name, and quoting of names and literals for the server.
//
// Threads: a database and its objects are used by one thread at a time; the only lock
// reached is the tunnel manager's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseMetaDatabase.h"
#include "DataSet.h"
#include "MyConnection.h"
#include "SSHTunnels.h"
#include "StringList.h"

class TMyDatabase;
class TMyHost;
class TMyTables;

enum class TDBConnectionType : uint8_t { dbctDirect, dbctSSH, dbctHTTP };

enum class TMyTableType : uint8_t {
  myttMyISAM,
  myttISAM,
  myttHeap,
  myttMerge,
  myttInnoDB,
  myttBDB,
  myttGemini,
  myttExample,
  myttFederated,
  myttArchive,
  myttCSV,
  myttNDBCluster,
  myttBlackHole
};

// Interface ids of the two settings interfaces.
extern const char* const kISSHTunnelSettingsIID;
extern const char* const kIHttpTunnelSettingsIID;

// The HTTP tunnel settings of a connection (kept and copied; an HTTP connection connects
// like a direct one).
class IHttpTunnelSettings {
 public:
  virtual ~IHttpTunnelSettings() = default;
  virtual std::string GetHttpProxy() const = 0;
  virtual void SetHttpProxy(const std::string& v) = 0;
  virtual bool GetHttpEnabled() const = 0;
  virtual void SetHttpEnabled(bool v) = 0;
};

// Browsing options stored with a database's settings; nothing depends on them.
class TMyPerformanceOptions : public TPersistent {
 public:
  std::string ClassName() const override { return "TMyPerformanceOptions"; }
  bool SelectAll = false;
  int32_t LimitRecords = 1000;
  bool LoadAllRowsMode = true;
  bool SharedConnection = false;
  bool SQLSort = false;
  bool SQLFilter = false;
  void Assign(const TPersistent& source) override;
};

// The SSH tunnel's settings that a MySQL database and its server connection (TMyHost) keep:
// the fields and their accessors. Whether the tunnel is used (the holder's connection type)
// and its local port are each holder's own.
class TMySSHSettings : public ISSHTunnelSettings {
 public:
  std::string SSHHost, SSHLogin, SSHPassword, SSHKeyFile, SSHKeyPassphrase;
  int32_t SSHPort = 22;
  bool SSHUseKeyFile = false;

  // ISSHTunnelSettings.
  std::string GetSSHLogin() const override { return SSHLogin; }
  void SetSSHLogin(const std::string& v) override { SSHLogin = v; }
  std::string GetSSHPassword() const override { return SSHPassword; }
  void SetSSHPassword(const std::string& v) override { SSHPassword = v; }
  std::string GetSSHHost() const override { return SSHHost; }
  void SetSSHHost(const std::string& v) override { SSHHost = v; }
  int GetSSHPort() const override { return SSHPort; }
  void SetSSHPort(int v) override { SSHPort = v; }
  std::string GetSSHKeyFile() const override { return SSHKeyFile; }
  void SetSSHKeyFile(const std::string& v) override { SSHKeyFile = v; }
  std::string GetSSHKeyPassphrase() const override { return SSHKeyPassphrase; }
  void SetSSHKeyPassphrase(const std::string& v) override { SSHKeyPassphrase = v; }
  bool GetSSHUseKeyFile() const override { return SSHUseKeyFile; }
  void SetSSHUseKeyFile(bool v) override { SSHUseKeyFile = v; }
};

// The MySQL destination database: a managed database with its own connection. Owned by
// its collection or its creator; one thread at a time.
class TMyDatabase : public TManagerDatabase, public TMySSHSettings, public IHttpTunnelSettings {
 public:
  TMyDatabase();
  ~TMyDatabase() override;
  std::string ClassName() const override { return "TMyDatabase"; }
  // The stored settings. Passwords are not among them: they are never stored in the clear.
  const TPropTable* Published() const override;

  TMyConnection& Connection() const { return *FConnection; }
  TMyTables& MyTables() const;

  // Settings.
  bool AutoCommit = false;
  bool UseQuotes = true;
  bool KeepAlive = true;
  bool MetaLogSuccessOnly = false;
  uint8_t NameCaseMode = 0;  // 0 as the server says, 1 case-sensitive, 2 never case-sensitive
  std::string HttpProxy;
  std::string ClientCharset;
  TDBConnectionType DBConnectionType = TDBConnectionType::dbctDirect;
  TMyPerformanceOptions& PerformanceOptions() { return FPerformanceOptions; }
  const TMyPerformanceOptions& PerformanceOptions() const { return FPerformanceOptions; }
  bool Compress() const;
  void SetCompress(bool value);
  bool Interactive() const;
  void SetInteractive(bool value);
  bool SSL() const { return false; }
  void SetSSL(bool) {}

  // Server facts, filled at connect.
  int32_t ServerVersion() const { return FServerVersion; }
  const std::string& ServerVersionText() const { return FServerVersionText; }
  bool LowerCaseTableNames() const { return FLowerCaseTableNames; }
  const std::string& DatabaseCharset() const { return FDatabaseCharset; }
  const std::string& DatabaseCollation() const { return FDatabaseCollation; }
  const TStringList& Engines() const { return FEngines; }
  TMyTableType DefaultTableType() const { return FDefaultTableType; }
  bool ProcTableDenied = false;
  uint8_t ServerOS() const { return FServerOS; }  // 2 Windows, 1 Linux, 0 other
  int32_t LocalPort() const { return FLocalPort; }
  const std::string& CurrentDatabase() const { return FCurrentDatabase; }
  // For a model that is not connected (script output, tests): the server version that
  // the predicates and the statement texts answer for.
  void AssumeServerVersion(const std::string& versionText);

  // TMetaDatabase operations.
  std::string GetName() const override;
  void SetName(const std::string& value) override;
  std::string GetLogin() const override;
  std::string GetPassword() const override;
  void SetLogin(const std::string& value) override;
  void SetPassword(const std::string& value) override;
  std::string GetPort() const override { return FPort; }
  void SetPort(const std::string& value) override { FPort = value; }
  bool GetConnected() const override;
  bool DoConnect() override;
  bool DoDisconnect() override;
  void ExecSQL(const std::string& sql) override;
  void ExecuteScript(const std::string& sql) override;
  std::string GetQuoteFormat() const override;
  void InitHost(THost* host) override;
  void AssignSettings(const TMetaDatabase& source) override;
  bool IsSystemDatabase() const override { return GetName() == "mysql"; }
  std::unique_ptr<TMetaTables> CreateTables() override;
  void Assign(const TPersistent& source) override;

  // Connection helpers.
  bool Ping();
  void KeepAlivePing() noexcept;
  void ApplyConnectionParams();
  bool InTransaction() const;
  void SetInTransaction(bool start);
  bool IsTableTypeAvailable(TMyTableType tableType) const;
  // "    CHARACTER SET '...'" and, with a collation, CRLF "    COLLATE '...'"; empty without
  // a database character set.
  std::string GetCharsetClause() const;

  // Version predicates (false for every threshold while ServerVersion is 0).
  bool SupportsMinMaxRows() const { return V(32200); }
  bool SupportsMyISAM() const { return V(32300); }
  bool SupportsChecksumOption() const { return V(32300); }
  bool SupportsPackKeys() const { return V(32300); }
  bool SupportsTableComment() const { return V(32300); }
  bool SupportsTableStatus() const { return V(32300); }
  bool SupportsDelayKeyWrite() const { return V(32303); }
  bool SupportsBackquotes() const { return V(32306); }
  bool SupportsRowFormat() const { return V(32306); }
  bool SupportsBDB() const { return V(32315); }
  bool SupportsShowCreateTable() const { return V(32320); }
  bool SupportsMerge() const { return V(32325); }
  bool SupportsGemini() const { return V(32330) && FServerVersion < 32340; }
  bool SupportsInnoDB() const { return V(32334); }
  bool SupportsForeignKeys() const { return V(32344); }
  bool SupportsForeignKeyDelete() const { return V(32350); }
  bool SupportsVersionQuoting() const { return V(32350); }
  bool SupportsColumnBinary() const { return V(32300) && FServerVersion < 50000; }
  bool SupportsUnsignedFloat() const { return V(40002); }
  bool SupportsIndexType() const { return V(40002); }
  bool SupportsForeignKeyUpdate() const { return V(40008); }
  bool SupportsCollations() const { return V(40100); }
  bool SupportsColumnComment() const { return V(40100); }
  bool SupportsCollationList() const { return V(40101); }
  bool SupportsAlterDatabase() const { return V(40101); }
  bool SupportsShowEngines() const { return V(40102); }
  bool SupportsEngineKeyword() const { return V(40102) && FServerVersion != 50000; }
  bool SupportsArchive() const { return V(40103); }
  bool SupportsCSV() const { return V(40104); }
  bool SupportsStoredProcedures() const { return V(50000); }
  bool SupportsStoredFunctions() const { return V(50000); }
  bool SupportsViews() const { return V(50001); }
  bool SupportsFullTables() const { return V(50002); }
  bool SupportsRoutineCatalog() const { return V(50002); }
  bool SupportsFederated() const { return V(50003); }
  bool SupportsBitLength() const { return V(50003); }
  bool SupportsTriggers() const { return V(50010); }
  bool SupportsEvents() const { return V(50106); }
  bool SupportsTransactions() const;

  // ISSHTunnelSettings beside TMySSHSettings's.
  int GetLocalPort() const override { return FLocalPort; }
  void SetLocalPort(int v) override { FLocalPort = v; }
  bool GetSSHEnabled() const override { return DBConnectionType == TDBConnectionType::dbctSSH; }
  void SetSSHEnabled(bool v) override;
  // IHttpTunnelSettings.
  std::string GetHttpProxy() const override { return HttpProxy; }
  void SetHttpProxy(const std::string& v) override { HttpProxy = v; }
  bool GetHttpEnabled() const override { return DBConnectionType == TDBConnectionType::dbctHTTP; }
  void SetHttpEnabled(bool v) override;

 protected:
  void* GetInterfaceEntry(const std::string& iid) override;
  // Runs after the connection opened: current database, database character set and
  // collation, storage engines.
  virtual void AfterConnect();
  // Hooks of the database catalogue: reading the collation list at connect, and emptying
  // the server-object collections (UDFs, routines, views, events, triggers, collations) at
  // disconnect. Empty here.
  virtual void ReadCollationList() {}
  virtual void ClearServerObjectCollections() {}

 private:
  bool V(int32_t n) const { return FServerVersion >= n; }
  void ReleaseOwnTunnel() noexcept;
  // Reads version, OS and lower_case_table_names through a temporary host.
  void ReadServerFacts();

  std::unique_ptr<TMyConnection> FConnection;
  TMyPerformanceOptions FPerformanceOptions;
  std::string FPort = "3306";
  int32_t FServerVersion = 0;
  std::string FServerVersionText = "?";
  bool FLowerCaseTableNames = false;
  std::string FDatabaseCharset, FDatabaseCollation;
  TStringList FEngines;
  TMyTableType FDefaultTableType = TMyTableType::myttMyISAM;
  uint8_t FServerOS = 0;
  int32_t FLocalPort = 0;
  std::string FCurrentDatabase;
};

// lower_case_table_names is on ("1" or "ON"; "2" is not).
bool MyLowerCaseNamesValue(const std::string& value);
// 2 Windows, 1 Linux, 0 other: from version_compile_os when the server has it (null when
// not), else from the version text.
uint8_t MyServerOSOf(const std::string* compileOS, const std::string& versionText);
TMyTableType TableTypeFromName(const std::string& text);
bool IsTableTypeSupported(TMyTableType tableType, const TMyDatabase* database);
bool SameConnectionSettings(const TMyDatabase* a, const TMyDatabase* b);

// ---------------------------------------------------------------------------------------
// Catalogue queries and quoting

// An open single-row read: the query and whether a transaction was running before.
struct TMyQueryRecord {
  std::unique_ptr<TMyQuery> Query;
  bool WasInTransaction = false;
};

using TMyRowProc = std::function<void(TMyQuery& query, int tag)>;
using TMyRowFilter = std::function<bool(TMyDatabase& database, TMyQuery& query)>;
using TMyRowReader = std::function<void(TMetaObject* item, TMyQuery& query)>;

// A catalogue object that a refresh did not find on the server.
class EMySQLMetaRefreshFail : public Exception {
 public:
  EMySQLMetaRefreshFail(const std::string& objectText, const std::string& databaseName)
      : Exception("Can't find object " + objectText + " in the " + databaseName + " database."),
        ObjectText(objectText),
        DatabaseName(databaseName) {}
  std::string ObjectText, DatabaseName;
};

// Raises "Database '%s' is not assigned or not opened." for a missing or closed database.
void CheckMyDatabase(const TMyDatabase* database);
// Runs a read-only query; calls the row procedure for each row; answers the row count.
int RunMyQuery(TMyDatabase* database, const std::string& sql, int tag, const TMyRowProc& rowProc);
// Opens a query for the caller to read; true when it has a row. Close it with CloseMyQuery.
bool OpenMyQuery(TMyDatabase* database, const std::string& sql, TMyQueryRecord& record);
void CloseMyQuery(TMyDatabase* database, TMyQueryRecord& record);
// Merges the rows of a catalogue query into the collection by name, in server order.
void RefreshMyCollection(TMyDatabase* database, TMetaCollection& collection, const std::string& sql, bool namesOnly,
                         int nameColumn, const TMyRowFilter& filter, const TMyRowReader& reader);

// Back-quoted when the object is a TMyDatabase with UseQuotes on (server 3.23.6 or later).
std::string QuoteMyName(const std::string& name, const TPersistent* object);
// As QuoteMyName, and only on servers of 3.23.50 or later.
std::string QuoteMyFKName(const std::string& name, const TPersistent* object);
// A name in a catalogue statement (SHOW ... FROM): back-quoted whenever the server knows
// back-quotes, whatever UseQuotes says, so that no name reaches a catalogue query raw.
std::string QuoteMyCatalogName(const std::string& name, const TMyDatabase* database);
// Path separators of a quoted name doubled for the 5.1 servers that needed it.
std::string EscapeMyNameForOS(const std::string& name, const TMyDatabase* database);
// 'text' with quotes doubled and backslashes escaped; empty for an empty text.
std::string QuoteSQLString(const std::string& text);
std::string EscapeMySQLChar(char c);
std::string EscapeMySQLValue(const std::string& text, TFieldType dataKind, bool quote);
// A MySQL string literal that is never empty: '' for an empty text.
std::string MySQLStringLiteral(const std::string& text);

// One object that uses another.
class TMyDepInfo : public TPersistent {
 public:
  std::string ClassName() const override { return "TMyDepInfo"; }
  uint8_t Kind = 0;  // 0 table, 1 trigger, 2 field, 3 procedure, 4 UDF, 5 function, 6 view, 7 FK, 8 other, 9 all
  std::string ObjectName, DatabaseName, TableName;
};

// The dependency finder of the stored-routine classes: the objects the item's definition
// uses, of the kinds the filter lets through.
using TMyDependencyFinder = std::function<void(TMetaObject* item, TMyDatabase* database, uint8_t kindFilter,
                                               std::vector<std::unique_ptr<TMyDepInfo>>& result)>;
void SetMyDependencyFinder(TMyDependencyFinder finder);
// Appends a record for every item of the collection whose definition uses the named object.
// Raises when no dependency finder is installed.
void FindMyDependents(std::vector<std::unique_ptr<TMyDepInfo>>& result, TMetaCollection& collection,
                      TMyDatabase* database, uint8_t itemKind, uint8_t kindFilter, const std::string& objectName,
                      uint8_t objectKind);

// Major*10000 + minor*100 + release of a server version text ("5.0.45-community-nt" is
// 50045; "5.5.5-10.11.6-MariaDB" is 101106).
int32_t MySQLVersionToInt(const std::string& text);
