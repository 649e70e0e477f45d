// The transport's promise to its callers, over random runs: every item read by its twin
// comes back as written and in the order written; a frame cut anywhere gives back the
// items before the cut and then the transport error, never anything else.
#include "base/lib/Core/backend/commands/iTCPComm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace tcp_comm_model_test {

// One item: how to write it and how to read it back and compare.
struct TItem {
  // Both functions capture their own copy of the value, as the local it came from is gone when
  // they run. The items must be read in the order they were written.
  std::function<void(INxTCPWriter*)> fWrite;
  std::function<void(INxTCPReader*)> fReadAndCheck;
};

// Gives a variant's wire form, so that two variants can be compared where ordinary equality is too
// weak: -0.0 equals 0.0 as a number, yet differs in its bytes.
TBytes VariantBytes(const Variant& AValue) {
  TIntfPtr<TNxWireWriter> w(new TNxWireWriter([](const TBytes&) {}));
  w->WriteOleVariant(AValue);
  return w->Frame();
}

// The generator is passed by reference, so each round goes on from where the last one stopped and
// gets other items.
std::vector<TItem> RandomItems(std::mt19937& ARng, int ACount) {
  // Besides the limits, 255 is the largest value of one byte and 65536 the first that needs a
  // third byte.
  const std::vector<Integer> integers = {
      std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), 0, -1, 255, 65536};
  const std::vector<int64_t> bigs = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0, -1,
                                     int64_t(1) << 40};
  const std::vector<double> floats = {0.0,
                                      -0.0,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::max(),
                                      -2.675};
  // The text with a zero in the middle is given its length of 3, as it would otherwise end after
  // the first letter. The single surrogates are not valid text on their own and must still come
  // back unchanged.
  const std::vector<String> strings = {
      u"",           u"Žltý kôň",       String(u"a\0b", 3), String(1, u'\xD800'), String(1, u'\xDFFF'),
      u"\U0001F600", String(1000, u'x')};
  std::vector<TItem> items;
  for (int i = 0; i < ACount; ++i) {
    switch (ARng() % 9) {
      case 0: {
        const Integer v = integers[ARng() % integers.size()];
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteInteger(v); }, [v](INxTCPReader* r) { EXPECT_EQ(r->ReadInteger(), v); }});
        break;
      }
      case 1: {
        const int64_t v = bigs[ARng() % bigs.size()];
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteInt64(v); }, [v](INxTCPReader* r) { EXPECT_EQ(r->ReadInt64(), v); }});
        break;
      }
      case 2: {
        const double v = floats[ARng() % floats.size()];
        items.push_back({[v](INxTCPWriter* w) { w->WriteFloat(v); },
                         [v](INxTCPReader* r) {
                           const double got = r->ReadFloat();
                           // Compares the bits, since NaN is not equal to itself and -0.0 would
                           // pass for 0.0.
                           EXPECT_EQ(std::memcmp(&got, &v, sizeof v), 0) << v;
                         }});
        break;
      }
      case 3: {
        const String v = strings[ARng() % strings.size()];
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteString(v); }, [v](INxTCPReader* r) { EXPECT_EQ(r->ReadString(), v); }});
        break;
      }
      case 4: {
        // Sizes run from 0 to 8, so the empty block is covered too.
        TBytes v(ARng() % 9);
        for (Byte& b : v) b = static_cast<Byte>(ARng());
        items.push_back({[v](INxTCPWriter* w) { w->WriteBinary(v.data(), static_cast<Integer>(v.size())); },
                         [v](INxTCPReader* r) {
                           // One byte more than the block is filled with 0xAA as a guard. For a
                           // block of 3 bytes, the fourth must still be 0xAA after reading.
                           TBytes got(v.size() + 1, 0xAA);
                           r->ReadBinary(got.data(), static_cast<Integer>(v.size()));
                           EXPECT_EQ(TBytes(got.begin(), got.end() - 1), v);
                           EXPECT_EQ(got.back(), 0xAA) << "read past the block";
                         }});
        break;
      }
      case 5: {
        const bool v = ARng() % 2 != 0;
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteBoolean(v); }, [v](INxTCPReader* r) { EXPECT_EQ(r->ReadBoolean(), v); }});
        break;
      }
      case 6: {
        TGUID v;
        Byte raw[16];
        for (Byte& b : raw) b = static_cast<Byte>(ARng());
        std::memcpy(&v, raw, sizeof raw);
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteGuid(v); }, [v](INxTCPReader* r) { EXPECT_TRUE(r->ReadGuid() == v); }});
        break;
      }
      case 7: {
        // Unlike the binary block above, ReadBytes is given no size, so the length has to come
        // from the frame itself.
        TBytes v(ARng() % 6);
        for (Byte& b : v) b = static_cast<Byte>(ARng());
        items.push_back(
            {[v](INxTCPWriter* w) { w->WriteBytes(v); }, [v](INxTCPReader* r) { EXPECT_EQ(r->ReadBytes(), v); }});
        break;
      }
      default: {
        const std::vector<Variant> variants = {Variant(),
                                               Variant::Null(),
                                               Variant(std::numeric_limits<Integer>::min()),
                                               Variant(std::numeric_limits<int64_t>::min()),
                                               Variant(String(1, u'\xDC00')),
                                               Variant(-0.0),
                                               Variant(true),
                                               Variant::FromBytes({}, 0),
                                               Variant::FromBytes({1, 2}, -7)};
        const Variant v = variants[ARng() % variants.size()];
        items.push_back({[v](INxTCPWriter* w) { w->WriteOleVariant(v); },
                         [v](INxTCPReader* r) {
                           const Variant got = r->ReadOleVariant();
                           // The type is compared as well as the bytes, so that an unassigned
                           // variant cannot come back as null, or an integer in another width.
                           EXPECT_EQ(got.VarType(), v.VarType());
                           EXPECT_EQ(VariantBytes(got), VariantBytes(v));
                         }});
        break;
      }
    }
  }
  return items;
}

TEST(BackendWireModel, RandomItemsComeBackInOrderAndCutFramesFailCleanly) {
  // The seed is fixed, so every run builds the same rounds, and a round and cut named in a failure
  // can be repeated.
  std::mt19937 rng(9190);
  for (int round = 0; round < 60; ++round) {
    const std::vector<TItem> items = RandomItems(rng, 1 + static_cast<int>(rng() % 12));
    TBytes frame;
    // Send hands the finished frame to this callback, which keeps it for the readers below.
    TIntfPtr<TNxWireWriter> w(new TNxWireWriter([&](const TBytes& AFrame) { frame = AFrame; }));
    w->BeginWrite();
    for (const TItem& item : items) item.fWrite(w.get());
    w->EndWrite();
    w->Send();
    {
      TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(frame);
      r->BeginRead();
      r->ReadException();
      for (const TItem& item : items) {
        // CanRead must be true before each item and false after the last one, although the end tag
        // is still unread then. The assertion stops at the first mismatch, before reading runs on
        // into the wrong item.
        ASSERT_TRUE(r->CanRead()) << round;
        item.fReadAndCheck(r.get());
      }
      EXPECT_FALSE(r->CanRead());
      r->ReadEndTag();
      // The whole frame must be accounted for, end tag included.
      EXPECT_EQ(r->GetBytesRecv(), static_cast<int64_t>(frame.size()));
    }
    // If the full frame already failed, the cuts would repeat the same failure many times over.
    if (HasFailure()) return;
    // Every shorter frame: the items before the cut read, then the transport error.
    for (size_t cut = 0; cut < frame.size(); ++cut) {
      TIntfPtr<TNxWireReader> r =
          TNxWireReader::OverFrame(TBytes(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(cut)));
      bool failed = false;
      try {
        r->BeginRead();
        r->ReadException();
        // Items before the cut are still compared here, and the first incomplete one raises and
        // leaves the loop. If the cut took just the end of the frame, ReadEndTag has to raise.
        for (const TItem& item : items) item.fReadAndCheck(r.get());
        r->ReadEndTag();
      } catch (const ETCPError&) {
        // This handler has to stand before the general one, which would otherwise take the
        // expected transport error as well.
        failed = true;
      } catch (const Exception& e) {
        ADD_FAILURE() << "round " << round << " cut " << cut << ": " << StringToUtf8(e.Message());
        // Set here too, so that a wrong kind of error is reported once and not also as a frame
        // that read whole.
        failed = true;
      }
      EXPECT_TRUE(failed) << "round " << round << ": a frame cut at " << cut << " of " << frame.size() << " read whole";
    }
    if (HasFailure()) return;
  }
}

TEST(BackendWireModel, BinaryBlocksOfANegativeSize) {
  TBytes frame;
  TIntfPtr<TNxWireWriter> w(new TNxWireWriter([&](const TBytes& AFrame) { frame = AFrame; }));
  w->BeginWrite();
  w->WriteInteger(1);
  // The state before the refused writes: a bad size must be turned down before a single byte is
  // added. The smallest Integer is tried because it has no positive counterpart.
  const TBytes before = w->Frame();
  const Byte one = 1;
  for (Integer bad : {-1, std::numeric_limits<Integer>::min()}) {
    EXPECT_THROW(w->WriteBinary(&one, bad), ETCPError) << bad;
    EXPECT_EQ(w->Frame(), before);
  }
  // A null pointer is accepted together with size 0, and the reader has to make the matching call
  // below.
  w->WriteBinary(nullptr, 0);
  w->EndWrite();
  w->Send();
  TIntfPtr<TNxWireReader> r = TNxWireReader::OverFrame(frame);
  r->BeginRead();
  EXPECT_EQ(r->ReadInteger(), 1);
  Byte b = 0;
  // The refused reads must not move the reader, or the end tag would not be found afterwards.
  for (Integer bad : {-1, std::numeric_limits<Integer>::min()}) EXPECT_THROW(r->ReadBinary(&b, bad), ETCPError) << bad;
  r->ReadBinary(nullptr, 0);
  r->ReadEndTag();
}

}  // namespace tcp_comm_model_test
