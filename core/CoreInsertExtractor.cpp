#include "CoreInsertExtractor.h"

#include <cctype>
#include <exception>

#include "BaseInsertFormatter.h"
#include "DataSet.h"
#include "LogFunx.h"
#include "Stream.h"
#include "StringList.h"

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

void TCoreInsertExtractor::ExtractInserts(const std::string& tableName, const TStringList* fieldNames, TStream& stream,
                                          TBaseInsertFormatter& formatter, const std::string& whereFilter) {
  RequireDatabase();
  std::unique_ptr<TDataSet> dataSet = OpenSourceQuery(tableName, fieldNames, whereFilter);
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
  if (error) std::rethrow_exception(error);
}

namespace {

// A formatter message that names the field already ("Field x: ...") without that prefix.
std::string WithoutFieldPrefix(const std::string& message, const std::string& field) {
  const std::string prefix = "Field " + field + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

void TCoreInsertExtractor::RowLoop(TDataSet& dataSet, TStream& stream, TBaseInsertFormatter& formatter,
                                   const std::string& tableName) {
  // One row buffer for the whole table: clearing keeps its memory, so rows cost no allocation.
  std::string row;
  row.reserve(RowBuilderCapacity);
  // The pieces around values and rows do not change during a table: fetch them once.
  const bool multiRow = formatter.SupportsMultiRowInsert();
  const std::string rowStart = formatter.GetRowStart();
  const std::string rowEnd = formatter.GetRowEnd();
  const std::string valueSeparator = formatter.GetValueSeparator();
  const std::string rowSeparator = formatter.GetRowSeparator();
  const std::string header = formatter.InsertHeader;
  const std::string terminator = formatter.StatementTerminator;
  const int valueKind = SourceValueKind(Database->ServerKind);
  const int fieldCount = dataSet.FieldCount();
  std::string breakText;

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
  bool atEnd = dataSet.Eof();
  while (!atEnd) {
    row.clear();
    row.append(rowStart);
    std::string failure;
    std::string failedColumn;
    size_t widest = 0;
    int widestColumn = -1;
    for (int i = 0; i < fieldCount; ++i) {
      TField& field = dataSet.Fields(i);
      if (i > 0) row.append(valueSeparator);
      if (field.HasError()) {
        failure = field.Error();
        failedColumn = field.FieldName();
        break;
      }
      const size_t before = row.size();
      try {
        formatter.AppendValue(row, field, valueKind);
      } catch (const EAbort&) {
        throw;
      } catch (const std::exception& e) {
        failure = WithoutFieldPrefix(e.what(), field.FieldName());
        failedColumn = field.FieldName();
        break;
      }
      if (row.size() - before > widest) widest = row.size() - before, widestColumn = i;
    }
    row.append(rowEnd);

    ++rowNo;
    if (OnLoadRecord) {
      OnLoadRecord(*this, rowNo, stop);
      if (stop) return;
    }
    if (failure.empty() && MaxStatementBytes > 0) {
      const int64_t alone = int64_t(header.size() + row.size() + terminator.size());
      if (alone > MaxStatementBytes) {
        failure = "the row needs " + std::to_string(alone) + " bytes as an INSERT statement, more than " +
                  (LimitText.empty() ? std::string("the destination") : LimitText) +
                  " allows; its largest value takes " + std::to_string(widest) + " bytes";
        if (widestColumn >= 0) failedColumn = dataSet.Fields(widestColumn).FieldName();
      } else if (multiRow && blockRows > 0 &&
                 blockBytes + int64_t(rowSeparator.size() + row.size() + terminator.size()) > MaxStatementBytes) {
        breakText.clear();
        endBlock(rowNo - 1, false);
      }
    }
    if (!failure.empty()) {
      std::string where = "Table " + tableName + ", row " + std::to_string(rowNo);
      if (!failedColumn.empty()) where += ", column " + failedColumn;
      const ERowError error(where + ": " + failure);
      if (!OnRowFailed) throw error;
      OnRowFailed(*this, rowNo, error);
    } else {
      if (blockRows == 0) {
        if (OnBlockStart) OnBlockStart(*this, blockStart);
        if (multiRow) WriteWide(header, stream);
        blockBytes = int64_t(header.size());
      } else if (multiRow) {
        WriteWide(rowSeparator, stream);
        blockBytes += int64_t(rowSeparator.size());
      }
      if (!multiRow) WriteWide(header, stream);
      stream.WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
      if (!multiRow) WriteWide(terminator, stream);
      blockBytes += int64_t(row.size());
      ++blockRows;
    }
    breakText.clear();
    const bool blockBreak = formatter.IsBlockBreak(dataSet, breakText);
    dataSet.Next();
    atEnd = dataSet.Eof();
    if (blockBreak || atEnd || RecordsInBlock <= 0 || rowNo - blockStart >= RecordsInBlock) endBlock(rowNo, atEnd);
  }
}
