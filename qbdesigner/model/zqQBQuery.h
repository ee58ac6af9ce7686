#pragma once
// The query classes of the model: union members (TzqUnionSubQuery, one SELECT block each)
// and bracket groups of members (TzqUnionGroup), sub-queries (TzqSubQuery: a whole query
// statement with its union tree, ORDER BY and caption) and the main query of a builder
// (TzqQuery); the commands that edit the union tree and add data sources and links; and the
// placeholder (TzqSubSelectStatementProxy) through which a sub-select anywhere in a syntax
// tree becomes a sub-query of the model. Members are owned by their sub-query; a group
// frees its members, last first, when it goes. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "zqQBControlOwner.h"

class TzqUnionGroup;
class TzqSubQuery;
class TzqUnionSubQuery;
class TzqDatasource;
class TzqDatasourceBase;
class TzqDatasourceGroup;
class TzqSelectList;
class TzqLink;
class TzqMetadataObject;
struct _xmlDoc;
struct _xmlNode;

// Geometry of a data source window on the work area.
struct TzqPoint {
  int X = 0, Y = 0;
  bool operator==(const TzqPoint& o) const { return X == o.X && Y == o.Y; }
};

// A union member or a group of members.
class TzqQueryBase : public TzqQueryBuilderControlOwner {
 public:
  TzqQueryBase(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder);
  ~TzqQueryBase() override;
  const char* ClassName() const override { return "TzqQueryBase"; }

  TzqUnionGroup* ParentGroup() const { return FParentGroup; }
  TzqSubQuery* OwningSubQuery() const { return FOwningSubQuery; }
  TSQLSubQueryExpression* MemberNode() const { return FMemberNode.get(); }

  virtual TzqControl* GetUnionOperatorControl() const = 0;
  // Frees the previous member node and keeps node.
  virtual void SetNode(std::unique_ptr<TSQLSubQueryExpression> node);
  virtual void NotifyGroup(int /*value*/) {}

  void SetParentGroup(TzqUnionGroup* group);
  // The operator picked by the user ("Union All" sets the ALL flag).
  void SetUnionOperator(const std::string& text);
  void SetUnionOperatorText(const std::string& text);
  void SetUnionAll(bool value);
  std::string GetUnionOperatorText() const;
  bool GetUnionAll() const;
  // The operator printed with the default builder, "All" appended when flagged.
  std::string GetUnionOperatorSQL() const;
  // The operator control is shown for a member with a node, in a group, not the first.
  bool IsUnionOperatorVisible() const;
  void UpdateUnionOperatorControl();
  // Drag and drop of union buttons; the new index of member.
  int MoveMemberHere(TzqQueryBase* member);
  int PlaceMemberNear(TzqQueryBase* member);

 protected:
  friend class TzqUnionGroup;
  std::unique_ptr<TSQLSubQueryExpression> ReleaseMemberNode() { return std::move(FMemberNode); }
  int MoveMember(TzqQueryBase* member, bool near);
  TzqUnionGroup* FParentGroup = nullptr;
  TzqSubQuery* FOwningSubQuery = nullptr;
  std::unique_ptr<TSQLSubQueryExpression> FMemberNode;
  int FGroupWatch = -1;
};

// An ordered list of union members, printed in brackets when nested.
class TzqUnionGroup : public TzqQueryBase {
 public:
  TzqUnionGroup(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder);
  ~TzqUnionGroup() override;
  const char* ClassName() const override { return "TzqUnionGroup"; }

  int GetCount() const { return static_cast<int>(FMembers.size()); }
  TzqQueryBase* GetItem(int index) const { return FMembers.at(index); }
  int IndexOfMember(const TzqQueryBase* member) const;
  TSQLSubQueryExpressions* GroupNode() const;

  // Appends a member loaded from the node (the member takes it).
  TzqUnionSubQuery* AddUnionSubQuery(std::unique_ptr<TSQLSubQuerySelectExpression> node);
  TzqUnionGroup* AddUnionGroup(std::unique_ptr<TSQLSubQueryExpressions> node);
  // A new empty SELECT block; raises when the dialect allows no further member here.
  TzqUnionSubQuery* NewUnionSubQuery();
  // A new empty bracket group; raises when the dialect has no brackets here.
  TzqUnionGroup* NewUnionGroup();
  // Frees every member, last first.
  void Clear();
  void MoveMember(int from, int to);
  void TakeFromParentBefore(TzqQueryBase* member);
  void TakeFromParentAfter(TzqQueryBase* member);
  void ReleaseFirstMembers(TzqQueryBase* member);
  void ReleaseLastMembers(TzqQueryBase* member);
  // Moves the members to the group's place in its parent and frees the group.
  void RemoveBrackets();
  void LoadFromNode(std::unique_ptr<TSQLSubQueryExpressions> node);

  std::unique_ptr<TastNode> BuildNode() override;
  int GetControlCount() const override { return 3; }
  TzqControl* CreateControl(int index) override;
  bool IsControlVisible(int index) const override;
  TzqControl* GetUnionOperatorControl() const override { return GetControl(2); }
  TzqControl* GetLeftBracket() const { return GetControl(0); }
  TzqControl* GetRightBracket() const { return GetControl(1); }
  void NotifyGroup(int value) override;
  TzqPopupMenu* GetPopupMenu(TzqControl* control) override;
  TzqPopupMenu* GetLeftBracketMenu();
  TzqPopupMenu* GetRightBracketMenu();

 protected:
  friend class TzqQueryBase;
  friend class TzqSubQuery;
  void AddMemberToList(TzqQueryBase* member) { FMembers.push_back(member); }
  void RemoveMemberFromList(TzqQueryBase* member);
  void InsertMemberAt(int index, TzqQueryBase* member);
  // Moves member into group (appended) and then to index.
  static void MoveInto(TzqUnionGroup* group, TzqQueryBase* member, int index);
  void CheckNewMember() const;
  std::vector<TzqQueryBase*> FMembers;  // freed by the group, not by the list
};

// A whole query statement: the root group of its union tree.
class TzqSubQuery : public TzqUnionGroup {
 public:
  TzqSubQuery(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder);
  ~TzqSubQuery() override;
  const char* ClassName() const override { return "TzqSubQuery"; }

  virtual bool IsSubQuery() const { return true; }
  bool IsMainQuery() const { return !IsSubQuery(); }
  TzqSubQuery* ParentSubQuery() const { return FParentSubQuery; }
  int GetSubQueryCount() const { return static_cast<int>(FChildSubQueries.size()); }
  TzqSubQuery* GetSubQuery(int index) const { return FChildSubQueries.at(index); }
  TSQLSubSelectStatement* Statement() const;
  TSQLSubQueryExpressions* GetUnionExpressions() const { return GroupNode(); }

  // Takes the statement apart into the sub-query (it keeps what the model holds nowhere else).
  virtual void LoadStatement(std::unique_ptr<TSQLSubSelectStatement> statement);

  TzqUnionSubQuery* ActiveUnionSubQuery() const { return FActiveUnionSubQuery; }
  void SetActiveUnionSubQuery(TzqUnionSubQuery* member);
  void ShowActiveUnionSubQuery();
  int GetUnionSubQueryCount() const { return static_cast<int>(FUnionSubQueries.size()); }
  TzqUnionSubQuery* GetUnionSubQuery(int index) const { return FUnionSubQueries.at(index); }
  void ReorderUnionSubQueries();
  // Down the first members to the first SELECT block; null when a group on the way is empty.
  TzqUnionSubQuery* GetFirstUnionSubQuery() const;

  std::string GetCaption();
  void SetCaption(const std::string& caption);
  void RefreshCaption();
  TzqControl* GetTabSheet() const { return GetControl(0); }
  void RealignTabSheet();

  std::unique_ptr<TastNode> BuildNode() override;
  bool CanCreateControls() const override;
  int GetControlCount() const override { return 1; }
  TzqControl* CreateControl(int index) override;
  bool IsControlVisible(int) const override { return false; }
  TzqControl* GetUnionOperatorControl() const override { return nullptr; }
  void NotifyParent() override;
  void GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn) override;

  // The placeholder that owns this sub-query; null for the main query.
  class TzqSubSelectStatementProxy* Proxy() const {
    return FProxy;
  }

 protected:
  friend class TzqUnionSubQuery;
  friend class TzqSubSelectStatementProxy;
  void AddUnionSubQueryToList(TzqUnionSubQuery* member) { FUnionSubQueries.push_back(member); }
  void RemoveUnionSubQueryFromList(TzqUnionSubQuery* member);
  TzqSubQuery* FParentSubQuery = nullptr;
  std::vector<TzqSubQuery*> FChildSubQueries;
  TzqUnionSubQuery* FActiveUnionSubQuery = nullptr;
  std::vector<TzqUnionSubQuery*> FUnionSubQueries;
  std::string FCaption;
  TzqSubSelectStatementProxy* FProxy = nullptr;
};

// The main query of a builder.
class TzqQuery : public TzqSubQuery {
 public:
  explicit TzqQuery(TzqQueryBuilder* queryBuilder);
  ~TzqQuery() override;
  const char* ClassName() const override { return "TzqQuery"; }
  bool IsSubQuery() const override { return false; }
  void NotifyParent() override;
};

// One SELECT block of a union.
class TzqUnionSubQuery : public TzqQueryBase {
 public:
  TzqUnionSubQuery(TzqQueryBuilderControlOwner* owner, TzqQueryBuilder* queryBuilder);
  ~TzqUnionSubQuery() override;
  const char* ClassName() const override { return "TzqUnionSubQuery"; }

  // Links are written as joins in FROM when true, as conditions in WHERE when false.
  bool UseJoins() const { return FUseJoins; }
  void SetUseJoins(bool value);
  TzqSelectList* SelectList() const { return FSelectList; }
  TzqDatasourceGroup* RootGroup() const { return FRootGroup; }
  TSQLSubQuerySelectExpression* SelectNode() const;

  void LoadFromNode(std::unique_ptr<TSQLSubQuerySelectExpression> node);

  // Adding data sources; a position of (0, 0) asks for automatic placement.
  TzqDatasource* AddObject(const std::string& text, const std::string& alias = "");
  TzqDatasource* AddObjectAt(const std::string& text, TzqPoint point, const std::string& alias = "");
  TzqDatasource* AddObjectByName(const TSQLQualifiedName& name, const std::string& alias = "");
  TzqDatasource* AddObjectByNameAt(const TSQLQualifiedName& name, TzqPoint point, const std::string& alias = "");
  TzqDatasource* AddProcedure(const std::string& text, const std::string& alias);
  TzqDatasource* AddProcedureAt(const std::string& text, TzqPoint point, const std::string& alias);
  TzqDatasource* AddProcedureObject(TzqMetadataObject& procedure, TzqPoint point, const std::string& alias = "");
  // The data source class follows the source's class.
  TzqDatasource* AddSource(std::unique_ptr<TSQLFromSource> source, TzqPoint point, const TastTokenIdentifier* alias);
  enum class TzqDatasourceKind { Plain, Object, Query };
  TzqDatasource* AddDatasource(std::unique_ptr<TSQLFromSource> source, TzqPoint point, TzqDatasourceKind kind);
  TzqDatasource* AddDerivedTable();
  TzqLink* AddLink(TzqDatasource* datasource1, const TSQLQualifiedName& field1, TzqDatasource* datasource2,
                   const TSQLQualifiedName& field2);
  TzqLink* AddLink(TzqDatasource* datasource1, const std::string& field1, TzqDatasource* datasource2,
                   const std::string& field2);
  TzqLink* FindLink(TzqDatasource* datasource1, const TSQLQualifiedName& name1, TzqDatasource* datasource2,
                    const TSQLQualifiedName& name2) const;
  TzqPoint FindFreePosition(const TzqDatasource& datasource) const;
  std::string MakeUniqueAlias(const std::string& alias) const;
  // Every data source of the member, nested groups included, in FROM order.
  std::vector<TzqDatasource*> GetDatasources() const;

  // Union tree commands of the member.
  TzqUnionSubQuery* NewUnionSubQueryCommand();
  TzqUnionSubQuery* CopyUnionSubQuery();
  TzqUnionGroup* EncloseInBrackets();
  void MoveLeft();
  void MoveRight();
  bool CanMoveLeft() const;
  bool CanMoveRight() const;

  // Layout of the data source windows (element "UnionSubQuery" appended to parent).
  void SaveLayout(_xmlDoc* document, _xmlNode* parent, TSQLBuilder& builder);
  // Reads every entry first and applies them only when all read; raises on a broken entry.
  void LoadLayout(_xmlNode* element, TSQLBuilder& builder);
  // The same as a whole document text.
  std::string GetLayoutXML();
  void SetLayoutXML(const std::string& text);

  TzqPopupMenu* GetWorkAreaPopupMenu(TzqControl* workArea);
  void AddUnionMenuItems(TzqMenuItem* parent);
  TzqPopupMenu* GetPopupMenu(TzqControl* control) override;

  std::unique_ptr<TastNode> BuildNode() override;
  int GetControlCount() const override { return 3; }
  TzqControl* CreateControl(int index) override;
  bool IsControlVisible(int index) const override;
  TzqControl* GetUnionOperatorControl() const override { return GetControl(2); }
  void GetScopeSources(TzqWithItems& objects, TzqFromSources& sources, bool includeOwn) override;

 private:
  void ProviderChanged();
  bool DefaultUseJoins() const;
  bool FUseJoins = true;
  TzqSelectList* FSelectList = nullptr;      // a child
  TzqDatasourceGroup* FRootGroup = nullptr;  // a child
  int FProviderSlot = -1;
};

// What LoadSubQueries hands to each placeholder it makes.
struct TzqSubQueriesLoader {
  TzqQueryBuilderControlOwner* Owner;
  TastNode* RootNode;
  TzqQueryBuilder* QueryBuilder;
};

// Stands in a syntax tree for a sub-query of the model: prints and copies as the
// sub-query's current statement. Owned by the tree that holds it; owns its sub-query.
class TzqSubSelectStatementProxy : public TSQLSubSelectStatementProxy {
  TAST_CLASS_DECL(TzqSubSelectStatementProxy)
 public:
  TzqSubSelectStatementProxy(TastContext* ctx, std::unique_ptr<TSQLSubSelectStatement> statement,
                             const TzqSubQueriesLoader& loader);
  ~TzqSubSelectStatementProxy() override;
  static std::unique_ptr<TSQLSubSelectStatementProxy> Make(TastContext* ctx,
                                                           std::unique_ptr<TSQLSubSelectStatement> statement,
                                                           void* loader);
  std::unique_ptr<TSQLSubSelectStatement> CreateStatement(TastContext* ctx) const override;

  TzqQueryBuilderControlOwner* Owner() const { return FOwner; }
  const TastNode* RootNode() const { return FRootNode; }
  TzqSubQuery* SubQuery() const { return FSubQuery; }
  // The owner went first: the placeholder no longer tells it anything.
  void OwnerGone() { FOwner = nullptr; }
  void SubQueryGone() { FSubQuery = nullptr; }

 private:
  TzqQueryBuilderControlOwner* FOwner;
  const TastNode* FRootNode;
  TzqSubQuery* FSubQuery = nullptr;
};
