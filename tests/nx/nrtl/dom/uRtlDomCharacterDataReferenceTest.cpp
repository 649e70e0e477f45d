// Character-data edits compared with a plain UTF-16 model over seeded random
// offsets and counts, the extremes of int among them, on texts holding NUL,
// lone surrogate halves and characters beyond the basic plane.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "tests/nx/nrtl/DomTestSupport.h"

namespace dom_chardata_ref {

// Joined fragments can form new pairs: "x\xdbff" followed by "\xdc00" makes one character out of
// two lone halves. U+1F600 takes two units, so an offset can fall inside it. The NUL is built with
// a count because a u"\0" literal would convert to an empty string.
const std::vector<String> kFragments = {u"", u"a", u"bc", String(1, u'\0'), u"\xd800", u"\xdc00", u"\U0001F600",
                                     u"\u017e\u00e1", u"x\xdbff"};

// Out of range (-1 in the model) unless 0 <= offset <= length and count >= 0.
bool InRange(int64_t offset, int64_t count, size_t length) {
  // Count has no upper bound because a count past the end is cut to the rest of the text. An
  // offset equal to the length is valid and names the empty tail.
  return offset >= 0 && offset <= static_cast<int64_t>(length) && count >= 0;
}

class DomCharacterDataReference : public DomFixture {
 protected:
  // Five of the eight draws give a fixed edge value. The other three give 0 to length + 1, so they
  // too can land one past the end.
  int RandomNumber(std::mt19937& rng, size_t length) {
    switch (rng() % 8) {
      case 0: return INT_MIN;
      case 1: return INT_MAX;
      case 2: return -1;
      case 3: return static_cast<int>(length);
      case 4: return static_cast<int>(length) + 1;
      default: return static_cast<int>(rng() % (length + 2));
    }
  }
  String RandomArg(std::mt19937& rng) {
    String s;
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) s += kFragments[rng() % kFragments.size()];
    return s;
  }
};

TEST_F(DomCharacterDataReference, RandomEditsMatchTheModel) {
  std::mt19937 rng(6103);
  int notified = 0;
  doc->OnCharacterDataModified = [&](TObject*, TDomNode*) { ++notified; };
  auto* parent = El(u"p");
  std::vector<TDomCharacterData*> nodes = {Text(u""), TDomCDATASection::Create(doc), TDomComment::Create(doc)};
  std::vector<String> model(nodes.size());
  for (auto* n : nodes) parent->AppendChild(n);
  for (int round = 0; round < 5000; ++round) {
    size_t k = rng() % nodes.size();
    TDomCharacterData* node = nodes[k];
    String& m = model[k];
    int offset = RandomNumber(rng, m.size());
    int count = RandomNumber(rng, m.size());
    String arg = RandomArg(rng);
    const int before = notified;
    // Substring, replace and delete depend on both numbers. The other operations overwrite this
    // before they call the node, since a raise skips the rest of their case.
    bool wantError = !InRange(offset, count, m.size());
    bool gotError = false;
    int wantNotes = 0;
    std::string what;
    try {
      switch (rng() % 7) {
        case 0: {
          what = "substring";
          String got = node->SubstringData(offset, count);
          if (!wantError) EXPECT_EQ(got, m.substr(offset, count)) << round;
          break;
        }
        case 1:
          what = "replace";
          node->ReplaceData(offset, count, arg);
          // The count is cut to what is left before it is added, so INT_MAX cannot overflow: with
          // length 5 and offset 3 it becomes 2, and the tail starts at 5, which is empty.
          if (!wantError) m = m.substr(0, offset) + arg + m.substr(offset + std::min<int64_t>(count, m.size() - offset));
          wantNotes = 1;
          break;
        case 2:
          what = "insert";
          wantError = !InRange(offset, 0, m.size());
          node->InsertData(offset, arg);
          if (!wantError) m.insert(offset, arg);
          wantNotes = 1;
          break;
        case 3:
          what = "delete";
          node->DeleteData(offset, count);
          if (!wantError) m.erase(offset, count);
          wantNotes = 1;
          break;
        case 4:
          what = "append";
          wantError = false;
          // wantNotes stays 0 here: appending is expected to raise no notification, unlike the
          // other edits.
          node->AppendData(arg);
          m += arg;
          break;
        case 5:
          what = "set";
          wantError = false;
          node->SetData(arg);
          m = arg;
          wantNotes = 1;
          break;
        default:
          what = "length";
          wantError = false;
          EXPECT_EQ(node->Length(), static_cast<int>(m.size())) << round;
          break;
      }
    } catch (const EIndex_Size_Err& e) {
      gotError = true;
      EXPECT_STREQ(e.what(), "Index size error.");
    }
    ASSERT_EQ(gotError, wantError) << "round " << round << " " << what << "(" << offset << ", " << count << ")";
    // Compared after refused calls too, which must leave the text as it was.
    ASSERT_EQ(node->Data(), m) << "round " << round << " " << what;
    ASSERT_EQ(notified - before, wantError ? 0 : wantNotes) << "round " << round << " " << what;
  }
}

TEST_F(DomCharacterDataReference, SplitTextMatchesTheModel) {
  std::mt19937 rng(61031);
  for (int round = 0; round < 1500; ++round) {
    bool cdata = rng() % 2;
    TDomText* t = cdata ? TDomCDATASection::Create(doc) : Text(u"");
    String m = RandomArg(rng) + RandomArg(rng);
    t->SetData(m);
    t->SetCharRefGenerated(rng() % 2);
    // Both stay null for a node outside a tree, and after also stays null when the split node is
    // the last child, so they serve directly as the expected ParentNode and NextSibling.
    TDomElement* parent = nullptr;
    TDomNode* after = nullptr;
    if (rng() % 2) {
      parent = El(u"p");
      parent->AppendChild(t);
      if (rng() % 2) after = parent->AppendChild(El(u"next"));
    }
    int offset = RandomNumber(rng, m.size());
    if (!InRange(offset, 0, m.size())) {
      ASSERT_THROW(t->SplitText(offset), EIndex_Size_Err) << round;
      ASSERT_EQ(t->Data(), m);
      continue;
    }
    TDomText* n = t->SplitText(offset);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->NodeType(), t->NodeType());
    // Offsets count UTF-16 units, so a pair may be cut: "x" and U+1F600 split at 2 leave x and the
    // high half here and the low half in the new node.
    EXPECT_EQ(t->Data(), m.substr(0, offset)) << round;
    EXPECT_EQ(n->Data(), m.substr(offset)) << round;
    EXPECT_EQ(n->CharRefGenerated(), t->CharRefGenerated());
    EXPECT_EQ(n->OwnerDocument(), doc);
    EXPECT_EQ(n->ParentNode(), parent);
    if (parent) {
      EXPECT_EQ(t->NextSibling(), n);
      EXPECT_EQ(n->NextSibling(), after);
    }
  }
}

}  // namespace dom_chardata_ref
