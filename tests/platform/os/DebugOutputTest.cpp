/*
 * Checks how a caught exception becomes a line of text, and where that line goes when the
 * exception cannot be raised further. ExceptionMessageOf is tried with an exception_ptr, a
 * std::exception and a TObject pointer, while UnraisedFailureText puts the name of the operation
 * in front. ReportUnraisedFailure offers the finished line to the installed reporter and otherwise
 * writes it to standard error. The test reporter shares gTaken and gTake with the last test, which
 * sets both before each report that reaches it.
 */
#include "platform/os/DebugOutput.h"

#include "platform/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

TEST(DebugOutput, ExceptionMessageOf) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    String expected;
  };
  const Case cases[] = {
      {"framework exception", [] { throw EConvertError(u"Zlá hodnota"); }, u"Zlá hodnota"},
      {"standard exception (UTF-8 text)", [] { throw std::runtime_error("chyba č. 5"); }, u"chyba č. 5"},
      {"anything else", [] { throw 42; }, u"Unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
    } catch (...) {
      EXPECT_EQ(ExceptionMessageOf(std::current_exception()), c.expected);
    }
  }
  // EConvertError is both a std::exception and a TObject, and its text must come out the same
  // through either base. A TObject that is no exception, or a null pointer, gives an empty text.
  EConvertError e(u"text");
  const std::exception& asStd = e;
  EXPECT_EQ(ExceptionMessageOf(asStd), u"text");
  EXPECT_EQ(ExceptionMessageOf(static_cast<const TObject*>(&e)), u"text");
  TObject plain;
  EXPECT_EQ(ExceptionMessageOf(&plain), u"");
  EXPECT_EQ(ExceptionMessageOf(static_cast<const TObject*>(nullptr)), u"");
}

std::vector<String> gTaken;
bool gTake = true;
// Installed as a plain function pointer, so it can keep its state only in globals. The returned
// value decides whether standard error gets the line too.
bool TakeLine(const String& line) {
  gTaken.push_back(line);
  return gTake;
}

TEST(DebugOutput, FailuresThatCannotBeRaised) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    String expected;
  };
  const Case cases[] = {
      {"framework exception", std::make_exception_ptr(EConvertError(u"Zlá hodnota")),
       u"Freeing (EConvertError): Zlá hodnota"},
      {"standard exception", std::make_exception_ptr(std::runtime_error("chyba č. 5")), u"Freeing: chyba č. 5"},
      {"anything else", std::make_exception_ptr(42), u"Freeing: Unknown exception"},
      {"nothing caught", std::exception_ptr(), u"Freeing: Unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnraisedFailureText(u"Freeing", c.error), c.expected);
  }

  const std::exception_ptr boom = std::make_exception_ptr(EConvertError(u"boom"));
  TUnraisedFailureReporter previous = SetUnraisedFailureReporter(&TakeLine);
  // A reporter that takes the line: nothing on standard error.
  gTaken.clear();
  gTake = true;
  testing::internal::CaptureStderr();
  ReportUnraisedFailure(u"Closing", boom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(gTaken, (std::vector<String>{u"Closing (EConvertError): boom"}));
  // One that does not take it (its log is off): standard error gets it.
  gTaken.clear();
  gTake = false;
  testing::internal::CaptureStderr();
  ReportUnraisedFailure(u"Closing", boom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Closing (EConvertError): boom\n");
  // The reporter was still asked once; its refusal alone sent the line on.
  EXPECT_EQ(gTaken.size(), 1u);
  // None installed.
  SetUnraisedFailureReporter(nullptr);
  testing::internal::CaptureStderr();
  ReportUnraisedFailure(u"Closing", boom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Closing (EConvertError): boom\n");
  SetUnraisedFailureReporter(previous);
}

}  // namespace
