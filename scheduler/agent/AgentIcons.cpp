/*
 * Paints the agent's icons at run time with QPainter and takes a few others from the Qt style.
 * Drawn runs one painting routine once per pixmap size, and the shape helpers all work in the same
 * 32-unit coordinates. A helper leaves its pen and brush set on the painter, so one that paints on
 * top of another has to set its own first. The task-state pictures are built on first use and
 * kept, and the log and tool lookups borrow from them by index. Pixmaps and the style need the
 * application object, so the lookups may run only after it exists.
 */
#include "AgentIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <functional>

#include "ProgramIcon.h"

namespace {

// A picture drawn on a 32 x 32 grid, at the sizes a view asks for.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap p(size, size);
    // A new pixmap has undefined contents, so it is cleared before the parts outside the shape can
    // show.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Scales grid units to pixels: at size 16 the factor is 0.5 and a pen of 4 units is 2 pixels
    // wide, at size 48 it is 1.5 and the pen is 6 pixels wide.
    g.scale(size / 32.0, size / 32.0);
    draw(g);
    // Painting has to end before the pixmap is handed to the icon.
    g.end();
    icon.addPixmap(p);
  }
  return icon;
}

void Disc(QPainter& g, const QColor& fill) {
  // The outline is centred on the edge, so the disc reaches from 2.25 to 29.75 and stays inside
  // the grid.
  g.setPen(QPen(fill.darker(140), 1.5));
  g.setBrush(fill);
  g.drawEllipse(QRectF(3, 3, 26, 26));
}

// A larger inset gives a smaller cross: 11 runs from 11 to 21, which fits in a disc, and 7 runs
// from 7 to 25 for a cross that stands alone.
void Cross(QPainter& g, const QColor& colour, double inset) {
  g.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(inset, inset), QPointF(32 - inset, 32 - inset));
  g.drawLine(QPointF(32 - inset, inset), QPointF(inset, 32 - inset));
}

void Check(QPainter& g, const QColor& colour) {
  g.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Qt fills open paths too, so the brush left by Disc would otherwise fill the angle of the tick.
  g.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(9, 16.5);
  path.lineTo(14, 21.5);
  path.lineTo(23, 11);
  g.drawPath(path);
}

void Play(QPainter& g, const QColor& colour) {
  g.setPen(Qt::NoPen);
  g.setBrush(colour);
  QPainterPath path;
  // The corners average to x = 47/3, about 15.7, so the triangle looks centred in the disc
  // although its box runs from 12 to 23.
  path.moveTo(12, 9);
  path.lineTo(23, 16);
  path.lineTo(12, 23);
  path.closeSubpath();
  g.drawPath(path);
}

void Square(QPainter& g, const QColor& colour, double inset) {
  g.setPen(Qt::NoPen);
  g.setBrush(colour);
  // The side is what both insets leave: 11 gives 32 - 22 = 10 units.
  g.drawRoundedRect(QRectF(inset, inset, 32 - 2 * inset, 32 - 2 * inset), 2, 2);
}

void Triangle(QPainter& g) {
  QPainterPath path;
  path.moveTo(16, 3);
  path.lineTo(30, 28);
  path.lineTo(2, 28);
  path.closeSubpath();
  g.setPen(QPen(QColor(0xb0, 0x80, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.setBrush(QColor(0xf6, 0xc3, 0x2c));
  g.drawPath(path);
  g.setPen(QPen(QColor(0x40, 0x30, 0x00), 3.5, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(16, 11), QPointF(16, 19));
  // A point drawn with a round cap is a dot as wide as the pen, here 3.5 units.
  g.drawPoint(QPointF(16, 24));
}

void Letter(QPainter& g, const QString& text) {
  QFont f = g.font();
  f.setBold(true);
  // A pixel size follows the painter's scale and not the screen's resolution: 20 becomes 10 pixels
  // in the 16-pixel picture.
  f.setPixelSize(20);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, text);
}

QIcon Standard(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which);
}

const QColor kGreen(0x2e, 0x9d, 0x4c), kRed(0xd0, 0x3a, 0x2f), kBlue(0x2b, 0x6c, 0xb0), kGrey(0x9a, 0x9f, 0xa6);

}  // namespace

QIcon AgentProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(SchedulerPixmap(size));
  return icon;
}

QIcon AgentTaskStateIcon(int index) {
  // The position in this list is the state's index, so a new picture goes at the end or every
  // caller's numbers shift. The list is built on the first call and later calls copy from it.
  static const std::vector<QIcon> icons = {
      AgentProgramIcon(),  // 0 idle
      Drawn([](QPainter& g) {
        Disc(g, kGreen);
        Play(g, Qt::white);
      }),                      // 1 running
      Drawn([](QPainter& g) {  // 2 disabled
        Disc(g, QColor(0xd8, 0xda, 0xdd));
        g.setPen(QPen(kGrey.darker(130), 3.5, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(9, 23), QPointF(23, 9));
      }),
      Drawn([](QPainter& g) {
        Disc(g, QColor(0xe0, 0x8a, 0x1e));
        Letter(g, "!");
      }),  // 3 expired
      Drawn([](QPainter& g) {
        Disc(g, kRed);
        Cross(g, Qt::white, 11);
      }),  // 4 failure
      Drawn([](QPainter& g) {
        Disc(g, kGreen);
        Check(g, Qt::white);
      }),  // 5 success
      Drawn([](QPainter& g) {
        Disc(g, QColor(0x5a, 0x63, 0x70));
        Square(g, Qt::white, 11);
      }),                                       // 6 aborted
      Drawn([](QPainter& g) { Triangle(g); }),  // 7 errors
  };
  // With eight pictures, 0 to 7 are valid; -1 and 8 both give an empty icon.
  return index >= 0 && index < int(icons.size()) ? icons[size_t(index)] : QIcon();
}

QIcon LogStateIcon(int index) {
  // Log rows use their own numbering, mapped here onto task pictures: 1 becomes the failure cross
  // and 3 the warning triangle, while 0 and 2 have no picture.
  switch (index) {
    case 1:
      return AgentTaskStateIcon(4);
    case 3:
      return AgentTaskStateIcon(7);
    case 4: {
      static const QIcon info = Drawn([](QPainter& g) {
        Disc(g, kBlue);
        Letter(g, "i");
      });
      return info;
    }
    default:
      return QIcon();
  }
}

// Tools with a painter routine of their own are painted anew on each call, so a caller that needs
// one often should keep the icon.
QIcon AgentToolIcon(TAgentTool tool) {
  switch (tool) {
    case TAgentTool::Connect:
      return Standard(QStyle::SP_BrowserReload);
    case TAgentTool::Add:
      return Drawn([](QPainter& g) {
        Disc(g, kGreen);
        g.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(16, 9), QPointF(16, 23));
        g.drawLine(QPointF(9, 16), QPointF(23, 16));
      });
    case TAgentTool::Edit:
      return Drawn([](QPainter& g) {
        g.save();
        // Moves the origin to the centre and turns the axes by 45 degrees, so the upright pencil
        // below comes out slanted with its tip at the lower left. The save and restore around it
        // keep this from later painting.
        g.translate(16, 16);
        g.rotate(45);
        g.setPen(QPen(QColor(0x6b, 0x4a, 0x12), 1.2));
        g.setBrush(QColor(0xf2, 0xb8, 0x3c));
        g.drawRect(QRectF(-3.5, -13, 7, 19));
        g.setBrush(QColor(0xf4, 0xdf, 0xb8));
        QPainterPath tip;
        tip.moveTo(-3.5, 6);
        tip.lineTo(3.5, 6);
        tip.lineTo(0, 13);
        tip.closeSubpath();
        g.drawPath(tip);
        g.setBrush(QColor(0xe0, 0x7a, 0x8a));
        g.drawRect(QRectF(-3.5, -15, 7, 3));
        g.restore();
      });
    case TAgentTool::Delete:
      return Drawn([](QPainter& g) { Cross(g, kRed, 7); });
    case TAgentTool::Run:
      return AgentTaskStateIcon(1);
    case TAgentTool::Stop:
      return Drawn([](QPainter& g) {
        Disc(g, kRed);
        Square(g, Qt::white, 11);
      });
    case TAgentTool::Pause:
      return Drawn([](QPainter& g) {
        Disc(g, kBlue);
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::white);
        // The bars cover 11 to 14.5 and 17.5 to 21, mirrored about the centre at 16.
        g.drawRect(QRectF(11, 10, 3.5, 12));
        g.drawRect(QRectF(17.5, 10, 3.5, 12));
      });
    case TAgentTool::Preferences:
      return Standard(QStyle::SP_FileDialogContentsView);
    case TAgentTool::Help:
      return Standard(QStyle::SP_DialogHelpButton);
    case TAgentTool::About:
      return LogStateIcon(4);
    case TAgentTool::Exit:
      return Standard(QStyle::SP_DialogCloseButton);
  }
  // The switch covers every enumerator, so only a value cast from outside the enumeration gets
  // here.
  return QIcon();
}
