/*
 * Models the columns of a SQL Server table, view or function: reads them from the system
 * catalogue, tracks edits and writes the T-SQL that creates, alters, renames or drops them.
 * TMSFields builds the catalogue query and merges each row into a TMSField, which fills its
 * members from that row. Setters store a value and raise a bit in FChanges, and GetAlterSQL turns
 * those bits into an ordered script. The "AsRead" members keep what the server held at the last
 * read, so that drops and unbinds still name the old objects after an edit. AcceptApplied brings
 * them up to date once a script has been applied. The single-column key flags come from a separate
 * query on the index tables.
 */
#include "MSFields.h"

#include <algorithm>
#include <cctype>

#include "DataSet.h"
#include "MSConstraints.h"
#include "MSDatabase.h"
#include "MSIndices.h"
#include "MSProps.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Characters of formula text that one catalogue row covers before SQL Server 2005. AddFormulaChunk
// computes the place of a chunk from it, so it has to match what the server puts into a row.
constexpr int kFormulaChunk = 4000;

// Types whose size is a length. For these LoadFromDataSet falls back on the length in bytes when
// the row gives no precision.
bool InLengthGroup(TMSFieldType t) {
  using T = TMSFieldType;
  return t == T::msftChar || t == T::msftVarChar || t == T::msftNChar || t == T::msftNVarChar || t == T::msftBinary ||
         t == T::msftVarBinary;
}

// These types take two bytes a character, so their length in bytes is halved to get the declared
// size.
bool InUnicodeGroup(TMSFieldType t) {
  return t == TMSFieldType::msftNChar || t == TMSFieldType::msftNVarChar;
}

// "(text)" without its one enclosing pair of parentheses.
std::string WithoutOuterParentheses(const std::string& text) {
  // One pair goes and inner ones stay: "((0))" becomes "(0)". Text without parentheses at both
  // ends comes back as it is.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') return text.substr(1, text.size() - 2);
  return text;
}

// Empty statements are skipped, so callers can pass optional parts without testing them first. The
// blank line goes between statements and not before the first one.
void AppendStatement(std::string& text, const std::string& statement) {
  if (statement.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += statement;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TMSField

TMSField::TMSField() = default;

// Null when the field is in no collection or in one of another class, so callers have to test the
// result.
TMSFields* TMSField::Fields() const {
  return dynamic_cast<TMSFields*>(GetCollection());
}

// A field outside a TMSFields collection counts as a table column.
TMSFieldOwnerKind TMSField::OwnerKind() const {
  TMSFields* fields = Fields();
  return fields ? fields->OwnerKind() : TMSFieldOwnerKind::Table;
}

// A column lives in its owner's schema. Its own Schema() is used just when there is no parent.
std::string TMSField::OwnerSchema() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->Schema() : Schema();
}

std::string TMSField::OwnerName() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->GetName() : std::string();
}

std::string TMSField::TableTarget() const {
  return BracketName(OwnerSchema()) + "." + BracketName(OwnerName());
}

// A string holding a single NUL character counts as no default, the same as an empty one.
bool TMSField::HasDefault() const {
  return !FDefaultValue.empty() && FDefaultValue != std::string(1, '\0');
}

// For a table Orders the prefix is "DF__Orders__", so "DF__Orders__Qty__1A2B" is taken as a name
// the server made up. The prefix alone is not enough: at least one more character has to follow.
bool TMSField::IsSystemDefaultName(const std::string& name) const {
  const std::string prefix = "DF__" + OwnerName() + "__";
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// Bits add up until a load, AcceptApplied or ResetChangeFlags clears them. While the object is
// loading nothing is recorded, as the values then come from the server and are no edits.
void TMSField::Changed(uint16_t bit) {
  if (IsLoading()) return;
  FChanges = static_cast<uint16_t>(FChanges | bit);
  SetChanged(1);
}

// Each setter returns early on an equal value, so writing back the same value leaves no change bit
// and causes no ALTER text. The bit names the group of statements that GetAlterSQL has to write
// again.
#define TV_FIELD_SETTER(Name, Type, Member, Bit) \
  void TMSField::Set##Name(Type value) {         \
    if (value == Member) return;                 \
    Member = value;                              \
    Changed(Bit);                                \
  }
// Type, size, precision, nullability and the XML settings share one bit because a single ALTER
// COLUMN statement restates them together.
TV_FIELD_SETTER(FieldType, TMSFieldType, FFieldType, fc::Type)
TV_FIELD_SETTER(UserType, const std::string&, FUserType, fc::Type)
TV_FIELD_SETTER(Size, int, FSize, fc::Type)
TV_FIELD_SETTER(Precision, uint16_t, FPrecision, fc::Type)
TV_FIELD_SETTER(IsNotNull, bool, FIsNotNull, fc::Type)
TV_FIELD_SETTER(XMLSchemaColl, const std::string&, FXMLSchemaColl, fc::Type)
TV_FIELD_SETTER(IsXMLDocument, bool, FIsXMLDocument, fc::Type)
TV_FIELD_SETTER(IsRowGuidCol, bool, FIsRowGuidCol, fc::RowGuidCol)
TV_FIELD_SETTER(IsPrimaryKey, bool, FIsPrimaryKey, fc::PrimaryKey)
TV_FIELD_SETTER(IsUnique, bool, FIsUnique, fc::Unique)
TV_FIELD_SETTER(DefaultValue, const std::string&, FDefaultValue, fc::Default)
TV_FIELD_SETTER(DefaultConstrName, const std::string&, FDefaultConstrName, fc::Default)
TV_FIELD_SETTER(DefaultObject, const std::string&, FDefaultObject, fc::DefaultObject)
TV_FIELD_SETTER(Formula, const std::string&, FFormula, fc::Formula)
TV_FIELD_SETTER(IsIdentity, bool, FIsIdentity, fc::Identity)
TV_FIELD_SETTER(IdentitySeed, int64_t, FIdentitySeed, fc::Identity)
TV_FIELD_SETTER(IdentityInc, int64_t, FIdentityInc, fc::Identity)
TV_FIELD_SETTER(NotForRepl, bool, FNotForRepl, fc::Identity)
TV_FIELD_SETTER(RuleObject, const std::string&, FRuleObject, fc::RuleObject)
TV_FIELD_SETTER(Persisted, bool, FPersisted, fc::Persisted)
#undef TV_FIELD_SETTER

void TMSField::SetCollation(const std::string& value) {
  // A collation is written into the column's definition as it stands: only a name of
  // letters, digits and '_' is taken.
  if (!std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
    throw Exception("'" + value + "' is no collation name: a collation name has letters, digits and '_' only");
  // An empty value passes the check above, as there is no character to refuse, and clears the
  // collation. The bit is fc::Type because COLLATE is written as part of ALTER COLUMN.
  if (value == FCollation) return;
  FCollation = value;
  Changed(fc::Type);
}

// The base class stores the text. The stored comment is compared before and after, so setting the
// same comment again raises no bit.
void TMSField::SetComment(const std::string& value) {
  const std::string before = GetComment();
  TMSBaseSubItem::SetComment(value);
  if (GetComment() != before && !IsLoading()) FChanges = static_cast<uint16_t>(FChanges | fc::Comment);
}

// Writes the members directly and not through the setters: the flags come from the server, and a
// change bit here would make GetAlterSQL add a key that already exists.
void TMSField::LoadKeyFlags(bool primaryKey, bool unique) {
  FIsPrimaryKey = primaryKey;
  FIsUnique = unique;
}

// ---------------------------------------------------------------------------------------
// Texts

std::string TMSField::GetTypeDDL(bool bracketUserType) const {
  // An XML column with a schema collection gets it in parentheses after the type, with DOCUMENT in
  // front when a value must be one whole document.
  const bool sql2005 = IsSQL2005OrLater(ServerVersion());
  std::string text = MSFieldTypeText(FFieldType, FUserType, FSize, FPrecision, bracketUserType, sql2005);
  if (FFieldType == TMSFieldType::msftXML && !Trim(FXMLSchemaColl).empty())
    text += (FIsXMLDocument ? " (DOCUMENT " : " (") + BracketQualifiedName(FXMLSchemaColl, false) + ")";
  return text;
}

// Writes the column as it stands in a table definition. For a column with a default of 0 and a
// constraint DF_Qty, the text after the type is " CONSTRAINT [DF_Qty] DEFAULT 0 NOT NULL". With
// withNotNull false it ends in " NULL" even for a NOT NULL column, and the caller has to tighten
// it afterwards.
std::string TMSField::GetColumnDDL(bool noWithValues, bool withNotNull, bool inlineKey) const {
  const std::string name = BracketName(GetName());
  // A computed column takes its type from the expression, so type, default, identity and
  // nullability are not written. PERSISTED exists from SQL Server 2005 on.
  if (!FFormula.empty()) {
    std::string text = name + " AS " + FFormula;
    if (FPersisted && IsSQL2005OrLater(ServerVersion())) text += " PERSISTED";
    return text;
  }
  std::string text = name + " " + GetTypeDDL(FFieldType == TMSFieldType::msftUserDefined);
  // The server takes no COLLATE on a column of a user-defined type.
  if (!FCollation.empty() && FFieldType != TMSFieldType::msftUserDefined) text += " COLLATE " + FCollation;
  // The server refuses a DEFAULT on an identity column, so a default value held by the object is
  // passed over here.
  if (!FIsIdentity && HasDefault()) {
    std::string clause = " DEFAULT " + FDefaultValue;
    // WITH VALUES makes the server fill the rows already in the table with the default, also when
    // the added column is nullable.
    if (!noWithValues && FDefaultWithValues) clause += " WITH VALUES";
    // A name the server made up is left out, so that the server makes a fresh one. Constraint
    // names are unique within a schema, and repeating the old one could clash.
    if (!FDefaultConstrName.empty() && !IsSystemDefaultName(FDefaultConstrName))
      clause = " CONSTRAINT " + BracketName(FDefaultConstrName) + clause;
    text += clause;
  }
  if (FIsIdentity) {
    // With an increment of 0 the bare word IDENTITY is written, which the server takes as (1, 1).
    // A seed of 100 and an increment of -1 give "IDENTITY(100, -1)".
    text += " IDENTITY";
    // A negative increment counts down: it is written as well as a positive one.
    if (FIdentityInc != 0) text += "(" + std::to_string(FIdentitySeed) + ", " + std::to_string(FIdentityInc) + ")";
    if (FNotForRepl) text += " NOT FOR REPLICATION";
  }
  if (FIsRowGuidCol) text += " ROWGUIDCOL";
  // NULL is spelled out because without it the nullability would depend on settings of the session
  // and database.
  text += FIsNotNull && withNotNull ? " NOT NULL" : " NULL";
  // The primary key is tested first: both flags can be set, as a primary key index may also carry
  // a unique bit in its status.
  if (inlineKey) {
    if (FIsPrimaryKey)
      text += " PRIMARY KEY";
    else if (FIsUnique)
      text += " UNIQUE";
  }
  return text;
}

std::string TMSField::GetAlterColumnSQL(const std::string& columnName) const {
  std::string clause =
      "ALTER COLUMN " + BracketName(columnName) + " " + GetTypeDDL(FFieldType == TMSFieldType::msftUserDefined);
  // The range test relies on the character types, msftChar to msftNText, standing together in
  // TMSFieldType. A type put between them would get a COLLATE clause too.
  const auto t = static_cast<int>(FFieldType);
  if (!FCollation.empty() && t >= static_cast<int>(TMSFieldType::msftChar) &&
      t <= static_cast<int>(TMSFieldType::msftNText))
    clause += " COLLATE " + FCollation;
  if (FIsNotNull) clause += " NOT NULL";
  return AlterTableStatement(TableTarget(), clause);
}

// The key is added without a constraint name, so the server picks one.
std::string TMSField::GetAddKeySQL(const std::string& columnName, bool primary) const {
  return AlterTableStatement(
      TableTarget(), std::string("ADD ") + (primary ? "PRIMARY KEY" : "UNIQUE") + " (" + BracketName(columnName) + ")");
}

// Appends the DROP and CREATE texts of the table's indexes that contain the column, and returns
// whether there were any. primaryOnly takes a single-column primary key, uniqueOnly a
// single-column unique index that is no primary key, and with both false come the rest: plain
// indexes and those over several columns. The three choices don't overlap, so GetAlterSQL can run
// them one after another without dropping an index twice.
bool TMSField::CollectIndexDDL(const std::string& columnName, bool primaryOnly, std::string& createText,
                               std::string& dropText, bool uniqueOnly) const {
  // Without a table as parent, or without its index collection, nothing is appended and the result
  // is false.
  if (OwnerKind() != TMSFieldOwnerKind::Table || !Parent()) return false;
  auto* indices = dynamic_cast<TMSIndices*>(Parent()->SubCollection(TMSSubObjectKind::Indices));
  if (!indices) return false;
  bool taken = false;
  for (int i = 0; i < indices->Count(); ++i) {
    TMSIndex* index = indices->GetItem(i);
    const int parts = index->Parts().Count();
    if (primaryOnly || uniqueOnly) {
      if (parts > 1) continue;
      if (primaryOnly && !index->Primary()) continue;
      if (uniqueOnly && !(index->Unique() && !index->Primary())) continue;
    } else if ((index->Primary() || index->Unique()) && parts == 1) {
      continue;
    }
    // An index that doesn't contain the column is left alone. Adding to both texts in the same
    // step keeps each drop paired with its create.
    if (index->Parts().IndexOfField(columnName) < 0) continue;
    AppendStatement(dropText, index->GetDropSQL(index->GetName()));
    AppendStatement(createText, index->GetCreateSQL());
    taken = true;
  }
  return taken;
}

// The order matters: the column has to exist before anything refers to it, and NOT NULL has to be
// set before the primary key, which the server refuses on a nullable column. Bindings and the
// comment come last.
std::string TMSField::GetCreateSQL() const {
  // NOT NULL goes into the ADD just when a default can fill the existing rows. Without one the
  // server refuses such a column on a table that has rows.
  std::string text = AlterTableStatement(TableTarget(), "ADD " + GetColumnDDL(false, HasDefault(), false));
  // Without a default the column is added nullable and then made NOT NULL.
  if (FIsNotNull && !HasDefault()) AppendStatement(text, GetAlterColumnSQL(GetName()));
  if (FIsPrimaryKey)
    AppendStatement(text, GetAddKeySQL(GetName(), true));
  else if (FIsUnique)
    AppendStatement(text, GetAddKeySQL(GetName(), false));
  AppendStatement(text, GetAfterCreateSQL());
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

// The server refuses to drop a column while a default constraint, a bound default or a rule hangs
// on it, so these go first. An empty name means the column's current name.
std::string TMSField::GetDropSQL(const std::string& name) const {
  const std::string column = name.empty() ? GetName() : name;
  const std::string target = NQuoted(BracketPath(OwnerSchema(), OwnerName(), column));
  std::string text;
  // The name as read is used, since an edited FDefaultConstrName may not exist on the server yet.
  if (!FDefaultConstrNameAsRead.empty())
    AppendStatement(text,
                    AlterTableStatement(TableTarget(), "DROP CONSTRAINT " + BracketName(FDefaultConstrNameAsRead)));
  if (!FDefaultObject.empty()) AppendStatement(text, "EXEC sp_unbindefault " + target + "\r\nGO");
  if (!FRuleObject.empty()) AppendStatement(text, "EXEC sp_unbindrule " + target + "\r\nGO");
  AppendStatement(text, AlterTableStatement(TableTarget(), "DROP COLUMN " + BracketName(column)));
  return text;
}

// sp_rename takes the old name as a full bracketed path but the new one bare: brackets there would
// become part of the name.
std::string TMSField::GetRenameSQL(const std::string& oldName) const {
  return "EXEC sp_rename " + NQuoted(BracketPath(OwnerSchema(), OwnerName(), oldName)) + ", " + NQuoted(GetName()) +
         ", 'COLUMN'\r\nGO";
}

// Builds the level arguments that the extended property procedures expect: the word for the schema
// level and its name, then table, view or function with the owner's name, then 'column' with the
// column's name. Without a database the first word is "schema".
std::string TMSField::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  const std::string level0 = db ? db->GetOwnerWord() : "schema";
  const TMSFieldOwnerKind kind = OwnerKind();
  const char* level1 = kind == TMSFieldOwnerKind::Table  ? "'table'"
                       : kind == TMSFieldOwnerKind::View ? "'view'"
                                                         : "'function'";
  return "'" + level0 + "', " + NQuoted(OwnerSchema()) + ", " + level1 + ", " + NQuoted(OwnerName()) + ", 'column', " +
         NQuoted(name);
}

// Bindings can't be part of the column definition, so they follow as separate procedure calls.
// With no owner schema the path starts at the owner's name and its last part is left empty.
std::string TMSField::GetAfterCreateSQL() const {
  const std::string target = OwnerSchema().empty() ? BracketPath(OwnerName(), GetName(), "")
                                                   : BracketPath(OwnerSchema(), OwnerName(), GetName());
  std::string text;
  if (!FDefaultObject.empty())
    AppendStatement(text, "EXEC sp_bindefault " + NQuoted(BracketQualifiedName(FDefaultObject, false)) + ", " +
                              NQuoted(target) + "\r\nGO");
  if (!FRuleObject.empty())
    AppendStatement(text, "EXEC sp_bindrule " + NQuoted(BracketQualifiedName(FRuleObject, false)) + ", " +
                              NQuoted(target) + "\r\nGO");
  return text;
}

// Writes the script for the pending bits and addresses the column by the given name, not by
// GetName(), so a rename has to be scripted apart with GetRenameSQL. The server refuses most type
// changes while defaults, indexes or bindings depend on the column. A type change therefore takes
// these down, alters the column and puts them back, even when they were not edited themselves.
std::string TMSField::GetAlterSQL(const std::string& name) const {
  if (FChanges == 0) return {};
  const int version = ServerVersion();
  auto has = [this](uint16_t bit) { return (FChanges & bit) != 0; };
  const bool type = has(fc::Type);
  std::string text;
  // For columns of views and functions this block is skipped, and the comment at the end is the
  // one thing that can be scripted.
  if (OwnerKind() == TMSFieldOwnerKind::Table) {
    const std::string target = NQuoted(BracketPath(OwnerSchema(), OwnerName(), name));
    // 1. The default constraint as read goes first.
    if (!FDefaultConstrNameAsRead.empty() && (has(fc::Default) || type))
      AppendStatement(text,
                      AlterTableStatement(TableTarget(), "DROP CONSTRAINT " + BracketName(FDefaultConstrNameAsRead)));
    // 2. The indexes on the column are dropped (and some made again at the end).
    // A key just removed is not made again.
    std::string create, drop, ignored;
    // A key counts as removed when its bit is set and its flag is now off. Its CREATE text then
    // goes to "ignored" while its DROP is kept, so the key vanishes. With a type change alone the
    // same index lands in "create" and is rebuilt.
    const bool pkRemoved = has(fc::PrimaryKey) && !FIsPrimaryKey, uniqueRemoved = has(fc::Unique) && !FIsUnique;
    if (type || pkRemoved) CollectIndexDDL(name, true, pkRemoved ? ignored : create, drop, false);
    if (type || uniqueRemoved) CollectIndexDDL(name, false, uniqueRemoved ? ignored : create, drop, true);
    // The third pass takes the multi-column and plain indexes that the two passes above left out.
    // They are rebuilt even if a single-column key was removed.
    if (type) CollectIndexDDL(name, false, create, drop, false);
    AppendStatement(text, drop);
    // 3.-4. Bindings read go.
    if ((has(fc::DefaultObject) || type) && FDefaultBoundAsRead)
      AppendStatement(text, "EXEC sp_unbindefault " + target + "\r\nGO");
    // The unbind depends on what was read and the later bind on the current value. Replacing rule
    // R1 by R2 gives an unbind and a bind, clearing it gives just the unbind, and setting a first
    // rule just the bind.
    if ((has(fc::RuleObject) || type) && FRuleBoundAsRead)
      AppendStatement(text, "EXEC sp_unbindrule " + target + "\r\nGO");
    // 5. The type itself.
    if (type && !FComputed) AppendStatement(text, GetAlterColumnSQL(name));
    // 6. The default.
    if ((has(fc::Default) || type) && HasDefault()) {
      // The name is written even if the server made it up, unlike in GetColumnDDL: a constraint
      // read under that name was dropped in step 1, so the name is free again.
      const std::string constraint =
          FDefaultConstrName.empty() ? std::string() : "CONSTRAINT " + BracketName(FDefaultConstrName) + " ";
      AppendStatement(
          text, AlterTableStatement(TableTarget(), "ADD " + constraint + "DEFAULT " + FDefaultValue + " FOR " +
                                                       BracketName(name) + (FDefaultWithValues ? " WITH VALUES" : "")));
    }
    // 7.-9. Keys and the indexes kept.
    if (has(fc::PrimaryKey) && FIsPrimaryKey) AppendStatement(text, GetAddKeySQL(name, true));
    // A column that is also the primary key gets no second key for its unique flag.
    if (has(fc::Unique) && FIsUnique && !FIsPrimaryKey) AppendStatement(text, GetAddKeySQL(name, false));
    AppendStatement(text, create);
    // 10.-11. Bindings.
    const std::string column = NQuoted(BracketPath(OwnerSchema(), OwnerName(), name));
    if ((has(fc::DefaultObject) || type) && !FDefaultObject.empty())
      AppendStatement(text, "EXEC sp_bindefault " + NQuoted(BracketQualifiedName(FDefaultObject, false)) + ", " +
                                column + "\r\nGO");
    if ((has(fc::RuleObject) || type) && !FRuleObject.empty())
      AppendStatement(
          text, "EXEC sp_bindrule " + NQuoted(BracketQualifiedName(FRuleObject, false)) + ", " + column + "\r\nGO");
    // 12.-13. ROWGUIDCOL and PERSISTED.
    if (has(fc::RowGuidCol))
      AppendStatement(text,
                      AlterTableStatement(TableTarget(), "ALTER COLUMN " + BracketName(name) +
                                                             (FIsRowGuidCol ? " ADD ROWGUIDCOL" : " DROP ROWGUIDCOL")));
    if (IsSQL2005OrLater(version) && has(fc::Persisted) && !FFormula.empty())
      AppendStatement(text,
                      AlterTableStatement(TableTarget(), "ALTER COLUMN " + BracketName(name) +
                                                             (FPersisted ? " ADD PERSISTED" : " DROP PERSISTED")));
  }
  // Stands outside the table block so that comments on view and function columns are scripted too.
  if (IsSQL2000OrLater(version) && has(fc::Comment)) AppendStatement(text, GetCommentSQL(name, false));
  return text;
}

// ---------------------------------------------------------------------------------------
// Reading

void TMSField::AddFormulaChunk(const std::string& text, int chunkNo) {
  // Chunk numbers start at 1. An empty text or a lower number leaves the formula as it is.
  if (text.empty() || chunkNo < 1) return;
  // Puts each chunk at its own offset, so that reading a chunk twice doesn't double the text.
  // Chunk 2 starts at 4000: with 4000 characters present its 100 characters are appended, giving
  // 4100. When the same chunk comes again, the text is first cut back to 4000 and ends at 4100
  // once more. A gap before the chunk is filled with spaces. A full chunk with later text behind
  // it is replaced in place, so that this text survives.
  const size_t place = static_cast<size_t>(chunkNo - 1) * kFormulaChunk;
  if (FFormula.size() < place) FFormula.append(place - FFormula.size(), ' ');
  if (FFormula.size() > place &&
      !(text.size() == static_cast<size_t>(kFormulaChunk) && FFormula.size() > place + kFormulaChunk))
    FFormula.resize(place);
  if (FFormula.size() == place)
    FFormula += text;
  else
    FFormula.replace(place, text.size(), text);
}

// Fills the members directly from one catalogue row, without the setters, and clears the change
// bits at the end. Rows from SQL Server 2005 on have named flags, older ones a status number, so
// the branches have to match the columns that GetRefreshSQL selects for the version.
void TMSField::LoadFromDataSet(TDataSet& row, bool) {
  const int version = ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(version);
  const TMSFieldOwnerKind owner = OwnerKind();
  ColId = static_cast<int>(RowInt(row, "colid"));
  if (TMSBaseItem* parent = Parent()) FSchema = parent->Schema();

  // Cleared first because AddFormulaChunk builds on the text already there, and a second read
  // would otherwise mix old and new. Later chunks reach the same item through LoadItemFromDataSet.
  FFormula.clear();
  if (sql2005)
    FFormula = RowText(row, "formula");
  else
    AddFormulaChunk(RowText(row, "formula"), static_cast<int>(RowInt(row, "frorder")));
  FPersisted = sql2005 && RowBool(row, "is_persisted");
  if (IsSQL2000OrLater(version)) {
    FComment = RowText(row, "cmt");
    FCollation = RowText(row, "collation");
  }

  FLength = static_cast<int>(RowInt(row, "length"));
  FSize = static_cast<int>(RowInt(row, "prec"));
  FPrecision = static_cast<uint16_t>(RowInt(row, "scale"));
  FUserType = RowText(row, "typename");
  if (sql2005) FUserType = PrefixName(FUserType, RowText(row, "typeschema"), ".");
  FFieldType = MSFieldTypeFromName(FUserType);
  // From SQL Server 2005 on the precision of character and binary types is 0, so the size comes
  // from the length in bytes: nvarchar(50) has length 100 and gets 50, varchar(30) keeps 30. A
  // length of -1, which stands for (max), is not halved.
  if (sql2005 && FSize == 0 && FLength != 0 && InLengthGroup(FFieldType))
    FSize = InUnicodeGroup(FFieldType) && FLength > 0 ? FLength / 2 : FLength;

  // The default: a constraint of the table, or a default object bound to the column.
  FDefaultObject.clear();
  FDefaultValue.clear();
  FDefaultConstrName = RowText(row, "defname");
  if (!FDefaultConstrName.empty()) {
    // A parent object means a constraint that belongs to the table. With 0 it is a separate
    // default object: for the name DefZero and the owner dbo, FDefaultObject becomes
    // "dbo.DefZero". The constraint name is emptied, so that no DROP CONSTRAINT is written for it.
    if (RowInt(row, "parent_obj") != 0) {
      FDefaultValue = WithoutOuterParentheses(RowText(row, "defdef"));
    } else {
      FDefaultObject = RowText(row, "defowner") + "." + FDefaultConstrName;
      FDefaultConstrName.clear();
    }
  }
  // Taken after the default has been sorted out above, so the constraint name and the bound flag
  // can't both be set from one row.
  FDefaultConstrNameAsRead = FDefaultConstrName;
  FDefaultBoundAsRead = !FDefaultObject.empty();
  // No column of the row tells this: WITH VALUES acts at the moment a default is added and is not
  // kept with the column.
  FDefaultWithValues = false;
  FRuleObject = PrefixName(RowText(row, "rulename"), RowText(row, "ruleowner"), ".");
  FRuleBoundAsRead = !FRuleObject.empty();

  FXMLSchemaColl.clear();
  FIsXMLDocument = false;
  if (sql2005) {
    FIsRowGuidCol = RowBool(row, "is_rowguidcol");
    FComputed = RowBool(row, "is_computed");
    FIsNotNull = !RowBool(row, "is_nullable");
    FIsIdentity = RowBool(row, "is_identity");
    if (FFieldType == TMSFieldType::msftXML) {
      FXMLSchemaColl = PrefixName(RowText(row, "xmlcolname"), RowText(row, "xmlcolsch"), ".");
      FIsXMLDocument = RowBool(row, "is_xml_document");
    }
  } else {
    // Bit 8 means the column allows nulls, and bit 128 marks an identity. A status of 128 thus
    // gives an identity column that is NOT NULL, and 136 one that is nullable.
    const int64_t status = RowInt(row, "status");
    FIsRowGuidCol = RowInt(row, "rowguid") == 1;
    FComputed = RowInt(row, "iscomputed") == 1;
    FIsNotNull = (status & 8) == 0;
    FIsIdentity = (status & 128) != 0;
  }
  // GetRefreshSQL selects no seed, increment or replication column for a view, so they must not be
  // read here even if the column is reported as an identity.
  if (!FIsIdentity || owner == TMSFieldOwnerKind::View) {
    FIdentitySeed = FIdentityInc = 0;
    FNotForRepl = false;
  } else {
    // Seed and increment are read whole: a bigint identity may start above 2^31, and
    // both may be negative.
    FIdentitySeed = RowInt(row, "iseed");
    FIdentityInc = RowInt(row, "iincr");
    FNotForRepl = RowInt(row, "nforrep") == 1;
  }

  // A column read outside a bulk load asks for its own key flags. In a bulk load this would cost
  // one more query for each column.
  if (!IsBulkLoading() && owner == TMSFieldOwnerKind::Table)
    if (TMSFields* fields = Fields(); fields && Database())
      Database()->RunQuery(fields->GetKeyFlagsSQL(ColId), [this](TDataSet& keyRow) {
        const int64_t s = RowInt(keyRow, "status");
        FIsPrimaryKey = (s & 0x800) != 0;
        FIsUnique = (s & 0x1002) != 0;
      });
  FChanges = 0;
}

// Once a script has been applied, the edited values are what the server holds. If the constraint
// DF_a was replaced by DF_b, the next GetAlterSQL has to drop DF_b, so the "AsRead" members are
// renewed along with clearing the bits.
void TMSField::AcceptApplied() {
  TMSBaseSubItem::AcceptApplied();
  FChanges = 0;
  FDefaultConstrNameAsRead = FDefaultConstrName;
  FDefaultBoundAsRead = !FDefaultObject.empty();
  FRuleBoundAsRead = !FRuleObject.empty();
}

void TMSField::ResetChangeFlags() {
  TMSBaseSubItem::ResetChangeFlags();
  FChanges = 0;
}

// Members are copied directly, and the pending bits go with them, so the copy stands where the
// source stood in its edits. FDefaultConstrNameAsRead is needed for the same reason: without it
// the copy's script wouldn't drop the old constraint. A source of another class goes to the base
// class alone.
void TMSField::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSField*>(&source)) {
    ColId = src->ColId;
    FDefaultValue = src->FDefaultValue;
    FFieldType = src->FFieldType;
    FPrecision = src->FPrecision;
    FSize = src->FSize;
    FIsRowGuidCol = src->FIsRowGuidCol;
    FIsIdentity = src->FIsIdentity;
    FNotForRepl = src->FNotForRepl;
    FDefaultObject = src->FDefaultObject;
    FFormula = src->FFormula;
    FCollation = src->FCollation;
    FIdentityInc = src->FIdentityInc;
    FIdentitySeed = src->FIdentitySeed;
    FUserType = src->FUserType;
    FComputed = src->FComputed;
    FLength = src->FLength;
    FDefaultWithValues = src->FDefaultWithValues;
    FIsPrimaryKey = src->FIsPrimaryKey;
    FIsNotNull = src->FIsNotNull;
    FIsUnique = src->FIsUnique;
    FChanges = src->FChanges;
    FDefaultConstrName = src->FDefaultConstrName;
    FDefaultConstrNameAsRead = src->FDefaultConstrNameAsRead;
    FRuleObject = src->FRuleObject;
  }
  TMSBaseSubItem::Assign(source);
}

// GetDropSQL needs the constraint and binding names, which a column known just by name doesn't
// have yet. They are read here, before the base class goes on with the destruction. A column with
// a Created entry in its change list is not read, nor is anything without a live connection.
void TMSField::BeforeDestruction() {
  if (DropOnDestroy && !IsRefreshed() && !ChangeList().HasKind(mk::Created) && Database() && Database()->IsConnected())
    Refresh();
  TMSBaseSubItem::BeforeDestruction();
}

// ---------------------------------------------------------------------------------------
// TMSFields

TMSFields::TMSFields(TMSBaseItem* owner, TMSFieldOwnerKind kind)
    : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TMSField>()), FOwnerKind(kind) {}

// Searches by the server's column id, not by position in the list: ids can have gaps after a
// column was dropped. Returns null when no item has the id.
TMSField* TMSFields::FindByColId(int colId) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->ColId == colId) return GetItem(i);
  return nullptr;
}

// True while the list that holds the owner is being refreshed, unless that list asks for columns
// owner by owner. GetRefreshSQL then reads the columns of all owners of this kind in one query.
bool TMSFields::IsBulkMode() const {
  if (!IsOwnerListRefreshing()) return false;
  TMSBaseItem* parent = ParentItem();
  auto* oneByOne = parent ? dynamic_cast<const IMSColumnsOneByOne*>(parent->GetCollection()) : nullptr;
  return !(oneByOne && oneByOne->ReadsColumnsOneByOne());
}

// Both version branches give the shared columns the same aliases, such as colid, typename, length
// and defname, so one loader can read either. A column renamed or removed here has to be followed
// up in LoadFromDataSet.
std::string TMSFields::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  const bool bulk = IsBulkMode();
  const bool view = FOwnerKind == TMSFieldOwnerKind::View, function = FOwnerKind == TMSFieldOwnerKind::Function;
  // ident_seed and ident_incr are given the owner with its schema: unqualified, the server
  // would look for the table in the caller's default schema.
  std::string sql;
  std::string order;
  if (IsSQL2005OrLater(v)) {
    sql =
        "SELECT c.name, c.column_id AS colid, c.object_id AS id, t.name AS typename, st.name AS systpname, "
        "c.max_length AS length, c.precision AS prec, c.scale, d.name AS defname, du.name AS defowner, cm.definition "
        "AS defdef, fr.is_persisted, c.is_ansi_padded, c.is_nullable, c.is_identity, c.is_xml_document, "
        "c.is_computed, ";
    if (!view)
      sql +=
          "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
          "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.object_id, c.name, 'IsIDNotForRepl') AS nforrep, ";
    sql +=
        "fr.definition AS formula, r.name AS rulename, ru.name AS ruleowner, c.is_rowguidcol, d.parent_object_id AS "
        "parent_obj, tu.name AS typeschema, " +
        CommentValueText(v) + " AS cmt, c.collation_name AS collation, xc.name AS xmlcolname, xu.name AS xmlcolsch";
    if (function) sql += ", pr.default_value, pr.has_default_value";
    // In a bulk read the rows of many owners come in one result, so each has to carry the name and
    // schema of its owner.
    if (bulk) sql += ", tb.name AS tblname, u.name AS uname";
    sql +=
        " FROM sys.columns c INNER JOIN sys.types t ON c.user_type_id = t.user_type_id INNER JOIN sys.schemas tu ON "
        "tu.schema_id = t.schema_id INNER JOIN sys.types st ON c.system_type_id = st.user_type_id INNER JOIN "
        "sys.objects tb ON tb.object_id = c.object_id INNER JOIN sys.schemas u ON u.schema_id = tb.schema_id LEFT "
        "OUTER JOIN sys.objects d ON d.object_id = c.default_object_id LEFT OUTER JOIN sys.schemas du ON du.schema_id "
        "= d.schema_id LEFT OUTER JOIN sys.default_constraints cm ON cm.object_id = d.object_id LEFT OUTER JOIN "
        "sys.computed_columns fr ON fr.object_id = c.object_id AND fr.column_id = c.column_id LEFT OUTER JOIN "
        "sys.objects r ON r.object_id = c.rule_object_id LEFT OUTER JOIN sys.schemas ru ON ru.schema_id = r.schema_id "
        "LEFT OUTER JOIN sys.xml_schema_collections xc ON xc.xml_collection_id = c.xml_collection_id LEFT OUTER JOIN "
        "sys.schemas xu ON xu.schema_id = xc.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = "
        "c.object_id AND p.minor_id = c.column_id AND p.class = 1 AND p.name = 'MS_Description' ";
    if (function)
      sql +=
          " LEFT OUTER JOIN sys.parameters pr ON pr.object_id = c.object_id AND c.column_id = pr.parameter_id AND "
          "pr.name = c.name";
    order = "column_id";
  } else {
    sql =
        "SELECT c.name, c.colid, c.id, t.name AS typename, st.name AS systpname, c.length, c.prec, c.scale, d.name AS "
        "defname, du.name AS defowner, cm.text AS defdef, c.offset, c.status, c.iscomputed";
    if (!view)
      sql +=
          ", ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
          "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.id, c.name, 'IsIDNotForRepl') AS nforrep";
    sql +=
        ", fr.text AS formula, r.name AS rulename, ColumnProperty(c.id, c.name, 'IsRowGuidCol') AS rowguid, ru.name "
        "AS ruleowner, fr.colid AS frorder, d.parent_obj";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt, c.collation";
    if (bulk) sql += ", tb.name AS tblname, u.name AS uname";
    sql +=
        " FROM syscolumns c INNER JOIN systypes t ON c.xusertype = t.xusertype INNER JOIN systypes st ON c.xtype = "
        "st.xusertype LEFT OUTER JOIN sysobjects d ON d.id = c.cdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid "
        "LEFT OUTER JOIN syscomments cm ON c.cdefault = cm.id LEFT OUTER JOIN syscomments fr ON fr.id = c.id AND "
        "fr.number = c.colid LEFT OUTER JOIN sysobjects r ON r.id = c.domain LEFT OUTER JOIN sysusers ru ON ru.uid = "
        "r.uid INNER JOIN sysobjects tb ON tb.id = c.id INNER JOIN sysusers u ON u.uid = tb.uid";
    if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "c.id", "c.colid", function ? 3 : 2);
    order = "colid";
  }
  if (bulk) {
    sql += " WHERE tb.type ";
    sql += view ? "= 'V'" : function ? "IN ('IF', 'TF')" : "IN ('S', 'U')";
    // Sorting by owner and then by column position keeps the columns of one owner together and in
    // their table order.
    sql += " ORDER BY tb.name, u.name, c." + order;
  } else {
    TMSBaseItem* parent = ParentItem();
    const std::string owner = parent ? parent->GetName() : std::string();
    // An owner without a schema is looked up in dbo.
    const std::string schema = parent && !parent->Schema().empty() ? parent->Schema() : std::string("dbo");
    sql += " WHERE tb.name = " + NQuoted(owner) + " AND u.name = " + NQuoted(schema);
    // With a name, one column is asked for, so no sorting is needed.
    if (!name.empty())
      sql += " AND c.name = " + NQuoted(name);
    else
      sql += " ORDER BY c." + order;
  }
  if (!IsSQL2005OrLater(v)) sql += " OPTION (ROBUST PLAN)";
  return sql;
}

// Asks for the status of indexes made of a single column. The join to k2 repeats each key row once
// for each column of its index: an index on two columns counts 2 and is removed by HAVING. A
// negative columnId asks for all columns of the owner and adds colid to the result and to the
// grouping, so that rows can be matched to their fields.
std::string TMSFields::GetKeyFlagsSQL(int columnId) const {
  const int v = ServerVersion();
  const bool all = columnId < 0;
  TMSBaseItem* parent = ParentItem();
  std::string sql = "SELECT i.status";
  if (all) sql += ", k.colid";
  sql +=
      " FROM sysindexes i INNER JOIN sysindexkeys k on k.id = i.id AND k.indid = i.indid INNER JOIN sysindexkeys k2 "
      "on k2.id = i.id AND k2.indid = i.indid";
  sql += " INNER" + ObjectJoinText(v, "t", "i.id");
  sql += " INNER" + SchemaJoinText(v, "u", "t");
  sql += " WHERE t.name = " + NQuoted(parent ? parent->GetName() : std::string()) +
         " AND u.name = " + NQuoted(parent ? parent->Schema() : std::string());
  if (!all) sql += " AND k.colid = " + std::to_string(columnId);
  sql += " GROUP BY i.status";
  if (all) sql += ", k.colid";
  sql += " HAVING COUNT(*) = 1 OPTION (ROBUST PLAN)";
  return sql;
}

// Does nothing for views and functions or for an empty list. Otherwise one query covers all
// columns of the table.
void TMSFields::ReadKeyFlags() {
  TMSDatabase* db = Database();
  if (!db || FOwnerKind != TMSFieldOwnerKind::Table || Count() == 0) return;
  db->RunQuery(GetKeyFlagsSQL(-1), [this](TDataSet& row) {
    TMSField* field = FindByColId(static_cast<int>(RowInt(row, "colid")));
    // An id with no matching field in the list is skipped.
    if (!field) return;
    const int64_t s = RowInt(row, "status");
    // The flags are joined with "or", because a column with both a primary key and a separate
    // unique index gets one row for each status. Bit 0x800 marks the primary key, and either bit
    // of 0x1002, that is 0x1000 or 2, marks unique: a status of 0x802 sets both flags.
    field->LoadKeyFlags(field->IsPrimaryKey() || (s & 0x800) != 0, field->IsUnique() || (s & 0x1002) != 0);
  });
}

// Turns one row into a new or existing item. Rows have to arrive in column order, as LoadPosition
// gives each merged item the next place in the list.
TMSBaseObject* TMSFields::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  const std::string name = RowText(row, "Name");
  const int version = ServerVersion();
  // Before SQL Server 2005 a long formula comes as further rows of its column.
  if (!IsSQL2005OrLater(version) && RowInt(row, "FrOrder") > 1 && LastMerged && LastMerged->Name() == name) {
    // A continuation row just adds its text. Loading it in full would clear the formula collected
    // so far, and moving LoadPosition on would leave a gap in the order.
    static_cast<TMSField*>(LastMerged)
        ->AddFormulaChunk(RowText(row, "formula"), static_cast<int>(RowInt(row, "frorder")));
    return LastMerged;
  }
  // Merged under the owner's schema, which every column takes.
  TMSBaseItem* parent = ParentItem();
  auto* item = static_cast<TMSField*>(MergeItemAt(LoadPosition, name, parent ? parent->Schema() : std::string()));
  ++LoadPosition;
  // Remembered so that the next row can be recognised as a continuation of this column.
  LastMerged = item;
  // The comment is taken even when only names are read, provided the query selected it.
  if (RowHasField(row, "cmt")) item->LoadComment(RowText(row, "cmt"));
  if (!namesOnly) item->LoadFromDataSet(row, false);
  return item;
}

// Key flags are read after the base refresh, since they are matched to items by column id. They
// are left out while the owner is loading or its whole list is refreshing, where a query for each
// owner would add up.
void TMSFields::DoRefresh() {
  TMSBaseSubObjCollection::DoRefresh();
  TMSBaseItem* parent = ParentItem();
  if (!parent || parent->IsLoading()) return;
  if (auto* list = dynamic_cast<TRefreshableMetaCollection*>(parent->GetCollection()); list && list->Refreshing) return;
  ReadKeyFlags();
}

void TMSFields::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSFields*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseSubObjCollection::Assign(source);
}

// ---------------------------------------------------------------------------------------
// Published properties

static const std::vector<std::string>& MSFieldTypeMembers() {
  // The list carries names without enum values, so a name's place has to match the value's place
  // in TMSFieldType. A new type has to be added at the same place in both.
  static const std::vector<std::string> members = {
      "msftBigInt",      "msftInt",           "msftSmallInt",   "msftTinyInt",        "msftBit",     "msftDecimal",
      "msftNumeric",     "msftMoney",         "msftSmallMoney", "msftFloat",          "msftReal",    "msftDatetime",
      "msftDate",        "msftSmallDatetime", "msftChar",       "msftVarChar",        "msftText",    "msftNChar",
      "msftNVarChar",    "msftNText",         "msftBinary",     "msftVarBinary",      "msftImage",   "msftCursor",
      "msftSql_variant", "msftTable",         "msftTimestamp",  "msUniqueIdentifier", "msftSysName", "msftXML",
      "msftUserDefined"};
  return members;
}

const TPropTable* TMSField::Published() const {
  using F = TMSField;
  using namespace msprops;
  // Built once, on the first call, and shared by all fields: it holds accessors and no values of
  // an object. Writing goes through the setters, so a value set by property name raises the same
  // change bits as one set in code, and a bad collation is refused here too.
  static const TPropTable table(
      TMSBaseSubItem::Published(),
      {
          msprops::Name<F>(),
          Comment<F>(),
          Enum<TMSFieldType, F>("FieldType", MSFieldTypeMembers(), &F::FieldType, &F::SetFieldType),
          Str<F>("UserType", &F::UserType, &F::SetUserType),
          Int<int, F>("Size", &F::Size, &F::SetSize),
          Int<uint16_t, F>("Precision", &F::Precision, &F::SetPrecision),
          Str<F>("Collation", &F::Collation, &F::SetCollation),
          Bool<F>("IsNotNull", &F::IsNotNull, &F::SetIsNotNull),
          Bool<F>("IsPrimaryKey", &F::IsPrimaryKey, &F::SetIsPrimaryKey),
          Bool<F>("IsUnique", &F::IsUnique, &F::SetIsUnique),
          Bool<F>("IsIdentity", &F::IsIdentity, &F::SetIsIdentity),
          Prop::Int64<F>(
              "IdentitySeed", [](const F& o) { return o.IdentitySeed(); },
              [](F& o, int64_t v) { o.SetIdentitySeed(v); }),
          Prop::Int64<F>(
              "IdentityInc", [](const F& o) { return o.IdentityInc(); }, [](F& o, int64_t v) { o.SetIdentityInc(v); }),
          Bool<F>("NotForRepl", &F::NotForRepl, &F::SetNotForRepl),
          Bool<F>("IsRowGuidCol", &F::IsRowGuidCol, &F::SetIsRowGuidCol),
          Str<F>("Formula", &F::Formula, &F::SetFormula),
          Bool<F>("Persisted", &F::Persisted, &F::SetPersisted),
          Str<F>("DefaultValue", &F::DefaultValue, &F::SetDefaultValue),
          Str<F>("DefaultConstrName", &F::DefaultConstrName, &F::SetDefaultConstrName),
          Bool<F>("DefaultWithValues", &F::DefaultWithValues, &F::SetDefaultWithValues),
          Str<F>("DefaultObject", &F::DefaultObject, &F::SetDefaultObject),
          Str<F>("RuleObject", &F::RuleObject, &F::SetRuleObject),
          Str<F>("XMLSchemaColl", &F::XMLSchemaColl, &F::SetXMLSchemaColl),
          Bool<F>("IsXMLDocument", &F::IsXMLDocument, &F::SetIsXMLDocument),
      });
  return &table;
}
