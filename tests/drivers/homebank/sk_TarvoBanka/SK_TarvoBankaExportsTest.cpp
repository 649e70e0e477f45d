// The module's exports through dlopen, as the host calls them.
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

class ModuleExports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sHandle = dlopen(NX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, sHandle) << dlerror();
  }
  static void TearDownTestSuite() {
    if (sHandle) dlclose(sHandle);
    sHandle = nullptr;
  }
  template <class F>
  static F Fn(const char* aName) {
    void* p = dlsym(sHandle, aName);
    EXPECT_NE(nullptr, p) << aName;
    return reinterpret_cast<F>(p);
  }
  // The module stays loaded from test to test, and an extra property keeps the first
  // value given for its name while the module is loaded. So every test gives the same
  // extras, whatever ran before: statements are read from the run's import folder, which
  // is emptied after every test, and the host's import file there does not exist.
  static const nx_test::TTempFolder& RunFolder() {
    static const nx_test::TTempFolder folder("tarvo_exports");
    return folder;
  }
  static fs::path ImportFolder() { return RunFolder().Root() / "import"; }
  static String MissingImportFile() { return Utf8ToString((ImportFolder() / "none.abo").string()); }
  void SetUp() override {
    // Every test starts from empty properties and an empty import folder.
    ASSERT_EQ(1, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(nullptr, 0));
    fs::create_directories(ImportFolder());
    ASSERT_EQ(1, Extra(u"ImportPath", Utf8ToString(ImportFolder().string())));
    ASSERT_EQ(1, Extra(u"ImportFile", MissingImportFile()));
  }
  void TearDown() override { fs::remove_all(ImportFolder()); }
  static TBytes Properties() {
    int32_t size = Fn<int32_t (*)()>("GetPropertiesSize")();
    TBytes blob(static_cast<size_t>(size));
    EXPECT_EQ(size, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(blob.data(), size));
    return blob;
  }
  static std::unique_ptr<TNxParameters> PropertiesTree() {
    std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
    params->LoadFromBytes(Properties());
    return params;
  }
  static int32_t Init(const TBytes& aBlob) {
    return Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(aBlob.data(), static_cast<int32_t>(aBlob.size()));
  }
  static int32_t Extra(const char16_t* aName, const String& aValue) {
    return Fn<int32_t (*)(const char16_t*, const char16_t*)>("SetExtraProperty")(aName, aValue.c_str());
  }
  static inline void* sHandle = nullptr;
};

TEST_F(ModuleExports, Identity) {
  auto getName = Fn<int32_t (*)(char16_t*, int32_t)>("GetDriverName");
  char16_t buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(10, getName(buffer, 20));
  EXPECT_EQ(u"TarvoBanka", String(buffer, 10));
  EXPECT_EQ(u'#', buffer[10]);  // no terminating zero
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(0, getName(buffer, 18));
  EXPECT_EQ(0, getName(buffer, 21));  // odd size
  EXPECT_EQ(0, getName(buffer, -2));
  EXPECT_EQ(u'#', buffer[0]);

  uint8_t id[16];
  std::memset(id, 0xEE, sizeof id);
  Fn<void (*)(void*)>("GetDriverID")(id);
  const uint8_t expected[16] = {0xD4, 0x7B, 0x42, 0xCE, 0xF0, 0x12, 0x53, 0x43,
                                0x84, 0x40, 0x03, 0xD9, 0xD1, 0x03, 0x1C, 0x73};
  EXPECT_EQ(0, std::memcmp(expected, id, 16));
  EXPECT_EQ(52, Fn<int32_t (*)()>("GetBankInfo")());
  EXPECT_EQ(1, Fn<int32_t (*)()>("GetSupportedStructureID")());
  EXPECT_EQ(37004, Fn<int32_t (*)()>("GetWhoIsWho")());
}

TEST_F(ModuleExports, PropertiesBlobRoundTrip) {
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"ExportPath")->SetAsString(u"/tmp/vý");
  params->NewFromDataType(dtBoolean, u"TrimZeros")->SetAsBoolean(true);
  TBytes blob = params->SaveToBytes();
  ASSERT_EQ(1, Init(blob));
  std::unique_ptr<TNxParameters> back = PropertiesTree();
  EXPECT_EQ(u"/tmp/vý", back->ParamAsString(u"ExportPath", u""));
  EXPECT_TRUE(back->ParamAsBoolean(u"TrimZeros", false));
  ASSERT_TRUE(back->ParamExist(u"SupportNonVisualExecution"));
  EXPECT_EQ(dtInteger, back->ParamByName(u"SupportNonVisualExecution")->DataType());
  EXPECT_EQ(11, back->ParamAsInteger(u"SupportNonVisualExecution", 0));
  // Loading the driver's own blob again gives the same bytes.
  TBytes first = Properties();
  ASSERT_EQ(1, Init(first));
  EXPECT_EQ(first, Properties());

  // A short buffer receives the blob's first bytes.
  TBytes part(5);
  EXPECT_EQ(5, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(part.data(), 5));
  EXPECT_TRUE(std::equal(part.begin(), part.end(), first.begin()));

  // Size 0 clears: the size of an empty list, not 0.
  ASSERT_EQ(1, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(nullptr, 0));
  std::unique_ptr<TNxParameters> empty(NxCreate<TNxParameters>());
  EXPECT_EQ(static_cast<int32_t>(empty->SaveToBytes().size()), Fn<int32_t (*)()>("GetPropertiesSize")());
  EXPECT_NE(0, Fn<int32_t (*)()>("GetPropertiesSize")());
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(blob.data(), -1));
  // A damaged blob fails and is not half loaded.
  TBytes damaged(blob.begin(), blob.begin() + static_cast<long>(blob.size() / 2));
  EXPECT_EQ(0, Init(damaged));
}

TEST_F(ModuleExports, DamagedBlobAnswersZeroKeepsTheSettingsAndLeavesATrace) {
  auto lastError = [] {
    auto fn = Fn<int32_t (*)(char16_t*, int32_t)>("NxLastErrorText");
    int32_t length = fn(nullptr, 0);
    String text(static_cast<size_t>(length), u'#');
    EXPECT_EQ(length, fn(text.data(), length * 2));
    return text;
  };
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"ExportPath")->SetAsString(u"/tmp/x");
  TBytes blob = params->SaveToBytes();
  ASSERT_EQ(1, Init(blob));
  EXPECT_EQ(u"", lastError());
  const TBytes before = Properties();

  TBytes damaged(blob.begin(), blob.begin() + static_cast<long>(blob.size() / 2));
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, Init(damaged));
  const std::string reported = testing::internal::GetCapturedStderr();
  // No log is configured for the module here: the report goes to standard error, and
  // the same text is kept as the last error.
  const String text = lastError();
  EXPECT_EQ(0u, text.find(u"SK_TarvoBanka: InitDriverProperties (")) << StringToUtf8(text);
  EXPECT_NE(std::string::npos, reported.find(StringToUtf8(text))) << reported;
  // The settings loaded before are kept whole, with nothing added.
  EXPECT_EQ(before, Properties());
  // The next call that does not fail clears the text.
  EXPECT_EQ(u"", lastError());

  // A short buffer receives the text's first characters; the result is its whole length.
  testing::internal::CaptureStderr();
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(blob.data(), -1));
  testing::internal::GetCapturedStderr();
  char16_t head[4];
  const String whole = lastError();
  EXPECT_EQ(static_cast<int32_t>(whole.size()), Fn<int32_t (*)(char16_t*, int32_t)>("NxLastErrorText")(head, 8));
  EXPECT_EQ(whole.substr(0, 4), String(head, 4));
}

TEST_F(ModuleExports, NonVisualMessagesAndResultState) {
  const String missing = MissingImportFile();
  EXPECT_EQ(0, Fn<int32_t (*)()>("ReceiveBankStatement")());
  std::unique_ptr<TNxParameters> params = PropertiesTree();
  EXPECT_EQ(u"N", params->ParamAsString(u"Result_State", u""));
  EXPECT_EQ(u"Súbor " + missing + u" neexistuje.", params->ParamAsString(u"ErrorMessage_NV", u""));
  EXPECT_EQ(0, Fn<int32_t (*)(const char16_t*, const char16_t*)>("SetExtraProperty")(nullptr, u"x"));
}

TEST_F(ModuleExports, SendPaymentOrderFailureIsRecorded) {
  const char order[] = "<PaymentOrder><Rows></Rows>";  // not well formed
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")(order, sizeof order - 1));
  std::unique_ptr<TNxParameters> params = PropertiesTree();
  EXPECT_EQ(u"N", params->ParamAsString(u"Result_State", u""));
  EXPECT_EQ(0u, params->ParamAsString(u"ErrorMessage_NV", u"").find(u"Pri exporte platobného príkazu došlo k chybe:\r\n"));
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")(nullptr, 10));
}

TEST_F(ModuleExports, EditPropertiesCancelledAddsTheDialogKeys) {
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"Result_State")->SetAsString(u"N");
  ASSERT_EQ(1, Init(params->SaveToBytes()));
  // The module's console dialogs write to standard error and read nothing here.
  EXPECT_EQ(1, Fn<int32_t (*)()>("EditProperties")());
  std::unique_ptr<TNxParameters> back = PropertiesTree();
  EXPECT_EQ(u"N", back->ParamAsString(u"Result_State", u""));
  EXPECT_EQ(0, back->ParamAsInteger(u"StatementFileAfterProcess", -1));
  EXPECT_TRUE(back->ParamExist(u"StatementFileMoveToDirectory"));
}

TEST_F(ModuleExports, NonVisualModeLoadsNoWindowSystemLibrary) {
  // A display is there (the one of the run, or one named for the test): the non-visual
  // mode still opens none and loads no SDL.
  const char* display = std::getenv("DISPLAY");
  nx_test::TEnvGuard env("DISPLAY", std::string(display && *display ? display : ":0"));
  ASSERT_EQ(1, Init(TBytes()));
  EXPECT_EQ(1, Fn<int32_t (*)()>("EditProperties")());
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")(nullptr, 10));
  Fn<int32_t (*)()>("ReceiveBankStatement")();
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps.good());
  std::string line, sdl;
  while (std::getline(maps, line))
    if (line.find("libSDL2") != std::string::npos) sdl = line;
  EXPECT_EQ(sdl, "") << "the non-visual mode loaded SDL";
}

TEST_F(ModuleExports, ReceivedDataStaysAfterAFailure) {
  // Whatever an earlier receive left (nothing, or another test's statement) stays.
  auto getReceived = Fn<int32_t (*)(void*, int32_t)>("GetReceivedData");
  TBytes before(1 << 16), after(1 << 16, 0xEE);
  const int32_t size = getReceived(before.data(), static_cast<int32_t>(before.size()));
  ASSERT_LT(size, static_cast<int32_t>(before.size()));
  EXPECT_EQ(0, Fn<int32_t (*)()>("ReceiveBankStatement")());
  EXPECT_EQ(size, getReceived(after.data(), static_cast<int32_t>(after.size())));
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + size, after.begin()));
  EXPECT_EQ(0, getReceived(nullptr, 8));
  EXPECT_EQ(0, getReceived(after.data(), -1));
}

// Buffers the host should not give are refused with 0 and nothing written beyond the blob;
// a blob replaces the settings whole; the dialog's two statement-file keys are looked up by
// name and data type, so a string-typed action gains an integer beside it.
TEST_F(ModuleExports, HostileBuffersReplacedSettingsAndTypedDialogKeys) {
  auto getName = Fn<int32_t (*)(char16_t*, int32_t)>("GetDriverName");
  char16_t big[40];
  std::fill(std::begin(big), std::end(big), u'#');
  EXPECT_EQ(10, getName(big, 80));
  EXPECT_EQ(u'#', big[10]);
  EXPECT_EQ(0, getName(nullptr, 20));
  EXPECT_EQ(0, getName(big, 0));
  Fn<void (*)(void*)>("GetDriverID")(nullptr);
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(nullptr, 5));
  EXPECT_EQ(0, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(nullptr, 100));
  EXPECT_EQ(0, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(big, 0));
  EXPECT_EQ(0, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(big, -5));
  const int32_t size = Fn<int32_t (*)()>("GetPropertiesSize")();
  TBytes blob(static_cast<size_t>(size) + 10, 0xEE);
  EXPECT_EQ(size, Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(blob.data(), size + 10));
  EXPECT_EQ(0xEE, blob[static_cast<size_t>(size)]);
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")(nullptr, 0));
  EXPECT_EQ(0, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")("x", -1));
  EXPECT_EQ(0, Extra(nullptr, u""));
  EXPECT_EQ(0, Fn<int32_t (*)(const char16_t*, const char16_t*)>("SetExtraProperty")(u"RunVisual", nullptr));
  // Loading a blob replaces what was there; SupportNonVisualExecution is set to 11 again.
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtInteger, u"SupportNonVisualExecution")->SetAsInteger(3);
  params->NewFromDataType(dtString, u"A")->SetAsString(u"1");
  ASSERT_EQ(1, Init(params->SaveToBytes()));
  std::unique_ptr<TNxParameters> other(NxCreate<TNxParameters>());
  other->NewFromDataType(dtString, u"B")->SetAsString(u"2");
  ASSERT_EQ(1, Init(other->SaveToBytes()));
  std::unique_ptr<TNxParameters> back = PropertiesTree();
  EXPECT_FALSE(back->ParamExist(u"A"));
  EXPECT_EQ(u"2", back->ParamAsString(u"B", u""));
  EXPECT_EQ(2, back->Count());
  ASSERT_EQ(1, Init(params->SaveToBytes()));
  back = PropertiesTree();
  EXPECT_EQ(11, back->ParamAsInteger(u"SupportNonVisualExecution", 0));
  EXPECT_EQ(2, back->Count());
  std::unique_ptr<TNxParameters> typed(NxCreate<TNxParameters>());
  typed->NewFromDataType(dtString, u"StatementFileAfterProcess")->SetAsString(u"1");
  typed->NewFromDataType(dtInteger, u"statementfilemovetodirectory")->SetAsInteger(7);
  ASSERT_EQ(1, Init(typed->SaveToBytes()));
  EXPECT_EQ(1, Fn<int32_t (*)()>("EditProperties")());
  back = PropertiesTree();
  ASSERT_EQ(5, back->Count());
  EXPECT_EQ(dtString, back->Params(0)->DataType());
  EXPECT_EQ(u"1", back->Params(0)->GetAsString());
  EXPECT_EQ(dtInteger, back->Params(1)->DataType());
  EXPECT_EQ(dtInteger, back->Params(3)->DataType());
  EXPECT_EQ(0, back->Params(3)->GetAsInteger());
  EXPECT_EQ(dtString, back->Params(4)->DataType());
  EXPECT_EQ(u"", back->Params(4)->GetAsString());
}

}  // namespace

namespace {

using nx_test::ReadFile;

class ModuleRoads : public ModuleExports {
 protected:
  void SetUp() override {
    ModuleExports::SetUp();
    fs::create_directories(fRoot / "export");
  }
  String P(const fs::path& aPath) const { return Utf8ToString(aPath.string()); }
  // The example statement in the import folder, read as the fixed statement file of the
  // settings: extra properties stay for the module's life, and the settings' fixed file
  // wins over them.
  void InitExampleStatement() {
    fs::copy_file(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo", ImportFolder() / "st.abo");
    std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
    params->NewFromDataType(dtString, u"ImportPath")->SetAsString(P(ImportFolder()));
    params->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
    params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(u"st.abo");
    params->NewFromDataType(dtBoolean, u"TrimZeros")->SetAsBoolean(true);
    ASSERT_EQ(1, Init(params->SaveToBytes()));
  }
  // Settings that write the example order's files into the export folder as 05030012.DEX, ...
  void InitExportSettings() const {
    std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
    params->NewFromDataType(dtString, u"ExportPath")->SetAsString(P(fRoot / "export"));
    params->NewFromDataType(dtString, u"CustomerNumber")->SetAsString(u"12");
    params->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"DEX");
    ASSERT_EQ(1, Init(params->SaveToBytes()));
  }
  nx_test::TTempFolder fTemp{"tarvo_roads"};
  fs::path fRoot = fTemp.Root();
};

TEST_F(ModuleRoads, PaymentOrderWritesLocalAndForeignFiles) {
  InitExportSettings();
  std::string order = ReadFile(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml");
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(1, Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder")(order.data(), static_cast<int32_t>(order.size())));
  std::string local = ReadFile(fRoot / "export" / "05030012.DEX");
  std::string foreign = ReadFile(fRoot / "export" / "05030012_01.DEX");
  ASSERT_EQ(2u * 183u, local.size());
  EXPECT_EQ("000001112403059630   0200   000000000123450240307000000030800020240310000000000000000200014539900000012345"
            "67890" + std::string(70, ' ') + "\r\n",
            local.substr(0, 183));
  // The second row's account 19-2000145399/0900: its prefix and its number, each in its field.
  EXPECT_EQ("000019" "2000145399" + std::string(70, ' ') + "\r\n", local.substr(183 + 95));
  ASSERT_EQ(369u, foreign.size());
  EXPECT_EQ("INT00000120240305COMMERZBANK", foreign.substr(0, 28));
  EXPECT_NE(std::string::npos, foreign.find("MULLER SOFTWARE GMBH"));
  EXPECT_EQ("000000000009999USD2000145399", foreign.substr(297, 28));
  EXPECT_EQ("BENURGDE\r\n", foreign.substr(359));
  std::unique_ptr<TNxParameters> back = PropertiesTree();
  EXPECT_FALSE(back->ParamExist(u"Result_State"));
  const String messages = back->ParamAsString(u"ErrorMessage_NV", u"");
  EXPECT_EQ(String(u"Bol vytvorený súbor s platobnými príkazmi:\r\n") + P(fRoot / "export" / "05030012.DEX") +
                u"\r\nBol vytvorený súbor s platobnými príkazmi:\r\n" + P(fRoot / "export" / "05030012_01.DEX"),
            messages);
}

// Both export names are had before either file is written: with one free name left for
// the order's two files, nothing is written and the export says why; once two are free,
// the local file takes the first and the foreign file the second.
TEST_F(ModuleRoads, ExportNamesAreAllOrNothing) {
  InitExportSettings();
  auto name = [](int ACounter) {
    char text[32];
    std::snprintf(text, sizeof text, ACounter == 0 ? "05030012.DEX" : "05030012_%02d.DEX", ACounter);
    return std::string(text);
  };
  for (int counter = 0; counter <= 98; ++counter) std::ofstream(fRoot / "export" / name(counter)) << "earlier";
  auto listing = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(fRoot / "export"))
      files[e.path().filename().string()] = ReadFile(e.path());
    return files;
  };
  const auto before = listing();
  const std::string order = ReadFile(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml");
  auto send = Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder");
  EXPECT_EQ(0, send(order.data(), static_cast<int32_t>(order.size())));
  std::unique_ptr<TNxParameters> back = PropertiesTree();
  EXPECT_EQ(u"N", back->ParamAsString(u"Result_State", u""));
  EXPECT_EQ(u"Pri exporte platobného príkazu došlo k chybe:\r\nPre súbor " + P(fRoot / "export" / "05030012.DEX") +
                u" nie je možné nájsť voľný názov.",
            back->ParamAsString(u"ErrorMessage_NV", u""));
  EXPECT_EQ(before, listing());

  fs::remove(fRoot / "export" / name(50));
  EXPECT_EQ(1, send(order.data(), static_cast<int32_t>(order.size())));
  EXPECT_EQ(2u * 183u, ReadFile(fRoot / "export" / name(50)).size());
  EXPECT_EQ(369u, ReadFile(fRoot / "export" / name(99)).size());
  EXPECT_EQ(before.size() + 1, listing().size());
}

// One local and one foreign payment, each value a field of the export files can hold; a case
// puts one value in place of another (AFrom, its first occurrence, by AValue).
std::string FieldsOrder(const std::string& AFrom = std::string(), const std::string& AValue = std::string()) {
  std::string order =
      "<PaymentOrder><DocDate>20240305</DocDate><DueDate>20240307</DueDate><LocalCurrencyCode>EUR</LocalCurrencyCode>"
      "<BankAccount><BankAccount>2000145399/9630</BankAccount></BankAccount><Rows>"
      "<Row><Amount>12.5</Amount><CurrencyCode>EUR</CurrencyCode><VarSymbol>1234567890</VarSymbol>"
      "<ConstSymbolCode>0308</ConstSymbolCode><SpecSymbol>99</SpecSymbol>"
      "<TargetBankAccount>19-1234567890/0200</TargetBankAccount><PaymentType>1</PaymentType></Row>"
      "<Row><Amount>9.5</Amount><CurrencyCode>USD</CurrencyCode><CountryCode>DE</CountryCode>"
      "<TargetBankAccount>DE89370400440532013000</TargetBankAccount><TargetCompany><Name>M</Name></TargetCompany>"
      "<PaymentType>2</PaymentType></Row></Rows></PaymentOrder>";
  if (!AFrom.empty()) order.replace(order.find(AFrom), AFrom.size(), AValue);
  return order;
}

// A payment file is money: a value that its field cannot hold as it stands (cut, it would be
// another account, symbol or amount), or that is no number or date where the field takes
// one, refuses the whole order with the row and the field named, and nothing is written.
TEST_F(ModuleRoads, OrderValuesTheFilesCannotHoldRefuseTheOrder) {
  InitExportSettings();
  auto send = Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder");
  const std::string good = FieldsOrder();
  ASSERT_EQ(1, send(good.data(), static_cast<int32_t>(good.size())));
  fs::remove_all(fRoot / "export");
  const std::string forty(40, '7');
  struct TCase {
    std::string from, value;
    std::u16string message;  // after "Pri exporte platobného príkazu došlo k chybe:\r\n"
  } cases[] = {
      {"1234567890</Var", "12345678901</Var",
       u"Riadok 1, pole VarSymbol: hodnota \"12345678901\" je dlhšia ako pole v súbore platobného príkazu (dĺžka poľa 10)."},
      {"0308", "03080308031", u"Riadok 1, pole ConstSymbolCode: hodnota \"03080308031\" je dlhšia ako pole"},
      {"<SpecSymbol>99", "<SpecSymbol>99999999999", u"Riadok 1, pole SpecSymbol: hodnota \"99999999999\" je dlhšia"},
      {"19-1234567890/0200", "1234567-1234567890/0200",
       u"Riadok 1, pole TargetBankAccount: účet \"1234567-1234567890/0200\" má predčíslie dlhšie ako pole v súbore "
       u"platobného príkazu (dĺžka poľa 6)."},
      {"19-1234567890/0200", "19-12345678901/0200", u"Riadok 1, pole TargetBankAccount: účet \"19-12345678901/0200\" má číslo"},
      {"19-1234567890/0200", "1234567890/02000200", u"Riadok 1, pole TargetBankAccount: účet \"1234567890/02000200\" má kód banky"},
      {"19-1234567890/0200", "", u"Riadok 1, pole TargetBankAccount: účet nie je zadaný."},
      {"2000145399/9630", "1234567-2000145399/9630", u"Pole BankAccount: účet \"1234567-2000145399/9630\" má predčíslie"},
      {"DE89370400440532013000", forty,
       u"Riadok 2, pole TargetBankAccount: hodnota \"" + Utf8ToString(forty) + u"\" je dlhšia ako pole v súbore "
       u"platobného príkazu (dĺžka poľa 34)."},
      {"USD", "USDX", u"Riadok 2, pole CurrencyCode: hodnota \"USDX\" je dlhšia"},
      {"<CountryCode>DE", "<CountryCode>DEU", u"Riadok 2, pole CountryCode: hodnota \"DEU\" je dlhšia"},
      {"12.5", "-5", u"Riadok 1, pole Amount: suma -5 je záporná."},
      {"9.5", "-0.01", u"Riadok 2, pole Amount: suma -0.01 je záporná."},
      {"12.5", "abc", u"Riadok 1, pole Amount: hodnota nie je číslo."},
      {"12.5", "NaN", u"Riadok 1, pole Amount: hodnota nie je číslo."},
      {"9.5", "INF", u"Riadok 2, pole Amount: hodnota nie je číslo."},
      {"<Amount>12.5</Amount>", "<Amount></Amount>", u"Riadok 1, pole Amount: hodnota nie je číslo."},
      {"<Amount>9.5</Amount>", "", u"Riadok 2, pole Amount: hodnota nie je číslo."},
      {"12.5", "1e300", u"Riadok 1, pole Amount: Suma "},
      {"12.5", "92233720368547758.07", u"Riadok 1, pole Amount: Suma "},
      {"20240305", "20240230", u"Pole DocDate: hodnota nie je platný dátum v tvare rrrrmmdd."},
      {"20240305", "00000000", u"Pole DocDate: hodnota nie je platný dátum v tvare rrrrmmdd."},
      {"<DocDate>20240305</DocDate>", "", u"Pole DocDate: hodnota nie je platný dátum v tvare rrrrmmdd."},
      {"20240307", "abc", u"Pole DueDate: hodnota nie je platný dátum v tvare rrrrmmdd."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.value);
    const std::string order = FieldsOrder(c.from, c.value);
    fs::create_directories(fRoot / "export");
    EXPECT_EQ(0, send(order.data(), static_cast<int32_t>(order.size())));
    std::unique_ptr<TNxParameters> back = PropertiesTree();
    EXPECT_EQ(u"N", back->ParamAsString(u"Result_State", u""));
    const String message = back->ParamAsString(u"ErrorMessage_NV", u"");
    EXPECT_EQ(0u, message.find(u"Pri exporte platobného príkazu došlo k chybe:\r\n" + c.message)) << StringToUtf8(message);
    EXPECT_TRUE(fs::is_empty(fRoot / "export"));
    fs::remove_all(fRoot / "export");
  }
}

TEST_F(ModuleRoads, StatementPlainZippedAndKeptAfterAFailure) {
  InitExampleStatement();
  int32_t size = Fn<int32_t (*)()>("ReceiveBankStatement")();
  ASSERT_GT(size, 0);
  std::string document(static_cast<size_t>(size), '\0');
  ASSERT_EQ(size, Fn<int32_t (*)(void*, int32_t)>("GetReceivedData")(document.data(), size));
  String text(reinterpret_cast<const char16_t*>(document.data()), document.size() / 2);
  EXPECT_EQ(0u, text.find(u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>"));
  EXPECT_NE(String::npos, text.find(u"<ExternalNumber>012</ExternalNumber>"));
  EXPECT_NE(String::npos, text.find(u"<Amount>2500</Amount><CurrencyCode>CZK</CurrencyCode>"));
  // A failing second import keeps the first document.
  fs::remove(ImportFolder() / "st.abo");
  EXPECT_EQ(0, Fn<int32_t (*)()>("ReceiveBankStatement")());
  EXPECT_EQ(size, Fn<int32_t (*)(void*, int32_t)>("GetReceivedData")(document.data(), size));
}


// The host's buffer gets the document's bytes and nothing beyond them, whatever its size
// and however often it asks: a buffer of the whole document or larger is written into
// directly, a shorter one gets the document's first bytes, and afterwards a whole read
// gives the same bytes again.
TEST_F(ModuleRoads, ReceivedDataFillsBuffersOfEverySizeWithTheSameBytes) {
  InitExampleStatement();
  auto getReceived = Fn<int32_t (*)(void*, int32_t)>("GetReceivedData");
  constexpr uint8_t kGuard = 0xA5;
  constexpr size_t kSlack = 16;
  // The bytes handed into a buffer of ASize bytes at an odd address (the host's buffer
  // is bytes), and that nothing around it changed.
  auto fetch = [&](int32_t ASize) {
    std::string buffer(static_cast<size_t>(ASize) + kSlack + 1, static_cast<char>(kGuard));
    const int32_t got = getReceived(buffer.data() + 1, ASize);
    EXPECT_EQ(static_cast<char>(kGuard), buffer[0]);
    EXPECT_EQ(std::string(kSlack, static_cast<char>(kGuard)), buffer.substr(static_cast<size_t>(ASize) + 1)) << ASize;
    return buffer.substr(1, static_cast<size_t>(std::max(got, 0)));
  };
  std::string reference;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int32_t size = Fn<int32_t (*)()>("ReceiveBankStatement")();
    ASSERT_GT(size, 100);
    // The first round asks for the whole document first, the second for a part first.
    const int32_t first[2][5] = {{size, size + 6, size - 2, 1, size}, {size - 2, size, 0, size + 6, size}};
    for (int32_t asked : first[round]) {
      SCOPED_TRACE(asked);
      const std::string got = fetch(asked);
      if (reference.empty()) reference = got;
      ASSERT_EQ(static_cast<size_t>(size), reference.size());
      EXPECT_EQ(reference.substr(0, static_cast<size_t>(std::min(asked, size))), got);
    }
  }
  const String text(reinterpret_cast<const char16_t*>(reference.data()), reference.size() / 2);
  EXPECT_EQ(0u, text.find(u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n<WEXO-QV-BankStatement>"));
  const String tail = u"</WEXO-QV-BankStatement>\r\n";
  EXPECT_EQ(text.size() - tail.size(), text.find(tail));
}

// One local and one foreign row; AText is the local row's description (no field of the
// file) and the foreign row's beneficiary name and street, AAmount both amounts.
std::string HostileOrder(const std::string& AHead, const std::string& AAmount, const std::string& AText) {
  return AHead + "<PaymentOrder><DocDate>20240305</DocDate><DueDate>20240307</DueDate>"
                 "<LocalCurrencyCode>EUR</LocalCurrencyCode><BankAccount><BankAccount>2000145399/9630</BankAccount>"
                 "</BankAccount><Rows><Row><Amount>" +
         AAmount + "</Amount><CurrencyCode>EUR</CurrencyCode><Description>" + AText +
         "</Description><TargetBankAccount>1234567890/0200</TargetBankAccount><PaymentType>1</PaymentType></Row>"
         "<Row><Amount>" +
         AAmount + "</Amount><CurrencyCode>usd</CurrencyCode><CountryCode>DE</CountryCode>"
                   "<TargetBankAccount>DE89370400440532013000</TargetBankAccount><TargetCompany><Name>" +
         AText + "</Name><Street>" + AText + "</Street></TargetCompany><PaymentType>2</PaymentType></Row></Rows></PaymentOrder>";
}

// Hostile payment orders through the export: broken or wrongly encoded documents and amounts
// that are no amount to pay are refused with the export's message and write nothing;
// over-long free texts, accents and characters outside the code page keep every line at its
// width.
TEST_F(ModuleRoads, HostilePaymentOrders) {
  InitExportSettings();
  auto send = Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder");
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string cp1250 = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
  const std::string longText = std::string(300, 'x') + "\xC5\xBD\xC4\xBE\xF0\x9F\x98\x80";  // ...Žľ and an emoji
  // The field holds the hundredths cut toward zero.
  struct TCase {
    const char* what;
    std::string bytes;
    const char* amount;  // nullptr: refused, nothing written
  } cases[] = {
      {"empty", "", nullptr},
      {"truncated", HostileOrder(utf8, "1.5", "x").substr(0, 150), nullptr},
      {"not UTF-8 as declared", HostileOrder(utf8, "1.5", "Ko\x9Aice"), nullptr},
      {"code page as declared", HostileOrder(cp1250, "1.5", "Ko\x9Aice \x8E"), "000000000000150"},
      {"letters for an amount", HostileOrder(utf8, "abc", "x"), nullptr},
      {"NaN for an amount", HostileOrder(utf8, "NaN", "x"), nullptr},
      {"infinite amount", HostileOrder(utf8, "INF", "x"), nullptr},
      {"amount beyond doubles", HostileOrder(utf8, "1e400", "x"), nullptr},
      {"tiny amount", HostileOrder(utf8, "1e-400", "x"), "000000000000000"},
      {"negative amount", HostileOrder(utf8, "-0.29", "x"), nullptr},
      {"hundredths cut", HostileOrder(utf8, "12.349", "x"), "000000000001234"},
      {"largest amount of the field", HostileOrder(utf8, "9999999999999.99", "x"), "999999999999999"},
      {"over-long texts", HostileOrder(utf8, "1.5", longText), "000000000000150"},
      {"markup in texts", HostileOrder(utf8, "1.5", "&lt;a&gt;&amp;&#x1F600;&#xA0;"), "000000000000150"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(fRoot / "export");
    fs::create_directories(fRoot / "export");
    const int32_t result = send(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    std::unique_ptr<TNxParameters> back = PropertiesTree();
    if (!c.amount) {
      EXPECT_EQ(0, result);
      EXPECT_EQ(u"N", back->ParamAsString(u"Result_State", u""));
      EXPECT_EQ(0u, back->ParamAsString(u"ErrorMessage_NV", u"").find(u"Pri exporte platobného príkazu došlo k chybe:\r\n"))
          << StringToUtf8(back->ParamAsString(u"ErrorMessage_NV", u""));
      EXPECT_TRUE(fs::is_empty(fRoot / "export"));
      continue;
    }
    EXPECT_EQ(1, result) << StringToUtf8(back->ParamAsString(u"ErrorMessage_NV", u""));
    const std::string local = ReadFile(fRoot / "export" / "05030012.DEX");
    const std::string foreign = ReadFile(fRoot / "export" / "05030012_01.DEX");
    ASSERT_EQ(183u, local.size());
    ASSERT_EQ(369u, foreign.size());
    EXPECT_EQ("\r\n", local.substr(181));
    EXPECT_EQ("\r\n", foreign.substr(367));
    EXPECT_EQ(std::string::npos, local.substr(0, 181).find_first_of("\r\n"));
    EXPECT_EQ(std::string::npos, foreign.substr(0, 367).find_first_of("\r\n"));
    EXPECT_EQ(c.amount, local.substr(28, 15));
    EXPECT_EQ(c.amount, foreign.substr(3 + 6 + 8 + 8 * 35, 15));
    if (std::string(c.what) == "code page as declared") {
      EXPECT_EQ("KOSICE Z", foreign.substr(3 + 6 + 8 + 4 * 35, 8));
    }
    if (std::string(c.what) == "over-long texts") {
      EXPECT_EQ(std::string(35, 'X'), foreign.substr(3 + 6 + 8 + 4 * 35, 35));
      EXPECT_EQ(std::string(35, 'X'), foreign.substr(3 + 6 + 8 + 5 * 35, 35));
    }
  }
}

// Hostile statement bytes through the exports: the largest amounts of both amount fields,
// zero bytes and control characters in texts, binary garbage and a cut UTF-16 file give a
// document (with the rows read before a bad line) and never a crash.
TEST_F(ModuleRoads, HostileStatementBytes) {
  std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtString, u"ImportPath")->SetAsString(P(ImportFolder()));
  params->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
  params->NewFromDataType(dtString, u"DefaultImportFileName")->SetAsString(u"st.abo");
  ASSERT_EQ(1, Init(params->SaveToBytes()));
  auto item = [](const std::string& AAmount, const std::string& ADescription, const std::string& AExtension) {
    std::string line = "075" + std::string(125, ' ');
    line.replace(48, 12, AAmount);
    line[60] = '2';
    line.replace(97, ADescription.size(), ADescription);
    line.replace(122, 6, "150524");
    return line + AExtension + "\r\n";
  };
  struct TCase {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> found;  // texts the document holds
  } cases[] = {
      {"largest amounts",
       item("999999999999", "a", "") + item("000000000001", "b", "    CZK9999999999999"),
       {u"<Amount>9999999999.99</Amount><CurrencyCode>EUR</CurrencyCode>",
        u"<Amount>99999999999.99</Amount><CurrencyCode>CZK</CurrencyCode>"}},
      {"zero bytes and controls", item("000000000100", std::string("x\0y\x01z\x1F", 6), ""), {u"<Description>xyz"}},
      {"binary garbage", std::string("\xFF\xFE\x00\xD8\x00\x00\x80\x81\x075", 9), {u"<Rows"}},
      {"cut UTF-16 file", std::string("\xFF\xFE" "0\0" "7\0" "5\0" "x", 9), {u"<Rows"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(ImportFolder() / "st.abo", std::ios::binary | std::ios::trunc) << c.bytes;
    const int32_t size = Fn<int32_t (*)()>("ReceiveBankStatement")();
    ASSERT_GT(size, 0) << StringToUtf8(PropertiesTree()->ParamAsString(u"ErrorMessage_NV", u""));
    std::string document(static_cast<size_t>(size), '\0');
    ASSERT_EQ(size, Fn<int32_t (*)(void*, int32_t)>("GetReceivedData")(document.data(), size));
    const String text(reinterpret_cast<const char16_t*>(document.data()), document.size() / 2);
    for (const auto& f : c.found) EXPECT_NE(String::npos, text.find(f)) << StringToUtf8(text);
    EXPECT_EQ(String::npos, text.find(u'\0'));
  }
}
}  // namespace
