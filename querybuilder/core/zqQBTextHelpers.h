#pragma once
// Small text and value routines of the query builder pack: SQL string literals, a
// case-insensitive prefix test, replace-all, a value against one value or a list of
// alternatives, the run-length decoder of packed bitmaps and field type display names.
// No state; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "Variant.h"

// One comparison value or a list of alternatives; empty when nothing is assigned.
using TzqVariantValues = std::vector<Variant>;

std::string WideQuotedStr(const std::string& text);
std::string WideDequotedStr(const std::string& text);
bool WideStartsText(const std::string& prefix, const std::string& text);
// Replaces every occurrence; ignoreCase compares letters without regard to case.
std::string WideReplaceStr(const std::string& text, const std::string& pattern, const std::string& replacement,
                           bool ignoreCase = true);
// False when values is empty; else whether value equals one of them.
bool VarIsOneOf(const Variant& value, const TzqVariantValues& values);
// Variant equality across kinds as the comparisons need it (numbers by value, text exactly).
bool VarEquals(const Variant& a, const Variant& b);
std::vector<uint8_t> DecodeRLEString(const std::string& packed);
std::string GetFieldTypeName(int fieldType);
