#pragma once
// The dialects' properties dialogs of model objects (a union member's select mode, TOP or
// FETCH FIRST, ...), found by the syntax provider's class name so that the model stays
// dialect-neutral, and the dialogs of links and data sources that every dialect shares. A dialect registers a factory
// at start-up; the factory answers null for objects it has no dialog for. The form's logic is widget-free; the visual
// control shows it. Registration at start-up, use from the UI thread.
#include <functional>
#include <memory>
#include <string>

class TzqQueryBuilderControlOwner;
class TzqSQLContext;
class TzqBaseSyntaxProvider;

class TzqQBPropertiesForm {
 public:
  virtual ~TzqQBPropertiesForm() = default;
  // Loads the dialog from the object, shows it modally; saves into the object and answers
  // true on OK.
  virtual bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) = 0;
};

using TzqPropertiesFormFactory = std::function<std::unique_ptr<TzqQBPropertiesForm>(
    TzqBaseSyntaxProvider& provider, TzqQueryBuilderControlOwner& object)>;

// Registers the factory of a provider class (a second registration replaces the first).
void RegisterPropertiesForm(const std::string& providerClassName, TzqPropertiesFormFactory factory);
void UnregisterPropertiesForm(const std::string& providerClassName);
// The dialogs every dialect shares (links and data sources): asked when the provider's own
// factory has none for the object. Null removes it.
void RegisterCommonPropertiesForm(TzqPropertiesFormFactory factory);
// The dialog for the object in the provider's dialect; null when it has none.
std::unique_ptr<TzqQBPropertiesForm> CreatePropertiesForm(TzqBaseSyntaxProvider& provider,
                                                          TzqQueryBuilderControlOwner& object);
bool HasPropertiesForm(TzqBaseSyntaxProvider& provider, TzqQueryBuilderControlOwner& object);
