#pragma once
// The rules of the row filter dialog, free of widgets: the table's fields as filter items
// and which of their names the condition must quote, the condition read into a criteria
// tree with the query builder's parser of the source's dialect (only parsing: no catalogue
// is ever asked), the text the dialog gives back, what OK checks (every condition on a
// field has a value, the text is one condition and nothing more), and the count of the rows
// it selects on the source. TfmDataFilterBuilder binds its pages to one. The database and
// the table stay the caller's. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "FilterCriteria.h"

class ICoreFieldsOwner;
class TCoreDatabase;
class TzqBaseSyntaxProvider;
class TzqQueryBuilder;

class TDataFilterModel {
 public:
  TDataFilterModel();
  ~TDataFilterModel();
  TDataFilterModel(const TDataFilterModel&) = delete;
  TDataFilterModel& operator=(const TDataFilterModel&) = delete;

  // Makes the dialect of the source's parser.
  using TProviderFactory = std::function<std::unique_ptr<TzqBaseSyntaxProvider>()>;
  // Keeps the database and the table, reads the table's field names (once, when they were
  // never read) as the filter items, and makes the parser of the source's dialect.
  void Open(TCoreDatabase& database, ICoreFieldsOwner* table, TProviderFactory makeProvider);
  // Frees the parser and its dialect; a later ShowFilter makes them again.
  void Close();
  TCoreDatabase* Database() const { return FDatabase; }
  ICoreFieldsOwner* Table() const { return FTable; }

  TFilterCriteriaModel& Criteria() { return FCriteria; }
  const TFilterFields& Fields() const { return FCriteria.Fields(); }
  // The criteria's condition.
  std::string FilterText() const { return FCriteria.FilterText(); }

  // Reads the condition into the criteria (an empty text leaves them empty); raises with
  // the designer's message when it cannot be shown there, and the criteria stay empty.
  void ShowFilter(const std::string& text);
  // The SQL view's text as the dialog gives it back.
  static std::string TrimTrailingControls(std::string text);

  // What OK checks: the message for the first condition on a field without a value, and
  // the refusal of a text that is no single condition; none when it may close.
  std::optional<std::string> MissingValueMessage() const;
  std::optional<std::string> UnsafeFilterMessage(const std::string& filter) const;

  // Check Filter: the count statement, and its result on the source (none when it gave no
  // row). The count runs in a transaction that is rolled back, read-only where the server
  // has it. Database errors pass on.
  std::string CountSQL(const std::string& filter) const;
  std::optional<int64_t> CountRows(const std::string& filter);
  static std::string CountResultText(int64_t count);
  static std::string NoCountText();

 private:
  void CreateQueryBuilder();
  void MarkFieldsToQuote();

  TCoreDatabase* FDatabase = nullptr;
  ICoreFieldsOwner* FTable = nullptr;
  TFilterCriteriaModel FCriteria;
  TProviderFactory FMakeProvider;
  std::unique_ptr<TzqQueryBuilder> FQueryBuilder;
  std::unique_ptr<TzqBaseSyntaxProvider> FSyntaxProvider;
};
