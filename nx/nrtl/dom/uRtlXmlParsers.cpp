/*
 * Turns XML text and DTDs into DOM trees and DTD models by chaining a reader, a well-formedness
 * stage and a builder, each passing its signals to the next. Files and resources are wrapped as
 * input sources and go through one common parse, while parsing at a context node collects its
 * result in a fragment before touching the tree. A DTD run fills a model set beforehand, internal
 * subset first, then the external one. Document parsing reports failure by exception; reading a
 * document type declaration leaves its outcome in the model's preparation status and raises only
 * for unusable arguments or setup.
 */
#include "nx/nrtl/dom/uRtlXmlParsers.h"

#include <istream>
#include <vector>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/files/FileInBuf.h"
#include "platform/files/Files.h"
#include "platform/text/Uri.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/Scope.h"

namespace {
[[noreturn]] void RaiseHierarchy() { throw EHierarchy_Request_Err(u"Hierarchy request error."); }
}  // namespace

String FilenameToFileUri(const String& AFilename) {
  static const char16_t* hex = u"0123456789ABCDEF";
  // A name relative to the working folder is made whole first: the URI's path starts at the
  // root, where a relative name would point somewhere else.
  const String Filename =
      !AFilename.empty() && AFilename[0] != u'/' && AFilename[0] != u'\\' ? ExpandFileName(AFilename) : AFilename;
  String out = u"file://";
  if (Filename.empty() || (Filename[0] != u'/' && Filename[0] != u'\\')) out += u'/';
  auto keep = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'!' ||
           c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'-' || c == u'.' || c == u'_' || c == u'~' ||
           c == u'/';
  };
  for (char16_t c : Filename) {
    if (c == u'\\') out += u'/';
    else if (c == u':') out += u"%3a";
    else if (keep(c)) out += c;
    else
      for (unsigned char b : StringToUtf8(String(1, c))) {
        // One escape per UTF-8 byte, high half first: é is C3 A9 and becomes %C3%A9.
        out += u'%';
        out += hex[b >> 4];
        out += hex[b & 15];
      }
  }
  return out;
}

// ---------------------------------------------------------------------------
// TXmlCustomParser

TXmlCustomParser::~TXmlCustomParser() { SetDOMImpl(nullptr); }

// The parser does not own the implementation; it asks to be notified when that goes, so that the
// pointer can be cleared. The old registration is dropped before the pointer changes, and setting
// the same value again returns early, so no second registration is made. Null just detaches, as
// the destructor does.
void TXmlCustomParser::SetDOMImpl(TDomImplementation* Value) {
  if (fDOMImpl == Value) return;
  if (fDOMImpl) RemoveFreeNotification(fDOMImpl);
  fDOMImpl = Value;
  if (fDOMImpl) FreeNotification(fDOMImpl);
}

void TXmlCustomParser::Notification(TComponent* AComponent, TOperation Operation) {
  TDomBaseComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == fDOMImpl) fDOMImpl = nullptr;
}

// Tells whether processing may go on after the error. With reporting off, or with no
// implementation to ask, only fatal kinds say no; otherwise the implementation's handler decides.
// An exception on the way counts as no, so none derived from std::exception reaches the caller.
bool TXmlCustomParser::ReportError(TXmlErrorType ErrorType) {
  if (!fErrorReportingEnabled) return !IsXmlFatalKind(ErrorType);
  try {
    std::unique_ptr<TDomError> e(TDomError::CreateFromLocator(ErrorType, nullptr, String(), String()));
    return fDOMImpl ? fDOMImpl->HandleError(this, e.get()) : e->Severity() != DOM_SEVERITY_FATAL_ERROR;
  } catch (const std::exception&) {
    return false;
  }
}

// Returns the source or raises, never null. The two encoding failures are caught here, since the
// source is what would normally supply positions for the report and it does not exist yet; other
// exceptions pass through unchanged.
std::unique_ptr<TXmlInputSource> TXmlCustomParser::OpenInputSource(std::istream* Stream, const String& APublicId,
                                                                   const String& ASystemId, Integer ABufSize,
                                                                   const String& AEncoding, bool InclDecl) {
  TXmlErrorType kind = ET_NONE;
  String text;
  try {
    return std::make_unique<TXmlInputSource>(Stream, APublicId, ASystemId, ABufSize, AEncoding, InclDecl, 0, 0, 0, 0,
                                             1);
  } catch (const ENot_Supported_Err& e) {
    kind = ET_ENCODING_NOT_SUPPORTED;
    text = e.Message();
  } catch (const EConvertError& e) {
    kind = ET_BYTE_ORDER_MARK_ENCODING_MISMATCH;
    text = e.Message();
  }
  // The handler's answer is not used: without a source there is nothing to go on with, so the
  // parse error is raised whether or not anyone was told.
  if (fErrorReportingEnabled) {
    // At the first character of the input, where its declaration stands.
    TDomError error(kind, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, ASystemId, nullptr, nullptr, text, String());
    try {
      if (fDOMImpl) fDOMImpl->HandleError(this, &error);
    } catch (const std::exception&) {
      // the parse fails all the same
    }
  }
  RaiseParserError();
}

void TXmlCustomParser::SetBufferSize(Integer Value) {
  if (Value < 1024) throw ENot_Supported_Err(u"BufferSize must not be less than 1024.");
  fBufferSize = Value;
}

void TXmlCustomParser::CheckImpl() const {
  if (!fDOMImpl) throw EAccessViolation(u"DOM implementation not specified.");
}

// ---------------------------------------------------------------------------
// TXmlToDomParser

TXmlToDomParser::TXmlToDomParser(TComponent* AOwner) : TXmlCustomParser(AOwner) {
  // The builder stands last, so it sees only the signals that the well-formedness stage passes on.
  // The stages are created with this parser as their owner.
  fDocReader = new TXmlStandardDocReader(this);
  fWFTestHandler = new TXmlWFTestHandler(this);
  fDocBuilder = new TXmlDomBuilder(this);
  fDocReader->SetNextHandler(fWFTestHandler);
  fWFTestHandler->SetNextHandler(fDocBuilder);
  fDocBuilder->SetDocTypeDeclTreatment(dtCheckWellformedness);
  // The well-formedness stage reads the internal subset first and reports its
  // problems; the builder then fills the document's model without reporting twice.
  fWFTestHandler->SetResolveEntities(true);
  fDocBuilder->SetErrorReportingEnabled(false);
}

// The reader keeps its own pointer to the implementation and has to be changed together with the
// parser's. The call in the base destructor runs the base version, not this one, so it does not
// touch the reader.
void TXmlToDomParser::SetDOMImpl(TDomImplementation* Value) {
  TXmlCustomParser::SetDOMImpl(Value);
  fDocReader->SetDOMImpl(Value);
}

// The builder is left out on purpose of this switch: its reporting stays off as set in the
// constructor, so turning reporting on does not make it report the internal subset a second time.
void TXmlToDomParser::SetErrorReportingEnabled(bool Value) {
  TXmlCustomParser::SetErrorReportingEnabled(Value);
  fDocReader->SetErrorReportingEnabled(Value);
}

// Returns a new document that the caller owns. The declaration is checked before the document is
// created, and a parse that fails later frees the half-built tree.
TDomDocument* TXmlToDomParser::Parse(TXmlInputSource* InputSource) {
  if (!InputSource) throw EAccessViolation(u"Input source not specified.");
  CheckImpl();
  // A text declaration belongs at the head of an external parsed entity, so it is refused at the
  // head of a document.
  if (InputSource->HasMalformedDecl() || InputSource->DeclType() == DT_TEXT_DECLARATION) {
    ReportError(ET_INVALID_XML_DECL);
    RaiseParserError();
  }
  if (!IsXmlVersion1(InputSource->XmlVersion())) {
    ReportError(ET_XML_VERSION_NOT_SUPPORTED);
    RaiseParserError();
  }
  TOwnedPtr<TDomDocument> doc(NxCreate<TDomDocument>(DOMImpl()));
  {
    // Runs on success and on an exception alike, and at the end of this inner block, so the
    // builder lets go of the document before it is freed or handed out.
    TFinally unset([this] { fDocBuilder->SetReferenceNode(nullptr); });
    doc->SetDocumentUri(InputSource->SystemId());
    fDocBuilder->SetReferenceNode(doc.get());
    if (!fDocReader->Parse(InputSource)) RaiseParserError();
  }
  return doc.release();
}

// The name, made into a URI, is given to the source as its system identifier, from which Parse
// takes the document's URI.
TDomDocument* TXmlToDomParser::ParseFile(const String& Filename, bool InclDecl) {
  if (Filename.empty()) throw EAccessViolation(u"Filename not specified.");
  TFileInBuf buffer(StringToUtf8(Filename), size_t(fBufferSize));
  if (!buffer.Open()) throw EFOpenError(u"Cannot open file \"" + Filename + u"\".");
  std::istream f(&buffer);
  // A read the system refuses stops the parse at once (no well-formedness error is
  // reported over the text cut short) and is what the caller hears of.
  f.exceptions(std::ios::badbit);
  auto readError = [&] {
    return EReadError(u"Cannot read file \"" + Filename + u"\". " + SysErrorMessage(buffer.Error()));
  };
  TOwnedPtr<TDomDocument> doc;
  try {
    std::unique_ptr<TXmlInputSource> src =
        OpenInputSource(&f, String(), FilenameToFileUri(Filename), fBufferSize, String(), InclDecl);
    doc.reset(Parse(src.get()));
  } catch (const std::exception&) {
    // A failed read usually shows up as some other exception from the parse, so the buffer's error
    // is asked first and replaces it.
    if (buffer.Error() != 0) throw readError();
    throw;
  }
  // The parse can also end normally although a read failed; the document is then freed by its
  // owner and the read error raised instead.
  if (buffer.Error() != 0) throw readError();
  return doc.release();
}

// The system identifier is resolved against the base before it goes to the source, so the
// document's URI names the resource itself and not the place that referred to it. The stream is
// declared before the source that reads from it and therefore outlives it.
TDomDocument* TXmlToDomParser::ParseResource(const String& BaseUri, const String& PublicId, const String& SystemId,
                                             const String& Encoding, bool InclDecl) {
  CheckImpl();
  String pub = PublicId, sys = SystemId;
  std::unique_ptr<std::istream> stream = DOMImpl()->ResolveResourceAsStream(BaseUri, pub, sys);
  if (!stream) throw EParserException(u"No input specified.");
  std::unique_ptr<TXmlInputSource> src =
      OpenInputSource(stream.get(), pub, ResolveRelativeUriOrSelf(BaseUri, sys), 4096, Encoding, InclDecl);
  return Parse(src.get());
}

// Builds the parsed nodes directly under RefNode. It returns true or raises, never false; on
// failure, nodes already built are not taken out here, so the caller has to deal with them.
bool TXmlToDomParser::ParseIntoFragment(TXmlSimpleInputSource* InputSource, TDomNode* RefNode) {
  if (!RefNode) throw EAccessViolation(u"Reference document fragment not specified.");
  CheckImpl();
  fDocBuilder->SetReferenceNode(RefNode);
  bool ok = fDocReader->ParseFragment(InputSource);
  fDocBuilder->SetReferenceNode(nullptr);
  if (!ok) RaiseParserError();
  return true;
}

// Parses into a separate fragment first, so malformed input leaves the context node's tree as it
// was. Returns the first parsed node, or null when the input produced none.
TDomNode* TXmlToDomParser::ParseWithContext(TXmlInputSource* InputSource, TDomNode* ContextNode,
                                            TXmlParserAction Action) {
  if (!InputSource) throw EAccessViolation(u"Input source not specified.");
  CheckImpl();
  if (!ContextNode) throw EAccessViolation(u"Context node not specified.");
  auto* asDocument = dynamic_cast<TDomDocument*>(ContextNode);
  // A declaration is accepted only when a document's whole content is replaced, the one case in
  // which its version, encoding and standalone values are stored below.
  if (InputSource->DeclType() != DT_UNSPECIFIED && !(asDocument && Action == ACTION_REPLACE_CHILDREN)) {
    ReportError(ET_INVALID_XML_DECL);
    throw EParserException(u"XML declaration not allowed here.");
  }
  TDomCustomDocument* root = ContextNode->RootDocument();
  auto* fragment = NxCreate<TDomDocumentFragment>(root);
  // What was parsed, and the children a replacement took away: a refused insertion
  // takes the one out again and puts the others back.
  std::vector<TDomNode*> parsed, replaced;
  try {
    ParseIntoFragment(InputSource, fragment);
    TDomNode* result = fragment->FirstChild();
    // Listed before the insertion, because inserting a fragment moves its children out and leaves
    // nothing to walk through afterwards.
    for (TDomNode* c = result; c; c = c->NextSibling()) parsed.push_back(c);
    // Sibling actions need an element or a fragment as parent. A node directly under a document is
    // refused, so the root element cannot be replaced this way.
    auto checkParent = [&]() -> TDomNode* {
      TDomNode* p = ContextNode->ParentNode();
      if (!p || (p->NodeType() != ntElement_Node && p->NodeType() != ntDocument_Fragment_Node)) RaiseHierarchy();
      return p;
    };
    switch (Action) {
      case ACTION_APPEND_AS_CHILDREN:
        ContextNode->AppendChild(fragment);
        break;
      case ACTION_INSERT_AFTER: {
        TDomNode* p = checkParent();
        if (ContextNode->NextSibling()) p->InsertBefore(fragment, ContextNode->NextSibling());
        else p->AppendChild(fragment);
        break;
      }
      case ACTION_INSERT_BEFORE:
        checkParent()->InsertBefore(fragment, ContextNode);
        break;
      case ACTION_REPLACE: {
        checkParent()->ReplaceChild(fragment, ContextNode);
        // The replaced node is freed once it is detached, so the caller must not use ContextNode
        // after this action.
        if (!ContextNode->ParentNode()) TObject::Free(ContextNode);
        break;
      }
      case ACTION_REPLACE_CHILDREN: {
        bool ok = ContextNode->NodeType() == ntElement_Node || ContextNode->NodeType() == ntDocument_Fragment_Node ||
                  asDocument;
        if (!ok) RaiseHierarchy();
        // Children are taken from the end and put at the front of the list, which keeps document
        // order: a, b, c is collected as c, then b c, then a b c.
        while (TDomNode* last = ContextNode->LastChild())
          replaced.insert(replaced.begin(), ContextNode->RemoveChild(last));
        ContextNode->AppendChild(fragment);
        // The old children are freed only after the insertion was accepted. The list is then
        // cleared, or an exception from the setters below would make the handler append freed
        // nodes.
        for (TDomNode* old : replaced) TObject::Free(old);
        replaced.clear();
        if (asDocument) {
          asDocument->SetDocumentUri(InputSource->SystemId());
          asDocument->SetInputEncoding(InputSource->InputEncoding());
          asDocument->SetXmlVersion(InputSource->XmlVersion());
          asDocument->SetXmlEncoding(InputSource->XmlEncoding());
          asDocument->SetXmlStandalone(InputSource->XmlStandalone());
        }
        break;
      }
    }
    TObject::Free(fragment);
    return result;
  } catch (...) {
    // Undoes a partial insertion. If x of x, y had reached the tree before a refusal, x is removed
    // and freed here, while y, still in the fragment, goes with it. After a failed parse the list
    // is empty.
    for (TDomNode* n : parsed)
      if (TDomNode* p = n->ParentNode(); p && p != fragment) {
        p->RemoveChild(n);
        TObject::Free(n);
      }
    // Comes after the parsed nodes are out, so the old children return in their former order with
    // nothing between them.
    for (TDomNode* old : replaced) ContextNode->AppendChild(old);
    if (fragment->ParentNode()) fragment->ParentNode()->RemoveChild(fragment);
    TObject::Free(fragment);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TDtdToDtdModelParser

TDtdToDtdModelParser::TDtdToDtdModelParser(TComponent* AOwner) : TXmlCustomParser(AOwner) {
  // Entity resolution of the well-formedness stage stays at its default, off, so here it passes
  // references on as they are.
  fDtdReader = new TXmlStandardDtdReader(this);
  fWFTestHandler = new TXmlWFTestHandler(this);
  fDtdModelBuilder = new TXmlDtdModelBuilder(this);
  fDtdReader->SetNextHandler(fWFTestHandler);
  fWFTestHandler->SetNextHandler(fDtdModelBuilder);
}

void TDtdToDtdModelParser::SetDOMImpl(TDomImplementation* Value) {
  TXmlCustomParser::SetDOMImpl(Value);
  fDtdReader->SetDOMImpl(Value);
}

void TDtdToDtdModelParser::SetErrorReportingEnabled(bool Value) {
  TXmlCustomParser::SetErrorReportingEnabled(Value);
  fDtdReader->SetErrorReportingEnabled(Value);
}

void TDtdToDtdModelParser::SetTargetDtdModel(TDtdModel* Value) {
  if (fDtdModelBuilder->DtdModel() != Value) fDtdModelBuilder->SetDtdModel(Value);
}

// Resets the stages and empties the target model. Neither subset method calls it, which lets the
// external subset add to what the internal one declared; a caller using those methods directly
// must call it before the first subset.
void TDtdToDtdModelParser::Prepare() {
  fDtdReader->Prepare();
  fWFTestHandler->Reset();
  fDtdModelBuilder->Reset();
  if (TargetDtdModel()) TargetDtdModel()->Clear();
}

// Raises after ordinary errors as well as fatal ones, so a normal return means that neither was
// detected.
void TDtdToDtdModelParser::ParseIntSubset(TXmlSimpleInputSource* InputSource, TDomStandalone Standalone,
                                          bool ResolveExtPEs) {
  if (!InputSource) throw EAccessViolation(u"Input source not specified.");
  CheckImpl();
  fDtdReader->ParseIntSubset(InputSource, Standalone, ResolveExtPEs);
  if (XmlErrorDetected() || XmlFatalErrorDetected()) RaiseParserError();
}

void TDtdToDtdModelParser::ParseExtSubset(TXmlInputSource* InputSource) {
  if (!InputSource) throw EAccessViolation(u"Input source not specified.");
  CheckImpl();
  fDtdReader->ParseExtSubset(InputSource);
  if (XmlErrorDetected() || XmlFatalErrorDetected()) RaiseParserError();
}

// Reads the internal subset before the external one, as XML requires: the first declaration of an
// entity or attribute is the binding one. Exceptions during the reading do not reach the caller,
// who has to look at the model's preparation status.
void TDtdToDtdModelParser::ParseDocTypeDecl(TDomDocumentTypeDecl* DocTypeDecl, bool ResolveExtEntities,
                                            bool InclDecl) {
  if (!DocTypeDecl) throw EAccessViolation(u"Document type declaration not specified.");
  CheckImpl();
  TDtdModel* model = TargetDtdModel();
  if (!model) throw EAccessViolation(u"Target DTD model not specified.");
  TDomCustomDocument* root = DocTypeDecl->RootDocument();
  if (!root || root->DomImplementation() != DOMImpl())
    throw EWrong_DOM_Implementation_Err(u"Wrong DOM implementation error.");
  String baseUri = root->DocumentUri();
  Prepare();
  TDomCustomDocument* owner = DocTypeDecl->OwnerDocument();
  TDomStandalone standalone = owner ? owner->XmlStandalone() : STANDALONE_UNSPECIFIED;
  try {
    if (!DocTypeDecl->InternalSubset().empty()) {
      // The subset's position in its document goes along, so that errors can be located there and
      // not from the start of the extracted text.
      TXmlSimpleInputSource src(DocTypeDecl->InternalSubset(), String(), baseUri, fBufferSize,
                                DocTypeDecl->IntSubsetStartByteNumber(), DocTypeDecl->IntSubsetStartCharNumber(),
                                DocTypeDecl->IntSubsetStartColumn(), 0, DocTypeDecl->IntSubsetStartLine());
      ParseIntSubset(&src, standalone, ResolveExtEntities);
    } else {
      // Without an internal subset this status also remains the final one when there is no
      // external identifier or external entities are not to be resolved.
      model->SetPreparationStatus(PS_INEXISTANT);
    }
    TDomPreparationStatus ps = model->PreparationStatus();
    // With any other status the internal subset did not complete; that status is kept and the
    // external subset is not read.
    if (ps != PS_INT_SUBSET_COMPLETED && ps != PS_INEXISTANT) return;
    String pub = DocTypeDecl->PublicId(), sys = DocTypeDecl->SystemId();
    if (pub.empty() && sys.empty()) {
      if (ps == PS_INT_SUBSET_COMPLETED) model->SetPreparationStatus(PS_COMPLETED);
      return;
    }
    if (!ResolveExtEntities) {
      if (ps == PS_INT_SUBSET_COMPLETED) model->SetPreparationStatus(PS_INCOMPLETE_STANDALONE);
      return;
    }
    // A reference with a fragment, such as book.dtd#part, is still a valid URI reference, hence
    // the separate second test. Neither report stops the attempt to fetch the subset.
    if (!IsUriReference(sys)) ReportError(ET_SYSTEM_IDENTIFIER_IS_NOT_URI_REFERENCE);
    else if (sys.find(u'#') != String::npos) ReportError(ET_FRAGMENT_IDENTIFIER_IN_SYSTEM_IDENTIFIER);
    std::unique_ptr<std::istream> stream;
    // Not found is treated like a null stream, so both end in the same report. Other exceptions go
    // to the outer handler, which marks the model aborted without that report.
    try {
      stream = DOMImpl()->ResolveResourceAsStream(baseUri, pub, sys);
    } catch (const ENot_Found_Err&) {
      stream.reset();
    }
    if (!stream) {
      ReportError(ET_UNRESOLVABLE_EXTERNAL_SUBSET);
      model->SetPreparationStatus(PS_INCOMPLETE_ABORTED);
      return;
    }
    std::unique_ptr<TXmlInputSource> src =
        OpenInputSource(stream.get(), pub, ResolveRelativeUriOrSelf(baseUri, sys), fBufferSize, String(), InclDecl);
    ParseExtSubset(src.get());
  } catch (const std::exception&) {
    model->SetPreparationStatus(PS_INCOMPLETE_ABORTED);
  }
}

// ---------------------------------------------------------------------------

void BuildDocumentDtdModel(TDomDocument* Doc, bool ResolveExtEntities, bool ErrorReportingEnabled) {
  // The parser lives only for this call, while the model it fills belongs to the document's
  // validation agent. Taking the implementation from the document satisfies the check for a
  // matching one. Doc must have a document type declaration, or ParseDocTypeDecl raises.
  TDtdToDtdModelParser parser(nullptr);
  parser.SetDOMImpl(Doc->DomImplementation());
  parser.SetErrorReportingEnabled(ErrorReportingEnabled);
  parser.SetTargetDtdModel(Doc->ValidationAgent()->DtdModel());
  parser.ParseDocTypeDecl(Doc->DoctypeDecl(), ResolveExtEntities, true);
}
