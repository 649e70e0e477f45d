// Style files with numbers at the extremes of their types, read through the file reader and
// drawn; every element and part the style services draw on empty, inverted, one-pixel,
// oversized and huge rectangles at 96 and 144 dpi. Nothing raises out of painting and no
// sanitizer reports.
#include <climits>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/archives/ZLib.h"
#include "platform/classes/ComponentStreams.h"
#include "tests/nx/styles/StyleBuilder.h"

namespace {

using namespace styles_test;
using namespace nx_widgets;

using D = TThemedElementDetails;

// ---- a style file written by hand: the kit's pictures and tables, objects in text form

TBytes BodyOf(const TBytes& AFile) {
  TBytesStream in(TBytes(AFile.begin() + kStyleSignatureLength, AFile.end()));
  in.SetPosition(0);
  TZDecompressionStream z(&in);
  TMemoryStream out;
  uint8_t chunk[4096];
  for (Integer n; (n = z.Read(chunk, sizeof chunk)) > 0;) out.WriteBuffer(chunk, n);
  return Bytes(out);
}

TBytes FileOf(const TBytes& ABody) {
  TMemoryStream m;
  m.WriteBuffer(kStyleSignature20, kStyleSignatureLength);
  {
    TZCompressionStream z(&m);
    z.WriteBuffer(ABody.data(), NativeInt(ABody.size()));
    z.Finish();
  }
  return Bytes(m);
}

TBytes Saved(TSeStyleSource& ASource) {
  TMemoryStream m;
  ASource.SaveToStream(m);
  return Bytes(m);
}

// One object in the text form of a component, its children as text records.
struct TObj {
  String Class, Name, Props;
  std::vector<TObj> Children;
};

TBytes StyleStringBytes(const String& AText) {
  TMemoryStream m;
  WriteStyleString(m, AText);
  return Bytes(m);
}

String TextOf(const TObj& AObject) {
  String text = u"object " + AObject.Name + u": " + AObject.Class + u"\n" + AObject.Props;
  if (!AObject.Children.empty()) {
    TBytes block = Header(uint32_t(AObject.Children.size()));  // a plain count: text records follow
    for (const TObj& c : AObject.Children) {
      const TBytes cls = StyleStringBytes(c.Class), body = StyleStringBytes(TextOf(c));
      block.insert(block.end(), cls.begin(), cls.end());
      block.insert(block.end(), body.begin(), body.end());
    }
    text += u"Objects = {";
    static const char16_t digits[] = u"0123456789ABCDEF";
    for (uint8_t b : block) {
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    text += u"}\n";
  }
  return text + u"end\n";
}

TBytes RecordOf(const TObj& AObject) {
  TMemoryStream stream;
  ObjectTextToBinary(TextOf(AObject), stream);
  return Record(AObject.Class, Bytes(stream));
}

// A style file holding the kit's tables, a 12 x 12 picture "pic" and the given objects.
TBytes StyleFile(const std::vector<TObj>& AObjects) {
  Registered();
  TSeStyleSource source;
  KitTables(source);
  AddPicture(source, u"pic", 12, 12, Raw(120, 150, 200), Raw(40, 60, 90), 2);
  const TBytes none = BodyOf(Saved(source));
  source.Add(new TSeStyleObject(nullptr));
  const TBytes one = BodyOf(Saved(source));
  size_t at = 0;  // where the object count lies: the first byte that differs
  while (at < none.size() && none[at] == one[at]) ++at;
  TBytes body(none.begin(), none.begin() + at);
  const TBytes count = Header(uint32_t(AObjects.size()));
  body.insert(body.end(), count.begin(), count.end());
  for (const TObj& o : AObjects) {
    const TBytes r = RecordOf(o);
    body.insert(body.end(), r.begin(), r.end());
  }
  body.insert(body.end(), none.begin() + at + 4, none.end());
  return FileOf(body);
}

std::unique_ptr<TNVclCustomStyle> Loaded(const TBytes& AFile) {
  TBytesStream in(AFile);
  in.SetPosition(0);
  return TNVclCustomStyle::LoadFromStream(in);
}

// Every number of an object record: bounds, margins, text margins, corner radius, tag, font.
struct TNumbers {
  int64_t Left, Top, Width, Height;
  int64_t MarginLeft, MarginTop, MarginRight, MarginBottom;
  int64_t Text;   // the three text margins
  int64_t Other;  // corner radius, font size, roll value
  int64_t Tag;
  TRect Link;  // the picture part of a picture object
};

String Num(int64_t AValue) { return IntToStr(AValue); }

String NumberProps(const TNumbers& N) {
  return u"Left = " + Num(N.Left) + u"\nTop = " + Num(N.Top) + u"\nWidth = " + Num(N.Width) + u"\nHeight = " +
         Num(N.Height) + u"\nMarginLeft = " + Num(N.MarginLeft) + u"\nMarginTop = " + Num(N.MarginTop) +
         u"\nMarginRight = " + Num(N.MarginRight) + u"\nMarginBottom = " + Num(N.MarginBottom) +
         u"\nTextMarginLeft = " + Num(N.Text) + u"\nTextMarginRight = " + Num(N.Text) + u"\nTextMarginTop = " +
         Num(N.Text) + u"\nCornerRadius = " + Num(N.Other) + u"\nTag = " + Num(N.Tag) + u"\nFont.Size = " +
         Num(N.Other) + u"\n";
}

String LinkProps(const String& AProperty, const TNumbers& N) {
  return AProperty + u".Name = 'pic'\n" + AProperty + u".Left = " + Num(N.Link.Left) + u"\n" + AProperty + u".Top = " +
         Num(N.Link.Top) + u"\n" + AProperty + u".Right = " + Num(N.Link.Right) + u"\n" + AProperty + u".Bottom = " +
         Num(N.Link.Bottom) + u"\n";
}

// A picture object of class AClass with every number of N and text "Abc".
TObj Picture(const String& AName, const TNumbers& N, const String& AClass = u"TSeButtonObject",
             const String& AExtra = String()) {
  String props = NumberProps(N) + LinkProps(u"Bitmap", N) + u"TileStyle = tsStretch\nBorderTileStyle = tsTile\n";
  if (AClass == u"TSeButtonObject")
    props += LinkProps(u"BitmapHot", N) + LinkProps(u"BitmapPressed", N) + LinkProps(u"BitmapDisabled", N) +
             LinkProps(u"BitmapFocused", N);
  return TObj{AClass, AName, props + AExtra, {}};
}

TObj Plain(const String& AName, const TNumbers& N, std::vector<TObj> AChildren = {}, const String& AExtra = String()) {
  return TObj{u"TSeStyleObject", AName, NumberProps(N) + AExtra, std::move(AChildren)};
}

// The objects of every control kind the element drawing reaches, each number taken from N.
std::vector<TObj> HostileObjects(const TNumbers& N) {
  auto pic = [&](const String& AName) { return Picture(AName, N); };
  std::vector<TObj> all;
  all.push_back(Plain(u"Button", N, {pic(u"Face"), pic(u"CommandLinkGlyph")}));
  for (const char16_t* check : {u"Checkbox", u"RadioButton"})
    all.push_back(Plain(check, N, {pic(u"Checked"), pic(u"Unchecked"), pic(u"Mixed")}));
  all.push_back(Plain(u"Edit", N, {pic(u"Frame"), pic(u"DropDown"), pic(u"Button")}));
  all.push_back(Plain(u"ScrollBar", N,
                      {pic(u"TopButton"), pic(u"BottomButton"), pic(u"LeftButton"), pic(u"RightButton"),
                       pic(u"VertSlider"), pic(u"HorzSlider"), pic(u"VertFrame"), pic(u"HorzFrame")}));
  all.push_back(Plain(u"Header", N, {pic(u"Section"), pic(u"SectionFirst"), pic(u"SectionLast"), pic(u"Frame")}));
  all.push_back(
      Plain(u"Tabs", N, {pic(u"Tab"), pic(u"TabActive"), pic(u"Frame"), pic(u"LeftButton"), pic(u"RightButton")}));
  all.push_back(Plain(u"StatusBar", N, {pic(u"Frame"), pic(u"Panel"), Picture(u"Gripper", N, u"TSeBitmapObject")}));
  all.push_back(Plain(u"ProgressBar", N, {pic(u"Frame"), pic(u"Bar"), pic(u"VertFrame"), pic(u"VertBar")}));
  all.push_back(Plain(u"TrackBar", N,
                      {pic(u"Track"), pic(u"VertTrack"), pic(u"Thumb"), pic(u"VertThumb"), pic(u"ThumbTop"),
                       pic(u"ThumbBottom"), pic(u"ThumbLeft"), pic(u"ThumbRight")}));
  all.push_back(Plain(u"ControlBar", N, {pic(u"Back"), pic(u"Frame"), pic(u"Grabber"), pic(u"GrabberVert")}));
  all.push_back(Plain(u"SpeedButton", N, {pic(u"Face"), pic(u"FlatFace"), pic(u"Separator"), pic(u"Chevron")}));
  all.push_back(Plain(u"GroupBox", N, {pic(u"Frame")}));
  all.push_back(Plain(u"ListBox", N, {pic(u"Frame"), pic(u"Item"), pic(u"Checked")}));
  all.push_back(Plain(u"Grid", N, {pic(u"Frame"), pic(u"Cell"), pic(u"Fixed")}));
  all.push_back(Plain(u"MenuBar", N, {pic(u"Frame"), pic(u"Item"), pic(u"Min"), pic(u"Close"), pic(u"Restore")}));
  all.push_back(Plain(u"PopupMenu", N, {pic(u"Frame"), pic(u"Item"), pic(u"Separator")}));
  all.push_back(Plain(u"Panel", N, {pic(u"Frame"), pic(u"Caption")}));
  all.push_back(
      Plain(u"SpinButton", N, {pic(u"UpButton"), pic(u"DownButton"), pic(u"LeftButton"), pic(u"RightButton")}));
  // A window frame: caption with title and buttons, edges and client.
  auto sys = [&](const String& AName, const String& AAction) {
    return Picture(AName, N, u"TSeSystemButton", u"Kind = skSysButton\nAlign = saRight\nAction = " + AAction + u"\n");
  };
  TObj caption = Plain(u"Caption", N,
                       {sys(u"Close", u"sbaClose"), sys(u"Max", u"sbaMaximize"), sys(u"Min", u"sbaMinimize"),
                        TObj{u"TSeTextObject", u"Title", NumberProps(N) + u"Kind = skTitle\nAlign = saClient\n", {}}},
                       u"Kind = skCaption\nAlign = saTop\nDrawIfOwner = True\n");
  for (const char16_t* form : {u"Form", u"ToolWindow"})
    all.push_back(Plain(form, N,
                        {caption, Picture(u"Left", N, u"TSeBitmapObject", u"Kind = skLeft\nAlign = saLeft\n"),
                         Picture(u"Right", N, u"TSeBitmapObject", u"Kind = skRight\nAlign = saRight\n"),
                         Picture(u"Bottom", N, u"TSeBitmapObject", u"Kind = skBottom\nAlign = saBottom\n"),
                         Plain(u"Client", N, {}, u"Kind = skClient\nAlign = saClient\n")},
                        u"Kind = skForm\n"));
  return all;
}

constexpr int64_t kMax = INT32_MAX, kMin = INT32_MIN;

// The number sets: every number at the top or the bottom of its type, margins beyond the
// object (the audit's button face), negative sizes, and one taken past 32 bits.
struct TNumberSet {
  const char* Name;
  TNumbers Numbers;
};
const TNumberSet kNumberSets[] = {
    {"max",
     {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, INT64_MAX,
      TRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX}}},
    {"min",
     {kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, INT64_MIN,
      TRect{INT_MIN, INT_MIN, INT_MIN, INT_MIN}}},
    {"margins", {0, 0, 20, 20, kMax, kMax, 1, 1, kMax, 8, 0, TRect{0, 0, 12, 12}}},
    {"spread",
     {kMin, kMin, kMax, kMax, kMin, kMax, kMin, kMax, kMin, kMax, -1, TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}},
    {"negative", {-5, -5, -1, -1, -1, -1, -1, -1, -1, -1, -1, TRect{12, 12, 0, 0}}},
    {"large font", {0, 0, 300, 200, 2, 2, 2, 2, 1, 1000000, 0, TRect{0, 0, 12, 12}}},
};

TEST(StyleFileNumbers, MarginsBeyondAnyPictureRaiseNothingAndAnswerTrue) {
  // The button face of a file carries MarginTop 2147483647 and MarginBottom 1: read and
  // drawn, the button answers true without raising.
  const TNumbers n{0, 0, 20, 20, 0, kMax, 0, 1, 0, 8, 0, TRect{0, 0, 12, 12}};
  std::unique_ptr<TNVclCustomStyle> style = Loaded(StyleFile({Plain(u"Button", n, {Picture(u"Face", n)})}));
  ASSERT_TRUE(style);
  TSurface surface(120, 60, kOpaque);
  TRasterCanvas canvas(surface);
  bool drawn = false;
  EXPECT_NO_THROW(drawn = style->DrawElement(canvas, D{teButton, 1, kbdsNormal}, TRect{10, 10, 90, 30}, nullptr, 96));
  EXPECT_TRUE(drawn);
  const TNumbers wide{0, 0, 20, 20, kMax, 0, 1, 0, 0, 8, 0, TRect{0, 0, 12, 12}};
  style = Loaded(StyleFile({Plain(u"Button", wide, {Picture(u"Face", wide)})}));
  ASSERT_TRUE(style);
  EXPECT_NO_THROW(drawn = style->DrawElement(canvas, D{teButton, 1, kbdsNormal}, TRect{10, 10, 90, 30}, nullptr, 96));
  EXPECT_TRUE(drawn);
}

// ---- the sweep

struct TRectCase {
  const char* Name;
  TRect R;
};
const TRectCase kRects[] = {
    {"normal", TRect{10, 10, 110, 50}},
    {"empty", TRect{40, 20, 40, 20}},
    {"inverted", TRect{90, 60, 20, 10}},
    {"one pixel", TRect{10, 10, 11, 11}},
    {"beyond a surface", TRect{-5, -5, 40000, 40000}},
    {"huge", TRect{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29}},
    {"the whole plane", TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
};
const int kDpis[] = {96, 144, -96, INT_MAX};

// Parts offered for each element: the parts the element drawing lists and the numbers
// around them; elements with element services take their own small part numbers.
std::vector<int> PartsToTry() {
  std::vector<int> parts;
  for (int p = 0; p <= 120; ++p) parts.push_back(p);
  for (int p = 200; p <= 222; ++p) parts.push_back(p);
  return parts;
}

std::vector<int> StatesToTry(TThemedElement AElement, int APart) {
  if (AElement == teScrollBar && APart == 29) return {200, 201, 206, 210, 216};
  // The elements with element services carry their themed value in the state of part 0.
  static const TThemedElement services[] = {teListView,
                                            teMenu,
                                            teToolBar,
                                            teTreeview,
                                            teCategoryButtons,
                                            teCategoryPanelGroup,
                                            teCheckListBox,
                                            teControlBar,
                                            teDataNavButtons,
                                            teGrid,
                                            teHint,
                                            tePanel,
                                            teTabSet,
                                            teTextLabel,
                                            teMPlayerButtons,
                                            teToggleSwitch,
                                            teSearchIndicators};
  if (APart == 0 && std::find(std::begin(services), std::end(services), AElement) != std::end(services)) {
    std::vector<int> all;
    for (int state = 0; state <= 130; ++state) all.push_back(state);
    return all;
  }
  return {1, 2};
}

struct TTally {
  int Drawn = 0, Refused = 0, Raised = 0;
};

// Draws every element, part and state on every rectangle at both resolutions with AStyle;
// the table is elements x rectangles x dpi with the number of parts drawn (true) and
// refused (false) and how many raised.
std::map<std::string, TTally> Sweep(TNVclCustomStyle& AStyle, std::vector<std::string>& ARaised) {
  std::map<std::string, TTally> table;
  TSurface surface(160, 100, kOpaque);
  TRasterCanvas canvas(surface);
  const std::vector<int> parts = PartsToTry();
  for (int e = 0; e < kThemedElementCount; ++e) {
    const auto element = static_cast<TThemedElement>(e);
    for (const TRectCase& rc : kRects)
      for (int dpi : kDpis) {
        TTally& t = table[std::to_string(e) + "|" + rc.Name + "|" + std::to_string(dpi)];
        for (int part : parts)
          for (int state : StatesToTry(element, part)) {
            const D details{element, part, state};
            try {
              const bool drawn = AStyle.DrawElement(canvas, details, rc.R, nullptr, dpi);
              TRect r = rc.R;
              AStyle.DrawText(canvas, details, u"Abc", r, 0, TStyleTextOptions{}, dpi);
              (drawn ? t.Drawn : t.Refused)++;
            } catch (const Exception& x) {
              t.Raised++;
              ARaised.push_back("element " + std::to_string(e) + " part " + std::to_string(part) + " state " +
                                std::to_string(state) + " on " + rc.Name + " at " + std::to_string(dpi) + ": " +
                                StringToUtf8(x.Message()));
            }
          }
      }
  }
  return table;
}

std::string TableText(const std::map<std::string, TTally>& ATable) {
  std::ostringstream out;
  out << "element";
  for (const TRectCase& rc : kRects)
    for (int dpi : kDpis) out << " | " << rc.Name << " @" << dpi;
  out << "\n";
  for (int e = 0; e < kThemedElementCount; ++e) {
    out << e;
    for (const TRectCase& rc : kRects)
      for (int dpi : kDpis) {
        const TTally& t = ATable.at(std::to_string(e) + "|" + rc.Name + "|" + std::to_string(dpi));
        out << " | " << t.Drawn << "/" << t.Refused << "/" << t.Raised;
      }
    out << "\n";
  }
  return out.str();
}

void SweepStyle(TNVclCustomStyle& AStyle, const char* AName) {
  SetScreenPixelsPerInch(96);
  std::vector<std::string> raised;
  const std::map<std::string, TTally> table = Sweep(AStyle, raised);
  if (const char* out = std::getenv("NX_STYLE_SWEEP_TABLE")) {
    if (FILE* f = std::fopen(out, "a")) {
      std::fprintf(f, "style %s (drawn/refused/raised parts)\n%s\n", AName, TableText(table).c_str());
      std::fclose(f);
    }
  }
  for (const std::string& r : raised) ADD_FAILURE() << AName << ": " << r;
}

TEST(StyleSweep, TheKitOnEveryRectangleAndResolution) {
  TOwned<TNVclCustomStyle> style;
  BuildKit(style->Source());
  // Loaded again from its file, as a style reaches the program.
  TMemoryStream bytes;
  style->SaveToStream(bytes);
  std::unique_ptr<TNVclCustomStyle> loaded = Loaded(Bytes(bytes));
  ASSERT_TRUE(loaded);
  SweepStyle(*loaded, "kit");
}

TEST(StyleSweep, FilesWithEveryNumberAtTheExtremes) {
  for (const TNumberSet& set : kNumberSets) {
    std::unique_ptr<TNVclCustomStyle> style = Loaded(StyleFile(HostileObjects(set.Numbers)));
    ASSERT_TRUE(style) << set.Name;
    // The numbers are read, held within the engine's coordinate range.
    TSeStyleObject* button = style->Source().CleanCopy().GetObjectByName(u"Button");
    ASSERT_TRUE(button) << set.Name;
    auto* face = dynamic_cast<TSeButtonObject*>(button->FindObjectByName(u"Face"));
    ASSERT_TRUE(face) << set.Name;
    const TNumbers& n = set.Numbers;
    EXPECT_EQ(face->MarginTop(), std::clamp<int64_t>(n.MarginTop, -(1 << 24), 1 << 24)) << set.Name;
    EXPECT_EQ(face->MarginBottom(), std::clamp<int64_t>(n.MarginBottom, -(1 << 24), 1 << 24)) << set.Name;
    EXPECT_EQ(face->TextMarginLeft(), std::clamp<int64_t>(n.Text, -(1 << 24), 1 << 24)) << set.Name;
    EXPECT_EQ(face->Left(), std::clamp<int64_t>(n.Left, -(1 << 24), 1 << 24)) << set.Name;
    EXPECT_EQ(face->Bitmap().Right(), std::clamp(n.Link.Right, -(1 << 24), 1 << 24)) << set.Name;
    SweepStyle(*style, set.Name);
  }
}

}  // namespace
