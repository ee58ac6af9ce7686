// The task progress window of the catalogue refresh: the progress codes as the refresh
// sends them, the task rows and the error list, Stop and Close.
#include "DetailedProgressF.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "WizardTestSupport.h"

namespace {

using guitest::TScriptedDialogs;

// Column 2 of a task row holds its status text. The row must exist, since topLevelItem gives null
// for an index out of range and the result is used unchecked.
std::string Status(const TfmDetailProgress& w, int row) {
  return w.tlTasks->topLevelItem(row)->text(2).toStdString();
}

// Plays one run in the order the codes arrive: start, steps, text, next task, error texts, finish.
// Each check depends on the state left by the calls before it, so a new step belongs where its
// effect on the later counts is wanted.
TEST(DetailProgress, TasksStatesAndTheErrorList) {
  TfmDetailProgress window;
  window.AddTask("Connecting to the database...", 0);
  window.AddTask("Retrieving schema information...", 0);
  EXPECT_EQ(Status(window, 0), "Not run");
  // Code 1 starts the run: the first row goes from Not run to Executing and the status label takes
  // that task's name, with no separate call to select the task.
  window.Progress(1, 5);
  EXPECT_EQ(Status(window, 0), "Executing");
  EXPECT_EQ(window.laStatus->text().toStdString(), "Connecting to the database...");
  // A value of -1 with code 2 moves the bar on by one step, so two calls bring it from 0 to 2.
  window.Progress(2, -1);
  window.Progress(2, -1);
  EXPECT_EQ(window.ProgressBar->value(), 2);
  window.ProgressText(3, "first line\r\nsecond line");
  EXPECT_EQ(window.laStatus->text().toStdString(), "first line");
  // Code 15 ends the current task and starts the next: row 0 becomes Completed and row 1 Executing
  // in one call.
  window.Progress(15, 1);
  EXPECT_EQ(Status(window, 0), "Completed");
  EXPECT_EQ(Status(window, 1), "Executing");
  EXPECT_FALSE(window.ShowDetails());
  window.ProgressText(16, "Table x: Can't retrieve fields");
  EXPECT_TRUE(window.ShowDetails()) << "the first error row opens the details";
  EXPECT_EQ(window.pcDetails->currentIndex(), 1);
  // The label has room for the first line only, while the error list keeps the whole text with its
  // line break. Column 0 numbers the rows, so this second one shows 2.
  window.ProgressText(12, "Access denied\r\nfor user anna");
  EXPECT_EQ(window.laStatus->text().toStdString(), "Access denied");
  ASSERT_EQ(window.tlErrors->topLevelItemCount(), 2);
  EXPECT_EQ(window.tlErrors->topLevelItem(1)->text(1).toStdString(), "Access denied\r\nfor user anna");
  EXPECT_EQ(window.tlErrors->topLevelItem(1)->text(0).toStdString(), "2");
  window.Progress(15, 1);
  EXPECT_EQ(Status(window, 1), "Completed") << "the last row keeps its state";
  // The list has two rows but the summary counts one error: the text sent with code 12 counts and
  // the one sent with code 16 does not. The next test agrees, where two texts with code 12 give 2
  // errors.
  window.ProgressNoText(7);
  EXPECT_EQ(window.laStatus->text().toStdString(), "Completed with 1 error(s)");
  EXPECT_EQ(window.bStop->text().toStdString(), "Close");
}

TEST(DetailProgress, StopAsksFirstAndAnInterruptedRunSaysSo) {
  TfmDetailProgress window;
  window.AddTask("Refreshing tables...", 0);
  window.Progress(1, 1);
  window.show();
  bool allow = false;
  int asked = 0;
  // The handler answers through the canStop reference. It reads allow at each click, so the same
  // handler refuses the first click and accepts the second.
  window.OnStop = [&](TfmProgress*, bool& canStop) {
    ++asked;
    canStop = allow;
  };
  guitest::ClickButton(window.bStop);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window.Stopping()) << "the handler refused";
  allow = true;
  guitest::ClickButton(window.bStop);
  EXPECT_TRUE(window.Stopping());
  EXPECT_FALSE(window.bStop->isEnabled());
  // Texts can still arrive after the stop was accepted, and they are listed and counted until code
  // 7 ends the run.
  window.ProgressText(12, "one");
  window.ProgressText(12, "two");
  window.ProgressNoText(7);
  EXPECT_EQ(window.laStatus->text().toStdString(), "Interrupted. 2 error(s) occurred during the process!");
  EXPECT_EQ(Status(window, 0), "Aborted");
  // Finished, the window waits for its Close button.
  TScriptedDialogs dialogs;
  // The click is queued before WaitForClose is called, because that call returns only once the
  // window has been closed.
  dialogs.ThenClick("Close");
  window.WaitForClose();
  EXPECT_FALSE(window.isVisible());
}

// The window opens over the middle of its owner, and stays there when an error opens its
// details; once the user has moved it, it stays where the user put it.
TEST(DetailProgress, OpensCentredOnItsOwner) {
  // The owner is shown and its events are processed first, so that its frame has a settled place
  // for the new window to be centred on.
  QWidget owner;
  owner.setGeometry(60, 40, 700, 520);
  owner.show();
  QApplication::processEvents();
  TfmDetailProgress window(&owner);
  window.AddTask("Refreshing tables...", 0);
  window.AddTask("Visualizing...", 0);
  // manhattanLength adds the horizontal and vertical distances. The 2 pixels allow for centres
  // rounded to whole pixels, as happens when one size is odd and the other even.
  auto centred = [&] {
    return (window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 2;
  };
  window.Progress(1, 2);
  QApplication::processEvents();
  ASSERT_TRUE(window.isVisible());
  EXPECT_TRUE(centred()) << window.frameGeometry().x() << "," << window.frameGeometry().y();
  window.ProgressText(16, "Table orders: Unknown data type for field ordered_at");
  QApplication::processEvents();
  ASSERT_TRUE(window.ShowDetails());
  EXPECT_TRUE(centred()) << "after the details opened: " << window.frameGeometry().y();
  // The move puts the window 40 + 30 = 70 pixels off centre, far beyond the tolerance, so closing
  // the details would visibly shift it if it were centred again.
  window.move(window.pos() + QPoint(40, 30));
  const QPoint moved = window.pos();
  window.SetShowDetails(false);
  EXPECT_EQ(window.pos(), moved);

  // An owner not shown yet (a project loaded at start) has no place: the screen's middle.
  QWidget hidden;
  // The hidden owner still has a geometry, with its centre near (449, 349). The check against the
  // screen's middle tells whether that unused place was ignored.
  hidden.setGeometry(0, 0, 900, 700);
  TfmDetailProgress early(&hidden);
  early.AddTask("Connecting to the database...", 0);
  early.Progress(1, 1);
  QApplication::processEvents();
  const QPoint screenMiddle = early.screen()->availableGeometry().center();
  EXPECT_LE((early.frameGeometry().center() - screenMiddle).manhattanLength(), 2)
      << early.frameGeometry().x() << "," << early.frameGeometry().y();
}

}  // namespace
