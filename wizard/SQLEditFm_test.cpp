/*
 * Tests the SQL editor frame and its memo with Google Test and Qt's test library. The enable rules
 * are checked first as a plain function over a table of states, without a window. The other tests
 * share a fixture that shows a frame with the focus in its memo, drive it with simulated keys,
 * mouse events and triggered actions, and read back text, selection, signals and styles. Tests
 * that meet a file dialog or a message box queue the answers beforehand, in the order the frame
 * will ask for them.
 */
#include "SQLEditFm.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

#include "BarFunx.h"
#include "SQLMemo.h"
#include "WizardTestSupport.h"

namespace {

using guitest::TScriptedDialogs;
using wizardtest::ReadFile;
using wizardtest::WriteFile;

TEST(SQLEditActionStates, FollowTheMemo) {
  struct Case {
    const char* name;
    TSQLEditState state;
    TSQLEditActionStates expected;
  };
  // The states are built by copying. The read-only, unfocused and disabled ones differ from the
  // selected one in a single field, so a failing row points to the rule for that field.
  TSQLEditState typed;
  typed.CanUndo = true;
  typed.HasLines = true;
  TSQLEditState selected = typed;
  selected.HasSelection = true;
  selected.HasFocus = true;
  TSQLEditState readOnly = selected;
  readOnly.ReadOnly = true;
  TSQLEditState unfocused = selected;
  unfocused.HasFocus = false;
  TSQLEditState disabled = selected;
  disabled.FrameEnabled = false;
  // The expected values are positional, in the order of the struct: Undo, Redo, Cut, Copy, Paste,
  // Delete, SelectAll, SaveAs, Open. Reordering the fields there changes what these rows mean, and
  // the code still compiles.
  const Case cases[] = {
      {"no selection: no copy, cut or delete", typed, {true, false, false, false, false, false, true, true, true}},
      {"a selection in the focused memo", selected, {true, false, true, true, false, true, true, true, true}},
      {"read-only: copy only", readOnly, {true, false, false, true, false, false, true, true, true}},
      {"without focus no copy", unfocused, {true, false, false, false, false, false, true, true, true}},
      {"a disabled frame disables everything", disabled, {}},
  };
  for (const Case& c : cases) {
    const TSQLEditActionStates a = SQLEditActionStates(c.state);
    const TSQLEditActionStates& e = c.expected;
    EXPECT_EQ(a.Undo, e.Undo) << c.name;
    EXPECT_EQ(a.Cut, e.Cut) << c.name;
    EXPECT_EQ(a.Copy, e.Copy) << c.name;
    EXPECT_EQ(a.Delete, e.Delete) << c.name;
    EXPECT_EQ(a.SelectAll, e.SelectAll) << c.name;
    EXPECT_EQ(a.Open, e.Open) << c.name;
  }
}

class SQLEditFrame : public wizardtest::ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    Frame = std::make_unique<TSQLEditFrame>();
    Frame->resize(500, 300);
    Frame->show();
    // Cut, Copy and Delete need a focused memo, so the focus is set and pending events are handled
    // before a test body starts.
    Frame->seSQLEdit->setFocus();
    QApplication::processEvents();
  }
  std::unique_ptr<TSQLEditFrame> Frame;
};

TEST_F(SQLEditFrame, EditsWithTheKeysAndItsActionsFollow) {
  TSQLMemo* memo = Frame->seSQLEdit;
  EXPECT_FALSE(Frame->aUndo->isEnabled());
  QTest::keyClicks(memo, "select 1");
  // The rules are run by hand, so the checks do not depend on when the frame would run them
  // itself.
  Frame->UpdateActions();
  EXPECT_TRUE(Frame->aUndo->isEnabled());
  EXPECT_FALSE(Frame->aCopy->isEnabled()) << "nothing selected";
  QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
  Frame->UpdateActions();
  EXPECT_EQ(memo->selectedText(), "select 1");
  EXPECT_TRUE(Frame->aCut->isEnabled());
  memo->setReadOnly(true);
  Frame->UpdateActions();
  EXPECT_TRUE(Frame->aCopy->isEnabled());
  EXPECT_FALSE(Frame->aCut->isEnabled());
  EXPECT_FALSE(Frame->aDelete->isEnabled());
  memo->setReadOnly(false);
  // An undo with nothing left to undo changes nothing, so two presses empty the memo whether the
  // typing was kept as one step or two. One redo may then bring back only a part, hence the check
  // for any text at all.
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(memo->text(), "");
  QTest::keyClick(memo, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_FALSE(memo->text().isEmpty());
}

TEST_F(SQLEditFrame, OpensAndSavesScriptFilesWithoutLosingACharacter) {
  const std::string script =
      "-- Größe, Ærø, naïve, 日本語, 😀\r\n"
      "INSERT INTO t (name) VALUES ('Zürich \"quoted\" \\ back\tslash');\r\n"
      "\r\n"
      "SELECT 'ß' FROM dual;\r\n";
  const std::string in = Home + "/in.sql", out = Home + "/out.sql";
  WriteFile(in, script);
  TScriptedDialogs dialogs;
  // The answers are used in this order: the file to open, the file to save to, and a second save
  // that is cancelled (nullopt).
  dialogs.ThenOpenFile(QString::fromStdString(in)).ThenSaveFile(QString::fromStdString(out)).ThenSaveFile(std::nullopt);
  Frame->aOpen->trigger();
  // The empty third line counts, while the final CR LF ends the fourth line and starts no fifth.
  EXPECT_EQ(Frame->GetLines().Count(), 4);
  EXPECT_EQ(Frame->GetLines()[0], "-- Größe, Ærø, naïve, 日本語, 😀");
  Frame->aSaveAs->trigger();
  // Compared byte for byte, so the CR LF line ends and each multi-byte character must come back
  // exactly.
  EXPECT_EQ(ReadFile(out), script);
  EXPECT_EQ(dialogs.FileRequests.at(0).Title, "Open File");
  EXPECT_EQ(dialogs.FileRequests.at(1).Title, "Save File As");
  EXPECT_TRUE(dialogs.FileRequests.at(1).OverwritePrompt);
  // A cancelled save writes nothing.
  WriteFile(out, "old");
  Frame->aSaveAs->trigger();
  EXPECT_EQ(ReadFile(out), "old");
}

TEST_F(SQLEditFrame, RefusesAFileThatIsNotUTF8AndKeepsTheText) {
  const std::string latin1 = Home + "/latin1.sql";
  // The escape stops at the r, which is no hex digit, so this is the byte 0xFC followed by "rich".
  // 0xFC cannot occur in UTF-8 text.
  WriteFile(latin1, "SELECT 'Z\xfcrich';\r\n");
  Frame->SetLines(TStringList{"kept"});
  TScriptedDialogs dialogs;
  // The Return key closes the message box that reports the refused file.
  dialogs.ThenOpenFile(QString::fromStdString(latin1)).ThenKey(Qt::Key_Return);
  Frame->aOpen->trigger();
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_NE(dialogs.Seen[0].find("is not UTF-8 text"), std::string::npos) << dialogs.Seen[0];
  EXPECT_NE(dialogs.Seen[0].find("latin1.sql"), std::string::npos);
  EXPECT_EQ(Frame->GetLines(), TStringList{"kept"});
  // UTF-16 with a byte order mark is read.
  const std::string utf16 = Home + "/utf16.sql";
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  // The six bytes are the mark FF FE (low byte first), 53 00 for S and E4 00 for ä.
  WriteFile(utf16, std::string("\xFF\xFE"
                               "S\0\xE4\0",
                               6));
  dialogs.ThenOpenFile(QString::fromStdString(utf16));
  Frame->aOpen->trigger();
  EXPECT_EQ(Frame->GetLines(), TStringList{"Sä"});
}

TEST_F(SQLEditFrame, TheErrorLineLastsUntilTheNextEdit) {
  TSQLMemo* memo = Frame->seSQLEdit;
  memo->setText("a\nb\nc\nd\ne\nf");
  memo->SetErrorLine(0);
  EXPECT_EQ(memo->ErrorLine(), -1);
  memo->SetErrorLine(5);
  QApplication::processEvents();
  const long line5 = memo->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 4);
  EXPECT_EQ(memo->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, line5), TSQLLexer::ErrorLine);
  // The edit is made on the first line: a change anywhere in the text clears the mark, not only
  // one in the marked line.
  memo->setCursorPosition(0, 0);
  QTest::keyClicks(memo, "x");
  EXPECT_EQ(memo->ErrorLine(), -1);
  EXPECT_NE(memo->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, line5), TSQLLexer::ErrorLine);
}

TEST_F(SQLEditFrame, SelectsARangeOfTheWholeText) {
  TSQLMemo* memo = Frame->seSQLEdit;
  memo->setText("ab\ncde\nf");
  struct Case {
    int start, length;
    int fromLine, fromIndex, toLine, toIndex;
  };
  // Every line counts its length plus 2: "ab" 1-4, "cde" 5-9, "f" 10-.
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0},  // the start of the text
      {5, 3, 1, 0, 1, 3},  // "cde"
      {2, 4, 0, 1, 1, 1},  // "b", the break and "c"
      {4, 0, 0, 2, 0, 2},  // on a line break: past the line's last column
  };
  for (const Case& c : cases) {
    // For {2, 4} the ends are the offsets 2 and 6. Offset 2 is index 1 of "ab"; offset 6 lies past
    // the 4 counted for that line, so it is index 6 - 4 - 1 = 1 of "cde".
    memo->SelectTextRange(c.start, c.length);
    int fl, fi, tl, ti;
    memo->getSelection(&fl, &fi, &tl, &ti);
    // An empty range leaves no selection, for which getSelection reports -1 throughout, so the
    // caret is compared instead.
    if (c.length == 0) {
      memo->getCursorPosition(&fl, &fi);
      tl = fl;
      ti = fi;
    }
    EXPECT_EQ(fl, c.fromLine) << c.start;
    EXPECT_EQ(fi, c.fromIndex) << c.start;
    EXPECT_EQ(tl, c.toLine) << c.start;
    EXPECT_EQ(ti, c.toIndex) << c.start;
  }
}

TEST_F(SQLEditFrame, LinkNamesAnswerCtrlEnter) {
  TSQLMemo* memo = Frame->seSQLEdit;
  memo->SetSQLDialect(TSQLDialect::sqlPostgreSQL);
  memo->SetLinks({"sales.orders"});
  memo->setText("select * from sales.\"Orders\" o");
  QSignalSpy links(memo, &TSQLMemo::OnLink);
  // Index 22 lies inside Orders (sales starts at 14, the quote at 20), so the dotted name must be
  // found from its second part.
  memo->setCursorPosition(0, 22);
  EXPECT_EQ(memo->GetWordAtCaret(true), "sales.\"Orders\"");
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(links.count(), 1);
  // The reported name is the normalized one, without quotes and in upper case, although the list
  // was given in lower case.
  EXPECT_EQ(links.at(0).at(0).toString(), "SALES.ORDERS");
  memo->setCursorPosition(0, 2);
  QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(links.count(), 1) << "\"select\" is no link";
}

TEST_F(SQLEditFrame, CtrlHoverShowsTheLinkUnderTheMouse) {
  TSQLMemo* memo = Frame->seSQLEdit;
  memo->SetSQLDialect(TSQLDialect::sqlMSSQL2K);
  memo->SetLinks({"dbo.Orders"});
  memo->setText("select * from [dbo].[Orders]");
  QApplication::processEvents();
  // The pixel of the 20th character of the first line, found through the editor itself.
  const long position = memo->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 0) + 20;
  // The 2 and 3 pixels added move the point from the character's top left corner into it. Position
  // 20 counts from 0, so the memo must answer column 21, the bracket that opens [Orders].
  const int x = static_cast<int>(memo->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position)) + 2;
  const int y = static_cast<int>(memo->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position)) + 3;
  EXPECT_EQ(memo->PixelToTextPos(x, y), QPoint(21, 1));
  // Sends the move straight to the viewport with chosen modifiers, so neither the real mouse nor
  // the real keyboard plays a part.
  auto move = [&](Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), memo->viewport()->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, modifiers);
    QApplication::sendEvent(memo->viewport(), &event);
  };
  move(Qt::NoModifier);
  EXPECT_EQ(memo->CurrentLink(), "") << "links light up only while Ctrl is held";
  move(Qt::ControlModifier);
  EXPECT_EQ(memo->CurrentLink(), "DBO.ORDERS");
  EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QSignalSpy links(memo, &TSQLMemo::OnLink);
  // The click relies on the Ctrl move before it: a press reports the link that the last move
  // found.
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(x, y));
  ASSERT_EQ(links.count(), 1);
  EXPECT_EQ(links.at(0).at(0).toString(), "DBO.ORDERS");
}

TEST_F(SQLEditFrame, ShiftSpaceCompletesTheWordBeforeTheCaret) {
  TSQLMemo* memo = Frame->seSQLEdit;
  Frame->SetAutoCompleteItems({"SELECT", "Orders", "order_details", "customers"});
  QTest::keyClicks(memo, "select * from (ord");
  // The opening bracket ends the word, so only "ord" is completed and the bracket stays in the
  // text.
  EXPECT_EQ(Frame->WordBeforeCaret(), "ord");
  QTest::keyClick(memo, Qt::Key_Space, Qt::ShiftModifier);
  ASSERT_TRUE(memo->isListActive());
  // The list opens on its first match, so one Down reaches the second.
  QTest::keyClick(memo, Qt::Key_Down);
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->text(), "select * from (Orders") << "the second word of order_details, Orders";
  QTest::keyClicks(memo, " x");
  QTest::keyClick(memo, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_FALSE(memo->isListActive()) << "no word begins with x";
}

TEST_F(SQLEditFrame, BuildsItsContextMenuFromTheToolbarManagerOnce) {
  EXPECT_EQ(Frame->PopupMenu(), nullptr) << "no manager: the memo's own menu";
  TBarManager manager;
  // The picture offset is shared by the whole program, so it must be read before the first
  // SetBarManager. If an earlier test has already merged the pictures, this new manager receives
  // none.
  const bool firstMerge = SQLEditImageOffset() == -1;
  Frame->SetBarManager(&manager);
  TSQLEditFrame second;
  second.SetBarManager(&manager);
  // Neither a second frame nor a repeated call may add another category or more pictures to the
  // manager.
  Frame->SetBarManager(&manager);
  EXPECT_EQ(manager.Images.size(), firstMerge ? 8u : 0u) << "the pictures are merged once per program";
  ASSERT_NE(Frame->PopupMenu(), nullptr);
  QStringList entries;
  for (QAction* a : Frame->PopupMenu()->actions()) entries << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(entries.join("|"), "Cut|Copy|Paste|-|Undo|Redo|-|Select All|-|Save As...|Open...");
  EXPECT_EQ(manager.Categories.size(), 1u);
  EXPECT_EQ(manager.Categories[0].Name, "SQLEditFrame");
  EXPECT_FALSE(manager.Categories[0].Visible);
}

}  // namespace
