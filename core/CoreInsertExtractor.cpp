#include "CoreInsertExtractor.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <vector>

#include "BaseInsertFormatter.h"
#include "DataSet.h"
#include "LogFunx.h"
#include "Stream.h"
#include "StringList.h"
#include "TextBuffer.h"

namespace {

constexpr size_t RowBuilderCapacity = 0xFFFF0;

[[noreturn]] void RefuseFilter(const std::string& filter, const std::string& tableName, const std::string& why) {
  throw ERowFilterError("The row filter of table " + tableName + " was refused: " + why +
                        ". A row filter must be a condition only. Filter: " + filter);
}

// Length of a PostgreSQL dollar-quote tag ("$$" or "$name$") at i, 0 when none opens there.
size_t DollarTagLength(const std::string& s, size_t i) {
  size_t j = i + 1;
  if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) return 0;  // $1 is a parameter
  while (j < s.size() &&
         (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || static_cast<unsigned char>(s[j]) >= 0x80))
    ++j;
  return j < s.size() && s[j] == '$' ? j - i + 1 : 0;
}

}  // namespace

void CheckRowFilter(const std::string& filter, const std::string& tableName, TServerKind serverKind) {
  const bool mySql = serverKind == ServerKind::MySQL;
  const bool postgres = serverKind == ServerKind::PostgreSQL;
  int depth = 0;
  const size_t n = filter.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = filter[i];
    const char next = i + 1 < n ? filter[i + 1] : '\0';
    switch (c) {
      case '\'':
      case '"':
      case '`': {
        size_t j = i + 1;
        for (;; ++j) {
          if (j >= n) RefuseFilter(filter, tableName, std::string("a quote ") + c + " is not closed");
          if (mySql && filter[j] == '\\' && c != '`') {
            ++j;
            continue;
          }
          if (filter[j] == c) {
            if (j + 1 < n && filter[j + 1] == c) {
              ++j;
              continue;
            }
            break;
          }
        }
        i = j;
        break;
      }
      case '[': {
        size_t j = i + 1;
        for (;; ++j) {
          if (j >= n) RefuseFilter(filter, tableName, "a bracket [ is not closed");
          if (filter[j] == ']') {
            if (j + 1 < n && filter[j + 1] == ']') {
              ++j;
              continue;
            }
            break;
          }
        }
        i = j;
        break;
      }
      case ']':
        RefuseFilter(filter, tableName, "a bracket ] has no opening bracket");
      case '(':
        ++depth;
        break;
      case ')':
        if (--depth < 0) RefuseFilter(filter, tableName, "a parenthesis ) has no opening parenthesis");
        break;
      case ';':
        RefuseFilter(filter, tableName, "it holds a \";\" outside quotes");
      case '-':
        if (next == '-') RefuseFilter(filter, tableName, "it holds a comment (\"--\")");
        break;
      case '/':
        if (next == '*') RefuseFilter(filter, tableName, "it holds a comment (\"/*\")");
        break;
      case '#':
        if (mySql) RefuseFilter(filter, tableName, "it holds a comment (\"#\")");
        break;
      case '$':
        if (postgres) {
          if (size_t tag = DollarTagLength(filter, i)) {
            size_t close = filter.find(filter.substr(i, tag), i + tag);
            if (close == std::string::npos) RefuseFilter(filter, tableName, "a dollar quote is not closed");
            i = close + tag - 1;
          }
        }
        break;
      case '\0':
        RefuseFilter(filter, tableName, "it holds a zero character");
      default:
        break;
    }
  }
  if (depth != 0) RefuseFilter(filter, tableName, "a parenthesis ( is not closed");
}

int SourceValueKind(TServerKind serverKind) {
  if (serverKind == ServerKind::Access) return 1;
  if (serverKind == ServerKind::Oracle) return 2;
  return 0;
}

void WriteWide(const std::string& text, TStream& stream) {
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

TCoreDatabase& TCoreInsertExtractor::RequireDatabase() const {
  if (!Database) throw Exception("Database to is not specified!");
  return *Database;
}

std::string TCoreInsertExtractor::BuildSelectSQL(const std::string& tableName, const TStringList* fieldNames,
                                                 const std::string& whereFilter) const {
  TCoreDatabase& db = RequireDatabase();
  std::string columns;
  if (fieldNames && fieldNames->Count() > 0) {
    for (int i = 0; i < fieldNames->Count(); ++i) {
      if (i > 0) columns += ", ";
      columns += db.QuoteName((*fieldNames)[i]);
    }
  } else {
    columns = "*";
  }
  std::string sql = "SELECT " + columns + " FROM " + db.QuoteQualifiedName(tableName);
  if (!whereFilter.empty()) {
    CheckRowFilter(whereFilter, tableName, db.ServerKind);
    sql += " WHERE " + whereFilter;
  }
  return sql;
}

std::unique_ptr<TDataSet> TCoreInsertExtractor::OpenSourceQuery(const std::string& tableName,
                                                                const TStringList* fieldNames,
                                                                const std::string& whereFilter) {
  return OpenQuery(BuildSelectSQL(tableName, fieldNames, whereFilter));
}

std::unique_ptr<TDataSet> TCoreInsertExtractor::OpenQuery(const std::string& sql,
                                                          const std::function<void(TDataSet&)>& prepare) {
  TCoreDatabase& db = RequireDatabase();
  TCoreQueryOptions flags = 0;
  if (ForwardOnly) flags |= QueryOption::ForwardOnly;
  if (TrimTrailingSpaces) flags |= QueryOption::TrimTrailingSpaces;
  std::unique_ptr<TDataSet> dataSet = db.CreateQuery(sql, flags);
  if (prepare) prepare(*dataSet);
  if (db.UseTransaction && !db.InTransaction()) {
    StartedTransaction = true;
    db.StartTransaction();
  } else {
    StartedTransaction = false;
  }
  OpenLogged(*dataSet, sql);
  return dataSet;
}

void TCoreInsertExtractor::OpenLogged(TDataSet& dataSet, const std::string& sql) {
  try {
    dataSet.Open();
  } catch (const std::exception& e) {
    // The debug log is a side channel: its own failure must not hide the open error.
    try {
      TLog::WriteFmt("OpenQuery: Sql=%s, Error=%s", sql, std::string(e.what()));
    } catch (const std::exception&) {
      // The open error is the one to report.
    }
    dataSet.Close();
    throw;
  }
}

void TCoreInsertExtractor::CloseSourceQuery(std::unique_ptr<TDataSet> dataSet) {
  if (dataSet && dataSet->Active()) dataSet->Close();
  dataSet.reset();
  if (StartedTransaction) {
    StartedTransaction = false;
    if (Database && Database->InTransaction()) Database->Commit();
  }
}

void TCoreInsertExtractor::ReadPiece(int column, size_t, uint8_t*, size_t) {
  throw Exception("The source holds no value of column " + std::to_string(column + 1) + " to be read in pieces");
}

void TCoreInsertExtractor::ExtractInserts(const std::string& tableName, const TStringList* fieldNames, TStream& stream,
                                          TBaseInsertFormatter& formatter, const std::string& whereFilter) {
  RequireDatabase();
  std::unique_ptr<TDataSet> dataSet;
  FForRowLoop = true;
  try {
    dataSet = OpenSourceQuery(tableName, fieldNames, whereFilter);
  } catch (...) {
    FForRowLoop = false;
    throw;
  }
  Formatter = &formatter;
  // OnEnd and the query's release run on every path; the first error is the one raised.
  std::exception_ptr error;
  try {
    RowLoop(*dataSet, stream, formatter, tableName);
  } catch (...) {
    error = std::current_exception();
  }
  Formatter = nullptr;
  try {
    if (OnEnd) OnEnd(*this);
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  try {
    CloseSourceQuery(std::move(dataSet));
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  FForRowLoop = false;
  if (error) std::rethrow_exception(error);
}

namespace {

// A formatter message that names the field already ("Field x: ...") without that prefix.
std::string WithoutFieldPrefix(const std::string& message, const std::string& field) {
  const std::string prefix = "Field " + field + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

namespace {

constexpr size_t LargeValue = 65536;

// Under a statement limit a block ends before a row that would take its text past this many
// bytes (or past the limit, when that is lower), so that a block of large values holds only a
// few of them at once: one statement of 16 MB goes over the wire as fast as one of 64 MB.
constexpr int64_t LargeBlockBytes = 16 << 20;

// A binary value the source hands in pieces is read this many bytes at a time.
constexpr size_t PieceBytes = 256 << 10;

// Room in out for a value of about n bytes (its text escaped) before it is appended, so that
// a large value does not grow the buffer step by step, each step copying what came before.
// With a statement limit a block's buffer takes, in one step, room for several such rows up to
// the largest block (blockLimit), never more than four times what the value needs; a buffer of
// one row takes what the value needs. A value whose text is known to be n bytes (exact: its
// bytes in hexadecimal) takes no room for escapes.
void ReserveFor(std::string& out, size_t n, int64_t blockLimit, bool oneRow, bool exact) {
  const size_t need = out.size() + n + (exact ? 0 : n / 8) + 64;
  if (need <= out.capacity()) return;
  size_t target = oneRow ? need : std::max(need, out.capacity() * 2);
  if (!oneRow && blockLimit > 0) target = std::max(need, std::min(size_t(blockLimit) + 64, need * 4));
  out.reserve(target);
}

// The bytes a value takes in the statement, roughly; 0 when it is small or not text or bytes.
size_t LargeValueBytes(const TField& field) {
  if (const std::string* t = field.Value().TextPtr(); t && t->size() >= LargeValue) return t->size();
  if (const std::vector<uint8_t>* b = field.Value().BytesPtr(); b && b->size() >= LargeValue) return 2 * b->size();
  return 0;
}

bool HasLargeValue(TDataSet& dataSet, int fieldCount) {
  for (int i = 0; i < fieldCount; ++i)
    if (LargeValueBytes(dataSet.Fields(i)) > 0) return true;
  return false;
}

}  // namespace

void TCoreInsertExtractor::RowLoop(TDataSet& dataSet, TStream& stream, TBaseInsertFormatter& formatter,
                                   const std::string& tableName) {
  // The pieces around values and rows do not change during a table: fetch them once.
  const bool multiRow = formatter.SupportsMultiRowInsert();
  const std::string rowStart = formatter.GetRowStart();
  const std::string rowEnd = formatter.GetRowEnd();
  const std::string valueSeparator = formatter.GetValueSeparator();
  const std::string rowSeparator = formatter.GetRowSeparator();
  const std::string header = formatter.InsertHeader;
  const std::string terminator = formatter.StatementTerminator;
  // A piece of one character (the usual "(", ")" and ",") is appended as that character.
  auto appendPiece = [](std::string& to, const std::string& piece) {
    if (piece.size() == 1)
      to.push_back(piece[0]);
    else
      to.append(piece);
  };
  const int valueKind = SourceValueKind(Database->ServerKind);
  const int fieldCount = dataSet.FieldCount();
  std::string breakText;
  // Rows of multi-row statements are formatted in place at the end of a stream that allows
  // it, after the text that joins them to their block; a row that is not written is taken off
  // again. Otherwise a row is built in one buffer for the whole table (clearing keeps its
  // memory, so rows cost no allocation) and then written.
  TTextBuffer* direct = multiRow ? dynamic_cast<TTextBuffer*>(&stream) : nullptr;
  std::string row;
  row.reserve(RowBuilderCapacity);
  // The most bytes of a block that holds several rows (0: no limit).
  const int64_t blockLimit = MaxStatementBytes > 0 ? std::min<int64_t>(MaxStatementBytes, LargeBlockBytes) : 0;
  std::string small;      // a small value's text while its row is measured
  bool sawLarge = false;  // the table has large values: a row that holds one is measured first
  // Binary values of the current row that the source left to be read in pieces (PiecewiseValue),
  // by column: their size (0: none) and the text before their hexadecimal digits. Such a value
  // is written as it is read, so that it is never whole in memory besides its statement's text.
  std::vector<size_t> pieces(size_t(fieldCount), 0);
  std::vector<std::string> hexPrefix(static_cast<size_t>(fieldCount));
  bool anyPieces = false;
  std::vector<uint8_t> piece;
  int64_t readingRow = 0;  // the row whose values are read
  auto readPiece = [&](int column, size_t offset, uint8_t* into, size_t n) {
    try {
      ReadPiece(column, offset, into, n);
    } catch (const std::exception& e) {
      throw Exception("Table " + tableName + ", row " + std::to_string(readingRow) + ", column " +
                      dataSet.Fields(column).FieldName() +
                      ": the value could not be read from the source: " + e.what());
    }
  };
  // The current row's values left in pieces: each is noted where the formatter writes it in
  // hexadecimal, else read whole into its field.
  auto takePieces = [&] {
    if (anyPieces) std::fill(pieces.begin(), pieces.end(), size_t(0));
    anyPieces = false;
    for (int i = 0; i < fieldCount; ++i) {
      TField& field = dataSet.Fields(i);
      const std::vector<uint8_t>* bytes = field.Value().BytesPtr();
      size_t size = 0;
      if (!bytes || !bytes->empty() || !PiecewiseValue(i, size) || size == 0) continue;
      if (const std::optional<std::string> prefix = formatter.HexBytesPrefix(field)) {
        pieces[size_t(i)] = size;
        hexPrefix[size_t(i)] = *prefix;
        anyPieces = true;
      } else {
        std::vector<uint8_t> whole(size);
        readPiece(i, 0, whole.data(), size);
        field.MutableValue() = Variant::FromBytes(std::move(whole));
      }
    }
  };
  // Writes such a value: its text, then its bytes in hexadecimal, read a piece at a time.
  auto appendPieces = [&](std::string& out, int column) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const size_t size = pieces[size_t(column)];
    out.append(hexPrefix[size_t(column)]);
    const size_t at = out.size();
    out.resize(at + 2 * size);
    piece.resize(std::min(size, PieceBytes));
    for (size_t offset = 0; offset < size;) {
      const size_t n = std::min(piece.size(), size - offset);
      readPiece(column, offset, piece.data(), n);
      char* p = out.data() + at + 2 * offset;
      for (size_t k = 0; k < n; ++k) {
        *p++ = digits[piece[k] >> 4];
        *p++ = digits[piece[k] & 15];
      }
      offset += n;
    }
  };
  // The bytes a value takes in the statement, roughly; 0 when it is small.
  auto largeValueBytes = [&](int i) {
    return pieces[size_t(i)] ? hexPrefix[size_t(i)].size() + 2 * pieces[size_t(i)] : LargeValueBytes(dataSet.Fields(i));
  };
  const bool mayLeavePieces = LeavesPieces();

  if (OnStart) OnStart(*this);
  bool stop = false;
  int64_t rowNo = 0;
  int64_t blockStart = 0;  // rows read before the current block
  int64_t blockRows = 0;   // rows written into it
  int64_t blockBytes = 0;  // bytes of its statement so far
  auto endBlock = [&](int64_t lastRow, bool isLast) {
    if (blockRows > 0) {
      if (multiRow) WriteWide(terminator, stream);
      if (OnSaveBlock) OnSaveBlock(*this, blockStart + 1, lastRow, breakText, isLast);
    }
    blockStart = lastRow;
    blockRows = 0;
    blockBytes = 0;
  };
  // The current row's failure (a field's error or a value the formatter refuses, the first in
  // column order) and its widest value.
  std::string failure;
  std::string failedColumn;
  size_t widest = 0;
  int widestColumn = -1;
  // The size of the current row's text from its start to its end, with its failure and widest
  // value, found without writing the row: large values are measured by the formatter, small
  // ones formatted apart. False when a large value can be told only by formatting it.
  auto measureRow = [&](size_t& size) {
    size = rowStart.size() + rowEnd.size();
    for (int i = 0; i < fieldCount; ++i) {
      TField& field = dataSet.Fields(i);
      if (i > 0) size += valueSeparator.size();
      if (field.HasError()) {
        failure = field.Error();
        failedColumn = field.FieldName();
        return true;
      }
      size_t n = 0;
      try {
        if (pieces[size_t(i)]) {
          n = largeValueBytes(i);
        } else if (LargeValueBytes(field) > 0) {
          const std::optional<size_t> measured = formatter.ValueTextSize(field, valueKind);
          if (!measured) return false;
          n = *measured;
        } else {
          small.clear();
          formatter.AppendValue(small, field, valueKind);
          n = small.size();
        }
      } catch (const EAbort&) {
        throw;
      } catch (const std::exception& e) {
        failure = WithoutFieldPrefix(e.what(), field.FieldName());
        failedColumn = field.FieldName();
        return true;
      }
      size += n;
      if (n > widest) widest = n, widestColumn = i;
    }
    return true;
  };
  auto clearRowState = [&] {
    failure.clear();
    failedColumn.clear();
    widest = 0;
    widestColumn = -1;
  };
  bool atEnd = dataSet.Eof();
  while (!atEnd) {
    clearRowState();
    readingRow = rowNo + 1;
    if (mayLeavePieces) takePieces();
    // A row measured before it is written (in a table with large values, under a statement
    // limit) goes once, in place, into the block it belongs to; one that fails or alone
    // exceeds the limit is not written at all. Otherwise the row is formatted first: a row
    // whose large values alone would not fit in the block's statement any more goes into the
    // row buffer, so that the block's buffer never holds both.
    size_t measuredSize = 0;
    const bool measured = direct && sawLarge && MaxStatementBytes > 0 &&
                          (anyPieces || HasLargeValue(dataSet, fieldCount)) && measureRow(measuredSize);
    if (!measured) clearRowState();  // what a measuring given up on left
    size_t largeBytes = 0;
    if (!measured && direct && sawLarge && MaxStatementBytes > 0 && blockRows > 0)
      for (int i = 0; i < fieldCount; ++i) largeBytes += largeValueBytes(i);
    TTextBuffer* const inPlace =
        direct && !measured &&
                !(largeBytes > 0 &&
                  blockBytes + int64_t(rowSeparator.size() + largeBytes + terminator.size()) > blockLimit)
            ? direct
            : nullptr;
    std::string& out = measured ? direct->Text() : inPlace ? inPlace->Text() : row;
    size_t prefixAt = out.size();       // where the row's text begins, with what joins it to its block
    bool pending = inPlace != nullptr;  // the row's text is at the stream's end, not yet written
    auto dropRow = [&] {
      if (pending && out.size() > prefixAt) out.resize(prefixAt);
      pending = false;
      if (inPlace || measured) direct->TextChanged();
    };
    // Formats the row's values at the end of out; false with failure set when one is refused.
    auto formatValues = [&] {
      for (int i = 0; i < fieldCount; ++i) {
        TField& field = dataSet.Fields(i);
        if (i > 0) appendPiece(out, valueSeparator);
        if (field.HasError()) {
          failure = field.Error();
          failedColumn = field.FieldName();
          return false;
        }
        if (const size_t large = largeValueBytes(i)) {
          sawLarge = true;
          if (!measured) ReserveFor(out, large, blockLimit, !inPlace, pieces[size_t(i)] != 0);
        }
        const size_t before = out.size();
        // A value that cannot be read from the source ends the run, as a row that cannot be
        // fetched does.
        if (pieces[size_t(i)]) {
          appendPieces(out, i);
          if (out.size() - before > widest) widest = out.size() - before, widestColumn = i;
          continue;
        }
        try {
          formatter.AppendValue(out, field, valueKind);
        } catch (const EAbort&) {
          throw;
        } catch (const std::exception& e) {
          failure = WithoutFieldPrefix(e.what(), field.FieldName());
          failedColumn = field.FieldName();
          return false;
        }
        if (out.size() - before > widest) widest = out.size() - before, widestColumn = i;
      }
      return true;
    };
    try {
      size_t rowSize = measuredSize;
      size_t rowAt = out.size();
      if (!measured) {
        if (inPlace)
          out.append(blockRows == 0 ? header : rowSeparator);
        else
          row.clear();
        rowAt = out.size();
        appendPiece(out, rowStart);
        formatValues();
        appendPiece(out, rowEnd);
        rowSize = out.size() - rowAt;
      }

      ++rowNo;
      if (OnLoadRecord) {
        OnLoadRecord(*this, rowNo, stop);
        if (stop) {
          dropRow();
          return;
        }
      }
      bool startsBlock = false;  // a measured row that ends the block before it
      if (failure.empty() && MaxStatementBytes > 0) {
        const int64_t alone = int64_t(header.size() + rowSize + terminator.size());
        if (alone > MaxStatementBytes) {
          failure = "the row needs " + std::to_string(alone) + " bytes as an INSERT statement, more than " +
                    (LimitText.empty() ? std::string("the destination") : LimitText) +
                    " allows; its largest value takes " + std::to_string(widest) + " bytes";
          if (widestColumn >= 0) failedColumn = dataSet.Fields(widestColumn).FieldName();
        } else if (multiRow && blockRows > 0 &&
                   blockBytes + int64_t(rowSeparator.size() + rowSize + terminator.size()) > blockLimit) {
          // The block ends before this row, which starts the next one.
          if (measured) {
            startsBlock = true;
          } else {
            std::string moved;
            if (inPlace) {
              moved.assign(out, rowAt, std::string::npos);
              dropRow();
            }
            breakText.clear();
            endBlock(rowNo - 1, false);
            if (inPlace) {
              prefixAt = out.size();
              pending = true;
              out.append(header);
              rowAt = out.size();
              out.append(moved);
            }
          }
        }
      }
      if (failure.empty() && startsBlock) {
        breakText.clear();
        endBlock(rowNo - 1, false);
      }
      if (failure.empty() && measured) {
        // Written once, where it goes: the block's room is taken for the whole row first.
        const std::string& joint = blockRows == 0 ? header : rowSeparator;
        const size_t need = out.size() + joint.size() + rowSize + terminator.size();
        if (need > out.capacity()) {
          size_t target = need;
          if (size_t(blockLimit) + 64 >= need) target = std::min(size_t(blockLimit) + 64, need * 4);
          out.reserve(target);
        }
        prefixAt = out.size();
        pending = true;
        out.append(joint);
        rowAt = out.size();
        out.append(rowStart);
        formatValues();
        out.append(rowEnd);
        if (failure.empty() && out.size() - rowAt != rowSize)
          throw Exception("Table " + tableName + ", row " + std::to_string(rowNo) +
                          ": the row's text differs from its measured size");
      }
      if (!failure.empty()) {
        dropRow();
        std::string where = "Table " + tableName + ", row " + std::to_string(rowNo);
        if (!failedColumn.empty()) where += ", column " + failedColumn;
        const ERowError error(where + ": " + failure);
        if (!OnRowFailed) throw error;
        OnRowFailed(*this, rowNo, error);
      } else {
        if (blockRows == 0) {
          if (OnBlockStart) OnBlockStart(*this, blockStart);
          if (multiRow && !inPlace && !measured) WriteWide(header, stream);
          blockBytes = int64_t(header.size());
        } else if (multiRow) {
          if (!inPlace && !measured) WriteWide(rowSeparator, stream);
          blockBytes += int64_t(rowSeparator.size());
        }
        if (inPlace || measured) {
          pending = false;
          direct->TextChanged();
        } else {
          if (!multiRow) WriteWide(header, stream);
          stream.WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
          if (!multiRow) WriteWide(terminator, stream);
        }
        blockBytes += int64_t(rowSize);
        ++blockRows;
      }
    } catch (...) {
      dropRow();
      throw;
    }
    // A row far larger than the usual keeps no room for the rows after it.
    if (row.capacity() > 4 * RowBuilderCapacity) {
      row = std::string();
      row.reserve(RowBuilderCapacity);
    }
    breakText.clear();
    const bool blockBreak = formatter.IsBlockBreak(dataSet, breakText);
    dataSet.Next();
    atEnd = dataSet.Eof();
    if (blockBreak || atEnd || RecordsInBlock <= 0 || rowNo - blockStart >= RecordsInBlock) endBlock(rowNo, atEnd);
  }
}
