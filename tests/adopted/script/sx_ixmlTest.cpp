// The script XML document: writer bytes, reader rules, attribute access and the codecs.
#include "adopted/script/sx_ixml.h"

#include <gtest/gtest.h>

#include "tests/adopted/script/ScriptXmlTrees.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Save(TsxXMLDocument& ADoc) {
  TBytesStream out;
  ADoc.SaveToStream(&out);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

void Load(TsxXMLDocument& ADoc, const std::string& ABytes) {
  TBytesStream in(TBytes(ABytes.begin(), ABytes.end()));
  ADoc.LoadFromStream(&in);
}

void Fill(TsxXMLDocument& ADoc) {
  TsxXMLItem* root = ADoc.Root();
  root->SetName(u"program");
  root->SetProp(u"name", u"Main");
  TsxXMLItem* stmt = root->Add();
  stmt->SetName(u"assign");
  stmt->SetProp(u"pos", u"1:5");
  stmt->Add()->SetName(u"expr");
  root->Add()->SetName(u"end");
}

TEST(ScriptXml, WriterBytesWithAndWithoutIndentation) {
  TsxXMLDocument doc;
  Fill(doc);
  EXPECT_EQ(Save(doc),
            "<?xml version=\"1.0\"?><program name=\"Main\"><assign pos=\"1:5\"><expr/></assign><end/></program>");
  doc.SetAutoIndent(true);
  EXPECT_EQ(Save(doc),
            "<?xml version=\"1.0\"?>\r\n"
            "<program name=\"Main\">\r\n"
            "  <assign pos=\"1:5\">\r\n"
            "    <expr/>\r\n"
            "  </assign>\r\n"
            "  <end/>\r\n"
            "</program>\r\n");
  // Attribute text is UTF-8, after one blank unless it begins with one of its own.
  TsxXMLDocument slovak;
  slovak.Root()->SetName(u"a");
  slovak.Root()->SetText(u"t=\"čaj\"");
  EXPECT_EQ(Save(slovak), "<?xml version=\"1.0\"?><a t=\"\xC4\x8D" "aj\"/>");
  slovak.Root()->SetText(u" t=\"čaj\"");
  EXPECT_EQ(Save(slovak), "<?xml version=\"1.0\"?><a t=\"\xC4\x8D" "aj\"/>");
  // No blank is added at the end of an open tag either, except where the text would read
  // back as the end of an empty element and its children would be lost.
  TsxXMLDocument open;
  open.Root()->SetName(u"a");
  open.Root()->Add()->SetName(u"b");
  open.Root()->SetText(u"t=\"1\" ");
  EXPECT_EQ(Save(open), "<?xml version=\"1.0\"?><a t=\"1\" ><b/></a>");
  open.Root()->SetText(u"t/ ");
  EXPECT_EQ(Save(open), "<?xml version=\"1.0\"?><a t/  ><b/></a>");
  open.Root()->SetText(u"t/");
  EXPECT_EQ(Save(open), "<?xml version=\"1.0\"?><a t/  ><b/></a>");
  TsxXMLDocument back;
  Load(back, Save(open));
  ASSERT_EQ(back.Root()->Count(), 1);
  EXPECT_EQ(back.Root()->Text(), u"t/ ");
}

TEST(ScriptXml, ReadsWhatItWroteAndLargeDocumentsThroughTheBuffer) {
  TsxXMLDocument doc;
  Fill(doc);
  for (int i = 0; i < 2000; ++i) doc.Root()->Add()->SetText(u"n=\"" + IntToStr(i) + u"\"");
  for (int i = 0; i < 2000; ++i) doc.Root()->GetItems(2 + i)->SetName(u"item");
  doc.SetAutoIndent(true);
  std::string bytes = Save(doc);
  ASSERT_GT(bytes.size(), 4096u * 4);
  TsxXMLDocument back;
  back.SetAutoIndent(true);
  Load(back, bytes);
  EXPECT_EQ(Save(back), bytes);
  EXPECT_EQ(back.Root()->GetItems(1999 + 2)->GetProp(u"n"), u"1999");
}

TEST(ScriptXml, ReaderRules) {
  TsxXMLDocument doc;
  // Empty elements with and without attributes; a blank before "/>"; comments; character data.
  Load(doc,
       "<?xml version=\"1.0\"?><!-- head -- still --><r x=\"1\">text<a/><!-- x --->-->"
       "<b k=\"v\" /><c k=\"w\"/></R>trailing <ignored/>");
  TsxXMLItem* r = doc.Root();
  EXPECT_EQ(r->Name(), u"r");
  ASSERT_EQ(r->Count(), 3);
  EXPECT_EQ(r->GetItems(0)->Name(), u"a");
  EXPECT_EQ(r->GetItems(0)->Text(), u"");
  EXPECT_EQ(r->GetItems(1)->Text(), u"k=\"v\" ");
  EXPECT_EQ(r->GetItems(1)->GetProp(u"k"), u"v");
  EXPECT_EQ(r->GetItems(2)->GetProp(u"K"), u"w");
  // A truncated document that ends between tags loads; its open elements just end.
  Load(doc, "<?xml?><r><a><b/>");
  ASSERT_EQ(doc.Root()->Count(), 1);
  EXPECT_EQ(doc.Root()->GetItems(0)->Count(), 1);
}

// Whatever the reader takes, the writer writes so that it reads back as the same tree:
// names, shape and every attribute value, with texts that have blanks at either end,
// unknown references, NUL bytes and control characters in names, texts and comments. A
// text's blanks at its ends are not kept: " x" and "x" are written alike.
TEST(ScriptXml, WhatTheReaderTakesReadsBackTheSame) {
  const std::string cases[] = {
      std::string("<?xml?><a x  ><b/></a>"),
      std::string("<?xml?><a  x><b/></a>"),
      std::string("<?xml?><a   x=\"1\"   ><b/></a>"),
      std::string("<?xml?><a  x  /><b/>"),
      std::string("<?xml?><r><a   ><b/></a><c  /></r>"),
      std::string("<?xml?><r x/  ><b/></r>"),
      std::string("<?xml?><r q=\"&qibm53&quot;\" ><i  n=\"&#60;&quot;\"  /></r>"),
      std::string("<?xml?><r k=\"&#6x;\"><i/></r>"),
      std::string("<?xml?><r\x01\x02 t=\"\x7f\" ><a\0b \0=\"\0\" /><!--\0-\x01--></r>", 46),
      std::string("<?xml?><r\x81\x98 \xC3\x28 \xED\xA0\x80  ><x/></r>"),
      std::string("<?xml?><a// r>"),
      std::string("<?xml?><r><a/ k=\"v\"/></r>"),
      std::string("<?xml?><r><e/   ><b/></e/></r>"),
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    TsxXMLDocument first;
    Load(first, c);
    TsxXMLDocument second;
    Load(second, Save(first));
    EXPECT_EQ(nx_script_test::TreeDifference(first.Root(), second.Root()), "");
    TsxXMLDocument third;
    Load(third, Save(second));
    EXPECT_EQ(nx_script_test::TreeDifference(first.Root(), third.Root()), "");
  }
}

TEST(ScriptXml, MalformedInputIsInvalidFileFormat) {
  const char* cases[] = {
      "<root/>",                          // no header
      "<?xml?><r><a <b/></r>",            // "<" inside a tag
      "<?xml?><r><a",                     // a tag left open
      "<?xml?><r><a></b></r>",            // the closing tag of another element
  };
  for (const char* c : cases) {
    TsxXMLDocument doc;
    EXPECT_EQ(nx_test::MessageOf<Exception>([&] { Load(doc, c); }), u"Invalid file format") << c;
  }
  // What was read before the fault stays in the root.
  TsxXMLDocument doc;
  EXPECT_THROW(Load(doc, "<?xml?><r><a/><b></c></r>"), Exception);
  EXPECT_EQ(doc.Root()->Count(), 1);
}

TEST(ScriptXml, NestingAndTagLengthAreBounded) {
  std::string deep = "<?xml?>";
  for (int i = 0; i <= cMaxXMLNesting + 1; ++i) deep += "<a>";
  TsxXMLDocument doc;
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { Load(doc, deep); }, "nest deeper"));
  std::string fine = "<?xml?>";
  for (int i = 0; i < 100; ++i) fine += "<a>";
  EXPECT_NO_THROW(Load(doc, fine));
  std::string longTag = "<?xml?><r " + std::string(static_cast<size_t>(cMaxXMLTagLength) + 1, 'x');
  EXPECT_TRUE(nx_test::RaisesWithPart<Exception>([&] { Load(doc, longTag); }, "longer than"));
}

TEST(ScriptXml, ValueCodecs) {
  struct Row {
    String plain, encoded;
  } rows[] = {
      {u"a<b>c", u"a&#60;b&#62;c"},
      {u"say \"hi\"", u"say &#34;hi&#34;"},
      {u"line\r\nnext", u"line&#13;&#10;next"},
      {u"R&D", u"R&D"},
      {u"", u""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(EncodeXMLValue(r.plain), r.encoded);
    EXPECT_EQ(DecodeXMLValue(r.encoded), r.plain);
  }
  EXPECT_EQ(EncodeXMLValue(u"&quot;x"), u"&#34;x");
  EXPECT_EQ(DecodeXMLValue(u"&quot;x"), u"\"x");
  EXPECT_EQ(DecodeXMLValue(u"&#269;aj"), u"čaj");
  EXPECT_EQ(DecodeXMLValue(u"&#65601;"), u"A");  // low 16 bits of 0x10041
  EXPECT_EQ(DecodeXMLValue(u"&#60"), u"&#60");     // no ";": left as it is
  EXPECT_EQ(DecodeXMLValue(u"a&amp;b"), u"a&amp;b");
  EXPECT_THROW(DecodeXMLValue(u"&#6x;"), EConvertError);
  EXPECT_THROW(DecodeXMLValue(u"&#99999999999;"), EConvertError);
}

// A document given as text reads as written: names through the ANSI code page, attribute
// texts through UTF-8; a comment ends only at two dashes before ">".
TEST(ScriptXml, DocumentTextToTheReadersBytes) {
  TsxXMLDocument doc;
  Load(doc, XMLTextToBytes(u"<?xml version=\"1.0\"?><koreň a=\"čaj &#60;\"><!-- ž -> <x> --><b c=\"ď 😀\"/>"
                           u"<c/></koreň>"));
  EXPECT_EQ(doc.Root()->Name(), u"koreň");
  EXPECT_EQ(doc.Root()->GetProp(u"a"), u"čaj <");
  ASSERT_EQ(doc.Root()->Count(), 2);
  EXPECT_EQ(doc.Root()->GetItems(0)->Name(), u"b");
  EXPECT_EQ(doc.Root()->GetItems(0)->GetProp(u"c"), u"ď 😀");
  EXPECT_EQ(doc.Root()->GetItems(1)->Name(), u"c");
}

TEST(ScriptXml, AttributeAccessOnTheRawText) {
  TsxXMLItem item;
  item.SetText(u"a=\"1\" b=\"&#60;\" c=\"3\"");
  EXPECT_EQ(item.GetProp(u"B"), u"<");
  EXPECT_TRUE(item.PropExists(u"c"));
  EXPECT_FALSE(item.PropExists(u"d"));
  EXPECT_EQ(item.GetProp(u"d"), u"");
  item.SetProp(u"b", u"say \"x\"");
  EXPECT_EQ(item.Text(), u"a=\"1\" b=\"say &#34;x&#34;\" c=\"3\"");
  item.SetProp(u"a", u"first");
  EXPECT_EQ(item.Text(), u"a=\"first\" b=\"say &#34;x&#34;\" c=\"3\"");
  item.SetProp(u"d", u"new");
  EXPECT_EQ(item.Text(), u"a=\"first\" b=\"say &#34;x&#34;\" c=\"3\" d=\"new\"");
  // A name that only ends like another attribute's name is not that attribute.
  EXPECT_EQ(item.GetProp(u"b\""), u"");
  TsxXMLItem empty;
  empty.SetProp(u"x", u"1");
  EXPECT_EQ(empty.Text(), u"x=\"1\"");
  // A name nearly as long as the text gives nothing.
  TsxXMLItem tiny;
  tiny.SetText(u"ab=\"\"");
  EXPECT_EQ(tiny.GetProp(u"ab"), u"");
}

TEST(ScriptXml, TreeOperations) {
  TsxXMLDocument doc;
  TsxXMLItem* root = doc.Root();
  TsxXMLItem* a = root->Add();
  a->SetName(u"A");
  TsxXMLItem* b = root->Add();
  b->SetName(u"Báč");
  EXPECT_EQ(root->Find(u"BÁČ"), 1);
  EXPECT_EQ(root->Find(u"none"), -1);
  TsxXMLItem* made = root->FindItem(u"section");  // a missing name adds an empty child
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(made->Parent(), root);
  EXPECT_EQ(made->Root(), root);
  // Re-adding a child moves it to the end; InsertItem puts it at the index.
  root->AddItem(a);
  EXPECT_EQ(root->IndexOf(a), 2);
  EXPECT_EQ(root->Count(), 3);
  root->InsertItem(0, made);
  EXPECT_EQ(root->IndexOf(made), 0);
  EXPECT_THROW(root->GetItems(3), EListError);
  // Assign copies the subtree; freeing a child leaves its parent's list.
  b->Add()->SetName(u"inner");
  TsxXMLItem copy;
  copy.Assign(root);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetItems(1)->GetItems(0)->Name(), u"inner");
  delete b;
  EXPECT_EQ(root->Count(), 2);
  a->SetParent(nullptr);
  EXPECT_EQ(root->IndexOf(a), -1);
  delete a;
  root->Clear();
  EXPECT_EQ(root->Count(), 0);
}

// SetParent only records the parent; an item whose recorded parent does not hold it
// (one without children, or one holding others) moves into a new parent untouched.
TEST(ScriptXml, AddItemTakesAnItemWhoseParentDoesNotHoldIt) {
  TsxXMLItem bare, busy, target;
  TsxXMLItem* other = busy.Add();
  auto* first = new TsxXMLItem();
  first->SetParent(&bare);
  target.AddItem(first);
  auto* second = new TsxXMLItem();
  second->SetParent(&busy);
  target.InsertItem(0, second);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target.GetItems(0), second);
  EXPECT_EQ(target.GetItems(1), first);
  EXPECT_EQ(first->Parent(), &target);
  EXPECT_EQ(second->Parent(), &target);
  EXPECT_EQ(bare.Count(), 0);
  ASSERT_EQ(busy.Count(), 1);
  EXPECT_EQ(busy.GetItems(0), other);
}

TEST(ScriptXml, FilesAndTheReaderLeavesTheStreamAfterWhatItRead) {
  nx_test::TTempFolder folder;
  TsxXMLDocument doc;
  Fill(doc);
  doc.SaveToFile(folder.PathOf("code.xml"));
  TsxXMLDocument back;
  back.LoadFromFile(folder.PathOf("code.xml"));
  EXPECT_EQ(Save(back), Save(doc));
  EXPECT_THROW(back.LoadFromFile(folder.PathOf("missing.xml")), Exception);
  std::string bytes = "<?xml?><r/>tail";
  TBytesStream in(TBytes(bytes.begin(), bytes.end()));
  back.LoadFromStream(&in);
  EXPECT_EQ(in.Position(), 11);
}

}  // namespace
