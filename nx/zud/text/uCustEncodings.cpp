#include "nx/zud/text/uCustEncodings.h"

#include <algorithm>
#include <utility>

namespace {

constexpr Byte kReplacementByte = '?';

// The table sorted by character, for finding the byte of a character; among equal
// characters the lower byte comes first.
class TReverseTable {
 public:
  explicit TReverseTable(const TNxCodeTable& table) {
    for (size_t i = 0; i < table.size(); ++i) fEntries[i] = {table[i], static_cast<Byte>(0x80 + i)};
    std::sort(fEntries.begin(), fEntries.end());
  }
  // The byte of the character, or -1 when the character is neither ASCII nor in the table.
  int Find(WideChar c) const {
    if (c < 0x80) return c;
    auto it = std::lower_bound(fEntries.begin(), fEntries.end(), std::make_pair(c, Byte(0)));
    return it != fEntries.end() && it->first == c ? it->second : -1;
  }

 private:
  std::array<std::pair<WideChar, Byte>, 128> fEntries;
};

// Checks the room of a conversion of ACount units and fetches the code table once for it;
// false when there is nothing to convert.
bool PrepareConversion(const TNxCustomEncoding& AEncoding, Integer ACount, Integer ARoom, TNxCodeTable& ATable) {
  if (ACount <= 0) return false;
  if (ARoom < ACount) throw EEncodingError(u"The destination buffer is too small for the conversion");
  AEncoding.GetCodeTable(ATable);
  return true;
}

}  // namespace

Integer TNxCustomEncoding::GetByteCount(const WideChar* Chars, Integer CharCount) const { return CharCount; }

Integer TNxCustomEncoding::GetBytes(const WideChar* Chars, Integer CharCount, Byte* Bytes, Integer ByteCount) const {
  TNxCodeTable table;
  if (!PrepareConversion(*this, CharCount, ByteCount, table)) return 0;
  const TReverseTable reverse(table);
  for (Integer i = 0; i < CharCount; ++i) {
    int b = reverse.Find(Chars[i]);
    if (b < 0) b = reverse.Find(static_cast<WideChar>(MapChar(Chars[i])));
    Bytes[i] = b < 0 ? kReplacementByte : static_cast<Byte>(b);
  }
  return CharCount;
}

Integer TNxCustomEncoding::GetCharCount(const Byte* Bytes, Integer ByteCount) const { return ByteCount; }

Integer TNxCustomEncoding::GetChars(const Byte* Bytes, Integer ByteCount, WideChar* Chars, Integer CharCount) const {
  TNxCodeTable table;
  if (!PrepareConversion(*this, ByteCount, CharCount, table)) return 0;
  for (Integer i = 0; i < ByteCount; ++i) Chars[i] = Bytes[i] < 0x80 ? WideChar(Bytes[i]) : table[Bytes[i] - 0x80];
  return ByteCount;
}

Integer TNxCustomEncoding::GetMaxByteCount(Integer CharCount) const { return CharCount; }

Integer TNxCustomEncoding::GetMaxCharCount(Integer ByteCount) const { return ByteCount; }

TBytes TNxCustomEncoding::GetPreamble() const { return TBytes(); }

Word TNxCustomEncoding::MapChar(WideChar AChar) const { return AChar; }
