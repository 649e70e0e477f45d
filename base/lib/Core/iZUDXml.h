// The framework's XML document: one engine document of the vendor "NxDOM XML v4"
// with loading, saving, the XML declaration and node helpers. Made by
// ZUDXmlFunc::NewXmlDocument (iZUDXmlFunc); the cursor document of uXML holds one.
#pragma once

#include "nx/nrtl/uRtlDomCore_4_3.h"
#include "platform/Interfaces.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

class Tdv4DOMDocument;

// A load that failed: "<reason>\r\nLine: <line>\r\n<first 40 characters of the offending text>".
class EDOMParseError : public Exception {
 public:
  using Exception::Exception;
  String Reason;
  int32_t ErrorCode = 0;
  int32_t Line = 0;
  int32_t LinePos = 0;
  int32_t FilePos = 0;
  String SrcText;
};

class INRLXMLDocument : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{2F367ABF-5B00-48FF-A025-8B9F2BD9A134}");

  // -- the document
  virtual Tdv4DOMDocument* DOMDocument() = 0;
  virtual TDomElement* DocumentElement() = 0;
  virtual void SetDocumentElement(TDomElement* AElement) = 0;
  virtual String Encoding() = 0;
  virtual void SetEncoding(const String& AValue) = 0;
  virtual String Version() = 0;
  virtual void SetVersion(const String& AValue) = 0;
  virtual String StandAlone() = 0;
  virtual void SetStandAlone(const String& AValue) = 0;

  // -- nodes (created in this document, not inserted)
  virtual TDomElement* CreateElement(const String& ATagName, const String& ANamespaceURI) = 0;
  // The node-adding rule: a prefixed name takes the namespace bound to its prefix at
  // the parent; an unprefixed one takes the parent's prefix and namespace. The new
  // element is appended as the last child.
  virtual TDomElement* AddChild(TDomNode* AParent, const String& ATagName) = 0;
  // The text rule: an element without children gets one text node; one whose only
  // child is text or CDATA gets that child's value replaced; any other content is
  // refused with an EHierarchy_Request_Err.
  virtual void SetNodeText(TDomNode* ANode, const String& AText) = 0;
  virtual TDomNode* AppendChild(TDomNode* AParent, TDomNode* ANewChild) = 0;

  // -- loading and saving
  virtual void LoadFromStream(TStream& AStream) = 0;
  virtual void LoadFromFile(const String& AFileName) = 0;
  virtual void LoadFromXML(const String& AText) = 0;
  virtual void SaveToStream(TStream& AStream) = 0;
  virtual void SaveToFile(const String& AFileName) = 0;
  // The document's XML text (declaration included).
  virtual String XML() = 0;

  // -- the framework's own operations
  virtual void SetPreserveWhiteSpace(bool AValue) = 0;
  virtual String DocTypeSystemId() = 0;
  virtual void ReplaceDocumentElement(TDomNode* ANode) = 0;
  virtual String GetTrimmedXML() = 0;
  virtual String GetNodeXML(TDomNode* ANode) = 0;
};
