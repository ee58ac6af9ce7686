#include "MetaFunx.h"

#include <algorithm>

#include "BaseMeta.h"
#include "TextUtils.h"

namespace {

bool Matches(const TMetaNamedItem* item, const std::string& name, const std::string& schema) {
  auto* obj = dynamic_cast<const TMetaObject*>(item);
  const std::string itemName = obj ? obj->GetName() : item->Name();
  return itemName == name && (schema.empty() || item->Schema() == schema);
}

// Position of the separator that splits a qualified name, or npos.
size_t NameSplit(const std::string& text, const std::string& sep) {
  if (sep.empty()) return std::string::npos;
  size_t at = text.find(sep);
  if (at == std::string::npos) return at;
  size_t paren = text.find('(');
  if (paren != std::string::npos && paren < at) return std::string::npos;
  if (at + sep.size() >= text.size()) return std::string::npos;
  return at;
}

}  // namespace

int IndexOfMetaItemNear(const TMetaNamedItemCollection& items, const std::string& name, const std::string& schema,
                        int hint) {
  const int count = items.Count();
  auto full = [&] { return items.IndexOfName(name, schema); };
  if (hint < 0 || hint >= count) return full();
  if (Matches(items.GetItem(hint), name, schema)) return hint;
  for (int i = hint + 1; i <= std::min(hint + 50, count - 1); ++i)
    if (Matches(items.GetItem(i), name, schema)) return i;
  for (int i = hint - 1; i >= std::max(hint - 5, 0); --i)
    if (Matches(items.GetItem(i), name, schema)) return i;
  return full();
}

std::string EscapeMySQLString(const std::string& text, bool addQuotes) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  if (addQuotes) out += '\'';
  for (char c : text) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "''";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  if (addQuotes) out += '\'';
  return out;
}

std::string ExtractToken(std::string& text, const std::string& delimiter) {
  size_t at = delimiter.empty() ? std::string::npos : text.find(delimiter);
  if (at == std::string::npos) {
    std::string all = std::move(text);
    text.clear();
    return all;
  }
  std::string head = text.substr(0, at);
  text.erase(0, at + delimiter.size());
  return head;
}

std::string IntToStrPadded(int64_t number, int width, char pad) {
  std::string s = std::to_string(number);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), pad);
  return s;
}

std::string TrimLineBreaks(const std::string& text) {
  return Trim(text);
}

std::string StripTrailingCRLF(const std::string& text) {
  size_t end = text.size();
  while (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n') end -= 2;
  return text.substr(0, end);
}

std::string StripLeadingCRLF(const std::string& text) {
  size_t start = 0;
  while (start + 1 < text.size() && text[start] == '\r' && text[start + 1] == '\n') start += 2;
  return text.substr(start);
}

std::string StripCRLF(const std::string& text) {
  return StripLeadingCRLF(StripTrailingCRLF(text));
}

std::string DeleteLeadingBlankLines(const std::string& text) {
  std::string s = text;
  for (size_t cr; (cr = s.find('\r')) != std::string::npos;) {
    if (!Trim(std::string_view(s).substr(0, cr)).empty()) break;
    size_t cut = cr + 1;
    if (cut < s.size() && s[cut] == '\n') ++cut;
    s.erase(0, cut);
  }
  return s;
}

std::string TrimRightWhitespace(const std::string& text) {
  size_t len = text.size();
  for (size_t i = text.size(); i > 0; --i) {
    char c = text[i - 1];
    if (c == '\n' || c == '\r')
      len = i - 1;
    else if (c != '\t' && c != ' ')
      break;
  }
  return text.substr(0, len);
}

std::string TrimBlankLines(const std::string& text) {
  return DeleteLeadingBlankLines(TrimRightWhitespace(text));
}

size_t LastPos(const std::string& sub, const std::string& text) {
  if (sub.empty()) return 0;
  size_t at = text.rfind(sub);
  return at == std::string::npos ? 0 : at + 1;
}

std::string QuoteDottedName(const std::string& name, char quote) {
  if (name.empty() || name[0] == quote) return name;
  std::string out;
  for (const std::string& part : SplitString(name, '.')) {
    if (part.empty()) continue;
    if (!out.empty()) out += '.';
    out += quote;
    out += part;
    out += quote;
  }
  return out;
}

std::string PrefixName(const std::string& name, const std::string& prefix, const std::string& separator) {
  if (name.empty()) return {};
  return prefix.empty() ? name : prefix + separator + name;
}

std::string ExtractNamePart(const std::string& text, const std::string& separator) {
  size_t at = NameSplit(text, separator);
  return at == std::string::npos ? text : text.substr(at + separator.size());
}

std::string ExtractPrefixPart(const std::string& text, const std::string& separator) {
  size_t at = NameSplit(text, separator);
  return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string LocalizeMetaText(const std::string&, const std::string& defaultText) {
  return defaultText;
}
