#pragma once
// TQFormLocalizer: applies the active language's section of a form (named after the
// form's object name) to the form's controls, and writes their texts into a language
// file. A control is found by its path of object names from the form down, where only
// frames (TBaseFrame) add a level: "bOk.Caption" on the form, "SQLEditFrame.aUndo.Caption"
// inside a frame. The built-in texts are recorded before the first language is applied
// and come back when the source goes back to no language.
//
// Properties: "Caption" (the text of labels, buttons, group boxes, actions and menus, the
// window title of the form, else a "Caption" property), "Hint" (tool tip, the status tip
// of actions) and "Items" (the items of combo and list boxes, as comma text).
// UI thread only; the localizer is a child of its form.
#include <QObject>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "QLocalSource.h"

class QWidget;

enum class TQSaveOption { soSaveEmpty, soIgnoreDependencyIfEmpty, soIncludeFrames };

class TQFormLocalizer : public QObject, public TQCustomLocalizer {
  Q_OBJECT
 public:
  // Raises EQLocalError "Owner is not specified!" without a form, and
  // "'<form>' already contains instance of TQFormLocalizer class!" for a second one.
  explicit TQFormLocalizer(QWidget* owner);
  ~TQFormLocalizer() override;

  QWidget* Owner() const { return FOwner; }
  TStringList PropNames{"Caption", "Hint"};
  TStringList Originals;     // property key = encoded built-in text
  TStringList Dependencies;  // property path = property path
  TStringList Excluded;      // component paths and entry names never localized or saved
  std::set<TQSaveOption> SaveOptions;

  std::function<void(QObject*object, const std::string&path, std::string&value, bool&allow)> OnPropertyLocalizing,
      OnPropertySaving;
  std::function<void(QObject*object, const std::string&path, const std::string&value)> OnPropertyLocalized,
      OnPropertySaved;
  std::function<void(std::string& section)> OnBeforeLocalize;

  void Localize() override;
  void LanguageChanging(int index, bool& allow) override;
  void LanguageChanged() override;
  // Drops, in every language file, the entries of this form that name no control any more.
  void CleanupLanguages();

  // The components of an owner (the form or a frame): its descendants with an object name,
  // without descending into frames or other windows.
  static std::vector<QObject*> OwnedComponents(QObject* owner);
  static QObject* FindComponent(QObject* owner, const std::string& name);
  // The text of a property; nullopt when the object has no such property.
  static std::optional<std::string> GetPropertyText(QObject* object, const std::string& path);
  // Sets the text; an empty current value is kept unless saveEmpty. False when the object
  // has no such property.
  static bool SetPropertyText(QObject* object, const std::string& path, const std::string& text, bool saveEmpty);
  // Sets a hint the localizer can read back (tool tip, and the status tip of an action).
  static void SetHint(QObject* object, const QString& hint);

 signals:
  void LanguageApplied();

 protected:
  void SaveSection(const std::string& section) override;
  std::string SectionName() const override;
  virtual void LocalizeSection(const std::string& section);

 private:
  bool Has(TQSaveOption option) const { return SaveOptions.count(option) != 0; }
  bool IsExcluded(const std::string& name) const { return Excluded.IndexOf(name) >= 0; }
  std::string ComponentPath(QObject* component) const;
  std::string PropertyKey(QObject* component, const std::string& path) const;
  QObject* ResolveComponent(const std::string& entry, std::string& path) const;
  void LocalizeProperty(QObject* object, const std::string& path, const std::string& value);
  void StoreOriginals();
  void RestoreOriginals();
  void ApplyOriginal(const std::string& key, const std::string& encoded);
  void ApplyBiDiMode(TQBiDiMode mode);
  // Visits the owner, its components and (with soIncludeFrames) the frames' components.
  void SaveComponentTree(bool toOriginals, const std::string& section);

  QWidget* FOwner;
  bool FDestroying = false;
  bool FOriginalsStored = false;
};
