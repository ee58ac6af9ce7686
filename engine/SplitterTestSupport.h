#pragma once
// Test helpers shared by the script splitter tests: a statement as a test table expects
// it (text, start and end positions, line), printed with its line ends escaped, and the
// statements a parser cuts a script into. Test code only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BaseSqlParser.h"

// CR and LF written as \r and \n.
inline std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

struct SplitStatement {
  std::string text;
  int start, end, line;
};
inline bool operator==(const SplitStatement& a, const SplitStatement& b) {
  return a.text == b.text && a.start == b.start && a.end == b.end && a.line == b.line;
}
inline std::ostream& operator<<(std::ostream& os, const SplitStatement& e) {
  return os << "{\"" << Escaped(e.text) << "\", " << e.start << ", " << e.end << ", " << e.line << "}";
}

// The statements of script as a TParser cuts it; each statement's Index is checked too.
template <class TParser>
std::vector<SplitStatement> SplitWith(const std::string& script) {
  TParser p;
  p.ParseText(script);
  std::vector<SplitStatement> out;
  for (int i = 0; i < p.GetStatementCount(); ++i) {
    const TBaseStatement* s = p.GetStatement(i);
    EXPECT_EQ(s->Index, i);
    out.push_back({s->GetText(), s->StartPos, s->EndPos, s->Line});
  }
  return out;
}
