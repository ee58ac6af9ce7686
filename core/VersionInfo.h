#pragma once
// The running program's version strings (the stand-in for a version resource): a program
// declares them once at start with SetVersionResource; a program that declares none has no
// version resource and every lookup gives empty text. Set during start-up, read from any
// thread afterwards.
#include <map>
#include <string>

// Declares the program's version strings ("FileVersion", "ProductName", ...).
void SetVersionResource(const std::map<std::string, std::string>& strings);
// Loads the declared strings into the process-wide table (a no-op when already loaded).
void LoadVersionInfo();
void FreeVersionInfo();
// The value of the name in the table; empty when absent or when there is no resource.
std::string GetVersionString(const std::string& name);
// GetVersionString("FileVersion").
std::string GetFileVersion();
