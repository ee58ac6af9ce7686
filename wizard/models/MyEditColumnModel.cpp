/*
 * Holds one column's settings as text and flags between reading them from a field and writing them
 * back. SetDatabase comes first, because the version it stores decides which types, charsets and
 * comments are offered; Load then fills the settings and notes whether another column already
 * auto-increments. Enables derives from the type name, that version and that note what the type
 * takes, and both Load and TypeChanged use it to drop the rest. CheckName is separate: Save
 * doesn't call it, so the caller must do so before saving.
 */
#include "MyEditColumnModel.h"

#include "MySQLCommon.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// Null means no server list can be used: the database is null, of another class, not connected, or
// without collation list support. dynamic_cast passes a null pointer through, so callers need no
// check of their own.
TMyCollations* CollationsOf(const TMyDatabase* database) {
  auto* catalog = dynamic_cast<TMyCatalogDatabase*>(const_cast<TMyDatabase*>(database));
  if (!catalog || !catalog->GetConnected() || !catalog->SupportsCollationList()) return nullptr;
  return &catalog->Collations();
}

// The character set of a collation: the server's list when connected, else the built-in
// table, else the collation's first word.
std::string CharsetOfCollation(const TMyDatabase* database, const std::string& collation) {
  std::string charset;
  if (TMyCollations* server = CollationsOf(database); server && server->Count() > 0)
    charset = server->GetCollationCharset(collation);
  else
    charset = FindMyCharsetByCollation(collation);
  // With no charset found, "utf8mb4_bin" gives "utf8mb4". A name without an underscore is returned
  // whole, since find yields npos and substr then takes everything.
  return charset.empty() ? collation.substr(0, collation.find('_')) : charset;
}

}  // namespace

// The version is copied here, not followed: after connecting to another server, call this again.
// The passed version counts when the database is null, not connected or reports no version.
void TEditColumnModel::SetDatabase(const TMyDatabase* database, int32_t version) {
  FDatabase = database;
  FVersion =
      database && database->GetConnected() && database->ServerVersion() > 0 ? database->ServerVersion() : version;
}

std::vector<std::string> TEditColumnModel::TypeNames() const {
  std::vector<std::string> names;
  for (int t = 0; t < static_cast<int>(TMyFieldType::myftUnknown); ++t)
    if (MyFieldTypeSupported(static_cast<TMyFieldType>(t), FVersion))
      names.push_back(MyFieldTypeToStr(static_cast<TMyFieldType>(t)));
  return names;
}

TEditColumnEnables TEditColumnModel::Enables() const {
  TEditColumnEnables on;
  const TMyFieldType type = StrToMyFieldType(TypeName);
  if (type == TMyFieldType::myftUnknown) return on;
  on.Unsigned = MyTypeAllowsUnsignedByVersion(type, FVersion);
  on.Zerofill = MyFieldTypeIsNumeric(type);
  // Auto-increment follows UNSIGNED support, so a type that loses one by version loses both.
  on.AutoIncrement = on.Unsigned && FAutoIncAllowed;
  on.Size = MyTypeHasLengthByVersion(type, FVersion) || MyFieldTypeHasDecimals(type);
  on.Precision = MyFieldTypeHasDecimals(type);
  on.Values = MyFieldTypeIsEnumOrSet(type);
  on.Charset = HasCharsetAndComment() && MyFieldTypeHasCharset(type);
  return on;
}

void TEditColumnModel::TypeChanged() {
  const TMyFieldType type = StrToMyFieldType(TypeName);
  // An unknown type name leaves every setting as it was, so a half-typed name clears nothing.
  if (type == TMyFieldType::myftUnknown) return;
  const TEditColumnEnables on = Enables();
  // The old size is replaced even if both types take one: VARCHAR with 40 changed to DECIMAL shows
  // 11.
  if (on.Size) Size = std::to_string(GetMyTypeDefaultSize(type));
  if (on.Precision) Precision = std::to_string(GetMyTypeDefaultDecimals(type));
  // Flags can only be cleared here; returning to a numeric type doesn't tick them again.
  Unsigned = Unsigned && on.Unsigned;
  Zerofill = Zerofill && on.Zerofill;
  AutoIncrement = AutoIncrement && on.AutoIncrement;
  if (!on.Charset) {
    Charset.clear();
    Collation.clear();
  }
}

void TEditColumnModel::Load(const TMyTable& table, const TMyField& column) {
  // Reset first, because one model may load several columns. Columns are compared by address, so
  // `column` must be the table's own object; a copy would count its original as another
  // auto-increment column.
  FAutoIncAllowed = true;
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField* other = table.MyFields().GetItem(i);
    if (other != &column && other->Flags().Has(TMyFieldFlag::myffAutoIncrement)) FAutoIncAllowed = false;
  }
  Name = column.GetName();
  TypeName = MyFieldTypeToStr(column.FieldType());
  // Needs TypeName and FAutoIncAllowed, both set above; computed earlier, it would describe the
  // previously loaded column.
  const TEditColumnEnables on = Enables();
  Size = std::to_string(column.Size());
  Precision = std::to_string(column.Precision());
  const TMyFieldFlags flags = column.Flags();
  NotNull = flags.Has(TMyFieldFlag::myffNotNull);
  Unsigned = on.Unsigned && flags.Has(TMyFieldFlag::myffUnsigned);
  Zerofill = on.Zerofill && flags.Has(TMyFieldFlag::myffZeroFill);
  AutoIncrement = on.AutoIncrement && flags.Has(TMyFieldFlag::myffAutoIncrement);
  Values = column.GetPureValues();
  Default = column.DefaultValue();
  Charset.clear();
  Collation.clear();
  if (HasCharsetAndComment() && !column.Collation().empty() && MyFieldTypeHasCharset(column.FieldType())) {
    Collation = column.Collation();
    Charset = CharsetOfCollation(FDatabase, Collation);
  }
  Comment = HasCharsetAndComment() ? column.GetComment() : std::string();
}

std::string TEditColumnModel::EditedName() const {
  return Trim(Name);
}

std::optional<std::string> TEditColumnModel::CheckName(const TMyTable& table, const TMyField& column) const {
  const std::string name = EditedName();
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    const TMyField* other = table.MyFields().GetItem(i);
    if (other != &column && SameText(other->GetName(), name))
      return NamedTextFmt("sFieldAlreadyExists", "Field '%s' already exists in the table.", name);
  }
  return std::nullopt;
}

void TEditColumnModel::Save(TMyField& column) const {
  column.SetName(EditedName());
  const TMyFieldType type = StrToMyFieldType(TypeName);
  column.SetFieldType(type);
  // Text that is no number, or empty, saves size 1 and precision 0.
  column.SetSize(static_cast<int32_t>(StrToIntDef(Trim(Size), 1)));
  column.SetPrecision(static_cast<int32_t>(StrToIntDef(Trim(Precision), 0)));
  TMyFieldFlags flags;
  if (NotNull) flags = flags.With(TMyFieldFlag::myffNotNull);
  if (Unsigned) flags = flags.With(TMyFieldFlag::myffUnsigned);
  if (Zerofill) flags = flags.With(TMyFieldFlag::myffZeroFill);
  if (AutoIncrement) flags = flags.With(TMyFieldFlag::myffAutoIncrement);
  column.SetFlags(flags);
  if (!Values.empty()) {
    // The list shows bare values: each becomes a string literal of the type's value list.
    std::vector<std::string> values;
    // "red, blue" splits into "red" and " blue"; trimmed, quoted and joined, it is stored as
    // ('red','blue').
    for (const std::string& v : SplitString(Values, ',')) values.push_back(MySQLStringLiteral(Trim(v)));
    column.SetValues("(" + JoinStrings(values, ",") + ")");
  }
  column.SetDefaultValue(Default);
  // An empty Charset stands for the server's default, so no collation is written then, whatever
  // Collation holds.
  const bool collation = HasCharsetAndComment() && MyFieldTypeHasCharset(type) && !Charset.empty();
  column.SetCollation(collation ? Collation : std::string());
  if (HasCharsetAndComment()) column.SetComment(Comment);
}
