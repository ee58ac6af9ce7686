#pragma once
// TConsoleOptionsFrame: the settings of a console run of a saved project (the project
// file, whether the run writes a log, the log file, whether the log opens afterwards), and
// the console program's argument vector they make. UI thread only.
#include <string>
#include <vector>

#include "BaseF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TConsoleOptionsFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TConsoleOptionsFrame(QWidget* parent = nullptr);

  QLabel* laProjectFile;
  QLineEdit* edProjectFile;
  QToolButton* bProjectFile;
  QCheckBox* cbEnableLog;
  QLabel* laLogFile;
  QLineEdit* edLogFile;
  QToolButton* bLogFile;
  QCheckBox* cbOpenLogFile;

  std::string GetProjectFile() const;
  void SetProjectFile(const std::string& file);
  std::string GetLogFile() const;
  void SetLogFile(const std::string& file);
  bool GetEnableLog() const;
  bool GetOpenLogFile() const;
  // The arguments of the console program for these settings.
  std::vector<std::string> ConsoleArguments() const;

 signals:
  void Changed();

 private:
  void cbEnableLogClick();
};
