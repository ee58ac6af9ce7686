#pragma once
// Syntax tree core: the node base with registered child fields (which drive copy, clone,
// listing, walks and freeing for every node class), dialect extenders, token and layout
// nodes, generic node lists and collections, the tree walker, and the two interfaces the
// tree asks of its surroundings: TastDialect (the syntax provider's rules) and TastContext
// (the SQL context). A tree and its context are used by one thread at a time.
//
// Creating nodes: always through NewNode<T>(context, ...) (or a class record's Factory),
// which picks the node's dialect extender once the node is fully constructed.
// Ownership: a node owns its registered children, its extender and its list items;
// setters taking std::unique_ptr hand a child over, Release/Extract hand it back.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "StringList.h"
#include "zqASTClass.h"
#include "zqASTSmallVector.h"
#include "zqNodeText.h"
#include "zqParserState.h"
#include "zqSQLBuilder.h"
#include "zqUpdatablePersistent.h"

class TastNode;
class TastExtender;
struct _xmlDoc;
struct _xmlNode;
class TastTokenIdentifier;
class TSQLQualifiedName;
class TSQLQualifiedNamesList;
class TSQLIdentifiersCollection;
class TzqStatsObjects;
class TzqStatsColumns;
class TzqSQLContext;

enum TzqIdentCaseSensitivity : uint8_t { icsNonSensitive, icsSensitiveUpperCase, icsSensitiveLowerCase };

// What the syntax tree asks of a dialect. The syntax provider base derives from it;
// every operation has the base behaviour of a provider that overrides nothing.
class TastDialect {
 public:
  virtual ~TastDialect() = default;
  virtual TzqIdentCaseSensitivity GetIdentCaseSens() const { return FIdentCaseSens; }
  virtual std::string GetQuoteBegin() const { return "\""; }
  virtual std::string GetQuoteEnd() const { return "\""; }
  // The extender class for a node class (with ancestors: of its nearest mapped ancestor).
  virtual TastClassRef GetNodeExtenderClass(TastClassRef nodeClass, bool ancestors) const {
    return FExtenders.Find(nodeClass, ancestors);
  }
  virtual void GetCountFunctionNames(TSQLQualifiedNamesList& list) const;
  virtual void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const;
  virtual void GetAggregateNames(TSQLQualifiedNamesList& list) const;
  virtual void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const;
  virtual void GetComparisonOperators(TStringList& list) const;
  // Every operator of the dialect's grammar that compares the value before it with the one
  // after it: the comparisons and the dialect's own tests (PostgreSQL's @>, Firebird's
  // CONTAINING). Each begins a criterion of the columns grid as "=" does. The base gives the
  // comparisons of the SQL-92 grammar, which the dialects' grammars extend.
  virtual void GetCriterionOperators(TStringList& list) const;
  virtual bool SupportsDatabases() const { return true; }
  virtual bool SupportsSchemas() const { return true; }
  virtual bool RequiresFunctionBrackets() const { return true; }
  virtual bool RequiresOuterKeyword() const { return false; }
  virtual bool RequiresInnerKeyword() const { return true; }
  virtual bool RequiresAsForExpressionAlias() const { return false; }
  virtual bool RequiresAsForObjectAlias() const { return false; }
  // How a binary operator of the dialect binds that the printer does not know by its text:
  // 1 as "+", 2 as "*", 0 (the default) looser than both, as a comparison.
  virtual int OperatorLevel(const std::string& /*op*/) const { return 0; }
  // True where IS ... tests bind looser than every operator and comparison (but tighter than
  // NOT), so that "a = b IS NULL" tests the comparison; false (the default) where they bind
  // tighter than the comparisons and need arithmetic operands in brackets.
  virtual bool IsTestsBindLoosely() const { return false; }
  // True where a prefix operator other than a sign ("-", "+") takes all of the expression
  // after it as its operand, so that its operand is written as it was read, without
  // brackets; false (the default) where prefix operators bind as tightly as signs.
  virtual bool PrefixOperatorsTakeTheRest() const { return false; }
  // True where the dialect's servers read the word, written without quotes, as a value of
  // their own (CURRENT_USER, LOCALTIME, ROWNUM, ...) rather than as a name: a name written so
  // prints bare and binds to no column. None in the base.
  virtual bool ReadsAsServerValue(const std::string& /*word*/) const { return false; }

  bool IsCaseSensitive() const { return GetIdentCaseSens() != icsNonSensitive; }
  bool FoldsToUpperCase() const { return GetIdentCaseSens() == icsSensitiveUpperCase; }
  // Raises Exception "Extender for "<class>" already registered!" for a second entry.
  void RegisterExtender(TastClassRef nodeClass, TastClassRef extenderClass) {
    FExtenders.Register(nodeClass, extenderClass);
  }
  // Makes a registered extender class one that a node gets only where it is asked for
  // (TastNode::EnsureExtender), not when the node is made or the dialect changes: for an
  // extender whose parts few nodes have (a collation), which prints as no extender while it
  // holds none, so that the other nodes carry none. A node that has one keeps it through the
  // dialect's changes as it would any extender.
  void MakeExtenderOnDemand(TastClassRef extenderClass) { FOnDemandExtenders.push_back(extenderClass); }
  bool IsExtenderOnDemand(TastClassRef extenderClass) const {
    for (TastClassRef c : FOnDemandExtenders)
      if (c == extenderClass) return true;
    return false;
  }

 protected:
  TzqIdentCaseSensitivity FIdentCaseSens = icsSensitiveUpperCase;
  TastClassMap FExtenders;
  std::vector<TastClassRef> FOnDemandExtenders;
};

// What the syntax tree asks of its SQL context: the dialect, the six fixed builders,
// identifier checks and comparisons under the dialect's case rules, the metadata
// container's defaults, and the change event every node listens to. The SQL context
// derives from it; TastStandaloneContext is the plain form.
class TastContext : public TzqUpdatablePersistent {
 public:
  explicit TastContext(TzqUpdatablePersistent* owner = nullptr);
  ~TastContext() override;
  std::string ClassName() const override { return "TastContext"; }

  virtual TastDialect* GetSyntaxProvider() const = 0;
  // This context as the SQL context with a metadata container, else null (what a
  // dynamic_cast answers, without its search: nodes ask at construction).
  virtual TzqSQLContext* AsSQLContext() { return nullptr; }
  static TzqSQLContext* AsSQLContext(TastContext* ctx) { return ctx ? ctx->AsSQLContext() : nullptr; }

  TSQLBuilder& SQLBuilder() const { return *FSQLBuilder; }
  TSQLBuilder& SQLBuilderQuoteAll() const { return *FSQLBuilderQuoteAll; }
  TSQLBuilder& SQLBuilderUnquoted() const { return *FSQLBuilderUnquoted; }
  TSQLBuilder& SQLBuilderRealNames() const { return *FSQLBuilderRealNames; }
  TSQLBuilder& SQLBuilderRealNamesUnquoted() const { return *FSQLBuilderRealNamesUnquoted; }
  TSQLBuilder& SQLBuilderForLists() const { return *FSQLBuilderForLists; }
  // The own builder copies the settings of builder (unless it is the own one) and the
  // context signals a change; the builder objects are never replaced.
  void SetSQLBuilder(const TSQLBuilder& builder) { CopyBuilder(*FSQLBuilder, builder); }
  void SetSQLBuilderQuoteAll(const TSQLBuilder& builder) { CopyBuilder(*FSQLBuilderQuoteAll, builder); }
  void SetSQLBuilderUnquoted(const TSQLBuilder& builder) { CopyBuilder(*FSQLBuilderUnquoted, builder); }
  void SetSQLBuilderRealNames(const TSQLBuilder& builder) { CopyBuilder(*FSQLBuilderRealNames, builder); }
  void SetSQLBuilderRealNamesUnquoted(const TSQLBuilder& builder) {
    CopyBuilder(*FSQLBuilderRealNamesUnquoted, builder);
  }
  void SetSQLBuilderForLists(const TSQLBuilder& builder) { CopyBuilder(*FSQLBuilderForLists, builder); }

  // False for an empty text, a text that begins with the opening quote, and without a
  // dialect. The base accepts a letter or "_" followed by letters, digits, "_", "$", "#";
  // the SQL context answers through the dialect's scanner and parser.
  virtual bool IsValidUnquotedIdentifier(const std::string& text) const;
  // The dialect's name lists as the context keeps them until the dialect changes: 0 count
  // functions, 1 aggregates without DISTINCT, 2 aggregates, 3 built-in functions. Null where
  // the context keeps none (the caller asks the dialect); the base keeps none.
  virtual const TSQLQualifiedNamesList* DialectNameList(int /*which*/) const { return nullptr; }
  // The text as an identifier, else the text between the dialect's quotes; null when
  // neither parses. The base: a valid unquoted text as it is; a text written between the
  // quotes unquoted and case-sensitive; any other text without a closing quote character
  // taken as a quoted (case-sensitive) identifier.
  virtual std::unique_ptr<TastTokenIdentifier> ParseIdentifierAutoQuote(const std::string& text) const;

  // The identifier's text folded by the dialect's case rule (the one mapping used by all
  // identifier comparisons).
  std::string FoldIdentifier(const TastTokenIdentifier& id) const;
  virtual int CompareIdentifiers(const TastTokenIdentifier& a, const TastTokenIdentifier& b) const;
  bool SameIdentifiers(const TastTokenIdentifier* a, const TastTokenIdentifier* b) const;
  int CompareNameTokens(const TastNode& a, const TastNode& b) const;
  int CompareQualifiedNames(const TSQLQualifiedName& a, const TSQLQualifiedName& b) const;
  bool SameQualifiedNames(const TSQLQualifiedName* a, const TSQLQualifiedName* b) const;
  int CompareNameParts(const TSQLQualifiedName& a, const TSQLQualifiedName& b) const;
  bool SameNameParts(const TSQLQualifiedName* a, const TSQLQualifiedName* b) const;

  // Metadata container defaults; the base has no container.
  virtual bool HasMetadataContainer() const { return false; }
  virtual const TSQLQualifiedName* GetDefaultDatabase() const { return nullptr; }
  virtual const TSQLIdentifiersCollection* GetDefaultSchemas() const { return nullptr; }

  // The node change event: fired with the context when the dialect was replaced or changed.
  // The context's nodes hear of it first (each through its SyntaxProviderChanged, in the order
  // they were made), then the handlers subscribed here.
  int SubscribeNode(TzqChangeHandler handler) { return FNodeEvent.Add(std::move(handler)); }
  void UnsubscribeNode(int slot) { FNodeEvent.Remove(slot); }
  // The nodes and handlers that hear of a change of the dialect.
  int NodeSubscriberCount() const { return FNodeCount + FNodeEvent.Count(); }
  // The context's nodes alive (extenders not counted).
  int NodeCount() const { return FNodeCount; }

 protected:
  // Marks the dialect as changed and signals a change; the nodes hear of it in Changed.
  void MarkProviderChanged();
  void Changed() override;
  // The six builder setters with the source's builders, in their declaration order.
  void AssignBuilders(const TastContext& source);

 private:
  friend class TastNode;
  // The context's nodes in the order they joined (a node joins in AfterConstruction and
  // leaves in its destructor): a slot each in runs of kNodeRun slots, the node keeping its
  // slot's number. A node that leaves empties its slot (empty slots at the end are free
  // again, all of them once the last node left); when the list would take a new run while
  // more than half of its slots are empty and no walk runs, the nodes move down into the
  // first ones, in their order. A node so costs one pointer here, where links through the
  // nodes took two in each.
  void LinkNode(TastNode* node);
  void UnlinkNode(TastNode* node);
  [[gnu::noinline]] void AddNodeRun();
  void PackNodes();
  void DropSpareRuns();
  void NotifyNodes();
  void CopyBuilder(TSQLBuilder& own, const TSQLBuilder& builder);
  TastNode*& NodeSlot(uint32_t slot) { return FNodeRuns[slot / kNodeRun][slot % kNodeRun]; }
  static constexpr uint32_t kNodeRun = 4096;
  static constexpr size_t kKeptNodeRuns = 4;  // empty runs kept for the nodes of the next parse
  std::vector<std::unique_ptr<TastNode*[]>> FNodeRuns;
  uint32_t FNodeEnd = 0;  // the slots in use or emptied since the last packing
  int FNodeCount = 0;
  int FNodeWalks = 0;  // NotifyNodes walks running (they nest when a node's change signals another)
  std::unique_ptr<TSQLBuilderFast> FSQLBuilder, FSQLBuilderQuoteAll, FSQLBuilderUnquoted, FSQLBuilderRealNames,
      FSQLBuilderRealNamesUnquoted, FSQLBuilderForLists;
  TzqChangeListeners FNodeEvent;
  bool FProviderChangedPending = false;
};

// A context with a dialect that is set directly, and optional container defaults.
class TastStandaloneContext : public TastContext {
 public:
  explicit TastStandaloneContext(TastDialect* dialect = nullptr) : FDialect(dialect) {}
  ~TastStandaloneContext() override;
  TastDialect* GetSyntaxProvider() const override { return FDialect; }
  void SetSyntaxProvider(TastDialect* dialect);
  // Tells the nodes that the dialect's settings changed.
  void DialectChanged();

  bool HasMetadataContainer() const override { return FHasContainer; }
  const TSQLQualifiedName* GetDefaultDatabase() const override { return FDefaultDatabase.get(); }
  const TSQLIdentifiersCollection* GetDefaultSchemas() const override { return FDefaultSchemas.get(); }
  // Gives the context container defaults (a null database means none).
  void SetContainerDefaults(std::unique_ptr<TSQLQualifiedName> database,
                            std::unique_ptr<TSQLIdentifiersCollection> schemas);

 private:
  TastDialect* FDialect;
  bool FHasContainer = false;
  std::unique_ptr<TSQLQualifiedName> FDefaultDatabase;
  std::unique_ptr<TSQLIdentifiersCollection> FDefaultSchemas;
};

// Object handed down a tree walk from a node to its children.
struct TastVisitParam {
  virtual ~TastVisitParam() = default;
};

class TSQLSubSelectStatementProxy;
class TSQLSubSelectStatement;
// Makes the proxy that stands in for a sub-select (context, the statement it takes over, owner data).
using TSQLSubSelectProxyFactory = std::unique_ptr<TSQLSubSelectStatementProxy> (*)(
    TastContext* ctx, std::unique_ptr<TSQLSubSelectStatement> statement, void* ownerData);

using TastNodeList = std::vector<TastNodeBase*>;  // non-owning

namespace tast_detail {
// A cached class's block back to where NewNodeBlock took it from.
void ReturnNodeBlock(void* p) noexcept;
// A block's return to the allocator with its size where the compiler has sized frees, so that
// the sanitizer checks it against the block.
inline void FreeSized(void* p, [[maybe_unused]] std::size_t size) noexcept {
#if defined(__cpp_sized_deallocation)
  ::operator delete(p, size);
#else
  ::operator delete(p);
#endif
}
}  // namespace tast_detail

// What TastNodeBase::AddField answers: the new field's index and the class that declared it.
struct TastFieldSlot {
  int Index;
  TastClassRef Class;
  operator int() const { return Index; }
};

// The index of a registered child field (TAST_CHILD), kept once for its declaring class:
// fields are registered base first, every constructor of a class registering the same ones
// in the same order, so a field has the same index in every node of the class and of the
// classes derived from it. The registration (FNameIdx = AddField(&StaticClass())) sets it at
// the first node and checks it at every other; one that would give the field another index
// stops the program, rather than let the accessors read another field.
class TastFieldIndex {
 public:
  constexpr TastFieldIndex() = default;
  TastFieldIndex(const TastFieldIndex&) = delete;
  TastFieldIndex& operator=(const TastFieldIndex&) = delete;
  operator int() const { return FIndex.load(std::memory_order_relaxed); }
  TastFieldIndex& operator=(TastFieldSlot slot) {
    if (FIndex.load(std::memory_order_relaxed) != slot.Index) Settle(slot);
    return *this;
  }

 private:
  void Settle(TastFieldSlot slot);
  std::atomic<int16_t> FIndex{-1};
};

// Base of every node and extender: registered child fields that drive copying, listing,
// walking and freeing (all from work lists, so no depth exhausts the stack), statistics of
// used objects and columns, and its context. Owned by its parent or by the caller's
// unique_ptr; used by the thread of its context, one at a time.
class TastNodeBase {
 public:
  // A node made by ConstructInBlock takes the room for its fields its block holds; any other
  // (a plain new, a node on the stack or a member) has none.
  explicit TastNodeBase(TastContext* ctx) : FSQLContext(ctx) {
    tast_detail::TNextNode& next = TzqParserState::NodeBlocks().Next;
    if (next.Node == this) {
      FBlock = next.Block;
      next.Node = nullptr;
    }
  }
  virtual ~TastNodeBase();
  TastNodeBase(const TastNodeBase&) = delete;
  TastNodeBase& operator=(const TastNodeBase&) = delete;

  // Nodes and extenders are made and freed many at a time (a parse builds a tree, a copy
  // another): their memory comes from a per-thread cache of freed blocks by size, in front of
  // the general allocator. A node may be freed by any thread. A node's block may hold its
  // registered fields before it (see ConstructInBlock): the delete frees the whole block, of
  // the size class the node keeps (or, for a node of a plain new, of its class's size, which
  // the delete is given). Node classes derive from TastNodeBase alone.
  static void* operator new(std::size_t size) { return AllocateBlock(size); }
  static void operator delete(TastNodeBase* node, std::destroying_delete_t, std::size_t size) noexcept {
    tast_detail::TNodeBlock block = node->FBlock;
    if (block.Room == 0 && block.Class != tast_detail::kUnknownClass) [[unlikely]]
      block.Room = node->Ext()->BlockRoom;  // the node has extras
    char* start = node->BeforeNode(block.Room);
    if (block.Class == tast_detail::kUnknownClass) [[unlikely]] {
      start = static_cast<char*>(dynamic_cast<void*>(node));  // a plain new's block holds no fields
      node->~TastNodeBase();
      FreeBlock(start, size);
      return;
    }
    node->~TastNodeBase();
    if constexpr (!tast_detail::kNodeCache)
      FreeBlock(start, size + block.Room * sizeof(TastNodeBase*));  // by the size it was asked with
    else
      FreeBlockOfClass(start, block.Class);
  }
  // For a constructor that raised in a plain new expression (the block holds no fields).
  static void operator delete(void* p, std::size_t size) noexcept { FreeBlock(p, size); }
  // Constructs a T in a block that holds, before the node, room for as many fields as a
  // node of cls (T's record) registered before, and for one at least (the first node of a
  // class has that one: its further fields go to its extras, as those of a node made
  // otherwise do). NewNode and the class records' factories make nodes so; the caller runs
  // AfterConstruction.
  template <class T, class... A>
  [[gnu::always_inline]] static T* ConstructInBlock(const TastClass& cls, A&&... args) {
    static_assert(alignof(T) <= alignof(TastNodeBase*), "the fields before a node keep its alignment");
    using namespace tast_detail;
    const unsigned room = cls.HeldFields.load(std::memory_order_relaxed);  // 1 at least (see Ext)
    const std::size_t held = room * sizeof(TastNodeBase*);
    const std::size_t blockClass = BlockClass(held + sizeof(T));
    char* block = static_cast<char*>(AllocateBlock(held + sizeof(T)));
    T* node = reinterpret_cast<T*>(block + held);
    // Any class from kNodeClasses on is the allocator's own; the largest node classes clamp.
    uint8_t kept = static_cast<uint8_t>(blockClass);
    if constexpr (sizeof(T) > 1024) kept = blockClass < kNodeClasses ? kept : kNodeClasses;
    TzqParserState::NodeBlocks().Next = {node, {static_cast<uint8_t>(room), kept}};
    try {
      ::new (static_cast<void*>(node)) T(std::forward<A>(args)...);
    } catch (...) {
      TzqParserState::NodeBlocks().Next.Node = nullptr;
      FreeBlock(block, held + sizeof(T));
      throw;
    }
    // The block is freed from the base's address (the compiler folds the test away).
    if (reinterpret_cast<char*>(static_cast<TastNodeBase*>(node)) != reinterpret_cast<char*>(node)) std::abort();
    const int count = static_cast<TastNodeBase*>(node)->FFieldCount;
    if (count > static_cast<int>(room)) cls.NoteHeldFields(count);
    return node;
  }
  // The cache itself, for other memory of the tree made and freed with its nodes (the item
  // vectors of node lists): a block of size bytes, and its return with the same size.
  [[gnu::always_inline]] static void* AllocateBlock(std::size_t size) {
    using namespace tast_detail;
    const std::size_t cls = BlockClass(size);
    if (kNodeCache && cls < kNodeClasses) {
      TNodeFreeLists& f = TzqParserState::NodeBlocks();
      if (void* p = f.Head[cls]) {
        void* next = *static_cast<void**>(p);
        f.Head[cls] = next;
        --f.Count[cls];
        // The next block of the class is asked for soon (a tree makes many nodes of a
        // class): its line is fetched now, while this one is filled.
        __builtin_prefetch(next, 1);
        return p;
      }
    }
    return AllocateBlockSlow(size);
  }
  [[gnu::always_inline]] static void FreeBlock(void* p, std::size_t size) noexcept {
    if (!p) return;
    if constexpr (!tast_detail::kNodeCache) {
      tast_detail::FreeSized(p, size);
      return;
    }
    FreeBlockOfClass(p, tast_detail::BlockClass(size));
  }
  // The same for a block of size class cls (kNodeClasses and above: the allocator's own).
  [[gnu::always_inline]] static void FreeBlockOfClass(void* p, std::size_t cls) noexcept {
    using namespace tast_detail;
    if (kNodeCache && cls < kNodeClasses) {
      TNodeFreeLists& f = TzqParserState::NodeBlocks();
      if (f.Count[cls] < kNodeCacheCap) {
        *static_cast<void**>(p) = f.Head[cls];
        f.Head[cls] = p;
        ++f.Count[cls];
        return;
      }
      ReturnNodeBlock(p);
      return;
    }
    ::operator delete(p);
  }

  static const TastClass& StaticClass();
  virtual TastClassRef ClassType() const { return &StaticClass(); }
  const char* ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TastClassRef c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const {
    return InheritsFrom(&T::StaticClass());
  }

  TastContext* SQLContext() const { return FSQLContext; }

  // Statistics of the subtree: the database objects and the columns it uses; null until
  // made by ResetStats or a merge.
  TzqStatsObjects* UsedObjects() const {
    Extras* x = ExtrasIfAny();
    return x ? x->UsedObjects.get() : nullptr;
  }
  TzqStatsColumns* UsedColumns() const {
    Extras* x = ExtrasIfAny();
    return x ? x->UsedColumns.get() : nullptr;
  }
  TzqStatsObjects& EnsureUsedObjects();
  TzqStatsColumns& EnsureUsedColumns();
  // Makes both lists when missing and clears them.
  void ResetStats();
  // Merges the direct children's statistics into this node's; returns the new entries.
  virtual int UpdateStats();
  // The children's recursive counts, then this node's own UpdateStats, over the whole subtree
  // from a work list (a tree of any depth). Callers reset a tree and repeat this on its root
  // until it returns 0.
  int UpdateStatsRecursive();
  // The children in the order UpdateStatsRecursive visits them.
  virtual void GetStatsChildren(TastNodeList& list) const { GetChildren(list); }
  // The query-model data source standing for this node; not owned; null when none.
  void* ModelDatasource() const {
    Extras* x = ExtrasIfAny();
    return x ? x->ModelDatasource : nullptr;
  }
  void SetModelDatasource(void* datasource);
  // What a node class keeps for few of its nodes (a bound column's copy of its catalogue
  // field): held with the statistics, so that the other nodes carry no pointer for it.
  struct TSideRecord {
    virtual ~TSideRecord() = default;
  };

  // Copies the source into this node: matching registered children are replaced by clones,
  // the others freed; values are copied by DoAssign. A null source raises EConvertError.
  // Children met during a copy are copied from a work list after their parent's DoAssign,
  // so a tree of any depth (an operator chain of many thousand links) copies.
  // Bindings of copied names to sources inside the copied subtree are moved to the copies,
  // so the result shares nothing with the source.
  void Assign(const TastNodeBase* source);
  // A node of the same class in ctx (this node's context when null), assigned from this one.
  virtual std::unique_ptr<TastNodeBase> CloneNode(TastContext* ctx = nullptr) const;
  template <class T>
  std::unique_ptr<T> CloneAs(TastContext* ctx = nullptr) const {
    return std::unique_ptr<T>(static_cast<T*>(CloneNode(ctx).release()));
  }

  // Moves references to nodes of a copied tree to their copies (map: original -> copy).
  virtual void RemapReferences(const std::unordered_map<const TastNodeBase*, TastNodeBase*>& /*map*/) {}
  virtual void BeforeFixup() {}
  virtual void Unbind() {}
  // Replaces every child holding a sub-select statement by a proxy made by the factory.
  virtual void ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory);
  virtual void SourceRemoved(TastNodeBase* /*source*/) {}
  virtual void GetBoundSources(TastNodeList& /*list*/) {}
  virtual void GetColumnReferences(TastNodeList& /*list*/) {}
  // Appends the non-null registered children in registration order.
  virtual void GetChildren(TastNodeList& list) const;
  // Unbind on this node (when includeSelf) and every descendant, from a work list; a child
  // for which UnbindsChild answers false keeps its own binding (its descendants do not).
  void UnbindAll(bool includeSelf);
  virtual bool UnbindsChild(const TastNodeBase* /*child*/) const { return true; }

  void BuildChildSQL(TastNodeBase* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f, bool spaceAfter) const;

  // Registered fields.
  int FieldCount() const { return FFieldCount; }
  TastNodeBase* FieldNode(int i) const { return Fields()[i]; }
  // The class whose constructor registered field i (found from the class records: a node
  // keeps no record of it per field).
  TastClassRef FieldDeclaringClass(int i) const;

 protected:
  // Copies the source's children and values; overrides call the inherited one first.
  virtual void DoAssign(const TastNodeBase* source);
  // The node class's side record; null until set. Setting null frees it.
  TSideRecord* SideRecord() const {
    Extras* x = ExtrasIfAny();
    return x ? x->Side.get() : nullptr;
  }
  void SetSideRecord(std::unique_ptr<TSideRecord> record);
  // Registers a child field declared by the given class; answers its index. Each class
  // calls it from its constructor, once per field in declaration order.
  TastFieldSlot AddField(TastClassRef declaringClass) {
    const int i = AppendField();
    declaringClass->NoteFieldEnd(i + 1);
    return {i, declaringClass};
  }
  TastNodeBase* Child(int i) const { return Fields()[i]; }
  template <class T>
  T* ChildAs(int i) const {
    return static_cast<T*>(Fields()[i]);
  }
  // Frees the old child and stores the new one.
  void SetChild(int i, std::unique_ptr<TastNodeBase> node);
  // Takes the child out of its field without freeing it.
  std::unique_ptr<TastNodeBase> ReleaseChild(int i);
  void FreeChild(int i) { SetChild(i, nullptr); }
  void AssignChild(int i, const TastNodeBase* sourceChild);
  // A copy of a list item, for the DoAssign of a list: during a copy it is made empty and
  // filled later from the copy's work list, as a child is, so lists nested in lists cost no
  // recursion; it is complete when the outermost copy returns. Null for null.
  template <class T>
  std::unique_ptr<T> CopyItem(const T* item) const {
    return std::unique_ptr<T>(static_cast<T*>(CopyItemNode(item).release()));
  }
  std::unique_ptr<TastNodeBase> CopyItemNode(const TastNodeBase* item) const;
  // Frees a node taken out of a list: while a tree is being freed it joins that work list,
  // so lists nested in lists cost no recursion; otherwise it is freed now from a work list of
  // its own.
  static void FreeLater(std::unique_ptr<TastNodeBase> node);

 private:
  // A block when the cache has none of the class (or keeps none of its size).
  static void* AllocateBlockSlow(std::size_t size);
  // The registered fields: in the node's block before the node while they fit the room it
  // was given, else all of them in the extras' block of fields (a node with extras has no
  // room: see EnsureExtras).
  bool FieldsGrown() const { return FFieldCount > FBlock.Room; }
  TastNodeBase** HeldFields() const { return reinterpret_cast<TastNodeBase**>(BeforeNode(FBlock.Room)); }
  // The one reach before the node: the address places field places before it. Only a node of
  // ConstructInBlock has places there: its block's room (FBlock.Room) while its fields are
  // there, and always the one next to it, which keeps its extras once they are made (and they
  // the block's room). A reach past them, or before any other node, would read or write
  // another object's memory: it stops the program (CheckReach).
  [[gnu::always_inline]] char* BeforeNode(unsigned places) const {
    if (places > FBlock.Room && (places != 1 || FBlock.Class == tast_detail::kUnknownClass)) [[unlikely]]
      CheckReach(places);
    // In integers: the compiler is not to read the places as an index into the node object.
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(this) - places * sizeof(TastNodeBase*));
  }
  // Returns when the node's extras know a block room of at least places; else stops.
  void CheckReach(unsigned places) const;
  TastNodeBase** Fields() { return FieldsGrown() ? Ext()->Fields : HeldFields(); }
  TastNodeBase* const* Fields() const { return FieldsGrown() ? Ext()->Fields : HeldFields(); }
  // Adds the field at FFieldCount (null) to the extras' block of fields, which it makes or
  // doubles.
  void AddGrownField();
  // Adds a null field; answers its index (AddField without noting it in a class record).
  int AppendField() {
    const int i = FFieldCount;
    if (i < FBlock.Room)
      HeldFields()[i] = nullptr;
    else
      AddGrownField();
    FFieldCount = static_cast<uint16_t>(i + 1);
    return i;
  }
  friend class TastNode;  // registers the extender's field with AppendField
  // Copies the children a copy left on its work list (their own children join it).
  static void CopyPending(std::vector<std::pair<const TastNodeBase*, TastNodeBase*>>& work);
  // What few nodes carry: made when first needed, and then the node's fields too, so that
  // the many nodes of a parsed tree carry no pointer for it. A node of ConstructInBlock keeps
  // it in the field place next to it, which its fields left (the block has at least that
  // one), and its room becomes none, the extras keeping the block's; any other node, which
  // has no room, in the table TzqParserState::NodeExtras.
  struct Extras {
    ~Extras();  // where the statistics' classes are known
    std::unique_ptr<TzqStatsObjects> UsedObjects;
    std::unique_ptr<TzqStatsColumns> UsedColumns;
    void* ModelDatasource = nullptr;
    std::unique_ptr<TSideRecord> Side;
    // The node's fields, from the block cache.
    TastNodeBase** Fields = nullptr;
    int FieldsCapacity = 0;
    uint8_t BlockRoom = 0;  // the field places of the node's block
  };
  // The extras of a node that has them (ExtrasIfAny: or null).
  Extras* Ext() const {
    if (FBlock.Class == tast_detail::kUnknownClass) [[unlikely]]
      return TableExtras();
    return ExtrasPlace();
  }
  // The field place next to a node of ConstructInBlock, which keeps its extras.
  Extras*& ExtrasPlace() const { return *reinterpret_cast<Extras**>(BeforeNode(1)); }
  Extras* ExtrasIfAny() const { return FBlock.Room == 0 ? Ext() : nullptr; }
  Extras* TableExtras() const;  // null when the table has none for the node
  Extras& EnsureExtras();
  // The members are ordered so that the counts end the object and a derived class's small
  // members (the node's slot in its context's list) fill the room after them.
  TastContext* FSQLContext;
  uint16_t FFieldCount = 0;
  // The field places the node's block holds before the node and the block's size class (from
  // ConstructInBlock; no places and an unknown class for a node made otherwise).
  tast_detail::TNodeBlock FBlock = {0, tast_detail::kUnknownClass};
};

// The item vectors of node lists keep their one item in the node and take the block for more
// from the nodes' block cache: a parse makes and frees many short lists, which then take no
// trip to the general allocator.
struct TastNodeBlocks {
  static void* Allocate(std::size_t size) { return TastNodeBase::AllocateBlock(size); }
  static void Free(void* p, std::size_t size) noexcept { TastNodeBase::FreeBlock(p, size); }
};
template <class T>
using TastBlockVector = TastSmallVector<T, TastNodeBlocks>;

// Prints a node class its dialect's way; may hold extra parts as registered fields.
class TastExtender : public TastNodeBase {
  TAST_CLASS_DECL(TastExtender)
 public:
  explicit TastExtender(TastContext* ctx) : TastNodeBase(ctx) {}
  bool NodeTest(TastNode* node, int value);
  // Prints node for the dialect; the base calls node->DoBuildSQL.
  virtual void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f);
};

// A node of the syntax tree proper (not an extender): prints itself through its dialect's
// extender, or DoBuildSQL when it has none.
class TastNode : public TastExtender {
  TAST_CLASS_DECL(TastNode)
 public:
  explicit TastNode(TastContext* ctx);
  ~TastNode() override;
  using TastExtender::BuildSQL;

  TastExtender* Extender() const { return ChildAs<TastExtender>(kExtenderIdx); }
  // The extender, made now when the node has none and its dialect gives its class one (also
  // one the dialect makes only on demand); null when the dialect gives none.
  TastExtender* EnsureExtender();
  // Creates the extender and subscribes to the context; run once by NewNode, which gives
  // the node's class record (what ClassType() answers) without asking the node for it.
  void AfterConstruction() { AfterConstruction(ClassType()); }
  void AfterConstruction(TastClassRef nodeClass);
  virtual bool Test(int /*value*/) { return false; }
  virtual void SyntaxProviderChanged(TzqUpdatablePersistent* sender);
  void UpdateExtender() { UpdateExtender(ClassType()); }
  // Prints through the extender when there is one, else DoBuildSQL.
  virtual void BuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  virtual void DoBuildSQL(TSQLBuilder& /*b*/, TSQLBuilderSelectFormat& /*f*/) {}
  std::unique_ptr<TastNode> Clone(TastContext* ctx = nullptr) const { return CloneAs<TastNode>(ctx); }

  // The node printed with the builder's main query format.
  static std::string BuildSQLText(TastNode* node, TSQLBuilder& b);

 private:
  friend class TastContext;
  void UpdateExtender(TastClassRef nodeClass);
  // The extender is the first registered field (the classes below register none).
  static constexpr int kExtenderIdx = 0;
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // The node's slot in its context's node list (see TastContext::LinkNode); kNoSlot until
  // it joins. It fills the room after the base's counts.
  uint32_t FNodeSlot = kNoSlot;
};

template <class T, class... A>
std::unique_ptr<T> NewNode(TastContext* ctx, A&&... args) {
  // T's record is the one its ClassType() answers (the class macro declares both); kept
  // here, so that making a node calls neither of them.
  static const TastClassRef nodeClass = &T::StaticClass();
  std::unique_ptr<T> p(TastNodeBase::ConstructInBlock<T>(*nodeClass, ctx, std::forward<A>(args)...));
  if constexpr (std::is_base_of_v<TastNode, T>) p->AfterConstruction(nodeClass);
  return p;
}

// --- Tokens ---

class TastToken : public TastNode {
  TAST_CLASS_DECL(TastToken)
 public:
  explicit TastToken(TastContext* ctx) : TastNode(ctx) {}
  TastToken(TastContext* ctx, std::string_view text) : TastNode(ctx), FText(text) {}
  const TzqNodeText& Text() const { return FText; }
  virtual void SetText(std::string_view text) { FText = text; }
  bool IsEmpty() const { return FText.empty(); }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 protected:
  TzqNodeText FText;
};

// A symbol token: ( , . and operators printed as symbols.
class TastTokenSymbol : public TastToken {
  TAST_CLASS_DECL(TastTokenSymbol)
 public:
  using TastToken::TastToken;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A keyword, printed in the builder's keyword case.
class TastTokenKeyword : public TastToken {
  TAST_CLASS_DECL(TastTokenKeyword)
 public:
  using TastToken::TastToken;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The name of a built-in function, printed in the dialect's spelling.
class TastTokenBuiltin : public TastToken {
  TAST_CLASS_DECL(TastTokenBuiltin)
 public:
  using TastToken::TastToken;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A number literal, printed as written.
class TastTokenNumber : public TastToken {
  TAST_CLASS_DECL(TastTokenNumber)
 public:
  using TastToken::TastToken;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A string literal, kept and printed with its quotes as written.
class TastTokenString : public TastToken {
  TAST_CLASS_DECL(TastTokenString)
 public:
  using TastToken::TastToken;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// How a name stands in the SQL text it was read from. A name read from the user's text
// prints as it was written (icIfNeed): between quotes it stays between quotes, and a bare word
// the server reads as its own value (USER, LOCALTIME) stays bare, where quotes would make it a
// column. A name the program makes (catalogue, designer, model) is "made".
enum class TzqNameWriting : uint8_t { nwMade, nwBare, nwQuoted };

// A name: its text without quotes, whether it is case-sensitive (it was quoted) and how it was
// written. It prints in the dialect's quotes where it needs them: written quoted; otherwise,
// unless it is a bare server value, when it is no valid plain name or its case would fold.
class TastTokenIdentifier : public TastToken {
  TAST_CLASS_DECL(TastTokenIdentifier)
 public:
  explicit TastTokenIdentifier(TastContext* ctx) : TastToken(ctx) {}
  // The text is taken unchanged.
  TastTokenIdentifier(TastContext* ctx, std::string_view text, bool caseSensitive);
  // The text parsed through the context (retried between the dialect's quotes); raises
  // EConvertError when it does not parse.
  static std::unique_ptr<TastTokenIdentifier> CreateParsed(TastContext* ctx, const std::string& text);
  // A name as a tree builder reads it from the text: bare, or between quotes (then
  // case-sensitive); it keeps that writing.
  static std::unique_ptr<TastTokenIdentifier> CreateAsWritten(TastContext* ctx, std::string_view text, bool quoted);
  void ParseText(std::string_view text);

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v) { FCaseSensitive = v; }
  // How the name was written; a new text (SetText) makes it a made name.
  TzqNameWriting Writing() const { return FWriting; }
  void SetWriting(TzqNameWriting w) { FWriting = w; }
  // Written bare, and a word the dialect's servers then read as a value of their own
  // (TastDialect::ReadsAsServerValue): the server reads no name here.
  bool WrittenAsServerValue() const;
  // Whether the text may stand without quotes in the context's dialect: asked of the context
  // when first needed (printing), not for every name a parse makes.
  bool ValidUnquoted() const;
  void SetText(std::string_view text) override;
  // The text or the dialect changed: ValidUnquoted asks again.
  void UpdateValidUnquoted();
  void Clear();
  void SyntaxProviderChanged(TzqUpdatablePersistent* sender) override;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void Print(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TzqIdentQuotation mode);
  bool NeedsQuotes(TzqIdentQuotation mode) const;
  // A new element named tag (not yet linked; the caller appends it) with the attributes
  // "name" and "case_sens", and "written" ("bare" or "quoted") for a name read from a text.
  _xmlNode* SaveToXML(_xmlDoc* doc, const std::string& tag) const;
  // Reads "name", "case_sens" and "written" when present (case_sens: true/false in any case,
  // or a number, 0 meaning false; without "written" the name is a made one). A value that is
  // none of these raises EConvertError.
  void LoadFromXML(_xmlNode* element);
  std::unique_ptr<TastTokenIdentifier> Clone(TastContext* ctx = nullptr) const {
    return CloneAs<TastTokenIdentifier>(ctx);
  }

 private:
  static constexpr int8_t kNotAsked = -1;
  bool FCaseSensitive = false;
  TzqNameWriting FWriting = TzqNameWriting::nwMade;
  mutable int8_t FValidUnquoted = kNotAsked;  // 0, 1, or kNotAsked
  mutable int8_t FServerValue = kNotAsked;    // the dialect's ReadsAsServerValue, as FValidUnquoted
};

// --- Layout nodes ---

class TastNodeSpace : public TastNode {
  TAST_CLASS_DECL(TastNodeSpace)
 public:
  explicit TastNodeSpace(TastContext* ctx, int kind = 3) : TastNode(ctx), FSpaceKind(kind) {}
  int SpaceKind() const { return FSpaceKind; }
  void SetSpaceKind(int k) { FSpaceKind = k; }
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

 private:
  int FSpaceKind;
};

// A line break in a node list, which a builder prints as its line end and indent.
class TastNodeNewLine : public TastNode {
  TAST_CLASS_DECL(TastNodeNewLine)
 public:
  using TastNode::TastNode;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// --- Lists ---

// An ordered, owned list of nodes. Index errors raise Exception.
class TastNodeWithList : public TastNode {
  TAST_CLASS_DECL(TastNodeWithList)
 public:
  explicit TastNodeWithList(TastContext* ctx) : TastNode(ctx) {}
  ~TastNodeWithList() override;

  int Add(std::unique_ptr<TastNode> node);
  void Insert(int index, std::unique_ptr<TastNode> node);
  void Delete(int index);
  std::unique_ptr<TastNode> ExtractAt(int index);
  // Frees the item at index and stores node there.
  void SetItem(int index, std::unique_ptr<TastNode> node);
  void Clear();
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TastNode* GetItem(int index) const;
  int IndexOf(const TastNode* node) const;
  // The class the list's items are of, where the list's class says (null: any node). A class
  // answers it rather than every list keeping it.
  virtual TastClassRef ItemClass() const { return nullptr; }

  void BuildSeparatedSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, TastNodeWithList* separator);
  void DoAssign(const TastNodeBase* source) override;
  void GetChildren(TastNodeList& list) const override;
  void ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

  // Building family: each appends (after a space node of the kind when spaceBefore).
  void AddSymbol(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddSymbolToken(const std::string& text, bool spaceBefore = false, int spaceKind = 3) {
    AddSymbol(text, spaceBefore, spaceKind);
  }
  void AddKeyword(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddKeywordToken(const std::string& text, bool spaceBefore = false, int spaceKind = 3) {
    AddKeyword(text, spaceBefore, spaceKind);
  }
  void AddBuiltin(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddNumber(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddIdentifier(const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void AddNode(std::unique_ptr<TastNode> node, bool spaceBefore = false, int spaceKind = 3);
  void AddSpace(int spaceKind = 3);
  void AddSpaceNode(int spaceKind = 3) { AddSpace(spaceKind); }
  void AddNewLine();
  void InsertIdentifier(int index, const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void InsertKeyword(int index, const std::string& text, bool spaceBefore = false, int spaceKind = 3);
  void InsertSpace(int index, int spaceKind = 3);

 protected:
  void CheckIndex(int index, bool allowEnd = false) const;
  // Overlappable, so that a derived class's first small member fills the room after the
  // vector's own data (a column name's flag, say).
  [[no_unique_address]] TastBlockVector<std::unique_ptr<TastNode>> FItems;
};

// A node list of tokens (the parts of a qualified name derive from it).
class TastTokenList : public TastNodeWithList {
  TAST_CLASS_DECL(TastTokenList)
 public:
  explicit TastTokenList(TastContext* ctx) : TastNodeWithList(ctx) {}
  TastClassRef ItemClass() const override { return &TastNode::StaticClass(); }
};

// A node list of identifier tokens (the aliases a statistics entry collects, say).
class TastIdentifiersList : public TastTokenList {
  TAST_CLASS_DECL(TastIdentifiersList)
 public:
  explicit TastIdentifiersList(TastContext* ctx) : TastTokenList(ctx) {}
  TastClassRef ItemClass() const override { return &TastTokenIdentifier::StaticClass(); }
  TastTokenIdentifier* GetItem(int index) const {
    return static_cast<TastTokenIdentifier*>(TastTokenList::GetItem(index));
  }
  int IndexOf(const TastTokenIdentifier& id) const;
};

// A node list of aliases (the column names a dialect's WITH item or derived table gives).
class TastAliasExpressionsList : public TastNodeWithList {
  TAST_CLASS_DECL(TastAliasExpressionsList)
 public:
  using TastNodeWithList::TastNodeWithList;
};

// A collection whose items it creates itself as instances of ItemClass.
class TastNodeWithCollection : public TastNode {
  TAST_CLASS_DECL(TastNodeWithCollection)
 public:
  explicit TastNodeWithCollection(TastContext* ctx, TastClassRef itemClass = nullptr)
      : TastNode(ctx), FItemClass(itemClass) {}
  ~TastNodeWithCollection() override;

  TastNode* AddNew();
  TastNode* Add() { return AddNew(); }
  void Clear();
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TastNode* GetItem(int index) const;
  std::unique_ptr<TastNode> ExtractAt(int index);
  TastClassRef ItemClass() const { return FItemClass; }
  void SetItemClass(TastClassRef c);
  TastTokenIdentifier* AddIdentifier(const std::string& text);
  bool ContainsIdentifier(const TastTokenIdentifier& id) const;
  bool ContainsIdentifierText(const std::string& text) const;

  void DoAssign(const TastNodeBase* source) override;
  void GetChildren(TastNodeList& list) const override;
  void ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) override;

 private:
  std::unique_ptr<TastNode> MakeItem(TastClassRef c) const;
  TastClassRef FItemClass;
  [[no_unique_address]] TastBlockVector<std::unique_ptr<TastNode>> FItems;
};

// --- Walks ---

class TastNodeVisitor {
 public:
  virtual ~TastNodeVisitor() = default;
  void Visit(TastNodeBase* root, TastVisitParam* param) { VisitNode(root, nullptr, param); }
  void VisitNode(TastNodeBase* node, TastNodeBase* parent, TastVisitParam* parentParam);

 protected:
  virtual void GetChildren(TastNodeBase* node, TastVisitParam* nodeParam, TastNodeBase* parent,
                           TastVisitParam* parentParam, TastNodeList& list);
  virtual std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase* node, TastNodeBase* parent,
                                                    TastVisitParam* parentParam) = 0;
  virtual void LeaveNode(TastNodeBase* /*node*/, TastVisitParam* /*nodeParam*/, TastNodeBase* /*parent*/,
                         TastVisitParam* /*parentParam*/) {}
};

// Direct children first, then each child's descendants in the same way.
void GetChildrenRecursive(TastNodeBase* node, TastNodeList& list);
void GetColumnReferencesRecursive(TastNodeBase* node, TastNodeList& list);
void GetBoundSourcesRecursive(TastNodeBase* node, TastNodeList& list);
void ReplaceSubSelectsRecursive(TastNodeBase* node, void* ownerData, TSQLSubSelectProxyFactory factory);
void BeforeFixupRecursive(TastNodeBase* node);
void ResetStatsRecursive(TastNodeBase* node);
// The handler gets every descendant (not the node itself), each before its own children.
void ForEachDescendant(TastNodeBase* node, const std::function<void(TastNodeBase*)>& handler);
// Whether a path from the node down through its descendants holds more than levels nodes
// (extenders counted), found from a work list; the child that sameLevel(parent) answers, if
// any, counts at its parent's level.
bool TreeDeeperThan(TastNodeBase* node, int levels,
                    const TastNodeBase* (*sameLevel)(const TastNodeBase* parent) = nullptr);

// A quoted identifier's body: when the text begins with the first character of quoteBegin,
// the characters between the first and the last, with each doubled quoteEnd character taken
// once; else the text unchanged.
std::string UnquoteIdentifier(const std::string& text, const std::string& quoteBegin, const std::string& quoteEnd);

// Quoted form of a text: quoteBegin, the text with every one-character quoteEnd doubled, quoteEnd.
std::string QuoteIdentifierText(const std::string& text, const std::string& quoteBegin, const std::string& quoteEnd);

// Raises the list index error for an index out of range.
[[noreturn]] void RaiseListIndexError(int index);

// Declares a registered child field Name of type Type with its accessors: Name(),
// SetName(unique_ptr) (frees the old child) and ReleaseName() (hands the child back).
// The class's constructor registers it: FNameIdx = AddField(&StaticClass()). The index is
// the class's (TastFieldIndex), so that a node keeps none.
#define TAST_CHILD(Type, Name)                                                              \
 public:                                                                                    \
  Type* Name() const {                                                                      \
    return ChildAs<Type>(F##Name##Idx);                                                     \
  }                                                                                         \
  void Set##Name(std::unique_ptr<Type> n) {                                                 \
    SetChild(F##Name##Idx, std::move(n));                                                   \
  }                                                                                         \
  std::unique_ptr<Type> Release##Name() {                                                   \
    return std::unique_ptr<Type>(static_cast<Type*>(ReleaseChild(F##Name##Idx).release())); \
  }                                                                                         \
                                                                                            \
 private:                                                                                   \
  static inline TastFieldIndex F##Name##Idx;                                                \
                                                                                            \
 public:

// The same for a type that is only declared where the class is: the accessors are
// defined in the .cpp with TAST_CHILD_DEFINE(Class, Type, Name).
#define TAST_CHILD_FWD(Type, Name)           \
 public:                                     \
  Type* Name() const;                        \
  void Set##Name(std::unique_ptr<Type> n);   \
  std::unique_ptr<Type> Release##Name();     \
                                             \
 private:                                    \
  static inline TastFieldIndex F##Name##Idx; \
                                             \
 public:

#define TAST_CHILD_DEFINE(Cls, Type, Name)                                                  \
  Type* Cls::Name() const {                                                                 \
    return ChildAs<Type>(F##Name##Idx);                                                     \
  }                                                                                         \
  void Cls::Set##Name(std::unique_ptr<Type> n) {                                            \
    SetChild(F##Name##Idx, std::move(n));                                                   \
  }                                                                                         \
  std::unique_ptr<Type> Cls::Release##Name() {                                              \
    return std::unique_ptr<Type>(static_cast<Type*>(ReleaseChild(F##Name##Idx).release())); \
  }
