/*
 * Turns metadata fields into column texts and turns gestures on a field list into changes of the
 * select list and links. The text functions are free functions that depend only on their
 * arguments. The commands read the union member and the builder from the data source on each call,
 * so they hold no state besides that reference. Each change asks a builder event first, goes on
 * only while the allow flag stays true, then reports through a second event. For a drag,
 * CanStartDrag comes first, AcceptsLink judges the target, and DropLink makes the link.
 */
#include "zqQBDatasourceFields.h"

#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQBOptions.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQBTextHelpers.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"

namespace {

std::string Wrapped(const TzqFieldsListBaseColumnOptions& options, const std::string& text) {
  return options.Prefix() + text + options.Suffix();
}

}  // namespace

std::string FieldsListNameText(const TzqMetadataField* field, bool useAltNames,
                               const TzqFieldsListNameColumnOptions& options) {
  std::string text;
  if (!field)
    text = "*";
  else if (useAltNames && !field->AltName().empty())
    text = field->AltName();
  else
    text = field->Name().GetUnquotedSQL();
  // An empty name stays empty, so a prefix or suffix never shows up alone in this column.
  return text.empty() ? text : Wrapped(options, text);
}

std::string FieldsListTypeText(const TzqMetadataField* field, const TzqBaseSyntaxProvider* provider,
                               const TzqFieldsListTypeColumnOptions& options) {
  if (!field) return "";
  // Lower case comes first because the provider's type tests below receive this text.
  std::string text = Utf8Lower(field->FieldTypeName());
  if (text.empty()) {
    // A name taken from the field type gets no precision or size.
    text = GetFieldTypeName(static_cast<int>(field->FieldType()));
  } else if (field->Precision() != 0 && provider && provider->TypeHasPrecision(text)) {
    // Precision wins over size: "numeric" with precision 10 and scale 2 gives "numeric(10,2)".
    // When the type takes no precision, the size test below still gets its turn, so "varchar" with
    // size 50 gives "varchar(50)". Without a provider the bare name remains.
    text += "(" + std::to_string(field->Precision()) + "," + std::to_string(field->Scale()) + ")";
  } else if (field->Size() != 0 && provider && !provider->IsTypeWithoutLength(text)) {
    text += "(" + std::to_string(field->Size()) + ")";
  }
  if (!text.empty()) {
    switch (options.FieldTypeCase()) {
      case TzqFieldTypeCase::ftcCapitalize: {
        size_t i = 0;
        // Moves i past the first character, which may take several bytes, so the split below never
        // cuts a character in half. "varchar(50)" becomes "Varchar(50)".
        NextUtf8(text, i);
        text = Utf8Upper(text.substr(0, i)) + text.substr(i);
        break;
      }
      case TzqFieldTypeCase::ftcLowerCase:
        text = Utf8Lower(text);
        break;
      case TzqFieldTypeCase::ftcUpperCase:
        text = Utf8Upper(text);
        break;
    }
  }
  return Wrapped(options, text);
}

std::string FieldsListDescriptionText(const TzqMetadataField* field,
                                      const TzqFieldsListDescriptionColumnOptions& options) {
  if (!field) return "";
  return Wrapped(options, options.ShowLongDescription() ? field->LongDescription() : field->ShortDescription());
}

// --- Commands ---

bool TzqFieldsListCommands::CheckToggled(TzqMetadataField* field, bool checked) {
  TzqUnionSubQuery* usq = FDatasource.UnionSubQuery();
  TzqQueryBuilder* qb = FDatasource.QueryBuilder();
  if (!usq || !usq->SelectList()) return false;
  TzqSelectList& list = *usq->SelectList();
  const TSQLQualifiedName* name = field ? &field->Name() : nullptr;
  bool allow = true;
  // The events and the list change run inside one owner update of the select list, and the
  // lambda's result becomes the method's result.
  return zqOwnerUpdate(list, [&] {
    if (checked) {
      if (qb && qb->OnDatasourceFieldAdding) qb->OnDatasourceFieldAdding(usq, &FDatasource, field, allow);
      if (!allow) return false;
      // A row that already exists for the field is reused and only has its output switched on; a
      // new row is added only when there is none.
      TzqSelectItem* item = list.FindField(&FDatasource, name);
      if (!item) item = list.AddField(&FDatasource, name);
      item->SetOutputByUser(true);
      if (qb && qb->OnDatasourceFieldAdded) qb->OnDatasourceFieldAdded(usq, &FDatasource, field, item);
    } else {
      if (qb && qb->OnDatasourceFieldRemoving) qb->OnDatasourceFieldRemoving(usq, &FDatasource, field, allow);
      if (!allow) return false;
      list.RemoveField(&FDatasource, name);
      if (qb && qb->OnDatasourceFieldRemoved) qb->OnDatasourceFieldRemoved(usq, &FDatasource, field);
    }
    return true;
  });
}

TzqSelectItem* TzqFieldsListCommands::DoubleClicked(TzqMetadataField* field) {
  TzqUnionSubQuery* usq = FDatasource.UnionSubQuery();
  TzqQueryBuilder* qb = FDatasource.QueryBuilder();
  if (!usq || !usq->SelectList()) return nullptr;
  bool allow = true;
  if (qb && qb->OnDatasourceFieldAdding) qb->OnDatasourceFieldAdding(usq, &FDatasource, field, allow);
  if (!allow) return nullptr;
  // Unlike CheckToggled, this doesn't look for an existing row, so a second double click on the
  // same field adds a second row.
  TzqSelectItem* item = usq->SelectList()->AddField(&FDatasource, field ? &field->Name() : nullptr);
  if (qb && qb->OnDatasourceFieldAdded) qb->OnDatasourceFieldAdded(usq, &FDatasource, field, item);
  return item;
}

bool TzqFieldsListCommands::CanStartDrag(TzqMetadataField* field) const {
  TzqQueryBuilder* qb = FDatasource.QueryBuilder();
  bool allow = true;
  if (qb && qb->OnBeforeDatasourceFieldDrag)
    qb->OnBeforeDatasourceFieldDrag(FDatasource.UnionSubQuery(), &FDatasource, field, allow);
  return allow;
}

TzqMetadataRelation* TzqFieldsListCommands::FindRelation(TzqDatasource& from, TzqMetadataField& fromField,
                                                         TzqMetadataField& toField) const {
  TzqMetadataObject* fromObject = from.GetMetadataObject();
  TzqMetadataObject* toObject = FDatasource.GetMetadataObject();
  TzqSQLContext* ctx = FDatasource.SQLContext();
  if (!fromObject || !toObject || !ctx) return nullptr;
  // Each list holds one name, since a drag pairs exactly one field with one other.
  TzqMetadataQualifiedNamesList fromNames(nullptr, ctx), toNames(nullptr, ctx);
  fromNames.Add(fromField.Name());
  toNames.Add(toField.Name());
  auto find = [](TzqMetadataObject& key, TzqMetadataQualifiedNamesList& keyFields, TzqMetadataObject& child,
                 TzqMetadataQualifiedNamesList& childFields) -> TzqMetadataRelation* {
    TzqMetadataRelationsList& relations = key.GetRelations();
    int i = relations.IndexOfRelation(keyFields, child.Database(), child.Schema(), child.Name(), childFields);
    return i >= 0 ? relations.GetRelation(i) : nullptr;
  };
  // The user may drag from either end of a relation, so both objects are tried as the key side.
  // Dragging orders.customer_id onto customers.id finds nothing under orders if the relation is
  // kept with customers, and the second search finds it there.
  if (TzqMetadataRelation* r = find(*fromObject, fromNames, *toObject, toNames)) return r;
  return find(*toObject, toNames, *fromObject, fromNames);
}

bool TzqFieldsListCommands::AcceptsLink(TzqDatasource& from, TzqMetadataField* fromField, TzqMetadataField* toField,
                                        TzqMetadataRelation** relation) const {
  if (relation) *relation = nullptr;
  TzqUnionSubQuery* usq = FDatasource.UnionSubQuery();
  TzqQueryBuilder* qb = FDatasource.QueryBuilder();
  // Refuses a link from a source to itself, from or to the star item, and across union members;
  // the relation result stays null then.
  if (&from == &FDatasource || !fromField || !toField || !usq || from.UnionSubQuery() != usq) return false;
  TzqMetadataRelation* found = FindRelation(from, *fromField, *toField);
  // Set before the remaining tests, so the caller learns of the relation even when the drop is
  // refused.
  if (relation) *relation = found;
  // A link counts as a duplicate whichever end it was drawn from, hence the search in both orders.
  if (usq->FindLink(&from, fromField->Name(), &FDatasource, toField->Name()) ||
      usq->FindLink(&FDatasource, toField->Name(), &from, fromField->Name()))
    return false;
  if (qb) {
    switch (qb->LinkOptions().LinkManipulations()) {
      case TzqLinkManipulations::lmAllow:
        break;
      case TzqLinkManipulations::lmDeny:
        return false;
      case TzqLinkManipulations::lmAllowRelationsOnly:
        if (!found) return false;
        break;
    }
    // Compares the field type values only; type names, sizes and precision play no part.
    if (qb->LinkOptions().LinkCompatibleTypesOnly() && fromField->FieldType() != toField->FieldType()) return false;
  }
  bool allow = true;
  // Asked last, so the application can refuse a link that passed the tests above but can't permit
  // one that failed them.
  if (qb && qb->OnLinkDragOver) qb->OnLinkDragOver(usq, &from, fromField, &FDatasource, toField, found, allow);
  return allow;
}

// Ask AcceptsLink beforehand: the tests for duplicates, link options and field types are not
// repeated here. The relation is looked up only to be handed to OnLinkCreating.
TzqLink* TzqFieldsListCommands::DropLink(TzqDatasource& from, TzqMetadataField* fromField, TzqMetadataField* toField) {
  TzqUnionSubQuery* usq = FDatasource.UnionSubQuery();
  TzqQueryBuilder* qb = FDatasource.QueryBuilder();
  if (!usq || !fromField || !toField) return nullptr;
  TzqMetadataRelation* relation = FindRelation(from, *fromField, *toField);
  bool allow = true;
  if (qb && qb->OnLinkCreating) qb->OnLinkCreating(usq, &from, fromField, &FDatasource, toField, relation, allow);
  if (!allow) return nullptr;
  TzqLink* link = usq->AddLink(&from, fromField->Name(), &FDatasource, toField->Name());
  if (link && qb && qb->OnLinkCreated) qb->OnLinkCreated(link);
  return link;
}
