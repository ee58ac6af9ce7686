#pragma once
// The parts that plug into the query builder widget: the columns grid below each union
// member's work area, the field list inside each data source window, the add-object dialog
// and the procedure parameters dialog. Each is a factory the widget calls; the program (or
// the unit that builds the part) sets it once at start-up. When a factory is not set the
// widget makes no columns grid, a plain check list of the fields, no add-object dialog and
// adds no procedure. UI thread only.
#include <functional>
#include <string>

class QWidget;
class TzqControl;
class TzqCheckListBox;
class TzqSelectList;
class TzqDatasource;
class TzqQueryBuilderWidget;

struct TzqDesignerParts {
  // The columns grid of the select list, a child of parent (the member's columns pane,
  // which lays it out to fill the pane). It must be a QWidget and a TzqControl implementing
  // IzqSelectListControl; the widget frees it when the model drops it.
  std::function<TzqControl*(TzqSelectList& list, TzqQueryBuilderWidget& builder, QWidget* parent)> CreateColumnsGrid;
  // The field list of a data source window (the window fills it with SetFields and sets its
  // checks; the list turns the user's checks and drops into model commands).
  std::function<TzqCheckListBox*(TzqDatasource& datasource, TzqQueryBuilderWidget& builder, QWidget* parent)>
      CreateFieldsList;
  // Shows the add-object dialog of the builder (modal when its options say so).
  std::function<void(TzqQueryBuilderWidget& builder)> ShowAddObjectForm;
  // The procedure parameters dialog: true on OK with the call text ("name(" values ")").
  std::function<bool(TzqQueryBuilderWidget& builder, const std::string& procedureName, std::string& callText)>
      ProcedureParams;
};

// The process-wide parts.
TzqDesignerParts& DesignerParts();
