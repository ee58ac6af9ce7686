/*
 * Turns the metadata container's objects into a filter list and four pages of captioned entries,
 * then adds picked entries to the active union member. FillSchemas builds the filter entries,
 * SelectSchemaRow picks one, FillObjectLists applies it, and Add looks its indexes up in the
 * entries of the last fill. Selecting a row does not refill the pages, so FillObjectLists has to
 * run again before new indexes are taken from them. The entries hold plain pointers to container
 * objects, so both fills must be repeated after the container's contents change.
 */
#include "zqAddObjectModel.h"

#include <algorithm>

#include "zqASTUtils.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBOptions.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

TzqObjectKind KindOf(TzqAddObjectModel::TPage page) {
  switch (page) {
    case TzqAddObjectModel::pgTables:
      return TzqObjectKind::Table;
    case TzqAddObjectModel::pgViews:
      return TzqObjectKind::View;
    case TzqAddObjectModel::pgProcedures:
      return TzqObjectKind::Procedure;
    default:
      return TzqObjectKind::Synonym;
  }
}

}  // namespace

TzqAddObjectModel::TzqAddObjectModel(TzqQueryBuilder& builder, TzqMetadataContainer& container)
    : FBuilder(builder), FContainer(container) {}

TzqAddObjectModel::~TzqAddObjectModel() = default;

// --- The schema filter ---

void TzqAddObjectModel::SelectSchemaRow(int row) {
  // An out-of-range row falls back to 0, so a stale row number lifts the filter instead of
  // emptying the lists.
  FSelected = row >= 0 && row < static_cast<int>(FRows.size()) ? row : 0;
}

const TSQLQualifiedName* TzqAddObjectModel::GetSelectedSchema() const {
  // Rows run one ahead of FSchemas because row 0 has no filter entry: row 2 reads FSchemas[1].
  int r = FSelected - 1;
  return FSelected > 0 && r < static_cast<int>(FSchemas.size()) ? FSchemas[r].get() : nullptr;
}

void TzqAddObjectModel::FillSchemas() {
  TzqSQLContext* ctx = FBuilder.SQLContext();
  std::unique_ptr<TSQLQualifiedName> previous;
  // The selected entry is owned by FSchemas, so it has to be cloned before the clear below
  // destroys it.
  if (const TSQLQualifiedName* s = GetSelectedSchema()) previous = s->Clone(ctx);
  FSchemas.clear();
  auto addUnique = [&](const TSQLQualifiedName& name) {
    // A name without parts makes no entry, whether or not it carries a database link.
    if (name.PartCount() == 0) return;
    for (auto& s : FSchemas)
      if (ctx->SameQualifiedNames(s.get(), &name)) return;
    FSchemas.push_back(name.Clone(ctx));
  };
  for (int i = 0; i < FContainer.GetCount(); ++i) {
    TzqMetadataObject* o = FContainer.GetItem(i);
    auto name = NewNode<TSQLQualifiedName>(ctx);
    name->AppendName(o->Database());
    if (!o->DbLink().Text().empty()) name->SetDatabaseLink(o->DbLink().CloneAs<TastToken>(ctx));
    addUnique(*name);
    if (!o->Schema().Text().empty()) {
      // The database-only name was stored as a clone, so extending this one leaves that entry as
      // it was. A table in db1.dbo therefore yields both db1 and db1.dbo.
      name->AppendPart(o->Schema().Clone(ctx));
      addUnique(*name);
    }
  }
  std::stable_sort(FSchemas.begin(), FSchemas.end(),
                   [ctx](const auto& a, const auto& b) { return ctx->CompareQualifiedNames(*a, *b) < 0; });
  FRows.clear();
  FRows.push_back(zqText("zqQBAllObjects", "(All objects)"));
  for (auto& s : FSchemas) FRows.push_back(s->GetUnquotedSQL());
  // The old entry is found again by name, since its position may have changed with the sort. If it
  // is gone, the selection stays at row 0.
  FSelected = 0;
  for (size_t i = 0; previous && i < FSchemas.size(); ++i)
    if (ctx->SameQualifiedNames(FSchemas[i].get(), previous.get())) FSelected = static_cast<int>(i) + 1;
}

// --- The object lists ---

bool TzqAddObjectModel::PageVisible(TPage page) const {
  return FBuilder.AddObjectFormOptions().PageVisible(page);
}

bool TzqAddObjectModel::PassesFilter(const TzqMetadataObject& object, const TSQLQualifiedName& schema) const {
  TzqSQLContext* ctx = FBuilder.SQLContext();
  const TSQLQualifiedName& name = object.FullName();
  auto* link = dynamic_cast<const TastTokenIdentifier*>(schema.DatabaseLink());
  auto* objectLink = dynamic_cast<const TastTokenIdentifier*>(name.DatabaseLink());
  // A link must be present on both sides or on neither: a filter without a link rejects linked
  // objects even when all name parts agree.
  if ((link != nullptr) != (objectLink != nullptr)) return false;
  if (link && ctx->CompareIdentifiers(*link, *objectLink) != 0) return false;
  int k = schema.PartCount(), n = name.PartCount();
  if (n < k) return false;
  // Part 0 is the innermost part, so counting down from the last index compares the leading
  // qualifiers. With filter db1.dbo (k = 2) and object db1.dbo.T (n = 3), Part(1) meets Part(2),
  // both db1, then Part(0) meets Part(1), both dbo; T is not compared.
  for (int i = 0; i < k; ++i) {
    auto* a = dynamic_cast<const TastTokenIdentifier*>(schema.Part(k - 1 - i));
    auto* b = dynamic_cast<const TastTokenIdentifier*>(name.Part(n - 1 - i));
    if (!a || !b || ctx->CompareIdentifiers(*a, *b) != 0) return false;
  }
  return true;
}

bool TzqAddObjectModel::Listed(const TzqMetadataObject& object, TPage page, const TSQLQualifiedName* schema) const {
  if (!object.Visible || object.Kind() != KindOf(page)) return false;
  const TzqMetadataTreeOptions& options = FBuilder.TreeOptionsMetadata();
  if (object.System ? !options.ShowSystem(page) : !options.ShowUser(page)) return false;
  return !schema || PassesFilter(object, *schema);
}

// An alternative name wins outright. Otherwise two candidates compete: n1 shortened by the SQL
// builder's prefix setting, and n2, the full name less the parts the filter already states. The
// one with fewer parts is used, n1 on a tie. With filter db1, db1.dbo.T gives n2 = dbo.T; with
// filter db1.dbo it gives T.
std::string TzqAddObjectModel::Caption(const TzqMetadataObject& object, const TSQLQualifiedName* schema) const {
  if (!object.AltName().empty()) return object.AltName();
  TzqObjectPrefixSkipping skipping = FBuilder.SQLContext()->SQLBuilder().ObjectPrefixSkipping();
  std::unique_ptr<TSQLQualifiedName> n1 = object.BuildQualifiedName(true, true, skipping, true);
  std::unique_ptr<TSQLQualifiedName> n2 = object.BuildQualifiedName(true, true, opsSkipNone, true);
  if (schema) {
    for (int i = 0; i < schema->PartCount(); ++i) n2->DeleteFirstPart();
    if (schema->DatabaseLink()) n2->SetDatabaseLink(nullptr);
  }
  return n2->PartCount() < n1->PartCount() ? n2->GetUnquotedSQL() : n1->GetUnquotedSQL();
}

void TzqAddObjectModel::FillObjectLists() {
  // The sort works on a copy of the pointers, so the container keeps its own order. With ostNone
  // the pages show that order, and the stable sort keeps it among objects that compare equal.
  std::vector<TzqMetadataObject*> objects;
  for (int i = 0; i < FContainer.GetCount(); ++i) objects.push_back(FContainer.GetItem(i));
  int (*compare)(const TzqMetadataObject&, const TzqMetadataObject&) = nullptr;
  switch (FBuilder.TreeOptionsMetadata().SortingType()) {
    case TzqQBObjectsSortingType::ostName:
      compare = CompareMetadataObjectsByName;
      break;
    case TzqQBObjectsSortingType::ostTypeName:
      compare = CompareMetadataObjectsByKindThenName;
      break;
    case TzqQBObjectsSortingType::ostSchemaTypeName:
      compare = CompareMetadataObjectsBySchemaKindName;
      break;
    case TzqQBObjectsSortingType::ostNone:
      break;
  }
  if (compare)
    std::stable_sort(objects.begin(), objects.end(),
                     [compare](const TzqMetadataObject* a, const TzqMetadataObject* b) { return compare(*a, *b) < 0; });
  const TSQLQualifiedName* schema = GetSelectedSchema();
  for (int p = 0; p < kPageCount; ++p) {
    auto page = static_cast<TPage>(p);
    // Clearing comes before the visibility test, so a page hidden since the last fill ends up
    // empty instead of keeping old entries.
    FEntries[p].clear();
    if (!PageVisible(page)) continue;
    for (TzqMetadataObject* o : objects)
      if (Listed(*o, page, schema)) FEntries[p].push_back({Caption(*o, schema), o});
  }
}

// --- Adding ---

std::vector<TzqDatasource*> TzqAddObjectModel::Add(TPage page, const std::vector<int>& chosen) {
  std::vector<TzqDatasource*> added;
  TzqSubQuery* sub = FBuilder.ActiveSubQuery();
  TzqUnionSubQuery* member = sub ? sub->ActiveUnionSubQuery() : nullptr;
  if (!member) return added;
  return zqOwnerUpdate(*member, [&] {
    for (int index : chosen) {
      // Bad indexes are skipped without a placeholder, so the result can be shorter than chosen,
      // whereas a refused object does leave a null in it.
      if (index < 0 || index >= static_cast<int>(FEntries[page].size())) continue;
      const TEntry& entry = FEntries[page][index];
      TzqDatasource* ds = nullptr;
      if (page == pgProcedures) {
        ds = member->AddProcedure(entry.Object->FullName().GetSQL(), entry.Caption + "_");
      } else {
        ds = member->AddObjectByName(entry.Object->FullName());
        // Links are made right after each table is added, so a later table can link to an earlier
        // one of the same call: adding customers and then orders joins the two.
        if (ds && page == pgTables && FBuilder.LinkOptions().CreateLinksFromRelations())
          TzqDatasource::CreateLinksFromRelations(*member, *ds);
      }
      added.push_back(ds);
    }
    return added;
  });
}
