/*
 * Decodes INI text and answers lookups on it from memory. The constructor runs ReadIniText and
 * then Parse, while FromText enters at Parse, so both build the same structure: a list of
 * sections, with their keys in file order. Lookups leave that structure unchanged; they go through
 * FindSection and FindKey, which scan from the front, and hand back copies. FindKey hides keys
 * that have no value, so the readers built on it fall back to the caller's default.
 */
#include "platform/files/IniFiles.h"

#include "platform/text/CodePages.h"
#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"
#include "platform/text/Collation.h"

#include <iterator>

namespace {

// Control characters such as a tab count as blank too; a no-break space (U+00A0) does not.
bool IsBlankChar(char16_t c) { return c <= 32; }

String TrimBlanks(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlankChar(s[b])) ++b;
  while (e > b && IsBlankChar(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Pairs the bytes from start on; an odd last byte is dropped. The bytes 41 01 give U+0141 in
// little-endian order and U+4101 in big-endian order. start must not exceed the size, or the
// reserve length would wrap around.
String DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
  String r;
  r.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    auto b0 = uint8_t(bytes[i]), b1 = uint8_t(bytes[i + 1]);
    r.push_back(bigEndian ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0));
  }
  return r;
}

}  // namespace

bool ReadIniText(const String& AFileName, String& AText) {
  std::string bytes;
  if (!ReadFileContent(AFileName, bytes)) return false;
  // The mark is cut off before decoding. Left in, it would stand before the first '[' as a
  // character that is not blank, and Parse would miss that section.
  if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF)
    AText = Utf8ToString(std::string_view(bytes).substr(3));
  else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
    AText = DecodeUtf16(bytes, 2, false);
  else if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
    AText = DecodeUtf16(bytes, 2, true);
  else
    AText = CodePageToString(bytes, 1250);
  return true;
}

TMemIniFile::TMemIniFile(const String& AFileName) : fFileName(AFileName) {
  String text;
  if (ReadIniText(AFileName, text)) Parse(text);
}

TMemIniFile TMemIniFile::FromText(const String& AText) {
  TMemIniFile r;
  r.Parse(AText);
  return r;
}

void TMemIniFile::Parse(const String& AText) {
  TSection* current = nullptr;
  size_t pos = 0;
  // A text that ends in a line break leads to one last pass with pos equal to the size, which
  // substr accepts and which yields an empty line.
  while (pos <= AText.size()) {
    size_t end = AText.find_first_of(u"\r\n", pos);
    if (end == String::npos) end = AText.size();
    String line = TrimBlanks(AText.substr(pos, end - pos));
    pos = end + 1;
    if (end < AText.size() && AText[end] == u'\r' && pos < AText.size() && AText[pos] == u'\n') ++pos;
    if (line.empty() || line[0] == u';') {
      if (end >= AText.size()) break;
      continue;
    }
    // A line such as "[abc" without the closing bracket is no header and is taken as a key of the
    // current section.
    if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
      String name = TrimBlanks(line.substr(1, line.size() - 2));
      if (FindSection(name)) {
        current = nullptr;  // a repeated section: its lines are ignored
      } else {
        fSections.push_back(TSection{name, {}});
        // push_back may move the sections in memory, so the pointer is taken afresh after it.
        current = &fSections.back();
      }
    } else if (current) {
      TKey key;
      // Only the first '=' splits the line: "a = b=c" gives the name "a" and the value "b=c".
      size_t eq = line.find(u'=');
      if (eq == String::npos) {
        key.Name = line;
      } else {
        key.Name = line.substr(0, eq);
        while (!key.Name.empty() && IsBlankChar(key.Name.back())) key.Name.pop_back();
        String v = line.substr(eq + 1);
        size_t b = 0;
        while (b < v.size() && IsBlankChar(v[b])) ++b;
        key.Value = v.substr(b);
        key.HasValue = true;
      }
      // A name without a value takes its place as well: after a line "a", a later "a=1" is dropped
      // and "a" still reads as absent.
      bool seen = false;
      for (const TKey& k : current->Keys)
        if (AnsiSameText(k.Name, key.Name)) seen = true;
      if (!seen) current->Keys.push_back(std::move(key));
    }
    if (end >= AText.size()) break;
  }
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const String& ASection) const {
  for (const TSection& s : fSections)
    if (AnsiSameText(s.Name, ASection)) return &s;
  return nullptr;
}

const TMemIniFile::TKey* TMemIniFile::FindKey(const String& ASection, const String& AKey) const {
  const TSection* s = FindSection(ASection);
  if (!s) return nullptr;
  for (const TKey& k : s->Keys)
    if (AnsiSameText(k.Name, AKey)) return k.HasValue ? &k : nullptr;
  return nullptr;
}

bool TMemIniFile::SectionExists(const String& ASection) const { return FindSection(ASection) != nullptr; }

bool TMemIniFile::ValueExists(const String& ASection, const String& AKey) const {
  return FindKey(ASection, AKey) != nullptr;
}

String TMemIniFile::ReadString(const String& ASection, const String& AKey, const String& ADefault) const {
  const TKey* k = FindKey(ASection, AKey);
  return k ? k->Value : ADefault;
}

Integer TMemIniFile::ReadInteger(const String& ASection, const String& AKey, Integer ADefault) const {
  const TKey* k = FindKey(ASection, AKey);
  if (!k) return ADefault;
  String v = k->Value;
  // "0x1F" becomes "$1F" and reads as 31; a bare "0x" is not rewritten.
  if (v.size() > 2 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X')) v = u"$" + v.substr(2);
  // The platform's conversion also admits blanks around and "0x"; keep to the file rules.
  if (v.empty() || IsBlankChar(v.front()) || IsBlankChar(v.back())) return ADefault;
  int32_t r = 0;
  return TryStrToInt(v, r) ? r : ADefault;
}

bool TMemIniFile::ReadBool(const String& ASection, const String& AKey, bool ADefault) const {
  // The default travels as 1 or 0, so text that is no integer comes back as ADefault, while "2"
  // reads as true.
  return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

std::vector<String> TMemIniFile::ReadSection(const String& ASection) const {
  std::vector<String> r;
  // Keys without a value are listed too, although ValueExists denies them; an unknown section
  // gives an empty list.
  if (const TSection* s = FindSection(ASection))
    for (const TKey& k : s->Keys) r.push_back(k.Name);
  return r;
}

std::vector<String> TMemIniFile::ReadSections() const {
  std::vector<String> r;
  for (const TSection& s : fSections) r.push_back(s.Name);
  return r;
}
