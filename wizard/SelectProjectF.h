#pragma once
// TfmSelectProject ("Open an existing Project file"): the recent project files, led by the
// "More Files..." entry that asks for the file browser, with the summary of the focused
// file beside them; the choice can be switched off for later starts. TSelectProjectModel
// holds its logic. UI thread only.
#include <string>
#include <vector>

#include "BaseF.h"
#include "MigrateClassFactory.h"

class QCheckBox;
class QLabel;
class QTextEdit;
class QTreeWidget;
class TStringList;

class TSelectProjectModel {
 public:
  explicit TSelectProjectModel(const TBaseAppClassFactory& factory) : FFactory(factory) {}
  // The entries: "More Files..." first, then the recent files in their order.
  void Fill(const TStringList& recent);
  const std::vector<std::string>& Entries() const { return FEntries; }
  const std::string& MoreFilesText() const { return FMoreFilesText; }
  bool IsMoreFiles(int index) const { return index == 0; }
  // Writes the summary of an entry: the browse hint, or the project's description. A file
  // that cannot be read or described raises; the caller shows the message.
  void Describe(int index, IProjectSummaryView& view) const;

 private:
  const TBaseAppClassFactory& FFactory;
  std::string FMoreFilesText;
  std::vector<std::string> FEntries;
};

class TfmSelectProject : public TfmBaseDialog, public IProjectSummaryView {
  Q_OBJECT
 public:
  TfmSelectProject(const TBaseAppClassFactory& factory, QWidget* parent = nullptr);
  void Fill(const TStringList& recent);
  int FocusedIndex() const;
  void AddHeader(const std::string& text) override;
  void AddLine(const std::string& text) override;

  TSelectProjectModel Model;
  QLabel* laLoadProjectHint;
  QTreeWidget* tlRecentProjects;
  QLabel* laProjectDescription;
  QTextEdit* reProjectDescription;
  QCheckBox* cbDontShowAgain;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSummary();
  void AddText(const QString& text, bool bold, const QColor& colour);
};

// Shows the dialog over the recent files. True when the user went on: fileName is the
// chosen file, or browse is set for "More Files...". dontShowAgain is the box either way.
bool ShowSelectProjectDialog(const TBaseAppClassFactory& factory, const TStringList& recent, std::string& fileName,
                             bool& dontShowAgain, bool& browse, QWidget* parent = nullptr);
