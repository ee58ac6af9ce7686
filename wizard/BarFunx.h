#pragma once
// The wizard's toolbar manager and the helpers that put actions into its menus: named
// categories of commands and one image list that frames append their pictures to (once
// per program, see the SQL edit frame). UI thread only.
#include <QIcon>
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QMenu;

class TBarManager : public QObject {
  Q_OBJECT
 public:
  explicit TBarManager(QObject* parent = nullptr);
  struct Category {
    QString Name;
    bool Visible = true;  // shown when the user customises the bars
    std::vector<QAction*> Items;
  };
  std::vector<Category> Categories;
  std::vector<QIcon> Images;
  std::vector<QIcon> DisabledImages;
  bool HasImages = true;
  bool HasDisabledImages = true;
};

namespace BarHelper {
// The index of the category with the name; a missing one is appended with the visibility.
int GetCategory(TBarManager& manager, const QString& name, bool visible);
// Puts the action into the menu (after a separator when beginGroup) and into the
// category; the entry takes caption, picture, shortcut, state and effect from the action.
QAction* AddButton(QMenu& menu, QAction* action, bool beginGroup, TBarManager& manager, int category);
// The same for a sub-menu entry bound to the action; returns the new sub-menu.
QMenu* AddSubItem(QMenu& menu, QAction* action, bool beginGroup, TBarManager& manager, int category);
}  // namespace BarHelper
