#include "DataFilterBuilderF.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <functional>

#include "ConnectEditors.h"
#include "CoreInsertExtractor.h"
#include "CoreMeta.h"
#include "DataSet.h"
#include "DialogService.h"
#include "FilterControl.h"
#include "MsgDialogs.h"
#include "SQLEditFm.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "ZelquistUtils.h"
#include "zqASTSelect.h"
#include "zqBaseSyntaxProvider.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The first SELECT block of the statement, depth first through its union members.
TSQLSubQuerySelectExpression* FirstSelectBlock(TSQLSubQueryExpression* expression) {
  if (!expression) return nullptr;
  if (auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(expression)) return block;
  if (auto* group = dynamic_cast<TSQLSubQueryExpressions*>(expression))
    for (int i = 0; i < group->GetMemberCount(); ++i)
      if (TSQLSubQuerySelectExpression* block = FirstSelectBlock(group->GetMember(i))) return block;
  return nullptr;
}

// The statement that makes the transaction just begun read-only, where the server has one:
// then a function the condition calls cannot write even where a rollback would not undo it
// (a sequence, a table without transactions). Empty for the other servers.
std::string ReadOnlyTransactionSQL(TServerKind kind) {
  return kind == ServerKind::MySQL || kind == ServerKind::PostgreSQL ? "SET TRANSACTION READ ONLY" : "";
}

std::string TrimTrailingControls(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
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
  bOk->setDefault(false);
  bOk->setAutoDefault(false);
  connect(buClear, &QPushButton::clicked, this, &TfmDataFilterBuilder::ClearFilter);
  connect(buCheck, &QPushButton::clicked, this, &TfmDataFilterBuilder::CheckFilter);
  connect(buHelp, &QPushButton::clicked, this, &TfmBase::ShowHelp);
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
  FreeQueryBuilder();
}

bool TfmDataFilterBuilder::Execute(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter,
                                   QWidget* parent) {
  TfmDataFilterBuilder dialog(parent);
  return dialog.EditFilter(database, table, filter);
}

void TfmDataFilterBuilder::LoadFilterItems() {
  TFilterFields fields;
  fields.OpenQuote = FDatabase->GetOpenQuoteChar() ? FDatabase->GetOpenQuoteChar() : '"';
  fields.CloseQuote = FDatabase->GetCloseQuoteChar() ? FDatabase->GetCloseQuoteChar() : fields.OpenQuote;
  if (FTable) {
    TCoreFields& list = FTable->GetFields();
    if (list.Count() == 0 && !list.NamesRefreshed && !list.Refreshed) list.RefreshNames();
    for (int i = 0; i < list.Count(); ++i) fields.Names.push_back(list[i]->Name);
  }
  FilterControl->SetFields(fields);
}

void TfmDataFilterBuilder::CreateQueryBuilder() {
  FSyntaxProvider = ZelqHelper::CreateSyntaxProvider(FDatabase->ServerKind);
  FQueryBuilder = std::make_unique<TzqQueryBuilder>();
  FQueryBuilder->SetWorkOffline(true);
  FQueryBuilder->SetSyntaxProvider(FSyntaxProvider.get());
}

void TfmDataFilterBuilder::MarkFieldsToQuote() {
  TFilterFields fields = FilterControl->Fields();
  const TServerKind kind = FDatabase->ServerKind;
  // Servers that fold a plain name to one letter case: a name in the other case is quoted.
  const bool foldsLower = kind == ServerKind::PostgreSQL;
  const bool foldsUpper = kind == ServerKind::Oracle || kind == ServerKind::DB2 || kind == ServerKind::InterBase ||
                          kind == ServerKind::Firebird;
  for (const std::string& name : fields.Names) {
    bool quote = std::any_of(name.begin(), name.end(), [&](char c) {
      return (foldsLower && std::isupper(static_cast<unsigned char>(c))) ||
             (foldsUpper && std::islower(static_cast<unsigned char>(c)));
    });
    // A key word of the dialect (Order, Date) is no name until it is quoted.
    if (!quote) {
      try {
        FQueryBuilder->ParseSQL("select * from where " + name + " = 1");
      } catch (const std::exception&) {
        quote = true;
      }
    }
    if (quote) fields.Quoted.insert(name);
  }
  FilterControl->SetFields(fields);
}

void TfmDataFilterBuilder::FreeQueryBuilder() {
  if (FQueryBuilder) FQueryBuilder->SetSyntaxProvider(nullptr);
  FQueryBuilder.reset();
  FSyntaxProvider.reset();
}

bool TfmDataFilterBuilder::EditFilter(TCoreDatabase& database, ICoreFieldsOwner* table, std::string& filter) {
  FDatabase = &database;
  FTable = table;
  bool accepted = false;
  try {
    LoadFilterItems();
    CreateQueryBuilder();
    MarkFieldsToQuote();
    try {
      ShowFilter(filter);
    } catch (const std::exception&) {
      // The design view cannot show it: the text is edited as it stands.
      FChangingPage = true;
      pcPages->setCurrentIndex(1);
      FCurrentPage = 1;
      FChangingPage = false;
      TStringList lines;
      lines.SetText(filter);
      SQLEditFrame->SetLines(lines);
    }
    if (DialogService().Exec(*this) == 1) {
      filter = GetFilterText();
      accepted = true;
    }
  } catch (...) {
    FreeQueryBuilder();
    throw;
  }
  FreeQueryBuilder();
  return accepted;
}

void TfmDataFilterBuilder::ShowFilter(const std::string& text) {
  FilterControl->ClearCriteria();
  if (Trim(text).empty()) return;
  // A text that is no single condition never reaches the design view, which would show the
  // condition it begins with and drop the rest.
  CheckRowFilter(text, FTable ? FTable->GetQualifiedName(false) : std::string(),
                 FDatabase ? FDatabase->ServerKind : ServerKind::Unknown);
  if (!FQueryBuilder) CreateQueryBuilder();
  // The condition as it was written: the parsed statement, not the query model's reading
  // of it (which may restate a NOT over AND as an OR of NOTs).
  std::unique_ptr<TSQLSelectStatement> statement;
  try {
    statement = FQueryBuilder->ParseSQL("select * from where " + text);
  } catch (const std::exception& e) {
    throw Exception(NamedTextFmt("sFilterParseError",
                                 "Designer can't visualize the filter condition.\r\nParser error: %s",
                                 std::string(e.what())));
  }
  TSQLSubQuerySelectExpression* block = FirstSelectBlock(statement.get());
  if (!block) return;
  TSQLBuilder* printer = &FQueryBuilder->SQLContext()->SQLBuilder();
  TFilterCriteriaNode& root = FilterControl->Criteria();
  try {
    AddConditionToCriteria(block->Where(), root, true, FilterControl->Fields(), *printer);
  } catch (...) {
    FilterControl->ClearCriteria();
    throw;
  }
  FilterControl->Refresh();
}

bool TfmDataFilterBuilder::SqlViewActive() const {
  return pcPages->currentIndex() == 1;
}

std::string TfmDataFilterBuilder::GetFilterText() const {
  if (SqlViewActive()) return TrimTrailingControls(SQLEditFrame->GetLines().Text());
  return FilterControl->FilterText();
}

bool TfmDataFilterBuilder::ChangePage(bool toSqlView) {
  if (toSqlView) {
    TStringList lines;
    lines.SetText(FilterControl->FilterText());
    SQLEditFrame->SetLines(lines);
  } else {
    try {
      ShowFilter(TrimTrailingControls(SQLEditFrame->GetLines().Text()));
    } catch (const std::exception& e) {
      ShowErrorMessage(Q(e.what()));
      return false;
    }
  }
  FChangingPage = true;
  pcPages->setCurrentIndex(toSqlView ? 1 : 0);
  FChangingPage = false;
  FCurrentPage = toSqlView ? 1 : 0;
  return true;
}

void TfmDataFilterBuilder::ClearFilter() {
  FilterControl->ClearCriteria();
  SQLEditFrame->SetLines(TStringList());
}

bool TfmDataFilterBuilder::FilterIsSafe(const std::string& filter) const {
  try {
    CheckRowFilter(filter, FTable ? FTable->GetQualifiedName(false) : std::string(), FDatabase->ServerKind);
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
    return false;
  }
  return true;
}

bool TfmDataFilterBuilder::CriteriaComplete() const {
  if (SqlViewActive()) return true;
  std::function<const TFilterCriteriaNode*(const TFilterCriteriaNode&)> missing =
      [&](const TFilterCriteriaNode& node) -> const TFilterCriteriaNode* {
    if (!node.IsList) return !node.Field.empty() && Trim(node.Value).empty() ? &node : nullptr;
    for (const auto& child : node.Children)
      if (const TFilterCriteriaNode* found = missing(*child)) return found;
    return nullptr;
  };
  const TFilterCriteriaNode* item = missing(FilterControl->Criteria());
  if (!item) return true;
  ShowErrorMessage(
      Q(NamedTextFmt("sFilterValueMissing", "The condition on the field '%s' has no value.", item->Field)));
  return false;
}

void TfmDataFilterBuilder::CheckFilter() {
  if (!FDatabase || !FTable) return;
  if (!CriteriaComplete()) return;
  const std::string filter = GetFilterText();
  if (!FilterIsSafe(filter)) return;
  std::string sql = Format("select count(*) from %s", FTable->GetQualifiedName(true));
  if (!filter.empty()) sql = Format("%s where %s", sql, filter);
  int64_t count = 0;
  bool found = false;
  {
    THourglass wait;
    // The count runs in a transaction that is rolled back (read-only where the server
    // offers it), so that it changes nothing even through the functions a condition may
    // call; a source without transactions (an Access file, read-only here) counts without.
    bool started = false;
    try {
      if (!FDatabase->InTransaction()) {
        FDatabase->StartTransaction();
        started = true;
      }
    } catch (const std::exception&) {
      started = false;
    }
    if (started && !ReadOnlyTransactionSQL(FDatabase->ServerKind).empty()) {
      try {
        FDatabase->OpenQuery(ReadOnlyTransactionSQL(FDatabase->ServerKind), QueryOption::ExecuteOnly);
      } catch (const std::exception&) {
        // A server too old for it: the rollback still undoes what the count may write.
      }
    }
    auto rollback = [&] {
      if (!started) return;
      try {
        FDatabase->Rollback();
      } catch (const std::exception&) {
        // Nothing was written; the count stands either way.
      }
    };
    try {
      TDataSet* query = FDatabase->OpenQuery(sql, QueryOption::ForwardOnly);
      if (query && !query->Eof() && query->FieldCount() > 0) {
        count = query->Fields(0).AsInteger();
        found = true;
      }
      if (query) query->Close();
    } catch (const std::exception& e) {
      rollback();
      ShowErrorMessage(Q(e.what()));
      return;
    }
    rollback();
  }
  if (found)
    ShowInfoMessage(Q(NamedTextFmt("sFilterSuccessfullyApplied",
                                   "The filter has been successfully applied: %d records filtered.", count)));
  else
    ShowErrorMessage(Q(NamedText("sFilterError", "Unable to check the filter!")));
}

bool TfmDataFilterBuilder::CloseQueryOk() {
  return CriteriaComplete() && FilterIsSafe(GetFilterText());
}
