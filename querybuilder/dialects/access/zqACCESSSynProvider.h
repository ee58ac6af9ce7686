#pragma once
// Syntax provider of Microsoft Access: the Access scanner and parser with the Jet version
// code their grammar tests (3 or 4: derived tables in FROM need Jet 4), bracketed names,
// names compared without regard to case, Access's aggregate and comparison lists, its join
// and alias rules, the probe of a connected server and the empty-result SQL; and the
// extender of a SELECT block that holds its TOP part and INTO target and prints the block
// the Access way. The program's row filters of Access sources are parsed with it.
// Registered once at start-up; used by the thread that owns its contexts.
#include <cstdint>
#include <memory>
#include <string>

#include "zqAST.h"
#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

enum TzqQBServerVersionMSAccess : uint8_t { svMSJET3, svMSJET4 };

// The Access parts of a SELECT block: the TOP part (a TSQLSubQueryTopRows, or its
// descendant TSQLSubQueryTopPercent) and the INTO target, a qualified name. Prints the block
// as Select, mode, TOP, items, Into, then FROM to ORDER BY as the block itself does.
class TAccessSubQuerySelectExpressionExtender : public TastExtender {
  TAST_CLASS_DECL(TAccessSubQuerySelectExpressionExtender)
  TAST_CHILD(TSQLSubQueryTopRows, TopPart)
  TAST_CHILD(TSQLQualifiedName, IntoTarget)
 public:
  explicit TAccessSubQuerySelectExpressionExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The Access extender of a SELECT block; raises Exception naming the node class when it has
// none (a block made while another dialect's provider was in use).
TAccessSubQuerySelectExpressionExtender& AccessExtender(TSQLSubQuerySelectExpression& block);

class TzqMSAccessSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqMSAccessSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqMSAccessSyntaxProvider"; }
  // The base settings; from another Access provider also its server version and the two
  // catalogue switches.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  TzqQBServerVersionMSAccess ServerVersion() const { return FServerVersion; }
  // Stores the version and signals a change, also when it is the same.
  void SetServerVersion(TzqQBServerVersionMSAccess version);
  // "svMSJET3", "svMSJET4", or the Jet version "3" or "4" (any letter case); raises
  // Exception naming the text and the accepted forms otherwise.
  void SetServerVersionText(const std::string& version) override;
  // Kept, streamed and copied for the catalogue loading; nothing here reads them.
  bool LoadQueriesWithParameters = false;
  bool LoadLinkedTables = true;

  // Names are compared without regard to case, whatever IdentCaseSens says.
  TzqIdentCaseSensitivity GetIdentCaseSens() const override { return icsNonSensitive; }
  std::string GetQuoteBegin() const override { return "["; }
  std::string GetQuoteEnd() const override { return "]"; }
  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  // None: no Access aggregate takes DISTINCT.
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetComparisonOperators(TStringList& list) const override;
  void GetCriterionOperators(TStringList& list) const override;
  // True for a text that begins with "[" or holds no "_": a name with an underscore is
  // written in brackets.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  // "&" binds as "+", "\", "^" and Mod as "*": the grammar's levels.
  int OperatorLevel(const std::string& op) const override;
  bool RequiresJoinBrackets() const override { return true; }
  bool SupportsCrossJoin() const override { return false; }
  bool SupportsBooleanExpressions() const override { return true; }
  bool SupportsDerivedTables() const override { return FServerVersion == svMSJET4; }
  bool SupportsDatabases() const override { return false; }
  bool SupportsSchemas() const override { return false; }
  bool RequiresAsForExpressionAlias() const override { return true; }
  std::string GetUpperFunctionName() const override { return "UCase"; }
  std::string GetDescription() const override { return "MS Access"; }
  // "select top 1 <columns or *> from <name> a where 0<>0".
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& name) const override;

  // The Access probe ("select #01/01/01# as AccessDate"); the base answer only when the
  // probe cannot tell.
  int IsSupportConnectedServer(TzqSQLContext& ctx) override;

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
  // Version code 3 for svMSJET3, 4 for svMSJET4.
  void SetupParser(TzqBaseParser& parser) const override;

 private:
  TzqQBServerVersionMSAccess FServerVersion = svMSJET4;
};
