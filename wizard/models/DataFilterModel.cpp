#include "DataFilterModel.h"

#include <algorithm>
#include <cctype>

#include "CoreInsertExtractor.h"
#include "CoreMeta.h"
#include "DataSet.h"
#include "Exception.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "zqASTSelect.h"
#include "zqBaseSyntaxProvider.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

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

}  // namespace

TDataFilterModel::TDataFilterModel() = default;

TDataFilterModel::~TDataFilterModel() {
  Close();
}

void TDataFilterModel::Open(TCoreDatabase& database, ICoreFieldsOwner* table, TProviderFactory makeProvider) {
  FDatabase = &database;
  FTable = table;
  FMakeProvider = std::move(makeProvider);
  TFilterFields fields;
  fields.OpenQuote = database.GetOpenQuoteChar() ? database.GetOpenQuoteChar() : '"';
  fields.CloseQuote = database.GetCloseQuoteChar() ? database.GetCloseQuoteChar() : fields.OpenQuote;
  if (table) {
    TCoreFields& list = table->GetFields();
    if (list.Count() == 0 && !list.NamesRefreshed && !list.Refreshed) list.RefreshNames();
    for (int i = 0; i < list.Count(); ++i) fields.Names.push_back(list[i]->Name);
  }
  FCriteria.SetFields(fields);
  CreateQueryBuilder();
  MarkFieldsToQuote();
}

void TDataFilterModel::CreateQueryBuilder() {
  if (!FMakeProvider) throw Exception("The filter's dialect is not known");
  FSyntaxProvider = FMakeProvider();
  FQueryBuilder = std::make_unique<TzqQueryBuilder>();
  FQueryBuilder->SetWorkOffline(true);
  FQueryBuilder->SetSyntaxProvider(FSyntaxProvider.get());
}

void TDataFilterModel::MarkFieldsToQuote() {
  TFilterFields fields = FCriteria.Fields();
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
  FCriteria.SetFields(fields);
}

void TDataFilterModel::Close() {
  if (FQueryBuilder) FQueryBuilder->SetSyntaxProvider(nullptr);
  FQueryBuilder.reset();
  FSyntaxProvider.reset();
}

void TDataFilterModel::ShowFilter(const std::string& text) {
  FCriteria.Clear();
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
  try {
    AddConditionToCriteria(block->Where(), FCriteria.Root(), true, FCriteria.Fields(), *printer);
  } catch (...) {
    FCriteria.Clear();
    throw;
  }
}

std::string TDataFilterModel::TrimTrailingControls(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

std::optional<std::string> TDataFilterModel::MissingValueMessage() const {
  const TFilterCriteriaNode* item = FCriteria.FirstWithoutValue();
  if (!item) return std::nullopt;
  return NamedTextFmt("sFilterValueMissing", "The condition on the field '%s' has no value.", item->Field);
}

std::optional<std::string> TDataFilterModel::UnsafeFilterMessage(const std::string& filter) const {
  try {
    CheckRowFilter(filter, FTable ? FTable->GetQualifiedName(false) : std::string(),
                   FDatabase ? FDatabase->ServerKind : ServerKind::Unknown);
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

std::string TDataFilterModel::CountSQL(const std::string& filter) const {
  std::string sql = Format("select count(*) from %s", FTable ? FTable->GetQualifiedName(true) : std::string());
  if (!filter.empty()) sql = Format("%s where %s", sql, filter);
  return sql;
}

std::optional<int64_t> TDataFilterModel::CountRows(const std::string& filter) {
  const std::string sql = CountSQL(filter);
  // The count runs in a transaction that is rolled back (read-only where the server offers
  // it), so that it changes nothing even through the functions a condition may call; a
  // source without transactions (an Access file, read-only here) counts without.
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
  std::optional<int64_t> count;
  try {
    TDataSet* query = FDatabase->OpenQuery(sql, QueryOption::ForwardOnly);
    if (query && !query->Eof() && query->FieldCount() > 0) count = query->Fields(0).AsInteger();
    if (query) query->Close();
  } catch (...) {
    rollback();
    throw;
  }
  rollback();
  return count;
}

std::string TDataFilterModel::CountResultText(int64_t count) {
  return NamedTextFmt("sFilterSuccessfullyApplied", "The filter has been successfully applied: %d records filtered.",
                      count);
}

std::string TDataFilterModel::NoCountText() {
  return NamedText("sFilterError", "Unable to check the filter!");
}
