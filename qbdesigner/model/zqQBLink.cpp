/*
 * Keeps one condition between data sources in step with the groups, join kinds and metadata around
 * it. SetCondition is the centre: it takes the expression, collects the sources bound in it,
 * decides whether the link is simple, and then derives the outer flags and either cardinalities or
 * display ends. Outer join edits end in ApplyJoinKind, which changes the target's join kind for a
 * JOIN link and rewrites marks or the operator inside the condition for a WHERE link. Sources,
 * target and group are plain pointers that the link does not own, so ItemGone and GroupGone have
 * to clear them when those objects go.
 */
#include "zqQBLink.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

template <class T>
bool Has(const std::vector<T*>& list, const void* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Lists each data source once, in the order first met. A null node gives an empty list, and bound
// nodes without a model data source are skipped.
std::vector<TzqDatasource*> SourcesOf(TastNodeBase* node) {
  std::vector<TzqDatasource*> out;
  if (!node) return out;
  TastNodeList bound;
  GetBoundSourcesRecursive(node, bound);
  for (auto* n : bound)
    if (TzqDatasource* ds = ModelDatasourceOf(n))
      if (!Has(out, ds)) out.push_back(ds);
  return out;
}

// Follows the first item of each nested group down to a data source; an empty group on the way
// gives null.
TzqDatasource* FirstDatasource(TzqDatasourceBase* item) {
  while (item) {
    if (auto* ds = dynamic_cast<TzqDatasource*>(item)) return ds;
    auto* g = dynamic_cast<TzqDatasourceGroup*>(item);
    if (!g || g->GetCount() == 0) return nullptr;
    item = g->GetItem(0);
  }
  return nullptr;
}

std::unique_ptr<TSQLQualifiedName> PlainName(const TSQLQualifiedName& name, TastContext* ctx) {
  auto n = NewNode<TSQLQualifiedName>(ctx);
  n->AppendName(name);
  return n;
}

}  // namespace

// The owner is the group's ChildOwner, while the group itself only lists the link, so a link can
// later change groups without changing owner.
TzqLink::TzqLink(TzqDatasourceGroup* group, TzqQueryBuilder* queryBuilder)
    : TzqQueryBuilderControlOwner(group->ChildOwner(), queryBuilder, group), FGroup(group) {
  group->AddLinkToList(this);
}

// Exceptions are caught here because one leaving a destructor would end the program.
TzqLink::~TzqLink() {
  PrepareDestroy();
  try {
    TouchTarget();
  } catch (const std::exception&) {
    // The link goes regardless; its target only misses the notice.
  }
  if (FGroup) {
    // The link leaves the list before the group is marked, so a rebuild cannot find a link that is
    // being destroyed. A group or owner that is itself going is not marked.
    FGroup->ExtractLink(this);
    TzqDatasourceGroup* root = FGroup->ChildOwner();
    if (!FGroup->IsDestroying() && root && !root->IsDestroying()) {
      try {
        FGroup->MarkForRebuild();
      } catch (const std::exception&) {
        // The link goes regardless; the group rebuilds at its next change.
      }
    }
  }
  FGroup = nullptr;
  FCondition.reset();
}

void TzqLink::SetCondition(TzqDatasourceBase* target, std::unique_ptr<TSQLExpressionItem> condition, TKind kind,
                           bool adoptKind) {
  // The old target and kind are still set here. The second call further down notifies the new
  // target, so both the join that loses the condition and the one that gains it are built again.
  TouchTarget();
  FAdoptKind = adoptKind;
  FKind = kind;
  FCondition = std::move(condition);
  FSimple = false;
  FTarget = target;
  FReferencedSources = SourcesOf(FCondition.get());
  UpdateJoinedItems(target);
  FLeftSource = FRightSource = nullptr;
  FLeftField.reset();
  FRightField.reset();
  if (FCondition && (FJoinedItems.size() == 1 || FJoinedItems.size() == 2)) {
    std::vector<TSQLObjectColumn*> refs;
    GetColumnReferences(FCondition.get(), refs);
    if (refs.size() == 2) {
      TSQLObjectColumn* p = refs[0];
      TSQLObjectColumn* q = refs[1];
      TzqDatasource* a = ModelDatasourceOf(p->BoundSource);
      TzqDatasource* b = ModelDatasourceOf(q->BoundSource);
      bool ok = a && b && a != b;
      // With a target, the right side must lie inside it and the left side in an earlier member.
      // For "a join b on b.x = a.x" the first reference is b.x, so the pairs are swapped and a
      // becomes left, b right. If neither order fits, the link is not simple. Without a target the
      // order of the references stands.
      if (ok && target && FGroup) {
        if (FGroup->IsLeftOf(b, target) && target->Contains(a, true)) {
          std::swap(a, b);
          std::swap(p, q);
        } else if (!(FGroup->IsLeftOf(a, target) && target->Contains(b, true))) {
          ok = false;
        }
      }
      if (ok) {
        FSimple = true;
        FLeftSource = a;
        FRightSource = b;
        FLeftField = PlainName(*p, SQLContext());
        FRightField = PlainName(*q, SQLContext());
      }
    }
  }
  // This has to follow the choice of sides, because the flags are worked out from FSimple,
  // FLeftSource and FRightSource.
  RecomputeAllRows();
  LoadSubQueries(FCondition.get());
  TouchTarget();
  if (FSimple) {
    ComputeCardinalities();
  } else {
    FLeftCardinality = FRightCardinality = 0;
    ComputeDisplayEnds();
  }
}

void TzqLink::TouchTarget() {
  // The ON condition of the target is made from its links: its node is built again.
  if (FTarget && FKind == lkJoin && !FTarget->IsDestroying()) FTarget->Changed();
}

// The group is marked for a rebuild because the new condition may refer to other sources than the
// old one did. The shape is updated even when the condition stays the same.
void TzqLink::ChangeCondition(std::unique_ptr<TSQLExpressionItem> condition) {
  if (condition.get() != FCondition.get()) {
    zqOwnerUpdate(*this, [&] {
      SetCondition(FTarget, std::move(condition), FKind, false);
      if (FGroup) FGroup->MarkForRebuild();
      Changed();
    });
  }
  UpdateControlShape();
}

// Puts first at the front and adds every other item once. With target c and a condition naming c,
// a and a source inside nested group g, the list becomes c, a, g. Sources that no member of the
// group holds are left out.
void TzqLink::UpdateJoinedItems(TzqDatasourceBase* first) {
  FJoinedItems.clear();
  if (first) FJoinedItems.push_back(first);
  if (!FGroup) return;
  // Sources that are members of the group first, then the nested groups holding the others.
  std::vector<TzqDatasourceBase*> nested;
  for (auto* ds : FReferencedSources) {
    TzqDatasourceBase* member = FGroup->MemberHolding(ds);
    if (member == ds) {
      if (!Has(FJoinedItems, ds)) FJoinedItems.push_back(ds);
    } else if (member) {
      nested.push_back(member);
    }
  }
  for (auto* g : nested)
    if (!Has(FJoinedItems, g)) FJoinedItems.push_back(g);
}

// A JOIN link reads its flags from the target's join kind; a WHERE link has to find them in the
// text of its condition.
void TzqLink::RecomputeAllRows() {
  FAllFromLeft = FAllFromRight = false;
  if (!FCondition) return;
  if (FKind == lkJoin) {
    TSQLJoinKind* jk = FTarget ? FTarget->JoinKind() : nullptr;
    bool l = jk && jk->IsLeftOuter(), r = jk && jk->IsRightOuter();
    // A simple link whose right source lies outside the target sees the kind turned round.
    if (FSimple && FTarget && !FTarget->Contains(FRightSource, true)) std::swap(l, r);
    FAllFromLeft = l;
    FAllFromRight = r;
    return;
  }
  TastNodeList refs;
  GetColumnReferencesRecursive(FCondition.get(), refs);
  for (auto* n : refs) {
    auto* c = static_cast<TSQLObjectColumn*>(n);
    if (!c->OuterJoinMark) continue;
    TzqDatasource* ds = ModelDatasourceOf(c->BoundSource);
    bool inside = ds && FTarget && FTarget->Contains(ds, true);
    // The mark stands on the side that may have no matching row, so it keeps all rows of the other
    // side. With target b, "a.x = b.x(+)" sets FAllFromLeft.
    if (inside)
      FAllFromLeft = true;
    else
      FAllFromRight = true;
  }
  // Column marks win: the star operators are looked at only when no mark was found.
  if (FAllFromLeft || FAllFromRight) return;
  if (TSQLExpressionOperatorBinary* bin = UnbracketedBinaryOperator(FCondition.get())) {
    const std::string_view op = bin->OperatorText();
    if (op == "*=" || op == "*=*") {
      // The operand must contain exactly one source and it must be the link's own side. On a link
      // that is not simple the side is null, which matches no source, so the flag stays false.
      auto s = SourcesOf(bin->Expression());
      FAllFromLeft = s.size() == 1 && s[0] == FLeftSource;
    }
    if (op == "=*" || op == "*=*") {
      auto s = SourcesOf(bin->RightOperand());
      FAllFromRight = s.size() == 1 && s[0] == FRightSource;
    }
  }
}

// JOIN and Oracle syntax accept any condition. The star syntax needs one binary operator that is
// an equality or already starred, so "a.x = b.x" qualifies and "a.x > b.x" does not.
bool TzqLink::CanBeOuter() const {
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (!p) return false;
  if (p->SupportsJoinSyntax() || p->SupportsOracleOuterJoinSyntax()) return true;
  if (p->SupportsMSSQLOuterJoinSyntax()) {
    TSQLExpressionOperatorBinary* bin = UnbracketedBinaryOperator(FCondition.get());
    if (!bin) return false;
    const std::string_view op = bin->OperatorText();
    return op == "=" || op == "*=" || op == "=*" || op == "*=*";
  }
  return false;
}

// Both flags together choose one join kind. With FAllFromRight set, true gives a full join and
// false a right join; with it clear, they give left and inner.
void TzqLink::SetAllFromLeft(bool value) {
  TastClassRef kind = value ? (FAllFromRight ? &TSQLJoinKindFull::StaticClass() : &TSQLJoinKindLeft::StaticClass())
                            : (FAllFromRight ? &TSQLJoinKindRight::StaticClass() : &TSQLJoinKindInner::StaticClass());
  ApplyJoinKind(kind);
}

void TzqLink::SetAllFromRight(bool value) {
  TastClassRef kind = value ? (FAllFromLeft ? &TSQLJoinKindFull::StaticClass() : &TSQLJoinKindRight::StaticClass())
                            : (FAllFromLeft ? &TSQLJoinKindLeft::StaticClass() : &TSQLJoinKindInner::StaticClass());
  ApplyJoinKind(kind);
}

void TzqLink::SetOuterMarks(TzqDatasource* source, bool mark) {
  if (!source || !FCondition) return;
  TastNodeList refs;
  // The recursive list is used because the link's own GetColumnReferences drops repeated texts,
  // and a repeated column would then keep its old mark.
  GetColumnReferencesRecursive(FCondition.get(), refs);
  for (auto* n : refs) {
    auto* c = static_cast<TSQLObjectColumn*>(n);
    if (ModelDatasourceOf(c->BoundSource) == source) c->OuterJoinMark = mark;
  }
}

// The star goes on the side of the operand that holds the source. Setting the left source turns
// "=" into "*=", and setting the right one then gives "*=*". The end character is tested first, so
// repeating a call adds no second star. A source found in neither operand leaves the operator as
// it was.
void TzqLink::SetStar(TzqDatasource* source, bool set) {
  TSQLExpressionOperatorBinary* bin = UnbracketedBinaryOperator(FCondition.get());
  if (!bin || !bin->Operator() || !source) return;
  std::string op(bin->Operator()->OperatorText);
  if (Has(SourcesOf(bin->Expression()), source)) {
    if (set && (op.empty() || op.front() != '*')) op = "*" + op;
    if (!set && !op.empty() && op.front() == '*') op.erase(0, 1);
  } else if (Has(SourcesOf(bin->RightOperand()), source)) {
    if (set && (op.empty() || op.back() != '*')) op += "*";
    if (!set && !op.empty() && op.back() == '*') op.pop_back();
  }
  bin->Operator()->OperatorText = op;
}

void TzqLink::ApplyJoinKind(TastClassRef joinKindClass) {
  if (!joinKindClass) return;
  if (FKind == lkJoin) {
    if (!FTarget) return;
    // The join kind belongs to the target and not to this link, so the target's links are
    // invalidated together with it.
    zqOwnerUpdate(*FTarget, [&] {
      FTarget->SetJoinKind(joinKindClass);
      FTarget->Changed();
      FTarget->InvalidateLinks();
    });
    return;
  }
  // Without a left and a right source there is no side to put a mark or star on, so such a WHERE
  // link keeps its condition.
  if (!FSimple) return;
  // A temporary node is made only to ask the kind which sides it preserves; it is freed on return.
  std::unique_ptr<TastNodeBase> temp(joinKindClass->Factory(SQLContext()));
  auto* kind = static_cast<TSQLJoinKind*>(temp.get());
  bool lo = kind->IsLeftOuter(), ro = kind->IsRightOuter();
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  zqOwnerUpdate(*this, [&] {
    if (p && p->SupportsOracleOuterJoinSyntax()) {
      FAllFromLeft = lo && CanBeOuter();
      FAllFromRight = ro && CanBeOuter();
      // The marks go on the opposite side from the rows kept: a left join marks the columns of the
      // right source.
      SetOuterMarks(FLeftSource, FAllFromRight);
      SetOuterMarks(FRightSource, FAllFromLeft);
    } else if (p && p->SupportsMSSQLOuterJoinSyntax()) {
      FAllFromLeft = lo && CanBeOuter();
      SetStar(FLeftSource, FAllFromLeft);
      // CanBeOuter is asked again after the operator may have changed. It accepts "*=" as well as
      // "=", so a full join can go on to "*=*".
      FAllFromRight = ro && CanBeOuter();
      SetStar(FRightSource, FAllFromRight);
    } else {
      // With no old-style outer syntax the requested kind is not kept: both flags are cleared and
      // all marks and stars removed, leaving an inner condition.
      FAllFromLeft = FAllFromRight = false;
      SetStar(FLeftSource, false);
      SetStar(FRightSource, false);
      SetOuterMarks(FLeftSource, false);
      SetOuterMarks(FRightSource, false);
    }
    Changed();
    if (FGroup) FGroup->Changed();
    UpdateControlShape();
  });
}

// Exchanges the derived sides only; the condition's text is not rewritten. With a left, b right
// and target b, the new right side is a, so the target becomes the member of the group that holds
// a. If no member holds it, the target stays.
void TzqLink::SwapSides() {
  TzqDatasource* oldLeft = FLeftSource;
  TzqDatasource* oldRight = FRightSource;
  std::swap(FLeftSource, FRightSource);
  std::swap(FAllFromLeft, FAllFromRight);
  std::swap(FLeftField, FRightField);
  std::swap(FLeftCardinality, FRightCardinality);
  // The target moves to the member that holds the new right side.
  TzqDatasourceBase* newRightSide = FTarget && FTarget->Contains(oldRight, true) ? oldLeft : oldRight;
  if (FGroup && newRightSide) {
    if (TzqDatasourceBase* member = FGroup->MemberHolding(newRightSide)) FTarget = member;
  } else {
    FTarget = newRightSide;
  }
  // Comes last because the target leads the list.
  UpdateJoinedItems(FTarget);
}

// Used to put a group in the place of an item. If a and b both become part of g, the list b, a
// first turns into g, a and then into g, since a group already listed is not added twice. A null
// group just removes the item. The target follows in the same way.
void TzqLink::ReplaceJoinedItem(TzqDatasourceBase* item, TzqDatasourceBase* group) {
  auto it = std::find(FJoinedItems.begin(), FJoinedItems.end(), item);
  if (it != FJoinedItems.end()) {
    if (!group || Has(FJoinedItems, group))
      FJoinedItems.erase(it);
    else
      *it = group;
  }
  if (FTarget == item) FTarget = group;
}

void TzqLink::SetGroup(TzqDatasourceGroup* group, bool markRebuild) {
  if (group == FGroup) return;
  TzqDatasourceGroup* old = FGroup;
  if (old) old->ExtractLink(this);
  FGroup = group;
  if (group) group->AddLinkToList(this);
  // Without a group, updates go to the owner instead.
  SetUpdateParent(group ? static_cast<TzqQueryBuilderControlOwner*>(group) : Parent());
  if (markRebuild) {
    if (old && !old->IsDestroying()) old->MarkForRebuild();
    if (group && !group->IsDestroying()) group->MarkForRebuild();
  }
}

void TzqLink::ItemGone(TzqDatasourceBase* item) {
  bool touched = false;
  auto drop = [&](auto& list) {
    auto it = std::remove(list.begin(), list.end(), item);
    if (it != list.end()) {
      list.erase(it, list.end());
      touched = true;
    }
  };
  drop(FReferencedSources);
  drop(FJoinedItems);
  if (FTarget == item) FTarget = nullptr, touched = true;
  if (FLeftSource == item) FLeftSource = nullptr, touched = true;
  if (FRightSource == item) FRightSource = nullptr, touched = true;
  if (FDisplayLeft == item || FDisplayRight == item) touched = true;
  // Links that never referred to the item stop here, with no new ends and no redraw.
  if (!touched) return;
  if (FDisplayLeft == item) FDisplayLeft = nullptr;
  if (FDisplayRight == item) FDisplayRight = nullptr;
  if (!FSimple) ComputeDisplayEnds();
  UpdateControlShape();
}

// The left end is the joined item with the highest index other than the target, and the right end
// is the target. Among members a, b, c with target c, a condition naming only c has no such item,
// so the member just before the target, b, is taken. If the target is first, there is no left end.
void TzqLink::ComputeDisplayEnds() {
  FDisplayLeft = FDisplayRight = nullptr;
  if (!FGroup || !FTarget) return;
  int best = -1;
  for (auto* j : FJoinedItems)
    if (j != FTarget) best = std::max(best, FGroup->IndexOf(j));
  if (best < 0) {
    int t = FGroup->IndexOf(FTarget);
    if (t > 0) best = t - 1;
  }
  if (best >= 0) FDisplayLeft = FirstDatasource(FGroup->GetItem(best));
  FDisplayRight = FirstDatasource(FTarget);
}

// Both values stay 0 unless each side is a FROM object with metadata, each field name has one
// part, and a matching relation is found.
void TzqLink::ComputeCardinalities() {
  FLeftCardinality = FRightCardinality = 0;
  if (!FLeftSource || !FRightSource || !FLeftField || !FRightField) return;
  if (!FLeftSource->SourceNode() || !FRightSource->SourceNode()) return;
  if (!FLeftSource->SourceNode()->Is<TSQLFromObject>() || !FRightSource->SourceNode()->Is<TSQLFromObject>()) return;
  TzqMetadataObject* lo = FLeftSource->GetMetadataObject();
  TzqMetadataObject* ro = FRightSource->GetMetadataObject();
  if (!lo || !ro || FLeftField->PartCount() != 1 || FRightField->PartCount() != 1) return;
  TzqSQLContext* ctx = SQLContext();
  // A relation field matches a link column by name, or by the object field's alternate name.
  auto fieldMatches = [&](TzqMetadataObject* object, const TSQLQualifiedName* relationField,
                          const TSQLQualifiedName& column) {
    if (ctx->SameQualifiedNames(relationField, &column)) return true;
    TzqMetadataFieldsList& fields = object->GetFields();
    int i = fields.IndexOfQualifiedName(*relationField);
    if (i < 0 || fields.GetField(i)->AltName().empty()) return false;
    auto* t = dynamic_cast<TastToken*>(column.Part(0));
    // Both texts are put in upper case, so alternate names match regardless of case.
    return t && Utf8Upper(fields.GetField(i)->AltName()) == Utf8Upper(t->Text());
  };
  auto find = [&](TzqMetadataObject* keyObject, TzqMetadataObject* childObject, const TSQLQualifiedName& keyColumn,
                  const TSQLQualifiedName& childColumn) -> TzqMetadataRelation* {
    TzqMetadataRelationsList& relations = keyObject->GetRelations();
    for (int i = 0; i < relations.GetCount(); ++i) {
      TzqMetadataRelation* r = relations.GetRelation(i);
      if (!ctx->SameQualifiedNames(&r->ChildFullName(), &childObject->FullName())) continue;
      // A simple link compares one column with one column, so relations over several columns are
      // passed over.
      if (r->KeyFields().GetCount() != 1 || r->ChildFields().GetCount() != 1) continue;
      if (fieldMatches(keyObject, r->KeyFields().GetItem(0), keyColumn) &&
          fieldMatches(childObject, r->ChildFields().GetItem(0), childColumn))
        return r;
    }
    return nullptr;
  };
  // The left object is tried as the holder of the relation first, then the right one. If a
  // relation found on the left has key value 1 and child value 2, the left side gets 1 and the
  // right 2; with IsForeignKey set they change places. The second branch mirrors this.
  if (TzqMetadataRelation* r = find(lo, ro, *FLeftField, *FRightField)) {
    FLeftCardinality = r->IsForeignKey ? r->ChildCardinality() : r->KeyCardinality();
    FRightCardinality = r->IsForeignKey ? r->KeyCardinality() : r->ChildCardinality();
  } else if (TzqMetadataRelation* r2 = find(ro, lo, *FRightField, *FLeftField)) {
    FLeftCardinality = r2->IsForeignKey ? r2->KeyCardinality() : r2->ChildCardinality();
    FRightCardinality = r2->IsForeignKey ? r2->ChildCardinality() : r2->KeyCardinality();
  }
}

bool TzqLink::DependsOnDatasource(TzqDatasource* datasource) {
  // The condition of a JOIN link belongs to its target's join: it goes with the target.
  if (Has(FReferencedSources, datasource) || (FKind == lkJoin && FTarget == datasource)) return true;
  // Taking either member from a group of two leaves nothing to join, so every link there depends
  // on both, even if its condition does not name them.
  return FGroup && FGroup->GetCount() == 2 && FGroup->IndexOf(datasource) >= 0;
}

TzqControl* TzqLink::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  return view && index == 0 ? view->CreateControl(*this, TzqControlKind::LinkLine) : nullptr;
}

void TzqLink::UpdateControlShape() {
  if (auto* c = GetControlAs<IzqLinkControl>(0)) c->UpdateShape();
}

// Distinct means different SQL text, not different nodes: "a.x = b.x and a.x = b.x" has four
// references but yields two. Only the first node of each text is returned, so callers that must
// change every occurrence cannot use this list.
void TzqLink::GetColumnReferences(TSQLExpressionItem* condition, std::vector<TSQLObjectColumn*>& list) {
  list.clear();
  if (!condition) return;
  TastNodeList refs;
  GetColumnReferencesRecursive(condition, refs);
  std::vector<std::string> texts;
  for (auto* n : refs) {
    auto* c = static_cast<TSQLObjectColumn*>(n);
    TastContext* ctx = c->SQLContext();
    std::string text = ctx ? TastNode::BuildSQLText(c, ctx->SQLBuilderRealNames()) : std::string();
    if (refs.size() > 1 && std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
    texts.push_back(text);
    list.push_back(c);
  }
}

// Accepts the references in either order: for item b after a, both "a.x = b.x" and "b.x = a.x"
// pass. "a.x = a.y" fails because both columns have the same source.
bool TzqLink::IsJoinCondition(const TzqDatasourceBase* item, TSQLExpressionItem* condition) {
  std::vector<TSQLObjectColumn*> refs;
  GetColumnReferences(condition, refs);
  if (refs.size() != 2 || !item->Group()) return false;
  TzqDatasource* a = ModelDatasourceOf(refs[0]->BoundSource);
  TzqDatasource* b = ModelDatasourceOf(refs[1]->BoundSource);
  if (!a || !b || a == b) return false;
  const TzqDatasourceGroup* g = item->Group();
  return (g->IsLeftOf(a, item) && item->Contains(b, true)) || (g->IsLeftOf(b, item) && item->Contains(a, true));
}

// Unlike IsJoinCondition, this ignores the order of the members but requires a single binary
// condition at the top, brackets aside. Both sources must belong to the group's own union member,
// so a column of an enclosing query does not count.
bool TzqLink::IsColumnPairCondition(const TzqDatasourceGroup* group, TSQLExpressionItem* condition) {
  TSQLExpressionOperatorBinary* bin = UnbracketedBinaryOperator(condition);
  if (!bin || !bin->IsCondition() || !group) return false;
  std::vector<TSQLObjectColumn*> refs;
  GetColumnReferences(condition, refs);
  if (refs.size() != 2) return false;
  TzqDatasource* a = ModelDatasourceOf(refs[0]->BoundSource);
  TzqDatasource* b = ModelDatasourceOf(refs[1]->BoundSource);
  return a && b && a != b && a->UnionSubQuery() == group->UnionSubQuery() &&
         b->UnionSubQuery() == group->UnionSubQuery();
}
