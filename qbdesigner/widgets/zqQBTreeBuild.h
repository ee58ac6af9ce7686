#pragma once
// What the two side trees of the query builder show, built without widgets: the query
// structure (sub-queries, union members and groups, each member's output columns and FROM
// sources) and the metadata objects of the catalogue grouped by database, schema and kind
// as the options say. The tree widgets copy these node lists into their items. Any thread
// that may read the model (the UI thread).
#include <string>
#include <vector>

class TzqQuery;
class TzqSubQuery;
class TzqTreeOptions;
class TzqMetadataTreeOptions;
class TzqMetadataContainer;
class TzqSQLContext;
class TzqMetadataObject;

struct TzqTreeNodeSpec {
  std::string Text;
  // The structure tree's model object (as TzqQueryBuilderControlOwner), the metadata tree's
  // TzqMetadataObject, or null for a group node.
  const void* Data = nullptr;
  int Image = -1;
  bool Expanded = false;
  std::vector<TzqTreeNodeSpec> Children;
};

// The outline of the query: its caption with the members' content directly below when it
// has one member, else a UNIONS node with the members ("()" for a nested group); then each
// nested sub-query the same way.
std::vector<TzqTreeNodeSpec> BuildQueryStructureTree(TzqQuery& query, const TzqTreeOptions& options);

// The catalogue's objects, sorted and grouped by the options (visible ones, user or system
// objects as the options admit), with the group levels' texts; the database level is left
// out for a single database when HideSingleDatabaseNode is on. Group nodes carry no data.
std::vector<TzqTreeNodeSpec> BuildMetadataTree(TzqMetadataContainer& container, TzqSQLContext& context,
                                               const TzqMetadataTreeOptions& options);
// The expansion depth of DefaultExpandLevel applied to a built tree (below 0: all levels).
void ApplyDefaultExpandLevel(std::vector<TzqTreeNodeSpec>& nodes, int level);
