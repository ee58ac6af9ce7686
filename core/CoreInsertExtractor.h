#pragma once
// TCoreInsertExtractor reads the rows of one source table and writes them as blocks of
// INSERT statements into a stream: it opens a SELECT of the chosen columns with the
// table's row filter on the source database, asks the insert formatter for every value
// text, and hands each block to its owner through OnSaveBlock, where the owner executes
// the block and empties the stream; the other callbacks leave the stream alone, since a
// row is formatted at its end in place (when it is a TTextBuffer) before OnBlockStart. In a
// table with large values under a statement limit, a row that holds one is measured first
// (TBaseInsertFormatter::ValueTextSize) and then written once, into the block it goes to.
// The import engine makes one extractor per table, wires the callbacks to itself and runs
// ExtractInserts. Statement text in the stream is UTF-8. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CoreMeta.h"
#include "Exception.h"
#include "Persistent.h"

class TDataSet;
class TStream;
class TStringList;
class TBaseInsertFormatter;

// A row filter that would not stay a condition of its SELECT.
class ERowFilterError : public Exception {
 public:
  using Exception::Exception;
};

// A row that cannot be copied exactly (a value that does not read as its type, text that
// is not valid in its encoding, a row beyond the statement size); raised only when the
// extractor has no OnRowFailed handler.
class ERowError : public Exception {
 public:
  using Exception::Exception;
};

// Raises ERowFilterError naming the table when the filter would end the statement or add
// another one: a ";" outside quotes, a comment opener ("--", "/*", and "#" on MySQL
// sources), an unbalanced parenthesis, or an open quote or bracket. Quotes are '...',
// "...", `...` and [...]; backslash escapes count inside MySQL strings, dollar quotes
// inside PostgreSQL text. An empty filter passes.
void CheckRowFilter(const std::string& filter, const std::string& tableName, TServerKind serverKind);

// Value kind handed to the formatter with every value: 1 Access, 2 Oracle, 0 otherwise.
int SourceValueKind(TServerKind serverKind);

// Writes the text's bytes into the stream; nothing for an empty text.
void WriteWide(const std::string& text, TStream& stream);

class TCoreInsertExtractor : public TPersistent {
 public:
  // FromRec and ToRec are the 1-based numbers of the block's first and last row; text is
  // the formatter's block-break text; isLast is set for the table's last block.
  using TSaveBlockEvent = std::function<void(TCoreInsertExtractor& sender, int64_t fromRec, int64_t toRec,
                                             const std::string& text, bool isLast)>;
  // A row was formatted; setting stop ends the loop quietly (that row is not written).
  using TLoadRecordEvent = std::function<void(TCoreInsertExtractor& sender, int64_t recNo, bool& stop)>;
  using TNotifyEvent = std::function<void(TCoreInsertExtractor& sender)>;
  using TBlockStartEvent = std::function<void(TCoreInsertExtractor& sender, int64_t rowsSoFar)>;
  // A row was read but is not written: message names the table, the row and the column.
  using TRowFailedEvent = std::function<void(TCoreInsertExtractor& sender, int64_t recNo, const ERowError& error)>;

  TCoreInsertExtractor() = default;
  ~TCoreInsertExtractor() override = default;
  std::string ClassName() const override { return "TCoreInsertExtractor"; }

  TCoreDatabase* Database = nullptr;  // the source; required, not owned
  int32_t RecordsInBlock = 0;         // 0: every row is a block of its own
  TSaveBlockEvent OnSaveBlock;
  TLoadRecordEvent OnLoadRecord;
  TNotifyEvent OnStart;  // the query is open, before the first row
  bool ForwardOnly = false;
  bool TrimTrailingSpaces = false;
  TBaseInsertFormatter* Formatter = nullptr;  // set during ExtractInserts only
  TNotifyEvent OnEnd;                         // the row loop is over (also after an error)
  TBlockStartEvent OnBlockStart;
  bool StartedTransaction = false;  // the extractor opened the source transaction itself
  TRowFailedEvent OnRowFailed;      // unassigned: a failing row raises ERowError
  // The largest statement the destination takes (0: no limit); a block ends before a row
  // that would make it larger (or larger than 16 MB, so that a block of large values holds
  // few of them), and a row that alone exceeds the limit fails. LimitText names the
  // limit in that failure ("the server's max_allowed_packet of 1048576 bytes").
  int64_t MaxStatementBytes = 0;
  std::string LimitText;

  // The whole row loop of one table. fieldNames: the source columns (null or empty: all
  // columns); whereFilter: the row filter without WHERE (empty for none).
  void ExtractInserts(const std::string& tableName, const TStringList* fieldNames, TStream& stream,
                      TBaseInsertFormatter& formatter, const std::string& whereFilter);

  // "SELECT <columns> FROM <table>[ WHERE <filter>]" with the source's quoting; the filter
  // is checked by CheckRowFilter first.
  std::string BuildSelectSQL(const std::string& tableName, const TStringList* fieldNames,
                             const std::string& whereFilter) const;
  // Builds and opens the source query, starting the source transaction when the source
  // uses one and none is open.
  virtual std::unique_ptr<TDataSet> OpenSourceQuery(const std::string& tableName, const TStringList* fieldNames,
                                                    const std::string& whereFilter);
  // Closes and frees the query; commits the source transaction the extractor started.
  void CloseSourceQuery(std::unique_ptr<TDataSet> dataSet);

 protected:
  // Whether the query is opened for the row loop of ExtractInserts, which writes a binary
  // value the source leaves to be read in pieces (PiecewiseValue) as it reads it.
  bool ForRowLoop() const { return FForRowLoop; }
  // The size of the current row's binary value of column, where the source left it to be
  // read in pieces (its field holds empty bytes meanwhile); false for any other value.
  // Whether the open query may leave such values (asked once a table).
  virtual bool LeavesPieces() const { return false; }
  virtual bool PiecewiseValue(int column, size_t& size) {
    (void)column;
    (void)size;
    return false;
  }
  // Reads n bytes of such a value from offset on; raises when it cannot.
  virtual void ReadPiece(int column, size_t offset, uint8_t* into, size_t n);
  // Creates the query of the SQL text with the extractor's options and opens it, inside the
  // source transaction rule of OpenSourceQuery.
  std::unique_ptr<TDataSet> OpenQuery(const std::string& sql, const std::function<void(TDataSet&)>& prepare = {});
  // Opens the data set; a failure goes to the debug log with the SQL text and on.
  static void OpenLogged(TDataSet& dataSet, const std::string& sql);
  TCoreDatabase& RequireDatabase() const;

 private:
  bool FForRowLoop = false;
  void RowLoop(TDataSet& dataSet, TStream& stream, TBaseInsertFormatter& formatter, const std::string& tableName);
};
