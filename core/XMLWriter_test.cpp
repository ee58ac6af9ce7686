/*
 * Checks the exact text TXMLWriter puts into a string stream and what TXMLReader makes of good,
 * loose and broken documents. The reader tests load a string into a stream through ParseText,
 * which parses it and hands back the reader. Two tables drive the larger tests: accepted documents
 * carry a function that inspects the parsed tree, rejected ones carry the expected exception
 * class, text, line and position.
 */
#include "XMLWriter.h"

#include <gtest/gtest.h>

#include <functional>

#include "Stream.h"

namespace {

// The reader is built over the caller's stream, so the tests declare the stream first; it is then
// destroyed after the reader.
std::unique_ptr<TXMLReader> ParseText(const std::string& text, TStringStream& holder) {
  holder.SetSize(0);
  holder.WriteString(text);
  // Writing moved the stream position to the end; parsing has to start at the first byte.
  holder.SetPosition(0);
  auto r = std::make_unique<TXMLReader>(holder);
  r->Parse();
  return r;
}

TEST(XMLWriter, IndentsByDepthAndEndsLinesWithCrLf) {
  TStringStream out;
  TXMLWriter w(out);
  w.StartDocument();
  w.WriteElement("A", "1 < 2");
  w.OpenElement("B");
  w.WriteElement("C", "");
  // B and the root are still open here; EndDocument writes both closing tags, innermost first.
  w.EndDocument();
  EXPECT_EQ(out.DataString(),
            "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n"
            "<Root>\r\n"
            "  <A>1 &lt; 2</A>\r\n"
            "  <B>\r\n"
            "    <C></C>\r\n"
            "  </B>\r\n"
            "</Root>\r\n");
  EXPECT_EQ(w.Depth(), 0);
  const auto size = out.DataString().size();
  w.CloseElement();  // nothing open: nothing written
  EXPECT_EQ(out.DataString().size(), size);
}

TEST(XMLWriter, WithoutIndentLinesStartAtTheMargin) {
  TStringStream out;
  TXMLWriter w(out);
  // Only the leading blanks go away; the CR LF after each line stays.
  w.Indent = false;
  w.StartDocument();
  w.OpenElement("B");
  w.WriteElement("C", "x");
  w.EndDocument();
  EXPECT_EQ(out.DataString(),
            "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n<B>\r\n<C>x</C>\r\n</B>\r\n</Root>\r\n");
}

struct AcceptCase {
  const char* name;
  std::string doc;
  std::function<void(TXMLReader&)> check;
};

TEST(XMLReader, AcceptsTheWriterFormAndItsLooseVariants) {
  const AcceptCase cases[] = {
      {"declaration skipped, root matched without case", "<?xml version=\"1.0\"?><root><A>1</A></ROOT>",
       [](TXMLReader& r) {
         std::string v;
         // Starts as true, so the check below proves that ReadValue set it.
         bool c = true;
         ASSERT_TRUE(r.ReadValue("A", v, c));
         EXPECT_EQ(v, "1");
         EXPECT_FALSE(c);
       }},
      {"value keeps its line break", "<Root><A>l1\r\nl2</A></Root>",
       [](TXMLReader& r) {
         std::string v;
         bool c;
         ASSERT_TRUE(r.ReadValue("A", v, c));
         EXPECT_EQ(v, "l1\r\nl2");
       }},
      {"empty element is a container reading as empty text", "<Root><A></A></Root>",
       [](TXMLReader& r) {
         // Both outputs start with the opposite of what is expected, so a ReadValue that left them
         // alone would fail.
         std::string v = "x";
         bool c = false;
         ASSERT_TRUE(r.ReadValue("A", v, c));
         EXPECT_EQ(v, "");
         EXPECT_TRUE(c);
         EXPECT_TRUE(r.OpenNode("a"));
       }},
      {"nested elements on their own lines", "<Root>\r\n  <A>\r\n    <B>x &amp; y</B>\r\n  </A>\r\n</Root>\r\n",
       [](TXMLReader& r) {
         ASSERT_TRUE(r.OpenNode("A"));
         std::string v;
         bool c;
         ASSERT_TRUE(r.ReadValue("b", v, c));
         EXPECT_EQ(v, "x & y");
         EXPECT_FALSE(r.ReadValue("C", v, c));
         // A failed read also clears the text, which still held "x & y" from the read before.
         EXPECT_EQ(v, "");
         r.CloseNode();
         // CloseNode went back to the root, whose only child is A; B is one level deeper and is
         // not found from here.
         EXPECT_FALSE(r.OpenNode("B"));
       }},
      {"anything after the closing root tag is not read", "<Root><A>1</A></Root>garbage <<>>",
       [](TXMLReader& r) { EXPECT_EQ(r.RootNode().ChildCount(), 1); }},
      {"empty content gives an empty tree", "", [](TXMLReader& r) { EXPECT_EQ(r.RootNode().ChildCount(), 0); }},
      {"blank content gives an empty tree", " \r\n\t", [](TXMLReader& r) { EXPECT_EQ(r.RootNode().ChildCount(), 0); }},
      {"non-ascii text byte for byte", "<Root><T>Ums\xC3\xA4tze</T></Root>",
       [](TXMLReader& r) {
         std::string v;
         bool c;
         ASSERT_TRUE(r.ReadValue("T", v, c));
         EXPECT_EQ(v, "Ums\xC3\xA4tze");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream s;
    auto r = ParseText(c.doc, s);
    c.check(*r);
  }
}

// Lets a table row name the exception class it expects; the switch below turns it into a
// dynamic_cast check.
enum class Err { WrongChar, WrongElement, UnexpectedEnd };

// Lines and positions count from 1 and follow the source text: in "<Root>x" the tag fills
// positions 1 to 6, so the x is at 7. An entity counts with all its characters, so the end of
// "<Root><A>a &amp; b</A>" is at 23. At an unexpected end the innermost open element is named, and
// a tag that was cut off does not count as open.
TEST(XMLReader, RejectsMalformedAndTruncatedDocumentsWithPositions) {
  const struct {
    const char* name;
    std::string doc;
    Err kind;
    std::string text;
    int line, pos;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF<Root></Root>", Err::WrongChar, "U+FEFF", 1, 1},
      {"text beside elements", "<Root>x<A>1</A></Root>", Err::WrongChar, "x", 1, 7},
      {"text after a closing tag on a later line", "<Root>\r\n  <A><B>1</B>junk</A>\r\n</Root>", Err::WrongChar, "j", 2,
       14},
      {"closing tag of another element", "<Root><A>1</B></Root>", Err::WrongElement, "B", 1, 11},
      {"closing tag without an open element", "<Root>\n</A></Root>", Err::WrongElement, "A", 2, 1},
      {"empty tag", "<Root><></Root>", Err::WrongElement, "<>", 1, 7},
      {"no closing root tag", "<Root><A>a &amp; b</A>", Err::UnexpectedEnd, "the element \"Root\" is not closed", 1,
       23},
      {"value cut off", "<Root><A>unfinished", Err::UnexpectedEnd, "the element \"A\" is not closed", 1, 20},
      {"tag cut off", "<Root>\r\n  <Sou", Err::UnexpectedEnd, "the element \"Root\" is not closed", 2, 7},
      {"child left open", "<Root>\r\n<A>\r\n<B>1</B>\r\n", Err::UnexpectedEnd, "the element \"A\" is not closed", 4, 1},
      {"no root element", "<?xml version=\"1.0\"?>\r\n<Other></Other>", Err::UnexpectedEnd,
       "no \"Root\" element was found", 2, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringStream s;
    try {
      ParseText(c.doc, s);
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const EXMLReaderException& e) {
      switch (c.kind) {
        case Err::WrongChar:
          EXPECT_NE(dynamic_cast<const EXMLReaderWrongChar*>(&e), nullptr);
          break;
        case Err::WrongElement:
          EXPECT_NE(dynamic_cast<const EXMLReaderWrongElement*>(&e), nullptr);
          break;
        case Err::UnexpectedEnd:
          EXPECT_NE(dynamic_cast<const EXMLReaderUnexpectedEnd*>(&e), nullptr);
          break;
      }
      EXPECT_EQ(e.Text, c.text);
      EXPECT_EQ(e.Line, c.line);
      EXPECT_EQ(e.Position, c.pos);
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line)), std::string::npos) << e.what();
    }
  }
}

TEST(XMLReader, MessagesFollowTheirFormats) {
  EXPECT_STREQ(EXMLReaderWrongChar("x", 1, 7).what(), "Wrong char \"x\" in line 1 at position 7.");
  EXPECT_STREQ(EXMLReaderWrongElement("B", 3, 2).what(), "Wrong element \"B\" in line 3 at position 2.");
}

TEST(XMLReader, NavigationErrorsAreInternalErrors) {
  TStringStream s;
  auto r = ParseText("<Root><A>1</A></Root>", s);
  EXPECT_THROW(r->CloseNode(), Exception);  // at the root
  // An unknown name is an ordinary false result, unlike closing the root, which throws.
  EXPECT_FALSE(r->OpenNode("missing"));
}

TEST(XMLNode, DeepTreesAreFreedWithoutRecursion) {
  std::string doc = "<Root>";
  // Far more levels than the call stack could take if each node freed its children by a nested
  // call.
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) doc += "<N>";
  for (int i = 0; i < depth; ++i) doc += "</N>";
  doc += "</Root>";
  TStringStream s;
  auto r = ParseText(doc, s);
  EXPECT_EQ(r->RootNode().ChildCount(), 1);
  r.reset();  // must not exhaust the stack
}

}  // namespace
