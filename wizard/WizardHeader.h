#pragma once
// TWizardHeader: the step header of the wizard: the caption in bold and the step's comment
// line over a colour gradient. UI thread only.
#include <QWidget>

class TWizardHeader : public QWidget {
  Q_OBJECT
 public:
  explicit TWizardHeader(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  void SetComment(const QString& comment);
  QString Caption() const { return FCaption; }
  QString Comment() const { return FComment; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Grows or shrinks the header to hold the whole comment at the current width.
  void FitHeight();
  QFont CaptionFont() const;
  QRect CommentRect(int height) const;
  QString FCaption, FComment;
};
