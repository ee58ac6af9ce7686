/*
 * Drives the link label and the about box through synthetic Qt events and compares the visible
 * state after each step. TScriptedDialogs stands in for the user: it records the opened addresses
 * and runs a queued handler on the dialog, so it must exist before the click or call it observes.
 */
#include "AboutF.h"

#include <QEnterEvent>
#include <QLabel>

#include "APLinkLabel.h"
#include "WizardTestSupport.h"

namespace {

using guitest::TScriptedDialogs;

TEST(LinkLabel, ChangesColourOnHoverAndClickAndOpensItsAddress) {
  TAPLinkLabel link;
  link.setText("https://www.orlanek.example/");
  link.resize(200, 20);
  link.show();
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link.TextColor(), QColor(Qt::blue));
  TScriptedDialogs dialogs;
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&link, &enter);
  EXPECT_EQ(link.TextColor(), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&link, &leave);
  EXPECT_EQ(link.TextColor(), QColor(Qt::blue));
  // With URL still empty this click opens nothing; the label's text alone is not taken as the
  // address.
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(dialogs.Urls.empty()) << "no address set yet";
  link.URL = link.text();
  QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
  // ASSERT stops the test here on a wrong count, so Urls[0] below is never read from an empty
  // list.
  ASSERT_EQ(dialogs.Urls.size(), 1u);
  EXPECT_EQ(dialogs.Urls[0], "https://www.orlanek.example/");
  QApplication::sendEvent(&link, &leave);
  EXPECT_EQ(link.TextColor(), link.ColorLinkUp) << "purple once clicked";
}

class AboutBox : public wizardtest::ScratchHome {};

TEST_F(AboutBox, ShowsTheProductTheVersionAndTheWebPages) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& about = static_cast<TfmAbout&>(d);
    EXPECT_EQ(about.windowTitle().toStdString(), "About Tarvosk");
    EXPECT_EQ(about.laAppName->text().toStdString(), "Tarvosk");
    EXPECT_NE(about.laVersion->text().toStdString().find("  (build "), std::string::npos);
    EXPECT_EQ(about.laProductHomePage->URL.toStdString(), TMyAppConsts::Instance().GetHomePage());
    EXPECT_GE(about.width(), 428);
    // Escape ends the dialog from inside the handler, which lets ShowAboutBox return.
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  ShowAboutBox();
  EXPECT_EQ(dialogs.Seen.size(), 1u);
}

}  // namespace
