/*
 * Builds a three-level tree of rows from the converted target model and answers questions about
 * single rows from it. Fill copies names, descriptions and object ids into FRows, and from then on
 * a TTargetRowRef of plain indexes is enough to reach a row through Row. Details goes from the
 * row's id to the target item and from that to the source item, and lays both out side by side.
 * Edit hands names to an editor hook, then reads the names and descriptions back by id and marks
 * the wizard step, which ProcessPage checks before it runs GenerateScript. Fill has to run first:
 * with no rows, Details comes back empty and Edit answers false.
 */
#include "TargetStructureModel.h"

#include <algorithm>

#include "BaseEngine.h"
#include "BaseMetaDatabase.h"
#include "CoreMeta.h"
#include "ObjDescription.h"
#include "TextFunx.h"

TTargetStructurePageModel::TTargetStructurePageModel()
    : TMigrationPageModel(kTargetStructurePage, "Database Structure") {}

// Answers the three kinds that are read from the item itself; any other kind and a null item give
// an empty string. A caller that goes on to its own lookup on an empty result does so for an empty
// comment as well as for a kind not handled here.
std::string TTargetStructurePageModel::BaseDestPropertyValue(const TMetaItem* item, int kind) {
  if (!item) return {};
  switch (kind) {
    case DescKind::Comment:
      return item->GetComment();
    case DescKind::Name:
      return item->GetName();
    case DescKind::Schema:
      return item->Schema();
    default:
      return {};
  }
}

// The hook is optional: a page without one shows empty descriptions.
std::string TTargetStructurePageModel::DescriptionOf(const TMetaItem* item) const {
  return ObjectDescription ? ObjectDescription(item) : std::string();
}

// The base values count only while no hook is set. A hook replaces them whole, so one that merely
// adds kinds has to call BaseDestPropertyValue itself, and the index is dropped on the base path.
std::string TTargetStructurePageModel::DestValue(const TMetaItem* item, int kind, int index) const {
  return DestPropertyValue ? DestPropertyValue(item, kind, index) : BaseDestPropertyValue(item, kind);
}

// Starts from nothing, so pointers got from Row before this call are stale after it. A table gets
// its three groups even when they are empty, which is what lets Group 0, 1 and 2 stand for fields,
// indexes and foreign keys in every reference.
void TTargetStructurePageModel::Fill(TBaseEngine& engine, TMetaDatabase& target) {
  FRows.clear();
  TMetaTables& tables = engine.GetTables(target);
  for (int i = 0; i < tables.Count(); ++i) {
    TMetaTable& table = *tables.GetItem(i);
    // This reference into FRows holds for the whole pass, because the vector grows again only at
    // the next table.
    TTargetTreeRow& row = FRows.emplace_back();
    row.Kind = TargetRowKind::Table;
    row.Name = table.GetQualifiedName(false);
    // The id, not the name, ties a row to its object, so Details still finds the object after a
    // rename.
    row.Id = table.ObjectId;
    struct TGroup {
      const char* Caption;
      int GroupKind, ItemKind;
      TMetaCollection& Items;
    };
    const TGroup groups[] = {
        {"Fields", TargetRowKind::FieldsGroup, TargetRowKind::Field, engine.GetFields(table)},
        {"Indexes", TargetRowKind::IndexesGroup, TargetRowKind::Index, engine.GetIndices(table)},
        {"Foreign Keys", TargetRowKind::ForeignKeysGroup, TargetRowKind::ForeignKey, engine.GetForeignKeys(table)}};
    for (const TGroup& g : groups) {
      TTargetTreeRow& group = row.Children.emplace_back();
      group.Kind = g.GroupKind;
      group.Name = g.Caption;
      for (int k = 0; k < g.Items.Count(); ++k) {
        const auto* item = static_cast<const TMetaItem*>(g.Items.GetItem(k));
        TTargetTreeRow& child = group.Children.emplace_back();
        child.Kind = g.ItemKind;
        child.Name = item->GetName();
        child.Description = DescriptionOf(item);
        child.Id = item->ObjectId;
      }
    }
  }
}

// Walks down from the table and stops at the first negative index: {0, 1, -1} gives the Indexes
// group of the first table, {0, 0, 2} its third field. A negative Table or an index past the end
// at any level reached gives null. The pointer aims into FRows and lasts until the next Fill.
const TTargetTreeRow* TTargetStructurePageModel::Row(const TTargetRowRef& ref) const {
  if (ref.Table < 0 || ref.Table >= static_cast<int>(FRows.size())) return nullptr;
  const TTargetTreeRow* row = &FRows[ref.Table];
  for (int index : {ref.Group, ref.Item}) {
    if (index < 0) break;
    if (index >= static_cast<int>(row->Children.size())) return nullptr;
    row = &row->Children[index];
  }
  return row;
}

// A reference that names no row answers false too, so it needs no check beforehand.
bool TTargetStructurePageModel::CanEdit(const TTargetRowRef& ref) const {
  const TTargetTreeRow* row = Row(ref);
  return row && (row->Kind == TargetRowKind::Table || row->Kind == TargetRowKind::Field);
}

namespace {

bool IsGroupKind(int kind) {
  return kind == TargetRowKind::FieldsGroup || kind == TargetRowKind::IndexesGroup ||
         kind == TargetRowKind::ForeignKeysGroup;
}

}  // namespace

TTargetDetails TTargetStructurePageModel::Details(const TTargetRowRef& ref, TBaseEngine& engine,
                                                  TMetaDatabase& targetModel,
                                                  const TCoreDatabase& sourceDatabase) const {
  // When the id finds no target item, the source stays null as well, since it is looked up through
  // the target's ObjectId. Property rows are listed even then, but the label and captions stay
  // empty because they need the target.
  TTargetDetails details;
  const TTargetTreeRow* row = Row(ref);
  if (!row) return details;
  const bool group = IsGroupKind(row->Kind);
  // A group row shows its table.
  const int64_t id = group ? FRows[ref.Table].Id : row->Id;
  const TMetaItem* target = engine.FindItemBySourceIndex(targetModel, id);
  const TCoreNamedItem* source = target ? sourceDatabase.FindItemById(target->ObjectId) : nullptr;
  std::vector<TTargetDetailRow>& rows = details.Rows;
  // Each call appends one row, so the order of the calls below is the order in the grid.
  auto property = [&](int kind) {
    rows.push_back({DescriptionCaption(kind), DescriptionValue(source, kind), DestValue(target, kind, 0), {}});
  };
  auto numbered = [](std::vector<TTargetDetailRow>& into, int kind, int i, std::string sourceValue,
                     std::string targetValue) {
    into.push_back({DescriptionCaption(kind, i), std::move(sourceValue), std::move(targetValue), {}});
  };
  std::string word;
  property(DescKind::Name);
  if (row->Kind == TargetRowKind::Table || group) {
    // One side that knows schemas is enough for the row to appear.
    if (sourceDatabase.HasSchemas() || engine.SupportsSchemas(targetModel)) property(DescKind::Schema);
    property(DescKind::Comment);
    word = NamedText("sTable", "table");
    // An empty group adds no sub-row and shows just its table's properties.
    if (group && !row->Children.empty()) {
      TTargetDetailRow& sub = rows.emplace_back();
      sub.Property = row->Name;
      const auto* table = dynamic_cast<const TCoreTable*>(source);
      const TCoreNamedItemCollection* items = nullptr;
      if (table)
        items = row->Kind == TargetRowKind::FieldsGroup ? static_cast<const TCoreNamedItemCollection*>(&table->Fields())
                : row->Kind == TargetRowKind::IndexesGroup
                    ? static_cast<const TCoreNamedItemCollection*>(&table->Indexes())
                    : static_cast<const TCoreNamedItemCollection*>(&table->ForeignKeys());
      // Pairs go by position up to the shorter side: 5 source indexes against 6 target rows give n
      // = 5 and the sixth is left out. A source that is no table leaves items null, which counts
      // as 0.
      const int n = std::min(items ? items->Count() : 0, static_cast<int>(row->Children.size()));
      for (int i = 0; i < n; ++i)
        numbered(sub.Children, DescKind::IndexField, i, items->GetItem(i)->Name, row->Children[i].Name);
    }
  } else if (row->Kind == TargetRowKind::Field) {
    const auto* sourceField = dynamic_cast<const TCoreField*>(source);
    const auto* targetField = dynamic_cast<const TMetaField*>(target);
    property(DescKind::DataType);
    property(DescKind::NotNull);
    if ((sourceField && IsIntegerFieldType(sourceField->FieldType)) ||
        (targetField && engine.CanAutoIncrement(*targetField)))
      property(DescKind::Autoinc);
    property(DescKind::Default);
    // Both rows are dropped only when the source field holds no character data and the target
    // field takes no charset.
    const bool noCharset =
        !(sourceField && FieldHasCharacterData(*sourceField)) && !(targetField && engine.FieldHasCharset(*targetField));
    if (!noCharset) {
      property(DescKind::Charset);
      property(DescKind::Collation);
    }
    property(DescKind::Comment);
    word = NamedText("sField", "field");
  } else if (row->Kind == TargetRowKind::Index) {
    property(DescKind::Primary);
    property(DescKind::Unique);
    TTargetDetailRow& sub = rows.emplace_back();
    sub.Property = NamedText("sKeyFields", "Fields");
    const auto* sourceIndex = dynamic_cast<const TCoreIndex*>(source);
    const auto* targetIndex = dynamic_cast<const TMetaIndex*>(target);
    // A null index counts as 0 parts, so the loop body runs only when both casts succeeded.
    const int n = std::min(sourceIndex ? sourceIndex->Parts.Count() : 0,
                           targetIndex ? engine.GetIndexPartCount(*targetIndex) : 0);
    for (int i = 0; i < n; ++i)
      numbered(sub.Children, DescKind::IndexField, i, sourceIndex->Parts.GetItem(i)->FieldName,
               engine.GetIndexPartFieldName(*targetIndex, i));
    property(DescKind::Comment);
    word = NamedText("sIndex", "index");
  } else if (row->Kind == TargetRowKind::ForeignKey) {
    const auto* sourceKey = dynamic_cast<const TCoreForeignKey*>(source);
    const auto* targetKey = dynamic_cast<const TMetaForeignKey*>(target);
    // The reference points into rows, so its last use must come before the next property() call:
    // that push_back may move the elements.
    TTargetDetailRow& columns = rows.emplace_back();
    columns.Property = NamedText("sKeyFields", "Fields");
    int n =
        std::min(sourceKey ? sourceKey->KeyColumns.Count() : 0, targetKey ? engine.GetFKColumnCount(*targetKey) : 0);
    for (int i = 0; i < n; ++i)
      numbered(columns.Children, DescKind::KeyColumn, i, sourceKey->KeyColumns[i], engine.GetFKColumn(*targetKey, i));
    property(DescKind::ForeignTable);
    TTargetDetailRow referenced;
    referenced.Property = NamedText("sRefFields", "Foreign Fields");
    n = std::min(sourceKey ? sourceKey->ForeignKeyColumns.Count() : 0,
                 targetKey ? engine.GetFKRefColumnCount(*targetKey) : 0);
    for (int i = 0; i < n; ++i)
      numbered(referenced.Children, DescKind::ForeignColumn, i, sourceKey->ForeignKeyColumns[i],
               engine.GetFKRefColumn(*targetKey, i));
    rows.push_back(std::move(referenced));
    property(DescKind::OnDelete);
    property(DescKind::OnUpdate);
    property(DescKind::Comment);
    word = NamedText("sForeignKey", "foreign key");
  }
  if (!word.empty() && target) {
    details.Label = " " + NamedTextFmt("sDetailsForFmt", "Details for %s '%s'", word, target->GetName());
    details.SourceCaption = NamedTextFmt("sSourceFmt", "Source %s", word);
    details.TargetCaption = engine.GetServerName() + " " + word;
  }
  return details;
}

bool TTargetStructurePageModel::Edit(const TTargetRowRef& ref, TBaseEngine& engine, TMetaDatabase& targetModel) {
  const TTargetTreeRow* found = Row(ref);
  if (!found || !CanEdit(ref)) return false;
  // Row hands out elements of this object's own FRows and Edit is not const, so casting the const
  // away changes nothing that was declared const.
  auto& row = const_cast<TTargetTreeRow&>(*found);
  TMetaTables& tables = engine.GetTables(targetModel);
  if (row.Kind == TargetRowKind::Field) {
    if (ref.Item < 0 || !EditColumn) return false;
    const std::string table = FRows[ref.Table].Name;
    std::string column = row.Name;
    // The editor may overwrite column, and the lookup below then goes by the new name. The table
    // name is a copy and stays as the row had it.
    if (!EditColumn(table, column)) return false;
    if (TMetaTable* t = tables.FindByName(table))
      if (TMetaField* field = t->FindField(column)) {
        row.Name = field->GetName();
        row.Description = DescriptionOf(field);
      }
  } else {
    if (!EditTable) return false;
    std::string name = row.Name;
    if (!EditTable(name)) return false;
    if (TMetaTable* t = tables.FindByName(name)) {
      row.Name = t->GetQualifiedName(false);
      row.Description = DescriptionOf(t);
    }
  }
  // Without this mark ProcessPage would skip the script, which would keep the old names.
  if (Wizard()) Wizard()->MarkStepChanged();
  // A rename reaches the key rows of every table: take their names again.
  for (TTargetTreeRow& tableRow : FRows) {
    // A table row whose name the model no longer has is passed over together with its children.
    if (!tables.FindByName(tableRow.Name)) continue;
    for (TTargetTreeRow& group : tableRow.Children)
      for (TTargetTreeRow& child : group.Children)
        if (TMetaItem* item = engine.FindItemBySourceIndex(targetModel, child.Id)) {
          child.Name = item->GetName();
          child.Description = DescriptionOf(item);
        }
  }
  return true;
}

// Next is not refused here: without a wizard, a changed step or a script hook the page just lets
// the user pass.
bool TTargetStructurePageModel::ProcessPage() {
  if (Wizard() && Wizard()->IsStepChanged() && GenerateScript) GenerateScript();
  return true;
}
