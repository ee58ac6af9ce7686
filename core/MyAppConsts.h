#pragma once
// The application constants of the MySQL migration program Tarvosk. Its one instance is
// registered with TAppEnumerator when the program starts; the main program makes it the
// current class (SetAppConstsClass(&TMyAppConsts::Instance())) before anything else runs.
#include "MigrateAppConsts.h"

class TMyAppConsts : public TMigrateAppConsts {
 public:
  static const TMyAppConsts& Instance();

  std::string GetShortProductName() const override { return "Tarvosk"; }
  std::string GetProductTitle() const override { return "Tarvosk"; }
  std::string GetProductName() const override { return "Tarvosk"; }
  std::string GetConsoleAppFileName() const override { return "Tarvosk_capp"; }
  std::string GetUniqueMutexName() const override { return "Tarvosk_SingleInstance"; }
  std::string GetHomePage() const override;
  std::string GetSupportAddress() const override;
  std::string GetTargetDBMSName() const override { return "MySQL"; }
  int GetProductCode() const override { return 1; }
};
