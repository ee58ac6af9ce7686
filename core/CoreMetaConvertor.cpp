/*
 * Supplies the name checks, type rule lookup and default translation that a target convertor
 * builds on; DoConvert does nothing here and is meant for the derived class. Construct has to run
 * before names are made, because it creates the options that the naming methods read. A name goes
 * through MakeValidName and is then numbered against a register until it is free; Convert empties
 * both registers at its start. A default goes through CleanDefault, which strips the source's
 * quoting, and ConvertDefaultValue then picks a target literal, the cleaned text or nothing.
 */
#include "CoreMetaConvertor.h"

#include "Exception.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// The dynamic_cast accepts T and classes derived from it. The exception comes before an Assign has
// copied its first field, so a refused source leaves the target as it was; target only lends its
// class name to the message.
template <class T>
const T& SourceAs(const TPersistent& source, const TPersistent& target) {
  auto* s = dynamic_cast<const T*>(&source);
  if (!s) throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
  return *s;
}

// Keeps table and item apart in a register key: without it, item "bc" of table "a" and item "c" of
// table "ab" would both be "abc".
const char* const kItemSeparator = "<<X?X>>";

// The whole text has to equal a word: "now() + 1" is not found by "now()".
bool InList(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (SameText(text, w)) return true;
  return false;
}

// A plain number, optionally negative: "-1", "2.50".
bool IsSignedNumber(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  // Stops an empty text and a lone "-".
  if (i >= s.size()) return false;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9')
      digits = true;
    else if (s[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  // At least one digit is needed, so "." and "-." fail, while ".5" and "5." pass.
  return digits;
}

// The text is one pair of brackets around the rest: "(0)", not "(a)+(b)".
bool IsEnclosedInBrackets(const std::string& s) {
  // Three characters at least, so "()" is never stripped down to an empty text.
  if (s.size() < 3 || s.front() != '(' || s.back() != ')') return false;
  int depth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(')
      ++depth;
    else if (s[i] == ')') {
      --depth;
      // Back at depth 0 before the end means the first bracket does not pair with the last:
      // "(1)+(1)" gets there at index 2 of 7.
      if (depth == 0 && i + 1 < s.size()) return false;
    }
  }
  return depth == 0;
}

// The '\0' stands for a closing quote equal to the opening one. A text in neither quote comes back
// unchanged.
std::string Dequote(const std::string& s) {
  return DequoteText(DequoteText(s, '\'', '\0'), '"', '\0');
}

// The text is one constant in that quote, its inner quotes doubled: 'it''s', not 'a'||'b'.
bool IsOneQuoted(const std::string& s, char quote) {
  // With one character, the same quote would count as both the front and the back.
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return false;
  // Looks at the inner characters only. A quote there needs a second one right after it, which the
  // ++i steps over: 'it''s' passes, 'a'||'b' fails at index 2.
  for (size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] == quote && s[++i] != quote) return false;
  return true;
}

// MySQL's current_timestamp(), now(3) and the like: the time of the insert, with or without
// the digits of a fraction of a second.
bool IsCurrentTimestampCall(const std::string& s) {
  const std::string lower = LowerCase(s);
  for (const char* name : {"current_timestamp(", "now("}) {
    const size_t n = std::char_traits<char>::length(name);
    // The name includes its opening bracket, so a longer text ending in ")" is a complete call.
    if (lower.size() <= n || lower.compare(0, n, name) != 0 || lower.back() != ')') continue;
    // Starts true so that empty brackets pass. "now()" has n = 4 and 5 characters, so the loop
    // below does not run; "current_timestamp(3)" has n = 18 and checks just the "3".
    bool digits = true;
    for (size_t i = n; i + 1 < lower.size(); ++i)
      if (lower[i] < '0' || lower[i] > '9') digits = false;
    if (digits) return true;
  }
  return false;
}

// A quoted constant followed by more than a cast: an expression ('a' || 'b').
bool QuotedThenMore(const std::string& s) {
  if (s.empty() || (s[0] != '\'' && s[0] != '"')) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] != s[0]) continue;
    // A doubled quote belongs to the constant; both characters are stepped over.
    if (i + 1 < s.size() && s[i + 1] == s[0]) {
      ++i;
      continue;
    }
    // The first lone quote closes the constant and what follows decides: "||'b'" gives true,
    // "::regclass" or the end of the text gives false.
    return i + 1 < s.size() && s.compare(i + 1, 2, "::") != 0;
  }
  return false;
}

}  // namespace

// ---- options and rules ----

const TPropTable* TCoreDBConvertorOptions::Published() const {
  using T = TCoreDBConvertorOptions;
  // Built at the first call and shared by all objects of the class; being static, it outlives the
  // pointer returned.
  static const TPropTable t(nullptr, {
                                         Prop::Integer<T>("NameRules", &T::NameRules),
                                         Prop::Integer<T>("NamesCase", &T::NamesCase),
                                         Prop::Boolean<T>("UseTargetNameRules", &T::UseTargetNameRules),
                                         Prop::Boolean<T>("ConvertDefaults", &T::ConvertDefaults),
                                         Prop::Boolean<T>("KeepNotNull", &T::KeepNotNull),
                                         Prop::Boolean<T>("ConvertNames", &T::ConvertNames),
                                     });
  return &t;
}

void TCoreDBConvertorOptions::Assign(const TPersistent& source) {
  // Fails on a foreign class before anything is copied. The fields are listed by hand, so a new
  // option needs its own line below.
  const auto& s = SourceAs<TCoreDBConvertorOptions>(source, *this);
  NameRules = s.NameRules;
  NamesCase = s.NamesCase;
  UseTargetNameRules = s.UseTargetNameRules;
  ConvertDefaults = s.ConvertDefaults;
  KeepNotNull = s.KeepNotNull;
  ConvertNames = s.ConvertNames;
}

const TPropTable* TCoreFieldMap::Published() const {
  using T = TCoreFieldMap;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("SourceTypeName", &T::SourceTypeName),
                                         Prop::Enum<T>("SourceFieldType", SQLFieldTypeNames(), &T::SourceFieldType),
                                         Prop::Integer<T>("Size", &T::Size),
                                         Prop::Integer<T>("Precision", &T::Precision),
                                         Prop::Boolean<T>("Enabled", &T::Enabled),
                                         Prop::Boolean<T>("MaxSize", &T::MaxSize),
                                     });
  return &t;
}

void TCoreFieldMap::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TCoreFieldMap>(source, *this);
  SourceTypeName = s.SourceTypeName;
  SourceFieldType = s.SourceFieldType;
  Size = s.Size;
  Precision = s.Precision;
  Enabled = s.Enabled;
  MaxSize = s.MaxSize;
}

// Add casts what this factory makes to TCoreFieldMap without a check, so the factory has to return
// that class or one derived from it.
TCoreFieldMaps::TCoreFieldMaps(TCoreFieldMapClass itemClass) : FItemClass(std::move(itemClass)) {}

int TCoreFieldMaps::IndexOfMap(const std::string& typeText, TSQLFieldType fieldType) const {
  int byType = -1, catchAll = -1;
  for (int i = 0; i < Count(); ++i) {
    const TCoreFieldMap* m = GetItem(i);
    if (!m->Enabled) continue;
    // Ends the search at once, so an equal type text wins even over a matching field type earlier
    // in the list.
    if (!m->SourceTypeName.empty() && SameText(m->SourceTypeName, typeText)) return i;
    // Only remembered, because a later rule may still match by text. The test on byType < 0 keeps
    // the first of several.
    if (byType < 0 && m->SourceFieldType == fieldType) byType = i;
    if (catchAll < 0 && m->SourceFieldType == TSQLFieldType::sqlftUnknown) catchAll = i;
  }
  return byType >= 0 ? byType : catchAll;
}

// ---- the convertor ----

TCoreDBConvertor::TCoreDBConvertor() = default;
TCoreDBConvertor::~TCoreDBConvertor() = default;

// Kept out of the constructor because virtual calls made there would not reach the factories of
// the derived class.
void TCoreDBConvertor::Construct() {
  FOptions = CreateOptions();
  FFieldMaps = CreateFieldMaps();
  // Comes after CreateOptions, since the base IsCaseSensitive reads NameRules from the options.
  FNamesCaseSensitive = IsCaseSensitive();
  // Last, so that a derived Initialize finds the options and the type map in place.
  Initialize();
}

std::unique_ptr<TCoreDBConvertorOptions> TCoreDBConvertor::CreateOptions() {
  return std::make_unique<TCoreDBConvertorOptions>();
}

std::unique_ptr<TCoreFieldMaps> TCoreDBConvertor::CreateFieldMaps() {
  return std::make_unique<TCoreFieldMaps>();
}

void TCoreDBConvertor::DoConvert(TCoreDatabase&, TMetaDatabase&) {}

void TCoreDBConvertor::Convert(TCoreDatabase& source, TMetaDatabase& target) {
  FTableNames.clear();
  FItemNames.clear();
  FSource = &source;
  FTarget = &target;
  try {
    DoConvert(source, target);
  } catch (...) {
    FSource = nullptr;
    FTarget = nullptr;
    // Passes on the same exception once the pointers are cleared, so neither way out leaves them
    // pointing at databases the caller may destroy.
    throw;
  }
  FSource = nullptr;
  FTarget = nullptr;
}

void TCoreDBConvertor::SetObjectSelected(bool selected, TCoreItemId id) {
  if (selected)
    FSelection.insert(id);
  else
    FSelection.erase(id);
}

bool TCoreDBConvertor::IsObjectSelected(TCoreItemId id) const {
  return FSelection.count(id) != 0;
}

// Letter case of ASCII letters ignored unless the name rules count it, as names compare
// on the target.
std::string TCoreDBConvertor::NameKey(const std::string& name) const {
  return FNamesCaseSensitive ? name : UpperCase(name);
}

bool TCoreDBConvertor::IsCaseSensitive() const {
  // Rule set 0 counts as long as there are no options.
  return NameRulesCaseSensitive(FOptions ? FOptions->NameRules : 0);
}

bool TCoreDBConvertor::IsValidTableNameChar(char32_t c) const {
  // The range test has to come before the cast: U+0141 cut to one byte would be 0x41 and pass as
  // "A".
  return c < 0x80 && IsValidNameChar(static_cast<char>(c), FOptions->NameRules);
}

int TCoreDBConvertor::GetMaxTableNameLength() const {
  return MaxTableNameLength(FOptions->NameRules);
}

bool TCoreDBConvertor::IsValidFieldNameChar(char32_t c) const {
  return c < 0x80 && IsValidNameChar(static_cast<char>(c), FOptions->NameRules);
}

int TCoreDBConvertor::GetMaxFieldNameLength() const {
  return MaxFieldNameLength(FOptions->NameRules);
}

bool TCoreDBConvertor::IsValidFirstNameChar(char32_t c) const {
  return c < 0x80 && IsValidNameStartChar(static_cast<char>(c), FOptions->NameRules);
}

bool TCoreDBConvertor::IsReservedWord(const std::string&) const {
  return false;
}

// Copies valid characters, turns each run of others into one "_", then falls back on or prepends
// defaultWord and sets the letter case. "a  -- b" gives "a_b"; "2009" with "table" gives
// "table2009".
std::string TCoreDBConvertor::MakeValidName(const std::string& name, const std::string& defaultWord,
                                            bool forItem) const {
  const size_t maxLength = static_cast<size_t>(forItem ? GetMaxFieldNameLength() : GetMaxTableNameLength());
  std::string result;
  size_t length = 0;
  bool inInvalidRun = false, copiedValid = false;
  size_t i = 0;
  while (i < name.size()) {
    // Advances i past one whole UTF-8 character, so the loop has no step of its own and length
    // counts characters, not bytes.
    const char32_t c = NextUtf8(name, i);
    const bool valid = forItem ? IsValidFieldNameChar(c) : IsValidTableNameChar(c);
    if (valid) {
      if (length + 1 > maxLength) break;
      AppendUtf8(result, c);
      ++length;
      inInvalidRun = false;
      copiedValid = true;
    } else if (!inInvalidRun) {
      if (length + 1 > maxLength) break;
      result += '_';
      ++length;
      inInvalidRun = true;
    }
  }
  // Nothing but replaced characters: the name had no valid character at all.
  if (!copiedValid) result.clear();

  if (result.empty()) {
    result = defaultWord;
  } else {
    bool onlyNumber = true;
    for (char ch : result)
      if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == ',')) onlyNumber = false;
    size_t first = 0;
    // "1.5" has become "1_5" under the base rules, which is no plain number, but its first
    // character is refused and the result is "table1_5".
    if (onlyNumber || !IsValidFirstNameChar(NextUtf8(result, first))) result = defaultWord + result;
  }
  // The case change comes last so that it reaches defaultWord too: an empty name with upper case
  // gives "TABLE".
  if (FOptions->NamesCase == 1)
    result = Utf8Lower(result);
  else if (FOptions->NamesCase == 2)
    result = Utf8Upper(result);
  return result;
}

std::string TCoreDBConvertor::GetUniqueTableName(const std::string& name, const std::string& defaultWord) {
  const std::string valid = MakeValidName(name, defaultWord, false);
  int counter = 0;
  std::string suffix;
  // A name that is just the default word is numbered from the start: "table1", "table2". Other
  // names get their first number at the second use: "t", "t1", "t2".
  if (valid == defaultWord) {
    suffix = "1";
    counter = 1;
  }
  while (FTableNames.count(NameKey(valid + suffix)) != 0) suffix = std::to_string(++counter);
  // The register holds the NameKey form, while the caller gets the name in its own letter case.
  FTableNames.insert(NameKey(valid + suffix));
  return valid + suffix;
}

std::string TCoreDBConvertor::GetUniqueTableItemName(const std::string& itemName, const std::string& tableName,
                                                     bool reset, const std::string& defaultWord) {
  // Drops the item names of all tables, not just those of tableName.
  if (reset) FItemNames.clear();
  const std::string valid = MakeValidName(itemName, defaultWord, true);
  const std::string prefix = tableName + kItemSeparator;
  int counter = 0;
  std::string suffix;
  if (valid == defaultWord) {
    suffix = "1";
    counter = 1;
  }
  while (FItemNames.count(NameKey(prefix + valid + suffix)) != 0) suffix = std::to_string(++counter);
  FItemNames.insert(NameKey(prefix + valid + suffix));
  return valid + suffix;
}

TServerKind TCoreDBConvertor::SourceServerKind(const TCoreField& field) const {
  // The field's own database comes first, so defaults can be translated outside Convert too, when
  // FSource is null.
  if (const TCoreDatabase* db = field.GetDatabase()) return db->ServerKind;
  return FSource ? FSource->ServerKind : ServerKind::Unknown;
}

std::string TCoreDBConvertor::CleanDefault(const TCoreField& field, bool* quoted, bool* expression) const {
  const TServerKind kind = SourceServerKind(field);
  std::string text = field.DefaultValue;
  // The cast has to go before the quote test, or 'abc'::character varying would not be seen as one
  // quoted constant.
  if (kind == ServerKind::PostgreSQL) {
    for (const char* ending : {"::character varying", "::bpchar", "::text"})
      if (EndsWithText(ending, text, true)) text.resize(text.size() - std::char_traits<char>::length(ending));
  }
  bool isQuoted = IsOneQuoted(text, '\'') || IsOneQuoted(text, '"');
  // Left untouched for one quoted constant, so the caller has to start the flag as false.
  if (expression && !isQuoted) *expression = QuotedThenMore(text);
  text = Dequote(text);
  if (kind == ServerKind::MSSQL) {
    // SQL Server wraps defaults in brackets, often twice: ((0)).
    while (IsEnclosedInBrackets(text)) text = text.substr(1, text.size() - 2);
    // The quotes may only show once the brackets are gone: ('a-b') becomes 'a-b' and then a-b, so
    // the test is made again.
    if (IsOneQuoted(text, '\'')) {
      isQuoted = true;
      text = Dequote(text);
    }
    // N'abc' loses its N and its quotes for other targets; a SQL Server target keeps the text as
    // it stands.
    if (GetTargetServerKind() != ServerKind::MSSQL && StartsStr("N'", text)) {
      isQuoted = IsOneQuoted(text.substr(1), '\'');
      text = Dequote(text.substr(1));
    }
  }
  if (quoted) *quoted = isQuoted;
  return text;
}

std::string TCoreDBConvertor::ConvertDefaultValue(const TCoreField& field) const {
  bool quoted = false, expression = false;
  const std::string text = CleanDefault(field, &quoted, &expression);
  if (expression) return {};
  // A quoted constant is a text, not a word of the lists: 'now()' stays that text.
  if (quoted) return text.empty() ? GetLiteralText(LiteralKind::EmptyText) : text;
  // Has to come before the general list below, which holds CURRENT_TIMESTAMP as well and would
  // give the CurrentDateTime literal.
  if (SourceServerKind(field) == ServerKind::MSSQL && InList(text, {"CURRENT_TIMESTAMP", "current timestamp"}))
    return GetLiteralText(LiteralKind::MSSQLCurrentTimestamp);
  if (InList(text, {"1", "true", "yes", "=yes"})) return GetLiteralText(LiteralKind::True);
  if (InList(text, {"0", "false", "no", "=no"})) return GetLiteralText(LiteralKind::False);
  if (InList(text, {"current_date", "current date", "=date()"})) return GetLiteralText(LiteralKind::CurrentDate);
  // Known calls are matched before the test for brackets below, which would drop "now()" as an
  // expression.
  if (InList(text, {"now()", "CURRENT_TIMESTAMP", "getdate()", "sysdate", "=now()"}) || IsCurrentTimestampCall(text))
    return GetLiteralText(LiteralKind::CurrentDateTime);
  if (InList(text, {"user_name()", "CURRENT_USER"})) return GetLiteralText(LiteralKind::CurrentUser);
  // A negative number is a value, not an expression.
  if (IsSignedNumber(text)) return text;
  if (text.find_first_of("+-\\*()\r\n") != std::string::npos) return {};
  // "CREATE TABLE x" has none of the characters tested above, so it is caught by its first word.
  if (LowerCase(text).find("create ") != std::string::npos) return {};
  return text;
}
