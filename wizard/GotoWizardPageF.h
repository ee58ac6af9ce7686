#pragma once
// TfmGotoWizardPage: after a project load, lets the user jump to a page of the wizard (one
// radio button per offered page); OK is enabled once a page is picked. UI thread only.
#include <string>
#include <vector>

#include "BaseF.h"
#include "BaseWizardModel.h"

class QCheckBox;
class QLabel;
class QRadioButton;

// The dialog's logic: the text, the entries, the picked entry.
struct TGotoWizardPageModel {
  std::string ProjectLoadedText;  // "Project file %s has been successfully loaded. ..."
  std::vector<TGotoPageEntry> Entries;
  int Selected = -1;
  void Init(const std::string& fileName, const std::vector<TGotoPageEntry>& entries);
  bool OkEnabled() const { return Selected != -1; }
  // Height of the design: 8 + 30 per entry + 200.
  int DialogHeight() const { return 8 + 30 * static_cast<int>(Entries.size()) + 200; }
};

class TfmGotoWizardPage : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmGotoWizardPage(QWidget* parent = nullptr);
  // Shows the dialog; true with the picked entry's index on OK, else index -1.
  bool Execute(const std::string& fileName, const std::vector<TGotoPageEntry>& entries, int& index,
               bool& dontShowAgain);

  TGotoWizardPageModel Model;
  QLabel* laProjectLoaded;
  QLabel* laSpecPage;
  QWidget* paPages;
  QCheckBox* cbDontShowAgain;
  std::vector<QRadioButton*> Radios;
};
