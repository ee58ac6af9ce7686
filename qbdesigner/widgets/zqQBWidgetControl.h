#pragma once
// What every Qt control of the designer shares: the model holds it as a TzqControl and the
// query builder widget takes it back, detaches it (hidden, out of its parent or scene) and
// frees it later from the event loop, never inside the control's own handler. A control
// that is not a TzqWidgetControl but a QWidget is detached by taking it out of its parent.
// Also the colour mapping of the model's colour values. UI thread only.
#include <QColor>
#include <QObject>
#include <QPalette>
#include <map>

class QAction;
class QMenu;
class TzqMenuItem;

#include "zqQBModelControls.h"
#include "zqQBOptions.h"

class TzqWidgetControl : public TzqControl {
 public:
  // The object to free (the control itself).
  virtual QObject* ControlObject() = 0;
  // Hidden and out of its parent (a widget) or its scene (an item).
  virtual void DetachControl() = 0;
};

// The colour of a model colour value: RGB (0x00BBGGRR) as it is, a system colour from the
// palette, clNone and clDefault as an invalid colour.
QColor ToQColor(TColor color, const QPalette& palette = QPalette());
TColor FromQColor(const QColor& color);

// Fills a QMenu with the model's menu items (submenus, separators, checks, the default item
// in bold, "&" shown as it is); each action maps to its item.
void FillQMenu(QMenu& menu, TzqMenuItem& items, std::map<QAction*, TzqMenuItem*>& actions);
