// Paths and file names. Paths use the platform's delimiter '/'; the root "/" plays the
// part of a drive. ZUDFile resolves, splits and shortens paths, tests files, finds the
// user's special folders (XDG) and matches file masks; ZUDUlvexEnv finds the package
// folder, the folder of the running module.
#pragma once

#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"

#include <initializer_list>
#include <span>

NX_DECLARE_EXCEPTION(ENRLFile, Exception);

class ZUDFile {
 public:
  ZUDFile() = delete;

  // Path made absolute against BasePath (an absolute Path stays as it is), then expanded
  // against the current folder with "." and ".." resolved.
  static String GetFullPath(const String& Path, const String& BasePath);
  // ADrive: the leading "/" of an absolute path (empty otherwise); APath: the folders
  // with a trailing '/'; AFile: the name after the last '/'. Blanks around are trimmed.
  static void SplitPathToParts(const String& AFullPath, String& ADrive, String& APath, String& AFile);
  // Drive, as much of the folder part as ACount leaves room for, "...", file name.
  static String TrimPathWithEllipsis(const String& APath, Integer ACount);
  // An existing entry that is not a folder.
  static bool Exists(const String& AName);
  static void FileClose(THandle Handle);
  // Size of the first entry matching AName ("*" and "?" allowed in the name part);
  // -1 when nothing is found.
  static Int64 FileSize(const String& AName);
  // The text after the last '\', '/' or ':'.
  static String ExtractFileNameFromWindowsPath(const String& FileName);
  // The folder of a shell folder number (CSIDL_PERSONAL ...); empty when it has no place
  // here; ENRLFile for an unknown number.
  static String GetSpecialFolderLocation(Integer AFolderType);
  // The local data folder of the product family ("Wexo Software" in the local application
  // data folder) with a trailing '/', created (one level) when missing.
  static String GetWexoLocalAppDataDir();
  // True when ASubject matches one of the masks separated by ";".
  static bool MatchesMasks(const String& ASubject, const String& AMasks);
  // The relative path from the folder BasePath to AbsPath ("./x" below the folder,
  // "../x" above it); empty when one path is absolute and the other is not.
  static String PathRelativePathTo(const String& AbsPath, const String& BasePath);
  // The non-blank parts joined, a delimiter put between parts where the text before
  // does not end with one.
  static String JoinPath(std::initializer_list<StringView> Parts);
  static String JoinPath(std::span<const String> Parts);
};

class ZUDUlvexEnv {
 public:
  ZUDUlvexEnv() = delete;

  // The package folder with a trailing '/': the environment variable NX_PACKAGE_DIR when
  // set, else the module's folder, or its parent when only the parent holds the package
  // file "zud280.bpl".
  static String ZUDPackagePath();
  // ZUDPackagePath + ARelativePath.
  static String GetFilePath(const String& ARelativePath);
};
