/*
 * Builds display strings for the target side by asking a metadata object, through dynamic_cast,
 * which MySQL class it is and then reading its properties. A rule or object of another class, like
 * a null item, falls through every cast and gives an empty string. The description and the details
 * values of a column share ColumnType, so both show the type alike. The page lists and page
 * comments need no metadata object and come from the character set and engine helpers and from
 * fixed text. Nothing here changes the objects it reads.
 */
#include "MyWizardTexts.h"

#include <algorithm>

#include "MigrationPageModels.h"
#include "MyEngine.h"
#include "MySQLCommon.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "ObjDescription.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

// A rule that is not a TMyFieldMap gives an empty string, so callers need no check of their own.
std::string MyTypeMapText(const TCoreFieldMap& rule, int32_t serverVersion) {
  const auto* my = dynamic_cast<const TMyFieldMap*>(&rule);
  if (!my) return {};
  std::string text = MyFieldTypeToStr(my->MyFieldType);
  // Types with decimals are tested first, so that a type which also has a length gets both
  // numbers. A Size of 0 fails both branches and leaves the bare type name, whatever Precision
  // holds.
  if (MyFieldTypeHasDecimals(my->MyFieldType) && my->Size > 0)
    text += Format("(%d,%d)", my->Size, my->Precision);
  else if (MyTypeHasLengthByVersion(my->MyFieldType, serverVersion) && my->Size > 0)
    text += Format("(%d)", my->Size);
  // The rule's flag alone is not enough: on a type that takes no UNSIGNED for this server version
  // the flag is ignored.
  if (MyTypeAllowsUnsignedByVersion(my->MyFieldType, serverVersion) && my->Flags.Has(TMyFieldFlag::myffUnsigned))
    text += " UNSIGNED";
  return text;
}

namespace {

std::string CommaText(const TStringList& list) {
  return DescriptionCommaText(list);
}

// FormatMyFieldType is given the value list without its outer brackets, so one enclosing pair is
// removed here: "('a','b')" has 9 characters, and substr(1, 7) leaves "'a','b'". The size test
// comes first because front() and back() must not be called on an empty string. A list without
// both brackets is passed on unchanged.
std::string ColumnType(const TMyField& field) {
  std::string values = field.Values();
  if (values.size() >= 2 && values.front() == '(' && values.back() == ')') values = values.substr(1, values.size() - 2);
  return FormatMyFieldType(field.GetMyDatabase(), field.FieldType(), field.Size(), field.Precision(), values);
}

// An index outside the list gives an empty text instead of an access out of range: with two
// columns, indexes 0 and 1 give names, 2 and -1 give nothing.
std::string ItemOf(const TStringList& list, int index) {
  return index >= 0 && index < list.Count() ? list[index] : std::string();
}

}  // namespace

// The clauses are added in a fixed order: type, NOT NULL, DEFAULT, COLLATE. A null item is
// allowed, because dynamic_cast of a null pointer yields null and the last return is reached.
std::string MyObjectDescription(const TMetaItem* item) {
  if (auto* field = dynamic_cast<const TMyField*>(item)) {
    std::string text = ColumnType(*field);
    // NOT NULL needs both the flag and the field's permission for it, so a flag left on a field
    // that does not allow it stays out of the text.
    if (field->IsFlagAllowed(TMyFieldFlag::myffNotNull) && field->Flags().Has(TMyFieldFlag::myffNotNull))
      text += " NOT NULL";
    // kMyNoDefault marks a column without a default and must not appear as a value. The default is
    // appended as stored; no quotes are added here.
    if (!field->DefaultValue().empty() && field->DefaultValue() != kMyNoDefault)
      text += " DEFAULT " + field->DefaultValue();
    // The collation needs a database that supports collations; a field with no database shows
    // none.
    const TMyDatabase* db = field->GetMyDatabase();
    if (MyFieldTypeHasCharset(field->FieldType()) && !field->Collation().empty() && db && db->SupportsCollations())
      text += " COLLATE " + field->Collation();
    return text;
  }
  if (auto* index = dynamic_cast<const TMyIndex*>(item)) {
    std::string text;
    // At most one word is chosen, and the first match wins: a primary index that is also unique
    // reads PRIMARY only.
    if (index->IsPrimary())
      text = "PRIMARY ";
    else if (index->Unique())
      text = "UNIQUE ";
    else if (index->FullText())
      text = "FULLTEXT ";
    std::vector<std::string> parts;
    for (int i = 0; i < index->Parts().Count(); ++i) parts.push_back(index->Parts()[i]->FieldName());
    return text + " (" + JoinStrings(parts, ",") + ")";
  }
  if (auto* key = dynamic_cast<const TMyForeignKey*>(item)) {
    std::string text = "(" + CommaText(key->KeyColumns()) + ") ref table ";
    const TMyDatabase* db = key->GetMyDatabase();
    // The database name is written only when the key leaves its own database; a key without a
    // database cannot compare and shows the name. For a key in shop that points to crm, the text
    // is "(cust_id) ref table crm.customers (id)". The comparison respects letter case.
    if (!key->ForeignDatabase().empty() && (!db || key->ForeignDatabase() != db->GetName()))
      text += key->ForeignDatabase() + ".";
    text += key->ForeignTableName();
    if (key->ForeignKeyColumns().Count() > 0) text += " (" + CommaText(key->ForeignKeyColumns()) + ")";
    return text;
  }
  return {};
}

// The object's class picks the switch and the kind picks the property, so a kind that belongs to
// another class gives an empty text, for example OnDelete asked of an index.
std::string MyDestPropertyValue(const TMetaItem* item, int kind, int index) {
  if (auto* field = dynamic_cast<const TMyField*>(item)) {
    switch (kind) {
      case DescKind::DataType:
        return ColumnType(*field);
      case DescKind::NotNull:
        return YesNoText(field->Flags().Has(TMyFieldFlag::myffNotNull));
      case DescKind::Autoinc:
        return YesNoText(field->Flags().Has(TMyFieldFlag::myffAutoIncrement));
      case DescKind::Default:
        // The marker for no default becomes an empty cell here, as it is left out of the
        // description.
        return field->DefaultValue() == kMyNoDefault ? std::string() : field->DefaultValue();
      case DescKind::Charset:
        if (MyFieldTypeHasCharset(field->FieldType()) && !field->Collation().empty()) {
          // The collations loaded from the server are asked first, and their answer is returned
          // whatever it is. The lookup by collation name serves only when the database is no
          // TMyCatalogDatabase, is null, or has an empty collation list.
          if (auto* catalog = dynamic_cast<TMyCatalogDatabase*>(field->GetMyDatabase());
              catalog && catalog->Collations().Count() > 0)
            return catalog->Collations().GetCollationCharset(field->Collation());
          return FindMyCharsetByCollation(field->Collation());
        }
        return {};
      case DescKind::Collation:
        return MyFieldTypeHasCharset(field->FieldType()) ? field->Collation() : std::string();
      default:
        return {};
    }
  }
  if (auto* idx = dynamic_cast<const TMyIndex*>(item)) {
    switch (kind) {
      case DescKind::Primary:
        return YesNoText(idx->IsPrimary());
      case DescKind::Unique:
        return YesNoText(idx->Unique());
      case DescKind::IndexField:
        // Index parts are objects rather than strings, so this range check stands in for ItemOf.
        return index >= 0 && index < idx->Parts().Count() ? idx->Parts()[index]->FieldName() : std::string();
      default:
        return {};
    }
  }
  if (auto* key = dynamic_cast<const TMyForeignKey*>(item)) {
    switch (kind) {
      case DescKind::KeyColumn:
        return ItemOf(key->KeyColumns(), index);
      case DescKind::ForeignTable:
        return key->ForeignTableName();
      case DescKind::ForeignColumn:
        return ItemOf(key->ForeignKeyColumns(), index);
      case DescKind::OnDelete:
        return MyForeignKeyRuleToStr(key->OnDeleteRule());
      case DescKind::OnUpdate:
        return MyForeignKeyRuleToStr(key->OnUpdateRule());
      default:
        return {};
    }
  }
  return {};
}

// The result is major * 10000 + minor * 100 + 1: "5.7" gives 5 * 10000 + 7 * 100 + 1 = 50701. The
// comparison is exact, so "5.7.1" or an empty text takes the last return.
int32_t MyScriptServerVersion(const std::string& versionText) {
  if (versionText == "3.23") return 32301;
  if (versionText == "4.0") return 40001;
  if (versionText == "5.0") return 50001;
  if (versionText == "5.1") return 50101;
  if (versionText == "5.7") return 50701;
  return 40101;
}

// The order of steps matters: utf8mb4 is inserted before its index is taken, since an insertion
// shifts the entries behind it.
TMyPageLists MyPageLists() {
  TMyPageLists lists;
  TStringList charsets;
  FillMyCharsetList(charsets);
  std::vector<std::string>& files = lists.FileCharsets;
  for (int i = 0; i < charsets.Count(); ++i)
    if (IsScriptFileCharset(charsets[i])) files.push_back(GetMyCharsetDisplayName(charsets[i]));
  // utf8 holds no character beyond the Basic Multilingual Plane: utf8mb4 follows it.
  const std::string utf8mb4 = GetMyCharsetDisplayName("utf8mb4");
  // With latin1, utf8, ucs2 in the list, utf8mb4 goes in at position 2 and FileCharsetIndex
  // becomes 2. Without utf8 it goes to the front. The search works on display names, because that
  // is what the list holds.
  if (std::find(files.begin(), files.end(), utf8mb4) == files.end()) {
    const auto utf8 = std::find(files.begin(), files.end(), GetMyCharsetDisplayName("utf8"));
    files.insert(utf8 == files.end() ? files.begin() : utf8 + 1, utf8mb4);
  }
  lists.FileCharsetIndex = static_cast<int>(std::find(files.begin(), files.end(), utf8mb4) - files.begin());
  // Engines are added in the order of their enum values, so a position in the list equals the
  // TMyTableType value. An engine with a value above 12 would need this bound raised.
  for (int t = 0; t <= 12; ++t) lists.Engines.push_back(MyTableTypeToStr(static_cast<TMyTableType>(t)));
  const auto innodb = std::find(lists.Engines.begin(), lists.Engines.end(), "InnoDB");
  // An index of -1 says that no engine has the name InnoDB, so nothing is preselected.
  lists.EngineIndex = innodb == lists.Engines.end() ? -1 : static_cast<int>(innodb - lists.Engines.begin());
  // "Default" takes position 0, so character set i stands at i + 1. These entries are the plain
  // names, not the display names used for the script file.
  lists.TableCharsets.push_back(NamedText("sDefault", "Default"));
  for (int i = 0; i < charsets.Count(); ++i) lists.TableCharsets.push_back(charsets[i]);
  return lists;
}

const std::vector<std::pair<std::string, std::string>>& MyPageComments() {
  // The table is built on the first call and lives until the program ends, so callers may keep the
  // returned reference.
  static const std::vector<std::pair<std::string, std::string>> comments = {
      {kConnectionTypePage, "Specify connection type to get access to your source database."},
      {kSourceDatabasePage, "Select the source database you want to migrate from."},
      {kExtractPage, "Define objects to extract their definition from the source database."},
      {kMigrationTypePage, "Specify migration type."},
      {kObjectsToTransferPage, "Specify source database objects you want to transfer."},
      {kTransferTypePage, "Specify transfer type."},
      {kAdvancedOptionsPage, "Specify MySQL database script options."},
      {kTargetStructurePage,
       "This step allows you to correct the MySQL database objects before creation. Click double on a database item "
       "to edit."},
      {kDatabaseScriptPage,
       "This step allows you to edit the MySQL database script. Please review the script and click the 'Execute "
       "Script' button to start database creation process."},
      {kDataTablesPage, "Specify tables you want to copy data."},
      {kScriptsPage, "Set SQL scripts to execute before and after import."},
      {kDataOptionsPage, "Specify data options."},
      {kSummaryPage,
       "All required settings to copy data are successfully set. Please review the selections below and click the "
       "Finish button to start data transferring process."},
      {kFinishPage, "Transfer Data Log"}};
  return comments;
}
