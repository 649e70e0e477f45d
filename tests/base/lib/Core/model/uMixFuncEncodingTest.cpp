#include <gtest/gtest.h>

#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/iZUDEncodings.h"
#include "platform/classes/Classes.h"
#include "platform/runtime/OwnedPtr.h"

#include <cstring>
#include <memory>

namespace {

using TParamsPtr = TOwnedPtr<TNxParameters>;
TParamsPtr NewParams() { return TParamsPtr(NxCreate<TNxParameters>()); }

// Settings that choose one set for both the payment file and the statement file.
TParamsPtr ParamsOfSet(int AEncoding) {
  auto params = NewParams();
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(AEncoding);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(AEncoding);
  return params;
}

TBytes Utf16Bytes(const String& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  return TBytes(p, p + s.size() * 2);
}


TEST(VUREncoding, FillListGivesTheSixNamesInOrder) {
  TStringList list;
  CFxVUREncoding::FillList(&list);
  const char16_t* expected[] = {u"WINDOWS_1250", u"UTF_8", u"ISO_8859_2", u"CP_852", u"CP_895", u"UTF_16"};
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], expected[i]) << i;
}

TEST(VUREncoding, EverySetRoundTripsThroughExportAndImport) {
  const String sample = u"Platba č. 12 - Žilina, ľad, Ďas\r\n";
  const Integer codePages[] = {1250, 65001, 28592, 852, 895, 1200};
  for (int e = vurWINDOWS_1250; e <= vurUTF_16; ++e) {
    auto params = ParamsOfSet(e);
    TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(sample), params.get());
    EXPECT_EQ(file, ZUDEncoding::Convert(sample, codePages[e])) << e;
    TBytes back = CFxVUREncoding::BankStatementConvertCharSet(file, params.get(), vurWINDOWS_1250);
    EXPECT_EQ(back, Utf16Bytes(sample)) << e;
  }
}

// The text converted a part at a time gives the bytes of the whole text converted at
// once, in every set: a pair of surrogates across the parts' boundary, characters the
// set cannot hold, a lone surrogate, and the empty text.
TEST(VUREncoding, TextConvertedInPartsGivesTheBytesOfTheWhole) {
  String long_text;
  while (long_text.size() < 32767) long_text += u"Úhrada č. 7 Žilina ľ€ ";
  long_text.resize(32767);
  long_text += u"\U0001F600 ďalej \xD800x \u4E2D";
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
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(17);
  EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertText(u"a", params.get()), ERangeError);
}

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
  for (const Case& c : cases) {
    auto params = NewParams();
    if (c.sepaCheck >= 0) params->GetOrCreateParam(dtInteger, u"SEPACheckEncoding")->SetAsInteger(c.sepaCheck);
    if (c.sepaOrder >= 0) params->GetOrCreateParam(dtInteger, u"SEPAOrderEncoding")->SetAsInteger(c.sepaOrder);
    if (c.support >= 0) params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(c.support == 1);
    if (c.exportEnc >= 0) params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(c.exportEnc);
    EXPECT_EQ(CFxVUREncoding::PaymentOrderEncoding(params.get()), c.expected) << c.name;
  }
  EXPECT_EQ(CFxVUREncoding::PaymentOrderEncoding(nullptr), vurWINDOWS_1250);

  // SEPA check alone: UTF-8 without a byte-order mark.
  auto params = NewParams();
  params->GetOrCreateParam(dtInteger, u"SEPACheckEncoding")->SetAsInteger(1);
  TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"ž"), params.get());
  EXPECT_EQ(file, (TBytes{0xC5, 0xBE}));
}

// The statement's text decoded at once is what the converted bytes read as UTF-16LE, in
// every set: characters of each set, a byte-order mark, an odd last byte of a UTF-16
// file (left out), bytes a set has no character for, and the empty file.
TEST(VUREncoding, StatementTextIsTheConvertedBytesReadAsText) {
  const String sample = u"\uFEFFPlatba č. 12 - Žilina, ľad, Ďas € \U0001F600\r\n";
  for (int e = vurWINDOWS_1250; e <= vurUTF_16; ++e) {
    auto params = ParamsOfSet(e);
    TBytes file = CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(sample), params.get());
    for (const TBytes& bytes : {file, TBytes(file.begin(), file.end() - 1), TBytes{0x81, 0x98, 0xFF, 0x80}, TBytes()}) {
      const TBytes converted = CFxVUREncoding::BankStatementConvertCharSet(bytes, params.get(), vurWINDOWS_1250);
      String expected(converted.size() / 2, u'\0');
      if (!expected.empty()) std::memcpy(expected.data(), converted.data(), expected.size() * 2);
      EXPECT_EQ(CFxVUREncoding::BankStatementText(bytes, params.get(), vurWINDOWS_1250), expected)
          << e << " " << bytes.size();
    }
  }
  EXPECT_EQ(CFxVUREncoding::BankStatementText(TBytes{0x9E}, nullptr, vurWINDOWS_1250), u"ž");
}

TEST(VUREncoding, ChoiceRulesForStatementFiles) {
  auto params = NewParams();
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurCP_852), vurCP_852);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(vurUTF_16);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(false);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurWINDOWS_1250);
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  EXPECT_EQ(CFxVUREncoding::BankStatementEncoding(params.get(), vurWINDOWS_1250), vurUTF_16);

  // UTF-16: the bytes pass as they are.
  TBytes raw{0x41, 0x00, 0x7E, 0x01, 0x99};
  EXPECT_EQ(CFxVUREncoding::BankStatementConvertCharSet(raw, params.get(), vurWINDOWS_1250), raw);

  // No settings: the ANSI code page; 0x9E is "ž" in windows-1250.
  EXPECT_EQ(CFxVUREncoding::BankStatementConvertCharSet(TBytes{0x9E}, nullptr, vurWINDOWS_1250), Utf16Bytes(u"ž"));
}

TEST(VUREncoding, ByteOrderMarkPassesAsCharacterAndUnknownSetIsRefused) {
  auto params = NewParams();
  params->GetOrCreateParam(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(vurUTF_8);
  TBytes text = CFxVUREncoding::BankStatementConvertCharSet(TBytes{0xEF, 0xBB, 0xBF, '0', '7', '4'}, params.get(),
                                                            vurWINDOWS_1250);
  EXPECT_EQ(text, Utf16Bytes(u"\uFEFF074"));

  params->GetOrCreateParam(dtInteger, u"ImportEncoding")->SetAsInteger(6);
  EXPECT_THROW(CFxVUREncoding::BankStatementConvertCharSet(TBytes{'a'}, params.get(), vurWINDOWS_1250), ERangeError);
  params->GetOrCreateParam(dtInteger, u"ExportEncoding")->SetAsInteger(-1);
  EXPECT_THROW(CFxVUREncoding::PaymentOrderConvertCharSet(Utf16Bytes(u"a"), params.get()), ERangeError);
}

TEST(MixFunc, ReplaceMacrosFromParams) {
  auto params = NewParams();
  params->GetOrCreateParam(dtString, u"%FILE%")->SetAsString(u"vypis.abo");
  params->GetOrCreateParam(dtInteger, u"%N%")->SetAsInteger(7);
  params->GetOrCreateParam(dtString, u"%ALL%")->SetAsString(u"%file%#%N%");  // replaced again in the next pass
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
  EXPECT_EQ(ReplaceMacrosFromParams(u"%FILE%", nullptr, false), u"%FILE%");

  // A value holding its own name ends after the bounded number of passes.
  auto self = NewParams();
  self->GetOrCreateParam(dtString, u"X")->SetAsString(u"X");
  EXPECT_EQ(ReplaceMacrosFromParams(u"X", self.get(), false), u"X");
}

TEST(CoreString, RemoveXmlBannedChars) {
  String all;
  for (char16_t c = 0; c < 0x100; ++c) all.push_back(c);
  String kept = CFxString::RemoveXmlBannedChars(all);
  EXPECT_EQ(all.size() - kept.size(), 35u);
  for (char16_t c : {u'\t', u'\0', u'\x1F', u'\x81', u'\x83', u'\x88', u'\x90', u'\x98'})
    EXPECT_EQ(kept.find(c), String::npos) << int(c);
  for (char16_t c : {u'\n', u'\r', u' ', u'\x80', u'\x82', u'\x99'}) EXPECT_NE(kept.find(c), String::npos) << int(c);
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"Úhrada\x01 faktúry\r\n"), u"Úhrada faktúry\r\n");
  // The two noncharacters XML does not allow go as well; their neighbours stay.
  EXPECT_EQ(CFxString::RemoveXmlBannedChars(u"a\uFFFEb\uFFFFc\uFFFD\uFFFC"), u"ab" u"c\uFFFD\uFFFC");
}

}  // namespace
