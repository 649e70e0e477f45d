// A small builder of styles made in code: pictures, objects, colours and fonts put into a
// style's clean copy, which a reset then binds. The "kit" style has a form frame (caption
// with title and close, maximise and minimise buttons, edges, client), a tool window, and
// the control objects the golden pictures show (button, check box, radio button, edit,
// scroll bar, header, tabs, status bar) in flat colours with framed pictures.
#pragma once

#include "nx/styles/uWexoStylesACe.h"
#include "tests/nx/styles/StyleTestSupport.h"

#include <functional>

namespace styles_test {

using namespace nx_graphics;

// A picture: a frame of AFrame pixels in AEdge around AFace, key-colour corners.
inline TseBitmap* AddPicture(TSeStyleSource& ASource, const String& AName, int AW, int AH, TseColor AFace,
                             TseColor AEdge, int AFrame = 1) {
  auto b = std::make_unique<TseBitmap>();
  b->SetName(AName);
  b->SetSize(AW, AH);
  for (int y = 0; y < AH; ++y)
    for (int x = 0; x < AW; ++x) {
      const int edge = std::min(std::min(x, y), std::min(AW - 1 - x, AH - 1 - y));
      const bool corner = (x == 0 || x == AW - 1) && (y == 0 || y == AH - 1);
      b->SetPixel(x, y, corner ? kSeKeyPixel : edge < AFrame ? AEdge : AFace);
    }
  return ASource.Bitmaps().Add(std::move(b));
}

inline void Margins(TSeStyleObject* AObject, int AMargin) {
  AObject->SetMarginLeft(AMargin);
  AObject->SetMarginTop(AMargin);
  AObject->SetMarginRight(AMargin);
  AObject->SetMarginBottom(AMargin);
}

// An object of class T under AParent (or top-level in the source when nil).
template <class T = TSeStyleObject>
T* Add(TSeStyleSource& ASource, TSeStyleObject* AParent, const String& AName, TSeAlign AAlign = saNone,
       TSeKind AKind = skNone, TRect ABounds = TRect{}) {
  T* o = new T(AParent);
  o->SetName(AName);
  o->SetAlign(AAlign);
  o->SetKind(AKind);
  o->ApplyBounds(ABounds);
  if (!AParent) ASource.Add(o);
  return o;
}

// A flat object: filled with AColor (no children).
inline TSeStyleObject* Flat(TSeStyleSource& ASource, TSeStyleObject* AParent, const String& AName, TColor AColor,
                            TRect ABounds = TRect{}, TSeAlign AAlign = saNone, TSeKind AKind = skNone) {
  TSeStyleObject* o = Add(ASource, AParent, AName, AAlign, AKind, ABounds);
  o->SetColor(AColor);
  return o;
}

// A button object with four state pictures "<name>_n/h/p/d" of ASize x ASize.
inline TSeButtonObject* StateButton(TSeStyleSource& ASource, TSeStyleObject* AParent, const String& AName, int ASize,
                                    int AMargin, const TseColor (&AFaces)[4], TseColor AEdge,
                                    TSeAlign AAlign = saNone) {
  auto* b = Add<TSeButtonObject>(ASource, AParent, AName, AAlign, skNone, TRect{0, 0, ASize, ASize});
  TseBitmapLink* links[4] = {&b->Bitmap(), &b->BitmapHot(), &b->BitmapPressed(), &b->BitmapDisabled()};
  const char16_t* suffix[4] = {u"_n", u"_h", u"_p", u"_d"};
  for (int i = 0; i < 4; ++i) {
    const String name = AName + suffix[i] + u"_" + IntToStr(ASource.Bitmaps().Count());
    AddPicture(ASource, name, ASize, ASize, AFaces[i], AEdge, std::max(1, AMargin / 2));
    links[i]->SetName(name);
    links[i]->SetRect(TRect{0, 0, ASize, ASize});
  }
  Margins(b, AMargin);
  b->SetTileStyle(tsStretch);
  b->SetBorderTileStyle(tsStretch);
  return b;
}

// A window frame named AName: caption (AHeight) with a title and, from the right, close,
// maximise (restore) and minimise buttons of 22 pixels; edges of 4; a client.
inline TSeStyleObject* Frame(TSeStyleSource& ASource, const String& AName, int ACaption, TColor ACaptionColor) {
  TSeStyleObject* form = Add(ASource, nullptr, AName, saNone, skForm, TRect{0, 0, 200, 100});
  form->SetColor(clNone);
  TSeStyleObject* caption = Flat(ASource, form, u"Caption", ACaptionColor, TRect{0, 0, 200, ACaption}, saTop, skCaption);
  caption->SetDrawIfOwner(true);
  const std::pair<TSeAction, TColor> buttons[] = {
      {sbaClose, RGB(200, 60, 50)}, {sbaMaximize, RGB(90, 120, 170)}, {sbaRestore, RGB(90, 150, 170)},
      {sbaMinimize, RGB(90, 120, 140)}};
  const char16_t* names[] = {u"Close", u"Max", u"Restore", u"Min"};
  for (int i = 0; i < 4; ++i) {
    auto* b = Add<TSeSystemButton>(ASource, caption, names[i], saRight, skSysButton, TRect{0, 0, 22, ACaption});
    b->SetAction(buttons[i].first);
    const TColor c = buttons[i].second;
    const TseColor face = Raw(GetRValue(c), GetGValue(c), GetBValue(c));
    const TseColor hot = Raw(std::min(255, GetRValue(c) + 40), std::min(255, GetGValue(c) + 40), std::min(255, GetBValue(c) + 40));
    const String base = AName + names[i];
    AddPicture(ASource, base + u"_n", 22, ACaption, face, Raw(255, 255, 255), 2);
    AddPicture(ASource, base + u"_h", 22, ACaption, hot, Raw(255, 255, 255), 2);
    for (TseBitmapLink* link : {&b->Bitmap(), &b->ActiveBitmap(), &b->BitmapPressed()}) {
      link->SetName(base + u"_n");
      link->SetRect(TRect{0, 0, 22, ACaption});
    }
    b->BitmapHot().SetName(base + u"_h");
    b->BitmapHot().SetRect(TRect{0, 0, 22, ACaption});
    b->SetTileStyle(tsStretch);
  }
  TSeStyleObject* title = Add<TSeTextObject>(ASource, caption, u"Title", saClient, skTitle);
  title->SetColor(clNone);
  title->SetTextAlign(TSeTextAlign::taLeft);
  title->SetTextMarginLeft(6);
  Flat(ASource, form, u"Bottom", RGB(60, 80, 120), TRect{0, 0, 200, 4}, saBottom, skBottom);
  Flat(ASource, form, u"Left", RGB(60, 80, 120), TRect{0, 0, 4, 100}, saLeft, skLeft);
  Flat(ASource, form, u"Right", RGB(60, 80, 120), TRect{0, 0, 4, 100}, saRight, skRight);
  Flat(ASource, form, u"Client", RGB(236, 240, 245), TRect{}, saClient, skClient);
  return form;
}

// The objects of the controls the pictures show.
inline void ControlObjects(TSeStyleSource& S) {
  const TseColor edge = Raw(40, 60, 90);
  const TseColor faces[4] = {Raw(210, 220, 235), Raw(250, 220, 130), Raw(120, 150, 200), Raw(215, 215, 215)};
  TSeStyleObject* button = Add(S, nullptr, u"Button");
  StateButton(S, button, u"Face", 12, 4, faces, edge);

  auto checks = [&](const String& AName, TseColor AMark) {
    TSeStyleObject* top = Add(S, nullptr, AName);
    const TseColor checked[4] = {AMark, Raw(250, 200, 90), Raw(40, 90, 160), Raw(170, 170, 170)};
    const TseColor unchecked[4] = {Raw(255, 255, 255), Raw(255, 245, 215), Raw(200, 215, 235), Raw(225, 225, 225)};
    StateButton(S, top, u"Checked", 13, 4, checked, edge);
    StateButton(S, top, u"Unchecked", 13, 4, unchecked, edge);
  };
  checks(u"Checkbox", Raw(50, 110, 200));
  checks(u"RadioButton", Raw(40, 150, 90));

  TSeStyleObject* edit = Add(S, nullptr, u"Edit");
  const TseColor editFaces[4] = {Raw(255, 255, 255), Raw(250, 252, 255), Raw(255, 255, 255), Raw(235, 235, 235)};
  StateButton(S, edit, u"Frame", 9, 3, editFaces, Raw(110, 130, 160));

  TSeStyleObject* scroll = Add(S, nullptr, u"ScrollBar");
  const TseColor arrows[4] = {Raw(200, 210, 225), Raw(230, 200, 120), Raw(110, 140, 190), Raw(210, 210, 210)};
  for (const char16_t* n : {u"TopButton", u"BottomButton", u"LeftButton", u"RightButton", u"VertSlider",
                            u"HorzSlider"})
    StateButton(S, scroll, n, 9, 3, arrows, edge);
  const TseColor tracks[4] = {Raw(235, 238, 242), Raw(225, 230, 238), Raw(200, 210, 225), Raw(240, 240, 240)};
  StateButton(S, scroll, u"VertFrame", 6, 1, tracks, Raw(215, 220, 228));
  StateButton(S, scroll, u"HorzFrame", 6, 1, tracks, Raw(215, 220, 228));

  TSeStyleObject* header = Add(S, nullptr, u"Header");
  const TseColor sections[4] = {Raw(235, 238, 244), Raw(250, 235, 190), Raw(190, 205, 230), Raw(230, 230, 230)};
  StateButton(S, header, u"Section", 9, 3, sections, Raw(150, 165, 190));
  Flat(S, header, u"Frame", RGB(225, 230, 238));

  TSeStyleObject* tabs = Add(S, nullptr, u"Tabs");
  const TseColor tabFaces[4] = {Raw(215, 222, 235), Raw(240, 230, 190), Raw(250, 250, 252), Raw(225, 225, 225)};
  StateButton(S, tabs, u"Tab", 9, 3, tabFaces, Raw(120, 140, 170));
  Flat(S, tabs, u"Frame", RGB(250, 250, 252));

  TSeStyleObject* status = Add(S, nullptr, u"StatusBar");
  Flat(S, status, u"Frame", RGB(220, 226, 235));
  Flat(S, status, u"Panel", RGB(230, 235, 242));
  Flat(S, status, u"Gripper", RGB(150, 160, 180));
}

// Colours and fonts of the kit.
inline void KitTables(TSeStyleSource& S) {
  S.SetStyleName(u"Kit");
  S.Colors().SetColor(ktcWindow, RGB(236, 240, 245));
  S.Colors().SetColor(ktcButton, RGB(210, 220, 235));
  S.Colors().SetColor(ktcButtonHot, RGB(250, 220, 130));
  S.Colors().SetColor(ktcBorder, RGB(40, 60, 90));
  S.Colors().SetColor(ktcGrid, RGB(252, 252, 254));
  for (int f = 0; f < kSeStyleFontCount; ++f) {
    nx_styles::TFont& font = S.Fonts().GetFont(static_cast<TSeStyleFont>(f));
    font.SetName(u"Tahoma");
    font.SetSize(8);
    font.SetColor(RGB(20, 30, 60));
  }
  S.Fonts().GetFont(ktfCaptionTextNormal).SetColor(clWhite);
  S.Fonts().GetFont(ktfCaptionTextNormal).SetStyle(fsBold);
  S.Fonts().GetFont(ktfButtonTextDisabled).SetColor(RGB(140, 140, 140));
  S.Fonts().GetFont(ktfHeaderSectionTextNormal).SetColor(RGB(30, 40, 120));
  S.Fonts().GetFont(ktfToolItemTextNormal).SetColor(RGB(255, 255, 255));
  S.Fonts().GetFont(ktfToolItemTextSelected).SetColor(RGB(0, 0, 0));
  S.Fonts().GetFont(ktfStaticTextHot).SetColor(RGB(200, 0, 0));
}

// Pictures and objects resolve their links, then the style binds.
inline void Finish(TSeStyle& AStyle) {
  TSeStyleSource& s = AStyle.CleanCopy();
  for (int i = 0; i < s.ObjectCount(); ++i) {
    s.GetObject(i)->AssignBitmaps(&s.Bitmaps());
    s.GetObject(i)->AfterLoad();
  }
  AStyle.ResetStyle();
}

// The whole kit into a style's clean copy, bound; AExtra adds objects of its own first.
inline void BuildKit(TSeStyle& AStyle, const std::function<void(TSeStyleSource&)>& AExtra = nullptr) {
  Registered();
  TSeStyleSource& s = AStyle.CleanCopy();
  KitTables(s);
  Frame(s, u"Form", 22, RGB(50, 90, 150));
  Frame(s, u"ToolWindow", 16, RGB(70, 110, 160));
  ControlObjects(s);
  if (AExtra) AExtra(s);
  Finish(AStyle);
}

// A style object that is freed with the test.
template <class T>
struct TOwned {
  T* Ptr = nullptr;
  TOwned() : Ptr(NxCreate<T>()) {}
  ~TOwned() { TObject::Free(Ptr); }
  T* operator->() const { return Ptr; }
  T& operator*() const { return *Ptr; }
};

// A style of flat objects: each drawn object fills its rectangle in its own colour.
struct TFlatStyle {
  TOwned<TSeStyle> Style;
  TSeStyleSource& S() { return Style->CleanCopy(); }
  TSeStyleObject* Top(const String& AName) { return Add(S(), nullptr, AName); }
  TSeStyleObject* Leaf(TSeStyleObject* AParent, const String& AName, TColor AColor, TRect ABounds = TRect{}) {
    return Flat(S(), AParent, AName, AColor, ABounds);
  }
  void Done() {
    Registered();
    Finish(*Style);
  }
  // The colour the operation filled first (clNone when nothing was filled).
  template <class F>
  TColor Drawn(F ADraw) {
    TRecordingCanvas log(400, 300);
    ADraw(log);
    for (const TCanvasCall& c : log.Calls())
      if (c.Name == "FillRect") return StrToInt(Utf8ToString(c.State.substr(c.State.find('=') + 1, 7)));
    return clNone;
  }
  TSeStyleObject* Obj(const String& APath) { return Style->StyleSource().GetObjectByName(APath); }
};

// A brand style with the kit loaded.
struct TKitServices {
  TOwned<TNxWexoStyle> Style;
  TKitServices() { BuildKit(*Style->GetStyleSource()); }
};

}  // namespace styles_test
