/*
 * Connects the PostgreSQL dialect to the query builder: it registers a factory under the
 * provider's class name, keeps the dialect's settings and makes scanners and parsers from them.
 * The string setting decides which scanner is made, while the operator texts and the server
 * version are handed to the parser in SetupParser; SetServerVersionText derives both the string
 * setting and the version code from one text. Metadata requests go first to the PostgreSQL
 * routines and fall back to the general catalogue dialect when those decline. The columns of a
 * single object are read with a catalogue query built here.
 */
#include "zqPGSQLSynProvider.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "PGSQLPars.h"
#include "PGSQLScan.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadata.h"
#include "zqMetadataFetchers.h"
#include "zqServerWords.h"

namespace {
// The initialiser runs with the static initialisation of this code, which puts the factory in the
// list without any explicit call. The constant exists only to make that happen.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqPGSQLSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqPGSQLSyntaxProvider(owner));
  });
  return true;
}();

// A text as the content of a string literal that reads the same under either setting of
// standard_conforming_strings: E'...' with quotes and backslashes doubled.
std::string EscapeLiteral(const std::string& text) {
  return "E" + CatalogueLiteral(text, true);
}
}  // namespace

TzqPGSQLSyntaxProvider::TzqPGSQLSyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  SetIdentCaseSens(icsSensitiveLowerCase);
  TStringList ops;
  ops.SetCommaText("=,>,<,>=,<=,<>,!=,~~,~~*,!~~,!~~*,~,~*,!~,!~*");
  // Goes through the setter so that the parsers' form of the list is made as well; filling
  // FComparisonOperators alone would leave FParserOperators null.
  SetComparisonOperators(ops);
  // PgSQLExtender relies on these two registrations: it raises for a node that does not carry the
  // PostgreSQL extender asked for.
  RegisterExtender(&TSQLSubSelectStatement::StaticClass(), &TPgSQLSubSelectStatementExtender::StaticClass());
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TPgSQLSubQuerySelectExpressionExtender::StaticClass());
}

void TzqPGSQLSyntaxProvider::SetComparisonOperators(const TStringList& ops) {
  FComparisonOperators.Assign(ops);
  // A new object is made instead of changing the old one, so whoever still shares the previous
  // operators goes on with them unchanged.
  FParserOperators = std::make_shared<const TPGSQLOperatorTexts>(ops);
}

void TzqPGSQLSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  // A provider of another dialect has none of these settings, so only the base part is taken from
  // it. The last two setters signal a change only where the value really differs.
  if (auto* s = dynamic_cast<const TzqPGSQLSyntaxProvider*>(&source)) {
    SetComparisonOperators(s->ComparisonOperators());
    SetStandardConformingStrings(s->StandardConformingStrings());
    SetServerVersion(s->ServerVersion());
  }
}

void TzqPGSQLSyntaxProvider::SetStandardConformingStrings(bool on) {
  // Setting the value it already has signals nothing.
  if (on == FStandardConformingStrings) return;
  FStandardConformingStrings = on;
  SignalChange();
}

void TzqPGSQLSyntaxProvider::SetServerVersionText(const std::string& version) {
  const std::string t = Trim(version);
  int major = 0, minor = 0;
  size_t i = 0;
  // Reads up to four digits from position i and reports whether there was at least one. The limit
  // keeps the value from overflowing: of "12345" it takes 1234, and the digit left over makes the
  // check of the whole text below fail.
  auto number = [&](int& out) {
    const size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - from < 4) out = out * 10 + (t[i++] - '0');
    return i > from;
  };
  bool ok = number(major);
  if (ok && i < t.size() && t[i] == '.') {
    ++i;
    ok = number(minor);
  }
  // The whole text must have been used up, so "9." (no digit after the dot), "9.6.1" and "16beta"
  // are refused. The check stands before both setters, so a refused text leaves the settings as
  // they were.
  if (!ok || i != t.size() || major < 6)
    throw Exception("\"" + version + "\" is not a PostgreSQL server version (write 9.1, 16, ...)");
  SetStandardConformingStrings(major > 9 || (major == 9 && minor >= 1));
  // "9.5" gives 905 and "16.3" gives 1600, as the minor number is dropped from 10 on. Capping it
  // at 99 keeps a 9.x code below 1000, the code of version 10.
  SetServerVersion(major >= 10 ? major * 100 : major * 100 + std::min(minor, 99));
}

void TzqPGSQLSyntaxProvider::SetServerVersion(int code) {
  if (code == FServerVersion) return;
  FServerVersion = code;
  SignalChange();
}

void TzqPGSQLSyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
}

void TzqPGSQLSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  // Left empty: no aggregate is reported as one that cannot take DISTINCT.
  list.Clear();
}

void TzqPGSQLSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n :
       {"Avg", "Bit_And", "Bit_Or", "Bool_And", "Bool_Or", "Count", "Every", "Max", "Min", "StdDev", "Sum", "Variance"})
    list.AddName(n, false);
}

void TzqPGSQLSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  // Replaces whatever the list held before.
  list.SetText(FComparisonOperators.Text());
}

// The grammar reads any operator between two values; these are the server's operators that
// test the two (containment, overlap, text search, ranges and geometry), with the
// comparison operators and the pattern matches.
void TzqPGSQLSyntaxProvider::GetCriterionOperators(TStringList& list) const {
  GetComparisonOperators(list);
  // The comparison operators can be set from outside and may already hold one of these, "@>" for
  // instance; the IndexOf test keeps it from being listed twice.
  for (const char* op : {"@>",  "<@",  "&&",  "@@",  "@?", "^@", "-|-", "&<",  "&>",  "<<=",   ">>=",
                         "<<|", "|>>", "&<|", "|&>", "~=", "?#", "?-",  "?-|", "?||", "ILike", "Similar To"})
    if (list.IndexOf(op) < 0) list.Add(op);
}

void TzqPGSQLSyntaxProvider::GetUnionOperators(TStringList& list) const {
  TzqBaseSyntaxProvider::GetUnionOperators(list);
  for (const char* op : {"Except", "Except All", "Intersect", "Intersect All"}) list.Add(op);
}

std::string TzqPGSQLSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& name) const {
  // The condition is false for every row, so the result has the columns but no rows. The name and
  // columns go in as they stand, so the caller must pass them already quoted where they need it.
  return "select " + (columns.empty() ? std::string("*") : columns) + " from " + name + " a where 0<>0 limit 1";
}

bool TzqPGSQLSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  // The whole name is compared, so it must come without a length: "VarChar" is found here,
  // "varchar(10)" is not.
  for (const char* t : {"char", "character", "varchar", "character varying", "bit", "varbit", "bit varying"})
    if (SameText(typeName, t)) return false;
  return true;
}

int TzqPGSQLSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = PostgreSQLIsSupportConnectedServer(ctx.MetadataProvider());
  // An answer of 3 passes the question on to the general catalogue test; any other answer is
  // returned as it is.
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

void TzqPGSQLSyntaxProvider::GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list,
                                            TSQLQualifiedName* database) {
  // False from the PostgreSQL routine means that it did not do the work, and the general catalogue
  // dialect takes over. The loaders for objects, relations and default schemas below follow the
  // same pattern.
  if (!PostgreSQLGetSchemasList(ctx, list, database)) TzqCatalogueDialect::GetSchemasList(ctx, list, database);
}

void TzqPGSQLSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                 TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!PostgreSQLLoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqPGSQLSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                   TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!PostgreSQLLoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

std::unique_ptr<TSQLQualifiedName> TzqPGSQLSyntaxProvider::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  // Here a null pointer, not false, is the sign to fall back.
  if (auto name = PostgreSQLGetDefaultDatabaseName(ctx)) return name;
  return TzqCatalogueDialect::GetDefaultDatabaseName(ctx);
}

void TzqPGSQLSyntaxProvider::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!PostgreSQLGetDefaultSchemaNames(ctx, list)) TzqCatalogueDialect::GetDefaultSchemaNames(ctx, list);
}

// Gives one row per column in table order; attnum > 0 leaves out the system columns and
// attisdropped the dropped ones. PostgreSQL stores the length of a varchar as atttypmod with 4
// added, so varchar(20) has 24 and yields size 20, while -1, no length given, yields 0. Defaults
// and descriptions are outer joined, so a column without them still gets its row. The aliases are
// the names by which LoadFieldsBySQL finds the values, so both must be changed together.
std::string TzqPGSQLSyntaxProvider::FieldsQuery(const std::string& schema, const std::string& name) {
  // The flags come as 1 and 0, which every driver delivers alike.
  return "select c.relname, n.nspname, a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) as typname, "
         "case when a.atttypmod > 4 then a.atttypmod - 4 else 0 end as size, "
         "case when a.attnotnull then 0 else 1 end as nullable, "
         "pg_catalog.pg_get_expr(d.adbin, d.adrelid) as defval, "
         "case when exists (select 1 from pg_catalog.pg_constraint f where f.conrelid = c.oid and f.contype = 'f' "
         "and a.attnum = any (f.conkey)) then 1 else 0 end as isfk, "
         "case when exists (select 1 from pg_catalog.pg_constraint p where p.conrelid = c.oid and p.contype = 'p' "
         "and a.attnum = any (p.conkey)) then 1 else 0 end as ispk, "
         "ds.description "
         "from pg_catalog.pg_attribute a "
         "inner join pg_catalog.pg_type t on t.oid = a.atttypid "
         "inner join pg_catalog.pg_namespace tn on tn.oid = t.typnamespace "
         "inner join pg_catalog.pg_class c on c.oid = a.attrelid "
         "inner join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
         "left outer join pg_catalog.pg_type et on et.oid = t.typelem "
         "left outer join pg_catalog.pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
         "left outer join pg_catalog.pg_description ds on ds.objoid = a.attrelid and ds.objsubid = a.attnum "
         "where c.relname = " +
         EscapeLiteral(name) + " and n.nspname = " + EscapeLiteral(schema) +
         " and a.attnum > 0 and not a.attisdropped order by a.attnum";
}

void TzqPGSQLSyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  for (const char* table : {"pg_attribute", "pg_type", "pg_namespace", "pg_class", "pg_attrdef", "pg_description"})
    if (!ctx.CanSelectFrom(table)) return;
  // The names are compared with the text in relname and nspname, where no quotes are stored, so a
  // table written "My Table" must be looked up as My Table. FieldsQuery then turns both into
  // literals.
  TSQLBuilder& names = ctx.SQLBuilderRealNamesUnquoted();
  const std::string schema = TastNode::BuildSQLText(&object.Schema(), names);
  const std::string name = TastNode::BuildSQLText(&object.Name(), names);
  TzqMetadataFieldsFetcherFromQuery fetcher(ctx);
  fetcher.SQL = FieldsQuery(schema, name);
  fetcher.NameFieldName = "attname";
  fetcher.TypeNameFieldName = "typname";
  fetcher.SizeFieldName = "size";
  fetcher.DefaultValueFieldName = "defval";
  fetcher.NullableFieldName = "nullable";
  // The query gives nullable and ispk as 1 or 0, so 1 is the value that stands for true in both.
  fetcher.NullableTrueValue = {Variant(1)};
  fetcher.PrimaryKeyFieldName = "ispk";
  fetcher.PrimaryKeyTrueValue = {Variant(1)};
  fetcher.LongDescriptionFieldName = "description";
  // Comes last, because the fetcher works from the query and field names set above.
  fetcher.Fetch(object.GetFields());
}

std::unique_ptr<TzqBaseScanner> TzqPGSQLSyntaxProvider::NewScanner() const {
  // The setting is read when the scanner is made, so a later change does not reach a scanner
  // already in use. For 'a\'b' the first class ends the string at the second quote; the other
  // takes that quote as escaped and reads on.
  if (FStandardConformingStrings) return std::make_unique<PGSQLScanner>();
  return std::make_unique<PGSQLEscapeScanner>();
}

std::unique_ptr<TzqBaseParser> TzqPGSQLSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                 TzqBaseSQLContext* context) const {
  return std::make_unique<PGSQLParser>(scanner, context);
}

void TzqPGSQLSyntaxProvider::SetupParser(TzqBaseParser& parser) const {
  TzqBaseSyntaxProvider::SetupParser(parser);
  // A parser of another class gets the base settings and the server version, but neither the
  // operators nor DenyIntoClause.
  if (auto* p = dynamic_cast<PGSQLParser*>(&parser)) {
    p->SetComparisonOperators(FParserOperators);
    p->DenyIntoClause = DenyIntoClause;
  }
  parser.ServerVersion = FServerVersion;
}

bool TzqPGSQLSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  // Only the word list is asked, so true says nothing about whether the characters of the text
  // could stand in an unquoted name.
  return !zqIsServerWord(TzqServerWords::swPostgreSQL, text);
}

bool TzqPGSQLSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swPostgreSQL, word);
}
