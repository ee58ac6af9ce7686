#pragma once
// Data sources of a union member: one FROM item each (a database object, a derived table or
// any other source such as a table function), arranged in data source groups: the root
// group of the member holds the top level of the FROM clause, a nested group stands for a
// bracketed join. A group orders its items and gives each a join kind so that its FROM node
// prints as a join tree that honours the links (RebuildJoinTree); it turns parsed ON and
// WHERE conditions into links and links kept in WHERE back into the WHERE condition.
// Every data source, nested group and link of a member is owned by the member's root group;
// its update parent is its own group. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "zqQBControlOwner.h"
#include "zqQBQuery.h"

class TzqDatasourceGroup;
class TzqLink;
class TzqMetadataFieldsList;
class TzqMetadataField;
class TzqMetadataObject;

class TzqDatasourceBase : public TzqQueryBuilderControlOwner {
 public:
  // owner: the root group (the union member for a root group); group: the group whose
  // member this is (null for a root group).
  TzqDatasourceBase(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder, TzqDatasourceGroup* group,
                    TzqUnionSubQuery* unionSubQuery);
  ~TzqDatasourceBase() override;
  const char* ClassName() const override { return "TzqDatasourceBase"; }

  TzqDatasourceGroup* Group() const { return FGroup; }
  TzqUnionSubQuery* UnionSubQuery() const { return FUnionSubQuery; }
  TSQLFromSource* SourceNode() const { return FSourceNode.get(); }
  TSQLExpressionItem* PendingJoinCondition() const { return FPendingJoinCondition.get(); }
  TSQLJoinKind* JoinKind() const;

  virtual void SaveLayout(_xmlDoc* /*document*/, _xmlNode* /*parent*/, TSQLBuilder& /*builder*/) {}
  // Binds the object to the node (which it takes); true when the node is joined by a JOIN
  // keyword (it has a join kind).
  virtual bool LoadFromAST(std::unique_ptr<TSQLFromSource> node);
  // Turns the pending join condition into links.
  virtual void CreateJoinLinks();
  virtual void RefreshCheckedFields() {}
  virtual void CollectDatasources(std::vector<TzqDatasource*>& /*list*/) {}
  // True for the object itself; a group also for its members (recursive: nested too).
  virtual bool Contains(const TzqDatasourceBase* item, bool recursive) const;
  virtual void SyntaxChanged() {}
  virtual std::string GetCaptionText();

  // Moves the object to the end of another group.
  void SetGroup(TzqDatasourceGroup* group);
  // Gives the source node a join kind of the class (null: none) unless it has one already.
  void SetJoinKind(TastClassRef joinKindClass);
  // The link controls of every link of the member that ends at this source.
  void InvalidateLinks();
  // Takes the node out (the caller owns it) and puts another in.
  std::unique_ptr<TSQLFromSource> ReleaseSourceNode();
  void SetSourceNode(std::unique_ptr<TSQLFromSource> node);

  // A copy of the source node with the ON condition of its JOIN links.
  std::unique_ptr<TastNode> BuildNode() override;

 protected:
  friend class TzqDatasourceGroup;
  std::unique_ptr<TSQLExpressionItem> BuildJoinCondition() const;
  TzqDatasourceGroup* FGroup;
  TzqUnionSubQuery* FUnionSubQuery;
  std::unique_ptr<TSQLExpressionItem> FPendingJoinCondition;
  std::unique_ptr<TSQLFromSource> FSourceNode;
  int FProviderSlot = -1;
};

// One FROM item with its window.
class TzqDatasource : public TzqDatasourceBase {
 public:
  TzqDatasource(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder, TzqDatasourceGroup* group);
  ~TzqDatasource() override;
  const char* ClassName() const override { return "TzqDatasource"; }

  // 0 table, 1 view, 2 procedure, 3 table function, 4 derived table, 5 unknown.
  int ImageKind() const { return FImageKind; }
  const std::string& Caption() const { return FCaption; }
  const std::vector<TzqMetadataField*>& CheckedFields() const { return FCheckedFields; }
  // Window geometry: read from the window when it exists, else the stored values.
  struct TBounds {
    int Left, Top, Width, Height;
  };
  TBounds Bounds() const;
  int Left() const { return Bounds().Left; }
  int Top() const { return Bounds().Top; }
  int Width() const { return Bounds().Width; }
  int Height() const { return Bounds().Height; }
  // The values kept while there is no window.
  int StoredLeft() const { return FLeft; }
  int StoredTop() const { return FTop; }
  int StoredWidth() const { return FWidth; }
  int StoredHeight() const { return FHeight; }
  void SetLeft(int v) { FLeft = v; }
  void SetTop(int v) { FTop = v; }
  void SetWidth(int v) { FWidth = v; }
  void SetHeight(int v) { FHeight = v; }
  void SetBounds(int left, int top, int width, int height);

  std::string GetAlias() const;
  void SetAlias(const std::string& text);
  TzqMetadataFieldsList* GetFields() const;
  TzqMetadataObject* GetMetadataObject() const;
  // Binds the source node again in its scope and reloads its fields.
  void RefreshFields();
  // The caption shown by the window: the alias and the object text.
  std::string GetDisplayName();
  void UpdateCaption();
  // Links to the other object sources of the member from the container's relations; the
  // number of relations and links made.
  static int CreateLinksFromRelations(TzqUnionSubQuery& unionSubQuery, TzqDatasource& added);

  // Every field of the source gets an output row; every row of its fields loses it.
  void CheckAllFields();
  void UncheckAllFields();
  TzqPopupMenu* GetPopupMenu(TzqControl* control) override;

  // Asks the builder's OnBeforeDeleteDatasource once; false when the removal is refused.
  bool CanDelete();
  // Frees the source unless the application refuses it.
  bool Remove() override;

  bool LoadFromAST(std::unique_ptr<TSQLFromSource> node) override;
  void RefreshCheckedFields() override;
  void CollectDatasources(std::vector<TzqDatasource*>& list) override { list.push_back(this); }
  void SyntaxChanged() override;
  std::string GetCaptionText() override;
  void SaveLayout(_xmlDoc* document, _xmlNode* parent, TSQLBuilder& builder) override;

  int GetControlCount() const override { return 1; }
  TzqControl* CreateControl(int index) override;
  void NotifyParent() override;

 protected:
  void ComputeImageKind();
  void SortFields();
  void FieldsChanged();
  int FImageKind = 5;
  std::string FCaption;
  std::vector<TzqMetadataField*> FCheckedFields;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FDeleteAsked = false;
  int FFieldsSlot = -1;
};

// A database object in FROM (table, view, procedure, synonym).
class TzqDataSourceObject : public TzqDatasource {
 public:
  using TzqDatasource::TzqDatasource;
  const char* ClassName() const override { return "TzqDataSourceObject"; }
  TSQLDatabaseObject* GetObjectName() const;
  std::string GetCaptionText() override;
};

// A derived table: a sub-query in FROM.
class TzqDataSourceQuery : public TzqDatasource {
 public:
  using TzqDatasource::TzqDatasource;
  ~TzqDataSourceQuery() override;
  const char* ClassName() const override { return "TzqDataSourceQuery"; }
  TzqSubQuery* DerivedSubQuery() const { return FSubQuery; }
  void SwitchToDerivedTable();
  bool LoadFromAST(std::unique_ptr<TSQLFromSource> node) override;
  void NotifyParent() override;

 private:
  void RefreshDerivedFields();
  bool FLoading = false;
  TzqSubQuery* FSubQuery = nullptr;  // owned by the placeholder inside the source node
};

// A level of the FROM clause: the root group of a member, or a bracketed join.
class TzqDatasourceGroup : public TzqDatasourceBase {
 public:
  // The root group of a member.
  TzqDatasourceGroup(TzqUnionSubQuery* unionSubQuery, TzqQueryBuilder* queryBuilder);
  // A nested group (owner: the root group).
  TzqDatasourceGroup(TzqDatasourceGroup* rootGroup, TzqQueryBuilder* queryBuilder, TzqDatasourceGroup* parentGroup);
  ~TzqDatasourceGroup() override;
  const char* ClassName() const override { return "TzqDatasourceGroup"; }

  bool IsRoot() const { return FGroup == nullptr; }
  // The root group of the member: the owner of every data source, group and link of it.
  TzqDatasourceGroup* ChildOwner() const { return FChildOwner; }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqDatasourceBase* GetItem(int index) const { return FItems.at(index); }
  int IndexOf(const TzqDatasourceBase* item) const;
  int GetLinkCount() const { return static_cast<int>(FLinks.size()); }
  TzqLink* GetLink(int index) const { return FLinks.at(index); }
  int IndexOfLink(const TzqLink* link) const;
  void AddItem(TzqDatasourceBase* item);
  void InsertItem(int index, TzqDatasourceBase* item);
  void ExtractItem(TzqDatasourceBase* item);
  void AddLinkToList(TzqLink* link);
  void ExtractLink(TzqLink* link);
  // True when item lies inside a member of this group that comes before member.
  bool IsLeftOf(const TzqDatasourceBase* item, const TzqDatasourceBase* member) const;
  // The member of this group that holds the item: the item itself or the nested group it lies
  // in; null when it lies outside. It follows the items' own groups, so it also answers while
  // the join tree is rebuilt and the item list is refilled.
  TzqDatasourceBase* MemberHolding(const TzqDatasourceBase* item) const;
  // The chain of groups from the root down to the group holding the item; empty when absent.
  bool PathTo(const TzqDatasourceBase* item, std::vector<const TzqDatasourceGroup*>& path) const;

  void MarkForRebuild();
  bool JoinTreeDirty() const { return FJoinTreeDirty; }
  void RebuildJoinTree();
  // A link made from the condition (which it takes); target null: found from the columns.
  TzqLink* CreateLink(TzqDatasourceBase* target, std::unique_ptr<TSQLExpressionItem> condition, bool inWhere,
                      bool adoptKind);
  // The condition left after its column-pair members became WHERE links.
  std::unique_ptr<TSQLExpressionItem> ExtractLinks(std::unique_ptr<TSQLExpressionItem> condition, bool& found);
  // The WHERE condition with the conditions of the WHERE links of this group and below.
  std::unique_ptr<TSQLExpressionItem> MergeWhereLinks(std::unique_ptr<TSQLExpressionItem> where);
  TzqLink* FindLink(TzqDatasource* datasource1, const TSQLQualifiedName& name1, TzqDatasource* datasource2,
                    const TSQLQualifiedName& name2) const;
  // Geometry read from a layout element for the member's data sources; applied by the caller.
  struct TLayoutEntry {
    TzqDatasource* Datasource;
    int X, Y, Height, Width;
  };
  void ReadLayout(_xmlNode* element, TSQLBuilder& builder, std::vector<TLayoutEntry>& entries);

  bool LoadFromAST(std::unique_ptr<TSQLFromSource> node) override;
  void CreateJoinLinks() override;
  void RefreshCheckedFields() override;
  void CollectDatasources(std::vector<TzqDatasource*>& list) override;
  bool Contains(const TzqDatasourceBase* item, bool recursive) const override;
  void SyntaxChanged() override;
  void SaveLayout(_xmlDoc* document, _xmlNode* parent, TSQLBuilder& builder) override;
  std::unique_ptr<TastNode> BuildNode() override;
  void DoChange() override;

 private:
  struct TSet;
  void Collect(TSet& s, TzqDatasourceBase* item, std::vector<TzqDatasourceBase*>& r, std::vector<TzqLink*>& l);
  void SortLike(TSet& s) const;
  void BuildJoinOrder(TSet& s);
  bool LinkConnects(TzqLink* link, TzqDatasourceBase* item, const std::vector<TzqDatasourceBase*>& placed) const;
  bool CanJoin(TSet& s, TzqDatasourceBase* item, const std::vector<TzqDatasourceBase*>& placed) const;
  TastClassRef JoinKindFor(TSet& s, TzqDatasourceBase* item, const std::vector<TzqDatasourceBase*>& placed);
  void UnwrapGroup(TSet& s, TzqDatasourceGroup* nested);
  void MoveSetToParent(TSet& s);
  void AdoptJoinKinds();
  void ConvertJoinLinks();
  void CollectWhereLinkConditions(TSQLExpressionLogicalCollection& list) const;

  TzqDatasourceGroup* FChildOwner;
  std::vector<TzqDatasourceBase*> FItems;  // not owned (the root group owns them)
  std::vector<TzqLink*> FLinks;            // not owned (the root group owns them)
  bool FJoinTreeDirty = false;
};

// The model data source of a FROM node; null when none.
TzqDatasource* ModelDatasourceOf(const TastNodeBase* node);
