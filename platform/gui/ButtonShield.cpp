/*
 * Puts a shield icon on a button and later restores the icon it had. The state lives in two
 * dynamic properties of the button itself, so it needs no separate bookkeeping and goes away with
 * the button.
 */
#include "ButtonShield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QVariant>

namespace {
const char* const kShieldProperty = "tvShieldShown";
const char* const kSavedIconProperty = "tvIconBeforeShield";
}  // namespace

QIcon ShieldIcon() {
  QIcon icon = QApplication::style()->standardIcon(QStyle::SP_VistaShield);
  // A style may return an icon without any picture, so the sizes are checked too before falling
  // back to drawing one.
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shield;
  shield.moveTo(8, 1);
  shield.lineTo(14, 3);
  shield.cubicTo(14, 9, 12, 13, 8, 15);
  shield.cubicTo(4, 13, 2, 9, 2, 3);
  shield.closeSubpath();
  painter.fillPath(shield, QColor(0x1f, 0x5f, 0xbf));
  painter.setPen(QPen(QColor(0x10, 0x30, 0x70), 1));
  painter.drawPath(shield);
  painter.fillRect(QRectF(8, 3, 5, 6), QColor(0xf2, 0xc2, 0x2e));
  painter.fillRect(QRectF(3.5, 9, 4.5, 4), QColor(0xf2, 0xc2, 0x2e));
  // The painter must let go of the pixmap before it is used for the icon.
  painter.end();
  return QIcon(picture);
}

void SetButtonShield(QAbstractButton* button, bool show) {
  // Showing twice must stop here, or the shield would be saved as the original icon.
  if (!button || HasButtonShield(button) == show) return;
  if (show) {
    button->setProperty(kSavedIconProperty, QVariant::fromValue(button->icon()));
    button->setIcon(ShieldIcon());
  } else {
    button->setIcon(button->property(kSavedIconProperty).value<QIcon>());
    button->setProperty(kSavedIconProperty, QVariant());
  }
  button->setProperty(kShieldProperty, show);
}

bool HasButtonShield(const QAbstractButton* button) {
  return button && button->property(kShieldProperty).toBool();
}
