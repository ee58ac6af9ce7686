/*
 * Checks the message dialogs on three levels: the translation of a button set into captions and
 * results, the layout arithmetic on fixed numbers without any widget, and real dialogs. Some real
 * dialogs are just created and measured; the others run through TScriptedDialogs, which answers
 * them with steps queued beforehand and logs them in Seen. Steps are used in the order they were
 * queued, so a test queues one for each dialog it is about to open.
 */
#include "MsgDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "GuiTestSupport.h"

namespace {

using guitest::TScriptedDialogs;

TEST(MakeDialogButtons, SetsCaptionsResultsAndTheDefaultAndCancelButtons) {
  struct Case {
    const char* name;
    TDialogButtons buttons;
    QStringList captions;
    std::vector<int> results;
    // Positions within captions, not result codes; -1 means that the set has no such button.
    int defaultIndex, cancelIndex;
  };
  // A set is a bit mask with one bit per button. With these four, OK (index 2) must beat Yes as
  // the default and Cancel (index 3) must beat No, though Yes and No come first in the row.
  const TDialogButtons all4 = (1u << dbYes) | (1u << dbNo) | (1u << dbOK) | (1u << dbCancel);
  const Case cases[] = {
      {"ok alone", mbOK, {"OK"}, {mrOk}, 0, -1},
      {"yes no", mbYesNo, {"&Yes", "&No"}, {mrYes, mrNo}, 0, 1},
      {"ok cancel", mbOKCancel, {"OK", "Cancel"}, {mrOk, mrCancel}, 0, 1},
      {"ok wins over yes, cancel over no", all4, {"&Yes", "&No", "OK", "Cancel"}, {mrYes, mrNo, mrOk, mrCancel}, 2, 3},
      {"abort retry ignore",
       (1u << dbAbort) | (1u << dbRetry) | (1u << dbIgnore),
       {"&Abort", "&Retry", "&Ignore"},
       {mrAbort, mrRetry, mrIgnore},
       -1,
       -1},
      {"help does not close", (1u << dbOK) | (1u << dbHelp), {"OK", "&Help"}, {mrOk, mrNone}, 0, -1},
      {"empty set", 0, {}, {}, -1, -1},
  };
  for (const Case& c : cases) {
    const TDialogButtonList list = MakeDialogButtons(c.buttons);
    EXPECT_EQ(list.Captions, c.captions) << c.name;
    EXPECT_EQ(list.Results, c.results) << c.name;
    EXPECT_EQ(list.DefaultIndex, c.defaultIndex) << c.name;
    EXPECT_EQ(list.CancelIndex, c.cancelIndex) << c.name;
  }
}

TEST(MessageDlgLayout, SizesTheDialogToTextButtonsAndIcon) {
  struct Case {
    const char* name;
    bool icon;
    std::vector<int> captions;
    int textWidth, labelHeight;
    int clientWidth, clientHeight, buttonWidth, firstButtonLeft, buttonTop;
  };
  // W is 10 x 16 pixels, the screen 900 wide (text column at most 600).
  const Case cases[] = {
      // 52 + 40 + 10 = 102; the icon (16 + 32 + 16 = 64) pushes the button down.
      {"short text, icon, one OK", true, {30}, 40, 16, 102, 64 + 30 + 16, 75, 13, 64},
      {"no icon: the row needs 75 + 2 * 10", false, {30}, 10, 16, 95, 16 + 16 + 16 + 30 + 16, 75, 10, 48},
      {"a long line wraps at two thirds of the screen",
       true,
       {30},
       2000,
       80,
       52 + 600 + 10,
       16 + 80 + 16 + 30 + 16,
       75,
       (662 - 75) / 2,
       112},
      {"a wide caption widens every button", false, {120, 30}, 10, 16, 2 * 120 + 5 + 20, 94, 120, 10, 48},
      {"the row is wider than the text", false, {30, 30, 30}, 50, 16, 3 * 75 + 2 * 5 + 20, 94, 75, 10, 48},
  };
  for (const Case& c : cases) {
    TMessageDlgLayout layout;
    layout.HorzMargin = 10;
    layout.VertMargin = 16;
    layout.HasIcon = c.icon;
    layout.CaptionWidths = c.captions;
    layout.MinButtonHeight = 30;
    layout.TextWidth = c.textWidth;
    layout.ScreenWidth = 900;
    const int labelHeight = c.labelHeight;
    // Ignores the width it is asked about, so the expected heights don't depend on a font: the
    // wrapped case simply reports 80.
    layout.LabelHeightForWidth = [labelHeight](int) { return labelHeight; };
    // The text goes first because the button row starts below it: 16 + 80 + 16 = 112 in the
    // wrapped case.
    layout.PlaceText();
    layout.PlaceButtons();
    EXPECT_EQ(layout.ClientWidth, c.clientWidth) << c.name;
    EXPECT_EQ(layout.ClientHeight, c.clientHeight) << c.name;
    EXPECT_EQ(layout.ButtonWidth, c.buttonWidth) << c.name;
    // Centred with integer division: (102 - 75) / 2 gives 13 for the first case.
    EXPECT_EQ(layout.FirstButtonLeft, c.firstButtonLeft) << c.name;
    EXPECT_EQ(layout.ButtonTop, c.buttonTop) << c.name;
    EXPECT_EQ(layout.ButtonSpacing, 5) << c.name;
    EXPECT_EQ(layout.PanelLeft, c.icon ? 52 : 10) << c.name;
  }
}

// The real dialog keeps every control inside its client area and shows the whole text.
TEST(MessageDlgForm, KeepsTextAndButtonsInsideTheWindow) {
  const QString longLine = QString("The table \"Order Details\" could not be copied because ").repeated(12);
  const QStringList texts = {"Done.", "First line\r\nSecond, much longer line of the message", longLine};
  for (const QString& text : texts) {
    // The form is measured without being run, so its layout must be finished when
    // CreateMessageDlgForm returns.
    auto form = CreateMessageDlgForm(text, TDialogKind::dkError, {"&Yes", "&No", "Yes to &All"}, {6, 7, 10}, 0, 1);
    const QRect client = form->rect();
    QLabel* label = form->MessageLabel();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    // The label's own geometry is relative to its parent, so the parent is what gets compared with
    // the form.
    EXPECT_TRUE(client.contains(label->parentWidget()->geometry())) << text.toStdString();
    for (QPushButton* b : form->Buttons()) {
      EXPECT_TRUE(client.contains(b->geometry())) << b->text().toStdString();
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
      EXPECT_GE(b->y(), label->parentWidget()->geometry().bottom());
    }
    EXPECT_LE(form->width(), 2 * 1024);
  }
  // A line narrower than two thirds of the screen stays one line.
  const QString oneLine = "Access denied for user 'migrate'@'db.example.lan' (using password: YES)";
  auto form = CreateMessageDlgForm(oneLine, TDialogKind::dkError, {"OK"}, {1}, 0, -1);
  // One font height means one line; a wrapped text would need at least two.
  EXPECT_EQ(form->MessageLabel()->height(), QFontMetrics(form->MessageLabel()->font()).height());
}

TEST(MessageDialogs, AnswerWithEnterEscapeAndTheCloseBox) {
  TScriptedDialogs dialogs;
  // Return presses the default Yes and Escape the cancelling No; reject() is what QDialog does
  // when its close box is used, and it has to count as No as well.
  dialogs.ThenKey(Qt::Key_Return).ThenKey(Qt::Key_Escape).Then([](QDialog& d) { d.reject(); });
  EXPECT_TRUE(ConfirmMessage("Delete the table?"));
  EXPECT_FALSE(ConfirmMessage("Delete the table?"));
  EXPECT_FALSE(ConfirmWarningMessage("Overwrite?"));
  ASSERT_EQ(dialogs.Seen.size(), 3u);
  EXPECT_EQ(dialogs.Seen[0], "Confirm: Delete the table?");
  EXPECT_EQ(dialogs.Seen[2], "Warning: Overwrite?");
}

TEST(MessageDialogs, EscapeDoesNothingWithoutACancelButton) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    // The dialog is still running after Escape, so it has to be ended here, or the call below
    // would not return.
    QTest::keyClick(&d, Qt::Key_Return);
  });
  ShowErrorMessage("Can't connect");
  EXPECT_EQ(dialogs.Seen.at(0), "Error: Can't connect");
}

TEST(MessageDialogs, OwnButtonsGiveTheCallersResults) {
  TScriptedDialogs dialogs;
  // Return gives results[0] = 100, Escape the result at cancel index 1 = 101, and the click 102,
  // so the caller's codes come back unchanged.
  dialogs.ThenKey(Qt::Key_Return).ThenKey(Qt::Key_Escape).ThenClick("Abort all");
  const QStringList captions = {"&Retry", "&Skip", "Abort all"};
  const std::vector<int> results = {100, 101, 102};
  EXPECT_EQ(ShowMessageDlgButtons("Failed", TDialogKind::dkCustom, captions, results, 0, 1), 100);
  EXPECT_EQ(ShowMessageDlgButtons("Failed", TDialogKind::dkCustom, captions, results, 0, 1), 101);
  EXPECT_EQ(ShowMessageDlgButtons("Failed", TDialogKind::dkCustom, captions, results, 0, 1), 102);
}

TEST(MessageDialogs, CheckBoxStateComesBackWhicheverButtonClosed) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto* box = d.findChild<QCheckBox*>("CheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Quit without confirmation");
    EXPECT_TRUE(d.rect().contains(box->mapTo(&d, box->rect().bottomRight())));
    // A check box reacts only to clicks on its indicator or caption, so the click goes near the
    // left edge and not to the middle of a possibly wider widget.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    guitest::Click(d, "&No");
  });
  // Starts as false, so the true expected below can come only from the click, although No closed
  // the dialog.
  bool checked = false;
  EXPECT_EQ(ShowMessageCheckDlg("Are you sure you wish to quit Tarvosk?", TDialogKind::dkConfirmation, mbYesNo,
                                "Quit without confirmation", checked),
            mrNo);
  EXPECT_TRUE(checked);
}

TEST(MessageDialogs, InputQueryReplacesTheValueOnlyOnOK) {
  TScriptedDialogs dialogs;
  dialogs
      .Then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "New database");
        auto* edit = d.findChild<QLineEdit*>("Edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "shop");
        EXPECT_GE(edit->width(), 250);
        // keyClicks inserts into the existing text, so "shop" has to go first.
        edit->clear();
        QTest::keyClicks(edit, "Übersicht 2024");
        guitest::Click(d, "OK");
      })
      .Then([](QDialog& d) {
        // These keys do change the edit, but Escape must leave the caller's value as the first
        // dialog set it.
        QTest::keyClicks(d.findChild<QLineEdit*>("Edit"), "ignored");
        QTest::keyClick(&d, Qt::Key_Escape);
      });
  QString value = "shop";
  EXPECT_TRUE(InputQueryDlg("New database", "Name:", value));
  EXPECT_EQ(value, QString("Übersicht 2024"));
  EXPECT_FALSE(InputQueryDlg("New database", "Name:", value));
  EXPECT_EQ(value, QString("Übersicht 2024"));
}

}  // namespace
