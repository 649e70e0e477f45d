#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURFunc.h"
#include "base/lib/vur/uVURObj.h"
#include "nx/zud/iNRLPCharBuffers.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class DriverUtilTest : public ::testing::Test {
 protected:
  String P(const std::string& rel) const { return Utf8ToString((fDir / rel).string()); }
  void Touch(const std::string& rel, const std::string& text = "x") { std::ofstream(fDir / rel) << text; }
  nx_test::TTempFolder fTemp{"vurutil"};
  fs::path fDir = fTemp.Root();
  nx_test::TEnvGuard fData{"XDG_DATA_HOME", (fDir / "data").string()};
};

TEST(CharBuffers, CopyChecksTheCapacity) {
  char16_t* buf = NRLPCharStringBuff::MakeBuffer(5);
  EXPECT_EQ(NRLPCharStringBuff::CopyStringToBuffer(u"Tarvo", buf, 5), 5);
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(buf), u"Tarvo");
  try {
    NRLPCharStringBuff::CopyStringToBuffer(u"Tarvo", buf, 4);
    FAIL();
  } catch (const NRLPCharStringBuff::ENRLTooSmallBuffer& e) {
    EXPECT_EQ(e.Message(),
              u"Buffer pre zápis reťazca je príliš malý. Veľkosť buffera je 4 znakov. Pokus o zápis 5 znakov");
  }
  NRLPCharStringBuff::FreeBuffer(buf);
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(nullptr), u"");
}

TEST(VURUtil, SymbolsAndAccounts) {
  EXPECT_TRUE(CFxVURUtil::BankAccountIsEmpty(u"  /  "));
  EXPECT_TRUE(CFxVURUtil::BankAccountIsEmpty(u""));
  EXPECT_FALSE(CFxVURUtil::BankAccountIsEmpty(u"123/0900"));
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"0000000000"), u"");
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"000000000012"), u"");  // first ten are zeros
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"12345"), u"12345");
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"12345678901"), u"1234567890");
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u""), u"");
}

TEST_F(DriverUtilTest, RunCommandFillsPlaceholdersPerArgumentWithoutAShell) {
  fs::create_directories(fDir / "with space");
  TNxCommandResult r = RunCommand(u"touch %1 %2$(id).txt", P("with space/"), u"out.abo");
  EXPECT_TRUE(r.Run);
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(fs::exists(fDir / "with space" / "out.abo"));
  EXPECT_TRUE(fs::exists(fDir / "with space" / "$(id).txt"));  // literal, not run
  EXPECT_FALSE(RunCommand(u"   ", P(""), u"").Run);
  TNxCommandResult missing = RunCommand(u"/no/such/program %3", P(""), u"a");
  EXPECT_TRUE(missing.Run);
  EXPECT_FALSE(missing.Started);
  EXPECT_EQ(missing.NotStarted, u"the program \"/no/such/program\" could not be started");
  EXPECT_EQ(r.NotStarted, u"");
  EXPECT_EQ(RunCommand(u"false", P(""), u"").ExitCode, 1);
  // A template that cannot be split into arguments is a command that was not started.
  TNxCommandResult unsplit = RunCommand(u"touch 'unclosed", P(""), u"");
  EXPECT_TRUE(unsplit.Run);
  EXPECT_FALSE(unsplit.Started);
  EXPECT_EQ(unsplit.NotStarted,
            u"the command \"touch 'unclosed\" cannot be split into arguments: Unterminated ' quote in command line");
}

TEST_F(DriverUtilTest, KeepMoveAndDeleteStatementFiles) {
  Touch("vypis.abo");
  TNxStatementFileAction a;
  a.ProcessedAll = true;
  a.StatementFileName = P("vypis.abo");
  a.ActionType = 0;
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "vypis.abo"));

  a.ActionType = 1;
  a.StatementMoveFolder = P("archiv");
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "archiv" / "vypis.abo"));
  EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));

  // A file of that name in the target: the statement stays where it is.
  Touch("vypis.abo", "new");
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "vypis.abo"));

  // A relative folder is refused.
  a.StatementMoveFolder = u"relativ";
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));

  a.ActionType = 2;
  a.ProcessedAll = false;
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  a.ProcessedAll = true;
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));
  EXPECT_TRUE(fs::exists(fDir / "data" / "Trash" / "files" / "vypis.abo"));
  EXPECT_TRUE(fs::exists(fDir / "data" / "Trash" / "info" / "vypis.abo.trashinfo"));
}

TEST_F(DriverUtilTest, ZippedStatementMovesWithItsArchive) {
  Touch("vypis.abo");
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("vypis.zip"), zfomWrite);
    z->AddBytes(TBytes{'x'}, u"vypis.abo");
  }
  TNxStatementFileAction a;
  a.ProcessedAll = true;
  a.StatementFileName = P("vypis.abo");
  a.ActionType = 1;
  a.StatementMoveFolder = P("archiv");
  a.Zipped = true;
  a.ZippedFileName = P("vypis.zip");
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "archiv" / "vypis.zip"));
  // An automatic call leaves the archive alone.
  Touch("vypis.abo");
  {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P("vypis.zip"), zfomWrite);
    z->AddBytes(TBytes{'x'}, u"vypis.abo");
  }
  a.StatementMoveFolder = P("archiv2");
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, true));
  EXPECT_TRUE(fs::exists(fDir / "vypis.zip"));
}

TEST(VURUtil, AppendParamTextAndErrorMessages) {
  TNxVURParametersPtr params = NewVURParameters();
  AddErrorMessageNV(params.get(), u"Prvá chyba");
  EXPECT_EQ(params->ParamAsString(u"ErrorMessage_NV", u"?"), u"Prvá chyba");
  AddErrorMessageNV(params.get(), u"Druhá chyba");
  EXPECT_EQ(params->ParamAsString(u"errormessage_nv", u"?"), u"Prvá chyba\r\nDruhá chyba");
  EXPECT_EQ(params->Count(), 1);

  // A blank old text is kept and followed by the new text without a line break.
  params->GetOrCreateParam(dtString, u"Info")->SetAsString(u"   ");
  AppendParamText(params.get(), u"text", u"Info");
  EXPECT_EQ(params->ParamAsString(u"Info", u"?"), u"   text");
  AppendParamText(params.get(), u"more", u"Info");
  EXPECT_EQ(params->ParamAsString(u"Info", u"?"), u"   text\r\nmore");
  AppendParamText(nullptr, u"text", u"Info");  // nothing to append to
}

TEST_F(DriverUtilTest, ExistsDefaultImportFileName) {
  Touch("vypis.abo");
  TNxVURParametersPtr params = NewVURParameters();
  String name = u"unchanged";
  // Any of the three settings missing: false, the name left alone.
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  params->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"  vypis.abo ");
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"unchanged");

  params->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(u" " + P("") + u" ");
  EXPECT_TRUE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, P("vypis.abo"));
  params->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(Utf8ToString(fDir.string()));  // no trailing slash
  EXPECT_TRUE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, P("vypis.abo"));

  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"chyba.abo");
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"");

  name = u"unchanged";
  params->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(false);
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"vypis.abo");
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"unchanged");
}

}  // namespace
