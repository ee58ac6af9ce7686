#pragma once
// TOdbcQuickQuery: a read-only dataset that runs one statement on an ODBC connection
// and hands its rows out one at a time, built for large tables: one buffer per column
// reused for every row, columns bound when the result has no long columns, long values
// read in pieces, no scrolling back on a forward-only cursor. Integers come out at 64 bits,
// exact numbers (NUMERIC, DECIMAL, unsigned BIGINT) as decimal text, text as UTF-8 read
// through the wide ODBC calls (from MySQL and MariaDB as the bytes of the connection's result
// character set, converted to UTF-8 where it is another: their driver's wide text ends at a NUL
// character), dates and times as their ISO text with every digit of their fraction of a second ("2021-01-02
// 05:06:07.123456", "-838:59:59"). A value longer than the size the driver described is read whole.
//
// Where the driver can read a value again from any row of a block (SQLSetPos and SQLGetData
// on a block of rows), a forward-only result without long columns is fetched in blocks of
// rows (column-wise bound arrays); otherwise, and for long columns, one row at a time.
//
// SQLite keeps any value in any column and its driver converts silently (a text in an
// INTEGER column reads as NULL, 5000000000 as a 32-bit integer is cut). From SQLite every
// value is therefore read as the driver's text or bytes and checked against the column's
// declared type: text stays the stored bytes (its encoding is checked where it is
// written), numbers, dates and times must read as such. A value that does not is not
// replaced: its field is marked with an error (TField::Error) for the copy to refuse. Where
// the statement packs each row into one text (PackedColumns), the values are taken from it
// and read as the columns' texts would be.
// The creator gives it a connection handle it keeps owning; the dataset owns its
// statement handle. One thread at a time.
#include <sql.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DataSet.h"
#include "OdbcApi.h"

// The kinds of a server's date and time text (ServerDateTextAsMySQL).
enum class TServerDateKind : uint8_t { Date, Time, Timestamp };

// A date, time or date-time as PostgreSQL's session (in UTC) writes it, as the text that MySQL
// reads it from: the one rule of the rows' values of such a column (read as the server's text)
// and of a constant default of it. An offset of a time stamp with time zone is dropped, the
// fraction's trailing zeros go; nullopt for what no MySQL date or time holds ("infinity", a
// date BC, a year past 9999) or for text of another form.
std::optional<std::string> ServerDateTextAsMySQL(std::string_view text, TServerDateKind kind);

enum class TOdbcCursorType { dbctForwardOnly = 0, dbctKeysetDriven = 1, dbctDinamic = 2, dbctStatic = 3 };

// How the bytes of a column are turned into its field's value.
enum class TValueRead : uint8_t {
  Text,  // 8-bit text (SQL_C_CHAR or the bytes of SQL_C_BINARY)
  // SQL_C_CHAR in the result character set of a MySQL or MariaDB connection that is not
  // UTF-8, to UTF-8
  CharsetText,
  WideText,   // SQL_C_WCHAR, to UTF-8
  Bytes,      // SQL_C_BINARY
  Int64,      // SQL_C_SBIGINT
  Double,     // SQL_C_DOUBLE
  Bit,        // SQL_C_SLONG: 0 and 48 ("0") are false
  Date,       // SQL_C_TYPE_DATE, to ISO text
  Time,       // SQL_C_TYPE_TIME, to ISO text
  Timestamp,  // SQL_C_TYPE_TIMESTAMP, to ISO text with the fraction
  Guid,       // SQL_C_WCHAR text, in braces
  // Text of SQL_C_CHAR that must read as the column's type (exact numbers; every SQLite
  // column; PostgreSQL's and MySQL's dates and times):
  IntegerText,
  DecimalText,
  FloatText,
  DateText,
  TimeText,
  TimestampText,
  BitText
};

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
  TValueRead Read = TValueRead::Text;
  bool TrimBlanks = false;  // a text column whose trailing blanks TrimTrailingSpaces removes
  std::string TypeName;     // the server's type name; read for PostgreSQL only
};

class TResultCharset;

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
  // SQLite only: result columns (0-based) that hold text although the statement casts them
  // to BLOB (so that the driver keeps NUL characters); read as 8-bit text.
  std::vector<int> RawTextColumns;
  // Result columns (0-based) that the statement gives as text of another type, and how that
  // text is read: a floating-point number (SQLite's REAL values as text of 18 significant
  // digits; its driver's own text has 15), a date, a time or a date-time (PostgreSQL's values
  // as the server's text, since its driver changes what it cannot map: "infinity" into
  // 9999-12-31, a date BC into one AD).
  std::vector<std::pair<int, TValueRead>> TextReadAs;
  // SQLite only: the statement's one column is the row of these columns, packed by this
  // program's SQL function (OdbcApi.h), whose values are read as the columns describe.
  std::vector<TFieldRec> PackedColumns;
  // With PackedColumns: the statement that gives the same rows in the same order column by
  // column, each read as PackedColumns describes it. From the first row the packing function
  // marks as not packed (OdbcApi.h) the rows are read on from this statement, past the rows
  // read before; without it such a row raises an error.
  std::string PackedRestSql;
  // SQLite only: result columns (0-based) that the statement gives through this program's
  // function that hands large texts and binary values over past the driver
  // (odbc::TakeValueFunction), each with its description from the statement that reads the
  // column plainly. Their rows are fetched one at a time.
  std::vector<std::pair<int, TFieldRec>> TakenColumns;
  // Most rows fetched at once where the result allows it (0: chosen from the row's size; 1:
  // one row at a time). Set before Open.
  int RowArraySize = 0;
  // Where set, the rows come in pages, each a statement of its own, so that a driver that holds
  // a whole result holds one page at a time: PageSql gives the statement of the page after the
  // key values given (null: the first page) of at most `rows` rows; each of its rows ends in
  // PageKeyColumns more columns, the row's key values, which are no fields and are read only
  // from a page's last row. A page of fewer rows is the last. Its rows are fetched one at a
  // time; as many go into a page as PageBytes holds by the largest row of the page before.
  std::function<std::string(const std::vector<std::string>* afterKey, int64_t rows)> PageSql;
  int PageKeyColumns = 0;
  int64_t PageBytes = 8 << 20;
  // With PageSql: the pages are read in a transaction of their own that sees one snapshot of
  // the source (REPEATABLE READ, START TRANSACTION WITH CONSISTENT SNAPSHOT), committed at Close.
  bool PageSnapshot = false;
  // The most rows of a page (tests set it low).
  static inline int64_t MaxPageRows = 10000;
  // Pages the open result has read so far.
  int64_t PagesRead() const { return FPages; }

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
  // 0 other, 1 PostgreSQL, 2 DB2, 3 Oracle, 4 Informix, 5 SQL Server, 6 MySQL or MariaDB (the
  // dataset's own numbering).
  int DatasetServerKind() const { return FServerKind; }
  int64_t FetchCount() const { return FFetchCount; }
  // Rows each fetch of the open result asks the driver for.
  SQLULEN RowsPerFetch() const { return FArraySize; }

  bool IsSqlite() const { return FSqlite; }
  // Whether the rows of a packed result are now read from PackedRestSql.
  bool ReadsRestByColumns() const { return FReadsRest; }

  // Maps a described column to its field type, C type and buffer (exposed for tests).
  static TFieldRec MapColumn(int serverKind, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits,
                             bool isUnsigned);
  // The same for a column of the SQLite driver, which is read as text and checked.
  static TFieldRec MapSqliteColumn(SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits, bool isUnsigned,
                                   bool rawText);

 private:
  void DescribeColumns();
  // MySQL and MariaDB: how text of the connection's result character set is read (FNarrowUtf8,
  // FCharset or FCharsetRefusal). Asked at every open: a SET NAMES may change it between two.
  void ReadResultCharset();
  static void ReadTextAs(TFieldRec& r, TValueRead read);
  void BindColumns();
  // How many rows a fetch asks for: 1 unless the result and the driver allow blocks.
  SQLULEN ChooseArraySize() const;
  bool Fetch(SQLSMALLINT orientation);
  bool FetchInBlock();
  bool FetchHandedBlock();
  void StartBlock(std::vector<SQLLEN>& lengths);
  bool TakeBlockStatus(SQLRETURN rc);
  bool MismatchedHandedRows();
  void SetRowArray();
  // Makes the current row of a block the one SQLGetData reads.
  void PositionRow();
  void ReadRow();
  // The fields from the packed row of the fetched row.
  void ReadPackedRow();
  // Runs PackedRestSql in place of the packed statement, past the packed rows read, and binds
  // its columns; the next fetch gives the first row the packing function did not pack.
  void ReadRestByColumns();
  void AddFieldFor(const TFieldRec& r);
  // Empties the fields that hold a large value, before the driver fetches the next row.
  void ReleaseLargeValues();
  void ReadValue(int col);
  // A NULL the driver read for a column of TakenColumns: the value the function kept for it
  // goes into the field; false when it kept none (the value is NULL).
  bool ReadTakenValue(int col);
  // Reads a value in pieces into FLong[col], after what it holds when append, with room for
  // the expected bytes (0: not known); false when it is NULL.
  bool ReadLong(int col, bool append, SQLLEN expected);
  // The field's value from the bytes ReadLong read.
  void ConvertLong(int col);
  void Convert(int col, const uint8_t* data, size_t len);
  [[noreturn]] void RaiseStmt(SQLRETURN rc, const std::string& fallback);
  void FreeStatement();
  // Paged results: counts the row fetched in its page (reading the key of a page's last row);
  // runs the next page's statement where the page before was full, false at the end.
  void CountPageRow();
  bool NextPage();
  // Runs a statement without a result on the connection.
  void ExecuteDirect(const std::string& text);
  // Commits the transaction of PageSnapshot when it is open.
  void EndSnapshot();
  // Allocates FStmt with the cursor type and executes `text` on it.
  void ExecuteStatement(const std::string& text);

  SQLHDBC FDbc = SQL_NULL_HDBC;
  SQLHSTMT FStmt = SQL_NULL_HSTMT;
  bool FOpened = false;
  bool FEof = true;
  int FServerKind = 0;
  bool FHasLongColumns = false;
  bool FSqlite = false;
  // MySQL or MariaDB over a UTF-8 connection: text is read as its UTF-8 bytes (the MariaDB
  // driver's wide text ends at a NUL character).
  bool FNarrowUtf8 = false;
  // MySQL or MariaDB over a connection of another result character set: text is read as its
  // bytes and converted from it.
  std::unique_ptr<TResultCharset> FCharset;
  // Why the text of the connection's result character set cannot be read (a result with a
  // text column fails to open with it).
  std::string FCharsetRefusal;
  bool FBindLong = false;      // long columns are bound too, a longer value read again whole
  bool FBound = false;         // the columns are bound (else every value comes from SQLGetData)
  bool FGetDataBound = false;  // the driver lets SQLGetData read bound columns, in any order
  bool FGetDataBlock = false;  // ... and any row of a block of rows
  SQLULEN FArraySize = 1;      // rows per fetch; buffers and lengths hold that many per column
  SQLULEN FRowsFetched = 0;    // rows the last fetch gave
  SQLULEN FRow = 0;            // the current row within them
  SQLULEN FPositioned = 0;     // the row SQLSetPos last made current, plus 1 (0: none)
  std::vector<SQLUSMALLINT> FRowStatus;
  // The error of a fetch of a block, raised when the rows before it have been read.
  std::unique_ptr<EODBCError> FPendingError;
  bool FFailAfterBlock = false;  // the fetch of the block failed after its last row
  int64_t FFetchCount = 0;
  std::vector<TFieldRec> FRecs;
  std::vector<std::vector<uint8_t>> FBuffers;
  std::vector<SQLLEN> FLengths;
  std::vector<std::string> FLong;  // whole long values of the current row, until they go into the field
  std::vector<uint8_t> FPiece;     // one piece of a long value
  std::string FText;               // a converted text
  bool FPacked = false;            // the result is PackedColumns' packed row
  bool FReadsRest = false;         // the rows now come from PackedRestSql
  int64_t FPackedRows = 0;         // packed rows read
  std::vector<uint8_t> FPackBuffer;
  SQLLEN FPackLength = 0;
  std::string FPackLong;  // a packed row longer than its buffer
  // The packed rows come past the driver (odbc::HandPackedRows), on a forward-only cursor.
  bool FHandRows = false;
  uint64_t FHandSteps = 0;           // rows the statement stepped to
  odbc::THandedRows FHanded;         // those of the last driver call
  std::vector<SQLLEN> FPackLengths;  // of a block of rows handed on
  std::string FHandFirst;            // the row it stepped to as it ran
  bool FHandFirstHeld = false;
  const char* FHandedText = nullptr;  // the current row's packed text, when handed on
  size_t FHandedSize = 0;
  std::vector<uint8_t> FPackBytes;    // a binary value of a packed row
  bool FPaged = false;                // the result is read in pages (PageSql)
  bool FInSnapshot = false;           // the transaction of PageSnapshot is open
  int64_t FPages = 0;                 // pages run
  int64_t FPageLimit = 0;             // rows the current page asked for
  int64_t FPageRows = 0;              // rows fetched from it
  size_t FPageLargestRow = 0;         // bytes of its largest row, roughly
  std::vector<std::string> FPageKey;  // the key of its last row, hexadecimal
};
