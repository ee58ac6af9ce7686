#pragma once
// The query builder's tests against the real servers over ODBC (MariaDB, PostgreSQL, SQLite
// files), for test programs that link the ODBC provider (querybuilder_odbc): the engine's ODBC
// test helpers (odbctest::, a private odbc.ini, raw connections and the test servers'
// connection strings), the corpus's server over an ODBC connection (setup statements run and
// forgotten, queries read whole, every value fetched as text), and the fixture of a dialect's
// tests against its server (a connection with the test's schema set up, the dialect's context,
// and the server's answer to a statement; one test, one thread).
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "OdbcApi.h"
#include "OdbcTestSupport.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"

namespace corpus {

class TOdbcCorpusServer : public TCorpusServer {
 public:
  explicit TOdbcCorpusServer(const std::string& connStr) : FConn(connStr) {}

  void Setup(const std::string& sql) override { Query(sql, false); }
  TRows Rows(const std::string& sql) override { return Query(sql, true); }
  odbctest::Conn& Connection() { return FConn; }

 private:
  TRows Query(const std::string& sql, bool read) {
    TRows out;
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FConn.Dbc, &st);
    auto w = odbc::ToW(sql);
    SQLRETURN rc = SQLExecDirectW(st, w.data(), odbc::StatementLength(w));
    if (!odbc::Succeeded(rc) && rc != SQL_NO_DATA) {
      out.Error = odbc::DiagnosticText(SQL_HANDLE_STMT, st, rc);
      if (out.Error.empty()) out.Error = "failed";
    } else if (read) {
      SQLSMALLINT columns = 0;
      SQLNumResultCols(st, &columns);
      while (out.Error.empty() && odbc::Succeeded(rc = SQLFetch(st))) {
        std::vector<std::optional<std::string>> row;
        for (SQLUSMALLINT c = 1; c <= columns && out.Error.empty(); ++c) row.push_back(Value(st, c, out.Error));
        out.Rows.push_back(std::move(row));
        if (out.Rows.size() > kRowLimit) out.Error = kTooManyRows;
      }
      if (out.Error.empty() && rc != SQL_NO_DATA) out.Error = "fetch: " + odbc::DiagnosticText(SQL_HANDLE_STMT, st, rc);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
  }
  static std::optional<std::string> Value(SQLHSTMT st, SQLUSMALLINT c, std::string& error) {
    std::basic_string<SQLWCHAR> text;
    SQLWCHAR buf[4096];
    for (;;) {
      SQLLEN ind = 0;
      const SQLRETURN rc = SQLGetData(st, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
      if (rc == SQL_NO_DATA) break;
      if (!odbc::Succeeded(rc)) {
        error = "column " + std::to_string(c) + ": " + odbc::DiagnosticText(SQL_HANDLE_STMT, st, rc);
        return std::nullopt;
      }
      if (ind == SQL_NULL_DATA) return std::nullopt;
      const size_t room = sizeof buf / sizeof(SQLWCHAR) - 1;
      const size_t got =
          ind == SQL_NO_TOTAL || size_t(ind) / sizeof(SQLWCHAR) > room ? room : size_t(ind) / sizeof(SQLWCHAR);
      text.append(buf, got);
      if (rc == SQL_SUCCESS) break;
    }
    return odbc::FromW(text.data(), text.size());
  }

  odbctest::Conn FConn;
};

}  // namespace corpus

template <class TProvider>
class TzqDialectServerTest : public ::testing::Test, public TzqDialectTestContext<TProvider> {
 protected:
  // Connects with connStr and runs the setup statements; after TV_REQUIRE_SERVICE, in SetUp,
  // under ASSERT_NO_FATAL_FAILURE.
  void Connect(const std::optional<std::string>& connStr, std::initializer_list<const char*> setup) {
    ASSERT_TRUE(connStr);
    Conn = std::make_unique<odbctest::Conn>(*connStr);
    for (const char* sql : setup) Conn->Exec(sql);
  }
  // The server's error, or "" when it runs the statement.
  std::string Run(const std::string& sql) {
    try {
      Conn->Exec(sql);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // A statement as the dialect prints it.
  std::string Printed(const std::string& text) { return this->Print(this->Parse(text).get()); }

  std::unique_ptr<odbctest::Conn> Conn;
};
