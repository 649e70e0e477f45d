/*
 * Runs plain, namespace-aware and XPath documents through tree edits, imports, attribute
 * normalization, ID lookup, notifications and clearing, and checks both the results and what a
 * refused call leaves behind. Most tests share the fixture's doc, docNS and impl; further
 * documents are made with new and register with the implementation they are given. Nodes belong to
 * the document they were created for even while they stand outside its tree, which is why tests
 * can drop them without freeing them. Steps within a test build on the tree left by earlier ones,
 * so their order matters.
 */
#include "nx/nrtl/dom/uRtlDomDocuments.h"

#include "tests/nx/nrtl/DomTestSupport.h"

#include <random>

namespace {

using Documents = DomFixture;

TEST_F(Documents, ChildRules) {
  auto* doctype = NxCreate<TDomDocumentTypeDecl>(doc, u"r", u"", u"", u"");
  auto* comment = NxCreate<TDomComment>(doc);
  TDomElement* root = El(u"r");
  doc->AppendChild(comment);
  doc->AppendChild(doctype);
  doc->InsertBefore(root, nullptr);  // appended after the doctype
  // The first r is the doctype and the second the element, as both report the name r.
  EXPECT_EQ(Names(doc), u"#comment,r,r");
  EXPECT_EQ(doc->DocumentElement(), root);
  EXPECT_EQ(doc->DoctypeDecl(), doctype);

  // The cases run one after another on the same tree, comment, doctype, root, so each depends on
  // the refusals before it having changed nothing. The name list checked after the replacements
  // below would show a node that slipped in.
  struct Case {
    std::function<void()> run;
    const char* message;
  } refused[] = {
      {[&] { doc->AppendChild(El(u"second")); }, "Hierarchy request error."},
      {[&] { doc->AppendChild(NxCreate<TDomDocumentTypeDecl>(doc, u"d", u"", u"", u"")); },
       "Hierarchy request error."},
      {[&] { doc->InsertBefore(NxCreate<TDomDocumentTypeDecl>(doc, u"d", u"", u"", u""), nullptr); },
       "Hierarchy request error."},
      {[&] { doc->InsertBefore(El(u"x"), comment); }, "Hierarchy request error."},
      {[&] { doc->ReplaceChild(El(u"x"), comment); }, "Hierarchy request error."},  // before the doctype
  };
  for (auto& c : refused) EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(c.run, c.message));
  // A node of the wrong kind gets a message naming both types, while a permitted kind in a bad
  // place or number gets the general one.
  EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(
      [&] { doc->AppendChild(Text(u" ")); },
      "Nodes of type TDomText are not allowed as children of nodes of type TDomDocument"));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { doc->AppendChild(nullptr); }, "Not supported error."));
  // The new child comes first and the old one second, so here the child to be replaced is null.
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { doc->ReplaceChild(root, nullptr); }, "Not supported error."));

  // replacing the doctype and the document element
  auto* doctype2 = NxCreate<TDomDocumentTypeDecl>(doc, u"r2", u"", u"", u"");
  // Replacing must not count the node that leaves: the document already has a doctype, yet a
  // second one may take its place. The call hands back the removed node.
  EXPECT_EQ(doc->ReplaceChild(doctype2, doctype), doctype);
  TDomElement* root2 = El(u"r2");
  EXPECT_EQ(doc->ReplaceChild(root2, root), root);
  EXPECT_EQ(Names(doc), u"#comment,r2,r2");

  // an empty document takes a doctype before its element
  TDomDocument* d2 = new TDomDocument(impl);
  TDomElement* e = TDomElement::Create(d2, u"e");
  d2->AppendChild(e);
  // The position decides: the refused list above holds the opposite order, an element put before
  // the doctype.
  d2->InsertBefore(NxCreate<TDomDocumentTypeDecl>(d2, u"e", u"", u"", u""), e);
  EXPECT_EQ(d2->FirstChild()->NodeType(), ntDocument_Type_Decl_Node);
  // The children of a fragment go in one by one under the same rules, whichever
  // operation carries them: a document never gets a second element or doctype. Those
  // that went in before the refused one stay.
  for (int op = 0; op < 3; ++op) {
    // A fresh document for each operation, since a refused one keeps the children that went in.
    // The three closures are built in each round, but run[op] is the one called.
    TDomDocument* d3 = new TDomDocument(impl);
    auto* frag = NxCreate<TDomDocumentFragment>(d3);
    auto* comment3 = NxCreate<TDomComment>(d3);
    d3->AppendChild(comment3);
    frag->AppendChild(NxCreate<TDomComment>(d3));
    frag->AppendChild(TDomElement::Create(d3, u"one"));
    frag->AppendChild(TDomElement::Create(d3, u"two"));
    std::function<void()> run[] = {[&] { d3->AppendChild(frag); }, [&] { d3->InsertBefore(frag, nullptr); },
                                    [&] { d3->ReplaceChild(frag, comment3); }};
    EXPECT_TRUE(RaisesWith<EHierarchy_Request_Err>(run[op], "Hierarchy request error.")) << op;
    // (a replacement puts the fragment's last child in first)
    EXPECT_EQ(Names(d3), op == 2 ? u"#comment,two" : u"#comment,#comment,one") << op;
    // In ops 0 and 1 the comment and "one" go in and "two" is refused as a second element. In op 2
    // "two" takes the place of comment3, the fragment's comment follows, and "one" is the refused
    // one left behind.
    EXPECT_EQ(Names(frag), op == 2 ? u"one" : u"two") << op;
  }
}

TEST_F(Documents, ImportAndClone) {
  TDomElement* src = El(u"src");
  src->SetAttribute(u"a", u"1&amp;");
  TDomAttr* dflt = TDomAttr::Create(doc, u"d", false);  // a default, not specified
  src->SetAttributeNode(dflt);
  src->AppendChild(Text(u"t"));
  TDomElement* kid = El(u"kid");
  kid->SetAttribute(u"k", u"v");
  src->AppendChild(kid);
  // Both data and told are locals that the handler or the node refers to, so the entry on kid has
  // to be cleared before the test returns.
  class Data : public TObject {} data;
  std::vector<std::pair<TDomOperationType, TDomNode*>> told;
  kid->SetUserData(u"key", &data, [&](TDomOperationType op, const String&, TObject*, TDomNode*, TDomNode* dst) {
    told.emplace_back(op, dst);
  });

  TDomDocument* target = new TDomDocument(impl);
  // A shallow import still copies the specified attributes, but no children. Kid is therefore not
  // copied and its handler stays silent.
  auto* shallow = static_cast<TDomElement*>(target->ImportNode(src, false));
  EXPECT_EQ(shallow->OwnerDocument(), target);
  EXPECT_EQ(shallow->Attributes()->Length(), 1);  // the default attribute is not copied
  // The value keeps its literal form; the reference is not expanded by copying.
  EXPECT_EQ(shallow->GetAttributeNode(u"a")->NodeValue(), u"1&amp;");
  EXPECT_FALSE(shallow->HasChildNodes());
  EXPECT_TRUE(told.empty());

  auto* deep = static_cast<TDomElement*>(target->ImportNode(src, true));
  EXPECT_EQ(Names(deep), u"t,kid");
  auto* kidCopy = static_cast<TDomElement*>(deep->LastChild());
  EXPECT_EQ(kidCopy->GetAttributeLiteralValue(u"k"), u"v");
  // One call, because kid is the one node with a handler. It receives the new copy as destination,
  // and the copied tree itself is left without a parent.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, OT_NODE_IMPORTED);
  EXPECT_EQ(told[0].second, kidCopy);
  EXPECT_EQ(deep->ParentNode(), nullptr);

  TDomNode* clone = src->CloneNode(true);
  EXPECT_EQ(clone->OwnerDocument(), doc);
  EXPECT_EQ(Names(clone), u"t,kid");
  EXPECT_EQ(told.back().first, OT_NODE_IMPORTED);  // children are copied through ImportNode
  kid->SetUserData(u"key", nullptr, nullptr);      // the handler must not outlive this test

  // node kinds
  auto* pi = NxCreate<TDomProcessingInstruction>(doc, u"target");
  pi->SetData(u"d");
  auto* piCopy = static_cast<TDomProcessingInstruction*>(target->ImportNode(pi, false));
  EXPECT_EQ(piCopy->Target(), u"target");
  EXPECT_EQ(piCopy->Data(), u"d");
  TDomText* charRef = Text(u"x");
  charRef->SetCharRefGenerated(true);
  EXPECT_TRUE(static_cast<TDomText*>(target->ImportNode(charRef, false))->CharRefGenerated());
  auto* cd = NxCreate<TDomCDATASection>(doc);
  EXPECT_EQ(target->ImportNode(cd, false)->NodeType(), ntCDATA_Section_Node);
  auto* ref = NxCreate<TDomEntityReference>(doc, u"e");
  EXPECT_EQ(target->ImportNode(ref, true)->NodeName(), u"e");
  // The same default attribute that was dropped with its element above is copied when imported by
  // itself, and the copy then counts as specified.
  TDomAttr* attrCopy = static_cast<TDomAttr*>(target->ImportNode(dflt, false));
  EXPECT_TRUE(attrCopy->Specified());

  // what cannot be copied
  auto* doctype = NxCreate<TDomDocumentTypeDecl>(doc, u"d", u"", u"", u"");
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { target->ImportNode(doctype, false); }, "Not supported error."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { target->ImportNode(doc, true); }, "Not supported error."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { doctype->CloneNode(false); }, "Not supported error."));
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { target->ImportNode(nullptr, true); }, "Not supported error."));
  TDomElement* nsElement = TDomElement::CreateNS(docNS, u"urn:x", u"p:e");
  // Plain and namespace-aware nodes do not mix, in either direction: the import raises a cast
  // error instead of converting.
  EXPECT_THROW(target->ImportNode(nsElement, true), EInvalidCast);
  EXPECT_THROW(docNS->ImportNode(src, true), EInvalidCast);
  // namespace-aware copies keep their names
  nsElement->SetAttributeNS(u"urn:y", u"q:a", u"1");
  TDomDocumentNS* nsTarget = new TDomDocumentNS(impl);
  auto* nsCopy = static_cast<TDomElement*>(nsTarget->ImportNode(nsElement, true));
  EXPECT_EQ(nsCopy->NamespaceURI(), u"urn:x");
  EXPECT_EQ(nsCopy->LocalName(), u"e");
  // Lookup goes by URI and local name, while the copy keeps its prefix in the node name.
  EXPECT_EQ(nsCopy->GetAttributeNodeNS(u"urn:y", u"a")->NodeName(), u"q:a");
}

// No declarations are set up here, so what can be resolved is the predefined entities and
// character references.
TEST_F(Documents, AttributeNormalizationWithoutDtd) {
  struct Case {
    const char16_t* literal;
    const char16_t* normalized;
    TXmlErrorType error;
  } cases[] = {
      {u"a\tb\nc\rd", u"a b c d", ET_NONE},
      {u"&#60;", u"<", ET_NONE},  // a "<" written as a reference is data
      {u"&lt;&gt;&amp;&apos;&quot;", u"<>&'\"", ET_NONE},
      {u"x&undeclared;", u"", ET_UNDEFINED_ENTITY_VC},
      {u"&#x41;&#66;", u"AB", ET_NONE},
      {u"&#xD800;", u"", ET_INVALID_CHAR_REF},
      {u"&amp", u"", ET_UNCLOSED_ENTITY_REF},
      {u"&#10;", u"\n", ET_NONE},  // a character reference keeps its character
      {u"a\r\nb\rc&amp;\r\n", u"a b c& ", ET_NONE},  // line ends are read as one line feed
  };
  for (const auto& c : cases) {
    // Both results start with values no case expects, so a call that left one of them unset would
    // be noticed, on success as well as on failure.
    String out = u"junk";
    TXmlErrorType error = ET_DOUBLE_ATTDEF;
    docNS->NormalizeAttrValue(c.literal, AS_STRING_DATATYPE, out, error);
    // An error empties what was already read: x&undeclared; gives nothing, not "x". White space
    // from a reference stays, so &#10; gives a line feed while a literal one gives a space. The
    // string type keeps the space at the end of "a b c& ".
    EXPECT_EQ(out, c.normalized) << StringToUtf8(c.literal);
    EXPECT_EQ(error, c.error) << StringToUtf8(c.literal);
  }
}

// Random literals against the rules read one token at a time: white space becomes one
// space, the five predefined entities and character references (also beyond the BMP)
// give their characters, and an unknown entity or a reference to no character stops
// with its error and an empty result.
TEST_F(Documents, RandomAttributeLiteralsAgainstReference) {
  // No piece holds a carriage return: followed by the "\n" piece it would be read as one line end,
  // and the value could no longer be put together piece by piece.
  struct Piece {
    const char16_t* literal;
    const char16_t* value;  // nullptr: stops with the error
    TXmlErrorType error;
  } pieces[] = {
      {u"a", u"a", ET_NONE},         {u"ž", u"ž", ET_NONE},          {u" ", u" ", ET_NONE},
      {u"\t", u" ", ET_NONE},        {u"\n", u" ", ET_NONE},         {u"&lt;", u"<", ET_NONE},
      {u"&gt;", u">", ET_NONE},      {u"&amp;", u"&", ET_NONE},      {u"&apos;", u"'", ET_NONE},
      {u"&quot;", u"\"", ET_NONE},   {u"&#65;", u"A", ET_NONE},      {u"&#x41;", u"A", ET_NONE},
      {u"&#x1F600;", u"\U0001F600", ET_NONE},                        {u"\U0001F600", u"\U0001F600", ET_NONE},
      {u"&#xD800;", nullptr, ET_INVALID_CHAR_REF},                   {u"&#x110000;", nullptr, ET_INVALID_CHAR_REF},
      {u"&nope;", nullptr, ET_UNDEFINED_ENTITY_VC},                  {u"&LT;", nullptr, ET_UNDEFINED_ENTITY_VC},
  };
  std::mt19937 rng(6115);
  for (int round = 0; round < 2000; ++round) {
    String literal, expected;
    TXmlErrorType expectedError = ET_NONE;
    for (int n = rng() % 8; n > 0; --n) {
      const Piece& p = pieces[rng() % std::size(pieces)];
      // The literal goes on growing after a faulty piece, so the call must stop at the first error
      // and ignore later ones: a, &nope;, &#xD800; expects the undefined entity error and an empty
      // result.
      literal += p.literal;
      if (expectedError != ET_NONE) continue;
      if (p.value) expected += p.value;
      else expectedError = p.error;
    }
    if (expectedError != ET_NONE) expected.clear();
    String out = u"junk";
    TXmlErrorType error = ET_DOUBLE_ATTDEF;
    docNS->NormalizeAttrValue(literal, AS_STRING_DATATYPE, out, error);
    ASSERT_EQ(error, expectedError) << StringToUtf8(literal);
    ASSERT_EQ(out, expected) << StringToUtf8(literal);
  }
}

TEST_F(Documents, ElementListsAndIds) {
  TDomElement* root = El(u"root");
  doc->AppendChild(root);
  root->AppendChild(El(u"p"));
  TDomNodeList* ps = doc->GetElementsByTagName(u"p");
  // Asking again for the same name gives the same list object, and names are compared with case.
  EXPECT_EQ(doc->GetElementsByTagName(u"p"), ps);
  EXPECT_NE(doc->GetElementsByTagName(u"P"), ps);
  EXPECT_EQ(ps->Length(), 1);
  root->AppendChild(El(u"p"));
  // The list obtained before the second append sees it: lists are live, not snapshots.
  EXPECT_EQ(ps->Length(), 2);

  TDomElement* nsRoot = TDomElement::CreateNS(docNS, u"", u"root");
  docNS->AppendChild(nsRoot);
  TDomElement* item = TDomElement::CreateNS(docNS, u"", u"item");
  nsRoot->AppendChild(item);
  TDomNodeList* items = docNS->GetElementsByTagNameNS(u"", u"item");
  EXPECT_EQ(docNS->GetElementsByTagNameNS(u"", u"item"), items);
  EXPECT_EQ(items->Item(0), item);

  // IDs: the plain document answers nil until validation filled its agent's list
  EXPECT_EQ(doc->GetElementById(u"x"), nullptr);
  EXPECT_TRUE(docNS->AddID(u"b", item));
  EXPECT_FALSE(docNS->AddID(u"b", nsRoot));  // the first element keeps the value
  EXPECT_TRUE(docNS->AddID(u"a", nsRoot));
  EXPECT_EQ(docNS->GetElementById(u"b"), item);
  EXPECT_EQ(docNS->GetElementById(u"B"), nullptr);
  // b was added before a, so the order comes from the values, not from insertion.
  EXPECT_EQ(docNS->IDs().begin()->first, u"a");  // kept sorted
  TDomDocumentNS* copyTarget = new TDomDocumentNS(impl);
  // The copied entries name elements that another document owns, which matters when one of them is
  // freed below.
  copyTarget->SetIDs(docNS->IDs());
  EXPECT_EQ(copyTarget->GetElementById(u"a"), nsRoot);
  docNS->RemoveChild(nsRoot);  // leaving the tree removes no entry
  EXPECT_EQ(docNS->GetElementById(u"a"), nsRoot);

  // a freed element leaves every list naming it, the copied one too; the rest stay
  nsRoot->RemoveChild(item);
  // If an entry outlived its element, a later lookup would hand out a freed pointer, so freeing
  // has to reach the lists of both documents, not just the owner's.
  TObject::Free(item);
  EXPECT_EQ(docNS->GetElementById(u"b"), nullptr);
  EXPECT_EQ(copyTarget->GetElementById(u"b"), nullptr);
  EXPECT_EQ(docNS->GetElementById(u"a"), nsRoot);
  EXPECT_EQ(copyTarget->GetElementById(u"a"), nsRoot);
  EXPECT_EQ(docNS->IDs().size(), 1u);
}

TEST_F(Documents, PrepareAttributesAndWhitespace) {
  EXPECT_TRUE(doc->PrepareAttributes());  // no document element
  // The declarations go straight into the agent's model without parsing a DTD. The last argument
  // receives the declaration and is not used afterwards.
  TDtdModel* model = doc->ValidationAgent()->DtdModel();
  TDtdAttributeDecl* ad;
  model->SetAttributeDecl(u"r", u"def", u"d1", {}, AS_STRING_DATATYPE, AVC_DEFAULT, DTD_INTERNALLY_DECLARED, ad);
  model->SetAttributeDecl(u"r", u"fix", u"f1", {}, AS_STRING_DATATYPE, AVC_FIXED, DTD_INTERNALLY_DECLARED, ad);
  // An implied attribute has a type but no value, so preparing adds no attribute for it, though
  // its data type can still be asked for.
  model->SetAttributeDecl(u"r", u"id", u"", {}, AS_ID_DATATYPE, AVC_IMPLIED, DTD_INTERNALLY_DECLARED, ad);
  TDtdElementDecl* ed;
  // Element content is what makes white space in r ignorable further down; without this
  // declaration the first white space check would fail.
  model->SetElementDecl(u"r", DTD_ELEMENT_CONTENTTYPE, DTD_INTERNALLY_DECLARED, ed);
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  r->SetAttribute(u"def", u"given");
  // Marked as not specified and missing from the declarations, it looks like a default left by an
  // earlier run.
  TDomAttr* stale = TDomAttr::Create(doc, u"old", false);
  r->SetAttributeNode(stale);
  EXPECT_TRUE(doc->PrepareAttributes());
  EXPECT_FALSE(r->HasAttribute(u"old"));  // earlier defaults are stripped
  // A given value wins over the declared default d1, while the missing fixed attribute is added
  // and marked as not specified.
  EXPECT_EQ(r->GetAttributeLiteralValue(u"def"), u"given");
  EXPECT_EQ(r->GetAttributeLiteralValue(u"fix"), u"f1");
  EXPECT_FALSE(r->GetAttributeNode(u"fix")->Specified());
  EXPECT_FALSE(r->HasAttribute(u"id"));
  EXPECT_EQ(r->GetAttributeNode(u"id"), nullptr);
  EXPECT_EQ(doc->GetAttrDataType(u"r", u"id"), AS_ID_DATATYPE);
  // An undeclared attribute is treated as a plain string.
  EXPECT_EQ(doc->GetAttrDataType(u"r", u"nope"), AS_STRING_DATATYPE);

  TDomText* ws = Text(u" \n\t");
  r->AppendChild(ws);
  EXPECT_TRUE(ws->IsElementContentWhitespace());
  // White space written as a character reference counts as data, even in element content.
  ws->SetCharRefGenerated(true);
  EXPECT_FALSE(ws->IsElementContentWhitespace());
  TDomText* word = Text(u" x ");
  r->AppendChild(word);
  EXPECT_FALSE(word->IsElementContentWhitespace());
  TDomElement* undeclared = El(u"u");
  r->AppendChild(undeclared);
  TDomText* ws2 = Text(u" ");
  undeclared->AppendChild(ws2);
  // The element u has no declaration, so nothing says that its white space can be ignored. The
  // text without a parent below gets the same answer.
  EXPECT_FALSE(ws2->IsElementContentWhitespace());
  EXPECT_FALSE(NxCreate<TDomText>(docNS)->IsElementContentWhitespace());
}

TEST_F(Documents, XPathDocumentOwnsNodesOnly) {
  TDomDocumentXPath* xd = new TDomDocumentXPath(impl);
  TDomElement* e = TDomElement::CreateNS(xd, u"", u"e");
  xd->AppendChild(e);
  // Taken before the refused creations, so that the count afterwards shows they left nothing in
  // the document's ownership. The message ends with the name of the refused class.
  int owned = xd->OwnedCount();
  EXPECT_TRUE(RaisesWith<ENot_Supported_Err>([&] { NxCreate<TDomXPathNamespace>(xd, e, u"urn:x", u"p"); },
                                             "Not supported error: TDomXPathNamespace"));
  EXPECT_TRUE(
      RaisesWith<ENot_Supported_Err>([&] { NxCreate<TDomNode>(xd); }, "Not supported error: TDomNode"));
  EXPECT_EQ(xd->OwnedCount(), owned);
  // the other documents accept any object
  NxCreate<TDomNode>(doc);
  EXPECT_NO_THROW(NxCreate<TDomXPathNamespace>(docNS, nullptr, u"urn:x", u"p"));
  EXPECT_NO_THROW(NxCreate<TDomCDATASection>(xd));
}

TEST_F(Documents, NotificationsAndClear) {
  TDomElement* r = El(u"r");
  doc->AppendChild(r);
  // Reset after the setup so that the modified state checked below comes from setting the
  // attribute.
  doc->SetModified(false);
  std::vector<String> log;
  doc->OnAttrModified = [&](TObject*, TDomNode*, TDomAttrChange, TDomAttr*) { log.push_back(u"attr"); };
  doc->OnCharacterDataModified = [&](TObject*, TDomNode*) { log.push_back(u"data"); };
  doc->OnNodeRemoving = [&](TObject*, TDomNode*) { log.push_back(u"removing"); };
  doc->OnNodeClearing = [&](TObject*, TDomNode*) { log.push_back(u"clearing"); };
  r->SetAttribute(u"a", u"1");
  EXPECT_TRUE(doc->Modified());
  TDomText* t = Text(u"x");
  r->AppendChild(t);
  t->SetData(u"y");
  r->RemoveChild(t);
  auto* pi = NxCreate<TDomProcessingInstruction>(doc, u"pi");
  // Changing the data of a processing instruction is reported through the character data event
  // too.
  pi->SetData(u"z");
  // (the first "data" is the text helper filling the new node)
  EXPECT_EQ(log, (std::vector<String>{u"attr", u"data", u"data", u"removing", u"data"}));

  // These make the document hold an iterator, a walker and a list, so the clear has more than
  // nodes to release.
  doc->CreateNodeIterator(r, SHOW_ALL, nullptr, false);
  doc->CreateTreeWalker(r, SHOW_ALL, nullptr, false);
  doc->GetElementsByTagName(u"r");
  log.clear();
  doc->Clear();
  // the document does not report its own clearing (freed attributes still report their removal)
  EXPECT_EQ(std::count(log.begin(), log.end(), u"clearing"), 0);
  EXPECT_EQ(doc->FirstChild(), nullptr);
  // Zero includes the text and the processing instruction, which were outside the tree when the
  // document was cleared.
  EXPECT_EQ(doc->OwnedCount(), 0);
  EXPECT_EQ(doc->NodeIteratorCount(), 0);
  EXPECT_EQ(doc->TreeWalkerCount(), 0);
  // the document takes new content after a clear
  doc->AppendChild(El(u"again"));
  EXPECT_EQ(doc->DocumentElement()->NodeName(), u"again");
  EXPECT_EQ(doc->GetElementsByTagName(u"again")->Length(), 1);
}

TEST_F(Documents, DeclarationValues) {
  EXPECT_EQ(doc->XmlStandalone(), STANDALONE_UNSPECIFIED);
  doc->SetXmlVersion(u"1.0");
  doc->SetXmlEncoding(u"UTF-8");
  doc->SetXmlStandalone(STANDALONE_YES);
  doc->SetInputEncoding(u"UTF-16LE");
  EXPECT_EQ(doc->XmlVersion(), u"1.0");
  EXPECT_EQ(doc->XmlEncoding(), u"UTF-8");
  EXPECT_EQ(doc->InputEncoding(), u"UTF-16LE");
  EXPECT_EQ(doc->DomImplementation(), impl);
  EXPECT_EQ(doc->DefaultView(), nullptr);
  EXPECT_EQ(doc->NodeName(), u"#document");
  EXPECT_EQ(doc->RootDocument(), doc);
  EXPECT_EQ(doc->OwnerDocument(), nullptr);
  doc->SetDocumentUri(u"urn:isbn:123");
  // The base URI of a document is its own document URI.
  EXPECT_EQ(doc->BaseUri(), u"urn:isbn:123");
}

TEST(DocumentMemory, LargeTreesBuildAndFreeCleanly) {
  TDomImplementation impl;
  auto* d = new TDomDocument(&impl);
  TDomElement* root = TDomElement::Create(d, u"table");
  d->AppendChild(root);
  for (int r = 0; r < 2000; ++r) {
    TDomElement* row = TDomElement::Create(d, u"row");
    root->AppendChild(row);
    row->SetAttribute(u"n", IntToStr(r));
    for (int c = 0; c < 24; ++c) {
      TDomElement* cell = TDomElement::Create(d, u"cell");
      row->AppendChild(cell);
      auto* t = NxCreate<TDomText>(d);
      t->AppendData(u"v");
      cell->AppendChild(t);
    }
  }
  // A row brings 50 objects: itself, its attribute, and 24 cells with a text each. With 2000 rows
  // and the root that makes 100001, so attributes count as owned objects.
  EXPECT_EQ(d->OwnedCount(), 1 + 2000 * 50);
  EXPECT_EQ(d->GetElementsByTagName(u"cell")->Length(), 48000);
  delete d;
  EXPECT_EQ(impl.Documents()->Length(), 0);

  // a deep chain freed through its top element, and one freed with its document
  auto* deep = new TDomDocumentNS(&impl);
  // The first pass frees the chain from the top, and the second leaves it to the document's
  // destructor. At this depth, teardown that recursed once per level would need 100000 nested
  // calls.
  for (int pass = 0; pass < 2; ++pass) {
    TDomElement* top = TDomElement::CreateNS(deep, u"", u"top");
    TDomElement* e = top;
    for (int i = 0; i < 100000; ++i) {
      TDomElement* c = TDomElement::CreateNS(deep, u"", u"c");
      e->AppendChild(c);
      e = c;
    }
    EXPECT_EQ(deep->OwnedCount(), 100001);
    if (pass == 0) {
      TObject::Free(top);
      // Freeing the top frees its whole subtree. The document is then empty, so the second pass
      // reaches the same count.
      EXPECT_EQ(deep->OwnedCount(), 0);
    }
  }
  delete deep;
}

}  // namespace
