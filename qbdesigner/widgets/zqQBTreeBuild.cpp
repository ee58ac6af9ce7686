/*
 * Turns the query model and the metadata container into plain nested node lists. The structure
 * tree is built by recursion through sub-queries, union groups and members, while the metadata
 * tree sorts the objects first and then files each one under group nodes found or created on the
 * way down. Nodes live by value in vectors, so a reference to one holds only until its own list
 * grows, and the code finishes each node before adding a sibling. Data points into the model
 * without owning it, so a tree must not be used after its objects are gone.
 */
#include "zqQBTreeBuild.h"

#include <algorithm>

#include "zqASTUtils.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQBQuery.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqSQLContext.h"

namespace {

TzqTreeNodeSpec& Add(std::vector<TzqTreeNodeSpec>& list, std::string text, const void* data, int image) {
  list.push_back({std::move(text), data, image, false, {}});
  // The reference is valid until the next push into the same list. Callers may go on filling the
  // node's Children, but must set its other fields before they add a sibling.
  return list.back();
}

// Nodes of the structure tree carry their model object as the base class.
TzqTreeNodeSpec& Add(std::vector<TzqTreeNodeSpec>& list, std::string text, const TzqQueryBuilderControlOwner* data,
                     int image) {
  // Data holds the address of the base class part, so a reader must cast it back to
  // TzqQueryBuilderControlOwner first and only then to the derived type; with several base classes
  // the addresses can differ.
  return Add(list, std::move(text), static_cast<const void*>(data), image);
}

void AddMemberContent(std::vector<TzqTreeNodeSpec>& parent, TzqUnionSubQuery& member, const TzqTreeOptions& o) {
  if (o.ShowFields() && member.SelectList()) {
    TzqSelectList& list = *member.SelectList();
    TzqTreeNodeSpec& fields = Add(parent, o.FieldsNodeText(), &list, o.FieldsImageIndex());
    for (int i = 0; i < list.GetCount(); ++i) {
      TzqSelectItem* item = list.GetRow(i);
      if (item->Output() && !item->IsEmpty()) Add(fields.Children, item->GetExpressionStr(), item, o.FieldImageIndex());
    }
    // Set before the FROM node is added to the same parent list, which may move this node and
    // leave the reference dangling.
    fields.Expanded = o.ExpandFieldsNodes();
  }
  if (o.ShowFrom() && member.RootGroup()) {
    TzqTreeNodeSpec& from = Add(parent, o.FromNodeText(), member.RootGroup(), o.FromImageIndex());
    TzqSQLContext* ctx = member.SQLContext();
    // Without a SQL context the sources are still listed, with empty text.
    for (TzqDatasource* ds : member.GetDatasources())
      Add(from.Children, ctx ? ds->GetSQL(ctx->SQLBuilder()) : std::string(), ds, o.FromObjImageIndex());
    from.Expanded = o.ExpandFromNodes();
  }
}

void AddUnionGroup(std::vector<TzqTreeNodeSpec>& parent, TzqUnionGroup& group, const std::string& text,
                   const TzqTreeOptions& o) {
  // For a sub-query with unions this node carries the same model object as the sub-query's own
  // node above it, so Data alone does not identify a node; the text is needed too.
  TzqTreeNodeSpec& node = Add(parent, text, &group, o.QueriesImageIndex());
  for (int i = 0; i < group.GetCount(); ++i) {
    TzqQueryBase* m = group.GetItem(i);
    if (auto* nested = dynamic_cast<TzqUnionGroup*>(m)) {
      AddUnionGroup(node.Children, *nested, "()", o);
    } else if (auto* u = dynamic_cast<TzqUnionSubQuery*>(m)) {
      TzqSQLContext* ctx = u->SQLContext();
      TzqTreeNodeSpec& member =
          Add(node.Children, ctx ? u->GetSQL(ctx->SQLBuilder()) : std::string(), u, o.QueriesImageIndex());
      AddMemberContent(member.Children, *u, o);
      member.Expanded = o.ExpandQueryNodes();
    }
  }
  node.Expanded = o.ExpandUnionsNodes();
}

void AddSubQuery(std::vector<TzqTreeNodeSpec>& parent, TzqSubQuery& q, const TzqTreeOptions& o) {
  TzqTreeNodeSpec& node = Add(parent, q.GetCaption(), &q, o.QueriesImageIndex());
  // A single item that is itself a bracket group fails the cast and goes the UNIONS way, as does a
  // sub-query with no items.
  auto* only = q.GetCount() == 1 ? dynamic_cast<TzqUnionSubQuery*>(q.GetItem(0)) : nullptr;
  if (only)
    AddMemberContent(node.Children, *only, o);
  else
    AddUnionGroup(node.Children, q, o.UnionsNodeText(), o);
  for (int i = 0; i < q.GetSubQueryCount(); ++i) AddSubQuery(node.Children, *q.GetSubQuery(i), o);
  node.Expanded = o.ExpandQueryNodes();
}

// Tables 0, views 1, procedures 2, synonyms 3; -1 for any other kind.
int KindIndex(const TzqMetadataObject& o) {
  const int rank = MetadataObjectKindRank(o);
  return rank < 4 ? rank : -1;
}

// The group node with the text among the nodes (reused), else a new one.
TzqTreeNodeSpec& Level(std::vector<TzqTreeNodeSpec>& nodes, const std::string& text, int image) {
  // Only nodes without Data can be reused, so an object called "hr" is not taken for the schema
  // group "hr" beside it. New groups go to the end, so groups appear in the order in which the
  // sorted objects first need them.
  for (auto& n : nodes)
    if (!n.Data && n.Text == text) {
      n.Image = image;
      return n;
    }
  return Add(nodes, text, static_cast<const void*>(nullptr), image);
}

// A database "sales" with link "remote" gives "sales@remote", the link alone gives "@remote", and
// neither gives the current database text.
std::string DatabaseText(const TzqMetadataObject& o) {
  const std::string server(o.DbLink().Text());
  const std::string db = o.Database().GetUnquotedSQL();
  if (db.empty())
    return server.empty() ? zqText("zqQBMetadataTreeCurrentDatabase", "(current database)") : "@" + server;
  return server.empty() ? db : db + "@" + server;
}

}  // namespace

std::vector<TzqTreeNodeSpec> BuildQueryStructureTree(TzqQuery& query, const TzqTreeOptions& options) {
  std::vector<TzqTreeNodeSpec> top;
  AddSubQuery(top, query, options);
  // The list holds exactly one node, the main query, which is opened whatever ExpandQueryNodes
  // says.
  top.front().Expanded = true;
  return top;
}

std::vector<TzqTreeNodeSpec> BuildMetadataTree(TzqMetadataContainer& container, TzqSQLContext& ctx,
                                               const TzqMetadataTreeOptions& o) {
  std::vector<TzqMetadataObject*> list;
  for (int i = 0; i < container.GetCount(); ++i) list.push_back(container.GetItem(i));
  // Sorts this list of pointers, not the container. The sort is stable, so objects that compare
  // equal keep the container's order, which is also the order used when no sorting type matches.
  auto sortBy = [&list](int (*cmp)(const TzqMetadataObject&, const TzqMetadataObject&)) {
    std::stable_sort(list.begin(), list.end(), [cmp](auto* a, auto* b) { return cmp(*a, *b) < 0; });
  };
  switch (o.SortingType()) {
    case TzqQBObjectsSortingType::ostName:
      sortBy(CompareMetadataObjectsByName);
      break;
    case TzqQBObjectsSortingType::ostTypeName:
      sortBy(CompareMetadataObjectsByKindThenName);
      break;
    case TzqQBObjectsSortingType::ostSchemaTypeName:
      sortBy(CompareMetadataObjectsBySchemaKindName);
      break;
    default:
      break;
  }
  bool singleDatabase = false;
  if (o.HideSingleDatabaseNode()) {
    // Holds until an object differs from the first in database or link. The check covers the whole
    // container, so an object filtered out below can still keep the database level. An empty list
    // never reaches front().
    singleDatabase = true;
    for (auto* obj : list)
      if (!ctx.SameQualifiedNames(&obj->Database(), &list.front()->Database()) ||
          obj->DbLink().Text() != list.front()->DbLink().Text())
        singleDatabase = false;
  }
  using G = TzqQBObjectsGroupingType;
  // The levels of each grouping, from the top: 'D' database, 'S' schema, 'T' kind.
  const char* levels = "";
  // Say whether an object's own text keeps its database and schema; each is turned off when the
  // grouping has a level for it. Under "T" the text is "hr.staff", under "DS" it is "staff" below
  // the node "hr".
  bool leafDatabase = true, leafSchema = true;
  switch (o.GroupingType()) {
    case G::ogtNone:
      break;
    case G::ogtDatabase:
      levels = "D", leafDatabase = false;
      break;
    case G::ogtType:
      levels = "T";
      break;
    case G::ogtDatabaseSchema:
      levels = "DS", leafDatabase = leafSchema = false;
      break;
    case G::ogtDatabaseType:
      levels = "DT", leafDatabase = false;
      break;
    case G::ogtTypeDatabase:
      levels = "TD", leafDatabase = false;
      break;
    case G::ogtDatabaseSchemaType:
      levels = "DST", leafDatabase = leafSchema = false;
      break;
    case G::ogtDatabaseTypeSchema:
      levels = "DTS", leafDatabase = leafSchema = false;
      break;
    case G::ogtTypeDatabaseSchema:
      levels = "TDS", leafDatabase = leafSchema = false;
      break;
  }
  TSQLBuilder& builder = ctx.SQLBuilder();
  std::vector<TzqTreeNodeSpec> top;
  for (TzqMetadataObject* obj : list) {
    const int kind = KindIndex(*obj);
    if (kind < 0 || !container.IsObjectVisible(obj)) continue;
    if (obj->System ? !o.ShowSystem(kind) : !o.ShowUser(kind)) continue;
    // Each object starts again from the top, because adding nodes for an earlier one may have
    // moved the vectors that an old pointer refers to.
    std::vector<TzqTreeNodeSpec>* nodes = &top;
    // Goes down one level per letter; a skipped level leaves nodes where it is. For hr.staff under
    // "DS" with a single database, 'D' is skipped, 'S' finds or adds "hr", and the object lands in
    // its children.
    for (const char* l = levels; *l; ++l) {
      if (*l == 'D') {
        if (singleDatabase) continue;
        nodes = &Level(*nodes, DatabaseText(*obj), o.DatabaseImageIndex()).Children;
      } else if (*l == 'S') {
        const std::string schema(obj->Schema().Text());
        // An object without a schema goes straight into the enclosing level, next to the schema
        // nodes.
        if (schema.empty()) continue;
        nodes = &Level(*nodes, schema, o.SchemaImageIndex()).Children;
      } else {
        nodes = &Level(*nodes, o.KindNodeName(kind), o.KindNodeImageIndex(kind)).Children;
      }
    }
    // An alternative name, when in use and not empty, replaces the whole text, so the leaf flags
    // have no effect on it.
    std::string text = builder.UseAltNames() && !obj->AltName().empty()
                           ? obj->AltName()
                           : obj->GetQualifiedNameText(leafDatabase, leafSchema, builder, true);
    // The cast selects the overload that stores the TzqMetadataObject's own address, so Data here
    // is read back as that type and not as a control owner.
    Add(*nodes, text, static_cast<const void*>(obj), obj->System ? o.SystemImageIndex(kind) : o.UserImageIndex(kind));
  }
  // Runs last because it sets Expanded on nodes that must already exist; they are all created
  // collapsed.
  ApplyDefaultExpandLevel(top, o.DefaultExpandLevel());
  return top;
}

void ApplyDefaultExpandLevel(std::vector<TzqTreeNodeSpec>& nodes, int level) {
  for (auto& n : nodes) {
    n.Expanded = level < 0 || level >= 1;
    ApplyDefaultExpandLevel(n.Children, level < 0 ? level : level - 1);
  }
}
