/*
 * Free functions that keep no state of their own between calls. MatchesExtractFilter turns a name
 * mask into a regular expression through LikePattern and, when that does not compile, calls
 * Compiles on ever longer starts of it to find the place to report. SplitScriptFrom hands the tail
 * of a script to the caller's parser and shifts the places it gets back to the whole text.
 */
#include "WizardLogic.h"

#include <unistd.h>

#include <regex>

#include "BaseSqlParser.h"
#include "Folders.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// Other characters pass through as regular expression syntax, so a mask such as ab[c can fail to
// compile.
std::string LikePattern(const std::string& mask) {
  return StringReplace(StringReplace(mask, "*", ".*"), "?", ".?");
}

bool Compiles(const std::string& pattern) {
  try {
    std::regex(pattern, std::regex::icase);
    return true;
  } catch (const std::regex_error&) {
    // The answer asked for: the pattern is no valid regular expression.
    return false;
  }
}

}  // namespace

bool MatchesExtractFilter(const TExtractFilter& filter, const std::string& name, const std::string& schema) {
  if (filter.ExtractAll) return true;
  if (filter.OnlySchema && Utf8Lower(schema) != Utf8Lower(filter.Schema)) return false;
  // The mask is read only here: a bad one raises nothing under ExtractAll or for a name of another
  // schema.
  if (filter.TablesLike && !filter.Mask.empty()) {
    const std::string pattern = LikePattern(filter.Mask);
    std::regex expression;
    try {
      expression = std::regex(pattern, std::regex::icase);
    } catch (const std::regex_error&) {
      // The place of the error: the shortest start of the expression that no longer compiles.
      int position = static_cast<int>(pattern.size());
      // A group or bracket still open is no error yet, so each start is also tried with ) and ].
      // The mask a*) becomes a.*) and gives 4, counted in the expression; for ab[c no start fails
      // and the full length stays.
      for (size_t n = 1; n <= pattern.size(); ++n)
        if (!Compiles(pattern.substr(0, n)) && !Compiles(pattern.substr(0, n) + ")") &&
            !Compiles(pattern.substr(0, n) + "]")) {
          position = static_cast<int>(n);
          break;
        }
      throw EBadLikeExpression(
          NamedTextFmt("sBadLikeExpr", "Syntax error in 'like as' expression at position %d", position), position);
    }
    return std::regex_search(name, expression);
  }
  return true;
}

int WizardStepNumber(int pageIndex, bool dataOnly, int migrationTypeIndex, int transferTypeIndex, int dataTablesIndex) {
  if (!dataOnly) return pageIndex;
  if (pageIndex > migrationTypeIndex && pageIndex <= transferTypeIndex) return pageIndex - 1;
  // With the three pages at 4, 6 and 10, page 6 shows 5 and page 10 shows 6, without a gap.
  if (pageIndex >= dataTablesIndex) return pageIndex - 4;
  return pageIndex;
}

std::string DefaultFailedSQLLogFile(const std::string& logDir, const std::string& userDataDir) {
  // An installed program's folder is not the user's to write: the log goes beside the
  // detailed logs, or where that folder cannot be made or written, into the data folder.
  if (!logDir.empty()) {
    ForceDirectories(logDir);
    // Checked after the attempt to make it, since logDir may name a plain file or a read-only
    // folder.
    if (DirectoryExists(logDir) && access(logDir.c_str(), W_OK) == 0)
      return IncludeTrailingPathDelimiter(logDir) + "errors.txt";
  }
  ForceDirectories(userDataDir, 0700);
  return IncludeTrailingPathDelimiter(userDataDir) + "errors.txt";
}

bool IsOleDbForOdbc(const std::string& connectionText) {
  return StartsStr("PROVIDER=MSDASQL", UpperCase(connectionText));
}

std::string ScriptBaseName(const std::string& sourceFileName) {
  std::string name = sourceFileName;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    name = name.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // Reached only when a folder was cut off, so a bare name like sales.v2 stays whole; a leading
    // dot is no extension.
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  }
  return name.empty() ? "new_database" : name;
}

std::vector<TScriptStatement> SplitScriptFrom(const TStringList& lines, int firstLine, TBaseParser& parser) {
  const int first = std::max(1, firstLine);
  int offset = 0;
  TStringList rest;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i < first - 1)
      offset += static_cast<int>(lines[i].size()) + 2;
    else
      rest.Add(lines[i]);
  }
  parser.ParseLines(rest);
  std::vector<TScriptStatement> statements;
  for (int i = 0; i < parser.GetStatementCount(); ++i) {
    const TBaseStatement* s = parser.GetStatement(i);
    if (s->IsEmpty() || s->IsDelimiter()) continue;
    TScriptStatement statement;
    statement.Line = s->Line + first - 1;
    statement.Start = s->StartPos + offset;
    statement.Length = s->EndPos - s->StartPos;
    statement.Text = s->GetText();
    statements.push_back(std::move(statement));
  }
  return statements;
}
