/*
 * Rebuilds the text of a SQL Server XML schema collection from the catalogue views and writes the
 * collection's create, alter, drop and dependency SQL. Loading a row starts a builder that reads
 * all components of the collection and walks them in the order received, with further lookups for
 * each one. Elements go into a body buffer while namespaces and imports are gathered on the side;
 * when the target namespace changes or the walk ends, header, imports and body are joined into one
 * schema document. The builder's state carries over from one component to the next, so the order
 * of its steps matters. The finished text is stored in the object and is what the scripts quote.
 */
#include "MSXMLSchemaColls.h"

#include <map>
#include <vector>

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Names from this namespace are written with the schema's own prefix, which the header binds to
// this same address.
const char* const kXSDNamespace = "http://www.w3.org/2001/XMLSchema";
const char* const kXMLNamespace = "http://www.w3.org/XML/1998/namespace";

// The entries are positional, so this table and the next must keep the same order. The last one
// takes two numbers, collection first and namespace second.
const TMSXMLCatalogNames kNames = {
    "SELECT *  FROM sys.xml_schema_components  WHERE xml_component_id = %d",
    "SELECT *  FROM sys.xml_schema_components WHERE xml_collection_id = %d",
    "SELECT * FROM sys.xml_schema_model_groups WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_elements WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_attributes WHERE xml_component_id = %d",
    "SELECT * FROM  sys.xml_schema_types WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_component_placements WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_component_placements WHERE placed_xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_facets WHERE xml_component_id = %d",
    "SELECT namespace FROM sys.xml_schema_wildcard_namespaces WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_wildcards WHERE xml_component_id = %d",
    "SELECT name, xml_namespace_id FROM sys.xml_schema_namespaces WHERE (xml_collection_id = %d) AND "
    "(xml_namespace_id = %d) ",
};
// The same queries under the view names used by servers of version 9 with a build below 1117;
// XMLCatalogNames chooses between the tables.
const TMSXMLCatalogNames kEarlyNames = {
    "SELECT * FROM sys.xml_components WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_components WHERE xml_collection_id = %d",
    "SELECT * FROM sys.xml_model_groups WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_elements WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_attributes WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_types WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_component_placements WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_component_placements WHERE placed_xml_component_id = %d",
    "SELECT * FROM sys.xml_facets WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_wildcard_namespaces WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_wildcards WHERE xml_component_id = %d",
    "SELECT * FROM sys.xml_schema_namespaces WHERE (xml_collection_id = %d) AND (xml_namespace_id = %d) ",
};

// The format with each "%d" replaced by the next number.
std::string Fill(const char* format, std::initializer_list<int64_t> numbers) {
  std::string s = format;
  for (int64_t n : numbers) {
    // Searching from the start each time is enough, because the digits just put in can never form
    // a new "%d".
    const size_t p = s.find("%d");
    if (p == std::string::npos) break;
    s.replace(p, 2, std::to_string(n));
  }
  return s;
}

// Made for values inside double quotes, so an apostrophe can stay. Going character by character
// keeps the new ampersands from being escaped again: a<b&c gives a&lt;b&amp;c.
std::string XmlEscape(const std::string& text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

// The fields of one catalogue row by lower-case name; empty when the lookup had no row.
class TRecord {
 public:
  void Read(const TDataSet& row) {
    // Keys are stored in lower case and looked up as given, so callers must pass lower-case column
    // names.
    for (int i = 0; i < row.FieldCount(); ++i) FValues[LowerCase(row.Fields(i).FieldName())] = row.Fields(i).Value();
  }
  bool Empty() const { return FValues.empty(); }
  // A missing column and a NULL both read as empty text; the number and flag readers below
  // likewise give 0 and false. This lets the walk use a record without first checking that its
  // lookup found a row.
  std::string Text(const std::string& name) const {
    auto it = FValues.find(name);
    return it == FValues.end() || it->second.IsEmptyOrNull() ? std::string() : TrimRight(it->second.AsString());
  }
  int64_t Int(const std::string& name) const {
    auto it = FValues.find(name);
    return it == FValues.end() || it->second.IsEmptyOrNull() ? 0 : it->second.AsInteger();
  }
  bool Bool(const std::string& name) const {
    auto it = FValues.find(name);
    return it != FValues.end() && !it->second.IsEmptyOrNull() && it->second.AsBoolean();
  }

 private:
  std::map<std::string, Variant> FValues;
};

// The walk over the components of one collection that writes its schema documents.
class TSchemaBuilder {
 public:
  // The names are kept by reference, which is sound because XMLCatalogNames returns one of two
  // constant tables that live as long as the program.
  TSchemaBuilder(TMSDatabase& db, int32_t collection)
      : FDb(db), FNames(XMLCatalogNames(db.GetServerProductText())), FCollection(collection) {}

  // False when the collection has no components.
  bool Build(std::string& text) {
    std::vector<TRecord> components;
    // The rows are copied first and walked afterwards, so the many lookups of the walk do not run
    // inside this query's row callback.
    FDb.RunQuery(Fill(FNames.Components, {FCollection}), [&](TDataSet& row) {
      components.emplace_back();
      components.back().Read(row);
    });
    if (components.empty()) return false;
    FDoc = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
    for (const TRecord& c : components) Component(c);
    // The last component is still open here, since a component is closed only when the next one
    // arrives. It goes first, then its open parents from the inside out, then the schema element.
    if (!FPrevTag.empty()) Close(FPrevTag);
    while (!FStack.empty()) Pop();
    FinishSchema(FPrefix);
    text = FDoc;
    return true;
  }

 private:
  // Keeps the first row only; later rows are read and dropped. Without any row the record is
  // empty.
  TRecord Lookup(const std::string& sql) {
    TRecord r;
    bool first = true;
    FDb.RunQuery(sql, [&](TDataSet& row) {
      if (first) r.Read(row);
      first = false;
    });
    return r;
  }
  // Four spaces a level. The lower bound matters because a negative level would turn into a huge
  // unsigned length.
  std::string Indent() const { return std::string(static_cast<size_t>(4 * std::max(0, FLevel)), ' '); }
  // Uses the current prefix, so an element has to be closed before FPrefix changes to that of the
  // next component.
  void Close(const std::string& tag) { FBody += "</" + FPrefix + ":" + tag + ">\r\n"; }
  // Closes the innermost open parent. The stack must not be empty, so callers test it first.
  void Pop() {
    --FLevel;
    FBody += Indent();
    Close(FStack.back());
    FStack.pop_back();
  }
  // One attribute of the element being written; a second "block" or "final" joins the
  // first one's list, any other second value is left out (an attribute appears once).
  void Attr(const std::string& name, const std::string& value) {
    // Blocking both extension and restriction thus gives block="extension restriction". For the
    // rest the first value wins, which makes the order of the calls in Component a ranking.
    for (auto& [n, v] : FAttrs)
      if (n == name) {
        if (name == "block" || name == "final") v += " " + value;
        return;
      }
    FAttrs.emplace_back(name, value);
  }
  void WriteAttrs() {
    for (const auto& [n, v] : FAttrs) FBody += n + "=\"" + XmlEscape(v) + "\" ";
    // Without this the next element would inherit the attributes.
    FAttrs.clear();
  }

  // Many components share a namespace, so names are cached by collection and namespace id. An
  // empty result is cached too and is not queried again.
  std::string NamespaceName(int64_t collection, int64_t ns) {
    const auto key = std::make_pair(collection, ns);
    auto it = FNamespaces.find(key);
    if (it != FNamespaces.end()) return it->second;
    const std::string name = Lookup(Fill(FNames.Namespace, {collection, ns})).Text("name");
    FNamespaces[key] = name;
    return name;
  }

  // How the current schema names the component of that id: plainly within its own
  // namespace, else with a prefix bound to the component's namespace.
  std::string Reference(int64_t id) {
    const TRecord c = Lookup(Fill(FNames.ComponentById, {id}));
    const std::string name = c.Text("name");
    // An unknown or unnamed component gives empty text, and for a type the caller then writes no
    // attribute.
    if (name.empty()) return {};
    const int64_t collection = c.Int("xml_collection_id"), ns = c.Int("xml_namespace_id");
    if (collection == FCollection && ns == FNamespace) return name;
    const std::string uri = NamespaceName(collection, ns);
    if (uri == kXSDNamespace) return FPrefix + ":" + name;
    // The xml prefix is predefined in XML and needs no declaration.
    if (uri == kXMLNamespace) return "xml:" + name;
    if (uri.empty()) return name;
    // Namespace 3 of this collection gets the prefix ns3, and namespace 3 of collection 7 gets
    // ns7_3, so equal namespace ids from two collections do not clash.
    const std::string prefix = collection == FCollection ? "ns" + std::to_string(ns)
                                                         : "ns" + std::to_string(collection) + "_" + std::to_string(ns);
    bool declared = false;
    // A prefix may be declared only once on the schema element, however many references use it.
    for (const auto& d : FDeclarations) declared = declared || d.first == prefix;
    if (!declared) {
      FDeclarations.emplace_back(prefix, uri);
      if (collection == FCollection) FImports.push_back(uri);
    }
    return prefix + ":" + name;
  }

  // Only begins the header. It stays open until FinishSchema, because the prefixes and imports it
  // needs are known only after the body has been written.
  void StartSchema(const std::string& prefix, int64_t ns) {
    const std::string uri = NamespaceName(FCollection, ns);
    FHeader = "<" + prefix + ":schema ";
    // A schema without a target namespace stays without one.
    if (!uri.empty())
      FHeader += "targetNamespace = \"" + XmlEscape(uri) + "\"\r\n  xmlns = \"" + XmlEscape(uri) + "\"\r\n";
    else
      FHeader += "\r\n";
    ++FLevel;
    FSchemaOpen = true;
    // Declarations belong to a single schema element, so each new schema collects its own.
    FDeclarations.clear();
    FImports.clear();
  }

  // Does nothing when no schema is open, which is the case for the first component. The prefix is
  // passed in because Component has already switched FPrefix to the new namespace by then.
  void FinishSchema(const std::string& prefix) {
    if (!FSchemaOpen) return;
    FHeader += "  elementFormDefault = \"" + (FElementForm.empty() ? "unqualified" : FElementForm) + "\"\r\n";
    FHeader += "  attributeFormDefault = \"" + (FAttributeForm.empty() ? "unqualified" : FAttributeForm) + "\"\r\n";
    // The schema's own prefix always names XML Schema; other namespaces get their own.
    FHeader += "  xmlns:" + prefix + " = \"" + kXSDNamespace + "\"";
    for (const auto& [p, uri] : FDeclarations) FHeader += "\r\n  xmlns:" + p + " = \"" + XmlEscape(uri) + "\"";
    FHeader += ">\r\n\r\n";
    FDoc += FHeader;
    FHeader.clear();
    --FLevel;
    std::string imports;
    for (const auto& uri : FImports)
      imports += std::string(static_cast<size_t>(4 * (FLevel + 1)), ' ') + "<" + prefix + ":import namespace=\"" +
                 XmlEscape(uri) + "\" />\r\n";
    FBody += Indent() + "</" + prefix + ":schema >\r\n";
    // Imports go between header and body: XML Schema wants them ahead of the definitions, although
    // they were found while the body was being written.
    FDoc += imports + FBody;
    FBody.clear();
    FSchemaOpen = false;
  }

  // The tags end in a space that separates them from the first attribute; closing tags carry it as
  // well, which XML permits. An unlisted kind falls back to the previous component's tag.
  std::string TagOf(const std::string& kind, int64_t id) {
    static const std::map<std::string, std::string> tags = {{"A", "attribute "},
                                                            {"E", "element "},
                                                            {"G", "attributeGroup "},
                                                            {"C", "complexSimpleType "},
                                                            {"K", "complexType "},
                                                            {"L", "listType "},
                                                            {"N", "any "},
                                                            {"V", "any "},
                                                            {"W", "any "},
                                                            {"P", "primitiveType "},
                                                            {"S", "simpleType "},
                                                            {"U", "unionType "},
                                                            {"Z", "anySimpleType "}};
    // The kind says only that this is a model group; whether it is all, choice or sequence takes a
    // lookup of its own.
    if (kind == "M") {
      const std::string c = Lookup(Fill(FNames.ModelGroup, {id})).Text("compositor");
      if (c == "A") return "all ";
      if (c == "C") return "choice ";
      if (c == "S") return "sequence ";
      return FPrevTag;
    }
    auto it = tags.find(kind);
    return it == tags.end() ? FPrevTag : it->second;
  }

  void Component(const TRecord& c) {
    const int64_t id = c.Int("xml_component_id");
    const std::string name = c.Text("name");
    const int64_t scope = c.Int("scoping_xml_component_id"), base = c.Int("base_xml_component_id");
    const std::string kind = c.Text("kind"), derivation = LowerCase(c.Text("derivation_desc"));
    const int64_t ns = c.Int("xml_namespace_id");
    const std::string tag = TagOf(kind, id);

    // Nesting by the scope of the component.
    if (scope > 0) {
      // A higher scope id than the previous component's is taken as one level deeper. With scopes
      // 0, 5, 5 the second component becomes a child of the first, whose tag goes on the stack,
      // and the third closes the second as its sibling.
      if (scope > FPrevScope) {
        FBody += "\r\n";
        ++FLevel;
        FStack.push_back(FPrevTag);
      } else if (scope < FPrevScope) {
        if (FStack.empty() || FPrevTag != FStack.back())
          Close(FPrevTag);
        else
          FBody += "\r\n";
        if (!FStack.empty()) Pop();
      } else {
        Close(FPrevTag);
      }
    } else if (!FPrevTag.empty()) {
      Close(FPrevTag);
      const bool open = !FStack.empty();
      while (!FStack.empty()) Pop();
      if (open) FBody += "\r\n";
    }

    // Everything that belongs to the previous component is closed by now, so the prefix may
    // change; the old one is kept to finish its schema.
    const std::string previousPrefix = FPrefix;
    FPrefix = "xs" + std::to_string(ns);
    // A new namespace needs a schema element of its own, so one collection can yield several
    // schema documents in a row. Namespace 4 after namespace 2 closes the one with prefix xs2 and
    // starts one with xs4.
    if (!FSchemaOpen || ns != FNamespace) {
      FinishSchema(previousPrefix);
      FNamespace = ns;
      StartSchema(FPrefix, ns);
    }

    FBody += Indent() + "<" + FPrefix + ":" + tag;
    if (!name.empty()) Attr("name", name);

    if (kind == "E") {
      const TRecord e = Lookup(Fill(FNames.Element, {id}));
      const std::string def = e.Text("default_value");
      // With the flag set the same column holds the fixed value, and default is then not written.
      if (e.Bool("is_default_fixed")) Attr("fixed", def);
      if (e.Bool("is_abstract")) Attr("abstract", "true");
      if (e.Bool("is_nillable")) Attr("nillable", "true");
      // Not an attribute of the element: it is kept for elementFormDefault in the schema header.
      FElementForm = e.Bool("must_be_qualified") ? "qualified" : "unqualified";
      if (e.Bool("is_extension_blocked")) Attr("block", "extension");
      if (e.Bool("is_restriction_blocked")) Attr("block", "restriction");
      if (e.Bool("is_substitution_blocked")) Attr("block", "substitution");
      if (e.Bool("is_final_extension")) Attr("final", "extension");
      if (e.Bool("is_final_restriction")) Attr("final", "restriction");
      if (!def.empty() && !e.Bool("is_default_fixed")) Attr("default", def);
    } else if (kind == "A") {
      const TRecord a = Lookup(Fill(FNames.Attribute, {id}));
      const std::string def = a.Text("default_value");
      if (a.Bool("is_default_fixed")) Attr("fixed", def);
      FAttributeForm = a.Bool("must_be_qualified") ? "qualified" : "unqualified";
      if (!def.empty() && !a.Bool("is_default_fixed")) Attr("default", def);
    } else if (kind != "G" && kind != "M") {
      const TRecord t = Lookup(Fill(FNames.Type, {id}));
      if (t.Bool("is_abstract")) Attr("abstract", "true");
      if (t.Bool("allows_mixed_content")) Attr("mixed", "true");
      if (t.Bool("is_extension_blocked")) Attr("block", "extension");
      if (t.Bool("is_restriction_blocked")) Attr("block", "restriction");
      if (t.Bool("is_final_extension")) Attr("final", "extension");
      if (t.Bool("is_final_restriction")) Attr("final", "restriction");
      if (t.Bool("is_final_list_member")) Attr("final", "list");
      if (t.Bool("is_final_union_member")) Attr("final", "union");
    }
    if (kind == "N" || kind == "V" || kind == "W") {
      const TRecord w = Lookup(Fill(FNames.Wildcard, {id}));
      if (!w.Empty()) {
        const std::string pc = w.Text("process_content");
        if (pc == "L") Attr("processContents", "lax");
        if (pc == "P") Attr("processContents", "skip");
        if (pc == "S") Attr("processContents", "strict");
        if (!w.Bool("disallow_namespaces"))
          Attr("namespace", Lookup(Fill(FNames.WildcardNamespaces, {id})).Text("namespace"));
      }
    }

    // Placement: the default or fixed value, the occurrences and the type.
    const TRecord placement = Lookup(Fill(FNames.Placements, {id}));
    const std::string placedDefault = placement.Text("default_value");
    if (placement.Bool("is_default_fixed"))
      Attr("fixed", placedDefault);
    else if (!placedDefault.empty())
      Attr("default", placedDefault);
    const TRecord placed = Lookup(Fill(FNames.PlacementsOfPlaced, {id}));
    // The keys must match the column names of the catalogue exactly, because an unknown name would
    // silently read as empty text.
    const std::string max = placed.Text("max_occurences"), min = placed.Text("min_occurences");
    if (!placed.Empty() && max != "1") {
      if (!min.empty()) Attr("minOccurs", min);
      // The largest 32-bit integer stands for no upper limit in the schema text.
      if (!max.empty()) Attr("maxOccurs", max == "2147483647" ? "unbounded" : max);
    }
    const int64_t placedId = placement.Int("placed_xml_component_id");
    // The component placed in a model group is its content and not its type, so groups get no type
    // attribute.
    if (placedId > 0 && kind != "M") {
      const std::string type = Reference(placedId);
      if (!type.empty()) Attr("type", type);
    }
    WriteAttrs();
    FBody += ">";

    if (base > 0) {
      std::vector<TRecord> facets;
      FDb.RunQuery(Fill(FNames.Facets, {id}), [&](TDataSet& row) {
        facets.emplace_back();
        facets.back().Read(row);
      });
      // The derivation element is written only when there are facets to put in it.
      if (!facets.empty()) {
        FBody += "\r\n";
        ++FLevel;
        FBody += Indent() + "<" + FPrefix + ":" + derivation + " ";
        Attr("base", Reference(base));
        WriteAttrs();
        FBody += ">";
        // The level is raised twice, for the derivation element and for its facets. Both must be
        // taken back below, or all later lines would be indented too far.
        ++FLevel;
        FBody += "\r\n";
        std::string facetTag;
        for (const TRecord& f : facets) {
          facetTag = FacetTag(f.Text("kind"), facetTag);
          FBody += Indent() + "<" + FPrefix + ":" + facetTag;
          if (f.Bool("is_fixed")) Attr("fixed", "true");
          const std::string value = f.Text("value");
          if (!value.empty()) Attr("value", value);
          WriteAttrs();
          FBody += "/>\r\n";
        }
        --FLevel;
        FBody += Indent() + "</" + FPrefix + ":" + derivation + ">\r\n";
        --FLevel;
        // Leaves the indentation ready for the closing tag, which is written when the next
        // component arrives or the walk ends.
        FBody += Indent();
      }
    }
    // Set last, since the nesting decision and the tag fallback above need the values of the
    // component before.
    FPrevScope = scope;
    FPrevTag = tag;
  }

  static std::string FacetTag(const std::string& kind, const std::string& previous) {
    static const std::map<std::string, std::string> tags = {
        {"LG", "length "},       {"LN", "minLength "},    {"LX", "maxLength "},      {"PT", "pattern "},
        {"EU", "enumeration "},  {"IN", "minInclusive "}, {"IX", "maxInclusive "},   {"EN", "minExclusive "},
        {"EX", "maxExclusive "}, {"DT", "totalDigits  "}, {"DF", "fractionDigits "}, {"WS", "whiteSpace "}};
    auto it = tags.find(kind);
    // An unlisted kind repeats the tag of the facet before it, which is empty for the first one.
    return it == tags.end() ? previous : it->second;
  }

  TMSDatabase& FDb;
  const TMSXMLCatalogNames& FNames;
  int32_t FCollection;
  // FBody and FHeader hold the schema being written, FDoc the finished ones. FPrevTag is the
  // element opened last and not yet closed.
  std::string FDoc, FHeader, FBody, FPrefix, FPrevTag, FElementForm, FAttributeForm;
  int FLevel = 0;
  // Tags of the open parents, outermost first; FPrevTag joins them only once it gets a child.
  std::vector<std::string> FStack;
  int64_t FPrevScope = 0, FNamespace = 0;
  bool FSchemaOpen = false;
  std::vector<std::pair<std::string, std::string>> FAttrs, FDeclarations;
  std::vector<std::string> FImports;
  std::map<std::pair<int64_t, int64_t>, std::string> FNamespaces;
};

}  // namespace

// Finds the build number by text. From "9.00.1116" the part after the last dot is 1116, below
// 1117, so the early names apply; "9.00.3042" gets the usual ones. A text without a 9, a dot or a
// purely numeric build also gets the usual names.
const TMSXMLCatalogNames& XMLCatalogNames(const std::string& serverProductText) {
  const size_t nine = serverProductText.find('9');
  if (nine == std::string::npos) return kNames;
  // Nine characters just hold a version with a four-digit build, so a further revision number
  // behind it is cut off and not mistaken for the build.
  const std::string part = serverProductText.substr(nine, 9);
  const size_t dot = LastPos(".", part);
  if (dot == 0) return kNames;
  // LastPos counts from 1 and gives 0 for no match, so its result used as a zero-based offset
  // points just past the dot.
  const std::string build = part.substr(dot);
  if (build.empty() || build.find_first_not_of("0123456789") != std::string::npos) return kNames;
  return std::stol(build) < 1117 ? kEarlyNames : kNames;
}

void TMSXMLSchemaColl::SetSchemaText(const std::string& value) {
  // Setting the same text again must not mark the object as changed, or it would yield an alter
  // script.
  if (value == FSchemaText) return;
  FSchemaText = value;
  SetChanged(1);
}

void TMSXMLSchemaColl::BuildSchemaText(int32_t collectionId) {
  TMSDatabase* db = Database();
  if (!db) return;
  std::string text;
  // Stores the text directly and not through SetSchemaText, so that loading does not count as an
  // edit. A collection without components keeps the text it had.
  if (TSchemaBuilder(*db, collectionId).Build(text)) FSchemaText = text;
}

std::string TMSXMLSchemaColl::GetCreateSQL() const {
  std::string text = "CREATE XML SCHEMA COLLECTION " + OwnerQualifiedName(GetName(), Schema(), false) + " AS " +
                     NQuoted(FSchemaText) + "\r\nGO";
  // A comment of blanks only counts as none.
  if (!Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSXMLSchemaColl::GetDropSQL(const std::string& name) const {
  return "DROP XML SCHEMA COLLECTION " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) +
         "\r\nGO";
}

std::string TMSXMLSchemaColl::GetAlterSQL(const std::string& name) const {
  std::string text;
  // Aspect 1 is the schema text, as marked by SetSchemaText, and aspect 0 the comment. With
  // neither changed the script is empty.
  if (AspectChanged(1))
    text = "ALTER XML SCHEMA COLLECTION " + OwnerQualifiedName(name, Schema(), false) + " ADD " + NQuoted(FSchemaText) +
           "\r\nGO";
  if (AspectChanged(0)) AppendStatement(text, GetCommentSQL(name, false));
  return text;
}

std::string TMSXMLSchemaColl::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  // Without a database the owner level is called schema.
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "XML SCHEMA COLLECTION", name);
}

void TMSXMLSchemaColl::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  // Cleared before the checks, so an early return leaves both lists empty and not with results of
  // an earlier call.
  usedBy.clear();
  uses.clear();
  if (!HasDependencies() || !IsSQL2005OrLater(ServerVersion())) return;
  // The collection is named by its schema too: two schemas may hold collections of one name.
  const std::string match =
      "WHERE xs.name = " + NQuoted(GetName()) + " AND SCHEMA_NAME(xs.schema_id) = " + NQuoted(Schema());
  // Two searches in one: table columns typed with this collection, then procedure and function
  // parameters. The same condition ends both halves, so each must call the collection view xs.
  CollectDependencyRows(
      "SELECT do.name, do.type, du.name AS usrname, CAST(0 AS bit) AS onobj,  c.name AS colname  FROM sys.types t  "
      "INNER JOIN sys.schemas s ON s.schema_id = t.schema_id  INNER JOIN sys.columns c ON t.user_type_id = "
      "c.user_type_id  INNER JOIN sys.objects do ON do.object_id = c.object_id  INNER JOIN sys.schemas du ON "
      "du.schema_id = do.schema_id  INNER JOIN sys.xml_schema_collections xs ON xs.xml_collection_id = "
      "c.xml_collection_id  " +
          match +
          " UNION SELECT o.name, o.type, u.name AS usrname, CAST(1 AS bit) AS onobj, '' AS colname FROM sys.types pt "
          "INNER JOIN sys.schemas pts ON pt.schema_id = pts.schema_id INNER JOIN sys.parameters p ON p.user_type_id = "
          "pt.user_type_id INNER JOIN sys.objects o ON p.object_id = o.object_id INNER JOIN sys.schemas u ON "
          "o.schema_id = u.schema_id INNER JOIN sys.xml_schema_collections xs ON xs.xml_collection_id = "
          "p.xml_collection_id " +
          match,
      usedBy, uses);
}

void TMSXMLSchemaColl::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  // A column missing from the row and a NULL date both end as date 0.
  const TField* created = row.FindField("create_date");
  const TField* modified = row.FindField("modify_date");
  Created = created && !created->IsNull() ? created->AsDateTime() : TDateTime(0);
  Modified = modified && !modified->IsNull() ? modified->AsDateTime() : TDateTime(0);
  // Needs the id set above. It sends one query for the components and several more for each of
  // them, so loading many collections is slow.
  BuildSchemaText(ObjectId);
}

void TMSXMLSchemaColl::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  // A source of another class hands over only what the base class copies. The text is copied
  // directly, without marking a change here.
  if (auto* src = dynamic_cast<const TMSXMLSchemaColl*>(&source)) {
    Created = src->Created;
    Modified = src->Modified;
    FSchemaText = src->FSchemaText;
  }
}

TMSXMLSchemaColls::TMSXMLSchemaColls(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSXMLSchemaColl>()) {}

std::string TMSXMLSchemaColls::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  // Servers that lack the feature get an empty query.
  if (!SupportsXMLIndexes(v)) return {};
  // The aliases id, cmt, create_date and modify_date are the names LoadFromDataSet reads, so
  // change both together. The conditions on p belong in the outer join: in the WHERE clause they
  // would drop collections that have no comment. The class is needed too, as major_id alone may
  // match the id of another kind of object.
  std::string sql = "SELECT xc.xml_collection_id AS id, xc.name, xc.create_date, xc.modify_date, s.name AS owner, " +
                    CommentValueText(v) +
                    " AS cmt FROM sys.xml_schema_collections xc INNER JOIN sys.schemas s ON s.schema_id = "
                    "xc.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = xc.xml_collection_id "
                    "AND p.class = 10 AND p.name = 'MS_Description'";
  // The full list leaves out the collection named sys.
  if (name.empty()) return sql + " WHERE xc.name != 'sys' ORDER BY xc.name, s.name";
  // One collection by its schema too: two schemas may hold collections of one name.
  return sql + " WHERE xc.name = " + NQuoted(name) + " AND s.name = " + NQuoted(schema);
}
