// The driver base's own rules, on a driver that adds nothing to them: which payments are
// local, SEPA or not in euro; an export file's content added line by line.
#include <gtest/gtest.h>

#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/vur/uVURDriver.h"
#include "base/lib/vur/uVURObj.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

#include <string>

namespace {

// A bank that keeps every rule of the base.
class TPlainDriver : public TNxVURDriver {
 public:
  void ParseStatement(const String&, TNxVURBankStatement&) override {}
  void ExportPaymentOrder(TNxVURPaymentOrder&) override {}
  String GetDriverName() override { return u"Plain"; }
  TGUID GetDriverID() override { return TGUID{}; }
  TNxVURBank GetBankInfo() override { return hbbNone; }
  TOwnedPtr<TNxVURPropertiesDialog> CreatePropertiesDialogForm() override { return nullptr; }
};

TEST(VURDriverRules, LocalSEPAAndEuroPayments) {
  struct TCase {
    const char* ownCountry;  // "BankCountryCode" of the order's account (none: the order's "LocalCountryCode" "SK")
    const char* row;         // the row's elements
    bool local, sepa, notEur;
  } cases[] = {
      {nullptr, "<PaymentType>1</PaymentType><TargetBankCountryCode>DE</TargetBankCountryCode>", true, false, true},
      {nullptr, "<PaymentType>2</PaymentType><CountryCode>SK</CountryCode><CurrencyCode>EUR</CurrencyCode>", false, true,
       false},
      {nullptr, "<CountryCode>sk</CountryCode>", true, false, true},  // the same country in any case
      {"CZ", "<CountryCode>DE</CountryCode><CurrencyCode>eur</CurrencyCode>", false, true, true},
      {"CZ", "<CountryCode>US</CountryCode>", false, false, true},
      {"CZ", "<CountryCode></CountryCode>", false, false, true},  // an empty code is in no list
      {"CZ", "<CountryCode>K</CountryCode>", false, true, true},  // found as a part of the list
      {"", "<PaymentType>0</PaymentType>", true, false, true},    // no country on either side
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.row);
    std::string xml = "<P><LocalCountryCode>SK</LocalCountryCode>";
    if (c.ownCountry) xml += std::string("<BankAccount><BankCountryCode>") + c.ownCountry + "</BankCountryCode></BankAccount>";
    else xml += "<BankAccount/>";
    xml += std::string("<Rows><R>") + c.row + "</R></Rows></P>";
    TNxVURPaymentOrder order;
    order.LoadFromBytes(xml.data(), xml.size());
    ASSERT_EQ(1, order.RowCount());
    TOwnedPtr<TPlainDriver> driver(NxCreate<TPlainDriver>());
    EXPECT_EQ(c.local, driver->IsLocalPayment(*order.Rows(0)));
    EXPECT_EQ(c.sepa, driver->IsSEPACountry(*order.Rows(0)));
    EXPECT_EQ(c.notEur, driver->IsNotEUR(*order.Rows(0)));
  }
}

// Settings asking for export character set number AEncoding (ordinal of the six sets).
TOwnedPtr<TNxParameters> EncodingSettings(Integer AEncoding) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  params->NewFromDataType(dtInteger, u"ExportEncoding")->SetAsInteger(AEncoding);
  return params;
}

// The lines give, in every set, the bytes the whole text converted at once gives: a pair
// of surrogates split between two lines where the first one fills a converted part, a pair
// split between two lines where the second one would take the part past its size, parts
// ending anywhere in a line, and a lone high surrogate at the very end. Set aside in the
// file's folder as they are made (the text here is several parts long), they make the file
// of the same bytes and leave nothing else there.
TEST(VURExportContent, LinesGiveTheBytesOfTheWholeTextInEverySet) {
  std::vector<String> lines = {String(32767, u'a') + u"\xD83D", u"\xDE00 Úhrada č. 1 – Žilina\r\n",
                               String(32000, u'b') + u"\xD83D", u"\xDE00" + String(1000, u'c') + u"\r\n"};
  for (int i = 0; i < 400; ++i) {
    String line = u"Úhrada faktúry č. " + IntToStr(i) + u" – Žilina, Košice \xD83D\xDE00 ";
    line += String(183 - 2 - line.size(), u'x') + u"\r\n";
    lines.push_back(line);
  }
  lines.push_back(u"koniec \xD83D");
  String whole;
  for (const String& line : lines) whole += line;
  for (Integer encoding = 0; encoding < 6; ++encoding) {
    SCOPED_TRACE(encoding);
    TOwnedPtr<TNxParameters> params = EncodingSettings(encoding);
    TNxVURExportContent content(params.get(), whole.size());
    for (const String& line : lines) content.Add(line);
    const TBytes expected = CFxVUREncoding::PaymentOrderConvertText(whole, params.get());
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(content.Bytes() == expected);
    EXPECT_TRUE(content.Text().empty());  // nothing to sign

    nx_test::TTempFolder temp("vur_export");
    TNxVURExportContent written(params.get(), whole.size(), Utf8ToString(temp.Root().string()));
    for (const String& line : lines) written.Add(line);
    written.WriteTo(temp.PathOf("a.DEX"));
    const std::string file = nx_test::ReadFile(temp.File("a.DEX"));
    EXPECT_TRUE(TBytes(file.begin(), file.end()) == expected);
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(temp.Root()), {}));
  }
}

// A content set aside in its folder in parts, under every failure of the file system:
// the file holds its old or its complete new content, nothing else is left, and a failure
// is raised (naming the file, as a write of the whole bytes names it).
TEST(VURExportContent, ContentSetAsideInPartsIsWrittenWholeOrNotAtAll) {
  nx_test::TTempFolder temp("vur_export");
  const String line = u"Úhrada faktúry č. 1 – Žilina" + String(150, u' ') + u"\r\n";
  TOwnedPtr<TNxParameters> defaults = NxCreateOwned<TNxParameters>();
  std::string whole;
  {
    TNxVURExportContent content(defaults.get());
    for (int i = 0; i < 900; ++i) content.Add(line);
    whole.assign(content.Bytes().begin(), content.Bytes().end());
  }
  ASSERT_GT(whole.size(), 2u * 65536u);
  const unsigned points = nx_test::CountdownSave(temp.Root() / "out" / "a.DEX", "old", whole, [&] {
    TNxVURExportContent content(defaults.get(), 0, temp.PathOf("out"));
    for (int i = 0; i < 900; ++i) content.Add(line);
    try {
      content.WriteTo(temp.PathOf("out/a.DEX"));
    } catch (const Exception& e) {
      EXPECT_EQ(0u, e.Message().find(u"Cannot ")) << StringToUtf8(e.Message());
      EXPECT_NE(String::npos, e.Message().find(u"\"" + temp.PathOf("out/a.DEX") + u"\""));
      throw;
    }
  });
  EXPECT_GE(points, 6u * 8u);  // create, mode, the parts, flush, close, rename, folder
}

// A content set aside in its folder is seen by nobody there, and when it is then not
// written (the export stopped, or the user kept the old file) it leaves nothing there; a
// folder that is not there, or a failed conversion, fails the write with nothing left, the
// folder's failure naming the file.
TEST(VURExportContent, ContentInTheFolderLeavesNothingWhenNotWritten) {
  nx_test::TTempFolder temp("vur_export");
  const String folder = Utf8ToString(temp.Root().string());
  const String line = String(180, u'x') + u"\r\n";
  TOwnedPtr<TNxParameters> defaults = NxCreateOwned<TNxParameters>();
  {
    TNxVURExportContent dropped(defaults.get(), 0, folder);
    for (int i = 0; i < 2000; ++i) dropped.Add(line);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Root()));  // set aside without a name
  }
  EXPECT_TRUE(std::filesystem::is_empty(temp.Root()));

  TNxVURExportContent nowhere(defaults.get(), 0, folder + u"/gone");
  for (int i = 0; i < 2000; ++i) nowhere.Add(line);
  try {
    nowhere.WriteTo(folder + u"/gone/a.DEX");
    ADD_FAILURE() << "written into a folder that is not there";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(0u, e.Message().find(u"Cannot create file \"" + folder + u"/gone/a.DEX\"")) << StringToUtf8(e.Message());
  }

  TOwnedPtr<TNxParameters> unknown = EncodingSettings(99);
  TNxVURExportContent unconverted(unknown.get(), 0, folder);
  for (int i = 0; i < 2000; ++i) unconverted.Add(line);
  EXPECT_THROW(unconverted.WriteTo(folder + u"/a.DEX"), ERangeError);
  EXPECT_TRUE(std::filesystem::is_empty(temp.Root()));
}

// The text is kept where the files are signed; a set outside the six fails where the file
// is written, which says so and writes nothing, as it did with the whole text.
TEST(VURExportContent, TextKeptForSigningAndAFailedConversionToldByTheWrite) {
  TOwnedPtr<TNxParameters> signing = NxCreateOwned<TNxParameters>();
  signing->NewFromDataType(dtBoolean, u"SupportExportSignature")->SetAsBoolean(true);
  TNxVURExportContent signed_(signing.get());
  signed_.Add(u"prvý\r\n");
  signed_.Add(u"druhý\r\n");
  EXPECT_EQ(String(u"prvý\r\ndruhý\r\n"), signed_.Text());

  TOwnedPtr<TNxParameters> unknown = EncodingSettings(99);
  TNxVURExportContent content(unknown.get(), 40000);
  EXPECT_NO_THROW(content.Add(String(40000, u'a')));
  EXPECT_THROW(content.Bytes(), ERangeError);

  nx_test::TTempFolder temp("vur_export");
  TOwnedPtr<TPlainDriver> driver(NxCreate<TPlainDriver>());
  driver->Params().NewFromDataType(dtBoolean, u"SupportEncoding")->SetAsBoolean(true);
  driver->Params().NewFromDataType(dtInteger, u"ExportEncoding")->SetAsInteger(99);
  for (const String& text : {String(10, u'a'), String(40000, u'a')}) {
    driver->WriteExportFile(temp.PathOf("a.DEX"), text);
    EXPECT_FALSE(std::filesystem::exists(temp.File("a.DEX")));
    EXPECT_EQ(String(u"N"), driver->Params().ParamAsString(u"Result_State", String()));
    EXPECT_FALSE(driver->Params().ParamAsString(u"ErrorMessage_NV", String()).empty());
  }
}

}  // namespace
