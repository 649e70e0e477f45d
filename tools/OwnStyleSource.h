// The text source of the program's own look and what is made of it: the style file (".vsf")
// and the named colour lists (".acl"). The source is kept in the repository
// (styles/WEXO_Zuk.style); the build runs nxstylegen over it.
//
// The source is read line by line; "//" starts a comment (outside quoted texts). A line at
// column 0 opens a block, indented lines belong to it:
//
//   palette                     Name = #RRGGBB           colours named once, used as {Name}
//   header                      Name | Author | AuthorEMail | AuthorURL | Version |
//                               Description = text
//   colors                      <colour name of the style's table> = colour
//   syscolors                   <system colour identifier> = colour
//   fonts                       <font name of the style's table> = face, size, colour[, bold]
//                               ("*" sets every font; later lines set single ones)
//   picture <Name> <W> <H>      fill colour | border colour [width] | corners key |
//                               glyph check|dot|down|up|left|right|dash|cross|box colour
//                               [inset]
//   object <Name>: <Class>      the object's properties in the component text notation
//     object <Child>: <Class>   ("Color = {Face}", "Kind = skClient", "Font.Color = {Ink}");
//     end                       "<Link> = @Picture" links the whole picture; nested objects
//   end                         are children
//   acl <file name>             the lines of a colour list, written as they stand, with
//                               {Name} as #RRGGBB
//
// A colour is #RRGGBB, {Name} of the palette or a colour identifier (clNone, clWhite...).
// Every fault names the line: EOwnStyleSource.
#pragma once

#include "nx/styles/uVclStyles.h"

#include <map>
#include <string>
#include <vector>

NX_DECLARE_EXCEPTION(EOwnStyleSource, Exception);

class TOwnStyleSource {
 public:
  // Reads the source text (UTF-8); faults raise EOwnStyleSource with the line number.
  void Parse(const std::string& AText);

  // The style built from the source (header, tables, pictures, objects).
  void Build(nx_styles::TSeStyleSource& ASource) const;
  // The colour lists, by file name, with the palette put in.
  const std::map<String, String>& ColorLists() const { return fLists; }
  const std::map<String, nx_graphics::TColor>& Palette() const { return fPalette; }

  // Writes the style file "<folder>/<style name>.vsf" and every colour list into AFolder
  // (made when missing), then reads the style file back to check it. Answers the files
  // written.
  std::vector<String> WriteFiles(const String& AFolder) const;

 private:
  struct TLine {
    int Number;
    int Indent;
    String Text;  // without the comment, trimmed at the right
  };
  struct TPicture {
    int Line = 0;
    String Name;
    int Width = 0, Height = 0;
    nx_graphics::TColor Fill = nx_graphics::clWhite;
    nx_graphics::TColor Border = nx_graphics::clNone;
    int BorderWidth = 1;
    bool KeyCorners = false;
    String Glyph;
    nx_graphics::TColor GlyphColor = nx_graphics::clBlack;
    int GlyphInset = 3;
  };
  struct TObjectDef {
    int Line;
    String Name, ClassName;
    std::vector<TLine> Properties;
    std::vector<TObjectDef> Children;
  };
  struct TFontDef {
    String Face;
    int Size;
    nx_graphics::TColor Color;
    bool Bold;
  };

  [[noreturn]] static void Fail(int ALine, const String& AText);
  nx_graphics::TColor Colour(int ALine, StringView AText) const;
  // {Name} of the palette as AFormat wants it ("$00BBGGRR" or "#RRGGBB").
  String PutPalette(int ALine, const String& AText, bool AHash) const;
  size_t ParseObject(const std::vector<TLine>& ALines, size_t AIndex, TObjectDef& AObject);
  void BuildObject(nx_styles::TSeStyleSource& ASource, const TObjectDef& ADef,
                   nx_styles::TSeStyleObject* AParent) const;
  void PaintPicture(nx_styles::TSeStyleSource& ASource, const TPicture& APicture) const;

  String fStyleName = u"WEXO_Zuk";
  std::map<String, String> fHeader;
  std::map<String, nx_graphics::TColor> fPalette;
  std::vector<std::pair<String, nx_graphics::TColor>> fColors, fSysColors;
  std::vector<std::pair<String, TFontDef>> fFonts;
  std::vector<TPicture> fPictures;
  std::vector<TObjectDef> fObjects;
  std::map<String, String> fLists;
};
