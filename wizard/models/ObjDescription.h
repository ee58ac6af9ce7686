#pragma once
// The texts the wizard's catalogue pages show for source objects: the one-line description
// of a field, an index or a foreign key in the object tree, and the property captions and
// values of the details lists (by property kind, see DescriptionCaption). Widget-free; any
// thread that owns the catalogue.
#include <string>

class TCoreField;
class TCoreForeignKey;
class TCoreIndex;
class TCoreNamedItem;
class TStringList;

// Property kinds of the details lists.
namespace DescKind {
constexpr int DataType = 0, NotNull = 1, Autoinc = 2, Increment = 3, Seed = 4, Default = 5, Charset = 6, Collation = 7,
              Primary = 8, Unique = 9, IndexType = 10, IndexField = 11, KeyColumn = 12, ForeignTable = 13,
              ForeignColumn = 14, OnDelete = 15, OnUpdate = 16, Name = 17, Comment = 18, Schema = 19;
}

std::string YesNoText(bool value);
// The referenced table, with its schema, and with its catalogue when that is not the key's
// own database (letter case ignored).
std::string ForeignTableText(const TCoreForeignKey& key);
// The items joined by commas; an item holding a blank, a control character, a comma or a
// double quote is put in double quotes, a double quote inside doubled.
std::string DescriptionCommaText(const TStringList& items);

// The Description column of the object tree (a field's: its column definition after the
// name, TCoreField::GetDefinitionText).
std::string FieldDescriptionText(const TCoreField& field);
std::string IndexDescriptionText(const TCoreIndex& index);
std::string ForeignKeyDescriptionText(const TCoreForeignKey& key);
// One of the three above, by the object's class; empty for any other object.
std::string ObjectDescriptionText(const TCoreNamedItem& item);

// The caption of a property kind ("No %d" with number + 1 for the numbered kinds).
std::string DescriptionCaption(int kind, int number = 0);
// The value of a property kind for the object; empty for a kind the object's class has
// not, and for no object.
std::string DescriptionValue(const TCoreNamedItem* object, int kind, int number = 0);
// The field's type takes a character set, or the field names one.
bool FieldHasCharacterData(const TCoreField& field);
