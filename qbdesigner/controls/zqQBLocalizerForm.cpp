/*
 * Remembers a dialog's listed texts and lists as designed, then writes the current language's
 * versions into the controls. Storing and localizing share one walk, which goes through the form's
 * widget tree and then its other named children and offers four property names for each object.
 * The visitors drop paths that are not listed and let GetText or GetList decide whether the object
 * really has the property. The design values are kept under upper-cased paths and serve as the
 * defaults on each later change of language, so they have to be stored before the first
 * translation is applied.
 */
#include "zqQBLocalizerForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <algorithm>

#include "TextUtils.h"

namespace {

std::string Name(const QObject* o) {
  return o->objectName().toStdString();
}

bool Internal(const QObject* o) {
  return o->objectName().startsWith("qt_");
}

// "Items" is absent because it is a list; the walk offers it separately.
const char* const kTextProperties[] = {"Caption", "Hint", "Text"};

}  // namespace

TzqQBLocalizerForm::TzqQBLocalizerForm(QObject* owner, TzqQBLanguageManager& manager)
    : QObject(owner), TzqQBLocalizerBase(manager), FForm(qobject_cast<QWidget*>(owner)) {
  // The cast leaves a null form for an owner that is no widget, and the other methods use the form
  // without checking it.
  if (!FForm) throw EzqInvalidCast("Invalid class typecast");
  setObjectName("Localizer");
  // Listed looks paths up in this list, so it has to ignore case just as the upper-cased map keys
  // do.
  Properties.SetCaseSensitive(false);
}

std::string TzqQBLocalizerForm::GetSectionName() const {
  // The meta-object names the most derived class that declares Q_OBJECT; a dialog class without
  // the macro would get its base class's section.
  return FForm->metaObject()->className();
}

std::string TzqQBLocalizerForm::Key(const std::string& path) {
  // "pButtons.bOk.Caption" becomes "PBUTTONS.BOK.CAPTION", so paths that differ only in case share
  // one entry.
  return UpperCase(path);
}

// The result tells whether the object has the property at all: an empty text still returns true,
// while "Caption" of a line edit inside a form returns false.
bool TzqQBLocalizerForm::GetText(QObject* o, const std::string& property, QString& text) {
  if (property == "Caption") {
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) return text = w->windowTitle(), true;
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return text = b->text(), true;
    if (auto* l = qobject_cast<QLabel*>(o)) return text = l->text(), true;
    if (auto* g = qobject_cast<QGroupBox*>(o)) return text = g->title(), true;
    if (auto* a = qobject_cast<QAction*>(o)) return text = a->text(), true;
    return false;
  }
  if (property == "Hint") {
    if (auto* w = qobject_cast<QWidget*>(o)) return text = w->toolTip(), true;
    if (auto* a = qobject_cast<QAction*>(o)) return text = a->toolTip(), true;
    return false;
  }
  if (property == "Text") {
    if (auto* e = qobject_cast<QLineEdit*>(o)) return text = e->text(), true;
    return false;
  }
  return false;
}

bool TzqQBLocalizerForm::SetText(QObject* o, const std::string& property, const QString& text) {
  QString current;
  // Reading first serves as the test for the property. The branches below follow the same order as
  // GetText, so a text is written back to the place it was read from.
  if (!GetText(o, property, current)) return false;
  if (property == "Caption") {
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
      w->setWindowTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
      l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
      g->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o))
      a->setText(text);
  } else if (property == "Hint") {
    if (auto* w = qobject_cast<QWidget*>(o))
      w->setToolTip(text);
    else if (auto* a = qobject_cast<QAction*>(o))
      a->setToolTip(text);
  } else if (property == "Text") {
    // The unchecked cast relies on GetText having accepted "Text", which it does only for a
    // QLineEdit.
    static_cast<QLineEdit*>(o)->setText(text);
  }
  return true;
}

bool TzqQBLocalizerForm::GetList(QObject* o, const std::string& property, TStringList& items) {
  if (property != "Items") return false;
  // The list is emptied before the object's type is known, so an object without items leaves it
  // empty, whereas another property name leaves it untouched.
  items.Clear();
  if (auto* c = qobject_cast<QComboBox*>(o)) {
    for (int i = 0; i < c->count(); ++i) items.Add(c->itemText(i).toStdString());
    return true;
  }
  if (auto* l = qobject_cast<QListWidget*>(o)) {
    for (int i = 0; i < l->count(); ++i) items.Add(l->item(i)->text().toStdString());
    return true;
  }
  return false;
}

bool TzqQBLocalizerForm::SetList(QObject* o, const std::string& property, const TStringList& items) {
  if (property != "Items") return false;
  if (auto* c = qobject_cast<QComboBox*>(o)) {
    // Clearing the combo box loses its selection, so it is restored by position and limited to the
    // new count: index 4 with three new items becomes 2, and -1 (nothing selected) stays -1.
    const int current = c->currentIndex();
    c->clear();
    for (int i = 0; i < items.Count(); ++i) c->addItem(QString::fromStdString(items[i]));
    c->setCurrentIndex(std::min(current, c->count() - 1));
    return true;
  }
  if (auto* l = qobject_cast<QListWidget*>(o)) {
    l->clear();
    for (int i = 0; i < items.Count(); ++i) l->addItem(QString::fromStdString(items[i]));
    return true;
  }
  return false;
}

void TzqQBLocalizerForm::WalkObject(QObject* object, const std::string& path, const TFilter& filter,
                                    const TVisitor& visitor, std::vector<QObject*>& visited) {
  if (std::find(visited.begin(), visited.end(), object) != visited.end()) return;
  // A refusal skips the object together with everything below it.
  if (!filter || filter(object, path)) {
    for (const char* property : kTextProperties)
      visitor(object, property, path.empty() ? property : path + "." + property);
    visitor(object, "Items", path.empty() ? "Items" : path + ".Items");
    if (auto* widget = qobject_cast<QWidget*>(object)) {
      for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child windows are left out with their whole content, as are Qt's own helper widgets.
        if (!control || control->isWindow() || Internal(control)) continue;
        // A control without a name adds no level to the path.
        const std::string name = Name(control);
        // A button bOk inside an unnamed panel of pButtons is therefore still "pButtons.bOk".
        WalkObject(control, name.empty() ? path : (path.empty() ? name : path + "." + name), filter, visitor, visited);
      }
    }
  }
  visited.push_back(object);
}

void TzqQBLocalizerForm::ForEachLocalizableProperty(const TFilter& filter, const TVisitor& visitor) {
  std::vector<QObject*> visited;
  // The form passes the filter here and again in WalkObject, so a filter with side effects must
  // bear being called twice. A refusal here also skips the components below.
  if (filter && !filter(FForm, std::string())) return;
  WalkObject(FForm, std::string(), filter, visitor, visited);
  // The dialog's other components: actions and the like, each by its name.
  for (QObject* child : FForm->children()) {
    // Widgets were dealt with by the walk above, or left out there as windows; localizers are not
    // localized themselves. Only direct children of the form are seen, so an action owned by a
    // panel is not reached.
    if (qobject_cast<QWidget*>(child) || child == this || child->inherits("TzqQBLocalizerForm")) continue;
    if (child->objectName().isEmpty() || Internal(child)) continue;
    WalkObject(child, Name(child), filter, visitor, visited);
  }
}

void TzqQBLocalizerForm::StoreOriginals() {
  // Each run overwrites the stored values with what the controls show now; after a translation was
  // applied, that would make the translation the design text.
  ForEachLocalizableProperty(nullptr, [this](QObject* object, const std::string& property, const std::string& path) {
    if (!Listed(path)) return;
    QString text;
    TStringList items;
    if (GetText(object, property, text))
      FTexts[Key(path)] = text;
    else if (GetList(object, property, items))
      FLists[Key(path)].Assign(items);
  });
}

void TzqQBLocalizerForm::Localize() {
  TzqQBLocalizerBase::Localize();
  const TzqQBLanguageSourceBase* source = Manager().CurrentSource();
  // Without a current source the direction returns to left to right.
  const Qt::LayoutDirection direction = source && source->RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
  ForEachLocalizableProperty(
      [direction](QObject* object, const std::string&) {
        // The filter is used for its side effect: it runs before an object's texts are set and
        // always lets the walk go on, so unlisted widgets are turned as well.
        if (auto* w = qobject_cast<QWidget*>(object)) w->setLayoutDirection(direction);
        return true;
      },
      [this](QObject* object, const std::string& property, const std::string& path) {
        if (!Listed(path)) return;
        QString text;
        TStringList items;
        if (GetText(object, property, text)) {
          const auto design = FTexts.find(Key(path));
          // The default is the design text, not the one on screen, so a path the new language
          // lacks does not keep the previous language's text. Only a path that was never stored
          // falls back to the current text.
          const std::string def = design != FTexts.end() ? design->second.toStdString() : text.toStdString();
          SetText(object, property, QString::fromStdString(GetWideString(path, def)));
        } else if (GetList(object, property, items)) {
          const auto design = FLists.find(Key(path));
          TStringList target;
          // A list whose design items were never stored keeps its current items.
          GetStrings(path, target, design != FLists.end() ? &design->second : &items);
          SetList(object, property, target);
        }
      });
}

void TzqQBLocalizerForm::Loaded() {
  StoreOriginals();
  Localize();
}
