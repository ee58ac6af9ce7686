// The task editor, driven through its widgets offscreen: the product list as installed
// products make it, OK's rules, what is loaded and saved for recurring and run-once tasks,
// the not-installed question, products outside the list, and the recent projects that
// Tarvosk's own automation library lists.
#include "EditTaskF.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>

#include "AgentAppConsts.h"
#include "GuiTestSupport.h"
#include "InterprocTask.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "Registry.h"
#include "SchedulerAppConsts.h"
#include "TestEnv.h"

using guitest::Click;
using guitest::TScriptedDialogs;

namespace {

class EditTask : public ::testing::Test {
 protected:
  void SetUp() override {
    Env.Set("HOME", Dir);
    Env.Set("XDG_CONFIG_HOME", Dir + "/config");
    RegisterAgentProducts();
    SetAppConstsClass(&TSchedulerAppConsts::Instance());
  }
  // The product has saved its settings once for this user.
  static void Install(const TBaseAppConsts& product) {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.CreateKey(product.GetRegistryKey()));
  }
  static std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
  }
  static TInterprocTask Task(const std::string& name, int toolId, const std::string& project) {
    TInterprocTask t;
    t.Schedule.Name = name;
    t.Action.ToolID = toolId;
    t.Action.ProjectFile = project;
    return t;
  }
  // Runs the editor on the task with the answer given; OK's state as the dialog opened.
  bool Run(TInterprocTask& task, bool newTask, const std::function<void(TfmEditTask&)>& answer) {
    dialogs.Then([&](QDialog& d) { answer(static_cast<TfmEditTask&>(d)); });
    return ShowEditTaskDialog(task, newTask);
  }

  std::string Dir = testenv::MakeTempDir("edit-task");
  testenv::EnvOverride Env;
  TScriptedDialogs dialogs;
};

}  // namespace

TEST_F(EditTask, ProductsAsInstalledAndOKRules) {
  {
    // No product saved its settings here; Tarvosk's automation library is where the service
    // loads it from (the build tree), the others' are nowhere.
    SCOPED_TRACE("only Tarvosk's library found");
    TInterprocTask task = Task("New task", -1, "");
    const bool ok = Run(task, true, [this](TfmEditTask& d) {
      EXPECT_EQ(Items(d.cbApplication),
                (std::vector<std::string>{"Tarvosk", "Brevik (Not installed)", "Selvane (Not installed)"}));
      EXPECT_EQ(d.cbApplication->currentIndex(), 0);
      EXPECT_EQ(d.windowTitle(), "Add Scheduled Task");
      EXPECT_TRUE(d.teTaskName->hasFocus());
      EXPECT_EQ(d.teTaskName->selectedText(), "New task");
      QTest::keyClicks(d.feProjectFile, "/p/orders.xml");
      d.cbApplication->setCurrentIndex(-1);
      EXPECT_FALSE(d.bOk->isEnabled()) << "no product chosen";
      d.cbApplication->setCurrentIndex(2);
      EXPECT_TRUE(d.bOk->isEnabled());
      d.teTaskName->setText("   ");
      EXPECT_FALSE(d.bOk->isEnabled()) << "blanks are no name";
      d.teTaskName->setText("  orders");
      // Confirming a product that is not installed asks first: No keeps the dialog.
      dialogs.Then([](QDialog& q) {
        EXPECT_NE(TScriptedDialogs::Describe(q).find("Selvane is not installed on your computer and the task will be "
                                                     "failed."),
                  std::string::npos)
            << TScriptedDialogs::Describe(q);
        Click(q, "No");
      });
      Click(d, "OK");
      EXPECT_TRUE(d.isVisible());
      dialogs.ThenClick("Yes");
      Click(d, "OK");
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(task.Schedule.Name, "  orders") << "saved as typed";
    EXPECT_EQ(task.Action.ToolID, TMsAppConsts::Instance().GetProductCode());
    EXPECT_EQ(task.Action.ProjectFile, "/p/orders.xml");
  }
  // Installed products come first, in reverse order of registration.
  Install(TUniExportAppConsts::Instance());
  Install(TMyAppConsts::Instance());
  Install(TMsAppConsts::Instance());
  TInterprocTask task = Task("New task", -1, "");
  Run(task, true, [](TfmEditTask& d) {
    EXPECT_EQ(Items(d.cbApplication), (std::vector<std::string>{"Selvane", "Tarvosk", "Brevik"}));
    EXPECT_EQ(d.cbApplication->currentText(), "Selvane");
    Click(d, "Cancel");
  });
}

TEST_F(EditTask, TimetablesLoadAndSave) {
  Install(TMyAppConsts::Instance());
  TInterprocTask task = Task("Weekly", 1, "/p/w.xml");
  task.Schedule.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpWeek;
  task.Schedule.WeekDays = {TSchedulerTaskWeekDay::wdTuesday, TSchedulerTaskWeekDay::wdSunday};
  task.Schedule.ExecuteTime = EncodeTime(23, 15, 0, 0);
  task.Schedule.StartDate = EncodeDate(2024, 5, 1);
  task.Action.LogFile = "/l/w.log";
  const bool ok = Run(task, false, [](TfmEditTask& d) {
    EXPECT_EQ(d.windowTitle(), "Edit Scheduled Task");
    EXPECT_FALSE(d.teTaskName->isEnabled()) << "an existing task keeps its name";
    EXPECT_TRUE(d.cbApplication->hasFocus());
    EXPECT_EQ(d.pcRecurringSpec->currentIndex(), int(TRecurrencePage::rpWeeks));
    EXPECT_TRUE(d.cbWeekDays[1]->isChecked());
    EXPECT_TRUE(d.cbWeekDays[6]->isChecked());
    EXPECT_EQ(d.teExecutionTime->time(), QTime(23, 15));
    EXPECT_TRUE(d.teExecutionTime->isEnabled());
    EXPECT_FALSE(d.deRepeatUntil->isEnabled());
    EXPECT_FALSE(d.edRunOnceStartDate->isEnabled());
    guitest::ClickButton(d.cbWeekDays[1]);
    guitest::ClickButton(d.cbWeekDays[6]);
    EXPECT_FALSE(d.bOk->isEnabled()) << "a week without a day";
    d.cbRepeatPeriod->setCurrentText("Day");
    EXPECT_TRUE(d.bOk->isEnabled()) << "days do not matter for a daily task";
    d.cbRepeatPeriod->setCurrentText("Hour");
    EXPECT_EQ(d.pcRecurringSpec->currentIndex(), int(TRecurrencePage::rpHours));
    EXPECT_FALSE(d.teExecutionTime->isEnabled()) << "hourly tasks run at a minute, not a time";
    d.edStartOnMinute->selectAll();
    QTest::keyClicks(d.edStartOnMinute, "45");
    guitest::ClickButton(d.cbRepeatUntil);
    EXPECT_TRUE(d.deRepeatUntil->isEnabled());
    d.deRepeatUntil->setDate(QDate(2024, 12, 31));
    Click(d, "OK");
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(task.Schedule.Name, "Weekly");
  EXPECT_EQ(task.Schedule.RepeatPeriod, TSchedulerTaskRepeatPeriod::rpHour);
  EXPECT_EQ(task.Schedule.StartAtMinute, 45);
  EXPECT_TRUE(task.Schedule.FinishByDate);
  EXPECT_EQ(task.Schedule.FinishDate, EncodeDate(2024, 12, 31));
  EXPECT_TRUE(task.Schedule.WeekDays.Empty()) << "every field is saved, whatever the period";
  EXPECT_EQ(task.Schedule.StartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(task.Action.LogFile, "/l/w.log");

  // Once on 5 May at 13:30, whatever time of day the date holds.
  TInterprocTask once = Task("Once", 1, "/p/o.xml");
  once.Schedule.TaskType = TSchedulerTaskType::ttRunOnce;
  once.Schedule.RunOnceDate = EncodeDate(2024, 5, 5) + EncodeTime(8, 0, 0, 0);
  ASSERT_TRUE(Run(once, false, [](TfmEditTask& d) {
    EXPECT_TRUE(d.rbStartOnce->isChecked());
    EXPECT_FALSE(d.deStartDate->isEnabled());
    EXPECT_TRUE(d.edRunOnceStartTime->isEnabled());
    EXPECT_EQ(d.edRunOnceStartDate->date(), QDate(2024, 5, 5));
    d.edRunOnceStartTime->setTime(QTime(13, 30));
    guitest::ClickButton(d.cbDisabled);
    Click(d, "OK");
  }));
  EXPECT_EQ(once.Schedule.RunOnceDate, EncodeDate(2024, 5, 5) + EncodeTime(13, 30, 0, 0));
  EXPECT_TRUE(once.Schedule.Disabled);
  EXPECT_EQ(once.Schedule.TaskType, TSchedulerTaskType::ttRunOnce);
}

TEST_F(EditTask, ProductsOutsideTheList) {
  // The other firm's product: shown by its title, unmarked, and kept.
  TInterprocTask other = Task("Theirs", 1000, "/p/z.xml");
  ASSERT_TRUE(Run(other, false, [](TfmEditTask& d) {
    EXPECT_EQ(d.cbApplication->currentText(), "Zidoradoza");
    EXPECT_TRUE(d.bOk->isEnabled());
    Click(d, "OK");
  }));
  EXPECT_EQ(other.Action.ToolID, 1000);
  // A code no product has: nothing chosen until the user chooses.
  Install(TMyAppConsts::Instance());
  TInterprocTask unknown = Task("Lost", 77, "/p/l.xml");
  ASSERT_TRUE(Run(unknown, false, [](TfmEditTask& d) {
    EXPECT_EQ(d.cbApplication->currentIndex(), -1);
    EXPECT_FALSE(d.bOk->isEnabled());
    d.cbApplication->setCurrentIndex(d.cbApplication->findText("Tarvosk"));
    Click(d, "OK");
  }));
  EXPECT_EQ(unknown.Action.ToolID, 1);
  // A new task of code 0 (given by a caller) shows no product either.
  TInterprocTask zero = Task("New task", 0, "/p/n.xml");
  Run(zero, true, [](TfmEditTask& d) {
    EXPECT_EQ(d.cbApplication->currentIndex(), -1);
    Click(d, "Cancel");
  });
  EXPECT_EQ(zero.Action.ToolID, 0) << "Cancel changes nothing";
}

TEST_F(EditTask, RecentProjectsComeFromTheProductsLibrary) {
  {
    // Tarvosk's options with two recent projects (this also makes it installed).
    SetAppConstsClass(&TMyAppConsts::Instance());
    TMyOptions options;
    options.RecentProjects().Add("/home/anna/My Projects/orders.xml");
    options.RecentProjects().Add("/home/anna/stock.xml");
    options.Save();
    SetAppConstsClass(&TSchedulerAppConsts::Instance());
  }
  TInterprocTask task = Task("New task", -1, "");
  ASSERT_TRUE(Run(task, true, [this](TfmEditTask& d) {
    EXPECT_EQ(d.cbApplication->currentText(), "Tarvosk");
    guitest::ClickButton(d.bRecentProjects);
    auto* menu = d.findChild<QMenu*>("pmRecentProjects");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "/home/anna/My Projects/orders.xml");
    menu->actions()[1]->trigger();
    menu->hide();
    EXPECT_EQ(d.feProjectFile->text(), "/home/anna/stock.xml");
    // Selvane's library is not here: the error is shown and the dialog stays.
    d.cbApplication->setCurrentIndex(d.cbApplication->findText("Selvane (Not installed)"));
    dialogs.Then([](QDialog& e) {
      EXPECT_NE(TScriptedDialogs::Describe(e).find("libSelvane_com.so cannot be loaded"), std::string::npos)
          << TScriptedDialogs::Describe(e);
      Click(e, "OK");
    });
    guitest::ClickButton(d.bRecentProjects);
    EXPECT_TRUE(d.isVisible());
    d.cbApplication->setCurrentIndex(d.cbApplication->findText("Tarvosk"));
    // The browse buttons ask the file dialogs.
    dialogs.ThenSaveFile(QString("/home/anna/logs/stock.log"));
    guitest::ClickButton(d.bBrowseLogFile);
    EXPECT_EQ(d.feLogFile->text(), "/home/anna/logs/stock.log");
    Click(d, "OK");
  }));
  EXPECT_EQ(task.Action.ProjectFile, "/home/anna/stock.xml");
  EXPECT_EQ(task.Action.LogFile, "/home/anna/logs/stock.log");
  ASSERT_EQ(dialogs.FileRequests.size(), 1u);
  EXPECT_EQ(dialogs.FileRequests[0].Filter.toStdString(), "Log Files (*.log)|*.log|All Files (*.*)|*.*");
  EXPECT_FALSE(dialogs.FileRequests[0].OverwritePrompt);
}
