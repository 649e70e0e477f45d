/*
 * Checks a document against its DTD model and supplies what that needs: entity texts, normalized
 * attribute values and default attributes. ValidateDocument builds the model if necessary, checks
 * the declarations, walks the tree from the root element with an explicit stack, and lastly
 * compares the collected IDREFs with the collected IDs. The checks pass back two flags: isValid
 * for the verdict, and goOn, which turns false when error reporting asks to stop. The walk can
 * change the document, since it adds defaults and expands or replaces entity references. Entity
 * checks are remembered during a validation and dropped whenever the model or an entity's text
 * changes.
 */
#include "nx/nrtl/dom/uRtlDtdValidationAgent.h"

#include <algorithm>
#include <set>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/base/uRtlXmlAttrValueTokenizer.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "nx/nrtl/dom/uRtlXmlSignals.h"
#include "platform/text/Uri.h"
#include "platform/runtime/OwnedPtr.h"

namespace {
// The pieces between single spaces (empty pieces kept).
std::vector<String> SplitAtSpaces(const String& s) {
  // Gives one piece more than there are spaces: "a  b" yields "a", an empty piece and "b", and an
  // empty string yields one empty piece.
  std::vector<String> pieces;
  size_t start = 0;
  for (;;) {
    size_t sp = s.find(u' ', start);
    pieces.push_back(s.substr(start, sp == String::npos ? String::npos : sp - start));
    if (sp == String::npos) return pieces;
    start = sp + 1;
  }
}

// Names (or Nmtokens): not empty, separated by exactly one space.
template <class IsPiece>
bool IsSpaceSeparated(const String& s, IsPiece isPiece) {
  // A leading, trailing or double space produces an empty piece, which is put to isPiece like the
  // others.
  if (s.empty()) return false;
  for (const String& p : SplitAtSpaces(s))
    if (!isPiece(p)) return false;
  return true;
}
bool IsXmlNames(const String& s) { return IsSpaceSeparated(s, [](const String& p) { return IsXmlName(p); }); }
bool IsXmlNmtokens(const String& s) { return IsSpaceSeparated(s, [](const String& p) { return IsXmlNmtoken(p); }); }

bool Contains(const std::vector<String>& list, const String& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A normalized value written back as an attribute literal that normalizes to it again.
String AttrValueToLiteral(const String& value) {
  // A raw tab or line end would turn into a space at the next normalization, so these are written
  // as character references: a tab between a and b becomes "a&#x9;b". Working character by
  // character keeps the added ampersands from being escaped again.
  String r;
  r.reserve(value.size());
  for (char16_t c : value) {
    switch (c) {
      case u'\t': r += u"&#x9;"; break;
      case u'\n': r += u"&#xA;"; break;
      case u'\r': r += u"&#xD;"; break;
      case u'"': r += u"&quot;"; break;
      case u'&': r += u"&amp;"; break;
      case u'<': r += u"&lt;"; break;
      default: r += c;
    }
  }
  return r;
}

// Calls Visit on the children of Parent in order, the children of entity references
// in their place; stops when Visit returns false.
template <class Visit>
void ForEachContentChild(TDomNode* parent, Visit visit) {
  // Holds, for each reference now open, the sibling to go on with. In E(a, ref(b, c), d) the
  // visits are a, b, c, d. A stored null means that the reference was the last child, and the loop
  // then pops the next level.
  std::vector<TDomNode*> resume;
  TDomNode* c = parent->FirstChild();
  while (c || !resume.empty()) {
    if (!c) {
      c = resume.back();
      resume.pop_back();
      continue;
    }
    // A reference without children is handed to visit as an ordinary child.
    if (c->NodeType() == ntEntity_Reference_Node && c->HasChildNodes()) {
      resume.push_back(c->NextSibling());
      c = c->FirstChild();
      continue;
    }
    if (!visit(c)) return;
    c = c->NextSibling();
  }
}

// The same missing declaration breaks a well-formedness rule where the standalone rules apply, and
// a validity rule elsewhere.
TXmlErrorType UndeclaredEntityKind(bool standalone) {
  return standalone ? ET_UNDEFINED_ENTITY_WFC : ET_UNDEFINED_ENTITY_VC;
}
}  // namespace

TDtdValidationAgent::TDtdValidationAgent(TDomDocument* aOwnerDocument)
    : TDtdValidationAgent(aOwnerDocument, std::make_unique<TDtdModel>()) {}

// Takes ownership of the model, while the document is held as a plain pointer.
TDtdValidationAgent::TDtdValidationAgent(TDomDocument* aOwnerDocument, std::unique_ptr<TDtdModel> aModel)
    : fOwnerDocument(aOwnerDocument), fDtdModel(std::move(aModel)) {
  if (!aOwnerDocument || !fDtdModel) throw ENot_Supported_Err(u"Not supported error.");
}

TDtdValidationAgent::~TDtdValidationAgent() = default;

// ---------------------------------------------------------------------------
// Lookups

TDtdAttributeDecl* TDtdValidationAgent::FindAttributeDecl(const String& elementName, const String& attrName) const {
  return fDtdModel->FindAttributeDecl(elementName, attrName);
}

TDtdElementDecl* TDtdValidationAgent::FindElementDecl(const String& name) const {
  return fDtdModel->FindElementDecl(name);
}

TDtdEntityDecl* TDtdValidationAgent::FindEntityDecl(const String& name) const {
  return fDtdModel->FindEntityDecl(name);
}

TDtdNotationDecl* TDtdValidationAgent::FindNotationDecl(const String& name) const {
  return fDtdModel->FindNotationDecl(name);
}

TXmlDataType TDtdValidationAgent::GetAttrDataType(const String& elementName, const String& attrName) const {
  TDtdAttributeDecl* d = FindAttributeDecl(elementName, attrName);
  // An undeclared attribute counts as a plain string, so its spaces are not collapsed.
  return d ? d->AttrType() : AS_STRING_DATATYPE;
}

TDtdContentType TDtdValidationAgent::GetContentType(const String& elementName) const {
  // The preset survives when the element is undeclared, because FindContentType leaves its output
  // untouched in that case.
  TDtdContentType ct = DTD_ANY_CONTENTTYPE;
  FindContentType(elementName, ct);
  return ct;
}

bool TDtdValidationAgent::FindContentType(const String& elementName, TDtdContentType& contentType) const {
  TDtdElementDecl* d = FindElementDecl(elementName);
  if (!d) return false;
  contentType = d->ContentType();
  return true;
}

// An undeclared name also gives false, so callers report a missing entity and a parsed one alike.
bool TDtdValidationAgent::IsUnparsedEntity(const String& name) const {
  TDtdEntityDecl* d = FindEntityDecl(name);
  return d && !d->IsParsedEntity();
}

TDomImplementation* TDtdValidationAgent::GetDomImplementation() const { return fOwnerDocument->DomImplementation(); }

// Decides whether declarations made outside the document may be relied on. With an external subset
// the rules apply just for standalone "yes"; with an internal subset alone they apply unless it
// uses parameter entities; without a doctype they apply.
bool TDtdValidationAgent::StandaloneRulesApply() const {
  TDomDocumentTypeDecl* dt = fOwnerDocument->DoctypeDecl();
  if (!dt) return true;
  if (!dt->PublicId().empty() || !dt->SystemId().empty()) return fOwnerDocument->XmlStandalone() == STANDALONE_YES;
  return !fDtdModel->PEsInIntSubset();
}

// ---------------------------------------------------------------------------
// Entities

void TDtdValidationAgent::ForgetEntityChecks() {
  // Both maps are keyed by declaration pointers, so their answers must not outlive the model or
  // the texts they were worked out from.
  fRecursionFree.clear();
  fBounded.clear();
}

// Outside a validation the model may change between calls, so nothing is remembered.
bool TDtdValidationAgent::NoRecursion(TDtdEntityDecl* decl) {
  if (!fValidating) return decl->CheckNoRecursion();
  auto it = fRecursionFree.find(decl);
  if (it == fRecursionFree.end()) it = fRecursionFree.emplace(decl, decl->CheckNoRecursion()).first;
  return it->second;
}

bool TDtdValidationAgent::ExpansionBounded(TDtdEntityDecl* decl) {
  // Freedom from recursion is not enough: ten levels of entities, each naming the next ten times,
  // would grow to 10,000,000,000 copies of the last text. This test limits both the depth and the
  // expanded length.
  auto check = [&] {
    return CheckEntityExpansion(fDtdModel.get(), decl, nullptr, XML_MAX_ENTITY_DEPTH, XML_MAX_ENTITY_EXPANDED_CHARS) ==
           TDtdExpansionCheck::Ok;
  };
  if (!fValidating) return check();
  auto it = fBounded.find(decl);
  if (it == fBounded.end()) it = fBounded.emplace(decl, check()).first;
  return it->second;
}

// Gives the declaration ResolveEntity as a callback through which it can obtain an external text.
TXmlErrorType TDtdValidationAgent::ResolveDecl(TDtdEntityDecl* decl) {
  // Noted before the call, because just the change from unresolved to resolved makes the
  // remembered checks stale.
  bool wasResolved = decl->IsResolved();
  TXmlErrorType kind = decl->ResolveReplacementText(
      [this](TDtdOrigin origin, const String& baseUri, const String& publicId, const String& systemId, String& text,
             TXmlErrorType& error) { ResolveEntity(origin, baseUri, publicId, systemId, text, error); });
  // A text that became known may reference further entities.
  if (!wasResolved && decl->IsResolved()) ForgetEntityChecks();
  return kind;
}

void TDtdValidationAgent::ResolveEntity(TDtdOrigin origin, const String& baseUri, const String& publicId,
                                        const String& systemId, String& replacementText, TXmlErrorType& error) {
  replacementText.clear();
  // Set before anything can fail, so the early return without an implementation already reports
  // "not found".
  error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  TDomImplementation* impl = GetDomImplementation();
  if (!impl) return;
  String pub = publicId;
  // The system identifier is resolved against the base URI handed in, whereas the base passed to
  // the resolver is the identifier of the subset that holds the declaration.
  String sys = ResolveRelativeUriOrSelf(baseUri, systemId);
  const String& base = origin != DTD_INTERNALLY_DECLARED ? fDtdModel->ExtSubsetSysId() : fDtdModel->IntSubsetSysId();
  try {
    impl->ResolveResourceAsWideString(base, pub, sys, replacementText, error);
  } catch (const ENot_Found_Err&) {
    // No resolver installed: nothing outside the document is opened.
    replacementText.clear();
    error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  }
}

// Finds, resolves and checks an entity before giving out its text. On an early return the text is
// empty, but isExternal and key are already filled in once a declaration was found.
TXmlErrorType TDtdValidationAgent::GetReplacementText(const String& entityName, String& text, bool& isExternal,
                                                      Int64& key) {
  text.clear();
  isExternal = false;
  key = 0;
  TDtdEntityDecl* decl = FindEntityDecl(entityName);
  if (!decl) return UndeclaredEntityKind(StandaloneRulesApply());
  isExternal = decl->EntityType() == DTD_EXTERNAL_ENTITY;
  key = decl->Key();
  TXmlErrorType kind = ResolveDecl(decl);
  // ET_NONE passes this test too, so the code below runs for both a clean result and a mere
  // warning.
  if (!IsXmlWarningKind(kind)) return kind;
  // Recursion, and an expansion beyond the engine's bounds, give no text.
  if (!NoRecursion(decl) || !ExpansionBounded(decl)) return ET_RECURSIVE_REFERENCE;
  text = decl->ReplacementText();
  // The text is already set at this point, so a caller gets it together with the standalone
  // violation.
  return decl->Origin() == DTD_EXTERNALLY_DECLARED && StandaloneRulesApply()
             ? ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC
             : ET_NONE;
}

TDomDocumentFragment* TDtdValidationAgent::ParseToFragment(const String& text) {
  // The owning pointer frees the fragment if parsing throws. On success the caller receives it and
  // must free it.
  TOwnedPtr<TDomDocumentFragment> fragment(NxCreate<TDomDocumentFragment>(fOwnerDocument));
  {
    TXmlToDomParser parser(nullptr);
    parser.SetDOMImpl(GetDomImplementation());
    TXmlSimpleInputSource source(text, String(), String(), 4096, 0, 0, 0, 0, 1);
    parser.ParseIntoFragment(&source, fragment.get());
  }
  return fragment.release();
}

TXmlErrorType TDtdValidationAgent::ExpandEntityReference(TDomEntityReference* entRef) {
  if (!entRef) throw ENot_Supported_Err(u"Not supported error.");
  // The reference and the references in its new content, outermost first; the
  // recursion and size checks of GetReplacementText bound how far this goes.
  TXmlErrorType result = ET_NONE;
  std::vector<TDomEntityReference*> todo{entRef};
  while (!todo.empty()) {
    TDomEntityReference* ref = todo.back();
    todo.pop_back();
    TXmlErrorType kind = ET_NONE;
    // Clearing and filling the reference need it writable. Every way out of the try block makes it
    // read-only again.
    ref->SetReadOnly(false);
    try {
      ref->Clear();
      String text;
      bool isExternal;
      Int64 key;
      kind = GetReplacementText(ref->NodeName(), text, isExternal, key);
      if (IsXmlWarningKind(kind)) {
        try {
          TOwnedPtr<TDomDocumentFragment> fragment(ParseToFragment(text));
          // Appending a fragment moves its children into the reference; the emptied fragment is
          // then freed by its owner.
          ref->AppendChild(fragment.get());
        } catch (const Exception&) {
          // Replacement text that does not parse becomes an error kind for this reference, and the
          // remaining references are still expanded.
          kind = ET_NO_PROPER_MARKUP_REFERENCED;
        }
      }
      ref->MarkDescendantsReadOnly();
    } catch (...) {
      ref->SetReadOnly(true);
      throw;
    }
    ref->SetReadOnly(true);
    // The reference asked for is handled first and sets the result. A nested one can change it
    // just while it is ET_NONE, so the first problem met is the one returned.
    if (ref == entRef) result = kind;
    else if (result == ET_NONE) result = kind;
    if (!IsXmlWarningKind(kind)) continue;
    // Collects the references inside the new content. The walk does not go below a nested
    // reference, because that one is cleared and filled anew on its own turn.
    std::vector<TDomNode*> walk;
    for (TDomNode* c = ref->LastChild(); c; c = c->PreviousSibling()) walk.push_back(c);
    while (!walk.empty()) {
      TDomNode* n = walk.back();
      walk.pop_back();
      if (n->NodeType() == ntEntity_Reference_Node) {
        todo.push_back(static_cast<TDomEntityReference*>(n));
        continue;
      }
      for (TDomNode* c = n->LastChild(); c; c = c->PreviousSibling()) walk.push_back(c);
    }
  }
  return result;
}

// Puts the given nodes into the reference in place of its old content. Unlike
// ExpandEntityReference it restores the read-only state found at the start, also when a step
// throws.
void TDtdValidationAgent::FillEntityReference(TDomEntityReference* entRef, const std::vector<TDomNode*>& content) {
  if (!entRef) throw ENot_Supported_Err(u"Not supported error.");
  bool wasReadOnly = entRef->IsReadonly();
  entRef->SetReadOnly(false);
  try {
    entRef->Clear();
    for (TDomNode* n : content) entRef->AppendChild(n);
    entRef->MarkDescendantsReadOnly();
  } catch (...) {
    entRef->SetReadOnly(wasReadOnly);
    throw;
  }
  entRef->SetReadOnly(wasReadOnly);
}

// ---------------------------------------------------------------------------
// Attribute values

void TDtdValidationAgent::ExpandAttrValue(const String& literal, Int64 refKey, String& value, TXmlErrorType& error) {
  value.clear();
  error = ET_NONE;
  // Without an ampersand there is no reference to expand, so the tokenizer is not needed.
  if (literal.find(u'&') == String::npos) {
    // As the tokenizer reads it: each white-space character one space, a carriage
    // return and the line feed after it one line end.
    value.reserve(literal.size());
    for (size_t i = 0; i < literal.size(); ++i) {
      char16_t c = literal[i];
      // The carriage return is dropped and the line feed after it becomes the space, so the pair
      // gives one space, not two. A lone carriage return gives a space of its own.
      if (c == u'\r' && i + 1 < literal.size() && literal[i + 1] == u'\n') continue;
      value += IsXmlWhiteSpace(c) ? u' ' : c;
    }
    return;
  }
  // Expansion goes into a separate buffer, so a failure leaves value empty instead of half filled.
  String buffer;
  if (ExpandAttrText(literal, refKey, buffer, error)) value = std::move(buffer);
}

// Appends the expanded literal to out and calls itself for the text of each entity. The depth is
// limited because GetReplacementText refuses recursive and oversized entities. False means that
// error holds the reason and out may hold a partial result.
bool TDtdValidationAgent::ExpandAttrText(const String& literal, Int64 refKey, String& out, TXmlErrorType& error) {
  TXmlAttrValueTokenizer tokenizer(literal);
  for (tokenizer.Next(); tokenizer.TokenType() != ATTR_END_OF_SOURCE_TOKEN; tokenizer.Next()) {
    TXmlErrorType kind = tokenizer.ErrorType();
    // Fatal kinds end the expansion; a lesser one is noted and reading goes on.
    if (IsXmlFatalKind(kind)) {
      error = kind;
      return false;
    }
    if (kind != ET_NONE && !IsXmlErrorKind(error)) error = kind;
    const String& v = tokenizer.TokenValue();
    switch (tokenizer.TokenType()) {
      case ATTR_CHAR_REF:
        try {
          // The token comes without its delimiters, so they are put back: "x41" becomes "&#x41;"
          // and then "A". The result is appended as it is, so a line feed written as a reference
          // stays a line feed.
          out += CharRefToString(u"&#" + v + u";");
        } catch (const EConvertError&) {
          error = ET_INVALID_CHAR_REF;
          return false;
        }
        break;
      case ATTR_ENTITY_REF: {
        // An external entity is refused without being read.
        if (TDtdEntityDecl* d = FindEntityDecl(v); d && d->EntityType() == DTD_EXTERNAL_ENTITY) {
          error = ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY;
          return false;
        }
        String text;
        bool isExternal = false;
        Int64 key = 0;
        error = GetReplacementText(v, text, isExternal, key);
        if (isExternal) error = ET_ATTRIBUTE_VALUE_REFERS_TO_EXTERNAL_ENTITY;
        if (!IsXmlWarningKind(error)) return false;
        // A "<" is not allowed in an attribute value even when it arrives through an entity, so
        // the replacement text is searched before it is used.
        if (text.find(u'<') != String::npos) {
          error = ET_LT_IN_ATTRIBUTE_VALUE;
          return false;
        }
        // A key above refKey counts as declared later. For a default value with key 5, an entity
        // with key 8 is refused and one with key 3 is accepted. A refKey of 0 turns the test off.
        if (refKey > 0 && key > refKey) {
          error = StandaloneRulesApply() ? ET_ENTITY_REFERENCED_BEFORE_DECLARED_WFC
                                         : ET_ENTITY_REFERENCED_BEFORE_DECLARED_VC;
          return false;
        }
        TXmlErrorType inner = ET_NONE;
        // refKey is passed on, so entities named inside this text must keep to the same order of
        // declaration.
        bool ok = ExpandAttrText(text, refKey, out, inner);
        error = inner;
        if (!ok || !IsXmlWarningKind(inner)) return false;
        break;
      }
      case ATTR_TEXT:
        // A single white-space character becomes a space, so a raw tab or line end does not
        // survive, unlike one written as a character reference.
        if (v.size() == 1 && IsXmlWhiteSpace(v[0]))
          out += u' ';
        else
          out += v;
        break;
      default: break;
    }
  }
  return true;
}

// Expansion comes first because entity texts can bring in spaces of their own, which then have to
// be collapsed as well. Plain strings keep their spaces.
void TDtdValidationAgent::NormalizeValue(const String& literal, TXmlDataType dataType, Int64 refKey, String& value,
                                         TXmlErrorType& error) {
  ExpandAttrValue(literal, refKey, value, error);
  if (dataType != AS_STRING_DATATYPE && !value.empty()) value = CollapseSpaces(value);
}

void TDtdValidationAgent::NormalizeAttrValue(const String& literalValue, TXmlDataType dataType,
                                             String& normalizedValue, TXmlErrorType& error) {
  // Passes 0 because a value in the document follows the DTD, so no order of declaration has to be
  // checked.
  NormalizeValue(literalValue, dataType, 0, normalizedValue, error);
}

void TDtdValidationAgent::NormalizeDefaultValue(TDtdAttributeDecl* attrDecl, String& normalizedValue,
                                                TXmlErrorType& error) {
  // A default sits inside the DTD, so its own key is passed and an entity declared after it is
  // refused.
  NormalizeValue(attrDecl->DefaultValue(), attrDecl->AttrType(), attrDecl->Key(), normalizedValue, error);
}

// ---------------------------------------------------------------------------
// Defaults

void TDtdValidationAgent::AddDefaultAttr(TDomElement* element, const String& name, const String& value) {
  TDomAttr* attr = TDomAttr::Create(element->OwnerDocument(), name, false);
  // Written as a literal that gives the normalized default back.
  attr->SetNodeValue(AttrValueToLiteral(value));
  bool wasReadOnly = element->IsReadonly();
  // The element may be read-only, for instance inside an expanded entity reference, yet it still
  // has to receive its defaults. The earlier state is restored on both ways out.
  element->SetReadOnly(false);
  try {
    element->SetAttributeNode(attr);
  } catch (...) {
    element->SetReadOnly(wasReadOnly);
    // Once the element has taken the attribute it owns it; freeing it here is right just while it
    // has no owner.
    if (!attr->OwnerElement()) TObject::Free(attr);
    throw;
  }
  element->SetReadOnly(wasReadOnly);
}

// Adds the missing default and fixed attributes without reporting anything. An unusable default
// makes the result false, but the other declarations are still processed. An element without an
// attribute list gives true.
bool TDtdValidationAgent::AddDefaultAttributes(TDomElement* element) {
  if (!element || element->IsNamespaceNode()) return false;
  TDtdAttDeclCollection* c = fDtdModel->FindAttDeclCollection(element->NodeName());
  if (!c) return true;
  bool result = true;
  for (int i = 0; i < c->AttributeDecls()->Length(); ++i) {
    auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(i));
    if (d->ConstraintType() != AVC_DEFAULT && d->ConstraintType() != AVC_FIXED) continue;
    // An attribute already present keeps its value; a mismatch with a fixed value is found by
    // CheckDeclaredAttributes.
    if (element->GetAttributeNode(d->Name())) continue;
    String value;
    TXmlErrorType error;
    NormalizeDefaultValue(d, value, error);
    if (IsXmlWarningKind(error))
      AddDefaultAttr(element, d->Name(), value);
    else
      result = false;
  }
  return result;
}

// ---------------------------------------------------------------------------
// Reporting, building, the document walk

bool TDtdValidationAgent::ReportError(TXmlErrorType kind, TDtdObject* relatedDtdObject, TDomNode* relatedNode) {
  if (!fErrorReportingEnabled) return !IsXmlFatalKind(kind);
  TDomError error(kind, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, String(), relatedDtdObject, relatedNode, String(),
                  String());
  if (TDomImplementation* impl = GetDomImplementation()) return impl->HandleError(this, &error);
  return error.Severity() != DOM_SEVERITY_FATAL_ERROR;
}

// The ID lists and the remembered checks go together with the model, since they were derived from
// it.
void TDtdValidationAgent::Clear() {
  fDtdModel->Clear();
  fIDs.clear();
  fIDREFs.clear();
  ForgetEntityChecks();
}

void TDtdValidationAgent::BuildDtdModel(bool resolveExtEntities) {
  Clear();
  // Without a doctype the model is marked nonexistent, and ValidateDocument then skips the checks
  // of the declarations.
  if (fOwnerDocument->DoctypeDecl())
    BuildDocumentDtdModel(fOwnerDocument, resolveExtEntities, fErrorReportingEnabled);
  else
    fDtdModel->SetPreparationStatus(PS_INEXISTANT);
}

bool TDtdValidationAgent::ValidateDocument(TDomEntityResolveOption opt) {
  bool result = true;
  fIDs.clear();
  fIDREFs.clear();
  // Sets up the state of one validation and undoes it on every return and on an exception. It
  // holds result by reference, so the destructor sees the final verdict.
  struct TRun {
    TDtdValidationAgent* agent;
    bool& result;
    explicit TRun(TDtdValidationAgent* a, bool& r) : agent(a), result(r) {
      agent->ForgetEntityChecks();
      agent->fValidating = true;
      // The count of replaced characters covers one whole validation, so it starts again from zero
      // here.
      agent->fReplacedChars = 0;
    }
    ~TRun() {
      agent->fValidating = false;
      agent->ForgetEntityChecks();
      // A failed validation leaves no IDs behind.
      if (!result) {
        agent->fIDs.clear();
        agent->fIDREFs.clear();
      }
    }
  } run(this, result);

  // A completed model is used again as it stands. An aborted build makes the result false, yet
  // validation goes on to report what it can.
  if (fDtdModel->PreparationStatus() != PS_COMPLETED) {
    BuildDtdModel(true);
    result = fDtdModel->PreparationStatus() != PS_INCOMPLETE_ABORTED;
  }
  TDomDocumentTypeDecl* doctype = fOwnerDocument->DoctypeDecl();
  if (fDtdModel->PreparationStatus() != PS_INEXISTANT) {
    bool isValid = true, goOn = true;
    ValidateDtd(isValid, goOn);
    result = result && isValid;
    if (!goOn) return result;
  } else if (!ReportError(ET_DOCTYPE_NOT_FOUND, nullptr, fOwnerDocument)) {
    return result;
  }
  TDomElement* root = fOwnerDocument->DocumentElement();
  if (!root) {
    result = false;
    ReportError(ET_ROOT_ELEMENT_NOT_FOUND, nullptr, fOwnerDocument);
    return result;
  }
  // The root element must have the name given in the doctype. A mismatch need not stop the walk.
  if (doctype && doctype->Name() != root->NodeName()) {
    result = false;
    if (!ReportError(ET_WRONG_ROOT_ELEMENT_TYPE, nullptr, root)) return result;
  }
  bool isValid = true, goOn = true;
  ValidateNode(root, opt, isValid, goOn);
  result = result && isValid;
  if (!goOn) return result;
  // Checked after the walk because a reference may come before the element that carries its ID.
  // Each missing target is reported until the handler stops.
  for (const auto& [value, attr] : fIDREFs) {
    if (fIDs.count(value)) continue;
    result = false;
    if (!ReportError(ET_TARGET_ID_VALUE_NOT_FOUND, nullptr, attr)) break;
  }
  return result;
}

// Checks the node and everything below it. isValid gathers the verdicts of all visited nodes, and
// a false goOn leaves the rest of the stack unvisited.
void TDtdValidationAgent::ValidateNode(TDomNode* node, TDomEntityResolveOption opt, bool& isValid, bool& goOn) {
  isValid = true;
  goOn = true;
  if (!node) return;
  // Depth first with an explicit stack of nodes still to visit: trees may be deep.
  std::vector<TDomNode*> pending{node};
  while (goOn && !pending.empty()) {
    TDomNode* n = pending.back();
    pending.pop_back();
    ValidateOne(n, opt, isValid, goOn, pending);
  }
}

void TDtdValidationAgent::ValidateOne(TDomNode* node, TDomEntityResolveOption opt, bool& isValid, bool& goOn,
                                      std::vector<TDomNode*>& pending) {
  bool valid = true;
  switch (node->NodeType()) {
    case ntElement_Node: {
      auto* e = static_cast<TDomElement*>(node);
      // Runs before the attributes are put on the stack, since it may add defaults that have to be
      // checked like written ones.
      CheckDeclaredAttributes(e, valid, goOn);
      isValid = isValid && valid;
      if (!goOn) return;
      // Must come before the children are put on the stack: it can fill references or replace and
      // free them, and a pointer taken earlier could then refer to a freed node.
      ValidateElementContent(e, opt, valid, goOn);
      isValid = isValid && valid;
      if (!goOn) return;
      // Visited next: the attributes (defaults just added included), then the children.
      for (TDomNode* c = e->LastChild(); c; c = c->PreviousSibling()) pending.push_back(c);
      if (e->HasAttributes()) {
        TDomNamedNodeMap* attrs = e->Attributes();
        for (int i = attrs->Length() - 1; i >= 0; --i) pending.push_back(attrs->Item(i));
      }
      break;
    }
    case ntAttribute_Node:
      ValidateAttr(static_cast<TDomAttr*>(node), opt, valid, goOn);
      isValid = isValid && valid;
      break;
    case ntEntity_Reference_Node:
      ValidateEntityRef(static_cast<TDomEntityReference*>(node), valid, goOn);
      isValid = isValid && valid;
      if (!goOn) return;
      // ValidateElementContent of the parent has already expanded this reference, so its content
      // is visited like ordinary children.
      for (TDomNode* c = node->LastChild(); c; c = c->PreviousSibling()) pending.push_back(c);
      break;
    default: break;
  }
}

// Checks the reference itself, not its content. An undeclared entity ends the check at once,
// because the later tests need a declaration.
void TDtdValidationAgent::ValidateEntityRef(TDomEntityReference* entRef, bool& isValid, bool& goOn) {
  goOn = true;
  TDtdEntityDecl* decl = FindEntityDecl(entRef->NodeName());
  if (!decl) {
    isValid = false;
    goOn = ReportError(UndeclaredEntityKind(StandaloneRulesApply()), nullptr, entRef);
    return;
  }
  isValid = true;
  TXmlErrorType kind = ResolveDecl(decl);
  if (kind != ET_NONE) {
    // A warning is reported too, but it leaves the verdict alone.
    if (!IsXmlWarningKind(kind)) isValid = false;
    if (!(goOn = ReportError(kind, decl, entRef))) return;
  }
  if (!NoRecursion(decl)) {
    isValid = false;
    if (!(goOn = ReportError(ET_RECURSIVE_REFERENCE, decl, entRef))) return;
  }
  // A document under the standalone rules may not depend on an entity declared in the external
  // subset.
  if (decl->Origin() == DTD_EXTERNALLY_DECLARED && StandaloneRulesApply()) {
    isValid = false;
    goOn = ReportError(ET_EXT_DECL_ENTITY_REFERENCED_IN_STANDALONE_DOC, decl, entRef);
  }
}

// ---------------------------------------------------------------------------
// Element content

void TDtdValidationAgent::ProcessEntityRefChildren(TDomElement* element, TDomEntityResolveOption opt, bool& isValid,
                                                   bool& goOn) {
  isValid = true;
  goOn = true;
  if (opt == erReplace) return ReplaceEntityRefChildren(element, isValid, goOn);
  for (TDomNode* c = element->FirstChild(); c; c = c->NextSibling()) {
    if (c->NodeType() != ntEntity_Reference_Node) continue;
    // Just the direct children are looped over, because the call itself expands the references
    // nested in each one.
    TXmlErrorType kind = ExpandEntityReference(static_cast<TDomEntityReference*>(c));
    if (kind == ET_NONE) continue;
    if (!IsXmlWarningKind(kind)) isValid = false;
    if (!ReportError(kind, nullptr, c)) {
      goOn = false;
      return;
    }
  }
}

// Puts the parsed content of each reference in its place. Nested references come up as children in
// their turn and are replaced by the same loop.
void TDtdValidationAgent::ReplaceEntityRefChildren(TDomElement* element, bool& isValid, bool& goOn) {
  bool met = false;
  TDomNode* c = element->FirstChild();
  while (c) {
    if (c->NodeType() != ntEntity_Reference_Node) {
      c = c->NextSibling();
      continue;
    }
    met = true;
    String text;
    bool isExternal;
    Int64 key;
    TXmlErrorType kind = GetReplacementText(c->NodeName(), text, isExternal, key);
    if (IsXmlWarningKind(kind)) {
      // All replacements of one validation together stay within the engine's bound.
      fReplacedChars += text.size();
      if (fReplacedChars > XML_MAX_ENTITY_EXPANDED_CHARS) {
        kind = ET_RECURSIVE_REFERENCE;
        // If the handler lets the work go on, the reference is replaced using an empty text
        // instead of the oversized one.
        text.clear();
      }
    }
    if (kind != ET_NONE) {
      if (!IsXmlWarningKind(kind)) isValid = false;
      if (!ReportError(kind, nullptr, c)) {
        goOn = false;
        return;
      }
    }
    TOwnedPtr<TDomDocumentFragment> fragment;
    try {
      fragment.reset(ParseToFragment(text));
    } catch (const Exception&) {
      // The reference stays in the tree when its text does not parse, and the loop goes on with
      // the next sibling.
      isValid = false;
      if (!ReportError(ET_NO_PROPER_MARKUP_REFERENCED, nullptr, c)) {
        goOn = false;
        return;
      }
      c = c->NextSibling();
      continue;
    }
    // Remembered because the reference is about to be freed. In E(a, ref, b), where ref stands for
    // x and a further reference, the loop resumes after a, at x, and so reaches the new reference
    // too. A null means that the reference was the first child.
    TDomNode* before = c->PreviousSibling();
    element->ReplaceChild(fragment.get(), c);
    fragment.reset();
    // Replacing detaches the reference without freeing it, so that is done here.
    TObject::Free(c);
    // Go on where the reference stood: references in its content come next.
    c = before ? before->NextSibling() : element->FirstChild();
  }
  // New text may now stand beside old text; normalizing joins such neighbours into one node.
  if (met) element->Normalize();
}

void TDtdValidationAgent::ValidateElementContent(TDomElement* element, TDomEntityResolveOption opt, bool& isValid,
                                                 bool& goOn) {
  isValid = true;
  goOn = true;
  TDtdElementDecl* decl = FindElementDecl(element->NodeName());
  auto report = [&](TXmlErrorType kind) {
    isValid = false;
    goOn = ReportError(kind, decl, element);
    return goOn;
  };
  // Matches the names of the child elements against the declared model. The match must also use
  // them all: stopping at index 2 of 3 names is a mismatch. A nondeterministic model is reported
  // in place of a mismatch.
  auto match = [&](const std::vector<String>& names) {
    TDtdContentModel* cm = decl->ContentModel();
    if (!cm) throw EParserException(u"Internal Parser error.");
    int index = 0;
    bool nonDeterministic = false;
    bool ok = cm->Match(names, index, nonDeterministic);
    if (nonDeterministic)
      report(ET_NONDETERMINISTIC_ELEMENT_CONTENT_MODEL);
    else if (!ok || index != static_cast<int>(names.size()))
      report(ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CHILD_ELEMENT_TYPE);
  };
  bool valid = true;
  if (!decl) {
    isValid = false;
    if (!ReportError(ET_UNDEFINED_ELEMENT_TYPE, nullptr, element)) {
      goOn = false;
      return;
    }
    // References are still handled under an undeclared element, so that the walk can check what
    // they contain.
    ProcessEntityRefChildren(element, opt, valid, goOn);  // its validity does not add to this one
    return;
  }
  switch (decl->ContentType()) {
    case DTD_ANY_CONTENTTYPE: ProcessEntityRefChildren(element, opt, isValid, goOn); return;
    case DTD_EMPTY_CONTENTTYPE:
      // Checked before the references are expanded, because even a reference with empty content
      // counts as content here. Just an empty text node is let through.
      for (TDomNode* c = element->FirstChild(); c; c = c->NextSibling()) {
        if (c->NodeType() == ntText_Node && c->NodeValue().empty()) continue;
        if (!report(ET_ELEMENT_DECLARED_EMPTY_HAS_CONTENT)) return;
      }
      ProcessEntityRefChildren(element, opt, valid, goOn);
      isValid = isValid && valid;
      return;
    case DTD_ELEMENT_CONTENTTYPE: {
      // Expanded first, so that elements coming from entities take part in the match.
      ProcessEntityRefChildren(element, opt, isValid, goOn);
      if (!goOn) return;
      std::vector<String> names;
      bool contentOk = true;
      // For an element declared externally in a standalone document, white space between its
      // children is an error, since recognizing it as ignorable depends on that outside
      // declaration.
      bool externalRules = decl->Origin() == DTD_EXTERNALLY_DECLARED && StandaloneRulesApply();
      ForEachContentChild(element, [&](TDomNode* c) {
        switch (c->NodeType()) {
          case ntElement_Node: names.push_back(c->NodeName()); return true;
          case ntText_Node:
            if (!static_cast<TDomText*>(c)->IsElementContentWhitespace()) {
              report(ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_PCDATA_WHERE_ELEMENT_ONLY);
            } else if (externalRules) {
              report(ET_WHITESPACE_IN_EXT_ELEMENT_CONTENT_IN_STANDALONE_DOC);
            } else {
              return true;
            }
            // The first misplaced text or CDATA section ends the loop and rules out the match, so
            // one element does not give a second error for the same content.
            contentOk = false;
            return false;
          case ntCDATA_Section_Node:
            report(ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_CDATA_SECTION_WHERE_ELEMENT_ONLY);
            contentOk = false;
            return false;
          // Other node types, such as comments, have no part in the content model.
          default: return true;
        }
      });
      if (contentOk) match(names);
      return;
    }
    case DTD_MIXED_CONTENTTYPE: {
      ProcessEntityRefChildren(element, opt, isValid, goOn);
      if (!goOn) return;
      std::vector<String> names;
      ForEachContentChild(element, [&](TDomNode* c) {
        // Text is allowed anywhere in mixed content, so just the element names are collected.
        if (c->NodeType() == ntElement_Node) names.push_back(c->NodeName());
        return true;
      });
      TDtdContentModel* cm = decl->ContentModel();
      if (!cm) throw EParserException(u"Internal Parser error.");
      // An empty choice means that text alone is allowed. Each child element then gets its own
      // report, until the handler stops.
      if (cm->ContentModelType() == DTD_CHOICE_CM && cm->SubModels()->Length() == 0) {
        for (size_t i = 0; i < names.size(); ++i)
          if (!report(ET_ELEMENT_CONTENT_MODEL_MISMATCH_WITH_ELEMENT_WHERE_PCDATA_ONLY)) return;
        return;
      }
      match(names);
      return;
    }
    case DTD_STRICT_MIXED_CONTENTTYPE:
      throw EParserException(u"DTD_STRICT_MIXED_CONTENTTYPE is currently not supported.");
  }
}

// ---------------------------------------------------------------------------
// Attributes

void TDtdValidationAgent::CheckDeclaredAttributes(TDomElement* element, bool& isValid, bool& goOn) {
  isValid = true;
  goOn = true;
  TDtdAttDeclCollection* c = fDtdModel->FindAttDeclCollection(element->NodeName());
  if (!c) return;
  for (int i = 0; i < c->AttributeDecls()->Length(); ++i) {
    auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(i));
    auto report = [&](TXmlErrorType kind) {
      isValid = false;
      goOn = ReportError(kind, d, element);
      return goOn;
    };
    String value;
    TXmlErrorType error = ET_NONE;
    switch (d->ConstraintType()) {
      case AVC_IMPLIED: break;
      case AVC_REQUIRED:
        // report returns goOn, so the method is left just when the handler wants to stop;
        // otherwise the next declaration follows.
        if (!element->HasAttribute(d->Name()) && !report(ET_REQUIRED_ATTRIBUTE_NOT_SPECIFIED)) return;
        break;
      case AVC_DEFAULT:
        if (element->GetAttributeNode(d->Name())) break;
        NormalizeDefaultValue(d, value, error);
        if (IsXmlWarningKind(error))
          AddDefaultAttr(element, d->Name(), value);
        else if (!report(error))
          return;
        break;
      case AVC_FIXED: {
        // The declared value is needed in either case, to fill in a missing attribute or to
        // compare with a given one.
        NormalizeDefaultValue(d, value, error);
        if (!IsXmlWarningKind(error)) {
          if (!report(error)) return;
          break;
        }
        TDomAttr* attr = element->GetAttributeNode(d->Name());
        if (!attr) {
          AddDefaultAttr(element, d->Name(), value);
          break;
        }
        String given;
        TXmlErrorType givenError = ET_NONE;
        // Both sides are normalized by the same type before comparing, so for a list of tokens
        // extra spaces between them in the document make no difference.
        NormalizeAttrValue(attr->NodeValue(), d->AttrType(), given, givenError);
        if ((!IsXmlWarningKind(givenError) || given != value) && !report(ET_FIXED_ATTRIBUTE_MISMATCH)) return;
        break;
      }
    }
  }
}

// Checks one attribute value against its declared type. IDs and IDREFs are also collected here,
// for the comparison at the end of ValidateDocument. An attribute without an owner element is
// refused, since its declaration is looked up by the element's name.
void TDtdValidationAgent::ValidateAttr(TDomAttr* attr, TDomEntityResolveOption opt, bool& isValid, bool& goOn) {
  isValid = true;
  goOn = true;
  TDomElement* owner = attr ? attr->OwnerElement() : nullptr;
  if (!owner) throw ENot_Supported_Err(u"Not supported error.");
  TDtdAttributeDecl* decl = FindAttributeDecl(owner->NodeName(), attr->NodeName());
  String value;
  TXmlErrorType error = ET_NONE;
  // Without a declaration the value is read as a plain string, so faulty references are reported
  // even for an undeclared attribute.
  NormalizeAttrValue(attr->NodeValue(), decl ? decl->AttrType() : AS_STRING_DATATYPE, value, error);
  if (error != ET_NONE) {
    if (!IsXmlWarningKind(error)) isValid = false;
    if (!(goOn = ReportError(error, nullptr, attr))) return;
  }
  if (!decl) {
    isValid = false;
    goOn = ReportError(ET_UNDEFINED_ATTRIBUTE, nullptr, attr);
    return;
  }
  auto report = [&](TXmlErrorType kind) {
    isValid = false;
    goOn = ReportError(kind, decl, attr);
    return goOn;
  };
  if (decl->Origin() == DTD_EXTERNALLY_DECLARED && StandaloneRulesApply()) {
    // An attribute that was not written in the document got its value from an outside declaration,
    // which a standalone document may not rely on.
    if (!attr->Specified() && !report(ET_UNSPECIFIED_EXT_ATTR_IN_STANDALONE_DOC)) return;
    String expanded;
    TXmlErrorType expandError = ET_NONE;
    // Expanded without collapsing spaces, then compared with the normalized value. If " x "
    // differs from "x", the outside type declaration has changed the value, and that is the
    // violation.
    ExpandAttrValue(attr->NodeValue(), 0, expanded, expandError);
    if (IsXmlWarningKind(expandError) && expanded != value && !report(ET_UNNORMALIZED_EXT_ATTR_IN_STANDALONE_DOC))
      return;
  }
  // A literal that could not be normalized is kept as written.
  if (opt == erReplace && IsXmlWarningKind(error)) attr->SetNodeValue(AttrValueToLiteral(value));

  const std::vector<String>& tokens = decl->Enumeration();
  switch (decl->AttrType()) {
    case AS_STRING_DATATYPE:
      if (!IsXmlText(value)) report(ET_ATTRIBUTE_TYPE_MISMATCH);
      break;
    case AS_NOTATION_DATATYPE:
      // An empty token list sets no limit, so any value passes.
      if (!tokens.empty() && !Contains(tokens, value)) report(ET_ATTRIBUTE_TYPE_MISMATCH);
      break;
    case AS_ID_DATATYPE:
      // If the handler goes on after a malformed name, the value is recorded all the same.
      if (!IsXmlName(value) && !report(ET_ATTRIBUTE_TYPE_MISMATCH)) return;
      // The map keeps the first owner of a value. A second element with the same ID fails to
      // insert and is reported.
      if (!fIDs.emplace(value, owner).second) report(ET_DUPLICATE_ID_VALUE);
      else owner->NoteInIdList();
      break;
    case AS_IDREF_DATATYPE:
      if (!IsXmlName(value) && !report(ET_ATTRIBUTE_TYPE_MISMATCH)) return;
      // Just noted here; the target may come later in the document.
      fIDREFs.emplace_back(value, attr);
      break;
    case AS_IDREFS_DATATYPE:
      if (!IsXmlNames(value) && !report(ET_ATTRIBUTE_TYPE_MISMATCH)) return;
      // Each name in the list is a reference of its own. After a tolerated mismatch there may be
      // empty pieces, and these are left out.
      for (String& piece : SplitAtSpaces(value))
        if (!piece.empty()) fIDREFs.emplace_back(std::move(piece), attr);
      break;
    case AS_ENTITY_DATATYPE:
      if (!IsXmlName(value))
        report(ET_ATTRIBUTE_TYPE_MISMATCH);
      else if (!IsUnparsedEntity(value))
        report(ET_UNDEFINED_TARGET_UNPARSED_ENTITY);
      break;
    case AS_ENTITIES_DATATYPE:
      if (!IsXmlNames(value)) {
        // A malformed list is reported once, and its pieces are not looked up.
        report(ET_ATTRIBUTE_TYPE_MISMATCH);
        break;
      }
      for (const String& piece : SplitAtSpaces(value))
        if (!IsUnparsedEntity(piece) && !report(ET_UNDEFINED_TARGET_UNPARSED_ENTITY)) return;
      break;
    case AS_NMTOKEN_DATATYPE:
      // An enumerated attribute is handled here as well: the value must be a name token and, if
      // there is a list, one of its entries.
      if (!IsXmlNmtoken(value) || (!tokens.empty() && !Contains(tokens, value))) report(ET_ATTRIBUTE_TYPE_MISMATCH);
      break;
    case AS_NMTOKENS_DATATYPE:
      if (!IsXmlNmtokens(value)) report(ET_ATTRIBUTE_TYPE_MISMATCH);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The declarations

void TDtdValidationAgent::ValidateDtd(bool& isValid, bool& goOn) {
  isValid = true;
  goOn = true;
  // A validity error: clears IsValid; a warning: only when the handler stops.
  auto error = [&](TXmlErrorType kind, TDtdObject* obj) {
    isValid = false;
    goOn = ReportError(kind, obj, nullptr);
    return goOn;
  };
  auto warning = [&](TXmlErrorType kind, TDtdObject* obj) {
    goOn = ReportError(kind, obj, nullptr);
    if (!goOn) isValid = false;
    return goOn;
  };

  // Mixed content: a choice of distinct element names.
  TDtdNamedObjectMap* elements = fDtdModel->ElementDecls();
  for (int i = 0; i < elements->Length(); ++i) {
    auto* ed = static_cast<TDtdElementDecl*>(elements->Item(i));
    if (ed->ContentType() != DTD_MIXED_CONTENTTYPE) continue;
    TDtdContentModel* cm = ed->ContentModel();
    // Mixed content without a choice model is malformed, and there are no alternatives to go
    // through.
    if (!cm || cm->ContentModelType() != DTD_CHOICE_CM) {
      if (!error(ET_INVALID_ELEMENT_DECL, ed)) return;
      continue;
    }
    std::set<String> seen;
    for (int j = 0; j < cm->SubModels()->Length(); ++j) {
      TDtdObject* sub = cm->SubModels()->Item(j);
      if (sub->ObjectType() != DTD_CONTENT_MODEL ||
          static_cast<TDtdContentModel*>(sub)->ContentModelType() != DTD_ELEMENT_CM) {
        if (!error(ET_INVALID_ELEMENT_DECL, ed)) return;
        continue;
      }
      // insert reports false for a name already seen, so in (#PCDATA | a | b | a)* the second a
      // gives the error.
      if (!seen.insert(sub->Name()).second && !error(ET_DUPLICATE_NAME_IN_MIXED_CONTENT, ed)) return;
    }
  }

  // Entity declarations.
  TDtdNamedObjectMap* entities = fDtdModel->EntityDecls();
  for (int i = 0; i < entities->Length(); ++i) {
    auto* d = static_cast<TDtdEntityDecl*>(entities->Item(i));
    const String& sys = d->SystemId();
    if (!IsUriReference(sys)) {
      if (!warning(ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE, d)) return;
    } else if (sys.find(u'#') != String::npos) {
      if (!warning(ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER, d)) return;
    }
    // One warning per declaration is enough, so the loop ends at the first unparsed entity found.
    for (const String& ref : d->EntityRefs()) {
      if (!IsUnparsedEntity(ref)) continue;
      if (!warning(ET_UNPARSED_ENTITY_REFERENCED_IN_ENTITY_DECLARATION, d)) return;
      break;
    }
    // An unparsed entity needs a declared notation.
    if (!d->IsParsedEntity() && !FindNotationDecl(d->NotationName()) && !error(ET_UNDEFINED_NOTATION, d)) return;
  }

  // Attribute-list declarations.
  TDtdNamedObjectMap* collections = fDtdModel->AttDeclCollections();
  for (int i = 0; i < collections->Length(); ++i) {
    auto* c = static_cast<TDtdAttDeclCollection*>(collections->Item(i));
    // May be null, because an attribute list can name an element that is not declared; the test
    // for empty content below allows for that.
    TDtdElementDecl* ed = FindElementDecl(c->Name());
    // Kept per element type, since an element type may have at most one ID attribute and one
    // notation attribute.
    bool hasId = false, hasNotation = false;
    for (int j = 0; j < c->AttributeDecls()->Length(); ++j) {
      auto* d = static_cast<TDtdAttributeDecl*>(c->AttributeDecls()->Item(j));
      bool hasDefault = d->ConstraintType() == AVC_DEFAULT || d->ConstraintType() == AVC_FIXED;
      String def;
      if (hasDefault) {
        TXmlErrorType kind = ET_NONE;
        // Normalized by its type, as when it is added to an element, so the checks below see the
        // value the document would get.
        NormalizeDefaultValue(d, def, kind);
        if (!IsXmlWarningKind(kind)) isValid = false;
        if (kind != ET_NONE && !(goOn = ReportError(kind, d, nullptr))) return;
      }
      // Passes when there is no default; otherwise a misfit is reported, and the answer is whether
      // to go on.
      auto defaultMustBe = [&](bool fits) { return !hasDefault || fits || error(ET_ATTRIBUTE_DEFAULT_TYPE_MISMATCH, d); };
      const std::vector<String>& tokens = d->Enumeration();
      switch (d->AttrType()) {
        case AS_NOTATION_DATATYPE: {
          std::set<String> seen;
          for (const String& t : tokens) {
            if (!FindNotationDecl(t) && !error(ET_UNDEFINED_NOTATION, d)) return;
            if (!seen.insert(t).second && !error(ET_DUPLICATE_NOTATION_TOKEN, d)) return;
          }
          if (!defaultMustBe(Contains(tokens, def))) return;
          if (hasNotation && !error(ET_DUPLICATE_NOTATION_ON_ELEMENT_TYPE, d)) return;
          hasNotation = true;
          if (ed && ed->ContentType() == DTD_EMPTY_CONTENTTYPE && !error(ET_NOTATION_ON_EMPTY_ELEMENT, d)) return;
          break;
        }
        case AS_ID_DATATYPE:
          if (hasId && !error(ET_DUPLICATE_ID_ON_ELEMENT_TYPE, d)) return;
          hasId = true;
          // An ID must be unique in the document, which a default shared by several elements could
          // not be.
          if (d->ConstraintType() != AVC_IMPLIED && d->ConstraintType() != AVC_REQUIRED &&
              !error(ET_ID_NEITHER_IMPLIED_NOR_REQUIRED, d))
            return;
          break;
        case AS_IDREF_DATATYPE:
        // Just the form of the default is checked here. Its targets are looked up by ValidateAttr
        // and ValidateDocument once the default stands on an element.
        case AS_ENTITY_DATATYPE:
          if (!defaultMustBe(IsXmlName(def))) return;
          break;
        case AS_IDREFS_DATATYPE:
        case AS_ENTITIES_DATATYPE:
          if (!defaultMustBe(IsXmlNames(def))) return;
          break;
        case AS_NMTOKENS_DATATYPE:
          if (!defaultMustBe(IsXmlNmtokens(def))) return;
          break;
        case AS_NMTOKEN_DATATYPE: {
          std::set<String> seen;
          for (const String& t : tokens)
            if (!seen.insert(t).second && !error(ET_DUPLICATE_ENUMERATION_TOKEN, d)) return;
          // The default must be a name token and, for an enumerated type, one of the listed
          // tokens.
          if (!defaultMustBe(IsXmlNmtoken(def) && (tokens.empty() || Contains(tokens, def)))) return;
          break;
        }
        default: break;
      }
      if (d->Name() == u"xml:space") {
        if (d->AttrType() != AS_NMTOKEN_DATATYPE) {
          if (!warning(ET_XML_SPACE_ATTRIBUTE_NOT_ENUMERATED_TYPE, d)) return;
        } else {
          // A sorted copy makes the order of declaration irrelevant: (preserve | default) and
          // (default | preserve) compare equal. Either word alone is accepted too; anything else
          // gives a warning.
          std::vector<String> sorted = tokens;
          std::sort(sorted.begin(), sorted.end());
          bool fits = (sorted.size() == 1 && (sorted[0] == u"default" || sorted[0] == u"preserve")) ||
                      sorted == std::vector<String>{u"default", u"preserve"};
          if (!fits && !warning(ET_XML_SPACE_ATTRIBUTE_ERRONEOUS_VALUE_DECLARED, d)) return;
        }
      }
    }
  }
}
