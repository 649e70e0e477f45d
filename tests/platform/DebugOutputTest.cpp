/*
 * Checks the text ExceptionMessageOf returns for framework, standard and other thrown values,
 * caught and passed on as exception pointers. It then calls the overloads for a std::exception and
 * a TObject directly, where a plain object or null gives an empty string.
 */
#include "platform/DebugOutput.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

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
      // std::current_exception is set only while the handler runs, so the check must stay inside
      // it.
      EXPECT_EQ(ExceptionMessageOf(std::current_exception()), c.expected);
    }
  }
  EConvertError e(u"text");
  const std::exception& asStd = e;
  EXPECT_EQ(ExceptionMessageOf(asStd), u"text");
  EXPECT_EQ(ExceptionMessageOf(static_cast<const TObject*>(&e)), u"text");
  TObject plain;
  EXPECT_EQ(ExceptionMessageOf(&plain), u"");
  EXPECT_EQ(ExceptionMessageOf(static_cast<const TObject*>(nullptr)), u"");
}

}  // namespace
