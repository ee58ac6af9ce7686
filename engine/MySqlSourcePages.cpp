#include "MySqlSourcePages.h"

#include <algorithm>
#include <memory>

#include "DataSet.h"
#include "Exception.h"
#include "ODBCMeta.h"
#include "TextUtils.h"

namespace {

// A text as a MySQL string literal in single quotes.
std::string Literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\'')
      out += "''";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out + "'";
}

// A name of a character set or collation as the server gives it: letters, digits and "_".
bool PlainName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string Text(TDataSet& q, int col) {
  return q.Fields(col).IsNull() ? std::string() : q.Fields(col).AsString();
}

// The kind of a key column's type; none for a type whose text or order does not serve: a
// float's text need not name its value, a TIMESTAMP's text repeats in the hour a clock is set
// back, ENUM and SET order by their numbers but compare with a text as texts, dates may be
// zero dates that strict modes refuse in a comparison.
std::optional<TPageKeyColumn::TKind> KeyKind(const std::string& dataType) {
  const std::string t = LowerCase(dataType);
  for (const char* n : {"tinyint", "smallint", "mediumint", "int", "integer", "bigint", "decimal", "numeric"})
    if (t == n) return TPageKeyColumn::TKind::Number;
  if (t == "char" || t == "varchar") return TPageKeyColumn::TKind::Text;
  if (t == "binary" || t == "varbinary") return TPageKeyColumn::TKind::Binary;
  return std::nullopt;
}

bool IsHex(const std::string& s) {
  return s.size() % 2 == 0 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::optional<TPageKey> FindPageKey(TODBCDatabase& source, const std::string& tableName) {
  const std::string name = Literal(tableName);
  try {
    std::unique_ptr<TDataSet> q = source.CreateQuery(
        "SELECT t.TABLE_TYPE, e.TRANSACTIONS FROM information_schema.TABLES t LEFT JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = " +
            name,
        0);
    q->Open();
    if (q->Eof() || q->FieldCount() < 2 || !SameText(Text(*q, 0), "BASE TABLE") || !SameText(Text(*q, 1), "YES"))
      return std::nullopt;
    q->Close();
    q = source.CreateQuery(
        "SELECT s.INDEX_NAME, s.COLUMN_NAME, s.SUB_PART, c.IS_NULLABLE, c.DATA_TYPE, c.CHARACTER_SET_NAME, "
        "c.COLLATION_NAME FROM information_schema.STATISTICS s JOIN information_schema.COLUMNS c ON c.TABLE_SCHEMA = "
        "s.TABLE_SCHEMA AND c.TABLE_NAME = s.TABLE_NAME AND c.COLUMN_NAME = s.COLUMN_NAME WHERE s.TABLE_SCHEMA = "
        "DATABASE() AND s.TABLE_NAME = " +
            name + " AND s.NON_UNIQUE = 0 ORDER BY s.INDEX_NAME <> 'PRIMARY', s.INDEX_NAME, s.SEQ_IN_INDEX",
        0);
    q->Open();
    std::optional<TPageKey> found;
    TPageKey current;
    bool usable = false;
    auto finish = [&] {
      if (!found && usable && !current.Columns.empty()) found = current;
    };
    for (; !q->Eof(); q->Next()) {
      const std::string index = Text(*q, 0);
      if (current.Columns.empty() || index != current.IndexName) {
        finish();
        current = TPageKey{index, {}};
        usable = true;
      }
      TPageKeyColumn column;
      column.Quoted = source.QuoteName(Text(*q, 1));
      const std::optional<TPageKeyColumn::TKind> kind = KeyKind(Text(*q, 4));
      // A prefix of a column would leave the order of whole values to a sort of every page.
      if (!q->Fields(2).IsNull() || !SameText(Text(*q, 3), "NO") || !kind) usable = false;
      if (kind) column.Kind = *kind;
      if (column.Kind == TPageKeyColumn::TKind::Text) {
        column.Charset = Text(*q, 5);
        column.Collation = Text(*q, 6);
        if (!PlainName(column.Charset) || !PlainName(column.Collation)) usable = false;
      }
      current.Columns.push_back(std::move(column));
    }
    finish();
    q->Close();
    return found;
  } catch (const std::exception&) {
    // A server without these tables, or without the right to read them: one statement.
    return std::nullopt;
  }
}

std::vector<std::string> PageKeyTexts(const TPageKey& key) {
  std::vector<std::string> texts;
  for (const TPageKeyColumn& c : key.Columns) texts.push_back("HEX(CAST(" + c.Quoted + " AS BINARY))");
  return texts;
}

std::string AfterKeyCondition(const TPageKey& key, const std::vector<std::string>& hexValues) {
  if (hexValues.size() != key.Columns.size()) throw Exception("The key of a page was not read whole");
  std::vector<std::string> values;
  for (size_t i = 0; i < key.Columns.size(); ++i) {
    const TPageKeyColumn& c = key.Columns[i];
    const std::string& hex = hexValues[i];
    if (!IsHex(hex)) throw Exception("The key value of " + c.Quoted + " was not read as hexadecimal digits");
    switch (c.Kind) {
      case TPageKeyColumn::TKind::Number: {
        std::string digits;
        for (size_t b = 0; b < hex.size(); b += 2) digits += char(std::stoi(hex.substr(b, 2), nullptr, 16));
        const bool number = !digits.empty() && digits.find_first_not_of("0123456789.-+eE") == std::string::npos &&
                            std::any_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        if (!number) throw Exception("The key value of " + c.Quoted + " is not a number: " + digits);
        values.push_back(digits);
        break;
      }
      case TPageKeyColumn::TKind::Text:
        // The bytes in the column's own character set, compared in its own collation.
        values.push_back("_" + c.Charset + " X'" + hex + "' COLLATE " + c.Collation);
        break;
      case TPageKeyColumn::TKind::Binary:
        values.push_back("X'" + hex + "'");
        break;
    }
  }
  // a > x OR (a = x AND b > y) OR ...: ranges of the key's index.
  std::string condition;
  for (size_t i = 0; i < key.Columns.size(); ++i) {
    std::string term;
    for (size_t j = 0; j < i; ++j) term += key.Columns[j].Quoted + " = " + values[j] + " AND ";
    term += key.Columns[i].Quoted + " > " + values[i];
    condition += (i ? " OR (" : "(") + term + ")";
  }
  return condition;
}

std::string PageKeyOrder(const TPageKey& key) {
  std::string order;
  for (const TPageKeyColumn& c : key.Columns) order += (order.empty() ? "" : ", ") + c.Quoted;
  return order;
}

bool SessionReadsOneSnapshot(TODBCDatabase& source) {
  // MariaDB and MySQL before 8.0 name it tx_isolation, MySQL from 8.0 transaction_isolation.
  for (const char* variable : {"@@session.tx_isolation", "@@session.transaction_isolation"}) {
    try {
      std::unique_ptr<TDataSet> q = source.CreateQuery(std::string("SELECT ") + variable, 0);
      q->Open();
      if (q->Eof() || q->FieldCount() < 1) continue;
      const std::string level = UpperCase(Text(*q, 0));
      q->Close();
      return level == "REPEATABLE-READ" || level == "SERIALIZABLE";
    } catch (const std::exception&) {
      // The other name.
    }
  }
  return false;
}
