#pragma once
// Test helpers (header only, included by the *_test.cpp files): a private
// odbcinst.ini/odbc.ini for the process, raw ODBC connections for setting up data,
// and the settings of the MariaDB and PostgreSQL test servers as connection strings.
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "OdbcApi.h"
#include "OleDbProvider.h"
#include "ProfileClasses.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace odbctest {

inline const std::string& IniDir() {
  static const std::string dir = [] {
    const std::string d = testenv::MakeTempDir("odbcini");
    const std::string lib = "/usr/lib/x86_64-linux-gnu/odbc/";
    std::ofstream f(d + "/odbcinst.ini");
    f << "[SQLite3]\nDriver=" << lib << "libsqlite3odbc.so\n\n"
      << "[MariaDB Unicode]\nDriver=" << lib << "libmaodbc.so\n\n"
      << "[PostgreSQL Unicode]\nDriver=" << lib << "psqlodbcw.so\n\n"
      << "[FreeTDS]\nDriver=" << lib << "libtdsodbc.so\n\n"
      << "[MDBTools]\nDriver=" << lib << "libmdbodbc.so\n\n"
      << "[Broken Driver]\nDriver=" << lib << "no-such-driver.so\n";
    f.close();
    std::ofstream(d + "/odbc.ini").close();
    setenv("ODBCSYSINI", d.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 1);
    return d;
  }();
  return dir;
}

// Adds a data source to the private odbc.ini.
inline void AddDsn(const std::string& name, const std::map<std::string, std::string>& attrs) {
  std::ofstream f(IniDir() + "/odbc.ini", std::ios::app);
  f << "[" << name << "]\n";
  for (const auto& [k, v] : attrs) f << k << "=" << v << "\n";
  f << "\n";
}

// The provider string (MSDASQL) that reaches the server of an ODBC connection string through a
// data source of that name, made in the private odbc.ini with the string's other attributes.
inline std::string ProviderStringOverDsn(const std::string& dsn, const std::string& connStr) {
  std::map<std::string, std::string> attrs;
  std::string uid, pwd;
  const TConnectionString parsed(connStr);
  for (const auto& [k, v] : parsed.Items()) {
    if (SameText(k, "UID"))
      uid = v;
    else if (SameText(k, "PWD"))
      pwd = v;
    else
      attrs[k] = v;
  }
  AddDsn(dsn, attrs);
  return "Provider=MSDASQL;Data Source=" + dsn + ";User ID=" + uid + ";Password=" + pwd + ";";
}

// A raw connection for preparing test data.
class Conn {
 public:
  explicit Conn(const std::string& connStr) {
    IniDir();
    SQLAllocHandle(SQL_HANDLE_DBC, odbc::Environment(), &Dbc);
    auto w = odbc::ToW(connStr);
    odbc::Check(
        SQLDriverConnectW(Dbc, nullptr, w.data(), SQLSMALLINT(w.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, Dbc, "connect: ");
  }
  ~Conn() {
    SQLDisconnect(Dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
  }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  void Exec(const std::string& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &st);
    auto w = odbc::ToW(sql);
    SQLRETURN rc = SQLExecDirectW(st, w.data(), odbc::StatementLength(w));
    if (rc != SQL_NO_DATA) {
      try {
        odbc::Check(rc, SQL_HANDLE_STMT, st, sql + ": ");
      } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        throw;
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
  SQLHDBC Dbc = SQL_NULL_HDBC;
};

inline std::string SqliteConnStr(const std::string& file) {
  return "Driver=SQLite3;Database=" + file + ";";
}

inline std::optional<std::string> MariaDbConnStr(const std::string& database = std::string()) {
  auto m = testenv::MariaDb();
  if (!m) return std::nullopt;
  std::string s = "Driver=MariaDB Unicode;Server=127.0.0.1;Port=" + std::to_string(m->Port) + ";UID=" + m->User +
                  ";PWD=" + m->Password + ";";
  if (!database.empty()) s += "Database=" + database + ";";
  return s;
}

struct PgSettings {
  std::string Host, Port, User, Password, Database;
};
inline std::optional<PgSettings> Postgres() {
  auto s = testenv::Service("postgres");
  if (!s) return std::nullopt;
  return PgSettings{(*s)["TV_PG_HOST"], (*s)["TV_PG_PORT"], (*s)["TV_PG_USER"], (*s)["TV_PG_PASSWORD"],
                    (*s)["TV_PG_DATABASE"]};
}
inline std::optional<std::string> PostgresConnStr() {
  auto p = Postgres();
  if (!p) return std::nullopt;
  return "Driver=PostgreSQL Unicode;Servername=" + p->Host + ";Port=" + p->Port + ";Database=" + p->Database +
         ";UID=" + p->User + ";PWD=" + p->Password + ";";
}
// A data source of the PostgreSQL test server named dsn, as a project's ODBC source with the
// server's login.
inline void UsePostgresSource(TSourceConnectionInfo& source, const std::string& dsn) {
  const PgSettings p = *Postgres();
  AddDsn(dsn, {{"Driver", "PostgreSQL Unicode"}, {"Servername", p.Host}, {"Port", p.Port}, {"Database", p.Database}});
  source.SetConnectionKind(TSourceConnectionKind::sckODBC);
  source.DBName = dsn;
  source.SpecAuth = true;
  source.AccessUser = p.User;
  source.AccessPwd = p.Password;
}

}  // namespace odbctest
