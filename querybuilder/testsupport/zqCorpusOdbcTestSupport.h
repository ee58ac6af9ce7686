/*
 * Runs corpus statements over one ODBC connection that lives as long as the server object. Setup
 * and Rows share Query, which uses a fresh statement handle for each call and reports failures in
 * TRows::Error instead of throwing.
 */
#pragma once
// The corpus's server over an ODBC connection (MariaDB, PostgreSQL): setup statements run
// and forgotten, queries read whole, every value fetched as text.
#include <sql.h>
#include <sqlext.h>

#include <string>

#include "OdbcApi.h"
#include "OdbcTestSupport.h"
#include "zqCorpusTestSupport.h"

namespace corpus {

class TOdbcCorpusServer : public TCorpusServer {
 public:
  explicit TOdbcCorpusServer(const std::string& connStr) : FConn(connStr) {}

  // The result is dropped together with its error, so a failing setup statement goes unnoticed
  // here.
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
    // SQL_NO_DATA is no failure: a statement such as an update that touches no rows may return it.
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
        // Reading stops at row 10001, and the error replaces the comparison.
        if (out.Rows.size() > kRowLimit) out.Error = kTooManyRows;
      }
      // The loop must end with SQL_NO_DATA; another code means that the rows are incomplete.
      if (out.Error.empty() && rc != SQL_NO_DATA) out.Error = "fetch: " + odbc::DiagnosticText(SQL_HANDLE_STMT, st, rc);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
  }
  static std::optional<std::string> Value(SQLHSTMT st, SQLUSMALLINT c, std::string& error) {
    std::basic_string<SQLWCHAR> text;
    SQLWCHAR buf[4096];
    // Long values arrive in pieces, one for each call, until the driver reports success or no more
    // data.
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
      // One unit of the buffer goes to the terminator, leaving 4095. A value of 10000 units is
      // read as 4095, 4095 and 1810.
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
