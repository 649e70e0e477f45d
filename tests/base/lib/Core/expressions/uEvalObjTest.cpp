/*
 * Puts report expressions through the evaluators' entry points and compares exact results: values,
 * Slovak texts, error types and codes. A text is prepared and calculated into a result tagged with
 * its kind, which the entry points turn into a typed value, a raised exception or a record whose
 * accessors hide protected data. Names in the text are looked up in an environment, calculators,
 * parameters, a business object, a dataset row or a field list, and many checks settle which
 * source wins and what an unknown name yields. Within a test the same evaluator, parameters and
 * error list are often reused, so the order of the steps counts.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/data/uPersistent.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/DateUtils.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"
#include "tests/support/ExceptionMessage.h"

using namespace nx_test;

// ---------------------------------------------------------------------------
// The evaluator's entry points and typed reads

TEST(RptEvaluatorApi, ConditionTable) {
  // One evaluator runs the whole table, so each row after the first also shows that nothing of the
  // previous text is left over.
  TRptEvaluator e;
  struct TCase {
    const char16_t* Text;
    bool Data;
    TNxEvalErrorType Type;
    const char16_t* Error;
  };
  // A text with nothing to calculate, empty or just a comment, counts as a met condition.
  // Otherwise a number is true when it is not zero, and a string is true when it holds more than
  // blanks: ' ' is false, 'x' is true. A failing expression gives false together with the error
  // type and the bare message.
  const TCase cases[] = {
      {u"", true, NxEvETNone, u""},
      {u"{just a comment}", true, NxEvETNone, u""},
      {u"0", false, NxEvETNone, u""},
      {u"0.0", false, NxEvETNone, u""},
      {u"' '", false, NxEvETNone, u""},
      {u"2", true, NxEvETNone, u""},
      {u"0.5", true, NxEvETNone, u""},
      {u"'x'", true, NxEvETNone, u""},
      {u"1 > 2; 1 < 2", false, NxEvETNone, u""},  // only the first statement counts
      {u"(1 < 2) and (2 < 3)", true, NxEvETNone, u""},
      {u"1/0", false, NxEvETException, u"Nie je možné deliť nulou"},
  };
  for (const auto& c : cases) {
    const TNxEvalConditionResult r = e.EvalCondition(c.Text);
    EXPECT_EQ(r.Data, c.Data) << ::testing::PrintToString(String(c.Text));
    EXPECT_EQ(r.ExceptionType, c.Type) << ::testing::PrintToString(String(c.Text));
    EXPECT_EQ(r.ExceptionError, String(c.Error));
  }
}

TEST(RptEvaluatorApi, DisplayTable) {
  TRptEvaluator e;
  struct TCase {
    const char16_t* Text;
    const char16_t* Format;
    const char16_t* Data;
    double Ext;
    bool Bool, IsString;
    TNxEvalErrorType Type;
  };
  // Empty text and a lone comment differ: the first gives an empty non-string, the second a single
  // blank marked as a string. The point in a format such as 0.00 marks the decimal place, while
  // the output uses the Slovak comma, so 1/4 shows as 0,25. A boolean fills DataBool and leaves
  // DataExt at 0, and a failure leaves Data empty.
  const TCase cases[] = {
      {u"", u"", u"", 0, false, false, NxEvETNone},
      {u"{c}", u"", u" ", 0, false, true, NxEvETNone},
      {u"1/4", u"0.00", u"0,25", 0.25, false, false, NxEvETNone},
      {u"1/4", u"", u"0,25", 0.25, false, false, NxEvETNone},
      {u"40 + 2", u"", u"42", 42, false, false, NxEvETNone},
      {u"40 + 2", u"0.0", u"42,0", 42, false, false, NxEvETNone},
      {u"'a' + 'b'", u"", u"ab", 0, false, true, NxEvETNone},
      {u"1 < 2", u"", u"Áno", 0, true, false, NxEvETNone},
      {u"1 > 2", u"", u"Nie", 0, false, false, NxEvETNone},
      {u"'a' * 2", u"", u"", 0, false, false, NxEvETException},
  };
  for (const auto& c : cases) {
    const TNxEvalDisplayResult r = e.EvalDisplay(c.Text, c.Format);
    EXPECT_EQ(r.Data, String(c.Data)) << ::testing::PrintToString(String(c.Text));
    EXPECT_DOUBLE_EQ(r.DataExt, c.Ext);
    EXPECT_EQ(r.DataBool, c.Bool);
    EXPECT_EQ(r.DataIsString, c.IsString);
    EXPECT_EQ(r.ExceptionType, c.Type);
  }
  // The table has no column for the message, so the failing expression is evaluated once more to
  // compare its text.
  EXPECT_EQ(e.EvalDisplay(u"'a' * 2", u"").ExceptionError, u"Nie je možné násobiť znakový výraz");
}

TEST(RptEvaluatorApi, TypedReads) {
  TRptEvaluator e;
  // This has to come first: the evaluator is shared by the whole test, and once any text has been
  // prepared the "not prepared" state can no longer be seen.
  EXPECT_EQ(MessageOf<Exception>([&] { e.Value(); }), u"Evaluátor nie je pripravený");
  // Returns the shared evaluator by reference so that a typed read can be chained to the Prepare
  // call. Each use replaces the text prepared before.
  const auto prepared = [&](const char16_t* AText) -> TRptEvaluator& {
    e.Prepare(AText);
    return e;
  };
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(prepared(u"2.5").AsInteger(), 2);
  EXPECT_EQ(prepared(u"3.5").AsInteger(), 4);
  // 4294967297 is 2^32 + 1, so cutting it to 32 bits leaves 1 and raises no overflow error. The
  // float literal on the next line ends the same way, but 1e30 does not fit even a 64-bit integer
  // and raises EInvalidOp.
  EXPECT_EQ(prepared(u"4294967297").AsInteger(), 1);  // the low 32 bits
  EXPECT_EQ(prepared(u"4294967297.0").AsInteger(), 1);
  EXPECT_EQ(MessageOf<EInvalidOp>([&] { prepared(u"1e30").AsInteger(); }), u"Invalid floating point operation");
  EXPECT_DOUBLE_EQ(prepared(u"7/2").AsFloat(), 3.5);
  // As a boolean a string must read true or false, in any case. This is stricter than
  // EvalCondition: the number 1 is refused here, although a non-zero number is a met condition
  // there.
  EXPECT_EQ(prepared(u"'TrUe'").AsBoolean(), true);
  EXPECT_EQ(prepared(u"'false'").AsBoolean(), false);
  EXPECT_EQ(prepared(u"1 < 2").AsString(), u"Áno");
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"'x'").AsInteger(); }), u"Nie je numerická hodnota");
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"1 < 2").AsFloat(); }), u"Nie je numerická hodnota");
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"'yes'").AsBoolean(); }), u"Nie je boolovská hodnota");
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"1").AsBoolean(); }), u"Nie je boolovská hodnota");
  // The typed reads raise with the prefix "Chyba vo výraze: " before the cause, whereas
  // EvalCondition hands back the same cause without it.
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"1/0").AsString(); }), u"Chyba vo výraze: Nie je možné deliť nulou");
  EXPECT_EQ(MessageOf<Exception>([&] { prepared(u"1/0").AsVariant(); }), u"Chyba vo výraze: Nie je možné deliť nulou");
  EXPECT_EQ(prepared(u"5").AsVariant().AsInt64(), 5);
}

TEST(RptEvaluatorApi, EnvironmentEntriesConstantsAndRecursionRefusal) {
  TRptChannelScope scope;
  TRptEvEnvironment env;
  env.AddFunction(u"rate", u"20");
  env.AddFunction(u"RATE", u"99");  // an existing name keeps its expression
  env.AddFunction(u"Net", u"100");
  // An expression that names itself can be added and prepared without an exception; the refusal
  // comes when its value is asked for.
  env.AddFunction(u"Self", u"SELF + 1");
  env.AddFunction(u"Empty", u"FOO");
  env.Prepare();
  // Lookup ignores case, and the value is 20 from the first definition, not 99 from the second. An
  // unknown name gives an error result with an empty message instead of an exception.
  EXPECT_EQ(ValueText(env.Value(u"rate")), u"int 20");
  EXPECT_EQ(ValueText(env.Value(u"unknown")), u"err ");

  TRptEvaluator e;
  // The evaluator is handed the address of env, which is declared earlier and therefore destroyed
  // later than the evaluator.
  e.SetEnvironment(&env);
  e.SetReportChannel(scope.Channel);
  // 100*20/100 is a whole number but still comes out as a float, because division yields a float.
  // Without a division, as in the next check, integers stay integers.
  EXPECT_EQ(ValueText(e.Calculate(u"NET*RATE/100")), u"float 20");
  EXPECT_EQ(ValueText(e.Calculate(u"[Net] + 1")), u"int 101");
  // An entry that reaches itself is refused, not looped.
  env.Entry(env.IndexOf(u"SELF"))->Evaluator()->SetReportChannel(scope.Channel);
  // The entry's own evaluator received its channel just now, after env.Prepare() had run, so its
  // text is prepared anew before the value is read.
  env.Entry(env.IndexOf(u"SELF"))->Evaluator()->Prepare(u"SELF+1");
  EXPECT_EQ(ValueText(env.Value(u"SELF")), u"err Rekurzívne volanie nie je dovolené");

  // Replaces the value of an existing entry without touching its definition elsewhere: NET*RATE is
  // now 100*10 = 1000, and it is an integer because nothing is divided.
  env.UpdateConstant(u"RATE", [] { TRptEvResult r; r.Kind = resInt; r.intResult = 10; return r; }());
  EXPECT_EQ(ValueText(e.Calculate(u"NET*RATE")), u"int 1000");
  EXPECT_EQ(env.GetConstant(u"EMPTY"), nullptr);  // its queue is empty
  EXPECT_EQ(env.GetConstant(u"NOPE"), nullptr);
  // Asking for an unknown name still returns an element, which the caller has to delete. The
  // failure shows when the element is valued, and the message keeps the caller's spelling, Nope
  // rather than NOPE.
  std::unique_ptr<TRptEvElement> unknown(env.Element(u"Nope"));
  TRptFiFo queue;
  EXPECT_EQ(ValueText(unknown->Value(queue)), u"err Neznáma funkcia: Nope");

  // Clone keeps the channel but not the environment.
  std::unique_ptr<TRptEvaluator> clone(e.Clone());
  EXPECT_EQ(clone->ReportChannel(), scope.Channel);
  EXPECT_EQ(clone->Environment(), nullptr);
  // Deleting ignores case as well: the entry was added as Net and is stored as NET. Afterwards
  // IndexOf reports -1.
  env.DeleteFunction(u"net");
  EXPECT_EQ(env.IndexOf(u"NET"), -1);
  env.Unprepare();
  EXPECT_FALSE(env.Prepared());
}

namespace {

TBytes StoredEnvironment(TRptEvEnvironment& AEnv) {
  TNRLMemoryStream s;
  {
    // The inner block destroys the writer before ToBytes() is called; anything still waiting in
    // its buffer would otherwise be missing from the returned bytes.
    TNxWriterDcc w(&s, 4096);
    AEnv.WriteProperties(w);
  }
  return s.ToBytes();
}

void LoadEnvironment(TRptEvEnvironment& AEnv, const TBytes& ABytes) {
  TNRLMemoryStream s(ABytes);
  // The 16-byte buffer is smaller than the stored forms with several entries, so the reader has to
  // refill it in the middle of the data, a path that a large buffer would hide.
  TNxReaderDcc r(&s, 16);
  AEnv.ReadProperties(r);
}

// "NAME=expression" lines of an environment.
String EnvironmentText(TRptEvEnvironment& AEnv) {
  // Follows the index order and ends each entry with a semicolon, the last one too, so a
  // comparison covers names, expressions and their order: RATE=20;TOWN='Žilina';
  String text;
  for (Integer i = 0; i < AEnv.Count(); ++i) text += AEnv[i] + u"=" + AEnv.Entry(i)->Expression() + u";";
  return text;
}

// Joins byte runs so that an expected stream can be written piece by piece. A braced part such as
// {7} is a list holding the one byte 7, not a run of seven bytes.
TBytes Concat(std::initializer_list<TBytes> AParts) {
  TBytes all;
  for (const TBytes& p : AParts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies the bytes of the literal unchanged, so text beyond ASCII arrives in its UTF-8 form:
// 'Žilina' with its quotes is 8 characters but 9 bytes, which is the length 9 in the expected
// stream below.
TBytes Ascii(const std::string& AText) { return TBytes(AText.begin(), AText.end()); }

}  // namespace

TEST(RptEvaluatorApi, EnvironmentStoredFormAndRoundTrip) {
  TRptEvEnvironment env;
  env.AddFunction(u"Rate", u"20");
  env.AddFunction(u"Town", u"'Žilina'");
  const TBytes stored = StoredEnvironment(env);
  // The names through the string list's "Strings", then "DATA" with the expressions
  // (the Slovak one as UTF-8), then the end of the block.
  const TBytes expected = Concat({{7}, Ascii("Strings"), {1, 6, 4}, Ascii("RATE"), {6, 4}, Ascii("TOWN"), {0},
                                  {4}, Ascii("DATA"), {1, 6, 2}, Ascii("20"), {20, 9, 0, 0, 0}, Ascii("'Žilina'"),
                                  {0, 0}});
  // Comparing the bytes themselves matters because a round trip alone would still pass if writing
  // and reading changed in the same way, while data stored earlier could no longer be read.
  EXPECT_EQ(stored, expected);

  // An empty environment writes no names and an empty DATA list.
  TRptEvEnvironment empty;
  EXPECT_EQ(StoredEnvironment(empty), Concat({{4}, Ascii("DATA"), {1, 0, 0}}));

  // Loading replaces the entries; a prepared environment prepares the loaded ones.
  TRptEvEnvironment copy;
  copy.AddFunction(u"Old", u"1");
  copy.Prepare();
  LoadEnvironment(copy, stored);
  EXPECT_EQ(EnvironmentText(copy), u"RATE=20;TOWN='Žilina';");
  EXPECT_EQ(ValueText(copy.Value(u"rate")), u"int 20");
  EXPECT_EQ(ValueText(copy.Value(u"TOWN")), u"str Žilina");
  EXPECT_EQ(StoredEnvironment(copy), stored);
  // A stream with no names and an empty DATA list is a valid one: it clears the two entries
  // instead of leaving them in place.
  LoadEnvironment(copy, StoredEnvironment(empty));
  EXPECT_EQ(copy.Count(), 0);
}

TEST(RptEvaluatorApi, BadStoredEnvironmentsFailAndKeepTheEntries) {
  TRptEvEnvironment source;
  source.AddFunction(u"A", u"1+2");
  source.AddFunction(u"B", u"'x'");
  const TBytes good = StoredEnvironment(source);
  // Two names without the end of the block, so that each case can append its own DATA part and
  // closing bytes. The counts below are measured against these two names: one expression is too
  // few, three are too many.
  const TBytes names = Concat({{7}, Ascii("Strings"), {1, 6, 1}, Ascii("A"), {6, 1}, Ascii("B"), {0}});
  struct TCase {
    const char* what;
    TBytes bytes;
    const char* message;
  } cases[] = {
      {"names without expressions", Concat({names, {0}}), "Invalid property value"},
      {"fewer expressions than names", Concat({names, {4}, Ascii("DATA"), {1, 6, 1}, Ascii("1"), {0, 0}}),
       "Invalid property value"},
      {"more expressions than names",
       Concat({names, {4}, Ascii("DATA"), {1, 6, 1}, Ascii("1"), {6, 1}, Ascii("2"), {6, 1}, Ascii("3"), {0, 0}}),
       "Invalid property value"},
      {"expressions before their names",
       Concat({{4}, Ascii("DATA"), {1, 6, 1}, Ascii("1"), {0}, names, {0}}), "Invalid property value"},
      {"DATA that is no list", Concat({names, {4}, Ascii("DATA"), {6, 1}, Ascii("1"), {0}}),
       "Invalid property value"},
      {"an expression that is no string", Concat({names, {4}, Ascii("DATA"), {1, 2, 7, 2, 8, 0, 0}}),
       "Invalid property value"},
      {"an unknown property", Concat({{3}, Ascii("FOO"), {1, 0, 0}}), "Property FOO does not exist"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case loads into a fresh environment with one known entry. For that entry to survive,
    // loading has to read and check the whole stream before it replaces anything.
    TRptEvEnvironment env;
    env.AddFunction(u"Keep", u"7");
    EXPECT_TRUE(RaisesWith<EReadError>([&] { LoadEnvironment(env, c.bytes); }, c.message));
    EXPECT_EQ(EnvironmentText(env), u"KEEP=7;");
  }
  // Every cut of a good stream fails as a read error and loses nothing.
  for (size_t n = 0; n < good.size(); ++n) {
    // The cuts run from the empty stream up to one that lacks just the final byte. The last cut
    // holds all names and expressions, so it shows that the entries are not exchanged until the
    // end of the block has been read.
    SCOPED_TRACE(n);
    TRptEvEnvironment env;
    env.AddFunction(u"Keep", u"7");
    EXPECT_THROW(LoadEnvironment(env, TBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))),
                 EReadError);
    EXPECT_EQ(EnvironmentText(env), u"KEEP=7;");
  }
}

TEST(RptEvaluatorApi, FillDataSetsListNeedsAList) {
  TRptEvaluator e;
  // A null list is a caller's mistake and raises an assertion, even though nothing has been
  // prepared and there would be nothing to collect.
  EXPECT_THROW(e.FillDataSetsList(nullptr), EAssertionFailed);
  TRptEvEnvironment env;
  EXPECT_THROW(env.FillDataSetsList(nullptr), EAssertionFailed);
}

// ---------------------------------------------------------------------------
// Results: the accessor matrix

namespace {

// Builds a record whose data fields stay filled for the failing types too. An accessor therefore
// has to decide by ExceptionType; one that looked at Data alone would give away a protected value.
TNxEvalDisplayResult Display(TNxEvalErrorType AType) {
  TNxEvalDisplayResult r;
  r.Data = u"value";
  r.DataBool = false;
  r.DataExt = 255.9;
  r.ExceptionType = AType;
  r.ExceptionError = AType == NxEvETNone ? u"" : u"why";
  return r;
}

}  // namespace

TEST(RptResults, DisplayAccessorMatrix) {
  struct TRow {
    TNxEvalErrorType Type;
    const char16_t *Result, *String_, *DateTime, *Percent, *Error, *PassError;
    double Extend, DateTimeExt;
    Integer Color;
    TNxEvaluationConditionResult Eval;
    bool IsError;
  };
  // The single number 255.9 serves all conversions: its integer part is the colour 255, as a
  // percentage it is 25590%, and as a date it is day 255 after 30.12.1899, which is 11.09.1900.
  // Protected data shows as five stars, an exception shows its message in place of the value, and
  // both give 0 as the number and white as the colour.
  const TRow rows[] = {
      {NxEvETNone, u"value", u"value", u"11.09.1900", u"25590%", u"", u"", 255.9, 255.9, 255, NxECRTrue, false},
      {NxEvETDataProtection, u"*****", u"*****", u"*****", u"*****", u"why", u"", 0, 0, 0xFFFFFF, NxECRDataProtection,
       true},
      {NxEvETException, u"why", u"why", u"why", u"why", u"why", u"why", 0, 0, 0xFFFFFF, NxECRError, true},
  };
  for (const auto& row : rows) {
    const TNxEvalDisplayResult r = Display(row.Type);
    TNxEvalDisplayResult copy, dt, pct;
    String s, err, pass;
    // These start at -1 so that an accessor that failed to write its output would be noticed,
    // since 0 is a valid result in the failing rows.
    double ext = -1;
    Integer color = -1;
    TNxEvaluationConditionResult state{};
    // One chained expression delivers what separate calls do.
    r.ResultString(s).ResultExtend(ext).ResultBackColor(color).ErrorMessage(err).ErrorMessagePassDataProtection(pass)
        .EvaluateResult(state);
    // The record passed in is filled and also handed back by the call, so both ways of reading it
    // are checked.
    EXPECT_EQ(r.Result(copy).Data, String(row.Result));
    EXPECT_EQ(copy.Data, String(row.Result));
    EXPECT_EQ(s, String(row.String_));
    EXPECT_DOUBLE_EQ(ext, row.Extend);
    EXPECT_EQ(r.ResultDateTime(dt, u"dd.mm.yyyy").Data, String(row.DateTime));
    EXPECT_DOUBLE_EQ(dt.DataExt, row.DateTimeExt);
    EXPECT_DOUBLE_EQ(r.DataExt, 255.9);  // the record itself is not changed
    EXPECT_EQ(r.ResultPercent(pct).Data, String(row.Percent));
    EXPECT_EQ(color, row.Color);
    EXPECT_EQ(err, String(row.Error));
    EXPECT_EQ(pass, String(row.PassError));
    EXPECT_EQ(state, row.Eval);
    EXPECT_EQ(r.IsError(), row.IsError);
  }
  TNxEvalDisplayResult p = Display(NxEvETNone), out;
  // Percentages are rounded to whole numbers with halves going away from zero: 0.125 is 12.5 and
  // shows 13%, and -0.125 shows -13%. This differs from AsInteger, which rounds halves to the even
  // neighbour. Large values get no digit grouping.
  for (auto [v, text] : {std::pair{0.256, u"26%"}, {1.0, u"100%"}, {-0.5, u"-50%"}, {0.0, u"0%"}, {0.125, u"13%"},
                          {-0.125, u"-13%"}, {12345678.9, u"1234567890%"}}) {
    p.DataExt = v;
    EXPECT_EQ(p.ResultPercent(out).Data, String(text));
  }
  // A colour is the integer part; one that no integer holds shows white.
  for (auto [v, colour] : {std::pair{-1.5, -1}, {4294967551.0, 255}, {1e300, 0xFFFFFF},
                           {std::numeric_limits<double>::quiet_NaN(), 0xFFFFFF}}) {
    // -1.5 is cut towards zero to -1, and 4294967551 is 2^32 + 255, so its low 32 bits leave the
    // colour 255.
    p.DataExt = v;
    Integer c = 0;
    p.ResultBackColor(c);
    EXPECT_EQ(c, colour) << v;
  }
  // A date no calendar holds is no failure of the accessor.
  for (double v : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    p.DataExt = v;
    // What text comes out for such a value is left open; the rule checked is that formatting a
    // result does not raise.
    EXPECT_NO_THROW(p.ResultDateTime(out, u"dd.mm.yyyy hh:nn")) << v;
    EXPECT_NO_THROW(p.ResultPercent(out)) << v;
  }
  // RaiseError raises for protected data as well as for exceptions, while
  // RaiseErrorExceptDataProtection lets protected data pass without raising. A caller of the
  // second has to deal with the protected case itself.
  EXPECT_NO_THROW(Display(NxEvETNone).RaiseError());
  EXPECT_NO_THROW(Display(NxEvETDataProtection).RaiseErrorExceptDataProtection());
  EXPECT_EQ(MessageOf<NxError>([] { Display(NxEvETDataProtection).RaiseError(); }), u"why");
  EXPECT_EQ(MessageOf<NxError>([] { Display(NxEvETException).RaiseErrorExceptDataProtection(); }), u"why");
  // MessageOf yields just the text, so the exception is caught by hand to read its code. Display()
  // sets no code in the record, and 0 is what arrives.
  try {
    Display(NxEvETException).RaiseError();
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
  }
}

TEST(RptResults, ConditionExecutiveAndAmountAccessors) {
  struct TRow {
    bool Data;
    TNxEvalErrorType Type;
    TNxEvaluationConditionResult State;
    const char16_t *Error, *Pass;
  };
  // In the third row Data is true although the evaluation failed: the error type takes precedence,
  // and the state is NxECRError rather than NxECRTrue.
  const TRow rows[] = {
      {true, NxEvETNone, NxECRTrue, u"", u""},
      {false, NxEvETNone, NxECRFalse, u"", u""},
      {true, NxEvETException, NxECRError, u"why", u"why"},
      {false, NxEvETDataProtection, NxECRDataProtection, u"why", u""},
  };
  for (const auto& row : rows) {
    TNxEvalConditionResult c{row.Data, row.Type, u"why"};
    TNxEvaluationConditionResult state{};
    String err, pass;
    c.Result(state).ErrorMessage(err).ErrorMessagePassDataProtection(pass);
    EXPECT_EQ(state, row.State);
    EXPECT_EQ(err, String(row.Error));
    EXPECT_EQ(pass, String(row.Pass));

    // This result carries no truth value, so success is reported as NxECRTrue even for the row
    // whose condition is false. The failing rows share the states of the condition.
    TNxEvalRptAExecutiveResult x{row.Type, u"why"};
    x.ErrorMessage(err).ErrorMessagePassDataProtection(pass);
    EXPECT_EQ(x.Status(), row.Type == NxEvETNone ? NxECRTrue : row.State);
    EXPECT_EQ(err, String(row.Error));
    EXPECT_EQ(pass, String(row.Pass));

    // The amount is passed on when there was no error; otherwise the caller gets 0, not the 12.5
    // still stored in the record. Starting value at -1 shows that the 0 is really written.
    TNxEvalAmountResult a{12.5, row.Type, u"why"};
    double value = -1;
    a.Result(value).ErrorMessage(err);
    EXPECT_EQ(a.Status(), row.Type == NxEvETNone ? NxECRTrue : row.State);
    EXPECT_DOUBLE_EQ(value, row.Type == NxEvETNone ? 12.5 : 0.0);
    EXPECT_EQ(err, String(row.Error));
  }
}

// ---------------------------------------------------------------------------
// The object-aware base

namespace {

// A calculator answering one name with one value.
class TFixedCalculator : public TNxRptEvaluator::TNxCalculateVariable {
 public:
  TFixedCalculator(String AName, TRptEvResult AValue)
      : TNxCalculateVariable(nullptr), fName(std::move(AName)), fValue(std::move(AValue)) {}
  // Returning false leaves AResult untouched and lets the evaluator go on to the next source. The
  // comparison is exact, so fName must be in upper case: the evaluator passes X even when the
  // expression says x.
  bool CalculateVariable(const String& AName, TRptEvResult& AResult) override {
    if (AName != fName) return false;
    AResult = fValue;
    return true;
  }

 private:
  String fName;
  TRptEvResult fValue;
};

TRptEvResult Str(const char16_t* AText) {
  TRptEvResult r;
  r.Kind = resString;
  r.strResult = AText;
  return r;
}

}  // namespace

TEST(RptObjectBase, TryEvalAsTable) {
  TRptChannelScope scope;
  TNxRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  String err, s;
  // The outputs start with values that differ from the first expected ones, so a call that
  // reported success without writing would be caught.
  bool b = false;
  Int64 i = -1;
  double f = -1;
  TDateTime d = -1;
  // A blank text is a success for both types, but with different defaults: true as a boolean and 0
  // as an integer.
  EXPECT_TRUE(e.TryEvalAsBoolean(u"  ", b, err));
  EXPECT_TRUE(b);
  EXPECT_TRUE(e.TryEvalAsInteger(u"", i, err));
  EXPECT_EQ(i, 0);
  // Numbers very close to zero count as false: 0.0000004 still does, 0.000001 no longer does, so
  // the limit lies between the two.
  EXPECT_TRUE(e.TryEvalAsBoolean(u"0.0000004", b, err));
  EXPECT_FALSE(b);
  EXPECT_TRUE(e.TryEvalAsBoolean(u"0.000001", b, err));
  EXPECT_TRUE(b);
  EXPECT_TRUE(e.TryEvalAsInteger(u"2.5", i, err));
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(e.TryEvalAsInteger(u"3.5", i, err));
  EXPECT_EQ(i, 4);
  EXPECT_TRUE(e.TryEvalAsInteger(u"1<2", i, err));
  EXPECT_EQ(i, 1);
  // A string is converted to the wanted type, and when that fails the message is the conversion's
  // English one, not a Slovak evaluator message. The string '1,5' below succeeds because the
  // decimal separator is the comma.
  EXPECT_FALSE(e.TryEvalAsInteger(u"'abc'", i, err));
  EXPECT_EQ(err, u"'abc' is not a valid integer value");
  EXPECT_FALSE(e.TryEvalAsFloat(u"'abc'", f, err));
  EXPECT_EQ(err, u"'abc' is not a valid floating point value");
  EXPECT_TRUE(e.TryEvalAsFloat(u"'1,5'", f, err));
  EXPECT_DOUBLE_EQ(f, 1.5);
  EXPECT_FALSE(e.TryEvalAsDateTime(u"'abc'", d, err));
  EXPECT_EQ(err, u"'abc' is not a valid date and time");
  // On failure the output is set to 0 and does not keep the -1 it started with, so the return
  // value has to be checked before the date is used.
  EXPECT_EQ(d, 0);
  EXPECT_TRUE(e.TryEvalAsString(u"1<2", s, err));
  EXPECT_EQ(s, u"Áno");
  EXPECT_TRUE(e.TryEvalAsString(u"1/4", s, err, u"0.00"));
  EXPECT_EQ(s, u"0,25");
  EXPECT_TRUE(e.TryEvalAsString(u"1/4", s, err));
  EXPECT_EQ(s, u"0,25");
  EXPECT_FALSE(e.TryEvalAsString(u"1/0", s, err));
  EXPECT_EQ(err, u"Nie je možné deliť nulou");
  // The Def variants fall back for both sorts of failure: 1/0 cannot be calculated, and 'x' is
  // calculated but is no integer.
  EXPECT_EQ(e.EvalAsStringDef(u"1/0", u"dflt"), u"dflt");
  EXPECT_EQ(e.EvalAsIntegerDef(u"'x'", 7), 7);
  EXPECT_EQ(e.EvalAsFloat(u"1/4"), 0.25);
}

TEST(RptObjectBase, UnknownVariablesRaise15600AndTheFirstCalculatorWins) {
  TRptChannelScope scope;
  TNxRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  try {
    e.EvalAsInteger(u"MISSING + 1");
    // Without this line the test would pass if no exception came. Calls without Try or Def in
    // their name raise, and the message holds both the cause and the full expression.
    FAIL();
  } catch (const NxError& x) {
    EXPECT_EQ(x.ErrorCode(), 15600);
    EXPECT_EQ(x.Message(),
              u"Pri vyhodnocovaní výrazu došlo k chybe:\r\nNeznáma premenná: MISSING\r\n\r\nVýraz:\r\nMISSING + 1");
  }
  // Both calculators answer X, so the results below depend on the order of adding: the one added
  // first is asked first, and its answer ends the search.
  e.AddCalculator(TIntfPtr<TNxRptEvaluator::INxCalculateVariable>(NxCreate<TFixedCalculator>(u"X", Str(u"first"))));
  e.AddCalculator(TIntfPtr<TNxRptEvaluator::INxCalculateVariable>(NxCreate<TFixedCalculator>(u"X", Str(u"second"))));
  EXPECT_EQ(e.EvalAsString(u"x + '!'"), u"first!");
  EXPECT_EQ(e.EvalAsString(u"[X]"), u"first");
  EXPECT_EQ(ValueText(e.Eval(u"[]")), u"err Chyba");
}

TEST(RptObjectBase, AmountExecutiveAndMultiChange) {
  TRptChannelScope scope;
  TNxRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  EXPECT_DOUBLE_EQ(e.EvalAmount(u"2 * 3").Data, 6.0);
  // The message quotes the expression exactly as given, including the comment, so the user can
  // find it again.
  const TNxEvalAmountResult s = e.EvalAmount(u"'x' {note}");
  EXPECT_EQ(s.ExceptionType, NxEvETException);
  EXPECT_EQ(s.ExceptionError, u"Výsledok výrazu \"'x' {note}\" nie je číslo.");
  EXPECT_EQ(e.EvalAmount(u"1/0").ExceptionError, u"Nie je možné deliť nulou");
  EXPECT_EQ(e.EvalAmount(u" ").ExceptionType, NxEvETNone);

  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  TNxParameter* i32 = params->NewFromDataType(dtInteger, u"I");
  TNxParameter* i64 = params->NewFromDataType(dtInt64, u"L");
  // 4294967298 is 2^32 + 2. A 32-bit parameter receives the low half, 2, and the status still
  // reports success; a 64-bit parameter keeps the full number.
  EXPECT_EQ(e.EvalRptAExecutive(u"4294967298", i32).Status(), NxECRTrue);
  EXPECT_EQ(i32->GetAsInteger(), 2);
  e.EvalRptAExecutive(u"4294967298", i64);
  EXPECT_EQ(i64->GetAsInt64(), 4294967298LL);
  EXPECT_EQ(e.EvalRptAExecutive(u"1/0", i32).ExceptionError, u"Nie je možné deliť nulou");

  TStringList errors;
  TNxBusinessFieldDescRecord field;
  field.Name = u"SUMA";
  field.DataType = dtFloat;
  TNxParameter* target = params->NewFromDataType(dtFloat, u"F");
  // Calculates the text, converts it to the field's data type and stores it in the target
  // parameter. Failures are appended to the list instead of being raised, so several fields can be
  // handled in one run.
  e.FieldsMultiChange(u"5", &field, target, &errors);
  EXPECT_DOUBLE_EQ(target->GetAsFloat(), 5.0);
  // A number is not accepted for a boolean field, so this call adds the first entry to the list.
  field.DataType = dtBoolean;
  e.FieldsMultiChange(u"5", &field, target, &errors);
  field.DataType = dtMemo;
  TNxParameter* memo = params->NewFromDataType(dtMemo, u"M");
  e.FieldsMultiChange(u"'text'", &field, memo, &errors);
  EXPECT_EQ(memo->GetAsString(), u"text");
  field.DataType = dtDateTime;
  TNxParameter* date = params->NewFromDataType(dtDateTime, u"D");
  e.FieldsMultiChange(u"'31.12.2024'", &field, date, &errors);
  EXPECT_DOUBLE_EQ(date->GetAsDateTime(), EncodeDate(2024, 12, 31));
  e.FieldsMultiChange(u"1/0", &field, date, &errors);
  // The two entries come from the boolean field and from 1/0. Both have the same wording, with the
  // field's name but without the cause. ASSERT stops the test here if the count is wrong, before
  // the list is indexed.
  ASSERT_EQ(errors.Count(), 2);
  EXPECT_EQ(errors[0], u"Chyba vo výraze položky \"SUMA\"");
  EXPECT_EQ(errors[1], u"Chyba vo výraze položky \"SUMA\"");

  // The function is registered after the evaluator has already been used with this channel, and it
  // is found all the same.
  scope.Registry->Register(u"PROT", [] { return new TProtectedFunction(); });
  e.FieldsMultiChange(u"PROT()", &field, date, &errors);
  ASSERT_EQ(errors.Count(), 3);
  EXPECT_EQ(errors[2],
            u"Výraz pre naplnenie položky \"SUMA\" sa nepodarilo vyhodnotiť z dôvodu ochrany dát \"Nemáte právo čítať\"");
  // The entry points treat protection differently: EvalAmount keeps it as a type of its own, Eval
  // reduces it to an ordinary error result with the message, and EvalExcept lets EDataProtection
  // through to the caller.
  EXPECT_EQ(e.EvalAmount(u"PROT()").ExceptionType, NxEvETDataProtection);
  EXPECT_EQ(ValueText(e.Eval(u"PROT()")), u"err Nemáte právo čítať");
  EXPECT_THROW(e.EvalExcept(u"PROT()"), EDataProtection);
}

TEST(RptObjectBase, ParseDottedDate) {
  // An unfilled date mask gives 0, the same as the malformed texts below, so a caller cannot tell
  // "no date entered" from "bad date" by the result.
  EXPECT_EQ(ParseDottedDate(u"  .  .  "), 0);
  EXPECT_EQ(ParseDottedDate(u"31.12.2024"), EncodeDate(2024, 12, 31));
  EXPECT_EQ(ParseDottedDate(u" 1.2.2024 "), EncodeDate(2024, 2, 1));
  // In turn: a day that February does not have, a part that is no number, a missing year, an empty
  // text and a year too large. None of them raises.
  for (const char16_t* bad : {u"31.02.2024", u"x.1.2024", u"1.2", u"", u"1.2.99999999999"})
    EXPECT_EQ(ParseDottedDate(bad), 0) << ::testing::PrintToString(String(bad));
}

// ---------------------------------------------------------------------------
// Business objects, parameters and dataset rows

namespace {

class TRow : public TInterfaced<TNxInterfacedObject, INxDataSetToEvaluator> {
 public:
  // A name without a branch here returns the default-constructed data, which the evaluator takes
  // as "not offered by this row" and reports as an unknown variable; BIG in the test below relies
  // on this.
  TFieldToEvaluatorData GetFieldToEvaluatorData(const String& AName) override {
    TFieldToEvaluatorData d;
    if (AName == u"ROWONLY") {
      d.DataType = ftInteger;
      d.DataInt = 7;
    } else if (AName == u"PICTURE") {
      d.DataType = ftBlob;  // offered, but no value kind of the evaluator takes it
    } else if (AName == u"WHEN") {
      // Carries the same day in two forms: as a date number 45000 is 15.03.2023. The evaluator can
      // thus use either the number or the row's text, depending on the date option.
      d.DataType = ftDate;
      d.DataDouble = 45000;
      d.DataString = u"15.03.2023";
    }
    return d;
  }
  String GetFieldDisplayText(const String&) override { return String(); }
};

}  // namespace

TEST(RptObjectEvaluator, ParametersBeatFieldsAndTheDottedWalk) {
  TRptChannelScope scope;
  TNxObjectEvaluator e;
  e.SetReportChannel(scope.Channel);
  TIntfPtr<TTestBusinessObject> object(NxCreate<TTestBusinessObject>(ZUDGuid::CreateNew(), u"O000000001", nullptr));
  // The stored values are strings, and the field type set beside them decides how they are read:
  // QTY holds "3" but is an integer, so QTY * 2 gives 6.
  object->SetNamedValue(u"NAME", u"from object");
  object->SetFieldType(u"NAME", dtString);
  object->SetNamedValue(u"QTY", u"3");
  object->SetFieldType(u"QTY", dtInteger);
  const TNxObjectEvaluator::TObj obj(object.get());

  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  // The same name as the object's field, on purpose: the parameter's text must win.
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"from parameter");
  // Lists nested as A, B, C, so that a dotted name can be resolved by walking down one level for
  // each part: 42 + 1 gives 43.
  TNxParameter* a = params->NewFromDataType(dtList, u"A");
  a->NewFromDataType(dtList, u"B")->NewFromDataType(dtInteger, u"C")->SetAsInteger(42);
  params->NewFromDataType(dtInteger, u"PLAIN")->SetAsInteger(1);
  EXPECT_EQ(e.EvalDisplay(obj, params.get(), u"NAME", u"").Data, u"from parameter");
  EXPECT_EQ(e.EvalDisplay(obj, params.get(), u"QTY * 2", u"").Data, u"6");
  EXPECT_EQ(e.EvalDisplay(obj, params.get(), u"[A.B.C] + 1", u"").Data, u"43");
  // A parameter whose own name contains the dots takes precedence over the walk through the lists,
  // so the same expression now gives 5 + 1 = 6 although the nested 42 is still there.
  params->NewFromDataType(dtInteger, u"A.B.C")->SetAsInteger(5);
  EXPECT_EQ(e.EvalDisplay(obj, params.get(), u"[A.B.C] + 1", u"").Data, u"6");
  // An integer that holds no object reference.
  const TNxEvalDisplayResult plain = e.EvalDisplay(obj, params.get(), u"[PLAIN.X]", u"");
  EXPECT_EQ(plain.ExceptionCode, 15600);
  EXPECT_NE(plain.ExceptionError.find(u"Try evaluate object as integer on 64b. platform"), String::npos);
  // The sources are cleared after the call.
  EXPECT_EQ(e.EvalDisplay(TNxObjectEvaluator::TObj(), nullptr, u"QTY", u"").ExceptionError, u"Neznáma premenná: QTY");

  // A dotted parameter name through an object parameter reads the object's field.
  auto* holder = params->New<TNxObjectParameter>(u"DOC");
  // The parameter holds no object, so there is no field to read behind the dot, and the result has
  // to be an error rather than a crash or an empty value.
  holder->SetAsObject(nullptr);
  EXPECT_TRUE(e.EvalDisplay(obj, params.get(), u"[DOC.NAME]", u"").IsError());
}

TEST(RptObjectEvaluator, ObjectBeforeRowAndRowFieldKinds) {
  TRptChannelScope scope;
  TNxObjectEvaluator e;
  e.SetReportChannel(scope.Channel);
  TIntfPtr<TRow> row(NxCreate<TRow>());
  const TNxObjectEvaluator::TRow r(row.get());
  EXPECT_EQ(e.EvalDisplay(r, nullptr, u"ROWONLY + 1", u"").Data, u"8");
  // A large integer is not offered by the row: the name is unknown, not of a wrong type.
  EXPECT_EQ(e.EvalDisplay(r, nullptr, u"BIG", u"").ExceptionError, u"Neznáma premenná: BIG");
  // An offered field of an unsupported type gets its own message naming that type, unlike a name
  // that was not found at all. The row says ftBlob and the caption is that of dtBlob, so the type
  // has been translated on the way.
  EXPECT_EQ(e.EvalDisplay(r, nullptr, u"PICTURE", u"").ExceptionError,
            u"Neznámy dátový typ: " + String(DataTypeCaptions[dtBlob]));
  // Without the option a date is its plain number, 45000. The option delivers the row's text for
  // that one call, and the flag is off again afterwards.
  EXPECT_EQ(e.EvalDisplay(r, nullptr, u"WHEN", u"").Data, u"45000");
  EXPECT_EQ(e.EvalDisplayWithDateTimeOption(r, nullptr, u"WHEN", u"").Data, u"15.03.2023");
  EXPECT_FALSE(e.DateAsString());
  EXPECT_TRUE(e.EvalCondition(r, nullptr, u"ROWONLY = 7").Data);
}

TEST(RptObjectEvaluator, ProtectedFieldsReachTheEntryPoint) {
  // Raises as soon as the evaluator asks for field values, in place of an object whose fields the
  // user may not read.
  class TProtectedObject : public TTestBusinessObject {
   public:
    using TTestBusinessObject::TTestBusinessObject;
    void GetFieldValues(TNxParameters*, bool) override { throw EDataProtection(u"chránené"); }
  };
  TRptChannelScope scope;
  TNxObjectEvaluator e;
  e.SetReportChannel(scope.Channel);
  TIntfPtr<TProtectedObject> object(NxCreate<TProtectedObject>(ZUDGuid::CreateNew(), u"O000000001", nullptr));
  // The type makes SECRET a known field. Without it the lookup could end as an unknown variable
  // before any value is read.
  object->SetFieldType(u"SECRET", dtString);
  const TNxObjectEvaluator::TObj obj(object.get());
  const TNxEvalDisplayResult d = e.EvalDisplay(obj, nullptr, u"SECRET", u"");
  EXPECT_EQ(d.ExceptionType, NxEvETDataProtection);
  String text;
  d.ResultString(text);
  EXPECT_EQ(text, u"*****");
  // Inside an expression the function replaces the protected value with its second argument, so
  // the evaluation goes on and the condition is met instead of failing.
  EXPECT_EQ(e.EvalCondition(obj, nullptr, u"NxDataProtectionCatch(SECRET, 'hidden') = 'hidden'").Data, true);
  EXPECT_EQ(ValueText(e.EvalObject(obj, u"SECRET")), u"err chránené");
  EXPECT_THROW(e.EvalObjectExcept(obj, u"SECRET"), EDataProtection);
}

// ---------------------------------------------------------------------------
// Field lists

TEST(RptFieldList, ItemsLinksAndLoadCaching) {
  TRptChannelScope scope;
  // The class and the id F000000001 together identify the firm: the object is created with them,
  // the space offers it under the class, and the link field below refers to both.
  const TGUID firmClass = ZUDGuid::CreateNew();
  TIntfPtr<TTestBusinessObject> firm(NxCreate<TTestBusinessObject>(firmClass, u"F000000001", nullptr));
  firm->SetNamedValue(u"NAME", u"Firma");
  firm->SetFieldType(u"NAME", dtString);
  firm->SetNamedValue(u"CITY", u"Bratislava");
  firm->SetFieldType(u"CITY", dtString);
  scope.Space->AddObject(firmClass, TIntfPtr<INxBusinessObject>(firm.get()));

  TNxFieldList fields;
  fields.Add(u"TOTAL", u"Suma", dtFloat)->SetAsFloat(12.5);
  fields.AddObjectLink(u"FIRM", u"Firma", firmClass)->SetAsString(u"F000000001");
  // Names in the list must be unique regardless of case, so total clashes with TOTAL and is
  // refused.
  EXPECT_THROW(fields.Add(u"total", u"again", dtInteger), Exception);
  // FIRM was added second but has index 0, so positions do not follow the order of adding. Code
  // that needs an item should look it up by name.
  EXPECT_EQ(fields.IndexOfName(u"firm"), 0);

  for (bool caching : {false, true}) {
    TNxFieldListEvaluator e;
    e.SetReportChannel(scope.Channel);
    e.SetLoadCaching(caching);
    // The list of load calls keeps growing over both passes, so the number is compared as a
    // difference. Two fields read through the same link cost two loads without caching and one
    // with it, while the evaluator holds one object in either case.
    const size_t before = scope.Space->LoadCalls().size();
    EXPECT_EQ(e.EvalFieldsAsString(&fields, u"FIRM.NAME + ', ' + FIRM.CITY"), u"Firma, Bratislava");
    EXPECT_EQ(scope.Space->LoadCalls().size() - before, caching ? 1u : 2u);
    EXPECT_EQ(e.Objects()->Count(), 1);
    EXPECT_EQ(e.EvalFieldsAsFloat(&fields, u"TOTAL * 2"), 25.0);
    EXPECT_EQ(e.Variables(), nullptr);  // the caller's list is detached after the call
    String err;
    Int64 dummy = 0;
    // A dot needs a name on both sides. With one part empty the whole text is reported as an
    // unknown variable and no link is followed.
    EXPECT_FALSE(e.TryEvalFieldsAsInteger(&fields, u"[FIRM.]", dummy, err));
    EXPECT_EQ(err, u"Neznáma premenná: FIRM.");
    EXPECT_FALSE(e.TryEvalFieldsAsInteger(&fields, u"[.FIRM]", dummy, err));
    EXPECT_EQ(err, u"Neznáma premenná: .FIRM");
  }

  TNxFieldList copy;
  // The copy takes over the link property and the value as well as the names. Item 0 is FIRM here
  // too.
  copy.Assign(&fields);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy.Items(0)->ObjectLink());
  EXPECT_EQ(copy.Items(0)->Value()->GetAsString(), u"F000000001");

  TNxFieldListEvaluator noChannel;
  EXPECT_EQ(noChannel.EvalFields(&fields, u"FIRM.NAME").Kind, resError);  // assertion, reported as an error
}

TEST(RptFieldList, RowsOfTheInMemoryDataset) {
  // The field list of each row of an in-memory table, as the data grid fills it.
  TRptChannelScope scope;
  // NewTable gives the columns and AppendValues below fills just N, so the rows have no price of
  // their own.
  auto t = NewTable<TMtMemoryData>({{u"N", ftInteger}, {u"PRICE", ftFloat}, {u"NAME", ftWideString, 20}});
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(3)});
  TNxFieldListEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The list is built once, and its parameters are overwritten for each row; the evaluator sees
  // the new values because it gets the same list with each call.
  TNxFieldList row;
  TNxParameter* n = row.Add(u"N", u"", dtInteger);
  TNxParameter* price = row.Add(u"PRICE", u"", dtFloat);
  std::vector<String> shown;
  for (t->First(); !t->Eof(); t->Next()) {
    n->SetAsInteger(t->FieldByName(u"N")->AsInteger());
    // The price is worked out from N, as the PRICE column was not filled.
    price->SetAsFloat(t->FieldByName(u"N")->AsInteger() * 1.5);
    if (e.EvalCondition(&row, u"N <> 2").Data) shown.push_back(e.EvalDisplay(&row, u"N * PRICE", u"0.00").Data);
  }
  // Row 1 gives 1 * 1.5 = 1,50 and row 3 gives 3 * 4.5 = 13,50; row 2 is left out by the
  // condition.
  EXPECT_EQ(shown, (std::vector<String>{u"1,50", u"13,50"}));
}
