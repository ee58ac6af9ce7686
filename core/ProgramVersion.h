#pragma once
// The program's version text for the banner and the about box: "a.b  (build n from date)"
// from the product's version override or the program's file version. Any thread.
#include <string>

// Takes the integer before the first "." off the text (the whole text when it has no
// point); 0 when that part is not a number.
int GetVersionPart(std::string& text);
// Format("%d.%d  (build %d from %s)", a, b, d + 10c + 100b + 1000a, build date) of the
// version a.b.c.d; the build date as yyyy-mm-dd.
std::string GetProgramVersionText();
// The same for a given version text and build date.
std::string FormatProgramVersionText(const std::string& version, const std::string& buildDate);
// The date this unit was compiled, as yyyy-mm-dd.
std::string ProgramBuildDate();
