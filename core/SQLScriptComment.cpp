/*
 * Copies the text byte by byte into a line or block comment, replacing the sequences that could
 * end the line or the block early.
 */
#include "SQLScriptComment.h"

std::string SQLScriptComment(std::string_view text, TSQLCommentKind kind) {
  const bool block = kind == TSQLCommentKind::Block;
  std::string s = block ? "/* " : "-- ";
  s.reserve(text.size() + 6);
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;  // CR LF: one blank
      s += ' ';
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      s += ' ';  // U+0085, next line
      ++i;
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      s += ' ';  // U+2028, U+2029: line and paragraph separators
      i += 2;
    } else if (block && c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
      s += "* ";
    } else {
      s += static_cast<char>(c);
    }
  }
  if (block) s += " */";
  return s;
}
