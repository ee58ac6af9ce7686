#pragma once
// TzqQBLocalizerForm: the localizer each dialog of the query builder pack carries (named
// "Localizer"). It stores the dialog's listed texts as designed and applies them from the
// current language of the pack's language manager, section = the dialog's class name,
// keys = the path of control names from the dialog down and the property
// ("pButtons.bOk.Caption"; "Caption" alone for the dialog's title). With no language in use
// the design texts come back. UI thread only; the localizer is a child of its dialog.
#include <QObject>
#include <map>
#include <string>

#include "zqQBLocalizer.h"

class QWidget;

// Raised for an owner that is not a window of controls.
class EzqInvalidCast : public Exception {
 public:
  using Exception::Exception;
};

class TzqQBLocalizerForm : public QObject, public TzqQBLocalizerBase {
  Q_OBJECT
 public:
  // Attaches to the manager; raises EzqInvalidCast "Invalid class typecast" when the
  // owner is not a widget.
  explicit TzqQBLocalizerForm(QObject* owner, TzqQBLanguageManager& manager = GetQBLanguageManager());

  // The localized property paths, compared without regard to case.
  TStringList Properties;
  void Assign(const TzqQBLocalizerForm& other) { Properties.Assign(other.Properties); }

  std::string GetSectionName() const override;
  void StoreOriginals() override;
  void Localize() override;
  // After the dialog was built: the design texts are stored and the dialog localized.
  void Loaded();

  QWidget* Form() const { return FForm; }

  // Properties a walk offers: "Caption", "Hint", "Text" (texts) and "Items" (a list).
  static bool GetText(QObject* object, const std::string& property, QString& text);
  static bool SetText(QObject* object, const std::string& property, const QString& text);
  static bool GetList(QObject* object, const std::string& property, TStringList& items);
  static bool SetList(QObject* object, const std::string& property, const TStringList& items);

 private:
  using TFilter = std::function<bool(QObject*, const std::string&)>;
  using TVisitor = std::function<void(QObject*, const std::string& property, const std::string& path)>;
  void ForEachLocalizableProperty(const TFilter& filter, const TVisitor& visitor);
  void WalkObject(QObject* object, const std::string& path, const TFilter& filter, const TVisitor& visitor,
                  std::vector<QObject*>& visited);
  bool Listed(const std::string& path) const { return Properties.IndexOf(path) >= 0; }
  static std::string Key(const std::string& path);

  QWidget* FForm;
  std::map<std::string, QString> FTexts;      // upper-cased path: design text
  std::map<std::string, TStringList> FLists;  // upper-cased path: design items
};
