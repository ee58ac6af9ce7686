#pragma once
// TMSDatabase, the root of the SQL Server model: one database on one server, reached
// through its connection. It keeps its registration settings as published properties,
// connects and disconnects, learns the server's version and facts, reads the database's
// properties and options, owns one collection per kind of database object and refreshes
// them from the catalogue, and turns pending changes into a T-SQL change script that it
// applies. Every catalogue read goes through RunQuery and RunQueryRow, every change
// through ExecSQL, ExecuteScript and ExecuteBatchScript.
//
// Threads: none of its own; a database and everything it holds are used from the thread
// of its caller, one call at a time.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseMetaDatabase.h"
#include "DateTime.h"
#include "MSBase.h"
#include "MSConnection.h"
#include "MSDBOptions.h"
#include "MSScriptSecrets.h"
#include "StringList.h"

class TDataSet;
class TMSDatabase;
class TMSList;
class TMSReports;
class TZADOBatchSql;
class TMSBatchConnection;

// A query of the model on its database's connection: the SQL text, the cursor kind and,
// while open, its rows.
class TMSQuery {
 public:
  explicit TMSQuery(TMSDatabase& database) : FDatabase(database) {}
  std::string SQL;
  bool ClientCursor = false;
  int CommandTimeout = 30;

  TMSDatabase& Database() const { return FDatabase; }
  void Open();
  void Close() { FRows.reset(); }
  bool Active() const { return FRows != nullptr; }
  // The open rows; raises when the query is closed.
  TDataSet& Rows() const;
  // The number of rows of a client-cursor query; -1 for a server cursor.
  int RecordCount() const;

 private:
  TMSDatabase& FDatabase;
  std::unique_ptr<TDataSet> FRows;
};

// Called for each row of a query, positioned on that row.
using TMSRowProc = std::function<void(TDataSet& row)>;

// Opens the query; a closed connection is opened first when connectIfClosed. A failure
// that says the connection was lost is repaired once (close, open, run again); a second
// failure raises EDatabaseError with both messages.
void OpenQueryReconnecting(TMSQuery& query, bool connectIfClosed);
bool IsConnectionLostError(const std::string& message);
// Calls rowProc for each row from the current one on; the number of rows.
int ForEachRow(TMSQuery& query, const TMSRowProc& rowProc);
// The right-trimmed text and the null flag of every field of the current row; the
// record count of a client cursor, 1 on a server cursor, 0 without a row.
int FetchRowValues(TMSQuery& query, std::vector<std::string>& values, std::vector<bool>& nulls);

// The database's collections, in the order they are made.
enum class TMSCollectionKind : uint8_t {
  XMLSchemaColls,
  PartitionFuncs,
  PartitionSchemes,
  Synonyms,
  DDLTriggers,
  Aggregates,
  Assemblies,
  Schemas,
  Defaults,
  Domains,
  IndexList,
  Rules,
  Procedures,
  Tables,
  TriggerList,
  UDFs,
  Users,
  Views,
  Files,
  FileGroups
};
constexpr int kMSCollectionKindCount = 20;

// What the database asks of its file groups collection for CREATE DATABASE.
class IMSDatabaseStorage {
 public:
  virtual ~IMSDatabaseStorage() = default;
  // The ON list, and the ADD FILEGROUP statements of the groups without files.
  virtual void GetCreateDatabaseParts(std::string& onText, std::string& groupStatements) const = 0;
  // The LOG ON file list.
  virtual std::string GetLogFileSpecs() const = 0;
};

// What the database asks of a database principal.
class IMSPrincipal {
 public:
  virtual ~IMSPrincipal() = default;
  virtual std::string DefaultSchema() const = 0;
};

// The answer to a question the model asks its caller ("Commit transaction?" and the
// script); true for yes.
using TMSConfirmEvent = std::function<bool(const std::string& question)>;

class TMSDatabase : public TManagerDatabase {
 public:
  TMSDatabase();
  ~TMSDatabase() override;
  std::string ClassName() const override { return "TMSDatabase"; }
  // The registration settings. The password is not among them: it is never stored.
  const TPropTable* Published() const override;

  // Registration settings kept with the database.
  bool WinAuth = true;
  bool AutoCommit = false;
  bool ShowSysObjects = false;
  std::string VisualDDDir, ScriptDir;
  // Emptying the collections on disconnect (on from creation).
  bool ClearOnDisconnect = true;
  // Asked before a change script in a transaction is committed; without it nothing is
  // committed (the transaction is rolled back with ETransactionRollback).
  TMSConfirmEvent OnConfirm;
  // Asked for each secret a script needs (an application role's password) just before
  // the script runs; without an answer the script does not run.
  TMSSecretEvent OnSecret;

  // The connection (the FreeTDS one from creation); SetConnection replaces it, closing
  // the old one and keeping the isolation level, e.g. to reach the server another way.
  TMSConnection& Connection() const { return *FConnection; }
  void SetConnection(std::unique_ptr<TMSConnection> connection);
  TMSQuery& SharedQuery() { return *FQuery; }
  TZADOBatchSql& BatchRunner();
  TIsolationLevel TransactIsolationLevel() const { return FConnection->IsolationLevel; }
  void SetTransactIsolationLevel(TIsolationLevel level) { FConnection->IsolationLevel = level; }

  // Server facts.
  int GetServerVersion() const { return FServerVersion; }
  const TStringList& ServerInfo() const { return FServerInfo; }
  const TStringList& CollationNames() const { return FCollations; }
  const std::string& CurrentUser() const { return FUser; }         // USER
  const std::string& ServerLogin() const { return FServerLogin; }  // SYSTEM_USER
  const std::string& ServerMachine() const { return FServerMachine; }
  const std::string& ServerInstance() const { return FServerInstance; }
  const std::string& FullServerName() const { return FFullServerName; }
  bool SlowConnection() const { return FSlowConnection; }
  // "ProductName  ProductVersion", trimmed.
  std::string GetServerProductText() const;

  // Database properties read from the catalogue.
  int32_t Status() const { return FStatus; }
  int32_t Status2() const { return FStatus2; }
  int32_t OptionBits() const { return FOptionBits; }
  int16_t Category() const { return FCategory; }
  TDateTime CreationDate() const { return FCreationDate; }
  int16_t CompatibilityLevel() const { return FCompatibilityLevel; }
  const std::string& PrimaryFileName() const { return FFileName; }
  const std::string& Collation() const { return FCollation; }
  const std::string& DatabaseStatus() const { return FDatabaseStatus; }
  TMSDBOptions& Options() { return *FOptions; }
  const TMSDBOptions& Options() const { return *FOptions; }

  // Pending database changes: 0 options, 1 collation, 2 compatibility level. Records an
  // altered change; a part above 7 is only recorded.
  void SetDatabaseChanged(int part);
  bool DatabaseChanged(int part) const { return part >= 0 && part < 8 && (FPendingParts >> part) & 1; }
  void SetCollation(const std::string& name);
  void SetCompatibilityLevel(int16_t level);

  // The collections.
  TRefreshableMetaCollection& Collection(TMSCollectionKind kind) const;
  TMSBaseCollection* ObjectCollection(TMSCollectionKind kind) const;
  TMSList& TriggerList() const;
  TMSList& IndexList() const;
  TMSReports& MSReports() const;
  // By the position the Part of each kind gives (SQL Server 2005 numbering, or the older
  // one); null for other positions and for kinds the server does not have.
  TRefreshableMetaCollection* GetCollection(int index) const;
  using TMetaObject::GetCollection;
  int GetObjectCollectionCount() const override;
  TMetaItemsCollection* GetObjectCollection(int index) const override;

  // The indexes and triggers collection of the table, else the view, of that name and
  // schema; read first when forced or never read (and expired). Null when neither exists.
  TMSBaseSubObjCollection* GetObjectIndices(const std::string& tableName, const std::string& schema,
                                            bool forceRefresh) const;
  TMSBaseSubObjCollection* GetObjectTriggers(const std::string& tableName, const std::string& schema,
                                             bool forceRefresh) const;
  // The default schema of the current user (SQL Server 2005 on); empty when unknown.
  std::string GetDefaultSchema() const;
  // "schema" from SQL Server 2005 on, else "user": the level word of extended properties.
  std::string GetOwnerWord() const;
  // 0 for level 90, 1 for 80, 2 for 70, 3 for 65, 4 for 60; else by the server version.
  int GetCompatibilityLevelIndex() const;
  // The first database of the list on host (any case) with a name and the same login
  // (Windows authentication for an empty login); "master" when none.
  static std::string FindDefaultDatabaseName(const TMetaDatabases& databases, const std::string& host,
                                             const std::string& login);
  // The single value of "SELECT COUNT(*) FROM sysobjects"; -1 when the query fails.
  int CountObjects();

  // Queries and statements.
  TMSQuery* AcquireQuery();
  void ReleaseQuery(TMSQuery* query);
  // Calls rowProc for each row of the query (none for an empty text); the number of rows.
  int RunQuery(const std::string& sql, const TMSRowProc& rowProc);
  // The values of the first row; 0 without a row (see FetchRowValues).
  int RunQueryRow(const std::string& sql, std::vector<std::string>& values, std::vector<bool>& nulls);
  // One statement, run as it stands (line breaks kept).
  void ExecSQL(const std::string& statement) override;
  void ExecuteSQL(const std::string& statement) { ExecSQL(statement); }
  // A script in a transaction that the caller confirms.
  void ExecuteScript(const std::string& script) override;
  // Runs a script batch by batch. In a transaction: rolled back on failure, committed only
  // when OnConfirm answers yes (else rolled back, ETransactionRollback). Without one: a
  // failing statement is reported with the statements that already ran. A transaction
  // already open on the connection is never committed here: it is an error.
  void ExecuteBatchScript(const std::string& script, bool inTransaction);

  // Server facts (Connect runs them).
  static void ReadServerInfo(TMSQuery& query, TStringList& info);
  void ReadServerVersion();
  static void QueryServerFacts(TMSQuery& query, std::string& login, std::string& user, int version,
                               std::string& instance, std::string& host);
  void ReadServerFacts();
  void LoadCollations();
  void ReadDatabaseProperties();
  // The connection string from the settings (with another database name when given) and
  // the provider detected for the process.
  void ApplyConnectionSettings(const std::string* databaseName = nullptr);

  // Database scripts.
  std::string GetCreateSQL() const override;
  std::string GetChangesSQL() const;
  std::string GetAlterSQL() const override { return GetChangesSQL(); }
  std::string GetDatabaseAlterSQL(const std::string& databaseName) const;

  // Managed-database operations.
  bool GetConnected() const override { return IsConnected(); }
  bool IsConnected() const;
  bool DoConnect() override;
  bool DoDisconnect() override;
  void DoRefresh() override;
  void ApplyChanges() override;
  void CancelChanges() override;
  bool GetModified() const override;
  void SetModified(bool value) override;
  int GetRefreshInterval() const override;
  bool IsSystemDatabase() const override;
  bool UsesSchemas(const TMetaItemsCollection* collection) const override;
  std::string GetQuoteFormat() const override { return "[%s]"; }
  std::string GetPort() const override { return {}; }
  void SetPort(const std::string&) override {}
  void Assign(const TPersistent& source) override;
  void AssignSettings(const TMetaDatabase& source) override;

 protected:
  // The collection of a kind; the object kinds this build reads none of get a collection
  // that stays empty.
  virtual std::unique_ptr<TRefreshableMetaCollection> CreateCollection(TMSCollectionKind kind);
  std::unique_ptr<TMetaReports> CreateReports() override;

 private:
  struct TTimes {
    uint32_t Facts = 0, Properties = 0;
  };
  void OpenDatabaseRow(std::vector<std::string>& values, std::vector<bool>& nulls, std::vector<std::string>& names);
  void ClearProperties();
  void ClearCollectionsOnDisconnect();
  void CreateOnServer();
  // Runs the script text; shown is what the commit question shows of it.
  void RunBatchScript(const std::string& script, const std::string& shown, bool inTransaction);
  void CancelCollectionChanges(TRefreshableMetaCollection& collection);
  void AcceptAppliedCollections();
  void FreeMSCollections();
  TMSBaseSubObjCollection* ObjectSubCollection(TMSSubObjectKind kind, const std::string& tableName,
                                               const std::string& schema, bool forceRefresh) const;
  // The collection of a kind when it was made; null otherwise.
  TRefreshableMetaCollection* Made(TMSCollectionKind kind) const;

  std::unique_ptr<TMSConnection> FConnection;
  std::unique_ptr<TMSQuery> FQuery;
  std::unique_ptr<TMSBatchConnection> FBatchConnection;
  std::unique_ptr<TZADOBatchSql> FBatchRunner;
  std::vector<std::unique_ptr<TMSQuery>> FExtraQueries;
  std::unique_ptr<TMSDBOptions> FOptions;
  mutable std::array<std::unique_ptr<TRefreshableMetaCollection>, kMSCollectionKindCount> FCollections;

  TStringList FServerInfo, FCollations;
  int FServerVersion = 0;
  std::string FUser, FServerLogin, FServerMachine, FServerInstance, FFullServerName;
  bool FSlowConnection = false;
  int FRefreshInterval = 900;

  int32_t FStatus = 0, FStatus2 = 0, FOptionBits = 0;
  int16_t FCategory = 0, FCompatibilityLevel = 0;
  TDateTime FCreationDate = 0;
  std::string FFileName, FCollation, FDatabaseStatus;
  uint8_t FPendingParts = 0;
};

// The SQL Server databases of a database list.
class TMSDatabases : public TManagerDatabases {
 public:
  explicit TMSDatabases(TPersistent* owner) : TManagerDatabases(owner, TMetaItemClass::Of<TMSDatabase>()) {}
  std::string ClassName() const override { return "TMSDatabases"; }
  TMSDatabase* GetItem(int index) const { return static_cast<TMSDatabase*>(TCollection::GetItem(index)); }
};
