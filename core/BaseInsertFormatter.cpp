#include "BaseInsertFormatter.h"

std::string DataImportModeName(TDataImportMode mode) {
  switch (mode) {
    case TDataImportMode::dimInsertNew:
      return "Insert New";
    case TDataImportMode::dimInsertUpdate:
      return "Insert or Update";
    case TDataImportMode::dimInsertAll:
      return "Insert All";
    case TDataImportMode::dimUpdate:
      return "Update";
  }
  return {};
}

bool TBaseInsertFormatter::IsBlockBreak(TDataSet&, std::string& text) {
  text.clear();
  return false;
}

bool IsNumberLiteral(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool exponent = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, exponent = true;
    if (!exponent) return false;
  }
  return i == s.size();
}
