#pragma once
// TODBCDatabase: the source database of the portable catalogue for an ODBC data source
// (a DSN, a file DSN, or a driver connection string through the OLE DB-style provider
// layer). It connects, reads the driver facts (DBMS name and server kind, database name,
// identifier quotes, isolation levels, forward-only capability, the driver's type list),
// hands out the catalogue providers of ODBCRefreshCollectionProvider, runs source
// transactions and makes the forward-only datasets that read the rows. It owns its ODBC
// connection handle and its shared query. One thread at a time.
#include <sql.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreMeta.h"
#include "odbcquickdataset.h"

struct TMySqlSchemaFacts;

// One row of SQLColumns, as the catalogue providers read it.
struct TOdbcColumnRow {
  std::optional<std::string> Schema, Table, Name;
  // Read only for the full reading of a column, not for its name alone.
  int16_t DataType = 0;
  std::optional<std::string> TypeName;
  int64_t Size = 0, Digits = 0, Nullable = 0;
  std::optional<std::string> Remarks, Default;
  int16_t SqlDataType = 0, DatetimeSub = 1;
};

class TODBCTypeDef : public TCoreNamedItem {
 public:
  std::string ClassName() const override { return "TODBCTypeDef"; }
  bool AutoUniqueValue = false;
  int32_t ColumnSize = 0;
  int16_t DataType = 0;
  bool UnsignedAttribute = false;
  int16_t SQLDataType = 0;
  int16_t DatetimeSub = 0;
};

class TODBCTypeDefs : public TCoreTypedCollection<TODBCTypeDef, TCoreNamedItemCollection> {
 public:
  TODBCTypeDefs() : TCoreTypedCollection(static_cast<TCoreDatabase*>(nullptr), CoreItemClass<TODBCTypeDef>()) {}
  // The first type of that name, letter case ignored; null when none.
  TODBCTypeDef* FindTypeDef(const std::string& name) const;
};

// The driver facts read at connect.
struct TODBSDatasourceDef {
  std::string DatabaseName;
  std::string DBMSName;
  char QuoteChar1 = '\0';
  char QuoteChar2 = '\0';
  uint32_t IsolationLevels = 0;  // bit (1 << level) per supported TTransactionIsolationLevel
  bool ForwardOnlyNext = false;
  TODBCTypeDefs TypeDefs;
};

class TODBCTable : public TCoreTable {
 public:
  std::string ClassName() const override { return "TODBCTable"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TODBCView : public TCoreView {
 public:
  std::string ClassName() const override { return "TODBCView"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TODBCDatabase : public TCoreDatabase {
 public:
  TODBCDatabase();
  ~TODBCDatabase() override;
  std::string ClassName() const override { return "TODBCDatabase"; }

  // Name is a DSN, or the path of a file DSN when UseFileDSN is set.
  bool UseFileDSN = false;
  // A complete driver connection string instead of a DSN (set by the provider layer); Login
  // and Password are still added as UID and PWD.
  std::string DriverConnectString;

  std::string GetName() const override { return FDataSourceName; }
  void SetName(const std::string& name) override { FDataSourceName = name; }
  bool GetConnected() const override { return FConnected; }
  char GetOpenQuoteChar() const override;
  char GetCloseQuoteChar() const override;
  std::string GetCatalogName() const override { return FDatasourceDef.DatabaseName; }
  int32_t GetServerVersion() const override { return 0; }
  void CopyConnectionTo(TCoreDatabase* other) const override;
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  bool SupportsIsolationLevel(TTransactionIsolationLevel level) const override;
  bool PrefersForwardOnlyCursor() const override;
  TDataSet* OpenQuery(const std::string& sql, TCoreQueryOptions options) override;
  std::unique_ptr<TDataSet> CreateQuery(const std::string& sql, TCoreQueryOptions options) override;
  void CreateDatabase() override;

  const TODBSDatasourceDef& DatasourceDef() const { return FDatasourceDef; }
  // The connection handle, connecting first when needed.
  SQLHDBC Hdbc();
  // The connection string DoConnect uses (the password included: never log it).
  std::string BuildConnectionString() const;
  // The data source or driver string names the SQLite driver.
  bool UsesSqliteDriver() const;
  // The driver the connection names (its Driver attribute, or its data source's driver).
  std::string DriverName() const;
  // The connected driver reports SQLite as its DBMS.
  bool IsSqlite() const;
  // SQLite: the CREATE text of a table of the main schema ("" when there is none). The texts
  // of all tables are read in one pass of the schema and kept while its version stays the
  // same: a query for each table would pass the whole schema once per table.
  std::string SqliteTableSql(const std::string& table);
  // SQLite: the SQLColumns rows of a table or view of the main schema, or nullptr where they
  // are to be read for it alone. The driver passes the whole schema to find the one table
  // it is asked for, so after the first tables the columns of all are read in one call and
  // kept like the CREATE texts. A schema the one call fails on (a view over a dropped
  // table) is read table by table, each failing or not as it would alone.
  const std::vector<TOdbcColumnRow>* SqliteColumnRows(const std::string& table);
  // MySQL: what the server's information_schema says of the tables of one database ("": the
  // connected one), read for all its tables at once (MySqlTableFacts) and kept until the table
  // list is read again or the connection closes.
  std::shared_ptr<TMySqlSchemaFacts>& MySqlSchemaSlot(const std::string& schema) { return FMySqlSchemas[schema]; }
  void ForgetMySqlSchemas() { FMySqlSchemas.clear(); }

  // The server kind of a DBMS name (upper-cased and searched in a fixed order).
  static TServerKind ServerKindFromDBMSName(const std::string& dbmsName);
  // The portable type of an ODBC SQL type code.
  static TSQLFieldType ODBCTypeToFieldType(int16_t odbcType, int16_t verboseType, int16_t datetimeSub,
                                           TServerKind serverKind);
  // Replaces the list with the names of all data sources of the driver manager.
  static void GetDataSourceNames(TStringList& list);

 protected:
  std::unique_ptr<TCoreTables> CreateTables() override;
  std::unique_ptr<TCoreViews> CreateViews() override;
  bool DoConnect() override;
  bool DoDisconnect() override;

 private:
  void ReadTypeList();
  void FreeConnection();
  // Sets the connection's isolation level to IsolationLevel (no transaction may be open).
  void ApplyIsolationLevel();

  SQLHDBC FHdbc = SQL_NULL_HDBC;
  bool FConnected = false;
  std::unique_ptr<TOdbcQuickQuery> FQuery;
  std::string FDataSourceName;
  TODBSDatasourceDef FDatasourceDef;
  // Reads the schema's version; a changed one drops what was kept of the schema before.
  void SqliteSchemaCurrent();
  void ForgetSqliteSchema();

  int64_t FSqliteSchemaVersion = -1;  // that of what is kept below; -1: not read
  bool FSqliteTableSqlRead = false;
  std::map<std::string, std::string> FSqliteTableSql;
  int FSqliteColumnCalls = 0;  // tables whose columns were asked for alone
  bool FSqliteColumnsRead = false, FSqliteColumnsFailed = false;
  std::map<std::string, std::vector<TOdbcColumnRow>> FSqliteColumns;
  std::map<std::string, std::shared_ptr<TMySqlSchemaFacts>> FMySqlSchemas;
};

// One attribute of an ODBC connection string, braced when its value would otherwise
// change the string's meaning (";", "{", "}", "=" or blanks at either end).
std::string OdbcConnectionAttribute(const std::string& key, const std::string& value);
