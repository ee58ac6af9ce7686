#include "MyEngine.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

#include "BaseMetaDatabase.h"
#include "CoreMetaConvertor.h"
#include "MyInsertFormatter.h"
#include "MyProfileClasses.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLExtractByVer.h"
#include "MySQLImportEngine.h"
#include "MySQLMeta.h"
#include "MySQLParser.h"
#include "MySQLServer.h"
#include "MySQLTables.h"
#include "SQLScriptComment.h"
#include "Stream.h"
#include "StringList.h"
#include "TextUtils.h"

namespace {

std::unique_ptr<TMyEngine> gEngine;

TMyDatabase& AsMyDatabase(TMetaDatabase& database) {
  auto* my = dynamic_cast<TMyDatabase*>(&database);
  if (!my) throw EConvertError("Invalid class typecast: " + database.ClassName() + " is not a TMyDatabase");
  return *my;
}

const TMyTable& AsMyTable(const TMetaTable& table) {
  auto* my = dynamic_cast<const TMyTable*>(&table);
  if (!my) throw EConvertError("Invalid class typecast: " + table.ClassName() + " is not a TMyTable");
  return *my;
}

const TMyIndex& AsMyIndex(const TMetaIndex& index) {
  auto* my = dynamic_cast<const TMyIndex*>(&index);
  if (!my) throw EConvertError("Invalid class typecast: " + index.ClassName() + " is not a TMyIndex");
  return *my;
}

// The indexes of all tables in dependency order: a table comes after the tables it
// references; tables caught in a cycle come last, in collection order. The order is that of
// passes over the collection that each take, in collection order, every table whose
// referenced tables are placed (earlier in the same pass included): a table goes in the pass
// after the latest pass of a table it references that follows it in the collection, and in
// the same pass as one that precedes it. The passes are worked out per table, in time linear
// in tables and foreign keys.
std::vector<int> SortTablesByDependencies(const TBaseEngine&, const TMetaTables& tables) {
  const int n = tables.Count();
  std::unordered_map<std::string, std::vector<int>> byName;
  for (int i = 0; i < n; ++i) byName[Utf8Lower(tables.GetItem(i)->GetName())].push_back(i);
  // refs[i]: the tables i references; users[k]: the tables that reference k.
  const auto count = static_cast<size_t>(n);
  std::vector<std::vector<int>> refs(count), users(count);
  for (int i = 0; i < n; ++i) {
    auto* t = dynamic_cast<const TMyTable*>(tables.GetItem(i));
    if (!t) continue;
    for (int f = 0; f < t->ForeignKeys().Count(); ++f) {
      const auto found = byName.find(Utf8Lower(t->ForeignKeys().GetItem(f)->ForeignTableName()));
      if (found == byName.end()) continue;
      for (int k : found->second)
        if (k != i) refs[size_t(i)].push_back(k);
    }
    std::sort(refs[size_t(i)].begin(), refs[size_t(i)].end());
    refs[size_t(i)].erase(std::unique(refs[size_t(i)].begin(), refs[size_t(i)].end()), refs[size_t(i)].end());
    for (int k : refs[size_t(i)]) users[size_t(k)].push_back(i);
  }
  // Each table's pass, once all tables it references have theirs.
  std::vector<int> pass(count, 0), waiting(count);
  std::vector<int> ready;
  for (int i = 0; i < n; ++i) {
    waiting[size_t(i)] = int(refs[size_t(i)].size());
    if (waiting[size_t(i)] == 0) ready.push_back(i);
  }
  int lastPass = 0;
  while (!ready.empty()) {
    const int i = ready.back();
    ready.pop_back();
    int p = 1;
    for (int k : refs[size_t(i)]) p = std::max(p, pass[size_t(k)] + (k > i ? 1 : 0));
    pass[size_t(i)] = p;
    lastPass = std::max(lastPass, p);
    for (int u : users[size_t(i)])
      if (--waiting[size_t(u)] == 0) ready.push_back(u);
  }
  std::vector<std::vector<int>> passes(size_t(lastPass) + 1);
  for (int i = 0; i < n; ++i) passes[size_t(pass[size_t(i)])].push_back(i);
  std::vector<int> order;
  order.reserve(size_t(n));
  for (int p = 1; p <= lastPass; ++p) order.insert(order.end(), passes[size_t(p)].begin(), passes[size_t(p)].end());
  order.insert(order.end(), passes[0].begin(), passes[0].end());  // caught in a cycle
  return order;
}

}  // namespace

TMyEngine& InitMyEngine() {
  if (!gEngine) {
    gEngine = std::make_unique<TMyEngine>();
    SetGlobalEngine(gEngine.get());
  }
  return *gEngine;
}

void DoneMyEngine() {
  if (GetGlobalEngine() == gEngine.get()) SetGlobalEngine(nullptr);
  gEngine.reset();
}

TMyEngine::TMyEngine() : FRepository(std::make_unique<TMyRepository>()) {}
TMyEngine::~TMyEngine() = default;

void TMyEngine::BuildDDLScript(TMetaDatabase& database, TStringList& lines, bool addCreateDatabase, bool addUse,
                               bool addDropTables, bool addForeignKeys, int32_t v) {
  TMyDatabase& db = AsMyDatabase(database);
  auto name = [&](const std::string& n) { return QuoteMySingleIdentifier(n, v, true, !db.UseQuotes); };
  const std::string crlf = "\r\n";
  std::string text;
  if (addCreateDatabase) text += "CREATE DATABASE " + name(db.GetName()) + MyDatabaseCharsetClause(db) + ";" + crlf;
  if (addUse) text += (text.empty() ? "" : crlf) + "USE " + name(db.GetName()) + ";" + crlf;
  TMyTables& tables = db.MyTables();
  const std::vector<int> order = SortTablesByDependencies(*this, tables);
  if (addDropTables) {
    if (!text.empty()) text += crlf;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      text += "DROP TABLE IF EXISTS " + name(tables.GetItem(*it)->GetName()) + ";" + crlf;
    text += crlf;
  }
  for (int i : order) {
    if (!text.empty()) text += crlf + crlf;
    const TMyTable& table = *tables.GetItem(i);
    for (const std::string& note :
         {MyShortenedNamesNote(table), MyNumberAsTextNote(table), MyRowFitNote(table), MyKeyFitNote(table),
          MyKeyChangesNote(table), MyTrailingBlanksNote(table, v), MyDefaultsLeftOutNote(table),
          MySourceChangesNote(table), MyUtcNote(table), MyVisibleNote(table)})
      if (!note.empty()) text += SQLScriptComment(note) + crlf;
    text += MyTableCreateSQL(*tables.GetItem(i), v);
  }
  std::string keys;
  if (addForeignKeys) {
    for (int i = 0; i < tables.Count(); ++i) {
      TMyTable* t = tables.GetItem(i);
      if (t->ForeignKeys().Count() == 0) continue;
      keys += crlf;
      for (int k = 0; k < t->ForeignKeys().Count(); ++k)
        keys += "ALTER TABLE " + QuoteMySingleIdentifier(t->GetName(), v, true, false) + " ADD " +
                MyForeignKeyDefinition(*t->ForeignKeys().GetItem(k), v) + ";" + crlf;
    }
  }
  lines.SetText(text + crlf + crlf + keys);
}

std::string TMyEngine::QuoteName(TMetaDatabase* database, const std::string& name) const {
  auto* my = dynamic_cast<TMyDatabase*>(database);
  if (!my || !my->SupportsBackquotes()) return name;
  return "`" + StringReplace(name, "`", "``") + "`";
}

void TMyEngine::CreateDatabase(TMetaDatabase& database) {
  TMyDatabase& my = AsMyDatabase(database);
  TMyHost host;
  my.InitHost(&host);
  host.Connection().Database.clear();
  host.Connect();
  // The character set the converted tables have, so that the database holds them alike.
  const std::string collation = MyDatabaseCollation(my);
  host.CreateDatabase(my.GetName(), collation.empty() ? std::string() : MyCharsetOfCollation(collation), collation);
  host.Disconnect();
}

TMetaDatabase* TMyEngine::NewDatabase() {
  TMyCatalogDatabase* database = FRepository->MyDatabases().Add();
  database->UseQuotes = true;
  database->UseTransactions = false;
  return database;
}

void TMyEngine::ReleaseDatabase(TMetaDatabase* database) {
  if (!database) return;
  TMyDatabases& databases = FRepository->MyDatabases();
  const int i = databases.IndexOf(database);
  if (i < 0)
    throw Exception("The database '" + database->GetName() + "' (" + database->ClassName() +
                    ") was not made by the MySQL engine and cannot be released by it");
  if (database->GetConnected()) database->Disconnect();
  databases.Delete(i);
}

std::unique_ptr<TBaseInsertFormatter> TMyEngine::CreateInsertFormatter() {
  return std::make_unique<TMyInsertFormatter>();
}

std::unique_ptr<TCoreDBConvertor> TMyEngine::CreateDBConvertor() {
  return TCoreDBConvertor::Create<TMyDBConvertor>();
}

std::unique_ptr<TBaseParser> TMyEngine::CreateScriptParser() {
  return std::make_unique<TMyParser>();
}

std::unique_ptr<THost> TMyEngine::CreateHost() {
  return std::make_unique<TMyHost>();
}

TMetaItem* TMyEngine::FindItemBySourceIndex(TMetaDatabase& database, int64_t id) const {
  TMetaTables& tables = database.Tables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMetaTable* t = tables.GetItem(i);
    if (t->ObjectId >= 0 && t->ObjectId == id) return t;
    for (int k = 0; k < t->Fields().Count(); ++k)
      if (TMetaItem* f = t->Fields().GetItem(k); f->ObjectId >= 0 && f->ObjectId == id) return f;
    for (int k = 0; k < t->Indices().Count(); ++k)
      if (TMetaItem* x = t->Indices().GetItem(k); x->ObjectId >= 0 && x->ObjectId == id) return x;
    if (auto* my = dynamic_cast<TMyTable*>(t))
      for (int k = 0; k < my->ForeignKeys().Count(); ++k)
        if (TMetaItem* x = my->ForeignKeys().GetItem(k); x->ObjectId >= 0 && x->ObjectId == id) return x;
  }
  return nullptr;
}

bool TMyEngine::CanAutoIncrement(const TMetaField& field) const {
  auto* f = dynamic_cast<const TMyField*>(&field);
  return f && f->IsFlagAllowed(TMyFieldFlag::myffAutoIncrement);
}

bool TMyEngine::FieldHasCharset(const TMetaField& field) const {
  auto* f = dynamic_cast<const TMyField*>(&field);
  return f && MyFieldTypeHasCharset(f->FieldType());
}

bool TMyEngine::IsAutoIncrementField(const TMetaField& field) const {
  auto* f = dynamic_cast<const TMyField*>(&field);
  return f && f->Flags().Has(TMyFieldFlag::myffAutoIncrement);
}

bool TMyEngine::TableDependsOn(const TMetaTable& referenced, const TMetaTable& table) const {
  auto* t = dynamic_cast<const TMyTable*>(&table);
  if (!t) return false;
  const std::string name = Utf8Lower(referenced.GetName());
  for (int i = 0; i < t->ForeignKeys().Count(); ++i)
    if (Utf8Lower(t->ForeignKeys().GetItem(i)->ForeignTableName()) == name) return true;
  return false;
}

int32_t TMyEngine::GetServerVersion(const TMetaDatabase& database) const {
  auto* my = dynamic_cast<const TMyDatabase*>(&database);
  return my ? my->ServerVersion() : 0;
}

int TMyEngine::GetIndexPartCount(const TMetaIndex& index) const {
  return AsMyIndex(index).Parts().Count();
}
std::string TMyEngine::GetIndexPartFieldName(const TMetaIndex& index, int i) const {
  return AsMyIndex(index).Parts()[i]->FieldName();
}

void TMyEngine::GetKeyFields(const TMetaTable& table, TStringList& names) const {
  auto* my = dynamic_cast<const TMyTable*>(&table);
  if (!my) return;
  const TMyIndex* chosen = nullptr;
  for (int i = 0; i < my->MyIndices().Count() && !chosen; ++i)
    if (my->MyIndices().GetItem(i)->IsPrimary()) chosen = my->MyIndices().GetItem(i);
  for (int i = 0; i < my->MyIndices().Count() && !chosen; ++i)
    if (my->MyIndices().GetItem(i)->Unique()) chosen = my->MyIndices().GetItem(i);
  if (chosen) {
    for (int i = 0; i < chosen->Parts().Count(); ++i) names.Add(chosen->Parts()[i]->FieldName());
    return;
  }
  // A table the model never read: ask the server's catalogue.
  auto* db = my->GetMyDatabase();
  if (db && db->Connection().Connected() && my->MyIndices().Count() == 0)
    for (const std::string& c : ReadMyTableKeyColumns(*db, table.GetName())) names.Add(c);
}

int TMyEngine::GetFKRefColumnCount(const TMetaForeignKey& fk) const {
  return fk.ForeignKeyColumns().Count();
}
std::string TMyEngine::GetFKRefColumn(const TMetaForeignKey& fk, int i) const {
  return fk.ForeignKeyColumns()[i];
}
int TMyEngine::GetFKColumnCount(const TMetaForeignKey& fk) const {
  return fk.KeyColumns().Count();
}
std::string TMyEngine::GetFKColumn(const TMetaForeignKey& fk, int i) const {
  return fk.KeyColumns()[i];
}

TMetaTables& TMyEngine::GetTables(TMetaDatabase& database) const {
  return database.Tables();
}
TMetaFields& TMyEngine::GetFields(TMetaTable& table) const {
  return table.Fields();
}
TMetaIndices& TMyEngine::GetIndices(TMetaTable& table) const {
  return table.Indices();
}
TMetaForeignKeys& TMyEngine::GetForeignKeys(TMetaTable& table) const {
  return const_cast<TMyTable&>(AsMyTable(table)).ForeignKeys();
}

void TMyEngine::RefreshCollection(TMetaCollection& collection, bool refreshFields, bool refreshIndices) {
  collection.Refresh();
  auto* tables = dynamic_cast<TMetaTables*>(&collection);
  if (!tables) return;
  for (int i = 0; i < tables->Count(); ++i) {
    if (refreshFields) tables->GetItem(i)->RefreshFields();
    if (refreshIndices) tables->GetItem(i)->RefreshIndices();
  }
}

std::unique_ptr<TBaseOptions> TMyEngine::CreateOptions() {
  return std::make_unique<TMyOptions>();
}
std::unique_ptr<TBaseImportEngine> TMyEngine::CreateImportEngine() {
  return std::make_unique<TMyImportEngine>();
}
std::unique_ptr<TProjectInfo> TMyEngine::CreateProjectInfo() {
  return std::make_unique<TMyProjectInfo>();
}

bool TMyEngine::InTransaction(TMetaDatabase& database) {
  return AsMyDatabase(database).Connection().InTransaction();
}
void TMyEngine::StartTransaction(TMetaDatabase& database) {
  AsMyDatabase(database).Connection().StartTransaction();
}
void TMyEngine::Commit(TMetaDatabase& database) {
  AsMyDatabase(database).Connection().Commit();
}
void TMyEngine::Rollback(TMetaDatabase& database) {
  AsMyDatabase(database).Connection().Rollback();
}

// ---- character sets ----

TEncodingType MySQLCharsetToEncodingType(const std::string& name) {
  static const struct {
    const char* name;
    TEncodingType type;
  } map[] = {{"utf8", 1},     {"utf8mb3", 1}, {"utf8mb4", 1},   {"ucs2", 8},    {"armscii8", 9}, {"ascii", 10},
             {"cp1250", 11},  {"cp1251", 12}, {"cp1256", 13},   {"cp1257", 14}, {"cp850", 15},   {"cp852", 16},
             {"cp866", 17},   {"dec8", 18},   {"geostd8", 19},  {"greek", 20},  {"hebrew", 21},  {"hp8", 22},
             {"keybcs2", 23}, {"koi8r", 24},  {"koi8u", 25},    {"latin1", 26}, {"latin2", 27},  {"latin5", 28},
             {"latin7", 29},  {"macce", 30},  {"macroman", 31}, {"swe7", 32}};
  const std::string lower = LowerCase(name);
  for (const auto& m : map)
    if (lower == m.name) return m.type;
  return EncodingType::None;
}

// The server's own tis620, as the server reads each byte (0x00 to 0x9F the characters of their
// values, the C1 controls among them; the bytes without a Thai character U+FFFD), read off
// CONVERT on the server.
const char16_t* Tis620Table() {
  static const auto table = [] {
    static constexpr char16_t high[0x60] = {
        0xFFFD, 0x0E01, 0x0E02, 0x0E03, 0x0E04, 0x0E05, 0x0E06, 0x0E07, 0x0E08, 0x0E09, 0x0E0A, 0x0E0B, 0x0E0C, 0x0E0D,
        0x0E0E, 0x0E0F, 0x0E10, 0x0E11, 0x0E12, 0x0E13, 0x0E14, 0x0E15, 0x0E16, 0x0E17, 0x0E18, 0x0E19, 0x0E1A, 0x0E1B,
        0x0E1C, 0x0E1D, 0x0E1E, 0x0E1F, 0x0E20, 0x0E21, 0x0E22, 0x0E23, 0x0E24, 0x0E25, 0x0E26, 0x0E27, 0x0E28, 0x0E29,
        0x0E2A, 0x0E2B, 0x0E2C, 0x0E2D, 0x0E2E, 0x0E2F, 0x0E30, 0x0E31, 0x0E32, 0x0E33, 0x0E34, 0x0E35, 0x0E36, 0x0E37,
        0x0E38, 0x0E39, 0x0E3A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x0E3F, 0x0E40, 0x0E41, 0x0E42, 0x0E43, 0x0E44, 0x0E45,
        0x0E46, 0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E, 0x0E4F, 0x0E50, 0x0E51, 0x0E52, 0x0E53,
        0x0E54, 0x0E55, 0x0E56, 0x0E57, 0x0E58, 0x0E59, 0x0E5A, 0x0E5B, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    };
    std::array<char16_t, 256> bytes{};
    for (int b = 0; b < 0xA0; ++b) bytes[size_t(b)] = char16_t(b);
    for (int b = 0xA0; b < 0x100; ++b) bytes[size_t(b)] = high[b - 0xA0];
    return bytes;
  }();
  return table.data();
}

std::string EncodeTis620(std::u16string_view text, bool strict) {
  // The byte of each character as the server writes it: the only one where a character has
  // one; U+FFFD, which several bytes are read as, as the last of them (0xFF).
  static const std::unordered_map<char16_t, uint8_t> bytes = [] {
    std::unordered_map<char16_t, uint8_t> map;
    const char16_t* table = Tis620Table();
    for (int b = 0; b < 256; ++b) map[table[b]] = static_cast<uint8_t>(b);
    return map;
  }();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    const auto found = cp <= 0xFFFF ? bytes.find(static_cast<char16_t>(cp)) : bytes.end();
    if (found == bytes.end()) {
      if (strict) throw ECharsetConvertionError(cp, "tis620");
      out += '?';
    } else {
      out += static_cast<char>(found->second);
    }
  }
  return out;
}

namespace {

EUnicodeCodecError ScriptCharacterRefused(char32_t codePoint, const std::string& charset) {
  return EUnicodeCodecError("A character of the script cannot be written in the character set " + charset + ": " +
                            ECharsetConvertionError(codePoint, charset).Message());
}

}  // namespace

namespace {

// Re-encodes the UTF-8 contents of the stream with encode (UTF-16 text to the set's bytes).
void ReencodeWith(TStream& stream, const std::function<std::string(std::u16string_view)>& encode) {
  if (stream.Size() == 0) return;
  // The text is converted a piece at a time, each ending before the first byte of a character,
  // and the bytes of a piece are written back over the text already read while they fit there
  // (they always do in an encoding of one byte a character); from the first piece that does not
  // fit on, the bytes are kept aside and written at the end. A statement of a large value is so
  // held about once, not as a copy beside its UTF-16 text and its new bytes as well.
  constexpr int64_t PieceBytes = 1 << 20;
  const int64_t size = stream.Size();
  std::string piece;  // text read and not yet converted: the start of a character cut off, then a piece
  std::string aside;
  int64_t readAt = 0, writeAt = 0;
  while (readAt < size) {
    const size_t kept = piece.size();
    const int64_t n = std::min(PieceBytes, size - readAt);
    piece.resize(kept + size_t(n));
    stream.SetPosition(readAt);
    stream.ReadBuffer(piece.data() + kept, n);
    readAt += n;
    // A piece before the end stops before the first byte of its last character (bytes
    // 10xxxxxx go on a character), which the next piece begins with.
    size_t cut = piece.size();
    if (readAt < size) {
      size_t last = piece.size() - 1;
      while (last > 0 && (static_cast<unsigned char>(piece[last]) & 0xC0) == 0x80) --last;
      if (last > 0) cut = last;
    }
    const std::string bytes = encode(Utf8ToUtf16(std::string_view(piece.data(), cut)));
    piece.erase(0, cut);
    if (aside.empty() && writeAt + int64_t(bytes.size()) <= readAt) {
      stream.SetPosition(writeAt);
      stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
      writeAt += int64_t(bytes.size());
    } else {
      aside += bytes;
    }
  }
  stream.SetSize(writeAt);
  stream.SetPosition(writeAt);
  if (!aside.empty()) stream.WriteBuffer(aside.data(), int64_t(aside.size()));
}

}  // namespace

void ReencodeStream(TStream& stream, TEncodingType encoding, const std::string& charsetName) {
  if (encoding == EncodingType::UTF8) return;
  const std::string name = charsetName.empty() ? GetEncodingName(encoding) : charsetName;
  ReencodeWith(stream, [&](std::u16string_view text) {
    try {
      return EncodeFromWide(encoding, text, true);
    } catch (const ECharsetConvertionError& e) {
      throw ScriptCharacterRefused(e.CodePoint(), name);
    } catch (const Exception& e) {
      throw EUnicodeCodecError("A character of the script cannot be written in the character set " + name + ": " +
                               e.Message());
    }
  });
}

namespace {

bool IsUtf8mb3(const std::string& charset) {
  return SameText(charset, "utf8") || SameText(charset, "utf8mb3");
}

// Why a script file cannot be in the set; empty when it can.
bool IsTis620(const std::string& charset) {
  return SameText(charset, "tis620");
}

std::string ScriptFileRefusal(const std::string& charset) {
  if (IsTis620(charset)) return {};
  const TEncodingType encoding = MySQLCharsetToEncodingType(charset);
  if (encoding == EncodingType::UTF8) return {};
  if (encoding == EncodingType::None) return "The character set " + charset + " of the script file is not supported";
  if (encoding < EncodingType::FirstCharset || encoding > EncodingType::LastCharset)
    return "The character set " + charset +
           " cannot be the script file's: the mysql and mariadb clients do not load a file in it; choose utf8mb4";
  const char16_t* table = CharsetTable(EncodingToCharset(encoding));
  for (int b = 0; b < 0x80; ++b)
    if (table[b] != char16_t(b))
      return "The character set " + charset +
             " cannot be the script file's: its bytes of ASCII characters are other characters, so the server would "
             "not read the script's SQL; choose utf8mb4";
  return {};
}

// The first character beyond the Basic Multilingual Plane (four bytes of UTF-8) in the stream's
// text refused, naming the set.
void RefuseBeyondBmp(TStream& stream, const std::string& charset) {
  constexpr int64_t PieceBytes = 1 << 20;
  const int64_t size = stream.Size();
  std::string piece(size_t(std::min(PieceBytes, size)) + 3, '\0');
  for (int64_t at = 0; at < size;) {
    const int64_t n = std::min(PieceBytes, size - at);
    stream.SetPosition(at);
    stream.ReadBuffer(piece.data(), n);
    for (int64_t i = 0; i < n; ++i) {
      if (static_cast<unsigned char>(piece[size_t(i)]) < 0xF0) continue;
      // The character whole, though it may stand across the piece's end.
      std::string bytes(4, '\0');
      stream.SetPosition(at + i);
      stream.ReadBuffer(bytes.data(), std::min<int64_t>(4, size - at - i));
      char32_t cp = char32_t(static_cast<unsigned char>(bytes[0]) & 0x07);
      for (int k = 1; k < 4; ++k) cp = (cp << 6) | (static_cast<unsigned char>(bytes[size_t(k)]) & 0x3F);
      stream.SetPosition(size);
      throw ScriptCharacterRefused(cp, LowerCase(charset));
    }
    at += n;
  }
  stream.SetPosition(size);
}

}  // namespace

bool IsScriptFileCharset(const std::string& charset) {
  return ScriptFileRefusal(charset).empty();
}

TEncodingType ScriptFileEncoding(const std::string& charset) {
  if (std::string why = ScriptFileRefusal(charset); !why.empty()) throw EConvertError(why);
  return MySQLCharsetToEncodingType(charset);
}

void ReencodeScript(TStream& stream, const std::string& charset) {
  const TEncodingType encoding = ScriptFileEncoding(charset);
  if (IsTis620(charset)) {
    ReencodeWith(stream, [](std::u16string_view text) {
      try {
        return EncodeTis620(text, true);
      } catch (const ECharsetConvertionError& e) {
        throw ScriptCharacterRefused(e.CodePoint(), "tis620");
      }
    });
    return;
  }
  if (encoding == EncodingType::UTF8) {
    if (IsUtf8mb3(charset)) RefuseBeyondBmp(stream, charset);
    return;
  }
  ReencodeStream(stream, encoding, LowerCase(charset));
}
