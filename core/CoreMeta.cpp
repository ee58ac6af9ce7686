/*
 * Models the schema of a database in memory: a database owns tables and views, a table owns
 * fields, indexes and foreign keys, and these table parts write their own DDL. An item reaches its
 * database by climbing from its collection to the collection's owner, and takes quoting, letter
 * case and schema rules from there; an item outside a database falls back to plain names. A
 * refresh empties a collection and lets a provider fill it again. NormalizeField and
 * RemoveDuplicateIndexes tidy metadata that was read, and warnings gather in the database.
 * Collections are made on first use, even through const methods.
 */
#include "CoreMeta.h"

#include <atomic>

#include "Exception.h"
#include "TextUtils.h"

namespace {

// The first id given out is 1. The counter serves the whole process, so items of different
// databases do not draw the same id from it.
std::atomic<TCoreItemId> GNextCoreItemId{1};

using FT = TSQLFieldType;

// Indexed by the numeric value of TSQLFieldType, so the order must follow the enumeration. An
// empty text means that the type has no SQL name of its own here. A type added to the enumeration
// without an entry would leave a null pointer at the end of the array, which FieldTypeToSQLName
// would then turn into a std::string.
const char* const kFieldTypeSQLNames[SQLFieldTypeCount] = {"CHAR",
                                                           "VARCHAR",
                                                           "LONGVARCHAR",
                                                           "NCHAR",
                                                           "NVARCHAR",
                                                           "LONGNVARCHAR",
                                                           "DECIMAL",
                                                           "NUMERIC",
                                                           "SMALLINT",
                                                           "INTEGER",
                                                           "REAL",
                                                           "FLOAT",
                                                           "DOUBLE",
                                                           "BIT",
                                                           "TINYINT",
                                                           "BIGINT",
                                                           "BINARY",
                                                           "VARBINARY",
                                                           "LONGVARBINARY",
                                                           "DATE",
                                                           "TIME",
                                                           "DATETIME",
                                                           "TIMESTAMP",
                                                           "GUID",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",  // the thirteen interval types
                                                           "MONEY",
                                                           "BOOL",
                                                           "BSTR",
                                                           "UDT",
                                                           "ERROR",
                                                           "FILETIME",
                                                           "HCHAPTER",
                                                           "VARNUMERIC",
                                                           "PROPVARIANT",
                                                           "VARIANT",
                                                           "EMPTY",
                                                           "NULL",
                                                           "IDISPATCH",
                                                           "IUNKNOWN",
                                                           "XML",
                                                           "",  // sqlftUnknown
                                                           "cursor",
                                                           "table",
                                                           "sysname",
                                                           "NCHAR",
                                                           "VARCHAR2",
                                                           "NVARCHAR2",
                                                           "NUMBER",
                                                           "LONG",
                                                           "RAW",
                                                           "LONG RAW",
                                                           "ROWID",
                                                           "BLOB",
                                                           "CLOB",
                                                           "NCLOB",
                                                           "BFILE",
                                                           "UROWID",
                                                           "BINARY_FLOAT",
                                                           "BINARY_DOUBLE",
                                                           "TIMESTAMP WITH TIME ZONE",
                                                           "TIMESTAMP WITH LOCAL TIME ZONE",
                                                           "CHARACTER",
                                                           "CHARACTER VARYING",
                                                           "CHAR VARYING",
                                                           "NATIONAL CHARACTER",
                                                           "NATIONAL CHAR",
                                                           "NATIONAL CHARACTER VARYING",
                                                           "NATIONAL CHAR VARYING",
                                                           "NCHAR VARYING",
                                                           "INT",
                                                           "",  // sqlftAnsiFloat
                                                           "DOUBLE PRECISION",
                                                           "VARCHAR(MAX)",
                                                           "NVARCHAR(MAX)",
                                                           "VARBINARY(MAX)",
                                                           "GRAPHIC",
                                                           "VARGRAPHIC",
                                                           "LONGVARGRAPHIC",
                                                           "DBCLOB"};

// A plain scan, which is enough for the short lists below; a type left out of a list simply
// answers false.
bool In(FT t, std::initializer_list<FT> set) {
  for (FT s : set)
    if (s == t) return true;
  return false;
}

// The bytes are read as unsigned char: as a signed char, a byte from 0x80 up would be negative and
// pass the comparison as ASCII.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Names as the user sees them: letter case ignored unless caseSensitive.
bool SameName(const std::string& a, const std::string& b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  // The cheap comparison settles the usual case; only two names that both hold non-ASCII letters
  // go on to the Unicode capitals.
  if (SameText(a, b)) return true;
  if (IsAscii(a) || IsAscii(b)) return false;  // ASCII folds only to ASCII
  return Utf8Upper(a) == Utf8Upper(b);
}

// An item that belongs to no database has no quoting rules, so its DDL carries the bare name.
std::string QuoteIn(const TCoreDatabase* db, const std::string& name) {
  return db ? db->QuoteName(name) : name;
}

// Both sides are lowered, so letter case does not count; an empty sub is found in any text.
bool ContainsText(std::string_view text, std::string_view sub) {
  return LowerCase(text).find(LowerCase(sub)) != std::string::npos;
}

// A text that is already one quoted identifier: enclosed in the quotes, with every closing
// quote inside doubled.
bool IsQuotedIdentifier(const std::string& text, char open, char close) {
  // At least two characters are needed, or a single " would count as both its opening and its
  // closing quote. The text "" passes as a quoted empty name.
  if (text.size() < 2 || text.front() != open || text.back() != close) return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != close) continue;
    // The second half of a doubled quote must lie before the last character, which is the closing
    // quote itself. So [a]]b] passes, while [a]] fails: its last bracket cannot both finish the
    // pair and close the name.
    if (i + 2 < text.size() && text[i + 1] == close)
      ++i;
    else
      return false;
  }
  return true;
}

}  // namespace

// Safe to call from several threads: fetch_add gives each caller its own number. Relaxed order is
// enough because nothing but the number itself is shared through the counter.
TCoreItemId NewCoreItemId() {
  return GNextCoreItemId.fetch_add(1, std::memory_order_relaxed);
}

// ---- enumerations --------------------------------------------------------------------

const std::vector<std::string>& SQLFieldTypeNames() {
  // The published names of the field types, used by Prop::Enum for the FieldType and SQLFieldType
  // properties. The order is the same as in kFieldTypeSQLNames, entry by entry, so a new type has
  // to be added at the same place in both.
  static const std::vector<std::string> names = {"sqlftChar",
                                                 "sqlftVarchar",
                                                 "sqlftLongvarchar",
                                                 "sqlftWChar",
                                                 "sqlftWVarchar",
                                                 "sqlftWLongvarchar",
                                                 "sqlftDecimal",
                                                 "sqlftNumeric",
                                                 "sqlftSmallint",
                                                 "sqlftInteger",
                                                 "sqlftReal",
                                                 "sqlftFloat",
                                                 "sqlftDouble",
                                                 "sqlftBit",
                                                 "sqlftTinyint",
                                                 "sqlftBigint",
                                                 "sqlftBinary",
                                                 "sqlftVarbinary",
                                                 "sqlftLongvarbinary",
                                                 "sqlftDate",
                                                 "sqlftTime",
                                                 "sqlftDatetime",
                                                 "sqlftTimestamp",
                                                 "sqlftGUID",
                                                 "sqlftIntervalMonth",
                                                 "sqlftIntervalYear",
                                                 "sqlftIntervalYearToMonth",
                                                 "sqlftIntervalDay",
                                                 "sqlftIntervalHour",
                                                 "sqlftIntervalMinute",
                                                 "sqlftIntervalSecond",
                                                 "sqlftIntervalDayToHour",
                                                 "sqlftIntervalDayToMinute",
                                                 "sqlftIntervalDayToSecond",
                                                 "sqlftIntervalHourToMinute",
                                                 "sqlftIntervalHourToSecond",
                                                 "sqlftIntervalMinuteToSecond",
                                                 "sqlftCurrency",
                                                 "sqlftBoolean",
                                                 "sqlftBSTR",
                                                 "sqlftUDT",
                                                 "sqlftError",
                                                 "sqlftFileTime",
                                                 "sqlftHChapter",
                                                 "sqlftVarNumeric",
                                                 "sqlftPropVariant",
                                                 "sqlftVariant",
                                                 "sqlftEmpty",
                                                 "sqlftNull",
                                                 "sqlftIDispatch",
                                                 "sqlftIUnknown",
                                                 "sqlftXml",
                                                 "sqlftUnknown",
                                                 "sqlftCursor",
                                                 "sqlftTable",
                                                 "sqlftSysName",
                                                 "sqlftNChar",
                                                 "sqlftVarchar2",
                                                 "sqlftNVarchar2",
                                                 "sqlftNumber",
                                                 "sqlftLong",
                                                 "sqlftRaw",
                                                 "sqlftLongRaw",
                                                 "sqlftRowID",
                                                 "sqlftBlob",
                                                 "sqlftClob",
                                                 "sqlftNClob",
                                                 "sqlftBFile",
                                                 "sqlftURowID",
                                                 "sqlftBinaryFloat",
                                                 "sqlftBinaryDouble",
                                                 "sqlftTimestampTZ",
                                                 "sqlftTimestampLTZ",
                                                 "sqlftAnsiCharacter",
                                                 "sqlftAnsiCharacterVar",
                                                 "sqlftAnsiCharVar",
                                                 "sqlftAnsiNationalCharacter",
                                                 "sqlftAnsiNationalChar",
                                                 "sqlftAnsiNationalCharacterVar",
                                                 "sqlftAnsiNationalCharVar",
                                                 "sqlftAnsiNCharVar",
                                                 "sqlftAnsiInt",
                                                 "sqlftAnsiFloat",
                                                 "sqlftAnsiDouble",
                                                 "sqlftVarcharMax",
                                                 "sqlftNVarcharMax",
                                                 "sqlftVarbinaryMax",
                                                 "sqlftDb2Graphic",
                                                 "sqlftDb2VarGraphic",
                                                 "sqlftDb2LongVarGraphic",
                                                 "sqlftDBClob"};
  return names;
}

const std::vector<std::string>& SQLIndexTypeNames() {
  // Read by position for the IndexType property; these are the identifiers, while IndexTypeToText
  // gives the words for display.
  static const std::vector<std::string> names = {"sqlitOther", "sqlitBTree", "sqlitClustered", "sqlitContent",
                                                 "sqlitHashed"};
  return names;
}

const std::vector<std::string>& ForeignKeyActionNames() {
  // Serves both UpdateAction and DeleteAction. The order is the same as that of the SQL texts in
  // ForeignKeyActionToSQL.
  static const std::vector<std::string> names = {"fkaNoAction", "fkaRestrict", "fkaCascade", "fkaSetNull",
                                                 "fkaSetDefault"};
  return names;
}

const std::vector<std::string>& ForeignKeyDeferrabilityNames() {
  // The prefixes of these names are not uniform; the texts are the published values of
  // Deferrability, so a respelling would change what the property reads and writes.
  static const std::vector<std::string> names = {"fkaUnknown", "fkaNotDeferrable", "frdDeferred", "frdImmediate"};
  return names;
}

const std::vector<std::string>& IsolationLevelNames() {
  // Published identifiers in the same order as kIsolationTexts, which holds the display texts of
  // the same levels.
  static const std::vector<std::string> names = {"tilDefault", "tilUncommited", "tilReadCommitted", "tilRepeatableRead",
                                                 "tilSerializable"};
  return names;
}

// Types whose Size belongs in the type text. TCoreField::GetTypeText prints "(Size)" for them, and
// NormalizeField keeps their Size. Integers, large objects and the MAX types are absent, so no
// length is printed after their names.
bool IsSizedFieldType(TSQLFieldType t) {
  return In(t, {FT::sqlftChar,
                FT::sqlftVarchar,
                FT::sqlftWChar,
                FT::sqlftWVarchar,
                FT::sqlftDecimal,
                FT::sqlftNumeric,
                FT::sqlftFloat,
                FT::sqlftBit,
                FT::sqlftBinary,
                FT::sqlftVarbinary,
                FT::sqlftTime,
                FT::sqlftDatetime,
                FT::sqlftTimestamp,
                FT::sqlftIntervalMonth,
                FT::sqlftIntervalYear,
                FT::sqlftIntervalYearToMonth,
                FT::sqlftIntervalDay,
                FT::sqlftIntervalHour,
                FT::sqlftIntervalMinute,
                FT::sqlftIntervalSecond,
                FT::sqlftIntervalDayToHour,
                FT::sqlftIntervalDayToMinute,
                FT::sqlftIntervalDayToSecond,
                FT::sqlftIntervalHourToMinute,
                FT::sqlftIntervalHourToSecond,
                FT::sqlftIntervalMinuteToSecond,
                FT::sqlftNChar,
                FT::sqlftVarchar2,
                FT::sqlftNVarchar2,
                FT::sqlftRaw,
                FT::sqlftURowID,
                FT::sqlftTimestampTZ,
                FT::sqlftTimestampLTZ,
                FT::sqlftAnsiCharacter,
                FT::sqlftAnsiCharacterVar,
                FT::sqlftAnsiCharVar,
                FT::sqlftAnsiNationalCharacter,
                FT::sqlftAnsiNationalChar,
                FT::sqlftAnsiNationalCharacterVar,
                FT::sqlftAnsiNationalCharVar,
                FT::sqlftAnsiNCharVar,
                FT::sqlftDb2Graphic,
                FT::sqlftDb2VarGraphic});
}

// Types written with two numbers, "(Size, Precision)"; here Precision is the count after the
// comma. GetTypeText asks this before IsSizedFieldType, since DECIMAL and NUMERIC are in both
// lists.
bool IsScaledFieldType(TSQLFieldType t) {
  return In(t, {FT::sqlftDecimal, FT::sqlftNumeric, FT::sqlftIntervalSecond, FT::sqlftIntervalDayToSecond,
                FT::sqlftIntervalHourToSecond, FT::sqlftIntervalMinuteToSecond, FT::sqlftNumber});
}

// NormalizeField uses this to let an integer keep its Size, although GetTypeText does not print
// it.
bool IsIntegerFieldType(TSQLFieldType t) {
  return In(t, {FT::sqlftSmallint, FT::sqlftInteger, FT::sqlftTinyint, FT::sqlftBigint, FT::sqlftAnsiInt});
}

// Character types including the two MAX ones, but without the long text types sqlftLongvarchar and
// sqlftWLongvarchar and without CLOBs. A caller that means any text has to test for those
// separately.
bool IsCharFieldType(TSQLFieldType t) {
  return In(t, {FT::sqlftChar,
                FT::sqlftVarchar,
                FT::sqlftWChar,
                FT::sqlftWVarchar,
                FT::sqlftBSTR,
                FT::sqlftNChar,
                FT::sqlftVarchar2,
                FT::sqlftNVarchar2,
                FT::sqlftAnsiCharacter,
                FT::sqlftAnsiCharacterVar,
                FT::sqlftAnsiCharVar,
                FT::sqlftAnsiNationalCharacter,
                FT::sqlftAnsiNationalChar,
                FT::sqlftAnsiNationalCharacterVar,
                FT::sqlftAnsiNationalCharVar,
                FT::sqlftAnsiNCharVar,
                FT::sqlftVarcharMax,
                FT::sqlftNVarcharMax,
                FT::sqlftDb2Graphic,
                FT::sqlftDb2VarGraphic});
}

// Not a subset of IsCharFieldType: sqlftWLongvarchar is listed only here. The two DB2 graphic
// types are the other way round, character types but not national ones.
bool IsNationalCharFieldType(TSQLFieldType t) {
  return In(
      t, {FT::sqlftWChar, FT::sqlftWVarchar, FT::sqlftWLongvarchar, FT::sqlftBSTR, FT::sqlftNChar, FT::sqlftNVarchar2,
          FT::sqlftAnsiNationalCharacter, FT::sqlftAnsiNationalChar, FT::sqlftAnsiNationalCharacterVar,
          FT::sqlftAnsiNationalCharVar, FT::sqlftAnsiNCharVar, FT::sqlftNVarcharMax});
}

// The cast to unsigned turns a negative value into a very large one, so a single comparison
// rejects values on both sides of the range; they give an empty text.
std::string FieldTypeToSQLName(TSQLFieldType t) {
  auto i = static_cast<unsigned>(t);
  return i < unsigned(SQLFieldTypeCount) ? kFieldTypeSQLNames[i] : "";
}

// sqlitOther has no text, so it comes out empty like any value outside the enumeration.
std::string IndexTypeToText(TSQLIndexType t) {
  switch (t) {
    case TSQLIndexType::sqlitBTree:
      return "B-Tree";
    case TSQLIndexType::sqlitClustered:
      return "Clustered";
    case TSQLIndexType::sqlitContent:
      return "Content";
    case TSQLIndexType::sqlitHashed:
      return "Hashed";
    default:
      return "";
  }
}

// The result goes straight after ON UPDATE or ON DELETE in TCoreForeignKey::GetDDL. Its order must
// follow TForeignKeyAction, and a value beyond the five gives an empty text.
std::string ForeignKeyActionToSQL(TForeignKeyAction a) {
  static const char* const texts[] = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL", "SET DEFAULT"};
  auto i = static_cast<unsigned>(a);
  return i < 5 ? texts[i] : "";
}

namespace {
// Shared by both conversions below, so a text made by IsolationLevelToText always leads back to
// the same level.
const char* const kIsolationTexts[] = {"Default", "Uncommited", "Read Committed", "Repeatable Read", "Serializable"};
}

std::string IsolationLevelToText(TTransactionIsolationLevel l) {
  auto i = static_cast<unsigned>(l);
  return i < 5 ? kIsolationTexts[i] : "";
}

// Letter case is ignored, but spacing and spelling must match the array. A text that matches no
// entry, an empty one included, quietly becomes tilDefault and raises nothing.
TTransactionIsolationLevel TextToIsolationLevel(std::string_view text) {
  for (unsigned i = 0; i < 5; ++i)
    if (SameText(text, kIsolationTexts[i])) return static_cast<TTransactionIsolationLevel>(i);
  return TTransactionIsolationLevel::tilDefault;
}

// ---- TCoreNamedItem ------------------------------------------------------------------

const TPropTable* TCoreNamedItem::Published() const {
  using T = TCoreNamedItem;
  // Built once on the first call and then shared by all items. The null parent marks it as the
  // root of the table chain; fields, indexes, foreign keys, tables and views pass it as their
  // parent. Id is left out, so it is not a published property.
  static const TPropTable table(nullptr, {
                                             Prop::String<T>("Name", &T::Name),
                                             Prop::String<T>("NameSpace", &T::NameSpace),
                                             Prop::Boolean<T>("System", &T::System),
                                             Prop::String<T>("Comment", &T::Comment),
                                             Prop::String<T>("Catalog", &T::Catalog),
                                         });
  return &table;
}

// A source that is no named item is left to TPersistent::Assign. Derived classes copy their own
// members and call this for the common part, so a field assigned from another kind of named item
// still takes over its name.
void TCoreNamedItem::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TCoreNamedItem*>(&source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  Name = src->Name;
  NameSpace = src->NameSpace;
  System = src->System;
  Comment = src->Comment;
  Catalog = src->Catalog;
  // The copy answers to the same id as its source, in place of the number it got from CreateItem.
  // FindById can thus find the counterpart of an item in a copied database.
  Id = src->Id;
}

// Null while the item is in no collection, or when its collection leads to no database; the casts
// pass a null through, so callers need to test only the result.
TCoreDatabase* TCoreNamedItem::GetDatabase() const {
  auto* coll = dynamic_cast<TCoreNamedItemCollection*>(Collection());
  return coll ? coll->GetDatabase() : nullptr;
}

// An item class that owns refreshable collections has to answer with a provider of its own; with
// this null, RefreshCollection raises.
const TRefreshCollectionProvider* TCoreNamedItem::GetRefreshProvider(const TCoreNamedItemCollection&) const {
  return nullptr;
}

// Outside a database the bare name comes back even when quote is set, since only a database knows
// the quote characters and whether schemas count.
std::string TCoreNamedItem::GetQualifiedName(bool quote) const {
  if (TCoreDatabase* db = GetDatabase()) return db->GetQualifiedName(Name, NameSpace, quote);
  return Name;
}

// ---- TCoreNamedItemCollection --------------------------------------------------------

TCoreNamedItemCollection::TCoreNamedItemCollection(TCoreDatabase* owner, TCoreItemClass itemClass)
    : FOwner(owner), FItemClass(std::move(itemClass)) {}

// The collection of a parent item, such as the fields of a table. For such an owner the cast in
// GetDatabase below gives null; TCoreSubItemCollection has its own GetDatabase that climbs through
// the item.
TCoreNamedItemCollection::TCoreNamedItemCollection(TCoreNamedItem* owner, TCoreItemClass itemClass)
    : FOwner(owner), FItemClass(std::move(itemClass)) {}

// New items take their class from the factory given to the constructor and their id from the
// process-wide counter, so an item is already findable by FindById before it is filled.
std::unique_ptr<TCollectionItem> TCoreNamedItemCollection::CreateItem() const {
  std::unique_ptr<TCoreNamedItem> item = FItemClass();
  item->Id = NewCoreItemId();
  return item;
}

// Answers only for a collection that the database owns directly, such as its tables and views.
TCoreDatabase* TCoreNamedItemCollection::GetDatabase() const {
  return dynamic_cast<TCoreDatabase*>(FOwner);
}

// Where schemas count, "sales.Orders" is looked up as name "Orders" in schema "sales". A text
// without a dot then matches only an item whose NameSpace is empty; TCoreTableIndex::Find is the
// lookup that also accepts a name without its schema.
TCoreNamedItem* TCoreNamedItemCollection::FindByText(const std::string& text) const {
  TCoreDatabase* db = GetDatabase();
  if (db && db->HasSchemas()) return Find(ExtractNamePart(text), ExtractSchemaPart(text));
  return Find(text, "");
}

TCoreNamedItem* TCoreNamedItemCollection::Find(const std::string& name, const std::string& schema) const {
  int i = IndexOf(name, schema);
  return i < 0 ? nullptr : GetItem(i);
}

// Returns the first match in collection order, or -1. The rules are fetched once before the loop.
// This is a full scan, so for many table lookups against one database TCoreTableIndex is the
// better tool.
int TCoreNamedItemCollection::IndexOf(const std::string& name, const std::string& schema) const {
  TCoreDatabase* db = GetDatabase();
  bool cs = db && db->IsCaseSensitive();
  bool schemas = db && db->HasSchemas();
  for (int i = 0; i < Count(); ++i) {
    TCoreNamedItem* item = GetItem(i);
    // On a database without schemas the schema argument is ignored, so a NameSpace left in an item
    // cannot hide it.
    if (SameName(item->Name, name, cs) && (!schemas || SameName(item->NameSpace, schema, cs))) return i;
  }
  return -1;
}

// Ids are compared as they stand. If an assigned copy and its source sit in the same collection,
// the first of them is returned.
TCoreNamedItem* TCoreNamedItemCollection::FindById(TCoreItemId id) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Id == id) return GetItem(i);
  return nullptr;
}

// Reads the items again in full. The old items are dropped first by RefreshCollection, so pointers
// to them must be looked up again afterwards.
void TCoreNamedItemCollection::Refresh() {
  TCoreDatabase* db = GetDatabase();
  if (!db) throw Exception("Cannot refresh " + ClassName() + ": the collection belongs to no database");
  db->RefreshCollection(*this, false);
  // Set only after the provider has returned. If it raises, the flag keeps its former value,
  // though the collection has already been emptied.
  Refreshed = true;
}

// The light form: the provider is asked for names only, and a separate flag is set, so a
// names-only read is not taken for a full one.
void TCoreNamedItemCollection::RefreshNames() {
  TCoreDatabase* db = GetDatabase();
  if (!db) throw Exception("Cannot refresh " + ClassName() + ": the collection belongs to no database");
  db->RefreshCollection(*this, true);
  NamesRefreshed = true;
}

// ---- TCoreTableIndex -------------------------------------------------------------------

namespace {

// A name as IndexOf compares it: exact when case counts; else ASCII names by their ASCII
// capitals, other names by their Unicode capitals (an ASCII name never equals one that is not).
std::string NameKey(const std::string& name, bool caseSensitive) {
  if (caseSensitive) return name;
  // The leading letter keeps the two ways of folding apart: "Orders" gives "AORDERS" and "café"
  // gives "UCAFÉ". Without it, a non-ASCII name whose Unicode capitals happen to be ASCII, such as
  // a dotless i that becomes "I", could meet the key of an ASCII name, which SameName refuses.
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return "U" + Utf8Upper(name);
  return "A" + UpperCase(name);
}

}  // namespace

// Builds the lookup once from the tables as they are now. It holds plain pointers to them, so it
// must be built again after the tables are refreshed, deleted or cleared, and must not outlive the
// source.
TCoreTableIndex::TCoreTableIndex(const TCoreDatabase& source)
    : FSource(source), FCaseSensitive(source.IsCaseSensitive()), FSchemas(source.HasSchemas()) {
  for (int i = 0; i < source.Tables().Count(); ++i) {
    TCoreTable* t = source.Tables()[i];
    FTables.emplace(Key(t->Name, t->NameSpace), t);  // the first of a name is the one found
    // The second map, by name alone, is needed only to resolve names given without a schema; it
    // keeps every table of a name, so that Find can tell a unique name from an ambiguous one.
    if (FSchemas) FByName[NameKey(t->Name, FCaseSensitive)].push_back(t);
  }
}

// Returns null for a table that does not exist, but raises when a name without schema fits tables
// in more than one schema, because picking one of them could read the wrong data.
TCoreTable* TCoreTableIndex::Find(const std::string& text) const {
  if (!FSchemas) {
    auto it = FTables.find(Key(text, ""));
    return it == FTables.end() ? nullptr : it->second;
  }
  // The text is split at its first dot: "sales.Orders" gives schema "sales" and name "Orders",
  // while "Orders" gives an empty schema.
  const std::string schema = ExtractSchemaPart(text), name = ExtractNamePart(text);
  // The exact pair goes first. For a name without schema this prefers a table whose NameSpace is
  // empty over those that have the same name in some schema.
  if (auto it = FTables.find(Key(name, schema)); it != FTables.end()) return it->second;
  // A schema that was named is binding: if the table is not in it, a table of that name elsewhere
  // is no substitute.
  if (!schema.empty()) return nullptr;
  const auto named = FByName.find(NameKey(name, FCaseSensitive));
  if (named == FByName.end()) return nullptr;
  // All the candidates' schemas go into the message, so the user can see what to choose from.
  if (named->second.size() > 1) {
    std::vector<std::string> schemas;
    for (const TCoreTable* t : named->second) schemas.push_back(t->NameSpace);
    throw Exception("The source database " + FSource.GetName() + " has a table '" + text + "' in several schemas (" +
                    JoinStrings(schemas, ", ") + "): the project must name it with its schema");
  }
  // Exactly one table is left here, since a list in FByName is created together with its first
  // entry.
  return named->second.front();
}

std::string TCoreTableIndex::Key(const std::string& name, const std::string& schema) const {
  // The separator keeps the border between the two parts: without it, schema "ab" with name "c"
  // and schema "a" with name "bc" would give the same key when case counts.
  return FSchemas ? NameKey(schema, FCaseSensitive) + '\x01' + NameKey(name, FCaseSensitive)
                  : NameKey(name, FCaseSensitive);
}

// ---- sub items -----------------------------------------------------------------------

TCoreNamedItem* TCoreSubItem::GetOwnerItem() const {
  // Sub items live in a TCoreSubItemCollection whose owner is the table, view or other named item.
  // Either step may fail, and then the result is null.
  auto* coll = dynamic_cast<TCoreSubItemCollection*>(Collection());
  return coll ? dynamic_cast<TCoreNamedItem*>(coll->Owner()) : nullptr;
}

// Climbs one level and asks the owner, so a field finds the database through its table.
TCoreDatabase* TCoreSubItem::GetDatabase() const {
  TCoreNamedItem* owner = GetOwnerItem();
  return owner ? owner->GetDatabase() : nullptr;
}

// Takes the place of the direct cast in TCoreNamedItemCollection, which would find no database
// behind an item owner.
TCoreDatabase* TCoreSubItemCollection::GetDatabase() const {
  auto* owner = dynamic_cast<TCoreNamedItem*>(Owner());
  return owner ? owner->GetDatabase() : nullptr;
}

// The whole text is the name: a dot in a column or index name is part of it and does not split off
// a schema.
TCoreNamedItem* TCoreSubItemCollection::FindByText(const std::string& text) const {
  return Find(text, "");
}

// ---- TCoreField ----------------------------------------------------------------------

const TPropTable* TCoreField::Published() const {
  using T = TCoreField;
  // Chained to the named item's table, so Name, Comment and the rest are published too. OnUpdate,
  // Invisible and Identity are copied by Assign but are not listed here, so they are not reachable
  // as properties.
  static const TPropTable table(TCoreNamedItem::Published(),
                                {
                                    Prop::Int64<T>("Size", &T::Size),
                                    Prop::Int64<T>("Precision", &T::Precision),
                                    Prop::Boolean<T>("NotNull", &T::NotNull),
                                    Prop::String<T>("DefaultValue", &T::DefaultValue),
                                    Prop::Boolean<T>("AutoIncrement", &T::AutoIncrement),
                                    Prop::Boolean<T>("Unsigned", &T::Unsigned),
                                    Prop::Enum<T>("FieldType", SQLFieldTypeNames(), &T::FieldType),
                                    Prop::String<T>("TypeName", &T::TypeName),
                                    Prop::Int64<T>("CharOctetLength", &T::CharOctetLength),
                                    Prop::String<T>("Charset", &T::Charset),
                                    Prop::String<T>("Collation", &T::Collation),
                                    Prop::String<T>("Domain", &T::Domain),
                                    Prop::Int64<T>("Increment", &T::Increment),
                                    Prop::Int64<T>("Seed", &T::Seed),
                                    Prop::Boolean<T>("IsArray", &T::IsArray),
                                    Prop::Boolean<T>("IsByteRef", &T::IsByteRef),
                                    Prop::Boolean<T>("IsVector", &T::IsVector),
                                    Prop::Boolean<T>("IsLongBlob", &T::IsLongBlob),
                                });
  return &table;
}

// The field's own members are taken only from another field; the common part follows in any case
// and also decides what happens with a source of an unrelated type. A new member of TCoreField has
// to be added here by hand, or copies lose it.
void TCoreField::Assign(const TPersistent& source) {
  if (auto* f = dynamic_cast<const TCoreField*>(&source)) {
    Size = f->Size;
    Precision = f->Precision;
    NotNull = f->NotNull;
    DefaultValue = f->DefaultValue;
    OnUpdate = f->OnUpdate;
    Invisible = f->Invisible;
    AutoIncrement = f->AutoIncrement;
    Identity = f->Identity;
    Unsigned = f->Unsigned;
    FieldType = f->FieldType;
    TypeName = f->TypeName;
    CharOctetLength = f->CharOctetLength;
    Charset = f->Charset;
    Collation = f->Collation;
    Domain = f->Domain;
    Increment = f->Increment;
    Seed = f->Seed;
    IsArray = f->IsArray;
    IsByteRef = f->IsByteRef;
    IsVector = f->IsVector;
    IsLongBlob = f->IsLongBlob;
  }
  TCoreNamedItem::Assign(source);
}

// The name reported by the server goes before the standard name of FieldType. A name that already
// holds "(" is complete and returned as it is, so "varchar(max)" does not get a second pair of
// parentheses.
std::string TCoreField::GetTypeText() const {
  std::string s = TypeName.empty() ? FieldTypeToSQLName(FieldType) : TypeName;
  if (s.empty() || s.find('(') != std::string::npos) return s;
  // DECIMAL with Size 10 and Precision 2 gives "DECIMAL(10, 2)", and with Precision 0 "DECIMAL(10,
  // 0)". A negative Precision falls through to the sized form, "DECIMAL(10)". VARCHAR with Size 50
  // gives "VARCHAR(50)", and Size 0 leaves the bare name.
  if (IsScaledFieldType(FieldType) && Size > 0 && Precision >= 0)
    s += "(" + std::to_string(Size) + ", " + std::to_string(Precision) + ")";
  else if (IsSizedFieldType(FieldType) && Size > 0)
    s += "(" + std::to_string(Size) + ")";
  return s;
}

// The column definition without its name, in a fixed order of clauses; a clause whose member is
// empty or false is left out.
std::string TCoreField::GetDefinitionText() const {
  std::string s = GetTypeText();
  if (NotNull) s += " NOT NULL";
  if (!Charset.empty()) s += " CHARACTER SET " + Charset;
  if (!Collation.empty()) s += " COLLATE " + Collation;
  // DefaultValue goes in as it stands, so it has to be SQL already: a text default must carry its
  // own quotes.
  if (!DefaultValue.empty()) s += " DEFAULT " + DefaultValue;
  return s;
}

// One line of the column list that TCoreTable::GetDDL puts into CREATE TABLE; there is no trailing
// comma, the caller adds it.
std::string TCoreField::GetDDL() const {
  return QuoteIn(GetDatabase(), Name) + " " + GetDefinitionText();
}

// The names are not quoted, so the list is for reading; JoinQuotedNames is the one that gives
// names fit for a statement.
std::string TCoreFields::GetNamesText() const {
  std::string s;
  for (int i = 0; i < Count(); ++i) {
    if (i) s += ", ";
    s += GetItem(i)->Name;
  }
  return s;
}

// ---- indexes -------------------------------------------------------------------------

const TPropTable* TCoreIndexPart::Published() const {
  using T = TCoreIndexPart;
  // An index part is no named item, so its table starts a chain of its own with a null parent.
  static const TPropTable table(nullptr, {
                                             Prop::Int64<T>("Cardinality", &T::Cardinality),
                                             Prop::String<T>("FieldName", &T::FieldName),
                                             Prop::Boolean<T>("Desc", &T::Desc),
                                             Prop::Integer<T>("Index", &T::Index),
                                         });
  return &table;
}

// An index part has no common named part, so a source of another type goes entirely to
// TPersistent::Assign and nothing is copied here.
void TCoreIndexPart::Assign(const TPersistent& source) {
  auto* p = dynamic_cast<const TCoreIndexPart*>(&source);
  if (!p) {
    TPersistent::Assign(source);
    return;
  }
  Cardinality = p->Cardinality;
  FieldName = p->FieldName;
  Desc = p->Desc;
  Index = p->Index;
  // Copied although it is not among the published properties.
  PrefixLength = p->PrefixLength;
}

const TPropTable* TCoreIndex::Published() const {
  using T = TCoreIndex;
  // Parts is published as an object, so it brings along the properties of every part.
  static const TPropTable table(TCoreNamedItem::Published(),
                                {
                                    Prop::Boolean<T>("Unique", &T::Unique),
                                    Prop::Object<T>("Parts", &T::Parts),
                                    Prop::Boolean<T>("Primary", &T::Primary),
                                    Prop::String<T>("FilterCondition", &T::FilterCondition),
                                    Prop::Enum<T>("IndexType", SQLIndexTypeNames(), &T::IndexType),
                                });
  return &table;
}

// Members of an index are copied only from another index; the name and the other common members
// come last, from the base class.
void TCoreIndex::Assign(const TPersistent& source) {
  if (auto* ix = dynamic_cast<const TCoreIndex*>(&source)) {
    Unique = ix->Unique;
    Primary = ix->Primary;
    IndexType = ix->IndexType;
    FilterCondition = ix->FilterCondition;
    // When an index is assigned to itself, the list must not be copied onto itself, since a
    // collection that is emptied before it is filled would lose its parts.
    if (&ix->Parts != &Parts) Parts.Assign(ix->Parts);
  }
  TCoreNamedItem::Assign(source);
}

// The column list without parentheses, such as "[Name], [Date] DESC" with bracket quotes.
// Ascending order is not written, being the default in SQL. Used for CREATE INDEX here and for
// PRIMARY KEY in TCoreTable::GetDDL.
std::string TCoreIndex::GetPartsText() const {
  TCoreDatabase* db = GetDatabase();
  std::string s;
  for (int i = 0; i < Parts.Count(); ++i) {
    const TCoreIndexPart* p = Parts.GetItem(i);
    if (i) s += ", ";
    s += QuoteIn(db, p->FieldName);
    if (p->Desc) s += " DESC";
  }
  return s;
}

// A complete statement with its closing semicolon. The owner's qualified name is used; an index
// that is in no table leaves the name after ON empty.
std::string TCoreIndex::GetDDL() const {
  TCoreNamedItem* owner = GetOwnerItem();
  std::string table = owner ? owner->GetQualifiedName(true) : std::string();
  // With no parts but a FilterCondition, that text takes the place of the column list; as soon as
  // there is one part, only the parts are written.
  std::string body = Parts.Count() == 0 && !FilterCondition.empty() ? FilterCondition : GetPartsText();
  return std::string("CREATE ") + (Unique ? "UNIQUE " : "") +
         (IndexType == TSQLIndexType::sqlitClustered ? "CLUSTERED " : "") + "INDEX " + QuoteIn(GetDatabase(), Name) +
         " ON " + table + "\r\n    (" + body + ");";
}

// ---- foreign keys --------------------------------------------------------------------

const TPropTable* TCoreForeignKey::Published() const {
  using T = TCoreForeignKey;
  // Both actions share one name list. The two column lists are objects, so they are published with
  // their own content.
  static const TPropTable table(TCoreNamedItem::Published(),
                                {
                                    Prop::String<T>("ForeignTableName", &T::ForeignTableName),
                                    Prop::String<T>("ForeignTableSchema", &T::ForeignTableSchema),
                                    Prop::Enum<T>("UpdateAction", ForeignKeyActionNames(), &T::UpdateAction),
                                    Prop::Enum<T>("DeleteAction", ForeignKeyActionNames(), &T::DeleteAction),
                                    Prop::Object<T>("ForeignKeyColumns", &T::ForeignKeyColumns),
                                    Prop::Object<T>("KeyColumns", &T::KeyColumns),
                                    Prop::String<T>("ForeignTableCatalog", &T::ForeignTableCatalog),
                                    Prop::Enum<T>("Deferrability", ForeignKeyDeferrabilityNames(), &T::Deferrability),
                                    Prop::String<T>("ForeignPKName", &T::ForeignPKName),
                                });
  return &table;
}

void TCoreForeignKey::Assign(const TPersistent& source) {
  if (auto* fk = dynamic_cast<const TCoreForeignKey*>(&source)) {
    ForeignTableName = fk->ForeignTableName;
    ForeignTableSchema = fk->ForeignTableSchema;
    UpdateAction = fk->UpdateAction;
    DeleteAction = fk->DeleteAction;
    // On self-assignment the two lists are skipped, because assigning a list to itself could clear
    // it before it is read; the plain members are harmless to copy onto themselves.
    if (fk != this) {
      ForeignKeyColumns.Assign(fk->ForeignKeyColumns);
      KeyColumns.Assign(fk->KeyColumns);
    }
    ForeignTableCatalog = fk->ForeignTableCatalog;
    Deferrability = fk->Deferrability;
    ForeignPKName = fk->ForeignPKName;
  }
  TCoreNamedItem::Assign(source);
}

// Only the clause from FOREIGN KEY on, without a constraint name or semicolon; TCoreTable::GetDDL
// wraps it in ALTER TABLE.
std::string TCoreForeignKey::GetDDL() const {
  TCoreDatabase* db = GetDatabase();
  std::string ref = QuoteIn(db, ForeignTableName);
  // The reference is built from the inside out, so the schema must be put in front before the
  // catalog: table "t", then "s"."t", then "c"."s"."t". Each part is quoted by itself, as the dots
  // must stay outside the quotes.
  if (!ForeignTableSchema.empty()) ref = QuoteIn(db, ForeignTableSchema) + "." + ref;
  // The catalog is written only if it differs from this database's name under its own case rule.
  // Without a database there is nothing to compare with, so a catalog that is set is always
  // written.
  if (!ForeignTableCatalog.empty() && !(db && SameName(ForeignTableCatalog, db->GetName(), db->IsCaseSensitive())))
    ref = QuoteIn(db, ForeignTableCatalog) + "." + ref;
  // With no foreign columns known the parenthesis is dropped altogether; in standard SQL the key
  // then refers to the primary key of the other table.
  std::string refCols;
  if (ForeignKeyColumns.Count() > 0) {
    refCols = "(";
    for (int i = 0; i < ForeignKeyColumns.Count(); ++i) refCols += (i ? ", " : "") + QuoteIn(db, ForeignKeyColumns[i]);
    refCols += ")";
  }
  std::string keyCols;
  // Referencing columns pair up with referenced ones by position, so both lists have to stay in
  // the same order.
  for (int i = 0; i < KeyColumns.Count(); ++i) keyCols += (i ? ", " : "") + QuoteIn(db, KeyColumns[i]);
  return "FOREIGN KEY (" + keyCols + ") REFERENCES " + ref + refCols + "\r\n    ON UPDATE " +
         ForeignKeyActionToSQL(UpdateAction) + " ON DELETE " + ForeignKeyActionToSQL(DeleteAction);
}

// ---- tables and views ----------------------------------------------------------------

const TPropTable* TCoreTable::Published() const {
  using T = TCoreTable;
  // The collections are published through accessors, since they may not exist yet; reading the
  // property creates them.
  static const TPropTable table(
      TCoreNamedItem::Published(),
      {
          Prop::Object<T>("Fields", [](T& t) -> TPersistent* { return &t.Fields(); }),
          Prop::Object<T>("ForeignKeys", [](T& t) -> TPersistent* { return &t.ForeignKeys(); }),
          Prop::Object<T>("Indexes", [](T& t) -> TPersistent* { return &t.Indexes(); }),
      });
  return &table;
}

// Created on the first request, so the reference is always valid. This happens inside a const
// method, which means that even reading a fresh table from two threads at once is not safe.
TCoreFields& TCoreTable::Fields() const {
  if (!FFields) FFields = const_cast<TCoreTable*>(this)->CreateFields();
  return *FFields;
}

// Made on demand like the fields; a table without foreign keys gives an empty collection, not
// null.
TCoreForeignKeys& TCoreTable::ForeignKeys() const {
  if (!FForeignKeys) FForeignKeys = const_cast<TCoreTable*>(this)->CreateForeignKeys();
  return *FForeignKeys;
}

TCoreIndexes& TCoreTable::Indexes() const {
  if (!FIndexes) FIndexes = const_cast<TCoreTable*>(this)->CreateIndexes();
  return *FIndexes;
}

// The new collection gets this table as its owner, which is what lets its items climb to the table
// and its database.
std::unique_ptr<TCoreFields> TCoreTable::CreateFields() {
  return std::make_unique<TCoreFields>(this);
}
std::unique_ptr<TCoreIndexes> TCoreTable::CreateIndexes() {
  return std::make_unique<TCoreIndexes>(this);
}
std::unique_ptr<TCoreForeignKeys> TCoreTable::CreateForeignKeys() {
  return std::make_unique<TCoreForeignKeys>(this);
}

// The three collections are skipped on self-assignment, where clearing the target would also empty
// the source. Collation and LeftOutIndexes are copied here although they are not published.
void TCoreTable::Assign(const TPersistent& source) {
  if (auto* t = dynamic_cast<const TCoreTable*>(&source); t && t != this) {
    Fields().Assign(t->Fields());
    Indexes().Assign(t->Indexes());
    ForeignKeys().Assign(t->ForeignKeys());
    Collation = t->Collation;
    LeftOutIndexes = t->LeftOutIndexes;
  }
  TCoreNamedItem::Assign(source);
}

// Writes the whole script of a table in an order that can be run from top to bottom: CREATE TABLE,
// the primary key, the other indexes, then the foreign keys, with blank lines between the blocks.
std::string TCoreTable::GetDDL() const {
  TCoreDatabase* db = GetDatabase();
  std::string table = GetQualifiedName(true);
  std::string fields;
  for (int i = 0; i < Fields().Count(); ++i) fields += (i ? ",\r\n    " : "    ") + Fields().GetItem(i)->GetDDL();
  std::string s = "CREATE TABLE " + table + "(\r\n" + fields + "\r\n);";

  // Keys are added by ALTER TABLE. A key without a name is added without the CONSTRAINT words,
  // which leaves the name to the server.
  auto wrap = [&](const std::string& name, const std::string& body) {
    if (name.empty()) return "ALTER TABLE " + table + "\r\n    ADD " + body + ";";
    return "ALTER TABLE " + table + "\r\n    ADD CONSTRAINT " + QuoteIn(db, name) + "\r\n    " + body + ";";
  };
  // Empty blocks add nothing, so a table without indexes or keys leaves no stray blank lines.
  auto block = [&](const std::string& text) {
    if (!text.empty()) s += "\r\n\r\n" + text;
  };

  const TCoreIndexes& ix = Indexes();
  // Should more than one index be flagged Primary, the last one becomes the primary key, and the
  // others are written as ordinary indexes below.
  const TCoreIndex* pk = nullptr;
  for (int i = 0; i < ix.Count(); ++i)
    if (ix.GetItem(i)->Primary) pk = ix.GetItem(i);
  if (pk) block(wrap(pk->Name, "PRIMARY KEY (" + pk->GetPartsText() + ")"));

  std::string others;
  for (int i = 0; i < ix.Count(); ++i) {
    // Compared by pointer, so just the index already written as the primary key is left out.
    if (ix.GetItem(i) == pk) continue;
    if (!others.empty()) others += "\r\n\r\n";
    others += ix.GetItem(i)->GetDDL();
  }
  block(others);

  std::string keys;
  const TCoreForeignKeys& fks = ForeignKeys();
  for (int i = 0; i < fks.Count(); ++i) {
    if (i) keys += "\r\n\r\n";
    // The key's own GetDDL gives the clause from FOREIGN KEY on, and wrap adds the statement and
    // the constraint name around it.
    keys += wrap(fks.GetItem(i)->Name, fks.GetItem(i)->GetDDL());
  }
  block(keys);
  return s;
}

const TPropTable* TCoreView::Published() const {
  using T = TCoreView;
  static const TPropTable table(TCoreNamedItem::Published(),
                                {Prop::Object<T>("Fields", [](T& v) -> TPersistent* { return &v.Fields(); })});
  return &table;
}

// Same rule as for a table: made on first use, with the view as owner.
TCoreFields& TCoreView::Fields() const {
  if (!FFields) FFields = const_cast<TCoreView*>(this)->CreateFields();
  return *FFields;
}

std::unique_ptr<TCoreFields> TCoreView::CreateFields() {
  return std::make_unique<TCoreFields>(this);
}

// The common part is copied first and the fields after it; a source that is a named item but no
// view gives only the common part.
void TCoreView::Assign(const TPersistent& source) {
  TCoreNamedItem::Assign(source);
  if (auto* v = dynamic_cast<const TCoreView*>(&source); v && v != this) Fields().Assign(v->Fields());
}

// ---- data types ----------------------------------------------------------------------

const TPropTable* TDataTypeInfo::Published() const {
  using T = TDataTypeInfo;
  static const TPropTable table(nullptr, {
                                             Prop::String<T>("TypeName", &T::TypeName),
                                             Prop::Enum<T>("SQLFieldType", SQLFieldTypeNames(), &T::SQLFieldType),
                                         });
  return &table;
}

// The type name and its field type travel together; other sources are left to TPersistent::Assign.
void TDataTypeInfo::Assign(const TPersistent& source) {
  auto* d = dynamic_cast<const TDataTypeInfo*>(&source);
  if (!d) {
    TPersistent::Assign(source);
    return;
  }
  TypeName = d->TypeName;
  SQLFieldType = d->SQLFieldType;
}

// Letter case never counts here, whatever the database says about object names, so "VARCHAR" finds
// "varchar".
TDataTypeInfo* TDataTypeInfoCollection::FindType(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(Items(i)->TypeName, name, false)) return Items(i);
  return nullptr;
}

// Returns the entry of that name, a new one only if there is none, so the collection keeps one
// entry for a name as long as entries come in through here.
TDataTypeInfo* TDataTypeInfoCollection::AddType(const std::string& name, TSQLFieldType type) {
  if (TDataTypeInfo* d = FindType(name)) {
    // A known type is not overwritten by a later call; only an entry still unknown is filled in.
    // Adding "money" first as unknown and then as currency leaves it as currency, and a third type
    // changes nothing.
    if (d->SQLFieldType == TSQLFieldType::sqlftUnknown) d->SQLFieldType = type;
    return d;
  }
  TDataTypeInfo* d = Add();
  d->TypeName = name;
  d->SQLFieldType = type;
  return d;
}

// ---- TCoreDatabase -------------------------------------------------------------------

TCoreDatabase::TCoreDatabase() = default;
TCoreDatabase::~TCoreDatabase() = default;

const TPropTable* TCoreDatabase::Published() const {
  using T = TCoreDatabase;
  // The connection settings and the object tree in one table. Name goes through its getter and
  // setter instead of a member. Warnings are not published, and neither is ServerKind.
  static const TPropTable table(
      nullptr,
      {
          Prop::Object<T>("Tables", [](T& d) -> TPersistent* { return &d.Tables(); }),
          Prop::Boolean<T>("ShowSystemObjects", &T::ShowSystemObjects),
          Prop::Object<T>("UsedSchemaNames", &T::UsedSchemaNames),
          Prop::Object<T>("DataTypes", &T::DataTypes),
          Prop::Integer<T>("ConnectionTimeout", &T::ConnectionTimeout),
          Prop::Enum<T>("IsolationLevel", IsolationLevelNames(), &T::IsolationLevel),
          Prop::Boolean<T>("UseTransaction", &T::UseTransaction),
          Prop::Integer<T>("CommandTimeout", &T::CommandTimeout),
          Prop::String<T>("Login", &T::Login),
          Prop::String<T>("Password", &T::Password),
          Prop::Object<T>("Views", [](T& d) -> TPersistent* { return &d.Views(); }),
          Prop::String<T>(
              "Name", [](const T& d) { return d.GetName(); }, [](T& d, const std::string& v) { d.SetName(v); }),
          // Read-only: loading leaves the server's version alone.
          Prop::Integer<T>(
              "ServerVersion", [](const T& d) { return d.GetServerVersion(); }, [](T&, int32_t) {}),
      });
  return &table;
}

// Made on first use like the collections of a table. RefreshCollection compares with FTables
// itself and not with this method, because a mere comparison should not create anything.
TCoreTables& TCoreDatabase::Tables() const {
  if (!FTables) FTables = const_cast<TCoreDatabase*>(this)->CreateTables();
  return *FTables;
}

TCoreViews& TCoreDatabase::Views() const {
  if (!FViews) FViews = const_cast<TCoreDatabase*>(this)->CreateViews();
  return *FViews;
}

std::unique_ptr<TCoreTables> TCoreDatabase::CreateTables() {
  return std::make_unique<TCoreTables>(this);
}
std::unique_ptr<TCoreViews> TCoreDatabase::CreateViews() {
  return std::make_unique<TCoreViews>(this);
}

// The objects are dropped whatever DoDisconnect reports, and its answer is returned afterwards. If
// it raises, Clear is not reached and the objects stay.
bool TCoreDatabase::Disconnect() {
  bool result = DoDisconnect();
  Clear();
  return result;
}

// Empties the collections but keeps the collection objects, so references from Tables() and
// Views() stay usable while pointers to single tables do not. Connection settings are untouched.
void TCoreDatabase::Clear() {
  Tables().Clear();
  Views().Clear();
  UsedSchemaNames.Clear();
  DataTypes.Clear();
  ClearWarnings();
}

// Decides how names are compared in IndexOf and in TCoreTableIndex. A kind not listed is treated
// as ignoring case.
bool TCoreDatabase::IsCaseSensitive() const {
  switch (ServerKind) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 9:
    case 10:
      return true;
    default:
      return false;
  }
}

// The switch works on the same numbers as IsCaseSensitive, and each kind listed here is listed
// there as well. It governs whether NameSpace takes part in lookups and in qualified names.
bool TCoreDatabase::HasSchemas() const {
  switch (ServerKind) {
    case 1:
    case 3:
    case 6:
    case 9:
      return true;
    default:
      return false;
  }
}

// A zero character means that names of this kind are not quoted at all, and QuoteName and
// UnquoteName then return their text unchanged.
char TCoreDatabase::GetOpenQuoteChar() const {
  // The member ServerKind does not hide the namespace of the same name: before "::" the language
  // looks only for namespaces and types.
  switch (ServerKind) {
    case ServerKind::MSSQL:
    case ServerKind::Access:
      return '[';
    case ServerKind::MySQL:
      return '`';
    case ServerKind::Oracle:
      return '"';
    default:
      return '\0';
  }
}

// Has to be kept in step with GetOpenQuoteChar: a kind that has only one of the two characters
// would not be quoted by QuoteName.
char TCoreDatabase::GetCloseQuoteChar() const {
  switch (ServerKind) {
    case ServerKind::MSSQL:
    case ServerKind::Access:
      return ']';
    case ServerKind::MySQL:
      return '`';
    case ServerKind::Oracle:
      return '"';
    default:
      return '\0';
  }
}

// Can be applied twice without harm: a name that is already properly quoted is returned as it is.
// With brackets, a]b becomes [a]]b], which stays so on a second call, whereas [a]b] is no complete
// quoted name and becomes [[a]]b]]].
std::string TCoreDatabase::QuoteName(const std::string& text) const {
  char open = GetOpenQuoteChar(), close = GetCloseQuoteChar();
  if (!open || !close || text.empty() || IsQuotedIdentifier(text, open, close)) return text;
  return QuoteText(text, open, close);
}

// Undoes QuoteName; a text without quotes around it is returned unchanged.
std::string TCoreDatabase::UnquoteName(const std::string& text) const {
  return DequoteText(text, GetOpenQuoteChar(), GetCloseQuoteChar());
}

// The schema is left out when it is empty or the server kind has none. With schemas and bracket
// quotes, "dbo" and "Orders" give [dbo].[Orders], or dbo.Orders when quote is false. The two parts
// are quoted singly, since one pair of quotes around both would make them a single name.
std::string TCoreDatabase::GetQualifiedName(const std::string& name, const std::string& schema, bool quote) const {
  std::string s;
  if (HasSchemas() && !schema.empty()) s = (quote ? QuoteName(schema) : schema) + ".";
  return s + (quote ? QuoteName(name) : name);
}

// For a text that may carry its schema, as in a project setting. Without schemas a dot belongs to
// the name, so the text is quoted as a whole.
std::string TCoreDatabase::QuoteQualifiedName(const std::string& text) const {
  if (HasSchemas()) return GetQualifiedName(ExtractNamePart(text), ExtractSchemaPart(text), true);
  return QuoteName(text);
}

// Compared letter by letter, so "sys" is a system schema and "SYS" is not; kinds other than MSSQL
// have none here.
bool TCoreDatabase::IsSystemSchema(const std::string& schema) const {
  return ServerKind == ServerKind::MSSQL && (schema == "INFORMATION_SCHEMA" || schema == "sys");
}

// The collection is emptied before a provider is looked for, so it ends up empty when none exists
// or when the provider fails at once. The collection's owner decides the path: sub collections are
// filled by their item's provider and get no warnings, collections of the database by the provider
// of the database.
void TCoreDatabase::RefreshCollection(TCoreNamedItemCollection& collection, bool namesOnly) {
  collection.Clear();
  if (auto* item = dynamic_cast<TCoreNamedItem*>(collection.Owner())) {
    // The item chooses the provider by collection, as one table has several; its default answer is
    // null, which raises below.
    const TRefreshCollectionProvider* provider = item->GetRefreshProvider(collection);
    if (!provider)
      throw Exception("No refresh provider for " + collection.ClassName() + " of " + item->ClassName() + " " +
                      item->GetQualifiedName(false));
    provider->Refresh(*this, item, namesOnly, collection);
    return;
  }
  const TRefreshCollectionProvider* provider = GetRefreshProvider(collection);
  if (!provider) throw Exception("No refresh provider for " + collection.ClassName() + " of database " + GetName());
  provider->Refresh(*this, nullptr, namesOnly, collection);
  // Only tables and views are expected to have fields, so only they are tested for missing ones.
  bool objects = &collection == FTables.get() || &collection == FViews.get();
  for (int i = 0; i < collection.Count(); ++i) {
    TCoreNamedItem* item = collection.GetItem(i);
    // Gathers each schema name once, in the order of first appearance; earlier names are kept, so
    // a refresh adds to the list and does not rebuild it.
    if (!item->NameSpace.empty() && UsedSchemaNames.IndexOf(item->NameSpace) < 0) UsedSchemaNames.Add(item->NameSpace);
    // After a names-only read the fields have not been asked for, and their absence would say
    // nothing.
    if (namesOnly || !objects) continue;
    auto* owner = dynamic_cast<ICoreFieldsOwner*>(item);
    if (owner && owner->GetFields().Count() == 0)
      AddWarning(TCoreWarningMessage::NoFields, item->Name, item->NameSpace);
  }
}

// The texts are kept, not pointers to the items, so a warning remains readable after the object it
// speaks of is gone.
void TCoreDatabase::AddWarning(int32_t code, const std::string& objectName, const std::string& schemaName,
                               const std::string& subObjectName) {
  FWarnings.push_back({code, objectName, schemaName, subObjectName});
}

// Returns null outside the range instead of raising. The pointer leads into the list of warnings,
// so it should not be held while warnings are added or cleared.
const TCoreWarningMessage* TCoreDatabase::GetWarning(int index) const {
  if (index < 0 || index >= GetWarningCount()) return nullptr;
  return &FWarnings[index];
}

// Copies how to connect, not what was read; CopyObjectsTo does the other half. A null target is
// accepted and ignored.
void TCoreDatabase::CopyConnectionTo(TCoreDatabase* other) const {
  if (!other) return;
  other->SetName(GetName());
  other->Login = Login;
  other->Password = Password;
  other->ShowSystemObjects = ShowSystemObjects;
  other->ConnectionTimeout = ConnectionTimeout;
  other->CommandTimeout = CommandTimeout;
  other->IsolationLevel = IsolationLevel;
  other->UseTransaction = UseTransaction;
  // Goes along with the settings because quoting, case and schema rules of the target all follow
  // from it.
  other->ServerKind = ServerKind;
  auto* from = dynamic_cast<const ISSHCore*>(this);
  auto* to = dynamic_cast<ISSHCore*>(other);
  // The SSH settings are copied only when both sides support them; between a database with SSH and
  // one without, they are silently left out.
  if (from && to) {
    to->SetSSHEnabled(from->GetSSHEnabled());
    to->SetSSHHost(from->GetSSHHost());
    to->SetSSHUseKeyFile(from->GetSSHUseKeyFile());
    to->SetSSHLogin(from->GetSSHLogin());
    to->SetSSHPassword(from->GetSSHPassword());
    to->SetSSHPort(from->GetSSHPort());
    to->SetSSHKeyFile(from->GetSSHKeyFile());
  }
}

// Searches views, then tables, then the fields, indexes and foreign keys of each table, and
// returns the first hit or null. The result is a plain pointer that belongs to its collection,
// good until that item is deleted or refreshed.
TCoreNamedItem* TCoreDatabase::FindItemById(TCoreItemId id) const {
  if (TCoreNamedItem* v = Views().FindById(id)) return v;
  if (TCoreNamedItem* t = Tables().FindById(id)) return t;
  for (int i = 0; i < Tables().Count(); ++i) {
    TCoreTable* t = Tables().GetItem(i);
    if (TCoreNamedItem* f = t->Fields().FindById(id)) return f;
    if (TCoreNamedItem* x = t->Indexes().FindById(id)) return x;
    if (TCoreNamedItem* k = t->ForeignKeys().FindById(id)) return k;
  }
  return nullptr;
}

// A choice by server kind alone; a kind not listed answers false.
bool TCoreDatabase::PrefersForwardOnlyCursor() const {
  switch (ServerKind) {
    case 1:
    case 3:
    case 4:
    case 9:
    case 10:
      return true;
    default:
      return false;
  }
}

// Recognises a primary key index by its name, in any letter case, for the two kinds listed. On
// Access both "Primary" and "PrimaryKey" count, on MySQL only the second.
bool TCoreDatabase::IsPrimaryKeyName(const std::string& name) const {
  if (ServerKind == ServerKind::MySQL) return SameText(name, "primarykey");
  if (ServerKind == ServerKind::Access) return SameText(name, "primary") || SameText(name, "primarykey");
  return false;
}

// True unless the kind is named here, so a newly added kind counts as supporting foreign keys
// until this line says otherwise.
bool TCoreDatabase::SupportsForeignKeys() const {
  return ServerKind != ServerKind::Genesis;
}

// Settles a field after it was read, in three steps that build on each other: the type name
// decides FieldType, then server rules adjust type, default and auto increment, and last the Size
// and Precision that the final type does not use are cleared.
void TCoreDatabase::NormalizeField(TCoreTable& table, TCoreField& field) {
  const std::string t = LowerCase(field.TypeName);
  auto starts = [&](std::string_view p) { return StartsStr(p, t); };
  auto has = [&](std::string_view w) { return t.find(w) != std::string::npos; };
  auto set = [&](FT v) { field.FieldType = v; };

  // The first match wins, and a name that matches nothing keeps the FieldType it came with. Most
  // tests look at the start of the name, so a length after it does no harm; "date" and "time" must
  // match in full, or they would also catch longer names that begin alike.
  if (starts("nchar"))
    set(FT::sqlftWChar);
  else if (starts("char") || starts("bpchar"))
    set(FT::sqlftChar);
  else if (starts("varchar"))
    set(FT::sqlftVarchar);
  else if (starts("nvarchar"))
    set(FT::sqlftWVarchar);
  else if (starts("timestamp"))
    set(FT::sqlftTimestamp);
  else if (starts("text"))
    set(FT::sqlftLongvarchar);
  else if (starts("ntext"))
    set(FT::sqlftWLongvarchar);
  else if (starts("sysname"))
    set(FT::sqlftVarchar);
  else if (starts("uniqueidentifier"))
    set(FT::sqlftGUID);
  else if (starts("sql_variant") && ServerKind == ServerKind::MSSQL) {
    set(FT::sqlftBinary);
    // The field has become a binary type, which is a sized one, so this length survives the
    // clean-up at the end.
    field.Size = 8000;
  } else if (t == "blob" || starts("blob ") || starts("bytea"))
    set(FT::sqlftLongvarbinary);
  else if (t == "xmltype" || t == "sys.xmltype" || t == "xml")
    set(FT::sqlftXml);
  else if (starts("datetime") || starts("smalldatetime"))
    set(FT::sqlftDatetime);
  else if (t == "date")
    set(FT::sqlftDate);
  else if (t == "time")
    set(FT::sqlftTime);
  else if (t == "bigint")
    set(FT::sqlftBigint);
  else if (starts("interval month"))
    set(FT::sqlftIntervalMonth);
  else if (starts("interval year"))
    set(has("month") ? FT::sqlftIntervalYearToMonth : FT::sqlftIntervalYear);
  else if (starts("interval day"))
    set(has("hour")     ? FT::sqlftIntervalDayToHour
        : has("minute") ? FT::sqlftIntervalDayToMinute
        : has("second") ? FT::sqlftIntervalDayToSecond
                        : FT::sqlftIntervalDay);
  else if (starts("interval hour"))
    set(has("minute")   ? FT::sqlftIntervalHourToMinute
        : has("second") ? FT::sqlftIntervalHourToSecond
                        : FT::sqlftIntervalHour);
  else if (starts("interval minute"))
    set(has("second") ? FT::sqlftIntervalMinuteToSecond : FT::sqlftIntervalMinute);
  else if (starts("interval second"))
    set(FT::sqlftIntervalSecond);
  else if (starts("varbinary(max)"))
    set(FT::sqlftVarbinaryMax);

  if (ServerKind == ServerKind::MSSQL) {
    // The type name can carry the property, as in "int identity". The leading space makes sure it
    // is a word after the type and not the start of the name.
    if (has(" identity")) field.AutoIncrement = true;
    if (field.FieldType == FT::sqlftTimestamp && field.Size == 0) field.FieldType = FT::sqlftDatetime;
    if (!field.DefaultValue.empty()) {
      // Line breaks and blanks go first, or the parentheses would not be the first and last
      // characters. One pair is then removed: " (getdate()) " becomes "getdate()", and "((0))"
      // becomes "(0)".
      std::string d = TrimRightChars(TrimLeftChars(field.DefaultValue, "\r\n "), "\r\n ");
      if (d.size() >= 2 && d.front() == '(' && d.back() == ')') d = d.substr(1, d.size() - 2);
      // A default kept as an object of its own arrives as its whole CREATE DEFAULT statement; only
      // the value after " as " is of use, and the 4 skips those four characters. "create default
      // zero as 0" becomes "0".
      if (ContainsText(d, "create default ")) {
        size_t p = LowerCase(d).find(" as ");
        if (p != std::string::npos) d = d.substr(p + 4);
      }
      field.DefaultValue = d;
    }
    // No length on a variable-length type means the MAX form. This must come after the names were
    // mapped: "nvarchar(max)" first becomes sqlftWVarchar by its start and, with Size 0,
    // sqlftNVarcharMax here.
    if (field.Size == 0) {
      if (field.FieldType == FT::sqlftWVarchar)
        field.FieldType = FT::sqlftNVarcharMax;
      else if (field.FieldType == FT::sqlftVarchar)
        field.FieldType = FT::sqlftVarcharMax;
      else if (field.FieldType == FT::sqlftVarbinary)
        field.FieldType = FT::sqlftVarbinaryMax;
    }
  }
  // PostgreSQL numbers a serial column through a default that calls nextval, so the default itself
  // tells that the column counts by itself.
  if (ServerKind == ServerKind::PostgreSQL && StartsText("nextval", field.DefaultValue)) field.AutoIncrement = true;
  // NOT NULL together with DEFAULT NULL contradicts itself, and GetDefinitionText would write
  // both.
  if (field.NotNull && SameText(field.DefaultValue, "NULL")) field.DefaultValue.clear();
  // Works on the final type. A bigint with Size 20 keeps it as an integer, a text column's Size
  // goes to 0, and Precision stays only where two numbers are written. Stale numbers would
  // otherwise reach comparisons and the DDL.
  if (field.FieldType != FT::sqlftUnknown) {
    if (field.Size != 0 && !IsSizedFieldType(field.FieldType) && !IsIntegerFieldType(field.FieldType) &&
        field.FieldType != FT::sqlftGUID)
      field.Size = 0;
    if (field.Precision != 0 && !IsScaledFieldType(field.FieldType)) field.Precision = 0;
  } else {
    // An unknown type does not stop the reading: Size and Precision stay as they were read, and
    // the warning names table and field.
    AddWarning(TCoreWarningMessage::UnknownDataType, table.Name, table.NameSpace, field.Name);
  }
}

namespace {
// Columns are compared by position and with exact letter case, so an index on (a, b) is not the
// same as one on (b, a).
bool SameParts(const TCoreIndex& a, const TCoreIndex& b) {
  if (a.Parts.Count() != b.Parts.Count()) return false;
  for (int i = 0; i < a.Parts.Count(); ++i)
    if (a.Parts.GetItem(i)->FieldName != b.Parts.GetItem(i)->FieldName) return false;
  return true;
}
}  // namespace

// Goes through every pair of indexes of each table and keeps one of those on the same columns. A
// dropped index that had a name of its own is noted in LeftOutIndexes, so that it can be reported.
void TCoreDatabase::RemoveDuplicateIndexes() {
  for (int t = 0; t < Tables().Count(); ++t) {
    TCoreTable& table = *Tables().GetItem(t);
    TCoreIndexes& ix = table.Indexes();
    // The index given up is named with the one that serves in its place.
    auto leftOut = [&](const TCoreIndex& gone, const TCoreIndex& kept) {
      // An index without a name gives nothing to report.
      if (gone.Name.empty()) return;
      const std::string what = kept.Primary  ? std::string("the PRIMARY KEY")
                               : kept.Unique ? "the UNIQUE index " + kept.Name
                                             : "the index " + kept.Name;
      const std::string reason = "left out: it has the same columns as " + what + ", which serves in its place";
      // A name is noted once, with the reason found first, even if this method runs again on the
      // table.
      for (const auto& l : table.LeftOutIndexes)
        if (l.Name == gone.Name) return;
      table.LeftOutIndexes.push_back({gone.Name, reason});
    };
    int a = 0;
    while (a < ix.Count()) {
      bool aDeleted = false;
      int b = a + 1;
      while (b < ix.Count()) {
        // Fetched anew in every round, since a deletion moves the later indexes down by one.
        TCoreIndex* A = ix.GetItem(a);
        TCoreIndex* B = ix.GetItem(b);
        if (!SameParts(*A, *B)) {
          ++b;
          continue;
        }
        // The primary key wins over a unique index, and that over a plain one; between equals the
        // earlier stays. For a plain index followed by a unique one on the same columns the result
        // is false, so the first is deleted and uniqueness is not lost.
        bool deleteB = A->Primary ? true : B->Primary ? false : A->Unique ? true : B->Unique ? false : true;
        TCoreIndex* kept = deleteB ? A : B;
        TCoreIndex* gone = deleteB ? B : A;
        // An unnamed survivor takes over the name of the one that goes; the name lives on, so
        // nothing is noted as left out.
        if (kept->Name.empty()) {
          kept->Name = gone->Name;
        } else if (gone->Name != kept->Name) {
          // Has to happen before the deletion below, as both references point into the collection.
          leftOut(*gone, *kept);
        }
        if (deleteB) {
          // The position b is not advanced, because the next index has just moved into it.
          ix.Delete(b);
        } else {
          // The index being compared is itself gone, so the inner loop ends. The outer position
          // stays too: the next index now stands at a and has to be compared from the start.
          ix.Delete(a);
          aDeleted = true;
          break;
        }
      }
      if (!aDeleted) ++a;
    }
  }
}

// Replaces the tables and views of the target with copies. Copying onto itself is refused quietly,
// since it would clear the very objects to be copied; settings are left to CopyConnectionTo.
void TCoreDatabase::CopyObjectsTo(TCoreDatabase& other) const {
  if (&other == this) return;
  other.Tables().Assign(Tables());
  other.Views().Assign(Views());
}

// The general database knows no way to list databases; clearing the list makes sure the caller
// does not take older entries for an answer.
void TCoreDatabase::GetDatabaseNames(TStringList& list) {
  list.Clear();
}

// ---- free routines -------------------------------------------------------------------

TServerKind ServerKindFromConnectionString(const std::string& connectionString) {
  // Looks for the provider's name anywhere in the string, in any letter case:
  // "Provider=SQLOLEDB.1" gives MSSQL. The tests run in order, so the first name found decides,
  // and a string with none of them gives Unknown.
  std::string s = UpperCase(connectionString);
  auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
  if (has("MICROSOFT.JET")) return ServerKind::Access;
  if (has("SQLOLEDB") || has("SQLNCLI")) return ServerKind::MSSQL;
  if (has("FIL=PARADOX")) return ServerKind::Paradox;
  if (has("MSDAORA") || has("ORAOLEDB")) return ServerKind::Oracle;
  if (has("IBOLE")) return ServerKind::InterBase;
  return ServerKind::Unknown;
}

// The flag would normally come from IsCaseSensitive, to treat prefixes by the same rule as whole
// names.
bool StartsWithText(std::string_view prefix, std::string_view text, bool caseSensitive) {
  return caseSensitive ? StartsStr(prefix, text) : StartsText(prefix, text);
}

// A column list for a statement, quoted by the rules of the given database; an empty list gives an
// empty text.
std::string JoinQuotedNames(const TCoreDatabase& database, const TStringList& names) {
  std::string s;
  for (int i = 0; i < names.Count(); ++i) {
    if (i) s += ", ";
    s += database.QuoteName(names[i]);
  }
  return s;
}

// Each character of chars counts by itself, not as a sequence. A text made up of nothing else
// gives an empty result.
std::string TrimLeftChars(std::string_view text, std::string_view chars) {
  size_t i = text.find_first_not_of(chars);
  return i == std::string_view::npos ? std::string() : std::string(text.substr(i));
}

std::string TrimRightChars(std::string_view text, std::string_view chars) {
  // The position is that of the last character to keep, hence the length of i + 1.
  size_t i = text.find_last_not_of(chars);
  return i == std::string_view::npos ? std::string() : std::string(text.substr(0, i + 1));
}

namespace {
// Position of the "." that splits "schema.name", or npos.
size_t SchemaDot(const std::string& text) {
  size_t dot = text.find('.');
  // A dot at the very end has no name behind it, so "Orders." stays whole. A dot at the start does
  // split, into an empty schema and the name.
  if (dot == std::string::npos || dot + 1 >= text.size()) return std::string::npos;
  // A dot inside parentheses belongs to an argument: "f(a.b)" is not split, while "dbo.f(a.b)" is
  // split at its first dot.
  size_t paren = text.find('(');
  if (paren != std::string::npos && paren < dot) return std::string::npos;
  return dot;
}
}  // namespace

// Only the first dot counts, so "a.b.c" gives "b.c" here and "a" in ExtractSchemaPart. Without a
// split the whole text is the name, so the two results always belong together.
std::string ExtractNamePart(const std::string& text) {
  size_t dot = SchemaDot(text);
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

std::string ExtractSchemaPart(const std::string& text) {
  size_t dot = SchemaDot(text);
  return dot == std::string::npos ? std::string() : text.substr(0, dot);
}

// Removes the outer quotes and halves doubled closing ones: [a]]b] becomes a]b. A text that is not
// enclosed on both sides comes back unchanged, as it does with no opening quote; a zero closeQuote
// stands for the same character as the opening one.
std::string DequoteText(const std::string& text, char openQuote, char closeQuote) {
  if (!openQuote) return text;
  char close = closeQuote ? closeQuote : openQuote;
  if (text.size() <= 1 || text.front() != openQuote || text.back() != close) return text;
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == close) {
      // A closing quote followed by another is one character of the name; a single one ends it,
      // and what comes after is ignored.
      if (i + 1 < text.size() && text[i + 1] == close) {
        out += close;
        ++i;
        continue;
      }
      break;
    }
    out += c;
  }
  return out;
}

// Only the closing quote is doubled, since it alone could end the name early: with brackets, a[b
// stays a[b inside while a]b becomes a]]b. The text is always quoted, even if it already was;
// QuoteName is the one that checks.
std::string QuoteText(const std::string& text, char openQuote, char closeQuote) {
  std::string out(1, openQuote);
  for (char c : text) {
    out += c;
    if (c == closeQuote) out += c;
  }
  out += closeQuote;
  return out;
}
