/*
 * Parses report expressions into a queue of elements and evaluates that queue. PrepareText cleans
 * the text, Prepare runs a recursive descent from comparisons down to single factors, and the
 * parser queues an operator or function ahead of its operands. Value then starts at the front of
 * the queue, and each element pulls what it needs from the elements after it, so a prepared
 * expression can be evaluated again without parsing. Errors mostly travel as results of kind
 * resError or as queued error elements, and the As... methods turn them into exceptions. Names are
 * resolved through the function registry of the report channel, then the datasets, then an
 * environment of named expressions.
 */
#include "base/lib/Core/expressions/rptexpr.h"

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/Scope.h"

#include <cmath>

const char16_t* const SRptErrInExpression = u"Chyba vo výraze: %s";
const char16_t* const SRptMissing = u"Chýbajúci %s";
const char16_t* const SRptBadNumber = u"Nedovolený znak v numerickej konštante \"%s\"";
const char16_t* const SRptIncomplete =
    u"Neúplný príkaz. (Vo funkcii alebo vo výraze chýba nejaký parameter (položka) alebo ho nie je možné "
    u"dohľadať.)";
const char16_t* const SRptBadParams = u"Zlé parametre pre %s";
const char16_t* const SRptUnknownFieldType = u"Neznámy typ položky: %s";
const char16_t* const SRptUnknownFunction = u"Neznáma funkcia: %s";
const char16_t* const SRptRecursion = u"Rekurzívne volanie nie je dovolené";
const char16_t* const SRptNotPrepared = u"Evaluátor nie je pripravený";
const char16_t* const SRptNotNumeric = u"Nie je numerická hodnota";
const char16_t* const SRptNotBoolean = u"Nie je boolovská hodnota";
const char16_t* const SRptMultiPointNeedsField =
    u"Pre vyhodnotenie výrazu musí byť na tlačovej zostave použitý výraz \"%s.%s\".";

const char16_t* const FunctionGroupCaptions[20] = {
    u"Všetky - mimo konštánt", u"Dátumu a času", u"Matematické", u"Štatistické", u"Práca s premennými",
    u"Databázové", u"Logické", u"Informačné", u"Firemné", u"Reťazcové", u"Konverzné a formátovacie",
    u"Pamäťové tabuľky", u"Špeciálne", u"Ostatné", u"Mzdové", u"SCM", u"ISDOC", u"Interný", u"Majetku",
    u"Konštanty"};

// The setting is shared by all evaluators and read while parsing. Functions that keep their
// arguments as text, such as IF, parse them at evaluation time, so a change also reaches
// expressions prepared earlier.
char16_t ArgumentSeparator = u',';

namespace {

// The class id whose object-id fields a multi-dot path reaches through ".ID.".
const TGUID cIdClass = ZUDGuid::UnpackEx(u"{E2C77501-1802-11D3-A0FC-006008ABDC8E}");

// One flag for the whole program rather than one per environment; see
// TRptEvEnvironment::Unprepare.
bool UnprepareInProgress = false;

// Nesting of parse levels and element evaluations on this thread, and the characters
// the parser scanned since the outermost entry.
thread_local Integer tNesting = 0;
thread_local Int64 tParseSteps = 0;

// Counts one level for as long as it lives. The counter of parse steps restarts only at the
// outermost guard, so an IF argument parsed in the middle of an evaluation draws on the same
// allowance as the expression around it. Exactly cRptMaxNesting levels are allowed; the next one
// is too deep.
class TNestingGuard {
 public:
  TNestingGuard() {
    if (tNesting == 0) tParseSteps = 0;
    ++tNesting;
  }
  ~TNestingGuard() { --tNesting; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
  static bool TooDeep() { return tNesting > cRptMaxNesting; }
};

// The message of a refused expression: the text, shortened.
String RefusedText(const String& AText) {
  constexpr size_t cShown = 60;
  return AText.size() <= cShown ? AText : AText.substr(0, cShown) + u"...";
}

String Fmt(const char16_t* APattern, const String& AArg) { return Format(APattern, {AArg}); }

// These characters bound the words "and", "or" and "not". The dot, the underscore, digits and
// letters are not among them, so "T.or" and "order" are left as names.
bool IsDelimiter(char16_t c) {
  switch (c) {
    case u',': case u':': case u';': case u'!': case u'?': case u'-': case u'+': case u'*': case u'/':
    case u'=': case u'%': case u'\u00A7': case u'~': case u'|': case u'\\': case u'\'': case u'"':
    case u'<': case u'>': case u'(': case u')': case u'{': case u'}': case u'[': case u']': case u' ':
    case u'\t': case u'\r': case u'\n':
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// AWord must be given in lower case, because just the letters of AText are folded. A text that
// ends before the word does gives False, and what follows the word is left to the caller to check.
bool SameAscii(const String& AText, size_t APos, const char16_t* AWord) {
  for (size_t k = 0; AWord[k]; ++k) {
    if (APos + k >= AText.size()) return false;
    char16_t c = AText[APos + k];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != AWord[k]) return false;
  }
  return true;
}

// Every AWhat in AText replaced by AWith, left to right, built in one pass so that a
// long text with many matches costs time in proportion to its length.
String ReplaceAll(const String& AText, const String& AWhat, const String& AWith) {
  String out;
  out.reserve(AText.size());
  size_t from = 0;
  // AWhat must not be empty: the search would find it at the same position again and not move on.
  for (size_t p = AText.find(AWhat); p != String::npos; p = AText.find(AWhat, from)) {
    out.append(AText, from, p - from);
    out += AWith;
    from = p + AWhat.size();
  }
  out.append(AText, from, String::npos);
  return out;
}

String FloatText(double AValue) { return FloatToStr(AValue, FormatSettings()); }

// The report-channel service of the root context; the interface cast error when there
// is no root context or it does not offer the service.
TIntfPtr<INxReportChannelsACe> ReportChannels() {
  TIntfPtr<INxApplicationContext> root = RootAppContext();
  if (!root) RaiseIntfCastError();
  return IntfCast<INxReportChannelsACe>(root);
}

}  // namespace

TRptEvResult ErrorResult(const String& AMessage) {
  TRptEvResult r;
  r.Kind = resError;
  r.strResult = AMessage;
  return r;
}

// Here an error carried as a value becomes an exception, with the error's text put into the
// message. RptApplyOperator can use this function for mixed operands because it has returned
// errors before it gets that far.
String ResultToText(const TRptEvResult& AResult) {
  switch (AResult.Kind) {
    case resInt: return IntToStr(AResult.intResult);
    case resDouble: return FloatText(AResult.dblResult);
    case resString: return AResult.strResult;
    case resBool: return BoolToYesNoText(AResult.booResult);
    default: throw Exception(Fmt(SRptErrInExpression, AResult.strResult));
  }
}

// ---------------------------------------------------------------------------
// Text normalisation

void StripExpressionComments(String& Text) {
  // The text is compacted in place; w never passes i, so nothing unread is overwritten. Braces
  // inside quotes are kept and quotes inside a comment are ignored: "A{x'}+'{b}'" becomes
  // "A+'{b}'". The first closing brace ends a comment, and a comment left open swallows the rest.
  // A doubled quote switches inQuote twice and so changes nothing.
  bool inComment = false, inQuote = false;
  size_t w = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (inComment) {
      if (c == u'}') inComment = false;
      continue;
    }
    if (c == u'\'') inQuote = !inQuote;
    if (c == u'{' && !inQuote) {
      inComment = true;
      continue;
    }
    Text[w++] = c;
  }
  Text.resize(w);
}

// Takes the first statement off Text and returns it normalised; Text keeps what follows the
// separator, or becomes empty when there is none. With ";" as separator, "A  and B;C" returns "A
// and B" and leaves "C". Separators inside quotes do not count.
String NormalizeExpression(String& Text, char16_t Separator) {
  String W = Text;
  const size_t len = W.size();
  bool inQuote = false, atSeparator = false;
  size_t i = 0, stop = 0;
  while (i < len) {
    const char16_t c = W[i];
    // The position is not advanced here or for a TAB: the blank just written is examined again and
    // so reaches the end-of-text check below. Inside quotes, line ends and TABs stay as they are.
    if (!inQuote && c == u'\r' && i + 1 < len && W[i + 1] == u'\n') {
      W[i] = W[i + 1] = u' ';
      continue;
    }
    if (!inQuote && c == u'\t') {
      W[i] = u' ';
      continue;
    }
    // A doubled quote is stepped over as a pair, so it neither opens nor closes a string.
    if (c == u'\'' && i + 1 < len && W[i + 1] == u'\'') {
      ++i;
    } else if (c == u'\'') {
      inQuote = !inQuote;
    } else if (!inQuote) {
      const bool before = i == 0 || IsDelimiter(W[i - 1]);
      // A keyword is replaced by control characters of the same length. Equal length keeps
      // positions in W valid for Text, which is cut at the same place later. The marks also let
      // the keywords survive the removal of blanks.
      if (before && len - i >= 3 && (i + 3 == len || IsDelimiter(W[i + 3]))) {
        if (SameAscii(W, i, u"and"))
          W.replace(i, 3, u"\2\2\2");
        else if (SameAscii(W, i, u"not"))
          W.replace(i, 3, u"\1\1\1");
      }
      if (before && len - i >= 2 && (i + 2 == len || IsDelimiter(W[i + 2])) && SameAscii(W, i, u"or"))
        W.replace(i, 2, u"\3\3");
    }
    if (!inQuote && W[i] == Separator) atSeparator = true;
    if (i + 1 >= len || atSeparator) {
      stop = i;
      break;
    }
    ++i;
  }
  String statement = len == 0 ? String() : W.substr(0, stop + 1);
  if (atSeparator && !statement.empty()) statement.pop_back();
  // The remainder is cut from the untouched Text and not from W, so the next statement still has
  // its own line ends and no marks.
  Text = len == 0 ? String() : Text.substr(stop + 1);
  // Trim spaces, TABs, CRs and LFs.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t a = 0, b = statement.size();
  while (a < b && blank(statement[a])) ++a;
  while (b > a && blank(statement[b - 1])) --b;
  statement = statement.substr(a, b - a);
  // Spacing: spaces outside quotes go, the marks become the keywords.
  String out;
  out.reserve(statement.size());
  inQuote = false;
  for (size_t k = 0; k < statement.size(); ++k) {
    const char16_t c = statement[k];
    if (c == u'\'' && k + 1 < statement.size() && statement[k + 1] == u'\'') {
      out += u"''";
      ++k;
      continue;
    }
    if (c == u'\'') inQuote = !inQuote;
    if (c == u' ' && !inQuote) continue;
    out += c;
  }
  // The marks become keywords after the blanks have gone, so that each keyword has one blank on
  // either side. ParseSum and ParseTerm look for " or " and " and " in just that form.
  out = ReplaceAll(out, u"\1\1\1", u" not ");
  out = ReplaceAll(out, u"\2\2\2", u" and ");
  return ReplaceAll(out, u"\3\3", u" or ");
}

// The position is one-based and 0 means no second dot. For "T.F.Name" the result is 4, so
// substr(0, 4 - 1) is "T.F" and substr(4) is "Name".
Integer SecondDotPos(const String& Text) {
  const size_t first = Text.find(u'.');
  if (first == String::npos) return 0;
  const size_t second = Text.find(u'.', first + 1);
  return second == String::npos ? 0 : static_cast<Integer>(second) + 1;
}

// Serves the right-recursive parsing of minus and division. Signs inside quotes or parentheses
// stay as they are, because a parenthesised part is parsed as a unit of its own.
String ExchangeSigns(const String& Text, char16_t A, char16_t B) {
  String r = Text;
  bool inQuote = false;
  Integer depth = 0;
  for (char16_t& c : r) {
    if (c == u'\'') {
      inQuote = !inQuote;
    } else if (!inQuote) {
      if (c == u'(') ++depth;
      else if (c == u')') --depth;
      else if (depth == 0 && c == A) c = B;
      else if (depth == 0 && c == B) c = A;
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// Queue and elements

TRptEvResult TRptEvElement::Value(TRptFiFo&) { return ErrorResult(String()); }

// The queue owns the elements put into it.
TRptFiFo::~TRptFiFo() {
  for (TRptEvElement* e : FiFo) delete e;
}

// Ownership passes with the call: the guard frees the element if the vector cannot grow.
void TRptFiFo::Put(TRptEvElement* Value) {
  std::unique_ptr<TRptEvElement> guard(Value);
  FiFo.push_back(Value);
  guard.release();
}

// Reading moves the position and leaves the element in the queue, so the same queue can be read
// again after Start. Null means the end has been reached.
TRptEvElement* TRptFiFo::Get() {
  if (FNextItem >= Count()) return nullptr;
  return FiFo[FNextItem++];
}

// The element leaves the queue and belongs to the caller from here on; it is not freed. The read
// position moves down with the rest: at position 2 of three elements it becomes 1 and still points
// to the third.
TRptEvElement* TRptFiFo::GetAndFree() {
  if (FiFo.empty()) return nullptr;
  TRptEvElement* e = FiFo.front();
  FiFo.erase(FiFo.begin());
  if (FNextItem > 0) --FNextItem;
  return e;
}

// Element evaluation goes through here so that nesting is counted. Elements call each other
// recursively, and the limit turns an expression nested too deeply into an error result before the
// stack runs out of room.
TRptEvResult RptElementValue(TRptEvElement* AElement, TRptFiFo& FiFo) {
  TNestingGuard guard;
  if (TNestingGuard::TooDeep()) return ErrorResult(Fmt(SRptErrInExpression, u"..."));
  return AElement->Value(FiFo);
}

namespace {

// An operator whose operand was not queued ends up here, which is how an incomplete expression
// becomes visible.
TRptEvResult NextOperand(TRptFiFo& FiFo) {
  TRptEvElement* e = FiFo.Get();
  if (!e) return ErrorResult(SRptIncomplete);
  return RptElementValue(e, FiFo);
}

const char16_t* OperatorSymbol(TRptEvOperator AOp) {
  switch (AOp) {
    case TRptEvOperator::opLess: return u"<";
    case TRptEvOperator::opLessOrEqual: return u"<=";
    case TRptEvOperator::opGreater: return u">";
    case TRptEvOperator::opGreaterOrEqual: return u">=";
    case TRptEvOperator::opOr: return u"OR";
    case TRptEvOperator::opAnd: return u"AND";
    default: return u"";
  }
}

template <class T>
TRptEvResult Compare(TRptEvOperator AOp, const T& L, const T& R) {
  TRptEvResult r;
  r.Kind = resBool;
  switch (AOp) {
    case TRptEvOperator::opLess: r.booResult = L < R; break;
    case TRptEvOperator::opLessOrEqual: r.booResult = L <= R; break;
    case TRptEvOperator::opGreater: r.booResult = L > R; break;
    case TRptEvOperator::opGreaterOrEqual: r.booResult = L >= R; break;
    case TRptEvOperator::opEqual: r.booResult = L == R; break;
    // This branch stands for opUnequal, so callers must pass comparison codes and nothing else.
    default: r.booResult = L != R; break;
  }
  return r;
}

// Relies on the order of the enumeration: the comparison codes come first and opUnequal is the
// last of them.
bool IsComparison(TRptEvOperator AOp) { return AOp <= TRptEvOperator::opUnequal; }

}  // namespace

// Brings two finished operands to one kind and applies the operator. An error operand is returned
// unchanged, the left one first. An integer beside a double becomes a double; any other mixture
// turns both into text, so 5 + 'a' gives "5a" and 10 < '9' compares "10" with "9" as text.
TRptEvResult RptApplyOperator(TRptEvOperator AOp, TRptEvResult L, TRptEvResult R) {
  if (L.Kind == resError) return L;
  if (R.Kind == resError) return R;
  // One kind for both.
  if (L.Kind != R.Kind) {
    if (L.Kind == resInt && R.Kind == resDouble) {
      L.Kind = resDouble;
      L.dblResult = static_cast<double>(L.intResult);
    } else if (L.Kind == resDouble && R.Kind == resInt) {
      R.Kind = resDouble;
      R.dblResult = static_cast<double>(R.intResult);
    } else {
      // The text must be made before Kind changes, because ResultToText picks the field to read by
      // Kind.
      L.strResult = ResultToText(L);
      L.Kind = resString;
      R.strResult = ResultToText(R);
      R.Kind = resString;
    }
  }
  TRptEvResult r;
  r.Kind = L.Kind;
  switch (L.Kind) {
    case resInt: {
      if (IsComparison(AOp)) return Compare(AOp, L.intResult, R.intResult);
      // The arithmetic is done unsigned, so overflow wraps around: the largest Int64 plus 1 gives
      // the smallest. Signed overflow would be undefined in C++.
      const uint64_t a = static_cast<uint64_t>(L.intResult), b = static_cast<uint64_t>(R.intResult);
      switch (AOp) {
        case TRptEvOperator::opPlus: r.intResult = static_cast<Int64>(a + b); break;
        case TRptEvOperator::opMinus: r.intResult = static_cast<Int64>(a - b); break;
        case TRptEvOperator::opMul: r.intResult = static_cast<Int64>(a * b); break;
        case TRptEvOperator::opOr: r.intResult = static_cast<Int64>(a | b); break;
        case TRptEvOperator::opAnd: r.intResult = static_cast<Int64>(a & b); break;
        // Division of integers gives a double, even when it comes out even: 7 / 2 is 3.5 and 6 / 2
        // is 3.0.
        case TRptEvOperator::opDiv:
          if (R.intResult == 0) return ErrorResult(u"Nie je možné deliť nulou");
          r.Kind = resDouble;
          r.dblResult = static_cast<double>(L.intResult) / static_cast<double>(R.intResult);
          break;
        default: return ErrorResult(String());
      }
      return r;
    }
    case resDouble:
      if (IsComparison(AOp)) return Compare(AOp, L.dblResult, R.dblResult);
      switch (AOp) {
        case TRptEvOperator::opPlus: r.dblResult = L.dblResult + R.dblResult; break;
        case TRptEvOperator::opMinus: r.dblResult = L.dblResult - R.dblResult; break;
        case TRptEvOperator::opMul: r.dblResult = L.dblResult * R.dblResult; break;
        case TRptEvOperator::opDiv:
          if (R.dblResult == 0.0) return ErrorResult(u"Nie je možné deliť nulou");
          r.dblResult = L.dblResult / R.dblResult;
          break;
        // OR and AND work on the bits of integers and on booleans, but doubles have no such
        // meaning and give an error.
        case TRptEvOperator::opOr:
        case TRptEvOperator::opAnd:
          return ErrorResult(Fmt(u"Operátor %s nie je kompatibilný s numerickým výrazom", OperatorSymbol(AOp)));
        default: return ErrorResult(String());
      }
      return r;
    case resString:
      if (IsComparison(AOp)) return Compare(AOp, L.strResult, R.strResult);
      switch (AOp) {
        case TRptEvOperator::opPlus: r.strResult = L.strResult + R.strResult; return r;
        case TRptEvOperator::opMinus: return ErrorResult(u"Nie je možné odčítať znakový výraz");
        case TRptEvOperator::opMul: return ErrorResult(u"Nie je možné násobiť znakový výraz");
        case TRptEvOperator::opDiv: return ErrorResult(u"Nie je možné deliť znakový výraz");
        case TRptEvOperator::opOr:
        case TRptEvOperator::opAnd:
          return ErrorResult(Fmt(u"Operátor %s nie je kompatibilný so znakovým výrazom", OperatorSymbol(AOp)));
        default: return ErrorResult(String());
      }
    case resBool:
      switch (AOp) {
        case TRptEvOperator::opEqual:
        case TRptEvOperator::opUnequal: return Compare(AOp, L.booResult, R.booResult);
        case TRptEvOperator::opLess:
        case TRptEvOperator::opLessOrEqual:
        case TRptEvOperator::opGreater:
        case TRptEvOperator::opGreaterOrEqual:
          return ErrorResult(Fmt(u"Operátor %s nie je kompatibilný s boolovským výrazom", OperatorSymbol(AOp)));
        case TRptEvOperator::opPlus: return ErrorResult(u"Nie je možné pričítať boolovský výraz");
        case TRptEvOperator::opMinus: return ErrorResult(u"Nie je možné odčítať boolovský výraz");
        case TRptEvOperator::opMul: return ErrorResult(u"Nie je možné násobiť boolovský výraz");
        case TRptEvOperator::opDiv: return ErrorResult(u"Nie je možné deliť boolovský výraz");
        case TRptEvOperator::opOr: r.booResult = L.booResult || R.booResult; return r;
        case TRptEvOperator::opAnd: r.booResult = L.booResult && R.booResult; return r;
        default: return ErrorResult(String());
      }
    default:
      return ErrorResult(String());
  }
}

TRptEvResult TRptEvElementOperator::Value(TRptFiFo& FiFo) {
  // Both operands are read, left before right, even when the left one already decides an OR. The
  // operands lie one after the other in the queue, and skipping the right one would leave its
  // elements to be taken for the next operand. For 1+2*3 the queue holds +, 1, *, 2, 3.
  TRptEvResult left = NextOperand(FiFo);
  TRptEvResult right = NextOperand(FiFo);
  return RptApplyOperator(FOpCode, std::move(left), std::move(right));
}

TRptEvResult TRptEvElementString::Value(TRptFiFo&) {
  TRptEvResult r;
  r.Kind = resString;
  r.strResult = FValue;
  return r;
}

// This is what the keyword "not" queues: it inverts a boolean and changes the sign of a number, so
// "not 5" gives -5. A leading minus takes another way, through ParseFactor.
TRptEvResult TRptEvElementNegate::Value(TRptFiFo& FiFo) {
  TRptEvElement* e = FiFo.Get();
  if (!e) return ErrorResult(String());
  TRptEvResult r = RptElementValue(e, FiFo);
  switch (r.Kind) {
    // Subtracting from zero unsigned avoids signed overflow; the smallest Int64 stays as it is.
    case resInt: r.intResult = static_cast<Int64>(0 - static_cast<uint64_t>(r.intResult)); break;
    case resDouble: r.dblResult = -r.dblResult; break;
    case resBool: r.booResult = !r.booResult; break;
    case resString: r.Kind = resError; break;  // the message is the string's own text
    default: break;
  }
  return r;
}

TRptEvElementFunction::~TRptEvElementFunction() { FreeArguments(); }

void TRptEvElementFunction::FreeArguments() {
  for (TRptEvResultClass* a : ArgList) delete a;
  ArgList.clear();
}

// Reads arguments up to this function's own end mark. A nested function has consumed its own mark
// by then: F(G(1),2) is queued as F, G, 1, end, 2, end, and G's call takes the first end. The end
// of the queue also stops the loop.
void TRptEvElementFunction::GetArguments(TRptFiFo& FiFo) {
  while (TRptEvElement* e = FiFo.Get()) {
    if (dynamic_cast<TRptEvElementArgumentEnd*>(e)) break;
    auto* arg = new TRptEvResultClass();
    // The argument is stored before it is evaluated, so FreeArguments releases it if the
    // evaluation throws.
    ArgList.push_back(arg);
    arg->EvResult = RptElementValue(e, FiFo);
  }
}

TRptEvResult TRptEvElementFunction::Calculate() { return ErrorResult(String()); }

TRptEvResult TRptEvElementFunction::Value(TRptFiFo& FiFo) {
  // The arguments are released on every way out, exceptions included, so the next evaluation
  // starts with an empty ArgList.
  TFinally freeArgs([this] { FreeArguments(); });
  GetArguments(FiFo);
  // During the pass started by DoAggregate the arguments are accumulated before the function
  // calculates.
  if (FiFo.Aggreg()) AccumulateAggregate();
  return Calculate();
}

// Parses and evaluates an argument kept as text. A clone does it, because the evaluator that owns
// this function is in the middle of reading its own queue and Calculate would replace that queue.
// fEvaluator must be set, which the Calculate methods check first.
TRptEvResult TRptEvTextArgsFunction::Compute(const String& AText) {
  std::unique_ptr<TRptEvaluator> clone(fEvaluator->Clone());
  return clone->Calculate(AText);
}

// Expects condition, value if true and value if false, all still as text. Just the chosen value is
// parsed and evaluated, so an error in the other one stays without effect.
TRptEvResult TRptEvIfFunction::Calculate() {
  if (fParameters.Count() != 3 || !fEvaluator) return ErrorResult(Fmt(SRptBadParams, u"IF"));
  const TRptEvResult cond = Compute(fParameters[0]);
  if (cond.Kind == resError) {
    // A client setting can make a failed condition count as false. Without the client extension,
    // or with the setting off, the error itself is the result.
    auto client = TryGetExtension<INxUlvexClientACe>(RootAppContext());
    if (client && client->GetRptFuncIfErrorAsFalse()) return Compute(fParameters[2]);
    return cond;
  }
  // A condition of another kind counts as a condition does (a number not zero, a text
  // not blank).
  bool truth = false;
  switch (cond.Kind) {
    case resBool: truth = cond.booResult; break;
    case resInt: truth = cond.intResult != 0; break;
    case resDouble: truth = cond.dblResult != 0.0; break;
    default: truth = !IsBlankStr(cond.strResult); break;
  }
  return Compute(fParameters[truth ? 1 : 2]);
}

// Kinds must agree before values are compared, so an integer 1 matches neither the double 1.0 nor
// the text '1'. Doubles go through ZUDFloat::Compare instead of an exact comparison.
bool TRptEvIfCaseFunction::CaseMatches(const TRptEvResult& A, const TRptEvResult& B) {
  if (A.Kind != B.Kind || A.Kind == resError) return false;
  switch (A.Kind) {
    case resInt: return A.intResult == B.intResult;
    case resDouble: return ZUDFloat::Compare(A.dblResult, B.dblResult, 6) == 0;
    case resString: return A.strResult == B.strResult;
    default: return A.booResult == B.booResult;
  }
}

TRptEvResult TRptEvIfCaseFunction::Calculate() {
  // The arguments are a selector, pairs of case and value, and a default at the end, which makes
  // their number even and at least 4.
  const Integer n = fParameters.Count();
  if (n % 2 != 0 || n < 4 || !fEvaluator) return ErrorResult(Fmt(SRptBadParams, u"IfCase"));
  const TRptEvResult selector = Compute(fParameters[0]);
  if (selector.Kind == resError) return selector;
  Integer chosen = n - 1;
  // With six arguments the cases are at 1 and 3, their values at 2 and 4 and the default at 5.
  // IfCase(X,1,'a',2,'b','c') with X = 2 fails at i = 1, matches at i = 3 and picks argument 4,
  // 'b'. Cases after a match are not evaluated, but an error in an earlier one ends the call.
  for (Integer i = 1; i <= n - 3; i += 2) {
    const TRptEvResult c = Compute(fParameters[i]);
    if (c.Kind == resError) return c;
    if (CaseMatches(selector, c)) {
      chosen = i + 1;
      break;
    }
  }
  return Compute(fParameters[chosen]);
}

TRptEvResult TRptEvNxDataProtectionCatchFunction::Calculate() {
  if (fParameters.Count() != 2 || !fEvaluator) return ErrorResult(Fmt(SRptBadParams, u"NxDataProtectionCatch"));
  // Only a thrown EDataProtection leads to the second argument. An ordinary error is a value here,
  // so it is returned from the first one as it is.
  try {
    return Compute(fParameters[0]);
  } catch (const EDataProtection&) {
  }
  return Compute(fParameters[1]);
}

TRptEvElementDataField::TRptEvElementDataField(TField* aField)
    : FDataSet(aField->DataSet()), FFieldNo(aField->Index()), FField(aField) {}

TRptEvResult TRptEvElementDataField::Value(TRptFiFo&) {
  // For a dataset with default fields the field object is fetched again by its position at each
  // evaluation, so the pointer taken while parsing is not relied on. The position must therefore
  // still mean the same column.
  if (FDataSet && FDataSet->DefaultFields() && FFieldNo >= 0 && FFieldNo < FDataSet->FieldCount())
    FField = FDataSet->Fields()[FFieldNo];
  TRptEvResult r;
  if (dynamic_cast<TWideStringField*>(FField)) {
    r.Kind = resString;
    r.strResult = FField->AsString();
  } else if (dynamic_cast<TIntegerField*>(FField)) {
    r.Kind = resInt;
    r.intResult = FField->AsLargeInt();
  } else if (dynamic_cast<TFloatField*>(FField)) {
    r.Kind = resDouble;
    r.dblResult = FField->AsFloat();
  } else if (dynamic_cast<TBooleanField*>(FField)) {
    r.Kind = resBool;
    r.booResult = FField->AsBoolean();
  } else if (dynamic_cast<TDateTimeField*>(FField)) {
    r.Kind = resString;
    const double v = FField->AsDateTime();
    // Dates are delivered as text, and a zero date as an empty text rather than as a formatted
    // day.
    if (!CFxFloat::IsZero6(v)) r.strResult = CFxDateTime::FormatDateTime(u"", v);
  } else if (dynamic_cast<TBlobField*>(FField)) {
    r.Kind = resString;
    r.strResult = FField->AsString();
  } else {
    return ErrorResult(Fmt(SRptUnknownFieldType, FField->FieldName()));
  }
  return r;
}

// ADataSetName must be in upper case, because Value compares it with the upper-cased dataset
// names. EvaluateVariable passes it that way.
TRptEvElementMultiPointField::TRptEvElementMultiPointField(const String& AExpression, const String& ADataSetName,
                                                           const String& AFieldName, const TRptDataSets& ADatasets,
                                                           const String& AReportChannel)
    : fDataSets(ADatasets), fDataSetName(ADataSetName), FFieldName(AFieldName), fExpression(AExpression) {
  fReportChannel = AReportChannel;
}

TRptEvResult TRptEvElementMultiPointField::Value(TRptFiFo&) {
  // Evaluates a path such as "T.F.Name": the field F of the dataset T holds an object id, the
  // channel's name map gives the class for "T.F", and ObjectFieldValueByOID loads that object and
  // reads Name.
  TDataSet* ds = nullptr;
  for (TDataSet* d : fDataSets)
    if (d && d->Active() && UpperCase(d->Name()) == fDataSetName) {
      ds = d;
      break;
    }
  const Integer second = SecondDotPos(fExpression);
  const String prefix = fExpression.substr(0, second > 0 ? second - 1 : fExpression.size());
  TIntfPtr<INxReportChannel> channel = FindReportChannel(fReportChannel);
  // Without a channel nothing can name the object's class.
  if (!channel) return ErrorResult(Fmt(SRptUnknownFunction, fExpression));
  String classId;
  NameMapValue(channel.get(), classId, prefix, true);
  if (!classId.empty() && ZUDGuid::IsValidPackedGUID(classId) && ZUDGuid::Unpack(classId) == cIdClass) {
    // For this class the object is reached through the row's own ID, so "T.X.Y" is rewritten to
    // "T.ID.X.Y" and the field to read becomes ID. The later split at the second dot then gives
    // "T.ID" and "X.Y". The rewritten path stays in the element, so the next evaluation starts
    // from it.
    const String up = UpperCase(fExpression), upPrefix = UpperCase(prefix);
    const size_t p = up.find(upPrefix);
    if (p != String::npos) fExpression.replace(p, prefix.size(), fDataSetName + u".ID." + FFieldName);
    FFieldName = u"ID";
  }
  TField* f = ds ? ds->FindField(FFieldName) : nullptr;
  // A missing dataset and a missing field give the same error, which names the field the report
  // has to contain.
  if (!f) return ErrorResult(Format(SRptMultiPointNeedsField, {fDataSetName, FFieldName}));
  TRptEvResult r;
  ObjectFieldValueByOID(channel.get(), r, String(), fExpression, f->AsString());
  return r;
}

// ---------------------------------------------------------------------------
// Report channels and the function registry

TIntfPtr<INxReportChannel> TNxReportChannelsACe::FindChannel(const String& AName) {
  const auto it = fChannels.find(UpperCase(AName));
  return it == fChannels.end() ? nullptr : it->second;
}

String TNxReportChannelsACe::CreateChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) {
  // The name is built in upper case to match the lookups, which fold the name they are given. The
  // counter only goes up, so a dropped name is not handed out again.
  const String name = u"RPTCHANNEL" + IntToStr(++fCounter);
  fChannels[name] = TIntfPtr<INxReportChannel>(NxCreate<TNxReportChannel>(AObjectSpace));
  return name;
}

void TNxReportChannelsACe::DropChannel(const String& AName) { fChannels.erase(UpperCase(AName)); }

TNxRptFunctionRegistry::TNxRptFunctionRegistry() {
  fFactories[u"IF"] = [] { return new TRptEvIfFunction(); };
  fFactories[u"IFCASE"] = [] { return new TRptEvIfCaseFunction(); };
  fFactories[u"NXDATAPROTECTIONCATCH"] = [] { return new TRptEvNxDataProtectionCatchFunction(); };
}

void TNxRptFunctionRegistry::Register(const String& AName, TFactory AFactory) {
  // A function registered under a name already present replaces the earlier one, the built-in ones
  // included.
  fFactories[UpperCase(AName)] = std::move(AFactory);
}

TRptEvElement* TNxRptFunctionRegistry::NewElement(const String& AName) {
  const auto it = fFactories.find(UpperCase(AName));
  // An unknown name gives an error element instead of null. EvaluateFunctionCall tests for that
  // type to find out whether the name may be a variable.
  if (it == fFactories.end()) return new TRptEvElementError(Fmt(SRptUnknownFunction, AName));
  return it->second();
}

void NameMapValue(INxReportChannel* AChannelData, String& AValue, const String& AName, bool APrefix) {
  // The value is emptied first, so an empty AValue afterwards means that nothing was found.
  AValue.clear();
  TStrings* map = AChannelData ? AChannelData->GetNameMap() : nullptr;
  if (!map) return;
  for (Integer i = 0; i < map->Count(); ++i)
    if (SameText(map->Names(i), AName)) {
      AValue = map->ValueFromIndex(i);
      break;
    }
  // A name whose line holds no value is looked for again as a prefix.
  if (!APrefix || !AValue.empty()) return;
  const String upName = UpperCase(AName);
  for (Integer i = 0; i < map->Count(); ++i) {
    const String line = (*map)[i];
    if (UpperCase(line).starts_with(upName)) {
      // The first line that begins with the name decides: for "T.F" the line "T.F_ID=C1" gives
      // "C1". A line without "=" gives an empty value and ends the search as well.
      const size_t eq = line.find(u'=');
      AValue = eq == String::npos ? String() : line.substr(eq + 1);
      return;
    }
  }
}

TNxParameter* CreateFieldParamRec(INxBusinessData* AData, const String& AName) {
  PNxBusinessFieldDescRecord desc = AData->GetFieldDesc(AName);
  if (!desc) return nullptr;
  return TNxParameter::CreateFromDataType(desc->DataType, AName);
}

void GetFieldValueRec(INxBusinessData* AData, TNxParameter* AParam) {
  TOwnedPtr<TNxParameters> holder(NxCreate<TNxParameters>());
  holder->Add(AParam);
  // The list serves just this one call and the parameter remains the caller's. Since detach is
  // declared after holder, it is destroyed first and takes the parameter out before the list goes,
  // also when GetFieldValues throws.
  struct TDetach {
    TNxParameters* list;
    TNxParameter* param;
    ~TDetach() { list->Remove(param); }
  } detach{holder.get(), AParam};
  AData->GetFieldValues(holder.get(), false);
}

void ObjectFieldValueByOID(INxReportChannel* AChannelData, TRptEvResult& AResult, const String& AFormat,
                           const String& APath, const String& AOID) {
  // The result starts as an empty text, and each early return below leaves it so. An empty id, an
  // unknown class, an object that cannot be loaded and an unknown field therefore show as blank
  // and not as an error.
  AResult.Kind = resString;
  AResult.strResult.clear();
  if (IsEmptyOID(AOID)) return;
  String name = APath, sub;
  if (const Integer second = SecondDotPos(APath); second > 0) {
    // SecondDotPos is one-based: "T.F.Name" is split into the name "T.F" for the class lookup and
    // the field "Name". Without a second dot sub stays empty and no field is read.
    name = APath.substr(0, second - 1);
    sub = APath.substr(second);
  }
  String classId;
  NameMapValue(AChannelData, classId, name, true);
  if (classId.empty() || ZUDGuid::IsNull(classId)) return;
  TIntfPtr<INxBusinessObject> object;
  try {
    TIntfPtr<INxObjectSpace> space = ChannelObjectSpace(AChannelData);
    if (space) object = space->Load(ZUDGuid::Unpack(classId), AOID, false, sbocEnable);
  } catch (const Exception&) {
    // A failed load is treated like a missing object.
    object = nullptr;
  }
  if (!object || object->GetState().Contains(osInvalid) || sub.empty()) return;
  TIntfPtr<INxBusinessData> data = Supports<INxBusinessData>(object);
  if (!data) return;
  PNxBusinessFieldDescRecord desc = data->GetFieldDesc(sub);
  if (!desc) return;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  // The parameter carries the field's name and type, which is how GetFieldValues knows what to
  // fill in. The list owns it, so p is valid until the end of this function.
  TNxParameter* p = params->NewFromDataType(desc->DataType, sub);
  data->GetFieldValues(params.get(), false);
  switch (p->DataType()) {
    case dtString: case dtWord: case dtBlob: case dtMemo: case dtGuid:
      AResult.strResult = p->GetAsString();
      break;
    case dtSmallint: case dtInteger:
      AResult.Kind = resInt;
      AResult.intResult = p->GetAsInteger();
      break;
    case dtInt64:
      AResult.Kind = resInt;
      AResult.intResult = p->GetAsInt64();
      break;
    case dtBoolean:
      AResult.Kind = resBool;
      AResult.booResult = p->GetAsBoolean();
      break;
    case dtFloat: case dtCurrency: case dtBCD:
      AResult.Kind = resDouble;
      AResult.dblResult = p->GetAsFloat();
      break;
    case dtDate: case dtTime: case dtDateTime: {
      const double v = p->GetAsDateTime();
      AResult.strResult = v == 0.0 ? String() : CFxDateTime::FormatDateTime(AFormat, v);
      break;
    }
    default:
      AResult = ErrorResult(String());
      break;
  }
}

TIntfPtr<INxObjectSpace> ChannelObjectSpace(INxReportChannel* AChannel) {
  return AChannel ? AChannel->GetObjectSpace() : nullptr;
}

TIntfPtr<INxReportChannel> FindReportChannel(const String& AName) { return ReportChannels()->FindChannel(AName); }

// ---------------------------------------------------------------------------
// Parser

TRptEvaluator::~TRptEvaluator() { UnPrepare(); }

// Hands the element over to the queue. Prepare creates the queue before it starts parsing, so FiFo
// must be set by then.
void TRptEvaluator::Queue(TRptEvElement* AElement) { FiFo->Put(AElement); }

// Charges ASteps and checks both limits, nesting and total work. On refusal it queues an error
// element, so the failure shows up at evaluation, and the caller must stop parsing this text.
bool TRptEvaluator::EnterParse(const String& Text, Int64 ASteps) {
  tParseSteps += ASteps;
  if (!TNestingGuard::TooDeep() && tParseSteps <= cRptMaxParseSteps) return true;
  Queue(new TRptEvElementError(Fmt(SRptErrInExpression, RefusedText(Text))));
  return false;
}

String TRptEvaluator::TrimSpaces(const String& Text) {
  size_t a = 0, b = Text.size();
  while (a < b && Text[a] == u' ') ++a;
  while (b > a && Text[b - 1] == u' ') --b;
  return Text.substr(a, b - a);
}

namespace {

// The common scan of the three binary levels: the first position at depth 0 outside
// quotes and brackets (from the second character, never the last) where AMatch finds
// an operator; AMatch returns its length and code.
template <class TMatch>
Integer ScanOperator(const String& Text, TMatch AMatch, Integer& ALength, TRptEvOperator& AOp) {
  bool inQuote = false, inBracket = false;
  Integer depth = 0;
  const Integer last = static_cast<Integer>(Text.size()) - 1;
  // A sign at position 0 is not an operator between two operands; ParseFactor treats it as a sign.
  // Thus "-5+3" is split at the plus. Ending before the last character lets AMatch read the
  // character after i.
  for (Integer i = 0; i < last; ++i) {
    const char16_t c = Text[i];
    if (c == u'\'' && !inBracket) inQuote = !inQuote;
    else if (!inQuote && !inBracket && c == u'(') ++depth;
    else if (!inQuote && !inBracket && c == u')') --depth;
    else if (!inQuote && c == u'[') inBracket = true;
    else if (!inQuote && c == u']') inBracket = false;
    else if (depth == 0 && !inQuote && !inBracket && i >= 1 && AMatch(Text, i, ALength, AOp)) return i;
  }
  return -1;
}

}  // namespace

// One level of the descent. The text is split at the first operator AMatch accepts, the operator
// is queued ahead of both sides, and the sides are parsed by ALeft and ARight; without an operator
// the whole text goes to ANone. The result returned is not the value of the expression: that comes
// from the queue, and the callers here ignore what is returned.
template <class TMatch>
TRptEvResult TRptEvaluator::ParseBinary(const String& Text, TMatch AMatch, TParseLevel ALeft, TParseLevel ARight,
                                        TParseLevel ANone, TRptEvOperator AExchangeOp, char16_t A, char16_t B) {
  TNestingGuard guard;
  if (!EnterParse(Text, static_cast<Int64>(Text.size()))) return ErrorResult(String());
  Integer len = 0;
  TRptEvOperator op = TRptEvOperator::opErr;
  const Integer p = ScanOperator(Text, AMatch, len, op);
  if (p < 0) return (this->*ANone)(Text);
  Queue(new TRptEvElementOperator(op));
  (this->*ALeft)(Text.substr(0, p));
  String right = Text.substr(p + len);
  // Splitting at the first operator groups to the right, so after a minus the signs in the rest
  // are exchanged to keep the usual meaning. For 10-3+2 the rest "3+2" becomes "3-2", and 10-(3-2)
  // is 9. Division does the same with * and /: 12/3*2 becomes 12/(3/2), which is 8.
  if (op == AExchangeOp) {
    // The exchange reads and copies the rest once more, so that is charged too.
    tParseSteps += static_cast<Int64>(right.size());
    right = ExchangeSigns(right, A, B);
  }
  (this->*ARight)(right);
  return ErrorResult(String());
}

TRptEvResult TRptEvaluator::ParseRelation(const String& Text) {
  // Comparisons bind weakest, weaker than OR and AND, so conditions joined by those need
  // parentheses: (A=1) or (B=2). Both sides go to ParseSum, hence one comparison per level; in
  // 1=2=3 the part "2=3" ends as a bad number.
  return ParseBinary(
      Text,
      [](const String& T, Integer i, Integer& L, TRptEvOperator& O) {
        const char16_t c = T[i], n = T[i + 1];
        // The second character is tested first, so that "<=" and "<>" are not read as "<" with a
        // stray sign in the right operand.
        if (c == u'<') {
          L = (n == u'>' || n == u'=') ? 2 : 1;
          O = n == u'>' ? TRptEvOperator::opUnequal : n == u'=' ? TRptEvOperator::opLessOrEqual : TRptEvOperator::opLess;
          return true;
        }
        if (c == u'=') {
          L = 1;
          O = TRptEvOperator::opEqual;
          return true;
        }
        if (c == u'>') {
          L = n == u'=' ? 2 : 1;
          O = n == u'=' ? TRptEvOperator::opGreaterOrEqual : TRptEvOperator::opGreater;
          return true;
        }
        return false;
      },
      &TRptEvaluator::ParseSum, &TRptEvaluator::ParseSum, &TRptEvaluator::ParseSum, TRptEvOperator::opErr, 0, 0);
}

TRptEvResult TRptEvaluator::ParseSum(const String& Text) {
  // OR ranks with plus and minus. The right side returns to this level, which handles chains such
  // as A+B+C; the left side cannot hold another operator of this level, because the split was at
  // the first one.
  return ParseBinary(
      Text,
      [](const String& T, Integer i, Integer& L, TRptEvOperator& O) {
        const char16_t c = T[i];
        if (c == u' ' && SameAscii(T, i + 1, u"or ")) {
          L = 3;
          O = TRptEvOperator::opOr;
          return true;
        }
        if (c == u'+' || c == u'-' || c == char16_t(150)) {
          L = 1;
          O = c == u'+' ? TRptEvOperator::opPlus : TRptEvOperator::opMinus;
          return true;
        }
        return false;
      },
      &TRptEvaluator::ParseTerm, &TRptEvaluator::ParseSum, &TRptEvaluator::ParseTerm, TRptEvOperator::opMinus, u'+', u'-');
}

TRptEvResult TRptEvaluator::ParseTerm(const String& Text) {
  // AND ranks with * and /, above OR, so "A or B and C" is read as A or (B and C).
  return ParseBinary(
      Text,
      [](const String& T, Integer i, Integer& L, TRptEvOperator& O) {
        const char16_t c = T[i];
        if (c == u' ' && SameAscii(T, i + 1, u"and ")) {
          L = 4;
          O = TRptEvOperator::opAnd;
          return true;
        }
        if (c == u'*' || c == u'/') {
          L = 1;
          O = c == u'*' ? TRptEvOperator::opMul : TRptEvOperator::opDiv;
          return true;
        }
        return false;
      },
      &TRptEvaluator::ParseFactor, &TRptEvaluator::ParseTerm, &TRptEvaluator::ParseFactor, TRptEvOperator::opDiv, u'*', u'/');
}

// Handles one operand, chosen by its first character. A parenthesised part starts again at
// ParseRelation and so may hold any operator. An unclosed quote, parenthesis or bracket, or an
// empty text, queues an error element.
TRptEvResult TRptEvaluator::ParseFactor(const String& AText) {
  TNestingGuard guard;
  // A factor copies its text (trimmed, less a prefix), so it counts the text it reads.
  if (!EnterParse(AText, static_cast<Int64>(AText.size()) + 1)) return ErrorResult(String());
  const String Text = TrimSpaces(AText);
  const size_t n = Text.size();
  // The character after "not" decides: "notes" and "not$x" remain names. The negation is queued
  // before its operand and covers a single factor, so "not A+B" means (not A)+B.
  if (n > 3 && SameAscii(Text, 0, u"not") && !IsAsciiLetter(Text[3]) && Text[3] != u'$') {
    Queue(new TRptEvElementNegate());
    return ParseFactor(Text.substr(3));
  }
  const char16_t c = n ? Text[0] : char16_t(0);
  if (n && (c == u'!' || c == u'@' || IsAsciiLetter(c))) return ParseCallOrName(Text);
  if (n && c == u'\'') {
    if (n >= 2 && Text[n - 1] == u'\'') return QueueString(Text.substr(1, n - 2));
    Queue(new TRptEvElementError(Fmt(SRptMissing, u"'")));
    return ErrorResult(String());
  }
  if (n && c == u'(') {
    if (n >= 2 && Text[n - 1] == u')') return ParseRelation(Text.substr(1, n - 2));
    Queue(new TRptEvElementError(Fmt(SRptMissing, u")")));
    return ErrorResult(String());
  }
  if (n && c == u'+') return ParseFactor(Text.substr(1));
  // A leading minus is turned into a subtraction from zero: "-5" is parsed as "0-5" and queued as
  // minus, 0, 5.
  if (n && c == u'-') return ParseSum(u"0-" + Text.substr(1));
  if (n && IsDigit(c)) return ParseNumber(Text);
  if (n && c == u'[') {
    if (n >= 2 && Text[n - 1] == u']') return EvaluateVariable(Text.substr(1, n - 2));
    Queue(new TRptEvElementError(Fmt(SRptMissing, u"]")));
    return ErrorResult(String());
  }
  Queue(new TRptEvElementError(Fmt(SRptErrInExpression, Text)));
  return ErrorResult(String());
}

TRptEvResult TRptEvaluator::ParseNumber(const String& Text) {
  size_t i = 0;
  while (i < Text.size() && IsDigit(Text[i])) ++i;
  bool isFloat = false;
  // Any mixture of digits, signs, dots and exponent letters is accepted here; TryStrToFloat
  // decides later whether it is a number. Another character makes the constant invalid at once.
  while (i < Text.size() && (IsDigit(Text[i]) || Text[i] == u'+' || Text[i] == u'-' || Text[i] == u'.' ||
                             Text[i] == u'E' || Text[i] == u'e')) {
    ++i;
    isFloat = true;
  }
  const auto bad = [&] {
    Queue(new TRptEvElementError(Fmt(SRptBadNumber, Text)));
    return ErrorResult(String());
  };
  if (i < Text.size()) return bad();
  TRptEvResult value;
  if (!isFloat) {
    int64_t v = 0;
    // A whole number too large for 64 bits falls through to the conversion below and becomes a
    // double, as 9223372036854775808 does.
    if (TryStrToInt64(Text, v)) {
      value.Kind = resInt;
      value.intResult = v;
      Queue(new TRptEvElementConstant(value));
      return value;
    }
  }
  String literal = Text;
  // Constants are written with a dot whatever the locale, while the conversion expects the
  // separator of the settings: with a comma set, "1.5" is converted as "1,5".
  const char16_t sep = ZUDFormatSettings::New().DecimalSeparator;
  if (sep != u'.')
    for (char16_t& ch : literal)
      if (ch == u'.') ch = sep;
  double d = 0;
  if (!TryStrToFloat(literal, d, FormatSettings())) return bad();
  value.Kind = resDouble;
  value.dblResult = d;
  Queue(new TRptEvElementConstant(value));
  return value;
}

TRptEvResult TRptEvaluator::QueueString(const String& Text) {
  Queue(new TRptEvElementString(Text));
  TRptEvResult r;
  r.Kind = resString;
  return r;
}

TRptEvResult TRptEvaluator::ParseCallOrName(const String& Text) {
  const size_t open = Text.find(u'(');
  // A name without parentheses takes the same way as a call without arguments, so a registered
  // function may be written without them.
  if (open == String::npos) return EvaluateFunctionCall(Text, String());
  if (Text.back() != u')' || Text.size() - 1 <= open) return EvaluateFunctionCall(String(), String());
  // For "Sum(1,2)" the parenthesis is at 3, which gives the name "Sum" and the arguments "1,2".
  return EvaluateFunctionCall(Text.substr(0, open), Text.substr(open + 1, Text.size() - open - 2));
}

Integer TRptEvaluator::FindArgumentSeparator(const String& Text) { return FindArgumentSeparator(Text, 0); }

// AFrom must be the start of an argument, because quotes and depth are counted from there. In
// "A,F(1,2)" the search from 0 gives 1; the one from 2 gives -1, since the second separator lies
// inside parentheses.
Integer TRptEvaluator::FindArgumentSeparator(const String& Text, Integer AFrom) {
  bool inQuote = false;
  Integer depth = 0;
  const Integer last = static_cast<Integer>(Text.size()) - 1;
  for (Integer i = AFrom; i < last; ++i) {
    const char16_t c = Text[i];
    if (c == u'\'') inQuote = !inQuote;
    else if (!inQuote && c == u'(') ++depth;
    else if (!inQuote && c == u')') --depth;
    else if (!inQuote && depth == 0 && c == ArgumentSeparator) return i;
  }
  return -1;
}

TRptEvResult TRptEvaluator::EvaluateFunctionCall(const String& AName, const String& Arguments) {
  // Decides whether a name is a registered function or a variable and queues what belongs to it.
  // The registry is reached through the report channel, its object space and the application
  // context. Names in square brackets do not come here but go straight to EvaluateVariable.
  const String Name = UpperCase(AName);
  TIntfPtr<INxReportChannel> channel = ReportChannels()->FindChannel(fReportChannel);
  // Without a channel nothing is queued, so even a plain field name needs one. The gap is noticed
  // at evaluation, when an operand is missing or the queue is empty.
  if (!channel) return ErrorResult(String());
  TIntfPtr<INxObjectSpace> space = channel->GetObjectSpace();
  TIntfPtr<INxApplicationContext> context = space ? space->GetAppContext() : nullptr;
  TIntfPtr<INxRptFunctionRegistry> registry = context ? Supports<INxRptFunctionRegistry>(context) : nullptr;
  std::unique_ptr<TRptEvElement> element(registry ? registry->NewElement(Name)
                                                  : new TRptEvElementError(Fmt(SRptUnknownFunction, Name)));
  if (!element) return ErrorResult(String());
  auto* textArgs = dynamic_cast<TRptEvTextArgsFunction*>(element.get());
  if (textArgs) {
    // Functions that take their arguments as text get an empty parameter list and this evaluator,
    // which they clone to compute those texts.
    textArgs->Parameters().Clear();
    textArgs->SetEvaluator(this);
  }
  element->SetReportChannel(fReportChannel);
  if (dynamic_cast<TRptEvElementError*>(element.get())) {
    // An unknown name with arguments can only be a function, so the error element is queued.
    // Without arguments it is looked up as a variable, and that includes an empty pair of
    // parentheses.
    if (!Arguments.empty()) {
      Queue(element.release());
      return ErrorResult(String());
    }
    element.reset();
    return EvaluateVariable(Name);
  }
  // The function goes into the queue before its arguments, in the order GetArguments reads them.
  // The pointer textArgs stays valid, because the queue now owns the element.
  Queue(element.release());
  // The pieces are found from a moving start, so a long argument list is read once.
  Integer from = 0;
  for (Integer p = FindArgumentSeparator(Arguments, 0); p >= 0; p = FindArgumentSeparator(Arguments, from)) {
    // Each piece is charged with its length and its separator. The limit is checked in this loop
    // too, because pieces stored as text do not pass through EnterParse.
    tParseSteps += p + 1 - from;
    const String piece = Arguments.substr(from, p - from);
    if (textArgs)
      textArgs->Parameters().Add(piece);
    else
      ParseRelation(piece);
    from = p + 1;
    if (tParseSteps > cRptMaxParseSteps) {
      Queue(new TRptEvElementError(Fmt(SRptErrInExpression, RefusedText(Arguments.substr(from)))));
      return ErrorResult(String());
    }
  }
  const String rest = Arguments.substr(from);
  if (textArgs) {
    textArgs->Parameters().Add(rest);
  } else {
    // An empty argument text queues no argument, just the end mark. Functions with text arguments
    // get no mark, and for them an empty rest still counts as one parameter.
    if (!rest.empty()) ParseRelation(rest);
    Queue(new TRptEvElementArgumentEnd());
  }
  return ErrorResult(String());
}

TRptEvResult TRptEvaluator::EvaluateVariable(const String& Name) {
  if (!FDataSets) return QueueEnvironmentElement(Name);
  // A name may have up to three parts. In "T.F.G" the first dot is at 0-based position 1 and the
  // second at one-based position 4, so the dataset is "T" and the field is "F".
  const size_t dot = Name.find(u'.');
  const String dsPart = dot == String::npos ? String() : UpperCase(Name.substr(0, dot));
  const Integer second = SecondDotPos(Name);
  String fieldPart;
  if (dot == String::npos)
    fieldPart = UpperCase(Name);
  else if (second > 0)
    fieldPart = UpperCase(Name.substr(dot + 1, second - 1 - (dot + 1)));
  else
    fieldPart = UpperCase(Name.substr(dot + 1));
  TField* field = nullptr;
  for (TDataSet* ds : *FDataSets) {
    if (!ds || !ds->Active()) continue;
    // Without a dataset name, the first active dataset that has the field wins, so the order of
    // the list matters. With one, the first active dataset of that name decides, and the search
    // ends there even if the field is missing.
    if (dsPart.empty()) {
      field = ds->FindField(fieldPart);
      if (field) break;
    } else if (UpperCase(ds->Name()) == dsPart) {
      field = ds->FindField(fieldPart);
      break;
    }
  }
  // The environment is asked last, so a dataset field hides an environment entry of the same name.
  if (!field) return QueueEnvironmentElement(Name);
  if (second > 0)
    Queue(new TRptEvElementMultiPointField(Name, dsPart, fieldPart, *FDataSets, fReportChannel));
  else
    Queue(new TRptEvElementDataField(field));
  return ErrorResult(String());
}

TRptEvResult TRptEvaluator::QueueEnvironmentElement(const String& Name) {
  if (!FEnvironment) return ErrorResult(String());
  std::unique_ptr<TRptEvElement> e(FEnvironment->Element(Name));
  // Element answers an unknown name with an error element. That one is dropped here, nothing is
  // queued, and the missing operand is reported at evaluation.
  if (dynamic_cast<TRptEvElementWrapper*>(e.get())) Queue(e.release());
  return ErrorResult(String());
}

// ---------------------------------------------------------------------------
// Evaluator

void TRptEvaluator::Prepare(const String& StrExpr) {
  if (FPrepared) UnPrepare();
  FiFo.reset();
  // The old queue is gone before this hook runs, and the new one is made after it.
  BeforePrepare(StrExpr);
  FiFo = std::make_unique<TRptFiFo>();
  // Holding a level during the whole parse makes all its steps count against one allowance.
  TNestingGuard guard;
  // An empty expression is parsed as a text of one blank, so its value is a text and not an error.
  // The text is parsed as it stands; Calculate's callers in EvalCondition and EvalDisplay
  // normalise it first. Errors in the text do not stop Prepare, they show in Value.
  ParseRelation(StrExpr.empty() ? String(u"' '") : StrExpr);
  FPrepared = true;
}

void TRptEvaluator::UnPrepare() {
  FiFo.reset();
  FPrepared = false;
}

void TRptEvaluator::Reset() {
  if (!FiFo) return;
  for (Integer i = 0; i < FiFo->Count(); ++i) FiFo->Items(i)->Reset();
}

TRptEvResult TRptEvaluator::Value() {
  if (!FPrepared) throw Exception(SRptNotPrepared);
  BeforeEvaluate();
  // Start puts the read position back to the front, which lets a prepared expression be evaluated
  // any number of times, for instance for each record. Only the first element is evaluated from
  // here; it draws in the others.
  FiFo->Start();
  TRptEvElement* first = FiFo->Get();
  if (!first) return ErrorResult(String());
  return RptElementValue(first, *FiFo);
}

String TRptEvaluator::AsString() {
  const TRptEvResult r = Value();
  return ResultToText(r);
}

Integer TRptEvaluator::AsInteger() {
  const TRptEvResult r = Value();
  // An integer is cut to its low 32 bits, so 4294967297 gives 1.
  if (r.Kind == resInt) return static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(r.intResult)));
  if (r.Kind == resDouble) {
    // Rounded to a 64-bit integer, then cut to its low 32 bits; a value no 64-bit
    // integer holds is an invalid operation.
    const double rounded = std::nearbyint(r.dblResult);
    // The comparison is negated on purpose of NaN: a comparison with it is false, so NaN is
    // refused as well.
    if (!(std::fabs(rounded) < 9223372036854775808.0)) throw EInvalidOp(u"Invalid floating point operation");
    return static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<Int64>(rounded))));
  }
  throw Exception(SRptNotNumeric);
}

double TRptEvaluator::AsFloat() {
  const TRptEvResult r = Value();
  if (r.Kind == resInt) return static_cast<double>(r.intResult);
  if (r.Kind == resDouble) return r.dblResult;
  throw Exception(SRptNotNumeric);
}

bool TRptEvaluator::AsBoolean() {
  const TRptEvResult r = Value();
  if (r.Kind == resBool) return r.booResult;
  // A text is accepted if it reads TRUE or FALSE in either case. Other texts, numbers and errors
  // raise the same exception.
  if (r.Kind == resString) {
    if (SameText(r.strResult, u"TRUE")) return true;
    if (SameText(r.strResult, u"FALSE")) return false;
  }
  throw Exception(SRptNotBoolean);
}

Variant TRptEvaluator::AsVariant() {
  const TRptEvResult r = Value();
  switch (r.Kind) {
    case resInt: return Variant(static_cast<int64_t>(r.intResult));
    case resDouble: return Variant(r.dblResult);
    case resString: return Variant(r.strResult);
    case resBool: return Variant(r.booResult);
    default: throw Exception(Fmt(SRptErrInExpression, r.strResult));
  }
}

TRptEvResult TRptEvaluator::Calculate(const String& StrExpr) {
  // Evaluates a text in one go and replaces whatever was prepared before. If Value throws, the
  // queue remains until the next Prepare or the destructor clears it.
  Prepare(StrExpr);
  TRptEvResult r = Value();
  UnPrepare();
  return r;
}

void TRptEvaluator::DoAggregate() {
  // Value is run for its side effect: while the flag is set, function elements accumulate their
  // arguments. The result is discarded, and a record withheld by data protection is passed over.
  SetAggregate(true);
  try {
    Value();
  } catch (const EDataProtection&) {
  }
  SetAggregate(false);
}

bool TRptEvaluator::IsAggreg() const {
  if (!FiFo) return false;
  for (Integer i = 0; i < FiFo->Count(); ++i)
    if (FiFo->Items(i)->IsAggreg()) return true;
  return false;
}

bool TRptEvaluator::Aggregate() const { return FiFo && FiFo->Aggreg(); }

void TRptEvaluator::SetAggregate(bool AValue) {
  // The flag lives in the queue, so setting it before Prepare has no effect and a new Prepare
  // starts without the earlier setting.
  if (FiFo) FiFo->SetAggreg(AValue);
}

String TRptEvaluator::PrepareText(const String& AText) {
  String text = AText;
  // Comments go first, so that quotes and semicolons inside them are not counted. Just the first
  // statement is returned: "{a;b} A and B; C" gives "A and B".
  StripExpressionComments(text);
  return NormalizeExpression(text, u';');
}

TNxEvalConditionResult TRptEvaluator::EvalCondition(const String& ACondition) {
  TNxEvalConditionResult result;
  try {
    const String statement = PrepareText(ACondition);
    // A condition that is blank after cleaning counts as met.
    if (IsBlankStr(statement)) {
      result.Data = true;
      return result;
    }
    const TRptEvResult r = Calculate(statement);
    // The kinds count as in IF: a number other than zero and a text that is not blank are true. An
    // error result gives False together with its message.
    switch (r.Kind) {
      case resInt: result.Data = r.intResult != 0; break;
      case resDouble: result.Data = r.dblResult != 0.0; break;
      case resString: result.Data = !IsBlankStr(r.strResult); break;
      case resBool: result.Data = r.booResult; break;
      default:
        result.ExceptionType = NxEvETException;
        result.ExceptionError = r.strResult;
        result.Data = false;
        break;
    }
  } catch (const EDataProtection& e) {
    result.Data = false;
    result.ExceptionType = NxEvETDataProtection;
    result.ExceptionError = e.Message();
  } catch (const NxError& e) {
    // These two error codes are passed on to the caller; other errors caught here are reported in
    // the result.
    if (e.ErrorCode() == 15000 || e.ErrorCode() == 15001) throw;
    result.Data = false;
    result.ExceptionType = NxEvETException;
    result.ExceptionError = e.Message();
  } catch (const Exception& e) {
    result.Data = false;
    result.ExceptionType = NxEvETException;
    result.ExceptionError = e.Message();
  }
  return result;
}

TNxEvalDisplayResult TRptEvaluator::EvalDisplay(const String& AExpression, const String& AFormat) {
  TNxEvalDisplayResult result;
  // A blank expression returns the untouched result, without an error.
  if (IsBlankStr(AExpression)) return result;
  try {
    const TRptEvResult r = Calculate(PrepareText(AExpression));
    switch (r.Kind) {
      case resInt:
        // For numbers DataExt keeps the unformatted value beside the text in Data. Without a
        // format, integers and doubles are written in their plain form.
        result.DataExt = static_cast<double>(r.intResult);
        result.Data = AFormat.empty() ? IntToStr(r.intResult)
                                      : ZUDFloat::FormatFloat(AFormat, static_cast<double>(r.intResult));
        break;
      case resDouble:
        result.DataExt = r.dblResult;
        result.Data = AFormat.empty() ? FloatText(r.dblResult) : ZUDFloat::FormatFloat(AFormat, r.dblResult);
        break;
      case resString:
        result.Data = r.strResult;
        result.DataIsString = true;
        break;
      case resBool:
        result.DataBool = r.booResult;
        result.Data = BoolToYesNoText(r.booResult);
        break;
      default:
        result.ExceptionType = NxEvETException;
        result.ExceptionError = r.strResult;
        break;
    }
  } catch (const EDataProtection& e) {
    result.ExceptionType = NxEvETDataProtection;
    result.ExceptionError = e.Message();
  } catch (const NxError& e) {
    // Unlike EvalCondition, this method rethrows none of the error codes and hands the code to the
    // caller in ExceptionCode.
    result.ExceptionType = NxEvETException;
    result.ExceptionError = e.Message();
    result.ExceptionCode = e.ErrorCode();
  } catch (const Exception& e) {
    result.ExceptionType = NxEvETException;
    result.ExceptionError = e.Message();
  }
  return result;
}

void TRptEvaluator::SetDataSetsList(const TRptDataSets* ADataSets) {
  // Null clears the list, while any other call adds to it. To replace the datasets, a caller has
  // to clear first. Pointers are copied here, not datasets.
  if (!ADataSets) {
    FDataSets.reset();
    return;
  }
  if (!FDataSets) FDataSets = std::make_unique<TRptDataSets>();
  FDataSets->insert(FDataSets->end(), ADataSets->begin(), ADataSets->end());
}

void TRptEvaluator::FillDataSetsList(TRptDataSets* ADataSets) {
  // The datasets are added to the caller's list, which must exist; what it already holds is kept.
  if (!ADataSets) AssertFailed(u"Assertion failed", "base/lib/Core/rptexpr", 1759);
  if (!FDataSets) FDataSets = std::make_unique<TRptDataSets>();
  ADataSets->insert(ADataSets->end(), FDataSets->begin(), FDataSets->end());
}

TRptEvaluator* TRptEvaluator::Clone() const {
  // The new evaluator is held until Assign has succeeded and then belongs to the caller.
  std::unique_ptr<TRptEvaluator> e(CreateSame());
  e->Assign(this);
  return e.release();
}

void TRptEvaluator::Assign(const TRptEvaluator* Source) {
  // Takes over the channel and the datasets but not the queue, so the copy must be prepared before
  // use. The target's own list is replaced, not extended. The cast is needed because
  // FillDataSetsList creates a missing list in the source.
  fReportChannel = Source->fReportChannel;
  TRptDataSets list;
  const_cast<TRptEvaluator*>(Source)->FillDataSetsList(&list);
  FDataSets = std::make_unique<TRptDataSets>(std::move(list));
}

// ---------------------------------------------------------------------------
// Environment

TRptEvEmbeddedFunction::TRptEvEmbeddedFunction(const String& Expression)
    : fEvaluator(std::make_unique<TRptEvaluator>()), FExpression(Expression) {}

TRptEvResult TRptEvEmbeddedFunction::Value(TRptFiFo&) { return Value(); }

TRptEvResult TRptEvEmbeddedFunction::Value() {
  // Named expressions may refer to each other. If A uses B and B uses A, evaluating A comes back
  // here while the flag is set and gets an error result instead of recursing without end. The
  // local object clears the flag on exceptions too.
  if (FInEvaluate) return ErrorResult(SRptRecursion);
  FInEvaluate = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{FInEvaluate};
  return fEvaluator->Value();
}

void TRptEvEmbeddedFunction::Reset() { fEvaluator->Reset(); }

TRptEvElement* TRptEvEmbeddedFunction::Peek(Integer Index) const {
  // Gives a look at one queued element; the pointer belongs to the queue and is valid until the
  // next prepare or unprepare. An unprepared function or an index out of range gives null.
  if (!fEvaluator->Prepared() || !fEvaluator->GetFifo() || Index < 0 || Index >= fEvaluator->GetFifo()->Count())
    return nullptr;
  return fEvaluator->GetFifo()->Items(Index);
}

TRptEvResult TRptEvElementWrapper::Value(TRptFiFo&) { return FEmbeddedFunction->Value(); }

TRptEvEnvironment::TRptEvEnvironment() = default;

TRptEvEnvironment::~TRptEvEnvironment() { Clear(); }

TRptEvEmbeddedFunction* TRptEvEnvironment::Entry(Integer AIndex) const {
  return static_cast<TRptEvEmbeddedFunction*>(GetObject(AIndex));
}

void TRptEvEnvironment::Clear() {
  // The functions are owned by this list but stored as plain objects, so they are deleted by hand.
  // Each slot is emptied before the names are cleared, so no slot keeps a dead pointer.
  for (Integer i = Count() - 1; i >= 0; --i) {
    delete Entry(i);
    PutObject(i, nullptr);
  }
  TStringList::Clear();
}

void TRptEvEnvironment::PrepareEntry(Integer AIndex) {
  TRptDataSets list;
  FillDataSetsList(&list);
  TRptEvEmbeddedFunction* f = Entry(AIndex);
  f->Evaluator()->SetDataSetsList(&list);
  // The environment must be set before Prepare, since names are resolved while parsing. An entry
  // may refer to one further down the list: the parser stores a reference to the function, and its
  // queue is read only at evaluation.
  f->Evaluator()->SetEnvironment(this);
  f->Evaluator()->Prepare(f->Expression());
}

void TRptEvEnvironment::Prepare() {
  // Calls are counted, so nested users can prepare and unprepare in pairs. The first call prepares
  // the entries and the last Unprepare releases them.
  if (++PrepareCount != 1) return;
  for (Integer i = 0; i < Count(); ++i) PrepareEntry(i);
}

void TRptEvEnvironment::Unprepare() {
  // A call that arrives while another environment or this one is being unprepared returns without
  // lowering the count.
  if (UnprepareInProgress) return;
  UnprepareInProgress = true;
  struct TClear {
    ~TClear() { UnprepareInProgress = false; }
  } clear;
  if (PrepareCount-- == 1)
    for (Integer i = 0; i < Count(); ++i) Entry(i)->Evaluator()->UnPrepare();
}

void TRptEvEnvironment::SetDataSetsList(const TRptDataSets* ADataSets) {
  if (!ADataSets) {
    FDatasets.reset();
    return;
  }
  // Adds to the list as TRptEvaluator::SetDataSetsList does; null clears it.
  if (!FDatasets) FDatasets = std::make_unique<TRptDataSets>();
  FDatasets->insert(FDatasets->end(), ADataSets->begin(), ADataSets->end());
}

void TRptEvEnvironment::FillDataSetsList(TRptDataSets* ADataSets) {
  if (!ADataSets) AssertFailed(u"Assertion failed", "base/lib/Core/rptexpr", 3603);
  if (!FDatasets) FDatasets = std::make_unique<TRptDataSets>();
  ADataSets->insert(ADataSets->end(), FDatasets->begin(), FDatasets->end());
}

void TRptEvEnvironment::AddFunction(const String& AName, const String& AExpression) {
  const String name = UpperCase(AName);
  // The first definition of a name stays: adding it again leaves the old expression in force.
  // Names are compared in upper case.
  if (IndexOf(name) >= 0) return;
  std::unique_ptr<TRptEvEmbeddedFunction> f(new TRptEvEmbeddedFunction(AExpression));
  // The function is released from f once the list has taken it, so a failing AddObject does not
  // lose it.
  AddObject(name, f.get());
  f.release();
  // In an environment already prepared, the new last entry must be prepared at once, because
  // Prepare will not run through the entries again.
  if (Prepared()) PrepareEntry(Count() - 1);
}

void TRptEvEnvironment::DeleteFunction(const String& AName) {
  const Integer i = IndexOf(UpperCase(AName));
  if (i < 0) return;
  delete Entry(i);
  Delete(i);
}

TRptEvResult TRptEvEnvironment::Value(const String& Name) {
  const Integer i = IndexOf(UpperCase(Name));
  if (i < 0) return ErrorResult(String());
  return Entry(i)->Value();
}

TRptEvElement* TRptEvEnvironment::Element(const String& Name) {
  const Integer i = IndexOf(UpperCase(Name));
  if (i < 0) return new TRptEvElementError(Fmt(SRptUnknownFunction, Name));
  // The returned element belongs to the caller, the function stays with the environment. The
  // environment entry must therefore outlive any queue that holds the element.
  return new TRptEvElementWrapper(Entry(i));
}

TRptEvElement* TRptEvEnvironment::GetConstant(const String& Name) {
  const Integer i = IndexOf(UpperCase(Name));
  // Returns the first queued element of an entry, which is its constant when the expression is a
  // single number or text. For "-5" it is the minus operator, which the setters below leave alone.
  // Null means an unknown name or an unprepared entry.
  return i < 0 ? nullptr : Entry(i)->Peek(0);
}

void TRptEvEnvironment::UpdateConstant(const String& Name, const TRptEvResult& Value) {
  SetConstant(GetConstant(Name), Value);
}

void TRptEvEnvironment::SetConstant(TRptEvElement* Constant, const TRptEvResult& Value) {
  // The value is written into the queued element, so the next evaluation uses it without parsing.
  // Preparing the entry again brings back the value from its expression. A text element accepts
  // only texts; null and other elements are ignored.
  if (auto* c = dynamic_cast<TRptEvElementConstant*>(Constant))
    c->Data() = Value;
  else if (auto* s = dynamic_cast<TRptEvElementString*>(Constant); s && Value.Kind == resString)
    s->SetText(Value.strResult);
}

void TRptEvEnvironment::SetStringConstant(TRptEvElement* Constant, const String& Value) {
  if (auto* s = dynamic_cast<TRptEvElementString*>(Constant)) s->SetText(Value);
}

void TRptEvEnvironment::SetIntegerConstant(TRptEvElement* Constant, Int64 Value) {
  if (auto* c = dynamic_cast<TRptEvElementConstant*>(Constant)) {
    // The kind is set along with the value, so a constant that held another kind changes to this
    // one.
    c->Data().Kind = resInt;
    c->Data().intResult = Value;
  }
}

void TRptEvEnvironment::SetFloatConstant(TRptEvElement* Constant, double Value) {
  if (auto* c = dynamic_cast<TRptEvElementConstant*>(Constant)) {
    c->Data().Kind = resDouble;
    c->Data().dblResult = Value;
  }
}

void TRptEvEnvironment::SetBooleanConstant(TRptEvElement* Constant, bool Value) {
  if (auto* c = dynamic_cast<TRptEvElementConstant*>(Constant)) {
    c->Data().Kind = resBool;
    c->Data().booResult = Value;
  }
}

void TRptEvEnvironment::DefineProperties(TNxFiler& Filer) {
  // The names come first and the expressions follow in the same order, since an expression is
  // matched to its name by position alone.
  DefineStringsProperty(Filer, *this);
  Filer.DefineProperty(
      u"DATA",
      [this](TNxReaderDcc& R) {
        R.ReadListBegin();
        for (Integer i = 0; !R.EndOfList(); ++i) {
          const String expression = R.ReadString();
          // An expression needs the name it belongs to.
          if (i >= Count()) throw EReadError(SNxInvalidPropertyValue);
          // The slot is emptied before the new function is created, so it holds no dead pointer if
          // the creation throws.
          delete Entry(i);
          PutObject(i, nullptr);
          PutObject(i, new TRptEvEmbeddedFunction(expression));
        }
        R.ReadListEnd();
      },
      [this](TNxWriterDcc& W) {
        W.WriteListBegin();
        for (Integer i = 0; i < Count(); ++i) W.WriteString(Entry(i) ? Entry(i)->Expression() : String());
        W.WriteListEnd();
      },
      true);
}

void TRptEvEnvironment::WriteProperties(TNxWriterDcc& AWriter) {
  WritePropertyBlock(AWriter, [this](TNxFiler& f) { DefineProperties(f); });
}

void TRptEvEnvironment::ReadProperties(TNxReaderDcc& AReader) {
  // The data is read into a separate environment first. If reading fails or a name has no
  // expression, this one keeps its entries.
  TRptEvEnvironment loaded;
  ReadPropertyBlock(AReader, [&loaded](TNxFiler& f) { loaded.DefineProperties(f); });
  for (Integer i = 0; i < loaded.Count(); ++i)
    if (!loaded.Entry(i)) throw EReadError(SNxInvalidPropertyValue);
  Clear();
  for (Integer i = 0; i < loaded.Count(); ++i) {
    AddObject(loaded[i], loaded.Entry(i));
    // The function has changed owner; emptying the slot keeps the destructor of loaded from
    // deleting it.
    loaded.PutObject(i, nullptr);
  }
  // The count of Prepare calls survives the reading, so entries loaded into a prepared environment
  // are prepared here.
  if (Prepared())
    for (Integer i = 0; i < Count(); ++i) PrepareEntry(i);
}
