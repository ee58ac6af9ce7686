#pragma once
// TMyImportEngine, the import engine of the MySQL target: the MySQL statements of the run
// (script header and footer, transactions, statement ends), the temporary table of the
// update modes and the execution of statement blocks on a TMyDatabase. Made by the
// engine object's CreateImportEngine; used like its base, by one thread.
//
// A run that switches foreign key checks off switches them on again at its end, also when
// it ends with an error; each run reads and writes only the tables of its project, and the
// temporary tables of the update modes are session-private and named past the tables there,
// so they never meet or hide a user's table.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BaseImportEngine.h"
#include "MyInsertFormatter.h"

class TMyDatabase;
class TMyProjectInfo;

class TMyImportEngine : public TBaseImportEngine {
 public:
  TMyImportEngine();
  ~TMyImportEngine() override;

 protected:
  std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() override;
  void ConvertScriptEncoding(TQuickMemoryStream& stream) override;
  void PrepareTemporaryTable(const TImportTable& table, TTemporaryTable& temporaryTable) override;
  int64_t ExecuteScript(TStream& stream) override;
  // A single statement goes out with mysql_send_query; its result is read by
  // ReadScriptResult with mysql_read_query_result, before anything else on the connection.
  bool SendScript(TStream& stream) override;
  int64_t ReadScriptResult() override;
  // The destination's max_allowed_packet, less room for the packet around the statement.
  int64_t GetMaxStatementBytes() override;
  std::string GetStatementLimitText() override;
  bool ConnectionLost(const std::exception& e) override;
  // The current table's (or its temporary table's) storage engine keeps transactions.
  bool FailedStatementLeavesNoRow() override;
  // The ROW_NUMBER of the failure in the session's diagnostics (MariaDB 10.7 and later), else
  // the row an error message ends with ("... at row 3").
  int64_t FailedStatementRow(const std::exception& e) override;
  bool DestinationTableHoldsRows(const TImportTable& table) override;
  // The block's keys go into a table of the key columns' types, and the server names those
  // the destination does not hold, by the statement that inserts from the temporary table.
  std::vector<bool> RowsToSend(const std::vector<std::string_view>& rows) override;
  std::string GetScriptHeader() override;
  std::string GetScriptFooter() override;
  // The session's own sql_mode for the user's scripts; after them the copy's again, built on
  // the mode they leave, which the footer gives back.
  std::string GetUserScriptPrologue() override;
  std::string GetUserScriptEpilogue() override;
  // Ended by a semicolon; one with semicolons of its own (a routine's body) between
  // DELIMITER commands, as the mysql client reads them.
  std::string ScriptFileStatement(const std::string& text) override;
  std::string GetStatementTerminator(const TImportTable& table, const TTemporaryTable* temporaryTable) override;
  // The base head, kept to tell the table's row blocks by it (SendScript).
  std::string BuildInsertHeader(const TImportTable& table, const TTemporaryTable* temporaryTable) override;
  std::string GetStartTransactionSQL() override { return "START TRANSACTION;"; }
  std::string GetCommitSQL() override { return "COMMIT;"; }
  std::string GetRollbackSQL() override { return "ROLLBACK;"; }

 private:
  TMyProjectInfo& MyProject() const;
  TMyDatabase& MyDestination() const;
  // Restores the session settings the header changed, when the footer did not run.
  void RestoreSessionNoThrow() noexcept;
  void RequireNoResultPending() const;

  bool FSessionChanged = false;  // the header ran on the destination connection
  bool FResultPending = false;   // SendScript sent a statement whose result is unread
  // The INSERT head of the current table's row blocks, when it is one statement by itself
  // (its names are quoted): a row block that begins with it is that one statement, since
  // the MySQL formatter's values hold nothing outside their quotes that ends a statement or
  // opens a comment. Empty when the head is not one statement, or for none yet.
  std::string FOneStatementHead;
  // The destination's columns of the run's tables (TMyInsertFormatter::CatalogueColumns),
  // read with its first table.
  TMyColumnDigits FColumns;
  bool FColumnsRead = false;
  // "Insert New" in a live run: the table that a block's keys go into, to be looked up in
  // the destination as the temporary table's rows are (RowsToSend).
  struct TNewKeyLookup {
    bool Active = false;
    std::vector<size_t> Places;  // of the key values among a row's values
    std::string TableName;       // quoted, session-private
    std::string Columns;         // its columns: the row's place in the block, then the keys
    std::string CreateHead;      // CREATE TEMPORARY TABLE with the place's column, then an engine
    std::string CreateTail;      // the SELECT of the key columns
    std::string SelectSQL;       // the places of the rows whose key the destination lacks
    bool Made = false, InMemory = false;
  } FNewKeys;
  void MakeKeyTable();
  void EmptyKeyTable();
  // The destination's diagnostics name the row a statement failed at; false once it is seen
  // that they do not.
  bool FDiagnosticsRow = true;
};

// Runs the SQL text of the stream (UTF-8, from its start) on the database's connection and
// answers the rows the server reports as affected (summed over the statements). An empty
// stream returns 0 without contacting the server. Server errors raise EMySQLError.
int64_t ExecuteMySQLScript(TMyDatabase& database, TStream& stream);
// True unless the text is one statement for certain: a semicolon outside quoted strings and
// names, a comment, or a quote left open make it a script for the parser.
bool MayHoldSeveralMySQLStatements(std::string_view text);

// The row number a server's error message ends with ("Data too long for column 'name' at row
// 3"), 0 when it ends otherwise.
int64_t MySQLMessageRow(std::string_view message);

// The column names of a table of the connected database's current schema, in order.
std::vector<std::string> ReadMyTableColumns(TMyDatabase& database, const std::string& table);
// The columns of the table's PRIMARY index, else of its first unique index; empty when it
// has neither.
std::vector<std::string> ReadMyTableKeyColumns(TMyDatabase& database, const std::string& table);

// The name of the temporary table of an update mode for the table, unquoted: "tmp_" + table
// + "_" + time, within the 64 characters a MySQL name may have. A longer one keeps the
// table's name in front, cut, with a hash of the whole name behind it, so that two long
// names alike in front still differ. A name that taken() answers true for is passed by
// with a number added, until one is free.
std::string MyTemporaryTableName(const std::string& table, const std::string& time,
                                 const std::function<bool(const std::string&)>& taken = {});
