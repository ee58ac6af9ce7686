#pragma once
// What a MySQL server of a given version accepts, answered without a connection: the
// built-in character set table with its collations, the default sizes and decimals of the
// column types, which types take a length or UNSIGNED, and which storage engines exist.
// Used when the target is not connected (a script for a chosen version) and by the schema
// convertor. Pure functions over constant tables; any thread.
#include <cstdint>
#include <string>

#include "MySQLFields.h"
#include "MySQLMeta.h"

class TStringList;

// Charset names compare without letter case.
void FillMyCharsetList(TStringList& list);
void GetMyCharsetCollationList(const std::string& charset, TStringList& list);
// The default collation first, then the others sorted.
void GetMyCharsetCollations(const std::string& charset, TStringList& list);
std::string GetMyCharsetDefaultCollation(const std::string& charset);
std::string FindMyCharsetByCollation(const std::string& collation);
// "latin1 (ISO 8859-1 West European)"; an unknown name comes back unchanged.
std::string GetMyCharsetDisplayName(const std::string& charset);
// The text before the first " (", or the whole text.
std::string ExtractMyCharsetName(const std::string& displayName);

int GetMyTypeDefaultSize(TMyFieldType type);
int GetMyTypeDefaultDecimals(TMyFieldType type);
bool MyTypeAllowsUnsignedByVersion(TMyFieldType type, int32_t version);
bool MyTypeHasLengthByVersion(TMyFieldType type, int32_t version);
bool IsMyTableTypeSupported(TMyTableType tableType, int32_t version);
