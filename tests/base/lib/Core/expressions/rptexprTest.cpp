/*
 * Exercises the report expression language from raw text to printed result. Text is normalised
 * first, then Prepare turns it into a queue of elements in prefix order, and Value walks that
 * queue, with operators pulling their operands from it. DumpQueue shows how a text was parsed, and
 * ValueText shows the outcome as a kind and a value, such as "int 7". Registered functions are
 * reached through a report channel, so an evaluator needs the channel of a TRptChannelScope before
 * it can run them. Field names resolve against a dataset list handed over by pointer. Failures
 * come back either as error results or as exceptions, and the tests pin down which is which.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/data/DBFields.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"
#include "tests/base/lib/Core/RptExprTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <memory>

using namespace nx_test;

namespace {

// The queue as text: operators by symbol, constants by value, strings quoted, "not",
// "fn" for a function, ")" for an argument end, "ERR(...)" for an error element,
// "field:X", "path:X", "env", "var:X".
String DumpQueue(const TRptEvaluator& AEvaluator) {
  String out;
  const TRptFiFo* q = AEvaluator.GetFifo();
  // Indexed by the numeric value of the operator code, so the order here must follow the
  // TRptEvOperator enumeration. An operator inserted in the middle of that enumeration would shift
  // the symbols after it without a compile error.
  static const char16_t* const ops[] = {u"<", u"<=", u">", u">=", u"=", u"<>", u"+", u"-", u"or", u"*", u"/", u"and"};
  // Elements are read by index and not with Get, which hands them out in turn. A null queue skips
  // the loop and gives the empty text, the same as a queue with no elements.
  for (Integer i = 0; q && i < q->Count(); ++i) {
    TRptEvElement* e = q->Items(i);
    String t;
    // The first matching cast wins, so a class derived from another one in this chain has to be
    // tested before its parent. For constants the kind prefix of ValueText is cut off: four
    // characters for "int ", six for "float ", so "float 2,5" is shown as 2,5.
    if (auto* o = dynamic_cast<TRptEvElementOperator*>(e)) t = ops[static_cast<int>(o->OpCode())];
    else if (auto* c = dynamic_cast<TRptEvElementConstant*>(e)) t = ValueText(c->Data()).substr(c->Data().Kind == resInt ? 4 : 6);
    else if (auto* s = dynamic_cast<TRptEvElementString*>(e)) t = u"'" + s->Text() + u"'";
    else if (dynamic_cast<TRptEvElementNegate*>(e)) t = u"not";
    else if (dynamic_cast<TRptEvElementArgumentEnd*>(e)) t = u")";
    else if (auto* er = dynamic_cast<TRptEvElementError*>(e)) t = u"ERR(" + er->ErrorMessage() + u")";
    else if (auto* f = dynamic_cast<TRptEvElementDataField*>(e)) t = u"field:" + f->Field()->FieldName();
    else if (auto* m = dynamic_cast<TRptEvElementMultiPointField*>(e)) t = u"path:" + m->Expression();
    else if (dynamic_cast<TRptEvElementWrapper*>(e)) t = u"env";
    else if (auto* v = dynamic_cast<TNxRptEvaluatorVariable*>(e)) t = u"var:" + v->Name();
    else if (dynamic_cast<TRptEvElementFunction*>(e)) t = u"fn";
    else t = u"?";
    out += (out.empty() ? u"" : u" ") + t;
  }
  return out;
}

// Applies the two steps in the order the evaluator's input needs: comments go first, then spaces
// and keywords are settled. NormalizeExpression cuts its argument down to what follows the
// separator, so it works on a copy here and any later statement is dropped.
String Normalized(const String& AText) {
  String text = AText;
  StripExpressionComments(text);
  return NormalizeExpression(text, u';');
}

// Holds String and not a character pointer, because some expected values are put together at run
// time from a resource message such as SRptIncomplete.
struct TLangCase {
  String Text;
  String Queue;
  String Value;
};

// Runs the cases one after another on the same evaluator, so each has to be unprepared before the
// next Prepare. The queue is checked as well as the value, since a wrongly parsed text can still
// give the right number. EXPECT lets the remaining cases run after a failure, and the printed text
// tells which one failed.
void CheckCases(TRptEvaluator& AEvaluator, const std::vector<TLangCase>& ACases) {
  for (const auto& c : ACases) {
    AEvaluator.Prepare(Normalized(c.Text));
    EXPECT_EQ(DumpQueue(AEvaluator), String(c.Queue)) << "queue of: " << ::testing::PrintToString(String(c.Text));
    EXPECT_EQ(ValueText(AEvaluator.Value()), String(c.Value)) << "value of: " << ::testing::PrintToString(String(c.Text));
    AEvaluator.UnPrepare();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Normalisation

TEST(RptNormalize, CommentsLineBreaksTabsKeywordsAndTheStatementSeparator) {
  // One input covers several rules at once. Stripping removes only the comment and leaves the line
  // break, which the second step drops. Keywords are written with a space on both sides, hence the
  // two spaces between "and" and "not". The separator ends the statement, and the rest stays in
  // the variable for a following call.
  String text = u"{comment}\r\na>=1 AND\tNot(b)  or c;next 'x'";
  StripExpressionComments(text);
  EXPECT_EQ(text, u"\r\na>=1 AND\tNot(b)  or c;next 'x'");
  EXPECT_EQ(NormalizeExpression(text, u';'), u"a>=1 and  not (b) or c");
  EXPECT_EQ(text, u"next 'x'");
}

TEST(RptNormalize, Table) {
  struct TCase {
    const char16_t* In;
    const char16_t* Out;
  };
  // A leading "not" keeps the space in front of it, because keywords get one on either side
  // wherever they stand. Texts that skip Normalized must be written in that same form.
  const TCase cases[] = {
      {u"'{a}' + {gone} 'b'", u"'{a}'+'b'"},           // braces inside quotes stay
      {u"1 + {never closed", u"1+"},                     // an open comment takes the rest
      {u"'it''s a;b' ; c", u"'it''s a;b'"},             // separator and spaces in quotes
      {u"[my field] and x", u"[myfield] and x"},        // spaces in brackets go
      {u"android or oracle", u"android or oracle"},     // not keywords inside words
      {u"a.or.b", u"a.or.b"},                            // nor after a full stop
      {u"NOT a OR b aNd c", u" not a or b and c"},
      {u"  \t 1 \r\n ", u"1"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Normalized(c.In), String(c.Out)) << ::testing::PrintToString(String(c.In));
}

TEST(RptNormalize, HelperRoutines) {
  // Positions count from 1, so 0 is free to mean that there is no second full stop. In
  // DOC.FIRM_ID.NAME the dots stand at 4 and 12.
  EXPECT_EQ(SecondDotPos(u"DOC.FIRM_ID.NAME"), 12);
  EXPECT_EQ(SecondDotPos(u"DOC.FIRM_ID"), 0);
  // Only signs at the top level are swapped; those in parentheses or quotes keep theirs. The swap
  // is what lets a chain of minuses be nested to the right: 10 - 4 - 3 becomes 10 - (4 + 3), which
  // is still 3.
  EXPECT_EQ(ExchangeSigns(u"b+c-(d+e)-'x+'", u'+', u'-'), u"b-c+(d+e)+'x+'");
}

// ---------------------------------------------------------------------------
// The language: queue and value of each example

TEST(RptLanguage, ExamplesWithTheirQueuesAndValues) {
  // No channel is set, which is enough as long as the examples call no functions.
  TRptEvaluator e;
  // Queues are in prefix order, and chains nest to the right with the signs adjusted: 100 / 10 / 5
  // is queued as 100 / (10 * 5), giving 2. "or" binds tighter than plus, so 1 + 2 or 4 is 1 + 6 =
  // 7. A text is split at its operator before the parts are read, so in 1 = 1 = 1 the right part
  // "1=1" is taken for a bad number. Comparisons need parentheses to be combined. An empty text
  // becomes a string of one space.
  CheckCases(e, {
      {u"1 + 2 * 3", u"+ 1 * 2 3", u"int 7"},
      {u"2 * 3 + 1", u"+ * 2 3 1", u"int 7"},
      {u"10 - 4 + 3", u"- 10 - 4 3", u"int 9"},
      {u"10 - 4 - 3", u"- 10 + 4 3", u"int 3"},
      {u"100 / 10 / 5", u"/ 100 * 10 5", u"float 2"},
      {u"7 / 2", u"/ 7 2", u"float 3,5"},
      {u"-5", u"- 0 5", u"int -5"},
      {u"+5", u"5", u"int 5"},
      {u"(1 + 2) * 3", u"* + 1 2 3", u"int 9"},
      {u"1e5", u"100000", u"float 100000"},
      {u"2.5", u"2,5", u"float 2,5"},
      {u"99999999999999999999", u"1E20", u"float 1E20"},
      {u"'it''s'", u"'it''s'", u"str it''s"},
      {u"", u"' '", u"str  "},
      {u"{only a comment}", u"' '", u"str  "},
      {u"(1 < 2) and (2 < 3)", u"and < 1 2 < 2 3", u"bool true"},
      {u"(1 < 2) AND (3 < 2)", u"and < 1 2 < 3 2", u"bool false"},
      {u"(1 > 2) or (2 > 1)", u"or > 1 2 > 2 1", u"bool true"},
      {u"not (1 > 2)", u"not > 1 2", u"bool true"},
      {u"not 5", u"not 5", u"int -5"},
      {u"1 + 2 or 4", u"+ 1 or 2 4", u"int 7"},
      {u"(1 = 1) = (2 = 2)", u"= = 1 1 = 2 2", u"bool true"},
      {u"1 <> 2", u"<> 1 2", u"bool true"},
      {u"2 <= 2", u"<= 2 2", u"bool true"},
      {u"3 >= 4", u">= 3 4", u"bool false"},
      {u"1 = 1 = 1", u"= 1 ERR(Nedovolený znak v numerickej konštante \"1=1\")",
       u"err Nedovolený znak v numerickej konštante \"1=1\""},
      {u"2*-5", u"- ERR(Nedovolený znak v numerickej konštante \"2*\") 5",
       u"err Nedovolený znak v numerickej konštante \"2*\""},
      {u"(1 + 2", u"ERR(Chýbajúci ))", u"err Chýbajúci )"},
      {u"'abc", u"ERR(Chýbajúci ')", u"err Chýbajúci '"},
      {u"[x", u"ERR(Chýbajúci ])", u"err Chýbajúci ]"},
      {u"#", u"ERR(Chyba vo výraze: #)", u"err Chyba vo výraze: #"},
      // The messages hold the whole text, however long.
      {u"#xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", u"ERR(Chyba vo výraze: #xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx)", u"err Chyba vo výraze: #xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {u"1111111111111111111111111111111111111111.5x222222222222222222222222222222", u"ERR(Nedovolený znak v numerickej konštante \"1111111111111111111111111111111111111111.5x222222222222222222222222222222\")",
       u"err Nedovolený znak v numerickej konštante \"1111111111111111111111111111111111111111.5x222222222222222222222222222222\""},
      {u"1.2.3x", u"ERR(Nedovolený znak v numerickej konštante \"1.2.3x\")",
       u"err Nedovolený znak v numerickej konštante \"1.2.3x\""},
      {u"1 +", u"ERR(Nedovolený znak v numerickej konštante \"1+\")",
       u"err Nedovolený znak v numerickej konštante \"1+\""},
      {u"'a' + 1", u"+ 'a' 1", u"str a1"},
      {u"(1=1) + 1", u"+ = 1 1 1", u"str Áno1"},
  });
}

// A registered function is queued as "fn", its arguments and an argument end, so it knows where to
// stop reading. IF shows as "fn" alone because its arguments are not in this queue, which leaves
// it free to compute just one branch. An unknown name with arguments gives an error element, but
// without any it queues nothing. An operator next to such a name then lacks an operand: "1 = 1 or
// b = 2" ends as the incomplete expression error.
TEST(RptLanguage, NamesCallsAndArgumentsThroughTheRegistry) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  CheckCases(e, {
      {u"JOIN(1, 'a,b', (2, 3))", u"fn 1 'a,b' ERR(Nedovolený znak v numerickej konštante \"2,3\") )",
       u"err Nedovolený znak v numerickej konštante \"2,3\""},
      {u"join('x', 1 + 1)", u"fn 'x' + 1 1 )", u"str x2"},
      {u"JOIN()", u"fn )", u"str "},
      {u"JOIN(1,)", u"fn ERR(Nedovolený znak v numerickej konštante \"1,\") )",
       u"err Nedovolený znak v numerickej konštante \"1,\""},
      {u"JOIN(,1)", u"fn ERR(Chyba vo výraze: ) 1 )", u"err Chyba vo výraze: "},
      {u"IF((1<2), 'yes', 'no')", u"fn", u"str yes"},
      {u"FOO(1)", u"ERR(Neznáma funkcia: FOO)", u"err Neznáma funkcia: FOO"},
      // An unknown bare name with no datasets and no environment queues nothing.
      {u"FOO", u"", u"err "},
      {u"FOO()", u"", u"err "},
      // A second comparison joined by or: the last part is a name nothing resolves.
      {u"1 = 1 or b = 2", u"= 1 or 1", u"err " + String(SRptIncomplete)},
      {u"nothing", u"", u"err "},
      {u"not(1=2)", u"not = 1 2", u"bool true"},
  });
}

TEST(RptLanguage, WithoutAChannelFunctionsQueueNothingAndWithoutTheServiceTheCastFails) {
  // The throwing Prepare has to come before the scope below is created, because the scope supplies
  // the service whose absence is being tested. The same evaluator is used again after the
  // exception.
  TRptEvaluator e;
  // No report-channel service on the root context: the interface cast error passes out.
  EXPECT_THROW(e.Prepare(u"JOIN(1)"), EIntfCastError);
  TRptChannelScope scope;
  // With the service present, an unknown channel name is no longer an exception: the function call
  // just adds nothing to the queue.
  e.SetReportChannel(u"no such channel");
  e.Prepare(u"JOIN(1)");
  EXPECT_EQ(DumpQueue(e), u"");
}

// The built-ins are found whatever the case of their names; channels come and go by name,
// and a dropped channel's functions queue nothing.
TEST(RptLanguage, BuiltInsInAnyCaseAndChannelsByName) {
  // Declared before the evaluator so that it is destroyed after it, as locals go in reverse order.
  // The evaluator refers to the channel by name only.
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  const struct {
    const char16_t* Text;
    const char16_t* Value;
  } cases[] = {
      {u"iF(1<2, 'a', 'b')", u"str a"},
      {u"ifcase(2, 1, 'one', 2, 'two', 'other')", u"str two"},
      {u"nxdataprotectioncatch(PROTECTED(), 'masked')", u"str masked"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(e.Calculate(Normalized(c.Text))), String(c.Value)) << ::testing::PrintToString(String(c.Text));

  // The second channel is made over the object space of the first, and the check below expects
  // that same instance back from FindChannel, not a copy.
  TIntfPtr<INxObjectSpace> space(static_cast<INxObjectSpace*>(scope.Space.get()));
  const String second = scope.Channels->CreateChannel(space);
  EXPECT_NE(second, scope.Channel);
  ASSERT_TRUE(scope.Channels->FindChannel(second));
  EXPECT_EQ(scope.Channels->FindChannel(second)->GetObjectSpace().get(), space.get());
  EXPECT_FALSE(scope.Channels->FindChannel(String()));
  // Dropping a name that does not exist must be accepted quietly and must not disturb the real
  // channels.
  scope.Channels->DropChannel(u"no such channel");
  scope.Channels->DropChannel(second);
  EXPECT_FALSE(scope.Channels->FindChannel(second));
  // The first channel has to survive the dropping of the second, although both share one object
  // space.
  ASSERT_TRUE(scope.Channels->FindChannel(scope.Channel));
  // The evaluator now holds the name of a dropped channel, which behaves like a name that was
  // never there.
  e.SetReportChannel(second);
  e.Prepare(u"JOIN(1)");
  EXPECT_EQ(DumpQueue(e), u"");
}

// ---------------------------------------------------------------------------
// Operators

TEST(RptOperators, KindMatrix) {
  // Each helper sets the kind together with the one value field that belongs to it.
  // RptApplyOperator is called directly, so these operands need not be expressible as text, such
  // as INT64_MIN or negative zero.
  const auto I = [](Int64 v) { TRptEvResult r; r.Kind = resInt; r.intResult = v; return r; };
  const auto F = [](double v) { TRptEvResult r; r.Kind = resDouble; r.dblResult = v; return r; };
  const auto S = [](const char16_t* v) { TRptEvResult r; r.Kind = resString; r.strResult = v; return r; };
  const auto B = [](bool v) { TRptEvResult r; r.Kind = resBool; r.booResult = v; return r; };
  struct TCase {
    TRptEvOperator Op;
    TRptEvResult L, R;
    const char16_t* Expected;
  };
  // Equal kinds are handled as they are, an integer beside a float is converted, and other mixes
  // are turned into text. So true + 1 gives "Áno1", while true + true is an error. As text, 1 <
  // true holds because the character "1" comes before "Á". Equality of floats is exact here: 0.1 +
  // 0.2 is not 0.3. An error operand is passed on before the kinds are looked at, so true < error
  // gives that error and not the boolean one.
  const TCase cases[] = {
      // comparisons
      {TRptEvOperator::opLess, I(1), I(2), u"bool true"}, {TRptEvOperator::opLessOrEqual, F(2), F(2), u"bool true"},
      {TRptEvOperator::opGreater, S(u"B"), S(u"a"), u"bool false"}, {TRptEvOperator::opGreaterOrEqual, S(u"b"), S(u"a"), u"bool true"},
      {TRptEvOperator::opLess, B(true), B(false), u"err Operátor < nie je kompatibilný s boolovským výrazom"},
      {TRptEvOperator::opGreaterOrEqual, B(true), B(false), u"err Operátor >= nie je kompatibilný s boolovským výrazom"},
      {TRptEvOperator::opEqual, B(true), B(true), u"bool true"}, {TRptEvOperator::opUnequal, B(true), B(false), u"bool true"},
      {TRptEvOperator::opEqual, I(1), F(1.0), u"bool true"}, {TRptEvOperator::opEqual, I(1), S(u"1"), u"bool true"},
      {TRptEvOperator::opEqual, F(0.1 + 0.2), F(0.3), u"bool false"},
      // sums
      {TRptEvOperator::opPlus, I(2), I(3), u"int 5"}, {TRptEvOperator::opPlus, F(0.5), I(1), u"float 1,5"}, {TRptEvOperator::opPlus, S(u"a"), S(u"b"), u"str ab"},
      {TRptEvOperator::opPlus, B(true), B(false), u"err Nie je možné pričítať boolovský výraz"},
      {TRptEvOperator::opPlus, B(true), I(1), u"str Áno1"},
      {TRptEvOperator::opPlus, I(INT64_MAX), I(1), u"int -9223372036854775808"},
      {TRptEvOperator::opMinus, I(2), I(3), u"int -1"}, {TRptEvOperator::opMinus, F(2), F(0.5), u"float 1,5"},
      {TRptEvOperator::opMinus, S(u"a"), S(u"b"), u"err Nie je možné odčítať znakový výraz"},
      {TRptEvOperator::opMinus, B(true), B(true), u"err Nie je možné odčítať boolovský výraz"},
      // products
      {TRptEvOperator::opMul, I(4), I(5), u"int 20"}, {TRptEvOperator::opMul, F(1.5), I(2), u"float 3"},
      {TRptEvOperator::opMul, S(u"a"), S(u"b"), u"err Nie je možné násobiť znakový výraz"},
      {TRptEvOperator::opMul, B(true), B(true), u"err Nie je možné násobiť boolovský výraz"},
      {TRptEvOperator::opDiv, I(7), I(2), u"float 3,5"}, {TRptEvOperator::opDiv, I(7), I(0), u"err Nie je možné deliť nulou"},
      {TRptEvOperator::opDiv, F(7), I(0), u"err Nie je možné deliť nulou"}, {TRptEvOperator::opDiv, F(1), F(4), u"float 0,25"},
      {TRptEvOperator::opDiv, S(u"a"), S(u"b"), u"err Nie je možné deliť znakový výraz"},
      {TRptEvOperator::opDiv, B(true), B(true), u"err Nie je možné deliť boolovský výraz"},
      // or / and
      {TRptEvOperator::opOr, I(6), I(3), u"int 7"}, {TRptEvOperator::opAnd, I(6), I(3), u"int 2"},
      {TRptEvOperator::opOr, F(1.5), I(2), u"err Operátor OR nie je kompatibilný s numerickým výrazom"},
      {TRptEvOperator::opAnd, F(1.5), I(2), u"err Operátor AND nie je kompatibilný s numerickým výrazom"},
      {TRptEvOperator::opOr, S(u"a"), S(u"b"), u"err Operátor OR nie je kompatibilný so znakovým výrazom"},
      {TRptEvOperator::opAnd, S(u"a"), S(u"b"), u"err Operátor AND nie je kompatibilný so znakovým výrazom"},
      {TRptEvOperator::opOr, B(false), B(true), u"bool true"}, {TRptEvOperator::opAnd, B(true), B(false), u"bool false"},
      // errors travel, the left one first
      {TRptEvOperator::opPlus, ErrorResult(u"L"), ErrorResult(u"R"), u"err L"}, {TRptEvOperator::opPlus, I(1), ErrorResult(u"R"), u"err R"},
      {TRptEvOperator::opLess, B(true), ErrorResult(u"R"), u"err R"},
      // 64-bit integers wrap; a quotient is a float
      {TRptEvOperator::opMul, I(INT64_MAX), I(2), u"int -2"},
      {TRptEvOperator::opMinus, I(INT64_MIN), I(1), u"int 9223372036854775807"},
      {TRptEvOperator::opDiv, I(INT64_MIN), I(-1), u"float 9,22337203685478E18"},
      {TRptEvOperator::opDiv, F(1), F(-0.0), u"err Nie je možné deliť nulou"},
      // an integer meeting a float becomes one on either side
      {TRptEvOperator::opAnd, I(2), F(1.5), u"err Operátor AND nie je kompatibilný s numerickým výrazom"},
      {TRptEvOperator::opOr, I(2), F(1.5), u"err Operátor OR nie je kompatibilný s numerickým výrazom"},
      {TRptEvOperator::opUnequal, F(1.0), I(1), u"bool false"},
      // any other mix compares and joins as text
      {TRptEvOperator::opEqual, I(1), B(true), u"bool false"}, {TRptEvOperator::opEqual, S(u"Áno"), B(true), u"bool true"},
      {TRptEvOperator::opLess, I(1), B(true), u"bool true"},
      {TRptEvOperator::opPlus, F(0.5), S(u"x"), u"str 0,5x"}, {TRptEvOperator::opPlus, B(false), S(u"x"), u"str Niex"},
      // texts by character code, with case
      {TRptEvOperator::opGreater, S(u"č"), S(u"d"), u"bool true"}, {TRptEvOperator::opLess, S(u"Z"), S(u"a"), u"bool true"},
      {TRptEvOperator::opEqual, S(u"a"), S(u"A"), u"bool false"},
      {TRptEvOperator::opGreater, B(true), B(false), u"err Operátor > nie je kompatibilný s boolovským výrazom"},
      {TRptEvOperator::opLessOrEqual, B(true), B(false), u"err Operátor <= nie je kompatibilný s boolovským výrazom"},
  };
  // The operator's number is printed on a failure, because the operands themselves have no text to
  // show.
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(RptApplyOperator(c.Op, c.L, c.R)), String(c.Expected)) << int(c.Op);
}

TEST(RptOperators, BothOperandsAreEvaluatedAndTheLeftErrorWins) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The right operand consumes its arguments even though the left one failed.
  e.Prepare(Normalized(u"FOO(1) + JOIN(2)"));
  // The left operand is an error element and the right one a valid call, so the message must be
  // that of FOO.
  EXPECT_EQ(ValueText(e.Value()), u"err Neznáma funkcia: FOO");
  // Null means the read position has passed the call and its argument end. Had the right operand
  // been skipped after the left one failed, Get would hand out the JOIN element here, and an
  // enclosing operator would take it for its own operand.
  EXPECT_EQ(e.GetFifo()->Get(), nullptr);
}

TEST(RptOperators, NegationOfEachKind) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The texts go to Calculate without Normalized, so they carry the leading space that
  // normalisation puts before "not". A number changes its sign and a boolean is inverted.
  EXPECT_EQ(ValueText(e.Calculate(u" not 2.5")), u"float -2,5");
  EXPECT_EQ(ValueText(e.Calculate(u" not (1=1)")), u"bool false");
  // A string cannot be negated; it becomes an error whose message is the string itself.
  EXPECT_EQ(ValueText(e.Calculate(u" not 'x'")), u"err x");
  EXPECT_EQ(ValueText(e.Calculate(u" not (1/0)")), u"err Nie je možné deliť nulou");
  EXPECT_EQ(ValueText(e.Calculate(u"notable")), u"err ");  // a name, nothing resolves it
}

// ---------------------------------------------------------------------------
// IF, IfCase, NxDataProtectionCatch

TEST(RptBuiltIns, IfIfCaseAndCatch) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  struct TCase {
    const char16_t* Text;
    const char16_t* Value;
  };
  // IF takes exactly three arguments and treats a nonzero integer as true. IfCase takes a
  // selector, pairs of case and value, and a default, so the count is even and at least four. Its
  // matching is stricter on kinds than the equals operator, since 1 does not match 1.0, but looser
  // on floats: 1.0000001 and 1.0 agree to 6 places, 1.00001 and 1.0 do not. Cases are computed in
  // turn until one matches, so an error in a later case does no harm.
  const TCase cases[] = {
      {u"IF(1<2, 'a', 'b')", u"str a"},
      {u"IF(1>2, 'a', 'b')", u"str b"},
      {u"IF(1<2, 'a', 1/0)", u"str a"},  // only the chosen branch is computed
      {u"IF(1<2, 'a')", u"err Zlé parametre pre IF"},
      {u"IF(1<2, 'a', 'b', 'c')", u"err Zlé parametre pre IF"},
      {u"IF(1, 'nonzero', 'zero')", u"str nonzero"},
      {u"IF(IF(1<2, 0, 1), 'x', 'y')", u"str y"},
      {u"IfCase(2, 1, 'one', 2, 'two', 'other')", u"str two"},
      {u"IfCase(3, 1, 'one', 2, 'two', 'other')", u"str other"},
      {u"IfCase('x', 'x', 1, 'other')", u"int 1"},
      {u"IfCase('A', 'a', 1, 2)", u"int 2"},
      {u"IfCase(1, 1.0, 'float', 'none')", u"str none"},  // no conversion between kinds
      {u"IfCase(2, 1, 'one', 2)", u"int 2"},                // the selector equals only the default
      {u"IfCase(1, 'one', 'x')", u"err Zlé parametre pre IfCase"},
      {u"IfCase(1, 2, 'x', 3, 'y')", u"err Zlé parametre pre IfCase"},
      {u"IfCase(1/0, 1, 'x', 'y')", u"err Nie je možné deliť nulou"},
      {u"IfCase(1, 1/0, 'x', 'y')", u"err Nie je možné deliť nulou"},
      {u"IfCase(1, 1, 1/0, 'y')", u"err Nie je možné deliť nulou"},
      {u"NxDataProtectionCatch(PROTECTED(), 'masked')", u"str masked"},
      {u"NxDataProtectionCatch(1 + 1, 'masked')", u"int 2"},
      {u"NxDataProtectionCatch(1, 2, 3)", u"err Zlé parametre pre NxDataProtectionCatch"},
      {u"NxDataProtectionCatch(PROTECTED())", u"err Zlé parametre pre NxDataProtectionCatch"},
      {u"NxDataProtectionCatch(1, PROTECTED())", u"int 1"},  // the fallback only when needed
      {u"IF()", u"err Zlé parametre pre IF"},
      {u"IF(1=2, 1/0, 'b')", u"str b"},
      // floats match to 6 decimal places; the first match ends the search for cases
      {u"IfCase(1.0000001, 1.0, 'x', 'y')", u"str x"},
      {u"IfCase(1.00001, 1.0, 'x', 'y')", u"str y"},
      {u"IfCase(1, 1, 'x', 1/0, 'y', 'z')", u"str x"},
      {u"IfCase(1, 2, 'x', 1/0, 'y', 'z')", u"err Nie je možné deliť nulou"},
      {u"IfCase(1=1, 1=2, 'x', 1=1, 'y', 'z')", u"str y"},
      {u"IfCase(3, 1, 'x', 2, 'y', 3, 'z', 'd')", u"str z"},
      {u"IfCase(2, 1, 'one', 1/0)", u"err Nie je možné deliť nulou"},  // the default's error
      {u"IfCase(1, 2)", u"err Zlé parametre pre IfCase"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(e.Calculate(Normalized(c.Text))), String(c.Value)) << ::testing::PrintToString(String(c.Text));
}

TEST(RptBuiltIns, IfWithAFailingConditionFollowsTheClientSetting) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // The same text and evaluator serve all three checks, so the only thing that changes between
  // them is the client setting.
  const String text = Normalized(u"IF(1/0, 'then', 'else')");
  EXPECT_EQ(ValueText(e.Calculate(text)), u"err Nie je možné deliť nulou");  // no client settings
  // With the setting on, an error in the condition counts as false and the else branch is taken.
  // The change acts on the next Calculate without a new evaluator.
  scope.SetIfErrorAsFalse(true);
  EXPECT_EQ(ValueText(e.Calculate(text)), u"str else");
  scope.SetIfErrorAsFalse(false);
  EXPECT_EQ(ValueText(e.Calculate(text)), u"err Nie je možné deliť nulou");
}

TEST(RptBuiltIns, AProtectionRefusalOutsideTheCatchReachesTheEntryPoint) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // EvalCondition turns the exception into fields of its result, and a protection refusal has its
  // own type there, apart from the general NxEvETException. Calculate, in contrast, lets
  // EDataProtection out to the caller.
  const TNxEvalConditionResult r = e.EvalCondition(u"PROTECTED() = 1");
  EXPECT_EQ(r.ExceptionType, NxEvETDataProtection);
  EXPECT_EQ(r.ExceptionError, u"Nemáte právo čítať");
}

// ---------------------------------------------------------------------------
// Dataset fields

namespace {

// Builds a table with one posted row that stays current, so fields can be read at once. DUE is
// left without a value on purpose for the missing date case. CODE is a plain ftString column, a
// kind the evaluator does not accept, while the ftWideString columns read as text. The caller owns
// the table.
TOwnedPtr<TMtMemoryData> Invoices() {
  auto t = NewTable<TMtMemoryData>({{u"N", ftInteger},
                                    {u"AMOUNT", ftFloat},
                                    {u"NAME", ftWideString, 20},
                                    {u"CODE", ftString, 10},
                                    {u"PAID", ftBoolean},
                                    {u"DUE", ftDate},
                                    {u"FIRM", ftWideString, 10}});
  // The dataset name is what expressions use as the qualifier, as in Inv.AMOUNT, so it must be set
  // before any lookup.
  t->SetName(u"Inv");
  t->Append();
  t->FieldByName(u"N")->SetAsInteger(3);
  t->FieldByName(u"AMOUNT")->SetAsFloat(12.5);
  t->FieldByName(u"NAME")->SetAsString(u"Alfa");
  t->FieldByName(u"CODE")->SetAsString(u"X");
  t->FieldByName(u"PAID")->SetAsBoolean(true);
  t->FieldByName(u"FIRM")->SetAsString(u"F000000001");
  t->Post();
  return t;
}

}  // namespace

TEST(RptDataFields, FieldsOfTheDatasetsByKind) {
  TRptChannelScope scope;
  auto t = Invoices();
  // The list holds bare pointers and the evaluator gets the address of the list, so both the table
  // and the list must live as long as expressions are prepared or computed.
  TRptDataSets list{t.get()};
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  e.SetDataSetsList(&list);
  // Dataset names match in any case, and a field is found with or without the qualifier or
  // brackets. A qualifier that fits no dataset queues nothing, while a field of an unsupported
  // type is queued and fails only when its value is read.
  CheckCases(e, {
      {u"N * 2", u"* field:N 2", u"int 6"},
      {u"inv.AMOUNT + 1", u"+ field:AMOUNT 1", u"float 13,5"},
      {u"[Inv.NAME] + '!'", u"+ field:NAME '!'", u"str Alfa!"},
      {u"PAID", u"field:PAID", u"bool true"},
      {u"DUE", u"field:DUE", u"str "},  // no date: the empty text
      {u"CODE", u"field:CODE", u"err Neznámy typ položky: CODE"},
      {u"OTHER.N", u"", u"err "},
  });
}

TEST(RptDataFields, AMultiDotPathReadsTheLinkedBusinessObject) {
  TRptChannelScope scope;
  const TGUID firmClass = ZUDGuid::CreateNew();
  // The map line ties a dataset and field to the class of the linked object. Without it the path
  // would have no class to look the object up by.
  scope.NameMap()->Add(u"INV.FIRM_EXT=" + ZUDGuid::Pack(firmClass));  // found by prefix
  // The object's id equals the FIRM value of the invoice row; that match is what connects the row
  // to the object.
  TIntfPtr<TTestBusinessObject> firm(NxCreate<TTestBusinessObject>(firmClass, u"F000000001", nullptr));
  firm->SetNamedValue(u"NAME", u"Firma s.r.o.");
  firm->SetFieldType(u"NAME", dtString);
  scope.Space->AddObject(firmClass, TIntfPtr<INxBusinessObject>(firm.get()));
  auto t = Invoices();
  TRptDataSets list{t.get()};
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  e.SetDataSetsList(&list);
  // The path is kept in upper case whatever the text had. A name the object does not have gives
  // the empty text and not an error.
  CheckCases(e, {
      {u"Inv.FIRM.NAME", u"path:INV.FIRM.NAME", u"str Firma s.r.o."},
      {u"Inv.FIRM.MISSING", u"path:INV.FIRM.MISSING", u"str "},
  });
  // The row is changed to an id under which no object was added to the space. The path is still
  // queued the same way, and its value becomes the empty text.
  t->Edit();
  t->FieldByName(u"FIRM")->SetAsString(u"0000000000");
  t->Post();
  CheckCases(e, {{u"Inv.FIRM.NAME", u"path:INV.FIRM.NAME", u"str "}});
}

// ---------------------------------------------------------------------------
// Limits: what users and stored reports may throw at the parser

TEST(RptLimits, DeepNestingLongChainsAndHugeArgumentListsFailCleanly) {
  TRptChannelScope scope;
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  // Far deeper than a recursive parser could follow on an ordinary stack, so the depth has to be
  // limited before the stack runs out. The failure must come back as a result of the call and not
  // end the process.
  const size_t depth = 100000;
  const String nested = String(depth, u'(') + u"1" + String(depth, u')');
  TNxEvalConditionResult r = e.EvalCondition(nested);
  EXPECT_EQ(r.ExceptionType, NxEvETException);
  EXPECT_TRUE(r.ExceptionError.starts_with(u"Chyba vo výraze: ")) << ::testing::PrintToString(r.ExceptionError);

  // A chain has no parentheses but nests all the same, because the right part of each plus is
  // parsed as an operand of it. Its depth grows with its length.
  String chain = u"1";
  for (int i = 0; i < 100000; ++i) chain += u"+1";
  EXPECT_EQ(e.EvalCondition(chain).ExceptionType, NxEvETException);

  String nots;
  for (int i = 0; i < 100000; ++i) nots += u"not ";
  EXPECT_EQ(e.EvalCondition(nots + u"(1=1)").ExceptionType, NxEvETException);

  // Each pass wraps the whole text so far as the second argument of a new IF, giving 2000 levels.
  // This goes through the argument parsing of a built-in, a different path from plain parentheses.
  String ifs = u"1";
  for (int i = 0; i < 2000; ++i) ifs = u"IF(1=1," + ifs + u",0)";
  EXPECT_EQ(e.EvalCondition(ifs).ExceptionType, NxEvETException);

  // Arguments stand side by side and add no depth, so a huge list is valid where deep nesting is
  // not.
  String args = u"JOIN(1";
  for (int i = 0; i < 100000; ++i) args += u",1";
  const TNxEvalDisplayResult d = e.EvalDisplay(args + u")", String());
  EXPECT_EQ(d.ExceptionType, NxEvETNone);
  // The first argument and the 100000 appended ones are joined as one digit each, so the length
  // shows that none was lost.
  EXPECT_EQ(d.Data.size(), 100001u);

  // Moderate nesting still works.
  const String fine = String(100, u'(') + u"1" + String(100, u')');
  EXPECT_EQ(ValueText(e.Calculate(fine)), u"int 1");
}

// ---------------------------------------------------------------------------
// The queue walk, outside the parser

TEST(RptElements, AShortQueueGivesTheMissingOperandAndTheQueueHandsOutEachElementOnce) {
  // The queues are filled by hand, in the prefix order the parser would give. Start must be called
  // before Get, and an element receives the queue in Value so that it can fetch its own operands.
  const auto I = [](Int64 v) { TRptEvResult r; r.Kind = resInt; r.intResult = v; return r; };
  TRptFiFo alone;  // an operator without operands
  alone.Put(new TRptEvElementOperator(TRptEvOperator::opPlus));
  alone.Start();
  EXPECT_EQ(ValueText(alone.Get()->Value(alone)), u"err " + String(SRptIncomplete));
  TRptFiFo left;  // only the left one
  left.Put(new TRptEvElementOperator(TRptEvOperator::opPlus));
  left.Put(new TRptEvElementConstant(I(1)));
  left.Start();
  EXPECT_EQ(ValueText(left.Get()->Value(left)), u"err " + String(SRptIncomplete));
  // Both reads must give null: the operator has consumed the constant, and reading at the end must
  // not move any further.
  EXPECT_EQ(left.Get(), nullptr);  // past the end, and again
  EXPECT_EQ(left.Get(), nullptr);
  TRptFiFo negate;  // not without an operand: an error without message
  negate.Put(new TRptEvElementNegate());
  negate.Start();
  EXPECT_EQ(ValueText(negate.Get()->Value(negate)), u"err ");
  TRptFiFo smallest;  // the smallest integer negated wraps to itself
  smallest.Put(new TRptEvElementNegate());
  smallest.Put(new TRptEvElementConstant(I(INT64_MIN)));
  smallest.Start();
  EXPECT_EQ(ValueText(smallest.Get()->Value(smallest)), u"int -9223372036854775808");

  // GetAndFree gives null on an empty queue. Otherwise it takes the element out and hands it to
  // the caller, so the unique_ptr has to own it; the queue's count falls to 0.
  TRptFiFo owned;
  EXPECT_EQ(owned.GetAndFree(), nullptr);
  owned.Put(new TRptEvElementString(u"x"));
  std::unique_ptr<TRptEvElement> taken(owned.GetAndFree());
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(owned.Count(), 0);

  // Turning an error result into text is where it becomes an exception, with a general prefix put
  // before the original message.
  EXPECT_EQ(nx_test::MessageOf<Exception>([] { ResultToText(ErrorResult(u"boom")); }), u"Chyba vo výraze: boom");
  EXPECT_EQ(ResultToText(I(INT64_MIN)), u"-9223372036854775808");
}

// Inside NxDataProtectionCatch only a protection refusal is caught; any other failure of a
// function passes on, and the arguments already computed are freed on the way.
TEST(RptBuiltIns, OtherFailuresPassThroughTheCatch) {
  TRptChannelScope scope;
  // The registry is given a factory, not an instance, and the factory returns a new element for
  // the queue to hold.
  scope.Registry->Register(u"BOOM", [] {
    struct TBoom : TRptEvElementFunction {
      TRptEvResult Calculate() override { throw Exception(u"boom"); }
    };
    return new TBoom();
  });
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { e.Calculate(Normalized(u"NxDataProtectionCatch(BOOM(), 1)")); }), u"boom");
  EXPECT_EQ(nx_test::MessageOf<Exception>([&] { e.Calculate(Normalized(u"JOIN(1, BOOM(), 2)")); }), u"boom");
  // JOIN has no handling of its own for a refusal, so the exception type must arrive unchanged and
  // not as a general failure.
  EXPECT_THROW(e.Calculate(Normalized(u"JOIN(PROTECTED(), 1)")), EDataProtection);
}

// A function's aggregate hook runs only in an aggregate evaluation, after its arguments.
TEST(RptElements, TheAggregateHookRunsOnlyInAggregateMode) {
  TRptChannelScope scope;
  // Static because a local class cannot use the automatic variables of the function around it. The
  // value -1 for the arguments would show that the hook never ran.
  static int accumulated = 0, arguments = -1;
  // A static is initialised only once in a process, so a repeated run of the test would otherwise
  // start from the old count.
  accumulated = 0;
  scope.Registry->Register(u"AGG", [] {
    struct TAgg : TRptEvElementFunction {
      // The hook sees the argument list already filled, which is why the number of arguments can
      // be recorded here and must be 2 for AGG(1, 2).
      void AccumulateAggregate() override {
        ++accumulated;
        arguments = Integer(AccessArgList().size());
      }
      TRptEvResult Calculate() override {
        TRptEvResult r;
        r.Kind = resInt;
        r.intResult = accumulated;
        return r;
      }
    };
    return new TAgg();
  });
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  e.Prepare(Normalized(u"AGG(1, 2) + 1"));
  // The count is still 0, so 0 + 1 gives 1. An ordinary evaluation must leave the hook alone.
  EXPECT_EQ(ValueText(e.Value()), u"int 1");
  EXPECT_EQ(accumulated, 0);
  e.DoAggregate();
  EXPECT_EQ(accumulated, 1);
  EXPECT_EQ(arguments, 2);
  // The aggregate mode has to be switched off again when DoAggregate ends. The next Value then
  // gives 1 + 1 = 2; were the hook run once more, it would be 3.
  EXPECT_FALSE(e.Aggregate());
  EXPECT_EQ(ValueText(e.Value()), u"int 2");
  e.UnPrepare();
}

// Each field class gives its kind (descendants as their parents); a date-time of no date
// and no time to 6 places is the empty text; default fields are found again after the
// dataset was reopened.
TEST(RptDataFields, FieldClassesZeroDatesAndDefaultFieldsAfterReopening) {
  TRptChannelScope scope;
  auto t = NewTable<TMtMemoryData>({{u"L", ftLargeint}, {u"SI", ftSmallint}, {u"W", ftWord}, {u"CU", ftCurrency},
                                    {u"DT", ftDateTime}, {u"D", ftDate}, {u"Z", ftDateTime}, {u"SEC", ftDateTime},
                                    {u"M", ftMemo}, {u"WM", ftWideMemo}, {u"BL", ftBlob}, {u"FM", ftFmtMemo},
                                    {u"S", ftString, 5}});
  t->Append();
  t->FieldByName(u"L")->SetAsLargeInt(INT64_MIN);
  t->FieldByName(u"SI")->SetAsInteger(-3);
  t->FieldByName(u"W")->SetAsInteger(65535);
  t->FieldByName(u"CU")->SetAsFloat(1.25);
  t->FieldByName(u"DT")->SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0));
  t->FieldByName(u"D")->SetAsDateTime(EncodeDate(2024, 3, 5));
  // Five milliseconds are about 0.00000006 of a day, which is zero to 6 places, so this field
  // reads as empty. One second, about 0.0000116 of a day, is not, so SEC is shown in full with the
  // base date 30.12.1899.
  t->FieldByName(u"Z")->SetAsDateTime(EncodeTime(0, 0, 0, 5));
  t->FieldByName(u"SEC")->SetAsDateTime(EncodeTime(0, 0, 1, 0));
  t->FieldByName(u"M")->SetAsString(u"memo");
  t->FieldByName(u"WM")->SetAsString(u"wmemo");
  t->FieldByName(u"BL")->SetAsString(u"blob");
  t->FieldByName(u"FM")->SetAsString(u"fm");
  t->Post();
  TRptDataSets list{t.get()};
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  e.SetDataSetsList(&list);
  // A date field prints the date alone, a date-time field both parts. Memo and blob fields read as
  // text, but the plain ftString column is refused, as CODE is in the invoice table.
  const struct {
    const char16_t* Text;
    const char16_t* Value;
  } cases[] = {
      {u"L", u"int -9223372036854775808"}, {u"SI", u"int -3"}, {u"W", u"int 65535"}, {u"CU", u"float 1,25"},
      {u"DT", u"str 5.3.2024 7:08:09"}, {u"D", u"str 5.3.2024"}, {u"Z", u"str "}, {u"SEC", u"str 30.12.1899 0:00:01"},
      {u"M", u"str memo"}, {u"WM", u"str wmemo"}, {u"BL", u"str blob"}, {u"FM", u"str fm"},
      {u"S", u"err Neznámy typ položky: S"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(e.Calculate(Normalized(c.Text))), String(c.Value)) << ::testing::PrintToString(String(c.Text));

  // Prepared once and kept across the reopening below, so the queue still refers to the field it
  // found the first time.
  e.Prepare(Normalized(u"SI + 1"));
  EXPECT_EQ(ValueText(e.Value()), u"int -2");
  // The case has meaning only with default fields, since those are the ones destroyed on closing.
  // Otherwise the field object would stay the same and nothing would be tested.
  ASSERT_TRUE(t->DefaultFields());
  t->Close();  // the fields are made anew
  t->Open();
  t->Append();
  t->FieldByName(u"SI")->SetAsInteger(40);
  t->Post();
  // The value must come from the new field object: 40 + 1. An element that kept its old pointer
  // would read a destroyed field.
  EXPECT_EQ(ValueText(e.Value()), u"int 41");
  e.UnPrepare();
}

// A path whose dataset-and-field part names the id class (its name-map line in any case)
// is rewritten once to go through the dataset's ID field; the first active dataset of the
// name is the one asked, and without an ID field the path asks for one.
TEST(RptDataFields, AnIdClassPathIsRewrittenOnceAndNeedsTheIdField) {
  TRptChannelScope scope;
  scope.NameMap()->Add(u"inv.Firm=" + ZUDGuid::Pack(TGUID::Parse("{E2C77501-1802-11D3-A0FC-006008ABDC8E}")));
  // Never opened, and listed before the active table of the same name. It does have an ID field,
  // so picking it by mistake would show up as a missing error message below.
  auto inactive = NewTable<TMtMemoryData>({{u"FIRM", ftWideString, 10}, {u"ID", ftWideString, 10}}, false);
  inactive->SetName(u"Inv");
  auto t = NewTable<TMtMemoryData>({{u"FIRM", ftWideString, 10}});
  t->SetName(u"Inv");
  t->Append();
  t->FieldByName(u"FIRM")->SetAsString(u"F000000001");
  t->Post();
  TRptDataSets list{inactive.get(), t.get()};
  TRptEvaluator e;
  e.SetReportChannel(scope.Channel);
  e.SetDataSetsList(&list);
  e.Prepare(Normalized(u"Inv.FIRM.NAME"));
  // The whole path is a single element, so the first item can be taken as the path and examined
  // directly.
  ASSERT_EQ(e.GetFifo()->Count(), 1);
  auto* path = dynamic_cast<TRptEvElementMultiPointField*>(e.GetFifo()->Items(0));
  ASSERT_NE(path, nullptr);
  // Two rounds show that the rewriting is not repeated. The first turns INV.FIRM.NAME into
  // INV.ID.FIRM.NAME, and a second insertion would give INV.ID.ID.FIRM.NAME. The error must also
  // be the same on each evaluation.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ValueText(e.Value()), u"err Pre vyhodnotenie výrazu musí byť na tlačovej zostave použitý výraz \"INV.ID\".");
    EXPECT_EQ(path->Expression(), u"INV.ID.FIRM.NAME");
    EXPECT_EQ(path->FieldName(), u"ID");
  }
  e.UnPrepare();
}
