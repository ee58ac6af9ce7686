#pragma once
// TfmAbout: the about box with the program's title, icon, version text and the maker's and
// the product's web pages. ShowAboutBox makes, runs and frees it. UI thread only.
#include "BaseF.h"

class QLabel;
class TAPLinkLabel;

class TfmAbout : public TfmBase {
  Q_OBJECT
 public:
  explicit TfmAbout(QWidget* parent = nullptr);
  QLabel* imAppIcon;
  QLabel* laAppName;
  QLabel* laVersion;
  TAPLinkLabel* laCompanyHomePage;
  TAPLinkLabel* laProductHomePage;
  QPushButton* bOK;

 protected:
  // OK is also the cancel button: Esc closes with result 1 too.
  void reject() override { done(1); }
};

void ShowAboutBox(QWidget* parent = nullptr);
// The version text of the about box and the welcome page: "a.b  (build n from date)".
QString GetVersionText();
