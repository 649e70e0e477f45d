// INxXMLDOMDocument: the framework's XML document with a cursor. A caller moves one
// current position through the tree and reads, writes or adds there; the current
// node is the cursor node when one is set, otherwise the root element. Documents
// are made by NewXMLDOMDocument and given content by CreateEmpty or a load.
#pragma once

#include "base/lib/Core/data/iZUDXml.h"

#include <functional>
#include <vector>
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/Types.h"

enum TNxXMLElementType : uint8_t { xeRootElement = 0, xeSubElement = 1, xeText = 2, xeUnknown = 3 };

enum TNxXMLStandAlone : uint8_t { xsYes = 0, xsNo = 1, xsNone = 2 };

class INxXMLDOMDocument : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{3E3E9080-8E81-11D4-A0BA-001060902721}");

  virtual TIntfPtr<INxXMLDOMDocument> Clone() = 0;
  virtual void SaveToStream(TStream& AStream, const Integer AEncodingCodePage) = 0;
  virtual void SaveToStream(TStream& AStream) = 0;
  virtual void SaveToFile(const String& AFileName, const Integer AEncodingCodePage) = 0;
  virtual void SaveToFile(const String& AFileName) = 0;
  virtual void SaveToBytes(TBytes& ABytes, const Integer AEncodingCodePage) = 0;
  virtual void SaveToBytes(TBytes& ABytes) = 0;
  virtual String GetPreviewString() = 0;
  virtual bool LoadFromStream(TStream& AStream, bool ASkipWhiteSpace) = 0;
  virtual bool LoadFromFile(const String& AFile, bool ASkipWhiteSpace) = 0;
  virtual bool LoadFromBytes(const TBytes& ABytes, bool ASkipWhiteSpace) = 0;
  virtual void CreateEmpty(const String& ADocumentElementName, const String& ANamespaceURI) = 0;
  virtual void AppendDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument) = 0;
  virtual void LoadFromDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument, bool AIntoRoot) = 0;
  virtual String GetElement(Integer AIndex) = 0;
  virtual TNxXMLElementType GetElementType() = 0;
  virtual String GetElementText() = 0;
  virtual String GetElementName() = 0;
  virtual Integer GetElementCount() = 0;
  virtual TBytes GetElementData() = 0;
  virtual String GetAttribute(Integer AIndex) = 0;
  virtual Integer GetAttributeCount() = 0;
  virtual String GetAttributeValue(const String& AName) = 0;
  virtual String GetComment() = 0;
  virtual void OpenRoot() = 0;
  virtual bool OpenParent() = 0;
  virtual bool OpenElement(Integer AIndex) = 0;
  virtual bool OpenElement(const String& AName) = 0;
  virtual void OpenFirstChild() = 0;
  virtual void OpenLastChild() = 0;
  virtual bool ReadElement(const String& AName, String& AText) = 0;
  virtual bool HasSubElements() = 0;
  // Works on the given node, or on the current node when none is given.
  virtual bool HasDefaultNamespace(TDomNode* ANode = nullptr) = 0;
  virtual bool FindElement(const String& AElementName, bool ARecursive, Integer APosition) = 0;
  virtual bool NextElement() = 0;
  virtual bool PreviousElement() = 0;
  virtual String GetPath() = 0;
  virtual String GetFileName() = 0;
  virtual void CreateChildElement(const String& AName) = 0;
  virtual void CreateChildTextNode(const String& AText) = 0;
  virtual void AddChildElementWithText(const String& AName, const String& AText) = 0;
  virtual void AddComment(const String& AComment) = 0;
  virtual void AddCData(const String& ACData) = 0;
  virtual void ClearChildElements() = 0;
  virtual void SetAttributeValue(const String& AName, const String& AValue) = 0;
  virtual String GetLastErrors() = 0;
  virtual String GetEncoding() = 0;
  virtual void SetEncoding(const String& AValue) = 0;
  virtual String GetXMLEncodingName(const Integer AEncodingCodePage) = 0;
  virtual Integer GetXMLEncodingCodePage(const String& AEncodingName) = 0;
  virtual TNxXMLStandAlone GetStandAlone() = 0;
  virtual void SetStandAlone(TNxXMLStandAlone AValue) = 0;
  virtual void WriteAsFloat(const String& AElementName, const double AValue) = 0;
  virtual void WriteAsString(const String& AElementName, const String& AValue) = 0;
  virtual void WriteAsInteger(const String& AElementName, const Integer AValue) = 0;
  virtual void WriteAsDate(const String& AElementName, const TDateTime AValue) = 0;
  virtual double ReadAsFloat(const String& AElementName, double ADefaultValue) = 0;
  virtual String ReadAsString(const String& AElementName, const String& ADefaultValue) = 0;
  virtual Integer ReadAsInteger(const String& AElementName, Integer ADefaultValue) = 0;
  virtual TDateTime ReadAsDateTime(const String& AElementName, TDateTime ADefaultValue) = 0;
  virtual bool ReadAsBoolean(const String& AElementName, bool ADefaultValue) = 0;
};

class TNxXMLDOMDocument : public TInterfaced<TNxInterfacedObject, INxXMLDOMDocument> {
 public:
  TNxXMLDOMDocument() = default;
  // A document over the same tree, its cursor a copy of the given one's (used by Clone).
  explicit TNxXMLDOMDocument(TNxXMLDOMDocument* ADocument);
  static TNxXMLDOMDocument* CreateFrom(TNxXMLDOMDocument* ADocument);

  TIntfPtr<INxXMLDOMDocument> Clone() override;
  void SaveToStream(TStream& AStream, const Integer AEncodingCodePage) override;
  void SaveToStream(TStream& AStream) override;
  void SaveToFile(const String& AFileName, const Integer AEncodingCodePage) override;
  void SaveToFile(const String& AFileName) override;
  void SaveToBytes(TBytes& ABytes, const Integer AEncodingCodePage) override;
  void SaveToBytes(TBytes& ABytes) override;
  String GetPreviewString() override;
  bool LoadFromStream(TStream& AStream, bool ASkipWhiteSpace) override;
  bool LoadFromFile(const String& AFile, bool ASkipWhiteSpace) override;
  bool LoadFromBytes(const TBytes& ABytes, bool ASkipWhiteSpace) override;
  void CreateEmpty(const String& ADocumentElementName, const String& ANamespaceURI) override;
  void AppendDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument) override;
  void LoadFromDocument(const TIntfPtr<INxXMLDOMDocument>& ADocument, bool AIntoRoot) override;
  String GetElement(Integer AIndex) override;
  TNxXMLElementType GetElementType() override;
  String GetElementText() override;
  String GetElementName() override;
  Integer GetElementCount() override;
  TBytes GetElementData() override;
  String GetAttribute(Integer AIndex) override;
  Integer GetAttributeCount() override;
  String GetAttributeValue(const String& AName) override;
  String GetComment() override;
  void OpenRoot() override;
  bool OpenParent() override;
  bool OpenElement(Integer AIndex) override;
  bool OpenElement(const String& AName) override;
  void OpenFirstChild() override;
  void OpenLastChild() override;
  bool ReadElement(const String& AName, String& AText) override;
  bool HasSubElements() override;
  bool HasDefaultNamespace(TDomNode* ANode = nullptr) override;
  bool FindElement(const String& AElementName, bool ARecursive, Integer APosition) override;
  bool NextElement() override;
  bool PreviousElement() override;
  String GetPath() override;
  String GetFileName() override;
  void CreateChildElement(const String& AName) override;
  void CreateChildTextNode(const String& AText) override;
  void AddChildElementWithText(const String& AName, const String& AText) override;
  void AddComment(const String& AComment) override;
  void AddCData(const String& ACData) override;
  void ClearChildElements() override;
  void SetAttributeValue(const String& AName, const String& AValue) override;
  String GetLastErrors() override { return fLastErrors; }
  String GetEncoding() override;
  void SetEncoding(const String& AValue) override;
  String GetXMLEncodingName(const Integer AEncodingCodePage) override;
  Integer GetXMLEncodingCodePage(const String& AEncodingName) override;
  TNxXMLStandAlone GetStandAlone() override;
  void SetStandAlone(TNxXMLStandAlone AValue) override;
  void WriteAsFloat(const String& AElementName, const double AValue) override;
  void WriteAsString(const String& AElementName, const String& AValue) override;
  void WriteAsInteger(const String& AElementName, const Integer AValue) override;
  void WriteAsDate(const String& AElementName, const TDateTime AValue) override;
  double ReadAsFloat(const String& AElementName, double ADefaultValue) override;
  String ReadAsString(const String& AElementName, const String& ADefaultValue) override;
  Integer ReadAsInteger(const String& AElementName, Integer ADefaultValue) override;
  TDateTime ReadAsDateTime(const String& AElementName, TDateTime ADefaultValue) override;
  bool ReadAsBoolean(const String& AElementName, bool ADefaultValue) override;

  // Loads the document from bytes that stay the caller's (read in place, not copied),
  // as LoadFromBytes does; ATaker, when given, is told each element no deeper than
  // ADepth (the root is depth 1) as soon as it is complete, through a cursor standing
  // on it, and answers True when the element may leave the tree at once (see
  // Tdv4DOMDocument::SetElementTaker). A large document read element by element is so
  // never held whole. The taker must not raise.
  using TElementTaker = std::function<bool(TNxXMLDOMDocument& ACursor, int ADepth)>;
  bool LoadFromMemory(const void* AData, size_t ASize, bool ASkipWhiteSpace, int ADepth = 0,
                      const TElementTaker& ATaker = nullptr);

  // Sets the text of the first child named AName (see the typed writers); False
  // when there is no such child. Never creates an element.
  bool WriteElement(const String& AName, const String& AText);

  // The conversions of the typed reads, from an element's text.
  static Integer TextAsInteger(const String& AText);
  static double TextAsFloat(const String& AText);
  // The same, false (AValue 0) for a text that is no number, where TextAsFloat gives 0.
  static bool TryTextAsFloat(const String& AText, double& AValue);
  static TDateTime TextAsDate(const String& AText);
  static bool TextAsBoolean(const String& AText);

  // The XML document behind the cursor (none before the first create or load).
  const TIntfPtr<INRLXMLDocument>& XMLDocument() const { return fXMLDocument; }
  // The current node (the cursor node, or the root).
  TDomNode* CurrentNode();

 private:
  void NewDocument();
  TDomNode* Root();
  TDomNode* FindChild(TDomNode* AParent, const String& AName);
  bool FindIn(TDomNode* AParent, const String& AElementName, bool ARecursive, Integer& ACounter);
  // The typed writers: the child's text when it exists, else a new child with it.
  void WriteTyped(const String& AElementName, const String& AText);
  TDomNode* CopyNode(TDomNode* ASource, TDomNode* ATarget, bool ADeep);
  static TNxXMLDOMDocument* ImplOf(const TIntfPtr<INxXMLDOMDocument>& ADocument);

  TIntfPtr<INRLXMLDocument> fXMLDocument;
  TDomNode* fNode = nullptr;
  String fLastErrors;
};

// The typed reads of the cursor (ReadAsString ...) on the children of one element, for
// many reads of the same element: its children are gathered once. The element must not
// change while the reader is used.
class TNxXMLChildReader {
 public:
  explicit TNxXMLChildReader(TDomNode* AParent);
  // The first child of that name, in any case, as the cursor finds it; none when absent.
  TDomNode* Find(const String& AName) const;
  String ReadAsString(const String& AName, const String& ADefaultValue) const;
  Integer ReadAsInteger(const String& AName, Integer ADefaultValue) const;
  double ReadAsFloat(const String& AName, double ADefaultValue) const;
  TDateTime ReadAsDateTime(const String& AName, TDateTime ADefaultValue) const;
  bool ReadAsBoolean(const String& AName, bool ADefaultValue) const;

 private:
  bool ReadText(const String& AName, String& AText) const;
  struct TChild {
    TDomNode* node;
    const String* plainName;  // an element's name of printable ASCII alone, else none
  };
  std::vector<TChild> fChildren;
};

// A new document without content.
TIntfPtr<INxXMLDOMDocument> NewXMLDOMDocument();

class CFxXML {
 public:
  CFxXML() = delete;
  static String EscapeDelimiters(const String& AText);
  static TIntfPtr<INxXMLDOMDocument> GetXMLFromPath(const TIntfPtr<INxXMLDOMDocument>& AXML, const String& APath);
  static String GetStringFromPath(const TIntfPtr<INxXMLDOMDocument>& AXML, const String& APath,
                                  const String& ADefault, bool ADefaultWhenEmpty, bool AGetAttribute,
                                  const String& AAttributeName);
};
