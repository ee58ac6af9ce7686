/*
 * Describes the InterBase dialect to the query builder and reads field lists from the system
 * tables. A static initialiser puts a factory into the providers list, and the constructor ties
 * tree node classes to the extenders that print them. For fields, LoadFieldsBySQL checks that the
 * catalogue tables can be read, gets the text from FieldsQuery and hands it with a column mapping
 * to a fetcher. Objects, relations and the server check try an InterBase helper first and fall
 * back on TzqCatalogueDialect.
 */
#include "zqIBSynProvider.h"

#include <cstdint>

#include "IBPars.h"
#include "IBScan.h"
#include "TextUtils.h"
#include "zqIBNodes.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadata.h"
#include "zqMetadataFetchers.h"
#include "zqMetadataProvider.h"
#include "zqServerWords.h"

namespace {
// Runs during static initialisation; the lambda returns true just to have a value for the
// constant.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqIBSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqIBSyntaxProvider(owner));
  });
  return true;
}();
}  // namespace

// --- What InterBase and Firebird share ---

void TzqIBBaseSyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
}

void TzqIBBaseSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
}

void TzqIBBaseSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Avg", "Count", "Max", "Min", "Sum"}) list.AddName(n, false);
}

void TzqIBBaseSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", "<", ">", "<=", ">=", "!<", "!>", "<>", "!="}) list.Add(op);
}

void TzqIBBaseSyntaxProvider::GetCriterionOperators(TStringList& list) const {
  // This call clears the list, so it has to come before the additions; the result is the nine
  // comparison operators followed by these three.
  GetComparisonOperators(list);
  for (const char* op : {"Containing", "Starting", "Starting With"}) list.Add(op);
}

bool TzqIBBaseSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  // Whole names are compared, so VARYING alone is no match and the answer is true.
  for (const char* t : {"char", "character", "nchar", "national char", "national character", "varchar", "char varying",
                        "character varying"})
    if (SameText(typeName, t)) return false;
  return true;
}

void TzqIBBaseSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                  TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  // The base is named explicitly because an unqualified call would be dispatched to this override
  // again and recurse without end.
  if (!InterbaseLoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqIBBaseSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                    TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!InterbaseLoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

// The key joins are left joins, so a column outside the primary key keeps its row with a null
// field_pk. The join to RDB$TYPES turns the numeric type code into a name and drops a column whose
// code has no row there. LoadFieldsBySQL maps the aliases by name, so change both together.
std::string TzqIBBaseSyntaxProvider::FieldsQuery(const std::string& relationName) {
  // RDB$FIELD_SCALE is stored negative (-2 for NUMERIC(10, 2)); a field's scale is its
  // count of decimal places. A NOT NULL domain makes its columns not nullable too.
  return "select rf.RDB$FIELD_NAME as field_name, t.RDB$TYPE_NAME as field_type, f.RDB$FIELD_LENGTH as "
         "field_length, f.RDB$FIELD_PRECISION as field_precision, 0 - f.RDB$FIELD_SCALE as field_scale, "
         "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG) as field_not_null_constraint, rf.RDB$DEFAULT_SOURCE as "
         "field_default_value, s.RDB$FIELD_POSITION as field_pk, rf.RDB$DESCRIPTION as field_description "
         "from RDB$RELATION_FIELDS rf "
         "left join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
         "left join RDB$RELATION_CONSTRAINTS c on c.RDB$RELATION_NAME = rf.RDB$RELATION_NAME and "
         "c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
         "left join RDB$INDICES i on i.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
         "left join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME and s.RDB$FIELD_NAME = "
         "rf.RDB$FIELD_NAME "
         "join RDB$TYPES t on t.RDB$TYPE = f.RDB$FIELD_TYPE and t.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' "
         "where rf.RDB$RELATION_NAME = " +
         CatalogueLiteral(relationName) + " order by rf.RDB$FIELD_POSITION";
}

void TzqIBBaseSyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  // The catalogue holds bare names, so the name is built without quotes; FieldsQuery turns it into
  // a literal.
  const std::string name = TastNode::BuildSQLText(&object.Name(), ctx.SQLBuilderRealNamesUnquoted());
  // These are the six tables FieldsQuery reads; a table added there belongs here too.
  for (const char* table : {"RDB$RELATION_FIELDS", "RDB$FIELDS", "RDB$RELATION_CONSTRAINTS", "RDB$INDICES",
                            "RDB$INDEX_SEGMENTS", "RDB$TYPES"})
    if (!ctx.CanSelectFrom(table)) return;
  TzqMetadataFieldsFetcherFromQuery f(ctx);
  f.SQL = FieldsQuery(name);
  // System table names can come padded with blanks: "ID  " has to become ID.
  f.TrimValues = true;
  f.NameFieldName = "field_name";
  f.TypeNameFieldName = "field_type";
  f.SizeFieldName = "field_length";
  f.PrecisionFieldName = "field_precision";
  f.ScaleFieldName = "field_scale";
  f.DefaultValueFieldName = "field_default_value";
  f.NullableFieldName = "field_not_null_constraint";
  // The column holds the not-null flag, so the sense is reversed: 1 means not nullable and null
  // means nullable.
  f.NullableTrueValue = {Variant::Null()};
  f.PrimaryKeyFieldName = "field_pk";
  // Null alone stands for no key. Position 0 is the first key column and must count as one.
  f.PrimaryKeyFalseValue = {Variant::Null()};
  f.LongDescriptionFieldName = "field_description";
  f.Fetch(object.GetFields());
}

// --- InterBase ---

TzqIBSyntaxProvider::TzqIBSyntaxProvider(void* owner) : TzqIBBaseSyntaxProvider(owner) {
  RegisterExtender(&TSQLSelectStatement::StaticClass(), &TIBSQLSelectStatementExtender::StaticClass());
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TIBSQLSubQuerySelectExpressionExtender::StaticClass());
  // This also covers TSQLFromClause, so the outer FROM list and nested groups print alike.
  RegisterExtender(&TSQLFromGroup::StaticClass(), &TIBSQLFromGroupExtender::StaticClass());
}

int TzqIBSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = InterbaseIsSupportConnectedServer(ctx.MetadataProvider());
  // 3 means the helper could not run SQL, so the base decides; 2 and 0 pass through.
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

std::unique_ptr<TzqBaseScanner> TzqIBSyntaxProvider::NewScanner() const {
  return std::make_unique<IBScanner>();
}

std::unique_ptr<TzqBaseParser> TzqIBSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                              TzqBaseSQLContext* context) const {
  return std::make_unique<IBParser>(scanner, context);
}

bool TzqIBSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  // Only the word list is consulted here; the characters of the text are not examined.
  return !zqIsServerWord(TzqServerWords::swInterBase, text);
}

bool TzqIBSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swInterBase, word);
}
