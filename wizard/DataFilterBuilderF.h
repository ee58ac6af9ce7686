#pragma once
// TfmDataFilterBuilder: the modal dialog that edits the row filter of a source table: as a
// tree of conditions over the table's fields ("Design View", read with the query builder's
// parser of the source's dialect) or as SQL text ("SQL View"), and checks it by counting
// the rows it selects on the source. The filter must stay one condition: a text that would
// end the statement, open a comment or leave a quote or bracket open is refused before
// anything runs. Its rules are a TDataFilterModel; the dialog binds its pages to it. The
// database and the table stay the caller's. UI thread only.
#include <memory>
#include <string>

#include "BaseF.h"
#include "DataFilterModel.h"

class QPushButton;
class QTabWidget;
class ICoreFieldsOwner;
class TCoreDatabase;
class TFilterControl;
class TSQLEditFrame;

class TfmDataFilterBuilder : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmDataFilterBuilder(QWidget* parent = nullptr);
  ~TfmDataFilterBuilder() override;

  QTabWidget* pcPages;
  QWidget *tsDesignView, *tsSqlView;
  TFilterControl* FilterControl;
  TSQLEditFrame* SQLEditFrame;
  QPushButton *buClear, *buViewData, *buCheck, *buHelp;

  // Creates the dialog, edits the filter of the table and frees it; true when OK stored the
  // new condition in filter.
  static bool Execute(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter, QWidget* parent = nullptr);
  bool EditFilter(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter);

  // Shows the condition in the design view; raises when it cannot be shown there.
  void ShowFilter(const std::string& text);
  // The SQL view's text (without trailing blanks and line breaks) on that page, else the
  // design view's condition.
  std::string GetFilterText() const;
  bool SqlViewActive() const;
  // Page changes as the tabs make them: false when the design view cannot show the text.
  bool ChangePage(bool toSqlView);
  void ClearFilter();
  // Counts the rows the filter selects and says how many, or why it could not.
  void CheckFilter();
  TDataFilterModel& Model() { return FModel; }

 protected:
  bool CloseQueryOk() override;

 private:
  // The engine's own check of a filter; shows the refusal and answers false.
  bool FilterIsSafe(const std::string& filter) const;
  // On the design view: every condition on a field has a value; shows the first that has
  // none and answers false.
  bool CriteriaComplete() const;

  TDataFilterModel FModel;
  int FCurrentPage = 0;
  bool FChangingPage = false;
};
