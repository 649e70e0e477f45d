// The output source compared with hand encoders over seeded random code points,
// encodings, buffer sizes and line-end options, with the code points no
// encoding can hold among them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nx/nrtl/writing/uRtlXmlOutputSource.h"
#include "tests/nx/nrtl/XmlWriteSupport.h"

namespace xml_out_ref {

// The bytes of one code point, or false when the encoding cannot hold it.
bool Encode(const std::string& enc, uint32_t c, std::string& out) {
  // Surrogates and values above 0x10FFFF are refused for every encoding here, and out stays
  // untouched for them.
  bool scalar = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
  if (!scalar) return false;
  if (enc == "UTF-8") {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9; the longer forms split the value
      // into six-bit groups the same way.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
  }
  if (enc == "UTF-16LE" || enc == "UTF-16BE") {
    std::vector<uint16_t> units;
    if (c < 0x10000) {
      units.push_back(static_cast<uint16_t>(c));
    } else {
      // U+1F600 less 0x10000 is 0xF600: the upper ten bits 0x3D give D83D, the lower ten 0x200
      // give DE00.
      units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    for (uint16_t u : units) {
      char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += enc == "UTF-16LE" ? std::string{lo, hi} : std::string{hi, lo};
    }
    return true;
  }
  // ISO-8859-1
  if (c > 0xFF) return false;
  out += static_cast<char>(c);
  return true;
}

TEST(XmlOutputSourceReference, CodePointsEncodingsBuffersAndLineEnds) {
  std::mt19937 rng(6135);
  const std::vector<std::string> encodings = {"UTF-8", "UTF-16LE", "UTF-16BE", "ISO-8859-1"};
  // Buffers of 1 to 5 bytes cannot hold, or can hardly hold, one encoded character, so characters
  // meet the buffer's end often.
  const std::vector<int> bufSizes = {1, 2, 3, 5, 4096};
  // Values at the edges of the encoding lengths, the surrogate range and the code point range,
  // with the two line-end characters.
  const std::vector<uint32_t> hostile = {0, 0x7F, 0x80, 0xFF, 0x100, 0x7FF, 0x800, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                                         0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0x10000, 0x10FFFF, 0x110000,
                                         0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, u'\n', u'\r'};
  for (int round = 0; round < 1500; ++round) {
    const std::string& enc = encodings[rng() % encodings.size()];
    int bufSize = bufSizes[rng() % bufSizes.size()];
    const std::vector<TCodecWriteLFOption> lfs = {lwLF, lwCR, lwCRLF};
    TCodecWriteLFOption lf = lfs[rng() % 3];
    bool bom = rng() % 3 == 0;
    std::string want;
    TMemoryStream s;
    {
      // Lives in its own block because its destructor writes out what is still buffered; the
      // stream is compared after that.
      TXmlOutputSource o(&s, bufSize);
      o.SetWriteLFOption(lf);
      o.SetEncoding(String(enc.begin(), enc.end()));
      ASSERT_EQ(o.WriteLFOption(), lf);
      if (bom) {
        std::string mark = enc == "UTF-8"      ? "\xEF\xBB\xBF"
                           : enc == "UTF-16LE" ? "\xFF\xFE"
                           : enc == "UTF-16BE" ? "\xFE\xFF"
                                               : "";
        // For ISO-8859-1 the mark is empty, so the call returns 0 and nothing is added to want.
        ASSERT_EQ(o.WriteByteOrderMark(), static_cast<Integer>(mark.size())) << enc;
        want += mark;
      }
      for (int i = static_cast<int>(rng() % 12); i > 0; --i) {
        uint32_t c;
        switch (rng() % 4) {
          case 0: c = hostile[rng() % hostile.size()]; break;
          case 1: c = 0x20 + rng() % 0x60; break;
          case 2: c = rng() % 0x10000; break;
          default: c = 0x10000 + rng() % 0x100000; break;
        }
        std::string bytes;
        bool ok;
        if (c == u'\n') {
          // The line feed alone is translated; a carriage return drawn as a code point is written
          // as itself. Under lwCRLF in UTF-16LE the expected bytes are 0D 00 0A 00.
          std::string cr, nl;
          Encode(enc, u'\r', cr);
          Encode(enc, u'\n', nl);
          bytes = lf == lwLF ? nl : lf == lwCR ? cr : cr + nl;
          ok = true;
        } else {
          ok = Encode(enc, c, bytes);
        }
        // Starts at a value no write can report, so a count left unset is caught.
        Integer count = -1;
        if (ok) {
          o.WriteUCS4Char(c, count);
          ASSERT_EQ(count, static_cast<Integer>(bytes.size())) << enc << " U+" << std::hex << c;
          want += bytes;
        } else {
          ASSERT_THROW(o.WriteUCS4Char(c, count), EConvertError) << enc << " U+" << std::hex << c;
        }
        // Checked after refusals too: a rejected code point must add no bytes.
        ASSERT_EQ(o.Position(), static_cast<Int64>(want.size())) << enc << " buffer " << bufSize;
      }
      // After any output, a mark included, another byte order mark must be refused.
      if (!want.empty()) EXPECT_THROW(o.WriteByteOrderMark(), EWriteError);
    }
    ASSERT_EQ(StreamBytes(s), want) << enc << " buffer " << bufSize << " round " << round;
  }
}

}  // namespace xml_out_ref
