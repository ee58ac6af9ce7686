// The catalogue of Oracle: ALL_TABLES, ALL_VIEWS and ALL_SYNONYMS with their comments, the
// tables and views behind a database link, and the foreign keys rebuilt from ALL_CONSTRAINTS.
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// Must be defined before the descriptions that copy it, as constants in one file are initialised
// from top to bottom. The same holds for kLinkOwners.
const std::vector<const char*> kOwners = {"SYS",    "SYSTEM", "OUTLN", "WMSYS",  "CTXSYS",
                                          "ORDSYS", "XDB",    "MDSYS", "TSMSYS", "LBACSYS"};
// Behind a database link the owners may come back in lower case, quoted.
const std::vector<const char*> kLinkOwners = {
    "SYS",        "SYSTEM",     "OUTLN",   "WMSYS",     "CTXSYS",     "ORDSYS",      "XDB",
    "MDSYS",      "TSMSYS",     "LBACSYS", "\"sys\"",   "\"system\"", "\"outln\"",   "\"wmsys\"",
    "\"ctxsys\"", "\"ordsys\"", "\"xdb\"", "\"mdsys\"", "\"tsmsys\"", "\"lbacsys\"", "information_schema"};

const TzqObjectColumns kTables{.Schema = "OWNER",
                               .Name = "TABLE_NAME",
                               .Description = "COMMENTS",
                               .Kind = TzqObjectKind::Table,
                               .SystemSchemas = kOwners};
const TzqObjectColumns kViews{.Schema = "OWNER",
                              .Name = "VIEW_NAME",
                              .Description = "COMMENTS",
                              .Kind = TzqObjectKind::View,
                              .SystemSchemas = kOwners};
// The target of a synonym comes in three columns, and DB_LINK takes the place of the database.
const TzqObjectColumns kSynonyms{.Schema = "OWNER",
                                 .Name = "SYNONYM_NAME",
                                 .RefDatabase = "DB_LINK",
                                 .RefSchema = "TABLE_OWNER",
                                 .RefName = "TABLE_NAME",
                                 .Kind = TzqObjectKind::Synonym,
                                 .SystemSchemas = kOwners};
// Unlike kTables it has no description column, since the query over a link reads all_tables alone
// and does not join the comments.
const TzqObjectColumns kLinkTables{
    .Schema = "OWNER", .Name = "TABLE_NAME", .Kind = TzqObjectKind::Table, .SystemSchemas = kLinkOwners};
const TzqObjectColumns kLinkViews{
    .Schema = "OWNER", .Name = "VIEW_NAME", .Kind = TzqObjectKind::View, .SystemSchemas = kLinkOwners};

// Dictionary names are stored in their exact case, so they become quoted identifiers, and "Orders"
// and "ORDERS" stay different names.
std::unique_ptr<TastTokenIdentifier> QuotedId(TzqSQLContext& ctx, const std::string& text) {
  return NewNode<TastTokenIdentifier>(&ctx, text, true);
}
}  // namespace

// Answers 3 when no query can be run, 2 when the version text contains "Oracle", 1 when the query
// runs but gives no such text, and 0 when it is refused. One row is enough, hence the RowNum
// limit.
int OracleIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("select * from sys.V_$VERSION at where RowNum<2");
    if (ds->FieldCount() == 0) return 1;
    std::string v;
    return FirstValue(ds.get(), v) && v.find("Oracle") != std::string::npos ? 2 : 1;
  } catch (const Exception&) {
    // A server without V$VERSION is not Oracle.
    return 0;
  }
}

// Asks for the current schema of the session, which can differ from the login name after ALTER
// SESSION SET CURRENT_SCHEMA.
bool OracleGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!CanExec(ctx)) return false;
  auto ds = TryOpen(ctx.MetadataProvider(), "select sys_context('userenv','current_schema') from dual");
  std::string v;
  if (!FirstValue(ds.get(), v)) return false;
  list.AddIdentifier(v);
  return true;
}

bool OracleGetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* db) {
  return SchemasByQuery(ctx, list, db, "select USERNAME from ALL_USERS order by USERNAME", "USERNAME");
}

// Local objects come from three queries: tables, views, synonyms. Failure on tables gives false,
// while failure on views keeps the tables, skips the synonyms and still gives true. A name that
// stands for a database link goes to the second half, which loads only tables and views.
bool OracleLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("all_tables") || !ctx.CanSelectFrom("all_views")) return false;
  // Each marker belongs to one kind of object and must go into the query for that kind.
  const std::string tm = MetadataFilterMarker(mfTables), vm = MetadataFilterMarker(mfViews),
                    sm = MetadataFilterMarker(mfSynonyms);
  // A name can have no parts and still carry a database link, so emptiness alone doesn't make the
  // request local.
  if (Empty(db) && !(db && db->DatabaseLink())) {
    // The (+) outer join keeps tables that have no comment. Wrapping the join in a subselect
    // leaves one owner and one table_name column, so a condition put in the outer where needs no
    // alias; inside, both names exist in t and in c.
    if (!LoadObjects(ctx,
                     "select * from (select t.owner as owner, t.table_name as table_name, c.comments as comments from "
                     "all_tables t, all_tab_comments c where (t.owner=c.owner(+))and(t.table_name=c.table_name(+))) "
                     "tables where (" +
                         tm + ")",
                     kTables, c, filter, db))
      return false;
    if (!LoadObjects(
            ctx,
            "select * from (select t.owner as owner, t.view_name as view_name, c.comments as comments from "
            "all_views t, all_tab_comments c where (t.owner=c.owner(+))and(t.view_name=c.table_name(+))) views "
            "where (" +
                vm + ")",
            kViews, c, filter, db))
      return true;
    // The join to all_objects keeps synonyms for tables, views and other synonyms, and drops those
    // for packages, sequences and the like.
    LoadObjects(ctx,
                "select * from (select s.owner, s.synonym_name, s.table_owner, s.table_name, s.db_link from "
                "all_synonyms s, all_objects o where s.table_owner=o.owner and s.table_name=o.object_name and "
                "o.object_type in ('TABLE','VIEW','SYNONYM')) where (" +
                    sm + ")",
                kSynonyms, c, filter, db);
    return true;
  }
  std::unique_ptr<TSQLQualifiedName> link;
  // Two forms are accepted: a name that consists of a link only, and a single plain identifier,
  // which is then taken as the link's name. So a request for sales reads all_tables@sales. Any
  // other shape gives false.
  if (db->PartCount() == 0 && db->DatabaseLink() && !db->DatabaseLink()->IsEmpty()) {
    link = db->Clone(&ctx);
  } else if (db->PartCount() == 1 && !db->DatabaseLink() && db->Part(0)->Is<TastTokenIdentifier>()) {
    link = NewNode<TSQLQualifiedName>(&ctx);
    link->SetDatabaseLink(db->Part(0)->CloneAs<TastToken>(&ctx));
  } else {
    return false;
  }
  const std::string l = TastNode::BuildSQLText(link->DatabaseLink(), ctx.SQLBuilder());
  // The rebuilt link name is passed on in place of db, so both forms of the request file their
  // objects under the same link.
  if (!LoadObjects(ctx, "select * from all_tables@" + l + " where " + tm, kLinkTables, c, filter, link.get()))
    return false;
  // Views are optional here too: once the tables are in, the method reports success.
  LoadObjects(ctx, "select * from all_views@" + l + " where " + vm, kLinkViews, c, filter, link.get());
  return true;
}

// Both parts must match, since a constraint name is unique only within its owner. The result is
// null if nothing matches; otherwise it points into the list, which keeps ownership.
TzqConstraint* OracleFindConstraint(TzqSQLContext& ctx, const TzqConstraintsList& list,
                                    const TastTokenIdentifier* owner, const TastTokenIdentifier* name) {
  for (const auto& c : list)
    if (ctx.SameIdentifiers(c->ConstraintName.get(), name) && ctx.SameIdentifiers(c->Owner.get(), owner))
      return c.get();
  return nullptr;
}

// Turns each foreign key into a relation stored on the table it refers to. The P and U entries are
// not relations themselves; they are in the list so that a foreign key can find its referenced
// columns.
void OracleBuildRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, const TzqConstraintsList& list) {
  for (const auto& c : list) {
    if (c->ConstraintType != "R") continue;
    if (!c->RefOwner || c->RefOwner->IsEmpty() || !c->RefConstraintName || c->RefConstraintName->IsEmpty()) continue;
    TzqConstraint* r = OracleFindConstraint(ctx, list, c->RefOwner.get(), c->RefConstraintName.get());
    // The loop below reads both column lists with one index, so they must be equally long. A
    // referenced constraint the login cannot see is not in the list, and its foreign key is
    // skipped.
    if (!r || c->Columns.empty() || r->Columns.size() != c->Columns.size()) continue;
    // Only tables already in the container can receive relations, so the objects have to be loaded
    // before the foreign keys.
    TzqMetadataObject* o = container.FindObjectByParts(*r->Columns[0]->TableName, r->Columns[0]->Owner.get(), nullptr);
    if (!o) continue;
    TzqMetadataRelationsList& rels = o->GetRelations();
    TzqMetadataRelation* rel = rels.Add();
    rel->SetChildName(c->Columns[0]->TableName.get());
    rel->SetChildSchema(c->Columns[0]->Owner.get());
    for (size_t i = 0; i < c->Columns.size(); ++i) {
      rel->KeyFields().AddIdentifier(*r->Columns[i]->ColumnName);
      rel->ChildFields().AddIdentifier(*c->Columns[i]->ColumnName);
    }
    // The relation is added first and compared afterwards, once its fields are filled. If an equal
    // one is found at a lower index, the new one is removed: with the same key declared twice, the
    // first stays at 0 and the second, at 1, goes. After that rel must not be used.
    const int same = rels.IndexOfRelation(rel->KeyFields(), rel->ChildDatabase(), rel->ChildSchema(), rel->ChildName(),
                                          rel->ChildFields());
    if (same >= 0 && same < rels.IndexOf(rel)) rels.Remove(rel);
  }
}

// Reads constraints and their columns in two plain queries and matches them in memory. All
// constraints of the three types visible to the login are read, whatever filter or database was
// requested. An exception in any step is logged and gives false.
bool OracleLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter*,
                                 TSQLQualifiedName*) {
  if (!CanExec(ctx) || !ctx.CanSelectFrom("all_constraints") || !ctx.CanSelectFrom("all_cons_columns")) return false;
  TzqConstraintsList list;
  try {
    TzqBaseMetadataProvider* m = ctx.MetadataProvider();
    auto ds = m->OpenQuery(
        "select owner,constraint_name,constraint_type,r_owner,r_constraint_name from all_constraints where "
        "(constraint_type in ('R','P','U'))");
    if (!ds->Eof()) {
      TField &owner = ds->FieldByName("Owner"), &name = ds->FieldByName("constraint_name"),
             &type = ds->FieldByName("constraint_type"), &rOwner = ds->FieldByName("r_owner"),
             &rName = ds->FieldByName("r_constraint_name");
      for (; !ds->Eof(); ds->Next()) {
        const std::string t = type.AsString();
        if (t != "R" && t != "P" && t != "U") continue;
        auto c = std::make_unique<TzqConstraint>();
        c->Owner = QuotedId(ctx, owner.AsString());
        c->ConstraintName = QuotedId(ctx, name.AsString());
        c->ConstraintType = t;
        c->RefOwner = QuotedId(ctx, rOwner.AsString());
        c->RefConstraintName = QuotedId(ctx, rName.AsString());
        list.push_back(std::move(c));
      }
    }
    // The order by position matters: columns are appended as they arrive, and OracleBuildRelations
    // pairs them by index without sorting.
    auto cols = m->OpenQuery(
        "select owner,constraint_name,table_name,column_name,position from all_cons_columns order by "
        "owner,constraint_name,table_name,position");
    if (!cols->Eof()) {
      TField &owner = cols->FieldByName("owner"), &name = cols->FieldByName("constraint_name"),
             &table = cols->FieldByName("table_name"), &column = cols->FieldByName("column_name"),
             &position = cols->FieldByName("position");
      for (; !cols->Eof(); cols->Next()) {
        // Position is null for columns of check constraints, which take no part in a key.
        if (position.IsNull()) continue;
        auto o = QuotedId(ctx, owner.AsString()), n = QuotedId(ctx, name.AsString());
        // The lookup has to come before o and n are moved into the column below. Columns of
        // constraints that were not collected above find no match and are passed over.
        TzqConstraint* c = OracleFindConstraint(ctx, list, o.get(), n.get());
        if (!c) continue;
        auto col = std::make_unique<TzqConstraintColumn>();
        col->Owner = std::move(o);
        col->ConstraintName = std::move(n);
        col->TableName = QuotedId(ctx, table.AsString());
        col->ColumnName = QuotedId(ctx, column.AsString());
        col->Position = int(position.AsInteger());
        c->Columns.push_back(std::move(col));
      }
    }
    // Runs only when all columns are attached, because a foreign key may refer to a constraint
    // that comes later in the list.
    OracleBuildRelations(ctx, container, list);
  } catch (const std::exception& e) {
    LogSwallowed("Oracle foreign keys", e.what());
    return false;
  }
  return true;
}
