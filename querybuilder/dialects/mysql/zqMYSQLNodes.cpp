/*
 * Prints the MySQL-only parts of a syntax tree back to SQL and copies their settings from one node
 * to another. The INTO clauses are nodes of their own, while the extenders are attached to general
 * nodes and receive the extended node as an argument when it prints. The SELECT extender then
 * drives the block's own piece builders in its own order, and the list and string extenders write
 * words around the node's DoBuildSQL. Everything goes to one shared builder, whose indentation
 * must be back at its starting level when a clause ends. MySQLExtender is the way in for code that
 * reads or sets these parts.
 */
#include "zqMYSQLNodes.h"

#include "Exception.h"
#include "TextUtils.h"

TAST_CLASS_IMPL_ABSTRACT(TMYSQLSelectIntoFile, TastNode)
TAST_CLASS_IMPL(TMYSQLSelectIntoOutfile, TMYSQLSelectIntoFile)
TAST_CLASS_IMPL(TMYSQLSelectIntoDumpFile, TMYSQLSelectIntoFile)
TAST_CLASS_IMPL(TMYSQLSubQuerySelectExpressionExtender, TastExtender)
TAST_CLASS_IMPL(TMYSQLGroupByListExtender, TastExtender)
TAST_CLASS_IMPL(TMYSQLastTokenStringExtender, TastExtender)

namespace {
void Space(TSQLBuilder& b) {
  b.RequestSpace(3);
}

// Separates INTO, LIMIT, PROCEDURE and the lock clause from what precedes them. The block's own
// builders for FROM through ORDER BY are called without it.
void NewPart(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.NewLineOrSpace(f.MainPartsFromNewLine(), 1);
}

// " Terminated By 'x'" and the like, each word after a space.
void Option(TSQLBuilder& b, TSQLBuilderSelectFormat& f, std::initializer_list<const char*> words, TastNode* value) {
  for (const char* w : words) {
    Space(b);
    b.WriteKeyword(w);
  }
  Space(b);
  value->BuildSQL(b, f);
}
}  // namespace

// --- INTO ---

TMYSQLSelectIntoFile::TMYSQLSelectIntoFile(TastContext* ctx) : TastNode(ctx) {
  // This runs before any derived constructor body, so the file name field is added ahead of the
  // OUTFILE value fields.
  FFileNameIdx = AddField(&StaticClass());
}

// Returns with the indent still raised, so that options printed by the caller fall under it. Each
// DoBuildSQL that calls this must end with one DecIndent.
void TMYSQLSelectIntoFile::BuildHeadSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f, const char* kind) {
  if (!b.AtLineStart()) Space(b);  // a part on a line of its own starts there
  b.WriteKeyword("Into");
  Space(b);
  b.WriteKeyword(kind);
  Space(b);
  b.IncIndent(f.IndentInPart());
  // With no file name the head still prints. The space requested above and the one requested
  // before Fields then come out as a single space.
  if (FileName()) FileName()->BuildSQL(b, f);
}

TMYSQLSelectIntoOutfile::TMYSQLSelectIntoOutfile(TastContext* ctx) : TMYSQLSelectIntoFile(ctx) {
  FFieldsTerminatedByIdx = AddField(&StaticClass());
  FFieldsEnclosedByIdx = AddField(&StaticClass());
  FFieldsEscapedByIdx = AddField(&StaticClass());
  FLinesStartingByIdx = AddField(&StaticClass());
  FLinesTerminatedByIdx = AddField(&StaticClass());
}

void TMYSQLSelectIntoOutfile::DoAssign(const TastNodeBase* source) {
  TMYSQLSelectIntoFile::DoAssign(source);
  // Optionally is a plain member, not a field added through AddField, so it is copied by hand. A
  // source of another class leaves it as it was.
  if (auto* s = dynamic_cast<const TMYSQLSelectIntoOutfile*>(source)) Optionally = s->Optionally;
}

void TMYSQLSelectIntoOutfile::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildHeadSQL(b, f, "Outfile");
  // Fields is written once, ahead of whichever of the three values comes first. Optionally is not
  // part of the test, because it can't stand without an Enclosed By value.
  if (FieldsTerminatedBy() || FieldsEnclosedBy() || FieldsEscapedBy()) {
    Space(b);
    b.WriteKeyword("Fields");
    if (FieldsTerminatedBy()) Option(b, f, {"Terminated", "By"}, FieldsTerminatedBy());
    if (FieldsEnclosedBy()) {
      if (Optionally) {
        Space(b);
        b.WriteKeyword("Optionally");
      }
      Option(b, f, {"Enclosed", "By"}, FieldsEnclosedBy());
    }
    if (FieldsEscapedBy()) Option(b, f, {"Escaped", "By"}, FieldsEscapedBy());
  }
  if (LinesStartingBy() || LinesTerminatedBy()) {
    Space(b);
    b.WriteKeyword("Lines");
    if (LinesStartingBy()) Option(b, f, {"Starting", "By"}, LinesStartingBy());
    if (LinesTerminatedBy()) Option(b, f, {"Terminated", "By"}, LinesTerminatedBy());
  }
  // Closes the indent that BuildHeadSQL left open.
  b.DecIndent();
}

void TMYSQLSelectIntoDumpFile::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildHeadSQL(b, f, "Dumpfile");
  b.DecIndent();
}

// --- SELECT block ---

TMYSQLSubQuerySelectExpressionExtender::TMYSQLSubQuerySelectExpressionExtender(TastContext* ctx) : TastExtender(ctx) {
  FIntoClauseIdx = AddField(&StaticClass());
  FLimitClauseIdx = AddField(&StaticClass());
  FProcedureCallIdx = AddField(&StaticClass());
}

void TMYSQLSubQuerySelectExpressionExtender::DoAssign(const TastNodeBase* source) {
  TastExtender::DoAssign(source);
  if (auto* s = dynamic_cast<const TMYSQLSubQuerySelectExpressionExtender*>(source)) {
    SelectOptions = s->SelectOptions;
    LockMode = s->LockMode;
  }
}

void TMYSQLSubQuerySelectExpressionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  // A node that is not a SELECT block has none of the piece builders used below, so it goes to the
  // base printing.
  if (!block) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  // The index is the bit number, so the order must match TMYSQLSelectOption: msoStraightJoin is 2,
  // or 1 << 1, and prints entry 1. Options 130 (2 + 128) print entries 1 and 7, Straight_Join and
  // SQL_Calc_Found_Rows.
  static const char* const kOptions[] = {"High_Priority",  "Straight_Join",      "SQL_Small_Result",
                                         "SQL_Big_Result", "SQL_Buffer_Result",  "SQL_Cache",
                                         "SQL_No_Cache",   "SQL_Calc_Found_Rows"};
  b.WriteKeyword("Select");
  b.IncIndent(f.IndentInPart());
  block->BuildSelectModeSQL(b, f);
  for (int bit = 0; bit < 8; ++bit)
    if (SelectOptions & (1 << bit)) {
      Space(b);
      b.WriteKeyword(kOptions[bit]);
    }
  if (f.NewLineAfterPartKeywords()) b.NewLine();
  block->BuildSelectItemsSQL(b, f);
  // The indent covers the mode, options and items only; INTO starts at the outer level and raises
  // its own.
  b.DecIndent();
  if (IntoClause()) {
    NewPart(b, f);
    IntoClause()->BuildSQL(b, f);
  }
  block->BuildFromSQL(b, f);
  block->BuildWhereSQL(b, f);
  block->BuildGroupBySQL(b, f);
  block->BuildHavingSQL(b, f);
  block->BuildOrderBySQL(b, f);
  if (LimitClause()) {
    NewPart(b, f);
    LimitClause()->BuildSQL(b, f);
  }
  if (ProcedureCall()) {
    NewPart(b, f);
    b.WriteKeyword("Procedure");
    Space(b);
    b.IncIndent(f.IndentInPart());
    ProcedureCall()->BuildSQL(b, f);
    b.DecIndent();
  }
  // Any LockMode other than these two, mlmNone included, prints nothing and starts no new part.
  if (LockMode == mlmForUpdate || LockMode == mlmLockInShareMode) {
    NewPart(b, f);
    b.IncIndent(f.IndentInPart());
    if (LockMode == mlmForUpdate) {
      b.WriteKeyword("For");
      Space(b);
      b.WriteKeyword("Update");
    } else {
      for (const char* w : {"Lock", "In", "Share"}) {
        b.WriteKeyword(w);
        Space(b);
      }
      b.WriteKeyword("Mode");
    }
    b.DecIndent();
  }
}

// --- GROUP BY ---

void TMYSQLGroupByListExtender::DoAssign(const TastNodeBase* source) {
  TastExtender::DoAssign(source);
  if (auto* s = dynamic_cast<const TMYSQLGroupByListExtender*>(source)) WithRollup = s->WithRollup;
}

void TMYSQLGroupByListExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The list prints in its own form first, so With Rollup lands after the last grouping item.
  node->DoBuildSQL(b, f);
  if (!WithRollup) return;
  Space(b);
  b.WriteKeyword("With");
  Space(b);
  b.WriteKeyword("Rollup");
}

// --- Strings ---

TMYSQLastTokenStringExtender::TMYSQLastTokenStringExtender(TastContext* ctx) : TastExtender(ctx) {
  FCharacterSetIdx = AddField(&StaticClass());
  FCollationIdx = AddField(&StaticClass());
}

void TMYSQLastTokenStringExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // No space is requested after the introducer, which keeps _latin1'x' together. Either part may
  // be missing without affecting the other.
  if (CharacterSet()) CharacterSet()->BuildSQL(b, f);
  node->DoBuildSQL(b, f);
  if (!Collation()) return;
  Space(b);
  b.WriteKeyword("Collate");
  Space(b);
  Collation()->BuildSQL(b, f);
}

namespace {
template <class E>
E& ExtenderOf(TastNode& node) {
  // A null extender and one of another class both fail the cast and raise. The reference points
  // into the node's current extender, so it should not be kept across a change of syntax provider.
  if (auto* e = dynamic_cast<E*>(node.Extender())) return *e;
  throw Exception(Format("%s has no MySQL extender: it was made under another dialect", node.ClassName()));
}
}  // namespace

TMYSQLSubQuerySelectExpressionExtender& MySQLExtender(TSQLSubQuerySelectExpression& block) {
  return ExtenderOf<TMYSQLSubQuerySelectExpressionExtender>(block);
}
TMYSQLGroupByListExtender& MySQLExtender(TSQLGroupByList& list) {
  return ExtenderOf<TMYSQLGroupByListExtender>(list);
}
TMYSQLastTokenStringExtender& MySQLExtender(TastTokenString& text) {
  return ExtenderOf<TMYSQLastTokenStringExtender>(text);
}

std::string MySQLUnquoteString(const std::string& literal) {
  // A lone quote character is too short to hold a pair and comes back as it is.
  if (literal.size() < 2 || (literal[0] != '\'' && literal[0] != '"')) return literal;
  const char quote = literal[0];
  std::string out;
  // The last character is taken to be the closing quote, so the loop stops before it and no
  // lookahead may reach it.
  const size_t end = literal.size() - 1;
  for (size_t i = 1; i < end; ++i) {
    char c = literal[i];
    // Only the kind of quote that opened the literal collapses: 'a''b' gives a'b, while "a''b"
    // keeps both single quotes.
    if (c == quote && i + 1 < end && literal[i + 1] == quote) {
      out += quote;
      ++i;
    } else if (c == '\\' && i + 1 < end) {
      // Steps past the backslash, so the escaped character is consumed here and can't be read
      // again as a quote or as another escape.
      char e = literal[++i];
      switch (e) {
        case '0':
          out += '\0';
          break;
        case 'b':
          out += '\b';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'Z':
          out += '\x1a';
          break;
        case '%':
        case '_':
          // The backslash stays so that a LIKE pattern still matches a literal percent sign or
          // underscore.
          out += '\\';
          out += e;
          break;
        default:
          out += e;
          break;
      }
    } else {
      out += c;
    }
  }
  return out;
}
