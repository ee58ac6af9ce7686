#pragma once
// TzqQueryBuilder: the widget-free root of the visual query builder. It owns the SQL
// context (syntax provider, metadata provider, metadata container and SQL builders), the
// query model (one TzqQuery with its sub-queries, unions, data sources, links and select
// lists), the statement tree generated from the model with its statistics and parameters,
// the option objects and the shared popup menu. Text comes in through SetSQL: it is parsed
// with the dialect's parser and the model is rebuilt from the tree; a text that does not
// parse leaves the model as it was and raises (or reports through OnSQLError) the parse
// error. Structure comes out through GetQueryStatement. The visual control holds one of
// these and gives it a view (IzqQueryBuilderView) once its windows exist; without a view no
// control is made and everything else works the same. UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zqQBModelControls.h"
#include "zqQBPopupMenu.h"
#include "zqQBQuery.h"
#include "zqSQLBuilder.h"

class TzqSQLContext;
class TzqMetadataContainer;
class TzqMetadataFilter;
class TzqBaseSyntaxProvider;
class TzqBaseMetadataProvider;
class TzqParametersList;
class TzqQueryStatistics;
class TzqTreeOptions;
class TzqMetadataTreeOptions;
class TzqAddObjectFormOptions;
class TzqSelectListOptions;
class TzqFieldsListOptions;
class TzqLinkOptions;
class TzqQueryBuilderControlOwner;
class TzqMetadataFieldsList;
class TzqMetadataObject;
class TzqMetadataField;
class TzqMetadataRelation;
class TzqSelectList;
class TzqSelectItem;
class TzqLink;
class TzqExpressionBuilderParams;

class TzqQueryBuilder {
 public:
  TzqQueryBuilder();
  ~TzqQueryBuilder();
  TzqQueryBuilder(const TzqQueryBuilder&) = delete;
  TzqQueryBuilder& operator=(const TzqQueryBuilder&) = delete;

  TzqSQLContext* SQLContext() const { return FSQLContext.get(); }
  TzqMetadataContainer* MetadataContainer() const { return FMetadataContainer.get(); }
  TzqMetadataFilter* MetadataFilter() const { return FMetadataFilter.get(); }
  TzqQuery* Query() const { return FQuery; }
  TzqQueryStatistics& QueryStatistics() const { return *FQueryStatistics; }
  TzqParametersList& Parameters() const { return *FParameters; }
  bool IsDestroying() const { return FDestroying; }

  TzqBaseSyntaxProvider* SyntaxProvider() const;
  // The builder does not own the provider; setting another one rebuilds nothing but fires
  // the context's change (and so QueryChanged).
  void SetSyntaxProvider(TzqBaseSyntaxProvider* provider);
  TzqBaseMetadataProvider* MetadataProvider() const;
  void SetMetadataProvider(TzqBaseMetadataProvider* provider);
  bool WorkOffline() const;
  void SetWorkOffline(bool value);

  // --- The SQL road ---
  // Loads a query text; raises the parse error unless OnSQLError takes it.
  void SetSQL(const std::string& text);
  // The generated statement, cached until the next change; owned by the builder.
  TSQLSelectStatement* GetQueryStatement();
  // GetQueryStatement printed with the builder (the context's default builder when null).
  std::string GetSQLText(TSQLBuilder* builder = nullptr);
  // Whether SetSQL keeps the text asleep instead of loading it: a text without tokens (only
  // comments), or one whose first token other than "(" begins another kind of statement
  // (INSERT, CREATE, EXEC, ...). A text that begins with SELECT is a query; so is any other
  // text, which is parsed and refused when it does not parse ("SELEC a FROM t" is not kept
  // asleep). A WITH text that does not parse sleeps when it changes data (INSERT, UPDATE,
  // DELETE or MERGE among its tokens). Raises without syntax provider.
  bool IsOtherStatement(const std::string& text) const;
  // The text parsed and bound; null when OnSQLError took the error.
  std::unique_ptr<TSQLSelectStatement> ParseSQL(const std::string& text);
  bool Sleeping() const { return FSleeping; }
  const std::string& SleepingSQL() const { return FSleepingSQL; }
  void ResetQuery();
  void ClearQuery();
  // Runs the work that must not run inside a model command: the reset that undoes a change
  // refused by OnWakeQuery. The view posts it; SetSQL runs it first.
  void ProcessPendingWork();
  bool WorkPending() const { return FPendingReset; }

  // --- Update bracketing and change notification ---
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateCount > 0; }
  // Called by the main query after every change and by the context's change event.
  void QueryChanged();
  void SQLChanged() { QueryChanged(); }
  void InvalidateQueryStatement();

  // --- Active sub-query ---
  TzqSubQuery* ActiveSubQuery() const { return FActiveSubQuery; }
  void SetActiveSubQuery(TzqSubQuery* subQuery);
  int GetSubQueryCount() const { return static_cast<int>(FSubQueries.size()); }
  TzqSubQuery* GetSubQuery(int index) const { return FSubQueries.at(index); }
  void RegisterSubQuery(TzqSubQuery* subQuery);
  void UnregisterSubQuery(TzqSubQuery* subQuery);

  // --- The visual side ---
  IzqQueryBuilderView* View() const { return FView; }
  // Set by the visual control once its windows exist (CreateControls then follows); null
  // when they go (after DestroyControls).
  void SetView(IzqQueryBuilderView* view) { FView = view; }
  bool WindowsCreated() const { return FView && FView->HasWindows(); }
  void CreateControls();
  void DestroyControls();
  void SelectInStructureTree(TzqQueryBuilderControlOwner& object);
  void ShowAddObjectForm();
  // The visual options changed: every control of the model updates itself.
  void ApplyOptions();

  // --- Shared popup menu ---
  TzqPopupMenu& SharedPopupMenu() { return FPopupMenu; }
  void ClearPopupMenu() { FPopupMenu.Clear(); }
  TzqMenuItem& AddMenuItem(TzqMenuItem* parent, const std::string& caption, void* tag, bool enabled, bool checked,
                           bool isDefault, std::function<void(TzqMenuItem&)> onClick);
  // Fires OnValidatePopupMenu and returns the shared menu.
  TzqPopupMenu* ValidatePopupMenu(TzqQueryBuilderControlOwner* owner, TzqControl* control);

  // --- Options ---
  TzqTreeOptions& TreeOptions() const { return *FTreeOptions; }
  TzqMetadataTreeOptions& TreeOptionsMetadata() const { return *FTreeOptionsMetadata; }
  TzqAddObjectFormOptions& AddObjectFormOptions() const { return *FAddObjectFormOptions; }
  TzqSelectListOptions& SelectListOptions() const { return *FSelectListOptions; }
  TzqFieldsListOptions& FieldsListOptions() const { return *FFieldsListOptions; }
  TzqLinkOptions& LinkOptions() const { return *FLinkOptions; }
  bool UseAltNames() const;
  void SetUseAltNames(bool value);

  int DefaultTableWidth = 160;
  bool SnapToGrid = true;
  int GridSize = 2;
  bool LoadJoinsFromWhereClause = true;
  bool AllowSleepMode = true;
  bool TableChecksCountInCaption = false;
  bool ParsingErrorOnUnknownObjects = false;
  bool CanReorderDatasources() const { return FCanReorderDatasources; }
  // The query is read again under the new rule (its windows keep their places).
  void SetCanReorderDatasources(bool value);

  // --- SQL format settings: those of the context's default builder. A change that alters
  // how the model reads names (quoting, prefixes) reads the query again under the new
  // setting, keeping its windows' places; none of them drops the query. ---
  bool QuoteAllIdentifiers() const;
  void SetQuoteAllIdentifiers(bool value);
  TzqObjectPrefixSkipping ObjectPrefixSkipping() const;
  void SetObjectPrefixSkipping(TzqObjectPrefixSkipping value);
  TzqSkipKeywordMode OuterKeywordInLinks() const;
  void SetOuterKeywordInLinks(TzqSkipKeywordMode value);
  TzqSkipKeywordMode InnerKeywordInLinks() const;
  void SetInnerKeywordInLinks(TzqSkipKeywordMode value);
  TzqSkipKeywordMode AsKeywordInExpressionAlias() const;
  void SetAsKeywordInExpressionAlias(TzqSkipKeywordMode value);
  TzqSkipKeywordMode AsKeywordInObjectAlias() const;
  void SetAsKeywordInObjectAlias(TzqSkipKeywordMode value);

  // --- Events (fired only when assigned) ---
  std::function<void(TzqQueryBuilderControlOwner*, TzqControl*)> OnAfterCreateControl;
  std::function<void(TzqQueryBuilderControlOwner*, TzqControl*)> OnBeforeDestroyControl;
  std::function<void(TzqQueryBuilderControlOwner*, bool& allow)> OnBeforePropertiesDialog;
  std::function<void(TzqQueryBuilderControlOwner*)> OnAfterPropertiesDialog;
  std::function<void(TzqQueryBuilderControlOwner*, TzqPopupMenu&, TzqControl*)> OnValidatePopupMenu;
  std::function<void(TzqUnionSubQuery*, TzqPoint& point, bool& allow, TSQLFromSource* source)> OnBeforeAddDatasource;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*)> OnAfterAddDatasource;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, bool& allow)> OnBeforeDeleteDatasource;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, std::string& caption)> OnCustomizeDatasourceCaption;
  std::function<void(TzqDatasource*, TzqMetadataFieldsList&)> OnCustomizeDatasourceFieldsList;
  std::function<void(TzqSubQuery*, std::string& text)> OnGetTabHeaderText;
  std::function<void()> OnSQLUpdated;
  // The object filter of the catalogue: asked for every table, view, procedure or synonym
  // with its name as the default builder prints it; visible starts true.
  std::function<void(const std::string&objectName, bool&visible)> OnFilterTable, OnFilterView, OnFilterProcedure,
      OnFilterSynonym;
  // Takes a parse error instead of SetSQL raising it: the text, the message, the offending
  // token and its position.
  std::function<void(const std::string& text, const std::string& message, const std::string& tokenText, int position)>
      OnSQLError;
  std::function<void()> OnSleep;
  std::function<void()> OnWake;
  std::function<void(bool& allow)> OnWakeQuery;
  std::function<void()> OnActiveSubQueryChanged;
  // The procedure parameters dialog: shown with the procedure's name, true on OK with the
  // call text ("name(" values ")"). Without it no procedure is added.
  std::function<bool(const std::string& procedureName, std::string& callText)> ProcedureParamsDialog;

  // The columns grid and the field lists of the data source windows. Allow flags start
  // true; a field of null stands for the data source's "*" item. The grid is the control
  // that fires the event; column and row count the grid's fixed column(s) and header row.
  std::function<void(TzqUnionSubQuery*, TzqSelectList*, TzqSelectItem*, TzqControl* grid, int col, int row,
                     const std::string& oldValue, std::string& newValue, bool& allow)>
      OnGridCellChanging;
  std::function<void(TzqUnionSubQuery*, TzqSelectList*, TzqSelectItem*, TzqControl* grid, int col, int row,
                     const std::string& oldValue, const std::string& newValue)>
      OnGridCellChanged;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, bool& allow)> OnDatasourceFieldAdding;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, TzqSelectItem*)> OnDatasourceFieldAdded;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, bool& allow)> OnDatasourceFieldRemoving;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*)> OnDatasourceFieldRemoved;
  std::function<void(TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, bool& allowDrag)>
      OnBeforeDatasourceFieldDrag;
  // From: the dragged field and its data source; to: the field under the mouse.
  std::function<void(TzqUnionSubQuery*, TzqDatasource* from, TzqMetadataField* fromField, TzqDatasource* to,
                     TzqMetadataField* toField, TzqMetadataRelation* relation, bool& allow)>
      OnLinkDragOver;
  std::function<void(TzqUnionSubQuery*, TzqDatasource* from, TzqMetadataField* fromField, TzqDatasource* to,
                     TzqMetadataField* toField, TzqMetadataRelation* relation, bool& allow)>
      OnLinkCreating;
  std::function<void(TzqLink*)> OnLinkCreated;
  // Asked before the Delete key of a link line removes its link; allow false keeps it.
  std::function<void(TzqUnionSubQuery*, TzqLink*, bool& allow)> OnLinkDeleting;
  // The application's own expression editor, offered by the grid's expression and criteria
  // cells when UseCustomExpressionBuilder is set.
  bool UseCustomExpressionBuilder = false;
  std::function<void(const std::shared_ptr<TzqExpressionBuilderParams>&)> OnCustomExpressionBuilder;

 private:
  void SetSleeping(bool value);
  void StoreSleepingSQL(const std::string& text);
  void BuildQueryStatement();
  void NotifyActiveSubQueryChanged();
  void SQLContextChanged();
  void FilterMetadataObject(TzqMetadataObject* object, bool& visible);
  // Reads the model's own statement again after change() altered a setting, with every
  // data source window at its old place.
  void ReloadQuery(const std::function<void()>& change);
  // The builders a setting of the default builder goes to.
  void ForBuilders(std::initializer_list<TSQLBuilder*> builders, const std::function<void(TSQLBuilder&)>& set);
  void SetKeywordMode(void (TSQLBuilder::*setter)(TzqSkipKeywordMode), TzqSkipKeywordMode value);

  std::unique_ptr<TzqSQLContext> FSQLContext;
  std::unique_ptr<TzqMetadataContainer> FMetadataContainer;
  std::unique_ptr<TzqMetadataFilter> FMetadataFilter;
  std::unique_ptr<TzqTreeOptions> FTreeOptions;
  std::unique_ptr<TzqMetadataTreeOptions> FTreeOptionsMetadata;
  std::unique_ptr<TzqAddObjectFormOptions> FAddObjectFormOptions;
  std::unique_ptr<TzqSelectListOptions> FSelectListOptions;
  std::unique_ptr<TzqFieldsListOptions> FFieldsListOptions;
  std::unique_ptr<TzqLinkOptions> FLinkOptions;
  std::unique_ptr<TzqParametersList> FParameters;
  std::unique_ptr<TzqQueryStatistics> FQueryStatistics;
  TzqPopupMenu FPopupMenu;
  std::vector<TzqSubQuery*> FSubQueries;  // not owned
  TzqQuery* FQuery = nullptr;             // owned
  std::unique_ptr<TSQLSelectStatement> FQueryStatement;
  TzqSubQuery* FActiveSubQuery = nullptr;
  IzqQueryBuilderView* FView = nullptr;
  int FUpdateCount = 0;
  bool FPendingActiveNotice = false;
  bool FSleeping = false;
  bool FSleepUpdate = false;
  bool FPendingReset = false;
  std::string FSleepingSQL;
  bool FCanReorderDatasources = true;
  bool FDestroying = false;
  int FContextSlot = -1;
  int FContainerSlot = -1;
};
