// zqparse DIALECT [VERSION]: reads SQL statements from standard input, one per line, and
// prints each as the dialect's parser and the one-line SQL builder give it back, or the
// exact text of its parse error (a CR LF in it shown as \r\n), one line each. Exit code 0
// when every statement parsed, 1 when one did not, 2 on a usage error.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "Exception.h"
#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqBaseSyntaxProvider.h"
#include "zqDialects.h"

namespace {
std::string OneLine(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\r\\n";
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += text[i] == '\r' ? "\\r" : "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

int Usage() {
  std::string names;
  for (const auto& d : zqDialects()) names += (names.empty() ? "" : " ") + d.Name;
  std::fprintf(stderr, "usage: zqparse DIALECT [VERSION] < statements\n  DIALECT: %s\n", names.c_str());
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  std::unique_ptr<TzqBaseSyntaxProvider> provider;
  try {
    provider = zqMakeDialect(argv[1], argc == 3 ? argv[2] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zqparse: %s\n", e.what());
    return 2;
  }
  TzqBaseSQLContext context;
  context.SetSyntaxProvider(provider.get());
  TSQLBuilderFast builder;
  int status = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string out;
    try {
      std::unique_ptr<TSQLSelectStatement> statement = context.ParseSelectStatement(line);
      out = TastNode::BuildSQLText(statement.get(), builder);
    } catch (const std::exception& e) {
      out = e.what();
      status = 1;
    }
    std::printf("%s\n", OneLine(out).c_str());
  }
  context.SetSyntaxProvider(nullptr);
  return status;
}
