/*
 * Fills NxError objects and turns other exceptions into them. The factory templates of the class
 * call InitCreate for the basic fields; the converting ones then call TakeHistory to carry over
 * what the source exception knew. Convert first lets Classify derive the code, text and severity
 * from the type of the source.
 */
#include "nx/zud/runtime/uError.h"

#include "platform/os/DebugOutput.h"

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

const char16_t* const SNxErrorOccurred = u"Nastala chyba";
const char16_t* const SNxOleError = u"Chyba OLE %s";
const char16_t* const SNxConvertPattern = u"%s (%s): %s";

void NxError::InitCreate(Integer errCode, const String& message, TNxErrorSeverity severity) {
  fErrorCode = errCode;
  SetHelpContext(errCode);
  SetMessage(message);
  fSeverity = severity;
  fKnown = false;
  fExtendedText.clear();
  // Runs on a complete object of the final class, so a descendant's override is reached. When
  // converting, it runs before TakeHistory and does not yet see the source's original message.
  AfterCreate();
}

void NxError::TakeHistory(const std::exception& source) {
  if (const auto* nx = dynamic_cast<const NxError*>(&source)) {
    // Copies the stored original text rather than the current message, so a chain of conversions
    // keeps the first one.
    fOriginalMessage = nx->OriginalMessage();
    fKnown = nx->Known();
    fExtendedText = nx->ExtendedText();
  } else {
    fOriginalMessage = MessageOf(source);
  }
}

String NxError::FormatOrPattern(const String& pattern, TVarRecs params) {
  try {
    // A pattern that does not fit its parameters is returned raw, so the intended error is not
    // replaced by a formatting error.
    return Format(pattern, params);
  } catch (const std::exception&) {
    return pattern;
  }
}

String NxError::MessageOf(const std::exception& e) { return ExceptionMessageOf(e); }

String NxError::ClassNameOf(const std::exception& e) {
  if (const auto* obj = dynamic_cast<const TObject*>(&e)) return obj->ClassName();
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                              std::free);
  return Utf8ToString(status == 0 && name ? name.get() : typeid(e).name());
}

void NxError::Classify(const std::exception& source, Integer& code, String& message, TNxErrorSeverity& severity) {
  if (const auto* ole = dynamic_cast<const EOleError*>(&source)) {
    severity = esFatal;
    if (ole->HelpContext() != 0) {
      code = ole->HelpContext();
      message = ole->Message();
    } else {
      // Without a help context the code is 10, and a message "X" becomes "Chyba OLE X".
      code = 10;
      message = FormatOrPattern(SNxOleError, {ole->Message()});
    }
    return;
  }
  if (const auto* nx = dynamic_cast<const NxError*>(&source)) {
    code = nx->ErrorCode();
    message = nx->Message();
    severity = nx->Severity();
    return;
  }
  code = 0;
  message = FormatOrPattern(SNxConvertPattern, {String(SNxErrorOccurred), ClassNameOf(source), MessageOf(source)});
  severity = esFatal;
}
