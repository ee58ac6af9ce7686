#pragma once
// The prepare-and-fixup visitor: walks a parsed tree once and binds it. FROM objects go to
// a common table expression in scope or to a metadata object of the context's container;
// every FROM source loads its output fields; column references and qualifier names bind
// to the FROM source they name (their qualifier is shortened) and to the field they
// denote; SELECT blocks and WITH items get their output fields; parameters compared with a
// column learn what they are compared with. Names that match nothing stay unbound. Runs on
// the calling thread over one tree and its context.
#include <memory>
#include <vector>

#include "zqAST.h"

class TzqMetadataFieldsList;

using TzqWithItems = std::vector<TSQLWithClauseItem*>;
using TzqFromSources = std::vector<TSQLFromSource*>;

// The scope of one visited node: the common table expressions and FROM sources in scope,
// shared with the parent scope unless this scope made its own lists.
class TzqPrepareAndFixupParam : public TastVisitParam {
 public:
  TzqPrepareAndFixupParam(TzqPrepareAndFixupParam* parent, TastNodeBase* node);
  ~TzqPrepareAndFixupParam() override;
  TzqPrepareAndFixupParam* Parent;
  TastNodeBase* Node;
  bool Marked = false;
  bool OwnsLists = false;
  TzqWithItems& WithItems() const { return *FWithItems; }
  TzqFromSources& Sources() const { return *FSources; }
  void NewLists();
  void Mark();
  void RestoreCounts();
  void AddWithItem(TSQLWithClauseItem* item) { FWithItems->push_back(item); }
  void AddSource(TSQLFromSource* source) { FSources->push_back(source); }
  void AddWithItems(const TzqWithItems& items);
  void AddSources(const TzqFromSources& sources);

 private:
  size_t FWithCount = 0, FSourceCount = 0;
  TzqWithItems* FWithItems = nullptr;
  TzqFromSources* FSources = nullptr;
  std::unique_ptr<TzqWithItems> FOwnWith;
  std::unique_ptr<TzqFromSources> FOwnSources;
};

// The pass that binds a statement after a parse or an edit: sources to catalogue objects,
// columns to sources and fields. Made per pass; one thread.
class TzqPrepareAndFixupVisitor : public TastNodeVisitor {
 public:
  void Run(TastNodeBase* node, const TzqWithItems& withItems, const TzqFromSources& sources);

 protected:
  void GetChildren(TastNodeBase* node, TastVisitParam* nodeParam, TastNodeBase* parent, TastVisitParam* parentParam,
                   TastNodeList& list) override;
  std::unique_ptr<TastVisitParam> EnterNode(TastNodeBase* node, TastNodeBase* parent,
                                            TastVisitParam* parentParam) override;
  void LeaveNode(TastNodeBase* node, TastVisitParam* nodeParam, TastNodeBase* parent,
                 TastVisitParam* parentParam) override;
};

// Binds the tree under node (see TzqPrepareAndFixupVisitor).
void PrepareAndFixup(TastNodeBase* node, const TzqWithItems& withItems = {}, const TzqFromSources& sources = {});

// The first field of fields named by the column: by qualified name, then, for a one-part
// name, by alternate name ignoring case; -1 when none.
int FindFieldIndex(const TSQLQualifiedName& column, const TzqMetadataFieldsList& fields);
// How many leading parts of the column name denote the object (completed from the
// container's default database and schemas); -1 when they do not.
int GetObjectQualifierLength(const TSQLQualifiedName& column, const TSQLQualifiedName& object);
