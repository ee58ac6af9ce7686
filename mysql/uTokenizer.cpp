#include "uTokenizer.h"

#include "Exception.h"
#include "MySQLWords.h"

namespace {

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
}

bool TMySQLTokenizer::IsReservedWord(const std::string& word) const {
  return (MySQLWordKinds(word) & (MySQLWordReserved | MySQLWordKeyword)) != 0;
}
