#include "base/lib/vur/uMixFuncVUR.h"

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/aConsts.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/Trash.h"

namespace {

// Moves the file into the folder unless a file of its name is there already.
bool MoveIntoFolder(const String& aFile, const String& aFolder) {
  return MoveFileNoReplace(aFile, IncludeTrailingPathDelimiter(aFolder) + ExtractFileName(aFile));
}

bool ArchiveCountsAsHandled(const TNxStatementFileAction& a, bool automatic) {
  if (!a.Zipped || Trim(a.ZippedFileName).empty() || automatic || !FileExists(a.ZippedFileName)) return false;
  try {
    TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(a.ZippedFileName, zfomRead);
    int32_t count = zip->FileCount();
    zip->Close();
    return count == 1;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool CFxVURUtil::BankAccountIsEmpty(const String& aAccount) {
  String t = Trim(aAccount);
  return t.empty() || t == u"/";
}

String CFxVURUtil::CorrectSpecSymbol(const String& aValue) {
  String head = aValue.substr(0, 10);
  for (char16_t c : head)
    if (c != u'0') return head;
  return String();
}

bool CFxVURUtil::ExistsDefaultImportFileName(const TNxParameters* aParams, const String& aFolderParamName,
                                             String& aFileName) {
  if (!aParams || !aParams->ParamExist(u"SupportDefaultImportFileName") ||
      !aParams->ParamExist(u"DefaultImportFileName") || !aParams->ParamExist(aFolderParamName) ||
      !aParams->ParamAsBoolean(u"SupportDefaultImportFileName", false))
    return false;
  aFileName = NormalizeDirName(aParams->ParamAsString(aFolderParamName, String())) +
              Trim(aParams->ParamAsString(u"DefaultImportFileName", String()));
  if (FileExists(aFileName)) return true;
  aFileName.clear();
  return false;
}

bool CFxVURUtil::ManageStatementFileAfterProcesing(const TNxStatementFileAction& aAction, bool aAutomatic) {
  if (aAction.ActionType < 0 || aAction.ActionType > 2 || !aAction.ProcessedAll) return false;
  StringView action = StatementFileActionNames[static_cast<size_t>(aAction.ActionType)];
  bool archiveHandled = ArchiveCountsAsHandled(aAction, aAutomatic);
  if (action == u"Zmazať") {
    if (!FileExists(aAction.StatementFileName)) return false;
    // A statement file that could not be moved is still there: that is no success.
    if (!MoveFileToTrash(aAction.StatementFileName)) return false;
    if (archiveHandled && FileExists(aAction.ZippedFileName)) MoveFileToTrash(aAction.ZippedFileName);
    return true;
  }
  if (action == u"Presunúť do vybranej zložky") {
    const String& folder = aAction.StatementMoveFolder;
    if (!FileExists(aAction.StatementFileName) || folder.empty() || folder[0] != u'/') return false;
    if (!DirectoryExists(folder)) CreateDir(folder);
    if (!MoveIntoFolder(aAction.StatementFileName, folder)) return false;
    if (archiveHandled) return MoveIntoFolder(aAction.ZippedFileName, folder);
    return true;
  }
  return false;
}
