/*
 * Implements the links of a signal chain that is fed with the pieces of an XML document. One link
 * checks order and nesting and expands general entities, one applies the namespace rules, one
 * builds the DOM tree, and one turns DTD declarations into a model. A doctype makes the first link
 * read the internal subset into a private document, whose model then drives entity expansion and
 * default attributes. Problems go out through the signal's reader. The handlers keep state from
 * one signal to the next, so signals must come in document order.
 */
#include "nx/nrtl/dom/uRtlXmlHandlers.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <set>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/dom/uRtlXmlDtdReader.h"
#include "nx/nrtl/base/uRtlXmlRules.h"

namespace {
// Empty text answers false, so it is not taken for white space.
bool IsAllWhiteSpace(const String& s) {
  if (s.empty()) return false;
  for (char16_t c : s)
    if (!IsXmlWhiteSpace(c)) return false;
  return true;
}
}  // namespace

// ---------------------------------------------------------------------------

void TXmlForwardingHandler::SetNextHandler(TXmlCustomHandler* Value) {
  // Going on with the same handler would register it and then take the registration away again,
  // leaving a link that is not told when the handler is destroyed.
  if (fNextHandler == Value) return;
  // Linked first: when that fails, the handler still forwards where it did.
  if (Value) FreeNotification(Value);
  if (fNextHandler) RemoveFreeNotification(fNextHandler);
  fNextHandler = Value;
}

// When the next handler is destroyed first, the link is cleared here, so later signals are not
// sent to a dead object.
void TXmlForwardingHandler::Notification(TComponent* AComponent, TOperation Operation) {
  TXmlCustomHandler::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == fNextHandler) fNextHandler = nullptr;
}

// ---------------------------------------------------------------------------
// TXmlWFTestHandler

namespace {
// Builds the DTD model of a document from its declaration (internal subset only, or
// with external entities for a validity check); a subset that cannot be read stops
// the parse.
void BuildCheckedDtdModel(TDomDocument* doc, bool validity, bool reporting) {
  BuildDocumentDtdModel(doc, validity, reporting);
  // Only the aborted status stops the parse. A model left incomplete for another reason, such as
  // an external parameter entity that was not read, is still used.
  if (doc->ValidationAgent()->DtdModel()->PreparationStatus() == PS_INCOMPLETE_ABORTED)
    throw EParserException(validity ? u"Non-wellformed or invalid DTD." : u"Non-wellformed DTD.");
}

// Reads the replacement text of an entity. Its problems are reported through the
// reader of the document, at the place of the outermost reference.
class TXmlEntityContentReader : public TXmlStandardDocReader {
 public:
  TXmlEntityContentReader(TXmlCustomReader* AOuter, IDomLocator* ALocation)
      : TXmlStandardDocReader(nullptr), fOuter(AOuter), fLocation(ALocation) {}
  // The place the inner reader gives is dropped, because it counts within the replacement text.
  // Without an outer reader the report goes out through this reader, still at the place of the
  // reference.
  void SendErrorNotification(TXmlErrorType XmlErrorType, IDomLocator*, const String& Code,
                             const String& Clue) override {
    if (fOuter) fOuter->SendErrorNotification(XmlErrorType, fLocation, Code, Clue);
    else TXmlStandardDocReader::SendErrorNotification(XmlErrorType, fLocation, Code, Clue);
  }

 private:
  TXmlCustomReader* fOuter;
  IDomLocator* fLocation;
};
}  // namespace

// Hands the content signals of a replacement text back to the handler as pieces of
// the document, placed at the reference; keeps what stopped the reading.
class TXmlEntityContentSink : public TXmlCustomHandler {
 public:
  TXmlEntityContentSink(TXmlWFTestHandler* AHandler, TXmlCustomReader* AReader, IDomLocator* ALocation)
      : TXmlCustomHandler(nullptr), fHandler(AHandler), fReader(AReader), fLocation(ALocation) {}
  void ProcessSignal(TXmlSignal* Signal) override {
    // The start and end of the inner run are no part of the document. Passed on, a completed
    // signal would be judged as the end of the document, and an aborted one would reset the
    // handler in the middle of its work.
    if (SignalAs<TXmlStartDocumentFragmentSignal>(Signal) || SignalAs<TXmlCompletedSignal>(Signal) ||
        SignalAs<TXmlAbortedSignal>(Signal))
      return;
    // Reader and position become those of the reference. A reference nested in this text therefore
    // hands the same place on, and problems at any depth point at the outermost reference.
    Signal->InitFromLocator(fReader, fLocation);
    try {
      fHandler->ProcessSignal(Signal);
    } catch (...) {
      // ParseFragment reports a stop as false. ExpandEntity rethrows the exception kept here, so
      // the first cause is not replaced by a general one.
      fFailure = std::current_exception();
      throw;
    }
  }
  std::exception_ptr fFailure;

 private:
  TXmlWFTestHandler* fHandler;
  TXmlCustomReader* fReader;
  IDomLocator* fLocation;
};

// Goes back to waiting for a start signal. fStandalone and fBaseUri keep their old values, since
// the next document start overwrites both.
void TXmlWFTestHandler::Reset() {
  fActivityStatus = asInactive;
  fDoctypeFound = false;
  fRootProcessingStatus = rsBeforeRoot;
  fPrefixStack.clear();
  fTagStack.clear();
  fBadElementName = false;
  FreeDtdHolder();
}

// Null until ReadInternalSubset has made the holder, so callers must test it. The model belongs to
// the holder: a pointer taken here, such as the one put into the doctype signal, ends with
// FreeDtdHolder().
TDtdModel* TXmlWFTestHandler::DtdModel() const {
  return fDtdHolder ? fDtdHolder->ValidationAgent()->DtdModel() : nullptr;
}

// Drops the model together with what depends on it: the open expansions, the start tag waiting for
// defaults and the character total. Because the total starts again here and not when an entity is
// left, its bound covers a whole document.
void TXmlWFTestHandler::FreeDtdHolder() {
  fDtdHolder.reset();
  fHasExternalId = false;
  fExpanding.clear();
  fExpansionDepths.clear();
  fExpandedChars = 0;
  fOpenStartTag.reset();
  fOpenTagAttributes.clear();
}

bool TXmlWFTestHandler::StandaloneRulesApply() const {
  // The well-formedness form of "Entity Declared" (XML 1.0, 4.1).
  if (fStandalone == STANDALONE_YES || !fDoctypeFound) return true;
  // A declaration may stand in the external subset, which is not read here, so a missing one
  // proves nothing. With standalone="yes" the line above has already answered true.
  if (fHasExternalId) return false;
  TDtdModel* m = DtdModel();
  // Parameter-entity references in the internal subset may hide declarations as well. A subset
  // with plain declarations alone, like one that has no model, leaves the strict rule in force.
  return !m || !m->PEsInIntSubset();
}

// Builds the model used for entities and defaults. fHasExternalId is set before anything can end
// the method early, so StandaloneRulesApply() has its answer even when no model comes about.
void TXmlWFTestHandler::ReadInternalSubset(TXmlDoctypeSignal* Signal) {
  FreeDtdHolder();
  fHasExternalId = !Signal->PublicId.empty() || !Signal->SystemId.empty();
  TXmlCustomReader* reader = Signal->Reader();
  TDomImplementation* impl = reader ? reader->DOMImpl() : nullptr;
  if (!impl) return;
  // The model needs a document to live in. This private one serves that purpose and stays apart
  // from any tree that a handler further down the chain builds.
  fDtdHolder.reset(NxCreate<TDomDocument>(impl));
  fDtdHolder->SetDocumentUri(fBaseUri);
  fDtdHolder->SetXmlStandalone(fStandalone);
  auto* decl = NxCreate<TDomDocumentTypeDecl>(fDtdHolder.get(), Signal->DoctypeName, Signal->PublicId,
                                              Signal->SystemId, Signal->Data);
  // The subset text is handed over on its own, so the place where it began in the document has to
  // be carried along.
  decl->SetIntSubsetStartByteNumber(Signal->IntSubsetStartByteNumber);
  decl->SetIntSubsetStartCharNumber(Signal->IntSubsetStartCharNumber);
  decl->SetIntSubsetStartColumn(Signal->IntSubsetStartColumn);
  decl->SetIntSubsetStartLine(Signal->IntSubsetStartLine);
  fDtdHolder->AppendChild(decl);
  // Throws when the subset cannot be read, so the check of the defaults below runs on a model that
  // was not aborted.
  BuildCheckedDtdModel(fDtdHolder.get(), false, reader->ErrorReportingEnabled());
  CheckAttributeDefaults(Signal);
}

void TXmlWFTestHandler::CheckAttributeDefaults(TXmlDoctypeSignal* Signal) {
  TDtdModel* m = DtdModel();
  if (!m) return;
  // The entities a default value refers to, through the texts of the internal entities
  // it names too: each must be declared before the attribute-list declaration (where the
  // well-formedness form of "Entity Declared" applies) and none may be external (XML 1.0,
  // 3.1 "No External Entity References"), whether or not an element takes the default.
  const bool standalone = StandaloneRulesApply();
  std::set<String> looked;  // the entities of the present default looked at already
  // The lambda gets itself as an argument because it cannot call itself by name. AKey stays the
  // key of the attribute declaration at every depth: with key 5, an entity of key 3 passes, while
  // one of key 7 counts as declared too late, even when another entity's text names it.
  auto check = [&](auto& self, const String& AText, Int64 AKey) -> TXmlErrorType {
    for (size_t amp = AText.find(u'&'); amp != String::npos; amp = AText.find(u'&', amp + 1)) {
      const size_t semi = AText.find(u';', amp);
      if (semi == String::npos) break;
      // Both ends are included: in "a&x;b" the ampersand is at 1 and the semicolon at 3, which
      // gives "&x;" and, with both ends cut off, the name "x".
      const StringView ref = StringView(AText).substr(amp, semi - amp + 1);
      if (!IsXmlEntityRef(ref)) continue;
      const String name(ref.substr(1, ref.size() - 2));
      if (IsXmlPredefinedEntityName(name)) continue;
      TDtdEntityDecl* d = m->FindEntityDecl(name);
      if (!d) {
        if (standalone) return ET_UNDEFINED_ENTITY_WFC;
        continue;
      }
      if (d->EntityType() != DTD_INTERNAL_ENTITY) return ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY;
      if (d->Key() > AKey && standalone) return ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC;
      // Each entity once: circles are reported where the entity is used, and texts that
      // name one entity many times are not read again.
      if (looked.insert(name).second)
        if (TXmlErrorType k = self(self, d->ReplacementText(), AKey); k != ET_NONE) return k;
    }
    return ET_NONE;
  };
  TDtdNamedObjectMap* collections = m->AttDeclCollections();
  for (int i = 0; i < collections->Length(); ++i) {
    auto* c = static_cast<TDtdAttDeclCollection*>(collections->Item(i));
    for (int j = 0; j < c->AttributeDecls()->Length(); ++j) {
      auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(j));
      if (d->ConstraintType() != AVC_DEFAULT && d->ConstraintType() != AVC_FIXED) continue;
      if (d->DefaultValue().find(u'&') == String::npos) continue;
      // Emptied for each default, because an entity that was early enough for one attribute may be
      // too late for another.
      looked.clear();
      // The first problem found stands for the whole default value; the loop then goes on with the
      // next attribute.
      if (TXmlErrorType k = check(check, d->DefaultValue(), d->Key()); k != ET_NONE)
        SendErrorNotification(Signal->Reader(), k, Signal, d->DefaultValue(), String());
    }
  }
}

// Opens an entity for expansion. After ET_NONE the caller must pop both fExpanding and
// fExpansionDepths; after an error nothing was pushed and nothing may be popped.
TXmlErrorType TXmlWFTestHandler::EnterEntity(const String& Name, size_t TextSize, String& Clue) {
  Clue.clear();
  // Looked at before the bounds, so a circle is reported with an empty clue even if a bound would
  // be hit as well.
  if (std::find(fExpanding.begin(), fExpanding.end(), Name) != fExpanding.end()) return ET_RECURSIVE_REFERENCE;
  // Added for each expansion and not taken back on leaving, which bounds many short expansions as
  // well as deep ones. An entity of 1,000 code units is refused at its 8,389th use, since
  // 8,389,000 is more than 8,388,608.
  fExpandedChars += TextSize;
  // Tested before the push: 64 entities may be open at once, and the 65th is refused.
  if (fExpanding.size() >= static_cast<size_t>(XML_MAX_ENTITY_DEPTH) ||
      fExpandedChars > XML_MAX_ENTITY_EXPANDED_CHARS) {
    Clue = XML_ENTITY_LIMIT_CLUE;
    return ET_RECURSIVE_REFERENCE;
  }
  fExpanding.push_back(Name);
  // The number of elements open at the start of the text. endElement in ProcessInGeneral and the
  // check at the end of ExpandEntity compare with it to keep elements from crossing the borders of
  // an entity.
  fExpansionDepths.push_back(fTagStack.size());
  return ET_NONE;
}

// Decides what becomes of a reference in content: passed on as it is, reported, or replaced by the
// entity's text.
void TXmlWFTestHandler::ProcessEntityRef(TXmlEntityRefSignal* Signal) {
  const String& name = Signal->EntityName;
  if (IsXmlPredefinedEntityName(name)) return PassOn(Signal);
  TDtdModel* m = DtdModel();
  TDtdEntityDecl* decl = m ? m->FindEntityDecl(name) : nullptr;
  TXmlErrorType kind = ET_NONE;
  // An undeclared name is an error only where the declaration cannot lie in something that was not
  // read. Otherwise kind stays ET_NONE and the reference is passed on below.
  if (!decl) kind = StandaloneRulesApply() ? ET_UNDEFINED_ENTITY_WFC : ET_NONE;
  else if (!decl->IsParsedEntity()) kind = ET_REFERS_TO_UNPARSED_ENTITY;
  else if (decl->Origin() != DTD_INTERNALLY_DECLARED && StandaloneRulesApply())
    kind = ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC;
  if (kind != ET_NONE) return SendErrorNotification(Signal->Reader(), kind, Signal, name, String());
  // Not declared where it may be, or external: not read, the reference stays.
  if (!decl || decl->EntityType() != DTD_INTERNAL_ENTITY) return PassOn(Signal);
  ExpandEntity(decl, Signal);
}

// Sends a start signal, the content and an end signal for one reference. The content comes back
// through the sink into ProcessSignal, so it undergoes the same checks as the document, and a
// reference inside it leads here again, held in bounds by EnterEntity.
void TXmlWFTestHandler::ExpandEntity(TDtdEntityDecl* Decl, TXmlSignal* Ref) {
  const String& name = Decl->Name();
  const String& text = Decl->ReplacementText();
  String clue;
  if (TXmlErrorType kind = EnterEntity(name, text.size(), clue); kind != ET_NONE)
    return SendErrorNotification(Ref->Reader(), kind, Ref, name, clue);
  size_t depth = fExpansionDepths.back();
  // The two stacks belong together. This runs on the normal way out and in the catch block, so a
  // failure does not leave the entity marked as open.
  auto leave = [this] {
    fExpanding.pop_back();
    fExpansionDepths.pop_back();
  };
  std::unique_ptr<TXmlStartEntitySignal> start(TXmlSignal::CreateFromLocator<TXmlStartEntitySignal>(Ref->Reader(), Ref));
  start->EntityName = name;
  try {
    PassOn(start.get());
    TXmlEntityContentSink sink(this, Ref->Reader(), Ref);
    TXmlEntityContentReader reader(Ref->Reader(), Ref);
    reader.SetNextHandler(&sink);
    TXmlSimpleInputSource source(text, String(), Ref->Uri(), 4096);
    bool ok = reader.ParseFragment(&source);
    reader.SetNextHandler(nullptr);
    if (!ok) {
      // The exception a handler threw goes on unchanged. When the inner reader stopped without
      // one, the general exception below stands in for it.
      if (sink.fFailure) std::rethrow_exception(sink.fFailure);
      throw EParserException(u"Signal Processing Exception");
    }
    // An element begun in the replacement text must end in it (XML 1.0, 4.3.2).
    if (fTagStack.size() != depth) {
      // endElement refuses to close elements from outside the text, so a difference here means
      // elements left open. With two elements open before and the text "<b>", three are open now;
      // the report names b, and the stack is cut back to two.
      SendErrorNotification(Ref->Reader(), ET_NO_PROPER_MARKUP_REFERENCED, Ref, name, fTagStack.back());
      fTagStack.resize(depth);
    }
  } catch (...) {
    leave();
    throw;
  }
  leave();
  // Sent after the entity is closed, so receivers get the end signal when the expansion is over.
  // Its place is again that of the reference.
  std::unique_ptr<TXmlEndEntitySignal> end(TXmlSignal::CreateFromLocator<TXmlEndEntitySignal>(Ref->Reader(), Ref));
  end->EntityName = name;
  PassOn(end.get());
}

// Appends to Out the value with its internal entities replaced, calling itself for their texts. On
// false, Kind, Flaw and Clue describe the problem and Out holds only what came before it.
bool TXmlWFTestHandler::ExpandAttrText(const String& Text, bool InEntity, String& Out, TXmlErrorType& Kind,
                                       String& Flaw, String& Clue) {
  auto fail = [&](TXmlErrorType k, const String& f, const String& c = {}) {
    Kind = k;
    Flaw = f;
    Clue = c;
    return false;
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    // A "<" written in the value itself is caught by the attribute's own check.
    size_t stop = Text.find_first_of(InEntity ? u"&<" : u"&", i);
    // Copies the plain stretch in one go, up to the next reference or, within an entity's text, up
    // to a "<". Without such a stop the rest is copied and the loop ends.
    Out.append(Text, i, stop == String::npos ? String::npos : stop - i);
    if (stop == String::npos) break;
    i = stop;
    if (Text[i] == u'<') return fail(ET_LT_IN_ATTRIBUTE_VALUE, u"<");
    size_t semi = Text.find(u';', i);
    if (semi == String::npos) return fail(ET_UNCLOSED_ENTITY_REF, Text);
    String ref = Text.substr(i, semi - i + 1);
    // The loop's own increment then steps past the semicolon: in "x&e;y" the reference runs from 1
    // to 3, and reading goes on at 4 with "y".
    i = semi;
    // Character references stay as written, and so do the predefined entities below. Replacing
    // them here would let a "&" they stand for be read as the start of another reference.
    if (IsXmlCharRef(ref)) {
      Out += ref;
      continue;
    }
    if (!IsXmlEntityRef(ref)) return fail(ET_INVALID_ENTITY_NAME, ref);
    String name = ref.substr(1, ref.size() - 2);
    if (IsXmlPredefinedEntityName(name)) {
      Out += ref;
      continue;
    }
    TDtdModel* m = DtdModel();
    TDtdEntityDecl* decl = m ? m->FindEntityDecl(name) : nullptr;
    // Unlike a reference in content, one in a value cannot be left standing: an undeclared name
    // fails in either case, and only the error kind depends on the standalone rules.
    if (!decl) return fail(StandaloneRulesApply() ? ET_UNDEFINED_ENTITY_WFC : ET_UNDEFINED_ENTITY_VC, name);
    if (decl->EntityType() != DTD_INTERNAL_ENTITY) return fail(ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY, name);
    if (decl->Origin() != DTD_INTERNALLY_DECLARED && StandaloneRulesApply())
      return fail(ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC, name);
    String clue;
    if (TXmlErrorType k = EnterEntity(name, decl->ReplacementText().size(), clue); k != ET_NONE)
      return fail(k, name, clue);
    bool ok = ExpandAttrText(decl->ReplacementText(), true, Out, Kind, Flaw, Clue);
    // Popped before the result is looked at, so a failure deep inside still leaves both stacks as
    // they were at each level.
    fExpanding.pop_back();
    fExpansionDepths.pop_back();
    if (!ok) return false;
  }
  return true;
}

// Sends the declared attributes that the waiting start tag did not give, placed at that tag.
// ProcessInGeneral calls it when the first signal other than an attribute arrives.
void TXmlWFTestHandler::AddDefaultAttributes() {
  // Taken out of the members first: the defaults go through ProcessSignal below, and with the tag
  // still waiting they would be noted as attributes the document had given.
  std::unique_ptr<TXmlSignal> tag = std::move(fOpenStartTag);
  std::vector<String> given = std::move(fOpenTagAttributes);
  TDtdModel* m = DtdModel();
  TDtdAttDeclCollection* c = m ? m->FindAttDeclCollection(static_cast<TXmlStartElementSignal*>(tag.get())->TagName)
                               : nullptr;
  if (!c) return;
  for (int i = 0; i < c->AttributeDecls()->Length(); ++i) {
    auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(i));
    // The other kinds of declaration supply no value to add.
    if (d->ConstraintType() != AVC_DEFAULT && d->ConstraintType() != AVC_FIXED) continue;
    // What the document gives takes precedence. With defaults for x and y and the tag <a x="1">, y
    // alone is added.
    if (std::find(given.begin(), given.end(), d->Name()) != given.end()) continue;
    std::unique_ptr<TXmlAttributeSignal> a(
        TXmlSignal::CreateFromLocator<TXmlAttributeSignal>(tag->Reader(), tag.get()));
    a->Name = d->Name();
    a->Value = d->DefaultValue();
    // Tells the DOM builder to make the attribute node as one that the document did not specify.
    a->Specified = false;
    // The full way, not PassOn: references in a default are expanded and its value is checked like
    // that of a written attribute.
    ProcessSignal(a.get());
  }
}

// A signal is either reported or passed on here; after a report the next handler does not see it.
inline void TXmlWFTestHandler::CheckAndPassOn(TXmlSignal* Signal) {
  TXmlErrorType kind;
  String flaw, clue;
  Signal->CheckWellformedness(kind, flaw, clue);
  if (kind != ET_NONE) return SendErrorNotification(Signal->Reader(), kind, Signal, flaw, clue);
  PassOn(Signal);
}

void TXmlWFTestHandler::ProcessSignal(TXmlSignal* Signal) {
  // The pieces read most, inside the root element of a document with no start tag
  // waiting for its defaults: text, and attributes with no reference to expand, need
  // their own check only.
  // Likewise a start tag with a sound name whose element has no declared attributes to
  // wait for, and an end tag that closes the open element outside any entity's text;
  // anything else, faults included, takes the general way (ProcessInGeneral).
  if (fActivityStatus == asDocActive && fRootProcessingStatus == rsInRoot && !fOpenStartTag) {
    const TXmlSignalKind k = Signal->Kind();
    if (k == TXmlSignalKind::Attribute) {
      const auto* a = static_cast<TXmlAttributeSignal*>(Signal);
      // Name and value proven by the reader: only xml:space has more to check.
      static constexpr StringView kXmlSpace = u"xml:space";  // its length known when compiled
      if (a->Proven && StringView(a->Name) != kXmlSpace) return PassOn(Signal);
      // Reached by a proven xml:space, or by a value with nothing to expand. An unproven value
      // with a "&" leaves this block without returning and ends in ProcessInGeneral.
      if (a->Proven || !(fResolveEntities && a->Value.find(u'&') != String::npos)) return CheckAndPassOn(Signal);
    } else if (k == TXmlSignalKind::PCDATA) {
      return CheckAndPassOn(Signal);
    } else if (k == TXmlSignalKind::EntityRef) {
      // A reference to a predefined entity is a sound name with nothing to expand.
      if (IsXmlPredefinedEntityName(static_cast<TXmlEntityRefSignal*>(Signal)->EntityName)) return PassOn(Signal);
    }
    if (k == TXmlSignalKind::StartElement) {
      const auto* start = static_cast<TXmlStartElementSignal*>(Signal);
      const String& tag = start->TagName;
      // Without a holder no attribute can have a declared default, so the tag need not wait. With
      // one, the general way has to look for declarations first.
      if (!(fResolveEntities && fDtdHolder) && (start->NameProven || IsXmlName(tag))) {
        fTagStack.push_back(tag);
        return PassOn(Signal);
      }
    } else if (k == TXmlSignalKind::EndElement) {
      const String& tag = static_cast<TXmlEndElementSignal*>(Signal)->TagName;
      // Inside an entity's text the closing tag must also be compared with the depth at which the
      // text began, and after a bad element name the name has to be checked again. Both are left
      // to the general way.
      if (fExpansionDepths.empty() && !fBadElementName && !fTagStack.empty() && fTagStack.BackIs(tag)) {
        fTagStack.pop_back();
        if (fTagStack.empty()) fRootProcessingStatus = rsAfterRoot;
        return PassOn(Signal);
      }
    }
  }
  ProcessInGeneral(Signal);
}

// Works in steps: the state of the document, the signal's own check, then entities and defaults.
// Each step runs only while kind is still ET_NONE, so the first problem is the one reported, and
// the signal is then not passed on.
void TXmlWFTestHandler::ProcessInGeneral(TXmlSignal* Signal) {
  TXmlErrorType kind = ET_NONE;
  String flaw, clue;
  auto find = [&](TXmlErrorType k, const String& f, const String& c = {}) {
    kind = k;
    flaw = f;
    clue = c;
  };
  auto requireScope = [&](TXmlSignalScope sc) {
    if (!(Signal->Scope() & sc)) RaiseInternalParserException();
  };
  // The attributes of a start tag are complete: its declared defaults follow them.
  if (fOpenStartTag && !SignalAs<TXmlAttributeSignal>(Signal)) {
    // An aborted parse adds nothing more to the tree, so the waiting tag is dropped without its
    // defaults.
    if (SignalAs<TXmlAbortedSignal>(Signal)) fOpenStartTag.reset();
    else AddDefaultAttributes();
  }
  auto startElement = [&](const String& tag, bool checkDouble) {
    // Asked for in documents only; a fragment may hold several elements side by side.
    if (checkDouble && fRootProcessingStatus == rsAfterRoot) return find(ET_DOUBLE_ROOT_ELEMENT, tag);
    fRootProcessingStatus = rsInRoot;
    fTagStack.push_back(tag);
  };
  auto endElement = [&](const String& tag) {
    // With <b> open and an entity whose text is "</b>", the text began at depth 1 and the stack
    // still has size 1. The tag would close an element from outside, so it is refused although the
    // names match.
    if (!fExpansionDepths.empty() && fTagStack.size() <= fExpansionDepths.back()) {
      // The end tag of an element begun outside the replacement text being read.
      find(ET_NO_PROPER_MARKUP_REFERENCED, tag, fExpanding.back());
    } else if (!fTagStack.empty() && fTagStack.BackIs(tag)) {
      fTagStack.pop_back();
      if (fTagStack.empty()) fRootProcessingStatus = rsAfterRoot;
    } else {
      find(ET_MISSING_START_TAG, tag);
    }
  };
  auto doctype = [&](const String& name) {
    if (fDoctypeFound) return find(ET_DOUBLE_DOCTYPE, name);
    fDoctypeFound = true;
    // Marked as found even when it comes too late, so a further doctype is reported as a double
    // one.
    if (fRootProcessingStatus != rsBeforeRoot) find(ET_WRONG_ORDER, name);
  };
  auto prefixEnd = [&](const String& prefix) {
    // Mappings must end in the reverse order of their start, so the innermost open one is the only
    // candidate.
    if (!fPrefixStack.empty() && fPrefixStack.back() == prefix) fPrefixStack.pop_back();
    else find(ET_WRONG_PREFIX_MAPPING_NESTING, prefix);
  };
  auto startSource = [&](TXmlActivityStatus st) {
    fActivityStatus = st;
    fPrefixStack.clear();
    fTagStack.clear();
    fBadElementName = false;
    fDoctypeFound = false;
    fRootProcessingStatus = rsBeforeRoot;
    FreeDtdHolder();
  };

  // The name of an end tag that closes the open element was checked with its start tag.
  bool knownName = false;
  // Entities are resolved in documents only; a fragment is read without its DTD.
  bool resolving = fResolveEntities && fActivityStatus == asDocActive;
  switch (fActivityStatus) {
    case asInactive:
      if (auto* s = SignalAs<TXmlStartDocumentSignal>(Signal)) {
        startSource(asDocActive);
        // Kept for later: StandaloneRulesApply() asks for the declaration, and ReadInternalSubset
        // gives the address to its private document.
        fStandalone = s->StandaloneDecl;
        fBaseUri = s->Uri();
      } else if (SignalAs<TXmlStartDocumentFragmentSignal>(Signal)) {
        startSource(asDocFragActive);
      } else if (SignalAs<TXmlStartExtDtdSignal>(Signal)) {
        fActivityStatus = asExtDtdActive;
      } else if (SignalAs<TXmlStartIntDtdSignal>(Signal)) {
        fActivityStatus = asIntDtdActive;
      } else if (SignalAs<TXmlAbortedSignal>(Signal)) {
        Reset();
      } else {
        RaiseInternalParserException();
      }
      break;
    case asDocActive:
    case asDocFragActive: {
      bool frag = fActivityStatus == asDocFragActive;
      switch (Signal->Kind()) {
        case TXmlSignalKind::Doctype:
          doctype(static_cast<TXmlDoctypeSignal*>(Signal)->DoctypeName);
          break;
        case TXmlSignalKind::EndElement:
          endElement(static_cast<TXmlEndElementSignal*>(Signal)->TagName);
          // A matching end tag repeats a name that was checked at the start tag. Once a bad name
          // has been met this no longer holds, and end tags are checked again.
          knownName = !fBadElementName;
          break;
        case TXmlSignalKind::StartPrefixMapping:
          fPrefixStack.push_back(static_cast<TXmlStartPrefixMappingSignal*>(Signal)->Prefix);
          break;
        case TXmlSignalKind::EndPrefixMapping:
          prefixEnd(static_cast<TXmlEndPrefixMappingSignal*>(Signal)->Prefix);
          break;
        case TXmlSignalKind::SkippedEntity:
          break;
        case TXmlSignalKind::Aborted:
          Reset();
          break;
        case TXmlSignalKind::StartElement:
          startElement(static_cast<TXmlStartElementSignal*>(Signal)->TagName, !frag);
          break;
        case TXmlSignalKind::Completed:
          // Elements still open come first, and the innermost one is named in the clue. A missing
          // root is an error for a document but not for a fragment.
          if (fRootProcessingStatus == rsInRoot) {
            find(ET_MISSING_END_TAG, {}, fTagStack.empty() ? String() : fTagStack.back());
          } else if (!frag && fRootProcessingStatus == rsBeforeRoot) {
            find(ET_ROOT_ELEMENT_NOT_FOUND, {});
          } else {
            fDoctypeFound = false;
            fRootProcessingStatus = rsBeforeRoot;
          }
          // Done whether or not a problem was found, so the handler is ready for the next start
          // signal.
          fActivityStatus = asInactive;
          FreeDtdHolder();
          break;
        case TXmlSignalKind::CDATA:
          if (frag) requireScope(ssDoc);
          else if (fRootProcessingStatus != rsInRoot)
            find(ET_NOT_IN_ROOT_ELEMENT, static_cast<TXmlCDATASignal*>(Signal)->Data);
          break;
        case TXmlSignalKind::EntityRef:
          if (frag) requireScope(ssDoc);
          else if (fRootProcessingStatus != rsInRoot)
            find(ET_NOT_IN_ROOT_ELEMENT, u"&" + static_cast<TXmlEntityRefSignal*>(Signal)->EntityName + u";");
          break;
        case TXmlSignalKind::PCDATA:
          if (frag) {
            requireScope(ssDoc);
          } else if (fRootProcessingStatus != rsInRoot) {
            auto* s = static_cast<TXmlPCDATASignal*>(Signal);
            // Outside the root XML allows literal white space but no references, so a blank
            // written as "&#32;" is refused although its data is white space.
            if (s->CharRefGenerated) find(ET_NOT_IN_ROOT_ELEMENT, u"&#");
            else if (!IsAllWhiteSpace(s->Data)) find(ET_NOT_IN_ROOT_ELEMENT, s->Data);
          }
          break;
        default:
          // The remaining kinds need no state of their own, but a signal from a DTD in the middle
          // of a document is an internal error.
          requireScope(ssDoc);
          break;
      }
      break;
    }
    case asExtDtdActive:
    case asIntDtdActive:
      requireScope(ssDtd);
      if (SignalAs<TXmlCompletedSignal>(Signal)) fActivityStatus = asInactive;
      else if (SignalAs<TXmlAbortedSignal>(Signal)) Reset();
      break;
  }
  if (kind == ET_NONE && !knownName) {
    Signal->CheckWellformedness(kind, flaw, clue);
    // Remembered until the next start or reset. It makes later end tags go through their own name
    // check.
    if (kind == ET_INVALID_ELEMENT_NAME) fBadElementName = true;
  }
  if (kind == ET_NONE && resolving) {
    if (auto* s = SignalAs<TXmlAttributeSignal>(Signal); s && s->Value.find(u'&') != String::npos) {
      String value;
      if (ExpandAttrText(s->Value, false, value, kind, flaw, clue)) {
        if (fOpenStartTag) fOpenTagAttributes.push_back(s->Name);
        // An unchanged value, such as "a&amp;b" with its predefined reference alone, needs no
        // copy, so the signal goes on as it came.
        if (value == s->Value) return PassOn(Signal);
        // The expanded value goes out on a copy, and the signal that was handed in stays as it is.
        std::unique_ptr<TXmlAttributeSignal> copy(static_cast<TXmlAttributeSignal*>(s->CloneSignal(s->Reader())));
        copy->Value = value;
        return PassOn(copy.get());
      }
    } else if (auto* s = SignalAs<TXmlEntityRefSignal>(Signal)) {
      // ProcessEntityRef does its own reporting and passing on, so nothing after this may send the
      // signal again.
      return ProcessEntityRef(s);
    } else if (auto* s = SignalAs<TXmlDoctypeSignal>(Signal)) {
      ReadInternalSubset(s);
      std::unique_ptr<TXmlDoctypeSignal> copy(static_cast<TXmlDoctypeSignal*>(s->CloneSignal(s->Reader())));
      // Lends the model to the handlers further on; the namespace generator checks the declared
      // names with it. The holder keeps ownership.
      copy->DtdModel = DtdModel();
      return PassOn(copy.get());
    } else if (auto* s = SignalAs<TXmlStartElementSignal>(Signal)) {
      TDtdModel* m = DtdModel();
      if (m && m->FindAttDeclCollection(s->TagName)) {
        // Only elements with declared attributes have to wait. The tag itself still goes out at
        // the end of this method; the copy is kept for its name, reader and place, which the
        // defaults need later.
        fOpenStartTag.reset(s->CloneSignal(s->Reader()));
        fOpenTagAttributes.clear();
      }
    } else if (auto* s = SignalAs<TXmlAttributeSignal>(Signal); s && fOpenStartTag) {
      // Values without a reference are noted here, those with one in the first branch. The name is
      // enough to hold back the default.
      fOpenTagAttributes.push_back(s->Name);
    }
  }
  if (kind != ET_NONE) {
    SendErrorNotification(Signal->Reader(), kind, Signal, flaw, clue);
    return;
  }
  PassOn(Signal);
}

// ---------------------------------------------------------------------------
// TXmlNamespaceSignalGenerator

void TXmlNamespaceSignalGenerator::Reset() {
  fPrefixMappingStack.clear();
  fAttributeSignals.clear();
  fStartElementIsOpen = false;
  fStartSignal.reset();
  // These three are cleared together: the marks are sizes of fDeclared, and each entry of
  // fDeclared stands for one address pushed on fScope.
  fScope.clear();
  fDeclared.clear();
  fDeclaredMarks.clear();
}

// Holds a start tag and its attributes back until the first signal that is not an attribute. Not
// until then are all xmlns declarations of the tag known, and one of them may follow an attribute
// that uses its prefix.
void TXmlNamespaceSignalGenerator::ProcessSignal(TXmlSignal* Signal) {
  if (auto* a = SignalAs<TXmlAttributeSignal>(Signal)) return ProcessAttributeSignal(a);
  if (SignalAs<TXmlAbortedSignal>(Signal)) {
    Reset();
    return PassOn(Signal);
  }
  // The held tag has to leave before the signal that ended it. An abort has returned above and
  // drops the tag unsent.
  SendPendingStartElement(Signal->Reader(), Signal);
  if (auto* s = SignalAs<TXmlStartElementSignal>(Signal)) return ProcessStartElementSignal(s);
  if (SignalAs<TXmlEndElementSignal>(Signal)) {
    // The end tag goes out first and the ends of its prefix mappings follow, so receivers still
    // have the mappings when the element closes.
    PassOn(Signal);
    return ProcessEndElementSignal(Signal->Reader(), Signal);
  }
  if (SignalAs<TXmlCompletedSignal>(Signal) || SignalAs<TXmlStartDocumentSignal>(Signal) ||
      SignalAs<TXmlStartDocumentFragmentSignal>(Signal))
    Reset();
  // Namespaces in XML allow no colon in a target, so such an instruction is reported and not
  // passed on.
  if (auto* s = SignalAs<TXmlProcessingInstructionSignal>(Signal); s && s->Target.find(u':') != String::npos)
    return SendErrorNotification(s->Reader(), ET_INVALID_PROCESSING_INSTRUCTION, s, s->Target, String());
  if (auto* s = SignalAs<TXmlDoctypeSignal>(Signal)) CheckDtdNames(s);
  PassOn(Signal);
}

void TXmlNamespaceSignalGenerator::ProcessStartElementSignal(TXmlStartElementSignal* Signal) {
  // A waiting tag was sent before this call, so one that is still open here means the order of
  // signals is broken.
  if (fStartElementIsOpen) RaiseInternalParserException();
  fElementName = Signal->TagName;
  fAttributeSignals.clear();
  fStartElementIsOpen = true;
  // The received signal may be gone by the time the tag is checked. The copy supplies reader and
  // place for the reports.
  fStartSignal.reset(Signal->CloneSignal(Signal->Reader()));
  // Remembers how many prefixes were declared outside this element, so its end can undo exactly
  // its own. An element without declarations gets a mark too, which keeps marks and elements in
  // step.
  fDeclaredMarks.push_back(fDeclared.size());
  if (fPrefixMapping) fPrefixMappingStack.emplace_back();
}

// The innermost address bound to the prefix, or nullptr. A prefix whose elements have ended stays
// in the map with an empty list, hence the second test.
const String* TXmlNamespaceSignalGenerator::BoundUri(const String& Prefix) const {
  auto it = fScope.find(Prefix);
  return it == fScope.end() || it->second.empty() ? nullptr : &it->second.back();
}

bool TXmlNamespaceSignalGenerator::CheckDeclaration(TXmlAttributeSignal* Signal, const String& Prefix,
                                                    String& Uri) {
  // The namespace name is the attribute's value: the literal with its character and
  // predefined entity references replaced.
  bool resolved = true;
  // Bad references in the value make it an invalid address, reported with the value as written
  // because no resolved text exists.
  try {
    Uri = ResolveReferences(Signal->Value);
  } catch (const EConvertError&) {
    resolved = false;
  }
  // The tests below run from the narrow case to the wide one. A bare "xmlns" has an empty prefix
  // and skips the name test; "xml" may be bound to its own address alone, and no other prefix may
  // take that address. An empty address passes only for the default namespace.
  const String& uri = resolved ? Uri : Signal->Value;
  TXmlErrorType kind = ET_NONE;
  if (!resolved) kind = ET_INVALID_NAMESPACE_URI;
  else if (Signal->Name != u"xmlns" && !IsXmlNCName(Prefix)) kind = ET_INVALID_PREFIX;
  else if (Prefix == u"xmlns") kind = ET_INVALID_PREFIX;  // never declared
  else if (Prefix == u"xml") kind = uri == XML_NAMESPACE_URI ? ET_NONE : ET_INVALID_PREFIX;
  else if (uri == XML_NAMESPACE_URI || uri == XMLNS_NAMESPACE_URI) kind = ET_INVALID_NAMESPACE_URI;
  else if (!Prefix.empty() && uri.empty()) kind = ET_INVALID_NAMESPACE_URI;  // no undeclaring in 1.0
  if (kind == ET_NONE) return true;
  SendErrorNotification(Signal->Reader(), kind, Signal, Signal->Name, uri);
  return false;
}

void TXmlNamespaceSignalGenerator::ProcessAttributeSignal(TXmlAttributeSignal* Signal) {
  if (!fStartElementIsOpen) RaiseInternalParserException();
  const String& n = Signal->Name;
  if (n == u"xmlns" || n.starts_with(u"xmlns:")) {
    // "xmlns:" has six characters, so "xmlns:a" gives "a". The name "xmlns:" gives an empty
    // prefix, which CheckDeclaration refuses because the name is not the bare "xmlns".
    String prefix = n == u"xmlns" ? String() : n.substr(6);
    String uri;
    // A refused declaration is neither bound nor kept as an attribute, so names using the prefix
    // see whatever an outer element bound to it.
    if (!CheckDeclaration(Signal, prefix, uri)) return;
    fScope[prefix].push_back(uri);
    fDeclared.push_back(prefix);
    if (fPrefixMapping) {
      if (fPrefixMappingStack.empty()) RaiseInternalParserException();
      fPrefixMappingStack.back().push_back(prefix);
      // Goes out at once while the tag is still held, so a receiver knows the mapping before the
      // element that uses it.
      SendStartPrefixMappingSignal(Signal->Reader(), Signal, prefix, uri);
    }
    // Suppressing leaves out the attribute alone; the binding and the mapping signal above have
    // been made in any case.
    if (!fSuppressXmlns) fAttributeSignals.emplace_back(Signal->CloneSignal(Signal->Reader()));
    return;
  }
  fAttributeSignals.emplace_back(Signal->CloneSignal(Signal->Reader()));
}

// Checks the names of the held tag once all its declarations are in scope. The reports are placed
// at the start tag, not at the signal that caused it to be sent.
void TXmlNamespaceSignalGenerator::CheckPendingStartTag() {
  TXmlCustomReader* reader = fStartSignal ? fStartSignal->Reader() : nullptr;
  IDomLocator* at = fStartSignal.get();
  auto report = [&](TXmlErrorType kind, const String& name) { SendErrorNotification(reader, kind, at, name, {}); };
  // The prefix xml is bound by definition, xmlns never names an element or attribute.
  auto resolve = [&](const String& name, String& prefix, String& local, const String*& uri) -> bool {
    // Gives names without a prefix something to point at, so that a null address can mean an
    // unbound prefix.
    static const String none;
    if (!SplitQualifiedName(name, prefix, local)) return report(ET_INVALID_QUALIFIED_NAME, name), false;
    if (prefix.empty()) uri = &none;
    else if (prefix == u"xml") uri = &XML_NAMESPACE_URI;
    else if (prefix == u"xmlns") return report(ET_INVALID_PREFIX, name), false;
    else if (!(uri = BoundUri(prefix))) return report(ET_NAMESPACE_URI_NOT_FOUND, name), false;
    return true;
  };
  String prefix, local;
  const String* uri = nullptr;
  // Called for its reports; the attributes are looked at whatever the outcome for the element
  // name.
  resolve(fElementName, prefix, local, uri);
  // Two attributes may not share an expanded name; unprefixed ones are unique by name
  // already and lie in no namespace, so only the prefixed ones are compared.
  std::set<std::pair<String, String>> expanded;
  // Attributes that fail are taken off the list and so are not sent with the tag. With a and b
  // bound to one address, a:x stays and b:x is reported as a double attribute, although the
  // written names differ.
  std::erase_if(fAttributeSignals, [&](const std::unique_ptr<TXmlSignal>& a) {
    const String& name = static_cast<TXmlAttributeSignal*>(a.get())->Name;
    if (name == u"xmlns" || name.starts_with(u"xmlns:")) return false;
    if (!resolve(name, prefix, local, uri)) return true;
    if (prefix.empty() || expanded.emplace(*uri, local).second) return false;
    report(ET_DOUBLE_ATTRIBUTE_NAME, name);
    return true;
  });
}

// Entity and notation names may not contain a colon under Namespaces in XML. Without a model
// nothing is checked; with one, each offending name is reported, and the caller still passes the
// doctype on.
void TXmlNamespaceSignalGenerator::CheckDtdNames(TXmlDoctypeSignal* Signal) {
  TDtdModel* m = Signal->DtdModel;
  if (!m) return;
  auto check = [&](TDtdNamedObjectMap* map, TXmlErrorType kind) {
    for (int i = 0; i < map->Length(); ++i) {
      const String& name = map->Item(i)->Name();
      if (name.find(u':') != String::npos) SendErrorNotification(Signal->Reader(), kind, Signal, name, {});
    }
  };
  check(m->EntityDecls(), ET_INVALID_ENTITY_NAME_IN_ENTITY_DECL);
  check(m->NotationDecls(), ET_INVALID_NOTATION_NAME_IN_NOTATION_DECL);
}

void TXmlNamespaceSignalGenerator::SendStartPrefixMappingSignal(TXmlCustomReader* Reader, IDomLocator* Location,
                                                                const String& Prefix, const String& Uri) {
  if (!fNextHandler) return;
  std::unique_ptr<TXmlStartPrefixMappingSignal> s(
      TXmlSignal::CreateFromLocator<TXmlStartPrefixMappingSignal>(Reader, Location));
  s->Prefix = Prefix;
  s->NamespaceUri = Uri;
  PassOn(s.get());
}

void TXmlNamespaceSignalGenerator::SendPendingStartElement(TXmlCustomReader* Reader, IDomLocator* Location) {
  // Comes first, because the check takes its place from fStartSignal, which is released below, and
  // may shorten the attribute list.
  if (fStartElementIsOpen) CheckPendingStartTag();
  if (fStartElementIsOpen && fNextHandler) {
    fStartElementIsOpen = false;
    std::unique_ptr<TXmlStartElementSignal> s(TXmlSignal::CreateFromLocator<TXmlStartElementSignal>(Reader, Location));
    s->TagName = fElementName;
    PassOn(s.get());
    // Taken out of the member before sending, so the member is already empty and ready for the
    // next tag while the receivers work.
    auto attrs = std::move(fAttributeSignals);
    fAttributeSignals.clear();
    for (auto& a : attrs) PassOn(a.get());
  }
  fStartElementIsOpen = false;
  fStartSignal.reset();
}

// Undoes the declarations of the element that ends, then signals the end of its mappings.
void TXmlNamespaceSignalGenerator::ProcessEndElementSignal(TXmlCustomReader* Reader, IDomLocator* Location) {
  if (!fDeclaredMarks.empty()) {
    // With a declared on the outer element and b on the inner one, the inner mark is 1 and
    // fDeclared has two entries: b is popped from its scope, the size reaches 1, and a stays
    // bound.
    for (size_t n = fDeclaredMarks.back(); fDeclared.size() > n; fDeclared.pop_back()) {
      auto it = fScope.find(fDeclared.back());
      if (it != fScope.end() && !it->second.empty()) it->second.pop_back();
    }
    fDeclaredMarks.pop_back();
  }
  // The bindings above are undone in any case; only the signals depend on the setting.
  if (!fPrefixMapping || fPrefixMappingStack.empty()) return;
  std::vector<String> prefixes = std::move(fPrefixMappingStack.back());
  fPrefixMappingStack.pop_back();
  if (!fNextHandler) return;
  // Ends come in the reverse order of the starts: a, b declared gives b, a ended. Receivers that
  // keep a stack, as the DOM builder does, rely on it.
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
    std::unique_ptr<TXmlEndPrefixMappingSignal> s(
        TXmlSignal::CreateFromLocator<TXmlEndPrefixMappingSignal>(Reader, Location));
    s->Prefix = *it;
    PassOn(s.get());
  }
}

// ---------------------------------------------------------------------------
// TXmlDomBuilder

namespace {
// The text of a predefined entity (nullptr for any other name).
const String* PredefinedEntityText(const String& name) {
  // Static, so the pointers returned stay valid after the call.
  static const String kLt(u"<"), kGt(u">"), kAmp(u"&"), kApos(u"'"), kQuot(u"\"");
  // The five names have two to four letters, so the length alone rules out most others. Of the
  // two-letter names both end in "t", and the first letter decides.
  switch (name.size()) {
    case 2:
      if (name[1] != u't') return nullptr;
      return name[0] == u'l' ? &kLt : name[0] == u'g' ? &kGt : nullptr;
    // (Views of constant length: compared to a bare literal, its length is counted
    // at run time.)
    case 3: return StringView(name) == StringView(u"amp", 3) ? &kAmp : nullptr;
    case 4: {
      const StringView n(name);
      return n == StringView(u"apos", 4) ? &kApos : n == StringView(u"quot", 4) ? &kQuot : nullptr;
    }
    default: return nullptr;
  }
}
}  // namespace

// Gives the innermost address. An unknown prefix gives an empty string, the same as no namespace.
// Calling back() needs a list with an entry, which holds because a list that runs empty is erased
// from the map.
String TXmlDomBuilder::LookupNamespaceUri(const String& Prefix) const {
  auto it = fPrefixUris.find(Prefix);
  return it == fPrefixUris.end() ? String() : it->second.back();
}

// Puts a new node under fRefNode and frees it when the tree refuses it, so a caller hands the node
// over and need not clean up after a failure.
template <class T>
T* TXmlDomBuilder::Append(T* node) {
  // A new sibling shows that the text before it is finished. Before this moment more characters
  // could still have been joined to it.
  if (fDropWhitespaceText) DropFinishedWhitespaceText();
  try {
    fRefNode->AppendNewChild(node);
  } catch (...) {
    TObject::Free(node);
    throw;
  }
  return node;
}

void TXmlDomBuilder::DropFinishedWhitespaceText() {
  // Inside an entity reference being filled the text belongs to its content; those
  // are left to the caller.
  if (!fOpenEntities.empty()) return;
  TDomNode* last = fRefNode->LastChild();
  if (!last || last->NodeType() != ntText_Node) return;
  const String value = last->NodeValue();
  // all_of holds for an empty string too, so an empty text node is dropped as well.
  if (std::all_of(value.begin(), value.end(), [](char16_t c) { return IsXmlWhiteSpace(c); })) TObject::Free(last);
}

// Joins text to a text node directly before it: "a", the reference "&amp;" and "b" arrive as three
// signals and become the single node "a&b".
void TXmlDomBuilder::AppendText(const String& Data, bool CharRefGenerated) {
  TDomNode* last = fRefNode->LastChild();
  if (last && last->NodeType() == ntText_Node) {
    auto* t = static_cast<TDomText*>(last);
    t->AppendData(Data);
    // Only ever raised here: one part that came from a character reference marks the joined node,
    // and later plain text does not take the mark away.
    if (CharRefGenerated) t->SetCharRefGenerated(true);
    return;
  }
  TDomText* t = TDomText::CreateWithData(fRefNode->RootDocument(), Data);
  t->SetCharRefGenerated(CharRefGenerated);
  Append(t);
}

void TXmlDomBuilder::ProcessSignal(TXmlSignal* Signal) {
  // The signals of elements and their content (nearly all of a parse) are of the
  // document's scope and none of the kinds handled after this switch: they are
  // handled at once, the three read most right here without the general case's
  // set-up.
  switch (Signal->Kind()) {
    case TXmlSignalKind::Attribute: {
      if (!fRefNode) return;
      TDomCustomDocument* doc = fRefNode->RootDocument();
      return ProcessAttribute(static_cast<TXmlAttributeSignal*>(Signal), doc, NamespaceDocument(doc));
    }
    case TXmlSignalKind::EndElement:
      if (!fRefNode) return;
      // The end tag finishes the last text of the element, so this must happen before fRefNode
      // moves up to the parent.
      if (fDropWhitespaceText) DropFinishedWhitespaceText();
      if (TDomNode* parent = fRefNode->ParentNode()) fRefNode = parent;
      return;
    case TXmlSignalKind::PCDATA: {
      // Text directly under a document node is dropped.
      auto* s = static_cast<TXmlPCDATASignal*>(Signal);
      if (fRefNode && fRefNode->NodeType() != ntDocument_Node) AppendText(s->Data, s->CharRefGenerated);
      return;
    }
    case TXmlSignalKind::StartElement:
    case TXmlSignalKind::EntityRef: return ProcessDocumentSignal(Signal);
    default: break;
  }
  if (SignalAs<TXmlStartPrefixMappingSignal>(Signal)) {
    auto* s = SignalAs<TXmlStartPrefixMappingSignal>(Signal);
    fPrefixOrder.push_back(s->Prefix);
    fPrefixUris[s->Prefix].push_back(s->NamespaceUri);
    return;
  }
  if (SignalAs<TXmlEndPrefixMappingSignal>(Signal)) {
    if (fPrefixOrder.empty()) return;
    // The mapping to end is the one opened last; the prefix in the signal itself is not looked at.
    // This relies on the sender ending mappings in reverse order.
    auto it = fPrefixUris.find(fPrefixOrder.back());
    fPrefixOrder.pop_back();
    if (it == fPrefixUris.end()) return;
    it->second.pop_back();
    // An empty list may not stay in the map, since LookupNamespaceUri takes its last entry
    // untested.
    if (it->second.empty()) fPrefixUris.erase(it);
    return;
  }
  if (SignalAs<TXmlStartDocumentFragmentSignal>(Signal)) return Reset();
  if (SignalAs<TXmlAbortedSignal>(Signal)) return Reset();
  if (SignalAs<TXmlSkippedEntitySignal>(Signal) || SignalAs<TXmlCompletedSignal>(Signal)) return;
  if (!(Signal->Scope() & ssDoc)) RaiseInternalParserException();
  if (auto* s = SignalAs<TXmlStartDocumentSignal>(Signal)) {
    Reset();
    // Reset() leaves fRefNode alone, so the target set beforehand is still there. The properties
    // are set only when that target is a document, not when content goes under another node.
    if (fRefNode && fRefNode->NodeType() == ntDocument_Node) {
      auto* d = static_cast<TDomCustomDocument*>(fRefNode);
      d->SetInputEncoding(s->InputEncoding);
      d->SetXmlEncoding(s->EncodingName);
      d->SetXmlStandalone(s->StandaloneDecl);
      d->SetXmlVersion(s->Version);
      d->SetDocumentUri(s->Uri());
      if (auto* ns = dynamic_cast<TDomDocumentNS*>(d)) ns->IDs().clear();
    }
    return;
  }
  ProcessDocumentSignal(Signal);
}

// Creates the nodes for content and markup under fRefNode. Without a target node it does nothing.
void TXmlDomBuilder::ProcessDocumentSignal(TXmlSignal* Signal) {
  if (!fRefNode) return;
  TDomCustomDocument* doc = fRefNode->RootDocument();
  TDomDocumentNS* nsDoc = NamespaceDocument(doc);
  switch (Signal->Kind()) {
    case TXmlSignalKind::StartElement: {
      auto* s = static_cast<TXmlStartElementSignal*>(Signal);
      TDomElement* e;
      if (nsDoc) {
        String prefix, local;
        SplitQualifiedName(s->TagName, prefix, local);
        // The prefix xml is bound by definition and needs no mapping signal, so it is not looked
        // up.
        e = TDomElement::CreateInDocument(doc, true, prefix == u"xml" ? XML_NAMESPACE_URI : LookupNamespaceUri(prefix),
                                          s->TagName);
      } else {
        e = TDomElement::CreateInDocument(doc, false, String(), s->TagName);
      }
      // What follows goes under the new element until its end tag moves fRefNode back to the
      // parent.
      fRefNode = Append(e);
      break;
    }
    case TXmlSignalKind::CDATA: {
      auto* s = static_cast<TXmlCDATASignal*>(Signal);
      if (fKeepCDATASections) {
        auto* c = NxCreate<TDomCDATASection>(doc);
        c->SetData(s->Data);
        Append(c);
      } else {
        // Dissolved into ordinary text, which also joins it to text on either side.
        AppendText(s->Data, false);
      }
      break;
    }
    case TXmlSignalKind::Comment: {
      auto* s = static_cast<TXmlCommentSignal*>(Signal);
      if (fKeepComments) {
        auto* c = NxCreate<TDomComment>(doc);
        c->SetData(s->Data);
        Append(c);
      }
      break;
    }
    case TXmlSignalKind::ProcessingInstruction: {
      auto* s = static_cast<TXmlProcessingInstructionSignal*>(Signal);
      auto* pi = NxCreate<TDomProcessingInstruction>(doc, s->Target);
      // Guards SetData alone. Append frees the node itself on failure, so it must stay outside, or
      // the node would be freed twice.
      try {
        pi->SetData(s->Data);
      } catch (...) {
        TObject::Free(pi);
        throw;
      }
      Append(pi);
      break;
    }
    case TXmlSignalKind::EntityRef: {
      const String& n = static_cast<TXmlEntityRefSignal*>(Signal)->EntityName;
      // With references kept, even a predefined one such as "lt" becomes a reference node;
      // otherwise it turns into its character.
      const String* predefined = fKeepEntityRefs ? nullptr : PredefinedEntityText(n);
      if (predefined)
        AppendText(*predefined, false);
      else
        Append(NxCreate<TDomEntityReference>(doc, n));
      break;
    }
    case TXmlSignalKind::StartEntity: {
      if (!fKeepEntityRefs) return;  // the content goes in place of the reference
      auto* ref = NxCreate<TDomEntityReference>(doc, static_cast<TXmlStartEntitySignal*>(Signal)->EntityName);
      Append(ref);
      // The content is collected in a detached fragment while the reference node already stands in
      // the tree. The former target is remembered, so building can go on there afterwards.
      fOpenEntities.push_back({ref, NxCreate<TDomDocumentFragment>(doc), fRefNode});
      fRefNode = fOpenEntities.back().content;
      break;
    }
    case TXmlSignalKind::EndEntity: {
      if (!fKeepEntityRefs || fOpenEntities.empty()) return;
      TOpenEntity e = fOpenEntities.back();
      fOpenEntities.pop_back();
      // Back to the node that held the reference, before the content is handed over.
      fRefNode = e.outer;
      std::vector<TDomNode*> content;
      // The children are gathered into a list of their own first. FillEntityReference gets that
      // list, and the fragment is freed on both ways out.
      for (TCustomOwnedNode* c : e.content->Items()) content.push_back(static_cast<TDomNode*>(c));
      try {
        TDtdValidationAgent::FillEntityReference(e.ref, content);
      } catch (...) {
        TObject::Free(e.content);
        throw;
      }
      TObject::Free(e.content);
      break;
    }
    case TXmlSignalKind::Doctype: ProcessDoctype(static_cast<TXmlDoctypeSignal*>(Signal)); break;
    default: break;
  }
}

// Forgets mappings and open entities but neither the tree built so far nor fRefNode. Fragments of
// entities whose end signal did not come are freed here.
void TXmlDomBuilder::Reset() {
  fKindOfDoc = nullptr;
  fNamespaceDoc = nullptr;
  fPrefixUris.clear();
  fPrefixOrder.clear();
  for (TOpenEntity& e : fOpenEntities) TObject::Free(e.content);
  fOpenEntities.clear();
}

// Adds the attribute to the element at fRefNode; a target that is no element is an error.
void TXmlDomBuilder::ProcessAttribute(TXmlAttributeSignal* s, TDomCustomDocument* doc, TDomDocumentNS* nsDoc) {
  auto* e = DomCast<TDomElement>(fRefNode);
  if (!e) throw EInvalidCast(u"Invalid class typecast");
  String uri;
  if (nsDoc) {
    if (s->Name != u"xmlns") {
      String prefix, local;
      SplitQualifiedName(s->Name, prefix, local);
      // A default namespace applies to elements, not to attributes: in <a xmlns="u" x="1"> the
      // element is in u and x is in no namespace.
      if (prefix.empty()) uri.clear();
      else if (prefix == u"xml") uri = XML_NAMESPACE_URI;
      else if (prefix == u"xmlns") uri = XMLNS_NAMESPACE_URI;
      else uri = LookupNamespaceUri(prefix);
    } else {
      uri = XMLNS_NAMESPACE_URI;
    }
  }
  if (s->Specified) {
    e->SetAttributeQuick(nsDoc != nullptr, uri, s->Name, s->Value);
  } else {
    // A default from the DTD: an attribute the document did not specify.
    TDomAttr* a = nsDoc ? TDomAttr::CreateNS(nsDoc, uri, s->Name, false)
                        : TDomAttr::Create(static_cast<TDomDocument*>(doc), s->Name, false);
    // The node belongs to no element until it is set, so a failure on the way has to free it here.
    try {
      a->SetNodeValue(s->Value);
      if (nsDoc) e->SetAttributeNodeNS(a);
      else e->SetAttributeNode(a);
    } catch (...) {
      TObject::Free(a);
      throw;
    }
  }
  if (nsDoc && fBuildIDList && s->DataType == AS_ID_DATATYPE) nsDoc->AddID(s->Value, e);
}

void TXmlDomBuilder::ProcessDoctype(TXmlDoctypeSignal* s) {
  if (fDocTypeDeclTreatment == dtIgnore) return;
  TDomCustomDocument* doc = fRefNode->RootDocument();
  auto* decl = NxCreate<TDomDocumentTypeDecl>(doc, s->DoctypeName, s->PublicId, s->SystemId, s->Data);
  try {
    decl->SetIntSubsetStartByteNumber(s->IntSubsetStartByteNumber);
    decl->SetIntSubsetStartCharNumber(s->IntSubsetStartCharNumber);
    decl->SetIntSubsetStartColumn(s->IntSubsetStartColumn);
    decl->SetIntSubsetStartLine(s->IntSubsetStartLine);
    // The declaration must stand in the document before the model is built, because the model is
    // made from the document.
    fRefNode->AppendChild(decl);
    if (auto* d = dynamic_cast<TDomDocument*>(fRefNode))
      BuildCheckedDtdModel(d, fDocTypeDeclTreatment == dtCheckValidity, fErrorReportingEnabled);
  } catch (...) {
    // Failure may come before or after the declaration was inserted. If it has a parent it is
    // taken out first, so the tree keeps no pointer to the freed node.
    if (decl->ParentNode()) decl->ParentNode()->RemoveChild(decl);
    TObject::Free(decl);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TXmlDtdModelBuilder

void TXmlDtdModelBuilder::Reset() {
  fActivityStatus = asInactive;
  fDocStandalone = STANDALONE_UNSPECIFIED;
  fIgnoreDeclarations = false;
}

// Enters the declarations of both subsets into the model and reports doubles and malformed ones.
// The start signals set which subset is being read, and this decides how references and the end
// are judged. Without a model every signal is ignored.
void TXmlDtdModelBuilder::ProcessSignal(TXmlSignal* Signal) {
  if (!fDtdModel) return;
  TDtdModel* m = fDtdModel;
  auto report = [&](TXmlErrorType k, const String& code) {
    SendErrorNotification(Signal->Reader(), k, Signal, code, String());
  };
  if (auto* s = SignalAs<TXmlAttributeDefinitionSignal>(Signal)) {
    // Set once an external parameter entity went unread. What follows it might have been declared
    // differently there, so later declarations are not entered; the same test guards elements,
    // entities and notations.
    if (fIgnoreDeclarations) return;
    TDtdAttributeDecl* decl = nullptr;
    if (!m->SetAttributeDecl(s->ElementName, s->AttributeName, s->DefaultValue, s->Enumeration, s->AttributeType,
                             s->Constraint, Origin(s->IsDeclaredInPE), decl))
      report(ET_DOUBLE_ATTDEF, s->AttributeName);
  } else if (auto* s = SignalAs<TXmlElementTypeDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    String S = TrimWhiteSpace(s->Data);
    // The two keywords must match the whole trimmed text; "#PCDATA" may stand anywhere in it.
    // "(#PCDATA|a)*" is therefore mixed content and "(a,b)" element content.
    TDtdContentType ct = S == u"EMPTY" ? DTD_EMPTY_CONTENTTYPE
                         : S == u"ANY" ? DTD_ANY_CONTENTTYPE
                         : S.find(u"#PCDATA") != String::npos ? DTD_MIXED_CONTENTTYPE
                                                              : DTD_ELEMENT_CONTENTTYPE;
    bool failed = false;
    String clue;
    try {
      TDtdElementDecl* decl = nullptr;
      // The declaration is entered first and its content model built into it afterwards, so a
      // broken model is reported for an element that is already declared.
      if (!m->SetElementDecl(s->ElementName, ct, Origin(s->IsDeclaredInPE), decl)) {
        report(ET_DUPLICATE_ELEMENT_TYPE_DECL, s->ElementName);
      } else if (ct == DTD_ELEMENT_CONTENTTYPE) {
        BuildElementContentModel(decl, s->Data);
      } else if (ct == DTD_MIXED_CONTENTTYPE) {
        BuildMixedContentModel(decl, s->Data);
      }
    } catch (const Exception& e) {
      // An exception with this message means that processing was told to stop, so it must go on
      // up. Others come from a malformed content model and become one report below.
      if (dynamic_cast<const EParserException*>(&e) && e.Message() == u"Signal Processing Exception") throw;
      failed = true;
      if (e.Message() == XML_CONTENT_MODEL_LIMIT_CLUE) clue = e.Message();
    }
    if (failed) SendErrorNotification(Signal->Reader(), ET_INVALID_ELEMENT_DECL, Signal, s->ElementName, clue);
  } else if (auto* s = SignalAs<TXmlEntityDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    String text;
    try {
      // The replacement text: character references replaced, entity references
      // (the predefined ones too) kept for the place where the entity is used.
      text = ResolveReferences(s->EntityValue, false);
    } catch (const EConvertError&) {
      return report(ET_INVALID_ENTITY_VALUE_IN_ENTITY_DECL, s->EntityName);
    }
    TDtdEntityDecl* decl = nullptr;
    // Expansion is tested as each entity is declared, since a circle shows only when its last
    // member is known: a with the text "&b;" says nothing until b with the text "&a;" follows.
    if (!m->SetEntityDecl(s->EntityName, text, s->PublicId, s->SystemId, s->NotationName, s->BaseUri,
                          Origin(s->IsDeclaredInPE), decl))
      report(ET_DOUBLE_ENTITY_DECL, s->EntityName);
    else if (TDtdExpansionCheck r = CheckEntityExpansion(m, decl, nullptr, XML_MAX_ENTITY_DEPTH,
                                                         XML_MAX_ENTITY_EXPANDED_CHARS);
             r == TDtdExpansionCheck::Recursive)
      report(ET_RECURSIVE_REFERENCE, s->EntityName);
    else if (r == TDtdExpansionCheck::TooLarge)
      SendErrorNotification(Signal->Reader(), ET_RECURSIVE_REFERENCE, Signal, s->EntityName, XML_ENTITY_LIMIT_CLUE);
  } else if (auto* s = SignalAs<TXmlNotationDeclarationSignal>(Signal)) {
    if (fIgnoreDeclarations) return;
    TDtdNotationDecl* decl = nullptr;
    if (!m->SetNotationDecl(s->NotationName, s->PublicId, s->SystemId, Origin(s->IsDeclaredInPE), decl))
      report(ET_DUPLICATE_NOTATION_DECL, s->NotationName);
  } else if (SignalAs<TXmlParameterEntityDeclarationSignal>(Signal)) {
  } else if (SignalAs<TXmlPEReferenceFoundSignal>(Signal)) {
    // TXmlWFTestHandler::StandaloneRulesApply() reads this mark: after such a reference an
    // undeclared entity need not be an error.
    if (fActivityStatus == asIntDtdActive) m->SetPEsInIntSubset(true);
  } else if (SignalAs<TXmlExternalPEReferenceSignal>(Signal)) {
    if (fActivityStatus != asIntDtdActive) RaiseInternalParserException();
    // A standalone document promises not to depend on outside declarations, so the following ones
    // are still entered. Otherwise they are ignored from here on. The status records which of the
    // two happened.
    if (fDocStandalone == STANDALONE_YES) {
      m->SetPreparationStatus(PS_INCOMPLETE_STANDALONE);
    } else {
      fIgnoreDeclarations = true;
      m->SetPreparationStatus(PS_INCOMPLETE_NOT_STANDALONE);
    }
  } else if (auto* s = SignalAs<TXmlStartIntDtdSignal>(Signal)) {
    m->SetPreparationStatus(PS_INCOMPLETE);
    m->SetIntSubsetSysId(s->SystemId);
    fDocStandalone = s->XmlStandalone;
    fActivityStatus = asIntDtdActive;
  } else if (auto* s = SignalAs<TXmlStartExtDtdSignal>(Signal)) {
    // A finished or untouched model goes back to incomplete, so the end of the external subset can
    // complete it. The statuses for an unread entity or an abort are left standing.
    TDomPreparationStatus ps = m->PreparationStatus();
    if (ps == PS_UNPREPARED || ps == PS_INT_SUBSET_COMPLETED || ps == PS_COMPLETED || ps == PS_INEXISTANT)
      m->SetPreparationStatus(PS_INCOMPLETE);
    m->SetExtSubsetSysId(s->SystemId);
    fActivityStatus = asExtDtdActive;
  } else if (SignalAs<TXmlCompletedSignal>(Signal)) {
    if (fActivityStatus == asIntDtdActive) {
      // Only the plain incomplete status is raised. One that records an unread external entity
      // survives the end of the subset.
      if (m->PreparationStatus() == PS_INCOMPLETE) m->SetPreparationStatus(PS_INT_SUBSET_COMPLETED);
    } else if (fActivityStatus == asExtDtdActive) {
      if (m->PreparationStatus() == PS_INCOMPLETE) m->SetPreparationStatus(PS_COMPLETED);
    } else {
      RaiseInternalParserException();
    }
    fActivityStatus = asInactive;
    fDocStandalone = STANDALONE_UNSPECIFIED;
  } else if (SignalAs<TXmlAbortedSignal>(Signal)) {
    Reset();
  } else if (!(Signal->Scope() & ssDtd)) {
    RaiseInternalParserException();
  }
}

namespace {
// Takes a frequency mark off the end of s.
TDtdFrequency TakeFrequency(String& s) {
  // Works on the caller's string: "(a|b)*" comes back as "(a|b)" with zero or more. One mark at
  // most is taken, and no mark means exactly once.
  if (s.empty()) return DTD_REQUIRED_FRQ;
  switch (s.back()) {
    case u'?': s.pop_back(); return DTD_OPTIONAL_FRQ;
    case u'*': s.pop_back(); return DTD_ZERO_OR_MORE_FRQ;
    case u'+': s.pop_back(); return DTD_ONE_OR_MORE_FRQ;
    default: return DTD_REQUIRED_FRQ;
  }
}

// Turns "(a,b)" into "a,b". A missing closing bracket, a failed unwrapping or nothing inside
// raises a parser error.
String Unwrap(const String& s) {
  if (s.empty() || s.back() != u')') RaiseParserError();
  bool failed = false;
  String inner = UnwrapParenthesized(s, failed);
  if (failed || inner.empty()) RaiseParserError();
  return inner;
}
}  // namespace

// Thrown as a message and recognised by comparing the text in ProcessSignal, so both places must
// use this constant.
const char16_t* const XML_CONTENT_MODEL_LIMIT_CLUE = u"content model nesting limit";

void TXmlDtdModelBuilder::BuildElementContentModel(TDtdObject* Parent, const String& Data) {
  // Each group is built (and later matched) by a call of its own: the depth is looked
  // at before anything is built.
  int depth = 0;
  for (char16_t c : Data) {
    // "((a))" reaches depth 2. A surplus closing bracket is passed over here and raises an error
    // in BuildGroup.
    if (c == u'(' && ++depth > XML_MAX_CONTENT_MODEL_DEPTH) throw EParserException(XML_CONTENT_MODEL_LIMIT_CLUE);
    if (c == u')' && depth > 0) --depth;
  }
  BuildGroup(Parent, Data);
}

// Builds one bracketed group under Parent, which is the element declaration for the outermost
// group and a content model for the ones inside. Nested groups are built by a further call.
void TXmlDtdModelBuilder::BuildGroup(TDtdObject* Parent, const String& Data) {
  String S = TrimWhiteSpace(Data);
  if (S.empty()) RaiseParserError();
  TDtdFrequency freq = TakeFrequency(S);
  String I = Unwrap(S);
  char16_t sep = 0;
  int depth = 0;
  // The first separator outside inner brackets fixes the kind of the group: for "(a,(b|c))" the
  // text is "a,(b|c)", the comma is met first, and the group is a sequence.
  for (char16_t c : I) {
    if (c == u'(') ++depth;
    else if (c == u')') {
      if (depth == 0) RaiseParserError();
      --depth;
    } else if (depth == 0 && (c == u',' || c == u'|')) {
      sep = c;
      break;
    }
  }
  // A group with one item, such as "(a)", has no separator and counts as a sequence of one.
  if (sep == 0) sep = u',';
  TDtdElementDecl* owner;
  TDtdContentModel* parentCM = nullptr;
  if (Parent->ObjectType() == DTD_CONTENT_MODEL) {
    parentCM = static_cast<TDtdContentModel*>(Parent);
    owner = parentCM->OwnerElementDecl();
  } else if (Parent->ObjectType() == DTD_ELEMENT_DECLARATION) {
    owner = static_cast<TDtdElementDecl*>(Parent);
  } else {
    RaiseParserError();
  }
  TDtdContentModel* group = owner->CreateContentModel(String(), sep == u',' ? DTD_SEQUENCE_CM : DTD_CHOICE_CM);
  group->SetFrequency(freq);
  // Linked in before its parts are read, so a parser error further down leaves the group with the
  // parts found up to then.
  if (parentCM) parentCM->SubModels()->Append(group);
  else owner->ReplaceContentModel(group);
  // Split at the separator on depth 0.
  std::vector<String> parts;
  String part;
  depth = 0;
  for (char16_t c : I) {
    if (c == u'(') ++depth;
    else if (c == u')') {
      if (depth == 0) RaiseParserError();
      --depth;
    }
    // Only the chosen separator splits. In "a,b|c" the parts are "a" and "b|c"; the second is no
    // valid name, so mixing the two separators on one level ends as an error.
    if (depth == 0 && c == sep) {
      parts.push_back(part);
      part.clear();
      continue;
    }
    part.push_back(c);
  }
  if (depth != 0) RaiseParserError();
  // The last part has no separator after it. For "a," it is empty and fails the name test below.
  parts.push_back(part);
  for (String p : parts) {
    p = TrimWhiteSpace(p);
    // An inner group keeps its brackets and frequency mark, which the nested call takes off
    // itself.
    if (!p.empty() && p[0] == u'(') {
      BuildGroup(group, p);
      continue;
    }
    TDtdFrequency f = TakeFrequency(p);
    if (!IsXmlName(p)) RaiseParserError();
    TDtdContentModel* cm = owner->CreateContentModel(p, DTD_ELEMENT_CM);
    cm->SetFrequency(f);
    group->SubModels()->Append(cm);
  }
}

// Builds the model for text mixed with elements. It is a choice that lists the element names
// alone; the text part shows in the content type of the declaration and gets no entry here.
void TXmlDtdModelBuilder::BuildMixedContentModel(TDtdElementDecl* ElementDecl, const String& Data) {
  String S = TrimWhiteSpace(Data);
  if (S.empty()) RaiseParserError();
  TDtdFrequency freq = DTD_REQUIRED_FRQ;
  // No other mark is taken off, so "(#PCDATA|a)+" still ends in "+" and fails in Unwrap.
  if (S.back() == u'*') {
    freq = DTD_ZERO_OR_MORE_FRQ;
    S.pop_back();
  }
  String I = Unwrap(S);
  TDtdContentModel* choice = ElementDecl->CreateContentModel(String(), DTD_CHOICE_CM);
  choice->SetFrequency(freq);
  ElementDecl->ReplaceContentModel(choice);
  // Text alone is complete here, with or without the star.
  if (I == u"#PCDATA") return;
  size_t bar = I.find(u'|');
  // As soon as names are listed XML requires the star, so "(#PCDATA|a)" is refused.
  if (freq != DTD_ZERO_OR_MORE_FRQ || bar == String::npos) RaiseParserError();
  // The names after the first "|", each between two bars (read in place: a list may be
  // long); a bar with nothing after it is an error.
  const StringView rest = StringView(I).substr(bar + 1);
  if (TrimWhiteSpace(rest).empty()) return;
  // For "a|b" the bar is found at 1 and gives "a"; reading goes on from 2, finds no bar, takes "b"
  // and ends. In "a||b" the middle piece is empty and fails the name test.
  for (size_t from = 0;;) {
    const size_t b = rest.find(u'|', from);
    const String name = TrimWhiteSpace(rest.substr(from, b == StringView::npos ? StringView::npos : b - from));
    if (!IsXmlName(name)) RaiseParserError();
    choice->SubModels()->Append(ElementDecl->CreateContentModel(name, DTD_ELEMENT_CM));
    if (b == StringView::npos) break;
    from = b + 1;
  }
}
