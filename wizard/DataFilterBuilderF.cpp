/*
 * Edits one filter through two pages that share a TDataFilterModel: a criteria tree and a plain
 * SQL editor. EditFilter opens the model on a database and table, shows the filter, runs the
 * dialog and closes the model again. Leaving a page converts its content for the other one, and a
 * text the tree cannot show keeps the user on the SQL page. FCurrentPage records the last accepted
 * page, and FChangingPage marks tab changes made by the code itself. Check Filter and OK apply the
 * same completeness and safety checks to the visible page's filter.
 */
#include "DataFilterBuilderF.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ConnectEditors.h"
#include "CoreMeta.h"
#include "DialogService.h"
#include "FilterControl.h"
#include "MsgDialogs.h"
#include "SQLEditFm.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "ZelquistUtils.h"
#include "zqBaseSyntaxProvider.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

TfmDataFilterBuilder::TfmDataFilterBuilder(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmDataFilterBuilder");
  setWindowTitle("Data Filter Builder");
  SetHelpContext(this, 103);
  auto* layout = new QHBoxLayout(paDialog);
  layout->setContentsMargins(8, 8, 8, 4);
  pcPages = new QTabWidget(paDialog);
  pcPages->setObjectName("pcPages");
  tsDesignView = new QWidget;
  tsDesignView->setObjectName("tsDesignView");
  auto* design = new QVBoxLayout(tsDesignView);
  design->setContentsMargins(4, 4, 4, 4);
  FilterControl = new TFilterControl(tsDesignView);
  FilterControl->SetModel(&FModel.Criteria());
  design->addWidget(FilterControl);
  tsSqlView = new QWidget;
  tsSqlView->setObjectName("tsSqlView");
  auto* sql = new QVBoxLayout(tsSqlView);
  sql->setContentsMargins(0, 0, 0, 0);
  SQLEditFrame = new TSQLEditFrame(tsSqlView);
  sql->addWidget(SQLEditFrame);
  pcPages->addTab(tsDesignView, "Design View");
  pcPages->addTab(tsSqlView, "SQL View");
  layout->addWidget(pcPages, 1);
  auto* side = new QVBoxLayout;
  buClear = new QPushButton("Clear Filter", paDialog);
  buClear->setObjectName("buClear");
  buViewData = new QPushButton("View Data", paDialog);
  buViewData->setObjectName("buViewData");
  buViewData->setVisible(false);
  buCheck = new QPushButton("Check Filter", paDialog);
  buCheck->setObjectName("buCheck");
  buHelp = new QPushButton("&Help", paDialog);
  buHelp->setObjectName("buHelp");
  side->addWidget(buClear);
  side->addWidget(buViewData);
  side->addWidget(buCheck);
  side->addStretch(1);
  side->addWidget(buHelp);
  layout->addLayout(side);
  // OK is not the default button, so Enter pressed while editing a condition does not close the
  // dialog through it.
  bOk->setDefault(false);
  bOk->setAutoDefault(false);
  connect(buClear, &QPushButton::clicked, this, &TfmDataFilterBuilder::ClearFilter);
  connect(buCheck, &QPushButton::clicked, this, &TfmDataFilterBuilder::CheckFilter);
  connect(buHelp, &QPushButton::clicked, this, &TfmBase::ShowHelp);
  // The signal arrives after the tab has already switched, so a refused change has to be undone by
  // selecting FCurrentPage again. The flag keeps that correction from being taken for another page
  // change.
  connect(pcPages, &QTabWidget::currentChanged, this, [this](int index) {
    if (FChangingPage || index == FCurrentPage) return;
    if (!ChangePage(index == 1)) {
      FChangingPage = true;
      pcPages->setCurrentIndex(FCurrentPage);
      FChangingPage = false;
    }
  });
  pcPages->setCurrentIndex(0);
  resize(640, 420);
}

TfmDataFilterBuilder::~TfmDataFilterBuilder() {
  FModel.Close();
}

bool TfmDataFilterBuilder::Execute(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter,
                                   QWidget* parent) {
  TfmDataFilterBuilder dialog(parent);
  return dialog.EditFilter(database, table, filter);
}

bool TfmDataFilterBuilder::EditFilter(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter) {
  bool accepted = false;
  try {
    const TServerKind kind = database.ServerKind;
    // The server kind is copied into the factory, so the lambda holds no reference to this
    // function's locals.
    FModel.Open(database, table, [kind] { return ZelqHelper::CreateSyntaxProvider(kind); });
    FilterControl->Refresh();
    try {
      ShowFilter(filter);
    } catch (const std::exception&) {
      // The design view cannot show it: the text is edited as it stands.
      FChangingPage = true;
      // The flag bypasses ChangePage, which would fill the SQL editor from the tree instead of
      // from the caller's text.
      pcPages->setCurrentIndex(1);
      FCurrentPage = 1;
      FChangingPage = false;
      TStringList lines;
      lines.SetText(filter);
      SQLEditFrame->SetLines(lines);
    }
    if (DialogService().Exec(*this) == 1) {
      // The text is taken before the model is closed, because the tree works on the model's
      // criteria. The caller's string is assigned only on this path, so a cancelled dialog leaves
      // it unchanged.
      filter = GetFilterText();
      accepted = true;
    }
  } catch (...) {
    FModel.Close();
    throw;
  }
  FModel.Close();
  return accepted;
}

void TfmDataFilterBuilder::ShowFilter(const std::string& text) {
  try {
    FModel.ShowFilter(text);
  } catch (...) {
    // The tree is refreshed on failure too, so that it displays whatever criteria the model holds
    // after the attempt.
    FilterControl->Refresh();
    throw;
  }
  FilterControl->Refresh();
}

bool TfmDataFilterBuilder::SqlViewActive() const {
  return pcPages->currentIndex() == 1;
}

std::string TfmDataFilterBuilder::GetFilterText() const {
  if (SqlViewActive()) return TDataFilterModel::TrimTrailingControls(SQLEditFrame->GetLines().Text());
  return FilterControl->FilterText();
}

// The source page is chosen from the argument, not through GetFilterText: when a tab click leads
// here, the tab widget already reports the new page as current.
bool TfmDataFilterBuilder::ChangePage(bool toSqlView) {
  if (toSqlView) {
    TStringList lines;
    lines.SetText(FilterControl->FilterText());
    SQLEditFrame->SetLines(lines);
  } else {
    try {
      ShowFilter(TDataFilterModel::TrimTrailingControls(SQLEditFrame->GetLines().Text()));
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
      return false;
    }
  }
  FChangingPage = true;
  pcPages->setCurrentIndex(toSqlView ? 1 : 0);
  // For a tab click the index is already right and the call above does nothing; for a direct call
  // it makes the switch. Either way FCurrentPage moves only after the conversion has succeeded.
  FChangingPage = false;
  FCurrentPage = toSqlView ? 1 : 0;
  return true;
}

void TfmDataFilterBuilder::ClearFilter() {
  // Both pages are emptied, so a later page change cannot bring the old condition back.
  FilterControl->ClearCriteria();
  SQLEditFrame->SetLines(TStringList());
}

bool TfmDataFilterBuilder::FilterIsSafe(const std::string& filter) const {
  if (const auto refusal = FModel.UnsafeFilterMessage(filter)) {
    ShowErrorMessage(Q(*refusal));
    return false;
  }
  return true;
}

bool TfmDataFilterBuilder::CriteriaComplete() const {
  // Missing values are a matter of the tree's conditions; SQL text has no such items to inspect.
  if (SqlViewActive()) return true;
  if (const auto missing = FModel.MissingValueMessage()) {
    ShowErrorMessage(Q(*missing));
    return false;
  }
  return true;
}

void TfmDataFilterBuilder::CheckFilter() {
  if (!FModel.Database() || !FModel.Table()) return;
  if (!CriteriaComplete()) return;
  const std::string filter = GetFilterText();
  if (!FilterIsSafe(filter)) return;
  // An empty optional means that no count came back, which is reported as an error; a count of 0
  // is a valid result and is reported as such.
  std::optional<int64_t> count;
  {
    THourglass wait;
    try {
      count = FModel.CountRows(filter);
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
      return;
    }
  }
  if (count)
    ShowInfoMessage(Q(TDataFilterModel::CountResultText(*count)));
  else
    ShowErrorMessage(Q(TDataFilterModel::NoCountText()));
}

bool TfmDataFilterBuilder::CloseQueryOk() {
  // The short circuit shows at most one message per attempt. OK does not run the filter, so a
  // condition the server would reject can still be accepted here.
  return CriteriaComplete() && FilterIsSafe(GetFilterText());
}
