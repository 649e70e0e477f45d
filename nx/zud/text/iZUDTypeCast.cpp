/*
 * Converts strings between UTF-16, UTF-8 and single-byte code pages, and wraps objects into script
 * variants; the single-byte casts differ in the code page they fix, 1250 or CP_ACP, and in how
 * they bound their input, while the variant casts pass the object to TARCData.
 */
#include "nx/zud/text/iZUDTypeCast.h"

#include <cstring>

#include "nx/zud/text/uVariantARC.h"

TNxAnsiString ZUDTypeCast::StringToNxAnsiString(StringView input) { return StringToCodePage(input, 1250); }

AnsiString ZUDTypeCast::StringToAnsiString(StringView input) { return StringToCodePage(input, CP_ACP); }

String ZUDTypeCast::AnsiStringToString(std::string_view input) { return CodePageToString(input, 1250); }

String ZUDTypeCast::ShortStringToString(std::string_view input) {
  return CodePageToString(input.substr(0, 255), CP_ACP);
}

ShortString ZUDTypeCast::StringToShortString(StringView input) {
  ShortString s = StringToCodePage(input, CP_ACP);
  // The limit counts bytes, so the cut comes after the conversion: a result of 300 bytes keeps its
  // first 255.
  if (s.size() > 255) s.resize(255);
  return s;
}

String ZUDTypeCast::PAnsiCharToString(const char* input) {
  // strlen has no defined result for a null pointer, so null becomes an empty text before it is
  // reached.
  if (!input) return String();
  return CodePageToString(std::string_view(input, std::strlen(input)), CP_ACP);
}

String ZUDTypeCast::AnsiCharToString(char input) { return CodePageToString(std::string_view(&input, 1), CP_ACP); }

UTF8String ZUDTypeCast::StringToUTF8String(StringView input) { return StringToUtf8(input); }

String ZUDTypeCast::UTF8StringToString(std::string_view input) { return Utf8ToString(input); }

AnsiString ZUDTypeCast::WideCharToAnsiString(char16_t input) { return StringToCodePage(StringView(&input, 1), CP_ACP); }

TNxAnsiString ZUDTypeCast::WideCharToNxAnsiString(char16_t input) {
  return StringToCodePage(StringView(&input, 1), 1250);
}

AnsiString ZUDTypeCast::PWideCharToAnsiString(const char16_t* input) {
  return input ? StringToCodePage(StringView(input), CP_ACP) : AnsiString();
}

TNxAnsiString ZUDTypeCast::PWideCharToNxAnsiString(const char16_t* input) {
  return input ? StringToCodePage(StringView(input), 1250) : TNxAnsiString();
}

// Uses TARCData's default free procedure, which spares an object that interface references still
// hold.
Variant TObjectHelper::ToARCScriptingInstance(TObject* self) { return TARCData::New(self); }

Variant TObjectHelper::ToARCScriptingInstance(TObject* self, const TARCFreeProc& aARCFreeProc) {
  TARCFreeProc held = aARCFreeProc;  // our own reference for the duration of the call
  return TARCData::New(self, held);
}
