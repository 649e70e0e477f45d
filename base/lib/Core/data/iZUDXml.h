// The framework's XML document: one engine document of the vendor "NxDOM XML v4"
// with loading, saving, the XML declaration and node helpers. Made by
// ZUDXmlFunc::NewXmlDocument (iZUDXmlFunc); the cursor document of uXML holds one.
//
// IXMLDocument is the part of the platform's XML document that our callers use;
// INRLXMLDocument adds the framework's five operations. Nodes are handed over as
// engine nodes of the document.
#pragma once

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/Sets.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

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

// An operation that needs the document's DOM on a document that is not active.
NX_DECLARE_EXCEPTION(EXMLDocError, Exception);

// The options a load passes to the DOM document. The vendor "NxDOM XML v4" refuses
// every load with poResolveExternals, poValidateOnParse or poAsyncLoad set.
enum class TParseOption { poResolveExternals, poValidateOnParse, poPreserveWhiteSpace, poAsyncLoad };
using TParseOptions = TSet<TParseOption>;

class IXMLDocument : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E6EB3076-CF68-4A3F-B3DB-EC4FE30A5B45}");

  // -- state: an active document has a DOM document; a failed load leaves it
  // inactive, the next load or SetActive(true) makes a new one.
  virtual bool Active() = 0;
  virtual void SetActive(bool AValue) = 0;
  virtual TParseOptions ParseOptions() = 0;
  virtual void SetParseOptions(TParseOptions AValue) = 0;

  // -- the document (EXMLDocError when not active, except DocumentElement: none)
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

  // -- loading (EDOMParseError on a parse failure) and saving
  virtual void LoadFromStream(TStream& AStream) = 0;
  virtual void LoadFromFile(const String& AFileName) = 0;
  virtual void LoadFromXML(const String& AText) = 0;
  virtual void SaveToStream(TStream& AStream) = 0;
  virtual void SaveToFile(const String& AFileName) = 0;
  // The document's XML text (declaration included).
  virtual String XML() = 0;
};

class INRLXMLDocument : public virtual IXMLDocument {
 public:
  NX_INTERFACE_GUID("{2F367ABF-5B00-48FF-A025-8B9F2BD9A134}");

  // Adds or removes poPreserveWhiteSpace; used by the next load.
  virtual void SetPreserveWhiteSpace(bool AValue) = 0;
  // The system identifier of the document type; empty without one.
  virtual String DocTypeSystemId() = 0;
  // The node (of this document) takes the place of the document element.
  virtual void ReplaceDocumentElement(TDomNode* ANode) = 0;
  // XML() without leading and trailing white space and control characters.
  virtual String GetTrimmedXML() = 0;
  // One node's XML text.
  virtual String GetNodeXML(TDomNode* ANode) = 0;
};
