/*
 * Checks the property walk of TBaseStorage through the real XML store, together with the escaping
 * functions. TSample has a property for most of the stored kinds, including a list, a collection
 * and a child object; TOddKinds adds characters, handler names and variants. SaveXml turns such an
 * object into a document and LoadXml fills one from a handwritten body, so each direction can be
 * tested alone. Tests that need events or extra kinds set up their own TXMLStorage.
 */
#include "CommonStorage.h"

#include <gtest/gtest.h>

#include "Collection.h"
#include "Stream.h"
#include "StringList.h"
#include "TextUtils.h"
#include "XMLStorage.h"

namespace {

enum class TShade { Red, Green, Blue, Black };
// In the order of TShade: the ordinal is the index into this list, both for the stored name of an
// enumeration and for the bit of a set.
const std::vector<std::string> kShades = {"Red", "Green", "Blue", "Black"};

class TSampleItem : public TCollectionItem {
 public:
  std::string Title;
  int Num = 0;
  const TPropTable* Published() const override {
    // Built once on the first call and shared by all instances, as it holds member pointers and
    // not values.
    static const TPropTable t(nullptr, {Prop::String<TSampleItem>("Title", &TSampleItem::Title),
                                        Prop::Integer<TSampleItem>("Num", &TSampleItem::Num)});
    return &t;
  }
};

class TSampleChild : public TPersistent {
 public:
  std::string Note;
  const TPropTable* Published() const override {
    static const TPropTable t(nullptr, {Prop::String<TSampleChild>("Note", &TSampleChild::Note)});
    return &t;
  }
};

class TSample : public TPersistent {
 public:
  int Count = 0;
  std::string Name;
  // Bit i stands for kShades[i].
  uint32_t Shades = 0;
  TShade Shade = TShade::Red;
  int64_t Big = 0;
  TStringList Lines;
  TOwnedCollection<TSampleItem> Items;
  // Held by value, so loading fills this object in place.
  TSampleChild Child;
  const TPropTable* Published() const override {
    static const TPropTable t(nullptr, {
                                           Prop::Integer<TSample>("Count", &TSample::Count),
                                           Prop::String<TSample>("Name", &TSample::Name),
                                           Prop::SetOf<TSample>("Shades", kShades, &TSample::Shades),
                                           Prop::Enum<TSample>("Shade", kShades, &TSample::Shade),
                                           Prop::Int64<TSample>("Big", &TSample::Big),
                                           Prop::Object<TSample>("Lines", &TSample::Lines),
                                           Prop::Object<TSample>("Items", &TSample::Items),
                                           Prop::Object<TSample>("Child", &TSample::Child),
                                       });
    return &t;
  }
};

// The XML store, attached to an object that is not a storage itself.
std::string SaveXml(TPersistent& obj, bool writeEmpty = true) {
  TXMLStorage st;
  // Without this the storage would walk its own properties instead of those of obj.
  st.StoreSelf = false;
  st.StoredObject = &obj;
  st.WriteEmptyValues = writeEmpty;
  TStringStream out;
  st.SaveToStream(out);
  return out.DataString();
}

void LoadXml(TPersistent& obj, const std::string& body) {
  TXMLStorage st;
  st.StoreSelf = false;
  st.StoredObject = &obj;
  // The body is placed directly under the root element, where the properties of the stored object
  // are looked up.
  TStringStream in("<Root>\r\n" + body + "\r\n</Root>\r\n");
  st.LoadFromStream(in);
}

// Searches the whole text, so a negative check means that the element occurs at no depth.
bool Has(const std::string& doc, const std::string& s) {
  return doc.find(s) != std::string::npos;
}

TEST(EscapeXMLText, EscapesOnlyAmpersandAndAngleBrackets) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a<b>c&d", "a&lt;b&gt;c&amp;d"},
      {"x<y", "x&lt;y"},
      {"<", "&lt;"},
      {"plain \"quoted\" 'text'", "plain \"quoted\" 'text'"},
      {"Ums\xC3\xA4tze & Co", "Ums\xC3\xA4tze &amp; Co"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(EscapeXMLText(c.in), c.out);
    // Since "&" is escaped as well, unescaping restores each input exactly.
    EXPECT_EQ(UnescapeXMLText(EscapeXMLText(c.in)), c.in);
  }
}

// The first case fails if the output is scanned again: the "&lt;" it yields would turn into "<".
// Quote entities and numeric references are not decoded and must come through unchanged.
TEST(UnescapeXMLText, OnePassAndUnknownEntitiesStay) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"&amp;lt;", "&lt;"},
      {"&unknown;", "&unknown;"},
      {"a & b", "a & b"},
      {"&am", "&am"},
      {"&quot;&apos;&#65;", "&quot;&apos;&#65;"},
      {"&lt;&gt;&amp;", "<>&"},
      {"tail&", "tail&"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(UnescapeXMLText(c.in), c.out);
  }
}

TEST(BaseStorage, SetsAreBitMasksOfTheirMembers) {
  TSample s;
  // Bits 0 and 2 give 1 + 4 = 5.
  s.Shades = (1u << 0) | (1u << 2);  // Red and Blue
  EXPECT_TRUE(Has(SaveXml(s), "<Shades>5</Shades>"));

  const struct {
    const char* stored;
    // The mask for four members is 0b1111, so 255 and -1 both come down to all four. 13 is 8 + 4 +
    // 1: Black, Blue and Red.
    uint32_t expect;
  } cases[] = {{"5", 0b0101}, {"13", 0b1101}, {"255", 0b1111}, {"-1", 0b1111}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TSample t;
    // Starts with Green set, so that the stored "0" shows the set being replaced and not merged or
    // skipped.
    t.Shades = 0b0010;
    LoadXml(t, std::string("<Shades>") + c.stored + "</Shades>");
    EXPECT_EQ(t.Shades, c.expect);
  }
}

TEST(BaseStorage, StringListsStopAtTheFirstMissingItem) {
  TSample s;
  s.Lines.Add("one");
  s.Lines.Add("");
  s.Lines.Add("three");
  std::string doc = SaveXml(s);
  EXPECT_TRUE(Has(doc, "<item0>one</item0>"));
  // The empty line needs its own element; without it loading would stop at item1 and lose "three".
  EXPECT_TRUE(Has(doc, "<item1></item1>"));
  EXPECT_TRUE(Has(doc, "<item2>three</item2>"));
  TSample back;
  TStringStream in(doc);
  TXMLStorage st;
  st.StoreSelf = false;
  st.StoredObject = &back;
  st.LoadFromStream(in);
  EXPECT_EQ(back.Lines.ToVector(), (std::vector<std::string>{"one", "", "three"}));

  TSample gap;
  gap.Lines.Add("old");
  // item1 is missing, so reading ends after "a" and item2 is never asked for. "old" is gone
  // because the list is cleared first.
  LoadXml(gap, "<Lines><item0>a</item0><item2>c</item2></Lines>");
  EXPECT_EQ(gap.Lines.ToVector(), (std::vector<std::string>{"a"}));
}

TEST(BaseStorage, CollectionsLoadTheItemsUpToTheFirstMissingIndex) {
  TSample five;
  LoadXml(five,
          "<Items><item0><Num>0</Num></item0><item1><Num>1</Num></item1><item2><Num>2</Num></item2>"
          "<item3><Num>3</Num></item3><item4><Title>x &amp; y</Title><Num>4</Num></item4></Items>");
  ASSERT_EQ(five.Items.Count(), 5);
  EXPECT_EQ(five.Items[4]->Num, 4);
  EXPECT_EQ(five.Items[4]->Title, "x & y");

  TSample none;
  none.Items.Add()->Num = 9;
  // The Items node exists but item0 does not: the old item is cleared and the one added for
  // probing is deleted again, which leaves none.
  LoadXml(none, "<Items><item1><Num>1</Num></item1></Items>");
  EXPECT_EQ(none.Items.Count(), 0);

  TSample absent;
  absent.Items.Add()->Num = 9;
  LoadXml(absent, "<Count>3</Count>");
  ASSERT_EQ(absent.Items.Count(), 1);  // no Items node: the collection is left alone
  EXPECT_EQ(absent.Count, 3);
}

TEST(BaseStorage, Int64IsNeitherWrittenNorRead) {
  TSample s;
  s.Big = 1234567890123;
  EXPECT_FALSE(Has(SaveXml(s), "<Big>"));
  TSample t;
  // The element is present and readable, so the 0 below comes from the kind being skipped on
  // loading and not from a missing value.
  LoadXml(t, "<Big>5</Big>");
  EXPECT_EQ(t.Big, 0);
}

TEST(BaseStorage, WriteEmptyValuesOffLeavesEmptyValuesOutAndPropertiesInPlace) {
  TSample s;
  std::string doc = SaveXml(s, false);
  EXPECT_FALSE(Has(doc, "<Name>"));
  EXPECT_FALSE(Has(doc, "<Shades>"));
  // Only empty strings and empty sets are left out here; an integer of 0 is still written.
  EXPECT_TRUE(Has(doc, "<Count>0</Count>"));
  TSample t;
  t.Name = "kept";
  TStringStream in(doc);
  TXMLStorage st;
  st.StoreSelf = false;
  st.StoredObject = &t;
  st.LoadFromStream(in);
  // The document has no Name element, so loading does not touch the property. An object that
  // already holds values is therefore not reset by such a file.
  EXPECT_EQ(t.Name, "kept");
}

TEST(BaseStorage, EnumerationsByMemberNameIgnoringCase) {
  const struct {
    const char* stored;
    // "Purple" and the empty text match no member, so the starting value Green stays.
    TShade expect;
  } cases[] = {{"Blue", TShade::Blue}, {"bLACK", TShade::Black}, {"Purple", TShade::Green}, {"", TShade::Green}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TSample t;
    t.Shade = TShade::Green;
    LoadXml(t, std::string("<Shade>") + c.stored + "</Shade>");
    EXPECT_EQ(t.Shade, c.expect);
  }
}

TEST(BaseStorage, EventsCanSkipPropertiesAndChangeStrings) {
  TSample s;
  s.Name = "secret";
  s.Child.Note = "note";
  s.Lines.Add("line");
  TXMLStorage st;
  st.StoreSelf = false;
  st.StoredObject = &s;
  std::vector<std::string> seen;
  st.OnSaveProperty = [&](TPersistent&, const std::string& name, bool& accept) {
    seen.push_back(name);
    // The event is asked about Count before anything is written for it, and the refusal leaves the
    // whole element out.
    if (name == "Count") accept = false;
  };
  // Prefixes each string with its name. Enumerations do not pass this hook, so Shade is still
  // written as a plain member name and can be read back.
  st.OnSaveString = [](TPersistent&, const std::string& name, std::string& v) { v = name + ":" + v; };
  TStringStream out;
  st.SaveToStream(out);
  std::string doc = out.DataString();
  EXPECT_FALSE(Has(doc, "<Count>"));
  EXPECT_TRUE(Has(doc, "<Name>Name:secret</Name>"));
  EXPECT_TRUE(Has(doc, "<Note>Note:note</Note>"));
  EXPECT_TRUE(Has(doc, "<item0>item0:line</item0>")) << "the lines of a list are strings too";
  // The table is walked in declaration order, and Count comes first in it.
  EXPECT_EQ(seen.front(), "Count");

  TSample t;
  TXMLStorage ld;
  ld.StoreSelf = false;
  ld.StoredObject = &t;
  // Undoes the prefix: in "Name:secret" the colon is at 4, so the text from 5 on is kept. The
  // property is set only after this hook has run.
  ld.OnLoadString = [](TPersistent&, const std::string&, std::string& v) { v = v.substr(v.find(':') + 1); };
  TStringStream in(doc);
  ld.LoadFromStream(in);
  EXPECT_EQ(t.Name, "secret");
  EXPECT_EQ(t.Child.Note, "note");
  ASSERT_EQ(t.Lines.Count(), 1);
  EXPECT_EQ(t.Lines[0], "line");
}

// The order comes from the property table, not from the kinds: Child is last because it is
// declared last. Inside an item the same rule puts Title before Num.
TEST(BaseStorage, ElementsFollowDeclarationOrderWithChildrenAfterProperties) {
  TSample s;
  s.Items.Add()->Title = "a";
  std::string doc = SaveXml(s);
  size_t count = doc.find("<Count>"), name = doc.find("<Name>"), items = doc.find("<Items>"),
         child = doc.find("<Child>");
  EXPECT_LT(count, name);
  EXPECT_LT(name, items);
  EXPECT_LT(items, child);
  EXPECT_LT(doc.find("<Title>a</Title>"), doc.find("<Num>0</Num>"));
}

// Kinds built by hand: a character, an event handler name and a variant.
class TOddKinds : public TPersistent {
 public:
  char Letter = 0;
  std::string Handler;
  Variant Value;
  const TPropTable* Published() const override {
    static const TPropTable t(nullptr, [] {
      TPropInfo ch = Prop::Integer<TOddKinds>(
          "Letter", [](const TOddKinds& o) { return int32_t(o.Letter); },
          [](TOddKinds& o, int32_t v) { o.Letter = static_cast<char>(v); });
      // Prop::Integer supplies the accessors; changing the kind afterwards sends the property
      // through the character case, which stores the code as a number.
      ch.Kind = TPropKind::Char;
      // The handler is represented by its name, read and set as a string.
      TPropInfo ev = Prop::String<TOddKinds>("OnDone", &TOddKinds::Handler, TPropKind::Method);
      TPropInfo var = Prop::VariantProp<TOddKinds>(
          "Value", [](const TOddKinds& o) { return o.Value; }, [](TOddKinds& o, const Variant& v) { o.Value = v; });
      return std::vector<TPropInfo>{ch, ev, var};
    }());
    return &t;
  }
};

TEST(BaseStorage, CharactersAsCodesEventsAndVariantsOnlyWhenAsked) {
  TOddKinds o;
  o.Letter = 'A';
  o.Handler = "DoneClick";
  o.Value = Variant(std::string("12.5"));
  std::string plain = SaveXml(o);
  // 'A' is written as its code, 65.
  EXPECT_TRUE(Has(plain, "<Letter>65</Letter>"));
  EXPECT_FALSE(Has(plain, "<OnDone>"));  // methods and variants are not stored by default
  EXPECT_FALSE(Has(plain, "<Value>"));

  TXMLStorage st;
  st.StoreSelf = false;
  st.StoredObject = &o;
  st.StoredKinds.insert(TPropKind::Method);
  st.StoredKinds.insert(TPropKind::Variant);
  TStringStream out;
  st.SaveToStream(out);
  EXPECT_TRUE(Has(out.DataString(), "<OnDone>DoneClick</OnDone>"));
  EXPECT_TRUE(Has(out.DataString(), "<Value>12.5</Value>"));

  TOddKinds back;
  back.Handler = "Stale";
  TXMLStorage ld;
  ld.StoreSelf = false;
  ld.StoredObject = &back;
  // The loading side filters by kind too. With the default kinds the handler would be skipped and
  // "Stale" would remain.
  ld.StoredKinds = st.StoredKinds;
  // Takes the handler's element out of the saved document, so that loading meets a missing method
  // name.
  TStringStream in(StringReplace(out.DataString(), "<OnDone>DoneClick</OnDone>", ""));
  ld.LoadFromStream(in);
  EXPECT_EQ(back.Letter, 'A');
  EXPECT_EQ(back.Handler, "");  // an absent handler becomes unassigned
  EXPECT_EQ(back.Value.AsString(), "12.5");
}

}  // namespace
