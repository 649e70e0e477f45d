// Panels: the bottom row of a modal dialog (buttons at least 75 x 25, 6-pixel gaps, the
// button panel as wide as its buttons, root height 33, hidden buttons left alone, the
// optimal width with its margins, left as it stands while its form goes), the colour kinds
// resolved with the styles on (system and kit) and off, the load-time conversions, the
// private messages $4424 and $4428, a picture of a panel with caption and bevels in both
// looks; the panels made in code; the overlap painter's strips in a panel's frame, their
// cache, restore and repaint requests.
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "nx/nvcl/style/iNCLFunc.h"
#include "nx/nvcl/style/uNCLOverlapControl.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/controls/uNxPanel.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/runtime/Locale.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <string>

namespace nvcl_test {
namespace {

using namespace nx_graphics;
using PanelTest = NCLControlsTest;
using TPC = TNCLCustPanel::TNCLPanelColor;

// A dialog's bottom panel (alBottom) with a right-aligned button panel of three short
// buttons and a hidden fourth.
struct TDialogRow {
  TForm Form{nullptr};
  TNxPanel* Bottom;
  TNxPanel* Buttons;
  TNCLButton* Button[4];
  TDialogRow() {
    Form.SetBounds(0, 0, 420, 200);
    Bottom = new TNxPanel(&Form);
    Bottom->SetAlign(TAlign::alBottom);
    Bottom->SetHeight(41);
    Bottom->SetParent(&Form);
    Buttons = new TNxPanel(&Form);
    Buttons->SetAlign(TAlign::alRight);
    Buttons->SetWidth(100);
    Buttons->SetParent(Bottom);
    const char16_t* captions[] = {u"&OK", u"Storno", u"Nápoveda", u"Skryté"};
    for (int i = 0; i < 4; ++i) {
      Button[i] = new TNCLButton(&Form);
      Button[i]->SetCaption(captions[i]);
      Button[i]->SetBounds(i * 10, 2, 40, 20);
      Button[i]->SetParent(Buttons);
    }
    Button[3]->SetVisible(false);
    Bottom->SetBottomInModalDialog(true);
  }
};

TEST_F(PanelTest, TheBottomRowOfADialogIsArrangedRightToLeft) {
  TDpiGuard dpi(96);
  TDialogRow row;
  EXPECT_EQ(row.Bottom->GetOptimalWidth(), 100 + 42);  // measured as it stands: the button panel
  row.Bottom->BottomInModalDialogAdjust();
  EXPECT_EQ(row.Bottom->Height(), 33);
  EXPECT_EQ(row.Buttons->Width(), 243);
  const int lefts[] = {0, 81, 162};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row.Button[i]->Left(), lefts[i]) << i;
    EXPECT_EQ(row.Button[i]->Top(), 4) << i;
    EXPECT_EQ(row.Button[i]->Width(), 75) << i;
    EXPECT_EQ(row.Button[i]->Height(), 25) << i;
  }
  // The hidden button is sized but takes no room and is not moved.
  EXPECT_EQ(row.Button[3]->Left(), 30);
  EXPECT_EQ(row.Bottom->PanelColor(), TPC::pcFormTitleBackground);
  EXPECT_EQ(row.Buttons->PanelColor(), TPC::pcFormTitleBackground);
  EXPECT_EQ(row.Bottom->GetOptimalWidth(), 243 + 42);
  // Resizing the bottom panel arranges the row again, in the order of the Lefts found.
  row.Button[0]->SetLeft(200);
  row.Form.SetWidth(500);
  EXPECT_EQ(row.Button[1]->Left(), 0);
  EXPECT_EQ(row.Button[2]->Left(), 81);
  EXPECT_EQ(row.Button[0]->Left(), 162);
  // A panel that is no dialog's bottom answers its width.
  TNCLPanel plain(&row.Form);
  plain.SetWidth(123);
  EXPECT_EQ(plain.GetOptimalWidth(), 123);
}

TEST_F(PanelTest, TheBottomRowScalesItsSizesButNotItsGaps) {
  TDpiGuard dpi(144);
  TDialogRow row;
  row.Bottom->BottomInModalDialogAdjust();
  EXPECT_EQ(row.Bottom->Height(), 50);          // 33 x 1.5, rounded
  EXPECT_EQ(row.Button[0]->Width(), 113);      // 75 x 1.5, rounded half away from zero
  EXPECT_EQ(row.Buttons->Width(), 3 * (113 + 6));
}

TEST_F(PanelTest, ButtonsOnTheBottomPanelItselfStandBeforeItsButtonPanelAndLongCaptionsWiden) {
  TDpiGuard dpi(96);
  TDialogRow row;
  auto* more = new TNCLButton(&row.Form);
  more->SetCaption(u"Podrobnosti o chybe importu výpisu");
  more->SetBounds(0, 0, 40, 20);
  more->SetParent(row.Bottom);
  row.Button[1]->SetCaption(u"Zrušiť všetky označené príkazy");
  const int longWidth = row.Button[1]->GetOptimalWidth();
  ASSERT_GT(longWidth, 75);
  row.Bottom->BottomInModalDialogAdjust();
  EXPECT_EQ(row.Button[1]->Width(), longWidth);
  EXPECT_EQ(row.Buttons->Width(), 75 + longWidth + 75 + 18);
  EXPECT_EQ(row.Button[2]->Left(), 75 + 6 + longWidth + 6);
  // Placed right to left from the button panel's left edge, a gap of 6 before it.
  EXPECT_EQ(more->Width(), more->GetOptimalWidth());
  EXPECT_EQ(more->Left(), row.Bottom->Width() - row.Buttons->Width() - more->Width() - 6);
  EXPECT_EQ(more->Top(), 4);
  EXPECT_EQ(row.Bottom->GetOptimalWidth(), row.Buttons->Width() + more->Width() + 6 + 42);
}

// Counts the repaints asked for.
class TCountingPanel : public TNCLPanel {
 public:
  using TNCLPanel::TNCLPanel;
  int Invalidations = 0;
  void Invalidate() override {
    ++Invalidations;
    TNCLPanel::Invalidate();
  }
};

TEST_F(PanelTest, TheTwoPrivateMessagesRepaintOnlyThePanelsTheyConcern) {
  TForm form(nullptr);
  TCountingPanel panels[3]{TCountingPanel(&form), TCountingPanel(&form), TCountingPanel(&form)};
  const TPC kinds[] = {TPC::pcStyleDefined, TPC::pcFormTitleBackground, TPC::pcDefault};
  for (int i = 0; i < 3; ++i) {
    panels[i].SetParent(&form);
    panels[i].SetColorStyleDefName(u"acl_Custom");
    panels[i].SetPanelColor(kinds[i]);
  }
  const auto counts = [&] {
    std::vector<int> out;
    for (TCountingPanel& p : panels) out.push_back(p.Invalidations);
    for (TCountingPanel& p : panels) p.Invalidations = 0;
    return out;
  };
  counts();
  for (TCountingPanel& p : panels) p.Perform(NXM_STYLECOLORSCHANGED);
  EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
  for (TCountingPanel& p : panels) p.Perform(NXM_FORMACTIVITY, 1);
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));  // the system style
  TKitStyleScope kit;
  for (TCountingPanel& p : panels) p.Perform(NXM_FORMACTIVITY, 0);
  EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0}));
}

TEST_F(PanelTest, ATransparentPanelShowsItsParentAndEveryCaptionIsDrawn) {
  TOffStyleScope off;
  TForm form(nullptr);
  form.SetBounds(0, 0, 120, 80);
  TNCLPanel parent(&form);
  parent.SetParent(&form);
  parent.SetBounds(0, 0, 120, 80);
  parent.SetPanelColor(TPC::pcCustom);
  parent.SetColor(nx_graphics::clRed);
  TNCLPanel glass(&form);
  glass.SetParent(&parent);
  glass.SetBounds(10, 10, 100, 30);
  glass.SetColor(nx_graphics::clBlue);
  glass.SetPanelColor(TPC::pcTransparent);
  TNCLPanel hidden(&form);
  hidden.SetParent(&parent);
  hidden.SetBounds(10, 45, 100, 30);
  hidden.SetShowCaption(false);
  hidden.SetCaption(u"WWWW");
  EXPECT_EQ(glass.GetBackgroundColor(), nx_graphics::clRed);
  const TSurface picture = RenderToSurface(form);
  EXPECT_EQ(picture.Pixel(12, 12), nx_graphics::ColorToPixel(nx_graphics::clRed));
  EXPECT_EQ(picture.Pixel(108, 38), nx_graphics::ColorToPixel(nx_graphics::clRed));
  // ShowCaption does not keep the caption from being drawn: text across the middle row.
  const auto back = picture.Pixel(15, 60);
  int inked = 0;
  for (int x = 20; x < 100; ++x) inked += picture.Pixel(x, 60) != back;
  EXPECT_GT(inked, 8);
}

// The background colour of each kind, a panel lying on a parent panel of colour clRed.
TEST_F(PanelTest, ColourKindsResolveThroughTheStyleAndTheNamedColours) {
  TForm form(nullptr);
  TNCLPanel parent(&form);
  parent.SetParent(&form);
  parent.SetPanelColor(TPC::pcCustom);
  parent.SetColor(nx_graphics::clRed);
  TNCLPanel panel(&form);
  panel.SetParent(&parent);
  panel.SetColor(RGB(1, 2, 3));
  panel.SetColorStyleDefName(u"acl_Custom");
  const nx_graphics::TColor own = RGB(1, 2, 3), red = nx_graphics::clRed;
  struct TCase {
    TPC Kind;
    bool Bottom;
    nx_graphics::TColor System, Kit, Off;
  } cases[] = {
      {TPC::pcDefault, false, nx_graphics::clBtnFace, kPanelDefault, own},
      {TPC::pcCustom, false, own, own, own},
      {TPC::pcCustomStrict, false, own, own, own},
      {TPC::pcWizardWhite, false, kWizardWhite, kWizardWhite, 0xFFFFFF},
      {TPC::pcTabSheetGray, false, kTabSheetGray, kTabSheetGray, nx_graphics::clAppWorkSpace},
      {TPC::pcStyleDefined, false, kCustomDefined, kCustomDefined, kCustomDefined},
      {TPC::pcTransparent, false, red, red, red},
      {TPC::pcFormTitleBackground, false, nx_graphics::clBtnFace, kBottomInDialog, own},
      {TPC::pcWizardWhite, true, nx_graphics::clBtnFace, kBottomInDialog, 0xFFFFFF},
  };
  auto check = [&](int AColumn) {
    for (const TCase& c : cases) {
      panel.SetPanelColor(c.Kind);
      panel.SetBottomInModalDialog(c.Bottom);
      const nx_graphics::TColor want = AColumn == 0 ? c.System : AColumn == 1 ? c.Kit : c.Off;
      EXPECT_EQ(panel.GetBackgroundColor(), want) << AColumn << " kind " << static_cast<int>(c.Kind);
    }
  };
  check(0);
  {
    TKitStyleScope kit;
    check(1);
  }
  TOffStyleScope off;
  check(2);
}

TEST_F(PanelTest, LoadingTurnsStoredColoursIntoColourKinds) {
  TForm form(nullptr);
  // Each panel is read from a component stream, as a form's panels are.
  struct TCase {
    const char16_t* Stored;  // the properties as the form file holds them
    bool Designing;
    TPC Loaded;
  } cases[] = {
      {u"  PanelColor = pcCustom\r\n", false, TPC::pcTransparent},  // Color left at clBtnFace
      {u"  Color = 255\r\n  PanelColor = pcCustom\r\n", false, TPC::pcCustom},
      {u"  Color = -16777211\r\n", false, TPC::pcWizardWhite},  // clWindow
      {u"  Color = 16777215\r\n", false, TPC::pcWizardWhite},   // clWhite
      {u"  Color = -16777204\r\n", false, TPC::pcTabSheetGray},  // clAppWorkSpace
      {u"  Color = -16777211\r\n", true, TPC::pcDefault},
      {u"  PanelColor = pcCustom\r\n", true, TPC::pcCustom},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Stored) + (c.Designing ? " designing" : ""));
    TNCLPanel panel(&form);
    panel.SetDesigning(c.Designing);
    TMemoryStream stream;
    ObjectTextToBinary(String(u"object pnBottom: TNCLPanel\r\n") + c.Stored + u"end\r\n", stream);
    stream.SetPosition(0);
    TComponentReader(stream).ReadRootComponent(panel);
    EXPECT_EQ(panel.PanelColor(), c.Loaded);
    EXPECT_FALSE(panel.Reading());
    EXPECT_EQ(panel.ComponentState() & csLoading, 0u);
  }
  // Outside reading, pcCustom stays pcCustom.
  TNCLPanel panel(&form);
  panel.SetPanelColor(TPC::pcCustom);
  EXPECT_EQ(panel.PanelColor(), TPC::pcCustom);
}

TEST_F(PanelTest, StyleColoursAndFormActivityMessages) {
  TForm form(nullptr);
  TNCLPanel panel(&form);
  panel.SetParent(&form);
  panel.SetColorStyleDefName(u"acl_Custom");
  panel.SetPanelColor(TPC::pcStyleDefined);
  fManager->Colors[u"acl_Custom"] = RGB(9, 9, 9);
  EXPECT_EQ(panel.GetBackgroundColor(), kCustomDefined);  // kept until the colours change
  panel.Perform(NXM_STYLECOLORSCHANGED);
  EXPECT_EQ(panel.GetBackgroundColor(), RGB(9, 9, 9));
  std::vector<Cardinal> seen;
  panel.OnWndProc = [&](TMessage& AMessage) { seen.push_back(AMessage.Msg); };
  panel.Perform(NXM_FORMACTIVITY, 1);
  EXPECT_TRUE(panel.FormActive());
  panel.Perform(NXM_FORMACTIVITY, 0);
  EXPECT_FALSE(panel.FormActive());
  EXPECT_EQ(seen, (std::vector<Cardinal>{NXM_FORMACTIVITY, NXM_FORMACTIVITY}));
}

TEST_F(PanelTest, PaintBorderGivesTheSingleBorderAClientEdge) {
  TForm form(nullptr);
  TNCLPanel panel(&form);
  panel.SetParent(&form);
  panel.SetBounds(0, 0, 50, 30);
  panel.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(panel.ClientRect(), (TRect{0, 0, 48, 28}));
  panel.SetPaintBorder(true);
  EXPECT_EQ(panel.WindowExStyle(), WS_EX_CLIENTEDGE);
  EXPECT_EQ(panel.ClientRect(), (TRect{0, 0, 46, 26}));
}

TSurface CaptionedPanels() {
  TForm form(nullptr);
  form.SetBounds(0, 0, 220, 60);
  form.SetColor(nx_graphics::clWhite);
  TNCLPanel raised(&form), lowered(&form);
  raised.SetParent(&form);
  raised.SetBounds(5, 5, 100, 50);
  raised.SetBevelOuter(TBevelCut::bvRaised);
  raised.SetBevelInner(TBevelCut::bvLowered);
  raised.SetBevelWidth(2);
  raised.SetCaption(u"Panel s okrajmi");
  lowered.SetParent(&form);
  lowered.SetBounds(115, 5, 100, 50);
  lowered.SetBevelOuter(TBevelCut::bvLowered);
  lowered.SetBorderStyle(TBorderStyle::bsSingle);
  lowered.SetPaintBorder(true);
  lowered.SetAlignment(taLeftJustify);
  lowered.SetPanelColor(TPC::pcWizardWhite);
  lowered.SetCaption(u"Vľavo");
  return RenderToSurface(form);
}

TEST_F(PanelTest, PanelsPaintAsTheirGoldenPictures) {
  {
    TOffStyleScope off;
    EXPECT_TRUE(MatchesGolden(CaptionedPanels(), "panel_classic"));
  }
  EXPECT_TRUE(MatchesGolden(CaptionedPanels(), "panel_system"));
  TKitStyleScope kit;
  EXPECT_TRUE(MatchesGolden(CaptionedPanels(), "panel_kit"));
}

TEST_F(PanelTest, ExtremeBorderAndBevelWidthsLeaveNoRoomWithoutOverflow) {
  constexpr int kMax = std::numeric_limits<int>::max();
  TOffStyleScope off;
  struct {
    int Border, Bevel;
  } const cases[] = {{kMax, kMax}, {kMax, 1}, {0, kMax}, {kMax / 2 + 1, kMax / 2 + 1}};
  for (const auto& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 60, 40);
    TNCLPanel panel(&form);
    panel.SetParent(&form);
    panel.SetBounds(0, 0, 50, 30);
    panel.SetBevelOuter(TBevelCut::bvRaised);
    panel.SetBevelInner(TBevelCut::bvLowered);
    panel.SetBorderWidth(c.Border);
    panel.SetBevelWidth(c.Bevel);
    TNCLPanel inner(&form);
    inner.SetParent(&panel);
    inner.SetAlign(TAlign::alClient);
    EXPECT_EQ(0, inner.Width()) << c.Border << "/" << c.Bevel;
    EXPECT_EQ(0, inner.Height()) << c.Border << "/" << c.Bevel;
    // The outer bevel alone fills the panel: light at the top left, dark at the bottom right.
    const TSurface picture = RenderToSurface(form);
    if (c.Bevel >= 15) {
      EXPECT_EQ(ColorToPixel(clBtnHighlight), picture.Pixel(0, 0));
      EXPECT_EQ(ColorToPixel(clBtnHighlight), picture.Pixel(10, 10));
      EXPECT_EQ(ColorToPixel(clBtnShadow), picture.Pixel(49, 29));
      EXPECT_EQ(ColorToPixel(clBtnShadow), picture.Pixel(40, 20));
    }
  }
}

// ---- the panels made in code

TEST_F(PanelTest, PanelsMadeInCode) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  EXPECT_THROW(CFxCtrls::CreateBorderedPanel(nullptr, &form, u"x", 1, TAlign::alTop), EAssertionFailed);
  TNxPanel* bordered = CFxCtrls::CreateBorderedPanel(&form, &form, u"pnTop", 4, TAlign::alTop);
  EXPECT_EQ(bordered->Owner(), &form);
  EXPECT_EQ(bordered->Parent(), &form);
  EXPECT_EQ(bordered->Name(), u"pnTop");
  EXPECT_EQ(bordered->Align(), TAlign::alTop);
  EXPECT_EQ(bordered->BorderWidth(), 4);
  EXPECT_EQ(bordered->BevelOuter(), TBevelCut::bvNone);
  EXPECT_EQ(bordered->BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(bordered->Caption(), u"");

  TNCLLabel* label = new TNCLLabel(&form);
  label->SetCaption(u"Meno:");
  label->SetParent(&form);
  label->SetLeft(12);
  label->SetTop(50);
  EXPECT_THROW(CFxCtrls::CreateLabelPanel(&form, &form, nullptr), EAssertionFailed);
  EXPECT_THROW(CFxCtrls::CreateLabelPanel(&form, nullptr, label), EAssertionFailed);
  EXPECT_THROW(CFxCtrls::CreateLabelPanel(nullptr, &form, label), EAssertionFailed);
  TNxPanel* holder = CFxCtrls::CreateLabelPanel(&form, &form, label);
  EXPECT_EQ(label->Parent(), holder);
  EXPECT_EQ(holder->BoundsRect(), (TRect{12, 50, 12 + label->Width(), 50 + label->Height()}));
  EXPECT_EQ(label->BoundsRect(), (TRect{0, 0, label->Width(), label->Height()}));
  EXPECT_EQ(holder->PanelColor(), TPC::pcTransparent);
  EXPECT_TRUE(holder->ParentBackground());
  EXPECT_TRUE(holder->AutoSize());
}

TEST_F(PanelTest, AnAutoSizedPanelFitsAChildAddedToIt) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TNCLPanel panel(&form);
  panel.SetParent(&form);
  panel.SetAutoSize(true);
  EXPECT_EQ(panel.BoundsRect(), (TRect{0, 0, 185, 41}));  // nothing to fit yet
  auto* button = new TNCLButton(&form);
  button->SetBounds(4, 6, 90, 30);
  button->SetParent(&panel);
  EXPECT_EQ(panel.BoundsRect(), (TRect{0, 0, 94, 36}));
  auto* below = new TNCLButton(&form);
  below->SetBounds(0, 40, 50, 20);
  below->SetParent(&panel);
  EXPECT_EQ(panel.BoundsRect(), (TRect{0, 0, 94, 60}));
}

TEST_F(PanelTest, EveryLabelOfAControlGoesOntoAPanelOfItsOwnWithUnscaledBounds) {
  TDpiGuard dpi(192);
  EXPECT_THROW(CFxCtrls::PassPanelUnderAllLabels(nullptr), EAssertionFailed);
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TNCLPanel host(&form);
  host.SetParent(&form);
  host.SetBounds(0, 0, 300, 200);
  TNCLLabel* a = new TNCLLabel(&form);
  TNCLLabel* b = new TNCLLabel(&form);
  for (TNCLLabel* l : {a, b}) {
    l->SetParent(&host);
    l->SetAutoSize(false);
  }
  a->SetBounds(40, 20, 100, 30);
  b->SetBounds(40, 80, 60, 30);
  TNCLButton* notALabel = new TNCLButton(&form);
  notALabel->SetParent(&host);
  CFxCtrls::PassPanelUnderAllLabels(&host);
  ASSERT_NE(dynamic_cast<TNxPanel*>(a->Parent()), nullptr);
  EXPECT_NE(a->Parent(), b->Parent());
  EXPECT_EQ(a->Parent()->Parent(), &host);
  EXPECT_EQ(a->Parent()->Owner(), &host);
  EXPECT_EQ(a->Parent()->BoundsRect(), (TRect{20, 10, 70, 25}));  // halved at 192 dpi
  EXPECT_EQ(b->Parent()->BoundsRect(), (TRect{20, 40, 50, 55}));
  EXPECT_EQ(notALabel->Parent(), &host);
  // With the styles off nothing moves.
  TOffStyleScope off;
  TNCLLabel* c = new TNCLLabel(&form);
  c->SetParent(&host);
  CFxCtrls::PassPanelUnderAllLabels(&host);
  EXPECT_EQ(c->Parent(), &host);
}

// ---- the overlap painter

// A form with an outer panel (client edge: a 2-pixel frame) holding an inner panel (another
// 2-pixel frame) that holds the overlapping control, a band along its top.
struct TOverlapScene {
  TForm Form{nullptr};
  TNCLPanel* Outer;
  TNCLPanel* Inner;
  TWinControl* Tabs;
  TWinControl* OtherTabs;
  TOverlapScene() {
    Form.SetBounds(100, 50, 200, 120);
    Form.Show();
    Outer = new TNCLPanel(&Form);
    Inner = new TNCLPanel(&Form);
    for (TNCLPanel* p : {Outer, Inner}) {
      p->SetBorderStyle(TBorderStyle::bsSingle);
      p->SetPaintBorder(true);
      p->SetPanelColor(TPC::pcCustom);
      p->SetColor(nx_graphics::clWhite);
    }
    Outer->SetBounds(10, 10, 120, 80);
    Outer->SetParent(&Form);
    Inner->SetAlign(TAlign::alClient);
    Inner->SetParent(Outer);
    Tabs = new TWinControl(&Form);
    Tabs->SetBounds(0, 0, 112, 20);
    Tabs->SetParent(Inner);
    OtherTabs = new TWinControl(&Form);
    OtherTabs->SetBounds(0, 40, 112, 10);
    OtherTabs->SetParent(Inner);
    RenderToSurface(Form);
  }
  // The band of a control on the screen.
  TRect ScreenBand(TWinControl* AControl, int ATop, int AHeight) {
    const TPoint o = ControlScreenOrigin(AControl);
    return TRect{o.X, o.Y + ATop, o.X + AControl->Width(), o.Y + ATop + AHeight};
  }
  nx_graphics::TPixel Pixel(TNCLPanel* APanel, int AX, int AY) {
    return Application().Backend().Surface(APanel->Handle()).Pixel(AX, AY);
  }
};

TIntfPtr<INCLOverlapper> NewOverlapper(HWND AHWND, const TRect& AScreenTabsRect) {
  return TIntfPtr<INCLOverlapper>(static_cast<INCLOverlapper*>(NxCreate<TNCLOverlapper>(AHWND, AScreenTabsRect)));
}

TEST_F(PanelTest, OverlapStripsRunThroughTheFramesOfTheContainers) {
  TOverlapScene s;
  const nx_graphics::TPixel green = nx_graphics::ColorToPixel(nx_graphics::clLime);
  const nx_graphics::TPixel white = nx_graphics::ColorToPixel(nx_graphics::clWhite);
  auto overlapper = NewOverlapper(s.Tabs->Handle(), s.ScreenBand(s.Tabs, 0, 20));
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  overlapper->Overlap(s.Tabs, odRight, nx_graphics::clLime);
  // Inner: its band at (2, 2)-(114, 22) of its window; strips at x 0..1 and 114..115.
  EXPECT_EQ(s.Pixel(s.Inner, 0, 10), green);
  EXPECT_EQ(s.Pixel(s.Inner, 1, 21), green);
  EXPECT_EQ(s.Pixel(s.Inner, 115, 10), green);
  EXPECT_NE(s.Pixel(s.Inner, 0, 23), green);
  // Outer: the inner strip, one frame further out.
  EXPECT_EQ(s.Pixel(s.Outer, 0, 10), green);
  EXPECT_EQ(s.Pixel(s.Outer, 119, 10), green);

  // An unchanged request paints nothing: a pixel painted over stays.
  nx_graphics::TRasterCanvas(Application().Backend().Surface(s.Inner->Handle())).SetPixel(0, 10, nx_graphics::clRed);
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  EXPECT_EQ(s.Pixel(s.Inner, 0, 10), nx_graphics::ColorToPixel(nx_graphics::clRed));

  // A second window's strip in the same direction, below the first one.
  auto other = NewOverlapper(s.OtherTabs->Handle(), s.ScreenBand(s.OtherTabs, 0, 10));
  other->Overlap(s.OtherTabs, odLeft, nx_graphics::clBlue);
  EXPECT_EQ(s.Pixel(s.Inner, 0, 45), nx_graphics::ColorToPixel(nx_graphics::clBlue));

  // The band moves down over the other's strip: the old area is restored in the
  // background colour less the other's strip, the new one painted.
  auto moved = NewOverlapper(s.Tabs->Handle(), s.ScreenBand(s.Tabs, 10, 40));
  moved->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  EXPECT_EQ(s.Pixel(s.Inner, 0, 5), white);     // restored
  EXPECT_EQ(s.Pixel(s.Inner, 0, 30), green);    // new
  other->RemoveOverlaps(s.OtherTabs, odLeft);
  EXPECT_EQ(s.Pixel(s.Inner, 0, 45), white);    // only the other's area goes back
  EXPECT_EQ(s.Pixel(s.Inner, 0, 30), green);

  // The frame is painted anew: every overlapping window is asked ($443C) to paint again.
  std::vector<LPARAM> asked;
  struct TListener : TWinControl {
    using TWinControl::TWinControl;
    std::vector<LPARAM>* Log = nullptr;
    void WndProc(TMessage& AMessage) override {
      if (AMessage.Msg == NXM_OVERLAPREPAINT && Log) Log->push_back(AMessage.LParam);
      TWinControl::WndProc(AMessage);
    }
  };
  auto* listener = new TListener(&s.Form);
  listener->Log = &asked;
  listener->SetBounds(0, 60, 112, 5);
  listener->SetParent(s.Inner);
  auto third = NewOverlapper(listener->Handle(), s.ScreenBand(listener, 0, 5));
  third->Overlap(listener, odLeft, nx_graphics::clBlue);
  third->Overlap(listener, odRight, nx_graphics::clBlue);
  s.Inner->InvalidateFrame();
  s.Inner->Update();
  Application().ProcessMessages();
  EXPECT_EQ(asked, (std::vector<LPARAM>{odLeft, odRight}));
  // The caches are empty: the same request paints again.
  nx_graphics::TRasterCanvas(Application().Backend().Surface(s.Inner->Handle())).SetPixel(0, 62, nx_graphics::clRed);
  third->Overlap(listener, odLeft, nx_graphics::clBlue);
  EXPECT_EQ(s.Pixel(s.Inner, 0, 63), nx_graphics::ColorToPixel(nx_graphics::clBlue));
}

TEST_F(PanelTest, AHiddenContainerOrAStripInTheClientAreaStopsTheWalk) {
  TOverlapScene s;
  const nx_graphics::TPixel green = nx_graphics::ColorToPixel(nx_graphics::clLime);
  auto overlapper = NewOverlapper(s.Tabs->Handle(), s.ScreenBand(s.Tabs, 0, 20));
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  ASSERT_EQ(s.Pixel(s.Outer, 0, 10), green);
  // The inner panel loses its frame: the strip would fall into its client area. It and the
  // outer panel remove their strips of this window.
  s.Inner->SetPaintBorder(false);
  s.Inner->SetBorderStyle(TBorderStyle::bsNone);
  RenderToSurface(s.Form);
  nx_graphics::TRasterCanvas(Application().Backend().Surface(s.Outer->Handle())).SetPixel(0, 10, nx_graphics::clLime);
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  EXPECT_EQ(s.Pixel(s.Outer, 0, 10), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  // Hidden: the inner panel paints nothing, and the outer one gives its strip of that
  // direction back to its colour; its strip of another direction stays.
  s.Inner->SetBorderStyle(TBorderStyle::bsSingle);
  s.Inner->SetPaintBorder(true);
  RenderToSurface(s.Form);
  overlapper->Overlap(s.Tabs, odTop, nx_graphics::clLime);
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  ASSERT_EQ(s.Pixel(s.Outer, 0, 10), green);
  ASSERT_EQ(s.Pixel(s.Outer, 10, 0), green);
  s.Inner->SetVisible(false);
  overlapper->Overlap(s.Tabs, odLeft, nx_graphics::clLime);
  EXPECT_EQ(s.Pixel(s.Outer, 0, 10), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_EQ(s.Pixel(s.Outer, 10, 0), green);
}

TEST(OverlapExecutor, ExcludeRectCutsTheSharedPartAway) {
  using E = TNCLOverlappedExecutor;
  EXPECT_EQ(E::ExcludeRect(TRect{0, 0, 2, 20}, TRect{5, 5, 9, 9}), (TRect{0, 0, 2, 20}));  // apart
  EXPECT_EQ(E::ExcludeRect(TRect{0, 0, 2, 20}, TRect{0, 10, 2, 30}), (TRect{0, 0, 2, 10}));
  EXPECT_EQ(E::ExcludeRect(TRect{0, 10, 2, 30}, TRect{0, 0, 2, 20}), (TRect{0, 20, 2, 30}));
  EXPECT_EQ(E::ExcludeRect(TRect{0, 0, 20, 2}, TRect{10, 0, 30, 2}), (TRect{0, 0, 10, 2}));
  // Each side is cut from the running result in turn: top, bottom, left, right.
  EXPECT_EQ(E::ExcludeRect(TRect{0, 0, 10, 10}, TRect{3, 3, 6, 6}), (TRect{0, 0, 3, 3}));
  EXPECT_EQ(E::ExcludeRect(TRect{0, 0, 10, 10}, TRect{0, 0, 10, 10}), (TRect{0, 0, 10, 10}));
}

TEST_F(PanelTest, ABandAtTheEndsOfTheScreenPaintsNoStrip) {
  TOverlapScene s;
  const TRect extremes[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                            {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
                            {INT_MIN, 0, INT_MIN, 0},
                            {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}};
  for (const TRect& band : extremes)
    for (TNCLOverlappingDirection d : {odLeft, odRight, odTop, odBottom}) {
      auto overlapper = NewOverlapper(s.Tabs->Handle(), band);
      overlapper->Overlap(s.Tabs, d, nx_graphics::clLime);
      overlapper->RemoveOverlaps(s.Tabs, d);
    }
  // The panels' frames keep their own colour.
  EXPECT_NE(s.Pixel(s.Inner, 0, 10), nx_graphics::ColorToPixel(nx_graphics::clLime));
  EXPECT_NE(s.Pixel(s.Outer, 0, 10), nx_graphics::ColorToPixel(nx_graphics::clLime));
}


// ---- the panel's own painting, from its geometry and the colour tables

// The columns and rows of ARect on APicture that differ from ABack: {left, top, right, bottom}
// of the ink, or an empty rectangle when nothing is drawn.
TRect InkBounds(const TSurface& APicture, const TRect& ARect, nx_graphics::TPixel ABack) {
  TRect ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = ARect.Top; y < ARect.Bottom; ++y)
    for (int x = ARect.Left; x < ARect.Right; ++x)
      if (APicture.Pixel(x, y) != ABack) {
        ink.Left = std::min(ink.Left, x);
        ink.Top = std::min(ink.Top, y);
        ink.Right = std::max(ink.Right, x + 1);
        ink.Bottom = std::max(ink.Bottom, y + 1);
      }
  return ink.Left == INT_MAX ? TRect{} : ink;
}

// A 60 x 40 panel of colour clRed and kind pcWizardWhite at the top left of a form, with an
// outer bevel, a 3-pixel border and an inner bevel, each bevel 2 pixels wide.
struct TFramedPanel {
  TForm Form{nullptr};
  TNCLPanel Panel{&Form};
  explicit TFramedPanel(TBevelCut AOuter = TBevelCut::bvRaised, TBevelCut AInner = TBevelCut::bvLowered) {
    Form.SetBounds(0, 0, 80, 60);
    Panel.SetParent(&Form);
    Panel.SetBounds(0, 0, 60, 40);
    Panel.SetColor(nx_graphics::clRed);
    Panel.SetPanelColor(TPC::pcWizardWhite);  // white without styles
    Panel.SetBevelOuter(AOuter);
    Panel.SetBevelInner(AInner);
    Panel.SetBevelWidth(2);
    Panel.SetBorderWidth(3);
  }
};

// Without styles the frame is the outer bevel, the border in the panel's own colour and the
// inner bevel, each of its width, and the rest is the background of the colour kind.
TEST_F(PanelTest, TheClassicFrameIsOuterBevelBorderAndInnerBevel) {
  TOffStyleScope off;
  const auto light = ColorToPixel(clBtnHighlight), dark = ColorToPixel(clBtnShadow);
  const auto red = ColorToPixel(nx_graphics::clRed), white = ColorToPixel(nx_graphics::clWhite);
  struct TCase {
    TBevelCut Outer, Inner;
    // the colours of the left, top, right and bottom edges of the outer and the inner bevel
    nx_graphics::TPixel OuterLeftTop, OuterRightBottom, InnerLeftTop, InnerRightBottom;
  } const cases[] = {
      {TBevelCut::bvRaised, TBevelCut::bvLowered, light, dark, dark, light},
      {TBevelCut::bvLowered, TBevelCut::bvRaised, dark, light, light, dark},
  };
  for (const TCase& c : cases) {
    TFramedPanel framed(c.Outer, c.Inner);
    const TSurface picture = RenderToSurface(framed.Form);
    // Outer bevel: columns and rows 0-1 and 58-59 / 38-39.
    for (int i : {0, 1}) {
      EXPECT_EQ(picture.Pixel(i, 20), c.OuterLeftTop) << i;
      EXPECT_EQ(picture.Pixel(30, i), c.OuterLeftTop) << i;
      EXPECT_EQ(picture.Pixel(59 - i, 20), c.OuterRightBottom) << i;
      EXPECT_EQ(picture.Pixel(30, 39 - i), c.OuterRightBottom) << i;
    }
    // Border: 3 pixels of the panel's Color inside it.
    for (int i : {2, 3, 4}) {
      EXPECT_EQ(picture.Pixel(i, 20), red) << i;
      EXPECT_EQ(picture.Pixel(30, i), red) << i;
      EXPECT_EQ(picture.Pixel(59 - i, 20), red) << i;
      EXPECT_EQ(picture.Pixel(30, 39 - i), red) << i;
    }
    // Inner bevel: 2 pixels further in.
    for (int i : {5, 6}) {
      EXPECT_EQ(picture.Pixel(i, 20), c.InnerLeftTop) << i;
      EXPECT_EQ(picture.Pixel(30, i), c.InnerLeftTop) << i;
      EXPECT_EQ(picture.Pixel(59 - i, 20), c.InnerRightBottom) << i;
      EXPECT_EQ(picture.Pixel(30, 39 - i), c.InnerRightBottom) << i;
    }
    // The background of the colour kind fills the rest.
    EXPECT_EQ(picture.Pixel(7, 7), white);
    EXPECT_EQ(picture.Pixel(52, 32), white);
  }
}

// Under a style the client rectangle is filled whole with the background: no bevel, no
// border colour.
TEST_F(PanelTest, AStyledPanelFillsItsWholeClientRectangle) {
  TKitStyleScope kit;
  TFramedPanel framed;
  TForm& form = framed.Form;
  TNCLPanel& panel = framed.Panel;
  const TSurface picture = RenderToSurface(form);
  for (TPoint p : {TPoint{1, 20}, TPoint{3, 20}, TPoint{5, 20}, TPoint{30, 3}, TPoint{56, 20}, TPoint{30, 37},
                   TPoint{30, 20}})
    EXPECT_EQ(picture.Pixel(p.X, p.Y), ColorToPixel(kWizardWhite)) << p.X << "," << p.Y;
  // A transparent panel shows what its parent painted.
  panel.SetPanelColor(TPC::pcCustom);
  TNCLPanel glass(&form);
  glass.SetParent(&panel);
  glass.SetBounds(20, 10, 20, 20);
  glass.SetColor(nx_graphics::clBlue);
  glass.SetPanelColor(TPC::pcTransparent);
  EXPECT_EQ(RenderToSurface(form).Pixel(30, 20), ColorToPixel(nx_graphics::clRed));
}

// A 200 x 40 panel with a caption at the top left of a form.
struct TCaptionedPanel {
  TForm Form{nullptr};
  TNCLPanel Panel{&Form};
  TCaptionedPanel(const String& ACaption, TPC AKind) {
    Form.SetBounds(0, 0, 220, 60);
    Panel.SetParent(&Form);
    Panel.SetBounds(0, 0, 200, 40);
    Panel.SetColor(nx_graphics::clWhite);
    Panel.SetPanelColor(AKind);
    Panel.SetCaption(ACaption);
  }
};

// The caption is one line centred vertically, placed by Alignment, mirrored for a
// right-to-left reading on a Middle-East system.
TEST_F(PanelTest, TheCaptionFollowsItsAlignmentAndTheReadingOrder) {
  TOffStyleScope off;
  struct TCase {
    TAlignment Alignment;
    bool MiddleEast;
    TBiDiMode Mode;
    char Where;  // 'L' at the left edge, 'R' at the right edge, 'C' in the middle
  } const cases[] = {
      {taLeftJustify, false, TBiDiMode::bdLeftToRight, 'L'},
      {taRightJustify, false, TBiDiMode::bdLeftToRight, 'R'},
      {taCenter, false, TBiDiMode::bdLeftToRight, 'C'},
      {taLeftJustify, true, TBiDiMode::bdRightToLeft, 'R'},
      {taRightJustify, true, TBiDiMode::bdRightToLeft, 'L'},
      {taCenter, true, TBiDiMode::bdRightToLeft, 'C'},
      {taLeftJustify, false, TBiDiMode::bdRightToLeft, 'L'},  // not a Middle-East system
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.Where) + (c.MiddleEast ? " middle east" : ""));
    SetSysLocaleMiddleEast(c.MiddleEast);
    TCaptionedPanel captioned(u"WWW", TPC::pcWizardWhite);
    captioned.Panel.SetBiDiMode(c.Mode);
    captioned.Panel.SetAlignment(c.Alignment);
    const TSurface picture = RenderToSurface(captioned.Form);
    SetSysLocaleMiddleEast(false);
    const TRect ink = InkBounds(picture, TRect{0, 0, 200, 40}, ColorToPixel(nx_graphics::clWhite));
    ASSERT_FALSE(ink.IsEmpty());
    if (c.Where == 'L') EXPECT_LT(ink.Left, 4);
    if (c.Where == 'R') EXPECT_GT(ink.Right, 196);
    if (c.Where == 'C') EXPECT_NEAR((ink.Left + ink.Right) / 2, 100, 3);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2, 20, 3);
  }
}

// Under a custom style the caption takes the style's window-text colour unless the colour
// kind is pcCustom; without styles and under the system look the panel's font colour.
TEST_F(PanelTest, TheCaptionColourUnderAStyle) {
  struct TCase {
    int Look;  // 0 system, 1 kit, 2 off
    TPC Kind;
    bool StyleText;
  } const cases[] = {
      {1, TPC::pcDefault, true},   {1, TPC::pcWizardWhite, true}, {1, TPC::pcCustomStrict, true},
      {1, TPC::pcCustom, false},   {0, TPC::pcDefault, false},    {2, TPC::pcDefault, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Look) + " kind " + std::to_string(static_cast<int>(c.Kind)));
    std::unique_ptr<TKitStyleScope> kit;
    std::unique_ptr<TOffStyleScope> off;
    if (c.Look == 1) kit = std::make_unique<TKitStyleScope>();
    if (c.Look == 2) off = std::make_unique<TOffStyleScope>();
    TCaptionedPanel captioned(u"WWWW", c.Kind);
    nx_graphics::TFont font = captioned.Panel.Font();
    font.Color = RGB(250, 0, 0);
    captioned.Panel.SetFont(font);
    const TSurface picture = RenderToSurface(captioned.Form);
    const auto want = ColorToPixel(c.StyleText ? StyleServices().GetSystemColor(nx_graphics::clWindowText)
                                               : RGB(250, 0, 0));
    int found = 0, red = 0;
    for (int y = 10; y < 30; ++y)
      for (int x = 60; x < 140; ++x) {
        found += picture.Pixel(x, y) == want;
        red += picture.Pixel(x, y) == ColorToPixel(RGB(250, 0, 0));
      }
    EXPECT_GT(found, 0);
    if (c.StyleText) EXPECT_EQ(red, 0);
  }
}

// While designing a dotted frame of $C8C8C8 runs round the client area.
TEST_F(PanelTest, TheDesignFrameIsDottedAndOnlyWhileDesigning) {
  TOffStyleScope off;
  const auto frame = ColorToPixel(static_cast<nx_graphics::TColor>(0xC8C8C8));
  for (bool designing : {false, true})
    for (bool designFrame : {false, true}) {
      TFramedPanel framed(TBevelCut::bvNone, TBevelCut::bvNone);
      framed.Panel.SetDesigning(designing);
      framed.Panel.SetDesignFrame(designFrame);
      const TSurface picture = RenderToSurface(framed.Form);
      int top = 0, bottom = 0, left = 0, right = 0;
      for (int x = 0; x < 60; ++x) top += picture.Pixel(x, 0) == frame, bottom += picture.Pixel(x, 39) == frame;
      for (int y = 0; y < 40; ++y) left += picture.Pixel(0, y) == frame, right += picture.Pixel(59, y) == frame;
      if (designing && designFrame) {
        for (int n : {top, bottom}) EXPECT_TRUE(n > 10 && n < 55) << n;  // dotted, not solid
        for (int n : {left, right}) EXPECT_TRUE(n > 6 && n < 36) << n;
      } else {
        EXPECT_EQ(top + bottom + left + right, 0) << designing << designFrame;
      }
      EXPECT_EQ(picture.Pixel(30, 20), ColorToPixel(nx_graphics::clWhite));
    }
}

// Labels on the tab-sheet grey are told the font colour; on other kinds nothing.
TEST_F(PanelTest, LabelsOnTheTabSheetGreyAreToldTheirColour) {
  TForm form(nullptr);
  TNCLPanel panel(&form);
  panel.SetParent(&form);
  struct TCase {
    int Look;
    TPC Kind;
    bool Answer;
  } const cases[] = {{0, TPC::pcTabSheetGray, true}, {1, TPC::pcTabSheetGray, true}, {2, TPC::pcTabSheetGray, true},
                     {1, TPC::pcDefault, false},     {0, TPC::pcWizardWhite, false}, {2, TPC::pcCustom, false}};
  for (const TCase& c : cases) {
    std::unique_ptr<TKitStyleScope> kit;
    std::unique_ptr<TOffStyleScope> off;
    if (c.Look == 1) kit = std::make_unique<TKitStyleScope>();
    if (c.Look == 2) off = std::make_unique<TOffStyleScope>();
    panel.SetPanelColor(c.Kind);
    TColor color = RGB(1, 1, 1);
    EXPECT_EQ(panel.GetLabelFontColor(color), c.Answer) << c.Look;
    if (c.Answer)
      EXPECT_EQ(color, c.Look == 1 ? StyleServices().GetSystemColor(nx_graphics::clWindowText)
                                   : nx_graphics::clWindowText)
          << c.Look;
  }
}

// The row on a left-aligned panel runs from its left edge, a gap before each button; a
// control taller than its panel is centred with the division truncated towards zero; equal
// Lefts are ordered by alignment and then by width.
TEST_F(PanelTest, TheBottomRowFromTheLeftAndItsOrderForEqualLefts) {
  TDpiGuard dpi(96);
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 200);
  auto* bottom = new TNCLPanel(&form);
  bottom->SetAlign(TAlign::alBottom);
  bottom->SetParent(&form);
  auto* left = new TNCLPanel(&form);
  left->SetAlign(TAlign::alLeft);
  left->SetWidth(50);
  left->SetParent(bottom);
  TNCLButton* l[2];
  for (int i = 0; i < 2; ++i) {
    l[i] = new TNCLButton(&form);
    l[i]->SetCaption(i ? u"Ďalej" : u"Späť");
    l[i]->SetBounds(10 * i, 0, 30, 20);
    l[i]->SetParent(left);
  }
  // A low panel of its own (alNone) holding one button, and two buttons with the same Left
  // directly on the bottom panel: the narrower one stands first.
  auto* low = new TNCLPanel(&form);
  low->SetBounds(300, 0, 40, 10);
  low->SetParent(bottom);
  auto* tall = new TNCLButton(&form);
  tall->SetCaption(u"OK");
  tall->SetBounds(0, 0, 30, 20);
  tall->SetParent(low);
  auto* wide = new TNCLButton(&form);
  wide->SetCaption(u"A");
  wide->SetBounds(200, 0, 50, 20);
  wide->SetParent(bottom);
  auto* narrow = new TNCLButton(&form);
  narrow->SetCaption(u"B");
  narrow->SetBounds(200, 0, 30, 20);
  narrow->SetParent(bottom);
  bottom->SetBottomInModalDialog(true);
  bottom->BottomInModalDialogAdjust();
  EXPECT_EQ(bottom->Height(), 33);
  EXPECT_EQ(left->Width(), 2 * (75 + 6));
  EXPECT_EQ(l[0]->Left(), 6);
  EXPECT_EQ(l[1]->Left(), 6 + 75 + 6);
  EXPECT_EQ(low->Width(), 75 + 6);
  EXPECT_EQ(tall->Left(), 0);
  EXPECT_EQ(tall->Top(), -7);  // (10 - 25) div 2
  // From the right: the low panel (sorted last) at the edge, then wide, then narrow.
  EXPECT_EQ(low->Left(), 600 - 81);
  EXPECT_EQ(wide->Left(), 600 - 81 - 75 - 6);
  EXPECT_EQ(narrow->Left(), 600 - 81 - 2 * (75 + 6));
  EXPECT_EQ(wide->Top(), 4);
  EXPECT_EQ(low->Top(), 11);
}

// A panel without children: a free bottom panel becomes as wide as the margins alone.
TEST_F(PanelTest, AnEmptyBottomRow) {
  TDpiGuard dpi(96);
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  TNCLPanel panel(&form);
  panel.SetParent(&form);
  panel.SetBounds(0, 0, 200, 50);
  panel.SetBottomInModalDialog(true);
  EXPECT_EQ(panel.GetOptimalWidth(), 42);
  panel.BottomInModalDialogAdjust();
  EXPECT_EQ(panel.Width(), 42);
  EXPECT_EQ(panel.Height(), 33);
}

// Under the system look a default panel on a page takes the page's colour, when it paints
// and when it is loaded; on a page whose tab is hidden it keeps its own.
TEST_F(PanelTest, APanelOnATabSheetTakesThePageColourUnderTheSystemLook) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* pages = new TNVclPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 300, 200);
  auto* sheet = new TNvclTabSheet(&form);
  sheet->SetPageControl(pages);
  const TColor page = CFxTheme::GetTabSheetColor();
  struct TCase {
    TPC Kind;
    bool Bottom;
    TColor Want;
  } const cases[] = {{TPC::pcDefault, false, page},
                     {TPC::pcFormTitleBackground, false, page},
                     {TPC::pcWizardWhite, true, page},
                     {TPC::pcWizardWhite, false, kWizardWhite},
                     {TPC::pcCustom, false, RGB(1, 2, 3)}};
  for (const TCase& c : cases) {
    TNCLPanel panel(&form);
    panel.SetParent(sheet);
    panel.SetBounds(10, 10, 50, 30);
    panel.SetColor(RGB(1, 2, 3));
    panel.SetPanelColor(c.Kind);
    panel.SetBottomInModalDialog(c.Bottom);
    EXPECT_EQ(panel.GetBackgroundColor(), c.Want) << static_cast<int>(c.Kind);
    EXPECT_EQ(RenderToSurface(panel).Pixel(25, 5), ColorToPixel(c.Want)) << static_cast<int>(c.Kind);
  }
  // Loaded onto the page: its Color becomes the page's colour.
  TNCLPanel loaded(&form);
  loaded.SetParent(sheet);
  TMemoryStream stream;
  ObjectTextToBinary(u"object pnPage: TNCLPanel\r\n  Color = 255\r\nend\r\n", stream);
  stream.SetPosition(0);
  TComponentReader(stream).ReadRootComponent(loaded);
  EXPECT_EQ(loaded.PanelColor(), TPC::pcDefault);
  EXPECT_EQ(loaded.Color(), page);
  // A page whose tab is hidden is no tab sheet for its panels.
  sheet->SetTabVisible(false);
  TNCLPanel hidden(&form);
  hidden.SetParent(sheet);
  EXPECT_EQ(hidden.GetBackgroundColor(), nx_graphics::clBtnFace);
}

// A bottom panel being designed keeps its row as it is when resized.
TEST_F(PanelTest, ResizingABottomPanelRearrangesItsRowOnlyOutsideTheDesigner) {
  TDpiGuard dpi(96);
  for (bool designing : {false, true}) {
    TDialogRow row;
    row.Bottom->SetDesigning(designing);
    row.Form.SetWidth(500);
    EXPECT_EQ(row.Button[0]->Width(), designing ? 40 : 75) << designing;
    EXPECT_EQ(row.Bottom->Height(), designing ? 41 : 33) << designing;
  }
}

// A form that goes takes its bottom panel along as it stands: resized by the form's own
// teardown (its container widens when the list beside it goes first), the panel does not
// arrange its row again.
TEST_F(PanelTest, ABottomPanelIsNotArrangedWhileItsFormGoes) {
  TDpiGuard dpi(96);
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 420, 200);
  auto* client = new TNxPanel(form);
  client->SetAlign(TAlign::alClient);
  client->SetParent(form);
  auto* bottom = new TNxPanel(form);
  bottom->SetAlign(TAlign::alBottom);
  bottom->SetParent(client);
  auto* ok = new TNCLButton(form);
  ok->SetCaption(u"&OK");
  ok->SetParent(bottom);
  bottom->SetBottomInModalDialog(true);
  auto* list = new TNxPanel(form);
  list->SetAlign(TAlign::alLeft);
  list->SetWidth(100);
  list->SetParent(form);
  form->Show();
  fApp.ProcessMessages();
  ASSERT_EQ(ok->Width(), 75);
  ok->SetWidth(40);  // a row the next arrangement would widen again
  int bottomResizes = 0;
  std::vector<int> okWidths;
  bottom->OnResize = [&](TObject*) { ++bottomResizes; };
  ok->OnResize = [&](TObject*) { okWidths.push_back(ok->Width()); };
  TObject::Free(form);
  EXPECT_GT(bottomResizes, 0);
  EXPECT_EQ(okWidths, std::vector<int>{});
}


// The row counts only the controls placed by the row (no alignment, left or right): a client
// or top panel takes no room; a control that is neither button nor panel keeps its size and
// takes its gap of 6; only the root becomes 33 high.
TEST_F(PanelTest, TheRowCountsOnlyTheControlsItPlaces) {
  TDpiGuard dpi(96);
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto* bottom = new TNCLPanel(&form);
  bottom->SetAlign(TAlign::alBottom);
  bottom->SetHeight(60);
  bottom->SetParent(&form);
  auto* buttons = new TNCLPanel(&form);
  buttons->SetAlign(TAlign::alRight);
  buttons->SetBounds(0, 0, 100, 50);
  buttons->SetParent(bottom);
  TNCLButton* b[2];
  for (int i = 0; i < 2; ++i) {
    b[i] = new TNCLButton(&form);
    b[i]->SetCaption(i ? u"Storno" : u"OK");
    b[i]->SetBounds(i * 10, 0, 30, 20);
    b[i]->SetParent(buttons);
  }
  auto* client = new TNCLPanel(&form);
  client->SetAlign(TAlign::alClient);
  client->SetParent(bottom);
  auto* top = new TNCLPanel(&form);
  top->SetAlign(TAlign::alTop);
  top->SetHeight(5);
  top->SetParent(bottom);
  auto* other = new TWinControl(&form);
  other->SetBounds(10, 0, 50, 21);
  other->SetParent(bottom);
  bottom->SetBottomInModalDialog(true);
  bottom->BottomInModalDialogAdjust();
  EXPECT_EQ(bottom->Height(), 33);
  EXPECT_EQ(buttons->Height(), 33 - 5);  // aligned right: the row less the top panel
  EXPECT_EQ(buttons->Width(), 2 * (75 + 6));
  EXPECT_EQ(b[0]->Left(), 0);
  EXPECT_EQ(b[1]->Left(), 81);
  EXPECT_EQ(other->BoundsRect(), (TRect{400 - 162 - 50 - 6, 6, 400 - 162 - 6, 27}));
  EXPECT_EQ(bottom->GetOptimalWidth(), 162 + 50 + 6 + 42);
}

}  // namespace
}  // namespace nvcl_test
