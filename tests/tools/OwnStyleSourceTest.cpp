// The source of the program's own look: what a small source builds (palette colours in the
// objects' properties and in the colour lists, picture links with the picture's size,
// nested objects, tables, painted pictures), the files written and read back, and the
// faults, each named with its line.
#include "tools/OwnStyleSource.h"

#include "platform/files/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace own_style_source_test {

using namespace nx_styles;
using nx_graphics::RGB;

// Feeds style source text to TOwnStyleSource and checks what it makes of it. Parse takes the text;
// Build then fills a TSeStyleSource, ColorLists gives the .acl texts by file name, and WriteFiles
// puts the results on disk. The first two tests share kSmallSource, which has a block of every
// kind except syscolors. The last test uses short faulty sources and runs Parse and Build
// together, since a fault is thrown as EOwnStyleSource from either step.
const char* const kSmallSource =
    "// a small look\n"
    "header\n"
    "  Name = Small\n"
    "  Author = Test\n"
    "palette\n"
    "  Face = #102030\n"
    "  Ink = #0A0B0C\n"
    "colors\n"
    "  Window = {Face}\n"
    "fonts\n"
    "  * = Tahoma, 9, {Ink}\n"
    "  ButtonTextDisabled = Tahoma, 8, #808080, bold\n"
    "picture Knob 10 6\n"
    "  fill {Face}\n"
    "  border #FFFFFF 1\n"
    "  corners key\n"
    "  glyph dash {Ink} 2\n"
    "object Button: TSeStyleObject\n"
    "  Color = {Face}   // a comment after a value\n"
    "  object Face: TSeButtonObject\n"
    "    Width = 10\n"
    "    Bitmap = @Knob\n"
    "    BitmapHot = @Knob\n"
    "  end\n"
    "end\n"
    "acl small.acl\n"
    "  [colors]\n"
    "  acl_Face = {Face}\n"
    "    acl_Indented = #FFFFFF\n";

TEST(OwnStyleSource, ASmallSourceBuildsItsObjectsTablesPicturesAndLists) {
  TOwnStyleSource source;
  source.Parse(kSmallSource);
  TSeStyleSource style;
  source.Build(style);
  EXPECT_EQ(style.StyleName(), u"Small");
  EXPECT_EQ(style.Author(), u"Test");
  EXPECT_EQ(style.Colors().GetColor(ktcWindow), RGB(0x10, 0x20, 0x30));
  // ButtonTextNormal has no line of its own, so its size 9 and the colour {Ink} come from the "*"
  // line.
  EXPECT_EQ(style.Fonts().GetFont(ktfButtonTextNormal).Size(), 9);
  EXPECT_EQ(style.Fonts().GetFont(ktfButtonTextNormal).Color(), RGB(0x0A, 0x0B, 0x0C));
  EXPECT_EQ(style.Fonts().GetFont(ktfButtonTextDisabled).Size(), 8) << "a later line sets a single font";
  EXPECT_EQ(style.Fonts().GetFont(ktfButtonTextDisabled).Style(), unsigned(nx_graphics::fsBold));

  // The nested Face is not counted here; it is reached only through its parent Button.
  ASSERT_EQ(style.ObjectCount(), 1);
  TSeStyleObject* button = style.GetObjectByName(u"Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Color(), RGB(0x10, 0x20, 0x30));
  // dynamic_cast answers null for a null pointer as well, so the assertion below catches both a
  // missing child and one of another class.
  auto* face = dynamic_cast<TSeButtonObject*>(button->FindObjectByName(u"Face"));
  ASSERT_NE(face, nullptr) << "the nested object is a child of the right class";
  EXPECT_EQ(face->Width(), 10);
  EXPECT_EQ(face->Bitmap().Name(), u"Knob");
  // The source gives no rectangle for the link: "@Knob" takes 0, 0, 10, 6 from the line "picture
  // Knob 10 6".
  const TseBitmapLink& link = face->Bitmap();
  EXPECT_EQ((std::vector<int>{link.Left(), link.Top(), link.Right(), link.Bottom()}), (std::vector<int>{0, 0, 10, 6}));
  EXPECT_EQ(face->BitmapHot().Name(), u"Knob");

  // Bitmap and BitmapHot both name Knob, yet the picture is stored once.
  ASSERT_EQ(style.Bitmaps().Count(), 1);
  TseBitmap* knob = style.Bitmaps().GetBitmapByName(u"Knob");
  ASSERT_NE(knob, nullptr);
  // The corner pixel lies on the border too, but "corners key" wins there; its neighbour (1, 0) is
  // border again. The other pixels are compared as alpha, red, green, blue, so #102030 becomes
  // 0xFF102030.
  EXPECT_EQ(knob->Pixel(0, 0), kSeKeyPixel);
  EXPECT_EQ(knob->Pixel(1, 0), 0xFFFFFFFFu) << "the border";
  EXPECT_EQ(knob->Pixel(1, 1), 0xFF102030u) << "the fill";
  EXPECT_EQ(knob->Pixel(4, 2), 0xFF0A0B0Cu) << "the dash across the middle";

  // Asserted first because at() throws for a name that is not in the map.
  ASSERT_EQ(source.ColorLists().count(u"small.acl"), 1u);
  const String list = source.ColorLists().at(u"small.acl");
  // Only the block's own indent of two spaces is taken off: acl_Indented, written with four, keeps
  // two. {Face} is replaced by its colour, and the lines end in CR LF.
  EXPECT_NE(list.find(u"[colors]\r\nacl_Face = #102030\r\n  acl_Indented = #FFFFFF\r\n"), String::npos)
      << StringToUtf8(list);
}

TEST(OwnStyleSource, TheFilesAreWrittenAndReadBack) {
  nx_test::TTempFolder folder("own_style_source");
  TOwnStyleSource source;
  source.Parse(kSmallSource);
  // WriteFiles is called after Parse alone, without a Build by the caller. The first path it
  // answers is the style file, which is loaded back below; the other file is the colour list.
  const std::vector<String> files = source.WriteFiles(folder.PathOf("Styles"));
  ASSERT_EQ(files.size(), 2u);
  TSeStyleSource back;
  back.LoadFromFile(files[0]);
  EXPECT_EQ(back.StyleName(), u"Small");
  ASSERT_NE(back.GetObjectByName(u"Button"), nullptr);
  EXPECT_NE(back.GetObjectByName(u"Button")->FindObjectByName(u"Face"), nullptr);
  EXPECT_TRUE(FileExists(folder.PathOf("Styles/small.acl")));
}

TEST(OwnStyleSource, FaultsNameTheirLine) {
  // An empty Message marks a source that must pass. The two lists with "čierna" belong together:
  // in a comment the word is accepted, in a value it is a fault, reported with the line that opens
  // the list. An object without "end" is likewise reported at its opening line.
  const struct {
    const char* Source;
    const char* Message;
  } cases[] = {
      {"palette\n  Face = #1020\n", "line 2: not a colour: #1020"},
      {"palette\n  Face = #102030\n  Face = #102030\n", "line 3: the palette names Face twice"},
      {"colors\n  Window = {Missing}\n", "line 2: the palette has no colour {Missing}"},
      {"colors\n  Nowhere = #000000\n", "line 2: the style has no colour Nowhere"},
      {"fonts\n  ButtonTextNormal = Tahoma, 0, #000000\n", "line 2: \"face, size, colour[, bold]\" expected"},
      {"picture P 0 4\n", "line 1: \"picture <name> <width> <height>\" expected (1 to 256 pixels)"},
      {"picture P 4 4\n  glyph star #000000\n", "line 2: no glyph star"},
      {"object A: TNoSuchClass\nend\n", "line 1: a name and a style-object class expected"},
      {"object A: TSeStyleObject\n  Color = $00FF00\n", "line 1: the object A has no \"end\""},
      {"object A: TSeStyleObject\n  Bitmap = @Nothing\nend\n", "line 2: no picture Nothing"},
      {"acl colours.txt\n", "line 1: \"acl <file name>.acl\" expected"},
      {"acl a.acl\n  acl_x = #000000 // čierna\n", ""},
      {"acl a.acl\n  acl_x = 'čierna'\n", "line 1: the list a.acl holds a character beyond ASCII"},
      {"  indented\n", "line 1: an indented line outside a block"},
      {"shapes\n", "line 1: palette, header, colors, syscolors, fonts, picture, object or acl expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    TOwnStyleSource source;
    try {
      source.Parse(c.Source);
      TSeStyleSource style;
      source.Build(style);
      // Reached only when neither step threw, so it fails for each case that expects a message and
      // prints that message.
      EXPECT_STREQ(c.Message, "") << "no fault";
    } catch (const EOwnStyleSource& e) {
      EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
    }
  }
  // A property the object's class does not have is reported with the object's line.
  TOwnStyleSource source;
  // Parse stands outside the try because it has to accept the unknown property; only Build may
  // report it.
  source.Parse("object A: TSeStyleObject\n  NoSuchProperty = 1\nend\n");
  TSeStyleSource style;
  try {
    source.Build(style);
    FAIL() << "no fault";
  } catch (const EOwnStyleSource& e) {
    EXPECT_EQ(StringToUtf8(e.Message()).rfind("line 1: the object A: ", 0), 0u) << StringToUtf8(e.Message());
  }
}

}  // namespace own_style_source_test
