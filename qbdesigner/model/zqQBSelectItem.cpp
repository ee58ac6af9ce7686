/*
 * Holds one row of the query builder's select list as syntax tree nodes and keeps its expression,
 * alias, output, sort, grouping, aggregate and criteria consistent with one another. Text typed in
 * a cell is parsed into a node, its names are bound to the datasources in scope, the node is
 * stored and the change is announced; the string getters go the other way and rebuild text from
 * the nodes. An aggregate around the expression is held apart from its argument, and
 * BuildFullExpression joins the two again for the select list, ORDER BY and matching. The
 * capability tests read the current expression and aggregate, and DoChange uses them to drop what
 * the row can no longer carry. Setters ending in Raw change one field, for callers that settle the
 * related fields themselves.
 */
#include "zqQBSelectItem.h"

#include <algorithm>
#include <cstring>
#include <regex>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqBaseScanner.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQBSelectList.h"
#include "zqQBTextHelpers.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// Hands ownership over with an unchecked cast, so the caller must have established the type first,
// as LoadFromNode and SplitAggregate do. An empty pointer stays empty.
template <class T, class S>
std::unique_ptr<T> DownCast(std::unique_ptr<S> p) {
  return std::unique_ptr<T>(static_cast<T*>(p.release()));
}

// Consulted by SetConditionStr: a number typed for such a field does not become a plain numeric
// comparison at once but goes through the general parsing. Binary kinds such as blobs and graphics
// count as text here too.
bool IsTextField(TFieldType t) {
  switch (t) {
    case TFieldType::ftString:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftOraClob:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideMemo:
      return true;
    default:
      return false;
  }
}

// A decimal number written with "." whatever the locale: optional sign, digits with an
// optional fraction (or a fraction alone), optional exponent.
bool IsDotNumber(const std::string& text) {
  // Static, so the expression is compiled on the first call only. "12", "-3." and ".5e10" match;
  // "." and "1,5" do not.
  static const std::regex number(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)");
  return std::regex_match(text, number);
}

// The length test keeps a lone apostrophe from counting as both the opening and the closing one.
// Just the two ends are looked at, not what stands between them.
bool QuotedText(const std::string& s) {
  return s.size() >= 2 && s.front() == '\'' && s.back() == '\'';
}

// The text as one string literal of the dialect: a text already in apostrophes is read as
// the literal it writes and quoted again, so that every apostrophe (and, where the server
// reads escapes, every backslash) inside comes out as the server reads it.
std::string LiteralOf(const TzqBaseSyntaxProvider* provider, const std::string& s) {
  // Without a provider the dialect is unknown, and plain apostrophe quoting is used. Either way
  // abc and 'abc' both come out as 'abc', so typing the apostrophes or leaving them out gives the
  // same literal.
  if (!provider) return WideQuotedStr(QuotedText(s) ? WideDequotedStr(s) : s);
  return provider->QuoteStringLiteral(QuotedText(s) ? provider->UnquoteStringLiteral(s) : s);
}

}  // namespace

// SetSortTypeStr matches typed text against these same names, so whatever zqText returns can also
// be typed. The empty result for other values is what makes GetSortTypeStr leave out the null
// ordering.
std::string GetSortTypeName(TzqSortType value) {
  switch (value) {
    case sotAscending:
      return zqText("zqQBSortTypeAscending", "Ascending");
    case sotDescending:
      return zqText("zqQBSortTypeDescending", "Descending");
    default:
      return "";
  }
}

// Cuts the quantifier off the text in place and returns it: "COUNT DISTINCT" becomes "COUNT" with
// aqDistinct. The comparison is case-sensitive, so the text must be in upper case already. The
// length tests require at least one character before the suffix, so a name is left over.
TzqAggregateQuantifier ExtractAggregateQuantifier(std::string& text) {
  auto ends = [&](const char* suffix) {
    size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
  };
  if (text.size() > 9 && ends(" DISTINCT")) {
    text.resize(text.size() - 9);
    return aqDistinct;
  }
  // ALL is the default in SQL, so it is removed and reported the same way as no quantifier.
  if (text.size() > 4 && ends(" ALL")) {
    text.resize(text.size() - 4);
    return aqNone;
  }
  if (text.size() >= 8 && ends(" UNIQUE")) {
    text.resize(text.size() - 7);
    return aqUnique;
  }
  return aqNone;
}

// Prints a name the way an aggregate node writes it, by way of a temporary node without an
// argument. FillAggregateList offers names in this form and SetAggregateStr compares with it, so
// both have to go through here for a picked entry to be found again.
std::string GetAggregateDisplayName(TSQLBuilder& builder, const TSQLQualifiedName& name) {
  TastContext* ctx = name.SQLContext();
  auto temp = NewNode<TSQLExpressionAggregate>(ctx);
  temp->SetFunctionName(name.Clone(ctx));
  builder.BeginBuild();
  temp->BuildNameSQL(builder, builder.MainQueryFormat());
  builder.EndBuild();
  return builder.Text();
}

// --- Construction ---

TzqSelectItem::TzqSelectItem(TzqSelectList* selectList, TzqQueryBuilder* queryBuilder)
    : TzqQueryBuilderControlOwner(selectList, queryBuilder, selectList), FSelectList(selectList) {}

// The list is told while the row's nodes still exist, and the nodes are released last, so code
// that runs from Changed() still finds them in place.
TzqSelectItem::~TzqSelectItem() {
  PrepareDestroy();
  if (FSelectList && !FSelectList->IsDestroying()) {
    try {
      zqOwnerUpdate(*FSelectList, [&] {
        FSelectList->RowGone(this);
        FSelectList->Changed();
      });
    } catch (const std::exception&) {
      // The row goes regardless; a failing change handler of the list cannot stop it.
    }
  } else if (FSelectList) {
    // The list is itself being destroyed: it still has to forget the row, but no change is
    // announced.
    FSelectList->RowGone(this);
  }
  FConditions.clear();
  FExpression.reset();
}

// FExpression holds either a scalar expression or a select item such as "*" or "t.*"; this tells
// the two apart. An empty row gives false.
bool TzqSelectItem::ExpressionIsItem() const {
  return dynamic_cast<TSQLExpressionItem*>(FExpression.get()) != nullptr;
}

TzqDatasource* TzqSelectItem::GetDatasource() const {
  return ModelDatasourceOf(FBoundSource);
}

// Looks the field up by name on each call instead of keeping a pointer to it. The result is null
// for an empty row, a calculated expression, an aggregated row or a field the datasource does not
// list, so callers have to test it.
TzqMetadataField* TzqSelectItem::GetMetadataField() const {
  TzqDatasource* ds = GetDatasource();
  if (!ds || !FFieldName || !ds->GetFields()) return nullptr;
  TzqMetadataFieldsList* fields = ds->GetFields();
  int i = fields->IndexOfQualifiedName(*FFieldName);
  return i >= 0 ? fields->GetField(i) : nullptr;
}

// FFieldName points into the tree of FExpression and is no copy, so this must run after each
// replacement of FExpression and whenever an aggregate comes or goes. Brackets are looked through:
// (a.id) counts as the column a.id, while a.id + 1 leaves both pointers null. For "t.*" there is a
// source but no field name.
void TzqSelectItem::UpdateBoundSource() {
  FBoundSource = nullptr;
  FFieldName = nullptr;
  // Under an aggregate the row's value is no longer that of the field, so it counts as bound to
  // none.
  if (!FExpression || FAggregate) return;
  if (auto* e = dynamic_cast<TSQLExpressionItem*>(FExpression.get())) {
    if (auto* column = dynamic_cast<TSQLExpressionColumn*>(SkipBrackets(e)))
      if (column->Column()) {
        FFieldName = column->Column();
        FBoundSource = column->Column()->BoundSource;
      }
  } else if (auto* all = dynamic_cast<TSQLSelectItemAllTableColumns*>(FExpression.get())) {
    if (all->SourceName()) FBoundSource = all->SourceName()->BoundSource;
  }
}

// --- Capabilities ---

bool TzqSelectItem::CanOutput() const {
  // A condition such as a > 1 can be selected only where the dialect has boolean expressions; a
  // value such as a + 1 does not depend on that.
  if (auto* e = dynamic_cast<TSQLExpressionItem*>(FExpression.get())) {
    TzqBaseSyntaxProvider* p = SyntaxProvider();
    return (p && p->SupportsBooleanExpressions()) || !e->IsCondition();
  }
  return FExpression && FExpression->Is<TSQLSelectItem>();
}

// A bare "*" takes no alias, but Count(*) AS n does, hence the test for the aggregate on select
// items.
bool TzqSelectItem::CanHaveAlias() const {
  if (ExpressionIsItem()) return CanOutput();
  return FExpression && FExpression->Is<TSQLSelectItem>() && FAggregate;
}

bool TzqSelectItem::CanSort() const {
  return CanHaveAlias();
}

// GROUP BY takes scalar expressions, which rules out "*" even under an aggregate.
bool TzqSelectItem::CanGroup() const {
  return ExpressionIsItem();
}

// A criterion needs something to stand on its left: a scalar expression, or an aggregated "*" as
// in Count(*) > 5.
bool TzqSelectItem::CanHaveConditions() const {
  return ExpressionIsItem() || (FExpression && FExpression->Is<TSQLSelectItem>() && FAggregate);
}

// An aggregate can sit in two places: split off in FAggregate, or still whole in FExpression where
// SplitAggregate did not take it apart.
bool TzqSelectItem::IsAggregated() const {
  return FAggregate || (FExpression && FExpression->Is<TSQLExpressionAggregate>());
}

// --- Expression, alias, output ---

void TzqSelectItem::Clear() {
  zqOwnerUpdate(*this, [&] {
    FExpression.reset();
    FAlias.reset();
    FConditions.clear();
    FOrderByTemplate.reset();
    // Both pointers may lead into the expression just released, so they must not outlive it.
    FFieldName = nullptr;
    FBoundSource = nullptr;
    FConditionsType = ctWhere;
    FSortType = sotNone;
    FGrouping = false;
    // FSortType was set directly, past SetSortType, so the row's place in the sort order has to be
    // given up here.
    if (FSelectList) FSelectList->RemoveSortRow(this);
    Changed();
  });
}

// Strips the row of whatever its present expression cannot carry. If a becomes a bare "*", for
// instance, the alias, sort, grouping and criteria go and the output flag stays. SetOutput and
// SetAliasStr return at once when there is nothing left to drop, so a repeated pass does not start
// another change.
void TzqSelectItem::DoChange() {
  if (!CanOutput()) SetOutput(false);
  if (!CanHaveAlias()) SetAliasStr("");
  if (!CanSort()) {
    if (FSelectList) FSelectList->RemoveSortRow(this);
    FSortType = sotNone;
  }
  if (!CanGroup()) FGrouping = false;
  if (!CanHaveConditions()) FConditions.clear();
}

// Refuses to switch output on for an expression that CanOutput rejects, and raises before FOutput
// is touched. Switching it off needs no test.
void TzqSelectItem::SetOutput(bool value) {
  if (FOutput == value) return;
  zqOwnerUpdate(*this, [&] {
    if (value && !CanOutput()) zqRaise("zqQBCantSelectExpression", "This expression is not selectable");
    FOutput = value;
    Changed();
  });
}

// Beyond setting the flag, this makes the adjustments a newly selected column needs: a grouping in
// a grouped query, and a name in a subquery.
void TzqSelectItem::SetOutputByUser(bool value) {
  if (FOutput == value) return;
  zqOwnerUpdate(*this, [&] {
    FOutput = value;
    // In a grouped query a selected column has to be grouped or aggregated, so a plain one joins
    // the GROUP BY.
    if (value && AnyItemGrouped() && !FAggregate) FGrouping = true;
    TzqUnionSubQuery* usq = FSelectList ? FSelectList->UnionSubQuery() : nullptr;
    // Applies to a query nested as a subquery: a virtual calculated field without an alias takes
    // its field name as one. An alias already given is kept.
    if (value && usq && usq->OwningSubQuery() && usq->OwningSubQuery()->IsSubQuery())
      if (TzqMetadataField* f = GetMetadataField())
        if (f->IsVirtualCalculatedField() && GetAliasStr().empty()) SetAliasFromFieldName();
    Changed();
  });
}

// Gives the expression without its split-off aggregate: a row that stands for Sum(price) shows
// price here, and Sum comes from GetAggregateStr. SetExpressionStr compares with this text to see
// whether anything was edited.
std::string TzqSelectItem::GetExpressionStr() const {
  if (!FExpression || !SQLContext()) return "";
  return TastNode::BuildSQLText(FExpression.get(), SQLContext()->SQLBuilder());
}

// The text must already be a complete quoted literal, since nothing is quoted here; callers
// prepare it with LiteralOf or QuoteStringLiteral.
std::unique_ptr<TSQLExpressionItem> TzqSelectItem::StringConstant(const std::string& literal) const {
  auto c = NewNode<TSQLExpressionConstant>(SQLContext());
  c->AddString(literal);
  return c;
}

// Tries three readings in turn: the bare name of a known field, a select item with an optional
// alias, and a condition. Empty text succeeds with an empty expression, which SetExpressionStr
// takes as a request to clear the row. False means that no reading fitted. An alias comes out only
// from the second reading.
bool TzqSelectItem::ParseExpressionStr(const std::string& text, std::unique_ptr<TastNode>& expression,
                                       std::unique_ptr<TSQLAliasExpression>& alias) {
  expression.reset();
  alias.reset();
  if (text.empty()) return true;
  TzqSQLContext* ctx = SQLContext();
  if (ctx->IsValidUnquotedIdentifier(text) && FSelectList && FSelectList->UnionSubQuery()) {
    std::vector<TzqDatasource*> sources = FSelectList->UnionSubQuery()->GetDatasources();
    // Sources are searched from last to first, so of two that both have a field id the later one
    // supplies the column. A name found in none of them goes on to the parser.
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
      TzqMetadataFieldsList* fields = (*it)->GetFields();
      if (!fields || fields->IndexOfName(text) < 0) continue;
      auto column = NewNode<TSQLExpressionColumn>(ctx);
      column->SetColumn(NewNode<TSQLObjectColumn>(ctx));
      column->Column()->AppendParsedIdentifier(text);
      column->Column()->BoundSource = (*it)->SourceNode();
      expression = std::move(column);
      return true;
    }
  }
  try {
    std::unique_ptr<TSQLSelectItem> item = ctx->ParseSelectItem(text);
    if (auto* e = dynamic_cast<TSQLSelectItemExpression*>(item.get())) {
      // Both parts are taken out of the wrapper, which is released with item: price * 2 AS total
      // yields price * 2 and the alias total.
      expression = e->ReleaseExpression();
      alias = e->ReleaseAlias();
      return true;
    }
    if (item) {
      expression = std::move(item);
      return true;
    }
  } catch (const EzqSQLError&) {
    // Not an expression: read as a condition next.
  }
  if (auto c = ctx->ParseCondition(text, true, false)) {
    expression = std::move(c);
    return true;
  }
  return false;
}

void TzqSelectItem::SetExpressionStr(const std::string& text) {
  if (!SyntaxProvider()) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  if (FSelectList && FSelectList->RefreshingGrid()) return;
  std::string t = Trim(text);
  // An edit that leaves the text as it was must not rebuild the tree or announce a change.
  if (t == GetExpressionStr()) return;
  if (!QueryBuilder()) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  zqOwnerUpdate(*this, [&] {
    // The old tree is kept alive to the end of the update: FFieldName may still point into it
    // until UpdateBoundSource() runs below, and for empty text it is put back so that Clear()
    // starts from a whole row.
    std::unique_ptr<TastNode> old = std::move(FExpression);
    std::unique_ptr<TastNode> parsed;
    std::unique_ptr<TSQLAliasExpression> alias;
    if (ParseExpressionStr(t, parsed, alias)) {
      if (!parsed) {
        FExpression = std::move(old);
        Clear();
        return;
      }
      FExpression = std::move(parsed);
      // FExpression is already the new one here, which matters because SetAliasStr asks
      // CanHaveAlias about it. Text without an alias leaves the present alias alone.
      if (alias && alias->AliasName()) SetAliasStr(std::string(alias->AliasName()->Text()));
      BindExpression(FExpression.get());
    } else {
      // Text that is no expression of the dialect is kept as one string literal of it.
      FExpression = StringConstant(SyntaxProvider()->QuoteStringLiteral(t));
    }
    // The names allowed depend on the new expression. With "*" only the count functions remain, so
    // Sum is removed; a function found only outside the distinct list stays but loses its
    // quantifier, as Count Distinct does when its argument becomes "*".
    if (FAggregate) {
      TSQLQualifiedNamesList count(SQLContext()), noDistinct(SQLContext()), distinct(SQLContext());
      GetAggregateNameLists(&count, &noDistinct, &distinct);
      const TSQLQualifiedName* name = FAggregate->FunctionName();
      bool inDistinct = name && distinct.IndexOf(*name) >= 0;
      bool inOthers = name && (count.IndexOf(*name) >= 0 || noDistinct.IndexOf(*name) >= 0);
      if (!inDistinct && !inOthers)
        SetAggregate(nullptr);
      else if (!inDistinct)
        FAggregate->DistinctMode = aqNone;
    }
    UpdateBoundSource();
    LoadSubQueries(FExpression.get());
    Changed();
  });
}

// Resolves the names in a tree against the sources visible at this row. The preparation pass has
// to come first, then the scope is collected and the fixup runs over the same node. A null node is
// ignored.
void TzqSelectItem::BindExpression(TastNode* node) {
  if (!node) return;
  BeforeFixupRecursive(node);
  TzqWithItems objects;
  TzqFromSources sources;
  GetScopeSources(objects, sources, true);
  PrepareAndFixup(node, objects, sources);
}

std::string TzqSelectItem::GetAliasStr() const {
  if (!FAlias || !FAlias->AliasName() || !SQLContext()) return "";
  return TastNode::BuildSQLText(FAlias->AliasName(), SQLContext()->SQLBuilder());
}

// Empty text removes the alias, and so does any new text on a row that cannot have one. For other
// text the alias node is created on first use and later only renamed.
void TzqSelectItem::SetAliasStr(const std::string& text) {
  if (FSelectList && FSelectList->RefreshingGrid()) return;
  std::string t = Trim(text);
  if (t == GetAliasStr()) return;
  if (CanHaveAlias() && !t.empty()) {
    zqOwnerUpdate(*this, [&] {
      if (!FAlias) {
        FAlias = NewNode<TSQLAliasExpressionAlias>(SQLContext());
        FAlias->AsWritten = true;
      }
      FAlias->SetAliasName(SQLContext()->ParseIdentifierAutoQuote(t));
      Changed();
    });
  } else if (FAlias) {
    zqOwnerUpdate(*this, [&] {
      FAlias.reset();
      Changed();
    });
  }
}

// Does nothing unless the row is a plain column whose field the datasource knows.
void TzqSelectItem::SetAliasFromFieldName() {
  if (TzqMetadataField* f = GetMetadataField()) SetAliasStr(f->Name().GetUnquotedSQL());
}

// Fills the row from a parsed node. A TSQLSelectItemExpression is emptied: its expression and
// alias move into the row, so the caller cannot use it afterwards. The other kinds are cloned and
// leave both the node and the row's present alias as they were. The bind flag matters for a bare
// expression only.
void TzqSelectItem::LoadFromNode(TastNode* node, bool bind) {
  if (!node) return;
  std::unique_ptr<TastNode> oldExpression;
  std::unique_ptr<TSQLAliasExpressionAlias> oldAlias;
  if (auto* item = dynamic_cast<TSQLSelectItemExpression*>(node)) {
    // The former nodes stay in locals until the method returns, because FFieldName may point into
    // them until UpdateBoundSource() has run.
    oldExpression = std::move(FExpression);
    oldAlias = std::move(FAlias);
    FExpression = item->ReleaseExpression();
    std::unique_ptr<TSQLAliasExpression> alias = item->ReleaseAlias();
    if (alias) {
      if (alias->Is<TSQLAliasExpressionAlias>()) {
        FAlias = DownCast<TSQLAliasExpressionAlias>(std::move(alias));
      } else {
        // The row keeps its alias in one class of node, so an alias of another class has its name
        // moved into a new node of that class.
        FAlias = NewNode<TSQLAliasExpressionAlias>(SQLContext());
        FAlias->AsWritten = true;
        if (alias->AliasName()) FAlias->SetAliasName(alias->ReleaseAliasName());
      }
    }
  } else if (node->Is<TSQLSelectItem>()) {
    oldExpression = std::move(FExpression);
    FExpression = node->Clone(SQLContext());
  } else if (node->Is<TSQLExpressionItem>()) {
    oldExpression = std::move(FExpression);
    FExpression = node->Clone(SQLContext());
    // The clone may carry the bindings of the place it came from. They are dropped, and names are
    // resolved in this row's scope if the caller asks for it.
    FExpression->UnbindAll(true);
    if (bind) BindExpression(FExpression.get());
  } else {
    // Any other kind of node leaves the row as it was and announces no change.
    return;
  }
  UpdateBoundSource();
  LoadSubQueries(FExpression.get());
  Changed();
}

// Turns the row into a column of the datasource or, when fieldName is null, into all of its
// columns. A datasource without a source node is ignored, since there would be nothing to bind to.
void TzqSelectItem::LoadFromField(TzqDatasource* datasource, const TSQLQualifiedName* fieldName) {
  if (!datasource || !datasource->SourceNode()) return;
  zqOwnerUpdate(*this, [&] {
    TzqSQLContext* ctx = SQLContext();
    if (!fieldName) {
      auto all = NewNode<TSQLSelectItemAllTableColumns>(ctx);
      all->SetSourceName(NewNode<TSQLDatabaseObject>(ctx));
      all->SourceName()->BoundSource = datasource->SourceNode();
      LoadFromNode(all.get(), true);
    } else {
      auto item = NewNode<TSQLSelectItemExpression>(ctx);
      auto column = NewNode<TSQLExpressionColumn>(ctx);
      column->SetColumn(NewNode<TSQLObjectColumn>(ctx));
      TSQLObjectColumn* c = column->Column();
      c->AppendName(*fieldName);
      c->BoundSource = datasource->SourceNode();
      TzqMetadataFieldsList& fields = datasource->SourceNode()->Fields();
      // A field that is found gives the column its own name in place of the one passed in, along
      // with the link to its metadata. One that is not found keeps the given name and is still
      // bound to the datasource.
      int i = FindFieldIndex(*c, fields);
      if (i >= 0) {
        TzqMetadataField* f = fields.GetField(i);
        c->Clear();
        c->AppendName(f->Name());
        c->SetMetadataField(f);
        // When the option is on, a field's alternative name becomes the column's alias. It goes
        // through MakeUniqueAlias first, as other rows may already use the same name.
        if (QueryBuilder() && QueryBuilder()->SelectListOptions().CreateColumnAliasesFromAltNames() &&
            !f->AltName().empty()) {
          auto alias = NewNode<TSQLAliasExpressionAlias>(ctx);
          alias->AsWritten = true;
          alias->SetAliasName(TastTokenIdentifier::CreateParsed(ctx, FSelectList->MakeUniqueAlias(f->AltName())));
          item->SetAlias(std::move(alias));
        }
      }
      item->SetExpression(std::move(column));
      // The column is bound already; the row takes it as it stands.
      LoadFromNode(item.get(), false);
    }
    bool grouped = false;
    // Looks for grouping on the other rows, either a Group By or criteria meant for groups. If
    // there is any, the new row is grouped as well, because a plain column would not be valid in
    // the select list of a grouped query.
    for (int i = 0; FSelectList && i < FSelectList->GetCount(); ++i) {
      TzqSelectItem* r = FSelectList->GetRow(i);
      if (r != this && (r->Grouping() || r->ConditionsType() == ctHaving)) grouped = true;
    }
    if (grouped) {
      FGrouping = true;
      FConditionsType = ctHaving;
    }
    Changed();
  });
}

// Joins the row's parts into one new tree: FAggregate Sum and FExpression price give Sum(price).
// The nodes are clones, so the caller owns the result and can change it without touching the row.
// Null comes back for an empty row and for a bare "*", which is no scalar expression.
std::unique_ptr<TSQLExpressionItem> TzqSelectItem::BuildFullExpression() const {
  if (!FExpression) return nullptr;
  auto* e = dynamic_cast<TSQLExpressionItem*>(FExpression.get());
  if (!FAggregate) return e ? e->Clone(SQLContext()) : nullptr;
  auto aggregate = FAggregate->CloneAs<TSQLExpressionAggregate>(SQLContext());
  // A null argument stands for "*" here; SplitAggregate makes the reverse translation.
  aggregate->SetArgument(e ? e->Clone(SQLContext()) : nullptr);
  return aggregate;
}

// Compares the text that both trees produce through the same builder, so separately parsed trees
// can match. A row holding "*" does not match any node, even under an aggregate.
bool TzqSelectItem::MatchesExpression(const TastNode* node) const {
  if (!FExpression || !node || FExpression->Is<TSQLSelectItem>() || !SQLContext()) return false;
  std::unique_ptr<TSQLExpressionItem> full = BuildFullExpression();
  if (!full) return false;
  TSQLBuilder& b = SQLContext()->SQLBuilderRealNames();
  return TastNode::BuildSQLText(full.get(), b) == TastNode::BuildSQLText(const_cast<TastNode*>(node), b);
}

// Returns a new select item for the query, or null for an empty row. A bare "*" has no full
// expression and is cloned as it stands, without an alias.
std::unique_ptr<TastNode> TzqSelectItem::BuildNode() {
  if (!FExpression) return nullptr;
  if (std::unique_ptr<TSQLExpressionItem> full = BuildFullExpression()) {
    auto item = NewNode<TSQLSelectItemExpression>(SQLContext());
    item->SetExpression(std::move(full));
    if (FAlias) item->SetAlias(FAlias->CloneAs<TSQLAliasExpression>(SQLContext()));
    return item;
  }
  return FExpression->Clone(SQLContext());
}

// More than a question: it returns true if the row's own expression uses the datasource, and
// otherwise removes the criteria that do before returning false. A row a.id with the criterion =
// b.id, asked about b, loses the criterion and answers false.
bool TzqSelectItem::DependsOnDatasource(TzqDatasource* datasource) {
  if (!datasource || !datasource->SourceNode()) return false;
  TSQLFromSource* node = datasource->SourceNode();
  if (FBoundSource == node) return true;
  auto refersTo = [node](TastNodeBase* n) {
    if (!n) return false;
    TastNodeList bound;
    GetBoundSourcesRecursive(n, bound);
    return std::find(bound.begin(), bound.end(), node) != bound.end();
  };
  if (refersTo(FExpression.get())) return true;
  bool changed = false;
  zqOwnerUpdate(*this, [&] {
    // Clearing a slot trims the list only at its end, so the criteria still to be visited keep
    // their indexes while the count is read anew on each pass.
    for (int i = 0; i < GetConditionCount(); ++i)
      if (refersTo(FConditions[i].get())) {
        SetConditionAST(i, nullptr);
        changed = true;
      }
    if (changed) Changed();
  });
  return false;
}

// --- Criteria ---

TSQLExpressionItem* TzqSelectItem::GetConditionAST(int index) const {
  // Null stands both for an index out of range and for a slot left empty between others.
  return index >= 0 && index < GetConditionCount() ? FConditions[index].get() : nullptr;
}

// Stores or, with null, clears the criterion of one slot. The list grows as needed: a node for
// index 3 in an empty list makes four slots, the first three null. Clearing a slot past the end
// does nothing.
void TzqSelectItem::SetConditionAST(int index, std::unique_ptr<TSQLExpressionItem> node) {
  if (index < 0) return;
  if (node && index >= GetConditionCount()) FConditions.resize(index + 1);
  if (index < GetConditionCount()) FConditions[index] = std::move(node);
  // The list must not end in an empty slot. In the example with index 3, clearing that slot again
  // empties the whole list.
  if (!FConditions.empty() && !FConditions.back()) TrimConditions();
}

// Empty slots in the middle stay, because the position in the list is the criterion's index and
// removing one would shift the criteria after it.
void TzqSelectItem::TrimConditions() {
  while (!FConditions.empty() && !FConditions.back()) FConditions.pop_back();
}

std::string TzqSelectItem::GetConditionStr(int index) const {
  TSQLExpressionItem* c = GetConditionAST(index);
  return c && SQLContext() ? Trim(TastNode::BuildSQLText(c, SQLContext()->SQLBuilder())) : std::string();
}

// Builds an equality with the left operand left out, which is the stored form of a criterion: the
// row's own expression is implied there. The text 5 gives = 5.
std::unique_ptr<TSQLExpressionItem> TzqSelectItem::MakeNumberCondition(const std::string& text) const {
  auto number = NewNode<TSQLExpressionConstant>(SQLContext());
  number->AddNumber(text);
  auto eq = NewNode<TSQLExpressionOperatorBinary>(SQLContext(), "=");
  eq->SetRightOperand(std::move(number));
  return eq;
}

std::unique_ptr<TSQLExpressionItem> TzqSelectItem::MakeColumnCondition(TzqDatasource* datasource,
                                                                       const std::string& text) const {
  auto column = NewNode<TSQLExpressionColumn>(SQLContext());
  column->SetColumn(NewNode<TSQLObjectColumn>(SQLContext()));
  column->Column()->AppendParsedIdentifier(text);
  // Bound directly to the datasource in which the caller found the name, so the choice between
  // sources is already made.
  column->Column()->BoundSource = datasource ? datasource->SourceNode() : nullptr;
  auto eq = NewNode<TSQLExpressionOperatorBinary>(SQLContext(), "=");
  eq->SetRightOperand(std::move(column));
  return eq;
}

// The last reading for text that fits no other. A percent sign turns it into a pattern: abc gives
// = 'abc', while ab% gives Like 'ab%'.
std::unique_ptr<TSQLExpressionItem> TzqSelectItem::MakeEqualsOrLikeCondition(const std::string& text) const {
  if (text.find('%') != std::string::npos) {
    auto like = NewNode<TSQLExpressionLikeTemplate>(SQLContext());
    like->LikeKeyword = "Like";
    like->SetPattern(StringConstant(LiteralOf(SyntaxProvider(), text)));
    return like;
  }
  auto eq = NewNode<TSQLExpressionOperatorBinary>(SQLContext(), "=");
  eq->SetRightOperand(StringConstant(LiteralOf(SyntaxProvider(), text)));
  return eq;
}

std::unique_ptr<TSQLExpressionItem> TzqSelectItem::MakeLikeCondition(const std::string& text) const {
  // The text must begin with the word LIKE, whose four characters are cut off: like a% leaves a%,
  // quoted below as the pattern. The minimum keeps substr within shorter text.
  std::string rest = Trim(text.substr(std::min<size_t>(4, text.size())));
  auto like = NewNode<TSQLExpressionLikeTemplate>(SQLContext());
  like->LikeKeyword = "Like";
  like->SetPattern(StringConstant(LiteralOf(SyntaxProvider(), rest)));
  return like;
}

std::unique_ptr<TSQLExpressionItem> TzqSelectItem::MakeOperatorCondition(const std::string& op,
                                                                         const std::string& text) const {
  // The text must begin with the operator, which is cut off by its length: with the operator >=
  // the text >= abc gives >= 'abc'.
  std::string rest = Trim(text.substr(std::min(op.size(), text.size())));
  auto c = NewNode<TSQLExpressionOperatorBinary>(SQLContext(), op);
  c->SetRightOperand(StringConstant(LiteralOf(SyntaxProvider(), rest)));
  return c;
}

// The operators come from the dialect, so without a provider nothing counts as one. Letter case
// does not matter.
bool TzqSelectItem::IsCriterionOperator(const std::string& op) const {
  TStringList ops;
  if (SyntaxProvider()) SyntaxProvider()->GetCriterionOperators(ops);
  for (int i = 0; i < ops.Count(); ++i)
    if (SameText(ops[i], op)) return true;
  return false;
}

// Returns the longest of the dialect's operators that the text begins with, spelled as the dialect
// lists it, or an empty string. With both > and >= in the list, >= 5 yields >= whichever comes
// first.
std::string TzqSelectItem::CriterionOperatorAt(const std::string& text) const {
  TStringList ops;
  if (SyntaxProvider()) SyntaxProvider()->GetCriterionOperators(ops);
  std::string found;
  for (int i = 0; i < ops.Count(); ++i) {
    const std::string& op = ops[i];
    if (op.empty() || op.size() <= found.size() || !StartsText(op, text)) continue;
    // A word ends where the text's word does: "Containing" does not begin "Containings".
    const auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    // The test concerns operators that end in a letter, digit or underscore. A symbol needs no gap
    // after it, so =abc still begins with =.
    if (word(op.back()) && text.size() > op.size() && word(text[op.size()])) continue;
    found = op;
  }
  return found;
}

// Reads the text with the dialect's grammar and brings it into the stored form of a criterion.
// Null means that the grammar did not accept the text, and SetConditionStr then falls back on
// literals.
std::unique_ptr<TSQLExpressionItem> TzqSelectItem::ParseCriterion(const std::string& text, bool leftIsCondition) const {
  TzqSQLContext* ctx = SQLContext();
  std::unique_ptr<TSQLExpressionItem> parsed = ctx ? ctx->ParseCondition(text, false, leftIsCondition) : nullptr;
  if (parsed) {
    parsed = NormalizeCondition(std::move(parsed));
    if (parsed) {
      TSQLExpressionItem* inner = ExtractFromBrackets(parsed.get());
      if (inner != parsed.get()) parsed.reset(inner);
    }
  }
  if (!parsed) return nullptr;
  // A grammar that reads any operator before a value as a prefix operator (PostgreSQL's)
  // reads "@> x" so; a comparison operator there is the criterion's, its left operand left out.
  if (parsed->ClassType() == &TSQLExpressionOperatorPrefix::StaticClass()) {
    auto* prefix = static_cast<TSQLExpressionOperatorPrefix*>(parsed.get());
    if (prefix->Operator() && IsCriterionOperator(std::string(prefix->OperatorText()))) {
      auto bin = NewNode<TSQLExpressionOperatorBinary>(SQLContext(), prefix->ReleaseOperator(), nullptr);
      bin->SetRightOperand(prefix->ReleaseExpression());
      parsed = std::move(bin);
    }
  }
  auto* rowExpression = dynamic_cast<TSQLExpressionItem*>(FExpression.get());
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(parsed.get());
  // What a WHERE clause loads into the cell: an operator without its left operand, whatever
  // it is, or a comparison of the row's own expression. A value, or a complete comparison of
  // something else, is compared with the row.
  bool criterion = parsed->IsCondition();
  // For a row price, > 5 has no left operand and is kept, and so is price > 5, which compares the
  // row itself. A comparison of another column, qty > 5, is wrapped as a value, and so is price +
  // 1, unless the dialect lists + as a criterion operator.
  if (bin) {
    const bool ofRow = bin->Expression() && rowExpression && SameNodeText(bin->Expression(), rowExpression);
    criterion = !bin->Expression() || (ofRow && (criterion || IsCriterionOperator(std::string(bin->OperatorText()))));
  }
  if (criterion) return parsed;
  // What is left is a value, so the row is compared with it for equality.
  auto eq = NewNode<TSQLExpressionOperatorBinary>(ctx, "=");
  eq->SetRightOperand(std::move(parsed));
  return eq;
}

// Tries its readings in a fixed order, and the first that fits wins: empty text clears the slot,
// then come a number, a bare word, the NULL forms, the dialect's grammar, LIKE, a leading operator
// and finally a literal. The last one accepts anything, so readable text that is not empty ends up
// as some criterion.
void TzqSelectItem::SetConditionStr(int index, const std::string& text) {
  if (FSelectList && FSelectList->RefreshingGrid()) return;
  if (index < 0) return;
  std::string t = Trim(text);
  // A criterion is one line of text: what holds control characters or is no UTF-8 cannot be
  // read as one and is refused, never written into the condition.
  bool readable = IsValidUtf8(t) && std::none_of(t.begin(), t.end(), [](char ch) {
                    // The cast matters: where char is signed, the bytes of a multi-byte character
                    // are negative and would pass for control characters. A tab is allowed.
                    auto u = static_cast<unsigned char>(ch);
                    return u < 0x20 && u != '\t';
                  });
  // Raised before the update begins, so the previous criterion stays.
  if (!readable) zqRaise("zqQBBadCriterion", "The criterion holds characters that cannot stand in a condition.");
  zqOwnerUpdate(*this, [&] {
    TzqMetadataField* field = GetMetadataField();
    TzqSQLContext* ctx = SQLContext();
    std::unique_ptr<TSQLExpressionItem> c;
    auto* rowExpression = dynamic_cast<TSQLExpressionItem*>(FExpression.get());
    if (t.empty()) {
      SetConditionAST(index, nullptr);
      TrimConditions();
      Changed();
      return;
    }
    // A row whose field is unknown, a calculated expression for instance, takes the number too:
    // 1.5 gives = 1.5. For a text field the method goes on to the readings below.
    if (IsDotNumber(t) && (!field || !IsTextField(field->FieldType()))) {
      SetConditionAST(index, MakeNumberCondition(t));
      TrimConditions();
      Changed();
      return;
    }
    bool identifier = ctx && ctx->IsValidUnquotedIdentifier(t);
    // A bare word is taken for a column if some datasource has a field of that name, searched from
    // last to first as in ParseExpressionStr. Otherwise it is a value: Smith gives = 'Smith'.
    if (identifier) {
      TzqDatasource* owner = nullptr;
      if (FSelectList && FSelectList->UnionSubQuery()) {
        std::vector<TzqDatasource*> sources = FSelectList->UnionSubQuery()->GetDatasources();
        for (auto it = sources.rbegin(); it != sources.rend() && !owner; ++it)
          if ((*it)->GetFields() && (*it)->GetFields()->IndexOfName(t) >= 0) owner = *it;
      }
      c = owner ? MakeColumnCondition(owner, t) : MakeEqualsOrLikeCondition(text);
    } else {
      std::string u = Utf8Upper(t);
      // In SQL a comparison with NULL by = or <> is not true for any row, so these spellings are
      // turned into the tests the user needs: <> null becomes Is Not Null.
      if (u == "NULL" || u == "=NULL" || u == "= NULL")
        t = "Is Null";
      else if (u == "NOT NULL" || u == "<>NULL" || u == "<> NULL" || u == "!=NULL" || u == "!= NULL")
        t = "Is Not Null";
      bool leftIsCondition = rowExpression && rowExpression->IsCondition();
      c = ParseCriterion(t, leftIsCondition);
      // Reached when the grammar refuses the text, as it does a pattern without apostrophes: like
      // a% becomes Like 'a%'.
      if (!c && StartsText("LIKE ", t)) c = MakeLikeCondition(t);
      if (!c) {
        // A text that begins with one of the dialect's comparison operators compares with
        // the rest of it as a literal, as "= abc" does.
        const std::string op = CriterionOperatorAt(t);
        // For = abc def the rest, abc def, is quoted and the text is parsed again as = 'abc def',
        // so the grammar builds the node of its own dialect. If that fails too, a plain binary
        // operator is built by hand.
        if (!op.empty()) {
          const std::string rest = Trim(t.substr(op.size()));
          c = ParseCriterion(op + " " + LiteralOf(SyntaxProvider(), rest), leftIsCondition);
          if (!c) c = MakeOperatorCondition(op, t);
        }
      }
      if (!c) c = MakeEqualsOrLikeCondition(text);
    }
    // Names are resolved before the left operand is compared with the row's expression in the next
    // step.
    BindExpression(c.get());
    // A comparison of the row's own expression keeps only the criterion.
    if (rowExpression) c->RemoveLeftOperand(rowExpression);
    // Ownership passes to the list in the next line, so a plain pointer is kept for
    // LoadSubQueries. It stays valid because the node itself does not move.
    TSQLExpressionItem* stored = c.get();
    SetConditionAST(index, std::move(c));
    LoadSubQueries(stored);
    TrimConditions();
    Changed();
  });
}

// An aggregate cannot stand in WHERE, so choosing ctWhere also removes it. Choosing ctHaving
// leaves the aggregate and the grouping alone.
void TzqSelectItem::SetConditionsType(TzqConditionsType value) {
  if (FConditionsType == value) return;
  zqOwnerUpdate(*this, [&] {
    FConditionsType = value;
    if (value == ctWhere) SetAggregate(nullptr);
    Changed();
  });
}

// Leaves the aggregate alone. SetAggregate and SetGrouping use it because they settle the
// aggregate themselves, and SetConditionsType would call back into SetAggregate.
void TzqSelectItem::SetConditionsTypeRaw(TzqConditionsType value) {
  if (FConditionsType == value) return;
  FConditionsType = value;
  Changed();
}

// Takes over a criterion that comes from a parsed query and replaces what the slot held. A left
// operand equal to the row's expression is removed, so price > 5 is stored as > 5 on the row
// price. Unlike SetConditionStr it neither binds names nor calls Changed().
void TzqSelectItem::AddLoadedCondition(int index, std::unique_ptr<TSQLExpressionItem> condition) {
  if (!condition || index < 0) return;
  if (auto* e = dynamic_cast<TSQLExpressionItem*>(FExpression.get())) condition->RemoveLeftOperand(e);
  if (index >= GetConditionCount()) FConditions.resize(index + 1);
  TSQLExpressionItem* stored = condition.get();
  FConditions[index] = std::move(condition);
  LoadSubQueries(stored);
}

// --- Sorting ---

std::string TzqSelectItem::GetSortTypeStr() const {
  // The null ordering is shown only beside a direction. Without a sort the text is empty, even if
  // a null ordering is still stored.
  std::string s = GetSortTypeName(FSortType);
  if (!s.empty() && FNullOrdering == noNullsFirst) s += " Nulls First";
  if (!s.empty() && FNullOrdering == noNullsLast) s += " Nulls Last";
  return s;
}

void TzqSelectItem::SetSortTypeStr(const std::string& text) {
  if (FSelectList && FSelectList->RefreshingGrid()) return;
  std::string t = Trim(text);
  zqOwnerUpdate(*this, [&] {
    // Empty text resets the direction and the null ordering together.
    if (t.empty()) {
      SetSortType(sotNone);
      SetNullOrdering(noDefault);
      return;
    }
    std::string u = Utf8Upper(t);
    // The direction is read from the first word, so that "desc nulls last" picks it as well as
    // "D" or the whole "Descending Nulls Last".
    const std::string word = u.substr(0, u.find_first_of(" \t"));
    // A first word that begins a name is enough: DESC begins DESCENDING. The second test covers
    // names of several words, which the first word alone could not match in full. Text that fits
    // neither name leaves the direction as it was.
    for (TzqSortType v : {sotAscending, sotDescending}) {
      std::string n = Utf8Upper(GetSortTypeName(v));
      if (StartsStr(word, n) || StartsStr(n, u)) {
        SetSortType(v);
        break;
      }
    }
    TzqBaseSyntaxProvider* p = SyntaxProvider();
    // Where the dialect cannot order nulls, the stored value is not touched. Where it can, text
    // that names neither end brings back the default.
    if (p && p->SupportsNullsOrdering()) {
      if (u.find("FIRST") != std::string::npos)
        SetNullOrdering(noNullsFirst);
      else if (u.find("LAST") != std::string::npos)
        SetNullOrdering(noNullsLast);
      else
        SetNullOrdering(noDefault);
    }
  });
}

// Keeps three things in step: the sort type, the row's place among the list's sort rows, and the
// template from which the ORDER BY item is built. A change of direction goes through here too and
// starts with a new template.
void TzqSelectItem::SetSortType(TzqSortType value) {
  if (FSortType == value) return;
  zqOwnerUpdate(*this, [&] {
    FSortType = value;
    if (value != sotNone) {
      if (FSelectList) FSelectList->AddSortRow(this);
      FOrderByTemplate = NewNode<TSQLOrderByItem>(SQLContext());
    } else {
      if (FSelectList) FSelectList->RemoveSortRow(this);
      FOrderByTemplate.reset();
    }
    Changed();
  });
}

void TzqSelectItem::SetNullOrdering(TzqNullOrdering value) {
  if (FNullOrdering == value) return;
  FNullOrdering = value;
  Changed();
}

// Counts from zero; -1 stands for a row without a list. GetSortOrderStr shows the position counted
// from one.
int TzqSelectItem::GetSortIndex() const {
  return FSelectList ? FSelectList->IndexOfSortRow(this) : -1;
}

std::string TzqSelectItem::GetSortOrderStr() const {
  return FSortType != sotNone ? std::to_string(GetSortIndex() + 1) : std::string();
}

// Empty text ends the sort. A number is a position counted from one and is held within the sorted
// rows: with three of them, 9 becomes index 2, the last, and 0 or -4 becomes index 0.
void TzqSelectItem::SetSortOrderStr(const std::string& text) {
  if (FSelectList && FSelectList->RefreshingGrid()) return;
  zqOwnerUpdate(*this, [&] {
    std::string t = Trim(text);
    if (t.empty()) {
      SetSortType(sotNone);
      return;
    }
    // A row that was not sorted is first added in ascending order, so that it has a position from
    // which it can be moved.
    if (FSortType == sotNone) SetSortType(sotAscending);
    int current = GetSortIndex();
    int64_t n;
    // Text that is no number leaves the position alone. The number is read with 64 bits and
    // limited to the sort count before it is narrowed to int.
    if (t != std::to_string(current + 1) && TryStrToInt64(t, n) && FSelectList) {
      n = std::min<int64_t>(n, FSelectList->GetSortCount());
      n -= 1;
      if (n < 0) n = 0;
      if (n != current) {
        FSelectList->MoveSortRow(this, static_cast<int>(n));
        Changed();
      }
    }
  });
}

// Takes the direction and null ordering from a parsed ORDER BY item and keeps the item as a
// template. Its expression is dropped, since BuildOrderByItem supplies the row's own. The list's
// sort rows are not touched here, so whoever loads the query has to add the row to them.
void TzqSelectItem::LoadOrderByItem(std::unique_ptr<TSQLOrderByItem> item) {
  if (!item) return;
  FSortType = item->Descending ? sotDescending : sotAscending;
  FNullOrdering = static_cast<TzqNullOrdering>(item->NullsOrder);
  item->SetExpression(nullptr);
  FOrderByTemplate = std::move(item);
}

// Starts from a clone of the template, so what the loaded item holds beyond the three parts set
// below is carried over. Those three come from the row and replace the template's.
std::unique_ptr<TSQLOrderByItem> TzqSelectItem::BuildOrderByItem() const {
  std::unique_ptr<TSQLOrderByItem> item = FOrderByTemplate ? FOrderByTemplate->CloneAs<TSQLOrderByItem>(SQLContext())
                                                           : NewNode<TSQLOrderByItem>(SQLContext());
  item->SetExpression(BuildFullExpression());
  item->Descending = FSortType == sotDescending;
  item->NullsOrder = FNullOrdering;
  return item;
}

// --- Grouping ---

bool TzqSelectItem::AnyItemGrouped() const {
  return FSelectList && FSelectList->AnyItemGrouped();
}

void TzqSelectItem::SetGroupingRaw(bool value) {
  if (FGrouping == value) return;
  FGrouping = value;
  Changed();
}

// Turning grouping on or off also settles the aggregate, the kind of criteria and the output flag,
// so that the query stays valid. What has to be done depends on whether the query groups already.
void TzqSelectItem::SetGrouping(bool value) {
  if (FGrouping == value) return;
  zqOwnerUpdate(*this, [&] {
    bool grouped = AnyItemGrouped();
    if (grouped) {
      FGrouping = value;
      if (value) {
        SetAggregate(nullptr);
        SetConditionsTypeRaw(ctHaving);
      } else if (FAggregate) {
        SetConditionsTypeRaw(ctHaving);
      } else {
        // A plain column that leaves the GROUP BY can still filter values in WHERE, but a grouped
        // query can no longer select it, so its output goes off. A row with an aggregate keeps its
        // output and its criteria for groups.
        SetConditionsTypeRaw(ctWhere);
        SetOutput(false);
      }
    } else {
      // The first grouping turns the whole query into a grouped one, so the other selected rows
      // without an aggregate have to be grouped too. With a, b and Sum(c) selected, grouping a
      // also groups b and leaves Sum(c) alone.
      FGrouping = true;
      SetAggregate(nullptr);
      SetConditionsTypeRaw(ctHaving);
      for (int i = 0; FSelectList && i < FSelectList->GetCount(); ++i) {
        TzqSelectItem* r = FSelectList->GetRow(i);
        if (r != this && r->Output() && !r->IsAggregated()) {
          r->SetGroupingRaw(true);
          r->SetConditionsTypeRaw(ctHaving);
        }
      }
    }
    Changed();
  });
}

std::string TzqSelectItem::GetGroupingTypeStr() const {
  // The kind follows from three fields together: the aggregate, the grouping flag and the type of
  // criteria. A combination outside the four below, such as a type still at ctNone, gives an empty
  // text.
  if (!FExpression) return "";
  if (!FAggregate && !FGrouping && FConditionsType == ctWhere) return "Where";
  if (!FAggregate && FGrouping && FConditionsType == ctHaving) return "Group By";
  if (!FAggregate && !FGrouping && FConditionsType == ctHaving) return "Having";
  if (FAggregate && !FGrouping && FConditionsType == ctHaving) return GetAggregateStr();
  return "";
}

void TzqSelectItem::SetGroupingTypeStr(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) return;
  zqOwnerUpdate(*this, [&] {
    std::string u = Utf8Upper(t);
    if (u == "WHERE") {
      SetConditionsType(ctWhere);
      SetAggregate(nullptr);
      SetGrouping(false);
    } else if (u == "GROUP BY") {
      SetGrouping(true);
      SetAggregate(nullptr);
      SetConditionsType(ctHaving);
    } else if (u == "HAVING") {
      // The type is set last on purpose: both calls before it can put the criteria back to
      // ctWhere, SetAggregate when nothing is grouped and SetGrouping when a plain row leaves the
      // grouping.
      SetAggregate(nullptr);
      SetGrouping(false);
      SetConditionsType(ctHaving);
    } else {
      // The raw setter is needed: SetGrouping(false) on a plain row would move its criteria to
      // WHERE and switch its output off, just as it is about to become an aggregate.
      SetGroupingRaw(false);
      SetConditionsTypeRaw(ctHaving);
      SetAggregateStr(t);
    }
  });
}

void TzqSelectItem::FillGroupingTypeList(TStringList& strings) const {
  FillAggregateList(strings);
  // FillAggregateList puts an empty entry first, meaning no aggregate. Here the fixed kinds take
  // that role, so the entry goes.
  if (strings.Count() > 0 && strings[0].empty()) strings.Delete(0);
  // The fixed kinds go in front of the aggregates in the order Where, Group By, Having; for a row
  // that cannot have criteria it is Group By alone.
  int at = 0;
  if (CanHaveConditions()) strings.Insert(at++, "Where");
  strings.Insert(at++, "Group By");
  if (CanHaveConditions()) strings.Insert(at, "Having");
}

// --- Aggregates ---

void TzqSelectItem::GetAggregateNameLists(TSQLQualifiedNamesList* countNames, TSQLQualifiedNamesList* noDistinctNames,
                                          TSQLQualifiedNamesList* distinctNames) const {
  // Cleared before the early returns, so a row without an expression or provider leaves empty
  // lists instead of old names. A caller may pass null for a list it does not need.
  for (auto* l : {countNames, noDistinctNames, distinctNames})
    if (l) l->Clear();
  if (!FExpression) return;
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (!p) return;
  if (auto* e = dynamic_cast<TSQLExpressionItem*>(FExpression.get())) {
    // A condition can be an argument only where the dialect treats it as a value, so elsewhere no
    // function is offered for it.
    if (e->IsCondition() && !p->SupportsBooleanExpressions()) return;
    if (noDistinctNames) p->GetAggregateNamesWithoutDistinct(*noDistinctNames);
    if (distinctNames) {
      p->GetAggregateNames(*distinctNames);
      // Functions the user has registered in the metadata container are added to those that accept
      // Distinct.
      if (TzqMetadataContainer* c = SQLContext()->MetadataContainer())
        for (int i = 0; i < c->CustomAggregateFunctions().GetCount(); ++i)
          distinctNames->Add(c->CustomAggregateFunctions().GetItem(i)->Clone(SQLContext()));
    }
  } else if (FExpression->Is<TSQLSelectItem>()) {
    // With "*" as the argument only the count functions make sense, so the other two lists stay
    // empty.
    if (countNames) p->GetCountFunctionNames(*countNames);
  }
}

std::string TzqSelectItem::GetAggregateStr() const {
  if (!FAggregate || !FAggregate->FunctionName()) return "";
  std::string s = GetAggregateDisplayName(SQLContext()->SQLBuilderUnquoted(), *FAggregate->FunctionName());
  if (FAggregate->DistinctMode == aqDistinct) s += " Distinct";
  if (FAggregate->DistinctMode == aqUnique) s += " Unique";
  return s;
}

// Builds the choices for the aggregate cell: an empty entry for none, then the functions sorted by
// name. One that accepts a quantifier appears twice, as Sum and Sum Distinct for example.
void TzqSelectItem::FillAggregateList(TStringList& strings) const {
  TzqSQLContext* ctx = SQLContext();
  TSQLQualifiedNamesList count(ctx), noDistinct(ctx), distinct(ctx);
  GetAggregateNameLists(&count, &noDistinct, &distinct);
  struct TEntry {
    TSQLQualifiedName* Name;
    bool Distinct;
  };
  // The entries borrow their names from the three lists above, which therefore have to live as
  // long as merged does.
  std::vector<TEntry> merged;
  for (auto* l : {&count, &noDistinct, &distinct})
    for (int i = 0; i < l->Count(); ++i) merged.push_back({l->GetItem(i), l == &distinct});
  std::stable_sort(merged.begin(), merged.end(), [ctx](const TEntry& a, const TEntry& b) {
    return ctx->CompareQualifiedNames(*a.Name, *b.Name) < 0;
  });
  strings.Clear();
  strings.Add("");
  TSQLBuilder& b = ctx->SQLBuilderUnquoted();
  for (auto& e : merged) {
    std::string name = GetAggregateDisplayName(b, *e.Name);
    strings.Add(name);
    if (e.Distinct) strings.Add(name + " Distinct");
  }
}

void TzqSelectItem::SetAggregateStr(const std::string& text) {
  std::string u = Utf8Upper(Trim(text));
  if (u.empty()) {
    SetAggregate(nullptr);
    return;
  }
  // The quantifier is cut from u before the search, since find compares u with bare function
  // names.
  TzqAggregateQuantifier q = ExtractAggregateQuantifier(u);
  TzqSQLContext* ctx = SQLContext();
  TSQLQualifiedNamesList count(ctx), noDistinct(ctx), distinct(ctx);
  GetAggregateNameLists(&count, &noDistinct, &distinct);
  TSQLBuilder& b = ctx->SQLBuilderUnquoted();
  auto find = [&](TSQLQualifiedNamesList& list) -> TSQLQualifiedName* {
    for (int i = 0; i < list.Count(); ++i)
      if (Utf8Upper(GetAggregateDisplayName(b, *list.GetItem(i))) == u) return list.GetItem(i);
    return nullptr;
  };
  zqOwnerUpdate(*this, [&] {
    TSQLQualifiedName* name = find(distinct);
    // With a quantifier only the distinct list counts. Count Distinct on a "*" row thus finds no
    // name, and the aggregate stays as it is.
    if (!name && q == aqNone) {
      name = find(noDistinct);
      if (!name) name = find(count);
    }
    if (!name) return;
    auto temp = NewNode<TSQLExpressionAggregate>(ctx);
    temp->SetFunctionName(name->Clone(ctx));
    temp->DistinctMode = q;
    // SetAggregate takes a copy, so the temporary node can go at the end of this block.
    SetAggregate(temp.get());
  });
}

// Puts a copy of the node's function and quantifier on the row, or removes the aggregate when node
// is null. The node remains the caller's. Passing the row's own aggregate does nothing, which also
// keeps it from being assigned to itself.
void TzqSelectItem::SetAggregate(const TSQLExpressionAggregate* node) {
  if (node && node == FAggregate.get()) return;
  if (!node && !FAggregate) return;
  zqOwnerUpdate(*this, [&] {
    if (!node) {
      FAggregate.reset();
      // Without an aggregate and without grouping, criteria for groups would put the plain
      // column into HAVING, and the grid would not even show the kind: they go to values.
      if (FConditionsType == ctHaving && !AnyItemGrouped()) SetConditionsTypeRaw(ctWhere);
    } else {
      // Assign is used between nodes of the same class; for another class the old node is dropped
      // and a clone takes its place.
      if (FAggregate && FAggregate->ClassType() != node->ClassType()) FAggregate.reset();
      if (FAggregate)
        FAggregate->Assign(node);
      else
        FAggregate = node->CloneAs<TSQLExpressionAggregate>(SQLContext());
      // The argument is the row's own FExpression. A second copy kept here would not follow later
      // edits of the expression.
      FAggregate->SetArgument(nullptr);
    }
    // A row is either aggregated or grouped, not both, and criteria on an aggregate belong in
    // HAVING.
    if (FAggregate) {
      SetGroupingRaw(false);
      SetConditionsTypeRaw(ctHaving);
    }
    // Whether the row counts as bound to a field depends on the aggregate, so this has to follow
    // the change.
    UpdateBoundSource();
    Changed();
  });
}

const TSQLQualifiedName* TzqSelectItem::GetAggregateName() const {
  return FAggregate ? FAggregate->FunctionName() : nullptr;
}

TzqAggregateQuantifier TzqSelectItem::GetAggregateQuantifier() const {
  return FAggregate ? static_cast<TzqAggregateQuantifier>(FAggregate->DistinctMode) : aqNone;
}

// Sets the value without asking whether the function accepts it; SetExpressionStr and
// SetAggregateStr are the ones that consult the name lists.
void TzqSelectItem::SetAggregateQuantifier(TzqAggregateQuantifier value) {
  if (!FAggregate || FAggregate->DistinctMode == value) return;
  FAggregate->DistinctMode = value;
  Changed();
}

// Takes a loaded Sum(price) apart into FAggregate Sum and FExpression price, so that the grid can
// show them in separate cells.
void TzqSelectItem::SplitAggregate() {
  if (dynamic_cast<TSQLExpressionAggregate*>(FExpression.get())) {
    // Splitting implies criteria for groups, so it is done when the row is not grouped and either
    // has HAVING criteria or has none with the type still open. Otherwise the aggregate stays
    // whole inside FExpression.
    bool fits = !FGrouping && ((FConditions.empty() && FConditionsType == ctNone) || FConditionsType == ctHaving);
    if (fits) {
      std::unique_ptr<TSQLExpressionAggregate> owned = DownCast<TSQLExpressionAggregate>(std::move(FExpression));
      std::unique_ptr<TSQLExpressionItem> argument = owned->ReleaseArgument();
      FAggregate = std::move(owned);
      if (argument)
        FExpression = std::move(argument);
      else
        FExpression = NewNode<TSQLSelectItemAllColumns>(SQLContext());
      UpdateBoundSource();
    }
  }
  // A type still open is decided last. IsAggregated() covers both outcomes above, split or whole,
  // so an aggregate gets ctHaving in either case.
  if (FConditionsType == ctNone) FConditionsType = (FGrouping || IsAggregated()) ? ctHaving : ctWhere;
}

// --- Row commands ---

bool TzqSelectItem::CanMoveUp() const {
  // Of four rows, those at index 1 and 2 can move up: the first has nothing above it, and the last
  // one is excluded. A row without a list has index -1 and fails the test.
  int i = FSelectList ? FSelectList->IndexOfRow(this) : -1;
  return i > 0 && i < FSelectList->GetCount() - 1;
}

bool TzqSelectItem::CanMoveDown() const {
  int i = FSelectList ? FSelectList->IndexOfRow(this) : -1;
  return i >= 0 && i < FSelectList->GetCount() - 1;
}

// Removing and inserting follow the same rule as moving down: the row must be in the list and not
// be its last.
bool TzqSelectItem::CanRemove() const {
  return CanMoveDown();
}

bool TzqSelectItem::CanInsertEmptyItem() const {
  return CanMoveDown();
}

void TzqSelectItem::MoveUp() {
  if (!CanMoveUp()) return;
  int i = FSelectList->IndexOfRow(this);
  IzqSelectListControl* grid = FSelectList->GetGridControl();
  // Noted before the move, since afterwards the index belongs to another row. The grid's cursor
  // follows only if it stood on this row.
  bool follow = grid && grid->GetCurrentRow() == i;
  FSelectList->MoveRow(i, i - 1);
  if (follow) grid->SetCurrentRow(i - 1);
}

void TzqSelectItem::MoveDown() {
  if (!CanMoveDown()) return;
  int i = FSelectList->IndexOfRow(this);
  IzqSelectListControl* grid = FSelectList->GetGridControl();
  bool follow = grid && grid->GetCurrentRow() == i;
  FSelectList->MoveRow(i, i + 1);
  if (follow) grid->SetCurrentRow(i + 1);
}

void TzqSelectItem::InsertEmptyItem() {
  if (!FSelectList) return;
  // The new row goes in at this row's index.
  FSelectList->InsertRow(FSelectList->IndexOfRow(this));
}

// Rebuilds the query builder's shared popup menu for this row, or returns null without a query
// builder. The handlers hold a plain pointer to the row, so the menu must not be used after the
// row is gone. The enabled states are those at the time of building; MoveUp and MoveDown test
// again when clicked.
TzqPopupMenu* TzqSelectItem::GetPopupMenu(TzqControl* control) {
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb) return nullptr;
  qb->ClearPopupMenu();
  qb->AddMenuItem(nullptr, zqText("zqQBMoveUp", "Move Up"), this, CanMoveUp(), false, false,
                  [this](TzqMenuItem&) { MoveUp(); });
  qb->AddMenuItem(nullptr, zqText("zqQBMoveDown", "Move Down"), this, CanMoveDown(), false, false,
                  [this](TzqMenuItem&) { MoveDown(); });
  qb->AddMenuItem(nullptr, "-", this, true, false, false, nullptr);
  qb->AddMenuItem(nullptr, zqText("zqQBRemoveItem", "Remove Item"), this, CanRemove(), false, false,
                  [this](TzqMenuItem&) { Remove(); });
  qb->AddMenuItem(nullptr, zqText("zqQBInsertEmtyItem", "Insert Empty Item"), this, CanInsertEmptyItem(), false, false,
                  [this](TzqMenuItem&) { InsertEmptyItem(); });
  return qb->ValidatePopupMenu(this, control);
}
