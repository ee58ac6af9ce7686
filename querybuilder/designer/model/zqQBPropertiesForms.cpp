/*
 * Keeps one table of factories for properties forms, keyed by the class name of the syntax
 * provider, and makes a form by looking up the provider at hand.
 */
#include "zqQBPropertiesForms.h"

#include <map>

#include "zqBaseSyntaxProvider.h"

namespace {
// Built on first use, so registering during static initialization works too.
std::map<std::string, TzqPropertiesFormFactory>& Registry() {
  static std::map<std::string, TzqPropertiesFormFactory> r;
  return r;
}
}  // namespace

void RegisterPropertiesForm(const std::string& providerClassName, TzqPropertiesFormFactory factory) {
  Registry()[providerClassName] = std::move(factory);
}

void UnregisterPropertiesForm(const std::string& providerClassName) {
  Registry().erase(providerClassName);
}

std::unique_ptr<TzqQBPropertiesForm> CreatePropertiesForm(TzqBaseSyntaxProvider& provider,
                                                          TzqQueryBuilderControlOwner& object) {
  auto it = Registry().find(provider.ClassName());
  // An empty factory counts as none registered.
  if (it == Registry().end() || !it->second) return nullptr;
  return it->second(provider, object);
}

// Makes a form and drops it, because a factory may still return null for this object.
bool HasPropertiesForm(TzqBaseSyntaxProvider& provider, TzqQueryBuilderControlOwner& object) {
  return CreatePropertiesForm(provider, object) != nullptr;
}
