#pragma once
// TzqQueryBuilderControlOwner: the base of every object of the query model (queries,
// union members and groups, data sources, links, select lists and rows). It gives each
// object a place in three structures:
// - the ownership tree: an object is created under its parent and owned by it; freeing an
//   object (delete, or Remove for the user's command) frees its children and takes it out
//   of its parent's list;
// - the update tree: BeginUpdate/EndUpdate nest along the update parents; a change marked
//   inside an update is handled once, dependents before their update parents, when the
//   outermost update of the tree ends (DoChange, drop the cached node, NotifyParent);
// - the controls the object shows while the query builder's view has its windows.
// It also builds its syntax node on demand (BuildNode) and caches it until the next change,
// and owns the sub-query placeholders created below it (LoadSubQueries).
// Destructors never throw. UI thread only.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zqAST.h"
#include "zqBaseSyntaxProvider.h"
#include "zqQBModelControls.h"
#include "zqQBPopupMenu.h"
#include "zqQueryFixup.h"

class TzqQueryBuilder;
class TzqSQLContext;
class TzqDatasource;
class TzqSubSelectStatementProxy;

class TzqQueryBuilderControlOwner {
 public:
  // Joins parent's children (parent may be null) and the update tree under updateParent.
  TzqQueryBuilderControlOwner(TzqQueryBuilderControlOwner* parent, TzqQueryBuilder* queryBuilder,
                              TzqQueryBuilderControlOwner* updateParent);
  virtual ~TzqQueryBuilderControlOwner();
  TzqQueryBuilderControlOwner(const TzqQueryBuilderControlOwner&) = delete;
  TzqQueryBuilderControlOwner& operator=(const TzqQueryBuilderControlOwner&) = delete;
  virtual const char* ClassName() const { return "TzqQueryBuilderControlOwner"; }

  TzqQueryBuilder* QueryBuilder() const { return FQueryBuilder; }
  TzqSQLContext* SQLContext() const { return FSQLContext; }
  // The context's syntax provider; null when none is set.
  TzqBaseSyntaxProvider* SyntaxProvider() const;
  TzqQueryBuilderControlOwner* Parent() const { return FParent; }
  int GetChildCount() const { return static_cast<int>(FChildren.size()); }
  TzqQueryBuilderControlOwner* GetChild(int index) const { return FChildren.at(index); }
  bool IsDestroying() const { return FDestroying; }
  // Fired with the object first thing when it is freed.
  TzqNotificationEvent& DestroyEvent() { return FDestroyEvent; }

  // The user's Remove command: frees the object; false when it refused to go.
  virtual bool Remove();

  // --- Update tree ---
  void BeginUpdate();
  void EndUpdate();
  // Marks the object (and its update parents) changed; handled at once when not updating.
  void Changed();
  // As Changed, and marks every dependent below, recursively.
  void ChangedDeep();
  bool IsUpdating() const { return FProcessingLevel > 0; }
  bool IsChanged() const { return FChanged; }
  TzqQueryBuilderControlOwner* UpdateParent() const { return FUpdateParent; }
  void SetUpdateParent(TzqQueryBuilderControlOwner* owner);

  // --- Syntax node cache ---
  // The cached node (built when missing); the object keeps it.
  TastNode* GetNode();
  // A copy of GetNode in the object's context, owned by the caller; null when none.
  std::unique_ptr<TastNode> GetNodeCopy();
  // GetNode printed with the builder; empty without a node.
  std::string GetSQL(TSQLBuilder& builder);
  void ClearNode() { FCachedNode.reset(); }

  // --- Controls ---
  bool ControlsCreated() const { return FControlsCreated; }
  TzqControl* GetControl(int index) const;
  template <class I>
  I* GetControlAs(int index) const {
    return dynamic_cast<I*>(GetControl(index));
  }
  void CreateControls();
  void DestroyControls();
  // UpdateFromOwner on every control of this object and of its children, depth first.
  void RefreshControls();

  // --- Operations overridden by the model classes ---
  virtual std::unique_ptr<TastNode> BuildNode() { return nullptr; }
  virtual bool CanCreateControls() const;
  virtual TzqControl* CreateControl(int /*index*/) { return nullptr; }
  virtual bool IsControlVisible(int /*index*/) const { return true; }
  virtual int GetControlCount() const { return 0; }
  virtual void DoChange() {}
  virtual void NotifyParent();
  // Replaces the sub-selects below node by placeholders with sub-queries of their own.
  virtual void LoadSubQueries(TastNode* node);
  // True asks the caller to free this object because it refers to the data source.
  virtual bool DependsOnDatasource(TzqDatasource* /*datasource*/) { return false; }
  // The dialect's properties dialog of the object, between the builder's two events.
  virtual void ShowPropertiesDialog();
  // The object's menu in the builder's shared popup menu; null when it has none.
  virtual TzqPopupMenu* GetPopupMenu(TzqControl* /*control*/) { return nullptr; }
  // The WITH definitions and FROM sources visible to nodes of this object, innermost first.
  virtual void GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn);

  // Frees every child that depends on the data source; true when this object does itself.
  bool DatasourceRemoved(TzqDatasource* datasource);

  // --- Sub-query placeholders ---
  void GetSubQueryProxies(const TastNode* node, std::vector<TzqSubSelectStatementProxy*>& list) const;
  int CountSubQueryProxies(const TastNode* node) const;
  // One item per placeholder under parent (the top level when null) that shows its sub-query.
  void AddSubQueryMenuItems(const std::vector<TzqSubSelectStatementProxy*>& list, TzqMenuItem* parent);
  void RegisterProxy(TzqSubSelectStatementProxy* proxy) { FProxies.push_back(proxy); }
  void UnregisterProxy(TzqSubSelectStatementProxy* proxy);

  void PropertiesClick() { ShowPropertiesDialog(); }

 protected:
  // First step of every destructor (idempotent, so the most derived one does the work while
  // the object is whole): marks the object destroying, fires the destroy event, drops the
  // controls, lets go of the placeholders and frees the children.
  void PrepareDestroy();
  void FreeChildren();
  IzqQueryBuilderView* View() const;

 private:
  void LockWalk();
  void UnlockWalk();
  void LockTree();
  // Lowers the lock levels of this subtree and handles pending changes; errors are collected
  // so that every level is lowered.
  void ReleaseTree(std::exception_ptr& error);
  void HandleChanges();
  void MarkDeep();

  TzqQueryBuilderControlOwner* FParent;
  TzqQueryBuilder* FQueryBuilder;
  TzqSQLContext* FSQLContext;
  std::vector<TzqQueryBuilderControlOwner*> FChildren;  // owned
  TzqNotificationEvent FDestroyEvent;
  std::unique_ptr<TastNode> FCachedNode;
  bool FControlsCreated = false;
  std::vector<TzqControl*> FControls;  // not owned
  TzqQueryBuilderControlOwner* FUpdateParent = nullptr;
  std::vector<TzqQueryBuilderControlOwner*> FDependents;
  int FUpdateCount = 0;
  int FLockWalks = 0;
  int FLockLevel = 0;
  int FProcessingLevel = 0;
  bool FChanged = false;
  bool FDestroying = false;
  bool FPrepared = false;
  std::vector<TzqSubSelectStatementProxy*> FProxies;  // not owned
};

namespace zq_detail {
// Holds the update of zqOwnerUpdate: the normal path ends it with End, whose error passes
// on; the destructor ends it only when the body left by an error.
class TzqOwnerUpdateScope {
 public:
  explicit TzqOwnerUpdateScope(TzqQueryBuilderControlOwner& owner) : FOwner(&owner) { owner.BeginUpdate(); }
  ~TzqOwnerUpdateScope() {
    if (!FOwner) return;
    try {
      FOwner->EndUpdate();
    } catch (...) {
      // The body's error is already on its way out and is the one reported; the update
      // levels are lowered all the same (EndUpdate collects its own errors before it throws).
    }
  }
  TzqOwnerUpdateScope(const TzqOwnerUpdateScope&) = delete;
  TzqOwnerUpdateScope& operator=(const TzqOwnerUpdateScope&) = delete;
  void End() { std::exchange(FOwner, nullptr)->EndUpdate(); }

 private:
  TzqQueryBuilderControlOwner* FOwner;
};
}  // namespace zq_detail

// Runs body between owner's BeginUpdate and EndUpdate and returns what body returns. The
// change handling that the closing EndUpdate runs may fail (an application's event handler,
// for one): its error is passed on. When body fails the update is ended all the same and
// body's error is the one passed on; a failure of that EndUpdate is then dropped.
template <class F>
decltype(auto) zqOwnerUpdate(TzqQueryBuilderControlOwner& owner, F&& body) {
  zq_detail::TzqOwnerUpdateScope scope(owner);
  if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
    body();
    scope.End();
  } else {
    decltype(auto) result = body();
    scope.End();
    return result;
  }
}

// The pack's message text of a key, with its English default.
std::string zqText(const char* key, const char* defaultText);
// Raises Exception with the localized text of the key.
[[noreturn]] void zqRaise(const char* key, const char* defaultText);

// Shortens an SQL caption: "SELECT " to "SEL ", " FROM " to " FRM ", cut to 25 characters
// followed by " ..." when longer.
std::string ShortenSQLCaption(const std::string& text);
