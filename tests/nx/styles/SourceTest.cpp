// The style source and the style file: the signature and body, byte-identical round trips,
// the 1.0 form, outside-input checks, look-ups by name, replacing a picture (also by one
// of the list itself), objects freed elsewhere, loading from the program's folder, and the
// tables derived from the objects.
#include <unistd.h>

#include <atomic>
#include <cstdio>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define NX_HEAP_PROBE 1
#endif
#endif

#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/archives/ZLib.h"
#include "tests/nx/styles/StyleTestSupport.h"

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_styles::TFont;

class StyleSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { Registered(); }

  // A source with two pictures, a button tree, a form tree and tables of its own.
  static void Fill(TSeStyleSource& ASource) {
    ASource.SetStyleName(u"WEXO_Zuk");
    ASource.SetVersion(u"2.1");
    ASource.SetAuthor(u"Tím štýlov");
    ASource.SetAuthorEMail(u"styly@example.sk");
    ASource.SetAuthorURL(u"https://example.sk");
    ASource.SetDescription(u"Vlastný štýl");
    ASource.SetRetinaDisplay(true);
    ASource.DisplayNames().Add(u"Žltý");
    ASource.DisplayNames().Add(u"Zuk");
    ASource.Bitmaps().Add(ButtonPicture(u"Button", Raw(120, 150, 200)));
    ASource.Bitmaps().Add(ButtonPicture(u"Hot", Raw(250, 200, 80)));
    auto* button = new TSeButtonObject(nullptr);
    button->SetName(u"Button");
    button->Bitmap().SetName(u"Button");
    button->Bitmap().SetRect(TRect{0, 0, 12, 12});
    button->BitmapHot().SetName(u"Hot");
    button->BitmapHot().SetRect(TRect{0, 0, 12, 12});
    button->SetMarginLeft(4);
    button->SetColor(0x00E0E0E0);
    auto* text = new TSeTextObject(button);
    text->SetName(u"Text");
    text->FontHot().SetColor(clBlue);
    text->OwnFont().SetColor(clBlack);
    ASource.Add(button);
    auto* form = new TSeStyleObject(nullptr);
    form->SetName(u"Form");
    form->SetKind(skForm);
    form->SetColor(0x00F0F0F0);
    auto* client = new TSeStyleObject(form);
    client->SetName(u"Client");
    client->SetKind(skClient);
    client->SetMasked(false);  // as loading leaves it (UnmaskClientObjects)
    auto* title = new TSeStyleObject(form);
    title->SetName(u"Caption");
    title->SetKind(skTitle);
    title->OwnFont().SetColor(clWhite);
    ASource.Add(form);
    for (int i = 0; i < kSeStyleFontCount; ++i) ASource.Fonts().GetFont(TSeStyleFont(i)).SetColor(RGB(i, 2, 3));
    ASource.Colors().SetColor(ktcWindow, 0x00A4A0A0);
    ASource.SysColors().SetColor(clBtnFace, 0x00ABCDEF);
    for (int i = 0; i < ASource.ObjectCount(); ++i) {
      ASource.GetObject(i)->AssignBitmaps(&ASource.Bitmaps());
      ASource.GetObject(i)->AfterLoad();
    }
  }

  static TBytes Saved(TSeStyleSource& ASource) {
    TMemoryStream m;
    ASource.SaveToStream(m);
    return Bytes(m);
  }

  static TBytes Inflated(const TBytes& AFile) {
    TBytesStream in(TBytes(AFile.begin() + kStyleSignatureLength, AFile.end()));
    in.SetPosition(0);
    TZDecompressionStream z(&in);
    TMemoryStream out;
    uint8_t chunk[4096];
    for (Integer n; (n = z.Read(chunk, sizeof chunk)) > 0;) out.WriteBuffer(chunk, n);
    return Bytes(out);
  }

  static TBytes Deflated(const char* ASignature, const TBytes& ABody) {
    TMemoryStream m;
    m.WriteBuffer(ASignature, kStyleSignatureLength);
    {
      TZCompressionStream z(&m);
      if (!ABody.empty()) z.WriteBuffer(ABody.data(), NativeInt(ABody.size()));
      z.Finish();
    }
    return Bytes(m);
  }
};

TEST_F(StyleSourceTest, WriteReadWriteIsByteIdentical) {
  TSeStyleSource source;
  Fill(source);
  const TBytes first = Saved(source);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 13), "VCL_STYLE 2.0");
  EXPECT_EQ(first[13], 0x78) << "a zlib stream follows the signature";
  TSeStyleSource back;
  back.LoadFromStream(*StreamOf(first));
  EXPECT_EQ(Saved(back), first);

  EXPECT_EQ(back.StyleName(), u"WEXO_Zuk");
  EXPECT_EQ(back.Author(), u"Tím štýlov");
  EXPECT_TRUE(back.RetinaDisplay());
  EXPECT_FALSE(back.MobilePlatform());
  EXPECT_EQ(back.DisplayNames().Text(), u"Žltý\r\nZuk\r\n");
  ASSERT_EQ(back.Bitmaps().Count(), 2);
  ASSERT_EQ(back.ObjectCount(), 2);
  auto* button = dynamic_cast<TSeButtonObject*>(back.GetObjectByName(u"button"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->BitmapHot().Image(), back.Bitmaps().GetImage(1)) << "links found by picture name";
  EXPECT_EQ(back.Colors().GetColor(ktcWindow), 0x00A4A0A0);
  EXPECT_EQ(back.SysColors().GetColor(clBtnFace), 0x00ABCDEF);
  EXPECT_EQ(back.Fonts().GetFont(ktfGridItemNormal).Color(), RGB(ktfGridItemNormal, 2, 3));
  EXPECT_FALSE(back.GetObjectByName(u"Form\\Client")->Masked()) << "client objects are unmasked after loading";
}

TEST_F(StyleSourceTest, PictureFlagsAreWrittenButNotReadBack) {
  TSeStyleSource source;
  Fill(source);
  source.Bitmaps().GetImage(1)->SetTransparent(true);
  source.Bitmaps().GetImage(1)->SetAlphaBlend(true);
  const TBytes first = Saved(source);
  TSeStyleSource back;
  back.LoadFromStream(*StreamOf(first));
  EXPECT_FALSE(back.Bitmaps().GetImage(1)->Transparent());
  EXPECT_NE(Saved(back), first) << "the flag bytes were 1 and are written as 0 now";
}

TEST_F(StyleSourceTest, VersionOneFilesLackTheFlagsAndDescriptionAndAreSavedAsTwo) {
  TSeStyleSource source;
  Fill(source);
  const TBytes body2 = Inflated(Saved(source));
  // The 2.0 body without the two flag bytes and the description (an empty style string
  // would not do: the description is written there).
  TMemoryStream header;
  for (const char16_t* s : {u"WEXO_Zuk", u"2.1", u"Tím štýlov", u"styly@example.sk", u"https://example.sk"})
    WriteStyleString(header, s);
  const size_t headerSize = size_t(header.Size());
  TMemoryStream description;
  WriteStyleString(description, u"Vlastný štýl");
  TBytes body1(body2.begin(), body2.begin() + headerSize);
  body1.insert(body1.end(), body2.begin() + headerSize + 2 + description.Size(), body2.end());
  TSeStyleSource old;
  old.LoadFromStream(*StreamOf(Deflated(kStyleSignature10, body1)));
  ASSERT_EQ(old.ObjectCount(), 2);
  EXPECT_FALSE(old.RetinaDisplay());
  EXPECT_EQ(old.Description(), u"");
  const TBytes resaved = Saved(old);
  EXPECT_EQ(std::string(resaved.begin(), resaved.begin() + 13), "VCL_STYLE 2.0");
  const TBytes body = Inflated(resaved);
  EXPECT_EQ(Hex(body.data() + headerSize, 6), "00 00 00 00 00 00") << "both flags false and an empty description";
}

TEST_F(StyleSourceTest, OtherSignaturesLoadNothingAndRaiseNothing) {
  TSeStyleSource source;
  Fill(source);
  source.SetStyleName(u"Kept");
  for (const std::string& data : {std::string("VCL_STYLE 3.0 and more"), std::string("short"), std::string()}) {
    source.LoadFromStream(*StreamOf(TBytes(data.begin(), data.end())));
    EXPECT_EQ(source.ObjectCount(), 0) << data;
    EXPECT_EQ(source.Bitmaps().Count(), 0);
    EXPECT_EQ(source.StyleName(), u"Kept");
    EXPECT_EQ(source.Colors().GetColor(ktcWindow), 0x00A4A0A0);
  }
}

TEST_F(StyleSourceTest, DamagedBodiesAreErrorsAndKeepWhatWasRead) {
  TSeStyleSource source;
  Fill(source);
  const TBytes good = Inflated(Saved(source));
  // Cut short anywhere: an error, never a crash.
  for (size_t cut : {size_t(3), size_t(40), good.size() / 2, good.size() - 1}) {
    TSeStyleSource target;
    EXPECT_THROW(
        target.LoadFromStream(*StreamOf(Deflated(kStyleSignature20, TBytes(good.begin(), good.begin() + cut)))),
        EReadError)
        << cut;
  }
  // Not a zlib stream after the signature.
  TBytes junk(kStyleSignature20, kStyleSignature20 + 13);
  junk.insert(junk.end(), {1, 2, 3, 4, 5, 6});
  TSeStyleSource target;
  EXPECT_THROW(target.LoadFromStream(*StreamOf(junk)), EStreamError);
  // Counts beyond the data: display names, pictures, objects.
  TMemoryStream header;
  for (int i = 0; i < 6; ++i) WriteStyleString(header, u"");
  const TBytes prefix = Concat({Bytes(header), TBytes{0, 0}});
  auto withTail = [&](TBytes ATail) {
    TBytes b = prefix;
    b.insert(b.end(), ATail.begin(), ATail.end());
    return Deflated(kStyleSignature20, b);
  };
  const TBytes hugeNames{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_THROW(target.LoadFromStream(*StreamOf(withTail(hugeNames))), EStyleFormatError);
  const TBytes negativeNames{0, 0, 0, 0, 0, 0, 0, 0x80};
  EXPECT_THROW(target.LoadFromStream(*StreamOf(withTail(negativeNames))), EStyleFormatError);
  const TBytes manyPictures{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_THROW(target.LoadFromStream(*StreamOf(withTail(manyPictures))), EStyleFormatError);
  const TBytes manyObjects{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_THROW(target.LoadFromStream(*StreamOf(withTail(manyObjects))), EStyleFormatError);
  // Pictures read before a failure stay.
  TMemoryStream partial;
  partial.WriteBuffer(prefix.data(), NativeInt(prefix.size()));
  const int64_t noNames = 0;
  partial.WriteBuffer(&noNames, 8);
  const int32_t two = 2;
  partial.WriteBuffer(&two, 4);
  ButtonPicture(u"Only", Raw(1, 2, 3))->SaveToStream(partial);
  partial.WriteBuffer("\0\0", 2);
  TSeStyleSource kept;
  EXPECT_THROW(kept.LoadFromStream(*StreamOf(Deflated(kStyleSignature20, Bytes(partial)))), EReadError);
  EXPECT_EQ(kept.Bitmaps().Count(), 1);
}

TEST_F(StyleSourceTest, InflatedBodyIsBounded) {
  TMemoryStream m;
  m.WriteBuffer(kStyleSignature20, 13);
  {
    TZCompressionStream z(&m, TZCompressionLevel::zcFastest);
    std::vector<uint8_t> zeros(4 << 20, 0);
    for (Int64 written = 0; written <= kMaxStyleBodySize; written += Int64(zeros.size()))
      z.WriteBuffer(zeros.data(), NativeInt(zeros.size()));
    z.Finish();
  }
  m.SetPosition(0);
  TSeStyleSource source;
  EXPECT_THROW(source.LoadFromStream(m), EStyleFormatError);
}

#ifdef NX_HEAP_PROBE
// The highest number of heap bytes in use, above the count at Start, between Start and
// Peak; counted through the sanitizer allocator's hooks (installed once, for good).
class THeapPeak {
 public:
  THeapPeak() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
    fCurrent = 0;
    fPeak = 0;
    fActive = true;
  }
  ~THeapPeak() { fActive = false; }
  int64_t Peak() const { return fPeak; }

 private:
  static void OnMalloc(const volatile void*, size_t ASize) {
    if (!fActive) return;
    const int64_t now = fCurrent += int64_t(ASize);
    for (int64_t peak = fPeak; now > peak && !fPeak.compare_exchange_weak(peak, now);) {
    }
  }
  static void OnFree(const volatile void* APointer) {
    if (fActive && APointer) fCurrent -= int64_t(__sanitizer_get_allocated_size(const_cast<const void*>(APointer)));
  }
  static inline std::atomic<bool> fActive{false};
  static inline std::atomic<int64_t> fCurrent{0};
  static inline std::atomic<int64_t> fPeak{0};
};
#endif

TEST_F(StyleSourceTest, ReadingCostsMemoryInProportionToTheBodyWhateverTheNesting) {
#ifndef NX_HEAP_PROBE
  GTEST_SKIP() << "the heap is measured through the sanitizer allocator";
#else
  // A body of empty header strings, no names, no pictures, one top-level object record and
  // the tables of an empty source.
  TSeStyleSource empty;
  empty.SetStyleName(u"");
  empty.SetVersion(u"");
  const TBytes plain = Inflated(Saved(empty));
  const size_t countAt = 6 * 4 + 2 + 8 + 4;  // after the header, the names length and the picture count
  auto bodyWith = [&](const TBytes& ARecord) {
    return Concat({TBytes(plain.begin(), plain.begin() + countAt), TBytes{1, 0, 0, 0}, ARecord,
                   TBytes(plain.begin() + countAt + 4, plain.end())});
  };
  // A chain of ADepth parents over the innermost Objects block, written outside in so that
  // the large block is copied once.
  auto chain = [](int ADepth, const TBytes& AInnermost) {
    // A parent's stream ends with its block's length, the block and two 0 bytes.
    const TBytes emptyStream = ParentStream(u"Level", TBytes());
    const size_t recordHead = Record(u"TSeStyleObject", TBytes()).size();
    std::vector<uint32_t> blocks(static_cast<size_t>(ADepth)), streams(static_cast<size_t>(ADepth));
    size_t block = AInnermost.size();
    for (int i = ADepth - 1; i >= 0; --i) {
      blocks[size_t(i)] = uint32_t(block);
      streams[size_t(i)] = uint32_t(emptyStream.size() + block);
      block = 4 + recordHead + streams[size_t(i)];
    }
    TMemoryStream m;
    for (int i = 0; i < ADepth; ++i) {
      if (i > 0) m.WriteBuffer(Header(0x000F0001).data(), 4);
      WriteStyleString(m, u"TSeStyleObject");
      m.WriteBuffer(&streams[size_t(i)], 4);
      m.WriteBuffer(emptyStream.data(), NativeInt(emptyStream.size() - 6));
      m.WriteBuffer(&blocks[size_t(i)], 4);
    }
    m.WriteBuffer(AInnermost.data(), NativeInt(AInnermost.size()));
    for (int i = 0; i < ADepth; ++i) m.WriteBuffer("\0\0", 2);
    return Bytes(m);
  };
  // A megacharacter at the bottom: a stored string, or a child in the text notation.
  const String big(1 << 20, u'x');
  const TBytes leaf = OnePropertyStream(u"Leaf", u"Params", [&](TComponentWriter& w) { w.WriteString(big); });
  const TBytes binaryLeaf = Concat({Header(0x000F0001), Record(u"TSeStyleObject", leaf)});
  TMemoryStream text;
  text.WriteBuffer(Header(1).data(), 4);
  WriteStyleString(text, u"TSeStyleObject");
  WriteStyleString(text, u"object Leaf: TSeStyleObject\r\n  Params = '" + big + u"'\r\nend");
  const TBytes textLeaf = Bytes(text);

  for (const TBytes* innermost : {&binaryLeaf, &textLeaf}) {
    int64_t peaks[2] = {0, 0};
    size_t bodySize = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const int depth = pass == 0 ? 1 : 60;
      const TBytes body = bodyWith(chain(depth, *innermost));
      bodySize = body.size();
      auto file = StreamOf(Deflated(kStyleSignature20, body));
      TSeStyleSource source;
      {
        THeapPeak heap;
        source.LoadFromStream(*file);
        peaks[pass] = heap.Peak();
      }
      ASSERT_EQ(source.ObjectCount(), 1);
      TSeStyleObject* o = source.GetObject(0);
      for (int i = 1; i < depth; ++i) o = o->GetObject(0);
      ASSERT_EQ(o->GetObject(0)->Params(), big) << depth;
    }
    // The copies of nested records grew with the depth: 60 levels took 130 MB for this 1 MB body.
    const bool isText = innermost == &textLeaf;
    EXPECT_LE(peaks[1], peaks[0] + (1 << 20)) << (isText ? "text leaf" : "binary leaf") << ": 60 levels against 1";
    EXPECT_LE(peaks[1], int64_t(10 * bodySize)) << (isText ? "text leaf" : "binary leaf");
  }
#endif
}

TEST_F(StyleSourceTest, DisplayNamesOfLengthZeroAndByteOrderMarks) {
  TSeStyleSource source;
  source.SetStyleName(u"");
  source.SetVersion(u"");
  const TBytes empty = Inflated(Saved(source));
  // Five empty strings, two flags, the description, then the display-names length 0 and
  // no text: the picture count follows.
  EXPECT_EQ(Hex(empty.data() + 26, 12), "00 00 00 00 00 00 00 00 00 00 00 00");
  source.DisplayNames().Add(u"X");
  TSeStyleSource withName;
  withName.DisplayNames().Add(u"stays?");
  withName.LoadFromStream(*StreamOf(Deflated(kStyleSignature20, empty)));
  EXPECT_EQ(withName.DisplayNames().Count(), 0) << "a length of 0 empties the names";
  // A UTF-8 byte-order mark is honoured.
  TBytes body(empty.begin(), empty.begin() + 26);
  const std::string names = "\xEF\xBB\xBFZ\xC3\xA1klad\r\n";
  const int64_t length = int64_t(names.size());
  const auto* l = reinterpret_cast<const uint8_t*>(&length);
  body.insert(body.end(), l, l + 8);
  body.insert(body.end(), names.begin(), names.end());
  body.insert(body.end(), empty.begin() + 34, empty.end());
  withName.LoadFromStream(*StreamOf(Deflated(kStyleSignature20, body)));
  EXPECT_EQ(withName.DisplayNames().Text(), u"Základ\r\n");
}

TEST_F(StyleSourceTest, ObjectsByNameWithAndWithoutBackslash) {
  TSeStyleSource source;
  auto add = [&](const String& AName, TSeStyleObject* AChildOf = nullptr) {
    auto* o = new TSeStyleObject(AChildOf);
    o->SetName(AName);
    if (!AChildOf) source.Add(o);
    return o;
  };
  TSeStyleObject* whole = add(u"Button\\Text");
  TSeStyleObject* first = add(u"Button");
  TSeStyleObject* second = add(u"Button");
  TSeStyleObject* text = add(u"Text", second);
  EXPECT_EQ(source.GetObjectByName(u"BUTTON"), first);
  EXPECT_EQ(source.GetObjectByName(u"Button\\Text"), whole) << "an object named with the backslash";
  source.Remove(whole);
  EXPECT_EQ(source.GetObjectByName(u"Button\\Text"), nullptr) << "the first Button decides";
  TObject::Free(whole);
  source.Remove(first);
  EXPECT_EQ(source.GetObjectByName(u"Button\\Text"), text);
  TObject::Free(first);
  EXPECT_EQ(source.GetObject(5), nullptr);
  source.SetIsChanging(true);
  EXPECT_EQ(source.GetObject(0), nullptr);
  source.SetIsChanging(false);
  EXPECT_EQ(source.FormObject(), nullptr);
  add(u"Window")->SetKind(skForm);
  EXPECT_EQ(source.FormObject()->Name(), u"Window");
  EXPECT_EQ(StyleDialogFilter(), u"VCL Style File(*.vsf)|*.vsf");
}

TEST_F(StyleSourceTest, ReplaceBitmapPutsThePictureInPlaceAndRelinks) {
  TSeStyleSource source;
  Fill(source);
  TseBitmap* old = source.Bitmaps().GetImage(1);
  auto* replacement = ButtonPicture(u"other", Raw(9, 9, 9)).release();
  EXPECT_TRUE(source.ReplaceBitmap(old, replacement));
  EXPECT_EQ(source.Bitmaps().GetImage(1), replacement);
  EXPECT_EQ(replacement->Name(), u"Hot");
  auto* button = dynamic_cast<TSeButtonObject*>(source.GetObjectByName(u"Button"));
  EXPECT_EQ(button->BitmapHot().Image(), replacement);
  TseBitmap stranger;
  TseBitmap outside;
  EXPECT_FALSE(source.ReplaceBitmap(&stranger, &outside)) << "not in the list: the caller keeps it";
  EXPECT_FALSE(source.ReplaceBitmap(nullptr, &outside));
}

// Pictures of the list itself: put in its own place a picture stays as it is; put in the
// place of another it moves there. Either way the list holds each picture once, alive.
TEST_F(StyleSourceTest, ReplaceBitmapWithAPictureOfTheList) {
  TSeStyleSource source;
  Fill(source);
  TseBitmap* normal = source.Bitmaps().GetImage(0);
  TseBitmap* hot = source.Bitmaps().GetImage(1);
  auto* button = dynamic_cast<TSeButtonObject*>(source.GetObjectByName(u"Button"));
  EXPECT_TRUE(source.ReplaceBitmap(hot, hot));
  ASSERT_EQ(source.Bitmaps().Count(), 2);
  EXPECT_EQ(source.Bitmaps().GetImage(1), hot);
  EXPECT_EQ(hot->Name(), u"Hot");
  EXPECT_EQ(button->BitmapHot().Image(), hot);

  EXPECT_TRUE(source.ReplaceBitmap(normal, hot));
  ASSERT_EQ(source.Bitmaps().Count(), 1);
  EXPECT_EQ(source.Bitmaps().GetImage(0), hot);
  EXPECT_EQ(hot->Name(), u"Button");
  EXPECT_EQ(button->Bitmap().Image(), hot);
  TSeStyleSource back;
  back.LoadFromStream(*StreamOf(Saved(source)));
  EXPECT_EQ(back.Bitmaps().Count(), 1);
  source.Clear();
  EXPECT_EQ(source.Bitmaps().Count(), 0);
}

// A top-level object freed elsewhere leaves the source: the source neither finds, writes,
// relinks nor frees it again.
TEST_F(StyleSourceTest, ATopLevelObjectFreedElsewhereLeavesTheSource) {
  TSeStyleSource source;
  Fill(source);
  TSeStyleSource copy;
  copy.Assign(&source);
  for (TSeStyleSource* s : {&source, &copy}) {
    TObject::Free(s->GetObjectByName(u"Button"));
    EXPECT_EQ(s->ObjectCount(), 1);
    EXPECT_EQ(s->GetObjectByName(u"Button"), nullptr);
    EXPECT_NE(s->FormObject(), nullptr);
    EXPECT_TRUE(s->ReplaceBitmap(s->Bitmaps().GetImage(0), ButtonPicture(u"other", Raw(9, 9, 9)).release()));
    TSeStyleSource back;
    back.LoadFromStream(*StreamOf(Saved(*s)));
    EXPECT_EQ(back.ObjectCount(), 1);
    TObject::Free(back.FormObject());
    EXPECT_EQ(back.ObjectCount(), 0);
  }
}

// Links to the source's pictures held outside it — by a copy of one of its objects, or by an
// object given its picture list — let go of a picture the source frees (cleared, replaced,
// or the source freed), and their objects draw without it, at 96 dpi and scaled.
TEST_F(StyleSourceTest, LinksOutsideTheSourceLetGoOfThePicturesItFrees) {
  auto source = std::make_unique<TSeStyleSource>();
  Fill(*source);
  auto* button = dynamic_cast<TSeButtonObject*>(source->GetObjectByName(u"Button"));
  ASSERT_NE(button, nullptr);
  auto copy = std::unique_ptr<TSeStyleObject, void (*)(TSeStyleObject*)>(button->CreateCopy(nullptr),
                                                                        [](TSeStyleObject* o) { TObject::Free(o); });
  auto* copied = dynamic_cast<TSeButtonObject*>(copy.get());
  ASSERT_NE(copied, nullptr);
  auto outside = std::unique_ptr<TSeButtonObject, void (*)(TSeButtonObject*)>(
      new TSeButtonObject(nullptr), [](TSeButtonObject* o) { TObject::Free(o); });
  outside->Bitmap().SetName(u"Hot");
  outside->Bitmap().SetRect(TRect{0, 0, 12, 12});
  outside->AssignBitmaps(&source->Bitmaps());
  outside->AfterLoad();
  ASSERT_EQ(copied->Bitmap().Image(), source->Bitmaps().GetImage(0));
  ASSERT_EQ(outside->Bitmap().Image(), source->Bitmaps().GetImage(1));

  auto drawsNothing = [](TSeButtonObject& AObject) {
    TSurface surface(40, 40, 0);
    TRasterCanvas canvas(surface);
    AObject.ApplyBounds(TRect{0, 0, 30, 30});
    for (int dpi : {96, 192}) AObject.Draw(canvas, kNullRect, dpi);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (surface.Pixel(x, y) != 0) return false;
    return true;
  };
  // The copy's "Hot" picture replaced by a new one, then the whole list cleared.
  EXPECT_TRUE(source->ReplaceBitmap(source->Bitmaps().GetImage(1), ButtonPicture(u"x", Raw(9, 9, 9)).release()));
  EXPECT_EQ(copied->BitmapHot().Image(), nullptr);
  EXPECT_EQ(outside->Bitmap().Image(), nullptr);
  source->Clear();
  EXPECT_EQ(copied->Bitmap().Image(), nullptr);
  EXPECT_TRUE(drawsNothing(*copied));
  EXPECT_TRUE(drawsNothing(*outside));

  // A picture freed with its source.
  Fill(*source);
  outside->AssignBitmaps(&source->Bitmaps());
  outside->AfterLoad();
  ASSERT_NE(outside->Bitmap().Image(), nullptr);
  source.reset();
  EXPECT_EQ(outside->Bitmap().Image(), nullptr);
  EXPECT_TRUE(drawsNothing(*outside));
}

TEST_F(StyleSourceTest, AssignCopiesEverythingWithItsOwnPictures) {
  TSeStyleSource source;
  Fill(source);
  TSeStyleSource copy;
  copy.Assign(&source);
  EXPECT_EQ(Saved(copy), Saved(source));
  auto* button = dynamic_cast<TSeButtonObject*>(copy.GetObjectByName(u"Button"));
  EXPECT_EQ(button->Bitmap().Image(), copy.Bitmaps().GetImage(0));
  EXPECT_NE(copy.Bitmaps().GetImage(0), source.Bitmaps().GetImage(0));
}

TEST_F(StyleSourceTest, FilesLoadFromTheProgramsFolderAndMissingOnesLoadNothing) {
  TSeStyleSource source;
  Fill(source);
  nx_test::TTempFolder folder("styles_file");
  const String file = folder.PathOf("zuk.vsf");
  source.SaveToFile(file);
  TSeStyleSource back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.ObjectCount(), 2);
  back.LoadFromFile(folder.PathOf("missing.vsf"));
  EXPECT_EQ(back.ObjectCount(), 2) << "a missing file loads nothing";
  back.LoadFromFile(u"");
  EXPECT_EQ(back.ObjectCount(), 2);
  // A bare name found only beside the program.
  const String bare = u"nx_styles_test_" + IntToStr(getpid()) + u".vsf";
  const String beside = ExtractFilePath(ProgramFileName()) + bare;
  source.SaveToFile(beside);
  TSeStyleSource fromProgram;
  fromProgram.LoadFromFile(bare);
  std::remove(StringToUtf8(beside).c_str());
  EXPECT_EQ(fromProgram.ObjectCount(), 2);
  fromProgram.LoadFromFile(u"nx_styles_no_such_style.vsf");
  EXPECT_EQ(fromProgram.ObjectCount(), 2);
}

TEST_F(StyleSourceTest, FillColorsAndFontsFromTheObjects) {
  TSeStyleSource source;
  Fill(source);
  source.Colors().SetColor(ktcBorder, clRed);
  source.FillColorsAndFonts();
  EXPECT_EQ(source.Colors().GetColor(ktcWindow), 0x00F0F0F0) << "the form's colour";
  EXPECT_EQ(source.Colors().GetColor(ktcButtonHot), 0x00E0E0E0);
  EXPECT_EQ(source.Colors().GetColor(ktcBorder), clBlack);
  EXPECT_EQ(source.Colors().GetColor(ktcHintGradientBase), clInfoBk) << "no hint object";
  EXPECT_EQ(source.Fonts().GetFont(ktfButtonTextHot).Color(), clBlue) << "the text object's hot font";
  EXPECT_EQ(source.Fonts().GetFont(ktfButtonTextNormal).Color(), clBlack);
  EXPECT_EQ(source.Fonts().GetFont(ktfCaptionTextNormal).Color(), clWhite) << "the form's title";
  const TFont& window = source.Fonts().GetFont(ktfWindowTextDisabled);
  EXPECT_EQ(window.Name(), u"Tahoma");
  EXPECT_EQ(window.Size(), 8);
  EXPECT_EQ(window.Color(), clBlack);
  EXPECT_EQ(source.Fonts().GetFont(ktfEditBoxTextSelected).Color(), RGB(ktfEditBoxTextSelected, 2, 3))
      << "no edit object: left alone";
}

// The states the fonts are taken in: a list item's hot font is its normal one and its selected
// font the focused one; the edit's selected text is its normal font in white; the pop-up
// menu's disabled item is grey; the group box's caption gives its two fonts; the list box
// colours four tables entries and a "hint" object gives the hint colour.
TEST_F(StyleSourceTest, FillColorsAndFontsTakesEachFontInItsState) {
  TSeStyleSource s;
  auto texts = [&](const String& AParent, const String& AChild, TColor AColor, int ABase) {
    TSeStyleObject* parent = new TSeStyleObject(nullptr);
    parent->SetName(AParent);
    parent->SetColor(AColor);
    s.Add(parent);
    auto* text = new TSeTextObject(parent);
    text->SetName(AChild);
    TFont* fonts[] = {&text->OwnFont(), &text->FontHot(), &text->FontFocused(), &text->FontPressed(), &text->FontDisabled()};
    for (int i = 0; i < 5; ++i) {
      fonts[i]->SetName(u"F");
      fonts[i]->SetColor(RGB(ABase + 10 * i, 0, 0));
    }
  };
  texts(u"ListBox", u"Item", RGB(1, 1, 1), 10);
  texts(u"Edit", u"Text", RGB(2, 2, 2), 11);
  texts(u"PopupMenu", u"Item", RGB(3, 3, 3), 12);
  texts(u"GroupBox", u"Caption", RGB(4, 4, 4), 13);
  texts(u"Hint", u"Text", RGB(5, 5, 5), 14);
  s.FillColorsAndFonts();
  for (TSeStyleColor c : {ktcListBox, ktcListBoxDisabled, ktcListView, ktcTreeView})
    EXPECT_EQ(s.Colors().GetColor(c), RGB(1, 1, 1)) << int(c);
  EXPECT_EQ(s.Colors().GetColor(ktcEditDisabled), RGB(2, 2, 2));
  EXPECT_EQ(s.Colors().GetColor(ktcHintGradientBase), RGB(5, 5, 5));
  // Normal 0, hot 10, focused 20, pressed 30, disabled 40 above each object's base.
  struct TCase {
    TSeStyleFont Font;
    TColor Color;
  } cases[] = {{ktfListItemTextNormal, RGB(10, 0, 0)},       {ktfListItemTextHot, RGB(10, 0, 0)},
               {ktfListItemTextSelected, RGB(30, 0, 0)},     {ktfListItemTextFocused, RGB(10, 0, 0)},
               {ktfListItemTextDisabled, RGB(50, 0, 0)},     {ktfEditBoxTextNormal, RGB(11, 0, 0)},
               {ktfEditBoxTextFocused, RGB(31, 0, 0)},       {ktfEditBoxTextHot, RGB(21, 0, 0)},
               {ktfEditBoxTextSelected, RGB(255, 255, 255)}, {ktfEditBoxTextDisabled, RGB(51, 0, 0)},
               {ktfPopupMenuItemTextNormal, RGB(12, 0, 0)},  {ktfPopupMenuItemTextHot, RGB(22, 0, 0)},
               {ktfPopupMenuItemTextSelected, RGB(32, 0, 0)}, {ktfPopupMenuItemTextDisabled, 0x808080},
               {ktfGroupBoxTextNormal, RGB(13, 0, 0)},       {ktfGroupBoxTextDisabled, RGB(53, 0, 0)}};
  for (const TCase& c : cases) {
    EXPECT_EQ(s.Fonts().GetFont(c.Font).Color(), c.Color) << StringToUtf8(StyleFontStreamName(c.Font));
    EXPECT_EQ(s.Fonts().GetFont(c.Font).Name(), u"F") << StringToUtf8(StyleFontStreamName(c.Font));
  }
}

// The font of a state by the object's class: an active object has its active and disabled
// fonts, an active picture only its active font, a text object one font per state.
TEST_F(StyleSourceTest, ApplyStateFontByTheObjectsClass) {
  TSeActiveObject active(nullptr);
  active.OwnFont().SetColor(RGB(1, 0, 0));
  active.ActiveFont().SetColor(RGB(2, 0, 0));
  active.DisabledFont().SetColor(RGB(3, 0, 0));
  TSeActiveBitmap bitmap(nullptr);
  bitmap.OwnFont().SetColor(RGB(4, 0, 0));
  bitmap.ActiveFont().SetColor(RGB(5, 0, 0));
  TSeTextObject text(nullptr);
  text.OwnFont().SetColor(RGB(6, 0, 0));
  text.FontPressed().SetColor(RGB(7, 0, 0));
  text.FontHot().SetColor(RGB(8, 0, 0));
  struct TCase {
    TSeStyleObject* Object;
    TSeState State;
    TColor Color;
  } cases[] = {{&active, ssPressed, RGB(1, 0, 0)}, {&active, ssFocused, RGB(2, 0, 0)}, {&active, ssHot, RGB(2, 0, 0)},
               {&active, ssDisabled, RGB(3, 0, 0)}, {&bitmap, ssDisabled, RGB(4, 0, 0)}, {&bitmap, ssHot, RGB(5, 0, 0)},
               {&text, ssPressed, RGB(7, 0, 0)},    {&text, ssHot, RGB(8, 0, 0)},      {&text, ssMaximized, RGB(6, 0, 0)}};
  for (const TCase& c : cases) {
    TFont f;
    ApplyStateFont(f, *c.Object, c.State);
    EXPECT_EQ(f.Color(), c.Color) << "case " << (&c - cases);
  }
}

}  // namespace

namespace {

using namespace styles_test;

// The fuzz seeds are written by a script of their own from the layout of the file: the
// engine reads them (a check of the format from a second writer).
TEST(StyleFileSeeds, FilesMadeByTheSeedScriptRead) {
  Registered();
  TSeStyleSource source;
  source.LoadFromFile(Utf8ToString(std::string(NX_TEST_DATA_DIR) + "/../fuzz/corpus/style_file/seed.vsf"));
  ASSERT_EQ(source.ObjectCount(), 2);
  EXPECT_EQ(source.StyleName(), u"Seed");
  EXPECT_EQ(source.Description(), u"Popis");
  EXPECT_TRUE(source.RetinaDisplay());
  EXPECT_EQ(source.DisplayNames().Text(), u"Seed\r\n");
  EXPECT_EQ(source.GetObjectByName(u"Button")->Color(), nx_graphics::clRed);
  auto* edit = dynamic_cast<TSeButtonObject*>(source.GetObjectByName(u"Edit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Bitmap().Image(), source.Bitmaps().GetImage(0));
  EXPECT_EQ(edit->GetObject(0)->Align(), saClient);
  EXPECT_EQ(source.SysColors().GetColor(nx_graphics::clBtnFace), nx_graphics::clBtnFace);
}

}  // namespace
