#pragma once
// The server-truth corpus of the dialects' tests: SELECT statements written by others, read
// at test time from the Debian packages that ship them (the MariaDB test suite, PostgreSQL's
// documentation, Firebird's examples and notes), each run on the real server as written and
// as the dialect prints it, and the rows compared. The package files are read where the
// packages install them; nothing of them is kept in the tree.
//
// The choice of statements is a fixed rule (TCorpusRule): the files of a folder in sorted
// name order, a statement where a line begins with one of the starting words, up to the
// statement's delimiter (or a blank line, in texts that are not scripts), at most so many
// that the server accepts from one file and so many in all. A statement the server refuses,
// or answers differently when run twice, is not counted; one the dialect refuses is counted
// and passes; one the dialect reads must give the same rows printed. One test, one thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqSQLBuilder.h"

namespace corpus {

// The whole text of a package file; a .gz file is read through zlib.
inline std::string ReadPackageFile(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path);
  std::string text;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  gzclose(f);
  if (n < 0) throw std::runtime_error("cannot read " + path);
  return text;
}

// The regular files under dir (and its sub-folders when deep) that keep(name) accepts, in
// sorted path order.
inline std::vector<std::string> PackageFiles(const std::string& dir,
                                             const std::function<bool(const std::string&)>& keep, bool deep = false) {
  std::vector<std::string> out;
  auto take = [&](const std::filesystem::directory_entry& e) {
    if (e.is_regular_file() && keep(e.path().filename().string())) out.push_back(e.path().string());
  };
  if (deep)
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) take(e);
  else
    for (const auto& e : std::filesystem::directory_iterator(dir)) take(e);
  std::sort(out.begin(), out.end());
  return out;
}

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + size_t(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + size_t(k)]) >> 6) != 2) return false;
    i += size_t(n) + 1;
  }
  return true;
}

// The first words of a text, lower case, comments and brackets before them skipped: "select",
// "create table" and so on.
inline std::string LeadingWords(const std::string& text, int count) {
  std::string out;
  size_t i = 0;
  for (int w = 0; w < count; ++w) {
    while (i < text.size()) {
      if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '(') {
        ++i;
      } else if (text.compare(i, 2, "/*") == 0) {
        const size_t e = text.find("*/", i + 2);
        i = e == std::string::npos ? text.size() : e + 2;
      } else if (text.compare(i, 2, "--") == 0 || text[i] == '#') {
        const size_t e = text.find('\n', i);
        i = e == std::string::npos ? text.size() : e + 1;
      } else {
        break;
      }
    }
    size_t j = i;
    while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
    if (j == i) break;
    out += (out.empty() ? "" : " ") + Lower(text.substr(i, j - i));
    i = j;
  }
  return out;
}

inline bool IsSelect(const std::string& text) {
  const std::string w = LeadingWords(text, 1);
  return w == "select" || w == "with";
}

// How statements are cut out of a text.
struct TSplitRules {
  bool HashComments = false;      // '#' starts a comment (MySQL)
  bool BackslashEscapes = false;  // '\' escapes in quoted strings (MySQL)
  bool DollarQuotes = false;      // $tag$ ... $tag$ strings (PostgreSQL)
  bool BlankLineEnds = false;     // an empty line outside quotes ends the statement (notes, listings)
};

// The end of the statement that starts at from: the position of the delimiter outside quotes
// and comments (or of the blank line, or the end of the text).
inline size_t StatementEnd(const std::string& t, size_t from, const std::string& delimiter, const TSplitRules& r) {
  size_t i = from;
  while (i < t.size()) {
    const char c = t[i];
    if (t.compare(i, delimiter.size(), delimiter) == 0) return i;
    if (c == '\'' || c == '"' || c == '`') {
      for (++i; i < t.size() && t[i] != c; ++i)
        if (r.BackslashEscapes && t[i] == '\\') ++i;
      ++i;
    } else if (t.compare(i, 2, "/*") == 0) {
      const size_t e = t.find("*/", i + 2);
      i = e == std::string::npos ? t.size() : e + 2;
    } else if ((t.compare(i, 3, "-- ") == 0 || t.compare(i, 3, "--\n") == 0 || (r.HashComments && c == '#') ||
                (!r.HashComments && t.compare(i, 2, "--") == 0))) {
      const size_t e = t.find('\n', i);
      i = e == std::string::npos ? t.size() : e;
    } else if (r.DollarQuotes && c == '$') {
      size_t j = i + 1;
      while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_')) ++j;
      if (j < t.size() && t[j] == '$' && (j == i + 1 || !std::isdigit(static_cast<unsigned char>(t[i + 1])))) {
        const std::string tag = t.substr(i, j - i + 1);
        const size_t e = t.find(tag, j + 1);
        i = e == std::string::npos ? t.size() : e + tag.size();
      } else {
        i = j;
      }
    } else if (r.BlankLineEnds && c == '\n') {
      size_t j = i + 1;
      while (j < t.size() && (t[j] == ' ' || t[j] == '\t' || t[j] == '\r')) ++j;
      if (j >= t.size() || t[j] == '\n') return i;
      i = j;
    } else {
      ++i;
    }
  }
  return t.size();
}

// One statement of a package file: the line it starts on (from 1) and its text without the
// delimiter.
struct TStatement {
  int Line = 0;
  std::string Text;
};

inline int LineAt(const std::string& t, size_t pos, size_t from = 0, int line = 1) {
  return line + int(std::count(t.begin() + std::ptrdiff_t(from), t.begin() + std::ptrdiff_t(pos), '\n'));
}

// The statements of a text that is not a script (notes, listings, examples in code): where
// a line's first word is one of starts (as LeadingWords gives them, one or two words), up to
// the ';', a blank line or the end. firstLine is the line of t's first character.
inline std::vector<TStatement> StatementsOfText(const std::string& t, const std::vector<std::string>& starts,
                                                const TSplitRules& rules, int firstLine = 1) {
  std::vector<TStatement> out;
  size_t i = 0;
  int line = firstLine;
  while (i < t.size()) {
    size_t s = i;
    while (s < t.size() && (t[s] == ' ' || t[s] == '\t')) ++s;
    bool take = false;
    if (s < t.size() && std::isalpha(static_cast<unsigned char>(t[s])))
      for (const std::string& w : starts) {
        const int n = int(std::count(w.begin(), w.end(), ' ')) + 1;
        if (LeadingWords(t.substr(s, 80), n) == w) take = true;
      }
    if (take) {
      const size_t e = StatementEnd(t, s, ";", rules);
      out.push_back({line, t.substr(s, e - s)});
      line = LineAt(t, e, i, line);
      i = e;
    }
    const size_t nl = t.find('\n', i);
    if (nl == std::string::npos) break;
    line = LineAt(t, nl + 1, i, line);
    i = nl + 1;
  }
  return out;
}

// The program listings of an HTML page as plain text (tags dropped, the usual entities
// read), each with the line of the page it begins on.
inline std::vector<std::pair<int, std::string>> HtmlListings(const std::string& page) {
  std::vector<std::pair<int, std::string>> out;
  const std::string open = "<pre class=\"programlisting\">";
  size_t at = 0;
  int line = 1;
  for (size_t b; (b = page.find(open, at)) != std::string::npos;) {
    line = LineAt(page, b, at, line);
    const size_t start = b + open.size();
    const size_t e = page.find("</pre>", start);
    const std::string raw = page.substr(start, (e == std::string::npos ? page.size() : e) - start);
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '<') {
        const size_t g = raw.find('>', i);
        if (g == std::string::npos) break;
        i = g;
      } else if (raw[i] == '&') {
        static const std::pair<const char*, const char*> kEntities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
        bool done = false;
        for (const auto& [name, value] : kEntities)
          if (raw.compare(i, std::strlen(name), name) == 0) {
            text += value;
            i += std::strlen(name) - 1;
            done = true;
            break;
          }
        if (!done) text += raw[i];
      } else {
        text += raw[i];
      }
    }
    out.emplace_back(line, text);
    if (e == std::string::npos) break;
    line = LineAt(page, e, b, line);
    at = e;
  }
  return out;
}

// A result with more rows is not compared: the server answers it with an error.
inline constexpr size_t kRowLimit = 10000;
inline constexpr const char* kTooManyRows = "more rows than the corpus compares";

// What a server answers to a query: its rows (each value its text, or none for NULL) or
// its error.
struct TRows {
  std::string Error;
  std::vector<std::vector<std::optional<std::string>>> Rows;
  bool operator==(const TRows& o) const { return Error == o.Error && Rows == o.Rows; }
};

inline std::string ShowRows(const TRows& r, size_t limit = 3) {
  if (!r.Error.empty()) return "error: " + r.Error;
  std::ostringstream s;
  s << r.Rows.size() << " rows";
  for (size_t i = 0; i < r.Rows.size() && i < limit; ++i) {
    s << (i ? "; " : ": ");
    for (size_t k = 0; k < r.Rows[i].size(); ++k)
      s << (k ? ", " : "") << (r.Rows[i][k] ? "'" + r.Rows[i][k]->substr(0, 40) + "'" : "NULL");
  }
  return s.str();
}

// A server the corpus runs on.
class TCorpusServer {
 public:
  virtual ~TCorpusServer() = default;
  // Runs a statement of the corpus's own setup; its failure is no fault (the server decides).
  virtual void Setup(const std::string& sql) = 0;
  virtual TRows Rows(const std::string& sql) = 0;
};

// The fixed rule that picks the statements of a package folder.
struct TCorpusRule {
  std::string Package;  // the Debian package that ships the files
  size_t PerFile = 3;   // at most so many statements the server accepts from one file
  size_t Total = 300;   // and so many in all
};

// A statement that the server runs and the dialect refuses, known and why (syntax the
// dialect's grammar does not have). A refusal that is not known fails the run.
struct TKnownRefusal {
  std::string File;    // the file's name without its folder
  std::string Text;    // the statement, every run of blanks and line ends made one blank
  std::string Reason;  // what the dialect lacks
};

// The text as a known refusal holds it.
inline std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// What a run found.
struct TCorpusCounts {
  size_t Accepted = 0;          // run by the server, the same rows twice
  size_t Refused = 0;           // of those, refused by the dialect (each a known refusal)
  size_t NowRead = 0;           // known refusals that the dialect now reads
  size_t ServerRefused = 0;     // refused by the server as written
  size_t NotDeterministic = 0;  // the server's rows differed between two runs
  size_t NotUtf8 = 0;           // not UTF-8 text, which the dialect reads
};

// Runs the statements of package files; selects are those IsSelect tells, the others go to
// the server's setup where setupAllowed lets them. Stops at the rule's counts. Each failure names the package,
// the file and line, the original and the print.
class TCorpusRun {
 public:
  TCorpusRun(TzqBaseSQLContext& ctx, TCorpusRule rule, std::vector<TKnownRefusal> known = {})
      : FCtx(ctx), FRule(std::move(rule)), FKnown(std::move(known)) {}

  bool Full() const { return Counts.Accepted >= FRule.Total; }

  void RunFile(TCorpusServer& server, const std::string& file, const std::vector<TStatement>& statements,
               const std::function<bool(const std::string&)>& setupAllowed = {}) {
    FServer = &server;
    size_t taken = 0;
    for (const TStatement& s : statements) {
      if (Full() || taken >= FRule.PerFile) return;
      if (!IsSelect(s.Text)) {
        if (setupAllowed && setupAllowed(s.Text) && ValidUtf8(s.Text)) FServer->Setup(s.Text);
        continue;
      }
      if (!ValidUtf8(s.Text)) {
        ++Counts.NotUtf8;
        continue;
      }
      if (RunSelect(file, s)) ++taken;
    }
  }

  TCorpusCounts Counts;
  // The print of a parsed statement; by default the context's SQL builder's (a test of the
  // run itself puts a wrong one here).
  std::function<std::string(TSQLSelectStatement&, const std::string& original)> Printer;

 private:
  // True when the server accepted the statement.
  bool RunSelect(const std::string& file, const TStatement& s) {
    const TRows first = FServer->Rows(s.Text);
    if (!first.Error.empty()) {
      ++Counts.ServerRefused;
      return false;
    }
    if (!(FServer->Rows(s.Text) == first)) {
      ++Counts.NotDeterministic;
      return false;
    }
    ++Counts.Accepted;
    const std::string where = FRule.Package + ": " + file + ":" + std::to_string(s.Line);
    const TKnownRefusal* known = Known(file, s.Text);
    std::unique_ptr<TSQLSelectStatement> st;
    try {
      st = FCtx.ParseSelectStatement(s.Text);
    } catch (const EzqSQLError& e) {
      ++Counts.Refused;
      if (!known)
        ADD_FAILURE() << where << ": the dialect refuses a statement the server runs (" << e.what()
                      << "); a refusal the dialect is meant to make goes on the corpus's list with its reason:\n"
                      << "{\"" << FileName(file) << "\", R\"(" << OneLine(s.Text) << ")\", \"...\"},";
      return true;
    }
    if (known) {
      ++Counts.NowRead;
      std::cout << where << ": the dialect now reads a statement listed as refused (" << known->Reason
                << "); take it off the list: " << OneLine(s.Text) << "\n";
    }
    if (!st) {
      ADD_FAILURE() << where << ": the dialect read no statement from\n" << s.Text;
      return true;
    }
    const std::string printed = Printer ? Printer(*st, s.Text) : TastNode::BuildSQLText(st.get(), FCtx.SQLBuilder());
    const bool ordered = Ordered(*st);
    auto same = [ordered](TRows a, TRows b) {
      if (!ordered) {
        std::sort(a.Rows.begin(), a.Rows.end());
        std::sort(b.Rows.begin(), b.Rows.end());
      }
      return a == b;
    };
    TRows again = FServer->Rows(printed);
    // A difference is told only when both run once more as before: a busy server may have
    // stopped one of them at its time limit.
    if (!same(again, first)) {
      if (!(FServer->Rows(s.Text) == first)) {
        ++Counts.NotDeterministic;
        return true;
      }
      again = FServer->Rows(printed);
    }
    if (!same(again, first)) {
      TRows expected = first;
      if (!ordered) {
        std::sort(expected.Rows.begin(), expected.Rows.end());
        std::sort(again.Rows.begin(), again.Rows.end());
      }
      ADD_FAILURE() << where << ": the print reads otherwise\noriginal: " << s.Text << "\nprinted:  " << printed
                    << "\noriginal gives " << ShowRows(expected) << "\nprinted gives  " << ShowRows(again);
    }
    return true;
  }
  // Rows are compared in order when the statement orders them at its top.
  static bool Ordered(TSQLSelectStatement& st) {
    if (st.OrderBy()) return true;
    auto* block = st.GetMemberCount() == 1 ? dynamic_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0)) : nullptr;
    return block && block->OrderBy();
  }

  const TKnownRefusal* Known(const std::string& file, const std::string& text) const {
    if (FKnown.empty()) return nullptr;
    const std::string name = FileName(file), line = OneLine(text);
    for (const TKnownRefusal& k : FKnown)
      if (k.File == name && k.Text == line) return &k;
    return nullptr;
  }

  TCorpusServer* FServer = nullptr;
  TzqBaseSQLContext& FCtx;
  TCorpusRule FRule;
  std::vector<TKnownRefusal> FKnown;
};

// Statements nested as deep as the servers take, over a table of one row and one of its
// columns: 200 brackets around a value and a condition, sub-queries (100) nested in the
// select list and in IN.
inline std::vector<TStatement> DeepStatements(const std::string& table, const std::string& column,
                                              int subqueries = 100) {
  auto repeat = [](const std::string& x, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += x;
    return r;
  };
  const std::string from = " from " + table;
  return {
      {1, "select " + repeat("(", 200) + column + repeat(")", 200) + from},
      {2, "select " + column + from + " where " + repeat("(", 200) + column + " = " + column + repeat(")", 200)},
      {3, "select " + repeat("(select ", subqueries) + column + repeat(from + ")", subqueries) + from},
      {4, "select " + column + from + " where " + column + " in " +
              repeat("(select " + column + from + " where " + column + " in ", subqueries - 1) + "(select " + column +
              from + ")" + repeat(")", subqueries - 1)},
  };
}

inline std::ostream& operator<<(std::ostream& o, const TCorpusCounts& c) {
  return o << c.Accepted << " statements accepted by the server (" << c.Refused << " refused by the dialect, "
           << c.NowRead << " listed as refused and now read), " << c.ServerRefused << " refused by the server, "
           << c.NotDeterministic << " not the same twice, " << c.NotUtf8 << " not UTF-8";
}

}  // namespace corpus

// In a TEST body: stops the test when the folder a corpus package installs is missing:
// skipped with a message in a user's clone, a failure where every service and package is
// required (TV_REQUIRE_SHARED=1, as CI sets it).
#define TV_REQUIRE_PACKAGE_FOLDER(folder, package)                                                        \
  do {                                                                                                    \
    if (!std::filesystem::is_directory(folder)) {                                                         \
      if (::testenv::RequireAll()) FAIL() << "missing " << (folder) << ": install package " << (package); \
      GTEST_SKIP() << "missing " << (folder) << " (package " << (package) << "): test skipped";           \
    }                                                                                                     \
  } while (0)
