// The style services of a loaded style: element details per enumeration group, colours,
// fonts, sizes, content rectangles, regions, streams; the element drawing and the element
// services.
#include "nx/styles/uVclStyles.ElementServices.h"
#include "platform/archives/ZLib.h"

#include <limits>
#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;
using namespace nx_widgets;

using D = TThemedElementDetails;

// The kit in the plain style services (not the brand style).
struct TPlainKit {
  TOwned<TNVclCustomStyle> Style;
  // Each kit fills the source of its own style, so a test can set colours or change objects after
  // construction without building the whole style by hand.
  TPlainKit() { BuildKit(Style->Source()); }
};

// Each row pairs the details worked out from an enumeration value with the expected element, part
// and state. Several values fold into one answer: tcBorderFocused and tcBorderHot both give part
// 219 with kedsHot, and tbCheckBoxImplicitHot gives the disabled checked state. A value without a
// part of its own, such as tbCommandLinkHot, keeps its element and comes back with part 0 and
// state 0.
TEST(StyleServices, ElementDetailsOfTheMappedEnumerations) {
  // No kit is built here. The mapping has to come from the enumeration value alone, so it must
  // also work before a style is loaded.
  TOwned<TNVclCustomStyle> s;
  // The initialiser makes all the calls before the first comparison. Part 0 does not always mean
  // an empty answer: tmPopupItemHot and ttbButtonNormal have part 0 but carry a number in the
  // state, so code that reads these details must look at the state too.
  const std::pair<D, D> cases[] = {
      {s->GetElementDetails(tbPushButtonHot), D{teButton, 1, kbdsHot}},
      {s->GetElementDetails(tbPushButtonDefaultedAnimating), D{teButton, 1, kbdsDefault}},
      {s->GetElementDetails(tbRadioButtonCheckedPressed), D{teButton, 2, kcdsCheckedPressed}},
      {s->GetElementDetails(tbCheckBoxMixedDisabled), D{teButton, 3, kcdsMixedDisabled}},
      {s->GetElementDetails(tbCheckBoxImplicitHot), D{teButton, 3, kcdsCheckedDisabled}},
      {s->GetElementDetails(tbCheckBoxExcludedNormal), D{teButton, 3, kcdsUncheckedDisabled}},
      {s->GetElementDetails(tbGroupBoxDisabled), D{teButton, 4, kgdsDisabled}},
      {s->GetElementDetails(tbCommandLinkGlyphDefaulted), D{teButton, 218, ssFocused}},
      {s->GetElementDetails(tbCommandLinkHot), D{teButton, 0, 0}},
      {s->GetElementDetails(tcDropDownButtonLeftPressed), D{teComboBox, 5, kebdsPressed}},
      {s->GetElementDetails(tcBorderFocused), D{teComboBox, 219, kedsHot}},
      {s->GetElementDetails(tcBorderHot), D{teComboBox, 219, kedsHot}},
      {s->GetElementDetails(tcCueBannerDisabled), D{teComboBox, 219, kedsDisabled}},
      {s->GetElementDetails(tcTransparentBackgroundHot), D{teComboBox, 0, 0}},
      {s->GetElementDetails(teEditTextAssist), D{teEdit, 11, kedsNormal}},
      {s->GetElementDetails(teEditTextFocused), D{teEdit, 11, kedsFocused}},
      {s->GetElementDetails(teEditBorderNoScrollDisabled), D{teEdit, 219, kedsNormal}},
      {s->GetElementDetails(teEditBorderNoScrollFocused), D{teEdit, 219, kedsHot}},
      {s->GetElementDetails(tePassword), D{teEdit, 0, 0}},
      {s->GetElementDetails(thHeaderItemRightPressed), D{teHeader, 15, khdsPressed}},
      {s->GetElementDetails(thHeaderSortArrowSortedDown), D{teHeader, 16, 1}},
      {s->GetElementDetails(thHeaderOverflowHot), D{teHeader, 0, 0}},
      {s->GetElementDetails(tpChunkVert), D{teProgress, 52, 0}},
      {s->GetElementDetails(tpFill), D{teProgress, 0, 0}},
      {s->GetElementDetails(trChevronNormal), D{teRebar, 20, 0}},
      {s->GetElementDetails(trChevronVertPressed), D{teRebar, 21, 1}},
      {s->GetElementDetails(tsArrowBtnUpNormal), D{teScrollBar, 29, 201}},
      {s->GetElementDetails(tsArrowBtnLeftHot), D{teScrollBar, 29, 210}},
      {s->GetElementDetails(tsArrowBtnRightDisabled), D{teScrollBar, 29, 216}},
      {s->GetElementDetails(tsArrowBtnDownHover), D{teScrollBar, 0, 0}},
      {s->GetElementDetails(tsThumbBtnVertHot), D{teScrollBar, 31, ksbdsHot}},
      {s->GetElementDetails(tsUpperTrackVertPressed), D{teScrollBar, 35, ksbdsPressed}},
      {s->GetElementDetails(tsGripperHorzHover), D{teScrollBar, 0, 0}},
      {s->GetElementDetails(tsSizeBoxLeftAlign), D{teScrollBar, 38, 1}},
      {s->GetElementDetails(tsUpHorzHot), D{teSpin, 27, 1}},
      {s->GetElementDetails(tsDownHorzDisabled), D{teSpin, 28, 3}},
      {s->GetElementDetails(tsGripperPane), D{teStatus, 23, 0}},
      {s->GetElementDetails(ttTopTabItemBothEdgeFocused), D{teTab, 46, ktidsActive}},
      {s->GetElementDetails(ttTabItemSelected), D{teTab, 39, ktidsActive}},
      {s->GetElementDetails(ttBody), D{teTab, 48, ttBody}},
      {s->GetElementDetails(ttbThumbTopFocused), D{teTrackBar, 57, kttdsFocused}},
      {s->GetElementDetails(ttbThumbTicsVert), D{teTrackBar, 62, 0}},
      {s->GetElementDetails(twCaptionDisabled), D{teWindow, 77, 1}},
      {s->GetElementDetails(twSmallMaxCaptionInactive), D{teWindow, 82, 2}},
      {s->GetElementDetails(twSmallFrameBottomInactive), D{teWindow, 88, 2}},
      {s->GetElementDetails(twCloseButtonPushed), D{teWindow, 94, kwbdsPressed}},
      {s->GetElementDetails(twMDIHelpButtonDisabled), D{teWindow, 100, kwbdsInactive}},
      {s->GetElementDetails(twVertThumbHot), D{teWindow, 104, 0}},
      {s->GetElementDetails(twFrame), D{teWindow, 114, 0}},
      // pass-through, delegated, fixed, not offered
      {s->GetElementDetails(tmPopupItemHot), D{teMenu, 0, 29}},
      {s->GetElementDetails(ttbButtonNormal), D{teToolBar, 0, 2}},
      {s->GetElementDetails(tgCellNormal), D{teGrid, 0, tgCellNormal}},
      {s->GetElementDetails(ttItemDisabled), D{teTreeview, TVP_TREEITEM, ITEM_DISABLED}},
      {s->GetElementDetails(tlListItemNormal), D{teListView, LVP_LISTITEM, ITEM_NORMAL}},
      {s->GetElementDetails(tpDownHorzHot), D{tePage, 0, 0}},
      {s->GetElementDetails(tebHeaderCloseHot), D{teExplorerBar, 0, 0}},
      {s->GetElementDetails(tttBaloonLink), D{teToolTip, 0, 0}}};
  // The rows have no names, so the failure message gives a position counted from 0. Case 0 is
  // tbPushButtonHot and case 1 is tbPushButtonDefaultedAnimating.
  int i = 0;
  for (const auto& [got, want] : cases) {
    EXPECT_EQ(got, want) << "case " << i;
    ++i;
  }
}

// Three lookups are told apart here: the style's own colour and font tables, the system colours,
// and the colour of an element, which reports through its result whether it has an answer and puts
// the colour into c.
TEST(StyleServices, ColoursAndFontsOfTheStyle) {
  TPlainKit kit;
  TNVclCustomStyle& s = *kit.Style;
  EXPECT_EQ(s.Name(), u"Kit");
  EXPECT_TRUE(s.Available());
  EXPECT_EQ(s.GetStyleColor(scButtonNormal), RGB(210, 220, 235));
  EXPECT_EQ(s.GetStyleColor(scButtonHot), RGB(250, 220, 130));
  EXPECT_EQ(s.GetStyleColor(scWindow), RGB(236, 240, 245));
  EXPECT_EQ(s.GetStyleFontColor(sfTextLabelHot), RGB(200, 0, 0));
  EXPECT_EQ(s.GetStyleFontColor(sfHeaderSectionTextNormal), RGB(30, 40, 120));
  EXPECT_EQ(s.GetStyleFontColor(sfTreeItemTextDisabled), RGB(20, 30, 60));
  // The count is the first index past the end of the table. Such an index gets clNone, here and
  // for the fonts below, instead of a read outside the table.
  EXPECT_EQ(s.GetStyleColor(static_cast<TStyleColor>(kStyleColorCount)), clNone);
  EXPECT_EQ(s.GetStyleFontColor(static_cast<TStyleFont>(kStyleFontCount)), clNone);
  // System colours the style does not define come back as asked.
  EXPECT_EQ(s.GetSystemColor(clRed), clRed);
  // The system colour is changed after the kit has been built, and the next two lines expect the
  // new value at once. The services therefore have to read the table at each call and not keep an
  // earlier value.
  kit.Style->Source().SysColors().SetColor(clBtnFace, RGB(1, 2, 3));
  EXPECT_EQ(s.GetSystemColor(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(s.ColorToRGB(clBtnFace), RGB(1, 2, 3));
  EXPECT_EQ(s.ColorToRGB(clRed), clRed);
  // A table entry still naming a system colour (negative) converts to 0.
  EXPECT_EQ(s.ColorToRGB(clWindow), 0);
  // Text colours of elements.
  TColor c = clNone;
  EXPECT_TRUE(s.GetElementColor(s.GetElementDetails(tbPushButtonNormal), ecTextColor, c));
  EXPECT_EQ(c, RGB(20, 30, 60));
  // A push button answers for its text colour but not for its fill colour, so a caller has to test
  // the result before it uses c.
  EXPECT_FALSE(s.GetElementColor(s.GetElementDetails(tbPushButtonNormal), ecFillColor, c));
  // The preset makes an untouched output visible. For kbdsCheckedHot the answer is true while c
  // still holds clLime, so a caller that passes an uninitialised colour could not tell it from a
  // real one.
  c = clLime;
  EXPECT_TRUE(s.GetElementColor(D{teButton, 1, kbdsCheckedHot}, ecTextColor, c));
  EXPECT_EQ(c, clLime);
  EXPECT_TRUE(s.GetElementColor(s.GetElementDetails(tbPushButtonDisabled), ecTextColor, c));
  EXPECT_EQ(c, RGB(140, 140, 140));
  EXPECT_TRUE(s.GetElementColor(s.GetElementDetails(twCaptionActive), ecTextColor, c));
  EXPECT_EQ(c, clWhite);
  // The status bar's part 23 has no text colour to offer. The same part also makes DrawText answer
  // false in TextsMeasureWithoutTheStyle.
  EXPECT_FALSE(s.GetElementColor(D{teStatus, 23, 0}, ecTextColor, c));
  // The state lies ten past kedsFocusedHot, which is no state of the edit. It must be refused, not
  // used as an index.
  EXPECT_FALSE(s.GetElementColor(D{teEdit, 11, kedsFocusedHot + 10}, ecTextColor, c));
  // Without a loaded style nothing is answered.
  TOwned<TNVclCustomStyle> empty;
  EXPECT_FALSE(empty->GetElementColor(D{teButton, 1, kbdsNormal}, ecTextColor, c));
  // Even without a loaded style a plain RGB value such as clRed passes through the conversion
  // unchanged.
  EXPECT_EQ(empty->ColorToRGB(clRed), clRed);
}

TEST(StyleServices, ElementSizesAtResolutions) {
  // The expected sizes scale from the screen resolution to the one asked for, so it is pinned to
  // 96 before anything is measured.
  SetScreenPixelsPerInch(96);
  TPlainKit kit;
  TNVclCustomStyle& s = *kit.Style;
  TRecordingCanvas dc;
  TSize size;
  struct TCase {
    D Details;
    int DPI;
    TSize Size;
  };
  // Captions and check boxes scale while frame edges do not. The caption of 22 becomes 22 * 144 /
  // 96 = 33, and the check box of 13 becomes 13 * 192 / 96 = 26. The edges, parts 83 and 84, stay
  // 4 wide at 144 and at 192. A dimension that the part does not determine is returned as 0.
  const TCase cases[] = {{D{teWindow, 77, 1}, 96, {0, 22}},    {D{teWindow, 77, 1}, 144, {0, 33}},
                         {D{teWindow, 78, 1}, 96, {0, 16}},    {D{teWindow, 83, 1}, 144, {4, 0}},
                         {D{teWindow, 84, 1}, 192, {4, 0}},    {D{teWindow, 85, 1}, 96, {0, 4}},
                         {D{teButton, 3, kcdsCheckedHot}, 96, {13, 13}},
                         {D{teButton, 3, kcdsCheckedHot}, 192, {26, 26}}};
  for (const TCase& c : cases) {
    EXPECT_TRUE(s.GetElementSize(dc, c.Details, nullptr, esActual, size, c.DPI));
    EXPECT_EQ(size, c.Size) << c.Details.Part << " at " << c.DPI;
  }
  // A window part without a size answers false. The value left in size by the loop above is then
  // not an answer.
  EXPECT_FALSE(s.GetElementSize(dc, D{teWindow, 80, 1}, nullptr, esActual, size, 96));

  // A caption of 30 reports 45 at 144 dpi; no check box objects: 13 x 13, 26 x 26 at 192.
  Registered();
  // This style gets a form frame and nothing else, which shows where the sizes come from: the
  // caption height from the frame object, the check box size from a fallback.
  TOwned<TNVclCustomStyle> bare;
  TSeStyleSource& src = bare->Source().CleanCopy();
  Frame(src, u"Form", 30, clNavy);
  // Finish is given the source itself, not the clean copy the objects were added to, and it has to
  // come after the last object. The measurements below go through the finished style.
  Finish(bare->Source());
  EXPECT_TRUE(bare->GetElementSize(dc, D{teWindow, 77, 1}, nullptr, esActual, size, 144));
  EXPECT_EQ(size, (TSize{0, 45}));
  // The left edge keeps its 4 pixels at 144 dpi here as well, although the caption of the same
  // frame grows from 30 to 45.
  EXPECT_TRUE(bare->GetElementSize(dc, D{teWindow, 83, 1}, nullptr, esActual, size, 144));
  EXPECT_EQ(size, (TSize{4, 0}));
  EXPECT_TRUE(bare->GetElementSize(dc, D{teButton, 3, kcdsMixedNormal}, nullptr, esActual, size, 192));
  EXPECT_EQ(size, (TSize{26, 26}));
  // Radio buttons, part 2, share the 13 x 13 fallback with the check boxes of part 3.
  EXPECT_TRUE(bare->GetElementSize(dc, D{teButton, 2, kcdsCheckedFocused}, nullptr, esActual, size, 96));
  EXPECT_EQ(size, (TSize{13, 13}));
}

// The content rectangles of caption buttons depend on the calls made before, so the order of the
// first four calls matters. Moving or removing one of them changes what the next one must return.
TEST(StyleServices, ContentRectanglesRegionsAndTransparency) {
  TPlainKit kit;
  TNVclCustomStyle& s = *kit.Style;
  TRecordingCanvas dc;
  TRect r;
  const TRect window{0, 0, 200, 100};
  // Close, then maximise, then minimise: each laid out with the buttons asked before it.
  EXPECT_TRUE(s.GetElementContentRect(dc, D{teWindow, 94, 0}, window, r));
  // The close button takes the 22 pixels at the right end of the window: 200 - 22 = 178.
  EXPECT_EQ(r, (TRect{178, 0, 200, 22}));
  EXPECT_TRUE(s.GetElementContentRect(dc, D{teWindow, 93, 0}, window, r));
  // The maximise button goes to the left of the close button already placed: its right edge is 178
  // and its left edge 178 - 22 = 156.
  EXPECT_EQ(r, (TRect{156, 0, 178, 22}));
  EXPECT_TRUE(s.GetElementContentRect(dc, D{teWindow, 91, 0}, window, r));
  // The minimise button continues the row from 156 down to 134, so the style has remembered both
  // earlier requests.
  EXPECT_EQ(r, (TRect{134, 0, 156, 22}));
  EXPECT_TRUE(s.GetElementContentRect(dc, D{teWindow, 94, 0}, window, r));  // starts over
  EXPECT_EQ(r, (TRect{178, 0, 200, 22}));
  // Outside the caption buttons, a push button returns the rectangle it was given, with nothing
  // taken off for a border.
  EXPECT_TRUE(s.GetElementContentRect(dc, D{teButton, 1, 0}, TRect{5, 5, 50, 30}, r));
  EXPECT_EQ(r, (TRect{5, 5, 50, 30}));
  // On refusal the output is cleared. The rectangle from the call above must not survive in r, as
  // the next line checks.
  EXPECT_FALSE(s.GetElementContentRect(dc, D{teHeader, 13, 0}, TRect{5, 5, 50, 30}, r));
  EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
  // The search box's content is fixed; the data navigator's too.
  EXPECT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(tsiTextNormal), TRect{100, 100, 300, 140}, r));
  // Neither the position nor the 200 x 40 extent of the rectangle passed in has any influence on
  // the answer, which starts at the origin.
  EXPECT_EQ(r, (TRect{0, 0, 24, 16}));
  EXPECT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(tdnbNextHot), TRect{100, 100, 300, 140}, r));
  EXPECT_EQ(r, (TRect{0, 0, 16, 16}));
  // A caption region: the frame's, here its whole rectangle.
  std::optional<TRegion> region;
  EXPECT_TRUE(s.GetElementRegion(dc, D{teWindow, 77, 1}, TRect{0, 0, 50, 30}, region));
  // Has to be an ASSERT, since the next line dereferences the optional, which would be undefined
  // if it were empty.
  ASSERT_TRUE(region);
  EXPECT_EQ(region->Bounds(), (TRect{0, 0, 50, 30}));
  // A frame edge offers no region, so the result is false. What region still holds from the
  // caption must not be taken for an answer.
  EXPECT_FALSE(s.GetElementRegion(dc, D{teWindow, 83, 1}, TRect{0, 0, 50, 30}, region));
  EXPECT_TRUE(s.HasTransparentParts(D{teScrollBar, 30, 0}));
  EXPECT_FALSE(s.HasTransparentParts(D{teHeader, 13, 0}));
  EXPECT_TRUE(s.HasTransparentParts(s.GetElementDetails(ttbButtonHot)));
}

// A saved style starts with a 13-byte signature. The test writes the kit out, reads its header,
// loads it again, and then tries two inputs that are no style at all.
TEST(StyleServices, StreamsOfAStyle) {
  TPlainKit kit;
  TMemoryStream bytes;
  kit.Style->SaveToStream(bytes);
  // More than 13 bytes means that something follows the signature.
  ASSERT_GT(bytes.Size(), 13);
  // Saving leaves the position at the end of the stream, so it must be set back before the header
  // can be read.
  bytes.SetPosition(0);
  TStyleInfo info;
  EXPECT_TRUE(TNVclCustomStyle::IsValidStyle(bytes, &info));
  EXPECT_EQ(info.Name, u"Kit");
  EXPECT_EQ(info.Version, u"1.0");
  // Reading the header has moved the position on, and loading expects to meet the signature again,
  // so the stream is rewound a second time.
  bytes.SetPosition(0);
  // The call goes through TNxWexoStyle, but the stream holds a plain style. The typeid check below
  // makes sure that the class created follows from the stream and not from the class named in the
  // call.
  std::unique_ptr<TNVclCustomStyle> loaded = TNxWexoStyle::LoadFromStream(bytes);
  ASSERT_TRUE(loaded);
  // typeid gives the dynamic type only for an expression of a polymorphic class type, so it is
  // applied to a reference to the object and not to the pointer.
  const TNVclCustomStyle& loadedStyle = *loaded;
  EXPECT_EQ(typeid(loadedStyle), typeid(TNVclCustomStyle));
  EXPECT_EQ(loaded->Name(), u"Kit");
  // Three bytes are fewer than the signature needs. The answer has to be false, not an exception
  // for a read past the end.
  TBytesStream shortStream(TBytes{'V', 'C', 'L'});
  shortStream.SetPosition(0);
  EXPECT_FALSE(TNVclCustomStyle::IsValidStyle(shortStream));
  // Twenty bytes are enough to read a full signature, but it does not match. Loading then returns
  // a null pointer, so callers have to test the result.
  TBytesStream nothing(TBytes(20, 'x'));
  nothing.SetPosition(0);
  EXPECT_FALSE(TNVclCustomStyle::LoadFromStream(nothing));
}

TEST(StyleServices, FixedPositionsOfCaptionButtons) {
  // The form's maximise button and the tool window's close button keep their places.
  TOwned<TNVclCustomStyle> style;
  // The callback adjusts the objects while the kit is being built. It relies on the form, the tool
  // window and their buttons being there when it runs, because the looked-up pointers are used
  // without a test.
  BuildKit(style->Source(), [](TSeStyleSource& ASource) {
    ASource.GetObjectByName(u"Form")->FindObjectByName(u"Max")->SetFixPosition(true);
    ASource.GetObjectByName(u"ToolWindow")->FindObjectByName(u"Close")->SetFixPosition(true);
  });
  TNVclCustomStyle& s = *style;
  // Two objects are marked, yet four parts answer true: 93 and 97 are the marked buttons, and 95
  // and 78 give the same answer. The form's close button, 94, stays false although the tool
  // window's close button is fixed, so the two frames are kept apart.
  const std::pair<D, bool> cases[] = {
      {D{teWindow, 93, 0}, true},  {D{teWindow, 97, 0}, true},  {D{teWindow, 94, 0}, false},
      {D{teWindow, 95, 0}, true},  {D{teWindow, 78, 1}, true},  {D{teWindow, 91, 0}, false},
      {D{teWindow, 99, 0}, false}, {D{teWindow, 83, 1}, false}, {D{teButton, 1, 0}, false}};
  for (const auto& [details, fixed] : cases) EXPECT_EQ(s.HasElementFixedPosition(details), fixed) << details.Part;
}

TEST(StyleServices, StyleHeadersAreReadWithinBounds) {
  // The header texts of a style stream come from outside: a count that the stream cannot
  // hold, or a body that ends early, fails the reading instead of allocating or reading on.
  auto header = [](std::initializer_list<uint32_t> AWords, const char* ASignature) {
    // Builds a stream in memory with the signature in plain bytes and the given words compressed
    // after it. It is returned rewound, ready for IsValidStyle.
    auto bytes = std::make_unique<TMemoryStream>();
    // Exactly 13 characters are written and the terminating zero is left out; "VCL_STYLE 1.0" is
    // 13 characters long. A signature of another length would shift the compressed body.
    bytes->WriteBuffer(ASignature, 13);
    {
      // The inner block ends the life of the compression stream, which writes out its remaining
      // data when it is destroyed. Without the block the stream would be rewound and returned
      // before the body was complete.
      TZCompressionStream body(bytes.get());
      for (uint32_t w : AWords) body.WriteBuffer(&w, 4);
    }
    bytes->SetPosition(0);
    return bytes;
  };
  TStyleInfo info;
  // Five zero words are read as empty texts. A header with nothing in it is valid and leaves the
  // name empty; it is no error.
  EXPECT_TRUE(TNVclCustomStyle::IsValidStyle(*header({0, 0, 0, 0, 0}, "VCL_STYLE 1.0"), &info));
  EXPECT_EQ(info.Name, u"");
  // The count claims 0x40000000, that is 1,073,741,824 characters, and no data follows. Reading
  // must throw before it tries to allocate that much.
  EXPECT_THROW(TNVclCustomStyle::IsValidStyle(*header({0x40000000u}, "VCL_STYLE 2.0"), &info), Exception);
  // The count says 3, but the word 0x00410041 holds just two 16-bit characters, so the text breaks
  // off before the third.
  EXPECT_THROW(TNVclCustomStyle::IsValidStyle(*header({3, 0x00410041u}, "VCL_STYLE 2.0"), &info), Exception);
  // Without the header wanted only the signature is read.
  EXPECT_TRUE(TNVclCustomStyle::IsValidStyle(*header({0x40000000u}, "VCL_STYLE 2.0")));
}

// ---- element drawing

struct TDrawn {
  TPlainKit Kit;
  TSurface Surface{240, 120, kOpaque};
  // Must stay below Surface: members are initialised in the order of their declaration, and the
  // canvas is constructed on the surface.
  TRasterCanvas Canvas{Surface};
  TNVclCustomStyle& S() { return *Kit.Style; }
};

// The answer and the drawing are checked separately, because true does not mean that something was
// painted. The scroll bar's part 36 and the window's part 114 answer true and make no canvas call,
// while the header's part 16 answers false here and draws nothing either.
TEST(StyleElements, PartsAndTheirAnswers) {
  TDrawn d;
  TRecordingCanvas log(240, 120);
  struct TCase {
    D Details;
    bool Result;
    bool Draws;
  };
  // Scroll bar state 200 lies just below the arrow codes, which start at 201 for the up arrow in
  // its normal state. It is accepted with true but selects no arrow to draw.
  const TCase cases[] = {{D{teStatus, 0, 0}, true, true},      {D{teStatus, 22, 0}, true, true},
                         {D{teStatus, 23, 0}, true, true},     {D{teStatus, 24, 0}, true, true},
                         {D{teHeader, 0, 0}, true, true},      {D{teHeader, 16, 0}, false, false},
                         {D{teScrollBar, 29, 200}, true, false}, {D{teScrollBar, 36, 0}, true, false},
                         {D{teRebar, 20, 0}, true, false},     {D{teTrackBar, 61, 0}, true, false},
                         {D{teWindow, 105, 0}, true, false},   {D{teWindow, 114, 0}, true, false},
                         {D{teClock, 0, 0}, false, false},     {D{teButton, 7, 0}, false, false}};
  for (const TCase& c : cases) {
    // The log collects calls across draws, so it is emptied for each row. Otherwise a part that
    // draws nothing would seem to draw because of the row before it.
    log.Clear();
    EXPECT_EQ(d.S().DrawElement(log, c.Details, TRect{10, 10, 60, 40}, nullptr, 96), c.Result) << c.Details.Part;
    EXPECT_EQ(!log.Calls().empty(), c.Draws) << c.Details.Part << "\n" << log.Log();
  }
}

TEST(StyleElements, WindowPartsPaintTheirPieceOfTheFrame) {
  // Captions and frame edges are drawn in window coordinates and land whole on R; the small
  // caption is the tool window's; caption buttons are the frame's buttons.
  TDrawn d;
  struct TCase {
    int Part, State;
    TRect R;
    TPoint Probe;
    TColor Colour;
  };
  const TColor edge = RGB(60, 80, 120);
  // The probes sit near the borders of R to show that the whole piece arrives there. The left edge
  // is checked at y = 52 and y = 109, close to both ends of 50 to 110, and the right edge at x =
  // 9, the last column of 6 to 10. The close buttons of the form, 94, and of the tool window, 97,
  // have different colours, so a mix-up of the frames would show.
  const TCase cases[] = {{77, 1, {0, 0, 200, 22}, {100, 10}, RGB(50, 90, 150)},
                         {78, 1, {0, 30, 200, 46}, {100, 38}, RGB(70, 110, 160)},
                         {83, 1, {0, 50, 4, 110}, {1, 52}, edge},
                         {83, 1, {0, 50, 4, 110}, {1, 109}, edge},
                         {84, 1, {6, 50, 10, 110}, {9, 109}, edge},
                         {85, 1, {20, 112, 190, 116}, {100, 115}, edge},
                         {94, kwbdsNormal, {210, 0, 232, 22}, {221, 11}, RGB(200, 60, 50)},
                         {93, kwbdsNormal, {210, 30, 232, 52}, {221, 41}, RGB(90, 120, 170)},
                         {97, kwbdsNormal, {210, 60, 232, 82}, {221, 71}, RGB(90, 150, 170)}};
  for (const TCase& c : cases) {
    // The surface is painted white before each row, so the colour at the probe comes from that
    // row's part and not from an earlier one.
    d.Canvas.Brush.Color = clWhite;
    d.Canvas.FillRect(TRect{0, 0, 240, 120});
    EXPECT_TRUE(d.S().DrawElement(d.Canvas, D{teWindow, c.Part, c.State}, c.R, nullptr, 96));
    EXPECT_EQ(d.Canvas.GetPixel(c.Probe.X, c.Probe.Y), c.Colour) << c.Part << " at " << c.Probe.Y;
  }
}

TEST(StyleElements, CaptionAboveTheScreenResolutionIsTheTitleBand) {
  // With a title band the caption at 144 dpi is the band alone; at 96 dpi the caption object.
  TOwned<TNVclCustomStyle> style;
  BuildKit(style->Source(), [](TSeStyleSource& ASource) {
    TSeStyleObject* form = ASource.GetObjectByName(u"Form");
    // A thin band over the caption's top; at high resolution it is stretched over the caption.
    TSeStyleObject* image = Add(ASource, form, u"Image", saNone, skNone, TRect{0, 0, 200, 4});
    // The band covers 4 of the caption's 22 pixels in the frame. That leaves room below it where
    // the caption itself shows, which is what the probes at y = 12 rely on.
    auto* band = Add<TSeBitmapObject>(ASource, image, u"Title", saNone, skNone, TRect{0, 0, 200, 4});
    AddPicture(ASource, u"band", 20, 22, Raw(255, 0, 0), Raw(255, 0, 0));
    // The bitmap refers to its picture by name, so this has to match the name under which
    // AddPicture stored it on the line above.
    band->Bitmap().SetName(u"band");
    band->Bitmap().SetRect(TRect{0, 0, 20, 22});
    band->SetTileStyle(tsStretch);
  });
  // Fixes what counts as above the screen resolution: with 96 here, 144 takes the title band and
  // 96 takes the caption object.
  SetScreenPixelsPerInch(96);
  TSurface surface(200, 40, kOpaque);
  TRasterCanvas canvas(surface);
  EXPECT_TRUE(style->DrawElement(canvas, D{teWindow, 77, 1}, TRect{0, 0, 200, 33}, nullptr, 144));
  // At y = 12 the point is well below the 4 pixels of the band. Red here proves that the band was
  // stretched over the 33 pixels of the caption.
  EXPECT_EQ(canvas.GetPixel(100, 12), clRed);
  EXPECT_TRUE(style->DrawElement(canvas, D{teWindow, 77, 1}, TRect{0, 0, 200, 33}, nullptr, 96));
  // At 96 dpi the band keeps its own height. It is still red at y = 2, and the caption's colour
  // appears at y = 12.
  EXPECT_EQ(canvas.GetPixel(100, 2), clRed);
  EXPECT_EQ(canvas.GetPixel(100, 12), RGB(50, 90, 150));
}

TEST(StyleElements, PartsDrawnOffScreenTakeAnEmptyRectangle) {
  // An empty or inverted place (a form squeezed below its frame) takes nothing and answers
  // true, as for the parts drawn straight onto the canvas.
  TDrawn d;
  TRecordingCanvas log(240, 120);
  // The generic tab turned for the left, right and bottom and the size box are drawn off
  // screen too.
  const D cases[] = {D{teComboBox, 5, kebdsNormal}, D{teWindow, 77, 1},        D{teWindow, 83, 1},
                     D{teWindow, 85, 1},            D{teButton, 1, kbdsNormal},  D{teTab, 40, ktidsNormal},
                     D{teTab, 41, ktidsActive},     D{teTab, 42, ktidsHot},      D{teTab, 45, ktidsNormal},
                     D{teScrollBar, 38, 1}};
  // The three rectangles are inverted in x (30 to 20), inverted in y (30 to 20) and empty at one
  // point. Width or height is then -10 or 0, which must not reach an off-screen bitmap as its
  // size.
  for (const D& details : cases)
    for (const TRect& r : {TRect{30, 10, 20, 30}, TRect{10, 30, 30, 20}, TRect{10, 10, 10, 10}}) {
      // Starting from false keeps the second check honest: if DrawElement throws, the assignment
      // never happens and the row fails there too.
      bool drawn = false;
      EXPECT_NO_THROW(drawn = d.S().DrawElement(log, details, r, nullptr, 96)) << details.Part;
      EXPECT_TRUE(drawn) << details.Part;
    }
}

TEST(StyleElements, ComboButtonStandsOnTheStylesWindowColour) {
  // The drop-down button is painted over the style's window colour, not over what lies
  // under it (this style has no button picture of its own).
  TDrawn d;
  // An unusual colour that the test sets itself, so finding it in the corners can be put down to
  // the style's clWindow and not to the white below.
  d.S().Source().SysColors().SetColor(clWindow, RGB(1, 2, 3));
  d.Canvas.Brush.Color = clWhite;
  d.Canvas.FillRect(TRect{0, 0, 240, 120});
  EXPECT_TRUE(d.S().DrawElement(d.Canvas, d.S().GetElementDetails(tcDropDownButtonNormal), TRect{10, 10, 27, 31}));
  // The rectangle 10,10 to 27,31 excludes its right and bottom border. The corners painted are
  // therefore 10,10 and 26,30, while 27,31 must still be white.
  EXPECT_EQ(d.Canvas.GetPixel(10, 10), RGB(1, 2, 3));
  EXPECT_EQ(d.Canvas.GetPixel(26, 30), RGB(1, 2, 3));
  EXPECT_EQ(d.Canvas.GetPixel(27, 31), clWhite);
}

TEST(StyleElements, ArrowsSpinsAndResolutions) {
  TDrawn d;
  // State 210: the left arrow, hot (the hot picture's face).
  EXPECT_TRUE(d.S().DrawElement(d.Canvas, D{teScrollBar, 29, 210}, TRect{0, 0, 17, 17}));
  // The arrow codes run in groups of four states, starting at 201 with the up arrow. For 210 this
  // gives 210 - 201 = 9 = 2 * 4 + 1: group 2 is the left arrow and state 1 is hot. The object
  // keeps the state after drawing, so it can be read here.
  EXPECT_EQ(d.S().Source().Slot(kosScrollBar)->FindObjectByName(u"LeftButton")->State(), ssHot);
  EXPECT_EQ(d.Canvas.GetPixel(8, 8), RGB(230, 200, 120));
  // Spin 27 and 28: right and left.
  d.S().DrawElement(d.Canvas, D{teSpin, 27, 2}, TRect{20, 0, 37, 17});
  // The spin states count from 0: 1 is hot, 2 pressed and 3 disabled. The spin has no objects of
  // its own in this check; the scroll bar's arrow buttons take the state.
  EXPECT_EQ(d.S().Source().Slot(kosScrollBar)->FindObjectByName(u"RightButton")->State(), ssPressed);
  d.S().DrawElement(d.Canvas, D{teSpin, 28, 3}, TRect{40, 0, 57, 17});
  EXPECT_EQ(d.S().Source().Slot(kosScrollBar)->FindObjectByName(u"LeftButton")->State(), ssDisabled);
  // A push button draws with DPI 0 whatever is asked, a check box with the DPI.
  TSeStyleObject* face = d.S().Source().Slot(kosButton)->FindObjectByName(u"Face");
  // Asks for 144 dpi on purpose. The two lines below check the object after the draw, which must
  // have its normal state and its designed bounds again.
  d.S().DrawElement(d.Canvas, D{teButton, 1, kbdsNormal}, TRect{0, 20, 80, 45}, nullptr, 144);
  EXPECT_EQ(face->State(), ssNormal);
  EXPECT_EQ(face->BoundsRect(), (TRect{0, 0, 12, 12}));  // put back after drawing
  d.S().DrawElement(d.Canvas, D{teButton, 3, kcdsCheckedNormal}, TRect{100, 20, 130, 50}, nullptr, 144);
  TSeStyleObject* checked = d.S().Source().Slot(kosCheckbox)->FindObjectByName(u"Checked");
  // The 13 x 13 box is centred in the 30 x 30 place: (30 - 13) / 2 = 8, so it starts at 108,28 and
  // ends at 121,41. Unlike the push button's face, these bounds remain after drawing.
  EXPECT_EQ(checked->BoundsRect(), (TRect{108, 28, 121, 41}));
  // Chevrons: 20 nothing, 21 the expand button (no tool bar object here: nothing but true).
  EXPECT_TRUE(d.S().DrawElement(d.Canvas, D{teRebar, 21, 0}, TRect{0, 0, 10, 10}));
}

TEST(StyleElements, TextsMeasureWithoutTheStyle) {
  TDrawn d;
  TRecordingCanvas log(240, 120);
  TRect r{0, 0, 0, 0};
  // With tfCalcRect the text is measured into r and the answer is true, although the same part 23
  // refuses to draw a text a few lines below.
  EXPECT_TRUE(d.S().DrawText(log, D{teStatus, 23, 0}, u"Ahoj", r, tfCalcRect, TStyleTextOptions{}));
  EXPECT_GT(r.Right, 0);
  // Measuring has changed r, so drawing gets a fresh rectangle of a known size.
  r = TRect{0, 0, 100, 20};
  EXPECT_FALSE(d.S().DrawText(log, D{teStatus, 23, 0}, u"Ahoj", r, tfLeft, TStyleTextOptions{}));
  EXPECT_TRUE(d.S().DrawText(log, D{teStatus, 22, 0}, u"Ahoj", r, tfLeft, TStyleTextOptions{}));
  TOwned<TNVclCustomStyle> empty;
  // Part 22 draws its text with the kit, so the refusal here comes from the style not being
  // loaded.
  EXPECT_FALSE(empty->DrawText(log, D{teStatus, 22, 0}, u"Ahoj", r, tfLeft, TStyleTextOptions{}));
  // An edge with a content rectangle leaves the inside in it.
  TRect content;
  // A raised edge is two pixels thick on each side. With BF_ADJUST the content of 0 to 20 becomes
  // 2 to 18.
  EXPECT_TRUE(d.S().DrawEdge(log, D{teButton, 1, 0}, TRect{0, 0, 20, 20}, EDGE_RAISED, BF_RECT | BF_ADJUST, &content));
  EXPECT_EQ(content, (TRect{2, 2, 18, 18}));
}

// ---- element services

TEST(StyleElementServices, ColoursFromTheStyleSources) {
  TPlainKit kit;
  TNVclCustomStyle& s = *kit.Style;
  TSeStyleSysColors& sys = kit.Style->Source().SysColors();
  // Three different greys show which system colour was taken. The border is expected to be the
  // face colour as long as face and window differ.
  sys.SetColor(clBtnFace, RGB(10, 10, 10));
  sys.SetColor(clBtnShadow, RGB(20, 20, 20));
  sys.SetColor(clWindow, RGB(30, 30, 30));
  TColor c = clNone;
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(tgCellNormal), ecBorderColor, c));
  EXPECT_EQ(c, RGB(10, 10, 10));
  sys.SetColor(clWindow, RGB(10, 10, 10));  // the face rule: face equals window, take the shadow
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(tgCellNormal), ecBorderColor, c));
  EXPECT_EQ(c, RGB(20, 20, 20));
  // A plain tool button has no fill colour, while the text colour of the checked one, asked next,
  // is answered.
  EXPECT_FALSE(s.GetElementColor(s.GetElementDetails(ttbButtonNormal), ecFillColor, c));
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(ttbButtonChecked), ecTextColor, c));
  EXPECT_EQ(c, RGB(0, 0, 0));
  // Tree items: the item text colour for any colour kind of the normal state.
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(ttItemNormal), ecFillColor, c));
  // The fill colour was asked and the text colour came back. The true result for tree items
  // therefore does not mean that the kind asked for was honoured.
  EXPECT_EQ(c, RGB(20, 30, 60));
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(tmPopupBackground), ecBorderColor, c));
  EXPECT_EQ(c, RGB(40, 60, 90));
  EXPECT_FALSE(s.GetElementColor(s.GetElementDetails(tmPopupGutter), ecTextColor, c));
  // The tab set's selected edge: the gradient base lightened by 19 per cent.
  kit.Style->Source().Colors().SetColor(ktcGenericGradientBase, RGB(100, 200, 0));
  ASSERT_TRUE(s.GetElementColor(s.GetElementDetails(tbsTabSelected), ecEdgeHighLightColor, c));
  // Each channel moves 19 per cent of its distance to 255, with the fraction cut off: 100 + 29 =
  // 129, 200 + 10 = 210 and 0 + 48 = 48.
  EXPECT_EQ(c, RGB(100 + 155 * 19 / 100, 200 + 55 * 19 / 100, 255 * 19 / 100));
}

TEST(StyleElementServices, EdgesWithAContentRectangleAreDrawnOnTheGivenRectangle) {
  // The content rectangle is an answer: whatever it held before, the edge goes on R and the
  // rectangle comes back as R's inside, for the elements with services as for the others.
  TDrawn d;
  // A grid cell, a tool button and a push button: the first two go through the element services,
  // the last does not, and all three must treat the content rectangle alike.
  const D cases[] = {d.S().GetElementDetails(tgCellNormal), d.S().GetElementDetails(ttbButtonNormal), D{teButton, 1, 0}};
  for (const D& details : cases) {
    d.Canvas.Brush.Color = clWhite;
    d.Canvas.FillRect(TRect{0, 0, 240, 120});
    // Starts as an empty rectangle at the origin. If it were read as the place to draw, the edge
    // would miss the probe at 10,20 and the content could not come back as 12 to 28.
    TRect content{};
    EXPECT_TRUE(d.S().DrawEdge(d.Canvas, details, TRect{10, 10, 30, 30}, EDGE_RAISED, BF_RECT | BF_ADJUST, &content));
    EXPECT_EQ(content, (TRect{12, 12, 28, 28})) << details.Element;
    // The first probe lies on the left edge of R and must have changed. The second is the centre,
    // which stays white because the flags ask for the border and not for the middle.
    EXPECT_NE(d.Canvas.GetPixel(10, 20), clWhite) << details.Element;
    EXPECT_EQ(d.Canvas.GetPixel(20, 20), clWhite) << details.Element;
  }
}

TEST(StyleElementServices, LighterAndDarker) {
  // Lighter adds a share of the distance to 255, cut to a whole number: 0 + 127, 100 + 77, and
  // 255, which has nothing left to gain.
  EXPECT_EQ(Lighter(RGB(0, 100, 255), 50), RGB(127, 177, 255));
  // Darker takes its percentage as a negative number. With -20 each channel loses a fifth: 100
  // becomes 80, 255 becomes 204 and 0 stays.
  EXPECT_EQ(Darker(RGB(0, 100, 255), -20), RGB(0, 80, 204));
  EXPECT_EQ(Lighter(RGB(10, 20, 30), 0), RGB(10, 20, 30));
}

TEST(StyleElementServices, MenuSizesAndMarginsScaleWithTheResolution) {
  SetScreenPixelsPerInch(96);
  Registered();
  // A menu bar with a single item is all this style has. The item has four different margins, so a
  // swap of two sides would be noticed.
  TOwned<TNVclCustomStyle> style;
  TSeStyleSource& src = style->Source().CleanCopy();
  TSeStyleObject* bar = Add(src, nullptr, u"MenuBar");
  TSeStyleObject* item = Add(src, bar, u"Item");
  item->SetMarginLeft(3);
  item->SetMarginTop(5);
  item->SetMarginRight(7);
  item->SetMarginBottom(1);
  Finish(style->Source());
  TRecordingCanvas dc;
  TElementMargins m;
  ASSERT_TRUE(style->GetElementMargins(dc, style->GetElementDetails(tmMenuBarItemHot), nullptr, emSizing, m, 96));
  // The margins were set as left 3, top 5, right 7, bottom 1, but the record lists them as left,
  // right, top, bottom. The same values therefore read 3, 7, 5, 1.
  EXPECT_EQ(m, (TElementMargins{3, 7, 5, 1}));
  ASSERT_TRUE(style->GetElementMargins(dc, style->GetElementDetails(tmMenuBarItemHot), nullptr, emSizing, m, 144));
  // Scaled by 144 / 96 the values are 4.5, 10.5, 7.5 and 1.5, and halves are rounded up. Cutting
  // them off or rounding to even would give other numbers.
  EXPECT_EQ(m, (TElementMargins{5, 11, 8, 2}));
  ASSERT_TRUE(style->GetElementMargins(dc, style->GetElementDetails(tmPopupSubMenuNormal), nullptr, emContent, m, 96));
  EXPECT_EQ(m, (TElementMargins{2, 7, 3, 3}));
  EXPECT_FALSE(style->GetElementMargins(dc, style->GetElementDetails(tmPopupSeparator), nullptr, emContent, m, 96));
  TSize size;
  ASSERT_TRUE(style->GetElementSize(dc, style->GetElementDetails(tmPopupItemNormal), nullptr, esActual, size, 144));
  EXPECT_EQ(size, (TSize{11, 32}));
  ASSERT_TRUE(style->GetElementSize(dc, style->GetElementDetails(tmPopupCheckNormal), nullptr, esStretch, size, 96));
  EXPECT_EQ(size, (TSize{16, 16}));
  // A size of 0 x 0 with the answer true differs from the false of tmSeparator below. For the
  // popup separator the kind matters: esActual gives 1 x 6 in
  // FixedContentRectanglesSizesAndMargins.
  ASSERT_TRUE(style->GetElementSize(dc, style->GetElementDetails(tmPopupSeparator), nullptr, esStretch, size, 96));
  EXPECT_EQ(size, (TSize{0, 0}));
  EXPECT_FALSE(style->GetElementSize(dc, style->GetElementDetails(tmSeparator), nullptr, esStretch, size, 96));
}



// The edit's part 12 is drawn in the normal state whatever state is asked; part 11 follows the
// state. A text takes the colour of its options whatever their flags say.
TEST(StyleElements, EditPartsByStateAndTheTextColour) {
  TDrawn d;
  struct TCase {
    int Part, State;
    TColor Centre;
  } cases[] = {{12, kedsNormal, RGB(255, 255, 255)}, {12, kedsHot, RGB(255, 255, 255)},
               {12, kedsDisabled, RGB(255, 255, 255)}, {11, kedsHot, RGB(250, 252, 255)},
               {11, kedsDisabled, RGB(235, 235, 235)}};
  for (const TCase& c : cases) {
    d.Canvas.Brush.Color = clBlack;
    d.Canvas.FillRect(TRect{0, 0, 240, 120});
    EXPECT_TRUE(d.S().DrawElement(d.Canvas, D{teEdit, c.Part, c.State}, TRect{0, 0, 40, 30}, nullptr, 96));
    EXPECT_EQ(d.Canvas.GetPixel(20, 15), c.Centre) << c.Part << "/" << c.State;
  }
  TRecordingCanvas log(240, 120);
  TRect r{0, 0, 100, 20};
  TStyleTextOptions options;
  // The flag that marks the text colour as valid is left out on purpose, and the red must still
  // reach the canvas.
  options.Flags = 0;
  options.TextColor = clRed;
  EXPECT_TRUE(d.S().DrawText(log, D{teEdit, 1, 1}, u"Ahoj", r, tfLeft, options));
  // back() on an empty list is undefined, so the test has to stop here if nothing was drawn.
  ASSERT_FALSE(log.Calls().empty());
  // The log writes colours as hexadecimal with blue first, so red appears as 0000FF.
  EXPECT_NE(log.Calls().back().State.find("font=$0000FF"), std::string::npos) << log.Log();
}

// The red channel names the table, 1 for style colours, 2 for fonts and 3 for system colours, and
// the green channel carries the index. A wrong colour thus tells which entry was read instead. The
// index plus 10 has to stay below 256 to remain readable.
TColor TagColour(int i) { return RGB(1, 10 + i, 0); }
TColor TagFont(int i) { return RGB(2, i, 0); }

// A kit whose style colours, font colours and chosen system colours are replaced by tags. Tests
// then check which table entry an element uses, whatever the kit's own colours are.
struct TTaggedKit {
  TOwned<TNVclCustomStyle> Style;
  TTaggedKit() {
    // The kit has to be built first, since the loops below overwrite the colours it brings along.
    BuildKit(Style->Source());
    auto& s = Style->Source();
    for (int i = 0; i < kSeStyleColorCount; ++i) s.Colors().SetColor(TSeStyleColor(i), TagColour(i));
    for (int f = 0; f < kSeStyleFontCount; ++f) s.Fonts().GetFont(TSeStyleFont(f)).SetColor(TagFont(f));
    // The position in this list is the tag, and TagSystem repeats the list to find it again. Both
    // lists and the 10 in both loops have to change together.
    const TColor sys[] = {clBtnFace, clBtnShadow, clWindow, clWindowFrame, clBtnHighlight, cl3DLight, cl3DDkShadow,
                          clHighlight, clWindowText, clActiveCaption};
    for (int i = 0; i < 10; ++i) s.SysColors().SetColor(sys[i], RGB(3, i, 0));
  }
};
TColor TagSystem(TColor c) {
  const TColor sys[] = {clBtnFace, clBtnShadow, clWindow, clWindowFrame, clBtnHighlight, cl3DLight, cl3DDkShadow,
                        clHighlight, clWindowText, clActiveCaption};
  for (int i = 0; i < 10; ++i)
    if (sys[i] == c) return RGB(3, i, 0);
  // A system colour outside the list has no tag. An expectation that uses one would compare with
  // clNone and could match the preset in got.
  return clNone;
}

// Each row asks one colour kind of one element and names the table entry it must come from. States
// matter as much as kinds: the normal tab fills with the gradient's end and the selected one with
// its base. Rows with Lighter or Darker check an entry that is derived and not used as it is.
TEST(StyleElementServicesRules, ColoursOfEveryTableByStateAndKind) {
  TTaggedKit t;
  TNVclCustomStyle& s = *t.Style;
  struct C { D Details; TElementColor Kind; TColor Expected; const char* Name; };
  const C cases[] = {
      {s.GetElementDetails(tbsBackground), ecFillColor, TagColour(ktcWindow), "tabset bg"},
      {s.GetElementDetails(tbsTabNormal), ecFillColor, TagColour(ktcGenericGradientEnd), "tab normal fill"},
      {s.GetElementDetails(tbsTabNormal), ecTextColor, TagFont(ktfTabTextInactiveNormal), "tab normal text"},
      {s.GetElementDetails(tbsTabNormal), ecEdgeShadowColor, TagColour(ktcGenericGradientBase), "tab normal shadow"},
      {s.GetElementDetails(tbsTabNormal), ecEdgeDkShadowColor, TagColour(ktcGenericGradientEnd), "tab normal dk"},
      {s.GetElementDetails(tbsTabNormal), ecEdgeFillColor, TagSystem(clBtnShadow), "tab normal edgefill"},
      {s.GetElementDetails(tbsTabSelected), ecFillColor, TagColour(ktcGenericGradientBase), "tab sel fill"},
      {s.GetElementDetails(tbsTabSelected), ecTextColor, TagFont(ktfTabTextActiveNormal), "tab sel text"},
      {s.GetElementDetails(tgCellNormal), ecFillColor, TagColour(ktcGrid), "grid fill"},
      {s.GetElementDetails(tgClassicCellNormal), ecTextColor, TagFont(ktfGridItemNormal), "classic cell text"},
      {s.GetElementDetails(tgCellRowSelectedRight), ecTextColor, TagFont(ktfGridItemSelected), "row sel right"},
      {s.GetElementDetails(tgFixedCellNormal), ecBorderColor, TagSystem(clBtnFace), "fixed border"},
      {s.GetElementDetails(tgFixedCellPressed), ecTextColor, TagFont(ktfGridItemFixedPressed), "fixed pressed"},
      {s.GetElementDetails(tgGradientCellSelected), ecGradientColor1, Lighter(TagSystem(clHighlight), 10), "grad sel 1"},
      {s.GetElementDetails(tgGradientCellRowSelectedLeft), ecGradientColor2, Darker(TagSystem(clHighlight), -20), "grad sel 2"},
      {s.GetElementDetails(tgGradientFixedCellNormal), ecGradientColor1, TagColour(ktcGenericGradientBase), "gfixed 1"},
      {s.GetElementDetails(tgGradientFixedCellHot), ecGradientColor2, Lighter(TagColour(ktcGenericGradientEnd), 19), "gfixed hot 2"},
      {s.GetElementDetails(tgGradientFixedCellPressed), ecGradientColor1, TagColour(ktcGenericGradientEnd), "gfixed pressed 1"},
      {s.GetElementDetails(tgClassicCellSelected), ecFillColor, TagSystem(clHighlight), "classic sel fill"},
      {s.GetElementDetails(tgClassicFixedCellNormal), ecBorderColor, TagSystem(clBtnShadow), "classic fixed border"},
      {s.GetElementDetails(tgClassicFixedCellNormal), ecFillColor, TagColour(ktcGenericGradientEnd), "classic fixed fill"},
      {s.GetElementDetails(tgClassicFixedCellHot), ecFillColor, TagColour(ktcGenericGradientBase), "classic fixed hot"},
      {s.GetElementDetails(tcpBackground), ecFillColor, TagColour(ktcCategoryPanelGroup), "cpg bg"},
      {s.GetElementDetails(tcpGradientHeader), ecGradientColor1, TagColour(ktcGenericGradientEnd), "cpg grad 1"},
      {s.GetElementDetails(tcpGradientHeader), ecGradientColor2, TagColour(ktcGenericGradientBase), "cpg grad 2"},
      {s.GetElementDetails(tcpChevronOpenedNormal), ecFillColor, TagFont(ktfCategoryPanelGroupHeaderNormal), "cpg chev"},
      {s.GetElementDetails(tcpChevronClosedPressed), ecFillColor, TagFont(ktfCategoryPanelGroupHeaderHot), "cpg chev p"},
      {s.GetElementDetails(tpPanelBackground), ecFillColor, TagColour(ktcPanel), "panel fill"},
      {s.GetElementDetails(tpPanelBackground), ecTextColor, TagFont(ktfPanelTextNormal), "panel text"},
      {s.GetElementDetails(tpPanelBevel), ecEdgeHighLightColor, TagSystem(clBtnHighlight), "bevel hl"},
      {s.GetElementDetails(tpDockPanelHorzSelected), ecFillColor, Lighter(TagColour(ktcPanel), 50), "dock sel"},
      {s.GetElementDetails(tpDockPanelVertNormal), ecBorderColor, TagSystem(clWindowFrame), "dock border"},
      {s.GetElementDetails(tpDockPanelPinNormal), ecEdgeFillColor, TagFont(ktfButtonTextDisabled), "pin edge fill"},
      {s.GetElementDetails(tpDockPanelCloseNormal), ecEdgeDkShadowColor, TagSystem(clBtnHighlight), "close dk"},
      {s.GetElementDetails(tpDockPanelCloseNormal), ecEdgeHighLightColor, TagSystem(cl3DLight), "close hl"},
      {s.GetElementDetails(tcbBackground), ecFillColor, TagColour(ktcCategoryButtons), "cb bg"},
      {s.GetElementDetails(tcbCategoryNormal), ecEdgeShadowColor, TagColour(ktcCategoryButtonsGradientEnd), "cb cat shadow"},
      {s.GetElementDetails(tcbCategoryNormal), ecGradientColor1, TagColour(ktcCategoryButtonsGradientBase), "cb cat g1"},
      {s.GetElementDetails(tcbCategorySelected), ecGradientColor2, TagColour(ktcGenericGradientBase), "cb sel g2"},
      {s.GetElementDetails(tcbCategorySelected), ecTextColor, TagFont(ktfCatgeoryButtonsCategorySelected), "cb sel text"},
      {s.GetElementDetails(tcbButtonHot), ecBorderColor, TagSystem(clBtnHighlight), "cb hot border"},
      {s.GetElementDetails(tcbButtonSelected), ecTextColor, TagFont(ktfCatgeoryButtonsSelected), "cb btn sel"},
      {s.GetElementDetails(tcbCategoryChevronClosed), ecFillColor, TagFont(ktfCatgeoryButtonsNormal), "cb chev"},
      {s.GetElementDetails(ttlTextLabelNormal), ecTextColor, TagFont(ktfStaticTextNormal), "label"},
      {s.GetElementDetails(ttlTextLabelDisabled), ecShadowColor, Darker(TagFont(ktfStaticTextDisabled), -50), "label shadow"},
      {s.GetElementDetails(tcbGradientItemFrame), ecGradientColor1, TagSystem(cl3DLight), "cbar g1"},
      {s.GetElementDetails(tcbGradientItemFrame), ecGradientColor2, TagSystem(cl3DDkShadow), "cbar g2"},
      {s.GetElementDetails(thHintNormal), ecTextColor, TagSystem(clWindowText), "hint text"},
      {s.GetElementDetails(thHintBalloon), ecBorderColor, TagColour(ktcBorder), "balloon border"},
      {s.GetElementDetails(thHintNormal), ecGradientColor2, TagColour(ktcHintGradientEnd), "hint g2"},
      {s.GetElementDetails(tmMenuBarBackgroundActive), ecFillColor, TagSystem(clActiveCaption), "menubar fill"},
      {s.GetElementDetails(tmPopupBackground), ecEdgeDkShadowColor, TagColour(ktcBorder), "popup dk"},
      {s.GetElementDetails(tmPopupBackground), ecEdgeHighLightColor, TagColour(ktcWindow), "popup hl"},
      {s.GetElementDetails(tmMenuBarItemPushed), ecTextColor, TagFont(ktfMenuItemTextSelected), "menubar pushed"},
      {s.GetElementDetails(tmMenuBarItemDisabledPushed), ecTextColor, TagFont(ktfMenuItemTextDisabled), "menubar dis pushed"},
      {s.GetElementDetails(tmPopupItemHot), ecTextColor, TagFont(ktfPopupMenuItemTextSelected), "popup hot"},
      {s.GetElementDetails(tmPopupItemDisabledHot), ecTextColor, TagFont(ktfPopupMenuItemTextDisabled), "popup dis hot"},
      {s.GetElementDetails(ttbDropDownButtonHot), ecTextColor, TagFont(ktfToolItemTextHot), "tb dd hot"},
      {s.GetElementDetails(ttbDropDownButtonCheckedHot), ecTextColor, TagFont(ktfToolItemTextSelected), "tb dd chk hot"},
      {s.GetElementDetails(ttbSplitButtonHot), ecTextColor, TagFont(ktfToolItemTextNormal), "tb split hot"},
      {s.GetElementDetails(ttItemNormal), ecTextColor, TagFont(ktfTreeItemTextNormal), "tree normal"},
      {s.GetElementDetails(ttItemDisabled), ecBorderColor, TagFont(ktfTreeItemTextDisabled), "tree disabled"},
      {s.GetElementDetails(tlListItemNormal), ecTextColor, TagFont(ktfListItemTextNormal), "list normal"},
      {s.GetElementDetails(tlListItemDisabled), ecFillColor, TagFont(ktfListItemTextDisabled), "list disabled"},
  };
  for (const C& c : cases) {
    // Reset for each row, so a call that answers true without setting the colour cannot pass on
    // the value of the row before.
    TColor got = clNone;
    const bool ok = s.GetElementColor(c.Details, c.Kind, got);
    EXPECT_TRUE(ok) << c.Name;
    // In hexadecimal the last two digits are the red channel, that is the table: 01 for a style
    // colour, 02 for a font and 03 for a system colour. The two digits before them give the index.
    EXPECT_EQ(got, c.Expected) << c.Name << " got " << std::hex << got << " want " << c.Expected;
  }
  TColor got = clNone;
  // The same elements answer for other kinds, a popup item for its text and the menu bar for its
  // fill, so the refusal depends on the kind and not on the element.
  EXPECT_FALSE(s.GetElementColor(s.GetElementDetails(tmPopupItemNormal), ecFillColor, got));
  EXPECT_FALSE(s.GetElementColor(s.GetElementDetails(tmMenuBarBackgroundActive), ecTextColor, got));
}

TEST(StyleElementServicesRules, FixedContentRectanglesSizesAndMargins) {
  TTaggedKit t;
  TNVclCustomStyle& s = *t.Style;
  TRecordingCanvas dc;
  TRect r;
  ASSERT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(tsiTextNormal), TRect{100, 100, 300, 140}, r));
  EXPECT_EQ(r, (TRect{0, 0, 24, 16}));
  ASSERT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(tdnbFirstNormal), TRect{100, 100, 300, 140}, r));
  EXPECT_EQ(r, (TRect{0, 0, 16, 16}));
  ASSERT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(tmpbPlayNormal), TRect{100, 100, 300, 140}, r));
  EXPECT_EQ(r, (TRect{0, 0, 16, 16}));
  ASSERT_TRUE(s.GetElementContentRect(dc, s.GetElementDetails(ttbButtonHot), TRect{100, 100, 300, 140}, r));
  // The tool button hands back the rectangle it was given, unlike the three elements above, whose
  // content has a fixed size at the origin.
  EXPECT_EQ(r, (TRect{100, 100, 300, 140}));
  // The sizes and margins below depend on the screen resolution as well as on the one passed in,
  // so it is set before the first of them is asked.
  SetScreenPixelsPerInch(96);
  TSize size;
  ASSERT_TRUE(s.GetElementSize(dc, s.GetElementDetails(tcpThemedHeader), nullptr, esMinimum, size, 144));
  EXPECT_EQ(size, (TSize{24, 24}));
  ASSERT_TRUE(s.GetElementSize(dc, s.GetElementDetails(tmMenuBarItemNormal), nullptr, esMinimum, size, 96));
  EXPECT_EQ(size, (TSize{14, 6}));
  ASSERT_TRUE(s.GetElementSize(dc, s.GetElementDetails(tmMenuBarBackgroundActive), nullptr, esActual, size, 96));
  EXPECT_EQ(size, (TSize{3, 25}));
  ASSERT_TRUE(s.GetElementSize(dc, s.GetElementDetails(tmPopupSeparator), nullptr, esActual, size, 96));
  EXPECT_EQ(size, (TSize{1, 6}));
  TElementMargins m;
  ASSERT_TRUE(s.GetElementMargins(dc, s.GetElementDetails(tmMenuBarBackgroundActive), nullptr, emSizing, m, 96));
  // Reads as left 1, right 1, top 9, bottom 15: the two horizontal values come first in this
  // record.
  EXPECT_EQ(m, (TElementMargins{1, 1, 9, 15}));
  ASSERT_TRUE(s.GetElementMargins(dc, s.GetElementDetails(tmPopupCheckBackgroundNormal), nullptr, emSizing, m, 96));
  EXPECT_EQ(m, (TElementMargins{0, 0, 0, 6}));
  ASSERT_TRUE(s.GetElementMargins(dc, s.GetElementDetails(tmPopupSeparator), nullptr, emSizing, m, 192));
  EXPECT_EQ(m, (TElementMargins{0, 0, 6, 2}));
  ASSERT_TRUE(s.GetElementMargins(dc, s.GetElementDetails(tmMenuBarItemNormal), nullptr, emContent, m, 96));
  EXPECT_EQ(m, (TElementMargins{7, 7, 3, 3}));
}

// Makes the brand style the active one for the duration of a test, for behaviour that goes through
// the style manager.
struct TActiveBrandKit {
  TKitServices Kit;
  TActiveBrandKit() {
    // The style is registered first and only then made active, and the manager is handed a pointer
    // to the style that Kit keeps.
    TStyleManager::RegisterStyle(Kit.Style.Ptr);
    TStyleManager::SetStyle(Kit.Style.Ptr);
  }
  // The body of the destructor runs before Kit is destroyed, so the manager lets go of the style
  // while it still exists.
  ~TActiveBrandKit() { TStyleManager::UnRegisterStyle(Kit.Style.Ptr); }
  TNxWexoStyle& S() { return *Kit.Style; }
};

TEST(WexoStyleRules, OtherSortStatesMeasuringAndTheInheritedTexts) {
  TActiveBrandKit kit;
  TRecordingCanvas log(200, 100);
  // In sort state 2 the brand style answers true and draws nothing. The plain style answers false
  // for the same header part in PartsAndTheirAnswers.
  EXPECT_TRUE(kit.S().DrawElement(log, D{teHeader, 16, 2}, TRect{0, 0, 20, 20}));
  EXPECT_TRUE(log.Calls().empty()) << log.Log();
  // Push button caption measured: inherited, the rectangle is measured.
  TStyleTextOptions options;
  options.TextColor = clNavy;
  TRect r{0, 0, 0, 0};
  EXPECT_TRUE(kit.S().DrawText(log, kit.S().GetElementDetails(tbPushButtonNormal), u"Uložiť", r,
                               tfCenter | tfWordBreak | tfCalcRect, options));
  EXPECT_GT(r.Right, 0);
  // Popup measured: inherited.
  r = TRect{0, 0, 0, 0};
  EXPECT_TRUE(kit.S().DrawText(log, kit.S().GetElementDetails(tmPopupItemHot), u"Položka", r, tfCalcRect, options));
  EXPECT_GT(r.Right, 0);
  // Tool-bar hot caption with & keeps the caller's colour.
  TRecordingCanvas tb(200, 60);
  // Puts a dark pixel at the corner where the text begins. The caller's colour has to come through
  // regardless of what lies under the text.
  tb.SetPixel(0, 0, RGB(30, 30, 30));
  TStyleTextOptions own;
  own.Flags = stfTextColor;
  own.TextColor = RGB(1, 2, 3);
  r = TRect{0, 0, 100, 20};
  kit.S().DrawText(tb, kit.S().GetElementDetails(ttbButtonHot), u"&Save", r, tfLeft, own);
  // The log puts blue first, so RGB(1, 2, 3) has to be looked up as 030201.
  EXPECT_NE(tb.Log().find("$030201"), std::string::npos) << tb.Log();
  // Base text drawing: font colour = options text colour whatever its flags (teEdit).
  TRecordingCanvas hdr(200, 60);
  r = TRect{0, 0, 100, 20};
  EXPECT_FALSE(kit.S().DrawText(hdr, D{teHeader, 0, 0}, u"x", r, tfLeft, own));
  EXPECT_FALSE(kit.S().DrawText(hdr, D{teTab, 47, 0}, u"x", r, tfLeft, own));
  EXPECT_FALSE(kit.S().DrawText(hdr, D{teButton, 5, 0}, u"x", r, tfLeft, own));
}


// Extreme rectangles and states must not overflow the arithmetic or ask for an impossible bitmap.
// For the rectangles the test demands no more than that nothing is thrown, and the answer itself
// is left open.
TEST(StyleElementsRules, PartsDrawnOffScreenAtTheEndsOfThePlane) {
  TKitServices kit;
  TNVclCustomStyle& s = *kit.Style;
  TRecordingCanvas log(100, 100);
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  const D cases[] = {D{teComboBox, 5, kebdsNormal}, D{teWindow, 77, 1}, D{teWindow, 83, 1}, D{teWindow, 85, 2},
                     D{teWindow, 105, 0}, D{teScrollBar, 29, 216}, D{teButton, 1, 0}, D{teTab, 40, 0}};
  // The width from lo to hi is 4,294,967,295, which an int cannot hold. The square of 100000 has
  // sides that fit, but its 10,000,000,000 pixels exceed 32 bits. Code that works out a width or
  // an area has to cope with both.
  for (const D& d : cases)
    for (const TRect& r : {TRect{0, 0, hi, hi}, TRect{lo, lo, hi, hi}, TRect{0, 0, 100000, 100000}}) {
      EXPECT_NO_THROW((void)s.DrawElement(log, d, r, nullptr, 96)) << int(d.Element) << "/" << d.Part;
    }
  // Scroll arrow codes at and past the range.
  EXPECT_TRUE(s.DrawElement(log, D{teScrollBar, 29, 217}, TRect{0, 0, 17, 17}));
  // Subtracting the first arrow code from the lowest int cannot be represented, so the range has
  // to be tested before the code is taken apart. Like 217, one past the last arrow code, it is
  // answered with true.
  EXPECT_TRUE(s.DrawElement(log, D{teScrollBar, 29, lo}, TRect{0, 0, 17, 17}));
  EXPECT_TRUE(s.DrawElement(log, D{teScrollBar, 29, hi}, TRect{0, 0, 17, 17}));
}


}  // namespace
