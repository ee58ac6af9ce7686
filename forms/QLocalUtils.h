#pragma once
// Text helpers of the form localizer: the value form of language files (quoted runs with
// doubled quotes, control characters as "#" and their decimal code between the runs) and
// the comma text of lists. Any thread.
#include <string>

// A line break of A, CR LF, B is stored as "A"#13#10"B". The default quote and code
// characters are the ones the localizer uses.
std::string EncodeLangStr(const std::string& text, char quote = '"', char code = '#');
// Reads the encoded form back; a value that is not in that form (a hand-written plain
// text) is returned unchanged.
std::string DecodeLangStr(const std::string& value, char quote = '"', char code = '#');
// The text without its outer quotes, doubled quotes made single; other texts unchanged.
std::string DequoteLangStr(const std::string& value, char quote = '"');
