#include "nx/nrtl/base/uRtlXmlInputSource.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/text/CodePages.h"
#include "platform/runtime/Utf16.h"

namespace {

const char16_t* const kBomMismatch = u"Declared encoding does not match byte order mark.";

[[noreturn]] void RaiseInvalidBytes() { throw EConvertError(u"Invalid byte sequence in input."); }

bool AsciiSame(StringView a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = static_cast<char16_t>(b[i]);
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The engine's own codecs.
enum class TOwnKind { Utf8, Utf16LE, Utf16BE, Ucs2LE, Ucs2BE, Ucs4LE, Ucs4BE, Ucs4_2143, Ucs4_3412 };

struct TOwnInfo {
  TOwnKind kind;
  const char16_t* name;
  std::initializer_list<const char*> aliases;
};

const TOwnInfo kOwn[] = {
    {TOwnKind::Utf8, u"UTF-8", {"UTF-8", "UTF8"}},
    {TOwnKind::Utf16LE, u"UTF-16LE", {"UTF-16LE", "UTF-16"}},
    {TOwnKind::Utf16BE, u"UTF-16BE", {"UTF-16BE"}},
    {TOwnKind::Ucs2LE, u"UCS-2LE", {"UCS-2LE", "UCS-2", "ISO-10646-UCS-2"}},
    {TOwnKind::Ucs2BE, u"UCS-2BE", {"UCS-2BE"}},
    {TOwnKind::Ucs4LE, u"UCS-4LE", {"UCS-4LE", "UCS-4", "ISO-10646-UCS-4"}},
    {TOwnKind::Ucs4BE, u"UCS-4BE", {"UCS-4BE"}},
    {TOwnKind::Ucs4_2143, u"UCS-4 2143", {"UCS-4 2143"}},
    {TOwnKind::Ucs4_3412, u"UCS-4 3412", {"UCS-4 3412"}},
};

class TOwnCodec : public TUnicodeCodec {
 public:
  explicit TOwnCodec(const TOwnInfo& info) : fInfo(info) {
    fFastPath = info.kind == TOwnKind::Utf8 ? fpUtf8 : info.kind == TOwnKind::Utf16LE ? fpUtf16LE : fpNone;
  }
  String Name() const override { return fInfo.name; }
  bool HasAlias(StringView name) const override {
    for (const char* a : fInfo.aliases)
      if (AsciiSame(name, a)) return true;
    return false;
  }
  std::unique_ptr<TUnicodeCodec> Fresh() const override { return std::make_unique<TOwnCodec>(fInfo); }
  TOwnKind Kind() const { return fInfo.kind; }

  bool Decode(const TByteFetch& fetch, uint32_t& cp, uint32_t& size) override {
    uint8_t b[4];
    switch (fInfo.kind) {
      case TOwnKind::Utf8: {
        if (!fetch(b[0])) return false;
        size = 1;
        if (b[0] < 0x80) {
          cp = b[0];
          return true;
        }
        int more;
        uint32_t min;
        if ((b[0] & 0xE0) == 0xC0) more = 1, cp = b[0] & 0x1F, min = 0x80;
        else if ((b[0] & 0xF0) == 0xE0) more = 2, cp = b[0] & 0x0F, min = 0x800;
        else if ((b[0] & 0xF8) == 0xF0) more = 3, cp = b[0] & 0x07, min = 0x10000;
        else RaiseInvalidBytes();
        for (int i = 0; i < more; ++i) {
          uint8_t c;
          if (!fetch(c) || (c & 0xC0) != 0x80) RaiseInvalidBytes();
          cp = (cp << 6) | (c & 0x3F);
          ++size;
        }
        if (cp < min || cp > 0x10FFFF || IsSurrogate(cp)) RaiseInvalidBytes();
        return true;
      }
      case TOwnKind::Utf16LE:
      case TOwnKind::Utf16BE:
      case TOwnKind::Ucs2LE:
      case TOwnKind::Ucs2BE: {
        bool le = fInfo.kind == TOwnKind::Utf16LE || fInfo.kind == TOwnKind::Ucs2LE;
        auto unit = [&](uint16_t& u, bool first) {
          if (!fetch(b[0])) {
            if (first) return false;
            RaiseInvalidBytes();
          }
          if (!fetch(b[1])) RaiseInvalidBytes();
          u = le ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : static_cast<uint16_t>((b[0] << 8) | b[1]);
          return true;
        };
        uint16_t u;
        if (!unit(u, true)) return false;
        size = 2;
        if (IsLowSurrogate(u)) RaiseInvalidBytes();
        if (IsHighSurrogate(u)) {
          uint16_t lo;
          unit(lo, false);
          if (!IsLowSurrogate(lo)) RaiseInvalidBytes();
          size = 4;
          cp = CodePointOfPair(u, lo);
        } else {
          cp = u;
        }
        return true;
      }
      default: {
        if (!fetch(b[0])) return false;
        for (int i = 1; i < 4; ++i)
          if (!fetch(b[i])) RaiseInvalidBytes();
        static const int order[4][4] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {2, 3, 0, 1}, {1, 0, 3, 2}};
        // 2143: the stream holds the bytes of significance 2, 1, 4, 3 (1 the most significant).
        int o = fInfo.kind == TOwnKind::Ucs4LE ? 0 : fInfo.kind == TOwnKind::Ucs4BE ? 1
                : fInfo.kind == TOwnKind::Ucs4_3412 ? 2 : 3;
        // order[o][k] is the index of the byte of significance 3-k.
        cp = (uint32_t(b[order[o][0]]) << 24) | (uint32_t(b[order[o][1]]) << 16) |
             (uint32_t(b[order[o][2]]) << 8) | b[order[o][3]];
        size = 4;
        if (cp > 0x10FFFF || IsSurrogate(cp)) RaiseInvalidBytes();
        return true;
      }
    }
  }

 private:
  const TOwnInfo& fInfo;
};

// The single-byte encodings the engine reads besides its own Unicode codecs. Each
// decodes through a strict table of 256 code points made when the codec is made: from
// the platform's table of a named character set, of a code page number for the two
// Macintosh encodings the C library's converter lacks, or built in (US-ASCII, JIS X
// 0201, NextStep). Names outside this list are not encodings of the engine.
struct TByteInfo {
  const char16_t* name;  // the name the codec reports (its IANA name where there is one)
  const char* source;    // the character set's name for the platform, or "" for the others
  std::initializer_list<const char*> aliases;  // names that select it, the first the name above
  Cardinal codePage = 0;                       // the code page of a table by number
};

const TByteInfo kBytes[] = {
    {u"ISO-8859-1", "ISO-8859-1",
     {"ISO-8859-1", "ISO_8859-1:1987", "ISO_8859-1", "iso-ir-100", "latin1", "l1", "IBM819", "CP819", "csISOLatin1"}},
    {u"ISO-8859-2", "ISO-8859-2", {"ISO-8859-2", "ISO_8859-2:1987", "ISO_8859-2", "iso-ir-101", "latin2", "l2", "csISOLatin2"}},
    {u"ISO-8859-3", "ISO-8859-3", {"ISO-8859-3", "ISO_8859-3:1988", "ISO_8859-3", "iso-ir-109", "latin3", "l3", "csISOLatin3"}},
    {u"ISO-8859-4", "ISO-8859-4", {"ISO-8859-4", "ISO_8859-4:1988", "ISO_8859-4", "iso-ir-110", "latin4", "l4", "csISOLatin4"}},
    {u"ISO-8859-5", "ISO-8859-5", {"ISO-8859-5", "ISO_8859-5:1988", "ISO_8859-5", "iso-ir-144", "cyrillic", "csISOLatinCyrillic"}},
    {u"ISO-8859-6", "ISO-8859-6",
     {"ISO-8859-6", "ISO_8859-6:1987", "ISO_8859-6", "iso-ir-127", "ECMA-114", "arabic", "csISOLatinArabic"}},
    {u"ISO-8859-7", "ISO-8859-7",
     {"ISO-8859-7", "ISO_8859-7:1987", "ISO_8859-7", "iso-ir-126", "ELOT_928", "ECMA-118", "greek", "greek8", "csISOLatinGreek"}},
    {u"ISO-8859-8", "ISO-8859-8", {"ISO-8859-8", "ISO_8859-8:1988", "ISO_8859-8", "iso-ir-138", "hebrew", "csISOLatinHebrew"}},
    {u"ISO-8859-9", "ISO-8859-9", {"ISO-8859-9", "ISO_8859-9:1989", "ISO_8859-9", "iso-ir-148", "latin5", "l5", "csISOLatin5"}},
    {u"ISO-8859-10", "ISO-8859-10", {"ISO-8859-10", "ISO_8859-10:1992", "iso-ir-157", "latin6", "l6", "csISOLatin6"}},
    {u"ISO-8859-13", "ISO-8859-13", {"ISO-8859-13", "csISO885913"}},
    {u"ISO-8859-14", "ISO-8859-14",
     {"ISO-8859-14", "ISO_8859-14:1998", "ISO_8859-14", "iso-ir-199", "latin8", "iso-celtic", "l8", "csISO885914"}},
    {u"ISO-8859-15", "ISO-8859-15", {"ISO-8859-15", "ISO_8859-15", "Latin-9", "csISO885915"}},
    // Windows code pages.
    {u"ASMO-708", "ASMO-708", {"ASMO-708", "windows-708", "cp708"}},
    {u"ibm737", "CP737", {"ibm737", "windows-737", "cp737"}},
    {u"IBM775", "CP775", {"IBM775", "windows-775", "cp775", "csPC775Baltic"}},
    {u"IBM00858", "IBM858", {"IBM00858", "windows-858", "CCSID00858", "CP00858", "PC-Multilingual-850+euro", "csIBM00858"}},
    {u"windows-864", "IBM864", {"windows-864"}},
    {u"windows-869", "IBM869", {"windows-869"}},
    {u"windows-870", "IBM870", {"windows-870"}},
    {u"windows-874", "WINDOWS-874", {"windows-874", "cp874", "cswindows874"}},
    {u"windows-875", "IBM875", {"windows-875", "cp875"}},
    {u"windows-1026", "IBM1026", {"windows-1026"}},
    {u"windows-1047", "IBM1047", {"windows-1047"}},
    {u"IBM01140", "IBM1140", {"IBM01140", "windows-1140", "CCSID01140", "CP01140", "ebcdic-us-37+euro", "csIBM01140"}},
    {u"IBM01141", "IBM1141", {"IBM01141", "windows-1141", "CCSID01141", "CP01141", "ebcdic-de-273+euro", "csIBM01141"}},
    {u"IBM01142", "IBM1142",
     {"IBM01142", "windows-1142", "CCSID01142", "CP01142", "ebcdic-dk-277+euro", "ebcdic-no-277+euro", "csIBM01142"}},
    {u"IBM01143", "IBM1143",
     {"IBM01143", "windows-1143", "CCSID01143", "CP01143", "ebcdic-fi-278+euro", "ebcdic-se-278+euro", "csIBM01143"}},
    {u"IBM01144", "IBM1144", {"IBM01144", "windows-1144", "CCSID01144", "CP01144", "ebcdic-it-280+euro", "csIBM01144"}},
    {u"IBM01145", "IBM1145", {"IBM01145", "windows-1145", "CCSID01145", "CP01145", "ebcdic-es-284+euro", "csIBM01145"}},
    {u"IBM01146", "IBM1146", {"IBM01146", "windows-1146", "CCSID01146", "CP01146", "ebcdic-gb-285+euro", "csIBM01146"}},
    {u"IBM01147", "IBM1147", {"IBM01147", "windows-1147", "CCSID01147", "CP01147", "ebcdic-fr-297+euro", "csIBM01147"}},
    {u"IBM01148", "IBM1148",
     {"IBM01148", "windows-1148", "CCSID01148", "CP01148", "ebcdic-international-500+euro", "csIBM01148"}},
    {u"IBM01149", "IBM1149", {"IBM01149", "windows-1149", "CCSID01149", "CP01149", "ebcdic-is-871+euro", "csIBM01149"}},
    {u"windows-1250", "CP1250", {"windows-1250", "cp1250", "cswindows1250"}},
    {u"windows-1251", "CP1251", {"windows-1251", "cp1251", "cswindows1251"}},
    {u"windows-1252", "CP1252", {"windows-1252", "cp1252", "cswindows1252"}},
    {u"windows-1253", "CP1253", {"windows-1253", "cp1253", "cswindows1253"}},
    {u"windows-1254", "CP1254", {"windows-1254", "cp1254", "cswindows1254"}},
    {u"windows-1255", "CP1255", {"windows-1255", "cp1255", "cswindows1255"}},
    {u"windows-1256", "CP1256", {"windows-1256", "cp1256", "cswindows1256"}},
    {u"windows-1257", "CP1257", {"windows-1257", "cp1257", "cswindows1257"}},
    {u"windows-1258", "CP1258", {"windows-1258", "cp1258", "cswindows1258"}},
    // IBM code pages.
    {u"IBM037", "IBM037", {"IBM037", "cp037", "ebcdic-cp-us", "ebcdic-cp-ca", "ebcdic-cp-wt", "ebcdic-cp-nl", "csIBM037"}},
    {u"IBM038", "IBM038", {"IBM038", "EBCDIC-INT", "cp038", "csIBM038"}},
    {u"IBM256", "IBM256", {"IBM256", "cp256", "EBCDIC-INT1"}},
    {u"IBM273", "IBM273", {"IBM273", "CP273", "csIBM273"}},
    {u"IBM274", "IBM274", {"IBM274", "EBCDIC-BE", "CP274", "csIBM274"}},
    {u"IBM275", "IBM275", {"IBM275", "EBCDIC-BR", "cp275", "csIBM275"}},
    {u"IBM277", "IBM277", {"IBM277", "EBCDIC-CP-DK", "EBCDIC-CP-NO", "csIBM277"}},
    {u"IBM278", "IBM278", {"IBM278", "CP278", "ebcdic-cp-fi", "ebcdic-cp-se", "csIBM278"}},
    {u"IBM280", "IBM280", {"IBM280", "CP280", "ebcdic-cp-it", "csIBM280"}},
    {u"IBM281", "IBM281", {"IBM281", "EBCDIC-JP-E", "cp281", "csIBM281"}},
    {u"IBM284", "IBM284", {"IBM284", "CP284", "ebcdic-cp-es", "csIBM284"}},
    {u"IBM285", "IBM285", {"IBM285", "CP285", "ebcdic-cp-gb", "csIBM285"}},
    {u"IBM290", "IBM290", {"IBM290", "cp290", "EBCDIC-JP-kana", "csIBM290"}},
    {u"IBM297", "IBM297", {"IBM297", "cp297", "ebcdic-cp-fr", "csIBM297"}},
    {u"IBM420", "IBM420", {"IBM420", "cp420", "ebcdic-cp-ar1", "csIBM420"}},
    {u"IBM423", "IBM423", {"IBM423", "cp423", "ebcdic-cp-gr", "csIBM423"}},
    {u"IBM424", "IBM424", {"IBM424", "cp424", "ebcdic-cp-he", "csIBM424"}},
    {u"IBM437", "IBM437", {"IBM437", "cp437", "437", "csPC8CodePage437"}},
    {u"IBM500", "IBM500", {"IBM500", "CP500", "ebcdic-cp-be", "ebcdic-cp-ch", "csIBM500"}},
    {u"IBM850", "IBM850", {"IBM850", "cp850", "850", "csPC850Multilingual"}},
    {u"IBM851", "IBM851", {"IBM851", "cp851", "851", "csIBM851"}},
    {u"IBM852", "IBM852", {"IBM852", "cp852", "852", "csPCp852"}},
    {u"IBM855", "IBM855", {"IBM855", "cp855", "855", "csIBM855"}},
    {u"IBM857", "IBM857", {"IBM857", "cp857", "857", "csIBM857"}},
    {u"IBM860", "IBM860", {"IBM860", "cp860", "860", "csIBM860"}},
    {u"IBM861", "IBM861", {"IBM861", "cp861", "861", "cp-is", "csIBM861"}},
    {u"IBM862", "IBM862", {"IBM862", "cp862", "862", "csPC862LatinHebrew"}},
    {u"IBM863", "IBM863", {"IBM863", "cp863", "863", "csIBM863"}},
    {u"IBM864", "IBM864", {"IBM864", "cp864", "csIBM864"}},
    {u"IBM865", "IBM865", {"IBM865", "cp865", "865", "csIBM865"}},
    {u"IBM866", "IBM866", {"IBM866", "cp866", "866", "csIBM866"}},
    {u"IBM868", "IBM868", {"IBM868", "CP868", "cp-ar", "csIBM868"}},
    {u"IBM869", "IBM869", {"IBM869", "cp869", "869", "cp-gr", "csIBM869"}},
    {u"IBM870", "IBM870", {"IBM870", "CP870", "ebcdic-cp-roece", "ebcdic-cp-yu", "csIBM870"}},
    {u"IBM871", "IBM871", {"IBM871", "CP871", "ebcdic-cp-is", "csIBM871"}},
    {u"IBM874", "IBM874", {"IBM874"}},
    {u"IBM875", "IBM875", {"IBM875"}},
    {u"IBM880", "IBM880", {"IBM880", "cp880", "EBCDIC-Cyrillic", "csIBM880"}},
    {u"IBM904", "IBM904", {"IBM904", "cp904", "904", "csIBBM904"}},
    {u"IBM905", "IBM905", {"IBM905", "CP905", "ebcdic-cp-tr", "csIBM905"}},
    {u"IBM918", "IBM918", {"IBM918", "CP918", "ebcdic-cp-ar2", "csIBM918"}},
    {u"IBM1004", "IBM1004", {"IBM1004", "CP1004"}},
    {u"IBM1026", "IBM1026", {"IBM1026", "CP1026", "csIBM1026"}},
    {u"IBM1047", "IBM1047", {"IBM1047", "IBM-1047", "csIBM1047"}},
    // Macintosh encodings.
    {u"x-mac-ce", "MAC-CENTRALEUROPE", {"x-mac-ce", "x-mac-centraleurroman", "MacCentralEurope", "x-mac-latin2"}},
    {u"macintosh", "MACINTOSH", {"macintosh", "mac", "csMacintosh", "x-mac-roman", "MacRoman"}},
    {u"x-mac-cyrillic", "MAC-CYRILLIC", {"x-mac-cyrillic", "MacCyrillic"}},
    {u"x-mac-greek", "", {"x-mac-greek", "MacGreek"}, 10006},
    {u"x-mac-icelandic", "MAC-IS", {"x-mac-icelandic", "MacIcelandic"}},
    {u"x-mac-turkish", "", {"x-mac-turkish", "MacTurkish"}, 10081},
    // The rest.
    {u"US-ASCII", "",
     {"US-ASCII", "ANSI_X3.4-1968", "iso-ir-6", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ASCII", "ISO646-US", "us",
      "IBM367", "cp367", "csASCII"}},
    {u"EBCDIC-US", "EBCDIC-US", {"EBCDIC-US", "csEBCDICUS"}},
    {u"KOI8-R", "KOI8-R", {"KOI8-R", "csKOI8R"}},
    {u"JIS_X0201", "", {"JIS_X0201", "X0201", "csHalfWidthKatakana"}},
    {u"NextStep", "", {"NextStep", "x-nextstep"}},
};

// NextStep, bytes 0x80 to 0xFD (below 0x80 it is ASCII; 0xFE and 0xFF are undefined).
constexpr uint16_t kNextStepHigh[126] = {
    0x00A0, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD,
    0x00DE, 0x00B5, 0x00D7, 0x00F7, 0x00A9, 0x00A1, 0x00A2, 0x00A3, 0x2044, 0x00A5, 0x0192, 0x00A7, 0x00A4, 0x2019,
    0x201C, 0x00AB, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x00AE, 0x2013, 0x2020, 0x2021, 0x00B7, 0x00A6, 0x00B6, 0x2022,
    0x201A, 0x201E, 0x201D, 0x00BB, 0x2026, 0x2030, 0x00AC, 0x00BF, 0x00B9, 0x02CB, 0x00B4, 0x02C6, 0x02DC, 0x00AF,
    0x02D8, 0x02D9, 0x00A8, 0x00B2, 0x02DA, 0x00B8, 0x00B3, 0x02DD, 0x02DB, 0x02C7, 0x2014, 0x00B1, 0x00BC, 0x00BD,
    0x00BE, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00C6,
    0x00ED, 0x00AA, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x0141, 0x00D8, 0x0152, 0x00BA, 0x00F2, 0x00F3, 0x00F4, 0x00F5,
    0x00F6, 0x00E6, 0x00F9, 0x00FA, 0x00FB, 0x0131, 0x00FC, 0x00FD, 0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x00FF};

bool BuiltInTable(const TByteInfo& info, TSingleByteTable& t) {
  t.fill(kUndefinedByte);
  for (uint32_t b = 0; b < 0x80; ++b) t[b] = b;
  StringView n = info.name;
  if (n == u"JIS_X0201") {
    t[0x5C] = 0x00A5;
    t[0x7E] = 0x203E;
    for (uint32_t b = 0xA1; b <= 0xDF; ++b) t[b] = 0xFF61 + (b - 0xA1);
  } else if (n == u"NextStep") {
    for (uint32_t b = 0x80; b < 0xFE; ++b) t[b] = kNextStepHigh[b - 0x80];
  }
  return true;
}

class TByteCodec : public TUnicodeCodec {
 public:
  TByteCodec(const TByteInfo& info, std::shared_ptr<const TSingleByteTable> table)
      : fInfo(info), fTable(std::move(table)) {}
  static std::unique_ptr<TUnicodeCodec> Make(const TByteInfo& info) {
    auto t = std::make_shared<TSingleByteTable>();
    bool ok = info.codePage != 0 ? CodePageByteTable(info.codePage, *t)
              : *info.source   ? CharsetByteTable(info.source, *t)
                               : BuiltInTable(info, *t);
    if (!ok) return nullptr;
    return std::make_unique<TByteCodec>(info, std::move(t));
  }
  String Name() const override { return fInfo.name; }
  bool HasAlias(StringView name) const override {
    for (const char* a : fInfo.aliases)
      if (AsciiSame(name, a)) return true;
    return false;
  }
  std::unique_ptr<TUnicodeCodec> Fresh() const override { return std::make_unique<TByteCodec>(fInfo, fTable); }
  const TSingleByteTable* ByteTable() const override { return fTable.get(); }
  bool Decode(const TByteFetch& fetch, uint32_t& cp, uint32_t& size) override {
    uint8_t b;
    if (!fetch(b)) return false;
    cp = (*fTable)[b];
    if (cp == kUndefinedByte) RaiseInvalidBytes();
    size = 1;
    return true;
  }

 private:
  const TByteInfo& fInfo;
  std::shared_ptr<const TSingleByteTable> fTable;
};

const TByteInfo* FindByte(StringView name) {
  for (const TByteInfo& i : kBytes)
    for (const char* a : i.aliases)
      if (AsciiSame(name, a)) return &i;
  return nullptr;
}

const TOwnInfo* FindOwn(StringView name) {
  for (const TOwnInfo& i : kOwn)
    for (const char* a : i.aliases)
      if (AsciiSame(name, a)) return &i;
  return nullptr;
}

const TOwnInfo& OwnByKind(TOwnKind k) {
  for (const TOwnInfo& i : kOwn)
    if (i.kind == k) return i;
  return kOwn[0];
}

// The look-ahead of a character that could not be decoded: matches nothing.
constexpr uint32_t kInvalidCodePoint = 0xFFFFFFFFu;

bool IsXmlS(uint32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

}  // namespace

bool TUnicodeCodec::HasAlias(StringView name) const { return SameText(name, Name()); }

std::unique_ptr<TUnicodeCodec> TEncodingRepository::CreateCodec(StringView name) {
  if (const TOwnInfo* i = FindOwn(name)) return std::make_unique<TOwnCodec>(*i);
  if (const TByteInfo* i = FindByte(name)) return TByteCodec::Make(*i);
  return nullptr;
}

void AppendCodePoint(String& s, uint32_t cp) {
  if (cp > 0x10FFFF || IsSurrogate(cp)) throw EConvertError(u"Invalid code point.");
  AppendUtf16(s, cp);
}

// ---------------------------------------------------------------------------
// TUtilsUCS4Reader

TUtilsUCS4Reader::TUtilsUCS4Reader(std::istream* Stream, Integer ABufSize, const String& AEncoding,
                                   Int64 InitialByteCount, Int64 InitialCharCount, Int64 InitialCharsInLine,
                                   Int64 InitialTabsInLine, Int64 InitialLine)
    : fStream(Stream), fBufSize(ABufSize < 0 ? 0 : ABufSize) {
  if (!Stream) throw EParserUtilsError(u"Stream not specified.");
  fInitial.ByteCount = InitialByteCount;
  fInitial.CharCount = InitialCharCount;
  fInitial.CharsInLine = InitialCharsInLine;
  fInitial.TabsInLine = InitialTabsInLine;
  fInitial.Line = InitialLine;
  fInitial.CodePoint = UCS4_BOF;
  fInitial.Size = 0;
  fStreamStart = fStream->tellg();
  if (fStreamStart == std::streampos(-1)) fStreamStart = 0;

  // Byte order mark.
  uint8_t m[4] = {0, 0, 0, 0};
  fStream->read(reinterpret_cast<char*>(m), 4);
  size_t got = static_cast<size_t>(fStream->gcount());
  fStream->clear();
  TOwnKind detected = TOwnKind::Utf8;
  if (got >= 3 && m[0] == 0xEF && m[1] == 0xBB && m[2] == 0xBF) {
    detected = TOwnKind::Utf8, fBomLength = 3;
  } else if (got >= 2 && m[0] == 0xFE && m[1] == 0xFF) {
    if (got == 4 && m[2] == 0 && m[3] == 0) detected = TOwnKind::Ucs4_3412, fBomLength = 4;
    else detected = TOwnKind::Utf16BE, fBomLength = 2;
  } else if (got >= 2 && m[0] == 0xFF && m[1] == 0xFE) {
    if (got == 4 && m[2] == 0 && m[3] == 0) detected = TOwnKind::Ucs4LE, fBomLength = 4;
    else detected = TOwnKind::Utf16LE, fBomLength = 2;
  } else if (got == 4 && m[0] == 0 && m[1] == 0 && m[2] == 0xFE && m[3] == 0xFF) {
    detected = TOwnKind::Ucs4BE, fBomLength = 4;
  } else if (got == 4 && m[0] == 0 && m[1] == 0 && m[2] == 0xFF && m[3] == 0xFE) {
    detected = TOwnKind::Ucs4_2143, fBomLength = 4;
  }
  if (fBomLength > 0) fDetectedName = OwnByKind(detected).name;

  if (fBomLength > 0) {
    auto det = std::make_unique<TOwnCodec>(OwnByKind(detected));
    if (AEncoding.empty() || det->HasAlias(AEncoding)) {
      fCodec = std::move(det);
      fSkipBom = true;
    } else if (const TOwnInfo* own = FindOwn(AEncoding);
               own && (own->kind == TOwnKind::Utf16LE || own->kind == TOwnKind::Utf16BE)) {
      bool detUtf16 = detected == TOwnKind::Utf16LE || detected == TOwnKind::Utf16BE;
      if (detUtf16 && own->kind != detected) throw EConvertError(u"Specified input encoding does not match byte order mark.");
      fCodec = std::make_unique<TOwnCodec>(*own);
      fSkipBom = own->kind == detected;
    } else if (own && (own->kind == TOwnKind::Ucs2LE || own->kind == TOwnKind::Ucs4LE)) {
      bool ucs4 = own->kind == TOwnKind::Ucs4LE;
      TOwnKind k = own->kind;
      if (ucs4 && (detected == TOwnKind::Ucs4BE || detected == TOwnKind::Ucs4_2143 || detected == TOwnKind::Ucs4_3412))
        k = detected;
      if (!ucs4 && detected == TOwnKind::Utf16BE) k = TOwnKind::Ucs2BE;
      fCodec = std::make_unique<TOwnCodec>(OwnByKind(k));
      fSkipBom = k == detected || (ucs4 ? detected == TOwnKind::Ucs4LE
                                        : (detected == TOwnKind::Utf16LE || detected == TOwnKind::Utf16BE));
    } else if (auto named = TEncodingRepository::CreateCodec(AEncoding)) {
      fCodec = std::move(named);
      fSkipBom = false;
    } else {
      fCodec = std::move(det);
      fSkipBom = true;
    }
  } else {
    if (!AEncoding.empty()) fCodec = TEncodingRepository::CreateCodec(AEncoding);
    if (!fCodec) fCodec = TEncodingRepository::CreateCodec(u"UTF-8");
    if (!fCodec) throw EConvertError(u"Default Encoding not specified.");
  }
  Reset();
}

TUtilsUCS4Reader::~TUtilsUCS4Reader() = default;

void TUtilsUCS4Reader::SeekTo(Int64 offset) {
  fStream->clear();
  fStream->seekg(fStreamStart + std::streamoff((fSkipBom ? fBomLength : 0) + offset));
  fBuffer.clear();
  fBufPos = 0;
  fConsumed = offset;
  fHavePending = false;
  Refast();
}

bool TUtilsUCS4Reader::FetchByte(uint8_t& b) {
  if (fBufPos >= fBuffer.size()) {
    size_t want = fBufSize > 0 ? static_cast<size_t>(fBufSize) : 1;
    fBuffer.resize(want);
    fStream->read(fBuffer.data(), static_cast<std::streamsize>(want));
    fBuffer.resize(static_cast<size_t>(fStream->gcount()));
    fBufPos = 0;
    if (fBuffer.empty()) {
      fStream->clear();
      return false;
    }
  }
  b = static_cast<uint8_t>(fBuffer[fBufPos++]);
  ++fConsumed;
  return true;
}

namespace {
// The code units of the two encodings the reader takes runs of straight from its
// buffer. Decode reads a character at b[i] that is not ASCII: its size in bytes, 0
// when it is not wholly among the avail bytes or does not decode soundly (the codec
// then reads it, raising where it must). Trail tells a unit that continues a
// character.
struct TUtf8Units {
  static constexpr size_t kWidth = 1;
  static uint32_t Unit(const uint8_t* b, size_t i) { return b[i]; }
  static bool Trail(uint32_t u) { return (u & 0xC0) == 0x80; }
  static size_t Decode(const uint8_t* b, size_t i, size_t avail, uint32_t& cp) {
    uint32_t c = b[i], min;
    size_t n;
    if ((c & 0xE0) == 0xC0) n = 2, min = 0x80, c &= 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800, c &= 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000, c &= 0x07;
    else return 0;
    if (avail - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return 0;
      c = (c << 6) | (b[i + k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || IsSurrogate(c)) return 0;
    cp = c;
    return n;
  }
};

struct TUtf16LEUnits {
  static constexpr size_t kWidth = 2;
  static uint32_t Unit(const uint8_t* b, size_t i) { return b[i] | (uint32_t(b[i + 1]) << 8); }
  static bool Trail(uint32_t u) { return IsLowSurrogate(static_cast<char16_t>(u)); }
  static size_t Decode(const uint8_t* b, size_t i, size_t avail, uint32_t& cp) {
    const uint32_t u = Unit(b, i);
    if (!IsSurrogate(u)) {
      cp = u;
      return 2;
    }
    if (!IsHighSurrogate(static_cast<char16_t>(u)) || avail - i < 4) return 0;
    const uint32_t lo = Unit(b, i + 2);
    if (!IsLowSurrogate(static_cast<char16_t>(lo))) return 0;
    cp = CodePointOfPair(static_cast<char16_t>(u), static_cast<char16_t>(lo));
    return 4;
  }
};

// The units of a fast path's encoding.
template <TUnicodeCodec::TFastPath Fast>
using TUnitsOf = std::conditional_t<Fast == TUnicodeCodec::fpUtf8, TUtf8Units, TUtf16LEUnits>;

// The character at b when the fast path's decoding can take it there (the whole
// character among the avail bytes, and sound).
inline bool DecodeInBuffer(TUnicodeCodec::TFastPath Fast, const uint8_t* b, size_t avail, uint32_t& cp,
                           uint32_t& size) {
  size_t n;
  if (Fast == TUnicodeCodec::fpUtf8) {
    if (avail == 0) return false;
    if (b[0] < 0x80) {
      cp = b[0];
      size = 1;
      return true;
    }
    n = TUtf8Units::Decode(b, 0, avail, cp);
  } else {
    if (avail < 2) return false;
    n = TUtf16LEUnits::Decode(b, 0, avail, cp);
  }
  size = static_cast<uint32_t>(n);
  return n != 0;
}
}  // namespace

bool TUtilsUCS4Reader::DecodeOne(uint32_t& cp, uint32_t& size) {
  if (fHavePending) {
    fHavePending = false;
    Refast();
    cp = fPendingCp;
    size = fPendingSize;
    return true;
  }
  // A sound character wholly in the buffer is decoded here; anything else (the end of
  // the buffer, bytes that do not decode) goes through the codec, which reads and
  // raises exactly as it always does.
  const TUnicodeCodec::TFastPath fast = fCodec->FastPath();
  if (fast != TUnicodeCodec::fpNone && DecodeInBuffer(fast, Buffered(), fBuffer.size() - fBufPos, cp, size)) {
    fBufPos += size;
    fConsumed += size;
    return true;
  }
  return fCodec->Decode([this](uint8_t& b) { return FetchByte(b); }, cp, size);
}

void TUtilsUCS4Reader::ReadAhead() {
  TUtilsUCS4CharData n = fNext;
  if (n.CodePoint == UCS4_EOF) return;
  uint32_t cp = 0, size = 0;
  bool ok;
  try {
    ok = DecodeOne(cp, size);
    if (ok && cp == 0xD) {
      uint32_t cp2, size2;
      if (DecodeOne(cp2, size2)) {
        if (cp2 == 0xA) size += size2;
        else fHavePending = true, fPendingCp = cp2, fPendingSize = size2, Refast();
      }
      cp = 0xA;
    }
  } catch (const EConvertError&) {
    // Raised when the bad character is reached, not while it is only looked at; the
    // source ends there, so a caller that goes on cannot loop.
    fNext.CharCount += 1;
    fNext.Size = 0;
    fNext.CodePoint = kInvalidCodePoint;
    fNextInvalid = true;
    Refast();
    return;
  }
  if (!ok) cp = UCS4_EOF, size = 0;
  StepCharData(n, cp, size);
  fNext = n;
}

void TUtilsUCS4Reader::NextCarefully() {
  if (fCurrent.CodePoint == UCS4_EOF) return;
  if (fNext.CodePoint != UCS4_EOF && fFastNow != TUnicodeCodec::fpNone && StepInBuffer(fFastNow)) return;
  fPrevious = fCurrent;
  fPreviousState = psKept;
  fCurrent = fNext;
  if (fNextInvalid) {
    fNextInvalid = false;
    Refast();
    fCurrent.CodePoint = UCS4_EOF;
    fNext = fCurrent;
    throw EConvertError(u"Invalid byte sequence in input.");
  }
  ReadAhead();
}

bool TUtilsUCS4Reader::StepInBuffer(TUnicodeCodec::TFastPath Fast) {
  // The character behind the next one, when it lies wholly in the buffer, decodes
  // soundly and is no carriage return (which may join a line feed behind it).
  uint32_t c, n;
  if (!DecodeInBuffer(Fast, Buffered(), fBuffer.size() - fBufPos, c, n) || c == 0xD) return false;
  StepFromBuffer(c, n);
  return true;
}

namespace {
#if defined(__SSE2__)
// Sixteen bytes widened to sixteen UTF-16 units at o.
inline void WidenBytes16(__m128i v, char16_t* o) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
}

// Sixteen bytes from b (UTF-8) widened to o: how many of them from the first are
// plain for Set (16 when all; a smaller count is no more than a hint that the table
// must look at the byte there).
inline size_t PlainBytes16(const TAsciiSet& Set, const uint8_t* b, char16_t* o) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  __m128i hit = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));  // signed: controls and every byte from 0x80
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.ByteLanes(0)))),
                                       _mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.ByteLanes(1))))));
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.ByteLanes(2)))),
                                       _mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.ByteLanes(3))))));
  WidenBytes16(v, o);
  const int mask = _mm_movemask_epi8(hit);
  return mask ? static_cast<size_t>(__builtin_ctz(mask)) : 16;
}

// The same for sixteen bytes of UTF-16LE (eight units): plain bytes counted, even.
inline size_t PlainUnits16(const TAsciiSet& Set, const uint8_t* b, char16_t* o) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // Signed: below space catches the controls and every unit from 0x8000.
  __m128i hit = _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F)));
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.UnitLanes(0)))),
                                       _mm_cmpeq_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.UnitLanes(1))))));
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.UnitLanes(2)))),
                                       _mm_cmpeq_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(Set.UnitLanes(3))))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);  // ASCII units as they are (little-endian)
  const int mask = _mm_movemask_epi8(hit);
  return mask ? static_cast<size_t>(__builtin_ctz(mask)) & ~size_t(1) : 16;
}

#endif

}  // namespace

namespace {
// The stops of a run. Set tells them; Pass answers for a stop met whether it is taken
// like any other character (the run going on, perhaps with another set) or ends the
// run as the new next character; Unpass takes back the last Pass of c, for a stop
// that became the next character after all (it is met again as such).
struct TFixedStops {
  static constexpr bool kQuoted = false;
  const TAsciiSet* Set;
  bool Pass(uint32_t) { return false; }
  void Unpass(uint32_t) {}
};

constexpr TAsciiSet kTagStops(u"/>\"'");
constexpr TAsciiSet kQuotStops(u"\"");
constexpr TAsciiSet kAposStops(u"'");

struct TTagStops {
  static constexpr bool kQuoted = true;
  const TAsciiSet* Set;
  uint32_t& Quote;
  // The stops while the value Quote opened is open (none: 0).
  static const TAsciiSet* SetFor(uint32_t Quote) {
    return Quote == u'"' ? &kQuotStops : Quote == u'\'' ? &kAposStops : &kTagStops;
  }
  bool Pass(uint32_t c) {
    if (Quote == 0 && c != u'"' && c != u'\'') return false;
    Unpass(c);
    return true;
  }
  // A quotation mark opens a value when none is open, else closes it (either way
  // round, so it also takes a Pass back).
  void Unpass(uint32_t c) {
    if (Quote == 0) {
      Quote = c;
      Set = SetFor(c);
    } else {
      Quote = 0;
      Set = &kTagStops;
    }
  }
#if defined(__SSE2__)
  // Sixteen bytes of TUnits from b (sixteen or eight units) as UTF-16 units at o, taken
  // while they are plain for the values open and closed on the way: the number of bytes
  // taken (16 when all); At, the byte where the last mark among them that opened or
  // closed a value lies (-1 when none). A smaller count is no more than a hint that the
  // table must look at the unit there.
  template <class TUnits>
  size_t TakeBlock16(const uint8_t* b, char16_t* o, int& At) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    unsigned mask;
    if constexpr (TUnits::kWidth == 1) {
      WidenBytes16(v, o);
      // Signed: below space catches the controls and every byte from 0x80.
      __m128i hit = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))));
      mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);  // ASCII units as they are (little-endian)
      // Signed: below space catches the controls and every unit from 0x8000.
      __m128i hit = _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F)));
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\''))));
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('/')), _mm_cmpeq_epi16(v, _mm_set1_epi16('>'))));
      mask = static_cast<unsigned>(_mm_movemask_epi8(hit)) & 0x5555u;  // one bit a unit, at its first byte
    }
    At = -1;
    while (mask) {
      const int p = __builtin_ctz(mask);
      const uint32_t c = TUnits::Unit(b, static_cast<size_t>(p));
      if (c == u'"' || c == u'\'') {
        if (Quote == 0 || Quote == c) {
          Unpass(c);
          At = p;
        }
      } else if (Quote == 0 || (c != u'/' && c != u'>')) {
        return static_cast<size_t>(p);
      }
      mask &= mask - 1;
    }
    return 16;
  }
#endif
};
}  // namespace

void TUtilsUCS4Reader::WorkOutPrevious() const {
  // The current character is no line feed, so the previous one's record is the current
  // one's but for the current character itself.
  TUtilsUCS4CharData& p = fPrevious;
  const uint32_t keptCodePoint = p.CodePoint, keptSize = p.Size;
  p = fCurrent;
  p.ByteCount -= fCurrent.Size;
  p.CharCount -= 1;
  p.CharsInLine -= 1;
  if (fCurrent.CodePoint == 0x9) p.TabsInLine -= 1;
  if (fPreviousState == psFromCurrent) {
    p.CodePoint = keptCodePoint;
    p.Size = keptSize;
    fPreviousState = psKept;
    return;
  }
  // The three characters lie in the buffer just behind the read position, so the
  // previous one ends where the current starts.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(fBuffer.data());
  const size_t end = fBufPos - fNext.Size - fCurrent.Size;
  uint32_t c;
  size_t at;
  if (fPreviousState == psInUtf8) {
    at = end - 1;
    while (at > 0 && TUtf8Units::Trail(b[at])) --at;
    c = b[at];
    if (c < 0x80 || TUtf8Units::Decode(b, at, fBuffer.size(), c) == 0) c = b[at];
  } else {
    at = end - 2;
    if (at > 0 && TUtf16LEUnits::Trail(TUtf16LEUnits::Unit(b, at))) at -= 2;
    if (TUtf16LEUnits::Decode(b, at, fBuffer.size(), c) == 0) c = TUtf16LEUnits::Unit(b, at);
  }
  p.CodePoint = c;
  p.Size = static_cast<uint32_t>(end - at);
  fPreviousState = psKept;
}

[[gnu::always_inline]] inline void TUtilsUCS4Reader::StepOverCounted(size_t Bytes, size_t Chars, uint32_t PrevCp,
                                                                      uint32_t PrevSize, uint32_t CurCp,
                                                                      uint32_t CurSize, uint32_t c, uint32_t Size) {
  // No tab or line feed among them: the records follow from the counts, the previous
  // one's from the current one's when asked for.
  fPrevious.CodePoint = PrevCp;
  fPrevious.Size = PrevSize;
  fPreviousState = psFromCurrent;
  fCurrent = fNext;
  fCurrent.ByteCount += static_cast<Int64>(Bytes);
  fCurrent.CharCount += static_cast<Int64>(Chars);
  fCurrent.CharsInLine += static_cast<Int64>(Chars);
  fCurrent.CodePoint = CurCp;
  fCurrent.Size = CurSize;
  fNext.ByteCount = fCurrent.ByteCount;
  fNext.CharCount = fCurrent.CharCount;
  fNext.CharsInLine = fCurrent.CharsInLine;
  StepCharData(fNext, c, Size);
}

template <class TUnits>
[[gnu::always_inline]] inline void TUtilsUCS4Reader::StepOverPlain(const uint8_t* b, size_t last, uint32_t c, uint32_t size) {
  // Every character one unit wide.
  constexpr size_t w = TUnits::kWidth;
  const size_t taken = last / w;
  StepOverCounted(last, taken, taken == 1 ? fNext.CodePoint : TUnits::Unit(b, last - 2 * w),
                  taken == 1 ? fNext.Size : static_cast<uint32_t>(w), TUnits::Unit(b, last - w),
                  static_cast<uint32_t>(w), c, size);
}

template <class TUnits>
[[gnu::always_inline]] inline void TUtilsUCS4Reader::CharDataInBuffer(TUtilsUCS4CharData& r, size_t j,
                                                                       size_t fewerChars) const {
  constexpr size_t w = TUnits::kWidth;
  const Int64 d = static_cast<Int64>(j + 1), chars = d - static_cast<Int64>(fewerChars);
  r.ByteCount = fNext.ByteCount + d * static_cast<Int64>(w);
  r.CharCount = fNext.CharCount + chars;
  r.CharsInLine = fNext.CharsInLine + chars;
  r.Line = fNext.Line;
  r.TabsInLine = fNext.TabsInLine;
  r.CodePoint = TUnits::Unit(Buffered(), j * w);
  r.Size = static_cast<uint32_t>(w);
}

template <class TUnits, class TStops>
size_t TUtilsUCS4Reader::TakeBufferedRun(TStops& Stops, String& Out) {
  // The characters behind the next one are taken while they lie wholly in the buffer,
  // decode soundly and are no carriage return (which may join a line feed behind it);
  // a stop is taken as the new next character and ends the run. The text is appended
  // in one go, and the states of the last three characters are worked out from the
  // next character's: the line position moves only at tabs and line feeds.
  constexpr size_t w = TUnits::kWidth;
  const uint8_t* b = Buffered();
  const size_t avail = fBuffer.size() - fBufPos;
  // The text goes to a scratch area first (never more units than bytes), two units
  // in, for the next character's.
  char16_t* const o0 = RunScratch(avail) + 2;
  char16_t* o = o0;
  size_t i = 0, m = 0, last = 0;  // bytes scanned, characters taken, where the last one starts
  size_t lastUnits = 0;           // the units of the last one
  bool linePos = false, lastPassed = false, ascii = true;
  size_t passedAt = SIZE_MAX;  // where a quotation mark last opened or closed a value in a block
  const TAsciiSet* set = Stops.Set;
  for (;;) {
    const size_t s = i;
    // Plain characters sixteen bytes at a time while they last (the scratch has room
    // for the units written past them), the last few bytes of the buffer one by one.
#if defined(__SSE2__)
    if constexpr (TStops::kQuoted) {
      while (avail - i >= 16) {
        int at;
        const size_t k = Stops.template TakeBlock16<TUnits>(b + i, o, at);
        if (at >= 0) passedAt = i + static_cast<size_t>(at);
        i += k;
        o += k / w;
        if (k < 16) break;
      }
      set = Stops.Set;
    } else {
      while (set->LanesHoldStops() && avail - i >= 16) {
        const size_t k = w == 1 ? PlainBytes16(*set, b + i, o) : PlainUnits16(*set, b + i, o);
        i += k;
        o += k / w;
        if (k < 16) break;
      }
    }
#endif
    if constexpr (w == 1) {
      while (i < avail && set->RunClass(b[i]) == TAsciiSet::rcPlain) *o++ = b[i++];
    } else {
      while (i + 2 <= avail && b[i + 1] == 0 && set->RunClass(b[i]) == TAsciiSet::rcPlain) {
        *o++ = b[i];
        i += 2;
      }
    }
    if (i > s) {
      m += (i - s) / w;
      last = i - w;
      lastUnits = 1;
      lastPassed = passedAt == last;
    }
    if (avail - i < w) break;
    const uint32_t u = TUnits::Unit(b, i);
    const uint8_t cls = u < 0x80 ? set->RunClass(static_cast<uint8_t>(u)) : uint8_t(TAsciiSet::rcNonAscii);
    if (cls == TAsciiSet::rcCarriageReturn) break;
    size_t n = w;
    if (cls == TAsciiSet::rcNonAscii) {
      uint32_t cp;
      n = TUnits::Decode(b, i, avail, cp);
      if (n == 0) break;
      ascii = false;
      lastUnits = cp < 0x10000 ? 1 : 2;
      o = PutUtf16(o, cp);
    } else {
      *o++ = static_cast<char16_t>(u);
      lastUnits = 1;
      linePos = linePos || cls == TAsciiSet::rcLinePos;
    }
    last = i;
    i += n;
    ++m;
    lastPassed = false;
    if (cls == TAsciiSet::rcStop) {
      if (!Stops.Pass(u)) break;
      set = Stops.Set;
      lastPassed = true;
    }
  }
  if (m == 0) return 0;
  if (lastPassed) Stops.Unpass(TUnits::Unit(b, last));

  // The next character's text, then the run's but for its last (the new next one), in
  // one append: the scratch keeps two units in front of the run for it.
  {
    char16_t* t = o0;
    const uint32_t nc = fNext.CodePoint;
    if (nc < 0x10000) {
      *--t = static_cast<char16_t>(nc);
    } else {
      *--t = LowSurrogateOf(nc);
      *--t = HighSurrogateOf(nc);
    }
    Out.append(t, static_cast<size_t>(o - t) - lastUnits);
  }

  // Where the characters before the last one start.
  auto before = [&](size_t at) {
    at -= w;
    while (at > 0 && TUnits::Trail(TUnits::Unit(b, at))) at -= w;
    return at;
  };
  auto step = [&](TUtilsUCS4CharData& r, size_t at) {
    uint32_t c = TUnits::Unit(b, at);
    size_t n = w;
    if (c >= 0x80) n = TUnits::Decode(b, at, avail, c);
    StepCharData(r, c, static_cast<uint32_t>(n));
  };
  if (ascii && !linePos && m >= 2) {
    StepOverPlain<TUnits>(b, last, TUnits::Unit(b, last), static_cast<uint32_t>(w));
  } else if (m == 1) {
    KeepPrevious();
    fCurrent = fNext;
    step(fNext, last);
  } else if (m == 2) {
    fPrevious = fNext;
    fPreviousState = psKept;
    fCurrent = fNext;
    step(fCurrent, before(last));
    fNext = fCurrent;
    step(fNext, last);
  } else {
    // The characters before the last two: counted in bulk, or one by one from the
    // units when a tab or line feed is among them. The previous record is worked out
    // from the current one when asked for, unless the current character is a line
    // feed (whose line length it does not tell).
    const size_t lastButOne = before(last);
    TUtilsUCS4CharData& r = fCurrent;
    r = fNext;
    r.ByteCount += static_cast<Int64>(lastButOne);
    r.CharCount += static_cast<Int64>(m - 2);
    if (!linePos) {
      r.CharsInLine += static_cast<Int64>(m - 2);
    } else {
      for (size_t j = 0; j < lastButOne; j += w) {
        const uint32_t c = TUnits::Unit(b, j);
        if (c == 0xA) {
          r.Line += 1;
          r.CharsInLine = 0;
          r.TabsInLine = 0;
        } else if (c == 0x9) {
          r.CharsInLine += 1;
          r.TabsInLine += 1;
        } else if (!TUnits::Trail(c)) {
          r.CharsInLine += 1;
        }
      }
    }
    const TUtilsUCS4CharData beforeCurrent = r;
    step(r, lastButOne);
    if (r.CodePoint == 0xA) {
      // The previous character's record is the state before the current one, with the
      // previous character itself in it.
      const size_t lastButTwo = before(lastButOne);
      fPrevious = beforeCurrent;
      uint32_t c = TUnits::Unit(b, lastButTwo);
      size_t n = w;
      if (c >= 0x80) n = TUnits::Decode(b, lastButTwo, avail, c);
      fPrevious.CodePoint = c;
      fPrevious.Size = static_cast<uint32_t>(n);
      fPreviousState = psKept;
    } else {
      fPreviousState = w == 1 ? psInUtf8 : psInUtf16LE;
    }
    fNext = fCurrent;
    step(fNext, last);
  }
  fBufPos += i;
  fConsumed += static_cast<Int64>(i);
  return m;
}

template <class TStops>
void TUtilsUCS4Reader::TakeRunOf(TStops& Stops, String& Out) {
  for (;;) {
    const uint32_t n = fNext.CodePoint;
    if (n == UCS4_EOF) return;
    if (Stops.Set->Has(n)) {
      if (!Stops.Pass(n)) return;
    } else if (const TUnicodeCodec::TFastPath fast = fFastNow;
               fast != TUnicodeCodec::fpNone && (fast == TUnicodeCodec::fpUtf8 ? TakeBufferedRun<TUtf8Units>(Stops, Out)
                                              : TakeBufferedRun<TUtf16LEUnits>(Stops, Out)) > 0) {
      continue;
    }
    Next();
    AppendChar(Out, fCurrent.CodePoint);
  }
}

void TUtilsUCS4Reader::TakeRun(const TAsciiSet& Stops, String& Out) {
#if defined(__SSE2__)
  // The commonest run first: characters of the reader's own UTF-8 behind the next one
  // up to a stop, all in the buffer, none a tab, line feed or carriage return; plain
  // ASCII sixteen bytes at a time, the others decoded on the way.
  if (const uint32_t n = fNext.CodePoint;
      fFastNow == TUnicodeCodec::fpUtf8 && n < 0x10000 && !Stops.Has(n) && Stops.LanesHoldStops()) {
    const uint8_t* b = Buffered();
    const size_t avail = fBuffer.size() - fBufPos;
    char16_t* const o = RunScratch(avail);
    o[0] = static_cast<char16_t>(n);
    size_t i = 0, u = 1, m = 0;  // bytes scanned, units written, characters taken
    for (;;) {
      const size_t s = i;
      while (avail - i >= 16) {
        const size_t k = PlainBytes16(Stops, b + i, o + u + (i - s));
        i += k;
        if (k < 16) break;
      }
      while (i < avail && Stops.RunClass(b[i]) == TAsciiSet::rcPlain) {
        o[u + (i - s)] = b[i];
        ++i;
      }
      u += i - s;
      m += i - s;
      uint32_t cp;
      size_t len;
      if (i == avail || b[i] < 0x80 || (len = TUtf8Units::Decode(b, i, avail, cp)) == 0) break;
      u = static_cast<size_t>(PutUtf16(o + u, cp) - o);
      i += len;
      ++m;
    }
    if (m > 0 && i < avail && Stops.RunClass(b[i]) == TAsciiSet::rcStop) {
      Out.append(o, u);
      if (m == i) {
        StepOverPlain<TUtf8Units>(b, i, b[i], 1);
      } else {
        // The last character taken becomes the current one, the one before it the
        // previous one (worked out when asked for); every character moved the line
        // position by one.
        auto at = [&](size_t end, uint32_t& c, uint32_t& size) {
          size_t start = end - 1;
          while (TUtf8Units::Trail(b[start])) --start;
          c = b[start];
          if (c >= 0x80) TUtf8Units::Decode(b, start, avail, c);
          size = static_cast<uint32_t>(end - start);
          return start;
        };
        uint32_t lastCp, lastSize, prevCp = fNext.CodePoint, prevSize = fNext.Size;
        const size_t lastStart = at(i, lastCp, lastSize);
        if (m > 1) at(lastStart, prevCp, prevSize);
        StepOverCounted(i, m, prevCp, prevSize, lastCp, lastSize, b[i], 1);
      }
      fBufPos += i + 1;
      fConsumed += static_cast<Int64>(i + 1);
      return;
    }
  }
#endif
  TFixedStops stops{&Stops};
  TakeRunOf(stops, Out);
}

void TUtilsUCS4Reader::TakeAsciiRun(const TAsciiSet& Takes, String& Out) {
  if (Takes.Has(fNext.CodePoint) && fFastNow == TUnicodeCodec::fpUtf8) {
    // The next character and the k behind it are taken; the one after them, plain
    // ASCII in the buffer, becomes the next. None of them moves the line position but
    // that last one.
    const uint8_t* b = Buffered();
    const size_t avail = fBuffer.size() - fBufPos;
    size_t k = 0;
    while (k < avail && Takes.Has(b[k])) ++k;
    if (k < avail && b[k] < 0x80 && b[k] != 0xD) {
      Out.push_back(static_cast<char16_t>(fNext.CodePoint));
      for (size_t j = 0; j < k; ++j) Out.push_back(static_cast<char16_t>(b[j]));
      if (k == 0) {
        fPrevious.CodePoint = fCurrent.CodePoint;
        fPrevious.Size = fCurrent.Size;
      } else if (k == 1) {
        fPrevious.CodePoint = fNext.CodePoint;
        fPrevious.Size = fNext.Size;
      } else {
        fPrevious.CodePoint = b[k - 2];
        fPrevious.Size = 1;
      }
      fPreviousState = psFromCurrent;
      fCurrent = fNext;
      if (k > 0) {
        fCurrent.ByteCount += static_cast<Int64>(k);
        fCurrent.CharCount += static_cast<Int64>(k);
        fCurrent.CharsInLine += static_cast<Int64>(k);
        fCurrent.CodePoint = b[k - 1];
        fCurrent.Size = 1;
      }
      fNext = fCurrent;
      StepCharData(fNext, b[k], 1);
      fBufPos += k + 1;
      fConsumed += static_cast<Int64>(k + 1);
      return;
    }
  }
  while (Takes.Has(fNext.CodePoint)) {
    Next();
    AppendChar(Out, fCurrent.CodePoint);
  }
}

template <TUnicodeCodec::TFastPath Fast>
bool TUtilsUCS4Reader::TakeEndTagIn(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End) {
  using TUnits = TUnitsOf<Fast>;
  constexpr size_t w = TUnits::kWidth;
  const uint8_t* b = Buffered();
  const size_t avail = fBuffer.size() - fBufPos, units = avail / w;
  auto unit = [&](size_t j) { return TUnits::Unit(b, j * w); };
  // Units 1 up to k: the name; k + 1: ">"; k + 2: the new next character. The name
  // goes to the scratch as it is scanned, sixteen bytes at once where the buffer holds
  // them.
  char16_t* const o = RunScratch(avail);
  size_t k = 1, widened = 0;
#if defined(__SSE2__)
  if (avail >= w + 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + w));
    __m128i hit;
    // Signed: up to space catches every byte from 0x80 (every unit from 0x8000) too.
    if constexpr (w == 1) {
      WidenBytes16(v, o);
      hit = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      hit = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x21)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F))),
                         _mm_cmpeq_epi16(v, _mm_set1_epi16('>')));
    }
    const int mask = _mm_movemask_epi8(hit);
    widened = 16 / w;
    k = mask ? 1 + static_cast<size_t>(__builtin_ctz(mask)) / w : 1 + widened;
  }
#endif
  while (k < units && unit(k) > 0x20 && unit(k) < 0x80 && unit(k) != u'>') ++k;
  --k;
  if (k == 0 || k + 2 >= units || unit(k + 1) != u'>' || unit(k + 2) >= 0x80 || unit(k + 2) == 0xD) return false;
  // Every character from the "<" to the ">" is one unit wide and moves the line
  // position by one.
  CharDataInBuffer<TUnits>(Start, 1);
  CharDataInBuffer<TUnits>(End, k);
  for (size_t j = widened; j < k; ++j) o[j] = static_cast<char16_t>(unit(1 + j));
  Out.append(o, k);
  StepOverPlain<TUnits>(b, (k + 2) * w, unit(k + 2), static_cast<uint32_t>(w));
  fBufPos += (k + 3) * w;
  fConsumed += static_cast<Int64>((k + 3) * w);
  return true;
}

template <class TUnits>
[[gnu::always_inline]] inline bool TUtilsUCS4Reader::FinishStartTag(String& Out, TUtilsUCS4CharData& Start,
                                                                     TUtilsUCS4CharData& End, bool& Empty,
                                                                     const char16_t* o, size_t e, size_t fewerUnits,
                                                                     size_t fewerChars) {
  constexpr size_t w = TUnits::kWidth;
  const uint8_t* b = Buffered();
  const size_t avail = fBuffer.size() - fBufPos;
  size_t close = e;  // the ">"
  if (TUnits::Unit(b, e) == u'/') close = e + w;
  // The character behind the ">", sound and whole in the buffer and no carriage return,
  // becomes the next one.
  const size_t behind = close + w;
  if (e == 0 || behind + w > avail || TUnits::Unit(b, close) != u'>') return false;
  uint32_t c = TUnits::Unit(b, behind), size = static_cast<uint32_t>(w);
  if (c >= 0x80) size = static_cast<uint32_t>(TUnits::Decode(b, behind, avail, c));
  if (size == 0 || c == 0xD) return false;
  Empty = close > e;
  Out.append(o, e / w - fewerUnits);
  // The characters outside values are one unit each and move the line position by one:
  // the first, the last before the "/" or ">" (a name's, a closing quotation mark or a
  // space) and the two before the next one.
  CharDataInBuffer<TUnits>(Start, 0);
  CharDataInBuffer<TUnits>(End, e / w - 1, fewerChars);
  StepOverCounted(behind, behind / w - fewerChars, TUnits::Unit(b, behind - 2 * w), static_cast<uint32_t>(w),
                  TUnits::Unit(b, behind - w), static_cast<uint32_t>(w), c, size);
  fBufPos += behind + size;
  fConsumed += static_cast<Int64>(behind + size);
  return true;
}

template <TUnicodeCodec::TFastPath Fast>
bool TUtilsUCS4Reader::TakeStartTagIn(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty) {
#if defined(__SSE2__)
  using TUnits = TUnitsOf<Fast>;
  constexpr size_t w = TUnits::kWidth;
  const uint8_t* b = Buffered();
  const size_t avail = fBuffer.size() - fBufPos;
  if (avail < w) return false;
  if (const uint32_t first = TUnits::Unit(b, 0);
      first < 0x20 || first >= 0x80 || first == u'!' || first == u'/' || first == u'?' || first == u'>')
    return false;
  // The text up to "/" or ">" outside quoted values, sixteen bytes at a time; a
  // control on the way, or too few bytes left, is left to the careful way, and so is a
  // non-ASCII character outside a value. One in a value goes on the longer road. e
  // counts bytes.
  char16_t* const o = RunScratch(avail);
  uint32_t quote = 0;
  TTagStops stops{&kTagStops, quote};
  size_t e = 0;
  for (;;) {
    if (avail - e < 16) return false;
    int at;
    const size_t k = stops.TakeBlock16<TUnits>(b + e, o + e / w, at);
    e += k;
    if (k < 16) break;
  }
  if (const uint32_t u = TUnits::Unit(b, e); u != u'/' && u != u'>')
    return quote != 0 && u >= 0x80 && TakeWideStartTag<Fast>(Out, Start, End, Empty, e, quote);
  return FinishStartTag<TUnits>(Out, Start, End, Empty, o, e, 0, 0);
#else
  return false;
#endif
}

template <TUnicodeCodec::TFastPath Fast>
[[gnu::noinline]] bool TUtilsUCS4Reader::TakeWideStartTag(String& Out, TUtilsUCS4CharData& Start, TUtilsUCS4CharData& End, bool& Empty,
                                                         size_t e, uint32_t quote) {
#if defined(__SSE2__)
  // From a non-ASCII character in a value on: each such character decoded (one that
  // does not decode soundly, a control of the C1 range or a noncharacter is left to
  // the careful way), the plain text between them taken as before. Characters of
  // several bytes make the units written and the characters taken fall behind the
  // bytes: by fewerUnits and fewerChars.
  using TUnits = TUnitsOf<Fast>;
  constexpr size_t w = TUnits::kWidth;
  const uint8_t* b = Buffered();
  const size_t avail = fBuffer.size() - fBufPos;
  char16_t* const o = fRunUnits.data();
  TTagStops stops{TTagStops::SetFor(quote), quote};
  size_t fewerUnits = 0, fewerChars = 0;
  for (;;) {
    uint32_t cp;
    const size_t n = TUnits::Decode(b, e, avail, cp);
    if (n == 0 || cp < 0xA0 || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) return false;
    // The block wrote the units up to its end as they are (UTF-8 bytes widened, the
    // second of a pair perhaps not at all): the character's units go in their place.
    PutUtf16(o + (e / w - fewerUnits), cp);
    if constexpr (w == 1) fewerUnits += n - (cp < 0x10000 ? 1 : 2);
    fewerChars += n / w - 1;
    e += n;
    for (;;) {
      if (avail - e < 16) return false;
      int at;
      const size_t k = stops.TakeBlock16<TUnits>(b + e, o + (e / w - fewerUnits), at);
      e += k;
      if (k < 16) break;
    }
    const uint32_t u = TUnits::Unit(b, e);
    if (u == u'/' || u == u'>') break;
    if (quote == 0 || u < 0x80) return false;
  }
  return FinishStartTag<TUnits>(Out, Start, End, Empty, o, e, fewerUnits, fewerChars);
#else
  return false;
#endif
}

template bool TUtilsUCS4Reader::TakeEndTagIn<TUnicodeCodec::fpUtf8>(String&, TUtilsUCS4CharData&, TUtilsUCS4CharData&);
template bool TUtilsUCS4Reader::TakeEndTagIn<TUnicodeCodec::fpUtf16LE>(String&, TUtilsUCS4CharData&,
                                                                       TUtilsUCS4CharData&);
template bool TUtilsUCS4Reader::TakeStartTagIn<TUnicodeCodec::fpUtf8>(String&, TUtilsUCS4CharData&,
                                                                      TUtilsUCS4CharData&, bool&);
template bool TUtilsUCS4Reader::TakeStartTagIn<TUnicodeCodec::fpUtf16LE>(String&, TUtilsUCS4CharData&,
                                                                         TUtilsUCS4CharData&, bool&);

void TUtilsUCS4Reader::TakeTagRun(String& Out, uint32_t& Quote) {
  TTagStops stops{TTagStops::SetFor(Quote), Quote};
  TakeRunOf(stops, Out);
}

bool TUtilsUCS4Reader::Match(StringView s) {
  for (char16_t c : s) {
    Next();
    if (fCurrent.CodePoint != c) return false;
  }
  return true;
}

int TUtilsUCS4Reader::SkipNext(const std::function<bool(uint32_t)>& inSet) {
  int n = 0;
  Next();
  while (fCurrent.CodePoint != UCS4_EOF && inSet(fCurrent.CodePoint)) {
    ++n;
    Next();
  }
  return n;
}

void TUtilsUCS4Reader::Reset() {
  SeekTo(fResetPosition);
  fPrevious = fCurrent = fNext = fInitial;
  fPreviousState = psKept;
  fNextInvalid = false;
  if (fCodec) fCodec = fCodec->Fresh();
  fFast = fCodec ? fCodec->FastPath() : TUnicodeCodec::fpNone;
  Refast();
  ReadAhead();
}

void TUtilsUCS4Reader::SetEncoding(const String& name) {
  auto c = TEncodingRepository::CreateCodec(name);
  if (!c) throw EConvertError(u"Encoding not supported.");
  UseCodec(std::move(c));
}

void TUtilsUCS4Reader::UseCodec(std::unique_ptr<TUnicodeCodec> C) {
  fCodec = std::move(C);
  fFast = fCodec->FastPath();
  Refast();
}

// ---------------------------------------------------------------------------
// TXmlSimpleInputSource

TXmlSimpleInputSource::TXmlSimpleInputSource(std::istream* Stream, const String& APublicId,
                                             const String& ASystemId, Integer ABufSize, const String& AEncoding,
                                             Int64 b, Int64 c, Int64 col, Int64 tabs, Int64 line)
    : TUtilsUCS4Reader(Stream, ABufSize, AEncoding, b, c, col, tabs, line),
      fPublicId(APublicId),
      fSystemId(ASystemId) {}

TXmlSimpleInputSource::TOwnedStream TXmlSimpleInputSource::Utf16Stream(const String& S) {
  std::string bytes;
  bytes.reserve(S.size() * 2);
  for (char16_t u : S) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return {std::make_unique<std::istringstream>(std::move(bytes))};
}

TXmlSimpleInputSource::TXmlSimpleInputSource(TOwnedStream owned, const String& APublicId, const String& ASystemId,
                                             Integer ABufSize, const String& AEncoding, Int64 b, Int64 c, Int64 col,
                                             Int64 tabs, Int64 line)
    : TUtilsUCS4Reader(owned.s.get(), ABufSize, AEncoding, b, c, col, tabs, line),
      fPublicId(APublicId),
      fWStrStream(std::move(owned.s)),
      fSystemId(ASystemId) {}

TXmlSimpleInputSource::TXmlSimpleInputSource(const String& S, const String& APublicId, const String& ASystemId,
                                             Integer ABufSize, Int64 b, Int64 c, Int64 col, Int64 tabs, Int64 line)
    : TXmlSimpleInputSource(Utf16Stream(S), APublicId, ASystemId, ABufSize, u"UTF-16LE", b, c, col, tabs, line) {}

TXmlSimpleInputSource::~TXmlSimpleInputSource() = default;

// ---------------------------------------------------------------------------
// TXmlInputSource

TXmlInputSource::TXmlInputSource(std::istream* Stream, const String& APublicId, const String& ASystemId,
                                 Integer ABufSize, const String& AEncoding, bool InclDecl, Int64 b, Int64 c,
                                 Int64 col, Int64 tabs, Int64 line)
    : TXmlSimpleInputSource(Stream, APublicId, ASystemId, ABufSize, AEncoding, b, c, col, tabs, line) {
  PreRead(AEncoding.empty(), InclDecl);
}

TXmlInputSource::TXmlInputSource(const String& S, const String& APublicId, const String& ASystemId,
                                 Integer ABufSize, bool InclDecl, Int64 b, Int64 c, Int64 col, Int64 tabs,
                                 Int64 line)
    : TXmlSimpleInputSource(S, APublicId, ASystemId, ABufSize, b, c, col, tabs, line) {
  PreRead(false, InclDecl);
}

bool TXmlInputSource::ReadDecl() {
  auto ws = [this] {
    int n = 0;
    while (IsXmlS(CurrentChar())) {
      ++n;
      Next();
    }
    return n;
  };
  // Reads "=" and a quoted value whose characters pass ok (first character: okFirst).
  auto value = [&](const std::function<bool(uint32_t, bool)>& ok, String& out) {
    ws();
    if (CurrentChar() != u'=') return false;
    Next();
    ws();
    uint32_t q = CurrentChar();
    if (q != u'"' && q != u'\'') return false;
    Next();
    out.clear();
    while (CurrentChar() != q) {
      if (!ok(CurrentChar(), out.empty())) return false;
      out.push_back(static_cast<char16_t>(CurrentChar()));
      Next();
    }
    if (out.empty()) return false;
    Next();
    return true;
  };
  auto isLetter = [](uint32_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };

  Next();
  int n = ws();
  if (CurrentChar() == u'v') {
    if (n == 0 || !Match(u"ersion")) return false;
    Next();
    String v;
    if (!value([](uint32_t c, bool) { return (c >= u'0' && c <= u'9') || c == u'.'; }, v)) return false;
    fXmlVersion = v;
    n = ws();
  } else {
    fDeclType = DT_TEXT_DECLARATION;
  }
  if (CurrentChar() == u'e') {
    if (n == 0 || !Match(u"ncoding")) return false;
    Next();
    String e;
    if (!value([&](uint32_t c, bool first) {
          return first ? isLetter(c)
                       : isLetter(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        }, e))
      return false;
    fXmlEncoding = e;
    n = ws();
  } else {
    if (fDeclType == DT_TEXT_DECLARATION) return false;
    fDeclType = DT_XML_DECLARATION;
  }
  if (CurrentChar() == u's') {
    if (n == 0 || !Match(u"tandalone")) return false;
    if (fDeclType == DT_TEXT_DECLARATION) return false;
    fDeclType = DT_XML_DECLARATION;
    Next();
    String s;
    if (!value([](uint32_t c, bool) { return c < 0x80 && c > 0x20; }, s)) return false;
    if (s == u"yes") fXmlStandalone = STANDALONE_YES;
    else if (s == u"no") fXmlStandalone = STANDALONE_NO;
    else return false;
    ws();
  }
  if (CurrentChar() != u'?') return false;
  Next();
  return CurrentChar() == u'>';
}

void TXmlInputSource::PreRead(bool applyDeclared, bool inclDecl) {
  bool isDecl;
  try {
    isDecl = Match(u"<?xml");
  } catch (const EConvertError&) {
    isDecl = false;
  }
  if (!isDecl) {
    Reset();
    return;
  }
  fDeclType = DT_XML_OR_TEXT_DECLARATION;
  bool ok;
  try {
    ok = ReadDecl();
  } catch (const EConvertError&) {
    ok = false;
  }
  if (!ok) {
    fHasMalformedDecl = true;
    Reset();
    return;
  }
  TUtilsUCS4CharData last = CurrentCharInfo();
  SetResetPosition(last.ByteCount - fInitial.ByteCount);
  if (applyDeclared) ApplyDeclaredEncoding();
  if (!inclDecl) {
    fInitial = last;
    fInitial.CodePoint = UCS4_BOF;
    fInitial.Size = 0;
  }
  Reset();
}

void TXmlInputSource::ApplyDeclaredEncoding() {
  if (fXmlEncoding.empty()) return;
  // A name the engine has no codec for is refused as such, with or without a byte-order
  // mark (after a mark it would otherwise read as a mark of another encoding).
  if (!SameText(fXmlEncoding, u"UTF-16") && !FindOwn(fXmlEncoding) && !TEncodingRepository::CreateCodec(fXmlEncoding))
    throw ENot_Supported_Err(u"Encoding not supported error.");
  String codec = CodecName();
  if (HasByteOrderMark() && fSkipBom) {
    if (codec == u"UTF-16LE") {
      const TOwnInfo* own = FindOwn(fXmlEncoding);
      if (!own || (own->kind != TOwnKind::Utf16LE && own->kind != TOwnKind::Ucs4LE))
        throw EConvertError(kBomMismatch);
    } else if (codec == u"UTF-8") {
      const TOwnInfo* own = FindOwn(fXmlEncoding);
      if (!own || own->kind != TOwnKind::Utf8) throw EConvertError(kBomMismatch);
    } else if (codec == u"UTF-16BE") {
      // "UTF-16" itself is handled below.
      const TOwnInfo* own = FindOwn(fXmlEncoding);
      if (!SameText(fXmlEncoding, u"UTF-16") && (!own || own->kind != TOwnKind::Utf16BE))
        throw EConvertError(kBomMismatch);
    }
  }
  if (SameText(fXmlEncoding, u"UTF-16")) {
    if (!HasByteOrderMark()) SetEncoding(u"UTF-16BE");
    else if (codec != u"UTF-16BE" && codec != u"UTF-16LE") throw EConvertError(kBomMismatch);
    return;
  }
  if (fCodec && fCodec->HasAlias(fXmlEncoding)) return;
  auto c = TEncodingRepository::CreateCodec(fXmlEncoding);
  if (!c) throw ENot_Supported_Err(u"Encoding not supported error.");
  UseCodec(std::move(c));
}
