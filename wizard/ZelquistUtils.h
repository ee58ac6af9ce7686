#pragma once
// ZelqHelper: the query builder's dialect for a source database's server kind, taken from
// the dialects the program was built with (each registers its provider class by name).
// A kind whose dialect is not built, and every other kind, gets SQL-92. UI thread only.
#include <memory>
#include <string>

#include "CoreMeta.h"

class TzqBaseSyntaxProvider;

namespace ZelqHelper {
// The provider class name the server kind asks for ("TzqSQL92SyntaxProvider" for others).
std::string SyntaxProviderClassName(TServerKind serverKind);
// A new provider, owned by the caller.
std::unique_ptr<TzqBaseSyntaxProvider> CreateSyntaxProvider(TServerKind serverKind);
}  // namespace ZelqHelper
