// The element services of a loaded style: for seventeen elements every question (drawing,
// colours, sizes, margins, texts) goes to one of these classes, which answer from the
// style's colour sources (style colours, style font colours, the style's system colours),
// paint named style objects, or ask the system style (tree and list views, and what a class
// leaves to its plain base). Each class has one shared instance and keeps no state.
#pragma once

#include "nx/styles/uVclStyles.Services.h"

namespace nx_styles {

// The colour moved toward white (AAmount > 0) or black (AAmount < 0) by |AAmount| per cent
// of the distance, each channel, truncated: c + (255 - c) * n / 100, or c + c * n / 100.
TColor ShiftColor(TColor AColor, int AAmount);
// The highlight and shadow routines of the element colours (the amount as the tables give
// it: Lighter(x, 19) lightens, Darker(x, -20) darkens).
inline TColor Lighter(TColor AColor, int AAmount) { return ShiftColor(AColor, AAmount); }
inline TColor Darker(TColor AColor, int AAmount) { return ShiftColor(AColor, AAmount); }

class TUxThemeStyleElements : public nx_widgets::TUxThemeElementServices {};

// The instances FCustomElements refers to.
TCustomElementServices& ListViewElements();
TCustomElementServices& MenuElements();
TCustomElementServices& ToolBarElements();
TCustomElementServices& TreeViewElements();
TCustomElementServices& CategoryButtonElements();
TCustomElementServices& CategoryPanelGroupElements();
TCustomElementServices& CheckListBoxElements();
TCustomElementServices& ControlBarElements();
TCustomElementServices& DataNavButtonElements();
TCustomElementServices& GridElements();
TCustomElementServices& HintElements();
TCustomElementServices& PanelElements();
TCustomElementServices& TabSetElements();
TCustomElementServices& TextLabelElements();
TCustomElementServices& MPlayerButtonElements();
TCustomElementServices& ToggleSwitchElements();
TCustomElementServices& SearchIndicatorElements();

}  // namespace nx_styles
