#pragma once
// T-SQL text routines of the SQL Server metadata reader: comment removal, the search
// for a word or keyword outside quoted text and comments, the matching parenthesis,
// the GO batch end, CREATE turned into ALTER, bracketed and owner-qualified names,
// quote doubling for string literals, the type texts of columns and arguments, and
// the recorder of the statements of one batch run. Pure functions of their arguments
// (TBatchEventer belongs to the batch run that made it); any thread may call them.
// Positions are 1-based, 0 means none.
#include <cstdint>
#include <string>

class TStringList;
class TZADOBatchSql;  // only passed through: the batch runner of engine

// The text without its "/* */" and "--" comments; quoted text ('...', "...") and
// bracketed names ([...]) pass unchanged. A "--" comment ends at CR LF; when it
// begins a line its CR LF goes with it. An unclosed comment runs to the end.
std::string RemoveSQLComments(const std::string& text);

// Position of the first occurrence of word in plain text (outside quotes,
// brackets and comments); with wholeWord the characters around it must be word
// delimiters; with ignoreCase letter case is not compared. 0 when none.
int FindSQLWord(const std::string& text, const std::string& word, bool wholeWord, bool ignoreCase);

// The first whole-word, case-sensitive occurrence outside single-quoted strings and
// comments ("--" ends at CR LF); double quotes and brackets are plain characters and
// the full stop is a word delimiter too. 0 when none.
int FindSQLKeyword(const std::string& text, const std::string& word);

// Position of the closing parenthesis that brings the depth back to zero (a closing
// one before any opening one is answered at once); quotes, brackets and comments are
// skipped. 0 when none.
int FindClosingParenthesis(const std::string& text);

// The deletion step of RemoveSQLComments: deletes from start (1-based) up to the
// first marker found at or after searchFrom (1-based), plus the marker when
// includeMarker; without a marker everything from start on.
void DeleteUpTo(std::string& s, int start, const std::string& marker, bool includeMarker, int searchFrom = 0);

// The text without trailing blanks and control characters, ending in "\r\nGO"
// unless its last two characters already are "GO" in any case.
std::string AppendGO(const std::string& text);

// A stored CREATE definition as an ALTER statement: the first CREATE in plain text
// and the delimiter behind it become "ALTER ", and the text ends in GO.
std::string CreateToAlter(const std::string& text);

// Appends item to a list that breaks its line before every perLine-th item: count
// is raised first; an empty text starts with indent. perLine must be at least 1.
void AppendWrapped(std::string& text, const std::string& item, int& count, int perLine, const std::string& indent,
                   const std::string& separator);

// The name between square brackets, every "]" inside it doubled; empty for an empty
// name. A name that arrives with brackets or double quotes of its own is bracketed
// like any other, so that the text always names exactly that one object.
std::string BracketName(const std::string& name);
// "owner.name" text (split at the first full stop before any "(") with both parts
// bracketed; dropDbo leaves out an owner "dbo" (any case).
std::string BracketQualifiedName(const std::string& text, bool dropDbo);
// [owner].[name], or [name] alone for an empty owner or, with omitDbo, owner "dbo".
std::string OwnerQualifiedName(const std::string& name, const std::string& owner, bool omitDbo);
// "[owner]." in front of a table name; empty for an empty owner.
std::string OwnerPrefix(const std::string& owner);
// The owner part of "owner.name"; empty when there is none.
std::string ExtractOwnerName(const std::string& text);
// Every single quote doubled, for the inside of a string literal.
std::string EscapeSQLQuotes(const std::string& text);
// N'text' with the quotes inside doubled: a name or text as a T-SQL string literal.
std::string NQuoted(const std::string& text);

// The EXECUTE AS context of CLR routines and DDL triggers.
enum class TMSExecContext : uint8_t { msecCaller, msecSelf, msecOwner, msecUser };
// "CALLER", "SELF", "OWNER", or the user name as a string literal.
std::string ExecuteAsText(TMSExecContext context, const std::string& userName);

// Same count and every line equal to the one at its index, letter case ignored.
bool SameStringLists(const TStringList& a, const TStringList& b);
// Names compared without letter case as the user reads them.
bool SameNameNoCase(const std::string& a, const std::string& b);

// The column and argument types; msftUserDefined names a user type by its own name.
enum class TMSFieldType : uint8_t {
  msftBigInt,
  msftInt,
  msftSmallInt,
  msftTinyInt,
  msftBit,
  msftDecimal,
  msftNumeric,
  msftMoney,
  msftSmallMoney,
  msftFloat,
  msftReal,
  msftDateTime,
  msftDate,
  msftSmallDateTime,
  msftChar,
  msftVarChar,
  msftText,
  msftNChar,
  msftNVarChar,
  msftNText,
  msftBinary,
  msftVarBinary,
  msftImage,
  msftCursor,
  msftSQLVariant,
  msftTable,
  msftTimestamp,
  msftUniqueIdentifier,
  msftSysName,
  msftXML,
  msftUserDefined
};
constexpr int kMSFieldTypeCount = 31;
// The type name: the table's for built-in types, the user type text for msftUserDefined
// ("Type (Schema)" or "Schema.Type" are split into schema and name with splitSchema);
// bracketed with quote.
std::string MSFieldTypeName(TMSFieldType type, const std::string& userType, bool quote, bool splitSchema);
// The type name with its size: "(p, s)" for decimal and numeric, "(n)" or "(max)" for
// the character and binary types with a size.
std::string MSFieldTypeText(TMSFieldType type, const std::string& userType, int size, int scale, bool quote,
                            bool splitSchema);
// The type of a name ("sys." prefix allowed, any case); msftUserDefined for any other.
TMSFieldType MSFieldTypeFromName(const std::string& name);

// Records the statements of one batch run: the statements already started before the
// pending one, and the pending one. Hooked to the batch runner's before-statement event
// by the script execution; it never skips a statement.
class TBatchEventer {
 public:
  const std::string& ExecutedText() const { return FExecuted; }
  const std::string& PendingText() const { return FPending; }
  // The handler of the batch runner's before-statement event.
  void DoBeforeStatementExec(TZADOBatchSql* sender, const std::string& statement, bool& skip, int& res);
  // Removes leading and trailing CR LF pairs from both texts.
  void TrimTexts();

 private:
  std::string FExecuted;
  std::string FPending;
};
