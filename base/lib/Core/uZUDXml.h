// TNRLXmlDocument: the framework's XML document over the vendor "NxDOM XML v4".
#pragma once

#include <memory>

#include "base/lib/Core/iZUDXml.h"
#include "base/lib/Core/uRtlDomVendor.h"
#include "nx/zud/uNRLInterfacedObject.h"

// Reference-counted front of one engine document, which it creates in its constructor and keeps
// for life. Most members pass straight through to that document; the loads add error raising, and
// element creation adds namespace handling.
class TNRLXmlDocument : public TInterfaced<TNxInterfacedObject, INRLXMLDocument> {
 public:
  TNRLXmlDocument();
  ~TNRLXmlDocument() override;

  // Selects the vendor "NxDOM XML v4" (EDOMVendorError when it is not registered).
  void ActivateDOMVendor();
  TDOMVendor* DOMVendor() const { return fVendor; }

  // The pointer stays owned by this object and must not outlive it.
  Tdv4DOMDocument* DOMDocument() override { return fDOM.get(); }
  TDomElement* DocumentElement() override { return fDOM->DocumentElement(); }
  void SetDocumentElement(TDomElement* AElement) override { fDOM->SetDocumentElement(AElement); }
  String Encoding() override { return fDOM->encoding(); }
  void SetEncoding(const String& AValue) override { fDOM->setEncoding(AValue); }
  String Version() override { return fDOM->version(); }
  void SetVersion(const String& AValue) override { fDOM->setVersion(AValue); }
  String StandAlone() override { return fDOM->standalone(); }
  void SetStandAlone(const String& AValue) override { fDOM->setStandalone(AValue); }

  // The new element belongs to no parent yet; the caller has to insert it.
  TDomElement* CreateElement(const String& ATagName, const String& ANamespaceURI) override;
  TDomElement* AddChild(TDomNode* AParent, const String& ATagName) override;
  void SetNodeText(TDomNode* ANode, const String& AText) override;
  TDomNode* AppendChild(TDomNode* AParent, TDomNode* ANewChild) override {
    return fDOM->AppendChild(AParent, ANewChild);
  }

  void LoadFromStream(TStream& AStream) override;
  void LoadFromFile(const String& AFileName) override;
  void LoadFromXML(const String& AText) override;
  void SaveToStream(TStream& AStream) override { fDOM->saveToStream(AStream); }
  void SaveToFile(const String& AFileName) override { fDOM->save(AFileName); }
  String XML() override;

  // Only stored here; it takes effect at the next load and leaves content already loaded as it is.
  void SetPreserveWhiteSpace(bool AValue) override { fPreserveWhiteSpace = AValue; }
  String DocTypeSystemId() override;
  void ReplaceDocumentElement(TDomNode* ANode) override;
  String GetTrimmedXML() override;
  String GetNodeXML(TDomNode* ANode) override { return fDOM->NodeXml(ANode); }

 private:
  // Turns a failed load into EDOMParseError.
  void CheckLoaded(bool AOk);

  std::unique_ptr<Tdv4DOMDocument> fDOM;
  // Set by ActivateDOMVendor and not freed by this class.
  TDOMVendor* fVendor = nullptr;
  // Starts as false although the engine document's own flag starts as true, so each load must copy
  // it over before parsing.
  bool fPreserveWhiteSpace = false;
};
