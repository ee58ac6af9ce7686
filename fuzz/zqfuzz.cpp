// A libFuzzer target over one query builder dialect (TV_FUZZ_DIALECT, its short name): the
// first byte of an input picks the parse entry, the rest is the text. A text that parses is
// printed, copied and walked; the copy must print as the original does, and the print must
// parse again through the same entry to a tree of the same meaning that prints the same: printing
// keeps meaning. A text that does not parse must fail with the parser's error. Anything else
// (a crash, a sanitizer report, an internal parser error, a copy that prints differently, a
// print that does not read back as the tree it came from) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "TextUtils.h"
#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqBaseSyntaxProvider.h"
#include "zqDialects.h"

namespace {
struct Fixture {
  std::unique_ptr<TzqBaseSyntaxProvider> Provider = zqMakeDialect(TV_FUZZ_DIALECT);
  TzqBaseSQLContext Context;
  TSQLBuilderFast Builder;
  Fixture() { Context.SetSyntaxProvider(Provider.get()); }
};

// Control characters (NUL and DEL are name characters in some scanners) shown as \xHH.
std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\n') || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] void Finding(const char* what, const std::string& text, const std::string& detail) {
  std::fprintf(stderr, "%s\ntext: %s\n%s\n", what, Shown(text).c_str(), Shown(detail).c_str());
  std::abort();
}

// The tree's meaning: class names, token and operator texts in tree order, brackets skipped
// (printing writes the ones the meaning needs), as is a group of FROM sources holding one
// source alone ("(t)" is t). Iterative: a chain of operators is as deep as it is long.
std::string Meaning(TastNodeBase* root, TzqIdentCaseSensitivity caseRule, bool callBrackets) {
  std::string out;
  std::vector<TastNodeBase*> stack{root};
  while (!stack.empty()) {
    TastNodeBase* n = stack.back();
    stack.pop_back();
    if (!n) {
      out += ')';
      continue;
    }
    TastNodeList children;
    n->GetChildren(children);
    if (dynamic_cast<TSQLFromGroup*>(n) && children.size() == 1) {
      stack.push_back(children[0]);
      continue;
    }
    if (dynamic_cast<TSQLExpressionBrackets*>(n)) {
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (dynamic_cast<TSQLExpressionItem*>(*it)) stack.push_back(*it);
      continue;
    }
    // Where the dialect writes a call without arguments without brackets, p() is printed p,
    // which reads back as the object p: the server reads both alike.
    auto* call = dynamic_cast<TSQLFromFunction*>(n);
    if (call && !callBrackets && (!call->Arguments() || call->Arguments()->GetCount() == 0))
      out += "TSQLFromObject";
    else
      out += n->ClassName();
    // A name is read as the server reads it: where the dialect ignores case, in any letter
    // case; elsewhere a quoted name as it stands and one without quotes folded the dialect's
    // way (PostgreSQL's "a" is a, its "A" is not A). A built-in's name means the same in any
    // letter case (the printer writes built-ins in the dialect's spelling).
    if (auto* t = dynamic_cast<TastToken*>(n)) {
      std::string text(t->Text());
      auto* id = dynamic_cast<TastTokenIdentifier*>(n);
      if (dynamic_cast<TastTokenBuiltin*>(n) || (id && caseRule == icsNonSensitive))
        text = Utf8Upper(text);
      else if (id && !id->CaseSensitive())
        text = caseRule == icsSensitiveLowerCase ? Utf8Lower(text) : Utf8Upper(text);
      out += "'" + text + "'";
    }
    if (auto* op = dynamic_cast<TSQLOperator*>(n)) out += "'" + op->OperatorText + "'";
    out += '(';
    stack.push_back(nullptr);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (!dynamic_cast<TastExtender*>(*it) || dynamic_cast<TastNode*>(*it)) stack.push_back(*it);
  }
  return out;
}

std::unique_ptr<TastNode> Parse(TzqBaseSQLContext& c, uint8_t entry, const std::string& text) {
  switch (entry % 7) {
    case 0:
      return c.ParseSelectStatement(text);
    case 1:
      return c.ParseCondition(text, entry & 8, entry & 16);
    case 2:
      return c.ParseExpression(text);
    case 3:
      return c.ParseFromSource(text);
    case 4:
      return c.ParseSelectItem(text);
    case 5:
      return c.ParseObjectName(text);
    default:
      return c.ParseIdentifier(text);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture* f = new Fixture();  // lives for the run
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<TastNode> tree;
  try {
    tree = Parse(f->Context, data[0], text);
  } catch (const EzqSQLError&) {
    // Most fuzz inputs are no SQL: a refusal with a message is the right answer.
    return 0;
  } catch (const Exception& e) {
    const std::string message = e.what();
    if (message.find("Internal") != std::string::npos) Finding("internal parser error", text, message);
    return 0;
  }
  if (!tree) return 0;
  const std::string printed = TastNode::BuildSQLText(tree.get(), f->Builder);
  std::unique_ptr<TastNode> copy = tree->Clone();
  const std::string copied = TastNode::BuildSQLText(copy.get(), f->Builder);
  if (copied != printed) Finding("the copy prints differently", text, printed + "\n" + copied);
  TastNodeList all;
  GetChildrenRecursive(tree.get(), all);
  std::unique_ptr<TastNode> again;
  try {
    again = Parse(f->Context, data[0], printed);
  } catch (const Exception& e) {
    Finding("the print does not parse again", text, printed + "\n" + e.what());
  }
  if (!again) Finding("the print parses to nothing", text, printed);
  const std::string reprinted = TastNode::BuildSQLText(again.get(), f->Builder);
  if (reprinted != printed) Finding("the print prints differently once parsed", text, printed + "\n" + reprinted);
  const TzqIdentCaseSensitivity caseRule = f->Provider->GetIdentCaseSens();
  const bool brackets = f->Provider->RequiresFunctionBrackets();
  const std::string meant = Meaning(tree.get(), caseRule, brackets), read = Meaning(again.get(), caseRule, brackets);
  if (read != meant) Finding("the print means something else", text, printed + "\n" + meant + "\n" + read);
  return 0;
}
