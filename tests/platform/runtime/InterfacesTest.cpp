/*
 * Checks reference-counted interface pointers, GUID parsing, class names, code page conversion and
 * the assertion macro. TGreeter implements two interfaces on one counted object and reports its
 * life through gAlive and gEvents, which the lifetime test reads after the last pointer has gone.
 * The other tests stand alone.
 */
#include <gtest/gtest.h>

#include "platform/text/CodePages.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The virtual base gives a class that implements several interfaces a single IInterface part.
class IGreeter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5E0B2C8A-4F0E-4C55-9A8C-1D0E7A0B9F01}");
  virtual String Greet() = 0;
};

class ICounter : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5E0B2C8A-4F0E-4C55-9A8C-1D0E7A0B9F02}");
  virtual int Next() = 0;
};

int gAlive = 0;
// Shared by all tests that create a TGreeter, so a test that compares it must clear it first.
std::vector<std::string> gEvents;

class TGreeter : public TInterfaced<TInterfacedObject, IGreeter, ICounter> {
 public:
  TGreeter() { ++gAlive; }
  ~TGreeter() override { --gAlive; }
  void AfterConstruction() override { gEvents.push_back("after"); }
  void BeforeDestruction() override { gEvents.push_back("before"); }
  String Greet() override { return u"ahoj"; }
  int Next() override { return ++fN; }
  int fN = 0;
};

TEST(Interfaces, LastReferenceFreesTheObjectAfterBeforeDestruction) {
  gEvents.clear();
  {
    TIntfPtr<IGreeter> g = NxCreate<TGreeter>();
    EXPECT_EQ(gAlive, 1);
    TIntfPtr<ICounter> c = Supports<ICounter>(g);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Next(), 1);
    EXPECT_TRUE(g == c);  // same object identity
    TIntfPtr<IInterface> base = g;
    // The three references are g, c and base. The cast has to be dynamic because static_cast
    // cannot go down from a virtual base.
    EXPECT_EQ(dynamic_cast<TGreeter*>(base.get())->RefCount(), 3);
  }
  EXPECT_EQ(gAlive, 0);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"after", "before"}));
}

class IOther : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5E0B2C8A-4F0E-4C55-9A8C-1D0E7A0B9F03}");
};

// TGreeter does not implement IOther, so the query yields an empty pointer and leaves g usable.
TEST(Interfaces, UnsupportedInterfaceGivesEmptyPointer) {
  TIntfPtr<IGreeter> g = new TGreeter;
  EXPECT_FALSE(Supports<IOther>(g));
  EXPECT_EQ(g->Greet(), u"ahoj");
}

TEST(Guid, ParseAndText) {
  constexpr TGUID g = "{1CE6184E-9947-45BA-8214-83CBFFFF9B70}"_guid;
  EXPECT_EQ(g.D1, 0x1CE6184Eu);
  EXPECT_EQ(g.D4[7], 0x70);
  EXPECT_EQ(g.ToString(), u"{1CE6184E-9947-45BA-8214-83CBFFFF9B70}");
  // The bytes hold D1 with its lowest byte first, so 1CE6184E starts with 4E.
  auto b = g.ToBytes();
  EXPECT_EQ(b[0], 0x4E);
  EXPECT_EQ(TGUID::FromBytes(b.data()), g);
  // The last group is one digit short.
  EXPECT_THROW(TGUID::Parse("{1CE6184E-9947-45BA-8214-83CBFFFF9B7}"), std::invalid_argument);
}

TEST(ClassName, IsTheBareClassName) {
  EConvertError e(u"x");
  EXPECT_EQ(e.ClassName(), u"EConvertError");
  TGreeter* t = new TGreeter;
  EXPECT_EQ(t->ClassName(), u"TGreeter");
  // Freed by hand because no TIntfPtr ever held a reference to it.
  delete t;
}

TEST(CodePages, Windows1250AndDefaultCodePage) {
  String text = u"čšžťľ ÁÉ";
  RawByteString b = StringToCodePage(text, 1250);
  // The cast is needed because a plain char may be signed, and 0xE8 would then compare as a
  // negative number.
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xE8);
  EXPECT_EQ(StringToCodePage(text, 0), b);
  EXPECT_EQ(CodePageToString(b, 1250), text);
  // The euro sign has a place in 1250; a character without one becomes "?" instead of raising, so
  // CanEncode is the way to detect the loss.
  EXPECT_EQ(StringToCodePage(u"€漢", 1250), "\x80?");
  EXPECT_TRUE(CanEncode(u"čšž", 1250));
  EXPECT_FALSE(CanEncode(u"漢", 1250));
  EXPECT_EQ(CodePageToString("\x9F", 852), u"č");
  EXPECT_THROW(StringToCodePage(u"a", 99999), EEncodingError);
}

TEST(Assertions, CarryFileAndLine) {
  try {
    NX_ASSERT(1 == 2, u"broken");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"broken ("), String::npos);
    EXPECT_NE(e.Message().find(u", line "), String::npos);
  }
}

}  // namespace
