/*
 * Ties the SQL text, the query model and the view together. SetSQL parses a text, resolves it
 * against the metadata and loads it into FQuery; the text read back comes from a statement copied
 * from the model on demand, cached in FQueryStatement and dropped by QueryChanged. A text that is
 * no query can be kept asleep beside an empty model until an accepted edit or a new query wakes
 * the builder. Changes to the model run between BeginUpdate and EndUpdate, and settings such as
 * identifier quoting go through ReloadQuery, which loads the model again and puts the windows
 * back.
 */
#include "zqQueryBuilder.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqBaseScanner.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqMetadataFilter.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQBStatistics.h"
#include "zqSQLContext.h"

namespace {

// Stands in for a blank text in ParseSQL: one SELECT block with no items and an empty FROM clause,
// ready to be loaded into the model.
std::unique_ptr<TSQLSelectStatement> EmptyStatement(TastContext* ctx) {
  auto statement = NewNode<TSQLSelectStatement>(ctx);
  auto block = NewNode<TSQLSubQuerySelectExpression>(ctx);
  block->SetSelectItems(NewNode<TSQLSelectItems>(ctx));
  block->SetFromClause(NewNode<TSQLFromClause>(ctx));
  statement->AddMember(std::move(block));
  return statement;
}

// The statement of a query without anything in it, as the model prints one.
std::unique_ptr<TSQLSelectStatement> EmptyQueryStatement(TastContext* ctx) {
  auto statement = NewNode<TSQLSelectStatement>(ctx);
  auto block = NewNode<TSQLSubQuerySelectExpression>(ctx);
  block->SetSelectItems(NewNode<TSQLSelectItems>(ctx));
  block->SelectItems()->Add(NewNode<TSQLSelectItemAllColumns>(ctx));
  statement->AddMember(std::move(block));
  return statement;
}

}  // namespace

TzqQueryBuilder::TzqQueryBuilder() {
  FSQLContext = std::make_unique<TzqSQLContext>();
  // The container needs the context at construction, and the context learns of the container
  // afterwards, because the two refer to each other.
  FMetadataContainer = std::make_unique<TzqMetadataContainer>(nullptr, FSQLContext.get());
  FSQLContext->SetMetadataContainer(FMetadataContainer.get());
  FMetadataContainer->GetMetadataObjectVisible = [this](TzqMetadataContainer*, TzqMetadataObject* object,
                                                        bool& visible) { FilterMetadataObject(object, visible); };
  FMetadataFilter = std::make_unique<TzqMetadataFilter>(this);
  FTreeOptions = std::make_unique<TzqTreeOptions>();
  FTreeOptionsMetadata = std::make_unique<TzqMetadataTreeOptions>();
  FAddObjectFormOptions = std::make_unique<TzqAddObjectFormOptions>();
  FSelectListOptions = std::make_unique<TzqSelectListOptions>();
  FFieldsListOptions = std::make_unique<TzqFieldsListOptions>();
  FLinkOptions = std::make_unique<TzqLinkOptions>();
  for (TzqUpdatablePersistent* o : std::initializer_list<TzqUpdatablePersistent*>{
           FTreeOptions.get(), FTreeOptionsMetadata.get(), FSelectListOptions.get(), FFieldsListOptions.get(),
           FLinkOptions.get()})
    o->AddChangeListener([this](TzqUpdatablePersistent*) { ApplyOptions(); });
  FParameters = std::make_unique<TzqParametersList>(this);
  FQueryStatistics = std::make_unique<TzqQueryStatistics>(this, FSQLContext.get());
  // Registered only after the statistics and parameters exist, since a context change leads to
  // QueryChanged, which invalidates both.
  FContextSlot = FSQLContext->AddChangeListener([this](TzqUpdatablePersistent*) { SQLContextChanged(); });

  FQuery = new TzqQuery(this);
  // Begun only once FQuery exists, because BeginUpdate also counts on the query and EndUpdate must
  // find the same object to balance it.
  BeginUpdate();
  FQuery->LoadStatement(NewNode<TSQLSelectStatement>(FSQLContext.get()));
  FActiveSubQuery = FQuery;
  TzqUnionSubQuery* first = FQuery->NewUnionSubQuery();
  FQuery->SetActiveUnionSubQuery(first);
  EndUpdate();
  FContainerSlot = FMetadataContainer->AddChangeListener([this](TzqUpdatablePersistent*) {
    if (!FDestroying) FQueryStatistics->Invalidate();
  });
}

TzqQueryBuilder::~TzqQueryBuilder() {
  // Listeners go first, so that clearing the providers and the query below does not call back into
  // a builder that is being taken down.
  FSQLContext->RemoveChangeListener(FContextSlot);
  FMetadataContainer->RemoveChangeListener(FContainerSlot);
  // Has to be set before ResetQuery: it keeps that method from creating a fresh member and makes
  // QueryChanged return at once.
  FDestroying = true;
  try {
    ResetQuery();
  } catch (const std::exception&) {
    // The builder goes regardless: a destructor cannot report the failure.
  }
  try {
    DestroyControls();
  } catch (const std::exception&) {
    // The builder goes regardless: a destructor cannot report the failure.
  }
  FView = nullptr;
  FSQLContext->SetMetadataProvider(nullptr);
  FSQLContext->SetSyntaxProvider(nullptr);
  // The model goes while the context, the statistics and the parameters are still alive, as its
  // objects may use them on their way out.
  delete FQuery;
  FQuery = nullptr;
  FQueryStatement.reset();
  FQueryStatistics.reset();
  FParameters.reset();
  FSQLContext->SetMetadataContainer(nullptr);
  FMetadataContainer.reset();
}

TzqBaseSyntaxProvider* TzqQueryBuilder::SyntaxProvider() const {
  return FSQLContext->SyntaxProvider();
}

void TzqQueryBuilder::SetSyntaxProvider(TzqBaseSyntaxProvider* provider) {
  if (provider == SyntaxProvider()) return;
  FSQLContext->SetSyntaxProvider(provider);
}

TzqBaseMetadataProvider* TzqQueryBuilder::MetadataProvider() const {
  return FSQLContext->MetadataProvider();
}

void TzqQueryBuilder::SetMetadataProvider(TzqBaseMetadataProvider* provider) {
  if (provider == MetadataProvider()) return;
  FSQLContext->SetMetadataProvider(provider);
}

bool TzqQueryBuilder::WorkOffline() const {
  return FMetadataContainer->WorkOffline();
}

void TzqQueryBuilder::SetWorkOffline(bool value) {
  FMetadataContainer->SetWorkOffline(value);
}

bool TzqQueryBuilder::UseAltNames() const {
  return FSQLContext->SQLBuilder().UseAltNames();
}

void TzqQueryBuilder::SetUseAltNames(bool value) {
  // The real-names builders keep printing the objects' own names.
  TzqSQLContext& c = *FSQLContext;
  // Runs inside one update of the context, so the builders change as a group.
  ForBuilders({&c.SQLBuilder(), &c.SQLBuilderQuoteAll(), &c.SQLBuilderUnquoted(), &c.SQLBuilderForLists()},
              [value](TSQLBuilder& b) { b.SetUseAltNames(value); });
}

// --- The SQL road ---

namespace {

// First words of the statements that are no query: a text that begins with one of them is
// kept asleep without being parsed.
bool IsOtherStatementKeyword(const std::string& word) {
  static const char* const words[] = {
      "ALTER",     "ANALYZE",   "BACKUP",  "BEGIN",      "CALL",    "CHECKPOINT", "CLOSE",    "COMMENT",  "COMMIT",
      "COPY",      "CREATE",    "DBCC",    "DEALLOCATE", "DECLARE", "DELETE",     "DENY",     "DESCRIBE", "DO",
      "DROP",      "EXEC",      "EXECUTE", "EXPLAIN",    "FETCH",   "FLUSH",      "GO",       "GRANT",    "IF",
      "INSERT",    "KILL",      "LOAD",    "LOCK",       "MERGE",   "OPEN",       "OPTIMIZE", "PRAGMA",   "PREPARE",
      "PRINT",     "RAISERROR", "RELEASE", "RENAME",     "REPLACE", "RESTORE",    "RETURN",   "REVOKE",   "ROLLBACK",
      "SAVEPOINT", "SET",       "SHOW",    "START",      "THROW",   "TRUNCATE",   "UNLOCK",   "UPDATE",   "UPSERT",
      "USE",       "VACUUM",    "WHILE"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

bool ChangesData(const std::string& word) {
  return word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE";
}

}  // namespace

bool TzqQueryBuilder::IsOtherStatement(const std::string& text) const {
  TzqBaseSyntaxProvider* p = SyntaxProvider();
  if (!p) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  std::unique_ptr<TzqBaseScanner> scanner = p->CreateScanner();
  scanner->Scan(text);
  // The index of the end token equals the number of real tokens, so zero means that the text holds
  // nothing but blanks or comments.
  const int last = scanner->GetTokenCount() - 1;  // the end token
  int i = 0;
  while (i < last && scanner->GetToken(i).Text == "(") ++i;
  if (last <= 0) return true;  // comments only
  // Opening brackets are skipped, so "(SELECT 1)" counts as a query. An unknown first word returns
  // false on purpose: the text then goes to the parser, which can report what is wrong with it.
  const std::string first = Utf8Upper(scanner->GetToken(i).Text);
  if (first == "SELECT") return false;
  if (first != "WITH") return IsOtherStatementKeyword(first);
  bool changes = false;
  // A cheap search for a changing word anywhere after WITH. It can also hit a mere name, say a
  // column called update, so a hit only leads to the full parse below and does not decide by
  // itself.
  for (int j = i + 1; j < last && !changes; ++j) changes = ChangesData(Utf8Upper(scanner->GetToken(j).Text));
  if (!changes) return false;
  // A WITH text that changes data sleeps unless it is a query after all.
  try {
    return FSQLContext->ParseSelectStatement(text) == nullptr;
  } catch (const EzqSQLError&) {
    // A text the parser refuses is not a query: it changes data.
    return true;
  }
}

// Returns a resolved statement, or null when OnSQLError has taken the error; without that handler
// the error goes on to the caller.
std::unique_ptr<TSQLSelectStatement> TzqQueryBuilder::ParseSQL(const std::string& text) {
  if (!SyntaxProvider()) zqRaise("zqQBNoSyntaxProvider", "Syntax provider is not specified");
  try {
    std::unique_ptr<TSQLSelectStatement> result;
    if (!Trim(text).empty()) result = FSQLContext->ParseSelectStatement(text);
    // A blank text is no error and gives an empty query.
    if (!result) result = EmptyStatement(FSQLContext.get());
    BeforeFixupRecursive(result.get());
    PrepareAndFixup(result.get(), {}, {});
    if (ParsingErrorOnUnknownObjects) {
      TastNodeList nodes;
      GetChildrenRecursive(result.get(), nodes);
      for (auto* n : nodes) {
        auto* fo = dynamic_cast<TSQLFromObject*>(n);
        // Skips what is known: objects found in the metadata and names that refer to a WITH item.
        // The first name left over raises inside the try block, so it reaches OnSQLError just as a
        // syntax error does.
        if (!fo || !fo->ObjectName() || fo->GetMetadataObject() || fo->WithItem) continue;
        std::string name = TastNode::BuildSQLText(fo->ObjectName(), FSQLContext->SQLBuilder());
        throw EzqSQLError::CreateWithTokenText(
            Format(zqText("zqQBUnknownObjectName", "Unknown object name: \"%s\"").c_str(), name), name);
      }
    }
    return result;
  } catch (const EzqSQLError& e) {
    if (!OnSQLError) throw;
    OnSQLError(text, e.what(), e.TokenText, e.Position);
    return nullptr;
  }
}

void TzqQueryBuilder::SetSQL(const std::string& text) {
  // A reset still waiting from a refused edit has to run now; left for later it would wipe the
  // query loaded here.
  ProcessPendingWork();
  if (AllowSleepMode && !Trim(text).empty() && IsOtherStatement(text)) {
    SetSleeping(true);
    StoreSleepingSQL(text);
    return;
  }
  SetSleeping(false);
  std::unique_ptr<TSQLSelectStatement> node = ParseSQL(text);
  if (!node) return;
  TSQLBuilder& real = FSQLContext->SQLBuilderRealNames();
  // When both print alike with real names, the model is left alone, so a mere change of spacing
  // does not rebuild the query and lose the window places.
  if (TastNode::BuildSQLText(node.get(), real) == FQuery->GetSQL(real)) return;
  // The model the text replaces, kept as a statement, comes back when the new one cannot be
  // loaded: no half-loaded query is left behind.
  std::unique_ptr<TSQLSelectStatement> previous;
  if (auto copy = FQuery->GetNodeCopy(); copy && copy->Is<TSQLSelectStatement>()) {
    previous.reset(static_cast<TSQLSelectStatement*>(copy.release()));
    // The copy must not point to objects that ClearQuery is about to free, so it is unbound and
    // resolved again before the model goes.
    previous->UnbindAll(true);
    BeforeFixupRecursive(previous.get());
    PrepareAndFixup(previous.get(), {}, {});
  }
  BeginUpdate();
  try {
    ClearQuery();
    FQuery->LoadStatement(std::move(node));
  } catch (...) {
    try {
      ClearQuery();
      if (previous) FQuery->LoadStatement(std::move(previous));
    } catch (const std::exception&) {
      // The load's error is the one to report; restoring the previous query is a best effort.
    }
    try {
      EndUpdate();
    } catch (const std::exception&) {
      // The load's error is the one to report.
    }
    throw;
  }
  EndUpdate();
}

TSQLSelectStatement* TzqQueryBuilder::GetQueryStatement() {
  // Built on first use and cached. The builder owns the statement, and the pointer is good only
  // until the next InvalidateQueryStatement.
  if (!FQueryStatement) BuildQueryStatement();
  return FQueryStatement.get();
}

std::string TzqQueryBuilder::GetSQLText(TSQLBuilder* builder) {
  TSQLSelectStatement* st = GetQueryStatement();
  if (!st) return "";
  return TastNode::BuildSQLText(st, builder ? *builder : FSQLContext->SQLBuilder());
}

void TzqQueryBuilder::BuildQueryStatement() {
  // Dropped first and set again only at the very end, so a failure on the way leaves nothing
  // cached and the next call starts over.
  FQueryStatement.reset();
  std::unique_ptr<TastNode> copy = FPendingReset ? EmptyQueryStatement(FSQLContext.get()) : FQuery->GetNodeCopy();
  // The static cast below is only valid for this node type, so any other one raises here.
  if (!copy || !copy->Is<TSQLSelectStatement>()) throw Exception("Invalid class typecast");
  std::unique_ptr<TSQLSelectStatement> st(static_cast<TSQLSelectStatement*>(copy.release()));
  st->UnbindAll(true);
  BeforeFixupRecursive(st.get());
  PrepareAndFixup(st.get(), {}, {});
  ResetStatsRecursive(st.get());
  // One pass can give later passes more to work with, so they repeat until nothing changes; the
  // limit of 100 ends the loop even if the counts never settle.
  for (int pass = 0; pass < 100 && st->UpdateStatsRecursive() > 0; ++pass) {
  }
  FQueryStatistics->Update(st.get());
  FParameters->Update(st.get());
  FQueryStatement = std::move(st);
}

void TzqQueryBuilder::InvalidateQueryStatement() {
  // Both were filled from the statement, so they are told to forget it before it is freed.
  FQueryStatistics->Invalidate();
  FParameters->Invalidate();
  FQueryStatement.reset();
}

void TzqQueryBuilder::ClearQuery() {
  if (FQuery) FQuery->Clear();
}

void TzqQueryBuilder::ResetQuery() {
  if (!FQuery) return;
  BeginUpdate();
  try {
    ClearQuery();
    // A living builder keeps one empty member to edit. During destruction the query stays empty.
    if (!FDestroying) FQuery->NewUnionSubQuery();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TzqQueryBuilder::SetSleeping(bool value) {
  if (value == FSleeping) return;
  // Set before the handlers run, so that they see the new state. Waking also discards the stored
  // text.
  FSleeping = value;
  if (value) {
    if (OnSleep) OnSleep();
  } else {
    FSleepingSQL.clear();
    if (OnWake) OnWake();
  }
}

void TzqQueryBuilder::StoreSleepingSQL(const std::string& text) {
  if (text == FSleepingSQL) return;
  // Marks the changes below as the builder's own, so that QueryChanged neither asks OnWakeQuery
  // nor wakes the builder. It must stay set until EndUpdate, which may deliver the notice.
  FSleepUpdate = true;
  try {
    BeginUpdate();
    try {
      ResetQuery();
      // Stored after the reset and before QueryChanged, so a handler of OnSQLUpdated already finds
      // the new text.
      FSleepingSQL = text;
      QueryChanged();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  } catch (...) {
    FSleepUpdate = false;
    throw;
  }
  FSleepUpdate = false;
}

// --- Updates and notifications ---

void TzqQueryBuilder::BeginUpdate() {
  // Each call needs its EndUpdate, also on the error path: the builder and the query count side by
  // side, and updates may be nested.
  ++FUpdateCount;
  if (FQuery) FQuery->BeginUpdate();
}

void TzqQueryBuilder::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FQuery) FQuery->EndUpdate();
}

void TzqQueryBuilder::QueryChanged() {
  if (FDestroying) return;
  bool allow = true;
  // An edit made while asleep has to be allowed by the application; with no handler set it is
  // accepted, and the builder wakes.
  if (FSleeping && !FSleepUpdate && OnWakeQuery) OnWakeQuery(allow);
  if (allow) {
    if (!FSleepUpdate) SetSleeping(false);
    InvalidateQueryStatement();
    if (FView) FView->RebuildStructureTree();
    if (OnSQLUpdated) OnSQLUpdated();
    // Catches up on a notice that NotifyActiveSubQueryChanged held back during an update, and also
    // reports a change while the main query is the active one.
    if (FPendingActiveNotice || FActiveSubQuery == FQuery) NotifyActiveSubQueryChanged();
  } else if (FSleeping) {
    // The change the application refused is undone once the command that made it is over
    // (never inside it: the reset frees the objects the command works on). Meanwhile the
    // builder hands out the statement of an empty query.
    InvalidateQueryStatement();
    // One waiting reset is enough however many edits are refused. Without a view nothing is
    // posted, and the reset waits for the next SetSQL.
    if (!FPendingReset) {
      FPendingReset = true;
      if (FView) FView->PostWork([this] { ProcessPendingWork(); });
    }
  }
}

void TzqQueryBuilder::ProcessPendingWork() {
  if (!FPendingReset || FDestroying) return;
  // Cleared before the work, so that the model counts as valid again and a second call does
  // nothing. FSleepUpdate keeps the reset from waking the builder.
  FPendingReset = false;
  FSleepUpdate = true;
  try {
    ResetQuery();
  } catch (...) {
    FSleepUpdate = false;
    throw;
  }
  FSleepUpdate = false;
}

void TzqQueryBuilder::FilterMetadataObject(TzqMetadataObject* object, bool& visible) {
  if (!object) return;
  const std::function<void(const std::string&, bool&)>* filter = nullptr;
  // Each of these four kinds has its own filter. Other kinds, and kinds whose filter is not set,
  // keep the visibility they came with.
  switch (object->Kind()) {
    case TzqObjectKind::Table:
      filter = &OnFilterTable;
      break;
    case TzqObjectKind::View:
      filter = &OnFilterView;
      break;
    case TzqObjectKind::Procedure:
      filter = &OnFilterProcedure;
      break;
    case TzqObjectKind::Synonym:
      filter = &OnFilterSynonym;
      break;
    default:
      return;
  }
  if (*filter) (*filter)(TastNode::BuildSQLText(&object->FullName(), FSQLContext->SQLBuilder()), visible);
}

void TzqQueryBuilder::SQLContextChanged() {
  if (!FDestroying) QueryChanged();
}

void TzqQueryBuilder::NotifyActiveSubQueryChanged() {
  // During an update the notice is only noted down; QueryChanged sends it later.
  if (IsUpdating()) {
    FPendingActiveNotice = true;
    return;
  }
  FPendingActiveNotice = false;
  if (OnActiveSubQueryChanged) OnActiveSubQueryChanged();
}

void TzqQueryBuilder::SetActiveSubQuery(TzqSubQuery* subQuery) {
  // Null stands for the main query.
  if (!subQuery) subQuery = FQuery;
  if (subQuery == FActiveSubQuery) return;
  FActiveSubQuery = subQuery;
  if (WindowsCreated()) {
    FView->ActivateSubQuery(*subQuery);
    subQuery->ShowActiveUnionSubQuery();
  }
  SelectInStructureTree(*subQuery);
  NotifyActiveSubQueryChanged();
}

void TzqQueryBuilder::RegisterSubQuery(TzqSubQuery* subQuery) {
  // Registering twice has no effect. The order in this list matters, since ReloadQuery matches
  // saved window places by it.
  if (std::find(FSubQueries.begin(), FSubQueries.end(), subQuery) == FSubQueries.end()) FSubQueries.push_back(subQuery);
}

void TzqQueryBuilder::UnregisterSubQuery(TzqSubQuery* subQuery) {
  FSubQueries.erase(std::remove(FSubQueries.begin(), FSubQueries.end(), subQuery), FSubQueries.end());
  if (subQuery != FActiveSubQuery) return;
  // The main query takes over when the active sub-query goes; when the main query itself goes,
  // nothing is left to be active.
  FActiveSubQuery = subQuery == FQuery ? nullptr : FQuery;
  if (!FDestroying) NotifyActiveSubQueryChanged();
}

void TzqQueryBuilder::SetCanReorderDatasources(bool value) {
  if (value == FCanReorderDatasources) return;
  ReloadQuery([&] { FCanReorderDatasources = value; });
}

void TzqQueryBuilder::ReloadQuery(const std::function<void()>& change) {
  // Asleep or waiting for a reset there is no model worth reloading, so only the setting changes.
  if (!FQuery || FSleeping || FPendingReset) {
    change();
    return;
  }
  // The places of the windows, by sub-query, member and data source in load order.
  auto collect = [this] {
    std::vector<std::vector<TzqDatasource::TBounds>> places;
    for (TzqSubQuery* sub : FSubQueries)
      for (int i = 0; i < sub->GetUnionSubQueryCount(); ++i) {
        places.emplace_back();
        for (TzqDatasource* ds : sub->GetUnionSubQuery(i)->GetDatasources()) places.back().push_back(ds->Bounds());
      }
    return places;
  };
  const auto places = collect();
  // Copied before the setting changes and loaded after it, so the model is rebuilt under the new
  // value from the old content.
  std::unique_ptr<TastNode> copy = FQuery->GetNodeCopy();
  change();
  if (!copy || !copy->Is<TSQLSelectStatement>()) return;
  std::unique_ptr<TSQLSelectStatement> st(static_cast<TSQLSelectStatement*>(copy.release()));
  st->UnbindAll(true);
  BeforeFixupRecursive(st.get());
  PrepareAndFixup(st.get(), {}, {});
  BeginUpdate();
  try {
    ClearQuery();
    FQuery->LoadStatement(std::move(st));
    size_t k = 0;
    for (TzqSubQuery* sub : FSubQueries)
      for (int i = 0; i < sub->GetUnionSubQueryCount() && k < places.size(); ++i, ++k) {
        const std::vector<TzqDatasource*> sources = sub->GetUnionSubQuery(i)->GetDatasources();
        // Places are given back only where the member has as many sources as before. The loop
        // header still advances k, so the following members stay aligned: for members with 2 and 3
        // sources, k is 0 and then 1.
        if (sources.size() != places[k].size()) continue;
        for (size_t j = 0; j < sources.size(); ++j) {
          const TzqDatasource::TBounds& b = places[k][j];
          // Bounds that are all zero mean a window that was never placed, and it is left as it is.
          if (b.Left || b.Top || b.Width || b.Height) sources[j]->SetBounds(b.Left, b.Top, b.Width, b.Height);
        }
      }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TzqQueryBuilder::ForBuilders(std::initializer_list<TSQLBuilder*> builders,
                                  const std::function<void(TSQLBuilder&)>& set) {
  // One update of the context spans all the builders, and it is closed on the error path too.
  FSQLContext->BeginUpdate();
  try {
    for (TSQLBuilder* b : builders) set(*b);
  } catch (...) {
    FSQLContext->EndUpdate();
    throw;
  }
  FSQLContext->EndUpdate();
}

bool TzqQueryBuilder::QuoteAllIdentifiers() const {
  return FSQLContext->SQLBuilder().QuoteIdentifiers() == icAll;
}

void TzqQueryBuilder::SetQuoteAllIdentifiers(bool value) {
  if (value == QuoteAllIdentifiers()) return;
  // Switching off means quoting where needed. The getter is true only for icAll, so passing false
  // changes nothing unless everything is quoted now.
  const TzqIdentQuotation q = value ? icAll : icIfNeed;
  ReloadQuery([&] {
    ForBuilders({&FSQLContext->SQLBuilder(), &FSQLContext->SQLBuilderRealNames()},
                [q](TSQLBuilder& b) { b.SetQuoteIdentifiers(q); });
  });
}

TzqObjectPrefixSkipping TzqQueryBuilder::ObjectPrefixSkipping() const {
  return FSQLContext->SQLBuilder().ObjectPrefixSkipping();
}

void TzqQueryBuilder::SetObjectPrefixSkipping(TzqObjectPrefixSkipping value) {
  if (value == ObjectPrefixSkipping()) return;
  TzqSQLContext& c = *FSQLContext;
  ReloadQuery([&] {
    // All six builders get the same value, so the getter can read it from the first one.
    ForBuilders({&c.SQLBuilder(), &c.SQLBuilderQuoteAll(), &c.SQLBuilderUnquoted(), &c.SQLBuilderRealNames(),
                 &c.SQLBuilderRealNamesUnquoted(), &c.SQLBuilderForLists()},
                [value](TSQLBuilder& b) { b.SetObjectPrefixSkipping(value); });
  });
}

void TzqQueryBuilder::SetKeywordMode(void (TSQLBuilder::*setter)(TzqSkipKeywordMode), TzqSkipKeywordMode value) {
  TzqSQLContext& c = *FSQLContext;
  // Takes the setter as a member pointer, so the four keyword options share one path to the same
  // six builders. Unlike quoting and prefixes, they do not reload the query.
  ForBuilders({&c.SQLBuilder(), &c.SQLBuilderQuoteAll(), &c.SQLBuilderUnquoted(), &c.SQLBuilderRealNames(),
               &c.SQLBuilderRealNamesUnquoted(), &c.SQLBuilderForLists()},
              [setter, value](TSQLBuilder& b) { (b.*setter)(value); });
}

TzqSkipKeywordMode TzqQueryBuilder::OuterKeywordInLinks() const {
  return FSQLContext->SQLBuilder().OuterKeywordInLinks();
}
void TzqQueryBuilder::SetOuterKeywordInLinks(TzqSkipKeywordMode value) {
  SetKeywordMode(&TSQLBuilder::SetOuterKeywordInLinks, value);
}
TzqSkipKeywordMode TzqQueryBuilder::InnerKeywordInLinks() const {
  return FSQLContext->SQLBuilder().InnerKeywordInLinks();
}
void TzqQueryBuilder::SetInnerKeywordInLinks(TzqSkipKeywordMode value) {
  SetKeywordMode(&TSQLBuilder::SetInnerKeywordInLinks, value);
}
TzqSkipKeywordMode TzqQueryBuilder::AsKeywordInExpressionAlias() const {
  return FSQLContext->SQLBuilder().AsKeywordInExpressionAlias();
}
void TzqQueryBuilder::SetAsKeywordInExpressionAlias(TzqSkipKeywordMode value) {
  SetKeywordMode(&TSQLBuilder::SetAsKeywordInExpressionAlias, value);
}
TzqSkipKeywordMode TzqQueryBuilder::AsKeywordInObjectAlias() const {
  return FSQLContext->SQLBuilder().AsKeywordInObjectAlias();
}
void TzqQueryBuilder::SetAsKeywordInObjectAlias(TzqSkipKeywordMode value) {
  SetKeywordMode(&TSQLBuilder::SetAsKeywordInObjectAlias, value);
}

// --- The visual side ---

void TzqQueryBuilder::CreateControls() {
  if (WindowsCreated() && FQuery) FQuery->CreateControls();
}

void TzqQueryBuilder::DestroyControls() {
  if (FQuery) FQuery->DestroyControls();
}

void TzqQueryBuilder::SelectInStructureTree(TzqQueryBuilderControlOwner& object) {
  // Skipped while the tree is hidden by its options.
  if (FView && FTreeOptions && FTreeOptions->TreeVisible()) FView->SelectInStructureTree(object);
}

void TzqQueryBuilder::ShowAddObjectForm() {
  if (FView) FView->ShowAddObjectForm();
}

void TzqQueryBuilder::ApplyOptions() {
  // The option listeners are attached before the query is created, hence the test of FQuery.
  if (WindowsCreated() && FQuery) FQuery->RefreshControls();
}

TzqMenuItem& TzqQueryBuilder::AddMenuItem(TzqMenuItem* parent, const std::string& caption, void* tag, bool enabled,
                                          bool checked, bool isDefault, std::function<void(TzqMenuItem&)> onClick) {
  // Without a parent the item goes to the top level of the shared popup menu. The returned
  // reference lets a caller use the item as a submenu.
  TzqMenuItem& item = (parent ? *parent : FPopupMenu).Add();
  item.Caption = caption;
  item.Tag = tag;
  item.Enabled = enabled;
  item.Checked = checked;
  item.Default = isDefault;
  item.OnClick = std::move(onClick);
  return item;
}

TzqPopupMenu* TzqQueryBuilder::ValidatePopupMenu(TzqQueryBuilderControlOwner* owner, TzqControl* control) {
  // The last step of building a menu: the application may still change the items. The result
  // points to the builder's own menu, which the next popup fills anew, so the caller must not free
  // it.
  if (OnValidatePopupMenu) OnValidatePopupMenu(owner, FPopupMenu, control);
  return &FPopupMenu;
}
