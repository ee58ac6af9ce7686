#pragma once
// What the GUI test programs share (include from test files only): a QApplication on the
// offscreen platform, made before the first test of the program, and TScriptedDialogs, a
// dialog service that hands each dialog the program opens to the next step of the test's
// script, which answers it through the real widgets (clicks, key presses).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DialogService.h"

namespace guitest {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "guitest";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) FApp = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete FApp;
    FApp = nullptr;
  }

 private:
  QApplication* FApp = nullptr;
};

inline const bool kQtApplicationRegistered = (::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment), true);

// The caption without accelerator ampersands.
inline QString PlainCaption(QString caption) {
  caption.replace("&&", QString(QChar(0x1)));
  caption.remove('&');
  caption.replace(QChar(0x1), "&");
  return caption;
}

// The visible button with the caption (ampersands ignored) inside the widget; null when none.
inline QAbstractButton* FindButton(QWidget& root, const QString& caption) {
  for (QAbstractButton* b : root.findChildren<QAbstractButton*>())
    if (b->isVisible() && PlainCaption(b->text()) == PlainCaption(caption)) return b;
  return nullptr;
}

// Clicks the button with the mouse where a person would: a check box or radio button on
// its box, any other button in its middle.
inline void ClickButton(QAbstractButton* button) {
  const bool box = button->inherits("QCheckBox") || button->inherits("QRadioButton");
  QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
}

// Clicks the button with the mouse; fails the test when it is missing or disabled.
inline void Click(QWidget& root, const QString& caption) {
  QAbstractButton* b = FindButton(root, caption);
  if (!b) {
    ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in " << root.objectName().toStdString();
    return;
  }
  EXPECT_TRUE(b->isEnabled()) << "button \"" << caption.toStdString() << "\" is disabled";
  ClickButton(b);
}

class TScriptedDialogs : public TDialogService {
 public:
  using Handler = std::function<void(QDialog&)>;

  TScriptedDialogs() : FPrevious(SetDialogService(this)) {}
  ~TScriptedDialogs() override {
    SetDialogService(FPrevious);
    EXPECT_TRUE(FHandlers.empty()) << FHandlers.size() << " scripted dialog answer(s) were not used";
  }
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  // The next dialog is shown and given to the handler, which must close it.
  TScriptedDialogs& Then(Handler handler) {
    FHandlers.push_back(std::move(handler));
    return *this;
  }
  // Answers the next dialog by clicking its button.
  TScriptedDialogs& ThenClick(const QString& caption) {
    return Then([caption](QDialog& d) { Click(d, caption); });
  }
  // Answers the next dialog by a key press on it.
  TScriptedDialogs& ThenKey(Qt::Key key) {
    return Then([key](QDialog& d) { QTest::keyClick(&d, key); });
  }
  TScriptedDialogs& ThenOpenFile(std::optional<QString> file) {
    FOpenAnswers.push_back(Answer(file));
    return *this;
  }
  TScriptedDialogs& ThenSaveFile(std::optional<QString> file) {
    FSaveAnswers.push_back(Answer(file));
    return *this;
  }
  TScriptedDialogs& ThenDirectory(std::optional<QString> dir) {
    FDirAnswers.push_back(Answer(dir));
    return *this;
  }

  int Exec(QDialog& dialog) override {
    Seen.push_back(Describe(dialog));
    if (FHandlers.empty()) {
      ADD_FAILURE() << "dialog opened without a scripted answer: " << Seen.back();
      return QDialog::Rejected;
    }
    Handler handler = std::move(FHandlers.front());
    FHandlers.pop_front();
    int result = -1;
    auto connection = QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    dialog.show();
    QApplication::processEvents();
    handler(dialog);
    QObject::disconnect(connection);
    if (result == -1) {
      ADD_FAILURE() << "the scripted answer left the dialog open: " << Seen.back();
      dialog.done(QDialog::Rejected);
      result = QDialog::Rejected;
    }
    return result;
  }

  std::optional<QString> OpenFileName(QWidget*, const TFileDialogRequest& request) override {
    FileRequests.push_back(request);
    return Take(FOpenAnswers, "open file");
  }
  std::optional<QString> SaveFileName(QWidget*, const TFileDialogRequest& request) override {
    FileRequests.push_back(request);
    return Take(FSaveAnswers, "save file");
  }
  std::optional<QString> ExistingDirectory(QWidget*, const QString&, const QString&) override {
    return Take(FDirAnswers, "folder");
  }
  bool OpenUrl(const QString& url) override {
    Urls.push_back(url.toStdString());
    return true;
  }

  // Title and message text of every dialog run so far, in order.
  std::vector<std::string> Seen;
  std::vector<TFileDialogRequest> FileRequests;
  std::vector<std::string> Urls;

  static std::string Describe(QDialog& dialog) {
    std::string text = dialog.windowTitle().toStdString();
    if (auto* message = dialog.findChild<QLabel*>("Message")) text += ": " + message->text().toStdString();
    return text;
  }

 private:
  // An answer of a file dialog: the file, or cancel.
  struct TAnswer {
    bool Given = false;
    QString File;
  };
  static std::optional<QString> Take(std::deque<TAnswer>& answers, const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << what << " dialog opened without a scripted answer";
      return std::nullopt;
    }
    const TAnswer answer = answers.front();
    answers.pop_front();
    if (!answer.Given) return std::nullopt;
    return answer.File;
  }
  static TAnswer Answer(const std::optional<QString>& file) { return file ? TAnswer{true, *file} : TAnswer{}; }

  TDialogService* FPrevious;
  std::deque<Handler> FHandlers;
  std::deque<TAnswer> FOpenAnswers, FSaveAnswers, FDirAnswers;
};

}  // namespace guitest
