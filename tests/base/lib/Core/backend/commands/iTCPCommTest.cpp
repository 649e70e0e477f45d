/*
 * Pins the wire form of the transport items by driving TNxWireWriter and TNxWireReader over frames
 * held in memory, without a connection. The writer gathers items behind a status byte and hands
 * the frame to a callback on Send; the reader is built over such bytes and has to pass the status
 * with BeginRead before it can read an item. Plain items carry no type tag, so they must be read
 * in the order they were written. The tests cover exact bytes, round trips, a failure sent instead
 * of a result, and malformed frames, which have to end in a transport error.
 */
#include "base/lib/Core/backend/commands/iTCPComm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uParamValues.h"
#include "platform/runtime/GuidUtils.h"
#include "tests/support/ExceptionMessage.h"

namespace {

// The callback captures this, so a TWire must stay where it was built: a copy's writer would still
// fill the first object's fSent. Each Send overwrites fSent, which therefore holds the last frame
// and not the whole traffic.
struct TWire {
  TBytes fSent;
  TIntfPtr<TNxWireWriter> fWriter{new TNxWireWriter([this](const TBytes& f) { fSent = f; })};
  INxTCPWriter* operator->() { return fWriter.get(); }
  // The items written so far, without the status byte.
  TBytes Items() const { return TBytes(fWriter->Frame().begin() + 1, fWriter->Frame().end()); }
};

// Completes bare items to a whole frame and reads past the status, so the next read starts at the
// first byte of AItems. Items {1, 2} become the frame {0, 1, 2, 0xFF}.
TIntfPtr<TNxWireReader> ReaderOf(const TBytes& AItems) {
  TBytes frame{nx_wire::StatusOrdinary};
  frame.insert(frame.end(), AItems.begin(), AItems.end());
  frame.push_back(nx_wire::EndTag);
  TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(frame);
  r->BeginRead();
  return r;
}

// fBytes is compared with TWire::Items, so it leaves out the status byte and has no end tag.
struct TByteCase {
  const char* fName;
  std::function<void(INxTCPWriter*)> fWrite;
  TBytes fBytes;
};

// The byte form of each item, pinned.
TEST(BackendWire, ItemsHaveTheirDocumentedBytes) {
  // Every byte of this GUID differs, so a swapped one shows. The first three groups travel low
  // byte first (00112233 as 33 22 11 00), the last eight bytes in written order.
  const TGUID g = TGUID::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  // Numbers go low byte first. A string's count is in UTF-16 units, not bytes: two characters give
  // the count 2 and four bytes. A variant is a type tag and its value, so 258 = 0x0102 becomes 3,
  // 2, 1, 0, 0. An array has its tag, lower bound and count, and a variant array then repeats a
  // tag for each element.
  const std::vector<TByteCase> cases = {
      {"integer", [](INxTCPWriter* w) { w->WriteInteger(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"int64", [](INxTCPWriter* w) { w->WriteInt64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"boolean", [](INxTCPWriter* w) { w->WriteBoolean(true), w->WriteBoolean(false); }, {1, 0}},
      {"float", [](INxTCPWriter* w) { w->WriteFloat(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"string", [](INxTCPWriter* w) { w->WriteString(u"Aš"); }, {2, 0, 0, 0, 0x41, 0, 0x61, 0x01}},
      {"empty string", [](INxTCPWriter* w) { w->WriteString(u""); }, {0, 0, 0, 0}},
      {"guid",
       [g](INxTCPWriter* w) { w->WriteGuid(g); },
       {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
      {"bytes",
       [](INxTCPWriter* w) {
         w->WriteBytes({9, 8});
       },
       {2, 0, 0, 0, 9, 8}},
      {"binary",
       [](INxTCPWriter* w) {
         const Byte b[3] = {1, 2, 3};
         w->WriteBinary(b, 3);
       },
       {3, 0, 0, 0, 1, 2, 3}},
      {"no parameters", [](INxTCPWriter* w) { w->WriteParameters(nullptr); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"unassigned", [](INxTCPWriter* w) { w->WriteOleVariant(Variant()); }, {0}},
      {"null", [](INxTCPWriter* w) { w->WriteOleVariant(Variant::Null()); }, {1}},
      {"integer variant", [](INxTCPWriter* w) { w->WriteOleVariant(Variant(258)); }, {3, 2, 1, 0, 0}},
      {"string variant",
       [](INxTCPWriter* w) { w->WriteOleVariant(Variant(u"ab")); },
       {8, 2, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {"boolean variant", [](INxTCPWriter* w) { w->WriteOleVariant(Variant(true)); }, {11, 1}},
      {"int64 variant",
       [](INxTCPWriter* w) { w->WriteOleVariant(Variant(int64_t(-1))); },
       {20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"byte array",
       [](INxTCPWriter* w) { w->WriteOleVariant(Variant::FromBytes({7}, 1)); },
       {0x20, 1, 0, 0, 0, 1, 0, 0, 0, 7}},
      {"variant array",
       [](INxTCPWriter* w) {
         w->WriteOleVariant(CFxVariant::ArrayOf({Variant(), Variant(true)}));
       },
       {0x21, 0, 0, 0, 0, 2, 0, 0, 0, 0, 11, 1}},
  };
  for (const auto& c : cases) {
    // A new writer for each case keeps earlier items out. Neither BeginWrite nor Send is called:
    // the first write opens the exchange, and Items looks at the still open frame.
    TWire wire;
    c.fWrite(wire.fWriter.get());
    EXPECT_EQ(wire.Items(), c.fBytes) << c.fName;
  }
}

TEST(BackendWire, AnExchangeIsStatusItemsAndEndTagAndCountsItsBytes) {
  TWire wire;
  wire->BeginWrite();
  wire->WriteBoolean(true);
  wire->Send();
  EXPECT_EQ(wire.fSent, (TBytes{0, 1, 0xFF}));
  EXPECT_EQ(wire->GetBytesSent(), 3);
  wire->WriteInteger(1);  // the writer starts the next exchange by itself
  wire->Send();
  // The counter runs on over exchanges. The second frame has 1 status byte, 4 for the integer and
  // 1 end tag.
  EXPECT_EQ(wire->GetBytesSent(), 3 + 6);

  TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(wire.fSent);
  r->BeginRead();
  // With an ordinary status this returns quietly and takes no item, so the integer is still next.
  r->ReadException();
  EXPECT_TRUE(r->CanRead());
  EXPECT_EQ(r->ReadInteger(), 1);
  // The end tag is still unread here, yet it does not count as something to read.
  EXPECT_FALSE(r->CanRead());
  r->ReadEndTag();
  EXPECT_EQ(r->GetBytesRecv(), 6);
  // The frame held one exchange, so a second BeginRead finds no bytes and reports a lost
  // connection.
  EXPECT_THROW(r->BeginRead(), ETCPDisconnected);
}

TEST(BackendWire, EveryItemKindRoundTrips) {
  TWire wire;
  TNxParameters* params = NxCreate<TNxParameters>();
  params->NewFromDataType(dtString, u"Meno")->SetAsString(u"Ďuro");
  params->NewFromDataType(dtInteger, u"Počet")->SetAsInteger(3);
  const TGUID g = CreateGUID();
  std::vector<Variant> variants = {Variant(),
                                   Variant::Null(),
                                   Variant(-7),
                                   Variant(2.5),
                                   Variant::FromCurrency(12.3456),
                                   Variant::FromDate(45000.25),
                                   Variant(u"žltý kôň"),
                                   Variant(false),
                                   Variant(int64_t(1) << 50),
                                   Variant(uint64_t(-1)),
                                   Variant::FromBytes({1, 2, 3}, 5),
                                   CFxVariant::ArrayOf({Variant(1), CFxVariant::ArrayOf({Variant(u"x")})})};
  wire->WriteParameters(params);
  wire->WriteGuid(g);
  // The explicit length 3 keeps the NUL inside the string; on the wire the count decides where it
  // ends.
  wire->WriteString(String(u"a\0b", 3));
  wire->WriteFloat(-0.125);
  for (const Variant& v : variants) wire->WriteOleVariant(v);
  TIntfPtr<TNxWireReader> r = ReaderOf(wire.Items());
  TNxParameters* back = NxCreate<TNxParameters>();
  r->ReadParameters(back);
  EXPECT_TRUE(IsSameParams(params, back));
  EXPECT_TRUE(r->ReadGuid() == g);
  EXPECT_EQ(r->ReadString(), String(u"a\0b", 3));
  EXPECT_EQ(r->ReadFloat(), -0.125);
  for (const Variant& v : variants) {
    Variant got = r->ReadOleVariant();
    EXPECT_EQ(got.VarType(), v.VarType()) << StringToUtf8(VarTypeAsText(v.VarType()));
    // Both values are written again and their bytes compared, which covers tags, array bounds and
    // nested elements at once.
    TWire again;
    again->WriteOleVariant(got);
    TWire first;
    first->WriteOleVariant(v);
    EXPECT_EQ(again.Items(), first.Items());
  }
  r->ReadEndTag();
  TObject::Free(params);
  TObject::Free(back);
}

TEST(BackendWire, AVariantThatCannotTravelLeavesTheExchangeUnchanged) {
  TWire wire;
  wire->WriteInteger(5);
  const TBytes before = wire.Items();
  TIntfPtr<IInterface> obj(new TInterfacedObject);
  // The first element can be written and the interface cannot, so the failure comes in the middle
  // of the array. Its tag, bounds and first element must all be gone again, leaving the 4 bytes of
  // the 5.
  EXPECT_THROW(wire->WriteOleVariant(CFxVariant::ArrayOf({Variant(1), Variant(obj)})), ETCPError);
  EXPECT_EQ(wire.Items(), before);
}

TEST(BackendWire, AFailureTravelsAsItsMessageAndIsRaisedByTheReader) {
  TWire wire;
  wire->WriteInteger(1);
  // An item is already written when the failure arrives; the reader must still get the message and
  // not the 1.
  wire->HandleException(EConvertError(u"zlý údaj"));
  wire->Send();
  TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(wire.fSent);
  r->BeginRead();
  EXPECT_EQ(nx_test::MessageOf<TError>([&] { r->ReadException(); }), u"zlý údaj");
  // Reading items of a failure report raises the failure too.
  EXPECT_EQ(nx_test::MessageOf<TError>([&] { r->ReadInteger(); }), u"zlý údaj");
}

struct THostileCase {
  const char* fName;
  TBytes fItems;
  std::function<void(INxTCPReader*)> fRead;
};

TEST(BackendWire, HostileItemsRaiseTheTransportError) {
  // ReaderOf adds a correct status and end tag, so the items alone are at fault. The end tag
  // counts among the bytes left: the short integer finds 1, 2 and 0xFF, three bytes where four are
  // needed. Claimed lengths such as 0x40000000 must be held against what the frame really has.
  const std::vector<THostileCase> cases = {
      {"short integer", {1, 2}, [](INxTCPReader* r) { r->ReadInteger(); }},
      {"string longer than the frame", {0xFF, 0xFF, 0xFF, 0x7F, 0x41, 0}, [](INxTCPReader* r) { r->ReadString(); }},
      {"negative string length", {0xFF, 0xFF, 0xFF, 0xFF}, [](INxTCPReader* r) { r->ReadString(); }},
      {"bytes longer than the frame", {0, 0, 0, 0x40}, [](INxTCPReader* r) { r->ReadBytes(); }},
      {"boolean 2", {2}, [](INxTCPReader* r) { r->ReadBoolean(); }},
      {"binary of another size",
       {2, 0, 0, 0, 1, 2},
       [](INxTCPReader* r) {
         Byte b[3];
         r->ReadBinary(b, 3);
       }},
      {"short guid", {1, 2, 3}, [](INxTCPReader* r) { r->ReadGuid(); }},
      {"unknown variant tag", {0x7E}, [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"variant array count beyond the frame",
       {0x21, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0},
       [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"parameters beyond the frame", {0x10, 0, 0, 0, 1}, [](INxTCPReader* r) { r->ReadParameters(nullptr); }},
      {"parameters that do not load",
       {3, 0, 0, 0, 0xFF, 0xFF, 0xFF},
       [](INxTCPReader* r) {
         // The load is expected to throw, so the parameters are freed in the handler and the
         // exception goes on to the EXPECT_THROW below.
         TNxParameters* p = NxCreate<TNxParameters>();
         try {
           r->ReadParameters(p);
         } catch (...) {
           TObject::Free(p);
           throw;
         }
         TObject::Free(p);
       }},
      // An array's bounds are 32-bit: the lower bound plus the count must leave a high bound
      // (lower bound + count - 1) that is a 32-bit number too.
      {"variant array past the largest bound",
       {0x21, 0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 0, 0},
       [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"empty variant array below the smallest bound",
       {0x21, 0, 0, 0, 0x80, 0, 0, 0, 0},
       [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"byte array past the largest bound",
       {0x20, 0xFE, 0xFF, 0xFF, 0x7F, 3, 0, 0, 0, 1, 2, 3},
       [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"empty byte array below the smallest bound",
       {0x20, 0, 0, 0, 0x80, 0, 0, 0, 0},
       [](INxTCPReader* r) { r->ReadOleVariant(); }},
      {"items after the end",
       {},
       [](INxTCPReader* r) {
         r->ReadEndTag();
         r->ReadBoolean();
       }},
  };
  for (const auto& c : cases) {
    TIntfPtr<TNxWireReader> r = ReaderOf(c.fItems);
    EXPECT_THROW(c.fRead(r.get()), ETCPError) << c.fName;
  }
  // Arrays at the very edges of the bounds that still fit are read.
  const Variant top = ReaderOf({0x21, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 3, 7, 0, 0, 0})->ReadOleVariant();
  // Lower bound 2147483647 with one element gives the high bound 2147483647 + 1 - 1, which just
  // fits.
  EXPECT_EQ(VarArrayLowBound(top, 1), INT32_MAX);
  EXPECT_EQ(VarArrayHighBound(top, 1), INT32_MAX);
  const Variant bottom = ReaderOf({0x20, 0, 0, 0, 0x80, 1, 0, 0, 0, 9})->ReadOleVariant();
  EXPECT_EQ(VarArrayLowBound(bottom, 1), INT32_MIN);
  EXPECT_EQ(VarArrayHighBound(bottom, 1), INT32_MIN);
  // Variant arrays nested deeper than the limit.
  TBytes deep;
  // Builds MaxVariantDepth + 2 arrays of one element, each holding the next. The unassigned
  // variant pushed last completes the innermost, so the depth alone can cause the refusal.
  for (Integer i = 0; i <= TNxWireReader::MaxVariantDepth + 1; ++i)
    deep.insert(deep.end(), {0x21, 0, 0, 0, 0, 1, 0, 0, 0});
  deep.push_back(0);
  EXPECT_THROW(ReaderOf(deep)->ReadOleVariant(), ETCPError);
  // A frame without status, with an unknown status, or bytes after the end tag.
  EXPECT_THROW(TNxWireReader::OverFrame({})->BeginRead(), ETCPError);
  EXPECT_THROW(TNxWireReader::OverFrame({7, 0xFF})->BeginRead(), ETCPError);
  // BeginRead looks at the status alone and accepts this frame; the extra byte is noticed when the
  // end tag is read.
  TIntfPtr<TNxWireReader> trailing = TNxWireReader::OverFrame({0, 0xFF, 0});
  trailing->BeginRead();
  EXPECT_THROW(trailing->ReadEndTag(), ETCPError);
}

}  // namespace
