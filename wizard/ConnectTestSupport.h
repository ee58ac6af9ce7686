#pragma once
// What the connection frame tests share (test files only): a scratch home with its own
// registry store, the frames' drop-down lists driven as a user drives them, and the texts
// of the registry store and the debug log to look for passwords in.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <string>

#include "ConnectEditors.h"
#include "Registry.h"
#include "WizardTestSupport.h"

namespace connecttest {

// Opens the drop-down with F4 and clicks the line with the text.
inline void ChooseFromDropDown(QComboBox& box, const QString& text) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_F4);
  QApplication::processEvents();
  QAbstractItemView* view = box.view();
  const int row = box.findText(text, Qt::MatchFixedString);
  if (row < 0) {
    ADD_FAILURE() << "no line \"" << text.toStdString() << "\" in " << box.objectName().toStdString();
    box.hidePopup();
    return;
  }
  const QModelIndex index = box.model()->index(row, box.modelColumn());
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  // The chosen line's own handling runs once the click has been handled.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The lines the drop-down shows after opening it with F4 (it is closed again).
inline std::vector<std::string> DropDownLines(QComboBox& box) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_F4);
  QApplication::processEvents();
  std::vector<std::string> lines;
  for (int i = 0; i < box.count(); ++i) lines.push_back(box.itemText(i).toStdString());
  box.hidePopup();
  QApplication::processEvents();
  return lines;
}

// Replaces the text of an editor as a user does: select all, type.
inline void TypeInto(QWidget* editor, const QString& text) {
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClicks(editor, text);
}
inline void TypeInto(QComboBox* box, const QString& text) {
  TypeInto(box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box, text);
}

class FrameTest : public wizardtest::ScratchHome {
 protected:
  // Everything the settings store holds, as text.
  std::string RegistryText() const {
    return std::filesystem::exists(TRegistry::StoreFile(HKEY_CURRENT_USER))
               ? wizardtest::ReadFile(TRegistry::StoreFile(HKEY_CURRENT_USER))
               : std::string();
  }
  std::string DebugLog() const {
    const std::string file = Home + "/debug-log.txt";
    return std::filesystem::exists(file) ? wizardtest::ReadFile(file) : std::string();
  }
  static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  const std::string kProductKey = "\\Software\\Orlanek\\Tarvosk";
};

}  // namespace connecttest
