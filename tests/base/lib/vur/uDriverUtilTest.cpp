/*
 * Exercises the helpers a bank driver leans on: copying text into raw UTF-16 buffers, running an
 * external command from a template, finding a default import file, collecting messages in a
 * parameter set, and keeping, moving or deleting a statement file once it is processed. File tests
 * run in a fixture whose temporary folder also stands in for the user's data home, so the trash
 * can be inspected there. Several tests reuse one action or parameter object from step to step, so
 * the order of their steps matters. Two rules are also compared with a second, independent wording
 * of them over random texts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURFunc.h"
#include "base/lib/vur/uVURObj.h"
#include "nx/zud/runtime/iNRLPCharBuffers.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The members depend on their declaration order: the temporary folder must exist before fDir
// copies its root, and fDir before XDG_DATA_HOME is pointed at "data" inside it. Reordering them
// would read a member that is not yet built.
class DriverUtilTest : public ::testing::Test {
 protected:
  // An empty rel gives the folder with a trailing separator, because path / "" appends one. The
  // import path tests rely on that form.
  String P(const std::string& rel) const { return Utf8ToString((fDir / rel).string()); }
  // The temporary stream is closed at the end of the statement, so the text is on disk when Touch
  // returns. An existing file is overwritten, and the parent folder must already exist.
  void Touch(const std::string& rel, const std::string& text = "x") { std::ofstream(fDir / rel) << text; }
  nx_test::TTempFolder fTemp{"vurutil"};
  fs::path fDir = fTemp.Root();
  nx_test::TEnvGuard fData{"XDG_DATA_HOME", (fDir / "data").string()};
};

TEST(CharBuffers, CopyChecksTheCapacity) {
  char16_t* buf = NRLPCharStringBuff::MakeBuffer(5);
  // The capacity counts characters without the closing zero: the five of "Tarvo" fit a capacity of
  // 5.
  EXPECT_EQ(NRLPCharStringBuff::CopyStringToBuffer(u"Tarvo", buf, 5), 5);
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(buf), u"Tarvo");
  try {
    NRLPCharStringBuff::CopyStringToBuffer(u"Tarvo", buf, 4);
    // Reached only when the copy did not throw; FAIL then leaves the test at once.
    FAIL();
  } catch (const NRLPCharStringBuff::ENRLTooSmallBuffer& e) {
    EXPECT_EQ(e.Message(),
              u"Buffer pre zápis reťazca je príliš malý. Veľkosť buffera je 4 znakov. Pokus o zápis 5 znakov");
  }
  // FreeBuffer takes the pointer by reference and clears it, so a freed buffer cannot be read
  // through the same variable.
  NRLPCharStringBuff::FreeBuffer(buf);
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(nullptr), u"");
}

TEST(VURUtil, SymbolsAndAccounts) {
  // Outer blanks are dropped first, which leaves "/": a separator with neither an account number
  // nor a bank code.
  EXPECT_TRUE(CFxVURUtil::BankAccountIsEmpty(u"  /  "));
  EXPECT_TRUE(CFxVURUtil::BankAccountIsEmpty(u""));
  EXPECT_FALSE(CFxVURUtil::BankAccountIsEmpty(u"123/0900"));
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"0000000000"), u"");
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"000000000012"), u"");  // first ten are zeros
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"12345"), u"12345");
  // Only the first ten characters are kept, so the eleventh, the last "1", is lost.
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u"12345678901"), u"1234567890");
  EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(u""), u"");
}

TEST_F(DriverUtilTest, RunCommandFillsPlaceholdersPerArgumentWithoutAShell) {
  fs::create_directories(fDir / "with space");
  // %1 becomes the folder joined with the file name and %2 the folder alone, so the second
  // argument ends in "with space/$(id).txt". The blank in the folder does not split an argument.
  TNxCommandResult r = RunCommand(u"touch %1 %2$(id).txt", P("with space/"), u"out.abo");
  EXPECT_TRUE(r.Run);
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(fs::exists(fDir / "with space" / "out.abo"));
  EXPECT_TRUE(fs::exists(fDir / "with space" / "$(id).txt"));  // literal, not run
  // A blank template means there is no command at all, which Run tells apart from a command that
  // was tried and failed.
  EXPECT_FALSE(RunCommand(u"   ", P(""), u"").Run);
  TNxCommandResult missing = RunCommand(u"/no/such/program %3", P(""), u"a");
  EXPECT_TRUE(missing.Run);
  EXPECT_FALSE(missing.Started);
  EXPECT_EQ(missing.NotStarted, u"the program \"/no/such/program\" could not be started");
  EXPECT_EQ(r.NotStarted, u"");
  // A program that starts and then fails is reported through its exit code, not through Started.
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
  // False here means that the file was neither moved nor deleted, not that an error occurred.
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "vypis.abo"));

  a.ActionType = 1;
  a.StatementMoveFolder = P("archiv");
  // The folder "archiv" does not exist yet, so the move has to create it.
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "archiv" / "vypis.abo"));
  EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));

  // A file of that name in the target: the statement stays where it is.
  Touch("vypis.abo", "new");
  // The move above left a vypis.abo in "archiv", so this second one collides with it and must not
  // overwrite it.
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_TRUE(fs::exists(fDir / "vypis.abo"));

  // A relative folder is refused.
  a.StatementMoveFolder = u"relativ";
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));

  a.ActionType = 2;
  // A statement that was not processed completely must survive even when deletion is asked for.
  // The same call succeeds once the flag is set again.
  a.ProcessedAll = false;
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  a.ProcessedAll = true;
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));
  // Deleting puts the file into the trash under XDG_DATA_HOME, with a matching .trashinfo record,
  // so it can still be restored.
  EXPECT_TRUE(fs::exists(fDir / "data" / "Trash" / "files" / "vypis.abo"));
  EXPECT_TRUE(fs::exists(fDir / "data" / "Trash" / "info" / "vypis.abo.trashinfo"));
}

TEST_F(DriverUtilTest, ZippedStatementMovesWithItsArchive) {
  Touch("vypis.abo");
  {
    // The inner block ends the writer's life before the archive is handled below, as nothing here
    // closes it explicitly.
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
  // A fresh target is needed because "archiv" already holds vypis.zip, and a name collision would
  // hide the effect of the automatic flag.
  a.StatementMoveFolder = P("archiv2");
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, true));
  EXPECT_TRUE(fs::exists(fDir / "vypis.zip"));
}

TEST(VURUtil, AppendParamTextAndErrorMessages) {
  TNxVURParametersPtr params = NewVURParameters();
  AddErrorMessageNV(params.get(), u"Prvá chyba");
  EXPECT_EQ(params->ParamAsString(u"ErrorMessage_NV", u"?"), u"Prvá chyba");
  AddErrorMessageNV(params.get(), u"Druhá chyba");
  // The parameter is found whatever the case of its name, and the second message joins the first
  // after a line break. The count of 1 below proves that no second parameter was made.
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

  // Blanks around both the path and the file name are trimmed before they are joined, otherwise no
  // such file would be found.
  params->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(u" " + P("") + u" ");
  EXPECT_TRUE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, P("vypis.abo"));
  params->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(Utf8ToString(fDir.string()));  // no trailing slash
  EXPECT_TRUE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, P("vypis.abo"));

  // With all three settings present but no such file, the name is cleared. That differs from a
  // missing setting, which leaves the caller's name as it was.
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"chyba.abo");
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"");

  name = u"unchanged";
  // Switched off, the lookup does not touch the name, although the file does exist.
  params->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(false);
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"vypis.abo");
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"unchanged");
}


// The symbol and account rules compared with their definitions over random texts of
// zeros, digits, blanks, slashes and characters beyond the BMP (fixed seed).
TEST(VURUtil, SymbolAndAccountRulesOverRandomTexts) {
  std::mt19937 rng(0x7109);
  // The entries are strings and not single characters because the emoji takes two UTF-16 units.
  // With up to 13 entries a text can reach 26 units.
  const std::u16string alphabet[] = {u"0", u"1", u"9", u" ", u"/", u"\U0001F600", u"\u00E1"};
  for (int round = 0; round < 4000; ++round) {
    std::u16string t;
    int n = int(rng() % 14);
    for (int i = 0; i < n; ++i) t += alphabet[rng() % (sizeof alphabet / sizeof alphabet[0])];
    // The cut is made by UTF-16 units, so it may split a surrogate pair; the expected value splits
    // it in the same way.
    std::u16string head = t.substr(0, 10);
    // An empty head also finds nothing but zeros, so the empty text and a short one such as "000"
    // both expect an empty symbol.
    bool zeros = head.find_first_not_of(u'0') == std::u16string::npos;
    EXPECT_EQ(CFxVURUtil::CorrectSpecSymbol(t), zeros ? std::u16string() : head) << StringToUtf8(t);
    size_t b = t.find_first_not_of(u' '), e = t.find_last_not_of(u' ');
    std::u16string trimmed = b == std::u16string::npos ? std::u16string() : t.substr(b, e - b + 1);
    EXPECT_EQ(CFxVURUtil::BankAccountIsEmpty(t), trimmed.empty() || trimmed == u"/") << StringToUtf8(t);
  }
}

// Capacities and sizes at the extremes: an empty text fits any capacity from zero up,
// a negative capacity holds nothing, and the copy never writes past the capacity.
TEST(CharBuffers, CapacitiesAtTheExtremes) {
  // A capacity of 0 still has room for the closing zero, which is why buf[0] may be read.
  char16_t* buf = NRLPCharStringBuff::MakeBuffer(0);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(buf[0], u'\0');
  EXPECT_EQ(NRLPCharStringBuff::CopyStringToBuffer(u"", buf, 0), 0);
  EXPECT_THROW(NRLPCharStringBuff::CopyStringToBuffer(u"a", buf, 0), NRLPCharStringBuff::ENRLTooSmallBuffer);
  EXPECT_THROW(NRLPCharStringBuff::CopyStringToBuffer(u"", buf, -1), NRLPCharStringBuff::ENRLTooSmallBuffer);
  // INT_MIN would wrap in a check that subtracts from the capacity, and a wrapped value could pass
  // as a large one.
  EXPECT_THROW(NRLPCharStringBuff::CopyStringToBuffer(u"a", buf, INT_MIN), NRLPCharStringBuff::ENRLTooSmallBuffer);
  NRLPCharStringBuff::FreeBuffer(buf);

  // A text beyond the BMP counts its UTF-16 units; the zero after it stays.
  buf = NRLPCharStringBuff::MakeBuffer(3);
  // The emoji counts as two units and "a" as one, which exactly fills the capacity of 3.
  EXPECT_EQ(NRLPCharStringBuff::CopyStringToBuffer(u"\U0001F600a", buf, 3), 3);
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(buf), u"\U0001F600a");
  EXPECT_THROW(NRLPCharStringBuff::CopyStringToBuffer(u"\U0001F600ab", buf, 3), NRLPCharStringBuff::ENRLTooSmallBuffer);
  // The refused copy has left the former text whole, so the length is checked before anything is
  // written.
  EXPECT_EQ(NRLPCharStringBuff::GetStringFormBuffer(buf), u"\U0001F600a");
  NRLPCharStringBuff::FreeBuffer(buf);
  // A variable is needed because FreeBuffer writes null back into its argument.
  char16_t* none = nullptr;
  NRLPCharStringBuff::FreeBuffer(none);  // nothing to free
}

// A blank default name would make the folder itself the file: a folder is no file.
TEST_F(DriverUtilTest, DefaultImportFileNameThatNamesTheFolder) {
  TNxVURParametersPtr params = NewVURParameters();
  params->GetOrCreateParam(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"   ");
  params->GetOrCreateParam(dtString, u"ImportPath")->SetAsString(P(""));
  String name = u"unchanged";
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  // The settings are all present, so the failed lookup clears the name instead of leaving
  // "unchanged".
  EXPECT_EQ(name, u"");
  fs::create_directory(fDir / "sub");
  params->GetOrCreateParam(dtString, u"DefaultImportFileName")->SetAsString(u"sub");
  name = u"unchanged";
  EXPECT_FALSE(CFxVURUtil::ExistsDefaultImportFileName(params.get(), u"ImportPath", name));
  EXPECT_EQ(name, u"");
}


// Action types outside the three do nothing; a missing statement file is not deleted; a
// deleted statement takes its archive along only when the archive holds it alone and the
// call is not automatic.
TEST_F(DriverUtilTest, DeleteOnlyWhatTheActionNamesAndTheArchiveOnlyWhenHandled) {
  // The entries are named vypis0.abo, vypis1.abo and so on, never vypis.abo. The archive still
  // goes along in the "one file" case, so the number of entries decides and not their names.
  auto zip = [this](const std::string& AName, int AFiles) {
    auto z = CfxZipFileFactory::NewZipFile();
    z->Open(P(AName), zfomWrite);
    for (int i = 0; i < AFiles; ++i) z->AddBytes(TBytes{'x'}, u"vypis" + IntToStr(i) + u".abo");
  };
  TNxStatementFileAction a;
  a.ProcessedAll = true;
  a.StatementFileName = P("vypis.abo");
  a.StatementMoveFolder = P("archiv");
  Touch("vypis.abo");
  // The values 3 and -1 lie just outside the valid 0 to 2. A target folder is set, so a type
  // wrongly taken for a move would show as a missing file.
  for (int type : {3, -1, INT_MIN, INT_MAX}) {
    a.ActionType = type;
    EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false)) << type;
    EXPECT_TRUE(fs::exists(fDir / "vypis.abo")) << type;
  }
  a.ActionType = 2;
  a.StatementFileName = P("chyba.abo");
  EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));

  struct TCase {
    const char* Case;
    int Files;
    bool Automatic;
    bool ArchiveGoes;
  } cases[] = {{"one file", 1, false, true}, {"two files", 2, false, false}, {"automatic", 1, true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    // The round before has deleted the statement, so it is made anew.
    Touch("vypis.abo");
    zip("vypis.zip", c.Files);
    a.StatementFileName = P("vypis.abo");
    a.Zipped = true;
    a.ZippedFileName = P("vypis.zip");
    EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, c.Automatic));
    EXPECT_FALSE(fs::exists(fDir / "vypis.abo"));
    EXPECT_EQ(fs::exists(fDir / "vypis.zip"), !c.ArchiveGoes);
    // Clears an archive that stayed behind, so the next round starts without one; where it has
    // already gone, remove just returns false.
    fs::remove(fDir / "vypis.zip");
  }
}

}  // namespace
