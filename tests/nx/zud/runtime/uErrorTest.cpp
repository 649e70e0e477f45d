/*
 * Exercises how errors are built from a code and text, from a pattern with arguments, or from
 * another exception. Conversions carry over a history: the message of the exception that started
 * the chain stays in OriginalMessage while code and message may change. The factories can also
 * build derived classes and call their AfterCreate hook once the code is set. Expected texts with
 * decimals rely on the process-wide format settings, which one test changes and puts back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <stdexcept>
#include <vector>

#include "nx/zud/runtime/uError.h"

namespace {

TEST(NxError, CreateSetsCodeHelpContextAndClearsTheRest) {
  // The code doubles as the help context, so one argument is expected in both fields.
  NxError e = NxError::Create(7, u"Chyba", esSerious);
  EXPECT_EQ(e.ErrorCode(), 7);
  EXPECT_EQ(e.HelpContext(), 7);
  EXPECT_EQ(e.Message(), u"Chyba");
  EXPECT_EQ(e.Severity(), esSerious);
  EXPECT_FALSE(e.Known());
  EXPECT_TRUE(e.ExtendedText().empty());
  EXPECT_TRUE(e.OriginalMessage().empty());
}

TEST(NxError, CreateFmtFallsBackToThePatternOnBadArguments) {
  EXPECT_EQ(NxError::CreateFmt(1, u"Riadok %d", esSerious, {String(u"x")}).Message(), u"Riadok %d");
  // The fallback is all or nothing: one argument for two placeholders gives the bare pattern, not
  // "Riadok 3 z %d".
  EXPECT_EQ(NxError::CreateFmt(1, u"Riadok %d z %d", esSerious, {3}).Message(), u"Riadok %d z %d");
  EXPECT_EQ(NxError::CreateFmt(1, u"Riadok %d", esSerious, {3}).Message(), u"Riadok 3");
  // The decimal comma comes from the process-wide settings, so this row fails if another test
  // leaves a different separator behind.
  EXPECT_EQ(NxError::CreateFmt(1, u"%s: %.2f", esSerious, {String(u"Suma"), 2.5}).Message(), u"Suma: 2,50");
  EXPECT_EQ(NxError::CreateFmt(1, u"Riadok %d", esSerious, {3}).ErrorCode(), 1);
}

TEST(NxError, IsFatalOnlyForCodes12And21) {
  // The neighbours 11, 13, 20 and 22 would expose a range comparison, and -12 a comparison that
  // ignores the sign.
  struct {
    int code;
    bool fatal;
  } cases[] = {{12, true}, {21, true}, {11, false}, {13, false}, {20, false},
               {22, false}, {0, false}, {-12, false}};
  for (auto& c : cases) EXPECT_EQ(NxError::Create(c.code, u"", esFatal).IsFatal(), c.fatal) << c.code;
  EXPECT_FALSE(NxError::Create(1, u"", esFatal).IsFatal());  // severity plays no part
}

TEST(NxError, ConvertOfNxErrorRepeatsEverything) {
  NxError src = NxError::Create(42, u"Pôvodná", esSerious);
  src.SetKnown(true);
  src.SetExtendedText(u"OID 0000000001");
  src.SetOriginalMessage(u"koreň");
  // Converting an NxError copies its message as it is; the "Nastala chyba" wrapping is for foreign
  // exceptions.
  NxError e = NxError::Convert(src);
  EXPECT_EQ(e.ErrorCode(), 42);
  EXPECT_EQ(e.Message(), u"Pôvodná");
  EXPECT_EQ(e.Severity(), esSerious);
  EXPECT_TRUE(e.Known());
  EXPECT_EQ(e.ExtendedText(), u"OID 0000000001");
  EXPECT_EQ(e.OriginalMessage(), u"koreň");
}

TEST(NxError, ConvertToCarriesTheHistory) {
  // An NxError source hands on its own history, which is empty here; its message "priamo" is not
  // recorded. For the foreign source below, the message itself becomes the history.
  NxError direct = NxError::Create(5, u"priamo", esSerious);
  EXPECT_TRUE(NxError::ConvertTo(direct, 9, u"nová", esFatal).OriginalMessage().empty());

  EConvertError foreign(u"zlé číslo");
  NxError e = NxError::ConvertTo(foreign, 9, u"nová", esFatal);
  EXPECT_EQ(e.OriginalMessage(), u"zlé číslo");
  EXPECT_EQ(e.ErrorCode(), 9);
  EXPECT_FALSE(e.Known());

  NxError f = NxError::ConvertToFmt(foreign, 9, u"Pole %s", esFatal, {String(u"Suma")});
  EXPECT_EQ(f.Message(), u"Pole Suma");
  EXPECT_EQ(f.OriginalMessage(), u"zlé číslo");
}

TEST(NxError, ConvertChoosesCodeMessageAndSeverityByKind) {
  // An OLE error with a help context lends it as the code and keeps its text. Without one it gets
  // code 10 and a prefix. Other exceptions get code 0 and a text that names their class.
  EOleError oleWithContext(u"OLE text", 77);
  EOleError oleNoContext(u"Server busy");
  EConvertError other(u"bad");
  std::runtime_error stdError("boom");

  NxError a = NxError::Convert(oleWithContext);
  EXPECT_EQ(a.ErrorCode(), 77);
  EXPECT_EQ(a.Message(), u"OLE text");
  EXPECT_EQ(a.Severity(), esFatal);

  NxError b = NxError::Convert(oleNoContext);
  EXPECT_EQ(b.ErrorCode(), 10);
  EXPECT_EQ(b.Message(), u"Chyba OLE Server busy");
  EXPECT_EQ(b.Severity(), esFatal);
  EXPECT_EQ(b.OriginalMessage(), u"Server busy");

  NxError c = NxError::Convert(other);
  EXPECT_EQ(c.ErrorCode(), 0);
  EXPECT_EQ(c.Severity(), esFatal);
  EXPECT_EQ(c.Message(), u"Nastala chyba (EConvertError): bad");

  // Standard exceptions take the same path as other foreign ones, with the narrow what() text
  // turned into UTF-16.
  NxError d = NxError::Convert(stdError);
  EXPECT_EQ(d.Message(), u"Nastala chyba (std::runtime_error): boom");
  EXPECT_EQ(d.OriginalMessage(), u"boom");
}

class TCountingError : public NxError {
 public:
  void AfterCreate() override { ++fAfterCreateCalls, fSeenCode = ErrorCode(); }
  int fAfterCreateCalls = 0;
  // The start value differs from the codes 3 and 4 used below, so a hook that ran before the code
  // was set could not pass unnoticed.
  int fSeenCode = -1;
};

TEST(NxError, AfterCreateRunsLastWithTheMostDerivedOverride) {
  // A virtual call made inside a base constructor would not reach the derived override. Seeing the
  // override run once with code 3 shows that the hook is called after the whole object exists.
  auto e = NxError::Create<TCountingError>(3, u"x", esSerious);
  EXPECT_EQ(e.fAfterCreateCalls, 1);
  EXPECT_EQ(e.fSeenCode, 3);
  auto c = NxError::ConvertTo<TCountingError>(EConvertError(u"y"), 4, u"z", esSerious);
  EXPECT_EQ(c.fAfterCreateCalls, 1);
  EXPECT_EQ(c.fSeenCode, 4);
}

TEST(NxHiddenError, EveryConstructorYieldsAHiddenError) {
  EConvertError src(u"s");
  // An initializer list copies its elements into the vector, so this also requires NxHiddenError
  // to be copyable.
  std::vector<NxHiddenError> made = {
      NxError::Create<NxHiddenError>(1, u"a", esSerious),
      NxError::CreateFmt<NxHiddenError>(1, u"%d", esSerious, {1}),
      NxError::Convert<NxHiddenError>(src),
      NxError::ConvertTo<NxHiddenError>(src, 1, u"a", esSerious),
      NxError::ConvertToFmt<NxHiddenError>(src, 1, u"%s", esSerious, {String(u"a")}),
  };
  for (auto& e : made) {
    EXPECT_EQ(e.ClassName(), u"NxHiddenError");
    EXPECT_TRUE(e.InheritsFrom<NxError>());
  }
  try {
    throw NxError::Create<NxHiddenError>(2, u"skryté", esInformational);
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 2);
    EXPECT_NE(dynamic_cast<const NxHiddenError*>(&e), nullptr);
  }
}

// Codes at the extremes of the 32-bit range and a sweep of random ones: only 12 and 21
// are fatal, and every constructor carries the code into HelpContext unchanged.
TEST(NxError, CodesAtTheExtremes) {
  std::mt19937 rng(1101);
  std::vector<Integer> codes = {INT32_MIN, INT32_MIN + 1, -21, -12, -1, 0, 12, 21, INT32_MAX - 1, INT32_MAX};
  // Values above INT32_MAX turn negative in the cast, so about half of the random codes are
  // negative.
  for (int i = 0; i < 2000; ++i) codes.push_back(static_cast<Integer>(rng()));
  EConvertError foreign(u"x");
  for (Integer code : codes) {
    bool fatal = code == 12 || code == 21;
    NxError made = NxError::Create(code, u"m", esInformational);
    EXPECT_EQ(made.IsFatal(), fatal) << code;
    EXPECT_EQ(made.HelpContext(), code);
    NxError to = NxError::ConvertTo(foreign, code, u"m", esSerious);
    EXPECT_EQ(to.ErrorCode(), code);
    EXPECT_EQ(to.HelpContext(), code);
    NxError again = NxError::Convert(made);
    EXPECT_EQ(again.ErrorCode(), code);
    EXPECT_EQ(again.IsFatal(), fatal);
    // Zero is left out because an OLE error made without a context gets code 10 and a prefixed
    // text, as tested above.
    if (code != 0) {
      NxError ole = NxError::Convert(EOleError(u"o", code));
      EXPECT_EQ(ole.ErrorCode(), code);
      EXPECT_EQ(ole.Message(), u"o");
      EXPECT_EQ(ole.Severity(), esFatal);
    }
  }
}

// Patterns and arguments that cannot be formatted never fail construction: the
// pattern itself becomes the message. Texts outside ASCII, NUL and lone surrogates are
// carried through unchanged.
TEST(NxError, HostileFormatsFallBackToThePattern) {
  // The length is given because a constructor that looks for the terminator would stop at the NUL
  // and keep only "a".
  const String nul(u"a\0b", 3);
  // Neither surrogate has its partner beside it, so a round trip through strict UTF-8 or UTF-16
  // checking would alter the text.
  const String lone(u"\xD800z\xDC00", 3);
  // Each row formats its pattern with its own arguments through both formatting constructors.
  auto check = [](const String& pattern, const String& message, auto&& format) {
    NxError e = format(pattern, false);
    EXPECT_EQ(e.Message(), message) << StringToUtf8(pattern);
    NxError c = format(pattern, true);
    EXPECT_EQ(c.Message(), message) << StringToUtf8(pattern);
    EXPECT_EQ(c.OriginalMessage(), u"zdroj");
  };
// A macro is used because a braced argument list has no type of its own and cannot be passed
// through a generic function parameter. The arguments are expanded into both calls, and the flag
// picks the one that runs.
#define NX_FMT(...)                                                                               \
  [&](const String& p, bool convert) {                                                            \
    return convert ? NxError::ConvertToFmt(EConvertError(u"zdroj"), 3, p, esSerious, {__VA_ARGS__}) \
                   : NxError::CreateFmt(3, p, esSerious, {__VA_ARGS__});                          \
  }
  check(u"%", u"%", NX_FMT());
  check(u"100 %", u"100 %", NX_FMT(1));
  check(u"%s %s", u"%s %s", NX_FMT(String(u"a")));
  // A floating-point argument is not rounded to suit %d; the type mismatch triggers the fallback.
  check(u"%d", u"%d", NX_FMT(2.5));
  check(u"%x", u"%x", NX_FMT(String(u"a")));
  // The width has twenty digits, more than 64 bits can hold, so reading it must fail cleanly
  // instead of wrapping to a small width.
  check(u"%99999999999999999999d", u"%99999999999999999999d", NX_FMT(1));
  check(u"%s", nul, NX_FMT(nul));
  check(lone, lone, NX_FMT());
  check(u"%s", lone, NX_FMT(lone));
  check(u"\U0001F600 %d", u"\U0001F600 -2147483648", NX_FMT(INT32_MIN));
#undef NX_FMT
}

// The message is formatted with the process-wide settings, not the thread's; and a
// conversion from an NxError takes Known and ExtendedText from it after the hook ran.
TEST(NxError, ProcessWideFormatAndTheSourcesFlagsAfterTheHook) {
  // The settings are shared by the whole process, so they are copied first and restored before the
  // check. Otherwise the tests that expect "2,50" would depend on the order of running.
  const TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u'.';
  const String withDot = NxError::CreateFmt(1, u"%.2f", esSerious, {2.5}).Message();
  FormatSettings() = saved;
  EXPECT_EQ(withDot, u"2.50");

  class TMarkingError : public NxError {
   public:
    void AfterCreate() override {
      SetKnown(true);
      SetExtendedText(u"hook");
    }
  };
  NxError plain = NxError::Create(3, u"s", esSerious);
  // The hook sets Known and a text, but the source has neither, and the source wins. A hook
  // therefore cannot keep its own values for these two fields when the source is an NxError.
  auto fromNx = NxError::ConvertTo<TMarkingError>(plain, 4, u"m", esSerious);
  EXPECT_FALSE(fromNx.Known());
  EXPECT_EQ(fromNx.ExtendedText(), u"");
}

// A chain of conversions keeps the message of the exception at its root.
TEST(NxError, OriginalMessageOfAChain) {
  EConvertError root(u"koreň");
  NxError first = NxError::Convert(root);
  // ConvertTo passes on the history of first, "koreň", and not its message, which is the longer
  // "Nastala chyba (EConvertError): koreň".
  NxError second = NxError::ConvertTo(first, 2, u"druhá", esSerious);
  NxError third = NxError::Convert(second);
  EXPECT_EQ(first.OriginalMessage(), u"koreň");
  EXPECT_EQ(second.OriginalMessage(), u"koreň");
  EXPECT_EQ(third.OriginalMessage(), u"koreň");
  EXPECT_EQ(third.Message(), u"druhá");
  EXPECT_EQ(third.ErrorCode(), 2);
}

}  // namespace
