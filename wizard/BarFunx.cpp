/*
 * Fills menus from existing actions and records each entry under a category index in TBarManager.
 * GetCategory supplies the index that AddButton and AddSubItem expect.
 */
#include "BarFunx.h"

#include <QAction>
#include <QMenu>

TBarManager::TBarManager(QObject* parent) : QObject(parent) {
  setObjectName("BarManager");
}

namespace BarHelper {

// A linear search by exact name. An existing category keeps its own visibility and the argument is
// ignored; with two others present, a new name returns 2.
int GetCategory(TBarManager& manager, const QString& name, bool visible) {
  for (size_t i = 0; i < manager.Categories.size(); ++i)
    if (manager.Categories[i].Name == name) return static_cast<int>(i);
  manager.Categories.push_back({name, visible, {}});
  return static_cast<int>(manager.Categories.size()) - 1;
}

QAction* AddButton(QMenu& menu, QAction* action, bool beginGroup, TBarManager& manager, int category) {
  if (beginGroup) menu.addSeparator();
  menu.addAction(action);
  // An index outside the list, such as -1, puts the entry in the menu only.
  if (category >= 0 && category < static_cast<int>(manager.Categories.size()))
    manager.Categories[category].Items.push_back(action);
  return action;
}

QMenu* AddSubItem(QMenu& menu, QAction* action, bool beginGroup, TBarManager& manager, int category) {
  if (beginGroup) menu.addSeparator();
  QMenu* sub = menu.addMenu(action->icon(), action->text());
  sub->menuAction()->setEnabled(action->isEnabled());
  // The sub-menu has its own menuAction, so later changes must be copied over. Naming sub as
  // context ends the connection with it.
  QObject::connect(action, &QAction::changed, sub, [sub, action] {
    sub->setTitle(action->text());
    sub->menuAction()->setEnabled(action->isEnabled());
    sub->menuAction()->setVisible(action->isVisible());
  });
  if (category >= 0 && category < static_cast<int>(manager.Categories.size()))
    manager.Categories[category].Items.push_back(sub->menuAction());
  return sub;
}

}  // namespace BarHelper
