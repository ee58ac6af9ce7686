#pragma once
// FROM sources of the syntax tree: database objects, derived tables, table functions,
// groups of sources joined left to right, join kinds and source aliases, with the join
// layout of the FROM clause format. Same thread rules as every tree.
#include "zqASTNames.h"
#include "zqASTSelect.h"

class TSQLAliasObjectAlias;
class TSQLJoinKind;
class TzqMetadataObject;
class TzqMetadataFieldsList;

// Base of what a FROM clause reads (object, sub-query, function, group of joined sources), with
// its alias and, after the first source of a group, its join kind and condition. Owned by its
// FROM clause or group; one thread at a time as its tree.
class TSQLFromSource : public TastNode {
  TAST_CLASS_DECL(TSQLFromSource)
  TAST_CHILD_FWD(TSQLJoinKind, JoinKind)
  TAST_CHILD(TSQLExpressionItem, JoinCondition)
  TAST_CHILD_FWD(TSQLAliasObjectAlias, Alias)
 public:
  explicit TSQLFromSource(TastContext* ctx);
  // The bound metadata object; not owned. Read it through GetMetadataObject.
  TzqMetadataObject* MetadataObject = nullptr;
  // MetadataObject while the context's metadata container still holds it, else null.
  TzqMetadataObject* GetMetadataObject() const;
  void SetMetadataObject(TzqMetadataObject* object) { MetadataObject = object; }
  ~TSQLFromSource() override;
  // The source's output fields, filled by LoadFields (the list is made on first use: most
  // sources of a parse never load theirs).
  TzqMetadataFieldsList& Fields() const;
  void SetFields(const TzqMetadataFieldsList& fields);
  // Fills Fields: from the common table expression or the metadata object a FROM object is
  // bound to, from the first SELECT block of a derived table, from a function's metadata
  // object; a source without any of these asks the server through the metadata provider
  // for the columns of its empty result (not while the container works offline).
  virtual void LoadFields();

  // Prints the name a column of this source is qualified by; false when there is none.
  virtual bool BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  virtual void BuildLinkSQL(TSQLBuilder& /*b*/, TSQLBuilderSelectFormat& /*f*/) {}
  virtual void BuildSourceSQL(TSQLBuilder& /*b*/, TSQLBuilderSelectFormat& /*f*/) {}
  virtual void BuildAliasSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  // The source alone as text.
  std::string GetSourceSQL(TSQLBuilder& b);
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  std::unique_ptr<TSQLFromSource> Clone(TastContext* ctx = nullptr) const { return CloneAs<TSQLFromSource>(ctx); }

 private:
  mutable std::unique_ptr<TzqMetadataFieldsList> FFields;
};

// A table, view or other catalogue object in FROM, bound to its metadata object when found.
class TSQLFromObject : public TSQLFromSource {
  TAST_CLASS_DECL(TSQLFromObject)
  TAST_CHILD(TSQLDatabaseObject, ObjectName)
 public:
  explicit TSQLFromObject(TastContext* ctx);
  TSQLWithClauseItem* WithItem = nullptr;  // the common table expression named; not owned, not copied

  void DoAssign(const TastNodeBase* source) override;
  bool UnbindsChild(const TastNodeBase* child) const override;
  bool BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildLinkSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // A virtual object prints as its definition when the builder expands virtual objects.
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // An expanded virtual object without alias gets the object's name as its alias.
  void BuildAliasSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void LoadFields() override;
};

// A derived table: (SELECT ...) alias.
class TSQLFromQuery : public TSQLFromSource {
  TAST_CLASS_DECL(TSQLFromQuery)
  TAST_CHILD(TSQLSubSelectStatement, Statement)
  TAST_CHILD(TastNodeWithList, ColumnAliases)
 public:
  explicit TSQLFromQuery(TastContext* ctx);
  bool BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void LoadFields() override;
};

// A table function called in FROM: name(arguments) alias.
class TSQLFromFunction : public TSQLFromSource {
  TAST_CLASS_DECL(TSQLFromFunction)
  TAST_CHILD(TSQLDatabaseObject, FunctionName)
  TAST_CHILD(TastNodeWithList, Arguments)
 public:
  explicit TSQLFromFunction(TastContext* ctx);
  bool UnbindsChild(const TastNodeBase* child) const override;
  bool BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildFunctionNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void BuildArgumentsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  std::string GetFunctionNameSQL(TSQLBuilder& b);
  void LoadFields() override;
};

// A table function the dialect knows as built in.
class TSQLFromBuiltInFunction : public TSQLFromFunction {
  TAST_CLASS_DECL(TSQLFromBuiltInFunction)
 public:
  using TSQLFromFunction::TSQLFromFunction;
};

// Sources joined left to right; the join kind and condition of source i attach it to what
// comes before it.
class TSQLFromGroup : public TSQLFromSource {
  TAST_CLASS_DECL(TSQLFromGroup)
 public:
  using TSQLFromSource::TSQLFromSource;
  ~TSQLFromGroup() override;
  int Add(std::unique_ptr<TSQLFromSource> source);
  int GetCount() const { return static_cast<int>(FSources.size()); }
  TSQLFromSource* GetItem(int index) const;
  std::unique_ptr<TSQLFromSource> ExtractAt(int index);
  std::unique_ptr<TSQLFromSource> ExtractSource(TSQLFromSource* source);
  void Clear();

  void DoAssign(const TastNodeBase* source) override;
  void GetChildren(TastNodeList& list) const override;
  void ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) override;
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // The members in brackets.
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // The members with their joins and conditions, without brackets.
  void BuildMembersSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);

 private:
  [[no_unique_address]] TastBlockVector<std::unique_ptr<TSQLFromSource>> FSources;
};

// The FROM clause: its sources, separated by commas; members print bare, not as one group.
class TSQLFromClause : public TSQLFromGroup {
  TAST_CLASS_DECL(TSQLFromClause)
 public:
  using TSQLFromGroup::TSQLFromGroup;
  // The members, without brackets.
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the join kinds that attach a source to the sources before it.
class TSQLJoinKind : public TastNode {
  TAST_CLASS_DECL(TSQLJoinKind)
 public:
  using TastNode::TastNode;
  virtual bool IsLeftOuter() const { return false; }
  virtual bool IsRightOuter() const { return false; }
};

// CROSS JOIN.
class TSQLJoinKindCross : public TSQLJoinKind {
  TAST_CLASS_DECL(TSQLJoinKindCross)
 public:
  using TSQLJoinKind::TSQLJoinKind;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// [INNER] JOIN ... ON.
class TSQLJoinKindInner : public TSQLJoinKind {
  TAST_CLASS_DECL(TSQLJoinKindInner)
 public:
  using TSQLJoinKind::TSQLJoinKind;
  bool InnerWritten = true;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Base of the outer joins (LEFT, RIGHT, FULL [OUTER] JOIN ... ON).
class TSQLJoinKindOuter : public TSQLJoinKind {
  TAST_CLASS_DECL(TSQLJoinKindOuter)
 public:
  using TSQLJoinKind::TSQLJoinKind;
  bool OuterWritten = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 protected:
  virtual const char* SideKeyword() const { return ""; }
};

// LEFT [OUTER] JOIN.
class TSQLJoinKindLeft : public TSQLJoinKindOuter {
  TAST_CLASS_DECL(TSQLJoinKindLeft)
 public:
  using TSQLJoinKindOuter::TSQLJoinKindOuter;
  bool IsLeftOuter() const override { return true; }

 protected:
  const char* SideKeyword() const override { return "Left"; }
};

// RIGHT [OUTER] JOIN.
class TSQLJoinKindRight : public TSQLJoinKindOuter {
  TAST_CLASS_DECL(TSQLJoinKindRight)
 public:
  using TSQLJoinKindOuter::TSQLJoinKindOuter;
  bool IsRightOuter() const override { return true; }

 protected:
  const char* SideKeyword() const override { return "Right"; }
};

// FULL [OUTER] JOIN.
class TSQLJoinKindFull : public TSQLJoinKindOuter {
  TAST_CLASS_DECL(TSQLJoinKindFull)
 public:
  using TSQLJoinKindOuter::TSQLJoinKindOuter;
  bool IsLeftOuter() const override { return true; }
  bool IsRightOuter() const override { return true; }

 protected:
  const char* SideKeyword() const override { return "Full"; }
};

// The alias of a FROM source; AsWritten keeps whether the text had AS before it.
class TSQLAliasObjectAlias : public TastNode {
  TAST_CLASS_DECL(TSQLAliasObjectAlias)
  TAST_CHILD(TastTokenIdentifier, AliasName)
 public:
  explicit TSQLAliasObjectAlias(TastContext* ctx);
  bool AsWritten = false;
  void DoAssign(const TastNodeBase* source) override;
  // The alias name alone, never with "As".
  void BuildNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};
