#include "zqBaseSQLContext.h"

#include "TextUtils.h"
#include "zqBaseScanner.h"
#include "zqBaseSyntaxProvider.h"
#include "zqStackLimit.h"

namespace {
const char* const kNoSyntaxProvider = "Syntax provider is not specified";
constexpr size_t kIdentifierCacheMax = 4096;

template <class T>
std::unique_ptr<T> Downcast(std::unique_ptr<TastNode> node) {
  return std::unique_ptr<T>(static_cast<T*>(node.release()));
}

// A name or identifier parsed on its own is a name the program was given (a catalogue entry,
// a name typed into a field), not a part of the user's SQL: it is quoted where it needs it.
void MakeNamesMade(TastNodeBase* node) {
  if (!node) return;
  if (auto* id = dynamic_cast<TastTokenIdentifier*>(node)) id->SetWriting(TzqNameWriting::nwMade);
  TastNodeList children;
  node->GetChildren(children);
  for (TastNodeBase* c : children) MakeNamesMade(c);
}
}  // namespace

TzqBaseSQLContext::TzqBaseSQLContext(TzqUpdatablePersistent* owner) : TastContext(owner) {}

TzqBaseSQLContext::~TzqBaseSQLContext() {
  SetSyntaxProvider(nullptr);
  FCachedParser.reset();
  FCachedScanner.reset();
}

TastDialect* TzqBaseSQLContext::GetSyntaxProvider() const {
  return FSyntaxProvider;
}

void TzqBaseSQLContext::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TzqBaseSQLContext*>(&source);
  if (!s) {
    TastContext::Assign(source);
    return;
  }
  TzqUpdateScope scope(*this);
  SetSyntaxProvider(s->SyntaxProvider());
  AssignMetadataProvider(*s);
  AssignBuilders(*s);
}

void TzqBaseSQLContext::SetSyntaxProvider(TzqBaseSyntaxProvider* provider) {
  if (provider == FSyntaxProvider) return;
  TzqUpdateScope update(*this);
  if (FSyntaxProvider) {
    FSyntaxProvider->OnDestroyNotification.Remove(this);
    FSyntaxProvider->OnChangeNotification.Remove(this);
  }
  FSyntaxProvider = provider;
  if (provider) {
    provider->OnDestroyNotification.Add(this, [this](void*) { ProviderDestroyed(); });
    provider->OnChangeNotification.Add(this, [this](void*) { ProviderChanged(); });
  }
  FDropCached = true;
  DropNameCache();
  MarkProviderChanged();
}

void TzqBaseSQLContext::ProviderDestroyed() {
  SetSyntaxProvider(nullptr);
}

void TzqBaseSQLContext::ProviderChanged() {
  TzqUpdateScope update(*this);
  FDropCached = true;
  DropNameCache();
  MarkProviderChanged();
}

void TzqBaseSQLContext::Changed() {
  if (FDropCached) {
    FDropCached = false;
    FCachedParser.reset();
    FCachedScanner.reset();
    FValidIdentifierCache.clear();
  }
  TastContext::Changed();
}

void TzqBaseSQLContext::RequireProvider() const {
  if (!FSyntaxProvider) throw Exception(kNoSyntaxProvider);
}

std::unique_ptr<TastNode> TzqBaseSQLContext::Run(TzqParseEntry entry, const std::string& text, const char* message,
                                                 TFail fail, bool skip, bool fullCondition, bool leftIsCondition) {
  if (text.size() > kMaxTextBytes)
    throw EzqSQLError(
        Format("%s\r\nText too long (%zu bytes; a parse takes at most %zu bytes)", message, text.size(), kMaxTextBytes),
        nullptr);
  std::unique_ptr<TzqBaseScanner> scanner = FSyntaxProvider->CreateScanner();
  if (!skip) {
    scanner->SkipComments = false;
    scanner->SkipIgnorable = false;
  }
  scanner->Scan(text);
  std::unique_ptr<TzqBaseParser> parser = FSyntaxProvider->CreateParser(scanner.get(), this);
  parser->FullCondition = fullCondition;
  parser->LeftOperandIsCondition = leftIsCondition;
  bool ok;
  try {
    ok = parser->Recognize(entry);
  } catch (const EzqParseLimit& e) {
    const TzqToken& t = scanner->GetToken(e.TokenIndex);
    throw EzqSQLError::CreateAt(message, e.what(), t);
  }
  if (!ok) {
    if (fail == TFail::Null) return nullptr;
    throw EzqSQLError(message, &scanner->GetToken(parser->GetFarthestTokenIndex()));
  }
  // The tree is built from the tokens and the replayed decisions, not from the kinds.
  scanner->ReleaseKinds();
  int root = parser->Replay(entry);
  try {
    const int nodesBefore = NodeCount();
    std::unique_ptr<TastNode> built = parser->BuildEntry(entry, root);
    // A tree may nest deeper than its recognition did, where one production reads a run of
    // constructs that each hold the one before (prefix signs, casts, IS tests): such a tree is
    // refused as a text nested deeper than the depth rule lets the print of the tree go (which
    // recurses, except along the left operands of an operator chain). A path of the tree holds
    // at most twice as many levels as the tree has nodes (a node and its extender), so a tree
    // of fewer nodes is not walked.
    if ((NodeCount() - nodesBefore) * 2 > zq_stack::kMaxNesting &&
        TreeDeeperThan(built.get(), zq_stack::kMaxNesting, &ChildPrintedInLoop))
      throw EzqSQLError(
          message + std::string("\r\n") +
              Format(" Text nested too deeply (more than %d levels of constructs)", zq_stack::kMaxNesting),
          nullptr);
    if (entry == TzqParseEntry::Identifier || entry == TzqParseEntry::ObjectName) MakeNamesMade(built.get());
    return built;
  } catch (const EzqParseLimit& e) {
    throw EzqSQLError::CreateAt(message, e.what(), scanner->GetToken(e.TokenIndex));
  } catch (const EzqRefusedToken& e) {
    if (fail == TFail::Null) return nullptr;
    throw EzqSQLError(message, &e.Token.Token());
  }
}

std::unique_ptr<TSQLSelectStatement> TzqBaseSQLContext::ParseSelectStatement(const std::string& text) {
  RequireProvider();
  return Downcast<TSQLSelectStatement>(Run(TzqParseEntry::Statement, text, "Invalid SELECT statement.", TFail::Raise));
}

std::unique_ptr<TSQLFromSource> TzqBaseSQLContext::ParseFromSource(const std::string& text) {
  RequireProvider();
  return Downcast<TSQLFromSource>(Run(TzqParseEntry::FromSource, text, "Invalid FROM object expression", TFail::Raise));
}

std::unique_ptr<TSQLExpressionItem> TzqBaseSQLContext::ParseExpression(const std::string& text) {
  RequireProvider();
  return Downcast<TSQLExpressionItem>(Run(TzqParseEntry::Expression, text, "Bad expression", TFail::Raise));
}

std::unique_ptr<TSQLExpressionItem> TzqBaseSQLContext::ParseCondition(const std::string& text, bool fullCondition,
                                                                      bool leftOperandIsCondition) {
  RequireProvider();
  return Downcast<TSQLExpressionItem>(Run(TzqParseEntry::Condition, text, "Invalid condition", TFail::Null, true,
                                          fullCondition, leftOperandIsCondition));
}

std::unique_ptr<TSQLSelectItem> TzqBaseSQLContext::ParseSelectItem(const std::string& text) {
  RequireProvider();
  return Downcast<TSQLSelectItem>(Run(TzqParseEntry::SelectItem, text, "Invalid select item", TFail::Null));
}

std::unique_ptr<TSQLQualifiedName> TzqBaseSQLContext::ParseObjectName(const std::string& text) {
  if (!FSyntaxProvider) {
    auto name = NewNode<TSQLQualifiedName>(this);
    name->AppendIdentifier(text, false);
    return name;
  }
  if (text.empty()) return nullptr;
  return Downcast<TSQLQualifiedName>(Run(TzqParseEntry::ObjectName, text, "Invalid object name", TFail::Null));
}

std::unique_ptr<TastTokenIdentifier> TzqBaseSQLContext::ParseIdentifier(const std::string& text) {
  if (!FSyntaxProvider) return NewNode<TastTokenIdentifier>(this, text, false);
  if (text.empty()) return nullptr;
  return Downcast<TastTokenIdentifier>(Run(TzqParseEntry::Identifier, text, "Invalid identifier", TFail::Null, false));
}

std::unique_ptr<TastTokenIdentifier> TzqBaseSQLContext::ParseIdentifierAutoQuote(const std::string& text) const {
  auto* self = const_cast<TzqBaseSQLContext*>(this);
  auto id = self->ParseIdentifier(text);
  if (!id && FSyntaxProvider)
    id = self->ParseIdentifier(FSyntaxProvider->GetQuoteBegin() + text + FSyntaxProvider->GetQuoteEnd());
  return id;
}

std::unique_ptr<TSQLQualifiedName> TzqBaseSQLContext::ParseQualifiedNameAutoQuote(const std::string& text) {
  if (text.empty()) return nullptr;
  auto name = ParseObjectName(text);
  if (!name && FSyntaxProvider)
    name = ParseObjectName(FSyntaxProvider->GetQuoteBegin() + text + FSyntaxProvider->GetQuoteEnd());
  return name;
}

std::unique_ptr<TSQLQualifiedName> TzqBaseSQLContext::ParseQualifiedNameAutoQuoteOrRaise(const std::string& text,
                                                                                         const std::string& message) {
  if (text.empty()) throw Exception(message);
  if (auto name = ParseQualifiedNameAutoQuote(text)) return name;
  if (!FSyntaxProvider) throw Exception(message);
  auto name = Downcast<TSQLQualifiedName>(Run(TzqParseEntry::ObjectName, text, message.c_str(), TFail::Raise));
  if (!name) throw Exception(message);  // an empty alias or name refused without a token
  return name;
}

// Answered by the dialect's own scanner and grammar; the answers are kept per text until
// the dialect changes, since every identifier node asks whenever it gets a new text.
bool TzqBaseSQLContext::IsValidUnquotedIdentifier(const std::string& text) const {
  if (!FSyntaxProvider || text.empty()) return false;
  const std::string qb = FSyntaxProvider->GetQuoteBegin();
  if (!qb.empty() && text.compare(0, qb.size(), qb) == 0) return false;
  auto hit = FValidIdentifierCache.find(text);
  if (hit != FValidIdentifierCache.end()) return hit->second;
  if (!FCachedScanner) {
    FCachedScanner = FSyntaxProvider->CreateScanner();
    FCachedScanner->SkipComments = false;
    FCachedScanner->SkipIgnorable = false;
    FCachedParser = FSyntaxProvider->CreateParser(FCachedScanner.get(), const_cast<TzqBaseSQLContext*>(this));
  }
  FCachedScanner->Scan(text);
  bool ok = false;
  try {
    // A name delimited in another quote style ("a" where the dialect quotes with brackets) is
    // an identifier too, but it names what its quotes hold: such a text needs quotes of its own.
    ok = !FCachedScanner->IsDelimitedName(FCachedScanner->GetToken(0).Kind) &&
         FCachedParser->Recognize(TzqParseEntry::Identifier) && FSyntaxProvider->IsValidIdentifier(text);
    FCachedParser->ReleaseRun();
  } catch (const EzqParseLimit&) {
    ok = false;  // an identifier never nests; a text that hits a limit is no identifier
  }
  if (FValidIdentifierCache.size() >= kIdentifierCacheMax) FValidIdentifierCache.clear();
  FValidIdentifierCache.emplace(text, ok);
  return ok;
}

void TzqBaseSQLContext::DropNameCache() {
  for (auto& list : FNameCache) list.reset();
}

const TSQLQualifiedNamesList& TzqBaseSQLContext::AggregateNames(int which) const {
  auto& list = FNameCache[which];
  if (!list) {
    list = std::make_unique<TSQLQualifiedNamesList>(const_cast<TzqBaseSQLContext*>(this));
    if (which == 0)
      FSyntaxProvider->GetCountFunctionNames(*list);
    else if (which == 1)
      FSyntaxProvider->GetAggregateNamesWithoutDistinct(*list);
    else if (which == 2)
      FSyntaxProvider->GetAggregateNames(*list);
    else
      FSyntaxProvider->GetBuiltinFunctionNames(*list);
    list->BuildIndex();
  }
  return *list;
}

const TSQLQualifiedNamesList* TzqBaseSQLContext::DialectNameList(int which) const {
  if (!FSyntaxProvider || which < 0 || which >= kNameLists) return nullptr;
  return &AggregateNames(which);
}

bool TzqBaseSQLContext::IsCountFunctionName(const TSQLQualifiedName& name) const {
  return FSyntaxProvider && AggregateNames(0).IndexOf(name) >= 0;
}

bool TzqBaseSQLContext::IsAggregateNameWithoutDistinct(const TSQLQualifiedName& name) const {
  return FSyntaxProvider && AggregateNames(1).IndexOf(name) >= 0;
}

bool TzqBaseSQLContext::IsAggregateName(const TSQLQualifiedName& name) const {
  return FSyntaxProvider && AggregateNames(2).IndexOf(name) >= 0;
}

bool TzqBaseSQLContext::IsBuiltinFunctionName(const TSQLQualifiedName& name) const {
  return FSyntaxProvider && AggregateNames(kBuiltinNames).IndexOf(name) >= 0;
}

void TzqBaseSQLContext::FixupAggregateName(TSQLQualifiedName& name) const {
  if (!FSyntaxProvider) return;
  for (int which = 0; which < 3; ++which) {
    const TSQLQualifiedNamesList& list = AggregateNames(which);
    int i = list.IndexOf(name);
    if (i >= 0) {
      name.Clear();
      name.Assign(list.GetItem(i));
      return;
    }
  }
}

void TzqBaseSQLContext::FixupBuiltinFunctionName(TSQLQualifiedName& name) const {
  if (!FSyntaxProvider) return;
  const TSQLQualifiedNamesList& list = AggregateNames(kBuiltinNames);
  const int i = list.IndexOf(name);
  if (i >= 0) {
    name.Clear();
    name.Assign(list.GetItem(i));
  }
}
