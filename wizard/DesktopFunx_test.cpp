// Desktop entries: the Exec quoting by the Desktop Entry rules, the file the shortcut
// writes (validated by desktop-file-validate), its name rules and failures.
#include "DesktopFunx.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QLineEdit>
#include <filesystem>

#include "ConsoleOptionsFm.h"
#include "CreateShortcutOnDesktopF.h"
#include "Folders.h"
#include "Process.h"
#include "SystemFunx.h"
#include "WizardTestSupport.h"

namespace {

TEST(DesktopEntry, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
  struct {
    const char* Arg;
    const char* Quoted;
  } const cases[] = {
      {"plain.xml", "plain.xml"},
      {"/home/a b/p.xml", "\"/home/a b/p.xml\""},
      {"it's", "\"it's\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"$HOME`x`\\", "\"\\$HOME\\`x\\`\\\\\""},
      {"100%", "100%%"},
      {"50% off", "\"50%% off\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.Arg), c.Quoted) << c.Arg;
  // The file's own escapes come on top: a backslash of the line is written twice.
  EXPECT_EQ(EscapeDesktopValue(BuildExecLine("/opt/t app/capp", {"a\\b"})), "\"/opt/t app/capp\" \"a\\\\\\\\b\"");
}

class DesktopShortcut : public wizardtest::ScratchHome {};

TEST_F(DesktopShortcut, WritesAValidExecutableEntryNamedAfterTheShortcut) {
  const std::string validator = FindProgram("desktop-file-validate");
  ASSERT_FALSE(validator.empty()) << "desktop-file-validate is missing (package desktop-file-utils)";
  std::string link;
  ASSERT_TRUE(CreateShortcut("/opt/tarvosk/bin/Tarvosk_capp", "nightly.txt", ShortcutLocation::Desktop, link, "",
                             {"/data/my \"big\" project.xml", "-log=/data/log 100%.txt", "/O"}, ""));
  EXPECT_EQ(link, GetDesktopDir() + "/nightly.desktop") << "the extension is replaced";
  const std::string text = wizardtest::ReadFile(link);
  EXPECT_NE(text.find("Exec=/opt/tarvosk/bin/Tarvosk_capp \"/data/my \\\\\"big\\\\\" project.xml\" "
                      "\"-log=/data/log 100%%.txt\" /O\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Path=/opt/tarvosk/bin\n"), std::string::npos) << "the target's folder";
  EXPECT_NE(text.find("Terminal=true\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(link.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "desktops start launchers that are executable";
  const TProcessResult r = RunProcess(validator, {link});
  EXPECT_EQ(r.ExitCode, 0) << r.Output << r.Errors;
  EXPECT_EQ(r.Output + r.Errors, "");

  // The launcher folder, a sub-folder, and a location that writes nothing.
  ASSERT_TRUE(CreateShortcut("/bin/true", "a.b.c", ShortcutLocation::QuickLaunch, link, "d", {}, "/tmp", "sub"));
  EXPECT_EQ(link, GetQuickLaunchDir() + "/sub/a.b.desktop") << "a dot elsewhere counts as an extension";
  std::string none = "unchanged";
  EXPECT_FALSE(CreateShortcut("/bin/true", "x", 7, none, "", {}, ""));
  EXPECT_EQ(none, "unchanged");
}

// The shortcut goes where the desktop's own settings put the desktop; without a setting
// into ~/Desktop, made for the user alone when it is missing, never loose into the home.
TEST_F(DesktopShortcut, GoesToTheDesktopFolderTheSettingsNameElseToDesktopMadeForTheUser) {
  struct {
    const char* Name;
    const char* UserDirs;  // null: no user-dirs.dirs
    const char* Folder;    // below the home folder
  } const cases[] = {
      {"no settings, no folder", nullptr, "/Desktop"},
      {"settings without a desktop", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/Desktop"},
      {"a translated desktop", "# xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/Schreibtisch"},
      {"the desktop is the home folder", "XDG_DESKTOP_DIR=\"$HOME/\"\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(Home + "/Desktop");
    std::filesystem::remove_all(Home + "/config/user-dirs.dirs");
    if (c.UserDirs) {
      std::filesystem::create_directories(Home + "/config");
      wizardtest::WriteFile(Home + "/config/user-dirs.dirs", c.UserDirs);
    }
    std::string link;
    ASSERT_TRUE(CreateShortcut("/bin/true", "run", ShortcutLocation::Desktop, link, "", {}, ""));
    EXPECT_EQ(link, Home + c.Folder + "/run.desktop");
    EXPECT_TRUE(FileExists(link));
    if (std::string(c.Folder) == "/Desktop") {
      struct stat st {};
      ASSERT_EQ(::stat((Home + "/Desktop").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "a new desktop folder is the user's alone";
    }
    std::filesystem::remove(link);
  }
}

// The dialog tells the user where the shortcut was written.
TEST_F(DesktopShortcut, TheDialogSaysWhereTheShortcutWasWritten) {
  std::string link;
  guitest::TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) { guitest::Click(d, "&OK"); });
  dialogs.ThenClick("OK");
  ASSERT_TRUE(TfmCreateDesktopShortcut::ShowCreateShortcutDialog("nightly", Home + "/p.xml", Home + "/log.txt", nullptr,
                                                                 &link));
  EXPECT_EQ(link, Home + "/Desktop/nightly.desktop");
  EXPECT_TRUE(FileExists(link));
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_EQ(dialogs.Seen[1], "Information: The shortcut has been written to '" + link + "'.");
}

TEST_F(DesktopShortcut, RefusesNamesThatLeaveTheFolderAndReportsAFailedWrite) {
  std::string link;
  for (const char* name : {"", "  ", "../evil", "a/b"})
    EXPECT_THROW(CreateShortcut("/bin/true", name, ShortcutLocation::Desktop, link, "", {}, ""), Exception) << name;
  EXPECT_THROW(CreateShortcut("/bin/true", "x", ShortcutLocation::Desktop, link, "", {}, "", "../up"), Exception);
  // A desktop folder that is a file cannot hold the entry: the failure is raised.
  wizardtest::WriteFile(Home + "/Desktop", "not a folder");
  std::filesystem::create_directories(Home + "/config");
  wizardtest::WriteFile(Home + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop/sub\"\n");
  EXPECT_THROW(CreateShortcut("/bin/true", "x", ShortcutLocation::Desktop, link, "", {}, ""), Exception);
}

// Run from the build tree, the wizard finds the console program built there, beside no
// program and on no PATH. Where the tree holds none either, the shortcut is refused with
// that message before its dialog opens.
TEST_F(DesktopShortcut, TheConsoleProgramIsFoundInTheBuildTreeAndWithoutOneNoDialogOpens) {
  testenv::EnvOverride env;
  env.Set("PATH", testenv::MakeTempDir("empty-path"));
  const std::string capp = ConsoleProgramFile();
  EXPECT_EQ(ExtractFileName(capp), "Tarvosk_capp");
  EXPECT_TRUE(FileExists(capp)) << capp;
  EXPECT_NE(ExtractFileDir(capp), ExcludeTrailingPathDelimiter(GetApplicationDir())) << "not beside the tests";

  struct TRestore {
    std::string Previous;
    ~TRestore() { SetBuildTreeConsoleProgram(Previous); }
  } restore{SetBuildTreeConsoleProgram(ExtractFileDir(capp) + "/gone/Tarvosk_capp")};
  const std::string missing = "The console program \"Tarvosk_capp\" is installed neither beside this program (" +
                              ExcludeTrailingPathDelimiter(GetApplicationDir()) +
                              ") nor on the PATH, so no shortcut can start it.";
  try {
    ConsoleProgramFile();
    ADD_FAILURE() << "a console program was found";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), missing);
  }
  std::string link = "unchanged";
  {
    guitest::TScriptedDialogs dialogs;  // a shortcut dialog would find no answer and fail the test
    dialogs.ThenClick("OK");
    EXPECT_FALSE(
        TfmCreateDesktopShortcut::ShowCreateShortcutDialog("", Home + "/p.xml", Home + "/log.txt", nullptr, &link));
    EXPECT_EQ(dialogs.Seen, (std::vector<std::string>{"Error: " + missing}));
  }
  EXPECT_EQ(link, "unchanged");
}

// The console run's arguments: the log switch decides whether the log file and /O follow.
TEST_F(DesktopShortcut, ConsoleOptionsMakeTheConsoleProgramsArguments) {
  TConsoleOptionsFrame frame;
  EXPECT_TRUE(frame.GetEnableLog());
  EXPECT_EQ(frame.GetLogFile(), "log.txt");
  frame.SetProjectFile(" /p/a \"b\".xml ");
  frame.SetLogFile("/l/run log.txt");
  EXPECT_EQ(frame.ConsoleArguments(), (std::vector<std::string>{"/p/a \"b\".xml", "-log=/l/run log.txt", "/O"}));
  frame.cbOpenLogFile->setChecked(false);
  EXPECT_EQ(frame.ConsoleArguments(), (std::vector<std::string>{"/p/a \"b\".xml", "-log=/l/run log.txt"}));
  frame.cbOpenLogFile->setChecked(true);
  frame.cbEnableLog->setChecked(false);
  EXPECT_FALSE(frame.edLogFile->isEnabled());
  EXPECT_FALSE(frame.cbOpenLogFile->isEnabled());
  EXPECT_EQ(frame.ConsoleArguments(), (std::vector<std::string>{"/p/a \"b\".xml"})) << "/O needs the log";
}

}  // namespace
