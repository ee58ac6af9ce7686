// The XML document form of the metadata container and its classes.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

#include "Exception.h"
#include "TextUtils.h"
#include "zqMetadataContainer.h"
#include "zqQBXMLHelpers.h"

namespace {
const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* kSchemaLocation = "zqmetadata.xsd";

// The result points into s, so for a temporary, as in X("1.0"), it is valid only until the end of
// the full expression. That is enough for the libxml2 calls here, which copy the strings they get.
const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}
std::string NodeName(xmlNodePtr n) {
  return n && n->name ? reinterpret_cast<const char*>(n->name) : "";
}

// The element belongs to doc but hangs in no tree yet. The caller has to append it or make it the
// root, because xmlFreeDoc frees only nodes linked into the document.
xmlNodePtr NewElement(xmlDocPtr doc, const std::string& tag) {
  return xmlNewDocNode(doc, nullptr, X(tag), nullptr);
}

void AddText(xmlDocPtr doc, xmlNodePtr parent, const std::string& tag, const std::string& text) {
  XMLAppendChild(parent, XMLCreateValueElement(doc, tag, Variant(text)));
}
void AddInt(xmlDocPtr doc, xmlNodePtr parent, const std::string& tag, int v) {
  XMLAppendChild(parent, XMLCreateValueElement(doc, tag, Variant(v)));
}
void AddBool(xmlDocPtr doc, xmlNodePtr parent, const std::string& tag, bool v) {
  XMLAppendChild(parent, XMLCreateValueElement(doc, tag, Variant(v)));
}

// A node that is no TastToken gives an empty name, and case_sens is "1" only for a case-sensitive
// TastTokenIdentifier.
xmlNodePtr IdentifierElement(xmlDocPtr doc, const std::string& tag, const TastNode& token) {
  xmlNodePtr e = NewElement(doc, tag);
  auto* t = dynamic_cast<const TastToken*>(&token);
  auto* id = dynamic_cast<const TastTokenIdentifier*>(&token);
  XMLSetAttribute(e, "name", t ? std::string(t->Text()) : std::string());
  XMLSetAttribute(e, "case_sens", id && id->CaseSensitive() ? "1" : "0");
  return e;
}

xmlNodePtr NameElement(xmlDocPtr doc, const std::string& tag, const TSQLQualifiedName& name) {
  xmlNodePtr e = NewElement(doc, tag);
  for (int i = 0; i < name.PartCount(); ++i) XMLAppendChild(e, IdentifierElement(doc, "item", *name.Part(i)));
  return e;
}

// An absent attribute leaves that property of id as it was.
void ReadIdentifier(xmlNodePtr e, TastTokenIdentifier& id) {
  std::string v;
  if (XMLGetAttribute(e, "name", v)) id.SetText(v);
  if (XMLGetAttribute(e, "case_sens", v)) id.SetCaseSensitive(XMLTextToBool(v));
}

// Prepending turns the item order round: the items b, a give the name a.b. NameElement writes from
// Part(0) upwards, so the two orders have to be changed together. Text nodes and other elements
// are skipped, and an element without items leaves the name empty.
void ReadName(xmlNodePtr e, TSQLQualifiedName& name) {
  name.Clear();
  for (xmlNodePtr c = e->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || NodeName(c) != "item") continue;
    auto id = NewNode<TastTokenIdentifier>(name.SQLContext());
    ReadIdentifier(c, *id);
    name.PrependPart(std::move(id));
  }
}

// Reads the child as an identifier / name into a fresh node; false when absent.
bool ReadChildIdEl(xmlNodePtr parent, const std::string& tag, TastTokenIdentifier& target) {
  xmlNodePtr e = XMLFindChildElement(tag, parent);
  if (!e) return false;
  ReadIdentifier(e, target);
  return true;
}
bool ReadChildNameEl(xmlNodePtr parent, const std::string& tag, TSQLQualifiedName& target) {
  xmlNodePtr e = XMLFindChildElement(tag, parent);
  if (!e) return false;
  ReadName(e, target);
  return true;
}
// An absent child returns false and leaves out unchanged, while an empty one returns true. TextOr,
// IntOr and BoolOr rest on this difference: their default stands in for an absent element, not for
// an empty one.
bool ChildText(xmlNodePtr parent, const std::string& tag, std::string& out) {
  xmlNodePtr e = XMLFindChildElement(tag, parent);
  if (!e) return false;
  out = XMLElementText(e);
  return true;
}
std::string TextOr(xmlNodePtr parent, const std::string& tag, const std::string& def = "") {
  std::string v;
  return ChildText(parent, tag, v) ? v : def;
}
int IntOr(xmlNodePtr parent, const std::string& tag, int def = 0) {
  std::string v;
  return ChildText(parent, tag, v) ? XMLTextToInt(v) : def;
}
// Text such as "maybe" raises EConvertError instead of giving def, which ends the load in
// progress.
bool BoolOr(xmlNodePtr parent, const std::string& tag, bool def) {
  std::string v;
  return ChildText(parent, tag, v) ? XMLTextToBool(v) : def;
}

// crNone becomes empty text. ReadCardinality reverses this, since present text other than "1" or
// "*" gives crNone and only an absent element gives def.
std::string CardinalityText(TzqCardinality c) {
  return c == crOne ? "1" : c == crMany ? "*" : "";
}
TzqCardinality ReadCardinality(xmlNodePtr parent, const std::string& tag, TzqCardinality def) {
  std::string v;
  if (!ChildText(parent, tag, v)) return def;
  v = UpperCase(Trim(v));
  return v == "1" ? crOne : v == "*" ? crMany : crNone;
}

// The platform decides how the text is read: 12 is a TFieldType number for "delphi" and gives
// ftBytes, but a JDBC code for "java" and gives ftString. For "net" it is a type name such as
// Int32. With no platform or an unknown one, VariantToFieldType takes a number or a name.
int ReadFieldTypeValue(xmlNodePtr parent) {
  xmlNodePtr e = XMLFindChildElement("type", parent);
  if (!e) return 0;
  const Variant value(XMLElementText(e));
  std::string platform;
  if (!XMLGetAttribute(e, "platform", platform)) return VariantToFieldType(value);
  if (SameText(platform, "delphi")) return VariantToIntDef(value, 0);
  if (SameText(platform, "net")) return DbTypeNameToFieldType(value.AsString());
  if (SameText(platform, "java")) return JdbcTypeToFieldType(VariantToIntDef(value, 2147483647));
  return VariantToFieldType(value);
}
// Checks the range before the cast, so -1 or a number above ftOraInterval becomes ftUnknown. A
// type added behind ftOraInterval needs this bound moved, or it is lost on reading.
TFieldType ToFieldType(int n) {
  return n >= 0 && n <= int(TFieldType::ftOraInterval) ? TFieldType(n) : TFieldType::ftUnknown;
}
}  // namespace

// --- elements of the classes ---

TzqXMLElement TzqMetadataBase::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  return NewElement(doc, tag);
}

TzqXMLElement TzqMetadataCollectionBase::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = NewElement(doc, tag);
  for (auto& item : FItems) XMLAppendChild(e, item->SaveToXML(doc, GetItemTagName()));
  return e;
}

// Replaces the present items. Only child elements whose tag equals GetItemTagName, case included,
// make an item; SaveToXML writes the same tag.
void TzqMetadataCollectionBase::LoadFromXML(TzqXMLElement element) {
  Clear();
  const std::string tag = GetItemTagName();
  for (xmlNodePtr c = element->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && NodeName(c) == tag) {
      // The item joins the list before it reads its element, so an error while reading leaves a
      // partly filled item behind.
      FItems.push_back(FFactory(this));
      SignalChange();
      FItems.back()->LoadFromXML(c);
    }
}

// Values equal to the defaults in LoadFromXML are left out, so both methods must agree on them:
// size 0 and nullable true are not written and come back as 0 and true. Changing a default on one
// side only would alter fields in a save and load.
TzqXMLElement TzqMetadataField::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = NewElement(doc, tag);
  XMLAppendChild(e, NameElement(doc, "name", *FName));
  if (IsVirtualCalculatedField()) AddText(doc, e, "expression", FExpression);
  if (!FFieldTypeName.empty()) AddText(doc, e, "type_name", FFieldTypeName);
  xmlNodePtr type = XMLCreateValueElement(doc, "type", Variant(int(FFieldType)));
  // Marks the number as a TFieldType value, so that ReadFieldTypeValue takes it back unconverted.
  XMLSetAttribute(type, "platform", "delphi");
  XMLAppendChild(e, type);
  if (FSize) AddInt(doc, e, "size", FSize);
  if (FPrecision) AddInt(doc, e, "precision", FPrecision);
  if (FScale) AddInt(doc, e, "scale", FScale);
  if (FPrimaryKey) AddBool(doc, e, "primary_key", true);
  if (!FNullable) AddBool(doc, e, "nullable", false);
  if (FReadOnly) AddBool(doc, e, "readonly", true);
  if (!FAltName.empty()) AddText(doc, e, "alt_name", FAltName);
  if (!FShortDescription.empty()) AddText(doc, e, "descr", FShortDescription);
  if (!FLongDescription.empty()) AddText(doc, e, "long_descr", FLongDescription);
  return e;
}

// When loading into a field that already has values, an absent name or expression keeps the old
// one, while the other properties return to their defaults.
void TzqMetadataField::LoadFromXML(TzqXMLElement e) {
  TzqUpdateScope update(*this);
  ReadChildNameEl(e, "name", *FName);
  std::string expr;
  if (ChildText(e, "expression", expr)) SetExpression(expr);
  FFieldTypeName = TextOr(e, "type_name");
  FFieldType = ToFieldType(ReadFieldTypeValue(e));
  FSize = IntOr(e, "size");
  FPrecision = IntOr(e, "precision");
  FScale = IntOr(e, "scale");
  FPrimaryKey = BoolOr(e, "primary_key", false);
  FNullable = BoolOr(e, "nullable", true);
  FReadOnly = BoolOr(e, "readonly", false);
  FAltName = TextOr(e, "alt_name");
  FShortDescription = TextOr(e, "descr");
  FLongDescription = TextOr(e, "long_descr");
  SignalChange();
}

TzqXMLElement TzqMetadataQualifiedNamesList::SaveToXMLItems(TzqXMLDocument doc, const std::string& tag,
                                                            const std::string& itemTag) {
  xmlNodePtr e = NewElement(doc, tag);
  for (int i = 0; i < GetCount(); ++i) XMLAppendChild(e, NameElement(doc, itemTag, *GetItem(i)));
  return e;
}

void TzqMetadataQualifiedNamesList::LoadFromXML(TzqXMLElement element, const std::string& itemTag) {
  TzqUpdateScope update(*this);
  Clear();
  for (xmlNodePtr c = element->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && NodeName(c) == itemTag) {
      auto name = NewNode<TSQLQualifiedName>(SQLContext());
      ReadName(c, *name);
      Add(*name);
    }
}

TzqXMLElement TzqMetadataRelation::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = NewElement(doc, tag);
  if (IsForeignKey) XMLSetAttribute(e, "type", "fk");
  XMLAppendChild(e, FKeyFields->SaveToXMLItems(doc, "key_fields", "field_name"));
  // Written even when the text is empty, because an omitted element would read back as crOne here,
  // and as crMany for the child side, instead of crNone.
  AddText(doc, e, "key_cardinality", CardinalityText(FKeyCardinality));
  if (FChildDatabase->PartCount() > 0) XMLAppendChild(e, NameElement(doc, "child_database", *FChildDatabase));
  if (!FChildSchema->IsEmpty()) XMLAppendChild(e, IdentifierElement(doc, "child_schema", *FChildSchema));
  XMLAppendChild(e, IdentifierElement(doc, "child_name", *FChildName));
  XMLAppendChild(e, FChildFields->SaveToXMLItems(doc, "child_fields", "field_name"));
  AddText(doc, e, "child_cardinality", CardinalityText(FChildCardinality));
  return e;
}

void TzqMetadataRelation::LoadFromXML(TzqXMLElement e) {
  TzqUpdateScope update(*this);
  std::string type;
  // A missing type attribute means no foreign key, and the case of the value does not matter.
  IsForeignKey = XMLGetAttribute(e, "type", type) && UpperCase(type) == "FK";
  if (xmlNodePtr k = XMLFindChildElement("key_fields", e)) FKeyFields->LoadFromXML(k, "field_name");
  FKeyCardinality = ReadCardinality(e, "key_cardinality", crOne);
  ReadChildNameEl(e, "child_database", *FChildDatabase);
  ReadChildIdEl(e, "child_schema", *FChildSchema);
  ReadChildIdEl(e, "child_name", *FChildName);
  // The parts were read straight into their nodes, so the full name is rebuilt after the last of
  // them; any earlier it would miss a part.
  RebuildChildFullName();
  if (xmlNodePtr c = XMLFindChildElement("child_fields", e)) FChildFields->LoadFromXML(c, "field_name");
  FChildCardinality = ReadCardinality(e, "child_cardinality", crMany);
  SignalChange();
}

TzqXMLElement TzqMetadataParameter::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = NewElement(doc, tag);
  XMLAppendChild(e, IdentifierElement(doc, "name", *FName));
  if (!AltName.empty()) AddText(doc, e, "alt_name", AltName);
  // Unlike the type of a field, this one carries no platform, so LoadFromXML reads it with
  // VariantToFieldType alone.
  AddInt(doc, e, "type", int(FieldType));
  if (Size) AddInt(doc, e, "size", Size);
  if (Precision) AddInt(doc, e, "precision", Precision);
  if (Scale) AddInt(doc, e, "scale", Scale);
  AddInt(doc, e, "param_type", int(ParamType));
  if (!ShortDescription.empty()) AddText(doc, e, "descr", ShortDescription);
  if (!LongDescription.empty()) AddText(doc, e, "long_descr", LongDescription);
  return e;
}

void TzqMetadataParameter::LoadFromXML(TzqXMLElement e) {
  TzqUpdateScope update(*this);
  ReadChildIdEl(e, "name", *FName);
  AltName = TextOr(e, "alt_name");
  FieldType = ToFieldType(VariantToFieldType(XMLChildValue(e, "type")));
  Size = IntOr(e, "size");
  Precision = IntOr(e, "precision");
  Scale = IntOr(e, "scale");
  const int pt = IntOr(e, "param_type");
  // An absent element counts as 0 and is cast like 1 to 4; a number such as 5 becomes ptUnknown.
  ParamType = pt >= 0 && pt <= 4 ? TParamType(pt) : TParamType::ptUnknown;
  ShortDescription = TextOr(e, "descr");
  LongDescription = TextOr(e, "long_descr");
  SignalChange();
}

// Saving can trigger loading: unless the container is offline, EnsureFieldsLoaded runs first for
// fields not yet loaded. If they are still not loaded, the fields element is left out.
void TzqMetadataObject::SaveFieldsAndRelations(TzqXMLDocument doc, TzqXMLElement e) {
  if (!GetFields().Loaded && FContainer && !FContainer->WorkOffline()) EnsureFieldsLoaded();
  if (GetFields().Loaded) XMLAppendChild(e, FFields->SaveToXML(doc, "fields"));
  if (GetRelations().GetCount() > 0) XMLAppendChild(e, FRelations->SaveToXML(doc, "relations"));
}

TzqXMLElement TzqMetadataObject::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = NewElement(doc, tag);
  if (!FDbLink->IsEmpty()) XMLAppendChild(e, IdentifierElement(doc, "dblink", *FDbLink));
  if (FDatabase->PartCount() > 0) XMLAppendChild(e, NameElement(doc, "database", *FDatabase));
  if (!FSchema->IsEmpty()) XMLAppendChild(e, IdentifierElement(doc, "schema", *FSchema));
  XMLAppendChild(e, IdentifierElement(doc, "name", *FName));
  if (!FAltName.empty()) AddText(doc, e, "alt_name", FAltName);
  // The test is on the parsed tree, so expression text without a tree is not written.
  if (FExpressionTree) AddText(doc, e, "expression", FExpression);
  AddBool(doc, e, "system", System);
  AddBool(doc, e, "visible", Visible);
  if (!ShortDescription.empty()) AddText(doc, e, "descr", ShortDescription);
  if (!LongDescription.empty()) AddText(doc, e, "long_descr", LongDescription);
  SaveFieldsAndRelations(doc, e);
  return e;
}

// Absent elements are treated in two ways: the name parts, alternative name, expression and
// relations keep what they had, while flags and descriptions return to defaults and the fields are
// cleared.
void TzqMetadataObject::LoadFromXML(TzqXMLElement e) {
  TzqUpdateScope update(*this);
  ReadChildIdEl(e, "dblink", *FDbLink);
  ReadChildNameEl(e, "database", *FDatabase);
  ReadChildIdEl(e, "schema", *FSchema);
  ReadChildIdEl(e, "name", *FName);
  RebuildFullName();
  std::string text;
  if (ChildText(e, "alt_name", text)) SetAltName(text);
  if (ChildText(e, "expression", text)) SetExpression(text);
  System = BoolOr(e, "system", false);
  Visible = BoolOr(e, "visible", true);
  ShortDescription = TextOr(e, "descr");
  LongDescription = TextOr(e, "long_descr");
  TzqMetadataFieldsList& fields = GetFields();
  if (xmlNodePtr f = XMLFindChildElement("fields", e)) {
    fields.LoadFromXML(f);
    // An empty fields element counts as not loaded, so a later save outside offline mode tries to
    // load the fields again.
    fields.Loaded = fields.GetCount() > 0;
  } else {
    fields.Clear();
  }
  if (xmlNodePtr r = XMLFindChildElement("relations", e)) GetRelations().LoadFromXML(r);
  SignalChange();
}

TzqXMLElement TzqMetadataSynonym::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr e = TzqMetadataObject::SaveToXML(doc, tag);
  if (FRefDatabase->PartCount() > 0) XMLAppendChild(e, NameElement(doc, "ref_database", *FRefDatabase));
  if (!FRefSchema->IsEmpty()) XMLAppendChild(e, IdentifierElement(doc, "ref_schema", *FRefSchema));
  if (!FRefName->IsEmpty()) XMLAppendChild(e, IdentifierElement(doc, "ref_name", *FRefName));
  return e;
}

void TzqMetadataSynonym::LoadFromXML(TzqXMLElement e) {
  TzqUpdateScope update(*this);
  TzqMetadataObject::LoadFromXML(e);
  ReadChildNameEl(e, "ref_database", *FRefDatabase);
  ReadChildIdEl(e, "ref_schema", *FRefSchema);
  ReadChildIdEl(e, "ref_name", *FRefName);
  // Has to follow the reading of all three reference parts, for the same reason as RebuildFullName
  // in the base class.
  RebuildRefNames();
  SignalChange();
}

// --- the container document ---

TzqXMLElement TzqMetadataContainer::SaveToXML(TzqXMLDocument doc, const std::string& tag) {
  xmlNodePtr root = NewElement(doc, tag);
  // Declared before the attribute, since xmlSetNsProp needs the namespace object to write the xsi
  // prefix.
  xmlNsPtr xsi = xmlNewNs(root, X(kXsiNamespace), X("xsi"));
  xmlSetNsProp(root, xsi, X("noNamespaceSchemaLocation"), X(kSchemaLocation));
  if (FDefaultDatabase->PartCount() > 0) XMLAppendChild(root, NameElement(doc, "default_database", *FDefaultDatabase));
  if (FDefaultSchemas->GetCount() > 0) {
    xmlNodePtr s = NewElement(doc, "default_schemas");
    for (int i = 0; i < FDefaultSchemas->GetCount(); ++i)
      XMLAppendChild(s, IdentifierElement(doc, "item", *FDefaultSchemas->GetItem(i)));
    XMLAppendChild(root, s);
  }
  if (FCustomAggregateFunctions->GetCount() > 0)
    XMLAppendChild(root, FCustomAggregateFunctions->SaveToXMLItems(doc, "custom_aggregate_functions",
                                                                   "custom_aggregate_function"));
  // The tag has to be one that LoadFromXML knows, or the object is skipped on reading.
  for (auto& o : FObjects) XMLAppendChild(root, o->SaveToXML(doc, o->GetXMLTagName()));
  return root;
}

std::string TzqMetadataContainer::GetXML() {
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(X("1.0")), xmlFreeDoc);
  xmlNodePtr root = SaveToXML(doc.get(), "metadata");
  // From here the document owns root, and xmlFreeDoc releases the whole tree.
  xmlDocSetRootElement(doc.get(), root);
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buf(xmlBufferCreate(), xmlBufferFree);
  // Dumping the root node instead of the document leaves out the XML declaration; the two zeros
  // mean no starting indent and no added whitespace.
  xmlNodeDump(buf.get(), doc.get(), root, 0, 0);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())), size_t(xmlBufferLength(buf.get())));
}

namespace {
using TDocPtr = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

// Besides a missing document, an error that libxml2 could recover from is refused too.
// XML_PARSE_NOENT is not set, so entity references are not substituted, and XML_PARSE_NONET bars
// network access.
TDocPtr ParseDocument(const std::string& text) {
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt) throw Exception("Error parsing XML: Unknown error");
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), text.data(), int(text.size()), nullptr, "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const xmlError* err = xmlCtxtGetLastError(ctxt.get());
  if (!doc || (err && err->level >= XML_ERR_ERROR)) {
    if (doc) xmlFreeDoc(doc);
    // The error belongs to the parser context, so its message is copied before the throw releases
    // ctxt.
    std::string reason = err && err->message ? Trim(err->message) : "Unknown error";
    if (err && err->line > 0) reason += " (line " + IntToStr(err->line) + ")";
    throw Exception("Error parsing XML: " + reason);
  }
  return TDocPtr(doc, xmlFreeDoc);
}
}  // namespace

// Reads straight into this container and adds to its present objects, where LoadXML replaces them.
// Malformed text is refused before any change, but an error from LoadFromXML can come after
// earlier objects were added.
void TzqMetadataContainer::ParseXML(const std::string& text) {
  TzqUpdateScope update(*this);
  TDocPtr doc = ParseDocument(text);
  if (xmlNodePtr root = xmlDocGetRootElement(doc.get())) LoadFromXML(root);
}

void TzqMetadataContainer::LoadXML(const std::string& text) {
  TDocPtr doc = ParseDocument(text);
  xmlNodePtr root = xmlDocGetRootElement(doc.get());
  // Read into a scratch container first, so that a document that fails half-way leaves
  // this one as it was.
  TzqMetadataContainer scratch(nullptr, SQLContext());
  scratch.SetWorkOffline(true);
  if (root) scratch.LoadFromXML(root);
  // Errors in parsing or reading have been thrown by now, so Clear runs only when the replacement
  // stands complete in scratch.
  TzqUpdateScope update(*this);
  Clear();
  if (root) {
    Assign(scratch);
    // This step depends on the element being present, not on its content, so an empty element also
    // passes on its empty list.
    if (XMLFindChildElement("custom_aggregate_functions", root))
      FCustomAggregateFunctions->Assign(scratch.CustomAggregateFunctions());
  }
}

// Tags are compared exactly: a root named Metadata is refused and a child named Table is skipped.
// Default database, default schemas and custom aggregate functions are replaced only when their
// element is present, and objects are added to those already held.
void TzqMetadataContainer::LoadFromXML(TzqXMLElement root) {
  if (NodeName(root) != "metadata") throw Exception("Bad XML file: tag \"metadata\" not found.");
  TzqUpdateScope update(*this);
  if (xmlNodePtr d = XMLFindChildElement("default_database", root)) {
    FDefaultDatabase->Clear();
    ReadName(d, *FDefaultDatabase);
  }
  if (xmlNodePtr s = XMLFindChildElement("default_schemas", root)) {
    FDefaultSchemas->Clear();
    for (xmlNodePtr c = s->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && NodeName(c) == "item")
        ReadIdentifier(c, *static_cast<TastTokenIdentifier*>(FDefaultSchemas->AddNew()));
  }
  if (xmlNodePtr a = XMLFindChildElement("custom_aggregate_functions", root))
    FCustomAggregateFunctions->LoadFromXML(a, "custom_aggregate_function");
  int children = 0;
  // Counts text nodes and skipped elements too, so the reserved capacity is an upper bound.
  for (xmlNodePtr c = root->children; c; c = c->next) ++children;
  SetCapacity(GetCount() + children);
  for (xmlNodePtr c = root->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string tag = NodeName(c);
    TzqObjectKind kind;
    if (tag == "table")
      kind = TzqObjectKind::Table;
    else if (tag == "view")
      kind = TzqObjectKind::View;
    else if (tag == "procedure")
      kind = TzqObjectKind::Procedure;
    else if (tag == "synonym")
      kind = TzqObjectKind::Synonym;
    else
      continue;
    auto object = NewMetadataObject(kind, this, SQLContext());
    // Taken before the move empties object. The object joins the container before it is read, so a
    // failing element leaves it there partly filled; LoadXML therefore reads into scratch.
    TzqMetadataObject* o = object.get();
    AddObject(std::move(object));
    o->LoadFromXML(c);
  }
}
