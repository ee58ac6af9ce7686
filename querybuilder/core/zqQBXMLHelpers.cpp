/*
 * Wraps libxml2 calls so that callers deal in std::string and Variant, and converts type names and
 * codes to field type numbers. Values are written by XMLCreateValueElement and attached with
 * XMLAppendChild; they are read back by XMLChildValue or XMLGetAttribute, which copy the library's
 * strings and free them. VariantToFieldType accepts both numbers and type names by trying
 * VariantToIntDef before DbTypeNameToFieldType.
 */
#include "zqQBXMLHelpers.h"

#include "Exception.h"
#include "TextUtils.h"

namespace {
// The pointer refers to the string's own buffer, so it may be used only while that string is alive
// and unchanged.
const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}
std::string S(const xmlChar* s) {
  return s ? reinterpret_cast<const char*>(s) : "";
}
}  // namespace

Variant XMLValueOf(const Variant& value) {
  if (value.GetKind() == Variant::Kind::Boolean) return Variant(value.AsBoolean() ? 1 : 0);
  return value;
}

// The new element belongs to no parent yet; the caller has to attach or free it. An Empty or Null
// value gives an element without content.
xmlNodePtr XMLCreateValueElement(xmlDocPtr doc, const std::string& tag, const Variant& value) {
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, X(tag), nullptr);
  const Variant v = XMLValueOf(value);
  if (!v.IsEmptyOrNull()) {
    const std::string text = v.AsString();
    // This call takes raw text, so characters such as & and < need no escaping first. The content
    // argument of xmlNewDocNode would be parsed for entity references.
    xmlNodeAddContentLen(e, X(text), int(text.size()));
  }
  return e;
}

xmlNodePtr XMLFindChildNode(const std::string& tag, xmlNodePtr parent) {
  if (!parent) return nullptr;
  for (xmlNodePtr c = parent->children; c; c = c->next)
    if (c->name && S(c->name) == tag) return c;
  return nullptr;
}

xmlNodePtr XMLFindChildElement(const std::string& tag, xmlNodePtr parent) {
  xmlNodePtr n = XMLFindChildNode(tag, parent);
  return n && n->type == XML_ELEMENT_NODE ? n : nullptr;
}

std::string XMLElementText(xmlNodePtr element) {
  if (!element) return "";
  // libxml2 returns an allocated copy holding the text of all descendants, which has to be
  // released with xmlFree once it is copied.
  xmlChar* t = xmlNodeGetContent(element);
  std::string s = S(t);
  xmlFree(t);
  return s;
}

Variant XMLChildValue(xmlNodePtr parent, const std::string& tag) {
  xmlNodePtr e = XMLFindChildElement(tag, parent);
  // Null means that the child is absent; a child without content gives an empty text instead.
  if (!e) return Variant::Null();
  return Variant(XMLElementText(e));
}

bool XMLGetAttribute(xmlNodePtr element, const std::string& name, std::string& value) {
  // The separate test tells a missing attribute from an empty one, and leaves value untouched when
  // it returns false.
  if (!element || !xmlHasProp(element, X(name))) return false;
  xmlChar* v = xmlGetProp(element, X(name));
  value = S(v);
  xmlFree(v);
  return true;
}

void XMLSetAttribute(xmlNodePtr element, const std::string& name, const std::string& value) {
  xmlSetProp(element, X(name), X(value));
}

void XMLAppendChild(xmlNodePtr parent, xmlNodePtr child) {
  // After this call the child is part of the parent's tree and must not be freed separately.
  if (child) xmlAddChild(parent, child);
}

xmlNodePtr XMLFindChildByAttribute(const std::string& tag, const std::string& attribute, const Variant& value,
                                   xmlNodePtr parent) {
  if (!parent) return nullptr;
  for (xmlNodePtr c = parent->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || S(c->name) != tag) continue;
    try {
      std::string a;
      // The comparison is by text, with a boolean turned into 1 or 0 first, so True matches the
      // attribute text "1" but not "true".
      if (XMLGetAttribute(c, attribute, a) && a == XMLValueOf(value).AsString()) return c;
    } catch (const std::exception&) {
      // a candidate that cannot be compared is passed over
    }
  }
  return nullptr;
}

bool XMLTextToBool(const std::string& text) {
  const std::string t = Trim(text);
  int64_t n;
  if (TryStrToInt64(t, n)) return n != 0;
  if (SameText(t, "true")) return true;
  if (SameText(t, "false")) return false;
  throw EConvertError("'" + text + "' is not a valid boolean value");
}

int XMLTextToInt(const std::string& text) {
  int64_t n;
  // The range test comes before the narrowing to int, so "2147483648" raises instead of wrapping.
  if (!TryStrToInt64(Trim(text), n) || n < INT32_MIN || n > INT32_MAX)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return int(n);
}

int DbTypeNameToFieldType(const std::string& name) {
  static const std::pair<const char*, int> map[] = {{"OBJECT", 0},  {"ANSISTRING", 1},
                                                    {"INT16", 2},   {"INT32", 3},
                                                    {"UINT16", 4},  {"BOOLEAN", 5},
                                                    {"DOUBLE", 6},  {"CURRENCY", 7},
                                                    {"DECIMAL", 8}, {"DATE", 9},
                                                    {"TIME", 10},   {"DATETIME", 11},
                                                    {"BINARY", 15}, {"ANSISTRINGFIXEDLENGTH", 23},
                                                    {"STRING", 24}, {"INT64", 25},
                                                    {"GUID", 35}};
  // The table is in upper case, so "Int32" is found as INT32 and gives 3, the code that
  // GetFieldTypeName calls "Integer". An unknown name gives 0, the same as OBJECT.
  const std::string u = UpperCase(name);
  for (const auto& [n, v] : map)
    if (u == n) return v;
  return 0;
}

int JdbcTypeToFieldType(int code) {
  switch (code) {
    case 1:
    case 12:
    case -1:
      return 1;
    // NUMERIC becomes a Float here along with FLOAT, REAL and DOUBLE, while DECIMAL below becomes
    // 8, a BCD.
    case 2:
    case 6:
    case 7:
    case 8:
      return 6;
    case 3:
      return 8;
    case 4:
      return 3;
    case 5:
      return 2;
    case 16:
      return 5;
    case 70:
      return 29;
    case 91:
      return 9;
    case 92:
      return 10;
    case 93:
      return 36;
    case 2003:
      return 27;
    case 2004:
      return 15;
    case 2005:
    case 2011:
      return 31;
    case 2006:
      return 28;
    case -16:
    case -15:
    case -9:
      return 24;
    case -5:
      return 25;
    case -4:
    case -3:
      return 13;
    case -2:
      return 12;
    default:
      return 0;
  }
}

// The default applies only to text that is no integer; other kinds go through AsInteger and ignore
// it.
int VariantToIntDef(const Variant& value, int def) {
  if (value.GetKind() == Variant::Kind::String) {
    int64_t n;
    return TryStrToInt64(Trim(value.AsString()), n) ? int(n) : def;
  }
  return int(value.AsInteger());
}

int VariantToFieldType(const Variant& value) {
  if (value.IsEmptyOrNull()) return 0;
  if (value.GetKind() == Variant::Kind::String) {
    // Here -1 stands for "not a number", so the text "-1" goes on to the name lookup as well. "25"
    // and "Int64" both end as 25.
    const int n = VariantToIntDef(value, -1);
    if (n != -1) return n;
    return DbTypeNameToFieldType(value.AsString());
  }
  return int(value.AsInteger());
}
