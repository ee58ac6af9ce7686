#pragma once
// Small DOM routines over libxml2 shared by the metadata document and the query layout
// document, and the type-code conversions the metadata readers use. Documents are parsed
// without entity expansion, DTD loading or network access. No state; any thread.
#include <libxml/tree.h>

#include <string>

#include "Variant.h"

// A boolean becomes 1 or 0; anything else is returned unchanged.
Variant XMLValueOf(const Variant& value);
xmlNodePtr XMLCreateValueElement(xmlDocPtr doc, const std::string& tag, const Variant& value);
xmlNodePtr XMLFindChildNode(const std::string& tag, xmlNodePtr parent);
xmlNodePtr XMLFindChildElement(const std::string& tag, xmlNodePtr parent);
// The child's text; Null when there is no such child.
Variant XMLChildValue(xmlNodePtr parent, const std::string& tag);
xmlNodePtr XMLFindChildByAttribute(const std::string& tag, const std::string& attribute, const Variant& value,
                                   xmlNodePtr parent);
std::string XMLElementText(xmlNodePtr element);
// The attribute's value; false when it is missing.
bool XMLGetAttribute(xmlNodePtr element, const std::string& name, std::string& value);
void XMLSetAttribute(xmlNodePtr element, const std::string& name, const std::string& value);
void XMLAppendChild(xmlNodePtr parent, xmlNodePtr child);
// Booleans: a number (0 false) or "true"/"false" in any case; raises EConvertError otherwise.
bool XMLTextToBool(const std::string& text);
// Plain integers; raises EConvertError for other text.
int XMLTextToInt(const std::string& text);

int DbTypeNameToFieldType(const std::string& name);
int JdbcTypeToFieldType(int code);
int VariantToIntDef(const Variant& value, int def);
int VariantToFieldType(const Variant& value);
