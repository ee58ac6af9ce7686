/*
 * Cuts SQL scripts into statements by the rules of several dialects. ReadStatement draws filtered
 * tokens from the inherited ReadToken, which calls the ReadRawToken here; that tries the readers
 * for comments, symbols, strings, quoted names and words in turn, and the dialect classes replace
 * those whose rules differ. A token goes to IsStatementEnd before it is joined to the text, and
 * AdjustStatement can correct the finished text. The PostgreSQL and MySQL checks keep state from
 * token to token, so a script has to be read from front to back with the same scanner.
 */
#include "ZSqlScanner.h"

#include <cstring>

#include "TextFunx.h"
#include "TextUtils.h"

namespace {

const char* const kKeywords[] = {"select", "update",   "delete", "create", "drop", "explain", "from",  "where",
                                 "order",  "by",       "group",  "having", "set",  "values",  "into",  "union",
                                 "all",    "distinct", "left",   "right",  "on",   "join",    "outer", "inner"};

bool IsKeyword(const std::string& word) {
  // The longest entry, "distinct", has 8 letters; a longer keyword added to the list needs a
  // higher limit here.
  if (word.size() > 8) return false;
  for (const char* k : kKeywords)
    if (SameText(word, k)) return true;
  return false;
}

// The point keeps a qualified name such as a.b in one token.
bool IsWordChar(char c) {
  return c == '$' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

// True when text followed by token ends with suffix.
bool JoinedEndsWith(const std::string& text, const std::string& token, const std::string& suffix) {
  if (text.size() + token.size() < suffix.size()) return false;
  // The token alone may hold the whole suffix, as "END$$" does for "$$".
  if (token.size() >= suffix.size()) return token.compare(token.size() - suffix.size(), suffix.size(), suffix) == 0;
  // Otherwise the suffix spans both: for "//" the text ends in "/" and the token is the second
  // "/". The size check above keeps the offset into text from running below zero.
  const size_t fromText = suffix.size() - token.size();
  return text.compare(text.size() - fromText, fromText, suffix, 0, fromText) == 0 &&
         suffix.compare(fromText, token.size(), token) == 0;
}

// Line breaks of any form (CR LF, CR, LF) as CR LF.
std::string AdjustLineBreaks(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// The backslash escapes of PostgreSQL and MySQL strings: the letter behind the backslash
// and the character it stands for.
const char kPgEscapes[] = {'0', 'n', 'r', 't', '\0'};
// Paired with kPgEscapes by index, so both must keep the same order. The first value is a NUL,
// which is why values are searched by count and not as a string.
const char kPgValues[] = {'\0', '\n', '\r', '\t'};
const char kMyEscapes[] = {'0', 'Z', 'n', 'r', '\0'};
const char kMyValues[] = {'\0', '\x1a', '\n', '\r'};

// A string literal in single quotes: the characters of values as their escapes, quotes
// and backslashes behind a backslash.
std::string QuoteEscaped(const std::string& text, const char* escapes, const char* values) {
  const size_t count = std::strlen(escapes);
  std::string out = "'";
  for (char c : text) {
    if (const void* v = std::memchr(values, c, count)) {
      out += '\\';
      out += escapes[static_cast<const char*>(v) - values];
    } else if (c == '"' || c == '\'' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string UnquoteEscaped(const std::string& text, const char* escapes, const char* values) {
  std::string out;
  if (text.size() < 2) return out;
  const std::string body = text.substr(1, text.size() - 2);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      out += body[i];
      continue;
    }
    if (++i >= body.size()) break;
    const char* e = std::strchr(escapes, body[i]);
    // strchr would match a NUL character with the list's end, hence the extra test. A character
    // not in the list stands for itself, as an escaped quote does.
    out += (e && body[i] != '\0') ? values[e - escapes] : body[i];
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- TTokenList

void TTokenList::Push(const std::string& s) {
  // The newest entry is at index 0 and the oldest falls off the end; a MaxCount of 0 or less sets
  // no limit.
  Items.Insert(0, s);
  if (MaxCount > 0)
    while (Items.Count() > MaxCount) Items.Delete(Items.Count() - 1);
}

// -------------------------------------------------------------- TZSqlScanner

TZTokenType TZSqlScanner::ReadRawToken(int& startPos, int& startLine, std::string& text) {
  while (!AtEnd() && (At(FPosition) == ' ' || At(FPosition) == '\t')) ++FPosition;
  startPos = FPosition;
  startLine = FLineNo;
  text.clear();
  if (AtEnd()) return stkEnd;
  char c = At(FPosition++);
  if (c == '\r') {
    c = '\n';
    if (At(FPosition) == '\n') ++FPosition;
  }
  text.assign(1, c);
  if (c == '\n') {
    ++FLineNo;
    return stkLineEnd;
  }
  // From here text holds the first character and FPosition is on the second. A reader that returns
  // stkUnknown leaves both as they are for the next one. Comments come before symbols because "/",
  // "-" and "#" are operators too, and strings before words because "$" can open a PostgreSQL
  // string.
  TZTokenType kind = ReadComment(text);
  if (kind == stkUnknown) kind = ReadSymbol(text);
  if (kind == stkUnknown) kind = ReadString(text);
  if (kind == stkUnknown) kind = ReadQuotedIdent(text);
  if (kind == stkUnknown) kind = ReadWordOrKeyword(text);
  return kind;
}

TZTokenType TZSqlScanner::ReadComment(std::string& text) {
  if (text[0] == '/' && At(FPosition) == '/') return ReadLineComment(text);
  if (text[0] == '/' && At(FPosition) == '*') return ReadBlockComment(text);
  return stkUnknown;
}

TZTokenType TZSqlScanner::ReadLineComment(std::string& text) {
  const size_t from = static_cast<size_t>(FPosition - 1);
  const size_t lf = FBuffer.find('\n', from);
  // The line end belongs to the comment, so no stkLineEnd follows it; ReadToken tells line
  // comments from block comments by it.
  return TakeToken(text, from, lf == std::string::npos ? FBuffer.size() : lf + 1, stkComment);
}

TZTokenType TZSqlScanner::ReadBlockComment(std::string& text) {
  // FPosition is on the "*" of the opener; the closer is sought behind it.
  const size_t from = static_cast<size_t>(FPosition - 1);
  const size_t close = FBuffer.find("*/", from + 1);
  return TakeToken(text, from, close == std::string::npos ? FBuffer.size() : close + 2, stkComment);
}

TZTokenType TZSqlScanner::ReadDashOrBlockComment(std::string& text) {
  if (text[0] == '-' && At(FPosition) == '-') return ReadLineComment(text);
  if (text[0] == '/' && At(FPosition) == '*') return ReadBlockComment(text);
  return stkUnknown;
}

TZTokenType TZSqlScanner::ReadString(std::string& text) {
  return ReadDoubledQuoteString(text);
}

TZTokenType TZSqlScanner::ReadDoubledQuoteString(std::string& text) {
  const char q = text[0];
  if (!IsQuoteChar(q)) return stkUnknown;
  const size_t from = static_cast<size_t>(FPosition - 1);
  return TakeToken(text, from, DoubledQuoteEnd(from, q), stkString);
}

// A doubled quote ends one token and opens the next: 'it''s' comes back as two strings, which
// ReadStatement joins again without a gap. A backslash takes the next character with it, so an
// escaped quote does not close the string.
TZTokenType TZSqlScanner::ReadEscapedString(std::string& text) {
  const char q = text[0];
  if (!IsQuoteChar(q)) return stkUnknown;
  const size_t from = static_cast<size_t>(FPosition - 1);
  size_t i = from;
  while (i < FBuffer.size()) {
    if (FBuffer[i] == '\\') {
      i += 2;
      continue;
    }
    if (FBuffer[i++] == q) break;
  }
  if (i > FBuffer.size()) i = FBuffer.size();
  return TakeToken(text, from, i, stkString);
}

TZTokenType TZSqlScanner::ReadQuotedIdent(std::string& text) {
  const char q = text[0];
  if (!IsIdentQuoteChar(q)) return stkUnknown;
  const size_t from = static_cast<size_t>(FPosition - 1);
  return TakeToken(text, from, DoubledQuoteEnd(from, q), stkQuotedIdent);
}

// Returns the index behind the closing quote, or the end of the text if there is none. In 'a''b'
// with from 1, the pair at 2 and 3 is skipped and the quote at 5 gives 6.
size_t TZSqlScanner::DoubledQuoteEnd(size_t from, char q) const {
  size_t i = from;
  while (i < FBuffer.size()) {
    if (FBuffer[i] == q) {
      if (i + 1 < FBuffer.size() && FBuffer[i + 1] == q) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

// Expects text to hold already what stands before from. The end index is 0-based and exclusive, so
// adding 1 gives the 1-based position of the next character. Lines inside strings and comments are
// counted here, which keeps later line numbers right.
TZTokenType TZSqlScanner::TakeToken(std::string& text, size_t from, size_t end, TZTokenType kind) {
  for (size_t k = from; k < end; ++k)
    if (FBuffer[k] == '\n') ++FLineNo;
  text.append(FBuffer, from, end - from);
  FPosition = static_cast<int>(end) + 1;
  return kind;
}

TZTokenType TZSqlScanner::ReadSymbol(std::string& text) {
  const char c = text[0];
  if (std::strchr("()[]{}", c)) return stkBracket;
  if (std::strchr(",:;", c)) return stkSeparator;
  if (std::strchr("~!#%?|=+-<>/*^@", c)) {
    const char n = At(FPosition);
    if ((c == '>' && n == '=') || (c == '<' && (n == '=' || n == '>'))) {
      text += n;
      ++FPosition;
    }
    return stkOperator;
  }
  return stkUnknown;
}

TZTokenType TZSqlScanner::ReadWordOrKeyword(std::string& text) {
  const char c = text[0];
  TZTokenType kind;
  if (c == '.')
    kind = stkFloat;
  else if (IsDigit(c))
    kind = stkInteger;
  else if (IsWordChar(c))
    kind = stkWord;
  else
    return stkUnknown;
  const size_t from = static_cast<size_t>(FPosition - 1);
  size_t i = from;
  while (i < FBuffer.size() && IsWordChar(FBuffer[i])) {
    if (kind == stkInteger && FBuffer[i] == '.') kind = stkFloat;
    ++i;
  }
  text.append(FBuffer, from, i - from);
  FPosition = static_cast<int>(i) + 1;
  if (kind == stkWord && DetectKeywords && IsKeyword(text)) kind = stkKeyword;
  return kind;
}

// ReadRawToken skips blanks without a trace, so ReadStatement calls this first to learn what stood
// there. Line ends are not taken.
std::string TZSqlScanner::ReadWhitespace() {
  const int from = FPosition;
  while (!AtEnd() && (At(FPosition) == ' ' || At(FPosition) == '\t')) ++FPosition;
  return FBuffer.substr(static_cast<size_t>(from - 1), static_cast<size_t>(FPosition - from));
}

// Gets the token before it is added, with text holding the statement up to there.
bool TZSqlScanner::IsStatementEnd(const std::string&, const std::string& token, TZTokenType) {
  return token == ";";
}

void TZSqlScanner::AdjustStatement(std::string&, const std::string&, int&) {}

bool TZSqlScanner::IsDelimiterCommand(const std::string&) const {
  return false;
}

void TZSqlScanner::ReadStatement(int& startPos, int& length, std::string& text, int& startLine) {
  text.clear();
  ReadWhitespace();
  startPos = FPosition;
  startLine = FLineNo;
  int tokPos = 0, tokLine = 0;
  std::string tok;
  TZTokenType kind = ReadToken(tokPos, tokLine, tok);
  while (kind == stkLineEnd) {
    if (RestartAfterLineEnds) {
      startPos = FPosition;
      startLine = FLineNo;
    }
    kind = ReadToken(tokPos, tokLine, tok);
  }
  // The statement starts at its first token, behind blanks and dropped comments.
  if (RestartAfterLineEnds && kind != stkEnd) {
    startPos = tokPos;
    startLine = tokLine;
  }
  bool atTerminator = false;
  while (kind != stkEnd) {
    if (IsStatementEnd(text, tok, kind)) {
      atTerminator = true;
      break;
    }
    // A dropped comment still separates the tokens around it.
    if (FDroppedComment && !text.empty() && text.back() != ' ' && text.back() != '\t' && text.back() != '\n')
      text += FDroppedComment == 2 && KeepWhitespace ? '\n' : ' ';
    else if (FDroppedComment == 2 && KeepWhitespace && !text.empty() && text.back() != '\n')
      text += '\n';
    if (KeepWhitespace) {
      text += tok;
    } else if (kind == stkLineEnd) {
      if (text.empty() || (text.back() != ' ' && text.back() != '\t')) text += ' ';
    } else {
      text += tok;
    }
    const std::string ws = ReadWhitespace();
    if (KeepWhitespace)
      text += ws;
    else if (!ws.empty())
      text += ' ';
    kind = ReadToken(tokPos, tokLine, tok);
  }
  // The length runs through the terminator; a line end that ends a statement
  // (a DELIMITER command) is not part of it.
  length = (atTerminator && kind == stkLineEnd ? tokPos : FPosition) - startPos;
  // For "a ; b" the length is 3 while text is "a ": the terminator is counted but not kept, and
  // goes in separately so that an override can use it.
  AdjustStatement(text, atTerminator ? tok : std::string(), length);
  if (ShowComments && ShowLineEnds) text = AdjustLineBreaks(text);
  // True when the text ran out before a terminator: for "a;" that takes a second call, which finds
  // no token and returns empty text.
  EndOfText = !atTerminator;
}

std::string TZSqlScanner::QuoteString(const std::string& text) const {
  return "'" + StringReplace(text, "'", "''") + "'";
}

std::string TZSqlScanner::UnquoteString(const std::string& text) const {
  std::string out;
  if (text.empty()) return out;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      if (i + 1 < text.size() && text[i + 1] == c) {
        out += c;
        ++i;
      }
      continue;
    }
    out += c;
  }
  return out;
}

// ------------------------------------------------------------- SQL Server

TZTokenType TZMsSqlScanner::ReadComment(std::string& text) {
  return ReadDashOrBlockComment(text);
}

bool TZMsSqlScanner::IsStatementEnd(const std::string&, const std::string& token, TZTokenType) {
  // A ";" stays part of the batch, which runs until the token GO.
  return SameText(token, "GO");
}

// ------------------------------------------------------------- PostgreSQL

TZTokenType TZPgSqlScanner::ReadComment(std::string& text) {
  return ReadDashOrBlockComment(text);
}

TZTokenType TZPgSqlScanner::ReadString(std::string& text) {
  TZTokenType kind = ReadEscapedString(text);
  if (kind != stkUnknown || !DollarQuotes) return kind;
  // "$tag$" opens a dollar-quoted string that runs through the next "$tag$".
  const int start = FPosition - 1;
  int end = 0;
  // Semicolons in a function body stay inside this one token and so end no statement. Where no
  // such quote opens, as with "$1", the word reader takes over.
  if (!ScanDollarQuote(FBuffer, start, BufferLength(), end)) return stkUnknown;
  // text holds the opening "$"; positions are 1-based, buffer indexes 0-based.
  return TakeToken(text, static_cast<size_t>(start), static_cast<size_t>(end), stkString);
}

bool TZPgSqlScanner::IsStatementEnd(const std::string& text, const std::string& token, TZTokenType) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  // Trimmed because text can end in the blank before the token, and EndsText must see "DO" as its
  // end.
  const std::string_view t(text.data() + b, e - b);
  if (!StartsText("CREATE RULE", t)) {
    InRuleBody = false;
    return token == ";";
  }
  if (!InRuleBody) {
    if (token == ";") return true;
    if ((token == "(" || token == "[") && (EndsText("DO", t) || EndsText("DO INSTEAD", t))) {
      InRuleBody = true;
      RuleBracket = token[0];
      // Counts brackets nested in the body, without the opening one: in "DO (f(1); g);" the inner
      // pair goes to 1 and back to 0, the next ")" closes the body and the last ";" ends the
      // statement.
      RuleDepth = 0;
    }
    return false;
  }
  const char closer = RuleBracket == '(' ? ')' : ']';
  if (token.size() == 1 && token[0] == RuleBracket) {
    ++RuleDepth;
  } else if (token.size() == 1 && token[0] == closer) {
    if (RuleDepth == 0)
      InRuleBody = false;
    else
      --RuleDepth;
  }
  return false;
}

std::string TZPgSqlScanner::QuoteString(const std::string& text) const {
  return QuoteEscaped(text, kPgEscapes, kPgValues);
}

std::string TZPgSqlScanner::UnquoteString(const std::string& text) const {
  return UnquoteEscaped(text, kPgEscapes, kPgValues);
}

// ----------------------------------------------------------------- MySQL

TZTokenType TZMySqlScanner::ReadComment(std::string& text) {
  // "--" opens a comment only before a blank or control character (or at the
  // end), as the server reads it: "a--1" is a minus a negative number.
  if (text[0] == '-' && At(FPosition) == '-' &&
      (FPosition + 1 > BufferLength() || static_cast<unsigned char>(At(FPosition + 1)) <= ' '))
    return ReadLineComment(text);
  if (text[0] == '#') return ReadLineComment(text);
  // "/*!" (MySQL and MariaDB) and "/*M!" (MariaDB) comments are statement text that the
  // server reads: they stay.
  const bool executable = At(FPosition + 1) == '!' || (At(FPosition + 1) == 'M' && At(FPosition + 2) == '!');
  if (text[0] == '/' && At(FPosition) == '*' && !executable) return ReadBlockComment(text);
  return stkUnknown;
}

TZTokenType TZMySqlScanner::ReadString(std::string& text) {
  return ReadEscapedString(text);
}

bool TZMySqlScanner::IsDelimiterCommand(const std::string& text) const {
  return StartsText("DELIMITER ", text);
}

bool TZMySqlScanner::IsStatementEnd(const std::string& text, const std::string& token, TZTokenType kind) {
  const bool isWord = kind == stkWord || kind == stkKeyword;
  // The token before this one, since the current token is pushed at the end. Comments are not
  // pushed, so one between CREATE and PROCEDURE does not part them.
  const std::string newest = RecentTokens.Get(0);
  if (!InRoutineBody && isWord &&
      ((SameText(newest, "CREATE") && (SameText(token, "FUNCTION") || SameText(token, "PROCEDURE") ||
                                       SameText(token, "TRIGGER") || SameText(token, "EVENT"))) ||
       (SameText(newest, "ALTER") && SameText(token, "EVENT")))) {
    InRoutineBody = true;
    BlockLabels.Clear();
  }
  if (InRoutineBody) {
    // An open CASE is held as a label of its own, so that the END of a CASE
    // expression ("END;", "END)", "END AS") closes the CASE, not the block.
    const bool closesLoop =
        SameText(token, "IF") || SameText(token, "LOOP") || SameText(token, "WHILE") || SameText(token, "REPEAT");
    if (isWord && SameText(token, "BEGIN")) {
      // For "a: BEGIN" the history holds ":" and then "a", which becomes the label; an unlabelled
      // block gets an empty one.
      BlockLabels.Push(newest == ":" ? RecentTokens.Get(1) : std::string());
    } else if (isWord && SameText(token, "CASE") && !SameText(newest, "END")) {
      BlockLabels.Push("CASE");
    } else if (SameText(newest, "END") && BlockLabels.Count() > 0) {
      // What follows END tells what it closes: "END IF" leaves the block open, while ";" or the
      // block's own label closes it. An open CASE is closed by whatever follows except IF, LOOP,
      // WHILE or REPEAT.
      const std::string label = BlockLabels.Get(0);
      if ((!label.empty() && SameText(token, label)) || token == ";" || (label == "CASE" && !closesLoop))
        BlockLabels.Pop();
    }
  }
  bool end;
  if (IsDelimiterCommand(text)) {
    end = kind == stkLineEnd;
    if (end) {
      // "DELIMITER " is 10 characters long, so "DELIMITER //" sets "//". A ";" is stored as empty,
      // which brings back the block rule below.
      Delimiter = text.substr(10);
      if (Delimiter == ";") Delimiter.clear();
    }
  } else if (!Delimiter.empty()) {
    // With a delimiter set, open blocks do not matter. Delimiter text inside a string, quoted name
    // or comment does not count.
    end = kind != stkComment && kind != stkString && kind != stkQuotedIdent && JoinedEndsWith(text, token, Delimiter);
  } else {
    // The pop above has to come first: in "BEGIN a; END;" the first ";" finds one open block,
    // while the last one closes it and ends the statement.
    end = token == ";" && (!InRoutineBody || BlockLabels.Count() == 0);
  }
  if (end) {
    // The next statement starts with fresh state; Delimiter stays in force until another DELIMITER
    // command.
    RecentTokens.Clear();
    BlockLabels.Clear();
    InRoutineBody = false;
  } else if (kind != stkComment) {
    RecentTokens.Push(token);
  }
  return end;
}

void TZMySqlScanner::AdjustStatement(std::string& text, const std::string& terminator, int&) {
  // A DELIMITER command is left whole: the delimiter it names is already set by now and would be
  // cut from it.
  if (Delimiter.empty() || IsDelimiterCommand(text) || terminator.empty()) return;
  text += terminator;
  // The terminator token can hold statement text: with "$$" as delimiter, "END$$" is added and cut
  // back to "END". For "//" the cut also takes the first "/" that text already had.
  text.resize(text.size() - Delimiter.size());
}

std::string TZMySqlScanner::QuoteString(const std::string& text) const {
  return QuoteEscaped(text, kMyEscapes, kMyValues);
}

std::string TZMySqlScanner::UnquoteString(const std::string& text) const {
  return UnquoteEscaped(text, kMyEscapes, kMyValues);
}

// --------------------------------------------------------------- factory

std::unique_ptr<TZSqlScanner> CreateSqlScanner(int dialect) {
  switch (dialect) {
    case 1:
      return std::make_unique<TZPgSqlScanner>();
    case 2:
      return std::make_unique<TZIbSqlScanner>();
    case 3:
      return std::make_unique<TZMsSqlScanner>();
    case 4:
      return std::make_unique<TZOraSqlScanner>();
    default:
      // Any number outside 1 to 4 gives the MySQL scanner.
      return std::make_unique<TZMySqlScanner>();
  }
}
