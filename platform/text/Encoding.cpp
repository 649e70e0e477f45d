/*
 * Converts text between UTF-16 strings and the bytes of a code page, and finds an encoding by
 * number or by character-set name. The base class's string-level calls ask a virtual counting
 * function for the size, allocate, let the virtual buffer function fill the result and cut it to
 * what was written. The code-page classes pass the work to the CodePages functions, while the
 * UTF-16 classes move the bytes themselves. One constant table serves lookups by number and by
 * name. The shared instances are built on first use and recognised later by their address.
 */
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/text/CodePages.h"

namespace {

// A code page known by name: its character-set name (first), further names it answers
// to, and the description of its display name.
struct TCodePageName {
  Cardinal codePage;
  // Used by TMBCSEncoding, and so for UTF-8 and UTF-7 too; the UTF-16 classes pass their own
  // literals instead.
  const char16_t* description;
  // The first entry is what GetMIMEName returns; the later ones serve only the search by name. The
  // list must not be empty, because GetMIMEName reads the first name unchecked.
  std::initializer_list<const char16_t*> names;
};

// Names must be written in lower case: the search folds only the requested name, so an upper-case
// entry would never match. Rows are searched in order and the first hit wins.
const TCodePageName kCodePageNames[] = {
    {1200, u"Unicode", {u"utf-16", u"utf-16le", u"unicode", u"ucs-2", u"iso-10646-ucs-2"}},
    {1201, u"Unicode - Big-Endian", {u"utf-16be", u"unicodefffe"}},
    {65000, u"UTF-7", {u"utf-7", u"unicode-1-1-utf-7", u"csunicode11utf7"}},
    {65001, u"UTF-8", {u"utf-8", u"utf8", u"unicode-1-1-utf-8", u"unicode-2-0-utf-8"}},
    {20127, u"US-ASCII", {u"us-ascii", u"ascii", u"us", u"iso646-us", u"ansi_x3.4-1968", u"cp367", u"ibm367"}},
    {1250, u"ANSI - Central Europe", {u"windows-1250", u"x-cp1250", u"cp1250"}},
    {1251, u"ANSI - Cyrillic", {u"windows-1251", u"x-cp1251", u"cp1251"}},
    {1252, u"ANSI - Latin I", {u"windows-1252", u"x-ansi", u"cp1252"}},
    {1253, u"ANSI - Greek", {u"windows-1253", u"cp1253"}},
    {1254, u"ANSI - Turkish", {u"windows-1254", u"cp1254"}},
    {1255, u"ANSI - Hebrew", {u"windows-1255", u"cp1255"}},
    {1256, u"ANSI - Arabic", {u"windows-1256", u"cp1256"}},
    {1257, u"ANSI - Baltic", {u"windows-1257", u"cp1257"}},
    {1258, u"ANSI/OEM - Viet Nam", {u"windows-1258", u"cp1258"}},
    {437, u"OEM - United States", {u"ibm437", u"cp437", u"437"}},
    {850, u"OEM - Multilingual Latin I", {u"ibm850", u"cp850"}},
    {852, u"OEM - Latin II", {u"ibm852", u"cp852"}},
    {866, u"OEM - Russian", {u"cp866", u"ibm866"}},
    {28591, u"ISO 8859-1 Latin I", {u"iso-8859-1", u"iso8859-1", u"iso_8859-1", u"latin1", u"l1", u"cp819"}},
    {28592, u"ISO 8859-2 Central Europe", {u"iso-8859-2", u"iso8859-2", u"iso_8859-2", u"latin2", u"l2"}},
    {28593, u"ISO 8859-3 Latin 3", {u"iso-8859-3", u"iso_8859-3", u"latin3", u"l3"}},
    {28594, u"ISO 8859-4 Baltic", {u"iso-8859-4", u"iso_8859-4", u"latin4", u"l4"}},
    {28595, u"ISO 8859-5 Cyrillic", {u"iso-8859-5", u"iso_8859-5", u"cyrillic"}},
    {28597, u"ISO 8859-7 Greek", {u"iso-8859-7", u"iso_8859-7", u"greek"}},
    {28599, u"ISO 8859-9 Turkish", {u"iso-8859-9", u"iso_8859-9", u"latin5", u"l5"}},
    {28603, u"ISO 8859-13 Estonian", {u"iso-8859-13"}},
    {28605, u"ISO 8859-15 Latin 9", {u"iso-8859-15", u"iso_8859-15", u"latin9", u"latin-9"}},
    {20866, u"Russian - KOI8-R", {u"koi8-r", u"koi8r", u"koi8"}},
    {21866, u"Ukrainian - KOI8-U", {u"koi8-u"}},
    {10029, u"MAC - Latin II", {u"x-mac-ce"}},
    {10000, u"MAC - Roman", {u"macintosh"}},
};

const TCodePageName* FindByCodePage(Cardinal cp) {
  for (const auto& e : kCodePageNames)
    if (e.codePage == cp) return &e;
  return nullptr;
}

// Lower-cases the ASCII letters; character-set names are ASCII.
String AsciiLower(StringView s) {
  String r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

[[noreturn]] void RaiseTooSmall() { throw EEncodingError(u"The destination buffer is too small for the conversion"); }

// Runs before a count is cast to size_t, where -1 would become a huge length.
void CheckCount(Integer count) {
  if (count < 0) throw EArgumentOutOfRangeException(u"Negative count in an encoding conversion");
}

}  // namespace

// ---------------------------------------------------------------------------
// TEncoding

String TEncoding::GetEncodingName() const { return String(); }

String TEncoding::GetMIMEName() const {
  // Asks the virtual GetCodePage, so a subclass gets its name without overriding this: a
  // big-endian object reports 1201 and yields "utf-16be". A page without a row gives an empty
  // string.
  const TCodePageName* e = FindByCodePage(GetCodePage());
  return e ? String(*e->names.begin()) : String();
}

String TEncoding::CodePageDisplayName(Cardinal CodePage, StringView Description) {
  String number = UIntToStr(CodePage);
  // Pads on the right to five places: 437 is followed by three blanks before the bracket, 65001 by
  // one.
  if (number.size() < 5) number.append(5 - number.size(), u' ');
  return number + u" (" + String(Description) + u")";
}

TBytes TEncoding::GetBytes(StringView S) const {
  const auto n = static_cast<Integer>(S.size());
  TBytes out(static_cast<size_t>(GetByteCount(S.data(), n)));
  const Integer written = GetBytes(S.data(), n, out.data(), static_cast<Integer>(out.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

Integer TEncoding::GetByteCount(StringView S) const { return GetByteCount(S.data(), static_cast<Integer>(S.size())); }

String TEncoding::GetString(const TBytes& Bytes) const {
  return GetString(Bytes, 0, static_cast<Integer>(Bytes.size()));
}

String TEncoding::GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const {
  // Negative values are refused before the casts, and the sum is formed in size_t so that two
  // large Integers are not added as Integers. For 10 bytes, index 8 with count 3 raises (11 > 10),
  // while index 10 with count 0 passes and gives an empty string.
  if (ByteIndex < 0 || ByteCount < 0 || static_cast<size_t>(ByteIndex) + static_cast<size_t>(ByteCount) > Bytes.size())
    throw EArgumentOutOfRangeException(u"Byte range outside the array in an encoding conversion");
  const Byte* p = Bytes.data() + ByteIndex;
  String out(static_cast<size_t>(GetCharCount(p, ByteCount)), u'\0');
  const Integer written = GetChars(p, ByteCount, out.data(), static_cast<Integer>(out.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

Integer TEncoding::GetCharCount(const TBytes& Bytes) const {
  return GetCharCount(Bytes.data(), static_cast<Integer>(Bytes.size()));
}

// The text goes through UTF-16, so a character that Destination lacks is lost even when both sides
// are byte encodings. GetPreamble is not consulted; a caller who wants a byte-order mark adds it.
TBytes TEncoding::Convert(const TEncoding& Source, const TEncoding& Destination, const TBytes& Bytes) {
  return Destination.GetBytes(Source.GetString(Bytes));
}

TBytes TEncoding::Convert(const TEncoding& Source, const TEncoding& Destination, const TBytes& Bytes,
                          Integer StartIndex, Integer Count) {
  return Destination.GetBytes(Source.GetString(Bytes, StartIndex, Count));
}

TEncodingPtr TEncoding::GetEncoding(Integer CodePage) {
  switch (CodePage) {
    case 1200: return std::make_unique<TUnicodeEncoding>();
    case 1201: return std::make_unique<TBigEndianUnicodeEncoding>();
    case 65000: return std::make_unique<TUTF7Encoding>();
    case 65001: return std::make_unique<TUTF8Encoding>();
    default: return std::make_unique<TMBCSEncoding>(CodePage);
  }
}

TEncodingPtr TEncoding::GetEncoding(const String& EncodingName) {
  const String name = AsciiLower(EncodingName);
  // Goes through the number, so a name yields the same class as its code page: "UTF8" folds to
  // "utf8", matches row 65001 and returns a TUTF8Encoding. Blanks are not trimmed.
  for (const auto& e : kCodePageNames)
    for (const char16_t* n : e.names)
      if (name == n) return GetEncoding(static_cast<Integer>(e.codePage));
  throw EEncodingError(Format(u"Unknown encoding name '%s'", {EncodingName}));
}

TEncoding* TEncoding::UTF8() {
  // A function-local static is constructed on the first call, once even with several threads, and
  // keeps one address, on which IsStandardEncoding relies.
  static TUTF8Encoding instance;
  return &instance;
}

TEncoding* TEncoding::UTF7() {
  static TUTF7Encoding instance;
  return &instance;
}

TEncoding* TEncoding::Unicode() {
  static TUnicodeEncoding instance;
  return &instance;
}

TEncoding* TEncoding::BigEndianUnicode() {
  static TBigEndianUnicodeEncoding instance;
  return &instance;
}

TEncoding* TEncoding::ANSI() {
  static TMBCSEncoding instance(CP_ACP);
  return &instance;
}

TEncoding* TEncoding::ASCII() {
  static TMBCSEncoding instance(20127);
  return &instance;
}

TEncoding* TEncoding::Default() { return ANSI(); }

bool TEncoding::IsStandardEncoding(const TEncoding* AEncoding) {
  // Compares addresses, not code pages: a Clone of UTF8() is not standard and has to be freed. The
  // accessors called here may create the instances as a side effect. Default needs no test of its
  // own, since it returns the ANSI pointer.
  return AEncoding && (AEncoding == UTF8() || AEncoding == UTF7() || AEncoding == Unicode() ||
                       AEncoding == BigEndianUnicode() || AEncoding == ANSI() || AEncoding == ASCII());
}

void TEncoding::FreeEncoding(TEncoding* AEncoding) {
  // Null is accepted and ignored. Do not pass an object still held by a TEncodingPtr, which would
  // delete it a second time.
  if (AEncoding && !IsStandardEncoding(AEncoding)) delete AEncoding;
}

// ---------------------------------------------------------------------------
// TMBCSEncoding

TMBCSEncoding::TMBCSEncoding(Integer CodePage) : TMBCSEncoding(CodePage, 0, 0) {}

TMBCSEncoding::TMBCSEncoding(Integer CodePage, Integer MBToWCharFlags, Integer WCharToMBFlags)
    : fCodePage(ResolveCodePage(static_cast<Cardinal>(CodePage))),
      fMBToWCharFlags(MBToWCharFlags),
      fWCharToMBFlags(WCharToMBFlags) {
  // Tests the argument rather than fCodePage, because the cast to Cardinal has already turned a
  // negative number into a large positive one. A size of zero or less marks the page as
  // unavailable and leads to the exception below.
  fMaxCharSize = CodePage < 0 ? 0 : CodePageMaxCharSize(fCodePage);
  if (fMaxCharSize <= 0)
    throw EEncodingError(Format(u"Code page %d is not available", {CodePage}));
  fIsSingleByte = fMaxCharSize == 1;
}

Integer TMBCSEncoding::GetByteCount(const WideChar* Chars, Integer CharCount) const {
  CheckCount(CharCount);
  // Performs the whole conversion and keeps only the length, so counting costs about as much as
  // encoding.
  return static_cast<Integer>(StringToCodePage(StringView(Chars, static_cast<size_t>(CharCount)), fCodePage).size());
}

Integer TMBCSEncoding::GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const {
  CheckCount(CharCount);
  const RawByteString b = StringToCodePage(StringView(Chars, static_cast<size_t>(CharCount)), fCodePage);
  if (static_cast<Integer>(b.size()) > ByteCount) RaiseTooSmall();
  // An empty result may come with a null Bytes, which memcpy must not be given even for zero
  // bytes.
  if (!b.empty()) std::memcpy(Bytes, b.data(), b.size());
  return static_cast<Integer>(b.size());
}

Integer TMBCSEncoding::GetCharCount(const Byte* Bytes, Integer ByteCount) const {
  CheckCount(ByteCount);
  return CodePageCharCount(std::string_view(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(ByteCount)),
                           fCodePage);
}

Integer TMBCSEncoding::GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const {
  CheckCount(ByteCount);
  bool tooSmall = false;
  const Integer written =
      CodePageToChars(std::string_view(reinterpret_cast<const char*>(Bytes), static_cast<size_t>(ByteCount)), fCodePage,
                      Chars, CharCount, tooSmall);
  if (tooSmall) RaiseTooSmall();
  return written;
}

String TMBCSEncoding::GetEncodingName() const {
  const TCodePageName* e = FindByCodePage(fCodePage);
  return CodePageDisplayName(fCodePage, e ? StringView(e->description) : StringView(u"Code page"));
}

TEncodingPtr TMBCSEncoding::Clone() const {
  // Copies the flags so that the clone reports the same ones. A subclass has to override this, or
  // its clone would be a plain TMBCSEncoding.
  return std::make_unique<TMBCSEncoding>(static_cast<Integer>(fCodePage), fMBToWCharFlags, fWCharToMBFlags);
}

Integer TMBCSEncoding::GetMaxByteCount(Integer CharCount) const { return (CharCount + 1) * fMaxCharSize; }

Integer TMBCSEncoding::GetMaxCharCount(Integer ByteCount) const { return ByteCount; }

TBytes TMBCSEncoding::GetPreamble() const { return TBytes(); }

// ---------------------------------------------------------------------------
// UTF-8 and UTF-7

TUTF8Encoding::TUTF8Encoding() : TMBCSEncoding(static_cast<Integer>(CP_UTF8)) {}

TEncodingPtr TUTF8Encoding::Clone() const { return std::make_unique<TUTF8Encoding>(); }

// One UTF-16 unit needs at most three bytes; a surrogate pair needs four for its two units, which
// stays below the six allowed for them. Ten characters give 33.
Integer TUTF8Encoding::GetMaxByteCount(Integer CharCount) const { return (CharCount + 1) * 3; }

Integer TUTF8Encoding::GetMaxCharCount(Integer ByteCount) const { return ByteCount + 1; }

TBytes TUTF8Encoding::GetPreamble() const { return TBytes{0xEF, 0xBB, 0xBF}; }

TUTF7Encoding::TUTF7Encoding() : TMBCSEncoding(static_cast<Integer>(CP_UTF7)) {}

TEncodingPtr TUTF7Encoding::Clone() const { return std::make_unique<TUTF7Encoding>(); }

// ---------------------------------------------------------------------------
// UTF-16

TUnicodeEncoding::TUnicodeEncoding() {
  fIsSingleByte = false;
  fMaxCharSize = 4;
}

Integer TUnicodeEncoding::GetByteCount(const WideChar* Chars, Integer CharCount) const {
  CheckCount(CharCount);
  return CharCount * 2;
}

Integer TUnicodeEncoding::GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const {
  CheckCount(CharCount);
  if (CharCount * 2 > ByteCount) RaiseTooSmall();
  const bool be = IsBigEndian();
  for (Integer i = 0; i < CharCount; ++i) {
    // Splits by value rather than copying memory, so the result does not depend on the machine's
    // byte order: U+0160 gives 60 01, or 01 60 when big-endian.
    const auto lo = static_cast<Byte>(Chars[i] & 0xFF);
    const auto hi = static_cast<Byte>(Chars[i] >> 8);
    Bytes[2 * i] = be ? hi : lo;
    Bytes[2 * i + 1] = be ? lo : hi;
  }
  return CharCount * 2;
}

Integer TUnicodeEncoding::GetCharCount(const Byte* Bytes, Integer ByteCount) const {
  CheckCount(ByteCount);
  // A lone last byte counts as one character, so 5 bytes give 3; GetChars relies on this to have a
  // place for it.
  return ByteCount / 2 + ByteCount % 2;
}

Integer TUnicodeEncoding::GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const {
  const Integer n = GetCharCount(Bytes, ByteCount);
  if (n > CharCount) RaiseTooSmall();
  const bool be = IsBigEndian();
  for (Integer i = 0; i < ByteCount / 2; ++i) {
    const Byte a = Bytes[2 * i], b = Bytes[2 * i + 1];
    Chars[i] = be ? static_cast<WideChar>((a << 8) | b) : static_cast<WideChar>((b << 8) | a);
  }
  // A lone last byte is no character: it shows as the replacement character.
  if (ByteCount % 2) Chars[n - 1] = u'\uFFFD';
  return n;
}

Cardinal TUnicodeEncoding::GetCodePage() const { return CP_UTF16LE; }

String TUnicodeEncoding::GetEncodingName() const { return CodePageDisplayName(CP_UTF16LE, u"Unicode"); }

TEncodingPtr TUnicodeEncoding::Clone() const { return std::make_unique<TUnicodeEncoding>(); }

Integer TUnicodeEncoding::GetMaxByteCount(Integer CharCount) const { return (CharCount + 1) * 2; }

Integer TUnicodeEncoding::GetMaxCharCount(Integer ByteCount) const { return ByteCount / 2 + ByteCount % 2 + 1; }

TBytes TUnicodeEncoding::GetPreamble() const { return TBytes{0xFF, 0xFE}; }

Cardinal TBigEndianUnicodeEncoding::GetCodePage() const { return CP_UTF16BE; }

String TBigEndianUnicodeEncoding::GetEncodingName() const {
  return CodePageDisplayName(CP_UTF16BE, u"Unicode - Big-Endian");
}

// Needed because the inherited Clone would return a little-endian encoding.
TEncodingPtr TBigEndianUnicodeEncoding::Clone() const { return std::make_unique<TBigEndianUnicodeEncoding>(); }

TBytes TBigEndianUnicodeEncoding::GetPreamble() const { return TBytes{0xFE, 0xFF}; }
