#include "zqOdbcMetadataProvider.h"

#include <sql.h>
#include <sqlext.h>

#include "OdbcApi.h"
#include "odbcquickdataset.h"

TzqOdbcMetadataProvider::TzqOdbcMetadataProvider(std::string connectionString)
    : ConnectionString(std::move(connectionString)) {}

TzqOdbcMetadataProvider::~TzqOdbcMetadataProvider() {
  DestroyNotification.Notify(this);
  DoDisconnect();
}

void TzqOdbcMetadataProvider::DoConnect() {
  if (FDbc) return;
  SQLHDBC dbc = SQL_NULL_HDBC;
  odbc::Check(SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &dbc), SQL_HANDLE_ENV, odbc::Environment(),
              "ODBC connection handle: ");
  auto w = odbc::ToW(ConnectionString);
  const SQLRETURN rc =
      SQLDriverConnectW(dbc, nullptr, w.data(), SQLSMALLINT(w.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!odbc::Succeeded(rc)) {
    std::string state;
    const std::string text = odbc::DiagnosticText(SQL_HANDLE_DBC, dbc, rc, &state);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw EODBCError("Cannot connect the metadata provider: " + text, state);
  }
  FDbc = dbc;
}

void TzqOdbcMetadataProvider::DoDisconnect() {
  if (!FDbc) return;
  SQLHDBC dbc = static_cast<SQLHDBC>(FDbc);
  FDbc = nullptr;
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

std::unique_ptr<TDataSet> TzqOdbcMetadataProvider::CreateSQLDataSet(const std::string& sql) {
  if (!GetConnected()) Connect();
  auto q = std::make_unique<TOdbcQuickQuery>();
  q->Name = "metadata query";
  q->SetConnection(static_cast<SQLHDBC>(FDbc));
  q->Sql = sql;
  return q;
}
