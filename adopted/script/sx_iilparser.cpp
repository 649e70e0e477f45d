/*
 * Compiles script text in two stages that meet in an XML tree, FILScript. MakeILScript runs an XML
 * grammar over the text by recursive descent and collects tree lines in fLines; ParseILScript
 * walks the tree and fills FProgram with routines, variables and statements. A grammar has to be
 * selected before MakeILScript, unless the text names its language itself, while ParseILScript
 * also accepts a tree that was loaded ready-made. The first stage reports through fErrorMsg and
 * fErrorPosition, the second throws and relies on FErrorPos. Designators whose type is still
 * unknown keep a copy of their XML and return through BuildLate.
 */
#include "adopted/script/sx_iilparser.h"

#include "adopted/script/sx_iconst.h"
#include "adopted/script/sx_iexpression.h"
#include "adopted/script/sx_iolehelper.h"
#include "adopted/script/sx_istatements.h"
#include "adopted/script/sx_itools.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/text/CodePages.h"
#include "platform/text/Collation.h"
#include "platform/files/Files.h"
#include "platform/os/StackWalk.h"
#include "platform/runtime/Scope.h"

#include <algorithm>

namespace {

// How a grammar element is run. The kinds from rkChar to rkRptString read one token that is then
// compared with the rule's text; rkReference runs the top-level rule of the same name.
enum TRuleKind : uint8_t {
  rkChar,
  rkKeyword,
  rkIdent,
  rkNumber,
  rkString,
  rkRptString,
  rkEol,
  rkSequence,
  rkSwitch,
  rkOptionalSwitch,
  rkLoop,
  rkOptionalLoop,
  rkOptional,
  rkReference,
};

// The comparison is exact, so the name must already be lowercased. An unknown name is no error
// here: it becomes a reference, and RunGrammarNode throws when it first runs one that has no rule.
TRuleKind KindOfName(const String& AName) {
  static const std::pair<const char16_t*, TRuleKind> kinds[] = {
      {u"char", rkChar},        {u"keyword", rkKeyword},
      {u"ident", rkIdent},      {u"number", rkNumber},
      {u"string", rkString},    {u"rptstring", rkRptString},
      {u"eol", rkEol},          {u"sequence", rkSequence},
      {u"switch", rkSwitch},    {u"optionalswitch", rkOptionalSwitch},
      {u"loop", rkLoop},        {u"optionalloop", rkOptionalLoop},
      {u"optional", rkOptional}};
  for (const auto& k : kinds)
    if (AName == k.first) return k.second;
  return rkReference;
}

String Lower(const String& S) { return AnsiLowerCase(S); }

String NameOf(TsxXMLItem* xi) { return Lower(xi->Name()); }

// The child of that name (ignoring case); nil when none.
TsxXMLItem* ChildNamed(TsxXMLItem* xi, const String& AName) {
  Integer i = xi->Find(AName);
  return i >= 0 ? xi->GetItems(i) : nullptr;
}

// The new item is handed to the designator. ARef may be nil; DoDesignator appends first and sets
// the reference once it has been resolved.
TsxDesignatorItem* AppendItem(TsxDesignator* ADesignator, TsxCustomVariable* ARef, const String& APos) {
  auto* item = new TsxDesignatorItem(ARef, APos);
  ADesignator->Add(item);
  return item;
}

// The item is unlinked before it is freed, so the list holds no deleted pointer. The designator
// must have at least one item.
void DropLastItem(TsxDesignator* ADesignator) {
  TsxItemList* last = ADesignator->Item(ADesignator->Count() - 1);
  ADesignator->Remove(last);
  delete last;
}

// Rebuilds a late-bound designator from its kept XML. The parser is made for the outermost script,
// while names are looked up from AProgram, the script the designator belongs to. No language is
// selected and FWithList is empty, so the XML must carry all that the rebuild needs.
TsxDesignator* BuildLate(TsxScript* AProgram, TsxXMLItem* ASource) {
  TsxScript* top = AProgram;
  while (top->Parent()) top = top->Parent();
  TsxILParser parser(top);
  return parser.DoDesignator(ASource, AProgram, emNone);
}

// UnitText appends the name to an include folder, so a separator or ".." would lead out of that
// folder, and a NUL could end the name early in a system call. "unit1.pas" passes, "a/unit1.pas"
// does not.
bool IsPlainFileName(const String& AName) {
  if (AName.empty() || AName == u"." || AName == u"..") return false;
  return AName.find_first_of(u"/\\") == String::npos && AName.find(u'\0') == String::npos;
}

}  // namespace

// What the grammar run reads of a rule element, taken once per element.
struct TsxILParser::TRule {
  TRuleKind Kind = rkReference;
  // True for a direct child of the grammar's root: such a rule reads no token of its own, it just
  // runs its children.
  bool TopLevel = false;
  String Name;  // lowercased element name
  String Text;  // lowercased
  String Node;  // lowercased
  // Name of the leaf element written when the rule matches; empty writes none.
  String Add;
  String AddText;
  // Tells an absent addtext, where the token read is written, from an empty one, where an empty
  // text is written.
  bool HasAddText = false;
  // Name of an entry under parser/errors in the grammar; its text becomes the message if the rule
  // fails.
  String Err;
  // Copied to fErrorTerm with the message: a loop that already had a full pass may then drop the
  // error.
  bool Term = false;
  // Read by two kinds: "0" on a char keeps the spaces before it, "1" on a loop drops the error
  // that ended its last pass.
  String Skip;
  TsxXMLItem* Target = nullptr;  // a reference's rule, found on first run
};

TsxILParser::TsxILParser(TsxScript* AProgram)
    : FGrammar(std::make_unique<TsxXMLDocument>()),
      FILScript(std::make_unique<TsxXMLDocument>()),
      FParser(std::make_unique<TsxParser>()),
      FProgram(AProgram) {
  // Late-bound designators are rebuilt by this same builder at their first evaluation.
  SetLateBindingBuilder(&BuildLate);
}

TsxILParser::~TsxILParser() = default;

// ---------------------------------------------------------------------------
// Language selection

void TsxILParser::SelectLanguage(const String& LangName) {
  // Loads the named grammar and sets the scanner up from its "parser" section. MakeILScript calls
  // this again when the text starts with a language line, so the state of the previous grammar is
  // cleared first.
  FParser->Clear();
  FLangName = LangName;
  // The elements of a grammar point to these records through Data without owning them, so the
  // records go together with the grammar that is replaced below.
  fRules.clear();
  const String grammar = GetLanguageGrammar(LangName);
  const std::string bytes = XMLTextToBytes(grammar);
  TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
  FGrammar->LoadFromStream(&stream);
  FRoot = FGrammar->Root();
  TsxXMLItem* parser = ChildNamed(FRoot, u"parser");
  if (parser) {
    // Each keyword is the name of a child element, not an attribute.
    if (TsxXMLItem* keywords = ChildNamed(parser, u"keywords"))
      for (Integer i = 0; i < keywords->Count(); ++i) FParser->Keywords()->Add(keywords->GetItems(i)->Name());
    // A setting that is absent leaves the present value alone. When present, declarevars and
    // skipeol are on unless the text is "0", whereas specstrchar and casesensitive are on only for
    // "1".
    for (Integer i = 0; i < parser->Count(); ++i) {
      TsxXMLItem* setting = parser->GetItems(i);
      const String name = NameOf(setting);
      const String text = setting->GetProp(u"text");
      if (name == u"identchars")
        FParser->ConstructCharset(text);
      else if (name == u"commentline1")
        FParser->SetCommentLine1(text);
      else if (name == u"commentline2")
        FParser->SetCommentLine2(text);
      else if (name == u"commentblock1")
        FParser->SetCommentBlock1(text);
      else if (name == u"commentblock2")
        FParser->SetCommentBlock2(text);
      else if (name == u"stringquotes")
        FParser->SetStringQuotes(text.substr(0, 1));
      else if (name == u"hexsequence")
        FParser->SetHexSequence(text);
      else if (name == u"specstrchar")
        FParser->SetSpecStrChar(text == u"1");
      else if (name == u"declarevars")
        FNeedDeclareVars = text != u"0";
      else if (name == u"skipeol")
        FParser->SetSkipEOL(text != u"0");
      else if (name == u"skipchar")
        FParser->SetSkiPChar(text);
      else if (name == u"casesensitive")
        FParser->SetCaseSensitive(text == u"1");
    }
  }
  // Done after the settings, so the codes 128 to 255 are added to whatever character set the
  // grammar has just given.
  if (FProgram->ExtendedCharset()) {
    TsxIdentifierCharset set = FParser->IdentifierCharset();
    for (int c = 128; c < 256; ++c) set.set(static_cast<size_t>(c));
    FParser->SetIdentifierCharset(set);
  }
}

// ---------------------------------------------------------------------------
// The grammar run

TsxILParser::TRule& TsxILParser::RuleOf(TsxXMLItem* xi) {
  // The first run of an element builds its record and later runs take it from Data. fRules owns
  // the records through unique_ptr, so the references and Data pointers stay valid while the
  // vector grows.
  if (xi->Data()) return *static_cast<TRule*>(xi->Data());
  auto rule = std::make_unique<TRule>();
  rule->Name = NameOf(xi);
  rule->TopLevel = xi->Parent() == FRoot;
  // A top-level rule may be named like a kind without being run as one. Inside a rule, however,
  // that name means the kind, so such a rule cannot be reached by reference.
  rule->Kind = rule->TopLevel ? rkReference : KindOfName(rule->Name);
  rule->Text = Lower(xi->GetProp(u"text"));
  rule->Node = Lower(xi->GetProp(u"node"));
  rule->Add = xi->GetProp(u"add");
  rule->HasAddText = xi->PropExists(u"addtext");
  rule->AddText = xi->GetProp(u"addtext");
  rule->Err = xi->GetProp(u"err");
  rule->Term = xi->GetProp(u"term") == u"1";
  rule->Skip = xi->GetProp(u"skip");
  xi->SetData(rule.get());
  fRules.push_back(std::move(rule));
  return *fRules.back();
}

// Looks ahead from AStart and then puts the scanner back where it was, so it can be called in the
// middle of a run.
String TsxILParser::PositionAfterSpaces(Integer AStart) {
  Integer saved = FParser->Position();
  FParser->SetPosition(AStart);
  FParser->SkipSpaces();
  String pos = FParser->GetXYPosition();
  FParser->SetPosition(saved);
  return pos;
}

// The position written is the scanner's current one. After a matched token this is the place
// behind the token, not its start.
void TsxILParser::EmitLeaf(const String& AName, const String& AText) {
  fLines.push_back(u"<" + AName + u" text=\"" + EncodeXMLValue(AText) + u"\" pos=\"" + FParser->GetXYPosition() +
                   u"\"/>");
}

// The first message wins. As failures unwind from the inside out, that is the message of the
// innermost failing rule that has one. A message makes MakeILScript fail even if an outer rule
// still matches, unless RunLoop clears it.
void TsxILParser::RecordGrammarError(TRule& r, Integer AStart) {
  if (r.Err.empty() || !fErrorMsg.empty()) return;
  TsxXMLItem* errors = FRoot->FindItem(u"parser")->FindItem(u"errors");
  fErrorMsg = errors->FindItem(r.Err)->GetProp(u"text");
  fErrorPosition = PositionAfterSpaces(AStart);
  fErrorTerm = r.Term;
}

// Runs the children in order up to the first failure. It does not move the scanner back itself,
// and an element without children counts as matched.
bool TsxILParser::RunChildren(TsxXMLItem* xi) {
  bool result = true;
  for (Integer i = 0; i < xi->Count() && result; ++i) result = RunGrammarNode(xi->GetItems(i));
  return result;
}

// Repeats the children until a pass fails, the separator in r.Text is missing, or a pass reads
// nothing. With "," as separator and "a, b" as source, the pass for a is followed by a comma and
// goes on, the pass for b is not and ends the loop.
bool TsxILParser::RunLoop(TsxXMLItem* xi, TRule& r, Integer AStart) {
  Integer iterations = 0;
  bool iteration = false;
  for (;;) {
    const Integer before = FParser->Position();
    ++iterations;
    iteration = RunChildren(xi);
    bool stop = !iteration;
    if (iteration && !r.Text.empty()) {
      // Remembered before the spaces are skipped, so a missing separator gives back both the
      // spaces and the character read.
      const Integer end = FParser->Position();
      FParser->SkipSpaces();
      if (FParser->GetChar() != r.Text) {
        FParser->SetPosition(end);
        stop = true;
      }
    }
    // A pass that matches without moving the scanner would match again forever.
    if (stop || FParser->Position() == before || fTooDeep) break;
  }
  // Without a second pass the result is that of the only one. A count above 1 proves that the
  // first pass matched, so the failure of a later one merely ends the loop: two good passes and a
  // failing third give iterations = 3 and a match.
  bool result = iteration;
  if (iterations > 1) {
    if (r.Skip == u"1" || fErrorTerm) {
      fErrorMsg.clear();
      fErrorPosition.clear();
      fErrorTerm = false;
    }
    result = true;
  }
  // Without a single match the optional loop goes back to its start and still counts as matched.
  if (r.Kind == rkOptionalLoop) {
    if (!result) FParser->SetPosition(AStart);
    result = true;
  }
  return result;
}

// Runs one grammar element at the scanner's position. A token or a referenced rule is read first,
// then the rule's output is written, then its children run; on failure the scanner returns to the
// start. Switches, loops and optionals return from inside the switch below, because their children
// have already run there.
bool TsxILParser::RunGrammarNode(TsxXMLItem* xi) {
  if (fTooDeep) return false;
  // Two limits on nesting: a fixed depth, and the frame address, which falls as the stack grows.
  // With a floor of 0 the second one never applies. fTooDeep then makes the callers on the way out
  // fail as well, and the first position is kept for the message.
  if (fDepth >= cMaxGrammarDepth || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < fStackFloor) {
    fTooDeep = true;
    fTooDeepPosition = FParser->GetXYPosition();
    return false;
  }
  // Lowers the depth on every way out, the early returns and exceptions of the scanner included.
  struct TDepth {
    Integer& Depth;
    explicit TDepth(Integer& ADepth) : Depth(ADepth) { ++Depth; }
    ~TDepth() { --Depth; }
  } depth(fDepth);

  TRule& r = RuleOf(xi);
  const Integer start = FParser->Position();
  // Index of the first line this element may write: the opening tag is inserted here later, or the
  // lines are cut back to here.
  size_t lineMark = fLines.size();
  bool result = false;
  bool isToken = false;
  String token;
  // The children run further down, in the common part; until then the rule counts as matched.
  if (r.TopLevel) {
    result = true;
  } else {
    switch (r.Kind) {
      case rkChar:
        if (r.Skip != u"0") FParser->SkipSpaces();
        token = FParser->GetChar();
        isToken = true;
        break;
      case rkKeyword:
        token = FParser->GetWord();
        isToken = true;
        break;
      case rkIdent:
        token = FParser->GetIdent();
        isToken = true;
        break;
      case rkNumber:
        token = FParser->GetNumber();
        isToken = true;
        break;
      case rkString:
        token = FParser->GetString();
        isToken = true;
        break;
      case rkRptString: {
        token = FParser->GetRptString();
        isToken = true;
        // A call of the script function Get with the bracketed text as its argument.
        const String pos = u" pos=\"" + FParser->GetXYPosition() + u"\"";
        fLines.push_back(u"<dsgn" + pos + u">");
        fLines.push_back(u"<node text=\"Get\"" + pos + u"/>");
        fLines.push_back(u"<expr" + pos + u">");
        // The added single quotes turn the text into a string literal, which is the form that
        // AddExpressionItems passes to LiteralToVariant.
        fLines.push_back(u"<string text=\"" + EncodeXMLValue(u"'" + token + u"'") + u"\"" + pos + u"/>");
        fLines.push_back(u"</expr>");
        fLines.push_back(u"</dsgn>");
        break;
      }
      case rkEol: result = FParser->GetEOL(); break;
      case rkSequence: result = true; break;
      case rkSwitch:
      case rkOptionalSwitch: {
        // The first alternative that matches is taken, so their order in the grammar matters. A
        // switch without alternatives matches.
        bool matched = xi->Count() == 0;
        for (Integer i = 0; i < xi->Count() && !matched; ++i) matched = RunGrammarNode(xi->GetItems(i));
        if (matched || r.Kind == rkOptionalSwitch) return true;
        RecordGrammarError(r, start);
        return false;
      }
      case rkLoop:
      case rkOptionalLoop: return RunLoop(xi, r, start);
      // The children form one sequence: if one fails, the scanner goes back to before the first,
      // and the element matches all the same.
      case rkOptional:
        for (Integer i = 0; i < xi->Count(); ++i)
          if (!RunGrammarNode(xi->GetItems(i))) {
            FParser->SetPosition(start);
            break;
          }
        return true;
      case rkReference:
        // Looked up on the first run rather than on loading, so rules may refer to each other in
        // any order. A missing rule is an error of the grammar and is thrown, not recorded as a
        // syntax error.
        if (!r.Target) {
          Integer i = FRoot->Find(r.Name);
          if (i < 0) throw Exception(SInvalidLanguage);
          r.Target = FRoot->GetItems(i);
        }
        result = RunGrammarNode(r.Target);
        break;
    }
  }
  if (isToken) {
    // An empty token never matches. Without a rule text any token will do. As r.Text has been
    // lowercased, a case-sensitive language matches only words written in lower case.
    result =
        !token.empty() && (r.Text.empty() || (FParser->CaseSensitive() ? token == r.Text : SameText(token, r.Text)));
  }
  if (!result) {
    RecordGrammarError(r, start);
  } else {
    // For an inner element the wrapper is written before its own children run. It encloses what a
    // referenced rule has written, or nothing, and the leaf and the children's lines follow behind
    // the closing tag.
    if (!r.TopLevel) EmitNodeWrapper(r, true, start, lineMark);
    if (!r.Add.empty()) EmitLeaf(r.Add, r.HasAddText ? r.AddText : token);
    result = RunChildren(xi);
  }
  if (!result) FParser->SetPosition(start);
  // A top-level rule is wrapped last, when its children have written their lines, so it encloses
  // them. After a failure the same call cuts those lines away.
  if (r.TopLevel) EmitNodeWrapper(r, result, start, lineMark);
  return result;
}

// Puts the lines from ALineMark on inside an element named by r.Node, or removes them if the rule
// failed. The node "uses" writes no element of its own: its lines merely list unit names and are
// replaced by the units.
void TsxILParser::EmitNodeWrapper(TRule& r, bool AMatched, Integer AStart, size_t& ALineMark) {
  if (r.Node.empty()) return;
  if (r.Node == u"uses") {
    if (!AMatched) {
      fLines.resize(ALineMark);
      return;
    }
    std::vector<String> names;
    // Goes from the last line to the first, so for units A and B the list becomes B, A, and B is
    // included before A.
    for (size_t i = fLines.size(); i > ALineMark; --i) {
      const String& line = fLines[i - 1];
      size_t from = line.find(u"text=\"");
      if (from == String::npos) continue;
      // Skips the six characters of the attribute name, the equals sign and the opening quote.
      from += 6;
      size_t to = line.find(u"\" ", from);
      String value = line.substr(from, to == String::npos ? String::npos : to - from);
      // The value still has its source quotes, one at either end: 'Unit1' with 9 - 2 = 7
      // characters gives the 5 of Unit1. Shorter values cannot hold a quoted name.
      if (value.size() >= 2) names.push_back(value.substr(1, value.size() - 2));
    }
    fLines.resize(ALineMark);
    for (const String& name : names) IncludeUnit(name, ALineMark);
    return;
  }
  if (!AMatched) {
    fLines.resize(ALineMark);
    return;
  }
  String open = u"<" + r.Node + u" pos=\"" + PositionAfterSpaces(AStart) + u"\"";
  // The scanner is still at the end of the expression here; BuildExpression cuts the source text
  // from between pos and pos1.
  if (r.Node == u"expr") open += u" pos1=\"" + FParser->GetXYPosition() + u"\"";
  fLines.insert(fLines.begin() + static_cast<std::ptrdiff_t>(ALineMark), open + u">");
  fLines.push_back(u"</" + r.Node + u">");
}

// Gives the text of a unit. A handler of the host decides alone when there is one, even if it
// leaves the text empty; the include folders are not searched then.
String TsxILParser::UnitText(const String& Name) {
  String text;
  if (const TsxGetUnitEvent& handler = FProgram->OnGetUnit()) {
    handler(FProgram, Name, text);
    return text;
  }
  // A unit is a file in one of the include folders, never a path of its own.
  if (!IsPlainFileName(Name)) throw EFOpenError(Format(SUnitNameInvalid, {Name}));
  const std::vector<String>& folders = FProgram->IncludePath();
  // Without folders the bare name is opened. If the file is in none of them, the path in the last
  // folder remains, and loading reports the failure for that path.
  String file = Name;
  for (const String& folder : folders) {
    file = (folder.empty() ? String() : IncludeTrailingPathDelimiter(folder)) + Name;
    if (FileExists(file)) break;
  }
  TStringList lines;
  lines.LoadFromFile(file);
  return lines.Count() > 0 ? lines.Text() : String();
}

// Compiles a unit with a parser of its own and inserts its tree at ALineMark. A unit already on
// the list, ignoring case, is skipped; as the name is entered before the unit is read, units that
// use each other do not recurse without end.
void TsxILParser::IncludeUnit(const String& Name, size_t& ALineMark) {
  for (const String& used : FUsesList)
    if (SameText(used, Name)) return;
  FUsesList.push_back(Name);
  const String text = UnitText(Name);
  String code;
  if (!text.empty()) {
    TsxILParser unit(FProgram);
    unit.FUnitName = Name;
    unit.SelectLanguage(FLangName);
    // The list goes down to the unit and, on success, comes back with the units it pulled in, so a
    // later unit of this parse does not include them again.
    unit.FUsesList = FUsesList;
    if (unit.MakeILScript(text)) {
      FUsesList = unit.FUsesList;
      TBytesStream stream;
      unit.FILScript->SaveToStream(&stream);
      std::string bytes(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<size_t>(stream.Size()));
      String all = Utf8ToString(bytes);
      // The unit's tree is embedded in another document, where a second XML declaration may not
      // stand, so the text is taken from behind the two characters that close it.
      size_t declarationEnd = all.find(u"?>");
      code = declarationEnd == String::npos ? all : all.substr(declarationEnd + 2);
    } else {
      // The unit's failure is the parse's, also when its grammar gave it no message.
      fUnitFailed = true;
      if (fErrorMsg.empty()) {
        // The unit's parser has already stored its message in the shared program. It is copied
        // because the MakeILScript of this parser writes its own message there at the end. A unit
        // name already set is kept.
        fErrorMsg = FProgram->ErrorMsg();
        fErrorPosition = FProgram->ErrorPos();
        if (FProgram->ErrorUnit().empty()) FProgram->SetErrorUnit(Name);
      }
    }
  }
  const String lines[] = {u"<uses unit=\"" + EncodeXMLValue(Name) + u"\">", code, u"</uses>"};
  fLines.insert(fLines.begin() + static_cast<std::ptrdiff_t>(ALineMark), std::begin(lines), std::end(lines));
  // The unit's code counts as one entry however many lines it has, so three were inserted. Moving
  // the mark puts the next unit behind this one.
  ALineMark += 3;
}

bool TsxILParser::MakeILScript(const String& Text) {
  // Runs the rule "program" over the text and loads the collected lines into FILScript. Returns
  // true only when the rule matched, no message was left, no unit failed and the tree could be
  // read; otherwise the reason goes to the program.
  fLines.clear();
  fErrorMsg.clear();
  fErrorPosition.clear();
  fErrorTerm = false;
  fUnitFailed = false;
  fTooDeep = false;
  fDepth = 0;
  // The rule runs may take half the stack that is left; the rest is for what comes after
  // them (building the program from the intermediate code).
  size_t room = 0;
  // The floor lies half of the free stack below this frame: with 8 MB free, the rules may go 4 MB
  // down. If the room cannot be found out, the floor is 0 and the depth limit alone applies.
  fStackFloor = nx_os::CurrentStackRoom(room)
                    ? reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - room / 2
                    : 0;
  FParser->SetText(Text);
  Integer start = 1;
  // A first line "#language Name" selects the grammar from within the text and is skipped. Any
  // other word after the "#" leaves the text to the current grammar from its first character on.
  if (!Text.empty() && Text[0] == u'#') {
    size_t p = 1;
    while (p < Text.size() && ((Text[p] >= u'a' && Text[p] <= u'z') || (Text[p] >= u'A' && Text[p] <= u'Z'))) ++p;
    if (SameText(Text.substr(1, p - 1), u"language")) {
      size_t cr = Text.find(u'\r', p);
      SelectLanguage(Trim(Text.substr(p, cr == String::npos ? String::npos : cr - p)));
      // Scanner positions count from 1 and cr from 0. In "#language A" plus CR LF, cr is 11 and
      // the next line starts at index 13, which is position 14 = 11 + 3. Without a CR the rest of
      // the text is the name and the start lies past the end.
      start = cr == String::npos ? static_cast<Integer>(Text.size()) + 1 : static_cast<Integer>(cr) + 3;
    }
  }
  FParser->SetPosition(start);
  if (!FRoot || FRoot->Find(u"program") < 0) throw Exception(SInvalidLanguage);
  bool matched = false;
  try {
    matched = RunGrammarNode(FRoot->GetItems(FRoot->Find(u"program")));
  } catch (const EConvertError& E) {
    // The scanner's one error of its own (a character code past 32 bits) is a syntax error
    // of the source like any other: the compile fails with it, nothing is raised.
    fErrorMsg = E.Message();
    fErrorPosition = FParser->GetXYPosition();
  }
  if (fTooDeep) {
    // What failed on the way out is a consequence; the nesting is the error.
    matched = false;
    fErrorMsg = SNestedTooDeeply;
    fErrorPosition = fTooDeepPosition;
  }
  bool result = false;
  // fUnitFailed is checked separately because a unit can fail without leaving a message.
  if (matched && fErrorMsg.empty() && !fUnitFailed) {
    std::string text = "<?xml version=\"1.0\"?>\r\n<program>\r\n";
    for (const String& line : fLines) text += StringToUtf8(line) + "\r\n";
    text += "</program>\r\n";
    TBytesStream stream(TBytes(text.begin(), text.end()));
    try {
      FILScript->LoadFromStream(&stream);
      // The type aliases of the grammar travel with the tree, as ResolveTypeName looks there
      // first. An empty "types" element is added if the grammar has none, so the element exists in
      // every tree made here.
      TsxXMLItem* types = FILScript->Root()->Add();
      if (TsxXMLItem* grammarTypes = ChildNamed(FRoot, u"types"))
        types->Assign(grammarTypes);
      else
        types->SetName(u"types");
      result = true;
    } catch (const Exception& e) {
      // The intermediate code of a pathological source (nesting past the reader's bound).
      fErrorMsg = e.Message();
      fErrorPosition = FParser->GetXYPosition();
    }
  }
  // Also set on success, when both are empty, so the result of an earlier compile does not remain.
  FProgram->SetErrorPos(fErrorPosition);
  FProgram->SetErrorMsg(fErrorMsg);
  return result;
}

// ---------------------------------------------------------------------------
// Shared checks

void TsxILParser::SetErrorPosFrom(TsxXMLItem* xi) {
  // An element without a position leaves the last known one in place, so an error is still
  // reported near its cause.
  if (xi->PropExists(u"pos")) FErrorPos = xi->GetProp(u"pos");
}

void TsxILParser::CheckRedeclared(TsxScript* Scope, const String& AName) {
  // Looks in this scope alone, so a routine may reuse a name of the script around it.
  if (Scope->FindLocal(AName)) throw Exception(String(SIdRedeclared) + u"'" + AName + u"'");
}

TsxClassVariable* TsxILParser::FindClassOrFail(const String& ATypeName) {
  // An alias takes precedence over a class of the same name.
  if (TsxClassVariable* c = FProgram->FindAliasClass(ATypeName)) return c;
  if (TsxClassVariable* c = FProgram->FindClass(ATypeName)) return c;
  throw Exception(String(SUnknownType) + u"'" + ATypeName + u"'");
}

TsxCustomVariable* TsxILParser::FindOrDeclareVariable(TsxScript* Scope, const String& AName) {
  // Looks the name up from Scope. In a language without mandatory declarations an unknown name
  // becomes a Variant variable.
  if (TsxCustomVariable* item = Scope->Find(AName)) return item;
  if (FNeedDeclareVars) throw Exception(String(SIdUndeclared) + u"'" + AName + u"'");
  auto* v = new TsxVariable(AName, fvtVariant, String());
  // Added to FProgram, not to Scope: a variable first met inside a routine does not become local
  // to that routine.
  FProgram->Add(AName, v);
  return v;
}

void TsxILParser::CheckAssignTypes(TsxCustomVariable* AItem, TsxCustomVariable* AExpression) {
  if (!IsAssignCompatible(AItem, AExpression, FProgram))
    throw Exception(String(SIncompatibleTypes) + u": '" + AItem->GetFullTypeName() + u"', '" +
                    AExpression->GetFullTypeName() + u"'");
}

void TsxILParser::CheckParamTypes(TsxCustomVariable* AParam, TsxCustomVariable* AExpression) {
  if (!IsParamCompatible(AParam, AExpression, FProgram, true))
    throw Exception(String(SIncompatibleTypes) + u": '" + AParam->GetFullTypeName() + u"', '" +
                    AExpression->GetFullTypeName() + u"'");
}

// Replaces an alias in ATypeName by the type it stands for, in a single step, and returns the
// type's code. The aliases of the tree come before those of the selected grammar. A class name
// that the program does not know raises an error.
TsxVarType TsxILParser::ResolveTypeName(String& ATypeName) {
  // Climbs from the element being built to the nearest "program", since FProgRoot may be a routine
  // inside it.
  TsxXMLItem* program = FProgRoot;
  while (program && program->Parent() && !SameText(program->Name(), u"program")) program = program->Parent();
  TsxXMLItem* alias = nullptr;
  if (program) alias = ChildNamed(program->FindItem(u"types"), ATypeName);
  if (!alias && FRoot)
    if (TsxXMLItem* types = ChildNamed(FRoot, u"types")) alias = ChildNamed(types, ATypeName);
  if (alias) ATypeName = alias->GetProp(u"type");
  TsxVarType code = TypeCodeOfName(ATypeName, FProgram);
  if (code == fvtClass) FindClassOrFail(ATypeName);
  return code;
}

// ---------------------------------------------------------------------------
// Building the program

void TsxILParser::ParseILScript() {
  // Builds the program from FILScript. Errors do not leave this method: they end up in the
  // program's error fields, with the position of the element last looked at. What was added before
  // the error stays in the program.
  FWithList.clear();
  FProgram->SetErrorUnit(String());
  FUnitName.clear();
  try {
    BuildProgram(FILScript->Root(), FProgram);
    FProgram->SetErrorPos(String());
  } catch (const Exception& e) {
    FProgram->SetErrorMsg(e.Message());
    FProgram->SetErrorPos(FErrorPos);
    // BuildUses puts the unit name back only on a normal return, so after an exception this is
    // still the unit the error arose in.
    FProgram->SetErrorUnit(FUnitName);
  }
}

// Used for the whole script, for units and for the body of each routine. The routines are declared
// before any statement is built, so a call may stand before the routine's definition.
void TsxILParser::BuildProgram(TsxXMLItem* xi, TsxScript* Scope) {
  TValueScope root(FProgRoot, xi);
  DeclareRoutines(xi, Scope);
  for (Integer i = 0; i < xi->Count(); ++i) BuildStatement(xi->GetItems(i), Scope->Statement(), Scope);
}

// Looks into compound statements but not into routines: an inner routine is declared in its
// owner's script when BuildProgram runs for that owner.
void TsxILParser::DeclareRoutines(TsxXMLItem* xi, TsxScript* Scope) {
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* child = xi->GetItems(i);
    const String name = NameOf(child);
    if (name == u"procedure")
      DeclareRoutine(child, Scope, false);
    else if (name == u"function")
      DeclareRoutine(child, Scope, true);
    else if (name == u"compoundstmt")
      DeclareRoutines(child, Scope);
  }
}

// Creates the routine with its parameters, without its body. The body follows when BuildStatement
// meets the same element again, by which time the other routines of the scope are known too.
void TsxILParser::DeclareRoutine(TsxXMLItem* xi, TsxScript* Scope, bool AIsFunc) {
  SetErrorPosFrom(xi);
  String name;
  TsxVarType typ = fvtInt64;
  String typeName;
  bool isFunc = false;
  if (AIsFunc) {
    TsxXMLItem* nameItem = ChildNamed(xi, u"name");
    if (!nameItem) throw Exception(SVarRequired);
    name = nameItem->GetProp(u"text");
    // A function without a declared type returns a Variant.
    typ = fvtVariant;
    isFunc = true;
    if (TsxXMLItem* type = ChildNamed(xi, u"type")) {
      SetErrorPosFrom(type);
      typeName = type->GetProp(u"text");
      // A function returning "void" is set up with the same flag and type code as a procedure.
      if (SameText(typeName, u"void")) {
        isFunc = false;
        typ = fvtInt64;
        typeName.clear();
      } else {
        typ = ResolveTypeName(typeName);
      }
    }
  } else {
    if (xi->Count() == 0) throw Exception(SVarRequired);
    name = xi->GetItems(0)->GetProp(u"text");
  }
  CheckRedeclared(Scope, name);
  auto proc = std::make_unique<TsxProcVariable>(name, typ, typeName, Scope, isFunc);
  proc->SetSourcePos(xi->GetProp(u"pos"));
  proc->SetSourceUnit(FUnitName);
  // The scope takes the routine over before the parameters are built, so an error in one of them
  // leaves no loose object.
  TsxProcVariable* item = proc.release();
  Scope->Add(name, item);
  for (Integer i = 0; i < xi->Count(); ++i)
    if (NameOf(xi->GetItems(i)) == u"parameters") BuildParameters(xi->GetItems(i), item);
}

// By-reference marks are elements of their own in front of what they mark: "varparams" covers the
// next group with all its names, "varparam" just the next name in its group.
void TsxILParser::BuildParameters(TsxXMLItem* xi, TsxProcVariable* AProc) {
  bool nextGroupByRef = false;
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* group = xi->GetItems(i);
    const String kind = NameOf(group);
    if (kind == u"varparams") {
      nextGroupByRef = true;
      continue;
    }
    if (kind != u"var") continue;
    const bool groupByRef = nextGroupByRef;
    nextGroupByRef = false;
    bool nextByRef = false;
    for (Integer j = 0; j < group->Count(); ++j) {
      TsxXMLItem* child = group->GetItems(j);
      const String childKind = NameOf(child);
      if (childKind == u"varparam") {
        nextByRef = true;
        continue;
      }
      if (childKind != u"ident") continue;
      const String name = child->GetProp(u"text");
      SetErrorPosFrom(child);
      CheckRedeclared(AProc->Prog(), name);
      bool hasInit = false;
      // Passing nil for the statement has a default value computed now, during the build.
      std::unique_ptr<TsxCustomVariable> param =
          BuildVariable(group, AProc->Prog(), name, nullptr, true, groupByRef || nextByRef, hasInit);
      nextByRef = false;
      auto* p = static_cast<TsxParamItem*>(param.get());
      // Keeps the declared default, or the empty value of the type. CheckDesignatorParams uses it
      // for arguments left out of a call.
      p->SetDefValue(p->GetValue());
      AProc->Add(param.release());
      // The same object is entered twice: as a parameter for the checks on calls, and by name for
      // look-ups from the routine's body.
      AProc->Prog()->Add(name, p);
    }
  }
}

void TsxILParser::AddStatement(TsxStatement* AList, std::unique_ptr<TsxStatement> AStatement) {
  // Read first, because the release below leaves the pointer empty.
  const String pos = AStatement->SourcePos();
  AList->Add(AStatement.release());
  FProgram->AddCodeLine(FUnitName, pos);
}

// Builds the children from AFrom up to but not including ATo. The end is clipped to the count, so
// a caller can pass 1 and 2 for a body that may be absent.
void TsxILParser::BuildStatements(TsxXMLItem* xi, Integer AFrom, Integer ATo, TsxStatement* AList, TsxScript* Scope) {
  for (Integer i = AFrom; i < ATo && i < xi->Count(); ++i) BuildStatement(xi->GetItems(i), AList, Scope);
}

// The caller owns the result.
TsxExpression* TsxILParser::ConstExpression(const Variant& AValue) {
  auto e = std::make_unique<TsxExpression>(FProgram);
  e->AddConst(AValue);
  e->Finalize();
  return e.release();
}

// Adds the statement for one element to AList, or a declaration to Scope. A kind that is not
// listed is passed over without an error; a routine's name, type and parameters come through here
// that way, since BuildProgram visits all its children.
void TsxILParser::BuildStatement(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope) {
  const String kind = NameOf(xi);
  const String pos = xi->GetProp(u"pos");
  SetErrorPosFrom(xi);
  auto childAt = [&](Integer AIndex) -> TsxXMLItem* {
    if (AIndex >= xi->Count()) throw Exception(SVarRequired);
    return xi->GetItems(AIndex);
  };
  if (kind == u"assignstmt") {
    BuildAssignment(xi, AList, Scope);
  } else if (kind == u"callstmt") {
    std::unique_ptr<TsxDesignator> d(DoDesignator(childAt(0), Scope, emNone));
    String modificator = xi->Count() > 1 ? xi->GetItems(1)->GetProp(u"text") : String();
    // A modifier changes what the designator stands for, so a read-only one cannot take it.
    if (d->IsReadOnly() && !modificator.empty()) throw Exception(SLeftCantAssigned);
    auto s = std::make_unique<TsxCallStmt>(Scope, FUnitName, pos);
    s->SetDesignator(d.release());
    s->SetModificator(modificator);
    AddStatement(AList, std::move(s));
  } else if (kind == u"ifstmt") {
    auto s = std::make_unique<TsxIfStmt>(Scope, FUnitName, pos);
    s->SetCondition(BuildExpression(childAt(0), Scope));
    for (Integer i = 1; i < xi->Count(); ++i) {
      TsxXMLItem* branch = xi->GetItems(i);
      if (NameOf(branch) == u"thenstmt")
        BuildStatements(branch, 0, branch->Count(), s.get(), Scope);
      else if (NameOf(branch) == u"elsestmt")
        BuildStatements(branch, 0, branch->Count(), s->ElseStmt(), Scope);
    }
    AddStatement(AList, std::move(s));
  } else if (kind == u"casestmt") {
    auto s = std::make_unique<TsxCaseStmt>(Scope, FUnitName, pos);
    s->SetCondition(BuildExpression(childAt(0), Scope));
    for (Integer i = 1; i < xi->Count(); ++i) {
      TsxXMLItem* branch = xi->GetItems(i);
      if (NameOf(branch) == u"caseselector") {
        // The first child of a selector holds its values and the second its statement. A selector
        // without values is dropped.
        if (branch->Count() < 1) continue;
        auto selector = std::make_unique<TsxCaseSelector>(Scope, FUnitName, branch->GetProp(u"pos"));
        selector->SetSetExpression(BuildSet(branch->GetItems(0), Scope));
        BuildStatements(branch, 1, 2, selector.get(), Scope);
        s->Add(selector.release());
      } else if (i == xi->Count() - 1) {
        BuildStatement(branch, s->ElseStmt(), Scope);
      }
    }
    AddStatement(AList, std::move(s));
  } else if (kind == u"forstmt" || kind == u"vbforstmt") {
    const String name = childAt(0)->GetProp(u"text");
    TsxCustomVariable* variable = FindOrDeclareVariable(Scope, name);
    const TsxVarType t = variable->Typ();
    // The counter must be a plain numeric or Variant variable; a string variable is excluded by
    // class as well as by type.
    if (!dynamic_cast<TsxVariable*>(variable) || dynamic_cast<TsxStringVariable*>(variable) ||
        !(t == fvtInt || t == fvtFloat || t == fvtVariant || t == fvtInt64))
      throw Exception(SForError);
    // The loop stores its counter straight into the variable: a constant cannot be one.
    if (variable->IsReadOnly()) throw Exception(SLeftCantAssigned);
    std::vector<std::unique_ptr<TsxExpression>> values;
    bool down = false;
    TsxXMLItem* body = nullptr;
    for (Integer i = 1; i < xi->Count(); ++i) {
      TsxXMLItem* part = xi->GetItems(i);
      const String partKind = NameOf(part);
      // Expressions ahead of the body are the bounds and, for "vbforstmt", the step. The first
      // element that is neither an expression nor "downto" is the body, and expressions behind it
      // are not read.
      if (partKind == u"expr" && !body) {
        values.emplace_back(BuildExpression(part, Scope));
        CheckAssignTypes(variable, values.back().get());
      } else if (partKind == u"downto") {
        down = true;
      } else if (!body) {
        body = part;
      }
    }
    // A begin and an end value are required; a third value is used only as the step of
    // "vbforstmt".
    if (values.size() < 2) throw Exception(SIncompatibleTypes);
    if (kind == u"forstmt") {
      auto s = std::make_unique<TsxForStmt>(Scope, FUnitName, pos);
      s->SetVariable(variable);
      s->SetBeginValue(values[0].release());
      s->SetEndValue(values[1].release());
      s->SetDown(down);
      if (body) BuildStatement(body, s.get(), Scope);
      AddStatement(AList, std::move(s));
    } else {
      auto s = std::make_unique<TsxVbForStmt>(Scope, FUnitName, pos);
      s->SetVariable(variable);
      s->SetBeginValue(values[0].release());
      s->SetEndValue(values[1].release());
      if (values.size() > 2) s->SetStep(values[2].release());
      if (body) BuildStatement(body, s.get(), Scope);
      AddStatement(AList, std::move(s));
    }
  } else if (kind == u"cppforstmt") {
    auto s = std::make_unique<TsxCppForStmt>(Scope, FUnitName, pos);
    // The four children have fixed places: start statement, condition, step statement and body. A
    // missing one raises an error.
    BuildStatement(childAt(0), s->FirstStmt(), Scope);
    s->SetExpression(BuildExpression(childAt(1), Scope));
    BuildStatement(childAt(2), s->SecondStmt(), Scope);
    BuildStatement(childAt(3), s.get(), Scope);
    AddStatement(AList, std::move(s));
  } else if (kind == u"whilestmt") {
    auto s = std::make_unique<TsxWhileStmt>(Scope, FUnitName, pos);
    s->SetCondition(BuildExpression(childAt(0), Scope));
    BuildStatements(xi, 1, 2, s.get(), Scope);
    AddStatement(AList, std::move(s));
  } else if (kind == u"repeatstmt") {
    auto s = std::make_unique<TsxRepeatStmt>(Scope, FUnitName, pos);
    Integer n = xi->Count();
    bool inverse = n > 0 && NameOf(xi->GetItems(n - 1)) == u"inverse";
    if (inverse) --n;
    // The condition is the last expression, searched from the end, and the elements before it are
    // the body. For two statements, an expression and "inverse", n goes from 4 to 3, the condition
    // is child 2 and the body is children 0 and 1.
    Integer condition = n - 1;
    while (condition >= 0 && NameOf(xi->GetItems(condition)) != u"expr") --condition;
    if (condition < 0) throw Exception(SIncompatibleTypes);
    BuildStatements(xi, 0, condition, s.get(), Scope);
    s->SetCondition(BuildExpression(xi->GetItems(condition), Scope));
    s->SetInverseCondition(inverse);
    AddStatement(AList, std::move(s));
  } else if (kind == u"trystmt") {
    auto s = std::make_unique<TsxTryStmt>(Scope, FUnitName, pos);
    for (Integer i = 0; i < xi->Count(); ++i) {
      TsxXMLItem* part = xi->GetItems(i);
      const String partKind = NameOf(part);
      if (partKind == u"exceptstmt" || partKind == u"finallystmt") {
        s->SetIsExcept(partKind == u"exceptstmt");
        BuildStatements(part, 0, part->Count(), s->ExceptStmt(), Scope);
      } else {
        // Elements outside an except or finally part belong to the guarded body.
        BuildStatement(part, s.get(), Scope);
      }
    }
    AddStatement(AList, std::move(s));
  } else if (kind == u"break") {
    AddStatement(AList, std::make_unique<TsxBreakStmt>(Scope, FUnitName, pos));
  } else if (kind == u"continue") {
    AddStatement(AList, std::make_unique<TsxContinueStmt>(Scope, FUnitName, pos));
  } else if (kind == u"exit") {
    AddStatement(AList, std::make_unique<TsxExitStmt>(Scope, FUnitName, pos));
  } else if (kind == u"return") {
    if (xi->Count() > 0) {
      // A returned value is built as an assignment to Result, from a small tree made up here,
      // followed by an exit. It thus gets the type check and the optimization of any assignment,
      // and errors point to the expression.
      TsxXMLItem assignment;
      assignment.SetName(u"assignstmt");
      assignment.SetProp(u"pos", pos);
      TsxXMLItem* dsgn = assignment.Add();
      dsgn->SetName(u"dsgn");
      const String exprPos = xi->GetItems(0)->GetProp(u"pos");
      dsgn->SetProp(u"pos", exprPos);
      TsxXMLItem* node = dsgn->Add();
      node->SetName(u"node");
      node->SetProp(u"text", u"Result");
      node->SetProp(u"pos", exprPos);
      assignment.Add()->Assign(xi->GetItems(0));
      BuildAssignment(&assignment, AList, Scope);
    }
    AddStatement(AList, std::make_unique<TsxExitStmt>(Scope, FUnitName, pos));
  } else if (kind == u"with") {
    BuildWith(xi, AList, Scope);
  } else if (kind == u"delete") {
    auto s = std::make_unique<TsxCallStmt>(Scope, FUnitName, pos);
    s->SetDesignator(DoDesignator(childAt(0), Scope, emFree));
    AddStatement(AList, std::move(s));
  } else if (kind == u"compoundstmt") {
    // The inner statements go straight into the surrounding list; a compound statement opens no
    // scope.
    BuildStatements(xi, 0, xi->Count(), AList, Scope);
  } else if (kind == u"uses") {
    BuildUses(xi, AList, Scope);
  } else if (kind == u"var") {
    BuildVar(xi, AList, Scope);
  } else if (kind == u"const") {
    BuildConst(xi, Scope);
  } else if (kind == u"procedure" || kind == u"function") {
    TsxXMLItem* nameItem = kind == u"procedure" ? childAt(0) : ChildNamed(xi, u"name");
    if (!nameItem) throw Exception(SVarRequired);
    // DeclareRoutines has already entered the routine, so this normally finds it. Finding
    // something other than a routine means that the name is taken twice.
    auto* proc = dynamic_cast<TsxProcVariable*>(FindOrDeclareVariable(Scope, nameItem->GetProp(u"text")));
    if (!proc) throw Exception(String(SIdRedeclared) + u"'" + nameItem->GetProp(u"text") + u"'");
    BuildProgram(xi, proc->Prog());
  }
}

void TsxILParser::BuildAssignment(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope) {
  // The children are the target, an optional modifier and the value. The statement class follows
  // from the modifier's first character, so "+=" selects the same class as "+".
  if (xi->Count() < 2) throw Exception(SVarRequired);
  std::unique_ptr<TsxDesignator> d(DoDesignator(xi->GetItems(0), Scope, emNone));
  Integer next = 1;
  String modificator = u" ";
  if (NameOf(xi->GetItems(1)) == u"modificator") {
    modificator = xi->GetItems(1)->GetProp(u"text");
    next = 2;
  }
  if (next >= xi->Count()) throw Exception(SVarRequired);
  std::unique_ptr<TsxExpression> e(BuildExpression(xi->GetItems(next), Scope));
  if (d->IsReadOnly()) throw Exception(SLeftCantAssigned);
  // Must come before Optimize, which may cut the expression down to one operand with another type.
  CheckAssignTypes(d.get(), e.get());
  // Only a plain assignment is reduced: for x := x + 1 the expression becomes 1 and "+" comes
  // back, so the statement is built as x += 1.
  if (Trim(modificator).empty()) modificator = e->Optimize(d.get());
  const String pos = xi->GetProp(u"pos");
  std::unique_ptr<TsxAssignmentStmt> s;
  switch (modificator.empty() ? u' ' : modificator[0]) {
    case u'*': s = std::make_unique<TsxAssignMulStmt>(Scope, FUnitName, pos); break;
    case u'+': s = std::make_unique<TsxAssignPlusStmt>(Scope, FUnitName, pos); break;
    case u'-': s = std::make_unique<TsxAssignMinusStmt>(Scope, FUnitName, pos); break;
    case u'/': s = std::make_unique<TsxAssignDivStmt>(Scope, FUnitName, pos); break;
    default: s = std::make_unique<TsxAssignmentStmt>(Scope, FUnitName, pos); break;
  }
  s->SetDesignator(d.release());
  s->SetExpression(e.release());
  s->Optimize();
  AddStatement(AList, std::move(s));
}

// Creates one variable or parameter out of a group that may declare several names. The caller owns
// the result and has to add it to a scope. An initial value is computed at once when
// AInitStatement is nil; otherwise it comes back there as an assignment to be run.
std::unique_ptr<TsxCustomVariable> TsxILParser::BuildVariable(TsxXMLItem* AGroup, TsxScript* Scope, const String& AName,
                                                              std::unique_ptr<TsxStatement>* AInitStatement,
                                                              bool AIsParam, bool AByRef, bool& AHasInit) {
  String typeName = u"Variant";
  TsxXMLItem* typeItem = ChildNamed(AGroup, u"type");
  // Tells "int a, b" from "a, b: Integer"; this decides below which names an initial value belongs
  // to.
  const bool typeFirst = typeItem && AGroup->GetItems(0) == typeItem;
  if (typeItem) {
    typeName = typeItem->GetProp(u"text");
    SetErrorPosFrom(typeItem);
  }
  TsxVarType typ = ResolveTypeName(typeName);
  Variant value;
  // The start value by type. Classes fall under the default and begin with 0, which DoDesignator
  // treats as having no object yet.
  switch (typ) {
    case fvtBool: value = Variant(false); break;
    case fvtChar:
    case fvtString: value = Variant(String()); break;
    case fvtArray:
    case fvtVariant:
    case fvtEnum:
    case fvtConstructor:
    case fvtUnknown: value = Variant::Null(); break;
    default: value = Variant(0); break;
  }
  Integer nameIndex = -1;
  for (Integer i = 0; i < AGroup->Count() && nameIndex < 0; ++i)
    if (NameOf(AGroup->GetItems(i)) == u"ident" && SameText(AGroup->GetItems(i)->GetProp(u"text"), AName))
      nameIndex = i;
  TsxXMLItem* arrayItem = nullptr;
  TsxXMLItem* init = nullptr;
  for (Integer i = nameIndex + 1; nameIndex >= 0 && i < AGroup->Count(); ++i) {
    TsxXMLItem* child = AGroup->GetItems(i);
    const String kind = NameOf(child);
    // With the type in front, array bounds and an initial value belong to the name just before
    // them: in int a, b = 3 the search for a stops at b, and only b gets 3. With the names in
    // front, they are shared by the names before them.
    if (typeFirst && kind == u"ident") break;
    if (kind == u"array" && !arrayItem) arrayItem = child;
    if (kind == u"init" && !init) init = child;
  }
  // An array type without bounds behind the name: the type name is looked up as an item, whose own
  // type name gives the element type. The bounds are then read from the type element, with a
  // single 0..0 dimension if it has none.
  if (!arrayItem && typ == fvtArray && typeItem) {
    TsxCustomVariable* named = FindOrDeclareVariable(Scope, typeName);
    if (!named->TypeName().empty()) {
      typeName = named->TypeName();
      typ = ResolveTypeName(typeName);
      arrayItem = typeItem;
    }
  }
  std::unique_ptr<TsxArrayHelper> helperOwner;
  TsxCustomVariable* refItem = nullptr;
  Variant arrayTemplate;
  if (arrayItem) {
    std::vector<Integer> bounds;
    for (Integer i = 0; i < arrayItem->Count(); ++i) {
      TsxXMLItem* dim = arrayItem->GetItems(i);
      std::vector<Integer> ends;
      for (Integer j = 0; j < dim->Count() && ends.size() < 2; ++j) {
        if (NameOf(dim->GetItems(j)) != u"expr") continue;
        std::unique_ptr<TsxExpression> e(BuildExpression(dim->GetItems(j), Scope));
        // Bounds are evaluated now, so they can use only values known while the program is being
        // built.
        ends.push_back(e->GetValue().AsInteger());
      }
      if (ends.empty()) continue;
      // A single number is a size and two are the limits: 10 becomes 0..9, while 1 and 5 stay
      // 1..5. A dimension without an expression is left out.
      if (ends.size() == 1) ends = {0, ends[0] - 1};
      bounds.push_back(ends[0]);
      bounds.push_back(ends[1]);
    }
    if (bounds.empty()) bounds = {0, 0};
    value = VarArrayCreate(bounds, varVariant);
    arrayTemplate = value;
    // bounds holds two numbers per dimension, hence the halving. This must come before typ is
    // changed, as the helper takes the element type while the variable itself becomes an array.
    helperOwner = std::make_unique<TsxArrayHelper>(String(), static_cast<Integer>(bounds.size() / 2), typ, typeName);
    refItem = helperOwner.get();
    typ = fvtArray;
  }
  AHasInit = init != nullptr;
  std::unique_ptr<TsxCustomVariable> item;
  // Parameters come first, so a string parameter is still a TsxParamItem, the class
  // BuildParameters casts to.
  if (AIsParam)
    item = std::make_unique<TsxParamItem>(AName, typ, typeName, AHasInit, AByRef);
  else if (typ == fvtChar || typ == fvtString)
    item = std::make_unique<TsxStringVariable>(AName, typ, typeName);
  else
    item = std::make_unique<TsxVariable>(AName, typ, typeName);
  if (arrayItem) item->SetInitValue(arrayTemplate);
  item->SetValue(value);
  item->SetRefItem(refItem);
  item->SetSourcePos(AGroup->GetProp(u"pos"));
  item->SetSourceUnit(FUnitName);
  item->SetOnGetVarValue(FProgram->OnGetVarValue());
  if (init && init->Count() > 0) {
    if (!AInitStatement) {
      std::unique_ptr<TsxExpression> e(BuildExpression(init->GetItems(0), Scope));
      CheckAssignTypes(item.get(), e.get());
      item->SetValue(e->GetValue());
    } else {
      auto s = std::make_unique<TsxAssignmentStmt>(Scope, FUnitName, AGroup->GetProp(u"pos"));
      auto d = std::make_unique<TsxVariableDesignator>(Scope);
      // The statement refers to the item without owning it. The caller must put the item into a
      // scope that lives as long as the statement.
      AppendItem(d.get(), item.get(), FErrorPos);
      d->Finalize();
      s->SetDesignator(d.release());
      std::unique_ptr<TsxExpression> e(BuildExpression(init->GetItems(0), Scope));
      CheckAssignTypes(item.get(), e.get());
      s->SetExpression(e.release());
      s->Optimize();
      *AInitStatement = std::move(s);
    }
  }
  // The scope takes the helper over under an empty name; designators reach it through the
  // variable's RefItem. Until this point an exception frees it.
  if (helperOwner) Scope->Add(String(), helperOwner.release());
  return item;
}

// Each name in the group gets its own variable and, if there is an initial value, its own
// assignment in AList.
void TsxILParser::BuildVar(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope) {
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* child = xi->GetItems(i);
    if (NameOf(child) != u"ident") continue;
    const String name = child->GetProp(u"text");
    SetErrorPosFrom(child);
    CheckRedeclared(Scope, name);
    bool hasInit = false;
    std::unique_ptr<TsxStatement> init;
    std::unique_ptr<TsxCustomVariable> item = BuildVariable(xi, Scope, name, &init, false, false, hasInit);
    // Added after its initial value has been built, so that expression cannot see the new variable
    // under this name; an outer one is found instead.
    Scope->Add(name, item.release());
    if (init) AddStatement(AList, std::move(init));
  }
}

void TsxILParser::BuildConst(TsxXMLItem* xi, TsxScript* Scope) {
  if (xi->Count() < 2) throw Exception(SVarRequired);
  const String name = xi->GetItems(0)->GetProp(u"text");
  SetErrorPosFrom(xi->GetItems(0));
  CheckRedeclared(Scope, name);
  std::unique_ptr<TsxExpression> e(BuildExpression(xi->GetItems(1), Scope));
  // The value is computed once, now, so the expression can use only what already has a value
  // during the build.
  Variant value = e->GetValue();
  // A plain read-only variable, of every type: its setter refuses every change, also one made
  // by the host (SetVariables).
  auto v = std::make_unique<TsxVariable>(name, e->Typ(), e->TypeName());
  // The value has to be set before the variable becomes read-only, since its setter refuses
  // changes from then on.
  v->SetValue(value);
  v->SetIsReadOnly(true);
  v->SetSourcePos(xi->GetProp(u"pos"));
  v->SetSourceUnit(FUnitName);
  Scope->Add(name, v.release());
}

// Each designator gets a hidden variable and a TsxWithStmt ahead of the body. FWithList tells
// ResolveThroughWithList which variables are open; its old length is restored on every way out,
// exceptions included.
void TsxILParser::BuildWith(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope) {
  const size_t listSize = FWithList.size();
  TFinally restore([&] { FWithList.resize(listSize); });
  const String pos = xi->GetProp(u"pos");
  Integer i = 0;
  for (; i < xi->Count() && NameOf(xi->GetItems(i)) == u"dsgn"; ++i) {
    std::unique_ptr<TsxDesignator> d(DoDesignator(xi->GetItems(i), Scope, emNone));
    if (d->Typ() != fvtClass && d->Typ() != fvtVariant) throw Exception(SClassRequired);
    String name;
    // The first number that is free both in this scope and among the open entries is taken: "with
    // a, b" gives _WithList_0 and _WithList_1. Entries are matched by name within a script, so two
    // open ones must not share a name.
    for (Integer n = 0;; ++n) {
      name = u"_WithList_" + IntToStr(n);
      bool used = Scope->FindLocal(name) != nullptr;
      for (const TWithEntry& e : FWithList) used = used || SameText(e.Name, name);
      if (!used) break;
    }
    auto* variable = new TsxVariable(name, d->Typ(), d->TypeName());
    Scope->Add(name, variable);
    auto s = std::make_unique<TsxWithStmt>(Scope, FUnitName, pos);
    s->SetVariable(variable);
    s->SetDesignator(d.release());
    TsxStatement* statement = s.get();
    AddStatement(AList, std::move(s));
    // Entered after its own designator was built, so in "with a, b" the second designator can
    // already be a member of a.
    FWithList.push_back({name, statement});
  }
  BuildStatements(xi, i, xi->Count(), AList, Scope);
}

void TsxILParser::BuildUses(TsxXMLItem* xi, TsxStatement* AList, TsxScript* Scope) {
  // Builds a unit into the same scope as the code that uses it. FUnitName changes meanwhile, so
  // statements, routines and errors carry the unit's name.
  const String saved = FUnitName;
  FUnitName = xi->GetProp(u"unit");
  String ilText;
  // The host may supply ready intermediate code, which then replaces the code embedded in the
  // element.
  if (const TsxGetUnitEvent& handler = FProgram->OnGetILUnit()) handler(FProgram, FUnitName, ilText);
  if (!ilText.empty()) {
    // This tree ends with the block. A late-bound designator must therefore hold a copy of its
    // XML, as LateBound makes.
    TsxXMLDocument unit;
    std::string bytes = StringToUtf8(ilText);
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    unit.LoadFromStream(&stream);
    BuildProgram(unit.Root(), Scope);
  } else {
    for (Integer i = 0; i < xi->Count(); ++i) BuildProgram(xi->GetItems(i), Scope);
  }
  FUnitName = saved;
}

// ---------------------------------------------------------------------------
// Expressions

void TsxILParser::AddExpressionItems(TsxExpression* AExpression, TsxXMLItem* xi, TsxScript* Scope) {
  // Feeds the elements to the expression in source order; the expression itself arranges them by
  // priority.
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* child = xi->GetItems(i);
    const String kind = NameOf(child);
    AExpression->SetSourcePos(child->GetProp(u"pos"));
    SetErrorPosFrom(child);
    if (kind == u"op") {
      const String op = Lower(child->GetProp(u"text"));
      // An operator at the end has no right operand and is left out, except for a closing bracket,
      // which is needed to match its opening one.
      if (i == xi->Count() - 1 && op != u")") continue;
      AExpression->AddOperator(op);
    } else if (kind == u"number" || kind == u"string") {
      AExpression->AddConst(LiteralToVariant(child->GetProp(u"text")));
    } else if (kind == u"dsgn") {
      AExpression->AddDesignator(DoDesignator(child, Scope, emNone));
    } else if (kind == u"set") {
      AExpression->AddSet(BuildSet(child, Scope));
    } else if (kind == u"new") {
      if (child->Count() == 0) throw Exception(SClassRequired);
      AExpression->AddDesignator(DoDesignator(child->GetItems(0), Scope, emCreate));
    } else if (kind == u"expr") {
      // A nested element is fed into the same expression and adds no grouping by itself: 2 *
      // followed by a nested 3 + 4 would group as (2 * 3) + 4, unless bracket operators stand
      // around it.
      AddExpressionItems(AExpression, child, Scope);
    }
  }
}

TsxExpression* TsxILParser::BuildExpression(TsxXMLItem* xi, TsxScript* Scope) {
  // Builds, finalizes and type-checks an expression, which the caller then owns.
  SetErrorPosFrom(xi);
  auto e = std::make_unique<TsxExpression>(FProgram);
  AddExpressionItems(e.get(), xi, Scope);
  String source;
  try {
    TsxPoint from = PositionToPoint(xi->GetProp(u"pos"));
    TsxPoint to = PositionToPoint(xi->GetProp(u"pos1"));
    Integer a = FParser->GetPlainPosition(from.X, from.Y);
    Integer b = FParser->GetPlainPosition(to.X, to.Y);
    const Integer size = static_cast<Integer>(FParser->Text().size());
    // Positions count from 1 and b is exclusive: 5 and 8 give three characters from index 4.
    // Positions that do not fit the text leave the source empty, which is no error.
    if (a >= 1 && b >= a && b <= size + 1)
      source = FParser->Text().substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a));
  } catch (const EConvertError&) {
    // A position that is no number (a hand-made intermediate code): no source text.
  }
  e->SetSource(source);
  const String failedAt = e->Finalize();
  if (!failedAt.empty()) {
    // Finalize names the operator whose operands do not fit, a closer position than that of the
    // whole expression.
    FErrorPos = Trim(failedAt);
    throw Exception(SIncompatibleTypes);
  }
  return e.release();
}

// The entries keep their order, and a nil entry marks a range between its neighbours: 1, 3..5 is
// stored as 1, 3, nil, 5. The caller owns the set.
TsxSetExpression* TsxILParser::BuildSet(TsxXMLItem* xi, TsxScript* Scope) {
  SetErrorPosFrom(xi);
  auto set = std::make_unique<TsxSetExpression>(String(), fvtVariant, String());
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* child = xi->GetItems(i);
    const String kind = NameOf(child);
    if (kind == u"expr")
      set->AddEntry(BuildExpression(child, Scope));
    else if (kind == u"range")
      set->AddEntry(nullptr);
  }
  return set.release();
}

// ---------------------------------------------------------------------------
// Designators

TsxDesignator* TsxILParser::LateBound(std::unique_ptr<TsxDesignator> ADesignator, TsxXMLItem* ASource,
                                      const String& AFirstName) {
  // Postpones a designator: it keeps its whole source and is rebuilt from the first element when
  // it is evaluated. It takes the designator over and returns it to the caller.
  ADesignator->Finalize();
  auto copy = std::make_unique<TsxXMLItem>();
  // A copy, because the tree belongs to a parser or a unit document that can be gone by the time
  // of the rebuild.
  copy->Assign(ASource);
  // The parser that rebuilds knows no open "with" blocks, so the hidden variable is written out in
  // front: Name becomes _WithList_0 followed by Name.
  if (!AFirstName.empty()) {
    auto* node = new TsxXMLItem();
    node->SetName(u"node");
    node->SetProp(u"text", AFirstName);
    copy->InsertItem(0, node);
  }
  ADesignator->SetLateBindingXmlSource(copy.release());
  return ADesignator.release();
}

// Tries to read the first name of a designator as a member of an open "with" item, innermost
// first. ADesignator stays with the caller, except when ALateBound is set: it has then been taken
// over and comes back there.
bool TsxILParser::ResolveThroughWithList(TsxDesignator* ADesignator, TsxDesignatorItem* AItem, const String& AName,
                                         TsxScript* Prog, TsxXMLItem* xi, TsxDesignator*& ALateBound) {
  for (size_t k = FWithList.size(); k > 0; --k) {
    const TWithEntry& entry = FWithList[k - 1];
    TsxCustomVariable* withVariable = Prog->FindLocal(entry.Name);
    // Skips entries whose hidden variable belongs to another script, such as the one around a
    // routine.
    if (!withVariable) continue;
    if (withVariable->Typ() == fvtVariant) {
      // The members of a Variant are not known yet, so a name that can be found in the script wins
      // over a possible member.
      if (Prog->Find(AName)) return false;
      AItem->SetRef(withVariable);
      ALateBound = LateBound(std::unique_ptr<TsxDesignator>(ADesignator), xi, entry.Name);
      return true;
    }
    TsxClassVariable* cls = FindClassOrFail(withVariable->TypeName());
    TsxCustomHelper* member = cls->Find(AName);
    if (!member) continue;
    // The order in the list is the path to the value, so the member's item is taken out and put
    // back behind the "with" variable.
    ADesignator->Remove(AItem);
    AppendItem(ADesignator, withVariable, AItem->SourcePos());
    ADesignator->Add(AItem);
    AItem->SetRef(member);
    return true;
  }
  return false;
}

// Resolves a chain such as a.b[c] from left to right: the type of the previous item decides what
// the next node may be, and an expression becomes an argument or index of the last item. Helpers
// made on the way belong to Prog, the result to the caller. emCreate appends the constructor to
// the first item, emFree a call of Free to the last.
TsxDesignator* TsxILParser::DoDesignator(TsxXMLItem* xi, TsxScript* Prog, TsxEmitOp EmitOp) {
  auto d = std::make_unique<TsxDesignator>(Prog);
  // The last step indexes the value of a read-only item (a character of a constant string,
  // an element of a function's result): writing it would write that item.
  bool indexesReadOnly = false;
  for (Integer i = 0; i < xi->Count(); ++i) {
    TsxXMLItem* child = xi->GetItems(i);
    const String kind = NameOf(child);
    SetErrorPosFrom(child);
    if (kind == u"node") {
      const String text = child->GetProp(u"text");
      indexesReadOnly = false;
      // Appended without a reference, which the branches below fill in; those that need no item
      // for this node drop it again.
      TsxDesignatorItem* item = AppendItem(d.get(), nullptr, FErrorPos);
      if (d->Count() == 1) {
        TsxDesignator* late = nullptr;
        // Ownership is given up for the call because the late-bound case hands the designator on;
        // otherwise it is taken back right after.
        TsxDesignator* raw = d.release();
        bool resolved;
        try {
          resolved = ResolveThroughWithList(raw, item, text, Prog, xi, late);
        } catch (...) {
          delete raw;
          throw;
        }
        if (late) return late;
        d.reset(raw);
        if (!resolved) item->SetRef(FindOrDeclareVariable(Prog, text));
        if (EmitOp == emCreate) {
          auto* cls = dynamic_cast<TsxClassVariable*>(item->Ref());
          if (!cls) throw Exception(SClassRequired);
          TsxCustomHelper* create = cls->Find(u"Create");
          if (!create) throw Exception(String(SIdUndeclared) + u"'Create'");
          AppendItem(d.get(), create, FErrorPos);
        }
        continue;
      }
      TsxDesignatorItem* previous = d->GetItem(d->Count() - 2);
      TsxCustomVariable* p = previous->Ref();
      // The "[" behind an indexed method gets no item of its own: the method's item is flagged and
      // receives the indexes as arguments. The flag makes a second "[" index the result instead of
      // being taken the same way.
      if (auto* method = dynamic_cast<TsxMethodHelper*>(p); method && method->IndexMethod() && !previous->Flag()) {
        previous->SetFlag(true);
        DropLastItem(d.get());
        if (text != u"[") throw Exception(SIndexRequired);
        continue;
      }
      TsxVarType typ = p->Typ();
      String typeName = p->TypeName();
      if (typ == fvtVariant) {
        // A Variant result has no value before the call, so nothing can be resolved on it here.
        if (dynamic_cast<TsxProcVariable*>(p) || dynamic_cast<TsxMethodHelper*>(p)) throw Exception(SFuncVariantResult);
        const Variant value = *p->PValue();
        // For a Variant, the value it has at this moment decides. If there is none, the whole
        // designator is postponed until it is evaluated.
        if (value.IsNull() || value.IsEmpty()) {
          DropLastItem(d.get());
          return LateBound(std::move(d), xi);
        }
        if (value.VarType() == varDispatch) {
          DropLastItem(d.get());
          // Members of a dispatch object are not looked up here, so the rest of the chain is
          // consumed at once, starting with the current node whose item was just dropped. Each
          // name gets a helper, and each argument adds a Variant parameter to it, which keeps the
          // two counts equal.
          for (Integer j = i; j < xi->Count(); ++j) {
            TsxXMLItem* rest = xi->GetItems(j);
            SetErrorPosFrom(rest);
            if (NameOf(rest) == u"node" && rest->GetProp(u"text") != u"[") {
              auto* helper = new TsxOLEHelper(rest->GetProp(u"text"));
              Prog->Add(String(), helper);
              AppendItem(d.get(), helper, FErrorPos);
            } else if (NameOf(rest) == u"expr") {
              TsxDesignatorItem* last = d->GetItem(d->Count() - 1);
              last->Add(BuildExpression(rest, Prog));
              if (auto* helper = dynamic_cast<TsxOLEHelper*>(last->Ref()))
                helper->Add(new TsxParamItem(String(), fvtVariant, String(), false, false));
            }
          }
          d->Finalize();
          return d.release();
        }
        if (value.VarType() == varString || value.VarType() == varUString || value.VarType() == varOleStr) {
          // Continues in the string branch below, like a variable declared as a string.
          typ = fvtString;
        } else if (value.IsArray()) {
          if (text != u"[") throw Exception(SIndexRequired);
          TsxCustomVariable* helper = Prog->Find(u"__ArrayHelper");
          if (!helper) throw Exception(String(SIdUndeclared) + u"'__ArrayHelper'");
          item->SetRef(helper);
          indexesReadOnly = p->IsReadOnly();
          continue;
        } else {
          // Any other value is taken as an object, carried as an object reference or as
          // its address; a number that is no object handed out raises EInvalidCast.
          TObject* object = TARCData::ObjectOfValue(value);
          if (!object) throw Exception(SClassRequired);
          // The class found is also stored in the variable, so its type name changes from here on.
          // The class branch below then looks the member up.
          p->SetTypeName(object->ClassName());
          typ = fvtClass;
          typeName = p->TypeName();
        }
      }
      if (typ == fvtString) {
        if (text != u"[") throw Exception(SStringError);
        TsxCustomVariable* helper = Prog->Find(u"__StringHelper");
        if (!helper) throw Exception(String(SIdUndeclared) + u"'__StringHelper'");
        item->SetRef(helper);
        indexesReadOnly = p->IsReadOnly();
      } else if (typ == fvtClass) {
        TsxClassVariable* cls = FindClassOrFail(typeName);
        if (text == u"[") {
          // This "[" is already used up by the default property. The flag keeps a following "["
          // from being taken as the property's own.
          item->SetFlag(true);
          if (!cls->DefProperty()) throw Exception(Format(SClassError, {typeName}));
          item->SetRef(cls->DefProperty());
          continue;
        }
        if (TsxCustomHelper* member = cls->Find(text)) {
          item->SetRef(member);
          continue;
        }
        const Variant value = *p->PValue();
        // True for Null, an empty Variant and the number 0. Arrays, object references and strings
        // are sorted out first, so that they do not reach the conversion to a number.
        const bool noValue = value.IsNull() || value.IsEmpty() ||
                             (!value.IsArray() && !TARCData::IsARCData(value) && value.VarType() != varString &&
                              value.VarType() != varUString && value.AsInt64() == 0);
        // Without an object the name might still be one of its components, so while compiling the
        // decision can be postponed: the chain goes back to its first item and is typed as
        // Variant. Once the script runs, an unknown name is an error.
        if (noValue && !FProgram->IsRunning() && FProgram->UseClassLateBinding()) {
          while (d->Count() > 1) DropLastItem(d.get());
          d->Finalize();
          d->SetTyp(fvtVariant);
          return LateBound(std::move(d), xi);
        }
        auto* component = dynamic_cast<TComponent*>(noValue ? nullptr : TARCData::ObjectOfValue(value));
        TComponent* owned = nullptr;
        // A name that is no class member can still be a component owned by the object, matched by
        // name without regard to case. The helper is tied to the component that exists now.
        for (int c = 0; component && c < component->ComponentCount() && !owned; ++c)
          if (SameText(component->Components(c)->Name(), text)) owned = component->Components(c);
        if (!owned) throw Exception(String(SIdUndeclared) + u"'" + text + u"'");
        auto* holder = new TsxComponentHelper(owned);
        Prog->Add(String(), holder);
        item->SetRef(holder);
      } else if (typ == fvtArray) {
        if (!p->RefItem()) throw Exception(SArrayRequired);
        // The helper BuildVariable made for this array; it knows the element type and the number
        // of dimensions.
        item->SetRef(p->RefItem());
        indexesReadOnly = p->IsReadOnly();
      } else {
        throw Exception(SArrayRequired);
      }
    } else if (kind == u"expr") {
      if (d->Count() == 0) throw Exception(SVarRequired);
      d->GetItem(d->Count() - 1)->Add(BuildExpression(child, Prog));
    } else if (kind == u"addr") {
      // The element must be followed by exactly one other, whose text is the name pointed to. That
      // one is used here, so the loop ends.
      if (xi->Count() != 2) throw Exception(SVarRequired);
      auto* pointer = new TsxPointerVariable(String(), fvtString, String());
      Prog->Add(String(), pointer);
      pointer->SetValue(Variant(xi->GetItems(1)->GetProp(u"text")));
      pointer->SetProg(Prog);
      AppendItem(d.get(), pointer, FErrorPos);
      break;
    }
  }
  if (d->Count() == 0) throw Exception(SVarRequired);
  if (EmitOp == emFree) {
    TsxCustomVariable* last = d->GetItem(d->Count() - 1)->Ref();
    if (!last || (last->Typ() != fvtClass && last->Typ() != fvtVariant)) throw Exception(SClassRequired);
    TsxCustomHelper* free = FindClassOrFail(u"TObject")->Find(u"Free");
    if (!free) throw Exception(String(SIdUndeclared) + u"'Free'");
    AppendItem(d.get(), free, FErrorPos);
  }
  d->Finalize();
  // Set after Finalize, so that nothing worked out there can replace it. Only the last step
  // counts, because every further node resets the flag.
  if (indexesReadOnly) d->SetIsReadOnly(true);
  std::unique_ptr<TsxDesignator> result;
  switch (d->Kind()) {
    case dkVariable: result = std::make_unique<TsxVariableDesignator>(Prog); break;
    case dkStringArray: result = std::make_unique<TsxStringDesignator>(Prog); break;
    case dkArray: result = std::make_unique<TsxArrayDesignator>(Prog); break;
    default: break;
  }
  if (result) {
    // The special class for a simple shape takes its content from the general designator, which is
    // then replaced by it.
    result->Borrow(d.get());
    d = std::move(result);
  }
  CheckDesignatorParams(d.get(), Prog);
  return d.release();
}

// Checks the argument count and types of each item and fills in what was left out. With three
// parameters, one of them required, and one argument, two constants with the declared defaults are
// added, so a call always has its full list.
void TsxILParser::CheckDesignatorParams(TsxDesignator* ADesignator, TsxScript* Prog) {
  for (Integer i = 0; i < ADesignator->Count(); ++i) {
    TsxDesignatorItem* item = ADesignator->GetItem(i);
    TsxCustomVariable* ref = item->Ref();
    if (!ref || dynamic_cast<TsxDesignator*>(ref)) continue;
    FErrorPos = item->SourcePos();
    const Integer arguments = item->Count();
    const Integer params = ref->Count();
    if (arguments < ref->GetNumberOfRequiredParams()) throw Exception(SNotEnoughParams);
    if (arguments > params) throw Exception(STooManyParams);
    for (Integer j = arguments; j < params; ++j) item->Add(ConstExpression(ref->GetParam(j)->DefValue()));
    // Runs after the defaults were added, so they are checked like written arguments.
    for (Integer j = 0; j < params; ++j)
      if (TsxCustomVariable* argument = item->GetItem(j)) CheckParamTypes(ref->GetParam(j), argument);
  }
}

namespace {
// The entry point scripts compile through. The parser lives just for this call, so what the
// program keeps must not point into the parser's trees. Saving and loading intermediate code use
// AStream without a check, while a plain compile takes it as optional.
void CompileScript(TsxScript* AScript, TsxCompileStep AStep, TStream* AStream) {
  TsxILParser parser(AScript);
  parser.SelectLanguage(AScript->SyntaxType());
  switch (AStep) {
    case TsxCompileStep::csCompile:
      if (parser.MakeILScript(AScript->Lines()->Text())) parser.ParseILScript();
      // The stream is written whether or not the compile succeeded; success is to be read from the
      // program's error fields.
      if (AStream) {
        parser.ILScript()->SetAutoIndent(true);
        parser.ILScript()->SaveToStream(AStream);
      }
      break;
    case TsxCompileStep::csSaveIL:
      if (parser.MakeILScript(AScript->Lines()->Text())) parser.ILScript()->SaveToStream(AStream);
      break;
    case TsxCompileStep::csLoadIL:
      try {
        // Unreadable code is reported in the script's message, and the program is left unbuilt.
        parser.ILScript()->LoadFromStream(AStream);
      } catch (const Exception& e) {
        AScript->SetErrorMsg(e.Message());
        return;
      }
      parser.ParseILScript();
      break;
  }
}
}  // namespace

// Scripts reach this compiler through the hook alone, so it has to be installed before the first
// compile.
void sxILParserUnitInitialization() { sxSetCompileHook(&CompileScript); }

void sxILParserUnitFinalization() { sxSetCompileHook(nullptr); }
