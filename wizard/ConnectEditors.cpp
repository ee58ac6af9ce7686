/*
 * Two input widgets and a cursor guard for the connection frames. TMRUEdit holds its lines in
 * FItems and copies them into the combo box through SyncItems, either when the drop-down opens or
 * when SetText must add a line; FSyncing holds back its signals meanwhile. TSpinEdit works on the
 * text of its line edit, so it can hold text that is no number.
 */
#include "ConnectEditors.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "TextUtils.h"

TMRUEdit::TMRUEdit(bool editable, QWidget* parent) : QComboBox(parent) {
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(16);
  if (editable) {
    // No completion while typing: the text stays exactly as the user types it.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, [this] {
      if (!FSyncing) emit TextChanged();
    });
  } else {
    connect(this, &QComboBox::currentTextChanged, this, [this] {
      if (!FSyncing) emit TextChanged();
    });
  }
  connect(this, &QComboBox::activated, this, [this] {
    // The chosen line is in the text once the activation has been handled.
    QTimer::singleShot(0, this, [this] {
      if (OnCloseUp) OnCloseUp();
    });
  });
}

void TMRUEdit::SyncItems() {
  const QString text = currentText();
  // Refilling would emit a change for each step, so at most one TextChanged follows at the end. In
  // a fixed list that no longer holds the text, the index becomes -1, the text empty, and that
  // signal is sent.
  FSyncing = true;
  clear();
  for (int i = 0; i < FItems.Count(); ++i) addItem(QString::fromStdString(FItems[i]));
  if (isEditable()) {
    setCurrentIndex(-1);
    setEditText(text);
  } else {
    setCurrentIndex(findText(text, Qt::MatchFixedString));
  }
  FSyncing = false;
  if (currentText() != text) emit TextChanged();
}

std::string TMRUEdit::Text() const {
  return currentText().toStdString();
}

void TMRUEdit::SetText(const std::string& text) {
  const QString q = QString::fromStdString(text);
  if (isEditable()) {
    setEditText(q);
    // A long text shows from its beginning.
    lineEdit()->setCursorPosition(0);
    return;
  }
  int index = findText(q, Qt::MatchFixedString);
  if (index < 0 && !text.empty()) {
    FItems.Add(text);
    SyncItems();
    index = findText(q, Qt::MatchFixedString);
  }
  setCurrentIndex(index);
}

void TMRUEdit::showPopup() {
  if (OnInitPopup && !OnInitPopup()) return;
  SyncItems();
  QComboBox::showPopup();
}

TSpinEdit::TSpinEdit(int maximum, int value, QWidget* parent) : QSpinBox(parent) {
  setRange(0, maximum);
  setValue(value);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setAccelerated(true);
  connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::TextChanged);
}

std::string TSpinEdit::Text() const {
  return lineEdit()->text().toStdString();
}

void TSpinEdit::SetText(const std::string& text) {
  int64_t number = 0;
  // A number out of range is treated like any other text: with a maximum of 65535, "70000" is put
  // in the box and setValue is not called.
  if (TryStrToInt64(Trim(text), number) && number >= minimum() && number <= maximum()) {
    setValue(static_cast<int>(number));
    lineEdit()->setText(QString::number(number));
  } else {
    lineEdit()->setText(QString::fromStdString(text));
  }
}

// Qt stacks override cursors, so nested objects each undo only their own.
THourglass::THourglass() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

THourglass::~THourglass() {
  QApplication::restoreOverrideCursor();
}
