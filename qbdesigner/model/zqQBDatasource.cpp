// Data sources: loading a FROM item, its node with the ON condition of its links, alias,
// fields, caption, removal and links from relations; the plain parts of data source groups.
// The join tree of a group is in zqQBJoinTree.cpp.
#include "zqQBDatasource.h"

#include <libxml/tree.h>

#include <algorithm>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBLink.h"
#include "zqQBOptions.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBXMLHelpers.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// The cast is unchecked, so the caller must already know the real type: RefreshDerivedFields tests
// Is<TSQLSubSelectStatement> before it comes here. Ownership moves to the result, and a null
// pointer stays null.
template <class T, class S>
std::unique_ptr<T> DownCast(std::unique_ptr<S> p) {
  return std::unique_ptr<T>(static_cast<T*>(p.release()));
}

}  // namespace

// Goes from a syntax node back to its model object. SetSourceNode stores the pointer as
// TzqDatasourceBase*, so it is cast to exactly that type before the dynamic_cast; an item that is
// no TzqDatasource gives null.
TzqDatasource* ModelDatasourceOf(const TastNodeBase* node) {
  if (!node || !node->ModelDatasource()) return nullptr;
  return dynamic_cast<TzqDatasource*>(static_cast<TzqDatasourceBase*>(node->ModelDatasource()));
}

// --- TzqDatasourceBase ---

TzqDatasourceBase::TzqDatasourceBase(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder,
                                     TzqDatasourceGroup* group, TzqUnionSubQuery* unionSubQuery)
    : TzqQueryBuilderControlOwner(owner, queryBuilder,
                                  group ? static_cast<TzqQueryBuilderControlOwner*>(group) : owner),
      FGroup(group),
      FUnionSubQuery(unionSubQuery) {
  if (FGroup) FGroup->AddItem(this);
  // The callback captures this, so the destructor has to unsubscribe the slot. It also does
  // nothing once this object or the builder is being destroyed, because rebinding fields then
  // would work on a half-freed model.
  if (SQLContext())
    FProviderSlot = SQLContext()->SubscribeNode([this](TzqUpdatablePersistent*) {
      if (!IsDestroying() && QueryBuilder() && !QueryBuilder()->IsDestroying()) SyntaxChanged();
    });
}

TzqDatasourceBase::~TzqDatasourceBase() {
  PrepareDestroy();
  if (FProviderSlot >= 0 && SQLContext()) SQLContext()->UnsubscribeNode(FProviderSlot);
  // Links keep no reference to an item that went.
  if (TzqQueryBuilderControlOwner* root = Parent())
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (auto* link = dynamic_cast<TzqLink*>(root->GetChild(i))) link->ItemGone(this);
  // For a TzqDatasource the group is normally null by now, because its own destructor has already
  // left the group. This line serves the other item types, and a source whose removal broke off
  // with an error.
  if (FGroup) FGroup->ExtractItem(this);
  FGroup = nullptr;
  if (FSourceNode) FSourceNode->SetModelDatasource(nullptr);
  FPendingJoinCondition.reset();
  FSourceNode.reset();
}

// Null covers two cases alike: no source node, and a node without a join kind.
TSQLJoinKind* TzqDatasourceBase::JoinKind() const {
  return FSourceNode ? FSourceNode->JoinKind() : nullptr;
}

bool TzqDatasourceBase::Contains(const TzqDatasourceBase* item, bool) const {
  return item == this;
}

std::string TzqDatasourceBase::GetCaptionText() {
  return SQLContext() ? GetSQL(SQLContext()->SQLBuilder()) : std::string();
}

// Changes the group and the update parent, but not the owner: Parent() stays the same, and it also
// becomes the update parent when the group is null. The old group is left before FGroup is
// overwritten, since afterwards nothing here would lead to it.
void TzqDatasourceBase::SetGroup(TzqDatasourceGroup* group) {
  if (group == FGroup) return;
  if (FGroup) FGroup->ExtractItem(this);
  FGroup = group;
  if (group) group->AddItem(this);
  SetUpdateParent(group ? static_cast<TzqQueryBuilderControlOwner*>(group) : Parent());
}

// The caller owns the result, and the item is left without a node, so BuildNode gives null until
// SetSourceNode is called again. The back pointer is cleared first, so that the released node no
// longer leads to this item.
std::unique_ptr<TSQLFromSource> TzqDatasourceBase::ReleaseSourceNode() {
  ClearNode();
  if (FSourceNode) FSourceNode->SetModelDatasource(nullptr);
  return std::move(FSourceNode);
}

// Sets the back pointer that ModelDatasourceOf reads, and drops the cached node, which was a copy
// of the previous source. It does not mark a change; LoadFromAST does that itself.
void TzqDatasourceBase::SetSourceNode(std::unique_ptr<TSQLFromSource> node) {
  FSourceNode = std::move(node);
  if (FSourceNode) FSourceNode->SetModelDatasource(static_cast<TzqDatasourceBase*>(this));
  ClearNode();
}

// The ON condition is taken out of the node and parked in FPendingJoinCondition until
// CreateJoinLinks turns it into links. From here on BuildNode takes the condition from the links
// alone. Returns true when the source carries a join kind; a null node changes nothing and gives
// false.
bool TzqDatasourceBase::LoadFromAST(std::unique_ptr<TSQLFromSource> node) {
  if (!node) return false;
  SetSourceNode(std::move(node));
  FPendingJoinCondition = FSourceNode->ReleaseJoinCondition();
  Changed();
  return FSourceNode->JoinKind() != nullptr;
}

// A null class removes the join kind. Asking for the class that is already set returns early, so
// the links are not refreshed in that case either.
void TzqDatasourceBase::SetJoinKind(TastClassRef joinKindClass) {
  if (!FSourceNode) return;
  TSQLJoinKind* current = FSourceNode->JoinKind();
  if (!joinKindClass) {
    if (!current) return;
    FSourceNode->SetJoinKind(nullptr);
  } else {
    if (current && current->ClassType() == joinKindClass) return;
    // The unique_ptr keeps the new kind until it is handed to the node, so an error in
    // AfterConstruction or Assign does not leak it.
    std::unique_ptr<TastNodeBase> made(joinKindClass->Factory(SQLContext()));
    auto* kind = static_cast<TSQLJoinKind*>(made.get());
    kind->AfterConstruction();
    // The settings of the old kind are carried over now because current belongs to the node and is
    // replaced by the next statement; it must not be used after that.
    if (current) kind->Assign(current);
    FSourceNode->SetJoinKind(std::unique_ptr<TSQLJoinKind>(static_cast<TSQLJoinKind*>(made.release())));
  }
  ClearNode();
  // The links whose condition belongs to this item take their all-rows flags from the kind.
  if (FGroup) {
    TzqBaseSyntaxProvider* p = SyntaxProvider();
    // With a dialect that has an old-style outer join syntax the all-rows flags can matter for
    // links outside the ON condition too, so those links are recomputed as well as the lkJoin
    // ones.
    bool oldStyle = p && (p->SupportsOracleOuterJoinSyntax() || p->SupportsMSSQLOuterJoinSyntax());
    for (int i = 0; i < FGroup->GetLinkCount(); ++i) {
      TzqLink* link = FGroup->GetLink(i);
      if (link->Target() != this) continue;
      if (link->Kind() == TzqLink::lkJoin || oldStyle) link->RecomputeAllRows();
      link->UpdateControlShape();
    }
  }
}

// Only refreshes the shape of the links drawn to or from this item. It compares the display ends,
// not Target(), and marks no change in the query.
void TzqDatasourceBase::InvalidateLinks() {
  if (!FUnionSubQuery || !FUnionSubQuery->RootGroup()) return;
  TzqQueryBuilderControlOwner* root = FUnionSubQuery->RootGroup();
  for (int i = 0; i < root->GetChildCount(); ++i)
    if (auto* link = dynamic_cast<TzqLink*>(root->GetChild(i)))
      if (link->DisplayLeft() == this || link->DisplayRight() == this) link->UpdateControlShape();
}

// Turns the parked ON condition into links. For "a.id = b.id AND a.x = b.x AND a.y > 5" the two
// column pairs are split off into made, "a.y > 5" stays behind as the rest, and three links
// result. Everything runs in one update of the group, so the new links are handled together at its
// end.
void TzqDatasourceBase::CreateJoinLinks() {
  if (!FPendingJoinCondition || !FGroup) return;
  zqOwnerUpdate(*FGroup, [&] {
    // The member is emptied here, so a second call finds no pending condition and returns at once
    // instead of making the links twice.
    std::unique_ptr<TSQLExpressionItem> condition = std::move(FPendingJoinCondition);
    std::vector<std::unique_ptr<TSQLExpressionItem>> made;
    // Splits off every member that joins exactly two columns of two sources; the rest stays.
    std::function<std::unique_ptr<TSQLExpressionItem>(std::unique_ptr<TSQLExpressionItem>)> split =
        [&](std::unique_ptr<TSQLExpressionItem> c) -> std::unique_ptr<TSQLExpressionItem> {
      // inner only looks through the brackets; c still owns the whole expression, so what is moved
      // or returned keeps its brackets.
      TSQLExpressionItem* inner = SkipBrackets(c.get());
      auto* andList = dynamic_cast<TSQLExpressionAnd*>(inner);
      if (!andList) {
        // A logical collection other than AND is never split: taking one side out of an OR would
        // change what the condition means. It goes back whole and ends up in the rest.
        if (!dynamic_cast<TSQLExpressionLogicalCollection*>(inner) && TzqLink::IsJoinCondition(this, c.get())) {
          made.push_back(std::move(c));
          return nullptr;
        }
        return c;
      }
      // There is no increment in the loop head: after ExtractAt(i) the next member has moved to
      // index i, and stepping on would skip it. Only a member that stays advances i.
      for (int i = 0; i < andList->GetCount();) {
        TSQLExpressionItem* m = andList->GetItem(i);
        TSQLExpressionItem* mi = SkipBrackets(m);
        if (dynamic_cast<TSQLExpressionAnd*>(mi)) {
          // A nested AND is taken out and split by itself. What remains of it goes back to the
          // same place and i moves past it; when nothing remains, i already points at the next
          // member.
          auto rest = split(andList->ExtractAt(i));
          if (rest) andList->Insert(i++, std::move(rest));
        } else if (!dynamic_cast<TSQLExpressionLogicalCollection*>(mi) && TzqLink::IsJoinCondition(this, m)) {
          made.push_back(andList->ExtractAt(i));
        } else {
          ++i;
        }
      }
      // An AND list that lost all its members means nothing is left over, so no link with an empty
      // condition is made.
      if (andList->GetCount() == 0) return nullptr;
      return c;
    };
    std::unique_ptr<TSQLExpressionItem> rest = split(std::move(condition));
    // The rest comes last whatever its place in the text: "a.y > 5 AND a.id = b.id" makes the link
    // for the column pair first and the one for "a.y > 5" second.
    if (rest) made.push_back(std::move(rest));
    for (auto& c : made) {
      // The pointer is not kept here: like the other model objects, the link belongs to its owner
      // from construction on.
      auto* link = new TzqLink(FGroup, QueryBuilder());
      link->SetCondition(this, std::move(c), TzqLink::lkJoin, false);
      if (ControlsCreated()) link->CreateControls();
    }
  });
}

// Puts the ON condition together from the lkJoin links whose target is this item. The links keep
// their conditions and the result consists of clones. No link gives null, one gives its condition
// as it is, and several are joined by AND and normalized.
std::unique_ptr<TSQLExpressionItem> TzqDatasourceBase::BuildJoinCondition() const {
  if (!FGroup) return nullptr;
  std::vector<TSQLExpressionItem*> conditions;
  for (int i = 0; i < FGroup->GetLinkCount(); ++i) {
    TzqLink* link = FGroup->GetLink(i);
    if (link->Kind() == TzqLink::lkJoin && link->Target() == this && link->GetCondition())
      conditions.push_back(link->GetCondition());
  }
  if (conditions.empty()) return nullptr;
  if (conditions.size() == 1) return conditions[0]->Clone(SQLContext());
  auto andList = NewNode<TSQLExpressionAnd>(SQLContext());
  for (auto* c : conditions) andList->Add(c->Clone(SQLContext()));
  return NormalizeCondition(std::move(andList));
}

// Works on a clone, so FSourceNode itself stays without an ON condition and the links remain the
// only place where it is kept.
std::unique_ptr<TastNode> TzqDatasourceBase::BuildNode() {
  if (!FSourceNode) return nullptr;
  auto node = FSourceNode->Clone(SQLContext());
  node->SetJoinCondition(BuildJoinCondition());
  return node;
}

// --- TzqDatasource ---

TzqDatasource::TzqDatasource(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder,
                             TzqDatasourceGroup* group)
    : TzqDatasourceBase(owner, queryBuilder, group, group ? group->UnionSubQuery() : nullptr) {}

// Takes the source out of the query before the base destructor runs, while it can still be
// recognised as a TzqDatasource by the objects that are asked whether they depend on it.
TzqDatasource::~TzqDatasource() {
  PrepareDestroy();
  try {
    TzqUnionSubQuery* usq = FUnionSubQuery;
    // When the whole member is going there is no one left to tell, so the source just leaves its
    // group.
    if (!usq || usq->IsDestroying()) {
      if (FGroup) FGroup->ExtractItem(this);
      FGroup = nullptr;
    } else {
      // The order matters: the group is marked and the dependents are freed while the source is
      // still in place, then it is extracted. The changes are handled when the outermost update
      // ends, and by then the group no longer holds the source.
      zqOwnerUpdate(*usq, [&] {
        if (FGroup) FGroup->MarkForRebuild();
        usq->DatasourceRemoved(this);
        if (FGroup) FGroup->ExtractItem(this);
        FGroup = nullptr;
      });
    }
  } catch (...) {
    // The change handlers of the member failed; the source goes regardless.
  }
  FCheckedFields.clear();
  // The listener captures this and hangs on the field list of the source node, so it has to go
  // before the base destructor frees that node.
  if (FFieldsSlot >= 0 && FSourceNode) FSourceNode->Fields().RemoveChangeListener(FFieldsSlot);
  FFieldsSlot = -1;
}

// The window's own position wins over the stored one, since the user may have moved it; the stored
// values count only while there is no window.
TzqDatasource::TBounds TzqDatasource::Bounds() const {
  TBounds b{FLeft, FTop, FWidth, FHeight};
  if (auto* w = GetControlAs<IzqDatasourceControl>(0)) w->GetBounds(b.Left, b.Top, b.Width, b.Height);
  return b;
}

void TzqDatasource::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  // A window that exists takes the new place.
  if (auto* a = GetControlAs<IzqControlAttach>(0)) a->Placed(*this);
}

std::string TzqDatasource::GetAlias() const {
  if (!FSourceNode || !FSourceNode->Alias() || !FSourceNode->Alias()->AliasName()) return "";
  return std::string(FSourceNode->Alias()->AliasName()->Text());
}

// An empty text removes the alias, and the current text is a no-op. The node is changed first and
// the change marked afterwards, so that the handlers already see the new alias.
void TzqDatasource::SetAlias(const std::string& text) {
  if (!FSourceNode || text == GetAlias()) return;
  TzqSQLContext* ctx = SQLContext();
  TSQLAliasObjectAlias* alias = FSourceNode->Alias();
  if (alias) {
    if (text.empty()) {
      FSourceNode->SetAlias(nullptr);
    } else {
      // An alias node may exist without a name, which GetAlias reports as empty, so the name is
      // created before it is written to.
      if (!alias->AliasName()) alias->SetAliasName(NewNode<TastTokenIdentifier>(ctx));
      alias->AliasName()->SetText(text);
      alias->AliasName()->SetCaseSensitive(false);
    }
  } else if (!text.empty()) {
    FSourceNode->SetAlias(NewNode<TSQLAliasObjectAlias>(ctx));
    FSourceNode->Alias()->SetAliasName(NewNode<TastTokenIdentifier>(ctx, text, false));
  }
  zqOwnerUpdate(*this, [&] {
    Changed();
    // The whole member is marked, not just this source, because nodes cached elsewhere in it may
    // have been built with the old alias.
    if (FUnionSubQuery) FUnionSubQuery->ChangedDeep();
    if (auto* q = dynamic_cast<TzqDataSourceQuery*>(this))
      if (q->DerivedSubQuery()) q->DerivedSubQuery()->SetCaption(text);
  });
}

TzqMetadataFieldsList* TzqDatasource::GetFields() const {
  return FSourceNode ? &FSourceNode->Fields() : nullptr;
}

// A derived table has no metadata object of its own, so it answers null without asking the node.
TzqMetadataObject* TzqDatasource::GetMetadataObject() const {
  if (!FSourceNode || FSourceNode->Is<TSQLFromQuery>()) return nullptr;
  return FSourceNode->GetMetadataObject();
}

// The update holds back the Changed of the base load until fields, sub-queries and image kind are
// all in place, so that no handler sees a half-loaded source.
bool TzqDatasource::LoadFromAST(std::unique_ptr<TSQLFromSource> node) {
  return zqOwnerUpdate(*this, [&] {
    bool joined = TzqDatasourceBase::LoadFromAST(std::move(node));
    if (!FSourceNode) return joined;
    SortFields();
    // Subscribed after the first sort, so the sort does not call back into this object. The slot
    // belongs to the field list of this very node and is given back in the destructor.
    FFieldsSlot = FSourceNode->Fields().AddChangeListener([this](TzqUpdatablePersistent*) { FieldsChanged(); });
    LoadSubQueries(FSourceNode.get());
    ComputeImageKind();
    return joined;
  });
}

// Without a window there is nothing to refresh. The field list is reloaded before the checks are
// set, because the checks refer to the fields now in the list.
void TzqDatasource::FieldsChanged() {
  if (IsDestroying()) return;
  auto* w = GetControlAs<IzqDatasourceControl>(0);
  if (!w) return;
  w->ReloadFieldList();
  w->FitHeight();
  RefreshCheckedFields();
}

// Result: 0 table, 1 view, 2 procedure, 3 function that the metadata knows as a procedure, 4
// derived table, 5 anything not recognised. The lookups run in that order, so a name found as a
// table is not looked up as a view.
void TzqDatasource::ComputeImageKind() {
  FImageKind = 5;
  if (!FSourceNode) return;
  TzqMetadataContainer* container = SQLContext() ? SQLContext()->MetadataContainer() : nullptr;
  try {
    if (auto* fo = dynamic_cast<TSQLFromObject*>(FSourceNode.get())) {
      if (container && fo->ObjectName()) {
        if (container->FindTable(*fo->ObjectName()))
          FImageKind = 0;
        else if (container->FindView(*fo->ObjectName()))
          FImageKind = 1;
        else if (container->FindProcedure(*fo->ObjectName()))
          FImageKind = 2;
      }
    } else if (FSourceNode->Is<TSQLFromQuery>()) {
      FImageKind = 4;
    } else if (auto* ff = dynamic_cast<TSQLFromFunction*>(FSourceNode.get())) {
      if (container && ff->FunctionName() && container->FindProcedure(*ff->FunctionName())) FImageKind = 3;
    }
  } catch (const Exception&) {
    // A failing lookup does not stop the load; the source is then shown as a table (0), unlike a
    // name that was simply not found, which stays at 5.
    FImageKind = 0;
  }
}

// Orders the field list by the builder's options, then lets the application adjust it. It runs in
// one update of the list, which is closed on the error path too; otherwise the list would stay
// locked.
void TzqDatasource::SortFields() {
  if (!FSourceNode || !QueryBuilder()) return;
  TzqMetadataFieldsList& fields = FSourceNode->Fields();
  TzqFieldsListOptions& options = QueryBuilder()->FieldsListOptions();
  fields.BeginUpdate();
  try {
    auto nameOf = [](const TzqMetadataField* f) {
      return f->AltName().empty() ? f->GetNameStrNotQuoted() : f->AltName();
    };
    auto cmp = [](const std::string& a, const std::string& b) { return Utf8Upper(a) < Utf8Upper(b); };
    bool longText = options.DescriptionColumnOptions().ShowLongDescription();
    switch (options.SortType()) {
      case TzqFieldsListSortType::flsName:
        fields.Sort([&](const TzqMetadataCollectionItemBase* a, const TzqMetadataCollectionItemBase* b) {
          return cmp(nameOf(static_cast<const TzqMetadataField*>(a)), nameOf(static_cast<const TzqMetadataField*>(b)));
        });
        break;
      case TzqFieldsListSortType::flsDescription:
        fields.Sort([&](const TzqMetadataCollectionItemBase* a, const TzqMetadataCollectionItemBase* b) {
          auto* fa = static_cast<const TzqMetadataField*>(a);
          auto* fb = static_cast<const TzqMetadataField*>(b);
          const std::string& da = longText ? fa->LongDescription() : fa->ShortDescription();
          const std::string& db = longText ? fb->LongDescription() : fb->ShortDescription();
          // Descriptions that differ only in case, or are both empty, count as equal, and the name
          // decides between them.
          if (Utf8Upper(da) != Utf8Upper(db)) return cmp(da, db);
          return cmp(nameOf(fa), nameOf(fb));
        });
        break;
      default:
        break;
    }
    // Brings the primary key fields to the front in the order they already have. With keys at 2
    // and 4 the calls are Move(2, 0) and Move(4, 1): next counts the keys placed so far, and only
    // positions up to i are disturbed, so the scan can go on.
    if (options.KeyFieldsFirst()) {
      int next = 0;
      for (int i = 0; i < fields.GetCount(); ++i)
        if (fields.GetField(i)->PrimaryKey()) {
          if (i != next) fields.Move(i, next);
          ++next;
        }
    }
    // The handler runs last, so it sees the sorted list and its own order is the one that stays.
    if (QueryBuilder()->OnCustomizeDatasourceFieldsList) QueryBuilder()->OnCustomizeDatasourceFieldsList(this, fields);
  } catch (...) {
    fields.EndUpdate();
    throw;
  }
  fields.EndUpdate();
}

// Binds the source again from scratch: old bindings are dropped, then the fixup runs with the
// sources visible from here, without the object's own. An error is passed on after the list is
// unlocked, and the sort is then skipped.
void TzqDatasource::RefreshFields() {
  if (!FSourceNode || !QueryBuilder() || IsDestroying() || !SyntaxProvider()) return;
  TzqMetadataFieldsList& fields = FSourceNode->Fields();
  fields.BeginUpdate();
  try {
    FSourceNode->UnbindAll(true);
    TzqWithItems objects;
    TzqFromSources sources;
    GetScopeSources(objects, sources, false);
    BeforeFixupRecursive(FSourceNode.get());
    PrepareAndFixup(FSourceNode.get(), objects, sources);
  } catch (...) {
    fields.EndUpdate();
    throw;
  }
  fields.EndUpdate();
  SortFields();
}

void TzqDatasource::SyntaxChanged() {
  RefreshFields();
  if (auto* w = GetControlAs<IzqDatasourceControl>(0)) w->FitHeight();
}

// Rebuilds FCheckedFields from the select list: a field counts as checked when it has a row with
// Output on. A null entry stands for the all-columns item. The entries point into the source's
// field list and are not owned.
void TzqDatasource::RefreshCheckedFields() {
  if (!FSourceNode || !FUnionSubQuery || !FUnionSubQuery->SelectList()) return;
  TzqSelectList* list = FUnionSubQuery->SelectList();
  FCheckedFields.clear();
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (p && p->SupportsAllColumnsItem())
    if (TzqSelectItem* star = list->FindField(this, nullptr))
      if (star->Output()) FCheckedFields.push_back(nullptr);
  TzqMetadataFieldsList& fields = FSourceNode->Fields();
  for (int i = 0; i < fields.GetCount(); ++i) {
    TzqMetadataField* f = fields.GetField(i);
    if (TzqSelectItem* row = list->FindField(this, &f->Name()))
      if (row->Output()) FCheckedFields.push_back(f);
  }
  if (auto* w = GetControlAs<IzqDatasourceControl>(0)) {
    w->SetCheckedFields(FCheckedFields);
    UpdateCaption();
  }
}

std::string TzqDatasource::GetCaptionText() {
  std::string alias = GetAlias();
  if (!alias.empty()) return alias;
  return TzqDatasourceBase::GetCaptionText();
}

// Puts the short name first. With an alias it gives "o (sales.Orders)"; without one, a known
// object gives "Orders (sales)", or just "Orders" when the prefix is empty.
std::string TzqDataSourceObject::GetCaptionText() {
  TSQLDatabaseObject* name = GetObjectName();
  if (!name) return TzqDatasource::GetCaptionText();
  TzqSQLContext* ctx = SQLContext();
  std::string alias = GetAlias();
  if (!alias.empty()) return alias + " (" + FSourceNode->GetSourceSQL(ctx->SQLBuilder()) + ")";
  if (TzqMetadataObject* o = GetMetadataObject()) {
    if (QueryBuilder() && QueryBuilder()->UseAltNames() && !o->AltName().empty())
      return FSourceNode->GetSourceSQL(ctx->SQLBuilder());
    auto prefix = o->BuildQualifiedName(true, true, ctx->SQLBuilder().ObjectPrefixSkipping(), false);
    std::string p = prefix ? prefix->GetUnquotedSQL() : std::string();
    return p.empty() ? o->GetObjectName() : o->GetObjectName() + " (" + p + ")";
  }
  if (name->PartCount() < 2) return name->GetUnquotedSQL();
  // The prefix as a plain name: a copy of the object name would still be bound to the source
  // and print the whole name through it.
  auto rest = NewNode<TSQLQualifiedName>(ctx);
  rest->AppendName(*name);
  // Extracting the last part shortens rest, so this must come before rest is printed:
  // "sales.Orders" splits into "Orders" and "sales" and gives "Orders (sales)".
  std::unique_ptr<TastNode> last = rest->ExtractLastPart();
  std::string lastText = last ? TastNode::BuildSQLText(last.get(), ctx->SQLBuilderUnquoted()) : std::string();
  return lastText + " (" + rest->GetUnquotedSQL() + ")";
}

std::string TzqDatasource::GetDisplayName() {
  return GetCaptionText();
}

void TzqDatasource::UpdateCaption() {
  std::string caption = GetCaptionText();
  TzqQueryBuilder* qb = QueryBuilder();
  // The null entry for the all-columns item is included in n, hence the n - 1 below: two fields
  // give "(2)", the star alone "(*)", and the star with two fields "(*2)".
  if (qb && qb->TableChecksCountInCaption && !FCheckedFields.empty()) {
    int n = static_cast<int>(FCheckedFields.size());
    bool star = std::find(FCheckedFields.begin(), FCheckedFields.end(), nullptr) != FCheckedFields.end();
    if (!star)
      caption = "(" + std::to_string(n) + ")" + caption;
    else if (n == 1)
      caption = "(*)" + caption;
    else
      caption = "(*" + std::to_string(n - 1) + ")" + caption;
  }
  // The handler gets the caption with its count prefix and may replace it. The result is stored in
  // FCaption even when there is no window to show it.
  if (qb && qb->OnCustomizeDatasourceCaption) qb->OnCustomizeDatasourceCaption(FUnionSubQuery, this, caption);
  FCaption = caption;
  if (auto* w = GetControlAs<IzqDatasourceControl>(0)) w->SetCaption(caption);
}

void TzqDatasource::CheckAllFields() {
  if (!FSourceNode || !FUnionSubQuery || !FUnionSubQuery->SelectList()) return;
  TzqSelectList* list = FUnionSubQuery->SelectList();
  zqOwnerUpdate(*list, [&] {
    TzqMetadataFieldsList& fields = FSourceNode->Fields();
    for (int i = 0; i < fields.GetCount(); ++i) {
      TSQLQualifiedName* name = &fields.GetField(i)->Name();
      TzqSelectItem* row = list->FindField(this, name);
      // A row that is already there is reused and merely switched to output, so a field present
      // with Output off does not get a second row.
      if (!row) row = list->AddField(this, name);
      row->SetOutput(true);
    }
  });
}

void TzqDatasource::UncheckAllFields() {
  if (!FSourceNode || !FUnionSubQuery || !FUnionSubQuery->SelectList()) return;
  TzqSelectList* list = FUnionSubQuery->SelectList();
  zqOwnerUpdate(*list, [&] {
    TzqMetadataFieldsList& fields = FSourceNode->Fields();
    // Goes through the real fields only; the all-columns item is not among them, so its removal is
    // not requested here.
    for (int i = 0; i < fields.GetCount(); ++i) list->RemoveField(this, &fields.GetField(i)->Name());
  });
}

TzqPopupMenu* TzqDatasource::GetPopupMenu(TzqControl* control) {
  TzqQueryBuilder* qb = QueryBuilder();
  if (!qb) return nullptr;
  qb->ClearPopupMenu();
  // A derived table offers the switch to its sub-query in place of the check and uncheck commands.
  // The menu is shared by the builder, which is why it is cleared before it is filled.
  if (auto* derived = dynamic_cast<TzqDataSourceQuery*>(this)) {
    qb->AddMenuItem(nullptr, zqText("zqQBSwitchToDerivedTable", "Switch to derived table"), this, true, false, false,
                    [derived](TzqMenuItem&) { derived->SwitchToDerivedTable(); });
  } else {
    qb->AddMenuItem(nullptr, zqText("zqQBCheckAll", "Check all"), this, true, false, false,
                    [this](TzqMenuItem&) { CheckAllFields(); });
    qb->AddMenuItem(nullptr, zqText("zqQBUncheckAll", "Uncheck all"), this, true, false, false,
                    [this](TzqMenuItem&) { UncheckAllFields(); });
    qb->AddMenuItem(nullptr, "-", this, true, false, false, nullptr);
  }
  // The handler frees this object, so nothing in it may use the object once Remove has returned.
  qb->AddMenuItem(nullptr, zqText("zqQBRemove", "Remove"), this, true, false, false,
                  [this](TzqMenuItem&) { Remove(); });
  qb->AddMenuItem(nullptr, zqText("zqQBEdit", "Properties..."), this, true, false, true,
                  [this](TzqMenuItem&) { PropertiesClick(); });
  qb->AddMenuItem(nullptr, zqText("zqQBAftofitHeight", "Autofit Object Height"), this, true, false, false,
                  [this](TzqMenuItem&) {
                    if (auto* w = GetControlAs<IzqDatasourceControl>(0)) w->FitHeight();
                  });
  return qb->ValidatePopupMenu(this, control);
}

// Asks the application once: a yes is remembered in FDeleteAsked, while a refusal is not, so the
// next attempt asks again. The question is skipped when the parent is itself being destroyed, as
// the source then goes anyway.
bool TzqDatasource::CanDelete() {
  if (FDeleteAsked) return true;
  TzqQueryBuilder* qb = QueryBuilder();
  if (Parent() && !Parent()->IsDestroying() && qb && qb->OnBeforeDeleteDatasource) {
    bool allow = true;
    qb->OnBeforeDeleteDatasource(FUnionSubQuery, this, allow);
    if (!allow) return false;
  }
  FDeleteAsked = true;
  return true;
}

// After true the object no longer exists, and the caller must not touch it.
bool TzqDatasource::Remove() {
  if (!CanDelete()) return false;
  delete this;
  return true;
}

void TzqDatasource::SaveLayout(_xmlDoc*, _xmlNode* parent, TSQLBuilder& builder) {
  xmlNodePtr element = xmlNewNode(nullptr, BAD_CAST "DataSource");
  XMLAppendChild(parent, element);
  XMLSetAttribute(element, "SQL", GetSQL(builder));
  XMLSetAttribute(element, "X", std::to_string(Left()));
  XMLSetAttribute(element, "Y", std::to_string(Top()));
  XMLSetAttribute(element, "Height", std::to_string(Height()));
  XMLSetAttribute(element, "Width", std::to_string(Width()));
}

// A data source has one control, its window at index 0; the GetControlAs calls in this class rely
// on that index.
TzqControl* TzqDatasource::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  return view && index == 0 ? view->CreateControl(*this, TzqControlKind::DatasourceWindow) : nullptr;
}

void TzqDatasource::NotifyParent() {
  TzqDatasourceBase::NotifyParent();
  UpdateCaption();
}

int TzqDatasource::CreateLinksFromRelations(TzqUnionSubQuery& unionSubQuery, TzqDatasource& added) {
  TzqQueryBuilder* qb = unionSubQuery.QueryBuilder();
  if (!qb || !qb->MetadataContainer()) return 0;
  TzqSQLContext* ctx = unionSubQuery.SQLContext();
  TzqMetadataContainer& container = *qb->MetadataContainer();
  int count = 0;
  return zqOwnerUpdate(added, [&] {
    std::vector<TzqDataSourceObject*> others;
    std::vector<TzqDatasource*> all = unionSubQuery.GetDatasources();
    for (auto* ds : all)
      if (auto* o = dynamic_cast<TzqDataSourceObject*>(ds))
        if (o != &added) others.push_back(o);
    // Null for anything that is not a named object, such as a derived table, and for a name the
    // container does not know.
    auto objectOf = [&](TzqDatasource& ds) -> TzqMetadataObject* {
      auto* o = dynamic_cast<TzqDataSourceObject*>(&ds);
      if (!o || !o->GetObjectName()) return nullptr;
      return container.FindObject(*o->GetObjectName());
    };
    // Looks at the relations of a whose child is b, so one call covers one direction only; that is
    // why the two loops at the end run it both ways round.
    auto linksFromTo = [&](TzqDatasource& a, TzqDatasource& b) {
      TzqMetadataObject* ao = objectOf(a);
      if (!ao) return 0;
      TzqMetadataObject* bo = objectOf(b);
      auto* bObject = dynamic_cast<TzqDataSourceObject*>(&b);
      int n = 0;
      TzqMetadataRelationsList& relations = ao->GetRelations();
      for (int r = 0; r < relations.GetCount(); ++r) {
        TzqMetadataRelation* rel = relations.GetRelation(r);
        // When b is not in the metadata its name as written in the query is compared instead, so a
        // relation can still match.
        bool matches = bo ? ctx->SameQualifiedNames(&bo->FullName(), &rel->ChildFullName())
                          : bObject && ctx->SameQualifiedNames(bObject->GetObjectName(), &rel->ChildFullName());
        if (!matches) continue;
        ++n;
        // Key and child fields are paired by position; when the lists differ in length, the
        // surplus is ignored: two keys and one child field make one link.
        int keys = std::min(rel->KeyFields().GetCount(), rel->ChildFields().GetCount());
        for (int j = 0; j < keys; ++j) {
          unionSubQuery.AddLink(&a, *rel->KeyFields().GetItem(j), &b, *rel->ChildFields().GetItem(j));
          ++n;
        }
      }
      return n;
    };
    for (auto* o : others) count += linksFromTo(added, *o);
    for (auto* o : others) count += linksFromTo(*o, added);
    return count;
  });
}

// --- TzqDataSourceObject ---

TSQLDatabaseObject* TzqDataSourceObject::GetObjectName() const {
  auto* fo = dynamic_cast<TSQLFromObject*>(FSourceNode.get());
  return fo ? fo->ObjectName() : nullptr;
}

// --- TzqDataSourceQuery ---

TzqDataSourceQuery::~TzqDataSourceQuery() {
  // Runs here, while the object is still whole: it marks the object destroying, which keeps
  // NotifyParent from refreshing the derived fields as the children are freed.
  PrepareDestroy();
}

bool TzqDataSourceQuery::LoadFromAST(std::unique_ptr<TSQLFromSource> node) {
  // While this is set NotifyParent does not refresh the derived fields, because FSubQuery is only
  // known after the base load has put the placeholder in. It is reset on the error path too, or
  // the refresh would stay switched off.
  FLoading = true;
  bool joined;
  try {
    joined = TzqDatasource::LoadFromAST(std::move(node));
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
  if (auto* fq = dynamic_cast<TSQLFromQuery*>(FSourceNode.get()))
    if (auto* proxy = dynamic_cast<TzqSubSelectStatementProxy*>(fq->Statement())) {
      FSubQuery = proxy->SubQuery();
      if (FSubQuery) FSubQuery->SetCaption(GetAlias());
    }
  return joined;
}

void TzqDataSourceQuery::SwitchToDerivedTable() {
  if (FSubQuery && QueryBuilder()) QueryBuilder()->SetActiveSubQuery(FSubQuery);
}

void TzqDataSourceQuery::RefreshDerivedFields() {
  auto* fq = dynamic_cast<TSQLFromQuery*>(FSourceNode.get());
  if (!fq || !FSubQuery || !fq->Statement()) return;
  auto built = FSubQuery->GetNodeCopy();
  // Checked before the placeholder is touched: a sub-query that gives no usable tree leaves the
  // source and its fields as they are.
  if (!built || !built->Is<TSQLSubSelectStatement>()) return;
  // The fields are the sub-query's output columns: the built tree stands in for the
  // placeholder while the source is bound again.
  std::unique_ptr<TSQLSubSelectStatement> proxy = fq->ReleaseStatement();
  fq->SetStatement(DownCast<TSQLSubSelectStatement>(std::move(built)));
  try {
    RefreshFields();
  } catch (...) {
    // The placeholder has to go back before the error passes on. Otherwise it would be freed with
    // the local pointer, and the source would keep a plain copy that no longer follows its
    // sub-query.
    fq->SetStatement(std::move(proxy));
    throw;
  }
  fq->SetStatement(std::move(proxy));
  if (auto* w = GetControlAs<IzqDatasourceControl>(0)) w->FitHeight();
  ClearNode();
}

// The fields are refreshed before the change goes up, so that the update parents are told about a
// source whose columns already match the sub-query.
void TzqDataSourceQuery::NotifyParent() {
  if (!FLoading && !IsDestroying()) RefreshDerivedFields();
  TzqDatasource::NotifyParent();
}
