#pragma once
// What the query model asks of the visual control without knowing it: the controls a model
// object creates (tab sheets, union buttons, brackets, operators, data source windows, link
// lines, the columns grid) are reached through the small interfaces below, made by the
// view that the query builder is given, and handed back to it to be freed. Without a view
// the model creates no control. The model finds an interface on a control by dynamic_cast;
// it never frees a control itself. UI thread only.
#include <functional>
#include <string>
#include <vector>

class TzqQueryBuilderControlOwner;
class TzqMetadataField;

// Base of every control a model object holds (not owned by the model).
class TzqControl {
 public:
  virtual ~TzqControl() = default;
  virtual void SetControlVisible(bool /*visible*/) {}
};

// Every control: brought up to date from the model object that made it.
class IzqControl {
 public:
  virtual ~IzqControl() = default;
  virtual void UpdateFromOwner(TzqQueryBuilderControlOwner& owner) = 0;
};

// A control that keeps state of its owner while it exists (a data source window takes the
// stored position when placed and writes its own back when released).
class IzqControlAttach {
 public:
  virtual ~IzqControlAttach() = default;
  virtual void Placed(TzqQueryBuilderControlOwner& owner) = 0;
  virtual void Released(TzqQueryBuilderControlOwner& owner) = 0;
};

// The tab of one sub-query.
class IzqSubQueryControl {
 public:
  virtual ~IzqSubQueryControl() = default;
  virtual void Activate() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The union navigation bar lays its buttons out again.
  virtual void RealignUnionNavBar() = 0;
};

// The page of one union member (index 0 of a union sub-query).
class IzqUnionSubQueryControl {
 public:
  virtual ~IzqUnionSubQueryControl() = default;
  virtual void ShowSheet(bool visible) = 0;
  // Client width of the member's work area, of the page itself; 0 when unknown.
  virtual int GetWorkAreaClientWidth() const = 0;
  virtual int GetClientWidth() const = 0;
};

// The union button of a member (index 1 of a union sub-query).
class IzqUnionButtonControl {
 public:
  virtual ~IzqUnionButtonControl() = default;
  virtual void SetDown(bool down) = 0;
};

// The window of a data source.
class IzqDatasourceControl {
 public:
  virtual ~IzqDatasourceControl() = default;
  virtual void ReloadFieldList() = 0;
  // An empty name stands for the "*" row.
  virtual void SetCheckedFields(const std::vector<TzqMetadataField*>& fields) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void FitHeight() = 0;
  virtual void GetBounds(int& left, int& top, int& width, int& height) const = 0;
};

// The line of a link.
class IzqLinkControl {
 public:
  virtual ~IzqLinkControl() = default;
  // Recomputes the line's shape and repaints it.
  virtual void UpdateShape() = 0;
};

// The columns grid of a select list.
class IzqSelectListControl {
 public:
  virtual ~IzqSelectListControl() = default;
  virtual void Refresh() = 0;
  virtual int GetCurrentRow() const = 0;
  virtual void SetCurrentRow(int row) = 0;
};

enum class TzqControlKind {
  QueryTabSheet,       // sub-query, index 0
  UnionSubQuerySheet,  // union sub-query, index 0
  UnionButton,         // union sub-query, index 1
  UnionOperator,       // union sub-query and union group, index 2
  LeftBracket,         // union group, index 0
  RightBracket,        // union group, index 1
  DatasourceWindow,    // data source, index 0
  LinkLine,            // link, index 0
  SelectListGrid       // select list, index 0
};

// The visual side of a query builder: makes and frees the controls of model objects and
// answers what the model needs of the windows.
class IzqQueryBuilderView {
 public:
  virtual ~IzqQueryBuilderView() = default;
  // The builder's windows exist: model objects may create their controls.
  virtual bool HasWindows() const = 0;
  // A new control of the kind for the owner; null when the view makes none of that kind.
  virtual TzqControl* CreateControl(TzqQueryBuilderControlOwner& owner, TzqControlKind kind) = 0;
  // The control goes back to the view, which frees it later (never inside this call).
  virtual void ReleaseControl(TzqControl* control) = 0;
  virtual void SelectInStructureTree(TzqQueryBuilderControlOwner& /*object*/) {}
  virtual void RebuildStructureTree() {}
  virtual void ShowAddObjectForm() {}
  // Client width of the builder; 0 when unknown.
  virtual int GetClientWidth() const { return 0; }
  // Makes the sub-query's tab the shown one.
  virtual void ActivateSubQuery(TzqQueryBuilderControlOwner& /*subQuery*/) {}
  // Runs the work later, from the event loop, after the current command has returned.
  virtual void PostWork(std::function<void()> /*work*/) {}
};
