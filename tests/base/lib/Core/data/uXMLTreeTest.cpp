/*
 * Drives TNxXMLTree through its cursor calls and compares the outcome with literal bytes, literal
 * strings or a plain model that the test keeps beside the tree. Most text goes in through Load and
 * comes out through Saved, which wrap memory streams so that encodings can be checked byte by
 * byte. A tree has a current element and a current attribute, so the order of calls matters: an
 * operation acts where the previous one left the cursor. The random tests apply the same steps to
 * tree and model, and their fixed seeds make a failing round repeat. Tests share no trees.
 */
#include "base/lib/Core/data/uXMLTree.h"

#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using nx_test::Utf8;

// The length is passed along with the pointer because UTF-16 output holds zero bytes, which would
// end a plain C string early.
std::string Saved(TNxXMLTree& ATree, const String& AEncoding) {
  TBytesStream stream;
  ATree.SaveToStream(&stream, AEncoding);
  return std::string(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<size_t>(stream.Size()));
}

// An empty AEncoding leaves the choice to the document itself; a given one overrides the
// declaration, as DeclaredAndGivenEncodings checks. A literal passed as ABytes ends at its first
// zero byte, so UTF-16 input has to come as a std::string built with a length.
void Load(TNxXMLTree& ATree, const std::string& ABytes, const String& AEncoding = String()) {
  TBytesStream stream(TBytes(ABytes.begin(), ABytes.end()));
  ATree.LoadFromStream(&stream, AEncoding);
}

TEST(XMLTree, WriterForms) {
  TNxXMLTree tree;
  // A tree without a root still writes the declaration and its line feed.
  EXPECT_EQ(Saved(tree, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  tree.NewRootElement(u"a");
  tree.AddAttribute(u"x", u"1");
  // IncludeElement leaves the cursor on the parent, which is why GoToChildElement is needed below
  // to reach b.
  tree.IncludeElement(u"b", u"t");
  EXPECT_EQ(Saved(tree, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\"><b>t</b></a>");
  tree.SetIndented(true);
  // Indented output uses one tab for each level and ends with a line feed; the plain form above
  // has nothing after the root's end tag.
  EXPECT_EQ(Saved(tree, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n\t<b>t</b>\n</a>\n");
  tree.GoToChildElement(u"b");
  // Empty text gives the short form, so c is expected as <c/>.
  tree.IncludeElement(u"c", u"");
  tree.GoToRootElement();
  tree.SetElementText(u"a<b & c");
  tree.SetAttribute(u"x", u"say \"hi\"");
  // The text of an element comes before its children even when it is set after they exist. It
  // follows the start tag directly, and the line break and tabs come after it: "t", then a new
  // line with two tabs, then <c/>.
  EXPECT_EQ(Saved(tree, u"UTF-8"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"say &quot;hi&quot;\">a&lt;b &amp; "
            "c\n\t<b>t\n\t\t<c/>\n\t</b>\n</a>\n");
}

TEST(XMLTree, Utf16OutputHasNoByteOrderMark) {
  TNxXMLTree tree;
  tree.NewRootElement(u"r");
  const std::string bytes = Saved(tree, u"utf-16");
  const std::u16string expected = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<r/>";
  // A byte order mark would add two bytes and fail here. The size has to hold before the bytes are
  // viewed as char16_t, which reads them in the machine's own byte order.
  ASSERT_EQ(bytes.size(), expected.size() * 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), expected.size()), expected);
}

TEST(XMLTree, MixedContentIsKept) {
  TNxXMLTree tree;
  Load(tree, "<p>Hello <b>World</b>! and <i>more</i> text</p>");
  // ElementText gives just the text ahead of the first child. The pieces after b and i are kept
  // too, as the saved form shows, but are not part of this value.
  EXPECT_EQ(tree.ElementText(), u"Hello ");
  EXPECT_EQ(Saved(tree, u"UTF-8"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p>Hello <b>World</b>! and <i>more</i> text</p>");
  // White space alone between elements is layout and is dropped.
  Load(tree, "<a>\n  <b>x</b>\n  <c/>\n</a>");
  EXPECT_EQ(Saved(tree, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b>x</b><c/></a>");
}

TEST(XMLTree, LineEnds) {
  TNxXMLTree tree;
  Load(tree, "<a>x\ny</a>");
  // Texts in memory have CR LF line ends: a lone LF gains a CR on loading, and saving turns the
  // pair back into LF.
  EXPECT_EQ(tree.ElementText(), u"x\r\ny");
  EXPECT_EQ(Saved(tree, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>x\ny</a>");
  // A CR given as a reference and the LF after it arrive in separate pieces; they stay one
  // pair, also with the smallest read buffer.
  TNxXMLTree small;
  // With one byte per read, the reference and the LF cannot arrive in the same buffer. If the
  // loader forgot the CR between pieces, the LF would gain a second one and the text would be
  // "x\r\r\ny".
  small.SetReadBufferSize(1);
  Load(small, "<a>x&#13;\ny</a>");
  EXPECT_EQ(small.ElementText(), u"x\r\ny");
  // Zero is raised to one, the smallest size that can still make progress.
  small.SetReadBufferSize(0);
  EXPECT_EQ(small.ReadBufferSize(), 1);
}

// Name serves both as the trace label and as the exact DocumentEncoding expected after loading;
// Document holds raw bytes, and Text the same content once decoded.
struct TEncodingCase {
  const char* Name;
  std::string Document;
  String Text;
};

TEST(XMLTree, ReadsEveryEncoding) {
  const std::string utf16 = [] {
    const std::u16string doc = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>Žltý €</a>";
    return std::string(reinterpret_cast<const char*>(doc.data()), doc.size() * 2);
  }();
  // The same letter has different bytes in different code pages: Ž is 8E in windows-1250 and AE in
  // ISO-8859-2. The latter has no euro sign, so its text is shorter. When adding a case, note that
  // a \x escape swallows all hex digits that follow it, so the next character must not be one.
  const TEncodingCase cases[] = {
      {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC5\xBDlt\xC3\xBD \xE2\x82\xAC</a>", u"Žltý €"},
      {"UTF-16", utf16, u"Žltý €"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", u"café"},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>plain</a>", u"plain"},
      {"windows-1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\x8Elt\xFD \x80</a>", u"Žltý €"},
      {"ISO-8859-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xAElt\xFD</a>", u"Žltý"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNxXMLTree tree;
    Load(tree, c.Document);
    EXPECT_EQ(tree.ElementText(), c.Text);
    EXPECT_EQ(tree.DocumentEncoding(), Utf8ToString(c.Name));
  }
}

TEST(XMLTree, WritesEveryEncodingWithReferencesForMissingCharacters) {
  // The emoji is in none of the one-byte encodings, so each of them has to write at least one
  // character reference, in the attribute as well as in the text.
  const String text = u"Žltý € ü 😀";
  const char* encodings[] = {"UTF-8", "UTF-16", "windows-1250", "ISO-8859-2", "ISO-8859-1", "US-ASCII"};
  for (const char* name : encodings) {
    SCOPED_TRACE(name);
    TNxXMLTree tree;
    tree.NewRootElement(u"a");
    tree.SetElementText(text);
    tree.AddAttribute(u"v", text);
    const std::string bytes = Saved(tree, Utf8ToString(name));
    TNxXMLTree back;
    // No encoding is passed, so the reader has to find it from the bytes alone.
    Load(back, bytes);
    EXPECT_EQ(back.ElementText(), text);
    EXPECT_EQ(back.GetAttribute(u"v"), text);
  }
  TNxXMLTree tree;
  tree.NewRootElement(u"a");
  tree.SetElementText(u"€😀");
  // In a String the emoji is a surrogate pair, D83D DE00, and it has to become one reference:
  // 65536 + 61 * 1024 + 512 = 128512. Two references to the halves would not be valid XML.
  EXPECT_EQ(Saved(tree, u"US-ASCII"), "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a>&#8364;&#128512;</a>");
  EXPECT_THROW(Saved(tree, u"no-such-encoding"), Exception);
}

TEST(XMLTree, DeclaredAndGivenEncodings) {
  TNxXMLTree tree;
  Load(tree, "<a/>");
  // Without a declaration the tree reports UTF-16, whatever bytes it was read from.
  EXPECT_EQ(tree.DocumentEncoding(), u"UTF-16");
  // C5 BD is Ž in UTF-8 but two characters in windows-1250, so the single letter proves that the
  // given encoding wins. DocumentEncoding still reports the declared name.
  Load(tree, "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>\xC5\xBD</a>", u"UTF-8");
  EXPECT_EQ(tree.ElementText(), u"Ž");
  EXPECT_EQ(tree.DocumentEncoding(), u"windows-1250");
}

// Bad nesting, an encoding the parser does not know and input with no bytes at all end in the same
// exception type, so a caller needs one handler for loading. Empty input is an error and does not
// give an empty tree.
TEST(XMLTree, ParseErrors) {
  TNxXMLTree tree;
  EXPECT_TRUE(nx_test::RaisesWithPart<ENxXMLTree>([&] { Load(tree, "<a><b></a>"); }, "Chyba XML parsera: "));
  EXPECT_TRUE(nx_test::RaisesWithPart<ENxXMLTree>(
      [&] { Load(tree, "<?xml version=\"1.0\" encoding=\"x-unknown\"?><a/>"); }, "Chyba XML parsera: "));
  EXPECT_THROW(Load(tree, ""), ENxXMLTree);
}

TEST(XMLTree, NavigationPathsAndBookmarks) {
  TNxXMLTree tree;
  Load(tree, "<r><a q=\"1\" w=\"2\"><b/></a><c/></r>");
  // A path starts below the root and leaves out the root's name, while GetElementPath includes it:
  // going to /a/b reads back as /r/a/b.
  EXPECT_TRUE(tree.GoToElementPath(u"/a/b", u"/"));
  EXPECT_EQ(tree.GetElementPath(u"/"), u"/r/a/b");
  // A path that fails part way leaves the cursor where it was, on b, although a was found.
  EXPECT_FALSE(tree.GoToElementPath(u"/a/x", u"/"));
  EXPECT_EQ(tree.ElementName(), u"b");
  tree.GoToParentElement(1);
  tree.GoToNextAttribute();
  EXPECT_EQ(tree.AttributeName(), u"w");
  // Climbing zero levels succeeds and stays on a, but makes the first attribute current again, so
  // w gives way to q.
  EXPECT_TRUE(tree.GoToParentElement(0));
  EXPECT_EQ(tree.AttributeName(), u"q");
  tree.PushBookmark();
  tree.GoToRootElement();
  tree.PopBookmark();
  EXPECT_EQ(tree.ElementName(), u"a");
  tree.PopBookmark();  // empty stack: nothing
  EXPECT_EQ(tree.GetChildElementTextDef(u"none", u"def"), u"def");
  EXPECT_TRUE(nx_test::RaisesWith<ENxXMLTree>([&] { tree.GetChildElementText(u"none"); },
                                              "Vnorený element \"none\" nebol nájdený"));
  tree.GoToRootElement();
  // Both x and y are missing here; they are created in turn, and the cursor ends on the last one.
  tree.GoToElementPathEnsureExists(u"/x/y", u"/");
  EXPECT_EQ(tree.GetElementPath(u"/"), u"/r/x/y");
  tree.GoToRootElement();
  EXPECT_TRUE(tree.MoveChildElementToBeginning(u"x"));
  EXPECT_TRUE(tree.GoToFirstChildElement());
  EXPECT_EQ(tree.ElementName(), u"x");
  // False means that nothing moved, since x is already first. MoveElementBack then succeeds
  // because "back" is towards the end of the siblings.
  EXPECT_FALSE(tree.MoveElementToBeginning());
  EXPECT_TRUE(tree.MoveElementBack());
}

// The operations that come back to the cursor element make its first attribute current
// again; the one that restores the bookmark keeps the attribute as it was.
TEST(XMLTree, OperationsThatRestoreTheCursorElement) {
  nx_test::TTempFolder folder;
  const String file = folder.Path() + u"/restore.xml";
  // Run gets a tree whose cursor is on a with y current, and has to end on a; Attribute tells
  // which of the two attributes is current then.
  struct TCase {
    const char* What;
    std::function<void(TNxXMLTree&)> Run;
    const char16_t* Attribute;  // current afterwards
  } cases[] = {
      {"SaveToStream", [](TNxXMLTree& t) { Saved(t, u"UTF-8"); }, u"x"},
      {"SaveToStream, document's encoding", [](TNxXMLTree& t) { Saved(t, String()); }, u"x"},
      {"SaveToFile", [&](TNxXMLTree& t) { t.SaveToFile(file, u"UTF-8"); }, u"x"},
      {"GetPreviewString", [](TNxXMLTree& t) { EXPECT_FALSE(t.GetPreviewString().empty()); }, u"x"},
      {"GetElementPath", [](TNxXMLTree& t) { EXPECT_EQ(t.GetElementPath(u"/"), u"/r/a"); }, u"x"},
      {"GetChildElementText", [](TNxXMLTree& t) { EXPECT_EQ(t.GetChildElementText(u"b"), u"t"); }, u"x"},
      {"SetChildElementText", [](TNxXMLTree& t) { t.SetChildElementText(u"b", u"u"); }, u"x"},
      {"GetChildElementTextDef", [](TNxXMLTree& t) { EXPECT_EQ(t.GetChildElementTextDef(u"b", u"d"), u"t"); }, u"y"},
  };
  for (const TCase& c : cases) {
    TNxXMLTree tree;
    Load(tree, "<r k=\"1\"><a x=\"1\" y=\"2\"><b>t</b></a></r>");
    ASSERT_TRUE(tree.GoToChildElement(u"a"));
    // Starting on the second attribute is what makes a reset to the first one visible. The root
    // has an attribute k of its own, so a cursor left there would show as well.
    ASSERT_TRUE(tree.GoToNextAttribute());
    ASSERT_EQ(tree.AttributeName(), u"y");
    c.Run(tree);
    EXPECT_EQ(tree.ElementName(), u"a") << c.What;
    EXPECT_EQ(tree.AttributeName(), c.Attribute) << c.What;
  }
}

TEST(XMLTree, DeletionNeverLeavesDanglingCursors) {
  TNxXMLTree tree;
  Load(tree, "<r><a k=\"v\"><b/></a><c/></r>");
  // Clones work on the same document with cursors of their own, so a change made through one tree
  // is seen by the others.
  auto clone = tree.Clone();
  clone->GoToElementPath(u"/a/b", u"/");
  clone->PushBookmark();
  tree.GoToChildElement(u"a");
  tree.GoToFirstAttribute();
  auto other = tree.Clone();
  // Cursors on a or anywhere below it move to r, the parent of the deleted element, in the clones
  // too. The cursor of clone was on b, one level deeper than the deleted element.
  tree.DeleteElement();  // a with b below it
  EXPECT_EQ(tree.ElementName(), u"r");
  EXPECT_EQ(clone->ElementName(), u"r");
  EXPECT_EQ(other->ElementName(), u"r");
  EXPECT_EQ(other->AttributeName(), u"");
  // The bookmark was set on b, which is gone. Popping it must not bring the cursor back to a
  // deleted element, so r stays current.
  clone->PopBookmark();
  EXPECT_EQ(clone->ElementName(), u"r");
  tree.DeleteElement();  // the root: the tree becomes empty
  EXPECT_TRUE(clone->IsEmpty());
  EXPECT_EQ(clone->ElementName(), u"");
  tree.NewRootElement(u"n");
  // Releasing one clone must not disturb the document that the others still use; the new root made
  // through tree is read through clone afterwards. The preview has no declaration.
  other.reset();
  EXPECT_EQ(clone->GetPreviewString(), u"<n/>");
}

// Random creating, moving and deleting of the children of the root against a plain list:
// names repeat (the first match wins, letters compared without case), each element's text
// is its identity, and the children are walked both ways so that both ends and both links
// of every element are checked.
TEST(XMLTree, RandomChildOperationsAgainstAList) {
  const std::vector<String> names = {u"a", u"A", u"b", u"\u00E1"};
  std::mt19937 random(5116);
  for (int round = 0; round < 300; ++round) {
    TNxXMLTree tree;
    tree.NewRootElement(u"r");
    // Has to change in step with the tree: its order is the order of the root's children, and the
    // texts are unique because made grows with each new element.
    std::vector<std::pair<String, String>> list;  // (name, text)
    int made = 0;
    int cursor = -1;  // index in list of the cursor element; -1 the root
    // Index of the first child whose name matches, or -1. The fold touches just a to z, by
    // subtracting 32: 'a' is 97 and becomes 65.
    auto first = [&](const String& AName) -> int {
      for (size_t i = 0; i < list.size(); ++i) {
        const String& n = list[i].first;
        bool same = n.size() == AName.size();
        for (size_t k = 0; same && k < n.size(); ++k) {
          auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
          same = fold(n[k]) == fold(AName[k]);
        }
        if (same) return int(i);
      }
      return -1;
    };
    for (int step = 0; step < 40; ++step) {
      const String name = names[random() % names.size()];
      const String text = IntToStr(made);
      // Twelve values taken modulo six give each branch two chances. The cursor decides which set
      // of operations applies: those on children while it is on the root, those on the element
      // itself otherwise.
      const int op = int(random() % 12);
      std::string what = std::to_string(op);
      if (cursor < 0) {
        switch (op % 6) {
          case 0: {
            const String before = names[random() % names.size()];
            const int at = first(before);
            // With no child named like before, the new element goes to the end. With [b, a] and
            // before "A", the match is index 1, so the list becomes [b, new, a]. The new element
            // is current afterwards, and so SetElementText gives it its identity.
            tree.NewChildElementBefore(before, name);
            tree.SetElementText(text);
            ++made;
            list.insert(at < 0 ? list.end() : list.begin() + at, {name, text});
            cursor = at < 0 ? int(list.size()) - 1 : at;
            break;
          }
          case 1:
            EXPECT_EQ(tree.DeleteFirstChild(), !list.empty());
            if (!list.empty()) list.erase(list.begin());
            break;
          case 2:
            EXPECT_EQ(tree.DeleteLastChild(), !list.empty());
            if (!list.empty()) list.pop_back();
            break;
          case 3: {
            const int at = first(name);
            EXPECT_EQ(tree.DeleteChildElement(name), at >= 0);
            if (at >= 0) list.erase(list.begin() + at);
            break;
          }
          case 4: {
            const int at = first(name);
            const int how = int(random() % 4);
            bool moved = false;
            if (how == 0) moved = tree.MoveChildElementBack(name);
            if (how == 1) moved = tree.MoveChildElementForth(name);
            if (how == 2) moved = tree.MoveChildElementToBeginning(name);
            if (how == 3) moved = tree.MoveChildElementToEnd(name);
            bool expected = false;
            if (at >= 0) {
              // Back is one place towards the end, Forth one towards the beginning. A target
              // outside the list or equal to the present place means no move and a false result:
              // in a list of three, Back from 2 gives 3 and fails.
              const int to = how == 0 ? at + 1 : how == 1 ? at - 1 : how == 2 ? 0 : int(list.size()) - 1;
              expected = to != at && to >= 0 && to < int(list.size());
              if (expected) {
                auto item = list[size_t(at)];
                // Erasing first makes "to" the final index in both directions: moving 0 to 2 in
                // [p, q, s] gives [q, s], then [q, s, p].
                list.erase(list.begin() + at);
                list.insert(list.begin() + to, item);
              }
            }
            EXPECT_EQ(moved, expected) << how;
            break;
          }
          case 5:
            if (!list.empty()) {
              const int at = int(random() % list.size());
              ASSERT_TRUE(tree.GoToFirstChildElement());
              for (int i = 0; i < at; ++i) ASSERT_TRUE(tree.GoToNextSiblingElement());
              cursor = at;
            }
            break;
        }
      } else {
        switch (op % 6) {
          case 0: {
            const int how = int(random() % 4);
            bool moved = false;
            if (how == 0) moved = tree.MoveElementBack();
            if (how == 1) moved = tree.MoveElementForth();
            if (how == 2) moved = tree.MoveElementToBeginning();
            if (how == 3) moved = tree.MoveElementToEnd();
            const int to = how == 0 ? cursor + 1 : how == 1 ? cursor - 1 : how == 2 ? 0 : int(list.size()) - 1;
            const bool expected = to != cursor && to >= 0 && to < int(list.size());
            if (expected) {
              auto item = list[size_t(cursor)];
              list.erase(list.begin() + cursor);
              list.insert(list.begin() + to, item);
              // The cursor stays on the element that moved, so its index follows.
              cursor = to;
            }
            EXPECT_EQ(moved, expected) << how;
            break;
          }
          case 1:
            tree.NewSiblingElement(name);
            tree.SetElementText(text);
            ++made;
            list.insert(list.begin() + cursor + 1, {name, text});
            ++cursor;
            break;
          case 2:
            // The expected result is taken from the list before the erase below changes its size.
            EXPECT_EQ(tree.DeleteNextSibling(), cursor + 1 < int(list.size()));
            if (cursor + 1 < int(list.size())) list.erase(list.begin() + cursor + 1);
            break;
          case 3:
            EXPECT_EQ(tree.DeletePreviousSibling(), cursor > 0);
            // Removing an earlier sibling shifts the cursor element down by one: with cursor 2,
            // index 1 is erased and the cursor becomes 1.
            if (cursor > 0) list.erase(list.begin() + --cursor);
            break;
          case 4:
            // Deleting the current element puts the cursor on its parent, here the root.
            tree.DeleteElement();
            list.erase(list.begin() + cursor);
            cursor = -1;
            break;
          case 5:
            EXPECT_TRUE(tree.GoToParentElement(1));
            cursor = -1;
            break;
        }
      }
      // The cursor, then both walks over the children.
      if (cursor < 0) {
        ASSERT_TRUE(tree.IsRootElement()) << round << " " << step << " op " << what;
      } else {
        ASSERT_EQ(tree.ElementText(), list[size_t(cursor)].second) << round << " " << step << " op " << what;
        // The walks below move the cursor. The bookmark is set for a child just as it is popped at
        // the end of the step, so the stack stays balanced; for the root, GoToRootElement is
        // enough.
        tree.PushBookmark();
      }
      tree.GoToRootElement();
      std::vector<std::pair<String, String>> forward, backward;
      if (tree.GoToFirstChildElement()) do
          forward.emplace_back(tree.ElementName(), tree.ElementText());
        while (tree.GoToNextSiblingElement());
      tree.GoToRootElement();
      // Each element is put at the front, so a correct backward walk gives the same order as the
      // list.
      if (tree.GoToLastChildElement()) do
          backward.insert(backward.begin(), {tree.ElementName(), tree.ElementText()});
        while (tree.GoToPreviousSiblingElement());
      ASSERT_EQ(forward, list) << round << " " << step << " op " << what;
      ASSERT_EQ(backward, list) << round << " " << step << " op " << what;
      tree.GoToRootElement();
      if (cursor >= 0) tree.PopBookmark();
    }
  }
}

// Random paths over a random tree against the walk written out here: separator characters
// before a token are skipped, each token names the first child of that name (letters a–z
// without case), the walk starts at the root element and ends well at the end of the path.
TEST(XMLTree, RandomPathsAgainstTheWalk) {
  struct TNode {
    String Name, Text;
    std::vector<TNode> Children;
  };
  auto same = [](const String& x, const String& y) {
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k) {
      auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
      if (fold(x[k]) != fold(y[k])) return false;
    }
    return true;
  };
  // Both cases of the accented letter are here because they must count as different names, while a
  // and A are the same one.
  const std::vector<String> names = {u"a", u"A", u"b", u"\u00E1", u"\u00C1"};
  std::mt19937 random(51160);
  for (int round = 0; round < 400; ++round) {
    TNxXMLTree tree;
    int made = 0;
    TNode root{u"r", u"0", {}};
    tree.NewRootElement(u"r");
    tree.SetElementText(u"0");
    // Expects the cursor on the element that matches ANode and leaves it there. The reference to
    // the new child stays valid through the recursion, which adds to the child's own vector and
    // not to ANode.Children. The depth limit gives at most three levels below the root.
    std::function<void(TNode&, int)> grow = [&](TNode& ANode, int ADepth) {
      if (ADepth > 2) return;
      const int n = int(random() % 4);
      for (int i = 0; i < n; ++i) {
        ANode.Children.push_back({names[random() % names.size()], IntToStr(++made), {}});
        TNode& child = ANode.Children.back();
        tree.NewChildElement(child.Name);
        tree.SetElementText(child.Text);
        grow(child, ADepth + 1);
        tree.GoToParentElement(1);
      }
    };
    grow(root, 0);
    // The cursor somewhere: the root or one of its children.
    tree.GoToRootElement();
    if (random() % 2) tree.GoToFirstChildElement();
    const String start = tree.ElementText();

    std::vector<String> tokens;
    String path;
    const int n = int(random() % 4);
    for (int i = 0; i < n; ++i) {
      // None or one separator before the first token, one or two between tokens, each drawn from
      // both kinds. With no tokens the path is empty or a single slash, and the expected end is
      // the root.
      const int seps = (i > 0 ? 1 : 0) + int(random() % 2);
      for (int k = 0; k < seps; ++k) path += random() % 2 ? u'/' : u'\\';
      tokens.push_back(names[random() % names.size()]);
      path += tokens.back();
    }
    if (random() % 2) path += u'/';
    // The walk keeps to the first match and does not go back: if the first a has no b, the path
    // a/b fails even when a later A has one.
    const TNode* at = &root;
    for (const String& token : tokens) {
      const TNode* next = nullptr;
      for (const TNode& c : at->Children)
        if (same(c.Name, token)) {
          next = &c;
          break;
        }
      at = next;
      if (!at) break;
    }
    const bool moved = tree.GoToElementPath(path, u"/\\");
    ASSERT_EQ(moved, at != nullptr) << StringToUtf8(path);
    // On failure the cursor must still be where it started, which need not be the root.
    ASSERT_EQ(tree.ElementText(), at ? at->Text : start) << StringToUtf8(path);

    // Ensured: the missing tail is created, and the path then reads back.
    tree.GoToRootElement();
    tree.GoToElementPathEnsureExists(path, u"/\\");
    String expectedPath = u"/r";
    at = &root;
    for (const String& token : tokens) {
      const TNode* next = nullptr;
      if (at)
        for (const TNode& c : at->Children)
          if (same(c.Name, token)) {
            next = &c;
            break;
          }
      // An element that exists keeps its own letters, a created one takes those of the token. With
      // a child a that has no b, the path A/b reads back as /r/a/b. Once one token is missing, at
      // is null and all later tokens count as created.
      expectedPath += u"/" + (next ? next->Name : token);
      at = next;
    }
    ASSERT_EQ(tree.GetElementPath(u"/"), expectedPath) << StringToUtf8(path);
    if (at) ASSERT_EQ(tree.ElementText(), at->Text) << StringToUtf8(path);
    if (!at) ASSERT_FALSE(tree.HasChildren()) << StringToUtf8(path);
  }
}

// A document nested deeper than any call stack holds: loaded, written and freed without a
// crash.
TEST(XMLTree, DeeplyNestedDocument) {
  const int depth = 60000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</a>";
  auto tree = std::make_unique<TNxXMLTree>();
  try {
    Load(*tree, text, u"UTF-8");
  } catch (const ENxXMLTree&) {
    // Just the tree's own exception counts as a refusal; another one fails the test.
    return;  // a parser that refuses the depth is an answer too
  }
  const std::string saved = Saved(*tree, u"UTF-8");
  // Seven bytes for each level and one for the x make 420001; the declaration with its line feed
  // adds 39.
  EXPECT_EQ(saved.size(), text.size() + std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size());
  EXPECT_FALSE(tree->GetPreviewString().empty());
  // Frees the tree at a known point, as a step of the test of its own.
  tree.reset();
}

// Random trees written in several encodings and read back: names, attributes and texts
// come back as they were (texts with CR LF line ends, as loading makes them).
TEST(XMLTree, RandomTreesRoundTrip) {
  // The literal "&amp;" has to be written as "&amp;amp;" to come back unchanged. No text here is
  // white space alone, as loading would drop it, and the line break is already CR LF. The
  // attribute values have no line breaks, since an XML parser turns a literal one into a space.
  const std::vector<String> texts = {u"x", u"a<b & c>d", u"\"q\" 'a'", u"\u010Dl\u00E1nok", u"\U0001F600",
                                     u"r1\r\nr2", u" lead", u"&amp;"};
  const std::vector<String> values = {u"", u"1", u"a<b", u"\"&'", u"\u017E", u"\U0001F600"};
  std::mt19937 random(51161);
  struct TNode {
    String Name, Text;
    std::vector<std::pair<String, String>> Attributes;
    std::vector<TNode> Children;
  };
  // Fills ANode from the current element and returns with the cursor on that element, so that the
  // caller's step to the next sibling works. It climbs only if it went down to a child.
  std::function<void(TNxXMLTree&, TNode&)> read = [&](TNxXMLTree& ATree, TNode& ANode) {
    ANode.Name = ATree.ElementName();
    ANode.Text = ATree.ElementText();
    if (ATree.GoToFirstAttribute()) do
        ANode.Attributes.emplace_back(ATree.AttributeName(), ATree.AttributeValue());
      while (ATree.GoToNextAttribute());
    if (ATree.GoToFirstChildElement()) {
      do {
        ANode.Children.emplace_back();
        read(ATree, ANode.Children.back());
      } while (ATree.GoToNextSiblingElement());
      ATree.GoToParentElement(1);
    }
  };
  std::function<bool(const TNode&, const TNode&)> equal = [&](const TNode& x, const TNode& y) {
    if (x.Name != y.Name || x.Text != y.Text || x.Attributes != y.Attributes || x.Children.size() != y.Children.size())
      return false;
    for (size_t i = 0; i < x.Children.size(); ++i)
      if (!equal(x.Children[i], y.Children[i])) return false;
    return true;
  };
  for (int round = 0; round < 50; ++round) {
    TNxXMLTree tree;
    tree.SetIndented(random() % 2);
    tree.NewRootElement(u"root");
    // Indented, the line break after the text of an element with children becomes part of
    // that text when read back, so there only elements without children carry text.
    std::function<void(int)> grow = [&](int ADepth) {
      for (int a = int(random() % 3); a > 0; --a)
        tree.AddAttribute(u"at" + IntToStr(a), values[random() % values.size()]);
      for (int c = ADepth > 2 ? 0 : int(random() % 3); c > 0; --c) {
        tree.NewChildElement(u"e" + IntToStr(c));
        grow(ADepth + 1);
        tree.GoToParentElement(1);
      }
      // The text comes last because HasChildren gives its final answer only once the children have
      // been made.
      if (random() % 2 && !(tree.Indented() && tree.HasChildren()))
        tree.SetElementText(texts[random() % texts.size()]);
    };
    grow(0);
    TNode before;
    tree.GoToRootElement();
    read(tree, before);
    for (const String& encoding : {String(u"UTF-8"), String(u"UTF-16")}) {
      TNxXMLTree back;
      Load(back, Saved(tree, encoding), encoding);
      TNode after;
      read(back, after);
      ASSERT_TRUE(equal(before, after)) << round << " " << StringToUtf8(encoding) << "\n" << Saved(tree, u"UTF-8");
    }
  }
}

TEST(XMLTree, AttributesAndFiles) {
  nx_test::TTempFolder folder;
  TNxXMLTree tree;
  tree.NewRootElement(u"r");
  tree.AddAttribute(u"a", u"1");
  // Adding does not replace: both attributes named a exist. SetAttribute finds one by a name in
  // the other case, and after the current one is deleted an attribute with the value 3 is still
  // there, which could not be so with a single a.
  tree.AddAttribute(u"a", u"2");
  tree.SetAttribute(u"A", u"3");
  EXPECT_EQ(tree.GetAttribute(u"a"), u"3");
  EXPECT_TRUE(tree.DeleteAttribute());
  EXPECT_EQ(tree.AttributeValue(), u"3");
  EXPECT_TRUE(tree.DeleteAttribute(u"a"));
  EXPECT_FALSE(tree.HasAttribute(u"a"));
  // The element has no attribute left to change. The next two calls fail because the cursor is on
  // the root, which can have neither a sibling nor a second root beside it.
  EXPECT_THROW(tree.SetAttributeValue(u"x"), EAssertionFailed);
  EXPECT_THROW(tree.NewSiblingElement(u"s"), EAssertionFailed);
  EXPECT_THROW(tree.NewRootElement(u"again"), EAssertionFailed);
  tree.IncludeElement(u"t", u"Žltý");
  const String file = folder.Path() + u"/t.xml";
  tree.SaveToFile(file, u"windows-1250");
  TNxXMLTree back;
  // No encoding is given, so the declaration written into the file has to lead the reader to
  // windows-1250.
  back.LoadFromFile(file);
  EXPECT_EQ(back.GetChildElementText(u"t"), u"Žltý");
}

TEST(XMLTree, MissingLibraryIsReported) {
  EXPECT_TRUE(
      nx_test::RaisesWithPart<ENxDynamicLibrary>([] { TNxDynamicLibrary lib(u"libnx-no-such.so.7"); },
                                                 "Nepodarilo sa otvoriť zdieľanú knižnicu \"libnx-no-such.so.7\""));
  // This library has to be present for the second half: it opens without an error, and the failure
  // comes from looking up the entry. The message names the entry, as the one above names the
  // library.
  TNxDynamicLibrary lib(TNxXMLTree::cExpatLibrary);
  EXPECT_TRUE(nx_test::RaisesWithPart<ENxDynamicLibrary>([&] { lib.GetProcedure("XML_NoSuchEntry"); },
                                                         "Nepodarilo sa nájsť procedúru \"XML_NoSuchEntry\""));
}

}  // namespace
