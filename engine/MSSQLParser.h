#pragma once
// TMSParser: splits SQL Server scripts into batches at the word GO with the SQL
// Server scanner; each batch keeps its layout as written and ends just before its
// GO. Batches holding only comments or blanks give no statement. Each statement
// is classified by its first words (kind 1 to 96, object class, object names).
// One thread at a time.
#include <cstdint>

#include "BaseSqlParser.h"

inline constexpr TMetaClassTag TMSTableClass{"TMSTable"};
inline constexpr TMetaClassTag TMSViewClass{"TMSView"};
inline constexpr TMetaClassTag TMSDefaultClass{"TMSDefault"};
inline constexpr TMetaClassTag TMSIndexClass{"TMSIndex"};
inline constexpr TMetaClassTag TMSRuleClass{"TMSRule"};
inline constexpr TMetaClassTag TMSDomainClass{"TMSDomain"};
inline constexpr TMetaClassTag TMSUDFClass{"TMSUDF"};
inline constexpr TMetaClassTag TMSProcedureClass{"TMSProcedure"};
inline constexpr TMetaClassTag TMSTriggerClass{"TMSTrigger"};
inline constexpr TMetaClassTag TMSUserClass{"TMSUser"};
inline constexpr TMetaClassTag TMSAssemblyClass{"TMSAssembly"};
inline constexpr TMetaClassTag TMSSchemaClass{"TMSSchema"};
inline constexpr TMetaClassTag TMSDDLTriggerClass{"TMSDDLTrigger"};
inline constexpr TMetaClassTag TMSAggregateClass{"TMSAggregate"};
inline constexpr TMetaClassTag TMSSynonymClass{"TMSSynonym"};
inline constexpr TMetaClassTag TMSPartitionSchemeClass{"TMSPartitionScheme"};
inline constexpr TMetaClassTag TMSPartitionFuncClass{"TMSPartitionFunc"};
inline constexpr TMetaClassTag TMSXMLSchemaCollClass{"TMSXMLSchemaColl"};

class TMSStatement : public TBaseStatement {
 public:
  using TBaseStatement::TBaseStatement;
  bool IsQuery() const override { return FKind == 34 || FKind == 65; }
  TMetaClassRef ObjectClass() const override;
  void Analyze() override;
  int Kind() const override { return FKind; }

 private:
  uint8_t FKind = 0;
};

class TMSParser : public TBaseParser {
 public:
  // Positions refer to text itself.
  void ParseText(const std::string& text, std::stop_token stop = {}) override;
  void ParseLines(const TStringList& lines, std::stop_token stop = {}) override;

 private:
  void Parse(const std::string& text, const TStringList& lines, std::stop_token stop);
};

// A batch text as the server gets it: trailing blanks and control characters
// cut, then a final "GO" (alone or after a blank or control character) cut.
std::string CutBatchTerminator(const std::string& text);
