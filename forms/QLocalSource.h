#pragma once
// Language files and the language source of the form localizer. A language file is INI
// text (UTF-8) with a "General Settings" section (LanguageName, BiDiMode, FontCharSet) and
// one section per form whose entries give texts to the properties of the form's controls
// ("bOk.Caption"). The source knows the languages (name=file), has one active language
// (-1: none, the forms show their built-in texts), reads and writes the active file, and
// tells every bound localizer when the language changes. A missing or unreadable language
// file is an empty language: the forms keep their built-in texts and the debug log says
// why. UI thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "StringList.h"

class EQLocalError : public Exception {
 public:
  using Exception::Exception;
};

// An INI file read whole into memory; every write goes back to the file at once. Section
// and key names compare without letter case. Values are decoded on reading and encoded on
// writing (QLocalUtils).
class TQLanguageFile {
 public:
  // Reads the file; a missing file is an empty one. Raises EQLocalError when the file
  // exists but cannot be read or is not UTF-8 text.
  explicit TQLanguageFile(std::string fileName);
  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
  // Raises EQLocalError when the file cannot be written.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  // The section's entries as name=decoded value, in file order.
  void ReadSectionValues(const std::string& section, TStringList& list) const;
  bool SectionExists(const std::string& section) const;
  void EraseSection(const std::string& section);
  // Writes every section back to the file.
  void UpdateFile() const;

 private:
  struct Entry {
    std::string Name;
    std::string Value;  // as stored (encoded)
  };
  struct Section {
    std::string Name;
    std::vector<Entry> Entries;
  };
  Section* Find(const std::string& name);
  const Section* Find(const std::string& name) const;
  std::string FFileName;
  std::vector<Section> FSections;
};

class TQCustomLanguageSource;

// The bidi modes of "BiDiMode": left to right, right to left, right to left without
// alignment, right to left for reading only.
enum class TQBiDiMode : int { bdLeftToRight = 0, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// "ANSI_CHARSET" 0 ... "OEM_CHARSET" 255; an unknown name reads as 1 (DEFAULT_CHARSET).
int FontCharSetFromName(const std::string& name);
// The name of a character set number; numbers outside the list give "DEFAULT_CHARSET".
std::string FontCharSetName(int charSet);

// The "General Settings" of the active language; kept in memory while none is active.
class TQLanguageSettings {
 public:
  explicit TQLanguageSettings(TQCustomLanguageSource* source);
  std::string LanguageName() const;
  void SetLanguageName(const std::string& name);
  TQBiDiMode BiDiMode() const;
  void SetBiDiMode(TQBiDiMode mode);
  int FontCharSet() const;
  void SetFontCharSet(int charSet);

 private:
  bool FromFile() const;
  std::string Read(const std::string& ident, const std::string& def) const;
  void Write(const std::string& ident, const std::string& value);
  TQCustomLanguageSource* FSource;
  std::string FLanguageName = "Default";
  TQBiDiMode FBiDiMode = TQBiDiMode::bdLeftToRight;
  int FFontCharSet = 1;
};

// A localizer bound to a source: told before and after every language change, localized
// when the language was applied.
class TQCustomLocalizer {
 public:
  TQCustomLocalizer() = default;
  virtual ~TQCustomLocalizer();
  TQCustomLocalizer(const TQCustomLocalizer&) = delete;
  TQCustomLocalizer& operator=(const TQCustomLocalizer&) = delete;

  TQCustomLanguageSource* Source() const { return FSource; }
  // Binds the localizer (nullptr unbinds); it is localized at once when the new source
  // has an active language, and its built-in texts come back when it leaves one.
  void SetSource(TQCustomLanguageSource* source);
  bool ClearBeforeSave = false;
  std::function<void(int index, bool& allow)> OnLanguageChanging;
  std::function<void()> OnLanguageChanged;

  virtual void Localize() = 0;
  // Writes the owner's texts into the active language file.
  virtual void Save();
  virtual void LanguageChanging(int index, bool& allow);
  virtual void LanguageChanged();

 protected:
  // Leaves the source without restoring anything (the owner is being destroyed).
  void Detach();
  virtual void SaveSection(const std::string& section) = 0;
  virtual std::string SectionName() const = 0;

 private:
  friend class TQCustomLanguageSource;
  // The source is being destroyed.
  void SourceGone();
  TQCustomLanguageSource* FSource = nullptr;
};

class TQCustomLanguageSource {
 public:
  TQCustomLanguageSource();
  virtual ~TQCustomLanguageSource();
  TQCustomLanguageSource(const TQCustomLanguageSource&) = delete;
  TQCustomLanguageSource& operator=(const TQCustomLanguageSource&) = delete;

  // Entries "name=file"; the index into this list is the language number.
  TStringList Languages;
  std::string OriginalName = "Original";
  std::function<void(int index, bool& allow)> OnLanguageChanging;
  std::function<void()> OnLanguageChanged;

  int ActiveLanguage() const { return FActiveLanguage; }
  // -1 or an index into Languages, else EQLocalError "Index out of bounds (%d)".
  void SetActiveLanguage(int index);
  TQLanguageSettings& ActiveSettings() { return FSettings; }
  const TQLanguageSettings& ActiveSettings() const { return FSettings; }
  const std::vector<TQCustomLocalizer*>& Localizers() const { return FLocalizers; }

  virtual bool IsReadOnly() const { return true; }
  virtual std::string GetSection() const { return FSection; }
  virtual void SetSection(const std::string& name) { FSection = name; }
  virtual std::string ReadString(const std::string& ident, const std::string& def) const;
  virtual void WriteString(const std::string& ident, const std::string& value);
  // The current section as name=value entries.
  virtual void ReadSection(TStringList& list) const;
  virtual void WriteSection(const TStringList& list);
  virtual void EraseSection();
  virtual void Clear();

 protected:
  virtual void DoLanguageChanging(int index, bool& allow);
  virtual void DoLanguageChanged();
  virtual void Open() {}
  virtual void Close() {}
  void CheckWritable() const;

 private:
  friend class TQCustomLocalizer;
  void AddLocalizer(TQCustomLocalizer* localizer);
  void RemoveLocalizer(TQCustomLocalizer* localizer);
  int FActiveLanguage = -1;
  TQLanguageSettings FSettings;
  std::vector<TQCustomLocalizer*> FLocalizers;
  std::string FSection;
  bool FFirstChangeDone = false;
};

class TQFileLanguageSource : public TQCustomLanguageSource {
 public:
  std::string DefaultFileExt = "lng";
  // The file part of the language's entry; -1 gives empty; other indexes outside the
  // list raise EQLocalError "Index out of bounds (%d)".
  std::string GetLanguageFileName(int index) const;
};

// The language source of the programs: reads and writes the active language's file.
class TQLanguageSource : public TQFileLanguageSource {
 public:
  ~TQLanguageSource() override;
  bool SortSections = false;
  bool IsReadOnly() const override { return false; }
  std::string ReadString(const std::string& ident, const std::string& def) const override;
  void WriteString(const std::string& ident, const std::string& value) override;
  void ReadSection(TStringList& list) const override;
  void WriteSection(const TStringList& list) override;
  void EraseSection() override;
  void Clear() override;
  // Reads a General Settings value of the active file (settings use it).
  TQLanguageFile* File() const { return FFile.get(); }

 protected:
  void Open() override;
  void Close() override;

 private:
  std::unique_ptr<TQLanguageFile> FFile;
};
