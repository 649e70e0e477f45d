// ZUDDllFunc: loading and freeing shared libraries and finding their entries, with a
// readable text of the last load failure. NALJclUtils: the one place through which the
// framework reaches its small string, environment and system-name utilities.
#pragma once

#include "platform/Module.h"
#include "platform/Types.h"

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
  // True when the library reference was given back.
  static bool FreeLibrary(HMODULE ALib);
};

class NALJclUtils {
 public:
  NALJclUtils() = delete;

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
  // of the first differing characters (ASCII letters folded without CaseSensitive).
  static Integer StrCompare(const String& S1, const String& S2, bool CaseSensitive);
  static String StrUpper(const String& S);
};
