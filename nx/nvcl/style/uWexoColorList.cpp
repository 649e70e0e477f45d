/*
 * Turns colour-list text into a map from lower-case names to colours and answers lookups from it.
 * ReadFile opens a stream, ReadStream splits it into lines, ReadLines filters them by set and
 * section, and ReadColorEntry stores one name with a parsed value or a colour looked up in the
 * same map. Because references are resolved while reading, the order of lines and of files read
 * matters: a name must be stored before another entry refers to it.
 */
#include "nx/nvcl/style/uWexoColorList.h"

#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/styles/uVclStyles.Tables.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"
#include "platform/text/Collation.h"
#include "platform/graphics/Pictures.h"

namespace nx_nvcl {

using nx_graphics::TColor;
using nx_widgets::TCustomStyleServices;

namespace {

constexpr TColor kWexoColorWhite = 0xFFFFFF;

int HexDigitOfColorList(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// #RRGGBB: fewer than seven characters or a pair that is not hexadecimal give 0.
TColor ParseHashColor(const String& AValue) {
  if (AValue.size() < 7) return 0;
  uint32_t result = 0;
  for (int pair = 0; pair < 3; ++pair) {
    const int hi = HexDigitOfColorList(AValue[1 + 2 * pair]);
    const int lo = HexDigitOfColorList(AValue[2 + 2 * pair]);
    if (hi < 0 || lo < 0) return 0;
    // The first pair lands in the lowest byte, so #102030 becomes 0x302010; characters after the
    // seventh are ignored.
    result |= static_cast<uint32_t>(hi * 16 + lo) << (8 * pair);
  }
  return static_cast<TColor>(result);
}

// Up to three comma-separated numbers, each weighted by 256 more than the last one read.
TColor ParseNumberColor(const String& AValue) {
  uint32_t result = 0, multiplier = 1;
  size_t start = 0;
  for (int part = 0; part < 3 && start <= AValue.size(); ++part) {
    size_t comma = AValue.find(u',', start);
    if (comma == String::npos) comma = AValue.size();
    const String text = Trim(StringView(AValue).substr(start, comma - start));
    // An empty part ends the reading: "5,,7" gives 5, and an empty value gives 0.
    if (text.empty()) break;
    int32_t v;
    if (TryStrToInt(text, v)) {
      // Parts are not limited to 255, which lets a single number carry a whole colour. "16, 32,
      // 48" gives 16 + 32 × 256 + 48 × 65536 = 0x302010, while "300, 1" gives 300 + 256 = 556.
      result += static_cast<uint32_t>(v) * multiplier;
      multiplier *= 256;
    }
    start = comma + 1;
  }
  return static_cast<TColor>(result);
}

}  // namespace

// On a miss AColor is left untouched.
bool TNxWexoColorTable::Find(const String& AName, TColor& AColor) const {
  auto it = fColors.find(AnsiLowerCase(AName));
  if (it == fColors.end()) return false;
  AColor = it->second.Color;
  return true;
}

TColor TNxWexoColorTable::Lookup(const String& AName, bool AStrict) const {
  TColor color = kWexoColorWhite;
  if (Find(AName, color)) return color;
  if (AStrict)
    throw ENxWEXOColorNotDefined(Format(u"Nebola nájdená žiadna definícia farby %0:s v štýlovom ACL súbore ani v "
                                        u"súbore východiskových farieb (default.acl).",
                                        {AName}));
  return kWexoColorWhite;
}

void TNxWexoColorTable::SetColorValue(const String& AName, TColor AColor) {
  auto& entry = fColors[AnsiLowerCase(AName)];
  // A new entry starts with an empty Name, so the first spelling stays and later calls replace
  // just the colour.
  if (entry.Name.empty()) entry.Name = AName;
  entry.Color = AColor;
}

std::vector<String> TNxWexoColorTable::Names() const {
  std::vector<String> names;
  names.reserve(fColors.size());
  // The map is ordered by its lower-case keys, so the names come out in that order whatever their
  // stored spelling.
  for (const auto& [key, entry] : fColors) names.push_back(entry.Name);
  return names;
}

TColor TNxWexoColorTable::SampleElementColor(TCustomStyleServices& AStyle,
                                             const nx_widgets::TThemedElementDetails& ADetails) {
  nx_graphics::TBitmap bitmap(2, 2);
  // The element is laid out at 20×20 but the bitmap holds just its top left corner, so the sample
  // lies one pixel in from the edges.
  AStyle.DrawElement(bitmap.Canvas(), ADetails, TRect{0, 0, 20, 20}, nullptr, 0);
  return bitmap.Canvas().GetPixel(1, 1);
}

// Called on an empty table, this fixes the mixed-case spelling of the three names; list entries
// read later can still replace their colours.
void TNxWexoColorTable::SampleEditButtonColors(TCustomStyleServices& AStyle) {
  SetColorValue(u"acl_EditButtonNormal",
                SampleElementColor(AStyle, AStyle.GetElementDetails(nx_widgets::tcDropDownButtonNormal)));
  SetColorValue(u"acl_EditButtonDisabled",
                SampleElementColor(AStyle, AStyle.GetElementDetails(nx_widgets::tcDropDownButtonDisabled)));
  SetColorValue(u"acl_EditButtonHot",
                SampleElementColor(AStyle, AStyle.GetElementDetails(nx_widgets::tcDropDownButtonHot)));
}

TColor TNxWexoColorTable::ParseColorValue(const String& AValue, TCustomStyleServices& AStyle) {
  static const String kSystemColor = u"systemcolor:";
  static const String kStyleColor = u"stylecolor:";
  const String lower = LowerCase(AValue);
  // The prefix is searched for anywhere in the value. The position comes from the lower-case copy
  // but is applied to AValue, so both must have the same length.
  if (size_t at = lower.find(kSystemColor); at != String::npos) {
    const String name = Trim(StringView(AValue).substr(at + kSystemColor.size()));
    TColor color;
    try {
      color = nx_styles::StringToColor(name);
    } catch (const EConvertError&) {
      return 0;  // an unknown colour name is not reported
    }
    return AStyle.GetSystemColor(color);
  }
  if (size_t at = lower.find(kStyleColor); at != String::npos) {
    const String name = Trim(StringView(AValue).substr(at + kStyleColor.size()));
    return AStyle.GetStyleColor(CFxColor::StringToStyleColor(name));
  }
  // Just the first character is tested, so the caller passes a trimmed value, as ReadColorEntry
  // does.
  if (!AValue.empty() && AValue[0] == u'#') return ParseHashColor(AValue);
  return ParseNumberColor(AValue);
}

void TNxWexoColorTable::ReadColorEntry(const String& ALine, bool AStrict, TCustomStyleServices& AStyle) {
  // The whole line is lowered, so names from a list reach the table in lower case.
  const String line = LowerCase(ALine);
  const size_t eq = line.find(u'=');
  if (eq == String::npos || eq == 0) return;
  const String name = Trim(StringView(line).substr(0, eq));
  if (name.empty()) return;
  String value = Trim(StringView(line).substr(eq + 1));
  if (!value.empty() && value[0] == u'@') {
    // Every "@" is removed and the name ends at the first blank: "@ acl_grid extra" refers to
    // "acl_grid".
    std::erase(value, u'@');
    String ref = TrimLeft(value);
    if (size_t blank = ref.find(u' '); blank != String::npos) ref.resize(blank);
    // The colour is copied, so a later change of the referenced name does not reach this entry.
    // When the strict lookup raises, nothing is stored under name.
    SetColorValue(name, Lookup(ref, AStrict));
    return;
  }
  SetColorValue(name, ParseColorValue(value, AStyle));
}

void TNxWexoColorTable::ReadLines(const TStrings& ALines, int AColorForACL, bool AStrict,
                                  TCustomStyleServices& AStyle) {
  const String setPrefix = IntToStr(AColorForACL) + u"|";
  bool inSection = false;
  for (Integer i = 0; i < ALines.Count(); ++i) {
    String line = ALines.Get(i);
    // Comments are cut before the search for a bar; otherwise a "|" inside a comment would be
    // taken for a set prefix.
    if (size_t comment = line.find(u"//"); comment != String::npos) line.resize(comment);
    line = Trim(line);
    if (line.empty()) continue;
    if (size_t bar = line.find(u'|'); bar != String::npos) {
      // The bar takes part in the comparison: with set 1 the prefix "1|" matches and "12|" is
      // skipped.
      if (!SameText(StringView(line).substr(0, bar + 1), setPrefix)) continue;
      line.erase(0, bar + 1);
    }
    // Tested after the prefix is removed, so "1|[colors]" opens the section for set 1 alone.
    // Nothing closes it again within the call.
    if (SameText(line, u"[colors]")) {
      inSection = true;
      continue;
    }
    if (inSection) ReadColorEntry(line, AStrict, AStyle);
  }
}

void TNxWexoColorTable::ReadStream(TStream& AStream, int AColorForACL, bool AStrict, TCustomStyleServices& AStyle) {
  TStringList lines;
  lines.LoadFromStream(&AStream);
  ReadLines(lines, AColorForACL, AStrict, AStyle);
}

void TNxWexoColorTable::ReadFile(const String& AFileName, int AColorForACL, bool AStrict,
                                 TCustomStyleServices& AStyle) {
  // Checked first so that a missing file is reported with this error and its path rather than the
  // stream's own.
  if (!FileExists(AFileName)) throw ECannotLoadACL(Format(u"Nemôžem nahrať ACL súbor %s", {AFileName}));
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  ReadStream(stream, AColorForACL, AStrict, AStyle);
}

}  // namespace nx_nvcl
