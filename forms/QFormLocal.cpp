#include "QFormLocal.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QWidget>

#include "QLocalUtils.h"
#include "TextFunx.h"

namespace {

bool IsFrame(const QObject* object) {
  return object->inherits("TBaseFrame");
}

std::string Utf8(const QString& s) {
  return s.toStdString();
}
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

TStringList SplitComma(const std::string& text) {
  TStringList list;
  list.SetCommaText(text);
  return list;
}

std::string JoinComma(const QStringList& items) {
  TStringList list;
  for (const QString& item : items) list.Add(Utf8(item));
  return list.CommaText();
}

void CollectComponents(QObject* parent, std::vector<QObject*>& out) {
  for (QObject* child : parent->children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow()) continue;
    if (child->inherits("TQFormLocalizer")) continue;
    const QString name = child->objectName();
    const bool named = !name.isEmpty() && !name.startsWith("qt_");
    if (named) out.push_back(child);
    if (!IsFrame(child)) CollectComponents(child, out);
  }
}

}  // namespace

TQFormLocalizer::TQFormLocalizer(QWidget* owner) : QObject(owner), FOwner(owner) {
  if (!owner) throw EQLocalError("Owner is not specified!");
  for (QObject* child : owner->children())
    if (child != this && child->inherits("TQFormLocalizer"))
      throw EQLocalError(FormatText("'%s' already contains instance of %s class!",
                                    {Utf8(owner->objectName()), std::string("TQFormLocalizer")}));
  setObjectName("FormLocalizer");
}

TQFormLocalizer::~TQFormLocalizer() {
  FDestroying = true;
  Detach();
}

std::string TQFormLocalizer::SectionName() const {
  return Utf8(FOwner->objectName());
}

std::vector<QObject*> TQFormLocalizer::OwnedComponents(QObject* owner) {
  std::vector<QObject*> out;
  CollectComponents(owner, out);
  return out;
}

QObject* TQFormLocalizer::FindComponent(QObject* owner, const std::string& name) {
  const QString wanted = Q(name);
  for (QObject* c : OwnedComponents(owner))
    if (c->objectName().compare(wanted, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

std::string TQFormLocalizer::ComponentPath(QObject* component) const {
  if (component == FOwner) return std::string();
  std::string path = Utf8(component->objectName());
  for (QObject* p = component->parent(); p && p != FOwner; p = p->parent())
    if (IsFrame(p)) path = Utf8(p->objectName()) + "." + path;
  return path;
}

std::string TQFormLocalizer::PropertyKey(QObject* component, const std::string& path) const {
  const std::string componentPath = ComponentPath(component);
  return componentPath.empty() ? path : componentPath + "." + path;
}

std::optional<std::string> TQFormLocalizer::GetPropertyText(QObject* object, const std::string& path) {
  if (path == "Caption") {
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return Utf8(b->text());
    if (auto* l = qobject_cast<QLabel*>(object)) return Utf8(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(object)) return Utf8(g->title());
    if (auto* a = qobject_cast<QAction*>(object)) return Utf8(a->text());
    if (auto* m = qobject_cast<QMenu*>(object)) return Utf8(m->title());
    if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow()) return Utf8(w->windowTitle());
    const QVariant caption = object->property("Caption");
    if (caption.isValid()) return Utf8(caption.toString());
    return std::nullopt;
  }
  if (path == "Hint") {
    if (auto* a = qobject_cast<QAction*>(object)) return Utf8(a->statusTip());
    if (auto* w = qobject_cast<QWidget*>(object)) return Utf8(w->toolTip());
    return std::nullopt;
  }
  if (path == "Items") {
    if (auto* c = qobject_cast<QComboBox*>(object)) {
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
      return JoinComma(items);
    }
    if (auto* l = qobject_cast<QListWidget*>(object)) {
      QStringList items;
      for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
      return JoinComma(items);
    }
  }
  return std::nullopt;
}

bool TQFormLocalizer::SetPropertyText(QObject* object, const std::string& path, const std::string& text,
                                      bool saveEmpty) {
  const std::optional<std::string> current = GetPropertyText(object, path);
  if (!current) return false;
  const QString value = Q(text);
  if (path == "Items") {
    const TStringList pieces = SplitComma(text);
    if (auto* c = qobject_cast<QComboBox*>(object)) {
      for (int i = 0; i < c->count() && i < pieces.Count(); ++i)
        if (saveEmpty || !c->itemText(i).isEmpty()) c->setItemText(i, Q(pieces[i]));
    } else if (auto* l = qobject_cast<QListWidget*>(object)) {
      for (int i = 0; i < l->count() && i < pieces.Count(); ++i)
        if (saveEmpty || !l->item(i)->text().isEmpty()) l->item(i)->setText(Q(pieces[i]));
    }
    return true;
  }
  if (current->empty() && !saveEmpty) return true;
  if (path == "Caption") {
    if (auto* b = qobject_cast<QAbstractButton*>(object))
      b->setText(value);
    else if (auto* l = qobject_cast<QLabel*>(object))
      l->setText(value);
    else if (auto* g = qobject_cast<QGroupBox*>(object))
      g->setTitle(value);
    else if (auto* a = qobject_cast<QAction*>(object))
      a->setText(value);
    else if (auto* m = qobject_cast<QMenu*>(object))
      m->setTitle(value);
    else if (auto* w = qobject_cast<QWidget*>(object); w && w->isWindow())
      w->setWindowTitle(value);
    else
      object->setProperty("Caption", value);
  } else if (path == "Hint") {
    SetHint(object, value);
  }
  return true;
}

void TQFormLocalizer::SetHint(QObject* object, const QString& hint) {
  if (auto* a = qobject_cast<QAction*>(object)) {
    a->setStatusTip(hint);
    a->setToolTip(hint);
  } else if (auto* w = qobject_cast<QWidget*>(object)) {
    w->setToolTip(hint);
  }
}

QObject* TQFormLocalizer::ResolveComponent(const std::string& entry, std::string& path) const {
  QObject* current = FOwner;
  std::string name = entry;
  size_t dot;
  while ((dot = name.find('.')) != std::string::npos) {
    const std::string segment = name.substr(0, dot);
    if (IsExcluded(segment)) return nullptr;
    QObject* next = FindComponent(current, segment);
    if (!next) break;
    current = next;
    name = name.substr(dot + 1);
  }
  path = name;
  if (name.find('.') != std::string::npos && PropNames.IndexOf(name) < 0) return nullptr;
  return current;
}

void TQFormLocalizer::LocalizeProperty(QObject* object, const std::string& path, const std::string& value) {
  if (PropNames.IndexOf(path) < 0) return;
  std::string text = value;
  bool allow = true;
  if (OnPropertyLocalizing) OnPropertyLocalizing(object, path, text, allow);
  if (!allow) return;
  SetPropertyText(object, path, text, Has(TQSaveOption::soSaveEmpty));
  if (OnPropertyLocalized) OnPropertyLocalized(object, path, text);
}

void TQFormLocalizer::ApplyBiDiMode(TQBiDiMode mode) {
  FOwner->setLayoutDirection(mode == TQBiDiMode::bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft);
}

void TQFormLocalizer::Localize() {
  std::string section = SectionName();
  if (OnBeforeLocalize) OnBeforeLocalize(section);
  LocalizeSection(section);
  emit LanguageApplied();
}

void TQFormLocalizer::LocalizeSection(const std::string& section) {
  if (FDestroying) return;
  TQCustomLanguageSource* source = Source();
  if (source && source->ActiveLanguage() >= 0) {
    // The source's first language change tells no localizer beforehand; the built-in
    // texts are recorded here then, so that going back to no language restores them.
    if (!FOriginalsStored) StoreOriginals();
    ApplyBiDiMode(source->ActiveSettings().BiDiMode());
    source->SetSection(section);
    TStringList entries;
    source->ReadSection(entries);
    for (int i = 0; i < Originals.Count(); ++i) {
      const std::string key = Originals.Names(i);
      if (entries.IndexOfName(key) < 0) ApplyOriginal(key, Originals.ValueFromIndex(i));
    }
    for (int i = 0; i < entries.Count(); ++i) {
      const std::string name = entries.Names(i);
      if (IsExcluded(name)) continue;
      std::string path;
      QObject* object = ResolveComponent(name, path);
      if (!object) continue;
      try {
        LocalizeProperty(object, path, entries.ValueFromIndex(i));
      } catch (const std::exception& e) {
        throw EQLocalError(name + ":\r\n" + e.what());
      }
    }
    return;
  }
  ApplyBiDiMode(TQBiDiMode::bdLeftToRight);
  RestoreOriginals();
}

void TQFormLocalizer::ApplyOriginal(const std::string& key, const std::string& encoded) {
  std::string path;
  QObject* object = ResolveComponent(key, path);
  // The built-in text comes back as it was, also when it was empty.
  if (object) SetPropertyText(object, path, DecodeLangStr(encoded), true);
}

void TQFormLocalizer::LanguageChanging(int index, bool& allow) {
  TQCustomLocalizer::LanguageChanging(index, allow);
  if ((!Source() || Source()->ActiveLanguage() < 0) && index >= 0) StoreOriginals();
}

void TQFormLocalizer::LanguageChanged() {
  if (FDestroying) return;
  if (!Source() || Source()->ActiveLanguage() < 0) RestoreOriginals();
  TQCustomLocalizer::LanguageChanged();
}

void TQFormLocalizer::StoreOriginals() {
  Originals.Clear();
  SaveComponentTree(true, std::string());
  FOriginalsStored = true;
}

void TQFormLocalizer::RestoreOriginals() {
  for (int i = Originals.Count() - 1; i >= 0; --i) {
    const std::string key = Originals.Names(i);
    const size_t dot = key.rfind('.');
    const std::string path = dot == std::string::npos ? key : key.substr(dot + 1);
    if (PropNames.IndexOf(path) < 0) continue;
    ApplyOriginal(key, Originals.ValueFromIndex(i));
    Originals.Delete(i);
  }
  FOriginalsStored = false;
}

void TQFormLocalizer::SaveSection(const std::string& section) {
  SaveComponentTree(false, section);
}

void TQFormLocalizer::SaveComponentTree(bool toOriginals, const std::string& section) {
  std::vector<QObject*> visit{FOwner};
  for (size_t i = 0; i < visit.size(); ++i) {
    QObject* owner = visit[i];
    if (owner != FOwner && !IsFrame(owner)) continue;
    if (owner != FOwner && !Has(TQSaveOption::soIncludeFrames)) continue;
    for (QObject* c : OwnedComponents(owner)) visit.push_back(c);
  }
  TQCustomLanguageSource* source = Source();
  if (!toOriginals) {
    if (!source) return;
    source->SetSection(section.empty() ? SectionName() : section);
  }
  for (QObject* component : visit) {
    if (component != FOwner && IsExcluded(ComponentPath(component))) continue;
    for (int p = 0; p < PropNames.Count(); ++p) {
      const std::string path = PropNames[p];
      const std::optional<std::string> own = GetPropertyText(component, path);
      if (!own) continue;
      std::string keyPath = path;
      // A dependency that holds the same text is written in its place.
      std::string target = path;
      std::set<std::string> seen{path};
      while (Dependencies.IndexOfName(target) >= 0) {
        const std::string next = Dependencies.Values(target);
        if (!seen.insert(next).second) {
          target = path;
          break;
        }
        target = next;
      }
      if (target != path) {
        const std::optional<std::string> other = GetPropertyText(component, target);
        const bool ignoreEmpty = other && other->empty() && Has(TQSaveOption::soIgnoreDependencyIfEmpty);
        if (other && *other == *own && !ignoreEmpty) keyPath = target;
      }
      if (TrimTrailingBlanks(*own).empty() && !Has(TQSaveOption::soSaveEmpty)) continue;
      const std::string key = PropertyKey(component, keyPath);
      if (toOriginals) {
        Originals.SetValue(key, EncodeLangStr(*own));
        continue;
      }
      std::string value = *own;
      bool allow = true;
      if (OnPropertySaving) OnPropertySaving(component, keyPath, value, allow);
      if (!allow) break;
      source->WriteString(key, value);
      if (OnPropertySaved) OnPropertySaved(component, keyPath, value);
    }
  }
}

void TQFormLocalizer::CleanupLanguages() {
  TQCustomLanguageSource* source = Source();
  if (!source) return;
  const int remembered = source->ActiveLanguage();
  try {
    for (int i = 0; i < source->Languages.Count(); ++i) {
      source->SetActiveLanguage(i);
      source->SetSection(SectionName());
      TStringList entries;
      source->ReadSection(entries);
      entries.Sort();
      source->EraseSection();
      TStringList kept;
      for (int e = 0; e < entries.Count(); ++e) {
        const std::string name = entries.Names(e);
        const size_t dot = name.find('.');
        const std::string component = dot == std::string::npos ? SectionName() : name.substr(0, dot);
        if (IsExcluded(component)) continue;
        if (component != SectionName() && !FindComponent(FOwner, component)) continue;
        kept.Add(entries[e]);
      }
      source->SetSection(SectionName());
      source->WriteSection(kept);
    }
  } catch (...) {
    source->SetActiveLanguage(remembered);
    throw;
  }
  source->SetActiveLanguage(remembered);
}
