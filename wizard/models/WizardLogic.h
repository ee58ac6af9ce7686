#pragma once
// The migration wizard's rules that need no window: which tables the extraction options
// let through, the step numbers the header shows, the default script file, and the split
// of the database script into the statements the script page executes, with their places
// in the whole text. Widget-free.
#include <string>
#include <vector>

#include "Exception.h"

class TBaseParser;
class TStringList;

// The extraction options of the wizard.
struct TExtractFilter {
  bool ExtractAll = true;
  bool OnlySchema = false;
  std::string Schema;
  bool TablesLike = false;
  std::string Mask;
};

// A name mask that is no valid expression; Position is 1-based in the expression.
class EBadLikeExpression : public Exception {
 public:
  EBadLikeExpression(const std::string& message, int position) : Exception(message), Position(position) {}
  int Position;
};

// With "Extract all" every table; with the schema filter only tables of that schema (letter
// case ignored); with the name filter and a mask, names holding the mask anywhere ("*" any
// text, "?" at most one character, letter case ignored). Raises EBadLikeExpression.
bool MatchesExtractFilter(const TExtractFilter& filter, const std::string& name, const std::string& schema);

// The step number of a page: its index, except in data-only mode: pages after the
// migration type page up to the transfer type page show index - 1, pages from the data
// tables page on index - 4.
int WizardStepNumber(int pageIndex, bool dataOnly, int migrationTypeIndex, int transferTypeIndex, int dataTablesIndex);

// The upper-cased text begins with "PROVIDER=MSDASQL".
bool IsOleDbForOdbc(const std::string& connectionText);

// The failed-SQL log the options page offers when none is set: "errors.txt" in the folder of
// the detailed logs (logDir, made when missing), else, where it is not set or cannot be
// written, in the user's data folder (made when missing). Never the program's folder.
std::string DefaultFailedSQLLogFile(const std::string& logDir, const std::string& userDataDir);

// The script file's name for a source: the file name without folder and extension of a
// file source, or "new_database".
std::string ScriptBaseName(const std::string& sourceFileName);

// One statement of the script as the script page runs it: its first line (1-based in the
// whole script), its start (1-based character offset in the whole text, every line counting
// its length and 2 for its line break) and length, and its text.
struct TScriptStatement {
  int Line = 0;
  int Start = 0;
  int Length = 0;
  std::string Text;
};
// The statements of the lines from firstLine (1-based) on, split by the parser; empty
// pieces (blanks, comments, DELIMITER commands) are left out.
std::vector<TScriptStatement> SplitScriptFrom(const TStringList& lines, int firstLine, TBaseParser& parser);
