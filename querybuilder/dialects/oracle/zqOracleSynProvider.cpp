/*
 * Gives the query builder its Oracle behaviour: which scanner and parser read the text, which
 * names count as functions, aggregates and reserved words, and how metadata is read from the
 * server. The constructor ties the Oracle extenders to the shared node classes, so parsed trees
 * can carry the Oracle clauses. The chosen server version is the main state; it filters the
 * aggregates and is handed to each parser in SetupParser. Metadata calls try the Oracle helpers
 * first and fall back to TzqCatalogueDialect when these give no answer. Fields are read by a query
 * on the ALL_ views, built and run in LoadFieldsBySQL.
 */
#include "zqOracleSynProvider.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ORACLEPars.h"
#include "ORACLEScan.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadata.h"
#include "zqMetadataFetchers.h"
#include "zqMetadataProvider.h"
#include "zqOracleNodes.h"
#include "zqServerWords.h"

namespace {
// The constant exists for its initialiser, which runs during static initialisation and adds a
// factory under the class name. Code that looks the provider up by that string depends on the
// spelling, so renaming the class must not change it unnoticed.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqOracleSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqOracleSyntaxProvider(owner));
  });
  return true;
}();

// Oracle's built-in functions, spelled as they print. NLS_InitCap is written NLS_InotCap in
// the list this one was taken from.
const char* const kBuiltinFunctions[] = {"Abs",
                                         "ACos",
                                         "ASin",
                                         "ATan",
                                         "ATan2",
                                         "BitAnd",
                                         "Ceil",
                                         "Cos",
                                         "CosH",
                                         "Exp",
                                         "Floor",
                                         "Ln",
                                         "Log",
                                         "Mod",
                                         "NanVl",
                                         "Power",
                                         "Remainder",
                                         "Round",
                                         "Sign",
                                         "Sin",
                                         "SinH",
                                         "SqRt",
                                         "Tan",
                                         "TanH",
                                         "Trunc",
                                         "Width_Bucket",
                                         "Chr",
                                         "Concat",
                                         "InitCap",
                                         "Lower",
                                         "LPad",
                                         "LTrim",
                                         "NLS_InitCap",
                                         "NLS_Lower",
                                         "NLSSort",
                                         "NLS_Upper",
                                         "RegExp_Replace",
                                         "RegExp_SubStr",
                                         "Replace",
                                         "RPad",
                                         "RTrim",
                                         "SoundEx",
                                         "SubStr",
                                         "Translate",
                                         "Treat",
                                         "Trim",
                                         "Upper",
                                         "NLS_Charset_Decl_Len",
                                         "NLS_Charset_Id",
                                         "NLS_Charset_Name",
                                         "ASCII",
                                         "Instr",
                                         "Length",
                                         "RegExp_Instr",
                                         "Add_Months",
                                         "Current_Timestamp",
                                         "DbTimeZone",
                                         "Extract",
                                         "From_TZ",
                                         "Last_Day",
                                         "LocalTimestamp",
                                         "Months_Between",
                                         "New_Time",
                                         "Next_Day",
                                         "NumToDSInterval",
                                         "NumToYMInterval",
                                         "SessionTimeZone",
                                         "Sys_Extract_UTC",
                                         "SysDate",
                                         "SysTimestamp",
                                         "To_Char",
                                         "To_Timestamp",
                                         "To_Timestamp_TZ",
                                         "To_DSInterval",
                                         "To_YMInterval",
                                         "TZ_Offset",
                                         "Greatest",
                                         "Least",
                                         "ASCIIStr",
                                         "Bin_To_Num",
                                         "Cast",
                                         "CharToRowId",
                                         "Compose",
                                         "Convert",
                                         "Decompose",
                                         "HexToRaw",
                                         "RawToHex",
                                         "RawToNHex",
                                         "RowIdToChar",
                                         "RowIdToNChar",
                                         "SCN_To_Timestamp",
                                         "Timestamp_To_SCN",
                                         "To_Binary_Double",
                                         "To_Binary_Float",
                                         "To_CLOB",
                                         "To_Date",
                                         "To_LOB",
                                         "To_Multi_Byte",
                                         "To_NChar",
                                         "To_NCLOB",
                                         "To_Number",
                                         "To_Single_Byte",
                                         "UniStr",
                                         "BFileName",
                                         "Empty_BLOB",
                                         "Empty_CLOB",
                                         "Cardinality",
                                         "Collect",
                                         "PowerMultiSet",
                                         "PowerMultiSet_By_Cardinality",
                                         "SET",
                                         "Sys_Connect_By_Path",
                                         "Cluster_Id",
                                         "Cluster_Probability",
                                         "Cluster_Set",
                                         "Feature_Id",
                                         "Feature_Set",
                                         "Feature_Value",
                                         "Prediction",
                                         "Prediction_Bounds",
                                         "Prediction_Cost",
                                         "Prediction_Details",
                                         "Prediction_Probability",
                                         "Prediction_Set",
                                         "AppendChildXML",
                                         "DeleteXML",
                                         "Depth",
                                         "ExistsNode",
                                         "ExtractValue",
                                         "InsertChildXML",
                                         "InsertXMLBefore",
                                         "Path",
                                         "Sys_DbURIGen",
                                         "Sys_XMLAgg",
                                         "Sys_XMLGen",
                                         "UpdateXML",
                                         "XMLAgg",
                                         "XMLCast",
                                         "XMLCData",
                                         "XMLColAttVal",
                                         "XMLComment",
                                         "XMLConcat",
                                         "XMLDiff",
                                         "XMLElement",
                                         "XMLExists",
                                         "XMLForest",
                                         "XMLParse",
                                         "XMLPatch",
                                         "XMLPi",
                                         "XMLQuery",
                                         "XMLRoot",
                                         "XMLSequence",
                                         "XMLSerialize",
                                         "XMLTable",
                                         "XMLTransform",
                                         "Decode",
                                         "Dump",
                                         "Ora_Hash",
                                         "VSize",
                                         "Coalesce",
                                         "LnNVL",
                                         "NullIf",
                                         "NVL",
                                         "NVL2",
                                         "Sys_Context",
                                         "Sys_GUID",
                                         "Sys_TypeId",
                                         "UId",
                                         "User",
                                         "UserEnv",
                                         "Value"};

// Aggregates, with the first version that has each.
struct TAggregate {
  // Doubles as the printed spelling and, once folded, as the lookup key in AggregateSpelling.
  const char* Name;
  TzqQBServerVersionOracle Since;
};
// Since is compared with >=, so an entry holds for its version and all later ones. A name may be
// entered more than once with different versions; AggregateSpelling then takes the first entry, in
// list order, that the server version allows.
const TAggregate kAggregates[] = {
    {"Avg", svOracle7},
    {"Collect", svOracle10},
    {"Corr", svOracle7},
    {"Count", svOracle7},
    {"Covar_Pop", svOracle7},
    {"Covar_Samp", svOracle7},
    {"Cume_Dist", svOracle9},
    {"Dense_Rank", svOracle9},
    {"First", svOracle9},
    {"Group_Id", svOracle9},
    {"Grouping", svOracle7},
    {"Grouping_Id", svOracle9},
    {"Last", svOracle9},
    {"Max", svOracle7},
    {"Median", svOracle10},
    {"Min", svOracle7},
    {"Percentile_Cont", svOracle9},
    {"Percentile_Disc", svOracle9},
    {"Percent_Rank", svOracle9},
    {"Rank", svOracle9},
    {"Regr_", svOracle7},
    {"Stats_Binomial_Test", svOracle10},
    {"Stats_CrossTab", svOracle10},
    {"Stats_F_Test", svOracle10},
    {"Stats_KS_Test", svOracle10},
    {"Stats_Mode", svOracle10},
    {"Stats_MW_Test", svOracle10},
    {"Stats_One_Way_Anova", svOracle10},
    {"Stats_T_Test_", svOracle10},
    {"Stats_WSR_Test", svOracle10},
    {"StdDev", svOracle7},
    {"StdDev_Pop", svOracle7},
    {"StdDev_Samp", svOracle7},
    {"Sum", svOracle7},
    {"Var_Pop", svOracle7},
    {"Var_Samp", svOracle7},
    {"Variance", svOracle7},
};

// Turns a name node into text through the context's builder for real, unquoted names.
// LoadFieldsBySQL compares the result with catalogue columns and reads an empty result as no
// schema given.
std::string PrintedName(TzqSQLContext& ctx, TastNode* name) {
  return TastNode::BuildSQLText(name, ctx.SQLBuilderRealNamesUnquoted());
}
}  // namespace

// Looks the text up without regard to case by folding both sides to upper case: "to_char" becomes
// "TO_CHAR" and gives "To_Char". A name outside the list gives null. The map is built on the first
// call, and the returned pointer is a string literal, so it stays valid for the whole run and must
// not be freed. The server version plays no part here, unlike in AggregateSpelling.
const char* OracleBuiltinFunctionSpelling(const std::string& text) {
  static const std::unordered_map<std::string, const char*> names = [] {
    std::unordered_map<std::string, const char*> m;
    for (const char* n : kBuiltinFunctions) m.emplace(Utf8Upper(n), n);
    return m;
  }();
  auto it = names.find(Utf8Upper(text));
  return it == names.end() ? nullptr : it->second;
}

// The caller must pass the name already folded the way GetIdentCaseSens asks, because nothing is
// folded here and a name in mixed case finds nothing. Null means either an unknown name or one
// newer than the server: "MEDIAN" is found under upper-case folding, but with svOracle9 its Since
// of svOracle10 is too high and the answer is null.
const char* TzqOracleSyntaxProvider::AggregateSpelling(const std::string& folded) const {
  // The aggregates by their folded names, in the list's order, made once: a call is looked up
  // for every call parsed.
  using TIndex = std::unordered_map<std::string, std::vector<const TAggregate*>>;
  // Static and shared by all providers, so it must hold nothing that depends on one provider. The
  // version is therefore tested at lookup, not while the index is built.
  static const TIndex upper = [] {
    TIndex m;
    for (const TAggregate& a : kAggregates) m[Utf8Upper(a.Name)].push_back(&a);
    return m;
  }();
  static const TIndex lower = [] {
    TIndex m;
    for (const TAggregate& a : kAggregates) m[Utf8Lower(a.Name)].push_back(&a);
    return m;
  }();
  // Only icsSensitiveLowerCase uses the lower-case index; every other setting is looked up in
  // upper case.
  const TIndex& index = GetIdentCaseSens() == icsSensitiveLowerCase ? lower : upper;
  auto it = index.find(folded);
  if (it == index.end()) return nullptr;
  for (const TAggregate* a : it->second)
    if (FServerVersion >= a->Since) return a->Name;
  return nullptr;
}

// Each pair must join a node class with an extender that can print it: the two FROM extenders
// throw for a node of another class. OracleExtender finds the Oracle parts of a node through the
// extender attached to it, so a clause held by an unregistered extender would have no place on a
// parsed tree.
TzqOracleSyntaxProvider::TzqOracleSyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  RegisterExtender(&TSQLFromQuery::StaticClass(), &ToraSQLFromQueryExtender::StaticClass());
  RegisterExtender(&TSQLFromObject::StaticClass(), &ToraSQLFromObjectExtender::StaticClass());
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(), &ToraSQLSubQueryExtender::StaticClass());
  RegisterExtender(&TSQLSelectStatement::StaticClass(), &ToraSQLSelectStatementExtender::StaticClass());
}

// The version is copied only from another Oracle provider; from any other dialect the current one
// stays. Going through SetServerVersion means a change is signalled only when the version really
// differs.
void TzqOracleSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  if (auto* s = dynamic_cast<const TzqOracleSyntaxProvider*>(&source)) SetServerVersion(s->ServerVersion());
}

// Setting the same version again signals nothing. The field is written before the signal, so
// whoever reacts to it already reads the new version.
void TzqOracleSyntaxProvider::SetServerVersion(TzqQBServerVersionOracle version) {
  if (version == FServerVersion) return;
  FServerVersion = version;
  SignalChange();
}

// Takes the enum names or a bare number with at most one trailing i or g in either case. "10g"
// loses its letter, "10" equals 7 + 3, and index 3 gives svOracle10. Text such as "10.2" or an
// empty string matches nothing and throws, leaving the version as it was.
void TzqOracleSyntaxProvider::SetServerVersionText(const std::string& version) {
  // The index of a name is cast straight to the enum, so the order here must follow the enum's
  // values, starting at 0. A new version needs its name here, both loop limits raised and the
  // error text extended.
  static const char* const kNames[] = {"svOracle7", "svOracle8", "svOracle9", "svOracle10", "svOracle11"};
  for (int i = 0; i < 5; ++i) {
    if (SameText(version, kNames[i])) {
      SetServerVersion(static_cast<TzqQBServerVersionOracle>(i));
      return;
    }
  }
  std::string digits = version;
  // The emptiness test must come first, since back() on an empty string is undefined.
  if (!digits.empty() && (digits.back() == 'i' || digits.back() == 'g' || digits.back() == 'I' || digits.back() == 'G'))
    digits.pop_back();
  for (int i = 0; i < 5; ++i) {
    if (digits == std::to_string(7 + i)) {
      SetServerVersion(static_cast<TzqQBServerVersionOracle>(i));
      return;
    }
  }
  throw Exception(
      Format("\"%s\" is no Oracle server version (one of 7, 8, 9, 10, 11 or svOracle7 to svOracle11)", version));
}

// The number the parser is given: 7, 8 or 9 for the older versions and 10 for everything from
// svOracle10 on. svOracle9 has the value 2 and gives 7 + 2 = 9, while svOracle11 gives 10, so the
// parser can't tell versions 10 and 11 apart by it.
int TzqOracleSyntaxProvider::ServerVersionCode() const {
  return FServerVersion >= svOracle10 ? 10 : 7 + static_cast<int>(FServerVersion);
}

void TzqOracleSyntaxProvider::SetupParser(TzqBaseParser& parser) const {
  TzqBaseSyntaxProvider::SetupParser(parser);
  // Set after the base has done its part, so this value is the one that stays.
  parser.ServerVersion = ServerVersionCode();
}

std::unique_ptr<TzqBaseScanner> TzqOracleSyntaxProvider::NewScanner() const {
  return std::make_unique<ORACLEScanner>();
}

std::unique_ptr<TzqBaseParser> TzqOracleSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                  TzqBaseSQLContext* context) const {
  return std::make_unique<ORACLEParser>(scanner, context);
}

void TzqOracleSyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
}

// The cleared list is the answer: no aggregate is reported as one that can't take DISTINCT.
void TzqOracleSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
}

// Applies the same version test as AggregateSpelling, so the offered names and the recognised ones
// agree. With svOracle7 the list has Avg but not Rank, which starts at svOracle9.
void TzqOracleSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const TAggregate& a : kAggregates)
    if (FServerVersion >= a.Since) list.AddName(a.Name, false);
}

// Adds to what the base supplies and does not clear the list itself, unlike the aggregate lists.
// The names are not filtered by version.
void TzqOracleSyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  TzqBaseSyntaxProvider::GetBuiltinFunctionNames(list);
  for (const char* n : kBuiltinFunctions) list.AddBuiltinName(n);
}

void TzqOracleSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"}) list.Add(op);
}

// Oracle's set difference is Minus, so that stands here in place of the standard Except.
void TzqOracleSyntaxProvider::GetUnionOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"Union", "Union All", "Intersect", "Minus"}) list.Add(op);
}

// Builds a query that returns columns but no rows: ROWNUM starts at 1, so rownum<0 never holds.
// Empty columns become a star, so "" and "t" give "select * from t a where rownum<0 and 0<>0".
// Both texts are inserted as given. The object must be printed SQL without an alias of its own,
// because the alias a is added here.
std::string TzqOracleSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& object) const {
  return "select " + (columns.empty() ? std::string("*") : columns) + " from " + object + " a where rownum<0 and 0<>0";
}

// Lists the exceptions, so every name not in the list gives true, unknown ones included:
// "varchar2" gives false, "number" gives true. The name must come without its length, as
// "varchar2(10)" would not match.
bool TzqOracleSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  for (const char* t : {"char", "nchar", "varchar", "nvarchar", "varchar2", "nvarchar2", "raw"})
    if (SameText(typeName, t)) return false;
  return true;
}

int TzqOracleSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = OracleIsSupportConnectedServer(ctx.MetadataProvider());
  // The value 3 passes the question on to the catalogue dialect; every other answer of the helper
  // is final.
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

void TzqOracleSyntaxProvider::GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list,
                                             TSQLQualifiedName* database) {
  // A false result from the helper means the generic catalogue way is used instead. The object and
  // relation loaders below follow the same pattern.
  if (!OracleGetSchemasList(ctx, list, database)) TzqCatalogueDialect::GetSchemasList(ctx, list, database);
}

void TzqOracleSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                  TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!OracleLoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqOracleSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                    TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!OracleLoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

// Stricter than the other fallbacks: the catalogue dialect is also asked when the helper reports
// success but adds no name. The count is taken beforehand because the list may already hold
// entries, so testing it for emptiness would not show what the helper did.
void TzqOracleSyntaxProvider::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  const int before = list.GetCount();
  if (!OracleGetDefaultSchemaNames(ctx, list) || list.GetCount() == before)
    TzqCatalogueDialect::GetDefaultSchemaNames(ctx, list);
}

// Makes a new node on each call, owned by the caller. LoadFieldsBySQL prints it to find the owner
// of public synonyms.
std::unique_ptr<TastTokenIdentifier> TzqOracleSyntaxProvider::GetPublicSchemaName(TzqSQLContext& ctx) {
  return NewNode<TastTokenIdentifier>(&ctx, "PUBLIC", false);
}

// The restriction must be a complete condition on the alias c; it is joined to the rest by "and",
// so a top-level "or" needs its own brackets. The (+) outer joins keep columns that have no
// primary key entry or no comment. Oracle sorts nulls last in ascending order, so key columns come
// first in key order and the others follow by COLUMN_ID: columns a, b, c with the key (c, a) come
// out as c, a, b.
std::string TzqOracleSyntaxProvider::FieldsQuery(const std::string& restriction) {
  return "select c.COLUMN_NAME, c.DATA_TYPE, c.CHAR_LENGTH, c.DATA_PRECISION, c.DATA_SCALE, c.NULLABLE, "
         "c.DATA_DEFAULT, k.COLUMN_POSITION PK, m.COMMENTS "
         "from ALL_TAB_COLUMNS c, "
         "(select p.OWNER, p.TABLE_NAME, i.COLUMN_NAME, i.COLUMN_POSITION from ALL_CONSTRAINTS p, ALL_IND_COLUMNS i "
         "where p.CONSTRAINT_TYPE = 'P' and i.INDEX_OWNER = p.INDEX_OWNER and i.INDEX_NAME = p.INDEX_NAME) k, "
         "ALL_COL_COMMENTS m "
         "where " +
         restriction +
         " and k.OWNER(+) = c.OWNER and k.TABLE_NAME(+) = c.TABLE_NAME and k.COLUMN_NAME(+) = c.COLUMN_NAME"
         " and m.OWNER(+) = c.OWNER and m.TABLE_NAME(+) = c.TABLE_NAME and m.COLUMN_NAME(+) = c.COLUMN_NAME"
         " order by k.COLUMN_POSITION, c.COLUMN_ID";
}

// Reads the fields of one table or view. With a schema, a single lookup is made; without one, the
// session's current schema is tried first and public synonyms second. When a view can't be
// selected from, or no lookup finds a column, the method returns without an error and without
// adding fields.
void TzqOracleSyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  const std::string name = PrintedName(ctx, &object.Name());
  const std::string owner = PrintedName(ctx, &object.Schema());
  for (const char* view : {"ALL_TAB_COLUMNS", "ALL_IND_COLUMNS", "ALL_CONSTRAINTS"})
    if (!ctx.CanSelectFrom(view)) return;
  // The owner and name enter the query only as string literals.
  const std::string nameLiteral = CatalogueLiteral(name);
  // The order is the order of trial, and the loop below stops at the first entry that yields
  // fields. The more specific lookup must therefore stay in front.
  std::vector<std::string> restrictions;
  if (!owner.empty()) {
    restrictions.push_back("c.OWNER = " + CatalogueLiteral(owner) + " and c.TABLE_NAME = " + nameLiteral);
  } else {
    restrictions.push_back("c.OWNER = sys_context('userenv','current_schema') and c.TABLE_NAME = " + nameLiteral);
    auto pub = GetPublicSchemaName(ctx);
    // Compares owner and table as a pair, so the columns read are those of the synonym's target.
    // The synonym's own name does not appear in ALL_TAB_COLUMNS.
    restrictions.push_back(
        "(c.OWNER, c.TABLE_NAME) in (select s.TABLE_OWNER, s.TABLE_NAME from ALL_SYNONYMS s where s.OWNER = " +
        CatalogueLiteral(PrintedName(ctx, pub.get())) + " and s.SYNONYM_NAME = " + nameLiteral + ")");
  }
  TzqMetadataFieldsList& fields = object.GetFields();
  for (const std::string& restriction : restrictions) {
    // A new fetcher for each attempt, so no settings carry over. The field names below must match
    // the column names and the alias PK in the text from FieldsQuery; changing one side means
    // changing the other.
    TzqMetadataFieldsFetcherFromQuery f(ctx);
    f.SQL = FieldsQuery(restriction);
    f.NameFieldName = "COLUMN_NAME";
    f.TypeNameFieldName = "DATA_TYPE";
    f.SizeFieldName = "CHAR_LENGTH";
    f.PrecisionFieldName = "DATA_PRECISION";
    f.ScaleFieldName = "DATA_SCALE";
    f.DefaultValueFieldName = "DATA_DEFAULT";
    f.NullableFieldName = "NULLABLE";
    f.NullableTrueValue = {Variant("Y")};
    f.PrimaryKeyFieldName = "PK";
    // The key is described by its false value: PK is null when the outer join found no key entry,
    // and a position such as 1 or 2 marks a key column.
    f.PrimaryKeyFalseValue = {Variant::Null()};
    f.LongDescriptionFieldName = "COMMENTS";
    // Taken before each fetch because the list may already hold fields; only growth shows that
    // this attempt found something.
    const int before = fields.GetCount();
    f.Fetch(fields);
    // Stops here so that a table in the current schema hides a public synonym of the same name, as
    // in Oracle's own name resolution, and the fields of two objects are never mixed.
    if (fields.GetCount() > before) return;
  }
}

// The answer rests on Oracle's word list alone; the characters and the length of the text play no
// part here.
bool TzqOracleSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  return !zqIsServerWord(TzqServerWords::swOracle, text);
}

// Asks for the words Oracle reads as a value, a separate question from the reserved-word test in
// IsValidIdentifier.
bool TzqOracleSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swOracle, word);
}
