// Fuzz target for the cursor document (INxXMLDOMDocument): the first byte chooses the
// white-space handling and the encoding to save in, the rest is the document. A
// document that loads is walked with the cursor and saved; what was saved must load
// again and save to the same bytes. Saving in UTF-8 or UTF-16 never fails.
//
// With bit 0x40 of the first byte set, the second byte gives the length of a program
// that comes next (the document follows it). Its operations work on the loaded
// document below the cursor, in the orders callers of the engine and of the DOM vendor
// may use: a fragment or a node put into itself or below itself, node iterators
// stepping while nodes are normalised away, cleared or freed, a document type of no
// document put into the document, vendor wrappers used after a load into the same
// document or after their node went, and attribute values set and read back. Each
// checks its own expectation; the checks of the saved document then run on what the
// program left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/lib/Core/data/iZUDXml.h"
#include "base/lib/Core/data/uRtlDomVendor.h"
#include "base/lib/Core/data/uXML.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

const Integer kSaveCodePages[] = {65001, 1200, 1250, 1252};
constexpr uint8_t kWithProgram = 0x40;

// Visits the elements under the cursor, depth first, with a bounded number of steps.
void Walk(INxXMLDOMDocument& doc, int& budget, int depth) {
  if (--budget < 0 || depth > 64) return;
  doc.GetElementName();
  doc.GetElementType();
  doc.GetElementText();
  doc.GetPath();
  for (Integer i = 0; i < doc.GetAttributeCount() && i < 8; ++i) doc.GetAttributeValue(doc.GetAttribute(i));
  if (!doc.HasSubElements()) return;
  const Integer count = doc.GetElementCount();
  for (Integer i = 0; i < count && i < 16 && budget > 0; ++i) {
    if (!doc.OpenElement(i)) continue;
    Walk(doc, budget, depth + 1);
    doc.OpenParent();
  }
}

// The bytes of the program, read one at a time (zeros once they run out).
class TProgram {
 public:
  TProgram() = default;
  TProgram(const uint8_t* AData, size_t ASize) : fData(AData), fSize(ASize) {}
  bool More() const { return fPos < fSize; }
  uint8_t Next() { return fPos < fSize ? fData[fPos++] : 0; }

 private:
  const uint8_t* fData = nullptr;
  size_t fSize = 0;
  size_t fPos = 0;
};

// The node at AIndex (modulo their number) of the document in document order, the
// document first; at most 512 nodes count.
TDomNode* NodeAt(TDomNode* ADocument, unsigned AIndex) {
  std::vector<TDomNode*> nodes;
  for (TDomNode* n = ADocument; n && nodes.size() < 512;) {
    nodes.push_back(n);
    if (n->FirstChild()) {
      n = n->FirstChild();
      continue;
    }
    while (n && n != ADocument && !n->NextSibling()) n = n->ParentNode();
    n = n && n != ADocument ? n->NextSibling() : nullptr;
  }
  return nodes[AIndex % nodes.size()];
}

bool IsElement(const TDomNode* ANode) { return ANode && ANode->NodeType() == ntElement_Node; }

// Whether ACall raises E (other exceptions pass).
template <class E>
bool Raises(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const E&) {
    return true;
  }
  return false;
}

// A short value of the characters that attribute values must carry with care.
String ValueFrom(TProgram& AProgram) {
  static const char16_t* const kPieces[] = {
      u"&",      u"<",          u">",    u"\"",   u"'",   u";",     u"#",         u"&amp;", u"&lt;",
      u"&#65;",  u"&#x1F600;",  u" ",    u"  ",   u"\t",  u"\n",    u"\r",        u"a",     u"Z",
      u"\u017E", u"\U0001F600", u"AT&T", u"R&D;", u"]]>", u"&#xD;", u"Smith & Co"};
  String r;
  for (int n = AProgram.Next() % 7; n > 0; --n) r += kPieces[AProgram.Next() % std::size(kPieces)];
  return r;
}

// What the program works on: the cursor document, its XML document and DOM (the same
// engine document through every load of the XML document), the iterators made on it
// and the vendor wrappers taken of it.
class TRun {
 public:
  TRun(const TIntfPtr<INxXMLDOMDocument>& ADocument, const TBytes& AText)
      : fDoc(ADocument),
        fCursor(dynamic_cast<TNxXMLDOMDocument*>(Supports<INxInstance>(ADocument)->GetInstance())),
        fText(AText) {
    Check(fCursor != nullptr, "the cursor document is not a TNxXMLDOMDocument");
    fXml = fCursor->XMLDocument();
  }

  void Run(TProgram& AProgram) {
    for (int steps = 0; AProgram.More() && steps < 64; ++steps) {
      const uint8_t op = AProgram.Next() % 10;
      try {
        switch (op) {
          case 0: SelfInsert(AProgram); break;
          case 1: NewIterator(AProgram); break;
          case 2: StepIterators(AProgram); break;
          case 3: Normalize(AProgram); break;
          case 4: ClearOrFree(AProgram); break;
          case 5: ForeignDoctype(AProgram); break;
          case 6: TakeWrappers(AProgram); break;
          case 7: UseWrappers(AProgram); break;
          case 8: Reload(AProgram); break;
          case 9: Attribute(AProgram); break;
        }
      } catch (const Exception&) {
        // A refusal of the engine, the vendor or the cursor: the checks are above.
      }
      // The cursor's node may have gone below it.
      fDoc->OpenRoot();
    }
  }

 private:
  struct TTaken {
    TDOMNodeRef node;
    TIntfPtr<IDOMNodeList> list;
    TIntfPtr<IDOMNamedNodeMap> map;
    unsigned loads;  // loads into the document before it was taken
    bool document;   // the document node's wrapper, which outlives loads
  };

  TDomDocumentXPath* Native() { return fXml->DOMDocument()->NativeDocument(); }
  TDomNode* Pick(TProgram& AProgram) { return NodeAt(Native(), AProgram.Next() | (AProgram.Next() << 8)); }

  // Into itself or below itself: refused with EHierarchy_Request_Err before anything
  // moves (a fragment used to loop for ever).
  void SelfInsert(TProgram& AProgram) {
    TDomNode* n = Pick(AProgram);
    const uint8_t how = AProgram.Next() % 6;
    int moved = AProgram.Next() % 4;
    auto refused = Raises<EHierarchy_Request_Err>;
    if (how >= 4) {
      TDomNode* target = how == 4 ? n : n->ParentNode();
      if (target) Check(refused([&] { n->AppendChild(target); }), "a node was put into itself or below itself");
      return;
    }
    TDomDocumentFragment* f = TDomDocumentFragment::Create(Native());
    for (; moved > 0 && n->FirstChild(); --moved) {
      try {
        f->AppendChild(n->FirstChild());
      } catch (const EDomException&) {
        break;
      }
    }
    const int count = f->ChildNodes()->Length();
    TDomNode* first = f->FirstChild();
    bool ok = false;
    switch (how) {
      case 0: ok = refused([&] { f->AppendChild(f); }); break;
      case 1: ok = refused([&] { f->InsertBefore(f, first); }); break;
      case 2: ok = refused([&] { f->ReplaceChild(f, first); }); break;
      case 3: ok = refused([&] { (first ? first : f)->AppendChild(f); }); break;
    }
    Check(ok, "a fragment was put into itself or below itself");
    Check(f->ChildNodes()->Length() == count && f->FirstChild() == first, "a refused fragment lost children");
    n->AppendChild(f);  // the children go back (to the end)
  }

  void NewIterator(TProgram& AProgram) {
    TDomNode* root = Pick(AProgram);
    const uint8_t attribute = AProgram.Next();  // odd: the root is one of the node's attributes
    if ((attribute & 1) && root->Attributes() && root->Attributes()->Length() > 0)
      root = root->Attributes()->Item((attribute >> 1) % root->Attributes()->Length());
    TDomWhatToShow show = static_cast<TDomWhatToShow>(AProgram.Next() | (AProgram.Next() << 8));
    if (show == 0) show = SHOW_ALL;
    if (fIterators.size() < 6)
      fIterators.push_back(Native()->CreateNodeIterator(root, show, nullptr, AProgram.Next() & 1));
  }

  void StepIterators(TProgram& AProgram) {
    for (TDomNodeIterator* it : fIterators) {
      const int steps = AProgram.Next() % 8;
      const uint8_t forward = AProgram.Next();
      try {
        for (int s = 0; s < steps; ++s) {
          TDomNode* n = (forward >> s) & 1 ? it->NextNode() : it->PreviousNode();
          if (n) n->NodeName();  // a node handed out is alive
        }
      } catch (const EInvalid_State_Err&) {
        // its root went
      }
    }
  }

  // Texts next to each other first (a split), then merged again: the merged ones are
  // freed under the iterators and the wrappers.
  void Normalize(TProgram& AProgram) {
    TDomNode* n = Pick(AProgram);
    const uint8_t at = AProgram.Next();
    if (n->NodeType() == ntText_Node) {
      auto* t = static_cast<TDomText*>(n);
      t->SplitText(at % (t->Length() + 1));
    }
    TDomNode* target = n->HasChildNodes() || !n->ParentNode() ? n : n->ParentNode();
    if (AProgram.Next() & 1) {
      Supports<IDOMNodeEx>(fXml->DOMDocument()->Wrap(target))->normalize();
    } else {
      target->Normalize();
    }
  }

  // An element cleared (its children and attributes freed), or a node freed directly.
  void ClearOrFree(TProgram& AProgram) {
    TDomNode* n = Pick(AProgram);
    const bool clear = AProgram.Next() & 1;
    if (n->NodeType() == ntDocument_Node) return;
    if (clear) {
      if (IsElement(n)) n->Clear();
    } else if (n != Native()->DocumentElement()) {
      TObject::Free(n);
    }
  }

  // A document type made for a new document belongs to no document: the document
  // refuses it with EWrong_Document_Err and keeps its own.
  void ForeignDoctype(TProgram& AProgram) {
    Tdv4DOMDocument* dom = fXml->DOMDocument();
    TDomDocumentXPath* native = dom->NativeDocument();
    TDomDocumentTypeDecl* before = native->DoctypeDecl();
    TIntfPtr<IDOMDocumentType> dt = dom->WrapperDOMImpl()->createDocumentType(u"r", u"", u"x.dtd");
    TDOMNodeRef doc = dom->Wrap(native);
    TDOMNodeRef first = doc->firstChild();
    TOwnedPtr<TDomDocumentTypeDecl> loose(TDomDocumentTypeDecl::Create(nullptr, u"r", u"", u"y.dtd", u""));
    const uint8_t how = AProgram.Next() % 4;
    Check(Raises<EWrong_Document_Err>([&] {
            switch (how) {
              case 0: first ? doc->insertBefore(dt, first) : doc->appendChild(dt); break;
              case 1: doc->appendChild(dt); break;
              case 2: first ? doc->replaceChild(dt, first) : doc->appendChild(dt); break;
              case 3: native->InsertBefore(loose.get(), native->FirstChild()); break;
            }
          }),
          "a document took a document type of no document");
    Check(native->DoctypeDecl() == before, "a refused document type changed the document's");
    if (AProgram.Next() & 1) {
      TDOMNodeRef made = dom->WrapperDOMImpl()->createDocument(String(), u"r", dt);
      Check(Supports<IDOMDocumentType>(made->firstChild())->systemId() == u"x.dtd", "a new document lost its type");
    }
  }

  void TakeWrappers(TProgram& AProgram) {
    Tdv4DOMDocument* dom = fXml->DOMDocument();
    TDomNode* n = Pick(AProgram);
    TTaken t{dom->Wrap(n), nullptr, nullptr, fLoads, n->NodeType() == ntDocument_Node};
    switch (AProgram.Next() % 4) {
      case 0: t.list = t.node->childNodes(); break;
      case 1:
        if (auto e = Supports<IDOMElement>(t.node)) t.list = e->getElementsByTagName(u"*");
        break;
      case 2: t.list = Supports<IDOMNodeSelect>(t.node)->selectNodes(u".//node() | .//@*"); break;
      case 3: t.map = t.node->attributes(); break;
    }
    if (fTaken.size() >= 12) fTaken.erase(fTaken.begin());
    fTaken.push_back(std::move(t));
  }

  // Wrappers of nodes a load freed refuse with "NativeNode cannot be null"; any other
  // answers or refuses the same way (its node may have been freed on its own).
  void UseWrappers(TProgram& AProgram) {
    for (TTaken& t : fTaken) {
      const bool gone = t.loads < fLoads && !t.document;
      const bool normalize = AProgram.Next() & 1;
      const bool refused = Raises<DOMException>([&] {
        t.node->nodeName();
        t.node->childNodes()->length();
        if (TDOMNodeRef c = t.node->firstChild()) c->nodeName();
        Supports<IDOMNodeEx>(t.node)->text();
        if (normalize) t.node->normalize();
      });
      Check(refused || !gone, "a wrapper answered after a load freed its node");
      const bool listRefused = t.list && Raises<DOMException>([&] {
                                 for (int i = 0, n = std::min(t.list->length(), 4); i < n; ++i)
                                   if (TDOMNodeRef c = t.list->item(i)) c->nodeName();
                               });
      Check(!t.list || listRefused || !gone, "a list answered after a load freed its nodes");
      const bool mapRefused = t.map && Raises<DOMException>([&] {
                                if (t.map->length() > 0) t.map->item(0)->nodeName();
                              });
      Check(!t.map || mapRefused || !gone, "a map answered after a load freed its nodes");
      if (t.document) Check(t.node->nodeName() == u"#document", "a document wrapper changed");
    }
  }

  // A load into the same engine document, by one of its three roads; a failed one
  // leaves it empty (or the XML document inactive), so a small document follows.
  void Reload(TProgram& AProgram) {
    static const char16_t* const kTexts[] = {u"<r a='1'><c>t</c><c/></r>", u"<r>",
                                             u"<q xmlns:p='urn:p' p:a='&amp;'>x<!--c-->y</q>"};
    const uint8_t which = AProgram.Next() % 4;
    const uint8_t road = AProgram.Next() % 3;
    fIterators.clear();  // the load frees them with the tree
    ++fLoads;
    try {
      TBytesStream original;
      original.WriteBuffer(fText.data(), static_cast<Integer>(fText.size()));
      original.SetPosition(0);
      Tdv4DOMDocument* dom = fXml->DOMDocument();
      switch (road) {
        case 0:
          if (which == 3)
            fXml->LoadFromStream(original);
          else
            fXml->LoadFromXML(kTexts[which]);
          break;
        case 1:
          if (which == 3)
            dom->loadFromBytes(fText);
          else
            dom->loadxml(kTexts[which]);
          break;
        case 2: {
          auto persist = Supports<IDOMPersist>(dom->Wrap(dom->NativeDocument()));
          if (which == 3)
            persist->loadFromStream(original);
          else
            persist->loadxml(kTexts[which]);
          break;
        }
      }
    } catch (const Exception&) {
      // a parse failure of the XML document
    }
    if (!fXml->Active() || !fXml->DocumentElement()) {
      ++fLoads;
      fXml->LoadFromXML(u"<r/>");
    }
  }

  // A value set is the value read: through the cursor, through the vendor's element,
  // and after a save and a reload.
  void Attribute(TProgram& AProgram) {
    const String value = ValueFrom(AProgram);
    fDoc->CreateChildElement(u"nx");
    fDoc->SetAttributeValue(u"v", value);
    Check(fDoc->GetAttributeValue(u"v") == value, "the cursor read another attribute value than it set");
    TDomNode* added = fCursor->CurrentNode();
    auto e = Supports<IDOMElement>(fXml->DOMDocument()->Wrap(added));
    e->setAttribute(u"w", value);
    Check(e->getAttribute(u"w") == value, "the vendor read another attribute value than it set");
    Check(e->getAttributeNode(u"v")->value() == value, "the vendor read the cursor's value otherwise");

    TIntfPtr<INxXMLDOMDocument> alone = NewXMLDOMDocument();
    alone->CreateEmpty(u"r", u"");
    alone->SetAttributeValue(u"v", value);
    TBytes saved;
    alone->SaveToBytes(saved, AProgram.Next() & 1 ? 1200 : 65001);
    TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
    back->LoadFromBytes(saved, AProgram.Next() & 1);
    Check(back->GetAttributeValue(u"v") == value, "a saved attribute value read back otherwise");
  }

  TIntfPtr<INxXMLDOMDocument> fDoc;
  TNxXMLDOMDocument* fCursor;
  TIntfPtr<INRLXMLDocument> fXml;
  const TBytes& fText;
  std::vector<TDomNodeIterator*> fIterators;  // the document's
  std::vector<TTaken> fTaken;
  unsigned fLoads = 0;
};

// Saves in the code page; false when that fails, which only a non-Unicode one may.
bool Save(INxXMLDOMDocument& ADoc, Integer ACodePage, TBytes& ABytes) {
  try {
    ADoc.SaveToBytes(ABytes, ACodePage);
    return true;
  } catch (const Exception&) {
    Check(ACodePage != 65001 && ACodePage != 1200, "a loaded document cannot be saved in Unicode");
    return false;
  }
}

TIntfPtr<INxXMLDOMDocument> LoadSaved(const TBytes& ABytes, bool ASkipWhiteSpace) {
  TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
  try {
    doc->LoadFromBytes(ABytes, ASkipWhiteSpace);
  } catch (const Exception&) {
    Check(false, "a saved document does not load again");
  }
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const bool skipWhiteSpace = (data[0] & 0x80) != 0;
  const Integer codePage = kSaveCodePages[data[0] % 4];
  size_t from = 1;
  TProgram program;
  if (data[0] & kWithProgram) {
    if (size < 2) return 0;
    const size_t length = std::min<size_t>(data[1], size - 2);
    program = TProgram(data + 2, length);
    from = 2 + length;
  }
  const TBytes text(data + from, data + size);
  TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
  try {
    doc->LoadFromBytes(text, skipWhiteSpace);
  } catch (const Exception&) {
    return 0;
  }
  const bool changed = program.More();
  if (changed) TRun(doc, text).Run(program);
  int budget = 256;
  try {
    doc->OpenRoot();
    Walk(*doc, budget, 0);
    doc->OpenRoot();
    doc->GetEncoding();
    doc->GetStandAlone();
  } catch (const Exception&) {
    // Reading a loaded document may refuse (a cursor move the tree has no place for),
    // but never crashes.
  }
  TBytes saved;
  if (!Save(*doc, codePage, saved)) return 0;
  TIntfPtr<INxXMLDOMDocument> again = LoadSaved(saved, skipWhiteSpace);
  // A changed tree may hold what a load does not make (white space alone between
  // elements, which a load without white space drops): from its first reload on it
  // saves the same.
  if (changed) {
    if (!Save(*again, codePage, saved)) return 0;
    again = LoadSaved(saved, skipWhiteSpace);
  }
  TBytes resaved;
  again->SaveToBytes(resaved, codePage);
  Check(resaved == saved, "saving the reloaded document gives other bytes");
  return 0;
}
