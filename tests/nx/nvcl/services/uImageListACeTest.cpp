// The named image-list registry: the built-in lists in their order with their sizes and
// image counts, lookups by name, colour-set variants, registering, deleting and filling
// lists, the bitmap helper, the framework list's image data kept byte for byte, and a
// contact sheet of every built-in list to look at.
#include <set>

#include "nx/nvcl/services/uImageListACe.h"

#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/services/uHelperTBitMap.h"
#include "nx/nvcl/services/uImageListPictures.h"
#include "platform/graphics/Pictures.h"
#include "tests/nx/nvcl/GlyphShapeSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <iostream>

namespace nvcl_test {
namespace {

using namespace nx_graphics;

class ImageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IntfCast<INxApplicationContextInternals>(fContext)->RegisterExtension(
        INxImageListACe::IID, TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    fBefore = GlobalAppContext();
    SetGlobalAppContext(fContext);
  }
  void TearDown() override {
    SetGlobalAppContext(fBefore);
    IntfCast<INxDisposable>(fContext)->Dispose();
  }
  TIntfPtr<INxImageListACe> Registry() { return GetExtension<INxImageListACe>(fContext); }
  TNxImageListACe& Impl() { return *dynamic_cast<TNxImageListACe*>(Registry().get()); }

  TIntfPtr<INxApplicationContext> fContext = NxCreate<TNxApplicationContext>();
  TIntfPtr<INxApplicationContext> fBefore;
};

struct TExpectedList {
  const char16_t* Name;
  int Glyphs, Width, Height, Images;
};

// The lists as they must stand, in their order.
const TExpectedList kLists[] = {
    {u"ComponentImages", 1, 16, 16, 42}, {u"ButtonImages", 2, 40, 20, 30}, {u"ButtonImages2020", 4, 64, 16, 3},
    {u"Button18x18Images2020", 4, 72, 18, 5}, {u"ButtonStoreImages2020", 4, 96, 24, 17},
    {u"SearchImages2020", 4, 96, 24, 3}, {u"ExclamationTriangle", 1, 24, 24, 1}, {u"ShellActuality2020", 4, 64, 16, 2},
    {u"RestrictionImages", 1, 14, 14, 8}, {u"RestrictionImages2020", 1, 16, 16, 24}, {u"EditorIcons", 2, 48, 24, 21},
    {u"ToolbarImages", 1, 16, 16, 45}, {u"ToolsToolbarImages", 1, 20, 20, 12},
    {u"ToolsToolbarDisableImages", 1, 20, 20, 12}, {u"RestrictionSharings", 1, 42, 42, 3},
    {u"RestrictionSharings2020", 4, 340, 58, 3}, {u"WizardImages", 1, 32, 32, 5},
    {u"MessageBoxTypeImages", 1, 32, 32, 6}, {u"MessageBoxTypeImagesSmall", 1, 24, 24, 6},
    {u"DataBaseConnectionsImages", 1, 75, 75, 4}, {u"AccessRightsImages", 1, 16, 16, 7},
    {u"ScriptingButtons", 2, 40, 20, 9}, {u"ClassExplorerImages", 1, 16, 16, 12},
    {u"ExportEditorImages", 1, 16, 16, 12}, {u"CallCenterImages", 1, 16, 16, 8}, {u"EMailsImages", 1, 14, 16, 3},
    {u"RolSiteImages", 2, 32, 16, 11}, {u"ScriptDebuggerImages", 1, 16, 16, 12}, {u"DBNavigatorImages", 2, 28, 13, 11},
    {u"DBNavigatorImages2020", 4, 64, 16, 12}, {u"TreeNodeIcons1", 1, 11, 11, 11}, {u"TreeNodeIcons2", 1, 16, 16, 11},
    {u"TreeNodeShell", 1, 16, 16, 1}, {u"DevDocHistoryImages", 1, 16, 16, 6}, {u"FieldTypesImages", 1, 16, 16, 9},
    {u"DefsCompImages", 1, 16, 16, 4}, {u"XMLTreeImages", 1, 16, 16, 4}, {u"CommDocImages", 1, 16, 16, 4},
    {u"CryptCertificateImages", 1, 16, 16, 4}, {u"POSPrintServerImages", 1, 32, 32, 3},
    {u"ScriptDebuggerBookmarkImages", 1, 11, 14, 13}, {u"GraphImages", 1, 25, 25, 4},
    {u"DynSqlEditorImages", 1, 16, 16, 2}, {u"StorageExplorerImages", 1, 16, 16, 4},
    {u"MultigridInplaceEditorStyleImages", 3, 13, 14, 12}, {u"StateImages", 1, 16, 16, 16},
    {u"SiteTopImages", 4, 120, 30, 5}, {u"PopupMenuImages", 4, 25, 25, 12}, {u"ConnectionColors", 1, 20, 18, 11},
    {u"AgendaTileColors", 1, 20, 18, 11}, {u"AgendaPopupColors", 1, 25, 25, 11},
    {u"AgendaPopupSelColors", 1, 25, 25, 11}, {u"AgengaTileImages", 1, 18, 18, 2},
    {u"AgendaTileIndicatorImages", 1, 14, 14, 3}, {u"AgendaTileCloseImages", 1, 16, 16, 1},
    {u"GridsImages2020", 1, 16, 16, 2}, {u"GridIndicators", 1, 9, 7, 14}, {u"QueryUncompleteConditions", 1, 16, 16, 1},
};

TEST_F(ImageListTest, TheBuiltInListsStandInTheirOrderWithTheirSizesAndImageCounts) {
  auto registry = Registry();
  ASSERT_EQ(registry->ImageListCount(), 58);
  for (int i = 0; i < 58; ++i) {
    const TExpectedList& e = kLists[i];
    SCOPED_TRACE(Narrow(e.Name));
    TNxImageListDescription* d = Impl().Description(i);
    EXPECT_EQ(d->ImageListName(), e.Name);
    EXPECT_EQ(d->MaskColor(), 0xFF00FF);
    EXPECT_EQ(registry->GetGlyphCount(e.Name), e.Glyphs);
    TNCLImageList* list = registry->GetImageList(e.Name);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Width(), e.Width);
    EXPECT_EQ(list->Height(), e.Height);
    EXPECT_EQ(list->Count(), e.Images);
  }
  EXPECT_EQ(Impl().Description(44)->ResourceName(), u"MultigridInPlaceEditorStyleImages");
  // The palette bitmaps: row 28 holds no more than 16 colours, row 58 no more than 256; the
  // others are true colour.
  for (const TNxImageListTableRow& row : ImageListTable()) {
    const TSurface strip = PaintImageListStrip(row.ResourceName);
    const std::set<TPixel> colours(strip.Pixels().begin(), strip.Pixels().end());
    const int bits = SameText(row.Name, u"ScriptDebuggerImages")        ? 4
                     : SameText(row.Name, u"QueryUncompleteConditions") ? 8
                                                                        : 24;
    EXPECT_EQ(row.BitsPerPixel, bits) << Narrow(row.Name);
    if (bits <= 8) {
      EXPECT_LE(colours.size(), size_t{1} << bits) << Narrow(row.Name);
    }
  }
  // Every image shows something: no image is all transparent.
  for (const TExpectedList& e : kLists) {
    TNCLImageList* list = registry->GetImageList(e.Name);
    for (int i = 0; i < list->Count(); ++i) {
      bool drawn = false;
      for (TPixel p : list->Image(i).Pixels()) drawn = drawn || PixelAlpha(p) != 0;
      EXPECT_TRUE(drawn) << Narrow(e.Name) << " image " << i;
    }
  }
}

TEST_F(ImageListTest, ButtonImagesCutsThirtyTwoGlyphImagesOutOfItsStrip) {
  TNCLImageList* list = Registry()->GetImageList(u"ButtonImages");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 30);
  EXPECT_EQ(list->Width(), 40);
  EXPECT_EQ(list->Height(), 20);
  // The images are those of the strip, the fuchsia ground transparent.
  const TSurface strip = PaintImageListStrip(u"ButtonImages");
  EXPECT_EQ(strip.Width(), 1200);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const TPixel s = strip.Pixel(27 * 40 + x, y), p = list->Image(27).Pixel(x, y);
      if ((s & 0xFFFFFF) == 0xFF00FF)
        EXPECT_EQ(p, 0u);
      else
        EXPECT_EQ(p, s | kOpaque);
    }
}

// The data navigator's images are the pictures of their buttons: previous and first point
// left, next and last right, first and last stand against a bar on their side, find is a
// magnifier (a ring with the ground inside), up and down are arrows with their heads up and
// down. Seen on the normal glyph of each image by the painted pixels of its columns and rows.
TEST_F(ImageListTest, TheNavigatorsImagesShowWhatTheirButtonsDo) {
  const TSurface strip = PaintImageListStrip(u"DBNavigatorImages2020");
  const int kSide = 16;
  auto painted = [&](int AImage, int AX, int AY) {
    return (strip.Pixel(AImage * 64 + AX, AY) & 0xFFFFFF) != 0xFF00FF;
  };
  // Painted pixels of each column (or row) of the image's normal glyph.
  auto profile = [&](int AImage, bool AColumns) {
    std::vector<int> counts(kSide, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (painted(AImage, x, y)) ++counts[AColumns ? x : y];
    while (!counts.empty() && counts.back() == 0) counts.pop_back();
    counts.erase(counts.begin(), std::find_if(counts.begin(), counts.end(), [](int c) { return c > 0; }));
    return counts;
  };
  auto widening = [](const std::vector<int>& ACounts) {  // never narrower than before
    return !ACounts.empty() && ACounts.front() < ACounts.back() && std::is_sorted(ACounts.begin(), ACounts.end());
  };
  auto reversed = [](std::vector<int> ACounts) {
    std::reverse(ACounts.begin(), ACounts.end());
    return ACounts;
  };
  auto gap = [](const std::vector<int>& ACounts) {  // a full bar, an empty column, then a point
    return ACounts.size() > 4 && ACounts[0] >= ACounts.back() && ACounts[1] >= ACounts.back() &&
           std::find(ACounts.begin(), ACounts.end(), 0) != ACounts.end();
  };
  const std::vector<int> prior = profile(0, true), next = profile(1, true), first = profile(2, true),
                         last = profile(3, true);
  EXPECT_TRUE(widening(prior)) << "previous points left";
  EXPECT_TRUE(widening(reversed(next))) << "next points right";
  EXPECT_TRUE(gap(first)) << "first stands against a bar on the left";
  EXPECT_TRUE(gap(reversed(last))) << "last stands against a bar on the right";
  // Find: the ring's centre is ground, the ring around it is painted.
  bool ringWithHole = false;
  for (int y = 3; y < 10 && !ringWithHole; ++y)
    for (int x = 3; x < 10 && !ringWithHole; ++x)
      ringWithHole = !painted(4, x, y) && painted(4, x - 3, y) && painted(4, x + 3, y);
  EXPECT_TRUE(ringWithHole) << "find is a magnifier";
  // Up and down: next to the middle the arrow's head is wider than its stem, above the
  // middle for up, below it for down.
  auto headAbove = [&](int AImage) {
    int above = 0, below = 0;
    for (int d = 1; d <= 3; ++d)
      for (int x = 0; x < kSide; ++x) {
        above += painted(AImage, x, kSide / 2 - d);
        below += painted(AImage, x, kSide / 2 + d);
      }
    return above > below ? 1 : above < below ? -1 : 0;
  };
  EXPECT_EQ(headAbove(5), 1) << "up";
  EXPECT_EQ(headAbove(6), -1) << "down";
}

// The themed pop-up menu items draw their sub-menu arrow from images 0 and 2, their check
// mark from 4 and 6 and their radio mark from 8 and 10: each image is one mark in the middle
// of its 25 x 25 cell, the arrow pointing right, the tick's low point left of its high end,
// the dot round; the odd images (disabled looks) are grey.
TEST_F(ImageListTest, ThePopupMenuImagesShowTheArrowTheCheckAndTheRadioMark) {
  TNCLImageList* list = Registry()->GetImageList(u"PopupMenuImages");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 12);
  struct TInk {
    int Left = 99, Top = 99, Right = -1, Bottom = -1;
    std::vector<int> Columns = std::vector<int>(25, 0);
    int LowestX = -1, TopmostX = -1;
    TPixel Colour = 0;
  };
  auto ink = [&](int AImage) {
    TInk i;
    const TSurface& image = list->Image(AImage);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const TPixel p = image.Pixel(x, y);
        if ((p >> 24) == 0) continue;
        i.Colour = p;
        ++i.Columns[static_cast<size_t>(x)];
        if (y < i.Top) i.Top = y, i.TopmostX = x;
        if (y >= i.Bottom) i.Bottom = y, i.LowestX = x;
        i.Left = std::min(i.Left, x), i.Right = std::max(i.Right, x);
      }
    return i;
  };
  for (int image = 0; image < 12; ++image) {
    SCOPED_TRACE(image);
    const TInk i = ink(image);
    ASSERT_GE(i.Right, 0) << "an image shows a mark";
    // One mark, centred: no four small glyphs side by side.
    EXPECT_LE(i.Right - i.Left, 10);
    EXPECT_LE(std::abs((i.Left + i.Right) - 24), 2);
    EXPECT_LE(std::abs((i.Top + i.Bottom) - 24), 2);
    const bool grey = GetRValue(PixelToColor(i.Colour)) > 0x80;
    EXPECT_EQ(grey, image % 2 == 1);
    std::vector<int> cols(i.Columns.begin() + i.Left, i.Columns.begin() + i.Right + 1);
    switch (image / 4) {
      case 0:  // narrowing to the right: a point
        EXPECT_TRUE(std::is_sorted(cols.rbegin(), cols.rend()) && cols.front() > cols.back());
        break;
      case 1:  // the tick's low point left of its high end
        EXPECT_LT(i.LowestX, i.TopmostX);
        break;
      default:  // round: as wide as high, symmetric
        EXPECT_EQ(i.Right - i.Left, i.Bottom - i.Top);
        EXPECT_TRUE(std::equal(cols.begin(), cols.end(), cols.rbegin()));
        break;
    }
  }
}

// The buttons inside edits and combo boxes: the drop-down arrow (images 0 to 5) and the
// browse button's dots (30 to 35), a pair of like images per state, the disabled pair paler.
TEST_F(ImageListTest, TheEditButtonsShowTheArrowAndTheBrowseDots) {
  TNCLImageList* list = Registry()->GetImageList(u"ComponentImages");
  ASSERT_NE(list, nullptr);
  for (const int first : {0, 30}) {
    for (int i = first; i < first + 6; ++i)
      EXPECT_EQ(nvcl_test::GlyphShape(list->Image(i)), first == 0 ? "arrow" : "dots") << "image " << i;
    for (int i = first; i < first + 6; i += 2) EXPECT_TRUE(list->Image(i) == list->Image(i + 1)) << "image " << i;
    auto ink = [&](int AIndex) {
      for (TPixel p : list->Image(AIndex).Pixels())
        if (PixelAlpha(p) != 0) return p;
      return TPixel{0};
    };
    EXPECT_NE(ink(first), ink(first + 2));
    EXPECT_NE(ink(first + 2), ink(first + 4));
  }
}

TEST_F(ImageListTest, NamesAreFoundIgnoringCaseAndOnlyGetImageListTrimsThem) {
  auto registry = Registry();
  TNCLImageList* list = registry->GetImageList(u"MessageBoxTypeImages");
  EXPECT_EQ(registry->GetImageList(u"messageboxtypeimages"), list);
  EXPECT_EQ(registry->GetImageList(u"MESSAGEBOXTYPEIMAGES"), list);
  EXPECT_NE(registry->GetImageList(u"  GridIndicators "), nullptr);
  EXPECT_FALSE(registry->ImageListExists(u"  GridIndicators "));
  EXPECT_TRUE(registry->ImageListExists(u"gridindicators"));
  EXPECT_EQ(registry->GetImageList(u"NoSuchList"), nullptr);
  EXPECT_EQ(registry->GetGlyphCount(u"NoSuchList"), 1);
  registry->DeleteImageList(u"NoSuchList");
  EXPECT_EQ(registry->ImageListCount(), 58);
  EXPECT_THROW(registry->GetImageList(u"   "), EAssertionFailed);
}

TEST_F(ImageListTest, ColourSetOneLoadsItsGridIndicatorsAndKeepsEveryListObject) {
  auto registry = Registry();
  TNCLImageList* grid = registry->GetImageList(u"GridIndicators");
  TNCLImageList* toolbar = registry->GetImageList(u"ToolbarImages");
  const TSurface baseGrid = grid->Image(0), baseToolbar = toolbar->Image(5);

  registry->SetColorForACL(1);
  EXPECT_EQ(grid->Image(0), baseGrid) << "setting the colour set alone changes no picture";
  registry->ReLoadComponentImages();
  EXPECT_EQ(registry->GetImageList(u"GridIndicators"), grid);
  EXPECT_EQ(registry->ImageListCount(), 58);
  EXPECT_EQ(grid->Count(), 14);
  EXPECT_NE(grid->Image(0), baseGrid);
  TImageList variant(9, 7);
  variant.AddMasked(PaintImageListStrip(u"GRIDINDICATORS_1"));
  for (int i = 0; i < 14; ++i) EXPECT_EQ(grid->Image(i), variant.Image(i)) << i;
  EXPECT_EQ(toolbar->Image(5), baseToolbar);
  EXPECT_EQ(Impl().FindDescription(u"GridIndicators")->ColorForACL(), 1);

  registry->SetColorForACL(2);  // no variant for set 2: the base pictures
  registry->ReLoadComponentImages();
  EXPECT_EQ(grid->Image(0), baseGrid);
  EXPECT_EQ(grid->Count(), 14);
}

TEST_F(ImageListTest, RegisteringDeletingAndTheDuplicateName) {
  auto registry = Registry();
  auto* own = new TNCLImageList(10, 10);
  own->AddMasked(TSurface(20, 10, ColorToPixel(clRed)));
  registry->RegisterImageList(u"MyButtons", own, 2, clFuchsia);
  EXPECT_EQ(registry->ImageListCount(), 59);
  EXPECT_EQ(registry->GetGlyphCount(u"mybuttons"), 2);
  EXPECT_EQ(registry->GetImageList(u"MyButtons"), own);
  registry->ReLoadComponentImages();  // a caller's list is not touched
  EXPECT_EQ(own->Count(), 2);

  TNCLImageList second(10, 10);
  EXPECT_TRUE(nx_test::RaisesWith<EImageListDescriptorAlreadyExists>(
      [&] { registry->RegisterImageList(u"MYBUTTONS", &second, 1, clFuchsia); },
      "Pokus o druhou registraci ImageListu s názvem MYBUTTONS"));
  TNCLImageList third(9, 7);
  EXPECT_TRUE(nx_test::RaisesWith<EImageListDescriptorAlreadyExists>(
      [&] { registry->RegisterImageList(u"GridIndicators", &third, 1, clFuchsia); },
      "Pokus o druhou registraci ImageListu s názvem GridIndicators"));
  EXPECT_EQ(registry->ImageListCount(), 59);
  EXPECT_EQ(second.Width(), 10);  // still the caller's, alive

  registry->DeleteImageList(u"mybuttons");  // frees the list (the sanitizer sees a leak otherwise)
  EXPECT_EQ(registry->ImageListCount(), 58);
  EXPECT_FALSE(registry->ImageListExists(u"MyButtons"));
  EXPECT_THROW(registry->RegisterImageList(u"x", nullptr, 1, clFuchsia), EAssertionFailed);
  EXPECT_THROW(registry->RegisterImageList(u" ", &second, 1, clFuchsia), EAssertionFailed);
}

TEST_F(ImageListTest, ANameGivenWithBlanksIsEnteredTrimmedAndFoundByIt) {
  auto registry = Registry();
  auto* padded = new TNCLImageList(8, 8);
  registry->RegisterImageList(u"  Padded ", padded, 1, clFuchsia);
  EXPECT_EQ(registry->GetImageList(u"Padded"), padded);
  EXPECT_EQ(registry->GetImageList(u"  padded "), padded);
  EXPECT_TRUE(registry->ImageListExists(u"PADDED"));
  EXPECT_EQ(registry->GetGlyphCount(u"padded"), 1);
  registry->DeleteImageList(u"Padded");  // frees the list (the sanitizer sees a leak otherwise)
  EXPECT_EQ(registry->ImageListCount(), 58);
}

TEST_F(ImageListTest, FillTakesTheImagesInTheOrderOfTheIndexes) {
  auto registry = Registry();
  TNCLImageList* toolbar = registry->GetImageList(u"ToolbarImages");
  TNCLImageList target(16, 16);
  target.AddMasked(TSurface(16, 16, ColorToPixel(clRed)));
  registry->FillImageListWithImages(&target, u"ToolbarImages", {3, 3, 0});
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(target.Image(0), toolbar->Image(3));
  EXPECT_EQ(target.Image(1), toolbar->Image(3));
  EXPECT_EQ(target.Image(2), toolbar->Image(0));
  EXPECT_TRUE(nx_test::RaisesWith<EImageListACe>(
      [&] { registry->FillImageListWithImages(&target, u"NoSuchList", {0}); },
      "ImageList s menom 'NoSuchList' neexistuje"));
  EXPECT_THROW(registry->FillImageListWithImages(&target, u"ToolbarImages", {200}), EListError);
}

TEST_F(ImageListTest, TheBitmapHelperTakesOneImageOnAFuchsiaGround) {
  TBitmap bitmap;
  TBitmapHelper::LoadFromImageList(bitmap, u"MessageBoxTypeImages", 2);
  EXPECT_EQ(bitmap.Width(), 32);
  EXPECT_EQ(bitmap.Height(), 32);
  EXPECT_TRUE(bitmap.Transparent());
  EXPECT_EQ(bitmap.TransparentMode(), TTransparentMode::tmFixed);
  EXPECT_EQ(bitmap.TransparentColor(), clFuchsia);
  EXPECT_EQ(PixelToColor(bitmap.Surface().Pixel(0, 0)), clFuchsia);  // a corner outside the disc
  EXPECT_NE(PixelToColor(bitmap.Surface().Pixel(16, 4)), clFuchsia);

  TBitmap untouched(5, 5);
  const TSurface before = untouched.Surface();
  TNCLImageList* list = Registry()->GetImageList(u"MessageBoxTypeImages");
  for (int index : {-1, list->Count()}) {
    TBitmapHelper::LoadFromImageList(untouched, list, index, clFuchsia);
    EXPECT_EQ(untouched.Surface(), before) << index;
  }
  TBitmapHelper::LoadFromImageList(untouched, nullptr, 0, clFuchsia);
  EXPECT_EQ(untouched.Surface(), before);
  EXPECT_TRUE(nx_test::RaisesWith<EImageListACe>([&] { TBitmapHelper::LoadFromImageList(untouched, u"Missing", 0); },
                                                 "ImageList s menom 'Missing' neexistuje"));

  // A context without the registry: nothing happens.
  SetGlobalAppContext(NxCreate<TNxApplicationContext>());
  TBitmapHelper::LoadFromImageList(untouched, u"Missing", 0);
  EXPECT_EQ(untouched.Surface(), before);
}

// Image data as another writer left it: two images of 2 x 1, allocated 7, growth 5.
TBytes ForeignImageData() {
  TBytes data = {'I', 'L', 0x01, 0x01, 2, 0, 7, 0, 5, 0, 2, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x1F, 0x21, 0x00};
  for (uint8_t b : {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}) data.push_back(b);
  return data;
}

TBytes Written(nx_graphics::TImageList& AList) {
  TBytesStream out;
  AList.WriteData(out);
  return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
}

TEST(NCLImageListData, AnUnchangedListWritesTheBytesItRead) {
  TBytesStream in(ForeignImageData());
  in.SetPosition(0);
  TNCLImageList list(16, 16);
  list.ReadData(in);
  EXPECT_EQ(in.Position(), Int64(ForeignImageData().size()));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Width(), 2);
  EXPECT_EQ(list.VariablePiece(), (TBytes{7, 0, 5}));
  EXPECT_EQ(Written(list), ForeignImageData());

  // The platform's list writes its own allocation there.
  TBytesStream again(ForeignImageData());
  again.SetPosition(0);
  nx_graphics::TImageList plain(16, 16);
  plain.ReadData(again);
  const TBytes plainBytes = Written(plain);
  EXPECT_EQ(plainBytes[6], 4);
  EXPECT_EQ(plainBytes[8], 4);
}

TEST(NCLImageListData, DamagedDataIsRefusedAndLeavesTheListAsItWas) {
  struct TCase {
    const char* What;
    std::function<void(TBytes&)> Damage;
  } cases[] = {
      {"cut in the header", [](TBytes& d) { d.resize(12); }},
      {"cut in the pixels", [](TBytes& d) { d.resize(d.size() - 1); }},
      {"not image list data", [](TBytes& d) { d[0] = 'X'; }},
      {"a side of 0", [](TBytes& d) { d[10] = 0; }},
      {"a side above 4096", [](TBytes& d) { d[12] = 0x01, d[13] = 0x40; }},
      {"more images than the data holds", [](TBytes& d) { d[4] = 0xFF, d[5] = 0xFF; }},
  };
  for (const TCase& c : cases) {
    TBytes data = ForeignImageData();
    c.Damage(data);
    TBytesStream in(data);
    in.SetPosition(0);
    TNCLImageList list(3, 3);
    list.AddMasked(TSurface(3, 3, ColorToPixel(clRed)));
    EXPECT_THROW(list.ReadData(in), EReadError) << c.What;
    EXPECT_EQ(list.Count(), 1) << c.What;
    EXPECT_EQ(list.Width(), 3) << c.What;
  }
}

// Only ASCII letters fold: names that differ in a letter outside ASCII are two names; a
// padded duplicate is found after trimming and named as it was given.
TEST_F(ImageListTest, NamesFoldOnlyAsciiLettersAndADuplicateIsTrimmed) {
  auto registry = Registry();
  auto* upper = new TNCLImageList(4, 4);
  registry->RegisterImageList(u"ČajList", upper, 1, clFuchsia);
  EXPECT_TRUE(registry->ImageListExists(u"čAJLIST") == false);
  EXPECT_TRUE(registry->ImageListExists(u"Čajlist"));
  auto* lower = new TNCLImageList(4, 4);
  registry->RegisterImageList(u"čajlist", lower, 3, clFuchsia);
  EXPECT_EQ(registry->GetImageList(u"ČAJLIST"), upper);
  EXPECT_EQ(registry->GetGlyphCount(u"čAJLIST"), 3);
  TNCLImageList padded(9, 7);
  EXPECT_TRUE(nx_test::RaisesWith<EImageListDescriptorAlreadyExists>(
      [&] { registry->RegisterImageList(u"  gridindicators  ", &padded, 1, clFuchsia); },
      "Pokus o druhou registraci ImageListu s názvem   gridindicators  "));
  EXPECT_EQ(registry->ImageListCount(), 60);
  registry->DeleteImageList(u"ČajList");
  registry->DeleteImageList(u"čajlist");
  EXPECT_EQ(registry->ImageListCount(), 58);
}

// A built-in list deleted comes back, last, with the next reload; colour sets without a
// variant (none, negative, the largest numbers) load the base pictures; filling with no
// indexes leaves the target empty.
TEST_F(ImageListTest, ReloadEntersMissingListsAndOddColourSetsLoadTheBase) {
  auto registry = Registry();
  const TSurface base = registry->GetImageList(u"GridIndicators")->Image(0);
  registry->DeleteImageList(u"componentimages");
  EXPECT_FALSE(registry->ImageListExists(u"ComponentImages"));
  registry->ReLoadComponentImages();
  ASSERT_EQ(registry->ImageListCount(), 58);
  EXPECT_EQ(Impl().Description(57)->ImageListName(), u"ComponentImages");
  EXPECT_EQ(registry->GetImageList(u"ComponentImages")->Count(), 42);
  for (int set : {-1, INT_MIN, INT_MAX, 0}) {
    registry->SetColorForACL(set);
    registry->ReLoadComponentImages();
    TNCLImageList* grid = registry->GetImageList(u"GridIndicators");
    ASSERT_EQ(grid->Count(), 14) << set;
    EXPECT_EQ(grid->Image(0), base) << set;
  }
  TNCLImageList target(16, 16);
  target.AddMasked(TSurface(16, 16, ColorToPixel(clRed)));
  registry->FillImageListWithImages(&target, u"ToolbarImages", {});
  EXPECT_EQ(target.Count(), 0);
}

// Hostile arguments: no target list to fill is a clear error, and the extreme indexes
// leave a bitmap as it was.
TEST_F(ImageListTest, NoTargetAndExtremeIndexes) {
  auto registry = Registry();
  EXPECT_THROW(registry->FillImageListWithImages(nullptr, u"ToolbarImages", {0}), Exception);
  TBitmap untouched(5, 5);
  const TSurface before = untouched.Surface();
  TNCLImageList* list = registry->GetImageList(u"ToolbarImages");
  for (int index : {INT_MIN, INT_MAX}) {
    TBitmapHelper::LoadFromImageList(untouched, list, index, clFuchsia);
    TBitmapHelper::LoadFromImageList(untouched, u"ToolbarImages", index);
    EXPECT_EQ(untouched.Surface(), before) << index;
  }
}

TEST_F(ImageListTest, ContactSheetOfEveryList) {
  auto registry = Registry();
  constexpr int kScale = 2, kLabel = 250, kGap = 6;
  int width = 0, height = kGap;
  for (const TExpectedList& e : kLists) {
    width = std::max(width, kLabel + (e.Width * std::min(e.Images, 45) + kGap * std::min(e.Images, 45)) * kScale);
    height += e.Height * kScale + kGap;
  }
  TSurface sheet(std::min(width, 8000), height, ColorToPixel(RGB(0xF4, 0xF4, 0xF4)));
  TRasterCanvas canvas(sheet);
  int y = kGap;
  for (const TExpectedList& e : kLists) {
    canvas.Font.Height = -12;
    canvas.Font.Color = clBlack;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(4, y, String(e.Name));
    TNCLImageList* list = registry->GetImageList(e.Name);
    for (int i = 0; i < list->Count(); ++i) {
      const TRect at = Bounds(kLabel + i * (e.Width + kGap) * kScale, y, e.Width * kScale, e.Height * kScale);
      canvas.Brush.Style = TBrushStyle::bsSolid;
      canvas.Brush.Color = clWhite;
      canvas.FillRect(at);
      canvas.AlphaDraw(at, list->Image(i), list->Image(i).BoundsRect(), 255, true);
    }
    y += e.Height * kScale + kGap;
  }
  static nx_test::TTempFolder folder("image_lists");
  const std::string file = folder.File("image_lists.png");
  WritePngFile(Utf8ToString(file), sheet);
  std::cout << "contact sheet: " << file << std::endl;
  if (const char* keep = std::getenv("NX_CONTACT_SHEET")) WritePngFile(Utf8ToString(keep), sheet);
}

}  // namespace
}  // namespace nvcl_test
