#pragma once
// TfmCreateDesktopShortcut ("Create Shortcut on the Desktop"): the shortcut's name and the
// console run's settings; OK writes a desktop entry that starts the console program on the
// project. A failure to write it is shown and keeps the dialog open. UI thread only.
#include <string>

#include "BaseF.h"

class QLabel;
class QLineEdit;
class QGroupBox;
class TConsoleOptionsFrame;

class TfmCreateDesktopShortcut : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmCreateDesktopShortcut(QWidget* parent = nullptr);

  QLabel* laShortcutName;
  QLineEdit* edShortcutName;
  QGroupBox* gbConsoleOptions;
  TConsoleOptionsFrame* ConsoleOptionsFrame;

  std::string GetShortcutName() const;
  void SetShortcutName(const std::string& name);
  // The file written by the last OK.
  const std::string& LinkFile() const { return FLinkFile; }

  // Shows the dialog (an empty name proposes "<project name> (<product title>)"); true when
  // it closed with OK, the shortcut then written (its file in linkFile when given). Without
  // a console program to start, says so and opens no dialog.
  static bool ShowCreateShortcutDialog(const std::string& shortcutName, const std::string& projectFile,
                                       const std::string& logFile, QWidget* parent = nullptr,
                                       std::string* linkFile = nullptr);

 protected:
  bool CloseQueryOk() override;

 private:
  void UpdateActions();
  std::string FLinkFile;
};

// The console program the shortcut starts: beside the running program, else on the PATH,
// else, for a program run from the build tree, the one built there. Raises Exception
// saying that it is not installed when none holds it.
std::string ConsoleProgramFile();
// The console program of the build tree that ConsoleProgramFile falls back to (empty: none);
// tests name a missing file to stand for a tree without one. Returns the one before.
std::string SetBuildTreeConsoleProgram(const std::string& file);
