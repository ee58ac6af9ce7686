#pragma once
// The SQL context of the query builder: the syntax provider of its trees, the entries that
// turn text into a tree (statement, FROM source, expression, condition, select item,
// object name, identifier) and the dialect-aware identifier checks and function-name
// tests the tree builders use. The caller owns every tree it gets and frees it before the
// context. A context and its trees are used by one thread at a time.
#include <memory>
#include <string>
#include <unordered_map>

#include "zqAST.h"
#include "zqBaseParser.h"

class TzqBaseSyntaxProvider;
class TzqBaseScanner;

// The parse context: owned by its query builder (or a caller), it holds the syntax provider
// (not owned), the caches of valid names and of the provider's name lists, and runs every
// parse. One thread at a time; trees it makes are the caller's and must go before it.
class TzqBaseSQLContext : public TastContext {
 public:
  explicit TzqBaseSQLContext(TzqUpdatablePersistent* owner = nullptr);
  ~TzqBaseSQLContext() override;
  std::string ClassName() const override { return "TzqBaseSQLContext"; }

  TastDialect* GetSyntaxProvider() const override;
  TzqBaseSyntaxProvider* SyntaxProvider() const { return FSyntaxProvider; }
  // Subscribes to the provider's notifications; the nodes pick their extenders again.
  void SetSyntaxProvider(TzqBaseSyntaxProvider* provider);
  // From another SQL context, in one update: its syntax provider, its metadata provider
  // (when both keep one) and the settings of its six builders; never its container. Any
  // other source goes to the base.
  void Assign(const TPersistent& source) override;

  // The longest text, in bytes, that one parse takes: a parse keeps its tokens, its readings
  // and the tree together, several hundred bytes per byte of text, so a longer text is
  // refused up front (every parse below, with EzqSQLError naming its size and this limit)
  // rather than let grow without bound.
  static constexpr size_t kMaxTextBytes = 1500000;

  // Raise EzqSQLError at the farthest token when the text does not parse; raise
  // Exception "Syntax provider is not specified" without a provider.
  std::unique_ptr<TSQLSelectStatement> ParseSelectStatement(const std::string& text);
  std::unique_ptr<TSQLFromSource> ParseFromSource(const std::string& text);
  std::unique_ptr<TSQLExpressionItem> ParseExpression(const std::string& text);
  // Null when the text does not parse. fullCondition false accepts a predicate without its
  // left operand (a criteria cell).
  std::unique_ptr<TSQLExpressionItem> ParseCondition(const std::string& text, bool fullCondition = true,
                                                     bool leftOperandIsCondition = false);
  std::unique_ptr<TSQLSelectItem> ParseSelectItem(const std::string& text);
  // Null when the text does not parse or is empty; without a provider the raw text.
  std::unique_ptr<TSQLQualifiedName> ParseObjectName(const std::string& text);
  // Blanks and comments are not skipped: "a b" and " a" fail.
  std::unique_ptr<TastTokenIdentifier> ParseIdentifier(const std::string& text);
  std::unique_ptr<TastTokenIdentifier> ParseIdentifierAutoQuote(const std::string& text) const override;
  std::unique_ptr<TSQLQualifiedName> ParseQualifiedNameAutoQuote(const std::string& text);
  // The same, but a text that is no name either way raises the parser's error on the text as
  // written (EzqSQLError: message, then the unexpected token with its line and position).
  std::unique_ptr<TSQLQualifiedName> ParseQualifiedNameAutoQuoteOrRaise(const std::string& text,
                                                                        const std::string& message);
  bool IsValidUnquotedIdentifier(const std::string& text) const override;
  const TSQLQualifiedNamesList* DialectNameList(int which) const override;

  bool IsCountFunctionName(const TSQLQualifiedName& name) const;
  bool IsAggregateNameWithoutDistinct(const TSQLQualifiedName& name) const;
  bool IsAggregateName(const TSQLQualifiedName& name) const;
  bool IsBuiltinFunctionName(const TSQLQualifiedName& name) const;
  // Gives the name the provider's form (letter case, built-in kind) when it is an aggregate
  // or a built-in function.
  void FixupAggregateName(TSQLQualifiedName& name) const;
  void FixupBuiltinFunctionName(TSQLQualifiedName& name) const;

 protected:
  void Changed() override;
  // Takes the source's metadata provider; the base context has none.
  virtual void AssignMetadataProvider(const TzqBaseSQLContext&) {}

 private:
  enum class TFail { Raise, Null };
  std::unique_ptr<TastNode> Run(TzqParseEntry entry, const std::string& text, const char* message, TFail fail,
                                bool skip = true, bool fullCondition = true, bool leftIsCondition = false);
  void RequireProvider() const;
  void ProviderDestroyed();
  void ProviderChanged();

  TzqBaseSyntaxProvider* FSyntaxProvider = nullptr;
  mutable std::unique_ptr<TzqBaseScanner> FCachedScanner;
  mutable std::unique_ptr<TzqBaseParser> FCachedParser;
  mutable std::unordered_map<std::string, bool> FValidIdentifierCache;
  bool FDropCached = false;
  // The provider's count, aggregate-without-distinct, aggregate and built-in function name
  // lists, made on first use and dropped with the provider or at its change signal: printing
  // and parsing look every call up in them.
  static constexpr int kBuiltinNames = 3, kNameLists = 4;
  const TSQLQualifiedNamesList& AggregateNames(int which) const;
  void DropNameCache();
  mutable std::unique_ptr<TSQLQualifiedNamesList> FNameCache[kNameLists];
};
