/*
 * Checks the 16-byte node text against std::string, case by case, around the 15-byte limit between
 * the form held in the object and the one held in a block. Tables of named texts feed the loops,
 * and the trace names the case that fails. The last test takes the same texts through tokens and
 * operators, where a view, a clone or an assigned node must end up with its own bytes.
 */
#include "zqNodeText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "zqAST.h"

namespace {

// Tells the two forms apart by address: a short text's data() points at the object's own bytes, a
// long one's at a block elsewhere.
bool HeldInline(const TzqNodeText& t) {
  const char* self = reinterpret_cast<const char*>(&t);
  return t.data() >= self && t.data() < self + sizeof t;
}

struct TextCase {
  const char* name;
  // A std::string, so that a NUL inside the text counts towards its length.
  std::string text;
  bool inlineForm;
};

// The limit counts bytes, not characters: the utf8 case has 16 characters but 19 bytes, as ö and ß
// take two each.
const TextCase kTexts[] = {
    {"empty", "", true},
    {"one_byte", "a", true},
    {"fourteen", std::string(14, 'x'), true},
    {"fifteen_fills_the_object", "abcdefghijklmno", true},
    {"sixteen_takes_a_block", "abcdefghijklmnop", false},
    {"long", std::string(1000, 'q') + "end", false},
    {"inner_nul_short", std::string("a\0b", 3), true},
    {"inner_nul_long", std::string("0123456789\0abcdefgh", 19), false},
    {"utf8", "Größe_der_Straße", false},
};

TEST(NodeText, HoldsEveryTextWhereStdStringWould) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    TzqNodeText t(c.text);
    EXPECT_EQ(t.View(), c.text);
    EXPECT_EQ(t.size(), c.text.size());
    EXPECT_EQ(t.empty(), c.text.empty());
    // For the 15-byte case this reads the tag byte itself, which holds 15 - 15 = 0 and so serves
    // as the NUL.
    EXPECT_EQ(t.c_str()[t.size()], '\0');
    EXPECT_EQ(HeldInline(t), c.inlineForm);

    TzqNodeText assigned;
    assigned = c.text;
    EXPECT_EQ(assigned, c.text);
    EXPECT_EQ(HeldInline(assigned), c.inlineForm);
  }
  const TzqNodeText none{std::string_view()};  // a view of no address
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.c_str()[0], '\0');
}

TEST(NodeText, CopiesAreIndependentAndMovesEmptyTheSource) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    TzqNodeText original(c.text);
    TzqNodeText copy(original);
    // Starts in a block, so that the short cases also replace a long text by a short one.
    TzqNodeText assigned("something else entirely, long");
    assigned = original;
    original = "changed";
    EXPECT_EQ(copy, c.text);
    EXPECT_EQ(assigned, c.text);
    if (!c.inlineForm) {
      // Two long copies that shared a block would both release it.
      EXPECT_NE(copy.data(), assigned.data());
    }

    TzqNodeText moved(std::move(copy));
    EXPECT_EQ(moved, c.text);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved text is empty
    TzqNodeText target("a text that is long enough for a block");
    target = std::move(moved);
    EXPECT_EQ(target, c.text);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)

    // Without the address check in the move assignment, the text would be released and then set to
    // empty.
    TzqNodeText& self = target;
    target = self;
    target = std::move(self);
    EXPECT_EQ(target, c.text);
  }
}

TEST(NodeText, TakesAPartOfItsOwnText) {
  struct Case {
    const char* name;
    std::string text;
    size_t from, count;
  } cases[] = {
      {"short_from_short", "abcdefghij", 2, 5},
      {"short_from_long", std::string(40, 'a') + "tail", 40, 4},
      {"long_from_long", "0123456789abcdefghijklmnopqrstuvwxyz", 3, 30},
      {"whole_long", std::string(64, 'z'), 0, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TzqNodeText t(c.text);
    // The view points into the text being replaced, so the new bytes must be copied before the old
    // ones go. In short_from_long the four bytes at 40 lie in the block that the assignment
    // releases.
    t = t.View().substr(c.from, c.count);
    EXPECT_EQ(t, c.text.substr(c.from, c.count));
  }
}

TEST(NodeText, ComparesAndJoinsAsStdString) {
  const std::pair<std::string, std::string> pairs[] = {
      {"", ""},
      {"", "a"},
      {"abc", "abd"},
      {"abc", "abcd"},
      {"abcdefghijklmnop", "abcdefghijklmnoq"},  // past the short form
      {"Abc", "abc"},
      {"\x7f", "\xc3\xa9"},  // bytes above 0x7f order after ASCII, as in std::string
  };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + " / " + b);
    const TzqNodeText ta(a), tb(b);
    EXPECT_EQ(ta == tb, a == b);
    EXPECT_EQ(ta == b, a == b);
    // Only the form with the node text on the left is declared; C++20 supplies this one by
    // swapping the operands.
    EXPECT_EQ(b == ta, a == b);
    EXPECT_EQ(ta == std::string_view(b), a == b);
    EXPECT_EQ(ta == b.c_str(), a == b);
    EXPECT_EQ(ta != tb, a != b);
    EXPECT_EQ(ta < tb, a < b);
    EXPECT_EQ(tb < ta, b < a);
    EXPECT_EQ(ta < b, a < b);
    EXPECT_EQ(b < ta, b < a);
    EXPECT_EQ("<" + ta + ">", "<" + a + ">");
    EXPECT_EQ(ta + b, a + b);
    EXPECT_EQ(a + tb, a + b);
    std::ostringstream out;
    out << ta;
    EXPECT_EQ(out.str(), a);
  }
}

// A token takes a view of any text, its own included, and its copies own their texts.
TEST(NodeText, TokenTextsFromViewsAndCopies) {
  TastStandaloneContext ctx;
  const std::string source = "select customer_address_line from t";
  // Bytes 7 to 27 of the source, with no NUL after them, so the token must go by the view's
  // length.
  auto id = NewNode<TastTokenIdentifier>(&ctx, std::string_view(source).substr(7, 21), false);
  EXPECT_EQ(id->Text(), "customer_address_line");
  // Drops "customer_" and leaves 12 bytes, so the text moves from its block into the object.
  id->SetText(id->Text().View().substr(9));
  EXPECT_EQ(id->Text(), "address_line");
  id->SetText(std::string(40, 'n'));
  auto copy = id->Clone();
  id->SetText("x");
  EXPECT_EQ(copy->Text(), std::string(40, 'n'));

  auto op = NewNode<TSQLOperator>(&ctx, std::string_view(source).substr(0, 1));
  EXPECT_EQ(op->OperatorText, "s");
  op->OperatorText = "||";
  auto opCopy = NewNode<TSQLOperator>(&ctx);
  opCopy->Assign(op.get());
  EXPECT_EQ(opCopy->OperatorText, "||");
}

}  // namespace
