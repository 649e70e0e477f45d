// The base style object: its record and component stream, the class registry, the layout
// of children, the look-ups, the resolution variants, the drawing of texts and regions.
#include "platform/os/DebugOutput.h"
#include "tests/nx/styles/StyleTestSupport.h"

#include <functional>

namespace {

using namespace styles_test;
using namespace nx_graphics;
using nx_styles::TFont;
using nx_styles::TSeTextAlign;

using StyleObjectTest = StyleObjectFixture;

// The record is a 4-byte character count, the class name in UTF-16, a 4-byte byte count and the
// component stream. For TSeStyleObject that is 4 + 14 * 2 + 4 + 83 = 119 bytes.
TEST_F(StyleObjectTest, ButtonStreamIsEightyThreeBytesAndItsRecordOneHundredNineteen) {
  TSeStyleObject* button = Make(u"Button");
  button->SetColor(clRed);
  button->SetWidth(75);
  button->SetHeight(25);
  // The expected bytes below contain Locked = True, so the button has to be locked before it is
  // written. Stopping at this line explains a mismatch better than a wrong size would.
  ASSERT_TRUE(button->Locked());
  TMemoryStream record;
  TSeStyleObject::WriteStyleObject(record, *button);
  ASSERT_EQ(record.Size(), 119);
  const uint8_t* p = static_cast<const uint8_t*>(record.Memory());
  EXPECT_EQ(Hex(p, 4), "0E 00 00 00");
  // Offset 32 follows the name count and its 28 bytes of text. The value is the length of the
  // component stream, 0x53 = 83, in little-endian order.
  EXPECT_EQ(Hex(p + 32, 4), "53 00 00 00");
  // The stream is compared byte by byte because its order and its value types are part of the
  // format. The three groups have 26, 30 and 27 bytes, 83 together. Before a value, 07 marks an
  // identifier, 02 a one-byte integer, 0A a binary block with a 4-byte length, and 09 is True
  // itself. The binary block of Objects holds the header 0x000F0000.
  EXPECT_EQ(Hex(p + 36, 83),
            // TPF0, class and object name
            "54 50 46 30 0E 54 53 65 53 74 79 6C 65 4F 62 6A 65 63 74 06 42 75 74 74 6F 6E "
            // Color = clRed, Height = 25, Width = 75
            "05 43 6F 6C 6F 72 07 05 63 6C 52 65 64 06 48 65 69 67 68 74 02 19 05 57 69 64 74 68 02 4B "
            // Objects = no children, Locked = True, end of properties, no owned components
            "07 4F 62 6A 65 63 74 73 0A 04 00 00 00 00 00 0F 00 06 4C 6F 63 6B 65 64 09 00 00");

  // Writing left the position at the end, so the stream has to be rewound before the same record
  // can be read.
  record.SetPosition(0);
  TSeStyleObject* back = TSeStyleObject::ReadStyleObject(record, nullptr);
  // An object read with a null owner belongs to the caller, so it is handed to the fixture's list
  // at once, ahead of the assertions that may leave the test early.
  fOwned.emplace_back(back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Name(), u"Button");
  EXPECT_EQ(back->Color(), clRed);
  EXPECT_EQ(back->GetBounds(), (TRect{0, 0, 75, 25}));
  // Neither Masked nor a font is among the bytes checked above, so these two values show what an
  // object has when the stream leaves a property out.
  EXPECT_TRUE(back->Masked());
  EXPECT_EQ(back->OwnFont().Name(), u"Tahoma");
}

// A parent, a child and a grandchild go through one write and one read. The values are chosen so
// that a property that is dropped, swapped with a neighbour or cut to a smaller integer size shows
// up.
TEST_F(StyleObjectTest, EveryStoredPropertyAndTheChildrenComeBack) {
  TSeStyleObject* parent = Make(u"Form");
  // 1 << 40 does not fit in 32 bits, so a tag that was narrowed on the way would come back as 0.
  parent->SetTag(int64_t(1) << 40);
  parent->SetAlign(saClient);
  parent->SetColor(0x123456);
  parent->SetDrawIfOwner(true);
  TFont font;
  font.SetName(u"Verdana");
  font.SetSize(11);
  font.SetStyle(fsBold);
  font.SetColor(clBtnText);
  parent->SetFont(font);
  parent->SetKind(skForm);
  parent->SetMasked(false);
  // A negative left edge and a bottom beyond 16 bits test the integer sizes of the stream. The
  // height read back later is 70000 - 2 = 69998.
  parent->ApplyBounds(TRect{-300, 2, 500, 70000});
  parent->SetMarginLeft(1);
  parent->SetMarginRight(2);
  parent->SetMarginTop(3);
  parent->SetMarginBottom(4);
  parent->SetTextAlign(TSeTextAlign::taBottomRight);
  parent->SetTextEffect(teShadow);
  parent->SetTextMarginLeft(5);
  parent->SetTextShiftSysIton(true);
  parent->SetTextMarginRight(6);
  parent->SetTextMarginRightStretch(true);
  parent->SetTextMarginTop(7);
  parent->SetFixPosition(true);
  parent->SetCornerRadius(9);
  parent->SetFocusEffect(true);
  parent->SetParams(u"Príkaz č. 1");
  parent->SetLocked(false);
  auto* title = Make<TSeTextObject>(u"Title", parent);
  // The child is of a derived class with a font property of its own, so the reader must create the
  // object from the class name in the child's record and not from the parent's class.
  title->SetKind(skTitle);
  title->FontHot().SetColor(clRed);
  Make<TSeStyleObject>(u"Client", title)->SetKind(skClient);

  TMemoryStream record;
  TSeStyleObject::WriteStyleObject(record, *parent);
  record.SetPosition(0);
  TSeStyleObject* back = TSeStyleObject::ReadStyleObject(record, nullptr);
  fOwned.emplace_back(back);
  // The reader must stop exactly at the end of the record. Records follow one another in a stream,
  // and an error of one byte would misplace the next one.
  EXPECT_EQ(record.Position(), record.Size());
  EXPECT_EQ(back->Tag(), int64_t(1) << 40);
  EXPECT_EQ(back->Align(), saClient);
  EXPECT_EQ(back->Color(), 0x123456);
  EXPECT_TRUE(back->DrawIfOwner());
  EXPECT_TRUE(back->OwnFont().SameAs(font));
  EXPECT_EQ(back->Kind(), skForm);
  EXPECT_FALSE(back->Masked());
  EXPECT_EQ(back->Left(), -300);
  EXPECT_EQ(back->Height(), 69998);
  EXPECT_EQ(back->MarginBottom(), 4);
  EXPECT_EQ(back->TextAlign(), TSeTextAlign::taBottomRight);
  EXPECT_EQ(back->TextEffect(), teShadow);
  EXPECT_TRUE(back->TextShiftSysIton() && back->TextMarginRightStretch() && back->FixPosition() && back->FocusEffect());
  EXPECT_EQ(back->TextMarginTop(), 7);
  EXPECT_EQ(back->CornerRadius(), 9);
  EXPECT_EQ(back->Params(), u"Príkaz č. 1");
  EXPECT_FALSE(back->Locked());
  ASSERT_EQ(back->ObjectCount(), 1);
  // The cast succeeds only if the child came back as its own class, which is what gives access to
  // FontHot.
  auto* backTitle = dynamic_cast<TSeTextObject*>(back->GetObject(0));
  ASSERT_NE(backTitle, nullptr);
  EXPECT_EQ(backTitle->FontHot().Color(), clRed);
  ASSERT_EQ(backTitle->ObjectCount(), 1);
  EXPECT_EQ(backTitle->GetObject(0)->Kind(), skClient);

  // Written again, the record is the same bytes.
  TMemoryStream again;
  // Comparing bytes also covers what the checks above leave out, such as the right margin, the
  // order of properties and the choice of which properties are written.
  TSeStyleObject::WriteStyleObject(again, *back);
  EXPECT_EQ(Bytes(again), Bytes(record));
}

// The first four bytes of the Objects block select the notation of the children. With 0x000F in
// the high word the low word counts binary records, so 0x000F0002 means two. With a high word of
// zero the number is the count of text records.
TEST_F(StyleObjectTest, ObjectsHeaderTellsRecordsFromTextRecords) {
  const TBytes child = ParentStream(u"Leaf", Header(0x000F0000));
  const TBytes records =
      Concat({Header(0x000F0002), Record(u"TSeStyleObject", child), Record(u"TSeStyleObject", child)});
  // The children's block is itself a property in the parent's component stream, and that stream is
  // wrapped in a record, so the reader has to descend through both layers.
  auto stream = StreamOf(Record(u"TSeStyleObject", ParentStream(u"Parent", records)));
  TSeStyleObject* parent = TSeStyleObject::ReadStyleObject(*stream, nullptr);
  fOwned.emplace_back(parent);
  ASSERT_EQ(parent->ObjectCount(), 2);
  EXPECT_EQ(parent->GetObject(1)->Name(), u"Leaf");

  // Header 2: two text records, class name and the object in the text notation.
  TMemoryStream text;
  text.WriteBuffer(Header(2).data(), 4);
  WriteStyleString(text, u"TSeBitmapObject");
  // The text covers the value forms the parser must know: an integer, a colour name, a dotted
  // property path, an enumeration, a boolean and a binary block. #39 is the character code of the
  // apostrophe, so the name reads Pic's. The block {00000F00} is the header 0x000F0000, an object
  // with no children.
  WriteStyleString(text,
                   u"object Edge: TSeBitmapObject\r\n  Width = 12\r\n  Color = clRed\r\n  Bitmap.Name = 'Pic'#39's'\r\n"
                   u"  TileStyle = tsStretch\r\n  MaskedBorder = False\r\n  Objects = {00000F00}\r\nend\r\n");
  WriteStyleString(text, u"TSeStyleObject");
  // Adjacent literals joined by a plus sign form one string, ab. This text also ends right after
  // its last word, so the parser may not insist on a final line break.
  WriteStyleString(text, u"object Second: TSeStyleObject\r\n  Params = 'a' + 'b'\r\nend");
  auto fromText = StreamOf(Record(u"TSeStyleObject", ParentStream(u"Old", Bytes(text))));
  TSeStyleObject* old = TSeStyleObject::ReadStyleObject(*fromText, nullptr);
  fOwned.emplace_back(old);
  ASSERT_EQ(old->ObjectCount(), 2);
  auto* edge = dynamic_cast<TSeBitmapObject*>(old->GetObject(0));
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->Width(), 12);
  EXPECT_EQ(edge->Color(), clRed);
  EXPECT_EQ(edge->Bitmap().Name(), u"Pic's");
  EXPECT_EQ(edge->TileStyle(), tsStretch);
  EXPECT_FALSE(edge->MaskedBorder());
  EXPECT_EQ(old->GetObject(1)->Params(), u"ab");

  // A text record it cannot read is a clear error, not a misread.
  TMemoryStream broken;
  broken.WriteBuffer(Header(1).data(), 4);
  WriteStyleString(broken, u"TSeStyleObject");
  // Items = <> is the notation of an empty collection. The reader has to refuse it with
  // EReadError, even though the record around it is well formed.
  WriteStyleString(broken, u"object X: TSeStyleObject\r\n  Items = <>\r\nend");
  auto bad = StreamOf(Record(u"TSeStyleObject", ParentStream(u"Bad", Bytes(broken))));
  EXPECT_THROW(TSeStyleObject::ReadStyleObject(*bad, nullptr), EReadError);
}

// A parent record whose one child is AText in the text notation.
TBytes ParentOfText(const String& AText) {
  // The header 1 has a zero high word, which selects the text notation for a single child. The
  // class name and the object text follow as two strings.
  TMemoryStream text;
  text.WriteBuffer(Header(1).data(), 4);
  WriteStyleString(text, u"TSeStyleObject");
  WriteStyleString(text, AText);
  return Record(u"TSeStyleObject", ParentStream(u"Parent", Bytes(text)));
}

// The limits are those of a signed 64-bit number. A decimal may reach -9223372036854775808, while
// a hexadecimal magnitude may not exceed $7FFFFFFFFFFFFFFF, with or without a minus sign.
// $FFFFFFFFFFFFFFFF must therefore fail and not wrap round to -1.
TEST_F(StyleObjectTest, TextRecordsTakeSixtyFourBitTagsAndRefuseLargerNumbers) {
  // Tag is compared only where Fits is true, so the zeros in the refused rows are fillers and not
  // expected results.
  const struct {
    const char16_t* Value;
    bool Fits;
    int64_t Tag;
  } cases[] = {
      {u"$7FFFFFFFFFFFFFFF", true, INT64_MAX},
      {u"-$7FFFFFFFFFFFFFFF", true, -INT64_MAX},
      {u"-9223372036854775808", true, INT64_MIN},
      {u"-$1", true, -1},
      {u"-$8000000000000000", false, 0},
      {u"$8000000000000000", false, 0},
      {u"$FFFFFFFFFFFFFFFF", false, 0},
      {u"$10000000000000000", false, 0},
      {u"9223372036854775808", false, 0},
      {u"-9223372036854775809", false, 0},
  };
  for (const auto& c : cases) {
    const String text = u"object Child: TSeStyleObject\r\n  Tag = " + String(c.Value) + u"\r\nend";
    // A fresh stream is built for each case, so a read that throws halfway cannot affect the
    // position at which the next case starts.
    auto stream = StreamOf(ParentOfText(text));
    if (!c.Fits) {
      EXPECT_THROW(TSeStyleObject::ReadStyleObject(*stream, nullptr), EReadError) << StringToUtf8(c.Value);
      continue;
    }
    TSeStyleObject* parent = TSeStyleObject::ReadStyleObject(*stream, nullptr);
    fOwned.emplace_back(parent);
    ASSERT_EQ(parent->ObjectCount(), 1) << StringToUtf8(c.Value);
    EXPECT_EQ(parent->GetObject(0)->Tag(), c.Tag) << StringToUtf8(c.Value);
  }
}

// The text is kept at namespace scope so that the hook function can add to it without capturing
// anything. A test that reads it has to clear it first.
String gDebugText;
void CaptureDebug(const String& AText) { gDebugText += AText; }

// For an unknown class the two letters after the T are replaced by Se and the look-up is repeated,
// so TXxBitmapObject is read as TSeBitmapObject. If that fails too, the record is skipped and the
// result is null.
TEST_F(StyleObjectTest, ClassNamesAreRetriedWithSeAndUnknownRecordsSkipped) {
  const TBytes leaf = ParentStream(u"Leaf", Header(0x000F0000));
  // Four records lie in one stream and are read by four calls. Each call depends on the previous
  // one having left the position at the end of its record, even when it produced no object.
  auto stream = StreamOf(Concat({Record(u"TXxBitmapObject", leaf), Record(u"TNoSuchKind", leaf),
                                 Record(u"TSeStyleObject", leaf), Record(u"TX", leaf)}));
  TSeStyleObject* retried = TSeStyleObject::ReadStyleObject(*stream, nullptr);
  fOwned.emplace_back(retried);
  EXPECT_NE(dynamic_cast<TSeBitmapObject*>(retried), nullptr);
  gDebugText.clear();
  // The previous hook is kept and put back right after the read, so later output does not end up
  // in the captured text.
  const TDebugOutputHook old = SetDebugOutputHook(CaptureDebug);
  EXPECT_EQ(TSeStyleObject::ReadStyleObject(*stream, nullptr), nullptr);
  SetDebugOutputHook(old);
  EXPECT_NE(gDebugText.find(u"TNoSuchKind"), String::npos) << "the skipped class is logged";
  TSeStyleObject* next = TSeStyleObject::ReadStyleObject(*stream, nullptr);
  fOwned.emplace_back(next);
  ASSERT_NE(next, nullptr) << "the record after the unknown one is read from the right place";
  EXPECT_EQ(next->Name(), u"Leaf");
  // An empty hook silences the output of the last read, whose text is of no interest. TX has too
  // few letters after the T for the replacement.
  SetDebugOutputHook([](const String&) {});
  EXPECT_EQ(TSeStyleObject::ReadStyleObject(*stream, nullptr), nullptr) << "too short to retry";
  SetDebugOutputHook(old);
  // The record that could not be read is consumed as well, so the stream ends exactly at its size.
  EXPECT_EQ(stream->Position(), stream->Size());
}

// Two error types are expected. Damage to the record structure, meaning lengths, child counts and
// nesting, gives EStyleFormatError, while a property the component reader does not know gives
// EReadError.
TEST_F(StyleObjectTest, DamagedRecordsAreFormatErrors) {
  const TBytes leaf = ParentStream(u"Leaf", Header(0x000F0000));
  TBytes longer = Record(u"TSeStyleObject", leaf);
  // Byte 32 is the low byte of the stream length, after the 4-byte count and the 28 bytes of the
  // class name. Setting it to 255 claims more bytes than the small leaf stream has.
  longer[32] = 0xFF;  // a byte count beyond the data
  EXPECT_THROW(TSeStyleObject::ReadStyleObject(*StreamOf(longer), nullptr), EStyleFormatError);
  // A child count the block cannot hold.
  EXPECT_THROW(TSeStyleObject::ReadStyleObject(
                   *StreamOf(Record(u"TSeStyleObject", ParentStream(u"P", Header(0x000F1000)))), nullptr),
               EStyleFormatError);
  // An unknown property.
  const TBytes unknown = OnePropertyStream(u"X", u"Colour", [](TComponentWriter& w) { w.WriteInteger(1); });
  EXPECT_THROW(TSeStyleObject::ReadStyleObject(*StreamOf(Record(u"TSeStyleObject", unknown)), nullptr), EReadError);
  // Children nested deeper than any style needs.
  TBytes nested = ParentStream(u"L", Header(0x000F0000));
  // Each turn wraps the stream built so far as the only child of a new parent, so the innermost
  // object ends up 80 levels below the outermost. The reader must refuse this rather than recurse
  // as deep as the data asks.
  for (int i = 0; i < 80; ++i)
    nested = ParentStream(u"L", Concat({Header(0x000F0001), Record(u"TSeStyleObject", nested)}));
  EXPECT_THROW(TSeStyleObject::ReadStyleObject(*StreamOf(Record(u"TSeStyleObject", nested)), nullptr),
               EStyleFormatError);
}

// Out-of-range values are treated in two ways: a negative width becomes 0, while a negative corner
// radius is ignored and the old value stays.
TEST_F(StyleObjectTest, BoundsAreNeverNegativeAndUnchangedBoundsDoNotLayOut) {
  TSeStyleObject* o = Make(u"O");
  o->SetWidth(-5);
  EXPECT_EQ(o->Width(), 0);
  o->ApplyBounds(TRect{0, 0, 100, 50});
  TSeStyleObject* client = Make(u"C", o);
  // Setting the alignment does not move the child by itself. Its bounds are still empty after the
  // next call, which shows that neither step laid it out.
  client->SetAlign(saClient);
  o->ApplyBounds(TRect{0, 0, 100, 50});
  EXPECT_EQ(client->GetBounds(), TRect{}) << "the same bounds do not lay the children out";
  // The height goes from 50 to 60, a real change, so the children are laid out and the client
  // child fills the whole parent.
  o->SetHeight(60);
  EXPECT_EQ(client->GetBounds(), (TRect{0, 0, 100, 60}));
  o->SetCornerRadius(7);
  o->SetCornerRadius(-1);
  EXPECT_EQ(o->CornerRadius(), 7);
}

// Children use the same coordinates as their parent, not offsets from it. Top children take their
// height from the free area in the order they were added, 10 to 30 and then 30 to 60, and the
// client child gets the rest, 60 to 110.
TEST_F(StyleObjectTest, AligningPlacesChildrenPassByPass) {
  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{10, 10, 110, 110});
  TSeStyleObject* a = Make(u"A", p);
  a->ApplyBounds(TRect{0, 0, 0, 20});
  a->SetAlign(saMostTop);
  TSeStyleObject* b = Make(u"B", p);
  b->ApplyBounds(TRect{0, 0, 0, 30});
  b->SetAlign(saMostTop);
  TSeStyleObject* c = Make(u"C", p);
  c->SetAlign(saClient);
  TSeStyleObject* centre = Make(u"Centre", c);
  centre->ApplyBounds(TRect{0, 0, 5, 4});
  centre->SetAlign(saCenter);
  TSeStyleObject* hidden = Make(u"Hidden", p);
  hidden->ApplyBounds(TRect{1, 1, 2, 2});
  hidden->SetAlign(saClient);
  // A hidden child neither takes part in the layout nor uses up space. Otherwise this one would be
  // stretched as a client and lose its 1,1,2,2 bounds.
  hidden->SetVisible(false);
  // The alignments were set after the parent got its bounds, and setting them lays nothing out, so
  // the layout has to be asked for.
  p->Aligning(0);
  EXPECT_EQ(a->GetBounds(), (TRect{10, 10, 110, 30}));
  EXPECT_EQ(b->GetBounds(), (TRect{10, 30, 110, 60}));
  EXPECT_EQ(c->GetBounds(), (TRect{10, 60, 110, 110}));
  EXPECT_EQ(hidden->GetBounds(), (TRect{1, 1, 2, 2}));
  // A centred child of width 5 in a free width of 10.
  c->ApplyBounds(TRect{0, 0, 10, 10});
  // The offset is half of the free space in whole numbers: (10 - 5) / 2 gives 2 across and (10 -
  // 4) / 2 gives 3 down.
  EXPECT_EQ(centre->Left(), 2);
  EXPECT_EQ(centre->Top(), 3);
}

// A corner child is moved by the change of its parent's edges since the last layout, so its
// distance from the corner is kept. The saTopRightAngle child is set directly into the corner
// instead.
TEST_F(StyleObjectTest, CornerChildrenFollowTheirParent) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* tl = Make(u"TL", p);
  tl->ApplyBounds(TRect{5, 5, 15, 15});
  tl->SetAlign(saTopLeft);
  TSeStyleObject* tr = Make(u"TR", p);
  tr->ApplyBounds(TRect{80, 5, 90, 15});
  tr->SetAlign(saTopRight);
  TSeStyleObject* br = Make(u"BR", p);
  br->ApplyBounds(TRect{80, 40, 90, 50});
  br->SetAlign(saBottomRight);
  TSeStyleObject* angle = Make(u"Angle", p);
  angle->ApplyBounds(TRect{0, 0, 8, 6});
  angle->SetAlign(saTopRightAngle);
  // With no earlier size there is no change to follow, so three children stay where they were
  // placed. The angle child still moves, to a left edge of 100 - 8 = 92.
  p->ApplyBounds(TRect{0, 0, 100, 50});  // the first layout: the old width is 0
  EXPECT_EQ(tl->GetBounds(), (TRect{5, 5, 15, 15}));
  EXPECT_EQ(tr->GetBounds(), (TRect{80, 5, 90, 15}));
  EXPECT_EQ(br->GetBounds(), (TRect{80, 40, 90, 50}));
  EXPECT_EQ(angle->GetBounds(), (TRect{92, 0, 100, 6}));
  // The right edge moves by 10 + 20 = 30, so a left of 80 becomes 110. The bottom edge moves by
  // 20, so a top of 40 becomes 60. The top-left child follows the left edge alone, from 5 to 15.
  p->ApplyBounds(TRect{10, 0, 130, 70});  // left +10, width +20, height +20
  EXPECT_EQ(tl->GetBounds(), (TRect{15, 5, 25, 15}));
  EXPECT_EQ(tr->GetBounds(), (TRect{110, 5, 120, 15}));
  EXPECT_EQ(br->GetBounds(), (TRect{110, 60, 120, 70}));
  // Laid out again without a change, nothing moves.
  p->Aligning(0);
  p->Aligning(0);
  // A layout has to remember the size it worked with. If it kept comparing with the older size,
  // each further call would shift this child again.
  EXPECT_EQ(br->GetBounds(), (TRect{110, 60, 120, 70}));
  EXPECT_EQ(tr->GetBounds(), (TRect{110, 5, 120, 15}));
}

TEST_F(StyleObjectTest, TextChildrenTakeTheWidthOfTheirText) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* t = Make(u"T", p);
  t->ApplyBounds(TRect{3, 4, 5, 20});
  t->SetAlign(saText);
  t->SetText(u"Výpis");
  t->SetTextMarginLeft(2);
  t->SetTextMarginRight(3);
  // The change of the parent's bounds starts the layout that measures the text, so text and
  // margins have to be set before it.
  p->ApplyBounds(TRect{0, 0, 100, 30});
  TRecordingCanvas canvas;
  // The canvas measures with the child's own font. With another font the expected width would
  // differ from the one the layout computed.
  canvas.Font = t->CurrentFont().CanvasFont();
  // Only the right edge changes: the left stays at 3 and the width is the two margins, 2 + 3, plus
  // the measured text. Top and bottom are kept.
  EXPECT_EQ(t->GetBounds(), (TRect{3, 4, 3 + 5 + canvas.TextWidth(u"Výpis"), 20}));
}

// The look-ups search the whole subtree, not just direct children: the close button lies three
// levels below the form and is found from there.
TEST_F(StyleObjectTest, LookUpsByNameKindActionAndPoint) {
  TSeStyleObject* form = Make(u"Form");
  form->ApplyBounds(TRect{0, 0, 100, 100});
  TSeStyleObject* frame = Make(u"Frame", form);
  TSeStyleObject* caption = Make(u"Caption", frame);
  caption->SetKind(skCaption);
  Make(u"Text", caption);
  auto* close = Make<TSeSystemButton>(u"Close", caption);
  close->SetAction(sbaClose);
  EXPECT_EQ(form->FindObjectByName(u"caption"), caption);
  // The name is cut at the backslash and only the first part is looked up. The caption is returned
  // although it has a child called Text, so this is not a path search.
  EXPECT_EQ(form->FindObjectByName(u"Caption\\Text"), caption);
  EXPECT_EQ(form->FindObjectByName(u"Missing"), nullptr);
  EXPECT_EQ(form->FindObjectByKind(skCaption), caption);
  // The test gives the button no kind, so skSysButton is what its class starts with.
  EXPECT_EQ(form->FindObjectByKind(skSysButton), close);
  EXPECT_EQ(form->FindObjectByAction(sbaClose), close);
  EXPECT_EQ(form->FindObjectByAction(sbaHelp), nullptr);

  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{0, 0, 50, 50});
  TSeStyleObject* first = Make(u"First", p);
  first->ApplyBounds(TRect{0, 0, 30, 30});
  TSeStyleObject* second = Make(u"Second", p);
  second->ApplyBounds(TRect{20, 20, 40, 40});
  // Later children are drawn over earlier ones, so where two overlap the later one has to win. The
  // point 25,25 lies in both.
  EXPECT_EQ(p->FindObjectByPoint(TPoint{25, 25}), second) << "the last child that holds the point";
  EXPECT_EQ(p->FindObjectByPoint(TPoint{5, 5}), first);
  EXPECT_EQ(p->FindObjectByPoint(TPoint{45, 5}), p);
  EXPECT_EQ(p->FindObjectByPoint(TPoint{50, 5}), nullptr) << "right edge excluded";
  second->SetKind(skTranparent);
  // 35,35 lies in the second child but outside the first, which ends at 30. When the second does
  // not count, the parent itself is the answer.
  EXPECT_EQ(p->FindObjectByPoint(TPoint{35, 35}), p);
  // The kind is reset first, so that the next check depends on visibility alone.
  second->SetKind(skNone);
  second->SetVisible(false);
  EXPECT_EQ(p->FindObjectByPoint(TPoint{35, 35}), p);
  EXPECT_EQ(p->FindObjectByPointAll(TPoint{35, 35}), second);
  // FindObjectByPointAll finds hidden children, but a parent of the kind skRoundMask is not
  // returned for a point that none of its children holds.
  p->SetKind(skRoundMask);
  EXPECT_EQ(p->FindObjectByPointAll(TPoint{45, 5}), nullptr);
}

// The ending gives the resolution relative to 96: 15x is 1.5 * 96 = 144 and 20x is 2 * 96 = 192.
// The number is recognised with a capital X too, but the base name is cut off only with a small
// one.
TEST_F(StyleObjectTest, ResolutionVariantsByNameEnding) {
  TSeStyleObject* parent = Make(u"Parent");
  TSeStyleObject* button = Make(u"Button", parent);
  TSeStyleObject* button15 = Make(u"Button15x", parent);
  TSeStyleObject* lonely = Make(u"Lonely", parent);
  TSeStyleObject* upper = Make(u"BUTTON20X", parent);
  TSeStyleObject* orphan = Make(u"Orphan15x");
  EXPECT_EQ(button15->GetVariantDPI(), 144);
  EXPECT_EQ(button15->GetBaseVariantName(), u"Button");
  EXPECT_EQ(upper->GetVariantDPI(), 192);
  EXPECT_EQ(upper->GetBaseVariantName(), u"BUTTON20X") << "the base name is searched with its case";
  EXPECT_EQ(button->GetVariantDPI(), 96);
  // Each row names an object, a resolution and whether it is drawn then. Button gives way at 144
  // and 192 because variants exist, while Lonely has none and is drawn at both. A resolution of 0
  // behaves like 96 for Button and Button15x.
  struct TCase {
    TSeStyleObject* Object;
    int DPI;
    bool Drawn;
  };
  const TCase cases[] = {
      {button15, 120, true}, {button15, 144, true}, {button15, 96, false}, {button15, 0, false}, {button, 0, true},
      {button, 96, true},    {button, 144, false},  {button, 192, false},  {lonely, 192, true},  {lonely, 144, true},
      {upper, 192, true},    {upper, 240, true},    {upper, 120, true},    {orphan, 144, true},  {orphan, 192, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Object->IsDrawnAtDPI(c.DPI), c.Drawn) << StringToUtf8(c.Object->Name()) << " at " << c.DPI;
  // Names are found without regard to case: BUTTON20X is Button's 192-dpi variant.
  EXPECT_EQ(button->FindDPIVariant(192), upper);
  EXPECT_EQ(button->FindDPIVariant(144), button15);
  EXPECT_EQ(button->FindDPIVariant(96), nullptr);
  EXPECT_EQ(button15->FindDPIVariant(192), nullptr) << "only a 96-dpi object has variants";
}

// Drawing asks for the variant on every paint; each answer must follow what the trees are
// now: variants made, renamed, freed, moved in and out, the object renamed, the resolution
// changed.
TEST_F(StyleObjectTest, VariantLookUpFollowsEveryChangeOfTheTree) {
  // The steps run in order on one tree and each starts from the state the previous one left, so
  // inserting or moving a step changes what the later ones expect.
  TSeStyleObject* parent = Make(u"Parent");
  TSeStyleObject* button = Make(u"Button", parent);
  TSeStyleObject* group = Make(u"Group", parent);
  TSeStyleObject* elsewhere = Make(u"Elsewhere");
  // Both pointers are filled in by steps. The lambdas capture them by reference and are called
  // after the change, so they give the value of that moment and not null.
  TSeStyleObject* b15 = nullptr;
  TSeStyleObject* b20 = nullptr;
  // This object plays no part until the button is renamed to Other. Then it has to be found at
  // once, although it has itself not changed.
  TSeStyleObject* other15 = Make(u"Other15x", parent);
  struct TStep {
    const char* What;
    std::function<void()> Change;
    std::function<TSeStyleObject*()> At144, At192;
  };
  auto none = [] { return static_cast<TSeStyleObject*>(nullptr); };
  // When the exact variant is missing the other one serves: with Button15x alone it is returned
  // for 192 too, and while that one is renamed Button20x is returned for 144.
  const TStep steps[] = {
      {"no variant yet", [] {}, none, none},
      {"a 144-dpi variant made deep in the subtree", [&] { b15 = Make(u"Button15x", group); },
       [&] { return b15; }, [&] { return b15; }},
      {"a 192-dpi variant made", [&] { b20 = Make(u"Button20x", parent); }, [&] { return b15; },
       [&] { return b20; }},
      {"the 144-dpi variant renamed away", [&] { b15->SetName(u"Spare"); }, [&] { return b20; },
       [&] { return b20; }},
      {"renamed back", [&] { b15->SetName(u"Button15x"); }, [&] { return b15; }, [&] { return b20; }},
      {"the 192-dpi variant freed", [&] { TObject::Free(b20); }, [&] { return b15; }, [&] { return b15; }},
      {"the object renamed", [&] { button->SetName(u"Other"); }, [&] { return other15; },
       [&] { return other15; }},
      {"renamed back", [&] { button->SetName(u"Button"); }, [&] { return b15; }, [&] { return b15; }},
      {"the variant moved to another tree", [&] { elsewhere->Add(b15); }, none, none},
      {"and back", [&] { group->Add(b15); }, [&] { return b15; }, [&] { return b15; }},
      {"the variant removed from its owner", [&] {
         // Removing a child ends its owner's responsibility for it, so the fixture's list takes it
         // over in the next line.
         group->Remove(b15);
         fOwned.emplace_back(b15);
       },
       none, none},
  };
  for (const TStep& step : steps) {
    step.Change();
    // Both resolutions, asked twice and in turn, as paints at two resolutions would.
    for (int round = 0; round < 2; ++round) {
      // An answer remembered for one resolution must not be given for the other, nor survive the
      // next step. The second round would catch a first answer that was right but stored wrongly.
      EXPECT_EQ(button->FindDPIVariant(144), step.At144()) << step.What << " (144 dpi, round " << round << ")";
      EXPECT_EQ(button->FindDPIVariant(192), step.At192()) << step.What << " (192 dpi, round " << round << ")";
    }
  }
}

// The order of calls matters: the fill comes first, since it would otherwise cover the texts. The
// last argument of a text call holds its format flags.
TEST_F(StyleObjectTest, DrawingFillsThenWritesTheTextWithTheAlignmentFlags) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{10, 10, 110, 40});
  o->SetColor(clYellow);
  o->SetText(u"Hlavný");
  o->SetRighTSext(u"Ctrl+S");
  o->SetTextAlign(TSeTextAlign::taTopLeft);
  TRecordingCanvas canvas(200, 200);
  o->Draw(canvas, kNullRect, 96);
  ASSERT_EQ(canvas.Calls().size(), 3u) << canvas.Log();
  EXPECT_EQ(canvas.Calls()[0].Name, "FillRect");
  EXPECT_EQ(canvas.Calls()[1].Name, "DrawText");
  EXPECT_EQ(canvas.Calls()[1].Text, u"Hlavný");
  // 0x20 is DT_SINGLELINE, and top and left add no bits since both are 0. The right-hand text has
  // 0x22, the same with DT_RIGHT, and no DT_NOPREFIX.
  EXPECT_EQ(unsigned(canvas.Calls()[1].Args.back()), 0x20u | DT_NOPREFIX) << canvas.Log();
  EXPECT_EQ(canvas.Calls()[2].Text, u"Ctrl+S");
  EXPECT_EQ(unsigned(canvas.Calls()[2].Args.back()), 0x22u);

  // Outside a non-empty clip rectangle nothing is drawn; clNone fills nothing.
  TRecordingCanvas none(200, 200);
  // The object ends at 110,40 and the clip starts at 150,150, so the two do not meet. The empty
  // rectangle passed above means no clipping.
  o->Draw(none, TRect{150, 150, 160, 160}, 96);
  EXPECT_TRUE(none.Calls().empty());
  o->SetColor(clNone);
  o->SetRighTSext(u"");
  TRecordingCanvas text(200, 200);
  o->Draw(text, kNullRect, 96);
  ASSERT_EQ(text.Calls().size(), 1u);
  EXPECT_EQ(text.Calls()[0].Name, "DrawText");
}

// A text of a single hyphen is drawn as a line in the font's colour, not as a character. The other
// parts cover the shadow, the grey of a disabled object and the shortened caption of a title.
TEST_F(StyleObjectTest, SeparatorShadowDisabledAndTitleTexts) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{0, 0, 50, 9});
  o->SetColor(clNone);
  o->SetText(u"-");
  o->OwnFont().SetColor(clMaroon);
  // The line is checked on real pixels. The surface starts white, so a pixel drawn outside the
  // line is noticed as well as one missing from it.
  TSurface s(60, 20, ColorToPixel(clWhite));
  TRasterCanvas canvas(s);
  o->Draw(canvas, kNullRect, 96);
  // Inset 3 left and right, height / 2 - 1 = 3 from the top, one pixel high.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 50; ++x)
      EXPECT_EQ(PixelToColor(s.Pixel(x, y)), (y == 3 && x >= 3 && x < 47) ? clMaroon : clWhite) << x << "," << y;

  o->SetText(u"Text");
  o->SetEnabled(false);
  o->SetTextEffect(teShadow);
  TRecordingCanvas rec(100, 100);
  o->Draw(rec, kNullRect, 96);
  ASSERT_EQ(rec.Calls().size(), 2u);
  // The shadow is the first of the two calls, so the text itself is drawn over it. The object
  // starts at 0, which makes the shadow's left edge 1.
  EXPECT_EQ(rec.Calls()[0].Args[0], 1) << "the shadow one pixel right and down";
  EXPECT_NE(rec.Calls()[0].State.find("808080"), std::string::npos) << rec.Log();
  EXPECT_NE(rec.Calls()[1].State.find("808080"), std::string::npos) << "disabled text is grey";

  o->SetKind(skTitle);
  o->SetEnabled(true);
  o->SetTextEffect(teNone);
  o->SetText(u"A caption far too long for fifty pixels");
  TRecordingCanvas title(100, 100);
  o->Draw(title, kNullRect, 96);
  // The object is 50 pixels wide, so the caption must be shortened before it is drawn. The text
  // passed to the canvas already carries the three dots and fits the width.
  const String shown = title.Calls().at(0).Text;
  EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
  EXPECT_LE(title.TextWidth(shown), 50);
}

// At each resolution one member of the pair A and A15x is drawn, never both. The rectangle in the
// recorded call, 10 or 15 wide, tells which one it was.
TEST_F(StyleObjectTest, ChildrenDrawUnlessStoppedOrOfAnotherResolution) {
  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{0, 0, 40, 40});
  TSeStyleObject* a = Make(u"A", p);
  a->ApplyBounds(TRect{0, 0, 10, 10});
  TSeStyleObject* a15 = Make(u"A15x", p);
  a15->ApplyBounds(TRect{0, 0, 15, 15});
  TRecordingCanvas at96(100, 100), at144(100, 100), stopped(100, 100);
  p->Draw(at96, kNullRect, 96);
  p->Draw(at144, kNullRect, 144);
  ASSERT_EQ(at96.Calls().size(), 1u) << "a parent without DrawIfOwner draws only its children";
  EXPECT_EQ(at96.Calls()[0].Args, (std::vector<int>{0, 0, 10, 10}));
  ASSERT_EQ(at144.Calls().size(), 1u);
  EXPECT_EQ(at144.Calls()[0].Args, (std::vector<int>{0, 0, 15, 15}));
  p->SetStopDrawChilds(true);
  p->Draw(stopped, kNullRect, 96);
  EXPECT_TRUE(stopped.Calls().empty());
  p->SetKind(skMaskOnly);
  // The stop flag is cleared again so that the kind skMaskOnly alone has to prevent the drawing.
  // The canvas can be used again because nothing has been recorded on it.
  p->SetStopDrawChilds(false);
  p->Draw(stopped, kNullRect, 96);
  EXPECT_TRUE(stopped.Calls().empty());
}

// A masked parent has the union of its visible children as its region, so the gap between 10 and
// 20 stays open. Without the mask it is the parent's full rectangle, and with skNoMask there is no
// region at all.
TEST_F(StyleObjectTest, RegionsOfChildrenRoundMasksAndTransparentKinds) {
  TSeStyleObject* p = Make(u"P");
  p->ApplyBounds(TRect{0, 0, 40, 40});
  TSeStyleObject* a = Make(u"A", p);
  a->ApplyBounds(TRect{0, 0, 10, 10});
  TSeStyleObject* b = Make(u"B", p);
  b->ApplyBounds(TRect{20, 0, 30, 10});
  TSeStyleObject* hidden = Make(u"H", p);
  hidden->ApplyBounds(TRect{0, 30, 40, 40});
  hidden->SetVisible(false);
  std::optional<TRegion> r = p->GetRegion();
  // The region is optional, so its presence is checked before it is dereferenced.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Rects(), (std::vector<TRect>{{0, 0, 10, 10}, {20, 0, 30, 10}}));
  p->SetMasked(false);
  EXPECT_EQ(p->GetRegion()->Rects(), (std::vector<TRect>{{0, 0, 40, 40}}));
  p->SetKind(skNoMask);
  EXPECT_FALSE(p->GetRegion());

  TSeStyleObject* round = Make(u"Round");
  round->SetKind(skRoundMask);
  round->ApplyBounds(TRect{0, 0, 10, 10});
  // The region of a round mask reaches one pixel beyond the object's right and bottom edges: 11
  // for bounds that end at 10.
  EXPECT_EQ(round->GetRegion()->Bounds(), (TRect{0, 0, 11, 11}));
  // The left and top margins control the rounding. With 6 and 6 the pixel 0,0 falls outside, while
  // 0,5, halfway down the edge, stays inside.
  round->SetMarginLeft(6);
  round->SetMarginTop(6);
  const TRegion rounded = *round->GetRegion();
  EXPECT_FALSE(rounded.Contains(0, 0)) << "the corner is cut";
  EXPECT_TRUE(rounded.Contains(5, 5));
  EXPECT_TRUE(rounded.Contains(0, 5));
  TRecordingCanvas nothing(50, 50);
  round->Draw(nothing, kNullRect, 96);
  EXPECT_TRUE(nothing.Calls().empty()) << "a round mask draws nothing";
}

// When the top and bottom margins together exceed the height, the object is drawn at the height of
// the margins and then scaled down. Here 8 + 16 = 24 is more than 20, so a 30x24 picture is made.
TEST_F(StyleObjectTest, SafeDrawDrawsSmallObjectsAtTheirMarginsSizeAndShrinksThem) {
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{5, 5, 35, 25});  // 20 high
  o->SetMarginTop(8);
  o->SetMarginBottom(16);
  o->SetColor(clRed);
  TRecordingCanvas canvas(100, 100);
  o->SafeDraw(canvas, kNullRect, 96);
  ASSERT_EQ(canvas.Calls().size(), 1u) << canvas.Log();
  EXPECT_EQ(canvas.Calls()[0].Name, "AlphaDraw");
  // The first four numbers are the place on the canvas, 20 high, and the next four the part of the
  // picture used, 24 high. The difference is the shrinking.
  EXPECT_EQ(canvas.Calls()[0].Args, (std::vector<int>{5, 5, 35, 25, 0, 0, 30, 24, 255, 1}));
  EXPECT_NE(canvas.Calls()[0].State.find("30x24"), std::string::npos) << canvas.Log();
  EXPECT_EQ(o->GetBounds(), (TRect{5, 5, 35, 25})) << "the bounds come back";
  // The margins now need 8 + 2 = 10 of the 20 pixels, so the object is drawn straight onto the
  // canvas without the picture in between.
  o->SetMarginBottom(2);
  TRecordingCanvas direct(100, 100);
  o->SafeDraw(direct, kNullRect, 96);
  EXPECT_EQ(direct.Calls().at(0).Name, "FillRect");
}

class TMessageControl : public nx_widgets::TWinControl {
 public:
  using TWinControl::TWinControl;
  std::vector<std::pair<Cardinal, LPARAM>> Got;
  void WndProc(TMessage& AMessage) override {
    // The message is noted before it goes on to the base class, which still handles it as usual.
    // Other messages pass through without being recorded.
    if (AMessage.Msg == WM_SEINVALIDATE) Got.emplace_back(AMessage.Msg, AMessage.LParam);
    TWinControl::WndProc(AMessage);
  }
};

TEST_F(StyleObjectTest, InvalidateSendsItsMessageToTheParentControl) {
  TMessageControl control(nullptr);
  TSeStyleObject* o = Make(u"O");
  TSeStyleObject* child = Make(u"Child", o);
  o->Invalidate();  // no control: nothing
  // Attaching reaches the children as well, so an object deep in the tree can send its message
  // without searching upwards for a control.
  o->AttachParentControl(&control);
  EXPECT_EQ(child->ParentControl(), &control);
  o->Invalidate();
  ASSERT_EQ(control.Got.size(), 1u);
  EXPECT_EQ(control.Got[0].first, 2121u);
  // The message carries the address of the object that asked, which lets the control tell which
  // part has changed.
  EXPECT_EQ(control.Got[0].second, reinterpret_cast<LPARAM>(o));
  o->SetVisible(false);
  o->Invalidate();
  // The count is still 1, so neither hiding the object nor invalidating it while hidden sends a
  // message.
  EXPECT_EQ(control.Got.size(), 1u);
}

TEST_F(StyleObjectTest, AParentControlBringsItsReadingOrder) {
  // Attaching a control gives the object and its children the control's bidirectional
  // mode; on a Middle-Eastern system a right-to-left control's text is drawn right-aligned
  // in right-to-left reading.
  struct TLocale {
    // The locale setting is global to the process. The destructor resets it even when an assertion
    // leaves the test early, so later tests do not run with right-to-left rules.
    TLocale() { SetSysLocaleMiddleEast(true); }
    ~TLocale() { SetSysLocaleMiddleEast(false); }
  } locale;
  TMessageControl control(nullptr);
  // The mode has to be set before the control is attached, because attaching is the step that
  // hands it to the objects.
  control.SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  TSeStyleObject* o = Make(u"O");
  o->ApplyBounds(TRect{0, 0, 100, 20});
  TSeStyleObject* child = Make(u"Child", o);
  child->ApplyBounds(TRect{0, 0, 100, 20});
  child->SetColor(clNone);
  child->SetText(u"abc");
  child->SetTextAlign(TSeTextAlign::taLeft);
  o->AttachParentControl(&control);
  EXPECT_EQ(o->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(child->BiDiMode(), bdRightToLeft);
  TRecordingCanvas canvas(200, 200);
  child->Draw(canvas, kNullRect, 96);
  ASSERT_EQ(canvas.Calls().size(), 1u) << canvas.Log();
  // 0x24 is a single line centred vertically, the result of taLeft. The right-to-left mode adds
  // right alignment and reading order, although the text itself asks for the left.
  EXPECT_EQ(unsigned(canvas.Calls()[0].Args.back()), 0x24u | DT_RIGHT | DT_RTLREADING | DT_NOPREFIX);

  TMessageControl plain(nullptr);
  // Attaching a second control replaces the mode taken from the first, in the children too.
  o->AttachParentControl(&plain);
  EXPECT_EQ(child->BiDiMode(), bdLeftToRight);
  o->AttachParentControl(nullptr);  // no control: the mode stays
  EXPECT_EQ(child->BiDiMode(), bdLeftToRight);
}

TEST_F(StyleObjectTest, StatesAndFlagsGoDownTheTree) {
  TSeStyleObject* p = Make(u"P");
  TSeStyleObject* c = Make(u"C", p);
  p->ApplyState(ssHot);
  EXPECT_EQ(c->State(), ssHot);
  p->ApplySysButtons(WindowButton(kwbClose));
  EXPECT_EQ(c->SysButtons(), WindowButton(kwbClose));
  // The child is made active before its parent. The parent must still become active, even though
  // its child already has the requested value.
  c->ApplyActive(true);
  p->ApplyActive(true);
  EXPECT_TRUE(p->Active());
  p->SetCharset(238);
  EXPECT_EQ(c->CurrentFont().Charset(), 238);
  // The third argument tells whether the locale is Middle-Eastern. If it is not, the flags come
  // back unchanged. In the mode without alignment 0x22 becomes 0x20, so the right-alignment bit is
  // dropped.
  EXPECT_EQ(BiDiFlags(0x20, bdRightToLeft, true), 0x20u | DT_RIGHT | DT_RTLREADING);
  EXPECT_EQ(BiDiFlags(0x22, bdRightToLeftNoAlign, true), 0x20u);
  EXPECT_EQ(BiDiFlags(0x21, bdRightToLeft, false), 0x21u) << "not a Middle-Eastern locale";
}

// A copy is not the same as a write and a read: the corner radius survives the stream but is 0 in
// the copy, and the text is not taken over. Name, colour and bounds are.
TEST_F(StyleObjectTest, AssignCopiesTheStoredSettingsAndTheChildren) {
  TSeStyleObject* src = Make(u"Src");
  src->ApplyBounds(TRect{1, 2, 30, 40});
  src->SetColor(clGreen);
  src->SetCornerRadius(5);
  src->SetText(u"not copied");
  Make<TSeBitmapObject>(u"Child", src)->SetTileStyle(tsCenter);
  TSeStyleObject* copy = src->CreateCopy(nullptr);
  fOwned.emplace_back(copy);
  EXPECT_EQ(copy->Name(), u"Src");
  EXPECT_EQ(copy->Color(), clGreen);
  EXPECT_EQ(copy->GetBounds(), (TRect{1, 2, 30, 40}));
  EXPECT_EQ(copy->CornerRadius(), 0);
  EXPECT_EQ(copy->Text(), u"");
  ASSERT_EQ(copy->ObjectCount(), 1);
  // The child is a new object of the same class with its own settings, so copying works down the
  // tree and not just on the top object.
  EXPECT_EQ(dynamic_cast<TSeBitmapObject*>(copy->GetObject(0))->TileStyle(), tsCenter);
  nx_widgets::TWinControl notAStyleObject(nullptr);
  // A source that is not a style object is refused with EConvertError, the usual answer of Assign
  // to a class it cannot copy from.
  EXPECT_THROW(copy->Assign(&notAStyleObject), EConvertError);
}

}  // namespace
