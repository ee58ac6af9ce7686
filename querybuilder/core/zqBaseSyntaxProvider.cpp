/*
 * Supplies the defaults a dialect inherits and the event lists through which a provider reaches
 * its subscribers. A scanner or parser is made by the dialect's own hook and then passed through
 * its setup hook. A changed case rule fires the change event, and destruction fires the destroy
 * event.
 */
#include "zqBaseSyntaxProvider.h"

#include "TextUtils.h"
#include "zqBaseParser.h"
#include "zqBaseScanner.h"
#include "zqQBTextHelpers.h"

void TzqBaseSyntaxProvider::SetServerVersionText(const std::string& version) {
  throw Exception(Format("%s has no server versions (given \"%s\")", ClassName(), version));
}

int TzqEvent::Add(const void* owner, THandler handler) {
  // Compacting moves entries, so it comes before the append: the index returned is then right,
  // while indexes given out earlier become mere hints.
  if (FNotFiring && FDeadCount > 8) Compact();
  FEntries.push_back(Entry{owner, std::move(handler)});
  return Count() - 1;
}

// Searches down from the hint first, because compaction only moves entries to lower indexes, then
// from the end down to just above it. With 5 entries and hint 2 the order is 2, 1, 0, 4, 3.
int TzqEvent::Find(const void* owner, int hint) const {
  int n = Count();
  if (n == 0) return -1;
  int start = (hint < 0 || hint >= n) ? n - 1 : hint;
  for (int i = start; i >= 0; --i)
    if (FEntries[i].Handler && FEntries[i].Owner == owner) return i;
  for (int i = n - 1; i > start; --i)
    if (FEntries[i].Handler && FEntries[i].Owner == owner) return i;
  return -1;
}

void TzqEvent::Remove(const void* owner, int hint) {
  int i = Find(owner, hint);
  if (i < 0) return;
  FEntries[i] = Entry{};
  // Only a last entry outside firing can go at once; any other stays as a counted dead slot, so
  // that the indexes Notify is walking do not shift.
  if (i == Count() - 1 && FNotFiring)
    FEntries.pop_back();
  else
    ++FDeadCount;
}

void TzqEvent::Compact() {
  size_t n = 0;
  for (auto& e : FEntries)
    if (e.Handler) FEntries[n++] = std::move(e);
  FEntries.resize(n);
  FDeadCount = 0;
}

void TzqNotificationEvent::Notify(void* sender) {
  // A handler may fire the same event again. The inner call saves false and restores false, so
  // only the outermost one reopens the list and compacts.
  bool outer = FNotFiring;
  FNotFiring = false;
  struct End {
    TzqNotificationEvent& E;
    bool Outer;
    // Being a destructor, this also runs when a handler throws.
    ~End() {
      E.FNotFiring = Outer;
      if (Outer && E.FDeadCount > 8) E.Compact();
    }
  } end{*this, outer};
  for (size_t i = 0; i < FEntries.size(); ++i) {
    THandler h = FEntries[i].Handler;  // a copy: the handler may remove itself
    if (h) h(sender);
  }
}

TzqBaseSyntaxProvider::TzqBaseSyntaxProvider(void* owner) : FOwner(owner) {
  FIdentCaseSens = icsSensitiveUpperCase;
}

TzqBaseSyntaxProvider::~TzqBaseSyntaxProvider() {
  // The derived part is already gone here, so a virtual call made by a handler reaches this
  // class's version, not the dialect's.
  OnDestroyNotification.Notify(this);
}

void TzqBaseSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  SetIdentCaseSens(source.GetIdentCaseSens());
  DenyIntoClause = source.DenyIntoClause;
}

std::unique_ptr<TzqBaseScanner> TzqBaseSyntaxProvider::CreateScanner() const {
  auto s = NewScanner();
  SetupScanner(*s);
  return s;
}

std::unique_ptr<TzqBaseParser> TzqBaseSyntaxProvider::CreateParser(TzqBaseScanner* scanner,
                                                                   TzqBaseSQLContext* context) const {
  auto p = NewParser(scanner, context);
  SetupParser(*p);
  return p;
}

void TzqBaseSyntaxProvider::SetIdentCaseSens(TzqIdentCaseSensitivity value) {
  if (value == GetIdentCaseSens()) return;
  FIdentCaseSens = value;
  SignalChange();
}

void TzqBaseSyntaxProvider::GetUnionOperators(TStringList& list) const {
  list.Clear();
  list.Add("Union");
  list.Add("Union All");
}

std::string TzqBaseSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& name) const {
  // The condition is never true, so the result has columns but no rows: empty columns and name "t"
  // give "select * from t a where 0<>0".
  return "select " + (columns.empty() ? std::string("*") : columns) + " from " + name + " a where 0<>0";
}

std::string TzqBaseSyntaxProvider::QuoteStringLiteral(const std::string& value) const {
  return WideQuotedStr(value);
}

std::string TzqBaseSyntaxProvider::UnquoteStringLiteral(const std::string& literal) const {
  return WideDequotedStr(literal);
}

bool TzqBaseSyntaxProvider::TypeHasPrecision(const std::string& typeName) const {
  return SameText(typeName, "decimal") || SameText(typeName, "numeric");
}

void TzqBaseSyntaxProvider::SignalChange() {
  OnChangeNotification.Notify(this);
}

TzqSyntaxProvidersList& TzqSyntaxProvidersList::Instance() {
  static TzqSyntaxProvidersList l;
  return l;
}

void TzqSyntaxProvidersList::Add(const std::string& className, TzqSyntaxProviderFactory factory) {
  FEntries.emplace_back(className, std::move(factory));
}
