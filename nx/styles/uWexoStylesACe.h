// The brand style: the general style services of a loaded style with the details of the own
// look. Defaulted push buttons look pressed; explorer-bar and start-panel requests get a
// plain push button and a plain panel; header sort arrows are small filled triangles in the
// header text colour; push-button captions are drawn through the style's "Button" object,
// line by line in their own alignment; popup-menu item texts are drawn as label texts;
// window captions go through the style's window object with a DPI-corrected title
// rectangle; coloured text labels keep their colour; tool-bar captions with an accelerator
// take the tool item colour that suits the brightness under them; and a failure while
// painting a window part is swallowed (the part is not drawn).
//
// (The style manager extension that loads the style file and makes it active, and the named
// colour lists, belong to this unit too.)
#pragma once

#include "nx/styles/uVclStyles.Services.h"

namespace nx_styles {

// Opens to the style manager what the style services keep to themselves.
class TNxFriendlyCustomStyle : public TNVclCustomStyle {
 public:
  // The style engine's global set-up and tear-down.
  static void CallInitStyleAPI() { RegisterStyleEngineKinds(); }
  static void CallFinalizeStyleAPI() { ReleaseStyleEngineStores(); }
  TSeStyle* GetStyleSource() const { return fSource.get(); }
};

class TNxWexoStyle : public TNxFriendlyCustomStyle {
 public:
  bool DoDrawElement(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& AR, const TRect* AClipRect,
                     int ADPI) override;
  bool DoDrawText(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, TRect& AR, TTextFormat AFlags,
                  const TStyleTextOptions& AOptions, int ADPI) override;
  bool DoGetElementContentRect(TCanvas& ADC, const TThemedElementDetails& ADetails, const TRect& ABoundingRect,
                               TRect& AContentRect, int ADPI) override;
  using TNxFriendlyCustomStyle::GetElementDetails;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedButton ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedExplorerBar ADetail) override;
  TThemedElementDetails GetElementDetails(nx_widgets::TThemedStartPanel ADetail) override;

  // Loads the style file (opened for reading, others may read and write it meanwhile).
  void LoadStyleFromFile(const String& AFileName);

  // The text colour of the normal tool-bar caption with an accelerator over a pixel of
  // AUnder (clNone: unreadable): the normal tool item colour on dark ground (mean of the
  // channels below 140) and where the pixel cannot be read, else the selected one.
  TColor ToolBarAcceleratorColor(TColor AUnder);

 private:
  void DrawSortArrow(TCanvas& ADC, const TRect& AR, int AState);
  bool DrawCaptionWithObjects(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, const TRect& AR,
                              TTextFormat AFlags, TColor ATextColor);
  bool DrawWindowCaption(TCanvas& ADC, const TThemedElementDetails& ADetails, const String& AS, const TRect& AR,
                         TTextFormat AFlags, const TStyleTextOptions& AOptions, int ADPI);
};

// The button text layout: a text record drawn with every centre alignment centred and every
// right alignment right-aligned line by line (DT_CENTER, DT_RIGHT), without word ellipsis.
void DrawButtonText(TSeStyle& AStyle, TCanvas& ACanvas, const TSeTextInfo& AText);

}  // namespace nx_styles
