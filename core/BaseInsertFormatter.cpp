#include "BaseInsertFormatter.h"

std::string DataImportModeName(TDataImportMode mode) {
  switch (mode) {
    case TDataImportMode::dimInsertNew: return "Insert New";
    case TDataImportMode::dimInsertUpdate: return "Insert or Update";
    case TDataImportMode::dimInsertAll: return "Insert All";
    case TDataImportMode::dimUpdate: return "Update";
  }
  return {};
}

bool TBaseInsertFormatter::IsBlockBreak(TDataSet&, std::string& text) {
  text.clear();
  return false;
}
