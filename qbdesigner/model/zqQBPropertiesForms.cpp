/*
 * Keeps dialog factories in two function-local stores, a map keyed by provider class name and a
 * single shared slot. Creation tries the map entry first and falls back to the slot when that
 * entry is absent, empty or answers null.
 */
#include "zqQBPropertiesForms.h"

#include <map>

#include "zqBaseSyntaxProvider.h"

namespace {
// Built on the first call, so a registration made during static initialization elsewhere finds the
// map ready.
std::map<std::string, TzqPropertiesFormFactory>& Registry() {
  static std::map<std::string, TzqPropertiesFormFactory> r;
  return r;
}

TzqPropertiesFormFactory& Common() {
  static TzqPropertiesFormFactory f;
  return f;
}
}  // namespace

void RegisterPropertiesForm(const std::string& providerClassName, TzqPropertiesFormFactory factory) {
  Registry()[providerClassName] = std::move(factory);
}

void UnregisterPropertiesForm(const std::string& providerClassName) {
  Registry().erase(providerClassName);
}

void RegisterCommonPropertiesForm(TzqPropertiesFormFactory factory) {
  Common() = std::move(factory);
}

std::unique_ptr<TzqQBPropertiesForm> CreatePropertiesForm(TzqBaseSyntaxProvider& provider,
                                                          TzqQueryBuilderControlOwner& object) {
  auto it = Registry().find(provider.ClassName());
  if (it != Registry().end() && it->second)
    if (std::unique_ptr<TzqQBPropertiesForm> form = it->second(provider, object)) return form;
  return Common() ? Common()(provider, object) : nullptr;
}

bool HasPropertiesForm(TzqBaseSyntaxProvider& provider, TzqQueryBuilderControlOwner& object) {
  // Builds a whole form and drops it, so the answer always matches what creation gives.
  return CreatePropertiesForm(provider, object) != nullptr;
}
