// TzqUnionSubQuery: loading and building one SELECT block, adding data sources and links,
// automatic window positions, the member's union commands, its layout document and its
// popup menus.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>

#include "TextUtils.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQBOptions.h"
#include "zqQBPropertiesForms.h"
#include "zqQBQuery.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBXMLHelpers.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// Moves ownership over to a pointer of the derived type. The static_cast checks nothing, so the
// caller must already know the real type of the node; a null pointer passes through as null.
template <class T, class S>
std::unique_ptr<T> DownCast(std::unique_ptr<S> p) {
  return std::unique_ptr<T>(static_cast<T*>(p.release()));
}

// The one-line builder of layout keys: the real-name settings without expanded virtual
// fields and objects, so that equal sources give equal texts.
std::unique_ptr<TSQLBuilderFast> LayoutBuilder(TzqSQLContext& ctx) {
  // Saving and loading a layout must both take their builder from here, because a key printed with
  // other settings would no longer match its data source. Assign copies the settings, so the two
  // switches below leave the context's own builder as it is.
  auto b = std::make_unique<TSQLBuilderFast>();
  b->Assign(ctx.SQLBuilderRealNames());
  b->SetExpandVirtualFields(false);
  b->SetExpandVirtualObjects(false);
  return b;
}

// Builds the column for one side of a link. When the field is found in the source's metadata, its
// own name replaces the given one and the field is attached. When it is not found, the column
// keeps the given name and is bound to the source alone; without a source only the name is set.
std::unique_ptr<TSQLExpressionColumn> BoundColumn(TzqDatasource* ds, const TSQLQualifiedName& field, TastContext* ctx) {
  auto column = NewNode<TSQLExpressionColumn>(ctx);
  column->SetColumn(NewNode<TSQLObjectColumn>(ctx));
  TSQLObjectColumn* c = column->Column();
  c->AppendName(field);
  if (ds && ds->SourceNode()) {
    c->BoundSource = ds->SourceNode();
    const TzqMetadataFieldsList& fields = ds->SourceNode()->Fields();
    int i = FindFieldIndex(*c, fields);
    if (i >= 0) {
      // AppendName adds parts to what is there, so the old name has to go first; otherwise the
      // column would carry both names in a row.
      c->Clear();
      c->AppendName(fields.GetField(i)->Name());
      c->SetMetadataField(fields.GetField(i));
    }
  }
  return column;
}

// The name a data source is known by when it has no alias: its metadata object's name, else
// the last part of its object name.
std::string SourceName(TzqDatasource* ds) {
  if (TzqMetadataObject* o = ds->GetMetadataObject()) return o->GetObjectName();
  // A source that has no metadata object and is not a TSQLFromObject yields the empty text, which
  // AddDatasource reads as having no name of its own.
  if (auto* fo = dynamic_cast<TSQLFromObject*>(ds->SourceNode()))
    if (fo->ObjectName() && fo->ObjectName()->PartCount() > 0)
      if (auto* t = dynamic_cast<TastToken*>(fo->ObjectName()->Part(0))) return std::string(t->Text());
  return "";
}

// The same lookup on a bare node: AddDatasource has to choose the alias before the data source
// object exists.
std::string SourceName(TSQLFromSource* source) {
  if (TzqMetadataObject* o = source->GetMetadataObject()) return o->GetObjectName();
  if (auto* fo = dynamic_cast<TSQLFromObject*>(source))
    if (fo->ObjectName() && fo->ObjectName()->PartCount() > 0)
      if (auto* t = dynamic_cast<TastToken*>(fo->ObjectName()->Part(0))) return std::string(t->Text());
  return "";
}

}  // namespace

// Creates an empty member and enters it into its sub-query. It becomes the active member only when
// the sub-query has none yet; otherwise it just joins the list, and commands such as
// NewUnionSubQueryCommand activate it themselves.
TzqUnionSubQuery::TzqUnionSubQuery(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder)
    : TzqQueryBase(owner, queryBuilder) {
  // The callback captures this, so the slot is remembered and given back in the destructor.
  if (SQLContext()) FProviderSlot = SQLContext()->SubscribeNode([this](TzqUpdatablePersistent*) { ProviderChanged(); });
  FUseJoins = DefaultUseJoins();
  FRootGroup = new TzqDatasourceGroup(this, queryBuilder);
  FSelectList = new TzqSelectList(this, queryBuilder);
  if (FOwningSubQuery) {
    if (!FOwningSubQuery->ActiveUnionSubQuery()) FOwningSubQuery->SetActiveUnionSubQuery(this);
    FOwningSubQuery->AddUnionSubQueryToList(this);
  }
}

TzqUnionSubQuery::~TzqUnionSubQuery() {
  PrepareDestroy();
  // Methods called back during the rest of the destructor, such as GetDatasources, test these
  // pointers and must find null instead of objects that are going away.
  FRootGroup = nullptr;
  FSelectList = nullptr;
  if (FProviderSlot >= 0 && SQLContext()) SQLContext()->UnsubscribeNode(FProviderSlot);
  TzqSubQuery* sub = FOwningSubQuery;
  // A sub-query that is itself being destroyed needs neither a new active member nor an up-to-date
  // list, so both steps are skipped.
  if (sub && !sub->IsDestroying()) {
    if (sub->ActiveUnionSubQuery() == this) {
      // The right neighbour takes over, or the left one when this is the last. With members A, B
      // and C and C going, i is 2 and n is 3, so B is chosen; a sole member leaves null. This has
      // to happen before the removal below, since the position in the list decides.
      int n = sub->GetUnionSubQueryCount(), i = 0;
      while (i < n && sub->GetUnionSubQuery(i) != this) ++i;
      TzqUnionSubQuery* next = nullptr;
      if (i + 1 < n)
        next = sub->GetUnionSubQuery(i + 1);
      else if (i > 0 && i < n)
        next = sub->GetUnionSubQuery(i - 1);
      try {
        sub->SetActiveUnionSubQuery(next);
      } catch (const std::exception&) {
        // The sub-query goes regardless; the next one only fails to become the active one.
      }
    }
    sub->RemoveUnionSubQueryFromList(this);
  }
}

// Without a provider JOIN syntax is taken as available.
bool TzqUnionSubQuery::DefaultUseJoins() const {
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  return p ? p->SupportsJoinSyntax() : true;
}

// A change of provider overwrites a value given through SetUseJoins with the provider's own
// default. Calls that arrive while the member or the builder is being torn down are ignored.
void TzqUnionSubQuery::ProviderChanged() {
  if (IsDestroying() || !QueryBuilder() || QueryBuilder()->IsDestroying()) return;
  FUseJoins = DefaultUseJoins();
  ChangedDeep();
}

void TzqUnionSubQuery::SetUseJoins(bool value) {
  if (FUseJoins == value) return;
  FUseJoins = value;
  // Links are written either as joins in FROM or as conditions in WHERE, so the group's node has
  // to be rebuilt together with the member's.
  zqOwnerUpdate(*this, [&] {
    if (FRootGroup) FRootGroup->MarkForRebuild();
    Changed();
  });
}

// Null while no node is loaded or when the node is of another kind; LoadFromNode and BuildNode
// both stop on it.
TSQLSubQuerySelectExpression* TzqUnionSubQuery::SelectNode() const {
  return dynamic_cast<TSQLSubQuerySelectExpression*>(FMemberNode.get());
}

// The builder's ReloadQuery pairs saved window places with data sources by their position in this
// list, so the order has to be the same after an equal FROM clause is loaded again.
std::vector<TzqDatasource*> TzqUnionSubQuery::GetDatasources() const {
  std::vector<TzqDatasource*> list;
  if (FRootGroup) FRootGroup->CollectDatasources(list);
  return list;
}

// --- Syntax tree to model and back ---

void TzqUnionSubQuery::LoadFromNode(std::unique_ptr<TSQLSubQuerySelectExpression> node) {
  // The block is kept as the member's node and its clauses are then moved out of it: FROM to the
  // root group, and the select items, GROUP BY, WHERE and HAVING to the select list. Whatever has
  // no place in the model stays in the block, and BuildNode clones it from there.
  SetNode(std::move(node));
  TSQLSubQuerySelectExpression* block = SelectNode();
  if (!block) return;
  zqOwnerUpdate(*this, [&] {
    TzqQueryBuilder* qb = QueryBuilder();
    bool fromWhere = qb && qb->LoadJoinsFromWhereClause;
    if (block->FromClause()) {
      // The data sources have to exist before the columns and conditions that refer to them are
      // loaded.
      bool joined = FRootGroup->LoadFromAST(block->ReleaseFromClause());
      FSelectList->LoadSelectItems(block->ReleaseSelectItems());
      FSelectList->ResetConditionTypes();
      TzqBaseSyntaxProvider* p = SyntaxProvider();
      if (!p) {
        FUseJoins = true;
      } else if (p->SupportsJoinSyntax() && joined) {
        FRootGroup->CreateJoinLinks();
        FUseJoins = true;
        if (fromWhere) {
          bool found = false;
          // ExtractLinks takes the link conditions out and returns the rest, which goes back into
          // the block for LoadCondition below. Done after that call, a link would also turn up as
          // a criterion. The found flag plays no part here, because the FROM clause already uses
          // joins.
          block->SetWhere(FRootGroup->ExtractLinks(block->ReleaseWhere(), found));
        }
      } else {
        bool found = false;
        if (fromWhere) block->SetWhere(FRootGroup->ExtractLinks(block->ReleaseWhere(), found));
        // Decides how links will be written back. Take a provider with Oracle or SQL Server outer
        // join syntax and "FROM a, b WHERE a.id = b.id": once the condition is extracted as a
        // link, found is true and FUseJoins becomes false, so the query keeps its style. With no
        // link found, joins are used.
        if (!p->SupportsJoinSyntax())
          FUseJoins = false;
        else if (p->SupportsOracleOuterJoinSyntax() || p->SupportsMSSQLOuterJoinSyntax())
          FUseJoins = !found;
        else
          FUseJoins = true;
      }
    } else {
      // A SELECT without FROM has no sources to link, so WHERE stays whole and FUseJoins keeps its
      // value.
      FSelectList->LoadSelectItems(block->ReleaseSelectItems());
      FSelectList->ResetConditionTypes();
    }
    FSelectList->LoadGroupBy(block->ReleaseGroupBy());
    FSelectList->LoadCondition(block->ReleaseWhere(), ctWhere);
    FSelectList->LoadCondition(block->ReleaseHaving(), ctHaving);
    // Runs last, when the items, the grouping and both conditions are all in place.
    FSelectList->NormalizeAggregates();
    Changed();
  });
}

// The reverse of LoadFromNode: clones the kept block and fills the clone with clauses built from
// the model, so the kept block itself does not change. Returns null when no SELECT block is
// loaded.
std::unique_ptr<TastNode> TzqUnionSubQuery::BuildNode() {
  TSQLSubQuerySelectExpression* kept = SelectNode();
  if (!kept) return nullptr;
  auto block = kept->CloneAs<TSQLSubQuerySelectExpression>(SQLContext());
  if (auto items = FSelectList->GetNodeCopy()) block->SetSelectItems(DownCast<TSQLSelectItems>(std::move(items)));
  // When the group has no FROM clause to give, null is set on purpose, so that the clone ends up
  // without one.
  if (auto from = FRootGroup->GetNodeCopy())
    block->SetFromClause(DownCast<TSQLFromClause>(std::move(from)));
  else
    block->SetFromClause(nullptr);
  // The criteria of the select list are built first and the root group then adds the links that
  // belong in WHERE. This is the counterpart of ExtractLinks on loading, and the two must stay a
  // matching pair.
  block->SetWhere(FRootGroup->MergeWhereLinks(FSelectList->BuildCondition(ctsWhere)));
  block->SetGroupBy(FSelectList->BuildGroupBy());
  block->SetHaving(FSelectList->BuildCondition(ctsHaving));
  return block;
}

// Collects the sources that names in this member can refer to, going outwards through the parents.
// A source about to enter this member's FROM clause is resolved with includeOwn false: it sees the
// outer sources but not its neighbours.
void TzqUnionSubQuery::GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn) {
  if (includeOwn && FRootGroup) {
    std::vector<TSQLFromSource*> own;
    for (auto* ds : GetDatasources())
      if (ds->SourceNode()) own.push_back(ds->SourceNode());
    // Own sources go to the front, and an outer member reached through Parent() does the same
    // afterwards, so the outer sources end up ahead of the inner ones.
    sources.insert(sources.begin(), own.begin(), own.end());
  }
  if (Parent()) Parent()->GetScopeSources(objects, sources, true);
}

// --- Data sources ---

TzqDatasource* TzqUnionSubQuery::AddObject(const std::string& text, const std::string& alias) {
  return AddObjectAt(text, TzqPoint{}, alias);
}

TzqDatasource* TzqUnionSubQuery::AddProcedure(const std::string& text, const std::string& alias) {
  return AddProcedureAt(text, TzqPoint{}, alias);
}

namespace {
std::unique_ptr<TastTokenIdentifier> ParseAlias(TzqSQLContext& ctx, const std::string& alias) {
  // Null means that no alias was asked for. A text that cannot be an identifier raises instead,
  // and the callers parse the alias before they touch the model, so nothing is half added.
  if (alias.empty()) return nullptr;
  auto id = ctx.ParseIdentifierAutoQuote(alias);
  if (!id) throw Exception(zqText("zqQBBadAlias", "Invalid alias") + ": " + alias);
  return id;
}
}  // namespace

// Accepts a whole FROM expression, which may bring its own alias. The separate alias wins: "Orders
// o" with the alias "x" is added as x.
TzqDatasource* TzqUnionSubQuery::AddObjectAt(const std::string& text, TzqPoint point, const std::string& alias) {
  if (!SyntaxProvider()) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  std::unique_ptr<TSQLFromSource> source = SQLContext()->ParseFromSource(text);
  if (!source) zqRaise("zqQBBadFromObjectExpression", "Invalid FROM object expression");
  auto id = ParseAlias(*SQLContext(), alias);
  return AddSource(std::move(source), point, id.get());
}

TzqDatasource* TzqUnionSubQuery::AddObjectByName(const TSQLQualifiedName& name, const std::string& alias) {
  return AddObjectByNameAt(name, TzqPoint{}, alias);
}

TzqDatasource* TzqUnionSubQuery::AddObjectByNameAt(const TSQLQualifiedName& name, TzqPoint point,
                                                   const std::string& alias) {
  TzqSQLContext* ctx = SQLContext();
  // The node is put together from the name itself, so unlike in AddObjectAt no text is parsed for
  // the object.
  auto source = NewNode<TSQLFromObject>(ctx);
  source->SetObjectName(NewNode<TSQLDatabaseObject>(ctx));
  source->ObjectName()->AppendName(name);
  if (auto id = ParseAlias(*ctx, alias)) {
    source->SetAlias(NewNode<TSQLAliasObjectAlias>(ctx));
    source->Alias()->SetAliasName(std::move(id));
  }
  return AddDatasource(std::move(source), point, TzqDatasourceKind::Object);
}

TzqDatasource* TzqUnionSubQuery::AddProcedureObject(TzqMetadataObject& procedure, TzqPoint point,
                                                    const std::string& alias) {
  TzqSQLContext* ctx = SQLContext();
  auto source = NewNode<TSQLFromFunction>(ctx);
  source->SetFunctionName(NewNode<TSQLDatabaseObject>(ctx));
  source->FunctionName()->AppendName(*procedure.BuildQualifiedName(true, true, opsSkipNone, true));
  // The procedure gets an empty argument list; unlike AddProcedureAt, this way of adding one shows
  // no parameter dialog.
  source->SetArguments(NewNode<TastNodeWithList>(ctx));
  if (auto id = ParseAlias(*ctx, alias)) {
    source->SetAlias(NewNode<TSQLAliasObjectAlias>(ctx));
    source->Alias()->SetAliasName(std::move(id));
  }
  return AddDatasource(std::move(source), point, TzqDatasourceKind::Object);
}

TzqDatasource* TzqUnionSubQuery::AddProcedureAt(const std::string& text, TzqPoint point, const std::string& alias) {
  TzqBaseSyntaxProvider* provider = SyntaxProvider();
  if (!provider) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  // A text that is no name raises the parser's error: which token, where.
  std::unique_ptr<TSQLQualifiedName> name = SQLContext()->ParseQualifiedNameAutoQuoteOrRaise(
      text, text.empty() ? zqMsgBadObjectName() : zqMsgBadObjectName() + ": " + text);
  // Checked before the dialog opens, so that a bad alias is reported before the user has filled in
  // the parameters.
  auto id = ParseAlias(*SQLContext(), alias);
  TzqQueryBuilder* qb = QueryBuilder();
  // A null result means that nothing was added: either the application has set no dialog, or the
  // dialog returned false.
  if (!qb || !qb->ProcedureParamsDialog) return nullptr;
  std::string call;
  if (!qb->ProcedureParamsDialog(TastNode::BuildSQLText(name.get(), SQLContext()->SQLBuilder()), call)) return nullptr;
  // AddObjectAt expects text, so the parsed alias is printed again and parsed there a second time
  // along with the call.
  std::string aliasText = id ? TastNode::BuildSQLText(id.get(), SQLContext()->SQLBuilder()) : std::string();
  return AddObjectAt(provider->GetTableFunctionSQL(call), point, aliasText);
}

TzqDatasource* TzqUnionSubQuery::AddSource(std::unique_ptr<TSQLFromSource> source, TzqPoint point,
                                           const TastTokenIdentifier* alias) {
  // A missing builder, provider or source quietly gives null here. The alias is cloned into the
  // source, so the caller keeps its own token.
  if (!QueryBuilder() || !SyntaxProvider() || !source) return nullptr;
  if (alias) {
    if (!source->Alias()) source->SetAlias(NewNode<TSQLAliasObjectAlias>(SQLContext()));
    source->Alias()->SetAliasName(alias->Clone(SQLContext()));
  }
  // The kind selects the class that AddDatasource creates. A source that is neither an object nor
  // a query, such as a function call, stays Plain on this way in.
  TzqDatasourceKind kind = TzqDatasourceKind::Plain;
  if (source->Is<TSQLFromObject>())
    kind = TzqDatasourceKind::Object;
  else if (source->Is<TSQLFromQuery>())
    kind = TzqDatasourceKind::Query;
  return AddDatasource(std::move(source), point, kind);
}

TzqDatasource* TzqUnionSubQuery::AddDatasource(std::unique_ptr<TSQLFromSource> source, TzqPoint point,
                                               TzqDatasourceKind kind) {
  if (!SyntaxProvider()) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  if (!source) return nullptr;
  TzqSQLContext* ctx = SQLContext();
  // Resolves the source against the metadata and the outer scope. Old bindings are dropped first,
  // because the same steps run again after the application's handler may have changed the source.
  auto bind = [&] {
    source->UnbindAll(true);
    TzqWithItems objects;
    TzqFromSources sources;
    GetScopeSources(objects, sources, false);
    BeforeFixupRecursive(source.get());
    PrepareAndFixup(source.get(), objects, sources);
  };
  // Must come before the alias is chosen: SourceName prefers the name of the metadata object,
  // which the source has only once it is resolved.
  bind();
  // The alias: made unique among the member's sources; a source known by its own name
  // keeps no alias.
  TastTokenIdentifier* oldAlias = source->Alias() ? source->Alias()->AliasName() : nullptr;
  const std::string name = SourceName(source.get());
  // Name, alias text and case flag are copied out here, because SetAlias(nullptr) below takes away
  // the node that oldAlias points to.
  const std::string wanted = oldAlias ? std::string(oldAlias->Text()) : name;
  const bool caseSensitive = oldAlias && oldAlias->CaseSensitive();
  if (!wanted.empty()) {
    // The first "Orders" of a member is free and equals its own name, so it gets no alias. A
    // second one becomes "Orders1", which differs from the name and is set as alias. The
    // comparison ignores case, so an explicit alias "ORDERS" on Orders is dropped as well.
    std::string unique = MakeUniqueAlias(wanted);
    bool knownByName = !name.empty() && Utf8Upper(unique) == Utf8Upper(name);
    source->SetAlias(nullptr);
    if (!knownByName) {
      source->SetAlias(NewNode<TSQLAliasObjectAlias>(ctx));
      source->Alias()->SetAliasName(NewNode<TastTokenIdentifier>(ctx, unique, caseSensitive));
    }
  }
  bool allow = true;
  TzqQueryBuilder* qb = QueryBuilder();
  // The handler can refuse the source or change it in place, which is why it is bound again
  // afterwards. On a refusal the source is released on return and the model has not been touched.
  if (qb->OnBeforeAddDatasource) {
    qb->OnBeforeAddDatasource(this, point, allow, source.get());
    if (allow) bind();
  }
  if (!allow) return nullptr;
  TzqDatasource* ds;
  zqOwnerUpdate(*FRootGroup, [&] {
    switch (kind) {
      case TzqDatasourceKind::Object:
        ds = new TzqDataSourceObject(FRootGroup, qb, FRootGroup);
        break;
      case TzqDatasourceKind::Query:
        ds = new TzqDataSourceQuery(FRootGroup, qb, FRootGroup);
        break;
      default:
        ds = new TzqDatasource(FRootGroup, qb, FRootGroup);
    }
    // The data source is already created under the root group when it loads, so after a failed
    // load it is deleted here and no empty one stays behind.
    try {
      ds->LoadFromAST(std::move(source));
    } catch (...) {
      delete ds;
      throw;
    }
    ds->SetLeft(point.X);
    ds->SetTop(point.Y);
  });
  // Windows are made only after the update is over, when content and position are set; the handler
  // comes last and sees the finished data source.
  if (ControlsCreated() && ds->CanCreateControls()) ds->CreateControls();
  if (qb->OnAfterAddDatasource) qb->OnAfterAddDatasource(this, ds);
  return ds;
}

TzqDatasource* TzqUnionSubQuery::AddDerivedTable() {
  TzqSQLContext* ctx = SQLContext();
  // Starts from an empty SELECT under the alias "Query". AddDatasource makes the alias unique, so
  // further derived tables of the same member become "Query1", "Query2" and so on.
  return zqOwnerUpdate(*FRootGroup, [&] {
    auto fq = NewNode<TSQLFromQuery>(ctx);
    fq->SetAlias(NewNode<TSQLAliasObjectAlias>(ctx));
    fq->Alias()->SetAliasName(NewNode<TastTokenIdentifier>(ctx, "Query", false));
    auto statement = NewNode<TSQLSubSelectStatement>(ctx);
    auto block = NewNode<TSQLSubQuerySelectExpression>(ctx);
    block->SetSelectItems(NewNode<TSQLSelectItems>(ctx));
    block->SetFromClause(NewNode<TSQLFromClause>(ctx));
    statement->AddMember(std::move(block));
    fq->SetStatement(std::move(statement));
    return AddDatasource(std::move(fq), TzqPoint{}, TzqDatasourceKind::Query);
  });
}

// Compares without regard to case. A source with an alias blocks only that alias and not its own
// name: next to "Orders o" the name "Orders" is still free. If "Orders" is taken, "Orders1" is
// tried, then "Orders2", until one is free.
std::string TzqUnionSubQuery::MakeUniqueAlias(const std::string& alias) const {
  std::vector<TzqDatasource*> all = GetDatasources();
  auto clashes = [&](const std::string& candidate) {
    std::string up = Utf8Upper(candidate);
    for (auto* ds : all) {
      std::string a = ds->GetAlias();
      if (!a.empty() ? Utf8Upper(a) == up : Utf8Upper(SourceName(ds)) == up) return true;
    }
    return false;
  };
  if (!clashes(alias)) return alias;
  for (int n = 1; n < INT_MAX; ++n) {
    std::string candidate = alias + std::to_string(n);
    if (!clashes(candidate)) return candidate;
  }
  return alias + std::to_string(INT_MAX);
}

TzqLink* TzqUnionSubQuery::AddLink(TzqDatasource* datasource1, const TSQLQualifiedName& field1,
                                   TzqDatasource* datasource2, const TSQLQualifiedName& field2) {
  // A link is always made as an equality of two bound columns. !FUseJoins tells the root group
  // whether the condition belongs in WHERE, and the link gets a control only when the member
  // already has its own.
  TzqSQLContext* ctx = SQLContext();
  auto condition =
      NewNode<TSQLExpressionOperatorBinary>(ctx, BoundColumn(datasource1, field1, ctx), NewNode<TSQLOperator>(ctx, "="),
                                            BoundColumn(datasource2, field2, ctx));
  TzqLink* link = FRootGroup->CreateLink(nullptr, std::move(condition), !FUseJoins, true);
  if (ControlsCreated()) link->CreateControls();
  link->UpdateControlShape();
  return link;
}

TzqLink* TzqUnionSubQuery::AddLink(TzqDatasource* datasource1, const std::string& field1, TzqDatasource* datasource2,
                                   const std::string& field2) {
  auto n1 = NewNode<TSQLQualifiedName>(SQLContext());
  n1->AppendParsedIdentifier(field1);
  auto n2 = NewNode<TSQLQualifiedName>(SQLContext());
  n2->AppendParsedIdentifier(field2);
  return AddLink(datasource1, *n1, datasource2, *n2);
}

TzqLink* TzqUnionSubQuery::FindLink(TzqDatasource* datasource1, const TSQLQualifiedName& name1,
                                    TzqDatasource* datasource2, const TSQLQualifiedName& name2) const {
  return FRootGroup ? FRootGroup->FindLink(datasource1, name1, datasource2, name2) : nullptr;
}

// Walks over columns from left to right, moves down in each past the occupied spots and keeps the
// highest place found. The comparison is strict, so among equal heights the leftmost column wins.
TzqPoint TzqUnionSubQuery::FindFreePosition(const TzqDatasource& datasource) const {
  int available = 0;
  // Control 0 is the sheet, as CreateControl defines it. Its work area, its whole width, the
  // view's width and finally 800 are tried in turn, since any of them may be missing or still
  // zero.
  if (auto* sheet = GetControlAs<IzqUnionSubQueryControl>(0)) {
    available = sheet->GetWorkAreaClientWidth();
    if (available <= 0) available = sheet->GetClientWidth();
  }
  if (available <= 0 && View()) available = View()->GetClientWidth();
  if (available <= 0) available = 800;
  const int limit = available < 300 ? 500 : available;
  TzqQueryBuilder* qb = QueryBuilder();
  // With a default width of 160 the step is 220. A window 160 wide in an area of 800 is then tried
  // at x = 10, 230 and 450; at 670 it would reach 830. The lower bound of 1 keeps the loop moving
  // whatever the option holds.
  const int step = std::max(1, (qb ? qb->DefaultTableWidth : 160) + 60);
  const int grid = qb && qb->SnapToGrid ? qb->GridSize : 0;
  const std::vector<TzqDatasource*> all = GetDatasources();
  const int width = datasource.Width();
  bool found = false;
  TzqPoint best{10, 10};
  for (long long x = 10; x + width < limit && x < INT_MAX; x += step) {
    long long y = 10;
    // Each window can push the candidate down once; no window is met twice.
    for (size_t round = 0; round <= all.size(); ++round) {
      const TzqDatasource* hit = nullptr;
      for (auto* ds : all)
        if (ds != &datasource && ds->Left() == x && ds->Top() == y) {
          hit = ds;
          break;
        }
      if (!hit) break;
      // A window with top 10 and height 120 moves the candidate to 150, which a grid of 8 rounds
      // down to 144. The sum is made in 64 bits, so large positions cannot overflow.
      y = static_cast<long long>(hit->Top()) + hit->Height() + 20;
      if (grid > 0) y -= y % grid;
      y = std::min<long long>(y, INT_MAX / 2);
    }
    if (!found || y < best.Y) {
      best = TzqPoint{static_cast<int>(x), static_cast<int>(y)};
      found = true;
    }
  }
  // Still the starting value of 10, 10 when the window is too wide for even the first column.
  return best;
}

// --- Union commands of the member ---

TzqUnionSubQuery* TzqUnionSubQuery::NewUnionSubQueryCommand() {
  // A member outside a group has nowhere to put a sibling, so null is returned.
  TzqUnionGroup* parent = FParentGroup;
  if (!parent) return nullptr;
  TzqUnionSubQuery* member;
  zqOwnerUpdate(*parent, [&] {
    member = parent->NewUnionSubQuery();
    if (member && FOwningSubQuery) FOwningSubQuery->SetActiveUnionSubQuery(member);
  });
  return member;
}

TzqUnionSubQuery* TzqUnionSubQuery::CopyUnionSubQuery() {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent) return nullptr;
  TzqSQLContext* ctx = SQLContext();
  TzqUnionSubQuery* member = nullptr;
  return zqOwnerUpdate(*parent, [&]() -> TzqUnionSubQuery* {
    member = parent->NewUnionSubQuery();
    if (!member) return nullptr;
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = nullptr;
    try {
      // The copied node may still point to this member's sources and has to be unbound and
      // resolved afresh before the new member loads it.
      auto copy = DownCast<TSQLSubQuerySelectExpression>(GetNodeCopy());
      copy->UnbindAll(true);
      TzqWithItems objects;
      TzqFromSources sources;
      GetScopeSources(objects, sources, false);
      BeforeFixupRecursive(copy.get());
      PrepareAndFixup(copy.get(), objects, sources);
      member->LoadFromNode(std::move(copy));
      // The window places travel as a temporary layout document. Both sides use the same builder,
      // and the copied sources print the same keys as the originals.
      auto builder = LayoutBuilder(*ctx);
      doc = xmlNewDoc(BAD_CAST "1.0");
      root = xmlNewNode(nullptr, BAD_CAST "root");
      SaveLayout(doc, root, *builder);
      member->LoadLayout(XMLFindChildElement("UnionSubQuery", root), *builder);
      xmlFreeNode(root);
      xmlFreeDoc(doc);
      if (FOwningSubQuery) FOwningSubQuery->SetActiveUnionSubQuery(member);
    } catch (...) {
      if (root) xmlFreeNode(root);
      if (doc) xmlFreeDoc(doc);
      // No half-made copy stays behind.
      delete member;
      throw;
    }
    return member;
  });
}

TzqUnionGroup* TzqUnionSubQuery::EncloseInBrackets() {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent) return nullptr;
  return zqOwnerUpdate(*this, [&]() -> TzqUnionGroup* {
    // The new group is moved to this member's place while the member still stands in the parent,
    // because its index is needed for that. With A, B, C and a group G added at the end, enclosing
    // B gives A, G, B, C and then A, G(B), C.
    TzqUnionGroup* group = parent->NewUnionGroup();
    if (!group) return nullptr;
    parent->MoveMember(parent->IndexOfMember(group), parent->IndexOfMember(this));
    SetParentGroup(group);
    return group;
  });
}

// The first member of a nested group can still move left, out of the brackets; only at the
// outermost level is the first place the end. This must agree with the cases in MoveLeft.
bool TzqUnionSubQuery::CanMoveLeft() const {
  return FParentGroup && (FParentGroup->ParentGroup() || FParentGroup->IndexOfMember(this) > 0);
}

bool TzqUnionSubQuery::CanMoveRight() const {
  return FParentGroup &&
         (FParentGroup->ParentGroup() || FParentGroup->IndexOfMember(this) < FParentGroup->GetCount() - 1);
}

void TzqUnionSubQuery::MoveLeft() {
  TzqUnionGroup* group = FParentGroup;
  if (!group) return;
  int a = group->IndexOfMember(this);
  // One step left can mean three things: entering a bracket group that stands there, changing
  // places with a single member, or leaving the brackets from their first place. In "A UNION (B
  // UNION C)" moving C left first gives (C, B), and the next move takes C out of the brackets.
  if (a > 0) {
    if (auto* sibling = dynamic_cast<TzqUnionGroup*>(group->GetItem(a - 1))) {
      sibling->TakeFromParentAfter(this);
    } else {
      zqOwnerUpdate(*group, [&] { group->MoveMember(a, a - 1); });
      if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
    }
  } else if (group->ParentGroup()) {
    group->ReleaseFirstMembers(this);
  }
  if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
}

void TzqUnionSubQuery::MoveRight() {
  TzqUnionGroup* group = FParentGroup;
  if (!group) return;
  int a = group->IndexOfMember(this);
  // Mirrors MoveLeft, with the last place in the group as the edge.
  if (a < group->GetCount() - 1) {
    if (auto* sibling = dynamic_cast<TzqUnionGroup*>(group->GetItem(a + 1))) {
      sibling->TakeFromParentBefore(this);
    } else {
      zqOwnerUpdate(*group, [&] { group->MoveMember(a, a + 1); });
      if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
    }
  } else if (group->ParentGroup()) {
    group->ReleaseLastMembers(this);
  }
  if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
}

// --- Layout ---

void TzqUnionSubQuery::SaveLayout(_xmlDoc* document, _xmlNode* parent, TSQLBuilder& builder) {
  // The element is attached before it is filled, so it already belongs to the parent's tree if
  // writing the group raises.
  xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "UnionSubQuery");
  XMLAppendChild(parent, element);
  if (FRootGroup) FRootGroup->SaveLayout(document, element, builder);
}

void TzqUnionSubQuery::LoadLayout(_xmlNode* element, TSQLBuilder& builder) {
  if (!element || !FRootGroup) return;
  std::vector<TzqDatasourceGroup::TLayoutEntry> entries;
  // All entries are read before the first window moves, so an error while reading leaves the
  // windows where they were.
  FRootGroup->ReadLayout(element, builder, entries);
  for (auto& e : entries) e.Datasource->SetBounds(e.X, e.Y, e.Width, e.Height);
}

std::string TzqUnionSubQuery::GetLayoutXML() {
  auto builder = LayoutBuilder(*SQLContext());
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "root");
  // From here on the document owns the root, and freeing the document releases the whole tree on
  // both ways out.
  xmlDocSetRootElement(doc, root);
  std::string text;
  try {
    SaveLayout(doc, root, *builder);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
    if (mem) text.assign(reinterpret_cast<const char*>(mem), size);
    // The buffer was allocated by libxml2 and has to be released with its own xmlFree once the
    // text is copied.
    xmlFree(mem);
  } catch (...) {
    xmlFreeDoc(doc);
    throw;
  }
  xmlFreeDoc(doc);
  return text;
}

void TzqUnionSubQuery::SetLayoutXML(const std::string& text) {
  // Network access is switched off, and parser messages are suppressed because a failure is
  // reported by the exception below.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) throw Exception("Invalid layout document: the text is not well-formed XML");
  try {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // Expects the form GetLayoutXML writes: a "root" element with a "UnionSubQuery" element
    // inside. Anything else raises before a window is moved.
    if (!root || xmlStrcmp(root->name, BAD_CAST "root") != 0)
      throw Exception("Invalid layout document: the root element is not \"root\"");
    xmlNodePtr element = XMLFindChildElement("UnionSubQuery", root);
    if (!element) throw Exception("Invalid layout document: no \"UnionSubQuery\" element");
    auto builder = LayoutBuilder(*SQLContext());
    LoadLayout(element, *builder);
  } catch (...) {
    xmlFreeDoc(doc);
    throw;
  }
  xmlFreeDoc(doc);
}

// --- Menus and controls ---

void TzqUnionSubQuery::AddUnionMenuItems(TzqMenuItem* parent) {
  // Unsupported commands are added greyed out and not left out. The handlers capture this, so the
  // items may be used only while the member lives.
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb) return;
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  // Many servers allow less inside a sub-query than in the main query, so each permission is asked
  // for the place where this member stands.
  bool sub = FOwningSubQuery && FOwningSubQuery->IsSubQuery();
  bool unions = p && (sub ? p->SupportsUnionsInSubQueries() : p->SupportsUnions());
  bool brackets = p && (sub ? p->SupportsUnionBracketsInSubQueries() : p->SupportsUnionBrackets());
  qb->AddMenuItem(parent, zqText("zqQBNewUnionSubQuery", "New Union Sub-Query"), this, unions, false, false,
                  [this](TzqMenuItem&) { NewUnionSubQueryCommand(); });
  qb->AddMenuItem(parent, zqText("zqQBCopyToNewUnionSubQuery", "Copy Union Sub-Query"), this, unions, false, false,
                  [this](TzqMenuItem&) { CopyUnionSubQuery(); });
  qb->AddMenuItem(parent, zqText("zqQBEncloseInBrackets", "Enclose In Brackets"), this, brackets, false, false,
                  [this](TzqMenuItem&) { EncloseInBrackets(); });
  // The last member cannot be removed, since a sub-query needs at least one SELECT block.
  bool removable = FOwningSubQuery && FOwningSubQuery->GetUnionSubQueryCount() > 1;
  qb->AddMenuItem(parent, zqText("zqQBRemove", "Remove"), this, removable, false, false,
                  [this](TzqMenuItem&) { Remove(); });
}

TzqPopupMenu* TzqUnionSubQuery::GetWorkAreaPopupMenu(TzqControl* workArea) {
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb) return nullptr;
  // The builder has a single popup menu that is shared by its objects, so the items of the
  // previous one are removed first.
  qb->ClearPopupMenu();
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (qb->AddObjectFormOptions().Enabled())
    qb->AddMenuItem(nullptr, zqText("zqAddObject", "Add Object"), this, true, false, false,
                    [qb](TzqMenuItem&) { qb->ShowAddObjectForm(); });
  bool main = !FOwningSubQuery || FOwningSubQuery->IsMainQuery();
  bool derived = p && (main ? p->SupportsDerivedTables() : p->SupportsDerivedTablesInSubQueries());
  qb->AddMenuItem(nullptr, zqText("zqAddSubQuery", "Add Derived Table"), this, derived, false, false,
                  [this](TzqMenuItem&) { AddDerivedTable(); });
  TzqMenuItem& unionMenu =
      qb->AddMenuItem(nullptr, zqText("zqUnionSubMenu", "Union"), this, true, false, false, nullptr);
  AddUnionMenuItems(&unionMenu);
  bool props = p && HasPropertiesForm(*p, *this);
  qb->AddMenuItem(nullptr, zqText("zqQBEdit", "Properties..."), this, props, false, true,
                  [this](TzqMenuItem&) { PropertiesClick(); });
  return qb->ValidatePopupMenu(this, workArea);
}

TzqPopupMenu* TzqUnionSubQuery::GetPopupMenu(TzqControl* control) {
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb) return nullptr;
  qb->ClearPopupMenu();
  qb->AddMenuItem(nullptr, zqText("zqMoveLeft", "Move Left"), this, CanMoveLeft(), false, false,
                  [this](TzqMenuItem&) { MoveLeft(); });
  qb->AddMenuItem(nullptr, zqText("zqMoveRight", "Move Right"), this, CanMoveRight(), false, false,
                  [this](TzqMenuItem&) { MoveRight(); });
  qb->AddMenuItem(nullptr, "-", this, true, false, false, nullptr);
  // With a null parent the union commands stand directly in this menu, whereas the work area shows
  // them in a submenu.
  AddUnionMenuItems(nullptr);
  return qb->ValidatePopupMenu(this, control);
}

TzqControl* TzqUnionSubQuery::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  if (!view) return nullptr;
  // The index is the fixed role of the control: FindFreePosition and IsControlVisible rely on the
  // same numbers.
  switch (index) {
    case 0:
      return view->CreateControl(*this, TzqControlKind::UnionSubQuerySheet);
    case 1:
      return view->CreateControl(*this, TzqControlKind::UnionButton);
    case 2:
      return view->CreateControl(*this, TzqControlKind::UnionOperator);
    default:
      return nullptr;
  }
}

bool TzqUnionSubQuery::IsControlVisible(int index) const {
  switch (index) {
    case 0:
      // The sheets of the members share one place, so only that of the active member shows.
      return FOwningSubQuery && FOwningSubQuery->ActiveUnionSubQuery() == this;
    case 2:
      return IsUnionOperatorVisible();
    default:
      return true;
  }
}
