#pragma once
// Syntax provider of PostgreSQL: the PostgreSQL scanners and parser, the comparison
// operators its grammar keeps from beginning an operand, unquoted names folded to lower
// case, the PostgreSQL aggregates and support flags, the catalogue query of a table's
// columns, and the other catalogue work handed to the PostgreSQL routines of the metadata
// loader. The dialect's nodes and extenders are in zqPGSQLNodes.h; the query properties
// dialog is in dialog/. Used by the thread that owns its contexts.
#include <memory>
#include <string>

#include "StringList.h"
#include "zqBaseSyntaxProvider.h"
#include "zqPGSQLNodes.h"
#include "zqSQLContext.h"

struct TPGSQLOperatorTexts;

class TzqPGSQLSyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqPGSQLSyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqPGSQLSyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;
  // The base's assignment, then (from another PostgreSQL provider) its comparison operators
  // and its string reading.
  void Assign(const TzqBaseSyntaxProvider& source) override;

  // The texts that never begin an operand of an operator expression ("=", "<>", "~~", ...),
  // given to every parser made from now on; a copy is taken, no change is signalled.
  const TStringList& ComparisonOperators() const { return FComparisonOperators; }
  void SetComparisonOperators(const TStringList& ops);

  // How a plain string reads a backslash, as the server's standard_conforming_strings:
  // on (the default, as from PostgreSQL 9.1), an ordinary character; off, it escapes the
  // character after it ('it\'s'). E'' strings read escapes either way.
  bool StandardConformingStrings() const { return FStandardConformingStrings; }
  void SetStandardConformingStrings(bool on);
  // "MAJOR[.MINOR]" of the server (8.4, 9.1, 16, ...): standard_conforming_strings as that
  // version has it by default, off before 9.1, and the version code below. Raises naming the
  // text when it is no version.
  void SetServerVersionText(const std::string& version) override;
  // The server's version code: major * 100 + minor up to 9.6 (905 is 9.5), major * 100 from
  // 10 (1500 is 15); 1700 unless set. From 905 IS, ISNULL and NOTNULL bind looser than the
  // operators and comparisons, before it tighter than the operators (parsing and printing).
  int ServerVersion() const { return FServerVersion; }
  void SetServerVersion(int code);
  bool IsTestsBindLoosely() const override { return FServerVersion >= 905; }
  bool PrefixOperatorsTakeTheRest() const override { return true; }

  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  // The comparison operators, one a line.
  void GetComparisonOperators(TStringList& list) const override;
  void GetCriterionOperators(TStringList& list) const override;
  void GetUnionOperators(TStringList& list) const override;
  bool SupportsBooleanExpressions() const override { return true; }
  bool SupportsNullsOrdering() const override { return true; }
  bool RequiresAsForExpressionAlias() const override { return true; }
  std::string GetDescription() const override { return "PostgreSQL"; }
  // "select <columns or *> from <name> a where 0<>0 limit 1".
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& name) const override;
  // False for the character and bit types, whose size is shown: char, character, varchar,
  // character varying, bit, varbit, bit varying (letter case ignored).
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  int IsSupportConnectedServer(TzqSQLContext& ctx) override;
  void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database) override;
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) override;
  void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) override;
  // The columns of a table or view from pg_attribute and the catalogue tables around it;
  // nothing (and no error) when one of them cannot be read.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The catalogue query LoadFieldsBySQL runs for a schema and an object name: both go in as
  // E'' literals, which read the same whatever standard_conforming_strings says.
  static std::string FieldsQuery(const std::string& schema, const std::string& name);

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
  void SetupParser(TzqBaseParser& parser) const override;

 private:
  TStringList FComparisonOperators;
  std::shared_ptr<const TPGSQLOperatorTexts> FParserOperators;  // the same, made for the parsers
  bool FStandardConformingStrings = true;
  int FServerVersion = 1700;
};
