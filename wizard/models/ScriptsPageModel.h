#pragma once
// The state, rules and texts of the migration wizard's additional scripts page, free of
// widgets: the scripts run on the source and the target before and after the import, and
// whether a failing "before" script aborts the import. The page is a tree of script types
// beside one page per script; a row is drawn bold when its script holds text, and only the
// shown script's editor is enabled. TfmWizard binds its widgets to it. UI thread only.
#include <string>
#include <vector>

#include "CoreMeta.h"
#include "MigrationPageModels.h"
#include "ProfileClasses.h"
#include "SQLDialect.h"

// What a row of the script type tree (and the page beside it) stands for. Root is the
// hint shown for the two database rows.
enum class TUserScriptKind { Root, SourceBefore, SourceAfter, DestBefore, DestAfter };

class TScriptsPageModel : public TMigrationPageModel {
 public:
  TScriptsPageModel();

  // The scripts as the project stores them.
  TUserScripts Scripts;
  // The page shown beside the tree.
  TUserScriptKind Shown = TUserScriptKind::Root;

  // The lines of a script (Root has none and raises).
  TStringList& Lines(TUserScriptKind kind);
  const TStringList& Lines(TUserScriptKind kind) const;
  // Whether the script's side aborts on an error; only "before" scripts have the box.
  static bool HasAbortBox(TUserScriptKind kind);
  bool& AbortOnError(TUserScriptKind kind);

  // The row of the script is drawn bold: the script holds text.
  bool HasText(TUserScriptKind kind) const;
  // Only the shown script's editor takes input.
  bool EditorEnabled(TUserScriptKind kind) const { return kind != TUserScriptKind::Root && kind == Shown; }
  // The page is offered in data-only runs only.
  void SetDataOnly(bool dataOnly) { TabVisible = dataOnly; }

  // The source scripts' editors: the dialect of the source's server kind (standard SQL for
  // a kind without its own) and the source's table names, which they draw and complete.
  static TSQLDialect SourceDialect(TServerKind kind);
  struct TSourceEditing {
    TSQLDialect Dialect = TSQLDialect::sqlStandard;
    std::vector<std::string> Tables;
  };
  static TSourceEditing SourceEditing(const TCoreDatabase* source);

  // ---- texts ----
  struct TTreeRow {
    std::string Caption;
    TUserScriptKind Kind;
    bool Script;  // a script row (child), or a database row (top)
  };
  // "Source database" with "Before import" and "After import", then "<server> database"
  // with the same two, in tree order (each top row followed by its children).
  static std::vector<TTreeRow> Tree(const std::string& server);
  // The caption over a script's editor ("Source database script before import:").
  static std::string EditorCaption(TUserScriptKind kind, const std::string& server);
  static std::string Hint();
  static std::string AbortCaption();
};
