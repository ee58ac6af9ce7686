/*
 * Checks the filter and extension helpers by value, and the screenshot session and button shield
 * on real widgets. The widget tests rely on the QApplication that GuiTestSupport.h registers for
 * the whole program. The test that swaps the global dialog service puts the former one back
 * itself.
 */
#include "DialogService.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include "ButtonShield.h"
#include "GuiTestSupport.h"
#include "Screenshots.h"
#include "TestEnv.h"

namespace {

TEST(QtFileFilter, TurnsWindowsFiltersIntoQtFilters) {
  struct Case {
    const char* windows;
    const char* qt;
  };
  // The rows cover a description with its pattern already in brackets, one without, several
  // patterns for one entry, and an empty filter.
  const Case cases[] = {
      {"SQL Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|All Files (*.*)|*.*",
       "SQL Files (*.sql);;Text Files (*.txt);;All Files (*)"},
      {"Tarvosk Project Files (*.xml)|*.xml", "Tarvosk Project Files (*.xml)"},
      {"Access databases|*.mdb;*.accdb", "Access databases (*.mdb *.accdb)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.windows).toStdString(), c.qt) << c.windows;
}

TEST(WithDefaultExtension, AddsTheExtensionOnlyToANameWithout) {
  EXPECT_EQ(WithDefaultExtension("/tmp/project", ".xml"), "/tmp/project.xml");
  EXPECT_EQ(WithDefaultExtension("/tmp/project.old", ".xml"), "/tmp/project.old");
  // The dot in the folder "a.b" is no extension of the file, and an extension given without its
  // dot gets one.
  EXPECT_EQ(WithDefaultExtension("/tmp/a.b/project", "xml"), "/tmp/a.b/project.xml");
  EXPECT_EQ(WithDefaultExtension("", ".xml"), "");
}

TEST(Screenshots, TakesTheSwitchOutOfTheArguments) {
  QStringList args = {"Tarvosk", "--screenshots", "/tmp/shots", "project.xml"};
  EXPECT_EQ(TScreenshotSession::TakeDirectoryArgument(args), QString("/tmp/shots"));
  // The call also edits the list: the switch and its value are gone, the other arguments keep
  // their order.
  EXPECT_EQ(args, QStringList({"Tarvosk", "project.xml"}));
  args = {"Tarvosk", "--screenshots=/tmp/x"};
  EXPECT_EQ(TScreenshotSession::TakeDirectoryArgument(args), QString("/tmp/x"));
  args = {"Tarvosk", "project.xml"};
  EXPECT_EQ(TScreenshotSession::TakeDirectoryArgument(args), std::nullopt);
  args = {"Tarvosk", "--screenshots"};
  EXPECT_THROW(TScreenshotSession::TakeDirectoryArgument(args), std::runtime_error);
}

TEST(Screenshots, WritesOnePictureOfTheWindowAndOfEachDialogRunThroughTheService) {
  const QString dir = QString::fromStdString(testenv::MakeTempDir("shots")) + "/pictures";
  TScreenshotSession session(dir);
  QWidget window;
  window.resize(320, 200);
  auto* button = new QPushButton("&Next >", &window);
  button->move(10, 10);
  const QString file = session.Save(window, "main");
  const QImage picture(file);
  EXPECT_EQ(picture.size(), QSize(320, 200));
  EXPECT_FALSE(window.isVisible());

  TScreenshotDialogs dialogs(session);
  // The former service must return before dialogs goes out of scope, or the global pointer would
  // refer to a destroyed object.
  TDialogService* previous = SetDialogService(&dialogs);
  QDialog dialog;
  dialog.setObjectName("fmAbout");
  dialog.resize(200, 100);
  dialogs.Next("", QDialog::Accepted);
  EXPECT_EQ(DialogService().Exec(dialog), QDialog::Accepted);
  SetDialogService(previous);
  EXPECT_FALSE(dialog.isVisible());
  // Pictures are listed in the order taken; the dialog's file is named after its object name.
  EXPECT_EQ(session.Written(), QStringList({dir + "/main.png", dir + "/fmAbout.png"}));
  EXPECT_FALSE(QImage(dir + "/fmAbout.png").isNull());
}

TEST(ButtonShield, ShowsTheShieldAndGivesTheFormerIconBack) {
  QPushButton button("&Save");
  EXPECT_FALSE(HasButtonShield(&button));
  SetButtonShield(&button, true);
  EXPECT_TRUE(HasButtonShield(&button));
  EXPECT_FALSE(button.icon().isNull());
  // A second show must not remember the shield itself as the former icon; the null icon expected
  // after hiding would reveal that.
  SetButtonShield(&button, true);  // twice is once
  SetButtonShield(&button, false);
  EXPECT_FALSE(HasButtonShield(&button));
  EXPECT_TRUE(button.icon().isNull());
  EXPECT_FALSE(ShieldIcon().pixmap(16, 16).isNull());
}

}  // namespace
