/*
 * Holds small checks on accounts and symbols, finds the default import file and disposes of a
 * statement file once it is processed. For the last, the action's number is turned into its text,
 * which selects the branch, and a zipped statement's archive follows its file only when
 * ArchiveCountsAsHandled agrees.
 */
#include "base/lib/vur/uMixFuncVUR.h"

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/text/aConsts.h"
#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"
#include "platform/files/Trash.h"

namespace {

// Moves the file into the folder unless a file of its name is there already.
bool MoveIntoFolder(const String& AFile, const String& AFolder) {
  // "/in/a.xml" and the folder "/done" give "/done/a.xml".
  return MoveFileNoReplace(AFile, IncludeTrailingPathDelimiter(AFolder) + ExtractFileName(AFile));
}

// The archive may follow only in a run that is not automatic and when it holds exactly one file;
// with more, the others would be removed along with the processed one. An archive that cannot be
// read is left where it is.
bool ArchiveCountsAsHandled(const TNxStatementFileAction& AAction, bool AAutomatic) {
  if (!AAction.Zipped || Trim(AAction.ZippedFileName).empty() || AAutomatic || !FileExists(AAction.ZippedFileName)) return false;
  try {
    TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(AAction.ZippedFileName, zfomRead);
    int32_t count = zip->FileCount();
    zip->Close();
    return count == 1;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool CFxVURUtil::BankAccountIsEmpty(const String& AAccount) {
  String t = Trim(AAccount);
  return t.empty() || t == u"/";
}

String CFxVURUtil::CorrectSpecSymbol(const String& AValue) {
  // Only the first ten characters count: "00000000007" gives an empty result, while "0000000012"
  // comes back with its zeros.
  String head = AValue.substr(0, 10);
  for (char16_t c : head)
    if (c != u'0') return head;
  return String();
}

bool CFxVURUtil::ExistsDefaultImportFileName(const TNxParameters* AParams, const String& AFolderParamName,
                                             String& AFileName) {
  if (!AParams || !AParams->ParamExist(u"SupportDefaultImportFileName") ||
      !AParams->ParamExist(u"DefaultImportFileName") || !AParams->ParamExist(AFolderParamName) ||
      !AParams->ParamAsBoolean(u"SupportDefaultImportFileName", false))
    return false;
  AFileName = NormalizeDirName(AParams->ParamAsString(AFolderParamName, String())) +
              Trim(AParams->ParamAsString(u"DefaultImportFileName", String()));
  if (FileExists(AFileName)) return true;
  AFileName.clear();
  return false;
}

bool CFxVURUtil::ManageStatementFileAfterProcesing(const TNxStatementFileAction& AAction, bool AAutomatic) {
  // The range check must come before the lookup below, which indexes the names with this number.
  if (AAction.ActionType < 0 || AAction.ActionType > 2 || !AAction.ProcessedAll) return false;
  StringView action = StatementFileActionNames[static_cast<size_t>(AAction.ActionType)];
  bool archiveHandled = ArchiveCountsAsHandled(AAction, AAutomatic);
  if (action == u"Zmazať") {
    if (!FileExists(AAction.StatementFileName)) return false;
    // A statement file that could not be moved is still there: that is no success.
    if (!MoveFileToTrash(AAction.StatementFileName)) return false;
    // The statement file is already gone, so the archive's outcome does not alter the result.
    if (archiveHandled && FileExists(AAction.ZippedFileName)) MoveFileToTrash(AAction.ZippedFileName);
    return true;
  }
  if (action == u"Presunúť do vybranej zložky") {
    const String& folder = AAction.StatementMoveFolder;
    // The test for an empty folder has to precede the look at its first character.
    if (!FileExists(AAction.StatementFileName) || folder.empty() || folder[0] != u'/') return false;
    // A failed creation is not tested here; it shows as a failed move on the next line.
    if (!DirectoryExists(folder)) CreateDir(folder);
    if (!MoveIntoFolder(AAction.StatementFileName, folder)) return false;
    // The archive's move gives the result here, so false can also follow a statement file that has
    // moved.
    if (archiveHandled) return MoveIntoFolder(AAction.ZippedFileName, folder);
    return true;
  }
  return false;
}
