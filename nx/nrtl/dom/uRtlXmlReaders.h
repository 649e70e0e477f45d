// The first stage of the parser pipeline: the reader base (error policy, resource
// resolution, the next handler) and the document reader, which cuts a document or
// external parsed entity into signals through the document tokenizer.
#pragma once

#include <unordered_set>

#include "nx/nrtl/dom/uRtlDomImplementation.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"
#include "nx/nrtl/dom/uRtlXmlSignals.h"
#include "nx/nrtl/base/uRtlXmlTokenizers.h"

class TXmlCustomReader : public TDomBaseComponent {
 public:
  explicit TXmlCustomReader(TComponent* AOwner = nullptr) : TDomBaseComponent(AOwner) {}
  ~TXmlCustomReader() override;

  TDomImplementation* DOMImpl() const { return fDOMImpl; }
  virtual void SetDOMImpl(TDomImplementation* Value);
  TXmlCustomHandler* NextHandler() const { return fNextHandler; }
  void SetNextHandler(TXmlCustomHandler* Value);
  bool ErrorReportingEnabled() const { return fErrorReportingEnabled; }
  virtual void SetErrorReportingEnabled(bool Value) { fErrorReportingEnabled = Value; }

  // The text of an external resource behind its text declaration.
  virtual void ResolveResource(const String& BaseURI, const String& PublicId, const String& SystemId, String& S,
                               TXmlErrorType& Error);
  // Reports a problem; raises EParserException "Signal Processing Exception" when the
  // parse must stop.
  virtual void SendErrorNotification(TXmlErrorType XmlErrorType, IDomLocator* Location, const String& Code,
                                     const String& Clue = {});

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Creates nothing when no next handler is set. The signal answers with Location's
  // values while it is delivered (see TXmlSignal::AttachLocation).
  template <class T, class Fill>
  void Send(IDomLocator* Location, Fill&& fill) {
    if (!fNextHandler) return;
    TSignalLease<T> s(*this);
    s->AttachLocation(this, Location);
    fill(*s);
    fNextHandler->ProcessSignal(s.get());
  }

  struct TSlot {
    std::unique_ptr<TXmlSignal> signal;
    bool busy = false;
  };

  // One signal object of kind T, reset to its defaults, lent for one delivery: each
  // kind's object is kept and used again (its texts keep their storage), a fresh one
  // made only while the kept one is still being delivered.
  template <class T>
  class TSignalLease {
   public:
    explicit TSignalLease(TXmlCustomReader& owner) : fSlot(owner.fSignalSlots[static_cast<size_t>(T::KindValue)]) {
      if (fSlot.busy) {
        fOwn = std::make_unique<T>();
        fSignal = fOwn.get();
        return;
      }
      if (fSlot.signal) RecycleSignal(*static_cast<T*>(fSlot.signal.get()));
      else fSlot.signal = std::make_unique<T>();
      fSignal = static_cast<T*>(fSlot.signal.get());
      fSlot.busy = true;
    }
    ~TSignalLease() {
      if (!fOwn) fSlot.busy = false;
    }
    TSignalLease(const TSignalLease&) = delete;
    TSignalLease& operator=(const TSignalLease&) = delete;
    T* get() const { return fSignal; }
    T* operator->() const { return fSignal; }
    T& operator*() const { return *fSignal; }

   private:
    TSlot& fSlot;
    std::unique_ptr<T> fOwn;
    T* fSignal;
  };

 private:
  TSlot fSignalSlots[kXmlSignalKindCount];

  TDomImplementation* fDOMImpl = nullptr;
  TXmlCustomHandler* fNextHandler = nullptr;
  bool fErrorReportingEnabled = true;
};

// Reference resolved against base; the reference itself when that gives nothing.
String ResolveRelativeUriOrSelf(const String& base, const String& reference);

// The largest external resource the readers take in, in UTF-16 code units.
constexpr size_t XML_MAX_EXTERNAL_RESOURCE_CHARS = 16u * 1024u * 1024u;

class TXmlStandardDocReader : public TXmlCustomReader {
 public:
  using TXmlCustomReader::TXmlCustomReader;

  // Reads a whole document; false when it was aborted.
  virtual bool Parse(TXmlInputSource* InputSource);
  // Reads the content of an external parsed entity or of text to be inserted.
  virtual bool ParseFragment(TXmlSimpleInputSource* InputSource);

 protected:
  virtual void ParseTokens(TXmlDocTokenizer* Tokenizer);
  // TagName, when given, receives the tag's name too.
  virtual void ParseStartTagToken(IDomLocator* Location, const String& Text, String* TagName);
  virtual void ParseEmptyElementTagToken(IDomLocator* Location, const String& Text);
  virtual void ParseDoctypeToken(IDomLocator* Location, const String& Text);
  virtual void SendCharRefSignal(IDomLocator* Location, const String& Digits, bool Hex);

 private:
  bool Run(TXmlSimpleInputSource* InputSource, TXmlInputSource* DocSource);
  std::vector<StringView> fSeenNames;  // attribute names of the start tag being read
  std::unordered_set<StringView> fManyNames;  // the same once there are many
  String fTagName;                     // name of the empty-element tag being read
};
