#pragma once
// TAPLinkLabel: a label that looks and acts like a hyperlink: blue and underlined with the
// hand cursor, red while the mouse is over it, purple after it was clicked; a click opens
// its address in the desktop's browser (through the dialog service; a failure is ignored).
// UI thread only.
#include <QColor>
#include <QLabel>

class TAPLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TAPLinkLabel(QWidget* parent = nullptr);

  QString URL;
  QColor ColorLink() const { return FColorLink; }
  // Also sets the text colour.
  void SetColorLink(const QColor& colour);
  QColor ColorLinkDown = Qt::red;              // while the mouse is over it
  QColor ColorLinkUp = QColor(0x80, 0, 0x80);  // after a click
  bool Clicked() const { return FClicked; }
  QColor TextColor() const;

 signals:
  void OnClick();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetTextColor(const QColor& colour);
  QColor FColorLink = Qt::blue;
  bool FClicked = false;
};
