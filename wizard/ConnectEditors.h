#pragma once
// The small editors the connection frames are built from: TMRUEdit, a combo box whose
// drop-down shows a string list it owns (a most-recently-used list or a list filled when
// it opens), and TSpinEdit, a right-aligned number box whose text can be read and set as
// it stands (an emptied port reads as empty). UI thread only.
#include <QComboBox>
#include <QSpinBox>
#include <functional>
#include <string>

#include "StringList.h"

class TMRUEdit : public QComboBox {
  Q_OBJECT
 public:
  // editable: free text with the list as suggestions; otherwise a fixed list.
  explicit TMRUEdit(bool editable, QWidget* parent = nullptr);

  // The lines the drop-down shows; changes show the next time it opens (or after SyncItems).
  TStringList& Items() { return FItems; }
  const TStringList& Items() const { return FItems; }
  // Puts the list's lines into the drop-down, keeping the text.
  void SyncItems();
  std::string Text() const;
  // A fixed list selects the matching line (letter case ignored), adding the text when
  // the list lacks it.
  void SetText(const std::string& text);

  // Runs just before the list drops down (it may refill Items); false keeps it closed.
  std::function<bool()> OnInitPopup;
  // Runs when the user has chosen a line from the drop-down, after the text shows it.
  std::function<void()> OnCloseUp;

  void showPopup() override;

 signals:
  // The text changed, by typing or by a chosen line.
  void TextChanged();

 private:
  TStringList FItems;
  bool FSyncing = false;
};

class TSpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  TSpinEdit(int maximum, int value, QWidget* parent = nullptr);
  // The text as it stands in the box (empty while the user has cleared it).
  std::string Text() const;
  // A whole number sets the value; any other text stands in the box as given.
  void SetText(const std::string& text);

 signals:
  // The text in the box changed (typing, arrows or SetText).
  void TextChanged();
};

// The hourglass cursor for the lifetime of the object.
class THourglass {
 public:
  THourglass();
  ~THourglass();
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};
