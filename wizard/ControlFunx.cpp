/*
 * Walks a widget's direct children and recurses into theirs, so a whole subtree takes one enabled
 * state, with children set before the control holding them.
 */
#include "ControlFunx.h"

#include <QWidget>

void EnableChildControls(QWidget* container, bool enabled) {
  if (!container) return;
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EnableChildControls(child, enabled);
    child->setEnabled(enabled);
  }
}

void SetControlEnabled(QWidget* control, bool enabled) {
  if (!control) return;
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) SetControlEnabled(child, enabled);
  control->setEnabled(enabled);
  control->update();
}
