#include "MSSQLParser.h"

#include <cstring>

#include "MSSQLMeta.h"
#include "TextUtils.h"
#include "ZSqlScanner.h"

namespace {

// The prefix of each kind, indexed by kind.
const char* const kPrefixes[97] = {
    "",                               // 0
    "CREATE DATABASE ",               // 1
    "ALTER DATABASE ",                // 2
    "DROP DATABASE ",                 // 3
    "BACKUP DATABASE ",               // 4
    "RESTORE DATABASE ",              // 5
    "DUMP DATABASE",                  // 6
    "LOAD DATABASE ",                 // 7
    "USE ",                           // 8
    "CREATE TABLE ",                  // 9
    "ALTER TABLE ",                   // 10
    "DROP TABLE ",                    // 11
    "CREATE VIEW ",                   // 12
    "ALTER VIEW ",                    // 13
    "DROP VIEW ",                     // 14
    "CREATE DEFAULT ",                // 15
    "DROP DEFAULT ",                  // 16
    "CREATE INDEX ",                  // 17
    "DROP INDEX ",                    // 18
    "CREATE RULE ",                   // 19
    "DROP RULE ",                     // 20
    "CREATE FUNCTION ",               // 21
    "ALTER FUNCTION ",                // 22
    "DROP FUNCTION ",                 // 23
    "CREATE PROCEDURE ",              // 24
    "ALTER PROCEDURE ",               // 25
    "DROP PROCEDURE ",                // 26
    "CREATE PROC ",                   // 27
    "ALTER PROC ",                    // 28
    "DROP PROC ",                     // 29
    "CREATE TRIGGER ",                // 30
    "ALTER TRIGGER ",                 // 31
    "DROP TRIGGER ",                  // 32
    "SELECT ",                        // 33
    "SELECT ",                        // 34
    "INSERT INTO ",                   // 35
    "UPDATE ",                        // 36
    "DELETE FROM ",                   // 37
    "TRUNCATE TABLE ",                // 38
    "READTEXT ",                      // 39
    "WRITETEXT ",                     // 40
    "UPDATETEXT ",                    // 41
    "BULK INSERT ",                   // 42
    "CREATE SCHEMA ",                 // 43
    "DENY ",                          // 44
    "GRANT ",                         // 45
    "REVOKE ",                        // 46
    "CREATE STATISTICS ",             // 47
    "DROP STATISTICS ",               // 48
    "UPDATE STATISTICS ",             // 49
    "EXEC SP_GRANTDBACCESS ",         // 50
    "EXEC SP_REVOKEDBACCESS ",        // 51
    "EXEC SP_ADDAPPROLE ",            // 52
    "EXEC SP_DROPAPPROLE ",           // 53
    "EXEC SP_ADDROLE ",               // 54
    "EXEC SP_DROPROLE ",              // 55
    "EXEC SP_ADDROLEMEMBER ",         // 56
    "EXEC SP_DROPROLEMEMBER ",        // 57
    "CREATE ROLE ",                   // 58
    "ALTER ROLE ",                    // 59
    "DROP ROLE ",                     // 60
    "EXEC SP_ADDTYPE ",               // 61
    "EXEC SP_DROPTYPE ",              // 62
    "EXEC SP_BINDEFAULT ",            // 63
    "EXEC SP_BINDRULE ",              // 64
    "EXECUTE ",                       // 65
    "BEGIN ",                         // 66
    "COMMIT ",                        // 67
    "ROLLBACK ",                      // 68
    "CREATE ASSEMBLY ",               // 69
    "ALTER ASSEMBLY ",                // 70
    "DROP ASSEMBLY ",                 // 71
    "ALTER SCHEMA ",                  // 72
    "DROP SCHEMA ",                   // 73
    "CREATE USER ",                   // 74
    "ALTER USER ",                    // 75
    "DROP USER ",                     // 76
    "CREATE TYPE ",                   // 77
    "CREATE TRIGGER ",                // 78
    "ALTER TRIGGER ",                 // 79
    "DROP TRIGGER ",                  // 80
    "CREATE AGGREGATE ",              // 81
    "DROP AGGREGATE ",                // 82
    "CREATE SYNONYM ",                // 83
    "DROP SYNONYM ",                  // 84
    "CREATE PARTITION SCHEME ",       // 85
    "ALTER PARTITION SCHEME ",        // 86
    "DROP PARTITION SCHEME ",         // 87
    "CREATE PARTITION FUNCTION ",     // 88
    "ALTER PARTITION FUNCTION ",      // 89
    "DROP PARTITION FUNCTION ",       // 90
    "CONNECT ",                       // 91
    "DISCONNECT ",                    // 92
    "CREATE XML SCHEMA COLLECTION ",  // 93
    "ALTER XML SCHEMA COLLECTION ",   // 94
    "DROP XML SCHEMA COLLECTION ",    // 95
    "SET BLOBFILE ",                  // 96
};

// A second prefix some kinds also match.
const char* AlternatePrefix(int kind) {
  switch (kind) {
    case 24:
      return "CREATE PROC ";
    case 65:
      return "EXEC ";
    case 35:
      return "INSERT ";
    case 37:
      return "DELETE ";
    case 62:
      return "DROP TYPE ";
    default:
      return nullptr;
  }
}

// "CREATE " [UNIQUE |CLUSTERED |NONCLUSTERED ]* "INDEX ": the matched length, or 0.
size_t MatchCreateIndex(const std::string& m) {
  if (!StartsStr("CREATE ", m)) return 0;
  size_t i = 7;
  for (;;) {
    if (m.compare(i, 6, "INDEX ") == 0) return i + 6;
    if (m.compare(i, 7, "UNIQUE ") == 0)
      i += 7;
    else if (m.compare(i, 10, "CLUSTERED ") == 0)
      i += 10;
    else if (m.compare(i, 13, "NONCLUSTERED ") == 0)
      i += 13;
    else
      return 0;
  }
}

// ------------------------------------------------------------ name reading

class NameReader {
 public:
  explicit NameReader(const std::string& s) : S(s) {}

  void SkipBlanks() {
    while (I < S.size() && static_cast<unsigned char>(S[I]) <= ' ') ++I;
  }
  bool AtChar(char c) const { return I < S.size() && S[I] == c; }

  // [name], "name" or the characters up to a blank, control character, "(", ".", "," or ";".
  std::string Ident() {
    SkipBlanks();
    std::string out;
    if (AtChar('[') || AtChar('"')) {
      const char close = S[I] == '[' ? ']' : '"';
      for (++I; I < S.size(); ++I) {
        if (S[I] == close) {
          if (I + 1 < S.size() && S[I + 1] == close) {
            out += close;
            ++I;
            continue;
          }
          ++I;
          break;
        }
        out += S[I];
      }
      return out;
    }
    while (I < S.size() && static_cast<unsigned char>(S[I]) > ' ' && !std::strchr("(.,;", S[I])) out += S[I++];
    return out;
  }

  // Identifiers joined by "."; the last maxParts of them.
  std::string Qualified(size_t maxParts = 2) {
    std::vector<std::string> parts{Ident()};
    while (AtChar('.')) {
      ++I;
      parts.push_back(Ident());
    }
    if (parts.size() > maxParts) parts.erase(parts.begin(), parts.end() - static_cast<std::ptrdiff_t>(maxParts));
    return JoinStrings(parts, ".");
  }

  std::vector<std::string> QualifiedList(size_t maxParts) {
    std::vector<std::string> out{Qualified(maxParts)};
    for (;;) {
      SkipBlanks();
      if (!AtChar(',')) break;
      ++I;
      out.push_back(Qualified(maxParts));
    }
    return out;
  }

  std::vector<std::string> IdentList() {
    std::vector<std::string> out{Ident()};
    for (;;) {
      SkipBlanks();
      if (!AtChar(',')) break;
      ++I;
      out.push_back(Ident());
    }
    return out;
  }

  const std::string& S;
  size_t I = 0;
};

// The n-th (1-based) single-quoted argument, doubled quotes made single.
std::string QuotedArgument(const std::string& s, int n) {
  size_t i = 0;
  for (int k = 1; i < s.size(); ++k) {
    const size_t open = s.find('\'', i);
    if (open == std::string::npos) return std::string();
    std::string out;
    for (i = open + 1; i < s.size(); ++i) {
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          out += '\'';
          ++i;
          continue;
        }
        break;
      }
      out += s[i];
    }
    ++i;
    if (k == n) return out;
  }
  return std::string();
}

// A principal or type argument: its last bracketed part, else the part after its last ".".
std::string LastNamePart(const std::string& s) {
  if (!s.empty() && s.back() == ']') {
    const size_t open = s.rfind('[');
    return open == std::string::npos ? s : s.substr(open + 1, s.size() - open - 2);
  }
  const size_t dot = s.rfind('.');
  return dot == std::string::npos ? s : s.substr(dot + 1);
}

bool IsClauseWord(const std::string& w) {
  static const char* const kWords[] = {"WHERE",     "GROUP",  "ORDER", "HAVING", "UNION",  "EXCEPT",
                                       "INTERSECT", "OPTION", "FOR",   "INTO",   "COMPUTE"};
  for (const char* k : kWords)
    if (SameText(w, k)) return true;
  return false;
}

// The first name of each source of the first FROM clause outside quotes and comments.
std::vector<std::string> SelectSources(const std::string& text) {
  std::vector<std::string> out;
  const int from = FindSQLWord(UpperCase(text), "FROM", true, false);
  if (from == 0) return out;
  NameReader r(text);
  r.I = static_cast<size_t>(from - 1) + 4;
  bool expectSource = true;
  int depth = 0;
  while (r.I < text.size()) {
    r.SkipBlanks();
    if (r.I >= text.size()) break;
    const char c = text[r.I];
    if (c == '(') {
      ++depth;
      ++r.I;
      expectSource = false;
      continue;
    }
    if (c == ')') {
      if (depth == 0) break;
      --depth;
      ++r.I;
      continue;
    }
    if (c == '\'') {
      r.I = text.find('\'', r.I + 1);
      if (r.I == std::string::npos) break;
      ++r.I;
      continue;
    }
    if (depth > 0) {
      ++r.I;
      continue;
    }
    if (c == ';') break;
    if (c == ',') {
      expectSource = true;
      ++r.I;
      continue;
    }
    if (expectSource) {
      const std::string name = r.Qualified(2);
      if (!name.empty()) out.push_back(name);
      expectSource = false;
      continue;
    }
    const size_t before = r.I;
    const std::string w = r.Ident();
    if (SameText(w, "JOIN") || SameText(w, "APPLY"))
      expectSource = true;
    else if (IsClauseWord(w))
      break;
    if (r.I == before) ++r.I;
  }
  return out;
}

}  // namespace

std::string CutBatchTerminator(const std::string& text) {
  std::string s = text;
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  if (s.size() >= 2 && SameText(std::string_view(s).substr(s.size() - 2), "GO") &&
      (s.size() == 2 || static_cast<unsigned char>(s[s.size() - 3]) <= ' '))
    s.resize(s.size() - 2);
  return s;
}

void TMSStatement::Analyze() {
  // Line ends as CR LF, so that "--" comments of LF texts end at their line end.
  std::string norm;
  {
    std::string crlf;
    crlf.reserve(FText.size());
    for (size_t i = 0; i < FText.size(); ++i) {
      if (FText[i] == '\n' && (i == 0 || FText[i - 1] != '\r')) crlf += '\r';
      crlf += FText[i];
    }
    const std::string clean = RemoveSQLComments(crlf);
    norm.reserve(clean.size());
    for (char c : clean) {
      const char d = static_cast<unsigned char>(c) < 32 ? ' ' : c;
      if (d == ' ' && (norm.empty() || norm.back() == ' ')) continue;
      norm += d;
    }
    norm = Trim(norm);
  }
  FKind = 0;
  ObjectNames.Clear();

  const std::string upper = UpperCase(norm) + " ";
  const bool execute = StartsStr("EXECUTE ", upper);
  const std::string m = execute ? "EXEC " + upper.substr(8) : upper;
  bool serverTrigger = false;
  if (const int on = FindSQLWord(upper, "ON", true, false); on > 0) {
    const std::string_view after = std::string_view(upper).substr(static_cast<size_t>(on - 1) + 2);
    serverTrigger = StartsStr(" ALL ", after) || StartsStr(" DATABASE ", after);
  }
  size_t matched = 0;
  for (int k = 1; k <= 96 && matched == 0; ++k) {
    if ((k >= 30 && k <= 32) && serverTrigger) continue;
    if (k == 17) {
      matched = MatchCreateIndex(m);
    } else if (StartsStr(kPrefixes[k], m)) {
      matched = std::strlen(kPrefixes[k]);
    } else if (const char* alt = AlternatePrefix(k); alt && StartsStr(alt, m)) {
      matched = std::strlen(alt);
    }
    if (matched && k == 33 && m.find("INTO ", 1) == std::string::npos) matched = 0;
    if (matched) FKind = static_cast<uint8_t>(k);
  }
  if (FKind == 0) return;
  if (execute) matched += 3;
  const std::string rest = matched < norm.size() ? Trim(norm.substr(matched)) : std::string();

  NameReader r(rest);
  std::vector<std::string> names;
  const int k = FKind;
  auto in = [k](std::initializer_list<int> kinds) {
    for (int x : kinds)
      if (x == k) return true;
    return false;
  };
  auto range = [k](int a, int b) { return k >= a && k <= b; };
  if (in({66, 67, 68, 91, 92})) {
  } else if (range(1, 8) || range(39, 41) || range(58, 60) || range(69, 76) || range(78, 80) || range(85, 90)) {
    names.push_back(r.Ident());
  } else if (k == 43) {
    std::string id = r.Ident();
    if (SameText(id, "AUTHORIZATION")) id = r.Ident();
    names.push_back(id);
  } else if (in({9, 10, 12, 13, 15, 19, 21, 22, 42, 49, 77, 93, 94, 95}) || range(35, 38) || range(81, 84)) {
    names.push_back(r.Qualified());
  } else if (in({11, 14, 16, 20, 23, 26, 29})) {
    names = r.QualifiedList(2);
  } else if (in({24, 25, 27, 28, 65})) {
    std::string name = r.Qualified();
    r.SkipBlanks();
    if (r.AtChar(';')) {
      ++r.I;
      r.SkipBlanks();
      std::string number;
      while (r.I < rest.size() && rest[r.I] >= '0' && rest[r.I] <= '9') number += rest[r.I++];
      if (!number.empty()) name += ";" + number;
    }
    names.push_back(name);
  } else if (in({17, 30, 31})) {
    const std::string first = r.Ident();
    const size_t keep = r.I;
    if (r.Ident() == "ON")
      names.push_back(r.Qualified() + "." + first);
    else {
      r.I = keep;
      names.push_back(first);
    }
  } else if (k == 47) {
    r.Ident();
    if (r.Ident() == "ON") names.push_back(r.Qualified());
  } else if (k == 18 || k == 48 || k == 32) {
    for (const std::string& q : r.QualifiedList(3)) {
      const size_t dot = q.rfind('.');
      if (dot == std::string::npos)
        names.push_back(q);
      else if (k == 18)
        names.push_back(q.substr(dot + 1) + " on " + q.substr(0, dot));
      else if (k == 48)
        names.push_back(q.substr(0, dot));
      else
        names.push_back(q.substr(dot + 1));
    }
  } else if (range(44, 46)) {
    const size_t to = rest.find(" TO ");
    if (to != std::string::npos) {
      NameReader g(rest);
      g.I = to + 4;
      names = g.IdentList();
    }
  } else if (k == 50) {
    names.push_back(QuotedArgument(rest, 2));
  } else if (range(51, 57) || range(61, 64)) {
    names.push_back(LastNamePart(QuotedArgument(rest, 1)));
  } else if (k == 96) {
    names.push_back(QuotedArgument(rest, 1));
  } else if (k == 33 || k == 34) {
    names = SelectSources("SELECT " + rest);
  }
  std::string joined;
  for (const std::string& n : names) {
    if (n.empty()) continue;
    if (!joined.empty()) joined += "\r\n";
    joined += StringReplace(n, ",", "\r\n");
  }
  ObjectNames.SetText(joined);
}

TMetaClassRef TMSStatement::ObjectClass() const {
  const int k = FKind;
  auto range = [k](int a, int b) { return k >= a && k <= b; };
  if (range(1, 8)) return &TMetaDatabaseClass;
  if (range(9, 11) || range(33, 42) || range(47, 49)) return &TMSTableClass;
  if (range(12, 14)) return &TMSViewClass;
  if (k == 15 || k == 16 || k == 63) return &TMSDefaultClass;
  if (k == 17 || k == 18) return &TMSIndexClass;
  if (k == 19 || k == 20 || k == 64) return &TMSRuleClass;
  if (k == 61 || k == 62 || k == 77) return &TMSDomainClass;
  if (range(21, 23)) return &TMSUDFClass;
  if (range(24, 29) || k == 65) return &TMSProcedureClass;
  if (range(30, 32)) return &TMSTriggerClass;
  if (range(50, 60) || range(74, 76)) return &TMSUserClass;
  if (range(69, 71)) return &TMSAssemblyClass;
  if (k == 43 || k == 72 || k == 73) return &TMSSchemaClass;
  if (range(78, 80)) return &TMSDDLTriggerClass;
  if (k == 81 || k == 82) return &TMSAggregateClass;
  if (k == 83 || k == 84) return &TMSSynonymClass;
  if (range(85, 87)) return &TMSPartitionSchemeClass;
  if (range(88, 90)) return &TMSPartitionFuncClass;
  if (range(93, 95)) return &TMSXMLSchemaCollClass;
  return nullptr;
}

void TMSParser::Parse(const std::string& text, const TStringList& lines, std::stop_token stop) {
  Statements.clear();
  auto scanner = CreateSqlScanner(3);
  scanner->ShowLineEnds = true;
  scanner->ShowComments = false;
  scanner->SetBuffer(text);
  bool first = true;
  while (!stop.stop_requested()) {
    int start = 0, length = 0, line = 0;
    std::string tokens;
    scanner->ReadStatement(start, length, tokens, line);
    if (length == 0) break;
    // After a GO on its own line the line end behind it is still unread when the
    // next batch starts there.
    if (!first && (text[static_cast<size_t>(start - 1)] == '\r' || text[static_cast<size_t>(start - 1)] == '\n'))
      ++line;
    first = false;
    while (line >= 1 && line <= lines.Count() && Trim(lines[line - 1]).empty()) ++line;
    if (Trim(tokens).empty()) continue;
    auto s = std::make_unique<TMSStatement>(this);
    s->StartPos = start;
    s->EndPos = start + length;
    s->Line = line;
    s->SetText(CutBatchTerminator(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length))));
    AddStatement(std::move(s));
  }
}

void TMSParser::ParseText(const std::string& text, std::stop_token stop) {
  TStringList lines;
  lines.SetText(text);
  Parse(text, lines, stop);
}

void TMSParser::ParseLines(const TStringList& lines, std::stop_token stop) {
  Parse(lines.Text(), lines, stop);
}
