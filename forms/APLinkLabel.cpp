/*
 * Shows the link's state through the text colour in the widget's own palette, which the mouse
 * handlers switch on entering and leaving.
 */
#include "APLinkLabel.h"

#include <QMouseEvent>

#include "DialogService.h"

TAPLinkLabel::TAPLinkLabel(QWidget* parent) : QLabel(parent) {
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
  SetTextColor(FColorLink);
}

void TAPLinkLabel::SetColorLink(const QColor& colour) {
  FColorLink = colour;
  SetTextColor(colour);
}

QColor TAPLinkLabel::TextColor() const {
  return palette().color(QPalette::WindowText);
}

void TAPLinkLabel::SetTextColor(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

void TAPLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The release must happen inside the label, so dragging off it before letting go cancels the
  // click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  emit OnClick();
  // Set after OnClick, so a slot sees Clicked() still false on the first click. The clicked colour
  // appears once the mouse leaves.
  FClicked = true;
  if (!URL.isEmpty()) DialogService().OpenUrl(URL);
}

void TAPLinkLabel::enterEvent(QEnterEvent* event) {
  SetTextColor(ColorLinkDown);
  QLabel::enterEvent(event);
}

void TAPLinkLabel::leaveEvent(QEvent* event) {
  SetTextColor(FClicked ? ColorLinkUp : FColorLink);
  QLabel::leaveEvent(event);
}
