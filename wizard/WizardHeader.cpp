/*
 * Draws a wizard step's bold caption and its wrapped comment, and keeps the widget as tall as the
 * two need. CommentRect gives the comment's box for measuring and painting alike, so both wrap the
 * text at the same width. A new comment or a resize goes through FitHeight, which fixes the height
 * and leaves the width to the layout.
 */
#include "WizardHeader.h"

#include <QLinearGradient>
#include <QPainter>

TWizardHeader::TWizardHeader(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FitHeight();
}

void TWizardHeader::SetCaption(const QString& caption) {
  FCaption = caption;
  update();
}

void TWizardHeader::SetComment(const QString& comment) {
  FComment = comment;
  FitHeight();
  update();
}

QFont TWizardHeader::CaptionFont() const {
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  return bold;
}

QRect TWizardHeader::CommentRect(int height) const {
  const int top = 10 + QFontMetrics(CaptionFont()).height();
  return QRect(32, top, std::max(100, width() - 48), height - top - 8);
}

void TWizardHeader::FitHeight() {
  const QFontMetrics metrics(font());
  const QRect box = CommentRect(10000);
  const int lines = std::max(2, metrics.boundingRect(box, Qt::TextWordWrap, FComment).height() / metrics.height());
  // At least two lines are reserved, even for a short comment. With a font 15 pixels high, needed
  // is top + 2 * 15 + 10, and CommentRect then leaves 32 pixels for 30 of text.
  const int needed = box.top() + lines * metrics.height() + 10;
  // setFixedHeight can cause another resizeEvent and so another call here; the comparison ends
  // that once the height fits.
  if (height() != needed) setFixedHeight(needed);
}

void TWizardHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitHeight();
}

QSize TWizardHeader::sizeHint() const {
  return QSize(400, height());
}

void TWizardHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A light blue white behind the text that runs into the hot-light blue at the right edge.
  QLinearGradient gradient(rect().topLeft(), rect().topRight());
  gradient.setColorAt(0.0, QColor(0xf0, 0xfa, 0xff));
  gradient.setColorAt(0.7, QColor(0xf0, 0xfa, 0xff));
  gradient.setColorAt(1.0, QColor(0x00, 0x66, 0xcc));
  p.fillRect(rect(), gradient);
  p.setPen(QColor(0xa0, 0xa0, 0xa0));
  p.drawLine(rect().bottomLeft(), rect().bottomRight());
  const QFont bold = CaptionFont();
  const QFontMetrics boldMetrics(bold);
  p.setPen(QColor(0x10, 0x20, 0x40));
  p.setFont(bold);
  p.drawText(QRect(16, 6, width() - 32, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
             boldMetrics.elidedText(FCaption, Qt::ElideRight, width() - 32));
  p.setFont(font());
  p.drawText(CommentRect(height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FComment);
}
