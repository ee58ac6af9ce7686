/*
 * Runs a small subset of Access SELECT statements over one table. Open splits Sql into tokens, and
 * the parser turns them into a Plan: the table, the chosen columns or a count, and the WHERE
 * clause as a tree of closures that each take a table row. Advance then pulls rows from the table
 * cursor, evaluates the closure tree on each and copies the chosen columns of the next matching
 * row into the fields. Nulls follow three-valued logic, and a row is taken only when the filter is
 * true, not when it is null. Open must come before Next or First, and Close drops the plan, cursor
 * and fields.
 */
#include "MdbQuery.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "DateTime.h"
#include "TextUtils.h"

namespace {

// A bracketed name gets the kind Name and a bare word the kind Ident. Only Ident is compared with
// keywords, so a column called From or Null can be used when it is written as [From] or [Null].
struct Token {
  enum Kind { End, Ident, Name, Number, Text, Date, Op } K = End;
  std::string S;   // identifier/name (unquoted), literal text, operator
  size_t Pos = 0;  // 1-based
};

// Splits the whole statement before parsing starts, so unterminated quotes and unknown characters
// are reported first. The fail helper takes a 0-based offset and adds 1, while Token::Pos is
// stored 1-based already.
std::vector<Token> Tokenize(const std::string& sql) {
  std::vector<Token> out;
  size_t i = 0;
  auto fail = [&](const std::string& what, size_t pos) {
    throw EAccessError(Format("Access SQL: %s at position %d: %s", what, int(pos + 1), sql));
  };
  // The text between the opener at i and the next close, as a token of that kind.
  auto delimited = [&](Token& t, char close, Token::Kind kind, const char* what) {
    // The first closing character ends the token, as there is no escape inside names and dates. On
    // return i stands just after the closer.
    const size_t e = sql.find(close, i + 1);
    if (e == std::string::npos) fail(what, i);
    t.K = kind;
    t.S = sql.substr(i + 1, e - i - 1);
    i = e + 1;
  };
  while (i < sql.size()) {
    const unsigned char c = sql[i];
    if (c <= ' ') {
      ++i;
      continue;
    }
    Token t;
    t.Pos = i + 1;
    if (c == '[' || c == '`') {
      delimited(t, c == '[' ? ']' : '`', Token::Name, "unterminated name");
    } else if (c == '\'' || c == '"') {
      t.K = Token::Text;
      size_t j = i + 1;
      for (;;) {
        if (j >= sql.size()) fail("unterminated text", i);
        // A doubled quote stands for one quote character and does not end the text: 'it''s' gives
        // it's. The other kind of quote needs no doubling.
        if (sql[j] == char(c)) {
          if (j + 1 < sql.size() && sql[j + 1] == char(c)) {
            t.S += char(c);
            j += 2;
            continue;
          }
          break;
        }
        t.S += sql[j++];
      }
      i = j + 1;
    } else if (c == '#') {
      delimited(t, '#', Token::Date, "unterminated date");
    } else if (std::isdigit(c) || (c == '.' && i + 1 < sql.size() && std::isdigit((unsigned char)sql[i + 1]))) {
      size_t j = i;
      while (j < sql.size() && (std::isdigit((unsigned char)sql[j]) || sql[j] == '.')) ++j;
      // The exponent is taken with its sign, so 1e-5 is one number and not a subtraction. A
      // leading minus is not part of the number; ParseUnary handles it.
      if (j < sql.size() && (sql[j] == 'e' || sql[j] == 'E')) {
        ++j;
        if (j < sql.size() && (sql[j] == '+' || sql[j] == '-')) ++j;
        while (j < sql.size() && std::isdigit((unsigned char)sql[j])) ++j;
      }
      t.K = Token::Number;
      t.S = sql.substr(i, j - i);
      i = j;
    } else if (std::isalpha(c) || c == '_' || c >= 0x80) {
      // Bytes from 0x80 up count as letters, which keeps names with UTF-8 characters in one token.
      size_t j = i;
      while (j < sql.size() && (std::isalnum((unsigned char)sql[j]) || sql[j] == '_' || (unsigned char)sql[j] >= 0x80))
        ++j;
      t.K = Token::Ident;
      t.S = sql.substr(i, j - i);
      i = j;
    } else {
      // Two-character operators stand before their one-character beginnings. With "<" first, "<="
      // would be split into "<" and "=".
      static const char* ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "(", ")",
                                  ",",  "*",  "+",  "-",  "/", "&", ".", "!", ";"};
      bool found = false;
      for (const char* op : ops) {
        if (sql.compare(i, std::strlen(op), op) == 0) {
          t.K = Token::Op;
          t.S = op;
          i += std::strlen(op);
          found = true;
          break;
        }
      }
      if (!found) fail(Format("unexpected character '%c'", c), i);
    }
    out.push_back(t);
  }
  // The closing End token is what Peek falls back to, so the parser can look ahead past the last
  // real token without a bounds check of its own.
  Token end;
  end.Pos = sql.size() + 1;
  out.push_back(end);
  return out;
}

// A condition or value over one row.
struct Expr {
  // The argument is a full table row indexed by table column, not by position in the select list.
  std::function<Variant(const std::vector<Variant>&)> Eval;
  // True when no column is read, as in 1 = 0. Advance evaluates such a filter with an empty row,
  // so an expression that reads a column must set this to false, and a combined one must pass on
  // the false of its parts.
  bool Constant = true;
};

// Decides whether Compare and ParseAdd work with numbers or text. Dates count as numbers; a text
// made of digits does not.
bool IsNumeric(const Variant& v) {
  switch (v.GetKind()) {
    case Variant::Kind::Boolean:
    case Variant::Kind::Integer:
    case Variant::Kind::Float:
    case Variant::Kind::Currency:
    case Variant::Kind::Decimal:
    case Variant::Kind::Date:
      return true;
    default:
      return false;
  }
}

// Turns a value into a number for comparison and arithmetic. With True as -1, the filter Flag = -1
// finds the set flags and Flag = 1 finds none.
long double Num(const Variant& v) {
  switch (v.GetKind()) {
    case Variant::Kind::Boolean:
      return v.AsBoolean() ? -1 : 0;  // Access: True is -1
    case Variant::Kind::Integer:
      return (long double)v.AsInteger();
    case Variant::Kind::Currency:
      return (long double)v.AsCurrencyScaled() / 10000.0L;
    case Variant::Kind::Decimal:
    case Variant::Kind::String: {
      const std::string s = v.AsString();
      char* end = nullptr;
      const long double d = std::strtold(s.c_str(), &end);
      // The whole text must be a number: '12' passes, while '12a' and an empty text throw rather
      // than count as 12 or 0.
      if (s.empty() || (end && *end)) throw EAccessError("Access SQL: '" + s + "' is not a number");
      return d;
    }
    default:
      return (long double)v.AsFloat();
  }
}

// Tries the ISO form first, then month/day/year with an optional time. So #3/4/2025# is 4 March,
// and a missing time stays at midnight.
TDateTime ParseDateLiteral(const std::string& s) {
  TDateTime dt;
  if (TryISOToDateTime(Trim(s), dt)) return dt;
  int m = 0, d = 0, y = 0, hh = 0, nn = 0, ss = 0;
  const int n = std::sscanf(s.c_str(), "%d/%d/%d %d:%d:%d", &m, &d, &y, &hh, &nn, &ss);
  TDateParts p;
  if (n >= 3) {
    // Two-digit years below 30 belong to the 2000s and the rest to the 1900s: 29 becomes 2029 and
    // 30 becomes 1930.
    p.Year = y < 100 ? (y < 30 ? 2000 + y : 1900 + y) : y;
    p.Month = m, p.Day = d, p.Hour = hh, p.Minute = nn, p.Second = ss;
    if (TryEncodeDateTime(p, dt)) return dt;
  }
  throw EAccessError("Access SQL: #" + s + "# is not a date");
}

// -1, 0, 1; nullopt when either side is NULL.
std::optional<int> Compare(const Variant& a, const Variant& b) {
  if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return std::nullopt;
  const bool an = IsNumeric(a), bn = IsNumeric(b);
  // One numeric side is enough for a numeric comparison, so the text '10' compared with 9 is
  // greater, while '10' against '9' as two texts is less. A text that is no number then throws.
  if (an || bn) {
    long double x, y;
    // A text next to a date is read as a date, because Num would refuse something like
    // '2024-01-31'.
    if (a.GetKind() == Variant::Kind::Date && b.GetKind() == Variant::Kind::String) {
      x = Num(a);
      y = ParseDateLiteral(b.AsString());
    } else if (b.GetKind() == Variant::Kind::Date && a.GetKind() == Variant::Kind::String) {
      x = ParseDateLiteral(a.AsString());
      y = Num(b);
    } else {
      x = Num(a);
      y = Num(b);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.GetKind() == Variant::Kind::Bytes || b.GetKind() == Variant::Kind::Bytes)
    throw EAccessError("Access SQL: binary values cannot be compared");
  const int c = Utf8Lower(a.AsString()).compare(Utf8Lower(b.AsString()));  // text compares without case
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Null counts as not true here, which is how an undecided filter leaves a row out. Callers that
// must tell null from false test for null themselves.
bool Truth(const Variant& v) {
  return !v.IsEmptyOrNull() && Num(v) != 0;
}

// Both wildcard sets: % _ (ANSI, as the OLE DB provider speaks) and * ? # (Access).
bool LikeMatch(const std::u32string& s, size_t si, const std::u32string& p, size_t pi) {
  while (pi < p.size()) {
    const char32_t c = p[pi];
    if (c == U'%' || c == U'*') {
      while (pi < p.size() && (p[pi] == U'%' || p[pi] == U'*')) ++pi;
      // Wildcards at the end of the pattern accept whatever is left. Otherwise the rest of the
      // pattern is tried at each later position: for "abc" and "a*c" it fails at "b" and matches
      // at "c".
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k)
        if (LikeMatch(s, k, p, pi)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (c == U'_' || c == U'?') {
    } else if (c == U'#') {
      if (s[si] < U'0' || s[si] > U'9') return false;
    } else if (c == U'[') {
      // A bracket class matches one character out of a list, with ranges and a leading ! for the
      // opposite: [a-c] takes b, [!0-9] takes x. Wildcards inside it are plain characters, so [*]
      // matches an asterisk.
      const size_t e = p.find(U']', pi + 1);
      if (e == std::u32string::npos) throw EAccessError("Access SQL: unterminated [ in a LIKE pattern");
      bool neg = pi + 1 < e && p[pi + 1] == U'!';
      bool hit = false;
      for (size_t k = pi + 1 + (neg ? 1 : 0); k < e; ++k) {
        if (k + 2 < e && p[k + 1] == U'-') {
          hit = hit || (s[si] >= p[k] && s[si] <= p[k + 2]);
          k += 2;
        } else {
          hit = hit || s[si] == p[k];
        }
      }
      if (hit == neg) return false;
      // Moves to the closing bracket; the common step below then goes past it.
      pi = e;
    } else if (c != s[si]) {
      return false;
    }
    ++si;
    ++pi;
  }
  // The pattern is used up, so it matches only if the text is too: "ab" does not match the pattern
  // "a".
  return si == s.size();
}

// Gives lower-case code points, so that LIKE ignores case and a single-character wildcard takes a
// whole character and not one byte of it.
std::u32string Lower32(const std::string& s) {
  const std::string l = Utf8Lower(s);
  std::u32string out;
  size_t i = 0;
  while (i < l.size()) out.push_back(NextUtf8(l, i));
  return out;
}

// Recursive descent, one method per precedence level, from ParseOr (loosest) down to ParsePrimary.
// Each method leaves FPos at the first token it did not use, and the closures it builds hold
// copies, so they outlive the parser.
class Parser {
 public:
  Parser(const std::string& sql, const TMdbFile& file) : FSql(sql), FToks(Tokenize(sql)), FFile(file) {}

  std::unique_ptr<TMdbQuery::Plan> ParseSelect();

 private:
  // Positions past the end give the End token.
  const Token& Peek(size_t k = 0) const { return FToks[std::min(FPos + k, FToks.size() - 1)]; }
  bool IsWord(const char* w, size_t k = 0) const { return Peek(k).K == Token::Ident && SameText(Peek(k).S, w); }
  bool IsOp(const char* op, size_t k = 0) const { return Peek(k).K == Token::Op && Peek(k).S == op; }
  bool AcceptWord(const char* w) {
    if (!IsWord(w)) return false;
    ++FPos;
    return true;
  }
  bool AcceptOp(const char* op) {
    if (!IsOp(op)) return false;
    ++FPos;
    return true;
  }
  // Reports the position of the current token, which after a ParseName is the token following the
  // name.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EAccessError(Format("The Access source cannot evaluate this statement (%s at position %d): %s", what.c_str(),
                              int(Peek().Pos), FSql.c_str()));
  }
  void ExpectWord(const char* w) {
    if (!AcceptWord(w)) Fail(std::string("expected ") + w);
  }
  void ExpectOp(const char* op) {
    if (!AcceptOp(op)) Fail(std::string("expected '") + op + "'");
  }
  // A possibly qualified name, its parts joined by "." or "!"; the last part counts.
  std::string ParseName() {
    std::string name;
    do {
      const Token& t = Peek();
      if (t.K != Token::Name && t.K != Token::Ident) Fail("expected a name");
      name = t.S;
      ++FPos;
    } while (AcceptOp(".") || AcceptOp("!"));
    return name;
  }
  // Gives -1 for an unknown name; callers test for it before using the result as an index.
  int ColumnIndex(const std::string& name) const;
  // Filled by ParsePrimary. A column used twice appears twice, which does no harm, since the list
  // is only walked to look for damaged values.
  std::vector<int> FRead;  // the columns the expressions parsed so far read

  Expr ParseOr();
  Expr ParseAnd();
  Expr ParseNot();
  Expr ParsePredicate();
  Expr ParseAdd();
  Expr ParseMul();
  Expr ParseUnary();
  Expr ParsePrimary();

  std::string FSql;
  std::vector<Token> FToks;
  size_t FPos = 0;
  const TMdbFile& FFile;
  // Set by ParseSelect once the table is known; until then ColumnIndex finds nothing.
  std::vector<TMdbColumn> FColumns;
};

Expr Constant(Variant v) {
  return Expr{[v](const std::vector<Variant>&) { return v; }, true};
}

}  // namespace

// What outlives the parser: everything Advance and First need to run the statement again without
// parsing it.
struct TMdbQuery::Plan {
  std::string Table;
  bool Count = false;
  std::string CountName = "Expr1000";
  // Runs parallel to Names, and entry i feeds field i. Both stay empty for a count.
  std::vector<int> Columns;  // indexes into the table's columns
  std::vector<std::string> Names;
  std::optional<Expr> Where;
  std::vector<int> WhereColumns;  // the columns the filter reads
};

namespace {

int Parser::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < FColumns.size(); ++i)
    if (SameText(FColumns[i].Name, name) || Utf8Lower(FColumns[i].Name) == Utf8Lower(name)) return int(i);
  return -1;
}

// Works in three passes over the tokens: skip to FROM, parse the table and the filter to the end,
// then go back for the select list, whose names need the table's columns.
std::unique_ptr<TMdbQuery::Plan> Parser::ParseSelect() {
  auto plan = std::make_unique<TMdbQuery::Plan>();
  ExpectWord("SELECT");
  // The select list is read after FROM is known, so remember where it starts.
  const size_t listStart = FPos;
  int depth = 0;
  // A FROM inside parentheses does not end the list, hence the depth.
  while (Peek().K != Token::End && !(depth == 0 && IsWord("FROM"))) {
    if (IsOp("(")) ++depth;
    if (IsOp(")")) --depth;
    ++FPos;
  }
  ExpectWord("FROM");
  plan->Table = ParseName();
  if (!FFile.HasTable(plan->Table)) {
    for (const std::string& q : FFile.QueryNames())
      if (q == plan->Table)
        throw EAccessError("The saved query " + plan->Table + " of " + FFile.Path() +
                           " cannot be run: the Access reader reads tables only");
    throw EAccessError("Table " + plan->Table + " not found in Access file " + FFile.Path());
  }
  FColumns = FFile.ReadTable(plan->Table).Columns;
  const size_t afterFrom = FPos;
  if (AcceptWord("WHERE")) {
    plan->Where = ParseOr();
    // Taken right after the filter is parsed, so the list holds the filter's columns and nothing
    // else.
    plan->WhereColumns = FRead;
  }
  AcceptOp(";");
  // Anything after the filter is refused, so a join, a table alias or ORDER BY raises an error
  // instead of being ignored.
  if (Peek().K != Token::End) Fail("unexpected text");
  const size_t end = FPos;

  FPos = listStart;
  if (AcceptOp("*")) {
    for (size_t i = 0; i < FColumns.size(); ++i) {
      plan->Columns.push_back(int(i));
      plan->Names.push_back(FColumns[i].Name);
    }
  } else if (IsWord("COUNT") && IsOp("(", 1)) {
    FPos += 2;
    if (!AcceptOp("*")) {
      const std::string n = ParseName();
      if (ColumnIndex(n) < 0) Fail("unknown column " + n);
    }
    ExpectOp(")");
    plan->Count = true;
    if (AcceptWord("AS")) plan->CountName = ParseName();
  } else {
    do {
      const std::string n = ParseName();
      const int idx = ColumnIndex(n);
      if (idx < 0) Fail("unknown column " + n);
      std::string alias = FColumns[size_t(idx)].Name;
      if (AcceptWord("AS")) alias = ParseName();
      plan->Columns.push_back(idx);
      plan->Names.push_back(alias);
    } while (AcceptOp(","));
  }
  // The list must end exactly at FROM. For SELECT A+1 FROM T the list stops after A, and the
  // leftover + is reported here.
  if (!IsWord("FROM")) Fail("this select list is not supported");
  (void)afterFrom;
  FPos = end;
  return plan;
}

// Both sides are evaluated for each row, so an error on the right is raised even when the left is
// true. True wins over null, and null wins over false.
Expr Parser::ParseOr() {
  Expr l = ParseAnd();
  while (AcceptWord("OR")) {
    Expr r = ParseAnd();
    auto a = l.Eval, b = r.Eval;
    l = Expr{[a, b](const std::vector<Variant>& row) {
               const Variant x = a(row), y = b(row);
               if (Truth(x) || Truth(y)) return Variant(true);
               if (x.IsEmptyOrNull() || y.IsEmptyOrNull()) return Variant::Null();
               return Variant(false);
             },
             l.Constant && r.Constant};
  }
  return l;
}

Expr Parser::ParseAnd() {
  Expr l = ParseNot();
  while (AcceptWord("AND")) {
    Expr r = ParseNot();
    auto a = l.Eval, b = r.Eval;
    l = Expr{[a, b](const std::vector<Variant>& row) {
               const Variant x = a(row);
               // A false left side skips the right one, so B <> 0 AND A / B > 1 does not divide
               // when B is 0. A null left side still needs the right, because null AND false is
               // false.
               if (!x.IsEmptyOrNull() && !Truth(x)) return Variant(false);
               const Variant y = b(row);
               if (!y.IsEmptyOrNull() && !Truth(y)) return Variant(false);
               if (x.IsEmptyOrNull() || y.IsEmptyOrNull()) return Variant::Null();
               return Variant(true);
             },
             l.Constant && r.Constant};
  }
  return l;
}

// Sits above the comparisons, so NOT A = 1 means NOT (A = 1). Not of null stays null, so such a
// row is left out either way.
Expr Parser::ParseNot() {
  if (AcceptWord("NOT")) {
    Expr e = ParseNot();
    auto a = e.Eval;
    return Expr{[a](const std::vector<Variant>& row) {
                  const Variant x = a(row);
                  return x.IsEmptyOrNull() ? Variant::Null() : Variant(!Truth(x));
                },
                e.Constant};
  }
  return ParsePredicate();
}

// Parses at most one test after the operand. Comparisons do not chain: in A = B = C the second =
// is left over and ends in an error.
Expr Parser::ParsePredicate() {
  Expr l = ParseAdd();
  auto a = l.Eval;
  static const char* cmps[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
  for (const char* op : cmps) {
    if (AcceptOp(op)) {
      Expr r = ParseAdd();
      auto b = r.Eval;
      const std::string o = op;
      return Expr{[a, b, o](const std::vector<Variant>& row) {
                    const auto c = Compare(a(row), b(row));
                    if (!c) return Variant::Null();
                    bool v = false;
                    if (o == "=")
                      v = *c == 0;
                    else if (o == "<>" || o == "!=")
                      v = *c != 0;
                    else if (o == "<")
                      v = *c < 0;
                    else if (o == ">")
                      v = *c > 0;
                    else if (o == "<=")
                      v = *c <= 0;
                    else
                      v = *c >= 0;
                    return Variant(v);
                  },
                  l.Constant && r.Constant};
    }
  }
  if (AcceptWord("IS")) {
    const bool neg = AcceptWord("NOT");
    ExpectWord("NULL");
    // The one test here that gives true or false for a null operand too; the others pass the null
    // on.
    return Expr{[a, neg](const std::vector<Variant>& row) { return Variant(a(row).IsEmptyOrNull() != neg); },
                l.Constant};
  }
  const bool neg = AcceptWord("NOT");
  if (AcceptWord("LIKE")) {
    Expr r = ParseAdd();
    auto b = r.Eval;
    return Expr{[a, b, neg](const std::vector<Variant>& row) {
                  const Variant x = a(row), y = b(row);
                  if (x.IsEmptyOrNull() || y.IsEmptyOrNull()) return Variant::Null();
                  return Variant(LikeMatch(Lower32(x.AsString()), 0, Lower32(y.AsString()), 0) != neg);
                },
                l.Constant && r.Constant};
  }
  if (AcceptWord("BETWEEN")) {
    Expr lo = ParseAdd();
    // This AND belongs to BETWEEN and is taken here, before ParseAnd can see it. The bounds are
    // parsed with ParseAdd, so X BETWEEN 1 AND 5 AND Y = 2 splits as expected.
    ExpectWord("AND");
    Expr hi = ParseAdd();
    auto b = lo.Eval, c = hi.Eval;
    return Expr{[a, b, c, neg](const std::vector<Variant>& row) {
                  const Variant x = a(row);
                  const auto c1 = Compare(x, b(row)), c2 = Compare(x, c(row));
                  if (!c1 || !c2) return Variant::Null();
                  return Variant((*c1 >= 0 && *c2 <= 0) != neg);
                },
                l.Constant && lo.Constant && hi.Constant};
  }
  if (AcceptWord("IN")) {
    ExpectOp("(");
    std::vector<std::function<Variant(const std::vector<Variant>&)>> items;
    bool constant = l.Constant;
    do {
      Expr e = ParseAdd();
      constant = constant && e.Constant;
      items.push_back(e.Eval);
    } while (AcceptOp(","));
    ExpectOp(")");
    return Expr{[a, items, neg](const std::vector<Variant>& row) {
                  const Variant x = a(row);
                  bool unknown = false;
                  for (const auto& it : items) {
                    const auto c = Compare(x, it(row));
                    // A null on either side leaves the answer open but does not stop the search: 1
                    // IN (NULL, 1) is true, while 3 NOT IN (1, NULL) is null and drops the row.
                    if (!c)
                      unknown = true;
                    else if (*c == 0)
                      return Variant(!neg);
                  }
                  return unknown ? Variant::Null() : Variant(neg);
                },
                constant};
  }
  if (neg) Fail("expected LIKE, BETWEEN or IN after NOT");
  return l;
}

// Left-associative, so 5 - 2 - 1 is (5 - 2) - 1 = 2. Numeric results are doubles whatever the
// operands were.
Expr Parser::ParseAdd() {
  Expr l = ParseMul();
  for (;;) {
    std::string op;
    if (IsOp("+") || IsOp("-") || IsOp("&"))
      op = Peek().S;
    else
      break;
    ++FPos;
    Expr r = ParseMul();
    auto a = l.Eval, b = r.Eval;
    l = Expr{[a, b, op](const std::vector<Variant>& row) {
               const Variant x = a(row), y = b(row);
               // Comes before the null test, so a null operand does not by itself make an & result
               // null.
               if (op == "&") return Variant(x.AsString() + y.AsString());
               if (x.IsEmptyOrNull() || y.IsEmptyOrNull()) return Variant::Null();
               // Plus joins only when neither side is numeric: '1' + '2' gives '12', but '1' + 2
               // gives 3.
               if (op == "+" && !IsNumeric(x) && !IsNumeric(y)) return Variant(x.AsString() + y.AsString());
               const long double v = op == "+" ? Num(x) + Num(y) : Num(x) - Num(y);
               return Variant(double(v));
             },
             l.Constant && r.Constant};
  }
  return l;
}

Expr Parser::ParseMul() {
  Expr l = ParseUnary();
  for (;;) {
    std::string op;
    if (IsOp("*") || IsOp("/"))
      op = Peek().S;
    else
      break;
    ++FPos;
    Expr r = ParseUnary();
    auto a = l.Eval, b = r.Eval;
    l = Expr{[a, b, op](const std::vector<Variant>& row) {
               const Variant x = a(row), y = b(row);
               // The null test precedes the zero test, so NULL / 0 is null and not an error.
               if (x.IsEmptyOrNull() || y.IsEmptyOrNull()) return Variant::Null();
               if (op == "/" && Num(y) == 0) throw EAccessError("Access SQL: division by zero");
               return Variant(double(op == "*" ? Num(x) * Num(y) : Num(x) / Num(y)));
             },
             l.Constant && r.Constant};
  }
  return l;
}

// Binds tighter than * and /, and allows repeated minus signs. A negated literal becomes a double,
// so -5 is not an integer value.
Expr Parser::ParseUnary() {
  if (AcceptOp("-")) {
    Expr e = ParseUnary();
    auto a = e.Eval;
    return Expr{[a](const std::vector<Variant>& row) {
                  const Variant x = a(row);
                  if (x.IsEmptyOrNull()) return Variant::Null();
                  return Variant(double(-Num(x)));
                },
                e.Constant};
  }
  AcceptOp("+");
  return ParsePrimary();
}

Expr Parser::ParsePrimary() {
  const Token t = Peek();
  switch (t.K) {
    case Token::Number: {
      ++FPos;
      int64_t i;
      // A literal that is not a 64-bit integer, such as 1.5, becomes a decimal built from its own
      // text.
      if (TryStrToInt64(t.S, i)) return Constant(Variant(i));
      return Constant(Variant::FromDecimal(t.S));
    }
    case Token::Text:
      ++FPos;
      return Constant(Variant(t.S));
    case Token::Date:
      ++FPos;
      return Constant(Variant::FromDate(ParseDateLiteral(t.S)));
    case Token::Op:
      if (AcceptOp("(")) {
        Expr e = ParseOr();
        ExpectOp(")");
        return e;
      }
      Fail("unexpected '" + t.S + "'");
    case Token::Ident:
      // These words win over columns of the same name; a column called Yes has to be written
      // [Yes].
      if (SameText(t.S, "TRUE") || SameText(t.S, "YES")) {
        ++FPos;
        return Constant(Variant(true));
      }
      if (SameText(t.S, "FALSE") || SameText(t.S, "NO")) {
        ++FPos;
        return Constant(Variant(false));
      }
      if (SameText(t.S, "NULL")) {
        ++FPos;
        return Constant(Variant::Null());
      }
      if (IsOp("(", 1)) Fail("function " + t.S + " is not supported");
      [[fallthrough]];
    case Token::Name: {
      const std::string n = ParseName();
      const int idx = ColumnIndex(n);
      if (idx < 0) Fail("unknown column " + n);
      FRead.push_back(idx);
      // Captures the column index only, so the same closure serves every row.
      return Expr{[idx](const std::vector<Variant>& row) { return row[size_t(idx)]; }, false};
    }
    default:
      Fail("unexpected end of the statement");
  }
}

}  // namespace

TMdbQuery::TMdbQuery(const TMdbFile& file) : FFile(file) {}
// Defined here because Plan is complete only in this source file, which its deletion needs.
TMdbQuery::~TMdbQuery() = default;

// Reads Sql once; a later change has no effect until the query is closed and opened again. Opening
// an open query does nothing. Parsing comes before ClearFields, so a statement that cannot be
// parsed leaves the fields alone.
void TMdbQuery::Open() {
  if (FActive) return;
  Parser p(Sql, FFile);
  std::unique_ptr<Plan> plan = p.ParseSelect();
  ClearFields();
  // A count of all rows comes from the table's definition; its rows are read only to copy them.
  std::unique_ptr<TMdbTableCursor> cursor;
  if (plan->Count && !plan->Where) {
    const TMdbTableInfo& info = FFile.ReadTable(plan->Table);
    if (!info.Warnings.empty())
      throw EAccessError("The Access file " + FFile.Path() + " is damaged: table " + plan->Table + ": " +
                         info.Warnings.front());
  } else {
    cursor = std::make_unique<TMdbTableCursor>(FFile, plan->Table);
  }
  if (plan->Count) {
    TFieldDef d;
    d.Name = plan->CountName;
    d.DataType = TFieldType::ftInteger;
    AddField(d);
  } else {
    for (size_t i = 0; i < plan->Columns.size(); ++i) {
      // The cursor exists here, because only a count without a filter goes without one.
      const TMdbColumn& c = cursor->Columns()[size_t(plan->Columns[i])];
      TFieldDef d;
      d.Name = plan->Names[i];
      d.DataType = MdbFieldType(c);
      if (d.DataType == TFieldType::ftWideString || d.DataType == TFieldType::ftVarBytes) d.Size = c.Size;
      if (d.DataType == TFieldType::ftGuid) d.Size = 38;
      if (d.DataType == TFieldType::ftFMTBcd) d.Precision = c.Precision, d.Scale = c.Scale, d.Size = c.Precision;
      d.Required = c.Required;
      AddField(d);
    }
  }
  FPlan = std::move(plan);
  FCursor = std::move(cursor);
  FActive = true;
  FEof = false;
  FCountDone = false;
  try {
    // Loads the first row, so the fields can be read right after Open. If that fails, Close undoes
    // the half-open state before the error goes on.
    Advance();
  } catch (...) {
    Close();
    throw;
  }
}

// Moves to the next result row or sets FEof. A count has exactly one row: the first call fills it,
// and the second finds FCountDone set and ends.
void TMdbQuery::Advance() {
  // A filter such as 1 = 0, or one that is constantly null, gives no rows without reading the
  // table, while the fields are still defined.
  const bool constantFalse = FPlan->Where && FPlan->Where->Constant && !Truth(FPlan->Where->Eval({}));
  if (FPlan->Count) {
    if (FCountDone) {
      FEof = true;
      return;
    }
    int64_t n = 0;
    std::vector<Variant> row;
    if (!FPlan->Where) {
      // The count the table's definition holds; reading the rows checks it against them.
      n = FFile.ReadTable(FPlan->Table).RowCount;
    } else if (!constantFalse) {
      while (FCursor->Next(row)) {
        // Must run before Eval, which looks only at the row's values and not at the cursor's
        // errors.
        CheckFilterValues();
        if (Truth(FPlan->Where->Eval(row))) ++n;
      }
    }
    Fields(0).SetValue(Variant(n));
    FCountDone = true;
    return;
  }
  if (constantFalse) {
    FEof = true;
    return;
  }
  std::vector<Variant> row;
  while (FCursor->Next(row)) {
    CheckFilterValues();
    if (FPlan->Where && !Truth(FPlan->Where->Eval(row))) continue;
    const std::vector<std::string>& errors = FCursor->ValueErrors();
    for (size_t i = 0; i < FPlan->Columns.size(); ++i) {
      const size_t column = size_t(FPlan->Columns[i]);
      // Damage in a column that is only selected marks that one field, and the row is still
      // delivered.
      if (!errors[column].empty())
        Fields(int(i)).SetError(errors[column]);
      else
        Fields(int(i)).SetValue(row[column]);
    }
    return;
  }
  FEof = true;
  // Clears the last row's values, so nothing stale can be read after the end.
  for (int i = 0; i < FieldCount(); ++i) Fields(i).SetNull();
}

void TMdbQuery::CheckFilterValues() const {
  // A damaged value leaves the filter undecided: neither taking the row nor leaving it out
  // would be right, so the table fails.
  const std::vector<std::string>& errors = FCursor->ValueErrors();
  // Fails even where the rest of the filter would settle the matter: with A = 1 OR B = 2, a
  // damaged B stops the query although A is 1.
  for (const int c : FPlan->WhereColumns)
    if (!errors[size_t(c)].empty())
      throw EAccessError(errors[size_t(c)] + " (table " + FPlan->Table + ", column " +
                         FCursor->Columns()[size_t(c)].Name + ", which the row filter reads)");
}

void TMdbQuery::Next() {
  if (!FActive) throw EAccessError("The Access query is not open");
  // Calling Next at the end is allowed and does nothing.
  if (!FEof) Advance();
}

void TMdbQuery::First() {
  if (!FActive) throw EAccessError("The Access query is not open");
  // The query rewinds by opening a new cursor at the start of the table. A count without a filter
  // has none and needs none.
  if (FCursor || !FPlan->Count || FPlan->Where) FCursor = std::make_unique<TMdbTableCursor>(FFile, FPlan->Table);
  FEof = false;
  FCountDone = false;
  Advance();
}

// Also serves as the cleanup of a failed Open. FEof is set, so a loop that runs until the end
// stops on a closed query.
void TMdbQuery::Close() {
  FActive = false;
  FEof = true;
  FCursor.reset();
  FPlan.reset();
  ClearFields();
}
