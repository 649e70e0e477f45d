/*
 * Walks a DOM tree depth first and reports it piece by piece to the next handler. Parse frames the
 * walk with a start signal and a completed or aborted one; ParseNode keeps the stack and sends end
 * tags, while EnterNode sends what comes before a node's children. Start tags, attributes, text
 * and end tags skip the signal objects when the next handler is a serializer that agrees to it.
 * The context node is shared by all of this: it supplies the node and URI that each piece is
 * reported with, so it must be set before anything is sent.
 */
#include "nx/nrtl/writing/uRtlXmlDomReader.h"

#include <vector>

#include "nx/nrtl/dom/uRtlDomDocuments.h"
#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/writing/uRtlXmlStreamBuilder.h"

String TXmlStandardDomReader::GetSourceUri() const {
  if (!fContextNode) return {};
  TDomCustomDocument* doc = fContextNode->RootDocument();
  return doc ? doc->DocumentUri() : String();
}

// Without a context node the answer is empty and is not cached. The start signal of a fragment is
// sent in that state, and caching there would leave the whole walk with an empty URI.
const String& TXmlStandardDomReader::SourceUri() {
  if (!fContextNode) return fNoUri;
  if (!fSourceUriKnown) {
    fSourceUri = GetSourceUri();
    fSourceUriKnown = true;
  }
  return fSourceUri;
}

// Asked again for each piece, because the serializer's answer can change during a walk. The
// comparison with the current next handler comes before the call, so a handler that has been
// replaced since Parse began is not used.
TXmlStreamBuilder* TXmlStandardDomReader::SignalFreeBuilder() const {
  return fSignalFree && NextHandler() == fSignalFree && fSignalFree->TakesSignalFree() ? fSignalFree : nullptr;
}

bool TXmlStandardDomReader::Parse(TDomNode* SourceNode) {
  if (!SourceNode) throw EAccessViolation(u"Source node not specified.");
  fSourceUriKnown = false;
  // The cast is made once per walk; with any other kind of handler it gives null and every piece
  // travels as a signal.
  fSignalFree = dynamic_cast<TXmlStreamBuilder*>(NextHandler());
  try {
    if (SourceNode->NodeType() == ntDocument_Node) {
      fContextNode = SourceNode;
      auto* doc = static_cast<TDomCustomDocument*>(SourceNode);
      SendStartDocumentSignal(doc->InputEncoding(), doc->XmlVersion(), doc->XmlEncoding(), doc->XmlStandalone());
      // This line feed goes out as text before the document's first child is visited.
      SendPCDATASignal(u"\n", false);
    } else {
      fContextNode = nullptr;
      TDomCustomDocument* doc = SourceNode->RootDocument();
      String enc;
      // The declared encoding wins over the one the input was read in: with ISO-8859-1 declared
      // and UTF-8 as input, the fragment signal carries ISO-8859-1.
      if (doc) enc = doc->XmlEncoding().empty() ? doc->InputEncoding() : doc->XmlEncoding();
      SendStartDocumentFragmentSignal(enc);
    }
    ParseNode(SourceNode);
    SendCompletedSignal();
    return true;
  } catch (...) {
    try {
      SendAbortedSignal();
    } catch (...) {
      // The run is over either way; the result tells the caller.
    }
    // Whatever was thrown during the walk, by a handler too, ends here as false; only the missing
    // node above reaches the caller as an exception.
    return false;
  }
}

// Only elements and documents return true, so only they get a stack entry in ParseNode. A node
// type without a case raises EParserException, which Parse turns into false.
bool TXmlStandardDomReader::EnterNode(TDomNode* Node) {
  switch (Node->NodeType()) {
    case ntElement_Node: {
      if (TXmlStreamBuilder* b = SignalFreeBuilder())
        b->WriteStartTag(this, &fPlace, static_cast<TDomElement*>(Node)->TagNameRef());
      else
        SendStartElementSignal(static_cast<TDomElement*>(Node)->TagNameRef());
      // Asking an element without attributes for its map would make one: only when it has any.
      if (TDomNamedNodeMap* attrs = Node->HasAttributes() ? Node->Attributes() : nullptr) {
        for (int i = 0; i < attrs->Length(); ++i) {
          auto* a = static_cast<TDomAttr*>(attrs->Item(i));
          // By default, attributes not marked as specified are left out of the output.
          if (fIgnoreUnspecified && !a->Specified()) continue;
          TDomNode* saved = fContextNode;
          // The attribute is the context node while it is sent, so that a handler is pointed to it
          // and not to its element. The element is put back on failure as well.
          fContextNode = a;
          try {
            if (TXmlStreamBuilder* b = SignalFreeBuilder())
              b->WriteAttribute(this, &fPlace, a->NameRef(), a->NodeValueRef());
            else
              SendAttributeSignal(a->DataType(), a->NameRef(), a->NodeValueRef());
          } catch (...) {
            fContextNode = saved;
            throw;
          }
          fContextNode = saved;
        }
      }
      return true;
    }
    case ntText_Node: {
      const String& data = Node->NodeValueRef();
      TXmlStreamBuilder* b = SignalFreeBuilder();
      // Empty text takes the signal route, where SendPCDATASignal drops it.
      if (b && !data.empty())
        b->WritePCDATA(this, &fPlace, data);
      else
        SendPCDATASignal(data, static_cast<TDomText*>(Node)->CharRefGenerated());
      return false;
    }
    case ntCDATA_Section_Node: SendCDATASignal(Node->NodeValueRef()); return false;
    // Returning false keeps the walk out of the reference's children, so only the reference itself
    // is reported and not its expansion.
    case ntEntity_Reference_Node: SendEntityRefSignal(Node->NodeName()); return false;
    case ntProcessing_Instruction_Node: SendPISignal(Node->NodeName(), Node->NodeValueRef()); return false;
    case ntComment_Node: SendCommentSignal(Node->NodeValueRef()); return false;
    case ntDocument_Node: return true;
    case ntDocument_Type_Decl_Node: {
      auto* d = static_cast<TDomDocumentTypeDecl*>(Node);
      SendDoctypeSignal(d->NodeName(), d->PublicId(), d->SystemId(), d->InternalSubset());
      return false;
    }
    default: throw EParserException(u"Internal Parser error.");
  }
}

// For an element a holding an empty element b and then a text, the order is: start a, start b, end
// b, text, end a. An end tag is sent when the node's entry has no next child left, which for b is
// at once.
void TXmlStandardDomReader::ParseNode(TDomNode* Node) {
  TDomNode* const outer = fContextNode;
  // Each entry: a node whose children are being walked, and the next child to visit.
  struct TFrame {
    TDomNode* node;
    TDomNode* next;
  };
  std::vector<TFrame> stack;
  try {
    fContextNode = Node;
    if (EnterNode(Node)) stack.push_back({Node, Node->FirstChild()});
    while (!stack.empty()) {
      TFrame& top = stack.back();
      if (TDomNode* child = top.next) {
        // The entry must be advanced before the push below: push_back may move the vector's
        // storage and leave the reference top dangling.
        top.next = child->NextSibling();
        fContextNode = child;
        if (EnterNode(child)) stack.push_back({child, child->FirstChild()});
        continue;
      }
      TDomNode* done = top.node;
      stack.pop_back();
      // The context node still points to the last child visited, so it is set back before the end
      // tag is sent. A finished document sends nothing here.
      fContextNode = done;
      if (done->NodeType() == ntElement_Node) {
        if (TXmlStreamBuilder* b = SignalFreeBuilder())
          b->WriteEndTag(this, &fPlace, static_cast<TDomElement*>(done)->TagNameRef());
        else
          SendEndElementSignal(static_cast<TDomElement*>(done)->TagNameRef());
      }
    }
  } catch (...) {
    fContextNode = outer;
    throw;
  }
  fContextNode = outer;
}

// Sent without context, so no document is asked for its URI after a failure.
void TXmlStandardDomReader::SendAbortedSignal() {
  Emit<TXmlAbortedSignal>(false, [](TXmlAbortedSignal&) {});
}

void TXmlStandardDomReader::SendAttributeSignal(TXmlDataType DataType, const String& Name, const String& Value) {
  // Emit sets the place first and then runs this function, which fills in only the fields of its
  // own signal kind. It runs before Emit returns, so capturing the arguments by reference is
  // sound.
  Emit<TXmlAttributeSignal>(true, [&](TXmlAttributeSignal& s) {
    s.DataType = DataType;
    s.Name = Name;
    s.Value = Value;
  });
}

void TXmlStandardDomReader::SendCDATASignal(const String& Data) {
  Emit<TXmlCDATASignal>(true, [&](TXmlCDATASignal& s) { s.Data = Data; });
}

void TXmlStandardDomReader::SendCommentSignal(const String& Data) {
  Emit<TXmlCommentSignal>(true, [&](TXmlCommentSignal& s) { s.Data = Data; });
}

void TXmlStandardDomReader::SendDoctypeSignal(const String& Name, const String& PublicId, const String& SystemId,
                                              const String& InternalSubset) {
  Emit<TXmlDoctypeSignal>(true, [&](TXmlDoctypeSignal& s) {
    s.DoctypeName = Name;
    s.PublicId = PublicId;
    s.SystemId = SystemId;
    s.Data = InternalSubset;
  });
}

void TXmlStandardDomReader::SendEndElementSignal(const String& TagName) {
  Emit<TXmlEndElementSignal>(true, [&](TXmlEndElementSignal& s) { s.TagName = TagName; });
}

void TXmlStandardDomReader::SendEndPrefixMappingSignal(const String& Prefix) {
  Emit<TXmlEndPrefixMappingSignal>(true, [&](TXmlEndPrefixMappingSignal& s) { s.Prefix = Prefix; });
}

void TXmlStandardDomReader::SendEntityRefSignal(const String& Name) {
  Emit<TXmlEntityRefSignal>(true, [&](TXmlEntityRefSignal& s) { s.EntityName = Name; });
}

void TXmlStandardDomReader::SendCompletedSignal() {
  Emit<TXmlCompletedSignal>(true, [](TXmlCompletedSignal&) {});
}

void TXmlStandardDomReader::SendPCDATASignal(const String& Data, bool CharRefGenerated) {
  // Handlers never get an empty text signal from this reader.
  if (Data.empty()) return;
  Emit<TXmlPCDATASignal>(true, [&](TXmlPCDATASignal& s) {
    s.Data = Data;
    s.CharRefGenerated = CharRefGenerated;
  });
}

void TXmlStandardDomReader::SendPISignal(const String& Target, const String& Data) {
  Emit<TXmlProcessingInstructionSignal>(true, [&](TXmlProcessingInstructionSignal& s) {
    s.Target = Target;
    s.Data = Data;
  });
}

void TXmlStandardDomReader::SendStartDocumentSignal(const String& InputEncoding, const String& Version,
                                                    const String& EncodingName, TDomStandalone Standalone) {
  Emit<TXmlStartDocumentSignal>(true, [&](TXmlStartDocumentSignal& s) {
    s.InputEncoding = InputEncoding;
    s.Version = Version;
    s.EncodingName = EncodingName;
    s.StandaloneDecl = Standalone;
  });
}

void TXmlStandardDomReader::SendStartDocumentFragmentSignal(const String& EncodingName) {
  Emit<TXmlStartDocumentFragmentSignal>(true, [&](TXmlStartDocumentFragmentSignal& s) { s.EncodingName = EncodingName; });
}

void TXmlStandardDomReader::SendStartElementSignal(const String& TagName) {
  Emit<TXmlStartElementSignal>(true, [&](TXmlStartElementSignal& s) { s.TagName = TagName; });
}

void TXmlStandardDomReader::SendStartPrefixMappingSignal(const String& Prefix, const String& Uri) {
  Emit<TXmlStartPrefixMappingSignal>(true, [&](TXmlStartPrefixMappingSignal& s) {
    s.Prefix = Prefix;
    s.NamespaceUri = Uri;
  });
}
