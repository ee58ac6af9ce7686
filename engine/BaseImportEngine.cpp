#include "BaseImportEngine.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "ADOInsertExtractor.h"
#include "AccessRowFilter.h"
#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "BaseSqlParser.h"
#include "CommonSQLParser.h"
#include "CoreInsertExtractor.h"
#include "DataSet.h"
#include "EncodingFunx.h"
#include "LogFunx.h"
#include "MSSQLParser.h"
#include "MySQLParser.h"
#include "ODBCInsertExtractor.h"
#include "OleDBInsertExtractor.h"
#include "ProfileClasses.h"
#include "QuickFileStream.h"
#include "QuickMemoryStream.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

constexpr int OutputBufferSize = 2097152;
constexpr int64_t StatusInterval = 2000;
constexpr int64_t InitialBlockCapacity = 1 << 20;
constexpr size_t SQLLogPiece = 1 << 20;  // bytes of UTF-8 text converted at a time for the SQL log
const std::string CRLF = "\r\n";

TBaseEngine& Engine() {
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) throw Exception("No engine object is set for the import run");
  return *engine;
}

std::string StreamText(TStream& stream) {
  const int64_t size = stream.Size();
  std::string text(static_cast<size_t>(size), '\0');
  stream.SetPosition(0);
  if (size > 0) stream.ReadBuffer(text.data(), size);
  return text;
}

std::string MessageOf(const std::exception& e) {
  return e.what();
}

bool IsAbort(const std::exception& e) {
  return dynamic_cast<const EAbort*>(&e) != nullptr;
}

// Blocks of 1 MiB and more (large values, a block's statement) are mapped apart and given
// back when freed. Left to itself the allocator raises its threshold to the size of the
// first such block freed, and takes the later ones from the heap, which then stays at the
// copy's highest mark whatever is freed.
void MapLargeBlocksApart() {
  static const bool once = [] { return mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();
  (void)once;
}

// The text of a memory stream, where it stands.
std::string_view StreamView(TQuickMemoryStream& stream) {
  return {stream.Memory(), size_t(stream.Size())};
}

// A statement of a block larger than this is not kept beside the next block's text while the
// server works on it: a failure of it is not retried row by row.
constexpr int64_t KeptBlockBytes = 16 << 20;

// The rows of a block statement, header + row (separator row)... + terminator, as the server
// reads its literals ('...', "..." with backslash escapes, `...`, nested parentheses); for
// statements of one row each, every statement header + row + terminator. Empty when the text
// is not of that form.
std::vector<std::string_view> SplitBlockRows(std::string_view text, std::string_view header,
                                             std::string_view terminator) {
  std::vector<std::string_view> rows;
  if (header.empty() || text.substr(0, header.size()) != header) return {};
  size_t end = text.size();
  if (!terminator.empty()) {
    if (text.size() < header.size() + terminator.size() || text.substr(text.size() - terminator.size()) != terminator)
      return {};
    end -= terminator.size();
  }
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t pos = header.size();
  while (true) {
    while (pos < end && blank(text[pos])) ++pos;
    if (pos >= end || text[pos] != '(') return {};
    const size_t start = pos;
    int depth = 0;
    char quote = 0;
    for (; pos < end; ++pos) {
      const char c = text[pos];
      if (quote) {
        if (c == '\\' && quote != '`')
          ++pos;
        else if (c == quote)
          quote = 0;
      } else if (c == '\'' || c == '"' || c == '`') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    if (pos >= end) return {};
    rows.push_back(text.substr(start, ++pos - start));
    // The next row: after the row separator, or after this statement's end and the next head.
    const std::string_view next = text.substr(pos);
    if (!terminator.empty() && next.size() > terminator.size() + header.size() &&
        next.substr(0, terminator.size()) == terminator && next.substr(terminator.size(), header.size()) == header) {
      pos += terminator.size() + header.size();
      continue;
    }
    while (pos < end && blank(text[pos])) ++pos;
    if (pos == end) return rows;
    if (text[pos] != ',') return {};
    ++pos;
  }
}

// Empties a stream but keeps its memory, so the block buffer grows once and is reused.
void EmptyStream(TQuickMemoryStream& stream) {
  stream.SetSize(0);
  stream.SetPosition(0);
}

}  // namespace

int64_t ImportTickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A row block whose statement is at the server.
// The same record holds a block run at once, for the row-by-row retry of its rows.
struct TBaseImportEngine::TSentBlock {
  bool ShowStatus = false;
  bool IsLast = false;
  int64_t LastRow = 0;  // RecordsProcessed when it was sent
  std::string Text;     // the statement: for the failed-only SQL log and a retry of its rows
  bool HasText = false;
  int64_t FromRec = 0, ToRec = 0;  // its rows, less those that failed on their own
  std::vector<int64_t> Skipped;
};

TBaseImportEngine::TBaseImportEngine() = default;
TBaseImportEngine::~TBaseImportEngine() = default;

bool TBaseImportEngine::SendScript(TStream&) {
  return false;
}

int64_t TBaseImportEngine::GetMaxStatementBytes() {
  return 0;
}

bool TBaseImportEngine::ConnectionLost(const std::exception&) {
  return false;
}

bool TBaseImportEngine::FailedStatementLeavesNoRow() {
  return false;
}

int64_t TBaseImportEngine::FailedStatementRow(const std::exception&) {
  return 0;
}

bool TBaseImportEngine::DestinationTableHoldsRows(const TImportTable&) {
  return false;
}

std::vector<bool> TBaseImportEngine::RowsToSend(const std::vector<std::string_view>&) {
  return {};
}

std::string TBaseImportEngine::GetStatementLimitText() {
  return {};
}

int64_t TBaseImportEngine::ReadScriptResult() {
  throw Exception("No statement was sent to the destination");
}

// ---- callbacks -------------------------------------------------------------------------

void TBaseImportEngine::LogMessage(const std::string& text, bool blankLineBefore, bool isError, bool bold) {
  if (OnLog) OnLog(*this, text, blankLineBefore, isError, bold);
}

void TBaseImportEngine::DoProgress(int code, int64_t value) {
  static const std::string none;
  if (OnProgress) OnProgress(*this, code, value, none);
}

void TBaseImportEngine::DoProgressText(int code, const std::string& text) {
  if (OnProgress) OnProgress(*this, code, 0, text);
}

void TBaseImportEngine::HandleError(const std::exception& e, bool defaultAbort) {
  if (IgnoreAllErrors) return;
  const auto& d = ProjectInfo->DataOptions();
  bool stop;
  if (OnError) {
    TImportErrorDecision decision = TImportErrorDecision::iedAbort;
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
      OnError(*this, *ex, decision);
    else
      OnError(*this, Exception(MessageOf(e)), decision);
    RollbackRequested = decision == TImportErrorDecision::iedRollback;
    IgnoreAllErrors = decision == TImportErrorDecision::iedIgnoreAll;
    stop = decision == TImportErrorDecision::iedAbort || decision == TImportErrorDecision::iedRollback;
  } else {
    stop = defaultAbort;
    RollbackRequested = d.RollbackOnError;
  }
  if (stop) {
    LogMessage(NamedText("sExecutionAborted", "Execution aborted."), false, false, false);
    throw EAbort();
  }
}

// ---- the run ---------------------------------------------------------------------------

void TBaseImportEngine::Execute() {
  ResultText.clear();
  ResultState = TImportState::isNone;
  AbortRequested = RollbackRequested = IgnoreAllErrors = false;
  TablesProcessed = TablesSucceeded = 0;
  RecordsProcessed = RecordsInserted = RecordsUpdated = RecordsFailed = 0;
  StatementNo = 0;
  UserScriptFailures = 0;
  CurrentTable = nullptr;
  FSQLLogStarted = false;
  FSQLLogError.clear();
  FSQLLogRaised = false;
  FDestinationLost = false;
  FRunRowsStored = 0;
  FSentBlock.reset();
  FBlockStartDeferred = false;
  const int64_t startTick = ImportTickCount();
  try {
    try {
      if (!ProjectInfo) throw Exception("The import run has no project");
      if (!SourceDatabase) throw Exception("The import run has no source database");
      if (!DestDatabase) throw Exception("The import run has no destination database");
      Engine();
      FScriptMode = ProjectInfo->ScriptMode;
      MapLargeBlocksApart();
      BlockStream = std::make_unique<TQuickMemoryStream>();
      BlockStream->SetSize(InitialBlockCapacity);
      EmptyStream(*BlockStream);
      const int tableCount = ProjectInfo->ImportTableList().Count();
      DoProgress(ImportProgress::Start, tableCount);
      const auto& d = ProjectInfo->DataOptions();
      if (FScriptMode)
        ScriptStream =
            std::make_unique<TQuickFileStream>(ProjectInfo->DestSQLScript().FileName, OutputBufferSize, fmCreate);
      if (d.UseSQLLogFile) {
        SQLLogStream = std::make_unique<TQuickFileStream>(d.SQLLogFileName, OutputBufferSize, fmCreate);
        StatementNo = 0;
      }
      SetSourceTransactionMode();
      try {
        RunSteps();
      } catch (...) {
        try {
          CloseSourceTransaction();
        } catch (...) {
          // the run's own error is the one to report
        }
        throw;
      }
      CloseSourceTransaction();
      CloseOutputFiles(true);

      const bool allGood = TablesSucceeded == tableCount && UserScriptFailures == 0;
      std::string shortText = allGood ? NamedText("sCompletedSuccessfully", "Process completed successfully!")
                                      : NamedText("sCompletedWithErrors", "Completed with error(s)");
      ResultText = CopySummaryText(tableCount, TablesProcessed, TablesSucceeded, ImportTickCount() - startTick, false);
      if (!allGood && TablesSucceeded == tableCount) {
        // Every table went through but a user script failed: the first line must not say "successfully".
        const size_t eol = ResultText.find(CRLF);
        ResultText = NamedText("sCopyCompletedWithErrors", "Data copying process is completed with error(s)!") +
                     (eol == std::string::npos ? std::string() : ResultText.substr(eol));
      }
      ResultState = allGood ? TImportState::isCompleted : TImportState::isCompletedWithErrors;
      DoProgressText(ImportProgress::Finished, shortText);
      LogMessage(ResultText, true, false, true);
    } catch (...) {
      CloseOutputFiles(false);
      BlockStream.reset();
      throw;
    }
    BlockStream.reset();
  } catch (const EAbort&) {
    ResultState = TImportState::isInterrupted;
    ResultText = NamedText("sInterrupted", "Interrupted by user!");
    try {
      LogMessage(ResultText, true, true, false);
      DoProgress(ImportProgress::TaskState, 4);
      DoProgressText(ImportProgress::Finished, ResultText);
    } catch (...) {
      // nowhere left to report a failing callback; the result stands
    }
  } catch (const std::exception& e) {
    const std::string message = MessageOf(e);
    const std::string aborted = NamedText("sImportAborted", "Import process aborted!");
    ResultState = TImportState::isAborted;
    ResultText = message + CRLF + aborted;
    try {
      LogMessage(message, true, true, false);
      DoProgressText(ImportProgress::ErrorText, message);
      LogMessage(aborted, true, true, false);
      DoProgress(ImportProgress::TaskState, 4);
      DoProgressText(ImportProgress::Finished, aborted);
    } catch (const std::exception&) {
      // The run is already reported as aborted in ResultText; a progress or log handler failing now must not replace
      // that.
    }
  }
  TemporaryTable.reset();
  CurrentTable = nullptr;
}

void TBaseImportEngine::CloseOutputFiles(bool flush) {
  if (flush) {
    if (ScriptStream) ScriptStream->FlushBuffer();
    if (SQLLogStream) {
      try {
        SQLLogStream->FlushBuffer();
      } catch (const std::exception& e) {
        SQLLogFailed(e);
      }
    }
    CheckSQLLog();
  }
  try {
    ScriptStream.reset();
  } catch (...) {
    if (flush) throw;
  }
  try {
    SQLLogStream.reset();
  } catch (...) {
    if (flush) throw;
  }
}

void TBaseImportEngine::RunSteps() {
  const auto& d = ProjectInfo->DataOptions();
  const bool runTransaction = !FScriptMode && d.RollbackOnError;
  if (runTransaction) StartDestTransaction(true);
  try {
    Prepare();
    const auto& scripts = ProjectInfo->UserScripts();
    RunUserScript(scripts.SourceDB.BeforeImport, true, scripts.SourceDB.AbortOnError);
    RunUserScript(scripts.DestDB.BeforeImport, false, scripts.DestDB.AbortOnError);
    auto& tables = ProjectInfo->ImportTableList();
    for (int i = 0; i < tables.Count(); ++i) {
      CurrentTable = tables.GetItem(i);
      ImportTable();
    }
    CurrentTable = nullptr;
    DoProgressText(ImportProgress::Operation, std::string());
    RunUserScript(scripts.SourceDB.AfterImport, true, false);
    RunUserScript(scripts.DestDB.AfterImport, false, false);
    Complete();
    CheckSQLLog();
    if (!FScriptMode) CommitDestTransaction(true);
  } catch (const std::exception& e) {
    // A lost destination took its transaction with it.
    if (!FScriptMode && !FDestinationLost) {
      if (IsAbort(e) && !RollbackRequested)
        CommitDestTransaction(true);
      else
        RollbackDestTransaction();
    }
    if (RunRollsBack(e)) ReportRunRolledBack();
    throw;
  }
}

void TBaseImportEngine::Prepare() {
  const std::string title = NamedText("sPreparing", "Preparing...");
  LogMessage(title, true, false, true);
  DoProgressText(ImportProgress::StepTitle, title);
  const std::string header = GetScriptHeader();
  if (!header.empty()) ExecuteText(header);
  if (FScriptMode) {
    const TStringList& lines = ProjectInfo->DatabaseScript();
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
      if (i > 0) text += CRLF;
      text += lines[i];
    }
    ExecuteText(text);
  }
  LogMessage(NamedText("sOK", "OK"), false, false, false);
  DoProgress(ImportProgress::StepState, 1);
}

void TBaseImportEngine::Complete() {
  const std::string title = NamedText("sCompletion", "Completion...");
  LogMessage(title, true, false, true);
  DoProgressText(ImportProgress::StepTitle, title);
  const std::string footer = GetScriptFooter();
  if (!footer.empty()) ExecuteText(footer);
  LogMessage(NamedText("sOK", "OK"), false, false, false);
  DoProgress(ImportProgress::StepState, 1);
}

// ---- source and destination transactions ----------------------------------------------

void TBaseImportEngine::SetSourceTransactionMode() {
  const auto& d = ProjectInfo->DataOptions();
  LogMessage(NamedText("sSetSourceDBTransactionMode", "Adjusting source database transaction mode..."), true, false,
             true);
  TCoreDatabase& src = *SourceDatabase;
  if (src.InTransaction() && (!d.SourceDBUseTransaction || src.IsolationLevel != d.SourceDBIsolationLevel))
    src.Commit();
  src.UseTransaction = d.SourceDBUseTransaction;
  src.IsolationLevel = d.SourceDBIsolationLevel;
  if (src.UseTransaction && !src.InTransaction()) src.StartTransaction();
  LogMessage(NamedText("sOK", "OK"), false, false, false);
}

void TBaseImportEngine::CloseSourceTransaction() {
  LogMessage(NamedText("sCompleteSourceDBTransaction", "Closing source database transaction..."), true, false, true);
  if (SourceDatabase->UseTransaction && SourceDatabase->InTransaction()) SourceDatabase->Commit();
  LogMessage(NamedText("sOK", "OK"), false, false, false);
}

void TBaseImportEngine::StartDestTransaction(bool announce) {
  if (announce)
    LogMessage(NamedText("sSetDestDBTransactionMode", "Starting destination database transaction..."), true, false,
               true);
  Engine().StartTransaction(*DestDatabase);
  if (announce) LogMessage(NamedText("sOK", "OK"), false, false, false);
}

void TBaseImportEngine::CommitDestTransaction(bool announce) {
  if (!Engine().InTransaction(*DestDatabase)) return;
  if (announce)
    LogMessage(NamedText("sCommitDestDBTransaction", "Commiting destination database transaction..."), true, false,
               true);
  Engine().Commit(*DestDatabase);
  if (announce) LogMessage(NamedText("sOK", "OK"), false, false, false);
}

void TBaseImportEngine::RollbackDestTransaction() {
  if (!Engine().InTransaction(*DestDatabase)) return;
  LogMessage(NamedText("sRollbackDestDBTransaction", "Rollbacking destination database transaction..."), true, false,
             true);
  Engine().Rollback(*DestDatabase);
  LogMessage(NamedText("sOK", "OK"), false, false, false);
}

// ---- user scripts ----------------------------------------------------------------------

std::unique_ptr<TBaseParser> TBaseImportEngine::CreateScriptParser(TServerKind serverKind) {
  if (serverKind == ServerKind::MSSQL) return std::make_unique<TMSParser>();
  if (serverKind == ServerKind::MySQL) return std::make_unique<TMyParser>();
  return std::make_unique<TCommonParser>();
}

void TBaseImportEngine::RunUserScript(const TStringList& lines, bool sourceSide, bool defaultAbort) {
  if (!ImportDataOnly || !StringsHasText(lines)) return;
  std::unique_ptr<TBaseParser> parser =
      sourceSide ? CreateScriptParser(SourceDatabase->ServerKind) : Engine().CreateScriptParser();
  const std::string title =
      sourceSide ? NamedText("sExecutingSourceDBUserScript", "Executing user SQL script on source database...")
                 : NamedText("sExecutingDestDBUserScript", "Executing user SQL script on destination database...");
  LogMessage(title, true, false, true);
  DoProgressText(ImportProgress::StepTitle, title);
  parser->ParseLines(lines);
  int failures = 0;
  int number = 0;
  if (!sourceSide) ExecuteDirect(GetUserScriptPrologue());
  for (int i = 0; i < parser->GetStatementCount(); ++i) {
    const TBaseStatement* statement = parser->GetStatement(i);
    // DELIMITER commands are client instructions and blank pieces hold no SQL: neither reaches a server.
    if (statement->IsDelimiter() || statement->IsEmpty()) continue;
    ++number;
    const std::string text = statement->GetText();
    try {
      if (sourceSide)
        SourceDatabase->OpenQuery(text, QueryOption::ExecuteOnly);
      else
        ExecuteDirect(FScriptMode ? ScriptFileStatement(text) : text);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& failure) {
      // The server's error may echo a password of the statement, with no key word before it.
      const Exception e(MaskStatementError(MessageOf(failure), text));
      ++failures;
      ++UserScriptFailures;
      const std::string line = NamedTextFmt("sStatementNoErrorFmt", "Statement %d. %s", number, MessageOf(e));
      LogMessage(line, false, true, false);
      DoProgressText(ImportProgress::ErrorRow, line);
      HandleError(e, defaultAbort);
    }
  }
  if (!sourceSide) ExecuteDirect(GetUserScriptEpilogue());
  if (failures > 0) {
    LogMessage(NamedText("sUserScriptExecutionCompletedWithError", "Execution completed with error(s)."), false, false,
               false);
    DoProgress(ImportProgress::StepState, 5);
  } else {
    LogMessage(NamedText("sUserScriptExecutionCompleted", "Execution completed."), false, false, false);
    DoProgress(ImportProgress::StepState, 1);
  }
}

// ---- one table -------------------------------------------------------------------------

TDataImportMode TBaseImportEngine::SetupInsertFormatter(TBaseInsertFormatter& formatter, const TImportTable& table) {
  const auto& d = ProjectInfo->DataOptions();
  formatter.Database = DestDatabase;
  formatter.TrimTrailingSpaces = d.TrimTrailingSpaces;
  formatter.HasSourceEncoding = !d.SourceDBCharset.empty();
  formatter.SourceEncoding = EncodingType::None;
  if (formatter.HasSourceEncoding) {
    try {
      formatter.SourceEncoding = EncodingTypeByName(d.SourceDBCharset);
    } catch (const EConvertError&) {
      throw Exception(NamedTextFmt("sUnknownEncodingName", "Unknown encoding name %s", d.SourceDBCharset));
    }
  }
  formatter.RaiseErrorOnInvalidChars = d.RaiseErrorOnInvalidChars;
  formatter.ExtractPicturesFromOleObjects = d.ExtractPicturesFromOleObjects;
  formatter.DestTable = table.DestTable;
  formatter.FieldNames.Clear();
  for (int i = 0; i < table.Fields.Count(); ++i) {
    const TImportField* f = table.Fields.GetItem(i);
    if (!f->SourceField.empty()) formatter.FieldNames.Add(f->DestField);
  }
  formatter.DataImportMode = table.DataImportMode;
  return table.DataImportMode;
}

std::string TBaseImportEngine::BuildInsertHeader(const TImportTable& table, const TTemporaryTable* temporaryTable) {
  std::string name, columns;
  if (temporaryTable) {
    name = temporaryTable->TableName;
    columns = temporaryTable->FieldList;
  } else {
    TBaseEngine& engine = Engine();
    name = engine.QuoteName(DestDatabase, table.DestTable);
    for (int i = 0; i < table.Fields.Count(); ++i) {
      const TImportField* f = table.Fields.GetItem(i);
      if (f->SourceField.empty()) continue;
      if (!columns.empty()) columns += ", ";
      columns += engine.QuoteName(DestDatabase, f->DestField);
    }
  }
  if (!columns.empty()) columns = "(" + columns + ")";
  return "INSERT INTO " + name + columns + " VALUES" + CRLF;
}

std::unique_ptr<TCoreInsertExtractor> TBaseImportEngine::CreateExtractor() {
  std::unique_ptr<TCoreInsertExtractor> extractor;
  switch (ProjectInfo->SourceDatabase().GetConnectionKind()) {
    case TSourceConnectionKind::sckOLEDB:
      extractor = std::make_unique<TOleDBInsertExtractor>();
      break;
    case TSourceConnectionKind::sckMSAccess:
      extractor = std::make_unique<TADOInsertExtractor>();
      break;
    case TSourceConnectionKind::sckODBC:
    case TSourceConnectionKind::sckODBCFileDSN:
      extractor = std::make_unique<TODBCInsertExtractor>();
      break;
  }
  const auto& d = ProjectInfo->DataOptions();
  extractor->RecordsInBlock = d.RecordsInBlock;
  // The copy reads every row once, from first to last: a scrollable cursor would only make a
  // driver keep rows it has handed out (the SQLite driver keeps the whole result).
  extractor->ForwardOnly = true;
  extractor->TrimTrailingSpaces = d.TrimTrailingSpaces;
  extractor->Database = SourceDatabase;
  extractor->OnStart = [this](TCoreInsertExtractor& s) { OnTableStart(s); };
  extractor->OnEnd = [this](TCoreInsertExtractor& s) { OnTableEnd(s); };
  extractor->OnLoadRecord = [this](TCoreInsertExtractor& s, int64_t recNo, bool& stop) {
    DoLoadRecord(s, recNo, stop);
  };
  extractor->OnBlockStart = [this](TCoreInsertExtractor& s, int64_t rows) { OnBlockStart(s, rows); };
  extractor->OnSaveBlock = [this](TCoreInsertExtractor& s, int64_t from, int64_t to, const std::string& text,
                                  bool isLast) { DoSaveBlock(s, from, to, text, isLast); };
  extractor->OnRowFailed = [this](TCoreInsertExtractor&, int64_t recNo, const ERowError& e) { RowFailed(recNo, e); };
  if (!FScriptMode) {
    extractor->MaxStatementBytes = GetMaxStatementBytes();
    extractor->LimitText = GetStatementLimitText();
  }
  return extractor;
}

int64_t TBaseImportEngine::CountRecords() {
  std::string sql = "SELECT COUNT(*) AS FIELD1 FROM " + SourceDatabase->QuoteQualifiedName(CurrentTable->SourceTable);
  const std::string& filter = CurrentTable->SourceWhereFilter;
  if (!Trim(filter).empty()) sql += " WHERE " + filter;
  TDataSet* dataSet = nullptr;
  try {
    dataSet = SourceDatabase->OpenQuery(sql, 0);
    int64_t count = -1;
    if (dataSet && !dataSet->Eof() && dataSet->FieldCount() > 0) count = dataSet->Fields(0).AsInteger();
    if (dataSet) dataSet->Close();
    return count;
  } catch (const std::exception& e) {
    try {
      if (dataSet) dataSet->Close();
    } catch (const std::exception&) {
      // The query's error is the one to report.
    }
    throw Exception(FormatText("%s\r\nSQL statement: %s", {MessageOf(e), sql}));
  }
}

void TBaseImportEngine::ImportTable() {
  TImportTable& table = *CurrentTable;
  const auto& d = ProjectInfo->DataOptions();
  ++TablesProcessed;
  RecordsProcessed = RecordsInserted = RecordsUpdated = RecordsFailed = 0;
  PendingRecords = 0;
  BlocksSinceCommit = 0;
  FLastSentRow = 0;
  FRowsFailedInBlock.clear();
  const std::string title =
      NamedTextFmt("sImportDataFmt", "Copying data from %s to %s...", table.SourceTable, table.DestTable);
  LogMessage(title, true, false, true);
  DoProgressText(ImportProgress::StepTitle, title);
  DoProgressText(ImportProgress::Operation, NamedTextFmt("sOpeningTableFmt", "Opening table %s...", table.SourceTable));

  TStringList sourceColumns;
  std::unique_ptr<TCoreInsertExtractor> extractor = CreateExtractor();
  bool failed = false;
  auto finishTransaction = [&] {
    if (FScriptMode || FDestinationLost || !d.CommitBlock || d.RollbackOnError) return;
    if (failed) {
      // Rows of executed blocks whose group is rolled back now are lost: count them as failed.
      if (PendingRecords > 0 && Engine().InTransaction(*DestDatabase)) {
        RecordsFailed += PendingRecords;
        PendingRecords = 0;
        DoProgress(ImportProgress::RowsFailed, RecordsFailed);
      }
      RollbackDestTransaction();
    } else {
      CommitDestTransaction(true);
    }
  };
  try {
    try {
      const std::string filter = TrimTrailingBlanks(table.SourceWhereFilter);
      CheckRowFilter(filter, table.SourceTable, SourceDatabase->ServerKind);
      if (SourceDatabase->ServerKind == ServerKind::Access) CheckAccessRowFilter(filter, table.SourceTable);
      DoProgress(ImportProgress::RowsInTable, CountRecords());
      if (!FScriptMode && !DestDatabase->GetConnected()) {
        if (!DestDatabase->Connect())
          throw Exception("Unable to connect to the destination database " + DestDatabase->GetName());
      }
      std::unique_ptr<TBaseInsertFormatter> formatter = CreateInsertFormatter();
      std::exception_ptr error;
      try {
        const TDataImportMode mode = SetupInsertFormatter(*formatter, table);
        formatter->Initialize();
        // "Insert New" inserts only the rows whose key is not in the destination yet: a
        // table that already holds rows (a second run of a structure-and-data migration into
        // the tables of the first) goes through the temporary table as in a data-only run;
        // into an empty one every row is new, and goes straight in.
        const bool intoRows = !ImportDataOnly && !FScriptMode && mode == TDataImportMode::dimInsertNew &&
                              DestinationTableHoldsRows(table);
        if ((ImportDataOnly && mode != TDataImportMode::dimInsertAll) || intoRows) {
          TemporaryTable = std::make_unique<TTemporaryTable>();
          FTemporaryRows = false;
          PrepareTemporaryTable(table, *TemporaryTable);
          ExecuteDirect(TemporaryTable->CreateSQL);
        }
        formatter->InsertHeader = BuildInsertHeader(table, TemporaryTable.get());
        formatter->StatementTerminator = GetStatementTerminator(table, TemporaryTable.get());
        FBlockHeader = formatter->InsertHeader;
        FBlockTerminator = formatter->StatementTerminator;
        FRowRetry = -1;
        for (int i = 0; i < table.Fields.Count(); ++i) {
          const TImportField* f = table.Fields.GetItem(i);
          if (!f->SourceField.empty()) sourceColumns.Add(f->SourceField);
        }
        EmptyStream(*BlockStream);
        extractor->ExtractInserts(table.SourceTable, &sourceColumns, *BlockStream, *formatter, filter);
      } catch (...) {
        error = std::current_exception();
      }
      // A block still at the server came before what stopped the row loop: its result and
      // decision go first, and a stop they ask for is the one raised.
      try {
        FinishSentBlock();
        if (!error) CloseBlockGroup();
      } catch (...) {
        error = std::current_exception();
      }
      FBlockStartDeferred = false;
      EmptyStream(*BlockStream);
      if (TemporaryTable) {
        const std::string dropSQL = TemporaryTable->DropSQL;
        TemporaryTable.reset();
        try {
          ExecuteDirect(dropSQL);
        } catch (...) {
          if (!error) error = std::current_exception();
        }
      }
      formatter.reset();
      if (error) std::rethrow_exception(error);
      CheckSQLLog();

      LogMessage(NamedText("sCompleted", "Completed"), false, false, false);
      LogTableCounts();
      DoProgress(ImportProgress::TableDone, 0);
      if (RecordsFailed > 0) {
        DoProgress(ImportProgress::StepState, 5);
      } else {
        DoProgress(ImportProgress::StepState, 1);
        ++TablesSucceeded;
      }
      DoProgress(ImportProgress::StepDone, -1);
    } catch (const EAbort&) {
      failed = true;
      throw;
    } catch (const ERunStopped&) {
      failed = true;
      throw;
    } catch (const std::exception& e) {
      failed = true;
      if (!FScriptMode && ConnectionLost(e)) {
        FDestinationLost = true;
        LogMessage(NamedTextFmt("sExtractError", "Error: %s", MessageOf(e)), true, true, false);
        throw ERunStopped(NamedTextFmt("sDestinationLost",
                                       "The connection to the destination was lost while copying %s: the run is "
                                       "stopped.",
                                       table.SourceTable));
      }
      const std::string message = MessageOf(e);
      LogMessage(NamedTextFmt("sExtractError", "Error: %s", message), true, true, false);
      DoProgressText(ImportProgress::ErrorText, message);
      DoProgress(ImportProgress::StepState, 2);
      DoProgress(ImportProgress::StepDone, -1);
      HandleError(e, false);
    }
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      finishTransaction();
    } catch (const std::exception&) {
      // The step's error is the one to report; ending its transaction must not hide it.
    }
    SettleStoppedTable(error);
    throw;
  }
  finishTransaction();
  FRunRowsStored += RecordsInserted + RecordsUpdated;
}

bool TBaseImportEngine::RunRollsBack(const std::exception& e) const {
  return !FScriptMode && ProjectInfo->DataOptions().RollbackOnError && (!IsAbort(e) || RollbackRequested);
}

void TBaseImportEngine::SettleStoppedTable(const std::exception_ptr& error) {
  bool rollsBack = false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    rollsBack = RunRollsBack(e);
  } catch (...) {
    rollsBack = !FScriptMode && ProjectInfo->DataOptions().RollbackOnError;
  }
  // Rows read after the last block that went out never reached the destination.
  RecordsProcessed = std::min(RecordsProcessed, FLastSentRow + int64_t(FRowsFailedInBlock.size()));
  FRunRowsStored += RecordsInserted + RecordsUpdated;
  if (rollsBack) {
    RecordsFailed += RecordsInserted + RecordsUpdated;
    RecordsInserted = RecordsUpdated = 0;
  }
  try {
    DoProgress(ImportProgress::RowsRead, RecordsProcessed);
    DoProgress(ImportProgress::RowsInserted, RecordsInserted);
    DoProgress(ImportProgress::RowsUpdated, RecordsUpdated);
    DoProgress(ImportProgress::RowsFailed, RecordsFailed);
    LogTableCounts();
  } catch (const std::exception&) {
    // The error that stops the run is the one to report.
  }
}

void TBaseImportEngine::ReportRunRolledBack() {
  const int64_t rows = std::exchange(FRunRowsStored, 0);
  if (rows > 0)
    LogMessage(NamedTextFmt("sRunRolledBackRows",
                            "The rollback took back the %d row(s) this run had inserted or updated: the destination "
                            "holds none of them.",
                            rows),
               false, false, false);
  DoProgress(ImportProgress::RunRolledBack, rows);
}

// ---- extractor callbacks ---------------------------------------------------------------

void TBaseImportEngine::OnTableStart(TCoreInsertExtractor&) {
  LoadingStarted = false;
  BlocksSinceCommit = 0;
  PendingRecords = 0;
  FRowsFailedInBlock.clear();
  LastStatusTick = ImportTickCount();
}

void TBaseImportEngine::RowFailed(int64_t recNo, const ERowError& e) {
  ++RecordsFailed;
  FRowsFailedInBlock.push_back(recNo);
  const std::string message = MessageOf(e);
  LogMessage(NamedTextFmt("sExtractError", "Error: %s", message), true, true, false);
  DoProgress(ImportProgress::RowsFailed, RecordsFailed);
  DoProgressText(ImportProgress::ErrorRow, message);
  HandleError(e, false);
}

void TBaseImportEngine::OnTableEnd(TCoreInsertExtractor&) {}

void TBaseImportEngine::LogTableCounts() {
  LogMessage(NamedTextFmt("sRecordsProcessed", "Records processed: %d", RecordsProcessed), false, false, false);
  LogMessage(NamedTextFmt("sRecordsInsertedCount", "Records inserted: %d", RecordsInserted), false, false, false);
  if (ImportDataOnly)
    LogMessage(NamedTextFmt("sRecordsUpdatedCount", "Records updated: %d", RecordsUpdated), false, false, false);
  if (RecordsFailed > 0)
    LogMessage(NamedTextFmt("sRecordsFailedCount", "Records failed: %d", RecordsFailed), false, false, false);
}

void TBaseImportEngine::DoLoadRecord(TCoreInsertExtractor&, int64_t recNo, bool&) {
  if (!LoadingStarted) {
    DoProgressText(ImportProgress::Operation, NamedText("sLoadingData", "Loading data..."));
    LoadingStarted = true;
  }
  RecordsProcessed = recNo;
  DoProgress(ImportProgress::RowsRead, RecordsProcessed);
  if (AbortRequested) {
    bool abort = true;
    if (OnAbortQuery) OnAbortQuery(*this, abort);
    if (abort) throw EAbort();
    AbortRequested = false;
  }
}

void TBaseImportEngine::OnBlockStart(TCoreInsertExtractor&, int64_t) {
  // Whether the block at the server ends a block group is known from its result only.
  if (FSentBlock) {
    FBlockStartDeferred = true;
    return;
  }
  StartBlock();
}

void TBaseImportEngine::StartBlock() {
  const auto& d = ProjectInfo->DataOptions();
  if ((FScriptMode || !d.RollbackOnError) && d.CommitBlock && BlocksSinceCommit == 0) {
    if (FScriptMode)
      ExecuteText(GetStartTransactionSQL());
    else
      StartDestTransaction(false);
  }
  if (!FScriptMode && d.RollbackOnError && d.RecordsInBlock > 0) DoBlockStart();
}

void TBaseImportEngine::ApplyTemporaryTable(bool showStatus, int64_t& inserted, int64_t& updated) {
  // Blocks whose rows were all left out put nothing into the table: nothing to apply or empty.
  if (!FTemporaryRows) {
    PendingRecords = 0;
    return;
  }
  const TDataImportMode mode = CurrentTable->DataImportMode;
  std::exception_ptr error;
  try {
    if (mode == TDataImportMode::dimInsertUpdate || mode == TDataImportMode::dimUpdate) {
      if (showStatus)
        DoProgressText(ImportProgress::Operation, NamedText("sUpdatingData", "Updating data of destination table..."));
      updated = ExecuteText(TemporaryTable->UpdateSQL);
    }
    if (mode == TDataImportMode::dimInsertNew || mode == TDataImportMode::dimInsertUpdate) {
      if (showStatus)
        DoProgressText(ImportProgress::Operation,
                       NamedText("sInsertingNewData", "Inserting new data into destination table..."));
      inserted = ExecuteText(TemporaryTable->InsertSQL);
    }
    PendingRecords = 0;
  } catch (...) {
    error = std::current_exception();
  }
  try {
    if (showStatus)
      DoProgressText(ImportProgress::Operation, NamedText("sClearingTempTable", "Clearing temporary table..."));
    ExecuteText(TemporaryTable->TruncateSQL);
    FTemporaryRows = false;
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

bool TBaseImportEngine::LeaveOutRowsThere(int64_t fromRec, int64_t toRec, std::vector<int64_t>& skipped) {
  const std::vector<std::string_view> rows = SplitBlockRows(StreamView(*BlockStream), FBlockHeader, FBlockTerminator);
  if (rows.empty() || int64_t(rows.size()) != toRec - fromRec + 1 - int64_t(skipped.size())) return false;
  const std::vector<bool> send = RowsToSend(rows);
  if (send.size() != rows.size() || std::find(send.begin(), send.end(), false) == send.end()) return false;
  // The rows that go, as the extractor writes them: statements within the destination's limit.
  static const std::string separator = "," + CRLF;
  const int64_t maxBytes = GetMaxStatementBytes();
  std::string kept;
  size_t statementStart = 0;
  std::vector<int64_t> leftOut;
  int64_t recNo = fromRec;
  for (size_t i = 0; i < rows.size(); ++i, ++recNo) {
    while (std::binary_search(skipped.begin(), skipped.end(), recNo)) ++recNo;
    if (!send[i]) {
      leftOut.push_back(recNo);
      continue;
    }
    if (kept.empty()) {
      kept.assign(FBlockHeader);
    } else if (maxBytes > 0 && int64_t(kept.size() - statementStart + separator.size() + rows[i].size() +
                                       FBlockTerminator.size()) > maxBytes) {
      kept.append(FBlockTerminator);
      statementStart = kept.size();
      kept.append(FBlockHeader);
    } else {
      kept.append(separator);
    }
    kept.append(rows[i]);
  }
  if (!kept.empty()) kept.append(FBlockTerminator);
  skipped.insert(skipped.end(), leftOut.begin(), leftOut.end());
  std::sort(skipped.begin(), skipped.end());
  std::swap(BlockStream->Text(), kept);
  BlockStream->TextChanged();
  return BlockStream->Size() == 0;
}

void TBaseImportEngine::DoSaveBlock(TCoreInsertExtractor&, int64_t fromRec, int64_t toRec, const std::string&,
                                    bool isLast) {
  const bool finished = FinishSentBlock();
  CheckSQLLog();
  if (finished && AbortRequested) {
    // Asked for while the previous block was handled: this block's first row is where a
    // stop is honoured.
    RecordsProcessed = fromRec;
    bool abort = true;
    if (OnAbortQuery) OnAbortQuery(*this, abort);
    if (abort) throw EAbort();
    AbortRequested = false;
    RecordsProcessed = toRec;
  }
  const auto& d = ProjectInfo->DataOptions();
  const int64_t now = ImportTickCount();
  const bool showStatus = now - LastStatusTick > StatusInterval;
  LastStatusTick = now;
  // Rows of the range that failed on their own are counted already and are not in the block.
  std::vector<int64_t> skipped;
  for (const int64_t recNo : FRowsFailedInBlock)
    if (recNo >= fromRec && recNo <= toRec) skipped.push_back(recNo);
  FRowsFailedInBlock.clear();
  std::sort(skipped.begin(), skipped.end());
  // "Insert New": rows whose key the destination holds already stay out of the temporary
  // table; they count as neither inserted nor failed, as there.
  const bool allThere = TemporaryTable && !FScriptMode &&
                        CurrentTable->DataImportMode == TDataImportMode::dimInsertNew &&
                        LeaveOutRowsThere(fromRec, toRec, skipped);
  if (TemporaryTable && !allThere) FTemporaryRows = true;
  PendingRecords += toRec - fromRec + 1 - int64_t(skipped.size());
  FLastSentRow = toRec;
  std::unique_ptr<TSentBlock> statement;  // a block run at once whose statement failed
  bool finishNow = false;                 // the table's last block was sent: its result is read at once
  try {
    DoProgress(ImportProgress::RowsRead, RecordsProcessed);
    if (FScriptMode && d.CommentBlocks && d.RecordsInBlock > 1)
      ExecuteText(CRLF +
                  Engine().CommentText(NamedTextFmt("sDataBlockComment", "Data for table '%s' (records from %d to %d)",
                                                    CurrentTable->DestTable, fromRec, toRec)));
    if (showStatus) {
      if (FScriptMode)
        DoProgressText(ImportProgress::Operation, NamedText("sSavingData", "Saving data"));
      else if (TemporaryTable)
        DoProgressText(ImportProgress::Operation,
                       NamedText("sInsertingDataTempTable", "Inserting data into temporary table..."));
      else
        DoProgressText(ImportProgress::Operation,
                       NamedText("sInsertingData", "Inserting data into destination table..."));
    }
    if (allThere) {
      BlockExecuted(showStatus, isLast);
    } else if (!FScriptMode && SendBlock(*BlockStream)) {
      FSentBlock->ShowStatus = showStatus;
      FSentBlock->IsLast = isLast;
      FSentBlock->LastRow = toRec;
      FSentBlock->FromRec = fromRec;
      FSentBlock->ToRec = toRec;
      FSentBlock->Skipped = std::move(skipped);
      if (!isLast) {
        // Handled before the next statement on the destination (FinishSentBlock).
        LoadingStarted = false;
        return;
      }
      finishNow = true;
    } else {
      if (!FScriptMode) {
        auto block = std::make_unique<TSentBlock>();
        block->ShowStatus = showStatus;
        block->IsLast = isLast;
        block->FromRec = fromRec;
        block->ToRec = toRec;
        block->Skipped = std::move(skipped);
        try {
          ExecuteBlock(*BlockStream, &block->Text);
        } catch (...) {
          block->HasText = true;
          statement = std::move(block);
          throw;
        }
      } else {
        ExecuteBlock(*BlockStream);
      }
      BlockExecuted(showStatus, isLast);
    }
  } catch (const EAbort&) {
    throw;
  } catch (const ERunStopped&) {
    throw;
  } catch (const std::exception& e) {
    BlockFailed(e, statement.get());
  }
  if (finishNow) FinishSentBlock();
  LoadingStarted = false;
  CheckSQLLog();
}

bool TBaseImportEngine::FinishSentBlock() {
  if (!FSentBlock) return false;
  const std::unique_ptr<TSentBlock> block = std::move(FSentBlock);
  const bool startDeferred = std::exchange(FBlockStartDeferred, false);
  try {
    bool statementFailed = false;
    try {
      try {
        ReadSentBlockResult(*block);
      } catch (...) {
        statementFailed = true;
        throw;
      }
      BlockExecuted(block->ShowStatus, block->IsLast);
    } catch (const EAbort&) {
      throw;
    } catch (const ERunStopped&) {
      throw;
    } catch (const std::exception& e) {
      BlockFailed(e, statementFailed ? block.get() : nullptr);
    }
  } catch (const EAbort&) {
    // The rows read after this block were never processed.
    RecordsProcessed = block->LastRow;
    throw;
  } catch (const ERunStopped&) {
    RecordsProcessed = block->LastRow;
    throw;
  }
  // The kept statement's memory serves the next block kept so.
  if (block->HasText && block->Text.capacity() > FSpareText.capacity()) {
    block->Text.clear();
    FSpareText.swap(block->Text);
  }
  if (startDeferred) StartBlock();
  return true;
}

void TBaseImportEngine::BlockExecuted(bool showStatus, bool isLast) {
  const auto& d = ProjectInfo->DataOptions();
  // Block groups (CommitBlock) exist only where the run has no transaction of its own.
  const bool grouped = (FScriptMode || !d.RollbackOnError) && d.CommitBlock;
  ++BlocksSinceCommit;
  if (grouped && (BlocksSinceCommit == d.CommitBlockCount || isLast)) CommitBlockGroup();
  if (FScriptMode) {
    const std::string trailer = GetBlockTrailer();
    if (!trailer.empty()) ExecuteText(trailer);
  }
  if (!grouped || BlocksSinceCommit == 0) CountPendingRows(showStatus);
}

void TBaseImportEngine::CommitBlockGroup() {
  BlocksSinceCommit = 0;
  if (FScriptMode)
    ExecuteText(GetCommitSQL());
  else
    CommitDestTransaction(false);
}

void TBaseImportEngine::CountPendingRows(bool showStatus) {
  int64_t inserted = 0, updated = 0;
  if (TemporaryTable) {
    ApplyTemporaryTable(showStatus, inserted, updated);
  } else {
    inserted = PendingRecords;
    PendingRecords = 0;
  }
  RecordsInserted += inserted;
  RecordsUpdated += updated;
  DoProgress(ImportProgress::RowsInserted, RecordsInserted);
  DoProgress(ImportProgress::RowsUpdated, RecordsUpdated);
}

void TBaseImportEngine::CloseBlockGroup() {
  // The table's last block is saved with isLast only when it holds a row; when its rows all
  // failed on their own, the group of the blocks before it is still open here.
  const auto& d = ProjectInfo->DataOptions();
  const bool grouped = (FScriptMode || !d.RollbackOnError) && d.CommitBlock;
  if (!grouped || BlocksSinceCommit == 0) return;
  try {
    CommitBlockGroup();
    CountPendingRows(false);
  } catch (const EAbort&) {
    throw;
  } catch (const ERunStopped&) {
    throw;
  } catch (const std::exception& e) {
    BlockFailed(e);
  }
}

void TBaseImportEngine::BlockFailed(const std::exception& e, TSentBlock* statement) {
  const auto& d = ProjectInfo->DataOptions();
  const std::string message = MessageOf(e);
  int64_t failedRow = 0;
  const std::vector<std::string_view> rows = RetryableRows(statement, e, failedRow);
  if (!rows.empty()) {
    // Whether the rows go again depends on the decision: until then nothing is rolled back or
    // counted, and a stop leaves everything as for a block that is not sent again.
    LogMessage(NamedTextFmt("sExtractError", "Error: %s", message), true, true, false);
    DoProgressText(ImportProgress::ErrorRow, message);
    if (d.RollbackOnError) DoBlockFailed();
    try {
      HandleError(e, false);
    } catch (...) {
      RecordsFailed += PendingRecords;
      PendingRecords = 0;
      DoProgress(ImportProgress::RowsFailed, RecordsFailed);
      BlocksSinceCommit = 0;
      if (!d.RollbackOnError && d.CommitBlock) RollbackDestTransaction();
      throw;
    }
    RetryBlockRows(*statement, rows, failedRow);
    return;
  }
  RecordsFailed += PendingRecords;
  PendingRecords = 0;
  LogMessage(NamedTextFmt("sExtractError", "Error: %s", message), true, true, false);
  DoProgress(ImportProgress::RowsFailed, RecordsFailed);
  DoProgressText(ImportProgress::ErrorRow, message);
  BlocksSinceCommit = 0;
  if (!FScriptMode && ConnectionLost(e)) {
    // Trying the next blocks would only fail again; what the destination holds is known now.
    FDestinationLost = true;
    std::string what = NamedTextFmt("sDestinationLost",
                                    "The connection to the destination was lost while copying %s: the run is stopped.",
                                    CurrentTable->SourceTable);
    if (d.RollbackOnError) {
      what +=
          " " + NamedText("sDestinationRolledBack",
                          "The server rolled back the run's transaction: no row of this run is in the destination.");
    } else if (d.CommitBlock) {
      what +=
          " " + NamedText("sDestinationGroupLost", "The rows of blocks not yet committed are not in the destination.");
    }
    throw ERunStopped(what);
  }
  if (!FScriptMode) {
    if (!d.RollbackOnError && d.CommitBlock)
      RollbackDestTransaction();
    else if (d.RollbackOnError)
      DoBlockFailed();
  }
  HandleError(e, false);
}

std::vector<std::string_view> TBaseImportEngine::RetryableRows(const TSentBlock* statement, const std::exception& e,
                                                               int64_t& failedRow) {
  failedRow = 0;
  if (!statement || !statement->HasText || FScriptMode || ConnectionLost(e) || FRowRetry == 0) return {};
  std::vector<std::string_view> rows = SplitBlockRows(statement->Text, FBlockHeader, FBlockTerminator);
  const int64_t expected = statement->ToRec - statement->FromRec + 1 - int64_t(statement->Skipped.size());
  if (rows.empty() || int64_t(rows.size()) != expected) return {};
  // Asked first: any other statement would clear what the destination knows of the failure.
  failedRow = FailedRowHint(e);
  // A table that keeps the rows before the failing one of a statement would get them twice.
  if (FRowRetry < 0) {
    try {
      FRowRetry = FailedStatementLeavesNoRow() ? 1 : 0;
    } catch (const std::exception&) {
      FRowRetry = 0;
    }
  }
  if (FRowRetry == 0) return {};
  return rows;
}

int64_t TBaseImportEngine::FailedRowHint(const std::exception& e) {
  try {
    return FailedStatementRow(e);
  } catch (const std::exception&) {
    return 0;
  }
}

void TBaseImportEngine::RetryBlockRows(TSentBlock& block, const std::vector<std::string_view>& rows,
                                       int64_t failedRow) {
  const auto& d = ProjectInfo->DataOptions();
  // The rows of the block, by their number in the table.
  std::vector<int64_t> numbers;
  for (int64_t recNo = block.FromRec; recNo <= block.ToRec; ++recNo)
    if (std::find(block.Skipped.begin(), block.Skipped.end(), recNo) == block.Skipped.end()) numbers.push_back(recNo);
  const bool grouped = d.CommitBlock && !d.RollbackOnError;
  int64_t stored = 0;  // rows of the block the destination took
  size_t next = 0;
  // A stop or a lost destination while the rows go again: the rows not sent yet are lost, and
  // those the destination took are counted where they stand.
  auto settle = [&] {
    const int64_t unsent = int64_t(rows.size() - next);
    RecordsFailed += unsent;
    PendingRecords -= unsent;
    if (!grouped) {
      if (TemporaryTable)
        RecordsFailed += stored;  // they were in the temporary table only
      else
        RecordsInserted += stored;
      PendingRecords -= stored;
      DoProgress(ImportProgress::RowsInserted, RecordsInserted);
    }
    DoProgress(ImportProgress::RowsFailed, RecordsFailed);
  };
  // The decision on the block's error holds for its rows: they are not asked about again.
  // The rows go again in parts. When the destination names the row a refused part stopped
  // at, the rows before it go again as one part (the destination took them in that
  // statement), the row alone (it fails alone, with its own message), then the rows after it
  // in parts of a sixteenth of the block: a part refused again costs the server all of its
  // text and the rows it takes back, which a short part keeps small, for a few statements
  // more. Where the row is not named, the part is split in eighths, each split again so when
  // it is refused, down to the single row. The parts go in the order of their rows, so that
  // every row meets the destination as it would one at a time; a part is never longer than a
  // statement the destination takes.
  static constexpr size_t Pieces = 8;
  static constexpr size_t FewestRestRows = 8;
  const size_t restPart = std::max(FewestRestRows, rows.size() / 16);
  const int64_t maxBytes = GetMaxStatementBytes();
  static const std::string separator = "," + CRLF;
  std::vector<std::pair<size_t, size_t>> parts;  // [from, to) of rows, the next one last
  auto split = [&parts](size_t from, size_t to) {
    const size_t pieces = std::min(to - from, Pieces);
    for (size_t k = pieces; k > 0; --k)
      parts.emplace_back(from + (to - from) * (k - 1) / pieces, from + (to - from) * k / pieces);
  };
  // The refused part [from, to) whose statement stopped at its row `row` (1 for its first).
  auto refused = [&](size_t from, size_t to, int64_t row) {
    if (row < 1 || row > int64_t(to - from)) {
      split(from, to);
      return;
    }
    const size_t at = from + size_t(row) - 1;
    for (size_t end = to; end > at + 1;) {
      const size_t begin = end - std::min(end - at - 1, restPart);
      parts.emplace_back(begin, end);
      end = begin;
    }
    parts.emplace_back(at, at + 1);
    if (at > from) parts.emplace_back(from, at);
  };
  refused(0, rows.size(), failedRow);
  std::string sql;
  while (!parts.empty()) {
    const auto [from, to] = parts.back();
    parts.pop_back();
    next = from;
    sql.assign(FBlockHeader);
    for (size_t i = from; i < to; ++i) {
      if (i > from) sql.append(separator);
      sql.append(rows[i]);
    }
    sql.append(FBlockTerminator);
    const bool single = to - from == 1;
    if (!single && maxBytes > 0 && int64_t(sql.size()) > maxBytes) {
      split(from, to);
      continue;
    }
    try {
      ExecuteText(sql, single);
      stored += int64_t(to - from);
      continue;
    } catch (const EAbort&) {
      settle();
      throw;
    } catch (const ERunStopped&) {
      settle();
      throw;
    } catch (const std::exception& e) {
      if (ConnectionLost(e)) {
        settle();
        BlockFailed(e);  // stops the run, counting the rows of an open group as lost
        return;
      }
      if (!single) {
        refused(from, to, FailedRowHint(e));
        continue;
      }
      --PendingRecords;
      ++RecordsFailed;
      const std::string message =
          NamedTextFmt("sRowRefusedFmt", "Table %s, row %d: %s", CurrentTable->DestTable, numbers[from], MessageOf(e));
      LogMessage(NamedTextFmt("sExtractError", "Error: %s", message), true, true, false);
      DoProgress(ImportProgress::RowsFailed, RecordsFailed);
      DoProgressText(ImportProgress::ErrorRow, message);
    }
  }
  next = rows.size();
  CheckSQLLog();
  // The block stands now as if it had gone through with the rows the destination took.
  try {
    BlockExecuted(block.ShowStatus, block.IsLast);
  } catch (const EAbort&) {
    throw;
  } catch (const ERunStopped&) {
    throw;
  } catch (const std::exception& e) {
    BlockFailed(e);
  }
}

// ---- statement execution ---------------------------------------------------------------

int64_t TBaseImportEngine::ExecuteText(const std::string& text, bool logFailure) {
  if (text.empty()) return 0;
  TQuickMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  return ExecuteBlock(stream, nullptr, logFailure);
}

int64_t TBaseImportEngine::ExecuteDirect(const std::string& text) {
  if (text.empty()) return 0;
  TQuickMemoryStream stream;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  stream.SetPosition(0);
  return ExecuteScript(stream);
}

void TBaseImportEngine::WriteSQLLog(std::string_view utf8, bool flush) {
  if (!SQLLogStream) return;
  // The log never decides what happens to a statement: a failing write ends the log here
  // and the run once the statement it went with is settled (CheckSQLLog).
  try {
    if (!FSQLLogStarted) {
      static const unsigned char bom[2] = {0xFF, 0xFE};
      SQLLogStream->WriteBuffer(bom, 2);
      FSQLLogStarted = true;
    }
    // Pieces end before a byte that starts a character, so that each is read as it would be
    // within the whole text.
    std::string bytes;
    for (size_t at = 0; at < utf8.size();) {
      size_t end = std::min(utf8.size(), at + SQLLogPiece);
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
      const std::u16string wide = Utf8ToUtf16(utf8.substr(at, end - at));
      bytes.clear();
      bytes.reserve(wide.size() * 2);
      for (char16_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
      }
      SQLLogStream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      at = end;
    }
    if (flush) SQLLogStream->FlushBuffer();
  } catch (const std::exception& e) {
    SQLLogFailed(e);
  }
}

void TBaseImportEngine::SQLLogFailed(const std::exception& e) {
  if (FSQLLogError.empty())
    FSQLLogError = NamedTextFmt("sSQLLogFailed", "The SQL log file %s cannot be written: %s. The run is stopped.",
                                ProjectInfo->DataOptions().SQLLogFileName, MessageOf(e));
  std::unique_ptr<TQuickFileStream> log = std::move(SQLLogStream);
  try {
    log.reset();  // what the buffer still holds cannot be written either
  } catch (const std::exception&) {
    // The log failure is already recorded in FSQLLogError and stops the run.
  }
}

void TBaseImportEngine::CheckSQLLog() {
  if (FSQLLogError.empty() || FSQLLogRaised) return;
  FSQLLogRaised = true;
  throw ERunStopped(FSQLLogError);
}

void TBaseImportEngine::LogBlockText(TQuickMemoryStream& stream) {
  if (!SQLLogStream || ProjectInfo->DataOptions().SQLLogFailedOnly) return;
  ++StatementNo;
  WriteSQLLog(CRLF + Engine().CommentText(FormatText("Statement: %d", {StatementNo})) + CRLF);
  WriteSQLLog(StreamView(stream));
}

void TBaseImportEngine::LogBlockError(std::string_view text, const std::exception& e) {
  if (!SQLLogStream) return;
  if (ProjectInfo->DataOptions().SQLLogFailedOnly) WriteSQLLog(text);
  WriteSQLLog(Engine().CommentText("Error: " + MessageOf(e)) + CRLF + CRLF, true);
}

int64_t TBaseImportEngine::ExecuteBlock(TQuickMemoryStream& stream, std::string* keepOnFailure, bool logFailure) {
  struct Emptied {
    TQuickMemoryStream& s;
    ~Emptied() { EmptyStream(s); }
  } emptied{stream};
  if (FScriptMode) {
    stream.Seek(0, TSeekOrigin::soEnd);
    stream.WriteBuffer(CRLF.data(), static_cast<int64_t>(CRLF.size()));
    ConvertScriptEncoding(stream);
    if (stream.Size() > 0) ScriptStream->WriteBuffer(stream.Memory(), stream.Size());
    return 0;
  }
  LogBlockText(stream);
  stream.SetPosition(0);
  try {
    return ExecuteScript(stream);
  } catch (const std::exception& e) {
    // A part of a refused block that is split again is no failed statement of the
    // failed-only log: its rows go again.
    if (logFailure || !ProjectInfo->DataOptions().SQLLogFailedOnly) LogBlockError(StreamView(stream), e);
    if (keepOnFailure) {
      keepOnFailure->clear();
      std::swap(stream.Text(), *keepOnFailure);
      stream.TextChanged();
    }
    throw;
  }
}

bool TBaseImportEngine::SendBlock(TQuickMemoryStream& stream) {
  stream.SetPosition(0);
  bool sent = false;
  try {
    sent = SendScript(stream);
  } catch (const std::exception& e) {
    LogBlockText(stream);
    LogBlockError(StreamView(stream), e);
    EmptyStream(stream);
    throw;
  }
  if (!sent) return false;  // the stream is left to ExecuteBlock
  auto block = std::make_unique<TSentBlock>();
  LogBlockText(stream);
  if (stream.Size() <= KeptBlockBytes) {
    // Kept for the failed-only log and a retry of its rows: the text changes places with the
    // memory of an earlier kept statement, which the next block is formatted into.
    FSpareText.clear();
    std::swap(stream.Text(), FSpareText);
    stream.TextChanged();
    block->Text = std::move(FSpareText);
    block->HasText = true;
  } else if (SQLLogStream && ProjectInfo->DataOptions().SQLLogFailedOnly) {
    block->Text = StreamText(stream);
  }
  EmptyStream(stream);
  FSentBlock = std::move(block);
  return true;
}

void TBaseImportEngine::ReadSentBlockResult(TSentBlock& block) {
  try {
    ReadScriptResult();
  } catch (const std::exception& e) {
    LogBlockError(block.Text, e);
    throw;
  }
}
