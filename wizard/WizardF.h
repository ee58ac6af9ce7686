#pragma once
// TfmWizard, the migration wizard over the frame, and TfmMyWizard, the main window of
// Tarvosk (MySQL as the target). They give the frame its product texts, the preferences
// dialog and the run log page; the migration pages are inserted between the welcome and
// the summary page. UI thread only.
#include <memory>

#include "BaseWizardF.h"
#include "WizardModel.h"

class QTextEdit;

class TfmWizard : public TfmBaseWizard {
  Q_OBJECT
 public:
  TfmWizard(std::unique_ptr<TWizardModel> model, QWidget* parent = nullptr);
  TWizardModel& WizardModel() const { return static_cast<TWizardModel&>(Model()); }
  QTextEdit* meTransferDataLog = nullptr;

 protected:
  void InitPages() override;
  void FillWelcomePage() override;
  void ShowPreferences() override;
};

class TfmMyWizard : public TfmWizard {
  Q_OBJECT
 public:
  explicit TfmMyWizard(QWidget* parent = nullptr);
  // Makes the main window and runs its creation chain with the program's arguments.
  static std::unique_ptr<TfmMyWizard> Create(const std::vector<std::string>& arguments = {});

 protected:
  void InitPages() override;
};
