#include "MySQLDBConvertor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "CoreMeta.h"
#include "MySQLCommon.h"
#include "MySQLExtractByVer.h"
#include "MySQLTables.h"
#include "ODBCMeta.h"
#include "SourceTableFacts.h"
#include "SourceTextLengths.h"
#include "StringList.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

namespace {

using F = TMyFieldFlag;
using T = TMyFieldType;
using S = TSQLFieldType;

template <class C>
const C& SourceAs(const TPersistent& source, const TPersistent& target) {
  auto* s = dynamic_cast<const C*>(&source);
  if (!s) throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
  return *s;
}

bool IsTextType(T t) {
  return t == T::myftTinyText || t == T::myftText || t == T::myftMediumText || t == T::myftLongText;
}

TMyForeignKeyRule RuleOf(TForeignKeyAction a) {
  switch (a) {
    case TForeignKeyAction::fkaRestrict:
      return TMyForeignKeyRule::myfkrRestrict;
    case TForeignKeyAction::fkaNoAction:
      return TMyForeignKeyRule::myfkrNoAction;
    case TForeignKeyAction::fkaCascade:
      return TMyForeignKeyRule::myfkrCascade;
    case TForeignKeyAction::fkaSetNull:
      return TMyForeignKeyRule::myfkrSetNull;
    case TForeignKeyAction::fkaSetDefault:
      return TMyForeignKeyRule::myfkrSetDefault;
  }
  return TMyForeignKeyRule::myfkrRestrict;
}

TMyIndex* PrimaryIndex(TMyTable& table) {
  for (int i = 0; i < table.MyIndices().Count(); ++i)
    if (table.MyIndices().GetItem(i)->IsPrimary()) return table.MyIndices().GetItem(i);
  return nullptr;
}

int32_t FreshId() {
  return static_cast<int32_t>(NewCoreItemId());
}

// ---- row sizes ----
// The server refuses a table whose row, BLOB and TEXT columns not counted, exceeds 65535
// bytes (every engine), and InnoDB with its 16 KB pages one whose row may not fit in half
// a page (8126 bytes) with the DYNAMIC row format: there a column longer than 255 bytes,
// TEXT and BLOB included, may move off the page and keeps a 20-byte pointer and a length
// byte in the row.
constexpr int64_t kMaxServerRow = 65535;
constexpr int64_t kMaxInnoDBRow = 8126;
constexpr int64_t kInnoDBRowOverhead = 5 + 6 + 6 + 7;  // header, row id, transaction id, roll pointer
constexpr int64_t kInnoDBOffPageColumn = 21;
// The digits of MySQL's DECIMAL, and of them after the point.
constexpr int64_t kMaxDecimalDigits = 65;
constexpr int64_t kMaxDecimalScale = 30;
// The length of a key column whose source gives none until its keys are fitted (FitKeys),
// which make it as long as they hold.
constexpr int32_t kUnknownLengthKeySize = 255;

// The most bytes one character of a character set takes; 4 (utf8mb4) for one not known.
int MaxCharBytes(const std::string& charset) {
  static const char* const single[] = {"dec8",     "cp850",  "hp8",     "koi8r",   "latin1",   "latin2", "swe7",
                                       "ascii",    "hebrew", "tis620",  "koi8u",   "greek",    "cp1250", "latin5",
                                       "armscii8", "cp866",  "keybcs2", "macce",   "macroman", "cp852",  "latin7",
                                       "cp1251",   "cp1256", "cp1257",  "geostd8", "binary"};
  for (const char* c : single)
    if (SameText(charset, c)) return 1;
  static const std::pair<const char*, int> multi[] = {{"ucs2", 2},    {"big5", 2},  {"gbk", 2},    {"sjis", 2},
                                                      {"cp932", 2},   {"euckr", 2}, {"gb2312", 2}, {"ujis", 3},
                                                      {"eucjpms", 3}, {"utf8", 3},  {"utf8mb3", 3}};
  for (const auto& [name, bytes] : multi)
    if (SameText(charset, name)) return bytes;
  return 4;
}

std::string CharsetOfCollation(const std::string& collation) {
  return collation.substr(0, collation.find('_'));
}

bool IsVariableText(T t) {
  return t == T::myftVarChar || t == T::myftVarBinary;
}

bool IsFixedText(T t) {
  return t == T::myftChar || t == T::myftBinary;
}

// Bytes of a DECIMAL of that many digits: four per nine digits, fewer for the rest.
int64_t DecimalBytes(int64_t precision, int64_t scale) {
  static const int rest[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  auto part = [](int64_t digits) { return digits / 9 * 4 + rest[digits % 9]; };
  if (precision <= 0) precision = 10;
  scale = std::clamp<int64_t>(scale, 0, precision);
  return part(precision - scale) + part(scale);
}

class TRowSize {
 public:
  TRowSize(const TMyTable& table, const std::string& defaultCharset) : FTable(table), FDefaultCharset(defaultCharset) {}

  // The most bytes the column's value takes in the row (its length bytes not counted).
  int64_t MaxBytes(const TMyField& f) const {
    const int64_t size = std::max<int64_t>(f.Size(), 0);
    switch (f.FieldType()) {
      case T::myftChar:
      case T::myftVarChar:
        return size * CharBytes(f);
      case T::myftBinary:
      case T::myftVarBinary:
        return size;
      default:
        return 0;
    }
  }
  int64_t ServerBytes() const { return RowBytes(false); }
  int64_t InnoDBBytes() const { return RowBytes(true); }
  static bool IsBlobOrTextType(T t) {
    return IsTextType(t) || t == T::myftTinyBlob || t == T::myftBlob || t == T::myftMediumBlob ||
           t == T::myftLongBlob || t == T::myftGeometry;
  }

 private:
  // The largest row: for the server every column but BLOB and TEXT in full with its length
  // bytes; for InnoDB long columns with their off-page pointer only.
  int64_t RowBytes(bool innoDB) const {
    int64_t total = innoDB ? kInnoDBRowOverhead : 1, nullable = 0;
    for (int i = 0; i < FTable.MyFields().Count(); ++i) {
      const TMyField& f = *FTable.MyFields().GetItem(i);
      if (!f.Flags().Has(F::myffNotNull)) ++nullable;
      const T t = f.FieldType();
      const int64_t bytes = MaxBytes(f);
      if (innoDB && (IsVariableText(t) || (t == T::myftChar && CharBytes(f) > 1)))
        total += bytes > 255 ? kInnoDBOffPageColumn : bytes + 1;
      else if (innoDB && IsBlobOrTextType(t))
        total += kInnoDBOffPageColumn;
      else if (IsVariableText(t))
        total += bytes + (bytes > 255 ? 2 : 1);
      else if (IsFixedText(t))
        total += bytes;
      else
        total += FixedBytes(f);
    }
    return total + (nullable + 7) / 8;
  }

 public:
  int CharBytes(const TMyField& f) const {
    if (!f.Collation().empty()) return MaxCharBytes(CharsetOfCollation(f.Collation()));
    if (!FTable.Options().Collation().empty()) return MaxCharBytes(CharsetOfCollation(FTable.Options().Collation()));
    return MaxCharBytes(FDefaultCharset);
  }
  // Bytes of a column of a fixed size; BLOB and TEXT count with their length and pointer.
  static int64_t FixedBytes(const TMyField& f) {
    switch (f.FieldType()) {
      case T::myftTinyInt:
      case T::myftBoolean:
      case T::myftYear:
        return 1;
      case T::myftSmallInt:
      case T::myftEnum:
        return 2;
      case T::myftMediumInt:
      case T::myftDate:
        return 3;
      case T::myftInteger:
      case T::myftFloat:
        return 4;
      case T::myftBigInt:
      case T::myftDouble:
      case T::myftDateTime:
      case T::myftSet:
        return 8;
      case T::myftTimestamp:
        return 7;
      case T::myftTime:
        return 6;
      case T::myftDecimal:
        return DecimalBytes(f.Size(), f.Precision());
      case T::myftBit:
        return (std::max<int64_t>(f.Size(), 1) + 7) / 8;
      case T::myftTinyBlob:
      case T::myftTinyText:
        return 9;
      case T::myftBlob:
      case T::myftText:
        return 10;
      case T::myftMediumBlob:
      case T::myftMediumText:
        return 11;
      default:
        return 12;  // long BLOB and TEXT, geometry
    }
  }

 private:
  const TMyTable& FTable;
  const std::string& FDefaultCharset;
};

// ---- keys ----
// InnoDB keeps a key of at most 3072 bytes (16 KB pages), a column of it at most 767 bytes
// with the COMPACT and REDUNDANT row formats and on servers before MySQL 5.7 and MariaDB 10.2
// (whose default row format or prefix setting allowed no more; the larger limit came with
// 5.7.7 and 10.2.2, milestone releases before the first of their series, 5.7.9 and 10.2.6,
// so that a version of "5.7" or "10.2" is such a server); MyISAM and Aria keys hold 1000
// bytes.
TMyTable::TKeyLimit KeyLimitOf(const TMyTable& table, int32_t version) {
  if (table.TableType() == TMyTableType::myttMyISAM || table.TableType() == TMyTableType::myttISAM) return {1000, 1000};
  const TMyRowFormat format = table.Options().RowFormat();
  const bool small = format == TMyRowFormat::myrfCompact || format == TMyRowFormat::myrfRedundant ||
                     (version > 0 && (version < 50700 || (version >= 100000 && version < 100200)));
  return {3072, small ? 767 : 3072};
}

bool IsBlobType(T t) {
  return t == T::myftTinyBlob || t == T::myftBlob || t == T::myftMediumBlob || t == T::myftLongBlob;
}

// ---- collations ----
// A collation the target server has that compares as the given one does: the same one where
// the server has it; else its nearest: MySQL 8's and MariaDB 10.10's Unicode collations
// without accents and case the Unicode 5.2 one, the others of them binary (never equal where
// the source saw a difference), a NO PAD one its PAD SPACE kind; utf8mb3 is named utf8.
std::string TargetCollation(const std::string& collation, int32_t v) {
  std::string c = LowerCase(collation);
  if (StartsStr("utf8mb3_", c)) c = "utf8_" + c.substr(8);
  if (v == 0) return c;
  const std::string charset = CharsetOfCollation(c);
  const bool mariaDB = v >= 100000;
  auto nearest = [&] { return c.find("_ai_ci") != std::string::npos ? charset + "_unicode_520_ci" : charset + "_bin"; };
  if (c.find("_0900_") != std::string::npos && (mariaDB || v < 80000)) return nearest();
  if (c.find("_uca1400_") != std::string::npos && !(mariaDB && v >= 101000)) return nearest();
  if (const size_t p = c.find("nopad_"); p != std::string::npos && !(mariaDB && v >= 100202)) c.erase(p, 6);
  return c;
}

// The collation that compares text byte for byte, trailing blanks included, as PostgreSQL and
// SQLite do: NO PAD from MariaDB 10.2.2 and MySQL 8.0.17, else the binary one.
std::string ExactCollation(int32_t v) {
  if (v >= 100202) return "utf8mb4_nopad_bin";
  if (v >= 80017 && v < 100000) return "utf8mb4_0900_bin";
  return v == 0 || v >= 50503 ? "utf8mb4_bin" : "utf8_bin";
}

// The source compares text byte for byte unless a column says otherwise.
bool ComparesBytes(const TCoreDatabase* db) {
  if (!db) return false;
  if (db->ServerKind == ServerKind::PostgreSQL) return true;
  const auto* odbc = dynamic_cast<const TODBCDatabase*>(db);
  return odbc && odbc->IsSqlite();
}

// A default in the bit-value form of MySQL (b'101').
bool IsBitLiteral(const std::string& d) {
  if (d.size() < 3 || (d[0] != 'b' && d[0] != 'B') || d[1] != '\'' || d.back() != '\'') return false;
  for (size_t i = 2; i + 1 < d.size(); ++i)
    if (d[i] != '0' && d[i] != '1') return false;
  return d.size() <= 3 + 64;
}

// The digits of a second's fraction of a source time or date-time, 0 to 6 (MySQL's most):
// the source's decimal digits when it keeps them; else from the driver's column size, which
// ODBC gives as the width of the value's text (19 for a date-time without a fraction, 20 and
// the digits with one; 8 for a time, 9 and the digits); a size of 6 or less is the fraction
// itself (SQLite's driver says 3).
int32_t FractionDigits(const TCoreField& source) {
  if (source.Precision > 0) return int32_t(std::min<int64_t>(source.Precision, 6));
  const int64_t size = source.Size;
  if (size <= 6) return int32_t(std::max<int64_t>(size, 0));
  const int64_t width = source.FieldType == S::sqlftTime ? 9 : 20;
  return size > width ? int32_t(std::min<int64_t>(size - width, 6)) : 0;
}

// MySQL's longest name of a table, column, index or constraint, in characters.
constexpr size_t kMaxMyNameChars = 64;

size_t Utf8Chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first chars characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& s, size_t chars) {
  size_t i = 0, n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
    ++i;
  }
  return s.substr(0, i);
}

// A name of at most 64 characters for one that is longer: its beginning, then, when that is
// taken (compared without letter case, as the server may), "_" and a number; added to taken.
std::string ShortName(const std::string& name, std::vector<std::string>& taken) {
  auto used = [&](const std::string& n) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return SameText(t, n); });
  };
  std::string result = Utf8Prefix(name, kMaxMyNameChars);
  for (int counter = 1; used(result); ++counter) {
    const std::string suffix = "_" + std::to_string(counter);
    result = Utf8Prefix(name, kMaxMyNameChars - suffix.size()) + suffix;
  }
  taken.push_back(result);
  return result;
}

// The collation of the character set that holds every character on the target's server:
// utf8mb4 from MySQL 5.5.3 (and for a script of no known version), utf8 before.
std::string UnicodeCollation(const TMyDatabase& target) {
  const int32_t v = target.ServerVersion();
  return v == 0 || v >= 50503 ? "utf8mb4_general_ci" : "utf8_general_ci";
}

// The bytes of a PostgreSQL bytea constant's text: its hex form (\x00ff), or its escape form,
// where \\ is a backslash and \ooo an octal byte; none for a text of neither form.
std::optional<std::string> PostgresByteaBytes(const std::string& text) {
  if (StartsStr("\\x", text)) return HexToBytes(std::string_view(text).substr(2));
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' &&
               text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
      bytes += char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

// A PostgreSQL default that is a constant cast to a type ('2024-01-01'::date, '5'::numeric,
// (-1)::integer, ''::text): the constant's value, as the other conversions give it
// (unquoted); none for anything else.
std::optional<std::string> PostgresCastConstant(const TCoreField& field) {
  const TCoreDatabase* db = field.GetDatabase();
  if (!db || db->ServerKind != ServerKind::PostgreSQL) return std::nullopt;
  std::string text = Trim(field.DefaultValue);
  const size_t cast = text.rfind("::");
  if (cast == std::string::npos) return std::nullopt;
  const std::string type = text.substr(cast + 2);
  for (char c : type)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '(' || c == ')' || c == ',' ||
          c == '"' || c == '[' || c == ']'))
      return std::nullopt;
  text = Trim(text.substr(0, cast));
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = Trim(text.substr(1, text.size() - 2));
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    const std::string inner = text.substr(1, text.size() - 2);
    // One quoted constant: its inner quotes come doubled.
    for (size_t i = 0; i < inner.size(); ++i)
      if (inner[i] == '\'' && (i + 1 >= inner.size() || inner[++i] != '\'')) return std::nullopt;
    const std::string value = StringReplace(inner, "''", "'");
    return SameText(type, "bytea") ? PostgresByteaBytes(value) : value;
  }
  char* end = nullptr;
  if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.back()))) {
    std::strtod(text.c_str(), &end);
    if (end && *end == '\0') return text;
  }
  return std::nullopt;
}

// How a PostgreSQL column's constant default is read as a date or time: the kind of the
// source's values, where the column becomes a MySQL date or time; none otherwise.
std::optional<TServerDateKind> DateKindOf(const TCoreField& field, T target) {
  const TCoreDatabase* db = field.GetDatabase();
  if (!db || db->ServerKind != ServerKind::PostgreSQL) return std::nullopt;
  if (target != T::myftDate && target != T::myftDateTime && target != T::myftTimestamp && target != T::myftTime)
    return std::nullopt;
  switch (field.FieldType) {
    case S::sqlftDate:
      return TServerDateKind::Date;
    case S::sqlftTime:
      return TServerDateKind::Time;
    case S::sqlftDatetime:
    case S::sqlftTimestamp:
      return TServerDateKind::Timestamp;
    default:
      return std::nullopt;
  }
}

bool IsIndexed(const TMyTable& table, const std::string& column) {
  for (int i = 0; i < table.MyIndices().Count(); ++i) {
    const TMyIndexParts& parts = table.MyIndices().GetItem(i)->Parts();
    for (int k = 0; k < parts.Count(); ++k)
      if (SameText(parts[k]->FieldName(), column)) return true;
  }
  for (int i = 0; i < table.ForeignKeys().Count(); ++i)
    if (table.ForeignKeys().GetItem(i)->KeyColumns().IndexOf(column) >= 0) return true;
  return false;
}

// The target's tables by name, found as TMyTables::FindByName finds them (the first of the
// exact name, else, where case does not count, the last of the name in another case), for
// the lookups of every key: a search of the list for each key would make the conversion of
// many tables quadratic. Valid while no table is added, dropped or renamed.
class TTablesByName {
 public:
  explicit TTablesByName(const TMyTables& tables)
      : FTables(tables), FSchemas(tables.UsesSchemas()), FExact(tables.IsCaseSensitive()) {
    if (FSchemas) return;
    for (int i = 0; i < tables.Count(); ++i) {
      TMyTable* table = tables.GetItem(i);
      FByName.try_emplace(table->Name(), table);
      if (!FExact) FByFolded[Utf8Lower(table->Name())] = table;
    }
  }
  TMyTable* Find(const std::string& name) const {
    if (FSchemas) return FTables.FindByName(name);
    if (const auto it = FByName.find(name); it != FByName.end()) return it->second;
    if (FExact) return nullptr;
    const auto it = FByFolded.find(Utf8Lower(name));
    return it == FByFolded.end() ? nullptr : it->second;
  }

 private:
  const TMyTables& FTables;
  const bool FSchemas, FExact;
  std::unordered_map<std::string, TMyTable*> FByName, FByFolded;
};

// What the source's catalogue says of the table that the conversion does not keep, named on
// the new table: CHECK constraints (the script writes none: their expression is the source
// server's, which MySQL need not read alike, and MySQL before 8.0.16 does not enforce them; the
// rows copied satisfy them), generated columns, which become plain columns holding the values
// the source computed (the copy writes them, which a generated column refuses), a
// system-versioned table's history, and ENUM and SET columns that became text.
void NoteSourceFacts(const TSourceTableFacts& facts, TMyTable& table) {
  auto q = [](const std::string& name) { return QuoteMySingleIdentifier(name, 50000, true, false); };
  if (!facts.Checks.empty()) {
    std::vector<std::string> checks;
    for (const auto& c : facts.Checks)
      checks.push_back(q(c.Name) + " " +
                       (StartsText("CHECK", Trim(c.Clause)) ? Trim(c.Clause) : "CHECK (" + c.Clause + ")"));
    table.SourceChanges.push_back(
        "its CHECK constraints are left out (the rows copied satisfy them; their expressions are the source "
        "server's, and MySQL before 8.0.16 does not enforce one): " +
        JoinStrings(checks, ", "));
  }
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField& f = *table.MyFields().GetItem(i);
    const auto generated = facts.Generated.find(f.GetName());
    if (generated != facts.Generated.end()) {
      // The expression is no default of the column (PostgreSQL's driver gives it as one).
      if (!f.DefaultLeftOut.empty()) {
        f.DefaultLeftOut.clear();
        f.DefaultLeftOutReason.clear();
      }
      table.SourceChanges.push_back(q(f.GetName()) + " is a plain column holding the values the source computed (" +
                                    generated->second.Kind + " GENERATED AS (" + generated->second.Expression +
                                    ")): the copy writes its values, which a generated column refuses");
    }
    const auto listed = facts.EnumTypes.find(f.GetName());
    if (listed != facts.EnumTypes.end() && !MyFieldTypeIsEnumOrSet(f.FieldType()))
      table.SourceChanges.push_back(
          q(f.GetName()) + " " + listed->second + " is " +
          FormatMyFieldType(table.GetMyDatabase(), f.FieldType(), f.Size(), f.Precision(), f.Values()) +
          ": its values stay, and the list that limits them is left out");
  }
  if (facts.SystemVersioned)
    table.SourceChanges.push_back(
        "the source table is system-versioned: its current rows are copied, and its history of rows is left out");
  for (const std::string& unread : facts.Unread)
    table.SourceChanges.push_back("the source's catalogue did not tell " + unread +
                                  ": what of it the script leaves out is not named here");
}

// The column of a converted table that takes AUTO_INCREMENT: of the columns the source
// numbers (serial, identity and auto-increment columns, a sequence's nextval default) and holds
// no NULL in, one of integers, the primary key's first, else one that begins a UNIQUE key, else
// the first; none when there is no such column.
TMyField* AutoIncrementColumn(TMyTable& table) {
  const TMyIndex* primary = PrimaryIndex(table);
  auto rank = [&](const TMyField& f) {
    if (primary)
      for (int p = 0; p < primary->Parts().Count(); ++p)
        if (SameText(primary->Parts()[p]->FieldName(), f.GetName())) return 0;
    for (int x = 0; x < table.MyIndices().Count(); ++x) {
      const TMyIndex* index = table.MyIndices().GetItem(x);
      if (index->Unique() && index->Parts().Count() > 0 && SameText(index->Parts()[0]->FieldName(), f.GetName()))
        return 1;
    }
    return 2;
  };
  TMyField* best = nullptr;
  int bestRank = 3;
  for (int k = 0; k < table.MyFields().Count(); ++k) {
    TMyField* f = table.MyFields().GetItem(k);
    if (!f->Flags().Has(F::myffAutoIncrement) || !f->IsFlagAllowed(F::myffAutoIncrement) || !f->SourceNotNull) continue;
    if (const int r = rank(*f); r < bestRank) {
      best = f;
      bestRank = r;
    }
  }
  return best;
}

}  // namespace

void TMyDBConvertorOptions::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TMyDBConvertorOptions*>(&source)) {
    TableType = s->TableType;
    Charset = s->Charset;
  }
  TCoreDBConvertorOptions::Assign(source);
}

void TMyFieldMap::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TMyFieldMap*>(&source)) {
    Flags = s->Flags;
    MyFieldType = s->MyFieldType;
  }
  TCoreFieldMap::Assign(source);
}

std::unique_ptr<TCoreDBConvertorOptions> TMyDBConvertor::CreateOptions() {
  return std::make_unique<TMyDBConvertorOptions>();
}

std::unique_ptr<TCoreFieldMaps> TMyDBConvertor::CreateFieldMaps() {
  return std::make_unique<TCoreFieldMaps>([] { return std::make_unique<TMyFieldMap>(); });
}

void TMyDBConvertor::Initialize() {
  struct Rule {
    S source;
    T target;
    int32_t size, scale;
    TMyFieldFlags flags;
  };
  const TMyFieldFlags none, unicode{F::myffUnicode};
  const Rule rules[] = {
      {S::sqlftTinyint, T::myftTinyInt, -3, 0, none},
      {S::sqlftSmallint, T::myftSmallInt, -3, 0, none},
      {S::sqlftInteger, T::myftInteger, -3, 0, none},
      {S::sqlftBigint, T::myftBigInt, -3, 0, none},
      {S::sqlftReal, T::myftFloat, 0, 0, none},
      {S::sqlftFloat, T::myftFloat, 0, 0, none},
      {S::sqlftDouble, T::myftDouble, 0, 0, none},
      {S::sqlftNumeric, T::myftDecimal, -2, -2, none},
      {S::sqlftDecimal, T::myftDecimal, -2, -2, none},
      {S::sqlftBoolean, T::myftBoolean, 1, 0, none},
      {S::sqlftBit, T::myftTinyInt, 1, 0, none},
      {S::sqlftDate, T::myftDateTime, 0, 0, none},
      // Times and date-times keep their fraction of a second (the size becomes it), and a
      // source timestamp is a DATETIME: MySQL's TIMESTAMP holds only 1970 to 2038 and
      // refused every row outside.
      {S::sqlftTime, T::myftTime, -2, 0, none},
      {S::sqlftDatetime, T::myftDateTime, -2, 0, none},
      {S::sqlftTimestamp, T::myftDateTime, -2, 0, none},
      {S::sqlftChar, T::myftChar, -2, 0, none},
      {S::sqlftWChar, T::myftChar, -2, 0, unicode},
      {S::sqlftDb2Graphic, T::myftChar, -2, 0, none},
      {S::sqlftVarchar, T::myftVarChar, -2, 0, none},
      {S::sqlftWVarchar, T::myftVarChar, -2, 0, unicode},
      {S::sqlftDb2VarGraphic, T::myftVarChar, -2, 0, none},
      {S::sqlftBinary, T::myftBlob, 0, 0, none},
      {S::sqlftVarbinary, T::myftBlob, 0, 0, none},
      {S::sqlftLongvarchar, T::myftLongText, 0, 0, none},
      {S::sqlftWLongvarchar, T::myftLongText, 0, 0, none},
      {S::sqlftLongvarbinary, T::myftLongBlob, 0, 0, none},
      {S::sqlftDb2LongVarGraphic, T::myftLongText, 0, 0, none},
      {S::sqlftDBClob, T::myftLongText, 0, 0, unicode},
      {S::sqlftClob, T::myftLongText, 0, 0, none},
      {S::sqlftGUID, T::myftChar, 38, 0, none},
      // Currency keeps its four decimals exactly: a DOUBLE would round large amounts.
      {S::sqlftCurrency, T::myftDecimal, 19, 4, none},
      {S::sqlftIUnknown, T::myftBinary, 255, 0, none},
      {S::sqlftXml, T::myftLongBlob, 0, 0, none},
  };
  for (const Rule& r : rules) {
    auto* m = static_cast<TMyFieldMap*>(FieldMaps().Add());
    m->SourceFieldType = r.source;
    m->MyFieldType = r.target;
    m->Size = r.size;
    m->Precision = r.scale;
    m->Flags = r.flags;
  }
}

std::string TMyDBConvertor::GetLiteralText(int kind) const {
  switch (kind) {
    case LiteralKind::True:
      return "1";
    case LiteralKind::False:
      return "0";
    case LiteralKind::Null:
      return "NULL";
    case LiteralKind::CurrentDateTime:
    case LiteralKind::MSSQLCurrentTimestamp:
      return "CURRENT_TIMESTAMP";
    case LiteralKind::EmptyText:
      return "''";
    case LiteralKind::CurrentDate:
      return kMyCurrentDateDefault;
    default:
      return {};
  }
}

bool TMyDBConvertor::IsCaseSensitive() const {
  if (!Options().UseTargetNameRules) return TCoreDBConvertor::IsCaseSensitive();
  auto* target = dynamic_cast<TMyDatabase*>(Target());
  return target && target->ServerVersionText().find("-nt") == std::string::npos;
}

bool TMyDBConvertor::IsValidTableNameChar(char32_t c) const {
  if (!Options().UseTargetNameRules) return TCoreDBConvertor::IsValidTableNameChar(c);
  return c != 0 && c != '.' && c != '/' && c != '\\' && c != 0xFF;
}

int TMyDBConvertor::GetMaxTableNameLength() const {
  return Options().UseTargetNameRules ? 64 : TCoreDBConvertor::GetMaxTableNameLength();
}

bool TMyDBConvertor::IsValidFieldNameChar(char32_t c) const {
  if (!Options().UseTargetNameRules) return TCoreDBConvertor::IsValidFieldNameChar(c);
  return c != 0 && c != 0xFF;
}

int TMyDBConvertor::GetMaxFieldNameLength() const {
  return Options().UseTargetNameRules ? 64 : TCoreDBConvertor::GetMaxFieldNameLength();
}

bool TMyDBConvertor::IsValidFirstNameChar(char32_t c) const {
  if (!Options().UseTargetNameRules) return TCoreDBConvertor::IsValidFirstNameChar(c);
  return IsValidTableNameChar(c);
}

bool TMyDBConvertor::IsReservedWord(const std::string& word) const {
  return IsMyReservedWord(word);
}

namespace {

// The offset from UTC of the local time that the target server's sessions take as the current
// time, in seconds; none for a target that is not connected.
std::optional<int32_t> TargetUtcOffset(TMyDatabase& target) {
  if (!target.GetConnected()) return std::nullopt;
  std::optional<int32_t> offset;
  try {
    RunMyQuery(&target, "SELECT TIMESTAMPDIFF(SECOND, UTC_TIMESTAMP(), NOW())", 0, [&](TMyQuery& q, int) {
      if (!q.Fields(0).IsNull()) offset = int32_t(q.Fields(0).AsInteger());
    });
  } catch (const std::exception&) {
    // Unknown: the defaults of the current time are written as the source has them.
  }
  return offset;
}

// "UTC+05:30" of an offset in seconds.
std::string UtcOffsetText(int32_t seconds) {
  const int32_t minutes = std::abs(seconds) / 60;
  return Format("UTC%c%02d:%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// A PostgreSQL function of the current moment as a column's default: what it gives (a time of
// day, a time stamp, a date) and the digits of a second it names (none: all it has, 6).
struct TMomentCall {
  enum class TKind : uint8_t { Time, Timestamp, Date } Kind;
  std::optional<int32_t> Digits;
};

std::optional<TMomentCall> PostgresMomentCall(const std::string& text) {
  using K = TMomentCall::TKind;
  static const std::pair<const char*, K> names[] = {{"CURRENT_TIME", K::Time},
                                                    {"LOCALTIME", K::Time},
                                                    {"CURRENT_TIMESTAMP", K::Timestamp},
                                                    {"LOCALTIMESTAMP", K::Timestamp},
                                                    {"now()", K::Timestamp},
                                                    {"transaction_timestamp()", K::Timestamp},
                                                    {"statement_timestamp()", K::Timestamp},
                                                    {"clock_timestamp()", K::Timestamp},
                                                    {"CURRENT_DATE", K::Date}};
  const std::string t = Trim(text);
  for (const auto& [name, kind] : names) {
    const size_t n = std::char_traits<char>::length(name);
    if (t.size() < n || !SameText(t.substr(0, n), name)) continue;
    const std::string rest = t.substr(n);
    if (rest.empty()) return TMomentCall{kind, std::nullopt};
    if (kind == K::Date || name[n - 1] == ')' || rest.size() < 3 || rest.front() != '(' || rest.back() != ')') continue;
    const std::string digits = rest.substr(1, rest.size() - 2);
    if (digits.empty() || digits.size() > 1 || !std::isdigit(static_cast<unsigned char>(digits[0]))) continue;
    return TMomentCall{kind, int32_t(digits[0] - '0')};
  }
  return std::nullopt;
}

}  // namespace

void TMyDBConvertor::DoConvert(TCoreDatabase& source, TMetaDatabase& targetDatabase) {
  auto* target = dynamic_cast<TMyDatabase*>(&targetDatabase);
  if (!target) throw EConvertError("The target of a MySQL conversion is not a MySQL database");
  const std::optional<TSourceTimeZone> zone = ReadSourceTimeZone(source);
  FSourceUtcOffset = zone ? std::optional<int32_t>(zone->UtcOffsetSeconds) : std::nullopt;
  FSourceZoneName = zone ? zone->Name : std::string();
  FTargetUtcOffset = TargetUtcOffset(*target);
  for (int i = 0; i < source.Tables().Count(); ++i) {
    TCoreTable* t = source.Tables()[i];
    if (!IsObjectSelected(t->Id)) continue;
    ConvertTable(*t, *target);
    NoteSourceFacts(ReadSourceTableFacts(source, *t), *target->MyTables().GetItem(target->MyTables().Count() - 1));
  }
  FixKeys(*target);
  MatchForeignKeyTypes(*target);
  if (Options().ConvertNames) ConvertNames(*target);
  ShortenLongNames(*target);
  UniqueForeignKeyNames(*target);
  TMyTables& tables = target->MyTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable* table = tables.GetItem(i);
    TMyIndex* primary = PrimaryIndex(*table);
    if (!primary) continue;
    for (int k = 0; k < primary->Parts().Count(); ++k)
      if (TMyField* f = table->MyFields().FindByName(primary->Parts()[k]->FieldName()))
        f->SetFlags(f->Flags().With(F::myffNotNull));
  }
  for (int i = 0; i < tables.Count(); ++i) FitKeys(*tables.GetItem(i), target->ServerVersion());
  DropUnindexedForeignKeys(*target);
  for (int i = 0; i < tables.Count(); ++i) IndexAutoIncrement(*tables.GetItem(i));
  for (int i = 0; i < tables.Count(); ++i) FitRow(*tables.GetItem(i));
  for (int i = 0; i < tables.Count(); ++i) FitDefaults(*tables.GetItem(i), target->ServerVersion());
}

void TMyDBConvertor::FitKeys(TMyTable& table, int32_t version) {
  const TRowSize size(table, MyOptions().Charset);
  const TMyTable::TKeyLimit limit = KeyLimitOf(table, version);
  table.KeyLimit = limit;
  constexpr int64_t kWhole = INT64_MAX / 4;  // a TEXT or BLOB column without a prefix
  struct TTextPart {
    TMyIndexPart* Part;
    int64_t CharBytes, Chars;
    int64_t Bytes() const { return Chars >= kWhole ? kWhole : Chars * CharBytes; }
  };
  // A text of no declared length that a key uses is as long as a key of it alone holds; where
  // the source holds a longer value, it stays text, and its keys are left out below (no row
  // the source holds may be refused for a length chosen here).
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField& f = *table.MyFields().GetItem(i);
    if (!f.KeyLengthChosen) continue;
    f.KeyLengthHeld = int32_t(std::min(limit.PartBytes, limit.KeyBytes) /
                              (f.FieldType() == T::myftVarBinary ? 1 : size.CharBytes(f)));
    if (f.SourceLongest > f.KeyLengthHeld) {
      f.SetFieldType(f.KeyTextType);
      f.SetSize(0);
      f.KeyLengthChosen = false;
    } else {
      f.SetSize(f.KeyLengthHeld);
    }
  }
  // UNIQUE and PRIMARY keys first: the columns they shorten are then the columns the plain
  // indexes see.
  std::vector<TMyIndex*> order;
  for (int pass = 0; pass < 2; ++pass)
    for (int x = 0; x < table.MyIndices().Count(); ++x) {
      TMyIndex* index = table.MyIndices().GetItem(x);
      if (!index->FullText() && (index->Unique() || index->IsPrimary()) == (pass == 0)) order.push_back(index);
    }
  const size_t uniqueKeys = size_t(std::count_if(
      order.begin(), order.end(), [](const TMyIndex* index) { return index->Unique() || index->IsPrimary(); }));
  for (size_t n = 0; n < order.size(); ++n) {
    TMyIndex* index = order[n];
    // Once the UNIQUE and PRIMARY keys are fitted: a text whose length was chosen for keys that
    // are all left out is text again (the plain indexes on it index its first characters).
    if (n == uniqueKeys) KeepTextsOfNoKey(table);
    int64_t fixed = 0, total = 0;
    bool partsFit = true;
    std::vector<TTextPart> texts;
    for (int p = 0; p < index->Parts().Count(); ++p) {
      TMyIndexPart* part = index->Parts()[p];
      const TMyField* f = table.MyFields().FindByName(part->FieldName());
      if (!f) continue;
      const T t = f->FieldType();
      const bool bounded = IsVariableText(t) || IsFixedText(t);
      if (!bounded && !IsTextType(t) && !IsBlobType(t)) {
        fixed += TRowSize::FixedBytes(*f);
        continue;
      }
      const int64_t length = bounded ? std::max<int64_t>(f->Size(), 1) : kWhole;
      // A prefix as long as the column is the whole column (the server refuses it).
      if (part->SubPart() >= length) part->SetSubPart(0);
      const bool text = t == T::myftChar || t == T::myftVarChar || IsTextType(t);
      texts.push_back({part, text ? size.CharBytes(*f) : 1, part->SubPart() > 0 ? part->SubPart() : length});
      partsFit = partsFit && texts.back().Bytes() <= limit.PartBytes;
    }
    total = fixed;
    for (const TTextPart& t : texts) total = std::min(kWhole, total + t.Bytes());
    if (total <= limit.KeyBytes && partsFit) continue;
    const size_t noted = table.ShortenedKeyParts.size();
    // A plain index indexes the first characters of its text parts. A UNIQUE or PRIMARY key
    // must hold its columns whole: only the columns the conversion gave a length of its own
    // (a source text of no declared length) become shorter.
    const bool unique = index->Unique() || index->IsPrimary();
    std::vector<TTextPart> adjustable;
    int64_t budget = limit.KeyBytes - fixed;
    bool fits = true;
    for (const TTextPart& t : texts) {
      const TMyField* f = table.MyFields().FindByName(t.Part->FieldName());
      if (!unique || (f && f->KeyLengthChosen && t.Part->SubPart() == 0)) {
        adjustable.push_back(t);
      } else {
        budget -= t.Bytes();
        fits = fits && t.Bytes() <= limit.PartBytes;
      }
    }
    std::vector<std::pair<TTextPart, int64_t>> cuts;
    if (unique) {
      // The texts whose length the conversion chose share the bytes left: each is as long as
      // the others (the longest length that fits), but at least as long as the source's longest
      // value of it, and at most as long as it is or as one column of a key may be.
      std::vector<int64_t> need, cap;
      for (const TTextPart& t : adjustable) {
        need.push_back(std::max<int64_t>(table.MyFields().FindByName(t.Part->FieldName())->SourceLongest, 1));
        cap.push_back(std::min(t.Chars, limit.PartBytes / t.CharBytes));
        fits = fits && need.back() <= cap.back();
      }
      auto bytesAt = [&](int64_t level) {
        int64_t bytes = 0;
        for (size_t i = 0; i < adjustable.size(); ++i)
          bytes += std::min(cap[i], std::max(need[i], level)) * adjustable[i].CharBytes;
        return bytes;
      };
      fits = fits && bytesAt(0) <= budget;
      int64_t low = 0, high = limit.PartBytes;
      while (fits && low < high) {
        const int64_t mid = (low + high + 1) / 2;
        if (bytesAt(mid) <= budget)
          low = mid;
        else
          high = mid - 1;
      }
      for (size_t i = 0; i < adjustable.size() && fits; ++i)
        if (const int64_t chars = std::min(cap[i], std::max(need[i], low)); chars < adjustable[i].Chars)
          cuts.emplace_back(adjustable[i], chars);
      budget -= fits ? bytesAt(low) : 0;
      adjustable.clear();
    }
    // A plain index: the shortest parts stay whole while they take no more than an even share
    // of the bytes left; the others share the rest, each within the limit of one column.
    std::stable_sort(adjustable.begin(), adjustable.end(),
                     [](const TTextPart& a, const TTextPart& b) { return a.Bytes() < b.Bytes(); });
    for (size_t i = 0; i < adjustable.size() && fits; ++i) {
      const int64_t share =
          std::min<int64_t>(std::max<int64_t>(budget, 0) / int64_t(adjustable.size() - i), limit.PartBytes);
      const TTextPart& t = adjustable[i];
      if (t.Bytes() <= share) {
        budget -= t.Bytes();
        continue;
      }
      const int64_t chars = share / t.CharBytes;
      fits = chars >= 1;
      cuts.emplace_back(t, chars);
      budget -= chars * t.CharBytes;
    }
    fits = fits && budget >= 0;
    if (fits) {
      for (const auto& [t, chars] : cuts) {
        if (unique)
          table.MyFields().FindByName(t.Part->FieldName())->SetSize(int32_t(chars));
        else
          t.Part->SetSubPart(int32_t(chars));
        table.ShortenedKeyParts.push_back({index->GetName(), t.Part->FieldName(), int32_t(chars), unique});
      }
      continue;
    }
    table.ShortenedKeyParts.resize(noted);
    std::vector<std::string> columns;
    for (int p = 0; p < index->Parts().Count(); ++p) columns.push_back(index->Parts()[p]->FieldName());
    table.LeftOutKeys.push_back(
        {index->IsPrimary() ? "PRIMARY KEY" : index->GetName(), total >= kWhole ? 0 : total, columns});
    table.MyIndices().Delete(index->Index());
  }
  if (uniqueKeys == order.size()) KeepTextsOfNoKey(table);
}

void TMyDBConvertor::KeepTextsOfNoKey(TMyTable& table) {
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField& f = *table.MyFields().GetItem(i);
    if (!f.KeyLengthChosen) continue;
    bool keyed = false;
    for (int x = 0; x < table.MyIndices().Count() && !keyed; ++x) {
      const TMyIndex* index = table.MyIndices().GetItem(x);
      if (!index->Unique() && !index->IsPrimary()) continue;
      for (int p = 0; p < index->Parts().Count() && !keyed; ++p)
        keyed = SameText(index->Parts()[p]->FieldName(), f.GetName());
    }
    for (int k = 0; k < table.ForeignKeys().Count() && !keyed; ++k)
      keyed = table.ForeignKeys().GetItem(k)->KeyColumns().IndexOf(f.GetName()) >= 0;
    if (keyed) continue;
    f.SetFieldType(f.KeyTextType);
    f.SetSize(0);
    f.KeyLengthChosen = false;
    f.KeyLengthHeld = 0;
  }
}

void TMyDBConvertor::DropUnindexedForeignKeys(TMyDatabase& target) {
  // The columns lead an index, in their order, each whole; or they led one that FitKeys
  // shortened or left out.
  auto leads = [](const std::vector<std::string>& parts, const TStringList& columns) {
    bool leading = int(parts.size()) >= columns.Count() && columns.Count() > 0;
    for (int p = 0; p < columns.Count() && leading; ++p) leading = SameText(parts[size_t(p)], columns[p]);
    return leading;
  };
  auto indexed = [&](const TMyTable& table, const TStringList& columns) {
    bool lost = false;
    for (const auto& key : table.LeftOutKeys) lost = lost || leads(key.Columns, columns);
    for (int x = 0; x < table.MyIndices().Count(); ++x) {
      const TMyIndexParts& parts = table.MyIndices().GetItem(x)->Parts();
      std::vector<std::string> names;
      bool whole = true;
      for (int p = 0; p < parts.Count(); ++p) {
        names.push_back(parts[p]->FieldName());
        if (p < columns.Count()) whole = whole && parts[p]->SubPart() == 0;
      }
      if (!leads(names, columns)) continue;
      if (whole) return true;
      lost = true;
    }
    return !lost;
  };
  TMyTables& tables = target.MyTables();
  const TTablesByName byName(tables);
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    for (int k = table.ForeignKeys().Count() - 1; k >= 0; --k) {
      const TMyForeignKey* fk = table.ForeignKeys().GetItem(k);
      const TMyTable* referenced = byName.Find(fk->ForeignTableName());
      if (!referenced || (indexed(table, fk->KeyColumns()) && indexed(*referenced, fk->ForeignKeyColumns()))) continue;
      table.LeftOutForeignKeys.push_back(fk->GetName());
      // The index made for the key alone (FixKeys) goes with it.
      const std::string own = "fk_index_" + fk->GetName();
      for (int x = table.MyIndices().Count() - 1; x >= 0; --x)
        if (table.MyIndices().GetItem(x)->GetName() == own) table.MyIndices().Delete(x);
      std::erase_if(table.ShortenedKeyParts, [&](const auto& p) { return p.Index == own; });
      table.ForeignKeys().Delete(k);
    }
  }
}

void TMyDBConvertor::IndexAutoIncrement(TMyTable& table) {
  const TMyField* autoField = nullptr;
  for (int k = 0; k < table.MyFields().Count() && !autoField; ++k)
    if (table.MyFields().GetItem(k)->Flags().Has(F::myffAutoIncrement)) autoField = table.MyFields().GetItem(k);
  if (!autoField) return;
  const std::string column = autoField->GetName();
  std::vector<std::string> taken = {"PRIMARY"};
  for (int x = 0; x < table.MyIndices().Count(); ++x) {
    const TMyIndex* index = table.MyIndices().GetItem(x);
    if (!index->FullText() && index->Parts().Count() > 0 && SameText(index->Parts()[0]->FieldName(), column)) return;
    taken.push_back(index->GetName());
  }
  TMyIndex* index = table.MyIndices().Add();
  index->ObjectId = FreshId();
  index->SetName(ShortName(column, taken));
  index->Parts().Add()->SetFieldName(column);
  table.KeyChanges.push_back({"index", index->GetName(),
                              "is added on " + QuoteMySingleIdentifier(column, 50000, true, false) +
                                  ": MySQL numbers new rows only in an AUTO_INCREMENT column that begins an index, "
                                  "and no key of the source begins with it"});
}

void TMyDBConvertor::FitDefaults(TMyTable& table, int32_t version) {
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField& f = *table.MyFields().GetItem(i);
    const std::string d = f.DefaultValue();
    if (d.empty() || d == kMyNoDefault) continue;
    const T t = f.FieldType();
    auto leaveOut = [&](const std::string& reason) {
      f.DefaultLeftOut = d == "''" || IsBitLiteral(d) ? d : MySQLStringLiteral(d);
      f.DefaultLeftOutReason = reason;
      f.SetDefaultValue("");
    };
    const std::optional<int32_t> timestampDigits = MyCurrentTimestampDigits(d);
    if (SameText(d, kMyCurrentDateDefault)) {
      // CURRENT_TIMESTAMP instead would give new rows the time of day too.
      if (!MyTakesExpressionDefaults(version)) {
        f.DefaultLeftOut = "CURRENT_DATE";
        f.DefaultLeftOutReason =
            "today's date, which the server takes as a default from MariaDB 10.2.1 and MySQL 8.0.13 on only";
        f.SetDefaultValue("");
      }
    } else if (IsMyCurrentTimeDefault(d)) {
      if (t != T::myftTime || !MyTakesExpressionDefaults(version)) {
        f.DefaultLeftOut = d;
        f.DefaultLeftOutReason =
            "the time of day, which the server takes as a default from MariaDB 10.2.1 and MySQL 8.0.13 on only";
        f.SetDefaultValue("");
      }
    } else if (timestampDigits && *timestampDigits != f.Size() && (t == T::myftDateTime || t == T::myftTimestamp) &&
               !MyTakesExpressionDefaults(version)) {
      f.DefaultLeftOut = d;
      f.DefaultLeftOutReason = "the current time with " + std::to_string(*timestampDigits) +
                               " digits of a second in a column of " + std::to_string(f.Size()) +
                               ", which the server takes as a default from MariaDB 10.2.1 and MySQL 8.0.13 on only";
      f.SetDefaultValue("");
    } else if (IsBitLiteral(d)) {
      const bool number = (t >= T::myftTinyInt && t <= T::myftDecimal) || t == T::myftBit || t == T::myftBoolean;
      if (!number) {
        leaveOut("a bit value, which a column of type " + f.GetTypeName() + " does not take");
        continue;
      }
      uint64_t value = 0;
      for (size_t k = 2; k + 1 < d.size(); ++k) value = value * 2 + uint64_t(d[k] - '0');
      f.SetDefaultValue(std::to_string(value));
    } else if ((IsTextType(t) || IsBlobType(t)) && !MyTakesBlobDefaults(version)) {
      leaveOut("the server takes no default on a column of type " + f.GetTypeName() +
               " (MariaDB does from 10.2.1, MySQL from 8.0.13)");
    } else if (d == "''" && !IsTextType(t) && !IsBlobType(t) && !IsVariableText(t) && !IsFixedText(t) &&
               t != T::myftSet) {
      leaveOut("the empty text, which a column of type " + f.GetTypeName() + " does not take");
    } else if (t == T::myftBit && d.find_first_not_of("0123456789") != std::string::npos) {
      leaveOut("not a number, which a BIT column needs");
    }
  }
}

void TMyDBConvertor::FitRow(TMyTable& table) {
  const TRowSize size(table, MyOptions().Charset);
  const bool innoDB = table.TableType() == TMyTableType::myttInnoDB;
  auto tooLarge = [&] { return size.ServerBytes() > kMaxServerRow || (innoDB && size.InnoDBBytes() > kMaxInnoDBRow); };
  if (!tooLarge()) return;
  const int64_t serverBytes = size.ServerBytes();
  const bool byInnoDB = innoDB && serverBytes <= kMaxServerRow;
  table.RowFit.NeededBytes = byInnoDB ? size.InnoDBBytes() : serverBytes;
  table.RowFit.LimitBytes = byInnoDB ? kMaxInnoDBRow : kMaxServerRow;
  table.RowFit.Limiter = byInnoDB ? "InnoDB" : "MySQL";
  while (tooLarge()) {
    // The widest variable-length column that no index or key uses, the last of equals;
    // fixed-length ones only when no variable-length one is left.
    TMyField* widest = nullptr;
    for (int pass = 0; pass < 2 && !widest; ++pass)
      for (int i = 0; i < table.MyFields().Count(); ++i) {
        TMyField* f = table.MyFields().GetItem(i);
        const bool candidate = pass == 0 ? IsVariableText(f->FieldType()) : IsFixedText(f->FieldType());
        if (!candidate || IsIndexed(table, f->GetName())) continue;
        if (!widest || size.MaxBytes(*f) >= size.MaxBytes(*widest)) widest = f;
      }
    if (!widest) break;  // nothing left to move out of the row: the server will say so
    const bool binary = widest->FieldType() == T::myftVarBinary || widest->FieldType() == T::myftBinary;
    const bool medium = size.MaxBytes(*widest) > 65535;
    widest->SetFieldType(binary ? (medium ? T::myftMediumBlob : T::myftBlob)
                                : (medium ? T::myftMediumText : T::myftText));
    widest->SetSize(0);
    widest->MovedOutOfRow = true;
  }
}

void TMyDBConvertor::ConvertTable(TCoreTable& source, TMyDatabase& target) {
  TMyTable* table = target.MyTables().Add();
  table->SetName(source.Name);
  table->ObjectId = static_cast<int32_t>(source.Id);
  if (!MyOptions().Charset.empty()) {
    TStringList collations;
    GetMyCharsetCollations(MyOptions().Charset, collations);
    if (collations.Count() > 0) table->Options().SetCollation(collations[0]);
  } else if (!source.Collation.empty()) {
    // The source's own rules of comparing text (MySQL): a unique key holds the same values.
    table->Options().SetCollation(TargetCollation(source.Collation, target.ServerVersion()));
  } else if (ComparesBytes(source.GetDatabase())) {
    // A source that tells "a" from "A", "e" from "é" and "ss" from "ß" (PostgreSQL, SQLite):
    // a case-insensitive table refused the second of such values in a unique key.
    table->Options().SetCollation(ExactCollation(target.ServerVersion()));
    table->ExactText = true;
  } else {
    // The readers hand every source's text over as Unicode: without a character set chosen,
    // the table is one that holds every character, whatever the server's default is (a
    // latin1 server refused every Chinese or emoji value). Sources that compare text without
    // case (Access, SQL Server) keep doing so.
    table->Options().SetCollation(UnicodeCollation(target));
  }
  for (const auto& index : source.LeftOutIndexes) table->KeyChanges.push_back({"index", index.Name, index.Reason});
  for (int i = 0; i < source.Fields().Count(); ++i)
    if (IsObjectSelected(source.Fields()[i]->Id)) ConvertField(source, *source.Fields()[i], *table);
  for (int i = 0; i < source.Indexes().Count(); ++i)
    if (IsObjectSelected(source.Indexes()[i]->Id)) ConvertIndex(*source.Indexes()[i], *table);
  for (int i = 0; i < source.ForeignKeys().Count(); ++i)
    if (IsObjectSelected(source.ForeignKeys()[i]->Id)) ConvertForeignKey(*source.ForeignKeys()[i], *table);
  table->SetTableType(table->ForeignKeys().Count() > 0 ? TMyTableType::myttInnoDB : MyOptions().TableType);
}

bool TMyDBConvertor::ConvertMomentDefault(const TCoreField& source, TMyField& f) const {
  using K = TMomentCall::TKind;
  const TCoreDatabase* db = source.GetDatabase();
  if (!db || db->ServerKind != ServerKind::PostgreSQL) return false;
  const std::optional<TMomentCall> call = PostgresMomentCall(source.DefaultValue);
  if (!call) return false;
  const std::string given = Trim(source.DefaultValue);
  auto leaveOut = [&](const std::string& reason) {
    f.DefaultLeftOut = given;
    f.DefaultLeftOutReason = reason;
    f.SetDefaultValue("");
    return true;
  };
  const std::string typeName = LowerCase(source.TypeName);
  const bool withZone = typeName == "timetz" || typeName == "timestamptz" || EndsText("with time zone", typeName);
  const T t = f.FieldType();
  if (withZone && t != T::myftDateTime && t != T::myftTimestamp)
    return leaveOut("the current time with the source session's offset from UTC, which no default of the server gives");
  // A time stamp with time zone arrives as its UTC time; every other value as the source's
  // local time, that of the time zone its sessions begin in.
  const std::optional<int32_t> wanted = withZone ? std::optional<int32_t>(0) : FSourceUtcOffset;
  if (wanted && FTargetUtcOffset && *wanted != *FTargetUtcOffset)
    return leaveOut("the current " + std::string(call->Kind == K::Date ? "date" : "time") + " " +
                    (withZone ? std::string("in UTC") : "of the source's time zone " + FSourceZoneName) + " (" +
                    UtcOffsetText(*wanted) + "), which the target server, at " + UtcOffsetText(*FTargetUtcOffset) +
                    ", does not give");
  // The digits of a second that the function gives, no more than the column keeps.
  const int32_t digits = std::min<int32_t>(call->Digits.value_or(6), std::max<int32_t>(f.Size(), 0));
  auto set = [&](const std::string& value) {
    f.SetDefaultValue(value);
    f.DefaultIsValue = false;
    return true;
  };
  if (call->Kind == K::Date || t == T::myftDate) {
    if (t == T::myftDate || t == T::myftDateTime || t == T::myftTimestamp) return set(kMyCurrentDateDefault);
  } else if (t == T::myftTime && call->Kind == K::Time) {
    return set(MyCurrentTimeDefault(digits));
  } else if ((t == T::myftDateTime || t == T::myftTimestamp) && call->Kind == K::Timestamp) {
    return set(digits > 0 || f.Size() > 0 ? "CURRENT_TIMESTAMP(" + std::to_string(digits) + ")" : "CURRENT_TIMESTAMP");
  }
  return leaveOut("the source server computes it, and a column of type " + f.GetTypeName() + " takes no such default");
}

void TMyDBConvertor::ConvertField(TCoreTable& sourceTable, TCoreField& source, TMyTable& table) {
  TMyField* f = table.MyFields().Add();
  f->SetName(source.Name);
  f->ObjectId = static_cast<int32_t>(source.Id);
  const int index = FieldMaps().IndexOfMap(source.GetTypeText(), source.FieldType);
  TMyFieldFlags flags;
  if (index < 0) {
    f->SetFieldType(T::myftBinary);
    f->SetSize(255);
  } else {
    const TMyFieldMap* m = GetMap(index);
    f->SetFieldType(m->MyFieldType);
    const TMyDatabase* targetDb = table.GetMyDatabase();
    const int32_t version = targetDb ? targetDb->ServerVersion() : 0;
    const bool timeType =
        m->MyFieldType == T::myftDateTime || m->MyFieldType == T::myftTime || m->MyFieldType == T::myftTimestamp;
    // A server before 5.6.5 has no DATETIME default of the current time: a source
    // timestamp stays a TIMESTAMP there.
    if (source.FieldType == S::sqlftTimestamp && m->MyFieldType == T::myftDateTime && version > 0 && version < 50605)
      f->SetFieldType(T::myftTimestamp);
    if (m->Size == FieldMapSize::FromSource && timeType && (version == 0 || version >= 50604))
      f->SetSize(FractionDigits(source));
    // Before 5.6.4 no time type holds a fraction (a TIMESTAMP(n) there is a display width).
    else if (m->Size == FieldMapSize::FromSource && timeType)
      f->SetSize(0);
    else if (m->Size == FieldMapSize::FromSource)
      f->SetSize(int32_t(std::min<int64_t>(source.Size, 2147483647)));
    else if (m->Size == FieldMapSize::TypeDefault)
      f->SetSize(GetMyTypeDefaultSize(m->MyFieldType));
    else
      f->SetSize(m->Size);
    if (m->Precision == FieldMapSize::FromSource)
      f->SetPrecision(int32_t(source.Precision));
    else if (m->Precision == FieldMapSize::TypeDefault)
      f->SetPrecision(GetMyTypeDefaultDecimals(m->MyFieldType));
    else
      f->SetPrecision(m->Precision);
    flags = m->Flags;
    // ODBC's FLOAT is a double unless its precision says less (at most 7 digits): MySQL's
    // FLOAT has 24 bits and rounded such values to 7 digits.
    if (source.FieldType == S::sqlftFloat && m->MyFieldType == T::myftFloat && (source.Size <= 0 || source.Size > 7))
      f->SetFieldType(T::myftDouble);
  }
  if (source.Unsigned) flags = flags.With(F::myffUnsigned);
  if (source.AutoIncrement) flags = flags.With(F::myffAutoIncrement);
  if (Options().KeepNotNull && source.NotNull) flags = flags.With(F::myffNotNull);
  f->SetFlags(flags);
  f->SourceNotNull = source.NotNull || !source.Identity.empty() || IsPrimaryKeyColumn(sourceTable, source.Name);
  if (source.AutoIncrement)
    f->SourceSequence = StartsText("nextval(", Trim(source.DefaultValue)) ? Trim(source.DefaultValue)
                        : !source.Identity.empty() ? "GENERATED " + source.Identity + " AS IDENTITY"
                                                   : std::string("AUTO_INCREMENT");
  if (Options().ConvertDefaults && !source.DefaultValue.empty() && ConvertMomentDefault(source, *f)) {
    // The current moment as the source gives it, or left out and named.
  } else if (Options().ConvertDefaults && !source.DefaultValue.empty()) {
    const std::optional<std::string> constant = PostgresCastConstant(source);
    std::string value = !constant           ? ConvertDefaultValue(source)
                        : constant->empty() ? GetLiteralText(LiteralKind::EmptyText)
                                            : *constant;
    // A date or time constant is the value a row of the source holding it arrives as; one that
    // no row's value arrives as (infinity, a date BC) is left out.
    if (const std::optional<TServerDateKind> kind = DateKindOf(source, f->FieldType()); constant && kind) {
      if (const std::optional<std::string> date = ServerDateTextAsMySQL(*constant, *kind)) {
        value = *date;
      } else {
        f->DefaultLeftOut = MySQLStringLiteral(*constant);
        f->DefaultLeftOutReason = "no MySQL date or time holds it";
        value.clear();
      }
    }
    // An expression of the source server (a function call) has no MySQL form: left out, and
    // the script says so. A key's sequence is the column's AUTO_INCREMENT.
    const std::string given = Trim(source.DefaultValue);
    // The table's AUTO_INCREMENT column takes it instead (FixKeys).
    if (value.empty() && f->DefaultLeftOut.empty() && StartsText("nextval(", given)) {
      f->DefaultLeftOut = given;
      f->DefaultLeftOutReason =
          "the next value of a sequence of the source; MySQL gives such values only to a key's AUTO_INCREMENT column";
    } else if (value.empty() && f->DefaultLeftOut.empty() && !source.AutoIncrement && !StartsText("nextval(", given) &&
               !StartsText("NULL", given)) {
      f->DefaultLeftOut = given;
      f->DefaultLeftOutReason = "the source server computes it, and it has no MySQL form";
    }
    // The current time as the default of a column with a fraction of a second has that fraction.
    const T t = f->FieldType();
    if ((t == T::myftDateTime || t == T::myftTimestamp) && f->Size() > 0 && SameText(value, "CURRENT_TIMESTAMP"))
      value += "(" + std::to_string(f->Size()) + ")";
    // A default of NULL is no default: it must not meet NOT NULL.
    if (!value.empty() && !SameText(value, "NULL")) {
      f->SetDefaultValue(value);
      f->DefaultIsValue = !SameText(value, "CURRENT_TIMESTAMP") && !StartsText("CURRENT_TIMESTAMP(", value) &&
                          !SameText(value, kMyCurrentDateDefault);
    }
  }
  switch (source.FieldType) {
    case S::sqlftNVarcharMax:
      f->SetFieldType(T::myftLongText);
      f->SetSize(0);
      f->SetFlags(f->Flags().With(F::myffUnicode));
      break;
    case S::sqlftVarcharMax:
      f->SetFieldType(T::myftLongText);
      f->SetSize(0);
      break;
    case S::sqlftVarbinaryMax:
      f->SetFieldType(T::myftLongBlob);
      f->SetSize(0);
      break;
    default:
      break;
  }
  // MySQL's DECIMAL holds 65 digits, 30 of them after the point. A source number with more
  // (PostgreSQL's NUMERIC declares up to 1000, and holds any number of digits when it declares
  // none) is kept as its text, which holds every value exactly: its digits, a sign and a point.
  if (f->FieldType() == T::myftDecimal && (f->Size() > kMaxDecimalDigits || f->Precision() > kMaxDecimalScale)) {
    const int64_t width = std::max<int64_t>(f->Size(), f->Precision()) + 3;
    f->SetFieldType(T::myftVarChar);
    f->SetSize(int32_t(std::min<int64_t>(width, 2147483647)));
    f->SetPrecision(0);
    f->SetFlags(f->Flags().Without(F::myffUnsigned));
    f->NumberAsText = true;
  }
  const T type = f->FieldType();
  const int64_t size = source.Size;
  if (type == T::myftChar || type == T::myftVarChar) {
    if (f->Size() > 16777215)
      f->SetFieldType(T::myftLongText);
    else if (f->Size() > 65535)
      f->SetFieldType(T::myftMediumText);
  } else if (type == T::myftBlob || type == T::myftMediumBlob) {
    if (source.IsLongBlob || size > 16777215)
      f->SetFieldType(T::myftLongBlob);
    else if (size > 65535)
      f->SetFieldType(T::myftMediumBlob);
  } else if (type == T::myftText || type == T::myftMediumText) {
    if (size > 16777215)
      f->SetFieldType(T::myftLongText);
    else if (size > 65535)
      f->SetFieldType(T::myftMediumText);
  } else if (type == T::myftBinary || type == T::myftVarBinary) {
    if (size > 16777215)
      f->SetFieldType(T::myftLongBlob);
    else if (size > 65535)
      f->SetFieldType(T::myftMediumBlob);
    else if (size > 255)
      f->SetFieldType(T::myftBlob);
  }
  // A text of unknown length (the driver says 0: SQLite's YEAR, ENUM and untyped columns)
  // must hold any value of the source: LONGTEXT, as binary data of unknown length LONGBLOB.
  if (f->Size() <= 0) {
    if (f->FieldType() == T::myftChar || f->FieldType() == T::myftVarChar) f->SetFieldType(T::myftLongText);
    if (f->FieldType() == T::myftBinary || f->FieldType() == T::myftVarBinary) f->SetFieldType(T::myftLongBlob);
  }
  // A TEXT column cannot be a key: a text of unknown length (PostgreSQL's and SQLite's TEXT)
  // that a primary key, a unique index or a foreign key uses becomes a VARCHAR as long as its
  // keys hold (FitKeys), so that the key and the references to it survive, unless the source
  // holds a longer value.
  if (IsTextType(f->FieldType()) && source.Size <= 0 && IsKeyColumn(sourceTable, source.Name)) {
    f->KeyTextType = f->FieldType();
    f->SetFieldType(T::myftVarChar);
    f->SetSize(kUnknownLengthKeySize);
    f->KeyLengthChosen = true;
    if (TCoreDatabase* from = source.GetDatabase())
      f->SourceLongest = LongestSourceText(*from, sourceTable, source.Name).value_or(-1);
  }
  // So does binary data of no declared length (PostgreSQL's bytea, SQLite's BLOB), as a
  // VARBINARY; a MySQL source's BLOB keys index a prefix of it, which stays.
  if (TCoreDatabase* from = source.GetDatabase();
      IsBlobType(f->FieldType()) && source.FieldType == S::sqlftLongvarbinary && from &&
      from->ServerKind != ServerKind::MySQL && IsKeyColumn(sourceTable, source.Name)) {
    f->KeyTextType = f->FieldType();
    f->SetFieldType(T::myftVarBinary);
    f->SetSize(kUnknownLengthKeySize);
    f->KeyLengthChosen = true;
    f->SourceLongest = LongestSourceText(*from, sourceTable, source.Name, true).value_or(-1);
  }
  // A bit string of a MySQL source (BIT(n)) stays one: a TINYINT(1) holds a single bit only.
  if (source.FieldType == S::sqlftBit && source.Size > 1 && source.Size <= 64 && f->FieldType() == T::myftTinyInt) {
    f->SetFieldType(T::myftBit);
    f->SetSize(int32_t(source.Size));
    f->UseDimension = true;
  }
  // The server's own time as the column's value whenever its row changes.
  if ((f->FieldType() == T::myftDateTime || f->FieldType() == T::myftTimestamp) &&
      (StartsText("current_timestamp", Trim(source.OnUpdate)) || StartsText("now(", Trim(source.OnUpdate)) ||
       StartsText("localtimestamp", Trim(source.OnUpdate))))
    f->OnUpdate = "CURRENT_TIMESTAMP" + (f->Size() > 0 ? "(" + std::to_string(f->Size()) + ")" : std::string());
  const T now = f->FieldType();
  if (now == T::myftBoolean || (now == T::myftTinyInt && f->Size() == 1) || (now == T::myftBit && f->Size() < 2)) {
    const std::string d = f->DefaultValue();
    if (SameText(d, "=No") || SameText(d, "false"))
      f->SetDefaultValue("0");
    else if (SameText(d, "=Yes") || SameText(d, "true"))
      f->SetDefaultValue("1");
  }
  const TCoreDatabase* db = source.GetDatabase();
  // A binary string of a MySQL source (BINARY(n), VARBINARY(n), as its catalogue declares it)
  // stays one: its keys, which a BLOB would lose, refuse what the source refuses.
  const bool fixedBinary = source.FieldType == S::sqlftBinary && SameText(source.TypeName, "binary");
  if (db && db->ServerKind == ServerKind::MySQL && source.Size > 0 && source.Size <= (fixedBinary ? 255 : 65535) &&
      (fixedBinary || (source.FieldType == S::sqlftVarbinary && SameText(source.TypeName, "varbinary")))) {
    f->SetFieldType(fixedBinary ? T::myftBinary : T::myftVarBinary);
    f->SetSize(int32_t(source.Size));
  }
  if (db && db->ServerKind == ServerKind::MSSQL && source.FieldType == S::sqlftTimestamp && source.Size == 8) {
    f->SetFieldType(T::myftBinary);
    f->SetSize(8);
  }
  const TMyDatabase* targetDb = table.GetMyDatabase();
  const int32_t version = targetDb ? targetDb->ServerVersion() : 0;
  // A column of the source compares by its own collation where it names one: a MySQL source's
  // is a MySQL collation; a SQL Server collation that tells case apart (_CS, _BIN) compares as
  // the binary one, one that tells accents but not case apart (_CI_AS, its default) as the
  // accent-sensitive one where the target has it (MariaDB 10.10, MySQL 8.0).
  const TServerKind sourceKind = db ? db->ServerKind : ServerKind::Unknown;
  if (MyOptions().Charset.empty() && !source.Collation.empty() && MyFieldTypeHasCharset(f->FieldType())) {
    std::string collation;
    const std::string upper = UpperCase(source.Collation);
    if (sourceKind == ServerKind::MySQL)
      collation = TargetCollation(source.Collation, version);
    else if (sourceKind == ServerKind::MSSQL &&
             (upper.find("_CS") != std::string::npos || EndsText("_BIN", upper) || EndsText("_BIN2", upper)))
      collation = version > 0 && version < 50503 ? "utf8_bin" : "utf8mb4_bin";
    else if (sourceKind == ServerKind::MSSQL && upper.find("_CI_AS") != std::string::npos)
      collation = version >= 101000                      ? "utf8mb4_uca1400_as_ci"
                  : version >= 80000 && version < 100000 ? "utf8mb4_0900_as_ci"
                                                         : std::string();
    if (!collation.empty() && !SameText(collation, table.Options().Collation())) f->SetCollation(collation);
  }
  // National text must hold every character: utf8mb4 where the server has it.
  if (IsNationalCharFieldType(source.FieldType)) {
    const std::string charset =
        CharsetOfCollation(f->Collation().empty() ? table.Options().Collation() : f->Collation());
    const bool unicode = version > 0 && version < 50503 ? SameText(charset, "utf8") : SameText(charset, "utf8mb4");
    if (!unicode) f->SetCollation(version == 0 || version >= 50503 ? "utf8mb4_general_ci" : "utf8_general_ci");
  }
  // The reader takes PostgreSQL's time stamps with time zone in UTC (its session's time zone).
  if (db && db->ServerKind == ServerKind::PostgreSQL &&
      (SameText(source.TypeName, "timestamptz") || EndsText("with time zone", source.TypeName)))
    f->HoldsUtc = true;
  f->BecameVisible = source.Invisible;
}

bool TMyDBConvertor::IsPrimaryKeyColumn(const TCoreTable& table, const std::string& column) const {
  for (int i = 0; i < table.Indexes().Count(); ++i) {
    const TCoreIndex* index = table.Indexes()[i];
    if (!index->Primary || !IsObjectSelected(index->Id)) continue;
    for (int k = 0; k < index->Parts.Count(); ++k)
      if (SameText(index->Parts[k]->FieldName, column)) return true;
  }
  return false;
}

bool TMyDBConvertor::IsKeyColumn(const TCoreTable& table, const std::string& column) const {
  auto listed = [&](const TStringList& names) {
    for (int i = 0; i < names.Count(); ++i)
      if (SameText(names[i], column)) return true;
    return false;
  };
  for (int i = 0; i < table.Indexes().Count(); ++i) {
    const TCoreIndex* index = table.Indexes()[i];
    if (!(index->Primary || index->Unique) || !IsObjectSelected(index->Id)) continue;
    for (int k = 0; k < index->Parts.Count(); ++k)
      if (SameText(index->Parts[k]->FieldName, column)) return true;
  }
  for (int i = 0; i < table.ForeignKeys().Count(); ++i)
    if (IsObjectSelected(table.ForeignKeys()[i]->Id) && listed(table.ForeignKeys()[i]->KeyColumns)) return true;
  const TCoreDatabase* db = table.GetDatabase();
  if (!db) return false;
  for (int t = 0; t < db->Tables().Count(); ++t) {
    const TCoreTable* other = db->Tables()[t];
    if (!IsObjectSelected(other->Id)) continue;
    for (int i = 0; i < other->ForeignKeys().Count(); ++i) {
      const TCoreForeignKey* fk = other->ForeignKeys()[i];
      if (IsObjectSelected(fk->Id) && SameText(fk->ForeignTableName, table.Name) && listed(fk->ForeignKeyColumns))
        return true;
    }
  }
  return false;
}

void TMyDBConvertor::ConvertIndex(TCoreIndex& source, TMyTable& table) {
  TMyIndex* index = table.MyIndices().Add();
  index->SetName(source.Primary ? "PRIMARY" : source.Name);
  index->ObjectId = static_cast<int32_t>(source.Id);
  index->SetUnique(source.Unique);
  // Parts that are too long for a key are given prefixes or the key is left out once the
  // columns' types are final (FitKeys).
  bool descending = false;
  std::string missing;
  for (int i = 0; i < source.Parts.Count(); ++i) {
    const TCoreIndexPart* part = source.Parts.GetItem(i);
    TMyIndexPart* p = index->Parts().Add();
    p->SetFieldName(part->FieldName);
    if (part->PrefixLength > 0) p->SetSubPart(int32_t(std::min<int64_t>(part->PrefixLength, 65535)));
    descending = descending || part->Desc;
    if (missing.empty() && !table.MyFields().FindByName(part->FieldName)) missing = part->FieldName;
  }
  // A partial index holds only the rows of its condition: MySQL has no such index, and a whole
  // UNIQUE one would refuse rows the source holds.
  const std::string kind = source.Primary ? "primary key" : source.Unique ? "UNIQUE index" : "index";
  std::string reason;
  if (!source.FilterCondition.empty())
    reason = "left out: it holds only the rows where " + source.FilterCondition +
             " (a partial index), which MySQL has no index for";
  else if (source.Parts.Count() == 0)
    reason = "left out: the source names none of its columns";
  else if (!missing.empty())
    reason = "left out: it uses " + missing +
             ", which is no column of the table here (an expression, or a column not copied)";
  if (!reason.empty()) {
    table.KeyChanges.push_back({kind, source.Primary ? std::string("PRIMARY KEY") : source.Name, reason});
    table.MyIndices().Delete(index->Index());
    return;
  }
  index->SetCollation(descending ? TMyIndexCollation::icNotSorted : TMyIndexCollation::icAscending);
}

void TMyDBConvertor::ConvertForeignKey(TCoreForeignKey& source, TMyTable& table) {
  TMyForeignKey* fk = table.ForeignKeys().Add();
  fk->SetName(source.Name);
  fk->ObjectId = static_cast<int32_t>(source.Id);
  fk->SetForeignDatabase("");
  fk->SetForeignTableName(source.ForeignTableName);
  fk->SetKeyColumns(source.KeyColumns);
  fk->SetForeignKeyColumns(source.ForeignKeyColumns);
  fk->SetOnDeleteRule(RuleOf(source.DeleteAction));
  fk->SetOnUpdateRule(RuleOf(source.UpdateAction));
}

void TMyDBConvertor::FixKeys(TMyDatabase& target) {
  TMyTables& tables = target.MyTables();
  const TTablesByName byName(tables);
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    // The source's keys stay as they are. MySQL numbers new rows in one column of a table at
    // most, its AUTO_INCREMENT column (an integer one that begins an index, IndexAutoIncrement):
    // a column the source numbers and holds no NULL in, the primary key's first; a column
    // that may hold NULL does not take it, since the server would number its NULLs.
    TMyField* autoField = AutoIncrementColumn(table);
    for (int k = 0; k < table.MyFields().Count(); ++k) {
      TMyField* f = table.MyFields().GetItem(k);
      if (f == autoField) {
        f->SetFlags(f->Flags().With(F::myffNotNull));
        // Its sequence is its AUTO_INCREMENT: nothing of the default is left out.
        if (!f->DefaultLeftOut.empty() && f->DefaultLeftOut == f->SourceSequence) {
          f->DefaultLeftOut.clear();
          f->DefaultLeftOutReason.clear();
        }
        continue;
      }
      // The others lose the flag (the MariaDB driver's type list makes every integer column
      // of such a source one), and the numbering the source gives them is named.
      if (f->Flags().Has(F::myffAutoIncrement)) {
        TMyFieldFlags flags = f->Flags();
        flags.Bits &= uint16_t(~TMyFieldFlags{F::myffAutoIncrement}.Bits);
        f->SetFlags(flags);
      }
      if (f->SourceSequence.empty()) continue;
      const std::string what = StartsText("nextval(", f->SourceSequence) ? "the next value of a sequence of the source"
                               : StartsText("GENERATED", f->SourceSequence) ? "the source's identity numbering"
                                                                            : "the source's numbering of new rows";
      const std::string why =
          !f->SourceNotNull ? "MySQL numbers new rows only in an AUTO_INCREMENT column, which would replace the NULLs "
                              "this column may hold by numbers"
          : !f->IsFlagAllowed(F::myffAutoIncrement)
              ? "MySQL's AUTO_INCREMENT numbers no " + f->GetTypeName() + " column"
          : autoField ? "a MySQL table numbers one column only, its AUTO_INCREMENT column, which is " +
                            QuoteMySingleIdentifier(autoField->GetName(), 50000, true, false)
                      : "MySQL numbers new rows only in an AUTO_INCREMENT column";
      f->DefaultLeftOut = f->SourceSequence;
      f->DefaultLeftOutReason = what + "; " + why;
    }
    for (int k = table.ForeignKeys().Count() - 1; k >= 0; --k) {
      TMyForeignKey* fk = table.ForeignKeys().GetItem(k);
      if (!byName.Find(fk->ForeignTableName())) {
        table.KeyChanges.push_back({"foreign key", fk->GetName(),
                                    "left out: it references " + fk->ForeignTableName() + ", which is not copied"});
        table.ForeignKeys().Delete(k);
        continue;
      }
      bool covered = false;
      for (int x = 0; x < table.MyIndices().Count() && !covered; ++x) {
        const TMyIndex* index = table.MyIndices().GetItem(x);
        if (index->Parts().Count() != fk->KeyColumns().Count()) continue;
        covered = true;
        for (int p = 0; p < index->Parts().Count(); ++p)
          if (!SameText(index->Parts()[p]->FieldName(), fk->KeyColumns()[p])) covered = false;
      }
      if (covered) continue;
      TMyIndex* index = table.MyIndices().Add();
      index->ObjectId = FreshId();
      index->SetName("fk_index_" + (fk->GetName().empty() ? std::to_string(k) : fk->GetName()));
      for (int p = 0; p < fk->KeyColumns().Count(); ++p) index->Parts().Add()->SetFieldName(fk->KeyColumns()[p]);
    }
  }
}

void RenameMyTable(TMyDatabase& target, TMyTable& table, const std::string& newName) {
  const std::string oldName = table.GetName();
  if (newName == oldName) return;
  table.SetName(newName);
  TMyTables& tables = target.MyTables();
  for (int t = 0; t < tables.Count(); ++t) {
    TMyForeignKeys& fks = tables.GetItem(t)->ForeignKeys();
    for (int k = 0; k < fks.Count(); ++k) {
      TMyForeignKey* fk = fks.GetItem(k);
      if (fk->ForeignTableName() == oldName &&
          (fk->ForeignDatabase().empty() || SameText(fk->ForeignDatabase(), target.GetName())))
        fk->SetForeignTableName(newName);
    }
  }
}

void RenameMyColumn(TMyDatabase& target, TMyTable& table, TMyField& field, const std::string& newName) {
  const std::string oldName = field.GetName();
  if (newName == oldName) return;
  field.SetName(newName);
  for (int x = 0; x < table.MyIndices().Count(); ++x) {
    TMyIndexParts& parts = table.MyIndices().GetItem(x)->Parts();
    for (int p = 0; p < parts.Count(); ++p)
      if (parts[p]->FieldName() == oldName) parts[p]->SetFieldName(newName);
  }
  auto rename = [&](const TStringList& list) {
    TStringList out;
    for (int n = 0; n < list.Count(); ++n) out.Add(list[n] == oldName ? newName : list[n]);
    return out;
  };
  for (int k = 0; k < table.ForeignKeys().Count(); ++k) {
    TMyForeignKey* fk = table.ForeignKeys().GetItem(k);
    fk->SetKeyColumns(rename(fk->KeyColumns()));
  }
  TMyTables& tables = target.MyTables();
  for (int t = 0; t < tables.Count(); ++t) {
    TMyForeignKeys& fks = tables.GetItem(t)->ForeignKeys();
    for (int k = 0; k < fks.Count(); ++k)
      if (fks.GetItem(k)->ForeignTableName() == table.GetName())
        fks.GetItem(k)->SetForeignKeyColumns(rename(fks.GetItem(k)->ForeignKeyColumns()));
  }
}

void TMyDBConvertor::MatchForeignKeyTypes(TMyDatabase& target) {
  TMyTables& tables = target.MyTables();
  auto same = [](const TMyField& a, const TMyField& b) {
    if (a.FieldType() != b.FieldType() || a.Flags().Has(F::myffUnsigned) != b.Flags().Has(F::myffUnsigned))
      return false;
    if (a.FieldType() == T::myftDecimal && (a.Size() != b.Size() || a.Precision() != b.Precision())) return false;
    if (MyFieldTypeHasCharset(a.FieldType()) &&
        (!SameText(a.Collation(), b.Collation()) || a.Flags().Has(F::myffUnicode) != b.Flags().Has(F::myffUnicode)))
      return false;
    return true;
  };
  // A change may make a key further down a chain of references differ: repeat until none does.
  int keys = 0;
  for (int i = 0; i < tables.Count(); ++i) keys += tables.GetItem(i)->ForeignKeys().Count();
  const TTablesByName byName(tables);
  for (int pass = 0, changed = 1; changed && pass <= keys; ++pass) {
    changed = 0;
    for (int i = 0; i < tables.Count(); ++i) {
      TMyTable& table = *tables.GetItem(i);
      for (int k = 0; k < table.ForeignKeys().Count(); ++k) {
        const TMyForeignKey* fk = table.ForeignKeys().GetItem(k);
        const TMyTable* referenced = byName.Find(fk->ForeignTableName());
        if (!referenced) continue;
        for (int c = 0; c < fk->KeyColumns().Count() && c < fk->ForeignKeyColumns().Count(); ++c) {
          TMyField* column = table.MyFields().FindByName(fk->KeyColumns()[c]);
          const TMyField* to = referenced->MyFields().FindByName(fk->ForeignKeyColumns()[c]);
          if (!column || !to || column == to || same(*column, *to)) continue;
          column->SetFieldType(to->FieldType());
          column->SetSize(to->Size());
          column->SetPrecision(to->Precision());
          column->SetCollation(to->Collation());
          TMyFieldFlags flags = column->Flags();
          flags.Bits &= TMyFieldFlags{F::myffNotNull, F::myffAutoIncrement}.Bits;
          for (F f : {F::myffUnsigned, F::myffZeroFill, F::myffBinary, F::myffUnicode, F::myffASCII})
            if (to->Flags().Has(f)) flags = flags.With(f);
          column->SetFlags(flags);
          ++changed;
        }
      }
    }
  }
}

void TMyDBConvertor::ConvertNames(TMyDatabase& target) {
  TMyTables& tables = target.MyTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    RenameMyTable(target, table, GetUniqueTableName(table.GetName(), "table"));
    for (int c = 0; c < table.MyFields().Count(); ++c) {
      TMyField& f = *table.MyFields().GetItem(c);
      RenameMyColumn(target, table, f, GetUniqueTableItemName(f.GetName(), table.GetName(), c == 0, "field"));
    }
    for (int x = 0; x < table.MyIndices().Count(); ++x) {
      TMyIndex* index = table.MyIndices().GetItem(x);
      if (SameText(index->GetName(), "PRIMARY")) continue;
      const std::string n = GetUniqueTableItemName(index->GetName(), table.GetName(), x == 0, "index");
      if (n != index->GetName()) {
        table.KeyChanges.push_back({"index", index->GetName(), "is named " + n + " by the naming rules"});
        index->SetName(n);
      }
    }
    for (int k = 0; k < table.ForeignKeys().Count(); ++k) {
      TMyForeignKey* fk = table.ForeignKeys().GetItem(k);
      const std::string n = GetUniqueTableItemName(fk->GetName(), table.GetName(), k == 0, "fk");
      if (n != fk->GetName()) {
        if (!fk->GetName().empty())
          table.KeyChanges.push_back({"foreign key", fk->GetName(), "is named " + n + " by the naming rules"});
        fk->SetName(n);
      }
    }
  }
}

void TMyDBConvertor::ShortenLongNames(TMyDatabase& target) {
  TMyTables& tables = target.MyTables();
  std::vector<std::string> tableNames, keyNames;
  for (int i = 0; i < tables.Count(); ++i) {
    tableNames.push_back(tables.GetItem(i)->GetName());
    for (int k = 0; k < tables.GetItem(i)->ForeignKeys().Count(); ++k)
      keyNames.push_back(tables.GetItem(i)->ForeignKeys().GetItem(k)->GetName());
  }
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    auto note = [&](const char* kind, const std::string& from, const std::string& to) {
      table.ShortenedNames.push_back({kind, from, to});
    };
    if (Utf8Chars(table.GetName()) > kMaxMyNameChars) {
      const std::string from = table.GetName();
      RenameMyTable(target, table, ShortName(from, tableNames));
      note("table", from, table.GetName());
    }
    std::vector<std::string> columns, indexes;
    for (int c = 0; c < table.MyFields().Count(); ++c) columns.push_back(table.MyFields().GetItem(c)->GetName());
    for (int x = 0; x < table.MyIndices().Count(); ++x) indexes.push_back(table.MyIndices().GetItem(x)->GetName());
    for (int c = 0; c < table.MyFields().Count(); ++c) {
      TMyField& f = *table.MyFields().GetItem(c);
      if (Utf8Chars(f.GetName()) <= kMaxMyNameChars) continue;
      const std::string from = f.GetName();
      RenameMyColumn(target, table, f, ShortName(from, columns));
      note("column", from, f.GetName());
    }
    for (int x = 0; x < table.MyIndices().Count(); ++x) {
      TMyIndex& index = *table.MyIndices().GetItem(x);
      if (Utf8Chars(index.GetName()) <= kMaxMyNameChars) continue;
      const std::string from = index.GetName();
      index.SetName(ShortName(from, indexes));
      note("index", from, index.GetName());
    }
    // Foreign key names are the database's constraint names: unique in the whole database.
    for (int k = 0; k < table.ForeignKeys().Count(); ++k) {
      TMyForeignKey& fk = *table.ForeignKeys().GetItem(k);
      if (Utf8Chars(fk.GetName()) <= kMaxMyNameChars) continue;
      const std::string from = fk.GetName();
      fk.SetName(ShortName(from, keyNames));
      note("foreign key", from, fk.GetName());
    }
  }
}

void TMyDBConvertor::UniqueForeignKeyNames(TMyDatabase& target) {
  TMyTables& tables = target.MyTables();
  std::vector<std::string> taken;
  // The names as they stand are kept where they can be: only a later one of a name is renamed.
  std::vector<std::string> given;
  for (int i = 0; i < tables.Count(); ++i)
    for (int k = 0; k < tables.GetItem(i)->ForeignKeys().Count(); ++k)
      given.push_back(tables.GetItem(i)->ForeignKeys().GetItem(k)->GetName());
  auto used = [](const std::vector<std::string>& names, const std::string& n) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& t) { return SameText(t, n); });
  };
  std::vector<std::string> owners;  // the table of each taken name
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    for (int k = 0; k < table.ForeignKeys().Count(); ++k) {
      TMyForeignKey& fk = *table.ForeignKeys().GetItem(k);
      const std::string name = fk.GetName();
      if (name.empty()) continue;  // the server names it after its table
      const auto first =
          std::find_if(taken.begin(), taken.end(), [&](const std::string& t) { return SameText(t, name); });
      if (first == taken.end()) {
        taken.push_back(name);
        owners.push_back(table.GetName());
        continue;
      }
      const std::string owner = owners[size_t(first - taken.begin())];
      std::string n;
      for (int counter = 2;; ++counter) {
        const std::string suffix = "_" + std::to_string(counter);
        n = Utf8Prefix(name, kMaxMyNameChars - suffix.size()) + suffix;
        if (!used(taken, n) && !used(given, n)) break;
      }
      fk.SetName(n);
      taken.push_back(n);
      owners.push_back(table.GetName());
      table.KeyChanges.push_back({"foreign key", name,
                                  "is named " + n +
                                      ": a constraint's name is unique in a MySQL database, and the table " + owner +
                                      " has a foreign key of that name"});
    }
  }
}

std::string MyKeyChangesNote(const TMyTable& table) {
  if (table.KeyChanges.empty()) return {};
  auto q = [](const std::string& name) { return QuoteMySingleIdentifier(name, 50000, true, false); };
  std::vector<std::string> changes;
  for (const auto& c : table.KeyChanges)
    changes.push_back((c.Name == "PRIMARY KEY" ? c.Name : c.Kind + " " + q(c.Name)) + " " + c.What);
  return "Indexes and keys of the source that this table leaves out or changes: " + JoinStrings(changes, "; ");
}

std::string MyTrailingBlanksNote(const TMyTable& table, int32_t version) {
  if (!table.ExactText || version <= 40100) return {};
  if (version >= 100000 ? version >= 100202 : version >= 80017) return {};
  auto q = [](const std::string& name) { return QuoteMySingleIdentifier(name, 50000, true, false); };
  std::vector<std::string> keys;
  for (int x = 0; x < table.MyIndices().Count(); ++x) {
    const TMyIndex* index = table.MyIndices().GetItem(x);
    if (!index->Unique() && !index->IsPrimary()) continue;
    bool text = false;
    for (int p = 0; p < index->Parts().Count() && !text; ++p) {
      const TMyField* f = table.MyFields().FindByName(index->Parts()[p]->FieldName());
      text = f && f->Collation().empty() && MyFieldTypeHasCharset(f->FieldType());
    }
    if (text) keys.push_back(index->IsPrimary() ? std::string("PRIMARY KEY") : q(index->GetName()));
  }
  if (keys.empty()) return {};
  return "The source tells apart texts that differ only by trailing blanks ('a' and 'a '); so do this table's "
         "text columns on MySQL 8.0.17 and later (utf8mb4_0900_bin) and MariaDB 10.2.2 and later "
         "(utf8mb4_nopad_bin), in the comments behind them. An older server ignores trailing blanks, and these keys "
         "refuse the second of two such values there: " +
         JoinStrings(keys, ", ");
}

std::string MyDefaultsLeftOutNote(const TMyTable& table) {
  std::vector<std::string> columns;
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField* f = table.MyFields().GetItem(i);
    if (!f->DefaultLeftOut.empty())
      columns.push_back(QuoteMySingleIdentifier(f->GetName(), 50000, true, false) + " (" + f->DefaultLeftOut +
                        "): " + f->DefaultLeftOutReason);
  }
  if (columns.empty()) return {};
  return "These columns' source defaults are left out: " + JoinStrings(columns, "; ");
}

std::string MyKeyFitNote(const TMyTable& table) {
  std::vector<std::string> notes;
  auto q = [](const std::string& name) { return QuoteMySingleIdentifier(name, 50000, true, false); };
  std::vector<std::string> parts, columns, texts, binaries, blobs;
  for (const auto& p : table.ShortenedKeyParts)
    if (!p.ColumnLength) parts.push_back(q(p.Index) + " (" + q(p.Column) + Format("(%d))", int(p.Prefix)));
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField& f = *table.MyFields().GetItem(i);
    if (f.KeyLengthChosen)
      (f.FieldType() == T::myftVarBinary ? binaries : columns)
          .push_back(q(f.GetName()) + " " + UpperCase(f.GetTypeName()) + Format("(%d)", int(f.Size())) +
                     (f.SourceLongest >= 0
                          ? Format(" (the source's longest value has length %d)", int(f.SourceLongest))
                          : std::string(" (the source did not tell its longest value: a longer one fails its row)")));
    else if (f.KeyLengthHeld > 0)
      (IsBlobType(f.FieldType()) ? blobs : texts)
          .push_back(q(f.GetName()) + " " + f.GetTypeName() +
                     Format(" (the source's longest value has length %d, a key holds %d)", int(f.SourceLongest),
                            int(f.KeyLengthHeld)));
  }
  if (!parts.empty())
    notes.push_back("so that they fit, these indexes use the first characters of these columns only: " +
                    JoinStrings(parts, ", "));
  // The columns of no declared length in the source that keys use: of those that got a length,
  // then of those that kept their type.
  auto chosen = [&](const std::vector<std::string>& list, const std::string& what, const std::string& became) {
    if (!list.empty())
      notes.push_back("these " + what + " of no declared length in the source are " + became +
                      "as long as their keys hold: " + JoinStrings(list, ", "));
  };
  auto kept = [&](const std::vector<std::string>& list, const std::string& what, const std::string& stayed) {
    if (!list.empty())
      notes.push_back("these " + what + " of no declared length in the source stay " + stayed +
                      ", since no length that a key holds holds their values: " + JoinStrings(list, ", "));
  };
  chosen(columns, "texts", "");
  kept(texts, "texts", "text");
  chosen(binaries, "binary columns", "VARBINARY ");
  kept(blobs, "binary columns", "BLOB");
  if (!table.LeftOutKeys.empty()) {
    std::vector<std::string> keys;
    for (const auto& k : table.LeftOutKeys)
      keys.push_back((k.Index == "PRIMARY KEY" ? k.Index : q(k.Index)) +
                     (k.NeededBytes > 0 ? Format(" (%d bytes)", int(k.NeededBytes))
                                        : std::string(" (a whole TEXT or BLOB column)")));
    notes.push_back(
        "these UNIQUE or PRIMARY keys need more and are left out, since a part of their columns would allow fewer "
        "values than the source does: " +
        JoinStrings(keys, ", "));
  }
  if (!table.LeftOutForeignKeys.empty()) {
    std::vector<std::string> keys;
    for (const std::string& k : table.LeftOutForeignKeys) keys.push_back(q(k));
    notes.push_back("these foreign keys are left out, since no index holds their columns whole on both sides: " +
                    JoinStrings(keys, ", "));
  }
  if (notes.empty()) return {};
  std::string limit = Format("A key of this table holds at most %d bytes", int(table.KeyLimit.KeyBytes));
  if (table.KeyLimit.PartBytes < table.KeyLimit.KeyBytes)
    limit += Format(", %d of one column", int(table.KeyLimit.PartBytes));
  return limit + "; " + JoinStrings(notes, "; ");
}

std::string MyUtcNote(const TMyTable& table) {
  std::vector<std::string> columns;
  for (int i = 0; i < table.MyFields().Count(); ++i)
    if (table.MyFields().GetItem(i)->HoldsUtc)
      columns.push_back(QuoteMySingleIdentifier(table.MyFields().GetItem(i)->GetName(), 50000, true, false));
  if (columns.empty()) return {};
  return "These columns hold the source's time stamps with time zone as UTC times: " + JoinStrings(columns, ", ");
}

std::string MyVisibleNote(const TMyTable& table) {
  std::vector<std::string> columns;
  for (int i = 0; i < table.MyFields().Count(); ++i)
    if (table.MyFields().GetItem(i)->BecameVisible)
      columns.push_back(QuoteMySingleIdentifier(table.MyFields().GetItem(i)->GetName(), 50000, true, false));
  if (columns.empty()) return {};
  return "These columns are INVISIBLE in the source and visible here (a SELECT * shows them): " +
         JoinStrings(columns, ", ");
}

std::string MyDatabaseCollation(const TMyDatabase& database) {
  const TMyTables& tables = database.MyTables();
  if (tables.Count() == 0) return {};
  const std::string collation = tables.GetItem(0)->Options().Collation();
  for (int i = 1; i < tables.Count(); ++i)
    if (!SameText(tables.GetItem(i)->Options().Collation(), collation)) return {};
  return collation;
}

std::string MyDatabaseCharsetClause(const TMyDatabase& database) {
  const std::string collation = MyDatabaseCollation(database);
  if (collation.empty()) return {};
  return " CHARACTER SET " + CharsetOfCollation(collation) + " COLLATE " + collation;
}

std::string MyCharsetOfCollation(const std::string& collation) {
  return CharsetOfCollation(collation);
}

std::string MyShortenedNamesNote(const TMyTable& table) {
  if (table.ShortenedNames.empty()) return {};
  std::vector<std::string> names;
  for (const auto& n : table.ShortenedNames)
    names.push_back(n.Kind + " " + QuoteMySingleIdentifier(n.From, 50000, true, false) + " is " +
                    QuoteMySingleIdentifier(n.To, 50000, true, false));
  return "MySQL allows names of at most 64 characters; these were shortened: " + JoinStrings(names, ", ");
}

std::string MyNumberAsTextNote(const TMyTable& table) {
  std::vector<std::string> columns;
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField* f = table.MyFields().GetItem(i);
    if (f->NumberAsText) columns.push_back(QuoteMySingleIdentifier(f->GetName(), 50000, true, false));
  }
  if (columns.empty()) return {};
  return "The numbers of these columns have more digits than MySQL's DECIMAL holds (65, 30 after the point); so "
         "that every value stays exact, they are kept as text: " +
         JoinStrings(columns, ", ");
}

std::string MyRowFitNote(const TMyTable& table) {
  std::vector<std::string> moved;
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField* f = table.MyFields().GetItem(i);
    if (f->MovedOutOfRow)
      moved.push_back(QuoteMySingleIdentifier(f->GetName(), 50000, true, false) + " " + f->GetTypeName());
  }
  if (moved.empty() || table.RowFit.LimitBytes == 0) return {};
  return Format(
      "A row of this table needs up to %d bytes, more than %s holds in a row (%d); so that it fits, "
      "these columns became TEXT or BLOB: %s",
      int(table.RowFit.NeededBytes), table.RowFit.Limiter, int(table.RowFit.LimitBytes), JoinStrings(moved, ", "));
}

std::string MySourceChangesNote(const TMyTable& table) {
  if (table.SourceChanges.empty()) return {};
  return "What else of the source this table leaves out or changes: " + JoinStrings(table.SourceChanges, "; ");
}
