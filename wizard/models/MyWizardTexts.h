#pragma once
// The texts the MySQL wizard shows for the target side: a data type rule in the type
// mapping list, the Description column of the target structure tree, the target values of
// its details grid, and the server version a script is written for. Widget-free.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TCoreFieldMap;
class TMetaItem;

// "DECIMAL(10,2) UNSIGNED": the MySQL type, "(size,scale)" for the types with decimals or
// "(size)" for the types with a length on that version (sizes above 0 only), and UNSIGNED
// when the rule says so and the version allows it.
std::string MyTypeMapText(const TCoreFieldMap& rule, int32_t serverVersion);
// The description of a target column, index or foreign key; empty for anything else.
std::string MyObjectDescription(const TMetaItem* item);
// The target value of a details row (property kinds of ObjDescription.h) beyond name,
// comment and schema; index is the number of a numbered row.
std::string MyDestPropertyValue(const TMetaItem* item, int kind, int index);
// The server version of the script file's "MySQL version" choice ("4.1" and any other
// text: 40101).
int32_t MyScriptServerVersion(const std::string& versionText);

// The lists of the MySQL pages: the script file's character sets (display names of the
// character sets that have an encoding, utf8mb4 right after utf8) with utf8mb4 chosen, since
// the sources' text reaches the wizard as Unicode and utf8mb4 holds every character; the
// storage engines with InnoDB chosen, which keeps a failed block's rows out of the table so
// that the copy's counts stay true; the table character sets after "Default" (the server's).
struct TMyPageLists {
  std::vector<std::string> FileCharsets;
  int FileCharsetIndex = 0;
  std::vector<std::string> Engines;
  int EngineIndex = 0;
  std::vector<std::string> TableCharsets;
};
TMyPageLists MyPageLists();

// The comment lines of the MySQL wizard's pages, under the pages' names (the frame's summary
// and run log pages among them).
const std::vector<std::pair<std::string, std::string>>& MyPageComments();
