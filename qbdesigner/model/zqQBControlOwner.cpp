/*
 * Keeps query builder objects in two trees: parents own and delete their children, while update
 * parents pass locks down to their dependents and receive change marks from them. BeginUpdate
 * locks the update tree from its root, and Changed marks an object and its update ancestors. When
 * the last lock goes, dependents handle their marks before the object they depend on. Handling a
 * change drops the cached syntax node, so GetNode builds a new one on demand, and then notifies
 * the owning parent. Controls are created parent first and destroyed children first.
 */
#include "zqQBControlOwner.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqQBLocalizer.h"
#include "zqQBPropertiesForms.h"
#include "zqQBQuery.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

std::string zqText(const char* key, const char* defaultText) {
  return GetQBLocalizer().GetWideString(key, defaultText);
}

void zqRaise(const char* key, const char* defaultText) {
  throw Exception(zqText(key, defaultText));
}

// The keywords are shortened before measuring, so short texts are changed too. The limit counts
// characters, not bytes, and the cut falls between characters: a 26-character text keeps 25 and
// gains " ...", which makes the result longer than the limit.
std::string ShortenSQLCaption(const std::string& text) {
  std::string s = StringReplace(text, "SELECT ", "SEL ");
  s = StringReplace(s, " FROM ", " FRM ");
  if (Utf8Length(s) <= 25) return s;
  size_t i = 0;
  for (int n = 0; n < 25 && i < s.size(); ++n) NextUtf8(s, i);
  return s.substr(0, i) + " ...";
}

TzqQueryBuilderControlOwner::TzqQueryBuilderControlOwner(TzqQueryBuilderControlOwner* parent,
                                                         TzqQueryBuilder* queryBuilder,
                                                         TzqQueryBuilderControlOwner* updateParent)
    : FParent(parent), FQueryBuilder(queryBuilder), FSQLContext(queryBuilder ? queryBuilder->SQLContext() : nullptr) {
  if (FParent) FParent->FChildren.push_back(this);
  // Going through SetUpdateParent, not a plain assignment, gives an object created during an
  // update the lock level of its new tree.
  SetUpdateParent(updateParent);
}

TzqQueryBuilderControlOwner::~TzqQueryBuilderControlOwner() {
  PrepareDestroy();
  try {
    SetUpdateParent(nullptr);
  } catch (...) {
    // A change handler of the tree left behind failed; the object goes regardless.
  }
  // SetUpdateParent takes the dependent out of FDependents before it can throw, so the loop ends
  // even when a handler fails.
  while (!FDependents.empty()) {
    try {
      FDependents.back()->SetUpdateParent(nullptr);
    } catch (const std::exception&) {
      // A change handler of the tree left behind failed; the object goes regardless.
    }
  }
  ClearNode();
  if (FParent) {
    // FreeChildren relies on this removal: it deletes the last child until the list is empty.
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

void TzqQueryBuilderControlOwner::PrepareDestroy() {
  // A second call does nothing, so the destructor can call this even if it has already run.
  if (FPrepared) return;
  FPrepared = true;
  // Set before anything is torn down: from here HandleChanges drops marks, children stop notifying
  // this object, and DestroyControls no longer passes it to Released.
  FDestroying = true;
  try {
    FDestroyEvent.Notify(this);
  } catch (const std::exception&) {
    // A listener failing while the object goes cannot stop it going.
  }
  try {
    DestroyControls();
  } catch (const std::exception&) {
    // The controls go with the object whatever fails in them.
  }
  // The placeholders belong to the syntax trees that hold them; they forget this owner.
  for (auto* p : FProxies) p->OwnerGone();
  FProxies.clear();
  FreeChildren();
}

void TzqQueryBuilderControlOwner::FreeChildren() {
  while (!FChildren.empty()) delete FChildren.back();
}

bool TzqQueryBuilderControlOwner::Remove() {
  // The object must live on the heap, and the caller may not touch it after this returns.
  delete this;
  return true;
}

TzqBaseSyntaxProvider* TzqQueryBuilderControlOwner::SyntaxProvider() const {
  return FSQLContext ? FSQLContext->SyntaxProvider() : nullptr;
}

IzqQueryBuilderView* TzqQueryBuilderControlOwner::View() const {
  return FQueryBuilder ? FQueryBuilder->View() : nullptr;
}

// --- Update tree ---

void TzqQueryBuilderControlOwner::BeginUpdate() {
  // Only the outermost BeginUpdate of an object walks the tree; nested ones just count.
  if (FUpdateCount++ == 0) LockWalk();
}

void TzqQueryBuilderControlOwner::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) UnlockWalk();
}

// FLockWalks counts the locks started at this object or below it; SetUpdateParent needs that
// number to move them to another chain. The level itself is raised once, from the root, for the
// whole tree.
void TzqQueryBuilderControlOwner::LockWalk() {
  for (auto* o = this; o; o = o->FUpdateParent) {
    ++o->FLockWalks;
    if (!o->FUpdateParent) o->LockTree();
  }
}

void TzqQueryBuilderControlOwner::UnlockWalk() {
  TzqQueryBuilderControlOwner* root = this;
  for (auto* o = this; o; o = o->FUpdateParent) {
    --o->FLockWalks;
    root = o;
  }
  // The first error is carried through the release and rethrown at the end, so a failing handler
  // cannot leave part of the tree locked.
  std::exception_ptr error;
  root->ReleaseTree(error);
  if (error) std::rethrow_exception(error);
}

void TzqQueryBuilderControlOwner::LockTree() {
  ++FLockLevel;
  ++FProcessingLevel;
  for (auto* d : FDependents) d->LockTree();
}

void TzqQueryBuilderControlOwner::ReleaseTree(std::exception_ptr& error) {
  // A dependent may free itself or others while its changes are handled: walk a copy and
  // skip the ones that left.
  std::vector<TzqQueryBuilderControlOwner*> deps = FDependents;
  for (auto it = deps.rbegin(); it != deps.rend(); ++it) {
    if (std::find(FDependents.begin(), FDependents.end(), *it) == FDependents.end()) continue;
    (*it)->ReleaseTree(error);
  }
  // The lock level falls before the changes are handled, the processing level after. An update
  // nested in a handler thus takes the processing level from 1 to 2 and back, and its end does not
  // enter HandleChanges again.
  --FLockLevel;
  if (FProcessingLevel == 1) {
    try {
      HandleChanges();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  --FProcessingLevel;
}

void TzqQueryBuilderControlOwner::HandleChanges() {
  while (FChanged) {
    if (FDestroying) {
      FChanged = false;
      return;
    }
    try {
      DoChange();
    } catch (...) {
      FChanged = false;
      // A failed change is not retried: its mark is gone, the cached node is dropped and the
      // parent is not notified.
      ClearNode();
      throw;
    }
    // Cleared after DoChange, so marks that DoChange sets on this object itself start no second
    // pass; a mark set after this point does.
    FChanged = false;
    // The stale node goes before the parent hears of the change, so a parent that asks for it gets
    // a rebuilt one.
    ClearNode();
    NotifyParent();
  }
}

void TzqQueryBuilderControlOwner::Changed() {
  // Outside an update, the temporary one makes EndUpdate handle the marks at once; inside, they
  // wait for the running update to end.
  bool wrap = !IsUpdating();
  if (wrap) BeginUpdate();
  for (auto* o = this; o; o = o->FUpdateParent) o->FChanged = true;
  if (wrap) EndUpdate();
}

void TzqQueryBuilderControlOwner::MarkDeep() {
  FChanged = true;
  for (auto* d : FDependents) d->MarkDeep();
}

// Unlike Changed, this also marks everything below the object, so all dependents run their change
// handling too.
void TzqQueryBuilderControlOwner::ChangedDeep() {
  bool wrap = !IsUpdating();
  if (wrap) BeginUpdate();
  MarkDeep();
  for (auto* o = FUpdateParent; o; o = o->FUpdateParent) o->FChanged = true;
  if (wrap) EndUpdate();
}

// Moves the object with its dependents to another place in the update tree, even during an update.
// Locks started in this subtree go along, then its level is matched to the new place. If the
// subtree stands at level 2 and the new owner at 1, one ReleaseTree follows, which handles nothing
// because the processing level was still 2.
void TzqQueryBuilderControlOwner::SetUpdateParent(TzqQueryBuilderControlOwner* owner) {
  if (owner == FUpdateParent) return;
  TzqQueryBuilderControlOwner* old = FUpdateParent;
  if (old)
    old->FDependents.erase(std::remove(old->FDependents.begin(), old->FDependents.end(), this), old->FDependents.end());
  FUpdateParent = nullptr;
  // Locks that passed through this object move from the old chain to the new one.
  std::exception_ptr error;
  // The new chain is locked before the old one is released. If both share a root at level 1, it
  // goes to 2 and back to 1; the other order would reach 0 and run change handlers in the middle
  // of the move.
  for (int i = 0; i < FLockWalks; ++i) {
    if (owner) owner->LockWalk();
    if (old) {
      try {
        old->UnlockWalk();
      } catch (...) {
        if (!error) error = std::current_exception();
      }
    }
  }
  // This subtree takes the lock level of its new place; as a root it keeps its own locks.
  int target = owner ? owner->FLockLevel : FLockWalks;
  while (FProcessingLevel < target) LockTree();
  while (FProcessingLevel > target) ReleaseTree(error);
  // Joining the dependents only now kept this subtree out of the lock walks above. The duplicate
  // check matters because an object listed twice would be locked twice by each walk.
  FUpdateParent = owner;
  if (owner && std::find(owner->FDependents.begin(), owner->FDependents.end(), this) == owner->FDependents.end())
    owner->FDependents.push_back(this);
  // Thrown last, so the object is already attached to its new owner when a handler's error reaches
  // the caller.
  if (error) std::rethrow_exception(error);
}

// --- Nodes ---

TastNode* TzqQueryBuilderControlOwner::GetNode() {
  // The node stays owned by this object and lasts only until ClearNode, which runs with each
  // handled change; use GetNodeCopy to keep one longer. A null result is not remembered, so the
  // next call builds again.
  if (!FCachedNode) FCachedNode = BuildNode();
  return FCachedNode.get();
}

std::unique_ptr<TastNode> TzqQueryBuilderControlOwner::GetNodeCopy() {
  TastNode* n = GetNode();
  return n ? n->Clone(FSQLContext) : nullptr;
}

std::string TzqQueryBuilderControlOwner::GetSQL(TSQLBuilder& builder) {
  TastNode* n = GetNode();
  return n ? TastNode::BuildSQLText(n, builder) : std::string();
}

// --- Controls ---

TzqControl* TzqQueryBuilderControlOwner::GetControl(int index) const {
  return index >= 0 && index < static_cast<int>(FControls.size()) ? FControls[index] : nullptr;
}

bool TzqQueryBuilderControlOwner::CanCreateControls() const {
  // False for an object without a parent. CreateControls does not consult this, so such an object
  // can still create its controls.
  return FParent && FParent->FControlsCreated;
}

void TzqQueryBuilderControlOwner::CreateControls() {
  if (FControlsCreated) return;
  IzqQueryBuilderView* view = View();
  if (!view || !view->HasWindows()) return;
  // Slots are filled with null first and keep their index even when CreateControl returns nothing.
  FControls.assign(GetControlCount(), nullptr);
  for (int i = 0; i < static_cast<int>(FControls.size()); ++i) {
    TzqControl* c = CreateControl(i);
    FControls[i] = c;
    if (!c) continue;
    if (auto* a = dynamic_cast<IzqControlAttach*>(c)) a->Placed(*this);
    if (auto* ic = dynamic_cast<IzqControl*>(c)) ic->UpdateFromOwner(*this);
    if (FQueryBuilder && FQueryBuilder->OnAfterCreateControl) FQueryBuilder->OnAfterCreateControl(this, c);
    // Shown last, once the control has its data and the application's callback has run.
    if (IsControlVisible(i)) c->SetControlVisible(true);
  }
  // Must be set before the children are visited, as their CanCreateControls reads this flag.
  FControlsCreated = true;
  std::vector<TzqQueryBuilderControlOwner*> children = FChildren;
  for (auto* child : children) child->CreateControls();
}

void TzqQueryBuilderControlOwner::DestroyControls() {
  if (!FControlsCreated) return;
  std::vector<TzqQueryBuilderControlOwner*> children = FChildren;
  for (auto* child : children) child->DestroyControls();
  FControlsCreated = false;
  IzqQueryBuilderView* view = View();
  for (auto& c : FControls) {
    if (!c) continue;
    if (FQueryBuilder && FQueryBuilder->OnBeforeDestroyControl) FQueryBuilder->OnBeforeDestroyControl(this, c);
    if (!FDestroying)
      if (auto* a = dynamic_cast<IzqControlAttach*>(c)) a->Released(*this);
    c->SetControlVisible(false);
    if (view) view->ReleaseControl(c);
    // Emptied at once, so GetControl cannot return a released control while the remaining ones are
    // still going.
    c = nullptr;
  }
  FControls.clear();
}

void TzqQueryBuilderControlOwner::RefreshControls() {
  if (FControlsCreated)
    for (auto* c : FControls)
      if (auto* ic = dynamic_cast<IzqControl*>(c)) ic->UpdateFromOwner(*this);
  std::vector<TzqQueryBuilderControlOwner*> children = FChildren;
  for (auto* child : children) child->RefreshControls();
}

// --- Virtual operations ---

void TzqQueryBuilderControlOwner::NotifyParent() {
  if (FParent && !FParent->FDestroying) FParent->Changed();
}

void TzqQueryBuilderControlOwner::GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn) {
  if (FParent) FParent->GetScopeSources(objects, sources, includeOwn);
}

void TzqQueryBuilderControlOwner::LoadSubQueries(TastNode* node) {
  if (!node) return;
  // The loader lives on the stack and is valid only while the replacement runs.
  TzqSubQueriesLoader loader{this, node, FQueryBuilder};
  ReplaceSubSelectsRecursive(node, &loader, &TzqSubSelectStatementProxy::Make);
}

void TzqQueryBuilderControlOwner::ShowPropertiesDialog() {
  TzqBaseSyntaxProvider* provider = SyntaxProvider();
  if (!provider || !FQueryBuilder) return;
  bool allow = true;
  if (FQueryBuilder->OnBeforePropertiesDialog) FQueryBuilder->OnBeforePropertiesDialog(this, allow);
  if (!allow) return;
  std::unique_ptr<TzqQBPropertiesForm> form = CreatePropertiesForm(*provider, *this);
  if (!form) return;
  bool ok;
  // The update stays open while the dialog runs, so changes made by the form are handled together
  // after it closes. The closing event fires on cancel too, but not after a veto or when there is
  // no form.
  zqOwnerUpdate(*this, [&] {
    ok = form->Execute(*this, *FSQLContext);
    if (ok) Changed();
  });
  if (FQueryBuilder->OnAfterPropertiesDialog) FQueryBuilder->OnAfterPropertiesDialog(this);
}

// True means this object itself depends on the data source and the caller should delete it; its
// children are then not visited, since they go with it. Otherwise dependent children are deleted
// here and the object is marked changed.
bool TzqQueryBuilderControlOwner::DatasourceRemoved(TzqDatasource* datasource) {
  return zqOwnerUpdate(*this, [&] {
    if (DependsOnDatasource(datasource)) return true;
    for (int i = static_cast<int>(FChildren.size()) - 1; i >= 0; --i) {
      // Deleting one child may take others along, so the index is checked against the current size
      // before each use.
      if (i >= static_cast<int>(FChildren.size())) continue;
      TzqQueryBuilderControlOwner* child = FChildren[i];
      if (child->DatasourceRemoved(datasource)) {
        delete child;
        Changed();
      }
    }
    return false;
  });
}

// --- Placeholders ---

void TzqQueryBuilderControlOwner::UnregisterProxy(TzqSubSelectStatementProxy* proxy) {
  FProxies.erase(std::remove(FProxies.begin(), FProxies.end(), proxy), FProxies.end());
}

void TzqQueryBuilderControlOwner::GetSubQueryProxies(const TastNode* node,
                                                     std::vector<TzqSubSelectStatementProxy*>& list) const {
  for (auto* p : FProxies)
    if (p->RootNode() == node) list.push_back(p);
}

int TzqQueryBuilderControlOwner::CountSubQueryProxies(const TastNode* node) const {
  return static_cast<int>(std::count_if(FProxies.begin(), FProxies.end(),
                                        [node](const TzqSubSelectStatementProxy* p) { return p->RootNode() == node; }));
}

void TzqQueryBuilderControlOwner::AddSubQueryMenuItems(const std::vector<TzqSubSelectStatementProxy*>& list,
                                                       TzqMenuItem* parent) {
  if (!FQueryBuilder) return;
  for (auto* proxy : list) {
    TzqSubQuery* sub = proxy->SubQuery();
    std::string caption = sub ? ShortenSQLCaption(sub->GetSQL(FSQLContext->SQLBuilder())) : std::string();
    TzqQueryBuilder* qb = FQueryBuilder;
    // The sub-query is looked up when the item is clicked, so one that has gone since is skipped.
    // The proxy is held as a plain pointer and has to outlive the menu item.
    FQueryBuilder->AddMenuItem(parent, caption, proxy, true, false, false, [qb, proxy](TzqMenuItem&) {
      if (proxy->SubQuery()) qb->SetActiveSubQuery(proxy->SubQuery());
    });
  }
}
