/*
 * Holds the option objects of the query builder and describes their settings as named properties,
 * so that one routine can copy them from object to object. Published returns a static table of
 * accessors, and most Assign methods test the source's class with a dynamic_cast and pass the
 * result to AssignProperties, which walks the two tables. Values kept outside the tables, such as
 * image lists, are copied by hand around that call. Copies run inside an update scope, and
 * TzqFieldsListOptions rebuilds its column order whenever a change reaches it.
 * TzqExpressionBuilderParams stands apart: it carries a text and a window rectangle to an
 * expression editor and writes the new text back to a select item that may be destroyed in the
 * meantime.
 */
#include "zqQBOptions.h"

#include <algorithm>

#include "Exception.h"
#include "Persistent.h"
#include "zqQBSelectItem.h"
#include "zqQBUnionBitmaps.h"

namespace {

// These name lists are paired with plain ordinals by EnumProp, so the order of the names has to
// follow the order of the enumeration's members. Inserting a name in the middle shifts the meaning
// of the ones after it.
const std::vector<std::string> kPositions = {"poDesigned",        "poDefault",        "poDefaultPosOnly",
                                             "poDefaultSizeOnly", "poScreenCenter",   "poDesktopCenter",
                                             "poMainFormCenter",  "poOwnerFormCenter"};
const std::vector<std::string> kViewStyles = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};
const std::vector<std::string> kGrouping = {"ogtNone",
                                            "ogtDatabase",
                                            "ogtType",
                                            "ogtDatabaseSchema",
                                            "ogtDatabaseType",
                                            "ogtTypeDatabase",
                                            "ogtDatabaseSchemaType",
                                            "ogtDatabaseTypeSchema",
                                            "ogtTypeDatabaseSchema"};
const std::vector<std::string> kSorting = {"ostNone", "ostName", "ostTypeName", "ostSchemaTypeName"};
const std::vector<std::string> kFieldsSort = {"flsNone", "flsName", "flsDescription"};
const std::vector<std::string> kTypeCase = {"ftcCapitalize", "ftcLowerCase", "ftcUpperCase"};
const std::vector<std::string> kLinkManipulations = {"lmAllow", "lmDeny", "lmAllowRelationsOnly"};
const std::vector<std::string> kFontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// The index into this array is the kind number k that the metadata tree's accessors take, so 0 is
// tables and 3 is synonyms. The words also become parts of property names, which means that
// changing one renames several properties.
const char* const kKinds[4] = {"Tables", "Views", "Procedures", "Synonyms"};
const char* const kKindsSingular[4] = {"Tables", "Views", "Procedures", "Synonyms"};

// Adapts a getter and setter pair to the ordinal form of the property table. The cast back to E
// checks no range, so an ordinal outside the member list would reach the setter as it is.
template <class T, class E>
TPropInfo EnumProp(std::string name, const std::vector<std::string>& members, E (T::*get)() const, void (T::*set)(E)) {
  return Prop::Enum<T>(
      std::move(name), members, [get](const T& o) { return int64_t((o.*get)()); },
      [set](T& o, int64_t v) { (o.*set)(static_cast<E>(v)); });
}

template <class T>
TPropInfo BoolProp(std::string name, bool (T::*get)() const, void (T::*set)(bool)) {
  return Prop::Boolean<T>(
      std::move(name), [get](const T& o) { return (o.*get)(); }, [set](T& o, bool v) { (o.*set)(v); });
}

template <class T>
TPropInfo IntProp(std::string name, int (T::*get)() const, void (T::*set)(int)) {
  return Prop::Integer<T>(
      std::move(name), [get](const T& o) { return (o.*get)(); }, [set](T& o, int v) { (o.*set)(v); });
}

// The getter lambda returns the text by value, although the member function returns a reference.
// The kind is WString rather than String; AssignProperties handles both in the same branch but
// copies only between equal kinds.
template <class T>
TPropInfo TextProp(std::string name, const std::string& (T::*get)() const, void (T::*set)(const std::string&)) {
  return Prop::String<T>(
      std::move(name), [get](const T& o) { return (o.*get)(); }, [set](T& o, const std::string& v) { (o.*set)(v); },
      TPropKind::WString);
}

// The getter and setter types are deduced instead of spelled out, unlike in the helpers above. The
// colour travels as an int and is cast to TColor only on its way into the setter.
template <class T, class G, class S>
TPropInfo ColorProp(std::string name, G get, S set) {
  return Prop::Integer<T>(
      std::move(name), [get](const T& o) { return (o.*get)(); },
      [set](T& o, int v) { (o.*set)(static_cast<TColor>(v)); });
}

// The style set travels as a bit mask described by kFontStyles, so the names there have to stay in
// the order of the bits of TFontStyles.
template <class T, class G, class S>
TPropInfo StylesProp(std::string name, G get, S set) {
  return Prop::SetOf<T>(
      std::move(name), kFontStyles, [get](const T& o) { return uint32_t((o.*get)()); },
      [set](T& o, uint32_t v) { (o.*set)(static_cast<TFontStyles>(v)); });
}

}  // namespace

// Copies by property name: for each entry of this object's table not listed in skip, it looks up
// the same name in the source's table and moves the value through the accessors. Properties that
// the source lacks keep their present value. The caller passes accepted because only the concrete
// class knows which sources it takes; a refused source throws before anything is changed.
void TzqOptionsBase::AssignProperties(const TPersistent& source, bool accepted, const std::vector<std::string>& skip) {
  if (!accepted) throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  if (&source == this) return;
  const TPropTable* mine = Published();
  const TPropTable* theirs = source.Published();
  if (!mine || !theirs) return;
  // One scope spans the whole loop, so the setters' signals fall inside a single update instead of
  // each standing alone.
  TzqUpdateScope update(*this);
  // GetObj takes a non-const object, hence the cast. The source is still only read: the nested
  // object found through it is handed to Assign as a const reference.
  auto& src = const_cast<TPersistent&>(source);
  for (const TPropInfo* p : mine->All()) {
    if (std::find(skip.begin(), skip.end(), p->Name) != skip.end()) continue;
    const TPropInfo* q = theirs->Find(p->Name);
    // The accessor to call is chosen by this object's kind, so a property of the same name but
    // another kind has to be passed over; its matching accessor might not be there.
    if (!q || q->Kind != p->Kind) continue;
    switch (p->Kind) {
      case TPropKind::String:
      case TPropKind::WString:
        p->SetStr(*this, q->GetStr(source));
        break;
      case TPropKind::Class: {
        TPersistent* d = p->GetObj(*this);
        TPersistent* s = q->GetObj(src);
        // Nested objects are copied by content and the pointers stay where they are, so each side
        // keeps its own object. The d != s test covers two owners that expose the same nested
        // object.
        if (d && s && d != s) d->Assign(*s);
        break;
      }
      default:
        // Integers, booleans, enumerations and sets all arrive here as ordinals. A property with
        // no ordinal setter is left alone.
        if (p->SetOrd) p->SetOrd(*this, q->GetOrd(source));
        break;
    }
  }
}

// --- Tree options ---

const TPropTable* TzqTreeOptions::Published() const {
  using T = TzqTreeOptions;
  // Built on the first call and then shared by all instances. That works because the accessors
  // receive the object as an argument and the table itself refers to no instance; the returned
  // pointer stays valid for the rest of the program.
  static const TPropTable table(nullptr,
                                {
                                    BoolProp<T>("TreeVisible", &T::TreeVisible, &T::SetTreeVisible),
                                    IntProp<T>("TreeWidth", &T::TreeWidth, &T::SetTreeWidth),
                                    ColorProp<T>("TreeColor", &T::TreeColor, &T::SetTreeColor),
                                    TextProp<T>("UnionsNodeText", &T::UnionsNodeText, &T::SetUnionsNodeText),
                                    BoolProp<T>("ShowFields", &T::ShowFields, &T::SetShowFields),
                                    TextProp<T>("FieldsNodeText", &T::FieldsNodeText, &T::SetFieldsNodeText),
                                    BoolProp<T>("ShowFrom", &T::ShowFrom, &T::SetShowFrom),
                                    TextProp<T>("FromNodeText", &T::FromNodeText, &T::SetFromNodeText),
                                    IntProp<T>("QueriesImageIndex", &T::QueriesImageIndex, &T::SetQueriesImageIndex),
                                    IntProp<T>("FieldsImageIndex", &T::FieldsImageIndex, &T::SetFieldsImageIndex),
                                    IntProp<T>("FieldImageIndex", &T::FieldImageIndex, &T::SetFieldImageIndex),
                                    IntProp<T>("FromImageIndex", &T::FromImageIndex, &T::SetFromImageIndex),
                                    IntProp<T>("FromObjImageIndex", &T::FromObjImageIndex, &T::SetFromObjImageIndex),
                                    BoolProp<T>("ExpandQueryNodes", &T::ExpandQueryNodes, &T::SetExpandQueryNodes),
                                    BoolProp<T>("ExpandUnionsNodes", &T::ExpandUnionsNodes, &T::SetExpandUnionsNodes),
                                    BoolProp<T>("ExpandFieldsNodes", &T::ExpandFieldsNodes, &T::SetExpandFieldsNodes),
                                    BoolProp<T>("ExpandFromNodes", &T::ExpandFromNodes, &T::SetExpandFromNodes),
                                });
  return &table;
}

// The common part of assigning tree panels. TreeWidth is left out, so a panel 200 wide that is
// assigned from one 300 wide stays at 200 while its colour and texts change.
void TzqTreePanelOptions::AssignPanel(const TPersistent& source, bool accepted) {
  TzqUpdateScope update(*this);
  AssignProperties(source, accepted, {"TreeWidth"});
  // The image list is not in the property table and has to be copied separately. The static_cast
  // depends on the call above it: a source of the wrong class has already thrown there, so these
  // two lines must not change places.
  SetImageList(static_cast<const TzqTreePanelOptions&>(source).ImageList());
}

// The dynamic_cast gives null for any other class, which turns into accepted being false and then
// into an exception that names both classes.
void TzqTreeOptions::Assign(const TPersistent& source) {
  AssignPanel(source, dynamic_cast<const TzqTreeOptions*>(&source) != nullptr);
}

const TPropTable* TzqMetadataTreeOptions::Published() const {
  using T = TzqMetadataTreeOptions;
  // A lambda builds the list because many entries come from loops over the four kinds. It runs
  // once, when the static is initialised.
  static const TPropTable table = [] {
    std::vector<TPropInfo> props = {
        BoolProp<T>("TreeVisible", &T::TreeVisible, &T::SetTreeVisible),
        IntProp<T>("TreeWidth", &T::TreeWidth, &T::SetTreeWidth),
        ColorProp<T>("TreeColor", &T::TreeColor, &T::SetTreeColor),
    };
    // Each k is captured by value, since the accessors outlive the loop. For k = 1 the name is
    // "ShowUserViews" and the accessors call ShowUser(1) and SetShowUser(1, v).
    for (int k = 0; k < 4; ++k)
      props.push_back(Prop::Boolean<T>(
          std::string("ShowUser") + kKinds[k], [k](const T& o) { return o.ShowUser(k); },
          [k](T& o, bool v) { o.SetShowUser(k, v); }));
    for (int k = 0; k < 4; ++k)
      props.push_back(Prop::Boolean<T>(
          std::string("ShowSystem") + kKinds[k], [k](const T& o) { return o.ShowSystem(k); },
          [k](T& o, bool v) { o.SetShowSystem(k, v); }));
    // Here the kind comes first in the name: k = 2 gives "ProceduresNodeName".
    for (int k = 0; k < 4; ++k)
      props.push_back(Prop::String<T>(
          std::string(kKinds[k]) + "NodeName", [k](const T& o) { return o.KindNodeName(k); },
          [k](T& o, const std::string& v) { o.SetKindNodeName(k, v); }, TPropKind::WString));
    props.push_back(EnumProp<T>("GroupingType", kGrouping, &T::GroupingType, &T::SetGroupingType));
    props.push_back(EnumProp<T>("SortingType", kSorting, &T::SortingType, &T::SetSortingType));
    props.push_back(IntProp<T>("DatabaseImageIndex", &T::DatabaseImageIndex, &T::SetDatabaseImageIndex));
    props.push_back(IntProp<T>("SchemaImageIndex", &T::SchemaImageIndex, &T::SetSchemaImageIndex));
    for (int k = 0; k < 4; ++k)
      props.push_back(Prop::Integer<T>(
          std::string(kKindsSingular[k]) + "NodeImageIndex", [k](const T& o) { return o.KindNodeImageIndex(k); },
          [k](T& o, int v) { o.SetKindNodeImageIndex(k, v); }));
    // User and system entries alternate inside one loop, so the table runs UserTablesImageIndex,
    // SystemTablesImageIndex, UserViewsImageIndex and so on.
    for (int k = 0; k < 4; ++k) {
      props.push_back(Prop::Integer<T>(
          std::string("User") + kKinds[k] + "ImageIndex", [k](const T& o) { return o.UserImageIndex(k); },
          [k](T& o, int v) { o.SetUserImageIndex(k, v); }));
      props.push_back(Prop::Integer<T>(
          std::string("System") + kKinds[k] + "ImageIndex", [k](const T& o) { return o.SystemImageIndex(k); },
          [k](T& o, int v) { o.SetSystemImageIndex(k, v); }));
    }
    props.push_back(IntProp<T>("DefaultExpandLevel", &T::DefaultExpandLevel, &T::SetDefaultExpandLevel));
    props.push_back(BoolProp<T>("HideSingleDatabaseNode", &T::HideSingleDatabaseNode, &T::SetHideSingleDatabaseNode));
    return TPropTable(nullptr, std::move(props));
  }();
  return &table;
}

void TzqMetadataTreeOptions::Assign(const TPersistent& source) {
  AssignPanel(source, dynamic_cast<const TzqMetadataTreeOptions*>(&source) != nullptr);
}

// --- Add-object dialog ---

const TPropTable* TzqAddObjectSizeConstraints::Published() const {
  using T = TzqAddObjectSizeConstraints;
  static const TPropTable table(nullptr, {
                                             IntProp<T>("MaxHeight", &T::MaxHeight, &T::SetMaxHeight),
                                             IntProp<T>("MaxWidth", &T::MaxWidth, &T::SetMaxWidth),
                                             IntProp<T>("MinHeight", &T::MinHeight, &T::SetMinHeight),
                                             IntProp<T>("MinWidth", &T::MinWidth, &T::SetMinWidth),
                                         });
  return &table;
}

void TzqAddObjectSizeConstraints::Assign(const TPersistent& source) {
  AssignProperties(source, dynamic_cast<const TzqAddObjectSizeConstraints*>(&source) != nullptr);
}

// The constraints object is created without being given an owner, which is why SetConstraints
// below signals the change itself.
TzqAddObjectFormOptions::TzqAddObjectFormOptions(TzqUpdatablePersistent* owner)
    : TzqOptionsBase(owner), FConstraints(std::make_unique<TzqAddObjectSizeConstraints>()) {
  FConstraints->SetMinHeight(430);
  FConstraints->SetMinWidth(430);
}

const TPropTable* TzqAddObjectFormOptions::Published() const {
  using T = TzqAddObjectFormOptions;
  static const TPropTable table = [] {
    std::vector<TPropInfo> props = {
        BoolProp<T>("Enabled", &T::Enabled, &T::SetEnabled),
        BoolProp<T>("ShowAsModal", &T::ShowAsModal, &T::SetShowAsModal),
        EnumProp<T>("Position", kPositions, &T::Position, &T::SetPosition),
        EnumProp<T>("ListViewStyle", kViewStyles, &T::ListViewStyle, &T::SetListViewStyle),
    };
    const char* names[5] = {"ImageIndexTables", "ImageIndexViews", "ImageIndexProcs", "ImageIndexSynonyms",
                            "ImageIndexQueries"};
    // The fifth index, 4, stands for queries, which the four-entry page list further down does not
    // have. The two loops therefore need their different bounds.
    for (int k = 0; k < 5; ++k)
      props.push_back(Prop::Integer<T>(
          names[k], [k](const T& o) { return o.ImageIndex(k); }, [k](T& o, int v) { o.SetImageIndex(k, v); }));
    // Exposes the live constraints object and not a copy, so a write through this property lands
    // directly in the object held by FConstraints.
    props.push_back(Prop::Object<T>("Constraints", [](T& o) -> TPersistent* { return &o.Constraints(); }));
    props.push_back(IntProp<T>("Width", &T::Width, &T::SetWidth));
    props.push_back(IntProp<T>("Height", &T::Height, &T::SetHeight));
    const char* pages[4] = {"TablesVisible", "ViewsVisible", "ProceduresVisible", "SynonymsVisible"};
    for (int k = 0; k < 4; ++k)
      props.push_back(Prop::Boolean<T>(
          pages[k], [k](const T& o) { return o.PageVisible(k); }, [k](T& o, bool v) { o.SetPageVisible(k, v); }));
    return TPropTable(nullptr, std::move(props));
  }();
  return &table;
}

// Copies through the setters one by one instead of walking the table, which also takes in the two
// image lists that the table does not contain.
void TzqAddObjectFormOptions::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TzqAddObjectFormOptions*>(&source);
  if (!s) throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  if (s == this) return;
  TzqUpdateScope update(*this);
  SetEnabled(s->Enabled());
  SetShowAsModal(s->ShowAsModal());
  SetPosition(s->Position());
  SetListViewStyle(s->ListViewStyle());
  SetImageListSmall(s->ImageListSmall());
  SetImageListLarge(s->ImageListLarge());
  for (int k = 0; k < 5; ++k) SetImageIndex(k, s->ImageIndex(k));
  SetConstraints(s->Constraints());
  // Width and Height are read through the getters, so if the source's dialog can report its size,
  // that live size is what gets copied and not the stored one.
  SetWidth(s->Width());
  SetHeight(s->Height());
  for (int k = 0; k < 4; ++k) SetPageVisible(k, s->PageVisible(k));
}

// Copies the values into the existing object, so references to the constraints stay valid. The
// change is signalled even when the new values equal the old ones.
void TzqAddObjectFormOptions::SetConstraints(const TzqAddObjectSizeConstraints& v) {
  FConstraints->Assign(v);
  SignalChange();
}

// DialogSize is an optional callback that fills both numbers and returns true when it has a size
// to give. The two locals hold nothing usable until it has done so, hence the order of the tests.
// With no callback, or a false answer, the stored width is returned.
int TzqAddObjectFormOptions::Width() const {
  int w, h;
  if (DialogSize && DialogSize(w, h)) return w;
  return FWidth;
}

int TzqAddObjectFormOptions::Height() const {
  int w, h;
  if (DialogSize && DialogSize(w, h)) return h;
  return FHeight;
}

// The new value is compared with the stored width, not with the live one that Width returns.
void TzqAddObjectFormOptions::SetWidth(int v) {
  if (FWidth == v) return;
  FWidth = v;
  SignalChange();
  int w, h;
  // The order matters: the value is stored and signalled first, so that a listener can resize the
  // dialog, and only then is the real size read back. If 200 was asked for and the dialog now
  // reports 430, FWidth ends as 430, with no second signal.
  if (DialogSize && DialogSize(w, h) && w != FWidth) FWidth = w;
}

// Works as SetWidth does, and takes only the height from the answer; a width that changed at the
// same time is not stored here.
void TzqAddObjectFormOptions::SetHeight(int v) {
  if (FHeight == v) return;
  FHeight = v;
  SignalChange();
  int w, h;
  if (DialogSize && DialogSize(w, h) && h != FHeight) FHeight = h;
}

// --- Columns grid ---

const TPropTable* TzqSelectListOptions::Published() const {
  using T = TzqSelectListOptions;
  static const TPropTable table = [] {
    std::vector<TPropInfo> props = {
        BoolProp<T>("UseMSStyleGrouping", &T::UseMSStyleGrouping, &T::SetUseMSStyleGrouping),
        BoolProp<T>("AcceptTabs", &T::AcceptTabs, &T::SetAcceptTabs),
        BoolProp<T>("ShowToolbarColumn", &T::ShowToolbarColumn, &T::SetShowToolbarColumn),
    };
    // The names are indexed by TColumn, so their order has to follow that enumeration. If
    // kColumnCount grows and no name is added, the last entry is a null pointer, from which no
    // property name can be built.
    const char* names[T::kColumnCount] = {
        "SelectColumnWidth",         "ExpressionColumnWidth", "AggregateColumnWidth", "AliasColumnWidth",
        "SortTypeColumnWidth",       "SortOrderColumnWidth",  "GroupingColumnWidth",  "GroupingTypeColumnWidth",
        "ConditionsTypeColumnWidth", "ConditionsColumnWidth"};
    // The column number is captured as an int and cast to TColumn on each call, so one pair of
    // lambdas serves all the widths.
    for (int c = 0; c < T::kColumnCount; ++c)
      props.push_back(Prop::Integer<T>(
          names[c], [c](const T& o) { return o.ColumnWidth(static_cast<T::TColumn>(c)); },
          [c](T& o, int v) { o.SetColumnWidth(static_cast<T::TColumn>(c), v); }));
    props.push_back(BoolProp<T>("ShowNullOrderingInSortTypeColumn", &T::ShowNullOrderingInSortTypeColumn,
                                &T::SetShowNullOrderingInSortTypeColumn));
    props.push_back(BoolProp<T>("CreateColumnAliasesFromAltNames", &T::CreateColumnAliasesFromAltNames,
                                &T::SetCreateColumnAliasesFromAltNames));
    return TPropTable(nullptr, std::move(props));
  }();
  return &table;
}

void TzqSelectListOptions::Assign(const TPersistent& source) {
  AssignProperties(source, dynamic_cast<const TzqSelectListOptions*>(&source) != nullptr);
}

// --- Field lists ---

void TzqPicture::Assign(const TPersistent& source) {
  // Replaces the image data and the transparency together. Nothing is signalled from here; a
  // caller that needs to report the change, as SetPKIcon does, has to do it itself.
  auto* s = dynamic_cast<const TzqPicture*>(&source);
  if (!s) throw Exception("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  Data = s->Data;
  Transparent = s->Transparent;
}

const TPropTable* TzqFieldsListBaseColumnOptions::Published() const {
  using T = TzqFieldsListBaseColumnOptions;
  static const TPropTable table(nullptr, {
                                             BoolProp<T>("Visible", &T::Visible, &T::SetVisible),
                                             IntProp<T>("DrawOrder", &T::DrawOrder, &T::SetDrawOrder),
                                             IntProp<T>("Margin", &T::Margin, &T::SetMargin),
                                             IntProp<T>("Width", &T::Width, &T::SetWidth),
                                             TextProp<T>("Prefix", &T::Prefix, &T::SetPrefix),
                                             TextProp<T>("Suffix", &T::Suffix, &T::SetSuffix),
                                         });
  return &table;
}

// Any column class is accepted as a source, not just the same one. A type column assigned from a
// name column takes the settings both have and keeps its own FieldTypeCase.
void TzqFieldsListBaseColumnOptions::Assign(const TPersistent& source) {
  AssignProperties(source, dynamic_cast<const TzqFieldsListBaseColumnOptions*>(&source) != nullptr);
  auto* mark = dynamic_cast<TzqFieldsListMarkColumnOptions*>(this);
  auto* sourceMark = dynamic_cast<const TzqFieldsListMarkColumnOptions*>(&source);
  if (mark && sourceMark) mark->SetPKIcon(sourceMark->PKIcon());
}

const TPropTable* TzqFieldsListBaseTextColumnOptions::Published() const {
  using T = TzqFieldsListBaseTextColumnOptions;
  // The base table is fetched with a qualified call, which bypasses virtual dispatch. An
  // unqualified call would come back into the override while this static is still being
  // initialised.
  static const TPropTable table(TzqFieldsListBaseColumnOptions::Published(),
                                {
                                    StylesProp<T>("FontStyle", &T::FontStyle, &T::SetFontStyle),
                                    ColorProp<T>("FontColor", &T::FontColor, &T::SetFontColor),
                                });
  return &table;
}

TzqFieldsListMarkColumnOptions::TzqFieldsListMarkColumnOptions(TzqUpdatablePersistent* owner)
    : TzqFieldsListBaseColumnOptions(owner), FPKIcon(std::make_unique<TzqPicture>()) {
  // The fields are set directly and not through the setters, so construction signals no change.
  // The four column classes start with draw orders 0 to 3: mark, name, type, description.
  FDrawOrder = 0;
  FMargin = 0;
  FWidth = 10;
  // GetQBBitmap returns a pointer that may be null; in that case the icon's data stays as
  // TzqPicture made it.
  if (const std::string* data = GetQBBitmap("ZQQBFIELDMARK_PRIMARYKEY")) FPKIcon->Data = *data;
  FPKIcon->Transparent = true;
}

const TPropTable* TzqFieldsListMarkColumnOptions::Published() const {
  using T = TzqFieldsListMarkColumnOptions;
  static const TPropTable table(TzqFieldsListBaseColumnOptions::Published(),
                                {Prop::Object<T>("PKIcon", [](T& o) -> TPersistent* { return &o.PKIcon(); })});
  return &table;
}

void TzqFieldsListMarkColumnOptions::SetPKIcon(const TzqPicture& v) {
  // Compares by content, so an equal picture held in another object causes no signal. Passing the
  // column's own picture is also a no-op.
  if (&v == FPKIcon.get() || (v.Data == FPKIcon->Data && v.Transparent == FPKIcon->Transparent)) return;
  FPKIcon->Assign(v);
  SignalChange();
}

TzqFieldsListNameColumnOptions::TzqFieldsListNameColumnOptions(TzqUpdatablePersistent* owner)
    : TzqFieldsListBaseTextColumnOptions(owner) {
  FDrawOrder = 1;
}

const TPropTable* TzqFieldsListNameColumnOptions::Published() const {
  using T = TzqFieldsListNameColumnOptions;
  static const TPropTable table(TzqFieldsListBaseTextColumnOptions::Published(),
                                {
                                    StylesProp<T>("PKFontStyle", &T::PKFontStyle, &T::SetPKFontStyle),
                                    ColorProp<T>("PKFontColor", &T::PKFontColor, &T::SetPKFontColor),
                                });
  return &table;
}

TzqFieldsListTypeColumnOptions::TzqFieldsListTypeColumnOptions(TzqUpdatablePersistent* owner)
    : TzqFieldsListBaseTextColumnOptions(owner) {
  FDrawOrder = 2;
  FMargin = 3;
  FFontColor = clGrayText;
}

const TPropTable* TzqFieldsListTypeColumnOptions::Published() const {
  using T = TzqFieldsListTypeColumnOptions;
  static const TPropTable table(TzqFieldsListBaseTextColumnOptions::Published(),
                                {EnumProp<T>("FieldTypeCase", kTypeCase, &T::FieldTypeCase, &T::SetFieldTypeCase)});
  return &table;
}

TzqFieldsListDescriptionColumnOptions::TzqFieldsListDescriptionColumnOptions(TzqUpdatablePersistent* owner)
    : TzqFieldsListBaseTextColumnOptions(owner) {
  // The description is the one column that starts hidden; it still has its place in the display
  // order.
  FVisible = false;
  FDrawOrder = 3;
  FMargin = 3;
  FFontColor = clGrayText;
}

const TPropTable* TzqFieldsListDescriptionColumnOptions::Published() const {
  using T = TzqFieldsListDescriptionColumnOptions;
  static const TPropTable table(
      TzqFieldsListBaseTextColumnOptions::Published(),
      {BoolProp<T>("ShowLongDescription", &T::ShowLongDescription, &T::SetShowLongDescription)});
  return &table;
}

// The columns get this object as their owner, and Changed sorts them through all four pointers.
// The scope keeps a change from being handled while some of the pointers are still null.
TzqFieldsListOptions::TzqFieldsListOptions(TzqUpdatablePersistent* owner) : TzqOptionsBase(owner) {
  TzqUpdateScope update(*this);
  FMark = std::make_unique<TzqFieldsListMarkColumnOptions>(this);
  FName = std::make_unique<TzqFieldsListNameColumnOptions>(this);
  FType = std::make_unique<TzqFieldsListTypeColumnOptions>(this);
  FDescription = std::make_unique<TzqFieldsListDescriptionColumnOptions>(this);
  // Called explicitly because the next line drops the pending change, so no later Changed call can
  // be counted on to fill the order for the first time.
  BuildDisplayOrder();
  DiscardPendingChange();
}

const TPropTable* TzqFieldsListOptions::Published() const {
  using T = TzqFieldsListOptions;
  static const TPropTable table(
      nullptr, {
                   Prop::Object<T>("MarkColumnOptions", [](T& o) -> TPersistent* { return &o.MarkColumnOptions(); }),
                   Prop::Object<T>("NameColumnOptions", [](T& o) -> TPersistent* { return &o.NameColumnOptions(); }),
                   Prop::Object<T>("TypeColumnOptions", [](T& o) -> TPersistent* { return &o.TypeColumnOptions(); }),
                   Prop::Object<T>("DescriptionColumnOptions",
                                   [](T& o) -> TPersistent* { return &o.DescriptionColumnOptions(); }),
                   EnumProp<T>("SortType", kFieldsSort, &T::SortType, &T::SetSortType),
                   BoolProp<T>("KeyFieldsFirst", &T::KeyFieldsFirst, &T::SetKeyFieldsFirst),
               });
  return &table;
}

// The column settings travel as nested objects, so each of the four columns is copied by its own
// Assign, while SortType and KeyFieldsFirst are copied as ordinals.
void TzqFieldsListOptions::Assign(const TPersistent& source) {
  AssignProperties(source, dynamic_cast<const TzqFieldsListOptions*>(&source) != nullptr);
}

// Starts again from the fixed list each time and sorts by DrawOrder. If the name column moves from
// 1 to 5, the result is mark, type, description, name. Hidden columns are included, so users of
// the order have to test Visible. Columns with equal numbers may come out in either order, as
// std::sort is not stable. The entries are plain pointers; the unique_ptr members own the columns.
void TzqFieldsListOptions::BuildDisplayOrder() {
  FDisplayOrder = {FMark.get(), FName.get(), FType.get(), FDescription.get()};
  std::sort(FDisplayOrder.begin(), FDisplayOrder.end(),
            [](const TzqFieldsListBaseColumnOptions* a, const TzqFieldsListBaseColumnOptions* b) {
              return a->DrawOrder() < b->DrawOrder();
            });
}

void TzqFieldsListOptions::Changed() {
  // The order is rebuilt before the base class passes the change on, so whoever reacts to it
  // already finds the new order.
  BuildDisplayOrder();
  TzqOptionsBase::Changed();
}

// --- Links ---

const TPropTable* TzqLinkOptions::Published() const {
  using T = TzqLinkOptions;
  static const TPropTable table(
      nullptr,
      {
          EnumProp<T>("LinkManipulations", kLinkManipulations, &T::LinkManipulations, &T::SetLinkManipulations),
          BoolProp<T>("CreateLinksFromRelations", &T::CreateLinksFromRelations, &T::SetCreateLinksFromRelations),
          BoolProp<T>("LinkCompatibleTypesOnly", &T::LinkCompatibleTypesOnly, &T::SetLinkCompatibleTypesOnly),
      });
  return &table;
}

void TzqLinkOptions::Assign(const TPersistent& source) {
  AssignProperties(source, dynamic_cast<const TzqLinkOptions*>(&source) != nullptr);
}

// --- Expression builder parameters ---

TzqExpressionBuilderParams::TzqExpressionBuilderParams(TzqSelectItem* selectItem, int columnIndex, int left, int top,
                                                       int width, int height, std::string text)
    : FSelectItem(selectItem),
      FColumnIndex(columnIndex),
      FLeft(left),
      FTop(top),
      FWidth(width),
      FHeight(height),
      FText(std::move(text)) {
  // The select item is not owned. Its destroy event clears the pointer, and that is how a params
  // object that outlives its item knows it is no longer valid.
  if (FSelectItem) FSelectItem->DestroyEvent().Add(this, [this](void*) { FSelectItem = nullptr; });
}

TzqExpressionBuilderParams::~TzqExpressionBuilderParams() {
  // The handler captured this, so it must be removed before the object goes away. If the item was
  // destroyed first, the pointer is already null and there is nothing left to unsubscribe from.
  if (FSelectItem) FSelectItem->DestroyEvent().Remove(this);
}

// The rectangle and the old text are the values given to the constructor, so these getters succeed
// even after the select item is gone.
uint32_t TzqExpressionBuilderParams::GetLeft(int& value) const {
  value = FLeft;
  return S_OK_;
}

uint32_t TzqExpressionBuilderParams::GetTop(int& value) const {
  value = FTop;
  return S_OK_;
}

uint32_t TzqExpressionBuilderParams::GetWidth(int& value) const {
  value = FWidth;
  return S_OK_;
}

uint32_t TzqExpressionBuilderParams::GetHeight(int& value) const {
  value = FHeight;
  return S_OK_;
}

// Returns the text the editor was opened with. SetNewExpression does not update it, so it remains
// the old expression after a successful write.
uint32_t TzqExpressionBuilderParams::GetOldExpression(std::string& value) const {
  value = FText;
  return S_OK_;
}

// Writes to the select item directly and reports the outcome as a code. The validity test throws
// inside the try block, so a destroyed item and a text the item rejects give the same
// E_UNEXPECTED_ answer.
uint32_t TzqExpressionBuilderParams::SetNewExpression(const std::string& value) {
  try {
    if (!FSelectItem) throw Exception("This TzqExpressionBuilderParams object is not valid.");
    // The value -1 selects the expression itself; any other number is passed on as the index of a
    // condition column, so 2 ends in SetConditionStr(2, value).
    if (FColumnIndex == -1)
      FSelectItem->SetExpressionStr(value);
    else
      FSelectItem->SetConditionStr(FColumnIndex, value);
    return S_OK_;
  } catch (...) {
    // The expression builder's interface answers in result codes: the text is refused.
    return E_UNEXPECTED_;
  }
}

// The result code only says that the question was answered; validity is in value, which turns
// false once the item has been destroyed.
uint32_t TzqExpressionBuilderParams::GetIsValid(bool& value) const {
  value = FSelectItem != nullptr;
  return S_OK_;
}

// Hands out a pointer without ownership. It is null after the item's destruction although the code
// is still S_OK_, so callers have to test the pointer and not the code.
uint32_t TzqExpressionBuilderParams::GetSelectItem(TzqSelectItem*& value) const {
  value = FSelectItem;
  return S_OK_;
}
