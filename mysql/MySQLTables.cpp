/*
 * Reads MySQL tables with their options, indexes and foreign keys from SHOW statements and turns
 * edits of them back into CREATE and ALTER statements. TMyTables::RefreshTables passes each row to
 * its table, which fetches its CREATE TABLE text first and then refreshes its parts, because the
 * foreign keys are parsed out of that text. Edits collect in change lists and in bit masks for
 * options and index parts; GetAlterSQL renders them and ApplyChanges runs the result. Syntax and
 * columns are chosen by the server version, written as one number, so 3.23.50 is 32350.
 */
#include "MySQLTables.h"

#include <cctype>

#include "ADOBatchSql.h"
#include "TextUtils.h"

namespace {

// The position in this array is the numeric value of TMyTableType, and both conversions below cast
// between the two. A new engine must therefore be added at the same place in the enum and here.
const char* const kTableTypeNames[] = {"MyISAM",     "ISAM",       "HEAP",     "MRG_MyISAM", "InnoDB",
                                       "BerkeleyDB", "Gemini",     "EXAMPLE",  "FEDERATED",  "ARCHIVE",
                                       "CSV",        "NDBCluster", "BLACKHOLE"};
// Indexed by the value of TMyRowFormat. MyRowFormatToStr wraps its index with 6, the number of
// entries, so a seventh name would need that number changed too.
const char* const kRowFormatNames[] = {"DEFAULT", "FIXED", "DYNAMIC", "COMPRESSED", "REDUNDANT", "COMPACT"};

// Without a database the version is 0, which fails the minimum version tests. Callers then fall
// back to the oldest syntax; MyEngineKeyword, for instance, gives TYPE.
int32_t VersionOf(const TMyDatabase* db) {
  return db ? db->ServerVersion() : 0;
}

// A column that the result does not have and a column that is NULL both read as empty text. The
// columns of SHOW results differ between server versions, so callers can ask for one without
// checking first.
std::string FieldText(TDataSet& q, const std::string& name) {
  TField* f = q.FindField(name);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

// Empty and non-numeric text both give 0.
int32_t FieldInt(TDataSet& q, const std::string& name) {
  return static_cast<int32_t>(StrToInt64Def(Trim(FieldText(q, name)), 0));
}

TDateTime FieldDate(TDataSet& q, const std::string& name) {
  TDateTime dt = 0;
  std::string text = FieldText(q, name);
  // The server writes 2024-01-02 03:04:05, and ISO form wants a T in place of the blank. The
  // unchanged text is the second attempt, and if both fail the date is set to 0, the same value as
  // for a NULL column.
  if (!text.empty() && !TryISOToDateTime(StringReplace(text, " ", "T"), dt) && !TryISOToDateTime(text, dt)) dt = 0;
  return dt;
}

// The CREATE TABLE text without the back-quotes that stand outside string literals.
std::string RemoveBackquotes(const std::string& text) {
  std::string out;
  // Holds the quote character that opened the current literal, or 0 outside one. Only the same
  // character closes it, so in 'a"b`c' the double quote ends nothing and the back-quote is kept,
  // while `t` outside a literal becomes t.
  char open = 0;
  for (char c : text) {
    if (open) {
      if (c == open) open = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      open = c;
      out += c;
    } else if (c != '`') {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string MyTableTypeToStr(TMyTableType t) {
  const auto i = static_cast<size_t>(t);
  // A value beyond the name list is written as MyISAM, the same engine that StrToMyTableType
  // returns for an unknown name.
  return i < std::size(kTableTypeNames) ? kTableTypeNames[i] : "MyISAM";
}

TMyTableType StrToMyTableType(const std::string& text) {
  for (size_t i = 0; i < std::size(kTableTypeNames); ++i)
    if (SameText(text, kTableTypeNames[i])) return static_cast<TMyTableType>(i);
  return TMyTableType::myttMyISAM;
}

TMyTableType MyEngineNameToTableType(const std::string& text) {
  return TableTypeFromName(text);
}

std::string MyRowFormatToStr(TMyRowFormat f) {
  return kRowFormatNames[static_cast<size_t>(f) % 6];
}

TMyRowFormat StrToMyRowFormat(const std::string& text) {
  // The comparison ignores case, since the server reports formats in either case. Text that
  // matches none of the names, empty text included, means the default format.
  if (SameText(text, "dynamic")) return TMyRowFormat::myrfDynamic;
  if (SameText(text, "fixed")) return TMyRowFormat::myrfFixed;
  if (SameText(text, "compressed")) return TMyRowFormat::myrfCompressed;
  if (SameText(text, "REDUNDANT")) return TMyRowFormat::myrfRedundant;
  if (SameText(text, "COMPACT")) return TMyRowFormat::myrfCompact;
  return TMyRowFormat::myrfDefault;
}

bool MyRowFormatSupported(TMyRowFormat f, int32_t v) {
  // REDUNDANT and COMPACT need 5.0.3 or later, the other formats anything after 3.23.5.
  if (f == TMyRowFormat::myrfRedundant || f == TMyRowFormat::myrfCompact) return v >= 50003;
  return v > 32305;
}

std::string MyEngineKeyword(const TMyDatabase* db) {
  const int32_t v = VersionOf(db);
  // The ENGINE keyword is used from 4.1.2 on, except for 5.0.0, which still gets TYPE although its
  // number is higher. ReadStatusRow and IsTableRow apply the same test to the name of the status
  // column, so the three places must change together.
  return v >= 40102 && v != 50000 ? "ENGINE" : "TYPE";
}

// ---------------------------------------------------------------------------------------
// Table options

void TMyTableOptions::Mark(int kind) {
  // Values that arrive while the table is being read are not edits. Without this check a refresh
  // would mark the options it sets as changed, and the next ALTER TABLE would write them all back.
  if (FTable && FTable->IsLoading()) return;
  // Each option kind owns one bit, and GetChangedOptionsText tests the same bit. The mask has 16
  // bits, so a kind must stay below 16.
  FChanged |= static_cast<uint16_t>(1u << kind);
}

// Generates setters that ignore an equal value and otherwise store the new one and mark its kind.
// The early return matters: setting an option to what it already is must not bring it into the
// next ALTER TABLE.
#define TV_OPTION_SETTER(Name, Type, Field, Kind) \
  void TMyTableOptions::Set##Name(Type v) {       \
    if (v == Field) return;                       \
    Field = v;                                    \
    Mark(Kind);                                   \
  }
TV_OPTION_SETTER(CheckSum, bool, FCheckSum, myto::CheckSum)
TV_OPTION_SETTER(DelayKeyWrite, bool, FDelayKeyWrite, myto::DelayKeyWrite)
TV_OPTION_SETTER(PackKeys, bool, FPackKeys, myto::PackKeys)
TV_OPTION_SETTER(AutoIncrement, int32_t, FAutoIncrement, myto::AutoIncrement)
TV_OPTION_SETTER(AvgRowLength, int32_t, FAvgRowLength, myto::AvgRowLength)
TV_OPTION_SETTER(MinRows, int32_t, FMinRows, myto::MinRows)
TV_OPTION_SETTER(MaxRows, int32_t, FMaxRows, myto::MaxRows)
TV_OPTION_SETTER(Union, const std::string&, FUnion, myto::Union)
TV_OPTION_SETTER(Password, const std::string&, FPassword, myto::Password)
TV_OPTION_SETTER(RowFormat, TMyRowFormat, FRowFormat, myto::RowFormat)
TV_OPTION_SETTER(Collation, const std::string&, FCollation, myto::Collation)
#undef TV_OPTION_SETTER

void TMyTableOptions::Assign(const TPersistent& source) {
  // The change mask is copied with the values, so a copy writes the same changed options as its
  // source. FTable is left alone: the copy keeps belonging to its own table.
  auto* s = dynamic_cast<const TMyTableOptions*>(&source);
  if (!s) return TPersistent::Assign(source);
  FCheckSum = s->FCheckSum;
  FDelayKeyWrite = s->FDelayKeyWrite;
  FPackKeys = s->FPackKeys;
  FAutoIncrement = s->FAutoIncrement;
  FAvgRowLength = s->FAvgRowLength;
  FMinRows = s->FMinRows;
  FMaxRows = s->FMaxRows;
  FUnion = s->FUnion;
  FPassword = s->FPassword;
  FChanged = s->FChanged;
  FRowFormat = s->FRowFormat;
  FCollation = s->FCollation;
}

// Renders one option without looking at the server version or at whether it changed; the callers
// decide that. A kind with no case here gives empty text, which both lists of options leave out.
std::string MyTableOptionText(const TMyTableOptions& o, int kind) {
  switch (kind) {
    case myto::CheckSum:
      return Format("CHECKSUM=%s", o.CheckSum() ? "1" : "0");
    case myto::DelayKeyWrite:
      return Format("DELAY_KEY_WRITE=%s", o.DelayKeyWrite() ? "1" : "0");
    case myto::PackKeys:
      return Format("PACK_KEYS=%s", o.PackKeys() ? "1" : "0");
    case myto::MinRows:
      return Format("MIN_ROWS=%d", o.MinRows());
    case myto::MaxRows:
      return Format("MAX_ROWS=%d", o.MaxRows());
    case myto::Union: {
      if (o.Union().empty()) return {};
      // Each table of the list back-quoted.
      std::vector<std::string> names;
      // Blank entries are dropped, so a stray comma as in "a,,b" still gives two names.
      for (const std::string& n : SplitString(o.Union(), ','))
        if (!Trim(n).empty()) names.push_back(QuoteMySQLName(Trim(n), Variant()));
      return Format("UNION=(%s)", JoinStrings(names, ","));
    }
    case myto::RowFormat:
      return Format("ROW_FORMAT=%s", MyRowFormatToStr(o.RowFormat()));
    case myto::Collation: {
      if (o.Collation().empty()) return {};
      // The character set is the part of the collation name before the first underscore:
      // utf8mb4_bin gives CHARACTER SET 'utf8mb4' and COLLATE 'utf8mb4_bin'. A name without an
      // underscore, such as binary, serves as both. The line break between the two clauses is
      // replaced by the callers that need another separator.
      const size_t us = o.Collation().find('_');
      const std::string charset = us == std::string::npos ? o.Collation() : o.Collation().substr(0, us);
      return "CHARACTER SET " + MySQLStringLiteral(charset) + "\r\nCOLLATE " + MySQLStringLiteral(o.Collation());
    }
    default:
      return {};
  }
}

// Decides whether an option belongs in a complete CREATE TABLE. The server must know it, and for a
// new table most kinds are also left out while they hold their default; an existing table states
// them even then. Union and Collation depend on the version alone here, as MyTableOptionText
// returns nothing for them when they are empty.
std::string MyTableOptionClause(const TMyTableOptions& o, int kind, const TMyDatabase* db) {
  if (!o.Table() || !db) return {};
  const int32_t v = VersionOf(db);
  const bool isNew = o.Table()->IsNew();
  bool write = false;
  switch (kind) {
    case myto::CheckSum:
      write = v >= 32300 && (!isNew || o.CheckSum());
      break;
    case myto::DelayKeyWrite:
      write = v > 32302 && (!isNew || o.DelayKeyWrite());
      break;
    case myto::PackKeys:
      write = v >= 32300 && (!isNew || o.PackKeys());
      break;
    case myto::MinRows:
    case myto::MaxRows:
      // The two limits are judged together. For a new table with a minimum of 0 and a maximum of
      // 100 both pass, giving MIN_ROWS=0 MAX_ROWS=100; with both at 0 neither is written.
      write = v > 32199 && (!isNew || o.MinRows() != 0 || o.MaxRows() != 0);
      break;
    case myto::Union:
      write = v > 32324;
      break;
    case myto::RowFormat:
      write = v >= 32306 && (!isNew || o.RowFormat() != TMyRowFormat::myrfDefault);
      break;
    case myto::Collation:
      write = v > 40100;
      break;
    default:
      break;
  }
  return write ? MyTableOptionText(o, kind) : std::string();
}

std::string TMyTableOptions::GetOptionsText() const {
  TMyDatabase* db = FTable ? FTable->GetMyDatabase() : nullptr;
  if (!db) return {};
  std::vector<std::string> parts;
  // The loop walks the option kinds by number, which also fixes the order of the clauses in the
  // statement. A kind above 11 would need this bound and the one in GetChangedOptionsText raised.
  for (int k = 0; k <= 11; ++k) {
    std::string c = MyTableOptionClause(*this, k, db);
    if (!c.empty()) parts.push_back(c);
  }
  return JoinStrings(parts, " ");
}

// Contains the marked options only and makes no version check of its own. The parts are separated
// by line breaks, which AlterTail turns into commas and the CREATE branch of TMyTable::GetAlterSQL
// into blanks.
std::string TMyTableOptions::GetChangedOptionsText() const {
  std::vector<std::string> parts;
  for (int k = 0; k <= 11; ++k) {
    if (!(FChanged & (1u << k))) continue;
    std::string t = MyTableOptionText(*this, k);
    if (!t.empty()) parts.push_back(t);
  }
  return JoinStrings(parts, "\r\n");
}

// Picks the value of one option out of a text of keyword=value pairs. With "max_rows=1000
// checksum=1" and the MaxRows kind, the match starts at 0, the blank at 13 ends it, and "1000"
// remains. An absent option and an unsupported kind both give empty text.
std::string ParseMyCreateOption(const std::string& text, int kind) {
  const char* keyword = nullptr;
  switch (kind) {
    case myto::CheckSum:
      keyword = "CHECKSUM";
      break;
    case myto::DelayKeyWrite:
      keyword = "DELAY_KEY_WRITE";
      break;
    case myto::PackKeys:
      keyword = "PACK_KEYS";
      break;
    case myto::MinRows:
      keyword = "MIN_ROWS";
      break;
    case myto::MaxRows:
      keyword = "MAX_ROWS";
      break;
    case myto::Union:
      keyword = "UNION";
      break;
    case myto::RowFormat:
      // The shorter word also matches inside row_format=, which is how the option is written in
      // the status row.
      keyword = "FORMAT";
      break;
    case myto::RaidType:
      keyword = "RAID_TYPE";
      break;
    default:
      return {};
  }
  // Only the search uses the upper-case copy. The value is cut from the original text at the same
  // position, so names in a UNION list keep their case.
  const std::string upper = UpperCase(text);
  const size_t p = upper.find(std::string(keyword) + "=");
  if (p == std::string::npos) return {};
  size_t end = text.find(' ', p);
  std::string value = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
  value = value.substr(value.find('=') + 1);
  // The parentheses around the table list are removed, leaving the comma-separated form that
  // MyTableOptionText splits again.
  if (kind == myto::Union && value.size() > 1) {
    if (value.front() == '(') value.erase(0, 1);
    if (!value.empty() && value.back() == ')') value.pop_back();
  }
  return value;
}

// ---------------------------------------------------------------------------------------
// Index parts and indexes

TMyIndex* TMyIndexPart::Index() const {
  // A part finds its index through the collection that holds it. A part outside such a collection
  // has no index, and Tracking then reports false, so its setters change values without marking
  // anything.
  auto* parts = dynamic_cast<TMyIndexParts*>(Collection());
  return parts ? parts->IndexObject() : nullptr;
}

bool TMyIndexPart::Tracking() const {
  TMyIndex* index = Index();
  return index && !index->IsLoading();
}

void TMyIndexPart::SetFieldName(const std::string& v) {
  if (v == FFieldName) return;
  FFieldName = v;
  // Changed is a bit mask: 1 for the column name, 2 for the cardinality, 4 for the prefix length.
  // A single set bit makes the index count as modified.
  if (Tracking()) Changed |= 1;
}

void TMyIndexPart::SetCardinality(int32_t v) {
  if (v == FCardinality) return;
  FCardinality = v;
  if (Tracking()) Changed |= 2;
}

void TMyIndexPart::SetSubPart(int32_t v) {
  if (v == FSubPart) return;
  FSubPart = v;
  if (Tracking()) Changed |= 4;
}

// Looks the column up by name in the table's fields. The answer is false when the table, the
// database or the field cannot be found, so an unknown column counts as nullable and ApplyChanges
// refuses it in a primary key.
bool TMyIndexPart::NotNull() const {
  TMyIndex* index = Index();
  TMyTable* table = index ? index->Table() : nullptr;
  if (!table || !table->GetMyDatabase()) return false;
  auto* f = dynamic_cast<TMyField*>(table->MyFields().FindByName(FFieldName));
  return f && f->Flags().Has(TMyFieldFlag::myffNotNull);
}

void TMyIndexPart::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TMyIndexPart*>(&source);
  if (!s) return TCollectionItem::Assign(source);
  // Writes the fields directly instead of through the setters, so copying a part does not set its
  // change bits.
  FFieldName = s->FFieldName;
  FCardinality = s->FCardinality;
  FSubPart = s->FSubPart;
}

bool TMyIndexParts::IsModified() const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Changed) return true;
  return false;
}

TMyIndex::TMyIndex() : FParts(std::make_unique<TMyIndexParts>(this)) {}

TMyTable* TMyIndex::Table() const {
  return dynamic_cast<TMyTable*>(GetParentObject());
}

void TMyIndex::SetParts(const TMyIndexParts& value) {
  // Assigning an index its own parts skips the copy, yet the index is still recorded as altered.
  if (&value != FParts.get()) FParts->Assign(value);
  AddModification(mk::Altered);
}

void TMyIndex::SetFullText(bool v) {
  if (v == FFullText) return;
  FFullText = v;
  AddModification(mk::Altered);
}

bool TMyIndex::IsPrimary() const {
  return SameText(Trim(FName), "PRIMARY");
}

// On a connected database the fields are read again first, so the answer rests on the server's
// current column definitions. An index without parts passes, because the loop finds nothing to
// object to.
bool TMyIndex::AllPartsNotNull() const {
  TMyTable* table = Table();
  if (table && table->GetMyDatabase() && table->GetMyDatabase()->GetConnected()) table->MyFields().Refresh();
  for (int i = 0; i < FParts->Count(); ++i)
    if (!FParts->Items(i)->NotNull()) return false;
  return true;
}

std::string TMyIndex::GetPartsText() const {
  TMyTable* table = Table();
  if (!table) return {};
  TMyDatabase* db = table->GetMyDatabase();
  std::vector<std::string> out;
  // Allows one refresh of the fields per call. The first unknown column triggers it when the table
  // exists on a connected server; columns still unknown afterwards are left out of the text
  // instead of causing a query each.
  bool refreshed = false;
  for (int i = 0; i < FParts->Count(); ++i) {
    const TMyIndexPart* p = FParts->Items(i);
    auto* f = dynamic_cast<TMyField*>(table->MyFields().FindByName(p->FieldName()));
    if (!f && !refreshed && db && db->GetConnected() && !table->IsNew()) {
      refreshed = true;
      table->MyFields().Refresh();
      f = dynamic_cast<TMyField*>(table->MyFields().FindByName(p->FieldName()));
    }
    if (!f) continue;
    std::string part = QuoteMyName(f->Name(), db);
    const auto t = static_cast<int>(f->FieldType());
    const bool binary = f->FieldType() == TMyFieldType::myftBinary || f->FieldType() == TMyFieldType::myftVarBinary;
    // The test relies on the order of TMyFieldType: the character types run from Char to LongText,
    // and the blob and text types begin at TinyBlob within that run. BINARY and VARBINARY lie
    // outside the tested range and are added by name. Moving enum values would change which
    // columns may carry a prefix length.
    if ((t >= static_cast<int>(TMyFieldType::myftChar) && t <= static_cast<int>(TMyFieldType::myftLongText)) ||
        binary) {
      const bool lob = !binary && t >= static_cast<int>(TMyFieldType::myftTinyBlob);
      // A stored prefix length is written as it is, so 10 gives name(10). MySQL refuses an
      // ordinary key on a BLOB or TEXT column without a length, hence the (1) as the smallest
      // legal prefix; a full-text index takes the whole column and needs none.
      if (p->SubPart() > 0)
        part += Format("(%d)", p->SubPart());
      else if (lob && !FFullText)
        part += "(1)";
    }
    out.push_back(part);
  }
  return JoinStrings(out, ", ");
}

std::string TMyIndex::GetCreateSQL() const {
  std::string out;
  if (IsPrimary()) out += "PRIMARY ";
  // The order of the tests settles conflicting flags: PRIMARY wins over UNIQUE, and UNIQUE over
  // FULLTEXT. A primary key also gets no name, since its syntax has no place for one.
  if (FUnique && !IsPrimary())
    out += "UNIQUE ";
  else if (FFullText)
    out += "FULLTEXT ";
  out += "KEY";
  if (!IsPrimary()) out += " " + QuoteMyName(FName, GetDatabase());
  return out + " (" + GetPartsText() + ")";
}

std::string TMyIndex::AddClause() const {
  TMetaDatabase* db = GetDatabase();
  if (IsPrimary()) return Format("ADD PRIMARY KEY (%s)", GetPartsText());
  const char* kind = FUnique ? "ADD UNIQUE %s (%s)" : FFullText ? "ADD FULLTEXT %s (%s)" : "ADD INDEX %s (%s)";
  return Format(kind, QuoteMyName(FName, db), GetPartsText());
}

std::string TMyIndex::DropClause(const std::string& name) const {
  // The name passed in may be the one from before a rename, so it is tested as well as the current
  // name. An index that was the primary key must be dropped with DROP PRIMARY KEY whatever it is
  // called now.
  if (IsPrimary() || SameText(Trim(name), "PRIMARY")) return "DROP PRIMARY KEY";
  return "DROP INDEX " + QuoteMyName(name, GetDatabase());
}

std::string TMyIndex::GetAlterSQL() const {
  TMetaObject* parent = GetParentObject();
  TMetaDatabase* db = GetDatabase();
  if (!parent || !db) return {};
  auto stmt = [&](const std::string& clause) {
    return Format("ALTER TABLE %s %s;", QuoteMyName(parent->Name(), db), clause);
  };
  const TModifyList& list = ChangeList();
  // An empty change list means that at most the parts were edited, as these keep their own marks.
  // Edited parts need the index dropped before it is added again, because MySQL cannot change the
  // columns of an existing index; unedited parts give the ADD statement alone.
  if (list.Count() == 0) {
    std::string out;
    if (FParts->IsModified()) out = stmt(DropClause(FName)) + "\r\n";
    return out + stmt(AddClause());
  }
  std::vector<std::string> parts;
  bool redefined = false;
  for (int i = 0; i < list.Count(); ++i) {
    const TModifyItem* r = list[i];
    switch (r->Kind) {
      case mk::Created:
        parts.push_back(stmt(AddClause()));
        break;
      case mk::Dropped:
        parts.push_back(stmt(DropClause(r->Text)));
        break;
      case mk::Rename:
      case mk::Altered:
        // Renames and alterations both come down to one drop and one add. The first such entry
        // supplies the name to drop, and the ADD clause already shows the final state, so later
        // entries are skipped; a second drop of the old name would fail on the server.
        if (!redefined) parts.push_back(stmt(DropClause(r->Text)) + "\r\n" + stmt(AddClause()));
        redefined = true;
        break;
      case mk::PendingStatement:
        parts.push_back(r->Text);
        break;
      default:
        break;
    }
  }
  return JoinStrings(parts, "\r\n");
}

bool TMyIndex::GetModified() const {
  return TMetaIndex::GetModified() || FParts->IsModified();
}

void TMyIndex::ResetChangeFlags() {
  TMetaIndex::ResetChangeFlags();
  // The parts hold change bits of their own, which the base class reset does not reach. If they
  // stayed set, GetModified would go on reporting the index as changed.
  for (int i = 0; i < FParts->Count(); ++i) FParts->Items(i)->Changed = 0;
}

void TMyIndex::DoRefresh() {
  TMetaIndex::DoRefresh();
  TMetaObject* parent = GetParentObject();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  auto* indices = dynamic_cast<TMyIndices*>(GetCollection());
  if (!parent || !db || !indices) return;
  // Forgets which index was read last. If that was this very index, ReadIndexRow would take the
  // first row for a continuation and append the columns to the old parts.
  indices->LastIndexName.clear();
  RunMyQuery(db, "SHOW INDEX FROM " + QuoteMyCatalogName(parent->Name(), db) + ";", 0, [&](TMyQuery& q, int) {
    // SHOW INDEX lists the whole table, so the rows of other indexes are passed over.
    if (Trim(FieldText(q, "Key_name")) == FName) indices->ReadIndexRow(*this, q);
  });
}

void TMyIndex::ApplyChanges() {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (db) {
    // Runs before any statement is sent, so a refused primary key leaves the server as it was.
    // Dropping a key is exempt, since its columns no longer matter then.
    if (IsPrimary() && !ChangeList().HasKind(mk::Dropped) && !AllPartsNotNull())
      throw Exception("All parts of a PRIMARY KEY must be NOT NULL; If you need NULL in any key, use UNIQUE instead");
    const std::string sql = GetAlterSQL();
    if (!sql.empty()) db->ExecuteScript(sql);
  }
  TMetaIndex::ApplyChanges();
}

void TMyIndex::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TMyIndex*>(&source)) {
    FParts->Assign(*s->FParts);
    FFullText = s->FFullText;
    FCollation = s->FCollation;
  }
  TMetaIndex::Assign(source);
}

void TMyIndices::DoRefresh() {
  TMetaIndices::DoRefresh();
  RefreshIndices(false);
}

void TMyIndices::DoRefreshNames() {
  TMetaIndices::DoRefreshNames();
  RefreshIndices(true);
}

void TMyIndices::RefreshIndices(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  auto* owner = dynamic_cast<TMyTable*>(Owner());
  if (!db || !owner) return;
  // Cleared for the same reason as in TMyIndex::DoRefresh: the first row must start a fresh list
  // of parts.
  LastIndexName.clear();
  RefreshMyCollection(db, *this, "SHOW INDEX FROM " + QuoteMyCatalogName(owner->Name(), db) + ";", namesOnly, 2,
                      nullptr,
                      [this](TMetaObject* item, TMyQuery& q) { ReadIndexRow(*static_cast<TMyIndex*>(item), q); });
}

// Takes one row of SHOW INDEX, which describes one column of an index. A two-column index on a and
// b arrives as two rows with the same name; the flags are simply set twice, and the columns add up
// in row order.
void TMyIndices::ReadIndexRow(TMyIndex& index, TMyQuery& q) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  index.SetUnique(FieldText(q, "Non_unique") == "0");
  // Older servers announce a full-text index in the Comment column; from 4.0.2 on Index_type is
  // looked at as well, and either one is enough.
  bool fullText = LowerCase(FieldText(q, "Comment")).find("fulltext") != std::string::npos;
  if (db && db->ServerVersion() >= 40002)
    fullText = fullText || LowerCase(FieldText(q, "Index_type")).find("fulltext") != std::string::npos;
  index.SetFullText(fullText);
  index.SetCollation(Trim(FieldText(q, "Collation")) == "A" ? TMyIndexCollation::icAscending
                                                            : TMyIndexCollation::icNotSorted);
  // A change of name marks the start of the next index and empties its parts once. This needs the
  // rows of an index to stand together: if they were interleaved with others, each return to an
  // index would throw away the columns read before.
  if (LastIndexName != index.Name()) {
    index.Parts().Clear();
    LastIndexName = index.Name();
  }
  TMyIndexPart* part = index.Parts().Add();
  part->SetFieldName(FieldText(q, "Column_name"));
  part->SetSubPart(FieldInt(q, "Sub_part"));
  if (q.FindField("Cardinality")) part->SetCardinality(FieldInt(q, "Cardinality"));
}

// ---------------------------------------------------------------------------------------
// Foreign keys

std::string MyForeignKeyRuleToStr(TMyForeignKeyRule rule) {
  switch (rule) {
    case TMyForeignKeyRule::myfkrRestrict:
      return "RESTRICT";
    case TMyForeignKeyRule::myfkrNoAction:
      return "NO ACTION";
    case TMyForeignKeyRule::myfkrCascade:
      return "CASCADE";
    case TMyForeignKeyRule::myfkrSetNull:
      return "SET NULL";
    case TMyForeignKeyRule::myfkrSetDefault:
      return "SET DEFAULT";
  }
  return {};
}

TMyForeignKeyRule StrToMyForeignKeyRule(const std::string& text) {
  const std::string t = Trim(text);
  if (SameText(t, "CASCADE")) return TMyForeignKeyRule::myfkrCascade;
  if (SameText(t, "SET NULL")) return TMyForeignKeyRule::myfkrSetNull;
  if (SameText(t, "SET DEFAULT")) return TMyForeignKeyRule::myfkrSetDefault;
  if (SameText(t, "NO ACTION")) return TMyForeignKeyRule::myfkrNoAction;
  // Unknown and empty text both mean RESTRICT, which is also the rule that GetCreateSQL leaves
  // unwritten.
  return TMyForeignKeyRule::myfkrRestrict;
}

uint8_t MyForeignKeyRuleMask(TMyFKClause clause, const TMyDatabase* db) {
  const int32_t v = VersionOf(db);
  // Delete rules are supported from 3.23.50, update rules from 4.0.8. Bit n of the mask stands for
  // the rule with enum value n, which is how the two setters test it; 0 means that the clause is
  // not available at all.
  const bool ok = clause == TMyFKClause::OnDelete ? v > 32349 : v > 40007;
  return ok ? 0x0F : 0;  // RESTRICT, NO ACTION, CASCADE, SET NULL; never SET DEFAULT
}

// Must be called before the new value is stored, because it keeps the text of the key as it is at
// that moment. GetAlterSQL uses this text to build the statement that restores the old key. While
// the key is loading there is no old definition to keep.
void TMyForeignKey::RecordDefinitionChange() {
  if (IsLoading()) return;
  ChangeList().Add(mk::DefinitionChanged, GetCreateSQL());
}

void TMyForeignKey::SetName(const std::string& value) {
  if (value == FName) return;
  // Recorded ahead of the base class setter, which overwrites the name; the other setters keep the
  // same order.
  RecordDefinitionChange();
  TMetaForeignKey::SetName(value);
}

void TMyForeignKey::SetKeyColumns(const TStringList& value) {
  if (value.Text() == FKeyColumns.Text()) return;
  RecordDefinitionChange();
  TMetaForeignKey::SetKeyColumns(value);
}

void TMyForeignKey::SetForeignKeyColumns(const TStringList& value) {
  if (value.Text() == FForeignKeyColumns.Text()) return;
  RecordDefinitionChange();
  TMetaForeignKey::SetForeignKeyColumns(value);
}

void TMyForeignKey::SetForeignTableName(const std::string& value) {
  if (value == FForeignTableName) return;
  RecordDefinitionChange();
  TMetaForeignKey::SetForeignTableName(value);
}

void TMyForeignKey::SetForeignDatabase(const std::string& v) {
  if (v == FForeignDatabase) return;
  RecordDefinitionChange();
  FForeignDatabase = v;
  AddModification(mk::Altered);
}

void TMyForeignKey::SetOnDeleteRule(TMyForeignKeyRule v) {
  if (v == FOnDelete) return;
  TMyDatabase* db = GetMyDatabase();
  // A rule that the server's version does not support is ignored without an error, and the
  // previous rule stays. The same happens without a database, as no version is known then.
  if (!db || !(MyForeignKeyRuleMask(TMyFKClause::OnDelete, db) & (1u << static_cast<unsigned>(v)))) return;
  RecordDefinitionChange();
  FOnDelete = v;
  AddModification(mk::Altered);
}

void TMyForeignKey::SetOnUpdateRule(TMyForeignKeyRule v) {
  if (v == FOnUpdate) return;
  TMyDatabase* db = GetMyDatabase();
  if (!db || !(MyForeignKeyRuleMask(TMyFKClause::OnUpdate, db) & (1u << static_cast<unsigned>(v)))) return;
  RecordDefinitionChange();
  FOnUpdate = v;
  AddModification(mk::Altered);
}

namespace {
std::string QuotedList(const TStringList& list, const TMyDatabase* db) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(QuoteMyFKName(list[i], db));
  return JoinStrings(out, ", ");
}
}  // namespace

std::string TMyForeignKey::GetKeyColumnsText() const {
  return QuotedList(FKeyColumns, GetMyDatabase());
}
std::string TMyForeignKey::GetForeignKeyColumnsText() const {
  return QuotedList(FForeignKeyColumns, GetMyDatabase());
}

std::string TMyForeignKey::GetCreateSQL() const {
  TMyDatabase* db = GetMyDatabase();
  if (!db) return {};
  const int32_t v = db->ServerVersion();
  std::vector<std::string> rules;
  // RESTRICT is left out because it is the default. The version limits equal those of
  // MyForeignKeyRuleMask, only written as "at least" instead of "greater than".
  if (v >= 32350 && FOnDelete != TMyForeignKeyRule::myfkrRestrict)
    rules.push_back("ON DELETE " + MyForeignKeyRuleToStr(FOnDelete));
  if (v >= 40008 && FOnUpdate != TMyForeignKeyRule::myfkrRestrict)
    rules.push_back("ON UPDATE " + MyForeignKeyRuleToStr(FOnUpdate));
  std::string table = QuoteMyFKName(FForeignTableName, db);
  // The database is named only when it is not the table's own, so a key within one database stays
  // valid if the script is run in another.
  if (!FForeignDatabase.empty() && FForeignDatabase != db->GetName())
    table = QuoteMyFKName(FForeignDatabase, db) + "." + table;
  std::string text =
      Format("FOREIGN KEY (%s) REFERENCES %s(%s)", GetKeyColumnsText(), table, GetForeignKeyColumnsText());
  if (!rules.empty()) text += " " + JoinStrings(rules, " ");
  if (!FName.empty()) text = Format("CONSTRAINT %s %s", QuoteMyFKName(FName, db), text);
  return text;
}

std::string TMyForeignKey::GetDropSQL(const std::string& name) const {
  TMetaObject* parent = GetParentObject();
  TMyDatabase* db = GetMyDatabase();
  return Format("ALTER TABLE %s %s;", QuoteMyName(parent ? parent->Name() : "", db),
                "DROP FOREIGN KEY " + QuoteMyName(name.empty() ? FName : name, db));
}

// Needs a parent table and does not test for it; GetAlterSQL returns early when there is none.
std::string TMyForeignKey::AddStatement(const std::string& constraint) const {
  TMetaObject* parent = GetParentObject();
  return Format("ALTER TABLE %s ADD %s;", QuoteMyName(parent->Name(), GetMyDatabase()), constraint);
}

std::string TMyForeignKey::GetAlterSQL() const {
  if (!GetParentObject() || !GetMyDatabase()) return {};
  TModifyList& list = ChangeList();
  // Removes restore statements left by an earlier call, so asking for the SQL twice does not pile
  // them up. Walking backwards keeps the remaining indexes valid while entries are deleted.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i]->Kind == mk::RestoreStatement) list.Delete(i);
  // The tests are in order of weight: a dropped key needs only its drop, and a created one only
  // its final definition, whatever edits came in between.
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return AddStatement(GetCreateSQL());
  if (TModifyItem* def = list.Find(mk::DefinitionChanged, "")) {
    // Asking for the SQL also writes to the change list. The old definition is stored as an ADD
    // statement, which GetRestoreSQL returns, so that method has something to offer only after
    // this one has run. MySQL cannot alter a foreign key in place, hence the drop followed by the
    // add.
    list.Add(mk::RestoreStatement, AddStatement(def->Text));
    return GetDropSQL(GetOldName()) + "\r\n" + AddStatement(GetCreateSQL());
  }
  return {};
}

std::string TMyForeignKey::GetRestoreSQL() const {
  std::string out;
  const TModifyList& list = ChangeList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Kind == mk::RestoreStatement) out += list[i]->Text + "\r\n";
  return out;
}

void TMyForeignKey::ApplyChanges() {
  if (TMyDatabase* db = GetMyDatabase()) {
    const std::string sql = GetAlterSQL();
    if (!sql.empty()) db->ExecuteScript(sql);
  }
  TMetaForeignKey::ApplyChanges();
}

void TMyForeignKey::Assign(const TPersistent& source) {
  TMetaForeignKey::Assign(source);
  // Sets the fields directly, past the setters and their version check, so a rule survives copying
  // even when the target has no database.
  if (auto* s = dynamic_cast<const TMyForeignKey*>(&source)) {
    FForeignDatabase = s->FForeignDatabase;
    FOnDelete = s->FOnDelete;
    FOnUpdate = s->FOnUpdate;
  }
}

void TMyForeignKeys::DoRefresh() {
  TMetaForeignKeys::DoRefresh();
  RefreshForeignKeys();
}

void TMyForeignKeys::DoRefreshNames() {
  TMetaForeignKeys::DoRefreshNames();
  // Key names stand in the same text as the definitions, so a names-only refresh costs as much and
  // reads the keys completely.
  RefreshForeignKeys();
}

std::string TMyForeignKeys::ResolveTableName(const std::string& name) const {
  TMetaDatabase* db = GetDatabase();
  if (!db) return name;
  TMetaTables& tables = db->Tables();
  // An exact match has priority, and only then is case ignored. With tables Orders and orders, the
  // name orders must not resolve to Orders just because that comes first. A name that is not in
  // the list is returned unchanged.
  for (int i = 0; i < tables.Count(); ++i)
    if (tables.GetItem(i)->Name() == name) return name;
  for (int i = 0; i < tables.Count(); ++i)
    if (SameText(tables.GetItem(i)->Name(), name)) return tables.GetItem(i)->Name();
  return name;
}

void TMyForeignKeys::RefreshForeignKeys() {
  // Comes before the version check, so the list is empty, not stale, on servers of 3.23.43 or
  // older and without a table or database.
  Clear();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  auto* owner = dynamic_cast<TMyTable*>(Owner());
  if (!db || !owner || db->ServerVersion() <= 32343) return;
  const bool wasRefreshing = Refreshing;
  Refreshing = true;
  // Puts the flag back on every way out, including an exception from the queries below. It
  // restores the earlier value rather than false, so a nested refresh does not end the outer one.
  struct Restore {
    TMyForeignKeys& C;
    bool V;
    ~Restore() { C.Refreshing = V; }
  } restore{*this, wasRefreshing};
  if (db->ServerVersion() >= 32350) {
    std::string text;
    // While the table is reading its own row the CREATE TABLE text is already there, which saves a
    // second query. In other cases the text is fetched here.
    if (owner->ReadingRow()) {
      text = owner->CreateText;
    } else {
      TMyQueryRecord rec;
      try {
        if (OpenMyQuery(db, "SHOW CREATE TABLE " + QuoteMyCatalogName(owner->Name(), db) + ";", rec))
          text = Trim(rec.Query->Fields(1).AsString());
      } catch (...) {
        rec.Query.reset();
        throw;
      }
      CloseMyQuery(db, rec);
    }
    ParseCreateTableForeignKeys(text);
  } else {
    // From 3.23.44 to 3.23.49 the keys are taken from the table comment, where InnoDB lists them.
    std::string remark;
    if (owner->ReadingRow()) {
      remark = owner->GetComment();
    } else {
      TMyQueryRecord rec;
      if (OpenMyQuery(db, "SHOW TABLE STATUS LIKE " + MySQLLikeLiteral(owner->Name()) + ";", rec))
        remark = Trim(FieldText(*rec.Query, "Comment"));
      CloseMyQuery(db, rec);
    }
    ParseInnoDBCommentForeignKeys(remark);
  }
}

namespace {

// Tokens of a CREATE TABLE text: quoted names without their quotes (a doubled quote inside
// stands for one quote), delimiters, words.
class TCreateTokenizer {
 public:
  // Keeps a reference to the text, so the string must outlive the tokenizer; a temporary passed
  // here would be gone by the first call of Next.
  explicit TCreateTokenizer(const std::string& text) : FText(text) {}
  bool AtEnd() const { return FPos >= FText.size(); }
  std::string Next() {
    static const std::string delims = ".,/\\;:(){}[]*+-<=>!~";
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= 32) ++FPos;
    if (FPos >= FText.size()) return {};
    const char c = FText[FPos];
    if (c == '`' || c == '"' || c == '\'') {
      ++FPos;
      std::string name;
      while (FPos < FText.size()) {
        const char d = FText[FPos++];
        if (d == c) {
          // A doubled quote stands for one quote character and does not end the name: `a``b` is
          // read as a`b.
          if (FPos < FText.size() && FText[FPos] == c) {
            name += c;
            ++FPos;
            continue;
          }
          // An empty quoted name comes back as one blank. Empty text is thereby reserved for the
          // end of the input, which the callers test for.
          return name.empty() ? " " : name;
        }
        name += static_cast<unsigned char>(d) <= 32 ? ' ' : d;
      }
      return name.empty() ? " " : name;
    }
    std::string token(1, c);
    ++FPos;
    // A delimiter is a token by itself, so ENGINE=InnoDB gives three tokens. Words end before a
    // delimiter, a quote or white space, and that character is left for the next call.
    if (delims.find(c) != std::string::npos) return token;
    while (FPos < FText.size()) {
      const char d = FText[FPos];
      if (delims.find(d) != std::string::npos || d == '`' || d == '"' || d == '\'' ||
          static_cast<unsigned char>(d) <= 32)
        break;
      token += d;
      ++FPos;
    }
    return token;
  }

 private:
  const std::string& FText;
  size_t FPos = 0;
};

// Expects the opening parenthesis to be consumed already and reads up to the closing one. An empty
// list, a missing comma, a comma before the closing parenthesis or the end of the text makes it
// fail; the columns read until then stay in out, so callers must drop the key on false.
bool ReadColumnList(TCreateTokenizer& tk, TStringList& out) {
  std::string t = tk.Next();
  if (t == ")" || t.empty()) return false;
  out.Add(t);
  for (;;) {
    t = tk.Next();
    if (t == ")") return true;
    if (t != ",") return false;
    t = tk.Next();
    if (t == ")" || t.empty()) return false;
    out.Add(t);
  }
}

}  // namespace

void TMyForeignKeys::ParseCreateTableForeignKeys(const std::string& text) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  const std::string own = db ? db->GetName() : "";
  TCreateTokenizer tk(text);
  std::string prev, tok;
  while (!tk.AtEnd()) {
    prev = tok;
    tok = tk.Next();
    if (tok.empty()) break;
    // A key definition in the server's text follows the comma after a column or another key, so
    // the words are looked for only there. A comma inside a type, as in decimal(10,2), is followed
    // by a number and fails the next test.
    if (prev != ",") continue;
    std::string name;
    bool named = false;
    if (SameText(tok, "CONSTRAINT")) {
      name = tk.Next();
      named = true;
      tok = tk.Next();
    }
    if (!SameText(tok, "FOREIGN")) continue;
    if (!SameText(tok = tk.Next(), "KEY")) continue;
    if ((tok = tk.Next()) != "(") continue;
    TStringList keys, refs;
    if (!ReadColumnList(tk, keys)) continue;
    if (!SameText(tok = tk.Next(), "REFERENCES")) continue;
    std::string table = tk.Next(), database = own;
    tok = tk.Next();
    // With a dot, the name read first was the database and the table follows, as in `other`.`t`.
    // Without one, the key refers to the table's own database.
    if (tok == ".") {
      database = table;
      table = tk.Next();
      tok = tk.Next();
    }
    if (tok != "(") continue;
    if (!ReadColumnList(tk, refs)) continue;
    // The key is added only after both column lists were read in full, so a malformed definition
    // leaves no half-filled entry.
    TMyForeignKey* fk = Add();
    if (named) fk->SetName(name);
    fk->SetKeyColumns(keys);
    fk->SetForeignDatabase(database);
    // Only names in the own database are matched against the table list, as that list holds no
    // tables of other databases.
    fk->SetForeignTableName(!database.empty() && database != own ? table : ResolveTableName(table));
    fk->SetForeignKeyColumns(refs);
    tok = tk.Next();
    // Accepts the two clauses in either order. The loop ends with the token after the last rule in
    // tok; when that is the comma, the outer loop moves it into prev and so recognises a key that
    // follows directly.
    while (SameText(tok, "ON")) {
      const std::string clause = tk.Next();
      const bool del = SameText(clause, "DELETE");
      if (!del && !SameText(clause, "UPDATE")) break;
      // Stays in force for the word RESTRICT and for words that are not known. The setters below
      // still apply the version mask.
      TMyForeignKeyRule rule = TMyForeignKeyRule::myfkrRestrict;
      const std::string w = tk.Next();
      if (SameText(w, "NO")) {
        if (SameText(tk.Next(), "ACTION")) rule = TMyForeignKeyRule::myfkrNoAction;
      } else if (SameText(w, "CASCADE")) {
        rule = TMyForeignKeyRule::myfkrCascade;
      } else if (SameText(w, "SET")) {
        const std::string n = tk.Next();
        if (SameText(n, "NULL"))
          rule = TMyForeignKeyRule::myfkrSetNull;
        else if (SameText(n, "DEFAULT"))
          rule = TMyForeignKeyRule::myfkrSetDefault;
      }
      if (del)
        fk->SetOnDeleteRule(rule);
      else
        fk->SetOnUpdateRule(rule);
      tok = tk.Next();
    }
  }
}

void TMyForeignKeys::ParseInnoDBCommentForeignKeys(const std::string& text) {
  // Most comments hold no keys, and this test leaves before anything is split.
  if (UpperCase(text).find(") REFER ") == std::string::npos) return;
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  const std::string own = db ? db->GetName() : "";
  auto split = [](const std::string& s) {
    TStringList l;
    l.SetCommaText(s);
    TStringList out;
    for (int i = 0; i < l.Count(); ++i)
      if (!Trim(l[i]).empty()) out.Add(Trim(l[i]));
    return out;
  };
  std::string copy = text;
  while (UpperCase(copy).find(") REFER ") != std::string::npos) {
    const size_t refer = UpperCase(copy).find(") REFER ");
    // Searches backwards from the marker for the parenthesis that opens the key columns, which
    // skips any comment text in front. Take "(a) REFER shop/t(id) ON DELETE CASCADE": the marker
    // is at 2 and the parenthesis at 0, so the copy goes on from "a) REFER".
    const size_t open = copy.rfind('(', refer);
    if (open == std::string::npos) break;
    copy = Trim(copy.substr(open + 1));
    // Searched again because cutting and trimming moved the marker. In the example it is now at 1,
    // leaving "a" as the key column; the 8 added below is the length of the marker, which leads to
    // "shop/t(id) ON DELETE CASCADE".
    const size_t r = UpperCase(copy).find(") REFER ");
    if (r == std::string::npos) break;
    TMyForeignKey* fk = Add();
    fk->SetKeyColumns(split(copy.substr(0, r)));
    copy = Trim(copy.substr(r + 8));
    const size_t slash = copy.find('/');
    const size_t paren0 = copy.find('(');
    // A slash counts as the separator after the database only when it comes before the
    // parenthesis. In the example it is at 4 and the parenthesis at 6, so the database is shop and
    // the table t.
    if (slash != std::string::npos && (paren0 == std::string::npos || slash < paren0)) {
      fk->SetForeignDatabase(copy.substr(0, slash));
      copy = copy.substr(slash + 1);
    } else {
      fk->SetForeignDatabase(own);
    }
    const size_t p = copy.find('(');
    const size_t q = p == std::string::npos ? std::string::npos : copy.find(')', p);
    if (p == std::string::npos || q == std::string::npos) {
      // The entry broke off before its referenced columns were complete. The key added for it is
      // the last one in the list and is taken out again; keys read before it remain.
      Delete(Count() - 1);
      return;
    }
    fk->SetForeignTableName(ResolveTableName(Trim(copy.substr(0, p))));
    fk->SetForeignKeyColumns(split(copy.substr(p + 1, q - p - 1)));
    copy = copy.substr(q + 1);
    const size_t end = copy.find(';');
    // Entries are separated by semicolons. Cutting here keeps the ON clauses of the next entry
    // from being credited to this one.
    const std::string entry = end == std::string::npos ? copy : copy.substr(0, end);
    const std::string upper = UpperCase(entry);
    const size_t del = upper.find("ON DELETE "), upd = upper.find("ON UPDATE ");
    // Returns the text between one clause and the other, or up to the end of the entry; 10 is the
    // length of both "ON DELETE " and "ON UPDATE ". In " ON DELETE SET NULL ON UPDATE CASCADE" the
    // clauses start at 1 and 20, so the delete rule is cut from 11 to 20 and the update rule from
    // 30 on.
    auto ruleText = [&](size_t at, size_t other) {
      const size_t start = at + 10;
      const size_t stop = other != std::string::npos && other > at ? other : entry.size();
      return Trim(entry.substr(start, stop - start));
    };
    if (del != std::string::npos) fk->SetOnDeleteRule(StrToMyForeignKeyRule(ruleText(del, upd)));
    if (upd != std::string::npos) fk->SetOnUpdateRule(StrToMyForeignKeyRule(ruleText(upd, del)));
    copy = end == std::string::npos ? std::string() : copy.substr(end + 1);
    fk->SetName("");
  }
}

// ---------------------------------------------------------------------------------------
// TMyTable

TMyTable::TMyTable()
    : FForeignKeys(std::make_unique<TMyForeignKeys>(this)), FOptions(std::make_unique<TMyTableOptions>(this)) {}

TMyTable::~TMyTable() {
  // Set before anything is released, so the flag already holds while the keys are being cleared.
  // An exception must not leave a destructor, as that would end the program, hence the catch
  // around Clear. Keys and options go first, and the base collections last.
  FDestroying = true;
  try {
    FForeignKeys->Clear();
  } catch (const std::exception&) {
    // The table is being destroyed: its keys go with it all the same.
  }
  FForeignKeys.reset();
  FOptions.reset();
  FreeCollections();
}

void TMyTable::SetTableType(TMyTableType v) {
  if (v == FTableType) return;
  FTableType = v;
  AddModification(mk::Altered);
}

void TMyTable::SetFields(const TMyFields& v) {
  Fields().Assign(v);
  AddModification(mk::Altered);
}
void TMyTable::SetIndices(const TMyIndices& v) {
  Indices().Assign(v);
  AddModification(mk::Altered);
}
void TMyTable::SetForeignKeys(const TMyForeignKeys& v) {
  FForeignKeys->Assign(v);
  AddModification(mk::Altered);
}
void TMyTable::SetTriggers(const TMyTriggers& v) {
  AssignTriggers(v);
  AddModification(mk::Altered);
}
void TMyTable::SetOptions(const TMyTableOptions& v) {
  FOptions->Assign(v);
  AddModification(mk::Altered);
}

void TMyTable::SetName(const std::string& value) {
  std::string name = value;
  TMyDatabase* db = GetMyDatabase();
  auto* tables = dynamic_cast<TMyTables*>(GetCollection());
  // Servers that store table names in lower case would report a different name than the one kept
  // here, and later comparisons by name, such as the one in DoRefresh, would miss the table.
  if ((db && db->LowerCaseTableNames()) || (tables && tables->LowerCaseNames)) name = Utf8Lower(name);
  TMetaTable::SetName(name);
}

void TMyTable::SetComment(const std::string& value) {
  if (value == FComment) return;
  FComment = value;
  AddModification(mk::Altered);
}

std::string TMyTable::GetFieldList() const {
  std::vector<std::string> names;
  for (int i = 0; i < Fields().Count(); ++i) names.push_back(QuoteMyName(Fields().GetItem(i)->Name(), GetMyDatabase()));
  return JoinStrings(names, ", ");
}

void TMyTable::CopyDataFrom(TMetaTable* source) {
  auto* src = dynamic_cast<TMyTable*>(source);
  if (!src) return;
  TMyDatabase* db = GetMyDatabase();
  const std::string list = GetFieldList();
  // Nothing is copied yet: the statement waits in the change list and runs at its place among the
  // other changes, so for a new table it has to be queued after the creation. The same column list
  // serves both sides, so the source needs a column for each field of this table.
  ChangeList().Add(mk::PendingStatement, "INSERT INTO " + QuoteMyName(FName, db) + " (" + list + ") SELECT " + list +
                                             " FROM " + QuoteMyName(src->Name(), db) + ";");
}

bool TMyTable::GetModified() const {
  // Options, foreign keys and triggers are kept beside the base class collections, so their
  // changes have to be asked for separately.
  return TMetaTable::GetModified() || FOptions->IsModified() || FForeignKeys->GetModified() || TriggersModified();
}

void TMyTable::SetModified(bool value) {
  TMetaTable::SetModified(value);
  FForeignKeys->SetModified(value);
  SetTriggersModified(value);
}

void TMyTable::ResetChangeFlags() {
  TMetaTable::ResetChangeFlags();
  // The option mask has to go with the other flags, or the next ALTER TABLE would repeat options
  // that were already applied.
  FOptions->ClearChanges();
}

void TMyTable::Assign(const TPersistent& source) {
  TMetaTable::Assign(source);
  auto* s = dynamic_cast<const TMyTable*>(&source);
  if (!s) return;
  FOptions->Assign(*s->FOptions);
  RowCount = s->RowCount;
  DataLength = s->DataLength;
  MaxDataLength = s->MaxDataLength;
  IndexLength = s->IndexLength;
  DataFree = s->DataFree;
  CreateTime = s->CreateTime;
  UpdateTime = s->UpdateTime;
  CheckTime = s->CheckTime;
  NextAutoIncrement = s->NextAutoIncrement;
  CheckSumText = s->CheckSumText;
  FormatVersion = s->FormatVersion;
  RowFit = s->RowFit;
  ShortenedKeyParts = s->ShortenedKeyParts;
  LeftOutKeys = s->LeftOutKeys;
  LeftOutForeignKeys = s->LeftOutForeignKeys;
  KeyLimit = s->KeyLimit;
  ExactText = s->ExactText;
  KeyChanges = s->KeyChanges;
  SourceChanges = s->SourceChanges;
  FTableType = s->FTableType;
  Temporary = s->Temporary;
  FComment = s->FComment;
  FForeignKeys->Assign(*s->FForeignKeys);
  // The trigger list is copied only when the source has one and it is not the very list this table
  // uses.
  if (const TMyTriggers* triggers = s->GetTriggers(); triggers && triggers != GetTriggers()) AssignTriggers(*triggers);
}

void TMyTable::ReadCreateText() {
  CreateText.clear();
  TMyDatabase* db = GetMyDatabase();
  if (!db) return;
  // Servers up to 3.23.19 are not asked for SHOW CREATE TABLE. The text then stays empty, and
  // GetCreateSQL builds the statement from the refreshed fields and indexes instead.
  if (db->ServerVersion() > 32319) {
    TMyQueryRecord rec;
    if (OpenMyQuery(db, "SHOW CREATE TABLE " + QuoteMyCatalogName(FName, db) + ";", rec)) {
      CreateText = rec.Query->Fields(1).AsString();
      FOptions->SetUnion(ParseMyCreateOption(CreateText, myto::Union));
    }
    CloseMyQuery(db, rec);
  } else {
    Fields().Refresh();
    Indices().Refresh();
    FForeignKeys->Refresh();
  }
}

void TMyTable::ReadStatusRow(TMyQuery& q) {
  TMyDatabase* db = GetMyDatabase();
  if (!db) return;
  const int32_t v = db->ServerVersion();
  // Tells the foreign keys that this table's comment and CREATE text are current, so they use them
  // instead of querying again. The guard below clears the flag even if a read raises; left set, it
  // would make later refreshes parse outdated text.
  FReadingRow = true;
  struct Done {
    bool& F;
    ~Done() { F = false; }
  } done{FReadingRow};
  if (v >= 32300) {
    RowCount = FieldInt(q, "Rows");
    DataLength = FieldInt(q, "Data_length");
    MaxDataLength = FieldInt(q, "Max_data_length");
    IndexLength = FieldInt(q, "Index_length");
    DataFree = FieldInt(q, "Data_free");
    SetTableType(MyEngineNameToTableType(FieldText(q, v >= 40102 && v != 50000 ? "Engine" : "Type")));
    FormatVersion = q.FieldByName("Version").AsString();
    NextAutoIncrement = StrToInt64Def(q.FieldByName("Auto_increment").AsString(), 0);
    CheckSumText = q.FieldByName("Checksum").AsString();
    SetComment(q.FieldByName("Comment").AsString());
    CreateTime = FieldDate(q, "Create_time");
    UpdateTime = FieldDate(q, "Update_time");
    CheckTime = FieldDate(q, "Check_time");
    FOptions->SetAutoIncrement(static_cast<int32_t>(NextAutoIncrement));
    FOptions->SetAvgRowLength(static_cast<int32_t>(StrToInt64Def(q.FieldByName("Avg_row_length").AsString(), 0)));
    FOptions->SetCollation(FieldText(q, "Collation"));
    const std::string opts = FieldText(q, "Create_options");
    FOptions->SetCheckSum(StrToIntDef(ParseMyCreateOption(opts, myto::CheckSum), 0) == 1);
    FOptions->SetMaxRows(StrToIntDef(ParseMyCreateOption(opts, myto::MaxRows), 0));
    FOptions->SetMinRows(StrToIntDef(ParseMyCreateOption(opts, myto::MinRows), 0));
    FOptions->SetPackKeys(ParseMyCreateOption(opts, myto::PackKeys) == "1");
    FOptions->SetDelayKeyWrite(ParseMyCreateOption(opts, myto::DelayKeyWrite) == "1");
    FOptions->SetUnion(ParseMyCreateOption(opts, myto::Union));
    (void)q.FieldByName("Row_format");
    const std::string format = ParseMyCreateOption(opts, myto::RowFormat);
    // The server lists the format among the create options only if it was given explicitly, so an
    // absent entry means the default.
    FOptions->SetRowFormat(format.empty() ? TMyRowFormat::myrfDefault : StrToMyRowFormat(format));
  } else {
    SetTableType(TMyTableType::myttISAM);
  }
  // Has to come before the foreign keys are refreshed, since they are parsed from the text fetched
  // here. It also replaces the UNION list taken from the status row with the one in the CREATE
  // text.
  ReadCreateText();
  Fields().Refresh();
  Indices().Refresh();
  FForeignKeys->Refresh();
  RefreshTriggers();
}

void TMyTable::DoRefresh() {
  TMyDatabase* db = GetMyDatabase();
  if (!db) return;
  const std::string sql =
      (db->ServerVersion() >= 32300 ? "SHOW TABLE STATUS LIKE " : "SHOW TABLES LIKE ") + MySQLLikeLiteral(FName) + ";";
  TMyQueryRecord rec;
  try {
    if (OpenMyQuery(db, sql, rec) && dynamic_cast<TMyTables*>(GetCollection())) {
      // The LIKE pattern is exact; still take only the row of this name.
      for (TMyQuery& q = *rec.Query; !q.Eof(); q.Next())
        if (q.Fields(0).AsString() == FName) {
          ReadStatusRow(q);
          break;
        }
    }
  } catch (...) {
    try {
      // An error while closing is swallowed here so that it cannot take the place of the one that
      // led here, which is then raised again.
      CloseMyQuery(db, rec);
    } catch (const std::exception&) {
      // The read's error is the one to report.
    }
    throw;
  }
  CloseMyQuery(db, rec);
}

std::string TMyTable::ColumnDefinition(TMyField& f, bool dropPrimary, bool dropUnique) const {
  std::string d = f.GetCreateSQL();
  if (dropPrimary) d = StringReplace(d, " PRIMARY KEY", "", false);
  if (dropUnique) {
    // Looks from the end, and removes the 7 characters only when the word ends there or a blank
    // follows. "`a` int UNIQUE" becomes "`a` int", while a longer word that merely starts with
    // UNIQUE is kept.
    const size_t p = d.rfind(" UNIQUE");
    if (p != std::string::npos && (p + 7 == d.size() || d.compare(p + 7, 1, " ") == 0)) d.erase(p, 7);
  }
  return d;
}

std::string TMyTable::GetCreateSQL() const {
  TMyDatabase* db = GetMyDatabase();
  if (!db) return {};
  const int32_t v = db->ServerVersion();
  std::string text;
  if (v >= 32320 && !CreateText.empty()) {
    // Line ends are first reduced to a plain line feed and then widened, so a text that already
    // has carriage returns does not get them doubled. Trailing blanks, line breaks and semicolons
    // go as well, so exactly one semicolon ends the statement.
    text = StringReplace(StringReplace(CreateText, "\r\n", "\n"), "\n", "\r\n");
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == ';'))
      text.pop_back();
    text += ";";
  } else {
    std::string body = "\r\n";
    const int nf = Fields().Count(), ni = Indices().Count();
    for (int i = 0; i < nf; ++i) {
      auto& f = static_cast<TMyField&>(*Fields().GetItem(i));
      // Key words are taken out of the column definitions because the index list that follows
      // states the same keys; with both, the table would declare its primary key twice.
      body +=
          "  " + ColumnDefinition(f, f.Flags().Has(TMyFieldFlag::myffPriKey), f.Flags().Has(TMyFieldFlag::myffUnique));
      // The last column gets a comma only when indexes follow, and the last index gets none, as
      // MySQL rejects a comma before the closing parenthesis.
      if (i + 1 < nf || ni > 0) body += ",\r\n";
    }
    for (int i = 0; i < ni; ++i) {
      body += "\r\n  " + Indices().GetItem(i)->GetCreateSQL();
      if (i + 1 < ni) body += ",\r\n";
    }
    body += "\r\n";
    std::string tail = MyEngineKeyword(db) + "=" + MyTableTypeToStr(FTableType);
    if (v >= 32300 && !(IsNew() && FComment.empty()))
      tail += " COMMENT='" + EscapeMySQLValue(FComment, TFieldType::ftString, false) + "'";
    tail += " " + FOptions->GetOptionsText();
    text = Format("CREATE TABLE %s(%s)%s;", QuoteMyName(FName, db), body, tail);
  }
  for (const std::string& trigger : GetTriggersCreateSQL()) text += "\r\n\r\n" + trigger;
  if (!db->UseQuotes) text = RemoveBackquotes(text);
  return text;
}

// Builds the engine, comment and changed options that end an ALTER TABLE. Older servers append
// "InnoDB free: ..." to the comment of InnoDB tables; written back, it would become part of the
// user's own comment, so "note; InnoDB free: 4096 kB" is cut to "note".
std::string TMyTable::AlterTail(bool fromChangeList) const {
  TMyDatabase* db = GetMyDatabase();
  std::string tail = MyEngineKeyword(db) + "=" + MyTableTypeToStr(FTableType);
  if (db->ServerVersion() >= 32300) {
    std::string comment = FComment;
    const size_t cut = comment.find("; InnoDB free: ");
    // With recorded changes the note is removed for other engines too, since a table just switched
    // away from InnoDB still carries it. Without them, only a table that is InnoDB now has its
    // comment cut.
    if (fromChangeList) {
      if (cut != std::string::npos)
        comment.erase(cut);
      else if (FTableType != TMyTableType::myttInnoDB && StartsStr("InnoDB free: ", Trim(comment)))
        comment.clear();
    } else if (cut != std::string::npos && FTableType == TMyTableType::myttInnoDB) {
      comment.erase(cut);
    }
    if (FTableType == TMyTableType::myttInnoDB && StartsStr("InnoDB free: ", Trim(comment))) comment.clear();
    // The shortened comment is stored in the table although the method is const, so asking for the
    // ALTER text can change what GetComment returns afterwards.
    const_cast<TMyTable*>(this)->FComment = comment;
    tail += ", COMMENT='" + EscapeMySQLValue(comment, TFieldType::ftString, false) + "'";
  }
  const std::string changed = FOptions->GetChangedOptionsText();
  if (!changed.empty()) tail += ", " + StringReplace(changed, "\r\n", ", ");
  return tail;
}

std::string TMyTable::GetAlterSQL() const {
  TMyDatabase* db = GetMyDatabase();
  if (!db) return {};
  const std::string quoted = QuoteMyName(FName, db);
  // Collects the statements of the modified fields, indexes, foreign keys and triggers, and puts
  // the table's own ALTER TABLE last. That last statement is written even if no part changed,
  // because the tail always names the engine.
  auto altered = [&](bool fromChangeList) {
    std::vector<std::string> changes;
    auto collect = [&](TMetaItemsCollection& c) {
      for (int i = 0; i < c.Count(); ++i)
        if (c.GetItem(i)->GetModified()) {
          std::string s = c.GetItem(i)->GetAlterSQL();
          if (!s.empty()) changes.push_back(s);
        }
    };
    collect(Fields());
    collect(Indices());
    collect(*FForeignKeys);
    if (std::string t = GetTriggersAlterSQL(); !t.empty()) changes.push_back(t);
    std::string text = JoinStrings(changes, "\r\n");
    const std::string tail = AlterTail(fromChangeList);
    if (!text.empty() && !tail.empty()) text += "\r\n";
    return text + Format("ALTER TABLE %s %s;", quoted, tail);
  };
  const TModifyList& list = ChangeList();
  // Edits inside the collections leave the table's own list empty, so this case covers a table of
  // which only parts changed.
  if (list.Count() == 0) return altered(false);
  std::vector<std::string> parts;
  for (int i = 0; i < list.Count(); ++i) {
    const TModifyItem* r = list[i];
    switch (r->Kind) {
      case mk::Created: {
        const std::string name = QuoteWithFormat(db->GetQuoteFormat(), FName);
        std::vector<std::string> defs;
        for (int k = 0; k < Fields().Count(); ++k) {
          auto& f = static_cast<TMyField&>(*Fields().GetItem(k));
          // The column loses its PRIMARY KEY only if an index of that name will state it;
          // otherwise the column is the sole place where the key appears.
          bool dropPk = f.Flags().Has(TMyFieldFlag::myffPriKey) && Indices().FindByName("PRIMARY");
          bool dropUq = false;
          if (f.Flags().Has(TMyFieldFlag::myffUnique))
            for (int j = 0; j < Indices().Count(); ++j) {
              auto* ix = static_cast<TMyIndex*>(Indices().GetItem(j));
              // Only a unique index on this one column makes the column's UNIQUE redundant, and
              // keeping both would create two indexes. With a unique index on a and b, the UNIQUE
              // of a says something different and stays.
              if (ix->Unique() && ix->Parts().Count() == 1 && ix->Parts().Items(0)->FieldName() == f.Name())
                dropUq = true;
            }
          defs.push_back("  " + ColumnDefinition(f, dropPk, dropUq));
        }
        for (int k = 0; k < Indices().Count(); ++k) defs.push_back("  " + Indices().GetItem(k)->GetCreateSQL());
        // The same limit as in RefreshForeignKeys: older servers get the table without its foreign
        // keys.
        if (db->ServerVersion() > 32343)
          for (int k = 0; k < FForeignKeys->Count(); ++k)
            defs.push_back("  " + FForeignKeys->GetItem(k)->GetCreateSQL());
        std::string tail = MyEngineKeyword(db) + "=" + MyTableTypeToStr(FTableType);
        // A new table writes only the options that were set, not the full list, so the server's
        // defaults apply to the rest.
        const std::string opts = FOptions->GetChangedOptionsText();
        if (!opts.empty()) tail += " " + StringReplace(opts, "\r\n", " ");
        if (!FComment.empty()) tail += " COMMENT='" + EscapeMySQLValue(FComment, TFieldType::ftString, false) + "'";
        const std::string body = "\r\n" + JoinStrings(defs, ",\r\n");
        std::string stmt = Temporary ? Format("CREATE TEMPORARY TABLE %s (%s)%s;", name, body, tail)
                                     : Format("CREATE TABLE %s(%s)%s;", name, body, tail);
        // Triggers follow as statements of their own.
        for (const std::string& trigger : GetTriggersCreateSQL()) stmt += "\r\n" + trigger;
        parts.push_back(stmt);
        break;
      }
      case mk::Dropped:
        parts.push_back("DROP TABLE " + quoted + ";");
        break;
      case mk::Rename:
        // The change entry holds the former name, and the table already has the new one.
        parts.push_back("ALTER TABLE " + QuoteMyName(r->Text, db) + " RENAME AS " + quoted + ";");
        break;
      case mk::Altered:
        parts.push_back(altered(true));
        break;
      case mk::PendingStatement:
        parts.push_back(r->Text);
        break;
      default:
        break;
    }
  }
  return JoinStrings(parts, "\r\n");
}

void TMyTable::ApplyChanges() {
  if (TMyDatabase* db = GetMyDatabase()) {
    const std::string sql = GetAlterSQL();
    // If the script raises, the base class step below is not reached, and the change list has not
    // been handled as applied.
    if (!sql.empty()) db->ExecuteScript(sql);
  }
  TMetaTable::ApplyChanges();
}

// ---------------------------------------------------------------------------------------
// TMyTables

TMyTables::TMyTables(TPersistent* owner) : TMetaTables(owner, TMetaItemClass::Of<TMyTable>()) {}
TMyTables::TMyTables(TPersistent* owner, TMetaItemClass itemClass) : TMetaTables(owner, std::move(itemClass)) {}

bool TMyTables::IsCaseSensitive() const {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db) return true;
  // Mode 0 follows the server: names are case sensitive unless it stores them in lower case. Mode
  // 1 forces sensitivity, and other values switch it off. Without a database names count as case
  // sensitive.
  switch (db->NameCaseMode) {
    case 0:
      return !(db->LowerCaseTableNames() || LowerCaseNames);
    case 1:
      return true;
    default:
      return false;
  }
}

void TMyTables::Assign(const TPersistent& source) {
  TMetaTables::Assign(source);
  if (auto* s = dynamic_cast<const TMyTables*>(&source)) LowerCaseNames = s->LowerCaseNames;
}

void TMyTables::DoRefresh() {
  TMetaTables::DoRefresh();
  RefreshTables(false);
}

void TMyTables::DoRefreshNames() {
  TMetaTables::DoRefreshNames();
  RefreshTables(true);
}

void TMyTables::RefreshTables(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected()) {
    CheckMyDatabase(db);
    return;
  }
  const int32_t v = db->ServerVersion();
  // Shared with IsTableRow and ReadTableRow, which run during the refresh below, so it must be set
  // first. Servers before 3.23 have no status statement and give names only, even when a full
  // refresh was asked for.
  NamesOnlyRead = namesOnly || v < 32300;
  const std::string sql = !namesOnly && v >= 32300 ? "SHOW TABLE STATUS;"
                          : v > 50001              ? "SHOW FULL TABLES;"
                                                   : "SHOW TABLES;";
  RefreshMyCollection(
      db, *this, sql, namesOnly, 0, [this](TMyDatabase& d, TMyQuery& q) { return IsTableRow(d, q); },
      [this](TMetaObject* item, TMyQuery& q) { ReadTableRow(*static_cast<TMyTable*>(item), q); });
}

bool TMyTables::IsTableRow(TMyDatabase& db, TMyQuery& q) const {
  const int32_t v = db.ServerVersion();
  // Views came with 5.0.1, so on older servers each row is a table.
  if (v <= 50000) return true;
  if (NamesOnlyRead) {
    TField* type = q.FindField("table_type");
    // Without a type column, as in the result of a plain SHOW TABLES, the row is taken for a
    // table.
    return !(type && SameText(type->AsString(), "VIEW"));
  }
  const bool viewComment = StartsStr("VIEW", UpperCase(FieldText(q, "Comment")));
  const std::string engine = FieldText(q, v >= 40102 && v != 50000 ? "Engine" : "Type");
  // Both signs are needed. A view has no engine and the comment VIEW, while an ordinary table
  // whose comment happens to start with "view" still names its engine and must stay in the list.
  return !(viewComment && engine.empty());
}

void TMyTables::ReadTableRow(TMyTable& table, TMyQuery& q) {
  if (!dynamic_cast<TMyDatabase*>(GetDatabase())) return;
  // A names-only row carries no status: the table reads its own.
  if (NamesOnlyRead)
    table.Refresh();
  else
    table.ReadStatusRow(q);
}
