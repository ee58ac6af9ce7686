#pragma once
// Syntax provider base: one SQL dialect as the rest of the query builder sees it (scanner
// and parser, identifier quoting and case rules, function and operator lists, capability
// flags, a few dialect texts) with its change and destroy notifications, and the global
// registry of provider classes. Dialects derive and override. A provider is used by the
// thread that owns its contexts; the registry is filled during start-up.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StringList.h"
#include "zqAST.h"

class TzqBaseScanner;
class TzqBaseParser;
class TzqBaseSQLContext;

// Multicast list of (owner, handler) entries. Removed entries are cleared in place and the
// array is compacted only outside firing, when more than 8 are dead.
class TzqEvent {
 public:
  using THandler = std::function<void(void* sender)>;
  // Appends a handler; the index is the search hint for Remove.
  int Add(const void* owner, THandler handler);
  // Clears the entry of owner, searching from hint (-1: from the end); nothing when absent.
  void Remove(const void* owner, int hint = -1);
  int Count() const { return static_cast<int>(FEntries.size()); }
  int DeadCount() const { return FDeadCount; }

 protected:
  struct Entry {
    const void* Owner = nullptr;
    THandler Handler;
  };
  int Find(const void* owner, int hint) const;
  void Compact();
  std::vector<Entry> FEntries;
  int FDeadCount = 0;
  bool FNotFiring = true;
};

// An event whose handlers get the sender only (a provider's change, its freeing).
class TzqNotificationEvent : public TzqEvent {
 public:
  // Calls every live handler in entry order; handlers added meanwhile are reached too.
  void Notify(void* sender);
};

// A dialect: its scanner and parser, its rules for names, quoting, functions and clauses, its
// extenders, and its catalogue queries. Owned by the program (or a query builder); contexts
// that use it subscribe and let go when it changes or goes. Its answers are read by the
// thread of each context that uses it; changing its settings is for one thread.
class TzqBaseSyntaxProvider : public TastDialect {
 public:
  explicit TzqBaseSyntaxProvider(void* owner = nullptr);
  // Tells the subscribed contexts first, so that they let go of the provider.
  ~TzqBaseSyntaxProvider() override;
  TzqBaseSyntaxProvider(const TzqBaseSyntaxProvider&) = delete;
  TzqBaseSyntaxProvider& operator=(const TzqBaseSyntaxProvider&) = delete;

  virtual const char* ClassName() const { return "TzqBaseSyntaxProvider"; }
  // Copies the case rule and DenyIntoClause from another provider.
  virtual void Assign(const TzqBaseSyntaxProvider& source);

  // A new scanner / parser of the dialect, passed through the setup hooks; the caller owns it.
  std::unique_ptr<TzqBaseScanner> CreateScanner() const;
  std::unique_ptr<TzqBaseParser> CreateParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const;

  virtual void SetIdentCaseSens(TzqIdentCaseSensitivity value);
  // The server version written as the dialect writes it ("5.1", "svMSJET3", ...), for the
  // command-line tools; a dialect with server versions overrides it. The base has none and
  // raises naming the provider.
  virtual void SetServerVersionText(const std::string& version);
  bool DenyIntoClause = false;

  virtual void GetUnionOperators(TStringList& list) const;
  virtual bool IsValidIdentifier(const std::string& /*text*/) const { return true; }
  virtual bool SupportsJoinSyntax() const { return true; }
  virtual bool RequiresJoinBrackets() const { return false; }
  virtual bool SupportsOracleOuterJoinSyntax() const { return false; }
  virtual bool SupportsMSSQLOuterJoinSyntax() const { return false; }
  virtual bool SupportsCrossJoin() const { return true; }
  virtual bool SupportsBooleanExpressions() const { return false; }
  virtual bool SupportsAllColumnsItem() const { return true; }
  virtual bool SupportsUnions() const { return true; }
  virtual bool SupportsUnionBrackets() const { return true; }
  virtual bool SupportsDerivedTables() const { return true; }
  virtual bool SupportsNullsOrdering() const { return false; }
  virtual bool SupportsUnionsInSubQueries() const { return true; }
  virtual bool SupportsUnionBracketsInSubQueries() const { return true; }
  virtual bool SupportsDerivedTablesInSubQueries() const { return true; }
  virtual std::string GetUpperFunctionName() const { return "upper"; }
  virtual std::string GetDescription() const { return ClassName(); }
  virtual std::string GetEmptyResultSQL(const std::string& columns, const std::string& name) const;
  virtual std::string GetEmptyResultSQLForTable(const std::string& columns, const std::string& name) const {
    return GetEmptyResultSQL(columns, name);
  }
  virtual std::string GetEmptyResultSQLForView(const std::string& columns, const std::string& name) const {
    return GetEmptyResultSQL(columns, name);
  }
  virtual std::string GetEmptyResultSQLForProcedure(const std::string& columns, const std::string& name,
                                                    const std::string& arguments) const {
    return GetEmptyResultSQL(columns, name + "(" + arguments + ")");
  }
  virtual std::string GetEmptyResultSQLForSynonym(const std::string& columns, const std::string& name) const {
    return GetEmptyResultSQL(columns, name);
  }
  virtual std::string GetTableFunctionSQL(const std::string& text) const { return text; }
  virtual bool TypeHasPrecision(const std::string& typeName) const;
  virtual bool IsTypeWithoutLength(const std::string& /*typeName*/) const { return true; }
  // A value written as one string literal the dialect's server reads back as that value, and
  // the value such a literal holds. The base doubles apostrophes (SQL-92); a dialect whose
  // server reads escapes in strings overrides both.
  virtual std::string QuoteStringLiteral(const std::string& value) const;
  virtual std::string UnquoteStringLiteral(const std::string& literal) const;

  // Tells the subscribed contexts that parsing or printing rules changed.
  void SignalChange();
  TzqNotificationEvent OnChangeNotification;
  TzqNotificationEvent OnDestroyNotification;
  void* Owner() const { return FOwner; }
  // A number of this provider's own, given to no other provider of the run (an address is
  // reused once a provider is freed): what answers kept for a provider are keyed by.
  uint64_t Serial() const { return FSerial; }

 protected:
  virtual std::unique_ptr<TzqBaseScanner> NewScanner() const = 0;
  virtual std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const = 0;
  virtual void SetupScanner(TzqBaseScanner& /*scanner*/) const {}
  virtual void SetupParser(TzqBaseParser& /*parser*/) const {}

 private:
  void* FOwner;
  inline static std::atomic<uint64_t> FSerials{0};
  const uint64_t FSerial = ++FSerials;
};

using TzqSyntaxProviderFactory = std::function<std::unique_ptr<TzqBaseSyntaxProvider>(void* owner)>;

// The registry of provider classes, filled once at start-up by each dialect.
class TzqSyntaxProvidersList {
 public:
  static TzqSyntaxProvidersList& Instance();
  void Add(const std::string& className, TzqSyntaxProviderFactory factory);
  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::string& ClassNameAt(int i) const { return FEntries[i].first; }
  std::unique_ptr<TzqBaseSyntaxProvider> Create(int i, void* owner = nullptr) const {
    return FEntries[i].second(owner);
  }

 private:
  std::vector<std::pair<std::string, TzqSyntaxProviderFactory>> FEntries;
};
