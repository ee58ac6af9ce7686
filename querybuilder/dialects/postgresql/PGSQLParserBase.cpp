/*
 * Answers yes-or-no questions about the tokens ahead, so that the grammar can choose a rule before
 * it consumes anything. Most of them run through SingleOperandEnd, which finds the last token of
 * the operand at an index, and then judge the kind of the token after it. Bracket pairs and the
 * last operand found are cached inside const methods and not cleared here. The scanner must
 * therefore hold its complete token list before the first question, and one parser must not be
 * asked from two threads at once.
 */
#include "PGSQLParserBase.h"

#include "PGSQLTokens.h"

namespace {
std::string LowerCased(const std::string& s) {
  std::string out = s;
  // Folds ASCII letters only. NotComparisonOperator folds token bytes by the same rule, and the
  // two must stay alike or equal texts stop matching.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}
}  // namespace

TPGSQLOperatorTexts::TPGSQLOperatorTexts(const TStringList& ops) {
  Texts.Assign(ops);
  for (int i = 0; i < ops.Count(); ++i) {
    Folded.push_back(LowerCased(ops[i]));
    // The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
    if (!Folded.back().empty()) FirstBytes[static_cast<unsigned char>(Folded.back()[0])] = true;
    if (ops[i].size() > Longest) Longest = ops[i].size();
  }
}

void PGSQLParserBase::SetComparisonOperators(const TStringList& ops) {
  // Installs a new object instead of editing the old one, which other parsers may still share.
  FOperators = std::make_shared<const TPGSQLOperatorTexts>(ops);
}

const TStringList& PGSQLParserBase::ComparisonOperators() const {
  static const TStringList none;
  return FOperators ? FOperators->Texts : none;
}

// Asked at the start of every operand: compared in place, without a folded copy.
bool PGSQLParserBase::NotComparisonOperator(int tokenIndex) const {
  if (!FOperators) return true;
  const std::string_view text = TokenAt(tokenIndex).Text;
  // These two tests only reject early. With "<=" and "like" as the list, Longest is 4, so a
  // five-byte token is answered without a loop.
  if (text.size() > FOperators->Longest) return true;
  if (!text.empty()) {
    const char c = (text[0] >= 'A' && text[0] <= 'Z') ? static_cast<char>(text[0] + 32) : text[0];
    if (!FOperators->FirstBytes[static_cast<unsigned char>(c)]) return true;
  }
  for (const std::string& op : FOperators->Folded) {
    // Equal sizes also keep text[i] in range below.
    if (op.size() != text.size()) continue;
    size_t i = 0;
    while (i < op.size() && op[i] == ((text[i] >= 'A' && text[i] <= 'Z') ? text[i] + 32 : text[i])) ++i;
    if (i == op.size()) return false;
  }
  return true;
}

int PGSQLParserBase::Closer(int tokenIndex) const {
  using namespace PGSQLTok;
  if (FClosers.empty()) {
    const int count = Scanner->GetTokenCount();
    // The extra entry keeps the table non-empty even for zero tokens, since empty means not built
    // yet.
    FClosers.assign(static_cast<size_t>(count) + 1, -1);
    std::vector<int> open;
    for (int i = 0; i < count; ++i) {
      if (TokenKind(i) == LeftParen) {
        open.push_back(i);
      } else if (TokenKind(i) == RightParen && !open.empty()) {
        // The innermost open bracket is paired first: in "(a(b))" entry 2 becomes 4, then entry 0
        // becomes 5. Brackets left open keep -1.
        FClosers[open.back()] = i;
        open.pop_back();
      }
    }
  }
  // A negative index turns into a huge size_t, fails the bound and yields -1.
  return static_cast<size_t>(tokenIndex) < FClosers.size() ? FClosers[tokenIndex] : -1;
}

int PGSQLParserBase::SingleOperandEnd(int tokenIndex) const {
  if (tokenIndex != FOperandAt) {
    FOperandEnd = ReadSingleOperandEnd(tokenIndex);
    FOperandAt = tokenIndex;
  }
  return FOperandEnd;
}

int PGSQLParserBase::ReadSingleOperandEnd(int tokenIndex) const {
  using namespace PGSQLTok;
  auto isName = [this](int i) { return TokenKind(i) == Identifier || TokenKind(i) == QuotedIdentifier; };
  switch (TokenKind(tokenIndex)) {
    case Identifier:
    case QuotedIdentifier:
    case kwAVG:
    case kwCOUNT:
    case kwMAX:
    case kwMIN:
    case kwSUM: {
      // A column's qualified name (t.c, s.t.c, ...) counts as one operand too, and so does a
      // call: the name, then everything to its closing bracket.
      const bool aggregate = !isName(tokenIndex);
      // Each step skips a point and a name, four steps at most: "s.t.c" moves from index 0 to 2 to
      // 4. A sixth name is left behind its Dot, which the callers see as the next token.
      for (int parts = 1; !aggregate && parts < 5 && TokenKind(tokenIndex + 1) == Dot && isName(tokenIndex + 2);
           ++parts)
        tokenIndex += 2;
      // An aggregate keyword without "(" is no operand, while a bare name ends at itself.
      if (TokenKind(tokenIndex + 1) != LeftParen) return aggregate ? -1 : tokenIndex;
      return Closer(tokenIndex + 1);
    }
    case IntegerNumber:
    case RealNumber:
    case StringLiteral:
    case EscapeString:
    case UnicodeString:
    case BitString:
    case HexString:
    case PositionalParameter:
    case kwNULL:
    case kwTRUE:
    case kwFALSE:
      return tokenIndex;
    default:
      return -1;
  }
}

bool PGSQLParserBase::SingleToken(int tokenIndex) const {
  using namespace PGSQLTok;
  const int last = SingleOperandEnd(tokenIndex);
  // Without this test, -1 + 1 would make the switch judge token 0.
  if (last < 0) return false;
  switch (TokenKind(last + 1)) {
    case Operator:
    case kwOPERATOR:
    case Plus:
    case Minus:
    case Star:
    case Slash:
    case Percent:
    case Caret:
    case DoubleColon:
    case LeftBracket:
    case Dot:
    case DotStar:
    case LeftParen:
    case kwIS:
    case kwISNULL:
    case kwNOTNULL:
    case kwIN:
    case kwBETWEEN:
    case kwNOT:
    case kwLIKE:
    case kwILIKE:
    case kwSIMILAR:
    case kwOVERLAPS:
      return false;
    default:
      return true;
  }
}

// Stops fewer followers than SingleToken: for "a IS NULL" or "a || b" this is true at a and
// SingleToken is false; for "a + 1" both are false.
bool PGSQLParserBase::AdditiveOperand(int tokenIndex) const {
  using namespace PGSQLTok;
  const int last = SingleOperandEnd(tokenIndex);
  if (last < 0) return false;
  switch (TokenKind(last + 1)) {
    case Plus:
    case Minus:
    case Star:
    case Slash:
    case Percent:
    case Caret:
    case DoubleColon:
    case LeftBracket:
    case Dot:
    case DotStar:
    case LeftParen:
      return false;
    default:
      return true;
  }
}

bool PGSQLParserBase::SingleCall(int tokenIndex) const {
  const int last = SingleOperandEnd(tokenIndex);
  // Among the operands SingleOperandEnd accepts, only a call ends in a closing bracket.
  return last >= 0 && TokenKind(last) == PGSQLTok::RightParen;
}

bool PGSQLParserBase::SingleName(int tokenIndex) const {
  const int last = SingleOperandEnd(tokenIndex);
  return last >= 0 && TokenKind(last) != PGSQLTok::RightParen;
}

bool PGSQLParserBase::PlainName(int tokenIndex) const {
  using namespace PGSQLTok;
  const int first = TokenKind(tokenIndex);
  // Tested first because SingleOperandEnd also accepts literals.
  if (first != Identifier && first != QuotedIdentifier) return false;
  const int last = SingleOperandEnd(tokenIndex);
  return last >= 0 && TokenKind(last) != RightParen && TokenKind(last + 1) != Dot;
}

bool PGSQLParserBase::WholeOperand(int tokenIndex) const {
  using namespace PGSQLTok;
  const int last = SingleOperandEnd(tokenIndex);
  if (last < 0) return false;
  // Lists the kinds that end an expression, so a kind not named here answers false, the reverse of
  // SingleToken's default.
  switch (TokenKind(last + 1)) {
    case EndOfText:
    case Comma:
    case RightParen:
    case Semicolon:
    case kwFROM:
    case kwWHERE:
    case kwAS:
    case kwGROUP:
    case kwHAVING:
    case kwORDER:
    case kwLIMIT:
    case kwOFFSET:
    case kwUNION:
    case kwEXCEPT:
    case kwINTERSECT:
    case kwWHEN:
    case kwTHEN:
    case kwELSE:
    case kwEND:
    case kwASC:
    case kwDESC:
    case kwNULLS:
    case kwINTO:
      return true;
    default:
      return false;
  }
}

bool PGSQLParserBase::FitsInt32(int tokenIndex) const {
  const std::string_view text = TokenAt(tokenIndex).Text;
  // Skips the "$" and leading zeros, so "$007" leaves one digit; a text of zeros alone leaves
  // nothing and fits.
  const size_t from = text.find_first_not_of("$0");
  if (from == std::string::npos) return true;
  const size_t digits = text.size() - from;
  // Nine digits always fit. At ten, equal length makes text order the same as numeric order:
  // "2147483648" compares greater and is refused, with no conversion that could overflow.
  return digits < 10 || (digits == 10 && text.compare(from, 10, "2147483647") <= 0);
}

bool PGSQLParserBase::BeforeDotStar(int tokenIndex) const {
  using namespace PGSQLTok;
  // "s.t.*" is found at its fourth token. Kinds not listed are passed over, so true does not prove
  // that the tokens between form a name.
  for (int i = tokenIndex; i < tokenIndex + 9; ++i) {
    switch (TokenKind(i)) {
      case DotStar:
        return true;
      case EndOfText:
      case Comma:
      case LeftParen:
      case RightParen:
      case Operator:
      case Equal:
      case Greater:
      case Less:
      case Plus:
      case Minus:
      case Star:
      case Slash:
      case Percent:
      case Caret:
      case DoubleColon:
      case LeftBracket:
      case kwFROM:
      case kwAS:
        return false;
      default:
        break;
    }
  }
  return false;
}

bool PGSQLParserBase::BeforeOverlaps(int tokenIndex) const {
  const int closer = Closer(tokenIndex);
  // The sign is checked first, as an unclosed bracket would otherwise lead to token 0.
  return closer >= 0 && TokenKind(closer + 1) == PGSQLTok::kwOVERLAPS;
}
