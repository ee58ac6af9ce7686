#pragma once
// Single values and most-recently-used lists in the user's registry store
// (HKEY_CURRENT_USER), as the connection frames keep their settings. Key paths go from the
// root ("\Software\Orlanek\Tarvosk\MySQLConnection"). Every call opens and closes its own
// registry handle; a missing key or value is never an error (readers answer false, writers
// skip an empty path). A value of another type than the reader expects raises
// ERegistryException. UI thread only.
#include <string>

#include "Registry.h"

class TStringList;

// True and the string when the key exists, opens read-only and holds the value.
bool RegReadStringFrom(TRootKey root, const std::string& key, const std::string& name, std::string& value);
bool RegReadString(const std::string& key, const std::string& name, std::string& value);
void RegWriteString(const std::string& key, const std::string& name, const std::string& value);
bool RegReadInteger(const std::string& key, const std::string& name, int& value);
void RegWriteInteger(const std::string& key, const std::string& name, int value);
// An integer value: non-zero is true.
bool RegReadBool(const std::string& key, const std::string& name, bool& value);
void RegWriteBool(const std::string& key, const std::string& name, bool value);

// A most-recently-used list is a key whose string values "A", "B", "C" ... hold the
// entries, newest first.
// Replaces the list with the key's entries in the order of their value names (letter case
// ignored); an absent key leaves it empty. Nothing at all when list is null or key empty.
void RegLoadMRUList(TStringList* list, const std::string& key);
// Moves newItem to the top of the list (an entry equal but for letter case keeps its own
// text) or inserts it there, drops entries beyond maxCount (when above 0), and rewrites
// the key with exactly the list's entries. An empty newItem leaves the order as it is.
void RegSaveMRUList(TStringList* list, const std::string& newItem, const std::string& key, int maxCount);
