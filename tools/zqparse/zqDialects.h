#pragma once
// The query builder dialects by their short names (sql92, universal, mssql, ...), for the
// command-line tools, the fuzz targets and the benchmark. The dialects built are those that
// tv_dialect declares with a provider (generated/tv_dialects.inc): a new dialect joins them
// with its own CMake line, nothing here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TzqBaseSyntaxProvider;

struct TzqDialect {
  std::string Name;  // the short name on the command line
  std::function<std::unique_ptr<TzqBaseSyntaxProvider>()> Make;
};

// The dialects built into the program, in the order of the build.
const std::vector<TzqDialect>& zqDialects();

// A new provider of the dialect, set to the server version when one is given (in the
// provider's own terms); raises Exception naming what is wrong: an unknown name, a dialect
// of the product not built yet, a version the provider refuses.
std::unique_ptr<TzqBaseSyntaxProvider> zqMakeDialect(const std::string& name, const std::string& version = "");
