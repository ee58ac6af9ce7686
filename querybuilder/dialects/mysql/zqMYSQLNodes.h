#pragma once
// The MySQL parts of the syntax tree: INTO OUTFILE and INTO DUMPFILE, and the extenders the
// MySQL provider gives to every SELECT block (select options, INTO, LIMIT, PROCEDURE and
// the lock clause, printed in MySQL's order), to every GROUP BY list (WITH ROLLUP) and to
// every string token (character set introducer and COLLATE). Same thread rules as every tree.
#include <cstdint>

#include "zqAST.h"

// Common base of the two INTO clauses: the file name, a string token with its quotes.
class TMYSQLSelectIntoFile : public TastNode {
  TAST_CLASS_DECL(TMYSQLSelectIntoFile)
  TAST_CHILD(TastTokenString, FileName)
 public:
  explicit TMYSQLSelectIntoFile(TastContext* ctx);

 protected:
  // " Into <kind> <file name>", the rest indented.
  void BuildHeadSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, const char* kind);
};

// INTO OUTFILE 'f' [FIELDS ...] [LINES ...]; a value left out is null.
class TMYSQLSelectIntoOutfile : public TMYSQLSelectIntoFile {
  TAST_CLASS_DECL(TMYSQLSelectIntoOutfile)
  TAST_CHILD(TastTokenString, FieldsTerminatedBy)
  TAST_CHILD(TastTokenString, FieldsEnclosedBy)
  TAST_CHILD(TastTokenString, FieldsEscapedBy)
  TAST_CHILD(TastTokenString, LinesStartingBy)
  TAST_CHILD(TastTokenString, LinesTerminatedBy)
 public:
  explicit TMYSQLSelectIntoOutfile(TastContext* ctx);
  // OPTIONALLY of ENCLOSED BY; printed only with an ENCLOSED BY value.
  bool Optionally = false;
  void DoAssign(const TastNodeBase* source) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TMYSQLSelectIntoDumpFile : public TMYSQLSelectIntoFile {
  TAST_CLASS_DECL(TMYSQLSelectIntoDumpFile)
 public:
  using TMYSQLSelectIntoFile::TMYSQLSelectIntoFile;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// Select option bits, in the order of the grammar's alternatives.
enum TMYSQLSelectOption : uint8_t {
  msoHighPriority = 1,
  msoStraightJoin = 2,
  msoSmallResult = 4,
  msoBigResult = 8,
  msoBufferResult = 16,
  msoCache = 32,
  msoNoCache = 64,
  msoCalcFoundRows = 128,
};

// Lock clause of a SELECT block.
enum TMYSQLLockMode : uint8_t { mlmNone, mlmForUpdate, mlmLockInShareMode };

// The MySQL parts of a SELECT block; prints the whole block in MySQL's order: SELECT,
// mode, options, items, INTO, FROM, WHERE, GROUP BY, HAVING, ORDER BY, LIMIT, PROCEDURE,
// lock clause.
class TMYSQLSubQuerySelectExpressionExtender : public TastExtender {
  TAST_CLASS_DECL(TMYSQLSubQuerySelectExpressionExtender)
  TAST_CHILD(TMYSQLSelectIntoFile, IntoClause)
  TAST_CHILD(TSQLLimit, LimitClause)
  TAST_CHILD(TSQLExpressionItem, ProcedureCall)
 public:
  explicit TMYSQLSubQuerySelectExpressionExtender(TastContext* ctx);
  uint8_t SelectOptions = 0;  // TMYSQLSelectOption bits
  uint8_t LockMode = mlmNone;
  bool HasOption(TMYSQLSelectOption o) const { return (SelectOptions & o) != 0; }
  void SetOption(TMYSQLSelectOption o, bool on) { SelectOptions = on ? SelectOptions | o : SelectOptions & ~o; }
  void DoAssign(const TastNodeBase* source) override;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

class TMYSQLGroupByListExtender : public TastExtender {
  TAST_CLASS_DECL(TMYSQLGroupByListExtender)
 public:
  using TastExtender::TastExtender;
  bool WithRollup = false;
  void DoAssign(const TastNodeBase* source) override;
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// _utf8'x' COLLATE utf8_bin: the introducer is written against the string.
class TMYSQLastTokenStringExtender : public TastExtender {
  TAST_CLASS_DECL(TMYSQLastTokenStringExtender)
  TAST_CHILD(TastTokenIdentifier, CharacterSet)
  TAST_CHILD(TastTokenIdentifier, Collation)
 public:
  explicit TMYSQLastTokenStringExtender(TastContext* ctx);
  void BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// The MySQL extender of a node; raises Exception naming the node class when it has none
// (a node made while another dialect's provider was in use).
TMYSQLSubQuerySelectExpressionExtender& MySQLExtender(TSQLSubQuerySelectExpression& block);
TMYSQLGroupByListExtender& MySQLExtender(TSQLGroupByList& list);
TMYSQLastTokenStringExtender& MySQLExtender(TastTokenString& text);

// The text of a MySQL string literal token ('x', "x"): the quotes go, a doubled quote is
// one, and each backslash escape is read as the server reads it (\n, \t, \0, \', ...; \%
// and \_ keep their backslash). A text without a leading quote is returned unchanged.
std::string MySQLUnquoteString(const std::string& literal);
