// A light XML element tree with one cursor, read with the expat parser (its UTF-16 build,
// "libexpatw.so.1", loaded at run time) and written by its own writer.
//
// The tree keeps elements, their attributes and their text. Text that follows a child
// element inside its parent (mixed content) is kept as that child's tail and written
// back after it; white space alone between elements is dropped. Comments, processing
// instructions and the document type are dropped; names are kept as written.
//
// A caller never holds elements: it moves the cursor (an element and one of its
// attributes) and works at it. Tree objects made with Clone share the document; deleting
// an element or attribute through any of them moves every cursor and bookmark that
// pointed into it (to the deleted element's parent, or to no attribute), so none is left
// dangling.
#pragma once

#include "platform/os/Module.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"

#include <memory>
#include <vector>

class ENxXMLTree : public Exception {
 public:
  using Exception::Exception;
};

class ENxDynamicLibrary : public Exception {
 public:
  using Exception::Exception;
};

// A shared library loaded by name from the system's library path.
class TNxDynamicLibrary : public TObject {
 public:
  explicit TNxDynamicLibrary(const String& ALibrary);
  ~TNxDynamicLibrary() override;
  TNxDynamicLibrary(const TNxDynamicLibrary&) = delete;
  TNxDynamicLibrary& operator=(const TNxDynamicLibrary&) = delete;

  // ENxDynamicLibrary when the library does not export the symbol.
  void* GetProcedure(const char* AProcName);
  const String& Library() const { return fLibrary; }

 private:
  HMODULE fHandle = nullptr;
  String fLibrary;
};

enum TNxXMLConvertOption : uint8_t { opDiscardIlSeq, opTransliterate };
using TNxXMLConvertOptions = uint8_t;  // a set of 1 << TNxXMLConvertOption

struct TNxXMLElement;
struct TNxXMLAttribute;
struct TNxXMLTreeRoot;

struct TNxXMLTreeBookmark {
  TNxXMLElement* Element = nullptr;
  TNxXMLAttribute* Attribute = nullptr;
};

class TNxXMLTree : public TObject {
 public:
  // The soname of expat's UTF-16 build.
  static constexpr char16_t cExpatLibrary[] = u"libexpatw.so.1";

  explicit TNxXMLTree(TNxXMLConvertOptions AConvertOptions = 0);
  ~TNxXMLTree() override;
  TNxXMLTree(const TNxXMLTree&) = delete;
  TNxXMLTree& operator=(const TNxXMLTree&) = delete;

  // A new tree object sharing this document (owned by the caller).
  std::unique_ptr<TNxXMLTree> Clone();
  void Clear();
  // AEncoding, when given, overrides the document's own declaration.
  void LoadFromStream(TStream* AStream, const String& AEncoding = String());
  void LoadFromFile(const String& AFileName, const String& AEncoding = String());
  // AEncoding empty: DocumentEncoding, else "UTF-8". "UTF-16" (any case) writes UTF-16LE
  // without a byte-order mark. Characters the encoding lacks are written as character
  // references in texts and attribute values.
  void SaveToStream(TStream* AStream, const String& AEncoding = String());
  // The file is replaced only once the whole document is written.
  void SaveToFile(const String& AFileName, const String& AEncoding = String());
  String GetPreviewString();

  bool IsEmpty() const;
  bool IsRootElement() const;
  bool HasChildren() const;
  bool HasNextSiblingElement() const;
  bool HasPreviousSiblingElement() const;
  String ElementName() const;
  void SetElementName(const String& AValue);
  String ElementText() const;
  void SetElementText(const String& AValue);
  String AttributeName() const;
  void SetAttributeName(const String& AValue);
  String AttributeValue() const;
  void SetAttributeValue(const String& AValue);
  Integer ReadBufferSize() const { return fReadBufferSize; }
  void SetReadBufferSize(Integer AValue);
  TNxXMLTreeBookmark Bookmark() const { return {fCurrentElement, fCurrentAttribute}; }
  void SetBookmark(const TNxXMLTreeBookmark& AValue);
  const String& DocumentEncoding() const { return fDocumentEncoding; }
  void SetDocumentEncoding(const String& AValue) { fDocumentEncoding = AValue; }
  bool Indented() const { return fIndented; }
  void SetIndented(bool AValue) { fIndented = AValue; }
  TNxXMLConvertOptions ConvertOptions() const { return fConvertOptions; }

  bool GoToRootElement();
  bool GoToParentElement(Integer ALevel = 1);
  bool GoToFirstChildElement();
  bool GoToLastChildElement();
  bool GoToNextSiblingElement();
  bool GoToPreviousSiblingElement();
  bool GoToChildElement(const String& AName);
  bool GoToSiblingElement(const String& AName);
  bool GoToElementPath(const String& APath, const String& ASeparator);
  void GoToElementPathEnsureExists(const String& APath, const String& ASeparator);

  void NewRootElement(const String& AName);
  void NewChildElement(const String& AName);
  void NewChildElementBefore(const String& ABeforeElement, const String& AName);
  void NewSiblingElement(const String& AName);
  void IncludeElement(const String& AName, const String& AText);
  void EnsureChildElementExists(const String& AName, const String& AText);
  String GetChildElementText(const String& AName);
  void SetChildElementText(const String& AName, const String& AText);
  String GetChildElementTextDef(const String& AName, const String& ADefault);

  // On the root element the tree becomes empty.
  void DeleteElement();
  bool DeleteChildElement(const String& AName);
  bool DeleteFirstChild();
  bool DeleteLastChild();
  bool DeleteNextSibling();
  bool DeletePreviousSibling();

  bool MoveElementBack();
  bool MoveElementForth();
  bool MoveElementToBeginning();
  bool MoveElementToEnd();
  bool MoveChildElementBack(const String& AName);
  bool MoveChildElementForth(const String& AName);
  bool MoveChildElementToBeginning(const String& AName);
  bool MoveChildElementToEnd(const String& AName);

  bool GoToFirstAttribute();
  bool GoToLastAttribute();
  bool GoToNextAttribute();
  bool GoToPreviousAttribute();
  bool GoToAttribute(const String& AName);
  void AddAttribute(const String& AName, const String& AValue);
  void SetAttribute(const String& AName, const String& AValue);
  String GetAttribute(const String& AName) const;
  bool HasAttribute(const String& AName) const;
  bool DeleteAttribute();
  bool DeleteAttribute(const String& AName);

  String GetElementPath(const String& ASeparator);
  void PushBookmark();
  // Nothing on an empty stack.
  void PopBookmark();

 private:
  struct TExpat;
  struct TParseState;
  friend struct TParseState;

  TNxXMLTree(TNxXMLTreeRoot* ARoot);
  void LoadExpat();
  void MoveTo(TNxXMLElement* AElement);
  TNxXMLElement* RequireElement() const;
  TNxXMLElement* AppendNewChild(TNxXMLElement* AParent, const String& AName);
  void RemoveElement(TNxXMLElement* AElement);
  void RemoveAttribute(TNxXMLAttribute* AAttribute);
  bool MoveWithinParent(TNxXMLElement* AElement, int AHow);
  void WriteDocument(TStream* AStream, const String& AEncoding, bool ADeclaration);

  std::unique_ptr<TNxDynamicLibrary> fExpatLib;
  std::unique_ptr<TExpat> fExpat;
  TNxXMLTreeRoot* fRoot = nullptr;
  TNxXMLElement* fCurrentElement = nullptr;
  TNxXMLAttribute* fCurrentAttribute = nullptr;
  Integer fReadBufferSize = 524288;
  String fDocumentEncoding = u"UTF-16";
  bool fIndented = false;
  std::vector<TNxXMLTreeBookmark> fBookmarkStack;
  TNxXMLConvertOptions fConvertOptions = 0;
};
