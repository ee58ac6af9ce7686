// Run at logon as an autostart entry: the Exec line's quoting for names a shell would
// split or expand, what counts as set, writing and removing the entry, and the entry as
// desktop-file-validate reads it.
#include "RunAtStartup.h"

#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"
#include "Process.h"
#include "TestEnv.h"

using capptest::ReadFile;
using capptest::WriteFile;

namespace {

class RunAtStartupTest : public ::testing::Test {
 protected:
  void SetUp() override { Env.Set("XDG_CONFIG_HOME", Dir + "/config"); }
  std::string Dir = testenv::MakeTempDir("autostart");
  testenv::EnvOverride Env;
  const std::string Name = "Corvane Task Scheduler";
};

}  // namespace

TEST_F(RunAtStartupTest, ExecLinesQuoteWhatAShellOrTheDesktopWouldReadOtherwise) {
  struct Case {
    const char* program;
    const char* exec;
  };
  const Case cases[] = {
      {"/opt/cv/bin/CvAgent", R"("/opt/cv/bin/CvAgent")"},
      {"/home/anna/My Programs/CvAgent", R"("/home/anna/My Programs/CvAgent")"},
      {"/opt/a\"b/CvAgent", R"("/opt/a\\"b/CvAgent")"},
      {"/opt/back\\slash/CvAgent", R"("/opt/back\\\\slash/CvAgent")"},
      {"/opt/$HOME/`id`/CvAgent", R"("/opt/\\$HOME/\\`id\\`/CvAgent")"},
      {"/opt/100%/CvAgent", R"("/opt/100%%/CvAgent")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(DesktopExecValue(c.program), c.exec);
    EXPECT_EQ(DesktopExecProgram(c.exec), c.program);
  }
  EXPECT_EQ(DesktopExecProgram("CvAgent --automation"), "CvAgent");
  EXPECT_EQ(DesktopExecProgram("\"/opt/unclosed"), "") << "a malformed line names no program";
}

TEST_F(RunAtStartupTest, WrittenRemovedAndRecognised) {
  const std::string program = "/home/anna/My Programs/CvAgent";
  const std::string file = AutostartFileName(Name);
  EXPECT_EQ(file, Dir + "/config/autostart/corvane-task-scheduler.desktop");
  EXPECT_FALSE(IsRunAtStartup(Name, program));

  SetRunAtStartup(Name, program, true);
  EXPECT_TRUE(IsRunAtStartup(Name, program));
  EXPECT_FALSE(IsRunAtStartup(Name, "/home/anna/my programs/CvAgent")) << "file names differ in letter case";
  EXPECT_FALSE(IsRunAtStartup(Name, "/usr/bin/CvAgent"));
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("Exec=\"/home/anna/My Programs/CvAgent\"\n"), std::string::npos) << text;
  if (!FindProgram("desktop-file-validate").empty()) {
    const TProcessResult check = RunProcess("desktop-file-validate", {file});
    EXPECT_EQ(check.ExitCode, 0) << check.Output << check.Errors;
    EXPECT_EQ(check.Output + check.Errors, "") << "no hints either";
  }

  // The desktop's own switch turns the entry off without removing it.
  WriteFile(file, text + "Hidden=true\n");
  EXPECT_FALSE(IsRunAtStartup(Name, program));
  // An entry written by hand without quotes counts.
  WriteFile(file, "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/CvAgent\n");
  EXPECT_TRUE(IsRunAtStartup(Name, "/usr/bin/CvAgent"));

  SetRunAtStartup(Name, program, false);
  EXPECT_FALSE(FileExists(file));
  SetRunAtStartup(Name, program, false);  // nothing to remove: nothing happens
}

TEST_F(RunAtStartupTest, AFolderThatCannotBeWrittenIsAnError) {
  WriteFile(Dir + "/config", "a file where the folder should be");
  try {
    SetRunAtStartup(Name, "/usr/bin/CvAgent", true);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("autostart"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(IsRunAtStartup(Name, "/usr/bin/CvAgent"));
}
