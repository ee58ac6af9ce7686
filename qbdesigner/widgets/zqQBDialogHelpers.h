#pragma once
// What the designer's dialogs share: the window they open over, the row of OK and Cancel
// buttons at the bottom right, a read-only edit in the button face colour, and a guard that
// shows the message of a failed command. UI thread only.
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "MsgDialogs.h"
#include "zqQBWidget.h"

// The window of the query builder widget that shows the builder; null without one.
inline QWidget* DialogParentOf(const TzqQueryBuilder* builder) {
  TzqQueryBuilderWidget* w = TzqQueryBuilderWidget::Of(builder);
  return w ? w->window() : nullptr;
}

// A panel named pButtons holding OK (default) and Cancel, wired to the dialog.
inline QWidget* MakeButtonPanel(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* panel = new QWidget(&dialog);
  panel->setObjectName("pButtons");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(8, 4, 8, 6);
  row->addStretch();
  ok = new QPushButton("OK", panel);
  ok->setObjectName("bOk");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel", panel);
  cancel->setObjectName("bCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return panel;
}

// An empty widget of the dialog, named for the tests that find it.
inline QWidget* MakeNamedPanel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  return p;
}

inline QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  e->setPalette(p);
  return e;
}

// Runs the work; its error is shown and false returned.
inline bool RunShowingErrors(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return false;
  }
}
