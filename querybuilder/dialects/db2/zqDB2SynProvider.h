#pragma once
// Syntax provider of IBM DB2: the DB2 scanner and parser, DB2's aggregate names and set
// operators, its type rules and catalogue queries, and the clause nodes and extenders that
// hold what the dialect-neutral tree has no place for: FETCH FIRST at the end of a SELECT
// block; FOR UPDATE / READ ONLY / FETCH ONLY, OPTIMIZE FOR and the isolation clause at the
// end of a statement; TABLESAMPLE after a table; LATERAL or TABLE and RETURN DATA UNTIL in
// front of a derived table; the TABLE( ... ) form of a table function. Every node of an
// extended class made in a context of this provider carries its extender; the parser and
// the properties dialog write the clauses into it. Used by the thread that owns its contexts.
#include <memory>
#include <string>

#include "zqAST.h"
#include "zqBaseSyntaxProvider.h"
#include "zqSQLContext.h"

// --- Clause nodes ---

// FETCH FIRST [n] ROW/ROWS ONLY; without a count, one row.
class TDB2SQLFetchFirst : public TastNode {
  TAST_CLASS_DECL(TDB2SQLFetchFirst)
  TAST_CHILD(TastTokenNumber, RowCount)
 public:
  explicit TDB2SQLFetchFirst(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// FOR UPDATE [OF column, ...]: the items are TSQLObjectColumn nodes; none means no OF part.
class TDB2SQLForUpdateClause : public TastNodeWithList {
  TAST_CLASS_DECL(TDB2SQLForUpdateClause)
 public:
  using TastNodeWithList::TastNodeWithList;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TDB2SQLForReadOnlyClause : public TastNode {
  TAST_CLASS_DECL(TDB2SQLForReadOnlyClause)
 public:
  using TastNode::TastNode;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TDB2SQLForFetchOnlyClause : public TastNode {
  TAST_CLASS_DECL(TDB2SQLForFetchOnlyClause)
 public:
  using TastNode::TastNode;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// OPTIMIZE FOR n ROW/ROWS.
class TDB2SQLOptimizeForClause : public TastNode {
  TAST_CLASS_DECL(TDB2SQLOptimizeForClause)
  TAST_CHILD(TastTokenNumber, RowCount)
 public:
  explicit TDB2SQLOptimizeForClause(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// WITH RR/RS/CS/UR [USE AND KEEP SHARE/UPDATE/EXCLUSIVE LOCKS].
class TDB2SQLIsolationClause : public TastNode {
  TAST_CLASS_DECL(TDB2SQLIsolationClause)
  TAST_CHILD(TastTokenKeyword, IsolationLevel)
  TAST_CHILD(TastTokenKeyword, LockMode)
 public:
  explicit TDB2SQLIsolationClause(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A non-aggregate function called with DISTINCT before its arguments: the quantifier is
// kept and printed, so that the call keeps its meaning.
class TDB2SQLExpressionFunctionDistinct : public TSQLExpressionFunction {
  TAST_CLASS_DECL(TDB2SQLExpressionFunctionDistinct)
 public:
  using TSQLExpressionFunction::TSQLExpressionFunction;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// --- Extenders ---

class TDB2SQLFromObjectExtender : public TastExtender {
  TAST_CLASS_DECL(TDB2SQLFromObjectExtender)
  TAST_CHILD(TastNodeWithList, TableSample)
 public:
  explicit TDB2SQLFromObjectExtender(TastContext* ctx);
  // The object and its alias, then the TABLESAMPLE clause.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TDB2SQLFromQueryExtender : public TastExtender {
  TAST_CLASS_DECL(TDB2SQLFromQueryExtender)
  TAST_CHILD(TastTokenKeyword, TableKeyword)     // "Lateral" or "Table"
  TAST_CHILD(TastNodeWithList, ReturnDataUntil)  // RETURN DATA UNTIL ... WITHIN
 public:
  explicit TDB2SQLFromQueryExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Prints a table function as TABLE(name(arguments)) alias.
class TDB2SQLFromFunctionExtender : public TastExtender {
  TAST_CLASS_DECL(TDB2SQLFromFunctionExtender)
 public:
  using TastExtender::TastExtender;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TDB2SubQuerySelectExpressionExtender : public TastExtender {
  TAST_CLASS_DECL(TDB2SubQuerySelectExpressionExtender)
  TAST_CHILD(TDB2SQLFetchFirst, FetchFirst)
 public:
  explicit TDB2SubQuerySelectExpressionExtender(TastContext* ctx);
  // The block as it prints itself, then FETCH FIRST after its ORDER BY.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TDB2SQLSelectStatementExtender : public TastExtender {
  TAST_CLASS_DECL(TDB2SQLSelectStatementExtender)
  TAST_CHILD(TastNode, ForClause)  // TDB2SQLForUpdateClause, ...ForReadOnlyClause or ...ForFetchOnlyClause
  TAST_CHILD(TDB2SQLOptimizeForClause, OptimizeFor)
  TAST_CHILD(TDB2SQLIsolationClause, Isolation)
 public:
  explicit TDB2SQLSelectStatementExtender(TastContext* ctx);
  // The statement as it prints itself, then its FOR, OPTIMIZE FOR and isolation clauses.
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The DB2 extender of a node made in a DB2 context; raises when the node has another (a
// node made under another provider cannot hold DB2 clauses).
template <class TExtender>
TExtender& DB2Extender(const TastNode& node) {
  auto* e = dynamic_cast<TExtender*>(node.Extender());
  if (!e)
    throw Exception(std::string(node.ClassName()) + " holds no DB2 clauses: its context's syntax provider is not DB2");
  return *e;
}

// --- The provider ---

class TzqDB2SyntaxProvider : public TzqBaseSyntaxProvider, public TzqCatalogueDialect {
 public:
  explicit TzqDB2SyntaxProvider(void* owner = nullptr);
  const char* ClassName() const override { return "TzqDB2SyntaxProvider"; }
  // False for a word the dialect's servers reserve or read as a value of their own
  // (zqServerWords.h): such a name is printed in quotes.
  bool IsValidIdentifier(const std::string& text) const override;
  bool ReadsAsServerValue(const std::string& word) const override;

  void GetCountFunctionNames(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const override;
  void GetAggregateNames(TSQLQualifiedNamesList& list) const override;
  void GetUnionOperators(TStringList& list) const override;
  bool SupportsNullsOrdering() const override { return true; }
  std::string GetDescription() const override { return "IBM DB2"; }
  std::string GetEmptyResultSQL(const std::string& columns, const std::string& name) const override;
  std::string GetTableFunctionSQL(const std::string& text) const override { return "TABLE(" + text + ")"; }
  // False for the character types, whose size is shown: char, character, varchar, graphic
  // and vargraphic.
  bool IsTypeWithoutLength(const std::string& typeName) const override;

  int IsSupportConnectedServer(TzqSQLContext& ctx) override;
  void GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list, TSQLQualifiedName* database) override;
  void LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                           TSQLQualifiedName* database) override;
  void LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container, TzqMetadataFilter* filter,
                             TSQLQualifiedName* database) override;
  std::unique_ptr<TSQLQualifiedName> GetDefaultDatabaseName(TzqSQLContext& ctx) override;
  void GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) override;
  // The object's columns from sysibm.syscolumns (hidden columns left out); nothing when the
  // catalogue cannot be read.
  void LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) override;
  // The catalogue query LoadFieldsBySQL runs for a schema and a table name.
  static std::string FieldsQuery(const std::string& schema, const std::string& name);

 protected:
  std::unique_ptr<TzqBaseScanner> NewScanner() const override;
  std::unique_ptr<TzqBaseParser> NewParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context) const override;
};
