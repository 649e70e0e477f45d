// TNRLXmlDocument: the framework's XML document over the vendor "NxDOM XML v4".
#pragma once

#include <functional>
#include <memory>

#include "base/lib/Core/data/iZUDXml.h"
#include "base/lib/Core/data/uRtlDomVendor.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

class TNRLXmlDocument : public TInterfaced<TNxInterfacedObject, INRLXMLDocument, IXMLDocument> {
 public:
  // A document without content; the vendor is selected, the DOM is made when the
  // document becomes active.
  TNRLXmlDocument();
  ~TNRLXmlDocument() override;

  // Selects the vendor "NxDOM XML v4" (EDOMVendorError when it is not registered). A
  // change of vendor drops the DOM (the document becomes inactive); the next
  // activation asks the new vendor for an implementation.
  void ActivateDOMVendor();
  TDOMVendor* DOMVendor() const { return fVendor; }

  bool Active() override { return fDOM != nullptr; }
  void SetActive(bool AValue) override;
  TParseOptions ParseOptions() override { return fParseOptions; }
  void SetParseOptions(TParseOptions AValue) override { fParseOptions = AValue; }

  Tdv4DOMDocument* DOMDocument() override { return &DOM(); }
  TDomElement* DocumentElement() override { return fDOM ? fDOM->DocumentElement() : nullptr; }
  void SetDocumentElement(TDomElement* AElement) override { DOM().SetDocumentElement(AElement); }
  String Encoding() override { return DOM().encoding(); }
  void SetEncoding(const String& AValue) override { DOM().setEncoding(AValue); }
  String Version() override { return DOM().version(); }
  void SetVersion(const String& AValue) override { DOM().setVersion(AValue); }
  String StandAlone() override { return DOM().standalone(); }
  void SetStandAlone(const String& AValue) override { DOM().setStandalone(AValue); }

  TDomElement* CreateElement(const String& ATagName, const String& ANamespaceURI) override;
  TDomElement* AddChild(TDomNode* AParent, const String& ATagName) override;
  void SetNodeText(TDomNode* ANode, const String& AText) override;
  TDomNode* AppendChild(TDomNode* AParent, TDomNode* ANewChild) override {
    return DOM().AppendChild(AParent, ANewChild);
  }

  void LoadFromStream(TStream& AStream) override;
  void LoadFromFile(const String& AFileName) override;
  void LoadFromXML(const String& AText) override;
  void SaveToStream(TStream& AStream) override { DOM().saveToStream(AStream); }
  void SaveToFile(const String& AFileName) override { DOM().save(AFileName); }
  String XML() override { return DOM().DocumentText(); }

  void SetPreserveWhiteSpace(bool AValue) override;
  String DocTypeSystemId() override;
  void ReplaceDocumentElement(TDomNode* ANode) override;
  String GetTrimmedXML() override;
  String GetNodeXML(TDomNode* ANode) override { return DOM().NodeXml(ANode); }

 private:
  // The DOM document; EXMLDocError "No active document" when there is none.
  Tdv4DOMDocument& DOM();
  // One load: activates, hands the parse options to the DOM document, runs ALoad and
  // turns its False into EDOMParseError. A failed load leaves the document inactive.
  void Load(const std::function<bool(Tdv4DOMDocument&)>& ALoad);
  [[noreturn]] void RaiseParseError(const TParseErrorInfo& AError);

  std::unique_ptr<Tdv4DOMDocument> fDOM;
  TDOMVendor* fVendor = nullptr;
  TParseOptions fParseOptions;
};
