#pragma once
// What the field list of a data source window shows and does, without widgets: the texts
// of an item's name, type and description columns under the builder's field list options,
// and the list's commands on the model: a checked field becomes an output row of the
// select list and an unchecked one loses its rows, a double click adds one more row, and a
// field dragged onto a field of another data source of the same union member links the two
// (when the link options, the relations and the builder's events allow it). A field of null
// stands for the data source's "*" item. The builder's events are fired here with their
// allow flags starting true; a veto changes nothing. UI thread only.
#include <string>

class TzqDatasource;
class TzqMetadataField;
class TzqMetadataRelation;
class TzqBaseSyntaxProvider;
class TzqFieldsListNameColumnOptions;
class TzqFieldsListTypeColumnOptions;
class TzqFieldsListDescriptionColumnOptions;
class TzqSelectItem;
class TzqLink;

// The name column: "*" for the star item, the alternate name when the builder uses them and
// the field has one, else the name without quotes; prefix and suffix around a non-empty text.
std::string FieldsListNameText(const TzqMetadataField* field, bool useAltNames,
                               const TzqFieldsListNameColumnOptions& options);
// The type column: the type name in lower case (the field type's name when it has none),
// with precision and scale or the size where the dialect takes them, cased by the options;
// prefix and suffix always (nothing for the star item).
std::string FieldsListTypeText(const TzqMetadataField* field, const TzqBaseSyntaxProvider* provider,
                               const TzqFieldsListTypeColumnOptions& options);
std::string FieldsListDescriptionText(const TzqMetadataField* field,
                                      const TzqFieldsListDescriptionColumnOptions& options);

class TzqFieldsListCommands {
 public:
  explicit TzqFieldsListCommands(TzqDatasource& datasource) : FDatasource(datasource) {}
  TzqDatasource& Datasource() const { return FDatasource; }

  // The user set the item's check: output on (a row found or added) or every row of the
  // field cleared. False when the builder's event refused it.
  bool CheckToggled(TzqMetadataField* field, bool checked);
  // One more row for the field; null when refused.
  TzqSelectItem* DoubleClicked(TzqMetadataField* field);
  // OnBeforeDatasourceFieldDrag.
  bool CanStartDrag(TzqMetadataField* field) const;
  // Whether the field of from may be dropped on toField of this list's data source, and the
  // relation between the two fields (null when none) either way.
  bool AcceptsLink(TzqDatasource& from, TzqMetadataField* fromField, TzqMetadataField* toField,
                   TzqMetadataRelation** relation = nullptr) const;
  // The link from the dragged field to toField; null when OnLinkCreating refused it.
  TzqLink* DropLink(TzqDatasource& from, TzqMetadataField* fromField, TzqMetadataField* toField);

 private:
  TzqMetadataRelation* FindRelation(TzqDatasource& from, TzqMetadataField& fromField, TzqMetadataField& toField) const;
  TzqDatasource& FDatasource;
};
