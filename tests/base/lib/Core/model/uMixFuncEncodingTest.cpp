/*
 * Checks how payment order text is written to bytes and bank statement bytes are read back as text
 * in six character sets, and also macro replacement and the filter for characters banned in XML.
 * Each test builds its own settings object with named parameters, and these decide which set a
 * conversion uses. Text travels as UTF-16 bytes into the payment conversion and comes back as
 * UTF-16 bytes from the statement conversion, so small helpers turn strings into bytes and back.
 * Expected results come from lookup tables, from an encoder written out here, or from a second
 * conversion call that must agree with the first.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/SysUtils.h"

#include <climits>
#include <cstring>
#include <memory>
#include <random>

namespace {

using TParamsPtr = TOwnedPtr<TNxParameters>;
TParamsPtr NewParams() { return TParamsPtr(NxCreate<TNxParameters>()); }

// Settings that choose one set for both the payment file and the statement file.
TParamsPtr ParamsOfSet(int AEncoding) {
  auto params = NewParams();
  // Without this switch the two numbers below are ignored and the default set is used, as the
  // choice tests further down show.
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(AEncoding);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(AEncoding);
  return params;
}

// Copies the code units as they lie in memory, two bytes each, low byte first on a little-endian
// machine. Surrogates are not checked or joined, so malformed text can be passed on purpose.
TBytes Utf16Bytes(const String& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  return TBytes(p, p + s.size() * 2);
}


TEST(VUREncoding, FillListGivesTheSixNamesInOrder) {
  TStringList list;
  // The position of a name in the list equals the numeric value of its set: 0 is WINDOWS_1250 and
  // 5 is UTF_16. A changed order would make stored settings point to another set.
  CFxVUREncoding::FillList(&list);
  const char16_t* expected[] = {u"WINDOWS_1250", u"UTF_8", u"ISO_8859_2", u"CP_852", u"CP_895", u"UTF_16"};
  // The count is asserted, not just expected, because the loop below indexes six entries.
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], expected[i]) << i;
}

TEST(VUREncoding, EverySetRoundTripsThroughExportAndImport) {
  // Every character here exists in all six sets; one that a single-byte set lacks would be
  // replaced on export and the round trip would fail.
  const String sample = u"Platba č. 12 - Žilina, ľad, Ďas\r\n";
  // Indexed by the numeric value of the set, so the order must follow the enumeration: value 3 is
  // code page 852, value 5 is 1200, UTF-16 little-endian.
  const Integer codePages[] = {1250, 65001, 28592, 852, 895, 1200};
  for (int e = vurWINDOWS_1250; e <= vurUTF_16; ++e) {
    auto params = ParamsOfSet(e);
    TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(sample), params.get());
    EXPECT_EQ(file, ZUDEncoding::Convert(sample, codePages[e])) << e;
    // The last argument is the set used when the settings choose none; here they do choose, so it
    // must have no effect.
    TBytes back = CFxVUREncoding::BankStatementConvertCharSet(file, params.get(), vurWINDOWS_1250);
    EXPECT_EQ(back, Utf16Bytes(sample)) << e;
  }
}

// The text converted a part at a time gives the bytes of the whole text converted at
// once, in every set: a pair of surrogates across the parts' boundary, characters the
// set cannot hold, a lone surrogate, and the empty text.
TEST(VUREncoding, TextConvertedInPartsGivesTheBytesOfTheWhole) {
  // The phrase has 22 code units, so the loop stops at 1490 copies, 32780 units, and the resize
  // cuts 13 off. The first half of the emoji pair then stands at index 32767 and the second at
  // 32768, on the two sides of a boundary at 32768 units. The phrase has no surrogates, so the cut
  // cannot split a pair.
  String long_text;
  while (long_text.size() < 32767) long_text += u"Úhrada č. 7 Žilina ľ€ ";
  long_text.resize(32767);
  long_text += u"\U0001F600 ďalej \xD800x \u4E2D";
  // The doubled text has 65560 units, so it also runs past 65536 and needs more than two parts of
  // 32768.
  for (const String& text : {String(), String(u"Platba č. 12\r\n"), long_text, long_text + long_text}) {
    for (int e = vurWINDOWS_1250; e <= vurUTF_16; ++e) {
      auto params = NewParams();
      params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
      params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(e);
      EXPECT_EQ(CFxVUREncoding::PaymentOrderConvertText(text, params.get()),
                CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(text), params.get()))
          << e << " " << text.size();
    }
  }
  auto params = NewParams();
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  // The sets are numbered 0 to 5, so 17 names none. The text must be refused with an exception and
  // not written in a default set.
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(17);
  EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertText(u"a", params.get()), ERangeError);
}

// The cases fix the order of precedence. A SEPA check setting that is present turns the default
// into UTF-8, whether it holds 0 or 1. A SEPA order setting counts only beside it and then ends
// the choice: with check 0, order 4 and export 2 the result is set 4, CP_895. Otherwise the export
// setting wins, provided support is true.
TEST(VUREncoding, ChoiceRulesForPaymentFiles) {
  struct Case {
    const char* name;
    int sepaCheck;   // -1 absent
    int sepaOrder;   // -1 absent
    int support;     // -1 absent, 0 false, 1 true
    int exportEnc;   // -1 absent
    TNxVUREncoding expected;
  } cases[] = {
      {"no settings", -1, -1, -1, -1, vurWINDOWS_1250},
      {"support false", -1, -1, 0, 1, vurWINDOWS_1250},
      {"support without export", -1, -1, 1, -1, vurWINDOWS_1250},
      {"export taken", -1, -1, 1, 3, vurCP_852},
      {"SEPA check alone", 0, -1, -1, -1, vurUTF_8},
      {"SEPA check, export wins", 0, -1, 1, 2, vurISO_8859_2},
      {"SEPA order stops the choice", 0, 4, 1, 2, vurCP_895},
      {"SEPA order without check", -1, 4, -1, -1, vurWINDOWS_1250},
  };
  // A parameter is created only for a value of 0 or more, because a missing parameter and one
  // holding 0 give different results.
  for (const Case& c : cases) {
    auto params = NewParams();
    if (c.sepaCheck >= 0) params->GetOrCreateParam(dtInteger, u"SEPACheckEncoding")->SetAsInteger(c.sepaCheck);
    if (c.sepaOrder >= 0) params->GetOrCreateParam(dtInteger, u"SEPAOrderEncoding")->SetAsInteger(c.sepaOrder);
    if (c.support >= 0) params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(c.support == 1);
    if (c.exportEnc >= 0) params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(c.exportEnc);
    EXPECT_EQ(CFxVUREncoding::PaymentOrderEncoding(params.get()), c.expected) << c.name;
  }
  // Missing settings are allowed and mean the default set.
  EXPECT_EQ(CFxVUREncoding::PaymentOrderEncoding(nullptr), vurWINDOWS_1250);

  // SEPA check alone: UTF-8 without a byte-order mark.
  auto params = NewParams();
  params->GetOrCreateParam(dtInteger, u"SEPACheckEncoding")->SetAsInteger(1);
  TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"ž"), params.get());
  // U+017E is 5 * 64 + 62, so its two bytes are 0xC0 + 5 and 0x80 + 62. A byte-order mark would
  // show up as three more bytes in front.
  EXPECT_EQ(file, (TBytes{0xC5, 0xBE}));
}

// The statement's text decoded at once is what the converted bytes read as UTF-16LE, in
// every set: characters of each set, a byte-order mark, an odd last byte of a UTF-16
// file (left out), bytes a set has no character for, and the empty file.
TEST(VUREncoding, StatementTextIsTheConvertedBytesReadAsText) {
  // Some sets cannot hold the mark, the euro sign or the emoji. That does no harm here, since two
  // ways of reading the same file are compared and not the file with the sample.
  const String sample = u"\uFEFFPlatba č. 12 - Žilina, ľad, Ďas € \U0001F600\r\n";
  for (int e = vurWINDOWS_1250; e <= vurUTF_16; ++e) {
    auto params = ParamsOfSet(e);
    TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(sample), params.get());
    // The second input drops the last byte, which in UTF-16 leaves half a code unit; in the other
    // sets it only removes the line feed. The file is never empty here, so end() - 1 is valid.
    for (const TBytes& bytes : {file, TBytes(file.begin(), file.end() - 1), TBytes{0x81, 0x98, 0xFF, 0x80}, TBytes()}) {
      const TBytes converted = CFxVUREncoding::BankStatementConvertCharSet(bytes, params.get(), vurWINDOWS_1250);
      // The integer division leaves out an odd last byte, the same rule that BankStatementText
      // must keep.
      String expected(converted.size() / 2, u'\0');
      if (!expected.empty()) std::memcpy(expected.data(), converted.data(), expected.size() * 2);
      EXPECT_EQ(CFxVUREncoding::BankStatementText(bytes, params.get(), vurWINDOWS_1250), expected)
          << e << " " << bytes.size();
    }
  }
  EXPECT_EQ(CFxVUREncoding::BankStatementText(TBytes{0x9E}, nullptr, vurWINDOWS_1250), u"ž");
}

TEST(VUREncoding, ChoiceRulesForStatementFiles) {
  // One settings object is changed step by step through this test, so the order of the steps
  // matters: each expectation depends on what was set before it.
  auto params = NewParams();
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  // With no settings in the object the caller's fallback comes back, whatever set it is.
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurCP_852), vurCP_852);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(vurUTF_16);
  // An import set alone is not enough; while the support switch is missing or false the fallback
  // still stands.
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(false);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  // Only the switch changes between the last expectation and the next one, so the move from the
  // fallback to UTF-16 comes from it alone.
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurUTF_16);

  // UTF-16: the bytes pass as they are.
  TBytes raw{0x41, 0x00, 0x7E, 0x01, 0x99};
  // The odd fifth byte stays in the converted bytes, while BankStatementText leaves such a byte
  // out.
  EXPECT_EQ(CFxVUREncoding::BankStatementConvertCharSet(raw, params.get(), vurWINDOWS_1250), raw);

  // No settings: the ANSI code page; 0x9E is "ž" in windows-1250.
  EXPECT_EQ(CFxVUREncoding::BankStatementConvertCharSet(TBytes{0x9E}, nullptr, vurWINDOWS_1250), Utf16Bytes(u"ž"));
}

TEST(VUREncoding, ByteOrderMarkPassesAsCharacterAndUnknownSetIsRefused) {
  auto params = NewParams();
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(vurUTF_8);
  // EF BB BF is the UTF-8 form of U+FEFF. It is decoded like any other character, so a caller that
  // parses the text must expect it before the first digit.
  TBytes text = CFxVUREncoding::BankStatementConvertCharSet(TBytes{0xEF, 0xBB, 0xBF, '0', '7', '4'}, params.get(),
                                                            vurWINDOWS_1250);
  EXPECT_EQ(text, Utf16Bytes(u"\uFEFF074"));

  // 6 is the first value past the last set, so this checks the upper limit exactly.
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(6);
  EXPECT_THROW(CFxVUREncoding::BankStatementConvertCharSet(TBytes{'a'}, params.get(), vurWINDOWS_1250), ERangeError);
  // The support switch is still true from above, so the export value is read and -1 checks the
  // lower limit.
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(-1);
  EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"a"), params.get()), ERangeError);
}

// Every character of the payment-file sets through the real conversions, both ways, with
// the tables written out here from the published code pages (and code page 895 from its
// own table): each byte of a single-byte set reads as its character and that character
// writes as the byte; UTF-8 is checked against a plain encoder over random text beyond
// the BMP, NUL and lone surrogates, and malformed UTF-8 statements are read without loss
// of the valid text around them.
const uint16_t k1250[128] = {0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
// Entry i belongs to byte 128 + i. The first 32 entries equal their own byte values, so the
// control range of this set is tested too and no byte is skipped.
const uint16_t k88592[128] = {0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
const uint16_t k852[128] = {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A, 0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0};
// A character may stand only once in a table: if two bytes read as the same character, it could be
// written back as only one of them, and the export check would fail.
const uint16_t k895[128] = {0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139, 0x00CD, 0x013E, 0x013A, 0x00C4, 0x00C1, 0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA, 0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A7, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x03B2, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x03BC, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x2205, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x2218, 0x00B7, 0x2219, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The reverse of Utf16Bytes; an odd last byte is dropped. The bytes are copied, not cast, because
// a byte buffer need not be aligned for two-byte units.
String TextOf(const TBytes& b) {
  String s(b.size() / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
  return s;
}
// The settings may be null, which selects windows-1250.
TBytes Export(const String& text, const TNxParameters* params) {
  return CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(text), params);
}
// The windows-1250 fallback matters only when the settings are null or choose no set, so a test
// with settings from ParamsOfSet does not depend on it.
String Import(const TBytes& bytes, const TNxParameters* params) {
  return TextOf(CFxVUREncoding::BankStatementConvertCharSet(bytes, params, vurWINDOWS_1250));
}

// Plain UTF-8 of a text whose surrogates all pair.
TBytes Utf8BytesOf(const String& s) {
  TBytes r;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // Joins a pair into one code point and moves i past the second half. For D83D DE00 this gives
    // 0x10000 + 0xF400 + 0x200 = 0x1F600. A first half without its partner would be joined with
    // whatever unit follows, so callers may pass only paired text.
    if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    // The limits 0x80, 0x800 and 0x10000 choose one to four bytes. The shifts bind tighter than
    // the bitwise or, so 0xC0 | c >> 6 needs no inner brackets. U+1F600 becomes F0 9F 98 80.
    if (c < 0x80) r.push_back(static_cast<uint8_t>(c));
    else if (c < 0x800) r.insert(r.end(), {static_cast<uint8_t>(0xC0 | c >> 6), static_cast<uint8_t>(0x80 | (c & 63))});
    else if (c < 0x10000)
      r.insert(r.end(), {static_cast<uint8_t>(0xE0 | c >> 12), static_cast<uint8_t>(0x80 | (c >> 6 & 63)), static_cast<uint8_t>(0x80 | (c & 63))});
    else
      r.insert(r.end(), {static_cast<uint8_t>(0xF0 | c >> 18), static_cast<uint8_t>(0x80 | (c >> 12 & 63)),
                         static_cast<uint8_t>(0x80 | (c >> 6 & 63)), static_cast<uint8_t>(0x80 | (c & 63))});
  }
  return r;
}

// All characters of a set go through in one string, so a wrong, missing or extra byte at any
// position breaks the comparison.
TEST(PaymentFileSets, EveryCharacterOfEachSingleByteSetBothWays) {
  struct Set { int encoding; const uint16_t* high; } sets[] = {
      {vurWINDOWS_1250, k1250}, {vurISO_8859_2, k88592}, {vurCP_852, k852}, {vurCP_895, k895}};
  for (const Set& set : sets) {
    auto params = ParamsOfSet(set.encoding);
    String all;
    TBytes bytes;
    for (int b = 0; b < 256; ++b) {
      // In each of these sets the lower 128 bytes equal their character codes; only the upper half
      // comes from the table.
      const char16_t c = b < 128 ? static_cast<char16_t>(b) : set.high[b - 128];
      // The test on b keeps the real NUL character at byte 0, since zero means undefined only in
      // the upper half. For windows-1250 this skips five bytes, 0x81, 0x83, 0x88, 0x90 and 0x98,
      // leaving 251.
      if (b >= 128 && c == 0) continue;  // a byte the code page leaves undefined
      all += c;
      bytes.push_back(static_cast<uint8_t>(b));
    }
    EXPECT_EQ(Export(all, params.get()), bytes) << "set " << set.encoding;
    EXPECT_EQ(Import(bytes, params.get()), all) << "set " << set.encoding;
  }
  // No settings at all: the ANSI code page of this build, windows-1250, both ways.
  EXPECT_EQ(Export(u"\u017E\u0165\u20AC", nullptr), (TBytes{0x9E, 0x9D, 0x80}));
  EXPECT_EQ(Import(TBytes{0x9E, 0x9D, 0x80}, nullptr), u"\u017E\u0165\u20AC");
}

// Characters a single-byte set cannot hold are replaced; the text around them stays and
// each one leaves a mark in the file (nothing vanishes unseen).
TEST(PaymentFileSets, CharactersOutsideASingleByteSetAreReplacedNotLost) {
  const String outside[] = {u"\u4E2D", u"\U0001F600", String(1, char16_t(0xD800)), String(1, char16_t(0xDFFF)), u"\u0416"};
  for (int e : {vurWINDOWS_1250, vurISO_8859_2, vurCP_852, vurCP_895}) {
    auto params = ParamsOfSet(e);
    for (const String& o : outside) {
      const TBytes file = Export(u"a" + o + u"b", params.get());
      // One byte for each letter and at least one for the replaced character. The emoji is two
      // code units and may leave more than one mark, so only a lower limit is set. The assertion
      // also guards front() and back().
      ASSERT_GE(file.size(), 3u) << e;
      EXPECT_EQ(file.front(), 'a') << e;
      EXPECT_EQ(file.back(), 'b') << e;
    }
  }
}

TEST(PaymentFileSets, Utf8AgainstAPlainEncoderOverRandomText) {
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 r(7106);
  auto params = ParamsOfSet(vurUTF_8);
  for (int i = 0; i < 3000; ++i) {
    String t;
    // Draws 0 to 23 pieces of one or two code units each, so the empty text occurs as well.
    for (int n = static_cast<int>(r() % 24); n > 0; --n) {
      switch (r() % 5) {
        case 0: t += static_cast<char16_t>(r() % 0x80); break;  // NUL included
        // Covers 0x80 to 0x7FF, the whole range of two-byte sequences.
        case 1: t += static_cast<char16_t>(0x80 + r() % 0x780); break;
        // Covers 0x800 to 0xFFFE. A drawn surrogate is swapped for U+FFFD, because the plain
        // encoder needs paired text and a lone one would not survive the round trip.
        case 2: { char16_t c = static_cast<char16_t>(0x800 + r() % 0xF7FF); if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD; t += c; break; }
        // Covers 0x10000 to 0x10FFFF as a pair. The low ten bits can be taken from cp directly,
        // since subtracting 0x10000 does not change them.
        case 3: { const uint32_t cp = 0x10000 + r() % 0x100000; t += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)); t += static_cast<char16_t>(0xDC00 + (cp & 0x3FF)); break; }
        // U+FFFF lies just above the range of case 2. Both it and a byte-order mark inside the
        // text must pass unchanged.
        default: t += u"\uFFFF\uFEFF"; break;
      }
    }
    const TBytes file = Export(t, params.get());
    ASSERT_EQ(file, Utf8BytesOf(t)) << StringToUtf8(t);
    ASSERT_EQ(Import(file, params.get()), t) << StringToUtf8(t);
  }
  // A lone surrogate cannot be written in UTF-8: it becomes the replacement character.
  EXPECT_EQ(Export(u"a" + String(1, char16_t(0xDC00)) + u"b", params.get()), (TBytes{'a', 0xEF, 0xBF, 0xBD, 'b'}));
  // Here the first half of a pair ends the text, so an encoder that looks ahead for the second
  // half must notice the end.
  EXPECT_EQ(Export(u"a" + String(1, char16_t(0xD83D)), params.get()), (TBytes{'a', 0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(Export(u"", params.get()), TBytes());
}

// Malformed statement bytes read as UTF-8: each bad sequence gives replacement
// characters, the valid text on both sides is kept whole.
TEST(PaymentFileSets, MalformedUtf8StatementsKeepTheValidText) {
  auto params = ParamsOfSet(vurUTF_8);
  // The first three are sequences cut short after one, two and three bytes. Then come an overlong
  // form, an encoded surrogate (ED A0 80 would be U+D800), two lead bytes that UTF-8 never uses, a
  // lone continuation byte, and F4 90 80 80, which would be 0x110000, one past the last code
  // point.
  const TBytes bad[] = {{0xC5}, {0xE2, 0x82}, {0xF0, 0x9F, 0x98}, {0xC0, 0xAF}, {0xED, 0xA0, 0x80},
                        {0xF5, 0x80, 0x80, 0x80}, {0xFF}, {0x80}, {0xF4, 0x90, 0x80, 0x80}};
  for (const TBytes& b : bad) {
    TBytes bytes{'0', '7', '4'};
    bytes.insert(bytes.end(), b.begin(), b.end());
    // The letter x follows the bad bytes at once, so a decoder that takes it for the missing
    // continuation byte of a cut sequence is caught.
    bytes.insert(bytes.end(), {'x', 0xC5, 0xBE});
    const String text = Import(bytes, params.get());
    // Three digits, at least one replacement character, then x and U+017E make six; this also
    // keeps the substr arguments below in range.
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(0, 3), u"074");
    EXPECT_EQ(text.substr(text.size() - 2), u"x\u017E");
    // Leaving out three units in front and two at the end, everything between must be U+FFFD. How
    // many there are is left open, because decoders may give one for a sequence or one for each
    // bad byte.
    for (char16_t c : text.substr(3, text.size() - 5)) EXPECT_EQ(c, 0xFFFD) << int(b[0]);
  }
}

TEST(PaymentFileSets, Utf16PassesUnchangedAndOddBytesAreKept) {
  auto params = ParamsOfSet(vurUTF_16);
  // Read as UTF-16LE this is a lone surrogate, the letter A, a NUL and half a unit. None of them
  // may be repaired or dropped in either direction.
  const TBytes raw{0x00, 0xD8, 0x41, 0x00, 0x00, 0x00, 0x7F};
  EXPECT_EQ(CFxVUREncoding::PaymentOrderConvertCharSet(raw, params.get()), raw);
  EXPECT_EQ(CFxVUREncoding::BankStatementConvertCharSet(raw, params.get(), vurWINDOWS_1250), raw);
}

TEST(PaymentFileSets, SettingsOutsideTheSixSetsAreRefused) {
  // Besides the two neighbours of the valid range, the extreme integers show that the value is not
  // cut to a smaller type before it is checked.
  for (int value : {-1, 6, INT_MIN, INT_MAX}) {
    auto params = ParamsOfSet(value);
    EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"a"), params.get()), ERangeError) << value;
    EXPECT_THROW(CFxVUREncoding::BankStatementConvertCharSet(TBytes{'a'}, params.get(), vurWINDOWS_1250), ERangeError) << value;
    // The support switch is absent here, so the refusal must come from the SEPA order value. The
    // check setting has to be present, or the order value would not be read at all.
    auto sepa = NewParams();
    sepa->GetOrCreateParam(dtInteger, u"SEPACheckEncoding")->SetAsInteger(1);
    sepa->GetOrCreateParam(dtInteger, u"SEPAOrderEncoding")->SetAsInteger(value);
    EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"a"), sepa.get()), ERangeError) << value;
  }
}

// Names match without regard to case, so %n% finds %N%. For "[%ALL%]" the text first becomes
// "[%file%#%N%]" and then "[vypis.abo#7]", so one pass is not enough.
TEST(MixFunc, ReplaceMacrosFromParams) {
  auto params = NewParams();
  params->GetOrCreateParam(dtString, u"%FILE%")->SetAsString(u"vypis.abo");
  params->GetOrCreateParam(dtInteger, u"%N%")->SetAsInteger(7);
  params->GetOrCreateParam(dtString, u"%ALL%")->SetAsString(u"%file%#%N%");  // replaced again in the next pass
  // NewFromDataType is used to add a second parameter whose name differs from the first only in
  // case; the expected vypis.abo shows that druhy is not taken.
  params->NewFromDataType(dtString, u"%file%")->SetAsString(u"druhy");       // the first of a name counts
  params->NewFromDataType(dtList, u"%LIST%");                                 // no text value: left out
  struct {
    const char16_t* text;
    bool upper;
    const char16_t* expected;
  } cases[] = {
      {u"bez makier", false, u"bez makier"},
      {u"%FILE% / %n%", false, u"vypis.abo / 7"},
      {u"[%ALL%]", false, u"[vypis.abo#7]"},
      {u"%File%", true, u"VYPIS.ABO"},
      {u"%LIST%", false, u"%LIST%"},
  };
  for (auto& c : cases) EXPECT_EQ(ReplaceMacrosFromParams(c.text, params.get(), c.upper), c.expected) << StringToUtf8(c.text);
  // Without settings the text comes back unchanged.
  EXPECT_EQ(ReplaceMacrosFromParams(u"%FILE%", nullptr, false), u"%FILE%");

  // A value holding its own name ends after the bounded number of passes.
  auto self = NewParams();
  // The name is matched as it stands, with no percent signs needed. Since the value matches again
  // after every replacement, a loop that ran until nothing matched would never end.
  self->GetOrCreateParam(dtString, u"X")->SetAsString(u"X");
  EXPECT_EQ(ReplaceMacrosFromParams(u"X", self.get(), false), u"X");
}

TEST(CoreString, RemoveXmlBannedChars) {
  String all;
  for (char16_t c = 0; c < 0x100; ++c) all.push_back(c);
  String kept = CFxString::RemoveXmlBannedChars(all);
  // The 35 are the 32 characters below U+0020 without line feed and carriage return, which makes
  // 30, plus the five values 0x81, 0x83, 0x88, 0x90 and 0x98. The tab is among those removed,
  // although XML itself allows it.
  EXPECT_EQ(all.size() - kept.size(), 35u);
  for (char16_t c : {u'\t', u'\0', u'\x1F', u'\x81', u'\x83', u'\x88', u'\x90', u'\x98'})
    EXPECT_EQ(kept.find(c), String::npos) << int(c);
  // The neighbours of the removed values must stay, so the filter may not drop the whole range
  // from 0x80 to 0x9F.
  for (char16_t c : {u'\n', u'\r', u' ', u'\x80', u'\x82', u'\x99'}) EXPECT_NE(kept.find(c), String::npos) << int(c);
  // A banned character is taken out with nothing put in its place, so the text gets shorter and
  // positions after it shift.
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"Úhrada\x01 faktúry\r\n"), u"Úhrada faktúry\r\n");
  // The two noncharacters XML does not allow go as well; their neighbours stay.
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"a\uFFFEb\uFFFFc\uFFFD\uFFFC"), u"ab" u"c\uFFFD\uFFFC");
}

}  // namespace
