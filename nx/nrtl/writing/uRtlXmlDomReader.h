// The reader that walks an existing DOM tree instead of reading text: it turns a
// document, or any node with its subtree, into the signals the document reader makes
// for text, so that the serializer can write it out.
#pragma once

#include "nx/nrtl/dom/uRtlXmlReaders.h"

class TXmlStreamBuilder;

class TXmlStandardDomReader : public TXmlCustomReader {
 public:
  explicit TXmlStandardDomReader(TComponent* AOwner = nullptr) : TXmlCustomReader(AOwner) {}

  TDomNode* ContextNode() const { return GetContextNode(); }
  bool IgnoreUnspecified() const { return fIgnoreUnspecified; }
  void SetIgnoreUnspecified(bool Value) { fIgnoreUnspecified = Value; }

  // Sends the node and its subtree as signals; false when the walk was aborted.
  // EAccessViolation "Source node not specified." without a node.
  virtual bool Parse(TDomNode* SourceNode);

 protected:
  virtual TDomNode* GetContextNode() const { return fContextNode; }
  // The document URI of the context node's root document.
  virtual String GetSourceUri() const;
  // Walks Node and its subtree (without recursion, so deep trees are safe); the
  // context node follows the walk and is restored afterwards.
  virtual void ParseNode(TDomNode* Node);
  virtual void SendAbortedSignal();
  virtual void SendAttributeSignal(TXmlDataType DataType, const String& Name, const String& Value);
  virtual void SendCDATASignal(const String& Data);
  virtual void SendCommentSignal(const String& Data);
  virtual void SendDoctypeSignal(const String& Name, const String& PublicId, const String& SystemId,
                                 const String& InternalSubset);
  virtual void SendEndElementSignal(const String& TagName);
  virtual void SendEndPrefixMappingSignal(const String& Prefix);
  virtual void SendEntityRefSignal(const String& Name);
  virtual void SendCompletedSignal();
  virtual void SendPCDATASignal(const String& Data, bool CharRefGenerated);
  virtual void SendPISignal(const String& Target, const String& Data);
  virtual void SendStartDocumentSignal(const String& InputEncoding, const String& Version, const String& EncodingName,
                                       TDomStandalone Standalone);
  virtual void SendStartDocumentFragmentSignal(const String& EncodingName);
  virtual void SendStartElementSignal(const String& TagName);
  virtual void SendStartPrefixMappingSignal(const String& Prefix, const String& Uri);

 private:
  // Makes a signal without a text position (line 1, everything else 0), fills it and
  // hands it on; nothing is made without a next handler.
  template <class T, class Fill>
  void Emit(bool WithContext, Fill&& fill) {
    if (!NextHandler()) return;
    TSignalLease<T> s(*this);
    s->InitSignal(this, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, WithContext ? SourceUri() : fNoUri, nullptr,
                  WithContext ? fContextNode : nullptr);
    fill(*s);
    NextHandler()->ProcessSignal(s.get());
  }
  // GetSourceUri, asked once per walk (every node of it has the same root document).
  const String& SourceUri();
  // Sends what comes before Node's children; true when the children are to be walked.
  bool EnterNode(TDomNode* Node);
  // The serializer that follows this reader, when it takes the frequent pieces without
  // their signal objects now (see TXmlStreamBuilder::TakesSignalFree).
  TXmlStreamBuilder* SignalFreeBuilder() const;

  // The place a signal of this reader would give, standing in for it where none is
  // made: no text position (line 1, everything else 0), the context node and its URI.
  class TWalkPlace final : public TDomLocatorValues {
   public:
    explicit TWalkPlace(TXmlStandardDomReader& Owner) : fOwner(Owner) {
      SetLocation(0, 0, 0, 1, 0, 0, 0, 0, 1, 0, String(), nullptr, nullptr);
    }
    String Uri() const override { return fOwner.fContextNode ? fOwner.SourceUri() : String(); }
    TDomNode* RelatedNode() const override { return fOwner.fContextNode; }

   private:
    TXmlStandardDomReader& fOwner;
  };

  TDomNode* fContextNode = nullptr;
  bool fIgnoreUnspecified = true;
  const String fNoUri;
  String fSourceUri;
  bool fSourceUriKnown = false;
  TXmlStreamBuilder* fSignalFree = nullptr;  // the next handler, when it is a serializer
  TWalkPlace fPlace{*this};
};
