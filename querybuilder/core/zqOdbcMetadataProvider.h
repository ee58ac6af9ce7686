#pragma once
// The metadata provider over an ODBC connection string: connects through unixODBC and
// answers each statement with the engine's forward-only ODBC dataset. Owns its connection
// handle; one thread at a time.
#include <sql.h>

#include <string>

#include "zqMetadataProvider.h"

class TzqOdbcMetadataProvider : public TzqBaseMetadataProvider {
public:
  explicit TzqOdbcMetadataProvider(std::string connectionString = "");
  ~TzqOdbcMetadataProvider() override;
  std::string ConnectionString;

  bool GetConnected() override { return FDbc != SQL_NULL_HDBC; }
  // Raises EODBCError with the driver's diagnostics when the connection fails.
  void DoConnect() override;
  void DoDisconnect() override;
  std::unique_ptr<TDataSet> CreateSQLDataSet(const std::string& sql) override;
  std::string GetDescription() override { return "ODBC metadata provider"; }

private:
  SQLHDBC FDbc = SQL_NULL_HDBC;
};
