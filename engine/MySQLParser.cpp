#include "MySQLParser.h"

#include <cstring>

#include "TextUtils.h"
#include "ZSqlScanner.h"

namespace {

// Characters below 32 as blanks, runs of blanks as one, ends trimmed, leading "(" dropped.
std::string NormalizeStatement(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const char d = static_cast<unsigned char>(c) < 32 ? ' ' : c;
    if (d == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += d;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  size_t lead = 0;
  while (lead < out.size() && out[lead] == '(') ++lead;
  return out.substr(lead);
}

// A back-quoted name's content up to its closing back-quote, doubled back-quotes single.
std::string UnquoteBackQuoted(const std::string& s) {
  if (s.size() < 2 || s[0] != '`') return s;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '`') {
      if (i + 1 < s.size() && s[i + 1] == '`') {
        out += '`';
        ++i;
        continue;
      }
      break;
    }
    out += s[i];
  }
  return out;
}

// The comma-separated names at the start of rest, joined by commas.
std::string TakeNames(std::string rest) {
  std::string joined;
  for (;;) {
    const size_t d = rest.find_first_of(" ();,");
    if (d != std::string::npos && rest[d] == ',') {
      joined += rest.substr(0, d + 1);
      rest = Trim(rest.substr(d + 1));
      continue;
    }
    joined += rest.substr(0, d);
    break;
  }
  if (!joined.empty() && joined[0] == '`') joined = UnquoteBackQuoted(joined);
  return joined;
}

// LOCK TABLES: the table of each item, its lock type dropped.
std::string TakeLockedTables(const std::string& rest) {
  std::string joined;
  for (const std::string& item : SplitString(rest, ',')) {
    const std::string t = Trim(item);
    const std::string name = t.substr(0, t.find(' '));
    if (name.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += name;
  }
  if (!joined.empty() && joined[0] == '`') joined = UnquoteBackQuoted(joined);
  return joined;
}

struct Rule {
  const char* prefix;
  uint8_t kind;
  enum Names : uint8_t { kNone, kPrefix, kThrough, kLock } names;
  const char* through = nullptr;   // the names follow this word (kThrough)
  const char* required = nullptr;  // the rule applies only when this occurs
};

const Rule kRules[] = {
    {"CREATE DATABASE ", 1, Rule::kPrefix},
    {"DROP DATABASE IF EXISTS ", 2, Rule::kPrefix},
    {"DROP DATABASE ", 2, Rule::kPrefix},
    {"USE ", 3, Rule::kPrefix},
    {"CREATE TABLE IF NOT EXISTS ", 4, Rule::kPrefix},
    {"CREATE TABLE ", 4, Rule::kPrefix},
    {"CREATE TEMPORARY TABLE IF NOT EXISTS ", 4, Rule::kPrefix},
    {"CREATE TEMPORARY TABLE ", 4, Rule::kPrefix},
    {"ALTER IGNORE TABLE ", 5, Rule::kPrefix},
    {"ALTER TABLE ", 5, Rule::kPrefix},
    {"DROP TABLE IF EXISTS ", 6, Rule::kPrefix},
    {"DROP TABLE ", 6, Rule::kPrefix},
    {"INSERT ", 7, Rule::kThrough, " INTO ", " INTO "},
    {"UPDATE ", 8, Rule::kPrefix},
    {"SELECT ", 9, Rule::kThrough, " FROM "},
    {"DESC ", 37, Rule::kPrefix},
    {"DESCRIBE ", 37, Rule::kPrefix},
    {"DELETE ", 10, Rule::kThrough, " FROM ", " FROM "},
    {"LOAD DATA ", 11, Rule::kThrough, " INTO TABLE ", " INTO TABLE "},
    {"ANALYZE TABLE ", 12, Rule::kPrefix},
    {"CHECK TABLE ", 13, Rule::kPrefix},
    {"OPTIMIZE TABLE ", 14, Rule::kPrefix},
    {"REPAIR TABLE ", 15, Rule::kPrefix},
    {"BACKUP TABLE ", 16, Rule::kPrefix},
    {"RESTORE TABLE ", 17, Rule::kPrefix},
    {"LOCK TABLES ", 18, Rule::kLock},
    {"UNLOCK TABLES", 19, Rule::kNone},
    {"BEGIN", 24, Rule::kNone},
    {"COMMIT", 25, Rule::kNone},
    {"ROLLBACK", 26, Rule::kNone},
    {"CONNECT", 35, Rule::kPrefix},
    {"DISCONNECT", 36, Rule::kNone},
    {"FLUSH HOSTS", 27, Rule::kNone},
    {"FLUSH LOGS", 28, Rule::kNone},
    {"FLUSH PRIVILEGES", 29, Rule::kNone},
    {"FLUSH TABLES WITH READ LOCK", 31, Rule::kNone},
    {"FLUSH TABLES", 30, Rule::kNone},
    {"FLUSH STATUS", 32, Rule::kNone},
    {"SHOW ", 33, Rule::kNone},
    {"CREATE UNIQUE INDEX ", 20, Rule::kPrefix},
    {"CREATE FULLTEXT INDEX ", 20, Rule::kPrefix},
    {"CREATE INDEX ", 20, Rule::kPrefix},
    {"DROP INDEX ", 6, Rule::kPrefix},
    {"KILL ", 34, Rule::kNone},
    {"EXPLAIN", 38, Rule::kNone},
    {"SET", 39, Rule::kNone},
    {"CREATE OR REPLACE VIEW ", 41, Rule::kPrefix},
    {"CREATE VIEW ", 40, Rule::kPrefix},
    {"CREATE ALGORITHM=", 40, Rule::kThrough, " VIEW "},
    {"DROP VIEW IF EXISTS ", 42, Rule::kPrefix},
    {"DROP VIEW ", 42, Rule::kPrefix},
    {"CREATE PROCEDURE ", 43, Rule::kPrefix},
    {"ALTER PROCEDURE ", 44, Rule::kPrefix},
    {"DROP PROCEDURE IF EXISTS ", 45, Rule::kPrefix},
    {"DROP PROCEDURE ", 45, Rule::kPrefix},
    {"CALL ", 46, Rule::kPrefix},
    {"CREATE FUNCTION ", 47, Rule::kPrefix},
    {"ALTER FUNCTION ", 48, Rule::kPrefix},
    {"DROP FUNCTION IF EXISTS ", 49, Rule::kPrefix},
    {"DROP FUNCTION ", 49, Rule::kPrefix},
    {"HANDLER ", 50, Rule::kPrefix},
    {"CREATE TRIGGER ", 52, Rule::kPrefix},
    {"DROP TRIGGER ", 53, Rule::kPrefix},
    {"PREPARE ", 57, Rule::kPrefix},
    {"EXECUTE ", 58, Rule::kPrefix},
    {"CREATE EVENT ", 54, Rule::kPrefix},
    {"DROP EVENT ", 56, Rule::kPrefix},
    {"ALTER EVENT ", 55, Rule::kPrefix},
    {"DELIMITER ", 59, Rule::kNone},
};

}  // namespace

void TMyStatement::Analyze() {
  const std::string norm = NormalizeStatement(FText);
  const std::string upper = UpperCase(norm);
  ObjectNames.Clear();
  FKind = 0;
  for (const Rule& r : kRules) {
    if (!StartsStr(r.prefix, upper)) continue;
    if (r.required && upper.find(r.required) == std::string::npos) continue;
    FKind = r.kind;
    if (FKind == 50 && upper.find(" READ ") != std::string::npos) FKind = 51;
    std::string names;
    const size_t plen = std::strlen(r.prefix);
    switch (r.names) {
      case Rule::kNone:
        break;
      case Rule::kPrefix:
        names = TakeNames(Trim(norm.substr(plen)));
        break;
      case Rule::kLock:
        names = TakeLockedTables(norm.substr(plen));
        break;
      case Rule::kThrough: {
        const size_t at = upper.find(r.through);
        if (at != std::string::npos)
          names = TakeNames(Trim(norm.substr(at + std::strlen(r.through))));
        else if (FKind == 40)
          names = TakeNames(Trim(norm.substr(plen)));
        break;
      }
    }
    if (!names.empty()) ObjectNames.SetCommaText(names);
    return;
  }
}

bool TMyStatement::IsQuery() const {
  switch (FKind) {
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 33:
    case 37:
    case 38:
    case 46:
    case 51:
    case 58:
      return true;
    default:
      return false;
  }
}

TMetaClassRef TMyStatement::ObjectClass() const {
  const int k = FKind;
  if (k == 1 || k == 2 || k == 3 || k == 25 || k == 26) return &TMyDatabaseClass;
  if ((k >= 4 && k <= 18) || k == 37 || k == 50 || k == 51) return &TMyTableClass;
  if (k == 20 || k == 21) return &TMyIndexClass;
  if (k == 22 || k == 23) return &TMyUDFClass;
  if (k >= 40 && k <= 42) return &TMyViewClass;
  if (k >= 43 && k <= 46) return &TMyProcedureClass;
  if (k >= 47 && k <= 49) return &TMyFunctionClass;
  if (k == 52 || k == 53) return &TMyTriggerClass;
  if (k >= 54 && k <= 56) return &TMyEventClass;
  return nullptr;
}

void TMyParser::ParseText(const std::string& text, std::stop_token stop) {
  Statements.clear();
  auto scanner = CreateSqlScanner(0);
  scanner->ShowLineEnds = true;
  scanner->ShowComments = false;
  scanner->RestartAfterLineEnds = true;
  scanner->KeepWhitespace = true;
  scanner->SetBuffer(text);
  for (;;) {
    int start = 0, length = 0, line = 0;
    std::string st;
    scanner->ReadStatement(start, length, st, line);
    if ((st.empty() && scanner->EndOfText) || stop.stop_requested()) break;
    if (!Trim(st).empty()) {
      auto s = std::make_unique<TMyStatement>(this);
      s->StartPos = start;
      s->EndPos = start + length - 1;
      s->Line = line;
      s->SetText(st);
      AddStatement(std::move(s));
    }
    if (scanner->EndOfText) break;
  }
}

void TMyParser::ParseLines(const TStringList& lines, std::stop_token stop) {
  ParseText(lines.Text(), stop);
}
