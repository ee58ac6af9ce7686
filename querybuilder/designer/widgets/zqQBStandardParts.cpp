/*
 * Sets the designer's factories for the columns grid and the fields list; both pass on the model
 * object and the parent and ignore the builder widget.
 */
#include "zqQBStandardParts.h"

#include "zqQBDesignerParts.h"
#include "zqQBFieldsList.h"
#include "zqQBSelectListControl.h"

void UseStandardDesignerParts() {
  TzqDesignerParts& parts = DesignerParts();
  parts.CreateColumnsGrid = [](TzqSelectList& list, TzqQueryBuilderWidget&, QWidget* parent) -> TzqControl* {
    return CreateSelectListControl(list, parent);
  };
  parts.CreateFieldsList = [](TzqDatasource& datasource, TzqQueryBuilderWidget&, QWidget* parent) -> TzqCheckListBox* {
    return CreateDatasourceFieldsList(datasource, parent);
  };
}
