/*
 * Makes, copies, walks, prints and frees the nodes of a syntax tree. MakeNode creates a node from
 * its class record, and AfterConstruction gives it the dialect's extender and a slot in its
 * context's node list, through which a dialect change later reaches the live nodes. A node owns
 * its children in an array of fields that moves into its extras when it outgrows the node's block.
 * Freeing, copying and the tree walks use work lists instead of recursion, with thread-local
 * pointers that let nested destructors and DoAssign calls join the outermost list. Printing enters
 * at BuildSQL, which goes through the extender if there is one.
 */
#include "zqASTNode.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "Exception.h"
#include "TextUtils.h"
#include "zqASTNames.h"
#include "zqASTSelect.h"
#include "zqASTStats.h"

// --- Class records ---

const TastClass& TastNodeBase::StaticClass() {
  // Made on first use, so records can refer to each other whatever the initialization order of the
  // program's units. There is one record per class, and classes are compared by its address. The
  // null factory makes MakeNode refuse this class.
  static const TastClass c{"TastNodeBase", nullptr, nullptr};
  return c;
}
TAST_CLASS_IMPL(TastExtender, TastNodeBase)
// TastNode's record counts the extender's field from the start, so that a node registers it
// without noting it there (see the constructor).
const TastClass& TastNode::StaticClass() {
  // The factory names c inside c's own initializer. That works because c is static and needs no
  // capture, and because the factory runs only once the record is complete.
  static const TastClass c{
      "TastNode",
      &TastExtender::StaticClass(),
      [](TastContext* ctx) -> TastNodeBase* { return TastNodeBase::ConstructInBlock<TastNode>(c, ctx); },
      {kExtenderIdx + 1}};
  return c;
}
TAST_CLASS_IMPL(TastToken, TastNode)
TAST_CLASS_IMPL(TastTokenSymbol, TastToken)
TAST_CLASS_IMPL(TastTokenKeyword, TastToken)
TAST_CLASS_IMPL(TastTokenBuiltin, TastToken)
TAST_CLASS_IMPL(TastTokenNumber, TastToken)
TAST_CLASS_IMPL(TastTokenString, TastToken)
TAST_CLASS_IMPL(TastTokenIdentifier, TastToken)
TAST_CLASS_IMPL(TastNodeSpace, TastNode)
TAST_CLASS_IMPL(TastNodeNewLine, TastNode)
TAST_CLASS_IMPL(TastNodeWithList, TastNode)
TAST_CLASS_IMPL(TastTokenList, TastNodeWithList)
TAST_CLASS_IMPL(TastIdentifiersList, TastTokenList)
TAST_CLASS_IMPL(TastAliasExpressionsList, TastNodeWithList)
TAST_CLASS_IMPL(TastNodeWithCollection, TastNode)

void RaiseListIndexError(int index) {
  throw Exception(Format("List index out of bounds (%d)", index));
}

namespace {

// Makes a node of a class record and runs its after-construction step.
std::unique_ptr<TastNodeBase> MakeNode(TastClassRef c, TastContext* ctx) {
  // A null record and a class without a factory end in the same exception; the null one is
  // reported as "nil".
  if (!c || !c->Factory) throw Exception(Format("Cannot create an instance of abstract class %s", c ? c->Name : "nil"));
  std::unique_ptr<TastNodeBase> p(c->Factory(ctx));
  static const TastClassRef nodeBase = &TastNode::StaticClass();
  const TastClassRef own = p->ClassType();
  // Runs after the factory has returned, when ClassType() answers with the final class; during a
  // base constructor it could not. Extenders do not derive from TastNode and skip this step.
  if (own->InheritsFrom(nodeBase)) static_cast<TastNode*>(p.get())->AfterConstruction(own);
  return p;
}

// Accepts null. Proxies are left out although they derive from the statement class, so a second
// replacement pass does not wrap a proxy in another proxy.
bool IsSubSelect(const TastNodeBase* n) {
  return n && n->InheritsFrom(&TSQLSubSelectStatement::StaticClass()) &&
         !n->InheritsFrom(&TSQLSubSelectStatementProxy::StaticClass());
}

std::unique_ptr<TastNode> MakeProxy(TastContext* ctx, std::unique_ptr<TastNodeBase> stmt, void* ownerData,
                                    TSQLSubSelectProxyFactory factory) {
  // The cast is unchecked: callers must have tested the node with IsSubSelect first. Ownership
  // goes on to the factory.
  std::unique_ptr<TSQLSubSelectStatement> s(static_cast<TSQLSubSelectStatement*>(stmt.release()));
  return factory(ctx, std::move(s), ownerData);
}

// Empty text gives 0, which UnquoteIdentifier then uses as a closing quote that ordinary text does
// not contain.
char32_t FirstChar(const std::string& s) {
  size_t i = 0;
  return s.empty() ? 0 : NextUtf8(s, i);
}

}  // namespace

// --- TastDialect ---

void TastDialect::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  // This and the defaults below replace what the list held instead of adding to it, so a caller
  // can pass the same list again.
  list.Clear();
  list.AddName("Count", false);
}
void TastDialect::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
}
void TastDialect::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Avg", "Count", "Max", "Min", "Sum"}) list.AddName(n, false);
}
void TastDialect::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
}
void TastDialect::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", ">", ">=", "<", "<=", "<>"}) list.Add(op);
}
void TastDialect::GetCriterionOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", "<>", "!=", "<=", "!>", "<", ">=", "!<", ">"}) list.Add(op);
}

// --- TastContext ---

TastContext::TastContext(TzqUpdatablePersistent* owner)
    : TzqUpdatablePersistent(owner),
      FSQLBuilder(std::make_unique<TSQLBuilderFast>(this)),
      FSQLBuilderQuoteAll(std::make_unique<TSQLBuilderFast>(this)),
      FSQLBuilderUnquoted(std::make_unique<TSQLBuilderFast>(this)),
      FSQLBuilderRealNames(std::make_unique<TSQLBuilderFast>(this)),
      FSQLBuilderRealNamesUnquoted(std::make_unique<TSQLBuilderFast>(this)),
      FSQLBuilderForLists(std::make_unique<TSQLBuilderFast>(this)) {
  TzqUpdateScope scope(*this);
  for (auto* b : {FSQLBuilder.get(), FSQLBuilderQuoteAll.get(), FSQLBuilderUnquoted.get(), FSQLBuilderRealNames.get(),
                  FSQLBuilderRealNamesUnquoted.get(), FSQLBuilderForLists.get()}) {
    b->SetParenthesizeANDGroups(false);
    b->SetParenthesizeSingleCriterion(false);
  }
  FSQLBuilderQuoteAll->SetQuoteIdentifiers(icAll);
  FSQLBuilderUnquoted->SetQuoteIdentifiers(icNone);
  for (auto* b : {FSQLBuilderRealNames.get(), FSQLBuilderRealNamesUnquoted.get()}) {
    b->SetUseAltNames(false);
    b->SetExpandVirtualFields(true);
    b->SetExpandVirtualObjects(true);
  }
  FSQLBuilderRealNamesUnquoted->SetQuoteIdentifiers(icNone);
  // FSQLBuilderForLists starts with the same settings as FSQLBuilderUnquoted, but it is a builder
  // of its own with its own setter, so either can be changed without the other.
  FSQLBuilderForLists->SetQuoteIdentifiers(icNone);
  // Kept as the last step, while the update scope is still open, so that the settings made above
  // do not count as a change of the new context.
  DiscardPendingChange();
}

// The list does not own the nodes, so none is freed here. They only lose their slot number, which
// is what ~TastNode tests before it calls UnlinkNode.
TastContext::~TastContext() {
  // Nodes that outlive their context no longer reach it from their destructor.
  for (uint32_t i = 0; i < FNodeEnd; ++i)
    if (TastNode* n = NodeSlot(i)) n->FNodeSlot = TastNode::kNoSlot;
}

// Called when FNodeEnd stands on a run boundary, where the next slot may have no run yet. Packing
// is held back during a walk, because it would move nodes past the walk's index.
void TastContext::AddNodeRun() {
  // The list is packed when it would grow while more than half of its slots are empty, not
  // as nodes leave: a tree being freed leaves in no order of the list.
  if (FNodeWalks == 0 && static_cast<uint32_t>(FNodeCount) < FNodeEnd / 2) {
    PackNodes();
    // With runs of R slots, an end at 4R and R + 5 live nodes, packing puts the end at R + 5,
    // inside a run that exists, and nothing more is needed. With exactly R live nodes the end is
    // on a boundary again and the test below still has to run.
    if (FNodeEnd % kNodeRun != 0) return;
  }
  // Runs kept from an earlier, larger tree are used again; a new one is made only when none lies
  // at the end.
  if (FNodeEnd / kNodeRun == FNodeRuns.size()) FNodeRuns.push_back(std::make_unique<TastNode*[]>(kNodeRun));
}

inline void TastContext::LinkNode(TastNode* node) {
  if (FNodeEnd % kNodeRun == 0) [[unlikely]]
    AddNodeRun();
  // The node's slot number and its place in the list must agree at all times: UnlinkNode finds the
  // place by this number, without a search.
  node->FNodeSlot = FNodeEnd;
  NodeSlot(FNodeEnd++) = node;
  ++FNodeCount;
}

inline void TastContext::UnlinkNode(TastNode* node) {
  const uint32_t slot = node->FNodeSlot;
  NodeSlot(slot) = nullptr;
  node->FNodeSlot = TastNode::kNoSlot;
  --FNodeCount;
  if (FNodeWalks != 0) return;  // a node made during a walk must take a slot after the walk's
  // This case has to come first. The loop below stops at the last filled slot, and only a count
  // above zero promises that there is one. With slots A, empty, empty, D, freeing D moves the end
  // from 4 to 1; freeing A leaves a hole until the next packing.
  if (FNodeCount == 0) {
    FNodeEnd = 0;  // the last node left (a parse's tree freed, the usual case)
  } else if (slot + 1 == FNodeEnd) {
    while (!NodeSlot(FNodeEnd - 1)) --FNodeEnd;  // the empty slots at the end are free again
  } else {
    return;
  }
  if (FNodeRuns.size() > kKeptNodeRuns) [[unlikely]]
    DropSpareRuns();
}

// The runs past the slots in use go back (a large tree's), but for a few kept for the next
// parse.
void TastContext::DropSpareRuns() {
  // Rounded up, so a run that is used in part counts as used: an end of kNodeRun + 1 gives 2.
  const size_t used = (FNodeEnd + kNodeRun - 1) / kNodeRun;
  if (FNodeRuns.size() > used + kKeptNodeRuns) FNodeRuns.resize(used + kKeptNodeRuns);
}

// Closes the gaps and keeps the nodes' order. The write index never passes the read index, so no
// slot is overwritten before it was read.
void TastContext::PackNodes() {
  uint32_t to = 0;
  for (uint32_t i = 0; i < FNodeEnd; ++i)
    if (TastNode* n = NodeSlot(i)) {
      n->FNodeSlot = to;
      NodeSlot(to++) = n;
    }
  // Slots past the new end may still hold old pointers. They are not read again until LinkNode has
  // written them, since the loops here stop at FNodeEnd.
  FNodeEnd = to;
  DropSpareRuns();
}

void TastContext::NotifyNodes() {
  // Nodes made while the walk runs join at the end and hear of the change too; a node freed
  // meanwhile is passed over (its slot is empty, and no slot moves while a walk runs).
  ++FNodeWalks;
  try {
    for (uint32_t i = 0; i < FNodeEnd; ++i)
      if (TastNode* n = NodeSlot(i)) n->SyntaxProviderChanged(this);
  } catch (...) {
    // The count has to come down on a raise as well; otherwise slots would never be given back or
    // packed again. It is a count and not a flag, so that one walk may start inside another.
    --FNodeWalks;
    throw;
  }
  --FNodeWalks;
}

// Judges the spelling only, not reserved words. The first byte must be a letter, an underscore or
// a byte from 0x80 up, which lets in UTF-8 letters without decoding them; digits, $ and # may
// follow. So a_1$ passes, while 1a and "my col" do not.
bool TastContext::IsValidUnquotedIdentifier(const std::string& text) const {
  TastDialect* d = GetSyntaxProvider();
  if (!d || text.empty()) return false;
  std::string qb = d->GetQuoteBegin();
  if (!qb.empty() && text.compare(0, qb.size(), qb) == 0) return false;
  auto letter = [](unsigned char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  if (!letter(static_cast<unsigned char>(text[0]))) return false;
  for (unsigned char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '$' && c != '#') return false;
  return true;
}

// Reads text as a user would type it. The word abc becomes an unquoted name, text inside the
// dialect's quotes becomes a quoted name without them, and my col, which cannot stand bare,
// becomes a quoted name as it is. Null means that the text is empty or cannot be read as one name.
std::unique_ptr<TastTokenIdentifier> TastContext::ParseIdentifierAutoQuote(const std::string& text) const {
  // The method is const to its callers, but a new node is linked into this context's list, which
  // changes the context.
  auto* self = const_cast<TastContext*>(this);
  if (text.empty()) return nullptr;
  TastDialect* d = GetSyntaxProvider();
  if (!d) return NewNode<TastTokenIdentifier>(self, text, false);
  if (IsValidUnquotedIdentifier(text)) return NewNode<TastTokenIdentifier>(self, text, false);
  std::string qb = d->GetQuoteBegin(), qe = d->GetQuoteEnd();
  // The length test keeps a single quote character from serving as opening and closing quote at
  // once. With one-character quotes it has length 1, which is less than 2, and it ends as null
  // below.
  if (text.size() >= qb.size() + qe.size() && text.compare(0, qb.size(), qb) == 0 &&
      text.compare(text.size() - qe.size(), qe.size(), qe) == 0) {
    return NewNode<TastTokenIdentifier>(self, UnquoteIdentifier(text, qb, qe), true);
  }
  if (!qe.empty() && text.find(qe) != std::string::npos) return nullptr;
  return NewNode<TastTokenIdentifier>(self, text, true);
}

// Gives the key by which two names are compared. Under the upper-case rule, bare abc gives ABC and
// quoted "abc" gives abc, so they differ, while quoted "ABC" equals bare abc. The non-sensitive
// rule ignores quoting. Without a dialect the upper-case rule holds.
std::string TastContext::FoldIdentifier(const TastTokenIdentifier& id) const {
  TastDialect* d = GetSyntaxProvider();
  TzqIdentCaseSensitivity cs = d ? d->GetIdentCaseSens() : icsSensitiveUpperCase;
  if (cs == icsNonSensitive) return Utf8Upper(id.Text());
  if (id.CaseSensitive()) return std::string(id.Text());
  return cs == icsSensitiveLowerCase ? Utf8Lower(id.Text()) : Utf8Upper(id.Text());
}

int TastContext::CompareIdentifiers(const TastTokenIdentifier& a, const TastTokenIdentifier& b) const {
  int r = FoldIdentifier(a).compare(FoldIdentifier(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool TastContext::SameIdentifiers(const TastTokenIdentifier* a, const TastTokenIdentifier* b) const {
  if (a == b) return true;
  if (!a || !b) return false;
  return CompareIdentifiers(*a, *b) == 0;
}

// The letter-case rule applies only between two identifiers. As soon as one side is another kind
// of token, quoting no longer counts and the upper-case texts are compared, so a built-in Sum
// equals a name spelled sum. A node that is no token counts as empty text.
int TastContext::CompareNameTokens(const TastNode& a, const TastNode& b) const {
  auto* ia = dynamic_cast<const TastTokenIdentifier*>(&a);
  auto* ib = dynamic_cast<const TastTokenIdentifier*>(&b);
  if (ia && ib) return CompareIdentifiers(*ia, *ib);
  auto* ta = dynamic_cast<const TastToken*>(&a);
  auto* tb = dynamic_cast<const TastToken*>(&b);
  int r = Utf8Upper(ta ? ta->Text().View() : "").compare(Utf8Upper(tb ? tb->Text().View() : ""));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {
// The number of parts decides first: zz sorts before a.b. With equal counts, parts are compared
// from the back of the lists, and the first difference decides.
int ComparePartLists(const TastContext& ctx, const TastNodeList& a, const TastNodeList& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    int r = ctx.CompareNameTokens(static_cast<const TastNode&>(*a[i]), static_cast<const TastNode&>(*b[i]));
    if (r != 0) return r;
  }
  return 0;
}
// The class-qualified call bypasses any override of GetNameParts, so the name's own stored parts
// are used. CompareNameParts makes the plain call and gets what the object's class answers.
TastNodeList OwnParts(const TSQLQualifiedName& n) {
  TastNodeList l;
  n.TSQLQualifiedName::GetNameParts(l);
  return l;
}
}  // namespace

int TastContext::CompareQualifiedNames(const TSQLQualifiedName& a, const TSQLQualifiedName& b) const {
  return ComparePartLists(*this, OwnParts(a), OwnParts(b));
}

bool TastContext::SameQualifiedNames(const TSQLQualifiedName* a, const TSQLQualifiedName* b) const {
  if (a == b) return true;
  // At most one side is null here, as two nulls are equal pointers and returned above. A missing
  // name equals one without parts; SameNameParts is stricter and lets null match only null.
  if (!a) return OwnParts(*b).empty();
  if (!b) return OwnParts(*a).empty();
  return CompareQualifiedNames(*a, *b) == 0;
}

int TastContext::CompareNameParts(const TSQLQualifiedName& a, const TSQLQualifiedName& b) const {
  TastNodeList la, lb;
  a.GetNameParts(la);
  b.GetNameParts(lb);
  return ComparePartLists(*this, la, lb);
}

bool TastContext::SameNameParts(const TSQLQualifiedName* a, const TSQLQualifiedName* b) const {
  if (a == b) return true;
  if (!a || !b) return false;
  return CompareNameParts(*a, *b) == 0;
}

void TastContext::CopyBuilder(TSQLBuilder& own, const TSQLBuilder& builder) {
  if (&own == &builder) return;
  own.Assign(builder);
  SignalChange();
}

void TastContext::AssignBuilders(const TastContext& source) {
  SetSQLBuilder(source.SQLBuilder());
  SetSQLBuilderQuoteAll(source.SQLBuilderQuoteAll());
  SetSQLBuilderUnquoted(source.SQLBuilderUnquoted());
  SetSQLBuilderRealNames(source.SQLBuilderRealNames());
  SetSQLBuilderRealNamesUnquoted(source.SQLBuilderRealNamesUnquoted());
  SetSQLBuilderForLists(source.SQLBuilderForLists());
}

void TastContext::MarkProviderChanged() {
  // Set before the signal, so that Changed finds it whether it runs at once or after a group of
  // updates.
  FProviderChangedPending = true;
  SignalChange();
}

void TastContext::Changed() {
  if (FProviderChangedPending) {
    // Cleared before the nodes are told, so a further change raised from inside the walk does not
    // see the old flag and walk again. Nodes hear of the new dialect before the listeners do,
    // which then meet nodes with their extenders already updated.
    FProviderChangedPending = false;
    NotifyNodes();
    FNodeEvent.Notify(this);
  }
  TzqUpdatablePersistent::Changed();
}

// --- TastStandaloneContext ---

TastStandaloneContext::~TastStandaloneContext() = default;

// The dialect is held by plain pointer and not owned. Only another object counts as a change here;
// new settings inside the same dialect have to be announced through DialectChanged.
void TastStandaloneContext::SetSyntaxProvider(TastDialect* dialect) {
  if (dialect == FDialect) return;
  FDialect = dialect;
  MarkProviderChanged();
}

void TastStandaloneContext::DialectChanged() {
  MarkProviderChanged();
}

void TastStandaloneContext::SetContainerDefaults(std::unique_ptr<TSQLQualifiedName> database,
                                                 std::unique_ptr<TSQLIdentifiersCollection> schemas) {
  // Set even when both arguments are null, so a container without defaults differs from no
  // container at all. The change is signalled as an ordinary one, so it sets off no walk over the
  // nodes.
  FHasContainer = true;
  FDefaultDatabase = std::move(database);
  FDefaultSchemas = std::move(schemas);
  SignalChange();
}

// --- TastNodeBase ---

// The node block cache (TzqParserState::NodeBlocks, zqParserState.h).
using namespace tast_detail;

namespace {
struct TNodeCacheDrainer {
  ~TNodeCacheDrainer() {
    TNodeFreeLists& f = TzqParserState::NodeBlocks();
    for (size_t c = 0; c < kNodeClasses; ++c) {
      f.Count[c] = kNodeCacheCap;  // full: blocks freed from now on go straight back
      while (void* p = f.Head[c]) {
        // The first word of a free block holds the address of the next one, so it has to be read
        // before the block is given back.
        f.Head[c] = *static_cast<void**>(p);
        ReturnNodeBlock(p);
      }
    }
  }
};

void* NewNodeBlock(size_t cls) {
  thread_local TNodeCacheDrainer drainer;  // made on the first block, drains at thread end
  (void)drainer;
  // The block gets the full size of its class rather than the size asked for, so that once cached
  // it can serve any request of that class.
  const size_t size = cls * kNodeGrain;
  return ::operator new(size);
}
}  // namespace

void tast_detail::ReturnNodeBlock(void* p) noexcept {
  ::operator delete(p);
}

void* TastNodeBase::AllocateBlockSlow(std::size_t size) {
  const size_t cls = BlockClass(size);
  if (!kNodeCache || cls >= kNodeClasses) return ::operator new(size);
  return NewNodeBlock(cls);
}

// The place of a field is one number shared by all nodes of a class. The first registration
// changes it from -1; a later one, or a thread that lost the race, passes if it brings the same
// number. With 3 settled, a registration at 4 aborts, because reads through the shared number
// would reach another child. Relaxed order is enough, since no other data is published with it.
void TastFieldIndex::Settle(TastFieldSlot slot) {
  int16_t expected = -1;
  if (FIndex.compare_exchange_strong(expected, static_cast<int16_t>(slot.Index), std::memory_order_relaxed) ||
      expected == slot.Index)
    return;
  std::fprintf(stderr, "Fatal: a node of class %s registers a child field at index %d, other nodes at %d\n",
               slot.Class ? slot.Class->Name : "?", slot.Index, static_cast<int>(expected));
  std::abort();
}

namespace {
// The nodes waiting to be freed by the outermost free on a thread, last in first out: the
// first ones in room on the outermost free's stack (a parsed statement's tree waits with a
// few dozen), the others in a vector, so that freeing a tree or a lone node allocates nothing.
class TFreeWork {
 public:
  void Push(TastNodeBase* node) {
    // Only while nothing is held beyond the room: everything there is newer than the room.
    if (FMore.empty() && FCount < kRoom)
      FRoom[FCount++] = node;
    else
      FMore.push_back(node);
  }
  // Pushes the non-null ones of n nodes in their order and clears their places; where they
  // fit in the room, without a branch per node (which of a node's fields hold a child
  // follows no pattern the processor could learn).
  void PushAll(TastNodeBase** nodes, int n) {
    // The test covers the worst case of no nulls. The loop below writes to the room before it
    // knows whether the node is null, so the index must be in range for each of the n turns.
    if (FMore.empty() && FCount + n <= kRoom) {
      for (int i = 0; i < n; ++i) {
        TastNodeBase* node = nodes[i];
        FRoom[FCount] = node;
        FCount += node != nullptr;
        nodes[i] = nullptr;
      }
      return;
    }
    for (int i = 0; i < n; ++i) {
      if (nodes[i]) Push(nodes[i]);
      nodes[i] = nullptr;
    }
  }
  // The vector is emptied first because, by the rule in Push, whatever it holds is newer than the
  // room; this keeps the order last in, first out.
  TastNodeBase* Pop() {
    if (!FMore.empty()) {
      TastNodeBase* n = FMore.back();
      FMore.pop_back();
      return n;
    }
    return FCount ? FRoom[--FCount] : nullptr;
  }

 private:
  static constexpr int kRoom = 64;
  // Left uninitialized on purpose of speed is not needed to read it correctly: only the first
  // FCount entries hold nodes, and Pop reads no others.
  TastNodeBase* FRoom[kRoom];
  int FCount = 0;
  std::vector<TastNodeBase*> FMore;
};

// Not null only while an outermost free runs on this thread. It points to an object on that free's
// stack, so DrainFrees must reset it before the frame ends.
thread_local TFreeWork* gPendingFrees = nullptr;

// Each delete runs a node destructor, which pushes its own children onto this same list, so the
// loop ends only when the whole subtree is gone.
void DrainFrees(TFreeWork& own) {
  while (TastNodeBase* n = own.Pop()) delete n;
  gPendingFrees = nullptr;
}
}  // namespace

namespace {
// Removes only the table entry; the caller deletes the extras. The entry must not outlive the
// node, because a later node at the same address would find it.
void DropTableExtras(const TastNodeBase* node) {
  TzqParserState::TNodeExtras& t = TzqParserState::NodeExtras();
  std::lock_guard<std::mutex> lock(t.Lock);
  t.Map.erase(node);
}
}  // namespace

TastNodeBase::~TastNodeBase() {
  Extras* extras = ExtrasIfAny();
  if (extras) {
    extras->Side.reset();
    extras->UsedColumns.reset();
    extras->UsedObjects.reset();
  }
  // Children (and list items, through FreeLater) are freed from a work list, not by
  // recursion, so a tree of any depth (a chain of many thousand operators) cannot exhaust
  // the stack; the order stays last child first, each subtree before the next.
  TastNodeBase** fields = Fields();
  const int count = FFieldCount;
  if (TFreeWork* pending = gPendingFrees) {
    pending->PushAll(fields, count);
  } else {
    int i = 0;
    while (i < count && !fields[i]) ++i;
    if (i < count) {  // a node without children frees none
      TFreeWork own;
      // From here on, destructors below this one add to own instead of starting a drain. For
      // fields null, A, B the list gets A and B; B is popped first, then B's children, and A after
      // them.
      gPendingFrees = &own;
      for (; i < count; ++i) {
        if (fields[i]) own.Push(fields[i]);
        fields[i] = nullptr;
      }
      DrainFrees(own);
    }
  }
  // Comes last, since fields may point into the extras' own block, which must live until the
  // children have been taken out.
  if (extras) {
    if (extras->Fields) FreeBlock(extras->Fields, static_cast<size_t>(extras->FieldsCapacity) * sizeof(TastNodeBase*));
    if (FBlock.Class == kUnknownClass) DropTableExtras(this);
    delete extras;
  }
}

// Takes ownership. Inside a running free the node waits its turn on that list; otherwise it and
// its subtree are gone before this returns.
void TastNodeBase::FreeLater(std::unique_ptr<TastNodeBase> node) {
  if (!node) return;
  if (gPendingFrees) {
    gPendingFrees->Push(node.release());
    return;
  }
  TFreeWork own;
  own.Push(node.release());
  gPendingFrees = &own;
  DrainFrees(own);
}

TastNodeBase::Extras::~Extras() = default;

void TastNodeBase::CheckReach(unsigned places) const {
  // A room of 0 can mean that the fields have moved into the extras. The block itself is as large
  // as before, so the number saved in BlockRoom is the one to test against.
  if (FBlock.Class != kUnknownClass && FBlock.Room == 0) {
    const Extras* x = ExtrasPlace();
    if (x && places <= x->BlockRoom) return;
  }
  std::fprintf(stderr, "Fatal: a reach of %u field places before a node of class %s, whose block holds %u\n", places,
               ClassName(), FBlock.Class == kUnknownClass ? 0u : static_cast<unsigned>(FBlock.Room));
  std::abort();
}

// Null means that the node has no extras. The lock guards the shared table, not the extras found
// in it.
TastNodeBase::Extras* TastNodeBase::TableExtras() const {
  TzqParserState::TNodeExtras& t = TzqParserState::NodeExtras();
  std::lock_guard<std::mutex> lock(t.Lock);
  auto it = t.Map.find(this);
  return it == t.Map.end() ? nullptr : static_cast<Extras*>(it->second);
}

// The fields move into the extras' block of fields (with room for at least four), which frees
// the place next to the node for the extras.
TastNodeBase::Extras& TastNodeBase::EnsureExtras() {
  if (Extras* x = ExtrasIfAny()) return *x;
  auto made = std::make_unique<Extras>();
  const int count = FFieldCount;
  const int capacity = std::max(4, count);
  made->Fields = static_cast<TastNodeBase**>(AllocateBlock(static_cast<size_t>(capacity) * sizeof(TastNodeBase*)));
  made->FieldsCapacity = capacity;
  std::copy(HeldFields(), HeldFields() + count, made->Fields);
  Extras* x = made.get();
  // The block size of such a node is not known, so no place beside it can be counted on, and its
  // extras are found by its address in a shared table instead.
  if (FBlock.Class == kUnknownClass) {
    try {
      TzqParserState::TNodeExtras& t = TzqParserState::NodeExtras();
      std::lock_guard<std::mutex> lock(t.Lock);
      t.Map.emplace(this, x);
    } catch (...) {
      // The destructor of Extras does not free this block, so it is given back by hand. The node
      // itself has not been changed yet and keeps its fields.
      FreeBlock(x->Fields, static_cast<size_t>(capacity) * sizeof(TastNodeBase*));
      throw;
    }
  } else {
    // This writes over a place that may have held a field, so the fields had to be copied first.
    // The room is saved before it is set to 0, because CheckReach still needs it.
    ExtrasPlace() = x;
    x->BlockRoom = FBlock.Room;
    FBlock.Room = 0;
  }
  // The node owns the extras from here on and deletes them in its destructor.
  made.release();
  return *x;
}

void TastNodeBase::SetSideRecord(std::unique_ptr<TSideRecord> record) {
  if (record || ExtrasIfAny()) EnsureExtras().Side = std::move(record);
}

// DoAssign calls this for each node it copies, mostly with nothing to set. Null on a node without
// extras must stay without effect, or copying plain nodes would allocate extras for them.
// SetSideRecord follows the same rule.
void TastNodeBase::SetModelDatasource(void* datasource) {
  if (datasource || ExtrasIfAny()) EnsureExtras().ModelDatasource = datasource;
}

TzqStatsObjects& TastNodeBase::EnsureUsedObjects() {
  Extras& x = EnsureExtras();
  if (!x.UsedObjects) x.UsedObjects = std::make_unique<TzqStatsObjects>(FSQLContext);
  return *x.UsedObjects;
}

TzqStatsColumns& TastNodeBase::EnsureUsedColumns() {
  Extras& x = EnsureExtras();
  if (!x.UsedColumns) x.UsedColumns = std::make_unique<TzqStatsColumns>(FSQLContext);
  return *x.UsedColumns;
}

TastClassRef TastNodeBase::FieldDeclaringClass(int i) const {
  return ClassType()->FieldDeclarer(i);
}

// Creates both collections if they are missing, then empties them. DoAssign relies on this when it
// uses them without a null test.
void TastNodeBase::ResetStats() {
  EnsureUsedObjects().Clear();
  EnsureUsedColumns().Clear();
}

// Takes the children's figures as they stand and does not descend, so the children must be up to
// date first; UpdateStatsRecursive provides that order. The result is the sum of what the merges
// returned. A child without statistics does not create any here.
int TastNodeBase::UpdateStats() {
  int n = 0;
  TastNodeList children;
  GetChildren(children);
  for (auto* c : children) {
    if (TzqStatsObjects* o = c->UsedObjects()) n += EnsureUsedObjects().Merge(*o);
    if (TzqStatsColumns* u = c->UsedColumns()) n += EnsureUsedColumns().Merge(*u);
  }
  return n;
}

int TastNodeBase::UpdateStatsRecursive() {
  // Post-order from a work list: a node's own UpdateStats after all of its subtree's.
  struct Frame {
    TastNodeBase* Node;
    TastNodeList Children;
    size_t Next;
  };
  int n = 0;
  std::vector<Frame> stack;
  stack.push_back({this, {}, 0});
  GetStatsChildren(stack.back().Children);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.Next < f.Children.size()) {
      TastNodeBase* c = f.Children[f.Next++];
      // This may move the frames in memory, so f must not be used after it; the child was taken
      // out beforehand.
      stack.push_back({c, {}, 0});
      c->GetStatsChildren(stack.back().Children);
      continue;
    }
    n += f.Node->UpdateStats();
    stack.pop_back();
  }
  return n;
}

// The extras' block of fields comes from the node block cache, as the nodes do. When the
// fields outgrow the node's block, all of them move there with the extras (the held places
// stay unused, but for the one next to the node that points to the extras).
void TastNodeBase::AddGrownField() {
  const int count = FFieldCount;
  if (count == UINT16_MAX) throw Exception(Format("Too many fields in a node of class %s", ClassName()));
  Extras& x = EnsureExtras();
  if (count >= x.FieldsCapacity) {
    // A node with 3 fields got extras with 4 places, and its fourth field fits. One with 6 fields
    // got exactly 6, so the seventh leads here and the capacity becomes 12.
    const int capacity = std::max(4, 2 * count);
    auto** grown = static_cast<TastNodeBase**>(AllocateBlock(static_cast<size_t>(capacity) * sizeof(TastNodeBase*)));
    std::copy(x.Fields, x.Fields + count, grown);
    FreeBlock(x.Fields, static_cast<size_t>(x.FieldsCapacity) * sizeof(TastNodeBase*));
    x.Fields = grown;
    x.FieldsCapacity = capacity;
  }
  // Prepares the place behind the last counted field; the count itself is not raised here.
  x.Fields[count] = nullptr;
}

// Takes ownership of the new child and frees the old one. Passing the child that is already there
// changes nothing: the pointer is only released, so that it is not freed while the field still
// holds it.
void TastNodeBase::SetChild(int i, std::unique_ptr<TastNodeBase> node) {
  TastNodeBase* old = Fields()[i];
  if (old == node.get()) {
    node.release();
    return;
  }
  // The new child is in place before the old one is deleted, so code run by that destructor never
  // finds a freed node in the field.
  Fields()[i] = node.release();
  delete old;
}

std::unique_ptr<TastNodeBase> TastNodeBase::ReleaseChild(int i) {
  TastNodeBase* n = Fields()[i];
  Fields()[i] = nullptr;
  return std::unique_ptr<TastNodeBase>(n);
}

namespace {
// 0 means that no copy is running on this thread. Only the copy that starts at 0 remaps
// references, because only it has both trees complete at its end.
thread_local int gCopyDepth = 0;
// Children waiting to be copied: (source, its new empty copy), of the innermost copy.
thread_local std::vector<std::pair<const TastNodeBase*, TastNodeBase*>>* gPendingCopies = nullptr;

struct CopyDepth {
  CopyDepth() { ++gCopyDepth; }
  ~CopyDepth() { --gCopyDepth; }
};

// The work list of one copy: the children its DoAssign meets are copied after it, from the
// list, so that a chain of children costs no recursion; the copy is complete when Drain
// returns (a copy made inside another one, by a list's DoAssign, drains its own list).
struct CopyWork {
  std::vector<std::pair<const TastNodeBase*, TastNodeBase*>> Own;
  // Initialized before the constructor body points the thread's list to Own, so it keeps the outer
  // copy's list for the destructor to restore.
  std::vector<std::pair<const TastNodeBase*, TastNodeBase*>>* Outer = gPendingCopies;
  CopyWork() { gPendingCopies = &Own; }
  ~CopyWork() { gPendingCopies = Outer; }
};

bool IsProxy(const TastNodeBase* n) {
  return n->InheritsFrom(&TSQLSubSelectStatementProxy::StaticClass());
}
}  // namespace

// The list passed in must be the one gPendingCopies points to, as DoAssign adds the next level of
// children there. Newly met children are copied before older entries.
void TastNodeBase::CopyPending(std::vector<std::pair<const TastNodeBase*, TastNodeBase*>>& work) {
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    dst->DoAssign(src);  // its own children join the list
  }
}

// Within a copy, the child is put in place as a new, still empty node and filled later from the
// list. A DoAssign must therefore not read the content of children it has just assigned. A null
// source child frees the one held here.
void TastNodeBase::AssignChild(int i, const TastNodeBase* sourceChild) {
  if (sourceChild && gPendingCopies && !IsProxy(sourceChild)) {
    std::unique_ptr<TastNodeBase> copy = MakeNode(sourceChild->ClassType(), FSQLContext);
    gPendingCopies->emplace_back(sourceChild, copy.get());
    SetChild(i, std::move(copy));
    return;
  }
  SetChild(i, sourceChild ? sourceChild->CloneNode(FSQLContext) : nullptr);
}

// The same scheme for nodes kept outside the fields, such as list items. The pending list holds
// only a plain pointer to the result, so the caller must keep the node alive until the copy is
// complete.
std::unique_ptr<TastNodeBase> TastNodeBase::CopyItemNode(const TastNodeBase* item) const {
  if (!item) return nullptr;
  if (gPendingCopies && !IsProxy(item)) {
    std::unique_ptr<TastNodeBase> copy = MakeNode(item->ClassType(), FSQLContext);
    gPendingCopies->emplace_back(item, copy.get());
    return copy;
  }
  return item->CloneNode(FSQLContext);
}

namespace {
// Pairs each node of src with the node at the same place in dst, when their classes agree.
void MapCopies(const TastNodeBase* src, TastNodeBase* dst,
               std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) {
  std::vector<std::pair<const TastNodeBase*, TastNodeBase*>> work{{src, dst}};
  while (!work.empty()) {
    auto [s, d] = work.back();
    work.pop_back();
    map[s] = d;
    TastNodeList a, b;
    s->GetChildren(a);
    d->GetChildren(b);
    for (size_t i = std::min(a.size(), b.size()); i-- > 0;)
      if (a[i]->ClassType() == b[i]->ClassType()) work.emplace_back(a[i], b[i]);
  }
}

// True when node is root or one of its descendants.
bool Contains(const TastNodeBase* root, const TastNodeBase* node) {
  std::vector<const TastNodeBase*> work{root};
  while (!work.empty()) {
    const TastNodeBase* n = work.back();
    work.pop_back();
    if (n == node) return true;
    TastNodeList children;
    n->GetChildren(children);
    work.insert(work.end(), children.begin(), children.end());
  }
  return false;
}

// Gives each node of the copy the map from source nodes to their copies, so that references into
// the source tree can be turned to the new one. It needs both trees complete. The root is handled
// on its own because ForEachDescendant leaves it out.
void RemapCopies(const TastNodeBase* src, TastNodeBase* dst) {
  std::unordered_map<const TastNodeBase*, TastNodeBase*> map;
  MapCopies(src, dst, map);
  dst->RemapReferences(map);
  ForEachDescendant(dst, [&map](TastNodeBase* n) { n->RemapReferences(map); });
}
}  // namespace

void TastNodeBase::Assign(const TastNodeBase* source) {
  if (!source) throw EConvertError(Format("Cannot assign a %s to a %s", "nil", ClassName()));
  if (source == this) return;
  // The search for one tree inside the other walks both of them, so only the outermost call makes
  // it; copies nested in it skip it.
  bool top = gCopyDepth == 0;
  if (top && (Contains(this, source) || Contains(source, this))) {
    // One tree holds the other: copy from a detached clone, so that freeing the old
    // children cannot free what is being copied.
    auto tmp = source->CloneNode(FSQLContext);
    tmp->SetModelDatasource(source->ModelDatasource());
    Assign(tmp.get());
    return;
  }
  {
    CopyDepth depth;
    CopyWork work;
    DoAssign(source);
    CopyPending(work.Own);
  }
  if (top) RemapCopies(source, this);
}

void TastNodeBase::DoAssign(const TastNodeBase* source) {
  SetModelDatasource(source->ModelDatasource());
  // A source without statistics leaves those of this node as they are. Otherwise ResetStats
  // guarantees that both collections exist before they are assigned.
  if (source->UsedObjects() || source->UsedColumns()) {
    ResetStats();
    if (TzqStatsColumns* u = source->UsedColumns()) Ext()->UsedColumns->Assign(*u);
    if (TzqStatsObjects* o = source->UsedObjects()) Ext()->UsedObjects->Assign(*o);
  }
  // Fields of the same class's registration match (those of a shared base, at the same
  // places); the others are freed.
  const TastClassRef own = ClassType(), other = source->ClassType();
  // Two different classes that share only TastNode agree on the extender's field, which is copied,
  // and any fields this node has beyond it are freed. A field the source does not have is freed as
  // well.
  for (int i = 0; i < FieldCount(); ++i) {
    if (i < source->FieldCount() && (own == other || own->FieldDeclarer(i) == other->FieldDeclarer(i)))
      AssignChild(i, source->Fields()[i]);
    else
      FreeChild(i);
  }
}

// A null context means the source's own. The depth is raised before Assign is called, so that call
// neither looks for overlapping trees, which a new node cannot have, nor remaps references; that
// is done once, at the end.
std::unique_ptr<TastNodeBase> TastNodeBase::CloneNode(TastContext* ctx) const {
  bool top = gCopyDepth == 0;
  auto p = MakeNode(ClassType(), ctx ? ctx : FSQLContext);
  {
    CopyDepth depth;
    CopyWork work;
    p->Assign(this);
    CopyPending(work.Own);
  }
  if (top) RemapCopies(this, p.get());
  return p;
}

void TastNodeBase::ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) {
  for (int i = 0; i < FieldCount(); ++i) {
    if (IsSubSelect(Fields()[i])) {
      // The statement leaves its field before the proxy is made, because the proxy takes it over;
      // SetChild would otherwise free it as the old child.
      auto stmt = ReleaseChild(i);
      SetChild(i, MakeProxy(FSQLContext, std::move(stmt), ownerData, factory));
    }
  }
}

// Empty fields are passed over, so a position in the list is not a field index.
void TastNodeBase::GetChildren(TastNodeList& list) const {
  TastNodeBase* const* fields = Fields();
  for (int i = 0; i < FFieldCount; ++i)
    if (fields[i]) list.push_back(fields[i]);
}

// Each parent decides through UnbindsChild whether a child is unbound, but the walk goes on below
// the child either way. Children are read after the node's own Unbind, so any nodes it made are
// walked too. They are pushed in reverse so that the first child is handled first.
void TastNodeBase::UnbindAll(bool includeSelf) {
  std::vector<std::pair<TastNodeBase*, bool>> work{{this, includeSelf}};
  while (!work.empty()) {
    auto [n, self] = work.back();
    work.pop_back();
    if (self) n->Unbind();
    TastNodeList children;
    n->GetChildren(children);
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.emplace_back(*it, n->UnbindsChild(*it));
  }
}

void TastNodeBase::BuildChildSQL(TastNodeBase* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f,
                                 bool spaceAfter) const {
  auto* n = dynamic_cast<TastNode*>(node);
  // Null and nodes that are no TastNode, such as an extender, print nothing and ask for no space
  // either.
  if (!n) return;
  n->BuildSQL(b, f);
  if (spaceAfter) b.RequestSpace(3);
}

// --- TastExtender ---

bool TastExtender::NodeTest(TastNode* node, int value) {
  return node->Test(value);
}

// Calls DoBuildSQL and not BuildSQL, which would come straight back to this extender without end.
// An extender class that prints differently overrides this method.
void TastExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  node->DoBuildSQL(b, f);
}

// --- TastNode ---

static_assert(sizeof(TastNode) == 3 * sizeof(void*), "a node is its vtable, context, counts and slot");

// The extender's field must be the first one registered, since its index is a constant. The
// extender itself cannot be made here, because the final class of the node is not known yet;
// AfterConstruction does that.
TastNode::TastNode(TastContext* ctx) : TastExtender(ctx) {
  [[maybe_unused]] const int extender = AppendField();
  assert(extender == kExtenderIdx);
}

// A node has no slot if it was made without a context or if its context was destroyed first; there
// is then no list to leave.
TastNode::~TastNode() {
  if (FNodeSlot != kNoSlot) SQLContext()->UnlinkNode(this);
}

// Does nothing for a node that already has a slot, so a second call neither links it twice nor
// makes another extender. Extenders marked as on demand are left to EnsureExtender.
void TastNode::AfterConstruction(TastClassRef nodeClass) {
  if (FNodeSlot != kNoSlot) return;
  TastContext* ctx = SQLContext();
  if (!ctx || Extender()) {
    UpdateExtender(nodeClass);
    if (ctx) ctx->LinkNode(this);
    return;
  }
  // A new node (the usual case): it has no extender to keep or replace.
  if (TastDialect* d = ctx->GetSyntaxProvider())
    if (TastClassRef c = d->GetNodeExtenderClass(nodeClass, true); c && !d->IsExtenderOnDemand(c))
      SetChild(kExtenderIdx, MakeNode(c, ctx));
  // Linked last, so a dialect change reaches the node only when its extender is settled.
  ctx->LinkNode(this);
}

void TastNode::SyntaxProviderChanged(TzqUpdatablePersistent*) {
  UpdateExtender();
}

// Brings the extender in line with the current dialect: it is freed when none is wanted, made when
// it is missing and not on demand, and replaced when its class differs. One of the right class
// stays, with its state.
void TastNode::UpdateExtender(TastClassRef nodeClass) {
  TastClassRef c = nullptr;
  TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
  if (d) c = d->GetNodeExtenderClass(nodeClass, true);
  TastExtender* cur = Extender();
  if (!c) {
    if (cur) FreeChild(kExtenderIdx);
  } else if (!cur) {
    if (!d->IsExtenderOnDemand(c)) SetChild(kExtenderIdx, MakeNode(c, SQLContext()));
  } else if (cur->ClassType() != c) {
    auto ext = MakeNode(c, SQLContext());
    // The new extender takes over what it can before SetChild puts it in place, because SetChild
    // frees the old one.
    ext->Assign(cur);
    SetChild(kExtenderIdx, std::move(ext));
  }
}

// Unlike UpdateExtender, this also makes extenders that are marked as on demand. The result is
// still null without a context, a dialect or a class for this node.
TastExtender* TastNode::EnsureExtender() {
  if (!Extender() && SQLContext())
    if (TastDialect* d = SQLContext()->GetSyntaxProvider())
      if (TastClassRef c = d->GetNodeExtenderClass(ClassType(), true))
        SetChild(kExtenderIdx, MakeNode(c, SQLContext()));
  return Extender();
}

// The entry point for printing. Node classes override DoBuildSQL, but callers should come through
// here, because a direct call to DoBuildSQL bypasses the dialect's extender.
void TastNode::BuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLBuilder::TNesting nesting(b);
  if (TastExtender* e = Extender())
    e->BuildSQL(this, b, f);
  else
    DoBuildSQL(b, f);
}

std::string TastNode::BuildSQLText(TastNode* node, TSQLBuilder& b) {
  {
    // The inner block ends the build before the text is read below. A null node gives a build with
    // nothing in it.
    TSQLBuildScope scope(b);
    if (node) node->BuildSQL(b, b.MainQueryFormat());
  }
  return b.Text();
}

// --- Tokens ---

void TastToken::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  // Written directly and not through SetText, so an identifier's reset of its writing does not run
  // here; TastTokenIdentifier::DoAssign sets those members itself. A source that is no token
  // leaves the text unchanged.
  if (auto* s = dynamic_cast<const TastToken*>(source)) FText = s->FText;
}

void TastToken::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteIdentifier(FText);
}
void TastTokenSymbol::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteSymbol(FText);
}
void TastTokenKeyword::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword(FText);
}
void TastTokenBuiltin::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteBuiltin(FText);
}
void TastTokenNumber::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteNumber(FText);
}
void TastTokenString::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteString(FText);
}

TastTokenIdentifier::TastTokenIdentifier(TastContext* ctx, std::string_view text, bool caseSensitive)
    : TastToken(ctx, text), FCaseSensitive(caseSensitive) {
  // What SetText leaves beside the text (a made name, nothing asked yet) is what the members
  // start with.
}

std::unique_ptr<TastTokenIdentifier> TastTokenIdentifier::CreateParsed(TastContext* ctx, const std::string& text) {
  auto p = NewNode<TastTokenIdentifier>(ctx);
  p->ParseText(text);
  return p;
}

// Expects the text with its quotes already removed. The constructor makes a name that counts as
// made, so the writing is set after it.
std::unique_ptr<TastTokenIdentifier> TastTokenIdentifier::CreateAsWritten(TastContext* ctx, std::string_view text,
                                                                          bool quoted) {
  auto p = NewNode<TastTokenIdentifier>(ctx, text, quoted);
  p->FWriting = quoted ? TzqNameWriting::nwQuoted : TzqNameWriting::nwBare;
  return p;
}

void TastTokenIdentifier::ParseText(std::string_view text) {
  if (text.empty()) {
    Clear();
    return;
  }
  // Stays null when there is no context, so any text but an empty one then raises in Assign, just
  // like text that cannot be parsed.
  std::unique_ptr<TastTokenIdentifier> parsed;
  if (SQLContext()) parsed = SQLContext()->ParseIdentifierAutoQuote(std::string(text));
  Assign(parsed.get());  // a text that does not parse raises the conversion error
}

// Leaves the case-sensitive flag alone; Clear resets it separately.
void TastTokenIdentifier::SetText(std::string_view text) {
  TastToken::SetText(text);
  FWriting = TzqNameWriting::nwMade;  // the new text was not read from the user's SQL
  UpdateValidUnquoted();
}

// Computes nothing: it only forgets the two stored answers, which are asked for again on next use.
// It has to run whenever the text or the dialect changes, since both answers depend on them.
void TastTokenIdentifier::UpdateValidUnquoted() {
  FValidUnquoted = kNotAsked;
  FServerValue = kNotAsked;
}

// True only for a name read bare from SQL, never for a made or quoted one. The dialect is asked
// once and the answer kept until UpdateValidUnquoted.
bool TastTokenIdentifier::WrittenAsServerValue() const {
  if (FWriting != TzqNameWriting::nwBare) return false;
  if (FServerValue == kNotAsked) {
    TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
    FServerValue = d && d->ReadsAsServerValue(std::string(FText.View()));
  }
  return FServerValue;
}

bool TastTokenIdentifier::ValidUnquoted() const {
  if (FValidUnquoted == kNotAsked)
    FValidUnquoted = SQLContext() && SQLContext()->IsValidUnquotedIdentifier(std::string(FText.View()));
  return FValidUnquoted;
}

void TastTokenIdentifier::Clear() {
  SetText("");
  FCaseSensitive = false;
}

void TastTokenIdentifier::SyntaxProviderChanged(TzqUpdatablePersistent* sender) {
  TastToken::SyntaxProviderChanged(sender);
  UpdateValidUnquoted();
}

void TastTokenIdentifier::DoAssign(const TastNodeBase* source) {
  TastToken::DoAssign(source);
  if (auto* s = dynamic_cast<const TastTokenIdentifier*>(source)) {
    FCaseSensitive = s->FCaseSensitive;
    FWriting = s->FWriting;
    // The stored answers depend on the context's dialect, so they are taken over only within the
    // same context; elsewhere they are asked anew.
    if (s->SQLContext() == SQLContext()) {
      FValidUnquoted = s->FValidUnquoted;
      FServerValue = s->FServerValue;
    } else
      UpdateValidUnquoted();
  } else {
    FWriting = TzqNameWriting::nwMade;
    UpdateValidUnquoted();
  }
}

void TastTokenIdentifier::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!FText.empty()) Print(b, f, b.QuoteIdentifiers());
}

bool TastTokenIdentifier::NeedsQuotes(TzqIdentQuotation mode) const {
  switch (mode) {
    case icAll:
      return true;
    case icIfNeed: {
      // A name read from the user's text prints as written. Quoted it stays quoted. Bare, a
      // word the server reads as its own value (USER, LOCALTIME) stays bare, as quotes would
      // make it a column; another bare name is quoted only where it must be (a word the
      // server refuses bare, which then reads as the name the grammar read).
      if (FWriting == TzqNameWriting::nwQuoted) return true;
      if (WrittenAsServerValue()) return false;
      if (!ValidUnquoted()) return true;
      TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
      if (!FCaseSensitive || !d || !d->IsCaseSensitive()) return false;
      // In an upper-case dialect a case-sensitive ABC folds to itself and can stand bare. A
      // case-sensitive abc folds to ABC, a different name, so it needs quotes.
      std::string folded = d->FoldsToUpperCase() ? Utf8Upper(FText) : Utf8Lower(FText);
      return folded != FText;
    }
    default:
      return false;
  }
}

void TastTokenIdentifier::Print(TSQLBuilder& b, TSQLBuilderSelectFormat&, TzqIdentQuotation mode) {
  if (FText.empty()) return;
  TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
  // Without a dialect no quote characters are known, so the name prints bare even in the mode that
  // quotes all. The builder can also call for quotes where the mode does not.
  if (!d || (!NeedsQuotes(mode) && !b.BareNameReadsAsNumber(FText))) {
    b.WriteIdentifier(FText);
    return;
  }
  std::string body(FText.View());
  TzqIdentCaseSensitivity cs = d->GetIdentCaseSens();
  // A bare name means its folded form, so it must be folded before quotes fix its letters: order
  // in an upper-case dialect becomes "ORDER", as "order" would be another name. A case-sensitive
  // name keeps its text.
  if (!FCaseSensitive && cs == icsSensitiveUpperCase)
    body = Utf8Upper(body);
  else if (!FCaseSensitive && cs == icsSensitiveLowerCase)
    body = Utf8Lower(body);
  // The closing quote is doubled whenever the name is quoted, so that no text can end
  // the quoted name early.
  b.WriteIdentifier(QuoteIdentifierText(body, d->GetQuoteBegin(), d->GetQuoteEnd()));
}

_xmlNode* TastTokenIdentifier::SaveToXML(_xmlDoc* doc, const std::string& tag) const {
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(tag.c_str()), nullptr);
  xmlSetProp(e, reinterpret_cast<const xmlChar*>("name"), reinterpret_cast<const xmlChar*>(FText.c_str()));
  xmlSetProp(e, reinterpret_cast<const xmlChar*>("case_sens"),
             reinterpret_cast<const xmlChar*>(FCaseSensitive ? "true" : "false"));
  // Left out for made names. Loading gives these the same state, because SetText resets the
  // writing to made.
  if (FWriting != TzqNameWriting::nwMade)
    xmlSetProp(e, reinterpret_cast<const xmlChar*>("written"),
               reinterpret_cast<const xmlChar*>(FWriting == TzqNameWriting::nwBare ? "bare" : "quoted"));
  return e;
}

namespace {
// False means that the attribute is absent, and value is then unchanged; an empty attribute gives
// true. The string from xmlGetProp belongs to the caller and has to be freed.
bool ReadProp(xmlNodePtr e, const char* name, std::string& value) {
  xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>(name));
  if (!v) return false;
  value = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return true;
}
}  // namespace

// An absent attribute leaves its member as it was. The name must be read before the writing,
// because SetText resets the writing.
void TastTokenIdentifier::LoadFromXML(_xmlNode* element) {
  if (!element) throw Exception("TastTokenIdentifier: no element to load from");
  std::string v;
  if (ReadProp(element, "name", v)) SetText(v);
  if (ReadProp(element, "case_sens", v)) {
    // Spaces around the value and letter case do not matter, and a number other than 0 counts as
    // true: " 1 " and "TRUE" both work. Other text raises, with the value quoted as it was read.
    std::string t = Trim(v);
    int64_t n;
    if (SameText(t, "true"))
      FCaseSensitive = true;
    else if (SameText(t, "false"))
      FCaseSensitive = false;
    else if (TryStrToInt64(t, n))
      FCaseSensitive = n != 0;
    else
      throw EConvertError(Format("'%s' is not a valid boolean value", v));
  }
  // Compared exactly, without trimming or ignoring case, unlike the boolean above.
  if (ReadProp(element, "written", v)) {
    if (v == "bare")
      FWriting = TzqNameWriting::nwBare;
    else if (v == "quoted")
      FWriting = TzqNameWriting::nwQuoted;
    else
      throw EConvertError(Format("'%s' is not a way a name is written (bare or quoted)", v));
  }
}

// --- Layout nodes ---

void TastNodeSpace::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TastNodeSpace*>(source)) FSpaceKind = s->FSpaceKind;
}

void TastNodeSpace::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.RequestSpace(FSpaceKind);
}
void TastNodeNewLine::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.NewLine();
}

// --- TastNodeWithList ---

TastNodeWithList::~TastNodeWithList() {
  // Clearing here sends the items through the work list. Left to the vector's own destructor, they
  // would be deleted one inside the other, and deep trees would use up the stack.
  Clear();
}

// With three items, index 3 is accepted only with allowEnd, which Insert uses to add at the end;
// the other methods accept 0 to 2.
void TastNodeWithList::CheckIndex(int index, bool allowEnd) const {
  int n = GetCount();
  if (index < 0 || index > n || (index == n && !allowEnd)) RaiseListIndexError(index);
}

int TastNodeWithList::Add(std::unique_ptr<TastNode> node) {
  FItems.push_back(std::move(node));
  return GetCount() - 1;
}

void TastNodeWithList::Insert(int index, std::unique_ptr<TastNode> node) {
  CheckIndex(index, true);
  FItems.insert(FItems.begin() + index, std::move(node));
}

void TastNodeWithList::Delete(int index) {
  CheckIndex(index);
  // The item is held until the method returns, so its destructor runs when the list has already
  // closed the gap. SetItem holds the replaced item for the same reason.
  auto p = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
}

std::unique_ptr<TastNode> TastNodeWithList::ExtractAt(int index) {
  CheckIndex(index);
  auto p = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  return p;
}

void TastNodeWithList::SetItem(int index, std::unique_ptr<TastNode> node) {
  CheckIndex(index);
  auto old = std::move(FItems[index]);
  FItems[index] = std::move(node);
}

void TastNodeWithList::Clear() {
  if (TFreeWork* pending = gPendingFrees) {
    // While a tree is freed no item is freed here (each joins the work list, last first, as
    // FreeLater would put it there), so nothing sees the list in between.
    for (size_t i = FItems.size(); i-- > 0;)
      if (TastNode* item = FItems[i].release()) pending->Push(item);
    FItems.clear();
    return;
  }
  // Freed last to first, each once, even when a destructor looks at the list.
  while (!FItems.empty()) {
    auto p = std::move(FItems.back());
    FItems.pop_back();
    FreeLater(std::move(p));
  }
}

TastNode* TastNodeWithList::GetItem(int index) const {
  CheckIndex(index);
  return FItems[index].get();
}

int TastNodeWithList::IndexOf(const TastNode* node) const {
  for (int i = 0; i < GetCount(); ++i)
    if (FItems[i].get() == node) return i;
  return -1;
}

void TastNodeWithList::BuildSeparatedSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TastNodeWithList* separator) {
  for (int i = 0; i < GetCount(); ++i) {
    // Printed before each place but the first, even if that place is null and prints nothing
    // itself.
    if (i > 0 && separator) separator->BuildSQL(b, f);
    if (FItems[i]) FItems[i]->BuildSQL(b, f);
  }
}

void TastNodeWithList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildSeparatedSQL(b, f, nullptr);
}

void TastNodeWithList::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (source == this) return;
  if (auto* s = dynamic_cast<const TastNodeWithList*>(source)) {
    Clear();
    // Inside a running copy, the items added here are still empty and are filled from the pending
    // list afterwards. Null items keep their places.
    for (auto& item : s->FItems) Add(CopyItem(item.get()));
  }
}

void TastNodeWithList::GetChildren(TastNodeList& list) const {
  // Fields first, then items. MapCopies pairs a tree with its copy by position, so this order has
  // to be the same for both.
  TastNode::GetChildren(list);
  for (auto& item : FItems)
    if (item) list.push_back(item.get());
}

void TastNodeWithList::ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) {
  TastNode::ReplaceSubSelects(ownerData, factory);
  for (auto& item : FItems) {
    if (IsSubSelect(item.get())) {
      std::unique_ptr<TastNodeBase> stmt(item.release());
      item = MakeProxy(SQLContext(), std::move(stmt), ownerData, factory);
    }
  }
}

// The space is a node of its own, so one call can add two entries and shift the indexes that
// follow by two.
void TastNodeWithList::AddNode(std::unique_ptr<TastNode> node, bool spaceBefore, int spaceKind) {
  if (spaceBefore) AddSpace(spaceKind);
  Add(std::move(node));
}

void TastNodeWithList::AddSymbol(const std::string& text, bool spaceBefore, int spaceKind) {
  AddNode(NewNode<TastTokenSymbol>(SQLContext(), text), spaceBefore, spaceKind);
}
void TastNodeWithList::AddKeyword(const std::string& text, bool spaceBefore, int spaceKind) {
  AddNode(NewNode<TastTokenKeyword>(SQLContext(), text), spaceBefore, spaceKind);
}
void TastNodeWithList::AddBuiltin(const std::string& text, bool spaceBefore, int spaceKind) {
  AddNode(NewNode<TastTokenBuiltin>(SQLContext(), text), spaceBefore, spaceKind);
}
void TastNodeWithList::AddNumber(const std::string& text, bool spaceBefore, int spaceKind) {
  AddNode(NewNode<TastTokenNumber>(SQLContext(), text), spaceBefore, spaceKind);
}
void TastNodeWithList::AddIdentifier(const std::string& text, bool spaceBefore, int spaceKind) {
  // The text is parsed before AddNode runs, so text that raises leaves no stray space in the list.
  AddNode(TastTokenIdentifier::CreateParsed(SQLContext(), text), spaceBefore, spaceKind);
}
void TastNodeWithList::AddSpace(int spaceKind) {
  Add(NewNode<TastNodeSpace>(SQLContext(), spaceKind));
}
void TastNodeWithList::AddNewLine() {
  Add(NewNode<TastNodeNewLine>(SQLContext()));
}

void TastNodeWithList::InsertIdentifier(int index, const std::string& text, bool spaceBefore, int spaceKind) {
  Insert(index, TastTokenIdentifier::CreateParsed(SQLContext(), text));
  // Goes in at the same index after the node and pushes it one place on: with index 2, the space
  // ends at 2 and the identifier at 3.
  if (spaceBefore) InsertSpace(index, spaceKind);
}
void TastNodeWithList::InsertKeyword(int index, const std::string& text, bool spaceBefore, int spaceKind) {
  Insert(index, NewNode<TastTokenKeyword>(SQLContext(), text));
  if (spaceBefore) InsertSpace(index, spaceKind);
}
void TastNodeWithList::InsertSpace(int index, int spaceKind) {
  Insert(index, NewNode<TastNodeSpace>(SQLContext(), spaceKind));
}

// Finds by name under the dialect's letter-case rule, while the base class's IndexOf compares
// pointers. Items that are no identifiers are skipped but still counted in the index.
int TastIdentifiersList::IndexOf(const TastTokenIdentifier& id) const {
  for (int i = 0; i < GetCount(); ++i) {
    auto* item = dynamic_cast<TastTokenIdentifier*>(FItems[i].get());
    if (item && SQLContext()->CompareIdentifiers(id, *item) == 0) return i;
  }
  return -1;
}

// --- TastNodeWithCollection ---

TastNodeWithCollection::~TastNodeWithCollection() {
  Clear();
}

// The cast is unchecked, so the item class must derive from TastNode. A null or abstract class
// raises in MakeNode.
std::unique_ptr<TastNode> TastNodeWithCollection::MakeItem(TastClassRef c) const {
  auto p = MakeNode(c, SQLContext());
  return std::unique_ptr<TastNode>(static_cast<TastNode*>(p.release()));
}

TastNode* TastNodeWithCollection::AddNew() {
  FItems.push_back(MakeItem(FItemClass));
  return FItems.back().get();
}

void TastNodeWithCollection::Clear() {
  while (!FItems.empty()) {
    // The item leaves the list before it is freed at the end of the turn, so its destructor does
    // not find itself there.
    auto p = std::move(FItems.back());
    FItems.pop_back();
  }
}

TastNode* TastNodeWithCollection::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  return FItems[index].get();
}

std::unique_ptr<TastNode> TastNodeWithCollection::ExtractAt(int index) {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  auto p = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  return p;
}

// Items already held are rebuilt in the new class and keep what Assign can carry over between the
// two classes. Pointers to the old items are no longer valid afterwards.
void TastNodeWithCollection::SetItemClass(TastClassRef c) {
  if (c == FItemClass) return;
  FItemClass = c;
  for (auto& item : FItems) {
    auto fresh = MakeItem(c);
    fresh->Assign(item.get());
    item = std::move(fresh);
  }
}

TastTokenIdentifier* TastNodeWithCollection::AddIdentifier(const std::string& text) {
  auto* id = dynamic_cast<TastTokenIdentifier*>(AddNew());
  if (!id) throw Exception(Format("%s holds no identifiers", ClassName()));
  id->ParseText(text);
  return id;
}

bool TastNodeWithCollection::ContainsIdentifier(const TastTokenIdentifier& id) const {
  for (auto& item : FItems) {
    if (item.get() == &id) return true;
    if (auto* i = dynamic_cast<TastTokenIdentifier*>(item.get()))
      if (SQLContext()->SameIdentifiers(i, &id)) return true;
  }
  return false;
}

// Text that cannot be parsed as a name counts as not contained; it does not raise, as it does in
// ParseText.
bool TastNodeWithCollection::ContainsIdentifierText(const std::string& text) const {
  auto parsed = SQLContext()->ParseIdentifierAutoQuote(text);
  return parsed && ContainsIdentifier(*parsed);
}

void TastNodeWithCollection::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (source == this) return;
  if (auto* s = dynamic_cast<const TastNodeWithCollection*>(source)) {
    Clear();
    // Items are made in this collection's item class, whatever the source's is. The nested Assign
    // completes each one at once, where TastNodeWithList leaves its items pending.
    for (auto& item : s->FItems) AddNew()->Assign(item.get());
  }
}

void TastNodeWithCollection::GetChildren(TastNodeList& list) const {
  TastNode::GetChildren(list);
  for (auto& item : FItems)
    if (item) list.push_back(item.get());
}

void TastNodeWithCollection::ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) {
  TastNode::ReplaceSubSelects(ownerData, factory);
  // Checked once for the collection, so one whose item class is no sub-select skips the loop over
  // its items.
  if (!FItemClass || !FItemClass->InheritsFrom(&TSQLSubSelectStatement::StaticClass())) return;
  for (auto& item : FItems) {
    if (IsSubSelect(item.get())) {
      std::unique_ptr<TastNodeBase> stmt(item.release());
      item = MakeProxy(SQLContext(), std::move(stmt), ownerData, factory);
    }
  }
}

// --- Walks ---

void TastNodeVisitor::GetChildren(TastNodeBase* node, TastVisitParam*, TastNodeBase*, TastVisitParam*,
                                  TastNodeList& list) {
  // By default the walk goes into all children; a visitor narrows it by overriding this and
  // listing fewer.
  node->GetChildren(list);
}

void TastNodeVisitor::VisitNode(TastNodeBase* node, TastNodeBase* parent, TastVisitParam* parentParam) {
  // Depth first from a work list, so a tree of any depth is walked: every node entered is
  // left, also when a handler raises (then the entered nodes are left innermost first).
  struct Frame {
    TastNodeBase* Node;
    TastNodeBase* Parent;
    TastVisitParam* ParentParam;
    // Owned through a pointer because the frames of child nodes keep its address: the object stays
    // where it is when the stack's storage moves, and the parent's frame stays until its children
    // are left.
    std::unique_ptr<TastVisitParam> Param;
    TastNodeList Children;
    size_t Next = 0;
  };
  std::vector<Frame> stack;
  auto enter = [&](TastNodeBase* n, TastNodeBase* p, TastVisitParam* pp) {
    std::unique_ptr<TastVisitParam> param = EnterNode(n, p, pp);
    // Pushed before the children are listed, so the node is still left if that listing raises. If
    // EnterNode itself raises, the node was never entered and is not left.
    stack.push_back(Frame{n, p, pp, std::move(param), {}, 0});
    Frame& f = stack.back();
    GetChildren(n, f.Param.get(), p, pp, f.Children);
  };
  try {
    enter(node, parent, parentParam);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.Next < f.Children.size()) {
        TastNodeBase* c = f.Children[f.Next++];
        enter(c, f.Node, f.Param.get());
        continue;
      }
      // Taken off the stack before LeaveNode runs, so a raise from there does not make the handler
      // below leave the same node twice.
      Frame done = std::move(f);
      stack.pop_back();
      LeaveNode(done.Node, done.Param.get(), done.Parent, done.ParentParam);
    }
  } catch (...) {
    while (!stack.empty()) {
      Frame f = std::move(stack.back());
      stack.pop_back();
      LeaveNode(f.Node, f.Param.get(), f.Parent, f.ParentParam);
    }
    throw;
  }
}

namespace {
// Pre-order from a work list: visit(node) before its children, children in their order.
template <class F>
void PreOrder(TastNodeBase* root, F visit) {
  std::vector<TastNodeBase*> work{root};
  while (!work.empty()) {
    TastNodeBase* n = work.back();
    work.pop_back();
    // The children are read only after the visit, so a visit may replace them and the walk goes on
    // into the new ones. It must not free nodes that still wait in the list, such as its siblings.
    visit(n);
    TastNodeList children;
    n->GetChildren(children);
    work.insert(work.end(), children.rbegin(), children.rend());
  }
}
}  // namespace

// The node itself is not added. For children A and B, where A has A1, A1 has X and B has B1, the
// list gets A, B, A1, X, B1.
void GetChildrenRecursive(TastNodeBase* node, TastNodeList& list) {
  // Each node's children as a run, before the runs of their own children, depth first.
  struct Frame {
    TastNodeList Children;
    size_t Next;
  };
  std::vector<Frame> stack(1);
  node->GetChildren(stack[0].Children);
  list.insert(list.end(), stack[0].Children.begin(), stack[0].Children.end());
  stack[0].Next = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.Next == f.Children.size()) {
      stack.pop_back();
      continue;
    }
    TastNodeBase* c = f.Children[f.Next++];
    Frame g{{}, 0};
    c->GetChildren(g.Children);
    list.insert(list.end(), g.Children.begin(), g.Children.end());
    stack.push_back(std::move(g));
  }
}

void GetColumnReferencesRecursive(TastNodeBase* node, TastNodeList& list) {
  PreOrder(node, [&list](TastNodeBase* n) { n->GetColumnReferences(list); });
}

void GetBoundSourcesRecursive(TastNodeBase* node, TastNodeList& list) {
  PreOrder(node, [&list](TastNodeBase* n) { n->GetBoundSources(list); });
}

void ReplaceSubSelectsRecursive(TastNodeBase* node, void* ownerData, TSQLSubSelectProxyFactory factory) {
  PreOrder(node, [&](TastNodeBase* n) { n->ReplaceSubSelects(ownerData, factory); });
}

void BeforeFixupRecursive(TastNodeBase* node) {
  PreOrder(node, [](TastNodeBase* n) { n->BeforeFixup(); });
}

void ResetStatsRecursive(TastNodeBase* node) {
  PreOrder(node, [](TastNodeBase* n) { n->ResetStats(); });
}

// The children of a node are read after its handler has run, so changes the handler makes below
// that node are seen.
void ForEachDescendant(TastNodeBase* node, const std::function<void(TastNodeBase*)>& handler) {
  PreOrder(node, [&](TastNodeBase* n) {
    if (n != node) handler(n);
  });
}

// The node given is level 1, and the walk stops at the first node beyond the limit. With a limit
// of 2, a chain a, b, c gives true, as c is at 3. If sameLevel names b for a, then b stays at 1
// and c is at 2, and the result is false.
bool TreeDeeperThan(TastNodeBase* node, int levels, const TastNodeBase* (*sameLevel)(const TastNodeBase* parent)) {
  std::vector<std::pair<TastNodeBase*, int>> work{{node, 1}};
  TastNodeList children;
  while (!work.empty()) {
    auto [n, depth] = work.back();
    work.pop_back();
    if (depth > levels) return true;
    children.clear();
    n->GetChildren(children);
    const TastNodeBase* same = sameLevel && !children.empty() ? sameLevel(n) : nullptr;
    for (TastNodeBase* c : children) work.emplace_back(c, c == same ? depth : depth + 1);
  }
  return false;
}

// --- Identifier texts ---

std::string UnquoteIdentifier(const std::string& text, const std::string& quoteBegin, const std::string& quoteEnd) {
  // Text that does not begin with the opening quote comes back unchanged. The last character is
  // dropped without being looked at, so the caller must know that it is the closing quote, as
  // ParseIdentifierAutoQuote does.
  if (text.empty() || quoteBegin.empty() || FirstChar(text) != FirstChar(quoteBegin)) return text;
  char32_t qe = FirstChar(quoteEnd);
  // Characters with where each begins; the bytes are copied as they stand, so that a byte that
  // is no UTF-8 stays that byte (the name then prints as it was read).
  std::vector<char32_t> cps;
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    cps.push_back(NextUtf8(text, i));
  }
  // One extra entry for the end of the text, so that the length of a character is the difference
  // of two neighbouring starts for the last one too.
  starts.push_back(text.size());
  std::string out;
  // From the second character to the one before the last.
  for (size_t k = 1; k + 1 < cps.size(); ++k) {
    out.append(text, starts[k], starts[k + 1] - starts[k]);
    // A doubled closing quote is copied once and its second half skipped: "a""b" gives a"b. The
    // bound keeps the final closing quote from being taken as that second half.
    if (cps[k] == qe && k + 2 < cps.size() && cps[k + 1] == qe) ++k;
  }
  return out;
}

// Only the closing quote is doubled, as only it can end the name: t"x gives "t""x", and with
// brackets a]b gives [a]]b]. UnquoteIdentifier reverses this. A closing quote of several
// characters is not doubled.
std::string QuoteIdentifierText(const std::string& text, const std::string& quoteBegin, const std::string& quoteEnd) {
  std::string body = text;
  if (Utf8Length(quoteEnd) == 1) body = StringReplace(body, quoteEnd, quoteEnd + quoteEnd);
  return quoteBegin + body + quoteEnd;
}
