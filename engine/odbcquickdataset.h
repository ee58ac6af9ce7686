#pragma once
// TOdbcQuickQuery: a read-only dataset that runs one statement on an ODBC connection
// and hands its rows out one at a time, built for large tables: one buffer per column
// reused for every row, columns bound when the result has no long columns, long values
// read in pieces, no scrolling back on a forward-only cursor. Exact numbers (NUMERIC,
// DECIMAL, unsigned BIGINT) come out as decimal text, text as UTF-8 read through the
// wide ODBC calls. The creator gives it a connection handle it keeps owning; the
// dataset owns its statement handle. One thread at a time.
#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "OdbcApi.h"

enum class TOdbcCursorType { dbctForwardOnly = 0, dbctKeysetDriven = 1, dbctDinamic = 2, dbctStatic = 3 };

// How one result column is described, bound and read.
struct TFieldRec {
  SQLSMALLINT SQLType = 0;
  SQLSMALLINT DecimalDigits = 0;
  SQLSMALLINT Nullable = 0;
  std::string Name;
  SQLULEN ColumnSize = 0;
  SQLSMALLINT CType = 0;
  TFieldType FieldType = TFieldType::ftUnknown;
  SQLLEN BufferSize = 0;  // bytes of the column buffer; 0 for a long column
  bool IsLong = false;
  bool Unsigned = false;
};

class TOdbcQuickQuery : public TDataSet {
public:
  TOdbcQuickQuery();
  ~TOdbcQuickQuery() override;
  TOdbcQuickQuery(const TOdbcQuickQuery&) = delete;
  TOdbcQuickQuery& operator=(const TOdbcQuickQuery&) = delete;

  std::string Name;  // component name, for messages
  std::string Sql;
  TOdbcCursorType CursorType = TOdbcCursorType::dbctForwardOnly;
  bool TrimTrailingSpaces = false;

  void SetConnection(SQLHDBC dbc) { FDbc = dbc; }
  SQLHDBC Connection() const { return FDbc; }

  // Executes Sql, describes the columns and reads the first row. A failed open leaves it closed.
  void Open() override;
  void Close() override;
  bool Active() const override { return FOpened; }
  // Forward-only: allowed only while on the first row, else raises "Forward only cursor!".
  void First() override;
  void Next() override;
  bool Eof() const override { return FEof; }
  // Forward-only: false, and with check raises "Forward only cursor!"; other cursors: true, stays.
  bool Prior(bool check = true);
  bool IsUnidirectional() const { return CursorType == TOdbcCursorType::dbctForwardOnly; }

  const std::vector<TFieldRec>& FieldRecs() const { return FRecs; }
  bool HasLongColumns() const { return FHasLongColumns; }
  // 0 other, 1 PostgreSQL, 2 DB2, 3 Oracle, 4 Informix, 5 SQL Server (the dataset's own numbering).
  int DatasetServerKind() const { return FServerKind; }
  int64_t FetchCount() const { return FFetchCount; }

  // Maps a described column to its field type, C type and buffer (exposed for tests).
  static TFieldRec MapColumn(int serverKind, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                             bool isUnsigned);

private:
  void DescribeColumns();
  void BindColumns();
  bool Fetch(SQLSMALLINT orientation);
  void ReadRow();
  Variant ReadValue(int col);
  std::vector<uint8_t> ReadLong(int col, bool& isNull);
  Variant Convert(int col, const uint8_t* data, SQLLEN len);
  [[noreturn]] void RaiseStmt(SQLRETURN rc, const std::string& fallback);
  void FreeStatement();

  SQLHDBC FDbc = SQL_NULL_HDBC;
  SQLHSTMT FStmt = SQL_NULL_HSTMT;
  bool FOpened = false;
  bool FEof = true;
  int FServerKind = 0;
  bool FHasLongColumns = false;
  bool FLooseSizes = false;
  int64_t FFetchCount = 0;
  std::vector<TFieldRec> FRecs;
  std::vector<std::vector<uint8_t>> FBuffers;
  std::vector<SQLLEN> FLengths;
};
