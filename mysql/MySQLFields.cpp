/*
 * Holds the column types of MySQL, the rules about them by server version, and the column objects
 * that read themselves from the server and write their own ALTER TABLE statements. Reading goes
 * from SHOW FULL COLUMNS to ReadFieldRow, which takes the type text apart and fills the column
 * through its setters. Writing goes from the recorded changes through GetAlterSQL to ApplyChanges,
 * with the column text itself coming from MyColumnDefinitionText. Many type tests compare enum
 * positions, so the order of the type enum carries meaning throughout.
 */
#include "MySQLFields.h"

#include <cctype>

#include "MySQLExtractByVer.h"
#include "MySQLTables.h"
#include "TextUtils.h"

// One NUL character, built with a count because a plain "\0" literal would give an empty string.
// It keeps "no default" apart from an empty text and from NULL.
const std::string kMyNoDefault(1, '\0');
const std::string kMyCurrentDateDefault = "curdate()";

// Gives "curtime(3)" for 3 digits and "curtime()" for 0 or less.
std::string MyCurrentTimeDefault(int32_t digits) {
  return "curtime(" + (digits > 0 ? std::to_string(digits) : std::string()) + ")";
}

bool IsMyCurrentTimeDefault(const std::string& value) {
  // The prefix is tested first, so back() is not reached for an empty string.
  return StartsText("curtime(", value) && value.back() == ')';
}

namespace {

using T = TMyFieldType;
using F = TMyFieldFlag;

int Ord(T t) {
  return static_cast<int>(t);
}

// Indexed by the enum position, so the names must stay in the order of TMyFieldType. UNKNOWN sits
// at index 30, which MyFieldTypeToStr falls back to.
const char* const kTypeNames[] = {
    "TINYINT", "SMALLINT",   "MEDIUMINT", "INTEGER",   "BIGINT", "FLOAT",      "DOUBLE",   "DECIMAL",
    "DATE",    "DATETIME",   "TIMESTAMP", "TIME",      "YEAR",   "CHAR",       "VARCHAR",  "TINYBLOB",
    "BLOB",    "MEDIUMBLOB", "LONGBLOB",  "TINYTEXT",  "TEXT",   "MEDIUMTEXT", "LONGTEXT", "ENUM",
    "SET",     "GEOMETRY",   "BINARY",    "VARBINARY", "BIT",    "BOOLEAN",    "UNKNOWN"};

bool IsInteger(T t) {
  // The integer types are the first in the enum and end with myftBigInt.
  return Ord(t) <= Ord(T::myftBigInt);
}

// The starting value of UseDimension after a change of type. ReadFieldRow replaces it by whether
// the server's type text had brackets.
bool UseDimensionDefault(T t) {
  return Ord(t) <= Ord(T::myftDecimal) || t == T::myftTimestamp || t == T::myftChar || t == T::myftVarChar ||
         t == T::myftEnum || t == T::myftSet;
}

}  // namespace

TMyFieldType StrToMyFieldType(const std::string& text) {
  // The first matching prefix wins, so a longer name must come before a shorter one that begins
  // it: datetime before date, timestamp before time. The entry "int" also catches "integer".
  static const std::pair<const char*, T> prefixes[] = {
      {"enum", T::myftEnum},           {"set", T::myftSet},
      {"tinyint", T::myftTinyInt},     {"smallint", T::myftSmallInt},
      {"mediumint", T::myftMediumInt}, {"bigint", T::myftBigInt},
      {"int", T::myftInteger},         {"float", T::myftFloat},
      {"double", T::myftDouble},       {"decimal", T::myftDecimal},
      {"numeric", T::myftDecimal},     {"datetime", T::myftDateTime},
      {"date", T::myftDate},           {"timestamp", T::myftTimestamp},
      {"time", T::myftTime},           {"year", T::myftYear},
      {"varchar", T::myftVarChar},     {"char", T::myftChar},
      {"tinyblob", T::myftTinyBlob},   {"mediumblob", T::myftMediumBlob},
      {"longblob", T::myftLongBlob},   {"blob", T::myftBlob},
      {"tinytext", T::myftTinyText},   {"mediumtext", T::myftMediumText},
      {"longtext", T::myftLongText},   {"text", T::myftText},
      {"geometry", T::myftGeometry},   {"varbinary", T::myftVarBinary},
      {"binary", T::myftBinary},       {"bit", T::myftBit},
      {"bool", T::myftBoolean},
  };
  const std::string lower = LowerCase(text);
  for (const auto& [prefix, type] : prefixes)
    if (StartsStr(prefix, lower)) return type;
  return T::myftUnknown;
}

std::string MyFieldTypeToStr(TMyFieldType t) {
  return kTypeNames[Ord(t) <= Ord(T::myftUnknown) ? Ord(t) : 30];
}

bool MyFieldTypeHasSize(TMyFieldType t, const TMyDatabase* db) {
  // Without a database the answer is given as for a newer server; the other version tests that
  // take a db do the same.
  if (t == T::myftBit) return !db || db->ServerVersion() >= 50003;
  return Ord(t) <= Ord(T::myftDecimal) || t == T::myftTimestamp || t == T::myftYear || t == T::myftChar ||
         t == T::myftVarChar || t == T::myftBinary || t == T::myftVarBinary;
}

bool MyFieldTypeHasOptionalDimension(TMyFieldType t, const TMyDatabase* db) {
  // Narrower than MyFieldTypeHasSize: YEAR and the string types have a size but are not listed
  // here.
  if (t == T::myftBit) return !db || db->ServerVersion() >= 50003;
  return Ord(t) <= Ord(T::myftDecimal) || t == T::myftTimestamp;
}

bool MyFieldTypeAllowsUnsigned(TMyFieldType t, const TMyDatabase* db) {
  if (IsInteger(t)) return true;
  if (MyFieldTypeHasDecimals(t)) return !db || db->ServerVersion() >= 40002;
  return false;
}

bool MyFieldTypeIsNumeric(TMyFieldType t) {
  return Ord(t) <= Ord(T::myftDecimal);
}
bool MyFieldTypeHasDecimals(TMyFieldType t) {
  return t == T::myftFloat || t == T::myftDouble || t == T::myftDecimal;
}
bool MyFieldTypeIsEnumOrSet(TMyFieldType t) {
  return t == T::myftEnum || t == T::myftSet;
}
bool MyFieldTypeIsChar(TMyFieldType t) {
  return t == T::myftChar || t == T::myftVarChar;
}
bool MyFieldTypeIsText(TMyFieldType t) {
  return Ord(t) >= Ord(T::myftTinyText) && Ord(t) <= Ord(T::myftLongText);
}
bool MyFieldTypeHasCharset(TMyFieldType t) {
  return MyFieldTypeIsChar(t) || MyFieldTypeIsText(t);
}

bool MyFieldTypeSupported(TMyFieldType t, int32_t v) {
  switch (t) {
    case T::myftUnknown:
      return false;
    case T::myftGeometry:
    case T::myftBoolean:
      return v >= 40100;
    case T::myftBinary:
    case T::myftVarBinary:
      return v >= 40102;
    case T::myftBit:
      return v >= 50003;
    default:
      return true;
  }
}

std::string FormatMyFieldType(const TMyDatabase* db, TMyFieldType t, int size, int decimals,
                              const std::string& values) {
  std::string name = MyFieldTypeToStr(t);
  // Types with decimals come first, as they pass the next test as well and would lose their second
  // number there. DECIMAL with 10 and 2 gives DECIMAL(10,2); a size of 0 means none.
  if (MyFieldTypeHasDecimals(t) && size != 0) return Format("%s(%d,%d)", name, size, decimals);
  if (MyFieldTypeHasSize(t, db) && size != 0) return Format("%s(%d)", name, size);
  if (MyFieldTypeIsEnumOrSet(t) && !values.empty()) return Format("%s(%s)", name, values);
  return name;
}

std::string ExtractMyTypeValues(const std::string& typeText) {
  // The lower-case copy serves the test alone. The values are cut from the text as given, brackets
  // included: enum('A','b') gives ('A','b').
  const std::string lower = LowerCase(typeText);
  if (!StartsStr("enum", lower) && !StartsStr("set", lower)) return {};
  const size_t p = typeText.find('(');
  return p == std::string::npos ? std::string() : typeText.substr(p);
}

// For "decimal(10,2) unsigned" this gives size 10 and decimals 2 and stops at the closing bracket.
// Without brackets the scan starts at the first character and stops at the first letter, so both
// numbers stay 0.
void ParseMyTypeDimension(const std::string& typeText, int& size, int& decimals, bool& hasParenthesis) {
  size = decimals = 0;
  const size_t open = typeText.find('(');
  hasParenthesis = open != std::string::npos;
  size_t i = hasParenthesis ? open + 1 : 0;
  bool second = false;
  for (; i < typeText.size(); ++i) {
    const char c = typeText[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      int& n = second ? decimals : size;
      // Further digits are ignored once the number has nine, which keeps it within an int: the
      // largest result is 999999999.
      if (n < 100000000) n = n * 10 + (c - '0');
    } else if (c == ',' && !second) {
      second = true;
    } else if (c != ' ') {
      break;
    }
  }
}

int64_t MyBitValueToInt(const std::string& raw) {
  uint64_t result = 0;
  // The first byte is the highest: the bytes 1 and 2 give 1 * 256 + 2 = 258. The sum is unsigned
  // because a BIT(64) value can use the top bit.
  for (unsigned char c : raw) result = result * 256 + c;
  return static_cast<int64_t>(result);
}

std::string MySQLLikeLiteral(const std::string& name) {
  std::string pattern;
  for (char c : name) {
    // LIKE reads % and _ as wildcards and the backslash as its escape, so order_id must be sent as
    // order\_id or it would also match orderXid.
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  return MySQLStringLiteral(pattern);
}

// ---------------------------------------------------------------------------------------
// TMyField

TMyDatabase* TMyField::GetMyDatabase() const {
  return dynamic_cast<TMyDatabase*>(GetDatabase());
}

int32_t TMyField::Version() const {
  TMyDatabase* db = GetMyDatabase();
  // Without a database -1 fails each "from version" test in AllowedFor and makes GetCreateSQL
  // choose its own version.
  return db ? db->ServerVersion() : -1;
}

void TMyField::SetFlags(TMyFieldFlags value) {
  // Like the other setters, it returns early on an equal value so that no change is recorded and
  // no needless ALTER TABLE is written.
  if (value == FFlags) return;
  FFlags = value;
  // NOT NULL turns the no-default marker into an empty text. DefaultClause writes no DEFAULT for
  // either of them on such a column.
  if (FFlags.Has(F::myffNotNull) && FDefaultValue == kMyNoDefault) FDefaultValue.clear();
  AddModification(mk::Altered);
}

void TMyField::SetFieldType(TMyFieldType value) {
  if (value == FFieldType) return;
  FFieldType = value;
  // Overwrites UseDimension, so a caller that wants another value must set it after the type.
  UseDimension = UseDimensionDefault(value);
  AddModification(mk::Altered);
}

void TMyField::SetDefaultValue(const std::string& value) {
  if (value == FDefaultValue) return;
  FDefaultValue = value;
  AddModification(mk::Altered);
}

void TMyField::SetValues(const std::string& value) {
  if (value == FValues) return;
  FValues = value;
  AddModification(mk::Altered);
}

void TMyField::SetCollation(const std::string& value) {
  if (value == FCollation) return;
  FCollation = value;
  AddModification(mk::Altered);
}

void TMyField::SetComment(const std::string& value) {
  if (value == FComment) return;
  FComment = value;
  AddModification(mk::Altered);
}

// Turns the stored value list into plain text without brackets and quotes: ('it''s','b') gives
// it's,b. The first pass splits at commas outside quotes, the second takes the quotes off each
// piece.
std::string TMyField::GetPureValues() const {
  std::string text = FValues;
  if (!text.empty() && text.front() == '(' && text.find(')') == text.size() - 1) text = text.substr(1, text.size() - 2);
  // Pieces at the commas that stand outside quoted values.
  std::vector<std::string> pieces;
  std::string cur;
  bool inQuote = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      if (inQuote && i + 1 < text.size() && text[i + 1] == '\'') {
        // The doubled quote is kept as two characters here, because the second pass needs both to
        // tell it from a closing quote.
        cur += "''";
        ++i;
        continue;
      }
      inQuote = !inQuote;
    }
    if (c == ',' && !inQuote) {
      pieces.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  pieces.push_back(cur);
  std::vector<std::string> out;
  for (std::string p : pieces) {
    p = Trim(p);
    if (!p.empty() && p.front() == '\'') {
      std::string v;
      for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] == '\'') {
          if (i + 1 < p.size() && p[i + 1] == '\'') {
            v += '\'';
            ++i;
          } else {
            break;
          }
        } else {
          v += p[i];
        }
      }
      p = Trim(v);
    }
    out.push_back(p);
  }
  std::string result = JoinStrings(out, ",");
  if (!result.empty() && result.back() == ',') result.pop_back();
  return result;
}

// Says which flags suit the present type. MyColumnDefinitionText asks this before it writes a
// flag, so one left over from an earlier type does no harm to the text.
bool TMyField::AllowedFor(TMyFieldFlag flag) const {
  const T t = FFieldType;
  const bool decimals = MyFieldTypeHasDecimals(t);
  const bool dates = Ord(t) >= Ord(T::myftDate) && Ord(t) <= Ord(T::myftYear);
  switch (flag) {
    case F::myffNotNull:
      return true;
    case F::myffAutoIncrement:
    case F::myffUnsigned:
      return IsInteger(t) || (decimals && Version() >= 40002);
    case F::myffZeroFill:
      return IsInteger(t) || decimals;
    case F::myffPriKey:
    case F::myffUnique:
      return IsInteger(t) || decimals || dates || MyFieldTypeIsChar(t);
    case F::myffBinary:
      return MyFieldTypeIsChar(t);
    default:
      return false;
  }
}

bool TMyField::IsFlagAllowed(TMyFieldFlag flag) const {
  // Values outside the flag range are turned away before the lookup.
  if (static_cast<unsigned>(flag) > 15) return false;
  return AllowedFor(flag);
}

std::string TMyField::GetCreateSQL() const {
  // A column of no known server's version is written as for every server from MySQL 5.7 and
  // MariaDB 10.2 on.
  const int32_t v = Version();
  return MyColumnDefinitionText(*this, v > 0 ? v : 50700, QuoteMyName(FName, GetMyDatabase()), {});
}

bool TMyField::WritesOnUpdate(int32_t version) const {
  // TIMESTAMP takes the clause on every version. DATETIME takes it from 5.6.5, so 50604 gives
  // false; an unknown version, 0 or less, counts as new enough.
  return !OnUpdate.empty() &&
         (FFieldType == T::myftTimestamp || (FFieldType == T::myftDateTime && (version <= 0 || version >= 50605)));
}

// Writes one statement for each recorded change that has a text, in the order of the list. A
// column outside a table or a MySQL database gives an empty string.
std::string TMyField::GetAlterSQL() const {
  TMyDatabase* db = GetMyDatabase();
  TMetaObject* parent = GetParentObject();
  if (!parent || !db) return {};
  const std::string head = "ALTER TABLE " + QuoteMyName(parent->Name(), db) + " ";
  const std::string d = GetCreateSQL();
  auto stmt = [&](const std::string& clause) { return head + clause + ";"; };
  const TModifyList& list = ChangeList();
  // With no recorded change the full definition is still written, as a MODIFY COLUMN.
  if (list.Count() == 0) return stmt("MODIFY COLUMN " + d);
  std::vector<std::string> parts;
  bool renamed = false;
  for (int i = 0; i < list.Count(); ++i) {
    const TModifyItem* r = list[i];
    switch (r->Kind) {
      case mk::Created: {
        auto* fields = dynamic_cast<TMyFields*>(GetCollection());
        // The place in the list decides the clause. Among a, b and c a new b has index 1 and gets
        // AFTER `a`; a new a gets FIRST; a new c needs nothing, since ADD COLUMN appends.
        const int idx = Index();
        if (fields && fields->Count() > 1 && idx == 0)
          parts.push_back(stmt("ADD COLUMN " + d + " FIRST"));
        else if (fields && fields->Count() > 1 && idx > 0 && idx < fields->Count() - 1)
          parts.push_back(stmt("ADD COLUMN " + d + " AFTER " + QuoteMyName(fields->GetItem(idx - 1)->Name(), db)));
        else
          parts.push_back(stmt("ADD COLUMN " + d));
        break;
      }
      case mk::Dropped:
        parts.push_back(stmt("DROP COLUMN " + QuoteMyName(FName, db)));
        break;
      case mk::Rename:
        // The record's text is the old name, and FName within d is the new one.
        parts.push_back(stmt("CHANGE COLUMN " + QuoteMyName(r->Text, db) + " " + d));
        renamed = true;
        break;
      case mk::Altered:
        // CHANGE COLUMN already carries the whole definition, so a MODIFY after it would only
        // repeat the work.
        if (!renamed) parts.push_back(stmt("MODIFY COLUMN " + d));
        break;
      case mk::PendingStatement:
        parts.push_back(r->Text);
        break;
      default:
        break;
    }
  }
  return JoinStrings(parts, "\r\n");
}

void TMyField::ApplyChanges() {
  if (TMyDatabase* db = GetMyDatabase()) {
    // The statements are built and run before the inherited step. If the script throws, that step
    // is not reached.
    const std::string sql = GetAlterSQL();
    if (!sql.empty()) db->ExecuteScript(sql);
  }
  TMetaField::ApplyChanges();
}

void TMyField::DoRefresh() {
  TMyDatabase* db = GetMyDatabase();
  // Without a connection this returns quietly and keeps the values it has.
  if (!db || !db->GetConnected()) return;
  auto* fields = dynamic_cast<TMyFields*>(GetCollection());
  if (!fields || !fields->OwnerIsTableOrView()) return;
  TMetaObject* parent = GetParentObject();
  const std::string sql =
      "SHOW FULL COLUMNS FROM " + QuoteMyCatalogName(parent->Name(), db) + " LIKE " + MySQLLikeLiteral(FName) + ";";
  int found = 0;
  RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) {
    // LIKE compares by the server's collation and may return other columns, so the name is checked
    // again before a row is taken.
    if (!SameText(q.FieldByName("Field").AsString(), FName)) return;
    ++found;
    fields->ReadFieldRow(*this, q);
  });
  // The column is gone from the server; raising here keeps old values from passing as fresh ones.
  if (found == 0) throw EMySQLMetaRefreshFail(parent->Name() + "." + FName, db->GetName());
}

void TMyField::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMyField*>(&source)) {
    // The fields are copied directly, not through the setters, so these lines record no change. A
    // new member of the column has to be added here by hand.
    FFlags = src->FFlags;
    FFieldType = src->FFieldType;
    FDefaultValue = src->FDefaultValue;
    FValues = src->FValues;
    FNativeType = src->GetNativeType();
    FCollation = src->FCollation;
    MovedOutOfRow = src->MovedOutOfRow;
    NumberAsText = src->NumberAsText;
    DefaultLeftOut = src->DefaultLeftOut;
    DefaultLeftOutReason = src->DefaultLeftOutReason;
    HoldsUtc = src->HoldsUtc;
    BecameVisible = src->BecameVisible;
    KeyLengthChosen = src->KeyLengthChosen;
    KeyTextType = src->KeyTextType;
    SourceLongest = src->SourceLongest;
    KeyLengthHeld = src->KeyLengthHeld;
    SourceSequence = src->SourceSequence;
    SourceNotNull = src->SourceNotNull;
    DefaultIsValue = src->DefaultIsValue;
    OnUpdate = src->OnUpdate;
  }
  TMetaField::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TMyFields

bool TMyFields::OwnerIsTableOrView() const {
  auto* owner = dynamic_cast<TPersistent*>(Owner());
  // A view is recognised by its class name, so the text must match what ClassName returns for it.
  return owner && (dynamic_cast<TMyTable*>(owner) || owner->ClassName() == "TMyView");
}

void TMyFields::DoRefresh() {
  TMetaFields::DoRefresh();
  RefreshFields(false);
}

void TMyFields::DoRefreshNames() {
  TMetaFields::DoRefreshNames();
  RefreshFields(true);
}

void TMyFields::RefreshFields(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !OwnerIsTableOrView()) return;
  auto* owner = dynamic_cast<TMetaObject*>(Owner());
  const std::string sql =
      "SHOW FULL COLUMNS FROM " + EscapeMyNameForOS(QuoteMyCatalogName(owner->Name(), db), db) + ";";
  // The cast relies on this collection holding TMyField items. The names-only refresh passes
  // through the same call with the flag set.
  RefreshMyCollection(db, *this, sql, namesOnly, 0, nullptr,
                      [this](TMetaObject* item, TMyQuery& q) { ReadFieldRow(*static_cast<TMyField*>(item), q); });
}

// Fills a column from one row of SHOW FULL COLUMNS. The type must come first: SetFieldType resets
// UseDimension, and the default below is read according to the type.
void TMyFields::ReadFieldRow(TMyField& f, TDataSet& q) const {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  const std::string t = Trim(q.FieldByName("Type").AsString());
  f.SetFieldType(StrToMyFieldType(t));
  f.SetNativeType(t);
  f.SetValues(ExtractMyTypeValues(t));
  int size = 0, decimals = 0;
  bool paren = false;
  ParseMyTypeDimension(t, size, decimals, paren);
  f.UseDimension = paren;
  f.SetSize(size);
  f.SetPrecision(decimals);
  const std::string lower = LowerCase(t);
  TMyFieldFlags flags;
  // The type text carries these words after the type: "int(10) unsigned zerofill" sets both flags.
  if (lower.find(" unsigned") != std::string::npos) flags = flags.With(F::myffUnsigned);
  if (lower.find(" zerofill") != std::string::npos) flags = flags.With(F::myffZeroFill);
  if (lower.find(" binary") != std::string::npos) flags = flags.With(F::myffBinary);
  if (!SameText(Trim(q.FieldByName("Null").AsString()), "YES")) flags = flags.With(F::myffNotNull);
  const std::string key = Trim(q.FieldByName("Key").AsString());
  // The server marks other indexed columns as MUL, which sets no flag here.
  if (SameText(key, "PRI"))
    flags = flags.With(F::myffPriKey);
  else if (SameText(key, "UNI"))
    flags = flags.With(F::myffUnique);
  const std::string extra = q.FieldByName("Extra").AsString();
  if (LowerCase(extra).find("auto_increment") != std::string::npos) flags = flags.With(F::myffAutoIncrement);
  // "on update current_timestamp(3)": the clause the column's text writes back.
  f.OnUpdate.clear();
  if (const size_t at = LowerCase(extra).find("on update "); at != std::string::npos) {
    // Skips the 10 characters of "on update " and takes the rest up to the next blank, in the
    // server's own spelling. OnUpdate is cleared above because the same column can be read again.
    const std::string rest = Trim(extra.substr(at + 10));
    f.OnUpdate = rest.substr(0, rest.find_first_of(" \t"));
  }
  // Set before the default, because SetFlags would turn the no-default marker of a NOT NULL column
  // into an empty text.
  f.SetFlags(flags);
  TField& def = q.FieldByName("Default");
  if (def.IsNull()) {
    f.SetDefaultValue(kMyNoDefault);
  } else if (f.FieldType() == T::myftBit) {
    std::string raw = def.Value().GetKind() == Variant::Kind::Bytes
                          ? std::string(def.AsBytes().begin(), def.AsBytes().end())
                          : def.AsString();
    int64_t n = 0;
    // A BIT default comes either as text such as b'101', read here digit by digit to 5, or as raw
    // bytes. Both end up as a decimal number, which DefaultClause writes unquoted.
    if (raw.size() >= 3 && (raw[0] == 'b' || raw[0] == 'B') && raw[1] == '\'' && raw.back() == '\'') {
      for (size_t i = 2; i + 1 < raw.size(); ++i) n = n * 2 + (raw[i] == '1' ? 1 : 0);
    } else {
      n = MyBitValueToInt(raw);
    }
    f.SetDefaultValue(std::to_string(n));
  } else {
    std::string value = def.AsString();
    // An empty default of CHAR or VARCHAR is kept as two quotes, since DefaultClause takes an
    // empty text to mean that there is no default.
    if (value.empty() && MyFieldTypeIsChar(f.FieldType())) value = "''";
    f.SetDefaultValue(value);
  }
  // Collation and comment are taken from 4.1 on; for an older server both are emptied, so nothing
  // from an earlier read stays behind.
  const bool v41 = db && db->ServerVersion() >= 40100;
  TField* coll = q.FindField("Collation");
  f.SetCollation(v41 && coll && !coll->IsNull() ? Trim(coll->AsString()) : std::string());
  TField* comment = q.FindField("Comment");
  f.SetComment(v41 && comment ? Trim(comment->AsString()) : std::string());
}
