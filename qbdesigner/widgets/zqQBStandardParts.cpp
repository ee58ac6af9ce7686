/*
 * Fills the shared record of designer callbacks with small lambdas that forward to the grid, field
 * list and dialog functions, then registers a factory for properties dialogs.
 */
#include "zqQBStandardParts.h"

#include "zqAddObject.h"
#include "zqDatasourceProps.h"
#include "zqLinkProps.h"
#include "zqProcParams.h"
#include "zqQBDatasource.h"
#include "zqQBDesignerParts.h"
#include "zqQBFieldsList.h"
#include "zqQBLink.h"
#include "zqQBSelectListControl.h"

void UseStandardDesignerParts() {
  // Must stay a reference: the assignments below have to change the shared record, not a copy.
  TzqDesignerParts& parts = DesignerParts();
  parts.CreateColumnsGrid = [](TzqSelectList& list, TzqQueryBuilderWidget&, QWidget* parent) -> TzqControl* {
    return CreateSelectListControl(list, parent);
  };
  parts.CreateFieldsList = [](TzqDatasource& datasource, TzqQueryBuilderWidget&, QWidget* parent) -> TzqCheckListBox* {
    return CreateDatasourceFieldsList(datasource, parent);
  };
  parts.ShowAddObjectForm = [](TzqQueryBuilderWidget& builder) { ShowAddObjectForm(builder); };
  parts.ProcedureParams = [](TzqQueryBuilderWidget& builder, const std::string& name, std::string& call) {
    return ExecuteProcedureParams(&builder, name, call);
  };
  // The syntax provider is ignored, so the object's run-time type alone picks the dialog.
  RegisterCommonPropertiesForm(
      [](TzqBaseSyntaxProvider&, TzqQueryBuilderControlOwner& object) -> std::unique_ptr<TzqQBPropertiesForm> {
        if (dynamic_cast<TzqLink*>(&object)) return std::make_unique<TzqLinkPropsDialog>();
        if (dynamic_cast<TzqDatasource*>(&object)) return std::make_unique<TzqDatasourcePropsDialog>();
        // An object that is neither a link nor a data source gets null, not a default form.
        return nullptr;
      });
}
