/*
 * Keeps option values behind typed getters and setters, with SetValue as the common point that
 * decides whether a write counts as a change. Compound objects own their parts through unique_ptr
 * and hand them out by reference, so a caller edits a part in place through the part's own
 * setters. Assign takes the other route, walking the property table instead of the fields. The
 * field lists options also hold a derived display order that has to be current before listeners
 * run. TzqExpressionBuilderParams stands apart: it is tied to one row and reports through result
 * codes, not exceptions.
 */
#pragma once
// The option objects of the query builder: the query structure tree, the metadata tree,
// the add-object dialog, the columns grid, the field lists of the data source windows (with
// one object per column) and the links. Each publishes its properties in a table (the
// stored form), signals a change only when a setter gets a new value, and copies another
// object of its class through its setters inside one update, so listeners see at most one
// change. Also TzqExpressionBuilderParams, what the columns grid hands to an application's
// expression editor. Colours, fonts and image lists are plain values the visual control
// interprets. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zqUpdatablePersistent.h"

// This header holds the row only by pointer, so a declaration is enough; code that uses the row's
// members needs the full class.
class TzqSelectItem;

// A colour: an RGB value (0x00BBGGRR), or a system colour (kSystemColor | index) that the
// visual control maps to its palette.
using TColor = int32_t;
// The top bit marks a system colour, which makes these values negative as signed 32-bit integers:
// clWindow is 0x80000005 and clGrayText 0x80000011. Test the bit, and mask it off to get the
// index.
constexpr TColor kSystemColor = static_cast<TColor>(0x80000000u);
// clNone and clDefault belong to neither form: the system bit is clear, yet both exceed
// 0x00FFFFFF, the largest RGB value. Code that maps colours has to pick them out before it treats
// a value as RGB.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clWindow = kSystemColor | 5;
constexpr TColor clBtnFace = kSystemColor | 15;
constexpr TColor clGrayText = kSystemColor | 17;

// Font styles: a bit set.
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

enum class TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum class TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum class TzqQBObjectsGroupingType : uint8_t {
  ogtNone,
  ogtDatabase,
  ogtType,
  ogtDatabaseSchema,
  ogtDatabaseType,
  ogtTypeDatabase,
  ogtDatabaseSchemaType,
  ogtDatabaseTypeSchema,
  ogtTypeDatabaseSchema
};
enum class TzqQBObjectsSortingType : uint8_t { ostNone, ostName, ostTypeName, ostSchemaTypeName };
enum class TzqFieldsListSortType : uint8_t { flsNone, flsName, flsDescription };
enum class TzqFieldTypeCase : uint8_t { ftcCapitalize, ftcLowerCase, ftcUpperCase };
enum class TzqLinkManipulations : uint8_t { lmAllow, lmDeny, lmAllowRelationsOnly };

// An image list of the visual control; the model only keeps the reference.
using TzqImageList = void*;

// Base of the option classes: setters through SetValue, Assign through the property table.
class TzqOptionsBase : public TzqUpdatablePersistent {
 public:
  using TzqUpdatablePersistent::TzqUpdatablePersistent;

 protected:
  // T is deduced from both arguments, so the slot and the value must have exactly the same type,
  // and that type needs ==. Because the slot is a reference, one array element works as well as a
  // whole field.
  template <class T>
  void SetValue(T& slot, const T& value) {
    // Leaving early on an equal value keeps a listener that writes the same value back from
    // starting an endless round of signals.
    if (slot == value) return;
    // The store comes before the signal because a listener reads the new value back through the
    // getter.
    slot = value;
    SignalChange();
  }
  // Copies every published property of source through the setters, inside one update,
  // leaving out the names given; raises the cannot-assign error unless accepted.
  void AssignProperties(const TPersistent& source, bool accepted, const std::vector<std::string>& skip = {});
};

// What both tree panels have: shown or not, width, colour and image list. The width is
// not copied by Assign, and the builder stores the width the user gave the panel.
class TzqTreePanelOptions : public TzqOptionsBase {
 public:
  using TzqOptionsBase::TzqOptionsBase;
  // Whether the panel is shown and how wide it is are separate values: hiding the panel here
  // leaves FTreeWidth as it was, ready for when it is shown again.
  bool TreeVisible() const { return FTreeVisible; }
  void SetTreeVisible(bool v) { SetValue(FTreeVisible, v); }
  int TreeWidth() const { return FTreeWidth; }
  // A negative width is ignored.
  void SetTreeWidth(int v) {
    // Zero is accepted; -5 is dropped without a signal or an error and the old width stays.
    if (v >= 0) SetValue(FTreeWidth, v);
  }
  // The panel was resized by the user: stored without a change signal.
  void StoreTreeWidth(int v) {
    // Goes past SetValue on purpose of silence: the panel already has this width. A later
    // SetTreeWidth with the same number finds it equal and is silent too.
    if (v >= 0) FTreeWidth = v;
  }
  TColor TreeColor() const { return FTreeColor; }
  void SetTreeColor(TColor v) { SetValue(FTreeColor, v); }
  TzqImageList ImageList() const { return FImageList; }
  // Lists are compared by address, so changing the pictures inside the list already set signals
  // nothing. The object does not own the list; set nullptr here before the list is destroyed.
  void SetImageList(TzqImageList v) { SetValue(FImageList, v); }

 protected:
  // Copies a source of the same class, leaving the tree width.
  void AssignPanel(const TPersistent& source, bool accepted);

 private:
  // The starting values are also the silent ones: on a new object SetTreeVisible(true) or
  // SetTreeWidth(150) signals nothing.
  bool FTreeVisible = true;
  int FTreeWidth = 150;
  TColor FTreeColor = clWindow;
  TzqImageList FImageList = nullptr;
};

// Adds node texts, image indices and expand flags to the shared panel settings. Assigning from an
// object of an unrelated class, such as TzqLinkOptions, raises an exception.
class TzqTreeOptions : public TzqTreePanelOptions {
 public:
  explicit TzqTreeOptions(TzqUpdatablePersistent* owner = nullptr) : TzqTreePanelOptions(owner) {}
  std::string ClassName() const override { return "TzqTreeOptions"; }
  // Assign works from this table as well as the stored form, so a new option needs an entry here
  // besides its field, getter and setter; without one it is neither copied nor stored.
  const TPropTable* Published() const override;
  // TreeWidth is not copied.
  void Assign(const TPersistent& source) override;

  const std::string& UnionsNodeText() const { return FUnionsNodeText; }
  void SetUnionsNodeText(const std::string& v) { SetValue(FUnionsNodeText, v); }
  bool ShowFields() const { return FShowFields; }
  void SetShowFields(bool v) { SetValue(FShowFields, v); }
  const std::string& FieldsNodeText() const { return FFieldsNodeText; }
  void SetFieldsNodeText(const std::string& v) { SetValue(FFieldsNodeText, v); }
  bool ShowFrom() const { return FShowFrom; }
  void SetShowFrom(bool v) { SetValue(FShowFrom, v); }
  const std::string& FromNodeText() const { return FFromNodeText; }
  void SetFromNodeText(const std::string& v) { SetValue(FFromNodeText, v); }
  int QueriesImageIndex() const { return FQueriesImageIndex; }
  void SetQueriesImageIndex(int v) { SetValue(FQueriesImageIndex, v); }
  int FieldsImageIndex() const { return FFieldsImageIndex; }
  void SetFieldsImageIndex(int v) { SetValue(FFieldsImageIndex, v); }
  int FieldImageIndex() const { return FFieldImageIndex; }
  void SetFieldImageIndex(int v) { SetValue(FFieldImageIndex, v); }
  int FromImageIndex() const { return FFromImageIndex; }
  void SetFromImageIndex(int v) { SetValue(FFromImageIndex, v); }
  int FromObjImageIndex() const { return FFromObjImageIndex; }
  void SetFromObjImageIndex(int v) { SetValue(FFromObjImageIndex, v); }
  bool ExpandQueryNodes() const { return FExpandQueryNodes; }
  void SetExpandQueryNodes(bool v) { SetValue(FExpandQueryNodes, v); }
  bool ExpandUnionsNodes() const { return FExpandUnionsNodes; }
  void SetExpandUnionsNodes(bool v) { SetValue(FExpandUnionsNodes, v); }
  bool ExpandFieldsNodes() const { return FExpandFieldsNodes; }
  void SetExpandFieldsNodes(bool v) { SetValue(FExpandFieldsNodes, v); }
  bool ExpandFromNodes() const { return FExpandFromNodes; }
  void SetExpandFromNodes(bool v) { SetValue(FExpandFromNodes, v); }

 private:
  std::string FUnionsNodeText = "UNIONS";
  bool FShowFields = true;
  std::string FFieldsNodeText = "FIELDS";
  bool FShowFrom = true;
  std::string FFromNodeText = "FROM";
  int FQueriesImageIndex = -1, FFieldsImageIndex = -1, FFieldImageIndex = -1, FFromImageIndex = -1,
      FFromObjImageIndex = -1;
  bool FExpandQueryNodes = true, FExpandUnionsNodes = true, FExpandFieldsNodes = true, FExpandFromNodes = true;
};

// The settings per kind sit in parallel arrays under one index, so kind 1 means views in ShowUser,
// KindNodeName and the image indices alike. The index is used without a range check: callers must
// keep it within 0 to 3.
class TzqMetadataTreeOptions : public TzqTreePanelOptions {
 public:
  explicit TzqMetadataTreeOptions(TzqUpdatablePersistent* owner = nullptr) : TzqTreePanelOptions(owner) {}
  std::string ClassName() const override { return "TzqMetadataTreeOptions"; }
  const TPropTable* Published() const override;
  // TreeWidth is not copied.
  void Assign(const TPersistent& source) override;

  // Kinds 0 tables, 1 views, 2 procedures, 3 synonyms.
  bool ShowUser(int kind) const { return FShowUser[kind]; }
  // Each kind is compared and signalled by itself. Hiding all four kinds gives four signals,
  // unless the calls stand between BeginUpdate and EndUpdate, which joins them into one.
  void SetShowUser(int kind, bool v) { SetValue(FShowUser[kind], v); }
  bool ShowSystem(int kind) const { return FShowSystem[kind]; }
  void SetShowSystem(int kind, bool v) { SetValue(FShowSystem[kind], v); }
  const std::string& KindNodeName(int kind) const { return FKindNodeName[kind]; }
  void SetKindNodeName(int kind, const std::string& v) { SetValue(FKindNodeName[kind], v); }
  TzqQBObjectsGroupingType GroupingType() const { return FGroupingType; }
  void SetGroupingType(TzqQBObjectsGroupingType v) { SetValue(FGroupingType, v); }
  TzqQBObjectsSortingType SortingType() const { return FSortingType; }
  void SetSortingType(TzqQBObjectsSortingType v) { SetValue(FSortingType, v); }
  int DatabaseImageIndex() const { return FDatabaseImageIndex; }
  void SetDatabaseImageIndex(int v) { SetValue(FDatabaseImageIndex, v); }
  int SchemaImageIndex() const { return FSchemaImageIndex; }
  void SetSchemaImageIndex(int v) { SetValue(FSchemaImageIndex, v); }
  int KindNodeImageIndex(int kind) const { return FKindNodeImageIndex[kind]; }
  void SetKindNodeImageIndex(int kind, int v) { SetValue(FKindNodeImageIndex[kind], v); }
  int UserImageIndex(int kind) const { return FUserImageIndex[kind]; }
  void SetUserImageIndex(int kind, int v) { SetValue(FUserImageIndex[kind], v); }
  int SystemImageIndex(int kind) const { return FSystemImageIndex[kind]; }
  void SetSystemImageIndex(int kind, int v) { SetValue(FSystemImageIndex[kind], v); }
  int DefaultExpandLevel() const { return FDefaultExpandLevel; }
  void SetDefaultExpandLevel(int v) { SetValue(FDefaultExpandLevel, v); }
  bool HideSingleDatabaseNode() const { return FHideSingleDatabaseNode; }
  void SetHideSingleDatabaseNode(bool v) { SetValue(FHideSingleDatabaseNode, v); }

 private:
  bool FShowUser[4] = {true, true, true, true};
  bool FShowSystem[4] = {false, false, false, false};
  // The order follows the kind numbers, so KindNodeName(2) starts as "Procedures". Reordering one
  // of these arrays means reordering the others with it.
  std::string FKindNodeName[4] = {"Tables", "Views", "Procedures", "Synonyms"};
  TzqQBObjectsGroupingType FGroupingType = TzqQBObjectsGroupingType::ogtDatabaseSchema;
  TzqQBObjectsSortingType FSortingType = TzqQBObjectsSortingType::ostName;
  int FDatabaseImageIndex = -1, FSchemaImageIndex = -1;
  int FKindNodeImageIndex[4] = {-1, -1, -1, -1};
  int FUserImageIndex[4] = {-1, -1, -1, -1};
  int FSystemImageIndex[4] = {-1, -1, -1, -1};
  int FDefaultExpandLevel = -1;
  bool FHideSingleDatabaseNode = true;
};

class TzqAddObjectSizeConstraints : public TzqOptionsBase {
 public:
  explicit TzqAddObjectSizeConstraints(TzqUpdatablePersistent* owner = nullptr) : TzqOptionsBase(owner) {}
  std::string ClassName() const override { return "TzqAddObjectSizeConstraints"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int v) { SetValue(FMinHeight, v); }
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int v) { SetValue(FMinWidth, v); }
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int v) { SetValue(FMaxHeight, v); }
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int v) { SetValue(FMaxWidth, v); }

 private:
  // These are the values of an object created on its own. The one inside TzqAddObjectFormOptions
  // starts with minimums of 430 by 430 instead.
  int FMinHeight = 342, FMinWidth = 294, FMaxHeight = 0, FMaxWidth = 0;
};

class TzqAddObjectFormOptions : public TzqOptionsBase {
 public:
  // Has to create FConstraints, because Constraints() dereferences the pointer without a null
  // test. It also leaves the constraints at their own starting minimums, 430 in both directions.
  explicit TzqAddObjectFormOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqAddObjectFormOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { SetValue(FEnabled, v); }
  bool ShowAsModal() const { return FShowAsModal; }
  void SetShowAsModal(bool v) { SetValue(FShowAsModal, v); }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition v) { SetValue(FPosition, v); }
  TViewStyle ListViewStyle() const { return FListViewStyle; }
  void SetListViewStyle(TViewStyle v) { SetValue(FListViewStyle, v); }
  TzqImageList ImageListSmall() const { return FImageListSmall; }
  void SetImageListSmall(TzqImageList v) { SetValue(FImageListSmall, v); }
  TzqImageList ImageListLarge() const { return FImageListLarge; }
  void SetImageListLarge(TzqImageList v) { SetValue(FImageListLarge, v); }
  // Kinds 0 tables, 1 views, 2 procedures, 3 synonyms, 4 queries.
  int ImageIndex(int kind) const { return FImageIndex[kind]; }
  // Five entries here, against four in FPageVisible: kind 4, queries, has an image index but no
  // page flag, so a loop over the kinds cannot use one limit for both arrays.
  void SetImageIndex(int kind, int v) { SetValue(FImageIndex[kind], v); }
  // The const on this getter covers the options object, not the part: the caller gets a reference
  // it can change in place. It stays valid as long as the options object keeps this part.
  TzqAddObjectSizeConstraints& Constraints() const { return *FConstraints; }
  // Copies the given constraints; always signals a change.
  void SetConstraints(const TzqAddObjectSizeConstraints& v);
  // The dialog's live size while it exists, else the stored value.
  int Width() const;
  // Depends on DialogSize when that is set, so the dialog must empty the function before it is
  // destroyed; otherwise the next read would call into a dialog that is gone.
  int Height() const;
  void SetWidth(int v);
  // While a dialog exists, the size it really took is what counts. If SetHeight(100) meets a
  // dialog that stays at 430, then 430 is stored, and Height() still answers 430 after the dialog
  // has gone.
  void SetHeight(int v);
  // kind runs from 0 to 3 here, not to 4 as for ImageIndex.
  bool PageVisible(int kind) const { return FPageVisible[kind]; }
  void SetPageVisible(int kind, bool v) { SetValue(FPageVisible[kind], v); }

  // Set by the add-object dialog while it exists: its current size.
  std::function<bool(int& width, int& height)> DialogSize;

 private:
  bool FEnabled = true, FShowAsModal = true;
  TPosition FPosition = TPosition::poMainFormCenter;
  TViewStyle FListViewStyle = TViewStyle::vsList;
  TzqImageList FImageListSmall = nullptr, FImageListLarge = nullptr;
  int FImageIndex[5] = {-1, -1, -1, -1, -1};
  std::unique_ptr<TzqAddObjectSizeConstraints> FConstraints;
  int FWidth = 294, FHeight = 342;
  bool FPageVisible[4] = {true, true, true, true};
};

class TzqSelectListOptions : public TzqOptionsBase {
 public:
  explicit TzqSelectListOptions(TzqUpdatablePersistent* owner = nullptr) : TzqOptionsBase(owner) {}
  std::string ClassName() const override { return "TzqSelectListOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  bool UseMSStyleGrouping() const { return FUseMSStyleGrouping; }
  void SetUseMSStyleGrouping(bool v) { SetValue(FUseMSStyleGrouping, v); }
  bool AcceptTabs() const { return FAcceptTabs; }
  void SetAcceptTabs(bool v) { SetValue(FAcceptTabs, v); }
  bool ShowToolbarColumn() const { return FShowToolbarColumn; }
  void SetShowToolbarColumn(bool v) { SetValue(FShowToolbarColumn, v); }
  // Column widths, by column: select, expression, aggregate, alias, sort type, sort order,
  // grouping, grouping type, conditions type, conditions.
  enum TColumn {
    colSelect,
    colExpression,
    colAggregate,
    colAlias,
    colSortType,
    colSortOrder,
    colGrouping,
    colGroupingType,
    colConditionsType,
    colConditions,
    // Must stay last, since its value, 10, is the size of FWidths. The other enumerators are
    // indices into that array.
    kColumnCount
  };
  // TColumn is a plain enum, so a column converts to its array index without a cast; colSortOrder
  // is 5 and gives 55 at the start. kColumnCount itself is not a valid argument.
  int ColumnWidth(TColumn c) const { return FWidths[c]; }
  void SetColumnWidth(TColumn c, int v) { SetValue(FWidths[c], v); }
  bool ShowNullOrderingInSortTypeColumn() const { return FShowNullOrdering; }
  void SetShowNullOrderingInSortTypeColumn(bool v) { SetValue(FShowNullOrdering, v); }
  bool CreateColumnAliasesFromAltNames() const { return FCreateAliases; }
  void SetCreateColumnAliasesFromAltNames(bool v) { SetValue(FCreateAliases, v); }

 private:
  bool FUseMSStyleGrouping = false, FAcceptTabs = false, FShowToolbarColumn = false;
  // One width per TColumn, in the same order. A column added to the enum without a number here
  // would start with width 0, and one inserted in the middle would shift the widths after it.
  int FWidths[kColumnCount] = {40, 100, 80, 60, 60, 55, 50, 80, 80, 80};
  bool FShowNullOrdering = false, FCreateAliases = false;
};

// A picture kept as the bytes of an image file (the visual control decodes it).
class TzqPicture : public TPersistent {
 public:
  std::string ClassName() const override { return "TzqPicture"; }
  // Data and Transparent are plain members and this class has no change signal, so writing to them
  // directly notifies nobody. Data may contain zero bytes; take its length from size(), not from a
  // C string function.
  void Assign(const TPersistent& source) override;
  std::string Data;
  bool Transparent = false;
};

// Holds what the four kinds of column share. The derived classes add properties and their own
// Published() but no Assign, so this one serves them all and can copy between different kinds.
class TzqFieldsListBaseColumnOptions : public TzqOptionsBase {
 public:
  explicit TzqFieldsListBaseColumnOptions(TzqUpdatablePersistent* owner = nullptr) : TzqOptionsBase(owner) {}
  std::string ClassName() const override { return "TzqFieldsListBaseColumnOptions"; }
  const TPropTable* Published() const override;
  // Any column options: the properties both have are copied.
  void Assign(const TPersistent& source) override;
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { SetValue(FVisible, v); }
  int DrawOrder() const { return FDrawOrder; }
  // Only the relative size matters: DisplayOrder() of the owning list options sorts by it. Numbers
  // may have gaps, and two columns may share one.
  void SetDrawOrder(int v) { SetValue(FDrawOrder, v); }
  int Margin() const { return FMargin; }
  void SetMargin(int v) { SetValue(FMargin, v); }
  int Width() const { return FWidth; }
  void SetWidth(int v) { SetValue(FWidth, v); }
  const std::string& Prefix() const { return FPrefix; }
  void SetPrefix(const std::string& v) { SetValue(FPrefix, v); }
  const std::string& Suffix() const { return FSuffix; }
  void SetSuffix(const std::string& v) { SetValue(FSuffix, v); }

 protected:
  // Protected, so a derived constructor can put its own starting values here without a signal. The
  // mark column, for instance, starts with width 10 and the description column starts hidden.
  bool FVisible = true;
  int FDrawOrder = 0, FMargin = 2, FWidth = 0;
  std::string FPrefix, FSuffix;
};

class TzqFieldsListBaseTextColumnOptions : public TzqFieldsListBaseColumnOptions {
 public:
  using TzqFieldsListBaseColumnOptions::TzqFieldsListBaseColumnOptions;
  std::string ClassName() const override { return "TzqFieldsListBaseTextColumnOptions"; }
  const TPropTable* Published() const override;
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles v) { SetValue(FFontStyle, v); }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor v) { SetValue(FFontColor, v); }

 protected:
  // 0 means no style bits. Styles are joined with |, so bold italic is 1 | 2 = 3, and a style is
  // tested with &.
  TFontStyles FFontStyle = 0;
  // The type column departs from this and starts with clGrayText.
  TColor FFontColor = clDefault;
};

class TzqFieldsListMarkColumnOptions : public TzqFieldsListBaseColumnOptions {
 public:
  // Has to create FPKIcon, because PKIcon() dereferences it without a null test. The picture
  // starts out transparent, unlike a TzqPicture created on its own.
  explicit TzqFieldsListMarkColumnOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqFieldsListMarkColumnOptions"; }
  const TPropTable* Published() const override;
  TzqPicture& PKIcon() const { return *FPKIcon; }
  // The argument stays the caller's; the column keeps a picture of its own, owned by FPKIcon.
  void SetPKIcon(const TzqPicture& v);

 private:
  std::unique_ptr<TzqPicture> FPKIcon;
};

class TzqFieldsListNameColumnOptions : public TzqFieldsListBaseTextColumnOptions {
 public:
  explicit TzqFieldsListNameColumnOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqFieldsListNameColumnOptions"; }
  const TPropTable* Published() const override;
  TFontStyles PKFontStyle() const { return FPKFontStyle; }
  void SetPKFontStyle(TFontStyles v) { SetValue(FPKFontStyle, v); }
  TColor PKFontColor() const { return FPKFontColor; }
  void SetPKFontColor(TColor v) { SetValue(FPKFontColor, v); }

 private:
  // Separate from FFontStyle, which starts at 0, so changing one leaves the other alone. A mark
  // column has no such property, so assigning one to a name column keeps the bold.
  TFontStyles FPKFontStyle = fsBold;
  TColor FPKFontColor = clDefault;
};

class TzqFieldsListTypeColumnOptions : public TzqFieldsListBaseTextColumnOptions {
 public:
  explicit TzqFieldsListTypeColumnOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqFieldsListTypeColumnOptions"; }
  const TPropTable* Published() const override;
  TzqFieldTypeCase FieldTypeCase() const { return FFieldTypeCase; }
  void SetFieldTypeCase(TzqFieldTypeCase v) { SetValue(FFieldTypeCase, v); }

 private:
  TzqFieldTypeCase FFieldTypeCase = TzqFieldTypeCase::ftcCapitalize;
};

class TzqFieldsListDescriptionColumnOptions : public TzqFieldsListBaseTextColumnOptions {
 public:
  explicit TzqFieldsListDescriptionColumnOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqFieldsListDescriptionColumnOptions"; }
  const TPropTable* Published() const override;
  bool ShowLongDescription() const { return FShowLongDescription; }
  void SetShowLongDescription(bool v) { SetValue(FShowLongDescription, v); }

 private:
  bool FShowLongDescription = false;
};

// Owns the four column objects and combines them: a change made on a column also reaches listeners
// added here, so a view needs to listen in one place only.
class TzqFieldsListOptions : public TzqOptionsBase {
 public:
  // Must create all four columns, because the getters below dereference them without a null test,
  // and the display order refers to them.
  explicit TzqFieldsListOptions(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TzqFieldsListOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  TzqFieldsListMarkColumnOptions& MarkColumnOptions() const { return *FMark; }
  TzqFieldsListNameColumnOptions& NameColumnOptions() const { return *FName; }
  TzqFieldsListTypeColumnOptions& TypeColumnOptions() const { return *FType; }
  TzqFieldsListDescriptionColumnOptions& DescriptionColumnOptions() const { return *FDescription; }
  TzqFieldsListSortType SortType() const { return FSortType; }
  void SetSortType(TzqFieldsListSortType v) { SetValue(FSortType, v); }
  bool KeyFieldsFirst() const { return FKeyFieldsFirst; }
  void SetKeyFieldsFirst(bool v) { SetValue(FKeyFieldsFirst, v); }
  // The four column options sorted by DrawOrder.
  const std::vector<TzqFieldsListBaseColumnOptions*>& DisplayOrder() const { return FDisplayOrder; }

 protected:
  // Hooks into the change notification so that the display order is rebuilt before the listeners
  // are called. In the reverse order a listener reading DisplayOrder() would still see the columns
  // as they were before the change.
  void Changed() override;

 private:
  // Works on the four columns alone and has to keep columns with equal DrawOrder: with name and
  // type both at 5 the list still holds four entries.
  void BuildDisplayOrder();
  TzqFieldsListSortType FSortType = TzqFieldsListSortType::flsNone;
  bool FKeyFieldsFirst = true;
  // Because of the unique_ptr members an options object cannot be copied by the compiler; use
  // Assign, which copies values and leaves each object its own columns.
  std::unique_ptr<TzqFieldsListMarkColumnOptions> FMark;
  std::unique_ptr<TzqFieldsListNameColumnOptions> FName;
  std::unique_ptr<TzqFieldsListTypeColumnOptions> FType;
  std::unique_ptr<TzqFieldsListDescriptionColumnOptions> FDescription;
  // Plain pointers into the four objects above, which own them. Replacing one of those objects
  // would leave a dangling entry here until the next rebuild; changing it in place does not.
  std::vector<TzqFieldsListBaseColumnOptions*> FDisplayOrder;
};

// The three settings are independent values: setting one never alters another here, so combining
// them is left to the code that makes links.
class TzqLinkOptions : public TzqOptionsBase {
 public:
  explicit TzqLinkOptions(TzqUpdatablePersistent* owner = nullptr) : TzqOptionsBase(owner) {}
  std::string ClassName() const override { return "TzqLinkOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
  TzqLinkManipulations LinkManipulations() const { return FLinkManipulations; }
  void SetLinkManipulations(TzqLinkManipulations v) { SetValue(FLinkManipulations, v); }
  bool CreateLinksFromRelations() const { return FCreateLinksFromRelations; }
  void SetCreateLinksFromRelations(bool v) { SetValue(FCreateLinksFromRelations, v); }
  bool LinkCompatibleTypesOnly() const { return FLinkCompatibleTypesOnly; }
  void SetLinkCompatibleTypesOnly(bool v) { SetValue(FLinkCompatibleTypesOnly, v); }

 private:
  TzqLinkManipulations FLinkManipulations = TzqLinkManipulations::lmAllow;
  bool FCreateLinksFromRelations = true, FLinkCompatibleTypesOnly = false;
};

// What the columns grid hands to an application's expression editor: the row, the
// criteria column (-1 for the expression column), the cell editor's rectangle in the
// builder's client coordinates and the cell's text. Shared by its holders; it becomes
// invalid, not freed, when the row goes. The methods answer result codes: 0 for success,
// E_UNEXPECTED when something failed inside (the message is not passed on).
class TzqExpressionBuilderParams {
 public:
  // The trailing underscores keep these names apart from the S_OK and E_UNEXPECTED macros of the
  // Windows headers, which would otherwise replace them. The values are the same as there, and
  // failure has the top bit set.
  static constexpr uint32_t S_OK_ = 0;
  static constexpr uint32_t E_UNEXPECTED_ = 0x8000FFFF;

  // Five integers in a row: column index, left, top, width, height. Swapping two of them still
  // compiles. The arguments 0, 1, 2, 3, 4 mean criteria column 0 and a cell at (1, 2) that is 3
  // wide and 4 high.
  TzqExpressionBuilderParams(TzqSelectItem* selectItem, int columnIndex, int left, int top, int width, int height,
                             std::string text);
  ~TzqExpressionBuilderParams();
  // Holders share one object, for example through a shared_ptr. A copy would carry a second
  // FSelectItem that also had to be dealt with when the row goes.
  TzqExpressionBuilderParams(const TzqExpressionBuilderParams&) = delete;
  TzqExpressionBuilderParams& operator=(const TzqExpressionBuilderParams&) = delete;

  // The value comes back through the parameter and the return value is the result code, so check
  // for 0 before using the value.
  uint32_t GetLeft(int& value) const;
  uint32_t GetTop(int& value) const;
  uint32_t GetWidth(int& value) const;
  uint32_t GetHeight(int& value) const;
  uint32_t GetOldExpression(std::string& value) const;
  // Writes to the cell named by the column index. For the row of b with criteria column 0, "> 5"
  // adds the condition b > 5 to the query. Once the row is removed the call answers E_UNEXPECTED_
  // and changes nothing.
  uint32_t SetNewExpression(const std::string& value);
  // Turns false when the row is removed. An editor that stays open while the query can change
  // should ask this before it writes back.
  uint32_t GetIsValid(bool& value) const;
  // Lends the row without passing ownership: do not delete it, and do not keep the pointer beyond
  // the row's removal.
  uint32_t GetSelectItem(TzqSelectItem*& value) const;

 private:
  // Not owned. It must not be followed once the row has gone, which is why holders ask GetIsValid
  // first.
  TzqSelectItem* FSelectItem;
  int FColumnIndex, FLeft, FTop, FWidth, FHeight;
  // Own copy of the text, so it does not depend on the cell editor staying alive.
  std::string FText;
};
