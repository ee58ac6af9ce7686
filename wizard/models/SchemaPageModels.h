#pragma once
// The state and rules of the migration wizard's target schema pages, free of widgets: the
// database script options (how names are converted, the drop commands, quoting) and the
// database script page (whether the script still has to be executed, whether it is being
// executed, the texts of its button and its comment line). TfmWizard binds its widgets
// to them. UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "MigrationPageModels.h"

class TCoreDBConvertorOptions;

class TScriptOptionsPageModel : public TMigrationPageModel {
 public:
  TScriptOptionsPageModel();
  // Indexes into NameStandards() and NameCases().
  int NamesStandard = 1;
  int NamesCase = 0;
  bool ConvertDefaults = true;
  bool GenerateDropTables = true;
  bool QuoteIdentifiers = true;
  // The target's default storage engine and character set of new tables as the page names
  // them (a MySQL target's); an empty character set is the server's default.
  std::string TableEngine;
  std::string TableCharset;

  // "As Is", "MySQL", "ANSI SQL92", "ANSI SQL99".
  static const std::vector<std::string>& NameStandards();
  // "As is", "Upper", "Lower".
  static const std::vector<std::string>& NameCases();
  // The convertor's name and default options; productOptions sets the target's own
  // options, after which the ANSI standards choose their name rules.
  void ApplyTo(TCoreDBConvertorOptions& options, const std::function<void()>& productOptions) const;
};

class TDatabaseScriptPageModel : public TMigrationPageModel {
 public:
  TDatabaseScriptPageModel();
  // A new source was connected or the destination changed: the script has to be run
  // before the user goes on (outside script mode).
  bool ScriptPending = false;
  bool Executing = false;
  bool StopRequested = false;

  bool CanGoNext() const override { return !Executing; }
  // Next on the page: true when the user may go on; the first refusal clears the
  // pending state, so that a second Next goes on without the script.
  bool MayGoOn(bool scriptMode);
  // The message of a refused Next; target is the destination's product name.
  static std::string ExecuteFirstText(const std::string& target);
  // The comment line of the page.
  static std::string PageComment(bool scriptMode, const std::string& target);
  // "Execute Database Script", or while executing "Stop Execution" and "Stopping...".
  std::string ExecuteButtonCaption() const;
};
