/*
 * Keeps an XML document as linked heap nodes, fills it through the expat library and writes it
 * back piece by piece. A TNxXMLTree is a cursor, one current element and one current attribute,
 * over a TNxXMLTreeRoot that its clones share, so code that frees a node first moves the cursors
 * and bookmarks of the trees registered there. Loading clears the document, then expat's callbacks
 * build it with the same cursor methods a caller uses and leave the cursor on the root. Saving
 * walks the nodes without touching the cursor's element. Element and attribute names are looked up
 * ignoring case, and the first match wins.
 */
#include "base/lib/Core/data/uXMLTree.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/system/iZUDSystem.h"
#include "nx/zud/text/iZUDToken.h"
#include "platform/files/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Utf16.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

// One attribute in its element's doubly linked list. Owner lets RemoveAttribute repair the head
// and tail of that list without searching for the element.
struct TNxXMLAttribute {
  TNxXMLAttribute* Next = nullptr;
  TNxXMLAttribute* Prev = nullptr;
  TNxXMLElement* Owner = nullptr;
  String Name;
  String Value;
};

// One element. Text holds only what stands before the first child; what follows a child belongs to
// that child's Tail. For an element a holding x, then a child b holding y, then z: a.Text is x,
// b.Text is y and b.Tail is z. Moving or deleting b therefore takes z along with it.
struct TNxXMLElement {
  TNxXMLElement* Parent = nullptr;
  TNxXMLElement* PrevSibling = nullptr;
  TNxXMLElement* NextSibling = nullptr;
  TNxXMLElement* FirstChild = nullptr;
  TNxXMLElement* LastChild = nullptr;
  String Name;
  String Text;
  String Tail;  // text after this element inside its parent
  TNxXMLAttribute* AttribsHead = nullptr;
  TNxXMLAttribute* AttribsTail = nullptr;
};

// The document itself, apart from the cursors over it. RefCount starts at 1 for the tree object
// that creates it, and each clone adds one; Trees must list those same objects, because removals
// use it to find the pointers they have to move.
struct TNxXMLTreeRoot {
  TNxXMLElement* Element = nullptr;
  Integer RefCount = 1;
  std::vector<TNxXMLTree*> Trees;  // the tree objects sharing the document
};

namespace {

const char16_t* const SNoElement = u"No element exists";
const char16_t* const SRootExists = u"Root element exists";
const char16_t* const SSiblingForRoot = u"Cannot create sibling for root element";
const char16_t* const SNxXMLTreeParser = u"Chyba XML parsera: %s";
const char16_t* const SNxXMLTreeChildNotFound = u"Vnorený element \"%s\" nebol nájdený";
const char16_t* const SNxDynLibOpen = u"Nepodarilo sa otvoriť zdieľanú knižnicu \"%s\":\r\n%s";
const char16_t* const SNxDynLibProc = u"Nepodarilo sa nájsť procedúru \"%s\" v knižnici \"%s\":\r\n%s";

// Values of expat's own status and error codes, repeated here because the library is loaded at run
// time and its header is not included.
constexpr int cXmlStatusOk = 1;
constexpr int cXmlErrorFinished = 36;

// expat's UTF-16 build: XML_Char is a 16-bit code unit, XML_LChar a byte.
using XML_Char = char16_t;
using XML_Parser = void*;
// Filled in by OnUnknownEncoding and read by expat, so the fields and their order must match
// expat's own structure exactly.
struct XML_Encoding {
  int map[256];
  void* data;
  int (*convert)(void* data, const char* s);
  void (*release)(void* data);
};
using XML_StartElementHandler = void (*)(void*, const XML_Char*, const XML_Char**);
using XML_EndElementHandler = void (*)(void*, const XML_Char*);
using XML_CharacterDataHandler = void (*)(void*, const XML_Char*, int);
using XML_XmlDeclHandler = void (*)(void*, const XML_Char*, const XML_Char*, int);
using XML_UnknownEncodingHandler = int (*)(void*, const XML_Char*, XML_Encoding*);

// The one comparison behind the element and attribute lookups; a change here changes what counts
// as the same name for all of them.
bool SameName(const String& A, const String& B) { return ZUDSystem::StrIComp(A.c_str(), B.c_str()) == 0; }

// Climbs the Parent links from AElement, so ATop counts as within itself. A null AElement gives
// false, which lets callers pass an unset cursor.
bool IsWithin(const TNxXMLElement* AElement, const TNxXMLElement* ATop) {
  for (; AElement; AElement = AElement->Parent)
    if (AElement == ATop) return true;
  return false;
}

// Frees ATop with its descendants, using a list instead of recursion so that depth costs heap and
// not stack. It does not repair links around ATop: the caller must have unlinked it, or be
// discarding the whole document.
void FreeSubtree(TNxXMLElement* ATop) {
  std::vector<TNxXMLElement*> pending{ATop};
  while (!pending.empty()) {
    TNxXMLElement* e = pending.back();
    pending.pop_back();
    // The children are collected before their parent is deleted, since its FirstChild is the only
    // way to reach them.
    for (TNxXMLElement* c = e->FirstChild; c; c = c->NextSibling) pending.push_back(c);
    for (TNxXMLAttribute* a = e->AttribsHead; a;) {
      TNxXMLAttribute* next = a->Next;
      delete a;
      a = next;
    }
    delete e;
  }
}

// Takes E out of its parent's child list; for a root there is nothing to do. E->Parent keeps its
// old value, so the caller must either link E again or clear it.
void Unlink(TNxXMLElement* E) {
  TNxXMLElement* p = E->Parent;
  if (!p) return;
  (E->PrevSibling ? E->PrevSibling->NextSibling : p->FirstChild) = E->NextSibling;
  (E->NextSibling ? E->NextSibling->PrevSibling : p->LastChild) = E->PrevSibling;
  E->PrevSibling = E->NextSibling = nullptr;
}

// Links E into AParent before ABefore (at the end when none).
void LinkBefore(TNxXMLElement* AParent, TNxXMLElement* E, TNxXMLElement* ABefore) {
  // ABefore must be a child of AParent or null, and E must not be in a list at this point, because
  // its old neighbours are not updated.
  E->Parent = AParent;
  E->NextSibling = ABefore;
  E->PrevSibling = ABefore ? ABefore->PrevSibling : AParent->LastChild;
  (E->PrevSibling ? E->PrevSibling->NextSibling : AParent->FirstChild) = E;
  (ABefore ? ABefore->PrevSibling : AParent->LastChild) = E;
}

// Looks at direct children only, not at deeper descendants.
TNxXMLElement* FindChild(const TNxXMLElement* E, const String& AName) {
  for (TNxXMLElement* c = E->FirstChild; c; c = c->NextSibling)
    if (SameName(c->Name, AName)) return c;
  return nullptr;
}

TNxXMLAttribute* FindAttribute(const TNxXMLElement* E, const String& AName) {
  for (TNxXMLAttribute* a = E->AttribsHead; a; a = a->Next)
    if (SameName(a->Name, AName)) return a;
  return nullptr;
}

// Adds at the end without looking for an attribute of the same name; SetAttribute does that search
// first. The attribute cursor is left to the caller.
TNxXMLAttribute* AppendAttribute(TNxXMLElement* E, const String& AName, const String& AValue) {
  auto* a = new TNxXMLAttribute;
  a->Owner = E;
  a->Name = AName;
  a->Value = AValue;
  a->Prev = E->AttribsTail;
  (E->AttribsTail ? E->AttribsTail->Next : E->AttribsHead) = a;
  E->AttribsTail = a;
  return a;
}

bool IsBlank(const String& S) { return Trim(S).empty(); }

// Appends parser text, each LF not preceded by CR becoming CR LF; the character before
// the piece counts, so a CR LF pair split between two pieces stays one pair.
void AppendText(String& ATarget, const XML_Char* S, int ALen) {
  ATarget.reserve(ATarget.size() + static_cast<size_t>(ALen));
  for (int i = 0; i < ALen; ++i) {
    // Expat reports line ends as a single LF, while the tree holds CR LF. The text a, LF, b is
    // thus stored as four characters: a, CR, LF, b. TXMLWriter::Write turns the pair back into LF.
    if (S[i] == u'\n' && (ATarget.empty() || ATarget.back() != u'\r')) ATarget.push_back(u'\r');
    ATarget.push_back(S[i]);
  }
}

// --- writing -----------------------------------------------------------------------------

class TXMLWriter {
 public:
  TXMLWriter(TStream* AStream, const String& AEncoding, bool AIndented) : fStream(AStream), fIndented(AIndented) {
    // UTF-16 is written directly from the string's code units, so no encoding object is made for
    // it and fEncoding stays unset; code that uses fEncoding must test fUtf16 first.
    fUtf16 = ZUDString::Same(AEncoding, u"UTF-16", false);
    if (!fUtf16) {
      fEncoding = ZUDEncoding::NewEncoding(AEncoding);
      const Cardinal cp = fEncoding->CodePage();
      // These code pages are Unicode encodings, able to represent any character, so Carries can
      // skip its conversion test for them.
      fComplete = cp == 65001 || cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001;
    }
  }

  // One piece: CR LF pairs become LF, then the bytes in the output encoding.
  void Write(String APiece) {
    String piece;
    piece.reserve(APiece.size());
    for (size_t i = 0; i < APiece.size(); ++i) {
      // Drops a CR only when an LF follows it; a CR standing alone is written out.
      if (APiece[i] == u'\r' && i + 1 < APiece.size() && APiece[i + 1] == u'\n') continue;
      piece.push_back(APiece[i]);
    }
    if (piece.empty()) return;
    if (fUtf16) {
      TBytes bytes(piece.size() * 2);
      for (size_t i = 0; i < piece.size(); ++i) {
        // Low byte first: the code unit 013E is written as the bytes 3E 01.
        bytes[2 * i] = static_cast<Byte>(piece[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<Byte>(piece[i] >> 8);
      }
      fStream->WriteBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
      return;
    }
    const TBytes bytes = fEncoding->GetBytes(piece);
    if (!bytes.empty()) fStream->WriteBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
  }

  // Markup escapes, and a character reference for every character the output encoding
  // cannot carry.
  String Escape(const String& AText) {
    String result;
    result.reserve(AText.size());
    for (size_t i = 0; i < AText.size(); ++i) {
      const char16_t c = AText[i];
      // The continue statements go on with the next character of the loop, so the five markup
      // characters never reach the encoding test below.
      switch (c) {
        case u'&': result += u"&amp;"; continue;
        case u'<': result += u"&lt;"; continue;
        case u'>': result += u"&gt;"; continue;
        case u'"': result += u"&quot;"; continue;
        case u'\'': result += u"&apos;"; continue;
        default: break;
      }
      size_t len = 1;
      char32_t cp = c;
      // A surrogate pair is handled as one character, since XML wants one reference with the whole
      // code point. The pair D83D DE00 becomes the reference number 128512, not two numbers for
      // its halves.
      if (IsHighSurrogate(c) && i + 1 < AText.size() && IsLowSurrogate(AText[i + 1])) {
        cp = CodePointOfPair(c, AText[i + 1]);
        len = 2;
      }
      const StringView unit(AText.data() + i, len);
      // Characters below 0x80 are taken as present in every output encoding and are not tested.
      if (c < 0x80 || Carries(cp, unit))
        result.append(unit);
      else
        result += u"&#" + IntToStr(static_cast<Int64>(cp)) + u";";
      // Steps over the second half of a pair; for a single code unit it adds 0.
      i += len - 1;
    }
    return result;
  }

  void Element(const TNxXMLElement* ARoot);

 private:
  // Tells whether the output encoding can represent the character, by converting it to bytes and
  // back and comparing. An encoding that puts a substitute in its place fails the comparison. The
  // answer is remembered by code point, so repeated accented letters are converted once per
  // writer.
  bool Carries(char32_t ACodePoint, StringView AUnit) {
    if (fUtf16 || fComplete) return true;
    auto it = fCarried.find(ACodePoint);
    if (it != fCarried.end()) return it->second;
    const bool carried = fEncoding->GetString(fEncoding->GetBytes(AUnit)) == AUnit;
    fCarried.emplace(ACodePoint, carried);
    return carried;
  }
  // Without indentation, this and LineEnd give empty strings, and Write ignores an empty piece.
  // With it, the added tabs and line ends around elements are blank text, which OnStart and OnEnd
  // drop again on loading.
  String Tabs(Integer ALevel) const { return fIndented ? String(static_cast<size_t>(ALevel), u'\t') : String(); }
  String LineEnd() const { return fIndented ? String(u"\n") : String(); }
  // Writes the start of E; true when its children follow.
  bool Open(const TNxXMLElement* E, Integer ALevel);
  void Close(const TNxXMLElement* E, Integer ALevel);

  TStream* fStream;
  bool fIndented;
  bool fUtf16 = false;
  bool fComplete = false;
  TEncodingPtr fEncoding;
  std::unordered_map<char32_t, bool> fCarried;
};

// An element without children is finished here, its tail included, and needs no Close. Names go
// out as they stand, because XML allows no character reference inside a name; attribute values,
// texts and tails are escaped.
bool TXMLWriter::Open(const TNxXMLElement* E, Integer ALevel) {
  String open = Tabs(ALevel) + u"<" + E->Name;
  if (E->AttribsHead) {
    open += u" ";
    for (const TNxXMLAttribute* a = E->AttribsHead; a; a = a->Next) {
      if (a != E->AttribsHead) open += u" ";
      open += a->Name + u"=\"" + Escape(a->Value) + u"\"";
    }
  }
  // The short form is for an element with neither text nor children; its attributes and tail are
  // still written.
  if (E->Text.empty() && !E->FirstChild) {
    Write(open + u"/>" + Escape(E->Tail) + LineEnd());
    return false;
  }
  Write(open + u">" + Escape(E->Text));
  if (!E->FirstChild) {
    Write(u"</" + E->Name + u">" + Escape(E->Tail) + LineEnd());
    return false;
  }
  Write(LineEnd());
  return true;
}

// Ends an element for which Open returned true. The tail goes after the end tag and before the
// line end, the same place Open gives it for a childless element.
void TXMLWriter::Close(const TNxXMLElement* E, Integer ALevel) {
  Write(Tabs(ALevel) + u"</" + E->Name + u">" + Escape(E->Tail) + LineEnd());
}

// Without recursion, so deep documents cannot exhaust the stack.
void TXMLWriter::Element(const TNxXMLElement* ARoot) {
  const TNxXMLElement* e = ARoot;
  Integer level = 0;
  // Goes down while Open reports children, otherwise on to the next sibling, otherwise up, closing
  // each parent left behind. For a holding b and d, with c inside b: open a, b, c, close b, open
  // d, close a. The levels are 0, 1, 2, 1, 1, 0.
  for (;;) {
    if (Open(e, level)) {
      e = e->FirstChild;
      ++level;
      continue;
    }
    for (;;) {
      // Tested before NextSibling and Parent, so the walk cannot leave the subtree it was given;
      // it also ends the walk for a root without children.
      if (e == ARoot) return;
      if (e->NextSibling) {
        e = e->NextSibling;
        break;
      }
      e = e->Parent;
      --level;
      Close(e, level);
    }
  }
}

}  // namespace

// --- expat ------------------------------------------------------------------------------

struct TNxXMLTree::TExpat {
  // Entry points of the expat library, found by name in LoadExpat. The signatures must agree with
  // the library, as the compiler cannot check them; the pointers are valid only while fExpatLib
  // keeps it loaded.
  XML_Parser (*XML_ParserCreate)(const XML_Char*);
  void (*XML_ParserFree)(XML_Parser);
  int (*XML_ParserReset)(XML_Parser, const XML_Char*);
  void (*XML_SetElementHandler)(XML_Parser, XML_StartElementHandler, XML_EndElementHandler);
  void (*XML_SetCharacterDataHandler)(XML_Parser, XML_CharacterDataHandler);
  void (*XML_SetUnknownEncodingHandler)(XML_Parser, XML_UnknownEncodingHandler, void*);
  int (*XML_ParseBuffer)(XML_Parser, int, int);
  void* (*XML_GetBuffer)(XML_Parser, int);
  void (*XML_SetUserData)(XML_Parser, void*);
  int (*XML_GetErrorCode)(XML_Parser);
  const char* (*XML_ErrorString)(int);
  void (*XML_SetXmlDeclHandler)(XML_Parser, XML_XmlDeclHandler);
};

// What the callbacks share during one load; expat hands its address back as the first argument.
// The parse position itself is the tree's own cursor.
struct TNxXMLTree::TParseState {
  TNxXMLTree* Tree = nullptr;
  bool CanProcessText = false;
  TNxXMLElement* LastClosed = nullptr;  // its tail takes the text that follows it
  std::exception_ptr Failure;           // an exception must not cross expat's frames

  template <class F>
  void Guard(F&& AStep) {
    // After the first exception the remaining callbacks do nothing, so the tree stops growing
    // until XML_ParseBuffer returns and LoadFromStream throws the stored exception again.
    if (Failure) return;
    try {
      AStep();
    } catch (...) {
      Failure = std::current_exception();
    }
  }

  static void OnXmlDecl(void* AData, const XML_Char* AVersion, const XML_Char* AEncoding, int) {
    auto* s = static_cast<TParseState*>(AData);
    s->Guard([&] {
      // Expat passes no version for the text declaration of an external entity and no encoding
      // when the declaration names none. A name found here replaces the one LoadFromStream set
      // from its argument.
      if (AVersion && AEncoding) s->Tree->fDocumentEncoding = AEncoding;
    });
  }

  static void OnStart(void* AData, const XML_Char* AName, const XML_Char** AAtts) {
    auto* s = static_cast<TParseState*>(AData);
    s->Guard([&] {
      TNxXMLTree* t = s->Tree;
      // LoadFromStream cleared the document, so the first start tag finds no root and creates it;
      // later ones become children of the current element.
      if (t->fRoot->Element) {
        String& before = s->LastClosed ? s->LastClosed->Tail : t->fCurrentElement->Text;
        // Blank text directly before a child is treated as layout and dropped. Text with any other
        // character is kept whole, its spaces and line ends included.
        if (IsBlank(before)) before.clear();
        t->NewChildElement(AName);
      } else {
        t->NewRootElement(AName);
      }
      // The new element has no closed child yet, so the text that comes next goes to its own Text.
      s->LastClosed = nullptr;
      s->CanProcessText = true;
      // Expat gives the attributes as one array of name, value, name, value, ended by a null name.
      for (const XML_Char** a = AAtts; a && a[0]; a += 2) AppendAttribute(t->fCurrentElement, a[0], a[1] ? a[1] : u"");
      // The cursor moved to the element before its attributes existed, so its current attribute
      // has to be set again here.
      t->fCurrentAttribute = t->fCurrentElement->AttribsHead;
    });
  }

  static void OnEnd(void* AData, const XML_Char*) {
    auto* s = static_cast<TParseState*>(AData);
    s->Guard([&] {
      TNxXMLTree* t = s->Tree;
      TNxXMLElement* closing = t->fCurrentElement;
      // White space alone after the last child is layout, not content.
      if (s->LastClosed && IsBlank(s->LastClosed->Tail)) s->LastClosed->Tail.clear();
      // The cursor stays on the root when the root closes, because there is no parent to go to.
      if (!t->IsRootElement()) t->MoveTo(closing->Parent);
      s->LastClosed = closing;
      // False once the root has closed, so text after it is ignored. An element that holds only
      // blank text and no children keeps that text, since just the tail of a last child is cleared
      // above.
      s->CanProcessText = closing->Parent != nullptr;
    });
  }

  static void OnText(void* AData, const XML_Char* AText, int ALen) {
    auto* s = static_cast<TParseState*>(AData);
    s->Guard([&] {
      if (!s->CanProcessText) return;
      // Expat may deliver one run of text in several calls, so each piece is appended and does not
      // replace the earlier ones.
      AppendText(s->LastClosed ? s->LastClosed->Tail : s->Tree->fCurrentElement->Text, AText, ALen);
    });
  }

  // Describes to expat an encoding it does not know, as a table from byte to character. Exceptions
  // are turned into the return value 0 here, so this callback needs no Guard.
  static int OnUnknownEncoding(void*, const XML_Char* AName, XML_Encoding* AInfo) {
    try {
      TEncodingPtr encoding = ZUDEncoding::NewEncoding(String(AName));
      // The lower half is taken to be ASCII without asking the encoding.
      for (int i = 0; i < 128; ++i) AInfo->map[i] = i;
      for (int i = 128; i < 256; ++i) {
        AInfo->map[i] = -1;
        try {
          // Each upper byte is decoded on its own. In windows-1250 the byte 158 gives the letter
          // ž, so map[158] becomes 382. A byte that does not yield exactly one ordinary character
          // stays at -1, which expat treats as malformed input.
          const String c = encoding->GetString(TBytes{static_cast<Byte>(i)});
          if (c.size() == 1 && c[0] != u'\uFFFD' && !IsHighSurrogate(c[0]) && !IsLowSurrogate(c[0]))
            AInfo->map[i] = c[0];
        } catch (...) {
          // A byte the encoding cannot convert stays undefined (-1).
        }
      }
      AInfo->data = nullptr;
      // No converter is needed, because the table holds only characters and -1, and no entry
      // announces a sequence of several bytes.
      AInfo->convert = nullptr;
      AInfo->release = nullptr;
      return 1;
    } catch (...) {
      // An unknown encoding name: expat then stops with its unknown-encoding error.
      return 0;
    }
  }
};

// --- library -----------------------------------------------------------------------------

TNxDynamicLibrary::TNxDynamicLibrary(const String& ALibrary) : fLibrary(ALibrary) {
  fHandle = LoadLibrary(ALibrary);
  // Throwing from the constructor means the destructor does not run, so FreeLibrary is never
  // called for a library that failed to load.
  if (!fHandle) throw ENxDynamicLibrary(Format(SNxDynLibOpen, {ALibrary, LibraryErrorText()}));
}

TNxDynamicLibrary::~TNxDynamicLibrary() { FreeLibrary(fHandle); }

// Throws when the procedure is missing, so callers get a usable pointer or an exception, never
// null.
void* TNxDynamicLibrary::GetProcedure(const char* AProcName) {
  NX_ASSERT(fHandle != nullptr, SAssertionFailure);
  void* p = GetProcAddress(fHandle, AProcName);
  if (!p) throw ENxDynamicLibrary(Format(SNxDynLibProc, {Utf8ToString(AProcName), fLibrary, LibraryErrorText()}));
  return p;
}

// --- tree --------------------------------------------------------------------------------

TNxXMLTree::TNxXMLTree(TNxXMLConvertOptions AConvertOptions)
    : fRoot(new TNxXMLTreeRoot), fConvertOptions(AConvertOptions) {
  // RefCount is already 1 for this object, so only the registration is added.
  fRoot->Trees.push_back(this);
  try {
    LoadExpat();
  } catch (...) {
    // The destructor does not run when the constructor throws, so the new root must be freed here.
    delete fRoot;
    throw;
  }
}

TNxXMLTree::TNxXMLTree(TNxXMLTreeRoot* ARoot) : fRoot(ARoot) {
  // Loaded before the root is touched: if this throws, the shared RefCount and Trees are unchanged
  // and the other trees are unaffected.
  LoadExpat();
  ++fRoot->RefCount;
  fRoot->Trees.push_back(this);
}

// Every tree object, clones included, loads the library for itself and so keeps it available for
// its own lifetime.
void TNxXMLTree::LoadExpat() {
  fExpatLib = std::make_unique<TNxDynamicLibrary>(cExpatLibrary);
  fExpat = std::make_unique<TExpat>();
  auto resolve = [&](auto& AEntry, const char* AName) {
    // The pointer type is taken from the field being filled, so a field's declaration is the one
    // place that states the signature.
    AEntry = reinterpret_cast<std::remove_reference_t<decltype(AEntry)>>(fExpatLib->GetProcedure(AName));
  };
  resolve(fExpat->XML_ParserCreate, "XML_ParserCreate");
  resolve(fExpat->XML_ParserFree, "XML_ParserFree");
  resolve(fExpat->XML_ParserReset, "XML_ParserReset");
  resolve(fExpat->XML_SetElementHandler, "XML_SetElementHandler");
  resolve(fExpat->XML_SetCharacterDataHandler, "XML_SetCharacterDataHandler");
  resolve(fExpat->XML_SetUnknownEncodingHandler, "XML_SetUnknownEncodingHandler");
  resolve(fExpat->XML_ParseBuffer, "XML_ParseBuffer");
  resolve(fExpat->XML_GetBuffer, "XML_GetBuffer");
  resolve(fExpat->XML_SetUserData, "XML_SetUserData");
  resolve(fExpat->XML_GetErrorCode, "XML_GetErrorCode");
  resolve(fExpat->XML_ErrorString, "XML_ErrorString");
  resolve(fExpat->XML_SetXmlDeclHandler, "XML_SetXmlDeclHandler");
}

// The last tree object frees the document; the earlier ones only take themselves off the list, so
// that later removals do not write to a destroyed cursor.
TNxXMLTree::~TNxXMLTree() {
  auto& trees = fRoot->Trees;
  trees.erase(std::find(trees.begin(), trees.end(), this));
  if (--fRoot->RefCount == 0) {
    if (fRoot->Element) FreeSubtree(fRoot->Element);
    delete fRoot;
  }
}

// The clone shares the nodes and does not copy them: a change made through either object is seen
// by both, while their cursors move independently from here on. The bookmark stack is not taken
// over.
std::unique_ptr<TNxXMLTree> TNxXMLTree::Clone() {
  std::unique_ptr<TNxXMLTree> clone(new TNxXMLTree(fRoot));
  clone->fIndented = fIndented;
  clone->fCurrentElement = fCurrentElement;
  clone->fCurrentAttribute = fCurrentAttribute;
  clone->fReadBufferSize = fReadBufferSize;
  clone->fDocumentEncoding = fDocumentEncoding;
  return clone;
}

// Empties the document for every tree that shares it, leaving their cursors without an element.
// Only this object's encoding name is reset.
void TNxXMLTree::Clear() {
  if (fRoot->Element) RemoveElement(fRoot->Element);
  fDocumentEncoding = u"UTF-16";
}

// Keeps the rule that the current attribute belongs to the current element: a move selects the
// element's first attribute, or none. Calling it with the current element therefore resets only
// the attribute.
void TNxXMLTree::MoveTo(TNxXMLElement* AElement) {
  fCurrentElement = AElement;
  fCurrentAttribute = AElement ? AElement->AttribsHead : nullptr;
}

TNxXMLElement* TNxXMLTree::RequireElement() const {
  NX_ASSERT(fCurrentElement != nullptr, SNoElement);
  return fCurrentElement;
}

// Deletes the element, its descendants and its tail. The pointers must be moved before the
// unlinking and freeing, since IsWithin climbs the Parent links of nodes that are about to
// disappear. A cursor inside ends on the parent, or on nothing when the root is removed.
void TNxXMLTree::RemoveElement(TNxXMLElement* AElement) {
  TNxXMLElement* parent = AElement->Parent;
  // Every cursor and bookmark that points into the subtree moves out of it first.
  for (TNxXMLTree* tree : fRoot->Trees) {
    if (IsWithin(tree->fCurrentElement, AElement)) tree->MoveTo(parent);
    for (auto& mark : tree->fBookmarkStack)
      if (IsWithin(mark.Element, AElement)) mark = {parent, nullptr};
  }
  if (parent)
    Unlink(AElement);
  else
    fRoot->Element = nullptr;
  AElement->Parent = nullptr;
  FreeSubtree(AElement);
}

// Whatever points at the attribute steps back to the one before it. With a, b and c, deleting b
// selects a; deleting a while it is current leaves no current attribute.
void TNxXMLTree::RemoveAttribute(TNxXMLAttribute* A) {
  for (TNxXMLTree* tree : fRoot->Trees) {
    if (tree->fCurrentAttribute == A) tree->fCurrentAttribute = A->Prev;
    for (auto& mark : tree->fBookmarkStack)
      if (mark.Attribute == A) mark.Attribute = A->Prev;
  }
  TNxXMLElement* e = A->Owner;
  (A->Prev ? A->Prev->Next : e->AttribsHead) = A->Next;
  (A->Next ? A->Next->Prev : e->AttribsTail) = A->Prev;
  delete A;
}

TNxXMLElement* TNxXMLTree::AppendNewChild(TNxXMLElement* AParent, const String& AName) {
  auto* e = new TNxXMLElement;
  e->Name = AName;
  LinkBefore(AParent, e, nullptr);
  return e;
}

void TNxXMLTree::LoadFromStream(TStream* AStream, const String& AEncoding) {
  NX_ASSERT(AStream != nullptr, SAssertionFailure);
  Clear();
  TParseState state;
  state.Tree = this;
  if (!AEncoding.empty()) fDocumentEncoding = AEncoding;
  // With a null encoding, expat works it out from the byte-order mark or the declaration; a given
  // one overrides what the document declares.
  XML_Parser parser = fExpat->XML_ParserCreate(AEncoding.empty() ? nullptr : AEncoding.c_str());
  if (!parser) throw EOutOfMemory(u"Out of memory");
  // Reads the error from the parser, so it may be called only before XML_ParserFree; the catch
  // block below frees the parser after the message is built.
  auto raiseParserError = [&] {
    const char* text = fExpat->XML_ErrorString(fExpat->XML_GetErrorCode(parser));
    throw ENxXMLTree(Format(SNxXMLTreeParser, {Utf8ToString(text ? text : "")}));
  };
  try {
    fExpat->XML_SetUserData(parser, &state);
    fExpat->XML_SetXmlDeclHandler(parser, &TParseState::OnXmlDecl);
    fExpat->XML_SetElementHandler(parser, &TParseState::OnStart, &TParseState::OnEnd);
    fExpat->XML_SetCharacterDataHandler(parser, &TParseState::OnText);
    fExpat->XML_SetUnknownEncodingHandler(parser, &TParseState::OnUnknownEncoding, this);
    Integer count = 0;
    do {
      count = 0;
      // Expat owns this buffer and parses it in place, so the length read into it must not exceed
      // the size asked for here.
      void* buffer = fExpat->XML_GetBuffer(parser, fReadBufferSize);
      if (buffer) {
        count = AStream->Read(buffer, fReadBufferSize);
        // A read that returns nothing marks the end. The last call passes zero bytes with the
        // final flag, and that is when expat reports a document that is empty or cut short.
        const bool final = count <= 0;
        const int status = fExpat->XML_ParseBuffer(parser, count > 0 ? count : 0, final ? 1 : 0);
        // Checked before the status, so that the callback's own exception reaches the caller and
        // not a parser error that may have followed it.
        if (state.Failure) std::rethrow_exception(state.Failure);
        if (status != cXmlStatusOk) raiseParserError();
      } else if (fExpat->XML_GetErrorCode(parser) != cXmlErrorFinished) {
        raiseParserError();
      }
    } while (count > 0);
  } catch (...) {
    fExpat->XML_ParserFree(parser);
    throw;
  }
  fExpat->XML_ParserFree(parser);
  GoToRootElement();
}

void TNxXMLTree::LoadFromFile(const String& AFileName, const String& AEncoding) {
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, AEncoding);
}

// AEncoding both chooses the conversion and is named in the declaration, so the two agree. An
// empty document yields the declaration alone, or nothing without it.
void TNxXMLTree::WriteDocument(TStream* AStream, const String& AEncoding, bool ADeclaration) {
  TXMLWriter writer(AStream, AEncoding, fIndented);
  if (ADeclaration) writer.Write(u"<?xml version=\"1.0\" encoding=\"" + AEncoding + u"\"?>\n");
  if (!fRoot->Element) return;
  writer.Element(fRoot->Element);
  // Written out, the cursor comes back to its element, whose first attribute is current.
  MoveTo(fCurrentElement);
}

void TNxXMLTree::SaveToStream(TStream* AStream, const String& AEncoding) {
  NX_ASSERT(AStream != nullptr, SAssertionFailure);
  // The caller's encoding comes first, then the document's own, then UTF-8. After Clear, with no
  // encoding given or declared, the document's own is UTF-16.
  String encoding = AEncoding.empty() ? fDocumentEncoding : AEncoding;
  if (encoding.empty()) encoding = u"UTF-8";
  WriteDocument(AStream, encoding, true);
}

void TNxXMLTree::SaveToFile(const String& AFileName, const String& AEncoding) {
  SaveStreamToFile(AFileName, [&](TStream& AFile) { SaveToStream(&AFile, AEncoding); });
}

// The document as text without a declaration. It is written in the document's encoding and decoded
// again, so characters which that encoding lacks show up as references, just as in a saved file.
String TNxXMLTree::GetPreviewString() {
  if (!fRoot->Element) return String();
  const String encoding = fDocumentEncoding.empty() ? String(u"UTF-8") : fDocumentEncoding;
  TEncodingPtr decoder = ZUDEncoding::NewEncoding(encoding);
  TBytesStream stream;
  WriteDocument(&stream, encoding, false);
  TBytes bytes = stream.Bytes();
  // Cut to the stream's size so that only bytes that were written are decoded.
  bytes.resize(static_cast<size_t>(stream.Size()));
  if (ZUDString::Same(encoding, u"UTF-16", false)) return ZUDString::UnicodeStringOf(bytes);
  return decoder->GetString(bytes);
}

// These queries accept a missing cursor: without a current element or attribute they give false or
// an empty string.
bool TNxXMLTree::IsEmpty() const { return fRoot->Element == nullptr; }
bool TNxXMLTree::IsRootElement() const { return fCurrentElement && fCurrentElement == fRoot->Element; }
bool TNxXMLTree::HasChildren() const { return fCurrentElement && fCurrentElement->FirstChild; }
bool TNxXMLTree::HasNextSiblingElement() const { return fCurrentElement && fCurrentElement->NextSibling; }
bool TNxXMLTree::HasPreviousSiblingElement() const { return fCurrentElement && fCurrentElement->PrevSibling; }
String TNxXMLTree::ElementName() const { return fCurrentElement ? fCurrentElement->Name : String(); }
// Does nothing without a current element, as does SetElementText, whereas the attribute setters
// below assert that there is a current attribute.
void TNxXMLTree::SetElementName(const String& AValue) {
  if (fCurrentElement) fCurrentElement->Name = AValue;
}
String TNxXMLTree::ElementText() const { return fCurrentElement ? fCurrentElement->Text : String(); }
void TNxXMLTree::SetElementText(const String& AValue) {
  if (fCurrentElement) fCurrentElement->Text = AValue;
}
String TNxXMLTree::AttributeName() const { return fCurrentAttribute ? fCurrentAttribute->Name : String(); }
void TNxXMLTree::SetAttributeName(const String& AValue) {
  NX_ASSERT(fCurrentAttribute != nullptr, SAssertionFailure);
  fCurrentAttribute->Name = AValue;
}
String TNxXMLTree::AttributeValue() const { return fCurrentAttribute ? fCurrentAttribute->Value : String(); }
void TNxXMLTree::SetAttributeValue(const String& AValue) {
  NX_ASSERT(fCurrentAttribute != nullptr, SAssertionFailure);
  fCurrentAttribute->Value = AValue;
}
// Zero and negative sizes are ignored; LoadFromStream takes a read of no bytes as the end of the
// stream.
void TNxXMLTree::SetReadBufferSize(Integer AValue) {
  if (AValue > 0) fReadBufferSize = AValue;
}

void TNxXMLTree::SetBookmark(const TNxXMLTreeBookmark& AValue) {
  // A bookmark without an element is accepted only while the document is empty. The element and
  // attribute are not checked further, so they must be live nodes of this document.
  NX_ASSERT(!(fRoot->Element && !AValue.Element), SAssertionFailure);
  fCurrentElement = AValue.Element;
  fCurrentAttribute = AValue.Attribute;
}

bool TNxXMLTree::GoToRootElement() {
  if (!fRoot->Element) return false;
  MoveTo(fRoot->Element);
  return true;
}

// Climbs ALevel steps, and moves only if all of them exist. From c in root, b, c, two levels reach
// the root and three give false with the cursor still on c. Zero levels keep the element and reset
// its attribute.
bool TNxXMLTree::GoToParentElement(Integer ALevel) {
  if (!fCurrentElement) return false;
  TNxXMLElement* e = fCurrentElement;
  for (Integer i = 0; i < ALevel; ++i) {
    e = e->Parent;
    if (!e) return false;
  }
  MoveTo(e);
  return true;
}

// The whole body of a cursor move. EXPR is evaluated after the null check, so it may use
// fCurrentElement freely. On failure the cursor, attribute included, is as it was.
#define NX_GO_TO(EXPR)                \
  if (!fCurrentElement) return false; \
  TNxXMLElement* target = (EXPR);     \
  if (!target) return false;          \
  MoveTo(target);                     \
  return true

bool TNxXMLTree::GoToFirstChildElement() { NX_GO_TO(fCurrentElement->FirstChild); }
bool TNxXMLTree::GoToLastChildElement() { NX_GO_TO(fCurrentElement->LastChild); }
bool TNxXMLTree::GoToNextSiblingElement() { NX_GO_TO(fCurrentElement->NextSibling); }
bool TNxXMLTree::GoToPreviousSiblingElement() { NX_GO_TO(fCurrentElement->PrevSibling); }
bool TNxXMLTree::GoToChildElement(const String& AName) { NX_GO_TO(FindChild(fCurrentElement, AName)); }
// Searches all children of the parent from the first one, so it can find an earlier sibling or the
// current element itself. The root has no siblings and is not allowed here.
bool TNxXMLTree::GoToSiblingElement(const String& AName) {
  if (!fCurrentElement) return false;
  NX_ASSERT(fCurrentElement->Parent != nullptr, SAssertionFailure);
  NX_GO_TO(FindChild(fCurrentElement->Parent, AName));
}

// The path starts below the root and does not name it. Each token selects a child of the element
// found before, and a blank token ends the path, so an empty path leads to the root.
bool TNxXMLTree::GoToElementPath(const String& APath, const String& ASeparator) {
  if (!fRoot->Element) return false;
  TNxXMLElement* e = fRoot->Element;
  String rest = APath;
  for (;;) {
    const String token = ZUDToken::GetToken(rest, ASeparator);
    if (IsBlankStr(token)) break;
    e = FindChild(e, token);
    if (!e) return false;  // the cursor has not moved
  }
  MoveTo(e);
  return true;
}

// Follows a path as GoToElementPath does, but creates the missing elements, each without text. The
// cursor ends on the last one; without a root nothing happens.
void TNxXMLTree::GoToElementPathEnsureExists(const String& APath, const String& ASeparator) {
  if (!fRoot->Element) return;
  MoveTo(fRoot->Element);
  String rest = APath;
  for (;;) {
    const String token = ZUDToken::GetToken(rest, ASeparator);
    if (IsBlankStr(token)) break;
    EnsureChildElementExists(token, u"");
    // Needed because EnsureChildElementExists leaves the cursor on the parent, whether or not it
    // had to create the child.
    GoToChildElement(token);
  }
}

// Asserts that there is no root yet; a document has exactly one, so call Clear before starting
// another.
void TNxXMLTree::NewRootElement(const String& AName) {
  NX_ASSERT(fRoot->Element == nullptr, SRootExists);
  fRoot->Element = new TNxXMLElement;
  fRoot->Element->Name = AName;
  MoveTo(fRoot->Element);
}

void TNxXMLTree::NewChildElement(const String& AName) { MoveTo(AppendNewChild(RequireElement(), AName)); }

void TNxXMLTree::NewChildElementBefore(const String& ABeforeElement, const String& AName) {
  TNxXMLElement* parent = RequireElement();
  TNxXMLElement* before = FindChild(parent, ABeforeElement);
  // Without an element of that name the new one is added at the end, so the call always creates a
  // child.
  if (!before) {
    NewChildElement(AName);
    return;
  }
  auto* e = new TNxXMLElement;
  e->Name = AName;
  LinkBefore(parent, e, before);
  MoveTo(e);
}

void TNxXMLTree::NewSiblingElement(const String& AName) {
  TNxXMLElement* current = RequireElement();
  NX_ASSERT(current->Parent != nullptr, SSiblingForRoot);
  auto* e = new TNxXMLElement;
  e->Name = AName;
  // Placed directly after the current element and before its old next sibling; with no next
  // sibling it becomes the last child.
  LinkBefore(current->Parent, e, current->NextSibling);
  MoveTo(e);
}

// Adds a child and returns the cursor to the parent, unlike NewChildElement, which stays on the
// new element. Calls in a row therefore create siblings.
void TNxXMLTree::IncludeElement(const String& AName, const String& AText) {
  NewChildElement(AName);
  if (!AText.empty()) fCurrentElement->Text = AText;
  MoveTo(fCurrentElement->Parent);
}

// AText is used only when the child is created; the text of an existing child is not changed.
void TNxXMLTree::EnsureChildElementExists(const String& AName, const String& AText) {
  NX_ASSERT(fCurrentElement != nullptr, SAssertionFailure);
  if (!FindChild(fCurrentElement, AName)) IncludeElement(AName, AText);
}

// A missing child, or no current element, is an error here; GetChildElementTextDef returns a
// default for both. On success this also resets the current attribute to the first one, which the
// other does not.
String TNxXMLTree::GetChildElementText(const String& AName) {
  TNxXMLElement* child = fCurrentElement ? FindChild(fCurrentElement, AName) : nullptr;
  if (!child) throw ENxXMLTree(Format(SNxXMLTreeChildNotFound, {AName}));
  MoveTo(fCurrentElement);
  return child->Text;
}

// Changes an existing child only, throwing when there is none; it never creates one.
void TNxXMLTree::SetChildElementText(const String& AName, const String& AText) {
  TNxXMLElement* child = fCurrentElement ? FindChild(fCurrentElement, AName) : nullptr;
  if (!child) throw ENxXMLTree(Format(SNxXMLTreeChildNotFound, {AName}));
  child->Text = AText;
  MoveTo(fCurrentElement);
}

String TNxXMLTree::GetChildElementTextDef(const String& AName, const String& ADefault) {
  TNxXMLElement* child = fCurrentElement ? FindChild(fCurrentElement, AName) : nullptr;
  return child ? child->Text : ADefault;
}

void TNxXMLTree::DeleteElement() { RemoveElement(RequireElement()); }

// The counterpart of NX_GO_TO for deleting. The target is a child or sibling of the current
// element, so the cursor of this tree stays where it is.
#define NX_DELETE(EXPR)               \
  if (!fCurrentElement) return false; \
  TNxXMLElement* target = (EXPR);     \
  if (!target) return false;          \
  RemoveElement(target);              \
  return true

bool TNxXMLTree::DeleteChildElement(const String& AName) { NX_DELETE(FindChild(fCurrentElement, AName)); }
bool TNxXMLTree::DeleteFirstChild() { NX_DELETE(fCurrentElement->FirstChild); }
bool TNxXMLTree::DeleteLastChild() { NX_DELETE(fCurrentElement->LastChild); }
bool TNxXMLTree::DeleteNextSibling() { NX_DELETE(fCurrentElement->NextSibling); }
bool TNxXMLTree::DeletePreviousSibling() { NX_DELETE(fCurrentElement->PrevSibling); }

// AHow: 0 one place toward the end, 1 one place toward the beginning, 2 to the
// beginning, 3 to the end.
bool TNxXMLTree::MoveWithinParent(TNxXMLElement* E, int AHow) {
  // The root and a missing element cannot be moved. False also means that the element already
  // stands at the end it was to move toward.
  if (!E || !E->Parent) return false;
  TNxXMLElement* parent = E->Parent;
  TNxXMLElement* before = nullptr;
  switch (AHow) {
    case 0:
      if (!E->NextSibling) return false;
      // To move one place on, E goes before the sibling after next. In A, B, C, D, moving B puts
      // it before D and gives A, C, B, D; moving C finds no such sibling, and null means the end.
      before = E->NextSibling->NextSibling;
      break;
    case 1:
      if (!E->PrevSibling) return false;
      before = E->PrevSibling;
      break;
    case 2:
      if (!E->PrevSibling) return false;
      before = parent->FirstChild;
      break;
    default:
      if (!E->NextSibling) return false;
      before = nullptr;
      break;
  }
  // The target place was worked out above because Unlink clears E's sibling links. The cursors
  // need no change, as the node is relinked and not recreated.
  Unlink(E);
  LinkBefore(parent, E, before);
  return true;
}

// Back means toward the end of the sibling list and Forth toward its beginning, here and in the
// MoveChildElement methods.
bool TNxXMLTree::MoveElementBack() { return MoveWithinParent(fCurrentElement, 0); }
bool TNxXMLTree::MoveElementForth() { return MoveWithinParent(fCurrentElement, 1); }
bool TNxXMLTree::MoveElementToBeginning() { return MoveWithinParent(fCurrentElement, 2); }
bool TNxXMLTree::MoveElementToEnd() { return MoveWithinParent(fCurrentElement, 3); }
bool TNxXMLTree::MoveChildElementBack(const String& AName) {
  return fCurrentElement && MoveWithinParent(FindChild(fCurrentElement, AName), 0);
}
bool TNxXMLTree::MoveChildElementForth(const String& AName) {
  return fCurrentElement && MoveWithinParent(FindChild(fCurrentElement, AName), 1);
}
bool TNxXMLTree::MoveChildElementToBeginning(const String& AName) {
  return fCurrentElement && MoveWithinParent(FindChild(fCurrentElement, AName), 2);
}
bool TNxXMLTree::MoveChildElementToEnd(const String& AName) {
  return fCurrentElement && MoveWithinParent(FindChild(fCurrentElement, AName), 3);
}

bool TNxXMLTree::GoToFirstAttribute() {
  if (!fCurrentElement || !fCurrentElement->AttribsHead) return false;
  fCurrentAttribute = fCurrentElement->AttribsHead;
  return true;
}
bool TNxXMLTree::GoToLastAttribute() {
  if (!fCurrentElement || !fCurrentElement->AttribsTail) return false;
  fCurrentAttribute = fCurrentElement->AttribsTail;
  return true;
}
bool TNxXMLTree::GoToNextAttribute() {
  if (!fCurrentAttribute || !fCurrentAttribute->Next) return false;
  fCurrentAttribute = fCurrentAttribute->Next;
  return true;
}
bool TNxXMLTree::GoToPreviousAttribute() {
  if (!fCurrentAttribute || !fCurrentAttribute->Prev) return false;
  fCurrentAttribute = fCurrentAttribute->Prev;
  return true;
}
bool TNxXMLTree::GoToAttribute(const String& AName) {
  TNxXMLAttribute* a = fCurrentElement ? FindAttribute(fCurrentElement, AName) : nullptr;
  if (!a) return false;
  fCurrentAttribute = a;
  return true;
}
// Always adds a new attribute and makes it current, even if the name is already there; use
// SetAttribute to replace a value.
void TNxXMLTree::AddAttribute(const String& AName, const String& AValue) {
  fCurrentAttribute = AppendAttribute(RequireElement(), AName, AValue);
}
// Replaces the value or adds the attribute, without moving the attribute cursor in either case.
// Without a current element it does nothing, whereas AddAttribute asserts.
void TNxXMLTree::SetAttribute(const String& AName, const String& AValue) {
  if (!fCurrentElement) return;
  if (TNxXMLAttribute* a = FindAttribute(fCurrentElement, AName))
    a->Value = AValue;
  else
    AppendAttribute(fCurrentElement, AName, AValue);
}
// An absent attribute and an empty one both give an empty string; HasAttribute tells them apart.
String TNxXMLTree::GetAttribute(const String& AName) const {
  TNxXMLAttribute* a = fCurrentElement ? FindAttribute(fCurrentElement, AName) : nullptr;
  return a ? a->Value : String();
}
bool TNxXMLTree::HasAttribute(const String& AName) const {
  return fCurrentElement && FindAttribute(fCurrentElement, AName);
}
bool TNxXMLTree::DeleteAttribute() {
  if (!fCurrentAttribute) return false;
  RemoveAttribute(fCurrentAttribute);
  return true;
}
bool TNxXMLTree::DeleteAttribute(const String& AName) {
  TNxXMLAttribute* a = fCurrentElement ? FindAttribute(fCurrentElement, AName) : nullptr;
  if (!a) return false;
  RemoveAttribute(a);
  return true;
}

// Built from the current element upward, so each name goes in front. With a slash as separator, c
// inside b inside root gives /root/b/c. The root's name is included, unlike in the paths
// GoToElementPath takes. The attribute cursor returns to the first attribute.
String TNxXMLTree::GetElementPath(const String& ASeparator) {
  String path;
  for (TNxXMLElement* e = fCurrentElement; e; e = e->Parent) path = ASeparator + e->Name + path;
  if (fCurrentElement) MoveTo(fCurrentElement);
  return path;
}

// Saved positions stay usable across deletions, because RemoveElement and RemoveAttribute adjust
// the stack as well as the cursor.
void TNxXMLTree::PushBookmark() { fBookmarkStack.push_back(Bookmark()); }

// With nothing saved the cursor stays where it is. The entry is taken off before it is applied, so
// it is gone even if SetBookmark rejects it.
void TNxXMLTree::PopBookmark() {
  if (fBookmarkStack.empty()) return;
  const TNxXMLTreeBookmark mark = fBookmarkStack.back();
  fBookmarkStack.pop_back();
  SetBookmark(mark);
}
