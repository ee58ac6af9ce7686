#pragma once
// TMyParser: splits MySQL scripts with the MySQL scanner: statements end at ";"
// outside stored-program bodies or at the delimiter of the last "DELIMITER "
// command. DELIMITER commands come out as statements of their own (IsDelimiter)
// and must not be sent to the server. Each statement is classified by its first
// words (kind, object class, object names). One thread at a time.
#include <cstdint>

#include "BaseSqlParser.h"

inline constexpr TMetaClassTag TMyDatabaseClass{"TMyDatabase"};
inline constexpr TMetaClassTag TMyTableClass{"TMyTable"};
inline constexpr TMetaClassTag TMyIndexClass{"TMyIndex"};
inline constexpr TMetaClassTag TMyUDFClass{"TMyUDF"};
inline constexpr TMetaClassTag TMyViewClass{"TMyView"};
inline constexpr TMetaClassTag TMyProcedureClass{"TMyProcedure"};
inline constexpr TMetaClassTag TMyFunctionClass{"TMyFunction"};
inline constexpr TMetaClassTag TMyTriggerClass{"TMyTrigger"};
inline constexpr TMetaClassTag TMyEventClass{"TMyEvent"};

class TMyStatement : public TBaseStatement {
 public:
  using TBaseStatement::TBaseStatement;
  bool IsQuery() const override;
  TMetaClassRef ObjectClass() const override;
  void Analyze() override;
  int Kind() const override { return FKind; }
  bool IsDelimiter() const override { return FKind == 59; }

 private:
  uint8_t FKind = 0;
};

class TMyParser : public TBaseParser {
 public:
  void ParseText(const std::string& text, std::stop_token stop = {}) override;
  void ParseLines(const TStringList& lines, std::stop_token stop = {}) override;
};
