#pragma once
// TODBCInsertExtractor: the row extractor the import engine uses for ODBC sources (ODBC data sources and file DSNs).
// It behaves as TCoreInsertExtractor; the source-specific work is done by the source
// database's CreateQuery. For SQLite, whose driver hands out text only up to its first
// NUL character, one counting query first finds whether a text column of the rows holds
// one (for a large table in ranges of its rowids, each on a connection of its own in a thread
// of its own, at the same time); then those columns are read as their bytes (cast to BLOB),
// so that no text is cut. With this program's SQL functions the rows come packed instead, one
// value each, which the driver hands on far faster than their columns; from the first row that
// holds a binary value, a text with a NUL or a large value they come column by column as after
// such a search, in one pass, where both statements describe the columns alike (else the
// search comes first and decides). Read column by column from the first row, a text or binary
// value of 64 KiB and more of a long column (TEXT, BLOB) comes past the driver, by another
// function of this program, where the driver steps through the rows: the driver would hold it
// twice (a binary value in hexadecimal) and read it again for every piece asked for.
// The REAL values of its floating-point columns are asked for as the shortest text that names
// the double (a SQL function of this program, OdbcApi.h) or, where the driver's SQLite lacks
// it, as SQLite's text with 18 significant digits, so that each arrives as the double stored. PostgreSQL's dates and
// times are asked for as the server's text, which its driver would change (a TIME loses its fraction of a second, a
// date BC becomes one AD, "infinity" a date of year 9999); money and bit strings as PostgresExactCast
// (ODBCPostgresTypes.h) says. A provider string on an ODBC data source is read as that data source
// (TOleDBInsertExtractor). A table of MySQL or MariaDB, whose driver holds a whole result, is read in pages in the
// order of its key where it has one that serves (MySqlSourcePages.h), all in one snapshot of the source: in a
// transaction of its own, or in the source's open transaction where that reads one snapshot (REPEATABLE READ,
// SERIALIZABLE); else in one statement. Same owner and thread rules as the base.
#include <cstdint>
#include <string>
#include <vector>

#include "CoreInsertExtractor.h"

class TODBCDatabase;

class TODBCInsertExtractor : public TCoreInsertExtractor {
 public:
  std::string ClassName() const override { return "TODBCInsertExtractor"; }
  std::unique_ptr<TDataSet> OpenSourceQuery(const std::string& tableName, const TStringList* fieldNames,
                                            const std::string& whereFilter) override;

  // Whether the last OpenSourceQuery read text columns as bytes (for tests).
  bool ReadTextAsBytes() const { return FTextAsBytes; }
  // From this span of rowids on, the count of rows with a NUL runs in several parts at once
  // (tests set it low); how many parts the last count ran in.
  int64_t SplitCountRows = 100000;
  int CountParts() const { return FCountParts; }
  // Whether a SQLite source may be read with this program's own SQL functions (OdbcApi.h),
  // where its SQLite has them (tests turn it off for SQLite's own); whether the last
  // OpenSourceQuery did.
  bool OwnSqliteFunctions = true;
  bool UsedOwnSqliteFunctions() const { return FOwnFunctions; }
  // Whether the rows of a SQLite source may come as one packed value each (OdbcApi.h), with
  // this program's functions, where no row holds a value that must be read on its own (tests
  // turn it off to compare); whether the last OpenSourceQuery read them so.
  bool PackSqliteRows = true;
  bool ReadPackedRows() const { return FPacked; }
  // Whether a large text or binary value of a long column (TEXT, BLOB) of a SQLite source read
  // column by column may come past the driver, by this program's function (OdbcApi.h), where
  // its SQLite has it and the source is read forward only (tests turn it off to compare);
  // whether the last OpenSourceQuery read a column so.
  bool TakeLargeSqliteValues = true;
  bool TakesLargeValues() const { return FTakesLargeValues; }
  // Whether such binary values of a table with rowids are read from the table itself, past
  // SQLite's own copy of them (OdbcApi.h, TakeValueAtFunction), and the texts of a table where a
  // row holds a large one (SQLite tells a text's size only by reading it); tests turn it off to
  // compare. Whether the last OpenSourceQuery did.
  bool TakeFromTable = true;
  bool TakesFromTable() const { return FTakesFromTable; }
  // Whether it read the texts of such columns so too, as it does where a row holds a large one.
  bool TakesTextsFromTable() const { return FTextsFromTable; }
  // Whether a MySQL or MariaDB table may be read in pages of its key (tests turn it off to
  // compare); whether the last OpenSourceQuery did.
  bool ReadMySqlInPages = true;
  bool ReadInPages() const { return FInPages; }

 protected:
  // A large binary value read from a SQLite table by its rowid stays there for the row loop,
  // which reads it in pieces as it writes it.
  bool LeavesPieces() const override { return FLeavesPieces; }
  bool PiecewiseValue(int column, size_t& size) override;
  void ReadPiece(int column, size_t offset, uint8_t* into, size_t n) override;

 private:
  // Whether a row of the table meets the condition; a large SQLite table is counted in
  // parts on connections of their own at the same time.
  bool AnyRowHolds(TODBCDatabase& odbc, const std::string& tableName, const std::string& condition);
  // Ranges of rowids that together hold every row of a large table; none for a small one,
  // a view or a table without rowids.
  std::vector<std::string> RowidRanges(TODBCDatabase& odbc, const std::string& table) const;
  // The query of a MySQL or MariaDB table in pages of its key; null where it cannot be read so.
  std::unique_ptr<TDataSet> OpenInPages(TODBCDatabase& odbc, const std::string& tableName,
                                        const TStringList* fieldNames, const std::string& whereFilter);

  bool FTextAsBytes = false;
  int FCountParts = 0;
  bool FOwnFunctions = false;
  bool FPacked = false;
  bool FTakesLargeValues = false;
  bool FInPages = false;
  bool FTakesFromTable = false;
  bool FTextsFromTable = false;
  bool FLeavesPieces = false;
};
