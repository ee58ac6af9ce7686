/*
 * Carries the MySQL parts of one SELECT between the syntax tree and plain control states.
 * Construction checks the member and the provider and loads the states; click handlers then
 * recompute enabled flags from the top control down, and Save validates and writes back. Save goes
 * by checked states, not enabled ones, so an OFFSET box left checked under an unchecked LIMIT has
 * no effect. Code that changes a checked state must call the matching handler itself to refresh
 * the enabled flags.
 */
#include "zqQueryPropsMYModel.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqMYSQLNodes.h"
#include "zqMYSQLSynProvider.h"
#include "zqQBQuery.h"
#include "zqQBSelectList.h"
#include "zqSQLContext.h"

namespace {
TSQLSubQuerySelectExpression& BlockOf(TzqUnionSubQuery& member) {
  if (TSQLSubQuerySelectExpression* block = member.SelectNode()) return *block;
  throw Exception("The query has no SELECT block to edit");
}

TzqMYSQLSyntaxProvider& MySQLProviderOf(TzqSQLContext& context) {
  if (auto* p = dynamic_cast<TzqMYSQLSyntaxProvider*>(context.SyntaxProvider())) return *p;
  throw Exception("The MySQL query properties need the MySQL syntax provider");
}

// The select option bits the six boxes edit, box by box.
struct TOptionBox {
  // A pointer to member lets Load and Save walk one table for whichever model they run on. The
  // cache options are not in it, as two bits share one box and a radio pair.
  TzqControlState TzqQueryPropsMYModel::*Box;
  TMYSQLSelectOption Bit;
};
constexpr TOptionBox kOptionBoxes[] = {
    {&TzqQueryPropsMYModel::cbHighPriority, msoHighPriority},
    {&TzqQueryPropsMYModel::cbBigResult, msoBigResult},
    {&TzqQueryPropsMYModel::cbBufferResult, msoBufferResult},
    {&TzqQueryPropsMYModel::cbStraightJoin, msoStraightJoin},
    {&TzqQueryPropsMYModel::cbSmallResult, msoSmallResult},
    {&TzqQueryPropsMYModel::cbCalcFoundRows, msoCalcFoundRows},
};

// Looking at Enabled as well as Checked carries a disabled state down a chain: with LIMIT off,
// cbOffset is disabled but may still be checked, and eOffset is disabled in turn.
void EnableWhen(TzqControlState& control, const TzqControlState& box) {
  control.Enabled = box.Checked && box.Enabled;
}

// An edit's text as a LIMIT number.
int RowCount(const TzqControlState& edit) {
  int64_t v;
  if (!TryStrToInt64(edit.Text, v) || v < 0 || v > INT32_MAX)
    throw EConvertError(Format("'%s' is not a valid row count (a whole number from 0 to 2147483647)", edit.Text));
  return static_cast<int>(v);
}

// A value of INTO OUTFILE into its box and edit.
void LoadValue(TzqControlState& box, TzqControlState& edit, const TastTokenString* value, const char* absent = "") {
  box.Checked = value != nullptr;
  edit.Text = value ? TzqQueryPropsMYModel::Unquote(std::string(value->Text())) : absent;
}
}  // namespace

// Members are initialised in declaration order, so the SELECT block is checked before the
// provider. All four are references, and what they refer to must outlive the model.
TzqQueryPropsMYModel::TzqQueryPropsMYModel(TzqUnionSubQuery& member, TzqSQLContext& context)
    : FMember(member), FContext(context), FBlock(BlockOf(member)), FProvider(MySQLProviderOf(context)) {
  Load();
}

std::string TzqQueryPropsMYModel::Quote(const std::string& text) {
  std::string out = "'";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {  // an escape stays as written; a backslash at the end stands for itself
      out += c;
      // The character after a backslash is copied in the same step, so \' is not doubled; doubling
      // it would leave the literal without a closing quote. For example it's becomes 'it''s',
      // while \' becomes '\''.
      out += i + 1 < text.size() ? text[++i] : '\\';
    } else {
      out += c;
      if (c == '\'') out += '\'';
    }
  }
  return out + "'";
}

std::string TzqQueryPropsMYModel::Unquote(const std::string& literal) {
  if (literal.size() < 2 || (literal[0] != '\'' && literal[0] != '"')) return literal;
  const char q = literal[0];
  std::string out;
  const size_t end = literal.size() - 1;
  for (size_t i = 1; i < end; ++i) {
    const char c = literal[i];
    // Escapes keep their backslash, so Quote can write them back unchanged: 'a''b\'c' shows as
    // a'b\'c. A doubled outer quote is reduced to one, so "f""x" shows as f"x.
    if (c == '\\' && i + 1 < end) {
      out += c;
      out += literal[++i];
    } else if (c == q && i + 1 < end && literal[i + 1] == q) {
      out += q;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void TzqQueryPropsMYModel::Load() {
  TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(FBlock);
  for (const TOptionBox& o : kOptionBoxes) (this->*o.Box).Checked = ext.HasOption(o.Bit);
  // The box is only disabled; its checked state stays as loaded, so Save keeps an
  // SQL_CALC_FOUND_ROWS already in the query.
  cbCalcFoundRows.Enabled = FProvider.ServerVersionNumber() > 40000;

  cbCacheOp.Checked = ext.HasOption(msoCache) || ext.HasOption(msoNoCache);
  cbCacheOpClick();
  // With no cache option the radio defaults stay, so checking the box later starts at SQL_CACHE.
  // If both bits are set, SQL_CACHE wins.
  if (cbCacheOp.Checked) {
    rbCache.Checked = ext.HasOption(msoCache);
    rbNoCache.Checked = !rbCache.Checked && ext.HasOption(msoNoCache);
  }

  IntoPageShown = !FProvider.DenyIntoClause;
  if (IntoPageShown) {
    TMYSQLSelectIntoFile* into = ext.IntoClause();
    cbInto.Checked = into != nullptr;
    cbIntoClick();
    if (auto* out = dynamic_cast<TMYSQLSelectIntoOutfile*>(into)) {
      SelectDumpFile(false);
      LoadValue(cbFTerminated, eFTerm, out->FieldsTerminatedBy());
      LoadValue(cbFEnclosed, eFEnc, out->FieldsEnclosedBy());
      LoadValue(cbFEscaped, eFEsc, out->FieldsEscapedBy(), "\\\\");
      LoadValue(cbRStarting, eRStart, out->LinesStartingBy());
      LoadValue(cbRTerminated, eRTerm, out->LinesTerminatedBy());
      cbFEnclosedOpt.Checked = out->Optionally;
      // SelectDumpFile ran before LoadValue set the boxes, so the handlers run again here;
      // otherwise the edits of loaded values would stay disabled.
      rbOutFileClick();
    } else if (into) {
      SelectDumpFile(true);
    }
    if (into && into->FileName()) eFileName.Text = Unquote(std::string(into->FileName()->Text()));
  }

  if (TzqSelectList* list = FMember.SelectList())
    if (TSQLGroupByList* g = list->GroupByTemplate()) cbGroupByWithRollup.Checked = MySQLExtender(*g).WithRollup;

  TSQLLimit* limit = ext.LimitClause();
  cbLimit.Checked = limit != nullptr;
  cbLimitClick();
  if (limit) {
    eLimit.Text = IntToStr(limit->Count);
    auto* offset = dynamic_cast<TSQLOffsetLimit*>(limit);  // TSQLLimitOffset descends from it
    cbOffset.Checked = offset != nullptr;
    cbOffsetClick();
    if (offset) eOffset.Text = IntToStr(offset->Offset);
  }

  cbLock.Checked = ext.LockMode != mlmNone;
  cbLockClick();
  if (ext.LockMode != mlmNone) SelectShareMode(ext.LockMode == mlmLockInShareMode);
}

void TzqQueryPropsMYModel::cbCacheOpClick() {
  rbCache.Enabled = cbCacheOp.Checked;
  rbNoCache.Enabled = cbCacheOp.Checked;
}

void TzqQueryPropsMYModel::cbIntoClick() {
  rbOutFile.Enabled = cbInto.Checked;
  rbDumpFile.Enabled = cbInto.Checked;
  rbOutFileClick();
  eFileName.Enabled = cbInto.Checked;
}

void TzqQueryPropsMYModel::rbOutFileClick() {
  // False for DUMPFILE and for INTO switched off. Each box is enabled before its own handler runs,
  // as that handler reads the flag. Checked states are left alone, so going back to OUTFILE
  // restores the earlier choices.
  const bool outfile = rbOutFile.Checked && rbOutFile.Enabled;
  cbFTerminated.Enabled = outfile;
  cbFTerminatedClick();
  cbFEnclosed.Enabled = outfile;
  cbFEnclosedClick();
  cbFEscaped.Enabled = outfile;
  cbFEscapedClick();
  cbRStarting.Enabled = outfile;
  cbRStartingClick();
  cbRTerminated.Enabled = outfile;
  cbRTerminatedClick();
}

void TzqQueryPropsMYModel::cbFTerminatedClick() {
  EnableWhen(eFTerm, cbFTerminated);
}
void TzqQueryPropsMYModel::cbFEnclosedClick() {
  EnableWhen(eFEnc, cbFEnclosed);
  EnableWhen(cbFEnclosedOpt, cbFEnclosed);
}
void TzqQueryPropsMYModel::cbFEscapedClick() {
  EnableWhen(eFEsc, cbFEscaped);
}
void TzqQueryPropsMYModel::cbRStartingClick() {
  EnableWhen(eRStart, cbRStarting);
}
void TzqQueryPropsMYModel::cbRTerminatedClick() {
  EnableWhen(eRTerm, cbRTerminated);
}

void TzqQueryPropsMYModel::cbLimitClick() {
  eLimit.Enabled = cbLimit.Checked;
  cbOffset.Enabled = cbLimit.Checked;
  cbOffsetClick();
}

void TzqQueryPropsMYModel::cbOffsetClick() {
  EnableWhen(eOffset, cbOffset);
}

void TzqQueryPropsMYModel::cbLockClick() {
  rbLockForUpdate.Enabled = cbLock.Checked;
  rbLockInShareMode.Enabled = cbLock.Checked;
}

void TzqQueryPropsMYModel::SelectCache(bool noCache) {
  rbCache.Checked = !noCache;
  rbNoCache.Checked = noCache;
}

void TzqQueryPropsMYModel::SelectDumpFile(bool dumpFile) {
  rbOutFile.Checked = !dumpFile;
  rbDumpFile.Checked = dumpFile;
  rbOutFileClick();
}

void TzqQueryPropsMYModel::SelectShareMode(bool shareMode) {
  rbLockForUpdate.Checked = !shareMode;
  rbLockInShareMode.Checked = shareMode;
}

void TzqQueryPropsMYModel::Validate() const {
  if (!cbLimit.Checked) return;
  RowCount(eLimit);
  if (cbOffset.Checked) RowCount(eOffset);
}

void TzqQueryPropsMYModel::Save() {
  // This comes before the first write, so a bad count leaves the query untouched.
  Validate();
  TMYSQLSubQuerySelectExpressionExtender& ext = MySQLExtender(FBlock);
  for (const TOptionBox& o : kOptionBoxes) ext.SetOption(o.Bit, (this->*o.Box).Checked);
  // A radio button stays checked when the box is cleared, so both must hold; clearing the box
  // removes both bits.
  ext.SetOption(msoCache, cbCacheOp.Checked && rbCache.Checked);
  ext.SetOption(msoNoCache, cbCacheOp.Checked && rbNoCache.Checked);

  // INTO is rebuilt from the states, not edited. Dropping the old clause first also removes it
  // when the box is cleared or the provider denies INTO.
  ext.SetIntoClause(nullptr);
  if (IntoPageShown && cbInto.Checked) {
    auto literal = [&](const std::string& text) { return NewNode<TastTokenString>(&FContext, Quote(text)); };
    std::unique_ptr<TMYSQLSelectIntoFile> into;
    if (rbOutFile.Checked) {
      auto out = NewNode<TMYSQLSelectIntoOutfile>(&FContext);
      if (cbFTerminated.Checked) out->SetFieldsTerminatedBy(literal(eFTerm.Text));
      if (cbFEnclosed.Checked) out->SetFieldsEnclosedBy(literal(eFEnc.Text));
      if (cbFEscaped.Checked) out->SetFieldsEscapedBy(literal(eFEsc.Text));
      if (cbRStarting.Checked) out->SetLinesStartingBy(literal(eRStart.Text));
      if (cbRTerminated.Checked) out->SetLinesTerminatedBy(literal(eRTerm.Text));
      out->Optionally = cbFEnclosedOpt.Checked;
      into = std::move(out);
    } else {
      into = NewNode<TMYSQLSelectIntoDumpFile>(&FContext);
    }
    into->SetFileName(literal(eFileName.Text));
    ext.SetIntoClause(std::move(into));
  }

  if (TzqSelectList* list = FMember.SelectList()) {
    // LoadGroupBy is called only when WITH ROLLUP is wanted and there is no list yet. The list is
    // fetched again afterwards, and the flag is written when unchecked too, which clears it.
    if (!list->GroupByTemplate() && cbGroupByWithRollup.Checked) list->LoadGroupBy(nullptr);
    if (TSQLGroupByList* g = list->GroupByTemplate()) MySQLExtender(*g).WithRollup = cbGroupByWithRollup.Checked;
  }

  if (cbLimit.Checked) {
    TSQLLimit* old = ext.LimitClause();
    if (cbOffset.Checked) {
      // An existing offset form is kept: LIMIT 5, 10 with the count changed to 20 stays LIMIT 5,
      // 20. Otherwise a new node prints as LIMIT 20 OFFSET 3. Either way the cast below holds.
      if (!dynamic_cast<TSQLOffsetLimit*>(old)) ext.SetLimitClause(NewNode<TSQLLimitOffset>(&FContext));
      static_cast<TSQLOffsetLimit*>(ext.LimitClause())->Offset = RowCount(eOffset);
    } else if (!old || old->ClassType() != &TSQLLimit::StaticClass()) {
      // The class is compared exactly because the offset forms descend from TSQLLimit; a
      // dynamic_cast would accept them and keep the offset after OFFSET is unchecked.
      ext.SetLimitClause(NewNode<TSQLLimit>(&FContext));
    }
    ext.LimitClause()->Count = RowCount(eLimit);
  } else {
    ext.SetLimitClause(nullptr);
  }

  ext.LockMode = !cbLock.Checked             ? mlmNone
                 : rbLockForUpdate.Checked   ? mlmForUpdate
                 : rbLockInShareMode.Checked ? mlmLockInShareMode
                                             : mlmNone;
}
