#include "zqDB2SynProvider.h"

#include <cstdint>

#include "DB2Pars.h"
#include "DB2Scan.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadata.h"
#include "zqMetadataFetchers.h"
#include "zqMetadataProvider.h"
#include "zqSQLBuilder.h"
#include "zqServerWords.h"

namespace {
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqDB2SyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqDB2SyntaxProvider(owner));
  });
  return true;
}();

// A space of the kind every DB2 clause separates its words with.
void Space(TSQLBuilder& b) {
  b.RequestSpace(3);
}

// The count, then "Row" when it is exactly 1, else "Rows"; without a count, none.
void RowCountSQL(TastTokenNumber* count, const char* withoutCount, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!count) {
    b.WriteKeyword(withoutCount);
    return;
  }
  count->BuildSQL(b, f);
  Space(b);
  b.WriteKeyword(count->Text() == "1" ? "Row" : "Rows");
}

void PartBreak(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
}
}  // namespace

// --- Clause nodes ---

TAST_CLASS_IMPL(TDB2SQLFetchFirst, TastNode)
TDB2SQLFetchFirst::TDB2SQLFetchFirst(TastContext* ctx) : TastNode(ctx) {
  FRowCountIdx = AddField(&StaticClass());
}

void TDB2SQLFetchFirst::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Fetch");
  Space(b);
  b.WriteKeyword("First");
  Space(b);
  RowCountSQL(RowCount(), "Row", b, f);
  Space(b);
  b.WriteKeyword("Only");
}

TAST_CLASS_IMPL(TDB2SQLForUpdateClause, TastNodeWithList)
void TDB2SQLForUpdateClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("For");
  Space(b);
  b.WriteKeyword("Update");
  if (GetCount() == 0) return;
  Space(b);
  b.WriteKeyword("Of");
  Space(b);
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0) {
      b.WriteSymbol(",");
      Space(b);
    }
    GetItem(i)->BuildSQL(b, f);
  }
}

TAST_CLASS_IMPL(TDB2SQLForReadOnlyClause, TastNode)
void TDB2SQLForReadOnlyClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("For");
  Space(b);
  b.WriteKeyword("Read");
  Space(b);
  b.WriteKeyword("Only");
}

TAST_CLASS_IMPL(TDB2SQLForFetchOnlyClause, TastNode)
void TDB2SQLForFetchOnlyClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("For");
  Space(b);
  b.WriteKeyword("Fetch");
  Space(b);
  b.WriteKeyword("Only");
}

TAST_CLASS_IMPL(TDB2SQLOptimizeForClause, TastNode)
TDB2SQLOptimizeForClause::TDB2SQLOptimizeForClause(TastContext* ctx) : TastNode(ctx) {
  FRowCountIdx = AddField(&StaticClass());
}

void TDB2SQLOptimizeForClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("Optimize");
  Space(b);
  b.WriteKeyword("For");
  Space(b);
  RowCountSQL(RowCount(), "Rows", b, f);
}

TAST_CLASS_IMPL(TDB2SQLIsolationClause, TastNode)
TDB2SQLIsolationClause::TDB2SQLIsolationClause(TastContext* ctx) : TastNode(ctx) {
  FIsolationLevelIdx = AddField(&StaticClass());
  FLockModeIdx = AddField(&StaticClass());
}

void TDB2SQLIsolationClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteKeyword("With");
  if (IsolationLevel()) {
    Space(b);
    IsolationLevel()->BuildSQL(b, f);
  }
  if (!LockMode()) return;
  for (const char* w : {"Use", "And", "Keep"}) {
    Space(b);
    b.WriteKeyword(w);
  }
  Space(b);
  LockMode()->BuildSQL(b, f);
  Space(b);
  b.WriteKeyword("Locks");
}

TAST_CLASS_IMPL(TDB2SQLExpressionFunctionDistinct, TSQLExpressionFunction)
void TDB2SQLExpressionFunctionDistinct::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (FunctionName()) FunctionName()->BuildSQL(b, f);
  b.WriteSymbol("(");
  b.WriteKeyword("Distinct");
  Space(b);
  BuildCommaSeparatedSQL(Arguments(), b, f);
  b.WriteSymbol(")");
}

// --- Extenders ---

TAST_CLASS_IMPL(TDB2SQLFromObjectExtender, TastExtender)
TDB2SQLFromObjectExtender::TDB2SQLFromObjectExtender(TastContext* ctx) : TastExtender(ctx) {
  FTableSampleIdx = AddField(&StaticClass());
}

void TDB2SQLFromObjectExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
  if (!TableSample()) return;
  Space(b);
  TableSample()->BuildSQL(b, f);
}

TAST_CLASS_IMPL(TDB2SQLFromQueryExtender, TastExtender)
TDB2SQLFromQueryExtender::TDB2SQLFromQueryExtender(TastContext* ctx) : TastExtender(ctx) {
  FTableKeywordIdx = AddField(&StaticClass());
  FReturnDataUntilIdx = AddField(&StaticClass());
}

void TDB2SQLFromQueryExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (TableKeyword()) {
    TableKeyword()->BuildSQL(b, f);
    Space(b);
  }
  if (ReturnDataUntil()) {
    ReturnDataUntil()->BuildSQL(b, f);
    Space(b);
  }
  node->DoBuildSQL(b, f);
}

TAST_CLASS_IMPL(TDB2SQLFromFunctionExtender, TastExtender)
void TDB2SQLFromFunctionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* fn = dynamic_cast<TSQLFromFunction*>(node);
  if (!fn) throw Exception("Invalid class typecast");
  b.WriteKeyword("TABLE");
  b.WriteSymbol("(");
  fn->BuildSourceSQL(b, f);
  b.WriteSymbol(")");
  fn->BuildAliasSQL(b, f);
}

TAST_CLASS_IMPL(TDB2SubQuerySelectExpressionExtender, TastExtender)
TDB2SubQuerySelectExpressionExtender::TDB2SubQuerySelectExpressionExtender(TastContext* ctx) : TastExtender(ctx) {
  FFetchFirstIdx = AddField(&StaticClass());
}

void TDB2SubQuerySelectExpressionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
  if (!FetchFirst()) return;
  PartBreak(b, f);
  FetchFirst()->BuildSQL(b, f);
}

TAST_CLASS_IMPL(TDB2SQLSelectStatementExtender, TastExtender)
TDB2SQLSelectStatementExtender::TDB2SQLSelectStatementExtender(TastContext* ctx) : TastExtender(ctx) {
  FForClauseIdx = AddField(&StaticClass());
  FOptimizeForIdx = AddField(&StaticClass());
  FIsolationIdx = AddField(&StaticClass());
}

void TDB2SQLSelectStatementExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
  for (TastNode* clause : {ForClause(), static_cast<TastNode*>(OptimizeFor()), static_cast<TastNode*>(Isolation())}) {
    if (!clause) continue;
    PartBreak(b, f);
    clause->BuildSQL(b, f);
  }
}

// --- The provider ---

TzqDB2SyntaxProvider::TzqDB2SyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(), &TDB2SubQuerySelectExpressionExtender::StaticClass());
  RegisterExtender(&TSQLSelectStatement::StaticClass(), &TDB2SQLSelectStatementExtender::StaticClass());
  RegisterExtender(&TSQLFromObject::StaticClass(), &TDB2SQLFromObjectExtender::StaticClass());
  RegisterExtender(&TSQLFromQuery::StaticClass(), &TDB2SQLFromQueryExtender::StaticClass());
  RegisterExtender(&TSQLFromFunction::StaticClass(), &TDB2SQLFromFunctionExtender::StaticClass());
}

void TzqDB2SyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
  list.AddName("Count_Big", false);
}

void TzqDB2SyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
}

void TzqDB2SyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Avg", "Count", "Count_Big", "Grouping", "Max", "Min", "StdDev", "Sum", "Var", "Variance"})
    list.AddName(n, false);
}

void TzqDB2SyntaxProvider::GetUnionOperators(TStringList& list) const {
  TzqBaseSyntaxProvider::GetUnionOperators(list);
  for (const char* op : {"Except", "Except All", "Intersect", "Intersect All"}) list.Add(op);
}

std::string TzqDB2SyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& name) const {
  return TzqBaseSyntaxProvider::GetEmptyResultSQL(columns, name) + " fetch first row only";
}

bool TzqDB2SyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  for (const char* t : {"char", "character", "varchar", "graphic", "vargraphic"})
    if (SameText(typeName, t)) return false;
  return true;
}

int TzqDB2SyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = DB2IsSupportConnectedServer(ctx.MetadataProvider());
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

void TzqDB2SyntaxProvider::GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list,
                                          TSQLQualifiedName* database) {
  if (!DB2GetSchemasList(ctx, list, database)) TzqCatalogueDialect::GetSchemasList(ctx, list, database);
}

void TzqDB2SyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                               TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!DB2LoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqDB2SyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                 TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!DB2LoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

std::unique_ptr<TSQLQualifiedName> TzqDB2SyntaxProvider::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  if (auto name = DB2GetDefaultDatabaseName(ctx)) return name;
  return TzqCatalogueDialect::GetDefaultDatabaseName(ctx);
}

void TzqDB2SyntaxProvider::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!DB2GetDefaultSchemaNames(ctx, list)) TzqCatalogueDialect::GetDefaultSchemaNames(ctx, list);
}

std::string TzqDB2SyntaxProvider::FieldsQuery(const std::string& schema, const std::string& name) {
  const std::string columns = ", length, scale, \"DEFAULT\", nulls, keyseq, identity, generated, remarks";
  const std::string where = " from sysibm.syscolumns where tbcreator = " + CatalogueLiteral(schema) +
                            " and tbname = " + CatalogueLiteral(name) + " and hidden <> 'S' and ";
  // A user-defined type comes back as "schema"."type", a built-in one as its name.
  return "select colno, name, '\"' concat rtrim(typeschema) concat '\".\"' concat typename concat '\"' as coltype" +
         columns + where + "rtrim(typeschema) <> 'SYSIBM' union select colno, name, typename as coltype" + columns +
         where + "rtrim(typeschema) = 'SYSIBM' order by colno for fetch only";
}

void TzqDB2SyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  if (!ctx.CanSelectFrom("sysibm.syscolumns")) return;
  TSQLBuilder& names = ctx.SQLBuilderRealNamesUnquoted();
  const std::string schema = TastNode::BuildSQLText(&object.Schema(), names);
  const std::string name = TastNode::BuildSQLText(&object.Name(), names);
  TzqMetadataFieldsFetcherFromQuery fetcher(ctx);
  fetcher.SQL = FieldsQuery(schema, name);
  fetcher.NameFieldName = "NAME";
  fetcher.TypeNameFieldName = "COLTYPE";
  fetcher.SizeFieldName = "LENGTH";
  fetcher.ScaleFieldName = "SCALE";
  fetcher.DefaultValueFieldName = "DEFAULT";
  fetcher.NullableFieldName = "NULLS";
  fetcher.NullableTrueValue = {Variant("Y")};
  fetcher.PrimaryKeyFieldName = "KEYSEQ";  // a key column has its place in the key, the others null
  fetcher.ReadOnlyFieldName = "GENERATED";
  fetcher.ReadOnlyTrueValue = {Variant("A")};  // generated always
  fetcher.LongDescriptionFieldName = "REMARKS";
  fetcher.Fetch(object.GetFields());
}

std::unique_ptr<TzqBaseScanner> TzqDB2SyntaxProvider::NewScanner() const {
  return std::make_unique<DB2Scanner>();
}

std::unique_ptr<TzqBaseParser> TzqDB2SyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                               TzqBaseSQLContext* context) const {
  return std::make_unique<DB2Parser>(scanner, context);
}

bool TzqDB2SyntaxProvider::IsValidIdentifier(const std::string& text) const {
  return !zqIsServerWord(TzqServerWords::swDB2, text);
}

bool TzqDB2SyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swDB2, word);
}
