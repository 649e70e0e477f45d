// The SQL colouring of the framework's code editor (the profiler's SQL detail forms use it):
// comments "--" to the end of the line and "/* */" over several lines (state 1), strings in
// apostrophes ('' inside), quoted names in double quotes, numbers, the reserved words in bold,
// other names plain and every other character a symbol.
#pragma once

#include "platform/widgets/controls/CodeEdit.h"

namespace nx_nvcl {

class TNxSynSQLSyn : public nx_widgets::TCodeHighlighter {
 public:
  nx_widgets::TCodeTokenAttri CommentAttri{u"Comment", 0x808080, nx_graphics::clNone, nx_graphics::fsItalic};
  nx_widgets::TCodeTokenAttri StringAttri{u"String", 0x000080, nx_graphics::clNone, 0};
  nx_widgets::TCodeTokenAttri DelimitedIdentifierAttri{u"DelimitedIdentifier", 0x008000, nx_graphics::clNone, 0};
  nx_widgets::TCodeTokenAttri KeyAttri{u"Key", nx_graphics::clNone, nx_graphics::clNone, nx_graphics::fsBold};
  nx_widgets::TCodeTokenAttri NumberAttri{u"Number", 0x800000, nx_graphics::clNone, 0};
  nx_widgets::TCodeTokenAttri IdentifierAttri{u"Identifier", nx_graphics::clNone, nx_graphics::clNone, 0};
  nx_widgets::TCodeTokenAttri SymbolAttri_{u"Symbol", nx_graphics::clNone, nx_graphics::clNone, 0};

  // State 1: inside a "/* */" comment.
  int ScanLine(const String& ALine, int AState, std::vector<nx_widgets::TCodeToken>& ATokens) const override;
  const nx_widgets::TCodeTokenAttri* SymbolAttri() const override { return &SymbolAttri_; }
  // Whether AWord (any case) is a reserved word.
  static bool IsKeyword(StringView AWord);
};

}  // namespace nx_nvcl
