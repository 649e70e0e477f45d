/*
 * Builds encodings by code page or name and uses them to convert bytes and text between character
 * sets. Conversions between two code pages create both encodings for the one call, while the
 * national ANSI encoding is made once and shared. Platform failures while making an encoding are
 * raised again as ENRLEncoding. Text clean-up goes through ICU normalisation: composed before the
 * reduction to ANSI, decomposed before marks are removed.
 */
#include "nx/zud/text/iZUDEncodings.h"

#include <cerrno>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "nx/zud/text/uEncodingCP895.h"
#include "platform/text/CodePages.h"

namespace {

constexpr Integer kCP895 = 895;
constexpr Integer kCPUSASCII = 20127;
constexpr Integer kCPUnicode = 1200;
constexpr char16_t kCP895Name[] = u"895   (Kamenicky)";

using TNormalizerGetter = const UNormalizer2* (*)(UErrorCode*);

// The whole text in the normalisation form of the getter's normaliser; on failure an
// empty text, with ICU's error code in errorCode.
String Normalize(StringView s, TNormalizerGetter getter, int32_t* errorCode) {
  UErrorCode err = U_ZERO_ERROR;
  const UNormalizer2* norm = getter(&err);
  String out;
  if (U_SUCCESS(err)) {
    // NFC never grows a text beyond three times, NFD of Latin text rarely beyond twice;
    // ICU tells the size it needs when the buffer is short.
    out.resize(s.size() * 2 + 8);
    int32_t len = unorm2_normalize(norm, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                                   reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(len));
      // ICU functions do nothing when err already holds a failure, so it is cleared before the
      // second try; len is the size the first one asked for.
      err = U_ZERO_ERROR;
      len = unorm2_normalize(norm, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()),
                             reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &err);
    }
    // U_SUCCESS also accepts ICU's warnings, such as a result that fills the buffer without a
    // terminator. errorCode is written only on failure, so callers start it at 0.
    if (U_SUCCESS(err)) {
      out.resize(static_cast<size_t>(len));
      return out;
    }
  }
  *errorCode = static_cast<int32_t>(err);
  return String();
}

}  // namespace

TEncodingPtr ZUDEncoding::NewEncoding(Integer ACodePage) {
  // Answered before the platform is asked, since the framework's own class serves this code page.
  if (ACodePage == kCP895) return std::make_unique<TNxEncodingCP895>();
  try {
    if (ACodePage == kCPUSASCII) return std::make_unique<TMBCSEncoding>(kCPUSASCII, 0, 0);
    return TEncoding::GetEncoding(ACodePage);
  } catch (const Exception& e) {
    throw ENRLEncoding(Format(u"Nie je možné vytvoriť triedu pre kódovú stránku %d. [%s]", {ACodePage, e.Message()}));
  }
}

TEncodingPtr ZUDEncoding::NewEncoding(const String& AEncodingName) {
  if (AEncodingName == kCP895Name) return NewEncoding(kCP895);
  try {
    return TEncoding::GetEncoding(AEncodingName);
  } catch (const Exception& e) {
    throw ENRLEncoding(Format(u"Nie je možné vytvoriť triedu pre kódovanie \"%s\". [%s]", {AEncodingName, e.Message()}));
  }
}

TBytes ZUDEncoding::Convert(const TBytes& ABytes, const TEncoding& ASourceEncoding,
                            const TEncoding& ADestinationEncoding) {
  return TEncoding::Convert(ASourceEncoding, ADestinationEncoding, ABytes);
}

TBytes ZUDEncoding::Convert(const TBytes& ABytes, Integer ASourceCodePage, Integer ADestinationCodePage) {
  const TEncodingPtr source = NewEncoding(ASourceCodePage);
  const TEncodingPtr destination = NewEncoding(ADestinationCodePage);
  return Convert(ABytes, *source, *destination);
}

TBytes ZUDEncoding::Convert(StringView AString, Integer ADestinationCodePage) {
  NX_ASSERT(ADestinationCodePage != -1, u"ZUDEncoding.Convert: no destination code page");
  const TBytes utf16 = TEncoding::Unicode()->GetBytes(AString);
  // For 1200 these bytes are the result already; any other target decodes them again as code page
  // 1200.
  if (ADestinationCodePage == kCPUnicode) return utf16;
  return Convert(utf16, kCPUnicode, ADestinationCodePage);
}

TBytes ZUDEncoding::Convert(StringView AString, const TEncoding& AEncoding) {
  return Convert(TEncoding::Unicode()->GetBytes(AString), *TEncoding::Unicode(), AEncoding);
}

void ZUDEncoding::CheckPreambleStream(bool AExists, Int64 APosition) {
  // Tested before the position, because WritePreamble passes position 0 for a null stream.
  if (!AExists) throw ENRLEncoding(u"Nie je možné zapísať preamble do nevytvoreného streamu.");
  if (APosition != 0) throw ENRLEncoding(u"Pre zápis preamble musí byť stream nastavený na pozíciu 0.");
}

TBytes ZUDEncoding::PreambleOf(Integer ACodePage) { return NewEncoding(ACodePage)->GetPreamble(); }

Integer ZUDEncoding::ConsoleCodePage() { return static_cast<Integer>(ResolveCodePage(CP_OEMCP)); }

String ZUDEncoding::CorrectToAnsiCharacters(StringView AString) {
  if (AString.empty()) return String();
  int32_t errorCode = 0;
  // Composition comes first because the code page holds whole letters: c followed by U+030C
  // becomes U+010D, which 1250 stores as one byte.
  const String normalized = Normalize(AString, unorm2_getNFCInstance, &errorCode);
  if (errorCode != 0 || normalized.empty())
    throw Exception(Format(u"Chyba pri normalizácii reťazca, kód: %d", {errorCode}));
  const TEncoding* ansi = NationalAnsiEncoding();
  // Encoding is the step that replaces what the code page lacks; decoding brings the remainder
  // back to 16-bit text.
  return ansi->GetString(ansi->GetBytes(normalized));
}

String ZUDEncoding::RemoveDiacritics(StringView AString) {
  if (AString.empty()) return String();
  int32_t errorCode = 0;
  const String decomposed = Normalize(AString, unorm2_getNFDInstance, &errorCode);
  if (errorCode != 0) RaiseLastOSError(EINVAL, Format(u"Unicode decomposition failed (%d)", {errorCode}));
  String out;
  out.reserve(decomposed.size());
  // U+010D is now c and U+030C, and only the c is kept. Surrogate halves have a category of their
  // own, so characters beyond U+FFFF pass through.
  for (char16_t c : decomposed)
    if (u_charType(c) != U_NON_SPACING_MARK) out += c;
  return out;
}

TEncoding* NationalAnsiEncoding() {
  // Created on the first call and then shared; if creation raises, the next call tries again.
  static const TEncodingPtr instance = ZUDEncoding::NewEncoding(CFxLocalization::AnsiCodePage());
  return instance.get();
}

TEncoding* AsciiEncoding() { return TEncoding::ASCII(); }
