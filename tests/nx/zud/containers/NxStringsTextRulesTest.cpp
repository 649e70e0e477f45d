// Text forms, name-value writes and the events of whole-text replacement, case by case.
#include <gtest/gtest.h>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/containers/uGenericsStrings.h"
#include "platform/classes/Streams.h"

#include <vector>

namespace {

// Blanks before a piece are skipped first when the reading is not strict. In "a, " nothing follows
// them and no item is added, while "a," ends right at the comma and gives an empty last item. A
// fresh list per row keeps settings from carrying over.
TEST(NxStringsTextRules, DelimitedTextReadings) {
  struct Row {
    const char* what;
    String text;
    bool strict;
    // Code 0 switches quoting off, so quote characters stay in the item as text.
    char16_t quote;
    TArray<String> items;
  } rows[] = {
      {"comma then blank at the end", u"a, ", false, u'"', {u"a"}},
      {"comma at the very end", u"a,", false, u'"', {u"a", u""}},
      {"blank splits", u"a b", false, u'"', {u"a", u"b"}},
      {"strict keeps blanks", u" a b ,c", true, u'"', {u" a b ", u"c"}},
      {"unclosed quote runs to the end", u"\"a,b c", false, u'"', {u"a,b c"}},
      {"doubled quote inside", u"\"x\"\"y\",z", false, u'"', {u"x\"y", u"z"}},
      {"text ends at code 0", String(u"a,b\0c,d", 7), false, u'"', {u"a", u"b"}},
      {"no quote char: quotes are text", u"\"a\",b", false, 0, {u"\"a\"", u"b"}},
      {"leading blanks skipped", u"  ,a", false, u'"', {u"", u"a"}},
      {"two delimiters", u"a,,b", false, u'"', {u"a", u"", u"b"}},
      {"quoted then text glued", u"\"a\"b,c", false, u'"', {u"a", u"b", u"c"}},
  };
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->SetStrictDelimiter(r.strict);
    l->SetQuoteChar(r.quote);
    l->SetDelimitedText(r.text);
    EXPECT_EQ(l->ToStringArray(), r.items) << r.what;
    EXPECT_EQ(l->ToDataValuesArray(), TArray<Integer>(r.items.size())) << r.what;
  }
}

TEST(NxStringsTextRules, CommaTextUsesCommaAndQuoteAndPutsTheSettingsBack) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetDelimiter(u';');
  l->SetQuoteChar(u'\'');
  // Read with comma and double quote although the list is set to semicolon and apostrophe, so
  // 'a';d stays one item with its apostrophes.
  l->SetCommaText(u"\"b c\",'a';d");
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"b c", u"'a';d"}));
  EXPECT_EQ(l->GetDelimiter(), u';');
  EXPECT_EQ(l->GetQuoteChar(), u'\'');
  EXPECT_EQ(l->GetCommaText(), u"\"b c\",'a';d");
  // The second item holds both the delimiter and the quote character, so it is quoted and its two
  // apostrophes are doubled.
  EXPECT_EQ(l->GetDelimitedText(), u"'b c';'''a'';d'");
  l->SetTextStr(u"\r\n");
  EXPECT_EQ(l->GetCommaText(), u"\"\"");
  // Without a quote character the single empty item cannot be marked, and the text comes out
  // empty.
  l->SetQuoteChar(0);
  EXPECT_EQ(l->GetDelimitedText(), u"");
  l->SetTextStr(u"\r\nx\r\n");
  EXPECT_EQ(l->GetDelimitedText(), u";x");
  // Control characters force quotes unless delimiting is strict.
  l->SetQuoteChar(u'"');
  l->SetTextStr(String(u"a\tb\r\nc\x01", 7));
  EXPECT_EQ(l->GetDelimitedText(), String(u"\"a\tb\";\"c\x01\""));
  l->SetStrictDelimiter(true);
  EXPECT_EQ(l->GetDelimitedText(), String(u"a\tb;c\x01", 6));
}

TEST(NxStringsTextRules, LineTextReadings) {
  struct Row {
    const char* what;
    // With CRLF as the break, a CR, an LF or the pair ends a line; another non-empty break is
    // matched exactly, from left to right. In "aaa" the break "aa" matches at 0 and gives an empty
    // item, and the remaining "a" is the second.
    String lineBreak;
    String text;
    TArray<String> items;
  } rows[] = {
      {"LF then CR ends a line and an empty one", u"\r\n", u"a\n\rb", {u"a", u"", u"b"}},
      {"lone CR, lone LF, CRLF", u"\r\n", u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
      {"final break adds nothing", u"\r\n", u"a\r\n", {u"a"}},
      {"two final breaks add one empty", u"\r\n", u"a\r\n\r\n", {u"a", u""}},
      {"code 0 is ordinary", u"\r\n", String(u"a\0b", 3), {String(u"a\0b", 3)}},
      {"empty line break: one item", u"", u"a\r\nb", {u"a\r\nb"}},
      {"custom break, empty pieces kept", u"ab", u"abxabab", {u"", u"x", u""}},
      {"custom break without overlap", u"aa", u"aaa", {u"", u"a"}},
      {"LF break keeps CR", u"\n", u"a\r\nb\r", {u"a\r", u"b\r"}},
      {"empty text", u";", u"", {}},
  };
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->AddData(u"old", 7);
    l->SetLineBreak(r.lineBreak);
    l->SetTextStr(r.text);
    EXPECT_EQ(l->ToStringArray(), r.items) << r.what;
    EXPECT_EQ(l->ToDataValuesArray(), TArray<Integer>(r.items.size())) << r.what;
  }
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->SetTextStr(u"a\nb");
  // The break is applied when the text is built, so changing it alters the output and not the
  // items. A break that is not empty also follows the last item.
  l->SetLineBreak(u"");
  EXPECT_EQ(l->GetTextStr(), u"ab");
  l->SetLineBreak(u"--");
  EXPECT_EQ(l->GetTextStr(), u"a--b--");
}

TEST(NxStringsTextRules, NameValueWrites) {
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  l->AddData(u"plain", 1);
  l->AddData(u"k=v", 2);
  // The split is at the first separator, so the value may itself hold one: name K2, value w=x.
  l->AddData(u"K2=w=x", 3);
  EXPECT_EQ(l->GetValue(u"K2"), u"w=x");
  EXPECT_EQ(l->GetValue(u"k2"), u"w=x");  // found under the list's comparison
  EXPECT_EQ(l->GetName(0), u"");
  EXPECT_EQ(l->GetValueFromIndex(0), u"");
  // Index -1 is accepted here and gives an empty value, whereas GetName raises for it.
  EXPECT_EQ(l->GetValueFromIndex(-1), u"");
  EXPECT_THROW(l->GetValueFromIndex(3), EStringListError);
  EXPECT_THROW(l->GetName(-1), EStringListError);
  EXPECT_THROW(l->GetName(3), EStringListError);
  l->SetNameValueSeparator(u':');
  // The line "plain" has no name, so its whole text gives way to an empty name, the separator and
  // the value; its data stays.
  l->SetValueFromIndex(0, u"z");
  EXPECT_EQ(l->GetString(0), u":z");
  EXPECT_EQ(l->GetDataValue(0), 1);
  l->SetValueFromIndex(-1, u"n");
  EXPECT_EQ(l->GetString(3), u":n");
  EXPECT_EQ(l->GetDataValue(3), 0);
  l->SetValueFromIndex(-1, u"");
  EXPECT_EQ(l->GetCount(), 4);
  EXPECT_THROW(l->SetValueFromIndex(4, u"q"), EStringListError);
  // An empty value does not spare the index check: 4 is one past the last line and raises here
  // too.
  EXPECT_THROW(l->SetValueFromIndex(4, u""), EStringListError);
  l->SetValue(u"new", u"");
  EXPECT_EQ(l->GetCount(), 4);
  l->SetNameValueSeparator(u'=');
  // With = back in force the line k=v is found again, and the empty value deletes it together with
  // its data 2.
  l->SetValue(u"k", u"");
  EXPECT_EQ(l->ToStringArray(), (TArray<String>{u":z", u"K2=w=x", u":n"}));
  EXPECT_EQ(l->ToDataValuesArray(), (TArray<Integer>{1, 3, 0}));
  l->SetValueFromIndex(1, u"");
  EXPECT_EQ(l->ToDataValuesArray(), (TArray<Integer>{1, 0}));

  // A sorted list refuses the write with the list's text, and is left as it was.
  auto s = CFxCollectionsFactory<Integer>::NewStrings();
  s->AddData(u"b=1", 5);
  s->SetSorted(true);
  try {
    s->SetValue(u"a", u"x");
    ADD_FAILURE() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
  }
  EXPECT_EQ(s->ToStringArray(), (TArray<String>{u"b=1"}));
  EXPECT_EQ(s->ToDataValuesArray(), (TArray<Integer>{5}));
}

TEST(NxStringsTextRules, WholeTextEventsAndSortedDuplicates) {
  for (int road = 0; road < 2; ++road) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    l->AddData(u"old", 1);
    std::vector<char> trace;
    // Attached after the first add, so the trace holds just the events of the replacement.
    l->SetOnChanging([&](TObject*) { trace.push_back('-'); });
    l->SetOnChange([&](TObject*) { trace.push_back('+'); });
    if (road == 0) {
      l->SetCommaText(u"a,b");
    } else {
      TBytesStream s(TBytes{'a', '\r', '\n', 'b'});
      l->LoadFromStream(&s);
    }
    EXPECT_EQ(l->ToStringArray(), (TArray<String>{u"a", u"b"}));
    // Replacing one item by two gives three closed pairs, none nested in another. Setting empty
    // text on an empty list, further down, still gives one pair.
    EXPECT_EQ(trace, (std::vector<char>{'-', '+', '-', '+', '-', '+'})) << road;
  }
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  std::vector<char> trace;
  l->SetOnChanging([&](TObject*) { trace.push_back('-'); });
  l->SetOnChange([&](TObject*) { trace.push_back('+'); });
  l->SetTextStr(u"");
  EXPECT_EQ(trace, (std::vector<char>{'-', '+'}));

  auto s = CFxCollectionsFactory<Integer>::NewStrings();
  s->SetSorted(true);
  s->SetDuplicates(dupError);
  try {
    // The items go in one by one: c, then a before it, then the second c raises. Nothing is rolled
    // back, so a and c stay and b is not reached.
    s->SetCommaText(u"c,a,c,b");
    ADD_FAILURE() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
  }
  EXPECT_EQ(s->ToStringArray(), (TArray<String>{u"a", u"c"}));
  s->SetDuplicates(dupIgnore);
  s->SetCommaText(u"c,a,c,b");
  EXPECT_EQ(s->ToStringArray(), (TArray<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(s->ToDataValuesArray(), TArray<Integer>(3));
}

TEST(NxStringsTextRules, LoadEncodingChoice) {
  struct Row {
    const char* what;
    TBytes bytes;
    // An encoding given here wins over the mark: FF FE 78 00 read as big-endian becomes the two
    // characters U+FFFE and U+7800. With null the mark decides, and without a mark the list's
    // default.
    TEncoding* given;
    TEncoding* def;
    TArray<String> items;
    unsigned codePage;
  } rows[] = {
      {"UTF-16BE mark", {0xFE, 0xFF, 0, 'a', 0, '\n', 0x01, 0x0D}, nullptr, nullptr, {u"a", u"\u010D"}, 1201},
      {"UTF-16LE mark", {0xFF, 0xFE, 'a', 0}, nullptr, nullptr, {u"a"}, 1200},
      {"no mark: default UTF-8 keeps its mark unread", {0xC4, 0x8D}, nullptr, TEncoding::UTF8(), {u"\u010D"}, 65001},
      {"given encoding skips its own mark", {0xEF, 0xBB, 0xBF, 'x'}, TEncoding::UTF8(), nullptr, {u"x"}, 65001},
      {"given encoding, other mark is text", {0xFF, 0xFE, 'x', 0}, TEncoding::BigEndianUnicode(), nullptr, {u"\uFFFE\u7800"}, 1201},
      {"empty stream", {}, nullptr, nullptr, {}, 1250},
  };
  for (const Row& r : rows) {
    auto l = CFxCollectionsFactory<Integer>::NewStrings();
    if (r.def) l->SetDefaultEncoding(r.def);
    TBytesStream s(r.bytes);
    l->LoadFromStream(&s, r.given);
    EXPECT_EQ(l->ToStringArray(), r.items) << r.what;
    // ASSERT leaves the test here on null, before the next line reads through the pointer.
    ASSERT_NE(l->GetEncoding(), nullptr) << r.what;
    EXPECT_EQ(l->GetEncoding()->GetCodePage(), r.codePage) << r.what;
  }
  // An empty list writes only the mark.
  auto l = CFxCollectionsFactory<Integer>::NewStrings();
  TBytesStream out;
  l->SaveToStream(&out, TEncoding::Unicode());
  // Just the first Size() bytes count, as the buffer behind a TBytesStream can be longer than what
  // was written.
  EXPECT_EQ(TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size()), (TBytes{0xFF, 0xFE}));
}

}  // namespace
