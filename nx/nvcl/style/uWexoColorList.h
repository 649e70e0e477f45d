// The named colour table ("acl_" names) and its colour-list files (".acl"): text lines with
// "//" comments, optional set prefixes ("1|"), a "[colors]" section of name=value entries,
// values as #RRGGBB, "r, g, b" or a single number, "systemcolor:"/"stylecolor:" names answered
// by the active style, and "@name" references to names stored before. Names are kept in lower
// case (the three sampled edit-button colours keep theirs) and compared without case.
#pragma once

#include "base/lib/Core/frame/context/iWEXOStylesACe.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/widgets/kernel/Themes.h"

#include <map>

namespace nx_nvcl {

class TNxWexoColorTable {
 public:
  // True and the colour when the name is stored (case ignored).
  bool Find(const String& AName, nx_graphics::TColor& AColor) const;
  // The stored colour; an unknown name answers white, or raises ENxWEXOColorNotDefined when
  // AStrict (a style setting has completed).
  nx_graphics::TColor Lookup(const String& AName, bool AStrict) const;
  // Stores AColor under AName, replacing the value of a name already stored.
  void SetColorValue(const String& AName, nx_graphics::TColor AColor);
  void Clear() { fColors.clear(); }
  int Count() const { return static_cast<int>(fColors.size()); }
  // The names as stored, in the table's order.
  std::vector<String> Names() const;

  // The colours the style gives the combo box's drop-down button (normal, disabled, hot),
  // stored as "acl_EditButtonNormal", "acl_EditButtonDisabled" and "acl_EditButtonHot".
  void SampleEditButtonColors(nx_widgets::TCustomStyleServices& AStyle);
  // The colour of pixel (1, 1) of the element drawn 20×20 into a 2×2 bitmap.
  static nx_graphics::TColor SampleElementColor(nx_widgets::TCustomStyleServices& AStyle,
                                                const nx_widgets::TThemedElementDetails& ADetails);

  // Reads a colour list: lines of the set AColorForACL (and lines without a prefix) inside
  // the "[colors]" section. A reference to an unknown name stores white, or raises when
  // AStrict; the lines above it stay stored.
  void ReadLines(const TStrings& ALines, int AColorForACL, bool AStrict, nx_widgets::TCustomStyleServices& AStyle);
  void ReadStream(TStream& AStream, int AColorForACL, bool AStrict, nx_widgets::TCustomStyleServices& AStyle);
  // A missing file raises ECannotLoadACL with the path; the file is opened shared.
  void ReadFile(const String& AFileName, int AColorForACL, bool AStrict, nx_widgets::TCustomStyleServices& AStyle);

  // A colour value: "systemcolor:" name, "stylecolor:" name, #RRGGBB, or up to three numbers
  // separated by commas (r, g, b; a single number is the colour itself). Whatever does not
  // convert adds nothing; the value is never reported.
  static nx_graphics::TColor ParseColorValue(const String& AValue, nx_widgets::TCustomStyleServices& AStyle);

 private:
  void ReadColorEntry(const String& ALine, bool AStrict, nx_widgets::TCustomStyleServices& AStyle);

  struct TEntry {
    String Name;
    nx_graphics::TColor Color;
  };
  std::map<String, TEntry> fColors;  // keyed by the name in lower case (letters outside ASCII too)
};

}  // namespace nx_nvcl
