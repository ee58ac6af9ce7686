#pragma once
// Small builders the migration wizard's pages share (page margins, radio buttons, check
// boxes, grey hint texts) and the delegate that draws a script type row bold when its
// script holds text. UI thread only; for the wizard's own units.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "BaseEngine.h"
#include "Exception.h"

namespace wizardpage {

inline QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

inline QAction* NamedAction(QObject* owner, const char* name, const QString& caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  return action;
}

// The program's engine; raises when it made none.
inline TBaseEngine& RequireGlobalEngine() {
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) throw Exception("The migration engine has not been created");
  return *engine;
}

inline QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 12, 16, 8);
  layout->setSpacing(4);
  return layout;
}

inline QRadioButton* Radio(const QString& caption, QWidget* parent, const char* name) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  return radio;
}

inline QCheckBox* Check(const QString& caption, QWidget* parent, const char* name) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

// A grey, wrapped explanation under a choice.
inline QLabel* Hint(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setContentsMargins(20, 0, 0, 0);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0x55, 0x5a, 0x64));
  label->setPalette(palette);
  return label;
}

// A pane of a splitter: a caption line above what the caller puts into the layout.
inline QVBoxLayout* CaptionedPane(QWidget* pane, const QString& caption) {
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(caption, pane));
  return layout;
}

// The container and what it holds follow the state; the controls inside keep their own
// rules for when the container is enabled again.
inline void SetControlEnabledTree(QWidget* container, bool enabled) {
  if (container) container->setEnabled(enabled);
}

class TBoldWhenScriptDelegate : public QStyledItemDelegate {
 public:
  TBoldWhenScriptDelegate(std::function<bool(const QModelIndex&)> hasText, QObject* parent)
      : QStyledItemDelegate(parent), FHasText(std::move(hasText)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (FHasText && FHasText(index)) option->font.setBold(true);
  }

 private:
  std::function<bool(const QModelIndex&)> FHasText;
};

}  // namespace wizardpage
