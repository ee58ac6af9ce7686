#include "ProgramIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

QPixmap ProgramIconPixmap(int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.scale(size / 64.0, size / 64.0);
  const QColor body(0x2b, 0x6c, 0xb0), top(0x5b, 0x9b, 0xd5), edge(0x17, 0x3f, 0x6b);
  g.setPen(QPen(edge, 2));
  g.setBrush(body);
  g.drawRect(QRectF(10, 18, 36, 34));
  g.drawEllipse(QRectF(10, 44, 36, 14));
  g.setPen(Qt::NoPen);
  g.drawRect(QRectF(11, 20, 34, 30));
  g.setPen(QPen(edge, 2));
  g.setBrush(top);
  g.drawEllipse(QRectF(10, 11, 36, 14));
  g.setPen(QPen(QColor(0xd8, 0xe8, 0xf8), 2));
  g.setBrush(Qt::NoBrush);
  g.drawArc(QRectF(10, 24, 36, 12), 180 * 16, 180 * 16);
  g.drawArc(QRectF(10, 34, 36, 12), 180 * 16, 180 * 16);
  QPainterPath arrow;
  arrow.moveTo(30, 30);
  arrow.lineTo(44, 30);
  arrow.lineTo(44, 22);
  arrow.lineTo(60, 36);
  arrow.lineTo(44, 50);
  arrow.lineTo(44, 42);
  arrow.lineTo(30, 42);
  arrow.closeSubpath();
  g.setPen(QPen(QColor(0x9a, 0x4a, 0x00), 2));
  g.setBrush(QColor(0xf0, 0x8c, 0x1e));
  g.drawPath(arrow);
  return p;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(ProgramIconPixmap(size));
  return icon;
}

QPixmap WizardLogo(int width) {
  const int height = width + 60;
  QPixmap p(width, height);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const int iconSize = width * 2 / 3;
  g.drawPixmap((width - iconSize) / 2, 24, ProgramIconPixmap(iconSize));
  QFont f = QApplication::font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.6);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 24 + iconSize + 8, width, height - iconSize - 32), Qt::AlignHCenter | Qt::AlignTop,
             QApplication::applicationName());
  return p;
}

QPixmap SchedulerPixmap(int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.scale(size / 32.0, size / 32.0);
  g.setPen(QPen(QColor(0x17, 0x3f, 0x6b), 2));
  g.setBrush(QColor(0xf4, 0xf8, 0xfc));
  g.drawEllipse(QRectF(3, 3, 26, 26));
  for (int h = 0; h < 12; ++h) {
    g.save();
    g.translate(16, 16);
    g.rotate(30 * h);
    g.drawLine(QPointF(0, -11), QPointF(0, h % 3 == 0 ? -8 : -9.5));
    g.restore();
  }
  g.setPen(QPen(QColor(0x2b, 0x6c, 0xb0), 2.2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(16, 16), QPointF(16, 8));
  g.drawLine(QPointF(16, 16), QPointF(22, 19));
  return p;
}
