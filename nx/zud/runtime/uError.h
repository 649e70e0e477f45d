// NxError: the framework's own exception class, and NxHiddenError for errors that
// are not shown to the user.
#pragma once

#include "platform/runtime/SysUtils.h"

enum TNxErrorSeverity : uint8_t { esInformational = 0, esSerious = 1, esFatal = 2 };

// User texts of the unit.
extern const char16_t* const SNxErrorOccurred;   // "Nastala chyba"
extern const char16_t* const SNxOleError;        // "Chyba OLE %s"
extern const char16_t* const SNxConvertPattern;  // "%s (%s): %s"

class NxError : public Exception {
 public:
  // Plain constructors. Use the static factories (Create, CreateFmt, Convert, ...)
  // or NxError::Make<Class> so that the most-derived AfterCreate runs.
  NxError() = default;

  Integer ErrorCode() const { return fErrorCode; }
  void SetErrorCode(Integer v) { fErrorCode = v; }
  TNxErrorSeverity Severity() const { return fSeverity; }
  const String& OriginalMessage() const { return fOriginalMessage; }
  void SetOriginalMessage(String v) { fOriginalMessage = std::move(v); }
  bool Known() const { return fKnown; }
  void SetKnown(bool v) { fKnown = v; }
  const String& ExtendedText() const { return fExtendedText; }
  void SetExtendedText(String v) { fExtendedText = std::move(v); }
  // True exactly for the codes 12 and 21.
  bool IsFatal() const { return fErrorCode == 12 || fErrorCode == 21; }

  // Hook run as the last step of creation; nothing in NxError.
  virtual void AfterCreate() {}

  // The five constructors of the framework, for NxError and every descendant:
  //   NxError::Create(...)            -> NxError
  //   NxError::Create<NxHiddenError>(...) -> NxHiddenError
  template <class E = NxError>
  static E Create(Integer errCode, const String& message, TNxErrorSeverity severity) {
    E e;
    e.InitCreate(errCode, message, severity);
    return e;
  }
  template <class E = NxError>
  static E CreateFmt(Integer errCode, const String& message, TNxErrorSeverity severity, TVarRecs params) {
    return Create<E>(errCode, FormatOrPattern(message, params), severity);
  }
  template <class E = NxError>
  static E ConvertTo(const std::exception& source, Integer errCode, const String& message,
                     TNxErrorSeverity severity) {
    E e;
    e.InitCreate(errCode, message, severity);
    e.TakeHistory(source);
    return e;
  }
  template <class E = NxError>
  static E ConvertToFmt(const std::exception& source, Integer errCode, const String& message,
                        TNxErrorSeverity severity, TVarRecs params) {
    return ConvertTo<E>(source, errCode, FormatOrPattern(message, params), severity);
  }
  template <class E = NxError>
  static E Convert(const std::exception& source) {
    Integer code;
    String message;
    TNxErrorSeverity severity;
    Classify(source, code, message, severity);
    return ConvertTo<E>(source, code, message, severity);
  }

  // The message of any exception as the framework sees it (UTF-8 what() for foreign ones).
  static String MessageOf(const std::exception& e);
  // The class name of any exception (the bare C++ class name for foreign ones).
  static String ClassNameOf(const std::exception& e);

 protected:
  void InitCreate(Integer errCode, const String& message, TNxErrorSeverity severity);
  void TakeHistory(const std::exception& source);
  static String FormatOrPattern(const String& pattern, TVarRecs params);
  static void Classify(const std::exception& source, Integer& code, String& message, TNxErrorSeverity& severity);

  Integer fErrorCode = 0;
  TNxErrorSeverity fSeverity = esInformational;
  String fOriginalMessage;
  bool fKnown = false;
  String fExtendedText;
};

// Errors that are not shown to the user; the error logs leave them out by default.
class NxHiddenError : public NxError {
 public:
  NxHiddenError() = default;
};
