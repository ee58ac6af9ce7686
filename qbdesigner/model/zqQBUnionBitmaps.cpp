/*
 * Draws the small query builder pictures in code and serves them as BMP file contents from
 * TzqResources. Each picture starts as a grid of palette indices, which EncodeBmp turns into a
 * byte string, and RegisterQBBitmapResources stores the results under fixed names. GetQBBitmap has
 * them registered on first use before it looks a name up, and GetUnionOperatorBitmap maps an
 * operator's text to such a name.
 */
#include "zqQBUnionBitmaps.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "TextUtils.h"
#include "zqQBLocalizer.h"

namespace {

// The standard 16-colour palette, as B, G, R.
const uint8_t kPalette[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                 {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
// Indices into kPalette, whose triples start with blue: entry 4 is {128, 0, 0}, hence navy, and
// entry 9 is {0, 0, 255}, hence red.
enum : uint8_t { cBlack = 0, cNavy = 4, cGray = 8, cRed = 9, cOlive = 3, cYellow = 11, cBlue = 12, cWhite = 15 };

// Writes the low byte first, as the BMP format requires.
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 4-bit BMP file of the pixels (row 0 at the top).
std::string EncodeBmp(const std::vector<std::vector<uint8_t>>& pixels) {
  // At least one row is needed, since pixels[0] is read, and no row may be shorter than the first.
  const int height = static_cast<int>(pixels.size());
  const int width = static_cast<int>(pixels[0].size());
  // Two pixels share a byte and BMP rows are padded to four bytes: a width of 10 needs 5 bytes and
  // takes 8.
  const int rowBytes = ((width + 1) / 2 + 3) / 4 * 4;
  // File header, info header and 16 palette entries of four bytes make 118, so a 16 by 16 picture
  // takes 118 + 8 * 16 = 246 bytes.
  const uint32_t offset = 14 + 40 + 16 * 4;
  const uint32_t size = offset + static_cast<uint32_t>(rowBytes * height);
  std::string s;
  s += "BM";
  Put32(s, size);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<uint32_t>(width));
  Put32(s, static_cast<uint32_t>(height));
  Put16(s, 1);
  Put16(s, 4);
  Put32(s, 0);
  Put32(s, static_cast<uint32_t>(rowBytes * height));
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, 16);
  Put32(s, 0);
  for (auto& c : kPalette) {
    s += static_cast<char>(c[0]);
    s += static_cast<char>(c[1]);
    s += static_cast<char>(c[2]);
    s += '\0';
  }
  // A positive height in the header means that the bottom row is stored first.
  for (int y = height - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      uint8_t v = pixels[y][x] & 0x0F;
      // The left pixel of a pair goes into the high four bits, and the OR keeps it when the right
      // one is added.
      row[x / 2] = static_cast<char>(static_cast<uint8_t>(row[x / 2]) | (x % 2 == 0 ? v << 4 : v));
    }
    s += row;
  }
  return s;
}

// Two overlapping circles; fill(inLeft, inRight) says which parts are coloured; the ALL
// forms carry a row of red dots along the bottom.
std::string SetPicture(bool (*fill)(bool, bool), bool all) {
  std::vector<std::vector<uint8_t>> p(16, std::vector<uint8_t>(16, cWhite));
  const double r = 4.6, cy = 7.0, lx = 5.0, rx = 10.0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double dl = std::hypot(px - lx, py - cy), dr = std::hypot(px - rx, py - cy);
      bool inL = dl <= r, inR = dr <= r;
      bool edge = std::fabs(dl - r) < 0.6 || std::fabs(dr - r) < 0.6;
      if (fill(inL, inR)) p[y][x] = cBlue;
      // Set after the fill so that the outline stays visible on coloured parts.
      if (edge) p[y][x] = cNavy;
    }
  // Starting at 2, 5, 8 and 11 gives four dots two pixels wide; row 14 lies below the circles,
  // whose outline ends at about 12.2.
  if (all)
    for (int x = 2; x < 14; x += 3) p[14][x] = p[14][x + 1] = cRed;
  return EncodeBmp(p);
}

std::string KeyPicture() {
  static const char* const rows[10] = {"..........", "..........", ".###......", "#yyy#.....", "#y.y######",
                                       "#yyy#.#.#.", ".###......", "..........", "..........", ".........."};
  std::vector<std::vector<uint8_t>> p(10, std::vector<uint8_t>(10, cWhite));
  // The loops rely on ten strings of ten characters; anything but # and y becomes white.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) p[y][x] = rows[y][x] == '#' ? cOlive : rows[y][x] == 'y' ? cYellow : cWhite;
  return EncodeBmp(p);
}

// The sides of a relation as the link lines mark them: a "1" for the one side and an
// infinity sign for the many side, in navy on white.
std::string CardinalityPicture(bool many) {
  static const char* const one[16] = {"................", "................", "................", "................",
                                      "........#.......", ".......##.......", "......###.......", "........#.......",
                                      "........#.......", "........#.......", "........#.......", "........#.......",
                                      "......#####.....", "................", "................", "................"};
  static const char* const lots[16] = {"................", "................", "................", "................",
                                       "................", "................", "..###.....###...", ".#...#...#...#..",
                                       ".#....#.#....#..", ".#.....#.....#..", ".#....#.#....#..", ".#...#...#...#..",
                                       "..###.....###...", "................", "................", "................"};
  const char* const* rows = many ? lots : one;
  std::vector<std::vector<uint8_t>> p(16, std::vector<uint8_t>(16, cWhite));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (rows[y][x] == '#') p[y][x] = cNavy;
  return EncodeBmp(p);
}

void EnsureRegistered() {
  // Concurrent first callers wait here until the pictures are registered.
  static std::once_flag once;
  std::call_once(once, RegisterQBBitmapResources);
}

}  // namespace

void RegisterQBBitmapResources() {
  // The tests choose the coloured area: either circle for UNION, left without right for EXCEPT,
  // the shared part for INTERSECT.
  auto both = [](bool l, bool r) { return l || r; };
  auto leftOnly = [](bool l, bool r) { return l && !r; };
  auto overlap = [](bool l, bool r) { return l && r; };
  TzqResources::Register("BITMAP", "ZQQB_UNION", SetPicture(both, false));
  TzqResources::Register("BITMAP", "ZQQB_UNIONALL", SetPicture(both, true));
  TzqResources::Register("BITMAP", "ZQQB_EXCEPT", SetPicture(leftOnly, false));
  TzqResources::Register("BITMAP", "ZQQB_EXCEPTALL", SetPicture(leftOnly, true));
  TzqResources::Register("BITMAP", "ZQQB_INTERSECT", SetPicture(overlap, false));
  TzqResources::Register("BITMAP", "ZQQB_INTERSECTALL", SetPicture(overlap, true));
  TzqResources::Register("BITMAP", "ZQQBFIELDMARK_PRIMARYKEY", KeyPicture());
  TzqResources::Register("BITMAP", "ZQQBLINKCARDINALITYONE", CardinalityPicture(false));
  TzqResources::Register("BITMAP", "ZQQBLINKCARDINALITYMANY", CardinalityPicture(true));
}

const std::string* GetQBBitmap(const std::string& name) {
  EnsureRegistered();
  // An unknown name gives null without reaching Find. The result points at the string Find refers
  // to, so the caller must not free it.
  if (!TzqResources::Exists("BITMAP", name)) return nullptr;
  return &TzqResources::Find("BITMAP", name);
}

const std::string* GetUnionOperatorBitmap(const std::string& text) {
  static const std::pair<const char*, const char*> names[] = {
      {"UNION", "ZQQB_UNION"},          {"UNION ALL", "ZQQB_UNIONALL"},  {"EXCEPT", "ZQQB_EXCEPT"},
      {"EXCEPT ALL", "ZQQB_EXCEPTALL"}, {"INTERSECT", "ZQQB_INTERSECT"}, {"INTERSECT ALL", "ZQQB_INTERSECTALL"},
      {"MINUS", "ZQQB_EXCEPT"}};
  // The whole text has to match after upper-casing: union all finds ZQQB_UNIONALL, while two
  // spaces between the words give null. MINUS shares the EXCEPT picture.
  std::string up = Utf8Upper(text);
  for (auto& n : names)
    if (up == n.first) return GetQBBitmap(n.second);
  return nullptr;
}
