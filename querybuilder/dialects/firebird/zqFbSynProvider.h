#pragma once
// Syntax provider of Firebird: InterBase's provider (zqIBSynProvider.h) with a server
// version that switches grammar features (CASE from 1.5, derived tables from 2, SIMILAR TO
// from 2.5) and designer flags, the built-in function names, and an empty-result query with
// FIRST 1. Registered once at start-up; used by the thread that owns its contexts.
#include <cstdint>
#include <string>

#include "zqIBSynProvider.h"

enum TzqFirebirdVersion : uint8_t { svFirebird1, svFirebird1_5, svFirebird2, svFirebird2_5 };

class TzqFirebirdSyntaxProvider : public TzqIBBaseSyntaxProvider {
 public:
  explicit TzqFirebirdSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqFirebirdSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  // The base settings; from another Firebird provider its server version too.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  TzqFirebirdVersion ServerVersion() const { return FServerVersion; }
  // A changed version signals a change; the same version signals nothing.
  void SetServerVersion(TzqFirebirdVersion version);
  // "1", "1.0", "1.5", "2", "2.0", "2.5" or "svFirebird1" to "svFirebird2_5"; raises
  // Exception naming the text and the accepted forms otherwise.
  void SetServerVersionText(const std::string& version) override;
  // The code the grammar tests: 10, 15, 20 or 25.
  int ServerVersionCode() const;

  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override;
  // InterBase's aggregates and LIST, which joins the texts of a group.
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  // InterBase's, and SIMILAR TO from Firebird 2.5 on.
  void GetCriterionOperators(TStringList& list) const override;
  bool SupportsDerivedTables() const override { return FServerVersion >= svFirebird2; }
  bool SupportsDerivedTablesInSubQueries() const override { return FServerVersion >= svFirebird2; }
  bool SupportsNullsOrdering() const override { return FServerVersion != svFirebird1; }
  std::string GetDescription() const override { return "Firebird"; }
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& object) const override;
  // 1 when "select * from rdb$relations" runs, 0 when it fails, the base's answer when the
  // metadata provider cannot run SQL.
  int IsSupportConnectedServer(TzqSQLContext& ctx) override;

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
  void SetupParser(TzqBaseParser& parser) const override;

 private:
  TzqFirebirdVersion FServerVersion = svFirebird2;
};
