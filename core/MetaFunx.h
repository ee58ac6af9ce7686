#pragma once
// Small routines of the managed model and its server classes: the item search near a known
// position, MySQL string escaping, line-break trimming, name splitting and joining. Text is
// 8-bit/UTF-8 std::string; positions are 1-based. Free functions, safe on any thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"

class TMetaNamedItemCollection;

// A rolled-back transaction, a server version not supported, a missing catalogue item.
class ETransactionRollback : public Exception {
 public:
  using Exception::Exception;
};
class EVersionNotSupported : public Exception {
 public:
  using Exception::Exception;
};
class ENoItem : public Exception {
 public:
  using Exception::Exception;
};

// Index of the item named name (and schema, when not empty), looked for at hint, then up to
// 50 items after it, then up to 5 before it, then in the whole collection; -1 when none.
int IndexOfMetaItemNear(const TMetaNamedItemCollection& items, const std::string& name, const std::string& schema,
                        int hint);
// MySQL string literal body: NUL, BS, TAB, LF, CR, Ctrl-Z, '"' and '\' backslash-escaped,
// "'" doubled; in single quotes when addQuotes.
std::string EscapeMySQLString(const std::string& text, bool addQuotes);
// The part before the first delimiter; text keeps the part after it (the whole text is
// answered and text emptied when the delimiter is absent).
std::string ExtractToken(std::string& text, const std::string& delimiter);
std::string IntToStrPadded(int64_t number, int width, char pad);
std::string TrimLineBreaks(const std::string& text);
std::string StripTrailingCRLF(const std::string& text);
std::string StripLeadingCRLF(const std::string& text);
std::string StripCRLF(const std::string& text);
// Deletes leading lines that hold only blanks (lines end at CR, with an optional LF).
std::string DeleteLeadingBlankLines(const std::string& text);
// Cuts trailing line breaks and the blanks after the last one; blanks ending the last
// non-empty line stay.
std::string TrimRightWhitespace(const std::string& text);
std::string TrimBlankLines(const std::string& text);
// Last 1-based position of sub in text; 0 when sub is empty or absent.
size_t LastPos(const std::string& sub, const std::string& text);
template <class T>
void FreeListItems(std::vector<std::unique_ptr<T>>& list) {
  list.clear();
}
// Each non-empty dot-separated part in quotes, joined by "."; an empty name or one that
// already starts with the quote is answered unchanged.
std::string QuoteDottedName(const std::string& name, char quote);
std::string PrefixName(const std::string& name, const std::string& prefix, const std::string& separator);
// The part after / before the first separator that stands before any "(" with at least one
// character after it; the whole text / empty otherwise.
std::string ExtractNamePart(const std::string& text, const std::string& separator);
std::string ExtractPrefixPart(const std::string& text, const std::string& separator);
// Message text for an identifier: the default text.
std::string LocalizeMetaText(const std::string& textId, const std::string& defaultText);
