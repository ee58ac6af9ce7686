#include "uTokenizer.h"

#include "Exception.h"

namespace {

const char* const kMySQLReservedWords =
    "ACTION,ADD,AFTER,AGAINST,AGGREGATE,ALGORITHM,ALL,ALTER,ANALYZE,AND,ANY,AS,ASC,ASCII,ASENSITIVE,AUTO_INCREMENT,"
    "AVG,AVG_ROW_LENGTH,BACKUP,BDB,BEFORE,BEGIN,BERKELEYDB,BETWEEN,BINARY,BINLOG,BOTH,BTREE,BY,BYTE,CACHE,CALL,"
    "CASCADE,CASCADED,CASE,CHANGE,CHANGED,CHARACTER,CHARSET,CHECK,CHECKSUM,CIPHER,CLIENT,CLOSE,COLLATE,COLLATION,"
    "COLUMN,COLUMNS,COMMENT,COMMIT,COMMITTED,COMPRESSED,CONCURRENT,CONDITION,CONNECTION,CONSISTENT,CONSTRAINT,"
    "CONTAINS,CONTINUE,CONVERT,CREATE,CROSS,CUBE,CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,CURRENT_USER,CURSOR,"
    "DATA,DATABASE,DATABASES,DAY,DAY_HOUR,DAY_MICROSECOND,DAY_MINUTE,DAY_SECOND,DEALLOCATE,DEC,DECLARE,DEFAULT,"
    "DEFINER,DELAYED,DELAY_KEY_WRITE,DELETE,DESC,DESCRIBE,DES_KEY_FILE,DETERMINISTIC,DIRECTORY,DISABLE,DISCARD,"
    "DISTINCT,DISTINCTROW,DIV,DO,DROP,DUAL,DUMPFILE,DUPLICATE,DYNAMIC,EACH,ELSE,ELSEIF,ENABLE,ENCLOSED,END,ENGINE,"
    "ENGINES,ERRORS,ESCAPE,ESCAPED,EVENTS,EXECUTE,EXISTS,EXIT,EXPANSION,EXPLAIN,EXTENDED,FALSE,FAST,FETCH,FIELDS,"
    "FILE,FIRST,FIXED,FLUSH,FOR,FORCE,FOREIGN,FOUND,FRAC_SECOND,FROM,FULL,FULLTEXT,FUNCTION,GEOMETRYCOLLECTION,"
    "GET_FORMAT,GLOBAL,GOTO,GRANT,GRANTS,GROUP,HANDLER,HASH,HAVING,HELP,HIGH_PRIORITY,HOSTS,HOUR,HOUR_MICROSECOND,"
    "HOUR_MINUTE,HOUR_SECOND,IDENTIFIED,IF,IGNORE,IMPORT,IN,INDEX,INDEXES,INFILE,INNER,INNOBASE,INNODB,INOUT,"
    "INSENSITIVE,INSERT,INSERT_METHOD,INTERVAL,INTO,INVOKER,IO_THREAD,IS,ISOLATION,ISSUER,ITERATE,JOIN,KEY,KEYS,"
    "KILL,LABEL,LANGUAGE,LAST,LEADING,LEAVE,LEAVES,LEFT,LEVEL,LIKE,LIMIT,LINES,LINESTRING,LOAD,LOCAL,LOCALTIME,"
    "LOCALTIMESTAMP,LOCK,LOCKS,LOGS,LONG,LOOP,LOW_PRIORITY,MASTER,MASTER_CONNECT_RETRY,MASTER_HOST,MASTER_LOG_FILE,"
    "MASTER_LOG_POS,MASTER_PASSWORD,MASTER_PORT,MASTER_SERVER_ID,MASTER_SSL,MASTER_SSL_CA,MASTER_SSL_CAPATH,"
    "MASTER_SSL_CERT,MASTER_SSL_CIPHER,MASTER_SSL_KEY,MASTER_USER,MATCH,MAX_CONNECTIONS_PER_HOUR,"
    "MAX_QUERIES_PER_HOUR,MAX_ROWS,MAX_UPDATES_PER_HOUR,MEDIUM,MERGE,MICROSECOND,MIDDLEINT,MINUTE,"
    "MINUTE_MICROSECOND,MINUTE_SECOND,MIN_ROWS,MOD,MODE,MODIFIES,MODIFY,MONTH,MULTILINESTRING,MULTIPOINT,"
    "MULTIPOLYGON,NAME,NAMES,NATIONAL,NATURAL,NDB,NDBCLUSTER,NEW,NEXT,NO,NONE,NOT,NO_WRITE_TO_BINLOG,NULL,OFFSET,"
    "OLD_PASSWORD,ON,ONE_SHOT,OPEN,OPTIMIZE,OPTION,OPTIONALLY,OR,ORDER,OUT,OUTER,OUTFILE,PACK_KEYS,PARTIAL,"
    "PASSWORD,POINT,POLYGON,PRECISION,PREPARE,PREV,PRIMARY,PRIVILEGES,PROCEDURE,PROCESS,PROCESSLIST,PURGE,QUARTER,"
    "QUERY,QUICK,RAID0,RAID_CHUNKS,RAID_CHUNKSIZE,RAID_TYPE,READ,READS,REFERENCES,REGEXP,RELAY_LOG_FILE,"
    "RELAY_LOG_POS,RELAY_THREAD,RELOAD,RENAME,REPAIR,REPEAT,REPEATABLE,REPLACE,REPLICATION,REQUIRE,RESET,RESTORE,"
    "RESTRICT,RETURN,RETURNS,REVOKE,RIGHT,RLIKE,ROLLBACK,ROLLUP,ROW,ROWS,ROW_FORMAT,RTREE,SAVEPOINT,SCHEMA,SCHEMAS,"
    "SECOND,SECOND_MICROSECOND,SECURITY,SELECT,SENSITIVE,SEPARATOR,SERIAL,SERIALIZABLE,SESSION,SHARE,SHOW,SHUTDOWN,"
    "SIGNED,SIMPLE,SLAVE,SNAPSHOT,SOME,SONAME,SOUNDS,SPATIAL,SPECIFIC,SQL,SQLEXCEPTION,SQLSTATE,SQLWARNING,"
    "SQL_BIG_RESULT,SQL_BUFFER_RESULT,SQL_CACHE,SQL_CALC_FOUND_ROWS,SQL_NO_CACHE,SQL_SMALL_RESULT,SQL_THREAD,"
    "SQL_TSI_DAY,SQL_TSI_FRAC_SECOND,SQL_TSI_HOUR,SQL_TSI_MINUTE,SQL_TSI_MONTH,SQL_TSI_QUARTER,SQL_TSI_SECOND,"
    "SQL_TSI_WEEK,SQL_TSI_YEAR,SSL,START,STARTING,STATUS,STOP,STORAGE,STRAIGHT_JOIN,STRING,STRIPED,SUBJECT,SUPER,"
    "TABLE,TABLES,TABLESPACE,TEMPORARY,TEMPTABLE,TERMINATED,THEN,TIMESTAMPADD,TIMESTAMPDIFF,TO,TRAILING,"
    "TRANSACTION,TRIGGER,TRUE,TRUNCATE,TYPE,TYPES,UNCOMMITTED,UNDEFINED,UNDO,UNICODE,UNION,UNIQUE,UNKNOWN,UNLOCK,"
    "UNSIGNED,UNTIL,UPDATE,USAGE,USE,USER,USER_RESOURCES,USE_FRM,USING,UTC_DATE,UTC_TIME,UTC_TIMESTAMP,VALUE,VALUES,"
    "VARIABLES,VARYING,VIEW,WARNINGS,WEEK,WHEN,WHERE,WHILE,WITH,WORK,WRITE,X509,XOR,YEAR_MONTH,ZEROFILL,TINYINT,"
    "SMALLINT,MEDIUMINT,INT,INTEGER,BIGINT,FLOAT,DOUBLE,REAL,DECIMAL,NUMERIC,DATE,DATETIME,TIMESTAMP,TIME,YEAR,CHAR,"
    "VARCHAR,TINYBLOB,TINYTEXT,TEXT,MEDIUMBLOB,MEDIUMTEXT,LONGBLOB,LONGTEXT,ENUM,SET,BINARY,VARBINARY";

bool IsDigitChar(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// ---- TToken ----

void TToken::Reset() {
  Kinds = tkWord;
  Text.clear();
  Blanks.clear();
  Column = 0;
  Line = 1;
  Position = 0;
}

void TToken::Assign(const TPersistent& source) {
  const auto* t = dynamic_cast<const TToken*>(&source);
  if (!t) throw Exception("Cannot assign " + source.ClassName() + " to TToken");
  Text = t->Text;
  Blanks = t->Blanks;
  Column = t->Column;
  Line = t->Line;
  Position = t->Position;
  Kinds = t->Kinds;
}

// ---- TTokenizer ----

TTokenizer::TTokenizer() {
  FReservedWords.SetSorted(true);
  FReservedWords.SetCaseSensitive(false);
}

void TTokenizer::Init() {
  InitSyntax();
}

void TTokenizer::InitSyntax() {
  for (int c = 0; c <= 32; ++c) FBlank[c] = true;
  for (char c : std::string("!#$%&()*+,-./;<=>[\\]|")) FDelimiter[static_cast<unsigned char>(c)] = true;
}

void TTokenizer::SetReservedWords(const std::string& commaText) {
  FReservedWords.Clear();
  FReservedWords.SetSorted(false);
  FReservedWords.SetCommaText(commaText);
  FReservedWords.SetSorted(true);
}

bool TTokenizer::IsReservedWord(const std::string& word) const {
  int idx;
  return FReservedWords.Find(word, idx);
}

bool TTokenizer::IsIdentifierChar(char c) const {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigitChar(c) || c == '_';
}

bool TTokenizer::IsIdentifier(const std::string& text) const {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsIdentifierChar(c)) return false;
  return true;
}

char TTokenizer::At(int pos) const {
  return pos >= 1 && static_cast<size_t>(pos) <= FText.size() ? FText[static_cast<size_t>(pos - 1)] : '\0';
}

void TTokenizer::Advance() {
  ++FPos;
  // only a carriage return and line feed pair starts a line
  if (At(FPos - 1) == '\n' && At(FPos - 2) == '\r') {
    ++FLine;
    FColumn = 1;
  } else {
    ++FColumn;
  }
}

void TTokenizer::SetText(const std::string& text) {
  FText = text;
  FPos = 1;
  FLine = 1;
  FColumn = 1;
  FToken.Reset();
  NextToken();
}

void TTokenizer::ReadToken(TToken& token) {
  token.Reset();
  const int len = static_cast<int>(FText.size());
  while (FPos <= len && FBlank[static_cast<unsigned char>(Cur())]) {
    token.Blanks += Cur();
    Advance();
  }
  token.Column = FColumn;
  token.Line = FLine;
  token.Position = FPos;

  // classify
  TScanClass cls = TScanClass::Word;
  const TIdentifierQuote* quote = nullptr;
  const TCommentString* comment = nullptr;
  std::string op;
  auto matchesHere = [&](const std::string& s) {
    return !s.empty() && FText.compare(static_cast<size_t>(FPos - 1), s.size(), s) == 0;
  };
  if (FPos > len) {
    cls = TScanClass::End;
  } else {
    quote = IdentifierQuotes.FindOpening(Cur());
    if (quote) cls = TScanClass::Quoted;
    if (!quote) {
      for (int i = 0; i < CommentStrings.Count(); ++i)
        if (matchesHere(CommentStrings[i]->StartText)) {
          comment = CommentStrings[i];
          cls = TScanClass::Comment;
          break;
        }
    }
    if (!quote && !comment) {
      for (int i = 0; i < Operators.Count(); ++i) {
        const std::string& o = Operators[i]->Text;
        if (matchesHere(o) && o.size() > op.size()) op = o;
      }
      if (!op.empty())
        cls = TScanClass::Operator;
      else if (FDelimiter[static_cast<unsigned char>(Cur())])
        cls = TScanClass::Symbol;
    }
  }

  std::string text;
  switch (cls) {
    case TScanClass::End:
      break;
    case TScanClass::Symbol:
      text += Cur();
      Advance();
      break;
    case TScanClass::Word:
      while (FPos <= len) {
        text += Cur();
        Advance();
        if (FPos > len) break;
        const char next = Cur();
        const size_t n = text.size();
        const bool exponent = n >= 2 && (text[n - 1] == 'E' || text[n - 1] == 'e') && IsDigitChar(text[n - 2]) &&
                              (next == '+' || next == '-') && IsDigitChar(At(FPos + 1));
        if (exponent) continue;
        if (FDelimiter[static_cast<unsigned char>(next)] || FBlank[static_cast<unsigned char>(next)]) break;
        if (GetSyntaxKind() == 1 && IdentifierQuotes.FindOpening(next)) break;
      }
      break;
    case TScanClass::Operator:
      while (FPos <= len) {
        text += Cur();
        Advance();
        if (text == op) break;
      }
      break;
    case TScanClass::Comment:
      while (FPos <= len) {
        text += Cur();
        Advance();
        const std::string& e = comment->EndText;
        if (text.size() > e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0) break;
      }
      break;
    case TScanClass::Quoted: {
      int count = 0;
      const bool same = quote->OpenChar == quote->CloseChar;
      while (FPos <= len) {
        const char c = Cur();
        text += c;
        Advance();
        if (!same) {
          if (c == quote->OpenChar)
            ++count;
          else if (c == quote->CloseChar && --count == 0)
            break;
          continue;
        }
        if (c == quote->OpenChar) ++count;
        // a backslash before "'" escapes that quote
        if (quote->CloseChar == '\'' && c == '\\' && Cur() == '\'') --count;
        if (quote->Doubled) {
          if (count % 2 == 0 && Cur() != quote->CloseChar) break;
        } else if (count == 2) {
          break;
        }
      }
      break;
    }
  }
  token.Text = text;
  switch (cls) {
    case TScanClass::End:
      token.Kinds = tkEnd;
      break;
    case TScanClass::Symbol:
    case TScanClass::Operator:
      token.Kinds = tkSymbol;
      break;
    case TScanClass::Comment:
      token.Kinds = tkComment;
      break;
    case TScanClass::Quoted:
      token.Kinds = static_cast<uint16_t>(tkQuoted | quote->QuoteKind);
      break;
    case TScanClass::Word:
      if (IsReservedWord(text))
        token.Kinds = tkKeyword;
      else if (IsIdentifier(text))
        token.Kinds = tkIdentifier;
      else
        token.Kinds = tkWord;
      break;
  }
}

TToken& TTokenizer::NextToken() {
  do {
    ReadToken(FToken);
  } while (SkipComments && FToken.Is(tkComment));
  if (AbortAtEnd && FToken.Is(tkEnd)) throw EAbort();
  return FToken;
}

const TToken& TTokenizer::PeekToken() {
  TToken saved;
  saved.Assign(FToken);
  const int pos = FPos, line = FLine, column = FColumn;
  try {
    NextToken();
    FPeek.Assign(FToken);
  } catch (...) {
    FToken.Assign(saved);
    FPos = pos;
    FLine = line;
    FColumn = column;
    throw;
  }
  FToken.Assign(saved);
  FPos = pos;
  FLine = line;
  FColumn = column;
  return FPeek;
}

// ---- the dialect's collections ----

void TIdentifierQuote::Assign(const TPersistent& source) {
  const auto* q = dynamic_cast<const TIdentifierQuote*>(&source);
  if (!q) return TCollectionItem::Assign(source);
  OpenChar = q->OpenChar;
  CloseChar = q->CloseChar;
  Doubled = q->Doubled;
  QuoteKind = q->QuoteKind;
}

TIdentifierQuote* TIdentifierQuotes::Add(char open, char close, bool doubled, uint16_t kind) {
  TIdentifierQuote* q = Add();
  q->OpenChar = open;
  q->CloseChar = close;
  q->Doubled = doubled;
  q->QuoteKind = kind;
  return q;
}

const TIdentifierQuote* TIdentifierQuotes::FindOpening(char c) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->OpenChar == c) return Items(i);
  return nullptr;
}

void TCommentString::Assign(const TPersistent& source) {
  const auto* c = dynamic_cast<const TCommentString*>(&source);
  if (!c) return TCollectionItem::Assign(source);
  StartText = c->StartText;
  EndText = c->EndText;
}

TCommentString* TCommentStrings::Add(const std::string& startText, const std::string& endText) {
  TCommentString* c = Add();
  c->StartText = startText;
  c->EndText = endText;
  return c;
}

void TOperator::Assign(const TPersistent& source) {
  const auto* o = dynamic_cast<const TOperator*>(&source);
  if (!o) return TCollectionItem::Assign(source);
  Text = o->Text;
}

TOperator* TOperators::Add(const std::string& text) {
  TOperator* o = Add();
  o->Text = text;
  return o;
}

// ---- TMySQLTokenizer ----

TMySQLTokenizer::TMySQLTokenizer() {
  Init();
}

TMySQLTokenizer::TMySQLTokenizer(bool skipComments, bool abortAtEnd) {
  Init();
  SkipComments = skipComments;
  AbortAtEnd = abortAtEnd;
}

void TMySQLTokenizer::InitSyntax() {
  TTokenizer::InitSyntax();
  IdentifierQuotes.Clear();
  IdentifierQuotes.Add('`', '`', true, tkIdentifier);
  IdentifierQuotes.Add('\'', '\'', true, tkString);
  IdentifierQuotes.Add('"', '"', true, tkString);
  CommentStrings.Clear();
  CommentStrings.Add("/*", "*/");
  CommentStrings.Add("--", "\r\n");
  CommentStrings.Add("#", "\r\n");
  Operators.Clear();
  for (const char* o : {"<>", "==", "<=", ">=", "!=", "!<", "!>", "||", "&&", ">>", "<<", "\\\\", "<=>"})
    Operators.Add(o);
  SetReservedWords(kMySQLReservedWords);
}
