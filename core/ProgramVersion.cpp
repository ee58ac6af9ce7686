/*
 * Turns a dotted version, taken from the application constants or else from the file version, into
 * display text by taking four numbers off its front and folding them into one build number.
 */
#include "ProgramVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BaseAppConsts.h"
#include "TextFunx.h"
#include "VersionInfo.h"

int GetVersionPart(std::string& text) {
  const auto dot = text.find('.');
  const std::string part = text.substr(0, dot);
  // The part leaves the text even when it proves invalid below, so the next call moves on; after
  // the last part the text is empty and further calls give 0.
  text = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // Nine digits at most fit a 32-bit int, so std::stoi cannot overflow.
  if (part.empty() || part.size() > 9) return 0;
  for (char c : part)
    if (c < '0' || c > '9') return 0;
  return std::stoi(part);
}

std::string FormatProgramVersionText(const std::string& version, const std::string& buildDate) {
  std::string rest = version;
  const int a = GetVersionPart(rest);
  const int b = GetVersionPart(rest);
  const int c = GetVersionPart(rest);
  const int d = GetVersionPart(rest);
  // "2.5" leaves c and d at 0: 100 * 5 + 1000 * 2 = 2500.
  const int build = d + 10 * c + 100 * b + 1000 * a;
  return FormatText("%d.%d  (build %d from %s)", {a, b, build, buildDate});
}

std::string ProgramBuildDate() {
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;  // "Mmm dd yyyy"
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(months + 3 * i, date, 3) == 0) month = i + 1;
  // __DATE__ pads a one-digit day with a blank, which atoi skips.
  const int day = std::atoi(date + 4);
  const int year = std::atoi(date + 7);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string GetProgramVersionText() {
  std::string version;
  if (const TBaseAppConsts* consts = GetAppConstsClass()) version = consts->GetProductVersion();
  if (version.empty()) version = GetFileVersion();
  return FormatProgramVersionText(version, ProgramBuildDate());
}
