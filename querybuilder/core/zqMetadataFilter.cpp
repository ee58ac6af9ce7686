/*
 * Turns the filter's items into a LIKE condition for a catalogue query, and tests single objects
 * against the same items in memory. The SQL side runs Pass once for include items and once for
 * exclude items, building each condition with Term. The in-memory side maps the object's kind to a
 * filter kind and compares its names by mask. Both sides use only the items that apply to the
 * kind, and a mask that is empty or "%" restricts nothing.
 */
#include "zqMetadataFilter.h"

#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqQBMasks.h"

// The item is held by pointer, so the returned address stays valid while further items are added,
// until Delete or Clear.
TzqMetadataFilterItem* TzqMetadataFilter::Add() {
  FItems.push_back(std::make_unique<TzqMetadataFilterItem>());
  return FItems.back().get();
}

void TzqMetadataFilter::Delete(int index) {
  // Called for its range check: at() throws on a bad index, where erase would be undefined.
  GetItem(index);
  FItems.erase(FItems.begin() + index);
}

// Text in brackets or double quotes is copied without its delimiters and its wildcards are not
// translated: with * and ? the mask a%b_"%" becomes a*b?%.
std::string MaskToLikePattern(const std::string& mask, const std::string& any, const std::string& one) {
  std::string out;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '%') {
      out += any;
    } else if (c == '_') {
      out += one;
    } else if (c == '[' || c == '"') {
      const size_t close = mask.find(c == '[' ? ']' : '"', i + 1);
      const size_t end = close == std::string::npos ? mask.size() : close;
      out += mask.substr(i + 1, end - i - 1);
      // Leaves i on the closing delimiter, which the loop's increment then skips; an unclosed one
      // takes the rest of the mask.
      i = end;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {
bool Restricts(const std::string& mask) {
  return !mask.empty() && mask != "%";
}

std::string Literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out + "'";
}

std::string Term(const std::string& mask, bool caseSensitive, const std::string& column, bool exclude,
                 const std::string& upper, const std::string& any, const std::string& one) {
  if (!Restricts(mask)) return "";
  const std::string p = Literal(MaskToLikePattern(mask, any, one));
  const std::string op = exclude ? " not like " : " like ";
  if (caseSensitive) return "(" + column + op + p + ")";
  return "(" + upper + "(" + column + ")" + op + upper + "(" + p + "))";
}

std::string Pass(const TzqMetadataFilter& filter, bool exclude, TzqMetadataFilterApplyFor kind, const std::string& s,
                 const std::string& o, const std::string& upper, const std::string& any, const std::string& one) {
  std::string text;
  // One matching include item is enough, hence or; every exclude condition has to hold, hence and.
  const char* joiner = exclude ? "and" : "or";
  for (int i = 0; i < filter.Count(); ++i) {
    const TzqMetadataFilterItem& item = *filter.GetItem(i);
    if (item.Exclude != exclude || !item.AppliesTo(kind)) continue;
    const std::string st = Term(item.SchemaMask, item.SchemaMaskCaseSensitive, s, exclude, upper, any, one);
    const std::string ot = Term(item.ObjectMask, item.ObjectMaskCaseSensitive, o, exclude, upper, any, one);
    std::string cond = !st.empty() && !ot.empty() ? "(" + st + ")and(" + ot + ")" : st + ot;
    if (cond.empty()) continue;
    if (!text.empty()) text += joiner;
    text += cond;
  }
  return text;
}

TzqMetadataFilterApplyFor KindOf(const TzqMetadataObject& o, bool& known) {
  known = true;
  switch (o.Kind()) {
    case TzqObjectKind::Table:
      return mfTables;
    case TzqObjectKind::View:
      return mfViews;
    case TzqObjectKind::Procedure:
      return mfProcedures;
    case TzqObjectKind::Synonym:
      return mfSynonyms;
    // Other kinds have no filter bit, so mfTables is only a filler here and the caller must check
    // known first.
    default:
      known = false;
      return mfTables;
  }
}

bool MaskMatches(const std::string& mask, bool cs, const std::string& text) {
  return !Restricts(mask) || MatchesMask(text, mask, cs, U'%', U'_');
}
}  // namespace

std::string MetadataFilterToSQL(const TzqMetadataFilter* filter, TzqSQLContext& ctx, const std::string& schemaColumn,
                                const std::string& objectColumn, TzqMetadataFilterApplyFor kind, const std::string& any,
                                const std::string& one) {
  if (!filter) return "";
  const std::string upper = ctx.SyntaxProvider() ? ctx.SyntaxProvider()->GetUpperFunctionName() : "upper";
  const std::string inc = Pass(*filter, false, kind, schemaColumn, objectColumn, upper, any, one);
  const std::string exc = Pass(*filter, true, kind, schemaColumn, objectColumn, upper, any, one);
  // The include part may be a chain of or, which binds weaker than and, so each part needs its own
  // parentheses.
  if (!inc.empty() && !exc.empty()) return "(" + inc + ")and(" + exc + ")";
  return inc + exc;
}

bool MetadataFilterAccepts(const TzqMetadataFilter* filter, TzqMetadataObject& object) {
  if (!filter || filter->Count() == 0) return true;
  bool known;
  const TzqMetadataFilterApplyFor kind = KindOf(object, known);
  if (!known) return true;
  auto matches = [&](const TzqMetadataFilterItem& item) {
    return MaskMatches(item.SchemaMask, item.SchemaMaskCaseSensitive, std::string(object.Schema().Text())) &&
           MaskMatches(item.ObjectMask, item.ObjectMaskCaseSensitive, std::string(object.Name().Text()));
  };
  bool anyInclude = false, included = false;
  for (int i = 0; i < filter->Count() && !included; ++i) {
    const TzqMetadataFilterItem& item = *filter->GetItem(i);
    if (item.Exclude || !item.AppliesTo(kind)) continue;
    // Set even when the item does not match: an object is refused here only if some include item
    // applies and none matches.
    anyInclude = true;
    included = matches(item);
  }
  if (anyInclude && !included) return false;
  for (int i = 0; i < filter->Count(); ++i) {
    const TzqMetadataFilterItem& item = *filter->GetItem(i);
    if (item.Exclude && item.AppliesTo(kind) && matches(item)) return false;
  }
  return true;
}
