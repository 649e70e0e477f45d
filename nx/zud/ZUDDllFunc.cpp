/*
 * Wraps the platform's library loading and a set of small string and system helpers. LoadLibrary
 * records its outcome in one text shared by all threads under a lock, so GetLoadErrorString tells
 * of the latest load by any thread.
 */
#include "nx/zud/ZUDDllFunc.h"

#include "nx/zud/iZUDStrings.h"
#include "nx/zud/iZUDSystem.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"

#include <cstdlib>
#include <mutex>

namespace {
std::mutex gLoadErrorLock;
String gLoadError;

void SetLoadError(String AText) {
  std::lock_guard<std::mutex> lock(gLoadErrorLock);
  gLoadError = std::move(AText);
}

// Some system texts carry "%1" where the file name belongs; the first one gets it.
String PutFileName(String AText, const String& AFileName) {
  const size_t at = AText.find(u"%1");
  if (at != String::npos) AText.replace(at, 2, AFileName);
  return AText;
}
}  // namespace

HMODULE ZUDDllFunc::LoadLibrary(const String& ALibFileName) {
  SetLoadError(String());
  // The leading :: reaches the platform function; without it the method would call itself.
  HMODULE h = ::LoadLibrary(ALibFileName);
  if (!h) {
    String text = Format(u"%0:s(err.code %1:d)", {LibraryErrorText(), LibraryErrorCode()});
    // The name is put in after Format has run, so a percent sign in it is not read as a format
    // mark.
    SetLoadError(PutFileName(std::move(text), ALibFileName));
  }
  return h;
}

String ZUDDllFunc::GetLoadErrorString() {
  std::lock_guard<std::mutex> lock(gLoadErrorLock);
  return gLoadError;
}

void* ZUDDllFunc::GetProcAddress(HMODULE ALib, const char* AProcName) { return ::GetProcAddress(ALib, AProcName); }

bool ZUDDllFunc::FreeLibrary(HMODULE ALib) { return ::FreeLibrary(ALib); }

bool NALJclUtils::GetEnvironmentVar(const String& Name, String& Value, bool Expand) {
  const char* raw = std::getenv(StringToUtf8(Name).c_str());
  if (!raw) {
    Value.clear();
    return false;
  }
  Value = Expand ? ZUDSystem::GetEnvironmentVariable(Name) : Utf8ToString(raw);
  return true;
}

String NALJclUtils::GetLocalUserName() { return ZUDSystem::GetUserName(); }

String NALJclUtils::GetLocalComputerName() { return ZUDSystem::GetHostComputerName(); }

String NALJclUtils::PathExtractFileDirFixed(const String& S) { return IncludeTrailingPathDelimiter(ExtractFilePath(S)); }

String NALJclUtils::StrBefore(const String& SubStr, const String& S) {
  const Integer at = ZUDString::Search(S, SubStr, {}, 1);
  // Search counts from 1: a match at 4 keeps the first 3 characters, and a match at 1 gives an
  // empty text.
  return at > 0 ? S.substr(0, size_t(at - 1)) : S;
}

Integer NALJclUtils::StrCompare(const String& S1, const String& S2, bool CaseSensitive) {
  // Length decides first, so this is not alphabetical order: "b" against "aa" gives -1.
  if (S1.size() != S2.size()) return Integer(S1.size()) - Integer(S2.size());
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  for (size_t i = 0; i < S1.size(); ++i) {
    const char16_t a = CaseSensitive ? S1[i] : fold(S1[i]);
    // Without case sensitivity "abc" against "ABD" compares 67 with 68 and gives -1. Letters
    // outside a to z are not folded.
    const char16_t b = CaseSensitive ? S2[i] : fold(S2[i]);
    if (a != b) return Integer(a) - Integer(b);
  }
  return 0;
}

String NALJclUtils::StrUpper(const String& S) { return ZUDString::AnsiUpperCase(S); }
