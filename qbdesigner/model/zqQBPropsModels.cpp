/*
 * Copies the state of a link or data source into plain fields and writes the edits back through
 * the object's own methods. The link model parses the edited text into FNewCondition, fixes it up
 * against the sources in the link's scope and then hands it over with the join kind. Parsing comes
 * first, so a text that does not parse raises before the link is touched.
 */
#include "zqQBPropsModels.h"

#include "zqASTUtils.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

std::string Format(std::string pattern, const std::string& text) {
  // Only the first %s is replaced, so a "%s" inside the inserted text stays as typed.
  size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, text);
  return pattern;
}

}  // namespace

// --- Link ---

TzqLinkPropsModel::TzqLinkPropsModel(TzqLink& link)
    : FLink(link),
      FAllFromLeft(link.AllFromLeft()),
      FAllFromRight(link.AllFromRight()),
      FWhere(link.Kind() == TzqLink::lkWhere),
      FBoxesEnabled(!FWhere || CanUseOuterMarkers(link)) {
  if (TzqDatasource* left = link.DisplayLeft()) LeftObject = left->GetDisplayName();
  if (TzqDatasource* right = link.DisplayRight()) RightObject = right->GetDisplayName();
  if (link.GetCondition() && link.SQLContext())
    Expression = TastNode::BuildSQLText(link.GetCondition(), link.SQLContext()->SQLBuilder());
}

// Defined here because the header only forward-declares TSQLExpressionItem, and deleting
// FNewCondition needs the complete type.
TzqLinkPropsModel::~TzqLinkPropsModel() = default;

bool TzqLinkPropsModel::CanUseOuterMarkers(const TzqLink& link) {
  TzqBaseSyntaxProvider* provider = link.SyntaxProvider();
  if (!provider) return false;
  if (provider->SupportsOracleOuterJoinSyntax()) return true;
  if (!provider->SupportsMSSQLOuterJoinSyntax()) return false;
  // Brackets around the condition do not matter: "(a.id = b.id)" still counts as a comparison,
  // while "a.id > b.id" is refused.
  auto* binary = dynamic_cast<TSQLExpressionOperatorBinary*>(SkipBrackets(link.GetCondition()));
  if (!binary) return false;
  const std::string_view op = binary->OperatorText();
  return op == "=" || op == "*=" || op == "=*";
}

void TzqLinkPropsModel::SetAllFromLeft(bool value) {
  FAllFromLeft = value;
  if (value && FWhere) FAllFromRight = false;
}

void TzqLinkPropsModel::SetAllFromRight(bool value) {
  FAllFromRight = value;
  if (value && FWhere) FAllFromLeft = false;
}

void TzqLinkPropsModel::Validate() {
  TzqSQLContext* ctx = FLink.SQLContext();
  // A link without a SQL context ends in the same exception as a text that does not parse.
  FNewCondition = ctx ? ctx->ParseCondition(Expression, true, false) : nullptr;
  if (!FNewCondition) throw Exception(Format(BadExpressionMessage, Expression));
}

void TzqLinkPropsModel::Save() {
  Validate();
  TzqSQLContext* ctx = FLink.SQLContext();
  zqOwnerUpdate(FLink, [&] {
    // The fix-up must come before the texts are compared and before the link takes the condition
    // over.
    BeforeFixupRecursive(FNewCondition.get());
    TzqWithItems objects;
    TzqFromSources sources;
    FLink.GetScopeSources(objects, sources, true);
    PrepareAndFixup(FNewCondition.get(), objects, sources);
    // When both conditions give the same text, the link keeps its present node and the new one is
    // dropped below.
    TSQLBuilder& compare = ctx->SQLBuilderRealNames();
    if (!FLink.GetCondition() ||
        TastNode::BuildSQLText(FNewCondition.get(), compare) != TastNode::BuildSQLText(FLink.GetCondition(), compare))
      FLink.ChangeCondition(std::move(FNewCondition));
    FNewCondition.reset();
    TastClassRef kind = FAllFromLeft && FAllFromRight ? &TSQLJoinKindFull::StaticClass()
                        : FAllFromRight               ? &TSQLJoinKindRight::StaticClass()
                        : FAllFromLeft                ? &TSQLJoinKindLeft::StaticClass()
                                                      : &TSQLJoinKindInner::StaticClass();
    FLink.ApplyJoinKind(kind);
    if (FLink.Group()) FLink.Group()->Changed();
  });
}

// --- Data source ---

TzqDatasourcePropsModel::TzqDatasourcePropsModel(TzqDatasource& datasource) : FDatasource(datasource) {
  Alias = datasource.GetAlias();
  if (datasource.SourceNode() && datasource.SQLContext())
    ObjectText = datasource.SourceNode()->GetSourceSQL(datasource.SQLContext()->SQLBuilder());
}

void TzqDatasourcePropsModel::Save() {
  if (Alias == FDatasource.GetAlias()) return;
  std::string alias = Alias;
  if (alias.empty() && dynamic_cast<TzqDataSourceQuery*>(&FDatasource)) alias = "Query1";
  FDatasource.SetAlias(alias);
}
