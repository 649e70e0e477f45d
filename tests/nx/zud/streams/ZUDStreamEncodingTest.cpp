/*
 * Checks conversion between text and encoded bytes in memory streams, through ZUDStream's
 * code-page helpers and the UTF-16LE loaders of TNRLMemoryStream. The tests compare exact bytes,
 * which shows that byte-order marks are neither added nor dropped and that a failed conversion
 * leaves the data alone.
 */
#include "nx/zud/streams/NRLMemoryStream.h"
#include "nx/zud/text/iZUDEncodings.h"
#include "nx/zud/streams/iZUDStream.h"

#include "tests/nx/zud/TestStreams.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ZUDStreamText, ReadAndWriteStringsInCodePages) {
  struct Row {
    Integer codePage;
    String text;
    TBytes bytes;
  } rows[] = {
      {1250, u"ač", {0x61, 0xE8}},
      {0, u"ač", {0x61, 0xE8}},
      {65001, u"ač", {0x61, 0xC4, 0x8D}},  // no byte-order mark is written
      {1200, u"ač", {0x61, 0x00, 0x0D, 0x01}},
      {895, u"č", {0x87}},
  };
  for (const auto& row : rows) {
    TNRLMemoryStream s;
    ZUDStream::WriteString(&s, row.text, row.codePage);
    EXPECT_EQ(s.ToBytes(), row.bytes) << row.codePage;
    // Nothing rewinds the stream between the write and this read, so the pair has to work without
    // the caller setting the position.
    EXPECT_EQ(ZUDStream::ReadString(&s, row.codePage), row.text) << row.codePage;
  }
  TNRLMemoryStream bom(TBytes{0xEF, 0xBB, 0xBF, 0x61});
  EXPECT_EQ(ZUDStream::ReadString(&bom, 65001), u"\uFEFFa");  // decoded like any other bytes
  TNRLMemoryStream s;
  EXPECT_THROW(ZUDStream::WriteString(&s, u"a", 12345), ENRLEncoding);
}

TEST(ZUDStreamText, ConvertEncodingInPlace) {
  TNRLMemoryStream s(TBytes{0x61, 0xE8, 0x9E});
  // Three bytes become five, as č and ž take two bytes each in UTF-8, so the stream has to grow in
  // place.
  ZUDStream::ConvertEncoding(&s, 1250, 65001);
  EXPECT_EQ(s.ToBytes(), (TBytes{0x61, 0xC4, 0x8D, 0xC5, 0xBE}));
  EXPECT_THROW(ZUDStream::ConvertEncoding(&s, 65001, 12345), ENRLEncoding);
  EXPECT_EQ(s.ToBytes(), (TBytes{0x61, 0xC4, 0x8D, 0xC5, 0xBE}));  // untouched
}

TEST(NRLMemoryStreamUnicode, LoadsTheRestOfASourceAsUTF16LE) {
  TEncodingPtr cp1250 = ZUDEncoding::NewEncoding(1250);
  TNRLMemoryStream source(TBytes{0x7A, 0x61, 0xE8});
  source.SetPosition(1);
  TNRLMemoryStream s(TBytes{0xAA});
  s.Seek(0, soEnd);
  s.LoadFromStreamAsUnicode(&source, *cp1250);
  // Reading starts at the source's position, which skips 0x7A, and writing at the target's, which
  // keeps 0xAA: 1 + 2 * 2 = 5 bytes.
  EXPECT_EQ(s.ToBytes(), (TBytes{0xAA, 0x61, 0x00, 0x0D, 0x01}));
  EXPECT_EQ(s.Position(), 5);
}

TEST(NRLMemoryStreamUnicode, LoadsFilesInAnyEncoding) {
  nx_test::TTempFolder dir;
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
  // one.
  std::ofstream(dir.Native() + "utf8.txt", std::ios::binary) << "\xEF\xBB\xBF" "\xC5\xBD" "a";
  TEncodingPtr utf8 = ZUDEncoding::NewEncoding(65001);
  TNRLMemoryStream s;
  s.LoadFromFileAsUnicode(dir.Path() + u"utf8.txt", *utf8);
  // The byte-order mark is converted like the rest: neither added nor removed.
  EXPECT_EQ(s.ToBytes(), (TBytes{0xFF, 0xFE, 0x7D, 0x01, 0x61, 0x00}));
  EXPECT_THROW(s.LoadFromFileAsUnicode(dir.Path() + u"none.txt", *utf8), EFOpenError);
}

}  // namespace
