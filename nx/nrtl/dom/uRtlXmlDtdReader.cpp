/*
 * Turns DTD text into signals, in three layers. TXmlDtdDetailPETokenizer keeps a stack of detail
 * tokenizers and swaps parameter entity references for their text; TXmlCustomSubsetTokenizer
 * groups the resulting detail tokens into whole declarations, each with a token type, an error and
 * perhaps a signal; TXmlStandardDtdReader drives it to the end of the source and passes on the
 * errors and copies of the signals. The reader's TDomPERepository links them: entity declarations
 * fill it and later references read it, so declarations must be processed in document order.
 */
#include "nx/nrtl/dom/uRtlXmlDtdReader.h"

#include <algorithm>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/text/Uri.h"

// Goes out as the clue with ET_RECURSIVE_REFERENCE when a size or count limit is hit, so that a
// reader of the error can tell this case from an entity that really refers to itself.
const char16_t* const XML_ENTITY_LIMIT_CLUE = u"entity expansion limit";

namespace {
using nx_dom_texts::kInvalidCharacter;

bool IsParameterEntityRef(const String& v) {
  // The shortest match is three characters, such as "%a;". A lone "%" fails the test, which
  // EntityDecl relies on to recognise a parameter entity declaration.
  return v.size() >= 3 && v.front() == u'%' && v.back() == u';' && IsXmlName(StringView(v).substr(1, v.size() - 2));
}
// Drops the first and last character without looking at them, so the caller must already know that
// the token is quoted. Fewer than two characters give an empty string.
String StripQuotes(const String& v) { return v.size() >= 2 ? v.substr(1, v.size() - 2) : String(); }
}  // namespace

// ---------------------------------------------------------------------------
// TDomPEInfoObject

TDomPEInfoObject::TDomPEInfoObject(TDomPERepository* AOwner, const String& EntityName, const String& LitValue)
    : fEntityType(etInternal_Entity), fUpdateAttempted(true), fNodeName(EntityName), fOwnerRepository(AOwner) {
  if (!AOwner) throw EAccessViolation(u"AOwner not specified.");
  if (!IsXmlName(EntityName)) throw EInvalid_Character_Err(kInvalidCharacter);
  try {
    // The literal is converted once, here, so LiteralValue() returns the finished text. A failed
    // conversion leaves the constructor as the same exception type as a bad name.
    fLiteralValue = ResolveReferences(LitValue);
  } catch (const EConvertError&) {
    throw EInvalid_Character_Err(kInvalidCharacter);
  }
}

TDomPEInfoObject::TDomPEInfoObject(TDomPERepository* AOwner, const String& EntityName, const String& ABaseUri,
                                   const String& PubId, const String& SysId)
    : fBaseUri(ABaseUri),
      fEntityType(etExternal_Entity),
      fNodeName(EntityName),
      fOwnerRepository(AOwner),
      fPublicId(PubId),
      fSystemId(SysId) {
  if (!AOwner) throw EAccessViolation(u"AOwner not specified.");
  if (!IsXmlName(EntityName) || !IsXmlSystemLiteral(SysId) || !IsXmlPubidChars(PubId))
    throw EInvalid_Character_Err(kInvalidCharacter);
}

// The system identifier is kept as written and resolved on demand against the base URI of the
// place where the entity was declared, not where it is referenced.
String TDomPEInfoObject::EntityURI() const { return ResolveRelativeUriOrSelf(fBaseUri, fSystemId); }

void TDomPEInfoObject::Update() {
  if (fEntityType != etExternal_Entity) return;
  // Set before the load, so ResolvePE does not load the resource again after a failure; the stored
  // fUpdateError is returned to later references instead.
  fUpdateAttempted = true;
  fLiteralValue.clear();
  fOwnerRepository->LoadResource(fBaseUri, fPublicId, fSystemId, fLiteralValue, fUpdateError);
}

// ---------------------------------------------------------------------------
// TDomPERepository

TDomPERepository::TDomPERepository(TXmlCustomReader* AOwner) : fOwner(AOwner) {
  if (!AOwner) throw EAccessViolation(u"AOwner not specified.");
}

TDomPERepository::~TDomPERepository() { Clear(); }

bool TDomPERepository::Add(const String& Name, const String& Value) {
  // The first declaration of a name is binding, as XML requires. A duplicate returns false and
  // leaves the stored entity untouched.
  if (fPEList.count(Name)) return false;
  // The entity's constructor checks its arguments and may throw. That happens before the map is
  // changed, so a rejected entity leaves no entry behind.
  fPEList.emplace(Name, std::make_unique<TDomPEInfoObject>(this, Name, Value));
  return true;
}

bool TDomPERepository::Add(const String& Name, const String& BaseUri, const String& PubId, const String& SysId) {
  if (fPEList.count(Name)) return false;
  fPEList.emplace(Name, std::make_unique<TDomPEInfoObject>(this, Name, BaseUri, PubId, SysId));
  return true;
}

void TDomPERepository::Clear() { fPEList.clear(); }

bool TDomPERepository::Delete(const String& Name) { return fPEList.erase(Name) > 0; }

void TDomPERepository::LoadResource(const String& BaseUri, const String& PubId, const String& SysId, String& Text,
                                    TXmlErrorType& Error) {
  // The repository does no loading of its own: the reader that owns it decides how an external
  // entity is fetched.
  fOwner->ResolveResource(BaseUri, PubId, SysId, Text, Error);
}

TXmlErrorType TDomPERepository::ResolvePE(const String& Name, bool AcceptExtEntity, String& Value, String& PubId,
                                          String& SysId) {
  // The outputs are cleared before any test, so the early error returns cannot leave values from a
  // previous call in the caller's strings.
  Value.clear();
  PubId.clear();
  SysId.clear();
  if (!IsXmlName(Name)) return ET_INVALID_PARAMETER_ENTITY_NAME;
  auto it = fPEList.find(Name);
  if (it == fPEList.end()) return ET_UNDEFINED_PARAMETER_ENTITY;
  TDomPEInfoObject* pe = it->second.get();
  TXmlErrorType result = ET_NONE;
  if (pe->EntityType() == etExternal_Entity) {
    if (AcceptExtEntity) {
      // External text is fetched on first use, not on declaration, so an entity that is declared
      // but not referenced costs no load.
      if (!pe->UpdateAttempted()) pe->Update();
      result = pe->UpdateError();
    } else {
      result = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
    }
  }
  // ET_NONE has to count as a warning kind here, because an internal entity arrives with ET_NONE
  // and still needs its value copied out. After a worse result the three outputs stay empty.
  if (IsXmlWarningKind(result)) {
    Value = pe->LiteralValue();
    PubId = pe->PublicId();
    SysId = pe->EntityURI();
  }
  return result;
}

// ---------------------------------------------------------------------------
// TXmlDtdDetailPETokenizer

TXmlDtdDetailPETokenizer::TXmlDtdDetailPETokenizer(TXmlSimpleInputSource* AInputSource, bool AIsPERefInDeclSep) {
  if (!AInputSource) throw ENot_Supported_Err(u"Not supported error.");
  // Kept as the upper bound for the buffers of nested entity sources; 4096 stands in when the
  // source reports no usable size.
  fBufSize = AInputSource->BufSize() > 0 ? AInputSource->BufSize() : 4096;
  TLevel bottom;
  bottom.tokenizer = std::make_unique<TXmlDtdDetailTokenizer>(AInputSource, AIsPERefInDeclSep);
  fLevels.push_back(std::move(bottom));
}

TXmlDtdDetailPETokenizer::~TXmlDtdDetailPETokenizer() {
  while (!fLevels.empty()) fLevels.pop_back();
}

String TXmlDtdDetailPETokenizer::Clue() const {
  // An error raised by this class carries its own clue; otherwise the clue belongs to whatever the
  // top tokenizer reports.
  return fErrorType != ET_NONE && !IsXmlWarningKind(fErrorType) ? fOwnClue : Top()->Clue();
}

TXmlErrorType TXmlDtdDetailPETokenizer::ErrorType() const {
  return !IsXmlWarningKind(fErrorType) ? fErrorType : Top()->ErrorType();
}

TXmlDtdDetailTokenType TXmlDtdDetailPETokenizer::TokenType() const {
  TXmlDtdDetailTokenType t = Top()->TokenType();
  // The detail tokenizer delivers "%name;" as a keyword token, and only its shape tells it from
  // other keywords. A bare "%" stays a keyword.
  if (t == DTD_DETAIL_KEYWORD_TOKEN && IsParameterEntityRef(Top()->TokenValue()))
    return DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN;
  return t;
}

// Advances to the next token as if all resolvable references were already replaced by their text.
// The loop runs again after a level is pushed or popped, so callers see neither the reference nor
// the end of an entity, only the tokens around and inside it.
void TXmlDtdDetailPETokenizer::Next() {
  for (;;) {
    // Must be read before the move: it tells the reference case below whether white space already
    // stands in front of the reference.
    TXmlDtdDetailTokenType before = TokenType();
    Top()->Next();
    Fail(ET_NONE);
    switch (TokenType()) {
      case DTD_DETAIL_ATTLIST_DECL_START_TOKEN:
      case DTD_DETAIL_ELEMENT_DECL_START_TOKEN:
      case DTD_DETAIL_ENTITY_DECL_START_TOKEN:
      case DTD_DETAIL_NOTATION_DECL_START_TOKEN:
        fIsInMarkup = true;
        return;
      case DTD_DETAIL_DECL_END_TOKEN:
        fIsInMarkup = false;
        return;
      case DTD_DETAIL_END_OF_SOURCE_TOKEN: {
        // Only the end of the bottom level is the end of the whole input. The end of an entity
        // just returns reading to the level that referred to it.
        if (fLevels.size() <= 1) return;
        // Fetched before the pop, which destroys the tokenizer that holds the flag.
        bool declSep = Top()->IsPERefInDeclSep();
        fLevels.pop_back();
        // The entity was referenced between declarations, yet a declaration is still open at its
        // end. Such an entity must contain complete declarations, for example not "<!ELEMENT a"
        // with the rest supplied by the outer text.
        if (declSep && fIsInMarkup) {
          Fail(ET_PE_BETWEEN_DECLARATIONS);
          return;
        }
        continue;
      }
      case DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN: {
        // Inside a declaration, references are resolved only under petResolve, the mode set for
        // the external subset. The other modes accept them only between declarations.
        if (fIsInMarkup && fPERefTreatment != petResolve) {
          Fail(ET_PARAMETER_ENTITY_REF_NOT_ALLOWED);
          return;
        }
        const String& v = Top()->TokenValue();
        String name = v.substr(1, v.size() - 2);
        String value, pubId, sysId;
        // This preset is the answer when no handler is installed.
        TXmlErrorType result = ET_UNDEFINED_PARAMETER_ENTITY;
        if (OnResolveParameterEntity) OnResolveParameterEntity(nullptr, name, value, pubId, sysId, result);
        // In this mode an entity that cannot be supplied is not an error. Returning with the
        // reference still as the current token lets Step report it as an external reference.
        if ((result == ET_UNDEFINED_PARAMETER_ENTITY || result == ET_EXT_ENTITY_RESOURCE_NOT_FOUND) &&
            fPERefTreatment == petResolveInDeclSepSkipExt)
          return;
        if (!IsXmlWarningKind(result)) {
          Fail(result);
          return;
        }
        // The open levels are the chain of entities being expanded. If a contains "%b;" and b
        // contains "%a;", the chain on reaching the second reference is a, b, so a is found again
        // and the expansion stops.
        for (const TLevel& l : fLevels)
          if (l.name == name) {
            Fail(ET_RECURSIVE_REFERENCE, name);
            return;
          }
        String text;
        // XML pads a replacement text in the DTD with one space on each side, so it cannot merge
        // with its neighbours. The leading space is left out after white space and directly after
        // another reference, whose own text already ended in a space. With the value "x", the
        // result is " x " after a name but "x " after a blank.
        if (before != DTD_DETAIL_WHITESPACE_TOKEN && before != DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN) text = u" ";
        text += value;
        text += u" ";
        fExpandedChars += text.size();
        // The recursion test does not catch entities that merely multiply: if each of ten entities
        // refers twice to the one before it, no name repeats in the chain, yet the first is
        // expanded about a thousand times. The two counters are therefore not lowered when a level
        // is popped. The depth test counts the bottom level too, so at most XML_MAX_ENTITY_DEPTH
        // entities can be open at once.
        if (static_cast<int>(fLevels.size()) > XML_MAX_ENTITY_DEPTH || ++fExpansions > XML_MAX_ENTITY_EXPANSIONS ||
            fExpandedChars > XML_MAX_ENTITY_EXPANDED_CHARS) {
          Fail(ET_RECURSIVE_REFERENCE, XML_ENTITY_LIMIT_CLUE);
          return;
        }
        try {
          // Top() must still be the referring level here; after the push it would be the entity
          // itself.
          String resolvedSys = ResolveRelativeUriOrSelf(Top()->Uri(), sysId);
          TLevel level;
          // A replacement text is read in one go: no buffer larger than its bytes.
          Integer bufSize = static_cast<Integer>(std::min<size_t>(static_cast<size_t>(fBufSize), text.size() * 2));
          level.source = std::make_unique<TXmlSimpleInputSource>(text, pubId, resolvedSys, bufSize, 0, 0, 0, 0, 0);
          // The tokenizer holds a raw pointer to the source. Moving the level into the vector
          // moves only the owning pointers, so that address stays valid. The flag records whether
          // the reference stood between declarations and is read again when the level ends.
          level.tokenizer = std::make_unique<TXmlDtdDetailTokenizer>(level.source.get(), !fIsInMarkup);
          level.name = name;
          fLevels.push_back(std::move(level));
        } catch (const Exception&) {
          Fail(ET_EXT_PARAMETER_ENTITY_RESOURCE_NOT_FOUND);
          return;
        }
        continue;
      }
      default:
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// Subset tokenizers

TXmlCustomSubsetTokenizer::TXmlCustomSubsetTokenizer(TXmlSimpleInputSource* AInputSource,
                                                     TDomPERepository* APERepository)
    : fPERepository(APERepository) {
  if (!AInputSource || !APERepository) throw ENot_Supported_Err(u"Not supported error.");
  fPE = std::make_unique<TXmlDtdDetailPETokenizer>(AInputSource, true);
  // The tokenizer is owned by this object, so the captured pointer lives as long as the callback
  // can be called.
  fPE->OnResolveParameterEntity = [this](TObject*, const String& name, String& value, String& pub, String& sys,
                                         TXmlErrorType& error) { ResolveParameterEntity(name, value, pub, sys, error); };
  // When the detail tokenizer does not stand at the start of its source, the subset begins at its
  // end, and a loop that tests for that token does not run.
  fTokenType = fPE->TokenType() == DTD_DETAIL_START_OF_SOURCE_TOKEN ? DTD_ABSTRACT_START_OF_SOURCE_TOKEN
                                                                    : DTD_ABSTRACT_END_OF_SOURCE_TOKEN;
  fErrorType = fPE->ErrorType();
}

TXmlCustomSubsetTokenizer::~TXmlCustomSubsetTokenizer() = default;

String TXmlCustomSubsetTokenizer::EntityDeclBaseUri() const {
  return fTokenType == DTD_ABSTRACT_ENTITY_DECL_TOKEN || fTokenType == DTD_ABSTRACT_PARAMETER_ENTITY_DECL_TOKEN
             ? fEntityDeclBaseUri
             : String();
}

void TXmlCustomSubsetTokenizer::ResolveParameterEntity(const String& Name, String& Value, String& PubId,
                                                       String& SysId, TXmlErrorType& Error) {
  // Listeners hear of the reference before it is resolved, so they are told even when the lookup
  // fails. References inside quoted entity values go straight to the repository and do not pass
  // through here.
  if (OnPEReference) OnPEReference(this, this);
  Error = fPERepository->ResolvePE(Name, AcceptExtEntity(), Value, PubId, SysId);
}

// Moves one detail token on and returns false only for a fatal error, which is then already stored
// with its clue. The declaration methods can therefore simply return.
bool TXmlCustomSubsetTokenizer::Adv() {
  fPE->Next();
  if (IsXmlFatalKind(fPE->ErrorType())) {
    Fail(fPE->ErrorType(), fPE->Clue());
    return false;
  }
  return true;
}

void TXmlCustomSubsetTokenizer::SkipWs() {
  while (fPE->TokenType() == DTD_DETAIL_WHITESPACE_TOKEN)
    if (!Adv()) return;
}

// Steps past the current token and then past white space. With requireWs, the very next token must
// be white space. If it is not, the result is false and fErrorType is left alone, so the error
// that the declaration method set at its start is the one reported. Padding around an expanded
// entity counts as white space.
bool TXmlCustomSubsetTokenizer::NextNonWs(bool requireWs) {
  if (!Adv()) return false;
  if (requireWs && fPE->TokenType() != DTD_DETAIL_WHITESPACE_TOKEN) return false;
  while (fPE->TokenType() == DTD_DETAIL_WHITESPACE_TOKEN)
    if (!Adv()) return false;
  return true;
}

void TXmlCustomSubsetTokenizer::Next() {
  // The signal of the previous token dies here, so whoever needs it longer must copy it before
  // calling Next().
  fCurrentSignal.reset();
  // One ATTLIST can define many attributes, but each token carries one signal. The remaining
  // definitions are handed out first, without reading any further input.
  if (!fPendingAttrDefs.empty() && DeliverAttrDef()) return;
  while (!Step()) {
  }
}

// Handles one detail token or one whole declaration. True means there is a token to report; false
// means the input was consumed but has nothing to show, such as the opening of an INCLUDE section,
// and Next() must go on.
bool TXmlCustomSubsetTokenizer::Step() {
  fPE->Next();
  if (fPE->ErrorType() != ET_NONE) {
    fTokenType = DTD_ABSTRACT_INVALID_MARKUP_TOKEN;
    Fail(fPE->ErrorType(), fPE->Clue());
    return true;
  }
  Fail(ET_NONE);
  switch (fPE->TokenType()) {
    case DTD_DETAIL_COMMENT_TOKEN:
      fTokenType = DTD_ABSTRACT_COMMENT_TOKEN;
      MakeSignal<TXmlCommentSignal>()->Data = fPE->TokenValue();
      return true;
    case DTD_DETAIL_WHITESPACE_TOKEN:
      fTokenType = DTD_ABSTRACT_IGNORABLE_WHITESPACE_TOKEN;
      return true;
    case DTD_DETAIL_END_OF_SOURCE_TOKEN:
      fTokenType = DTD_ABSTRACT_END_OF_SOURCE_TOKEN;
      // Each entry is a conditional section that was opened but has not met its "]]>".
      if (!fCondSectStartPEName.empty()) Fail(ET_UNCLOSED_CONDITIONAL_SECTION, u"]]>");
      return true;
    case DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN: {
      fTokenType = DTD_ABSTRACT_EXT_PARAMETER_ENTITY_REF_TOKEN;
      const String& v = fPE->TokenValue();
      MakeSignal<TXmlExternalPEReferenceSignal>()->ParameterEntityName = v.substr(1, v.size() - 2);
      return true;
    }
    case DTD_DETAIL_PI_TARGET_TOKEN:
      ProcessingInstruction();
      return true;
    case DTD_DETAIL_ATTLIST_DECL_START_TOKEN:
      AttListDecl();
      // An ATTLIST without any definition is legal but yields no signal, so it is passed over.
      if (fTokenType == DTD_ABSTRACT_ATTLIST_DECL_TOKEN && fErrorType == ET_NONE && !fCurrentSignal) return false;
      return true;
    case DTD_DETAIL_ELEMENT_DECL_START_TOKEN:
      ElementDecl();
      return true;
    case DTD_DETAIL_ENTITY_DECL_START_TOKEN:
      EntityDecl();
      return true;
    case DTD_DETAIL_NOTATION_DECL_START_TOKEN:
      NotationDecl();
      return true;
    case DTD_DETAIL_COND_SECT_START_TOKEN: {
      fTokenType = DTD_ABSTRACT_CONDITIONAL_SECTION_TOKEN;
      // Conditional sections belong to the external subset and to parameter entities. The internal
      // subset switches the flag off, which leaves only the second case.
      if (!IsProcessingPE() && !fAllowConditionalSections) {
        Fail(ET_CONDITIONAL_SECTION_NOT_ALLOWED);
        return true;
      }
      // The start and bracket stacks must hold the same number of entries whenever Step returns,
      // because CloseConditionalSection pops both. Up to the push of the bracket, each failure
      // path removes only the start entry; after it, both.
      fCondSectStartPEName.push_back(fPE->CurrentPEName());
      if (!NextNonWs(false)) {
        fCondSectStartPEName.pop_back();
        return true;
      }
      // The keyword may come from an entity: in "<![%draft;[" the reference has already been
      // replaced, so draft = "INCLUDE" arrives here as an ordinary unquoted string.
      String keyword = fPE->TokenType() == DTD_DETAIL_UNQUOTED_STRING_TOKEN ? fPE->TokenValue() : String();
      if (keyword != u"INCLUDE" && keyword != u"IGNORE") {
        fCondSectStartPEName.pop_back();
        Fail(ET_INVALID_CONDITIONAL_SECTION);
        return true;
      }
      if (!NextNonWs(false) || fPE->TokenType() != DTD_DETAIL_COND_SECT_OPENER_TOKEN) {
        fCondSectStartPEName.pop_back();
        if (fErrorType == ET_NONE) Fail(ET_INVALID_CONDITIONAL_SECTION, u"[");
        return true;
      }
      fCondSectBracketPEName.push_back(fPE->CurrentPEName());
      // The content of an INCLUDE section is read as normal declarations by later steps, and its
      // "]]>" arrives as a separate token. IGNORE content is skipped in one go below and closed at
      // once.
      if (keyword == u"INCLUDE") return false;
      fPE->NextEndOfIgnoredCondSect();
      if (fPE->ErrorType() != ET_NONE) {
        fCondSectStartPEName.pop_back();
        fCondSectBracketPEName.pop_back();
        fTokenType = DTD_ABSTRACT_INVALID_MARKUP_TOKEN;
        Fail(fPE->ErrorType(), fPE->Clue());
        return true;
      }
      if (fPE->TokenType() == DTD_DETAIL_COND_SECT_END_TOKEN) return CloseConditionalSection();
      fCondSectStartPEName.pop_back();
      fCondSectBracketPEName.pop_back();
      Fail(ET_INVALID_CONDITIONAL_SECTION);
      return true;
    }
    case DTD_DETAIL_COND_SECT_END_TOKEN:
      fTokenType = DTD_ABSTRACT_CONDITIONAL_SECTION_TOKEN;
      return CloseConditionalSection();
    default:
      fTokenType = DTD_ABSTRACT_INVALID_MARKUP_TOKEN;
      Fail(ET_INVALID_MARKUP_DECL);
      return true;
  }
}

bool TXmlCustomSubsetTokenizer::CloseConditionalSection() {
  fTokenType = DTD_ABSTRACT_CONDITIONAL_SECTION_TOKEN;
  if (fCondSectStartPEName.empty()) {
    Fail(ET_INVALID_CONDITIONAL_SECTION);
    return true;
  }
  // The "<![", the "[" and the "]]>" of one section must all come from the same entity. Both
  // entries are popped before the comparison, so a badly nested section is still closed and the
  // enclosing one stays matched.
  String start = fCondSectStartPEName.back(), bracket = fCondSectBracketPEName.back();
  fCondSectStartPEName.pop_back();
  fCondSectBracketPEName.pop_back();
  if (start != bracket) {
    Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_CONDITIONAL_SECTION, u"[");
    return true;
  }
  if (start != fPE->CurrentPEName()) {
    Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_CONDITIONAL_SECTION, u"]]>");
    return true;
  }
  return false;
}

void TXmlCustomSubsetTokenizer::ProcessingInstruction() {
  fTokenType = DTD_ABSTRACT_PI_TOKEN;
  String target = fPE->TokenValue(), data;
  if (!Adv()) return;
  if (fPE->TokenType() == DTD_DETAIL_PI_CONTENT_TOKEN) {
    // With no white space after the target, the content must be empty, as in "<?x?>".
    if (!fPE->TokenValue().empty()) return Fail(ET_MISSING_WHITE_SPACE, u" ");
  } else if (fPE->TokenType() == DTD_DETAIL_WHITESPACE_TOKEN) {
    if (!Adv()) return;
    if (fPE->TokenType() != DTD_DETAIL_PI_CONTENT_TOKEN) return Fail(ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?>");
    data = fPE->TokenValue();
  } else {
    return Fail(ET_UNCLOSED_PROCESSING_INSTRUCTION, u"?>");
  }
  auto* s = MakeSignal<TXmlProcessingInstructionSignal>();
  s->Target = target;
  s->Data = data;
}

void TXmlCustomSubsetTokenizer::ElementDecl() {
  fTokenType = DTD_ABSTRACT_ELEMENT_DECL_TOKEN;
  // The error is set in advance and withdrawn only when the end of the declaration is reached.
  // Each early return below thus reports an invalid declaration without having to say so; the
  // other declaration methods work the same way.
  Fail(ET_INVALID_ELEMENT_DECL);
  String startEntity = fPE->CurrentPEName();
  if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
  String name = fPE->TokenValue();
  if (!NextNonWs(true)) return;
  String spec;
  bool improperGroup = false;
  fOpeningBracketPEName.clear();
  for (;;) {
    auto t = fPE->TokenType();
    if (t == DTD_DETAIL_DECL_END_TOKEN) {
      Fail(ET_NONE);
      break;
    }
    if (t == DTD_DETAIL_END_OF_SOURCE_TOKEN) break;
    const String& v = fPE->TokenValue();
    if (t == DTD_DETAIL_OPERATOR_TOKEN && v == u"(") {
      // Remembers which entity each open parenthesis came from. The matching one must come from
      // the same entity, so "(a|b" in the outer text closed by a ")" from "%p;" counts as improper
      // nesting.
      fOpeningBracketPEName.push_back(fPE->CurrentPEName());
    } else if (t == DTD_DETAIL_OPERATOR_TOKEN && !v.empty() && v[0] == u')') {
      if (fOpeningBracketPEName.empty() || fOpeningBracketPEName.back() != fPE->CurrentPEName())
        improperGroup = true;
      if (!fOpeningBracketPEName.empty()) fOpeningBracketPEName.pop_back();
    }
    // White space tokens are added as well, so the content model keeps its spacing, with entity
    // text already in place.
    spec += v;
    if (!Adv()) return;
  }
  if (improperGroup) Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_PARENTHESIZED_GROUP);
  if (fPE->CurrentPEName() != startEntity && !IsXmlFatalKind(fErrorType)) Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_DECL);
  // Errors below fatal do not suppress the signal: the declaration is still passed on together
  // with the error.
  if (IsXmlFatalKind(fErrorType)) return;
  auto* s = MakeSignal<TXmlElementTypeDeclarationSignal>();
  s->ElementName = name;
  s->Data = spec;
  s->IsDeclaredInPE = IsProcessingPE();
}

void TXmlCustomSubsetTokenizer::AttListDecl() {
  fTokenType = DTD_ABSTRACT_ATTLIST_DECL_TOKEN;
  Fail(ET_INVALID_ATTRIBUTE_DECL);
  String startEntity = fPE->CurrentPEName();
  if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
  fAttDeclElementType = fPE->TokenValue();
  String defs;
  for (;;) {
    if (!Adv()) return;
    auto t = fPE->TokenType();
    if (t == DTD_DETAIL_DECL_END_TOKEN) {
      Fail(ET_NONE);
      break;
    }
    if (t == DTD_DETAIL_END_OF_SOURCE_TOKEN) break;
    // The definitions are first joined into one flat text with all references expanded, because
    // one definition may be spread over several entities. Quoted values keep their quotes, which
    // ParseAttrDef needs.
    defs += fPE->TokenValue();
  }
  if (fPE->CurrentPEName() != startEntity && !IsXmlFatalKind(fErrorType)) Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_DECL);
  if (!IsXmlName(fAttDeclElementType) && !IsXmlFatalKind(fErrorType)) Fail(ET_INVALID_ATTLIST_DECL_NAME);
  if (IsXmlFatalKind(fErrorType)) return;
  // Called once for each ATTLIST declaration, not for each attribute, which lets the reader notice
  // a second list for the same element.
  if (OnProcessingAttListDecl) OnProcessingAttListDecl(this, fAttDeclElementType, this);
  fPendingAttrDefs = defs;
  // Delivers the first definition now; later calls of Next() fetch the others.
  DeliverAttrDef();
}

namespace {
// One attribute definition from the front of text; false on any failure.
struct TAttrDef {
  String name, enumeration, defaultValue;
  TXmlDataType type = AS_STRING_DATATYPE;
  TDomAttrValueConstraint constraint = AVC_DEFAULT;
  bool isEnum = false;
};

// Reads from position i and leaves it just behind the definition. For "a (x|y) 'x' b CDATA
// #IMPLIED" the first call gives the name a, the enumeration "(x|y)" and the default x, and stops
// at the blank before b. After a failure, i has no useful meaning.
bool ParseAttrDef(const String& t, size_t& i, TAttrDef& d) {
  size_t n = t.size();
  auto skip = [&] {
    while (i < n && IsXmlWhiteSpace(t[i])) ++i;
  };
  auto word = [&] {
    size_t s = i;
    while (i < n && !IsXmlWhiteSpace(t[i])) ++i;
    return t.substr(s, i - s);
  };
  auto needWs = [&] {
    if (i >= n || !IsXmlWhiteSpace(t[i])) return false;
    skip();
    return true;
  };
  skip();
  d.name = word();
  if (d.name.empty()) return false;
  skip();
  if (i >= n) return false;
  // A list without a keyword is a plain enumeration, whose values are name tokens.
  bool enumerated = t[i] == u'(';
  if (enumerated) {
    d.type = AS_NMTOKEN_DATATYPE;
  } else {
    // A word runs to the next white space, so "NOTATION(a)" is read as one word, matches no
    // keyword and is rejected.
    String k = word();
    static const std::pair<const char16_t*, TXmlDataType> kTypes[] = {
        {u"CDATA", AS_STRING_DATATYPE}, {u"ID", AS_ID_DATATYPE},       {u"IDREF", AS_IDREF_DATATYPE},
        {u"IDREFS", AS_IDREFS_DATATYPE}, {u"ENTITY", AS_ENTITY_DATATYPE}, {u"ENTITIES", AS_ENTITIES_DATATYPE},
        {u"NMTOKEN", AS_NMTOKEN_DATATYPE}, {u"NMTOKENS", AS_NMTOKENS_DATATYPE}, {u"NOTATION", AS_NOTATION_DATATYPE}};
    bool found = false;
    for (auto& [kw, ty] : kTypes)
      if (k == kw) d.type = ty, found = true;
    if (!found) return false;
    skip();
  }
  if (enumerated || d.type == AS_NOTATION_DATATYPE) {
    if (i >= n || t[i] != u'(') return false;
    size_t close = t.find(u')', i);
    if (close == String::npos) return false;
    d.enumeration = t.substr(i, close - i + 1);
    d.isEnum = true;
    i = close + 1;
    if (!needWs()) return false;
  }
  if (i >= n) return false;
  if (t[i] == u'#') {
    String k = word();
    if (k == u"#REQUIRED") {
      d.constraint = AVC_REQUIRED;
      return true;
    }
    if (k == u"#IMPLIED") {
      d.constraint = AVC_IMPLIED;
      return true;
    }
    if (k != u"#FIXED") return false;
    d.constraint = AVC_FIXED;
    // Only #FIXED goes on to a quoted value; #REQUIRED and #IMPLIED have already returned without
    // one.
    if (!needWs()) return false;
  } else {
    d.constraint = AVC_DEFAULT;
  }
  if (i >= n || (t[i] != u'"' && t[i] != u'\'')) return false;
  // Looks for the same kind of quote that opened the value, so the other kind may appear inside
  // it.
  size_t close = t.find(t[i], i + 1);
  if (close == String::npos) return false;
  d.defaultValue = t.substr(i + 1, close - i - 1);
  i = close + 1;
  // The next definition begins only after white space.
  return i >= n || IsXmlWhiteSpace(t[i]);
}
}  // namespace

bool TXmlCustomSubsetTokenizer::DeliverAttrDef() {
  String text = TrimWhiteSpace(fPendingAttrDefs);
  // Cleared before parsing, so a malformed definition also discards everything behind it: there is
  // no reliable point at which to resume.
  fPendingAttrDefs.clear();
  if (text.empty()) return false;
  fTokenType = DTD_ABSTRACT_ATTLIST_DECL_TOKEN;
  Fail(ET_NONE);
  TAttrDef d;
  size_t i = 0;
  if (!ParseAttrDef(text, i, d)) {
    Fail(ET_INVALID_ATTRIBUTE_DECL);
    return true;
  }
  // What is left waits for the next call. When only white space remains, that call returns false
  // and Next() reads on.
  fPendingAttrDefs = text.substr(i);
  auto* s = MakeSignal<TXmlAttributeDefinitionSignal>();
  s->AttributeName = d.name;
  s->AttributeType = d.type;
  s->Constraint = d.constraint;
  s->DefaultValue = d.defaultValue;
  s->ElementName = fAttDeclElementType;
  // The detail tokenizer has not moved since the end of the ATTLIST, so this is still right for
  // definitions delivered later.
  s->IsDeclaredInPE = IsProcessingPE();
  if (d.isEnum) {
    bool failed = false;
    String inner = UnwrapParenthesized(d.enumeration, failed);
    String trimmed = TrimWhiteSpace(inner);
    // Rejects an empty list and one that ends in a bar, such as "(a|b|)". The signal already made
    // must be dropped, or the error would travel with half a definition.
    if (failed || trimmed.empty() || trimmed.back() == u'|') {
      fCurrentSignal.reset();
      fPendingAttrDefs.clear();
      Fail(ET_INVALID_ATTRIBUTE_DECL);
      return true;
    }
    size_t p = 0;
    for (;;) {
      size_t bar = inner.find(u'|', p);
      // Splits at the bars and trims each part: "(x | y)" gives "x" and "y". Without a further
      // bar, the rest of the text is the last part.
      s->Enumeration.push_back(TrimWhiteSpace(StringView(inner).substr(p, bar == String::npos ? String::npos : bar - p)));
      if (bar == String::npos) break;
      p = bar + 1;
    }
  }
  return true;
}

// Replaces "%name;" inside a quoted entity value: with b = "X", "a%b;c" becomes "aXc". A percent
// sign that does not begin a complete reference is copied as it is. On an error the value is left
// unchanged, since the result is moved in only at the end.
TXmlErrorType TXmlCustomSubsetTokenizer::ResolvePEsInValue(String& value) {
  bool allowed = AllowPEsInMarkup() || IsProcessingPE();
  String out;
  size_t i = 0, n = value.size();
  while (i < n) {
    char16_t c = value[i];
    if (c == u'%' && i + 1 < n && IsXmlNameStartChar(value[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsXmlNameChar(value[j])) ++j;
      if (j < n && value[j] == u';') {
        if (!allowed) return ET_PARAMETER_ENTITY_REF_NOT_ALLOWED;
        String v, pub, sys;
        TXmlErrorType r = fPERepository->ResolvePE(value.substr(i + 1, j - i - 1), true, v, pub, sys);
        if (r != ET_NONE) return r;
        // Inserted without padding, unlike references between tokens, and not scanned again. A
        // value declared by EntityDecl had its own references replaced before it was stored.
        out += v;
        // Values built from earlier values can double at each declaration, so the length is tested
        // after each insertion.
        if (out.size() > XML_MAX_ENTITY_EXPANDED_CHARS) {
          fClue = XML_ENTITY_LIMIT_CLUE;
          return ET_RECURSIVE_REFERENCE;
        }
        i = j + 1;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  value = std::move(out);
  return ET_NONE;
}

void TXmlCustomSubsetTokenizer::EntityDecl() {
  fTokenType = DTD_ABSTRACT_ENTITY_DECL_TOKEN;
  Fail(ET_INVALID_ENTITY_DECL);
  // Taken at the start of the declaration, while the source that contains it is current; a
  // relative system identifier is resolved against it.
  fEntityDeclBaseUri = fPE->Uri();
  String startEntity = fPE->CurrentPEName();
  if (!NextNonWs(true)) return;
  bool isPE = false;
  if (fPE->TokenType() == DTD_DETAIL_KEYWORD_TOKEN && fPE->TokenValue() == u"%") {
    isPE = true;
    fTokenType = DTD_ABSTRACT_PARAMETER_ENTITY_DECL_TOKEN;
    Fail(ET_INVALID_PARAMETER_ENTITY_DECL);
    if (!NextNonWs(true)) return;
  }
  if (fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
  String name = fPE->TokenValue();
  if (!NextNonWs(true)) return;
  String value, escaped, pubId, sysId, notation;
  bool hasValue = false;
  auto declEnd = [&] {
    if (fPE->TokenType() == DTD_DETAIL_DECL_END_TOKEN) Fail(ET_NONE);
  };
  auto literal = [&](String& out) {
    if (fPE->TokenType() != DTD_DETAIL_QUOTED_STRING_TOKEN) return false;
    out = StripQuotes(fPE->TokenValue());
    return true;
  };
  if (fPE->TokenType() == DTD_DETAIL_QUOTED_STRING_TOKEN) {
    hasValue = true;
    value = StripQuotes(fPE->TokenValue());
    // Runs before the entity is added, so a value that refers to its own name finds either an
    // earlier declaration or none at all, and cannot loop.
    TXmlErrorType r = ResolvePEsInValue(value);
    if (!IsXmlWarningKind(r)) {
      String clue = fClue;
      return Fail(r, clue);
    }
    // The repository receives the plain value, while the signal carries the one with its quotes
    // escaped.
    escaped = EscapeQuotes(value);
    if (!NextNonWs(false)) return;
    declEnd();
    if (fErrorType != ET_NONE) return;
    if (isPE) {
      bool added;
      try {
        added = fPERepository->Add(name, value);
      } catch (const Exception&) {
        return Fail(ET_INVALID_PARAMETER_ENTITY_DECL);
      }
      if (!added) Fail(ET_DOUBLE_PARAMETER_ENTITY_DECL);
    }
  } else if (fPE->TokenType() == DTD_DETAIL_UNQUOTED_STRING_TOKEN &&
             (fPE->TokenValue() == u"SYSTEM" || fPE->TokenValue() == u"PUBLIC")) {
    bool isPublic = fPE->TokenValue() == u"PUBLIC";
    if (!NextNonWs(true)) return;
    if (isPublic) {
      if (!literal(pubId) || !IsXmlPubidChars(pubId)) return;
      if (!Adv()) return;
      // Keeps the error set at the start and only adds the missing blank as the clue.
      if (fPE->TokenType() != DTD_DETAIL_WHITESPACE_TOKEN) return Fail(fErrorType, u" ");
      SkipWs();
    }
    if (!literal(sysId) || !IsXmlSystemLiteral(sysId)) return;
    if (isPE) {
      if (!NextNonWs(false)) return;
      declEnd();
      if (fErrorType != ET_NONE) return;
      if (IsUriReference(sysId)) {
        if (sysId.find(u'#') != String::npos) Fail(ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER, sysId);
      } else {
        Fail(ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE, sysId);
      }
      try {
        // The result is not needed: if the name is already known, the earlier declaration stays in
        // force. The constructor of the entity throws on a bad name or identifier, which becomes a
        // declaration error below.
        fPERepository->Add(name, fEntityDeclBaseUri, pubId, sysId);
      } catch (const Exception&) {
        return Fail(ET_INVALID_PARAMETER_ENTITY_DECL);
      }
    } else {
      if (!Adv()) return;
      // NDATA is looked for only after white space, and only for general entities; a parameter
      // entity cannot be unparsed.
      if (fPE->TokenType() == DTD_DETAIL_WHITESPACE_TOKEN) {
        SkipWs();
        if (fPE->TokenType() == DTD_DETAIL_UNQUOTED_STRING_TOKEN && fPE->TokenValue() == u"NDATA") {
          if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
          notation = fPE->TokenValue();
          if (!IsXmlName(notation)) return;
          if (!NextNonWs(false)) return;
        }
      }
      declEnd();
      if (fErrorType != ET_NONE) return;
    }
  } else {
    return;
  }
  if (fPE->CurrentPEName() != startEntity && !IsXmlFatalKind(fErrorType)) Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_DECL);
  if (IsXmlFatalKind(fErrorType)) return;
  if (isPE) {
    auto* s = MakeSignal<TXmlParameterEntityDeclarationSignal>();
    s->EntityName = name;
    s->EntityValue = hasValue ? escaped : String();
    s->PublicId = pubId;
    s->SystemId = sysId;
    s->BaseUri = fEntityDeclBaseUri;
  } else {
    auto* s = MakeSignal<TXmlEntityDeclarationSignal>();
    s->EntityName = name;
    s->EntityValue = escaped;
    s->PublicId = pubId;
    s->SystemId = sysId;
    s->NotationName = notation;
    s->BaseUri = fEntityDeclBaseUri;
    s->IsDeclaredInPE = IsProcessingPE();
  }
}

void TXmlCustomSubsetTokenizer::NotationDecl() {
  fTokenType = DTD_ABSTRACT_NOTATION_DECL_TOKEN;
  Fail(ET_INVALID_NOTATION_DECL);
  String startEntity = fPE->CurrentPEName();
  if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
  String name = fPE->TokenValue(), pubId, sysId;
  if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_UNQUOTED_STRING_TOKEN) return;
  String kw = fPE->TokenValue();
  auto isEnd = [&] { return fPE->TokenType() == DTD_DETAIL_DECL_END_TOKEN; };
  if (kw == u"SYSTEM") {
    if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_QUOTED_STRING_TOKEN) return;
    sysId = StripQuotes(fPE->TokenValue());
    if (!NextNonWs(false) || !isEnd()) return;
  } else if (kw == u"PUBLIC") {
    if (!NextNonWs(true) || fPE->TokenType() != DTD_DETAIL_QUOTED_STRING_TOKEN) return;
    pubId = StripQuotes(fPE->TokenValue());
    if (!IsXmlPubidChars(pubId)) return;
    if (!Adv()) return;
    // A notation, unlike an entity, may have a public identifier alone, so the declaration may end
    // here.
    if (!isEnd()) {
      if (fPE->TokenType() != DTD_DETAIL_WHITESPACE_TOKEN) return;
      SkipWs();
      if (!isEnd()) {
        if (fPE->TokenType() != DTD_DETAIL_QUOTED_STRING_TOKEN) return;
        sysId = StripQuotes(fPE->TokenValue());
        if (!NextNonWs(false) || !isEnd()) return;
      }
    }
  } else {
    return;
  }
  Fail(ET_NONE);
  if (fPE->CurrentPEName() != startEntity) Fail(ET_PE_NOT_PROPERLY_NESTED_WITH_DECL);
  // Checked only while no nesting error is set, which would otherwise be overwritten. Problems
  // with the URI are reported, but the signal is still made.
  if (!sysId.empty() && fErrorType == ET_NONE) {
    if (IsUriReference(sysId)) {
      if (sysId.find(u'#') != String::npos) Fail(ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER, sysId);
    } else {
      Fail(ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE, sysId);
    }
  }
  auto* s = MakeSignal<TXmlNotationDeclarationSignal>();
  s->NotationName = name;
  s->PublicId = pubId;
  s->SystemId = sysId;
  s->IsDeclaredInPE = IsProcessingPE();
}

TXmlExtSubsetTokenizer::TXmlExtSubsetTokenizer(TXmlInputSource* AInputSource, TDomPERepository* APERepository)
    : TXmlCustomSubsetTokenizer(AInputSource, APERepository) {
  fPE->SetPERefTreatment(petResolve);
  // A null source has already been rejected by the base constructor. An external subset may begin
  // with a text declaration but not with an XML declaration. In both error cases the token is set
  // to the end of the source, so that nothing is read.
  if (AInputSource->HasMalformedDecl() || AInputSource->DeclType() == DT_XML_DECLARATION) {
    fTokenType = DTD_ABSTRACT_END_OF_SOURCE_TOKEN;
    fErrorType = ET_INVALID_TEXT_DECL;
  } else if (!IsXmlVersion1(AInputSource->XmlVersion())) {
    fTokenType = DTD_ABSTRACT_END_OF_SOURCE_TOKEN;
    fErrorType = ET_XML_VERSION_NOT_SUPPORTED;
  } else {
    fTokenType = DTD_ABSTRACT_START_OF_SOURCE_TOKEN;
    fErrorType = ET_NONE;
  }
}

TXmlIntSubsetTokenizer::TXmlIntSubsetTokenizer(TXmlSimpleInputSource* AInputSource, TDomPERepository* APERepository)
    : TXmlCustomSubsetTokenizer(AInputSource, APERepository) {
  // Conditional sections remain possible inside parameter entities, which Step tests separately.
  fAllowConditionalSections = false;
  fPE->SetPERefTreatment(petResolveInDeclSep);
}

// ---------------------------------------------------------------------------
// TXmlStandardDtdReader

TXmlStandardDtdReader::TXmlStandardDtdReader(TComponent* AOwner)
    : TXmlCustomReader(AOwner), fPERepository(std::make_unique<TDomPERepository>(this)) {}

TXmlStandardDtdReader::~TXmlStandardDtdReader() = default;

// Clears all state that outlives one parse. The parse methods do not call it, so entities from the
// internal subset remain known to a following external subset, where the earlier declaration wins.
void TXmlStandardDtdReader::Prepare() {
  fAttrListDeclNames.clear();
  fPERepository->Clear();
  fXmlErrorDetected = false;
  fXmlFatalErrorDetected = false;
}

void TXmlStandardDtdReader::SendErrorNotification(TXmlErrorType XmlErrorType, IDomLocator* Location,
                                                  const String& Code, const String& Clue) {
  // The flags are set before the error is passed on, so they hold even if the notification throws.
  if (IsXmlFatalKind(XmlErrorType)) fXmlFatalErrorDetected = true;
  else if (IsXmlErrorKind(XmlErrorType)) fXmlErrorDetected = true;
  TXmlCustomReader::SendErrorNotification(XmlErrorType, Location, Code, Clue);
}

void TXmlStandardDtdReader::HandlePEReference(TObject*, IDomLocator* Locator) {
  Send<TXmlPEReferenceFoundSignal>(Locator, [](TXmlPEReferenceFoundSignal&) {});
}

void TXmlStandardDtdReader::HandleAttListDecl(TObject*, const String& S, IDomLocator* Locator) {
  if (std::find(fAttrListDeclNames.begin(), fAttrListDeclNames.end(), S) == fAttrListDeclNames.end())
    fAttrListDeclNames.push_back(S);
  else
    SendErrorNotification(ET_DOUBLE_ATTLISTDECL, Locator, S);
}

void TXmlStandardDtdReader::SendTokenizerSignal(TXmlSignal* Signal) {
  if (!Signal || !NextHandler()) return;
  // The tokenizer owns its signal and drops it at the next step, so the handler gets a clone tied
  // to this reader. The clone lives only for this call, and a handler must not keep the pointer.
  std::unique_ptr<TXmlSignal> copy(Signal->CloneSignal(this));
  NextHandler()->ProcessSignal(copy.get());
}

void TXmlStandardDtdReader::ProcessSubsetTokens(TXmlCustomSubsetTokenizer* T) {
  while (T->TokenType() != DTD_ABSTRACT_END_OF_SOURCE_TOKEN) {
    T->Next();
    // The error goes out before the signal of the same token. It is also tested on the token that
    // ends the loop, so an unclosed conditional section is still reported. An error by itself does
    // not end the loop.
    if (T->ErrorType() != ET_NONE) SendErrorNotification(T->ErrorType(), T, String(), T->Clue());
    switch (T->TokenType()) {
      case DTD_ABSTRACT_ATTLIST_DECL_TOKEN: case DTD_ABSTRACT_COMMENT_TOKEN: case DTD_ABSTRACT_ELEMENT_DECL_TOKEN:
      case DTD_ABSTRACT_ENTITY_DECL_TOKEN: case DTD_ABSTRACT_EXT_PARAMETER_ENTITY_REF_TOKEN:
      case DTD_ABSTRACT_NOTATION_DECL_TOKEN: case DTD_ABSTRACT_PARAMETER_ENTITY_DECL_TOKEN:
      case DTD_ABSTRACT_PI_TOKEN:
        SendTokenizerSignal(T->CurrentSignal());
        break;
      default:
        break;
    }
  }
}

bool TXmlStandardDtdReader::Run(TXmlCustomSubsetTokenizer* T, const std::function<void()>& sendStart) {
  T->OnPEReference = [this](TObject* s, IDomLocator* l) { HandlePEReference(s, l); };
  T->OnProcessingAttListDecl = [this](TObject* s, const String& n, IDomLocator* l) { HandleAttListDecl(s, n, l); };
  try {
    sendStart();
    // An error already present at the start, such as a bad text declaration, is reported without
    // reading any tokens; the completed signal still follows.
    if (T->ErrorType() != ET_NONE) SendErrorNotification(T->ErrorType(), T, String(), T->Clue());
    else ProcessSubsetTokens(T);
    Send<TXmlCompletedSignal>(T, [](TXmlCompletedSignal&) {});
  } catch (const std::exception&) {
    try {
      Send<TXmlAbortedSignal>(T, [](TXmlAbortedSignal&) {});
    } catch (const std::exception&) {
      // The run is over either way; the result tells the caller.
    }
  }
  // The flags count everything since the last Prepare(), so an error in the internal subset also
  // makes a following external parse return false.
  return !fXmlFatalErrorDetected && !fXmlErrorDetected;
}

bool TXmlStandardDtdReader::ParseIntSubset(TXmlSimpleInputSource* InputSource, TDomStandalone Standalone,
                                           bool ResolveExtPEs) {
  TXmlIntSubsetTokenizer t(InputSource, fPERepository.get());
  // Must be set before Run, which starts reading and resolving references.
  t.SetResolveExtPEs(ResolveExtPEs);
  return Run(&t, [&] {
    Send<TXmlStartIntDtdSignal>(&t, [&](TXmlStartIntDtdSignal& s) {
      s.SystemId = InputSource->SystemId();
      s.XmlStandalone = Standalone;
    });
  });
}

bool TXmlStandardDtdReader::ParseExtSubset(TXmlInputSource* InputSource) {
  TXmlExtSubsetTokenizer t(InputSource, fPERepository.get());
  return Run(&t, [&] {
    Send<TXmlStartExtDtdSignal>(&t, [&](TXmlStartExtDtdSignal& s) {
      s.InputEncoding = InputSource->InputEncoding();
      s.PublicId = InputSource->PublicId();
      s.SystemId = InputSource->SystemId();
      s.Version = InputSource->XmlVersion();
      s.EncodingName = InputSource->XmlEncoding();
    });
  });
}
