// The colour lists: the line rules, the value grammar, references, set prefixes, the
// lookup before and after a style setting, and the missing file.
#include "nx/nvcl/style/uWexoColorList.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace wexo_color_list_test {

using nx_graphics::RGB;
using nx_graphics::TColor;
using nx_graphics::TRect;
using nx_nvcl::TNxWexoColorTable;

// Answers clBtnFace and "panel" with colours of its own and draws each drop-down button
// state in a colour of its own.
class TColorListTestStyle : public nx_widgets::TUxThemeStyle {
 public:
  // The grey fallback is no expected value in the table of cases, so a wrongly resolved system
  // colour shows up as a mismatch.
  TColor GetSystemColor(TColor AColor) override { return AColor == nx_graphics::clBtnFace ? RGB(1, 2, 3) : 0x777777; }
  // Colours other than the panel's get 9, 9, 9, which lets a case prove that an unknown style name
  // still asks the style instead of yielding a constant.
  TColor GetStyleColor(nx_widgets::TStyleColor AColor) override {
    return AColor == nx_widgets::scPanel ? RGB(4, 5, 6) : RGB(9, 9, 9);
  }
  bool DoDrawElement(nx_graphics::TCanvas& ADC, const nx_widgets::TThemedElementDetails& ADetails, const TRect& AR,
                     const TRect*, int) override {
    // The state number becomes the blue part, so a sampled pixel tells which state was drawn.
    // Filling the whole rectangle makes the result independent of the point sampled.
    ADC.Brush.Color = RGB(10, 20, static_cast<uint8_t>(ADetails.State));
    ADC.FillRect(AR);
    return true;
  }
};

// Callers dereference the returned temporary inside the call to ReadLines. The list lives until
// the end of that statement, no longer.
std::unique_ptr<TStringList> LinesOf(const std::vector<String>& ALines) {
  auto lines = std::make_unique<TStringList>();
  for (const auto& line : ALines) lines->Add(line);
  return lines;
}

struct TColorLineCase {
  const char* What;
  std::vector<String> Lines;  // read with "[colors]" before them
  // The set being read. A line starting with a number and a bar counts only if the number equals
  // this one; a line without a prefix counts in any set.
  int ColorForACL;
  String Name;
  // Whether Find should succeed. If false, Expected is not compared and its 0 is only a filler.
  bool Stored;
  // Red sits in the lowest byte, so #0000FF in a file becomes 0xFF0000 here, while a plain number
  // such as 0xff is taken as it stands and means red.
  TColor Expected;
};

TEST(WexoColorList, EveryExampleLineAsOneTable) {
  const TColor a = RGB(255, 0, 0);
  // Parts are summed with multipliers 1, 256 and 65536, and only a part that converts moves on to
  // the next multiplier: 255,x,7 gives 255 + 7 * 256 = 2047. The sum wraps at 32 bits: 2147483647
  // * 256 leaves 0xFFFFFF00, and adding 0x7FFFFFFF leaves 0x7FFFFEFF. A value that cannot be read
  // is still stored, as 0, whereas a reference that finds nothing is stored as white.
  const std::vector<TColorLineCase> cases = {
      {"hash colour, name asked in any case", {u"acl_a = #FF0000"}, 0, u"ACL_A", true, a},
      {"r, g, b", {u"acl_b=255, 128, 0"}, 0, u"acl_b", true, 0x0080FF},
      {"a single hexadecimal number", {u"acl_b=0xff"}, 0, u"acl_b", true, 0x0000FF},
      {"a single decimal number", {u"acl_b=16711680"}, 0, u"acl_b", true, 0xFF0000},
      {"a dollar number", {u"acl_b=$00ff00"}, 0, u"acl_b", true, 0x00FF00},
      {"a part that does not convert keeps the multiplier", {u"acl_c=255,x,7"}, 0, u"acl_c", true, 255 + 7 * 256},
      {"an empty part ends the reading", {u"acl_c=1,,3"}, 0, u"acl_c", true, 1},
      {"only three parts", {u"acl_c=1,2,3,4"}, 0, u"acl_c", true, 0x030201},
      {"a number past 32 bits does not convert", {u"acl_c=4294967296,1"}, 0, u"acl_c", true, 1},
      {"the 32-bit extremes add up within 32 bits", {u"acl_c=2147483647,2147483647"}, 0, u"acl_c", true,
       0x7FFFFEFF},
      {"the smallest 32-bit number", {u"acl_c=-2147483648"}, 0, u"acl_c", true,
       static_cast<TColor>(0x80000000u)},
      {"short hash value", {u"acl_d=#fff"}, 0, u"acl_d", true, 0},
      {"hash value not hexadecimal", {u"acl_d=#gg0000"}, 0, u"acl_d", true, 0},
      {"characters after the seventh ignored", {u"acl_d=#0000FFzz"}, 0, u"acl_d", true, 0xFF0000},
      {"nothing convertible", {u"acl_d=red"}, 0, u"acl_d", true, 0},
      {"reference", {u"acl_a=#FF0000", u"acl_e=@acl_a"}, 0, u"acl_e", true, a},
      {"reference with doubled @ and trailing words", {u"acl_a=#FF0000", u"acl_e=@@acl_a more"}, 0, u"acl_e", true, a},
      {"reference sees only lines above", {u"acl_e=@acl_a", u"acl_a=#FF0000"}, 0, u"acl_e", true, 0xFFFFFF},
      {"set 1 line read with set 1", {u"1|acl_g=#0000FF"}, 1, u"acl_g", true, 0xFF0000},
      {"set 0 line skipped with set 1", {u"0|acl_g=#00FF00"}, 1, u"acl_g", false, 0},
      {"set 0 line read with set 0", {u"0|acl_g=#00FF00"}, 0, u"acl_g", true, 0x00FF00},
      {"set 1 line skipped with set 0", {u"1|acl_g=#0000FF"}, 0, u"acl_g", false, 0},
      {"line without prefix read in set 1", {u"acl_g=#111111"}, 1, u"acl_g", true, 0x111111},
      {"blank inside the prefix", {u"1 |acl_g=#0000FF"}, 1, u"acl_g", false, 0},
      {"trailing comment", {u"acl_h=#FF0000 // comment"}, 0, u"acl_h", true, a},
      {"comment line", {u"// acl_h=#FF0000"}, 0, u"acl_h", false, 0},
      {"no name", {u"=#FF0000"}, 0, u"", false, 0},
      {"no equals sign", {u"acl_i"}, 0, u"acl_i", false, 0},
      {"later header does not close the section", {u"[other]", u"acl_j=#FF0000"}, 0, u"acl_j", true, a},
      {"last line for a name wins", {u"acl_k=#FF0000", u"acl_k=#00FF00"}, 0, u"acl_k", true, 0x00FF00},
      {"a name outside ASCII asked in another case", {u"acl_čiara=#010203"}, 0, u"ACL_ČIARA", true, RGB(1, 2, 3)},
      {"a name outside ASCII written in capitals", {u"ACL_ŽLTÁ=#010203"}, 0, u"acl_žltá", true, RGB(1, 2, 3)},
      {"blanks after the @ skipped", {u"acl_a=#FF0000", u"acl_e=@ acl_a"}, 0, u"acl_e", true, a},
      {"every @ removed", {u"acl_a=#FF0000", u"acl_e=@acl@_a"}, 0, u"acl_e", true, a},
      {"a reference to no name", {u"acl_e=@"}, 0, u"acl_e", true, 0xFFFFFF},
      {"tabs trimmed", {u"\tacl_t=#010203\t"}, 0, u"acl_t", true, RGB(1, 2, 3)},
      {"blank after the bar", {u"1| acl_p = #010203"}, 1, u"acl_p", true, RGB(1, 2, 3)},
      {"set 10 is not set 1", {u"10|acl_s=#010203"}, 1, u"acl_s", false, 0},
      {"a negative set", {u"-1|acl_s=#010203"}, -1, u"acl_s", true, RGB(1, 2, 3)},
      {"a comment glued to the value", {u"acl_h=#FF0000//x"}, 0, u"acl_h", true, a},
      {"a second equals sign belongs to the value", {u"acl_q==#010203"}, 0, u"acl_q", true, 0},
      {"blanks around the parts", {u"acl_y= 1 , 2 , 3 "}, 0, u"acl_y", true, RGB(1, 2, 3)},
      {"hexadecimal parts", {u"acl_y=$10,0x20,$30"}, 0, u"acl_y", true, RGB(0x10, 0x20, 0x30)},
      {"system colour", {u"acl_l=systemcolor: clBtnFace"}, 0, u"acl_l", true, RGB(1, 2, 3)},
      {"system colour after other text", {u"acl_l=x systemcolor:clbtnface"}, 0, u"acl_l", true, RGB(1, 2, 3)},
      {"unknown system colour name", {u"acl_l=systemcolor:nonsense"}, 0, u"acl_l", true, 0},
      {"style colour", {u"acl_m=stylecolor:Panel"}, 0, u"acl_m", true, RGB(4, 5, 6)},
      {"unknown style colour is the edit's", {u"acl_m=stylecolor:nonsense"}, 0, u"acl_m", true, RGB(9, 9, 9)},
      {"system colour wins over style colour", {u"acl_n=stylecolor:panel systemcolor:clbtnface"}, 0, u"acl_n",
       true, RGB(1, 2, 3)},
  };
  TColorListTestStyle style;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh table for each case, because a name left over from an earlier one could satisfy a
    // lookup or a reference.
    TNxWexoColorTable table;
    // Without this header the lines of the case would be ignored.
    std::vector<String> lines = {u"[colors]"};
    lines.insert(lines.end(), c.Lines.begin(), c.Lines.end());
    // The false lets an unknown reference become white; with true it would raise an error and end
    // the reading.
    table.ReadLines(*LinesOf(lines), c.ColorForACL, false, style);
    // No case expects -1, so a Find that reports success without writing the colour is caught.
    TColor color = -1;
    EXPECT_EQ(table.Find(c.Name, color), c.Stored);
    if (c.Stored) {
      EXPECT_EQ(color, c.Expected);
    }
  }
}

TEST(WexoColorList, SectionAndNames) {
  TColorListTestStyle style;
  TNxWexoColorTable table;
  // The header is recognised despite its blanks and capitals. The last two lines must add nothing:
  // one has no name before the equals sign, the other has no equals sign at all.
  table.ReadLines(*LinesOf({u"acl_before=#FF0000", u"  [COLORS]  ", u"ACL_Mixed = #010203", u"=x", u" [other]"}), 0,
                  false, style);
  TColor color;
  EXPECT_FALSE(table.Find(u"acl_before", color)) << "lines before the section are ignored";
  // Names from files are stored in lower case.
  EXPECT_EQ(table.Names(), std::vector<String>{u"acl_mixed"});
  EXPECT_EQ(table.Lookup(u"acl_MIXED", true), RGB(1, 2, 3));
  // A section line with a set prefix opens the section for that set only.
  for (int set : {0, 1}) {
    TNxWexoColorTable prefixed;
    // For set 0 the header itself is skipped, so the section never opens and acl_r is lost
    // although it carries no prefix.
    prefixed.ReadLines(*LinesOf({u"1|[colors]", u"acl_r=#010203"}), set, false, style);
    EXPECT_EQ(prefixed.Find(u"acl_r", color), set == 1) << set;
  }
}

TEST(WexoColorList, UnknownNamesWhiteBeforeAStyleAndAnErrorAfter) {
  TColorListTestStyle style;
  TNxWexoColorTable table;
  // The second argument says whether a style has been set: false answers white for an unknown
  // name, true raises.
  EXPECT_EQ(table.Lookup(u"acl_missing", false), 0xFFFFFF);
  EXPECT_THROW(table.Lookup(u"acl_missing", true), ENxWEXOColorNotDefined);
  // Needs no failure branch for a missing exception, since the check above has already shown that
  // this kind of lookup throws.
  try {
    table.Lookup(u"acl_Missing", true);
  } catch (const ENxWEXOColorNotDefined& e) {
    // The message repeats the name in the case it was asked in, not in the lower case used for
    // names from files.
    EXPECT_EQ(e.Message(), u"Nebola nájdená žiadna definícia farby acl_Missing v štýlovom ACL súbore ani v súbore "
                           u"východiskových farieb (default.acl).");
  }
  // A reference to an unknown name stores white before a style setting ...
  table.ReadLines(*LinesOf({u"[colors]", u"acl_f=@acl_missing"}), 0, false, style);
  // Does not raise even with true, because white was stored under acl_f while reading and is now
  // an ordinary entry.
  EXPECT_EQ(table.Lookup(u"acl_f", true), 0xFFFFFF);
  // ... and raises after it, keeping the lines above and reading nothing below.
  TNxWexoColorTable strict;
  // Lines take effect one by one from the top, so acl_1 is already stored when the reference
  // fails, and nothing is rolled back.
  EXPECT_THROW(strict.ReadLines(*LinesOf({u"[colors]", u"acl_1=#FF0000", u"acl_f=@acl_missing", u"acl_2=#00FF00"}), 0,
                                true, style),
               ENxWEXOColorNotDefined);
  TColor color;
  EXPECT_TRUE(strict.Find(u"acl_1", color));
  EXPECT_FALSE(strict.Find(u"acl_2", color));
}

TEST(WexoColorList, SampledButtonColoursKeepTheirNamesAndFilesOverrideThem) {
  TColorListTestStyle style;
  TNxWexoColorTable table;
  // Has the style draw the button states and stores the resulting colours under three fixed names,
  // before any list is read.
  table.SampleEditButtonColors(style);
  const auto normal = table.Lookup(u"acl_editbuttonnormal", true);
  const auto disabled = table.Lookup(u"acl_EditButtonDisabled", true);
  const auto hot = table.Lookup(u"acl_EditButtonHot", true);
  EXPECT_EQ(normal, RGB(10, 20, style.GetElementDetails(nx_widgets::tcDropDownButtonNormal).State));
  EXPECT_EQ(disabled, RGB(10, 20, style.GetElementDetails(nx_widgets::tcDropDownButtonDisabled).State));
  EXPECT_EQ(hot, RGB(10, 20, style.GetElementDetails(nx_widgets::tcDropDownButtonHot).State));
  // Guards the three checks above: if the states shared a number, mixing them up would go
  // unnoticed.
  EXPECT_NE(normal, hot);
  // Unlike names read from a list, the sampled ones keep their capitals. They are expected in
  // alphabetical order.
  EXPECT_EQ(table.Names(),
            (std::vector<String>{u"acl_EditButtonDisabled", u"acl_EditButtonHot", u"acl_EditButtonNormal"}));
  // The lower-case name must hit the sampled entry and replace its colour instead of adding a
  // second one. #000001 has only blue 1, hence 0x010000.
  table.ReadLines(*LinesOf({u"[colors]", u"acl_editbuttonhot=#000001"}), 0, true, style);
  EXPECT_EQ(table.Lookup(u"acl_EditButtonHot", true), 0x010000);
}

TEST(WexoColorList, FilesAreReadSharedAndAMissingOneNamesItsPath) {
  nx_test::TTempFolder folder("nxacl");
  // Starts with a UTF-8 byte order mark, which has to be dropped or the header would not match,
  // and uses CRLF line ends. The bytes C5 BE are the letter ž, so the last name also checks the
  // decoding. A hexadecimal escape swallows all hexadecimal digits after it, so the character that
  // follows must not be one.
  folder.Write("list.acl", "\xEF\xBB\xBF[colors]\r\nacl_z=#102030\r\nacl_\xC5\xBE=1\r\n");
  TColorListTestStyle style;
  TNxWexoColorTable table;
  table.ReadFile(folder.PathOf("list.acl"), 0, false, style);
  EXPECT_EQ(table.Lookup(u"acl_z", true), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(table.Lookup(u"acl_ž", true), 1);
  // Only the path is built; nothing is written there, so the file does not exist.
  const String missing = folder.PathOf("default.acl");
  try {
    // A missing file raises even though the false would tolerate unknown names; that flag does not
    // cover loading.
    table.ReadFile(missing, 0, false, style);
    FAIL() << "no error";
  } catch (const ECannotLoadACL& e) {
    // The error must end with the full path as passed in, so the user can see which file was
    // expected.
    EXPECT_EQ(e.Message(), u"Nemôžem nahrať ACL súbor " + missing);
  }
}

}  // namespace wexo_color_list_test
