/*
 * Supplies what the query builder needs to know about MySQL: quoting, reserved words, function and
 * operator names, version numbers, metadata loading, and the scanner and parser. The constructor
 * ties the MySQL extenders to the general node classes, which is what lets nodes carry and print
 * MySQL clauses. Metadata calls try a MySQL helper first and turn to TzqCatalogueDialect when it
 * gives no result. The server version is shared state: it is set by text or refreshed while
 * objects load, and SetupScanner hands it to each scanner. AnsiQuotes decides which scanner class
 * is made.
 */
#include "zqMYSQLSynProvider.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "MYSQLPars.h"
#include "MYSQLScan.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMYSQLNodes.h"
#include "zqMetadata.h"
#include "zqMetadataFetchers.h"
#include "zqMetadataProvider.h"
#include "zqServerWords.h"

namespace {
// The value itself carries no information; initializing it runs the lambda, which adds a factory
// to the list under the class name. The work happens during static initialization, with no call
// needed from elsewhere.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqMYSQLSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqMYSQLSyntaxProvider(owner));
  });
  return true;
}();

// 0 .. 99 as the version text writes a minor or patch part: two digits unless it is a
// multiple of ten, which is written as its one digit ("02", "23", "1" for 10; "0" for 0).
std::string VersionPart(int v) {
  if (v == 0) return "0";
  // So 7 gives "07" and 23 stays "23", while 10 and 20 fall through to the division below and give
  // "1" and "2".
  if (v < 10 || v % 10 != 0) return Format("%02d", v);
  return IntToStr(v / 10);
}

// The built-in functions, as they print.
const char* const kBuiltinFunctions[] = {"If",
                                         "IfNull",
                                         "NullIf",
                                         "ASCII",
                                         "Bin",
                                         "Bit_Length",
                                         "Char_Length",
                                         "Char",
                                         "Character_Length",
                                         "Concat_Ws",
                                         "Concat",
                                         "Conv",
                                         "ELT",
                                         "Export_Set",
                                         "Field",
                                         "Find_In_Set",
                                         "Format",
                                         "Hex",
                                         "Insert",
                                         "Instr",
                                         "LCase",
                                         "Left",
                                         "Length",
                                         "Load_File",
                                         "Locate",
                                         "Lower",
                                         "LPad",
                                         "LTrim",
                                         "Make_Set",
                                         "Mid",
                                         "Oct",
                                         "Octet_Length",
                                         "Ord",
                                         "Position",
                                         "Quote",
                                         "Repeat",
                                         "Replace",
                                         "Reverse",
                                         "Right",
                                         "RPad",
                                         "RTrim",
                                         "SoundEx",
                                         "Space",
                                         "StrCmp",
                                         "SubString_Index",
                                         "SubString",
                                         "SubStr",
                                         "Trim",
                                         "UCase",
                                         "UnHex",
                                         "Upper",
                                         "AddDate",
                                         "AddTime",
                                         "Convert_TZ",
                                         "CurDate",
                                         "Current_Date",
                                         "Current_Time",
                                         "Current_TimeStamp",
                                         "CurTime",
                                         "Date_Add",
                                         "Date_Format",
                                         "Date_Sub",
                                         "Date",
                                         "DateDiff",
                                         "Day",
                                         "DayName",
                                         "DayOfMonth",
                                         "DayOfWeek",
                                         "DayOfYear",
                                         "Extract",
                                         "From_Days",
                                         "From_UnixTime",
                                         "Get_Format",
                                         "Hour",
                                         "Last_Day",
                                         "LocalTime",
                                         "LocalTimestamp",
                                         "MakeDate",
                                         "MakeTime",
                                         "Microsecond",
                                         "Minute",
                                         "Month",
                                         "MonthName",
                                         "Now",
                                         "Period_Add",
                                         "Period_Diff",
                                         "Quarter",
                                         "Sec_To_Time",
                                         "Second",
                                         "Str_To_Date",
                                         "SubDate",
                                         "SubTime",
                                         "SysDate",
                                         "Time_Format",
                                         "Time_To_Sec",
                                         "Time",
                                         "TimeDiff",
                                         "Timestamp",
                                         "TimestampAdd",
                                         "TimestampDiff",
                                         "To_Days",
                                         "Unix_Timestamp",
                                         "UTC_Date",
                                         "UTC_Time",
                                         "UTC_Timestamp",
                                         "Week",
                                         "WeekDay",
                                         "WeekOfYear",
                                         "Year",
                                         "YearWeek",
                                         "Cast",
                                         "ExtractValue",
                                         "UpdateXML",
                                         "AES_Decrypt",
                                         "AES_Encrypt",
                                         "Benchmark",
                                         "Bit_Count",
                                         "Charset",
                                         "Coercibility",
                                         "Collation",
                                         "Compress",
                                         "Connection_Id",
                                         "Current_User",
                                         "Database",
                                         "Decode",
                                         "Default",
                                         "DES_Decrypt",
                                         "DES_Encrypt",
                                         "Encode",
                                         "Encrypt",
                                         "Found_Rows",
                                         "Get_Lock",
                                         "INet_AToN",
                                         "INet_NToA",
                                         "Is_Free_Lock",
                                         "Is_Used_Lock",
                                         "Last_Insert_Id",
                                         "Master_Pos_Wait",
                                         "MD5",
                                         "Name_Const",
                                         "Old_Password",
                                         "Password",
                                         "Release_Lock",
                                         "Row_Count",
                                         "Schema",
                                         "Session_User",
                                         "SHA1",
                                         "SHA",
                                         "Sleep",
                                         "System_User",
                                         "Uncompress",
                                         "Uncompressed_Length",
                                         "User",
                                         "UUID",
                                         "Values",
                                         "Version"};

std::string BackQuoted(const std::string& name) {
  return QuoteIdentifierText(name, "`", "`");
}
}  // namespace

bool MySQLHoldsNulOrDel(std::string_view word) {
  // The length 2 is given because the literal begins with a NUL. A view built from the bare
  // pointer would stop there, be empty, and match nothing.
  return word.find_first_of(std::string_view("\0\x7f", 2)) != std::string_view::npos;
}

std::string MySQLServerVersionText(int number) {
  // The number packs major * 10000 + minor * 100 + patch. For 50723 the parts are 5, 723 / 100 = 7
  // and 23, giving "5.07.23"; 51000 gives "5.1".
  std::string s = IntToStr(number / 10000) + "." + VersionPart(number % 10000 / 100);
  // A zero patch is left out, so 80000 reads "8.0". The minor part is always written, even when it
  // is zero.
  if (number % 100 != 0) s += "." + VersionPart(number % 100);
  return s;
}

TzqMYSQLSyntaxProvider::TzqMYSQLSyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  SetIdentCaseSens(icsNonSensitive);
  // Pairs each general node class with its MySQL extender class. MySQLExtender raises for a node
  // whose class has no pairing here, so a new extender needs its own line.
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TMYSQLSubQuerySelectExpressionExtender::StaticClass());
  RegisterExtender(&TSQLGroupByList::StaticClass(), &TMYSQLGroupByListExtender::StaticClass());
  RegisterExtender(&TastTokenString::StaticClass(), &TMYSQLastTokenStringExtender::StaticClass());
}

void TzqMYSQLSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  if (auto* s = dynamic_cast<const TzqMYSQLSyntaxProvider*>(&source)) {
    // The version travels as text and is parsed again, so whatever MySQLServerVersionText writes
    // must be read back by MySQLParseServerVersion as the same number. Going through the setter
    // also signals the change when the number differs.
    SetServerVersion(s->GetServerVersion());
    AutoCalcServerVersion = s->AutoCalcServerVersion;
    AnsiQuotes = s->AnsiQuotes;
  }
}

// Doubles each backslash and single quote, since MySQL reads a backslash as the start of an
// escape: it's becomes 'it''s' and a\b becomes 'a\\b'. MySQLUnquoteString turns both back into the
// original text. Other characters, line breaks included, pass through unchanged, and an empty
// value gives two quotes.
std::string TzqMYSQLSyntaxProvider::QuoteStringLiteral(const std::string& value) const {
  std::string out = "'";
  for (char c : value) {
    if (c == '\\') out += '\\';
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string TzqMYSQLSyntaxProvider::UnquoteStringLiteral(const std::string& literal) const {
  return MySQLUnquoteString(literal);
}

std::string TzqMYSQLSyntaxProvider::GetServerVersion() const {
  return MySQLServerVersionText(FServerVersion);
}

void TzqMYSQLSyntaxProvider::SetServerVersion(const std::string& text) {
  const int v = MySQLParseServerVersion(text);
  // Numbers are compared, not texts, so another spelling of the version already held changes
  // nothing and sends no signal.
  if (v == FServerVersion) return;
  FServerVersion = v;
  SignalChange();
}

bool TzqMYSQLSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  // A NUL or DEL anywhere in the text settles the answer before the word list is asked.
  if (MySQLHoldsNulOrDel(text)) return false;
  // Every word MySQL or MariaDB reserve (MySQLWords.h), those the grammar reads as names
  // (KEY, REPLACE, DIV, ...) among them.
  return !zqIsServerWord(TzqServerWords::swMySQL, text);
}

bool TzqMYSQLSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swMySQL, word);
}

// These names and those of GetAggregateNames do not overlap. Both methods clear the list first, so
// filling one list by calling both leaves only the names of the second call; use two lists to have
// them all.
void TzqMYSQLSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Bit_And", "Bit_Or", "Bit_XOr", "Std", "StdDev", "StdDev_Pop", "StdDev_Samp", "Var_Pop",
                        "Var_Samp", "Variance"})
    list.AddName(n, false);
}

void TzqMYSQLSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Avg", "Count", "Max", "Min", "Sum"}) list.AddName(n, false);
}

void TzqMYSQLSyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  // The base fills the list first and the MySQL names are added to it. There is no Clear here,
  // unlike in the aggregate lists.
  TzqBaseSyntaxProvider::GetBuiltinFunctionNames(list);
  for (const char* n : kBuiltinFunctions) list.AddBuiltinName(n);
}

namespace {
// Looked up by a string_view, so that a name folded on the stack needs no string of its own.
struct TSpellingHash {
  using is_transparent = void;
  // A std::string and a string_view with the same characters are guaranteed the same std::hash
  // value, so a key stored as a string can be found by a view. The lookup also needs
  // is_transparent here and std::equal_to<> in the map; without either, find would want a
  // std::string.
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

// Finds a built-in whatever the case of the name and returns the spelling to print: CONCAT_WS is
// folded to concat_ws and gives "Concat_Ws". Null means the name is no built-in. The pointer
// refers to a string literal of kBuiltinFunctions, so it stays valid and the caller must not free
// it.
const char* TzqMYSQLSyntaxProvider::BuiltinFunctionSpelling(std::string_view name) {
  // Built once, on the first call, and only read afterwards; the language makes that first
  // initialization safe across threads. The keys are the lower-case forms and the values the
  // printed ones.
  static const std::unordered_map<std::string, const char*, TSpellingHash, std::equal_to<>> spellings = [] {
    std::unordered_map<std::string, const char*, TSpellingHash, std::equal_to<>> m;
    for (const char* n : kBuiltinFunctions) m.emplace(LowerCase(n), n);
    return m;
  }();
  // The name in lower case (as LowerCase folds it); a name longer than every built-in's is none.
  static const size_t longest = [] {
    // Reads the finished map, so it has to be declared after it. With the present list the result
    // is 19, the length of Uncompressed_Length, and a name of 20 characters is turned away without
    // folding or hashing.
    size_t n = 0;
    for (const auto& e : spellings) n = std::max(n, e.first.size());
    return n;
  }();
  if (name.size() > longest) return nullptr;
  char folded[64];
  // Reached only if the function list gains a name of more than 64 characters. It folds into a
  // string of its own, so the loop below can't write past the buffer.
  if (name.size() > sizeof folded) {
    auto it = spellings.find(LowerCase(name));
    return it == spellings.end() ? nullptr : it->second;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Folds A to Z only and leaves every other byte alone, whatever the locale. This must agree
    // with the LowerCase that made the keys, or a listed name would not be found.
    folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  // The buffer has no terminating NUL, so the view is given its length.
  auto it = spellings.find(std::string_view(folded, name.size()));
  return it == spellings.end() ? nullptr : it->second;
}

void TzqMYSQLSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  // <=> is MySQL's NULL-safe equality: NULL <=> NULL is true, where NULL = NULL is NULL.
  for (const char* op : {"=", "<=>", "<", "<=", ">", ">=", "<>", "!="}) list.Add(op);
}

void TzqMYSQLSyntaxProvider::GetCriterionOperators(TStringList& list) const {
  // Starts from the general operators and appends those of MySQL, while GetComparisonOperators
  // clears the list and gives a complete set.
  TzqBaseSyntaxProvider::GetCriterionOperators(list);
  for (const char* op : {"<=>", "Regexp", "RLike", "Sounds Like"}) list.Add(op);
}

// Builds a query that returns column descriptions but no rows. With no columns and the name t it
// reads "select * from t a where 0<>0 limit 0". The columns and name go in as they are, so any
// quoting they need must be done beforehand, and a column may be qualified with the alias a.
std::string TzqMYSQLSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& name) const {
  return "select " + (columns.empty() ? std::string("*") : columns) + " from " + name + " a where 0<>0 limit 0";
}

// Names the few types that take a length and answers true for all others, such as int, text or an
// empty name. The whole text is compared, so pass the bare type name: varchar gives false, but
// varchar(20) gives true.
bool TzqMYSQLSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  for (const char* t : {"char", "varchar", "binary", "varbinary"})
    if (SameText(typeName, t)) return false;
  return true;
}

int TzqMYSQLSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int r = MySQLIsSupportConnectedServer(ctx.MetadataProvider());
  // A result of 3 passes the question on to the catalogue dialect; any other result is final.
  return r == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : r;
}

void TzqMYSQLSyntaxProvider::GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  // False from the helper means the list has to come from the catalogue dialect.
  if (!MySQLGetDatabasesList(ctx, list)) TzqCatalogueDialect::GetDatabasesList(ctx, list);
}

void TzqMYSQLSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                 TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (AutoCalcServerVersion) {
    // 0: no server could be asked; the version held (set by hand, or read before) stays.
    const int v = MySQLGetServerVersion(ctx.MetadataProvider());
    // Writes the field directly, so unlike SetServerVersion it sends no change signal while a load
    // is running. Scanners set up from now on receive the new number.
    if (v != 0) FServerVersion = v;
  }
  if (!MySQLLoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqMYSQLSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                   TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  // The MySQL helper is tried in every case. Only when it returns false does
  // TryToSelectLinksViaDriver decide whether the catalogue dialect is asked, so with that switch
  // off a failed attempt loads nothing further.
  if (!MySQLLoadMetadataRelations(ctx, container, filter, database) && TryToSelectLinksViaDriver)
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

std::unique_ptr<TSQLQualifiedName> TzqMYSQLSyntaxProvider::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  // A null name from the helper means it found none, and the catalogue dialect answers instead.
  if (auto name = MySQLGetDefaultDatabaseName(ctx)) return name;
  return TzqCatalogueDialect::GetDefaultDatabaseName(ctx);
}

// For an object orders in the database shop the result is "show columns from `shop`.`orders`";
// without a database it is "show columns from `orders`". Each part is quoted by itself, so the
// dots between parts stay outside the quotes.
std::string TzqMYSQLSyntaxProvider::ShowColumnsSQL(const TzqMetadataObject& object) {
  std::string db;
  const TSQLQualifiedName& d = object.Database();
  for (int i = d.PartCount() - 1; i >= 0; --i) {  // outermost part first
    const auto* part = dynamic_cast<const TastToken*>(d.Part(i));
    // A part that is not a token or has no text is skipped together with its dot, so no empty pair
    // of quotes gets into the name.
    if (!part || part->Text().empty()) continue;
    db += BackQuoted(std::string(part->Text())) + ".";
  }
  return "show columns from " + db + BackQuoted(std::string(object.Name().Text()));
}

void TzqMYSQLSyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  TzqMetadataFieldsFetcherFromQuery f(ctx);
  // The names set below are the column headings of MySQL's SHOW COLUMNS result, so they depend on
  // this statement and must change with it.
  f.SQL = ShowColumnsSQL(object);
  f.NameFieldName = "Field";
  // MySQL reports the type with its length or other details in the same text, as in varchar(20).
  f.TypeNameFieldName = "Type";
  f.DefaultValueFieldName = "Default";
  f.NullableFieldName = "Null";
  // The Null column holds YES or NO, and NO is the value that marks a field as not nullable.
  f.NullableFalseValue = {Variant("NO")};
  f.PrimaryKeyFieldName = "Key";
  // Key can also hold UNI or MUL for other indexes; only PRI marks a primary key column.
  f.PrimaryKeyTrueValue = {Variant("PRI")};
  // Comes last, because the query and every column mapping have to be in place before rows are
  // read into the object's fields.
  f.Fetch(object.GetFields());
}

std::unique_ptr<TzqBaseScanner> TzqMYSQLSyntaxProvider::NewScanner() const {
  // The flag is read when the scanner is made. Changing AnsiQuotes later has no effect on a
  // scanner that already exists, only on the next one.
  if (AnsiQuotes) return std::make_unique<MYSQLANSIScanner>();
  return std::make_unique<MYSQLScanner>();
}

void TzqMYSQLSyntaxProvider::SetupScanner(TzqBaseScanner& scanner) const {
  // NewScanner does not set the version, so a new scanner needs this call before it reads text
  // that depends on it. The number is copied as it stands now; a later version change calls for
  // another setup.
  scanner.ServerVersion = FServerVersion;
}

std::unique_ptr<TzqBaseParser> TzqMYSQLSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                 TzqBaseSQLContext* context) const {
  // Both scanner classes feed this one parser, so the difference AnsiQuotes makes has to be
  // settled in the scanner's tokens.
  return std::make_unique<MYSQLParser>(scanner, context);
}
