#pragma once
// The metadata provider over an ODBC connection string: connects through unixODBC and
// answers each statement with the engine's forward-only ODBC dataset. Owns its connection
// handle; one thread at a time. The ODBC headers stay in the unit: callers that catch the
// driver's errors include the engine's OdbcApi.h for EODBCError.
#include <string>

#include "zqMetadataProvider.h"

class TzqOdbcMetadataProvider : public TzqBaseMetadataProvider {
 public:
  explicit TzqOdbcMetadataProvider(std::string connectionString = "");
  ~TzqOdbcMetadataProvider() override;
  std::string ConnectionString;

  bool GetConnected() override { return FDbc != nullptr; }
  // Raises EODBCError with the driver's diagnostics when the connection fails.
  void DoConnect() override;
  void DoDisconnect() override;
  std::unique_ptr<TDataSet> CreateSQLDataSet(const std::string& sql) override;
  std::string GetDescription() override { return "ODBC metadata provider"; }
  // The server product the driver reaches (its SQL_DBMS_NAME: "PostgreSQL", "MariaDB",
  // "SQLite", ...); empty while not connected or when the driver does not say.
  std::string DbmsName() const;
  // The fields as the base reads them from an empty result, then each field's type as the
  // driver's catalogue (SQLColumns) names it, with its length, precision and scale: the
  // result's own description knows only the engine's field types.
  void LoadTableFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  void LoadViewFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object) override;

 private:
  void AddCatalogueTypes(TzqMetadataObject& object);
  void* FDbc = nullptr;  // the connection handle (SQLHDBC), null while not connected
};
