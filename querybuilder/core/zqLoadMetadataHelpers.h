#pragma once
// Catalogue SQL per server kind: probes that tell whether the connected server is of a
// kind (0 no decision, 1 another server, 2 this server, 3 the metadata provider cannot
// run SQL), and the routines that read the default database and schemas, the database
// and schema lists, the objects and the foreign keys through the query fetchers. Names
// and values placed into the SQL are printed as identifiers or string literals of the
// dialect, never pasted raw. Routines answer false (or nothing) when the caller should
// fall back; no state of their own; the caller's thread. Each server's routines are in
// zqLoadMetadata<Server>.cpp, its fetchers described as tables of columns and values.
#include <memory>
#include <string>
#include <vector>

#include "zqMetadataFetchers.h"

class TzqBaseMetadataProvider;

// A standard SQL string literal: quotes doubled; backslashes doubled too where the server
// reads them as escapes (MySQL).
std::string CatalogueLiteral(const std::string& text, bool backslashEscapes = false);
// The first text-typed field of the current row's fields; null when there is none.
TField* FirstTextField(TDataSet& ds);

// SQL-92 INFORMATION_SCHEMA
std::unique_ptr<TSQLQualifiedName> SQL92GetDefaultDatabaseName(TzqSQLContext& ctx);
bool SQL92LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f, TSQLQualifiedName* db);
bool SQL92LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                TSQLQualifiedName* db);

// MS SQL Server
int MSSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m);
int MSSQLGetServerVersion(TzqBaseMetadataProvider* m);
std::unique_ptr<TSQLQualifiedName> MSSQLGetDefaultDatabaseName(TzqSQLContext& ctx);
bool MSSQLGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
bool MSSQLGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list);
bool MSSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db);
bool MSSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f, TSQLQualifiedName* db);
bool MSSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                TSQLQualifiedName* db);

// MS Access
int MSAccessIsSupportConnectedServer(TzqBaseMetadataProvider* m);

// MySQL
int MySQLIsSupportConnectedServer(TzqBaseMetadataProvider* m);
// 4.1.7 gives 41070; raises "<text> is invalid version value" when the text holds no digit.
int MySQLParseServerVersion(const std::string& text);
int MySQLGetServerVersion(TzqBaseMetadataProvider* m);
std::unique_ptr<TSQLQualifiedName> MySQLGetDefaultDatabaseName(TzqSQLContext& ctx);
bool MySQLGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list);
bool MySQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f, TSQLQualifiedName* db);
bool MySQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                TSQLQualifiedName* db);

// Sybase
int SybaseIsSupportConnectedServer(TzqBaseMetadataProvider* m);
std::unique_ptr<TSQLQualifiedName> SybaseGetDefaultDatabaseName(TzqSQLContext& ctx);
bool SybaseGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
bool SybaseGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list);
bool SybaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                               TSQLQualifiedName* db);
bool SybaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db);

// Oracle
int OracleIsSupportConnectedServer(TzqBaseMetadataProvider* m);
bool OracleGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
bool OracleGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db);
bool OracleLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                               TSQLQualifiedName* db);
bool OracleLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db);

// PostgreSQL
int PostgreSQLIsSupportConnectedServer(TzqBaseMetadataProvider* m);
std::unique_ptr<TSQLQualifiedName> PostgreSQLGetDefaultDatabaseName(TzqSQLContext& ctx);
bool PostgreSQLGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
bool PostgreSQLGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db);
bool PostgreSQLLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                   TSQLQualifiedName* db);
bool PostgreSQLLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                     TSQLQualifiedName* db);

// InterBase and Firebird
int InterbaseIsSupportConnectedServer(TzqBaseMetadataProvider* m);
int FirebirdIsSupportConnectedServer(TzqBaseMetadataProvider* m);
bool InterbaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                  TSQLQualifiedName* db);
bool FirebirdLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db);
bool InterbaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                    TSQLQualifiedName* db);
bool FirebirdLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                   TSQLQualifiedName* db);

// DB2
int DB2IsSupportConnectedServer(TzqBaseMetadataProvider* m);
std::unique_ptr<TSQLQualifiedName> DB2GetDefaultDatabaseName(TzqSQLContext& ctx);
bool DB2GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list);
bool DB2GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db);
bool DB2LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f, TSQLQualifiedName* db);
bool DB2LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f, TSQLQualifiedName* db);

// Informix
int InformixIsSupportConnectedServer(TzqBaseMetadataProvider* m);
bool InformixLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                 TSQLQualifiedName* db);
bool InformixLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                                   TSQLQualifiedName* db);

// SQLite
int SQLiteIsSupportConnectedServer(TzqBaseMetadataProvider* m);
bool SQLiteLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* f,
                               TSQLQualifiedName* db);

// Objects fetchers of servers with their own system and kind rules.
class TzqMySQLMetadataObjectFetcherFromQuery : public TzqMetadataObjectFetcherFromQuery {
 public:
  using TzqMetadataObjectFetcherFromQuery::TzqMetadataObjectFetcherFromQuery;

 protected:
  void Prepare() override;
};

// PostgreSQL's catalogue rows: an object whose name begins with pg_ is a system object.
class TzqPgSQLMetadataObjectFetcherFromQuery : public TzqMetadataObjectFetcherFromQuery {
 public:
  using TzqMetadataObjectFetcherFromQuery::TzqMetadataObjectFetcherFromQuery;

 protected:
  bool IsSystemObject() override;
};

// Informix's catalogue rows: the object kind comes from its own type codes.
class TzqIfxSQLMetadataObjectFetcherFromQuery : public TzqMetadataObjectFetcherFromQuery {
 public:
  using TzqMetadataObjectFetcherFromQuery::TzqMetadataObjectFetcherFromQuery;

 protected:
  TzqObjectKind GetObjectClass() override;
};

// The Oracle foreign-key loader's constraints.
struct TzqConstraintColumn {
  std::unique_ptr<TastTokenIdentifier> Owner, ConstraintName, TableName, ColumnName;
  int Position = 0;
};
// A constraint read from Oracle's catalogue with its columns, while its relations are built.
struct TzqConstraint {
  std::vector<std::unique_ptr<TzqConstraintColumn>> Columns;
  std::unique_ptr<TastTokenIdentifier> Owner, ConstraintName;
  std::string ConstraintType;
  std::unique_ptr<TastTokenIdentifier> RefOwner, RefConstraintName;
};
using TzqConstraintsList = std::vector<std::unique_ptr<TzqConstraint>>;
TzqConstraint* OracleFindConstraint(TzqSQLContext& ctx, const TzqConstraintsList& list,
                                    const TastTokenIdentifier* owner, const TastTokenIdentifier* name);
void OracleBuildRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, const TzqConstraintsList& list);
