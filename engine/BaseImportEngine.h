#pragma once
// TBaseImportEngine runs one migration project: it copies the rows of every table of the
// project's ImportTableList from the source database into the destination database (or
// writes the same statements into an SQL script file), runs the user scripts before and
// after the copy on both sides, keeps destination transactions by the data options,
// counts rows and tables, writes the failed-SQL log, and reports everything through its
// three callbacks (progress, log line, error decision); it never shows anything itself.
// The target's import engine derives from it and fills the abstract operations; the
// global engine object (GetGlobalEngine) answers quoting, comments, the destination
// script parser and destination transactions. The caller creates the engine, sets the
// members, calls Execute once, reads ResultState and ResultText and frees it. Everything
// runs synchronously in the caller's thread; AbortRequested may be set from a callback.
//
// In direct mode a row block is sent (SendScript) and its result is read (ReadScriptResult)
// only before the next statement on the destination: the next block is read and formatted
// while the server works on it. At most one block is at the server; its result is handled
// as if it had been waited for at once, and a table never ends with a block outstanding.
// While a block is at the server the callbacks must not use the destination connection.
//
// Statement text (the block stream, ExecuteScript's input, the script pieces) is UTF-8;
// the failed-SQL log is written as UTF-16LE with a byte-order mark.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BaseInsertFormatter.h"
#include "CoreMeta.h"
#include "Exception.h"

class TMetaDatabase;
class TProjectInfo;
class TImportTable;
class TStream;
class TStringList;
class TQuickMemoryStream;
class TQuickFileStream;
class TCoreInsertExtractor;
class TBaseParser;
class ERowError;

// Raised by the target side when a table cannot be updated.
class EImportEngineError : public Exception {
 public:
  using Exception::Exception;
};

// A failure that ends the run whatever the error decision: the SQL log cannot be written,
// the destination connection is gone. The message says what the destination holds.
class ERunStopped : public Exception {
 public:
  using Exception::Exception;
};

enum class TImportState : uint8_t { isNone, isCompleted, isAborted, isInterrupted, isCompletedWithErrors };

// The answer of OnError. The engine sets it to iedAbort before asking.
enum class TImportErrorDecision : uint8_t { iedAbort, iedRollback, iedIgnore, iedIgnoreAll };

// Progress codes of OnProgress.
namespace ImportProgress {
constexpr int Start = 1;          // value: number of tables
constexpr int StepDone = 2;       // value: -1, a table step is over
constexpr int StepTitle = 3;      // text
constexpr int Finished = 7;       // text: the short result text
constexpr int ErrorText = 12;     // text
constexpr int TaskState = 14;     // value: 4, the step is marked aborted
constexpr int StepState = 15;     // value: 1 completed, 2 failed, 5 completed with errors
constexpr int ErrorRow = 16;      // text
constexpr int RowsInTable = 100;  // value: source row count, -1 when unknown
constexpr int RowsRead = 101;
constexpr int RowsInserted = 102;
constexpr int RowsFailed = 103;
constexpr int RowsUpdated = 104;
constexpr int Operation = 105;  // text
constexpr int TableDone = 107;  // value: 0
// value: the rows the run had inserted or updated. The run's destination transaction was
// rolled back: the destination holds none of the rows of its tables; the current table's
// counters were set already, the tables before count their inserted and updated rows as failed.
constexpr int RunRolledBack = 108;
}  // namespace ImportProgress

// The statements of the temporary table of an update mode (filled by the target).
class TTemporaryTable {
 public:
  std::string DropSQL;
  std::string CreateSQL;
  std::string TableName;  // quoted
  std::string UpdateSQL;
  std::string InsertSQL;
  std::string TruncateSQL;
  std::string FieldList;  // comma-separated quoted column list
};

class TBaseImportEngine {
 public:
  // Numeric codes carry value and an empty text; text codes (3, 7, 12, 16, 105) carry the
  // text and value 0. The text is valid during the call only.
  using TProgressEvent =
      std::function<void(TBaseImportEngine& sender, int code, int64_t value, const std::string& text)>;
  using TLogEvent = std::function<void(TBaseImportEngine& sender, const std::string& text, bool blankLineBefore,
                                       bool isError, bool bold)>;
  using TErrorEvent =
      std::function<void(TBaseImportEngine& sender, const Exception& e, TImportErrorDecision& decision)>;
  using TAbortQueryEvent = std::function<void(TBaseImportEngine& sender, bool& abort)>;

  TBaseImportEngine();
  virtual ~TBaseImportEngine();
  TBaseImportEngine(const TBaseImportEngine&) = delete;
  TBaseImportEngine& operator=(const TBaseImportEngine&) = delete;

  TMetaDatabase* DestDatabase = nullptr;            // the target model in script mode, the data connection otherwise
  std::unique_ptr<TQuickMemoryStream> BlockStream;  // one block's statements; lives during Execute
  std::unique_ptr<TQuickFileStream> ScriptStream;   // script mode only
  std::unique_ptr<TQuickFileStream> SQLLogStream;   // with UseSQLLogFile only
  int32_t TablesProcessed = 0;
  int32_t TablesSucceeded = 0;
  int64_t RecordsProcessed = 0;  // of the current table
  int64_t RecordsInserted = 0;
  int64_t RecordsUpdated = 0;
  int64_t RecordsFailed = 0;
  bool AbortRequested = false;  // set by the caller; honoured at the next row
  bool RollbackRequested = false;
  bool IgnoreAllErrors = false;
  bool ImportDataOnly = false;  // rows go into existing tables: user scripts, update modes
  std::unique_ptr<TTemporaryTable> TemporaryTable;
  TErrorEvent OnError;
  TCoreDatabase* SourceDatabase = nullptr;  // connected by the caller; not owned
  TProjectInfo* ProjectInfo = nullptr;      // not owned
  TImportTable* CurrentTable = nullptr;
  bool LoadingStarted = false;
  int32_t BlocksSinceCommit = 0;
  int64_t PendingRecords = 0;
  int64_t LastStatusTick = 0;
  TLogEvent OnLog;
  TProgressEvent OnProgress;
  std::string ResultText;
  TImportState ResultState = TImportState::isNone;
  TAbortQueryEvent OnAbortQuery;
  int32_t StatementNo = 0;         // last statement number written to the SQL log
  int32_t UserScriptFailures = 0;  // failed user-script statements of the run

  // The whole run. Never raises: the outcome is in ResultState and ResultText.
  void Execute();

 protected:
  virtual std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() = 0;
  virtual TDataImportMode SetupInsertFormatter(TBaseInsertFormatter& formatter, const TImportTable& table);
  // Re-encodes a block (UTF-8) in place before it goes into the script file.
  virtual void ConvertScriptEncoding(TQuickMemoryStream& stream) = 0;
  virtual void PrepareTemporaryTable(const TImportTable& table, TTemporaryTable& temporaryTable) = 0;
  // Runs the SQL text of the stream (UTF-8, from its start) on DestDatabase; the rows affected.
  virtual int64_t ExecuteScript(TStream& stream) = 0;
  // Sends the SQL text of the stream (UTF-8, from its start) to DestDatabase and returns
  // without waiting; ReadScriptResult must follow before any other statement on it. False
  // when the text cannot go out that way: it then runs through ExecuteScript. Only row
  // blocks of direct mode are sent so.
  virtual bool SendScript(TStream& stream);
  // Waits for the result of the statement SendScript sent: the rows affected; raises the
  // server's error.
  virtual int64_t ReadScriptResult();
  // The largest statement the destination takes, 0 for no limit (direct mode only), and
  // how a refused row names that limit.
  virtual int64_t GetMaxStatementBytes();
  virtual std::string GetStatementLimitText();
  // True when the error says that the destination connection is gone.
  virtual bool ConnectionLost(const std::exception& e);
  // True when a row block statement that failed on the table the current table's blocks go
  // into (its temporary table in the update modes) left none of its rows there, so that they
  // can be sent again. False here: a target must know it.
  virtual bool FailedStatementLeavesNoRow();
  // The row of the statement that has just failed with e at which the destination stopped it
  // (1 for its first row), asked before any other statement reaches the destination; 0 when
  // it is not known. 0 here.
  virtual int64_t FailedStatementRow(const std::exception& e);
  // True when the table's destination table exists and holds a row (direct mode only).
  virtual bool DestinationTableHoldsRows(const TImportTable& table);
  // "Insert New" through the temporary table in direct mode: which rows of the block (each
  // "(value, ...)" as the formatter wrote it) may be new to the destination, by their place;
  // the others hold a key the destination has already, and need not go into the temporary
  // table. Empty when that is not known: every row goes. Nothing here.
  virtual std::vector<bool> RowsToSend(const std::vector<std::string_view>& rows);
  virtual void DoBlockStart() {}
  virtual void DoBlockFailed() {}
  virtual std::string GetScriptHeader() { return {}; }
  virtual std::string GetScriptFooter() { return {}; }
  // Run on the destination (or written into the script file) before and after each of the
  // user's own scripts there: the session settings the header made for the copy are put
  // aside, so that the user's statements run as the session would run them, and taken up
  // again for the copy. Empty here.
  virtual std::string GetUserScriptPrologue() { return {}; }
  virtual std::string GetUserScriptEpilogue() { return {}; }
  // A statement of the user's destination script as the script file holds it, so that the
  // target's client reads it as one statement. The text itself here.
  virtual std::string ScriptFileStatement(const std::string& text) { return text; }
  // "INSERT INTO <table>(<columns>) VALUES" CR LF.
  virtual std::string BuildInsertHeader(const TImportTable& table, const TTemporaryTable* temporaryTable);
  virtual std::string GetStatementTerminator(const TImportTable& table, const TTemporaryTable* temporaryTable) = 0;
  virtual std::string GetStartTransactionSQL() = 0;
  virtual std::string GetCommitSQL() = 0;
  virtual std::string GetRollbackSQL() = 0;
  virtual std::string GetBlockTrailer() { return {}; }
  // Extractor callbacks.
  virtual void OnTableStart(TCoreInsertExtractor& sender);
  virtual void OnTableEnd(TCoreInsertExtractor& sender);
  virtual void OnBlockStart(TCoreInsertExtractor& sender, int64_t rowsSoFar);
  // The row extractor of the source connection kind, wired to this engine.
  virtual std::unique_ptr<TCoreInsertExtractor> CreateExtractor();

  bool ScriptMode() const { return FScriptMode; }
  // The text through ExecuteBlock (script file or destination plus SQL log); 0 for empty text.
  // Without logFailure a failing statement is left out of the failed-only SQL log.
  int64_t ExecuteText(const std::string& text, bool logFailure = true);
  // The text through ExecuteScript only; 0 for empty text.
  int64_t ExecuteDirect(const std::string& text);

 private:
  struct TSentBlock;
  void RunSteps();
  void ImportTable();
  int64_t CountRecords();
  void DoLoadRecord(TCoreInsertExtractor& sender, int64_t recNo, bool& stop);
  void DoSaveBlock(TCoreInsertExtractor& sender, int64_t fromRec, int64_t toRec, const std::string& text, bool isLast);
  void ApplyTemporaryTable(bool showStatus, int64_t& inserted, int64_t& updated);
  // Takes out of the block the rows that RowsToSend leaves out, adding their numbers to
  // skipped; true when no row is left.
  bool LeaveOutRowsThere(int64_t fromRec, int64_t toRec, std::vector<int64_t>& skipped);
  // The block-start work of OnBlockStart: a block group's transaction, DoBlockStart.
  void StartBlock();
  // Steps of an executed block: group commit, trailer, counts.
  void BlockExecuted(bool showStatus, bool isLast);
  void CommitBlockGroup();
  // Adds the rows of the executed blocks (through the temporary table if there is one) to the counts.
  void CountPendingRows(bool showStatus);
  // A failed block: counts, log, transaction; then the error decision. A block whose own
  // statement failed (statement) and that left no row behind has its rows sent again (in
  // parts) when the decision goes on, so that only the rows the destination refuses fail.
  void BlockFailed(const std::exception& e, TSentBlock* statement = nullptr);
  // The rows of a failed block again, in parts down to the rows the destination refuses;
  // then the block counts as executed. failedRow: the block statement's row that the
  // destination stopped at (FailedStatementRow), 0 when not known.
  void RetryBlockRows(TSentBlock& block, const std::vector<std::string_view>& rows, int64_t failedRow);
  // The failed block's rows, when they can be sent again, and the row its statement failed
  // at (failedRow); empty otherwise.
  std::vector<std::string_view> RetryableRows(const TSentBlock* statement, const std::exception& e, int64_t& failedRow);
  // FailedStatementRow, as a hint: 0 when asking fails, since the parts are then searched
  // without it.
  int64_t FailedRowHint(const std::exception& e);
  // A row the extractor could not copy: counted as failed, logged; then the error decision.
  void RowFailed(int64_t recNo, const ERowError& e);
  // Ends a block group the last saved block left open: its commit and its rows' count.
  void CloseBlockGroup();
  // Sends the block and logs it; false (nothing logged) when it is left to ExecuteBlock.
  bool SendBlock(TQuickMemoryStream& stream);
  // Reads the sent block's result; an error goes into the SQL log and on.
  void ReadSentBlockResult(TSentBlock& block);
  // Waits for the block at the server and handles its result and a block start put off
  // meanwhile; false when no block was at the server.
  bool FinishSentBlock();
  // keepOnFailure: a failing statement's text is moved there; logFailure as for ExecuteText.
  int64_t ExecuteBlock(TQuickMemoryStream& stream, std::string* keepOnFailure = nullptr, bool logFailure = true);
  void LogBlockText(TQuickMemoryStream& stream);
  void LogBlockError(std::string_view text, const std::exception& e);
  // Writes into the SQL log, piece by piece (a statement's text is not copied whole); a
  // failure ends the log (SQLLogFailed) without raising.
  void WriteSQLLog(std::string_view utf8, bool flush = false);
  void SQLLogFailed(const std::exception& e);
  // Raises the log's failure once, as ERunStopped, where no statement is unsettled.
  void CheckSQLLog();
  // The row counts of the current table to the run log.
  void LogTableCounts();
  // A table whose copy stops the run: its processed rows are those that went to the
  // destination or failed on their own (not those read after them), and when the run's
  // transaction is to be rolled back its inserted and updated rows count as failed; the
  // counters go out and into the run log.
  void SettleStoppedTable(const std::exception_ptr& error);
  // True when the run that the exception ends rolls back its destination transaction (or the
  // server did, when the connection was lost in it).
  bool RunRollsBack(const std::exception& e) const;
  // After that rollback: what it took back, to the run log and as progress 108.
  void ReportRunRolledBack();
  void RunUserScript(const TStringList& lines, bool sourceSide, bool defaultAbort);
  void SetSourceTransactionMode();
  void CloseSourceTransaction();
  void Prepare();
  void Complete();
  void StartDestTransaction(bool announce);
  void CommitDestTransaction(bool announce);
  void RollbackDestTransaction();
  void HandleError(const std::exception& e, bool defaultAbort);
  void LogMessage(const std::string& text, bool blankLineBefore, bool isError, bool bold);
  void DoProgress(int code, int64_t value);
  void DoProgressText(int code, const std::string& text);
  std::unique_ptr<TBaseParser> CreateScriptParser(TServerKind serverKind);
  void CloseOutputFiles(bool flush);

  bool FScriptMode = false;
  bool FSQLLogStarted = false;             // the byte-order mark is written
  std::unique_ptr<TSentBlock> FSentBlock;  // the block at the server, in direct mode
  bool FBlockStartDeferred = false;        // OnBlockStart came while a block was at the server
  // Rows that failed on their own since the last saved block, by row number: a block whose
  // rows all failed is never saved, so its failures must not be taken off the next block.
  std::vector<int64_t> FRowsFailedInBlock;
  std::string FSQLLogError;  // why the SQL log could not be written
  bool FSQLLogRaised = false;
  bool FDestinationLost = false;  // the destination connection is gone
  int64_t FLastSentRow = 0;       // the last row of the current table's last block handed to the destination
  int64_t FRunRowsStored = 0;     // rows the run's tables inserted or updated
  // The current table's statement pieces, for sending a failed block's rows again.
  std::string FBlockHeader, FBlockTerminator;
  int FRowRetry = -1;      // FailedStatementLeavesNoRow of the current table: -1 not asked yet
  std::string FSpareText;  // the memory of the last block kept while it was at the server
  // Rows went into the temporary table since it was made.
  bool FTemporaryRows = false;
};

// The monotonic tick count in milliseconds.
int64_t ImportTickCount();
