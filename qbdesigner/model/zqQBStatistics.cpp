/*
 * Walks a syntax tree and copies what it finds into flat lists. TzqParametersList gathers
 * parameter nodes directly, while TzqQueryStatistics stores the statement and runs three fill
 * steps: two start from the usage statistics attached to the statement, the third reads the SELECT
 * list itself. Names come from metadata where an entry has it and from the written name otherwise.
 * Each fill empties its list first, so a repeated update replaces the earlier result.
 */
#include "zqQBStatistics.h"

#include <algorithm>

#include "zqASTStats.h"
#include "zqASTUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqSQLContext.h"

namespace {

std::string TokenText(TastContext* ctx, TastNode* token) {
  if (!token) return "";
  return TastNode::BuildSQLText(token, ctx->SQLBuilder());
}

std::unique_ptr<TastTokenIdentifier> EmptyIdentifier(TastContext* ctx) {
  return NewNode<TastTokenIdentifier>(ctx);
}

// Takes ownership of part. Null or another kind of node, which is freed here, gives an empty
// identifier, so callers can use the result without a null check.
std::unique_ptr<TastTokenIdentifier> IdentifierOf(TastContext* ctx, std::unique_ptr<TastNode> part) {
  if (part && part->Is<TastTokenIdentifier>())
    return std::unique_ptr<TastTokenIdentifier>(static_cast<TastTokenIdentifier*>(part.release()));
  return EmptyIdentifier(ctx);
}

// Splits a copy of an object name into database, schema (when the dialect has schemas) and
// object; false when the name has no parts or its last part is not an identifier.
bool SplitObjectName(TzqSQLContext* ctx, const TSQLQualifiedName& name, std::unique_ptr<TSQLQualifiedName>& database,
                     std::unique_ptr<TastTokenIdentifier>& schema, std::unique_ptr<TastTokenIdentifier>& object) {
  // Part(0) is the last name, as parts count from the right. Returning here leaves the three
  // outputs untouched, so a caller that goes on must fill them itself, as FillColumns does.
  if (name.PartCount() == 0 || !name.Part(0)->Is<TastTokenIdentifier>()) return false;
  auto copy = name.Clone(ctx);
  copy->SetDatabaseLink(nullptr);
  object = IdentifierOf(ctx, copy->ExtractLastPart());
  TzqBaseSyntaxProvider* p = ctx->SyntaxProvider();
  // Whatever remains in the copy becomes the database. For sales.dbo.items this gives schema dbo
  // and database sales; in a dialect without schemas the schema is empty and the database is
  // sales.dbo.
  if (copy->PartCount() > 0 && p && p->SupportsSchemas())
    schema = IdentifierOf(ctx, copy->ExtractLastPart());
  else
    schema = EmptyIdentifier(ctx);
  database = std::move(copy);
  return true;
}

std::unique_ptr<TSQLQualifiedName> FullColumnName(TzqSQLContext* ctx, const TSQLQualifiedName& database,
                                                  const TastTokenIdentifier& schema, const TastTokenIdentifier& object,
                                                  const TSQLQualifiedName& column) {
  auto full = NewNode<TSQLQualifiedName>(ctx);
  full->AppendName(database);
  // An empty schema is left out so that the joined name gets no empty part.
  if (!schema.Text().empty()) full->AppendPart(schema.Clone(ctx));
  full->AppendPart(object.Clone(ctx));
  full->AppendName(column);
  return full;
}

// Lists SELECT blocks in tree order, entering nested groups. A nested TSQLSubSelectStatement is
// not entered, but only members are tested for that, so the statement passed in as the root is
// still walked. Blocks are matched by exact class, which leaves out derived ones.
void CollectBlocks(TSQLSubQueryExpressions* group, std::vector<TSQLSubQuerySelectExpression*>& blocks) {
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    TSQLSubQueryExpression* m = group->GetMember(i);
    if (!m) continue;
    if (m->ClassType() == &TSQLSubQuerySelectExpression::StaticClass())
      blocks.push_back(static_cast<TSQLSubQuerySelectExpression*>(m));
    else if (auto* g = dynamic_cast<TSQLSubQueryExpressions*>(m))
      if (!g->Is<TSQLSubSelectStatement>()) CollectBlocks(g, blocks);
  }
}

std::string AliasText(TSQLFromSource* source) {
  return source && source->Alias() && source->Alias()->AliasName() ? std::string(source->Alias()->AliasName()->Text())
                                                                   : "";
}

// Flattens nested FROM groups depth first, keeping the order of the sources.
void CollectFromSources(TSQLFromGroup* group, std::vector<TSQLFromSource*>& list) {
  for (int i = 0; i < group->GetCount(); ++i) {
    TSQLFromSource* s = group->GetItem(i);
    if (auto* g = dynamic_cast<TSQLFromGroup*>(s))
      CollectFromSources(g, list);
    else if (s)
      list.push_back(s);
  }
}

}  // namespace

// --- Parameters ---

void TzqParametersList::Update(TastNode* statement) {
  // A null statement leaves an empty list that still counts as valid.
  FItems.clear();
  if (statement) {
    ForEachDescendant(statement, [this](TastNodeBase* n) {
      auto* p = dynamic_cast<TSQLExpressionParameter*>(n);
      if (!p) return;
      TastContext* ctx = p->SQLContext();
      TzqParameter param;
      param.Symbol = TokenText(ctx, p->Marker());
      param.Name = TokenText(ctx, p->ParameterName());
      param.Kind = p->DataType;
      param.Texts[0] = p->CompareOperator;
      param.Texts[1] = p->BoundColumnName;
      param.Texts[2] = p->BoundSourceName;
      FItems.push_back(std::move(param));
    });
  }
  FValid = true;
}

void TzqParametersList::Invalidate() {
  FValid = false;
  // The items go along with the flag, so a reader that skips Valid() finds no parameters of an
  // older query.
  FItems.clear();
}

// --- Statistics ---

void TzqStatisticsBase::Invalidate() {
  // Clear is virtual: TzqQueryStatistics passes the call on to its three lists, while a list
  // without an override keeps its entries.
  FValid = false;
  Clear();
}

TzqQueryStatistics::TzqQueryStatistics(TzqQueryBuilder* queryBuilder, TzqSQLContext* ctx)
    : TzqStatisticsBase(ctx, queryBuilder),
      FUsedObjects(std::make_unique<TzqStatisticsDatabaseObjectsList>(ctx, queryBuilder)),
      FUsedColumns(std::make_unique<TzqStatisticsColumnsList>(ctx, queryBuilder)),
      FOutputColumns(std::make_unique<TzqStatisticsOutputColumnsList>(ctx, queryBuilder)) {}

void TzqQueryStatistics::Clear() {
  FStatement = nullptr;
  FUsedObjects->Invalidate();
  FUsedColumns->Invalidate();
  FOutputColumns->Invalidate();
}

void TzqQueryStatistics::Update(TSQLSubSelectStatement* statement) {
  // Set before the fills, which read FStatement. With null they only empty their lists, and the
  // result is still marked valid.
  FStatement = statement;
  FillObjects();
  FillColumns();
  FillOutputColumns();
  FValid = true;
}

void TzqQueryStatistics::FillObjects() {
  TzqStatisticsDatabaseObjectsList& list = *FUsedObjects;
  list.Reset();
  TzqStatsObjects* stats = FStatement ? FStatement->UsedObjects() : nullptr;
  for (int i = 0; stats && i < stats->GetCount(); ++i) {
    TzqStatsObject* e = stats->GetItem(i);
    // Built in locals and moved into the entry at the end, so a name that cannot be split is
    // skipped before list.Add() and leaves no half-filled entry.
    std::unique_ptr<TSQLQualifiedName> database, full;
    std::unique_ptr<TastTokenIdentifier> schema, object;
    TzqMetadataObject* mo = e->MetadataObject;
    if (mo) {
      database = mo->Database().Clone(FContext);
      schema = mo->Schema().Clone(FContext);
      object = mo->Name().Clone(FContext);
      full = mo->FullName().Clone(FContext);
    } else {
      if (!SplitObjectName(FContext, e->ObjectName(), database, schema, object)) continue;
      full = e->ObjectName().Clone(FContext);
    }
    TzqStatisticsDatabaseObject& entry = list.Add();
    entry.Database = std::move(database);
    entry.Schema = std::move(schema);
    entry.ObjectName = std::move(object);
    entry.FullName = std::move(full);
    entry.MetadataObject = mo;
    entry.Aliases = e->Aliases().CloneAs<TastIdentifiersList>(FContext);
  }
}

void TzqQueryStatistics::FillColumns() {
  TzqStatisticsColumnsList& list = *FUsedColumns;
  list.Reset();
  TzqStatsColumns* stats = FStatement ? FStatement->UsedColumns() : nullptr;
  if (!stats) return;
  // The entries used in an expression of a top-level SELECT list.
  std::vector<const TzqStatsColumn*> output;
  std::vector<TSQLSubQuerySelectExpression*> blocks;
  CollectBlocks(FStatement, blocks);
  // Every collected block counts here, so a column in the second SELECT of a UNION is marked too,
  // whereas FillOutputColumns reads the first block alone.
  for (auto* block : blocks) {
    TSQLSelectItems* items = block->SelectItems();
    for (int i = 0; items && i < items->GetCount(); ++i) {
      TzqStatsColumns* used = items->GetItem(i)->UsedColumns();
      for (int j = 0; used && j < used->GetCount(); ++j) {
        TzqStatsColumn* c = used->GetItem(j);
        // Maps the item's column to the statement's own entry for it, so that the second pass can
        // compare pointers.
        if (const TzqStatsColumn* found =
                stats->Find(c->MetadataObject, &c->ObjectName(), &c->ColumnName(), c->MetadataField))
          if (std::find(output.begin(), output.end(), found) == output.end()) output.push_back(found);
      }
    }
  }
  for (int i = 0; i < stats->GetCount(); ++i) {
    TzqStatsColumn* e = stats->GetItem(i);
    std::unique_ptr<TSQLQualifiedName> database, column;
    std::unique_ptr<TastTokenIdentifier> schema, object;
    TzqMetadataObject* mo = e->MetadataObject;
    TzqMetadataField* mf = nullptr;
    // A known object with an unknown field keeps the column name as written.
    if (mo) {
      database = mo->Database().Clone(FContext);
      schema = mo->Schema().Clone(FContext);
      object = mo->Name().Clone(FContext);
      if (e->MetadataField) {
        mf = e->MetadataField;
        column = mf->Name().Clone(FContext);
      } else {
        column = e->ColumnName().Clone(FContext);
      }
    } else {
      if (e->ObjectName().PartCount() == 0) continue;
      if (!SplitObjectName(FContext, e->ObjectName(), database, schema, object)) {
        // The name has parts here, so the split failed because the last one is not an identifier.
        // The locals are still null and are dereferenced below, so each gets a node; if the last
        // part is another kind of token, its text becomes the object name.
        database = NewNode<TSQLQualifiedName>(FContext);
        schema = EmptyIdentifier(FContext);
        object = EmptyIdentifier(FContext);
        auto copy = e->ObjectName().Clone(FContext);
        std::unique_ptr<TastNode> last = copy->ExtractLastPart();
        if (auto* t = dynamic_cast<TastToken*>(last.get())) object->SetText(t->Text());
      }
      column = e->ColumnName().Clone(FContext);
    }
    TzqStatisticsColumn& entry = list.Add();
    // Joined before the moves below, which leave the four pointers null.
    entry.FullName = FullColumnName(FContext, *database, *schema, *object, *column);
    entry.ColumnName = std::move(column);
    entry.Schema = std::move(schema);
    entry.ObjectName = std::move(object);
    entry.Database = std::move(database);
    entry.UsedInOutput = std::find(output.begin(), output.end(), e) != output.end();
    entry.MetadataField = mf;
    entry.MetadataObject = mo;
  }
}

void TzqQueryStatistics::FillOutputColumns() {
  TzqStatisticsOutputColumnsList& list = *FOutputColumns;
  list.Reset();
  if (!FStatement) return;
  std::vector<TSQLSubQuerySelectExpression*> blocks;
  CollectBlocks(FStatement, blocks);
  if (blocks.empty()) return;
  TSQLSubQuerySelectExpression* block = blocks.front();
  TSQLBuilder& real = FContext->SQLBuilderRealNames();
  // Adds one column per field of the source, and none for a null source. An object with metadata
  // supplies the metadata's fields, other sources their own.
  auto addSourceColumns = [&](TSQLFromSource* source) {
    if (!source) return;
    std::string alias = AliasText(source);
    std::string objectName;
    TzqMetadataObject* mo = nullptr;
    TzqMetadataFieldsList* fields = &source->Fields();
    if (source->Is<TSQLFromObject>() && source->GetMetadataObject()) {
      mo = source->GetMetadataObject();
      objectName = mo->GetNameStr();
      fields = &mo->GetFields();
    }
    // The alias wins over the object name: field id gives o.id for orders o, orders.id for plain
    // orders, and just id when there is neither.
    std::string prefix = !alias.empty() ? alias + "." : !objectName.empty() ? objectName + "." : std::string();
    for (int i = 0; i < fields->GetCount(); ++i) {
      TzqMetadataField* f = fields->GetField(i);
      TzqStatisticsOutputColumn& c = list.Add();
      c.ColumnName = TastNode::BuildSQLText(&f->Name(), real);
      c.Expression = prefix + f->GetNameStr();
      c.ObjectAlias = alias;
      c.ObjectName = objectName;
      c.MetadataField = f;
      c.MetadataObject = mo;
    }
  };
  TSQLSelectItems* items = block->SelectItems();
  for (int i = 0; items && i < items->GetCount(); ++i) {
    TastNode* item = items->GetItem(i);
    if (auto* e = dynamic_cast<TSQLSelectItemExpression*>(item)) {
      // Added before the expression is examined, so a constant such as 1 as one still gets an
      // entry, with no ColumnName or metadata.
      TzqStatisticsOutputColumn& c = list.Add();
      if (e->Expression()) c.Expression = TastNode::BuildSQLText(e->Expression(), real);
      if (e->Alias() && e->Alias()->AliasName()) c.Alias = TastNode::BuildSQLText(e->Alias()->AliasName(), real);
      // Brackets are skipped, so (o.total) is treated like the bare column.
      if (auto* column = dynamic_cast<TSQLExpressionColumn*>(SkipBrackets(e->Expression())))
        if (TSQLObjectColumn* oc = column->Column()) {
          std::string name;
          // Counting down writes the parts in reading order: c at 0 and b at 1 give b.c.
          for (int p = oc->PartCount() - 1; p >= 0; --p) {
            auto* t = dynamic_cast<TastToken*>(oc->Part(p));
            if (!name.empty()) name += ".";
            name += t ? t->Text().View() : std::string_view();
          }
          c.ColumnName = name;
          if (TSQLFromSource* src = oc->BoundSource) {
            c.ObjectAlias = AliasText(src);
            if (src->Is<TSQLFromObject>() && src->GetMetadataObject()) {
              c.MetadataObject = src->GetMetadataObject();
              c.ObjectName = c.MetadataObject->GetNameStr();
            }
            // A negative index means the source has no such field, and MetadataField stays null.
            int f = src->Fields().IndexOfQualifiedName(*oc);
            if (f >= 0) c.MetadataField = src->Fields().GetField(f);
          }
        }
    } else if (auto* all = dynamic_cast<TSQLSelectItemAllTableColumns*>(item)) {
      addSourceColumns(all->SourceName() ? all->SourceName()->BoundSource : nullptr);
    } else if (dynamic_cast<TSQLSelectItemAllColumns*>(item)) {
      std::vector<TSQLFromSource*> sources;
      // Expands the sources in FROM order, those inside nested groups included.
      if (block->FromClause()) CollectFromSources(block->FromClause(), sources);
      for (auto* s : sources) addSourceColumns(s);
    }
  }
}
