#include "QLocalSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Folders.h"
#include "LogFunx.h"
#include "QLocalUtils.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

const char* const kGeneralSettings = "General Settings";

struct TCharSetName {
  const char* Name;
  int Value;
};
const TCharSetName kCharSets[] = {
    {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129},    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},      {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},        {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

}  // namespace

// ---- TQLanguageFile ----

TQLanguageFile::TQLanguageFile(std::string fileName) : FFileName(std::move(fileName)) {
  if (!FileExists(FFileName)) return;  // a missing file is an empty language
  std::ifstream in(FFileName, std::ios::binary);
  if (!in) throw EQLocalError("Cannot read the language file \"" + FFileName + "\"");
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw EQLocalError("Cannot read the language file \"" + FFileName + "\"");
  std::string text = buffer.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) throw EQLocalError("The language file \"" + FFileName + "\" is not UTF-8 text");
  Section* current = nullptr;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      const std::string name = Trim(trimmed.substr(1, trimmed.size() - 2));
      current = Find(name);
      if (!current) {
        FSections.push_back({name, {}});
        current = &FSections.back();
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    current->Entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
  }
}

TQLanguageFile::Section* TQLanguageFile::Find(const std::string& name) {
  for (Section& s : FSections)
    if (SameText(s.Name, name)) return &s;
  return nullptr;
}

const TQLanguageFile::Section* TQLanguageFile::Find(const std::string& name) const {
  for (const Section& s : FSections)
    if (SameText(s.Name, name)) return &s;
  return nullptr;
}

std::string TQLanguageFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& def) const {
  if (const Section* s = Find(section))
    for (const Entry& e : s->Entries)
      if (SameText(e.Name, ident)) return DecodeLangStr(e.Value);
  return DecodeLangStr(def);
}

void TQLanguageFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Section* s = Find(section);
  if (!s) {
    FSections.push_back({section, {}});
    s = &FSections.back();
  }
  const std::string encoded = EncodeLangStr(value);
  auto it = std::find_if(s->Entries.begin(), s->Entries.end(), [&](const Entry& e) { return SameText(e.Name, ident); });
  if (it != s->Entries.end())
    it->Value = encoded;
  else
    s->Entries.push_back({ident, encoded});
  UpdateFile();
}

void TQLanguageFile::ReadSectionValues(const std::string& section, TStringList& list) const {
  list.Clear();
  if (const Section* s = Find(section))
    for (const Entry& e : s->Entries) list.Add(e.Name + "=" + DecodeLangStr(e.Value));
}

bool TQLanguageFile::SectionExists(const std::string& section) const {
  return Find(section) != nullptr;
}

void TQLanguageFile::EraseSection(const std::string& section) {
  FSections.erase(
      std::remove_if(FSections.begin(), FSections.end(), [&](const Section& s) { return SameText(s.Name, section); }),
      FSections.end());
  UpdateFile();
}

void TQLanguageFile::UpdateFile() const {
  std::string text;
  for (const Section& s : FSections) {
    if (!text.empty()) text += "\n";
    text += "[" + s.Name + "]\n";
    for (const Entry& e : s.Entries) text += e.Name + "=" + e.Value + "\n";
  }
  std::ofstream out(FFileName, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw EQLocalError("Cannot write the language file \"" + FFileName + "\"");
}

// ---- character sets ----

int FontCharSetFromName(const std::string& name) {
  for (const TCharSetName& c : kCharSets)
    if (SameText(c.Name, Trim(name))) return c.Value;
  return 1;
}

std::string FontCharSetName(int charSet) {
  for (const TCharSetName& c : kCharSets)
    if (c.Value == charSet) return c.Name;
  return "DEFAULT_CHARSET";
}

// ---- TQLanguageSettings ----

TQLanguageSettings::TQLanguageSettings(TQCustomLanguageSource* source) : FSource(source) {
  if (!source) throw EQLocalError("Language source must be specified!");
}

bool TQLanguageSettings::FromFile() const {
  return FSource->ActiveLanguage() >= 0 && !FSource->IsReadOnly();
}

std::string TQLanguageSettings::Read(const std::string& ident, const std::string& def) const {
  const std::string saved = FSource->GetSection();
  FSource->SetSection(kGeneralSettings);
  std::string value;
  try {
    value = FSource->ReadString(ident, def);
  } catch (...) {
    FSource->SetSection(saved);
    throw;
  }
  FSource->SetSection(saved);
  return value;
}

void TQLanguageSettings::Write(const std::string& ident, const std::string& value) {
  const std::string saved = FSource->GetSection();
  FSource->SetSection(kGeneralSettings);
  try {
    FSource->WriteString(ident, value);
  } catch (...) {
    FSource->SetSection(saved);
    throw;
  }
  FSource->SetSection(saved);
}

std::string TQLanguageSettings::LanguageName() const {
  return FromFile() ? Read("LanguageName", "") : "Default";
}

void TQLanguageSettings::SetLanguageName(const std::string& name) {
  if (FromFile())
    Write("LanguageName", name);
  else
    FLanguageName = name;
}

TQBiDiMode TQLanguageSettings::BiDiMode() const {
  if (!FromFile()) return FBiDiMode;
  const std::string text = Trim(Read("BiDiMode", "0"));
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return static_cast<TQBiDiMode>(text[0] - '0');
  return TQBiDiMode::bdLeftToRight;
}

void TQLanguageSettings::SetBiDiMode(TQBiDiMode mode) {
  if (FromFile())
    Write("BiDiMode", std::to_string(static_cast<int>(mode)));
  else
    FBiDiMode = mode;
}

int TQLanguageSettings::FontCharSet() const {
  return FromFile() ? FontCharSetFromName(Read("FontCharSet", "DEFAULT_CHARSET")) : FFontCharSet;
}

void TQLanguageSettings::SetFontCharSet(int charSet) {
  if (FromFile())
    Write("FontCharSet", FontCharSetName(charSet));
  else
    FFontCharSet = charSet;
}

// ---- TQCustomLocalizer ----

TQCustomLocalizer::~TQCustomLocalizer() {
  if (FSource) FSource->RemoveLocalizer(this);
}

void TQCustomLocalizer::SetSource(TQCustomLanguageSource* source) {
  if (source == FSource) return;
  const int oldIndex = FSource ? FSource->ActiveLanguage() : -1;
  const int newIndex = source ? source->ActiveLanguage() : -1;
  bool allow = true;
  if (FSource) FSource->RemoveLocalizer(this);
  if (oldIndex != newIndex) LanguageChanging(newIndex, allow);
  FSource = source;
  if (oldIndex != newIndex) LanguageChanged();
  if (FSource) {
    FSource->AddLocalizer(this);
    if (FSource->ActiveLanguage() >= 0 && allow) Localize();
  }
}

void TQCustomLocalizer::Detach() {
  if (FSource) FSource->RemoveLocalizer(this);
  FSource = nullptr;
}

void TQCustomLocalizer::Save() {
  if (!FSource) return;
  if (ClearBeforeSave) {
    FSource->SetSection(SectionName());
    FSource->EraseSection();
  }
  SaveSection(SectionName());
}

void TQCustomLocalizer::LanguageChanging(int index, bool& allow) {
  if (OnLanguageChanging) OnLanguageChanging(index, allow);
}

void TQCustomLocalizer::LanguageChanged() {
  if (OnLanguageChanged) OnLanguageChanged();
}

void TQCustomLocalizer::SourceGone() {
  FSource = nullptr;
  Localize();
}

// ---- TQCustomLanguageSource ----

TQCustomLanguageSource::TQCustomLanguageSource() : FSettings(this) {}

TQCustomLanguageSource::~TQCustomLanguageSource() {
  const std::vector<TQCustomLocalizer*> localizers = FLocalizers;
  FLocalizers.clear();
  for (TQCustomLocalizer* l : localizers) {
    try {
      l->SourceGone();
    } catch (const std::exception& e) {
      TLog::Write(std::string("Restoring the built-in texts failed: ") + e.what());
    }
  }
}

void TQCustomLanguageSource::AddLocalizer(TQCustomLocalizer* localizer) {
  if (std::find(FLocalizers.begin(), FLocalizers.end(), localizer) == FLocalizers.end())
    FLocalizers.push_back(localizer);
}

void TQCustomLanguageSource::RemoveLocalizer(TQCustomLocalizer* localizer) {
  FLocalizers.erase(std::remove(FLocalizers.begin(), FLocalizers.end(), localizer), FLocalizers.end());
}

void TQCustomLanguageSource::SetActiveLanguage(int index) {
  if (index < -1 || index >= Languages.Count()) throw EQLocalError(FormatText("Index out of bounds (%d)", {index}));
  if (index != FActiveLanguage) {
    if (FActiveLanguage >= 0) Close();
    if (FFirstChangeDone) {
      bool allow = true;
      DoLanguageChanging(index, allow);
      if (!allow) {
        FFirstChangeDone = true;
        return;
      }
    }
    FActiveLanguage = index;
    if (index >= 0) Open();
    const std::vector<TQCustomLocalizer*> localizers = FLocalizers;
    for (TQCustomLocalizer* l : localizers) l->Localize();
    if (FFirstChangeDone) DoLanguageChanged();
  }
  FFirstChangeDone = true;
}

void TQCustomLanguageSource::DoLanguageChanging(int index, bool& allow) {
  const std::vector<TQCustomLocalizer*> localizers = FLocalizers;
  for (TQCustomLocalizer* l : localizers) l->LanguageChanging(index, allow);
  if (OnLanguageChanging) OnLanguageChanging(index, allow);
}

void TQCustomLanguageSource::DoLanguageChanged() {
  const std::vector<TQCustomLocalizer*> localizers = FLocalizers;
  for (TQCustomLocalizer* l : localizers) l->LanguageChanged();
  if (OnLanguageChanged) OnLanguageChanged();
}

void TQCustomLanguageSource::CheckWritable() const {
  if (IsReadOnly()) throw EQLocalError("Cannot write to source file (ReadOnly = True)!");
}

std::string TQCustomLanguageSource::ReadString(const std::string&, const std::string& def) const {
  return def;
}
void TQCustomLanguageSource::WriteString(const std::string&, const std::string&) {
  CheckWritable();
}
void TQCustomLanguageSource::ReadSection(TStringList& list) const {
  list.Clear();
}
void TQCustomLanguageSource::WriteSection(const TStringList&) {
  CheckWritable();
}
void TQCustomLanguageSource::EraseSection() {
  CheckWritable();
}
void TQCustomLanguageSource::Clear() {
  CheckWritable();
}

// ---- TQFileLanguageSource ----

std::string TQFileLanguageSource::GetLanguageFileName(int index) const {
  if (index == -1) return std::string();
  if (index < -1 || index >= Languages.Count()) throw EQLocalError(FormatText("Index out of bounds (%d)", {index}));
  return Languages.ValueFromIndex(index);
}

// ---- TQLanguageSource ----

TQLanguageSource::~TQLanguageSource() = default;

void TQLanguageSource::Open() {
  FFile.reset();
  const std::string fileName = GetLanguageFileName(ActiveLanguage());
  try {
    if (!FileExists(fileName)) TLog::Write("Language file \"" + fileName + "\" not found: the built-in texts stay");
    FFile = std::make_unique<TQLanguageFile>(fileName);
  } catch (const std::exception& e) {
    TLog::Write(std::string(e.what()) + ": the built-in texts stay");
    FFile.reset();
  }
}

void TQLanguageSource::Close() {
  FFile.reset();
}

std::string TQLanguageSource::ReadString(const std::string& ident, const std::string& def) const {
  return FFile ? FFile->ReadString(GetSection(), ident, def) : def;
}

void TQLanguageSource::WriteString(const std::string& ident, const std::string& value) {
  CheckWritable();
  if (FFile) FFile->WriteString(GetSection(), ident, value);
}

void TQLanguageSource::ReadSection(TStringList& list) const {
  list.Clear();
  if (FFile) FFile->ReadSectionValues(GetSection(), list);
  if (SortSections) list.Sort();
}

void TQLanguageSource::WriteSection(const TStringList& list) {
  CheckWritable();
  if (!FFile) return;
  for (int i = 0; i < list.Count(); ++i) FFile->WriteString(GetSection(), list.Names(i), list.ValueFromIndex(i));
}

void TQLanguageSource::EraseSection() {
  CheckWritable();
  if (FFile) FFile->EraseSection(GetSection());
}

void TQLanguageSource::Clear() {
  CheckWritable();
  if (FFile) FFile->EraseSection(GetSection());
}
