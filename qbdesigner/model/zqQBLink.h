#pragma once
// TzqLink: one join condition between data sources of a union member, drawn as a line
// between two windows. Kind 0 is the ON condition of a JOIN, kind 1 a condition of the
// WHERE clause (the old style, used when the member does not use joins). A link that
// compares one column of one source with one column of another is simple: it has a left
// and a right source, a field and an all-rows flag on each side and a cardinality mark on
// each side. The link is owned by the member's root group and held by the group whose
// members it joins. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "zqQBControlOwner.h"

class TzqDatasourceBase;
class TzqDatasource;
class TzqDatasourceGroup;

class TzqLink : public TzqQueryBuilderControlOwner {
 public:
  enum TKind : uint8_t { lkJoin = 0, lkWhere = 1 };

  TzqLink(TzqDatasourceGroup* group, TzqQueryBuilder* queryBuilder);
  ~TzqLink() override;
  const char* ClassName() const override { return "TzqLink"; }

  TzqDatasourceGroup* Group() const { return FGroup; }
  TzqDatasourceBase* Target() const { return FTarget; }
  TSQLExpressionItem* GetCondition() const { return FCondition.get(); }
  const std::vector<TzqDatasource*>& ReferencedSources() const { return FReferencedSources; }
  const std::vector<TzqDatasourceBase*>& JoinedItems() const { return FJoinedItems; }
  TzqDatasource* LeftSource() const { return FLeftSource; }
  TzqDatasource* RightSource() const { return FRightSource; }
  bool AllFromLeft() const { return FAllFromLeft; }
  bool AllFromRight() const { return FAllFromRight; }
  const TSQLQualifiedName* LeftField() const { return FLeftField.get(); }
  const TSQLQualifiedName* RightField() const { return FRightField.get(); }
  uint8_t LeftCardinality() const { return FLeftCardinality; }
  uint8_t RightCardinality() const { return FRightCardinality; }
  TKind Kind() const { return FKind; }
  bool IsSimple() const { return FSimple; }
  bool AdoptKind() const { return FAdoptKind; }
  void ClearAdoptKind() { FAdoptKind = false; }
  // The display ends of a link that is not simple (the simple sides otherwise).
  TzqDatasource* DisplayLeft() const { return FSimple ? FLeftSource : FDisplayLeft; }
  TzqDatasource* DisplayRight() const { return FSimple ? FRightSource : FDisplayRight; }

  // Takes the condition over and recomputes everything.
  void SetCondition(TzqDatasourceBase* target, std::unique_ptr<TSQLExpressionItem> condition, TKind kind,
                    bool adoptKind);
  // The link properties dialog's edit: same target and kind.
  void ChangeCondition(std::unique_ptr<TSQLExpressionItem> condition);
  void SetAllFromLeft(bool value);
  void SetAllFromRight(bool value);
  void ApplyJoinKind(TastClassRef joinKindClass);
  void SwapSides();
  void ReplaceJoinedItem(TzqDatasourceBase* item, TzqDatasourceBase* group);
  // Moves the link to another group's list (marking both for a rebuild unless told not to).
  void SetGroup(TzqDatasourceGroup* group, bool markRebuild = true);
  // A data source or group of the member is going: every reference to it is dropped.
  void ItemGone(TzqDatasourceBase* item);
  void GroupGone() { FGroup = nullptr; }
  void SetTarget(TzqDatasourceBase* target) { FTarget = target; }
  void UpdateJoinedItems(TzqDatasourceBase* first);
  void RecomputeAllRows();
  bool CanBeOuter() const;

  // Exactly two distinct column references of two sources, one inside item and the other
  // in a member of item's group before it.
  static bool IsJoinCondition(const TzqDatasourceBase* item, TSQLExpressionItem* condition);
  // A binary operation whose two distinct column references are bound to two different
  // data sources of the same member.
  static bool IsColumnPairCondition(const TzqDatasourceGroup* group, TSQLExpressionItem* condition);
  // The column references below the condition, one per distinct SQL text.
  static void GetColumnReferences(TSQLExpressionItem* condition, std::vector<TSQLObjectColumn*>& list);

  bool DependsOnDatasource(TzqDatasource* datasource) override;
  int GetControlCount() const override { return 1; }
  TzqControl* CreateControl(int index) override;
  void UpdateControlShape();

 private:
  void TouchTarget();
  void ComputeCardinalities();
  void ComputeDisplayEnds();
  void SetOuterMarks(TzqDatasource* source, bool mark);
  void SetStar(TzqDatasource* source, bool set);

  TzqDatasourceGroup* FGroup;
  TzqDatasourceBase* FTarget = nullptr;
  std::unique_ptr<TSQLExpressionItem> FCondition;
  std::vector<TzqDatasource*> FReferencedSources;
  std::vector<TzqDatasourceBase*> FJoinedItems;
  TzqDatasource* FLeftSource = nullptr;
  bool FAllFromLeft = false;
  std::unique_ptr<TSQLQualifiedName> FLeftField;
  uint8_t FLeftCardinality = 0;
  TzqDatasource* FRightSource = nullptr;
  bool FAllFromRight = false;
  std::unique_ptr<TSQLQualifiedName> FRightField;
  uint8_t FRightCardinality = 0;
  TKind FKind = lkJoin;
  bool FSimple = false;
  bool FAdoptKind = false;
  TzqDatasource* FDisplayLeft = nullptr;
  TzqDatasource* FDisplayRight = nullptr;
};
