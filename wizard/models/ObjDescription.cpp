/*
 * Turns source metadata into text in two forms: a one-line description chosen by the object's
 * class, and single properties chosen by kind. A row of the details list comes from calling
 * DescriptionCaption and DescriptionValue with the same kind and number. The descriptions and the
 * values share ForeignTableText, so a referenced table reads the same in both. The functions keep
 * no state and only read the objects handed to them.
 */
#include "ObjDescription.h"

#include "CoreMeta.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

std::string YesNoText(bool value) {
  return value ? NamedText("sYes", "Yes") : NamedText("sNo", "No");
}

// The name grows from the right: table, then schema, then catalogue. With table Orders, schema dbo
// and catalogue Sales, a key in database "sales" gives "dbo.Orders" and one in HR gives
// "Sales.dbo.Orders". A key without a database compares against an empty name, so its catalogue is
// shown whenever it has one.
std::string ForeignTableText(const TCoreForeignKey& key) {
  std::string text = key.ForeignTableName;
  if (!key.ForeignTableSchema.empty()) text = key.ForeignTableSchema + "." + text;
  if (!key.ForeignTableCatalog.empty()) {
    const TCoreDatabase* database = key.GetDatabase();
    const std::string own = database ? database->GetName() : std::string();
    if (!SameText(key.ForeignTableCatalog, own)) text = key.ForeignTableCatalog + "." + text;
  }
  return text;
}

// The items Order ID, Qty and a"b become "Order ID",Qty,"a""b". An empty item is not quoted and
// shows as nothing between its commas; an empty list gives an empty text.
std::string DescriptionCommaText(const TStringList& items) {
  std::string text;
  for (int i = 0; i < items.Count(); ++i) {
    const std::string& item = items[i];
    bool quote = false;
    // The cast to unsigned char matters where char is signed: bytes of non-ASCII letters would be
    // negative there, count as below a blank, and put quotes around names that need none.
    for (const char c : item)
      if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
    if (i) text += ",";
    text += quote ? "\"" + StringReplace(item, "\"", "\"\"") + "\"" : item;
  }
  return text;
}

std::string FieldDescriptionText(const TCoreField& field) {
  return field.GetDefinitionText();
}

// CLUSTERED stands apart from the other two words and can precede either, as in "CLUSTERED PRIMARY
// (ID)". PRIMARY and UNIQUE exclude each other, and PRIMARY wins.
std::string IndexDescriptionText(const TCoreIndex& index) {
  std::string text;
  if (index.IndexType == TSQLIndexType::sqlitClustered) text += "CLUSTERED ";
  if (index.Primary)
    text += "PRIMARY ";
  else if (index.Unique)
    text += "UNIQUE ";
  // An index without parts shows its filter condition in the brackets, which would otherwise be
  // empty. As soon as it has a part, the parts are shown and the condition is not.
  const std::string body =
      index.Parts.Count() == 0 && !index.FilterCondition.empty() ? index.FilterCondition : index.GetPartsText();
  return text + "(" + body + ")";
}

// Both pairs of brackets are always written, even around an empty column list: "(CustomerID) ref
// on Customers (ID)".
std::string ForeignKeyDescriptionText(const TCoreForeignKey& key) {
  return "(" + DescriptionCommaText(key.KeyColumns) + ") ref on " + ForeignTableText(key) + " (" +
         DescriptionCommaText(key.ForeignKeyColumns) + ")";
}

// The casts try field, index and foreign key in turn. The parameter is a reference, so an object
// must exist; DescriptionValue is the one that accepts null.
std::string ObjectDescriptionText(const TCoreNamedItem& item) {
  if (auto* field = dynamic_cast<const TCoreField*>(&item)) return FieldDescriptionText(*field);
  if (auto* index = dynamic_cast<const TCoreIndex*>(&item)) return IndexDescriptionText(*index);
  if (auto* key = dynamic_cast<const TCoreForeignKey*>(&item)) return ForeignKeyDescriptionText(*key);
  return {};
}

bool FieldHasCharacterData(const TCoreField& field) {
  return IsCharFieldType(field.FieldType) || !field.Charset.empty() || !field.Collation.empty();
}

// The number matters only to the three numbered kinds and counts from 0, so 0 reads "No 1". These
// kinds share one caption: the text alone does not tell a key column from the foreign column it
// points to. An unknown kind has an empty caption.
std::string DescriptionCaption(int kind, int number) {
  switch (kind) {
    case DescKind::DataType:
      return NamedText("sDataType", "Data Type");
    case DescKind::NotNull:
      return NamedText("sNotNull", "Not Null");
    case DescKind::Autoinc:
      return NamedText("sAutoinc", "Autoinc");
    case DescKind::Increment:
      return NamedText("sIncrement", "Increment");
    case DescKind::Seed:
      return NamedText("sSeed", "Seed");
    case DescKind::Default:
      return NamedText("sDefaultVal", "Default");
    case DescKind::Charset:
      return NamedText("sCharset", "Charset");
    case DescKind::Collation:
      return NamedText("sCollation", "Collation");
    case DescKind::Primary:
      return NamedText("sPrimary", "Primary");
    case DescKind::Unique:
      return NamedText("sUnique", "Unique");
    case DescKind::IndexType:
      return NamedText("sIndexType", "Index Type");
    case DescKind::IndexField:
    case DescKind::KeyColumn:
    case DescKind::ForeignColumn:
      return NamedTextFmt("sFieldNumFmt", "No %d", number + 1);
    case DescKind::ForeignTable:
      return NamedText("sRefTable", "Foreign Table");
    case DescKind::OnDelete:
      return NamedText("sOnDelete", "On Delete");
    case DescKind::OnUpdate:
      return NamedText("sOnUpdate", "On Update");
    case DescKind::Name:
      return NamedText("sName", "Name");
    case DescKind::Comment:
      return NamedText("sComment", "Comment");
    case DescKind::Schema:
      return NamedText("sSchema", "Schema");
    default:
      return {};
  }
}

namespace {

// Index types without a case here give an empty cell. The names are fixed text and do not pass
// through NamedText.
std::string IndexTypeText(TSQLIndexType type) {
  switch (type) {
    case TSQLIndexType::sqlitBTree:
      return "B-Tree";
    case TSQLIndexType::sqlitClustered:
      return "Clustered";
    case TSQLIndexType::sqlitContent:
      return "Content";
    case TSQLIndexType::sqlitHashed:
      return "Hashed";
    default:
      return {};
  }
}

// A number past the end gives an empty text, so key columns and foreign columns can be asked for
// with the same number even when the lists differ in length.
std::string ItemOf(const TStringList& list, int number) {
  return number >= 0 && number < list.Count() ? list[number] : std::string();
}

}  // namespace

// Works in two steps. Name, comment and schema belong to the base class and are answered for an
// object of any class; the other kinds depend on the class and are looked up after a cast. A new
// kind common to all objects belongs in the first switch, because the later ones return from their
// default case.
std::string DescriptionValue(const TCoreNamedItem* object, int kind, int number) {
  if (!object) return {};
  switch (kind) {
    case DescKind::Name:
      return object->Name;
    case DescKind::Comment:
      return object->Comment;
    case DescKind::Schema:
      return object->NameSpace;
    default:
      break;
  }
  if (auto* field = dynamic_cast<const TCoreField*>(object)) {
    switch (kind) {
      case DescKind::DataType:
        return field->GetTypeText();
      case DescKind::NotNull:
        return YesNoText(field->NotNull);
      case DescKind::Autoinc:
        return YesNoText(field->AutoIncrement);
      case DescKind::Increment:
        // Increment and seed are written as numbers without looking at AutoIncrement, so a field
        // that does not count up still shows its stored values.
        return std::to_string(field->Increment);
      case DescKind::Seed:
        return std::to_string(field->Seed);
      case DescKind::Default:
        return field->DefaultValue;
      case DescKind::Charset:
        return FieldHasCharacterData(*field) ? field->Charset : std::string();
      case DescKind::Collation:
        return FieldHasCharacterData(*field) ? field->Collation : std::string();
      default:
        return {};
    }
  }
  if (auto* index = dynamic_cast<const TCoreIndex*>(object)) {
    switch (kind) {
      case DescKind::Primary:
        return YesNoText(index->Primary);
      case DescKind::Unique:
        return YesNoText(index->Unique);
      case DescKind::IndexType:
        return IndexTypeText(index->IndexType);
      case DescKind::IndexField:
        // The range is tested before GetItem is called, so a number without an index part gives an
        // empty text.
        return number >= 0 && number < index->Parts.Count() ? index->Parts.GetItem(number)->FieldName : std::string();
      default:
        return {};
    }
  }
  if (auto* key = dynamic_cast<const TCoreForeignKey*>(object)) {
    switch (kind) {
      case DescKind::KeyColumn:
        return ItemOf(key->KeyColumns, number);
      case DescKind::ForeignTable:
        // This value carries the schema and catalogue prefix where one applies, unlike the plain
        // column names in the neighbouring rows.
        return ForeignTableText(*key);
      case DescKind::ForeignColumn:
        return ItemOf(key->ForeignKeyColumns, number);
      case DescKind::OnDelete:
        return ForeignKeyActionToSQL(key->DeleteAction);
      case DescKind::OnUpdate:
        return ForeignKeyActionToSQL(key->UpdateAction);
      default:
        return {};
    }
  }
  return {};
}
