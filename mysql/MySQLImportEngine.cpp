#include "MySQLImportEngine.h"

#include <mysql.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "DateTime.h"
#include "MyEngine.h"
#include "MyInsertFormatter.h"
#include "MyProfileClasses.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"
#include "MySQLParser.h"
#include "MySQLTables.h"
#include "QuickFileStream.h"
#include "QuickMemoryStream.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

const std::string CRLF = "\r\n";

TBaseEngine& Engine() {
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) throw Exception("No target engine is set up");
  return *engine;
}

// The name of a charset display text such as "latin1 (ISO 8859-1 West European)".
std::string CharsetName(const std::string& text) {
  const size_t p = text.find(" (");
  return Trim(p == std::string::npos ? text : text.substr(0, p));
}

void RequireConnected(TMyConnection& connection) {
  if (!connection.Connected()) throw EMySQLError("Not connected to MySQL server " + connection.Where(), 0);
}

// The results of the statement sql whose first result the client library has read: the rows
// affected, summed over them.
int64_t CollectResults(TMyConnection& connection, std::string_view sql) {
  MYSQL* h = connection.Handle();
  int64_t affected = 0;
  for (;;) {
    if (MYSQL_RES* r = mysql_store_result(h)) {
      mysql_free_result(r);
    } else if (mysql_field_count(h) != 0) {
      connection.RaiseLastError(std::string(sql));
    } else {
      const my_ulonglong n = mysql_affected_rows(h);
      if (n != my_ulonglong(-1)) affected += int64_t(n);
    }
    const int next = mysql_next_result(h);
    if (next > 0) connection.RaiseLastError(std::string(sql));
    if (next != 0) break;
  }
  return affected;
}

int64_t RunStatement(TMyConnection& connection, const char* sql, size_t size) {
  RequireConnected(connection);
  if (mysql_real_query(connection.Handle(), sql, size) != 0) connection.RaiseLastError(std::string(sql, size));
  return CollectResults(connection, std::string_view(sql, size));
}

// The text of a stream as one buffer: a memory stream's own, else a copy in holder.
const char* StreamBuffer(TStream& stream, std::string& holder) {
  if (auto* quick = dynamic_cast<TQuickMemoryStream*>(&stream)) return quick->Memory();
  stream.SetPosition(0);
  holder = stream.ReadAll();
  return holder.data();
}

}  // namespace

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;

// The bytes of w that may be c, each marked by its high bit: a byte that is c always is, so no
// byte before the first marked one (in memory order) is c; on a little-endian machine the
// first marked byte is the first c.
constexpr uint64_t MayHold(uint64_t w, unsigned char c) {
  const uint64_t v = w ^ (kOnes * c);
  return (v - kOnes) & ~v & 0x8080808080808080ULL;
}

// The place in its word of the first byte marked.
inline size_t FirstMarked(uint64_t marks) {
  if constexpr (std::endian::native == std::endian::big) return size_t(std::countl_zero(marks)) / 8;
  return size_t(std::countr_zero(marks)) / 8;
}

// The place of the first byte of p from i on that is one of set, or n when none is (also
// when i is past n).
template <size_t K>
size_t FirstOf(const char* p, size_t i, size_t n, const std::array<char, K>& set) {
#if defined(__SSE2__)
  // Sixteen bytes at a time.
  __m128i wanted[K];
  for (size_t k = 0; k < K; ++k) wanted[k] = _mm_set1_epi8(set[k]);
  while (i + 16 <= n) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i m = _mm_cmpeq_epi8(w, wanted[0]);
    for (size_t k = 1; k < K; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(w, wanted[k]));
    if (const int bits = _mm_movemask_epi8(m)) return i + size_t(std::countr_zero(unsigned(bits)));
    i += 16;
  }
#endif
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    uint64_t m = 0;
    for (size_t k = 0; k < K; ++k) m |= MayHold(w, static_cast<unsigned char>(set[k]));
    if (m) return i + FirstMarked(m);
    i += 8;
  }
  for (; i < n; ++i)
    for (size_t k = 0; k < K; ++k)
      if (p[i] == set[k]) return i;
  return n;
}

// The place of the quote c that closes the literal or name opened at i, or n when none does:
// doubled quotes, and backslash escapes outside names.
size_t ClosingQuote(const char* p, size_t i, size_t n, char c) {
  const bool escapes = c != '`';
  const std::array<char, 2> ends = {c, '\\'};
  const std::array<char, 1> end = {c};
  size_t j = i + 1;
  for (;;) {
    j = escapes ? FirstOf(p, j, n, ends) : FirstOf(p, j, n, end);
    if (j >= n) return n;
    if (p[j] == '\\' && escapes) {
      j += 2;
    } else if (j + 1 < n && p[j + 1] == c) {
      j += 2;
    } else {
      return j;
    }
  }
}

}  // namespace

bool MayHoldSeveralMySQLStatements(std::string_view text) {
  const size_t n = text.size();
  const char* p = text.data();
  static constexpr std::array<char, 7> kOpeners = {'\'', '"', '`', ';', '#', '-', '/'};
  for (size_t i = 0; i < n; ++i) {
    // Past the bytes that open no quote, statement end or comment.
    i = FirstOf(p, i, n, kOpeners);
    if (i >= n) break;
    const char c = p[i];
    switch (c) {
      case '\'':
      case '"':
      case '`': {
        const size_t j = ClosingQuote(p, i, n, c);
        if (j >= n) return true;  // an open quote: the parser says what it is
        i = j;
        break;
      }
      case ';':
      case '#':
        return true;
      case '-':
        if (i + 1 < n && p[i + 1] == '-') return true;
        break;
      case '/':
        if (i + 1 < n && p[i + 1] == '*') return true;
        break;
      default:
        break;
    }
  }
  return false;
}

namespace {

bool IsBlankText(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) > ' ') return false;
  return true;
}

std::vector<std::string> QueryColumn(TMyDatabase& database, const std::string& sql) {
  std::vector<std::string> out;
  TMyQuery q(database.Connection(), sql);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Fields(0).AsString());
  q.Close();
  return out;
}

// Keeps the session's sql_mode in @OLD_SQL_MODE and adds the copy's modes to it.
std::string CopySqlModeStatement() {
  return "SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=CONCAT_WS(',', NULLIF(@@SQL_MODE, ''), 'STRICT_ALL_TABLES', "
         "'NO_AUTO_VALUE_ON_ZERO');";
}

}  // namespace

// ---- routines ----

int64_t ExecuteMySQLScript(TMyDatabase& database, TStream& stream) {
  const int64_t size = stream.Size();
  if (size <= 0) return 0;
  std::string copy;
  const char* text = StreamBuffer(stream, copy);
  const size_t n = size_t(size);
  if (IsBlankText(text, n)) return 0;
  TMyConnection& connection = database.Connection();
  // One statement (every row block of a direct run): sent as it is.
  if (std::char_traits<char>::find(text, n, ';') == nullptr) return RunStatement(connection, text, n);
  TMyParser parser;
  parser.ParseText(std::string(text, n));
  int64_t affected = 0;
  for (const auto& st : parser.Statements) {
    if (st->IsDelimiter() || st->IsEmpty()) continue;
    const std::string sql = st->GetText();
    affected += RunStatement(connection, sql.data(), sql.size());
  }
  return affected;
}

std::vector<std::string> ReadMyTableColumns(TMyDatabase& database, const std::string& table) {
  return QueryColumn(database,
                     "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                     "TABLE_NAME = " +
                         MySQLStringLiteral(table) + " ORDER BY ORDINAL_POSITION");
}

std::vector<std::string> ReadMyTableKeyColumns(TMyDatabase& database, const std::string& table) {
  std::vector<std::string> columns;
  TMyQuery q(database.Connection(),
             "SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
             "TABLE_NAME = " +
                 MySQLStringLiteral(table) +
                 " AND NON_UNIQUE = 0 ORDER BY INDEX_NAME <> 'PRIMARY', INDEX_NAME, SEQ_IN_INDEX");
  q.Open();
  std::string chosen;
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string index = q.Fields(0).AsString();
    if (chosen.empty()) chosen = index;
    if (index != chosen) break;
    columns.push_back(q.Fields(1).AsString());
  }
  q.Close();
  return columns;
}

// ---- the engine ----

TMyImportEngine::TMyImportEngine() = default;

TMyImportEngine::~TMyImportEngine() {
  RestoreSessionNoThrow();
}

TMyProjectInfo& TMyImportEngine::MyProject() const {
  auto* project = dynamic_cast<TMyProjectInfo*>(ProjectInfo);
  if (!project) throw EConvertError("The project of a MySQL import is not a MySQL project");
  return *project;
}

TMyDatabase& TMyImportEngine::MyDestination() const {
  auto* database = dynamic_cast<TMyDatabase*>(DestDatabase);
  if (!database) throw EConvertError("The destination of a MySQL import is not a MySQL database");
  return *database;
}

std::unique_ptr<TBaseInsertFormatter> TMyImportEngine::CreateInsertFormatter() {
  auto formatter = std::make_unique<TMyInsertFormatter>();
  // The destination's columns of every table of the run, read with the first table's (after
  // the user scripts before the copy, which may change them) instead of one query a table.
  auto* database = dynamic_cast<TMyDatabase*>(DestDatabase);
  if (!ScriptMode() && database && database->Connection().Connected() &&
      (database->ServerVersion() == 0 || database->ServerVersion() >= 50000) && ProjectInfo) {
    if (!FColumnsRead) {
      std::vector<std::string> tables;
      const auto& list = ProjectInfo->ImportTableList();
      for (int i = 0; i < list.Count(); ++i) {
        const std::string& name = list.GetItem(i)->DestTable;
        if (!name.empty() && std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(name);
      }
      FColumns = ReadMyColumnDigits(*database, tables);
      FColumnsRead = true;
    }
    formatter->CatalogueColumns = &FColumns;
  }
  return formatter;
}

void TMyImportEngine::ConvertScriptEncoding(TQuickMemoryStream& stream) {
  const std::string charset = CharsetName(MyProject().GetMyDestSQLScript().FileCharset);
  if (!charset.empty()) ReencodeScript(stream, charset);
}

std::string TMyImportEngine::GetScriptHeader() {
  // A run starts: the destination's columns are read anew with its first table.
  FColumnsRead = false;
  FColumns.clear();
  FDiagnosticsRow = true;
  const std::string charset = CharsetName(MyProject().GetMyDestSQLScript().FileCharset);
  std::string text;
  if (ScriptMode() && !charset.empty()) {
    // A set no script file can be in is refused before anything is written.
    ScriptFileEncoding(charset);
    text = "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;" + CRLF +
           "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;" + CRLF +
           "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;" + CRLF +
           // A server older than 5.5.3 knows no utf8mb4: it reads the file as utf8 instead.
           (SameText(charset, "utf8mb4") ? "/*!40101 SET NAMES utf8 */;" + CRLF + "/*!50503 SET NAMES utf8mb4 */;"
                                         : FormatText("/*!40101 SET NAMES %s */;", {charset})) +
           CRLF;
  }
  // A value the column cannot hold must fail its block on every table type, not be cut
  // silently in the rows after a block's first one; and a 0 in an AUTO_INCREMENT column is
  // the row's value, kept as 0, not a request for the next number.
  if (!text.empty()) text += CRLF;
  text += CopySqlModeStatement() + CRLF;
  if (MyProject().GetMyDataOptions().DisableForeignKeyChecks)
    text += CRLF + FormatText("SET FOREIGN_KEY_CHECKS=%d;", {0}) + CRLF;
  if (!ScriptMode()) FSessionChanged = true;
  return text;
}

std::string TMyImportEngine::GetScriptFooter() {
  const std::string charset = CharsetName(MyProject().GetMyDestSQLScript().FileCharset);
  std::string text;
  if (MyProject().GetMyDataOptions().DisableForeignKeyChecks) text += CRLF + "SET FOREIGN_KEY_CHECKS=1;";
  text += CRLF + "SET SQL_MODE=@OLD_SQL_MODE;";
  if (ScriptMode() && !charset.empty()) {
    text += CRLF + "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;" + CRLF +
            "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;" + CRLF +
            "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;";
  }
  if (!ScriptMode()) FSessionChanged = false;
  return text;
}

std::string TMyImportEngine::GetUserScriptPrologue() {
  return "SET SQL_MODE=@OLD_SQL_MODE;";
}

std::string TMyImportEngine::GetUserScriptEpilogue() {
  return CopySqlModeStatement();
}

std::string TMyImportEngine::ScriptFileStatement(const std::string& text) {
  const std::string statement = TrimRight(text);
  if (!MayHoldSeveralMySQLStatements(statement)) return statement + ";";
  return "DELIMITER ;;" + CRLF + statement + CRLF + ";;" + CRLF + "DELIMITER ;";
}

void TMyImportEngine::RestoreSessionNoThrow() noexcept {
  if (!FSessionChanged) return;
  FSessionChanged = false;
  // Only a live session keeps the settings; a lost connection took them with it.
  try {
    auto* database = dynamic_cast<TMyDatabase*>(DestDatabase);
    auto* project = dynamic_cast<TMyProjectInfo*>(ProjectInfo);
    if (!database || !project || !database->Connection().Connected()) return;
    if (std::exchange(FResultPending, false)) mysql_read_query_result(database->Connection().Handle());
    std::string sql = "SET SQL_MODE=@OLD_SQL_MODE";
    if (project->GetMyDataOptions().DisableForeignKeyChecks) sql += ", FOREIGN_KEY_CHECKS=1";
    database->Connection().ExecSQL(sql);
  } catch (...) {
    // The connection failed while closing the run: the session and its settings are gone.
  }
}

std::string TMyImportEngine::BuildInsertHeader(const TImportTable& table, const TTemporaryTable* temporaryTable) {
  std::string head = TBaseImportEngine::BuildInsertHeader(table, temporaryTable);
  FOneStatementHead = MayHoldSeveralMySQLStatements(head) ? std::string() : head;
  return head;
}

std::string TMyImportEngine::GetStatementTerminator(const TImportTable&, const TTemporaryTable*) {
  return ScriptMode() ? ";" + CRLF : CRLF;
}

bool TMyImportEngine::SendScript(TStream& stream) {
  if (ScriptMode()) return false;
  const int64_t size = stream.Size();
  if (size <= 0) return false;
  std::string copy;
  const char* text = StreamBuffer(stream, copy);
  const size_t n = size_t(size);
  // Blank text and scripts of several statements run through ExecuteScript; a semicolon in
  // a value leaves a row block one statement, sent as it stands. A row block of the table's
  // head needs no look at its values (the formatter writes them so).
  const size_t head = FOneStatementHead.size();
  const bool rowBlock = head > 0 && n > head && std::memcmp(text, FOneStatementHead.data(), head) == 0;
  if (!rowBlock && (IsBlankText(text, n) || MayHoldSeveralMySQLStatements(std::string_view(text, n)))) return false;
  TMyConnection& connection = MyDestination().Connection();
  RequireConnected(connection);
  RequireNoResultPending();
  // The client library has written the whole statement when the call returns.
  if (mysql_send_query(connection.Handle(), text, static_cast<unsigned long>(n)) != 0)
    connection.RaiseLastError(std::string());
  FResultPending = true;
  return true;
}

bool TMyImportEngine::ConnectionLost(const std::exception& e) {
  const auto* error = dynamic_cast<const EMySQLError*>(&e);
  return error && IsLostConnectionError(error->Code);
}

bool TMyImportEngine::FailedStatementLeavesNoRow() {
  if (ScriptMode() || !CurrentTable) return false;
  TMyConnection& connection = MyDestination().Connection();
  if (!connection.Connected()) return false;
  // A statement on a table without transactions (MyISAM, Aria, MEMORY) that fails at a row
  // keeps the rows before it.
  const std::string table =
      TemporaryTable ? TemporaryTable->TableName : Engine().QuoteName(DestDatabase, CurrentTable->DestTable);
  std::string engineName;
  {
    TMyQuery q(connection, "SHOW CREATE TABLE " + table);
    q.Open();
    if (q.Eof() || q.FieldCount() < 2) return false;
    const std::string text = q.Fields(1).AsString();
    const size_t at = text.rfind("ENGINE=");
    if (at == std::string::npos) return false;
    const size_t from = at + 7;
    size_t to = from;
    while (to < text.size() && (std::isalnum(static_cast<unsigned char>(text[to])) || text[to] == '_')) ++to;
    engineName = text.substr(from, to - from);
  }
  if (engineName.empty()) return false;
  TMyQuery q(connection,
             "SELECT TRANSACTIONS FROM information_schema.ENGINES WHERE ENGINE = " + MySQLStringLiteral(engineName));
  q.Open();
  return !q.Eof() && SameText(q.Fields(0).AsString(), "YES");
}

int64_t MySQLMessageRow(std::string_view message) {
  static constexpr std::string_view kAtRow = " at row ";
  size_t end = message.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(message[end - 1]))) --end;
  size_t digits = end;
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(message[digits - 1]))) --digits;
  if (digits == end || end - digits > 9 || digits < kAtRow.size() ||
      message.substr(digits - kAtRow.size(), kAtRow.size()) != kAtRow)
    return 0;
  int64_t row = 0;
  for (size_t i = digits; i < end; ++i) row = row * 10 + (message[i] - '0');
  return row;
}

int64_t TMyImportEngine::FailedStatementRow(const std::exception& e) {
  const auto* error = dynamic_cast<const EMySQLError*>(&e);
  if (ScriptMode() || !error || error->Code == 0 || IsLostConnectionError(error->Code) || FResultPending) return 0;
  TMyConnection& connection = MyDestination().Connection();
  if (!connection.Connected()) return 0;
  if (FDiagnosticsRow) {
    try {
      static constexpr std::string_view kDiagnostics =
          "GET DIAGNOSTICS CONDITION 1 @tv_failed_row = ROW_NUMBER, @tv_failed_errno = MYSQL_ERRNO";
      RunStatement(connection, kDiagnostics.data(), kDiagnostics.size());
      TMyQuery q(connection, "SELECT @tv_failed_row, @tv_failed_errno");
      q.Open();
      // The first condition is the error itself unless warnings came before it.
      if (!q.Eof() && !q.Fields(0).IsNull() && !q.Fields(1).IsNull() &&
          q.Fields(1).AsInteger() == int64_t(error->Code) && q.Fields(0).AsInteger() > 0)
        return q.Fields(0).AsInteger();
      return 0;
    } catch (const EMySQLError& failure) {
      if (IsLostConnectionError(failure.Code)) return 0;
      FDiagnosticsRow = false;  // a server without ROW_NUMBER (MySQL) refuses the statement
    }
  }
  return MySQLMessageRow(error->what());
}

bool TMyImportEngine::DestinationTableHoldsRows(const TImportTable& table) {
  if (ScriptMode()) return false;
  TMyConnection& connection = MyDestination().Connection();
  if (!connection.Connected()) return false;
  // No such table: its blocks fail. The columns read for the run's tables tell it, else the catalogue.
  bool exists = false;
  if (FColumnsRead) {
    for (const auto& [name, columns] : FColumns)
      if (SameText(name, table.DestTable)) exists = true;
  } else {
    exists = !ReadMyTableColumns(MyDestination(), table.DestTable).empty();
  }
  if (!exists) return false;
  TMyQuery q(connection, "SELECT 1 FROM " + Engine().QuoteName(DestDatabase, table.DestTable) + " LIMIT 1");
  q.Open();
  return !q.Eof();
}

int64_t TMyImportEngine::GetMaxStatementBytes() {
  // The statement travels as one packet with its command byte; a little room is left.
  const int64_t packet = MyDestination().Connection().MaxAllowedPacket();
  return packet > 4096 ? packet - 1024 : packet;
}

std::string TMyImportEngine::GetStatementLimitText() {
  return "the server's max_allowed_packet of " + std::to_string(MyDestination().Connection().MaxAllowedPacket()) +
         " bytes";
}

int64_t TMyImportEngine::ReadScriptResult() {
  if (!FResultPending) throw Exception("No statement was sent to the destination");
  FResultPending = false;
  TMyConnection& connection = MyDestination().Connection();
  RequireConnected(connection);
  if (mysql_read_query_result(connection.Handle()) != 0) connection.RaiseLastError(std::string());
  return CollectResults(connection, {});
}

void TMyImportEngine::RequireNoResultPending() const {
  if (FResultPending) throw Exception("The destination connection still waits for the result of the previous block");
}

int64_t TMyImportEngine::ExecuteScript(TStream& stream) {
  RequireNoResultPending();
  // A script run reaches no server: statements meant for the destination directly (the
  // temporary table of the update modes) belong in the script, in their place.
  if (ScriptMode() && ScriptStream && !MyDestination().Connection().Connected()) {
    TQuickMemoryStream block;
    stream.SetPosition(0);
    block.CopyFrom(stream, 0);
    block.WriteBuffer(CRLF.data(), int64_t(CRLF.size()));
    ConvertScriptEncoding(block);
    if (block.Size() > 0) ScriptStream->WriteBuffer(block.Memory(), block.Size());
    return 0;
  }
  return ExecuteMySQLScript(MyDestination(), stream);
}

namespace {

constexpr size_t kMyNameCharacters = 64;

// The bytes of the first n characters of UTF-8 text.
size_t Utf8Prefix(const std::string& text, size_t n) {
  size_t at = 0;
  for (; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && n-- == 0) break;
  return at;
}

// What the update statements need to know of the destination's key columns: whether each
// is NOT NULL and whether an index of the table begins with one of them, so that a key is
// looked up row by row.
struct TKeyFacts {
  bool NotNull = false;
  bool Indexed = false;
};

TKeyFacts ReadKeyFacts(TMyDatabase& database, const std::string& table, const std::vector<std::string>& keys) {
  auto isKey = [&](const std::string& name) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, name); });
  };
  TKeyFacts facts;
  size_t notNull = 0;
  TMyQuery columns(database.Connection(),
                   "SELECT COLUMN_NAME, IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                   "AND TABLE_NAME = " +
                       MySQLStringLiteral(table));
  columns.Open();
  for (columns.First(); !columns.Eof(); columns.Next())
    if (isKey(columns.Fields(0).AsString()) && SameText(columns.Fields(1).AsString(), "NO")) ++notNull;
  columns.Close();
  facts.NotNull = notNull == keys.size();
  TMyQuery leads(database.Connection(),
                 "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                 "TABLE_NAME = " +
                     MySQLStringLiteral(table) + " AND SEQ_IN_INDEX = 1");
  leads.Open();
  for (leads.First(); !leads.Eof(); leads.Next())
    if (isKey(leads.Fields(0).AsString())) facts.Indexed = true;
  leads.Close();
  return facts;
}

TKeyFacts ModelKeyFacts(const TMetaTable* table, const std::vector<std::string>& keys) {
  TKeyFacts facts;
  const auto* my = dynamic_cast<const TMyTable*>(table);
  if (!my || keys.empty()) return facts;
  size_t notNull = 0;
  for (const std::string& k : keys) {
    const auto* field = dynamic_cast<const TMyField*>(my->Fields().FindByName(k));
    if (field && field->Flags().Has(TMyFieldFlag::myffNotNull)) ++notNull;
  }
  facts.NotNull = notNull == keys.size();
  for (int i = 0; i < my->MyIndices().Count(); ++i) {
    const TMyIndex* index = my->MyIndices().GetItem(i);
    if (index->Parts().Count() == 0) continue;
    const std::string& lead = index->Parts()[0]->FieldName();
    for (const std::string& k : keys)
      if (SameText(k, lead)) facts.Indexed = true;
  }
  return facts;
}

}  // namespace

std::string MyTemporaryTableName(const std::string& table, const std::string& time,
                                 const std::function<bool(const std::string&)>& taken) {
  for (int attempt = 0;; ++attempt) {
    const std::string suffix = "_" + time + (attempt > 0 ? "_" + std::to_string(attempt) : std::string());
    std::string name = "tmp_" + table + suffix;
    if (Utf8Length(name) > kMyNameCharacters) {
      // FNV-1a of the whole name: eight hexadecimal digits.
      uint32_t hash = 2166136261u;
      for (const char c : table) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
      char tag[16];
      std::snprintf(tag, sizeof tag, "_%08x", unsigned(hash));
      const size_t room = kMyNameCharacters - 4 - std::strlen(tag) - Utf8Length(suffix);
      name = "tmp_" + table.substr(0, Utf8Prefix(table, room)) + tag + suffix;
    }
    if (!taken || !taken(name)) return name;
  }
}

void TMyImportEngine::PrepareTemporaryTable(const TImportTable& table, TTemporaryTable& temp) {
  TBaseEngine& engine = Engine();
  auto quote = [&](const std::string& name) { return engine.QuoteName(DestDatabase, name); };
  auto* myDatabase = dynamic_cast<TMyDatabase*>(DestDatabase);
  const bool live = myDatabase && myDatabase->Connection().Connected();
  // A temporary table hides a table of its name for the session: the name must be free.
  const std::string time = FormatDateTime("hhnnsszzz", Now());
  const auto taken = [&](const std::string& name) {
    if (!live) return false;
    TMyQuery q(myDatabase->Connection(),
               "SELECT 1 FROM information_schema.TABLES WHERE "
               "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
                   MySQLStringLiteral(name));
    q.Open();
    return !q.Eof();
  };
  temp.TableName = quote(MyTemporaryTableName(table.DestTable, time, taken));
  FNewKeys = TNewKeyLookup();

  // The destination's columns and keys: from the model when it holds the table, else
  // from the server's catalogue.
  std::vector<std::string> columns, keys;
  TMetaTable* destTable = DestDatabase ? DestDatabase->Tables().FindByName(table.DestTable) : nullptr;
  if (destTable && destTable->Fields().Count() > 0) {
    for (int i = 0; i < destTable->Fields().Count(); ++i) columns.push_back(destTable->Fields().GetItem(i)->GetName());
  } else if (live) {
    columns = ReadMyTableColumns(*myDatabase, table.DestTable);
  }
  if (columns.empty()) return;  // no such table: its blocks fail on the server
  if (table.UpdateByPrimaryKey) {
    if (live) {
      keys = ReadMyTableKeyColumns(*myDatabase, table.DestTable);
    } else if (destTable) {
      TStringList names;
      engine.GetKeyFields(*destTable, names);
      keys = names.ToVector();
    }
  }
  auto findColumn = [&](const std::string& name) -> const std::string* {
    for (const std::string& c : columns)
      if (SameText(c, name)) return &c;
    return nullptr;
  };
  auto isKeyName = [&](const std::string& name) {
    for (const std::string& k : keys)
      if (SameText(k, name)) return true;
    return false;
  };

  std::string fieldList, tempFieldList, keyList, keyCondition, setList, firstKey;
  std::vector<std::string> keyNames;  // unquoted, as the destination names them
  auto addKey = [&](const std::string& q) {
    if (keyList.empty()) firstKey = q;
    keyList = AppendWithSeparator(keyList, q, ",");
    keyCondition =
        AppendWithSeparator(keyCondition, FormatText("%s.%s=%s.%s", {"desttable1", q, "temptable1", q}), " and ");
  };
  if (table.UpdateByPrimaryKey) {
    for (const std::string& k : keys) addKey(quote(k));
    keyNames = keys;
  }
  auto addColumn = [&](const std::string& column, bool keyField) {
    const std::string q = quote(column);
    fieldList = AppendWithSeparator(fieldList, q, ",");
    tempFieldList = AppendWithSeparator(tempFieldList, "temptable1." + q, ",");
    if (!table.UpdateByPrimaryKey && keyField) {
      addKey(q);
      keyNames.push_back(column);
    }
    const bool isKey = table.UpdateByPrimaryKey ? isKeyName(column) : keyField;
    if (!isKey)
      setList = AppendWithSeparator(setList, FormatText("%s.%s=%s.%s", {"desttable1", q, "temptable1", q}), "," + CRLF);
  };
  bool mapped = false;
  std::vector<std::string> rowColumns;  // the destination column of each value of a row, if any
  for (int i = 0; i < table.Fields.Count(); ++i) {
    const TImportField* f = table.Fields.GetItem(i);
    if (f->SourceField.empty()) continue;
    mapped = true;
    const std::string* column = findColumn(f->DestField);
    rowColumns.push_back(column ? *column : std::string());
    if (column) addColumn(*column, f->KeyField);
  }
  // Without a field list the rows carry every source column and fill the destination's
  // columns in order, as an insert without a column list does: the temporary table takes
  // all of them.
  if (!mapped) {
    rowColumns = columns;
    for (const std::string& column : columns) addColumn(column, false);
  }

  const std::string d = quote(table.DestTable);
  // A session-private copy of the columns' types, without keys, defaults or auto-increment.
  temp.CreateSQL = FormatText("CREATE TEMPORARY TABLE %s SELECT %s FROM %s LIMIT 0;", {temp.TableName, fieldList, d});
  // Each block's rows are looked up in the destination by their key, one by one, when an
  // index begins with a key column: the statements then cost the block's rows, however many
  // the destination holds (a NOT IN of a subquery is often answered by reading the whole
  // destination key for every block, and the optimizer may also put the temporary table
  // last in the update's join). With NOT NULL keys the outer join finds exactly the rows
  // that NOT IN finds, in the keys' collation; a key that may hold NULL keeps NOT IN, whose
  // answer for NULLs an outer join does not give.
  const TKeyFacts facts = keyNames.empty() ? TKeyFacts()
                          : live           ? ReadKeyFacts(*myDatabase, table.DestTable, keyNames)
                                           : ModelKeyFacts(destTable, keyNames);
  const bool joined = facts.Indexed && facts.NotNull;
  // The rows of a table of the key columns whose key the destination does not hold.
  const auto newRowsOf = [&](const std::string& from) {
    return joined ? FormatText("%s as %s left join %s as %s on %s where %s.%s is null",
                               {from, "temptable1", d, "desttable1", keyCondition, "desttable1", firstKey})
                  : FormatText("%s where (%s) not in (select %s from %s)", {from, keyList, keyList, d});
  };
  temp.InsertSQL = FormatText("insert into %s(%s) select %s from %s;",
                              {d, fieldList, joined ? tempFieldList : fieldList, newRowsOf(temp.TableName)});
  if (facts.Indexed)
    temp.UpdateSQL = FormatText("update %s as %s straight_join %s as %s on %s set %s;",
                                {temp.TableName, "temptable1", d, "desttable1", keyCondition, setList});
  else
    temp.UpdateSQL = FormatText("update %s as %s, %s as %s set %s where %s;",
                                {d, "desttable1", temp.TableName, "temptable1", setList, keyCondition});
  temp.DropSQL = FormatText("drop temporary table if exists %s;", {temp.TableName});
  // The table is emptied by making it anew: TRUNCATE would commit the run's transaction, and
  // the rows a DELETE leaves marked stay in the table, so that each block would read those of
  // every block before it. A temporary table is dropped and made without a commit.
  temp.TruncateSQL = temp.DropSQL + CRLF + temp.CreateSQL;
  temp.FieldList = fieldList;
  if (keyList.empty())
    throw EImportEngineError(NamedText("sKeyFieldsNotDefined", "Unable to update data: Key fields are not defined!"));

  // "Insert New" of a live run asks the server which keys of a block are new before the rows
  // go: through the same statement as the insert from the temporary table, so that the same
  // rows count as new (the keys' types, collations and NULLs decide alike). A block's rows
  // whose key is there stay out of the temporary table.
  if (!live || table.DataImportMode != TDataImportMode::dimInsertNew) return;
  TNewKeyLookup lookup;
  for (const std::string& k : keyNames) {
    size_t place = 0;
    while (place < rowColumns.size() && !SameText(rowColumns[place], k)) ++place;
    if (place == rowColumns.size()) return;  // a key the rows do not carry: every row goes
    lookup.Places.push_back(place);
  }
  std::string rowColumn = "tv_row";
  while (std::any_of(keyNames.begin(), keyNames.end(), [&](const std::string& k) { return SameText(k, rowColumn); }))
    rowColumn += "_";
  const std::string row = quote(rowColumn);
  lookup.TableName = quote(MyTemporaryTableName("keys_" + table.DestTable, time, taken));
  lookup.Columns = row + "," + keyList;
  lookup.CreateHead = FormatText("CREATE TEMPORARY TABLE %s (%s INT NOT NULL DEFAULT 0)", {lookup.TableName, row});
  lookup.CreateTail = FormatText(" SELECT %s FROM %s LIMIT 0", {keyList, d});
  lookup.SelectSQL = "select " + (joined ? "temptable1." + row : row) + " from " + newRowsOf(lookup.TableName);
  lookup.Active = true;
  FNewKeys = std::move(lookup);
  temp.DropSQL += CRLF + FormatText("drop temporary table if exists %s;", {FNewKeys.TableName});
}

namespace {

// The first `count` values of a row "(value, ...)" as the MySQL formatter writes it, split at
// the commas outside quotes and parentheses; false when the row has fewer or is not of that
// form.
bool RowValues(std::string_view row, size_t count, std::vector<std::string_view>& out) {
  out.clear();
  if (row.size() < 2 || row.front() != '(' || row.back() != ')') return false;
  const char* p = row.data();
  const size_t end = row.size() - 1;
  static constexpr std::array<char, 6> kMarks = {'\'', '"', '`', '(', ')', ','};
  size_t start = 1;
  int depth = 0;
  for (size_t i = 1;; ++i) {
    i = FirstOf(p, i, end, kMarks);
    if (i >= end) break;
    const char c = p[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return false;
    } else if (c == ',') {
      if (depth > 0) continue;
      out.push_back(row.substr(start, i - start));
      if (out.size() == count) return true;
      start = i + 1;
    } else {
      i = ClosingQuote(p, i, end, c);
      if (i >= end) return false;
    }
  }
  if (depth != 0) return false;
  out.push_back(row.substr(start, end - start));
  return out.size() >= count;
}

}  // namespace

void TMyImportEngine::MakeKeyTable() {
  TMyConnection& connection = MyDestination().Connection();
  // In memory where the key columns' types allow it (no BLOB or TEXT): emptied by a DELETE
  // that leaves nothing behind.
  const std::string inMemory = FNewKeys.CreateHead + " ENGINE=MEMORY" + FNewKeys.CreateTail;
  try {
    RunStatement(connection, inMemory.data(), inMemory.size());
    FNewKeys.InMemory = true;
  } catch (const EMySQLError& e) {
    if (IsLostConnectionError(e.Code)) throw;
    const std::string plain = FNewKeys.CreateHead + FNewKeys.CreateTail;
    RunStatement(connection, plain.data(), plain.size());
    FNewKeys.InMemory = false;
  }
  FNewKeys.Made = true;
}

void TMyImportEngine::EmptyKeyTable() {
  TMyConnection& connection = MyDestination().Connection();
  if (FNewKeys.InMemory) {
    const std::string sql = "DELETE FROM " + FNewKeys.TableName;
    RunStatement(connection, sql.data(), sql.size());
    return;
  }
  // Made anew, as the temporary table is: a DELETE leaves the rows marked for the next block
  // to read.
  const std::string drop = "DROP TEMPORARY TABLE " + FNewKeys.TableName;
  FNewKeys.Made = false;
  RunStatement(connection, drop.data(), drop.size());
  MakeKeyTable();
}

std::vector<bool> TMyImportEngine::RowsToSend(const std::vector<std::string_view>& rows) {
  if (!FNewKeys.Active || rows.empty()) return {};
  TMyConnection& connection = MyDestination().Connection();
  if (!connection.Connected()) return {};
  const size_t count = *std::max_element(FNewKeys.Places.begin(), FNewKeys.Places.end()) + 1;
  std::string sql = "INSERT INTO " + FNewKeys.TableName + "(" + FNewKeys.Columns + ") VALUES ";
  std::vector<std::string_view> values;
  char number[24];
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!RowValues(rows[i], count, values)) return {};
    sql += i ? ",(" : "(";
    sql.append(number, size_t(std::to_chars(number, number + sizeof number, i).ptr - number));
    for (const size_t place : FNewKeys.Places) {
      sql += ',';
      sql.append(values[place]);
    }
    sql += ')';
  }
  // The server would end the session on a statement beyond its packet.
  const int64_t maxBytes = GetMaxStatementBytes();
  if (maxBytes > 0 && int64_t(sql.size()) > maxBytes) return {};
  // Where anything fails (a key that its column refuses, say) the rows go whole into the
  // temporary table, where a refused row fails alone.
  try {
    if (!FNewKeys.Made) MakeKeyTable();
  } catch (const std::exception&) {
    FNewKeys.Active = false;
    return {};
  }
  std::vector<bool> send(rows.size(), false);
  bool answered = false;
  try {
    RunStatement(connection, sql.data(), sql.size());
    TMyQuery q(connection, FNewKeys.SelectSQL);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      const int64_t at = q.Fields(0).AsInteger();
      if (at >= 0 && size_t(at) < send.size()) send[size_t(at)] = true;
    }
    q.Close();
    answered = true;
  } catch (const std::exception&) {
    answered = false;
  }
  try {
    EmptyKeyTable();
  } catch (const std::exception&) {
    FNewKeys.Active = false;  // its keys would be taken for the next block's
  }
  if (!answered) return {};
  return send;
}
