// A libFuzzer target over one query builder dialect (TV_FUZZ_DIALECT, its short name): the
// first byte of an input picks the parse entry, the rest is the text. A text that parses is
// printed, copied and walked, and the copy must print as the original does; a text that does
// not parse must fail with the parser's error. Anything else (a crash, a sanitizer report, an
// internal parser error, a copy that prints differently) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Exception.h"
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

[[noreturn]] void Finding(const char* what, const std::string& text, const std::string& detail) {
  std::fprintf(stderr, "%s\ntext: %s\n%s\n", what, text.c_str(), detail.c_str());
  std::abort();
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
  return 0;
}
