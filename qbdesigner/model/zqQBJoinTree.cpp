// Data source groups: item and link lists, loading a FROM group, the join tree rebuilt
// after every change, links made from ON and WHERE conditions, WHERE links merged back,
// the dialect change and the layout entries.
#include <libxml/tree.h>

#include <algorithm>
#include <functional>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQBXMLHelpers.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

// The item is compared as a plain address. A pointer passed as a derived class therefore matches
// only while its base part starts at the same address as the object itself.
template <class T>
bool Has(const std::vector<T*>& list, const void* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes every occurrence and does nothing when the item is absent, so callers needn't test with
// Has first.
template <class T>
void Erase(std::vector<T*>& list, const void* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Working data of one rebuild: a group of members tied together by join links, with those links.
// It owns nothing; BuildJoinOrder empties Items and takes links out as it places the members.
struct TzqDatasourceGroup::TSet {
  std::vector<TzqDatasourceBase*> Items;
  std::vector<TzqLink*> Links;
};

TzqDatasourceGroup::TzqDatasourceGroup(TzqUnionSubQuery* unionSubQuery, TzqQueryBuilder* queryBuilder)
    : TzqDatasourceBase(unionSubQuery, queryBuilder, nullptr, unionSubQuery), FChildOwner(this) {}

// A nested group passes the root on as the owner of whatever it creates. Members and links can
// thus move between levels, and a nested group can be deleted, without their ownership changing.
TzqDatasourceGroup::TzqDatasourceGroup(TzqDatasourceGroup* rootGroup, TzqQueryBuilder* queryBuilder,
                                       TzqDatasourceGroup* parentGroup)
    : TzqDatasourceBase(rootGroup, queryBuilder, parentGroup, rootGroup->UnionSubQuery()), FChildOwner(rootGroup) {}

TzqDatasourceGroup::~TzqDatasourceGroup() {
  PrepareDestroy();
  // Items and links still held here (owned by the root group) forget this level.
  for (auto* item : FItems) item->FGroup = nullptr;
  FItems.clear();
  for (auto* link : FLinks) link->GroupGone();
  FLinks.clear();
}

int TzqDatasourceGroup::IndexOf(const TzqDatasourceBase* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

int TzqDatasourceGroup::IndexOfLink(const TzqLink* link) const {
  auto it = std::find(FLinks.begin(), FLinks.end(), link);
  return it == FLinks.end() ? -1 : static_cast<int>(it - FLinks.begin());
}

void TzqDatasourceGroup::AddItem(TzqDatasourceBase* item) {
  if (!Has(FItems, item)) FItems.push_back(item);
}

// The index counts positions after the item has been taken out. With [A, B, C], inserting A at 1
// gives [B, A, C], and an index of 3 is clamped to 2 and gives [B, C, A].
void TzqDatasourceGroup::InsertItem(int index, TzqDatasourceBase* item) {
  Erase(FItems, item);
  index = std::clamp(index, 0, GetCount());
  FItems.insert(FItems.begin() + index, item);
}

void TzqDatasourceGroup::ExtractItem(TzqDatasourceBase* item) {
  Erase(FItems, item);
}

void TzqDatasourceGroup::AddLinkToList(TzqLink* link) {
  if (!Has(FLinks, link)) FLinks.push_back(link);
}

void TzqDatasourceGroup::ExtractLink(TzqLink* link) {
  Erase(FLinks, link);
}

// The group counts as containing itself, also when recursive is false; LinkConnects relies on the
// recursive form to find a source buried in a nested group.
bool TzqDatasourceGroup::Contains(const TzqDatasourceBase* item, bool recursive) const {
  if (item == this) return true;
  for (auto* m : FItems) {
    if (m == item) return true;
    if (recursive && m != this && m->Contains(item, true)) return true;
  }
  return false;
}

bool TzqDatasourceGroup::IsLeftOf(const TzqDatasourceBase* item, const TzqDatasourceBase* member) const {
  int index = IndexOf(member);
  // Covers both an absent member (-1) and the first one (0), which has nothing to its left.
  if (index <= 0) return false;
  for (int i = 0; i < index; ++i)
    if (FItems[i]->Contains(item, true)) return true;
  return false;
}

// Climbs from the item through its parents until one sits directly in this group. Returns the item
// itself if it is a direct member, and null if the climb ends elsewhere or starts at this group.
TzqDatasourceBase* TzqDatasourceGroup::MemberHolding(const TzqDatasourceBase* item) const {
  for (const TzqDatasourceBase* m = item; m && m != this; m = m->Group())
    if (m->Group() == this) return const_cast<TzqDatasourceBase*>(m);
  return nullptr;
}

// On success the path lists the groups from this one down to the direct holder, without the item:
// for B in root [A, G[B]] it is {root, G}. On failure each level removes its own entry, so the
// path comes back as it was passed in.
bool TzqDatasourceGroup::PathTo(const TzqDatasourceBase* item, std::vector<const TzqDatasourceGroup*>& path) const {
  path.push_back(this);
  for (auto* m : FItems) {
    if (m == item) return true;
    if (auto* g = dynamic_cast<const TzqDatasourceGroup*>(m))
      if (g->PathTo(item, path)) return true;
  }
  path.pop_back();
  return false;
}

void TzqDatasourceGroup::CollectDatasources(std::vector<TzqDatasource*>& list) {
  for (auto* m : FItems) m->CollectDatasources(list);
}

void TzqDatasourceGroup::RefreshCheckedFields() {
  // Works on a copy so that a member that changes the list while refreshing can't invalidate the
  // loop.
  std::vector<TzqDatasourceBase*> items = FItems;
  for (auto* m : items) m->RefreshCheckedFields();
}

void TzqDatasourceGroup::SaveLayout(_xmlDoc* document, _xmlNode* parent, TSQLBuilder& builder) {
  for (auto* m : FItems) m->SaveLayout(document, parent, builder);
}

// Elements are matched by the SQL text of the data source. One without an element is skipped, but
// an element that is found must have all four integers, otherwise this throws. Values are only
// gathered in entries here, not applied.
void TzqDatasourceGroup::ReadLayout(_xmlNode* element, TSQLBuilder& builder, std::vector<TLayoutEntry>& entries) {
  std::vector<TzqDatasource*> sources;
  CollectDatasources(sources);
  for (auto* ds : sources) {
    std::string sql = ds->GetSQL(builder);
    xmlNodePtr e = XMLFindChildByAttribute("DataSource", "SQL", Variant(sql), element);
    if (!e) continue;
    int values[4];
    const char* names[4] = {"X", "Y", "Height", "Width"};
    for (int i = 0; i < 4; ++i) {
      std::string text;
      if (!XMLGetAttribute(e, names[i], text))
        throw Exception(Format("Invalid layout: the data source \"%s\" has no \"%s\"", sql, names[i]));
      try {
        values[i] = XMLTextToInt(text);
      } catch (const Exception&) {
        throw Exception(
            Format("Invalid layout: \"%s\" of the data source \"%s\" is not an integer: \"%s\"", names[i], sql, text));
      }
    }
    entries.push_back(TLayoutEntry{ds, values[0], values[1], values[2], values[3]});
  }
}

bool TzqDatasourceGroup::LoadFromAST(std::unique_ptr<TSQLFromSource> node) {
  if (!node) return false;
  return zqOwnerUpdate(*this, [&] {
    bool joined = TzqDatasourceBase::LoadFromAST(std::move(node));
    auto* from = dynamic_cast<TSQLFromGroup*>(FSourceNode.get());
    if (!from) return joined;
    // The children are moved out of the source node and handed to their own members, so the node
    // kept here no longer holds them; BuildNode adds copies from the members instead.
    std::vector<std::unique_ptr<TSQLFromSource>> items;
    while (from->GetCount() > 0) items.push_back(from->ExtractAt(0));
    for (auto& item : items) {
      TzqDatasourceBase* member;
      if (item->Is<TSQLFromGroup>())
        member = new TzqDatasourceGroup(FChildOwner, QueryBuilder(), this);
      else if (item->Is<TSQLFromObject>())
        member = new TzqDataSourceObject(FChildOwner, QueryBuilder(), this);
      else if (item->Is<TSQLFromQuery>())
        member = new TzqDataSourceQuery(FChildOwner, QueryBuilder(), this);
      else
        member = new TzqDatasource(FChildOwner, QueryBuilder(), this);
      // Must come before the next line, which gives the node away. CreateLink later maps the
      // sources bound in a condition back to model objects through ModelDatasourceOf.
      item->SetModelDatasource(member);
      // The load call has to stand on the left of ||; the other way round, members after the first
      // joined one would never be loaded.
      joined = member->LoadFromAST(std::move(item)) || joined;
      if (ControlsCreated()) member->CreateControls();
    }
    return joined;
  });
}

void TzqDatasourceGroup::CreateJoinLinks() {
  TzqDatasourceBase::CreateJoinLinks();
  std::vector<TzqDatasourceBase*> items = FItems;
  for (auto* m : items) m->CreateJoinLinks();
}

std::unique_ptr<TastNode> TzqDatasourceGroup::BuildNode() {
  // An empty group yields no node, and the caller has to accept null.
  if (FItems.empty()) return nullptr;
  std::unique_ptr<TastNode> base = TzqDatasourceBase::BuildNode();
  std::unique_ptr<TSQLFromGroup> node;
  if (base && base->Is<TSQLFromGroup>())
    node.reset(static_cast<TSQLFromGroup*>(base.release()));
  else
    node = NewNode<TSQLFromGroup>(SQLContext());
  for (auto* item : FItems) {
    auto copy = item->GetNodeCopy();
    if (copy && copy->Is<TSQLFromSource>())
      node->Add(std::unique_ptr<TSQLFromSource>(static_cast<TSQLFromSource*>(copy.release())));
  }
  return node;
}

// A nested group opens the update on the root and marks each parent on the way up, because a
// change at one level can move members or links into the level above. During destruction nothing
// is marked.
void TzqDatasourceGroup::MarkForRebuild() {
  if (IsDestroying()) return;
  if (!IsRoot()) {
    zqOwnerUpdate(*FChildOwner, [&] {
      FJoinTreeDirty = true;
      Changed();
      if (FGroup) FGroup->MarkForRebuild();
    });
  } else {
    zqOwnerUpdate(*this, [&] {
      FJoinTreeDirty = true;
      Changed();
    });
  }
}

void TzqDatasourceGroup::DoChange() {
  if (FJoinTreeDirty) {
    // Cleared before the rebuild, so that a mark set by the rebuild itself, for example through
    // MoveSetToParent in a child, isn't lost but leads to another pass.
    FJoinTreeDirty = false;
    RebuildJoinTree();
  }
  TzqDatasourceBase::DoChange();
}

// --- The join tree ---

void TzqDatasourceGroup::RebuildJoinTree() {
  // With reordering allowed and joins in use, the members are split into linked sets, needless
  // nesting is removed and each set is laid out again. With joins off, only the kinds of marked
  // links are settled. If reordering isn't allowed, the tree stays as it is.
  TzqQueryBuilder* qb = QueryBuilder();
  if (qb && qb->CanReorderDatasources()) {
    if (!FUnionSubQuery || FUnionSubQuery->UseJoins()) {
      // WHERE links are left out: they don't tie members into a set and have no say in the join
      // order.
      std::vector<TzqLink*> l;
      for (auto* link : FLinks)
        if (link->Kind() == TzqLink::lkJoin) l.push_back(link);
      std::vector<TzqDatasourceBase*> r = FItems;
      std::vector<std::unique_ptr<TSet>> sets;
      // Ends because Collect takes at least the item it is given out of r. FItems must stay intact
      // until all sets are built, since Collect and SortLike both read it.
      while (!r.empty()) {
        sets.push_back(std::make_unique<TSet>());
        Collect(*sets.back(), r.front(), r, l);
        SortLike(*sets.back());
      }
      // A set that consists of a nested group alone gains nothing from the brackets, so the
      // members and links of that group come up to this level.
      for (int i = static_cast<int>(sets.size()) - 1; i >= 0; --i)
        if (sets[i]->Items.size() == 1)
          if (auto* nested = dynamic_cast<TzqDatasourceGroup*>(sets[i]->Items[0])) UnwrapGroup(*sets[i], nested);
      // A nested level keeps only sets held together by links. Unlinked members move up, and the
      // parent is marked because its own list has changed. Counting down keeps the remaining
      // indexes valid across the erase.
      if (!IsRoot()) {
        for (int i = static_cast<int>(sets.size()) - 1; i >= 0; --i)
          if (sets[i]->Links.empty()) {
            MoveSetToParent(*sets[i]);
            sets.erase(sets.begin() + i);
            if (FGroup) FGroup->MarkForRebuild();
          }
      }
      for (int i = static_cast<int>(sets.size()) - 1; i >= 0; --i) {
        TSet& s = *sets[i];
        // Sets can be empty by now, for instance after unwrapping a group without members. A
        // nested group that is alone in its set and has no members is deleted along with the set.
        if (s.Items.empty()) {
          sets.erase(sets.begin() + i);
        } else if (s.Items.size() == 1) {
          auto* nested = dynamic_cast<TzqDatasourceGroup*>(s.Items[0]);
          if (nested && nested->GetCount() == 0) {
            ExtractItem(nested);
            delete nested;
            sets.erase(sets.begin() + i);
          }
        }
      }
      // From here on the sets alone hold the members; BuildJoinOrder puts them back, so the list
      // ends up in join order.
      FItems.clear();
      for (auto& s : sets) BuildJoinOrder(*s);
    } else {
      AdoptJoinKinds();
    }
  }
  // The mark counts for one rebuild only and is cleared whichever branch ran.
  for (auto* link : FLinks) link->ClearAdoptKind();
}

// Follows the links recursively and uses up r and l, so a link lands in one set only. With links
// A-B and B-C, starting at A takes A-B, recurses into B, takes B-C there and reaches C: one set of
// three.
void TzqDatasourceGroup::Collect(TSet& s, TzqDatasourceBase* item, std::vector<TzqDatasourceBase*>& r,
                                 std::vector<TzqLink*>& l) {
  Erase(r, item);
  if (!Has(s.Items, item)) s.Items.push_back(item);
  int i = static_cast<int>(l.size()) - 1;
  while (i >= 0) {
    TzqLink* link = l[i];
    // Once a single other item is left in r, any remaining link is taken. Otherwise the link must
    // join this item or have its left source among the items already in the set.
    bool joins = (r.size() == 1 && !l.empty()) || Has(link->JoinedItems(), item) ||
                 (link->LeftSource() && Has(s.Items, link->LeftSource()));
    if (joins) {
      l.erase(l.begin() + i);
      s.Links.push_back(link);
      std::vector<TzqDatasourceBase*> joined = link->JoinedItems();
      for (auto* j : joined)
        if (!Has(s.Items, j) && IndexOf(j) >= 0) Collect(s, j, r, l);
    }
    // The recursion may have removed several links, leaving i beyond the end; the scan then
    // resumes at the last link still there.
    if (i >= static_cast<int>(l.size()))
      i = static_cast<int>(l.size()) - 1;
    else
      --i;
  }
}

// Collect finds members in link order; this restores the order of FItems by swapping. With FItems
// [A, B, C], a set [A, C, B] becomes [A, B, C]. BuildJoinOrder takes the first member that fits,
// so the present order survives wherever the links permit.
void TzqDatasourceGroup::SortLike(TSet& s) const {
  if (s.Items.size() < 2) return;
  size_t next = 0;
  for (auto* item : FItems) {
    auto it = std::find(s.Items.begin() + next, s.Items.end(), item);
    if (it != s.Items.end()) std::iter_swap(it, s.Items.begin() + next++);
  }
}

void TzqDatasourceGroup::UnwrapGroup(TSet& s, TzqDatasourceGroup* nested) {
  Erase(s.Items, nested);
  std::vector<TzqDatasourceBase*> items = nested->FItems;
  // The members go in front of the nested group one after another: [X, G, Y] with A and B in G
  // becomes [X, A, B, G, Y], and G is extracted afterwards.
  int at = IndexOf(nested);
  for (auto* item : items) {
    item->SetGroup(this);
    InsertItem(at < 0 ? GetCount() : at++, item);
    s.Items.push_back(item);
  }
  std::vector<TzqLink*> links = nested->FLinks;
  for (auto* link : links) {
    link->SetGroup(this, false);
    link->UpdateJoinedItems(link->Target());
    s.Links.push_back(link);
  }
  // Links at this level may still name the nested group. They must be pointed at its former
  // members before the delete below, or they would keep a dangling pointer.
  for (auto* link : FLinks)
    if (Has(link->JoinedItems(), nested) || link->Target() == nested) {
      if (link->Target() == nested) link->SetTarget(items.empty() ? nullptr : items.back());
      link->UpdateJoinedItems(link->Target());
    }
  ExtractItem(nested);
  delete nested;
}

void TzqDatasourceGroup::MoveSetToParent(TSet& s) {
  TzqDatasourceGroup* parent = FGroup;
  if (!parent) return;
  // Goes backwards because each item is inserted directly behind this group: for A and B, the
  // parent [G, X] becomes [G, B, X] and then [G, A, B, X], which keeps their order.
  for (auto it = s.Items.rbegin(); it != s.Items.rend(); ++it) {
    TzqDatasourceBase* item = *it;
    item->SetGroup(parent);
    parent->InsertItem(parent->IndexOf(this) + 1, item);
    for (auto* link : parent->FLinks)
      if (Has(link->JoinedItems(), this)) {
        if (link->Target() == this) link->SetTarget(item);
        link->UpdateJoinedItems(link->Target());
      }
  }
  s.Items.clear();
}

// True if the link can go into the ON clause of this item: the link touches it and everything else
// it joins is already placed. For a link A-B and item B the answer is true once A is placed, and
// false before, since A is still counted in others.
bool TzqDatasourceGroup::LinkConnects(TzqLink* link, TzqDatasourceBase* item,
                                      const std::vector<TzqDatasourceBase*>& placed) const {
  // A simple link may be reached from either end, even inside a nested group; any other link
  // belongs to its target only.
  bool touches = link->IsSimple()
                     ? (item->Contains(link->RightSource(), true) || item->Contains(link->LeftSource(), true))
                     : link->Target() == item;
  if (!touches) return false;
  int others = 0;
  bool hasItem = false;
  for (auto* j : link->JoinedItems()) {
    if (Has(placed, j)) continue;
    if (j == item)
      hasItem = true;
    else
      ++others;
  }
  return hasItem && others == 0;
}

bool TzqDatasourceGroup::CanJoin(TSet& s, TzqDatasourceBase* item,
                                 const std::vector<TzqDatasourceBase*>& placed) const {
  // The first member has no ON clause, so it can't be one that a link joins on its own.
  if (placed.empty()) {
    for (auto* link : s.Links)
      if (LinkConnects(link, item, placed)) return false;
    return true;
  }
  bool any = false, havePair = false, placedFlag = false, itemFlag = false;
  for (auto* link : s.Links) {
    if (!LinkConnects(link, item, placed)) continue;
    any = true;
    // A link marked to adopt its kind puts no demand on the join; it still counts as a connection.
    if (link->AdoptKind()) continue;
    bool isTarget = link->Target() == item;
    if (!havePair) {
      havePair = true;
      // The flags are stored by side, placed members against the new item, not by left and right.
      // For a link that keeps all rows of A on its left, placing B gives placedFlag true and
      // itemFlag false; placing A gives the reverse.
      if (isTarget || (link->IsSimple() && item->Contains(link->RightSource(), true))) {
        placedFlag = link->AllFromLeft();
        itemFlag = link->AllFromRight();
      } else {
        placedFlag = link->AllFromRight();
        itemFlag = link->AllFromLeft();
      }
    } else {
      bool ok = isTarget ? (link->AllFromLeft() == placedFlag && link->AllFromRight() == itemFlag)
                         : (link->AllFromRight() == placedFlag && link->AllFromLeft() == itemFlag);
      if (!ok) return false;
    }
  }
  return any;
}

TastClassRef TzqDatasourceGroup::JoinKindFor(TSet& s, TzqDatasourceBase* item,
                                             const std::vector<TzqDatasourceBase*>& placed) {
  bool any = false, left = false, right = false;
  for (int i = static_cast<int>(s.Links.size()) - 1; i >= 0; --i) {
    TzqLink* link = s.Links[i];
    if (!LinkConnects(link, item, placed)) continue;
    // A link is used up by the join that takes it, so later calls of CanJoin and JoinKindFor no
    // longer see it.
    s.Links.erase(s.Links.begin() + i);
    any = true;
    left = link->AllFromLeft();
    right = link->AllFromRight();
    if (link->IsSimple() && link->Target() != item) link->SwapSides();
  }
  if (!any) {
    // Nothing ties the item to those placed: a cross join where the dialect has one, otherwise no
    // kind.
    TzqBaseSyntaxProvider* p = SyntaxProvider();
    return p && p->SupportsCrossJoin() ? &TSQLJoinKindCross::StaticClass() : nullptr;
  }
  if (left && right) return &TSQLJoinKindFull::StaticClass();
  if (left) return &TSQLJoinKindLeft::StaticClass();
  if (right) return &TSQLJoinKindRight::StaticClass();
  return &TSQLJoinKindInner::StaticClass();
}

// Each round starts again at the front and takes the first member that can join. For customers,
// products, orders and order lines linked in a chain, products has to wait: the result is
// customers, orders, order lines, products.
void TzqDatasourceGroup::BuildJoinOrder(TSet& s) {
  std::vector<TzqDatasourceBase*> placed;
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  while (!s.Items.empty()) {
    TzqDatasourceBase* chosen = nullptr;
    TastClassRef kind = nullptr;
    for (auto* item : s.Items)
      if (CanJoin(s, item, placed)) {
        chosen = item;
        kind = JoinKindFor(s, item, placed);
        break;
      }
    // No member fits, for instance because its links disagree on the outer side. The first one is
    // taken anyway, so every round removes a member and the loop ends.
    if (!chosen) {
      chosen = s.Items.front();
      kind = p && p->SupportsCrossJoin() ? &TSQLJoinKindCross::StaticClass() : nullptr;
    }
    Erase(s.Items, chosen);
    placed.push_back(chosen);
    chosen->SetJoinKind(placed.size() == 1 ? nullptr : kind);
  }
  // Access-style brackets from the left: ((A join B) join C) join D.
  if (placed.size() > 2 && p && p->RequiresJoinBrackets()) {
    while (placed.size() > 2) {
      TzqDatasourceBase* a = placed[0];
      TzqDatasourceBase* b = placed[1];
      auto* nested = new TzqDatasourceGroup(FChildOwner, QueryBuilder(), this);
      // Taken out of the list because its position is set by the loop at the end, together with
      // the other placed members.
      ExtractItem(nested);
      nested->SetSourceNode(NewNode<TSQLFromGroup>(SQLContext()));
      a->SetGroup(nested);
      b->SetGroup(nested);
      // Links that concern only the new pair move inside the brackets with it. The others stay at
      // this level and must see the nested group in place of a or b, since those two are no longer
      // direct members here.
      std::vector<TzqLink*> links = FLinks;
      for (auto* link : links) {
        const auto& j = link->JoinedItems();
        bool onlyB = j.size() == 1 && j[0] == b;
        bool pair = link->IsSimple() && j.size() == 2 && Has(j, a) && Has(j, b);
        if (onlyB || pair) {
          link->SetGroup(nested, false);
        } else {
          link->ReplaceJoinedItem(a, nested);
          link->ReplaceJoinedItem(b, nested);
        }
      }
      placed[0] = nested;
      placed.erase(placed.begin() + 1);
    }
  }
  for (auto* item : placed) {
    item->ClearNode();
    AddItem(item);
  }
}

void TzqDatasourceGroup::AdoptJoinKinds() {
  std::vector<TzqLink*> links = FLinks;
  for (auto* link : links) {
    if (!link->IsSimple() || !link->AdoptKind()) continue;
    TzqLink* other = nullptr;
    // Looks for an unmarked link between the same two sources, written in either direction.
    // Without one, the marked link keeps its kind.
    for (auto* o : FLinks)
      if (o != link && o->IsSimple() && !o->AdoptKind() &&
          ((o->LeftSource() == link->LeftSource() && o->RightSource() == link->RightSource()) ||
           (o->LeftSource() == link->RightSource() && o->RightSource() == link->LeftSource()))) {
        other = o;
        break;
      }
    if (!other) continue;
    TastClassRef kind;
    if (!other->AllFromLeft() && !other->AllFromRight()) {
      kind = &TSQLJoinKindInner::StaticClass();
    } else if (other->AllFromLeft() && other->AllFromRight()) {
      kind = &TSQLJoinKindOuter::StaticClass();
    } else {
      bool a = other->AllFromLeft();
      // If the two links are written in opposite directions, left and right change places. With A
      // = B keeping all of A and this link written B = A, a and turned are both true, which gives
      // a right join that still keeps A.
      bool turned = link->LeftSource() != other->LeftSource();
      kind = (a != turned) ? &TSQLJoinKindLeft::StaticClass() : &TSQLJoinKindRight::StaticClass();
    }
    link->ApplyJoinKind(kind);
  }
}

// --- Links from conditions ---

TzqLink* TzqDatasourceGroup::CreateLink(TzqDatasourceBase* target, std::unique_ptr<TSQLExpressionItem> condition,
                                        bool inWhere, bool adoptKind) {
  // Without a target, one is derived from the sources in the condition. In root [A, G[B, C]], a
  // condition on B and C shares the path {root, G} and targets C; one on A and C shares only root
  // and targets G, the later of the two members.
  if (!target && condition) {
    TastNodeList bound;
    GetBoundSourcesRecursive(condition.get(), bound);
    std::vector<std::vector<const TzqDatasourceGroup*>> paths;
    std::vector<TzqDatasource*> sources;
    for (auto* n : bound) {
      TzqDatasource* ds = ModelDatasourceOf(n);
      std::vector<const TzqDatasourceGroup*> path;
      // Sources outside this tree and repeated ones are skipped. All paths start at the root, so
      // they share at least one group and common - 1 below is a valid index.
      if (ds && !Has(sources, ds) && FChildOwner->PathTo(ds, path)) {
        sources.push_back(ds);
        paths.push_back(path);
      }
    }
    if (!sources.empty()) {
      // The deepest group on every path; the target is its latest item holding a source.
      size_t common = paths[0].size();
      for (auto& p : paths) {
        size_t k = 0;
        while (k < common && k < p.size() && p[k] == paths[0][k]) ++k;
        common = k;
      }
      const TzqDatasourceGroup* deepest = paths[0][common - 1];
      int best = -1;
      for (size_t i = 0; i < sources.size(); ++i) {
        const TzqDatasourceBase* holder =
            common < paths[i].size() ? static_cast<const TzqDatasourceBase*>(paths[i][common]) : sources[i];
        int index = deepest->IndexOf(holder);
        if (index > best) {
          best = index;
          target = deepest->GetItem(index);
        }
      }
    }
  }
  // The link is created in the group that holds its target, which need not be the group this was
  // called on.
  TzqDatasourceGroup* group = target && target->Group() ? target->Group() : this;
  return zqOwnerUpdate(*group, [&] {
    auto* link = new TzqLink(group, QueryBuilder());
    link->SetCondition(target, std::move(condition), inWhere ? TzqLink::lkWhere : TzqLink::lkJoin, adoptKind);
    group->MarkForRebuild();
    return link;
  });
}

// Moves column pair conditions out of the AND levels into WHERE links and returns what is left, or
// null if nothing is. Members of an OR stay put, because they needn't hold on their own. The found
// flag is only ever set, so the caller must start it at false.
std::unique_ptr<TSQLExpressionItem> TzqDatasourceGroup::ExtractLinks(std::unique_ptr<TSQLExpressionItem> condition,
                                                                     bool& found) {
  if (!condition) return nullptr;
  return zqOwnerUpdate(*this, [&]() -> std::unique_ptr<TSQLExpressionItem> {
    auto makeLink = [&](std::unique_ptr<TSQLExpressionItem> c) {
      found = true;
      TzqLink* link = CreateLink(nullptr, std::move(c), true, false);
      if (ControlsCreated()) link->CreateControls();
    };
    TSQLExpressionItem* inner = SkipBrackets(condition.get());
    auto* andList = dynamic_cast<TSQLExpressionAnd*>(inner);
    if (!andList) {
      if (!dynamic_cast<TSQLExpressionLogicalCollection*>(inner) &&
          TzqLink::IsColumnPairCondition(this, condition.get())) {
        makeLink(std::move(condition));
        return nullptr;
      }
      return std::move(condition);
    }
    // The index moves on only past a member that stays, since an extraction brings the next one to
    // the same position.
    for (int i = 0; i < andList->GetCount();) {
      TSQLExpressionItem* m = andList->GetItem(i);
      TSQLExpressionItem* mi = SkipBrackets(m);
      if (dynamic_cast<TSQLExpressionAnd*>(mi)) {
        auto rest = ExtractLinks(andList->ExtractAt(i), found);
        if (rest) andList->Insert(i++, std::move(rest));
      } else if (!dynamic_cast<TSQLExpressionLogicalCollection*>(mi) && TzqLink::IsColumnPairCondition(this, m)) {
        makeLink(andList->ExtractAt(i));
      } else {
        ++i;
      }
    }
    // A sole survivor is returned without the AND around it.
    if (andList->GetCount() == 1) return andList->ExtractAt(0);
    if (andList->GetCount() == 0) return nullptr;
    return std::move(condition);
  });
}

void TzqDatasourceGroup::CollectWhereLinkConditions(TSQLExpressionLogicalCollection& list) const {
  for (auto* item : FItems)
    if (auto* g = dynamic_cast<const TzqDatasourceGroup*>(item)) g->CollectWhereLinkConditions(list);
  for (auto* link : FLinks)
    if (link->Kind() == TzqLink::lkWhere && link->GetCondition()) list.Add(link->GetCondition()->Clone(SQLContext()));
}

// Link conditions come before the existing ones. Inserting at 0 from the end of the list keeps
// their order: links L1, L2 and W1 AND W2 give L1 AND L2 AND W1 AND W2. Clones are used, so the
// links keep their own conditions.
std::unique_ptr<TSQLExpressionItem> TzqDatasourceGroup::MergeWhereLinks(std::unique_ptr<TSQLExpressionItem> where) {
  auto list = NewNode<TSQLExpressionAnd>(SQLContext());
  CollectWhereLinkConditions(*list);
  if (list->GetCount() == 0) return where;
  if (!where) return list;
  if (auto* a = dynamic_cast<TSQLExpressionAnd*>(where.get())) {
    while (list->GetCount() > 0) a->Insert(0, list->ExtractAt(list->GetCount() - 1));
    return where;
  }
  list->Add(std::move(where));
  return list;
}

// The direction matters: a link with the two sources on opposite sides isn't found, so a caller
// that doesn't care must ask twice.
TzqLink* TzqDatasourceGroup::FindLink(TzqDatasource* datasource1, const TSQLQualifiedName& name1,
                                      TzqDatasource* datasource2, const TSQLQualifiedName& name2) const {
  TzqSQLContext* ctx = SQLContext();
  for (auto* link : FLinks)
    if (link->IsSimple() && link->LeftSource() == datasource1 && link->RightSource() == datasource2 &&
        link->LeftField() && link->RightField() && ctx->CompareQualifiedNames(*link->LeftField(), name1) == 0 &&
        ctx->CompareQualifiedNames(*link->RightField(), name2) == 0)
      return link;
  for (auto* item : FItems)
    if (auto* g = dynamic_cast<const TzqDatasourceGroup*>(item))
      if (TzqLink* l = g->FindLink(datasource1, name1, datasource2, name2)) return l;
  return nullptr;
}

// --- Dialect change ---

void TzqDatasourceGroup::SyntaxChanged() {
  ConvertJoinLinks();
}

// Acts only when the dialect has no join syntax: every join link with a condition is replaced by
// WHERE links, and the members lose their join kinds.
void TzqDatasourceGroup::ConvertJoinLinks() {
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (FLinks.empty() || !p || p->SupportsJoinSyntax() || !FUnionSubQuery) return;
  zqOwnerUpdate(*FUnionSubQuery, [&] {
    bool oldStyle = p->SupportsOracleOuterJoinSyntax() || p->SupportsMSSQLOuterJoinSyntax();
    // Collected first because new links are created in this same group during the conversion.
    std::vector<TzqLink*> joins;
    for (auto* link : FLinks)
      if (link->Kind() == TzqLink::lkJoin) joins.push_back(link);
    for (auto* old : joins) {
      if (!old->GetCondition()) continue;
      if (old->IsSimple()) {
        // An outer kind is carried over only where the dialect can mark it in WHERE, and a link
        // that keeps all rows of both sides falls back to inner.
        TastClassRef kind = &TSQLJoinKindInner::StaticClass();
        if (oldStyle && !(old->AllFromLeft() && old->AllFromRight()) && old->Target() && old->Target()->JoinKind())
          kind = old->Target()->JoinKind()->ClassType();
        auto* link = new TzqLink(this, QueryBuilder());
        link->SetCondition(old->Target(), old->GetCondition()->Clone(SQLContext()), TzqLink::lkWhere, false);
        if (oldStyle) link->ApplyJoinKind(kind);
        if (ControlsCreated()) link->CreateControls();
      } else {
        bool found = false;
        // A compound condition is split: its column pairs become links of their own, and the rest
        // stays together in one further WHERE link.
        std::unique_ptr<TSQLExpressionItem> rest = ExtractLinks(old->GetCondition()->Clone(SQLContext()), found);
        if (rest) {
          auto* link = new TzqLink(this, QueryBuilder());
          link->SetCondition(old->Target(), std::move(rest), TzqLink::lkWhere, false);
          if (ControlsCreated()) link->CreateControls();
        }
      }
    }
    // The old links go only now, since their conditions, flags and targets were read above; the
    // join kinds of the items are likewise reset only after that.
    for (auto* old : joins) delete old;
    for (auto* item : FItems) {
      item->SetJoinKind(nullptr);
      item->ClearNode();
    }
    Changed();
  });
}
