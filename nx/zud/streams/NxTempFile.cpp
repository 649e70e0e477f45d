/*
 * Chooses the path of a temporary file and cleans up when the holder goes. Each factory splits the
 * path into base folder, sub-folder and name; GetPath joins them and the destructor uses the split
 * to know what to remove. Folders in fSubDir are deleted if empty, but fBaseDir is left alone.
 * Only Create leaves a file on disk; after the other factories the caller writes it.
 */
#include "nx/zud/streams/NxTempFile.h"

#include "nx/zud/streams/ZUDTempFunc.h"
#include "nx/zud/streams/iZUDFile.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/text/iZUDStringConvert.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/streams/uFileUtils.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Files.h"

#include <functional>

namespace {

constexpr const char16_t* cCannotCreate = u"Nepodarilo sa vytvoriť dočasný súbor:\r\n%s";
constexpr const char16_t* cCannotCreateNamed = u"Nepodarilo sa vytvoriť dočasný súbor %s:\r\n%s";
constexpr const char16_t* cFileExists = u"Súbor už existuje";
constexpr const char16_t* cTooManyAttempts = u"Bpl dosiahnutý maximálny počet pokusov o vytvorenie dočasného súboru";

// Runs ATry until it succeeds, at most 1 + AMaxAttempts times.
void TryCreating(const std::function<bool()>& ATry, Integer AMaxAttempts) {
  // With cMaxAttempts at 100 this makes up to 101 tries. Only a false result leads to another try;
  // an exception from ATry ends the loop at once.
  for (Integer tries = 0; tries <= AMaxAttempts; ++tries)
    if (ATry()) return;
  throw ENxTempFile(Format(cCannotCreate, {String(cTooManyAttempts)}));
}

void CheckNotExisting(const String& AFullPath, bool ACanOverwrite) {
  if (!ACanOverwrite && FileExists(AFullPath))
    throw ENxTempFile(Format(cCannotCreateNamed, {AFullPath, String(cFileExists)}));
}

// The folder part of a relative name without "." and ".." parts and empty levels.
String InnerFolders(const String& AFileName) {
  const String folder = ExtractFilePath(AFileName);
  String result;
  size_t i = 0;
  // With "/" as the delimiter, "a/../b//c.txt" gives "a/b/": a ".." is dropped, not resolved, so
  // "a" stays.
  while (i < folder.size()) {
    size_t j = folder.find(PathDelim, i);
    if (j == String::npos) j = folder.size();
    const String part = folder.substr(i, j - i);
    if (!part.empty() && part != u"." && part != u"..") result += part + PathDelim;
    i = j + 1;
  }
  return result;
}

}  // namespace

TNxTempFile::TNxTempFile(String ABaseDir, String ASubDir, String AFileName)
    : fBaseDir(std::move(ABaseDir)), fSubDir(std::move(ASubDir)), fFileName(std::move(AFileName)) {}

TIntfPtr<INxTempFile> TNxTempFile::Create() {
  String created;
  TryCreating([&] { return ZUDTempFunc::CreateTempFile(created); }, cMaxAttempts);
  // The sub-folder is empty because no folder was made, so the destructor removes just the file.
  return TIntfPtr<INxTempFile>(new TNxTempFile(ExtractFilePath(created), String(), ExtractFileName(created)));
}

TIntfPtr<INxTempFile> TNxTempFile::CreateWithExt(const String& AExt) {
  String ext = AExt;
  // "xml" becomes ".xml"; an empty extension stays empty and leaves the bare generated name.
  if (!ext.empty() && ext[0] != u'.') ext.insert(ext.begin(), u'.');
  String wanted;
  TryCreating(
      [&] {
        String created;
        if (!ZUDTempFunc::CreateTempFile(created)) return false;
        wanted = created + ext;  // a generated name has no extension of its own
        // The generated file only served to obtain a name, and the destructor would not know of
        // it. It must go before the test below: with an empty extension both paths are the same,
        // and the test would find this very file each time.
        RemoveFile(created);
        return !EntryExists(wanted);
      },
      cMaxAttempts);
  return TIntfPtr<INxTempFile>(new TNxTempFile(ExtractFilePath(wanted), String(), ExtractFileName(wanted)));
}

TIntfPtr<INxTempFile> TNxTempFile::CreateWithFileName(const String& AFileName, bool ACanOverwrite) {
  String base, sub;
  const String name = ExtractFileName(AFileName);
  if (AFileName.find(PathDelim) != String::npos) {
    // The caller's folder counts as the base, so it is neither created nor removed here. The file
    // itself is still deleted when the holder goes, even one that existed before and was accepted
    // through ACanOverwrite.
    base = ExtractFilePath(AFileName);
  } else {
    base = ZUDSystem::GetTempDir();
    // A new GUID for each call keeps equal file names from meeting in the temporary folder.
    sub = ZUDGuid::CreateNewPacked();
    CFxDirectory::Create(ZUDFile::JoinPath({base, sub}));
  }
  CheckNotExisting(ZUDFile::JoinPath({base, sub, name}), ACanOverwrite);
  return TIntfPtr<INxTempFile>(new TNxTempFile(base, sub, name));
}

TIntfPtr<INxTempFile> TNxTempFile::CreateWithFileNameWithSubdir(const String& AFileName, bool ACreateSubdir,
                                                               bool ACanOverwrite) {
  const String base = ZUDSystem::GetTempDir();
  const String rel = ACreateSubdir ? InnerFolders(AFileName) : String();
  const String sub = ZUDFile::JoinPath({ZUDGuid::CreateNewPacked(), rel});
  // The inner folders go into the sub-folder part, so the destructor can remove them one by one.
  CFxDirectory::Create(ZUDFile::JoinPath({base, sub}));
  const String name = ExtractFileName(AFileName);
  CheckNotExisting(ZUDFile::JoinPath({base, sub, name}), ACanOverwrite);
  return TIntfPtr<INxTempFile>(new TNxTempFile(base, sub, name));
}

String TNxTempFile::GetPath() { return ZUDFile::JoinPath({fBaseDir, fSubDir, fFileName}); }

TNxTempFile::~TNxTempFile() {
  try {
    const String path = GetPath();
    // The caller may never have written the file, or may have removed it already.
    if (FileExists(path)) RemoveFile(path);
    // The folders made for the file, innermost first, up to the first one that is not
    // empty.
    String sub = ExcludeTrailingPathDelimiter(fSubDir);
    // For "G/a/b" this tries "G/a/b", "G/a" and "G"; then the rest is blank and the loop ends
    // before the base folder.
    while (!ZUDStringConvert::IsBlank(sub)) {
      // A folder that could not be removed keeps its parents from being empty, so going on would
      // be pointless.
      if (!RemoveDir(ZUDFile::JoinPath({fBaseDir, sub}))) break;
      const size_t slash = sub.rfind(PathDelim);
      sub = slash == String::npos ? String() : sub.substr(0, slash);
    }
  } catch (...) {
    // Clean-up of temporary files never fails its holder.
  }
}
