/*
 * Keeps a query as a tree: a sub-query is itself a union group, and the members of a group are
 * SELECT blocks or nested groups in brackets. Loading moves the member nodes out of the parsed
 * statement into new model objects; building clones the node a group kept and adds copies of its
 * members' nodes. Members change groups through SetParentGroup, and the owning sub-query then
 * reorders its flat list of SELECT blocks to follow the tree. Compound edits run inside
 * zqOwnerUpdate, and the proxy at the end ties a nested sub-query's lifetime to its place in the
 * syntax tree.
 */
#include "zqQBQuery.h"

#include <algorithm>
#include <functional>

#include "TextUtils.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// Hands ownership over with an unchecked cast, so the caller must have tested the node's class
// first. Null stays null.
template <class T, class S>
std::unique_ptr<T> DownCast(std::unique_ptr<S> p) {
  return std::unique_ptr<T>(static_cast<T*>(p.release()));
}

// A new empty SELECT block: empty select list, FROM clause and GROUP BY list.
std::unique_ptr<TSQLSubQuerySelectExpression> NewSelectBlock(TastContext* ctx) {
  auto block = NewNode<TSQLSubQuerySelectExpression>(ctx);
  block->SetSelectItems(NewNode<TSQLSelectItems>(ctx));
  block->SetFromClause(NewNode<TSQLFromClause>(ctx));
  block->SetGroupBy(NewNode<TSQLGroupByList>(ctx));
  return block;
}

// The word must be given in upper case, since it is sought in an upper-cased copy. The search
// restarts after each erase, so "UNION ALL ALL" ends as "UNION".
void RemoveAllText(std::string& s, const std::string& word) {
  for (;;) {
    std::string up = Utf8Upper(s);
    size_t p = up.find(word);
    if (p == std::string::npos) return;
    s.erase(p, word.size());
  }
}

}  // namespace

// --- TzqQueryBase ---

TzqQueryBase::TzqQueryBase(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder)
    : TzqQueryBuilderControlOwner(owner, queryBuilder, owner) {
  // Blocks and nested groups inherit the sub-query they belong to from their owner; TzqSubQuery
  // replaces this with itself in its own constructor.
  if (auto* q = dynamic_cast<TzqQueryBase*>(owner)) FOwningSubQuery = q->FOwningSubQuery;
}

TzqQueryBase::~TzqQueryBase() {
  PrepareDestroy();
  if (FParentGroup) {
    TzqUnionGroup* group = FParentGroup;
    // Leaving the list here is what lets a group empty itself by deleting its last member in a
    // loop. FParentGroup is cleared before the group is notified, so code running from Changed no
    // longer finds this query attached to it. A group that is itself being destroyed is not
    // notified.
    group->RemoveMemberFromList(this);
    FParentGroup = nullptr;
    if (!group->IsDestroying()) {
      try {
        group->Changed();
      } catch (const std::exception&) {
        // The query goes regardless; a failing change handler of the group cannot stop it.
      }
    }
  }
  FMemberNode.reset();
}

void TzqQueryBase::SetNode(std::unique_ptr<TSQLSubQueryExpression> node) {
  FMemberNode = std::move(node);
  if (ControlsCreated()) UpdateUnionOperatorControl();
}

// Leaves the old group, then joins the new one at its end; callers that want another position move
// the member afterwards. Null only detaches. Asking for the current group does nothing, so no
// notification goes out.
void TzqQueryBase::SetParentGroup(TzqUnionGroup* group) {
  if (group == FParentGroup) return;
  TzqUnionGroup* old = FParentGroup;
  if (old) {
    old->RemoveMemberFromList(this);
    if (!old->IsDestroying()) old->Changed();
  }
  FParentGroup = group;
  if (group) {
    SetUpdateParent(group);
    group->AddMemberToList(this);
    group->Changed();
    if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
  }
  // Also needed after a plain detach, since the flat list of the owning sub-query follows the
  // tree.
  if (FOwningSubQuery && !FOwningSubQuery->IsDestroying()) FOwningSubQuery->ReorderUnionSubQueries();
}

std::string TzqQueryBase::GetUnionOperatorText() const {
  return FMemberNode ? FMemberNode->UnionOperator : "";
}

bool TzqQueryBase::GetUnionAll() const {
  return FMemberNode && FMemberNode->UnionAll;
}

std::string TzqQueryBase::GetUnionOperatorSQL() const {
  if (!FMemberNode || !SQLContext()) return "";
  return FMemberNode->GetUnionOperatorSQL(SQLContext()->SQLBuilder());
}

// Takes the operator as SQL text and splits it: "union all" sets the text "union" and the ALL
// flag. A text equal to the current one, ignoring case, changes nothing. Both setters run in one
// update because each of them calls Changed.
void TzqQueryBase::SetUnionOperator(const std::string& text) {
  if (!FMemberNode || SameText(Utf8Upper(text), Utf8Upper(GetUnionOperatorSQL()))) return;
  bool all = Utf8Upper(text).find(" ALL") != std::string::npos;
  std::string op = text;
  RemoveAllText(op, " ALL");
  zqOwnerUpdate(*this, [&] {
    SetUnionOperatorText(op);
    SetUnionAll(all);
  });
}

// Strips " ALL" itself because it can be called directly; the UnionAll flag is left as it is.
void TzqQueryBase::SetUnionOperatorText(const std::string& text) {
  if (!FMemberNode || Utf8Upper(text) == Utf8Upper(FMemberNode->UnionOperator)) return;
  std::string op = text;
  RemoveAllText(op, " ALL");
  FMemberNode->UnionOperator = op;
  Changed();
  UpdateUnionOperatorControl();
}

void TzqQueryBase::SetUnionAll(bool value) {
  if (!FMemberNode || FMemberNode->UnionAll == value) return;
  FMemberNode->UnionAll = value;
  Changed();
  UpdateUnionOperatorControl();
}

bool TzqQueryBase::IsUnionOperatorVisible() const {
  // The operator stands between a member and the one before it, so the first member shows none.
  return FMemberNode && FParentGroup && FParentGroup->IndexOfMember(this) > 0;
}

void TzqQueryBase::UpdateUnionOperatorControl() {
  TzqControl* c = GetUnionOperatorControl();
  if (!c) return;
  if (auto* ic = dynamic_cast<IzqControl*>(c)) ic->UpdateFromOwner(*this);
  c->SetControlVisible(IsUnionOperatorVisible());
}

// Moves the member to this query's position and returns its final index. From another group it
// lands in front of this query, or right behind it when near is set: m joining [a, this, b] gives
// [a, m, this, b] or [a, this, m, b]. Within one group near has no effect, and a member coming
// from the left ends up behind: [m, b, this] becomes [b, this, m].
int TzqQueryBase::MoveMember(TzqQueryBase* member, bool near) {
  if (!member || member == this || !FParentGroup)
    return member && member->FParentGroup ? member->FParentGroup->IndexOfMember(member) : -1;
  TzqUnionGroup* group = FParentGroup;
  // Must be read before SetParentGroup, which makes the two groups equal.
  bool fromOther = member->FParentGroup != group;
  return zqOwnerUpdate(*group, [&] {
    if (fromOther) member->SetParentGroup(group);
    int from = group->IndexOfMember(member);
    int to = group->IndexOfMember(this);
    if (near && fromOther) ++to;
    if (to >= group->GetCount()) to = group->GetCount() - 1;
    if (from != to) group->MoveMember(from, to);
    Changed();
    if (FOwningSubQuery) {
      FOwningSubQuery->ReorderUnionSubQueries();
      FOwningSubQuery->RealignTabSheet();
    }
    return group->IndexOfMember(member);
  });
}

int TzqQueryBase::MoveMemberHere(TzqQueryBase* member) {
  return MoveMember(member, false);
}

int TzqQueryBase::PlaceMemberNear(TzqQueryBase* member) {
  return MoveMember(member, true);
}

// --- TzqUnionGroup ---

TzqUnionGroup::TzqUnionGroup(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder)
    : TzqQueryBase(owner, queryBuilder) {}

TzqUnionGroup::~TzqUnionGroup() {
  PrepareDestroy();
  while (!FMembers.empty()) delete FMembers.back();
}

int TzqUnionGroup::IndexOfMember(const TzqQueryBase* member) const {
  auto it = std::find(FMembers.begin(), FMembers.end(), member);
  return it == FMembers.end() ? -1 : static_cast<int>(it - FMembers.begin());
}

TSQLSubQueryExpressions* TzqUnionGroup::GroupNode() const {
  return dynamic_cast<TSQLSubQueryExpressions*>(FMemberNode.get());
}

void TzqUnionGroup::RemoveMemberFromList(TzqQueryBase* member) {
  FMembers.erase(std::remove(FMembers.begin(), FMembers.end(), member), FMembers.end());
}

// Removing the member first prevents a duplicate entry, and the index is clamped to the count
// after that removal. The member's FParentGroup is not set and nobody is notified; that is left to
// the caller.
void TzqUnionGroup::InsertMemberAt(int index, TzqQueryBase* member) {
  RemoveMemberFromList(member);
  index = std::clamp(index, 0, GetCount());
  FMembers.insert(FMembers.begin() + index, member);
}

// The first SELECT block of a sub-query needs no union support. From the second on, the dialect
// must allow unions, with separate answers for the main query and for nested ones; otherwise this
// raises before anything has been created.
void TzqUnionGroup::CheckNewMember() const {
  TzqSubQuery* sub = FOwningSubQuery;
  if (!sub || sub->GetUnionSubQueryCount() == 0) return;
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (!p) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  if (sub->IsMainQuery()) {
    if (!p->SupportsUnions()) zqRaise("zqQBDialectDontSupportUnions", "The server doesn't support unions.");
  } else if (!p->SupportsUnionsInSubQueries()) {
    zqRaise("zqQBDialectDontSupportUnionsInSubQueries", "The server doesn't support unions in sub-queries.");
  }
}

// The new member has the owning sub-query as its owner but this group as its parent group, so
// nested groups stay flat in ownership. It joins the group before its node is loaded, and its
// controls are created only after both updates have ended. Returns null, dropping the node, while
// the group is being destroyed.
TzqUnionSubQuery* TzqUnionGroup::AddUnionSubQuery(std::unique_ptr<TSQLSubQuerySelectExpression> node) {
  CheckNewMember();
  if (IsDestroying()) return nullptr;
  TzqUnionSubQuery* member;
  zqOwnerUpdate(*this, [&] {
    member = new TzqUnionSubQuery(FOwningSubQuery, QueryBuilder());
    zqOwnerUpdate(*member, [&] {
      member->SetParentGroup(this);
      member->LoadFromNode(std::move(node));
    });
  });
  if (member->CanCreateControls()) member->CreateControls();
  if (member->GetControl(1) && FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
  return member;
}

// Makes no dialect check of its own; NewUnionGroup tests for bracket support before calling it.
TzqUnionGroup* TzqUnionGroup::AddUnionGroup(std::unique_ptr<TSQLSubQueryExpressions> node) {
  if (IsDestroying()) return nullptr;
  TzqUnionGroup* member;
  zqOwnerUpdate(*this, [&] {
    member = new TzqUnionGroup(FOwningSubQuery, QueryBuilder());
    zqOwnerUpdate(*member, [&] {
      member->SetParentGroup(this);
      member->LoadFromNode(std::move(node));
    });
  });
  if (member->CanCreateControls()) member->CreateControls();
  if (member->GetLeftBracket() && FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
  return member;
}

TzqUnionSubQuery* TzqUnionGroup::NewUnionSubQuery() {
  CheckNewMember();
  // Tested here too because AddUnionSubQuery would return null in this state, and the member is
  // used right after the call.
  if (IsDestroying()) return nullptr;
  TzqUnionSubQuery* member = AddUnionSubQuery(NewSelectBlock(SQLContext()));
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  member->SetUseJoins(p ? p->SupportsJoinSyntax() : true);
  return member;
}

TzqUnionGroup* TzqUnionGroup::NewUnionGroup() {
  // Brackets follow the sub-query the group belongs to, as the menus do.
  TzqSubQuery* sub = FOwningSubQuery;
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (!p) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  if (!sub || sub->IsMainQuery()) {
    if (!p->SupportsUnionBrackets())
      zqRaise("zqQBDialectDontSupportUnionsBrackets", "The server doesn't support brackets in unions.");
  } else if (!p->SupportsUnionBracketsInSubQueries()) {
    zqRaise("zqQBDialectDontSupportUnionsBracketsInSubQuery",
            "The server doesn't support brackets in unions in sub-queries.");
  }
  if (IsDestroying()) return nullptr;
  return AddUnionGroup(NewNode<TSQLSubQueryExpressions>(SQLContext()));
}

void TzqUnionGroup::Clear() {
  // The loop ends because each member's destructor takes it out of FMembers; one update spans all
  // the notifications this causes.
  zqOwnerUpdate(*this, [&] {
    while (!FMembers.empty()) delete FMembers.back();
  });
}

// Here "to" is the final index, counted after the member has been taken out: moving 0 to 2 in [a,
// b, c] gives [b, c, a]. Indexes out of range, or equal ones, are ignored without a notification.
void TzqUnionGroup::MoveMember(int from, int to) {
  if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to) return;
  TzqQueryBase* m = FMembers[from];
  FMembers.erase(FMembers.begin() + from);
  FMembers.insert(FMembers.begin() + to, m);
  Changed();
  // Any member may have entered or left first place, where the operator is hidden, so all of them
  // are refreshed.
  for (auto* member : FMembers) member->UpdateUnionOperatorControl();
}

// SetParentGroup appends the member, so it is then moved from the end to the wanted index. The
// upper bound already counts the new member.
void TzqUnionGroup::MoveInto(TzqUnionGroup* group, TzqQueryBase* member, int index) {
  member->SetParentGroup(group);
  group->MoveMember(group->IndexOfMember(member), std::clamp(index, 0, group->GetCount() - 1));
}

// Widens the group to the left, up to and including the given sibling. The nearest sibling goes
// first and always to the front, which keeps the order: [a, b, G(c)] becomes [a, G(b, c)], then
// [G(a, b, c)]. If the sibling is not on the left, all members before the group are taken.
void TzqUnionGroup::TakeFromParentBefore(TzqQueryBase* member) {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent) return;
  zqOwnerUpdate(*parent, [&] {
    for (;;) {
      // Read again on each pass, since taking a sibling from the left shifts the group's own
      // index.
      int a = parent->IndexOfMember(this);
      if (a <= 0) break;
      TzqQueryBase* sibling = parent->GetItem(a - 1);
      MoveInto(this, sibling, 0);
      if (sibling == member) break;
    }
  });
  if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
}

// The mirror case: each next sibling is appended at the end, so [G(a), b, c] becomes [G(a, b), c],
// then [G(a, b, c)].
void TzqUnionGroup::TakeFromParentAfter(TzqQueryBase* member) {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent) return;
  zqOwnerUpdate(*parent, [&] {
    for (;;) {
      int a = parent->IndexOfMember(this);
      if (a < 0 || a + 1 >= parent->GetCount()) break;
      TzqQueryBase* sibling = parent->GetItem(a + 1);
      MoveInto(this, sibling, GetCount());
      if (sibling == member) break;
    }
  });
  if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
}

// Puts the members up to and including the given one in front of the group in the parent, in their
// order. With [x, G(a, b, c)] and b, the start index is 1: a goes to 1 and b to 2, giving [x, a,
// b, G(c)]. A query that is not a direct member changes nothing.
void TzqUnionGroup::ReleaseFirstMembers(TzqQueryBase* member) {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent || IndexOfMember(member) < 0) return;
  zqOwnerUpdate(*parent, [&] {
    int a = parent->IndexOfMember(this);
    for (int k = 0; !FMembers.empty(); ++k) {
      TzqQueryBase* first = FMembers.front();
      MoveInto(parent, first, a + k);
      if (first == member) break;
    }
  });
  if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
}

// Works from the end, placing each member directly behind the group, so later ones are pushed
// right and keep their order: G(a, b, c) released down to b gives [G(a), b, c]. The group stays in
// the parent even when it is left empty.
void TzqUnionGroup::ReleaseLastMembers(TzqQueryBase* member) {
  TzqUnionGroup* parent = FParentGroup;
  if (!parent || IndexOfMember(member) < 0) return;
  zqOwnerUpdate(*parent, [&] {
    while (!FMembers.empty()) {
      int a = parent->IndexOfMember(this);
      TzqQueryBase* last = FMembers.back();
      MoveInto(parent, last, a + 1);
      if (last == member) break;
    }
  });
  if (FOwningSubQuery) FOwningSubQuery->ReorderUnionSubQueries();
}

// Releases all members into the group's place in the parent and then deletes the group itself, so
// a caller must not use the object afterwards. A group without a parent is left alone.
void TzqUnionGroup::RemoveBrackets() {
  if (!FParentGroup) return;
  // The local copy is needed to close the update after this object is gone.
  TzqUnionGroup* parent = FParentGroup;
  parent->BeginUpdate();
  try {
    if (!FMembers.empty()) ReleaseFirstMembers(FMembers.back());
    delete this;
  } catch (...) {
    parent->EndUpdate();
    throw;
  }
  parent->EndUpdate();
}

void TzqUnionGroup::LoadFromNode(std::unique_ptr<TSQLSubQueryExpressions> node) {
  // The raw pointer stays valid because SetNode keeps the node as FMemberNode.
  TSQLSubQueryExpressions* n = node.get();
  SetNode(std::move(node));
  if (!n) return;
  zqOwnerUpdate(*this, [&] {
    int i = 0;
    // Extracting a member shortens the list, so the index advances only past members that are not
    // taken. Those stay in the kept node and come back through its clone in BuildNode.
    while (i < n->GetMemberCount()) {
      TSQLSubQueryExpression* m = n->GetMember(i);
      if (m && m->ClassType() == &TSQLSubQuerySelectExpression::StaticClass()) {
        AddUnionSubQuery(DownCast<TSQLSubQuerySelectExpression>(n->ExtractMemberAt(i)));
      } else if (m && m->Is<TSQLSubQueryExpressions>() && !m->Is<TSQLSubSelectStatement>()) {
        AddUnionGroup(DownCast<TSQLSubQueryExpressions>(n->ExtractMemberAt(i)));
      } else {
        ++i;
      }
    }
    Changed();
  });
}

std::unique_ptr<TastNode> TzqUnionGroup::BuildNode() {
  TSQLSubQueryExpressions* kept = GroupNode();
  if (!kept) return nullptr;
  // The kept node carries the group's own data, such as its union operator; the members are added
  // to the clone, so the kept node never fills up again.
  auto node = kept->CloneAs<TSQLSubQueryExpressions>(SQLContext());
  for (auto* m : FMembers) {
    auto copy = m->GetNodeCopy();
    if (copy && copy->Is<TSQLSubQueryExpression>()) node->AddMember(DownCast<TSQLSubQueryExpression>(std::move(copy)));
  }
  return node;
}

// The indexes are fixed: 0 is the left bracket, 1 the right one and 2 the union operator.
// IsControlVisible relies on the same numbering.
TzqControl* TzqUnionGroup::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  if (!view) return nullptr;
  switch (index) {
    case 0:
      return view->CreateControl(*this, TzqControlKind::LeftBracket);
    case 1:
      return view->CreateControl(*this, TzqControlKind::RightBracket);
    case 2:
      return view->CreateControl(*this, TzqControlKind::UnionOperator);
    default:
      return nullptr;
  }
}

bool TzqUnionGroup::IsControlVisible(int index) const {
  return index != 2 || IsUnionOperatorVisible();
}

void TzqUnionGroup::NotifyGroup(int value) {
  if (FParentGroup) FParentGroup->NotifyGroup(value);
}

TzqPopupMenu* TzqUnionGroup::GetPopupMenu(TzqControl* control) {
  if (!QueryBuilder()) return nullptr;
  if (control && control == GetLeftBracket()) return GetLeftBracketMenu();
  if (control && control == GetRightBracket()) return GetRightBracketMenu();
  TzqQueryBuilder* qb = QueryBuilder();
  qb->ClearPopupMenu();
  qb->AddMenuItem(nullptr, zqText("zqQBRemoveBrackets", "Remove Brackets"), this, true, false, false,
                  [this](TzqMenuItem&) { RemoveBrackets(); });
  return qb->ValidatePopupMenu(this, control);
}

// Moving the left bracket left takes in the sibling before the group; moving it right releases the
// group's first member.
TzqPopupMenu* TzqUnionGroup::GetLeftBracketMenu() {
  TzqQueryBuilder* qb = QueryBuilder();
  qb->ClearPopupMenu();
  int index = FParentGroup ? FParentGroup->IndexOfMember(this) : 0;
  qb->AddMenuItem(nullptr, zqText("zqMoveLeft", "Move Left"), this, index > 0, false, false, [this](TzqMenuItem&) {
    if (FParentGroup) {
      // The position is looked up again at the click, because the tree may have changed since the
      // menu was filled.
      int a = FParentGroup->IndexOfMember(this);
      if (a > 0) TakeFromParentBefore(FParentGroup->GetItem(a - 1));
    }
    if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
  });
  qb->AddMenuItem(nullptr, zqText("zqMoveRight", "Move Right"), this, !FMembers.empty(), false, false,
                  [this](TzqMenuItem&) {
                    if (!FMembers.empty()) ReleaseFirstMembers(FMembers.front());
                    if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
                  });
  qb->AddMenuItem(nullptr, "-", this, true, false, false, nullptr);
  qb->AddMenuItem(nullptr, zqText("zqQBRemoveBrackets", "Remove Brackets"), this, true, false, false,
                  [this](TzqMenuItem&) { RemoveBrackets(); });
  return qb->ValidatePopupMenu(this, GetLeftBracket());
}

// Moving the right bracket left releases the last member; moving it right takes in the next
// sibling. Without a parent both index and count are 0, so Move Right is disabled.
TzqPopupMenu* TzqUnionGroup::GetRightBracketMenu() {
  TzqQueryBuilder* qb = QueryBuilder();
  qb->ClearPopupMenu();
  int index = FParentGroup ? FParentGroup->IndexOfMember(this) : 0;
  int count = FParentGroup ? FParentGroup->GetCount() : 0;
  qb->AddMenuItem(nullptr, zqText("zqMoveLeft", "Move Left"), this, !FMembers.empty(), false, false,
                  [this](TzqMenuItem&) {
                    if (!FMembers.empty()) ReleaseLastMembers(FMembers.back());
                    if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
                  });
  qb->AddMenuItem(nullptr, zqText("zqMoveRight", "Move Right"), this, index < count - 1, false, false,
                  [this](TzqMenuItem&) {
                    if (FParentGroup) {
                      int a = FParentGroup->IndexOfMember(this);
                      if (a + 1 < FParentGroup->GetCount()) TakeFromParentAfter(FParentGroup->GetItem(a + 1));
                    }
                    if (FOwningSubQuery) FOwningSubQuery->RealignTabSheet();
                  });
  qb->AddMenuItem(nullptr, "-", this, true, false, false, nullptr);
  qb->AddMenuItem(nullptr, zqText("zqQBRemoveBrackets", "Remove Brackets"), this, true, false, false,
                  [this](TzqMenuItem&) { RemoveBrackets(); });
  return qb->ValidatePopupMenu(this, GetRightBracket());
}

// --- TzqSubQuery ---

TzqSubQuery::TzqSubQuery(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder)
    : TzqUnionGroup(owner, queryBuilder) {
  FOwningSubQuery = this;
  // Only the nearest enclosing sub-query becomes the parent, hence the break at the first one
  // found.
  for (auto* p = owner; p; p = p->Parent())
    if (auto* s = dynamic_cast<TzqSubQuery*>(p)) {
      FParentSubQuery = s;
      break;
    }
  if (FParentSubQuery) FParentSubQuery->FChildSubQueries.push_back(this);
  if (queryBuilder) queryBuilder->RegisterSubQuery(this);
}

TzqSubQuery::~TzqSubQuery() {
  PrepareDestroy();
  if (FParentSubQuery) {
    auto& list = FParentSubQuery->FChildSubQueries;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // Child sub-queries still alive lose their link, so their destructors do not reach into this
  // object's list.
  for (auto* child : FChildSubQueries) child->FParentSubQuery = nullptr;
  if (QueryBuilder()) QueryBuilder()->UnregisterSubQuery(this);
  FUnionSubQueries.clear();
  FActiveUnionSubQuery = nullptr;
  // Tells the proxy that its sub-query no longer exists. A proxy that deletes the sub-query itself
  // clears FProxy first and gets no such call.
  if (FProxy) FProxy->SubQueryGone();
}

TSQLSubSelectStatement* TzqSubQuery::Statement() const {
  return dynamic_cast<TSQLSubSelectStatement*>(FMemberNode.get());
}

void TzqSubQuery::LoadStatement(std::unique_ptr<TSQLSubSelectStatement> statement) {
  zqOwnerUpdate(*this, [&] {
    // Taken before the move; the statement lives on as this object's node, so the pointer stays
    // usable below.
    TSQLSubSelectStatement* st = statement.get();
    LoadFromNode(std::move(statement));
    if (!st) return;
    if (st->WithClause()) LoadSubQueries(st->WithClause());
    TzqUnionSubQuery* first = GetFirstUnionSubQuery();
    if (!first) return;
    TSQLSubQuerySelectExpression* block = first->SelectNode();
    // An ORDER BY inside the first block takes precedence over the statement's. Either one is
    // loaded into the first block's select list, from which BuildNode writes it back. The members
    // must be loaded before this, since that list belongs to one of them.
    if (block && block->OrderBy()) {
      first->SelectList()->LoadOrderBy(block->OrderBy(), true);
    } else if (st->OrderBy()) {
      first->SelectList()->LoadOrderBy(st->OrderBy(), true);
      // Removed from the kept node, as the select list now holds the sorting.
      st->SetOrderBy(nullptr);
    }
  });
}

void TzqSubQuery::RemoveUnionSubQueryFromList(TzqUnionSubQuery* member) {
  FUnionSubQueries.erase(std::remove(FUnionSubQueries.begin(), FUnionSubQueries.end(), member), FUnionSubQueries.end());
}

void TzqSubQuery::SetActiveUnionSubQuery(TzqUnionSubQuery* member) {
  if (member == FActiveUnionSubQuery) return;
  bool controls = ControlsCreated() && member && member->ControlsCreated();
  TzqUnionSubQuery* old = FActiveUnionSubQuery;
  if (old && old->ControlsCreated()) {
    if (auto* sheet = old->GetControlAs<IzqUnionSubQueryControl>(0)) sheet->ShowSheet(false);
    if (auto* button = old->GetControlAs<IzqUnionButtonControl>(1)) button->SetDown(false);
  }
  // Set before the new sheet is shown and the structure tree is updated, so a call coming back
  // with the same member returns at the first test. A null member only hides the old sheet.
  FActiveUnionSubQuery = member;
  if (controls) {
    if (auto* button = member->GetControlAs<IzqUnionButtonControl>(1)) button->SetDown(true);
    if (auto* sheet = member->GetControlAs<IzqUnionSubQueryControl>(0)) sheet->ShowSheet(true);
    if (QueryBuilder()) QueryBuilder()->SelectInStructureTree(*member);
  }
}

// Shows the member that is already active, which SetActiveUnionSubQuery would skip as no change.
void TzqSubQuery::ShowActiveUnionSubQuery() {
  if (!ControlsCreated() || !FActiveUnionSubQuery || !FActiveUnionSubQuery->ControlsCreated()) return;
  if (auto* button = FActiveUnionSubQuery->GetControlAs<IzqUnionButtonControl>(1)) button->SetDown(true);
  if (auto* sheet = FActiveUnionSubQuery->GetControlAs<IzqUnionSubQueryControl>(0)) sheet->ShowSheet(true);
  if (QueryBuilder()) QueryBuilder()->SelectInStructureTree(*FActiveUnionSubQuery);
}

// Rebuilds the flat list in the order the SELECT blocks are written: [a, G(b, c), d] gives a, b,
// c, d. Blocks that are in the tree but not in the list are not added.
void TzqSubQuery::ReorderUnionSubQueries() {
  std::vector<TzqUnionSubQuery*> order;
  // Depth first in list order.
  std::function<void(const TzqUnionGroup*)> walk = [&](const TzqUnionGroup* g) {
    for (int i = 0; i < g->GetCount(); ++i) {
      TzqQueryBase* m = g->GetItem(i);
      if (auto* u = dynamic_cast<TzqUnionSubQuery*>(m)) {
        if (std::find(FUnionSubQueries.begin(), FUnionSubQueries.end(), u) != FUnionSubQueries.end())
          order.push_back(u);
      } else if (auto* sub = dynamic_cast<TzqUnionGroup*>(m)) {
        walk(sub);
      }
    }
  };
  walk(this);
  // Listed blocks that the walk did not reach keep their old order at the end, so none is dropped.
  for (auto* u : FUnionSubQueries)
    if (std::find(order.begin(), order.end(), u) == order.end()) order.push_back(u);
  FUnionSubQueries = std::move(order);
}

// Follows first members down through nested groups. An empty group on that path gives null, even
// when other blocks come after it.
TzqUnionSubQuery* TzqSubQuery::GetFirstUnionSubQuery() const {
  const TzqUnionGroup* g = this;
  for (;;) {
    if (g->GetCount() == 0) return nullptr;
    TzqQueryBase* m = g->GetItem(0);
    if (auto* u = dynamic_cast<TzqUnionSubQuery*>(m)) return u;
    g = dynamic_cast<TzqUnionGroup*>(m);
    if (!g) return nullptr;
  }
}

std::string TzqSubQuery::GetCaption() {
  std::string text;
  if (!FCaption.empty())
    text = FCaption;
  else if (IsMainQuery())
    text = zqText("zqQBMainQuery", "Main");
  else if (SQLContext())
    text = ShortenSQLCaption(GetSQL(SQLContext()->SQLBuilder()));
  // The handler runs last and can change whichever text was chosen above: a set caption, the main
  // query's name or the shortened SQL.
  if (QueryBuilder() && QueryBuilder()->OnGetTabHeaderText) QueryBuilder()->OnGetTabHeaderText(this, text);
  return text;
}

void TzqSubQuery::SetCaption(const std::string& caption) {
  FCaption = caption;
  RefreshCaption();
}

void TzqSubQuery::RefreshCaption() {
  if (!ControlsCreated()) return;
  if (auto* tab = GetControlAs<IzqSubQueryControl>(0)) tab->SetCaption(GetCaption());
}

void TzqSubQuery::RealignTabSheet() {
  if (auto* tab = GetControlAs<IzqSubQueryControl>(0)) tab->RealignUnionNavBar();
}

std::unique_ptr<TastNode> TzqSubQuery::BuildNode() {
  auto node = TzqUnionGroup::BuildNode();
  if (!node) return nullptr;
  auto* st = dynamic_cast<TSQLSubSelectStatement*>(node.get());
  TzqUnionSubQuery* first = GetFirstUnionSubQuery();
  if (st && first) {
    std::unique_ptr<TSQLOrderByClause> orderBy = first->SelectList()->BuildOrderBy();
    // With a single plain SELECT block the ORDER BY goes into that block; with several members, or
    // one nested group, it belongs to the statement and sorts the whole union.
    TSQLSubQueryExpression* only = st->GetMemberCount() == 1 ? st->GetMember(0) : nullptr;
    if (only && only->ClassType() == &TSQLSubQuerySelectExpression::StaticClass())
      static_cast<TSQLSubQuerySelectExpression*>(only)->SetOrderBy(std::move(orderBy));
    else
      st->SetOrderBy(std::move(orderBy));
  }
  return node;
}

bool TzqSubQuery::CanCreateControls() const {
  if (QueryBuilder() && QueryBuilder()->WindowsCreated()) return true;
  return TzqUnionGroup::CanCreateControls();
}

TzqControl* TzqSubQuery::CreateControl(int index) {
  IzqQueryBuilderView* view = View();
  return view && index == 0 ? view->CreateControl(*this, TzqControlKind::QueryTabSheet) : nullptr;
}

void TzqSubQuery::NotifyParent() {
  TzqUnionGroup::NotifyParent();
  // The caption may be made from the SQL text, so each change can alter it.
  RefreshCaption();
}

void TzqSubQuery::GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn) {
  if (TSQLSubSelectStatement* st = Statement())
    if (TSQLWithClause* with = st->WithClause()) {
      std::vector<TSQLWithClauseItem*> items;
      for (int i = 0; i < with->GetCount(); ++i)
        if (auto* item = dynamic_cast<TSQLWithClauseItem*>(with->GetItem(i))) items.push_back(item);
      // The sub-query's own WITH items go in front of those collected so far, in their written
      // order. This happens before the test for a derived table, which therefore still sees its
      // own WITH clause.
      objects.insert(objects.begin(), items.begin(), items.end());
    }
  // A derived table sees nothing of the query around it.
  if (dynamic_cast<TzqDataSourceQuery*>(Parent())) return;
  TzqUnionGroup::GetScopeSources(objects, sources, includeOwn);
}

// --- TzqQuery ---

TzqQuery::TzqQuery(TzqQueryBuilder* queryBuilder) : TzqSubQuery(nullptr, queryBuilder) {}

TzqQuery::~TzqQuery() {
  PrepareDestroy();
}

void TzqQuery::NotifyParent() {
  TzqSubQuery::NotifyParent();
  // The main query has no owner, so the chain of change notifications ends here and is passed to
  // the query builder, except during destruction.
  if (!IsDestroying() && QueryBuilder()) QueryBuilder()->SQLChanged();
}

// --- TzqSubSelectStatementProxy ---

TAST_CLASS_IMPL_ABSTRACT(TzqSubSelectStatementProxy, TSQLSubSelectStatementProxy)

TzqSubSelectStatementProxy::TzqSubSelectStatementProxy(TastContext* ctx,
                                                       std::unique_ptr<TSQLSubSelectStatement> statement,
                                                       const TzqSubQueriesLoader& loader)
    : TSQLSubSelectStatementProxy(ctx), FOwner(loader.Owner), FRootNode(loader.RootNode) {
  if (FOwner) FOwner->RegisterProxy(this);
  FSubQuery = new TzqSubQuery(FOwner, loader.QueryBuilder);
  FSubQuery->FProxy = this;
  try {
    FSubQuery->LoadStatement(std::move(statement));
  } catch (...) {
    // The proxy's destructor does not run when its constructor throws, so the sub-query and the
    // registration are undone by hand. FProxy is cleared first to keep the sub-query from calling
    // back into the half-built proxy.
    FSubQuery->FProxy = nullptr;
    delete FSubQuery;
    if (FOwner) FOwner->UnregisterProxy(this);
    throw;
  }
  // Controls are created at once only when the owner already has its own.
  if (FOwner && FOwner->ControlsCreated() && FSubQuery->CanCreateControls()) FSubQuery->CreateControls();
}

// The proxy owns the sub-query: removing the proxy from the syntax tree deletes the model object
// with it.
TzqSubSelectStatementProxy::~TzqSubSelectStatementProxy() {
  if (FSubQuery) {
    FSubQuery->FProxy = nullptr;
    delete FSubQuery;
  }
  if (FOwner) FOwner->UnregisterProxy(this);
}

// The loader must point to a TzqSubQueriesLoader, as the cast is unchecked. AfterConstruction is
// called once the object is complete.
std::unique_ptr<TSQLSubSelectStatementProxy> TzqSubSelectStatementProxy::Make(
    TastContext* ctx, std::unique_ptr<TSQLSubSelectStatement> statement, void* loader) {
  auto p = std::make_unique<TzqSubSelectStatementProxy>(ctx, std::move(statement),
                                                        *static_cast<TzqSubQueriesLoader*>(loader));
  p->AfterConstruction();
  return p;
}

// Returns a separate clone owned by the caller, so edits to it do not reach the model. Without a
// sub-query, or when it yields no statement, the result is an empty statement. A null context
// falls back to the proxy's own.
std::unique_ptr<TSQLSubSelectStatement> TzqSubSelectStatementProxy::CreateStatement(TastContext* ctx) const {
  if (!FSubQuery) return NewNode<TSQLSubSelectStatement>(ctx ? ctx : SQLContext());
  TastNode* n = FSubQuery->GetNode();
  if (!n || !n->Is<TSQLSubSelectStatement>()) return NewNode<TSQLSubSelectStatement>(ctx ? ctx : SQLContext());
  return static_cast<TSQLSubSelectStatement*>(n)->Clone(ctx ? ctx : SQLContext());
}
