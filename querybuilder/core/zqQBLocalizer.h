#pragma once
// Localizer of the query builder pack: language files (INI text with a "General Settings"
// section and one section per message group or dialog), the sources that read texts,
// wide texts and string lists from them, the language manager that holds the registered
// languages and the language in use, and the standalone localizer that answers the pack's
// message keys (section "Zelquist"). With no language in use every lookup answers the
// caller's default.
//
// The built-in language files are compiled into the program as resources of type
// "LANGUAGE" (TzqResources). The global manager and localizer are made on first use and
// live until program end; they, like every source and localizer, belong to one thread at a
// time (the user interface thread).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "StringList.h"

// Raised for a resource that the program does not hold.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// Named byte blocks compiled into the program, by type and name (names compare without
// regard to case).
class TzqResources {
 public:
  static void Register(const std::string& type, const std::string& name, std::string data);
  // Raises EResNotFound when absent.
  static const std::string& Find(const std::string& type, const std::string& name);
  static bool Exists(const std::string& type, const std::string& name);
};

// A parsed INI text: case-insensitive sections, each with its entry lines in file order.
class TzqMemIniFile {
 public:
  void SetStrings(const TStringList& lines);
  void Parse(const TStringList& lines);
  void Clear() { FSections.clear(); }
  // Reads 8-bit text lines (CR LF, LF or CR) and parses them.
  void LoadFromText(const std::string& text);
  TStringList* FindSection(const std::string& name);
  const TStringList* FindSection(const std::string& name) const;
  TStringList& GetOrAddSection(const std::string& name);
  // The section's lines; empty when absent.
  void ReadSection(const std::string& name, TStringList& lines) const;
  // Sets Name's value; an empty value removes the line.
  void WriteValue(const std::string& section, const std::string& name, const std::string& value);
  void DeleteKeyPrefix(const std::string& section, const std::string& prefix);

 private:
  std::map<std::string, TStringList> FSections;  // key: upper-cased name
};

// Windows font character sets and the code pages that decode 8-bit texts.
uint8_t CharSetFromName(const std::string& name);  // unknown: 1 (DEFAULT_CHARSET)
int CodePageOfCharSet(uint8_t charSet);

// Where a language's texts are read and written, by section and key (a language file, say);
// owned by the language manager.
class TzqQBLanguageSourceBase {
 public:
  virtual ~TzqQBLanguageSourceBase() = default;
  std::string Name;
  bool RightToLeft = false;
  uint8_t CharSet = 1;

  virtual void ReservedHook() {}
  virtual void ReadString(const std::string& section, const std::string& key, std::string& value,
                          const std::string& def) const = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
  virtual void ReadWideString(const std::string& section, const std::string& key, std::string& value,
                              const std::string& def) const = 0;
  virtual void WriteWideString(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual void DeleteWideKey(const std::string& section, const std::string& key) = 0;
  virtual void ReadStrings(const std::string& section, const std::string& key, const TStringList* def,
                           TStringList& target) const = 0;
  virtual void WriteStrings(const std::string& section, const std::string& key, const TStringList& list) = 0;
  virtual void DeleteStrings(const std::string& section, const std::string& key) = 0;

  int GetCodePage() const { return CodePageOfCharSet(CharSet); }
  void ReadGeneralSettings();
};

// A language source over a parsed INI text. Writes change only the parsed copy.
class TzqQBLanguageSourceIniFile : public TzqQBLanguageSourceBase {
 public:
  TzqMemIniFile& Ini() { return FIni; }
  void ReadString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& def) const override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  // Values beginning with EF BB BF are UTF-8; others are decoded from the file's code page.
  void ReadWideString(const std::string& section, const std::string& key, std::string& value,
                      const std::string& def) const override;
  void WriteWideString(const std::string& section, const std::string& key, const std::string& value) override;
  void DeleteWideKey(const std::string& section, const std::string& key) override { DeleteKey(section, key); }
  void ReadStrings(const std::string& section, const std::string& key, const TStringList* def,
                   TStringList& target) const override;
  void WriteStrings(const std::string& section, const std::string& key, const TStringList& list) override;
  void DeleteStrings(const std::string& section, const std::string& key) override;

 protected:
  TzqMemIniFile FIni;
};

// A language file read from the program's resources; raises EResNotFound when missing.
class TzqQBLanguageSourceResource : public TzqQBLanguageSourceIniFile {
 public:
  TzqQBLanguageSourceResource(const std::string& name, const std::string& resourceName,
                              const std::string& resourceType = "LANGUAGE");
};

class TzqQBLocalizerBase;

// The registered languages (in registration order), the language in use and the attached
// localizers.
class TzqQBLanguageManager {
 public:
  int AddResourceLanguage(const std::string& name, const std::string& resourceName, bool isDefault,
                          const std::string& resourceType = "LANGUAGE");
  int AddLanguage(std::unique_ptr<TzqQBLanguageSourceBase> source, bool isDefault);
  void AttachLocalizer(TzqQBLocalizerBase* localizer);
  void DetachLocalizer(TzqQBLocalizerBase* localizer);

  int Count() const { return static_cast<int>(FSources.size()); }
  TzqQBLanguageSourceBase* Source(int index) const;
  TzqQBLanguageSourceBase* DefaultSource() const { return FDefaultSource; }
  TzqQBLanguageSourceBase* CurrentSource() const { return FCurrentSource; }
  int CurrentIndex() const { return FCurrentIndex; }
  // Selects the language in use by index (-1: none) and localizes every attached localizer.
  void SetCurrentIndex(int index);
  const std::vector<TzqQBLocalizerBase*>& Localizers() const { return FLocalizers; }

 private:
  std::vector<std::unique_ptr<TzqQBLanguageSourceBase>> FSources;
  TzqQBLanguageSourceBase* FDefaultSource = nullptr;
  TzqQBLanguageSourceBase* FCurrentSource = nullptr;
  int FCurrentIndex = -1;
  std::vector<TzqQBLocalizerBase*> FLocalizers;
};

// The global manager, with the twelve built-in languages registered.
TzqQBLanguageManager& GetQBLanguageManager();

// Answers keys of one section from the manager's current language.
class TzqQBLocalizerBase {
 public:
  explicit TzqQBLocalizerBase(TzqQBLanguageManager& manager);
  virtual ~TzqQBLocalizerBase();
  TzqQBLocalizerBase(const TzqQBLocalizerBase&) = delete;
  TzqQBLocalizerBase& operator=(const TzqQBLocalizerBase&) = delete;

  TzqQBLanguageManager& Manager() const { return FManager; }
  std::function<void(TzqQBLocalizerBase*)> OnLocalize;

  virtual std::string GetSectionName() const = 0;
  virtual void StoreOriginals() {}
  // Calls the localize handlers in the order added, then OnLocalize.
  virtual void Localize();

  std::string GetString(const std::string& key, const std::string& def) const;
  std::string GetWideString(const std::string& key, const std::string& def) const;
  // Without a current language, target becomes a copy of def (cleared when def is null).
  void GetStrings(const std::string& key, TStringList& target, const TStringList* def) const;
  // A handler called on every Localize; the number removes it again (a handler removed
  // while the localizer localizes is not called any more).
  int AddLocalizeHandler(std::function<void(TzqQBLocalizerBase*)> handler);
  void RemoveLocalizeHandler(int handler);

 private:
  TzqQBLanguageManager& FManager;
  std::vector<std::pair<int, std::function<void(TzqQBLocalizerBase*)>>> FHandlers;
  int FNextHandler = 0;
};

// A localizer that reads the texts of the section it is given (the pack's messages, a form
// of its own) from the language manager; the program-wide one is GetQBLocalizer().
class TzqQBLocalizerStandalone : public TzqQBLocalizerBase {
 public:
  explicit TzqQBLocalizerStandalone(TzqQBLanguageManager& manager = GetQBLanguageManager(),
                                    std::string sectionName = "")
      : TzqQBLocalizerBase(manager), SectionName(std::move(sectionName)) {}
  std::string SectionName;
  std::string GetSectionName() const override { return SectionName; }
};

// The pack's message localizer (section "Zelquist").
TzqQBLocalizerStandalone& GetQBLocalizer();

// The built-in language files: display name, resource name, text.
struct TzqBuiltinLanguage {
  const char* DisplayName;
  const char* ResourceName;
};
const std::vector<TzqBuiltinLanguage>& BuiltinLanguages();
// Registers the built-in language files as resources (done once by GetQBLanguageManager).
void RegisterBuiltinLanguageResources();
