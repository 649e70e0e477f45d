// Component streams over the property tables: the writer's choice of value types, the
// ancestor rule, nested and defined properties, the reader's checks, and the text notation.
#include <gtest/gtest.h>

#include "platform/classes/ComponentStreams.h"

namespace {

// Used as a nested object: its properties appear in the stream under dotted names such as
// Part.Title.
class TPart : public TObject {
 public:
  String Title;
  int32_t Count = 0;
};

// Has one field for each kind of published property. Extra is not published; DefineProperties
// alone reads and writes it.
class TSample : public TObject, public IDefinedProperties {
 public:
  int64_t Number = 0;
  String Text;
  bool Flag = false;
  int Kind = 0;
  int Options = 0;
  double Ratio = 0;
  TPart Part;
  Byte Extra = 7;
  void DefineProperties(TFiler& AFiler) override {
    // The last argument decides whether the value is written: only when Extra differs from its
    // initial 7. Reading does not depend on it.
    AFiler.DefineProperty(
        u"Extra", [this](TComponentReader& r) { Extra = Byte(r.ReadInteger()); },
        [this](TComponentWriter& w) { w.WriteInteger(Extra); }, Extra != 7);
  }
};

// The position in the list is the stored value: kOne is 0, kTwo 1, kThree 2.
const TTypeInfo kKinds = TTypeInfo::Enumeration(u"TKind", {u"kOne", u"kTwo", u"kThree"});
// A set keeps one bit for each element, so kOne with kThree is 1 + 4 = 5. It takes the address of
// kKinds, which therefore has to be defined first.
const TTypeInfo kOptions = TTypeInfo::SetOf(u"TOptions", &kKinds);

// Registers the property tables once per process: the static initializer runs on the first call
// only. Tests that need the tables call this first, so they can run alone and in any order.
void Publish() {
  static const bool done = [] {
    NxPublishClass<TPart>(u"TPart")
        .Str(
            u"Title", [](TPart& p) { return p.Title; }, [](TPart& p, const String& v) { p.Title = v; })
        .Int(
            u"Count", [](TPart& p) { return p.Count; }, [](TPart& p, Int64 v) { p.Count = int32_t(v); });
    NxPublishClass<TSample>(u"TSample")
        .Int64Prop(
            u"Number", [](TSample& s) { return s.Number; }, [](TSample& s, Int64 v) { s.Number = v; })
        .Str(
            u"Text", [](TSample& s) { return s.Text; }, [](TSample& s, const String& v) { s.Text = v; })
        .Bool(
            u"Flag", [](TSample& s) { return s.Flag; }, [](TSample& s, Int64 v) { s.Flag = v != 0; })
        .Enum(
            u"Kind", &kKinds, [](TSample& s) { return s.Kind; }, [](TSample& s, Int64 v) { s.Kind = int(v); })
        .Set(
            u"Options", &kOptions, [](TSample& s) { return s.Options; },
            [](TSample& s, Int64 v) { s.Options = int(v); })
        .Float(
            u"Ratio", [](TSample& s) { return s.Ratio; }, [](TSample& s, double v) { s.Ratio = v; })
        .Object(u"Part", [](TSample& s) -> TObject* { return &s.Part; });
    return true;
  }();
  (void)done;
}

// Returns the raw stream of one component. The string is built with an explicit length, since the
// data contains zero bytes.
std::string Written(TSample& ASample, TSample* AAncestor) {
  TMemoryStream m;
  TComponentWriter(m).WriteRootComponent(ASample, u"S", AAncestor);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

// The bytes of one written value.
std::string Value(const std::function<void(TComponentWriter&)>& AWrite) {
  TMemoryStream m;
  TComponentWriter w(m);
  AWrite(w);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

TEST(ComponentStreams, IntegersTakeTheSmallestType) {
  struct TCase {
    Int64 Value;
    Byte Type;
    // Includes the type byte, so a one-byte integer takes 2 and an eight-byte one takes 9.
    size_t Size;
  };
  // Values on both sides of each limit: 127 still fits one byte and 128 needs two. 2^31 is one
  // more than the largest 32-bit value and takes eight.
  const TCase cases[] = {{0, vaInt8, 2},          {-128, vaInt8, 2},           {127, vaInt8, 2},
                         {128, vaInt16, 3},       {-32768, vaInt16, 3},        {32768, vaInt32, 5},
                         {INT32_MIN, vaInt32, 5}, {Int64(1) << 31, vaInt64, 9}};
  for (const TCase& c : cases) {
    const std::string v = Value([&](TComponentWriter& w) { w.WriteInteger(c.Value); });
    EXPECT_EQ(Byte(v[0]), c.Type) << c.Value;
    EXPECT_EQ(v.size(), c.Size) << c.Value;
  }
}

TEST(ComponentStreams, StringsTakeTheirTypeByTheByteRule) {
  struct TCase {
    String Text;
    Byte Type;
  };
  // The UTF-8 length is weighed against two bytes for each UTF-16 unit. "ač" needs 3 bytes against
  // 4, so UTF-8 wins; "č" needs 2 against 2, and the wide form is taken. A length of 255 still
  // fits a single byte, while 256 calls for the long form.
  const TCase cases[] = {
      {u"", vaWString},  // 0 bytes >= 2 x 0 units
      {u"Tahoma", vaString},
      {u"č", vaWString},      // 2 bytes for 1 unit
      {u"ač", vaUTF8String},  // 3 bytes for 2 units, one above 0x7F
      {String(256, u'a'), vaLString},
      {String(255, u'a'), vaString},
  };
  for (const TCase& c : cases) {
    const std::string v = Value([&](TComponentWriter& w) { w.WriteString(c.Text); });
    EXPECT_EQ(Byte(v[0]), c.Type) << StringToUtf8(c.Text);
    TBytesStream in(TBytes(v.begin(), v.end()));
    in.SetPosition(0);
    EXPECT_EQ(TComponentReader(in).ReadString(), c.Text);
  }
}

TEST(ComponentStreams, PropertiesEqualToTheAncestorsAreLeftOut) {
  Publish();
  TSample sample, ancestor;
  // Both objects are equal, so only the frame is left: a 4-byte signature, 1 + 7 for the class
  // name, 1 + 1 for the component name and two closing zeros, 16 bytes in all.
  EXPECT_EQ(Written(sample, &ancestor), std::string("TPF0\x07TSample\x01S\0\0", 16));
  sample.Number = 300;
  sample.Flag = true;
  sample.Kind = 2;
  // Bits 0 and 2, which are kOne and kThree.
  sample.Options = 5;
  sample.Ratio = 0.25;
  sample.Text = u"Výpis";
  sample.Part.Title = u"Hlava";
  sample.Part.Count = -2;
  sample.Extra = 9;
  const std::string all = Written(sample, &ancestor);
  EXPECT_NE(all.find(std::string("\x0APart.Title\x06\x05Hlava", 18)), std::string::npos) << "Part.Title";
  // A set is written as the names of its elements, each with its length in front; a zero length
  // ends it.
  EXPECT_NE(all.find(std::string("\x07Options\x0B\x04kOne\x06kThree\x00", 22)), std::string::npos);
  // The literal is split because E is a hexadecimal digit and would otherwise become part of the
  // \x05 escape.
  EXPECT_NE(all.find(std::string("\x05"
                                 "Extra\x02\x09",
                                 8)),
            std::string::npos)
      << "the defined property";
  TBytesStream in(TBytes(all.begin(), all.end()));
  in.SetPosition(0);
  // A fresh object whose fields still have their initial values, so each value checked below must
  // come from the stream.
  TSample back;
  EXPECT_EQ(TComponentReader(in).ReadRootComponent(back), u"S");
  EXPECT_EQ(back.Number, 300);
  EXPECT_TRUE(back.Flag);
  EXPECT_EQ(back.Kind, 2);
  EXPECT_EQ(back.Options, 5);
  EXPECT_EQ(back.Ratio, 0.25);
  EXPECT_EQ(back.Text, u"Výpis");
  EXPECT_EQ(back.Part.Title, u"Hlava");
  EXPECT_EQ(back.Part.Count, -2);
  EXPECT_EQ(back.Extra, 9);
  // Without an ancestor every readable property is written (empty strings left out).
  TSample plain;
  EXPECT_NE(Written(plain, nullptr).find("Number"), std::string::npos);
}

// A class that declares a property of its ancestor's name again: its own takes the
// ancestor's place in the list, so the property is written once, with the class's value.
class TRenumbered : public TSample {
 public:
  // Kept apart from the inherited Number, so the test can tell which of the two was written.
  int64_t OwnNumber = 0;
};

TEST(ComponentStreams, APropertyDeclaredAgainIsTheClasssOwn) {
  // Must come first: the comparison below looks up TSample's own table too.
  Publish();
  static const bool published = (NxPublishClass<TRenumbered, TSample>(u"TRenumbered")
                                     .Int64Prop(
                                         u"Number", [](TRenumbered& s) { return s.OwnNumber; },
                                         [](TRenumbered& s, Int64 v) { s.OwnNumber = v; }),
                                 true);
  (void)published;
  const TPublishedClass* cls = FindPublishedClass(typeid(TRenumbered));
  ASSERT_NE(cls, nullptr);
  int named = 0;
  for (PPropInfo p : cls->Properties()) named += p->Name == u"Number";
  EXPECT_EQ(named, 1);
  // The redeclared property replaces the inherited one, so the class has as many properties as its
  // ancestor.
  EXPECT_EQ(cls->Properties().size(), FindPublishedClass(typeid(TSample))->Properties().size());

  TRenumbered sample, ancestor;
  sample.Number = 5;
  sample.OwnNumber = 300;
  TMemoryStream m;
  TComponentWriter(m).WriteRootComponent(sample, u"S", &ancestor);
  const std::string all(static_cast<const char*>(m.Memory()), size_t(m.Size()));
  // Number holds 300, which is 0x012C, stored low byte first as 2C 01 after its type byte 03. The
  // 5 in the inherited field must not appear.
  EXPECT_EQ(all, std::string("TPF0\x0BTRenumbered\x01S\x06Number\x03\x2C\x01\0\0", 30));
}

TEST(ComponentStreams, ReaderRefusesWhatDoesNotFit) {
  Publish();
  // Puts the given property bytes between a valid 14-byte header and the two closing zeros, so
  // only those bytes can make the reader fail.
  auto read = [](const std::string& AProps) {
    const std::string stream = std::string("TPF0\x07TSample\x01S", 14) + AProps + std::string("\0\0", 2);
    TBytesStream in(TBytes(stream.begin(), stream.end()));
    in.SetPosition(0);
    TSample s;
    TComponentReader(in).ReadRootComponent(s);
    return s.Kind;
  };
  // Proves that the frame itself is accepted; without it the refusals below could come from a bad
  // header.
  EXPECT_EQ(read(std::string("\x04Kind\x07\x06kThree", 13)), 2);
  struct TCase {
    const char* What;
    std::string Props;
  };
  // Each row spoils one thing. The length FF FF 00 00 announces 65535 bytes, and the short read
  // announces 9 while only "ab" and the two closing zeros remain. Its literal is split because a
  // and b are hexadecimal digits.
  const TCase cases[] = {
      {"unknown property", std::string("\x04Nope\x02\x01", 7)},
      {"unknown enumeration value", std::string("\x04Kind\x07\x04kTen", 11)},
      {"string for an integer", std::string("\x06Number\x06\x01x", 10)},
      {"unknown value type", std::string("\x04Kind\x63", 6)},
      {"length beyond the data", std::string("\x04Text\x0C\xFF\xFF\x00\x00", 10)},
      {"short read", std::string("\x04Text\x06\x09"
                                 "ab",
                                 9)},
      {"nested unknown", std::string("\x0APart.Nope\x02\x01", 13)},
  };
  for (const TCase& c : cases) EXPECT_THROW(read(c.Props), EReadError) << c.What;
}

// A class whose defined byte block is read by a reader that takes only part of it.
class TBlobHolder : public TObject, public IDefinedProperties {
 public:
  TBytes Blob;
  // Starts at -1, so a callback that never ran can be told from an empty block.
  int64_t BlockSize = -1;
  Byte Extra = 0;
  void DefineProperties(TFiler& AFiler) override {
    AFiler.DefineBinaryProperty(
        u"Blob",
        [this](TStream& AStream) {
          // The size of the stream passed in is the length of the block, not that of the whole
          // component stream.
          BlockSize = AStream.Size();
          Byte first = 0;
          // Takes one byte of the four on purpose; the reader itself has to step over the rest.
          AStream.ReadBuffer(&first, 1);
          Blob.assign(1, first);
        },
        [this](TStream& AStream) { AStream.WriteBuffer(Blob.data(), NativeInt(Blob.size())); }, !Blob.empty());
    // Written unconditionally and after the block, so a wrong position left by the block would
    // spoil this value.
    AFiler.DefineProperty(
        u"Extra", [this](TComponentReader& r) { Extra = Byte(r.ReadInteger()); },
        [this](TComponentWriter& w) { w.WriteInteger(Extra); }, true);
  }
};

TEST(ComponentStreams, ByteBlocksAreReadWhereTheyLieAndSkippedAsAWhole) {
  static const bool published = (NxPublishClass<TBlobHolder>(u"TBlobHolder"), true);
  (void)published;
  TBlobHolder written;
  written.Blob = {7, 8, 9, 10};
  written.Extra = 5;
  TMemoryStream m;
  TComponentWriter(m).WriteRootComponent(written, u"B", nullptr);
  // Writing leaves the position at the end, so reading has to start with a rewind.
  m.SetPosition(0);
  TBlobHolder back;
  EXPECT_EQ(TComponentReader(m).ReadRootComponent(back), u"B");
  EXPECT_EQ(back.BlockSize, 4) << "the reader sees the block alone";
  EXPECT_EQ(back.Blob, TBytes{7}) << "and may take part of it";
  EXPECT_EQ(back.Extra, 5) << "the property after the block is read from the right place";
  // The closing marks have been consumed too; nothing is left over.
  EXPECT_EQ(m.Position(), m.Size());
}

TEST(ComponentStreams, TextNotationBecomesTheBinaryForm) {
  Publish();
  // Covers the notation's special forms: -$10 is hexadecimal, so -16; #39 is an apostrophe between
  // quoted pieces, and + joins a string across lines; [kOne, kTwo] is 1 + 2 = 3; 1.5E1 is 15.
  const String text =
      u"object S: TSample\r\n"
      u"  Number = -$10\r\n"
      u"  Text = 'It'#39's '\r\n    + 'Výpis'\r\n"
      u"  Flag = True\r\n"
      u"  Kind = kTwo\r\n"
      u"  Options = [kOne, kTwo]\r\n"
      u"  Ratio = 1.5E1\r\n"
      u"  Part.Count = 42\r\n"
      u"  Extra = 3\r\n"
      u"end\r\n";
  TMemoryStream binary;
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  TSample s;
  EXPECT_EQ(TComponentReader(binary).ReadRootComponent(s), u"S");
  EXPECT_EQ(s.Number, -16);
  EXPECT_EQ(s.Text, u"It's Výpis");
  EXPECT_TRUE(s.Flag);
  EXPECT_EQ(s.Kind, 1);
  EXPECT_EQ(s.Options, 3);
  EXPECT_EQ(s.Ratio, 15.0);
  EXPECT_EQ(s.Part.Count, 42);
  EXPECT_EQ(s.Extra, 3);
  // One error in each text: a missing value, an open string, a collection, an inherited header, an
  // odd number of hexadecimal digits, a missing end, text after the end, and two numbers out of
  // range. In the first of those the digits alone make 2^63, one too many before the minus is
  // applied.
  for (const char16_t* bad : {u"object S: TSample\r\n  Kind = \r\nend", u"object S: TSample\r\n  Text = 'open\r\nend",
                              u"object S: TSample\r\n  Items = <>\r\nend", u"inherited S: TSample\r\nend",
                              u"object S: TSample\r\n  Data = {0A0}\r\nend", u"object S: TSample\r\n  Kind = kTwo\r\n",
                              u"object S: TSample\r\nend\r\nextra",
                              // Hexadecimal digits are a 64-bit integer before the sign applies.
                              u"object S: TSample\r\n  Number = -$8000000000000000\r\nend",
                              u"object S: TSample\r\n  Number = $FFFFFFFFFFFFFFFF\r\nend"}) {
    // New for each text, so output written before an error cannot reach the next case.
    TMemoryStream out;
    EXPECT_THROW(ObjectTextToBinary(bad, out), EReadError) << StringToUtf8(bad);
  }
}

}  // namespace
