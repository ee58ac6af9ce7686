/*
 * Turns connection settings into a database reader: the connection kind picks the class and its
 * login handling, then the name and timeouts are set the same way for each kind.
 */
#include "SourceDatabases.h"

#include "AccessMeta.h"
#include "ODBCMeta.h"
#include "OleDbMeta.h"
#include "ProfileClasses.h"

std::unique_ptr<TCoreDatabase> CreateSourceDatabase(const TSourceConnectionInfo& info) {
  std::unique_ptr<TCoreDatabase> database;
  switch (info.GetConnectionKind()) {
    case TSourceConnectionKind::sckODBC:
    case TSourceConnectionKind::sckODBCFileDSN: {
      auto odbc = std::make_unique<TODBCDatabase>();
      odbc->UseFileDSN = info.GetConnectionKind() == TSourceConnectionKind::sckODBCFileDSN;
      // Without SpecAuth the ODBC login fields keep their initial values; the Access branch below
      // copies user and password without asking.
      if (info.SpecAuth) {
        odbc->Login = info.AccessUser;
        odbc->Password = info.AccessPwd;
      }
      database = std::move(odbc);
      break;
    }
    case TSourceConnectionKind::sckOLEDB:
      database = std::make_unique<TOleDbDatabase>();
      break;
    case TSourceConnectionKind::sckMSAccess:
      database = std::make_unique<TAccessDatabase>();
      database->Login = info.AccessUser;
      database->Password = info.AccessPwd;
      break;
  }
  database->SetName(info.DBName);
  database->ConnectionTimeout = info.ConnectTimeout;
  database->CommandTimeout = info.CommandTimeout;
  return database;
}
