/*
 * Keeps translated texts as parsed INI sections and answers lookups from the language in use.
 * Resource text is split into lines and parsed into sections, and a language source reads keys,
 * decoded texts and lists from them. The manager owns the sources and holds plain pointers to the
 * attached localizers. Selecting a language updates the current source first and then runs each
 * localizer's handlers, which look their texts up again through that source. Resources must be
 * registered before a source is built from them, and a manager must outlive its localizers.
 */
#include "zqQBLocalizer.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "TextUtils.h"

// --- Resources ---

namespace {

std::map<std::string, std::string>& ResourceTable() {
  static std::map<std::string, std::string> table;
  return table;
}

std::mutex& ResourceLock() {
  static std::mutex m;
  return m;
}

// The line break keeps the two parts apart: "AB" with "C" and "A" with "BC" would otherwise share
// the key "ABC".
std::string ResourceKey(const std::string& type, const std::string& name) {
  return UpperCase(type) + "\n" + UpperCase(name);
}

}  // namespace

void TzqResources::Register(const std::string& type, const std::string& name, std::string data) {
  std::lock_guard<std::mutex> lock(ResourceLock());
  ResourceTable()[ResourceKey(type, name)] = std::move(data);
}

// The lock covers only the lookup, not later use of the returned reference. Adding other resources
// leaves that reference valid, because map entries do not move, but registering the same type and
// name again changes the string behind it.
const std::string& TzqResources::Find(const std::string& type, const std::string& name) {
  std::lock_guard<std::mutex> lock(ResourceLock());
  auto it = ResourceTable().find(ResourceKey(type, name));
  if (it == ResourceTable().end()) throw EResNotFound(Format("Resource %s not found", name));
  return it->second;
}

bool TzqResources::Exists(const std::string& type, const std::string& name) {
  std::lock_guard<std::mutex> lock(ResourceLock());
  return ResourceTable().count(ResourceKey(type, name)) > 0;
}

// --- TzqMemIniFile ---

namespace {

// The entry name of a line (the text before "="), or empty when it has none.
std::string LineName(const std::string& line) {
  size_t p = line.find('=');
  return p == std::string::npos ? std::string() : line.substr(0, p);
}

// The first "=" splits the line, so "a=b=c" has the name "a" and the value "b=c".
std::string LineValue(const std::string& line) {
  size_t p = line.find('=');
  return p == std::string::npos ? std::string() : line.substr(p + 1);
}

// An empty suffix is refused first, so a name such as "Msg." does not count as a numbered line.
bool IsDecimal(const std::string& s, int64_t& n) {
  return !s.empty() && TryStrToInt64(s, n);
}

}  // namespace

// Replaces the whole content, whereas Parse alone adds to the sections already held.
void TzqMemIniFile::SetStrings(const TStringList& lines) {
  Clear();
  Parse(lines);
}

void TzqMemIniFile::Parse(const TStringList& lines) {
  // Stays valid while further sections are added, since map entries do not move.
  TStringList* section = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    // A single character cannot be both brackets, so the line has at least two characters here and
    // the length below cannot wrap around. A header seen twice continues the same section.
    if (line.front() == '[' && line.back() == ']') {
      section = &GetOrAddSection(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Entries ahead of the first header belong to no section and are dropped.
    if (!section) continue;
    size_t p = line.find('=');
    if (p == std::string::npos)
      section->Add(line);
    else
      section->Add(Trim(line.substr(0, p)) + "=" + Trim(line.substr(p + 1)));
  }
}

void TzqMemIniFile::LoadFromText(const std::string& text) {
  TStringList lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.Add(cur);
      cur.clear();
      // CR LF ends one line, not two: "a\r\nb" gives "a" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // Keeps a last line that has no line break after it; a text ending in a break gets no extra
  // empty line.
  if (!cur.empty()) lines.Add(cur);
  SetStrings(lines);
}

TStringList* TzqMemIniFile::FindSection(const std::string& name) {
  auto it = FSections.find(Utf8Upper(name));
  return it == FSections.end() ? nullptr : &it->second;
}

const TStringList* TzqMemIniFile::FindSection(const std::string& name) const {
  auto it = FSections.find(Utf8Upper(name));
  return it == FSections.end() ? nullptr : &it->second;
}

TStringList& TzqMemIniFile::GetOrAddSection(const std::string& name) {
  return FSections[Utf8Upper(name)];
}

void TzqMemIniFile::ReadSection(const std::string& name, TStringList& lines) const {
  lines.Clear();
  if (const TStringList* s = FindSection(name)) lines.Assign(*s);
}

// Unlike section names, entry names are compared with their case. Only the first matching line is
// changed, and the section is created even when the value is empty and nothing is added.
void TzqMemIniFile::WriteValue(const std::string& section, const std::string& name, const std::string& value) {
  TStringList& s = GetOrAddSection(section);
  for (int i = 0; i < s.Count(); ++i) {
    if (LineName(s[i]) == name) {
      if (value.empty())
        s.Delete(i);
      else
        s.Put(i, name + "=" + value);
      return;
    }
  }
  if (!value.empty()) s.Add(name + "=" + value);
}

void TzqMemIniFile::DeleteKeyPrefix(const std::string& section, const std::string& prefix) {
  TStringList* s = FindSection(section);
  if (!s) return;
  // Runs backwards so that a deletion does not shift the lines still to be visited.
  for (int i = s->Count() - 1; i >= 0; --i)
    if (LineName((*s)[i]).compare(0, prefix.size(), prefix) == 0) s->Delete(i);
}

// --- Character sets ---

namespace {

struct CharSetEntry {
  const char* Name;
  uint8_t Number;
  int CodePage;
};

// Searched in both directions, by name and by number, so each name and each number should stay
// unique; the first match wins.
const CharSetEntry kCharSets[] = {
    {"ANSI_CHARSET", 0, 1252},      {"DEFAULT_CHARSET", 1, 1250},   {"SYMBOL_CHARSET", 2, 1250},
    {"MAC_CHARSET", 77, 1250},      {"SHIFTJIS_CHARSET", 128, 932}, {"HANGEUL_CHARSET", 129, 949},
    {"JOHAB_CHARSET", 130, 1361},   {"GB2312_CHARSET", 134, 936},   {"CHINESEBIG5_CHARSET", 136, 950},
    {"GREEK_CHARSET", 161, 1253},   {"TURKISH_CHARSET", 162, 1254}, {"VIETNAMESE_CHARSET", 163, 1258},
    {"HEBREW_CHARSET", 177, 1255},  {"ARABIC_CHARSET", 178, 1256},  {"BALTIC_CHARSET", 186, 1257},
    {"RUSSIAN_CHARSET", 204, 1251}, {"THAI_CHARSET", 222, 874},     {"EASTEUROPE_CHARSET", 238, 1250},
    {"OEM_CHARSET", 255, 1250},
};

// The code page's text decoded into UTF-8; empty when it does not decode.
std::string DecodeCodePage(const std::string& text, int codePage) {
  // Code page 1361 is requested from iconv by the name JOHAB; the rest follow the pattern
  // "CP1252".
  std::string from = codePage == 1361 ? "JOHAB" : "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  // Four bytes is the longest UTF-8 sequence, hence four output bytes for each input byte and a
  // few to spare. The unused tail is cut off after conversion.
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // One undecodable sequence discards the whole result, so callers never get a partly decoded
  // text.
  if (r == static_cast<size_t>(-1)) return std::string();
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

uint8_t CharSetFromName(const std::string& name) {
  std::string upper = UpperCase(name);
  for (auto& c : kCharSets)
    if (upper == c.Name) return c.Number;
  return 1;
}

int CodePageOfCharSet(uint8_t charSet) {
  for (auto& c : kCharSets)
    if (c.Number == charSet) return c.CodePage;
  return 1250;
}

// --- Language sources ---

void TzqQBLanguageSourceBase::ReadGeneralSettings() {
  std::string cs;
  ReadString("General Settings", "CharSet", cs, "DEFAULT_CHARSET");
  // Must be set before the reading direction, whose default depends on it: 177 (Hebrew) and 178
  // (Arabic) default to right to left.
  CharSet = CharSetFromName(cs);
  std::string bidiDefault = (CharSet == 177 || CharSet == 178) ? "BiDiRightToLeft" : "BiDiLeftToRight";
  std::string bidi;
  ReadString("General Settings", "BiDiMode", bidi, bidiDefault);
  // Any value other than the exact text "BiDiLeftToRight" counts as right to left.
  RightToLeft = bidi != "BiDiLeftToRight";
}

void TzqQBLanguageSourceIniFile::ReadString(const std::string& section, const std::string& key, std::string& value,
                                            const std::string& def) const {
  TStringList lines;
  FIni.ReadSection(section, lines);
  std::vector<std::pair<int64_t, std::string>> numbered;
  // Reading backwards, together with the stable sort below, puts the last entry in the file first
  // among those with equal numbers, and that one is used.
  for (int i = lines.Count() - 1; i >= 0; --i) {
    std::string name = LineName(lines[i]);
    if (name.compare(0, key.size(), key) != 0 || name.size() < key.size()) continue;
    if (name.size() == key.size()) {
      numbered.emplace_back(0, LineValue(lines[i]));
      continue;
    }
    int64_t n;
    if (!IsDecimal(name.substr(key.size() + 1), n)) continue;
    numbered.emplace_back(n, LineValue(lines[i]));
  }
  if (numbered.empty()) {
    value = def;
    return;
  }
  std::stable_sort(numbered.begin(), numbered.end(), [](auto& a, auto& b) { return a.first < b.first; });
  int64_t last = numbered.back().first;
  value.clear();
  if (last < 0) return;
  size_t k = 0;
  for (int64_t line = 0; line <= last; ++line) {
    while (k < numbered.size() && numbered[k].first < line) ++k;
    if (line > 0) value += "\r\n";
    if (k < numbered.size() && numbered[k].first == line) value += numbered[k].second;
  }
}

void TzqQBLanguageSourceIniFile::WriteString(const std::string& section, const std::string& key,
                                             const std::string& value) {
  // The old text may have been stored in the other form, plain or numbered. Any entry left behind
  // would be mixed into the new text by ReadString.
  DeleteKey(section, key);
  if (value.find_first_of("\r\n") != std::string::npos) {
    TStringList lines;
    lines.SetText(value);
    // WriteValue stores nothing for an empty line, which leaves a gap in the numbers that
    // ReadString turns back into an empty line.
    for (int i = 0; i < lines.Count(); ++i) FIni.WriteValue(section, key + "." + std::to_string(i), lines[i]);
  } else {
    FIni.WriteValue(section, key, value);
  }
}

void TzqQBLanguageSourceIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TStringList* s = FIni.FindSection(section);
  if (!s) return;
  for (int i = s->Count() - 1; i >= 0; --i) {
    std::string name = LineName((*s)[i]);
    int64_t n;
    // The length test comes before substr, which throws when the start lies past the end of the
    // name. For key "Msg" this removes "Msg" and "Msg.3" but keeps "Msg.Item0", as "Item0" is not
    // a number.
    if (name == key || (name.size() > key.size() + 1 && name.compare(0, key.size(), key) == 0 &&
                        IsDecimal(name.substr(key.size() + 1), n)))
      s->Delete(i);
  }
}

void TzqQBLanguageSourceIniFile::ReadWideString(const std::string& section, const std::string& key, std::string& value,
                                                const std::string& def) const {
  // Passed as the default to tell a missing key from one with an empty value. Only the missing key
  // gets the caller's default; an empty or undecodable value gives an empty text.
  static const std::string kAbsent = "=\\?";
  std::string text;
  ReadString(section, key, text, kAbsent);
  if (text == kAbsent) {
    value = def;
  } else if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    value = text.substr(3);
  } else {
    value = DecodeCodePage(text, GetCodePage());
  }
}

// The mark makes ReadWideString take the text as UTF-8 whatever the character set of the file. It
// also makes an empty text a stored entry, which reads back as empty and not as the default.
void TzqQBLanguageSourceIniFile::WriteWideString(const std::string& section, const std::string& key,
                                                 const std::string& value) {
  WriteString(section, key, "\xEF\xBB\xBF" + value);
}

// The result has as many items as def, and none when def is null. Stored items fill it from the
// front in number order and def supplies the rest: def A, B, C with Item0=x and Item1=y gives x,
// y, C. The target must not be def itself, since it is cleared before def is copied.
void TzqQBLanguageSourceIniFile::ReadStrings(const std::string& section, const std::string& key, const TStringList* def,
                                             TStringList& target) const {
  TStringList lines;
  FIni.ReadSection(section, lines);
  std::string prefix = key + ".Item";
  std::vector<std::pair<int64_t, std::string>> items;
  for (int i = 0; i < lines.Count(); ++i) {
    std::string name = LineName(lines[i]);
    int64_t n;
    if (name.compare(0, prefix.size(), prefix) == 0 && IsDecimal(name.substr(prefix.size()), n))
      items.emplace_back(n, LineValue(lines[i]));
  }
  std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
  target.BeginUpdate();
  target.Clear();
  int n = def ? def->Count() : 0;
  for (int i = 0; i < n; ++i) target.Add(i < static_cast<int>(items.size()) ? items[i].second : (*def)[i]);
  target.EndUpdate();
}

void TzqQBLanguageSourceIniFile::WriteStrings(const std::string& section, const std::string& key,
                                              const TStringList& list) {
  // Without this, a shorter list would leave the higher numbered items of the old one in place.
  DeleteStrings(section, key);
  for (int i = 0; i < list.Count(); ++i) WriteString(section, key + ".Item" + std::to_string(i), list[i]);
}

void TzqQBLanguageSourceIniFile::DeleteStrings(const std::string& section, const std::string& key) {
  TStringList* s = FIni.FindSection(section);
  if (!s) return;
  std::string prefix = key + ".Item";
  for (int i = s->Count() - 1; i >= 0; --i) {
    std::string name = LineName((*s)[i]);
    int64_t n;
    if (name.compare(0, prefix.size(), prefix) == 0 && IsDecimal(name.substr(prefix.size()), n)) s->Delete(i);
  }
}

TzqQBLanguageSourceResource::TzqQBLanguageSourceResource(const std::string& name, const std::string& resourceName,
                                                         const std::string& resourceType) {
  Name = name;
  // The text must be loaded before the general settings are read from it. The virtual ReadString
  // works in this constructor because the INI base class is already built.
  FIni.LoadFromText(TzqResources::Find(resourceType, resourceName));
  ReadGeneralSettings();
}

// --- TzqQBLanguageManager ---

int TzqQBLanguageManager::AddResourceLanguage(const std::string& name, const std::string& resourceName, bool isDefault,
                                              const std::string& resourceType) {
  return AddLanguage(std::make_unique<TzqQBLanguageSourceResource>(name, resourceName, resourceType), isDefault);
}

int TzqQBLanguageManager::AddLanguage(std::unique_ptr<TzqQBLanguageSourceBase> source, bool isDefault) {
  // Taken before the move below empties the pointer. Being the default is only recorded here; it
  // does not select the language.
  if (isDefault) FDefaultSource = source.get();
  FSources.push_back(std::move(source));
  return Count() - 1;
}

TzqQBLanguageSourceBase* TzqQBLanguageManager::Source(int index) const {
  if (index < 0 || index >= Count()) throw Exception(Format("List index out of bounds (%d)", index));
  return FSources[index].get();
}

void TzqQBLanguageManager::SetCurrentIndex(int index) {
  if (index < -1 || index >= Count()) throw Exception(Format("List index out of bounds (%d)", index));
  // Index and source are both set before any localizer runs, so handlers already read the new
  // language. Selecting the same index again still localizes everything.
  FCurrentIndex = index;
  FCurrentSource = index < 0 ? nullptr : FSources[index].get();
  auto localizers = FLocalizers;  // a handler may attach or detach localizers
  for (auto* l : localizers) l->Localize();
}

// Attaching twice has no further effect, so a localizer runs once for each language change.
void TzqQBLanguageManager::AttachLocalizer(TzqQBLocalizerBase* localizer) {
  if (std::find(FLocalizers.begin(), FLocalizers.end(), localizer) == FLocalizers.end())
    FLocalizers.push_back(localizer);
}

void TzqQBLanguageManager::DetachLocalizer(TzqQBLocalizerBase* localizer) {
  std::erase(FLocalizers, localizer);
}

TzqQBLanguageManager& GetQBLanguageManager() {
  static TzqQBLanguageManager* manager = [] {
    // Must come first, because adding a resource language looks its resource up at once and raises
    // an exception when it is absent. No language is selected here, so lookups answer their
    // defaults until SetCurrentIndex is called.
    RegisterBuiltinLanguageResources();
    auto* m = new TzqQBLanguageManager();
    for (auto& lang : BuiltinLanguages()) m->AddResourceLanguage(lang.DisplayName, lang.ResourceName, false);
    return m;
  }();
  return *manager;
}

// --- Localizers ---

TzqQBLocalizerBase::TzqQBLocalizerBase(TzqQBLanguageManager& manager) : FManager(manager) {
  FManager.AttachLocalizer(this);
}

TzqQBLocalizerBase::~TzqQBLocalizerBase() {
  // The manager holds only a plain pointer, which would dangle if it stayed in the list.
  FManager.DetachLocalizer(this);
}

// Works from a list of numbers taken at the start and finds each handler again before calling it,
// since handlers may change the list. A handler added during the run is first called on the next
// one.
void TzqQBLocalizerBase::Localize() {
  std::vector<int> ids;
  for (auto& h : FHandlers) ids.push_back(h.first);
  for (int id : ids) {
    auto it = std::find_if(FHandlers.begin(), FHandlers.end(), [id](const auto& h) { return h.first == id; });
    if (it == FHandlers.end()) continue;
    // The copy keeps the function alive while it runs, even if its entry is erased.
    auto handler = it->second;  // the handler may remove itself
    handler(this);
  }
  if (OnLocalize) OnLocalize(this);
}

// Answers the bytes as the source stores them; GetWideString is the one that decodes them to
// UTF-8.
std::string TzqQBLocalizerBase::GetString(const std::string& key, const std::string& def) const {
  TzqQBLanguageSourceBase* src = FManager.CurrentSource();
  if (!src) return def;
  std::string v;
  src->ReadString(GetSectionName(), key, v, def);
  return v;
}

std::string TzqQBLocalizerBase::GetWideString(const std::string& key, const std::string& def) const {
  TzqQBLanguageSourceBase* src = FManager.CurrentSource();
  if (!src) return def;
  std::string v;
  src->ReadWideString(GetSectionName(), key, v, def);
  return v;
}

void TzqQBLocalizerBase::GetStrings(const std::string& key, TStringList& target, const TStringList* def) const {
  TzqQBLanguageSourceBase* src = FManager.CurrentSource();
  if (src) {
    src->ReadStrings(GetSectionName(), key, def, target);
  } else if (def) {
    target.Assign(*def);
  } else {
    target.Clear();
  }
}

// Numbers only count up and are not reused after a removal, so an old number cannot remove a newer
// handler.
int TzqQBLocalizerBase::AddLocalizeHandler(std::function<void(TzqQBLocalizerBase*)> handler) {
  FHandlers.emplace_back(FNextHandler, std::move(handler));
  return FNextHandler++;
}

void TzqQBLocalizerBase::RemoveLocalizeHandler(int handler) {
  FHandlers.erase(
      std::remove_if(FHandlers.begin(), FHandlers.end(), [handler](const auto& h) { return h.first == handler; }),
      FHandlers.end());
}

TzqQBLocalizerStandalone& GetQBLocalizer() {
  // Never deleted, like the manager it refers to, so neither depends on the order in which static
  // objects are destroyed at program end.
  static TzqQBLocalizerStandalone* localizer = new TzqQBLocalizerStandalone(GetQBLanguageManager(), "Zelquist");
  return *localizer;
}
