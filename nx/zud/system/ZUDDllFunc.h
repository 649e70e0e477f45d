// ZUDDllFunc: loading and freeing shared libraries and finding their entries, with a
// readable text of the last load failure. NALJclUtils: the one place through which the
// framework reaches its small string, environment and system-name utilities.
#pragma once

#include "platform/os/Module.h"
#include "platform/runtime/Types.h"

#include <functional>

class TStrings;

class ZUDDllFunc {
 public:
  ZUDDllFunc() = delete;

  // Loads the library (a soname is looked for on the system's library path); nullptr on
  // failure, with the reason kept for GetLoadErrorString. Raises nothing.
  static HMODULE LoadLibrary(const String& ALibFileName);
  // The text of the last failed LoadLibrary: "<system text>(err.code <n>)" with the
  // error number of the failure; empty after a successful load.
  static String GetLoadErrorString();
  // The exported entry, or nullptr when the library lacks it.
  static void* GetProcAddress(HMODULE ALib, const char* AProcName);
  // True when the library reference was given back; false for handle 0 (no library).
  static bool FreeLibrary(HMODULE ALib);
};

// The attributes of a file as the file list sees them: read-only (no write permission
// for the owner), hidden (the name begins with a dot), folder and symbolic link.
enum : Integer {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faDirectory = 0x10,
  faNormal = 0x80,
  faSymLink = 0x400,
};

// How a file's attributes are matched against the ones asked for: any file; exactly the
// ones asked for; only some of them; at least all of them; the match function decides.
enum TJclAttributeMatch { amAny, amExact, amSubSetOf, amSuperSetOf, amCustom };

// Full names instead of names relative to the listed folder; the subfolders too; only the
// subfolders whose names match the subfolders' mask.
enum TFileListOption { flFullNames = 0x01, flRecursive = 0x02, flMaskedSubfolders = 0x04 };
using TFileListOptions = Integer;

// The custom match: the attributes asked for, the entry's full name and its attributes.
using TFileMatchFunc = std::function<bool(Integer AAttr, const String& AFileName, Integer AFileAttr)>;

class NALJclUtils {
 public:
  NALJclUtils() = delete;

  // Adds to Files the entries of Path (a folder followed by a mask; several masks are
  // separated by ';') whose attributes match Attr by AttributeMatch; the mask is applied
  // to the names, not to subfolders walked with flRecursive (those are limited by
  // SubfoldersMask when flMaskedSubfolders is given). Folders are listed only when
  // Attr asks for faDirectory; "." and ".." never. Links to folders are listed but not
  // walked into. False when the folder cannot be read.
  static bool AdvBuildFileList(const String& Path, Integer Attr, TStrings* Files,
                               TJclAttributeMatch AttributeMatch = amSuperSetOf, TFileListOptions Options = 0,
                               const String& SubfoldersMask = String(), const TFileMatchFunc& FileMatchFunc = nullptr);
  // The first IPv4 address of the host as dotted text (the computer's own name when
  // HostName is empty); empty when the name does not resolve. Resolving may consult the
  // name service.
  static String GetIPAddress(const String& HostName);

  // The variable's value (with %NAME% references expanded when Expand); false when the
  // variable is not set.
  static bool GetEnvironmentVar(const String& Name, String& Value, bool Expand);
  static String GetLocalUserName();
  static String GetLocalComputerName();
  // The folder part of a path with a trailing path delimiter.
  static String PathExtractFileDirFixed(const String& S);
  // S before the first occurrence of SubStr found without regard to case; all of S when
  // SubStr does not occur.
  static String StrBefore(const String& SubStr, const String& S);
  // 0 when equal; the length difference when the lengths differ; else the difference
  // of the first differing characters (without CaseSensitive, as StrUpper gives them).
  static Integer StrCompare(const String& S1, const String& S2, bool CaseSensitive);
  static String StrUpper(const String& S);
};
