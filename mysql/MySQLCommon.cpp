/*
 * Answers questions about MySQL character sets and column types from one constant table and a few
 * switches. The character set half goes through kCharsets: callers pass a name, FindCharset finds
 * the row, and the public functions split its comma-joined collation text or build a label from
 * it. The other half maps a field type or table type, in places with a server version, to a number
 * or a yes or no. Versions are integers of the form major * 10000 + minor * 100 + patch, so 50604
 * is 5.6.4. Nothing is cached or changed between calls, so the functions can be called in any
 * order.
 */
#include "MySQLCommon.h"

#include <algorithm>

#include "StringList.h"
#include "TextUtils.h"

namespace {

// One character set. Collations is a single comma-joined string whose first entry is the default
// collation; GetMyCharsetCollations and GetMyCharsetDefaultCollation both rely on that position.
struct TCharsetRow {
  const char* Name;
  const char* Collations;
  const char* Description;
};

// Row order is visible to callers, because FillMyCharsetList hands the names out in this order.
// Keep collations in lower case, since FindMyCharsetByCollation lowers only its argument, and put
// no spaces around the commas. Where a list runs over several literals the compiler joins them, so
// each piece but the last must end with its comma or two names fuse into one.
const TCharsetRow kCharsets[] = {
    {"big5", "big5_chinese_ci,big5_bin", "Big5 Traditional Chinese"},
    {"dec8", "dec8_swedish_ci,dec8_bin", "DEC West European"},
    {"cp850", "cp850_general_ci,cp850_bin", "DOS West European"},
    {"hp8", "hp8_english_ci,hp8_bin", "HP West European"},
    {"koi8r", "koi8r_general_ci,koi8r_bin", "KOI8-R Relcom Russian"},
    {"latin1",
     "latin1_swedish_ci,latin1_german1_ci,latin1_danish_ci,latin1_german2_ci,latin1_bin,latin1_general_ci,"
     "latin1_general_cs",
     "ISO 8859-1 West European"},
    {"latin2", "latin2_general_ci,latin2_czech_ci,latin2_hungarian_ci,latin2_croatian_ci,latin2_bin",
     "ISO 8859-2 Central European"},
    {"swe7", "swe7_swedish_ci,swe7_bin", "7bit Swedish"},
    {"ascii", "ascii_general_ci,ascii_bin", "US ASCII"},
    {"ujis", "ujis_japanese_ci,ujis_bin", "EUC-JP Japanese"},
    {"sjis", "sjis_japanese_ci,sjis_bin", "Shift-JIS Japanese"},
    {"hebrew", "hebrew_general_ci,hebrew_bin", "ISO 8859-8 Hebrew"},
    {"tis620", "tis620_thai_ci,tis620_bin", "TIS620 Thai"},
    {"euckr", "euckr_korean_ci,euckr_bin", "EUC-KR Korean"},
    {"koi8u", "koi8u_general_ci,koi8u_bin", "KOI8-U Ukrainian"},
    {"gb2312", "gb2312_chinese_ci,gb2312_bin", "GB2312 Simplified Chinese"},
    {"greek", "greek_general_ci,greek_bin", "ISO 8859-7 Greek"},
    {"cp1250", "cp1250_general_ci,cp1250_bin,cp1250_croatian_ci,cp1250_czech_cs,cp1250_polish_ci",
     "Windows Central European"},
    {"gbk", "gbk_chinese_ci,gbk_bin", "GBK Simplified Chinese"},
    {"latin5", "latin5_turkish_ci,latin5_bin", "ISO 8859-9 Turkish"},
    {"armscii8", "armscii8_general_ci,armscii_bin", "ARMSCII-8 Armenian"},
    {"utf8",
     "utf8_general_ci,utf8_bin,utf8_czech_ci,utf8_danish_ci,utf8_esperanto_ci,utf8_estonian_ci,utf8_hungarian_ci,"
     "utf8_icelandic_ci,utf8_latvian_ci,utf8_lithuanian_ci,utf8_persian_ci,utf8_polish_ci,utf8_roman_ci,"
     "utf8_romanian_ci,utf8_slovak_ci,utf8_slovenian_ci,utf8_spanish2_ci,utf8_spanish_ci,utf8_swedish_ci,"
     "utf8_turkish_ci,utf8_unicode_ci",
     "UTF-8 Unicode"},
    {"ucs2",
     "ucs2_general_ci,ucs2_bin,ucs2_czech_ci,ucs2_danish_ci,ucs2_esperanto_ci,ucs2_estonian_ci,ucs2_hungarian_ci,"
     "ucs2_icelandic_ci,ucs2_latvian_ci,ucs2_lithuanian_ci,ucs2_persian_ci,ucs2_polish_ci,ucs2_roman_ci,"
     "ucs2_romanian_ci,ucs2_slovak_ci,ucs2_slovenian_ci,ucs2_spanish2_ci,ucs2_spanish_ci,ucs2_swedish_ci,"
     "ucs2_turkish_ci,ucs2_unicode_ci",
     "UCS-2 Unicode"},
    {"cp866", "cp866_general_ci,cp866_bin", "DOS Russian"},
    {"keybcs2", "keybcs2_general_ci,keybcs2_bin", "DOS Kamenicky Czech-Slova"},
    {"macce", "macce_general_ci,macce_bin", "Mac Central European"},
    {"macroman", "macroman_general_ci,macroman_bin", "Mac West European"},
    {"cp852", "cp852_general_ci,cp852_bin", "DOS Central European"},
    {"latin7", "latin7_general_ci,latin7_estonian_cs,latin7_general_cs,latin7_bin", "ISO 8859-13 Baltic"},
    {"cp1251", "cp1251_general_ci,cp1251_bulgarian_ci,cp1251_ukrainian_ci,cp1251_bin,cp1251_general_cs",
     "Windows Cyrillic"},
    {"cp1256", "cp1256_general_ci,cp1256_bin", "Windows Arabic"},
    {"cp1257", "cp1257_general_ci,cp1257_lithuanian_ci,cp1257_bin", "Windows Baltic"},
    {"binary", "binary", "Binary pseudo charset"},
    {"geostd8", "geostd8_general_ci,geostd8_bin", "GEOSTD8 Georgian"},
    {"cp932", "cp932_japanese_ci,cp932_bin", "SJIS for Windows Japanese"},
    {"eucjpms", "eucjpms_japanese_ci,eucjpms_bin", "UJIS for Windows Japanese"},
};

// Scans the table and returns a pointer into it, valid for the whole run and not to be freed, or
// nullptr for an unknown name. Every caller has to handle the nullptr.
const TCharsetRow* FindCharset(const std::string& name) {
  for (const TCharsetRow& r : kCharsets)
    if (SameText(name, r.Name)) return &r;
  return nullptr;
}

}  // namespace

// Appends without clearing, unlike the two collation functions below, so names already in the list
// stay in front of these.
void FillMyCharsetList(TStringList& list) {
  for (const TCharsetRow& r : kCharsets) list.Add(r.Name);
}

// Gives the collations in table order. The list is cleared before the lookup, so an unknown
// charset leaves it empty rather than holding an earlier result.
void GetMyCharsetCollationList(const std::string& charset, TStringList& list) {
  list.Clear();
  if (const TCharsetRow* r = FindCharset(charset))
    for (const std::string& c : SplitString(r->Collations, ',')) list.Add(c);
}

void GetMyCharsetCollations(const std::string& charset, TStringList& list) {
  list.Clear();
  const TCharsetRow* r = FindCharset(charset);
  if (!r) return;
  std::vector<std::string> all = SplitString(r->Collations, ',');
  // Sorting starts at the second entry to keep the default in front: latin1 gives
  // latin1_swedish_ci, then latin1_bin, latin1_danish_ci and so on. The begin() + 1 needs at least
  // one entry, which every row has; for binary, with just one, the range is empty and nothing
  // moves.
  std::sort(all.begin() + 1, all.end());
  for (const std::string& c : all) list.Add(c);
}

// The first entry of the row's list, or an empty string for an unknown charset.
std::string GetMyCharsetDefaultCollation(const std::string& charset) {
  const TCharsetRow* r = FindCharset(charset);
  return r ? SplitString(r->Collations, ',').front() : std::string();
}

std::string FindMyCharsetByCollation(const std::string& collation) {
  // The table text is in lower case and find compares exactly, so the argument is lowered first:
  // LATIN1_BIN is looked up as latin1_bin and gives latin1.
  const std::string lower = LowerCase(collation);
  for (const TCharsetRow& r : kCharsets)
    if (std::string(r.Collations).find(lower) != std::string::npos) return r.Name;
  return {};
}

// Keeps the caller's spelling of the name and takes just the description from the table, so LATIN1
// stays in capitals in the label. The " (" written here is the separator ExtractMyCharsetName cuts
// at; change both together.
std::string GetMyCharsetDisplayName(const std::string& charset) {
  const TCharsetRow* r = FindCharset(charset);
  if (r) return charset + " (" + r->Description + ")";
  // The set the script file takes by default, which the table above predates; described as
  // the server describes it.
  if (SameText(charset, "utf8mb4")) return charset + " (UTF-8 Unicode)";
  return charset;
}

std::string ExtractMyCharsetName(const std::string& displayName) {
  const size_t p = displayName.find(" (");
  return p == std::string::npos ? displayName : displayName.substr(0, p);
}

// Types without a case of their own, such as myftText or myftBinary, get 1. A size here doesn't
// mean the type takes a length: myftDecimal has 11, yet MyTypeHasLengthByVersion answers false for
// it.
int GetMyTypeDefaultSize(TMyFieldType type) {
  switch (type) {
    case TMyFieldType::myftTinyInt:
      return 4;
    case TMyFieldType::myftSmallInt:
      return 6;
    case TMyFieldType::myftMediumInt:
      return 9;
    case TMyFieldType::myftInteger:
      return 11;
    case TMyFieldType::myftBigInt:
      return 20;
    case TMyFieldType::myftFloat:
      return 9;
    case TMyFieldType::myftDouble:
      return 15;
    case TMyFieldType::myftDecimal:
      return 11;
    case TMyFieldType::myftTimestamp:
      return 14;
    case TMyFieldType::myftYear:
      return 4;
    case TMyFieldType::myftChar:
    case TMyFieldType::myftVarChar:
      return 20;
    default:
      return 1;
  }
}

int GetMyTypeDefaultDecimals(TMyFieldType type) {
  return type == TMyFieldType::myftFloat || type == TMyFieldType::myftDouble ? 3 : 0;
}

bool MyTypeAllowsUnsignedByVersion(TMyFieldType type, int32_t version) {
  // A range test on enumerator order: it holds while the integer types stand together in
  // TMyFieldType from myftTinyInt to myftBigInt. A type inserted between them would be accepted at
  // every version.
  if (type >= TMyFieldType::myftTinyInt && type <= TMyFieldType::myftBigInt) return true;
  if (type == TMyFieldType::myftFloat || type == TMyFieldType::myftDouble || type == TMyFieldType::myftDecimal)
    return version > 40001;
  return false;
}

// The first group takes a length at any version, while the date-time and bit cases depend on the
// server. The bit limit is exclusive: 50002 gives false and 50003 true.
bool MyTypeHasLengthByVersion(TMyFieldType type, int32_t version) {
  switch (type) {
    case TMyFieldType::myftTinyInt:
    case TMyFieldType::myftSmallInt:
    case TMyFieldType::myftMediumInt:
    case TMyFieldType::myftInteger:
    case TMyFieldType::myftBigInt:
    case TMyFieldType::myftTimestamp:
    case TMyFieldType::myftYear:
    case TMyFieldType::myftChar:
    case TMyFieldType::myftVarChar:
    case TMyFieldType::myftBinary:
    case TMyFieldType::myftVarBinary:
      return true;
    case TMyFieldType::myftDateTime:
    case TMyFieldType::myftTime:
      return version >= 50604;  // the fraction of a second
    case TMyFieldType::myftBit:
      return version > 50002;
    default:
      return false;
  }
}

// Most limits use >, so the number shown is the last version refused: InnoDB is false at 32333 and
// true at 32334.
bool IsMyTableTypeSupported(TMyTableType tableType, int32_t version) {
  switch (tableType) {
    case TMyTableType::myttMyISAM:
      return version > 32299;
    case TMyTableType::myttISAM:
    case TMyTableType::myttHeap:
    case TMyTableType::myttNDBCluster:
    case TMyTableType::myttBlackHole:
      return true;
    case TMyTableType::myttMerge:
      return version > 32324;
    case TMyTableType::myttInnoDB:
      return version > 32333;
    case TMyTableType::myttBDB:
      return version > 32314;
    case TMyTableType::myttGemini:
      // The one engine with an upper bound as well; both ends are included, so 32339 passes and
      // 32340 does not.
      return version >= 32330 && version <= 32339;
    case TMyTableType::myttExample:
      return false;
    case TMyTableType::myttFederated:
      return version > 50002;
    case TMyTableType::myttArchive:
      return version > 40102;
    case TMyTableType::myttCSV:
      return version > 40103;
  }
  // Reached for a value that matches no case, which counts as unsupported.
  return false;
}
