/*
 * Turns a search expression into an SQL condition by running the word parser's pieces through a
 * state machine. Process splits the template into a prefix, a part for each word and a suffix,
 * then hands each delimiter and the text after it to Step. Step checks the piece against the
 * current state, adds the operators the user left out and has Complete write the word's SQL.
 * Result comes last, since only there is an unfinished expression rejected; Process turns the
 * exceptions of both into a message and false.
 */
#include "base/lib/Core/backend/sql/uDynamicSQLConditionFullTextSQL.h"

#include "base/lib/Core/backend/commands/iDBTypes.h"
#include "base/lib/Core/backend/sql/uWordParser.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/runtime/uError.h"

namespace {

const char16_t* const SFulltextIncomplete = u"Výraz je neúplný alebo nesúhlasí počet zátvoriek";
const char16_t* const SFulltextWordExpected = u"Chyba vo výraze, za %s musí nasledovať slovo bez medzier.";
const char16_t* const SFulltextCannotFollow = u"Chyba vo výraze, %s nemôže nasledovať za %s.";
const char16_t* const kFulltextMarker = u"/*FULLTEXT*/";

enum TClass { tcJoin, tcNot, tcModifier, tcOpen, tcClose, tcBlank };

struct TTransition {
  TClass cls;
  TfaState to;
};

// The transitions of a state, in the order they are tested.
std::vector<TTransition> TransitionsOf(TfaState AState) {
  // asEmpty is a blank after a finished operand, so a join may follow or an AND is implied;
  // asEmptyWaitingExpress is a blank while an operand is still due, so a join or a closing bracket
  // is refused there.
  switch (AState) {
    case asBegin: return {{tcNot, asUnOper}, {tcModifier, asUnModif}, {tcOpen, asBlockIn}, {tcBlank, asBegin}};
    case asWord: return {{tcJoin, asBinOper}, {tcClose, asBlockOut}, {tcBlank, asEmpty}};
    case asBlockIn:
      return {{tcNot, asUnOper}, {tcModifier, asUnModif}, {tcOpen, asBlockIn}, {tcBlank, asEmptyWaitingExpress}};
    case asBlockOut: return {{tcClose, asBlockOut}, {tcJoin, asBinOper}, {tcBlank, asEmpty}};
    case asBinOper:
      return {{tcNot, asUnOper}, {tcModifier, asUnModif}, {tcOpen, asBlockIn}, {tcBlank, asEmptyWaitingExpress}};
    case asUnOper: return {{tcOpen, asBlockIn}, {tcBlank, asEmptyWaitingExpress}};
    case asEmpty:
      return {{tcJoin, asBinOper}, {tcNot, asUnOper},   {tcModifier, asUnModif},
              {tcOpen, asBlockIn}, {tcClose, asBlockOut}, {tcBlank, asEmpty}};
    case asEmptyWaitingExpress:
      return {{tcNot, asUnOper}, {tcModifier, asUnModif}, {tcOpen, asBlockIn}, {tcBlank, asEmptyWaitingExpress}};
    // asUnModif needs no way out: a modifier is accepted only with text attached, so the same Step
    // call moves on to asWord.
    default: return {};
  }
}

bool IsClass(TClass AClass, const String& AToken, const String& AText) {
  switch (AClass) {
    case tcJoin: return AToken == u"AND" || AToken == u"OR";
    case tcNot: return AToken == u"NOT";
    case tcModifier: return (AToken == u"+" || AToken == u"-") && !AText.empty();
    case tcOpen: return AToken == u"(";
    case tcClose: return AToken == u")";
    case tcBlank: return AToken.empty() || AToken == u" ";
  }
  return false;
}

}  // namespace

// One call can move twice: first on the delimiter, then to asWord when text follows it. After a
// word, the piece " " with text "b" goes from asWord through asEmpty to asWord and writes " AND "
// before b's SQL.
void TFulltextAutomat::Step(const String& AToken, const String& ATokenText) {
  fToken = AToken == u"&&" ? String(u"AND") : (AToken == u"||" || AToken == u"|") ? String(u"OR") : AToken;
  fTokenText = ATokenText;
  auto fail = [&]() {
    if (AToken == u"+" || AToken == u"-")
      throw NxError::CreateFmt(cNxErrFulltextSyntax, SFulltextWordExpected, esSerious, {AToken});
    throw NxError::CreateFmt(cNxErrFulltextSyntax, SFulltextCannotFollow, esSerious, {AToken + ATokenText, fOriginal});
  };
  // Entering a state rewrites the token.
  auto enter = [&](TfaState ANew) {
    const TfaState old = fState;
    // Where an operand is due, "+" writes nothing and "-" only a NOT; after a finished operand the
    // implied AND must be written as well, so "-" gives "AND NOT ".
    if (ANew == asUnModif) {
      const bool minus = fToken == u"-";
      if (old == asBegin || old == asEmptyWaitingExpress)
        fToken = minus ? u"NOT " : u"";
      else if (old == asBlockIn || old == asBinOper)
        fToken = minus ? u" NOT " : u"";
      else if (old == asEmpty)
        fToken = minus ? u"AND NOT " : u"AND ";
    } else if (old == asEmpty && ANew == asWord) {
      // The blank before the word is this token: AND keeps one on both sides, so the
      // word's SQL never runs into the one before it.
      fToken = u" AND ";
    } else if (old == asEmpty && (ANew == asBlockIn || ANew == asUnOper)) {
      fToken = u"AND " + fToken;
    }
    if (ANew == asBlockIn) ++fBlockLevel;
    if (ANew == asBlockOut) --fBlockLevel;
    fState = ANew;
  };

  bool moved = false;
  for (const TTransition& t : TransitionsOf(fState))
    if (IsClass(t.cls, fToken, fTokenText)) {
      enter(t.to);
      moved = true;
      break;
    }
  if (!moved) fail();
  if (!fTokenText.empty()) {
    // A word directly after a closing bracket is refused; with a blank step between them the state
    // is asEmpty and an AND is put in.
    if (fState == asBlockOut) fail();
    enter(asWord);
  }
  fResult += fToken;
  fResult += fState == asWord && OnWord ? OnWord->Complete(fTokenText) : fTokenText;
  fOriginal += AToken + ATokenText;
}

String TFulltextAutomat::Result() const {
  // asEmpty counts as complete because it is reached only after a word or a closing bracket, so
  // trailing blanks are accepted.
  const bool complete = fState == asEnd || fState == asWord || fState == asBlockOut || fState == asEmpty;
  if (fBlockLevel != 0 || !complete) throw NxError::Create(cNxErrFulltextIncomplete, SFulltextIncomplete, esSerious);
  // The outer brackets keep an OR in the expression from binding to the SQL around it.
  return u" ( " + fResult + u" ) ";
}

String TNxFullTextConditionOnWord::Complete(const String& AWord) {
  // Without a mark there is no place for the word, so each word yields the same unchanged
  // template.
  if (fReplaceMark.empty()) return fTemplate;
  return ZUDString::SearchReplace(fTemplate, fReplaceMark, SQLStringLiteral(AWord, NationalStringLiteralPrefix()),
                                  TNRLSROptions{srAll, srCase});
}

bool TNxFullTextConditionFinalSQL::Process(const String& ATemplate, const String& AFullTextCond,
                                           const String& AEscape, const String& APhrase, String& AParsed,
                                           String& AError, bool ADoUpper) {
  AParsed.clear();
  AError.clear();
  TFulltextAutomat automat;
  String prefix, suffix, wordTemplate = ATemplate;
  const size_t first = ATemplate.find(kFulltextMarker);
  const size_t markerLength = std::char_traits<char16_t>::length(kFulltextMarker);
  const size_t second = first == String::npos ? String::npos : ATemplate.find(kFulltextMarker, first + markerLength);
  // With two markers the text outside them is written once and only the part between is repeated:
  // P, marker, W, marker, S with two adjacent words gives P ( W AND W ) S. Otherwise the whole
  // template is repeated for each word.
  if (second != String::npos) {
    prefix = ATemplate.substr(0, first);
    wordTemplate = ATemplate.substr(first + markerLength, second - first - markerLength);
    suffix = ATemplate.substr(second + markerLength);
  }
  // A handler set by the caller keeps its replace mark, but its template is overwritten on each
  // call that gets here; the one created here starts with no mark.
  if (!fOnWord) fOnWord = NxCreate<TNxFullTextConditionOnWord>();
  fOnWord->SetTemplate(wordTemplate);
  automat.OnWord = fOnWord;

  TNxWordParser parser;
  for (const auto& [word, whiteBefore] : std::initializer_list<std::pair<const char16_t*, bool>>{
           {u"AND", true}, {u"OR", true}, {u"NOT", true}, {u"(", false}, {u")", false}, {u"&&", true},
           {u"||", true}, {u"|", true}, {u"-", true}, {u"+", true}, {u" ", false}})
    parser.AddDelimWord(word, whiteBefore);
  if (!AEscape.empty()) parser.EscapeChar = AEscape[0];
  if (!APhrase.empty()) parser.PhraseChar = APhrase[0];

  String condition = AFullTextCond;
  if (condition.size() > 1 && condition.front() == u'\'' && condition.back() == u'\'')
    condition = condition.substr(1, condition.size() - 2);
  // An empty condition succeeds with AParsed empty, without prefix or suffix, so true alone does
  // not mean there is SQL to use.
  if (condition.empty()) return true;
  try {
    parser.Parse(condition);
    for (; !parser.Eof(); parser.Next()) {
      const String text = parser.TokenText();
      automat.Step(parser.Token(), ADoUpper ? ZUDString::AnsiUpperCase(text) : text);
    }
    AParsed = prefix + automat.Result() + suffix;
    return true;
  } catch (const Exception& e) {
    AParsed.clear();
    AError = e.Message();
    return false;
  }
}
